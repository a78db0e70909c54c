/*
 * Makes boards from a numbered seed stream on a worker pool and collects the accepted ones as
 * levels of a world. Refill submits stream indices, workers run Make on them, and Advance or Stop
 * passes the results to Take on the calling thread. Make reads only the constant settings, so
 * counters, notes and the set of keys need no lock. Every way of ending goes through Finish, which
 * fills the world and sets finished_.
 */
#include "tools/batch/construct_run.h"

#include <algorithm>

#include "model/data_loader.h"
#include "tools/batch/parallel_run.h"
#include "tools/batch/solver_bridge.h"

namespace tools {

// Width 6, height 5, one solution and minimal walls give "6x5-unique-minimal.json". Seed and grade
// range are not in the name, so runs differing only in those share it.
std::string ConstructRunSettings::FileName() const {
    std::string name = std::to_string(board.width) + "x" + std::to_string(board.height) + "-";
    name += board.maxSolutions == 1 ? "unique" : "at-most-" + std::to_string(board.maxSolutions);
    if (board.minimalWalls) name += "-minimal";
    return name + ".json";
}

std::string ConstructRunSettings::Check() const {
    if (std::string problem = CheckConstructOptions(board); !problem.empty()) return problem;
    if (std::string range = grades.Check(); !range.empty()) return "bad grade range: " + range;
    return "";
}

// The run can already be finished when the constructor returns, with the reason for refused
// settings waiting in the notes.
ConstructRun::ConstructRun(const ConstructRunSettings& settings, int jobs)
    : settings_(settings), pool_(jobs, [this](uint64_t& k) { return Make(k); }) {
    // The start of the run: it may end before its first board, as a generation run does.
    if ((settings_.stopIfMaxCountReached && settings_.levelMaxCount <= 0) || settings_.maxTestWithoutResult <= 0) {
        Finish();
        return;
    }
    if (std::string problem = settings_.Check(); !problem.empty()) {
        Say(Note::Kind::Error, "Cannot make boards: " + problem);
        Finish();
        return;
    }
    Refill();
}

ConstructRun::Made ConstructRun::Make(uint64_t k) const {
    ConstructOptions options = settings_.board;
    // The seed depends on the index k alone, so board k is the same whichever worker makes it.
    options.seed = StreamSeed(settings_.seed, k);
    Made made;
    // An exception becomes an error text in the result, so Take ends the run just as it does when
    // Construct returns no level.
    try {
        made.level = Construct(options, &made.error);
    } catch (const std::exception& e) {
        made.level.reset();
        made.error = e.what();
    }
    if (!made.level && made.error.empty()) made.error = "no board";
    // Grading is done here on the worker, and only when a filter will read the grade.
    if (made.level && settings_.grades.Filters()) made.grade = GradeLevel(*made.level).grade;
    return made;
}

// With 4 jobs and 10 boards taken, until is 74, so indices up to 73 are submitted. Each board
// taken moves the window on by one.
void ConstructRun::Refill() {
    // Boards ahead: a slow one must not leave the other workers idle.
    for (const uint64_t until = taken_ + uint64_t(16 * Jobs()); next_ < until; ++next_) pool_.Submit(next_);
}

void ConstructRun::Take(Made made) {
    ++taken_;
    ++progress_.boards;
    if (!made.level) {
        Say(Note::Kind::Error, "Construction failed: " + made.error);
        Say(Note::Kind::Error, "Generation stopped: a board could not be made");
        Finish();
        return;
    }
    const solver::Board board = BoardOf(*made.level);
    // As in a generation run: the limit is compared before the board is counted.
    const bool metLimit = progress_.alreadyMetInRow >= settings_.maxTestWithoutResult;
    // Counted as a miss first and reset to 0 on acceptance. With a limit of 200, the 201st miss in
    // a row finds 200 here and ends the run, while an accepted 201st board lets it go on.
    ++progress_.alreadyMetInRow;
    // The key is stored before the grade is checked, so a later mirror image of an off-grade board
    // counts as already met.
    if (!met_.insert(OrientationFreeKey(board.width, board.height, board.walls)).second) {
        ++progress_.alreadyMet;
        if (metLimit) Finish();
        return;
    }
    if (settings_.grades.Filters() && !settings_.grades.Holds(made.grade)) {
        ++progress_.offGrade;
        if (metLimit) Finish();
        return;
    }
    progress_.alreadyMetInRow = 0;
    levels_.push_back(std::move(*made.level));
    if (settings_.stopIfMaxCountReached && int64_t(levels_.size()) >= settings_.levelMaxCount) Finish();
}

void ConstructRun::Finish() {
    if (finished_) return;
    pool_.Cancel();  // boards in work end with their worker and are dropped
    world_.SetLevels(levels_);
    Say(Note::Kind::Info, "JSON: " + model::WriteWorld(world_));
    Say(Note::Kind::Info, "Generation complete!");
    finished_ = true;
}

// Results that are ready are taken before the deadline matters, so even a zero wait makes
// progress. Refill comes before WaitFront so that the pool has work to wait for.
bool ConstructRun::Advance(std::chrono::steady_clock::duration wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (finished_) return true;
        while (std::optional<Made> made = pool_.TakeFront()) {
            Take(std::move(*made));
            if (finished_) return true;
        }
        Refill();
        if (!pool_.WaitFront(deadline)) return false;
    }
}

// Boards already finished at the front of the stream still count. One of them may end the run by
// its own limits; then no warning is written, though stopped_ is set.
void ConstructRun::Stop() {
    if (finished_) return;
    stopped_ = true;
    while (std::optional<Made> made = pool_.TakeFront()) {
        Take(std::move(*made));
        if (finished_) return;
    }
    Say(Note::Kind::Warning, "Generation stopped on request after " + std::to_string(progress_.boards) +
                                 " boards: the levels accepted so far are kept");
    Finish();
}

GenerationProgress ConstructRun::Progress() const {
    GenerationProgress p = progress_;
    p.accepted = int(levels_.size());
    p.discarded = 0;
    p.levelsCount = p.accepted;
    p.totalLevelsCount = p.accepted;
    p.finished = finished_;
    return p;
}

}  // namespace tools
