// The settings stores at start-up: loading the file, opening the encrypted store (the key
// derivation) and the reads the first scenes make. Start-up may spend at most 5 ms here.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "build_secrets.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/settings_store.h"

namespace {

using platform::EncryptedSettings;
using platform::SettingsStore;

const char* const kWorlds[] = {"4x4", "5x5", "5x6", "6x6", "6x7", "7x7", "7x8", "8x8", "8x9", "9x9"};

// A store file as a player's device holds it after a while: the first-run flag, the sound
// setting and the progress of every world.
class StoreFile {
public:
    StoreFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dotpath-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        SettingsStore plain(File());
        EncryptedSettings secure(plain);
        secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        secure.SetInt("FIRST_TIME_PLAY", 1);
        secure.SetInt("AUDIO_VOLUME_KEY", 1);
        int level = 0;
        for (const char* world : kWorlds) secure.SetInt(world, level++);
        secure.Save();
    }
    ~StoreFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path File() const { return folder_ / "prefs.txt"; }

private:
    std::filesystem::path folder_;
};

void BM_OpenEncrypted(benchmark::State& state) {
    SettingsStore plain;
    EncryptedSettings secure(plain);
    for (auto _ : state) {
        secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenEncrypted)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    SettingsStore plain;
    EncryptedSettings secure(plain);
    secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    secure.SetInt("5x5", 12);
    for (auto _ : state) benchmark::DoNotOptimize(secure.GetInt("5x5"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_SetInt(benchmark::State& state) {
    SettingsStore plain;
    EncryptedSettings secure(plain);
    secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    int i = 0;
    for (auto _ : state) secure.SetInt("5x5", i++);
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

// A stored text written with another salt: every read derives a key.
void BM_DecipherOtherSalt(benchmark::State& state) {
    SettingsStore plain;
    EncryptedSettings other(plain);
    other.Open(build_secrets::kPrefsPassword, "ZZZZZZZZZZZZZZZZZZZZ");
    const std::string stored = other.Encipher("5x5");
    EncryptedSettings secure(plain);
    secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    for (auto _ : state) benchmark::DoNotOptimize(secure.Decipher(stored));
}
BENCHMARK(BM_DecipherOtherSalt)->Unit(benchmark::kMicrosecond);

// What start-up does: load the file, open, the first-run test, then the home screen's reads.
void BM_StartUp(benchmark::State& state) {
    StoreFile file;
    for (auto _ : state) {
        SettingsStore plain(file.File());
        EncryptedSettings secure(plain);
        secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        benchmark::DoNotOptimize(secure.HasKey("FIRST_TIME_PLAY"));
        benchmark::DoNotOptimize(secure.GetFloat("AUDIO_VOLUME_KEY"));
        for (const char* world : kWorlds) benchmark::DoNotOptimize(secure.GetInt(world));
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMicrosecond);

// One progress write with its flush (fsync of the file and the folder: depends on the disk).
void BM_SetIntAndSave(benchmark::State& state) {
    StoreFile file;
    SettingsStore plain(file.File());
    EncryptedSettings secure(plain);
    secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    int i = 0;
    for (auto _ : state) {
        secure.SetInt("5x5", i++);
        benchmark::DoNotOptimize(secure.Save());
    }
}
BENCHMARK(BM_SetIntAndSave)->Unit(benchmark::kMicrosecond);

// A save with the merge of another copy's work: 1,000 encrypted keys on disk, written by a second
// store; each save reads them back under the lock, merges the progress keys this run changed and
// writes the whole file (flushed to disk). Must stay under 5 ms.
void BM_SaveWithMerge1000Keys(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dotpath-bench-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    const std::filesystem::path file = folder / "settings.txt";
    {
        SettingsStore plain(file);
        EncryptedSettings other(plain);
        other.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        for (int i = 0; i < 1000; ++i)
            other.SetString(std::to_string(i % 40 + 3) + "x" + std::to_string(i) + "_SOLVED",
                            "0-" + std::to_string(i % 50) + "," + std::to_string(i + 60));
        other.Save();
    }
    SettingsStore plain(file);
    EncryptedSettings mine(plain);
    mine.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    mine.SetMergeRule([](std::string_view, const std::string& disk, std::string& kept) {
        if (disk.size() > kept.size()) kept = disk;
    });
    int n = 0;
    for (auto _ : state) {
        // A won level in two worlds, one of them a key the file holds too.
        mine.SetString("3x0_SOLVED", "0-" + std::to_string(n++ % 70));
        mine.SetInt("5x5", n);
        if (!mine.Save()) state.SkipWithError("save failed");
    }
    state.counters["keys"] = double(plain.Size());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SaveWithMerge1000Keys)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    platform::log::SetQuiet(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
