#pragma once
// A save's outcome as one text that a test compares and a child sends back.

#include <string>

#include "settings/record/device_settings.h"
#include "settings/store/file_error.h"

namespace snmpcfg::test {

// "saved", or the failure's text: the file and the reason.
inline std::string SaveAndTell(const DeviceSettings& record, const std::string& path) {
    try {
        SaveDeviceSettings(record, path);
        return "saved";
    } catch (const SettingsFileError& failure) {
        return failure.what();
    }
}

}  // namespace snmpcfg::test
