#pragma once
// One board on screen: a dot per cell, copied from the dot template into the board container with
// its wall pieces, and the polylines of the player's path and of a solution. The game's board and
// both tools draw their boards through it.
//
// Geometry: one cell is one unit; the dot of (row, column) sits at (column, -row) in the
// container, and the container is placed so that the board's centre falls on its parent's origin.
// The view holds no state of its own: it is made on the spot from its owner's fields.
#include <vector>

#include "model/cell.h"
#include "model/coordinates.h"
#include "platform/graphics.h"

namespace play {

class Dot;

struct BoardView {
    platform::GameObject* container = nullptr;          // holds nothing but what the view puts there
    const platform::GameObject* dotTemplate = nullptr;  // carries a Dot; null: no dots
    platform::Polyline* path = nullptr;                 // draws in the container's coordinates
    // Draws in the container's coordinates, or in its own object's, which Place puts on the
    // board's bottom-left dot (so that a step's point is (column, height - 1 - row)).
    platform::Polyline* solution = nullptr;

    static platform::Vec3 DotPosition(int row, int column) { return {float(column), -float(row), 0}; }

    // Centres a board of that size: the container, and a solution line drawn in its own object.
    void Place(int width, int height) const;
    // Requests the destruction of every child of the container present now (end of the frame).
    void Clear() const;
    // One copy of the template per cell, in list order, set up for its cell; the Dots made.
    std::vector<Dot*> AddDots(const std::vector<model::CellPtr>& cells) const;

    void AppendPath(platform::Vec3 position) const;
    void ClearPath() const;
    // The steps of a board `height` rows high as the solution line's points.
    void ShowSolution(const std::vector<model::Coordinates>& steps, int height) const;
    void ClearSolution() const;
};

}  // namespace play
