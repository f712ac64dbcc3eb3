#include "dialog/view/accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace snmpcfg {

namespace {

// The role travels with the widget, so nothing outlives it.
constexpr const char* kRoleProperty = "snmpcfgAccessibleRole";

// A widget with a role of its own is named by its accessible name, or as a
// window by its title. Qt would name a plain widget inside a group box by
// the group's title and say the group labels it.
class RoleAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && !widget()->isWindow()) return widget()->accessibleName();
        return QAccessibleWidget::text(kind);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        return QAccessibleWidget::relations(match & ~QAccessible::Label);
    }
};

QAccessibleInterface* RoleFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new RoleAccessible(static_cast<QWidget*>(object),
                              static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void SetAccessibleRole(QWidget& widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(&RoleFactory);
        return true;
    }();
    static_cast<void>(installed);
    widget.setProperty(kRoleProperty, static_cast<int>(role));
}

}  // namespace snmpcfg
