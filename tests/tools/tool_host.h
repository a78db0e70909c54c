#pragma once
// A headless engine with one scene built by the test, a data folder and a settings folder of its
// own, and small level builders.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/level.h"
#include "platform/core/engine.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/boards.h"

namespace tools_test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dotpath-tools-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class Host {
public:
    // prefDir: settings folder to reuse (a second start of a tool); empty: a fresh one.
    explicit Host(std::function<void(platform::Scene&)> build, std::string prefDir = "")
        : engine_(std::make_unique<platform::Engine>()) {
        if (prefDir.empty()) prefDir = prefs_.Path();
        platform_ = std::make_unique<headless::HeadlessPlatform>(*engine_, data_.Path(), prefDir);
        engine_->RegisterScene("Test", std::move(build));
    }
    ~Host() {
        engine_.reset();  // components first, while the services still exist
        platform_.reset();
    }
    void Load() { engine_->LoadSceneNow("Test"); }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) platform_->Frame(1.0 / 60.0);
    }
    // Frames until done() holds, true if it did. Bounded by the clock, not a frame count: on a
    // loaded machine with few cores a worker's board can take many of the host's quick frames.
    bool FrameUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
        }
        return true;
    }
    platform::Engine& Engine() { return *engine_; }
    headless::HeadlessPlatform& Platform() { return *platform_; }
    const TempDir& Data() const { return data_; }
    const std::string& PrefDir() const { return prefs_.Path(); }

private:
    TempDir data_, prefs_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<headless::HeadlessPlatform> platform_;
};

// A width x height level without walls, cells row by row.
inline model::Level OpenLevel(int width, int height) { return model::LevelOf(model::LevelBoard::Open(width, height)); }

inline void AddWall(model::Level& level, int row, int column, int side) {
    static constexpr int dr[] = {-1, 0, 1, 0}, dc[] = {0, 1, 0, -1};
    auto at = [&](int r, int c) -> model::Cell& { return *level.Cells()[size_t(r * level.Width() + c)]; };
    at(row, column).Wall()[size_t(side)] = true;
    at(row + dr[side], column + dc[side]).Wall()[size_t((side + 2) % 4)] = true;
}

using Points = std::vector<std::pair<int, int>>;

inline std::vector<model::Coordinates> Coords(const Points& points) {
    std::vector<model::Coordinates> out;
    for (auto [r, c] : points) out.emplace_back(r, c);
    return out;
}

}  // namespace tools_test
