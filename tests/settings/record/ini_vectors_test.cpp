// Runs every case of the INI vectors folder against ProfileFile on real files:
// the results of the calls, the file's final bytes, no stray files, and no
// rewrite when the file keeps its bytes.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "settings/record/profile_file.h"
#include "settings/record/settings_text.h"
#include "support/file_fixture.h"

namespace snmpcfg {
namespace {

using test::FileStamp;
using test::ReadBytes;
using test::StampOf;
using test::TempFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

// Replays cases from the subfolders of kVectors, each described by a case.json with an optional
// input file, a list of calls and the bytes expected at the end. The folders are listed while the
// tests are registered, so a throw there happens outside any test body. IniVectorTest makes a
// case's calls in order on one ProfileFile; IniVectorRecordTest takes the cases that
// OneSectionWrites accepts and saves their writes in one go. Both start from a CaseFile, whose
// stamp, taken before the first call, shows later whether the file was touched.
const fs::path kVectors = SNMPCFG_INI_VECTORS;
// Differs from the 0600 that a newly made file gets, so the mode check can tell a kept mode from a
// fresh one.
constexpr mode_t kInputMode = 0640;

// Texts are hex, two digits a byte; a malformed text fails the case.
std::string FromHex(const QString& hex) {
    QByteArray ascii = hex.toLatin1();
    // An even length means that every step below takes two whole digits: 5b735d is read as 5b, 73
    // and 5d and gives [s].
    if (ascii.size() % 2 != 0) throw std::runtime_error("odd hex text");
    std::string bytes;
    for (qsizetype i = 0; i < ascii.size(); i += 2) {
        bool ok = false;
        int value = ascii.mid(i, 2).toInt(&ok, 16);
        if (!ok) throw std::runtime_error("bad hex text");
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Null means no file at all, while an empty text means a file of zero bytes, so the two must stay
// apart. An absent key of a const object is undefined, neither null nor text, and throws.
std::optional<std::string> HexOrNull(const QJsonValue& value) {
    if (value.isNull()) return std::nullopt;
    if (!value.isString()) throw std::runtime_error("text expected");
    return FromHex(value.toString());
}

QJsonObject LoadCase(const fs::path& folder) {
    QFile file(QString::fromStdString((folder / "case.json").string()));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open case.json");
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw std::runtime_error("case.json: " + error.errorString().toStdString());
    }
    return document.object();
}

std::vector<std::string> CaseFolders() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kVectors)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// A fatal check in here ends only this call; the loop in the test goes on with the next one.
void RunCall(const ProfileFile& file, const QJsonObject& call, std::size_t index) {
    SCOPED_TRACE("call " + std::to_string(index + 1));
    std::string section = FromHex(call["section"].toString());
    std::string key = FromHex(call["key"].toString());
    QString op = call["op"].toString();
    if (op == "read") {
        EXPECT_EQ(file.ReadString(section, key, FromHex(call["default"].toString())),
                  FromHex(call["expect"].toString()));
    } else if (op == "write") {
        // toBool gives false for anything that is no bool, so without this check a case with a
        // missing result would pass as an expected refusal.
        ASSERT_TRUE(call["expect"].isBool());
        EXPECT_EQ(file.WriteString(section, key, FromHex(call["value"].toString())),
                  call["expect"].toBool());
    } else {
        FAIL() << "unknown op " << op.toStdString();
    }
}

class IniVectorTest : public ::testing::TestWithParam<std::string> {};

// A case's input file, where it has one, in a folder of its own.
struct CaseFile {
    explicit CaseFile(const QJsonObject& vector)
        : input(HexOrNull(vector["input"])),
          relative(vector.contains("path") ? vector["path"].toString().toStdString() : "test.ini"),
          path(folder.Path() / relative) {
        if (!input) return;
        WriteBytes(path, *input);
        EXPECT_EQ(::chmod(path.c_str(), kInputMode), 0);
        // Taken after the chmod, since the stamp holds the mode as well.
        before = StampOf(path);
    }

    std::optional<std::string> input;
    std::string relative;
    // Must stand before path: members are initialised in the order of declaration, and path is
    // built from folder and relative.
    TempFolder folder;
    fs::path path;
    FileStamp before;
};

TEST_P(IniVectorTest, GivesExpectedResultsAndBytes) {
    QJsonObject vector = LoadCase(kVectors / GetParam());
    SCOPED_TRACE(vector["about"].toString().toStdString());
    std::optional<std::string> expectedFile = HexOrNull(vector["file"]);
    const CaseFile input(vector);
    const fs::path& path = input.path;

    ProfileFile file(path.string());
    QJsonArray calls = vector["calls"].toArray();
    for (qsizetype i = 0; i < calls.size(); ++i)
        RunCall(file, calls[i].toObject(), static_cast<std::size_t>(i));

    std::vector<std::string> expectedEntries;
    if (expectedFile) {
        expectedEntries.push_back(input.relative);
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(ReadBytes(path), *expectedFile);
        EXPECT_EQ(StampOf(path).mode, input.input ? kInputMode : 0600);
    }
    EXPECT_EQ(input.folder.Entries(), expectedEntries);
    // The first condition is needed because two empty optionals are equal too, and without an
    // input file there is no stamp to compare with.
    if (input.input && expectedFile == input.input) {
        EXPECT_EQ(StampOf(path), input.before);
    }
}

// The writes of a case, when they all go into one section and all succeed:
// what one record save of them must match. Reads change no byte.
std::optional<std::vector<std::pair<std::string, std::string>>> OneSectionWrites(
    const QJsonArray& calls, std::string& section) {
    std::vector<std::pair<std::string, std::string>> writes;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QJsonObject call = calls[i].toObject();
        if (call["op"].toString() != "write") continue;
        // One write expected to fail rules out the whole case, not just that write.
        if (!call["expect"].toBool()) return std::nullopt;
        const std::string callSection = FromHex(call["section"].toString());
        // The first write sets the section; later ones must name it byte for byte, so S after s
        // rules the case out.
        if (!writes.empty() && callSection != section) return std::nullopt;
        section = callSection;
        writes.emplace_back(FromHex(call["key"].toString()), FromHex(call["value"].toString()));
    }
    if (writes.empty()) return std::nullopt;
    return writes;
}

std::vector<std::string> RecordCaseFolders() {
    std::vector<std::string> names;
    for (const std::string& name : CaseFolders()) {
        std::string section;
        if (OneSectionWrites(LoadCase(kVectors / name)["calls"].toArray(), section))
            names.push_back(name);
    }
    return names;
}

class IniVectorRecordTest : public ::testing::TestWithParam<std::string> {};

// The same writes saved as one record leave the same bytes, and a record
// that changes nothing leaves the file untouched.
TEST_P(IniVectorRecordTest, WritesSavedAsOneRecordGiveTheSameBytes) {
    QJsonObject vector = LoadCase(kVectors / GetParam());
    std::string section;
    const auto writes = OneSectionWrites(vector["calls"].toArray(), section);
    ASSERT_TRUE(writes);
    const CaseFile input(vector);
    std::vector<ini::KeyValue> record;
    for (const auto& [key, value] : *writes) record.push_back({key, value});
    WriteSettingsKeys(input.path.string(), section, record);

    EXPECT_EQ(ReadBytes(input.path), FromHex(vector["file"].toString()));
    if (input.input && ReadBytes(input.path) == *input.input) {
        EXPECT_EQ(StampOf(input.path), input.before);
    }
}

// Test names may hold only letters, digits and underscores, and must differ within a suite:
// folders a-b and a.b would both become a_b and clash.
std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(IniVectors, IniVectorTest, ::testing::ValuesIn(CaseFolders()), CaseName);
INSTANTIATE_TEST_SUITE_P(IniVectors, IniVectorRecordTest, ::testing::ValuesIn(RecordCaseFolders()),
                         CaseName);

}  // namespace
}  // namespace snmpcfg
