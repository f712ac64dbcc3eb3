#include "dialog/view/view_text.h"

#include <algorithm>

namespace snmpcfg {

QString ToQString(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text) {
    return text.toStdString();
}

namespace {

// Calls show(character, isMnemonic) for each shown character of a caption.
template <typename Show>
void ForEachShown(std::string_view caption, Show show) {
    const QString text = ToQString(caption);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            show(text[i], text[i] != u'&');
        } else if (text[i] != u'&') {
            show(text[i], false);
        }
    }
}

}  // namespace

QString MnemonicRichText(std::string_view caption) {
    QString html;
    ForEachShown(caption, [&html](QChar c, bool mnemonic) {
        const QString shown = QString(c).toHtmlEscaped();
        html += mnemonic ? QStringLiteral("<u>%1</u>").arg(shown) : shown;
    });
    return html;
}

QString AccessibleCaption(std::string_view caption) {
    QString plain;
    ForEachShown(caption, [&plain](QChar c, bool) { plain += c; });
    while (!plain.isEmpty() && (plain.back() == u':' || plain.back().isSpace())) plain.chop(1);
    return plain;
}

std::size_t ByteOffset(const QString& text, qsizetype chars) {
    return static_cast<std::size_t>(text.left(chars).toUtf8().size());
}

qsizetype CharPosition(std::string_view bytes, std::size_t offset) {
    return ToQString(bytes.substr(0, std::min(offset, bytes.size()))).size();
}

std::size_t EditStart(const QString& before, const QString& after) {
    const qsizetype limit = std::min(before.size(), after.size());
    qsizetype same = 0;
    while (same < limit && before[same] == after[same]) ++same;
    // Never split a surrogate pair: the edit began at the whole character.
    if (same > 0 && before[same - 1].isHighSurrogate()) --same;
    return ByteOffset(before, same);
}

}  // namespace snmpcfg
