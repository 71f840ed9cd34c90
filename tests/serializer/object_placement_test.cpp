// Placements of floating and inline objects written as HWP 5 and read back:
// every kind that shares the object control header (tables, pictures,
// drawing objects, text boxes, equations, OLE objects) comes back with the
// placement it was given, and the page draws as before.
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "document_core/editing_fixtures.h"
#include "document_core/hwp5_export.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"
#include "parser/hwp5.h"

namespace drel::core {
namespace {

using model::HorzAlign;
using model::HorzRelTo;
using model::SizeRelTo;
using model::TextWrap;
using model::VertAlign;
using model::VertRelTo;

using testing::text_paragraph;

// One row of the table below. Rows are filled by position, so a field inserted in the middle
// shifts the values after it in every row. The two size fields come last and have defaults, which
// lets the rows with absolute sizes leave them out.
struct Placement {
    const char* name;
    bool treat_as_char;
    TextWrap wrap;
    VertRelTo vert_rel_to;
    VertAlign vert_align;
    HorzRelTo horz_rel_to;
    HorzAlign horz_align;
    // Signed, because rows also move objects up and left, such as -1200 and -800 from the bottom
    // right of the page.
    int32_t vertical_offset, horizontal_offset;
    bool flow_with_text, allow_overlap;
    uint8_t text_flow;
    SizeRelTo width_rel_to = SizeRelTo::Absolute, height_rel_to = SizeRelTo::Absolute;
};

// The relative-to, alignment, wrap and offset combinations a document sets
// (the first: a table set in front of the text at its paragraph's top, as
// a form's title box is).
const Placement kPlacements[] = {
    {"in front, paragraph and column", false, TextWrap::InFrontOfText, VertRelTo::Para, VertAlign::Top,
     HorzRelTo::Column, HorzAlign::Left, 0, 14360, true, false, 0},
    {"in front, page, bottom right, offsets up and left", false, TextWrap::InFrontOfText, VertRelTo::Page,
     VertAlign::Bottom, HorzRelTo::Page, HorzAlign::Right, -1200, -800, false, true, 0},
    {"behind, paper", false, TextWrap::BehindText, VertRelTo::Paper, VertAlign::Top, HorzRelTo::Paper,
     HorzAlign::Left, 3000, 4000, false, false, 0},
    {"behind, paragraph, centred", false, TextWrap::BehindText, VertRelTo::Para, VertAlign::Center,
     HorzRelTo::Para, HorzAlign::Center, 700, 0, true, false, 0},
    {"top and bottom, paragraph, offset down", false, TextWrap::TopAndBottom, VertRelTo::Para, VertAlign::Top,
     HorzRelTo::Column, HorzAlign::Center, 1500, 0, true, false, 0},
    {"top and bottom, page, inside", false, TextWrap::TopAndBottom, VertRelTo::Page, VertAlign::Inside,
     HorzRelTo::Page, HorzAlign::Inside, 0, 600, false, false, 0},
    {"square, paragraph, right side flow", false, TextWrap::Square, VertRelTo::Para, VertAlign::Top,
     HorzRelTo::Column, HorzAlign::Right, 300, 0, true, false, 2},
    {"square, paper, outside, left side flow", false, TextWrap::Square, VertRelTo::Paper, VertAlign::Outside,
     HorzRelTo::Paper, HorzAlign::Outside, 500, 500, false, true, 1},
    {"tight, paragraph, negative offset", false, TextWrap::Tight, VertRelTo::Para, VertAlign::Top, HorzRelTo::Para,
     HorzAlign::Left, -400, 2000, true, false, 3},
    {"through, page, centred", false, TextWrap::Through, VertRelTo::Page, VertAlign::Center, HorzRelTo::Column,
     HorzAlign::Center, 0, 0, false, false, 0},
    {"as a character", true, TextWrap::TopAndBottom, VertRelTo::Para, VertAlign::Top, HorzRelTo::Para,
     HorzAlign::Left, 0, 0, true, false, 0},
    {"sized by the column and the page", false, TextWrap::TopAndBottom, VertRelTo::Para, VertAlign::Top,
     HorzRelTo::Column, HorzAlign::Left, 0, 0, true, false, 0, SizeRelTo::Column, SizeRelTo::Page},
    {"sized by the paragraph and the paper", false, TextWrap::InFrontOfText, VertRelTo::Page, VertAlign::Top,
     HorzRelTo::Page, HorzAlign::Left, 0, 0, false, false, 0, SizeRelTo::Para, SizeRelTo::Paper},
    {"height from the paragraph", false, TextWrap::TopAndBottom, VertRelTo::Para, VertAlign::Top,
     HorzRelTo::Column, HorzAlign::Left, 0, 0, true, false, 0, SizeRelTo::Absolute, SizeRelTo::Para},
};

// Turns a row into a full attribute set. What a row does not give (size, stacking order, margins,
// id, description) gets fixed, recognisable values, so that a loss of one of them on the way
// through the file can show up in differences() too.
model::CommonObjAttr placed(const Placement& p) {
    model::CommonObjAttr c;
    c.treat_as_char = p.treat_as_char;
    c.text_wrap = p.wrap;
    c.vert_rel_to = p.vert_rel_to;
    c.vert_align = p.vert_align;
    c.horz_rel_to = p.horz_rel_to;
    c.horz_align = p.horz_align;
    c.vertical_offset = p.vertical_offset;
    c.horizontal_offset = p.horizontal_offset;
    c.flow_with_text = p.flow_with_text;
    c.allow_overlap = p.allow_overlap;
    c.text_flow = p.text_flow;
    c.width_rel_to = p.width_rel_to;
    c.height_rel_to = p.height_rel_to;
    // A relative size is in hundredths of a percent.
    c.width = p.width_rel_to == SizeRelTo::Absolute ? 14000 : 4000;
    // The number alone does not tell the size: with a relative height 1000 means 10 percent, as
    // 4000 means 40 percent for a relative width, so both have to be read together with their
    // rel_to field.
    c.height = p.height_rel_to == SizeRelTo::Absolute ? 5000 : 1000;
    c.z_order = 4;
    // Four different values, so that two sides swapped by the writer or the reader do not compare
    // equal.
    c.margins = {283, 141, 200, 400};
    c.instance_id = 0x12345678;
    c.description = "object";
    return c;
}

// Original and current size are set equal, which describes an object that has not been scaled.
model::ShapeComponent component_of(const model::CommonObjAttr& c) {
    model::ShapeComponent sc;
    sc.org_width = sc.cur_width = c.width;
    sc.org_height = sc.cur_height = c.height;
    return sc;
}

// A table of a single cell that takes the table's own width and height, so that the placement of
// the whole is what varies between the cases.
model::Control table(const model::CommonObjAttr& c) {
    model::HwpTable t;
    t.common = c;
    t.rows = t.cols = 1;
    t.padding = {510, 510, 141, 141};
    for (size_t k = 0; k < 4; ++k) t.outer_margin[k] = int16_t(c.margins[k]);  // as the readers hold them
    model::HwpCell cell;
    cell.row_span = cell.col_span = 1;
    cell.width = c.width;
    cell.height = c.height;
    cell.paragraphs.push_back(text_paragraph("cell"));
    t.cells.push_back(std::move(cell));
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

// No image bytes are attached: the placement and the box are what is compared, and both exist
// without them.
model::Control picture(const model::CommonObjAttr& c) {
    model::Picture pic;
    pic.common = c;
    pic.component = component_of(c);
    return model::Control::make<model::ControlKind::Picture>(std::move(pic));
}

// Serves two of the tested kinds. The text box is added to the same rectangle, so the plain and
// the text-holding case differ in their content and not in outline or placement.
model::Control rectangle(const model::CommonObjAttr& c, bool with_text) {
    model::RectangleShape r;
    r.common = c;
    r.drawing.component = component_of(c);
    r.drawing.line.color = 0x000000;
    r.drawing.line.width = 30;
    // The corners run clockwise from the top left, x[k] belonging to y[k]: for the absolute size
    // (0, 0), (14000, 0), (14000, 5000), (0, 5000).
    r.x = {0, int32_t(c.width), int32_t(c.width), 0};
    r.y = {0, 0, int32_t(c.height), int32_t(c.height)};
    if (with_text) {
        model::DrawText box;
        box.margins = {283, 283, 283, 283};
        box.max_width = c.width;
        box.paragraphs.push_back(text_paragraph("box"));
        r.drawing.text_box = std::move(box);
    }
    return model::Control::make<model::ControlKind::Shape>(model::ShapeObject{r});
}

model::Control equation(const model::CommonObjAttr& c) {
    model::Equation e;
    e.common = c;
    e.script = "a over b";
    e.font_size = 1000;
    e.baseline = 70;
    return model::Control::make<model::ControlKind::Equation>(std::move(e));
}

// The extents repeat the placed size, so the embedded object and its frame agree in their
// proportions.
model::Control ole(const model::CommonObjAttr& c) {
    model::OleShape o;
    o.drawing.component = component_of(c);
    o.object_kind = 1;
    o.extent_x = int32_t(c.width);
    o.extent_y = int32_t(c.height);
    model::ShapeObject s{model::Box<model::OleShape>(o)};
    // The attributes go in through common() of the finished wrapper, the same accessor common_of()
    // reads them back with.
    s.common() = c;
    return model::Control::make<model::ControlKind::Shape>(std::move(s));
}

// The pointer leads into the control, so it is valid while the document holding the control lives.
// A control of another kind gives null; drawing objects, text boxes and OLE objects all come
// through shape().
const model::CommonObjAttr* common_of(const model::Control& c) {
    if (const auto* t = c.table()) return &t->common;
    if (const auto* p = c.picture()) return &p->common;
    if (const auto* s = c.shape()) return &s->common();
    if (const auto* e = c.equation()) return &e->common;
    return nullptr;
}

// The placement fields that differ (the stored attribute word aside: the
// writer composes it from the fields).
std::string differences(const model::CommonObjAttr& a, const model::CommonObjAttr& b) {
    // An empty result means equal. Differences are gathered instead of stopping at the first, so
    // one failure message names each field that changed.
    std::string out;
    const auto check = [&](const char* name, auto x, auto y) {
        // The cast to a 64-bit integer lets flags, enums passed as int and signed or unsigned
        // sizes share one format: an offset lost on the way reads "vertical_offset: -400 vs 0; ".
        if (x != y) out += fmt::format("{}: {} vs {}; ", name, int64_t(x), int64_t(y));
    };
    check("treat_as_char", a.treat_as_char, b.treat_as_char);
    check("vert_rel_to", int(a.vert_rel_to), int(b.vert_rel_to));
    check("vert_align", int(a.vert_align), int(b.vert_align));
    check("horz_rel_to", int(a.horz_rel_to), int(b.horz_rel_to));
    check("horz_align", int(a.horz_align), int(b.horz_align));
    check("flow_with_text", a.flow_with_text, b.flow_with_text);
    check("allow_overlap", a.allow_overlap, b.allow_overlap);
    check("width_rel_to", int(a.width_rel_to), int(b.width_rel_to));
    check("height_rel_to", int(a.height_rel_to), int(b.height_rel_to));
    check("text_wrap", int(a.text_wrap), int(b.text_wrap));
    check("text_flow", a.text_flow, b.text_flow);
    check("vertical_offset", a.vertical_offset, b.vertical_offset);
    check("horizontal_offset", a.horizontal_offset, b.horizontal_offset);
    check("width", a.width, b.width);
    check("height", a.height, b.height);
    check("z_order", a.z_order, b.z_order);
    for (size_t k = 0; k < 4; ++k) check("margin", a.margins[k], b.margins[k]);
    check("instance_id", a.instance_id, b.instance_id);
    check("prevent_page_break", a.prevent_page_break, b.prevent_page_break);
    // Named without its values, because check() can print numbers only.
    if (a.description != b.description) out += "description; ";
    return out;
}

// What the document's pages show of the object and the text: every node an
// object control draws and every run of text, kind and box, in drawing order.
std::vector<std::string> drawn_boxes(DocumentCore& core) {
    std::vector<std::string> out;
    // Held in a std::function because the lambda calls itself for the children, which needs a name
    // with a known type.
    const std::function<void(const layout::RenderNode&)> walk = [&](const layout::RenderNode& n) {
        const bool shown = std::visit(
            [](const auto& payload) {
                using T = std::decay_t<decltype(payload)>;
                // An empty run puts nothing on the page, so it must not make two drawings differ.
                // For other payloads the type decides at compile time: those that can name a
                // source control count when they do, and the rest are passed over.
                if constexpr (std::is_same_v<T, layout::TextRunNode>) return !payload.text.empty();
                else if constexpr (requires { payload.source.control_index; })
                    return payload.source.control_index.has_value();
                else return false;
            },
            n.payload);
        // Boxes are written to a tenth of a unit, which absorbs tiny rounding differences between
        // two layouts when the strings are compared.
        if (shown)
            out.push_back(fmt::format("{} {:.1f} {:.1f} {:.1f} {:.1f}", layout::render_node_kind_name(n.kind()),
                                      n.bbox.x, n.bbox.y, n.bbox.width, n.bbox.height));
        // Children are visited even when their parent is not listed, since page, column and line
        // nodes hold the objects and the text.
        for (const auto& c : n.children) walk(c);
    };
    for (uint32_t page = 0; page < page_count(core); ++page) {
        auto tree = build_page_tree(core, page, false);
        // The page line keeps pages apart: an object that moves to the next page at the same
        // coordinates still changes the list.
        out.push_back(tree ? fmt::format("page {}", page) : fmt::format("page {} not laid out", page));
        if (tree) walk(tree->root);
    }
    return out;
}

// Runs 6 kinds through 14 placements, 84 round trips in all. Each one builds a document, saves it
// as HWP 5, loads the bytes and compares the attributes, the reported losses and, where nothing
// had to be replaced, the drawn boxes.
TEST(ObjectPlacement, EveryKindComesBackFromHwp5WhereItWasPlaced) {
    struct Kind {
        const char* name;
        // A plain function pointer is enough, because the two lambdas that fix with_text capture
        // nothing and so convert to one.
        model::Control (*make)(const model::CommonObjAttr&);
    };
    const Kind kinds[] = {
        {"table", table},
        {"picture", picture},
        {"rectangle", [](const model::CommonObjAttr& c) { return rectangle(c, false); }},
        {"text box", [](const model::CommonObjAttr& c) { return rectangle(c, true); }},
        {"equation", equation},
        {"OLE object", ole},
    };
    for (const auto& kind : kinds)
        for (const auto& p : kPlacements) {
            SCOPED_TRACE(fmt::format("{}, {}", kind.name, p.name));
            // Parsed anew for each case, because the model is moved into the core below and cannot
            // be used again.
            auto blank = parser::parse_hwp5(blank_document_bytes());
            ASSERT_TRUE(blank);
            model::HwpDocument doc = std::move(*blank);
            // This reference is good until doc is moved into load_model(); afterwards the object
            // is found by its indices, at and control.
            auto& paras = doc.sections[0].paragraphs;
            const model::CommonObjAttr want = placed(p);
            // The object in an empty paragraph of its own, with text around it.
            paras.push_back(text_paragraph("Text before the object, long enough to run over one line and onto "
                                           "a second one when it flows beside a narrow object like this one."));
            model::HwpParagraph host = text_paragraph("");
            // A control takes up eight character units in the paragraph's text, so the count has
            // to grow with the control that is added.
            host.char_count += 8;
            host.controls.push_back(kind.make(want));
            paras.push_back(std::move(host));
            // Taken before the following text is added, while the host is still the last
            // paragraph.
            const size_t at = paras.size() - 1, control = paras[at].controls.size() - 1;
            for (int i = 0; i < 3; ++i) paras.push_back(text_paragraph("Text after the object, set below or beside it."));
            // The paragraphs were changed directly in the model, so the section has to be told
            // about it before the save.
            doc.sections[0].mark_modified();
            auto core = load_model(std::move(doc), SourceFormat::Hwpx);
            ASSERT_TRUE(core);
            ::testing::internal::CaptureStderr();
            // Standard error is discarded here because the losses are checked through
            // written->losses. The capture ends before the next assertion, which could otherwise
            // leave the function with the capture still open.
            auto written = export_hwp(*core);
            (void)::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(written) << to_string(written.error());
            auto back = load_document(written->bytes);
            ASSERT_TRUE(back) << to_string(back.error());
            const auto& read = back->document.sections[0].paragraphs;
            // The two size checks come before the indexing, so a dropped paragraph or control
            // fails the case instead of reading past the end.
            ASSERT_GT(read.size(), at);
            ASSERT_GT(read[at].controls.size(), control);
            const model::CommonObjAttr* got = common_of(read[at].controls[control]);
            ASSERT_NE(got, nullptr);
            // Text run tight to an object or through it, and a height taken
            // from the column or the paragraph, have no code of their own:
            // they come back square and absolute, and the save says so.
            const bool close = p.wrap == TextWrap::Tight || p.wrap == TextWrap::Through;
            // The expected losses follow from the row: "height from the paragraph" sets this flag,
            // while "sized by the column and the page" does not, since a height relative to the
            // page is kept.
            const bool relative = p.height_rel_to == SizeRelTo::Column || p.height_rel_to == SizeRelTo::Para;
            model::CommonObjAttr expected = want;
            if (close) expected.text_wrap = TextWrap::Square;
            if (relative) expected.height_rel_to = SizeRelTo::Absolute;
            EXPECT_EQ(differences(expected, *got), "");
            std::string losses;
            // Losses about image rotation are left out. The others must match in number and text,
            // so an unexpected loss fails the case just as a missing one does.
            for (const auto& loss : written->losses)
                if (loss.kind != "image rotation") losses += loss.kind + "; ";
            EXPECT_EQ(losses, std::string(close ? "close text wrap; " : "") + (relative ? "relative height; " : ""));
            // Drawn where the source draws it, with the text around it.
            if (!close && !relative) {
                // Compared only where the placement survives whole; a replaced wrap or height may
                // well move the text.
                EXPECT_EQ(drawn_boxes(*core), drawn_boxes(*back));
            }
        }
}

}  // namespace
}  // namespace drel::core
