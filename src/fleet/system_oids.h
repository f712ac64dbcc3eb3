#pragma once
// The four values of the system group that a check asks for, in the order of
// the request.

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>

#include <net-snmp/library/asn1.h>  // after the two above, which it needs
#include <cstddef>
#include <string_view>

namespace snmpcfg::fleet {

inline constexpr oid kSysDescr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
inline constexpr oid kSysObjectID[] = {1, 3, 6, 1, 2, 1, 1, 2, 0};
inline constexpr oid kSysUpTime[] = {1, 3, 6, 1, 2, 1, 1, 3, 0};
inline constexpr oid kSysName[] = {1, 3, 6, 1, 2, 1, 1, 5, 0};
inline constexpr std::size_t kSysOidLength = OID_LENGTH(kSysName);
static_assert(OID_LENGTH(kSysDescr) == kSysOidLength && OID_LENGTH(kSysObjectID) == kSysOidLength &&
              OID_LENGTH(kSysUpTime) == kSysOidLength);

struct SystemValue {
    const oid* name;
    std::string_view label;
    u_char type;  // what MIB-II gives it
};

// An error index of the agent counts from 1 in this order.
inline constexpr SystemValue kSystemValues[] = {
    {kSysName, "sysName.0", ASN_OCTET_STR},
    {kSysDescr, "sysDescr.0", ASN_OCTET_STR},
    {kSysObjectID, "sysObjectID.0", ASN_OBJECT_ID},
    {kSysUpTime, "sysUpTime.0", ASN_TIMETICKS},
};

}  // namespace snmpcfg::fleet
