// Load and save of a device's settings on a large settings file (about 1 MiB,
// the device's section among 10,000 keys of other sections), beside one plain
// read and one plain atomic replace of the same file for scale.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/record/device_settings.h"
#include "support/temp_folder.h"

namespace snmpcfg {
namespace {

namespace fs = std::filesystem;

constexpr int kOtherSections = 100;
constexpr int kKeysPerSection = 100;

DeviceSettings SampleSettings(const std::string& variant) {
    DeviceSettings settings;
    for (const SettingsKey& key : kSettingsKeys) {
        settings.*key.field = std::string(key.name) + "-" + variant;
    }
    return settings;
}

// Half the other sections before the device's section and half after it.
std::string LargeSettingsText() {
    const std::string value(97, 'v');
    std::string text;
    for (int s = 0; s < kOtherSections; ++s) {
        if (s == kOtherSections / 2) {
            text += "[Program Information]\n";
            for (const SettingsKey& key : kSettingsKeys) text += std::string(key.name) + "=old\n";
        }
        text += "[Section" + std::to_string(s) + "]\n";
        for (int k = 0; k < kKeysPerSection; ++k)
            text += "Key" + std::to_string(k) + "=" + value + "\n";
    }
    return text;
}

// A fresh copy of the large file in a folder of its own, removed afterwards.
class LargeSettingsFile {
public:
    LargeSettingsFile() { std::ofstream(path_, std::ios::binary) << LargeSettingsText(); }

    const std::string& Path() const { return path_; }

private:
    test::TempFolder folder_;
    std::string path_ = (folder_.Path() / "10.1.2.3.cfg").string();
};

void SetFileSize(benchmark::State& state, const std::string& path) {
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}

void BM_PlainRead(benchmark::State& state) {
    const LargeSettingsFile file;
    for (auto _ : state) {
        std::ifstream in(file.Path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        benchmark::DoNotOptimize(text.str());
    }
    SetFileSize(state, file.Path());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadDeviceSettings(benchmark::State& state) {
    const LargeSettingsFile file;
    DeviceSettings settings;
    for (auto _ : state) {
        LoadDeviceSettings(settings, file.Path());
        benchmark::DoNotOptimize(settings.SecurityModel.data());
    }
    if (settings.AgentIP != "old") state.SkipWithError("the load did not find the section");
    SetFileSize(state, file.Path());
}
BENCHMARK(BM_LoadDeviceSettings)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Writes the file's bytes to a temporary file beside it, flushes it to disk
// and renames it over the file: the least that a save that cannot tear the
// file must do.
void BM_PlainAtomicReplace(benchmark::State& state) {
    const LargeSettingsFile file;
    std::ifstream in(file.Path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    const std::string temporary = file.Path() + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            std::rename(temporary.c_str(), file.Path().c_str()) != 0) {
            state.SkipWithError("the plain replace failed");
            break;
        }
    }
    SetFileSize(state, file.Path());
}
// Real time, since each replace waits for the disk.
BENCHMARK(BM_PlainAtomicReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

// Alternates between two records so that every save changes the file.
void BM_SaveDeviceSettings(benchmark::State& state) {
    const LargeSettingsFile file;
    const DeviceSettings records[2] = {SampleSettings("a"), SampleSettings("b")};
    std::size_t turn = 0;
    for (auto _ : state) {
        SaveDeviceSettings(records[turn], file.Path());
        turn ^= 1;
    }
    DeviceSettings loaded;
    LoadDeviceSettings(loaded, file.Path());
    if (loaded.AgentIP != records[turn ^ 1].AgentIP)
        state.SkipWithError("the save did not reach the file");
    SetFileSize(state, file.Path());
}
// Real time, since each save waits for the disk.
BENCHMARK(BM_SaveDeviceSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace snmpcfg

BENCHMARK_MAIN();
