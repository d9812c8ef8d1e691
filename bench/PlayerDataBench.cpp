#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"
#include "player/DataManager.h"
#include "player/PlayerDataFormat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace updraft;

namespace {

// A player some weeks in: a balance, a date, a dozen skins, a few trails and colour sets.
PlayerData typicalRecord() {
    PlayerData data = PlayerData::defaultRecord();
    data.currency = 18450;
    data.dailyRewardDate = "23/12/2026";
    for (const char* skin :
         {"Zeppelin", "Striped", "Moon", "Candy", "Rocket", "Pumpkin", "Cloud", "Golden", "Ufo", "Heart", "Panda"})
        data.skinOwned.add(skin);
    for (const char* trail : {"Stars", "Bubbles", "Rainbow"}) data.trailOwned.add(trail);
    for (const char* color : {"Dusk", "Night", "Candy", "Ocean", "Forest"}) data.colorOwned.add(color);
    return data;
}

// The player data file in a folder of its own on the temporary file system's disk.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "updraft-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        Settings::instance().set("data_dir", folder.string());
        DataFolder::refresh();
    }
    ~BenchFolder() {
        std::filesystem::remove_all(folder);
        Settings::instance().reset();
        DataFolder::refresh();
    }

private:
    std::filesystem::path folder;
};

// A whole read: open, read and parse the file into a fresh record. Goal: under 50 µs.
void BM_DataManagerDeserialize(benchmark::State& state) {
    BenchFolder folder;
    DataManager::Serialize(typicalRecord());
    for (auto _ : state) benchmark::DoNotOptimize(DataManager::Deserialize());
    state.counters["fileBytes"] = static_cast<double>(std::filesystem::file_size(DataManager::path()));
}
BENCHMARK(BM_DataManagerDeserialize);

// A whole save: encode, write beside the file, sync, rename and sync the folder. Goal: under 50 µs;
// the two syncs wait for the disk, so this measures the disk as much as the code.
void BM_DataManagerSerialize(benchmark::State& state) {
    BenchFolder folder;
    PlayerData data = typicalRecord();
    for (auto _ : state) DataManager::Serialize(data);
}
BENCHMARK(BM_DataManagerSerialize);

// The real file system with the two syncs left out, to show what the disk's flushes cost.
class NoSyncFileSystem final : public FileSystem {
public:
    FileSystem& real = FileSystem::real();
    std::string openForWrite(const std::filesystem::path& path, Handle& handle) override {
        return real.openForWrite(path, handle);
    }
    std::string write(Handle handle, const char* data, size_t size, size_t& written) override {
        return real.write(handle, data, size, written);
    }
    std::string sync(Handle) override { return {}; }
    std::string close(Handle handle) override { return real.close(handle); }
    std::string rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return real.rename(from, to);
    }
    std::string syncFolder(const std::filesystem::path&) override { return {}; }
    void remove(const std::filesystem::path& path) override { real.remove(path); }
};

void BM_DataManagerSerializeWithoutSyncs(benchmark::State& state) {
    BenchFolder folder;
    NoSyncFileSystem fileSystem;
    DataManager::setFileSystem(&fileSystem);
    PlayerData data = typicalRecord();
    for (auto _ : state) DataManager::Serialize(data);
    DataManager::setFileSystem(nullptr);
}
BENCHMARK(BM_DataManagerSerializeWithoutSyncs);

// The stream alone, without the file system.
void BM_PlayerDataEncode(benchmark::State& state) {
    PlayerData data = typicalRecord();
    for (auto _ : state) benchmark::DoNotOptimize(PlayerDataFormat::encode(data));
}
BENCHMARK(BM_PlayerDataEncode);

void BM_PlayerDataDecode(benchmark::State& state) {
    std::string bytes = PlayerDataFormat::encode(typicalRecord());
    for (auto _ : state) benchmark::DoNotOptimize(PlayerDataFormat::decode(bytes));
}
BENCHMARK(BM_PlayerDataDecode);

} // namespace
