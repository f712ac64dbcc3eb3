#include "startup/command_line_wipe.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace snmpcfg {

namespace {

// Just past the first "/R" or "/W" of an argument; npos when it has neither.
// The parser may take the argument for another switch ("/Wtop/Isecret" sets
// the address), but whoever typed a community switch meant the text after it
// as a community, so it goes whatever the parser made of it.
std::size_t CommunityTextStart(std::string_view argument) {
    const std::size_t first = std::min(argument.find("/R"), argument.find("/W"));
    return first == std::string_view::npos ? first : first + 2;
}

}  // namespace

void WipeSecretArguments(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::size_t start = CommunityTextStart(argv[i]);
        if (start == std::string_view::npos) continue;
        char* secret = argv[i] + start;
        // explicit_bzero: kept by the compiler although this program never
        // reads the bytes again; the kernel does.
        ::explicit_bzero(secret, std::strlen(secret));
    }
}

}  // namespace snmpcfg
