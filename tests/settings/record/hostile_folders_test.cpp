// The store against what another user may put in a shared settings folder,
// and against a file whose access is more than its mode bits. Runs as root,
// as the program may: the other users are uid numbers given with chown,
// which need not exist.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "settings/record/device_settings.h"
#include "settings/record/settings_text.h"
#include "settings/store/file_error.h"
#include "settings/store/whole_file.h"
#include "support/child_process.h"
#include "support/file_fixture.h"
#include "support/other_user.h"
#include "support/save_outcome.h"
#include "support/temp_folder.h"

namespace snmpcfg {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

constexpr uid_t kFolderOwner = test::kNobody;  // owns the shared folder
constexpr uid_t kOtherUser = 4242;             // neither the user nor the folder's owner
const std::string kOld = "[Program Information]\nAgentIP=10.0.0.1\nGetCommStr=old\n";

// An access ACL in the kernel's xattr form: the owner may read and write,
// user 4242 may read, the owning group and others nothing; the mask lets
// reads through. The file's group bits then show the mask: r.
std::string AccessAcl() {
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const std::vector<Entry> entries = {
        {0x01, 6, ~0u}, {0x02, 4, kOtherUser}, {0x04, 0, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    std::string acl(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(acl.data(), &version, 4);
    for (const Entry& entry : entries)
        acl.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return acl;
}

std::string Attribute(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

// Everything about a file that a save must keep or must change.
struct Look {
    std::string bytes;
    mode_t type = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::string acl, note;

    bool operator==(const Look&) const = default;
};

Look LookAt(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    Look look{"",
              info.st_mode & S_IFMT,
              info.st_mode & 07777,
              info.st_uid,
              info.st_gid,
              Attribute(path, "system.posix_acl_access"),
              Attribute(path, "user.note")};
    if (S_ISREG(info.st_mode)) look.bytes = ReadBytes(path);
    return look;
}

void PrintTo(const Look& look, std::ostream* out) {
    *out << "type " << std::oct << look.type << ", mode " << look.mode << std::dec << ", owner "
         << look.owner << ":" << look.group << ", " << look.bytes.size() << " bytes, ACL "
         << look.acl.size() << " bytes, note " << look.note;
}

struct Scene {
    fs::path shared;    // world-writable and sticky, owned by kFolderOwner
    fs::path private_;  // the test's own folder
    fs::path file;      // the settings file that the store is given
    fs::path watched;   // what must stay as it was, or change, afterwards
    fs::path link;      // a symbolic link on the way, which must stay one
};

struct HostileCase {
    const char* name;
    std::function<std::string(Scene&)> arrange;  // "" when set up, else why not
    bool written;                                // the save goes through to `watched`
    std::string reason;                          // the failure's reason, when it is not written
};

void Chown(const fs::path& path, uid_t owner) {
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

// A link in the shared folder owned by `owner`, to a file of root's outside it.
std::function<std::string(Scene&)> LinkBy(uid_t owner) {
    return [owner](Scene& scene) {
        scene.watched = scene.private_ / "target.cfg";
        WriteBytes(scene.watched, kOld);
        fs::permissions(scene.watched, fs::perms(0644));
        fs::create_symlink(scene.watched, scene.file);
        Chown(scene.file, owner);
        scene.link = scene.file;
        return std::string();
    };
}

// A link owned by `owner` that stands for the file's folder, in the shared
// folder or in the test's own, to a folder of root's holding the file.
std::function<std::string(Scene&)> FolderLinkBy(uid_t owner, bool shared) {
    return [owner, shared](Scene& scene) {
        scene.watched = scene.private_ / "devices" / "10.0.0.1.cfg";
        fs::create_directory(scene.watched.parent_path());
        WriteBytes(scene.watched, kOld);
        fs::permissions(scene.watched, fs::perms(0644));
        scene.link = (shared ? scene.shared : scene.private_) / "linked";
        fs::create_symlink(scene.watched.parent_path(), scene.link);
        Chown(scene.link, owner);
        scene.file = scene.link / "10.0.0.1.cfg";
        return std::string();
    };
}

std::function<std::string(Scene&)> FileBy(uid_t owner) {
    return [owner](Scene& scene) {
        WriteBytes(scene.file, kOld);
        fs::permissions(scene.file, fs::perms(0666));
        Chown(scene.file, owner);
        return std::string();
    };
}

std::string Fifo(Scene& scene) {
    return ::mkfifo(scene.file.c_str(), 0666) == 0 ? "" : std::strerror(errno);
}

std::string Device(Scene& scene) {
    // The null device, made anew: a file system mounted nodev still refuses
    // to open it, which is not what this case is about.
    return ::mknod(scene.file.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? ""
                                                                           : std::strerror(errno);
}

std::string Folder(Scene& scene) {
    fs::create_directory(scene.file);
    return "";
}

// Outside the shared folder: a file with an ACL and a user attribute.
std::string WithAcl(Scene& scene) {
    scene.file = scene.watched = scene.private_ / "10.0.0.1.cfg";
    WriteBytes(scene.file, kOld);
    fs::permissions(scene.file, fs::perms(0600));
    const std::string acl = AccessAcl();
    const std::string note = "kept";
    if (::setxattr(scene.file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(scene.file.c_str(), "user.note", note.data(), note.size(), 0) != 0) {
        return std::string("no ACLs or user attributes here: ") + std::strerror(errno);
    }
    return "";
}

// Outside the shared folder: a folder with the set-group-ID bit gives every
// new file its own group, but this file keeps the user's group, which the
// group read bit of its mode is meant for.
std::string InGroupFolder(Scene& scene) {
    if (::chown(scene.private_.c_str(), 0, kOtherUser) != 0 ||
        ::chmod(scene.private_.c_str(), 02755) != 0) {
        return std::strerror(errno);
    }
    scene.file = scene.watched = scene.private_ / "10.0.0.1.cfg";
    WriteBytes(scene.file, kOld);
    if (::chown(scene.file.c_str(), 0, ::getegid()) != 0) return std::strerror(errno);
    fs::permissions(scene.file, fs::perms(0640));
    return "";
}

std::string Oversized(Scene& scene) {
    WriteBytes(scene.file, kOld);
    fs::resize_file(scene.file, kMaxSettingsFileSize + 1);
    return "";
}

std::vector<HostileCase> Cases() {
    const auto text = [](int code) { return std::string(std::strerror(code)); };
    return {
        {"link by another user to a file of root's", LinkBy(kOtherUser), false, text(EACCES)},
        {"file planted by another user", FileBy(kOtherUser), false, text(EACCES)},
        {"link by the folder's owner, which root does not follow", LinkBy(kFolderOwner), false,
         text(EACCES)},
        {"link by the user", LinkBy(0), true, ""},
        {"folder link planted by another user", FolderLinkBy(kOtherUser, true), false,
         text(EACCES)},
        {"folder link by the folder's owner, which root does not follow",
         FolderLinkBy(kFolderOwner, true), false, text(EACCES)},
        {"folder link by the user", FolderLinkBy(0, true), true, ""},
        {"folder link of another user in root's own folder, which root does not follow",
         FolderLinkBy(kOtherUser, false), false, text(EACCES)},
        {"file of the folder's owner", FileBy(kFolderOwner), true, ""},
        {"pipe", Fifo, false, "Not a regular file"},
        {"device", Device, false, "Not a regular file"},
        {"folder", Folder, false, text(EISDIR)},
        {"file with an ACL and a user attribute", WithAcl, true, ""},
        {"file of the user's group in a folder of another group", InGroupFolder, true, ""},
        {"file over 16 MiB", Oversized, false, text(EFBIG)},
    };
}

TEST(HostileFolders, LinksAndFilesOfOthersAreRefusedAndAccessStaysAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Scene scene{folder.Path() / "shared", folder.Path() / "private", {}, {}, {}};
        fs::create_directory(scene.shared);
        fs::create_directory(scene.private_);
        ASSERT_EQ(::chmod(scene.shared.c_str(), 01777), 0);
        Chown(scene.shared, kFolderOwner);
        scene.file = scene.watched = scene.shared / "10.0.0.1.cfg";
        const std::string skip = c.arrange(scene);
        if (!skip.empty()) {
            std::cout << c.name << " not run: " << skip << "\n";
            continue;
        }
        const Look before = LookAt(scene.watched);

        DeviceSettings loaded;
        loaded.GetCommStr = "unset";
        LoadDeviceSettings(loaded, scene.file.string());
        EXPECT_EQ(loaded.GetCommStr, c.written ? "old" : "");

        DeviceSettings record;
        record.AgentIP = "10.0.0.1";
        record.GetCommStr = "new secret";
        const std::string failure = test::SaveAndTell(record, scene.file.string());

        Look after = LookAt(scene.watched);
        if (c.written) {
            EXPECT_EQ(failure, "saved");
            EXPECT_EQ(after.bytes,
                      "[Program Information]\nAgentIP=10.0.0.1\nGetCommStr=new secret\n" +
                          std::string("AgentPort=\nVersion=\nSecurityName=\nAuthPassword=\n") +
                          "PrivPassword=\nAuthProtocol=\nPrivProtocol=\nContextEngineID=\n" +
                          "SecurityLevel=\nContextName=\nSetCommStr=\nUpdateDate=\n" +
                          "UpdateTime=\nSecurityModel=\n");
            after.bytes = before.bytes;
        } else {
            EXPECT_EQ(failure, scene.file.string() + ": " + c.reason);
        }
        // Mode, owner, ACL and attributes as they were; for a refused save the bytes too.
        EXPECT_EQ(after, before);
        if (!scene.link.empty()) {
            EXPECT_TRUE(fs::is_symlink(scene.link)) << "the link was replaced";
        }
    }
}

// An attribute that the user may not set on the replacement fails the save,
// which leaves the file as it was rather than drop the attribute: here a
// file capability, which only a privileged process may set, on the user's
// own file. The user is nobody, in a child.
TEST(HostileFolders, AttributeThatCannotBeCarriedOverFailsTheSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set a file capability";
    TempFolder folder;
    const fs::path mine = folder.Path() / "mine";
    fs::create_directory(mine);
    Chown(mine, kFolderOwner);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const fs::path file = mine / "10.0.0.1.cfg";
    WriteBytes(file, kOld);
    Chown(file, kFolderOwner);
    // Version 2 of the capability attribute: CAP_NET_RAW permitted.
    const std::uint32_t capability[5] = {0x02000000, 1u << 13, 0, 0, 0};
    ASSERT_EQ(::setxattr(file.c_str(), "security.capability", capability, sizeof capability, 0), 0)
        << std::strerror(errno);
    const Look before = LookAt(file);
    const std::string held = Attribute(file, "security.capability");

    const test::ChildEnd end = test::RunInChild([&] {
        if (std::string refused = test::ActAs(kFolderOwner); !refused.empty()) return refused;
        DeviceSettings record;
        record.GetCommStr = "new secret";
        return test::SaveAndTell(record, file.string());
    });
    EXPECT_EQ(end.answer, file.string() + ": " + std::strerror(EPERM));
    EXPECT_EQ(LookAt(file), before);
    EXPECT_EQ(Attribute(file, "security.capability"), held);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"mine", "mine/10.0.0.1.cfg"}));
}

// What a save through a symbolic link does, by who saves and who owns the
// link: root follows root's links only, wherever they stand, so that a user
// who swaps a file of a folder of theirs for a link between a load and a
// save cannot send root's record to a file that only root may write; other
// users keep the shared-folder rule. The links stand in a sticky folder that
// everyone may write ("shared", root's) or in a folder that nobody made in it
// ("shared/mine"), and name the settings file or the folder that holds it.
struct LinkCase {
    const char* name;
    uid_t user;      // who saves
    const char* in;  // the folder that holds the link
    bool toFolder;   // the link names the target's folder, not the file
    uid_t linkOwner;
    bool followed;
};

TEST(HostileFolders, RootFollowsOnlyItsOwnLinks) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand links to other users";
    const uid_t nobody = test::kNobody;
    const std::vector<LinkCase> cases = {
        {"root, nobody's link in nobody's folder", 0, "shared/mine", false, nobody, false},
        {"root, nobody's link to a folder", 0, "shared/mine", true, nobody, false},
        {"root, another user's link to a folder", 0, "shared/mine", true, kOtherUser, false},
        {"root, root's link in nobody's folder", 0, "shared/mine", false, 0, true},
        {"root, root's link to a folder", 0, "shared/mine", true, 0, true},
        {"nobody, another user's link in nobody's folder", nobody, "shared/mine", false, kOtherUser,
         true},
        {"nobody, another user's link in the shared folder", nobody, "shared", true, kOtherUser,
         false},
        {"nobody, the shared folder owner's link", nobody, "shared", true, 0, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
        const fs::path shared = folder.Path() / "shared";
        fs::create_directories(shared / "mine");
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        Chown(shared / "mine", nobody);
        // Only the user who saves may write the target's folder.
        const fs::path targets = folder.Path() / "targets";
        fs::create_directory(targets);
        ASSERT_EQ(::chmod(targets.c_str(), 0700), 0);
        Chown(targets, c.user);
        const fs::path target = targets / "10.0.0.1.cfg";
        const fs::path link = folder.Path() / c.in / (c.toFolder ? "via" : "10.0.0.1.cfg");
        fs::create_symlink(c.toFolder ? targets : target, link);
        Chown(link, c.linkOwner);
        const fs::path file = c.toFolder ? link / "10.0.0.1.cfg" : link;

        const test::ChildEnd end = test::RunInChild([&] {
            if (std::string refused = test::ActAs(c.user); c.user != 0 && !refused.empty())
                return refused;
            DeviceSettings record;
            record.GetCommStr = "chosen by another user";
            return test::SaveAndTell(record, file.string());
        });
        EXPECT_EQ(end.answer, c.followed ? "saved" : file.string() + ": " + std::strerror(EACCES));
        EXPECT_EQ(fs::exists(target), c.followed) << "the target was made";
        EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
    }
}

// A trusted link to a file of the kernel's pseudo file systems (a regular
// file to every other check, and one whose read may block, as /proc/kmsg's
// does) is neither read nor written. In a child that an alarm ends, so that
// a read that blocks fails the test instead of hanging it.
TEST(HostileFolders, PseudoFilesAreNeitherReadNorWritten) {
    for (const char* pseudo : {"/proc/self/status", "/sys/kernel/uevent_seqnum"}) {
        SCOPED_TRACE(pseudo);
        if (!fs::exists(pseudo)) {
            std::cout << pseudo << " not run: no such file here\n";
            continue;
        }
        TempFolder folder;
        const fs::path file = folder.Path() / "10.0.0.1.cfg";
        fs::create_symlink(pseudo, file);
        const test::ChildEnd end = test::RunInChild([&] {
            ::alarm(10);
            std::string bytes;
            return ReadSettingsText(file.string(), bytes).message() + "; " +
                   test::SaveAndTell(DeviceSettings{}, file.string());
        });
        const std::string reason = std::error_code(FileError::PseudoFile).message();
        EXPECT_TRUE(end.exited) << "ended by signal " << end.code;
        EXPECT_EQ(end.answer, reason + "; " + file.string() + ": " + reason);
        EXPECT_TRUE(fs::is_symlink(file));
    }
}

// A pipe at the file's name is looked at, never opened: a writer waiting for
// a reader of it is still waiting after a load and a save.
TEST(HostileFolders, PipeIsNeverOpened) {
    TempFolder folder;
    const fs::path pipe = folder.Path() / "10.0.0.1.cfg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> opened{false};
    std::atomic<pid_t> writerId{0};
    std::thread writer([&] {
        writerId = static_cast<pid_t>(::syscall(SYS_gettid));
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
        opened = true;
        if (fd >= 0) ::close(fd);
    });
    // Until the writer waits in its open, a reader would find no one to let go.
    const auto inOpen = [&] {
        std::ifstream call("/proc/self/task/" + std::to_string(writerId.load()) + "/syscall");
        long number = -1;
        return writerId.load() != 0 && (call >> number) && number == SYS_openat;
    };
    for (int i = 0; i < 1000 && !inOpen(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(inOpen()) << "the writer never got to wait";
    DeviceSettings settings;
    LoadDeviceSettings(settings, pipe.string());
    EXPECT_THROW(SaveDeviceSettings(settings, pipe.string()), SettingsFileError);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(opened) << "the store opened the pipe";
    // Lets the writer go.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) ::close(reader);
    EXPECT_TRUE(opened);
}

// A save replaces the file under the name it was given; another hard link
// of the old file keeps the old record, as a copy would. So does a name too
// long to take the temporary file's whole suffix.
TEST(HardLinks, OtherNamesKeepTheOldRecord) {
    for (const std::string& name : {std::string("10.0.0.1.cfg"), std::string(250, 'n')}) {
        SCOPED_TRACE(name.substr(0, 12));
        TempFolder folder;
        const fs::path file = folder.Path() / name;
        const fs::path other = folder.Path() / "copy.cfg";
        WriteBytes(file, kOld);
        fs::create_hard_link(file, other);
        DeviceSettings record;
        record.GetCommStr = "new";
        SaveDeviceSettings(record, file.string());
        EXPECT_EQ(ReadBytes(other), kOld);
        EXPECT_NE(ReadBytes(file).find("\nGetCommStr=new\n"), std::string::npos);
        EXPECT_EQ(fs::hard_link_count(file), 1u);
        std::vector<std::string> names = {"copy.cfg", name};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(folder.Entries(), names);
    }
}

}  // namespace
}  // namespace snmpcfg
