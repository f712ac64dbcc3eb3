/*
 * Keeps the selection of three kinds of list, with -1 as the index that selects nothing. Program
 * writes and user actions take separate paths: a bad index from the program clears or clamps the
 * selection, while a user's pick outside the items is ignored. The new index is stored before a
 * handler runs, so a handler that reads the control sees the new choice.
 */
#include "dialog/list_controls.h"

#include <algorithm>
#include <utility>

namespace snmpcfg {

namespace {

bool InRange(int index, const std::vector<std::string>& items) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

}  // namespace

DropDownList::DropDownList(std::vector<std::string> items, bool enabled)
    : items_(std::move(items)), enabled_(enabled) {}

void DropDownList::SetItemIndex(int index) { index_ = InRange(index, items_) ? index : -1; }

std::string DropDownList::Text() const {
    return index_ < 0 ? std::string() : items_[static_cast<std::size_t>(index_)];
}

void DropDownList::UserPick(int index) {
    // A disabled list cannot be opened, and there is nothing outside the items to pick.
    if (!enabled_ || !InRange(index, items_) || index == index_) return;
    index_ = index;
    if (OnChange) OnChange(*this);
}

ComboBox::ComboBox(bool enabled) : enabled_(enabled) {}

void ComboBox::AddItem(const std::string& item) { items_.push_back(item); }

void ComboBox::SetItemIndex(int index) {
    if (InRange(index, items_)) {
        index_ = index;
        text_ = items_[static_cast<std::size_t>(index)];
    } else {
        index_ = -1;
        text_.clear();
    }
}

void ComboBox::UserEdit(const std::string& text) {
    if (!enabled_) return;
    text_ = text;
    // Typing an item's exact text does not select it again: once index_ is -1, only a pick or
    // SetItemIndex restores it.
    if (index_ >= 0 && items_[static_cast<std::size_t>(index_)] != text_) index_ = -1;
}

void ComboBox::UserPick(int index) {
    if (!enabled_ || !InRange(index, items_)) return;
    SetItemIndex(index);
}

RadioGroup::RadioGroup(std::vector<std::string> items, int index)
    : items_(std::move(items)), index_(-1) {
    if (InRange(index, items_)) index_ = index;
}

void RadioGroup::SetItemIndex(int index) {
    const int last = static_cast<int>(items_.size()) - 1;
    // With three items, 7 becomes 2 and -5 becomes -1; with no items last is -1, which keeps the
    // bounds in order.
    const int clamped = std::clamp(index, -1, last);
    if (clamped == index_) return;
    index_ = clamped;
    if (index_ >= 0 && OnClick) OnClick(*this);
}

void RadioGroup::UserSelect(int index) {
    if (!InRange(index, items_) || index == index_) return;
    index_ = index;
    if (OnClick) OnClick(*this);
}

}  // namespace snmpcfg
