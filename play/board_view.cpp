/*
 * Places, fills and empties the scene objects that its owner points it to; the methods are const
 * because they change those objects, not the view. A method whose object is null does nothing. For
 * a new board, Clear comes before AddDots: it marks every child present at the call, so dots added
 * earlier would go too.
 */
#include "play/board_view.h"

#include "play/dot.h"

namespace play {

using platform::GameObject;

void BoardView::Place(int width, int height) const {
    const float w = float(width), h = float(height);
    // A 4 x 3 board puts the container at (-1.5, 1), its top-left dot, and a separate solution
    // object at (-1.5, -1), its bottom-left dot.
    if (container) container->SetLocalPosition({(1 - w) / 2, (h - 1) / 2, 0});
    if (solution && solution->Space() != container)
        solution->gameObject()->SetLocalPosition({(1 - w) / 2, (1 - h) / 2, 0});
}

void BoardView::Clear() const {
    if (!container) return;
    platform::Engine& engine = platform::Engine::Current();
    // Destruction waits for the end of the frame, so the count holds through the loop.
    const int n = container->ChildCount();
    for (int i = 0; i < n; ++i) engine.Destroy(container->Child(i));
}

std::vector<Dot*> BoardView::AddDots(const std::vector<model::CellPtr>& cells) const {
    std::vector<Dot*> dots;
    if (!container || !dotTemplate) return dots;
    platform::Engine& engine = platform::Engine::Current();
    dots.reserve(cells.size());
    for (const model::CellPtr& cell : cells) {
        GameObject* copy = engine.Instantiate(*dotTemplate, container);
        copy->SetLocalPosition(DotPosition(cell->Row(), cell->Column()));
        Dot* dot = copy->GetComponent<Dot>();
        // The copy stays in the container but gets no entry, so the result can be shorter than the
        // cell list.
        if (!dot) continue;
        dot->Setup(cell);
        dots.push_back(dot);
    }
    return dots;
}

void BoardView::AppendPath(platform::Vec3 position) const {
    if (!path) return;
    const int n = path->PositionCount();
    // Grows the line first, so that index n exists when it is set.
    path->SetPositionCount(n + 1);
    path->SetPosition(n, position);
}

void BoardView::ClearPath() const {
    if (path) path->SetPositionCount(0);
}

void BoardView::ShowSolution(const std::vector<model::Coordinates>& steps, int height) const {
    if (!solution) return;
    const bool inContainer = solution->Space() == container;
    solution->SetPositionCount(int(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i) {
        const model::Coordinates& c = steps[i];
        // Rows count downwards, so the line's own space flips them: with height 3, row 2 gives y 0
        // and row 0 gives y 2.
        solution->SetPosition(int(i), inContainer ? DotPosition(c.Row(), c.Column())
                                                  : platform::Vec3{float(c.Column()), float(height - 1 - c.Row()), 0});
    }
}

void BoardView::ClearSolution() const {
    if (solution) solution->SetPositionCount(0);
}

}  // namespace play
