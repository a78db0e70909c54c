// Mirror images and turns of a level's board and of its solution, and the same-solution test.
#include <cstdint>

#include "model/level.h"

namespace model {
namespace {

// n - 1 - x in two's complement: positions read from a file may be any 32-bit value, and the
// mirror of such a value must wrap the same way in every operation rather than overflow.
int Mirror(int n, int x) {
    return static_cast<int>(static_cast<std::uint32_t>(n) - 1u - static_cast<std::uint32_t>(x));
}

// Position maps, (r, c) with the board's W and H. The quarter turns take the side from W alone.
struct Pos {
    int r, c;
};
// Function objects rather than functions, so that the chains below inline.
constexpr auto MapH = [](int w, int, int r, int c) { return Pos{r, Mirror(w, c)}; };
constexpr auto MapV = [](int, int h, int r, int c) { return Pos{Mirror(h, r), c}; };
constexpr auto MapCW = [](int w, int, int r, int c) { return Pos{c, Mirror(w, r)}; };
constexpr auto MapACW = [](int w, int, int r, int c) { return Pos{Mirror(w, c), r}; };

// New side s takes the input's flag of side from[s].
using SideMap = std::array<int, 4>;
constexpr SideMap kWallsH = {0, 3, 2, 1};
constexpr SideMap kWallsV = {2, 1, 0, 3};
constexpr SideMap kWallsCW = {3, 0, 1, 2};
constexpr SideMap kWallsACW = {1, 2, 3, 0};

template <class PosMap>
Level BoardSymmetry(const Level& level, PosMap map, const SideMap& from) {
    Level result(level.Width(), level.Height());
    result.SetPossibleSolutions(level.PossibleSolutions());
    auto& cells = result.Cells();
    cells.reserve(level.Cells().size());
    const int w = level.Width(), h = level.Height();
    for (const CellPtr& cell : level.Cells()) {
        const Pos p = map(w, h, cell->Row(), cell->Column());
        const auto& old = cell->Wall();
        cells.push_back(std::make_shared<Cell>(
            p.r, p.c, std::array<bool, 4>{old[from[0]], old[from[1]], old[from[2]], old[from[3]]}));
    }
    return result;
}

template <class PosMap>
Level SolutionSymmetry(const Level& level, PosMap map) {
    Level result(level.Width(), level.Height());
    std::vector<Coordinates> mapped;
    if (level.Solution()) {
        mapped.reserve(level.Solution()->size());
        const int w = level.Width(), h = level.Height();
        for (const Coordinates& point : *level.Solution()) {
            const Pos p = map(w, h, point.Row(), point.Column());
            mapped.emplace_back(p.r, p.c);
        }
    }
    result.SetSolution(std::move(mapped));
    return result;
}

}  // namespace

Level Level::FlipHorizontal(const Level& level) { return BoardSymmetry(level, MapH, kWallsH); }
Level Level::FlipVertical(const Level& level) { return BoardSymmetry(level, MapV, kWallsV); }
Level Level::TrasposeClockwise(const Level& level) { return BoardSymmetry(level, MapCW, kWallsCW); }
Level Level::TrasposeUnClockwise(const Level& level) { return BoardSymmetry(level, MapACW, kWallsACW); }

Level Level::FlipSolutionHorizontal() const { return SolutionSymmetry(*this, MapH); }
Level Level::FlipSolutionVertical() const { return SolutionSymmetry(*this, MapV); }
Level Level::TrasposeSolutionClockwise() const { return SolutionSymmetry(*this, MapCW); }
Level Level::TrasposeSolutionUnclockwise() const { return SolutionSymmetry(*this, MapACW); }

template <class Map>
bool Level::CheckSameSolutionDirect(const std::vector<Coordinates>& other, Map map) const {
    const std::vector<Coordinates>& mine = *solution_;
    const std::size_t n = mine.size();
    if (n == 0 || other.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Pos p = map(other[i].Row(), other[i].Column());
        if (mine[i].Row() != p.r || mine[i].Column() != p.c) return false;
    }
    return true;
}

template <class Map>
bool Level::CheckSameSolutionReverse(const std::vector<Coordinates>& other, Map map) const {
    const std::vector<Coordinates>& mine = *solution_;
    const std::size_t n = mine.size();
    if (n == 0 || other.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinates& q = other[n - 1 - i];
        const Pos p = map(q.Row(), q.Column());
        if (mine[i].Row() != p.r || mine[i].Column() != p.c) return false;
    }
    return true;
}

bool Level::HasSameSolution(const Level& other) const {
    if (!solution_ || !other.solution_) return false;
    const std::vector<Coordinates>& theirs = *other.solution_;
    if (solution_->empty() || theirs.size() != solution_->size()) return false;

    // Every mapped copy of other's solution carries other's width and height, so a chain of maps
    // is the composition of the single maps with those same W and H.
    const int w = other.width_, h = other.height_;
    auto same = [&](auto map) { return CheckSameSolutionDirect(theirs, map) || CheckSameSolutionReverse(theirs, map); };
    auto chain = [w, h](auto... maps) {
        return [w, h, maps...](int r, int c) {
            Pos p{r, c};
            ((p = maps(w, h, p.r, p.c)), ...);
            return p;
        };
    };
    auto identity = [](int, int, int r, int c) { return Pos{r, c}; };

    if (same(chain(identity)) || same(chain(MapH)) || same(chain(MapV)) || same(chain(MapH, MapV))) return true;
    if (width_ != height_) return false;
    return same(chain(MapCW)) || same(chain(MapCW, MapH)) || same(chain(MapCW, MapV)) ||
           same(chain(MapCW, MapH, MapV)) || same(chain(MapACW)) || same(chain(MapACW, MapH)) ||
           same(chain(MapACW, MapV)) || same(chain(MapACW, MapH, MapV));
}

}  // namespace model
