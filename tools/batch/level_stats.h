#pragma once
// A plain-text summary of a level list for the curation command line: how many levels fall in each
// difficulty class, how the turns spread over the classes, and how many levels have each count of
// solutions.
#include <string>

#include "model/world.h"

namespace tools {

std::string StatsTable(const model::World& world);
// "very easy", "easy", "medium", "hard", "extreme": a difficulty class as a designer reads it.
const char* DifficultyWords(model::Level::DIFFICULT difficult);

}  // namespace tools
