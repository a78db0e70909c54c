/*
 * Filters, sorts, thins and deduplicates the level list of a world in place. The threshold, sort
 * and append functions are independent and can be called in any sequence. Duplicate removal comes
 * in two forms that both start from the most-turns-first sort: a resumable stepper comparing
 * pairs, and a one-pass version that narrows the comparisons with a symmetry hash and then replays
 * the stepper's progress reports. In both, the earlier level of a matching pair survives, so the
 * sort decides which one is kept.
 */
#include "tools/batch/curation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/batch/level_grade.h"

namespace tools::curation {
using model::Level;

// Levels are numbered from 1 in the message, and the check stops at the first one that does not
// fit.
std::string CheckSizes(const model::World& world) {
    const auto& levels = world.Levels();
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        if (l.Width() < 1 || l.Height() < 1 || l.Width() > kMaxSide || l.Height() > kMaxSide)
            return "level " + std::to_string(i + 1) + " is " + std::to_string(l.Width()) + " x " +
                   std::to_string(l.Height()) + "; the curation tool holds boards from 1 x 1 to " +
                   std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide);
    }
    return "";
}

void RemoveMinCurves(model::World& world, int minCurves) {
    std::erase_if(world.Levels(), [minCurves](const Level& l) { return l.MinCurvesCount() < minCurves; });
}

void RemoveMaxSolutions(model::World& world, int maxSolutions) {
    std::erase_if(world.Levels(), [maxSolutions](const Level& l) { return l.PossibleSolutions() > maxSolutions; });
}

// Uses the same strict comparison as RemoveMinCurves, so a level with exactly minCurves is not
// counted. The two conditions must change together or the count stops matching the removal.
int CountBelowMinCurves(const model::World& world, int minCurves) {
    return int(std::count_if(world.Levels().begin(), world.Levels().end(),
                             [minCurves](const Level& l) { return l.MinCurvesCount() < minCurves; }));
}

int CountAboveMaxSolutions(const model::World& world, int maxSolutions) {
    return int(std::count_if(world.Levels().begin(), world.Levels().end(),
                             [maxSolutions](const Level& l) { return l.PossibleSolutions() > maxSolutions; }));
}

void SortNatural(model::World& world) { std::sort(world.Levels().begin(), world.Levels().end(), Level::LessCompareTo); }

void SortByMinCurvesAsc(model::World& world) {
    std::sort(world.Levels().begin(), world.Levels().end(), Level::LessByMinCurvesAsc);
}

void SortByMinCurvesDesc(model::World& world) {
    std::sort(world.Levels().begin(), world.Levels().end(), Level::LessByMinCurvesDesc);
}

void SortByDifficulty(model::World& world) {
    auto& levels = world.Levels();
    // A board with 3 solutions comes before one with 1; at equal counts, 4 turns come before 6.
    // CompareTo settles what is left.
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) {
        if (a.PossibleSolutions() != b.PossibleSolutions()) return a.PossibleSolutions() > b.PossibleSolutions();
        if (a.MinCurvesCount() != b.MinCurvesCount()) return a.MinCurvesCount() < b.MinCurvesCount();
        return a.CompareTo(b) < 0;
    });
}

void SortByGrade(model::World& world) {
    auto& levels = world.Levels();
    // Sorting pairs of score and place means each level is graded once, not at every comparison.
    // Only the score is compared, so the stable sort leaves equal scores in list order.
    std::vector<std::pair<int, size_t>> keys;  // score, place
    keys.reserve(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) keys.emplace_back(GradeLevel(levels[i]).score, i);
    // A board without a covering path (score -1) sorts first, where it is seen.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Level> sorted;
    sorted.reserve(levels.size());
    // Each place occurs once in keys, so no level is moved from twice.
    for (const auto& k : keys) sorted.push_back(std::move(levels[k.second]));
    levels = std::move(sorted);
}

void RemoveBelowGrade(model::World& world, int grade) {
    std::erase_if(world.Levels(), [grade](const Level& l) { return GradeLevel(l).grade < grade; });
}

void RemoveAboveGrade(model::World& world, int grade) {
    std::erase_if(world.Levels(), [grade](const Level& l) { return GradeLevel(l).grade > grade; });
}

void Append(model::World& world, const model::World& other) {
    auto& levels = world.Levels();
    levels.insert(levels.end(), other.Levels().begin(), other.Levels().end());
}

void Keep(model::World& world, size_t n) {
    // Without this check, resize would lengthen a shorter list with blank levels.
    if (n < world.Levels().size()) world.Levels().resize(n);
}

void Spread(model::World& world, size_t n) {
    auto& levels = world.Levels();
    const size_t count = levels.size();
    // Asking for 0 levels leaves the list whole, as does asking for at least as many as there are.
    if (n == 0 || n >= count) return;
    std::vector<Level> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Rounds to the nearest place: 5 of 10 levels gives places 0, 2, 5, 7 and 9. As n is below
        // count, the spacing is more than 1 and no place repeats. The case n == 1 avoids dividing
        // by zero.
        size_t at = n == 1 ? 0 : size_t(double(i) * double(count - 1) / double(n - 1) + 0.5);
        kept.push_back(levels[at]);
    }
    levels = std::move(kept);
}

// The step counts from 0, so step 2 of 8 is 3/8, or 37.5, shown as 38%.
std::string ProgressLine(int i, int n) {
    float percent = float(i + 1) / float(n) * 100.0f;
    return "Progress: " + std::to_string(std::lround(percent)) + "%";
}

SameSolutionCleaner::SameSolutionCleaner(model::World& world) : world_(world) { SortByMinCurvesDesc(world_); }

SameSolutionCleaner::Progress SameSolutionCleaner::Step(const std::function<bool()>& pause) {
    auto& levels = world_.Levels();
    // inStep_ is still set after a pause, and then i_ and j_ are used as they stand. The test for
    // completion is made only between outer steps.
    if (!inStep_) {
        // The empty test must come first, since size() - 1 would wrap round on an empty list. The
        // last level has none after it to compare with, so reaching it completes the cleaning.
        if (levels.empty() || i_ >= levels.size() - 1) return {.complete = true};
        j_ = i_ + 1;
        inStep_ = true;
    }
    int sinceCheck = 0;
    // Both indices are checked against the current size, because erasing shortens the list and the
    // caller may change it during a pause.
    while (i_ < levels.size() && j_ < levels.size()) {
        // Erasing moves the next level into place j_, so j_ advances only when nothing was
        // removed.
        if (levels[i_].HasSameSolution(levels[j_]))
            levels.erase(levels.begin() + std::ptrdiff_t(j_));
        else
            ++j_;
        // The counter starts anew with each call, so a call makes at least 32 comparisons before
        // it can pause, unless the outer step ends first.
        if (pause && ++sinceCheck >= 32) {
            sinceCheck = 0;
            if (pause()) return {};
        }
    }
    inStep_ = false;
    Progress p{.stepped = !levels.empty(), .step = int(i_), .count = int(levels.size())};
    ++i_;
    return p;
}

namespace {

// The solution as cell numbers when it covers its board exactly once, else empty.
std::vector<int> CoveringCells(const Level& level) {
    const auto& path = level.Solution();
    const int w = level.Width(), h = level.Height();
    // With the length equal to the cell count, the range and repeat checks below are enough to
    // prove that every cell is visited. The product is widened so that large sides do not overflow
    // int.
    if (!path || path->empty() || w < 1 || h < 1 || (long long)path->size() != (long long)w * h) return {};
    std::vector<int> cells;
    cells.reserve(path->size());
    std::vector<char> seen(path->size(), 0);
    for (const model::Coordinates& p : *path) {
        if (p.Row() < 0 || p.Row() >= h || p.Column() < 0 || p.Column() >= w) return {};
        const int cell = p.Row() * w + p.Column();
        if (seen[size_t(cell)]) return {};
        seen[size_t(cell)] = 1;
        cells.push_back(cell);
    }
    return cells;
}

// A hash of the smallest image of a covering solution under the board's symmetries (the four of a
// rectangle, the eight of a square) and both directions: two covering solutions of one board size
// match exactly when their smallest images are equal.
uint64_t SymmetryKey(const Level& level, const std::vector<int>& cells) {
    const int w = level.Width(), h = level.Height();
    const size_t n = cells.size();
    std::vector<int> best, image(n);
    // Maps 4 to 7 swap rows with columns, which fits the board only when it is square.
    const int maps = w == h ? 8 : 4;
    for (int m = 0; m < maps; ++m) {
        for (size_t i = 0; i < n; ++i) {
            const int r = cells[i] / w, c = cells[i] % w;
            int rr = r, cc = c;
            // Maps 1 to 3 mirror the columns, the rows or both; 4 and 5 are quarter turns, 6 and 7
            // flips over the diagonals. On a 3 x 3 board, map 4 takes cell 1 at (0, 1) to (1, 2),
            // which is cell 5.
            switch (m) {
                case 1: cc = w - 1 - c; break;
                case 2: rr = h - 1 - r; break;
                case 3: rr = h - 1 - r, cc = w - 1 - c; break;
                case 4: rr = c, cc = w - 1 - r; break;
                case 5: rr = w - 1 - c, cc = r; break;
                case 6: rr = w - 1 - c, cc = w - 1 - r; break;
                case 7: rr = c, cc = r; break;
                default: break;
            }
            image[i] = rr * w + cc;
        }
        for (int reversed = 0; reversed < 2; ++reversed) {
            // The reversal is done in place and need not be undone, as the next map rewrites the
            // whole image.
            if (reversed) std::reverse(image.begin(), image.end());
            if (best.empty() || image < best) best = image;
        }
    }
    // The size goes into the hash too, so equal cell sequences on boards of different sizes start
    // from different values.
    uint64_t hash = 1469598103934665603ull ^ (uint64_t(uint32_t(w)) << 32 | uint32_t(h));
    for (int v : best) hash = (hash ^ uint64_t(uint32_t(v))) * 1099511628211ull;
    return hash;
}

}  // namespace

// Each level is removed by the earliest kept level that matches it, as in the stepper, where kept
// levels take their turns in list order. Positions refer to the sorted list, which stays untouched
// until the end.
void ClearSameSolutions(model::World& world, const std::function<void(int step, int count)>& progress) {
    SortByMinCurvesDesc(world);
    auto& levels = world.Levels();
    const size_t n = levels.size();
    std::vector<size_t> kept;                                 // positions, in order
    std::vector<size_t> irregular;                            // kept positions without a key
    std::unordered_map<uint64_t, std::vector<size_t>> keyed;  // key -> kept positions with it
    std::vector<int> removedBy;                               // per kept level, how many it removes
    std::vector<size_t> keptIndex(n, 0);                      // position -> its place among kept
    for (size_t j = 0; j < n; ++j) {
        const Level& level = levels[j];
        // SIZE_MAX means no match yet. It is also above every position, so the comparison with k
        // below works in either case.
        size_t remover = SIZE_MAX;
        // A level without a solution is kept without being compared here. It enters neither keyed
        // nor irregular, so only later levels without a key are compared with it.
        if (level.Solution() && !level.Solution()->empty()) {
            const std::vector<int> cells = CoveringCells(level);
            uint64_t key = 0;
            if (!cells.empty()) {
                key = SymmetryKey(level, cells);
                // An equal key only picks candidates. HasSameSolution decides, so a hash collision
                // cannot remove a level.
                if (auto it = keyed.find(key); it != keyed.end())
                    for (size_t k : it->second)
                        if (levels[k].HasSameSolution(level)) {
                            remover = k;
                            break;
                        }
                // Irregular positions ascend, so the search can stop at the match already found.
                // An earlier match replaces it, which credits the removal to the right outer step.
                for (size_t k : irregular) {
                    if (k >= remover) break;
                    if (levels[k].HasSameSolution(level)) remover = k;
                }
            } else {
                for (size_t k : kept)
                    if (levels[k].HasSameSolution(level)) {
                        remover = k;
                        break;
                    }
            }
            if (remover == SIZE_MAX) {
                if (cells.empty())
                    irregular.push_back(j);
                else
                    keyed[key].push_back(j);
            }
        }
        if (remover != SIZE_MAX) {
            // removedBy goes by place among the kept levels, hence the translation from list
            // position.
            ++removedBy[keptIndex[remover]];
            continue;
        }
        keptIndex[j] = kept.size();
        kept.push_back(j);
        removedBy.push_back(0);
    }
    if (progress) {
        // The stepper's outer step i ends with the levels that step i and the ones before left.
        size_t count = n;
        // Replays the stepper's end test with the count before each step. If 5 levels lose 2 to
        // the first and none to the second, the reports are (0, 3) and (1, 3), and the third kept
        // level gets none.
        for (size_t i = 0; i < kept.size() && count > 0 && i < count - 1; ++i) {
            count -= size_t(removedBy[i]);
            progress(int(i), int(count));
        }
    }
    std::vector<Level> out;
    out.reserve(kept.size());
    for (size_t k : kept) out.push_back(std::move(levels[k]));
    levels = std::move(out);
}

}  // namespace tools::curation
