// The round-trip comparison: which changes of a document it reports, with
// which texts and paths, and which it leaves alone.
#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "model/model.h"
#include "serializer/hwpx/roundtrip_compare.h"

namespace drel::serializer::hwpx {
namespace {

using model::Control;
using model::ControlKind;
using model::HwpDocument;
using model::HwpParagraph;

// Built on new_empty(), which brings one line segment and no run, so the run added here is what
// prints as [(0,1)] in the wanted texts. Tests index line_segs[0] without a check, and the line
// segment tests count on that segment's default values as well.
HwpParagraph para(std::string text = "abc") {
    HwpParagraph p = HwpParagraph::new_empty();
    p.text = std::move(text);
    p.char_shapes.push_back({0, 1});
    return p;
}

// The paragraph list is copied into each section, so sections start out equal and an edit to one
// leaves its siblings alone. With sections = 0 the document has none, and p0() must not be called
// on it.
HwpDocument doc_with(std::vector<HwpParagraph> paragraphs, size_t sections = 1) {
    HwpDocument d;
    for (size_t s = 0; s < sections; ++s) {
        model::Section sec;
        sec.paragraphs = paragraphs;
        d.sections.push_back(std::move(sec));
    }
    return d;
}

// Cells keep their default row and column and the table its default counts. That is enough here,
// because the paths number cells by their place in the cell list, as in tbl.cell[2].
Control table_control(size_t cells = 1) {
    model::HwpTable t;
    for (size_t c = 0; c < cells; ++c) {
        model::HwpCell cell;
        cell.paragraphs.push_back(para("cell"));
        t.cells.push_back(std::move(cell));
    }
    return Control::make<ControlKind::Table>(std::move(t));
}

// The sizes go to the component's current size, which the comparison prints as curSz in the form
// 1000x500, not to the size held in the common object attributes.
Control picture_control(uint32_t w = 1000, uint32_t h = 500) {
    model::Picture pic;
    pic.component.cur_width = w;
    pic.component.cur_height = h;
    return Control::make<ControlKind::Picture>(std::move(pic));
}

Control bookmark_control() { return Control::make<ControlKind::Bookmark>(model::Bookmark{"mark"}); }

// text_box is an optional, so it has to be emplaced before a paragraph can be added. Paragraphs in
// it appear in paths under .tb.p[i].
Control rect_with_text_box(std::string text) {
    model::RectangleShape r;
    r.drawing.text_box.emplace();
    r.drawing.text_box->paragraphs.push_back(para(std::move(text)));
    return Control::make<ControlKind::Shape>(model::ShapeObject{std::move(r)});
}

// Keeps the order in which the comparison returns its differences. A wanted list therefore checks
// order and completeness too: an extra, missing or moved text fails the test.
std::vector<std::string> texts(const HwpDocument& e, const HwpDocument& a) {
    std::vector<std::string> out;
    for (const auto& d : compare_roundtrip_documents(e, a)) out.push_back(fmt_ir_difference(d));
    return out;
}

using Edit = std::function<void(HwpDocument&)>;
// Returns a reference into the document, so edits through it change that document. The document
// needs at least one section with one paragraph.
HwpParagraph& p0(HwpDocument& d) { return d.sections[0].paragraphs[0]; }

// One change applied to the actual side of an otherwise equal pair, and
// every text the comparison gives for it.
TEST(RoundTripCompare, EdgeCases) {
    // An empty want is a real expectation: the edit must bring no difference at all.
    struct Case {
        std::string name;
        std::vector<Control> controls;  // of paragraph 0 on both sides
        Edit edit;
        std::vector<std::string> want;
    };
    // The texts show how a path grows: section and paragraph index, then /ctrl[i] followed
    // directly by the kind name (tbl, pic), then steps such as .cell[2], .caption or .p[0].
    const std::vector<Case> cases = {
        {"equal documents", {table_control(), picture_control()}, [](HwpDocument&) {}, {}},
        {"a second section only in the actual document",
         {table_control()},
         [](HwpDocument& d) {
             // The two paragraphs of the surplus section bring no texts of their own. Where a
             // section has no partner the comparison stops at the section count.
             model::Section extra;
             extra.paragraphs.push_back(para("x"));
             extra.paragraphs.push_back(para("y"));
             d.sections.push_back(std::move(extra));
         },
         {"section count: expected=1 actual=2"}},
        {"[tbl,pic] against [pic,tbl]",
         {table_control(), picture_control()},
         [](HwpDocument& d) { std::swap(p0(d).controls[0], p0(d).controls[1]); },
         {"section[0] paragraph[0] controls: expected=[tbl,pic] actual=[pic,tbl]"}},
        {"a table caption that appears",
         {table_control()},
         [](HwpDocument& d) {
             // The caption's paragraph exists on the actual side alone and gives no text either;
             // the caption's appearance is the whole report.
             model::Caption c;
             c.paragraphs.push_back(para("caption"));
             p0(d).controls[0].table()->caption = std::move(c);
         },
         {"section[0] paragraph[0]/ctrl[0]tbl.caption caption: synthetic: expected=None actual=Some"}},
        {"a picture's size and flow-with-text flag",
         {picture_control(1000, 500)},
         [](HwpDocument& d) {
             // Two edits but one text: the changed height is reported, while flow_with_text on a
             // picture is not. The difference kind FlowWithText does exist, and EveryCountText
             // below formats it with an equation's path.
             auto* pic = p0(d).controls[0].picture();
             pic->component.cur_height = 501;
             pic->common.flow_with_text = true;
         },
         {"section[0] paragraph[0]/ctrl[0]pic pic_size: curSz: expected=1000x500 actual=1000x501"}},
        {"a picture's image rectangle and dimension",
         {picture_control()},
         [](HwpDocument& d) {
             // The four corner points are printed as eight numbers in two groups of four. The
             // first bracket holds x and y of points 0 and 1, here 0, 0, 14173, 0, and the second
             // those of points 2 and 3. Rectangle and dimension share one text, joined by "; ".
             auto* pic = p0(d).controls[0].picture();
             pic->image_rect = {{{0, 0}, {14173, 0}, {14173, 9921}, {0, 9921}}};
             pic->dim_width = 800;
             pic->dim_height = 600;
         },
         {"section[0] paragraph[0]/ctrl[0]pic pic_size: imgRect: expected=[0, 0, 0, 0]/[0, 0, 0, 0] "
          "actual=[0, 0, 14173, 0]/[14173, 9921, 0, 9921]; imgDim: expected=(0, 0) actual=(800, 600)"}},
        {"table attributes in their order",
         {table_control()},
         [](HwpDocument& d) {
             // The edits are made in another order than the wanted texts on purpose of the check:
             // page_break comes first, then holdAnchorAndSO (the field prevent_page_break), then
             // allowOverlap. The order belongs to the comparison and not to the edits, and unlike
             // picture sizes these are separate texts.
             auto* t = p0(d).controls[0].table();
             t->common.allow_overlap = true;
             t->page_break = model::TablePageBreak::RowBreak;
             t->common.prevent_page_break = 1;
         },
         {"section[0] paragraph[0]/ctrl[0]tbl tbl page_break: expected=None actual=RowBreak",
          "section[0] paragraph[0]/ctrl[0]tbl holdAnchorAndSO: expected=0 actual=1",
          "section[0] paragraph[0]/ctrl[0]tbl allowOverlap: expected=false actual=true"}},
        {"a description with a quote and control characters",
         {picture_control()},
         [](HwpDocument& d) { p0(d).controls[0].picture()->common.description = std::string("a\"\x01\n\0", 5); },
         {"section[0] paragraph[0]/ctrl[0]pic comment: expected=\"\" actual=\"a\\\"\\u{1}\\n\\0\""}},
        // The comparison looks at structure, never at the characters: a
        // changed text of the same length and runs is no difference (the
        // tools check text on their own).
        {"a changed text",
         {},
         [](HwpDocument& d) { p0(d).text = "xy"; },
         {}},
        {"a cell paragraph's runs",
         {table_control(3)},
         [](HwpDocument& d) { p0(d).controls[0].table()->cells[2].paragraphs[0].char_shapes.push_back({5, 4}); },
         {"section[0] paragraph[0]/ctrl[0]tbl.cell[2].p[0] char_shapes: expected=[(0,1)] actual=[(0,1),(5,4)]"}},
    };
    for (const auto& c : cases) {
        HwpParagraph p = para();
        for (const auto& ctl : c.controls) p.controls.push_back(ctl);
        // The actual side is copied from the finished expected side and edited afterwards, so
        // whatever the comparison reports stems from the edit alone.
        HwpDocument e = doc_with({p});
        HwpDocument a = e;
        c.edit(a);
        EXPECT_EQ(texts(e, a), c.want) << c.name;
    }
}

// A bookmark dropped before a changed table: controls are paired by their
// index in the whole control list, so the table now faces the picture (no
// attribute comparison for kinds that differ) and the picture faces
// nothing; only the kind lists agree, since they leave bookmarks out.
// (This test once expected pairing by place among the comparable
// controls, which the comparison does not do.)
TEST(RoundTripCompare, DroppedBookmarkShiftsTheLaterPairs) {
    HwpParagraph p = para();
    p.controls.push_back(bookmark_control());
    p.controls.push_back(table_control());
    p.controls.push_back(picture_control());
    HwpDocument e = doc_with({p});
    HwpDocument a = e;
    auto& ctl = p0(a).controls;
    // The indexes used below are those after the erase: the table has moved from 1 to 0 and the
    // picture from 2 to 1. Erasing first matters, since ctl[0] would otherwise still be the
    // bookmark and table() would not fit it.
    ctl.erase(ctl.begin());
    ctl[0].table()->cells[0].paragraphs[0].char_shapes.push_back({1, 2});
    ctl[1].picture()->common.description = "x";
    // Both edits would be reported if their controls were paired with their own counterparts, so
    // the empty list shows that the pairs have shifted. The missing bookmark itself leaves no
    // trace either.
    EXPECT_EQ(texts(e, a), std::vector<std::string>{});
    // Without the shift the same changes are found under their indexes.
    HwpDocument e2 = e, a2 = e;
    // The bookmark is still in place here, hence table index 1 and picture index 2, the same
    // numbers as in the wanted paths.
    p0(a2).controls[1].table()->cells[0].paragraphs[0].char_shapes.push_back({1, 2});
    p0(a2).controls[2].picture()->common.description = "x";
    EXPECT_EQ(texts(e2, a2), (std::vector<std::string>{
                                 "section[0] paragraph[0]/ctrl[1]tbl.cell[0].p[0] char_shapes: expected=[(0,1)] "
                                 "actual=[(0,1),(1,2)]",
                                 "section[0] paragraph[0]/ctrl[2]pic comment: expected=\"\" actual=\"x\"",
                             }));
}

TEST(RoundTripCompare, CaptionMessagesJoinInOrder) {
    HwpParagraph p = para();
    p.controls.push_back(table_control());
    model::Caption cap;
    cap.paragraphs.push_back(para("c"));
    // The caption is set before the documents are built, so both sides have one and its fields can
    // be compared instead of its mere presence.
    p.controls[0].table()->caption = cap;
    HwpDocument e = doc_with({p});
    HwpDocument a = e;
    // A reference to the value inside the optional. It ends with the caption.reset() further down
    // and must not be used after that.
    auto& c = *p0(a).controls[0].table()->caption;
    // The gap is changed before the side, yet the text names the side first. Both go into one
    // caption text, while the changed run of the caption's paragraph becomes a text of its own
    // after it. The gap is signed, so -3 prints as it is.
    c.gap = -3;
    c.direction = model::CaptionDirection::Top;
    c.paragraphs[0].char_shapes.push_back({1, 2});
    EXPECT_EQ(texts(e, a), (std::vector<std::string>{
                               "section[0] paragraph[0]/ctrl[0]tbl.caption caption: side: expected=Bottom actual=Top; "
                               "gap: expected=0 actual=-3",
                               "section[0] paragraph[0]/ctrl[0]tbl.caption.p[0] char_shapes: expected=[(0,1)] "
                               "actual=[(0,1),(1,2)]",
                           }));
    // Missing on the actual side: no caption paragraphs compared.
    p0(a).controls[0].table()->caption.reset();
    // One text is left of the earlier three changes. With no caption on the actual side there is
    // nothing to compare the side, the gap or the runs against.
    EXPECT_EQ(texts(e, a), (std::vector<std::string>{
                               "section[0] paragraph[0]/ctrl[0]tbl.caption caption: missing: expected=Some actual=None"}));
}

TEST(RoundTripCompare, PageDefinitionVisibilityAndCounts) {
    // Edits run from the last section back to the first and end with the document-wide lists. The
    // wanted texts run the other way: by section index, then the styles and binary data counts.
    HwpDocument e = doc_with({para()}, 3);
    HwpDocument a = e;
    a.sections[2].section_def.page_def.landscape = true;
    a.sections[2].section_def.page_def.binding = model::BindingType::TopFlip;
    // hide_fill is set before hide_header, but the joined text lists hide_header first. The flags
    // of a section share one visibility text.
    a.sections[1].section_def.hide_fill = true;
    a.sections[1].section_def.hide_header = true;
    // The added paragraph goes to the end, so paragraph 0 still faces its equal and the count is
    // the sole difference of this section.
    a.sections[0].paragraphs.push_back(para());
    a.doc_info.styles.emplace_back();
    a.bin_data_contents.emplace_back();
    EXPECT_EQ(texts(e, a), (std::vector<std::string>{
                               "section[0] paragraph count: expected=1 actual=2",
                               "section[1] visibility: hide_header: expected=false actual=true; "
                               "hide_fill: expected=false actual=true",
                               "section[2] page_def: landscape: expected=false actual=true; "
                               "binding: expected=SingleSided actual=TopFlip",
                               "styles count: expected=0 actual=1",
                               "bin_data_content count: expected=0 actual=1",
                           }));
}

TEST(RoundTripCompare, FieldsAndNestedShapes) {
    model::Field f;
    // An optional text slot, which is why the wanted text shows Some("x") against None once it is
    // reset on the actual side.
    f.hwpx_texts[1] = "x";
    f.memo_paragraphs.push_back(para("memo"));
    model::GroupShape g;
    g.children.push_back(model::ShapeObject{model::RectangleShape{}});
    // shape() points into a temporary control. The dereferenced shape is copied into the group
    // within this same statement, before that control is destroyed.
    g.children.push_back(*rect_with_text_box("box").shape());
    HwpParagraph p = para();
    p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{std::move(g)}));
    p.controls.push_back(Control::make<ControlKind::Field>(std::move(f)));
    HwpDocument e = doc_with({p});
    HwpDocument a = e;
    auto& ctl = p0(a).controls;
    // A reference and not a copy, so that the edits below reach the actual document.
    auto& group = *ctl[0].shape()->get_if<model::GroupShape>();
    group.children[1].drawing()->text_box->paragraphs[0].char_shapes.push_back({1, 2});
    // This line position is reported last, after the texts of ctrl[1], although it lies in
    // ctrl[0]. Line segment differences follow those of the controls, so edits to them do not sit
    // beside the run change of the same paragraph.
    group.children[1].drawing()->text_box->paragraphs[0].line_segs[0].vertical_pos = 7;
    ctl[1].field()->hwpx_texts[1].reset();
    // A memo whose paragraph count differs is reported by its counts, 1 against 2, as a text
    // separate from the one for the parameters.
    ctl[1].field()->memo_paragraphs.push_back(para());
    EXPECT_EQ(texts(e, a), (std::vector<std::string>{
                               "section[0] paragraph[0]/ctrl[0]shape.child[1].tb.p[0] char_shapes: expected=[(0,1)] "
                               "actual=[(0,1),(1,2)]",
                               "section[0] paragraph[0]/ctrl[1]field field: parameters: expected=Some(\"x\") actual=None",
                               "section[0] paragraph[0]/ctrl[1]field field: memo paragraphs: expected=1 actual=2",
                               "section[0] paragraph[0]/ctrl[0]shape.child[1].tb.p[0] linesegs: [0].vertpos: "
                               "expected=0 actual=7",
                           }));
}

TEST(RoundTripCompare, EveryCountText) {
    using K = IrDifferenceKind;
    // Each row pairs a kind with its whole text. The name in the text is fixed by the kind, so a
    // wrong or missing name for a kind shows up here without building documents.
    const std::pair<K, std::string_view> cases[] = {
        {K::SectionCount, "section count: expected=2 actual=3"},
        {K::CharShapeCount, "char_shapes count: expected=2 actual=3"},
        {K::ParaShapeCount, "para_shapes count: expected=2 actual=3"},
        {K::BorderFillCount, "border_fills count: expected=2 actual=3"},
        {K::TabDefCount, "tab_defs count: expected=2 actual=3"},
        {K::NumberingCount, "numberings count: expected=2 actual=3"},
        {K::StyleCount, "styles count: expected=2 actual=3"},
        {K::BinDataContentCount, "bin_data_content count: expected=2 actual=3"},
        {K::ParagraphCount, "section[4] paragraph count: expected=2 actual=3"},
    };
    for (const auto& [kind, want] : cases) {
        IrDifference d;
        d.kind = kind;
        // The section is filled in for all kinds, but it is printed for ParagraphCount alone; the
        // document-wide counts must leave it out.
        d.section = 4;
        d.expected_count = 2;
        d.actual_count = 3;
        EXPECT_EQ(fmt_ir_difference(d), want);
    }
    IrDifference d;
    d.kind = K::FlowWithText;
    d.section = 1;
    d.paragraph = 2;
    // The path brings its own leading slash. It is appended straight to "paragraph[2]", and the
    // space comes after it.
    d.path = "/ctrl[0]eq";
    d.detail = "expected=false actual=true";
    std::string sink = "> ";
    // This overload appends to the given string, so the "> " already there must survive in front
    // of the text.
    fmt_ir_difference(d, sink);
    EXPECT_EQ(sink, "> section[1] paragraph[2]/ctrl[0]eq flowWithText: expected=false actual=true");
}

// ---- line segments ----------------------------------------------------------------

std::vector<std::string> seg_rows(const HwpDocument& e, const HwpDocument& a) {
    std::vector<std::string> out;
    for (const auto& r : diff_line_segments(e, a)) {
        // A count row speaks of the whole paragraph, so its line and field name are left out of
        // the printed form. The other rows name the line index and the field.
        if (r.is_count)
            out.push_back(fmt::format("{}.{}{} count {} {}", r.section, r.paragraph, r.path, r.expected, r.actual));
        else
            out.push_back(fmt::format("{}.{}{} [{}].{} {} {}", r.section, r.paragraph, r.path, r.line, r.field_name,
                                      r.expected, r.actual));
    }
    return out;
}

TEST(LineSegmentCompare, EdgeCases) {
    // The wanted rows contain this segment's defaults: vertical position 0, baseline 850 and flags
    // 393216. A change to what new_empty() sets has to be followed here.
    const model::LineSeg base = HwpParagraph::new_empty().line_segs[0];
    struct Case {
        std::string name;
        std::vector<model::LineSeg> expected, actual;
        std::vector<std::string> want;
    };
    model::LineSeg moved = base;
    // 850 + 5 gives the wanted 855. The baseline is changed before the position, yet vertpos is
    // reported first, so field order is checked as well.
    moved.baseline_distance += 5;
    moved.vertical_pos += 3;
    model::LineSeg no_flags = base;
    no_flags.tag = 0;
    model::LineSeg narrow = base;
    // A negative width has to print as -1. Shown as an unsigned 32-bit number it would be
    // 4294967295.
    narrow.segment_width = -1;
    model::LineSeg zero_width = base;
    zero_width.segment_width = 0;
    const std::vector<Case> cases = {
        {"three against two", {base, base, base}, {base, moved}, {"0.0 count 3 2", "0.0 [1].vertpos 0 3", "0.0 [1].baseline 850 855"}},
        {"flags", {base}, {no_flags}, {"0.0 [0].flags 393216 0"}},
        {"signed width", {narrow}, {zero_width}, {"0.0 [0].horzsize -1 0"}},
    };
    for (const auto& c : cases) {
        // Whole segment lists are replaced, so a case can have different lengths on its two sides.
        // For three against two the count row comes first, the two shared lines are still
        // compared, and the third line gives no row.
        HwpParagraph pe = para(), pa = para();
        pe.line_segs = c.expected;
        pa.line_segs = c.actual;
        EXPECT_EQ(seg_rows(doc_with({pe}), doc_with({pa})), c.want) << c.name;
    }
}

// Equation captions, headers, footers and hidden comments hold paragraphs
// the comparison never visits.
TEST(LineSegmentCompare, SkipsParagraphsOutsideTheComparedControls) {
    model::Equation eq;
    // The equation's caption is optional as well, so it is emplaced before it gets a paragraph.
    eq.caption.emplace();
    eq.caption->paragraphs.push_back(para());
    model::HeaderFooter header;
    header.paragraphs.push_back(para());
    model::HiddenComment comment;
    comment.paragraphs.push_back(para());
    HwpParagraph p = para();
    p.controls.push_back(Control::make<ControlKind::Equation>(std::move(eq)));
    p.controls.push_back(Control::make<ControlKind::Header>(std::move(header)));
    p.controls.push_back(Control::make<ControlKind::HiddenComment>(std::move(comment)));
    // The table is the control that is compared. It stands last, so its index 3 also shows that
    // the skipped controls still count in the numbering.
    p.controls.push_back(table_control());
    HwpDocument e = doc_with({p});
    HwpDocument a = e;
    auto& ctl = p0(a).controls;
    // Three changes in a row that must stay silent. The paragraphs exist on both sides, so it is
    // the place they are held in that keeps them out.
    ctl[0].equation()->caption->paragraphs[0].line_segs[0].vertical_pos = 9;
    ctl[1].header_footer()->paragraphs[0].line_segs[0].vertical_pos = 9;
    ctl[2].hidden_comment()->paragraphs[0].line_segs[0].vertical_pos = 9;
    // Removing the segment instead of changing it leaves no shared line, so the result is one
    // count row, 1 against 0, with no field rows.
    ctl[3].table()->cells[0].paragraphs[0].line_segs.clear();
    EXPECT_EQ(seg_rows(e, a), (std::vector<std::string>{"0.0/ctrl[3]tbl.cell[0].p[0] count 1 0"}));
    // The full comparison reports the same single change, with its own wording for a line count,
    // and is just as silent about the other three paragraphs.
    EXPECT_EQ(texts(e, a), (std::vector<std::string>{
                               "section[0] paragraph[0]/ctrl[3]tbl.cell[0].p[0] linesegs: count: expected=1 actual=0"}));
}

}  // namespace
}  // namespace drel::serializer::hwpx
