// The real platform's window, frame loop, files and the game's command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/graphics.h"
#include "sdl_host.h"

namespace {

using platform::Color;

// Drives the real platform through its frame loop to check resizing, idling, file reading and
// refused addresses, then runs the built game as a child process to check its exit codes and
// files. The pixel tests share DotScene, which puts a red picture at the camera's centre, and
// PixelAt, which draws a frame itself before it reads one pixel as 0xRRGGBB without alpha. Tests
// that write files use temporary folders named after the process id, so parallel runs don't
// collide.
uint32_t PixelAt(sdl::SdlPlatform& p, int x, int y) {
    p.DrawFrame(false);
    uint8_t px[4];
    SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(p.GetRenderer(), &r, SDL_PIXELFORMAT_RGBA32, px, 4);
    return uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
}

// Returned so that a test can recolour the picture later. Show runs the builder before it returns;
// if the scene failed to load, the result would still be null.
platform::Picture* DotScene(sdl_test::SdlHost& host) {
    platform::Picture* dot = nullptr;
    host.Show([&](platform::Scene& s) {
        s.CreateObject("Camera")->AddComponent<platform::Camera>()->background = Color::Rgb(0x000000);
        dot = s.CreateObject("Dot")->AddComponent<platform::Picture>();
        dot->color = Color::Rgb(0xff0000);
    });
    return dot;
}

TEST(Platform, ResizeUpdatesTheScreenAndTheDrawing) {
    sdl_test::SdlHost host;
    ASSERT_TRUE(host.Ok());
    DotScene(host);
    host.Platform().RunFrame();
    EXPECT_EQ(host.Platform().Services().screen.Width(), 720);
    EXPECT_EQ(PixelAt(host.Platform(), 360, 640), 0xff0000u);
    SDL_SetWindowSize(host.Platform().Window(), 600, 800);
    host.Platform().RunFrame();
    EXPECT_EQ(host.Platform().Services().screen.Width(), 600);
    EXPECT_EQ(host.Platform().Services().screen.Height(), 800);
    EXPECT_EQ(PixelAt(host.Platform(), 300, 400), 0xff0000u);                     // the camera's centre moved with it
    // The smaller of the two ratios wins: 600/720 is about 0.83, 800/1280 is 0.625.
    EXPECT_FLOAT_EQ(host.Platform().Services().screen.UIScale(), 800.0f / 1280);  // the whole reference screen fits
}

TEST(Platform, IdlesOnAStillScreenYetWakesForInputAndRedrawsChanges) {
    sdl_test::SdlHost host;
    ASSERT_TRUE(host.Ok());
    platform::Picture* dot = DotScene(host);
    // The limit of 3 seconds turns a platform that never idles into a failed assertion below
    // instead of an endless loop.
    Uint64 start = SDL_GetTicks64();
    while (!host.Platform().Idle() && SDL_GetTicks64() - start < 3000) host.Platform().RunFrame();
    ASSERT_TRUE(host.Platform().Idle());
    EXPECT_GE(SDL_GetTicks64() - start, 1000u);  // a second of stillness first

    // Idle frames wait for events: about 10 a second.
    start = SDL_GetTicks64();
    for (int i = 0; i < 3; ++i) host.Platform().RunFrame();
    // Three waits of about 100 ms make 300; the bound leaves some room for timers that fire early.
    EXPECT_GE(SDL_GetTicks64() - start, 250u);

    // A change made by the game (a task, say) is drawn on the next frame, idle or not.
    dot->color = Color::Rgb(0x00ff00);
    host.Platform().RunFrame();
    EXPECT_EQ(PixelAt(host.Platform(), 360, 640), 0x00ff00u);

    // An event ends the wait at once, and input ends idling.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    // Started after the event is queued, so a full idle wait of about 100 ms would break the 60 ms
    // bound.
    start = SDL_GetTicks64();
    host.Platform().RunFrame();
    EXPECT_LT(SDL_GetTicks64() - start, 60u);
    EXPECT_FALSE(host.Platform().Idle());
}

TEST(Platform, DataFilesAreReadWholeThroughSdl) {
    auto dir = std::filesystem::temp_directory_path() / ("dotpath-rw-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    // The length is given because construction from the literal alone would stop at the embedded
    // zero. 5 + 1 + 4 + 1 bytes make 11, with a zero and a non-ASCII byte to catch reading as
    // text.
    std::string bytes("level\0data\xff", 11);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(dir / "a.json", std::ios::binary) << bytes;
    model::FileText got = sdl::ReadWithSdl((dir / "a.json").string());
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.text, bytes);
    // On Linux a folder can be opened for reading and only the read fails, so a successful open
    // alone must not count as found.
    for (auto missing : {dir / "none.json", dir / "sub"}) {
        got = sdl::ReadWithSdl(missing.string());
        EXPECT_FALSE(got.found) << missing;
        EXPECT_TRUE(got.text.empty());
        EXPECT_FALSE(got.error.empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(Platform, OpensOnlyWebAddresses) {
    sdl_test::SdlHost host;
    ASSERT_TRUE(host.Ok());
    auto* system = host.Engine().Service<platform::System>();
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(system->OpenUrl("javascript:alert(1)"));
}

// The game's executable: a normal quit flushes the settings and exits 0; a bad command line 2.
TEST(Platform, GameRunsHeadlessForItsSecondsAndQuitsNormally) {
    auto dir = std::filesystem::temp_directory_path() / ("dotpath-main-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string game = DOTPATH_GAME_EXE;
    std::string cmd = game + " --headless --seconds 3 --pref-dir " + (dir / "prefs").string() + " --log-file " +
                      (dir / "log.txt").string() + " --screenshot " + (dir / "shot.png").string() + " 2>/dev/null";
    // std::system returns a wait status, not the exit code. It is 0 only after a normal exit with
    // code 0, so a crash fails here too; other codes need WEXITSTATUS, as below.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs" / "settings.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
    std::ifstream log(dir / "log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("WARNING No screenshot without a window, ignored: "), std::string::npos) << text.str();
    EXPECT_EQ(WEXITSTATUS(std::system((game + " --no-such-option 2>/dev/null >/dev/null").c_str())), 2);
    std::filesystem::remove_all(dir);
}

TEST(Platform, GameRefusesSecondsThatWouldNeverEnd) {
    auto dir = std::filesystem::temp_directory_path() / ("dotpath-seconds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "out.txt").string();
    // NaN makes every ordered comparison false, so a plain "not positive" test would let it
    // through, and 1e999 overflows a double to infinity.
    for (const char* seconds : {"0", "nan", "NaN", "inf", "-1", "1e999", "soon", ""}) {
        SCOPED_TRACE(seconds);
        // The single quotes keep the empty value as an argument of its own; without them the shell
        // would drop it.
        std::string cmd = std::string(DOTPATH_GAME_EXE) + " --headless --pref-dir " + (dir / "prefs").string() +
                          " --seconds '" + seconds + "' >" + out + " 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
        // The shell's > truncates the file on each run, so the text found here belongs to this
        // value alone.
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("--seconds"), std::string::npos) << text.str();
    }
    // A refused command line must stop the game before it writes any settings.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs" / "settings.txt"));
    std::filesystem::remove_all(dir);
}

}  // namespace
