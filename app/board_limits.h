#pragma once
// The boards the game can show: one unit a cell, the longer side across a phone's width. Past
// kMaxBoardSide cells a side the dots get smaller than a fingertip, and the scene's objects grow
// with the cell count, so a bigger level is refused where it is read rather than laid out.
#include <string>

#include "model/world.h"

namespace app {

inline constexpr int kMaxBoardSide = 16;

// "" when no level of the world is too large for a screen; otherwise the reason, naming the first
// level that is (numbered from 1). Boards that cannot be laid out at all are the board's to refuse.
inline std::string UnplayableReason(const model::World& world) {
    const auto& levels = world.Levels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int w = levels[i].Width(), h = levels[i].Height();
        if (w > kMaxBoardSide || h > kMaxBoardSide)
            return "level " + std::to_string(i + 1) + " is " + std::to_string(w) + " x " + std::to_string(h) +
                   ", larger than the game can show (at most " + std::to_string(kMaxBoardSide) + " x " +
                   std::to_string(kMaxBoardSide) + ")";
    }
    return "";
}

}  // namespace app
