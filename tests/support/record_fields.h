#pragma once
// A device's record seen field by field, to compare two records or to write
// one by hand.

#include <map>
#include <string>
#include <vector>

#include "settings/record/settings_schema.h"

namespace snmpcfg::test {

// Every field in key order.
inline std::vector<std::string> Fields(const DeviceSettings& settings) {
    std::vector<std::string> fields;
    for (const SettingsKey& key : kSettingsKeys) fields.push_back(settings.*key.field);
    return fields;
}

// The fields that hold something, by key.
inline std::map<std::string, std::string> NonEmptyFields(const DeviceSettings& settings) {
    std::map<std::string, std::string> fields;
    for (const SettingsKey& key : kSettingsKeys) {
        if (!(settings.*key.field).empty()) fields[std::string(key.name)] = settings.*key.field;
    }
    return fields;
}

// The file text of a record, written without the store: one line per key.
inline std::string RecordText(const DeviceSettings& settings) {
    std::string text = "[" + std::string(kSettingsSection) + "]\n";
    for (const SettingsKey& key : kSettingsKeys) {
        text += std::string(key.name) + "=" + settings.*key.field + "\n";
    }
    return text;
}

}  // namespace snmpcfg::test
