/*
 * Drives an engine and its headless platform together, one fixed-length frame at a time.
 */
#include "platform/headless/test_host.h"

#include <cmath>

#include "platform/headless/headless_platform.h"

namespace headless {

TestHost::TestHost() : engine_(std::make_unique<platform::Engine>()) {
    platform_ = std::make_unique<HeadlessPlatform>(*engine_);
}

TestHost::~TestHost() {
    // The engine goes first; default member order would destroy the platform before it.
    engine_.reset();
    platform_.reset();
}

void TestHost::Step(int frames) {
    for (int i = 0; i < frames; ++i) platform_->Frame(kFrame);
}

void TestHost::StepSeconds(double seconds) {
    // The slack stops rounding from adding a frame to exact multiples of kFrame.
    int frames = int(std::ceil(seconds / kFrame - 1e-9));
    Step(frames < 1 ? 1 : frames);
}

}  // namespace headless
