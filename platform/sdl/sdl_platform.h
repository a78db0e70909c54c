#pragma once
// The real platform: an SDL2 window with SDL's renderer, SDL2_ttf text, SDL2_mixer sound, the
// data folder read through SDL_RWFromFile and settings in SDL_GetPrefPath's folder.
//
//   platform::Engine engine;               // outlives the platform's services: see below
//   sdl::SdlPlatform sdl(engine);
//   if (!sdl.Init(options)) return 1;
//   engine.LoadSceneNow("00_Splash");
//   while (sdl.RunFrame()) {}
//   sdl.Shutdown();                        // screenshot, settings flushed, window closed
//
// The engine's objects may still use the services while the engine is destroyed, so destroy
// the engine before the SdlPlatform object (Shutdown() alone keeps the services callable).
//
// Frames: RunFrame handles the waiting events, ticks the engine with the real clock and draws.
// It runs at the display's refresh rate (vsync, or a sleep where vsync does not hold). When
// nothing was touched or pressed for a second, no Animator animates and the drawn picture has
// not changed for a second, it idles: it ticks at 10 Hz, waiting for events in between, and
// draws only when the picture changes. Any event wakes it at once.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/draw/draw_list.h"
#include "platform/sdl/renderer.h"
#include "platform/services.h"

namespace sdl {

struct WindowConfig {
    std::string title = "dotpath";
    int width = 720;  // window size before high-density scaling; shrunk to fit the display
    int height = 1280;
    bool resizable = true;
    bool hidden = false;
};

class SdlPlatform {
public:
    explicit SdlPlatform(platform::Engine& engine);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Used from Options: dataDir (default: DefaultDataDir()), prefDir (default:
    // DefaultPrefDir()),
    // seconds (RunFrame returns false once that much unscaled game time has passed) and
    // screenshot (written by Shutdown). Opens the window, the renderer, the sound and the
    // folders and registers the services on the engine. False (with an error line) when no
    // window or renderer could be made.
    bool Init(const platform::Options& options, const WindowConfig& window = {});

    // One frame: events, beforeFrame, the engine's tick, the ImGui hook, drawing. False once
    // the game is to quit (a quit event, Engine::RequestQuit, or Options::seconds reached).
    bool RunFrame();
    // Draws the current state of the scene (and the last ImGui frame) without ticking; with
    // `present`, shows it. Never changes the game's state.
    void DrawFrame(bool present = true);
    // Draws the current state and writes it as a PNG (alpha 255). False on failure.
    bool SaveScreenshot(const std::string& path);
    // Writes the screenshot asked for in Options, flushes the settings (Services::Shutdown),
    // closes the sound, the window and SDL. Called by the destructor when not called before.
    void Shutdown();

    // Handles one SDL event as RunFrame does (fingers, keys, quit, window size).
    void HandleEvent(const SDL_Event& event);

    platform::Services& Services() { return services_; }
    SDL_Window* Window() const { return window_; }
    SDL_Renderer* GetRenderer() const { return renderer_; }
    Renderer& Drawer() { return *drawer_; }
    const draw::DrawList& LastDrawList() const { return list_; }
    bool Idle() const { return idle_; }
    int RefreshRate() const { return refreshHz_; }
    // Whether the first frame has been shown, and how long after the process started.
    double FirstFrameMs() const { return firstFrameMs_; }

    // Optional, set before Init. imguiFrame: Dear ImGui runs over the game (the tools' panels);
    // it is called between ImGui::NewFrame and ImGui::Render every frame. Keys reach
    // platform::Keyboard unless ImGui wants text input; touches that begin while ImGui wants
    // the mouse do not reach platform::TouchInput.
    std::function<void()> imguiFrame;
    // Called before every engine tick, after the events (e.g. app::Autoplay::BeforeFrame).
    std::function<void()> beforeFrame;
    // Whether RunFrame may idle (a tool running a long job frame by frame may turn it off).
    bool allowIdle = true;
    // Asked when the window is closed; false keeps it open (a tool with unsaved work asks first).
    std::function<bool()> onQuitRequest;
    // The window's title bar (a tool marks unsaved work there); a title that stays costs nothing.
    void SetTitle(const std::string& title);

private:
    void UpdateScreenSize();
    void Render();
    model::FileText ReadFont(const std::string& name);
    int FingerSlot(SDL_TouchID touch, SDL_FingerID finger, bool create);
    void ReleaseFinger(int slot);
    uint64_t ImGuiHash() const;
    bool AnyAnimating() const;

    platform::Engine& engine_;
    platform::Services services_;
    platform::Options options_;
    std::string prefDir_;
    std::string title_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Renderer> drawer_;
    draw::DrawList list_;
    bool sdlStarted_ = false;
    bool imgui_ = false;
    bool shutDown_ = false;
    bool idle_ = false;
    bool redraw_ = true;
    int refreshHz_ = 60;
    uint64_t lastHash_ = 0;
    uint64_t lastCounter_ = 0;
    double now_ = 0;  // seconds since Init, real clock
    double lastInput_ = 0;
    double lastChange_ = 0;
    double firstFrameMs_ = -1;
    platform::Vec2 mouse_;  // the mouse in window coordinates, from its events (ImGui)
    bool mouseKnown_ = false;
    struct FingerKey {
        SDL_TouchID touch;
        SDL_FingerID finger;
        bool used = false;
    };
    std::vector<FingerKey> fingers_;  // index = finger id given to TouchInput
};

// Reads a whole file through SDL_RWFromFile (files inside an app package too).
model::FileText ReadWithSdl(const std::string& path);
// The default data folder (platform::FindDataFolder without a given folder); "" when none.
std::string DefaultDataDir();
// The per-user settings folder, <user data>/dotpath/, after moving an old dotpath/dotpath/
// folder's content into it (unless told not to: the caller then calls
// platform::MoveOldPrefFolderAndSay itself).
std::string DefaultPrefDir(bool moveOld = true);

}  // namespace sdl
