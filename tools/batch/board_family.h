#pragma once
// Boards of one family: the same board up to mirror images and turns, or one that differs from it
// only by a wall moved, added or taken away. Such near-twins play alike, so a world holds one of
// each family. Boards are compared by their walls alone (as edges between neighbouring cells);
// the figures and the stored solution play no part.
#include <cstdint>
#include <string>
#include <vector>

#include "model/world.h"

namespace tools::family {

// The walls of a board as a set of edges in one orientation: bit e set when edge e carries a wall.
// Edges are numbered as the board is laid out in that orientation, so boards of one size compare
// bit for bit.
struct WallSet {
    int width = 0, height = 0;
    std::vector<uint64_t> bits;
    int count = 0;
};

// The walls of every orientation of the level (the orientations of the duplicate test: four, or
// eight on a square board), the level itself first. A wall flagged on either of its two cells
// counts.
std::vector<WallSet> WallSetsOf(const model::Level& level);

// True when b, in some orientation, has the same walls as a, or differs from it by one wall
// moved, added or taken away.
bool SameFamily(const std::vector<WallSet>& a, const model::Level& b);
// True when b, in some orientation, has exactly the walls of a.
bool SameBoard(const std::vector<WallSet>& a, const model::Level& b);

// Walks the list from the front: a level of the same family as an earlier level that stays goes.
// The order of the others stays.
void RemoveNearTwins(model::World& world);
// Every level whose board (up to mirrors and turns) is a board of other goes; the order stays.
void RemoveBoardsIn(model::World& world, const model::World& other);

// Every level whose stored solution repeats the solution of a level of other (up to mirror images,
// turns and direction, as the same-solution cleaning compares them) goes; the order stays. Lets
// one band of a world be chosen after another without a solution met twice.
void RemoveSolutionsIn(model::World& world, const model::World& other);

// A pair of levels (indices into one list, first < second) of the same family.
struct Twin {
    size_t first = 0, second = 0;
    bool same = false;  // the same board, not only a wall apart
};
std::vector<Twin> NearTwins(const model::World& world);

// The canonical text of a board up to mirrors and turns: the least of its orientations' walls.
// Two boards are the same up to symmetry exactly when their keys are equal.
std::string BoardKey(const model::Level& level);

}  // namespace tools::family
