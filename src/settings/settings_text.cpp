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

// A save worked out: the file located and opened, and its new text.
struct PlannedSave {
    SettingsLocation where;
    OpenedFile file;
    bool changed = false;  // false: the writes leave the file as it is
    std::string content;
};

std::error_code PlanSave(const std::string& path, std::string_view section,
                         const std::vector<ini::KeyValue>& writes, PlannedSave& save) {
    if (std::error_code error = LocateSettingsFile(path, save.where)) return error;
    OpenedFile& file = save.file;
    std::string bytes;
    // Only a name with nothing at it makes a new file.
    const std::error_code opened = OpenSettingsFile(save.where, Access::ReadWrite, file);
    if (opened && (file.exists || opened != std::errc::no_such_file_or_directory)) return opened;
    if (file.exists) {
        if (std::error_code error = ReadWholeFile(file, bytes)) return error;
    }
    if (const auto refusal = ini::RefusalOf(bytes, section, writes)) return ReasonOf(*refusal);
    ini::WritePlan plan = ini::PlanWrites(bytes, section, writes);
    save.changed = plan.outcome == ini::WritePlan::Outcome::Changed;
    bytes.clear();
    bytes.shrink_to_fit();  // one copy of the file at a time
    save.content = std::move(plan.content);
    return {};
}

std::error_code TryWrite(const std::string& path, std::string_view section,
                         const std::vector<ini::KeyValue>& writes) {
    PlannedSave save;
    if (std::error_code error = PlanSave(path, section, writes, save)) return error;
    if (!save.changed) return {};
    return ReplaceWholeFile(save.where, save.content, save.file.exists ? &save.file : nullptr);
}

std::error_code TryPrepare(const std::string& path, std::string_view section,
                           const std::vector<ini::KeyValue>& writes, PreparedReplacement& out) {
    PlannedSave save;
    out = PreparedReplacement();
    if (std::error_code error = PlanSave(path, section, writes, save)) return error;
    if (!save.changed) return {};
    return PrepareReplacement(std::move(save.where), save.content, std::move(save.file), out);
}

// Runs a step of a save; every failure, running out of memory among them,
// becomes SettingsFileError naming the file.
template <typename Step>
void Raising(const std::string& path, Step step) {
    std::error_code error;
    try {
        error = step();
    } catch (const std::bad_alloc&) {
        // The file's copies are gone by now, so the report itself finds room.
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (error) throw SettingsFileError(path, error);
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
    Raising(path, [&] { return TryWrite(path, section, writes); });
}

void PrepareSettingsKeys(const std::string& path, std::string_view section,
                         const std::vector<ini::KeyValue>& writes, PreparedReplacement& out) {
    Raising(path, [&] { return TryPrepare(path, section, writes, out); });
}

}  // namespace snmpcfg
