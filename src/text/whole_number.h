#pragma once
// A number that fills a whole text, as std::from_chars reads it: no blank,
// prefix or "+", a "-" only for a signed type; nothing for any other text or
// for a value out of the type's range.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace snmpcfg {

// `base` (integers only) as std::from_chars takes it.
template <typename Number, typename... Base>
std::optional<Number> WholeNumber(std::string_view text, Base... base) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, failed] = std::from_chars(text.data(), end, value, base...);
    if (text.empty() || failed != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace snmpcfg
