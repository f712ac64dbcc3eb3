#include "startup/command_line_wipe.h"

#include <cstring>
#include <string_view>

#include "startup/switch_parser.h"

namespace snmpcfg {

void WipeSecretArguments(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::size_t start = SecretValueStart(argv[i]);
        if (start == std::string_view::npos) continue;
        char* secret = argv[i] + start;
        // explicit_bzero: kept by the compiler although this program never
        // reads the bytes again; the kernel does.
        ::explicit_bzero(secret, std::strlen(secret));
    }
}

}  // namespace snmpcfg
