#include "set/secret_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "settings/record/settings_text.h"
#include "settings/store/descriptor.h"

namespace snmpcfg::set {

namespace {

// Far beyond any community or password; a file that holds more is no secret.
constexpr std::size_t kLongestSecret = 64 * 1024;

void WriteText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;  // a prompt that cannot be shown is no reason to stop
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// No line at all: the source ended before its first byte.
constexpr int kNoLine = -1;

// One line without its line end (LF or CR LF), read a byte at a time so that
// the next secret's line stays in standard input. An error number, kNoLine, or 0.
int ReadLine(int fd, std::string& line) {
    line.clear();
    for (bool first = true;; first = false) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0 && first) return kNoLine;
        if (n == 0 || c == '\n') break;
        if (line.size() == kLongestSecret) return EFBIG;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 0;
}

// The terminal as it was before the prompt, put back however the prompt
// ends, and as it is while the secret is typed.
termios typedFrom{};
termios typedQuiet{};

// A signal that ends or stops the program at the prompt gives the terminal
// its echo back first, then acts as it would have. A program stopped there
// takes the echo away again when it goes on.
extern "C" void RestoreAndRaise(int signal) {
    const int saved = errno;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedFrom);
    std::signal(signal, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::signal(signal, RestoreAndRaise);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedQuiet);
    errno = saved;
}

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// The terminal's echo is off while the secret is typed, and back on after.
int ReadTyped(Secret secret, std::string& line) {
    WriteText(STDERR_FILENO, KindOf(secret).prompt);
    const bool terminal = ::tcgetattr(STDIN_FILENO, &typedFrom) == 0;
    typedQuiet = typedFrom;
    typedQuiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::array<void (*)(int), kEndingSignals.size()> before{};
    if (terminal) {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
            before[i] = std::signal(kEndingSignals[i], RestoreAndRaise);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedQuiet);
    }
    const int error = ReadLine(STDIN_FILENO, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedFrom);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
            std::signal(kEndingSignals[i], before[i]);
    }
    WriteText(STDERR_FILENO, "\n");
    return error;
}

int ReadFromFile(const std::string& path, std::string& line) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) return errno;
    return ReadLine(fd.Get(), line);
}

}  // namespace

std::optional<SecretError> ReadSecrets(const std::vector<SecretSource>& sources, Changes& changes) {
    for (const SecretSource& source : sources) {
        std::string secret;
        int error = 0;
        if (source.from == "-") {
            error = ::isatty(STDIN_FILENO) == 1 ? ReadTyped(source.secret, secret)
                                                : ReadLine(STDIN_FILENO, secret);
        } else {
            error = ReadFromFile(source.from, secret);
        }
        const std::string option(KindOf(source.secret).option);
        const std::string from = source.from == "-" ? "standard input" : source.from;
        // A job without input would otherwise blank the secret on every device.
        if (error == kNoLine)
            return SecretError{
                option + ": " + from + " holds no line (an empty line is an empty secret)", true};
        if (error != 0)
            return SecretError{option + ": cannot read " + from + ": " + std::strerror(error)};
        if (auto unkept = UnkeptValue(secret))
            return SecretError{option + ": the secret from " + from + " is refused: " + *unkept,
                               true};
        changes.secrets[static_cast<std::size_t>(source.secret)] = std::move(secret);
    }
    return std::nullopt;
}

}  // namespace snmpcfg::set
