#include "report_pdf.h"

#include "angle_units.h"
#include "atomic_file.h"
#include "capture_positions.h"
#include "classify_alignment.h"
#include "figure_forms.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// The report is one QTextDocument built from simple HTML (tables for everything tabular), laid out at
// the PDF writer's resolution and drawn page by page with a painter of our own, so that a failed
// begin() is seen; the picture of the main window follows on a page of its own. The PDF goes to memory
// first and then to its file whole or not at all (atomic_file.h).

namespace {
constexpr double PAGE_MARGIN_MM = 14.0;
constexpr double FOOTER_MM = 7.0;
constexpr int RESOLUTION_DPI = 300;
constexpr double BODY_POINTS = 8.0;
constexpr double FOOTER_POINTS = 7.0;
const QString TITLE = QStringLiteral("Alignment verification report");
const QString FONT_FAMILY = QStringLiteral("DejaVu Sans");

// ---- texts and number forms ----------------------------------------------------------------------

QString esc(const std::string& utf8) {
    return QString::fromStdString(utf8).toHtmlEscaped();
}
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Strains (axial strain, bending magnitudes, zeros), directions and percentages as the live display
// shows them.
QString strain(double value) {
    return QString::fromStdString(strain_figure(value));
}
QString angle(double value_deg) {
    return QString::fromStdString(angle_figure(value_deg));
}
QString percent(double value) {
    return QString::fromStdString(percent_figure(value));
}

// "2026-12-15T21:30:05" with a space for the "T", so that a narrow column can break it into date and
// time; any other text unchanged.
QString readable_time(const std::string& iso) {
    QString text = QString::fromStdString(iso);
    if (text.size() > 10 && text.at(10) == u'T')
        text[10] = u' ';
    return text;
}

// Date above time in one cell, "2026-12-15<br>21:30:05", so that a capture's two rows hold it without
// the column taking the width of both; any other text as it is.
QString date_over_time(const std::string& iso) {
    const QString text = QString::fromStdString(iso);
    if (text.size() > 10 && text.at(10) == u'T')
        return esc(text.left(10)) + QStringLiteral("<br>") + esc(text.mid(11));
    return esc(text);
}

QString nonempty(const std::string& text) {
    return text.empty() ? QStringLiteral("<i>(not given)</i>") : esc(text);
}

QString threshold_text() {
    return strain(AXIAL_STRAIN_THRESHOLD);
}

// ---- HTML pieces ---------------------------------------------------------------------------------

QString cell(const QString& html, const QString& attributes = {}) {
    return QStringLiteral("<td%1>%2</td>").arg(attributes.isEmpty() ? QString() : u' ' + attributes, html);
}
// Right-aligned and never broken: a narrow column would break "1601.25" after its point.
QString number_cell(const QString& text, const QString& attributes = {}) {
    return cell(esc(text), QStringLiteral("align=\"right\" style=\"white-space: nowrap\"") +
                               (attributes.isEmpty() ? QString() : u' ' + attributes));
}
// A header cell `width` percent of the page wide.
QString head_of_width(const QString& html, int width, const QString& attributes = {}) {
    return QStringLiteral("<th width=\"%1%\"%2>%3</th>")
        .arg(width)
        .arg(attributes.isEmpty() ? QString() : u' ' + attributes, html);
}
QString head(const QString& html, const QString& attributes = {}) {
    return QStringLiteral("<th%1>%2</th>").arg(attributes.isEmpty() ? QString() : u' ' + attributes, html);
}

const QString STYLE = QStringLiteral("<style>"
                                     "h1 { font-size: 15pt; margin-bottom: 4px; }"
                                     "h2 { font-size: 11pt; margin-top: 14px; margin-bottom: 4px; }"
                                     "p { margin-top: 2px; margin-bottom: 4px; }"
                                     "table.grid { border-collapse: collapse; border-color: #808080; }"
                                     "table.grid th { background-color: #e6e6e6; font-weight: bold; }"
                                     "td.missing { font-style: italic; }"
                                     "td.load { background-color: #f4f4f4; }"
                                     "</style>");

const QString GRID =
    QStringLiteral("<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">");
const QString GRID_ON_NEW_PAGE =
    QStringLiteral("<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\" "
                   "style=\"page-break-before: always\">");

// ---- long tables, kept whole row by row ------------------------------------------------------------
//
// Qt lays a table row that doesn't fit the page's rest out line by line across the page break, so a
// capture's plane A could end a page and its plane B begin the next, with its number, time and load cut
// in two. The long tables are therefore built of units (a capture's two rows, a separation's row with
// its load's row above it), each with an anchor in its first cell; after a layout, the first unit that
// runs over a page end gets the table split before it, the rest going on in a new table with the same
// header on the next page, and the document is laid out again.

/// Which table (CAPTURES_TABLE ...) and which of its units; or HEADINGS and which heading.
using UnitKey = std::pair<int, int>;
using Breaks = std::set<UnitKey>;
constexpr int CAPTURES_TABLE = 0;
constexpr int SEPARATIONS_TABLE = 1;
constexpr int INVERTED_TABLE = 2;
constexpr int HEIGHTS_TABLE = 3;
constexpr int PLAN_TABLE = 4;
// The section headings, each kept on one page with the block that follows it: a heading whose next
// block would begin on the next page gets a page break before it.
constexpr int HEADINGS = 9;
// Each split is decided on a fresh layout; beyond this many the report is sliced no further.
constexpr int MAX_SPLITS = 500;

QString unit_anchor_name(UnitKey key) {
    return QStringLiteral("unit_%1_%2").arg(key.first).arg(key.second);
}

std::optional<UnitKey> unit_of_anchor(const QString& name) {
    const QStringList parts = name.split(u'_');
    if (parts.size() != 3 || parts[0] != QStringLiteral("unit"))
        return std::nullopt;
    bool table_ok = false;
    bool unit_ok = false;
    const UnitKey key{parts[1].toInt(&table_ok), parts[2].toInt(&unit_ok)};
    if (!table_ok || !unit_ok)
        return std::nullopt;
    return key;
}

// A unit's first cell content, marked as its start.
QString unit_start(UnitKey key, const QString& html) {
    return QStringLiteral("<a name=\"%1\">%2</a>")
        .arg(unit_anchor_name(key), html.isEmpty() ? QStringLiteral("&nbsp;") : html);
}

struct LongTable {
    int id = 0;
    QString head;               ///< the <thead> with its rows
    std::vector<QString> units; ///< each one or more <tr>, its first cell opened with unit_start()
};

QString long_table_html(const LongTable& table, const Breaks& breaks) {
    QString html = GRID + table.head;
    for (std::size_t i = 0; i < table.units.size(); ++i) {
        if (i > 0 && breaks.contains({table.id, static_cast<int>(i)}))
            html += QStringLiteral("</table>") + GRID_ON_NEW_PAGE + table.head;
        html += table.units[i];
    }
    return html + QStringLiteral("</table>");
}

// The sections' HTML as built for one layout: the page breaks decided so far, and the headings
// numbered in document order, so that each layout numbers them alike.
struct Sections {
    const RunReport& report;
    const Breaks& breaks;
    int headings = 0;

    // A section heading, anchored so that a layout can keep it with what follows; on a new page when
    // that was decided for it, or for the first unit of the section's long table `table`, so that
    // heading, explanation and header go along with the first unit.
    // `new_page` puts it on a new page whatever the layout.
    QString heading(const QString& title, std::optional<int> table = std::nullopt, bool new_page = false) {
        const UnitKey key{HEADINGS, headings++};
        new_page = new_page || breaks.contains(key) || (table && breaks.contains({*table, 0}));
        return QStringLiteral("<h2%1><a name=\"%2\">%3</a></h2>")
            .arg(new_page ? QStringLiteral(" style=\"page-break-before: always\"") : QString(),
                 unit_anchor_name(key), title);
    }
};

// The first unit whose lines don't all lie on one page, in document order; nothing when every unit
// keeps to its page. A table's first unit counts from the table's header, so that a header is not left
// alone at a page's foot; a heading's unit is the heading and the block after it.
std::optional<UnitKey> first_unit_over_a_page_end(QTextDocument& document, double page_height,
                                                  const Breaks& breaks) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    struct Start {
        UnitKey key;
        QTextBlock block;
    };
    std::vector<Start> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            for (const QString& name : fragment.fragment().charFormat().anchorNames()) {
                if (const auto key = unit_of_anchor(name))
                    starts.push_back({*key, block});
            }
        }
    }
    const auto page_of = [page_height](double y) {
        return static_cast<long long>(std::floor(y / page_height));
    };
    // A device pixel of slack: a unit that ends exactly at the page's end is on its page.
    constexpr double SLACK = 1.0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Already on a new page: a unit that doesn't fit even at the top of a page (a load typed at
        // enormous length) stays split, and the units after it are still seen to.
        const bool broken = breaks.contains(starts[i].key);
        if (starts[i].key.first == HEADINGS) {
            if (broken)
                continue;
            const QTextBlock heading = starts[i].block;
            QTextBlock next = heading.next();
            while (next.isValid() && next.text().trimmed().isEmpty() && next.next().isValid() &&
                   !qobject_cast<QTextTable*>(document.frameAt(next.position())))
                next = next.next();
            if (!next.isValid())
                continue;
            // The heading's text and the first line of what follows (the whole of a short block).
            const QRectF heading_box = layout->blockBoundingRect(heading);
            const QRectF next_box = layout->blockBoundingRect(next);
            const double next_bottom =
                next_box.height() < page_height / 4.0 || next.layout()->lineCount() == 0
                    ? next_box.bottom()
                    : next_box.top() + next.layout()->lineAt(0).rect().bottom();
            // The heading's page is that of its middle: its margins may lie across a page's end.
            if (page_of(heading_box.center().y()) != page_of(next_bottom - SLACK))
                return starts[i].key;
            continue;
        }
        QTextFrame* table = document.frameAt(starts[i].block.position());
        if (!qobject_cast<QTextTable*>(table))
            continue;
        const auto previous_in_table = [&] {
            for (std::size_t k = i; k-- > 0;)
                if (starts[k].key.first != HEADINGS)
                    return document.frameAt(starts[k].block.position()) == table;
            return false;
        };
        const bool first_in_table = !previous_in_table();
        QTextBlock block = first_in_table ? document.findBlock(table->firstPosition()) : starts[i].block;
        double top = layout->blockBoundingRect(block).top();
        double bottom = top;
        for (; block.isValid() && document.frameAt(block.position()) == table; block = block.next()) {
            if (i + 1 < starts.size() && block == starts[i + 1].block)
                break;
            const QRectF box = layout->blockBoundingRect(block);
            top = std::min(top, box.top());
            bottom = std::max(bottom, box.bottom());
        }
        // A section's first table goes on one page with its heading and explanation, as long as they
        // fit on one.
        if (first_in_table && i > 0 && starts[i - 1].key.first == HEADINGS)
            top = std::min(top, layout->blockBoundingRect(starts[i - 1].block).center().y());
        if (!broken && page_of(top) != page_of(bottom - SLACK))
            return starts[i].key;
    }
    return std::nullopt;
}

// The strain unit as the configuration names it; the configuration's default where a report has none.
QString unit_of(const RunReport& report) {
    return report.strain_unit.empty() ? QStringLiteral("µε") : QString::fromStdString(report.strain_unit);
}

// "Axial strain (µε)": a column heading of strains with their unit.
QString with_unit(const QString& name, const RunReport& report) {
    return QStringLiteral("%1 (%2)").arg(name, esc(unit_of(report)));
}

QString strain_with_unit(double value, const RunReport& report) {
    return esc(strain(value)) + u' ' + esc(unit_of(report));
}

const QString NOT_KNOWN = QStringLiteral("–");
// For cells whose text reads wrong broken ("Class 10", "inverted 180°").
const QString NO_WRAP = QStringLiteral("style=\"white-space: nowrap\"");

QString fact_row(const QString& name, const QString& value_html) {
    return QStringLiteral("<tr><td style=\"padding-right: 8px\"><b>%1</b></td><td>%2</td></tr>")
        .arg(name, value_html);
}

// "10 kN, plane A, pair 0/180": where a machine-bending figure stands.
QString figure_place(const MachineFigure& figure) {
    const bool height = figure.pair == inverted_pair_name();
    return QStringLiteral("load %1, %2, pair %3")
        .arg(esc(figure.load),
             height ? QStringLiteral("%1 height").arg(esc(figure.plane))
                    : QStringLiteral("plane %1").arg(esc(figure.plane)),
             esc(figure.pair));
}

// The verdict at the top of page 1, in the words an auditor looks for.
QString summary_section(const RunReport& report) {
    const AcceptanceVerdict& a = report.acceptance;
    const AcceptanceCriterion& c = a.criterion;
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\" "
                                  "style=\"border-color: #404040\"><tr><td>");
    html += QStringLiteral("<p style=\"font-size: 26pt; font-weight: bold; margin-bottom: 6px\">%1</p>")
                .arg(esc(outcome_text(a.outcome)));
    html += QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\">");
    html += fact_row(QStringLiteral("Criterion"),
                     QStringLiteral("%1: machine bending at most %2 % by the %3, judged from an axial strain "
                                    "of %4")
                         .arg(esc(c.name), esc(percent(c.max_percent)), esc(measure_name(c.measure)),
                              strain_with_unit(c.from_axial_strain, report)));
    if (a.worst) {
        // An uncertainty that can't be known (a capture of one frame) is said so, not shown as "± nan".
        const QString uncertainty =
            std::isnan(a.worst_expanded)
                ? QStringLiteral("(uncertainty not known)")
                : QStringLiteral("± %1 % (expanded uncertainty, k = 2)").arg(esc(percent(a.worst_expanded)));
        QString worst = QStringLiteral("%1 % %2 by the %3, at %4, axial strain %5")
                            .arg(esc(percent(a.worst_percent)), uncertainty, esc(measure_name(c.measure)),
                                 figure_place(*a.worst), strain_with_unit(a.worst->axial, report));
        if (a.rule == DecisionRule::guard_band)
            worst += QStringLiteral("; decided on %1 %").arg(esc(percent(a.worst_decided_on)));
        html += fact_row(QStringLiteral("Worst machine bending"), worst);
    } else {
        html += fact_row(QStringLiteral("Worst machine bending"),
                         QStringLiteral("none at the criterion's axial strain"));
    }
    html += fact_row(QStringLiteral("Decision rule"), esc(decision_rule_name(a.rule)));
    html += fact_row(QStringLiteral("Figures judged"),
                     QStringLiteral("%1; %2 below the criterion's axial strain, not judged")
                         .arg(a.judged)
                         .arg(a.below_strain));
    const PlanMatrix& plan = report.plan;
    html += fact_row(QStringLiteral("Run plan"),
                     esc(plan_name(plan.plan)) + QStringLiteral(": ") +
                         (plan.complete ? QStringLiteral("complete")
                                        : QStringLiteral("incomplete, missing ") + esc(plan.missing)));
    if (a.outcome == Outcome::incomplete && !a.incomplete_because.empty() &&
        a.incomplete_because != plan.missing)
        html += fact_row(QStringLiteral("Incomplete because"), esc(a.incomplete_because));
    html += fact_row(QStringLiteral("Class"), report.verdict.machine
                                                  ? QStringLiteral("%1 (worst class of the machine bending)")
                                                        .arg(esc(report.verdict.machine->class_name))
                                                  : QStringLiteral("no complete pair"));
    return html + QStringLiteral("</table></td></tr></table>");
}

QString header_section(const RunReport& report) {
    const RunFacts& facts = report.facts;
    const RunSubject& subject = report.subject;
    QString html = QStringLiteral("<h1>%1</h1>").arg(TITLE) + summary_section(report);
    html += QStringLiteral("<p></p><table border=\"0\" cellspacing=\"0\" cellpadding=\"1\">");
    html += fact_row(QStringLiteral("Date and time"), esc(readable_time(report.saved_at)));
    html += fact_row(QStringLiteral("Machine"), nonempty(subject.machine));
    html += fact_row(QStringLiteral("Specimen (probe)"), nonempty(subject.specimen));
    html += fact_row(QStringLiteral("Probe serial number"), nonempty(subject.probe_serial));
    html += fact_row(QStringLiteral("Probe calibration due"), nonempty(subject.probe_calibration_due));
    html += fact_row(QStringLiteral("Operator"), nonempty(subject.operator_name));
    html += fact_row(QStringLiteral("Program version"), nonempty(facts.program_version));
    html += fact_row(QStringLiteral("Configuration file"), nonempty(facts.config_path));
    html += fact_row(QStringLiteral("Amplifier port"), QStringLiteral("COM%1").arg(facts.com_port));
    html +=
        fact_row(QStringLiteral("Actual data rate"), esc(strain(facts.data_rate_hz)) + QStringLiteral(" Hz"));
    html += fact_row(QStringLiteral("Units"),
                     QStringLiteral("strains in %1; angles in degrees, from the 0° gauge toward the 90° "
                                    "gauge; bending in percent of the axial strain")
                         .arg(esc(unit_of(report))));
    html += QStringLiteral("</table>");

    // Lines to sign on.
    const QString line = QStringLiteral("________________________");
    const QString short_line = QStringLiteral("______________");
    html += QStringLiteral("<p></p><table border=\"0\" cellspacing=\"0\" cellpadding=\"6\">");
    const auto signature_row = [&](const QString& role, const QString& name) {
        return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>Signature</td><td>%3</td><td>Date</td>"
                              "<td>%4</td></tr>")
            .arg(role, name, line, short_line);
    };
    html += signature_row(QStringLiteral("Performed by"),
                          subject.operator_name.empty() ? line : esc(subject.operator_name));
    html += signature_row(QStringLiteral("Reviewed by"), line);
    return html + QStringLiteral("</table>");
}

QString zero_section(Sections& s) {
    const RunReport& report = s.report;
    // The details begin on a page of their own, after the summary and the lines to sign.
    QString html = s.heading(QStringLiteral("Zero"), std::nullopt, true);
    if (!report.zero) {
        html += QStringLiteral("<p>No zero was in force: the captures are of the values as the amplifier "
                               "gave them.</p>");
        return html;
    }
    const Zero& zero = *report.zero;
    html += QStringLiteral("<p>Taken at no load at %1, the mean of each channel over %2 frames; subtracted "
                           "from every value below. The probe was %3.</p>")
                .arg(esc(readable_time(zero.taken_at)))
                .arg(zero.frames)
                .arg(esc(zero_mode_text(zero.mode)));
    if (zero.offsets.empty())
        return html + QStringLiteral("<p>No channel had a zero.</p>");
    // The channels side by side, a few to a row, so that eight channels take two lines, not eight.
    constexpr int PER_ROW = 8;
    std::vector<std::pair<int, double>> offsets(zero.offsets.begin(), zero.offsets.end());
    html += GRID;
    for (std::size_t start = 0; start < offsets.size(); start += PER_ROW) {
        QString channels = head(QStringLiteral("Channel"), QStringLiteral("align=\"left\""));
        QString values = cell(QStringLiteral("<b>%1</b>").arg(with_unit(QStringLiteral("Zero"), report)));
        for (std::size_t i = start; i < offsets.size() && i < start + PER_ROW; ++i) {
            channels += head(QString::number(offsets[i].first));
            values += number_cell(strain(offsets[i].second));
        }
        for (std::size_t i = offsets.size(); i < start + PER_ROW && start > 0; ++i) {
            channels += head({});
            values += cell({});
        }
        html += QStringLiteral("<tr>%1</tr><tr>%2</tr>").arg(channels, values);
    }
    html += QStringLiteral("</table>");
    return html;
}

QString class_table(const QString& title, const QString& limit_header,
                    const std::vector<AlignmentClass>& classes, bool percent_limits) {
    QString html = QStringLiteral("<p><b>%1</b></p>").arg(title);
    html += GRID + QStringLiteral("<tr>") + head(QStringLiteral("Class"), QStringLiteral("align=\"left\"")) +
            head(limit_header) + QStringLiteral("</tr>");
    if (classes.empty())
        html += QStringLiteral("<tr><td colspan=\"2\"><i>no classes</i></td></tr>");
    for (const AlignmentClass& c : classes)
        html += QStringLiteral("<tr>") + cell(esc(c.name)) +
                number_cell(percent_limits ? percent(c.limit) : strain(c.limit)) + QStringLiteral("</tr>");
    return html + QStringLiteral("</table>");
}

QString classes_section(Sections& s) {
    const RunReport& report = s.report;
    const QString limit = threshold_text();
    QString html = s.heading(QStringLiteral("Class tables"));
    html += QStringLiteral(
                "<p>A plane is judged on its bending magnitude (vector magnitude) while its axial strain is "
                "below %1, and on its percent bending from an axial strain of %1 upward. A class holds every "
                "measure up to and including its limit; the first row of the table that holds the measure is "
                "the class.</p>")
                .arg(limit);
    // The two tables side by side.
    html += QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\"><tr>"
                           "<td width=\"49%\">%1</td><td width=\"2%\"></td><td width=\"49%\">%2</td>"
                           "</tr></table>")
                .arg(class_table(QStringLiteral("Small-strain table (axial strain below %1)").arg(limit),
                                 with_unit(QStringLiteral("Bending limit (vector magnitude)"), report),
                                 report.classes_axial_small, false),
                     class_table(QStringLiteral("Percent table (axial strain %1 or more)").arg(limit),
                                 QStringLiteral("Max. percent bending (%)"), report.classes_axial_big, true));
    html +=
        QStringLiteral("<p>Out-of-class entry, when no row of the table holds the measure: <b>%1</b>.</p>")
            .arg(esc(report.out_of_class.name));
    return html;
}

QString cell_state_text(const PlanCell& c) {
    switch (c.state) {
    case CellState::captured:
        return c.captures > 1 ? QStringLiteral("captured (%1×), no. %2").arg(c.captures).arg(c.latest_capture)
                              : QStringLiteral("captured, no. %1").arg(c.latest_capture);
    case CellState::missing:
        return QStringLiteral("<b>missing</b>");
    case CellState::extra:
        return QStringLiteral("extra, no. %1").arg(c.latest_capture);
    case CellState::open:
        break;
    }
    return NOT_KNOWN;
}

QString plan_section(Sections& s) {
    const PlanMatrix& plan = s.report.plan;
    QString html = s.heading(QStringLiteral("Run plan"), PLAN_TABLE);
    html += QStringLiteral("<p>Plan: <b>%1</b>, %2.</p>")
                .arg(esc(plan_name(plan.plan)),
                     plan.complete ? QStringLiteral("complete")
                                   : QStringLiteral("<b>incomplete</b>: missing ") + esc(plan.missing));
    if (plan.rows.empty())
        return html + QStringLiteral("<p>No load was captured.</p>");
    html += QStringLiteral("<p>Per load (rows) and position of the probe (columns): the latest capture "
                           "there; \"extra\" where the plan does not ask for the position.</p>");
    LongTable table;
    table.id = PLAN_TABLE;
    table.head =
        QStringLiteral("<thead><tr>") + head(QStringLiteral("Load"), QStringLiteral("align=\"left\""));
    for (const Position& position : plan.positions)
        table.head += head(esc(position_name(position)));
    table.head += head(QStringLiteral("Load complete"), QStringLiteral("align=\"left\"")) +
                  QStringLiteral("</tr></thead>");
    for (const PlanRow& row : plan.rows) {
        const UnitKey key{PLAN_TABLE, static_cast<int>(table.units.size())};
        QString unit = QStringLiteral("<tr>") + cell(unit_start(key, esc(row.load)));
        for (const PlanCell& c : row.cells)
            unit += cell(cell_state_text(c));
        unit += cell(row.complete ? QStringLiteral("yes") : esc(row.missing)) + QStringLiteral("</tr>");
        table.units.push_back(unit);
    }
    return html + long_table_html(table, s.breaks);
}

QString capture_plane_cells(const PlaneFigures& plane, const PlaneEstimate* estimate) {
    const BendingResult& r = plane.result;
    const BendingMeasures& measures = plane.measures;
    return number_cell(strain(r.eps_ax)) + number_cell(strain(measures.vector_mag)) +
           number_cell(angle(degrees_from_radians(r.phi))) + number_cell(percent(measures.vector_percent)) +
           number_cell(estimate ? percent(plane_uncertainty(*estimate).percent) : NOT_KNOWN) +
           cell(esc(plane.class_name), NO_WRAP) + number_cell(strain(measures.gauge_max)) +
           number_cell(percent(measures.gauge_max_percent));
}

QString captures_section(Sections& s) {
    const RunReport& report = s.report;
    QString html = s.heading(QStringLiteral("Captures"), CAPTURES_TABLE);
    if (report.captures.empty())
        return html + QStringLiteral("<p>No captures.</p>");
    html += QStringLiteral(
        "<p>Each capture is the mean of the zeroed channels over its frames. Two bending measures per plane: "
        "<b>Bending, vector magnitude (E1012 true maximum)</b>, the length of the bending vector, which the "
        "class is judged on; and <b>Bending, largest gauge deviation (simple maximum)</b>, the largest "
        "deviation of one gauge from the plane's axial strain, as some aerospace standards use it. φ is the "
        "bending vector's direction from the 0° gauge toward the 90° gauge. u is the standard uncertainty "
        "of the percent bending (k = 1). The classes include the probe's own bending; the machine bending "
        "below decides.</p>");
    LongTable table;
    table.id = CAPTURES_TABLE;
    // Widths given, in percent of the page: Qt's own share would give the spare width to the figures
    // and break the load and the position letter by letter.
    table.head = QStringLiteral("<thead><tr>");
    const std::pair<QString, int> spanned[] = {{QStringLiteral("No."), 4},
                                               {QStringLiteral("Time"), 9},
                                               {QStringLiteral("Load"), 10},
                                               {QStringLiteral("Position"), 8},
                                               {QStringLiteral("Frames"), 7},
                                               {QStringLiteral("Plane"), 6},
                                               {with_unit(QStringLiteral("Axial strain"), report), 8}};
    for (const auto& [name, width] : spanned)
        table.head += head(name, QStringLiteral("rowspan=\"2\" width=\"%1%\"").arg(width));
    table.head += head(QStringLiteral("Bending, vector magnitude (E1012 true maximum)"),
                       QStringLiteral("colspan=\"5\""));
    table.head += head(QStringLiteral("Bending, largest gauge deviation (simple maximum)"),
                       QStringLiteral("colspan=\"2\""));
    table.head += QStringLiteral("</tr><tr>");
    const std::pair<QString, int> figures[] = {{with_unit(QStringLiteral("Magni&shy;tude"), report), 8},
                                               {QStringLiteral("φ (°)"), 6},
                                               {QStringLiteral("%"), 5},
                                               {QStringLiteral("u (%)"), 5},
                                               {QStringLiteral("Class"), 8},
                                               {with_unit(QStringLiteral("Strain"), report), 8},
                                               {QStringLiteral("%"), 5}};
    for (const auto& [name, width] : figures)
        table.head += head(name, QStringLiteral("width=\"%1%\"").arg(width));
    table.head += QStringLiteral("</tr></thead>");

    const QString span = QStringLiteral("rowspan=\"2\"");
    for (const Capture& c : report.captures) {
        const UnitKey key{CAPTURES_TABLE, static_cast<int>(table.units.size())};
        const auto estimate = report.estimates.find(c.number);
        const bool known = estimate != report.estimates.end();
        table.units.push_back(
            QStringLiteral("<tr>") +
            cell(unit_start(key, QString::number(c.number)), QStringLiteral("align=\"right\" ") + span) +
            cell(date_over_time(c.time), span + QStringLiteral(" style=\"white-space: nowrap\"")) +
            cell(esc(c.label.load), span) + cell(esc(position_name(position_of(c.label))), span) +
            number_cell(QString::number(c.frames), span) + cell(QStringLiteral("A")) +
            capture_plane_cells(c.a, known ? &estimate->second.a : nullptr) + QStringLiteral("</tr><tr>") +
            cell(QStringLiteral("B")) + capture_plane_cells(c.b, known ? &estimate->second.b : nullptr) +
            QStringLiteral("</tr>"));
    }
    return html + long_table_html(table, s.breaks);
}

const MachineUncertainty* uncertainty_at(const std::vector<MachineUncertainty>& uncertainties,
                                         std::size_t i) {
    return i < uncertainties.size() ? &uncertainties[i] : nullptr;
}

// A machine bending's figures: magnitude, angle, percent, its expanded uncertainty and the class.
QString machine_cells(const BendingVector& machine, const MachineUncertainty* u,
                      const std::string& class_name) {
    return number_cell(strain(machine.mag)) + number_cell(angle(machine.phi_deg)) +
           number_cell(percent(machine.percent)) +
           number_cell(u ? percent(u->expanded_vector_percent) : NOT_KNOWN) + cell(esc(class_name), NO_WRAP);
}

QString vector_cells(const BendingVector& v) {
    return number_cell(strain(v.mag)) + number_cell(angle(v.phi_deg)) + number_cell(percent(v.percent));
}

// A load on a row of its own above its rows: a load typed at length then takes the table's width
// instead of making every row two lines high.
QString load_row(UnitKey key, const std::string& load, int columns) {
    return QStringLiteral("<tr><td colspan=\"%1\" class=\"load\">%2 <b>%3</b></td></tr>")
        .arg(columns)
        .arg(unit_start(key, QStringLiteral("Load:")), esc(load));
}

// The second header row of a machine-bending table: magnitude, angle, percent, U and class of the
// machine bending, and (with `probe`) magnitude, angle and percent of the probe's.
QString figure_heads(const RunReport& report, bool probe) {
    const QString magnitude = with_unit(QStringLiteral("Magni&shy;tude"), report);
    QString html = head_of_width(magnitude, 9) + head_of_width(QStringLiteral("Angle (°)"), 7) +
                   head_of_width(QStringLiteral("%"), 6) + head_of_width(QStringLiteral("U (%), k = 2"), 7) +
                   head_of_width(QStringLiteral("Class"), 9);
    if (probe)
        html += head_of_width(magnitude, 9) + head_of_width(QStringLiteral("Angle (°)"), 7) +
                head_of_width(QStringLiteral("%"), 6);
    return html;
}

QString separations_section(Sections& s) {
    const RunReport& report = s.report;
    QString html = s.heading(QStringLiteral("Machine and probe bending"), SEPARATIONS_TABLE);
    if (report.separations.empty())
        return html + QStringLiteral("<p>No captures to tell machine and probe bending apart.</p>");
    html += QStringLiteral(
        "<p>Per load, plane and pair of opposite probe orientations, from the latest capture at each: the "
        "machine's bending turns with the load frame, the probe's own with the probe; with r1 and r2 the "
        "bending vectors at the pair's two orientations, machine bending = (r1 − r2) / 2 and probe bending "
        "= (r1 + r2) / 2, in the probe's gauge coordinates at 0°. Magnitudes are vector magnitudes; percent "
        "of the pair's mean axial strain; U is the expanded uncertainty of the machine's percent (k = 2); "
        "the machine bending is judged as a capture is, on that axial strain. Captures used: the one at 0° "
        "(or 90°), then the one at 180° (or 270°).</p>");
    constexpr int COLUMNS = 12;
    LongTable table;
    table.id = SEPARATIONS_TABLE;
    table.head = QStringLiteral("<thead><tr>");
    const QString spanned = QStringLiteral("rowspan=\"2\"");
    table.head += head_of_width(QStringLiteral("Plane"), 6, spanned) +
                  head_of_width(QStringLiteral("Pair"), 8, spanned) +
                  head_of_width(with_unit(QStringLiteral("Mean axial strain"), report), 10, spanned);
    table.head += head(QStringLiteral("Machine bending"), QStringLiteral("colspan=\"5\""));
    table.head += head(QStringLiteral("Probe bending"), QStringLiteral("colspan=\"3\""));
    table.head += head_of_width(QStringLiteral("Captures used"), 8, spanned);
    table.head += QStringLiteral("</tr><tr>") + figure_heads(report, true);
    table.head += QStringLiteral("</tr></thead>");

    const std::string* load = nullptr;
    for (std::size_t i = 0; i < report.separations.size(); ++i) {
        const Separation& sep = report.separations[i];
        const UnitKey key{SEPARATIONS_TABLE, static_cast<int>(table.units.size())};
        QString unit;
        const bool new_load = !load || *load != sep.load;
        load = &sep.load;
        if (new_load)
            unit += load_row(key, sep.load, COLUMNS);
        unit += QStringLiteral("<tr>") + cell(new_load ? esc(sep.plane) : unit_start(key, esc(sep.plane))) +
                cell(esc(pair_name(sep.pair)));
        if (!sep.missing.empty()) {
            unit +=
                cell(esc(sep.missing), QStringLiteral("colspan=\"%1\" class=\"missing\"").arg(COLUMNS - 2));
        } else {
            unit += number_cell(strain(sep.axial_mean)) +
                    machine_cells(sep.machine, uncertainty_at(report.separation_uncertainties, i),
                                  sep.machine_class) +
                    vector_cells(sep.specimen) +
                    cell(QStringLiteral("%1, %2").arg(sep.first_capture).arg(sep.second_capture));
        }
        table.units.push_back(unit + QStringLiteral("</tr>"));
    }
    return html + long_table_html(table, s.breaks);
}

QString inverted_rows_table(const RunReport& report, const Breaks& breaks) {
    constexpr int COLUMNS = 13;
    LongTable table;
    table.id = INVERTED_TABLE;
    table.head = QStringLiteral("<thead><tr>");
    const QString spanned = QStringLiteral("rowspan=\"2\"");
    table.head += head_of_width(QStringLiteral("Height"), 6, spanned) +
                  head_of_width(QStringLiteral("Plane"), 6, spanned) +
                  head_of_width(QStringLiteral("Pair"), 9, spanned) +
                  head_of_width(with_unit(QStringLiteral("Mean axial strain"), report), 9, spanned);
    table.head += head(QStringLiteral("Machine bending"), QStringLiteral("colspan=\"5\""));
    table.head += head(QStringLiteral("Probe bending (plane)"), QStringLiteral("colspan=\"3\""));
    table.head += head_of_width(QStringLiteral("Captures used"), 8, spanned);
    table.head += QStringLiteral("</tr><tr>") + figure_heads(report, true);
    table.head += QStringLiteral("</tr></thead>");
    const std::string* load = nullptr;
    for (std::size_t i = 0; i < report.inverted_separations.size(); ++i) {
        const HeightSeparation& h = report.inverted_separations[i];
        const UnitKey key{INVERTED_TABLE, static_cast<int>(table.units.size())};
        QString unit;
        const bool new_load = !load || *load != h.load;
        load = &h.load;
        if (new_load)
            unit += load_row(key, h.load, COLUMNS);
        const QString height = esc(height_name(h.height));
        unit += QStringLiteral("<tr>") + cell(new_load ? height : unit_start(key, height)) +
                cell(esc(h.plane)) + cell(esc(inverted_pair_name()));
        if (!h.missing.empty()) {
            unit += cell(esc(h.missing), QStringLiteral("colspan=\"%1\" class=\"missing\"").arg(COLUMNS - 3));
        } else {
            unit +=
                number_cell(strain(h.axial_mean)) +
                machine_cells(h.machine, uncertainty_at(report.inverted_uncertainties, i), h.machine_class) +
                vector_cells(h.specimen) +
                cell(QStringLiteral("%1, %2").arg(h.first_capture).arg(h.second_capture));
        }
        table.units.push_back(unit + QStringLiteral("</tr>"));
    }
    return long_table_html(table, breaks);
}

QString heights_table(const RunReport& report, const Breaks& breaks) {
    constexpr int COLUMNS = 12;
    LongTable table;
    table.id = HEIGHTS_TABLE;
    table.head = QStringLiteral("<thead><tr>") +
                 head_of_width(QStringLiteral("Height"), 8, QStringLiteral("rowspan=\"2\""));
    table.head += head(QStringLiteral("Upright"), QStringLiteral("colspan=\"3\""));
    table.head += head(QStringLiteral("Inverted"), QStringLiteral("colspan=\"3\""));
    table.head += head(QStringLiteral("Mean of both"), QStringLiteral("colspan=\"5\""));
    const QString magnitude = with_unit(QStringLiteral("Magni&shy;tude"), report);
    table.head += QStringLiteral("</tr><tr>");
    for (int pose = 0; pose < 2; ++pose)
        table.head += head_of_width(magnitude, 9) + head_of_width(QStringLiteral("Angle (°)"), 7) +
                      head_of_width(QStringLiteral("%"), 6);
    table.head += figure_heads(report, false).replace(QStringLiteral("<tr>"), QString());
    table.head += QStringLiteral("</tr></thead>");
    const std::string* load = nullptr;
    for (std::size_t i = 0; i < report.heights.size(); ++i) {
        const HeightBending& h = report.heights[i];
        const UnitKey key{HEIGHTS_TABLE, static_cast<int>(table.units.size())};
        QString unit;
        const bool new_load = !load || *load != h.load;
        load = &h.load;
        if (new_load)
            unit += load_row(key, h.load, COLUMNS);
        const QString height = esc(height_name(h.height));
        unit += QStringLiteral("<tr>") + cell(new_load ? height : unit_start(key, height)) +
                vector_cells(h.upright) + vector_cells(h.inverted);
        if (!h.missing.empty())
            unit += cell(esc(h.missing), QStringLiteral("colspan=\"5\" class=\"missing\""));
        else
            unit += machine_cells(h.mean, uncertainty_at(report.height_uncertainties, i), h.mean_class);
        table.units.push_back(unit + QStringLiteral("</tr>"));
    }
    return long_table_html(table, breaks);
}

QString inverted_section(Sections& s) {
    const RunReport& report = s.report;
    if (report.inverted_separations.empty() && report.heights.empty())
        return {};
    QString html = s.heading(QStringLiteral("Probe inverted"), INVERTED_TABLE);
    html += QStringLiteral(
        "<p>Inverted, the probe is turned end over end about the line through its 0° and 180° gauges: plane "
        "A "
        "stands at the lower height, plane B at the upper, the 90° and 270° gauges swap sides. Per load and "
        "height, from the latest inverted captures at 0° and 180°: the machine's bending at that height in "
        "the upright probe's gauge coordinates at 0° (an exact frame gives the upright rows' vector, plane A "
        "upper, B lower), and the own bending of the plane that stood there.</p>");
    html += inverted_rows_table(report, s.breaks);
    html += s.heading(QStringLiteral("Machine bending per height, upright and inverted"), HEIGHTS_TABLE);
    html += QStringLiteral(
        "<p>Each height judged by both poses, through the gauges of the plane that stood there, and their "
        "mean, which averages out what belongs to a plane rather than to the height; percent of each pose's "
        "mean axial strain, the mean's of both.</p>");
    if (report.heights.empty())
        return html + QStringLiteral("<p>No height with inverted captures.</p>");
    return html + heights_table(report, s.breaks);
}

// "percent bending 4.45312 % at axial strain 1600 µε against the percent table". Six significant digits
// rather than the tables' two decimals, so that a measure just above a limit (5.00025 % against 5) reads
// as above it.
QString judged_on(const ClassJudgement& j, const RunReport& report) {
    const QString unit = unit_of(report);
    QString text =
        j.percent_table
            ? QStringLiteral("percent bending %1 % at axial strain %2 %3 against the percent table")
                  .arg(strain(j.measure), strain(j.eps_ax), unit)
            : QStringLiteral("bending magnitude %1 %3 at axial strain %2 %3 against the small-strain table")
                  .arg(strain(j.measure), strain(j.eps_ax), unit);
    if (j.out_of_class)
        text += QStringLiteral(" (no row holds it)");
    return esc(text);
}

QString verdict_section(Sections& s) {
    const RunReport& report = s.report;
    const Verdict& v = report.verdict;
    const AcceptanceVerdict& a = report.acceptance;
    QString html = s.heading(QStringLiteral("Verdict"));
    html +=
        QStringLiteral("<p>Against the criterion %1 (at most %2 % by the %3, from an axial strain of %4), "
                       "under %5: <b>%6</b>.</p>")
            .arg(esc(a.criterion.name), esc(percent(a.criterion.max_percent)),
                 esc(measure_name(a.criterion.measure)),
                 strain_with_unit(a.criterion.from_axial_strain, report), esc(decision_rule_name(a.rule)),
                 esc(outcome_text(a.outcome)));
    if (a.outcome == Outcome::incomplete && !a.incomplete_because.empty())
        html += QStringLiteral("<p>Incomplete: %1.</p>").arg(esc(a.incomplete_because));
    html += QStringLiteral("<p>Worse is a lower row of its table; out of class is worst; on a tie the first "
                           "found stands.</p>");
    if (v.captures)
        html +=
            QStringLiteral("<p>Worst class over all captures and planes: <b>%1</b>, capture %2, plane %3, "
                           "judged on %4.</p>")
                .arg(esc(v.captures->class_name))
                .arg(v.capture_number)
                .arg(esc(v.capture_plane), judged_on(*v.captures, report));
    else
        html += QStringLiteral("<p>Worst class over all captures and planes: no captures.</p>");
    if (v.machine)
        html +=
            QStringLiteral("<p>Worst class of the machine bending: <b>%1</b>, load %2, plane %3, pair %4, "
                           "judged on %5.</p>")
                .arg(esc(v.machine->class_name), esc(v.machine_load), esc(v.machine_plane),
                     esc(pair_name(v.machine_pair)), judged_on(*v.machine, report));
    else
        html += QStringLiteral("<p>Worst class of the machine bending: no complete pair.</p>");
    return html;
}

// ---- the alignment adjustment -------------------------------------------------------------------

QString adjustment_figures(const AdjustmentPlaneFigures& f) {
    return QStringLiteral("%1 toward %2° (%3 %)")
        .arg(strain(f.magnitude), angle(f.toward_deg), percent(f.percent));
}

// The adjustment's history: as found, each move with the machine bending after it, as left. Nothing
// when the run had no adjustment.
QString adjustment_section(Sections& s) {
    const AdjustmentReport& adjustment = s.report.adjustment;
    if (adjustment.rows.empty())
        return {};
    QString html = s.heading(QStringLiteral("Alignment adjustment"));
    html += QStringLiteral("<p>%1 Directions in the probe's gauge coordinates at 0°.</p>")
                .arg(esc(adjustment.machine_bending_basis));
    const AdjustmentReportRow& found = adjustment.rows.front();
    const AdjustmentReportRow& left = adjustment.rows.back();
    html += QStringLiteral("<p>As found: plane A %1, plane B %2. As left: plane A %3, plane B %4.</p>")
                .arg(esc(adjustment_figures(found.a)), esc(adjustment_figures(found.b)),
                     esc(adjustment_figures(left.a)), esc(adjustment_figures(left.b)));
    html += GRID + QStringLiteral("<tr>") + head(QStringLiteral("Step")) + head(QStringLiteral("Time")) +
            head(QStringLiteral("Move")) + head(QStringLiteral("Plane A machine bending after")) +
            head(QStringLiteral("Plane B machine bending after")) + QStringLiteral("</tr>");
    for (std::size_t i = 0; i < adjustment.rows.size(); ++i) {
        const AdjustmentReportRow& row = adjustment.rows[i];
        const QString step = i == 0                            ? QStringLiteral("As found")
                             : i + 1 == adjustment.rows.size() ? QStringLiteral("As left")
                                                               : QStringLiteral("Move %1").arg(i);
        html += QStringLiteral("<tr>") + cell(esc(step)) + cell(esc(readable_time(row.time))) +
                cell(esc(row.move)) + cell(esc(adjustment_figures(row.a))) +
                cell(esc(adjustment_figures(row.b))) + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString uncertainty_section(Sections& s) {
    QString html = s.heading(QStringLiteral("How the uncertainty is counted"));
    html += QStringLiteral(
        "<p>Each channel's mean over a capture has the standard uncertainty s / √n<sub>eff</sub>, s the "
        "standard deviation of its frames and n<sub>eff</sub> the independent frames they are worth: frames "
        "at a high data rate are not independent, so n<sub>eff</sub> = n (1 − r) / (1 + r) from the frames' "
        "lag-1 autocorrelation r. Repeated captures at one load and position add their spread beyond what "
        "their own scatter explains. The machine bending is a half difference of two captures, so its "
        "uncertainty follows through the separation; percents to first order. The zero's own scatter "
        "cancels from the machine bending when both captures of a pair were taken under one zero. U is the "
        "expanded uncertainty, k = 2.</p>");
    html += QStringLiteral(
        "<p>The machine bending decides the verdict. The capture classes include the probe's own bending "
        "and are shown for reference.</p>");
    return html;
}

QString report_html(const RunReport& report, const Breaks& breaks) {
    Sections s{report, breaks};
    QString html =
        QStringLiteral("<html><head>") + STYLE + QStringLiteral("</head><body>") + header_section(report);
    html += zero_section(s);
    html += classes_section(s);
    html += plan_section(s);
    html += captures_section(s);
    html += separations_section(s);
    html += inverted_section(s);
    html += verdict_section(s);
    html += adjustment_section(s);
    html += uncertainty_section(s);
    return html + QStringLiteral("</body></html>");
}

// The report laid out on pages of `page_height`, its long tables split where a unit would run over a
// page end, and its headings moved to the next page where they would stand apart from their text.
void lay_out(QTextDocument& document, const RunReport& report, double page_height) {
    Breaks breaks;
    document.setHtml(report_html(report, breaks));
    for (int split = 0; split < MAX_SPLITS; ++split) {
        const std::optional<UnitKey> unit = first_unit_over_a_page_end(document, page_height, breaks);
        if (!unit)
            return;
        breaks.insert(*unit);
        document.setHtml(report_html(report, breaks));
    }
}

// ---- pages --------------------------------------------------------------------------------------

QFont font_of(double points, bool bold = false) {
    QFont font(FONT_FAMILY);
    // No shaping for Latin text: without it "fi" becomes a ligature glyph that a PDF reader's search and
    // copy read as "ﬁ", and "Configuration file" is no longer found.
    font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void draw_footer(QPainter& painter, const QRectF& area, const RunReport& report, int page, int pages) {
    painter.save();
    painter.setFont(font_of(FOOTER_POINTS));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    const QString left = TITLE + QStringLiteral(", ") + readable_time(report.saved_at);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, left);
    painter.drawText(area, Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("page %1 of %2").arg(page).arg(pages));
    painter.restore();
}

// The main window's picture below a heading, as wide as the page (less high where it would not fit).
void draw_picture(QPainter& painter, const QRectF& area, const QImage& picture) {
    painter.save();
    const QFont heading = font_of(11.0, true);
    painter.setFont(heading);
    const QString text = QStringLiteral("The main window when the report was saved");
    const QRectF heading_box = painter.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, text);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
    const double top = heading_box.bottom() + heading_box.height() * 0.5;
    const QRectF room(area.left(), top, area.width(), area.bottom() - top);
    QSizeF size(picture.width(), picture.height());
    size.scale(room.width(), room.height(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(room.topLeft(), size), picture);
    painter.restore();
}

// The whole PDF into `device`; false when the painter can't begin on it.
bool render(QIODevice& device, const RunReport& report, const QImage& picture) {
    QPdfWriter writer(&device);
    writer.setTitle(TITLE);
    writer.setCreator(QStringLiteral("Alignment view ") +
                      QString::fromStdString(report.facts.program_version));
    writer.setResolution(RESOLUTION_DPI);
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM), QPageLayout::Millimeter));

    QPainter painter;
    if (!painter.begin(&writer))
        return false;

    const double width = writer.width();
    const double height = writer.height();
    const double footer = FOOTER_MM / 25.4 * writer.resolution();
    const double body = height - footer;
    const QRectF footer_area(0.0, body, width, footer);

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setDefaultFont(font_of(BODY_POINTS));
    document.setDocumentMargin(0.0);
    document.setPageSize(QSizeF(width, body));
    lay_out(document, report, body);

    const int text_pages = document.pageCount();
    const int pages = text_pages + (picture.isNull() ? 0 : 1);
    for (int page = 0; page < text_pages; ++page) {
        if (page > 0 && !writer.newPage())
            return false;
        painter.save();
        painter.translate(0.0, -page * body);
        document.drawContents(&painter, QRectF(0.0, page * body, width, body));
        painter.restore();
        draw_footer(painter, footer_area, report, page + 1, pages);
    }
    if (!picture.isNull()) {
        if (!writer.newPage())
            return false;
        draw_picture(painter, QRectF(0.0, 0.0, width, body), picture);
        draw_footer(painter, footer_area, report, pages, pages);
    }
    return painter.end();
}

} // namespace

bool write_report_pdf(const fs::path& path, const RunReport& report, const QImage& window_picture) {
    QBuffer pdf;
    if (!pdf.open(QIODevice::WriteOnly) || !render(pdf, report, window_picture) || pdf.data().isEmpty())
        return false;
    const QByteArray& bytes = pdf.data();
    return write_file_atomically(path,
                                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
