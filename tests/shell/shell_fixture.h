#pragma once
// Shared helpers of the shell tests: temporary folders, small fixture worlds, a headless host
// over a chosen data folder and settings folder, and a reader for the analytics event file.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/board_text.h"
#include "model/data_loader.h"
#include "platform/core/engine.h"
#include "platform/headless/headless_platform.h"

namespace shell_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dotpath-shell-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A board without walls whose stored solution snakes along the rows.
inline model::Level OpenLevel(int width, int height) {
    model::Level level = model::LevelOf(model::LevelBoard::Open(width, height));
    std::vector<model::Coordinates> path;
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < width; ++i) path.emplace_back(r, r % 2 == 0 ? i : width - 1 - i);
    level.SetSolution(std::move(path));
    level.SetPossibleSolutions(1);
    return level;
}

inline void WriteWorld(const std::filesystem::path& dir, const std::string& name, int width, int height, int count) {
    std::vector<model::Level> levels;
    for (int i = 0; i < count; ++i) levels.push_back(OpenLevel(width, height));
    WriteText(dir / name, model::WriteWorld(model::World(std::move(levels))));
}

// The shipped string tables, copied into a fixture data folder.
inline void CopyStrings(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir / "strings");
    for (const char* lang : {"en", "it"})
        std::filesystem::copy_file(
            std::filesystem::path(DOTPATH_SOURCE_DIR) / "data/strings" / (std::string(lang) + ".json"),
            dataDir / "strings" / (std::string(lang) + ".json"), std::filesystem::copy_options::overwrite_existing);
}

// An engine and a headless platform over the given folders, with a 60 Hz virtual clock.
class Host {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    Host(const std::string& dataDir, const std::string& prefDir)
        : engine_(std::make_unique<platform::Engine>()),
          platform_(std::make_unique<headless::HeadlessPlatform>(*engine_, dataDir, prefDir)) {}
    ~Host() {
        engine_.reset();
        platform_.reset();
    }
    platform::Engine& Engine() { return *engine_; }
    headless::HeadlessPlatform& Platform() { return *platform_; }
    platform::Services& Services() { return platform_->Services(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) platform_->Frame(kFrame);
    }
    void StepSeconds(double seconds) { Step(std::max(1, int(std::ceil(seconds / kFrame - 1e-9)))); }

private:
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<headless::HeadlessPlatform> platform_;
};

// The events of an event file, one parsed JSON object per line.
inline std::vector<nlohmann::json> ReadEvents(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

inline std::vector<nlohmann::json> EventsNamed(const std::vector<nlohmann::json>& events, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : events)
        if (e["event"] == name) out.push_back(e);
    return out;
}

}  // namespace shell_test
