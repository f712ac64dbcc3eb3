#include "settings/device_settings.h"

#include "settings/date_time_text.h"
#include "settings/profile_file.h"

namespace snmpcfg {

const std::array<SettingsKey, 16> kSettingsKeys = {{
    {"AgentIP", &DeviceSettings::AgentIP},
    {"AgentPort", &DeviceSettings::AgentPort},
    {"Version", &DeviceSettings::Version},
    {"SecurityName", &DeviceSettings::SecurityName},
    {"AuthPassword", &DeviceSettings::AuthPassword},
    {"PrivPassword", &DeviceSettings::PrivPassword},
    {"AuthProtocol", &DeviceSettings::AuthProtocol},
    {"PrivProtocol", &DeviceSettings::PrivProtocol},
    {"ContextEngineID", &DeviceSettings::ContextEngineID},
    {"SecurityLevel", &DeviceSettings::SecurityLevel},
    {"ContextName", &DeviceSettings::ContextName},
    {"GetCommStr", &DeviceSettings::GetCommStr},
    {"SetCommStr", &DeviceSettings::SetCommStr},
    {"UpdateDate", &DeviceSettings::UpdateDate},
    {"UpdateTime", &DeviceSettings::UpdateTime},
    {"SecurityModel", &DeviceSettings::SecurityModel},
}};

std::string SettingsFilePath(std::string_view folder, std::string_view address)
{
    std::string path;
    path.reserve(folder.size() + address.size() + 4);
    path.append(folder).append(address).append(".cfg");
    return path;
}

bool AddressNamesSettingsFile(std::string_view address)
{
    return address.find('/') == std::string_view::npos;
}

void LoadDeviceSettings(DeviceSettings& settings, const std::string& path)
{
    const ProfileFile file(path);
    const std::string section(kSettingsSection);
    for (const SettingsKey& key : kSettingsKeys) {
        settings.*key.field = file.ReadString(section, std::string(key.name), "");
    }
}

void StampDeviceSettings(DeviceSettings& settings, const Clock& clock)
{
    // Assigned as a string object: g++ 12 misreads a literal assigned here (-Wrestrict).
    settings.SecurityModel = std::string("3");
    // Each stamp reads the clock itself, the date first: a save just before
    // midnight can pair one day's date with the next day's time.
    settings.UpdateDate = DateText(clock.Now());
    settings.UpdateTime = TimeText(clock.Now());
}

void SaveDeviceSettings(const DeviceSettings& settings, const std::string& path)
{
    const ProfileFile file(path);
    const std::string section(kSettingsSection);
    for (const SettingsKey& key : kSettingsKeys) {
        // A file that cannot be written is not reported; every key is tried.
        static_cast<void>(file.WriteString(section, std::string(key.name), settings.*key.field));
    }
}

}  // namespace snmpcfg
