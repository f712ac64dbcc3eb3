#include "dialog/view/field_labels.h"

namespace snmpcfg {

namespace {

// A label stands on a field's row when its top lies within the field's
// height, give or take the few pixels by which labels sit lower or higher.
constexpr int kRowSlack = 4;

bool OnRowLeftOf(const layout::Item& label, const layout::Item& field) {
    return label.kind == layout::Kind::Label && label.parent == field.parent &&
           label.left < field.left && label.top >= field.top - kRowSlack &&
           label.top < field.top + field.height;
}

}  // namespace

std::string_view FieldCaption(const layout::Item& field) {
    if (field.kind == layout::Kind::RadioGroup || field.kind == layout::Kind::Button) {
        return field.text;
    }
    const bool isField = field.kind == layout::Kind::Edit || field.kind == layout::Kind::MaskedEdit ||
                       field.kind == layout::Kind::ComboBox ||
                       field.kind == layout::Kind::DropDownList;
    if (!isField) return {};
    const layout::Item* nearest = nullptr;
    for (const layout::Item& item : layout::kItems) {
        if (OnRowLeftOf(item, field) && (nearest == nullptr || item.left > nearest->left)) {
            nearest = &item;
        }
    }
    return nearest != nullptr ? nearest->text : std::string_view{};
}

}  // namespace snmpcfg
