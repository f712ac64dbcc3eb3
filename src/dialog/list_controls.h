#pragma once
// The list controls of the field model: the drop-down list (pick only), the
// editable combo box and the radio group. Index writes by the program follow
// the rules of each kind; events are raised synchronously.

#include <functional>
#include <string>
#include <vector>

#include "dialog/control.h"

namespace snmpcfg {

// Drop-down list: fixed items, -1 when nothing is selected.
class DropDownList : public Control {
public:
    explicit DropDownList(std::vector<std::string> items, bool enabled = true);

    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return index_; }
    // Any index outside the items selects nothing; never raises OnChange.
    void SetItemIndex(int index);
    // The selected item's text, or "" when nothing is selected.
    std::string Text() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // The user picks an item; OnChange only when it differs from the selection.
    void UserPick(int index);

    std::function<void(Control& sender)> OnChange;

private:
    std::vector<std::string> items_;
    int index_ = -1;
    bool enabled_;
};

// Editable combo box: items added by the program, text typed or picked.
class ComboBox : public Control {
public:
    explicit ComboBox(bool enabled = true);

    const std::vector<std::string>& Items() const { return items_; }
    // Appends an item; the selection stays as it was.
    void AddItem(const std::string& item);
    int ItemIndex() const { return index_; }
    // Selects the item and takes its text; outside the items, selects nothing
    // and empties the text. Raises nothing.
    void SetItemIndex(int index);
    const std::string& Text() const { return text_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // The user types: the text changes and no item stays selected unless the
    // text is that of the selected item.
    void UserEdit(const std::string& text);
    // The user picks an item from the list.
    void UserPick(int index);

private:
    std::vector<std::string> items_;
    int index_ = -1;
    std::string text_;
    bool enabled_;
};

// Radio group: a row of choices, -1 when none is selected.
class RadioGroup : public Control {
public:
    RadioGroup(std::vector<std::string> items, int index);

    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return index_; }
    // Clamps to -1 .. last; raises OnClick when the index changes to 0 or more.
    void SetItemIndex(int index);
    // The user selects a choice; OnClick only when it differs.
    void UserSelect(int index);

    std::function<void(Control& sender)> OnClick;

private:
    std::vector<std::string> items_;
    int index_;
};

}  // namespace snmpcfg
