/*
 * Keeps recently drawn render trees in slots indexed by page, with a queue that decides which one
 * goes next. All changes to them run under a Borrow, whose flag turns nested use into an
 * exception.
 */
#include "document_core/page_render_cache.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace drel::core {

PageRenderCache::Borrow::Borrow(PageRenderCache& cache) : cache_(cache) {
    // Throwing before the flag is set leaves it to the Borrow that holds it, as no destructor runs
    // for this one.
    if (cache_.taken_) throw std::logic_error("the page render cache is already taken");
    cache_.taken_ = true;
}

PageRenderCache::Borrow::~Borrow() { cache_.taken_ = false; }

const layout::RenderTree* PageRenderCache::Borrow::find(uint32_t page) const {
    if (page >= cache_.pages_.size() || !cache_.pages_[page]) return nullptr;
    return &*cache_.pages_[page];
}

const layout::RenderTree& PageRenderCache::Borrow::keep(uint32_t page, layout::RenderTree tree) {
    auto& pages = cache_.pages_;
    // Widened before adding, so the largest page number cannot wrap to size 0.
    if (page >= pages.size()) pages.resize(size_t{page} + 1);
    // Replacing a kept tree leaves the page's place in the queue as it was.
    if (!pages[page]) {
        cache_.order_.push_back(page);
        if (cache_.order_.size() > kKeptPages) {
            pages[cache_.order_.front()].reset();
            cache_.order_.pop_front();
        }
    }
    return pages[page].emplace(std::move(tree));
}

void PageRenderCache::clear() {
    // Throws while a Borrow is alive, so trees in use are not dropped.
    Borrow guard(*this);
    pages_.clear();
    order_.clear();
}

size_t PageRenderCache::kept() const {
    return static_cast<size_t>(std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p.has_value(); }));
}

}  // namespace drel::core
