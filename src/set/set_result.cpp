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
    }
    return "not-changed";
}

std::string KeyText(const KeyChange& key) {
    if (key.secret) return std::string(key.key) + " (changed)";
    return std::string(key.key) + " " + fleet::Printable(key.before) + " -> " +
           fleet::Printable(key.after);
}

}  // namespace

std::string ResultLine(const SetResult& r) {
    std::string line = fleet::Printable(r.address) + ": ";
    if (r.status == Status::NotChanged) return line + "not changed, " + fleet::Printable(r.reason);
    if (r.status == Status::AlreadySet) return line + "already set";
    const bool created = r.status == Status::Created;
    if (r.dryRun) line += created ? "would create" : "would change";
    if (!r.dryRun) line += created ? "created" : "changed";
    const char* separator = " ";
    for (const KeyChange& key : r.keys) {
        line += separator + KeyText(key);
        separator = ", ";
    }
    return line;
}

std::string ResultJson(const SetResult& r) {
    nlohmann::ordered_json object;
    object["address"] = r.address;
    object["result"] = StatusName(r);
    if (r.status == Status::NotChanged) object["reason"] = r.reason;
    if (r.verdict) object["verdict"] = fleet::VerdictName(*r.verdict);
    if (r.status == Status::Changed || r.status == Status::Created) {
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
    return fleet::JsonLine(object);
}

}  // namespace snmpcfg::set
