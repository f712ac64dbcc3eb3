#pragma once
// The four values of the system group that a check asks for.

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>
#include <cstddef>

namespace snmpcfg::check {

inline constexpr oid kSysDescr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
inline constexpr oid kSysObjectID[] = {1, 3, 6, 1, 2, 1, 1, 2, 0};
inline constexpr oid kSysUpTime[] = {1, 3, 6, 1, 2, 1, 1, 3, 0};
inline constexpr oid kSysName[] = {1, 3, 6, 1, 2, 1, 1, 5, 0};
inline constexpr std::size_t kSysOidLength = 9;

}  // namespace snmpcfg::check
