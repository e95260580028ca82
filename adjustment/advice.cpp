/*
 * Turns measured bending and an influence matrix into adjuster instructions and the sentences an
 * operator reads. advise solves for the exact moves, then predicts the remaining bending from
 * those moves as move_as_shown rounds them, so the prediction belongs to what is printed.
 * advice_text starts again from the exact moves and rounds them through the same helpers. Both
 * paths therefore have to keep the same decimals and the same screw split, or the text and the
 * prediction drift apart.
 */
#include "advice.h"

#include "number_format.h"
#include "sc_components.h"

#include <cmath>
#include <vector>

namespace {

// Shared by the wording and the prediction; screws_text also prints with a literal 2 that has to
// match the turn case.
int decimals_of(AdjusterUnit unit) {
    return unit == AdjusterUnit::turn ? 2 : 3;
}

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Whole degrees, 0 up to 359.
double shown_direction(double toward_deg) {
    // A direction of 359.6 rounds to 360 and wraps to 0, while 359.4 stays at 359.
    const double whole = std::round(toward_deg);
    return whole >= 360.0 ? whole - 360.0 : whole;
}

// A setup counted in turns but without screws gets the plain amount-and-direction wording instead.
bool uses_screws(const AdjusterSetup& setup) {
    return setup.unit == AdjusterUnit::turn && !setup.screws.empty();
}

std::string degrees_text(double toward_deg) {
    return format_fixed(shown_direction(toward_deg), 0) + "°";
}

std::string screws_text(const AdjusterSetup& setup, Planar move) {
    std::vector<std::string> parts;
    for (const ScrewTurn& screw : screw_turns(setup, move)) {
        const double turns = rounded(screw.turns, decimals_of(setup.unit));
        // Rounding comes before this test, so a share of 0.004 turns is left out instead of being
        // printed as 0.00.
        if (turns > 0.0)
            parts.push_back("screw " + screw.name + " in by " + format_fixed(turns, 2) + " turns");
    }
    if (parts.empty())
        return "no move.";
    std::string text = "turn " + parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i)
        text += " and " + parts[i];
    return text + ".";
}

std::string move_text(const AdjusterSetup& setup, Planar move, const char* verb) {
    if (uses_screws(setup))
        return screws_text(setup, move);
    const PolarForm polar = polar_form(move);
    const int decimals = decimals_of(setup.unit);
    const double amount = rounded(polar.magnitude, decimals);
    // The exact comparison works because a magnitude below half the last decimal, such as 0.0004
    // mm, rounds to exactly zero.
    if (amount == 0.0)
        return "no move.";
    std::string unit;
    switch (setup.unit) {
    case AdjusterUnit::millimetre:
        unit = " mm";
        break;
    case AdjusterUnit::degree:
        unit = "°";
        break;
    case AdjusterUnit::turn:
        unit = " turns";
        break;
    }
    return std::string(verb) + " " + format_fixed(amount, decimals) + unit + " toward " +
           degrees_text(polar.toward_deg) + ".";
}

std::string plane_text(const char* plane, Planar bending, double axial) {
    const VectorFigures figures = vector_figures(bending, axial);
    return std::string("plane ") + plane + " " + format_fixed(figures.magnitude, 1) + " (" +
           format_fixed(figures.percent, 2) + " %)";
}

} // namespace

Planar move_as_shown(const AdjusterSetup& setup, Planar move) {
    if (uses_screws(setup)) {
        Planar shown{};
        for (const ScrewTurn& screw : screw_turns(setup, move))
            for (const AdjusterScrew& s : setup.screws)
                if (s.name == screw.name) {
                    // Adds the rounded screws back into one vector: 0.844 turns counts as 0.84
                    // toward that screw's direction, and a screw rounded to zero adds nothing,
                    // just as the text omits it.
                    shown += toward(rounded(screw.turns, decimals_of(setup.unit)), s.toward_deg);
                    // The first screw with a matching name supplies the direction, so names have
                    // to be unique within a setup.
                    break;
                }
        return shown;
    }
    const PolarForm polar = polar_form(move);
    // For a millimetre setup, 0.0424 toward 75.3° becomes 0.042 toward 75°.
    return toward(rounded(polar.magnitude, decimals_of(setup.unit)), shown_direction(polar.toward_deg));
}

std::optional<Advice> advise(const ResponseMatrix& response, AdviceBasis basis, const PlanePair& now,
                             const AdjusterUnits& units) {
    const std::optional<AdjusterMoves> moves = moves_cancelling(response, now);
    if (!moves)
        return std::nullopt;
    const AdjusterMoves shown{move_as_shown(units.concentricity, moves->concentricity),
                              move_as_shown(units.angularity, moves->angularity)};
    return Advice{basis, *moves, now + bending_change(response, shown)};
}

std::string advice_text(const Advice& advice, const AdjusterUnits& units) {
    return "Concentricity: " + move_text(units.concentricity, advice.moves.concentricity, "move") +
           " Angularity: " + move_text(units.angularity, advice.moves.angularity, "tilt");
}

std::string expected_text(const Advice& advice, double axial_a, double axial_b) {
    return "Expected afterwards: " + plane_text("A", advice.expected_after.a, axial_a) + ", " +
           plane_text("B", advice.expected_after.b, axial_b) + ".";
}
