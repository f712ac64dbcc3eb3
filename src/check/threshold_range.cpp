/*
 * Reads a threshold from text, tests a value against it and writes it back for the performance
 * data. ParseThresholdRange takes off the "@", splits at the first ":" and has ParseBound check
 * each end that was given; an end left out keeps the default of ThresholdRange. Infinity marks an
 * open end throughout, and RangeText relies on that. The percent flag is only carried along:
 * Alerts and RangeText ignore it, so callers must bring a matching value or scale.
 */
#include "check/threshold_range.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace snmpcfg::check {

namespace {

struct Bound {
    double value = 0;
    bool percent = false;
};

// "[-]digits[.digits][%]"; nothing for any other text, "inf" and "nan" included.
std::optional<Bound> ParseBound(std::string_view text) {
    Bound bound;
    if (text.ends_with('%')) {
        bound.percent = true;
        text.remove_suffix(1);
    }
    std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // An empty fraction passes allDigits, so "5." is caught by the next check instead.
    if (whole.empty() || !allDigits(whole) || !allDigits(fraction)) return std::nullopt;
    if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
    bound.value = std::strtod(std::string(text).c_str(), nullptr);
    // A long enough row of digits overflows to infinity, which would otherwise pass for an open
    // end.
    if (!std::isfinite(bound.value)) return std::nullopt;
    return bound;
}

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

}  // namespace

std::variant<ThresholdRange, std::string> ParseThresholdRange(std::string_view text) {
    // Copied before the "@" is taken off, so a refusal quotes the whole text.
    const std::string given(text);
    const auto refused = [&](std::string_view why) {
        return "\"" + given + "\" is no range: " + std::string(why);
    };
    ThresholdRange range;
    if (text.starts_with('@')) {
        range.inside = true;
        text.remove_prefix(1);
    }
    const std::size_t colon = text.find(':');
    std::string_view startText = colon == std::string_view::npos ? "" : text.substr(0, colon);
    const std::string_view endText =
        colon == std::string_view::npos ? text : text.substr(colon + 1);
    // An end may be missing only after a ":", and a start only without one: "10:" and "10" pass,
    // ":10" and "@" do not.
    if ((endText.empty() && colon == std::string_view::npos) ||
        (startText.empty() && colon != std::string_view::npos))
        return refused("give END, START:, ~:END or START:END, with @ in front to alert inside");
    std::optional<Bound> start;
    if (startText == "~") {
        range.start = -std::numeric_limits<double>::infinity();
    } else if (!startText.empty()) {
        start = ParseBound(startText);
        if (!start) return refused("the start is not a number");
        range.start = start->value;
    }
    std::optional<Bound> end;
    if (!endText.empty()) {
        end = ParseBound(endText);
        if (!end) return refused("the end is not a number");
        range.end = end->value;
    }
    // Only two given numbers can disagree: "0:10%" is refused, while "~:10%" takes its unit from
    // the end.
    if (start && end && start->percent != end->percent)
        return refused("either both ends are shares (%) or neither is");
    range.percent = (start && start->percent) || (end && end->percent);
    // "-5" fails here, since its start stays 0; equal ends pass.
    if (range.start > range.end) return refused("the start is above the end");
    return range;
}

bool Alerts(const ThresholdRange& range, double value) {
    const bool within = value >= range.start && value <= range.end;
    return range.inside ? within : !within;
}

std::string RangeText(const ThresholdRange& range, double scale) {
    std::string text = range.inside ? "@" : "";
    // Infinite ends are never multiplied, since infinity times a scale of 0 would be NaN. A start
    // of 0 is dropped before a finite end, "0:10" becoming "10", but kept in "0:", which would
    // otherwise be empty.
    if (std::isinf(range.start)) {
        text += "~:";
    } else if (range.start != 0 || std::isinf(range.end)) {
        text += Number(range.start * scale) + ":";
    }
    if (!std::isinf(range.end)) text += Number(range.end * scale);
    return text;
}

}  // namespace snmpcfg::check
