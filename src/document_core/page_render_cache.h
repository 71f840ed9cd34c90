#pragma once
// The pages a document core has drawn, kept for drawing them again: per page
// the render tree (with the lookup map of inline positions built with it).
// Anything that changes the pages or how they are drawn empties it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "renderer/layout/render_tree.h"

namespace drel::core {

class PageRenderCache {
public:
    // Exclusive use of the cache for one render. Taking the cache while it is
    // taken is a programming error (the core never re-enters it) and throws
    // std::logic_error.
    class Borrow {
    public:
        explicit Borrow(PageRenderCache& cache);
        ~Borrow();
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;

        // The kept tree of a page, or null.
        const layout::RenderTree* find(uint32_t page) const;
        // Keeps the tree of a page (replacing an older one) and returns it.
        const layout::RenderTree& keep(uint32_t page, layout::RenderTree tree);

    private:
        PageRenderCache& cache_;
    };

    Borrow take() { return Borrow(*this); }
    // Drops every kept page.
    void clear();
    // The number of pages kept.
    size_t kept() const;

    // The most pages kept at once: a page kept beyond it drops the page kept
    // longest ago, so drawing every page of a long document once holds no
    // more than these trees.
    static constexpr size_t kKeptPages = 8;

private:
    std::vector<std::optional<layout::RenderTree>> pages_;
    std::deque<uint32_t> order_;  // the kept pages, oldest first
    bool taken_ = false;
};

}  // namespace drel::core
