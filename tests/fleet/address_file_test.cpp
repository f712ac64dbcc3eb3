// The lists of addresses that --addresses reads: which lines give an
// address, which refuse the file, and files too large to be lists.

#include "fleet/address_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace snmpcfg::fleet {
namespace {

using namespace std::string_literals;

class AddressFile : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) const {
        const std::string path = (folder_.Path() / "list").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    test::TempFolder folder_;
};

TEST_F(AddressFile, LinesGiveAddressesInFileOrder) {
    const std::string longest(kLongestAddressLine, 'a');
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        // As a Windows editor saves it: a byte order mark and CR LF.
        {"\xEF\xBB\xBF"
         "10.0.0.1\r\n# core switches\r\n\r\n  10.0.0.2\t\r\n",
         {"10.0.0.1", "10.0.0.2"}},
        // Duplicates stay: the run tells each address its result.
        {"\t# indented comment\n10.0.0.3\n \t \n10.0.0.3\n10.0.0.1",
         {"10.0.0.3", "10.0.0.3", "10.0.0.1"}},
        // An address is taken as it stands; the run judges it as any other.
        {"../x\nalpha\n#\n", {"../x", "alpha"}},
        {longest + "\n", {longest}},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.substr(0, 80));
        std::vector<std::string> addresses;
        EXPECT_EQ(ReadAddressFile(Write(bytes), addresses), std::nullopt);
        EXPECT_EQ(addresses, expected);
    }
}

TEST_F(AddressFile, LinesThatAreNoAddressRefuseTheFileWithTheirNumber) {
    const std::string overlong(kLongestAddressLine + 1, 'a');
    const std::string path = (folder_.Path() / "list").string();
    const std::pair<std::string, std::string> cases[] = {
        {"", path + " holds no address"},
        {"# nothing yet\r\n\r\n  \t\n", path + " holds no address"},
        {"10.0.0.1\n10.0.0.2 10.0.0.3\n",
         path + ", line 2: one address a line, with no blank or control character inside it"},
        {"10.0.0.1 # core\n",
         path + ", line 1: one address a line, with no blank or control character inside it"},
        // Line ends of old Macs: the whole file is one line.
        {"10.0.0.1\r10.0.0.2\r",
         path + ", line 1: one address a line, with no blank or control character inside it"},
        // A settings file given by mistake: nothing in it is shown.
        {"[Program Information]\nGetCommStr=secret\n",
         path + ", line 1: one address a line, with no blank or control character inside it"},
        {"a\nb\n#c\0d\n"s, path + ", line 3: the line holds a NUL byte"},
        {"a\n" + overlong + "\nb\n", path + ", line 2: the line is longer than 4096 bytes"},
        {"a\n" + overlong, path + ", line 2: the line is longer than 4096 bytes"},
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(bytes.substr(0, 80));
        std::vector<std::string> addresses;
        EXPECT_EQ(ReadAddressFile(Write(bytes), addresses), "--addresses: " + error);
    }
}

TEST_F(AddressFile, AHundredThousandLinesAcrossManyReads) {
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 100000; ++i) {
        expected.push_back("10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) +
                           "." + std::to_string(i & 255));
        bytes += expected.back() + "\r\n";
    }
    std::vector<std::string> addresses;
    EXPECT_EQ(ReadAddressFile(Write(bytes), addresses), std::nullopt);
    EXPECT_EQ(addresses, expected);
}

TEST_F(AddressFile, WhatCannotBeReadIsRefusedWithTheSystemsReason) {
    const std::string missing = (folder_.Path() / "missing").string();
    const std::string folder = folder_.Path().string();
    std::vector<std::string> addresses;
    EXPECT_EQ(ReadAddressFile(missing, addresses),
              "--addresses: cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(ReadAddressFile(folder, addresses),
              "--addresses: cannot read " + folder + ": Is a directory");
}

TEST_F(AddressFile, ALargerFileIsRefusedBeforeItFillsMemory) {
    // A file's size is known before it is read.
    const std::string sparse = Write("");
    std::filesystem::resize_file(sparse, kLargestAddressFile + 1);
    std::vector<std::string> addresses;
    EXPECT_EQ(ReadAddressFile(sparse, addresses),
              "--addresses: " + sparse + " is larger than 64 MiB");

    // A pipe's is not: it is counted as it comes, in comments that hold nothing.
    std::signal(SIGPIPE, SIG_IGN);  // a writer left behind sees its reader gone
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        const std::string comment = "#" + std::string(4094, 'x') + "\n";
        for (std::size_t sent = 0; sent <= kLargestAddressFile; sent += comment.size())
            if (::write(ends[1], comment.data(), comment.size()) < 0) break;
        ::close(ends[1]);
    });
    const std::string pipe = "/dev/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(ReadAddressFile(pipe, addresses), "--addresses: " + pipe + " is larger than 64 MiB");
    ::close(ends[0]);
    writer.join();
    EXPECT_TRUE(addresses.empty());
}

}  // namespace
}  // namespace snmpcfg::fleet
