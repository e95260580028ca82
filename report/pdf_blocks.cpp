/*
 * Breaks a report document down into blocks of known height, each with the drawing operations that
 * paint it, in coordinates from the block's own top left corner. PdfType supplies the fonts, their
 * metrics for the target device and the line wrapping on which all heights rest. Layout walks the
 * front page and then the document's blocks in order, and appends to two parallel lists: heights
 * and page rules in the form paginate() takes, and the operations. Nothing is painted here and no
 * page is chosen; the blocks only say what must stay together and which header to set again.
 */
#include "pdf_blocks.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

namespace {
constexpr double BODY_POINTS = 8.0;
const QString FONT_FAMILY = QStringLiteral("DejaVu Sans");
constexpr QChar SOFT_HYPHEN(0x00AD);

QString qs(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QFont font_of(double points, bool bold = false, bool italic = false) {
    QFont font(FONT_FAMILY);
    // No shaping for Latin text: without it "fi" becomes a ligature glyph that a PDF reader's search and
    // copy read as "ﬁ", and "Configuration file" is no longer found.
    font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

// The metrics are made for the device that is painted on, since text measured for another
// resolution could wrap at other places than it is drawn. The device pointer is kept for wrap(),
// so the device must outlive this object.
PdfType::PdfType(QPaintDevice* device) : device_(device) {
    // In Face's order.
    for (const QFont& font :
         {font_of(BODY_POINTS), font_of(BODY_POINTS, true), font_of(BODY_POINTS, false, true),
          font_of(11.0, true), font_of(15.0, true), font_of(26.0, true)}) {
        fonts_.push_back(font);
        metrics_.emplace_back(font, device);
    }
}

// Gives the lines of `text` no wider than `width`, without soft hyphens. An empty text gives no
// line at all, so a caller that adds a block per line adds none, while cell() and the signature
// rows reserve one line's height themselves.
std::vector<QString> PdfType::wrap(const QString& text, Face face, double width) const {
    std::vector<QString> lines;
    if (text.isEmpty())
        return lines;
    // A text that fits whole needs no QTextLayout. One with a line feed takes the long way even
    // when short, because each of its paragraphs starts a new line.
    if (!text.contains(u'\n') && metrics(face).horizontalAdvance(text) <= width) {
        lines.push_back(QString(text).remove(SOFT_HYPHEN));
        return lines;
    }
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font(face), device_);
        QTextOption option;
        // Breaks between words where it can, and inside a word only when the word alone is wider
        // than the line, so a long path or serial number stays within its cell.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before textLength() is read, as it decides how much text the
            // line takes. The floor of 1 covers a cell no wider than its padding, for which the
            // callers pass zero or less.
            line.setLineWidth(std::max(1.0, width));
            QString piece = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            // A word broken at its soft hyphen shows the hyphen; the others stay unseen.
            if (piece.endsWith(SOFT_HYPHEN))
                piece.back() = u'-';
            lines.push_back(piece.remove(SOFT_HYPHEN));
        }
        layout.endLayout();
    }
    return lines;
}

namespace {
const QColor GRID_COLOR(0x80, 0x80, 0x80);
const QColor HEADER_FILL(0xe6, 0xe6, 0xe6);
const QColor GROUP_FILL(0xf4, 0xf4, 0xf4);

/// The document's blocks for pages `width` wide.
class Layout {
public:
    // Keeps references to the document and the type, which must both outlive the layout. The
    // padding, a fifth of a body line, is the unit for cell margins and small gaps, so these scale
    // with the font and the device.
    Layout(const ReportDocument& doc, const PdfType& type, double width, double page_height)
        : doc_(doc), type_(type), width_(width), page_height_(page_height),
          pad_(type.line_height(Face::body) * 0.2) {}

    // The order of the calls is the order on paper. For tables and figures block.index points into
    // the document's own list of that kind.
    void build() {
        front_page();
        for (const DocBlock& block : doc_.blocks) {
            switch (block.kind) {
            case BlockKind::heading:
                heading(block);
                break;
            case BlockKind::paragraph:
                paragraph(qs(block.text), block.bold ? Face::bold : Face::body);
                break;
            case BlockKind::table:
                table(doc_.tables[block.index]);
                break;
            case BlockKind::figure:
                figure(block.index);
                break;
            }
        }
    }

    // The two lists go together by index: render[i] paints what layout[i] measures. Only add() may
    // append to them.
    std::vector<LayoutBlock> layout;
    std::vector<RenderBlock> render;

private:
    // Returns the block's index, which table() hands on as `repeat` to the blocks below its
    // header. A block with no operations is plain white space: it takes up height and draws
    // nothing.
    std::size_t add(double height, RenderBlock block, bool keep_with_next = false, bool new_page = false,
                    long repeat = -1) {
        layout.push_back({height, keep_with_next, new_page, repeat});
        render.push_back(std::move(block));
        return layout.size() - 1;
    }

    // The rectangle carries only a position, and its y is the baseline, not the top of the text.
    // Callers therefore add the font's ascent to the top they want.
    static DrawOp text_op(double x, double baseline, QString text, Face face) {
        DrawOp op;
        op.kind = DrawOp::Kind::text;
        op.rect = QRectF(x, baseline, 0, 0);
        op.text = std::move(text);
        op.face = face;
        return op;
    }
    static DrawOp rect_op(DrawOp::Kind kind, const QRectF& rect, QColor color) {
        DrawOp op;
        op.kind = kind;
        op.rect = rect;
        op.color = color;
        return op;
    }

    // Lines of text as blocks of a line each, the first kept with the next where `keep_first`.
    void text_lines(const QString& text, Face face, double indent, double after, bool keep_first = false) {
        const std::vector<QString> lines = type_.wrap(text, face, width_ - indent);
        const double height = type_.line_height(face);
        // With a block for each line, a page may end between any two lines of a paragraph. The
        // space `after` is part of the last line's block, so the lines themselves stand close.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            RenderBlock block;
            block.ops.push_back(text_op(indent, type_.metrics(face).ascent(), lines[i], face));
            const bool last = i + 1 == lines.size();
            add(height + (last ? after : 0.0), std::move(block), keep_first && i == 0);
        }
    }

    void paragraph(const QString& text, Face face) {
        text_lines(text, face, 0.0, type_.line_height(Face::body) * 0.4);
    }

    // Every line is kept with the next block, which chains a heading of several lines together and
    // to the first block of what follows. Only the first line may ask for a new page, or each line
    // would start one. The space above is inside the first block, so its baseline moves down by as
    // much: with a body line of 10, the first line starts at 8 and the last has 4 below it.
    void heading(const DocBlock& block) {
        const double space = type_.line_height(Face::body) * 0.8;
        const std::vector<QString> lines = type_.wrap(qs(block.text), Face::heading, width_);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            RenderBlock b;
            b.ops.push_back(text_op(0.0, (i == 0 ? space : 0.0) + type_.metrics(Face::heading).ascent(),
                                    lines[i], Face::heading));
            const double height = type_.line_height(Face::heading) + (i == 0 ? space : 0.0) +
                                  (i + 1 == lines.size() ? pad_ * 2 : 0.0);
            add(height, std::move(b), true, block.new_page && i == 0);
        }
    }

    // A fact: its name in bold at the left, its value wrapped beside it, line by line; between
    // `left` and `right`, with the box's sides drawn where `boxed`.
    void facts(const std::vector<DocFact>& facts, double left, double right, bool boxed) {
        // The name column is a quarter of the full width, also inside the box, where the values
        // get what is left between it and `right`.
        const double name_width = width_ * 0.25;
        const double line = type_.line_height(Face::body);
        for (const DocFact& fact : facts) {
            QString value = qs(cell_text(fact.value));
            if (!fact.unit.empty())
                value += u' ' + qs(fact.unit);
            const std::vector<QString> names = type_.wrap(qs(fact.name), Face::bold, name_width - pad_ * 2);
            const std::vector<QString> values = type_.wrap(value, Face::body, right - left - name_width);
            // Name and value wrap separately, and the longer of the two sets the number of lines;
            // the shorter leaves its place blank on the rest.
            const std::size_t count = std::max(names.size(), values.size());
            for (std::size_t i = 0; i < count; ++i) {
                RenderBlock b;
                const double baseline = pad_ + type_.metrics(Face::body).ascent();
                if (i < names.size())
                    b.ops.push_back(text_op(left, baseline, names[i], Face::bold));
                if (i < values.size())
                    b.ops.push_back(text_op(left + name_width, baseline, values[i], Face::body));
                // The sides must be exactly as high as the block, so that they join those of the
                // next one into an unbroken line.
                if (boxed)
                    box_sides(b, line + pad_);
                // A fact of two or three lines stays on one page: with three, the first two are
                // kept with the next. From four lines on it may break anywhere, so that a very
                // long value doesn't drag a large chain to a new page.
                add(line + pad_, std::move(b), i + 1 < count && count < 4);
            }
        }
    }

    // Draws the sides at the page's full width, whatever inset the text has. A line is given by
    // its two end points, which makes a rectangle of no width.
    void box_sides(RenderBlock& b, double height) const {
        b.ops.push_back(rect_op(DrawOp::Kind::line, QRectF(QPointF(0, 0), QPointF(0, height)), Qt::black));
        b.ops.push_back(
            rect_op(DrawOp::Kind::line, QRectF(QPointF(width_, 0), QPointF(width_, height)), Qt::black));
    }

    // The verdict's box is made of several blocks, since its facts may wrap to any number of
    // lines: one with the top edge and the outcome, one for each line of the facts with just the
    // sides, and one that closes it. A change to the width or height of one part must be made in
    // the others, or the edges no longer meet.
    void front_page() {
        const FrontPage& f = doc_.front;
        text_lines(qs(f.title), Face::title, 0.0, pad_ * 3);
        const double inset = type_.line_height(Face::body) * 0.6;
        {
            RenderBlock b;
            const double height = type_.line_height(Face::outcome) + inset;
            b.ops.push_back(
                rect_op(DrawOp::Kind::line, QRectF(QPointF(0, 0), QPointF(width_, 0)), Qt::black));
            b.ops.push_back(
                text_op(inset, inset + type_.metrics(Face::outcome).ascent(), qs(f.outcome), Face::outcome));
            box_sides(b, height);
            // Kept with the next block, so the outcome doesn't stand at a page's end apart from
            // the facts that explain it.
            add(height, std::move(b), true);
        }
        facts(f.verdict, inset, width_ - inset, true);
        {
            RenderBlock b;
            box_sides(b, inset);
            b.ops.push_back(
                rect_op(DrawOp::Kind::line, QRectF(QPointF(0, inset), QPointF(width_, inset)), Qt::black));
            // The sides and the bottom edge end at `inset`; the body line of height beyond that is
            // the gap below the box.
            add(inset + type_.line_height(Face::body), std::move(b));
        }
        facts(f.run, 0.0, width_, false);
        add(type_.line_height(Face::body), {});
        // Lines to sign on; a name too long for two lines is cut there (it stands whole above).
        const QString line = QStringLiteral("________________________");
        const QString short_line = QStringLiteral("______________");
        const auto signature = [&](const QString& role, const QString& name) {
            // Left edges as fractions of the width: role, name, "Signature", its line, "Date", its
            // line. The name has the 0.36 between the second and third, less the padding.
            const double columns[] = {0.0, 0.16, 0.52, 0.64, 0.86, 0.93};
            std::vector<QString> names =
                type_.wrap(name, Face::body, width_ * (columns[2] - columns[1]) - pad_);
            if (names.size() > 2) {
                // The ellipsis is added before eliding, so the cut shows even where the second
                // line has room to spare; where it hasn't, elidedText() shortens the line to the
                // column.
                names.resize(2);
                names[1] = type_.metrics(Face::body)
                               .elidedText(names[1] + QStringLiteral(" \u2026"), Qt::ElideRight,
                                           width_ * (columns[2] - columns[1]) - pad_);
            }
            const double lh = type_.line_height(Face::body);
            RenderBlock b;
            const double baseline = pad_ * 3 + type_.metrics(Face::body).ascent();
            b.ops.push_back(text_op(0, baseline, role, Face::bold));
            for (std::size_t i = 0; i < names.size(); ++i)
                b.ops.push_back(text_op(width_ * columns[1], baseline + lh * static_cast<double>(i), names[i],
                                        Face::body));
            b.ops.push_back(text_op(width_ * columns[2], baseline, QStringLiteral("Signature"), Face::body));
            b.ops.push_back(text_op(width_ * columns[3], baseline, line, Face::body));
            b.ops.push_back(text_op(width_ * columns[4], baseline, QStringLiteral("Date"), Face::body));
            b.ops.push_back(text_op(width_ * columns[5], baseline, short_line, Face::body));
            // Three paddings above and three below leave room to write. The whole row is one
            // block, so name and signature line can't part, and an empty name still takes one
            // line.
            add(pad_ * 6 + lh * static_cast<double>(std::max<std::size_t>(1, names.size())), std::move(b));
        };
        // Without a name there is a line to write one on.
        signature(QStringLiteral("Performed by"), f.performed_by.empty() ? line : qs(f.performed_by));
        signature(QStringLiteral("Reviewed by"), line);
    }

    // ---- tables ----

    struct Columns {
        std::vector<std::size_t> index; ///< into the table's columns
        std::vector<double> left;
        std::vector<double> width;
    };

    // Shares the full width among the printed columns by weight: weights 1, 2 and 1 on 400 give
    // widths 100, 200 and 100, starting at 0, 100 and 300. The group column is left out before the
    // weights are added up, as table() prints its value in a band across the rows. At least one
    // column must remain, for grid() reads the edges of its first and last.
    [[nodiscard]] Columns columns_of(const DocTable& t) const {
        Columns c;
        double total = 0.0;
        for (const std::size_t i : t.pdf_columns) {
            if (static_cast<long>(i) == t.group_column)
                continue;
            c.index.push_back(i);
            total += t.columns[i].weight;
        }
        double x = 0.0;
        for (const std::size_t i : c.index) {
            const double w = width_ * t.columns[i].weight / total;
            c.left.push_back(x);
            c.width.push_back(w);
            x += w;
        }
        return c;
    }

    // A cell's lines at its place in `b`, `top` from the block's top; returns its height.
    double cell(RenderBlock& b, const QString& text, Face face, bool right_aligned, double left, double width,
                double top) const {
        const std::vector<QString> lines = type_.wrap(text, face, width - pad_ * 2);
        const QFontMetricsF& m = type_.metrics(face);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Each line is measured by itself, so the right edges align when a right-aligned value
            // wraps.
            const double x =
                right_aligned ? left + width - pad_ - m.horizontalAdvance(lines[i]) : left + pad_;
            b.ops.push_back(
                text_op(x, top + pad_ + m.ascent() + type_.line_height(face) * static_cast<double>(i),
                        lines[i], face));
        }
        // An empty cell still counts as one line, so a row of empty cells keeps its height.
        return pad_ * 2 +
               type_.line_height(face) * static_cast<double>(std::max<std::size_t>(1, lines.size()));
    }

    // One box round the columns [from, to), without lines between them; `to` must be greater than
    // `from`.
    void grid(RenderBlock& b, const Columns& c, double top, double height, std::size_t from,
              std::size_t to) const {
        const double left = c.left[from];
        const double right = c.left[to - 1] + c.width[to - 1];
        b.ops.push_back(rect_op(DrawOp::Kind::box, QRectF(left, top, right - left, height), GRID_COLOR));
    }

    // Works in two passes. The first lays the cells out into blocks that are thrown away, just for
    // their heights, because the fill and the boxes need the full height before any text is added.
    // The second draws. Both must use the same texts, faces and widths, or the text no longer fits
    // its box.
    void header(const DocTable& t, const Columns& c, RenderBlock& b, double& height) {
        bool groups = false;
        for (const std::size_t i : c.index)
            groups = groups || !t.columns[i].group.empty();
        // The group row: each run of columns with one group under one heading.
        double group_height = 0.0;
        if (groups) {
            // Only neighbours share a heading: a group that returns after another column gets a
            // second one. Columns without a group form runs of one and add no height to this row.
            for (std::size_t k = 0; k < c.index.size();) {
                std::size_t end = k + 1;
                const std::string& group = t.columns[c.index[k]].group;
                while (!group.empty() && end < c.index.size() && t.columns[c.index[end]].group == group)
                    ++end;
                if (!group.empty()) {
                    RenderBlock probe;
                    group_height =
                        std::max(group_height, cell(probe, qs(group), Face::bold, false, 0,
                                                    c.left[end - 1] + c.width[end - 1] - c.left[k], 0));
                }
                k = end;
            }
        }
        double heading_height = 0.0;
        for (std::size_t k = 0; k < c.index.size(); ++k) {
            RenderBlock probe;
            heading_height = std::max(heading_height, cell(probe, qs(t.columns[c.index[k]].heading),
                                                           Face::bold, false, 0, c.width[k], 0));
        }
        height = group_height + heading_height;
        b.ops.push_back(rect_op(DrawOp::Kind::fill, QRectF(0, 0, width_, height), HEADER_FILL));
        // With a group row of 14 and headings of 24, a column without a group gets one box from 0
        // to 38, while a grouped one has the shared box from 0 to 14 and its own from 14 to 38.
        for (std::size_t k = 0; k < c.index.size();) {
            const DocColumn& column = t.columns[c.index[k]];
            if (column.group.empty()) {
                cell(b, qs(column.heading), Face::bold, false, c.left[k], c.width[k], 0);
                grid(b, c, 0, height, k, k + 1);
                ++k;
                continue;
            }
            std::size_t end = k + 1;
            while (end < c.index.size() && t.columns[c.index[end]].group == column.group)
                ++end;
            cell(b, qs(column.group), Face::bold, false, c.left[k],
                 c.left[end - 1] + c.width[end - 1] - c.left[k], 0);
            grid(b, c, 0, group_height, k, end);
            for (std::size_t j = k; j < end; ++j) {
                cell(b, qs(t.columns[c.index[j]].heading), Face::bold, false, c.left[j], c.width[j],
                     group_height);
                grid(b, c, group_height, heading_height, j, j + 1);
            }
            k = end;
        }
    }

    void table(const DocTable& t) {
        // A table without rows is only in the workbook (its header there); the text says so here.
        if (t.rows.empty())
            return;
        if (t.across) {
            across_table(t);
            return;
        }
        const Columns c = columns_of(t);
        RenderBlock head;
        double head_height = 0.0;
        header(t, c, head, head_height);
        // The header is kept with the first band or unit, and its index goes to each of them, so
        // that it can be set again on every page they start.
        const long header_index = static_cast<long>(add(head_height, std::move(head), true));
        // Null until the first unit, so the first band is drawn even when its value is an empty
        // string. Later it points into the document's rows, which don't change here.
        const std::string* group = nullptr;
        for (std::size_t r = 0; r < t.rows.size();) {
            // A unit runs up to the next row that starts one; the row at `r` opens a unit whatever
            // its own flag. Flags yes, no, no, yes give the rows [0, 3) and [3, 4). The group is
            // read from the unit's first row alone.
            std::size_t end = r + 1;
            while (end < t.rows.size() && !t.rows[end].starts_unit)
                ++end;
            if (t.group_column >= 0) {
                const std::string& value = t.rows[r].at(static_cast<std::size_t>(t.group_column)).text;
                if (!group || *group != value) {
                    RenderBlock b;
                    const double h = cell(b, qs(t.group_prefix + value), Face::body, false, 0, width_, 0);
                    // The fill's height is known only once the text is laid out, yet it must come
                    // before the text so as not to cover it: hence the insertion at the front.
                    b.ops.insert(b.ops.begin(),
                                 rect_op(DrawOp::Kind::fill, QRectF(0, 0, width_, h), GROUP_FILL));
                    grid(b, c, 0, h, 0, c.index.size());
                    add(h, std::move(b), true, false, header_index);
                }
                group = &value;
            }
            unit(t, c, r, end, header_index);
            r = end;
        }
        add(type_.line_height(Face::body) * 0.6, {});
    }

    // Rows [from, to) as one block; the columns shown once per unit span its rows.
    void unit(const DocTable& t, const Columns& c, std::size_t from, std::size_t to, long header_index) {
        RenderBlock b;
        // The rows' edges: tops[i] is the top of the unit's row i, and the last entry is the
        // bottom of the rows so far. The boxes wait until all heights are settled.
        std::vector<double> tops{0.0};
        for (std::size_t r = from; r < to; ++r) {
            const DocRow& row = t.rows[r];
            double height = 0.0;
            for (std::size_t k = 0; k < c.index.size(); ++k) {
                const DocColumn& column = t.columns[c.index[k]];
                if (column.first_row_only)
                    continue;
                // A row with something missing shows that text in one cell from column
                // `missing_from` to the right edge, in place of its figures. The position counts
                // the printed columns, without the group column. The column there must not be a
                // `first_row_only` one, which is skipped before this test.
                if (!row.missing.empty() && k >= t.missing_from) {
                    if (k == t.missing_from)
                        height = std::max(height, cell(b, qs(row.missing), Face::italic, false, c.left[k],
                                                       width_ - c.left[k], tops.back()));
                    continue;
                }
                const DocCell& value = row.at(c.index[k]);
                // Numbers are aligned right, texts left.
                height = std::max(height, cell(b, qs(cell_text(value)), value.bold ? Face::bold : Face::body,
                                               value.kind != CellKind::text && value.kind != CellKind::empty,
                                               c.left[k], c.width[k], tops.back()));
            }
            tops.push_back(tops.back() + height);
        }
        double total = tops.back();
        for (std::size_t k = 0; k < c.index.size(); ++k) {
            const DocColumn& column = t.columns[c.index[k]];
            if (!column.first_row_only)
                continue;
            const DocCell& value = t.rows[from].at(c.index[k]);
            total = std::max(total, cell(b, qs(cell_text(value)), Face::body,
                                         value.kind != CellKind::text && value.kind != CellKind::empty,
                                         c.left[k], c.width[k], 0));
        }
        // When a spanning cell is taller than its rows, the last row takes up the difference: two
        // rows of 12 beside a cell of 30 give the edges 0, 12 and 30.
        tops.back() = total;
        for (std::size_t k = 0; k < c.index.size(); ++k) {
            if (t.columns[c.index[k]].first_row_only) {
                grid(b, c, 0, total, k, k + 1);
                continue;
            }
            for (std::size_t r = from; r < to; ++r) {
                const double top = tops[r - from];
                const double height = tops[r - from + 1] - top;
                if (!t.rows[r].missing.empty() && k >= t.missing_from) {
                    if (k == t.missing_from)
                        grid(b, c, top, height, k, c.index.size());
                    continue;
                }
                grid(b, c, top, height, k, k + 1);
            }
        }
        // One block for the unit, so a page's end doesn't separate its rows from the cells that
        // span them.
        add(total, std::move(b), false, false, header_index);
    }

    // A few rows side by side: each column of the table a line, eight rows to a block.
    void across_table(const DocTable& t) {
        constexpr std::size_t PER_LINE = 8;
        const double label = width_ * 0.16;
        // The cell width is fixed by eight, not by the rows at hand, so the columns of a shorter
        // last block line up with those above: 11 rows give blocks of 8 and 3. Every block carries
        // the headings at its left, so no header needs repeating.
        const double each = (width_ - label) / static_cast<double>(PER_LINE);
        for (std::size_t start = 0; start < t.rows.size(); start += PER_LINE) {
            RenderBlock b;
            double top = 0.0;
            for (std::size_t col = 0; col < t.columns.size(); ++col) {
                double height = cell(b, qs(t.columns[col].heading), Face::bold, false, 0, label, top);
                for (std::size_t r = start; r < t.rows.size() && r < start + PER_LINE; ++r) {
                    const DocCell& value = t.rows[r].at(col);
                    const double x = label + each * static_cast<double>(r - start);
                    height = std::max(height, cell(b, qs(cell_text(value)),
                                                   col == 0 ? Face::bold : Face::body, true, x, each, top));
                }
                const std::size_t shown = std::min(PER_LINE, t.rows.size() - start);
                // The table's first column serves as the heading line: bold, and filled only as
                // far as there are rows. The fill goes in front, as its height comes from the
                // cells.
                if (col == 0)
                    b.ops.insert(b.ops.begin(),
                                 rect_op(DrawOp::Kind::fill,
                                         QRectF(0, top, label + each * static_cast<double>(shown), height),
                                         HEADER_FILL));
                b.ops.push_back(rect_op(DrawOp::Kind::box, QRectF(0, top, label, height), GRID_COLOR));
                for (std::size_t r = 0; r < shown; ++r)
                    b.ops.push_back(rect_op(DrawOp::Kind::box,
                                            QRectF(label + each * static_cast<double>(r), top, each, height),
                                            GRID_COLOR));
                top += height;
            }
            add(top, std::move(b));
        }
        add(type_.line_height(Face::body) * 0.6, {});
    }

    void figure(std::size_t index) {
        // Never more than half a page, so the figure leaves room for the caption it is kept with:
        // on a width of 500 and a page of 500 it is 250 high, not 310.
        const double height = std::min(width_ * 0.62, page_height_ * 0.5);
        RenderBlock b;
        DrawOp op;
        op.kind = DrawOp::Kind::figure;
        op.rect = QRectF(0, 0, width_, height);
        // Only the figure's index is stored, so whoever paints the block needs the document as
        // well.
        op.figure = index;
        b.ops.push_back(op);
        add(height, std::move(b), true);
        paragraph(qs(doc_.figures[index].caption), Face::italic);
    }

    const ReportDocument& doc_;
    const PdfType& type_;
    double width_;
    double page_height_;
    double pad_;
};
} // namespace

PdfBlocks pdf_blocks(const ReportDocument& document, const PdfType& type, double width, double page_height) {
    Layout layout(document, type, width, page_height);
    layout.build();
    // Both lists are moved out together, so the block numbers that paginate() returns for the
    // first also index the second.
    return {std::move(layout.layout), std::move(layout.render)};
}
