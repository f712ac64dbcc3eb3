#pragma once
// Where a section stands in a file's bytes: what FindSection gives and the
// reads and the codec's own lookups take.

#include <cstddef>

namespace snmpcfg::ini {

// Where a section's lines stand: from just after its section line (for the
// section "", from the start of the text) up to the next section line or the
// end of the text. Only the first section of a name counts.
struct SectionSpan {
    bool found = false;
    std::size_t bodyBegin = 0;
    std::size_t bodyEnd = 0;
    bool headerOpen = false;  // the section line ends the text without a line end
};

}  // namespace snmpcfg::ini
