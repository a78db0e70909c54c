#pragma once
// The kept-path walk: the first covering path in the search order with the fewest turns, found by
// asking at every step whether a choice can still be completed with that many. Its questions are
// short runs of the programme joined with the states the counting run stored.
#include <memory>
#include <vector>

#include "puzzle/frontier_programme.h"
#include "puzzle/solver.h"

namespace solver::frontier {

// Finds the first covering path in the search order whose turns equal a known fewest number,
// asking at every step whether a choice can still be completed with that many.
//
// The count's sweep and its opposite see the same line boundaries from both sides. For a head in
// line L a question takes the states on either side of that line with the prefix's cells taken
// out (those before L from one sweep, those after L from the other), runs line L from the smaller
// side with the head as a path end, and joins what comes out with the other side. The sides are
// kept: every question of one step takes out the same cells, and the taken cells only grow, so a
// side stays good until the path enters it; a run over the lines between brings it up to date.
class PathWalk {
public:
    PathWalk(const Board& board, Context& ctx);
    ~PathWalk();
    PathWalk(const PathWalk&) = delete;
    PathWalk& operator=(const PathWalk&) = delete;

    // The fewest turns the walk is after.
    void SetTarget(int target);
    // Takes the tables a plain run of sweep `kind` stored at every boundary, keeping what can serve
    // the target.
    void Adopt(int kind, std::vector<Frozen> tables);
    // The first cell, row by row, at which a covering path with target turns ends, or -1.
    int FirstStart();
    // The first covering path from `start` with target turns; `start` must admit one.
    std::vector<int> From(int start);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace solver::frontier
