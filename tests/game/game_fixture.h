#pragma once
// Board scenes on the headless platform: worlds built in code, an application object without the
// start-up sequence, fingers that follow dots, and lookups of the scene's parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/costanti.h"
#include "app/menu_action_button.h"
#include "app/my_analytics_event_manager.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "build_secrets.h"
#include "model/world.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/graphics.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/test_host.h"
#include "platform/settings_store.h"
#include "play/dot.h"
#include "play/maze_manager.h"
#include "play/player_input_manager.h"
#include "scenes/scenes.h"
#include "tests/support/boards.h"

namespace gametest {

using Wall = std::tuple<int, int, int>;  // row, column, side; flagged on this cell only
using Step = std::pair<int, int>;        // row, column
using test_boards::FlagOneSide;
using test_boards::LevelOfText;

// Row by row, left to right then right to left: a covering path of an open board.
inline std::vector<Step> Serpentine(int w, int h) {
    std::vector<Step> path;
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i) path.push_back({r, r % 2 == 0 ? i : w - 1 - i});
    return path;
}

// A w x h board without walls, its serpentine as the solution.
inline model::Level OpenLevel(int w, int h) {
    return LevelOfText(model::FormatBoard(model::LevelBoard::Open(w, h)), Serpentine(w, h));
}

// Reads the settings file as a fresh run would.
inline int StoredInt(const std::string& prefDir, const std::string& key) {
    platform::SettingsStore plain(std::filesystem::path(prefDir) / platform::kSettingsFileName);
    platform::EncryptedSettings secure(plain);
    secure.Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    return secure.HasKey(key) ? secure.GetInt(key) : -1;
}

inline model::World WorldOf(std::vector<model::Level> levels) { return model::World(std::move(levels)); }

// The application object's scene: the object as the start scene makes it, with the start-up
// sequence switched off so that a test chooses the world and the scene itself.
inline void BuildTestApplication(platform::Scene& scene) {
    platform::GameObject* g = scene.CreateObject("Application");
    auto* a = g->AddComponent<app::MyApplication>();
    a->password = build_secrets::kPrefsPassword;
    a->salt = build_secrets::kPrefsSalt;
    a->SetEnabled(false);
    g->AddComponent<app::MyAnalyticsEventManager>();
    g->AddComponent<app::DontDestroy>();
}

struct GameTest : ::testing::Test {
    headless::TestHost host;
    platform::log::CaptureSink log;

    GameTest() {
        platform::log::SetQuiet(true);
        scenes::RegisterGameScenes(host.Engine());
        host.Engine().RegisterScene("test_application", BuildTestApplication);
    }

    platform::Engine& Engine() { return host.Engine(); }
    headless::HeadlessPlatform& Platform() { return host.Platform(); }
    platform::EncryptedSettings& Store() { return *Platform().Services().secure; }
    app::MyApplication& App() { return *app::MyApplication::Instance(); }
    play::MazeManager& Maze() { return *play::MazeManager::Instance(); }
    play::PlayerInputManager& Input() { return *play::PlayerInputManager::Instance(); }
    std::string SceneName() { return Engine().ActiveScene() ? Engine().ActiveScene()->Name() : ""; }

    // The application object holding `world`, then the board scene, one frame in.
    void Play(model::World world, int index = 0, std::string saveKey = "3x3", bool firstRun = false,
              const std::string& scene = app::Costanti::GAME_SCENE) {
        Store().Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        if (!firstRun) Store().SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
        ASSERT_TRUE(host.Load("test_application"));
        host.Step();
        App().SetWorld(std::move(world));
        App().SetLevelIndex(index);
        App().SetSaveKey(std::move(saveKey));
        ASSERT_TRUE(host.Load(scene));
        host.Step();
    }

    play::Dot* DotAt(int row, int column) {
        for (play::Dot* d : Maze().Dots())
            if (d->Row() == row && d->Column() == column) return d;
        return nullptr;
    }
    platform::Vec2 At(int row, int column) {
        play::Dot* d = DotAt(row, column);
        EXPECT_NE(d, nullptr) << row << "-" << column;
        return d ? d->gameObject()->WorldPosition().xy() : platform::Vec2{};
    }

    // One frame per step: down on the first, moved onto each next one.
    void Drag(const std::vector<Step>& steps, int finger = 1) {
        for (size_t i = 0; i < steps.size(); ++i) {
            platform::Vec2 p = At(steps[i].first, steps[i].second);
            if (i == 0)
                Platform().FingerDown(finger, p);
            else
                Platform().FingerMove(finger, p);
            host.Step();
        }
    }
    // Lifts the finger where it is.
    void Lift(int finger = 1) {
        for (const platform::Finger& f : Platform().Services().touch.Fingers())
            if (f.id == finger && !f.up) Platform().FingerUpScreen(finger, f.screenPosition);
        host.Step();
    }

    int SetCount() {
        int n = 0;
        for (play::Dot* d : Maze().Dots()) n += d->IsSet();
        return n;
    }
    std::vector<platform::Vec3> Path() const { return play::MazeManager::Instance()->line->Points(); }
    std::vector<platform::Vec3> Cells(const std::vector<Step>& steps) {
        std::vector<platform::Vec3> out;
        for (auto [r, c] : steps) out.push_back({float(c), -float(r), 0});
        return out;
    }
    platform::GameObject* Find(const std::string& name) {
        return Engine().ActiveScene() ? Engine().ActiveScene()->Find(name) : nullptr;
    }
};

}  // namespace gametest
