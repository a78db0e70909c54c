/*
 * Turns the largest board width and height of the world into a camera size and position. Refit
 * does the work: OnEnable calls it once, and LateUpdate calls it again when the screen's size
 * differs from the one the last fit stored. A changed margin, inset or shell therefore shows only
 * at the next Refit.
 */
#include "play/board_camera.h"

#include <algorithm>

#include "platform/screen.h"

namespace play {

void BoardCamera::OnEnable() { Refit(); }

void BoardCamera::LateUpdate() {
    auto* screen = platform::Engine::Current().Service<platform::Screen>();
    if (screen && (screen->Width() != width_ || screen->Height() != height_)) Refit();
}

void BoardCamera::Refit() {
    auto* camera = gameObject()->GetComponent<platform::Camera>();
    // Leaves the stored size as it was, so LateUpdate tries again next frame.
    if (!camera) return;
    int w = 1, h = 1;
    if (const model::World* world = shell ? shell->World() : nullptr)
        for (const model::Level& level : world->Levels()) {
            // Each maximum is taken alone: boards of 5 x 8 and 7 x 6 give 7 x 8.
            w = std::max(w, level.Width());
            h = std::max(h, level.Height());
        }
    auto* screen = platform::Engine::Current().Service<platform::Screen>();
    if (!screen || !landscape || screen->Width() <= screen->Height()) {
        camera->Fit(float(w), float(h), margin, topPx, bottomPx);
        if (landscape) {  // back from a landscape screen's sideways shift
            const platform::Vec3 p = gameObject()->LocalPosition();
            gameObject()->SetLocalPosition({0, p.y, p.z});
        }
    } else {
        // As Fit does, with room kept free on all four sides.
        const Insets& in = *landscape;
        const float scale = screen->UIScale();
        const float freeW = std::max(1.0f, float(screen->Width()) - (in.left + in.right) * scale);
        const float freeH = std::max(1.0f, float(screen->Height()) - (in.top + in.bottom) * scale);
        // World units per pixel; the tighter axis wins. A 6 x 6 board with margin 0.6 in 1200 x
        // 900 free pixels gives max(0.006, 0.008).
        const float upp = std::max((float(w) + 2 * margin) / freeW, (float(h) + 2 * margin) / freeH);
        camera->halfHeight = upp * float(screen->Height()) * 0.5f;
        const platform::Vec3 p = gameObject()->LocalPosition();
        gameObject()->SetLocalPosition(
            {-0.5f * (in.left - in.right) * scale * upp, 0.5f * (in.top - in.bottom) * scale * upp, p.z});
    }
    if (screen) {
        width_ = screen->Width();
        height_ = screen->Height();
    }
}

}  // namespace play
