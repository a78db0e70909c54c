#ifdef __EMSCRIPTEN__
#include "platform/sdl/browser.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/settings_store.h"

namespace sdl::browser {
namespace {

struct Loop {
    SdlPlatform* host = nullptr;
    std::function<void()> done;
    std::vector<float> frameMs;  // work per frame, for the page's measurements
    size_t next = 0;
};
Loop g_loop;
constexpr size_t kKeptFrames = 4096;

void OneFrame() {
    const double start = emscripten_get_now();
    const bool more = g_loop.host->RunFrame();
    const float ms = float(emscripten_get_now() - start);
    if (g_loop.frameMs.size() < kKeptFrames)
        g_loop.frameMs.push_back(ms);
    else
        g_loop.frameMs[g_loop.next++ % kKeptFrames] = ms;
    if (more) return;
    emscripten_cancel_main_loop();
    auto done = std::move(g_loop.done);
    g_loop.host = nullptr;
    if (done) done();
    // The settings were flushed by the shutdown; they are stored, and the page says goodbye.
    EM_ASM({
        if (Module.syncSettings) Module.syncSettings();
        if (Module.onQuit) Module.onQuit();
    });
}

}  // namespace

void ViewportSize(int& width, int& height) {
    width = EM_ASM_INT({ return window.innerWidth | 0; });
    height = EM_ASM_INT({ return window.innerHeight | 0; });
}

void RunLoop(SdlPlatform& host, std::function<void()> done) {
    g_loop.host = &host;
    g_loop.done = std::move(done);
    // 0 frames per second: the browser's animation frames. This leaves main by a thrown
    // exception, and this never returns.
    emscripten_set_main_loop(OneFrame, 0, true);
}

void SyncSettings(const std::string& prefDir) {
    static long long lastStamp = -1;
    struct stat st {};
    const std::string file = prefDir + "/settings.txt";
    long long stamp = stat(file.c_str(), &st) == 0
                          ? (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec + st.st_size
                          : 0;
    if (lastStamp < 0) {
        lastStamp = stamp;
        return;
    }
    if (stamp == lastStamp) return;
    lastStamp = stamp;
    EM_ASM({
        if (Module.syncSettings) Module.syncSettings();
    });
}

void FrameDrawn() {
    EM_ASM({
        if (Module.onFrameDrawn) Module.onFrameDrawn();
    });
}

bool OpenInNewTab(const std::string& url) {
    return EM_ASM_INT(
               {
                   var w = window.open(UTF8ToString($0), "_blank", "noopener");
                   return w ? 1 : 0;
               },
               url.c_str()) != 0;
}

}  // namespace sdl::browser

// Called by the page: the browser's back gesture, and the work times of the last frames.
extern "C" {
EMSCRIPTEN_KEEPALIVE void dotpath_web_back() {
    if (!sdl::browser::g_loop.host) return;
    auto& keys = sdl::browser::g_loop.host->Services().keyboard;
    keys.Press(platform::Key::Back);
    keys.Release(platform::Key::Back);
}

// The page is being hidden (another tab or app, a reload, a close): what was set without a
// save is written now and stored at once, since hidden pages get no more frames.
EMSCRIPTEN_KEEPALIVE void dotpath_web_flush() {
    if (!sdl::browser::g_loop.host) return;
    if (auto& settings = sdl::browser::g_loop.host->Services().settings) settings->Save();
    EM_ASM({
        if (Module.syncSettings) Module.syncSettings();
    });
}

EMSCRIPTEN_KEEPALIVE const char* dotpath_web_frame_times(int reset) {
    static std::string text;
    auto& loop = sdl::browser::g_loop;
    text.clear();
    for (float ms : loop.frameMs) text += std::to_string(ms) + ",";
    if (reset) {
        loop.frameMs.clear();
        loop.next = 0;
    }
    return text.c_str();
}
}
#endif
