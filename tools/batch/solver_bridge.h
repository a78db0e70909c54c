#pragma once
// Between the records (Grid, Level) and the solver core's plain boards.
#include <cstdint>
#include <optional>
#include <string>

#include "model/level.h"
#include "puzzle/solver.h"
#include "tools/batch/grid.h"

namespace tools {

solver::Board BoardOf(const Grid& grid);
// The level's walls; cells outside the board are ignored, a flag on either cell closes an edge.
solver::Board BoardOf(const model::Level& level);

// The frontier solver's default limit: half the smallest of the machine's memory, the process's
// address-space limit and its cgroup's memory.max (the rest of the program needs room too), so
// that a limited run ends in the solver's own error.
size_t DefaultMaxMemory();
// The same from given figures: 0 for a limit that is not set; cgroupMax is the text of
// memory.max ("max" or a number).
size_t DefaultMaxMemoryOf(uint64_t physicalBytes, uint64_t addressSpaceLimit, const std::string& cgroupMax);
// "" when the method can solve a board of that size within `maxMemory` bytes (as far as can be
// told before solving: the frontier's state tables are held to the limit while it runs), else
// why not.
std::string SolverLimit(int width, int height, solver::Method method, size_t maxMemory = DefaultMaxMemory());
// A size in bytes: a number with an optional K, M, G or T (powers of 1024); nullopt when bad.
std::optional<size_t> ParseBytes(const std::string& text);

// "enumerate", "frontier", "auto".
const char* MethodName(solver::Method method);
std::optional<solver::Method> ParseMethod(const std::string& name);

// The level file's possibleSolutions for a directed count: each path counted from both ends,
// halved; a count past the file's 32-bit field is capped at its largest value.
inline constexpr int kMaxStoredSolutions = 2147483647;
int64_t UndirectedCount(uint64_t directedCount);
bool FitsLevelFile(uint64_t directedCount);
int StoredSolutions(uint64_t directedCount);
bool FitsLevelFile(const solver::Count& directedCount);
int StoredSolutions(const solver::Count& directedCount);

}  // namespace tools
