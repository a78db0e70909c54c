#pragma once
// A generation run whose boards are solved by worker threads, with the results of a one-board-at-a-
// time run of the same seed. Boards are drawn on the caller's thread from one seeded sequence; which
// boards are already met, which are solved and where the run stops follow from that sequence alone
// (every solved board is recorded, accepted or not), so they are decided as the boards are drawn.
// Only the split into accepted and discarded waits for the solver, and results are applied in draw
// order. Counters, notes and lists are those of GenerationRun at the same point of the run.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/level.h"
#include "model/world.h"
#include "puzzle/solver.h"
#include "tools/batch/generation_run.h"
#include "tools/batch/generation_settings.h"
#include "tools/batch/grid.h"
#include "tools/batch/ordered_pool.h"

namespace tools {

// The random source of a run with this seed: the same boards in the same order on every run of a
// build. The generation run given this source draws the same boards.
std::mt19937 SeededRandom(uint64_t seed);

// The board's walls in a form that is the same for all its mirror images and turns (four for a
// board that is not square, eight for a square one), so that "already met in some orientation" is
// one lookup.
std::string OrientationFreeKey(int width, int height, const std::vector<uint8_t>& walls);

class ParallelRun {
public:
    // jobs: worker threads, at least 1. The settings are fixed for the run. yieldToCaller: the
    // workers run at a lower priority than the caller's thread, so that a window's frames keep
    // their pace while every core solves.
    ParallelRun(const GenerationSettings& settings, uint64_t seed, int jobs, bool yieldToCaller = false);
    ~ParallelRun();
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    const GenerationSettings& Settings() const { return settings_; }
    int Jobs() const { return pool_.Jobs(); }

    // Draws boards, hands them out and applies finished results until `wait` has passed or the run
    // has ended; true once it has. A wait of zero only does what is ready (for a frame's budget).
    bool Advance(std::chrono::steady_clock::duration wait);
    // For a window's frame: applies the results that are ready, in draw order, then hands out more
    // boards, and returns once `budget` is spent or nothing more can be done now. It never waits
    // for a worker, so the first call only hands out boards. True once the run has ended.
    bool Poll(std::chrono::steady_clock::duration budget);
    // Ends the run at the next board: results ready in draw order are applied, boards in work are
    // dropped, and the run finishes at once with the levels accepted so far.
    void Stop();
    bool Finished() const { return finished_; }
    bool Stopped() const { return stopped_; }

    GenerationProgress Progress() const;
    // The notes written since the last call, in order.
    std::vector<Note> TakeNotes() { return std::exchange(notes_, {}); }
    // Accepted levels, in order of acceptance (grows during the run).
    const std::vector<model::Level>& Levels() const { return finished_ ? world_.Levels() : levels_; }
    // The discarded boards, when they are kept (KeepDiscarded); Progress counts them either way.
    const std::vector<model::Level>& Discarded() const { return discarded_; }
    // Whether discarded boards are kept as whole records, for a window that shows them (the
    // default); a run without a window keeps only their count. Set before the first Advance.
    void KeepDiscarded(bool keep) { keepDiscarded_ = keep; }
    // Once finished: the accepted levels, each once, in order of acceptance.
    const model::World& Result() const { return world_; }

    // A board the solver finished: its walls as drawn, its directed path count, and where its
    // level is (Levels() if accepted, else Discarded()).
    struct SolvedBoard {
        std::vector<uint8_t> walls;
        uint64_t paths = 0;
        bool accepted = false;
        size_t index = 0;
    };
    // The last board solved in draw order, and the last one of them with a covering path: several
    // can be applied in one poll, and the one worth showing is not always the last (null before
    // there is one).
    const SolvedBoard* LastSolved() const { return last_.walls.empty() ? nullptr : &last_; }
    const SolvedBoard* LastSolvedWithPath() const { return lastWithPath_.walls.empty() ? nullptr : &lastWithPath_; }
    const model::Level& SolvedLevel(const SolvedBoard& b) const {
        return (b.accepted ? Levels() : discarded_)[b.index];
    }

private:
    // One board to build and solve on a worker, and what came of it.
    struct Job {
        std::vector<uint8_t> walls;  // as drawn
        // Set by the worker:
        uint64_t directedCount = 0;
        bool saturated = false;
        std::optional<model::Level> level;  // the recorded level: with its solution, or the bare board
        bool accepted = false;
        std::string error;  // the solver's exception, if any
    };
    struct Entry {
        std::shared_ptr<Job> job;  // null: the board was already met
        bool last = false;         // the run ends after this board
    };

    // On a worker: Solve, its exception kept as the job's error.
    void Work(Job& job) const;
    void Solve(Job& job) const;
    // Plans one cycle of the run: the next board, whether it was met, whether the run ends after it.
    void Draw();
    // Applies the front entry if its result is ready; false if it is not.
    bool ApplyFront();
    void Apply(Entry& entry);
    void Finish();
    void Say(Note::Kind kind, std::string text) { notes_.push_back({kind, std::move(text)}); }
    int DiscardedCount() const { return int(discarded_.size()) + droppedDiscarded_; }

    const GenerationSettings settings_;
    std::mt19937 random_;

    // The plan, as decided at draw time.
    bool planned_ = false;  // nothing more to draw
    int planTests_ = 0;     // boards since the last solved board, at draw time
    int planRecorded_ = 0;  // boards sent to the solver
    std::unordered_set<std::string> met_;
    std::deque<Entry> pending_;  // drawn, not yet applied, in draw order
    int inWork_ = 0;             // pending boards with a job

    // The run as applied, in draw order.
    bool finished_ = false, stopped_ = false;
    GenerationProgress progress_;
    std::vector<model::Level> levels_, discarded_;
    bool keepDiscarded_ = true;
    int droppedDiscarded_ = 0;
    model::World world_;
    std::vector<Note> notes_;
    SolvedBoard last_, lastWithPath_;

    // Last, so that its workers end before anything they read goes.
    OrderedPool<std::shared_ptr<Job>, std::shared_ptr<Job>> pool_;
};

}  // namespace tools
