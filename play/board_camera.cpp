#include "play/board_camera.h"

#include <algorithm>


namespace play {

void BoardCamera::OnEnable() { Refit(); }

void BoardCamera::LateUpdate() {
    auto* screen = platform::Engine::Current().Service<platform::Screen>();
    if (screen && (screen->Width() != width_ || screen->Height() != height_)) Refit();
}

void BoardCamera::Refit() {
    auto* camera = gameObject()->GetComponent<platform::Camera>();
    if (!camera) return;
    int w = 1, h = 1;
    if (const model::World* world = shell ? shell->World() : nullptr)
        for (const model::Level& level : world->Levels()) {
            w = std::max(w, level.Width());
            h = std::max(h, level.Height());
        }
    camera->Fit(float(w), float(h), margin, topPx, bottomPx);
    if (auto* screen = platform::Engine::Current().Service<platform::Screen>()) {
        width_ = screen->Width();
        height_ = screen->Height();
    }
}

}  // namespace play
