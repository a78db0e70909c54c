/*
 * Builds the text summary of a world's levels. StatsTable goes through the levels once, filling
 * counts by class, turns and solutions, then prints three tables from those counts.
 */
#include "tools/batch/level_stats.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace tools {
namespace {

using D = model::Level::DIFFICULT;
// Easiest first.
constexpr D kOrder[] = {D::VERY_EASY, D::EASY, D::MEDIUM, D::HARD, D::EXTREME};

// The format must take exactly one long long; output past 63 characters is cut.
std::string Cell(const char* format, long long value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

const char* DifficultyWords(model::Level::DIFFICULT difficult) {
    switch (difficult) {
        case model::Level::DIFFICULT::VERY_EASY: return "very easy";
        case model::Level::DIFFICULT::EASY: return "easy";
        case model::Level::DIFFICULT::MEDIUM: return "medium";
        case model::Level::DIFFICULT::HARD: return "hard";
        case model::Level::DIFFICULT::EXTREME: return "extreme";
    }
    return "";
}

// An empty world gives only the "levels 0" line, with no tables.
std::string StatsTable(const model::World& world) {
    const auto& levels = world.Levels();
    std::string out = "levels " + std::to_string(levels.size()) + "\n";
    if (levels.empty()) return out;

    std::map<int, std::map<D, int>> byTurns;
    std::map<D, int> byClass;
    std::map<D, std::pair<int, int>> solutionRange;
    std::map<int, int> bySolutions;
    for (const auto& l : levels) {
        D d = l.GetDifficult();
        ++byClass[d];
        ++byTurns[l.MinCurvesCount()][d];
        ++bySolutions[l.PossibleSolutions()];
        // The first level of a class sets both ends of its range and later ones widen it: counts
        // 3, 7, 2 go from 3..3 to 3..7 to 2..7.
        auto [it, fresh] = solutionRange.try_emplace(d, l.PossibleSolutions(), l.PossibleSolutions());
        if (!fresh) {
            it->second.first = std::min(it->second.first, l.PossibleSolutions());
            it->second.second = std::max(it->second.second, l.PossibleSolutions());
        }
    }

    out += "\ndifficulty    levels  solutions\n";
    // Classes without levels are left out here, while the turns table below keeps a column for
    // each class.
    for (D d : kOrder) {
        if (!byClass.count(d)) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%-12s %7d  %d..%d\n", DifficultyWords(d), byClass[d], solutionRange[d].first,
                      solutionRange[d].second);
        out += buf;
    }

    out += "\nturns  ";
    for (D d : kOrder) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%10s", DifficultyWords(d));
        out += buf;
    }
    out += "     all\n";
    // The map is sorted, so rows run from fewest turns up.
    for (const auto& [turns, classes] : byTurns) {
        out += Cell("%5lld  ", turns);
        int all = 0;
        for (D d : kOrder) {
            // Uses find because the map is const here; a missing class counts as 0.
            auto it = classes.find(d);
            int n = it == classes.end() ? 0 : it->second;
            all += n;
            out += Cell("%10lld", n);
        }
        out += Cell("%8lld\n", all);
    }

    // Solutions in widening bands: the difficulty bounds first, then doubling.
    out += "\nsolutions      levels\n";
    std::vector<std::pair<long long, long long>> bands{{LLONG_MIN, 0}, {1, 1}, {2, 3}, {4, 10}, {11, 25}, {26, 50}};
    // Continues with 51..100, 101..200, 201..400 and so on. The last band is cut at INT32_MAX, and
    // the next lo is then one past it, which ends the loop; long long keeps that step from
    // overflowing.
    for (long long lo = 51, hi = 100; lo <= INT32_MAX; lo = hi + 1, hi = std::min<long long>(hi * 2, INT32_MAX))
        bands.emplace_back(lo, hi);
    // The bands join without gaps or overlaps, so each level is counted in exactly one.
    for (auto [lo, hi] : bands) {
        int n = 0;
        // The open lower end is raised to INT32_MIN first, as LLONG_MIN would not fit the map's
        // int key.
        for (auto it = bySolutions.lower_bound(int(std::max<long long>(lo, INT32_MIN)));
             it != bySolutions.end() && it->first <= hi; ++it)
            n += it->second;
        if (n == 0) continue;
        char buf[64];
        if (lo == LLONG_MIN)
            std::snprintf(buf, sizeof buf, "%13s", "0 or less");
        else if (lo == hi)
            std::snprintf(buf, sizeof buf, "%13lld", lo);
        else
            std::snprintf(buf, sizeof buf, "%6lld..%-5lld", lo, hi);
        out += std::string(buf) + Cell("  %6lld\n", n);
    }
    return out;
}

}  // namespace tools
