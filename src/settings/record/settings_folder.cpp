/*
 * Finds the running program through Linux's /proc/self/exe link and puts a relative default folder
 * after the folder part of a program path; a folder that begins with a slash is used alone.
 */
#include "settings/record/settings_folder.h"

#include <filesystem>
#include <system_error>

#include "text/folder_part.h"

namespace snmpcfg {

std::string ProgramPath() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : program.string();
}

namespace {

bool IsAbsolute(std::string_view folder) { return folder.starts_with('/'); }

}  // namespace

std::string DefaultSettingsFolder(std::string_view programPath, std::string_view folder) {
    if (IsAbsolute(folder)) return std::string(folder);
    // The two parts are joined as they stand: no separator is added and any ".." stays.
    std::string path = FolderPart(programPath);
    path += folder;
    return path;
}

std::string DefaultSettingsFolderText(std::string_view folder) {
    std::string text(folder);
    if (!IsAbsolute(folder)) text += " beside the program";
    return text;
}

}  // namespace snmpcfg
