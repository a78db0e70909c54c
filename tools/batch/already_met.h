#pragma once
// The generation run's record of the boards it has met, for the test "already met in some mirror
// image or turn". A full board (every cell once) is held by its walls, so the test is a lookup; a
// board that is not full has no such key, and then only the plain comparison with every recorded
// board (Level::Equals) can answer.
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/level.h"

namespace tools {

// The candidate, its vertical mirror, its horizontal mirror and its half turn; on a square board
// the same four of each quarter turn after them: the order in which they are compared.
std::vector<model::Level> Orientations(const model::Level& level);

// The plain test: some orientation Equals a level of one of the lists.
bool MetInLists(const std::vector<model::Level>& orientations, const std::vector<model::Level>& levels,
                const std::vector<model::Level>& discarded);

class AlreadyMetIndex {
public:
    enum class Answer { Met, NotMet, Unknown };  // Unknown: ask MetInLists

    void Add(const model::Level& level);
    void Clear() { *this = {}; }
    Answer Lookup(const std::vector<model::Level>& orientations) const;
    // The walls of a full board position by position, with its size; none for other boards.
    static std::optional<std::string> Key(const model::Level& level);

private:
    std::unordered_set<std::string> keys_;
    bool exact_ = true;  // false once a board without a key was added
};

}  // namespace tools
