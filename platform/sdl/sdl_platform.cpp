/*
 * Runs a game engine inside an SDL2 window: it opens the window and the services, feeds input to
 * them, ticks the engine and shows the result. Init must succeed before frames can run; from then
 * on RunFrame passes the waiting events to HandleEvent, ticks the engine, builds the draw list and
 * hands it to Render. A hash of that list, the time of the last input and the time of the last
 * change decide whether a frame is drawn and whether the next one may idle. Shutdown undoes Init
 * in reverse dependency order and also copes with an Init that stopped halfway. The free functions
 * at the top find the data and settings folders and read files for it.
 */
#include "platform/sdl/sdl_platform.h"

// The browser build has no Dear ImGui (no tools there).
#ifndef __EMSCRIPTEN__
#define DOTPATH_WITH_IMGUI 1
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#endif
#include <time.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/graphics.h"
#include "platform/pref_folder.h"
#include "platform/sdl/browser.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/png_writer.h"

#ifndef DOTPATH_SYSTEM_FONT_DIR
// Used when the build sets no folder; ReadFont adds the slash between this and the file name.
#define DOTPATH_SYSTEM_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace sdl {
namespace log = platform::log;
namespace {

// Milliseconds since the process started (the kernel's start time, 10 ms steps), or since
// this library was loaded where that is not known.
const double kLoadSeconds = [] {
    // CLOCK_BOOTTIME counts from boot, suspended time included, the same origin as the start time
    // in /proc/self/stat, so the two can be subtracted.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}();
double MsSinceProcessStart() {
#ifdef __EMSCRIPTEN__
    return emscripten_get_now();  // since the page's navigation began
#else
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    double now = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9, start = kLoadSeconds;
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (std::getline(stat, line)) {
        // The second field is the command name in parentheses, which may itself hold spaces or
        // parentheses, so counting fields is only reliable after the last one.
        size_t close = line.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(line.substr(close + 2));
            std::string f;
            // Reading starts behind ") ", so the first word is field 3. Field 22 is the start time
            // in clock ticks: at 100 ticks a second, 12345 becomes 123.45 s after boot. If the
            // line is shorter, start keeps the load time.
            for (int i = 3; i <= 22 && fields >> f; ++i)
                if (i == 22) start = double(std::stoll(f)) / double(sysconf(_SC_CLK_TCK));
        }
    }
    return (now - start) * 1000.0;
#endif
}

// The address check comes first in both builds, so a string that is not a web address is never
// handed to the browser or the desktop, and the result is false.
class SdlSystem : public platform::System {
public:
    bool OpenUrl(const std::string& url) override {
#ifdef __EMSCRIPTEN__
        return platform::IsWebAddress(url) && browser::OpenInNewTab(url);
#else
        return platform::IsWebAddress(url) && SDL_OpenURL(url.c_str()) == 0;
#endif
    }
};

// Several SDL keys may share one game key, such as Escape and Android's back button. On false, key
// is left unset and must not be read.
bool KeyOf(SDL_Keycode code, platform::Key& key) {
    using platform::Key;
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: key = Key::Back; return true;
        case SDLK_LEFT: key = Key::Left; return true;
        case SDLK_RIGHT: key = Key::Right; return true;
        case SDLK_UP: key = Key::Up; return true;
        case SDLK_DOWN: key = Key::Down; return true;
        case SDLK_DELETE:
        case SDLK_BACKSPACE: key = Key::Delete; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: key = Key::Return; return true;
        case SDLK_SPACE: key = Key::Space; return true;
        default: return false;
    }
}

// The error_code overload does not throw: a missing or unreadable path simply gives false.
bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

// found is set only after a complete read; otherwise error says why and text is empty. An empty
// file counts as found, with empty text.
model::FileText ReadWithSdl(const std::string& path) {
    model::FileText r;
    // A folder opens like a file on some systems but has nothing to read.
    SDL_RWops* rw = DirectoryExists(path) ? nullptr : SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        r.error = "no such file: " + path;
        return r;
    }
    // A negative size means the stream cannot tell its length, which selects the chunked loop
    // below.
    Sint64 size = SDL_RWsize(rw);
    bool ok = true;
    if (size >= 0) {
        r.text.resize(size_t(size));
        size_t got = 0;
        // One read may return fewer bytes than asked for, so it repeats until the buffer is full.
        // Zero bytes means the end or an error, and a buffer left partly filled then counts as a
        // failure.
        while (got < r.text.size()) {
            size_t n = SDL_RWread(rw, r.text.data() + got, 1, r.text.size() - got);
            if (n == 0) break;
            got += n;
        }
        ok = got == r.text.size();
    } else {
        // A stream of unknown length: read until it ends.
        char buf[16384];
        size_t n;
        while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) r.text.append(buf, n);
    }
    SDL_RWclose(rw);
    // Drops the partial text so that a caller cannot take it for the whole file.
    if (!ok) {
        r.text.clear();
        r.error = "cannot read " + path;
        return r;
    }
    r.found = true;
    return r;
}

// Starts the search from SDL's base path, or from the executable's folder where SDL gives none.
// When nothing is found, the warning lists each place tried.
std::string DefaultDataDir() {
    std::string base;
    if (char* p = SDL_GetBasePath()) {
        base = p;
        SDL_free(p);
    }
    if (base.empty()) base = platform::ExecutableFolder();
    platform::DataFolderSearch found = platform::FindDataFolder("", base);
    // Normalising works on the text alone, folding parts such as "a/../b" into "b" without looking
    // at the disk.
    if (!found.path.empty()) return std::filesystem::path(found.path).lexically_normal().string();
    std::string tried;
    for (const auto& t : found.tried) tried += (tried.empty() ? "" : ", ") + t;
    log::Warning("No data folder found; looked at: " + tried);
    return "";
}

// When SDL has no folder to offer, the current directory is used and no old folder is moved, since
// there is no proper destination.
std::string DefaultPrefDir(bool moveOld) {
    std::string dir;
    // No organisation name: the folder is <user data>/dotpath/, not dotpath/dotpath/.
    if (char* p = SDL_GetPrefPath("", "dotpath")) {
        dir = p;
        SDL_free(p);
    } else {
        log::Warning(std::string("No settings folder, keeping settings here: ") + SDL_GetError());
        return ".";
    }
    if (moveOld) platform::MoveOldPrefFolderAndSay(dir);
    return dir;
}

SdlPlatform::SdlPlatform(platform::Engine& engine) : engine_(engine) {}

// Needs services_.data, so Init calls it only after the data folder object exists.
model::FileText SdlPlatform::ReadFont(const std::string& name) {
    // The system's font package where it is installed (it gets that package's fixes); the data
    // folder's copy otherwise.
    model::FileText system = platform::DataFolder::ReadDiskFile(std::string(DOTPATH_SYSTEM_FONT_DIR "/") + name);
    if (system.found) return system;
    return services_.data->ReadFile(name);
}

SdlPlatform::~SdlPlatform() { Shutdown(); }

// The order matters: SDL, window, renderer, screen size, services, then the drawer, each relying
// on earlier ones. After a false return, what was already made stays until Shutdown or the
// destructor releases it.
bool SdlPlatform::Init(const platform::Options& options, const WindowConfig& config) {
    options_ = options;
    // A mouse drag is a finger too; the mouse events SDL also sends are ignored.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_TOUCH_EVENTS, "1", SDL_HINT_OVERRIDE);
    // SDL keeps the screensaver off by default; this lets the system blank the screen as usual.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log::Error(std::string("SDL could not start: ") + SDL_GetError());
        return false;
    }
    // Set before anything else can fail, because Shutdown releases nothing while this is false.
    sdlStarted_ = true;

    int w = config.width, h = config.height;
#ifdef __EMSCRIPTEN__
    // The canvas fills the page; SDL follows the page's size and pixel ratio from here on.
    browser::ViewportSize(w, h);
#endif
    // These drivers have no real desk to fit into, so the configured size is kept exactly.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool virtualDisplay = driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen");
    SDL_Rect usable;
    if (!virtualDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // A portrait window taller than the desk is of no use: keep its shape, make it fit.
        float s = std::min({1.0f, float(usable.w) * 0.95f / float(w), float(usable.h) * 0.95f / float(h)});
        // Both sides use one scale: 720x1280 on a usable area of 1920x800 gives s = 760/1280 =
        // 0.59375, hence 427x760. The lower bound of 1 keeps a tiny display from producing an
        // empty window.
        w = std::max(1, int(float(w) * s));
        h = std::max(1, int(float(h) * s));
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (config.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        log::Error(std::string("The window could not be opened: ") + SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    // A driver that refuses vsync may still work without it; RunFrame then paces itself by
    // sleeping.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        log::Error(std::string("No renderer for the window: ") + SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) log::Info(std::string("Renderer: ") + info.name);
    SDL_DisplayMode mode;
    // The display index is negative on error, so the first display is used instead. A rate of 0
    // means unknown, and the default of 60 stays.
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 && mode.refresh_rate > 0)
        refreshHz_ = mode.refresh_rate;
    UpdateScreenSize();

    services_.audio = MixerAudio::Open();
    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::string prefDir = options.prefDir;
#ifdef __EMSCRIPTEN__
    if (prefDir.empty()) prefDir = browser::kPrefDir;
#endif
    if (prefDir.empty()) prefDir = DefaultPrefDir();
    prefDir_ = prefDir;
    services_.data = std::make_unique<platform::DataFolder>(dataDir, &ReadWithSdl);
    services_.OpenFolders(dataDir, prefDir);
    // The system's own language list (on a phone the user's settings) decides the texts.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::vector<std::string> preferred;
        // The array ends with an entry whose language is null. Language "de" with country "DE"
        // becomes "de_DE"; without a country it stays "de".
        for (SDL_Locale* l = locales; l->language; ++l)
            preferred.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
        // The list is one allocation, freed only after its strings have been copied.
        SDL_free(locales);
        if (!preferred.empty() && services_.localisation) services_.localisation->Load(*services_.data, preferred);
    }
    services_.system = std::make_unique<SdlSystem>();
    services_.Install(engine_);

    drawer_ = std::make_unique<Renderer>(renderer_);
    model::FileText regular = ReadFont("DejaVuSans.ttf"), bold = ReadFont("DejaVuSans-Bold.ttf");
    if (!regular.found) log::Error("No font, text will not show: " + regular.error);
    drawer_->SetFonts(regular.found ? regular.text : "", bold.found ? bold.text : "");

#ifdef DOTPATH_WITH_IMGUI
    // The hook is looked at only here, so setting it after Init does not start ImGui.
    if (imguiFrame) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        // Without a file name ImGui neither reads nor writes its window layout.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForSDLRenderer(window_);
        ImGui_ImplSDLRenderer_Init(renderer_);
        imgui_ = true;
    }
#endif
    // Taken last, so that the time spent loading does not count as part of the first frame's step.
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

// Uses the renderer's output size in pixels, which on a high-density display is larger than the
// window's size. A failed or zero size leaves the old one in place.
void SdlPlatform::UpdateScreenSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) services_.screen.SetSize(w, h);
    redraw_ = true;
}

void SdlPlatform::SetTitle(const std::string& title) {
    if (!window_ || title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

// Finger ids are unique only within one touch device, so both ids must match. Returns -1 for an
// unknown finger unless create is set.
int SdlPlatform::FingerSlot(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i].used && fingers_[i].touch == touch && fingers_[i].finger == finger) return int(i);
    if (!create) return -1;
    // The lowest free id, so that a single finger (or the mouse) is always finger 0.
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (!fingers_[i].used) {
            // With fingers 0 and 1 down, lifting 0 and touching again gives 0 again, while 1 keeps
            // its id throughout.
            fingers_[i] = {touch, finger, true};
            return int(i);
        }
    fingers_.push_back({touch, finger, true});
    return int(fingers_.size()) - 1;
}

// The entry is only marked free, not erased: erasing would shift the indices that other held
// fingers use as ids.
void SdlPlatform::ReleaseFinger(int slot) { fingers_[size_t(slot)].used = false; }

void SdlPlatform::HandleEvent(const SDL_Event& e) {
#ifdef DOTPATH_WITH_IMGUI
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
#endif
    // now_ advances once a frame, so the time since that frame's counter is added to date the
    // event itself.
    const double now =
        double(SDL_GetPerformanceCounter() - lastCounter_) / double(SDL_GetPerformanceFrequency()) + now_;
    auto& touch = services_.touch;
    // SDL gives finger positions as fractions of the window, from 0 to 1; multiplying by these
    // turns them into screen pixels.
    const float sw = float(services_.screen.Width()), sh = float(services_.screen.Height());
    switch (e.type) {
        case SDL_QUIT:
            // Without a callback the request is granted at once.
            if (!onQuitRequest || onQuitRequest()) engine_.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreenSize();
            // With the left button held, a drag may go on outside the window, so the last position
            // stays valid.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK))
                mouseKnown_ = false;
            redraw_ = true;
            lastInput_ = now;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The textures' contents are gone after a reset; the drawer makes them again as the
            // next frame needs them.
            drawer_->DropTextures();
            redraw_ = true;
            break;
        case SDL_FINGERDOWN: {
            lastInput_ = now;
#ifdef DOTPATH_WITH_IMGUI
            // Leaving before a slot is made also silences the rest of this touch: its later motion
            // and release find no slot and are ignored.
            if (imgui_ && ImGui::GetIO().WantCaptureMouse) break;
#endif
            int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, true);
            touch.TouchBegan(id, {e.tfinger.x * sw, e.tfinger.y * sh});
            break;
        }
        case SDL_FINGERMOTION:
            lastInput_ = now;
            if (int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false); id >= 0)
                touch.TouchMoved(id, {e.tfinger.x * sw, e.tfinger.y * sh});
            break;
        case SDL_FINGERUP:
            lastInput_ = now;
            if (int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false); id >= 0) {
                // The touch ends before its slot is freed, so the id still belongs to this finger
                // when it is reported.
                touch.TouchEnded(id, {e.tfinger.x * sw, e.tfinger.y * sh});
                ReleaseFinger(id);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            lastInput_ = now;
            platform::Key key;
            // Auto-repeat is dropped, so a held key gives a single press. KeyOf must come before
            // any use of key, which it fills.
            if (e.key.repeat || !KeyOf(e.key.keysym.sym, key)) break;
#ifdef DOTPATH_WITH_IMGUI
            if (imgui_ && ImGui::GetIO().WantTextInput) break;
#endif
            if (e.type == SDL_KEYDOWN)
                services_.keyboard.Press(key);
            else
                services_.keyboard.Release(key);
            break;
        }
        case SDL_MOUSEMOTION:
            lastInput_ = now;
            mouse_ = {float(e.motion.x), float(e.motion.y)};
            mouseKnown_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            lastInput_ = now;
            mouse_ = {float(e.button.x), float(e.button.y)};
            mouseKnown_ = true;
            break;
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT: lastInput_ = now; break;  // the fingers come as finger events
        default: break;
    }
}

// Inactive or disabled animators do not count, so they cannot keep the loop from idling.
bool SdlPlatform::AnyAnimating() const {
    for (auto* a : engine_.FindObjectsOfType<platform::Animator>())
        if (a->IsActiveAndEnabled() && a->Animating()) return true;
    return false;
}

// Mixes in the bytes of the vertices and indices ImGui produced, so a panel that looks different
// wakes drawing even if the game's own list is unchanged.
uint64_t SdlPlatform::ImGuiHash() const {
#ifndef DOTPATH_WITH_IMGUI
    return 0;
#else
    const ImDrawData* d = ImGui::GetDrawData();
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    // No draw data exists before the first ImGui::Render; the starting value is returned then.
    if (!d) return h;
    for (int i = 0; i < d->CmdListsCount; ++i) {
        const ImDrawList* l = d->CmdLists[i];
        mix(l->VtxBuffer.Data, size_t(l->VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(l->IdxBuffer.Data, size_t(l->IdxBuffer.Size) * sizeof(ImDrawIdx));
    }
    return h;
#endif
}

bool SdlPlatform::RunFrame() {
    if (shutDown_ || !renderer_) return false;
    SDL_Event e;
#ifndef __EMSCRIPTEN__
    // In a browser the page's animation frames pace the loop; nothing may block.
    if (idle_ && SDL_WaitEventTimeout(&e, 100)) HandleEvent(e);
#endif
    while (SDL_PollEvent(&e)) HandleEvent(e);

    // Sampled after the events, so time spent waiting in idle is part of dt and game time keeps up
    // with the clock.
    const uint64_t counter = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    double dt = double(counter - lastCounter_) / freq;
    lastCounter_ = counter;
    // Takes the full step before it is capped below, so the input and idle timers follow real time
    // even after a stall.
    now_ += dt;
    // A stall (a dragged window, a debugger) must not become one huge game step.
    dt = std::min(dt, 0.25);

    // Runs ahead of the keyboard's BeginFrame and the tick, so input it injects is seen in the
    // same frame as the real events.
    if (beforeFrame) beforeFrame();
    services_.keyboard.BeginFrame();
    engine_.Tick(dt);
    if (options_.seconds > 0 && engine_.GetTime().unscaledTime >= options_.seconds) engine_.RequestQuit();

#ifdef DOTPATH_WITH_IMGUI
    if (imgui_) {
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // The back end polls the global mouse, which some X servers (Xvfb with synthetic input)
        // report late; the window's own mouse events are always current.
        if (mouseKnown_) ImGui::GetIO().MousePos = ImVec2(mouse_.x, mouse_.y);
        ImGui::NewFrame();
        imguiFrame();
        ImGui::Render();
    }
#endif

    list_.Build(engine_, services_.screen);
    // Multiplying spreads the panels' hash over the bits before it is combined with the list's;
    // without ImGui the list's hash is used alone.
    uint64_t hash = list_.Hash() ^ (imgui_ ? ImGuiHash() * 0x9e3779b97f4a7c15ull : 0);
    if (hash != lastHash_) lastChange_ = now_;
    // While not idle, each frame is drawn even if nothing changed; only idle frames can be
    // skipped.
    bool draw = !idle_ || redraw_ || hash != lastHash_;
    lastHash_ = hash;
    if (draw) {
        Render();
        SDL_RenderPresent(renderer_);
        redraw_ = false;
        // The negative start value marks that no frame has been shown, so this runs once.
        if (firstFrameMs_ < 0) {
            firstFrameMs_ = MsSinceProcessStart();
            log::Info("First frame drawn, ms after start: " + std::to_string(int(std::lround(firstFrameMs_))));
        }
#ifdef __EMSCRIPTEN__
        browser::FrameDrawn();
#endif
    }
#ifdef __EMSCRIPTEN__
    browser::SyncSettings(prefDir_);
#endif

    // With the last input at 10.0 s and the last change at 10.4 s, idling can begin after 11.4 s.
    // The animator search comes last because it walks the scene's objects and is skipped while an
    // earlier test fails.
    idle_ = allowIdle && now_ - lastInput_ > 1.0 && now_ - lastChange_ > 1.0 && !AnyAnimating();
#ifndef __EMSCRIPTEN__
    if (!idle_) {
        // Where vsync does not hold (virtual displays), sleep out the rest of the frame.
        double spent = double(SDL_GetPerformanceCounter() - counter) / freq, period = 1.0 / refreshHz_;
        // At 60 Hz the period is 16.7 ms: a frame done in 5 ms sleeps 11 ms. Where vsync holds,
        // presenting already used up most of the period, so a frame past 80% of it does not sleep
        // as well.
        if (spent < period * 0.8) SDL_Delay(Uint32((period - spent) * 1000));
    }
#endif
    return !engine_.QuitRequested();
}

void SdlPlatform::Render() {
    drawer_->Draw(list_);
#ifdef DOTPATH_WITH_IMGUI
    if (imgui_ && ImGui::GetDrawData()) {
        // ImGui works in window coordinates; the renderer's output may have more pixels.
        int ww = 0, wh = 0, ow = services_.screen.Width(), oh = services_.screen.Height();
        SDL_GetWindowSize(window_, &ww, &wh);
        // A 720x1280 window with 1440x2560 output pixels gets a scale of 2.
        if (ww > 0 && wh > 0) SDL_RenderSetScale(renderer_, float(ow) / float(ww), float(oh) / float(wh));
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        // The scale persists in the renderer, so without this reset the next game frame would be
        // drawn enlarged.
        SDL_RenderSetScale(renderer_, 1, 1);
    }
#endif
}

// Neither ticks the engine nor starts an ImGui frame, so the panels appear as they were last
// rendered.
void SdlPlatform::DrawFrame(bool present) {
    if (!renderer_) return;
    list_.Build(engine_, services_.screen);
    Render();
    if (present) SDL_RenderPresent(renderer_);
}

bool SdlPlatform::SaveScreenshot(const std::string& path) {
    if (!renderer_) return false;
    // The picture is drawn again from the scene: drawing changes nothing, so this is the last
    // frame; it is read back before a present makes the back buffer undefined.
    DrawFrame(false);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Four bytes a pixel, rows packed without padding, which is why the pitch is w * 4.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
        log::Error(std::string("The screen could not be read: ") + SDL_GetError());
        return false;
    }
    // Alpha is the fourth byte of each pixel in this format; whatever blending left there would
    // otherwise make parts of the picture see-through.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!WritePng(path, w, h, px.data(), w * 4)) {
        log::Error("The screenshot could not be written: " + path);
        return false;
    }
    return true;
}

void SdlPlatform::Shutdown() {
    if (shutDown_) return;
    // Set first, so a second call, including the destructor's, does nothing and RunFrame returns
    // false from here on.
    shutDown_ = true;
    if (!sdlStarted_) return;
    // Must come before any teardown, because it draws the scene again with the drawer, the fonts
    // and the ImGui data.
    if (renderer_ && !options_.screenshot.empty() && SaveScreenshot(options_.screenshot))
        log::Info("Screenshot saved: " + options_.screenshot);
    services_.Shutdown();
#ifdef DOTPATH_WITH_IMGUI
    // The back ends go before the context they are attached to, and while the window and renderer
    // still exist.
    if (imgui_) {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        imgui_ = false;
    }
#endif
    // The drawer holds textures and fonts, so it goes before the SDL renderer and before TTF_Quit.
    drawer_.reset();
    // Closes the mixer but keeps the audio object, which engine objects may still call. The cast
    // gives null for another kind of audio or none, and nothing is closed then.
    if (auto* mixer = dynamic_cast<MixerAudio*>(services_.audio.get())) mixer->Close();
    // The renderer belongs to the window, so it is destroyed first. Clearing both pointers makes
    // later DrawFrame and SaveScreenshot calls return early.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
    sdlStarted_ = false;
}

}  // namespace sdl
