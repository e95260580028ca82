// Setting blocks on pages, with documents made up here: no block cut at a page's end, a heading never
// apart from what follows it, a table's header again above a row that starts a page, and no page
// without a block.

#include "pagination.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {
constexpr double PAGE = 100.0;

struct Where {
    std::size_t page = 0;
    double top = 0.0;
};

// Where each block was first placed (not as a repeated header); fails the test for a block placed
// twice or never.
std::vector<Where> places(const std::vector<LaidOutPage>& pages, std::size_t blocks) {
    std::vector<Where> where(blocks);
    std::vector<int> count(blocks, 0);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const PlacedBlock& placed : pages[p]) {
            if (placed.repeated || placed.top < 0.0)
                continue;
            if (count[placed.block]++ == 0)
                where[placed.block] = {p, placed.top};
        }
    }
    for (std::size_t i = 0; i < blocks; ++i)
        EXPECT_EQ(count[i], 1) << "block " << i;
    return where;
}

// What holds for any document: every block once, in order, none cut, no page empty, a kept pair on
// one page where the pair fits one, a header set again at the top of a page a table's row starts.
void expect_well_laid_out(const std::vector<LayoutBlock>& blocks, const std::vector<LaidOutPage>& pages) {
    const std::vector<Where> where = places(pages, blocks.size());
    for (const LaidOutPage& page : pages)
        EXPECT_FALSE(page.empty());
    // Each block's chain of blocks kept together, and whether that chain fits one page.
    std::vector<bool> chain_fits(blocks.size(), false);
    for (std::size_t start = 0; start < blocks.size();) {
        std::size_t end = start;
        double height = blocks[start].height;
        while (blocks[end].keep_with_next && end + 1 < blocks.size())
            height += blocks[++end].height;
        for (std::size_t i = start; i <= end; ++i)
            chain_fits[i] = height <= PAGE / 2;
        start = end + 1;
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        const LaidOutPage& page = pages[where[i].page];
        const bool under_header = !page.empty() && page.front().repeated && page.size() > 1 &&
                                  page[1].block == i &&
                                  where[i].top == page.front().top + blocks[page.front().block].height;
        if (blocks[i].height <= PAGE) {
            EXPECT_LE(where[i].top + blocks[i].height, PAGE + 1e-9) << "cut at the page's end";
        } else {
            EXPECT_TRUE(where[i].top == 0.0 || under_header) << "a block taller than a page starts one";
        }
        if (i > 0) {
            const bool later = where[i].page > where[i - 1].page ||
                               (where[i].page == where[i - 1].page && where[i].top >= where[i - 1].top);
            EXPECT_TRUE(later) << "out of order";
        }
        if (i + 1 < blocks.size() && blocks[i].keep_with_next && chain_fits[i]) {
            EXPECT_EQ(where[i].page, where[i + 1].page) << "kept with the next, yet apart";
        }
        // A table's row at the top of a page (not after the rest of a block taller than a page) has
        // its header above it.
        const bool tops_page = where[i].page > 0 && (where[i].top == 0.0 || under_header);
        if (tops_page && blocks[i].repeat >= 0) {
            EXPECT_TRUE(under_header) << "no header above a row that starts a page";
            EXPECT_EQ(page.front().block, static_cast<std::size_t>(blocks[i].repeat));
        }
    }
}

LayoutBlock block(double height, bool keep_with_next = false, long repeat = -1) {
    return {height, keep_with_next, false, repeat};
}
} // namespace

TEST(Pagination, HeadingAtAPagesFootGoesOnWithItsText) {
    // 90 of 100 used: the heading (5) would fit, its text's first line (10) not.
    const std::vector<LayoutBlock> blocks{block(90), block(5, true), block(10), block(10)};
    const auto pages = paginate(blocks, PAGE);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 1u);
    EXPECT_EQ(pages[1].front().block, 1u);
    EXPECT_EQ(pages[1].front().top, 0.0);
    expect_well_laid_out(blocks, pages);
}

TEST(Pagination, RowThatStartsAPageHasItsTablesHeaderAbove) {
    std::vector<LayoutBlock> blocks{block(20), block(8, true)};
    for (int row = 0; row < 20; ++row)
        blocks.push_back(block(9, false, 1));
    const auto pages = paginate(blocks, PAGE);
    ASSERT_GE(pages.size(), 3u);
    for (std::size_t p = 1; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].front().repeated);
        EXPECT_EQ(pages[p].front().block, 1u);
        EXPECT_EQ(pages[p].at(1).top, 8.0) << "the row below its header";
    }
    expect_well_laid_out(blocks, pages);
}

TEST(Pagination, BreakBeforeStartsAPageButNeverAnEmptyOne) {
    const std::vector<LayoutBlock> blocks{
        {10, false, true, -1}, block(10), {10, false, true, -1}, {10, false, true, -1}};
    const auto pages = paginate(blocks, PAGE);
    ASSERT_EQ(pages.size(), 3u) << "the first block's break makes no empty page before it";
    EXPECT_EQ(pages[0].size(), 2u);
    expect_well_laid_out(blocks, pages);
}

TEST(Pagination, BlockTallerThanAPageRunsOnAndTheNextFollowsIt) {
    const std::vector<LayoutBlock> blocks{block(30), block(250), block(20)};
    const auto pages = paginate(blocks, PAGE);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[1].front().top, 0.0);
    EXPECT_EQ(pages[2].front().top, -100.0);
    EXPECT_EQ(pages[3].front().top, -200.0);
    ASSERT_EQ(pages[3].size(), 2u);
    EXPECT_EQ(pages[3][1].block, 2u);
    EXPECT_DOUBLE_EQ(pages[3][1].top, 50.0);
    expect_well_laid_out(blocks, pages);
}

TEST(Pagination, ChainLongerThanAPageIsKeptAsFarAsItCanBe) {
    // Twelve blocks each kept with the next: they can't share one page; none is lost or cut.
    std::vector<LayoutBlock> blocks{block(40)};
    for (int i = 0; i < 12; ++i)
        blocks.push_back(block(15, i < 11));
    const auto pages = paginate(blocks, PAGE);
    EXPECT_EQ(pages.size(), 3u);
    expect_well_laid_out(blocks, pages);
}

TEST(Pagination, MadeUpDocumentsOfHeadingsParagraphsAndTables) {
    std::mt19937 random(20270103);
    for (int document = 0; document < 200; ++document) {
        std::vector<LayoutBlock> blocks;
        const int sections = 1 + static_cast<int>(random() % 12);
        for (int s = 0; s < sections; ++s) {
            blocks.push_back({4.0 + static_cast<double>(random() % 4), true, random() % 5 == 0, -1});
            for (int line = static_cast<int>(random() % 6); line > 0; --line)
                blocks.push_back(block(3.0 + static_cast<double>(random() % 2)));
            if (random() % 2 == 0) {
                const long header = static_cast<long>(blocks.size());
                blocks.push_back(block(6.0 + static_cast<double>(random() % 10), true));
                for (int row = static_cast<int>(random() % 60); row > 0; --row) {
                    // Now and then a load row kept with the row after it; rarely a row taller than a page.
                    const bool load = random() % 7 == 0;
                    const double height =
                        random() % 97 == 0 ? 130.0 : 2.0 + static_cast<double>(random() % 30);
                    blocks.push_back(block(load ? 4.0 : height, load, header));
                }
            }
        }
        SCOPED_TRACE("document " + std::to_string(document));
        expect_well_laid_out(blocks, paginate(blocks, PAGE));
    }
}

TEST(Pagination, NoBlocksNoPages) {
    EXPECT_TRUE(paginate({}, PAGE).empty());
}
