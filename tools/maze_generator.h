#pragma once
// The level generator's scene component: builds random boards, solves each one for every covering
// path from every start cell, drops boards already met in some mirror image or turn, keeps the
// boards whose best path has enough turns, and writes them as a level file.
//
// The component holds the designer's settings and shows the counters; the run itself is a
// ParallelRun (tools/parallel_run.h) whose workers solve the boards while the component collects
// their results a few milliseconds a frame, so the window stays responsive on every core. Solve
// and SolveAll of a single board run on the solver core one start cell per frame. ResolveMaze and its helpers are the
// same search written plainly over the grid's cells (same counts, same kept path), kept for reading and cross-checking.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/level.h"
#include "model/world.h"
#include "platform/core/engine.h"
#include "puzzle/solver.h"
#include "tools/batch/generation_run.h"
#include "tools/batch/generation_settings.h"
#include "tools/batch/grid.h"
#include "tools/batch/parallel_run.h"
#include "tools/batch/run_token.h"

namespace tools {

// The run's settings (width, height, wallCount, minCurvesAccepted, levelMaxCount,
// maxTestWithoutResult, stopIfMaxCountReached, withLinkCheck, printJson and the solver's method)
// are the component's own fields through GenerationSettings: a run takes them as they stand.
class MazeGenerator : public platform::Behaviour<MazeGenerator>, public GenerationSettings {
public:
    static constexpr int kNoCurves = tools::kNoCurves;  // minCurvesCount when no path is recorded

    // ---- scene settings and counters besides the run's settings ----
    int row = 0;  // start cell of Solve
    int column = 0;
    int tests = 0;                         // boards generated since the last solved board
    int levelsCount = 0;                   // accepted, as counted at the start of the cycle
    int discardedCount = 0;                // discarded, as counted at the start of the cycle
    int totalLevelsCount = 0;              // levelsCount + discardedCount
    std::vector<model::Level> levels;      // accepted levels of the run, in order of acceptance
    std::vector<model::Level> discarded;   // boards with no covering path or too few turns
    std::vector<model::CellPtr> solution;  // best covering path of the current board
    // ---- not scene settings ----
    std::shared_ptr<Grid> grid;
    uint64_t solutions = 0;  // directed covering paths counted on the current board
    int minCurvesCount = kNoCurves;

    // ---- additions of this tool ----
    // A run's boards are solved by this many worker threads (at least 1); the results are those
    // of one worker for the same seed.
    int jobs = DefaultJobs();
    // The seed of the run's board sequence. Unless fixedSeed is set, each run draws a new one and
    // leaves it here, so that a run can be made again.
    uint64_t seed = 0;
    bool fixedSeed = false;
    // Main-thread time a run takes from each frame, to collect results and hand out boards (zero:
    // one result a frame).
    std::chrono::microseconds frameBudget{4000};
    static int DefaultJobs();
    std::string saveFolder;     // where SaveToFile writes; empty: the platform's data folder
    int alreadyMetCount = 0;    // boards of the current run that were already met
    int boardsCount = 0;        // boards generated in the current run
    std::string lastSaveError;  // "" after a good save
    std::string lastSavedPath;
    // Called each time `solution` is replaced by a path with fewer turns (the plain search calls
    // it for every such path it meets, the core once per start cell at most).
    std::function<void()> onRecord;
    // An existing file is not replaced without asking (the window sets it): a save that finds its
    // file taken waits in pendingSave for ResolvePendingSave. Files this run wrote itself are
    // replaced, so a snapshot taken during a run does not stop the run's own save.
    bool confirmOverwrite = false;
    struct PendingSave {
        model::World world;
        std::string path;      // the file that exists
        std::string freePath;  // the first free numbered name beside it
    };
    std::optional<PendingSave> pendingSave;
    enum class SaveChoice { Overwrite, NextFreeName, Cancel };
    bool ResolvePendingSave(SaveChoice choice);
    // Accepted levels that no save has written yet (a run going on counts as unsaved).
    bool HasUnsavedLevels() const { return IsGenerating() || levels.size() != savedLevels_; }
    // Asked when the window is to close: true when nothing would be lost or the designer has said
    // so with closeConfirmed; otherwise closeAsked is set for the window to ask.
    bool RequestClose();
    bool closeAsked = false;
    bool closeConfirmed = false;
    // A level shown on the board instead of the run's current board (the table's rows); null:
    // the current board.
    std::shared_ptr<const model::Level> preview;
    void Preview(const model::Level& level) { preview = std::make_shared<const model::Level>(level); }

    // Builds a new random board. Refused (error line, grid unchanged, false) when the settings
    // cannot make a board: a size below 1 x 1 or more walls than interior edges.
    bool Generate();
    // Searches from (row, column) to the end before returning.
    void Solve();
    // Starts the solve-all frame task: one start cell per frame, row by row.
    void SolveAll();
    // Starts the generation frame task. levelCount plays no part: the limit is levelMaxCount.
    void GenerateLevels(int levelCount);
    // Writes the world to "{W}x{H}-{walls}.json" in saveFolder or the data folder, then
    // "Saved to file!". On failure: an error line, false, and the levels stay where they were.
    bool SaveToFile(const model::World& world);
    // SaveToFile of the accepted levels, also during a run (a snapshot of the levels so far):
    // after a failed save, set saveFolder and call this.
    bool SaveLevels() { return SaveToFile(model::World(levels)); }
    // Ends the run at the next frame, keeping the levels accepted so far, and saves them as the
    // end of a run does ("Generation stopped", then the save).
    void StopGenerating();
    bool StopRequested() const { return stopRequested_; }
    // Where SaveToFile writes the file of that name.
    std::string SavePath(const std::string& name) const;

    // The plain search over the grid's cells.
    void ResolveMaze(model::Cell* cell, std::vector<model::Cell*> moves);
    bool CheckNeighbors(const std::vector<model::Cell*>& moves);
    model::Cell* GetFirtsUntouchedCell(const std::vector<model::Cell*>& moves);
    std::vector<model::Cell*>& GetLinkedNeighbors(model::Cell* cell, const std::vector<model::Cell*>& moves,
                                                  std::vector<model::Cell*>& neighbors);
    int GetCurvesCount(const std::vector<model::Cell*>& moves) const;
    static std::vector<model::Cell*> Clone(const std::vector<model::Cell*>& cells) { return cells; }
    void PrintMoves(const std::vector<model::Cell*>& moves) const;

    model::Level BuildLevelObject(const Grid& grid) const;
    std::vector<model::CellPtr> GetCells(const Grid& grid) const;
    void GenerateAndAddLevel();
    bool CheckIfAlreadyBuilded(const model::Level& level) const;
    static void AddAllInList(const std::vector<model::Level>& source, std::vector<model::Level>& target);

    // The run's settings as the fields stand now.
    const GenerationSettings& Settings() const { return *this; }
    void SetSettings(const GenerationSettings& settings) { static_cast<GenerationSettings&>(*this) = settings; }
    // "" when a run with these settings can start, else the reason.
    std::string CheckSettings() const;
    bool IsGenerating() const { return generating_.Running(); }
    bool IsSolving() const { return solving_.Running(); }
    // The world the last finished run wrote (or tried to write).
    const model::World& LastWorld() const { return world_; }

    // Forgets what has been let go in the background.
    void Update() override;

private:
    // Runs the core from one start cell, adding into the solver fields. False on a solver error.
    bool SearchCell(const Grid& grid, const solver::Board& board, int cell);
    void Record(const std::vector<model::Cell*>& moves);
    platform::Task SolveAllTask(std::shared_ptr<Grid> grid, std::shared_ptr<int> token);
    platform::Task GenerationTask(std::shared_ptr<int> token);
    // The fields that show the run: counters, lists, the current board and its search.
    void Show(const ParallelRun& run);
    // Ends the run's work at once and lets it go in the background: its workers finish the boards
    // they are on, and its lists are large, so no frame waits for either.
    void RetireRun();
    template <class T>
    void LetGo(T&& thing) {
        runs_.letGo.push_back(std::async(std::launch::async, [held = std::forward<T>(thing)]() mutable {
            [[maybe_unused]] auto gone = std::move(held);
        }));
    }
    // Writes the world under `name` in the save folder or the data folder, with no questions.
    bool WriteLevels(const std::string& name, const model::World& world);

    model::World world_;
    RunToken generating_;
    bool stopRequested_ = false;
    size_t savedLevels_ = 0;  // levels in the last file written
    std::vector<std::string> writtenThisRun_;
    RunToken solving_;
    // The run going on, and what is being let go in the background; a copied component starts
    // with none.
    struct Runs {
        std::unique_ptr<ParallelRun> current;
        std::vector<std::future<void>> letGo;
        Runs() = default;
        Runs(const Runs&) {}
        Runs& operator=(const Runs&) { return *this; }
    } runs_;
    size_t shownRecorded_ = 0;  // boards recorded by the run when `grid` was last set from it
};

}  // namespace tools
