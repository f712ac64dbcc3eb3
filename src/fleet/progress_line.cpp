/*
 * Draws a run's counts on one terminal line, each over the last. Show erases and rewrites the line
 * and marks it as shown; Clear, which the destructor also calls, erases it only when so marked.
 */
#include "fleet/progress_line.h"

#include <unistd.h>
#include <cstdio>

namespace snmpcfg::fleet {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr char kEraseLine[] = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(int fd, std::string_view verb)
    : fd_(fd), verb_(verb), terminal_(::isatty(fd) == 1) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(std::size_t done, std::size_t total, std::size_t failed) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    // The final count is drawn however soon it comes: 1000/1000 appears even 5 ms after 999/1000.
    if (done != total && now - last_ < kRedrawEvery) return;
    last_ = now;
    char line[128];
    // With 64-bit counts at most 4+32+1+20+1+20+2+20+7 = 107 characters, so length never passes
    // the end of line.
    const int length = std::snprintf(line, sizeof line, "%s%.32s %zu/%zu, %zu failed", kEraseLine,
                                     verb_.c_str(), done, total, failed);
    Write(line, static_cast<std::size_t>(length));
    shown_ = true;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    Write(kEraseLine, sizeof kEraseLine - 1);
    shown_ = false;
}

void ProgressLine::Write(const char* text, std::size_t length) const {
    // A progress line that cannot be written is no reason to stop a run.
    while (length > 0) {
        const ssize_t written = ::write(fd_, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace snmpcfg::fleet
