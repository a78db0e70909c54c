#pragma once
// Writes a generated world as its level file: compact JSON under the settings' file name in a
// folder, through a write function the caller gives (the platform's data folder, or an atomic
// write to a plain folder), so that a failed write is reported and nothing is lost.
#include <functional>
#include <string>

#include "model/world.h"

namespace tools {

struct LevelFileWrite {
    std::string path;   // where it went, or was meant to go
    std::string error;  // "" after a good write
    bool Ok() const { return error.empty(); }
};

// path, text -> "" or the reason the write failed.
using WriteText = std::function<std::string(const std::string& path, const std::string& text)>;

LevelFileWrite WriteLevelFile(const std::string& path, const model::World& world, const WriteText& write);

// "dir/5x5-4_{n}.json" for "dir/5x5-4.json": the names tried, from n = 2, when a name is taken.
std::string NumberedName(const std::string& path, int n);

// Writes the world under path or, when anything of that name exists (a file, a link, even a
// broken one, a folder), under the first free NumberedName; never replaces anything, also when
// another program takes the name meanwhile. The file appears whole or not at all. `path` of the
// result is the name written.
LevelFileWrite WriteLevelFileKeeping(const std::string& path, const model::World& world);

}  // namespace tools
