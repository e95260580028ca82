/*
 * Checks what plan_matrix makes of a run plan and the captures taken so far. A table gives short
 * literals for the captures; captures_of turns them into Capture objects, plan_matrix arranges
 * them by load and position, and letter flattens the cells so that a row is compared as one
 * string. Row texts and the text for the whole run are compared word for word, so rewording either
 * one breaks this table. Two smaller tests cover repeated captures in a cell and the names and
 * order of the plans.
 */
#include "run_plan.h"

#include "capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
constexpr ProbeEnd UP = ProbeEnd::upright;
constexpr ProbeEnd INV = ProbeEnd::inverted;

// Filled by position in braces; a literal that gives no end is an upright capture, so INV appears
// just where the probe is inverted.
struct Taken {
    int number;
    const char* load;
    int orientation_deg;
    ProbeEnd end = UP;
};

// Sets the number and the label and leaves the rest of each Capture at its defaults, so the matrix
// must be worked out from these two alone.
std::vector<Capture> captures_of(const std::vector<Taken>& taken) {
    std::vector<Capture> captures;
    for (const Taken& t : taken) {
        Capture c;
        c.number = t.number;
        c.label = {t.load, t.orientation_deg, t.end};
        captures.push_back(c);
    }
    return captures;
}

// A row of the expected matrix: the load and one letter per column: C captured, M missing, X extra,
// . open; then the row's missing text.
struct ExpectedRow {
    const char* load;
    const char* cells;
    // Empty also means that the row is complete: the test derives the expected row flag from it.
    const char* missing;
};

// The last two fields speak for the whole run: the rows' missing texts, each led by its load and
// joined with "; ".
struct PlanCase {
    const char* name;
    RunPlan plan;
    std::vector<Taken> taken;
    std::vector<std::string> columns;
    std::vector<ExpectedRow> rows;
    bool complete;
    const char* missing;
};

char letter(CellState state) {
    switch (state) {
    case CellState::captured:
        return 'C';
    case CellState::missing:
        return 'M';
    case CellState::extra:
        return 'X';
    case CellState::open:
        return '.';
    }
    // Reached for a value outside the enumeration; no expected row contains '?', so the comparison
    // then fails.
    return '?';
}

// The plan's own positions come first, then the extra ones. Under the 0°/180° plan, captures at
// 90°, 0° and inverted 180° give the columns 0°, 180°, 90°, inverted 180° and the cells "CMXX":
// the inverted 180° capture does not fill the upright 180° cell.
TEST(PlanMatrix, WhatIsCapturedAndWhatIsMissing) {
    const std::vector<PlanCase> cases{
        {"0/180 complete at two loads",
         RunPlan::deg_0_180,
         {{1, "10 kN", 0}, {2, "10 kN", 180}, {3, "20 kN", 180}, {4, "20 kN", 0}},
         {"0°", "180°"},
         {{"10 kN", "CC", ""}, {"20 kN", "CC", ""}},
         true,
         ""},
        {"0/180 missing one at one load, both at none",
         RunPlan::deg_0_180,
         {{1, "10 kN", 0}, {2, "10 kN", 180}, {3, "20 kN", 0}},
         {"0°", "180°"},
         {{"10 kN", "CC", ""}, {"20 kN", "CM", "no 180° capture"}},
         false,
         "20 kN: no 180° capture"},
        {"captures the plan does not ask for are extra columns and need nothing",
         RunPlan::deg_0_180,
         {{1, "10 kN", 90}, {2, "10 kN", 0}, {3, "10 kN", 180, INV}},
         {"0°", "180°", "90°", "inverted 180°"},
         {{"10 kN", "CMXX", "no 180° capture"}},
         false,
         "10 kN: no 180° capture"},
        {"four orientations: the load names every gap",
         RunPlan::deg_0_90_180_270,
         {{1, "10 kN", 0}, {2, "10 kN", 180}, {3, "5 kN", 270}},
         {"0°", "90°", "180°", "270°"},
         {{"10 kN", "CMCM", "no 90° and no 270° capture"},
          {"5 kN", "MMMC", "no 0°, no 90° and no 180° capture"}},
         false,
         "10 kN: no 90° and no 270° capture; 5 kN: no 0°, no 90° and no 180° capture"},
        {"upright and inverted complete; an inverted capture is not an upright one",
         RunPlan::upright_inverted_0_180,
         {{1, "10 kN", 0},
          {2, "10 kN", 180},
          {3, "10 kN", 0, INV},
          {4, "10 kN", 180, INV},
          {5, "20 kN", 0, INV},
          {6, "20 kN", 180, INV}},
         {"0°", "180°", "inverted 0°", "inverted 180°"},
         {{"10 kN", "CCCC", ""}, {"20 kN", "MMCC", "no 0° and no 180° capture"}},
         false,
         "20 kN: no 0° and no 180° capture"},
        {"free: a pair of either kind completes a load",
         RunPlan::free,
         {{1, "10 kN", 90}, {2, "10 kN", 270}, {3, "20 kN", 0, INV}, {4, "20 kN", 180, INV}, {5, "20 kN", 0}},
         {"0°", "90°", "270°", "inverted 0°", "inverted 180°"},
         {{"10 kN", ".CC..", ""}, {"20 kN", "C..CC", ""}},
         true,
         ""},
        {"free: a load without a pair needs the partner of what it has",
         RunPlan::free,
         {{1, "10 kN", 0}, {2, "10 kN", 90}, {3, "20 kN", 180, INV}, {4, "30 kN", 0}, {5, "30 kN", 180, INV}},
         {"0°", "90°", "inverted 180°"},
         {{"10 kN", "CC.", "no 180° or 270° capture"},
          {"20 kN", "..C", "no inverted 0° capture"},
          {"30 kN", "C.C", "no 180° or inverted 0° capture"}},
         false,
         "10 kN: no 180° or 270° capture; 20 kN: no inverted 0° capture; 30 kN: no 180° or inverted 0° "
         "capture"},
        {"no captures", RunPlan::deg_0_180, {}, {"0°", "180°"}, {}, false, "no capture"},
        {"free without captures", RunPlan::free, {}, {}, {}, false, "no capture"},
        {"an empty load text is a load, named so",
         RunPlan::deg_0_180,
         {{1, "", 0}},
         {"0°", "180°"},
         {{"", "CM", "no 180° capture"}},
         false,
         "load \"\": no 180° capture"},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanMatrix m = plan_matrix(c.plan, captures_of(c.taken));
        EXPECT_EQ(m.plan, c.plan);
        std::vector<std::string> columns;
        for (const Position p : m.positions)
            columns.push_back(position_name(p));
        EXPECT_EQ(columns, c.columns);
        // Stops the test on a wrong count, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(m.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < m.rows.size(); ++i) {
            std::string cells;
            for (const PlanCell& cell : m.rows[i].cells)
                cells += letter(cell.state);
            EXPECT_EQ(m.rows[i].load, c.rows[i].load);
            EXPECT_EQ(cells, c.rows[i].cells) << m.rows[i].load;
            EXPECT_EQ(m.rows[i].missing, c.rows[i].missing) << m.rows[i].load;
            EXPECT_EQ(m.rows[i].complete, std::string(c.rows[i].missing).empty()) << m.rows[i].load;
        }
        // Checked apart from the rows, since a run without captures has no incomplete row and yet
        // must not count as complete.
        EXPECT_EQ(m.complete, c.complete);
        EXPECT_EQ(m.missing, c.missing);
    }
}

// The captures are listed as 1, 4, 3, so the latest is the highest number, 4, and not the last in
// the list. A cell without captures reports 0 for both figures.
TEST(PlanMatrix, CellsCountRepeatsAndNameTheLatest) {
    const PlanMatrix m =
        plan_matrix(RunPlan::deg_0_180, captures_of({{1, "10 kN", 0}, {4, "10 kN", 0}, {3, "10 kN", 0}}));
    ASSERT_EQ(m.rows.size(), 1U);
    EXPECT_EQ(m.rows[0].cells[0].captures, 3);
    EXPECT_EQ(m.rows[0].cells[0].latest_capture, 4);
    EXPECT_EQ(m.rows[0].cells[1].captures, 0);
    EXPECT_EQ(m.rows[0].cells[1].latest_capture, 0);
}

TEST(RunPlans, InTheDialogsOrderWithTheirNames) {
    std::vector<std::string> names;
    for (const RunPlan plan : RUN_PLANS)
        names.push_back(plan_name(plan));
    EXPECT_EQ(names, (std::vector<std::string>{"Free", "0° and 180°", "0°, 90°, 180°, 270°",
                                               "Upright and inverted, each at 0° and 180°"}));
    // The names above would not show a wrong enumerator behind "Free", so the value itself is
    // checked too.
    EXPECT_EQ(RUN_PLANS.front(), RunPlan::free);
}
} // namespace
