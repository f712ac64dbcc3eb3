#pragma once
// Settings as a loaded file leaves them, for the view tests.

#include "settings/device_settings.h"

namespace snmpcfg::testing {

// Stored settings that select SNMPv3 with HMACMD5 and CBC_DES.
inline DeviceSettings StoredV3() {
    DeviceSettings stored;
    stored.AgentIP = "10.1.2.3";
    stored.AgentPort = "161";
    stored.Version = "3";
    stored.SecurityName = "admin";
    stored.AuthProtocol = "1";
    stored.PrivProtocol = "1";
    stored.SecurityLevel = "2";
    stored.GetCommStr = "public";
    stored.SetCommStr = "private";
    return stored;
}

}  // namespace snmpcfg::testing
