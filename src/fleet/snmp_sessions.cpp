#include "fleet/snmp_sessions.h"

#include <arpa/inet.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "fleet/system_oids.h"

namespace snmpcfg::fleet {

namespace {

// Net-SNMP's identifier of a protocol of the record. Each switch names every
// choice of the schema, so that a protocol added there without its
// identifier here does not compile (-Wswitch) instead of being sent as another.
struct ProtocolOid {
    const oid* id;
    std::size_t length;
};

ProtocolOid OidOf(AuthProtocol auth) {
    switch (auth) {
        case AuthProtocol::None: break;
        case AuthProtocol::HmacMd5: return {usmHMACMD5AuthProtocol, USM_AUTH_PROTO_MD5_LEN};
        case AuthProtocol::HmacSha: return {usmHMACSHA1AuthProtocol, USM_AUTH_PROTO_SHA_LEN};
    }
    return {nullptr, 0};
}

ProtocolOid OidOf(PrivProtocol priv) {
    switch (priv) {
        case PrivProtocol::None: break;
        case PrivProtocol::CbcDes: return {usmDESPrivProtocol, USM_PRIV_PROTO_DES_LEN};
        // No current implementation: a plan reports it and never holds it.
        case PrivProtocol::CbcIdea: break;
    }
    return {nullptr, 0};
}

// Ku of one password under one hash, computed once.
std::string PasswordKey(AuthProtocol auth, const std::string& password) {
    static std::map<std::pair<AuthProtocol, std::string>, std::string> known;
    const auto key = std::make_pair(auth, password);
    if (const auto found = known.find(key); found != known.end()) return found->second;
    u_char bytes[USM_AUTH_KU_LEN];
    std::size_t length = sizeof bytes;
    const ProtocolOid hash = OidOf(auth);
    if (generate_Ku(hash.id, hash.length, reinterpret_cast<const u_char*>(password.data()),
                    password.size(), bytes, &length) != SNMPERR_SUCCESS) {
        length = 0;
    }
    return known.emplace(key, std::string(reinterpret_cast<char*>(bytes), length)).first->second;
}

// How long after a request's whole time the library's own timer ends it: the
// queries end it first.
constexpr std::chrono::seconds kLibraryTimerSlack(1);

netsnmp_session BaseSession(const AgentPlan& plan, const QueryLimits& limits,
                            const SessionOwner& owner, std::string& peer) {
    netsnmp_session session;
    snmp_sess_init(&session);
    session.callback_magic = owner.magic;
    // An IPv4 literal with the UDP transport named: nothing in a file can make
    // the library resolve a name or pick another transport.
    peer = "udp:" + plan.agentIp + ":" + std::to_string(plan.port);
    session.peername = peer.data();
    // The library would send each retry under the next of its own message
    // IDs, which count up by one: the queries send their retries themselves,
    // each with fresh random IDs, and keep the earlier tries waiting for
    // their answers until the request's whole time is up. The library drops
    // a request when its timer runs out, so that timer runs past that time.
    session.timeout = static_cast<long>((limits.Whole() + kLibraryTimerSlack).count());
    session.retries = 0;
    return session;
}

int UsmLevel(const AgentPlan& plan) {
    switch (LevelOf(plan.auth, plan.priv)) {
        case SecurityLevel::NoAuthNoPriv: return SNMP_SEC_LEVEL_NOAUTH;
        case SecurityLevel::AuthNoPriv: return SNMP_SEC_LEVEL_AUTHNOPRIV;
        case SecurityLevel::AuthPriv: return SNMP_SEC_LEVEL_AUTHPRIV;
    }
    return SNMP_SEC_LEVEL_NOAUTH;
}

// The library takes an answer from any address and port that names a
// request ID it waits for. Connected to the agent, the socket gets datagrams
// from the agent's address and port only: the kernel drops all others, and
// the request waits on for the agent's own answer.
bool ConnectToAgent(snmp_session* opened, const AgentPlan& plan) {
    netsnmp_transport* transport = snmp_sess_transport(snmp_sess_pointer(opened));
    sockaddr_in agent{};
    agent.sin_family = AF_INET;
    agent.sin_port = htons(static_cast<std::uint16_t>(plan.port));
    return transport != nullptr && inet_pton(AF_INET, plan.agentIp.c_str(), &agent.sin_addr) == 1 &&
           connect(transport->sock, reinterpret_cast<const sockaddr*>(&agent), sizeof agent) == 0;
}

// snmp_open clears SNMP_FLAGS_DONT_PROBE on the session it returns, and
// snmp_async_send would then run the library's own SNMPv3 discovery, which
// waits for its answer with the whole thread held. Every request here is
// sent without it: the discovery is a request of our own like any other.
snmp_session* Open(netsnmp_session& session, const AgentPlan& plan, const SessionOwner& owner) {
    snmp_session* opened =
        snmp_open_ex(&session, nullptr, nullptr, owner.afterParse, nullptr, nullptr, nullptr);
    if (opened == nullptr) return nullptr;
    opened->flags |= SNMP_FLAGS_DONT_PROBE;
    if (!ConnectToAgent(opened, plan)) {
        snmp_close(opened);
        snmp_errno = SNMPERR_BAD_ADDRESS;
        return nullptr;
    }
    return opened;
}

// A request ID or message ID that no earlier one tells: 1 to 2^31 - 1.
long RandomId() {
    std::uint32_t value = 0;
    while (value == 0) {
        if (getrandom(&value, sizeof value, 0) != sizeof value) value = 0;
        value &= 0x7FFFFFFF;
    }
    return static_cast<long>(value);
}

snmp_pdu* WithRandomIds(snmp_pdu* pdu) {
    pdu->reqid = RandomId();
    pdu->msgid = RandomId();
    return pdu;
}

}  // namespace

void ReadySnmpLibrary() {
    static std::once_flag ready;
    std::call_once(ready, [] {
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
        // The library's messages would go to standard error in its own words;
        // every failure is reported through the verdicts instead. Without any
        // handler it falls back to standard error, hence the one that drops all.
        snmp_disable_log();
        netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
        // Values are shown as numbers: no MIB file is needed or searched.
        netsnmp_set_mib_directory("");
        init_snmp("snmpcfg-check");
    });
}

UserKeys UserKeysOf(const AgentPlan& plan) {
    UserKeys keys;
    if (plan.auth != AuthProtocol::None) keys.auth = PasswordKey(plan.auth, plan.authPassword);
    if (plan.priv != PrivProtocol::None) keys.priv = PasswordKey(plan.auth, plan.privPassword);
    keys.fingerprint = std::to_string(static_cast<int>(plan.auth)) +
                       std::to_string(static_cast<int>(plan.priv)) + keys.auth + '\0' + keys.priv;
    return keys;
}

void ForgetUser(const std::string& engineId, const std::string& securityName) {
    usmUser* user = usm_get_user(reinterpret_cast<const u_char*>(engineId.data()), engineId.size(),
                                 securityName.c_str());
    if (user == nullptr) return;
    usm_remove_user(user);
    usm_free_user(user);
}

snmp_session* OpenDiscoverySession(const AgentPlan& plan, const QueryLimits& limits,
                                   const SessionOwner& owner) {
    std::string peer;
    netsnmp_session session = BaseSession(plan, limits, owner, peer);
    session.version = SNMP_VERSION_3;
    // Nor may snmp_open run that discovery: it too would wait for the answer.
    session.flags |= SNMP_FLAGS_DONT_PROBE;
    session.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    return Open(session, plan, owner);
}

snmp_pdu* DiscoveryPdu() {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    pdu->version = SNMP_VERSION_3;
    pdu->securityName = strdup("");
    pdu->securityNameLen = 0;
    pdu->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    pdu->securityModel = SNMP_SEC_MODEL_USM;
    return WithRandomIds(pdu);
}

snmp_session* OpenRequestSession(const AgentPlan& plan, const std::string& engineId,
                                 const UserKeys& keys, const QueryLimits& limits,
                                 const SessionOwner& owner) {
    std::string peer;
    netsnmp_session session = BaseSession(plan, limits, owner, peer);
    std::string name = plan.securityName;
    std::string community = plan.community;
    std::string engine = engineId;
    std::string contextEngine = plan.contextEngineId;
    std::string context = plan.contextName;
    const auto bytes = [](std::string& text) { return reinterpret_cast<u_char*>(text.data()); };
    if (plan.version != SnmpVersion::V3) {
        session.version = plan.version == SnmpVersion::V1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
        session.community = bytes(community);
        session.community_len = community.size();
        return Open(session, plan, owner);
    }
    session.version = SNMP_VERSION_3;
    session.securityName = name.data();
    session.securityNameLen = name.size();
    session.securityLevel = UsmLevel(plan);
    session.securityEngineID = bytes(engine);
    session.securityEngineIDLen = engine.size();
    if (!contextEngine.empty()) {
        session.contextEngineID = bytes(contextEngine);
        session.contextEngineIDLen = contextEngine.size();
    }
    session.contextName = context.data();
    session.contextNameLen = context.size();
    if (plan.auth != AuthProtocol::None) {
        const ProtocolOid hash = OidOf(plan.auth);
        session.securityAuthProto = const_cast<oid*>(hash.id);
        session.securityAuthProtoLen = hash.length;
        session.securityAuthKeyLen = keys.auth.size();
        std::memcpy(session.securityAuthKey, keys.auth.data(), keys.auth.size());
    }
    if (plan.priv != PrivProtocol::None) {
        const ProtocolOid cipher = OidOf(plan.priv);
        session.securityPrivProto = const_cast<oid*>(cipher.id);
        session.securityPrivProtoLen = cipher.length;
        session.securityPrivKeyLen = keys.priv.size();
        std::memcpy(session.securityPrivKey, keys.priv.data(), keys.priv.size());
    }
    snmp_session* opened = Open(session, plan, owner);
    // The copies on the stack held keys; the library keeps its own.
    std::memset(session.securityAuthKey, 0, sizeof session.securityAuthKey);
    std::memset(session.securityPrivKey, 0, sizeof session.securityPrivKey);
    return opened;
}

snmp_pdu* SystemGetPdu() {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    for (const SystemValue& value : kSystemValues) {
        snmp_add_null_var(pdu, value.name, kSysOidLength);
    }
    return WithRandomIds(pdu);
}

}  // namespace snmpcfg::fleet
