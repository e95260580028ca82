/*
 * Turns a RunReport into a ReportDocument: a front page, an ordered list of blocks, and the tables
 * and figures those blocks point to by index. Builder's constructor first derives the bending
 * rows, their series and the criterion's limit, which later sections read; build() then runs the
 * section methods in reading order, and they append through heading(), paragraph(), table() and
 * figure(). Cells keep a kind and a raw value, and cell_text() words them later. machine_columns()
 * and machine_row() stand outside Builder because the CSV uses them too, and their orders must
 * agree.
 */
#include "report_document.h"

#include "angle_units.h"
#include "capture_positions.h"
#include "classify_alignment.h"
#include "figure_forms.h"
#include "number_format.h"
#include "plan_cell_text.h"
#include "verdict_text.h"

#include <cmath>
#include <utility>

namespace {
const std::string TITLE = "Alignment verification report";

// "2026-12-15T21:30:05" with a space for the "T"; any other text unchanged.
std::string readable_time(std::string iso) {
    // The date fills indexes 0 to 9, so the "T" sits at 10. The size test comes first, so that a
    // short or empty text isn't read past its end.
    if (iso.size() > 10 && iso[10] == 'T')
        iso[10] = ' ';
    return iso;
}

// Gives a blank fact visible words, since text_cell() would turn an empty text into an empty cell.
std::string given(const std::string& text) {
    return text.empty() ? "(not given)" : text;
}

// A report without a unit is labelled in microstrain. This is a label only: no value is converted.
std::string unit_of(const RunReport& report) {
    return report.strain_unit.empty() ? "\u00B5\u03B5" : report.strain_unit;
}

/// Builds the document section by section.
class Builder {
public:
    // The bending rows come first, because the series is formed from them and machine_table()
    // reads them later. limit_percent must be set before figures() puts it into the captions. The
    // report is held by reference, so it has to outlive the Builder.
    explicit Builder(const RunReport& report) : report_(report), unit_(unit_of(report)) {
        doc_.bending = bending_rows(report);
        doc_.series = figure_series(doc_.bending);
        doc_.limit_percent = report.acceptance.criterion.max_percent;
        doc_.saved_at = readable_time(report.saved_at);
        // Needs saved_at in its readable form, set just above.
        doc_.footer = TITLE + ", " + doc_.saved_at;
        doc_.program_version = report.facts.program_version;
    }

    // Good for one call per Builder, since the return moves doc_ out. The order of the calls is
    // the order of the blocks; front_page() alone adds no block and fills doc_.front instead.
    ReportDocument build() {
        front_page();
        zero();
        classes();
        plan();
        captures();
        machine();
        inverted();
        verdict();
        figures();
        adjustment();
        uncertainty();
        return std::move(doc_);
    }

private:
    // The last field of a block is an index into the tables or figures; a block of text has no use
    // for it and leaves it 0.
    void heading(std::string text, bool new_page = false) {
        doc_.blocks.push_back({BlockKind::heading, std::move(text), false, new_page, 0});
    }
    void paragraph(std::string text, bool bold = false) {
        doc_.blocks.push_back({BlockKind::paragraph, std::move(text), bold, false, 0});
    }
    // Adds a table and the block that points to it. A table without its own pdf_columns gets all
    // its columns in order, so three columns give {0, 1, 2}. A table that sets the list can leave
    // columns out or reorder them.
    void table(DocTable t) {
        if (t.pdf_columns.empty()) {
            for (std::size_t c = 0; c < t.columns.size(); ++c)
                t.pdf_columns.push_back(c);
        }
        // The index is taken before the table is pushed: with two tables already in, the block
        // says 2 and the push then puts the table at 2. Pushing first would make the block point
        // one too far.
        doc_.blocks.push_back({BlockKind::table, {}, false, false, doc_.tables.size()});
        doc_.tables.push_back(std::move(t));
    }
    // Same scheme as table(), with an index into the figures. The block's own text stays empty
    // because the caption travels with the figure.
    void figure(FigureKind kind, std::string caption) {
        doc_.blocks.push_back({BlockKind::figure, {}, false, false, doc_.figures.size()});
        doc_.figures.push_back({kind, std::move(caption), strains("Mean axial strain")});
    }
    [[nodiscard]] std::string strains(const std::string& name) const { return name + " (" + unit_ + ")"; }
    /// A column heading of strains: the unit on a line of its own, so that a narrow column breaks the
    /// name rather than the unit.
    [[nodiscard]] std::string strain_heading(const std::string& name) const {
        return name + "\n(" + unit_ + ")";
    }

    // Needs doc_.saved_at from the constructor. Facts that may be blank pass through given(), so
    // that their rows still say something.
    void front_page() {
        const AcceptanceVerdict& a = report_.acceptance;
        FrontPage& f = doc_.front;
        f.title = TITLE;
        f.outcome = outcome_text(a.outcome);
        f.verdict = {
            {"Criterion", text_cell(criterion_text(a.criterion, unit_)), {}},
            {"Worst machine bending", text_cell(worst_figure_text(a, unit_)), {}},
            {"Decision rule", text_cell(decision_rule_name(a.rule)), {}},
            {"Figures judged", text_cell(figures_judged_text(a)), {}},
            {"Run plan", text_cell(plan_state_text(report_.plan)), {}},
        };
        // A reason equal to the plan's missing text gets no row here, though the details below
        // still list it. If both say "5 kN at 90", nothing is added; if the reason says anything
        // else, the row appears.
        if (a.outcome == Outcome::incomplete && !a.incomplete_because.empty() &&
            a.incomplete_because != report_.plan.missing)
            f.verdict.push_back({"Incomplete because", text_cell(a.incomplete_because), {}});
        f.verdict.push_back({"Class", text_cell(machine_class_text(report_.verdict)), {}});

        const RunSubject& s = report_.subject;
        const RunFacts& facts = report_.facts;
        // The data rate is held in a strain cell just for that kind's number form; its unit is the
        // separate third field, "Hz".
        f.run = {
            {"Date and time", text_cell(doc_.saved_at), {}},
            {"Machine", text_cell(given(s.machine)), {}},
            {"Specimen (probe)", text_cell(given(s.specimen)), {}},
            {"Probe serial number", text_cell(given(s.probe_serial)), {}},
            {"Probe calibration due", text_cell(given(s.probe_calibration_due)), {}},
            {"Operator", text_cell(given(s.operator_name)), {}},
            {"Program version", text_cell(given(facts.program_version)), {}},
            {"Configuration file", text_cell(given(facts.config_path)), {}},
            {"Amplifier port", text_cell("COM" + std::to_string(facts.com_port)), {}},
            {"Actual data rate", strain_cell(facts.data_rate_hz), "Hz"},
            {"Run record", text_cell(report_.record_file.empty() ? "not written" : report_.record_file), {}},
            {"Record's last check",
             text_cell(report_.record_check.empty() ? "none" : report_.record_check),
             {}},
            {"Units",
             text_cell("strains in " + unit_ +
                       "; angles in degrees, from the 0\u00B0 gauge toward the 90\u00B0 gauge; bending in "
                       "percent of the axial strain"),
             {}},
        };
        // Taken without given(), so it stays empty when no operator was entered.
        f.performed_by = s.operator_name;

        // The zero is optional. Without one a single row says so, because the captures then hold
        // the amplifier's values with nothing subtracted.
        if (report_.zero) {
            f.details.push_back({"Zero taken at", text_cell(readable_time(report_.zero->taken_at)), {}});
            f.details.push_back({"Zero frames", count_cell(report_.zero->frames), {}});
        } else {
            f.details.push_back(
                {"Zero",
                 text_cell("none in force: the captures are of the values as the amplifier gave them"),
                 {}});
        }
        f.details.push_back({"Percent table from axial strain", strain_cell(AXIAL_STRAIN_THRESHOLD), {}});
        f.details.push_back({"Out-of-class entry", text_cell(report_.out_of_class.name), {}});
        f.details.push_back({"Acceptance", text_cell(acceptance_text(a, unit_)), {}});
        if (a.outcome == Outcome::incomplete && !a.incomplete_because.empty())
            f.details.push_back({"Incomplete", text_cell(a.incomplete_because), {}});
        // A row's name is not a unique key: two rows are called "Verdict", the worst capture
        // first, then the worst machine bending.
        f.details.push_back({"Verdict", text_cell(worst_capture_text(report_.verdict)), {}});
        f.details.push_back({"Verdict", text_cell(worst_machine_text(report_.verdict)), {}});
    }

    void zero() {
        // The details begin on a page of their own, after the summary and the lines to sign.
        heading("Zero", true);
        DocTable t;
        t.sheet = "Zero";
        t.across = true;
        t.columns = {{"channel", "Channel", {}, 1.0}, {"zero", strains("Zero"), {}, 1.0}};
        if (!report_.zero) {
            paragraph("No zero was in force: the captures are of the values as the amplifier gave them.");
            // Added with its columns but no rows, so the document has a "Zero" table either way
            // and a run without a zero doesn't shift the indexes of the tables after it.
            table(std::move(t));
            return;
        }
        const Zero& z = *report_.zero;
        paragraph("Taken at no load at " + readable_time(z.taken_at) + ", the mean of each channel over " +
                  std::to_string(z.frames) + " frames; subtracted from every value below. The probe was " +
                  zero_mode_text(z.mode) + ".");
        // A zero can be in force and still hold no offsets; this sentence explains the table
        // without rows that follows.
        if (z.offsets.empty())
            paragraph("No channel had a zero.");
        for (const auto& [channel, offset] : z.offsets)
            t.rows.push_back({{count_cell(channel), strain_cell(offset)}});
        table(std::move(t));
    }

    // Both class tables share one DocTable. The first column and the title column tell their rows
    // apart, and the threshold's text is formed once so that paragraph and titles agree.
    void classes() {
        const std::string limit = strain_figure(AXIAL_STRAIN_THRESHOLD);
        heading("Class tables");
        paragraph(
            "A plane is judged on its bending magnitude (vector magnitude) while its axial strain is below " +
            limit + ", and on its percent bending from an axial strain of " + limit +
            " upward. A class holds every measure up to and including its limit; the first row of the "
            "table that holds the measure is the class.");
        DocTable t;
        t.sheet = "Class tables";
        t.columns = {{"table", "Table", {}, 1.0},
                     {"judged_on", "Judged on", {}, 1.0},
                     {"class", "Class", {}, 3.0},
                     {"limit", "Limit", {}, 2.0},
                     {"title", "Table", {}, 1.0, false}};
        // Class and limit are the printed columns. The title, column 4, groups the rows instead,
        // which is why every row repeats it and the list here leaves it out.
        t.pdf_columns = {2, 3};
        t.group_column = 4;
        const std::string small = "Small-strain table (axial strain below " + limit +
                                  "): bending limit by the vector magnitude (" + unit_ + ")";
        const std::string big =
            "Percent table (axial strain " + limit + " or more): max. percent bending (%)";
        // The two loops share the limit column but not the cell kind: strain here, percent below.
        // Rows keep the report's order, which carries meaning because the first row that holds the
        // measure is the class: with limits 5 and 10, a measure of 5 belongs to the first row and
        // 5.1 to the second.
        for (const AlignmentClass& c : report_.classes_axial_small)
            t.rows.push_back({{text_cell("small strain"), text_cell("bending magnitude"), text_cell(c.name),
                               strain_cell(c.limit), text_cell(small)}});
        for (const AlignmentClass& c : report_.classes_axial_big)
            t.rows.push_back({{text_cell("percent"), text_cell("percent bending"), text_cell(c.name),
                               percent_cell(c.limit), text_cell(big)}});
        table(std::move(t));
        paragraph("Out-of-class entry, when no row of the table holds the measure: " +
                  report_.out_of_class.name + ".");
    }

    void plan() {
        const PlanMatrix& p = report_.plan;
        heading("Run plan");
        paragraph("Plan: " + plan_name(p.plan) + ", " +
                  (p.complete ? std::string("complete") : "incomplete: missing " + p.missing) + ".");
        // With no load there is nothing to tabulate, so the section ends with a sentence and adds
        // no table.
        if (p.rows.empty()) {
            paragraph("No load was captured.");
            return;
        }
        paragraph("Per load (rows) and position of the probe (columns): the latest capture there. The plan's "
                  "positions come first, then any other position captured.");
        DocTable t;
        t.sheet = "Run plan";
        t.columns.push_back({"load", "Load", {}, 2.0});
        // One column per position, its name serving as key and heading. Cells are matched to
        // columns by order alone, so each row's cells must follow p.positions; one too few would
        // put the "Load complete" text under a position.
        for (const Position& position : p.positions)
            t.columns.push_back({position_name(position), position_name(position), {}, 1.5});
        t.columns.push_back({"load_complete", "Load complete", {}, 2.5});
        for (const PlanRow& row : p.rows) {
            DocRow r;
            r.cells.push_back(text_cell(row.load));
            // Bold marks the missing cells. An open cell has empty text, which text_cell() turns
            // into an empty cell.
            for (const PlanCell& c : row.cells)
                r.cells.push_back(text_cell(plan_cell_text(c), c.state == CellState::missing));
            // An incomplete load names what it lacks instead of a plain "no".
            r.cells.push_back(text_cell(row.complete ? "yes" : row.missing));
            t.rows.push_back(std::move(r));
        }
        table(std::move(t));
    }

    // Writes two rows per capture, plane A then plane B, which repeat the capture's number, time,
    // load and position and differ in the figures. With no captures the table is still added,
    // without rows.
    void captures() {
        heading("Captures");
        if (report_.captures.empty())
            paragraph("No captures.");
        else
            paragraph(
                "Each capture is the mean of the zeroed channels over its frames. Two bending measures per "
                "plane: Bending, vector magnitude (E1012 true maximum), the length of the bending vector, "
                "which the class is judged on; and Bending, largest gauge deviation (simple maximum), the "
                "largest deviation of one gauge from the plane's axial strain, as some aerospace standards "
                "use it. \u03C6 is the bending vector's direction from the 0\u00B0 gauge toward the 90\u00B0 "
                "gauge. u is the standard uncertainty of the percent bending (k = 1). The classes include "
                "the probe's own bending; the machine bending below decides.");
        const std::string vector = "Bending, vector magnitude (E1012 true maximum)";
        const std::string gauge = "Bending, largest gauge deviation (simple maximum)";
        DocTable t;
        t.sheet = "Captures";
        t.columns = {
            {"capture", "No.", {}, 4.5, true, false, true},
            {"time", "Time", {}, 10.5, true, false, true},
            {"load", "Load", {}, 8.5, true, false, true},
            {"orientation_deg", "Orientation", {}, 1, true},
            {"frames", "Frames", {}, 8, true, false, true},
            {"plane", "Plane", {}, 6},
            {"axial_strain", strain_heading("Axial strain"), {}, 8},
            {"vector_mag", strain_heading("Magni\u00ADtude"), vector, 8},
            {"vector_phi_deg", "\u03C6 (\u00B0)", vector, 6},
            {"vector_percent", "%", vector, 5},
            {"class", "Class", vector, 8},
            {"gauge_max", strain_heading("Strain"), gauge, 8},
            {"gauge_max_percent", "%", gauge, 5},
            {"probe_end", "Probe end", {}, 1},
            {"vector_percent_u", "u (%)", vector, 5},
            {"position", "Position", {}, 8, false, false, true},
        };
        // Indexes into the columns above, in printed order. Position (15) stands in for
        // orientation (3) and probe end (13), which are left out, and u (14) moves up beside the
        // percent it belongs to. A column inserted in the middle would shift these numbers.
        t.pdf_columns = {0, 1, 2, 15, 4, 5, 6, 7, 8, 9, 14, 10, 11, 12};
        for (const Capture& c : report_.captures) {
            // Looked up by capture number, once for both planes. A capture without an estimate
            // keeps its rows and shows a dash for u, since a 0 would read as a perfect
            // measurement.
            const auto estimate = report_.estimates.find(c.number);
            for (const bool a : {true, false}) {
                const PlaneFigures& p = a ? c.a : c.b;
                DocCell u;
                if (estimate != report_.estimates.end())
                    u = percent_cell(plane_uncertainty(a ? estimate->second.a : estimate->second.b).percent);
                else
                    u = text_cell("\u2013");
                DocRow row;
                // Set on plane A's row and not on B's, so that the two rows form one table unit.
                row.starts_unit = a;
                // Sixteen cells in the order of t.columns, so a new column needs its cell at the
                // same place. The angle is held in radians and converted here.
                row.cells = {count_cell(c.number),
                             text_cell(readable_time(c.time)),
                             text_cell(c.label.load),
                             count_cell(c.label.orientation_deg),
                             count_cell(c.frames),
                             text_cell(a ? "A" : "B"),
                             strain_cell(p.result.eps_ax),
                             strain_cell(p.measures.vector_mag),
                             angle_cell(degrees_from_radians(p.result.phi)),
                             percent_cell(p.measures.vector_percent),
                             text_cell(p.class_name),
                             strain_cell(p.measures.gauge_max),
                             percent_cell(p.measures.gauge_max_percent),
                             text_cell(c.label.end == ProbeEnd::upright ? "upright" : "inverted"),
                             u,
                             text_cell(position_name(position_of(c.label)))};
                t.rows.push_back(std::move(row));
            }
        }
        table(std::move(t));
    }

    // Makes the upright or the inverted table from the same doc_.bending rows: the flag picks the
    // rows, the printed columns and where the missing text starts. Columns 0 to 16 come from
    // machine_columns() and their cells from machine_row(); whatever is pushed onto one here must
    // be pushed onto the other in the same order.
    [[nodiscard]] DocTable machine_table(bool inverted) const {
        DocTable t;
        t.sheet = "Machine and probe";
        t.columns = machine_columns(unit_);
        t.group_column = 0;
        t.group_prefix = "Load: ";
        // The PDF: plane (height), pair, mean axial strain, the machine's figures with U and class, the
        // probe's, the captures used.
        if (inverted) {
            // In an inverted row the plane field holds "upper" or "lower", hence the new heading.
            // The probe's plane that stood at that height gets a column of its own at index 17.
            t.columns[1].heading = "Height";
            t.columns.push_back({"inverted_plane", "Plane", {}, 6, false});
            t.pdf_columns = {1, 17, 2, 3, 4, 5, 6, 11, 7, 8, 9, 10, 18};
            // Counts along pdf_columns, not along columns. Place 3 is the mean axial strain here;
            // the upright table has it at place 2, lacking the extra plane column. These are the
            // first figures an incomplete row leaves empty.
            t.missing_from = 3;
        } else {
            t.pdf_columns = {1, 2, 3, 4, 5, 6, 11, 7, 8, 9, 10, 18};
            t.missing_from = 2;
        }
        t.columns.push_back({"captures_used", "Captures used", {}, 8, false});
        // The last entry is a placeholder until its column exists. After the 17 columns of
        // machine_columns() the captures column lands at 17 in the upright table, and at 18 in the
        // inverted one, behind the plane column.
        t.pdf_columns.back() = t.columns.size() - 1;
        for (const BendingRow& row : doc_.bending) {
            if (row.inverted != inverted)
                continue;
            DocRow r = machine_row(row);
            // Must come before the captures cell, because the plane column was pushed first. Any
            // text other than "upper" counts as the lower height.
            if (inverted)
                r.cells.push_back(
                    text_cell(plane_inverted_at(row.plane == "upper" ? Height::upper : Height::lower)));
            // Stays empty for an incomplete row even if one of its captures is known; the first
            // and second capture columns from machine_row() still hold that number.
            r.cells.push_back(row.complete() ? text_cell(std::to_string(row.first_capture) + ", " +
                                                         std::to_string(row.second_capture))
                                             : DocCell{});
            t.rows.push_back(std::move(r));
        }
        return t;
    }

    // A number for the formulas in the text: with r1 = 30 and r2 = -10 along one axis, machine
    // bending is (30 + 10) / 2 = 20 and probe bending (30 - 10) / 2 = 10. Without separations a
    // sentence replaces the explanation, but the table is added all the same.
    void machine() {
        heading("Machine and probe bending");
        if (report_.separations.empty())
            paragraph("No captures to tell machine and probe bending apart.");
        else
            paragraph(
                "Per load, plane and pair of opposite probe orientations, from the latest capture at each: "
                "the "
                "machine's bending turns with the load frame, the probe's own with the probe; with r1 and r2 "
                "the bending vectors at the pair's two orientations, machine bending = (r1 \u2212 r2) / 2 "
                "and "
                "probe bending = (r1 + r2) / 2, in the probe's gauge coordinates at 0\u00B0. Magnitudes are "
                "vector magnitudes; percent of the pair's mean axial strain; U is the expanded uncertainty "
                "of "
                "the machine's percent (k = 2); the machine bending is judged as a capture is, on that axial "
                "strain. Captures used: the one at 0\u00B0 (or 90\u00B0), then the one at 180\u00B0 (or "
                "270\u00B0).");
        // Read before table() pushes, as the size now is the index the table is about to get. It
        // marks the upright table, not the inverted one.
        doc_.machine_table = doc_.tables.size();
        table(machine_table(false));
    }

    // Adds nothing, not even a heading, when the report has neither inverted separations nor
    // heights. Otherwise two parts follow: the inverted pairs, then each height with both poses
    // and their mean.
    void inverted() {
        if (report_.inverted_separations.empty() && report_.heights.empty())
            return;
        heading("Probe inverted");
        paragraph(
            "Inverted, the probe is turned end over end about the line through its 0\u00B0 and 180\u00B0 "
            "gauges: plane A stands at the lower height, plane B at the upper, the 90\u00B0 and 270\u00B0 "
            "gauges swap sides. Per load and height, from the latest inverted captures at 0\u00B0 and "
            "180\u00B0: the machine's bending at that height in the upright probe's gauge coordinates at "
            "0\u00B0 (an exact frame gives the upright rows' vector, plane A upper, B lower), and the own "
            "bending of the plane that stood there.");
        table(machine_table(true));
        heading("Machine bending per height, upright and inverted");
        paragraph(
            "Each height judged by both poses, through the gauges of the plane that stood there, and their "
            "mean, which averages out what belongs to a plane rather than to the height; percent of each "
            "pose's mean axial strain, the mean's of both.");
        // Reached when there are inverted separations but no heights: the first table stands and a
        // sentence takes the place of the second.
        if (report_.heights.empty()) {
            paragraph("No height with inverted captures.");
            return;
        }
        const std::string magnitude = strain_heading("Magni\u00ADtude");
        DocTable t;
        t.sheet = "Heights";
        t.group_column = 0;
        t.group_prefix = "Load: ";
        // Place 7 of pdf_columns is column 9, the mean's magnitude. An incomplete height keeps the
        // cells of both poses before it and gives up those of the mean.
        t.missing_from = 7;
        t.columns = {
            {"load", "Load", {}, 1},
            {"height", "Height", {}, 8},
            {"upright_mag", magnitude, "Upright", 9},
            {"upright_phi_deg", "Angle (\u00B0)", "Upright", 7},
            {"upright_percent", "%", "Upright", 6},
            {"inverted_mag", magnitude, "Inverted", 9},
            {"inverted_phi_deg", "Angle (\u00B0)", "Inverted", 7},
            {"inverted_percent", "%", "Inverted", 6},
            {"axial_mean", strain_heading("Mean axial strain"), "Mean of both", 9},
            {"mean_mag", magnitude, "Mean of both", 9},
            {"mean_phi_deg", "Angle (\u00B0)", "Mean of both", 7},
            {"mean_percent", "%", "Mean of both", 6},
            {"mean_percent_expanded_u", "U (%), k = 2", "Mean of both", 7},
            {"mean_class", "Class", "Mean of both", 9},
            {"missing", "Missing", {}, 1, true},
        };
        // Left out are the load (0), which groups the rows, the mean axial strain (8) and the
        // missing text (14).
        t.pdf_columns = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
        for (std::size_t i = 0; i < report_.heights.size(); ++i) {
            const HeightBending& h = report_.heights[i];
            // The uncertainties are matched to the heights by index. If that list is shorter, the
            // heights past its end show a dash for U instead of reading out of range: with 4
            // heights and 3 uncertainties, the height at index 3 gets the dash.
            const bool known = i < report_.height_uncertainties.size();
            DocRow r;
            r.missing = h.missing;
            r.cells = {text_cell(h.load),
                       text_cell(height_name(h.height)),
                       strain_cell(h.upright.mag),
                       angle_cell(h.upright.phi_deg),
                       percent_cell(h.upright.percent),
                       strain_cell(h.inverted.mag),
                       angle_cell(h.inverted.phi_deg),
                       percent_cell(h.inverted.percent)};
            // Each branch adds seven cells to the eight above, so every row has fifteen, one per
            // column.
            if (h.missing.empty()) {
                r.cells.insert(r.cells.end(),
                               {strain_cell(h.axial_mean), strain_cell(h.mean.mag),
                                angle_cell(h.mean.phi_deg), percent_cell(h.mean.percent),
                                known ? percent_cell(report_.height_uncertainties[i].expanded_vector_percent)
                                      : text_cell("\u2013"),
                                text_cell(h.mean_class), DocCell{}});
            } else {
                // Five empty cells cover columns 8 to 12 and one more the class at 13, which puts
                // the reason under "Missing" at 14.
                r.cells.insert(r.cells.end(), 5, DocCell{});
                r.cells.push_back(DocCell{});
                r.cells.push_back(text_cell(h.missing));
            }
            t.rows.push_back(std::move(r));
        }
        table(std::move(t));
    }

    // Works from the series and the limit the constructor set. With no series the heading stays,
    // with a sentence under it, and no figure is added.
    void figures() {
        heading("Machine bending in figures");
        if (doc_.series.empty()) {
            paragraph("No complete pair to draw.");
            return;
        }
        const std::string limit = percent_figure(doc_.limit_percent);
        figure(
            FigureKind::bending_against_axial,
            "Machine bending (vector magnitude, percent of the mean axial strain) against the mean axial "
            "strain, per plane and pair (per height for the inverted pairs); bars: expanded uncertainty U, "
            "k = 2; dashed: the criterion's limit, " +
                limit + " %.");
        figure(FigureKind::polar,
               "The machine's bending vectors at each load, in percent of their axial strain, x toward the "
               "0\u00B0 gauge, y toward the 90\u00B0 gauge; circle: the criterion's limit, " +
                   limit + " %.");
    }

    void verdict() {
        heading("Verdict");
        const AcceptanceVerdict& a = report_.acceptance;
        paragraph(acceptance_text(a, unit_));
        if (a.outcome == Outcome::incomplete && !a.incomplete_because.empty())
            paragraph("Incomplete: " + a.incomplete_because + ".");
        paragraph(
            "Worse is a lower row of its table; out of class is worst; on a tie the first found stands.");
        // Passes the unit along, where the front page's details call the same two functions
        // without it.
        paragraph(worst_capture_text(report_.verdict, unit_));
        paragraph(worst_machine_text(report_.verdict, unit_));
    }

    // The early return leaves a run without an adjustment with no section at all. It also protects
    // front() and back() below, which are undefined on an empty container.
    void adjustment() {
        const AdjustmentReport& adj = report_.adjustment;
        if (adj.rows.empty())
            return;
        heading("Alignment adjustment");
        paragraph(adj.machine_bending_basis + " Directions in the probe's gauge coordinates at 0\u00B0.");
        const auto figures = [](const AdjustmentPlaneFigures& f) {
            return strain_figure(f.magnitude) + " toward " + angle_figure(f.toward_deg) + "\u00B0 (" +
                   percent_figure(f.percent) + " %)";
        };
        // With a single row both references name the same one, and the text gives equal figures as
        // found and as left.
        const AdjustmentReportRow& found = adj.rows.front();
        const AdjustmentReportRow& left = adj.rows.back();
        paragraph("As found: plane A " + figures(found.a) + ", plane B " + figures(found.b) +
                  ". As left: plane A " + figures(left.a) + ", plane B " + figures(left.b) + ".");
        // Group headings, each shared by three columns. They alone tell the planes apart for a
        // reader, as the column headings under them are the same for A and B.
        const std::string a = "Plane A machine bending after";
        const std::string b = "Plane B machine bending after";
        DocTable t;
        t.sheet = "Adjustment";
        t.columns = {{"step", "Step", {}, 8},
                     {"time", "Time", {}, 9},
                     {"move", "Move", {}, 30},
                     {"a_magnitude", strain_heading("Magni\u00ADtude"), a, 7},
                     {"a_toward_deg", "Toward (\u00B0)", a, 6},
                     {"a_percent", "%", a, 5},
                     {"b_magnitude", strain_heading("Magni\u00ADtude"), b, 7},
                     {"b_toward_deg", "Toward (\u00B0)", b, 6},
                     {"b_percent", "%", b, 5}};
        for (std::size_t i = 0; i < adj.rows.size(); ++i) {
            const AdjustmentReportRow& row = adj.rows[i];
            // The test for the first row comes first, so a single row reads "As found". Four rows
            // read "As found", "Move 1", "Move 2", "As left".
            const std::string step = i == 0                     ? "As found"
                                     : i + 1 == adj.rows.size() ? "As left"
                                                                : "Move " + std::to_string(i);
            t.rows.push_back(
                {{text_cell(step), text_cell(readable_time(row.time)), text_cell(row.move),
                  strain_cell(row.a.magnitude), angle_cell(row.a.toward_deg), percent_cell(row.a.percent),
                  strain_cell(row.b.magnitude), angle_cell(row.b.toward_deg), percent_cell(row.b.percent)}});
        }
        table(std::move(t));
    }

    void uncertainty() {
        heading("How the uncertainty is counted");
        // Fixed text that takes nothing from the report, so it has to be kept in step by hand with
        // the calculation it describes. By its formula, 1000 frames with r = 0.5 are worth 1000 x
        // 0.5 / 1.5, about 333 independent ones.
        paragraph(
            "Each channel's mean over a capture has the standard uncertainty s / \u221An_eff, s the standard "
            "deviation of its frames and n_eff the independent frames they are worth: frames at a high "
            "data rate are not independent, so n_eff = n (1 \u2212 r) / (1 + r) from the frames' lag-1 "
            "autocorrelation r. Repeated captures at one load and position add their spread beyond what "
            "their own scatter explains. The machine bending is a half difference of two captures, so its "
            "uncertainty follows through the separation; percents to first order. The zero's own scatter "
            "cancels from the machine bending when both captures of a pair were taken under one zero. U is "
            "the expanded uncertainty, k = 2.");
        paragraph(
            "The machine bending decides the verdict. The capture classes include the probe's own bending "
            "and are shown for reference.");
    }

    const RunReport& report_;
    std::string unit_;
    ReportDocument doc_;
};

// Stores the value as given, without rounding or a check, so a NaN or an infinity passes on to
// whatever reads the cell.
DocCell figure_of(CellKind kind, double value) {
    DocCell cell;
    cell.kind = kind;
    cell.value = value;
    return cell;
}
} // namespace

// The kind is decided before the text is moved from, since its content is unspecified afterwards.
// Empty text makes an empty cell, so callers can pass a text that may be blank without testing it.
DocCell text_cell(std::string text, bool bold) {
    DocCell cell;
    cell.kind = text.empty() ? CellKind::empty : CellKind::text;
    cell.text = std::move(text);
    cell.bold = bold;
    return cell;
}
DocCell strain_cell(double value) {
    return figure_of(CellKind::strain, value);
}
DocCell angle_cell(double degrees) {
    return figure_of(CellKind::angle, degrees);
}
DocCell percent_cell(double value) {
    return figure_of(CellKind::percent, value);
}
// A double holds whole numbers exactly up to 2^53, far beyond a frame or capture count;
// cell_text() turns it back into an integer.
DocCell count_cell(long long value) {
    return figure_of(CellKind::count, static_cast<double>(value));
}

// A column past the row's end reads as empty, so a row may be shorter than its table. The empty
// cell is static because a reference is returned, which has to stay valid after the call.
const DocCell& DocRow::at(std::size_t column) const {
    static const DocCell EMPTY;
    return column < cells.size() ? cells[column] : EMPTY;
}

// The kind, not the value, picks the number's form, so the same double can read differently as a
// strain, an angle or a percent.
std::string cell_text(const DocCell& cell) {
    switch (cell.kind) {
    case CellKind::empty:
        return {};
    case CellKind::text:
        return cell.text;
    case CellKind::strain:
        return strain_figure(cell.value);
    case CellKind::angle:
        return angle_figure(cell.value);
    case CellKind::percent:
        return percent_figure(cell.value);
    case CellKind::count:
        // Converting a NaN or an infinity to an integer is undefined, so those go through
        // format_shortest(). A finite 1200.0 becomes "1200".
        return std::isfinite(cell.value) ? std::to_string(static_cast<long long>(cell.value))
                                         : format_shortest(cell.value);
    }
    return {};
}

// The order is a contract: machine_row() fills cells by it and machine_table() names columns by
// number, so adding or moving one means changing both. The first fourteen columns are marked for
// the CSV; the capture numbers and the missing text are not. The unit enters the headings only, so
// the keys are the same for any unit.
std::vector<DocColumn> machine_columns(const std::string& unit) {
    const std::string strains = "\n(" + unit + ")";
    const std::string machine = "Machine bending";
    const std::string probe = "Probe bending";
    return {
        {"load", "Load", {}, 1, true, true},
        {"plane", "Plane", {}, 6, true, true},
        {"pair", "Pair", {}, 8, true, true},
        {"axial_mean", "Mean axial strain" + strains, {}, 10, true, true},
        {"machine_mag", "Magni\u00ADtude" + strains, machine, 9, true, true},
        {"machine_phi_deg", "Angle (\u00B0)", machine, 7, true, true},
        {"machine_percent", "%", machine, 6, true, true},
        {"machine_class", "Class", machine, 9, true, true},
        {"specimen_mag", "Magni\u00ADtude" + strains, probe, 9, true, true},
        {"specimen_phi_deg", "Angle (\u00B0)", probe, 7, true, true},
        {"specimen_percent", "%", probe, 6, true, true},
        {"machine_percent_expanded_u", "U (%), k = 2", machine, 7, true, true},
        {"machine_gauge_percent", "Largest gauge deviation (%)", machine, 7, true, true},
        {"machine_gauge_percent_expanded_u", "U of it (%), k = 2", machine, 7, true, true},
        {"first_capture", "First capture", {}, 4},
        {"second_capture", "Second capture", {}, 4},
        {"missing", "Missing", {}, 10},
    };
}

// Gives seventeen cells on every path, one per column of machine_columns(): 3 + 8 + 3 + 3 for a
// complete row, 3 + 11 + 3 for an incomplete one. machine_table() relies on this, as the cells it
// appends must land at 17 and after.
DocRow machine_row(const BendingRow& row) {
    DocRow r;
    r.missing = row.missing;
    r.cells = {text_cell(row.load), text_cell(row.plane), text_cell(row.pair)};
    // Only a number above 0 is a capture; 0 or less gives an empty cell rather than a printed 0.
    const auto capture = [](int number) { return number > 0 ? count_cell(number) : DocCell{}; };
    // Eleven empty cells stand for columns 3 to 13, from the mean axial strain to the last
    // uncertainty. What is known of the captures still follows, with the reason after it.
    if (!row.complete()) {
        r.cells.insert(r.cells.end(), 11, DocCell{});
        r.cells.insert(r.cells.end(),
                       {capture(row.first_capture), capture(row.second_capture), text_cell(row.missing)});
        return r;
    }
    r.cells.insert(r.cells.end(), {strain_cell(row.axial_mean), strain_cell(row.machine.mag),
                                   angle_cell(row.machine.phi_deg), percent_cell(row.machine.percent),
                                   text_cell(row.machine_class), strain_cell(row.specimen.mag),
                                   angle_cell(row.specimen.phi_deg), percent_cell(row.specimen.percent)});
    // The uncertainty is optional. Without it three empty cells hold columns 11 to 13, so that the
    // capture numbers still land at 14 and 15.
    if (row.uncertainty)
        r.cells.insert(r.cells.end(), {percent_cell(row.uncertainty->expanded_vector_percent),
                                       percent_cell(row.uncertainty->gauge_percent),
                                       percent_cell(row.uncertainty->expanded_gauge_percent)});
    else
        r.cells.insert(r.cells.end(), 3, DocCell{});
    // The closing empty cell is the "Missing" column, which has nothing to say for a complete row.
    r.cells.insert(r.cells.end(), {capture(row.first_capture), capture(row.second_capture), DocCell{}});
    return r;
}

// The Builder lives for this one expression, so the reference it keeps can't outlast the caller's
// report.
ReportDocument report_document(const RunReport& report) {
    return Builder(report).build();
}
