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

// Reads each secret in the order given into `changes`. The error, if any,
// names the option and the system's reason, never the secret.
std::optional<std::string> ReadSecrets(const std::vector<SecretSource>& sources, Changes& changes);

}  // namespace snmpcfg::set
