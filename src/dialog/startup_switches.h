#pragma once
// The four texts taken from the command line: the dialog's start values.
// Start-up fills the record (startup/switch_parser.h); the form reads it.

#include <string>

namespace snmpcfg {

struct StartupSwitches {
    std::string InitialIp;       // "/I"
    std::string ReadCommunity;   // "/R": kept, read by nothing
    std::string WriteCommunity;  // "/W"
    std::string SettingsFolder;  // "/S"
};

}  // namespace snmpcfg
