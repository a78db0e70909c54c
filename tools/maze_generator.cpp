#include "tools/maze_generator.h"

#include <filesystem>
#include <stdexcept>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "tools/solver_bridge.h"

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

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

// ---- boards ----

std::string MazeGenerator::CheckSettings() const {
    if (width < 1 || height < 1) return "Board size must be at least 1 x 1, not " + Size(width, height);
    int64_t edges = Grid::InteriorEdges(width, height);
    if (wallCount > edges)
        return "Too many walls: " + std::to_string(wallCount) + " requested, a " + Size(width, height) +
               " board has " + std::to_string(edges) + " interior edges";
    if (std::string limit = SolverLimit(width, height, method); !limit.empty()) return "Board too large: " + limit;
    return "";
}

bool MazeGenerator::Generate() {
    if (width < 1 || height < 1) {
        log::Error("Board size must be at least 1 x 1, not " + Size(width, height));
        return false;
    }
    // Placement only ends once every requested wall has found a free edge.
    if (int64_t edges = Grid::InteriorEdges(width, height); wallCount > edges) {
        log::Error("Too many walls: " + std::to_string(wallCount) + " requested, a " + Size(width, height) +
                   " board has " + std::to_string(edges) + " interior edges");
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
    solver::Result acc;
    acc.directedCount = solutions;
    acc.minTurns = minCurvesCount;
    try {
        solver::SearchFrom(board, cell, method, withLinkCheck, acc);
    } catch (const std::exception& e) {
        log::Error(std::string("Solver failed: ") + e.what());
        solverFailed_ = true;
        return false;
    }
    if (acc.saturated && solutions != UINT64_MAX)
        log::Warning("Path count past 64 bits, held at its largest value: " + std::to_string(acc.directedCount));
    solutions = acc.directedCount;
    if (acc.minTurns < minCurvesCount && !acc.keptPath.empty()) {
        minCurvesCount = acc.minTurns;
        solution.clear();
        solution.reserve(acc.keptPath.size());
        for (int i : acc.keptPath) solution.push_back(g.Cells()[size_t(i / g.Width())][size_t(i % g.Width())]);
        if (onRecord) onRecord();
    }
    return true;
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
    if (!FitsLevelFile(solutions))
        log::Warning("possibleSolutions does not fit the level file, stored as 2147483647: " +
                     std::to_string(UndirectedCount(solutions)));
    level.SetPossibleSolutions(StoredSolutions(solutions));
    level.SetSolution(solution);
    level.SetMinCurvesCount(minCurvesCount);
    if (minCurvesCount < minCurvesAccepted)
        discarded.push_back(std::move(level));
    else
        levels.push_back(std::move(level));
    tests = 0;
}

std::optional<std::string> MazeGenerator::WallKey(const Level& level) {
    const int w = level.Width(), h = level.Height();
    if (w <= 0 || h <= 0 || int(level.Cells().size()) != w * h) return std::nullopt;
    std::string key = std::to_string(w) + "x" + std::to_string(h) + ":";
    const size_t start = key.size();
    key.append(size_t(w) * size_t(h), '\xff');
    for (const auto& cell : level.Cells()) {
        const int r = cell->Row(), c = cell->Column();
        if (r < 0 || r >= h || c < 0 || c >= w) return std::nullopt;
        char& slot = key[start + size_t(r) * size_t(w) + size_t(c)];
        if (slot != '\xff') return std::nullopt;  // two cells at one position
        char mask = 0;
        for (int side = 0; side < 4; ++side)
            if (cell->HasWall(side)) mask = char(mask | (1 << side));
        slot = mask;
    }
    return key;
}

void MazeGenerator::IndexRecorded() const {
    // The lists are public settings: start again if they were changed from outside.
    if (met_.levels > levels.size() || met_.discarded > discarded.size()) met_ = {};
    auto add = [this](const Level& l) {
        if (auto key = WallKey(l)) met_.keys.insert(*key);
        else met_.exact = false;
    };
    for (; met_.levels < levels.size(); ++met_.levels) add(levels[met_.levels]);
    for (; met_.discarded < discarded.size(); ++met_.discarded) add(discarded[met_.discarded]);
}

bool MazeGenerator::CheckIfAlreadyBuilded(const Level& level) const {
    auto fourOf = [](const Level& l) {
        Level h = Level::FlipHorizontal(l);
        Level hv = Level::FlipVertical(h);
        Level v = Level::FlipVertical(l);
        return std::vector<Level>{l, v, h, hv};
    };
    std::vector<Level> orientations = fourOf(level);
    if (level.Width() == level.Height()) {
        for (Level& l : fourOf(Level::TrasposeClockwise(level))) orientations.push_back(std::move(l));
        for (Level& l : fourOf(Level::TrasposeUnClockwise(level))) orientations.push_back(std::move(l));
    }
    IndexRecorded();
    bool allKeyed = met_.exact;
    for (const Level& b : orientations) {
        auto key = WallKey(b);
        if (!key) {
            allKeyed = false;
            continue;
        }
        if (met_.keys.count(*key)) return true;
    }
    if (allKeyed) return false;
    // Some board has no key: the plain test, list by list.
    for (const Level& b : orientations) {
        for (const Level& l : levels)
            if (b.Equals(l)) return true;
        for (const Level& l : discarded)
            if (b.Equals(l)) return true;
    }
    return false;
}

void MazeGenerator::AddAllInList(const std::vector<Level>& source, std::vector<Level>& target) {
    target.insert(target.end(), source.begin(), source.end());
}

std::string MazeGenerator::FileName() const {
    return std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(wallCount) + ".json";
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

platform::Task MazeGenerator::GenerationTask(std::shared_ptr<int> token) {
    // Held by a local, so it is let go the moment the task ends, not when its frame is freed.
    const auto held = std::move(token);
    levels.clear();
    discarded.clear();
    tests = levelsCount = discardedCount = totalLevelsCount = 0;
    alreadyMetCount = boardsCount = 0;
    solverFailed_ = false;
    world_ = model::World();

    bool done = (totalLevelsCount >= levelMaxCount && stopIfMaxCountReached) || tests >= maxTestWithoutResult;
    while (!done) {
        levelsCount = int(levels.size());
        discardedCount = int(discarded.size());
        totalLevelsCount = levelsCount + discardedCount;

        world_.Levels().clear();
        solution.clear();
        solutions = 0;
        minCurvesCount = kNoCurves;

        if (!Generate()) {
            log::Error("Generation stopped: the settings changed during the run");
            break;
        }
        ++boardsCount;
        if (tests >= maxTestWithoutResult) done = true;
        ++tests;

        Level candidate = BuildLevelObject(*grid);
        if (CheckIfAlreadyBuilded(candidate)) {
            ++alreadyMetCount;
            co_await platform::NextFrame();
            continue;
        }

        co_await SolveAllTask(grid, solving_.p);
        if (solverFailed_) {
            log::Error("Generation stopped: the solver failed");
            break;
        }
        if (solutions == 0) {
            discarded.push_back(std::move(candidate));
            tests = 0;
        } else {
            GenerateAndAddLevel();
        }
        done = totalLevelsCount >= levelMaxCount && stopIfMaxCountReached;
        if (printJson) {
            AddAllInList(levels, world_.Levels());
            log::Info("JSON: " + model::WriteWorld(world_));
        }
    }

    world_.SetLevels(levels);
    log::Info("JSON: " + model::WriteWorld(world_));
    log::Info("Generation complete!");
    SaveToFile(world_);
}

bool MazeGenerator::SaveToFile(const model::World& world) {
    const std::string text = model::WriteWorld(world);
    const std::string name = FileName();
    std::string path, error;
    if (!saveFolder.empty()) {
        path = (std::filesystem::path(saveFolder) / name).string();
        error = platform::DataFolder::WriteFileAtomic(path, text);
    } else if (auto* folder = platform::Engine::Current().Service<platform::DataFolder>()) {
        path = folder->Join(name);
        error = folder->WriteFile(name, text);
    } else {
        error = "no data folder to write " + name + " to";
    }
    if (!error.empty()) {
        lastSaveError = error;
        log::Error("Levels not saved, kept for another save: " + error);
        return false;
    }
    lastSaveError.clear();
    lastSavedPath = path;
    log::Info("Saved to file!");
    return true;
}

}  // namespace tools
