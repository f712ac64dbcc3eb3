#include "fleet/address_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "fleet/output_text.h"
#include "settings/ini/ini_text.h"
#include "settings/store/descriptor.h"

namespace snmpcfg::fleet {

namespace {

// Large enough that a list of 100,000 addresses takes a few dozen reads.
constexpr std::size_t kChunk = 64 * 1024;
// Editors on Windows begin a UTF-8 file with it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct LineProblem {
    std::size_t line = 0;
    std::string reason;
};

// A blank or a control character inside what should be one address: two
// addresses on a line, a comment after one, a file that is no address list.
bool HoldsMoreThanAnAddress(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
}

// The lines of the file as its bytes come, a chunk at a time. Only a line
// cut by a chunk's end is copied before it is taken.
class AddressLines {
public:
    explicit AddressLines(std::vector<std::string>& addresses) : addresses_(addresses) {}

    std::optional<LineProblem> Take(std::string_view bytes) {
        for (;;) {
            const std::size_t end = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, end);
            // Told before it is held: a file without line ends is not read whole.
            if (partial_.size() + piece.size() > kLongestAddressLine) {
                return LineProblem{number_ + 1, "the line is longer than " +
                                                    std::to_string(kLongestAddressLine) + " bytes"};
            }
            if (end == std::string_view::npos) {
                partial_.append(piece);
                return std::nullopt;
            }
            if (auto problem = Line(piece)) return problem;
            bytes.remove_prefix(end + 1);
        }
    }

    // The last line, where the file does not end with a line end.
    std::optional<LineProblem> End() {
        if (partial_.empty()) return std::nullopt;
        return Line({});
    }

private:
    std::optional<LineProblem> Line(std::string_view piece) {
        ++number_;
        std::string_view line = piece;
        if (!partial_.empty()) line = partial_.append(piece);
        std::optional<LineProblem> problem = Address(line);
        partial_.clear();
        return problem;
    }

    std::optional<LineProblem> Address(std::string_view line) {
        if (number_ == 1 && line.starts_with(kByteOrderMark))
            line.remove_prefix(kByteOrderMark.size());
        if (line.find('\0') != std::string_view::npos)
            return LineProblem{number_, "the line holds a NUL byte"};
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = ini::TrimBlanks(line);
        if (line.empty() || line.front() == '#') return std::nullopt;
        if (HoldsMoreThanAnAddress(line)) {
            return LineProblem{number_,
                               "one address a line, with no blank or control character inside it"};
        }
        addresses_.emplace_back(line);
        return std::nullopt;
    }

    std::vector<std::string>& addresses_;
    std::string partial_;
    std::size_t number_ = 0;  // of the last line taken
};

std::string Refused(const std::string& why) { return "--addresses: " + why; }

std::string TooLarge(const std::string& name) {
    return Refused(name + " is larger than " + std::to_string(kLargestAddressFile >> 20) + " MiB");
}

}  // namespace

std::optional<std::string> ReadAddressFile(const std::string& from,
                                           std::vector<std::string>& addresses) {
    const bool standardInput = from == "-";
    const std::string name = standardInput ? "standard input" : Printable(from);
    Descriptor opened;
    if (!standardInput) {
        // Opened as named, a pipe too, so that a list can come from a command.
        opened = Descriptor(::open(from.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (!opened.Valid()) return Refused("cannot read " + name + ": " + std::strerror(errno));
    }
    const int fd = standardInput ? STDIN_FILENO : opened.Get();
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::size_t>(status.st_size) > kLargestAddressFile)
        return TooLarge(name);

    AddressLines lines(addresses);
    std::string chunk(kChunk, '\0');
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Refused("cannot read " + name + ": " + std::strerror(errno));
        const auto size = static_cast<std::size_t>(n);
        total += size;
        if (total > kLargestAddressFile) return TooLarge(name);
        const std::optional<LineProblem> problem =
            size == 0 ? lines.End() : lines.Take(std::string_view(chunk.data(), size));
        if (problem)
            return Refused(name + ", line " + std::to_string(problem->line) + ": " +
                           problem->reason);
        if (size == 0) break;
    }
    if (addresses.empty()) return Refused(name + " holds no address");
    return std::nullopt;
}

bool ReadsStandardInput(const std::string& from) {
    if (from == "-") return true;
    struct stat named {};
    struct stat input {};
    return ::stat(from.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &input) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

}  // namespace snmpcfg::fleet
