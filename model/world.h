#pragma once
// The levels of one level file, in file order.
#include <vector>

#include "model/level.h"

namespace model {

class World {
public:
    World() = default;
    // Takes the given list over (move it in to avoid a copy).
    explicit World(std::vector<Level> levels) : levels_(std::move(levels)) {}

    const std::vector<Level>& Levels() const { return levels_; }
    std::vector<Level>& Levels() { return levels_; }
    void SetLevels(std::vector<Level> levels) { levels_ = std::move(levels); }

private:
    std::vector<Level> levels_;
};

}  // namespace model
