// The dialog on the real settings store with values that an INI file or a
// text box could mangle. A file that may not be written is a row of the
// save-failure table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "support/file_fixture.h"
#include "support/form_fixture.h"
#include "support/record_fields.h"

namespace snmpcfg {
namespace {

using namespace std::string_literals;
using test::TempFolder;
using test::WriteBytes;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Control bytes other than CR and LF, DEL, every byte from 0x80 up, UTF-8,
// quotes and the INI's own marks. Loads trim bytes up to 32 off the ends, so
// each value starts and ends with a byte that stays.
std::string ControlBytes() {
    std::string bytes;
    for (char c = 1; c < 32; ++c) {
        if (c != '\n' && c != '\r') bytes += c;
    }
    return bytes + "\x7f";
}

std::string HighBytes() {
    std::string bytes;
    for (int c = 0x80; c <= 0xff; ++c) bytes += static_cast<char>(c);
    return bytes;
}

const std::vector<std::string> kHostile = {
    "x" + ControlBytes() + "x",
    HighBytes(),
    "Gr\xc3\xbc\xc3\x9f \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x94\x91",
    "\"quoted\"",
    "'single'",
    "=a=b=",
    "[Program Information]",
    "[x",
    "x]",
    ";not a comment",
    "#not a comment",
    "a\tb  c",
};

// The text fields that OK writes back as they stand, with the address aside:
// it must also pass OK's first group test and name a file.
const std::vector<std::string DeviceSettings::*> kTextFields = {
    &DeviceSettings::SecurityName,    &DeviceSettings::AuthPassword, &DeviceSettings::PrivPassword,
    &DeviceSettings::ContextEngineID, &DeviceSettings::ContextName,  &DeviceSettings::GetCommStr,
    &DeviceSettings::SetCommStr,
};

class HostileValues : public test::FormTest {
protected:
    void SetUp() override { switches.SettingsFolder = folder_.Path().string() + "/"; }

    TempFolder folder_;
};

// Saved, loaded, shown, accepted with OK and loaded again: every value comes
// back as it was, each field its own.
TEST_F(HostileValues, RoundTripThroughTheDialogUnchanged) {
    DeviceSettings stored;
    stored.AgentIP = "10." + ControlBytes() + HighBytes() + "\"'=[];#x";
    stored.AgentPort = "161";
    stored.Version = "3";
    stored.AuthProtocol = "1";
    stored.PrivProtocol = "2";
    stored.SecurityLevel = "2";
    for (std::size_t i = 0; i < kTextFields.size(); ++i) {
        std::string value;
        for (std::size_t j = 0; j < kHostile.size(); ++j)
            value += kHostile[(i + j) % kHostile.size()];
        stored.*kTextFields[i] = std::to_string(i) + value;
    }
    const std::string path = SettingsFilePath(switches.SettingsFolder, stored.AgentIP);
    SaveDeviceSettings(stored, path);
    ASSERT_TRUE(fs::exists(path));

    LoadDeviceSettings(settings, path);
    form.FormCreate(form);
    form.BitBtn1Click(form);
    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_EQ(host.closes, 1);

    DeviceSettings reloaded;
    LoadDeviceSettings(reloaded, path);
    EXPECT_EQ(reloaded.AgentIP, stored.AgentIP);
    for (std::size_t i = 0; i < kTextFields.size(); ++i) {
        EXPECT_EQ(reloaded.*kTextFields[i], stored.*kTextFields[i]) << "text field " << i;
    }
    EXPECT_EQ(reloaded.AgentPort, "161");
    EXPECT_EQ(reloaded.Version, "3");
    EXPECT_EQ(reloaded.AuthProtocol, "1");
    EXPECT_EQ(reloaded.PrivProtocol, "2");
    EXPECT_EQ(reloaded.SecurityLevel, "2");
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{fs::path(path).filename().string()});
}

// Each hostile text alone in every field, so that one that breaks a line
// shows which it is.
TEST_F(HostileValues, EachValueAloneInEveryFieldRoundTrips) {
    for (const std::string& value : kHostile) {
        SCOPED_TRACE(::testing::PrintToString(value));
        DeviceSettings stored;
        stored.AgentIP = "10.0.0.1";
        stored.Version = "0";
        stored.AuthProtocol = std::string("0");
        stored.PrivProtocol = std::string("0");
        stored.SecurityLevel = std::string("0");
        for (auto field : kTextFields) stored.*field = value;
        // Written by hand, so that the reader meets the bytes before the writer has had a say.
        const std::string path = SettingsFilePath(switches.SettingsFolder, stored.AgentIP);
        WriteBytes(path, test::RecordText(stored));

        DeviceSettings loaded;
        LoadDeviceSettings(loaded, path);
        test::RecordingHost quiet;
        TConfigForm dialog(loaded, switches, quiet, clock);
        dialog.FormCreate(dialog);
        dialog.BitBtn1Click(dialog);
        EXPECT_THAT(quiet.messages, IsEmpty());

        DeviceSettings reloaded;
        LoadDeviceSettings(reloaded, path);
        for (auto field : kTextFields) EXPECT_EQ(reloaded.*field, value);
    }
}

}  // namespace
}  // namespace snmpcfg
