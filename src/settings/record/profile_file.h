#pragma once
// One INI-style file, read and written one key at a time. Holds nothing but
// its path: every call goes to the file, so other writers are always seen.

#include <string>

namespace snmpcfg {

class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    const std::string& Path() const { return path_; }

    // The key's value, trimmed of bytes <= 32; an empty value or a missing
    // file, section or key gives the default (see profile_file.cpp).
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Writes one key; false when the file could not be written.
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) const;

private:
    std::string path_;
};

}  // namespace snmpcfg
