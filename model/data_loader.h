#pragma once
// Level files: one World as JSON, the one place for the reader and the writer.
//
//   {"levels":[{"width":2,"height":2,"possibleSolutions":1,"minCurvesCount":2,
//     "cells":[{"row":0,"column":0,"wall":[false,false,true,false]},...],
//     "solution":[{"row":0,"column":0},...]}]}
//
// Reading: keys in any order, unknown keys ignored, an absent key leaves the field as a new record
// has it, any whitespace. Numbers must be integers that fit 32 bits, "wall" must hold exactly four
// booleans, the top level must be an object (one without "levels" is an empty world), nesting is
// limited to kMaxDepth. Anything else is a failed read: no world, and an error naming the file and,
// where known, the level and field. Levels, cells and solution points are numbered from 1 in
// errors, the way a designer counts them in a file.
//
// A file that reads must also make sense as boards (LevelProblem): a key given twice in one object,
// or a level that LevelProblem refuses, is a failed read too. A wall flagged on one of its two
// cells only is closed on both (MendOneSidedWalls), with a warning naming the cell.
//
// Writing: the compact form above, keys in that order, no whitespace; an absent solution is [].
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_source.h"
#include "model/world.h"

namespace model {

struct LoadResult {
    std::optional<World> world;         // set only when the whole file read well
    std::string error;                  // empty when world is set
    std::vector<std::string> warnings;  // what was mended on the way (a world was still read)

    bool ok() const { return world.has_value(); }
};

inline constexpr int kMaxDepth = 64;

// fileName only labels the errors.
LoadResult ParseWorld(std::string_view text, const std::string& fileName);
// The same reading by the full JSON parser alone, without the quick scanner that ParseWorld tries
// first on plain text. For tests and the fuzzer, which check that the two agree.
LoadResult ParseWorldGeneral(std::string_view text, const std::string& fileName);
std::string WriteWorld(const World& world);

// Why a level is no board, or "": width and height at least 1, cells tiling width x height
// exactly once, and a stored solution (when not empty) a covering path of orthogonal steps that
// crosses no wall (flagged on either cell).
std::string LevelProblem(const Level& level);
// Closes on both cells every wall that one of them flags: one rule for the game, the solver and the
// tools. Gives a line per mended wall. Does nothing to a level LevelProblem refuses.
std::vector<std::string> MendOneSidedWalls(Level& level);

// No state and no instances: whoever loads says where from.
class DataLoader {
public:
    DataLoader() = delete;

    // The world in source's file of that name. A missing or empty file gives no world.
    static LoadResult LoadData(DataSource& source, const std::string& fileName);
};

}  // namespace model
