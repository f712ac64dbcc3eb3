#include "settings/settings_text.h"

#include <new>

#include "settings/file_error.h"
#include "settings/settings_path.h"
#include "settings/whole_file.h"

namespace snmpcfg {

namespace {

std::error_code ReasonOf(ini::Refusal refusal) {
    switch (refusal) {
        case ini::Refusal::Utf16Text: return FileError::Utf16Text;
        case ini::Refusal::LineBreakOrNul: return FileError::LineBreakOrNul;
    }
    return FileError::LineBreakOrNul;
}

std::error_code TryWrite(const std::string& path, std::string_view section,
                         const std::vector<ini::KeyValue>& writes) {
    SettingsLocation where;
    if (std::error_code error = LocateSettingsFile(path, where)) return error;
    OpenedFile file;
    std::string bytes;
    // Only a name with nothing at it makes a new file.
    const std::error_code opened = OpenSettingsFile(where, Access::ReadWrite, file);
    if (opened && (file.exists || opened != std::errc::no_such_file_or_directory)) return opened;
    if (file.exists) {
        if (std::error_code error = ReadWholeFile(file, bytes)) return error;
    }
    if (const auto refusal = ini::RefusalOf(bytes, section, writes)) return ReasonOf(*refusal);
    const ini::WritePlan plan = ini::PlanWrites(bytes, section, writes);
    if (plan.outcome == ini::WritePlan::Outcome::Unchanged) return {};
    bytes.clear();
    bytes.shrink_to_fit();  // one copy of the file at a time
    return ReplaceWholeFile(where, plan.content, file.exists ? &file : nullptr);
}

}  // namespace

std::error_code ReadSettingsText(const std::string& path, std::string& bytes) {
    SettingsLocation where;
    OpenedFile file;
    std::error_code error = LocateSettingsFile(path, where);
    if (!error) error = OpenSettingsFile(where, Access::Read, file);
    if (!error) error = ReadWholeFile(file, bytes);
    if (error) bytes.clear();
    return error;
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
