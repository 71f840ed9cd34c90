/*
 * Reads the records of an HWP 3 drawing one after another and builds model shapes from them. A
 * record passes through two steps: read_record takes its bytes from the cursor into a
 * DrawingRecord, and convert_record turns that into a ShapeObject. build_tree then places the
 * shape by the record's link flags. No total length of a record is read, so a wrong size for one
 * kind would misplace the records after it. The text of a text box goes back through the paragraph
 * reader with a copy of the caller's list context. An error in one record ends the whole drawing.
 */
#include "parser/hwp3/drawings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/warnings.h"

namespace drel::hwp3 {

namespace {

constexpr size_t kObjectHeaderSize = 48;
constexpr size_t kStyleSize = 44;
// Bits of the word at offset 40 of the style. The first three announce a block of 32, 28 or 278
// bytes behind the style; kHasTextBox asks for a text box even when no paragraph was read.
constexpr uint32_t kRotationBlock = 0x20000;
constexpr uint32_t kSecondBlock = 0x10000;
constexpr uint32_t kPathBlock = 0x40000;
constexpr uint32_t kHasTextBox = 0x80000;

// Out of line: inlined into the callers' returns, it trips GCC 12's false
// maybe-uninitialized warning on the error's strings.
[[gnu::noinline]] std::unexpected<Hwp3Error> parse_error(std::string text) {
    return std::unexpected(Hwp3Error{Hwp3Error::ParseError{std::move(text)}});
}

// The fields of one object record that reach the model.
struct DrawingRecord {
    uint16_t kind = 0;
    // Value 2: the object's children follow directly. Value 1: a sibling follows, after those
    // children if there are any.
    uint16_t link_flags = 0;
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    uint32_t line_attr = 0, line_color = 0, line_width = 0;
    uint32_t fill_color = 0, fill_pattern_type = 0, fill_pattern_color = 0;
    uint32_t margin_h = 0, margin_v = 0;
    uint32_t block_flags = 0;
    bool has_rotation = false;
    // rotation_angle takes entries 2 to 5 as two x, y points; the others have no effect.
    std::array<int32_t, 8> rotation{};
    // This is a view, not a copy, so the cursor's data must outlive the record.
    std::span<const uint8_t> text;  // paragraph-list bytes of a text box
};

// A u32 length through the guard, then its bytes.
Result<std::span<const uint8_t>> length_block(Cursor& c) {
    auto n = c.u32();
    if (!n) return std::unexpected(n.error());
    return c.counted_bytes(*n);
}

// n points of 8 bytes and `extra` bytes per point, the count guarded first.
Status skip_points(Cursor& c, size_t extra) {
    // For n = 3 and extra = 1 this takes 4 + 4 + 4 + 24 + 3 = 39 bytes.
    auto head = c.bytes(4);
    if (!head) return std::unexpected(head.error());
    auto n = c.u32();
    if (!n) return std::unexpected(n.error());
    if (auto ok = check_hwp3_record_count(*n); !ok) return ok;
    if (auto tail = c.bytes(4); !tail) return std::unexpected(tail.error());
    if (auto points = c.bytes(size_t{*n} * 8); !points) return std::unexpected(points.error());
    if (extra)
        if (auto bytes = c.bytes(size_t{*n} * extra); !bytes) return std::unexpected(bytes.error());
    return {};
}

// Leaves the cursor on the first byte of the next record. Parts the model does not use are
// therefore still taken from the cursor, with the size that belongs to the flag or kind.
Result<DrawingRecord> read_record(Cursor& c) {
    auto head = c.bytes(kObjectHeaderSize + kStyleSize);
    if (!head) return std::unexpected(head.error());
    DrawingRecord r;
    const auto h = *head;
    r.kind = field<uint16_t>(h, 4);
    r.link_flags = field<uint16_t>(h, 6);
    r.x = field<int32_t>(h, 8);
    r.y = field<int32_t>(h, 12);
    r.width = field<uint32_t>(h, 16);
    r.height = field<uint32_t>(h, 20);
    const auto s = h.subspan(kObjectHeaderSize);
    r.line_attr = field<uint32_t>(s, 0);
    r.line_color = field<uint32_t>(s, 12);
    r.line_width = field<uint32_t>(s, 16);
    r.fill_color = field<uint32_t>(s, 20);
    r.fill_pattern_type = field<uint32_t>(s, 24);
    r.fill_pattern_color = field<uint32_t>(s, 28);
    r.margin_h = field<uint32_t>(s, 32);
    r.margin_v = field<uint32_t>(s, 36);
    r.block_flags = field<uint32_t>(s, 40);
    // The optional blocks come in this order whatever their flags' order.
    if (r.block_flags & kRotationBlock) {
        auto b = c.bytes(32);
        if (!b) return std::unexpected(b.error());
        for (size_t k = 0; k < 8; ++k) r.rotation[k] = field<int32_t>(*b, 4 * k);
        r.has_rotation = true;
    }
    if (r.block_flags & kSecondBlock)
        if (auto b = c.bytes(28); !b) return std::unexpected(b.error());
    if (r.block_flags & kPathBlock)
        if (auto b = c.bytes(278); !b) return std::unexpected(b.error());
    // What follows the optional blocks depends on the kind alone; only a text box (6) keeps any of
    // it.
    switch (r.kind) {
        case 1: case 4: if (auto b = c.bytes(12); !b) return std::unexpected(b.error()); break;
        case 2: case 3: case 9: if (auto b = c.bytes(8); !b) return std::unexpected(b.error()); break;
        case 8: if (auto b = c.bytes(24); !b) return std::unexpected(b.error()); break;
        case 5: case 7: if (auto ok = skip_points(c, 0); !ok) return std::unexpected(ok.error()); break;
        case 10: case 11: if (auto ok = skip_points(c, 1); !ok) return std::unexpected(ok.error()); break;
        case 6: {
            if (auto b = c.bytes(4); !b) return std::unexpected(b.error());
            auto text = length_block(c);
            if (!text) return std::unexpected(text.error());
            r.text = *text;
            break;
        }
        default:  // containers and unknown kinds: two length blocks
            for (int k = 0; k < 2; ++k)
                if (auto b = length_block(c); !b) return std::unexpected(b.error());
            break;
    }
    return r;
}

// The direction from the second to the third rotation point, in whole degrees. atan2 gives -180 to
// 180, so negative results are turned by 360: dx = 0, dy = -100 gives -90 and then 270. The
// differences are taken as doubles because two int32 values far apart would overflow. Equal points
// have no direction and give 0.
int16_t rotation_angle(const DrawingRecord& r) {
    if (!r.has_rotation) return 0;
    const double dx = double(r.rotation[4]) - double(r.rotation[2]);
    const double dy = double(r.rotation[5]) - double(r.rotation[3]);
    if (dx == 0 && dy == 0) return 0;
    double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360;
    return static_cast<int16_t>(std::clamp(std::round(angle), -32768.0, 32767.0));
}

// The same kinds that reach the default branch in read_record; a kind given its own layout there
// has to leave this range too.
bool is_group(uint16_t kind) { return kind == 0 || kind >= 12; }

// Makes one shape without its children, which build_tree adds later. Text is parsed before the
// extent is checked, so an error in the text is the one reported when both fail.
Result<model::ShapeObject> convert_record(const DrawingRecord& r, ListContext& ctx) {
    std::vector<model::HwpParagraph> paras;
    if (r.kind == 6 && !r.text.empty()) {
        Cursor text(r.text);
        ListContext inner = ctx;  // same lists and nesting count, a page-less width
        inner.left_margin = 0;
        inner.text_width = static_cast<int32_t>(kMaxDrawingExtent);
        auto read = parse_nested_hwp3_paragraphs(text, inner);
        if (!read) return std::unexpected(read.error());
        paras = std::move(*read);
    }
    // Checked before the multiplication by 4: 0x3FFFFFFF becomes 0xFFFFFFFC, while 0x40000000
    // would wrap to 0.
    if (r.width > kMaxDrawingExtent || r.height > kMaxDrawingExtent)
        return parse_error("Drawing extent exceeds HWPUNIT range");
    model::CommonObjAttr common;
    common.width = r.width * 4;
    common.height = r.height * 4;
    model::ShapeComponent comp;
    // Multiplied as unsigned because signed overflow is undefined. Negative offsets still come out
    // right: -10 becomes -40.
    comp.offset_x = static_cast<int32_t>(static_cast<uint32_t>(r.x) * 4u);
    comp.offset_y = static_cast<int32_t>(static_cast<uint32_t>(r.y) * 4u);
    comp.org_width = comp.cur_width = common.width;
    comp.org_height = comp.cur_height = common.height;
    comp.rotation = rotation_angle(r);
    // A group carries only placement and component; line, fill and text of its record are dropped.
    if (is_group(r.kind)) {
        model::GroupShape g;
        g.common = common;
        comp.ctrl_id = model::make_ctrl_id("$con");
        g.component = comp;
        return model::ShapeObject{std::move(g)};
    }
    model::DrawingObjAttr d;
    d.line.color = r.line_color;
    d.line.width = static_cast<int32_t>(r.line_width * 4u);
    // A line with a width but zero in the low six attribute bits gets 1 there, and the other bits
    // stay as they are.
    d.line.attr = ((r.line_attr & 0x3F) == 0 && r.line_width != 0) ? (r.line_attr | 1) : r.line_attr;
    d.fill.fill_type = model::FillType::Solid;
    // Values with a nonzero top byte lose it, and white stands in when nothing else is left:
    // 0x01123456 gives 0x123456, 0x01000000 gives 0xFFFFFF.
    const uint32_t colour = r.fill_color < 0x01000000 ? r.fill_color
                            : (r.fill_color & 0xFFFFFF) ? (r.fill_color & 0xFFFFFF)
                                                        : 0xFFFFFF;
    d.fill.solid = model::SolidFill{colour, r.fill_pattern_color, static_cast<int32_t>(r.fill_pattern_type)};
    // Paragraphs make a text box even without the flag, and the flag makes one even without
    // paragraphs.
    if ((r.block_flags & kHasTextBox) || !paras.empty()) {
        model::DrawText t;
        t.paragraphs = std::move(paras);
        const auto mh = static_cast<int16_t>(static_cast<uint16_t>(r.margin_h) * 4);
        const auto mv = static_cast<int16_t>(static_cast<uint16_t>(r.margin_v) * 4);
        t.margins = {mh, mh, mv, mv};
        d.text_box = std::move(t);
    }
    // Completes a shape of the given type. It moves d away, so it can serve only one call per
    // record; the component travels inside the drawing attributes here, not beside them as in a
    // group.
    auto shape = [&]<class T>(T v, const char* id) {
        v.common = common;
        d.component = comp;
        d.component.ctrl_id = model::make_ctrl_id(id);
        v.drawing = std::move(d);
        return model::ShapeObject{std::move(v)};
    };
    switch (r.kind) {
        case 1: return shape(model::LineShape{}, "$lin");
        case 3: case 8: return shape(model::EllipseShape{}, "$ell");
        case 4: case 9: return shape(model::ArcShape{}, "$arc");
        case 5: case 11: return shape(model::PolygonShape{}, "$pol");
        case 7: case 10: return shape(model::CurveShape{}, "$cur");
        default: return shape(model::RectangleShape{}, "$rec");  // 2 and text boxes (6)
    }
}

// One sibling list being read, and the object whose children it holds.
struct OpenList {
    std::vector<model::ShapeObject> objects;
    std::optional<model::ShapeObject> parent;  // absent for the root list
    // The parent's link flags, kept because its sibling bit matters only once its children are
    // done.
    uint16_t parent_link = 0;
};

// Reads the root sibling list and every list under it. The tree is walked
// with a stack of open lists rather than by recursion: a drawing 257 levels
// deep inside each of 32 nested text boxes costs no call stack.
Result<std::vector<model::ShapeObject>> build_tree(Cursor& c, ListContext& ctx) {
    // open[0] is the root list and has no parent; each later entry holds the object that opened
    // it. Example: A (flags 2), B (1), C (0). A opens a list, B and C join it, C ends it; A takes
    // both as children and joins the root list, which ends as well because A has no sibling bit.
    std::vector<OpenList> open(1);
    for (;;) {
        auto rec = read_record(c);
        if (!rec) return std::unexpected(rec.error());
        auto obj = convert_record(*rec, ctx);
        if (!obj) return std::unexpected(obj.error());
        // The root list counts in open.size(), so the check passes up to 256 entries and lets 256
        // lists stand below the root.
        if (rec->link_flags & 2) {
            // Its children follow as a list of their own, one level deeper.
            if (open.size() > static_cast<size_t>(kMaxDrawingNesting))
                return parse_error(fmt::format("Drawing object nesting exceeds {} levels", kMaxDrawingNesting));
            // The object waits here and joins its own sibling list only when its children are
            // complete.
            open.push_back(OpenList{{}, std::move(*obj), rec->link_flags});
            continue;
        }
        open.back().objects.push_back(std::move(*obj));
        if (rec->link_flags & 1) continue;
        // The list ends; so do the lists of parents that have no next sibling.
        for (;;) {
            if (open.size() == 1) return std::move(open.front().objects);
            // Moved out before pop_back destroys the entry; after that, open.back() is the list
            // the parent belongs to.
            OpenList done = std::move(open.back());
            open.pop_back();
            model::ShapeObject parent = std::move(*done.parent);
            // Only a group can hold children. Another shape stays in the tree, but its children
            // are dropped with a warning.
            if (auto* g = parent.get_if<model::GroupShape>())
                g->children = std::move(done.objects);
            else
                base::warn("HWP3 그리기 객체에서 컨테이너가 아닌 도형이 자식을 가짐");
            open.back().objects.push_back(std::move(parent));
            // The parent has a next sibling, so the next record continues the list that is now on
            // top.
            if (done.parent_link & 1) break;
        }
    }
}

}  // namespace

// The 28-byte head comes first, with a further 605 bytes when its first word is above 24. The word
// at offset 8 is tested for zero only; how many records are read follows from their link flags.
Result<model::ShapeObject> parse_hwp3_drawing(Cursor& c, ListContext& ctx) {
    auto head = c.bytes(28);
    if (!head) return std::unexpected(head.error());
    if (field<uint32_t>(*head, 0) > 24)
        if (auto ext = c.bytes(605); !ext) return std::unexpected(ext.error());
    if (field<uint32_t>(*head, 8) == 0) return parse_error("Drawing object has 0 objects");
    auto roots = build_tree(c, ctx);
    if (!roots) return std::unexpected(roots.error());
    if (roots->empty()) return parse_error("Failed to parse any root drawing objects");
    if (roots->size() == 1) return std::move(roots->front());
    // Several roots need one object to hold them. This group has no record behind it, so its
    // placement keeps the model's defaults.
    model::GroupShape group;
    group.component.ctrl_id = model::make_ctrl_id("$con");
    group.children = std::move(*roots);
    return model::ShapeObject{std::move(group)};
}

}  // namespace drel::hwp3
