#include "tools/batch/curation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/batch/level_grade.h"

namespace tools::curation {
using model::Level;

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
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) {
        if (a.PossibleSolutions() != b.PossibleSolutions()) return a.PossibleSolutions() > b.PossibleSolutions();
        if (a.MinCurvesCount() != b.MinCurvesCount()) return a.MinCurvesCount() < b.MinCurvesCount();
        return a.CompareTo(b) < 0;
    });
}

void SortByGrade(model::World& world) {
    auto& levels = world.Levels();
    std::vector<std::pair<int, size_t>> keys;  // score, place
    keys.reserve(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) keys.emplace_back(GradeLevel(levels[i]).score, i);
    // A board without a covering path (score -1) sorts first, where it is seen.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Level> sorted;
    sorted.reserve(levels.size());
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
    if (n < world.Levels().size()) world.Levels().resize(n);
}

void Spread(model::World& world, size_t n) {
    auto& levels = world.Levels();
    const size_t count = levels.size();
    if (n == 0 || n >= count) return;
    std::vector<Level> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        size_t at = n == 1 ? 0 : size_t(double(i) * double(count - 1) / double(n - 1) + 0.5);
        kept.push_back(levels[at]);
    }
    levels = std::move(kept);
}

std::string ProgressLine(int i, int n) {
    float percent = float(i + 1) / float(n) * 100.0f;
    return "Progress: " + std::to_string(std::lround(percent)) + "%";
}

SameSolutionCleaner::SameSolutionCleaner(model::World& world) : world_(world) { SortByMinCurvesDesc(world_); }

SameSolutionCleaner::Progress SameSolutionCleaner::Step(const std::function<bool()>& pause) {
    auto& levels = world_.Levels();
    if (!inStep_) {
        if (levels.empty() || i_ >= levels.size() - 1) return {.complete = true};
        j_ = i_ + 1;
        inStep_ = true;
    }
    int sinceCheck = 0;
    while (i_ < levels.size() && j_ < levels.size()) {
        if (levels[i_].HasSameSolution(levels[j_]))
            levels.erase(levels.begin() + std::ptrdiff_t(j_));
        else
            ++j_;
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

void ClearSameSolutions(model::World& world) {
    SameSolutionCleaner cleaner(world);
    while (!cleaner.Step().complete) {}
}

}  // namespace tools::curation
