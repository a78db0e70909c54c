/*
 * Compares, ranks and grades levels and records their solutions. Results are worked out from the
 * stored fields on each call, with nothing cached. The orderings go key by key through Cmp and
 * return at the first difference, so later keys only break ties.
 */
#include "model/level.h"

namespace model {
namespace {

int Cmp(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Accepts raw and shared cell pointers alike and copies the positions, so the solution does not
// depend on the cells afterwards.
template <class Moves>
std::vector<Coordinates> PositionsOf(const Moves& moves) {
    std::vector<Coordinates> solution;
    solution.reserve(moves.size());
    for (const auto& cell : moves) solution.emplace_back(cell->Row(), cell->Column());
    return solution;
}

}  // namespace

void Level::SetSolution(const std::vector<Cell*>& moves) { solution_ = PositionsOf(moves); }
void Level::SetSolution(const std::vector<CellPtr>& moves) { solution_ = PositionsOf(moves); }

bool Level::Equals(const Level& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    const auto& theirs = other.cells_;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const Cell& mine = *cells_[i];
        // Boards built the same way list their cells in the same order: try that place first.
        if (i < theirs.size() && mine.Equals(*theirs[i])) continue;
        bool found = false;
        for (const CellPtr& cell : theirs) {
            if (mine.Equals(*cell)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

Level::DIFFICULT Level::GetDifficult() const {
    const int s = possibleSolutions_;
    // Tested first because the next line would also catch 1. At the borders, 3 is HARD, 4 MEDIUM,
    // 25 EASY and 26 VERY_EASY.
    if (s == 1) return DIFFICULT::EXTREME;
    if (s < 4) return DIFFICULT::HARD;
    if (s < 11) return DIFFICULT::MEDIUM;
    if (s < 26) return DIFFICULT::EASY;
    return DIFFICULT::VERY_EASY;
}

int Level::GetWallCount() const {
    long long flags = 0;
    for (const CellPtr& cell : cells_) flags += cell->GetWallCount();
    return static_cast<int>(flags / 2);
}

int Level::CompareTo(const Level& other) const {
    if (int c = Cmp(GetSize(), other.GetSize())) return c;
    if (int c = Cmp(GetWallCount(), other.GetWallCount())) return c;
    // The operands are swapped so that more solutions sort first: 5 against 2 gives Cmp(2, 5),
    // which is -1.
    return Cmp(other.possibleSolutions_, possibleSolutions_);
}

int Level::CompareToDesc(const Level& level, const Level& other) {
    if (int c = Cmp(other.GetSize(), level.GetSize())) return c;
    if (int c = Cmp(other.GetWallCount(), level.GetWallCount())) return c;
    return Cmp(level.possibleSolutions_, other.possibleSolutions_);
}

int Level::CompareByMinCurvesAsc(const Level& level, const Level& other) {
    return Cmp(level.minCurvesCount_, other.minCurvesCount_);
}

int Level::CompareByMinCurvesDesc(const Level& level, const Level& other) {
    // On equal turns the larger board comes first, then more walls, then fewer solutions.
    if (int c = Cmp(other.minCurvesCount_, level.minCurvesCount_)) return c;
    return CompareToDesc(level, other);
}

std::string_view DifficultName(Level::DIFFICULT difficult) {
    switch (difficult) {
        case Level::DIFFICULT::EASY: return "EASY";
        case Level::DIFFICULT::MEDIUM: return "MEDIUM";
        case Level::DIFFICULT::HARD: return "HARD";
        case Level::DIFFICULT::EXTREME: return "EXTREME";
        case Level::DIFFICULT::VERY_EASY: return "VERY_EASY";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "?";
}

}  // namespace model
