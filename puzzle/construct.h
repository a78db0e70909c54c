#pragma once
// Boards made to order instead of drawn at random and sifted: draw a random covering path, wall
// edges the path does not use until the solver counts no more than the wanted number of covering
// paths, and optionally take away every wall that is not needed for that (fewer walls, a harder
// board). The result is a level record like any other, its figures and kept path from the solver.
//
// Engine-free. The work is split into steps of bounded size (a batch of path moves, or one solver
// search from one start cell), so a caller can spread it over frames with a time budget; Construct
// does it all in one call. The same options, seed included, give the same board on every platform.
//
// A grade range (puzzle/grader.h) makes board after board, the chain going on from the last path,
// until one falls in it; grading a board is one step.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/level.h"
#include "puzzle/grader.h"
#include "puzzle/rng.h"
#include "puzzle/solver.h"

namespace tools {

struct ConstructOptions {
    int width = 6;
    int height = 6;
    int minTurns = 0;           // the board's fewest-turn covering path must have at least this many
    int maxSolutions = 1;       // 1: exactly one covering path; k: at most k (a path and its reverse once)
    bool minimalWalls = false;  // take away every wall the bound above does not need
    uint64_t seed = 0;
    // The grades a board may have; the whole range (the default) grades nothing.
    int minGrade = solver::kGradeWalkable;
    int maxGrade = solver::kGradeNested;
    int maxAttempts = 400;  // boards made before a grade range is given up
    bool Graded() const { return minGrade > solver::kGradeWalkable || maxGrade < solver::kGradeNested; }
};

// "" when a board can be made with these options, else why not.
std::string CheckConstructOptions(const ConstructOptions& options);

// The seed of board `index` of a stream: endless play makes board after board from one seed.
uint64_t StreamSeed(uint64_t seed, uint64_t index);
// The seed of the daily board of a calendar date (the UTC date, so everyone gets the same board).
uint64_t DailySeed(int year, int month, int day);

struct ConstructStats {
    int64_t pathMoves = 0;  // moves of the random path's chain
    int pathRedraws = 0;    // chain runs added because the path had too few turns
    int tests = 0;          // boards whose count was checked against the bound
    int searches = 0;       // solver searches from one start cell
    int solves = 0;         // whole-board solves
    int wallsAdded = 0;     // walls when the bound was first met
    int wallsRemoved = 0;   // of those, taken away again as not needed
    int attempts = 1;       // boards made, the last included (more than 1 only with a grade range)
};

class Constructor {
public:
    enum class Phase { DrawPath, AddWalls, RemoveWalls, Record, Grade, Done, Failed };

    // Options that CheckConstructOptions refuses end in Failed at once, with its message.
    explicit Constructor(const ConstructOptions& options);

    // One bounded piece of work. False once the construction has ended (Done or Failed).
    bool Step();
    // Steps until the construction ends or about budgetMs of wall-clock time is spent; a step is
    // not started when the previous one suggests it would not fit. True once ended.
    bool RunFor(double budgetMs);
    // For callers with a frame to keep: every step searches from one start cell at most, never
    // the whole board at once. The longest step gets much shorter and the whole somewhat longer
    // (see the benchmark). Off by default. Only the time changes, never the board.
    void SetShortSteps(bool on) { shortSteps_ = on; }

    Phase CurrentPhase() const { return phase_; }
    bool Finished() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
    bool Failed() const { return phase_ == Phase::Failed; }
    const std::string& Error() const { return error_; }
    // The board, once Done.
    const std::optional<model::Level>& Result() const { return level_; }
    // The board's grade, once Done with a grade range (nothing without one).
    const std::optional<solver::Grade>& ResultGrade() const { return grade_; }
    const ConstructStats& Stats() const { return stats_; }
    const ConstructOptions& Options() const { return options_; }
    // The covering path drawn (cells r * width + c), once the DrawPath phase is over.
    const std::vector<int>& DrawnPath() const { return path_; }

private:
    struct Edge {
        int cell;
        int side;  // 1 right or 2 bottom
    };

    void Fail(std::string message);
    void StepDraw();
    void FinishDraw();
    void BeginTest(const std::vector<int>& walls);
    void StepTest();
    void OnTested(bool good);
    void NextGrowProbe();
    void NextPruneCandidate();
    void BeginRecord();
    void StepRecord();
    void StepGrade();
    void Restart();
    solver::Board BoardWith(const std::vector<int>& walls) const;

    ConstructOptions options_;
    Phase phase_ = Phase::DrawPath;
    std::string error_;
    Rng rng_;
    ConstructStats stats_;
    int cells_ = 0;

    // DrawPath: the chain's path and each cell's place in it.
    std::vector<int> path_;
    std::vector<int> place_;
    int64_t movesLeft_ = 0;
    int turnChecks_ = 0;

    // AddWalls: candidate edges in random order; the bound holds with the first hi_ walled and
    // fails with the first lo_ (-1: not yet known). Probes step down from the top, doubling.
    std::vector<Edge> edges_;
    std::vector<int> order_;
    int lo_ = -1, hi_ = 0, stride_ = 1, probe_ = 0;
    bool galloping_ = true;

    // RemoveWalls: the walls kept so far and the ones still to try.
    std::vector<int> walls_;
    std::vector<int> toTry_;
    size_t tryIndex_ = 0;
    std::vector<int> trial_;

    // The test of one board against the bound: searches from one start cell at a time.
    solver::Board board_;
    struct Start {
        int cell;
        bool inCount;  // one of the cells whose paths together give the count
    };
    std::vector<Start> starts_;
    size_t startIndex_ = 0;
    solver::Result acc_;
    double testSearchMs_ = 0;  // spent on this test's single-cell searches
    double solveMs_ = 0;       // what a whole-board solve has lately cost (0: not yet known)
    std::optional<solver::Result> goodResult_;
    uint64_t knownCount_ = 0;  // covering paths of the last board that met the bound, path and reverse once
    bool shortSteps_ = false;
    int recordCell_ = 0;  // the solve of the last board that met the bound
    bool evenCells_ = true;

    std::optional<model::Level> level_;
    std::optional<solver::Grade> grade_;
};

// The whole construction in one call: the board, or nothing and the reason in *error.
std::optional<model::Level> Construct(const ConstructOptions& options, std::string* error = nullptr);

}  // namespace tools
