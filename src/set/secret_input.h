#pragma once
// The secrets of a run, read from where the command line says: the first line
// of a file, or of standard input, typed without echo when standard input is
// a terminal. No secret ever comes from an argument.

#include <optional>
#include <string>
#include <vector>

#include "set/changes.h"
#include "set/set_options.h"

namespace snmpcfg::set {

struct SecretError {
    std::string text;    // names the option and the reason, never the secret
    bool usage = false;  // the command line named a source that gives no secret
};

// Reads each secret in the order given into `changes`. A file is read only
// when ReadOwnFile trusts it (own_file.h); a name of standard input
// (/dev/stdin, say) reads standard input as "-" does. A source that holds
// no line at all is refused (one empty line is an empty secret), and so are
// a file or a line over 64 KiB and a secret that the settings file would
// not give back as it was: each with `usage` set. A file that cannot be
// opened or read is not a usage error.
std::optional<SecretError> ReadSecrets(const std::vector<SecretSource>& sources, Changes& changes);

}  // namespace snmpcfg::set
