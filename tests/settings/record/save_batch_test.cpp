// Records saved in a batch hold what single saves give them, with the same
// modes, nothing left beside them, and a record that cannot be saved
// reported without holding up the others.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "settings/record/device_settings.h"
#include "settings/record/save_batch.h"
#include "settings/store/descriptor.h"
#include "settings/store/file_error.h"
#include "settings/store/file_lock.h"
#include "settings/store/folder_files.h"
#include "support/file_fixture.h"

namespace snmpcfg {
namespace {

using test::ReadBytes;
using test::StampOf;
using test::WriteBytes;

// Checks SaveBatch by saving the same records on two routes, through a batch and one at a time,
// and comparing the files byte for byte. Add prepares a replacement and throws if it cannot,
// Commit puts the prepared ones in place and reports an error code for each, and a batch destroyed
// before that changes nothing. RecordFor fixes the date and time as well as the address, so that
// two records built for one address are alike.
DeviceSettings RecordFor(const std::string& address) {
    DeviceSettings record = NewDeviceSettings();
    record.AgentIP = address;
    record.AgentPort = "1161";
    record.UpdateDate = "5/2/03";
    record.UpdateTime = "3:04:05 pm";
    record.SecurityModel = "3";
    return record;
}

TEST(SaveBatch, GivesEachFileWhatItsOwnSaveGives) {
    test::TempFolder batchFolder;
    test::TempFolder singleFolder;
    // A foreign section, CRLF line ends and a port that the record changes: merging into this has
    // to give the same result on both routes.
    const std::string old = "[Site]\r\nRack=4\r\n[Program Information]\r\nAgentPort=161\r\n";
    // Three starting states: the first file exists with old content, the second is missing, the
    // third already holds its record.
    const std::vector<std::string> names = {"10.0.0.1.cfg", "10.0.0.2.cfg", "10.0.0.3.cfg"};
    for (const test::TempFolder* folder : {&batchFolder, &singleFolder}) {
        WriteBytes(folder->Path() / names[0], old);  // an existing file, group-readable
        ::chmod((folder->Path() / names[0]).c_str(), 0640);
        SaveDeviceSettings(RecordFor("10.0.0.3"), folder->Path() / names[2]);
    }
    // The third record is already saved: the batch leaves its file alone.
    const test::FileStamp untouched = StampOf(batchFolder.Path() / names[2]);
    SaveBatch batch;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const DeviceSettings record = RecordFor("10.0.0." + std::to_string(i + 1));
        // Add returns the record's place in the batch, counted from 0, and the errors of Commit
        // stand in the same order.
        EXPECT_EQ(batch.Add(record, batchFolder.Path() / names[i]), i);
        SaveDeviceSettings(record, singleFolder.Path() / names[i]);
    }
    const SaveBatch::Committed committed = batch.Commit();
    EXPECT_FALSE(committed.earlier);
    EXPECT_FALSE(batch.Sync());
    const std::vector<std::error_code>& errors = committed.errors;
    ASSERT_EQ(errors.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(errors[i]) << names[i] << ": " << errors[i].message();
        EXPECT_EQ(ReadBytes(batchFolder.Path() / names[i]),
                  ReadBytes(singleFolder.Path() / names[i]));
        EXPECT_EQ(StampOf(batchFolder.Path() / names[i]).mode,
                  StampOf(singleFolder.Path() / names[i]).mode)
            << names[i];
    }
    // The comparison above would pass if both routes were wrong alike, so the modes are also
    // checked as numbers.
    EXPECT_EQ(StampOf(batchFolder.Path() / names[0]).mode, 0640u);
    EXPECT_EQ(StampOf(batchFolder.Path() / names[1]).mode, 0600u);
    EXPECT_EQ(StampOf(batchFolder.Path() / names[2]), untouched);
    EXPECT_EQ(batchFolder.Entries(), (std::vector<std::string>(names.begin(), names.end())));
}

TEST(SaveBatch, ARecordThatCannotBeSavedLeavesTheOthers) {
    test::TempFolder folder;
    const auto readOnly = folder.Path() / "10.0.0.2.cfg";
    WriteBytes(readOnly, "[Program Information]\nAgentPort=161\n");
    ::chmod(readOnly.c_str(), 0444);
    SaveBatch batch;
    batch.Add(RecordFor("10.0.0.1"), folder.Path() / "10.0.0.1.cfg");
    // Caught by hand instead of with EXPECT_THROW, because the reason has to be checked as well.
    try {
        batch.Add(RecordFor("10.0.0.2"), readOnly);
        ADD_FAILURE() << "a read-only file was prepared";
    } catch (const SettingsFileError& failure) {
        EXPECT_EQ(failure.Reason(), std::errc::permission_denied);
    }
    EXPECT_THROW(batch.Add(RecordFor("10.0.0.3"), folder.Path() / "missing" / "10.0.0.3.cfg"),
                 SettingsFileError);
    // Nothing is in place before the commit.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"10.0.0.2.cfg"}));
    const std::vector<std::error_code> errors = batch.Commit().errors;
    // The two refused records took no place in the batch, so the only entry, 0, is that of
    // 10.0.0.1.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0]);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"10.0.0.1.cfg", "10.0.0.2.cfg"}));
    EXPECT_EQ(ReadBytes(readOnly), "[Program Information]\nAgentPort=161\n");
}

TEST(SaveBatch, AFileReadForTheSaveStaysLockedUntilItsRecordIsInPlace) {
    test::TempFolder folder;
    const auto path = folder.Path() / "10.0.0.1.cfg";
    WriteBytes(path, "[Program Information]\nAgentPort=161\n");
    // A separate open of the same file stands for another program, which has to meet the batch's
    // lock.
    const Descriptor other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(other.Valid());
    const FolderFiles files(folder.Path().string() + "/");
    HeldFile held;
    ASSERT_FALSE(files.Read("10.0.0.1.cfg", Access::ReadWrite, held));
    PreparedReplacement prepared;
    // The open, locked file passes from held to prepared and on to the batch, and held must not be
    // used after the move.
    PrepareDeviceSettings(RecordFor("10.0.0.1"), std::move(held), prepared);
    SaveBatch batch;
    batch.Add(std::move(prepared));
    // A save by the dialog now would wait: the old record is still the file's.
    EXPECT_EQ(LockFile(other.Get(), LockKind::Shared, std::chrono::milliseconds(20)),
              std::error_code(FileError::Locked));
    EXPECT_EQ(ReadBytes(path), "[Program Information]\nAgentPort=161\n");
    const std::vector<std::error_code> errors = batch.Commit().errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0]);
    WriteBytes(folder.Path() / "single.cfg", "[Program Information]\nAgentPort=161\n");
    SaveDeviceSettings(RecordFor("10.0.0.1"), folder.Path() / "single.cfg");
    EXPECT_EQ(ReadBytes(path), ReadBytes(folder.Path() / "single.cfg"));
    // Opened again by name, since after the commit the name may stand for another file than the
    // one that other has open.
    const Descriptor renamed(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(LockFile(renamed.Get(), LockKind::Shared, std::chrono::milliseconds(20)));
}

TEST(SaveBatch, AReplacementNotCommittedLeavesNothingBehind) {
    test::TempFolder folder;
    const auto path = folder.Path() / "10.0.0.1.cfg";
    WriteBytes(path, "[Program Information]\nAgentPort=161\n");
    {
        // The inner block ends the batch's life before the checks, without a Commit.
        SaveBatch batch;
        batch.Add(RecordFor("10.0.0.1"), path);
    }
    EXPECT_EQ(ReadBytes(path), "[Program Information]\nAgentPort=161\n");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"10.0.0.1.cfg"}));
}

}  // namespace
}  // namespace snmpcfg
