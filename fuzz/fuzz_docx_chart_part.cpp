// Chart parts drawn from arbitrary bytes: the element tree of the bytes
// drawn at 400 x 300 points with a budget of 200,000 items and path
// segments. The drawing stays within its budget and every coordinate and
// size it gives is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "docx/read/chart/chart_part_reader.h"
#include "docx/read/chart/render_context.h"
#include "docx/xml.h"

using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

static void finite(float v) { check(std::isfinite(v)); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    constexpr uint64_t kBudget = 200'000;
    const ChartItems drawn = read_chart_part(*root, chart_builtin_colors(), 400, 300, kBudget);
    uint64_t spent = 0;
    for (const auto& item : drawn.items) {
        ++spent;
        if (const auto* p = std::get_if<tressel::doc::item::Path>(&item)) {
            spent += p->segs.size();
            finite(p->stroke_width);
            for (const auto& s : p->segs) {
                if (const auto* m = std::get_if<tressel::doc::seg::Move>(&s)) finite(m->x), finite(m->y);
                if (const auto* l = std::get_if<tressel::doc::seg::Line>(&s)) finite(l->x), finite(l->y);
                if (const auto* c = std::get_if<tressel::doc::seg::Cubic>(&s))
                    finite(c->x1), finite(c->y1), finite(c->x2), finite(c->y2), finite(c->x), finite(c->y);
            }
        } else if (const auto* sh = std::get_if<tressel::doc::item::Shape>(&item)) {
            for (float v : sh->rect) finite(v);
            finite(sh->stroke_width);
        } else if (const auto* t = std::get_if<tressel::doc::item::Text>(&item)) {
            for (float v : t->rect) finite(v);
            finite(t->size);
        }
    }
    check(spent <= kBudget);
    return 0;
}
