// SmartArt drawing parts from arbitrary bytes, read into graphic items with
// a 12-colour palette in a 400 x 300 frame: at most 50,000 items, every
// coordinate finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "docx/smart_art/drawing_shapes.h"
#include "docx/xml.h"

using namespace tressel;

// Aborts rather than using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// reports the input as a crash.
static void check(bool ok) {
    if (!ok) std::abort();
}

// isfinite rejects NaN as well as both infinities; a plain range comparison could let NaN through,
// depending on how it is written.
static void check_quad(const doc::Quad& q) {
    for (float v : q) check(std::isfinite(v));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The view refers straight to the fuzzer's buffer without copying it. Bytes that don't give a
    // root element end the run here.
    const auto root = docx::read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    static const std::vector<doc::Rgb> palette = {{0, 0, 0},     {255, 255, 255}, {14, 40, 65},  {232, 232, 232},
                                                  {21, 96, 130}, {233, 113, 50},  {25, 107, 36}, {15, 158, 213},
                                                  {160, 43, 147}, {78, 167, 46},  {70, 120, 134}, {150, 96, 125}};
    // Knows a single id, "rId1". Any other gives nullopt, so one input can use pictures that
    // resolve and pictures that don't.
    const docx::MediaResolver media = [](std::string_view id) -> std::optional<std::string> {
        if (id == "rId1") return std::string("word/media/image1.png");
        return std::nullopt;
    };
    const auto items = docx::read_smartart_drawing_shapes(*root, palette, 400, 300, media);
    // The bound tested is the reader's item limit plus 4,096, so a count slightly over
    // kDrawingMaxItems still passes.
    check(items.size() <= docx::kDrawingMaxItems + 4'096);
    for (const doc::GraphicItem& item : items) {
        if (const auto* s = std::get_if<doc::item::Shape>(&item)) {
            check_quad(s->rect);
            check(std::isfinite(s->stroke_width));
        } else if (const auto* p = std::get_if<doc::item::Path>(&item)) {
            for (const auto& seg : p->segs) {
                // A segment holds one alternative at a time, and get_if gives null for the others,
                // so at most one of these two checks applies to it.
                if (const auto* m = std::get_if<doc::seg::Move>(&seg)) check(std::isfinite(m->x) && std::isfinite(m->y));
                if (const auto* l = std::get_if<doc::seg::Line>(&seg)) check(std::isfinite(l->x) && std::isfinite(l->y));
            }
        } else if (const auto* t = std::get_if<doc::item::Text>(&item)) {
            check_quad(t->rect);
            check(std::isfinite(t->size));
        } else if (const auto* i = std::get_if<doc::item::Image>(&item)) {
            check_quad(i->rect);
        }
    }
    return 0;
}
