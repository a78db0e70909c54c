#pragma once
// One puzzle: a board of cells with walls, the solver's figures and, once recorded, a solution.
//
// Copying a Level copies its cell list but shares the Cell records (CellPtr); the solution is
// copied. Board symmetries build fresh cells that share nothing with their input.
#include <optional>
#include <string_view>
#include <vector>

#include "model/cell.h"
#include "model/coordinates.h"

namespace model {

class Level {
public:
    // The values are not in order of difficulty: VERY_EASY comes last.
    enum class DIFFICULT : int { EASY = 0, MEDIUM = 1, HARD = 2, EXTREME = 3, VERY_EASY = 4 };

    using Solution_t = std::optional<std::vector<Coordinates>>;

    Level() = default;
    Level(int width, int height) : width_(width), height_(height) {}

    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    int PossibleSolutions() const { return possibleSolutions_; }
    void SetPossibleSolutions(int count) { possibleSolutions_ = count; }
    int MinCurvesCount() const { return minCurvesCount_; }
    void SetMinCurvesCount(int count) { minCurvesCount_ = count; }
    // Never holds null pointers.
    const std::vector<CellPtr>& Cells() const { return cells_; }
    std::vector<CellPtr>& Cells() { return cells_; }
    void SetCells(std::vector<CellPtr> cells) { cells_ = std::move(cells); }
    // Absent (nullopt) until a solution is recorded.
    const Solution_t& Solution() const { return solution_; }
    Solution_t& Solution() { return solution_; }
    bool HasSolution() const { return solution_.has_value(); }
    void ClearSolution() { solution_.reset(); }

    // Records a path of cells as the solution: one new Coordinates per cell, in order. An empty
    // path records an empty solution, not an absent one.
    void SetSolution(const std::vector<Cell*>& moves);
    void SetSolution(const std::vector<CellPtr>& moves);
    // Records a solution given as positions.
    void SetSolution(std::vector<Coordinates> solution) { solution_ = std::move(solution); }

    // Same width and height, and every cell of this level equals some cell of other's; cell order,
    // the counts and the solution play no part.
    bool Equals(const Level& other) const;
    DIFFICULT GetDifficult() const;
    // Walls on the board: each wall is flagged on both of its cells, so half the flags, rounded down.
    int GetWallCount() const;
    // width × height; wraps rather than overflows for absurd sizes read from a file.
    int GetSize() const { return static_cast<int>(static_cast<long long>(width_) * height_); }

    // Three-way comparisons giving -1, 0 or 1.
    // Smaller boards, then fewer walls, then more solutions first.
    int CompareTo(const Level& other) const;
    // The exact reverse of CompareTo.
    static int CompareToDesc(const Level& level, const Level& other);
    // Fewer turns first, nothing else.
    static int CompareByMinCurvesAsc(const Level& level, const Level& other);
    // More turns first, ties by CompareToDesc.
    static int CompareByMinCurvesDesc(const Level& level, const Level& other);

    // The same orders as strict "less than" predicates for std::sort.
    static bool LessCompareTo(const Level& a, const Level& b) { return a.CompareTo(b) < 0; }
    static bool LessCompareToDesc(const Level& a, const Level& b) { return CompareToDesc(a, b) < 0; }
    static bool LessByMinCurvesAsc(const Level& a, const Level& b) { return CompareByMinCurvesAsc(a, b) < 0; }
    static bool LessByMinCurvesDesc(const Level& a, const Level& b) { return CompareByMinCurvesDesc(a, b) < 0; }

    // Board symmetries: a new level holding level's cells mirrored or turned, each cell's wall
    // flags turned with it. Width, height and possibleSolutions are copied (also by the quarter
    // turns), minCurvesCount is 0, no solution, cells in the input's order with no neighbours.
    // Quarter turns are for square levels only. Static, so both Level::FlipHorizontal(l) and
    // l.FlipHorizontal(l) read as callers expect.
    static Level FlipHorizontal(const Level& level);
    static Level FlipVertical(const Level& level);
    static Level TrasposeClockwise(const Level& level);
    static Level TrasposeUnClockwise(const Level& level);

    // Solution symmetries: a new level with only this level's width, height and its solution
    // mapped point by point (an absent solution maps to an empty one). They chain:
    // FlipSolutionHorizontal().FlipSolutionVertical() is the half turn.
    Level FlipSolutionHorizontal() const;
    Level FlipSolutionVertical() const;
    Level TrasposeSolutionClockwise() const;
    Level TrasposeSolutionUnclockwise() const;

    // True when other's solution, under some mirror image or turn of the board (all eight when
    // this level is square, four otherwise) and in either direction, equals this solution.
    // Empty or absent solutions, and solutions of different lengths, are never the same.
    bool HasSameSolution(const Level& other) const;

private:
    // Point-by-point tests of this solution against other's solution seen through map (one of
    // the mirror images or turns), forwards and backwards. Mapping on the fly gives the same
    // answers as building the mapped copies, without allocating them.
    template <class Map>
    bool CheckSameSolutionDirect(const std::vector<Coordinates>& other, Map map) const;
    template <class Map>
    bool CheckSameSolutionReverse(const std::vector<Coordinates>& other, Map map) const;

    int width_ = 0;
    int height_ = 0;
    int possibleSolutions_ = 0;
    int minCurvesCount_ = 0;
    std::vector<CellPtr> cells_;
    Solution_t solution_;
};

// "EASY", "MEDIUM", "HARD", "EXTREME", "VERY_EASY".
std::string_view DifficultName(Level::DIFFICULT difficult);

}  // namespace model
