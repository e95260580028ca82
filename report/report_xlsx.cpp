#include "report_xlsx.h"

#include "angle_units.h"
#include "atomic_file.h"
#include "classify_alignment.h"
#include "figure_geometry.h"
#include "narrow_file_name.h"
#include "number_format.h"
#include "verdict_text.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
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
/// A cell: empty, a number, or a text.
using Cell = std::variant<std::monostate, double, std::string>;

/// A figure as a number cell; NaN and the infinities, which a number cell can't hold, as the CSV's
/// texts for them.
Cell figure(double value) {
    if (!std::isfinite(value))
        return format_shortest(value);
    return value;
}
Cell text(std::string value) {
    return value;
}

// The document's cell as a cell of the sheet.
Cell cell_of(const DocCell& cell) {
    switch (cell.kind) {
    case CellKind::empty:
        return {};
    case CellKind::text:
        return text(cell.text);
    default:
        return figure(cell.value);
    }
}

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

    /// The Summary sheet: the title, then item and value, page 1's facts first.
    void summary(const FrontPage& front) {
        lxw_worksheet* sheet = add_sheet("Summary");
        if (!sheet)
            return;
        worksheet_set_column(sheet, 0, 0, 32, nullptr);
        worksheet_set_column(sheet, 1, 1, 110, nullptr);
        put(sheet, 0, 0, text(front.title), title_);
        put(sheet, 2, 0, text("item"), bold_);
        put(sheet, 2, 1, text("value"), bold_);
        lxw_row_t row = 3;
        put(sheet, row, 0, text("Result"), bold_);
        put(sheet, row++, 1, text(front.outcome), bold_);
        for (const auto* facts : {&front.verdict, &front.run, &front.details}) {
            for (const DocFact& fact : *facts) {
                put(sheet, row, 0, text(fact.unit.empty() ? fact.name : fact.name + " (" + fact.unit + ")"),
                    nullptr);
                put(sheet, row++, 1, cell_of(fact.value), nullptr);
            }
        }
    }

    /// A table's sheet, its column names in row 1; a table of the sheet before goes on below it.
    void table(const DocTable& table) {
        std::vector<std::size_t> columns;
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            if (table.columns[c].in_sheet)
                columns.push_back(c);
        }
        if (!sheet_ || sheet_name_ != table.sheet) {
            sheet_ = add_sheet(table.sheet.c_str());
            sheet_name_ = table.sheet;
            next_row_ = 1;
            if (!sheet_)
                return;
            worksheet_freeze_panes(sheet_, 1, 0);
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const auto col = static_cast<lxw_col_t>(k);
                const std::string& key = table.columns[columns[k]].key;
                worksheet_set_column(sheet_, col, col,
                                     std::max<double>(9.0, static_cast<double>(key.size()) + 2.0), nullptr);
                put(sheet_, 0, col, text(key), bold_);
            }
        }
        for (const DocRow& row : table.rows) {
            for (std::size_t k = 0; k < columns.size(); ++k)
                put(sheet_, next_row_, static_cast<lxw_col_t>(k), cell_of(row.at(columns[k])), nullptr);
            ++next_row_;
        }
    }

    void figures(const ReportDocument& doc);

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

    lxw_workbook* workbook_;
    lxw_worksheet* sheet_ = nullptr;
    std::string sheet_name_;
    lxw_row_t next_row_ = 1;
    lxw_format* bold_ = nullptr;
    lxw_format* title_ = nullptr;
    bool ok_ = true;
};

// The figures' sheet: the points of each series in rows of their own (series, load, axial strain,
// percent, U, x and y in percent), the error bars as pairs of rows (percent - U, percent + U) with an
// empty row between, so that one line series draws them all; the limit's line and circle; and the two
// charts over these cells, native charts the lab can restyle.
void Book::figures(const ReportDocument& doc) {
    if (!workbook_)
        return;
    lxw_worksheet* sheet = add_sheet("Figures");
    if (!sheet)
        return;
    const char* const name = "Figures";
    const char* const heads[] = {
        "series",        "load", "axial_mean",       "machine_percent", "expanded_u", "x_percent",
        "y_percent",     "",     "bar_axial",        "bar_percent",     "",           "limit_axial",
        "limit_percent", "",     "circle_x_percent", "circle_y_percent"};
    for (std::size_t c = 0; c < std::size(heads); ++c) {
        put(sheet, 0, static_cast<lxw_col_t>(c), text(heads[c]), bold_);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 14, nullptr);
    }
    constexpr lxw_col_t SERIES = 0, LOAD = 1, AXIAL = 2, PERCENT = 3, U = 4, X = 5, Y = 6, BAR_X = 8,
                        BAR_Y = 9, LIMIT_X = 11, LIMIT_Y = 12, CIRCLE_X = 14, CIRCLE_Y = 15;
    struct Span {
        lxw_row_t first, last, bar_first, bar_last;
    };
    std::vector<Span> spans;
    lxw_row_t row = 1;
    lxw_row_t bar = 1;
    for (const FigureSeries& s : doc.series) {
        Span span{row, row, bar, bar};
        for (const FigurePoint& p : s.points) {
            put(sheet, row, SERIES, text(s.name), nullptr);
            put(sheet, row, LOAD, text(p.load), nullptr);
            put(sheet, row, AXIAL, figure(p.axial), nullptr);
            put(sheet, row, PERCENT, figure(p.percent), nullptr);
            put(sheet, row, U, figure(p.expanded), nullptr);
            put(sheet, row, X, figure(p.x_percent), nullptr);
            put(sheet, row, Y, figure(p.y_percent), nullptr);
            put(sheet, bar, BAR_X, figure(p.axial), nullptr);
            put(sheet, bar, BAR_Y, figure(p.percent - p.expanded), nullptr);
            put(sheet, bar + 1, BAR_X, figure(p.axial), nullptr);
            put(sheet, bar + 1, BAR_Y, figure(p.percent + p.expanded), nullptr);
            ++row;
            bar += 3;
        }
        span.last = row - 1;
        span.bar_last = bar - 2;
        spans.push_back(span);
    }
    const FigureAxis axial = axial_axis(doc.series);
    put(sheet, 1, LIMIT_X, figure(axial.min), nullptr);
    put(sheet, 2, LIMIT_X, figure(axial.max), nullptr);
    put(sheet, 1, LIMIT_Y, figure(doc.limit_percent), nullptr);
    put(sheet, 2, LIMIT_Y, figure(doc.limit_percent), nullptr);
    constexpr int CIRCLE_POINTS = 72;
    for (int i = 0; i <= CIRCLE_POINTS; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * i / CIRCLE_POINTS;
        put(sheet, static_cast<lxw_row_t>(1 + i), CIRCLE_X, figure(doc.limit_percent * std::cos(angle)),
            nullptr);
        put(sheet, static_cast<lxw_row_t>(1 + i), CIRCLE_Y, figure(doc.limit_percent * std::sin(angle)),
            nullptr);
    }
    if (doc.series.empty())
        return;

    const auto line_series = [&](lxw_chart* chart, const char* title, lxw_row_t first, lxw_row_t last,
                                 lxw_col_t x, lxw_col_t y, uint8_t dash, lxw_color_t color) {
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        chart_series_set_categories(series, name, first, x, last, x);
        chart_series_set_values(series, name, first, y, last, y);
        chart_series_set_name(series, title);
        chart_series_set_marker_type(series, LXW_CHART_MARKER_NONE);
        lxw_chart_line style{};
        style.color = color;
        style.dash_type = dash;
        style.width = 1.25;
        chart_series_set_line(series, &style);
    };
    const auto point_series = [&](lxw_chart* chart, const std::string& title, const Span& span, lxw_col_t x,
                                  lxw_col_t y) {
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        chart_series_set_categories(series, name, span.first, x, span.last, x);
        chart_series_set_values(series, name, span.first, y, span.last, y);
        chart_series_set_name(series, title.c_str());
        chart_series_set_marker_type(series, LXW_CHART_MARKER_AUTOMATIC);
        lxw_chart_line none{};
        none.none = LXW_TRUE;
        chart_series_set_line(series, &none);
    };

    lxw_chart* bending = workbook_add_chart(workbook_, LXW_CHART_SCATTER_STRAIGHT);
    chart_title_set_name(bending, "Machine bending against the mean axial strain");
    for (std::size_t i = 0; i < spans.size(); ++i)
        point_series(bending, doc.series[i].name, spans[i], AXIAL, PERCENT);
    for (std::size_t i = 0; i < spans.size(); ++i)
        line_series(bending, (doc.series[i].name + ", U (k = 2)").c_str(), spans[i].bar_first,
                    spans[i].bar_last, BAR_X, BAR_Y, LXW_CHART_LINE_DASH_SOLID, 0x404040);
    line_series(bending, "criterion's limit", 1, 2, LIMIT_X, LIMIT_Y, LXW_CHART_LINE_DASH_DASH, 0xC00000);
    chart_show_blanks_as(bending, LXW_CHART_BLANKS_AS_GAP);
    chart_legend_set_position(bending, LXW_CHART_LEGEND_BOTTOM);
    const std::string axis =
        doc.figures.empty() ? std::string("Mean axial strain") : doc.figures.front().axis;
    chart_axis_set_name(bending->x_axis, axis.c_str());
    chart_axis_set_name(bending->y_axis, "Machine bending (%)");
    chart_axis_set_min(bending->x_axis, axial.min);
    chart_axis_set_max(bending->x_axis, axial.max);
    lxw_chart_options place{};
    place.x_scale = 1.6;
    place.y_scale = 1.6;
    if (worksheet_insert_chart_opt(sheet, 1, 17, bending, &place) != LXW_NO_ERROR)
        ok_ = false;

    lxw_chart* polar = workbook_add_chart(workbook_, LXW_CHART_SCATTER_STRAIGHT);
    chart_title_set_name(polar, "Machine bending vectors (% of the axial strain)");
    for (std::size_t i = 0; i < spans.size(); ++i)
        point_series(polar, doc.series[i].name, spans[i], X, Y);
    line_series(polar, "criterion's limit", 1, 1 + CIRCLE_POINTS, CIRCLE_X, CIRCLE_Y,
                LXW_CHART_LINE_DASH_DASH, 0xC00000);
    const double radius = polar_rings(doc.series, doc.limit_percent).max;
    for (lxw_chart_axis* axis : {polar->x_axis, polar->y_axis}) {
        chart_axis_set_min(axis, -radius);
        chart_axis_set_max(axis, radius);
    }
    chart_axis_set_name(polar->x_axis, "x, toward the 0\u00B0 gauge (%)");
    chart_axis_set_name(polar->y_axis, "y, toward the 90\u00B0 gauge (%)");
    // Square, the legend below, so that the circle stays round.
    chart_legend_set_position(polar, LXW_CHART_LEGEND_BOTTOM);
    lxw_chart_options square{};
    square.x_scale = 1.0;
    square.y_scale = 480.0 / 288.0;
    if (worksheet_insert_chart_opt(sheet, 26, 17, polar, &square) != LXW_NO_ERROR)
        ok_ = false;
}

bool write_workbook(const std::string& file_name, const ReportDocument& doc) {
    const CNumberLocale c_numbers;
    Book book(file_name);
    book.summary(doc.front);
    for (const DocTable& table : doc.tables)
        book.table(table);
    book.figures(doc);
    return book.close();
}
} // namespace

bool write_report_xlsx(const fs::path& path, const RunReport& report) {
    return write_report_xlsx(path, report_document(report));
}

bool write_report_xlsx(const fs::path& path, const ReportDocument& document) {
    const fs::path partial = partial_path(path);
    const std::optional<std::string> file_name = narrow_file_name(partial);
    if (!file_name)
        return false;
    if (!write_workbook(*file_name, document)) {
        discard_partial_file(path);
        return false;
    }
    return finish_partial_file(path);
}
