#pragma once
// Tells whether a component's frame task is running: the task holds a copy of the token's
// pointer while it runs, so the count is above one, also after the task was stopped from outside
// (its frame is gone with its copy). A copied component starts with a fresh token.
#include <memory>

namespace tools {

struct RunToken {
    std::shared_ptr<int> p = std::make_shared<int>(0);
    RunToken() = default;
    RunToken(const RunToken&) : RunToken() {}
    RunToken& operator=(const RunToken&) { return *this; }
    bool Running() const { return p.use_count() > 1; }
};

}  // namespace tools
