#pragma once
// Closes each modal message box that comes up while it lives, with the key
// given, and keeps what the box showed.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

namespace snmpcfg::testing {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    Qt::TextFormat format;
    QStringList buttons;
    bool parentShown;  // shown over a visible window
    bool closedByKey;
    QString reason;             // the informative text beneath the message
    bool reasonSmallerAndPlain;  // drawn smaller than the message, and no markup
};

class MessageBoxCatcher {
public:
    explicit MessageBoxCatcher(Qt::Key closeWith = Qt::Key_Return) : closeWith_(closeWith) {
        // The box runs its own event loop; the timer fires inside it.
        QObject::connect(&timer_, &QTimer::timeout, [this] { CloseOpenBox(); });
        timer_.start(10);
    }

    std::vector<SeenBox> seen;

private:
    void CloseOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        QStringList buttons;
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        const QWidget* parent = box->parentWidget();
        const bool parentShown = parent != nullptr && parent->isVisible();
        const auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* reason = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        const bool reasonSmallerAndPlain = message != nullptr && reason != nullptr && reason->isVisible() &&
                                           reason->font().pointSizeF() < message->font().pointSizeF() &&
                                           reason->textFormat() == Qt::PlainText;
        QTest::keyClick(box, closeWith_);
        const bool closedByKey = !box->isVisible();
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(), buttons,
                        parentShown,
                        closedByKey, box->informativeText(), reasonSmallerAndPlain});
        // A key that the box does not take must not leave the test hanging.
        if (!closedByKey) box->done(-1);
    }

    Qt::Key closeWith_;
    QTimer timer_;
};

}  // namespace snmpcfg::testing
