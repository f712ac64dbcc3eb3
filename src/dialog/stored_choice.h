#pragma once
// Between a list's position and the code that the settings file stores for
// it. The lists show the choices of the record's tables in table order.

#include "settings/record/settings_schema.h"

namespace snmpcfg {

// The position that shows a stored code. A code that no choice stores is
// taken as a position itself: a list then selects nothing, and the version
// group clamps it (a stored version 2 shows SNMPv3).
template <typename Code, std::size_t N>
constexpr int PositionOfCode(const std::array<Choice<Code>, N>& table, int code) {
    return ChoicePosition(table, code).value_or(code);
}

template <typename Code, std::size_t N>
constexpr int PositionOf(const std::array<Choice<Code>, N>& table, Code code) {
    return PositionOfCode(table, StoredCode(code));
}

// The code stored for a position: its choice's, or the position itself
// where it shows no choice (-1 when nothing is selected).
template <typename Code, std::size_t N>
constexpr int CodeAtPosition(const std::array<Choice<Code>, N>& table, int position) {
    const bool shown = position >= 0 && position < static_cast<int>(N);
    return shown ? StoredCode(table[static_cast<std::size_t>(position)].code) : position;
}

// The choice at a position; `none` where the position shows no choice.
template <typename Code, std::size_t N>
constexpr Code ChoiceAt(const std::array<Choice<Code>, N>& table, int position, Code none) {
    if (position < 0 || position >= static_cast<int>(N)) return none;
    return table[static_cast<std::size_t>(position)].code;
}

}  // namespace snmpcfg
