#pragma once
// Conversions between the model's byte texts and what the widgets show.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace snmpcfg {

// The model's bytes are UTF-8 on Linux.
QString ToQString(std::string_view bytes);
std::string ToBytes(const QString& text);

// A caption in which "&" marks the mnemonic and "&&" stands for one "&", as
// rich text with the mnemonic underlined: a label shows it but grabs no key.
QString MnemonicRichText(std::string_view caption);

// The caption as read aloud: no mnemonic marks, no trailing colon or blanks.
QString AccessibleCaption(std::string_view caption);

// Byte offset in `text` of its character position `chars`.
std::size_t ByteOffset(const QString& text, qsizetype chars);
// Character position in `bytes` of the byte offset `offset`.
qsizetype CharPosition(std::string_view bytes, std::size_t offset);

// Where a user's edit that turned `before` into `after` began, as a byte
// offset in `before`: the length of the part both texts start with.
std::size_t EditStart(const QString& before, const QString& after);

}  // namespace snmpcfg
