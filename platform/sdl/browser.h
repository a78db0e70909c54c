#pragma once
// What the game needs of the browser beyond SDL (built with emscripten only): the frame loop
// driven by the browser's animation frames, the settings folder kept in IndexedDB, the
// browser's back gesture as the back key, and addresses opened in a new tab.
//
// The page's script (web/pre.js) mounts kPrefDir on IndexedDB and fills it before main() runs;
// SyncSettings writes it back whenever the settings file has changed.
#ifdef __EMSCRIPTEN__
#include <functional>
#include <string>

namespace sdl {
class SdlPlatform;

namespace browser {

inline constexpr const char kPrefDir[] = "/prefs";
// Where the page's data package is unpacked (web/game.cmake's --preload-file).
inline constexpr const char kDataDir[] = "/data";

// The page's size in CSS pixels.
void ViewportSize(int& width, int& height);
// Calls host.RunFrame() once per animation frame; after the last frame (a quit), `done`.
// Never returns, and the frames run after the callers' stack frames are gone (unwound, and
// with some ways of throwing their destructors run): `host` and all it reaches must live
// elsewhere.
void RunLoop(SdlPlatform& host, std::function<void()> done);
// Starts writing the settings folder to IndexedDB when the settings file changed since the
// last call.
void SyncSettings(const std::string& prefDir);
// Called after a frame has been drawn (the page marks the first board drawn).
void FrameDrawn();
bool OpenInNewTab(const std::string& url);

}  // namespace browser
}  // namespace sdl
#endif
