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
// Writing: the compact form above, keys in that order, no whitespace; an absent solution is [].
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/data_source.h"
#include "model/world.h"

namespace model {

struct LoadResult {
    std::optional<World> world;  // set only when the whole file read well
    std::string error;           // empty when world is set

    bool ok() const { return world.has_value(); }
};

inline constexpr int kMaxDepth = 64;

// fileName only labels the errors.
LoadResult ParseWorld(std::string_view text, const std::string& fileName);
// The same reading by the full JSON parser alone, without the quick scanner that ParseWorld tries
// first on plain text. For tests and the fuzzer, which check that the two agree.
LoadResult ParseWorldGeneral(std::string_view text, const std::string& fileName);
std::string WriteWorld(const World& world);

// No state and no instances: whoever loads says where from.
class DataLoader {
public:
    DataLoader() = delete;

    // The world in source's file of that name. A missing or empty file gives no world.
    static LoadResult LoadData(DataSource& source, const std::string& fileName);
};

}  // namespace model
