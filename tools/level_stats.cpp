#include "tools/level_stats.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tools {
namespace {

using D = model::Level::DIFFICULT;
// Easiest first.
constexpr D kOrder[] = {D::VERY_EASY, D::EASY, D::MEDIUM, D::HARD, D::EXTREME};

std::string Cell(const char* format, long long value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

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
        auto [it, fresh] = solutionRange.try_emplace(d, l.PossibleSolutions(), l.PossibleSolutions());
        if (!fresh) {
            it->second.first = std::min(it->second.first, l.PossibleSolutions());
            it->second.second = std::max(it->second.second, l.PossibleSolutions());
        }
    }

    out += "\ndifficulty    levels  solutions\n";
    for (D d : kOrder) {
        if (!byClass.count(d)) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%-12s %7d  %d..%d\n", std::string(model::DifficultName(d)).c_str(),
                      byClass[d], solutionRange[d].first, solutionRange[d].second);
        out += buf;
    }

    out += "\nturns  ";
    for (D d : kOrder) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%10s", std::string(model::DifficultName(d)).c_str());
        out += buf;
    }
    out += "     all\n";
    for (const auto& [turns, classes] : byTurns) {
        out += Cell("%5lld  ", turns);
        int all = 0;
        for (D d : kOrder) {
            auto it = classes.find(d);
            int n = it == classes.end() ? 0 : it->second;
            all += n;
            out += Cell("%10lld", n);
        }
        out += Cell("%8lld\n", all);
    }

    out += "\nsolutions  levels\n";
    for (const auto& [solutions, n] : bySolutions) out += Cell("%9lld", solutions) + Cell("  %6lld\n", n);
    return out;
}

}  // namespace tools
