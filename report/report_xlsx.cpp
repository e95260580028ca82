/*
 * Lays a finished RunReport out as a workbook of five sheets. Each sheet's content is first
 * gathered as plain rows, many of them only references into the report; a list of columns then
 * turns each row into cells, and Book hands those to libxlsxwriter. Book keeps a failure in a flag
 * and reports it from close(), so the sheets are added one after another without checks between
 * them. The workbook is written under a partial name and takes the final one only after close()
 * has succeeded. The number locale has to cover the whole life of the Book.
 */
#include "report_xlsx.h"

#include "angle_units.h"
#include "atomic_file.h"
#include "classify_alignment.h"
#include "narrow_file_name.h"
#include "number_format.h"
#include "verdict_text.h"

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#ifndef _WIN32
#include <locale.h>
#endif

namespace fs = std::filesystem;

// Each sheet is a list of columns over a list of rows: a column is its name and how a row gives its
// cell, so a new column is one line in its sheet's list; the summary is a list of lines, so a new fact
// is one line too. The cells are kept as values until the sheet is written.

namespace {
const char* const TITLE = "Alignment verification report";

/// A cell: empty, a number, or a text.
using Cell = std::variant<std::monostate, double, std::string>;

/// A figure as a number cell; NaN and the infinities, which a number cell can't hold, as the CSV's
/// texts for them.
Cell figure(double value) {
    if (!std::isfinite(value))
        return format_shortest(value);
    return value;
}
// Cell has a single numeric alternative, so whole numbers go in as doubles, which hold them
// exactly up to 2^53.
Cell count(long long value) {
    return static_cast<double>(value);
}
Cell text(std::string value) {
    return value;
}

// One column of a sheet whose rows are of type Row. `cell` is a plain function pointer, so the
// lambdas in the lists below can't capture anything: whatever a cell needs has to be in the row
// itself.
template <class Row>
struct Column {
    const char* name;
    Cell (*cell)(const Row&);
    // In libxlsxwriter's column units, about one character each; a column that names no width gets
    // this one.
    double width = 12.0;
};

struct SummaryLine {
    std::string item;
    Cell value;
};

// ---- the sheets' contents -------------------------------------------------------------------------

// "2026-12-15T21:45:07" as "2026-12-15 21:45:07", as the PDF shows it; any other text unchanged.
std::string readable_time(std::string iso) {
    // The length is tested first, so that an empty or date-only text (10 characters) is returned
    // without index 10 being read.
    if (iso.size() > 10 && iso[10] == 'T')
        iso[10] = ' ';
    return iso;
}

std::vector<SummaryLine> summary_lines(const RunReport& report) {
    const RunFacts& facts = report.facts;
    std::vector<SummaryLine> lines{
        {"Date and time", text(readable_time(report.saved_at))},
        {"Machine", text(report.subject.machine)},
        {"Specimen (probe)", text(report.subject.specimen)},
        {"Operator", text(report.subject.operator_name)},
        {"Program version", text(facts.program_version)},
        {"Configuration file", text(facts.config_path)},
        {"Amplifier port", text("COM" + std::to_string(facts.com_port))},
        {"Actual data rate (Hz)", figure(facts.data_rate_hz)},
    };
    // A zero gives two lines, no zero gives one, so the sheet rows of the lines after it shift by
    // one; nothing here may rely on a summary line's row number.
    if (report.zero) {
        lines.push_back({"Zero taken at", text(readable_time(report.zero->taken_at))});
        lines.push_back({"Zero frames", count(report.zero->frames)});
    } else {
        lines.push_back(
            {"Zero", text("none in force: the captures are of the values as the amplifier gave them")});
    }
    // A constant of the program, not a field of the report like the lines around it.
    lines.push_back({"Percent table from axial strain", figure(AXIAL_STRAIN_THRESHOLD)});
    lines.push_back({"Out-of-class entry", text(report.out_of_class.name)});
    // Both verdict lines carry the same item name; the sentence in the value tells which of the
    // two it is.
    lines.push_back({"Verdict", text(worst_capture_text(report.verdict))});
    lines.push_back({"Verdict", text(worst_machine_text(report.verdict))});
    return lines;
}

// One row of the captures sheet: a capture as seen in one plane. It holds references, so the
// report has to outlive the rows, and a row must be built from the report's own elements, never
// from a local copy.
struct CapturePlane {
    const Capture& capture;
    const char* plane;
    const PlaneFigures& figures;
};

// The order here is the order of the columns in the sheet. The capture's own cells repeat on its A
// row and its B row, so each row can be filtered or sorted on its own. The result holds phi in
// radians, hence the conversion for the degrees column.
const std::vector<Column<CapturePlane>> CAPTURE_COLUMNS{
    {"capture", [](const CapturePlane& r) { return count(r.capture.number); }, 9},
    {"time", [](const CapturePlane& r) { return text(readable_time(r.capture.time)); }, 20},
    {"load", [](const CapturePlane& r) { return text(r.capture.label.load); }, 16},
    {"orientation_deg", [](const CapturePlane& r) { return count(r.capture.label.orientation_deg); }, 16},
    {"frames", [](const CapturePlane& r) { return count(r.capture.frames); }, 9},
    {"plane", [](const CapturePlane& r) { return text(r.plane); }, 7},
    {"axial_strain", [](const CapturePlane& r) { return figure(r.figures.result.eps_ax); }},
    {"vector_mag", [](const CapturePlane& r) { return figure(r.figures.measures.vector_mag); }},
    {"vector_phi_deg",
     [](const CapturePlane& r) { return figure(degrees_from_radians(r.figures.result.phi)); }, 15},
    {"vector_percent", [](const CapturePlane& r) { return figure(r.figures.measures.vector_percent); }, 15},
    {"class", [](const CapturePlane& r) { return text(r.figures.class_name); }, 14},
    {"gauge_max", [](const CapturePlane& r) { return figure(r.figures.measures.gauge_max); }},
    {"gauge_max_percent", [](const CapturePlane& r) { return figure(r.figures.measures.gauge_max_percent); },
     18},
};

// A separation's figure; empty, as in the CSV, when a capture is missing.
// One row of the machine-and-probe sheet, upright or inverted, as the CSV has it.
struct MachineRow {
    std::string load;
    std::string plane;
    std::string pair;
    // Empty when the separation is complete. Any text here blanks the row's figures and machine
    // class and shows in the last column instead.
    std::string missing;
    double axial_mean = 0.0;
    BendingVector machine;
    std::string machine_class;
    BendingVector specimen;
    // Points into the report's list of uncertainties; null when that list has no entry for this
    // row.
    const MachineUncertainty* uncertainty = nullptr;
    // 0 stands for no capture and gives an empty cell, see capture_number.
    int first_capture = 0;
    int second_capture = 0;
};

// Blank rather than the number held in the row: fields such as axial_mean start at 0.0, and a zero
// in the sheet would read as a measured one.
Cell separated(const MachineRow& r, double value) {
    return r.missing.empty() ? figure(value) : Cell{};
}
// The member pointer picks which uncertainty figure to show, so three columns share one rule: the
// row must be complete and have an uncertainty. The null test comes before the pointer is
// followed.
Cell uncertain(const MachineRow& r, double MachineUncertainty::*member) {
    return r.missing.empty() && r.uncertainty != nullptr ? figure(r.uncertainty->*member) : Cell{};
}
Cell capture_number(int number) {
    return number > 0 ? count(number) : Cell{};
}

// machine_class tests `missing` itself because separated() takes only numbers. The last column is
// the reverse of the others: it is filled exactly where the figures are blank. The capture numbers
// don't depend on `missing`, so an incomplete row still shows the capture it does have.
const std::vector<Column<MachineRow>> SEPARATION_COLUMNS{
    {"load", [](const MachineRow& r) { return text(r.load); }, 16},
    {"plane", [](const MachineRow& r) { return text(r.plane); }, 7},
    {"pair", [](const MachineRow& r) { return text(r.pair); }, 14},
    {"axial_mean", [](const MachineRow& r) { return separated(r, r.axial_mean); }},
    {"machine_mag", [](const MachineRow& r) { return separated(r, r.machine.mag); }, 13},
    {"machine_phi_deg", [](const MachineRow& r) { return separated(r, r.machine.phi_deg); }, 16},
    {"machine_percent", [](const MachineRow& r) { return separated(r, r.machine.percent); }, 16},
    {"machine_class", [](const MachineRow& r) { return r.missing.empty() ? text(r.machine_class) : Cell{}; },
     14},
    {"specimen_mag", [](const MachineRow& r) { return separated(r, r.specimen.mag); }, 13},
    {"specimen_phi_deg", [](const MachineRow& r) { return separated(r, r.specimen.phi_deg); }, 17},
    {"specimen_percent", [](const MachineRow& r) { return separated(r, r.specimen.percent); }, 17},
    {"machine_percent_expanded_u",
     [](const MachineRow& r) { return uncertain(r, &MachineUncertainty::expanded_vector_percent); }, 27},
    {"machine_gauge_percent",
     [](const MachineRow& r) { return uncertain(r, &MachineUncertainty::gauge_percent); }, 22},
    {"machine_gauge_percent_expanded_u",
     [](const MachineRow& r) { return uncertain(r, &MachineUncertainty::expanded_gauge_percent); }, 33},
    {"first_capture", [](const MachineRow& r) { return capture_number(r.first_capture); }, 13},
    {"second_capture", [](const MachineRow& r) { return capture_number(r.second_capture); }, 15},
    {"missing", [](const MachineRow& r) { return r.missing.empty() ? Cell{} : text(r.missing); }, 24},
};

// The CSV's rows: the upright separations, then the inverted heights.
std::vector<MachineRow> machine_rows(const RunReport& report) {
    std::vector<MachineRow> rows;
    // Uncertainties belong to separations by index, and the lists may differ in length: with 3
    // separations and 2 uncertainties, the row of index 2 gets a null pointer and so empty
    // uncertainty cells.
    for (std::size_t i = 0; i < report.separations.size(); ++i) {
        const Separation& s = report.separations[i];
        rows.push_back(
            {s.load, s.plane, pair_name(s.pair), s.missing, s.axial_mean, s.machine, s.machine_class,
             s.specimen,
             i < report.separation_uncertainties.size() ? &report.separation_uncertainties[i] : nullptr,
             s.first_capture, s.second_capture});
    }
    // The inverted runs are told apart by height, not by plane: the height's name goes into the
    // plane column, and these rows all take the same pair name.
    for (std::size_t i = 0; i < report.inverted_separations.size(); ++i) {
        const HeightSeparation& s = report.inverted_separations[i];
        rows.push_back(
            {s.load, height_name(s.height), inverted_pair_name(), s.missing, s.axial_mean, s.machine,
             s.machine_class, s.specimen,
             i < report.inverted_uncertainties.size() ? &report.inverted_uncertainties[i] : nullptr,
             s.first_capture, s.second_capture});
    }
    return rows;
}

struct ZeroChannel {
    int channel;
    double zero;
};

const std::vector<Column<ZeroChannel>> ZERO_COLUMNS{
    {"channel", [](const ZeroChannel& z) { return count(z.channel); }, 9},
    {"zero", [](const ZeroChannel& z) { return figure(z.zero); }},
};

// One row of the class tables sheet, with both tables in one list; `table` and `judged_on` say
// which table a limit belongs to, as the limits of the two are not in the same measure. `entry`
// refers into the report.
struct ClassRow {
    const char* table;
    const char* judged_on;
    const AlignmentClass& entry;
};

const std::vector<Column<ClassRow>> CLASS_COLUMNS{
    {"table", [](const ClassRow& r) { return text(r.table); }, 14},
    {"judged_on", [](const ClassRow& r) { return text(r.judged_on); }, 18},
    {"class", [](const ClassRow& r) { return text(r.entry.name); }, 16},
    {"limit", [](const ClassRow& r) { return figure(r.entry.limit); }},
};

// ---- writing ------------------------------------------------------------------------------------

// The C library formats the numbers it writes with printf, whose decimal separator follows the locale
// (a German one writes "1,5", which no spreadsheet program reads as a number): the "C" locale for this
// thread while the workbook is written.
class CNumberLocale {
public:
#ifdef _WIN32
    // Switching to a locale per thread has to come first: without it the setlocale calls below
    // would change the number format of the whole process. The call returns the mode that was in
    // force, kept for the destructor.
    CNumberLocale() : mode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
        // A null argument only asks for the current name. The text returned may be overwritten by
        // the next setlocale call, so it is copied before the change.
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
            previous_ = current;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumberLocale() {
        // The reverse order of the constructor: the name is restored while the thread still has
        // its own locale, and only then does the old mode come back.
        if (!previous_.empty())
            std::setlocale(LC_NUMERIC, previous_.c_str());
        _configthreadlocale(mode_);
    }
#else
    // When newlocale fails, c_ is null, the thread keeps the locale it had, and the destructor has
    // nothing to undo.
    CNumberLocale() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (c_ != static_cast<locale_t>(nullptr))
            previous_ = uselocale(c_);
    }
    ~CNumberLocale() {
        if (c_ != static_cast<locale_t>(nullptr)) {
            // The previous locale goes back in before c_ is freed, since a locale still in use by
            // a thread must not be freed. previous_ may be the marker for the global locale, which
            // uselocale takes back as it is.
            uselocale(previous_);
            freelocale(c_);
        }
    }
#endif
    // A copy would restore the locale twice, and outside Windows free the same locale object
    // twice.
    CNumberLocale(const CNumberLocale&) = delete;
    CNumberLocale& operator=(const CNumberLocale&) = delete;

private:
#ifdef _WIN32
    int mode_;
    std::string previous_;
#else
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
#endif
};

/// The workbook being written, and the first thing that went wrong.
class Book {
public:
    // The two formats belong to the workbook and are freed with it, so they need no cleanup of
    // their own. When no workbook could be made they stay null.
    explicit Book(const std::string& file_name) : workbook_(workbook_new(file_name.c_str())) {
        if (!workbook_) {
            ok_ = false;
            return;
        }
        bold_ = workbook_add_format(workbook_);
        format_set_bold(bold_);
        title_ = workbook_add_format(workbook_);
        format_set_bold(title_);
        format_set_font_size(title_, 14);
    }
    ~Book() {
        if (workbook_)
            lxw_workbook_free(workbook_); // never closed: nothing is written
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // libxlsxwriter counts rows and columns from 0: the title is in row 0, row 1 stays blank, the
    // headings are in row 2 and the first line in row 3, which a spreadsheet program shows as row
    // 4.
    void summary(const char* name, const std::vector<SummaryLine>& lines) {
        lxw_worksheet* sheet = add_sheet(name);
        if (!sheet)
            return;
        worksheet_set_column(sheet, 0, 0, 32, nullptr);
        worksheet_set_column(sheet, 1, 1, 110, nullptr);
        put(sheet, 0, 0, TITLE, title_);
        put(sheet, 2, 0, "item", bold_);
        put(sheet, 2, 1, "value", bold_);
        lxw_row_t row = 3;
        for (const SummaryLine& line : lines) {
            put(sheet, row, 0, line.item, nullptr);
            put(sheet, row, 1, line.value, nullptr);
            ++row;
        }
    }

    // Writes one sheet, with headings in row 0 and the data from row 1 on. An empty `rows` still
    // gives the sheet with its headings, so the workbook has the same sheets whatever the run
    // holds.
    template <class Row>
    void table(const char* name, const std::vector<Column<Row>>& columns, const std::vector<Row>& rows) {
        lxw_worksheet* sheet = add_sheet(name);
        if (!sheet)
            return;
        // Keeps the heading row in view while the data scrolls.
        worksheet_freeze_panes(sheet, 1, 0);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            worksheet_set_column(sheet, col, col, columns[c].width, nullptr);
            put(sheet, 0, col, columns[c].name, bold_);
        }
        lxw_row_t r = 1;
        for (const Row& row : rows) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                put(sheet, r, static_cast<lxw_col_t>(c), columns[c].cell(row), nullptr);
            ++r;
        }
    }

    /// Writes the file; false when it or anything before went wrong.
    bool close() {
        if (!workbook_)
            return false;
        const lxw_error error = workbook_close(workbook_);
        // workbook_close frees the workbook even when it returns an error, so the pointer is
        // cleared to keep the destructor from freeing it again.
        workbook_ = nullptr;
        return ok_ && error == LXW_NO_ERROR;
    }

private:
    // Null when there is no workbook, or when the library refuses the name, as it does for one
    // already used or longer than 31 characters. The callers then leave the sheet out, and the
    // flag makes close() return false.
    lxw_worksheet* add_sheet(const char* name) {
        if (!workbook_)
            return nullptr;
        lxw_worksheet* sheet = workbook_add_worksheet(workbook_, name);
        if (!sheet)
            ok_ = false;
        return sheet;
    }

    // An empty Cell matches neither branch, so nothing is written and the cell stays blank. A null
    // format means the default look.
    void put(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const Cell& cell, lxw_format* format) {
        lxw_error error = LXW_NO_ERROR;
        if (const double* number = std::get_if<double>(&cell))
            error = worksheet_write_number(sheet, row, col, *number, format);
        else if (const std::string* string = std::get_if<std::string>(&cell))
            // An empty text is an empty cell, as in the CSV.
            error = string->empty() ? LXW_NO_ERROR
                                    : worksheet_write_string(sheet, row, col, string->c_str(), format);
        // The flag only ever goes from true to false: a later cell that succeeds doesn't hide an
        // earlier failure, such as a text beyond the format's 32767 characters.
        if (error != LXW_NO_ERROR)
            ok_ = false;
    }

    // Null when creation failed and after close().
    lxw_workbook* workbook_;
    lxw_format* bold_ = nullptr;
    lxw_format* title_ = nullptr;
    bool ok_ = true;
};

bool write_workbook(const std::string& file_name, const RunReport& report) {
    // Declared before the book and so destroyed after it: the library formats the numbers as it
    // writes the sheets out, at the latest in close(), and the "C" locale has to be in force until
    // then.
    const CNumberLocale c_numbers;
    Book book(file_name);

    book.summary("Summary", summary_lines(report));

    std::vector<CapturePlane> planes;
    // The loop variable has to stay a reference: the rows keep references to the capture and its
    // figures, and those of a copy would dangle after each turn. Three captures give six rows, A
    // before B for each.
    for (const Capture& c : report.captures) {
        planes.push_back({c, "A", c.a});
        planes.push_back({c, "B", c.b});
    }
    book.table("Captures", CAPTURE_COLUMNS, planes);

    book.table("Machine and probe", SEPARATION_COLUMNS, machine_rows(report));

    // Stays empty when no zero is in force; the sheet then has its headings only.
    std::vector<ZeroChannel> zero;
    if (report.zero) {
        for (const auto& [channel, offset] : report.zero->offsets)
            zero.push_back({channel, offset});
    }
    book.table("Zero", ZERO_COLUMNS, zero);

    std::vector<ClassRow> classes;
    for (const AlignmentClass& entry : report.classes_axial_small)
        classes.push_back({"small strain", "bending magnitude", entry});
    for (const AlignmentClass& entry : report.classes_axial_big)
        classes.push_back({"percent", "percent bending", entry});
    book.table("Class tables", CLASS_COLUMNS, classes);

    return book.close();
}
} // namespace

bool write_report_xlsx(const fs::path& path, const RunReport& report) {
    // Everything is written under the partial name, so a file already at `path` stays untouched
    // until the new one is complete.
    const fs::path partial = partial_path(path);
    // The library takes the file name as a narrow string, and not every path has one. Nothing has
    // been created at this point, so there is nothing to discard.
    const std::optional<std::string> file_name = narrow_file_name(partial);
    if (!file_name)
        return false;
    // The book is gone by the time this returns, so the file is no longer held open when it is
    // discarded or renamed. Both of those calls take the final path, not the partial one.
    if (!write_workbook(*file_name, report)) {
        discard_partial_file(path);
        return false;
    }
    return finish_partial_file(path);
}
