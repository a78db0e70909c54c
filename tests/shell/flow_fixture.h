#pragma once
// The game run end to end on the headless platform over a fixture data folder: start, quit and
// start again, wait for scenes and boards, tap buttons, draw a level's stored solution.
#include <gtest/gtest.h>

#include "app/costanti.h"
#include "app/my_application.h"
#include "app/world_selection.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/graphics.h"
#include "platform/localisation.h"
#include "play/maze_manager.h"
#include "scenes/scenes.h"
#include "shell_fixture.h"

namespace shell_test {

using app::Costanti;
using app::MyApplication;

// A data folder of small worlds, the shipped tutorial and string tables, a settings folder, and
// runs of the game over them.
class Flow : public ::testing::Test {
protected:
    TempDir data, prefs;
    std::unique_ptr<Host> host;
    platform::log::CaptureSink log;

    void SetUp() override {
        platform::log::SetQuiet(true);
        std::filesystem::copy_file(std::filesystem::path(DOTPATH_SOURCE_DIR) / "data/Tutorial.json",
                                   data.Path() / "Tutorial.json");
        CopyStrings(data.Path());
        WriteWorld(data.Path(), "5x5.json", 5, 5, 4);
        WriteWorld(data.Path(), "3x4.json", 3, 4, 3);
        WriteWorld(data.Path(), "4x4.json", 4, 4, 2);
        WriteWorld(data.Path(), "5x5-3.json", 5, 5, 1);  // the generator's output: not a world
    }
    void TearDown() override { platform::log::SetQuiet(false); }

    void Start() {
        host = std::make_unique<Host>(data.Str(), prefs.Str());
        auto& s = host->Services();
        s.localisation->Load(*s.data, {"en"});
        scenes::RegisterGameScenes(host->Engine());
        ASSERT_TRUE(host->Engine().LoadSceneNow(Costanti::SPLASH_SCREEN_SCENE));
        host->Step(2);
    }
    // A normal quit: what was written without a save is flushed.
    void Quit() {
        host->Services().Shutdown();
        host.reset();
    }

    std::string SceneName() { return host->Engine().ActiveScene()->Name(); }
    bool WaitForScene(const std::string& name, double seconds = 3) {
        for (int i = 0; i < int(seconds * 60) && SceneName() != name; ++i) host->Step();
        host->Step(2);
        return SceneName() == name;
    }
    platform::GameObject* Find(const std::string& name) { return host->Engine().ActiveScene()->Find(name); }
    std::string LabelText(const std::string& name) {
        platform::GameObject* g = Find(name);
        auto* label = g ? g->GetComponent<platform::TextLabel>() : nullptr;
        return label ? label->text : "<no label " + name + ">";
    }
    std::string Progress(const std::string& world) {
        platform::GameObject* g = Find("World_" + world);
        if (!g) return "<no button " + world + ">";
        auto* c = g->GetComponent<app::WorldController>();
        return c && c->levelText ? c->levelText->text : "<no text>";
    }
    platform::EncryptedSettings& Store() { return *host->Services().secure; }
    MyApplication& App() { return *MyApplication::Instance(); }
    play::MazeManager* Board() {
        return play::MazeManager::HasLiveInstance() ? play::MazeManager::Instance() : nullptr;
    }

    bool WaitForBoard() {
        for (int i = 0; i < 240; ++i) {
            if (Board() && Board()->IsPlaying() && !host->Engine().SceneChangePending()) {
                host->Step(30);  // bars and camera settle
                return true;
            }
            host->Step();
        }
        return false;
    }
    // A finger along the current level's stored solution, one dot per frame.
    void DrawSolution() {
        ASSERT_TRUE(WaitForBoard());
        const model::Level& level = App().World().Levels().at(size_t(App().LevelIndex()));
        platform::Vec3 origin = Board()->gameObject()->WorldPosition();
        auto at = [&](const model::Coordinates& c) {
            return platform::Vec2{origin.x + c.Column(), origin.y - c.Row()};
        };
        const auto& path = *level.Solution();
        host->Platform().FingerDown(0, at(path.front()));
        host->Step();
        for (size_t i = 1; i < path.size(); ++i) {
            host->Platform().FingerMove(0, at(path[i]));
            host->Step();
        }
        host->Platform().FingerUp(0, at(path.back()));
        host->Step();
        ASSERT_FALSE(Board()->IsPlaying()) << "level " << App().LevelIndex() << " not won";
        host->StepSeconds(2.1);  // the win sequence
    }
    void Tap(const std::string& button) {
        ASSERT_TRUE(host->Platform().TapButton(button)) << button;
        host->Step();
    }
    std::vector<nlohmann::json> Events() { return ReadEvents(prefs.Path() / platform::kAnalyticsFileName); }
};

}  // namespace shell_test
