// The tools' windows on the real platform: the curation window's thumbnail strip is drawn and a
// click on a thumbnail shows its level; the generator window goes through a run with its panel.
#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "model/board_text.h"
#include "model/data_loader.h"
#include "scenes/scenes.h"
#include "sdl_host.h"
#include "tools/board_framing.h"
#include "tools/generator_panel.h"
#include "tools/level_builder.h"
#include "tools/level_builder_panel.h"
#include "tools/maze_generator.h"
#include "tools/world_sheet.h"

namespace {

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dotpath-windows-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

sdl::WindowConfig Desk() {
    sdl::WindowConfig c;
    c.width = 1280;
    c.height = 800;
    return c;
}

void Click(sdl::SdlPlatform& p, float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(p.Window());
    e.motion.x = int(x);
    e.motion.y = int(y);
    p.HandleEvent(e);
    p.RunFrame();
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(p.Window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = int(x);
    e.button.y = int(y);
    p.HandleEvent(e);
    p.RunFrame();
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    p.HandleEvent(e);
    p.RunFrame();
    p.RunFrame();
}

TEST(ToolWindows, CurationStripShowsThumbnailsAndOpensTheOneClicked) {
    Folder folder;
    model::World world;
    for (int w : {2, 3, 4, 5}) {
        world.Levels().push_back(model::LevelOf(model::LevelBoard::Open(w, 2)));
    }
    std::ofstream(folder.path + "/w.json") << model::WriteWorld(world);

    tools::LevelBuilder* builder = nullptr;
    sdl_test::SdlHost host({}, Desk(), false, [&](sdl::SdlPlatform& p) {
        p.imguiFrame = [&] {
            if (builder) tools::DrawLevelBuilderPanel(*builder);
        };
    });
    ASSERT_TRUE(host.Ok());
    scenes::RegisterToolScenes(host.Engine());
    ASSERT_TRUE(host.Engine().LoadSceneNow("11_LevelBuilder"));
    builder = host.Engine().FindObjectOfType<tools::LevelBuilder>();
    ASSERT_TRUE(builder);
    builder->fileName = "w.json";
    builder->dataFolder = folder.path;
    sdl::SdlPlatform& p = host.Platform();
    for (int i = 0; i < 3; ++i) p.RunFrame();
    ASSERT_EQ(builder->LevelCount(), 4);
    ASSERT_EQ(builder->index, 0);

    // The strip's geometry as the panel lays it out: along the bottom of the board's side.
    int w = 0, h = 0;
    SDL_GetWindowSize(p.Window(), &w, &h);
    const float scale = std::min(float(w) / 720.0f, float(h) / 1280.0f);
    const float left = float(w) * tools::kPanelFraction, top = float(h) - tools::kStripHeight * scale;
    // Tiles are 0.8 as wide as high, 6 pixels apart; the first is framed as the level on show.
    const float tileH = float(h) - top - 8 - ImGui::GetStyle().ScrollbarSize;
    const float step = tileH * 0.8f + 6;
    p.DrawFrame(false);
    for (int i = 1; i < 4; ++i) {
        uint8_t px[4] = {};
        SDL_Rect at{int(left + 6 + step * float(i) + 4), int(top + 8), 1, 1};  // inside its margin
        SDL_RenderReadPixels(p.GetRenderer(), &at, SDL_PIXELFORMAT_RGBA32, px, 4);
        const platform::Color tile = tools::sheet::colors::kTile;
        EXPECT_NEAR(px[0], tile.r * 255, 3) << i;
        EXPECT_NEAR(px[1], tile.g * 255, 3) << i;
        EXPECT_NEAR(px[2], tile.b * 255, 3) << i;
    }

    Click(p, left + 6 + step * 2 + step * 0.4f, top + tileH * 0.5f);
    EXPECT_EQ(builder->index, 2);
    EXPECT_EQ(builder->Current()->Width(), 4);
}

TEST(ToolWindows, GeneratorPanelFollowsARunThatIsStoppedAndSaved) {
    Folder folder;
    tools::MazeGenerator* generator = nullptr;
    sdl_test::SdlHost host({}, Desk(), false, [&](sdl::SdlPlatform& p) {
        p.imguiFrame = [&] {
            if (generator) tools::DrawGeneratorPanel(*generator);
        };
    });
    ASSERT_TRUE(host.Ok());
    scenes::RegisterToolScenes(host.Engine());
    ASSERT_TRUE(host.Engine().LoadSceneNow("10_Generator"));
    generator = host.Engine().FindObjectOfType<tools::MazeGenerator>();
    ASSERT_TRUE(generator);
    generator->width = generator->height = 3;
    generator->wallCount = 1;
    generator->minCurvesAccepted = 0;
    generator->stopIfMaxCountReached = false;
    generator->maxTestWithoutResult = 1000000;
    generator->saveFolder = folder.path;
    std::ofstream(folder.path + "/3x3-1.json") << R"({"levels":[]})";
    sdl::SdlPlatform& p = host.Platform();
    generator->GenerateLevels(0);
    for (int i = 0; i < 2000 && generator->levels.size() < 2; ++i) p.RunFrame();
    ASSERT_GE(generator->levels.size(), 2u);
    generator->Preview(generator->levels[0]);
    generator->StopGenerating();
    for (int i = 0; i < 5; ++i) p.RunFrame();
    EXPECT_FALSE(generator->IsGenerating());
    // The scene's generator asks before it replaces a file; the window shows the question.
    ASSERT_TRUE(generator->pendingSave);
    EXPECT_TRUE(ImGui::IsPopupOpen("Level file exists", ImGuiPopupFlags_AnyPopupId));
    generator->ResolvePendingSave(tools::MazeGenerator::SaveChoice::NextFreeName);
    p.RunFrame();
    EXPECT_TRUE(std::filesystem::exists(folder.path + "/3x3-1_2.json"));
}

}  // namespace
