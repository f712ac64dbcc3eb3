#pragma once
// Closes each modal message box that comes up while it lives, with the key
// given, and keeps what the box showed.

#include <QApplication>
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
        QTest::keyClick(box, closeWith_);
        const bool closedByKey = !box->isVisible();
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(), buttons,
                        parentShown,
                        closedByKey});
        // A key that the box does not take must not leave the test hanging.
        if (!closedByKey) box->done(-1);
    }

    Qt::Key closeWith_;
    QTimer timer_;
};

}  // namespace snmpcfg::testing
