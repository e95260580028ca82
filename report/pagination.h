#pragma once
// Blocks of known heights set on pages of one height, in order, once: no block is cut at a page's end
// (one taller than a page starts a page and runs on over as many as it needs), a block marked "keep
// with next" starts on the page of the block after it, a table's header is set again above a row that
// starts a page, and no page is left without a block. Knows nothing of what the blocks hold; each block
// is looked at a bounded number of times, so the cost grows with the blocks' count and no more.

#include <cstddef>
#include <vector>

struct LayoutBlock {
    double height = 0.0;
    /// On one page with the block after it (a heading with its text's first line, a table's header
    /// with its first row), as long as the two fit on one page.
    bool keep_with_next = false;
    /// Starts a page, unless the page it would start on holds nothing yet.
    bool page_break_before = false;
    /// An earlier block (a table's header) set again above this one where this one starts a page, or
    /// none (-1).
    long repeat = -1;
};

/// A block on a page: its top from the page's top (negative for the pages a block taller than a page
/// runs on to), and whether it is a header set again.
struct PlacedBlock {
    std::size_t block = 0;
    double top = 0.0;
    bool repeated = false;
};

using LaidOutPage = std::vector<PlacedBlock>;

/// The blocks on pages of `page_height`. Every block is placed once (a repeated header more often); a
/// page holds at least one block.
[[nodiscard]] std::vector<LaidOutPage> paginate(const std::vector<LayoutBlock>& blocks, double page_height);
