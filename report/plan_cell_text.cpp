/*
 * Maps a plan cell's state to its words; an open cell leaves the switch for empty text.
 */
#include "plan_cell_text.h"

std::string plan_cell_text(const PlanCell& cell) {
    switch (cell.state) {
    case CellState::captured:
    case CellState::extra:
        return "captured (" + std::to_string(cell.latest_capture) + ")";
    case CellState::missing:
        return "missing";
    case CellState::open:
        break;
    }
    return {};
}
