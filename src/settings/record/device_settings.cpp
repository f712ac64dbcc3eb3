#include "settings/record/device_settings.h"

#include <utility>
#include <vector>

#include "settings/ini/ini_text.h"
#include "settings/record/date_time_text.h"
#include "settings/record/settings_text.h"

namespace snmpcfg {

std::string SettingsFilePath(std::string_view folder, std::string_view address) {
    std::string path;
    path.reserve(folder.size() + address.size() + 4);
    path.append(folder).append(address).append(".cfg");
    return path;
}

bool AddressNamesSettingsFile(std::string_view address) {
    return address.find('/') == std::string_view::npos;
}

std::error_code ReadDeviceSettings(DeviceSettings& settings, const std::string& path) {
    // One snapshot of the file gives all sixteen keys, so a record that
    // another program writes meanwhile is read whole, and the file is
    // searched for the section once. A file that gives nothing reads as empty.
    std::string bytes;
    const std::error_code error = ReadSettingsText(path, bytes);
    ParseDeviceSettings(bytes, settings);
    return error;
}

void ParseDeviceSettings(const std::string& bytes, DeviceSettings& settings) {
    const ini::SectionSpan section = ini::FindSection(bytes, kSettingsSection);
    for (const SettingsKey& key : kSettingsKeys) {
        settings.*key.field = ini::ReadFromSection(bytes, section, key.name, "");
    }
}

void LoadDeviceSettings(DeviceSettings& settings, const std::string& path) {
    static_cast<void>(ReadDeviceSettings(settings, path));
}

void StampDeviceSettings(DeviceSettings& settings, const Clock& clock) {
    // Assigned as a string object: g++ 12 misreads a literal assigned here (-Wrestrict).
    settings.SecurityModel = std::string(kUserSecurityModel);
    // Each stamp reads the clock itself, the date first: a save just before
    // midnight can pair one day's date with the next day's time.
    settings.UpdateDate = DateText(clock.Now());
    settings.UpdateTime = TimeText(clock.Now());
}

namespace {

std::vector<ini::KeyValue> RecordWrites(const DeviceSettings& settings) {
    std::vector<ini::KeyValue> writes;
    writes.reserve(kSettingsKeys.size());
    for (const SettingsKey& key : kSettingsKeys) writes.push_back({key.name, settings.*key.field});
    return writes;
}

}  // namespace

void SaveDeviceSettings(const DeviceSettings& settings, const std::string& path) {
    WriteSettingsKeys(path, kSettingsSection, RecordWrites(settings));
}

void PrepareDeviceSettings(const DeviceSettings& settings, const std::string& path,
                           PreparedReplacement& out) {
    PrepareSettingsKeys(path, kSettingsSection, RecordWrites(settings), out);
}

void PrepareDeviceSettings(const DeviceSettings& settings, HeldFile held,
                           PreparedReplacement& out) {
    PrepareSettingsKeys(std::move(held), kSettingsSection, RecordWrites(settings), out);
}

}  // namespace snmpcfg
