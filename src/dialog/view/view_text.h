#pragma once
// Conversions between the model's byte texts and what the widgets show.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace snmpcfg {

// How a byte text is shown. The model's bytes are UTF-8 on Linux, but a
// stored value may come from a peer that wrote another code page: a text
// that is not valid UTF-8 is shown byte by byte as Latin-1, so that every
// byte has its own character and comes back unchanged.
enum class ByteForm { Utf8, Latin1 };

ByteForm FormOf(std::string_view bytes);

// The bytes as shown, in their own form.
QString ToQString(std::string_view bytes);
// The shown text back as bytes in `form`. In the Latin-1 form a character
// beyond Latin-1 (typed by the user) is written as UTF-8, so nothing typed is lost.
std::string ToBytes(const QString& text, ByteForm form = ByteForm::Utf8);

// A caption in which "&" marks the mnemonic and "&&" stands for one "&", as
// its characters are shown: without the marks.
QString ShownCaption(std::string_view caption);

// The caption as read aloud: no mnemonic marks, no trailing colon or blanks.
QString AccessibleCaption(std::string_view caption);

// Byte offset in `text`, written in `form`, of its character position `chars`.
std::size_t ByteOffset(const QString& text, qsizetype chars, ByteForm form = ByteForm::Utf8);
// Character position in `bytes`, as shown, of the byte offset `offset`.
qsizetype CharPosition(std::string_view bytes, std::size_t offset);

// Where a user's edit that turned `before` (written in `form`) into `after`
// began, as a byte offset in `before`: at the start of the selection or the
// caret as it stood before the edit (`from`, a character position), or
// earlier where the texts differ earlier (a Backspace deletes before the caret).
std::size_t EditStart(const QString& before, const QString& after, qsizetype from, ByteForm form);

}  // namespace snmpcfg
