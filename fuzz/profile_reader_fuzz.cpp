// Feeds arbitrary file bytes and names to the INI reader and to the write
// planner. A read must give the default as passed or at most 4095 trimmed
// bytes; a planned write must leave every other line alone and read back,
// the very same bytes exactly when ValueLossOf finds no loss.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini/ini_lines.h"
#include "settings/ini/ini_text.h"
#include "support/fuzz_check.h"

namespace {

using namespace snmpcfg::ini;

bool IsTrimmedEdge(char c) { return static_cast<unsigned char>(c) <= 32; }

void CheckRead(std::string_view text, const std::string& section, const std::string& key,
               const std::string& defaultValue) {
    std::string result = ReadValue(text, section, key, defaultValue);
    Check(result == ReadValue(text, section, key, defaultValue));
    if (result == defaultValue) return;
    Check(result.size() <= kLongestValue);
    Check(result.find('\0') == std::string::npos);
    if (!result.empty()) Check(!IsTrimmedEdge(result.front()) && !IsTrimmedEdge(result.back()));
    Lookup found = Find(text, TrimBlanks(UpToNul(section)), TrimBlanks(UpToNul(key)));
    if (!found.keyLine) return;
    Check(found.value.find_first_of("\r\n") == std::string_view::npos);
    Check(found.value.data() >= text.data() &&
          found.value.data() + found.value.size() <= text.data() + text.size());
}

// Names that a key line cannot carry back: an "=" splits them, a leading "["
// may make the line a section line, and a key line at the very start of a
// file whose name begins with a byte-order mark is taken for a marked file.
bool KeyReadsBack(std::string_view key) {
    return key.find('=') == std::string_view::npos && TrimBlanks(key).substr(0, 1) != "[" &&
           Utf8MarkLength(key) == 0 && !StartsWithUtf16Mark(key);
}

// The old text must come back when the one changed stretch is cut out of the
// new one, and that stretch may hold no line end of the old text.
void CheckOneSplice(std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    std::string_view removed = before.substr(prefix, before.size() - prefix - suffix);
    Check(removed.find_first_of("\r\n") == std::string_view::npos);
}

void CheckWrite(std::string_view text, const std::string& section, const std::string& key,
                const std::string& value) {
    WritePlan plan = PlanWrite(text, section, key, value);
    bool unsafe =
        (section + key + value).find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
    if (unsafe || StartsWithUtf16Mark(text)) {
        Check(plan.outcome == WritePlan::Outcome::Refused);
        return;
    }
    Lookup found = Find(text, TrimBlanks(section), TrimBlanks(key));
    if (plan.outcome == WritePlan::Outcome::Unchanged) {
        Check(found.keyLine && found.value == value);
        Check((ReadValue(text, section, key, "") == value) == !ValueLossOf(value));
        return;
    }
    Check(plan.outcome == WritePlan::Outcome::Changed);
    CheckOneSplice(text, plan.content);
    if (!KeyReadsBack(key)) return;
    Lookup again = Find(plan.content, TrimBlanks(section), TrimBlanks(key));
    Check(again.keyLine && again.value == TrimBlanks(value));
    Check(PlanWrite(plan.content, section, key, TrimBlanks(value)).outcome ==
          WritePlan::Outcome::Unchanged);
    Check((ReadValue(plan.content, section, key, "") == value) == !ValueLossOf(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string section = input.ConsumeRandomLengthString(64);
    std::string key = input.ConsumeRandomLengthString(64);
    std::string third = input.ConsumeRandomLengthString(256);
    std::string text = input.ConsumeRemainingBytesAsString();
    CheckRead(text, section, key, third);
    CheckWrite(text, section, key, third);
    return 0;
}
