/*
 * Renders a finished ReportDocument to PDF bytes and hands them to the atomic file write. The
 * public functions end in render, which sets up the writer, measures the page, then draws block by
 * block through draw_block and closes each page with draw_footer. One painter serves the whole
 * document, so pen, font, clip and translation carry over from call to call unless a save and
 * restore pair confines them. Positions are device units at the writer's resolution, with the
 * origin at the top left inside the margins.
 */
#include "report_pdf.h"

#include "atomic_file.h"
#include "pagination.h"
#include "pdf_blocks.h"
#include "report_document.h"
#include "report_figures_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

// The document is turned into blocks once (pdf_blocks.h), pagination.h sets them on pages; each page then
// draws its blocks with a painter of our own, so that a failed begin() is seen. Text is wrapped at word
// boundaries, and inside a word too long for its line. The picture of the main window follows on a page of
// its own. The PDF goes to memory first and then to its file whole or not at all (atomic_file.h).

namespace {
constexpr double PAGE_MARGIN_MM = 14.0;
// Taken from the bottom of the area inside the margins, not from the margin itself: A4 leaves 297
// - 28 = 269 mm, so blocks get 262 mm.
constexpr double FOOTER_MM = 7.0;
constexpr int RESOLUTION_DPI = 300;
constexpr double FOOTER_POINTS = 7.0;
QString qs(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Coordinates are relative to the block's top; the caller has already translated the painter.
// `doc` must be the document the blocks were built from, since a figure op holds an index into its
// figures.
void draw_block(QPainter& painter, const PdfType& type, const RenderBlock& block, const ReportDocument& doc) {
    for (const DrawOp& op : block.ops) {
        switch (op.kind) {
        case DrawOp::Kind::text:
            painter.setFont(type.font(op.face));
            painter.setPen(Qt::black);
            // Drawing at a point puts the text's baseline there, so for a text op the rect's top
            // left is the start of the baseline, not the upper corner of the glyphs.
            painter.drawText(op.rect.topLeft(), op.text);
            break;
        case DrawOp::Kind::line:
            // Pen widths are device units: 4 at 300 dpi is about 0.34 mm.
            painter.setPen(QPen(op.color, 4.0));
            painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
            break;
        case DrawOp::Kind::fill:
            painter.fillRect(op.rect, op.color);
            break;
        case DrawOp::Kind::box:
            painter.setPen(QPen(op.color, 2.0));
            // drawRect also fills with the current brush, so a brush left by an earlier op would
            // cover what lies beneath the box.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            break;
        case DrawOp::Kind::figure: {
            const DocFigure& figure = doc.figures[op.figure];
            if (figure.kind == FigureKind::bending_against_axial)
                draw_bending_figure(painter, op.rect, doc.series, doc.limit_percent, type.font(Face::body),
                                    qs(figure.axis));
            else
                draw_polar_figure(painter, op.rect, doc.series, doc.limit_percent, type.font(Face::body));
            break;
        }
        }
    }
}

void draw_footer(QPainter& painter, const PdfType& type, const QRectF& area, const ReportDocument& doc,
                 int page, int pages) {
    painter.save();
    QFont font = type.font(Face::body);
    font.setPointSizeF(FOOTER_POINTS);
    painter.setFont(font);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, qs(doc.footer));
    painter.drawText(area, Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("page %1 of %2").arg(page).arg(pages));
    painter.restore();
}

// The main window's picture below a heading, as wide as the page (less high where it would not fit).
void draw_picture(QPainter& painter, const PdfType& type, const QRectF& area, const QImage& picture) {
    painter.save();
    painter.setFont(type.font(Face::heading));
    const QString text = QStringLiteral("The main window when the report was saved");
    const QRectF heading_box = painter.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, text);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
    const double top = heading_box.bottom() + heading_box.height() * 0.5;
    const QRectF room(area.left(), top, area.width(), area.bottom() - top);
    QSizeF size(picture.width(), picture.height());
    // Fits the tighter side and also enlarges small pictures: 1600 x 900 in a room 2150 wide
    // becomes about 2150 x 1209 if that height is available.
    size.scale(room.width(), room.height(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(room.topLeft(), size), picture);
    painter.restore();
}

// The whole PDF into `device`; false when the painter can't begin on it.
bool render(QIODevice& device, const ReportDocument& doc, const QImage& picture) {
    QPdfWriter writer(&device);
    writer.setTitle(qs(doc.front.title));
    writer.setCreator(QStringLiteral("Alignment view ") + qs(doc.program_version));
    writer.setResolution(RESOLUTION_DPI);
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM), QPageLayout::Millimeter));
    // Declared after the writer so that it is destroyed first, also on an early return.
    QPainter painter;
    if (!painter.begin(&writer))
        return false;

    // Read after the resolution and layout are set, because both change the writer's size.
    const double width = writer.width();
    // Millimetres to device units: 7 / 25.4 * 300 is about 83.
    const double footer = FOOTER_MM / 25.4 * writer.resolution();
    const double body = writer.height() - footer;
    const QRectF footer_area(0.0, body, width, footer);

    const PdfType type(&writer);
    const PdfBlocks blocks = pdf_blocks(doc, type, width, body);
    const std::vector<LaidOutPage> pages = paginate(blocks.layout, body);

    // The total is needed before the first footer is drawn: 4 laid-out pages and a picture give
    // "page 1 of 5".
    const int count = static_cast<int>(pages.size()) + (picture.isNull() ? 0 : 1);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // begin() has already opened the first page, so a new one is requested from the second on.
        if (p > 0 && !writer.newPage())
            return false;
        painter.save();
        // The clip ends at the footer's top edge; it must be restored before draw_footer, whose
        // area lies wholly outside it.
        painter.setClipRect(QRectF(0.0, 0.0, width, body));
        for (const PlacedBlock& placed : pages[p]) {
            painter.save();
            painter.translate(0.0, placed.top);
            draw_block(painter, type, blocks.render[placed.block], doc);
            painter.restore();
        }
        painter.restore();
        draw_footer(painter, type, footer_area, doc, static_cast<int>(p) + 1, count);
    }
    if (!picture.isNull()) {
        if (!writer.newPage())
            return false;
        draw_picture(painter, type, QRectF(0.0, 0.0, width, body), picture);
        draw_footer(painter, type, footer_area, doc, count, count);
    }
    // Ending the painter completes the PDF in the device, so the bytes are usable only after this.
    return painter.end();
}
} // namespace

bool write_report_pdf(const fs::path& path, const ReportDocument& document, const QImage& window_picture) {
    QBuffer pdf;
    if (!pdf.open(QIODevice::WriteOnly) || !render(pdf, document, window_picture) || pdf.data().isEmpty())
        return false;
    const QByteArray& bytes = pdf.data();
    return write_file_atomically(path,
                                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool write_report_pdf(const fs::path& path, const RunReport& report, const QImage& window_picture) {
    return write_report_pdf(path, report_document(report), window_picture);
}
