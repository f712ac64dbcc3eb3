#pragma once
// What the form asks of the window that shows it.

#include <string>

namespace snmpcfg {

class FormHost {
public:
    virtual ~FormHost() = default;
    // Modal message box with one "OK" button; returns when it is closed. A
    // reason, where there is one, stands beneath the message in smaller text.
    virtual void ShowMessage(const std::string& text, const std::string& reason) = 0;
    void ShowMessage(const std::string& text) { ShowMessage(text, {}); }
    // Closes the window once the running handler has returned.
    virtual void CloseDialog() = 0;
};

}  // namespace snmpcfg
