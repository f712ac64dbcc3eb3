#pragma once
// Settings as a loaded file leaves them, for the view tests.

#include "settings/record/device_settings.h"

namespace snmpcfg::test {

// Stored settings that select SNMPv3 with HMACMD5 and CBC_DES.
// The values are std::string literals, moved in: g++ 12 at -O3 sees a false
// overlap (-Wrestrict) in copying a short C literal into a std::string.
inline DeviceSettings StoredV3() {
    using namespace std::string_literals;
    DeviceSettings stored;
    stored.AgentIP = "10.1.2.3"s;
    stored.AgentPort = "161"s;
    stored.Version = "3"s;
    stored.SecurityName = "admin"s;
    stored.AuthProtocol = "1"s;
    stored.PrivProtocol = "1"s;
    stored.SecurityLevel = "2"s;
    stored.GetCommStr = "public"s;
    stored.SetCommStr = "private"s;
    return stored;
}

}  // namespace snmpcfg::test
