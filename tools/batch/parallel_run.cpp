#include "tools/batch/parallel_run.h"

#include <new>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "model/data_loader.h"
#include "tools/batch/level_grade.h"
#include "tools/batch/solver_bridge.h"

namespace tools {
namespace {

using model::Level;

// A level over the grid's own cells, row by row.
Level LevelOf(const Grid& grid) {
    Level level(grid.Width(), grid.Height());
    for (const auto& row : grid.Cells())
        for (const auto& cell : row) level.Cells().push_back(cell);
    return level;
}

// Side bits under a transpose (top <-> left, right <-> bottom) and the two mirrors.
uint8_t Transposed(uint8_t m) { return uint8_t(((m & 1) << 3) | ((m & 8) >> 3) | ((m & 2) << 1) | ((m & 4) >> 1)); }
uint8_t RowsFlipped(uint8_t m) { return uint8_t((m & 0b1010) | ((m & 1) << 2) | ((m & 4) >> 2)); }
uint8_t ColumnsFlipped(uint8_t m) { return uint8_t((m & 0b0101) | ((m & 2) << 2) | ((m & 8) >> 2)); }

}  // namespace

std::mt19937 SeededRandom(uint64_t seed) {
    std::seed_seq sequence{uint32_t(seed), uint32_t(seed >> 32)};
    return std::mt19937(sequence);
}

std::string OrientationFreeKey(int width, int height, const std::vector<uint8_t>& walls) {
    const size_t cells = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    std::string best, key(cells, '\0');
    if (walls.size() == cells) {
        // A square board also turns: transposed and then mirrored gives the quarter turns.
        const int transposes = width == height ? 2 : 1;
        for (int t = 0; t < transposes; ++t)
            for (int flipRows = 0; flipRows < 2; ++flipRows)
                for (int flipColumns = 0; flipColumns < 2; ++flipColumns) {
                    for (int r = 0; r < height; ++r)
                        for (int c = 0; c < width; ++c) {
                            int rr = r, cc = c;
                            uint8_t m = walls[size_t(r) * size_t(width) + size_t(c)];
                            if (t) {
                                std::swap(rr, cc);
                                m = Transposed(m);
                            }
                            if (flipRows) {
                                rr = height - 1 - rr;
                                m = RowsFlipped(m);
                            }
                            if (flipColumns) {
                                cc = width - 1 - cc;
                                m = ColumnsFlipped(m);
                            }
                            key[size_t(rr) * size_t(width) + size_t(cc)] = char(m);
                        }
                    if (best.empty() || key < best) best = key;
                }
    }
    // Four wall bits a cell: two cells to a byte, so that a long run's record of boards stays small.
    std::string packed = std::to_string(width) + "x" + std::to_string(height) + ":";
    for (size_t i = 0; i < best.size(); i += 2)
        packed.push_back(
            char((uint8_t(best[i]) & 0x0f) | (i + 1 < best.size() ? (uint8_t(best[i + 1]) & 0x0f) << 4 : 0)));
    return packed;
}

ParallelRun::ParallelRun(const GenerationSettings& settings, uint64_t seed, int jobs, bool yieldToCaller)
    : settings_(settings),
      random_(SeededRandom(seed)),
      pool_(
          jobs,
          [this](std::shared_ptr<Job>& job) {
              Work(*job);
              return job;
          },
          yieldToCaller) {
    // The start of the run: it may end before its first board.
    const bool done =
        (settings_.stopIfMaxCountReached && settings_.levelMaxCount <= 0) || settings_.maxTestWithoutResult <= 0;
    if (done) planned_ = true;
}

ParallelRun::~ParallelRun() = default;

void ParallelRun::Solve(Job& job) const {
    const Grid grid(settings_.width, settings_.height, job.walls);
    const solver::Result r = solver::SolveAll(BoardOf(grid), settings_.method, settings_.withLinkCheck);
    job.directedCount = r.directedCount;
    job.saturated = r.saturated;
    if (r.directedCount == 0) {
        job.level = LevelOf(grid);
        return;
    }
    Level level = LevelOf(grid);
    level.SetPossibleSolutions(StoredSolutions(r.directedCount));
    std::vector<model::CellPtr> path;
    path.reserve(r.keptPath.size());
    for (int i : r.keptPath) path.push_back(grid.Cells()[size_t(i / grid.Width())][size_t(i % grid.Width())]);
    level.SetSolution(path);
    level.SetMinCurvesCount(r.minTurns);
    job.accepted = r.minTurns >= settings_.minCurvesAccepted &&
                   (!settings_.grades.Filters() || settings_.grades.Holds(GradeLevel(level).grade));
    job.level = std::move(level);
}

void ParallelRun::Work(Job& job) const {
    try {
        Solve(job);
    } catch (const std::exception& e) {
        job.error = e.what();
        if (job.error.empty()) job.error = "unknown error";
    }
}

void ParallelRun::Draw() {
    if (std::string problem = settings_.BoardProblem(); !problem.empty()) {
        // Only the first cycle gets here (the settings do not change): nothing is pending.
        planned_ = true;
        pending_.clear();
        Say(Note::Kind::Error, problem);
        Say(Note::Kind::Error, "Generation stopped: the settings changed during the run");
        Finish();
        return;
    }
    Entry entry;
    std::vector<uint8_t> walls = Grid::DrawWalls(settings_.width, settings_.height, settings_.wallCount, random_);
    const bool metLimit = planTests_ >= settings_.maxTestWithoutResult;
    ++planTests_;
    std::string key = OrientationFreeKey(settings_.width, settings_.height, walls);
    if (met_.count(key)) {
        entry.last = metLimit;
    } else {
        met_.insert(std::move(key));
        // Compared with the boards recorded before this one's cycle began.
        entry.last = settings_.stopIfMaxCountReached && planRecorded_ >= settings_.levelMaxCount;
        ++planRecorded_;
        planTests_ = 0;
        entry.job = std::make_shared<Job>();
        entry.job->walls = std::move(walls);
        pool_.Submit(entry.job);
        ++inWork_;
    }
    if (entry.last) planned_ = true;
    pending_.push_back(std::move(entry));
}

bool ParallelRun::ApplyFront() {
    Entry& front = pending_.front();
    // The pool gives the jobs back in the order they were drawn: its front is this one.
    if (front.job && !pool_.TakeFront()) return false;
    Entry entry = std::move(front);
    pending_.pop_front();
    if (entry.job) --inWork_;
    Apply(entry);
    return true;
}

void ParallelRun::Apply(Entry& entry) {
    progress_.levelsCount = int(levels_.size());
    progress_.discardedCount = DiscardedCount();
    progress_.totalLevelsCount = progress_.levelsCount + progress_.discardedCount;
    ++progress_.boards;
    ++progress_.alreadyMetInRow;
    if (!entry.job) {
        ++progress_.alreadyMet;
    } else {
        Job& job = *entry.job;
        if (!job.error.empty()) {
            Say(Note::Kind::Error, "Solver failed: " + job.error);
            Say(Note::Kind::Error, "Generation stopped: the solver failed");
            Finish();
            return;
        }
        // A count past the file's field is stored capped; the save says so once.
        if (job.accepted || keepDiscarded_) {
            std::vector<Level>& list = job.accepted ? levels_ : discarded_;
            list.push_back(std::move(*job.level));
            last_ = {std::move(job.walls), job.directedCount, job.accepted, list.size() - 1};
            if (job.directedCount > 0) lastWithPath_ = last_;
        } else {
            ++droppedDiscarded_;  // counted, never shown: no record kept
        }
        progress_.alreadyMetInRow = 0;
        if (settings_.printJson) {
            world_.SetLevels(levels_);
            Say(Note::Kind::Info, "JSON: " + model::WriteWorld(world_));
            world_.Levels().clear();
        }
    }
    if (entry.last) Finish();
}

void ParallelRun::Finish() {
    if (finished_) return;
    pending_.clear();
    inWork_ = 0;
    pool_.Cancel();  // boards not begun are dropped; those in work end with their worker
    // Moved, not copied: a run that ends because memory is short must still have room to write.
    world_.SetLevels(std::move(levels_));
    levels_.clear();
    finished_ = true;
    try {
        Say(Note::Kind::Info, "JSON: " + model::WriteWorld(world_));
    } catch (const std::bad_alloc&) {
        Say(Note::Kind::Warning, "JSON line of the levels left out: out of memory");
    }
    Say(Note::Kind::Info, "Generation complete!");
}

void ParallelRun::Stop() {
    if (finished_) return;
    stopped_ = true;
    while (!finished_ && !pending_.empty() && ApplyFront()) {}
    if (finished_) return;
    Say(Note::Kind::Warning, "Generation stopped on request after " + std::to_string(progress_.boards) +
                                 " boards: the levels accepted so far are kept");
    Finish();
}

bool ParallelRun::Advance(std::chrono::steady_clock::duration wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Enough boards ahead that no worker waits while a slow board holds up the results behind it
    // (solve times vary widely: at 4 boards a worker, workers stood idle a third of the time); the
    // boards already met take no worker, but are held back too.
    const int window = 64 * Jobs();
    const size_t maxPending = size_t(window) * 64;
    auto refill = [&] {
        while (!planned_ && !finished_ && inWork_ < window && pending_.size() < maxPending) Draw();
    };
    for (;;) {
        if (finished_) return true;
        refill();
        bool applied = false;
        while (!finished_ && !pending_.empty() && ApplyFront()) applied = true;
        if (finished_) return true;
        if (planned_ && pending_.empty()) {
            Finish();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            refill();
            return finished_;
        }
        if (applied || pending_.empty()) continue;  // room to draw again before waiting
        // The front board is in work.
        if (!pool_.WaitFront(deadline)) return false;
    }
}

bool ParallelRun::Poll(std::chrono::steady_clock::duration budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    auto late = [&] { return std::chrono::steady_clock::now() >= deadline; };
    if (finished_) return true;
    while (!finished_ && !pending_.empty() && ApplyFront())
        if (late()) break;
    if (finished_) return true;
    if (planned_ && pending_.empty()) {
        Finish();
        return true;
    }
    // As many boards ahead as Advance keeps, so that the workers have enough for a frame or more.
    const int window = 64 * Jobs();
    const size_t maxPending = size_t(window) * 64;
    for (int drawn = 1; !planned_ && !finished_ && inWork_ < window && pending_.size() < maxPending; ++drawn) {
        Draw();
        if (drawn % 16 == 0 && late()) break;
    }
    return finished_;
}

GenerationProgress ParallelRun::Progress() const {
    GenerationProgress p = progress_;
    p.accepted = int(Levels().size());
    p.discarded = DiscardedCount();
    p.finished = finished_;
    return p;
}

}  // namespace tools
