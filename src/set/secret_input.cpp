#include "set/secret_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fleet/address_file.h"
#include "set/own_file.h"
#include "settings/record/settings_text.h"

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

// The first line of a file's bytes as ReadLine gives it.
int FirstLine(std::string_view bytes, std::string& line) {
    if (bytes.empty()) return kNoLine;
    line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 0;
}

// The terminal as it was before the prompt, put back however the prompt
// ends, and as it is while the secret is typed.
termios typedFrom{};
termios typedQuiet{};
// How RestoreAndRaise is installed.
struct sigaction prompting {};

// The terminal may be changed unless the program runs in the background of
// its controlling terminal, whose foreground job (a shell, say) has it.
bool OwnsTerminal() {
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    return foreground == -1 || foreground == ::getpgrp();
}

// A signal that ends or stops the program at the prompt gives the terminal
// its echo back first, then acts as it would have. A program stopped there
// takes the echo away again when it goes on in the foreground. Only
// async-signal-safe calls.
extern "C" void RestoreAndRaise(int number) {
    const int saved = errno;
    if (OwnsTerminal()) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedFrom);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(number, &fallback, nullptr);
    sigset_t only{};
    ::sigemptyset(&only);
    ::sigaddset(&only, number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
    // Only a stop comes back here.
    ::sigaction(number, &prompting, nullptr);
    if (OwnsTerminal()) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedQuiet);
    errno = saved;
}

// Whether the default action of a signal ends or stops the program: all but
// those that do nothing by default or go on (SIGCHLD, SIGURG, SIGWINCH,
// SIGCONT), and the two that cannot be caught.
bool EndsOrStops(int number) {
    switch (number) {
        case SIGCHLD:
        case SIGURG:
        case SIGWINCH:
        case SIGCONT:
        case SIGKILL:
        case SIGSTOP: return false;
        default: return true;
    }
}

// The signals caught while the secret is typed, and how each was handled
// before. A signal that the program ignores (SIGPIPE, and SIGXFSZ by the
// process guard) or handles itself keeps its handling: it ends nothing.
class EndingSignals {
public:
    EndingSignals() {
        prompting = {};
        prompting.sa_handler = RestoreAndRaise;
        prompting.sa_flags = SA_RESTART;
        ::sigfillset(&prompting.sa_mask);  // one at a time
        for (int number = 1; number < NSIG; ++number) {
            // The numbers that the C library keeps for itself refuse sigaction.
            if (!EndsOrStops(number) || ::sigaction(number, nullptr, &before_[number]) != 0 ||
                before_[number].sa_handler != SIG_DFL)
                continue;
            caught_[number] = ::sigaction(number, &prompting, nullptr) == 0;
        }
    }
    ~EndingSignals() {
        for (int number = 1; number < NSIG; ++number) {
            if (caught_[number]) ::sigaction(number, &before_[number], nullptr);
        }
    }
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

private:
    std::array<struct sigaction, NSIG> before_{};
    std::array<bool, NSIG> caught_{};
};

// The terminal's echo is off while the secret is typed, and back on after.
int ReadTyped(Secret secret, std::string& line) {
    WriteText(STDERR_FILENO, KindOf(secret).prompt);
    const bool terminal = ::tcgetattr(STDIN_FILENO, &typedFrom) == 0;
    typedQuiet = typedFrom;
    typedQuiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::optional<EndingSignals> caught;
    if (terminal) {
        caught.emplace();
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedQuiet);
    }
    const int error = ReadLine(STDIN_FILENO, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedFrom);
        caught.reset();
    }
    WriteText(STDERR_FILENO, "\n");
    return error;
}

int ReadStandardInput(Secret secret, std::string& line) {
    return ::isatty(STDIN_FILENO) == 1 ? ReadTyped(secret, line) : ReadLine(STDIN_FILENO, line);
}

}  // namespace

std::optional<SecretError> ReadSecrets(const std::vector<SecretSource>& sources, Changes& changes) {
    for (const SecretSource& source : sources) {
        const std::string option(KindOf(source.secret).option);
        const std::string from = source.from == "-" ? "standard input" : source.from;
        std::string secret;
        int error = 0;
        // /dev/stdin and the like read standard input as "-" does.
        if (fleet::ReadsStandardInput(source.from)) {
            error = ReadStandardInput(source.secret, secret);
        } else {
            std::string bytes;
            if (auto unread = ReadOwnFile(source.from, kLongestSecret, bytes)) {
                if (unread->error != 0)
                    return SecretError{option + ": cannot read " + from + ": " + unread->why};
                return SecretError{option + ": " + from + " is refused: " + unread->why, true};
            }
            error = FirstLine(bytes, secret);
        }
        // A job without input would otherwise blank the secret on every device.
        if (error == kNoLine)
            return SecretError{
                option + ": " + from + " holds no line (an empty line is an empty secret)", true};
        if (error == EFBIG)
            return SecretError{option + ": " + from + " holds a line longer than " +
                                   std::to_string(kLongestSecret / 1024) + " KiB",
                               true};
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
