#pragma once
// Edit box of the field model: text, enabled flag, a one-text undo memory and
// the caret. OnChange is raised synchronously, once per change of the text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dialog/control.h"

namespace snmpcfg {

class EditBox : public Control {
public:
    explicit EditBox(std::string text = {}, bool enabled = true);

    const std::string& Text() const { return text_; }
    // Program write: no-op for the same text; otherwise empties the undo
    // memory, puts the caret at the start and raises OnChange.
    void SetText(const std::string& text);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Back to the text held in the undo memory, if any (raises OnChange when
    // that changes the text); the memory is empty afterwards.
    void RevertEdit();
    // Empties the undo memory.
    void CommitText();
    bool CanUndo() const { return undo_.has_value(); }

    std::size_t SelStart() const { return caret_; }
    // Caret before the byte at `position` (after the last when past the end).
    void SetSelStart(std::size_t position);
    // Counts every caret placement made by the program (SetText, RevertEdit,
    // SetSelStart), so that a view knows when to move its own caret.
    std::uint64_t CaretMoves() const { return caretMoves_; }

    // A user edit: the new text, and where the edit began. An edit that
    // changes nothing does nothing.
    void UserEdit(const std::string& text, std::size_t editStart, std::size_t caretAfter);

    std::function<void(EditBox& sender)> OnChange;

private:
    void PlaceCaret(std::size_t position);
    void Changed();

    std::string text_;
    bool enabled_;
    std::optional<std::string> undo_;
    std::size_t undoCaret_ = 0;
    std::size_t caret_ = 0;
    std::uint64_t caretMoves_ = 0;
};

}  // namespace snmpcfg
