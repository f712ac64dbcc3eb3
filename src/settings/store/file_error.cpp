/*
 * Brings the store's own failure reasons and errno values into one type, std::error_code, so that
 * callers can pass on and compare both alike. A FileError is paired with a single category object,
 * whose message supplies the text that SettingsFileError puts after the path.
 */
#include "settings/store/file_error.h"

#include <cerrno>

namespace snmpcfg {

namespace {

class FileErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "settings file"; }
    std::string message(int code) const override {
        switch (static_cast<FileError>(code)) {
            case FileError::NotRegularFile: return "Not a regular file";
            case FileError::Utf16Text: return "The file holds UTF-16 text";
            case FileError::LineBreakOrNul: return "A value holds a line break or a NUL byte";
            case FileError::Locked: return "Another save holds the file locked";
            case FileError::KeptChanging: return "The file kept being replaced";
            case FileError::PseudoFile: return "Not a regular file on a disk file system";
            case FileError::OthersFile:
                return "The file belongs to neither this user nor the folder's owner";
            case FileError::OthersLink:
                return "A link to the file belongs to neither this user nor its folder's owner";
        }
        // Reached for a number outside the enum, since an error_code can carry any int.
        return "Unknown reason";
    }
};

}  // namespace

// Categories compare by address, so two codes are equal only if both point to this one object.
const std::error_category& FileErrorCategory() {
    static const FileErrors category;
    return category;
}

std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), FileErrorCategory()};
}

// The generic category lets callers compare the result with std::errc values.
std::error_code SystemError(int value) { return {value, std::generic_category()}; }

// Call it right after the failure, before another call can change errno.
std::error_code LastSystemError() { return SystemError(errno); }

SettingsFileError::SettingsFileError(const std::string& path, std::error_code reason)
    : std::runtime_error(path + ": " + reason.message()), path_(path), reason_(reason) {}

}  // namespace snmpcfg
