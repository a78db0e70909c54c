/*
 * Compares boards by the walls between neighbouring cells, held as bit sets, to find or drop
 * repeated and nearly repeated levels. WallsOf numbers the edges and sets their bits, WallSetsOf
 * does so for every orientation of one board, and AnyOrientation matches those against the other
 * board as it lies. Near-twins are tested pair by pair, while boards shared by two worlds are
 * found through BoardKey, one text per board.
 */
#include "tools/batch/board_family.h"

#include <algorithm>
#include <bit>
#include <unordered_set>

#include "tools/batch/already_met.h"

namespace tools::family {
using model::Level;

namespace {

// Edge numbers of a w x h board: the wall right of (r, c) is r * (w - 1) + c; the wall below
// (r, c) comes after all of those, h * (w - 1) + r * w + c.
WallSet WallsOf(const Level& level) {
    WallSet s;
    s.width = level.Width();
    s.height = level.Height();
    const int w = s.width, h = s.height;
    // On a board 3 wide and 2 high, edges 0 to 3 are walls to the right and 4 to 6 walls below;
    // the wall under (0, 1) is 2 * 2 + 0 * 3 + 1 = 5.
    const int64_t edges = int64_t(h) * std::max(w - 1, 0) + int64_t(std::max(h - 1, 0)) * w;
    s.bits.assign(size_t((std::max<int64_t>(edges, 0) + 63) / 64), 0);
    auto set = [&](int64_t e) {
        uint64_t& word = s.bits[size_t(e / 64)];
        const uint64_t bit = uint64_t(1) << (e % 64);
        // Both cells of an edge may flag its wall; it counts once.
        if (!(word & bit)) ++s.count;
        word |= bit;
    };
    for (const model::CellPtr& cell : level.Cells()) {
        const int r = cell->Row(), c = cell->Column();
        if (r < 0 || r >= h || c < 0 || c >= w) continue;
        if (cell->HasWall(model::kRight) && c + 1 < w) set(int64_t(r) * (w - 1) + c);
        if (cell->HasWall(model::kLeft) && c > 0) set(int64_t(r) * (w - 1) + c - 1);
        if (cell->HasWall(model::kBottom) && r + 1 < h) set(int64_t(h) * (w - 1) + int64_t(r) * w + c);
        if (cell->HasWall(model::kTop) && r > 0) set(int64_t(h) * (w - 1) + int64_t(r - 1) * w + c);
    }
    return s;
}

// Walls of a not in b, and of b not in a.
std::pair<int, int> Difference(const WallSet& a, const WallSet& b) {
    int onlyA = 0, onlyB = 0;
    // Both sets need equally many words, which AnyOrientation checks before calling.
    for (size_t i = 0; i < a.bits.size(); ++i) {
        onlyA += std::popcount(a.bits[i] & ~b.bits[i]);
        onlyB += std::popcount(b.bits[i] & ~a.bits[i]);
    }
    return {onlyA, onlyB};
}

template <class Close>
bool AnyOrientation(const std::vector<WallSet>& a, const Level& b, Close close) {
    const WallSet walls = WallsOf(b);
    for (const WallSet& o : a) {
        if (o.width != walls.width || o.height != walls.height || o.bits.size() != walls.bits.size()) continue;
        // The counts differ by onlyA - onlyB, so a gap above 1 already fails both tests used here;
        // a looser test would lose matches at this line.
        if (std::abs(o.count - walls.count) > 1) continue;
        auto [onlyA, onlyB] = Difference(o, walls);
        if (close(onlyA, onlyB)) return true;
    }
    return false;
}

}  // namespace

std::vector<WallSet> WallSetsOf(const Level& level) {
    std::vector<WallSet> out;
    for (const Level& o : Orientations(level)) out.push_back(WallsOf(o));
    return out;
}

bool SameFamily(const std::vector<WallSet>& a, const Level& b) {
    // A moved wall gives 1 and 1, an added or removed one 0 and 1 or 1 and 0.
    return AnyOrientation(a, b, [](int onlyA, int onlyB) { return onlyA <= 1 && onlyB <= 1; });
}

bool SameBoard(const std::vector<WallSet>& a, const Level& b) {
    return AnyOrientation(a, b, [](int onlyA, int onlyB) { return onlyA == 0 && onlyB == 0; });
}

// Levels are compared only with those kept. Given boards with no wall, wall e, and walls e and f,
// in that order, the second goes but the third stays, being two walls from the first.
void RemoveNearTwins(model::World& world) {
    std::vector<Level> kept;
    std::vector<std::vector<WallSet>> keptWalls;
    for (Level& level : world.Levels()) {
        bool twin = false;
        for (const auto& walls : keptWalls)
            if (SameFamily(walls, level)) {
                twin = true;
                break;
            }
        if (twin) continue;
        // The walls must be read before the level is moved from below.
        keptWalls.push_back(WallSetsOf(level));
        kept.push_back(std::move(level));
    }
    world.Levels() = std::move(kept);
}

void RemoveBoardsIn(model::World& world, const model::World& other) {
    std::unordered_set<std::string> keys;
    for (const Level& l : other.Levels()) keys.insert(BoardKey(l));
    std::erase_if(world.Levels(), [&](const Level& l) { return keys.count(BoardKey(l)) > 0; });
}

void RemoveSolutionsIn(model::World& world, const model::World& other) {
    std::erase_if(world.Levels(), [&](const Level& l) {
        for (const Level& o : other.Levels())
            if (o.HasSameSolution(l)) return true;
        return false;
    });
}

std::vector<Twin> NearTwins(const model::World& world) {
    const auto& levels = world.Levels();
    std::vector<Twin> out;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::vector<WallSet> walls = WallSetsOf(levels[i]);
        // Starting at i + 1 reports each pair once, with first < second.
        for (size_t j = i + 1; j < levels.size(); ++j)
            if (SameFamily(walls, levels[j])) out.push_back({i, j, SameBoard(walls, levels[j])});
    }
    return out;
}

std::string BoardKey(const Level& level) {
    std::string best;
    for (const WallSet& s : WallSetsOf(level)) {
        std::string key = std::to_string(s.width) + "x" + std::to_string(s.height) + ":";
        // The size keeps apart boards whose words agree: 3 x 2 and 2 x 3 both have 7 edges.
        for (uint64_t word : s.bits)
            for (int byte = 0; byte < 8; ++byte) key.push_back(char((word >> (8 * byte)) & 0xff));
        if (best.empty() || key < best) best = std::move(key);
    }
    return best;
}

}  // namespace tools::family
