// The tools' panels: Dear ImGui drawn over the scene by the platform's per-frame hook.
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/graphics.h"
#include "sdl_host.h"

namespace {

// Sets an ImGui panel callback on the platform before it starts, then checks that RunFrame calls
// it once per frame and that its pixels end up on top of an otherwise black scene. The callback
// writes to two locals of the test through references, so they are declared before the host and
// outlive it.
TEST(ImGuiHook, RunsEveryFrameAndDrawsOverTheScene) {
    int calls = 0, frames = 0;
    sdl_test::SdlHost host({}, {}, false, [&](sdl::SdlPlatform& p) {
        p.imguiFrame = [&] {
            ++calls;
            frames = ImGui::GetFrameCount();
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({300, 200});
            ImGui::Begin("Panel");
            ImGui::Button("Generate", {200, 60});
            ImGui::End();
        };
    });
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.Show([](platform::Scene& s) {
        s.CreateObject("Camera")->AddComponent<platform::Camera>()->background = platform::Color::Rgb(0x000000);
    }));
    sdl::SdlPlatform* sdl = &host.Platform();
    for (int i = 0; i < 3; ++i) sdl->RunFrame();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(frames, 3);  // between NewFrame and Render, once a frame
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);

    sdl->DrawFrame(false);
    uint8_t px[4] = {};
    SDL_Rect at{150, 100, 1, 1};  // inside the panel
    SDL_RenderReadPixels(sdl->GetRenderer(), &at, SDL_PIXELFORMAT_RGBA32, px, 4);
    EXPECT_GT(px[0] + px[1] + px[2], 30) << "the panel is drawn over the black scene";
    // Far outside the 300 by 200 panel, so the camera's black must still show: the overlay may
    // cover no more than its own window.
    at = {600, 1000, 1, 1};
    SDL_RenderReadPixels(sdl->GetRenderer(), &at, SDL_PIXELFORMAT_RGBA32, px, 4);
    EXPECT_EQ(px[0] + px[1] + px[2], 0);
}

}  // namespace
