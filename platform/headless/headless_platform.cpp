#include "platform/headless/headless_platform.h"

namespace headless {

HeadlessPlatform::HeadlessPlatform(platform::Engine& engine) : engine_(engine) {}
HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::Frame(double seconds) { engine_.Tick(seconds); }

}  // namespace headless
