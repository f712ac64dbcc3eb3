/*
 * Finds the program through Linux's /proc/self/exe link and puts the default folder after the
 * folder part of a program path.
 */
#include "settings/settings_folder.h"

#include <filesystem>
#include <system_error>

#include "text/folder_part.h"

namespace snmpcfg {

std::string ProgramPath() {
    std::error_code failed;
    // Passing an error_code makes a failed read return here instead of throwing.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : program.string();
}

std::string DefaultSettingsFolder(std::string_view programPath) {
    std::string folder = FolderPart(programPath);
    folder += kDefaultSettingsFolder;
    return folder;
}

}  // namespace snmpcfg
