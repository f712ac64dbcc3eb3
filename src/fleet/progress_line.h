#pragma once
// "checked 120/1000, 3 failed" on standard error while a run goes on, only
// when standard error is a terminal; redrawn at most ten times a second.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace snmpcfg::fleet {

class ProgressLine {
public:
    // `verb` says what was done with each device: "checked 120/1000, ...".
    explicit ProgressLine(int fd, std::string_view verb = "checked");
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Whether the line is shown at all: only on a terminal.
    bool Shown() const { return terminal_; }
    void Show(std::size_t done, std::size_t total, std::size_t failed);
    // Takes the line away, so that other output starts on a clean line.
    void Clear();

private:
    void Write(const char* text, std::size_t length) const;

    int fd_;
    std::string verb_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace snmpcfg::fleet
