// Saves that meet a full disk, a file size limit, a kill or another save. The
// settings file must always hold one whole record: the old one or the new
// one, never some keys of each and never a torn line.

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/record/device_settings.h"
#include "settings/record/profile_file.h"
#include "settings/record/settings_text.h"
#include "settings/store/descriptor.h"
#include "settings/store/file_error.h"
#include "slow_truncate.h"
#include "support/child_process.h"
#include "support/file_fixture.h"
#include "support/loop_disk.h"
#include "support/other_user.h"
#include "support/save_outcome.h"
#include "support/small_disk.h"

namespace snmpcfg {
namespace {

using test::ActAs;
using test::kNobody;
using test::ReadBytes;
using test::RunInChild;
using test::SaveAndTell;
using test::StampOf;
using test::TempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

const std::string kSectionLine = std::string("[").append(kSettingsSection).append("]");
const std::string kFileName = "10.1.2.3.cfg";

// A record whose values are several hundred bytes long and tell their key and
// record apart; the i-th value is length(i) bytes long.
template <typename Length>
DeviceSettings LongRecord(char tag, Length length) {
    DeviceSettings record;
    std::size_t i = 0;
    for (const SettingsKey& key : kSettingsKeys) {
        std::string value = std::string(key.name) + "=" + tag + ";";
        while (value.size() < length(i))
            value += std::string(1, tag) + std::to_string(value.size() % 10);
        value.resize(length(i));
        record.*key.field = value;
        ++i;
    }
    return record;
}

// The two records that the tests save over each other: the first keys of B
// are longer than A's, the last ones shorter, so the file grows and shrinks.
const DeviceSettings kA = LongRecord('a', [](std::size_t i) { return 100 + 37 * i; });
const DeviceSettings kB = LongRecord('b', [](std::size_t i) { return 700 - 37 * i; });

std::string KeyLine(const SettingsKey& key, const DeviceSettings& record) {
    return std::string(key.name) + "=" + record.*key.field + "\n";
}

// A file as a save into a new file writes it.
std::string FileOf(const DeviceSettings& record) {
    std::string bytes = kSectionLine + "\n";
    for (const SettingsKey& key : kSettingsKeys) bytes += KeyLine(key, record);
    return bytes;
}

// What is wrong with a file that only saves of A and B wrote, or "" when
// nothing is: it must hold all of A or all of B.
std::string Fault(const std::string& bytes) {
    if (bytes == FileOf(kA) || bytes == FileOf(kB)) return "";
    std::size_t same = 0;
    const std::string& closer = bytes.size() < FileOf(kB).size() ? FileOf(kA) : FileOf(kB);
    while (same < bytes.size() && same < closer.size() && bytes[same] == closer[same]) ++same;
    return "neither whole record; it parts from the nearer one at byte " + std::to_string(same) +
           " of " + std::to_string(bytes.size());
}

bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    // The writer's temporary files are named ".<name>.XXXXXX".
    const std::string prefix = "." + name + ".";
    return entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0;
}

class SaveFaults : public ::testing::Test {
protected:
    fs::path File() const { return folder_.Path() / name_; }

    TempFolder folder_;
    std::string name_ = kFileName;
};

struct LimitCase {
    const char* name;
    rlim_t limit;
    bool fits;  // the new record fits under the limit
};

TEST_F(SaveFaults, FileSizeLimitFailsTheSaveWithTheOldRecordWhole) {
    const std::size_t oldSize = FileOf(kA).size();
    ASSERT_GT(FileOf(kB).size(), oldSize);
    ASSERT_LT(FileOf(kB).size(), oldSize + 2000);
    const std::vector<LimitCase> cases = {
        {"no byte may be written", 0, false},
        {"not one byte more than the old file", oldSize, false},
        {"2000 bytes more than the old file", oldSize + 2000, true},
        {"no limit", RLIM_INFINITY, true},
    };
    // A name with no room for the temporary file's whole suffix gets a
    // shorter temporary name; a user who may write the file but not its
    // folder (nobody, where the test runs as root) has it rewritten in place.
    // Neither may tear the file.
    struct Place {
        std::string name;
        bool inPlace;
    };
    std::vector<Place> places = {{kFileName, false}, {std::string(250, 'n'), false}};
    if (::geteuid() == 0) places.push_back({"locked/" + kFileName, true});
    fs::create_directory(folder_.Path() / "locked");
    fs::permissions(folder_.Path(), fs::perms(0755));
    constexpr uid_t kUser = kNobody;
    for (const Place& place : places) {
        for (const LimitCase& c : cases) {
            SCOPED_TRACE(c.name + (" in file " + place.name.substr(0, 12)));
            name_ = place.name;
            SaveDeviceSettings(kA, File().string());
            ASSERT_EQ(ReadBytes(File()), FileOf(kA));
            if (place.inPlace) {
                ASSERT_EQ(::chown(File().c_str(), kUser, kUser), 0);
            }
            const auto before = StampOf(File());

            auto end = RunInChild([&] {
                if (std::string refused = place.inPlace ? ActAs(kUser) : ""; !refused.empty())
                    return refused;
                // A write past the limit then fails with EFBIG instead of ending the process.
                std::signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit { c.limit, c.limit };
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
                return SaveAndTell(kB, File().string());
            });

            EXPECT_TRUE(end.exited && end.code == 0) << "child ended with " << end.code;
            if (c.fits) {
                EXPECT_EQ(end.answer, "saved");
                EXPECT_EQ(ReadBytes(File()), FileOf(kB));
            } else {
                EXPECT_EQ(end.answer, File().string() + ": " + std::strerror(EFBIG));
                EXPECT_EQ(ReadBytes(File()), FileOf(kA));
                EXPECT_EQ(StampOf(File()), before);
            }
            std::vector<std::string> entries = {"locked", place.name};
            std::sort(entries.begin(), entries.end());
            EXPECT_EQ(folder_.Entries(), entries);
            fs::remove(File());
        }
    }
}

// A small file system of its own, filled to the last byte. It is mounted in a
// mount namespace of this process alone, so nothing outlives the test even
// when it dies.
class SmallDisks : public SaveFaults {
protected:
    void SetUp() override {
        mountPoint_ = folder_.Path() / "small";
        const std::string why = test::MountSmallDisk(mountPoint_);
        if (why.starts_with("not permitted")) {
            GTEST_SKIP() << "mounting is not permitted here (" << why
                         << "); the file size limit test covers a failing write";
        }
        ASSERT_EQ(why, "");
        mounted_ = true;
    }
    void TearDown() override {
        if (diskMounted_) {
            EXPECT_EQ(::umount2(diskPoint_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        }
        if (mounted_) {
            EXPECT_EQ(::umount2(mountPoint_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }

    // A small disk file system on a loop device, where mkfs and the loop
    // driver are at hand: ext4, or the kind that this run's tests are on
    // (loop_disk.h). Unlike tmpfs, a claim of room that fails on ext4 has
    // already lengthened the file up to the end of its last block.
    void MountDisk() {
        const std::string kind = test::TestDiskKind().empty() ? "ext4" : test::TestDiskKind();
        image_ = std::make_unique<TempFolder>(test::ImageFolder());
        diskPoint_ = folder_.Path() / kind;
        const std::string why = test::MountLoopDisk(kind, image_->Path() / "image", diskPoint_);
        diskMounted_ = why.empty();
        if (!diskMounted_) std::cout << why << "; tmpfs only\n";
    }

    std::vector<fs::path> Disks() const {
        std::vector<fs::path> disks = {mountPoint_};
        if (diskMounted_) disks.push_back(diskPoint_);
        return disks;
    }

    // Writes until the file system has no room left.
    static void FillUp(const fs::path& filler) { ASSERT_EQ(test::FillUp(filler), ENOSPC); }

    fs::path mountPoint_;
    bool mounted_ = false;
    std::unique_ptr<TempFolder> image_;
    fs::path diskPoint_;
    bool diskMounted_ = false;
};

TEST_F(SmallDisks, SaveOnAFullDiskLeavesTheOldFileWholeAndLaterSavesWork) {
    const fs::path file = mountPoint_ / kFileName;
    SaveDeviceSettings(kA, file.string());
    ASSERT_EQ(ReadBytes(file), FileOf(kA));
    FillUp(mountPoint_ / "filler");
    const auto before = StampOf(file);

    EXPECT_EQ(SaveAndTell(kB, file.string()), file.string() + ": " + std::strerror(ENOSPC));
    EXPECT_FALSE(
        ProfileFile(file.string()).WriteString(std::string(kSettingsSection), "AgentIP", "x"));

    EXPECT_EQ(ReadBytes(file), FileOf(kA));
    EXPECT_EQ(StampOf(file), before);
    EXPECT_EQ(folder_.Entries(),
              (std::vector<std::string>{"small", "small/" + kFileName, "small/filler"}));

    fs::remove(mountPoint_ / "filler");
    SaveDeviceSettings(kB, file.string());
    EXPECT_EQ(ReadBytes(file), FileOf(kB));
}

struct stat Status(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// A user who may write the file but not its folder gets no temporary file
// there: the file is rewritten in place, and a full disk must leave it as it
// was all the same, not lengthened by the room that could be claimed.
TEST_F(SmallDisks, InPlaceSaveOnAFullDiskLeavesTheOldFileWhole) {
    constexpr uid_t kUser = kNobody;
    MountDisk();
    for (const fs::path& dir : {folder_.Path(), mountPoint_, diskPoint_})
        ::chmod(dir.c_str(), 0755);  // the user must reach the file
    for (const fs::path& disk : Disks()) {
        SCOPED_TRACE(disk.filename().string());
        const fs::path folder = disk / "locked";
        fs::create_directory(folder);
        const fs::path file = folder / kFileName;
        // A short record, so that the long one needs room that a full disk lacks.
        DeviceSettings shortRecord;
        shortRecord.AgentIP = "10.1.2.3";
        SaveDeviceSettings(shortRecord, file.string());
        const std::string old = ReadBytes(file);
        ASSERT_EQ(::chown(file.c_str(), kUser, kUser), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        FillUp(disk / "filler");
        const struct stat before = Status(file);

        const test::ChildEnd end = RunInChild([&] {
            if (std::string refused = ActAs(kUser); !refused.empty()) return refused;
            return SaveAndTell(kB, file.string());
        });

        EXPECT_EQ(end.answer, file.string() + ": " + std::strerror(ENOSPC));
        EXPECT_EQ(ReadBytes(file).size(), old.size());
        EXPECT_TRUE(ReadBytes(file) == old) << "the old record changed";
        const struct stat after = Status(file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        fs::remove(disk / "filler");
    }
}

// The inode flags of a file, or -1 where its file system keeps none.
int FlagsOf(const fs::path& file) {
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    return fd.Valid() && ::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0 ? flags : -1;
}

bool SetFlags(const fs::path& file, int flags) {
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.Valid() && ::ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags) == 0;
}

// A save replaces the file with one that keeps its flags nodump, noatime
// and sync, whether root saves it or its owner.
TEST_F(SmallDisks, ReplacementKeepsTheFileFlags) {
    constexpr int kFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;
    MountDisk();
    const std::vector<uid_t> users =
        ::geteuid() == 0 ? std::vector<uid_t>{0, kNobody} : std::vector<uid_t>{::geteuid()};
    int saves = 0;
    for (const fs::path& disk : Disks()) {
        for (const uid_t user : users) {
            SCOPED_TRACE(disk.filename().string() + ", saved by user " + std::to_string(user));
            const fs::path folder = disk / ("of" + std::to_string(user));
            fs::create_directory(folder);
            for (const fs::path& dir : {folder_.Path(), disk})
                ::chmod(dir.c_str(), 0755);  // the user must reach the file
            const fs::path file = folder / kFileName;
            SaveDeviceSettings(kA, file.string());
            ASSERT_EQ(::chown(folder.c_str(), user, user), 0) << std::strerror(errno);
            ASSERT_EQ(::chown(file.c_str(), user, user), 0) << std::strerror(errno);
            if (!SetFlags(file, FlagsOf(file) | kFlags)) {
                std::cout << disk.filename()
                          << " keeps no flags nodump, noatime, sync: " << std::strerror(errno)
                          << "\n";
                break;
            }
            const ino_t before = StampOf(file).inode;
            ++saves;

            const test::ChildEnd end = RunInChild([&] {
                if (std::string refused = user != 0 ? ActAs(user) : ""; !refused.empty())
                    return refused;
                return SaveAndTell(kB, file.string());
            });

            EXPECT_EQ(end.answer, "saved");
            EXPECT_EQ(ReadBytes(file), FileOf(kB));
            EXPECT_NE(StampOf(file).inode, before) << "not replaced";
            EXPECT_EQ(FlagsOf(file) & kFlags, kFlags);
        }
    }
    if (saves == 0) GTEST_SKIP() << "no file system here keeps these flags";
}

// The kill test's folder goes on a RAM file system where there is one: the
// kill points are what matter, not the disk, and without waiting for the disk
// a round of saves takes about a millisecond, so that hundreds of kill
// points fit in the time.
fs::path KillFolderBase() {
    // A run whose tests are on a disk of a given kind kills its saves there.
    if (!test::TestDiskKind().empty()) return fs::temp_directory_path();
    std::error_code error;
    const fs::path ram = "/dev/shm";
    return fs::is_directory(ram, error) && ::access(ram.c_str(), W_OK) == 0
               ? ram
               : fs::temp_directory_path();
}

// Time for one save of A and one of B, so that the kill points spread over a
// whole round of a child's saves.
std::chrono::microseconds RoundTime(const fs::path& folder) {
    const std::string path = (folder / "round.cfg").string();
    SaveDeviceSettings(kB, path);
    const auto start = std::chrono::steady_clock::now();
    SaveDeviceSettings(kA, path);
    SaveDeviceSettings(kB, path);
    const auto round = std::chrono::steady_clock::now() - start;
    fs::remove(path);
    return std::chrono::duration_cast<std::chrono::microseconds>(round);
}

// Saves A and B in turn until killed.
pid_t StartSaving(const std::string& path) {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (;;) {
            SaveDeviceSettings(kA, path);
            SaveDeviceSettings(kB, path);
        }
    }
    return pid;
}

// After each kill: the file is missing only until a first save made it, and
// then holds all of A or all of B, whose every key differs, the first and
// the last included. A killed save may leave its complete temporary file in
// the moment between naming it and renaming it; at most one.
TEST(SaveKilled, LeavesAWholeVersionEveryTime) {
    constexpr unsigned kSeed = 20240611;
    constexpr int kKills = 300;
    // Under the sanitizers a forked copy of this process takes tens of
    // milliseconds to die, so fewer kills fit in the time.
    const auto budget = std::chrono::seconds(3);
    std::cout << "kill points drawn with seed " << kSeed << "\n";
    RecordProperty("seed", static_cast<int>(kSeed));
    std::mt19937 random(kSeed);
    TempFolder folder(KillFolderBase());
    std::uniform_int_distribution<long> delay(0, RoundTime(folder.Path()).count());

    const fs::path file = folder.Path() / kFileName;
    bool made = false;
    int kills = 0;
    int temporariesLeft = 0;
    const auto start = std::chrono::steady_clock::now();
    while (kills < kKills && std::chrono::steady_clock::now() - start < budget) {
        pid_t pid = StartSaving(file.string());
        ASSERT_GT(pid, 0) << std::strerror(errno);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ++kills;
        SCOPED_TRACE("kill " + std::to_string(kills));

        int temporaries = 0;
        for (const std::string& entry : folder.Entries()) {
            if (entry == kFileName) continue;
            ASSERT_TRUE(IsTemporaryOf(entry, kFileName)) << "stray entry " << entry;
            ++temporaries;
            EXPECT_EQ(StampOf(folder.Path() / entry).mode, 0600u) << "it holds the passwords";
            EXPECT_EQ(Fault(ReadBytes(folder.Path() / entry)), "")
                << "a temporary file grew while named";
            fs::remove(folder.Path() / entry);
        }
        EXPECT_LE(temporaries, 1);
        temporariesLeft += temporaries;

        if (!fs::exists(file)) {
            ASSERT_FALSE(made) << "the file went away";
            continue;
        }
        made = true;
        ASSERT_EQ(Fault(ReadBytes(file)), "");
    }
    std::cout << kills << " kills, " << temporariesLeft
              << " of them left a temporary file behind\n";

    SaveDeviceSettings(kB, file.string());
    EXPECT_EQ(ReadBytes(file), FileOf(kB));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFileName});
}

TEST_F(SaveFaults, LaterOfTwoSavesWinsAndTheRestOfTheFileStays) {
    const std::string head =
        "[Before]\nAgentIP=9.9.9.9\n\n" + kSectionLine + "\nNote=kept\nAgentIP=1.1.1.1\n";
    const std::string tail = "[After]\nAgentIP=8.8.8.8\n";
    WriteBytes(File(), head + tail);

    // Two processes, one after the other, as two runs of the dialog would save.
    for (const DeviceSettings* record : {&kA, &kB}) {
        auto end = RunInChild([&] {
            SaveDeviceSettings(*record, File().string());
            return std::string("saved");
        });
        EXPECT_EQ(end.answer, "saved");
    }

    std::string expected = "[Before]\nAgentIP=9.9.9.9\n\n" + kSectionLine + "\nNote=kept\n";
    for (const SettingsKey& key : kSettingsKeys) expected += KeyLine(key, kB);
    EXPECT_EQ(ReadBytes(File()), expected + tail);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kFileName});
}

// Where a save goes: the replace path, or, for a user who may write the
// file but not its folder (nobody in a folder of root's), the rewrite in
// place. The in-place rows need root.
struct SavePath {
    const char* name;
    uid_t user;  // 0: the test's own user
};

std::vector<SavePath> SavePaths() {
    std::vector<SavePath> paths = {{"replaced", 0}};
    if (::geteuid() == 0) paths.push_back({"rewritten in place", kNobody});
    return paths;
}

// Puts `bytes` in the file, which `user` may then write but not its folder.
void Prepare(const fs::path& file, const std::string& bytes, uid_t user) {
    WriteBytes(file, bytes);
    fs::permissions(file.parent_path(), fs::perms(0755));
    ASSERT_EQ(::chown(file.c_str(), user, user), 0) << std::strerror(errno);
}

// A child that acts as `user`, waits until the test closes its end of the
// pipe `go`, and saves `record` `times` times, each truncate of a rewrite in
// place held back `delayMs` (slow_truncate.h), loading the file after each
// save. It exits 0 when every save went through and every load found a
// whole record, 1 for a failed save and 2 for a torn file.
struct Saver {
    const DeviceSettings* record;
    int times;
    int delayMs;
    std::string head;  // what the file holds before the record
};

pid_t StartSaver(const std::string& path, const Saver& saver, uid_t user, const int (&go)[2]) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(go[1]);
    test::truncateDelayMs = saver.delayMs;
    char ignored;
    const bool ready = (user == 0 || ActAs(user).empty()) && ::read(go[0], &ignored, 1) == 0;
    if (!ready) ::_exit(1);
    for (int i = 0; i < saver.times; ++i) {
        if (SaveAndTell(*saver.record, path) != "saved") ::_exit(1);
        std::string bytes;
        if (ReadSettingsText(path, bytes) || bytes.compare(0, saver.head.size(), saver.head) != 0 ||
            !Fault(bytes.substr(saver.head.size())).empty()) {
            ::_exit(2);
        }
    }
    ::_exit(0);
}

int ExitCode(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two programs that save the same file at the same moment, over and over,
// one of them slow to finish a rewrite in place: each save must find the
// file whole and leave it whole.
TEST_F(SaveFaults, SavesAtTheSameTimeNeverInterleave) {
    constexpr int kRounds = 10;
    for (const SavePath& path : SavePaths()) {
        SCOPED_TRACE(path.name);
        Prepare(File(), FileOf(kA), path.user);
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            const pid_t a = StartSaver(File().string(), {&kA, 4, 20, ""}, path.user, go);
            const pid_t b = StartSaver(File().string(), {&kB, 4, 0, ""}, path.user, go);
            ::close(go[0]);
            ::close(go[1]);  // both start at once
            EXPECT_EQ(ExitCode(a), 0);
            EXPECT_EQ(ExitCode(b), 0);
            ASSERT_EQ(Fault(ReadBytes(File())), "");
        }
        EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kFileName});
    }
}

// Whether the process has the file open by this name.
bool HasOpen(pid_t pid, const fs::path& file) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (fs::read_symlink(fd.path(), error) == file) return true;
    }
    return false;
}

// Another program holds the file locked, as a save in its midst would; a
// save meanwhile waits, and then works on the file that the name holds by
// then: the locked one, or the one that the other program put in its place.
TEST_F(SaveFaults, SaveWaitsForTheLockAndThenSavesTheFileUnderTheName) {
    const std::string head = "[Before]\nNote=kept\n\n";
    for (const SavePath& path : SavePaths()) {
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(path.name) + (replaced ? ", file replaced meanwhile" : ""));
            Prepare(File(), FileOf(kA), path.user);
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            const pid_t saver =
                StartSaver(File().string(), {&kB, 1, 0, replaced ? head : ""}, path.user, go);
            ::close(go[0]);
            // Locked after the fork, so that the saver does not share the lock.
            Descriptor held(::open(File().c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(held.Get(), LOCK_EX), 0) << std::strerror(errno);
            ::close(go[1]);

            for (int i = 0; i < 10000 && !HasOpen(saver, File()); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(HasOpen(saver, File())) << "the save never opened the file";
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(::waitpid(saver, nullptr, WNOHANG), 0) << "the save did not wait";
            EXPECT_EQ(ReadBytes(File()), FileOf(kA)) << "the save wrote under the lock";
            if (replaced) {
                const fs::path next = folder_.Path() / "next";
                Prepare(next, head + FileOf(kA), path.user);
                fs::rename(next, File());
            }
            held = Descriptor();  // lets the save go

            EXPECT_EQ(ExitCode(saver), 0);
            EXPECT_EQ(ReadBytes(File()), (replaced ? head : "") + FileOf(kB));
            EXPECT_EQ(folder_.Entries(), std::vector<std::string>{kFileName});
        }
    }
}

}  // namespace
}  // namespace snmpcfg
