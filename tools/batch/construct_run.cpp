#include "tools/batch/construct_run.h"

#include <algorithm>
#include <system_error>

#include "model/data_loader.h"
#include "tools/batch/parallel_run.h"
#include "tools/batch/solver_bridge.h"

namespace tools {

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

ConstructRun::ConstructRun(const ConstructRunSettings& settings, int jobs) : settings_(settings) {
    jobs = std::max(jobs, 1);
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
    until_ = uint64_t(16 * jobs);  // boards ahead: a slow one must not leave the other workers idle
    workers_.reserve(size_t(jobs));
    for (int i = 0; i < jobs; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            if (workers_.empty()) throw;
            break;  // the system gives no more threads: go on with those it gave
        }
    }
}

ConstructRun::~ConstructRun() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void ConstructRun::Work() {
    for (;;) {
        uint64_t k = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [&] { return quit_ || next_ < until_; });
            if (quit_) return;
            k = next_++;
        }
        ConstructOptions options = settings_.board;
        options.seed = StreamSeed(settings_.seed, k);
        Made made;
        try {
            made.level = Construct(options, &made.error);
        } catch (const std::exception& e) {
            made.level.reset();
            made.error = e.what();
        }
        if (!made.level && made.error.empty()) made.error = "no board";
        if (made.level && settings_.grades.Filters()) made.grade = GradeLevel(*made.level).grade;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            made_.emplace(k, std::move(made));
        }
        done_.notify_all();
    }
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
    ++progress_.alreadyMetInRow;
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;  // boards in work end with their worker and are dropped
    }
    work_.notify_all();
    world_.SetLevels(levels_);
    Say(Note::Kind::Info, "JSON: " + model::WriteWorld(world_));
    Say(Note::Kind::Info, "Generation complete!");
    finished_ = true;
}

bool ConstructRun::Advance(std::chrono::steady_clock::duration wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (finished_) return true;
        std::vector<Made> ready;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_until(lock, deadline, [&] { return made_.count(taken_ + ready.size()) > 0; })) return false;
            for (auto it = made_.find(taken_); it != made_.end() && it->first == taken_ + ready.size();
                 it = made_.erase(it))
                ready.push_back(std::move(it->second));
        }
        for (Made& m : ready) {
            if (finished_) break;
            Take(std::move(m));
        }
        if (finished_) return true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            until_ = taken_ + uint64_t(16 * Jobs());
        }
        work_.notify_all();
    }
}

void ConstructRun::Stop() {
    if (finished_) return;
    stopped_ = true;
    std::vector<Made> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = made_.find(taken_); it != made_.end() && it->first == taken_ + ready.size();
             it = made_.erase(it))
            ready.push_back(std::move(it->second));
    }
    for (Made& m : ready) {
        if (finished_) return;
        Take(std::move(m));
    }
    if (finished_) return;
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
