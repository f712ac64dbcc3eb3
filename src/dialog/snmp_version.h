#pragma once
// The choices of the version group (SNMPv1, SNMPv2c, SNMPv3) and the numbers
// that the settings file stores for them: SNMP's own version numbers.

namespace snmpcfg {

inline constexpr int kSnmpV3Index = 2;

// 0 for SNMPv1, 1 for SNMPv2c, 3 for SNMPv3.
constexpr int StoredVersion(int index) { return index == kSnmpV3Index ? 3 : index; }

// 3 is SNMPv3; any other number is taken as the index itself, which the group
// clamps.
constexpr int VersionIndex(int stored) { return stored == 3 ? kSnmpV3Index : stored; }

}  // namespace snmpcfg
