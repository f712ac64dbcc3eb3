#pragma once
// Messages for a screen reader that the screen does not show. A screen
// reader reads a status panel on request, but does not speak its change
// while a box has the focus; it does speak a notification as it appears. So
// each message is a notification of no size that appears and goes at once:
// nothing is painted, and the status panels stay as they are.

#include <QString>

class QWidget;

namespace snmpcfg {

class Announcer {
public:
    explicit Announcer(QWidget& window);

    void Announce(const QString& message);

private:
    QWidget* notice_;
};

}  // namespace snmpcfg
