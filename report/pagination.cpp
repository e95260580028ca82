#include "pagination.h"

#include <utility>

namespace {
// Heights add up in floating point: a block that ends within this of the page's end is on its page.
constexpr double SLACK = 1e-6;

class Pages {
public:
    Pages(const std::vector<LayoutBlock>& blocks, double page_height)
        : blocks_(blocks), page_height_(page_height) {}

    [[nodiscard]] bool current_empty() const { return pages_.empty() || pages_.back().empty(); }
    [[nodiscard]] bool fits(double height) const { return used_ + height <= page_height_ + SLACK; }
    [[nodiscard]] bool fits_fresh(double height) const { return height <= page_height_ + SLACK; }

    void new_page() {
        if (!pages_.empty() && pages_.back().empty())
            return;
        pages_.emplace_back();
        used_ = 0.0;
    }

    // A fresh page for `index`, with its table's header above it.
    void break_before(std::size_t index) {
        new_page();
        const long header = blocks_[index].repeat;
        if (header >= 0 && static_cast<std::size_t>(header) < index)
            place(static_cast<std::size_t>(header), true);
    }

    void place(std::size_t index, bool repeated = false) {
        if (pages_.empty())
            pages_.emplace_back();
        const double top = used_;
        pages_.back().push_back({index, top, repeated});
        used_ += blocks_[index].height;
        // Taller than the rest of a page (only where it starts one): on over the next pages.
        for (int k = 1; used_ > page_height_ + SLACK; ++k) {
            pages_.emplace_back();
            pages_.back().push_back({index, top - k * page_height_, repeated});
            used_ -= page_height_;
        }
    }

    std::vector<LaidOutPage> take() { return std::move(pages_); }

private:
    const std::vector<LayoutBlock>& blocks_;
    double page_height_;
    std::vector<LaidOutPage> pages_;
    double used_ = 0.0;
};
} // namespace

std::vector<LaidOutPage> paginate(const std::vector<LayoutBlock>& blocks, double page_height) {
    Pages pages(blocks, page_height);
    for (std::size_t i = 0; i < blocks.size();) {
        // The chain of blocks kept together: this one and each after a "keep with next".
        std::size_t last = i;
        double chain = blocks[i].height;
        while (blocks[last].keep_with_next && last + 1 < blocks.size()) {
            ++last;
            chain += blocks[last].height;
        }
        const LayoutBlock& first = blocks[i];
        const double header = first.repeat >= 0 && static_cast<std::size_t>(first.repeat) < i
                                  ? blocks[static_cast<std::size_t>(first.repeat)].height
                                  : 0.0;
        if (!pages.current_empty()) {
            const bool whole_chain_moves = !pages.fits(chain) && pages.fits_fresh(header + chain);
            if (first.page_break_before || whole_chain_moves || !pages.fits(first.height))
                pages.break_before(i);
        }
        pages.place(i);
        // The rest of a chain that fits no page whole: block by block.
        for (std::size_t k = i + 1; k <= last; ++k) {
            if (!pages.fits(blocks[k].height) && !pages.current_empty())
                pages.break_before(k);
            pages.place(k);
        }
        i = last + 1;
    }
    return pages.take();
}
