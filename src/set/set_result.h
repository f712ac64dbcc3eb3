#pragma once
// How a device's result is shown: one line of text for a person, or one JSON
// object for a script. A secret's value never appears: a changed secret is
// told as "(changed)".

#include <string>
#include <vector>

#include "set/device_result.h"

namespace snmpcfg::set {

// "10.0.0.1: changed AgentPort 161 -> 1161, GetCommStr (changed)" (with
// --dry-run "would change ..."), "10.0.0.1: already set",
// "10.0.0.1: not changed, <reason>", or "10.0.0.1: in place, not known to be
// durable, AgentPort 161 -> 1161; flushing it to disk failed: <reason>".
std::string ResultLine(const SetResult& result);

// "saved settings: <why>; candidate \"NAME\": <why>" for the tries that did not answer.
std::string TriesText(const std::vector<CandidateTry>& tries);

// One JSON object on one line, as the checker writes it (fleet::JsonLine).
std::string ResultJson(const SetResult& result);

}  // namespace snmpcfg::set
