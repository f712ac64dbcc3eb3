#include "check/check_result.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace snmpcfg::check {

namespace {

constexpr std::array<std::string_view, 10> kVerdictNames = {
    "ok",           "no-answer",      "unknown-user", "wrong-auth",
    "wrong-priv",   "unknown-engine", "agent-error",  "unusable-settings",
    "file-problem", "failed",
};

// The first line only: a description often runs over several.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// Length of the UTF-8 sequence at `at`, 0 when it is not one (overlong forms,
// surrogates and C1 controls included, so that nothing steers a terminal).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    const unsigned char second = byte(at + 1);
    if (lead == 0xC2 && second < 0xA0) return 0;   // U+0080..U+009F
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;  // surrogates
    if (lead == 0xF0 && second < 0x90) return 0;   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
    return length;
}

// A character that shows nothing yet changes what a terminal shows around it:
// a direction mark, embedding, override or isolate, a zero-width space or
// joiner, a byte-order mark (Unicode's format characters), or a line or
// paragraph separator. `sequence` is one valid UTF-8 sequence.
bool Invisible(std::string_view sequence) {
    std::int32_t at = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(sequence.data()), at,
            static_cast<std::int32_t>(sequence.size()), c);
    const auto type = static_cast<UCharCategory>(u_charType(c));
    return type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

}  // namespace

std::string_view VerdictName(Verdict verdict) {
    return kVerdictNames.at(static_cast<std::size_t>(verdict));
}

std::string UptimeText(std::uint32_t hundredths) {
    const std::uint32_t seconds = hundredths / 100;
    const std::uint32_t days = seconds / 86400;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    if (days == 0) return clock;
    return std::to_string(days) + (days == 1 ? " day " : " days ") + clock;
}

std::string Printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
            ++at;
        } else if (const std::size_t length = Utf8Length(text, at); length != 0) {
            const std::string_view sequence = text.substr(at, length);
            if (Invisible(sequence)) {
                shown += '?';
            } else {
                shown.append(sequence);
            }
            at += length;
        } else {
            shown += '?';
            ++at;
        }
    }
    return shown;
}

std::string ResultLine(const CheckResult& r) {
    const std::string agent = r.agent.empty() ? "" : " (agent " + Printable(r.agent) + ")";
    std::string line = Printable(r.address) + ": ";
    if (r.verdict != Verdict::Ok) return line + "FAILED" + agent + ", " + Printable(r.reason);
    char time[32];
    std::snprintf(time, sizeof time, "%.1f ms", r.roundTripMs);
    line += "OK" + agent + ", \"" + Printable(r.answer.sysName) + "\", \"" +
            Printable(FirstLine(r.answer.sysDescr)) + "\"";
    if (r.answer.sysUpTime) line += ", up " + UptimeText(*r.answer.sysUpTime);
    return line + ", " + time;
}

std::string ResultJson(const CheckResult& r) {
    nlohmann::ordered_json object;
    object["address"] = r.address;
    if (!r.agent.empty()) object["agent"] = r.agent;
    object["ok"] = r.verdict == Verdict::Ok;
    object["verdict"] = VerdictName(r.verdict);
    if (r.verdict == Verdict::Ok) {
        object["sysName"] = r.answer.sysName;
        object["sysDescr"] = FirstLine(r.answer.sysDescr);
        object["sysObjectID"] = r.answer.sysObjectID;
        if (r.answer.sysUpTime) object["sysUpTime"] = *r.answer.sysUpTime;
        object["roundTripMs"] =
            static_cast<double>(static_cast<long long>(r.roundTripMs * 1000)) / 1000;
    } else {
        object["reason"] = r.reason;
    }
    // Bytes that are not UTF-8 (an agent's or a file's) become U+FFFD rather
    // than break the line; everything beyond ASCII is escaped, so that no C1
    // control or bidirectional override reaches a terminal as it is.
    return object.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace snmpcfg::check
