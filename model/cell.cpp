/*
 * Grows a cell's neighbor list without duplicates.
 */
#include "model/cell.h"

namespace model {

void Cell::AddNeighbors(Cell* cell) {
    for (const Cell* known : neighbors_) {
        // Equals decides, not the address; the earlier pointer stays.
        if (known->Equals(*cell)) return;
    }
    neighbors_.push_back(cell);
}

}  // namespace model
