/*
 * Turns a list of key writes into one replacement of a settings file. A save reads the file into a
 * HeldFile, lets the INI rules refuse or plan the writes on its bytes, and gives the planned text
 * either to ReplaceWholeFile or to PrepareReplacement, which leaves the commit to the caller. The
 * steps report by error code; Raising turns a code into SettingsFileError for the public write
 * functions, while ReadSettingsText returns its code.
 */
#include "settings/record/settings_text.h"

#include <new>

#include "settings/store/file_error.h"
#include "settings/store/folder_files.h"
#include "settings/store/settings_path.h"
#include "settings/store/whole_file.h"

namespace snmpcfg {

namespace {

std::error_code ReasonOf(ini::Refusal refusal) {
    switch (refusal) {
        case ini::Refusal::Utf16Text: return FileError::Utf16Text;
        case ini::Refusal::LineBreakOrNul: return FileError::LineBreakOrNul;
    }
    // Reached only by a value outside the enumerators; it still gives an error, so the save stops.
    return FileError::LineBreakOrNul;
}

// A save worked out: the file opened and read, and its new text.
struct PlannedSave {
    HeldFile held;
    bool changed = false;  // false: the writes leave the file as it is
    std::string content;
};

// Only a name with nothing at it makes a new file.
std::error_code ReadForSave(const std::string& path, HeldFile& held) {
    const std::error_code opened = ReadHeldFile(path, Access::ReadWrite, held);
    // A missing file counts as success here, so planning goes on as for a new file; other errors
    // pass through.
    return NewFileAt(held, opened) ? std::error_code() : opened;
}

// Moves the held file into save, where it stays for the step that replaces it. Refusals are
// checked first, so a refused write returns before anything is planned.
std::error_code PlanOn(HeldFile held, std::string_view section,
                       const std::vector<ini::KeyValue>& writes, PlannedSave& save) {
    save.held = std::move(held);
    std::string& bytes = save.held.bytes;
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
    HeldFile held;
    PlannedSave save;
    if (std::error_code error = ReadForSave(path, held)) return error;
    if (std::error_code error = PlanOn(std::move(held), section, writes, save)) return error;
    if (!save.changed) return {};
    const OpenedFile& file = save.held.file;
    // For a new file there is no opened one to hand over, hence the null pointer.
    return ReplaceWholeFile(save.held.where, save.content, file.exists ? &file : nullptr);
}

std::error_code TryPrepare(HeldFile held, std::string_view section,
                           const std::vector<ini::KeyValue>& writes, PreparedReplacement& out) {
    PlannedSave save;
    // Emptied before planning, so that a refused write or an unchanged file leaves nothing pending
    // from an earlier use of out.
    out = PreparedReplacement();
    if (std::error_code error = PlanOn(std::move(held), section, writes, save)) return error;
    if (!save.changed) return {};
    return PrepareReplacement(std::move(save.held.where), save.content, std::move(save.held.file),
                              out);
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

// Words the loss that ini::ValueLossOf finds as a clause about the value, hence "it", for a caller
// to build into its message.
std::optional<std::string> UnkeptValue(std::string_view value) {
    const std::optional<ini::ValueLoss> loss = ini::ValueLossOf(value);
    if (!loss) return std::nullopt;
    switch (*loss) {
        case ini::ValueLoss::LineBreakOrNul:
            return "it holds a line break or a NUL byte, which the settings file cannot hold";
        case ini::ValueLoss::BlankAtEnd:
            return "it begins or ends with a blank or a tab, which the settings file does not keep";
        case ini::ValueLoss::ControlAtEnd:
            return "it begins or ends with a control character, which the settings file does not "
                   "keep";
        case ini::ValueLoss::TooLong:
            return "it is longer than " + std::to_string(ini::kLongestValue) +
                   " bytes, which the settings file cuts";
    }
    return std::nullopt;
}

std::error_code ReadSettingsText(const std::string& path, std::string& bytes) {
    HeldFile held;
    const std::error_code error = ReadHeldFile(path, Access::Read, held);
    // A returned error leaves bytes empty, not holding what the caller had in it before.
    bytes = error ? std::string() : std::move(held.bytes);
    return error;
}

void WriteSettingsKeys(const std::string& path, std::string_view section,
                       const std::vector<ini::KeyValue>& writes) {
    Raising(path, [&] { return TryWrite(path, section, writes); });
}

void PrepareSettingsKeys(const std::string& path, std::string_view section,
                         const std::vector<ini::KeyValue>& writes, PreparedReplacement& out) {
    Raising(path, [&] {
        // Declared inside the step, so its copy of the file is freed before Raising handles a
        // failed allocation.
        HeldFile held;
        if (std::error_code error = ReadForSave(path, held)) return error;
        return TryPrepare(std::move(held), section, writes, out);
    });
}

void PrepareSettingsKeys(HeldFile held, std::string_view section,
                         const std::vector<ini::KeyValue>& writes, PreparedReplacement& out) {
    // Copied first, because the step moves held away and Raising still needs the path to name the
    // file in its error.
    const std::string path = held.path;
    Raising(path, [&] { return TryPrepare(std::move(held), section, writes, out); });
}

}  // namespace snmpcfg
