/*
 * Paints the marked caption kept at construction in place of QLabel's own text, so a later setText
 * would not change the words drawn.
 */
#include "dialog/view/caption_label.h"

#include <QPainter>
#include <QStyle>

#include "dialog/view/view_text.h"

namespace snmpcfg {

CaptionLabel::CaptionLabel(std::string_view caption, QWidget* parent)
    : QLabel(ShownCaption(caption), parent), marked_(ToQString(caption)) {
    setTextFormat(Qt::PlainText);
}

void CaptionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without TextShowMnemonic the "&" marks would be drawn as characters.
    const int flags =
        QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextShowMnemonic;
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), marked_,
                          foregroundRole());
}

}  // namespace snmpcfg
