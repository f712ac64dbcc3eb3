// A settings file far larger than any the program writes, but within the
// 16 MiB that it reads: 15 MiB. Sections whose names only resemble the real
// one come first, then the real section with a 256 KiB value in each key,
// then a second copy of it, which is never searched, among more of the
// others. The load must take each value as the first 4095 bytes trimmed, and
// hold no more than a few copies of the file at a time. A file past 16 MiB
// is neither read nor written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/record/device_settings.h"
#include "settings/store/file_error.h"
#include "settings/store/whole_file.h"
#include "support/child_process.h"
#include "support/file_fixture.h"
#include "support/process_status.h"
#include "support/sanitizer_build.h"
#include "support/temp_folder.h"

namespace snmpcfg {
namespace {

using test::RunInChild;
using test::StatusKiB;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1024 * 1024;

// The load reads the whole file once and walks it up to the section. Under
// the sanitizers, unoptimised, that is slow, so there the file is 8 MiB and
// the values a quarter of 1 MiB: still far beyond the 4095 bytes that a read
// keeps.
constexpr std::size_t kFileSize = (test::kSanitizedBuild ? 8 : 15) * kMiB;
constexpr std::size_t kValueSize = kMiB / 4;
constexpr std::size_t kReadLimit = 4095;  // what a 4096-byte read buffer holds

// Bytes that a load trims off a value's ends, line breaks and NUL aside.
const std::string kTrimmed = " \t\x01\x02\x0b\x0c\x0e\x1b\x1f";

// The i-th key's value: `Kept(i)` bytes of its own letter, then bytes
// that the load trims, across the 4095-byte cut, then more text that the cut
// drops. The first value's letters fill the buffer to the last byte.
std::size_t Kept(std::size_t i) { return kReadLimit - 37 * i; }

std::string HugeValue(std::size_t i) {
    std::string value(Kept(i), static_cast<char>('A' + i));
    while (value.size() < kReadLimit + 64) value += kTrimmed[value.size() % kTrimmed.size()];
    value.resize(kValueSize, 'z');
    return value;
}

std::string LoadedValue(std::size_t i) { return std::string(Kept(i), static_cast<char>('A' + i)); }

// One MiB of sections that must not be read, each holding every key.
std::string DecoyMebibyte(const char* firstName) {
    std::string block;
    const char* names[] = {firstName, "[Program]", "[ProgramInformation]", "[Other]"};
    for (std::size_t n = 0; block.size() < kMiB; ++n) {
        block += names[n % 4];
        block += "\n";
        for (const SettingsKey& key : kSettingsKeys) {
            block += std::string(key.name) + "=decoy " + std::string(200, 'd') + "\n";
        }
    }
    block.resize(kMiB - 1);
    return block + "\n";
}

void Append(std::ofstream& out, const std::string& bytes, std::size_t times = 1) {
    for (std::size_t i = 0; i < times; ++i)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteHugeFile(const fs::path& path) {
    constexpr std::size_t kDecoysBefore = test::kSanitizedBuild ? 1 : 4;
    std::string section = "[" + std::string(kSettingsSection) + "]\n";
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
        section += std::string(kSettingsKeys[i].name) + "=" + HugeValue(i) + "\n";
    }
    const std::string after = DecoyMebibyte(("[" + std::string(kSettingsSection) + "]").c_str());
    const std::size_t rest = kFileSize - (kDecoysBefore * kMiB + section.size());
    std::ofstream out(path, std::ios::binary);
    Append(out, DecoyMebibyte("[Program Informations]"), kDecoysBefore);
    Append(out, section);
    Append(out, after, rest / kMiB);
    Append(out, std::string(rest % kMiB - 1, 'p') + "\n");
    ASSERT_TRUE(out.good());
}

TEST(HugeFile, LoadsEachValueCutAndTrimmedInBoundedMemory) {
    TempFolder folder;
    const fs::path path = folder.Path() / "10.1.2.3.cfg";
    WriteHugeFile(path);
    ASSERT_EQ(fs::file_size(path), kFileSize);

    // In a child of its own, whose peak memory starts from its size at the fork.
    auto end = RunInChild([&] {
        const long before = StatusKiB("VmRSS");
        DeviceSettings settings;
        LoadDeviceSettings(settings, path.string());
        std::ostringstream answer;
        answer << StatusKiB("VmHWM") - before << "\n";
        for (const SettingsKey& key : kSettingsKeys) {
            const std::string& value = settings.*key.field;
            answer << value.size() << "\n" << value;
        }
        return answer.str();
    });
    ASSERT_TRUE(end.exited && end.code == 0) << "the load ended the child with " << end.code;

    std::istringstream answer(end.answer);
    long grownKiB = -1;
    answer >> grownKiB;
    for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
        std::size_t size = 0;
        answer >> size;
        answer.ignore(1);
        std::string value(size, '\0');
        answer.read(value.data(), static_cast<std::streamsize>(size));
        EXPECT_EQ(value, LoadedValue(i)) << kSettingsKeys[i].name;
    }
    std::cout << "peak memory of the load: " << grownKiB / 1024 << " MiB over the process's size\n";
    // The file is read whole once; a copy or two, and a sanitizer's
    // quarantine of freed ones, are fine. A copy per line is not.
    EXPECT_GT(grownKiB, 0);
    EXPECT_LT(grownKiB, 1024L * 1024) << "KiB";
}

// A file of exactly the limit is read; one byte more and the load gives
// empty fields and the save fails with the file untouched. The files are
// sparse: the record at the start, then a hole up to the size.
TEST(HugeFile, FilePastTheLimitIsNeitherReadNorWritten) {
    TempFolder folder;
    const fs::path path = folder.Path() / "10.1.2.3.cfg";
    for (const std::size_t size : {kMaxSettingsFileSize, kMaxSettingsFileSize + 1}) {
        SCOPED_TRACE(size);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << "[Program Information]\nAgentIP=10.1.2.3\nAgentPort=161\n";
        }
        fs::resize_file(path, size);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        DeviceSettings settings;
        settings.GetCommStr = "old";
        LoadDeviceSettings(settings, path.string());
        const bool readable = size <= kMaxSettingsFileSize;
        EXPECT_EQ(settings.AgentIP, readable ? "10.1.2.3" : "");
        EXPECT_EQ(settings.GetCommStr, "");
        if (readable) continue;
        try {
            SaveDeviceSettings(settings, path.string());
            ADD_FAILURE() << "the save did not fail";
        } catch (const SettingsFileError& failure) {
            EXPECT_EQ(std::string(failure.what()), path.string() + ": File too large");
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{path.filename().string()});
    }
}

}  // namespace
}  // namespace snmpcfg
