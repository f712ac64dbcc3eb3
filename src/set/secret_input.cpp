#include "set/secret_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "settings/descriptor.h"

namespace snmpcfg::set {

namespace {

// Far beyond any community or password; a file that holds more is no secret.
constexpr std::size_t kLongestSecret = 64 * 1024;

std::string_view Prompt(Secret secret) {
    static constexpr std::array<std::string_view, kSecretCount> kPrompts = {
        "Read community: ", "Write community: ", "Authentication password: ",
        "Privacy password: "};
    return kPrompts[static_cast<std::size_t>(secret)];
}

void WriteText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;  // a prompt that cannot be shown is no reason to stop
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One line without its line end (LF or CR LF), read a byte at a time so that
// the next secret's line stays in standard input. An error number, or 0.
int ReadLine(int fd, std::string& line) {
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0 || c == '\n') break;
        if (line.size() == kLongestSecret) return EFBIG;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 0;
}

// The terminal's echo is off while the secret is typed, and back on after.
int ReadTyped(Secret secret, std::string& line) {
    WriteText(STDERR_FILENO, Prompt(secret));
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const int error = ReadLine(STDIN_FILENO, line);
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    WriteText(STDERR_FILENO, "\n");
    return error;
}

int ReadFromFile(const std::string& path, std::string& line) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) return errno;
    return ReadLine(fd.Get(), line);
}

}  // namespace

std::optional<std::string> ReadSecrets(const std::vector<SecretSource>& sources, Changes& changes) {
    for (const SecretSource& source : sources) {
        std::string secret;
        int error = 0;
        if (source.from == "-") {
            error = ::isatty(STDIN_FILENO) == 1 ? ReadTyped(source.secret, secret)
                                                 : ReadLine(STDIN_FILENO, secret);
        } else {
            error = ReadFromFile(source.from, secret);
        }
        if (error != 0) {
            const std::string from = source.from == "-" ? "standard input" : source.from;
            return std::string(SecretOption(source.secret)) + ": cannot read " + from + ": " +
                   std::strerror(error);
        }
        changes.secrets[static_cast<std::size_t>(source.secret)] = std::move(secret);
    }
    return std::nullopt;
}

}  // namespace snmpcfg::set
