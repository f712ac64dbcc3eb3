#include "fleet/agent_queries.h"

#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <sys/time.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "fleet/snmp_sessions.h"

namespace snmpcfg::fleet {

using Clock = std::chrono::steady_clock;

struct AgentQueries::Query {
    enum class Stage { Discovering, AwaitingTurn, Asking };
    enum class Next { Wait, Resend, Ask, End };

    std::size_t ticket = 0;
    AgentPlan plan;
    Stage stage = Stage::Asking;
    Next next = Next::Wait;
    netsnmp_session* session = nullptr;
    std::string engineId;
    std::string userKey;
    UserKeys keys;
    bool holdsTurn = false;
    int retriesLeft = 0;
    // The request was sent once more after a report that it came outside the
    // agent's time window.
    bool resynced = false;
    // The IDs of the request in flight: only its answer counts.
    long requestId = 0;
    long messageId = 0;
    Clock::time_point sentAt;
    // When the request has had its timeout and every retry: it ends then
    // whatever the agent sent, or did not send, meanwhile.
    Clock::time_point deadline;
    QueryOutcome outcome;
};

namespace {

using Query = AgentQueries::Query;

// The discovery's answer: the engine ID to ask with, or the end.
void TakeEngine(Query& query, const netsnmp_pdu& pdu) {
    if (pdu.securityEngineIDLen == 0) {
        query.outcome = {Verdict::UnknownEngine, "the agent did not tell its engine ID", {}, 0};
        query.next = Query::Next::End;
        return;
    }
    query.engineId.assign(reinterpret_cast<const char*>(pdu.securityEngineID),
                          pdu.securityEngineIDLen);
    query.next = Query::Next::Ask;
}

// Whether `pdu` is the query's request in flight, as the library gives it
// back, or an answer that the library matched to it. An earlier request that
// a resend after a time window report left in the library is not, nor one
// that the library resent itself (under a message ID of its own).
bool InFlight(const Query& query, const netsnmp_pdu& pdu) {
    return pdu.version == SNMP_VERSION_3 ? pdu.msgid == query.messageId
                                         : pdu.reqid == query.requestId;
}

// Runs inside the library's read or timeout processing: it only records what
// happened; sessions are opened, sent on and closed afterwards, in Advance.
int OnReply(int operation, netsnmp_session* session, int /*request*/, netsnmp_pdu* pdu,
            void* magic) {
    auto& query = *static_cast<Query*>(magic);
    // A query that ended or moved on hears no more: closing its session
    // reports its requests as timed out once more.
    if (query.next != Query::Next::Wait || (pdu != nullptr && !InFlight(query, *pdu))) return 1;
    QueryOutcome& outcome = query.outcome;
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT && query.retriesLeft > 0) {
        --query.retriesLeft;
        query.next = Query::Next::Resend;
        return 1;
    }
    query.next = Query::Next::End;
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        outcome = SilenceOutcome(query.plan, !query.engineId.empty());
        return 1;
    }
    // A report comes as a security error, with the report itself.
    const bool answered = pdu != nullptr && (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE ||
                                             operation == NETSNMP_CALLBACK_OP_SEC_ERROR);
    if (answered && query.stage == Query::Stage::Discovering) {
        TakeEngine(query, *pdu);
        return 1;
    }
    if (answered) {
        outcome = AnswerOutcome(*pdu, query.plan);
        outcome.roundTripMs =
            std::chrono::duration<double, std::milli>(Clock::now() - query.sentAt).count();
    } else {
        outcome = ErrorOutcome(session->s_snmp_errno, query.plan);
    }
    // The request carries the engine ID that the discovery found: an unknown
    // engine is another engine than the one that answered the discovery.
    if (query.stage == Query::Stage::Asking && outcome.verdict == Verdict::UnknownEngine)
        outcome = EngineChangedOutcome();
    return 1;
}

// The library drops a report that names the user under an engine that it
// holds no user for, unseen: that is how an agent whose engine ID is not the
// one that the discovery found answers the request.
void TakeUnreadable(Query& query, const netsnmp_pdu& pdu) {
    if (query.stage != Query::Stage::Asking || pdu.securityEngineIDLen == 0) return;
    const std::string engine(reinterpret_cast<const char*>(pdu.securityEngineID),
                             pdu.securityEngineIDLen);
    if (engine != query.engineId) {
        query.outcome = EngineChangedOutcome();
        query.next = Query::Next::End;
    }
}

// A report that the request came outside the agent's time window carries the
// agent's engine boots and time, which the library has taken into its cache
// while reading it. The library would then send the request again under the
// next of its own counting message IDs; the query does it instead, once, with
// fresh IDs. To the discovery, the report tells the engine ID as any does.
void TakeTimeWindowReport(Query& query, const netsnmp_pdu& report) {
    if (query.stage == Query::Stage::Discovering) return TakeEngine(query, report);
    if (!query.resynced) {
        query.resynced = true;
        query.next = Query::Next::Resend;
        return;
    }
    query.outcome = AnswerOutcome(report, query.plan);
    query.next = Query::Next::End;
}

// Hears each message on the session's socket before the library acts on it;
// 0 has the library drop the message. The socket is connected, so a message
// comes from the agent's address and port; an SNMPv3 message counts only
// with the message ID of the request in flight.
int AfterParse(netsnmp_session* session, netsnmp_pdu* pdu, int result) {
    auto& query = *static_cast<Query*>(session->callback_magic);
    if (pdu == nullptr || pdu->version != SNMP_VERSION_3) return 1;
    if (query.next != Query::Next::Wait || pdu->msgid != query.messageId) return 0;
    if (result != SNMPERR_SUCCESS) {
        TakeUnreadable(query, *pdu);
        return 1;
    }
    if (pdu->command == SNMP_MSG_REPORT &&
        snmpv3_get_report_type(pdu) == SNMPERR_NOT_IN_TIME_WINDOW) {
        TakeTimeWindowReport(query, *pdu);
        return 0;
    }
    return 1;
}

SessionOwner OwnerOf(Query& query) { return {&query, AfterParse}; }

// Slack after the library's own last timeout, so that it normally speaks
// first and the deadline only ends what the library would let run on.
constexpr auto kDeadlineSlack = std::chrono::milliseconds(100);

Clock::duration RequestSpan(const QueryLimits& limits) {
    return limits.timeout * (limits.retries + 1) + kDeadlineSlack;
}

// Whichever waits less: the library's timeout (none when `block`) or the
// time to `deadline`.
timeval* Sooner(timeval& library, bool block, std::optional<Clock::time_point> deadline) {
    if (!deadline) return block ? nullptr : &library;
    const auto left = std::max(Clock::duration::zero(), *deadline - Clock::now());
    const auto micros = std::chrono::ceil<std::chrono::microseconds>(left).count();
    const timeval ours{static_cast<time_t>(micros / 1'000'000),
                       static_cast<suseconds_t>(micros % 1'000'000)};
    if (block || timercmp(&ours, &library, <)) library = ours;
    return &library;
}

}  // namespace

AgentQueries::AgentQueries(QueryLimits limits, Finished finished)
    : limits_(limits), finished_(std::move(finished)) {
    ReadySnmpLibrary();
}

AgentQueries::~AgentQueries() {
    for (auto& query : queries_) {
        if (query->session) snmp_close(query->session);
    }
}

void AgentQueries::Start(std::size_t ticket, AgentPlan plan) {
    auto query = std::make_unique<Query>();
    query->ticket = ticket;
    query->plan = std::move(plan);
    Query& started = *queries_.emplace_back(std::move(query));
    if (started.plan.version == SnmpVersion::V3) {
        SendDiscovery(started);
    } else {
        SendGet(started);
    }
}

void AgentQueries::Wait() {
    if (queries_.empty()) return;
    if (ready_ == 0) {
        int descriptors = 0;
        int block = 1;
        timeval timeout{};
        netsnmp_large_fd_set readable;
        netsnmp_large_fd_set_init(&readable, FD_SETSIZE);
        snmp_select_info2(&descriptors, &readable, &timeout, &block);
        const int count = netsnmp_large_fd_set_select(descriptors, &readable, nullptr, nullptr,
                                                      Sooner(timeout, block, NextDeadline()));
        if (count > 0) {
            snmp_read2(&readable);
        } else if (count == 0) {
            snmp_timeout();
        } else if (const int failure = errno; failure != EINTR) {
            netsnmp_large_fd_set_cleanup(&readable);
            throw std::runtime_error(std::string("waiting for answers: ") + std::strerror(failure));
        }
        netsnmp_large_fd_set_cleanup(&readable);
        EndOverdue();
    }
    Advance();
}

std::optional<Clock::time_point> AgentQueries::NextDeadline() const {
    std::optional<Clock::time_point> next;
    for (const auto& query : queries_) {
        if (query->session && query->next == Query::Next::Wait &&
            (!next || query->deadline < *next))
            next = query->deadline;
    }
    return next;
}

void AgentQueries::EndOverdue() {
    const auto now = Clock::now();
    for (auto& query : queries_) {
        if (query->session && query->next == Query::Next::Wait && query->deadline <= now)
            End(*query, SilenceOutcome(query->plan, !query->engineId.empty()));
    }
}

void AgentQueries::Advance() {
    ready_ = 0;
    for (auto it = queries_.begin(); it != queries_.end();) {
        Query& query = **it;
        if (query.next == Query::Next::End) {
            CloseSession(query.session);
            ReleaseTurn(query);
            const std::size_t ticket = query.ticket;
            QueryOutcome outcome = std::move(query.outcome);
            it = queries_.erase(it);
            finished_(ticket, std::move(outcome));
            continue;
        }
        if (query.next == Query::Next::Resend) {
            query.next = Query::Next::Wait;
            Send(query);
        } else if (query.next == Query::Next::Ask) {
            CloseSession(query.session);
            query.next = Query::Next::Wait;
            query.stage = Query::Stage::AwaitingTurn;
        }
        ++it;
    }
    // A turn that ended above may let a waiting query go.
    for (auto& query : queries_) {
        if (query->stage == Query::Stage::AwaitingTurn && TakeTurn(*query)) SendGet(*query);
    }
    if (ready_ != 0) Advance();
}

void AgentQueries::CloseSession(netsnmp_session*& session) {
    if (session) snmp_close(session);
    session = nullptr;
}

void AgentQueries::End(Query& query, QueryOutcome outcome) {
    query.outcome = std::move(outcome);
    query.next = Query::Next::End;
    ++ready_;
}

void AgentQueries::SendDiscovery(Query& query) {
    query.stage = Query::Stage::Discovering;
    query.session = OpenDiscoverySession(query.plan, limits_, OwnerOf(query));
    if (!query.session) return End(query, ErrorOutcome(snmp_errno, query.plan));
    SendFirst(query);
}

void AgentQueries::SendGet(Query& query) {
    query.stage = Query::Stage::Asking;
    query.session =
        OpenRequestSession(query.plan, query.engineId, query.keys, limits_, OwnerOf(query));
    if (!query.session) return End(query, ErrorOutcome(snmp_errno, query.plan));
    SendFirst(query);
}

void AgentQueries::SendFirst(Query& query) {
    query.retriesLeft = limits_.retries;
    query.resynced = false;
    query.deadline = Clock::now() + RequestSpan(limits_);
    Send(query);
}

void AgentQueries::Send(Query& query) {
    netsnmp_pdu* pdu = query.stage == Query::Stage::Discovering ? DiscoveryPdu() : SystemGetPdu();
    query.requestId = pdu->reqid;
    query.messageId = pdu->msgid;
    query.sentAt = Clock::now();
    if (snmp_async_send(query.session, pdu, OnReply, &query) == 0) {
        snmp_free_pdu(pdu);
        End(query, ErrorOutcome(query.session->s_snmp_errno, query.plan));
    }
}

bool AgentQueries::TakeTurn(Query& query) {
    query.keys = UserKeysOf(query.plan);
    query.userKey = query.engineId + '\0' + query.plan.securityName;
    UserTurn& turn = turns_[query.userKey];
    if (turn.holders > 0 && turn.credentials != query.keys.fingerprint) return false;
    if (turn.holders == 0 && turn.credentials != query.keys.fingerprint) {
        ForgetUser(query.engineId, query.plan.securityName);
        turn.credentials = query.keys.fingerprint;
    }
    ++turn.holders;
    query.holdsTurn = true;
    return true;
}

void AgentQueries::ReleaseTurn(Query& query) {
    if (!query.holdsTurn) return;
    query.holdsTurn = false;
    const auto turn = turns_.find(query.userKey);
    if (--turn->second.holders > 0) return;
    // Devices have engines of their own: the library's user and the turn go
    // with the last query of each, so that memory does not grow with the
    // devices already reported.
    ForgetUser(query.engineId, query.plan.securityName);
    turns_.erase(turn);
}

}  // namespace snmpcfg::fleet
