#pragma once
// A board's grade as the player reads it, for the endless chooser and every level's caption.
#include <string>

#include "model/level.h"

namespace app {

// The grade in the player's language: "Warm-up", "Thinking", "Tricky", "Fiendish".
std::string GradeText(int grade);
// The grade of any level, a world's too (well under a millisecond at the game's sizes).
int GradeOfLevel(const model::Level& level);
// A level's caption with its grade below it ("5 × 5  ·  LEVEL 3 / 30", then "Tricky"); unchanged
// for a board without a covering path.
std::string WithGrade(const std::string& caption, int grade);

}  // namespace app
