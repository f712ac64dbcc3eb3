/*
 * Decodes byte texts into QStrings, encodes them back, and maps positions between the two. FormOf
 * judges the whole text, ToQString decodes by that verdict, and ToBytes needs the same form for an
 * unedited text to return to its bytes. Positions are found by converting the part before them and
 * measuring the result, so they agree with the conversions.
 */
#include "dialog/view/view_text.h"

#include <QStringDecoder>
#include <algorithm>

#include "dialog/config_layout.h"

namespace snmpcfg {

ByteForm FormOf(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8()
               ? ByteForm::Utf8
               : ByteForm::Latin1;
}

QString ToQString(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    if (FormOf(bytes) == ByteForm::Latin1) return QString::fromLatin1(bytes.data(), size);
    // A byte-order mark at the start is part of the value, not a header.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(bytes.data(), size));
}

std::string ToBytes(const QString& text, ByteForm form) {
    if (form == ByteForm::Utf8) return text.toStdString();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        if (text[i].unicode() <= 0xFF) {
            bytes += static_cast<char>(text[i].unicode());
            ++i;
            continue;
        }
        // A run of characters beyond Latin-1, surrogate pairs kept whole.
        qsizetype end = i;
        while (end < text.size() && text[end].unicode() > 0xFF) ++end;
        // In the Latin-1 form "é€" becomes E9 E2 82 AC: one byte for the first character, a UTF-8
        // run for the second.
        bytes += QStringView(text).sliced(i, end - i).toUtf8().toStdString();
        i = end;
    }
    return bytes;
}

QString ShownCaption(std::string_view caption) { return ToQString(layout::ShownText(caption)); }

QString AccessibleCaption(std::string_view caption) {
    return ToQString(layout::CaptionWords(caption));
}

std::size_t ByteOffset(const QString& text, qsizetype chars, ByteForm form) {
    return ToBytes(text.left(chars), form).size();
}

qsizetype CharPosition(std::string_view bytes, std::size_t offset) {
    if (FormOf(bytes) == ByteForm::Latin1)
        return static_cast<qsizetype>(std::min(offset, bytes.size()));
    // The offset must lie between characters: the prefix is judged afresh, and a cut character
    // would have it counted byte by byte.
    return ToQString(bytes.substr(0, std::min(offset, bytes.size()))).size();
}

std::size_t EditStart(const QString& before, const QString& after, qsizetype from, ByteForm form) {
    // Stopping at `from` settles repeated letters: an "a" typed into "aa" at 1 starts at 1, where
    // comparing alone would run on to 2.
    const qsizetype limit = std::min({before.size(), after.size(), std::max<qsizetype>(from, 0)});
    qsizetype same = 0;
    while (same < limit && before[same] == after[same]) ++same;
    // Never split a surrogate pair: the edit began at the whole character.
    if (same > 0 && before[same - 1].isHighSurrogate()) --same;
    return ByteOffset(before, same, form);
}

}  // namespace snmpcfg
