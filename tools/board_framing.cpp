#include "tools/board_framing.h"

#include <algorithm>

#include "platform/screen.h"

namespace tools {

void BoardFraming::Frame(float width, float height) {
    width_ = width;
    height_ = height;
    Apply();
}

void BoardFraming::LateUpdate() {
    auto* screen = platform::Engine::Current().Service<platform::Screen>();
    if (screen && (screen->Width() != screenW_ || screen->Height() != screenH_)) Apply();
}

void BoardFraming::Apply() {
    auto* camera = gameObject()->GetComponent<platform::Camera>();
    auto* screen = platform::Engine::Current().Service<platform::Screen>();
    if (!camera || !screen || width_ <= 0 || height_ <= 0) return;
    screenW_ = screen->Width();
    screenH_ = screen->Height();
    const float scale = screen->UIScale();
    const float left = leftFraction * float(screenW_);
    const float freeW = std::max(1.0f, float(screenW_) - left);
    const float freeH = std::max(1.0f, float(screenH_) - (topPx + bottomPx) * scale);
    // Units per pixel needed in each direction; the larger wins.
    const float upp = std::max((width_ + 2 * margin) / freeW, (height_ + 2 * margin) / freeH);
    camera->halfHeight = upp * float(screenH_) * 0.5f;
    // The board's centre goes to the middle of the free area.
    platform::Vec3 p = gameObject()->LocalPosition();
    gameObject()->SetLocalPosition({-0.5f * left * upp, 0.5f * (topPx - bottomPx) * scale * upp, p.z});
}

}  // namespace tools
