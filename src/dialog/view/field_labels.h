#pragma once
// Which label names a field: the nearest label on the field's row to its left,
// in the same group. The labels are not linked to the fields in the window;
// this only gives each field its accessible name.

#include <string_view>

#include "dialog/config_layout.h"

namespace snmpcfg {

// The caption of the label that names `field`, or its own caption for a
// control that carries one (radio group, button); "" when there is none.
std::string_view FieldCaption(const layout::Item& field);

}  // namespace snmpcfg
