#include "dialog/edit_box.h"

#include <algorithm>
#include <utility>

namespace snmpcfg {

EditBox::EditBox(std::string text, bool enabled) : text_(std::move(text)), enabled_(enabled) {}

void EditBox::SetText(const std::string& text) {
    // Writing the shown text again must keep what the user could still undo.
    if (text == text_) return;
    text_ = text;
    undo_.reset();
    PlaceCaret(0);
    Changed();
}

void EditBox::RevertEdit() {
    if (!undo_) return;
    const bool changes = *undo_ != text_;
    if (changes) text_.swap(*undo_);
    undo_.reset();
    if (!changes) return;
    PlaceCaret(undoCaret_);
    Changed();
}

void EditBox::CommitText() { undo_.reset(); }

void EditBox::SetSelStart(std::size_t position) { PlaceCaret(position); }

void EditBox::UserEdit(const std::string& text, std::size_t editStart, std::size_t caretAfter) {
    if (!enabled_ || text == text_) return;
    // The memory keeps the text from before the first edit since it was last
    // emptied; a revert puts the caret where that run of edits began.
    if (!undo_) {
        undo_ = text_;
        undoCaret_ = editStart;
    } else {
        undoCaret_ = std::min(undoCaret_, editStart);
    }
    text_ = text;
    caret_ = std::min(caretAfter, text_.size());
    Changed();
}

void EditBox::PlaceCaret(std::size_t position) {
    caret_ = std::min(position, text_.size());
    ++caretMoves_;
}

void EditBox::Changed() {
    if (OnChange) OnChange(*this);
}

}  // namespace snmpcfg
