/*
 * Drives a generation run as a small state machine that Step advances until there is something to
 * wait for. A cycle draws a board, asks the index and, if need be, the level lists whether it was
 * met, then searches it from one start cell per call. SearchCell adds those searches into tally_,
 * and when the cells run out the board goes through Record into the accepted or discarded list.
 * Finish writes the accepted levels into world_ and closes the run.
 */
#include "tools/batch/generation_run.h"

#include <stdexcept>

#include "model/data_loader.h"
#include "tools/batch/level_grade.h"
#include "tools/batch/solver_bridge.h"

namespace tools {
using model::Level;

// The result is seeded with the tally's count and fewest turns, so the solver carries on from the
// earlier start cells and its totals replace the tally's instead of being added. When the solver
// throws, the tally keeps its former values.
CellSearch SearchCell(const Grid& grid, const solver::Board& board, int cell, solver::Method method, bool linkCheck,
                      SearchTally& tally, std::vector<Note>& notes) {
    solver::Result acc;
    acc.directedCount = tally.solutions;
    acc.minTurns = tally.minCurvesCount;
    try {
        solver::SearchFrom(board, cell, method, linkCheck, acc);
    } catch (const std::exception& e) {
        notes.push_back({Note::Kind::Error, std::string("Solver failed: ") + e.what()});
        return CellSearch::Failed;
    }
    // The second test looks at the count before this search, so once a board's count stands at the
    // maximum, later start cells don't repeat the warning.
    if (acc.saturated && tally.solutions != UINT64_MAX)
        notes.push_back({Note::Kind::Warning,
                         "Path count past 64 bits, held at its largest value: " + std::to_string(acc.directedCount)});
    tally.solutions = acc.directedCount;
    // The comparison is strict, so among paths with equally few turns the first one found stays.
    if (acc.minTurns < tally.minCurvesCount && !acc.keptPath.empty()) {
        tally.minCurvesCount = acc.minTurns;
        tally.solution.clear();
        tally.solution.reserve(acc.keptPath.size());
        // Path entries are row-major indices: on a board 5 wide, 7 is row 1, column 2.
        for (int i : acc.keptPath)
            tally.solution.push_back(grid.Cells()[size_t(i / grid.Width())][size_t(i % grid.Width())]);
        return CellSearch::Recorded;
    }
    return CellSearch::Added;
}

// The settings are copied, but the random source is kept as a pointer and must outlive the run.
GenerationRun::GenerationRun(const GenerationSettings& s, std::mt19937* random) : settings(s), random_(random) {}

GenerationProgress GenerationRun::Progress() const {
    GenerationProgress p = progress_;
    p.accepted = int(levels_.size());
    p.discarded = int(discarded_.size());
    p.finished = Finished();
    return p;
}

// The index answers first; only when it can't tell are the orientations compared with the levels
// in both lists.
bool GenerationRun::AlreadyBuilt(const Level& candidate) const {
    std::vector<Level> orientations = Orientations(candidate);
    switch (met_.Lookup(orientations)) {
        case AlreadyMetIndex::Answer::Met: return true;
        case AlreadyMetIndex::Answer::NotMet: return false;
        case AlreadyMetIndex::Answer::Unknown: break;
    }
    return MetInLists(orientations, levels_, discarded_);
}

// The index has to take the level before the move empties it. A recorded board is a new one, so
// the row of boards already met starts again at zero.
void GenerationRun::Record(Level level, bool accepted) {
    met_.Add(level);
    (accepted ? levels_ : discarded_).push_back(std::move(level));
    progress_.alreadyMetInRow = 0;
}

// SetLevels puts in the final accepted list, whatever printJson left in world_ before.
void GenerationRun::Finish() {
    world_.SetLevels(levels_);
    Say(Note::Kind::Info, "JSON: " + model::WriteWorld(world_));
    Say(Note::Kind::Info, "Generation complete!");
    phase_ = Phase::Finished;
}

GenerationRun::Event GenerationRun::Step() {
    // A phase that ends in break runs straight on into the next one; only a return hands control
    // back to the caller.
    for (;;) {
        switch (phase_) {
            case Phase::Finished: return Event::Finished;

            case Phase::Begin:
                // All counters are still zero here, so this ends a run whose limits are zero or
                // less before a board is drawn.
                done_ = Done() || progress_.alreadyMetInRow >= settings.maxTestWithoutResult;
                if (done_) {
                    Finish();
                    return Event::Finished;
                }
                phase_ = Phase::Cycle;
                break;

            case Phase::Cycle: {
                // Done reads this snapshot of the total, so a board recorded later in the cycle
                // counts only from the next cycle on.
                progress_.levelsCount = int(levels_.size());
                progress_.discardedCount = int(discarded_.size());
                progress_.totalLevelsCount = progress_.levelsCount + progress_.discardedCount;
                world_.Levels().clear();
                tally_ = {};
                // This must come before the grid is built: with more walls than edges, the
                // placement loop would not end.
                if (std::string problem = settings.BoardProblem(); !problem.empty()) {
                    Say(Note::Kind::Error, problem);
                    Say(Note::Kind::Error, "Generation stopped: the settings changed during the run");
                    Finish();
                    return Event::Finished;
                }
                grid_ = random_ ? std::make_shared<Grid>(settings.width, settings.height, settings.wallCount, *random_)
                                : std::make_shared<Grid>(settings.width, settings.height, settings.wallCount);
                ++progress_.boards;
                // Tested before this board is counted. With a limit of 100, the board after 100
                // met in a row sets done_: if it was met too, the run ends in AfterMet; if it is
                // new, done_ is worked out afresh once it is solved.
                if (progress_.alreadyMetInRow >= settings.maxTestWithoutResult) done_ = true;
                ++progress_.alreadyMetInRow;

                Level candidate(grid_->Width(), grid_->Height());
                for (const auto& row : grid_->Cells())
                    for (const auto& cell : row) candidate.Cells().push_back(cell);
                if (AlreadyBuilt(candidate)) {
                    ++progress_.alreadyMet;
                    phase_ = Phase::AfterMet;
                    return Event::AlreadyMet;
                }
                candidate_ = std::make_unique<Level>(std::move(candidate));
                board_ = BoardOf(*grid_);
                cell_ = 0;
                phase_ = Phase::Solving;
                break;
            }

            case Phase::AfterMet:
                if (done_) {
                    Finish();
                    return Event::Finished;
                }
                phase_ = Phase::Cycle;
                break;

            case Phase::Solving:
                // The step that searches the last cell still returns here; the board is sorted in
                // the next call.
                if (cell_ < board_.Cells()) {
                    CellSearch found =
                        SearchCell(*grid_, board_, cell_, settings.method, settings.withLinkCheck, tally_, notes_);
                    if (found == CellSearch::Failed) {
                        Say(Note::Kind::Error, "Generation stopped: the solver failed");
                        Finish();
                        return Event::Finished;
                    }
                    if (found == CellSearch::Recorded) ++records_;
                    ++cell_;
                    return Event::SearchedCell;
                }
                // The board is solved: one frame after its last start cell.
                if (tally_.solutions == 0) {
                    Record(std::move(*candidate_), false);
                } else {
                    // A second level object for the same board.
                    Level level(grid_->Width(), grid_->Height());
                    for (const auto& row : grid_->Cells())
                        for (const auto& cell : row) level.Cells().push_back(cell);
                    // A count past the file's field is stored capped; the save says so once.
                    level.SetPossibleSolutions(StoredSolutions(tally_.solutions));
                    level.SetSolution(tally_.solution);
                    level.SetMinCurvesCount(tally_.minCurvesCount);
                    // Grading is skipped when the range covers all grades, since the answer could
                    // not change.
                    const bool graded = !settings.grades.Filters() || settings.grades.Holds(GradeLevel(level).grade);
                    Record(std::move(level), tally_.minCurvesCount >= settings.minCurvesAccepted && graded);
                }
                candidate_.reset();
                done_ = Done();
                // The cycle's start clears this list again, so the accepted levels don't pile up
                // twice.
                if (settings.printJson) {
                    world_.Levels().insert(world_.Levels().end(), levels_.begin(), levels_.end());
                    Say(Note::Kind::Info, "JSON: " + model::WriteWorld(world_));
                }
                if (done_) {
                    Finish();
                    return Event::Finished;
                }
                phase_ = Phase::Cycle;
                break;
        }
    }
}

}  // namespace tools
