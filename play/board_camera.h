#pragma once
// Frames the board: fits the main camera to the largest board of the application's world in the
// screen area that the bars leave free, again whenever the screen changes size. A landscape screen
// may keep other areas free (the bars beside the board instead of above and below it).
#include <optional>

#include "platform/graphics.h"
#include "play/board_shell.h"

namespace play {

class BoardCamera : public platform::Behaviour<BoardCamera> {
public:
    void OnEnable() override;
    void LateUpdate() override;
    void Refit();

    float margin = 0.6f;  // board units around the board
    float topPx = 0;      // reference pixels kept free at the top
    float bottomPx = 0;   // and at the bottom
    struct Insets {
        float top = 0, bottom = 0, left = 0, right = 0;  // reference pixels
    };
    std::optional<Insets> landscape;  // kept free on a screen wider than high; none: as above
    platform::Ref<BoardShell> shell;  // whose world's boards are framed; none: a 1 x 1 board

private:
    int width_ = -1, height_ = -1;
};

}  // namespace play
