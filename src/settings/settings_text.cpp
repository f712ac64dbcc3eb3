#include "settings/settings_text.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "settings/file_error.h"
#include "settings/whole_file.h"

namespace snmpcfg {

namespace {

std::error_code Errno(int value) { return {value, std::generic_category()}; }

// A file without any write permission bit is read-only, also for root; and
// one that this user may not write is left alone even though its folder would
// let a rename replace it.
std::error_code MayWrite(const std::string& path, const struct stat& info) {
    if ((info.st_mode & 0222) == 0) return Errno(EACCES);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return LastSystemError();
    return {};
}

std::error_code ReasonOf(ini::Refusal refusal) {
    switch (refusal) {
        case ini::Refusal::Utf16Text: return FileError::Utf16Text;
        case ini::Refusal::LineBreakOrNul: return FileError::LineBreakOrNul;
    }
    return FileError::LineBreakOrNul;
}

std::error_code TryWrite(const std::string& path, std::string_view section,
                         const std::vector<ini::KeyValue>& writes) {
    std::error_code error;
    const std::optional<std::string> target = ResolveLinks(path, error);
    if (!target) return error;
    FileRead file = ReadWholeFile(*target);
    if (file.state == FileState::Unusable) return file.error;
    const bool exists = file.state == FileState::Present;
    if (exists) {
        if (std::error_code denied = MayWrite(*target, file.content.info)) return denied;
    }
    if (const auto refusal = ini::RefusalOf(file.content.bytes, section, writes)) return ReasonOf(*refusal);
    const ini::WritePlan plan = ini::PlanWrites(file.content.bytes, section, writes);
    if (plan.outcome == ini::WritePlan::Outcome::Unchanged) return {};
    return ReplaceWholeFile(*target, plan.content, exists ? &file.content.info : nullptr);
}

}  // namespace

std::optional<std::string> ReadSettingsText(const std::string& path) {
    FileRead file = ReadWholeFile(path);
    if (file.state != FileState::Present) return std::nullopt;
    return std::move(file.content.bytes);
}

void WriteSettingsKeys(const std::string& path, std::string_view section,
                       const std::vector<ini::KeyValue>& writes) {
    std::error_code error;
    try {
        error = TryWrite(path, section, writes);
    } catch (const std::bad_alloc&) {
        // The file's copies are gone by now, so the report itself finds room.
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (error) throw SettingsFileError(path, error);
}

}  // namespace snmpcfg
