#pragma once
// Shows the generator's current board and its best path: the dots with their wall pieces as
// children of this object (centred on its parent's origin) and the path as a polyline in this
// object's coordinates. It follows the generator after each frame and only redraws what changed.
// While the generator has a level to preview, that level and its solution are shown instead.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/graphics.h"
#include "play/board_view.h"
#include "tools/board_framing.h"
#include "tools/maze_generator.h"

namespace tools {

class GeneratorView : public platform::Behaviour<GeneratorView> {
public:
    platform::Ref<MazeGenerator> generator;
    platform::GameObject* dotTemplate = nullptr;  // carries a play::Dot
    platform::Ref<platform::Polyline> line;
    platform::Ref<BoardFraming> framing;  // told the board's size when it changes

    void LateUpdate() override;

private:
    std::shared_ptr<const Grid> shownGrid_;  // held, so a new board never reuses its address
    std::vector<model::Cell*> shownPath_;
    std::shared_ptr<const model::Level> shownPreview_;
    void ShowPreview(const play::BoardView& view);
};

}  // namespace tools
