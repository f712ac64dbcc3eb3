#pragma once
// One device's record changed under the dialog's rules by the dialog's own
// code: the headless form is filled from the record as the dialog fills it,
// each change is made through the entry point that a user's edit or pick
// takes, and OK accepts or refuses the result with the dialog's words and
// stamps. Nothing is saved here.

#include <string>
#include <string_view>
#include <vector>

#include "set/changes.h"
#include "settings/record/clock.h"
#include "settings/record/device_settings.h"

namespace snmpcfg::set {

// A key whose value the change alters; a secret's values are not kept.
struct KeyChange {
    std::string_view key;
    bool secret = false;
    std::string before;  // empty for a secret
    std::string after;   // empty for a secret
};

struct DeviceChange {
    enum class Outcome { Changed, AlreadySet, Refused };
    Outcome outcome = Outcome::Refused;
    std::string reason;           // for Refused: why, in the dialog's words where it has them
    DeviceSettings record;        // for Changed: the whole record to save, stamped
    std::vector<KeyChange> keys;  // for Changed: the keys that differ, stamps left out
    // What the dialog's address box says of the address that it was filled
    // with (its status panel's complaint); empty when the box takes it.
    std::string addressComplaint;
};

// `stored` is the file's record, or empty keys when there is no file;
// `folder` and `address` name the file as the dialog names it.
DeviceChange ChangeDevice(const DeviceSettings& stored, const std::string& folder,
                          const std::string& address, const Changes& changes,
                          const Clock& clock = SystemClock());

}  // namespace snmpcfg::set
