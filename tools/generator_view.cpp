#include "tools/generator_view.h"

#include "play/board_view.h"

namespace tools {

void GeneratorView::LateUpdate() {
    if (!generator) return;
    const Grid* grid = generator->grid.get();
    const play::BoardView view{gameObject(), dotTemplate, nullptr, line};
    if (grid != shownGrid_.get()) {
        shownGrid_ = generator->grid;
        view.Clear();
        if (grid) {
            const int w = grid->Width(), h = grid->Height();
            view.Place(w, h);
            for (const auto& row : grid->Cells()) view.AddDots(row);
            if (framing) framing->Frame(float(w), float(h));
        }
    }
    if (!line) return;
    // The path is compared by its cells: a new board or a better path both change them.
    bool same = shownPath_.size() == generator->solution.size();
    for (size_t i = 0; same && i < shownPath_.size(); ++i) same = shownPath_[i] == generator->solution[i].get();
    if (same) return;
    shownPath_.clear();
    std::vector<model::Coordinates> steps;
    for (const auto& cell : generator->solution) {
        shownPath_.push_back(cell.get());
        steps.emplace_back(cell->Row(), cell->Column());
    }
    view.ShowSolution(steps, grid ? grid->Height() : 0);
}

}  // namespace tools
