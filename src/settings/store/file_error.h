#pragma once
// Why a settings file could not be used, and the failure that a save raises.

#include <stdexcept>
#include <string>
#include <system_error>

namespace snmpcfg {

// Reasons of our own; every other reason is an errno value.
enum class FileError {
    NotRegularFile = 1,  // a folder, a pipe, a device
    Utf16Text,           // not ours to write bytes into
    LineBreakOrNul,      // a name or value that would add lines to the file
    Locked,              // another save kept the file locked too long
    KeptChanging,        // another program kept replacing the file meanwhile
    PseudoFile,          // a file of the kernel's, as under /proc or /sys
    OthersFile,          // another user's, not to be handed secrets (folder_files.h)
    OthersLink,          // reached through another user's link, likewise
};

const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

// An errno value as an error code.
std::error_code SystemError(int value);
// The errno value of the call that just failed.
std::error_code LastSystemError();

// A settings file that could not be written: names the file and the reason.
class SettingsFileError : public std::runtime_error {
public:
    SettingsFileError(const std::string& path, std::error_code reason);

    const std::string& Path() const { return path_; }
    std::error_code Reason() const { return reason_; }

private:
    std::string path_;
    std::error_code reason_;
};

}  // namespace snmpcfg

template <>
struct std::is_error_code_enum<snmpcfg::FileError> : std::true_type {};
