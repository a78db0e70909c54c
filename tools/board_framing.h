#pragma once
// Keeps a board in view: sets its camera so that a board of w x h units (centred on the world
// origin) fills the part of the screen that the tool's inspector and labels leave free, and
// frames it again when the window changes size.
#include "platform/core/engine.h"
#include "platform/graphics.h"

namespace tools {

// The share of the window's width that a tool's inspector panel takes, on the left.
inline constexpr float kPanelFraction = 0.3f;

class BoardFraming : public platform::Behaviour<BoardFraming> {
public:
    float leftFraction = 0;  // share of the screen width covered on the left
    float topPx = 0;         // reference pixels covered at the top and at the bottom
    float bottomPx = 0;
    float margin = 0.8f;  // board units around the board

    // Frames a board of that size (and keeps doing so after resizes).
    void Frame(float width, float height);
    void LateUpdate() override;

private:
    void Apply();
    float width_ = 0, height_ = 0;
    int screenW_ = 0, screenH_ = 0;
};

}  // namespace tools
