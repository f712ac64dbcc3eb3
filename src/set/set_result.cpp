#include "set/set_result.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "fleet/output_text.h"
#include "fleet/verdict.h"

namespace snmpcfg::set {

namespace {

using Status = SetResult::Status;

std::string_view StatusName(const SetResult& r) {
    switch (r.status) {
        case Status::Changed: return r.dryRun ? "would-change" : "changed";
        case Status::Created: return r.dryRun ? "would-create" : "created";
        case Status::AlreadySet: return "already-set";
        case Status::NotChanged: return "not-changed";
        case Status::AnswersSaved: return "answers-saved";
        case Status::NotDurable: return "not-durable";
    }
    return "not-changed";
}

std::string KeyText(const KeyChange& key) {
    if (key.secret) return std::string(key.key) + " (changed)";
    return std::string(key.key) + " " + fleet::Printable(key.before) + " -> " +
           fleet::Printable(key.after);
}

std::string CandidateName(const std::string& name) { return "\"" + fleet::Printable(name) + "\""; }

}  // namespace

std::string TriesText(const std::vector<CandidateTry>& tries) {
    std::string text;
    for (const CandidateTry& tried : tries) {
        if (!text.empty()) text += "; ";
        text += tried.candidate.empty() ? "saved settings"
                                        : "candidate " + CandidateName(tried.candidate);
        text += ": " + tried.reason;
    }
    return text;
}

std::string ResultLine(const SetResult& r) {
    std::string line = fleet::Printable(r.address) + ": ";
    if (r.status == Status::NotChanged) return line + "not changed, " + fleet::Printable(r.reason);
    if (r.status == Status::AnswersSaved) return line + "answers its saved settings";
    const std::string candidate = CandidateName(r.candidate);
    if (r.status == Status::AlreadySet)
        return line +
               (r.candidate.empty() ? "already set" : "already holds candidate " + candidate);
    const bool created = r.status == Status::Created;
    if (r.status == Status::NotDurable) {
        line += "in place, not known to be durable,";
    } else if (r.dryRun) {
        line += created ? "would create" : "would change";
    } else {
        line += created ? "created" : "changed";
    }
    if (!r.candidate.empty())
        line += (created ? " from candidate " : " to candidate ") + candidate + ",";
    const char* separator = " ";
    for (const KeyChange& key : r.keys) {
        line += separator + KeyText(key);
        separator = ", ";
    }
    if (r.status == Status::NotDurable)
        line += "; flushing it to disk failed: " + fleet::Printable(r.reason);
    return line;
}

std::string ResultJson(const SetResult& r) {
    nlohmann::ordered_json object;
    object["address"] = r.address;
    object["result"] = StatusName(r);
    if (!r.Done()) object["reason"] = r.reason;
    if (r.verdict) object["verdict"] = fleet::VerdictName(*r.verdict);
    if (r.status == Status::Changed || r.status == Status::Created ||
        r.status == Status::NotDurable) {
        nlohmann::ordered_json keys = nlohmann::ordered_json::array();
        for (const KeyChange& key : r.keys) {
            nlohmann::ordered_json entry;
            entry["key"] = key.key;
            if (key.secret) {
                entry["secret"] = true;
            } else {
                entry["old"] = key.before;
                entry["new"] = key.after;
            }
            keys.push_back(std::move(entry));
        }
        object["changes"] = std::move(keys);
    }
    if (!r.candidate.empty()) object["candidate"] = r.candidate;
    if (!r.tries.empty()) {
        nlohmann::ordered_json tries = nlohmann::ordered_json::array();
        for (const CandidateTry& tried : r.tries) {
            nlohmann::ordered_json entry;
            if (tried.candidate.empty()) {
                entry["saved"] = true;
            } else {
                entry["candidate"] = tried.candidate;
            }
            if (tried.verdict) entry["verdict"] = fleet::VerdictName(*tried.verdict);
            entry["reason"] = tried.reason;
            tries.push_back(std::move(entry));
        }
        object["tries"] = std::move(tries);
    }
    return fleet::JsonLine(object);
}

}  // namespace snmpcfg::set
