// ProfileFile on real files where the INI vectors do not reach: permissions,
// owners, symbolic links, things that are no settings file, and hostile
// content that a read must survive without touching the file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "settings/record/profile_file.h"
#include "support/file_fixture.h"

namespace snmpcfg {
namespace {

using namespace std::string_literals;
using test::ReadBytes;
using test::StampOf;
using test::TempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

// Each test puts a file, link or other entry into a fresh folder_, calls ProfileFile on it and
// compares what is left with what was there: the bytes, the stamp from StampOf or the folder's
// listing, which would also show a forgotten temporary file. A refused write must leave the file
// as it was, and a read that finds nothing must give its default. kContent serves as the starting
// file, and it is also exactly what storing v under k in s makes of a new file.
const std::string kContent = "[s]\nk=v\n";

class ProfileFileTest : public ::testing::Test {
protected:
    // Sets the mode with chmod, because the mode given when a file is made is narrowed by the
    // umask.
    fs::path Existing(const std::string& name, const std::string& bytes, mode_t mode) {
        fs::path path = folder_.Path() / name;
        WriteBytes(path, bytes);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    TempFolder folder_;
};

TEST_F(ProfileFileTest, FileWithoutWriteBitIsReadOnlyEvenForRoot) {
    // None of these has a write bit for anyone, so 0500 and 0555 count as read-only too. Root
    // passes the kernel's own permission check, so the refusal has to come from looking at the
    // mode. The trace prints the mode in decimal: 0444 shows as 292.
    for (mode_t mode : {0444, 0400, 0500, 0555, 0000}) {
        SCOPED_TRACE(mode);
        fs::path path = Existing("test.ini", kContent, mode);
        auto before = StampOf(path);
        ProfileFile file(path.string());
        EXPECT_FALSE(file.WriteString("s", "k", "w"));
        EXPECT_FALSE(file.WriteString("s", "new", "x"));
        EXPECT_FALSE(file.WriteString("t", "k", "v"));
        EXPECT_EQ(ReadBytes(path), kContent);
        EXPECT_EQ(StampOf(path), before);
        EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"test.ini"});
    }
}

TEST_F(ProfileFileTest, ExistingFileKeepsModeAndOwner) {
    for (mode_t mode : {0600, 0640, 0604, 0666, 0200, 02660}) {
        SCOPED_TRACE(mode);
        fs::path path = Existing("test.ini", kContent, mode);
        // Only root may hand a file to someone else; then the rename must not
        // take it over.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
        }
        // Taken after the chown, so that it holds the foreign owner and group which the save must
        // carry over to the file it leaves.
        auto before = StampOf(path);
        ASSERT_TRUE(ProfileFile(path.string()).WriteString("s", "k", "w"));
        auto after = StampOf(path);
        EXPECT_EQ(after.mode, mode);
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.group, before.group);
        EXPECT_EQ(ReadBytes(path), "[s]\nk=w\n");
    }
}

TEST_F(ProfileFileTest, NewFileIsForItsOwnerOnlyWhateverTheUmask) {
    for (mode_t mask : {0000, 0022, 0077}) {
        SCOPED_TRACE(mask);
        // The umask belongs to the whole process. It is put back before the next check, and the
        // write uses EXPECT, since a failed ASSERT would return with the changed mask still set.
        mode_t old = ::umask(mask);
        // Each round needs a file that does not exist yet. The mask is printed in decimal, so 0022
        // gives new18.cfg and 0077 gives new63.cfg.
        fs::path path = folder_.Path() / ("new" + std::to_string(mask) + ".cfg");
        EXPECT_TRUE(ProfileFile(path.string()).WriteString("s", "k", "v"));
        ::umask(old);
        EXPECT_EQ(StampOf(path).mode, 0600u);
    }
}

TEST_F(ProfileFileTest, WriteThroughSymbolicLinkChangesTargetAndKeepsLink) {
    fs::create_directory(folder_.Path() / "real");
    fs::path target = Existing("real/dev.cfg", kContent, 0640);
    struct Link {
        const char* name;
        fs::path pointsTo;
    };
    const std::vector<Link> links = {
        {"relative.cfg", "real/dev.cfg"},
        {"absolute.cfg", target},
        {"chain.cfg", "relative.cfg"},
    };
    for (const Link& link : links) fs::create_symlink(link.pointsTo, folder_.Path() / link.name);
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        fs::path path = folder_.Path() / link.name;
        // Stores the link's own name, so the value read back through the target proves that this
        // link's write arrived and not an earlier one's.
        ASSERT_TRUE(ProfileFile(path.string()).WriteString("s", "by", link.name));
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path), link.pointsTo);
        EXPECT_EQ(ProfileFile(target.string()).ReadString("s", "by", ""), link.name);
        EXPECT_EQ(StampOf(target).mode, 0640u);
    }
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"absolute.cfg", "chain.cfg", "real",
                                                           "real/dev.cfg", "relative.cfg"}));
}

TEST_F(ProfileFileTest, DanglingLinkCreatesItsTargetOnlyWhereTheFolderExists) {
    fs::create_symlink("made.cfg", folder_.Path() / "link.cfg");
    fs::create_symlink("nodir/made.cfg", folder_.Path() / "broken.cfg");
    EXPECT_TRUE(ProfileFile((folder_.Path() / "link.cfg").string()).WriteString("s", "k", "v"));
    EXPECT_FALSE(ProfileFile((folder_.Path() / "broken.cfg").string()).WriteString("s", "k", "v"));
    EXPECT_EQ(ReadBytes(folder_.Path() / "made.cfg"), kContent);
    EXPECT_EQ(StampOf(folder_.Path() / "made.cfg").mode, 0600u);
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"broken.cfg", "link.cfg", "made.cfg"}));
}

TEST_F(ProfileFileTest, LinkLoopFailsAndCreatesNothing) {
    fs::create_symlink("b.cfg", folder_.Path() / "a.cfg");
    fs::create_symlink("a.cfg", folder_.Path() / "b.cfg");
    ProfileFile file((folder_.Path() / "a.cfg").string());
    EXPECT_FALSE(file.WriteString("s", "k", "v"));
    EXPECT_EQ(file.ReadString("s", "k", "d"), "d");
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"a.cfg", "b.cfg"}));
}

TEST_F(ProfileFileTest, Utf16FileIsNeverWritten) {
    // The s suffix keeps the NUL bytes; without it each text would end at its first one. Both rows
    // hold the same section line, little-endian and then big-endian, 12 bytes each with the byte
    // order mark.
    for (const std::string& bytes : {"\xFF\xFE[\0s\0]\0\r\0\n\0"s, "\xFE\xFF\0[\0s\0]\0\r\0\n"s}) {
        fs::path path = Existing("test.ini", bytes, 0600);
        auto before = StampOf(path);
        EXPECT_FALSE(ProfileFile(path.string()).WriteString("s", "k", "v"));
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(StampOf(path), before);
    }
}

// Things at the path that are no file to read or replace.
TEST_F(ProfileFileTest, NoSettingsFileAtPathReadsDefaultAndRefusesWrites) {
    Existing("plain.txt", "x", 0600);
    fs::create_directory(folder_.Path() / "folder.cfg");
    // Opening a pipe for reading waits for a writer by default, so a plain open in ProfileFile
    // would hang here rather than fail.
    ASSERT_EQ(::mkfifo((folder_.Path() / "pipe.cfg").c_str(), 0600), 0);
    for (const char* name :
         {"plain.txt/test.ini", "folder.cfg", "pipe.cfg", "nodir/test.ini", ""}) {
        SCOPED_TRACE(name);
        ProfileFile file(name[0] ? (folder_.Path() / name).string() : "");
        EXPECT_EQ(file.ReadString("s", "k", " d "), "d");
        EXPECT_FALSE(file.WriteString("s", "k", "v"));
    }
    EXPECT_EQ(ReadBytes(folder_.Path() / "plain.txt"), "x");
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"folder.cfg", "pipe.cfg", "plain.txt"}));
}

// A name too long to take the temporary file's dot and suffix is saved all
// the same, through a temporary name cut short, and nothing is left beside
// it. (That it is replaced whole, not rewritten, shows through a hard link:
// see HardLinks.)
TEST_F(ProfileFileTest, NameWithoutRoomForItsTemporaryNameIsStillSaved) {
    // A dot, the 250 letters, another dot and a suffix of six characters make 258, more than the
    // 255 bytes that a file name may have on common Linux file systems.
    fs::path path = Existing(std::string(250, 'n'), kContent, 0640);
    ASSERT_TRUE(ProfileFile(path.string()).WriteString("s", "k", "longer value"));
    EXPECT_EQ(ReadBytes(path), "[s]\nk=longer value\n");
    ASSERT_TRUE(ProfileFile(path.string()).WriteString("s", "k", "x"));
    EXPECT_EQ(ReadBytes(path), "[s]\nk=x\n");
    EXPECT_EQ(StampOf(path).mode, 0640u);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{path.filename().string()});
}

std::string Garbage(std::size_t size) {
    std::mt19937 random(20240501);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

struct HostileRead {
    const char* name;
    std::string content;
    std::string section, key, defaultValue;
    std::string expected;
};

std::vector<HostileRead> HostileReads() {
    // Asked for below in lower case, so that the row also checks that section names match without
    // regard to case.
    const std::string big(100 * 1024, 'N');
    const std::string longLine(10 * 1024 * 1024, 'x');
    // Found and default values alike are cut to 4095 bytes: a default of 5000 comes back 905
    // shorter. A missing key gives the default trimmed, so " d " becomes "d", but a key whose
    // value is empty once cut at its NUL gives it untrimmed. An unclosed section line opens no
    // section, so the k after it still belongs to the nameless part at the top of the file, asked
    // for with an empty section.
    return {
        {"garbage", Garbage(1 << 20) + "\n[zz]\nk=found\n", "zz", "k", "d", "found"},
        {"garbage, missing key", Garbage(1 << 20), "s", "k", " d ", "d"},
        {"NUL as value", "[s]\nk=\0\0\0\n\0j=1\nm=a\0b\n"s, "s", "k", " d ", " d "},
        {"NUL before name", "[s]\nk=\0\0\0\n\0j=1\nm=a\0b\n"s, "s", "j", " d ", "d"},
        {"NUL inside value", "[s]\nk=\0\0\0\n\0j=1\nm=a\0b\n"s, "s", "m", "d", "a"},
        {"NUL only", std::string(4096, '\0'), "", "", "d", "d"},
        {"10 MiB value", "[s]\nk=" + longLine + "\n", "s", "k", "d", std::string(4095, 'x')},
        {"10 MiB line without end", "[s]\n" + longLine, "s", "k", "d", "d"},
        {"10 MiB unclosed section line", "[" + longLine + "\nk=v", "", "k", "d", "v"},
        {"CR line ends", "[s]\rk=v\r\r[t]\rk=w", "t", "k", "d", "w"},
        {"no final line end", "[s]\nk=v", "s", "k", "d", "v"},
        {"UTF-8 mark", "\xEF\xBB\xBFk=top\n[s]\n", "", "k", "d", "top"},
        {"100 KiB section name", "[" + big + "]\nk=v\n", std::string(big.size(), 'n'), "k", "d",
         "v"},
        {"100 KiB key name", "[s]\n" + big + "=v\n", "s", big, "d", "v"},
        {"long default", "[s]\n", "s", "k", std::string(5000, 'd'), std::string(4095, 'd')},
    };
}

TEST_F(ProfileFileTest, HostileContentReadsByTheRulesAndStaysUntouched) {
    for (const HostileRead& read : HostileReads()) {
        SCOPED_TRACE(read.name);
        fs::path path = Existing("test.ini", read.content, 0600);
        // Taken anew for each row, since Existing has just rewritten the same test.ini.
        auto before = StampOf(path);
        EXPECT_EQ(ProfileFile(path.string()).ReadString(read.section, read.key, read.defaultValue),
                  read.expected);
        EXPECT_EQ(StampOf(path), before);
        EXPECT_EQ(ReadBytes(path), read.content);
        EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"test.ini"});
    }
}

}  // namespace
}  // namespace snmpcfg
