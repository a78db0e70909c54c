#include "puzzle/construct.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

namespace tools {
namespace {

// Chain moves per step while drawing the path: about a millisecond of work on a 10 x 10 board.
constexpr int64_t kMovesPerStep = 4096;
// Extra chain runs, of a few moves per cell each, before a wanted number of turns is given up.
constexpr int kMaxTurnChecks = 2000;
constexpr int kRedrawMovesPerCell = 4;
constexpr int kMaxSide = 64;
constexpr int kMaxShorterSide = 15;  // the solver's limit
constexpr int kShortStepsMaxStride = 8;

int64_t MixingMoves(int width, int height) {
    // Generous for these sizes: the walk forgets the serpentine it starts from long before this.
    return 20ll * width * height * (width + height);
}

}  // namespace

std::string CheckConstructOptions(const ConstructOptions& o) {
    const std::string size = std::to_string(o.width) + " x " + std::to_string(o.height);
    if (o.width < 1 || o.height < 1 || int64_t(o.width) * o.height < 2)
        return "a board needs at least two cells, not " + size;
    if (o.width > kMaxSide || o.height > kMaxSide || std::min(o.width, o.height) > kMaxShorterSide)
        return "boards go up to " + std::to_string(kMaxShorterSide) + " cells on the shorter side and " +
               std::to_string(kMaxSide) + " on the longer, not " + size;
    if (o.maxSolutions < 1)
        return "the number of solutions allowed must be at least 1, not " + std::to_string(o.maxSolutions);
    const int most = o.width * o.height - 2;  // every cell but the two ends a turn
    if (o.minTurns < 0 || o.minTurns > most)
        return "a covering path of a " + size + " board has 0 to " + std::to_string(most) + " turns, so " +
               std::to_string(o.minTurns) + " cannot be asked for";
    if (o.minGrade < solver::kGradeWalkable || o.maxGrade > solver::kGradeNested || o.minGrade > o.maxGrade)
        return "a grade range runs from " + std::to_string(solver::kGradeWalkable) + " to " +
               std::to_string(solver::kGradeNested) + ", not " + std::to_string(o.minGrade) + " to " +
               std::to_string(o.maxGrade);
    if (o.maxAttempts < 1) return "at least one board must be tried, not " + std::to_string(o.maxAttempts);
    return "";
}

uint64_t StreamSeed(uint64_t seed, uint64_t index) {
    uint64_t s = seed ^ (0xd1b54a32d192ed03ull * (index + 1));
    return SplitMix64(s);
}

uint64_t DailySeed(int year, int month, int day) {
    // Distinct dates pack to distinct words, and the mixer is a bijection: distinct seeds.
    uint64_t s = (uint64_t(uint32_t(year)) << 16) | (uint64_t(month & 0xff) << 8) | uint64_t(day & 0xff);
    s ^= 0x6461696c79000000ull;
    return SplitMix64(s);
}

Constructor::Constructor(const ConstructOptions& options) : options_(options), rng_(options.seed) {
    if (std::string problem = CheckConstructOptions(options); !problem.empty()) {
        Fail(problem);
        return;
    }
    const int w = options_.width, h = options_.height;
    cells_ = w * h;
    // The serpentine: any covering path will do as the chain's start.
    path_.reserve(size_t(cells_));
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i) path_.push_back(r * w + (r % 2 ? w - 1 - i : i));
    place_.assign(size_t(cells_), 0);
    for (int i = 0; i < cells_; ++i) place_[size_t(path_[size_t(i)])] = i;
    movesLeft_ = MixingMoves(w, h);
}

void Constructor::Fail(std::string message) {
    error_ = std::move(message);
    phase_ = Phase::Failed;
}

bool Constructor::Step() {
    switch (phase_) {
        case Phase::DrawPath: StepDraw(); break;
        case Phase::AddWalls:
        case Phase::RemoveWalls: StepTest(); break;
        case Phase::Record: StepRecord(); break;
        case Phase::Grade: StepGrade(); break;
        case Phase::Done:
        case Phase::Failed: return false;
    }
    return !Finished();
}

bool Constructor::RunFor(double budgetMs) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto began = Clock::now();
    double lastStep = 0;
    // At least one step per call, so that a budget smaller than every step still gets somewhere.
    while (!Finished()) {
        const double spent = ms(Clock::now() - began);
        if (spent > 0 && spent + lastStep > budgetMs) break;
        const auto t0 = Clock::now();
        Step();
        lastStep = ms(Clock::now() - t0);
    }
    return Finished();
}

// ---- the random covering path ----

// Backbite moves: join an end of the path to one of its grid neighbours and cut the path where
// that makes a loop. The end and the side are drawn from a fixed eight choices (a side off the
// board or onto the path's next cell does nothing), so a move and its undoing are equally likely
// and the walk, run long, visits every covering path of the grid equally often.
void Constructor::StepDraw() {
    const int w = options_.width, h = options_.height;
    const int64_t moves = std::min(movesLeft_, kMovesPerStep);
    for (int64_t k = 0; k < moves; ++k) {
        const uint64_t choice = rng_.Below(8);
        const bool atBack = choice & 4;
        const int side = int(choice & 3);
        const int end = atBack ? path_.back() : path_.front();
        const int r = end / w, c = end % w;
        int nb = -1;
        switch (side) {
            case 0:
                if (r > 0) nb = end - w;
                break;
            case 1:
                if (c + 1 < w) nb = end + 1;
                break;
            case 2:
                if (r + 1 < h) nb = end + w;
                break;
            default:
                if (c > 0) nb = end - 1;
                break;
        }
        if (nb < 0) continue;
        const int i = place_[size_t(nb)];
        int from, to;  // the stretch [from, to) that turns round
        if (atBack) {
            if (i == cells_ - 2) continue;
            from = i + 1;
            to = cells_;
        } else {
            if (i == 1) continue;
            from = 0;
            to = i;
        }
        std::reverse(path_.begin() + from, path_.begin() + to);
        for (int j = from; j < to; ++j) place_[size_t(path_[size_t(j)])] = j;
    }
    movesLeft_ -= moves;
    stats_.pathMoves += moves;
    if (movesLeft_ > 0) return;

    const int turns = solver::CountTurns(solver::Board::Open(w, h), path_);
    if (turns >= options_.minTurns) {
        FinishDraw();
        return;
    }
    if (++turnChecks_ > kMaxTurnChecks) {
        Fail("no covering path of a " + std::to_string(w) + " x " + std::to_string(h) + " board with at least " +
             std::to_string(options_.minTurns) + " turns was found; ask for fewer turns");
        return;
    }
    ++stats_.pathRedraws;
    movesLeft_ = int64_t(kRedrawMovesPerCell) * cells_;
}

void Constructor::FinishDraw() {
    const int w = options_.width, h = options_.height;
    std::vector<uint8_t> used(size_t(cells_), 0);  // bit s: the path crosses side s (1 or 2)
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        const int a = std::min(path_[i], path_[i + 1]), b = std::max(path_[i], path_[i + 1]);
        used[size_t(a)] |= uint8_t(b == a + 1 ? 2 : 4);
    }
    std::vector<int> candidates;
    for (int cell = 0; cell < cells_; ++cell) {
        const int r = cell / w, c = cell % w;
        if (c + 1 < w && !(used[size_t(cell)] & 2)) {
            candidates.push_back(int(edges_.size()));
            edges_.push_back({cell, 1});
        }
        if (r + 1 < h && !(used[size_t(cell)] & 4)) {
            candidates.push_back(int(edges_.size()));
            edges_.push_back({cell, 2});
        }
    }
    order_ = std::move(candidates);
    rng_.Shuffle(order_);

    // A covering path alternates colours on the checkerboard. With an even number of cells each
    // path has one end on each colour, so the paths from the cells of one colour are each path
    // once; with an odd number both ends lie on the colour of the corners, and each path is met
    // twice from those cells. Either way half the start cells tell the whole count.
    // The drawn path's ends come first: a second path on a board with few paths is most often the
    // first one with a stretch at one end re-routed, so it shares the other end. An end of the odd
    // colour is not part of the count; its own count alone can still show too many paths.
    evenCells_ = cells_ % 2 == 0;
    auto even = [&](int cell) { return (cell / w + cell % w) % 2 == 0; };
    for (int end : {path_.front(), path_.back()}) starts_.push_back({end, even(end)});
    for (int cell = 0; cell < cells_; ++cell)
        if (even(cell) && cell != path_.front() && cell != path_.back()) starts_.push_back({cell, true});

    // Every unused edge walled leaves the path as the board's only covering path: the bound holds.
    hi_ = int(order_.size());
    lo_ = -1;
    knownCount_ = 1;
    phase_ = Phase::AddWalls;
    NextGrowProbe();
}

// ---- adding walls ----

// Walls go in in the shuffled order, and the count never rises as walls are added, so the first
// prefix of the order that meets the bound can be found by search instead of one count per wall.
// The probes start from the full set and step down, doubling: boards with more walls cost the
// solver less, and the answer is usually near the top.
void Constructor::NextGrowProbe() {
    if (galloping_) {
        if (hi_ > 0) {
            probe_ = std::max(hi_ - stride_, 0);
            BeginTest(std::vector<int>(order_.begin(), order_.begin() + probe_));
            return;
        }
    } else if (hi_ - lo_ > 1) {
        probe_ = (lo_ + hi_) / 2;
        BeginTest(std::vector<int>(order_.begin(), order_.begin() + probe_));
        return;
    }

    walls_.assign(order_.begin(), order_.begin() + hi_);
    stats_.wallsAdded = hi_;
    if (!options_.minimalWalls || hi_ <= 1) {
        BeginRecord();
        return;
    }
    // The last wall added is needed: without it the bound failed. Every other one is tried.
    toTry_.assign(walls_.begin(), walls_.end() - 1);
    rng_.Shuffle(toTry_);
    tryIndex_ = 0;
    phase_ = Phase::RemoveWalls;
    NextPruneCandidate();
}

// ---- taking walls away ----

// A wall whose removal breaks the bound stays, and stays needed: later removals only open more
// edges, which can only add paths. So one pass leaves no wall that could go.
void Constructor::NextPruneCandidate() {
    if (tryIndex_ == toTry_.size()) {
        BeginRecord();
        return;
    }
    const int wall = toTry_[tryIndex_];
    trial_.clear();
    for (int e : walls_)
        if (e != wall) trial_.push_back(e);
    BeginTest(trial_);
}

// ---- testing one board against the bound ----

solver::Board Constructor::BoardWith(const std::vector<int>& walls) const {
    const int w = options_.width;
    solver::Board board = solver::Board::Open(w, options_.height);
    for (int e : walls) {
        const Edge& edge = edges_[size_t(e)];
        board.AddWall(edge.cell / w, edge.cell % w, edge.side);
    }
    return board;
}

void Constructor::BeginTest(const std::vector<int>& walls) {
    board_ = BoardWith(walls);
    acc_ = solver::Result{};
    // The search keeps a path only when it has fewer turns than this, so a kept path is one
    // that breaks the wanted number of turns, and counting alone costs no path walk.
    acc_.minTurns = options_.minTurns;
    startIndex_ = 0;
    testSearchMs_ = 0;
    ++stats_.tests;
}

// A test starts with searches from single start cells, each cheap and often enough to show that a
// board has too many paths. When the cells left would cost more than one whole-board solve, that
// solve finishes the test instead. Either way the answer is the same; only the time differs, so
// the clock may steer this without touching the boards made.
void Constructor::StepTest() {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    const uint64_t bound = uint64_t(options_.maxSolutions) * (evenCells_ ? 1 : 2);
    const double left = double(starts_.size() - startIndex_);
    const bool solveWhole = !shortSteps_ && startIndex_ >= 2 && testSearchMs_ / double(startIndex_) * left > solveMs_;
    if (!solveWhole) {
        const Start start = starts_[startIndex_++];
        bool bad;
        if (start.inCount) {
            solver::SearchFrom(board_, start.cell, solver::Method::Auto, true, acc_);
            bad = !acc_.keptPath.empty() || acc_.saturated || acc_.directedCount > bound;
        } else {
            solver::Result alone;
            alone.minTurns = options_.minTurns;
            solver::SearchFrom(board_, start.cell, solver::Method::Auto, true, alone);
            bad = !alone.keptPath.empty() || alone.directedCount > uint64_t(options_.maxSolutions);
        }
        ++stats_.searches;
        testSearchMs_ += ms();
        if (bad || startIndex_ == starts_.size()) {
            if (!bad) {
                goodResult_.reset();
                knownCount_ = evenCells_ ? acc_.directedCount : acc_.directedCount / 2;
            }
            OnTested(!bad);
        }
        return;
    }
    solver::Result r = solver::SolveAll(board_, solver::Method::Auto, true);
    ++stats_.solves;
    solveMs_ = solveMs_ <= 0 ? ms() : 0.75 * solveMs_ + 0.25 * ms();
    const bool good =
        !r.saturated && r.directedCount <= 2 * uint64_t(options_.maxSolutions) && r.minTurns >= options_.minTurns;
    if (good) {
        knownCount_ = r.directedCount / 2;
        goodResult_ = std::move(r);
    }
    OnTested(good);
}

void Constructor::OnTested(bool good) {
    if (phase_ == Phase::AddWalls) {
        if (good) {
            hi_ = probe_;
            // Short steps keep the stride small: a probe far down the order is a board with few
            // walls, whose single-cell search alone can outlast a frame. The boundary found is
            // the same whatever the probes, the count being monotone.
            if (galloping_ && (!shortSteps_ || stride_ < kShortStepsMaxStride)) stride_ *= 2;
        } else {
            lo_ = probe_;
            galloping_ = false;
        }
        NextGrowProbe();
    } else {
        if (good) {
            walls_ = trial_;
            ++stats_.wallsRemoved;
        }
        ++tryIndex_;
        NextPruneCandidate();
    }
}

// ---- the record ----

// The figures and kept path of the whole-board solve, as every other level of the system gets
// them. The last board that met the bound is the final one, so its solve or its count is reused.
void Constructor::BeginRecord() {
    board_ = BoardWith(walls_);
    acc_ = solver::Result{};
    recordCell_ = 0;
    phase_ = Phase::Record;
}

void Constructor::StepRecord() {
    if (!goodResult_ && knownCount_ == 1) {
        // The drawn path is the only one. The solver tries start cells row by row, so it keeps the
        // path from whichever end comes first.
        solver::Result only;
        only.directedCount = 2;
        only.keptPath = path_;
        if (path_.back() < path_.front()) std::reverse(only.keptPath.begin(), only.keptPath.end());
        only.minTurns = solver::CountTurns(board_, only.keptPath);
        goodResult_ = std::move(only);
    }
    if (!goodResult_) {
        if (shortSteps_) {
            // Start cell by start cell, in the solver's order: the same result as the whole solve.
            solver::SearchFrom(board_, recordCell_++, solver::Method::Auto, true, acc_);
            ++stats_.searches;
            if (recordCell_ < cells_) return;
            goodResult_ = std::move(acc_);
        } else {
            goodResult_ = solver::SolveAll(board_, solver::Method::Auto, true);
            ++stats_.solves;
        }
    }
    const solver::Result& r = *goodResult_;
    const uint64_t directed = r.directedCount;
    if (r.keptPath.size() != size_t(cells_) || r.saturated || directed > 2 * uint64_t(options_.maxSolutions) ||
        r.minTurns < options_.minTurns) {
        Fail("the finished board does not meet its bound (" + std::to_string(directed) +
             " directed paths); this is a fault of the constructor");
        return;
    }
    const int w = options_.width, h = options_.height;
    model::Level level(w, h);
    for (int cell = 0; cell < cells_; ++cell) {
        std::array<bool, 4> wall{};
        for (int side = 0; side < 4; ++side) wall[size_t(side)] = board_.walls[size_t(cell)] & (1u << side);
        level.Cells().push_back(std::make_shared<model::Cell>(cell / w, cell % w, wall));
    }
    std::vector<model::Coordinates> solution;
    for (int cell : r.keptPath) solution.emplace_back(cell / w, cell % w);
    level.SetSolution(std::move(solution));
    level.SetPossibleSolutions(int(directed / 2));
    level.SetMinCurvesCount(r.minTurns);
    level_ = std::move(level);
    phase_ = options_.Graded() ? Phase::Grade : Phase::Done;
}

// ---- the grade ----

void Constructor::StepGrade() {
    grade_ = solver::GradeBoard(board_);
    if (grade_->grade >= options_.minGrade && grade_->grade <= options_.maxGrade) {
        phase_ = Phase::Done;
        return;
    }
    if (stats_.attempts >= options_.maxAttempts) {
        Fail("no " + std::to_string(options_.width) + " x " + std::to_string(options_.height) + " board of grade " +
             std::to_string(options_.minGrade) +
             (options_.maxGrade > options_.minGrade ? " to " + std::to_string(options_.maxGrade) : std::string()) +
             " came in " + std::to_string(stats_.attempts) + " boards");
        return;
    }
    ++stats_.attempts;
    Restart();
}

// The next board goes on from the path of the last, with the same random stream: the same seed
// still gives the same boards.
void Constructor::Restart() {
    edges_.clear();
    order_.clear();
    lo_ = -1;
    hi_ = 0;
    stride_ = 1;
    probe_ = 0;
    galloping_ = true;
    walls_.clear();
    toTry_.clear();
    tryIndex_ = 0;
    trial_.clear();
    starts_.clear();
    startIndex_ = 0;
    acc_ = solver::Result{};
    goodResult_.reset();
    knownCount_ = 0;
    recordCell_ = 0;
    level_.reset();
    grade_.reset();
    turnChecks_ = 0;
    movesLeft_ = MixingMoves(options_.width, options_.height);
    phase_ = Phase::DrawPath;
}

std::optional<model::Level> Construct(const ConstructOptions& options, std::string* error) {
    Constructor c(options);
    while (c.Step()) {}
    if (error) *error = c.Error();
    if (c.Failed()) return std::nullopt;
    return c.Result();
}

}  // namespace tools
