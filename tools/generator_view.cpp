#include "tools/generator_view.h"

#include "play/dot.h"

namespace tools {

void GeneratorView::RemapReferences(const platform::CloneMap& m) {
    generator = m.Remap(generator);
    line = m.Remap(line);
    framing = m.Remap(framing);
}

void GeneratorView::LateUpdate() {
    if (!generator) return;
    platform::Engine& engine = platform::Engine::Current();
    platform::GameObject* self = gameObject();
    const Grid* grid = generator->grid.get();
    if (grid != shownGrid_.get()) {
        shownGrid_ = generator->grid;
        for (int i = 0, n = self->ChildCount(); i < n; ++i) engine.Destroy(self->Child(i));
        if (grid) {
            const int w = grid->Width(), h = grid->Height();
            self->SetLocalPosition({(1 - w) * 0.5f, (h - 1) * 0.5f, 0});
            if (dotTemplate)
                for (const auto& row : grid->Cells())
                    for (const auto& cell : row) {
                        platform::GameObject* dot = engine.Instantiate(*dotTemplate, self);
                        dot->SetLocalPosition({float(cell->Column()), float(-cell->Row()), 0});
                        if (auto* d = dot->GetComponent<play::Dot>()) d->Setup(cell);
                    }
            if (framing) framing->Frame(float(w), float(h));
        }
    }
    if (!line) return;
    // The path is compared by its cells: a new board or a better path both change them.
    bool same = shownPath_.size() == generator->solution.size();
    for (size_t i = 0; same && i < shownPath_.size(); ++i) same = shownPath_[i] == generator->solution[i].get();
    if (same) return;
    shownPath_.clear();
    line->SetPositionCount(int(generator->solution.size()));
    for (size_t i = 0; i < generator->solution.size(); ++i) {
        const auto& cell = generator->solution[i];
        shownPath_.push_back(cell.get());
        line->SetPosition(int(i), {float(cell->Column()), float(-cell->Row()), 0});
    }
}

}  // namespace tools
