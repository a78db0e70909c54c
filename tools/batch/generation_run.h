#pragma once
// A generation run as a stepper: builds random boards, drops those already met in a mirror image
// or turn, solves the others one start cell per step, sorts each solved board into the accepted
// levels or the discarded boards, and ends when a stop rule holds. Each Step runs up to the next
// point where the designer's tool waits a frame (after a board already met, after each start
// cell); what it has to say comes out as notes and a progress record, so the same run serves the
// generator component and the command line.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/level.h"
#include "model/world.h"
#include "puzzle/solver.h"
#include "tools/batch/already_met.h"
#include "tools/batch/generation_settings.h"
#include "tools/batch/grid.h"

namespace tools {

struct Note {
    enum class Kind { Info, Warning, Error };
    Kind kind = Kind::Info;
    std::string text;
};

// What the search of one board has found so far.
struct SearchTally {
    uint64_t solutions = 0;  // directed covering paths
    int minCurvesCount = kNoCurves;
    std::vector<model::CellPtr> solution;  // the grid's cells, in path order
};

enum class CellSearch { Added, Recorded, Failed };  // Recorded: `solution` was replaced
// Adds the search from one start cell into the tally; warnings and errors go to notes.
CellSearch SearchCell(const Grid& grid, const solver::Board& board, int cell, solver::Method method, bool linkCheck,
                      SearchTally& tally, std::vector<Note>& notes);

struct GenerationProgress {
    int boards = 0;           // boards generated
    int accepted = 0;         // levels accepted so far
    int discarded = 0;        // boards discarded so far
    int alreadyMetInRow = 0;  // boards since the last solved board (the `tests` counter)
    int alreadyMet = 0;       // boards already met, in all
    int offGrade = 0;         // made boards outside the wanted grades (construct runs)
    // The counters as taken at the start of the current cycle.
    int levelsCount = 0, discardedCount = 0, totalLevelsCount = 0;
    bool finished = false;
};

class GenerationRun {
public:
    enum class Event { AlreadyMet, SearchedCell, Finished };

    // Boards are drawn from random, or from the tools' shared source when none is given.
    explicit GenerationRun(const GenerationSettings& settings, std::mt19937* random = nullptr);

    // Read at every step, as the designer may change them during a run.
    GenerationSettings settings;

    // Goes on to the next wait, or to the end. After Finished it does nothing more.
    Event Step();
    bool Finished() const { return phase_ == Phase::Finished; }
    GenerationProgress Progress() const;
    // The notes written since the last call, in order.
    std::vector<Note> TakeNotes() { return std::exchange(notes_, {}); }

    const std::vector<model::Level>& Levels() const { return levels_; }
    const std::vector<model::Level>& Discarded() const { return discarded_; }
    // The board being solved, and what its search has found.
    const std::shared_ptr<Grid>& CurrentGrid() const { return grid_; }
    const SearchTally& Tally() const { return tally_; }
    // How often the kept path of the current board was replaced, in the whole run.
    int Records() const { return records_; }
    // Once finished: the accepted levels, each once, in order of acceptance.
    const model::World& Result() const { return world_; }

private:
    enum class Phase { Begin, Cycle, AfterMet, Solving, Finished };
    bool Done() const { return progress_.totalLevelsCount >= settings.levelMaxCount && settings.stopIfMaxCountReached; }
    bool AlreadyBuilt(const model::Level& candidate) const;
    void Record(model::Level level, bool accepted);
    void Finish();
    void Say(Note::Kind kind, std::string text) { notes_.push_back({kind, std::move(text)}); }

    std::mt19937* random_;
    Phase phase_ = Phase::Begin;
    bool done_ = false;
    GenerationProgress progress_;
    std::vector<model::Level> levels_, discarded_;
    AlreadyMetIndex met_;
    std::shared_ptr<Grid> grid_;
    std::unique_ptr<model::Level> candidate_;
    solver::Board board_;
    int cell_ = 0;
    SearchTally tally_;
    int records_ = 0;
    model::World world_;
    std::vector<Note> notes_;
};

}  // namespace tools
