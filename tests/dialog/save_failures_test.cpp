// OK on a settings file that cannot be written, through the form and the
// real store: each cause is answered with "Setup Failure!" and the file and
// the system's reason beneath it, the window stays open, and the folder and
// the file stay byte for byte and mode for mode as they were.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fake_clock.h"
#include "support/file_fixture.h"
#include "support/form_fixture.h"
#include "support/other_user.h"
#include "support/process_status.h"
#include "support/sanitizer_build.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace snmpcfg {
namespace {

using namespace std::string_literals;
using test::ReadBytes;
using test::RunInChild;
using test::TempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

using test::kNobody;
// Line ends and a comment of another writer, which a refused save must keep.
const std::string kOldRecord =
    "[Program Information]\r\nAgentIP=10.0.0.1\r\nAgentPort=7\r\n; note\r\nVersion=1\r\n"
    "AuthProtocol=0\r\nPrivProtocol=0\r\nSecurityLevel=0\r\n";

// Where one case saves: the settings folder, the address and the file.
struct Scene {
    fs::path root;
    std::string folder;  // ends in "/"
    std::string address = "10.0.0.1";
    std::string File() const { return folder + address + ".cfg"; }
};

// What a case does in the child before OK; "" when it is set up, otherwise
// why it cannot be set up here.
using Step = std::function<std::string(Scene&)>;

struct FailureCase {
    const char* name;
    Step arrange;        // the files and folders
    Step restrict;       // a limit that OK meets; lifted after OK
    std::string reason;  // the system's text after "<file>: "
};

std::string Nothing(Scene&) { return ""; }

Step OldRecord(mode_t mode) {
    return [mode](Scene& scene) {
        WriteBytes(scene.File(), kOldRecord);
        return ::chmod(scene.File().c_str(), mode) == 0 ? "" : "chmod failed";
    };
}

// A file system of 64 KiB, filled, in a mount namespace of the child alone.
std::string FullDisk(Scene& scene) {
    const fs::path small = scene.root / "small";
    if (std::string why = test::MountSmallDisk(small); !why.empty()) return why;
    scene.folder = small.string() + "/";
    WriteBytes(scene.File(), kOldRecord);
    return test::FillUp(small / "filler") == ENOSPC ? "" : "the small disk did not fill";
}

std::string SoftLimit(int resource, rlim_t value) {
    struct rlimit limit {};
    ::getrlimit(resource, &limit);
    limit.rlim_cur = value;
    return ::setrlimit(resource, &limit) == 0 ? "" : "setrlimit failed";
}

std::string SizeLimit(Scene& scene) {
    // A write past the limit then fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    return SoftLimit(RLIMIT_FSIZE, fs::file_size(scene.File()));
}

// Room for the form, but not for a copy of a 12 MiB file.
std::string LittleMemory(Scene&) {
    if (test::kSanitizedBuild)
        return "the sanitizers reserve more address space than any limit leaves";
    return test::LimitAddressSpace(6 * 1024);
}

// Written in pieces, so that the child never holds the whole before OK.
std::string BigRecord(Scene& scene) {
    std::ofstream file(scene.File(), std::ios::binary);
    file << kOldRecord;
    const std::string line = "Other=" + std::string(1000, 'v') + "\n";
    for (int i = 0; i < 12 * 1024; ++i) file << line;
    return file.good() ? "" : "cannot write the file";
}

// Root may write anywhere, so the folder's owner acts as another user.
std::string AsNobody(Scene&) {
    if (::geteuid() != 0) return "";
    return test::ActAs(kNobody);
}

// Root saves into a folder that nobody made in a shared folder, where nobody
// swapped the settings file for a link of theirs to a file only root may write.
std::string SwappedForLink(Scene& scene) {
    if (::geteuid() != 0) return "needs root to hand a link to another user";
    const fs::path shared = scene.root / "shared";
    const fs::path mine = shared / "mine";
    fs::create_directories(mine);
    const fs::path rootOnly = scene.root / "root-only";
    fs::create_directory(rootOnly);
    scene.folder = mine.string() + "/";
    const bool made = ::chmod(shared.c_str(), 01777) == 0 &&
                      ::chown(mine.c_str(), kNobody, kNobody) == 0 &&
                      ::chmod(rootOnly.c_str(), 0700) == 0 &&
                      ::symlink((rootOnly / "10.0.0.1.cfg").c_str(), scene.File().c_str()) == 0 &&
                      ::lchown(scene.File().c_str(), kNobody, kNobody) == 0;
    return made ? "" : "cannot make the folders and the link: "s + std::strerror(errno);
}

// A link to a file of the kernel's, whose read may block.
std::string LinkToProc(Scene& scene) {
    return ::symlink("/proc/self/status", scene.File().c_str()) == 0 ? "" : std::strerror(errno);
}

std::string DeniedFolder(Scene& scene) {
    const fs::path denied = scene.root / "denied";
    fs::create_directory(denied);
    scene.folder = denied.string() + "/";
    // Others may pass through the test's folder, but not write the settings folder.
    return ::chmod(scene.root.c_str(), 0755) == 0 && ::chmod(denied.c_str(), 0555) == 0
               ? ""
               : "chmod failed";
}

std::string MissingFolder(Scene& scene) {
    scene.folder = (scene.root / "missing").string() + "/";
    return "";
}

std::string LongName(Scene& scene) {
    scene.address = "10.0.0." + std::string(300, '1');
    return "";
}

std::string Utf16File(Scene& scene) {
    WriteBytes(scene.File(), "\xFF\xFE[\0P\0]\0\r\0\n\0"s);
    return ::chmod(scene.File().c_str(), 0600) == 0 ? "" : "chmod failed";
}

// The folder's names, and each file's inode, time, mode and bytes.
std::string Snapshot(const Scene& scene) {
    std::ostringstream out;
    std::error_code error;
    if (!fs::is_directory(scene.folder, error)) return "no folder";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scene.folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat info {};
        ::lstat((scene.folder + name).c_str(), &info);
        const std::string bytes = S_ISREG(info.st_mode) ? ReadBytes(scene.folder + name) : "";
        out << name << " inode " << info.st_ino << ", modified " << info.st_mtim.tv_sec << "."
            << info.st_mtim.tv_nsec << ", mode " << std::oct << (info.st_mode & 07777) << std::dec
            << ", " << bytes.size() << " bytes, hash " << std::hash<std::string>()(bytes) << "\n";
    }
    return out.str();
}

std::vector<FailureCase> Cases() {
    const auto errno_text = [](int code) { return std::string(std::strerror(code)); };
    return {
        {"missing folder", MissingFolder, Nothing, errno_text(ENOENT)},
        {"read-only file", OldRecord(0444), Nothing, errno_text(EACCES)},
        {"folder without write permission", DeniedFolder, AsNobody, errno_text(EACCES)},
        {"full disk", FullDisk, Nothing, errno_text(ENOSPC)},
        {"file size limit", OldRecord(0600), SizeLimit, errno_text(EFBIG)},
        {"name too long", LongName, Nothing, errno_text(ENAMETOOLONG)},
        {"UTF-16 file", Utf16File, Nothing, "The file holds UTF-16 text"},
        {"memory exhausted", BigRecord, LittleMemory, errno_text(ENOMEM)},
        {"root, a link of another user", SwappedForLink, Nothing, errno_text(EACCES)},
        {"link to a kernel pseudo file", LinkToProc, Nothing,
         "Not a regular file on a disk file system"},
    };
}

// Runs OK in a child, where limits and a mount namespace stay, and answers
// with what the host saw and whether the folder changed, one item a line.
std::vector<std::string> OkInChild(const FailureCase& c, const fs::path& root) {
    const test::ChildEnd end = RunInChild([&] {
        Scene scene{root, root.string() + "/"};
        std::string skip = c.arrange(scene);
        const std::string before = Snapshot(scene);
        if (skip.empty()) skip = c.restrict(scene);
        if (!skip.empty()) return "skip\n" + skip + "\n";

        DeviceSettings settings;
        StartupSwitches switches;
        switches.InitialIp = scene.address;
        switches.SettingsFolder = scene.folder;
        test::RecordingHost host;
        test::FakeClock clock;
        TConfigForm form(settings, switches, host, clock);
        form.FormCreate(form);
        form.BitBtn1Click(form);
        // Lifted, so that the snapshot may read the file.
        test::ActAsRoot();
        SoftLimit(RLIMIT_AS, RLIM_INFINITY);
        SoftLimit(RLIMIT_FSIZE, RLIM_INFINITY);

        std::ostringstream answer;
        answer << "ran\n" << host.messages.size() << " messages, closes " << host.closes << "\n";
        for (std::size_t i = 0; i < host.messages.size(); ++i)
            answer << host.messages[i] << "\n" << host.reasons[i] << "\n";
        answer << (Snapshot(scene) == before
                       ? "folder unchanged"
                       : "folder changed:\n" + before + "--\n" + Snapshot(scene))
               << "\n"
               << scene.File() << "\n";
        return answer.str();
    });
    EXPECT_TRUE(end.exited && end.code == 0) << c.name << ": the child ended with " << end.code;
    std::vector<std::string> lines;
    std::istringstream in(end.answer);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SaveFailures, EachCauseIsReportedWithItsReasonAndChangesNothing) {
    int ran = 0;
    for (const FailureCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const std::vector<std::string> lines = OkInChild(c, root.Path());
        ASSERT_FALSE(lines.empty());
        if (lines[0] == "skip") {
            std::cout << c.name << " not run: " << lines.at(1) << "\n";
            continue;
        }
        ++ran;
        ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
        const std::string& file = lines[5];
        EXPECT_EQ(lines[1], "1 messages, closes 0");
        EXPECT_EQ(lines[2], "Setup Failure!");
        EXPECT_EQ(lines[3], file + ": " + c.reason);
        EXPECT_EQ(lines[4], "folder unchanged");
    }
    // The causes that need no privilege run everywhere.
    EXPECT_GE(ran, 5);
}

}  // namespace
}  // namespace snmpcfg
