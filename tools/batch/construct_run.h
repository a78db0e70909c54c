#pragma once
// A run of the constructive generator, shaped like a generation run: board after board made to
// order (puzzle/construct.h) on worker threads, each from its own seed of one stream, boards
// already met in a mirror image or turn dropped, the others accepted, until the count or the limit
// on boards met in a row ends it. Boards are taken in stream order whatever the number of workers,
// so a seed always gives the same file.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/level.h"
#include "model/world.h"
#include "puzzle/construct.h"
#include "tools/batch/generation_run.h"
#include "tools/batch/level_grade.h"
#include "tools/batch/ordered_pool.h"

namespace tools {

struct ConstructRunSettings {
    ConstructOptions board;  // size, fewest turns, the bound on solutions, minimal walls; not its seed
    uint64_t seed = 0;       // board k of the run is made from StreamSeed(seed, k)
    int levelMaxCount = 50;  // levels to make, with stopIfMaxCountReached
    bool stopIfMaxCountReached = true;
    int maxTestWithoutResult = 200;  // the run ends when this many and one more boards in a row were already met
                                     // or outside the grades
    GradeRange grades;               // a board outside it is dropped and the next one made

    // "{W}x{H}-unique.json" or "{W}x{H}-at-most-{K}.json", "-minimal" before ".json" with minimal walls.
    std::string FileName() const;
    // "" when the run can start, else the reason.
    std::string Check() const;
};

class ConstructRun {
public:
    ConstructRun(const ConstructRunSettings& settings, int jobs);
    ~ConstructRun() = default;
    ConstructRun(const ConstructRun&) = delete;
    ConstructRun& operator=(const ConstructRun&) = delete;

    const ConstructRunSettings& Settings() const { return settings_; }
    int Jobs() const { return pool_.Jobs(); }

    // Takes finished boards in stream order until `wait` has passed or the run has ended; true
    // once it has.
    bool Advance(std::chrono::steady_clock::duration wait);
    // Ends the run at the next board with the levels accepted so far.
    void Stop();
    bool Finished() const { return finished_; }
    bool Stopped() const { return stopped_; }

    // boards: taken so far; accepted; alreadyMet, offGrade and alreadyMetInRow (boards in a row
    // already met or outside the grades). Nothing is discarded.
    GenerationProgress Progress() const;
    std::vector<Note> TakeNotes() { return std::exchange(notes_, {}); }
    const std::vector<model::Level>& Levels() const { return levels_; }
    // Once finished: the accepted levels in stream order.
    const model::World& Result() const { return world_; }

private:
    struct Made {
        std::optional<model::Level> level;
        std::string error;
        int grade = solver::kGradeNoPath;  // when the run filters by grade
    };

    // On a worker: board k of the stream.
    Made Make(uint64_t k) const;
    // Keeps boards enough ahead in work that a slow one leaves no worker idle.
    void Refill();
    void Take(Made made);
    void Finish();
    void Say(Note::Kind kind, std::string text) { notes_.push_back({kind, std::move(text)}); }

    const ConstructRunSettings settings_;
    bool finished_ = false, stopped_ = false;
    GenerationProgress progress_;
    std::vector<model::Level> levels_;
    std::unordered_set<std::string> met_;
    model::World world_;
    std::vector<Note> notes_;
    uint64_t taken_ = 0;  // boards of the stream taken, in order
    uint64_t next_ = 0;   // next board handed to the pool

    // Last, so that its workers end before anything they read goes.
    OrderedPool<uint64_t, Made> pool_;
};

}  // namespace tools
