#pragma once
// The report's document as blocks for its PDF's pages: each paragraph line, fact line, table header,
// table unit (a row, or a capture's two rows), load row and figure a block of known height (for
// pagination.h) with what it draws, relative to its top left, at the PDF writer's resolution. Text is
// wrapped at word boundaries, and inside a word too long for its line.

#include "pagination.h"
#include "report_document.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <vector>

enum class Face { body, bold, italic, heading, title, outcome };

/// One thing a block draws, relative to the block's top left.
struct DrawOp {
    enum class Kind { text, line, fill, box, figure } kind = Kind::text;
    QRectF rect; ///< text: its baseline's start in rect.topLeft(); line: from topLeft to bottomRight
    QString text;
    Face face = Face::body;
    QColor color;
    std::size_t figure = 0;
};

struct RenderBlock {
    std::vector<DrawOp> ops;
};

/// The report's fonts with their metrics on the PDF writer, made once.
class PdfType {
public:
    explicit PdfType(QPaintDevice* device);
    [[nodiscard]] const QFont& font(Face face) const { return fonts_[static_cast<std::size_t>(face)]; }
    [[nodiscard]] const QFontMetricsF& metrics(Face face) const {
        return metrics_[static_cast<std::size_t>(face)];
    }
    [[nodiscard]] double line_height(Face face) const { return metrics(face).lineSpacing(); }

    /// `text` broken into lines of at most `width`: at white space, else inside a word; at each "\n".
    /// A word broken at a soft hyphen shows a hyphen there.
    [[nodiscard]] std::vector<QString> wrap(const QString& text, Face face, double width) const;

private:
    std::vector<QFont> fonts_;
    std::vector<QFontMetricsF> metrics_;
    QPaintDevice* device_ = nullptr;
};

struct PdfBlocks {
    std::vector<LayoutBlock> layout; ///< each block's height and how it keeps with others
    std::vector<RenderBlock> render; ///< what each block draws, in the same order
};

/// Page 1, then the document's blocks, for pages `width` wide and `page_height` high.
[[nodiscard]] PdfBlocks pdf_blocks(const ReportDocument& document, const PdfType& type, double width,
                                   double page_height);
