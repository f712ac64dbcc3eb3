/*
 * Fills a record from kNewRecord, turning its typed codes into the decimal text that a file
 * stores.
 */
#include "settings/record/settings_schema.h"

namespace snmpcfg {

DeviceSettings NewDeviceSettings() {
    DeviceSettings settings;
    settings.AgentPort = kNewRecord.agentPort;
    settings.Version = StoredText(kNewRecord.version);
    settings.AuthProtocol = StoredText(kNewRecord.auth);
    settings.PrivProtocol = StoredText(kNewRecord.priv);
    // Worked out from the protocols, so it agrees with them: None and None give "0".
    settings.SecurityLevel = StoredText(LevelOf(kNewRecord.auth, kNewRecord.priv));
    settings.GetCommStr = kNewRecord.readCommunity;
    settings.SetCommStr = kNewRecord.writeCommunity;
    return settings;
}

}  // namespace snmpcfg
