#include "report_pdf.h"

#include "angle_units.h"
#include "atomic_file.h"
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
QString number_cell(const QString& text, const QString& attributes = {}) {
    return cell(esc(text),
                QStringLiteral("align=\"right\"") + (attributes.isEmpty() ? QString() : u' ' + attributes));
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

/// Which table (CAPTURES_TABLE, SEPARATIONS_TABLE) and which of its units.
using UnitKey = std::pair<int, int>;
using Breaks = std::set<UnitKey>;
constexpr int CAPTURES_TABLE = 0;
constexpr int SEPARATIONS_TABLE = 1;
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

// A long table's section heading; on a new page when the table's first unit would not fit below it,
// so that heading, explanation and header go along with the first unit.
QString section_heading(const QString& title, int table, const Breaks& breaks) {
    return breaks.contains({table, 0})
               ? QStringLiteral("<h2 style=\"page-break-before: always\">%1</h2>").arg(title)
               : QStringLiteral("<h2>%1</h2>").arg(title);
}

// The first unit whose lines don't all lie on one page, in document order; nothing when every unit
// keeps to its page. A table's first unit counts from the table's header, so that a header is not left
// alone at a page's foot.
std::optional<UnitKey> first_unit_over_a_page_end(QTextDocument& document, double page_height) {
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
        QTextFrame* table = document.frameAt(starts[i].block.position());
        if (!qobject_cast<QTextTable*>(table))
            continue;
        const bool first_in_table = i == 0 || document.frameAt(starts[i - 1].block.position()) != table;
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
        if (page_of(top) != page_of(bottom - SLACK))
            return starts[i].key;
    }
    return std::nullopt;
}

QString header_section(const RunReport& report) {
    const RunFacts& facts = report.facts;
    const auto row = [](const QString& name, const QString& value_html) {
        return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(name, value_html);
    };
    QString html = QStringLiteral("<h1>%1</h1>").arg(TITLE);
    html += QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\">");
    html += row(QStringLiteral("Date and time"), esc(readable_time(report.saved_at)));
    html += row(QStringLiteral("Machine"), nonempty(report.subject.machine));
    html += row(QStringLiteral("Specimen (probe)"), nonempty(report.subject.specimen));
    html += row(QStringLiteral("Operator"), nonempty(report.subject.operator_name));
    html += row(QStringLiteral("Program version"), nonempty(facts.program_version));
    html += row(QStringLiteral("Configuration file"), nonempty(facts.config_path));
    html += row(QStringLiteral("Amplifier port"), QStringLiteral("COM%1").arg(facts.com_port));
    html += row(QStringLiteral("Actual data rate"), esc(strain(facts.data_rate_hz)) + QStringLiteral(" Hz"));
    html += QStringLiteral("</table>");
    return html;
}

QString zero_section(const RunReport& report) {
    QString html = QStringLiteral("<h2>Zero</h2>");
    if (!report.zero) {
        html += QStringLiteral("<p>No zero was in force: the captures are of the values as the amplifier "
                               "gave them.</p>");
        return html;
    }
    const Zero& zero = *report.zero;
    html += QStringLiteral("<p>Taken at no load at %1, the mean of each channel over %2 frames; subtracted "
                           "from every value below.</p>")
                .arg(esc(readable_time(zero.taken_at)))
                .arg(zero.frames);
    if (zero.offsets.empty())
        return html + QStringLiteral("<p>No channel had a zero.</p>");
    // The channels side by side, a few to a row, so that eight channels take two lines, not eight.
    constexpr int PER_ROW = 8;
    std::vector<std::pair<int, double>> offsets(zero.offsets.begin(), zero.offsets.end());
    html += GRID;
    for (std::size_t start = 0; start < offsets.size(); start += PER_ROW) {
        QString channels = head(QStringLiteral("Channel"), QStringLiteral("align=\"left\""));
        QString values = cell(QStringLiteral("<b>Zero</b>"));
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

QString classes_section(const RunReport& report) {
    const QString limit = threshold_text();
    QString html = QStringLiteral("<h2>Class tables</h2>");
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
                                 QStringLiteral("Bending limit (vector magnitude)"),
                                 report.classes_axial_small, false),
                     class_table(QStringLiteral("Percent table (axial strain %1 or more)").arg(limit),
                                 QStringLiteral("Max. percent bending (%)"), report.classes_axial_big, true));
    html +=
        QStringLiteral("<p>Out-of-class entry, when no row of the table holds the measure: <b>%1</b>.</p>")
            .arg(esc(report.out_of_class.name));
    return html;
}

QString capture_plane_cells(const PlaneFigures& plane) {
    const BendingResult& r = plane.result;
    const BendingMeasures& measures = plane.measures;
    return number_cell(strain(r.eps_ax)) + number_cell(strain(measures.vector_mag)) +
           number_cell(angle(degrees_from_radians(r.phi))) + number_cell(percent(measures.vector_percent)) +
           cell(esc(plane.class_name)) + number_cell(strain(measures.gauge_max)) +
           number_cell(percent(measures.gauge_max_percent));
}

QString captures_section(const RunReport& report, const Breaks& breaks) {
    QString html = section_heading(QStringLiteral("Captures"), CAPTURES_TABLE, breaks);
    if (report.captures.empty())
        return html + QStringLiteral("<p>No captures.</p>");
    html += QStringLiteral(
        "<p>Each capture is the mean of the zeroed channels over its frames. Two bending measures per plane: "
        "<b>Bending, vector magnitude (E1012 true maximum)</b>, the length of the bending vector, which the "
        "class is judged on; and <b>Bending, largest gauge deviation (simple maximum)</b>, the largest "
        "deviation of one gauge from the plane's axial strain, as some aerospace standards use it. φ is the "
        "bending vector's direction from the 0° gauge toward the 90° gauge.</p>");
    LongTable table;
    table.id = CAPTURES_TABLE;
    table.head = QStringLiteral("<thead><tr>");
    for (const QString& name : {QStringLiteral("No."), QStringLiteral("Time"), QStringLiteral("Load"),
                                QStringLiteral("Orien&shy;tation"), QStringLiteral("Frames"),
                                QStringLiteral("Plane"), QStringLiteral("Axial strain")})
        table.head += head(name, QStringLiteral("rowspan=\"2\""));
    table.head += head(QStringLiteral("Bending, vector magnitude (E1012 true maximum)"),
                       QStringLiteral("colspan=\"4\""));
    table.head += head(QStringLiteral("Bending, largest gauge deviation (simple maximum)"),
                       QStringLiteral("colspan=\"2\""));
    table.head += QStringLiteral("</tr><tr>");
    for (const QString& name :
         {QStringLiteral("Magni&shy;tude"), QStringLiteral("φ (°)"), QStringLiteral("%"),
          QStringLiteral("Class"), QStringLiteral("Strain"), QStringLiteral("%")})
        table.head += head(name);
    table.head += QStringLiteral("</tr></thead>");

    const QString span = QStringLiteral("rowspan=\"2\"");
    for (const Capture& c : report.captures) {
        const UnitKey key{CAPTURES_TABLE, static_cast<int>(table.units.size())};
        table.units.push_back(
            QStringLiteral("<tr>") +
            cell(unit_start(key, QString::number(c.number)), QStringLiteral("align=\"right\" ") + span) +
            cell(date_over_time(c.time), span + QStringLiteral(" style=\"white-space: nowrap\"")) +
            cell(esc(c.label.load), span) +
            number_cell(QStringLiteral("%1°").arg(c.label.orientation_deg), span) +
            number_cell(QString::number(c.frames), span) + cell(QStringLiteral("A")) +
            capture_plane_cells(c.a) + QStringLiteral("</tr><tr>") + cell(QStringLiteral("B")) +
            capture_plane_cells(c.b) + QStringLiteral("</tr>"));
    }
    return html + long_table_html(table, breaks);
}

QString separations_section(const RunReport& report, const Breaks& breaks) {
    QString html = section_heading(QStringLiteral("Machine and probe bending"), SEPARATIONS_TABLE, breaks);
    if (report.separations.empty())
        return html + QStringLiteral("<p>No captures to tell machine and probe bending apart.</p>");
    html += QStringLiteral(
        "<p>Per load, plane and pair of opposite probe orientations, from the latest capture at each: the "
        "machine's bending turns with the load frame, the probe's own with the probe; with r1 and r2 the "
        "bending vectors at the pair's two orientations, machine bending = (r1 − r2) / 2 and probe bending "
        "= (r1 + r2) / 2, in the probe's gauge coordinates at 0°. Magnitudes are vector magnitudes; percent "
        "of the pair's mean axial strain; the machine bending is judged as a capture is, on that axial "
        "strain. Captures used: the one at 0° (or 90°), then the one at 180° (or 270°).</p>");
    // Each load on a row of its own above its separations: a load typed at length then takes the table's
    // width instead of making every row two lines high.
    LongTable table;
    table.id = SEPARATIONS_TABLE;
    table.head = QStringLiteral("<thead><tr>");
    for (const QString& name :
         {QStringLiteral("Plane"), QStringLiteral("Pair"), QStringLiteral("Mean axial strain")})
        table.head += head(name, QStringLiteral("rowspan=\"2\""));
    table.head += head(QStringLiteral("Machine bending"), QStringLiteral("colspan=\"4\""));
    table.head += head(QStringLiteral("Probe bending"), QStringLiteral("colspan=\"3\""));
    table.head += head(QStringLiteral("Captures used"), QStringLiteral("rowspan=\"2\""));
    table.head += QStringLiteral("</tr><tr>");
    for (const QString& name :
         {QStringLiteral("Magni&shy;tude"), QStringLiteral("Angle (°)"), QStringLiteral("%"),
          QStringLiteral("Class"), QStringLiteral("Magni&shy;tude"), QStringLiteral("Angle (°)"),
          QStringLiteral("%")})
        table.head += head(name);
    table.head += QStringLiteral("</tr></thead>");

    const std::string* load = nullptr;
    for (const Separation& s : report.separations) {
        const UnitKey key{SEPARATIONS_TABLE, static_cast<int>(table.units.size())};
        QString unit;
        const bool new_load = !load || *load != s.load;
        load = &s.load;
        if (new_load)
            unit += QStringLiteral("<tr><td colspan=\"11\" class=\"load\">%1 <b>%2</b></td></tr>")
                        .arg(unit_start(key, QStringLiteral("Load:")), esc(s.load));
        unit += QStringLiteral("<tr>") + cell(new_load ? esc(s.plane) : unit_start(key, esc(s.plane))) +
                cell(esc(pair_name(s.pair)));
        if (!s.missing.empty()) {
            unit += cell(esc(s.missing), QStringLiteral("colspan=\"9\" class=\"missing\""));
        } else {
            unit += number_cell(strain(s.axial_mean)) + number_cell(strain(s.machine.mag)) +
                    number_cell(angle(s.machine.phi_deg)) + number_cell(percent(s.machine.percent)) +
                    cell(esc(s.machine_class)) + number_cell(strain(s.specimen.mag)) +
                    number_cell(angle(s.specimen.phi_deg)) + number_cell(percent(s.specimen.percent)) +
                    cell(QStringLiteral("%1, %2").arg(s.first_capture).arg(s.second_capture));
        }
        table.units.push_back(unit + QStringLiteral("</tr>"));
    }
    return html + long_table_html(table, breaks);
}

// "percent bending 4.45312 % at axial strain 1600 against the percent table". Six significant digits
// rather than the tables' two decimals, so that a measure just above a limit (5.00025 % against 5) reads
// as above it.
QString judged_on(const ClassJudgement& j) {
    QString text =
        j.percent_table
            ? QStringLiteral("percent bending %1 % at axial strain %2 against the percent table")
                  .arg(strain(j.measure), strain(j.eps_ax))
            : QStringLiteral("bending magnitude %1 at axial strain %2 against the small-strain table")
                  .arg(strain(j.measure), strain(j.eps_ax));
    if (j.out_of_class)
        text += QStringLiteral(" (no row holds it)");
    return esc(text);
}

QString verdict_section(const RunReport& report) {
    const Verdict& v = report.verdict;
    QString html = QStringLiteral("<h2>Verdict</h2>");
    html += QStringLiteral("<p>Worse is a lower row of its table; out of class is worst; on a tie the first "
                           "found stands.</p>");
    if (v.captures)
        html +=
            QStringLiteral("<p>Worst class over all captures and planes: <b>%1</b>, capture %2, plane %3, "
                           "judged on %4.</p>")
                .arg(esc(v.captures->class_name))
                .arg(v.capture_number)
                .arg(esc(v.capture_plane), judged_on(*v.captures));
    else
        html += QStringLiteral("<p>Worst class over all captures and planes: no captures.</p>");
    if (v.machine)
        html +=
            QStringLiteral("<p>Worst class of the machine bending: <b>%1</b>, load %2, plane %3, pair %4, "
                           "judged on %5.</p>")
                .arg(esc(v.machine->class_name), esc(v.machine_load), esc(v.machine_plane),
                     esc(pair_name(v.machine_pair)), judged_on(*v.machine));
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
QString adjustment_section(const RunReport& report) {
    const AdjustmentReport& adjustment = report.adjustment;
    if (adjustment.rows.empty())
        return {};
    QString html = QStringLiteral("<h2>Alignment adjustment</h2>");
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

QString report_html(const RunReport& report, const Breaks& breaks) {
    return QStringLiteral("<html><head>") + STYLE + QStringLiteral("</head><body>") + header_section(report) +
           zero_section(report) + classes_section(report) + captures_section(report, breaks) +
           separations_section(report, breaks) + verdict_section(report) + adjustment_section(report) +
           QStringLiteral("</body></html>");
}

// The report laid out on pages of `page_height`, its long tables split where a unit would run over a
// page end.
void lay_out(QTextDocument& document, const RunReport& report, double page_height) {
    Breaks breaks;
    document.setHtml(report_html(report, breaks));
    for (int split = 0; split < MAX_SPLITS; ++split) {
        const std::optional<UnitKey> unit = first_unit_over_a_page_end(document, page_height);
        // A unit that doesn't fit even at the top of a page (a load typed at enormous length) stays split.
        if (!unit || breaks.contains(*unit))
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
