#pragma once
// The tools' dot: one board cell shown as a dot with a wall piece along each walled side. Setup
// has the game dot's meaning (remember the cell, show exactly the walled sides' pieces).
#include "model/cell.h"
#include "platform/core/engine.h"

namespace tools {

class BoardDot : public platform::Behaviour<BoardDot> {
public:
    platform::GameObject* topBorder = nullptr;
    platform::GameObject* rightBorder = nullptr;
    platform::GameObject* bottomBorder = nullptr;
    platform::GameObject* leftBorder = nullptr;

    int Row() const { return row_; }
    int Column() const { return column_; }
    const model::CellPtr& Cell() const { return cell_; }

    void Setup(model::CellPtr cell);
    void RemapReferences(const platform::CloneMap& m) override;

private:
    int row_ = 0;
    int column_ = 0;
    model::CellPtr cell_;
};

// A dot template in the tools' colours, made in the scene's template store: a circle with four
// wall pieces on the cell's edges (one unit per cell).
platform::GameObject* MakeDotTemplate(platform::Scene& scene);

}  // namespace tools
