#pragma once
// A plain window that tells the player why the game cannot start (no data folder, no world to
// play): a person who started the game from a menu sees no terminal.
#include <string>

namespace sdl {

// Shows `text` until the window is closed, a key is pressed or the mouse clicked, or `seconds`
// pass (0: no limit). Draws with the system's font, else the one in `fontFolder`. Returns at
// once on a display that cannot be seen (SDL's dummy and offscreen drivers). False when no
// window could be opened.
bool ShowProblemWindow(const std::string& title, const std::string& text, const std::string& fontFolder,
                       double seconds = 0);

}  // namespace sdl
