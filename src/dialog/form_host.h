#pragma once
// What the form asks of the window that shows it.

#include <string>

#include "settings/record/device_settings.h"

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
    // Saves the record that OK accepted; SettingsFileError when it cannot. A
    // host that saves many records at once takes the record here instead.
    virtual void SaveRecord(const DeviceSettings& settings, const std::string& path) {
        SaveDeviceSettings(settings, path);
    }
};

}  // namespace snmpcfg
