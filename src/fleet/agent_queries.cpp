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
#include <vector>

#include "fleet/snmp_sessions.h"

namespace snmpcfg::fleet {

using Clock = std::chrono::steady_clock;

struct AgentQueries::Query {
    enum class Stage { Discovering, AwaitingTurn, Asking };
    enum class Next { Wait, Resend, Ask, End };

    // One try of the stage's request: the IDs that its answer must carry.
    struct Try {
        long requestId = 0;
        long messageId = 0;
        Clock::time_point sentAt;
        // Sent after a time window report, with the agent's time from it.
        bool withAgentTime = false;
    };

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
    // Every try of the stage so far: an answer counts under any of their IDs.
    std::vector<Try> tries;
    // When the next retry is due, if one is left.
    Clock::time_point retryAt;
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

// The try of the query's stage whose IDs `pdu` carries, as the library gives
// a request back or matched an answer to it; none for any other. SNMPv3
// matches by message ID, as the library does, SNMPv1 and v2c by request ID.
// A request that the library resent itself (under a message ID of its own)
// is none.
const Query::Try* TryOf(const Query& query, const netsnmp_pdu& pdu) {
    const bool v3 = pdu.version == SNMP_VERSION_3;
    for (const Query::Try& sent : query.tries) {
        if (v3 ? pdu.msgid == sent.messageId : pdu.reqid == sent.requestId) return &sent;
    }
    return nullptr;
}

// Runs inside the library's read or timeout processing: it only records what
// happened; sessions are opened, sent on and closed afterwards, in Advance.
int OnReply(int operation, netsnmp_session* session, int /*request*/, netsnmp_pdu* pdu,
            void* magic) {
    auto& query = *static_cast<Query*>(magic);
    // A query that ended or moved on hears no more: closing its session
    // reports its requests as timed out once more.
    if (query.next != Query::Next::Wait) return 1;
    const Query::Try* sent = pdu != nullptr ? TryOf(query, *pdu) : nullptr;
    if (pdu != nullptr && sent == nullptr) return 1;
    query.next = Query::Next::End;
    QueryOutcome& outcome = query.outcome;
    // The library's own timer runs past the request's deadline: it speaks
    // only when the deadline was not kept first.
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        outcome = SilenceOutcome(query.plan, !query.engineId.empty());
        return 1;
    }
    // A report comes as a security error, with the report itself.
    const bool answered = sent != nullptr && (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE ||
                                              operation == NETSNMP_CALLBACK_OP_SEC_ERROR);
    if (answered && query.stage == Query::Stage::Discovering) {
        TakeEngine(query, *pdu);
        return 1;
    }
    if (answered) {
        outcome = AnswerOutcome(*pdu, query.plan);
        outcome.roundTripMs =
            std::chrono::duration<double, std::milli>(Clock::now() - sent->sentAt).count();
    } else {
        outcome = ErrorOutcome(session->s_snmp_errno, query.plan);
    }
    // The request carries the engine ID that the discovery found: an unknown
    // engine is another engine than the one that answered the discovery.
    if (query.stage == Query::Stage::Asking && outcome.verdict == Verdict::UnknownEngine)
        outcome = EngineChangedOutcome();
    return 1;
}

// A message under one of the query's IDs that the library could not read.
// To the discovery, it is the agent's answer: the agent told an engine ID
// that the library cannot hold, or sent what does not parse. To the
// request, the library drops a report that names the user under an engine
// that it holds no user for, unseen: that is how an agent whose engine ID is
// not the one that the discovery found answers the request.
void TakeUnreadable(Query& query, const netsnmp_pdu& pdu, int result) {
    if (query.stage == Query::Stage::Discovering) {
        query.outcome = UnreadableDiscoveryOutcome(pdu, result);
        query.next = Query::Next::End;
        return;
    }
    if (query.stage != Query::Stage::Asking || pdu.securityEngineIDLen == 0) return;
    const std::string engine(reinterpret_cast<const char*>(pdu.securityEngineID),
                             pdu.securityEngineIDLen);
    if (engine != query.engineId) {
        query.outcome = EngineChangedOutcome();
        query.next = Query::Next::End;
    }
}

// A report that a try came outside the agent's time window carries the
// agent's engine boots and time, which the library has taken into its cache
// while reading it. The library would then send the request again under the
// next of its own counting message IDs; the query does it instead, once, with
// fresh IDs. Only a report to a try that carried the agent's time is the
// agent's final word: one to an earlier try is late. To the discovery, the
// report tells the engine ID as any does.
void TakeTimeWindowReport(Query& query, const netsnmp_pdu& report, const Query::Try& sent) {
    if (query.stage == Query::Stage::Discovering) return TakeEngine(query, report);
    if (!query.resynced) {
        query.resynced = true;
        query.next = Query::Next::Resend;
        return;
    }
    if (!sent.withAgentTime) return;
    query.outcome = AnswerOutcome(report, query.plan);
    query.next = Query::Next::End;
}

// Hears each message on the session's socket before the library acts on it;
// 0 has the library drop the message. The socket is connected, so a message
// comes from the agent's address and port. A message read after the
// request's deadline comes too late, whatever it says; an SNMPv3 message
// counts only under the message ID of one of the stage's tries.
int AfterParse(netsnmp_session* session, netsnmp_pdu* pdu, int result) {
    auto& query = *static_cast<Query*>(session->callback_magic);
    if (pdu == nullptr) return 1;
    if (query.next == Query::Next::Wait && Clock::now() > query.deadline) return 0;
    if (pdu->version != SNMP_VERSION_3) return 1;
    const Query::Try* sent = TryOf(query, *pdu);
    if (query.next != Query::Next::Wait || sent == nullptr) return 0;
    if (result != SNMPERR_SUCCESS) {
        TakeUnreadable(query, *pdu, result);
        return 1;
    }
    if (pdu->command == SNMP_MSG_REPORT &&
        snmpv3_get_report_type(pdu) == SNMPERR_NOT_IN_TIME_WINDOW) {
        TakeTimeWindowReport(query, *pdu, *sent);
        return 0;
    }
    return 1;
}

SessionOwner OwnerOf(Query& query) { return {&query, AfterParse}; }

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
                                                      Sooner(timeout, block, NextWake()));
        if (count > 0) {
            snmp_read2(&readable);
        } else if (count == 0) {
            snmp_timeout();
        } else if (const int failure = errno; failure != EINTR) {
            netsnmp_large_fd_set_cleanup(&readable);
            throw std::runtime_error(std::string("waiting for answers: ") + std::strerror(failure));
        }
        netsnmp_large_fd_set_cleanup(&readable);
        KeepTime();
    }
    Advance();
}

std::optional<Clock::time_point> AgentQueries::NextWake() const {
    std::optional<Clock::time_point> next;
    const auto sooner = [&](Clock::time_point at) {
        if (!next || at < *next) next = at;
    };
    for (const auto& query : queries_) {
        if (!query->session || query->next != Query::Next::Wait) continue;
        sooner(query->deadline);
        if (query->retriesLeft > 0) sooner(query->retryAt);
    }
    return next;
}

void AgentQueries::KeepTime() {
    const auto now = Clock::now();
    for (auto& query : queries_) {
        if (!query->session || query->next != Query::Next::Wait) continue;
        if (query->deadline <= now) {
            End(*query, SilenceOutcome(query->plan, !query->engineId.empty()));
        } else if (query->retriesLeft > 0 && query->retryAt <= now) {
            --query->retriesLeft;
            query->retryAt += limits_.timeout;
            query->next = Query::Next::Resend;
            ++ready_;
        }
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
    query.tries.clear();
    const auto now = Clock::now();
    query.retryAt = now + limits_.timeout;
    query.deadline = now + limits_.Whole();
    Send(query);
}

void AgentQueries::Send(Query& query) {
    netsnmp_pdu* pdu = query.stage == Query::Stage::Discovering ? DiscoveryPdu() : SystemGetPdu();
    query.tries.push_back({pdu->reqid, pdu->msgid, Clock::now(), query.resynced});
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
