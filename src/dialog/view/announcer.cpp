#include "dialog/view/announcer.h"

#include <QWidget>

#include "dialog/view/accessible_role.h"

namespace snmpcfg {

Announcer::Announcer(QWidget& window) : notice_(new QWidget(&window)) {
    SetAccessibleRole(*notice_, QAccessible::Notification);
    notice_->setGeometry(0, 0, 0, 0);
    notice_->hide();  // stays hidden when the window is shown
}

void Announcer::Announce(const QString& message) {
    notice_->setAccessibleName(message);
    // Appearing is what is spoken; the name stays for the screen reader to
    // read after the notice has gone again.
    notice_->show();
    notice_->hide();
}

}  // namespace snmpcfg
