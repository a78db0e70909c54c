/*
 * Compares the generator's state with what was last drawn and redraws only on a difference. A
 * preview takes precedence; without one, the board is compared by its grid pointer and the path by
 * its cells, in that order, since a new board clears the view before its path is drawn.
 */
#include "tools/generator_view.h"

#include "play/board_view.h"

namespace tools {

void GeneratorView::LateUpdate() {
    if (!generator) return;
    const play::BoardView view{gameObject(), dotTemplate, nullptr, line};
    if (generator->preview) {
        ShowPreview(view);
        return;
    }
    const Grid* grid = generator->grid.get();
    if (shownPreview_) {
        // Back from a preview: the run's board is drawn afresh.
        shownPreview_.reset();
        shownGrid_.reset();
        shownPath_.clear();
        // With no grid the comparison below finds null on both sides and draws nothing, so the
        // preview's dots have to be cleared here.
        if (!grid) view.Clear();
        if (line) line->SetPositionCount(0);
    }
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
    // Comparing raw pointers is enough to notice a replaced path of equal length, such as 25 cells
    // on a 5 x 5 board; the loop stops at the first difference.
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

namespace tools {

void GeneratorView::ShowPreview(const play::BoardView& view) {
    // Compared by pointer, so a level is drawn once and then left alone until another preview is
    // set.
    if (generator->preview == shownPreview_) return;
    shownPreview_ = generator->preview;
    const model::Level& level = *shownPreview_;
    view.Clear();
    const int w = level.Width(), h = level.Height();
    view.Place(w, h);
    view.AddDots(level.Cells());
    if (framing) framing->Frame(float(w), float(h));
    if (line) {
        if (level.Solution())
            view.ShowSolution(*level.Solution(), h);
        else
            view.ClearSolution();
    }
}

}  // namespace tools
