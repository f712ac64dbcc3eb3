#pragma once
// Answers each message box that comes up while it lives, with the key given,
// and keeps what the box showed.

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "dialog/view/message_boxes.h"

namespace snmpcfg::test {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    Qt::TextFormat format;
    QStringList buttons;
    bool parentShown;  // shown over a visible window
    bool closedByKey;
    QString reason;              // the informative text beneath the message
    bool reasonSmallerAndPlain;  // drawn smaller than the message, and no markup
};

class MessageBoxCatcher {
public:
    explicit MessageBoxCatcher(Qt::Key closeWith = Qt::Key_Return) : closeWith_(closeWith) {
        AnswerMessageBoxesWith([this](QMessageBox& box) { Answer(box); });
    }
    ~MessageBoxCatcher() { AnswerMessageBoxesWith({}); }
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    std::vector<SeenBox> seen;

private:
    void Answer(QMessageBox& box) {
        QStringList buttons;
        for (QAbstractButton* button : box.buttons()) buttons << button->text();
        const QWidget* parent = box.parentWidget();
        const bool parentShown = parent != nullptr && parent->isVisible();
        const auto* message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* reason = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        const bool reasonSmallerAndPlain =
            message != nullptr && reason != nullptr && reason->isVisible() &&
            reason->font().pointSizeF() < message->font().pointSizeF() &&
            reason->textFormat() == Qt::PlainText;
        const bool shownModal = box.isVisible() && box.isModal();
        QTest::keyClick(&box, closeWith_);
        const bool closedByKey = shownModal && !box.isVisible();
        seen.push_back({box.windowTitle(), box.text(), box.icon(), box.textFormat(), buttons,
                        parentShown, closedByKey, box.informativeText(), reasonSmallerAndPlain});
        // A key that the box does not take must not leave the test hanging.
        if (!closedByKey) box.done(-1);
    }

    Qt::Key closeWith_;
};

}  // namespace snmpcfg::test
