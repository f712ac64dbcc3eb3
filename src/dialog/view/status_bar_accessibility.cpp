/*
 * A factory given to Qt's accessibility layer answers for one plain widget, matched by object
 * name, and returns null for others.
 */
#include "dialog/view/status_bar_accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace snmpcfg {

namespace {

// Only the pointer is kept, so the string must outlive every later lookup.
const char* statusBarName = nullptr;

QAccessibleInterface* StatusBarFactory(const QString& key, QObject* object) {
    if (key != QLatin1String("QWidget") || statusBarName == nullptr ||
        object->objectName() != QLatin1String(statusBarName)) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
}

}  // namespace

void InstallStatusBarAccessibility(const char* objectName) {
    // With a name already set, a further call just replaces it.
    if (statusBarName == nullptr) QAccessible::installFactory(&StatusBarFactory);
    statusBarName = objectName;
}

}  // namespace snmpcfg
