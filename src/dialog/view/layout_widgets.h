#pragma once
// The widgets of the dialog, built from the layout table: each carries its
// control's name as objectName, its place and size at 96 dpi, its caption or
// initial text, its items and its enabled state.

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "dialog/view/version_group.h"

namespace snmpcfg {

struct LayoutWidgets {
    std::map<std::string_view, QWidget*, std::less<>> byName;
    std::vector<QWidget*> tabStops;  // in tab order
    VersionGroup* version = nullptr;
    std::array<QLabel*, 2> panels{};  // of the status bar

    template <typename W>
    W* Get(std::string_view name) const {
        return qobject_cast<W*>(byName.at(name));
    }
};

// Builds every control of the layout inside `window`.
LayoutWidgets BuildLayoutWidgets(QWidget& window);

}  // namespace snmpcfg
