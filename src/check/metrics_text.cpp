/*
 * Builds the text of the metrics file from a finished run's tally. MetricsText writes each metric
 * as a header followed by its samples, a grouping that the format needs, and adds the samples per
 * device last, if the tally kept them. All metrics are gauges, since each run's figures replace
 * those of the run before.
 */
#include "check/metrics_text.h"

#include <cstdio>
#include <set>

#include "fleet/output_text.h"
#include "fleet/verdict.h"

namespace snmpcfg::check {

namespace {

std::string Sample(std::string_view name, std::string_view labels, const std::string& value) {
    return std::string(name) + std::string(labels) + " " + value + "\n";
}

std::string Header(std::string_view name, std::string_view help) {
    return "# HELP " + std::string(name) + " " + std::string(help) + "\n# TYPE " +
           std::string(name) + " gauge\n";
}

std::string Decimal(double value, const char* format) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string DeviceSamples(const RunTally& tally) {
    constexpr std::string_view kName = "snmpcfg_check_device_answering";
    std::string text =
        Header(kName, "1 when the device answered its saved settings in the last run, else 0.");
    std::set<std::string> taken;
    for (const NamedDevice& device : tally.devices) {
        std::string value = LabelValue(device.address);
        // Compares the escaped values, not the addresses: two names that differ only in invalid
        // bytes can become the same label. The first one's verdict stands.
        if (!taken.insert(value).second) continue;
        text += Sample(kName, "{address=\"" + value + "\"}",
                       device.verdict == fleet::Verdict::Ok ? "1" : "0");
    }
    return text;
}

}  // namespace

std::string LabelValue(std::string_view text) {
    std::string value;
    // Going byte by byte is sound, because no byte of a multi-byte UTF-8 character equals a
    // backslash, quote or line feed.
    for (const char c : fleet::ValidUtf8Text(text)) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '"': value += "\\\""; break;
            case '\n': value += "\\n"; break;
            default: value += c;
        }
    }
    return value;
}

std::string MetricsText(const RunTally& tally, double seconds, double endedAt) {
    constexpr std::string_view kDevices = "snmpcfg_check_devices";
    std::string text = Header(kDevices, "Devices of the last run of snmpcfg-check, by verdict.");
    // Relies on the verdicts being numbered from 0 without gaps. Verdicts that no device got are
    // written as 0, so their series do not vanish between runs.
    for (std::size_t v = 0; v < kVerdictCount; ++v) {
        const auto verdict = static_cast<fleet::Verdict>(v);
        text += Sample(kDevices, "{verdict=\"" + std::string(fleet::VerdictName(verdict)) + "\"}",
                       std::to_string(tally.Count(verdict)));
    }
    constexpr std::string_view kDuration = "snmpcfg_check_duration_seconds";
    text += Header(kDuration, "How long the last run of snmpcfg-check took.");
    text += Sample(kDuration, "", Decimal(seconds, "%.6f"));
    constexpr std::string_view kLastRun = "snmpcfg_check_last_run_timestamp_seconds";
    text +=
        Header(kLastRun, "When the last run of snmpcfg-check ended, in seconds since the epoch.");
    text += Sample(kLastRun, "", Decimal(endedAt, "%.3f"));
    if (tally.keepDevices) text += DeviceSamples(tally);
    return text;
}

}  // namespace snmpcfg::check
