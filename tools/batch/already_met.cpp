/*
 * Lists the mirror images and turns of a board and answers whether one of them was recorded
 * before. Add stores a text key per board, and Lookup tries the key of each orientation against
 * that set. Where a board has no key the set cannot prove absence, so the answer is Unknown and
 * MetInLists, comparing level by level, has to decide.
 */
#include "tools/batch/already_met.h"

namespace tools {
using model::Level;

std::vector<Level> Orientations(const Level& level) {
    auto fourOf = [](const Level& l, std::vector<Level>& out) {
        Level h = Level::FlipHorizontal(l);
        Level hv = Level::FlipVertical(h);
        Level v = Level::FlipVertical(l);
        out.push_back(l);
        out.push_back(std::move(v));
        out.push_back(std::move(h));
        out.push_back(std::move(hv));
    };
    std::vector<Level> out;
    out.reserve(12);
    fourOf(level, out);
    // A quarter turn swaps width and height, so only a square board keeps its size; it gives
    // twelve entries, others four.
    if (level.Width() == level.Height()) {
        fourOf(Level::TrasposeClockwise(level), out);
        fourOf(Level::TrasposeUnClockwise(level), out);
    }
    return out;
}

bool MetInLists(const std::vector<Level>& orientations, const std::vector<Level>& levels,
                const std::vector<Level>& discarded) {
    for (const Level& b : orientations) {
        for (const Level& l : levels)
            if (b.Equals(l)) return true;
        for (const Level& l : discarded)
            if (b.Equals(l)) return true;
    }
    return false;
}

std::optional<std::string> AlreadyMetIndex::Key(const Level& level) {
    const int w = level.Width(), h = level.Height();
    if (w <= 0 || h <= 0 || int64_t(level.Cells().size()) != int64_t(w) * h) return std::nullopt;
    std::string key = std::to_string(w) + "x" + std::to_string(h) + ":";
    const size_t start = key.size();
    // 0xff marks a position not filled yet; a wall mask is at most 15, so the two never mix. With
    // exactly w * h cells, none outside and none doubled, no mark is left at the end.
    key.append(size_t(w) * size_t(h), '\xff');
    for (const auto& cell : level.Cells()) {
        const int r = cell->Row(), c = cell->Column();
        if (r < 0 || r >= h || c < 0 || c >= w) return std::nullopt;
        char& slot = key[start + size_t(r) * size_t(w) + size_t(c)];
        if (slot != '\xff') return std::nullopt;  // two cells at one position
        char mask = 0;
        for (int side = 0; side < 4; ++side)
            if (cell->HasWall(side)) mask = char(mask | (1 << side));
        slot = mask;
    }
    return key;
}

// One board without a key is enough: until Clear, Lookup no longer answers NotMet.
void AlreadyMetIndex::Add(const Level& level) {
    if (auto key = Key(level))
        keys_.insert(std::move(*key));
    else
        exact_ = false;
}

AlreadyMetIndex::Answer AlreadyMetIndex::Lookup(const std::vector<Level>& orientations) const {
    bool allKeyed = exact_;
    for (const Level& b : orientations) {
        auto key = Key(b);
        if (!key) {
            allKeyed = false;
            continue;
        }
        // A hit counts even if another orientation had no key; only NotMet needs them all.
        if (keys_.count(*key)) return Answer::Met;
    }
    return allKeyed ? Answer::NotMet : Answer::Unknown;
}

}  // namespace tools
