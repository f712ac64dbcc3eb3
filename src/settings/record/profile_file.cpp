#include "settings/record/profile_file.h"

#include <utility>

#include "settings/ini/ini_text.h"
#include "settings/record/settings_text.h"
#include "settings/store/file_error.h"

namespace snmpcfg {

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

// The result is what a 4096-byte read buffer would hold: the value, or for a
// missing file, section or key the default, cut to 4095 bytes and trimmed of
// bytes <= 32. Only an empty buffer (an empty value, or an empty default)
// gives the default exactly as passed.
std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
    std::string text;
    if (ReadSettingsText(path_, text)) return ini::ReadResult(std::nullopt, defaultValue);
    return ini::ReadValue(text, section, key, defaultValue);
}

bool ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) const {
    try {
        WriteSettingsKeys(path_, section, {ini::KeyValue{key, value}});
        return true;
    } catch (const SettingsFileError&) {
        return false;
    }
}

}  // namespace snmpcfg
