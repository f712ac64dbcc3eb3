#pragma once
// What the form asks of the window that shows it.

#include <string>

namespace snmpcfg {

class FormHost {
public:
    virtual ~FormHost() = default;
    // Modal message box with one "OK" button; returns when it is closed.
    virtual void ShowMessage(const std::string& text) = 0;
    // Closes the window once the running handler has returned.
    virtual void CloseDialog() = 0;
};

}  // namespace snmpcfg
