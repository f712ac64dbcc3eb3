#include "settings/profile_file.h"

#include <exception>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "settings/ini_text.h"
#include "settings/whole_file.h"

namespace snmpcfg {

namespace {

// A file without any write permission bit is read-only, also for root; and
// one that this user may not write is left alone even though its folder would
// let a rename replace it.
bool MayWrite(const std::string& path, const struct stat& info) {
    return (info.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool WriteKey(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value) {
    std::optional<std::string> target = ResolveLinks(path);
    if (!target) return false;
    FileRead file = ReadWholeFile(*target);
    if (file.state == FileState::Unusable) return false;
    bool exists = file.state == FileState::Present;
    if (exists && !MayWrite(*target, file.content.info)) return false;
    ini::WritePlan plan = ini::PlanWrite(file.content.bytes, section, key, value);
    switch (plan.outcome) {
        case ini::WritePlan::Outcome::Refused: return false;
        case ini::WritePlan::Outcome::Unchanged: return true;
        case ini::WritePlan::Outcome::Changed: break;
    }
    return ReplaceWholeFile(*target, plan.content, exists ? &file.content.info : nullptr);
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

// The result is what a 4096-byte read buffer would hold: the value, or for a
// missing file, section or key the default, cut to 4095 bytes and trimmed of
// bytes <= 32. Only an empty buffer (an empty value, or an empty default)
// gives the default exactly as passed.
std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
    FileRead file = ReadWholeFile(path_);
    if (file.state != FileState::Present) return ini::ReadResult(std::nullopt, defaultValue);
    return ini::ReadValue(file.content.bytes, section, key, defaultValue);
}

bool ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) const {
    try {
        return WriteKey(path_, section, key, value);
    } catch (const std::exception&) {
        return false;  // out of memory for the file's new content
    }
}

}  // namespace snmpcfg
