#pragma once
// Status bar of the field model: two text panels. Writing a panel raises nothing.

#include <array>
#include <string>

namespace snmpcfg {

struct StatusPanel {
    std::string Text;
};

struct StatusBar {
    std::array<StatusPanel, 2> Panels;
};

}  // namespace snmpcfg
