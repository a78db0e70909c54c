#pragma once
// Runs scenes on the headless platform with a fixed-step virtual clock, for tests and tools.
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace headless {

class HeadlessPlatform;

class TestHost {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    TestHost();
    ~TestHost();

    platform::Engine& Engine() { return *engine_; }
    HeadlessPlatform& Platform() { return *platform_; }

    bool Load(const std::string& scene) { return engine_->LoadSceneNow(scene); }
    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of virtual time have passed.
    void StepSeconds(double seconds);

private:
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<HeadlessPlatform> platform_;
};

}  // namespace headless
