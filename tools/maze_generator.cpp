#include "tools/maze_generator.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "tools/batch/editing.h"
#include "tools/batch/solver_bridge.h"
#include "tools/level_file_writer.h"

namespace tools {
namespace log = platform::log;
using model::Cell;
using model::Level;

namespace {

bool Contains(const std::vector<Cell*>& cells, const Cell* cell) {
    for (const Cell* c : cells)
        if (c->Equals(*cell)) return true;
    return false;
}

void LogNotes(const std::vector<Note>& notes) {
    for (const Note& n : notes) {
        switch (n.kind) {
            case Note::Kind::Info: log::Info(n.text); break;
            case Note::Kind::Warning: log::Warning(n.text); break;
            case Note::Kind::Error: log::Error(n.text); break;
        }
    }
}

}  // namespace

// ---- boards ----

std::string MazeGenerator::CheckSettings() const { return Settings().Check(); }

bool MazeGenerator::Generate() {
    if (std::string problem = Settings().BoardProblem(); !problem.empty()) {
        log::Error(problem);
        return false;
    }
    grid = std::make_shared<Grid>(width, height, wallCount);
    return true;
}

std::vector<model::CellPtr> MazeGenerator::GetCells(const Grid& g) const {
    std::vector<model::CellPtr> cells;
    cells.reserve(size_t(g.GetCellsNumber()));
    for (const auto& r : g.Cells())
        for (const auto& cell : r) cells.push_back(cell);
    return cells;
}

Level MazeGenerator::BuildLevelObject(const Grid& g) const {
    Level level(g.Width(), g.Height());
    level.SetCells(GetCells(g));
    return level;
}

// ---- the search on the core ----

bool MazeGenerator::SearchCell(const Grid& g, const solver::Board& board, int cell) {
    SearchTally tally{solutions, minCurvesCount, std::move(solution)};
    std::vector<Note> notes;
    CellSearch found = tools::SearchCell(g, board, cell, method, withLinkCheck, tally, notes);
    solutions = tally.solutions;
    minCurvesCount = tally.minCurvesCount;
    solution = std::move(tally.solution);
    LogNotes(notes);
    if (found == CellSearch::Recorded && onRecord) onRecord();
    return found != CellSearch::Failed;
}

void MazeGenerator::Solve() {
    log::Info("Resolving..");
    if (!grid) {
        log::Error("No board to solve: Generate one first");
        return;
    }
    if (IsGenerating()) {
        log::Warning("A generation run is going on; Solve refused");
        return;
    }
    if (row < 0 || row >= grid->Height() || column < 0 || column >= grid->Width()) {
        log::Error("Start cell outside the board: (" + std::to_string(row) + "," + std::to_string(column) + ")");
        return;
    }
    if (std::string limit = SolverLimit(grid->Width(), grid->Height(), method); !limit.empty()) {
        log::Error("Board too large: " + limit);
        return;
    }
    SearchCell(*grid, BoardOf(*grid), row * grid->Width() + column);
}

void MazeGenerator::SolveAll() {
    if (!grid) {
        log::Error("No board to solve: Generate one first");
        return;
    }
    if (IsGenerating()) {
        log::Warning("A generation run is going on; SolveAll refused");
        return;
    }
    if (std::string limit = SolverLimit(grid->Width(), grid->Height(), method); !limit.empty()) {
        log::Error("Board too large: " + limit);
        return;
    }
    StartTask(SolveAllTask(grid, solving_.p));
}

platform::Task MazeGenerator::SolveAllTask(std::shared_ptr<Grid> g, std::shared_ptr<int> token) {
    // Held by a local, so it is let go the moment the task ends, not when its frame is freed.
    const auto held = std::move(token);
    // The board is held by the task: a Generate meanwhile does not change what is being solved.
    const solver::Board board = BoardOf(*g);
    for (int r = 0; r < g->Height(); ++r) {
        for (int c = 0; c < g->Width(); ++c) {
            if (!SearchCell(*g, board, r * g->Width() + c)) co_return;
            co_await platform::NextFrame();
        }
    }
}

// ---- the plain search ----

void MazeGenerator::Record(const std::vector<Cell*>& moves) {
    solution.clear();
    solution.reserve(moves.size());
    for (Cell* c : moves) solution.push_back(grid->Cells()[size_t(c->Row())][size_t(c->Column())]);
}

void MazeGenerator::ResolveMaze(Cell* cell, std::vector<Cell*> moves) {
    moves.push_back(cell);
    if (int(moves.size()) == grid->GetCellsNumber()) {
        int curves = GetCurvesCount(moves);
        if (curves < minCurvesCount) {
            Record(moves);
            minCurvesCount = curves;
            if (onRecord) onRecord();
        }
        ++solutions;
        return;
    }
    if (withLinkCheck && !CheckNeighbors(moves)) return;
    for (Cell* n : cell->Neighbors())
        if (!Contains(moves, n)) ResolveMaze(n, Clone(moves));
}

bool MazeGenerator::CheckNeighbors(const std::vector<Cell*>& moves) {
    Cell* untouched = GetFirtsUntouchedCell(moves);
    if (!untouched) {
        log::Info("No untouched cell found.. you win?");
        return true;
    }
    std::vector<Cell*> region;
    GetLinkedNeighbors(untouched, moves, region);
    return int(region.size() + moves.size()) == grid->Width() * grid->Height();
}

Cell* MazeGenerator::GetFirtsUntouchedCell(const std::vector<Cell*>& moves) {
    for (const auto& r : grid->Cells())
        for (const auto& cell : r)
            if (!Contains(moves, cell.get())) return cell.get();
    return nullptr;
}

std::vector<Cell*>& MazeGenerator::GetLinkedNeighbors(Cell* cell, const std::vector<Cell*>& moves,
                                                      std::vector<Cell*>& neighbors) {
    neighbors.push_back(cell);
    for (Cell* n : cell->Neighbors())
        if (!Contains(moves, n) && !Contains(neighbors, n)) GetLinkedNeighbors(n, moves, neighbors);
    return neighbors;
}

int MazeGenerator::GetCurvesCount(const std::vector<Cell*>& moves) const {
    int curves = 0;
    for (size_t i = 0; i + 2 < moves.size(); ++i)
        if (moves[i]->Row() != moves[i + 2]->Row() && moves[i]->Column() != moves[i + 2]->Column()) ++curves;
    return curves;
}

void MazeGenerator::PrintMoves(const std::vector<Cell*>& moves) const {
    std::string text = "Moves: \n";
    for (const Cell* c : moves) text += "(" + std::to_string(c->Row()) + "," + std::to_string(c->Column()) + ")\n";
    log::Info(text);
}

// ---- the run ----

void MazeGenerator::GenerateAndAddLevel() {
    Level level = BuildLevelObject(*grid);
    level.SetPossibleSolutions(StoredSolutions(solutions));
    level.SetSolution(solution);
    level.SetMinCurvesCount(minCurvesCount);
    if (minCurvesCount < minCurvesAccepted)
        discarded.push_back(std::move(level));
    else
        levels.push_back(std::move(level));
    tests = 0;
}

bool MazeGenerator::CheckIfAlreadyBuilded(const Level& level) const {
    // The lists are public and may have been replaced since the last call: an index built from
    // them as they are now. The run keeps its own, which only it changes.
    AlreadyMetIndex index;
    for (const Level& l : levels) index.Add(l);
    for (const Level& l : discarded) index.Add(l);
    std::vector<Level> orientations = Orientations(level);
    switch (index.Lookup(orientations)) {
        case AlreadyMetIndex::Answer::Met: return true;
        case AlreadyMetIndex::Answer::NotMet: return false;
        case AlreadyMetIndex::Answer::Unknown: break;
    }
    return MetInLists(orientations, levels, discarded);
}

void MazeGenerator::AddAllInList(const std::vector<Level>& source, std::vector<Level>& target) {
    target.insert(target.end(), source.begin(), source.end());
}

void MazeGenerator::GenerateLevels(int /*levelCount*/) {
    if (IsGenerating()) {
        log::Warning("A generation run is already going on");
        return;
    }
    if (std::string problem = CheckSettings(); !problem.empty()) {
        log::Error(problem);
        return;
    }
    StartTask(GenerationTask(generating_.p));
}

int MazeGenerator::DefaultJobs() { return std::max(1, int(std::thread::hardware_concurrency())); }

void MazeGenerator::Show(const ParallelRun& run) {
    const GenerationProgress p = run.Progress();
    tests = p.alreadyMetInRow;
    levelsCount = p.levelsCount;
    discardedCount = p.discardedCount;
    totalLevelsCount = p.totalLevelsCount;
    alreadyMetCount = p.alreadyMet;
    boardsCount = p.boards;
    // The run only appends: a list that is a shorter start gets the new levels, any other is
    // replaced.
    auto follow = [](std::vector<Level>& shown, const std::vector<Level>& ran) {
        if (shown.size() < ran.size() && !shown.empty() && shown.back().Cells() == ran[shown.size() - 1].Cells())
            shown.insert(shown.end(), ran.begin() + std::ptrdiff_t(shown.size()), ran.end());
        else if (shown.size() != ran.size())
            shown = ran;
    };
    follow(levels, run.Levels());
    follow(discarded, run.Discarded());
    // The board on show is the last one solved that has a covering path, with what its search
    // found (until there is one, the last one solved): boards go by too fast to be looked at one
    // by one, and most have no path to show.
    const size_t recorded = run.Levels().size() + run.Discarded().size();
    const ParallelRun::SolvedBoard* board = run.LastSolvedWithPath();
    if (!board) board = run.LastSolved();
    if (recorded == shownRecorded_ || !board) return;
    shownRecorded_ = recorded;
    const GenerationSettings& s = run.Settings();
    const Level& level = run.SolvedLevel(*board);
    grid = std::make_shared<Grid>(s.width, s.height, board->walls);
    solutions = board->paths;
    minCurvesCount = solutions == 0 ? kNoCurves : level.MinCurvesCount();
    solution.clear();
    if (level.Solution())
        for (const model::Coordinates& at : *level.Solution())
            solution.push_back(grid->Cells()[size_t(at.Row())][size_t(at.Column())]);
    if (!solution.empty() && onRecord) onRecord();
}

void MazeGenerator::StopGenerating() {
    if (IsGenerating()) stopRequested_ = true;
}

void MazeGenerator::RetireRun() {
    if (!runs_.current) return;
    runs_.current->Stop();  // drops the boards not begun; what it says is no longer shown
    LetGo(std::move(runs_.current));
}

void MazeGenerator::Update() {
    std::erase_if(runs_.letGo, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

platform::Task MazeGenerator::GenerationTask(std::shared_ptr<int> token) {
    // Held by a local, so it is let go the moment the task ends, not when its frame is freed.
    const auto held = std::move(token);
    // The last run's lists and world can be large: they are let go in the background.
    LetGo(std::make_tuple(std::exchange(levels, {}), std::exchange(discarded, {}), std::exchange(world_, {})));
    tests = levelsCount = discardedCount = totalLevelsCount = 0;
    alreadyMetCount = boardsCount = 0;
    solutions = 0;
    minCurvesCount = kNoCurves;
    solution.clear();
    // What the last run said of its save belongs to it.
    lastSavedPath.clear();
    lastSaveError.clear();
    pendingSave.reset();
    writtenThisRun_.clear();
    stopRequested_ = false;
    savedLevels_ = 0;
    preview.reset();  // a level of the last run
    shownRecorded_ = 0;

    if (!fixedSeed) seed = (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    RetireRun();
    runs_.current = std::make_unique<ParallelRun>(Settings(), seed, std::clamp(jobs, 1, 1024), true);
    // However the task ends (also stopped from outside), the workers stop drawing on the run.
    struct Retire {
        MazeGenerator* generator;
        ~Retire() { generator->RetireRun(); }
    } retire{this};
    ParallelRun& run = *runs_.current;
    for (;;) {
        const bool end = run.Poll(frameBudget);
        Show(run);
        LogNotes(run.TakeNotes());
        if (end) break;
        co_await platform::NextFrame();
        if (stopRequested_) break;
    }
    if (run.Finished()) {
        world_ = run.Result();
    } else {
        // Stopped: the accepted levels, each once, in order of acceptance, as a finished run has.
        world_ = model::World(run.Levels());
        log::Info("Generation stopped: " + std::to_string(world_.Levels().size()) + " levels kept");
    }
    stopRequested_ = false;
    SaveToFile(world_);
}

std::string MazeGenerator::SavePath(const std::string& name) const {
    if (!saveFolder.empty()) return (std::filesystem::path(saveFolder) / name).string();
    if (auto* folder = platform::Engine::Current().Service<platform::DataFolder>()) return folder->Join(name);
    return name;
}

namespace {

// Anything of that name: a file, a folder, a link (a broken one too).
bool Taken(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// The first free numbered name beside path, as the command line writes.
std::string FreeName(const std::string& path) {
    for (int n = 2;; ++n)
        if (std::string candidate = NumberedName(path, n); !Taken(candidate)) return candidate;
}

}  // namespace

bool MazeGenerator::SaveToFile(const model::World& world) {
    const std::string name = FileName();
    const std::string path = SavePath(name);
    const bool ours = std::find(writtenThisRun_.begin(), writtenThisRun_.end(), path) != writtenThisRun_.end();
    if (confirmOverwrite && !ours && Taken(path)) {
        pendingSave = PendingSave{world, path, FreeName(path)};
        log::Warning("Level file exists, not replaced without asking: " + path);
        return false;
    }
    return WriteLevels(name, world);
}

bool MazeGenerator::RequestClose() {
    if (closeConfirmed || (!HasUnsavedLevels() && !pendingSave)) return true;
    closeAsked = true;
    return false;
}

bool MazeGenerator::ResolvePendingSave(SaveChoice choice) {
    if (!pendingSave) return false;
    PendingSave p = std::move(*pendingSave);
    pendingSave.reset();
    switch (choice) {
        case SaveChoice::Overwrite: return WriteLevels(std::filesystem::path(p.path).filename().string(), p.world);
        case SaveChoice::NextFreeName:
            return WriteLevels(std::filesystem::path(FreeName(p.path)).filename().string(), p.world);
        case SaveChoice::Cancel: log::Info("Levels not saved; they stay in the list"); return false;
    }
    return false;
}

bool MazeGenerator::WriteLevels(const std::string& name, const model::World& world) {
    LevelFileWrite written;
    if (!saveFolder.empty()) {
        written = WriteLevelFile((std::filesystem::path(saveFolder) / name).string(), world,
                                 platform::DataFolder::WriteFileAtomic);
    } else if (auto* folder = platform::Engine::Current().Service<platform::DataFolder>()) {
        written = WriteLevelFile(
            folder->Join(name), world,
            [folder, &name](const std::string&, const std::string& text) { return folder->WriteFile(name, text); });
    } else {
        written.error = "no data folder to write " + name + " to";
    }
    if (!written.Ok()) {
        lastSaveError = written.error;
        log::Error("Levels not saved, kept for another save: " + written.error);
        return false;
    }
    if (const int capped = editing::CappedLevels(world); capped > 0) log::Warning(editing::CappedLine(capped));
    lastSaveError.clear();
    lastSavedPath = written.path;
    writtenThisRun_.push_back(written.path);
    savedLevels_ = world.Levels().size();
    log::Info("Saved to file!");
    return true;
}

}  // namespace tools
