// Lines beside an object set square in a section of several columns take
// the pieces of their column the object's text-flow side gives them, as in
// a section of one column: on both sides of an object standing in the middle
// of a column, in rows of two segments at one height, the left piece first;
// on the side named; on the larger side. This holds in the object's own
// column, for lines going on into the next column, and in the other columns
// an object set from the page reaches into. A paragraph whose text ends in
// the left piece of a row ends the row with an empty segment in the right
// piece, as documents store it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/editing_fixtures.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/page_tree.h"
#include "document_core/section_refresh.h"
#include "document_core/square_wrap.h"
#include "document_core/text_editing.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using drel::testing::pg::control;

constexpr int32_t kObjectWidth = 5000;
constexpr int32_t kObjectHeight = 9000;
constexpr double kFewLetters = 2400 * 96.0 / 7200.0;  // the narrowest piece text runs in (px)
constexpr uint32_t kRowStart = 0x20000, kRowEnd = 0x40000, kEmptyPiece = 0x10000;

struct Case {
    const char* name;
    uint16_t columns;
    model::HorzRelTo from;  // Column: the host's column; Page: the body, maybe another column
    model::HorzAlign align;
    int32_t offset;
    uint8_t flow;     // 0 both sides, 1 left only, 2 right only, 3 largest only
    size_t pieces;    // the pieces the lines beside the object take in its column
    int fillers = 0;  // paragraphs of a few words before the object's
    bool host_breaks_column = false;  // the object's paragraph starts the second column
    int host_words = 2;
    int follow_words = 700;  // of the paragraph after the object's: it goes on into the next column
};

// A file without lines: a section of columns, paragraphs before the
// object's, the object's paragraph and a long one after it.
model::HwpDocument document_of(const Case& c) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = core::testing::a4_section();
    model::ColumnDef def;
    def.column_count = c.columns;
    def.same_width = true;
    def.spacing = 1134;
    model::HwpParagraph head = testing::words_from_slot(1, 8);
    head.controls.push_back(control<model::ControlKind::ColumnDef>(def));
    s.paragraphs.push_back(std::move(head));
    for (int f = 0; f < c.fillers; ++f) s.paragraphs.push_back(testing::words_from_slot(3, 0));
    model::Picture pic;
    pic.common.text_wrap = model::TextWrap::Square;
    pic.common.text_flow = c.flow;
    pic.common.vert_rel_to = model::VertRelTo::Para;
    pic.common.vert_align = model::VertAlign::Top;
    pic.common.horz_rel_to = c.from;
    pic.common.horz_align = c.align;
    pic.common.horizontal_offset = uint32_t(c.offset);
    pic.common.width = kObjectWidth;
    pic.common.height = kObjectHeight;
    model::HwpParagraph host = testing::words_from_slot(c.host_words, 8);
    host.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
    if (c.host_breaks_column) host.break_type = 4;
    s.paragraphs.push_back(std::move(host));
    s.paragraphs.push_back(testing::words_from_slot(c.follow_words, 0));
    doc.sections.push_back(std::move(s));
    return doc;
}

struct Drawn {
    size_t para, line;
    layout::BoundingBox box;
    std::string text;  // of its runs
};

// The body lines drawn on the first page that hold text.
std::vector<Drawn> drawn_lines(DocumentCore& core) {
    std::vector<Drawn> out;
    auto tree = build_page_tree(core, 0, false);
    EXPECT_TRUE(tree);
    if (!tree) return out;
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
        const auto* line = node->as<layout::TextLineNode>();
        if (!line->segment || !line->para_index) continue;
        std::string text;
        for (const auto& child : node->children)
            if (const auto* run = child.as<layout::TextRunNode>()) text += run->text;
        out.push_back({*line->para_index, line->segment->line_index, node->bbox, text});
    }
    return out;
}

std::optional<layout::BoundingBox> drawn_picture(DocumentCore& core) {
    auto tree = build_page_tree(core, 0, false);
    if (!tree) return std::nullopt;
    const auto images = layout::find_render_nodes(tree->root, layout::RenderNodeKind::Image);
    if (images.size() != 1) return std::nullopt;
    return images[0]->bbox;
}

struct Span {
    double x, right;
};

// The pieces of column `col` left and right of the object `o` that its text
// flow gives the lines (px): each that holds a few letters on both sides,
// the side named, or the larger.
std::vector<Span> flow_pieces(const text::Rect& col, const layout::BoundingBox& o, uint8_t flow) {
    const Span l{col.x, std::max(col.x, o.x)}, r{std::min(col.x + col.width, o.x + o.width), col.x + col.width};
    const auto holds = [](const Span& s) { return s.right - s.x >= kFewLetters; };
    const Span& wider = r.right - r.x > l.right - l.x ? r : l;
    std::vector<Span> out;
    if (flow == 0) {
        for (const Span& s : {l, r})
            if (holds(s)) out.push_back(s);
    } else if (flow == 1 && holds(l)) {
        out.push_back(l);
    } else if (flow == 2 && holds(r)) {
        out.push_back(r);
    } else if (holds(wider)) {
        out.push_back(wider);
    }
    return out;
}

// Every line drawn in the object's band in its column stands in one of the
// pieces its text flow gives; with two, every row runs in both, but a row
// whose left piece ends its paragraph's text: that paragraph's lines end in
// an empty segment in the right piece at the row's height. Outside the
// band every line of the object's column takes the column's width. Returns
// the rows in the band.
size_t expect_rows_in_pieces(DocumentCore& core, const Case& c, const std::string& what) {
    const std::optional<layout::BoundingBox> o = drawn_picture(core);
    EXPECT_TRUE(o) << what;
    if (!o) return 0;
    const text::PageContent& page = core.pagination[0].pages[0];
    const text::Rect* col = nullptr;
    for (const text::Rect& r : page.areas.columns)
        if (o->x + o->width / 2 >= r.x && o->x + o->width / 2 < r.x + r.width) col = &r;
    EXPECT_TRUE(col) << what;
    if (!col) return 0;
    const std::vector<Span> pieces = flow_pieces(*col, *o, c.flow);
    EXPECT_EQ(pieces.size(), c.pieces) << what;
    const auto& paras = core.document.sections[0].paragraphs;
    // The rows of the band by height: the pieces holding text in each.
    std::map<long, std::vector<std::pair<size_t, const Drawn*>>> rows;
    const std::vector<Drawn> lines = drawn_lines(core);
    for (const Drawn& d : lines) {
        // An empty segment draws no text.
        const model::HwpParagraph& p = paras[d.para];
        if (d.line < p.line_segs.size() && (p.line_segs[d.line].tag & kEmptyPiece)) {
            EXPECT_EQ(d.text, "") << what << ", paragraph " << d.para << " line " << d.line;
            continue;
        }
        if (d.box.x + d.box.width <= col->x || d.box.x >= col->x + col->width) continue;
        const std::string at = what + ", paragraph " + std::to_string(d.para) + " line " + std::to_string(d.line);
        const bool in_band = d.box.y + d.box.height > o->y + 0.5 && d.box.y < o->y + o->height - 0.5;
        if (!in_band) {
            EXPECT_NEAR(d.box.x, col->x, 1.0) << at;
            continue;
        }
        size_t in = pieces.size();
        for (size_t k = 0; k < pieces.size(); ++k)
            if (d.box.x >= pieces[k].x - 1.0 && d.box.x + d.box.width <= pieces[k].right + 1.0) in = k;
        EXPECT_LT(in, pieces.size()) << at << " at x " << d.box.x << " width " << d.box.width;
        rows[std::lround(d.box.y)].emplace_back(in, &d);
    }
    for (const auto& [y, row] : rows) {
        const std::string at = what + ", row at y " + std::to_string(y);
        EXPECT_LE(row.size(), pieces.size()) << at;
        if (pieces.size() < 2) continue;
        if (row.size() == 2) {
            EXPECT_EQ(row[0].first, 0u) << at;
            EXPECT_EQ(row[1].first, 1u) << at;
            EXPECT_EQ(row[0].second->para, row[1].second->para) << at;
            continue;
        }
        // Text only in the left piece: its paragraph's text ends there, and
        // an empty segment ends the row.
        EXPECT_EQ(row.size(), 1u) << at;
        EXPECT_EQ(row[0].first, 0u) << at;
        const model::HwpParagraph& p = paras[row[0].second->para];
        const size_t n = row[0].second->line;
        EXPECT_EQ(n + 2, p.line_segs.size()) << at << ": the row's left piece ends the text";
        if (n + 2 != p.line_segs.size()) continue;
        const model::LineSeg& left = p.line_segs[n];
        const model::LineSeg& empty = p.line_segs[n + 1];
        EXPECT_EQ(empty.text_start, p.char_count) << at;
        EXPECT_EQ(empty.vertical_pos, left.vertical_pos) << at;
        EXPECT_EQ(empty.line_height, left.line_height) << at;
        EXPECT_NEAR(col->x + empty.column_start * 96.0 / 7200.0, pieces[1].x, 1.0) << at;
        EXPECT_NEAR(empty.segment_width * 96.0 / 7200.0, pieces[1].right - pieces[1].x, 1.0) << at;
        EXPECT_EQ(left.tag & (kRowStart | kRowEnd | kEmptyPiece), kRowStart) << at;
        EXPECT_EQ(empty.tag & (kRowStart | kRowEnd | kEmptyPiece), kRowEnd | kEmptyPiece) << at;
    }
    return rows.size();
}

// Each paragraph's lines: first character, piece, tag, and whether the line
// stands at the height of the one before it (the pages of a saved file
// start their columns' lines again from the top).
using Geometry = std::vector<std::vector<std::tuple<uint32_t, int32_t, int32_t, uint32_t, bool>>>;
Geometry line_geometry(const DocumentCore& core) {
    Geometry out;
    for (const model::HwpParagraph& p : core.document.sections[0].paragraphs) {
        auto& lines = out.emplace_back();
        for (size_t k = 0; k < p.line_segs.size(); ++k) {
            const model::LineSeg& g = p.line_segs[k];
            lines.emplace_back(g.text_start, g.column_start, g.segment_width, g.tag,
                               k > 0 && g.vertical_pos == p.line_segs[k - 1].vertical_pos);
        }
    }
    return out;
}

TEST(TextFlowColumns, LinesBesideAnObjectInColumnsTakeThePiecesItsTextFlowGives) {
    using enum model::HorzAlign;
    using enum model::HorzRelTo;
    // Three columns are 13417 wide, two 20693 (a gap of 1134): an object
    // 5000 wide set 4000 into a column leaves a few letters on either side.
    const std::vector<Case> cases = {
        {"two columns, middle of the first, both sides", 2, Column, Left, 4000, 0, 2},
        {"three columns, middle of the first, both sides", 3, Column, Left, 4000, 0, 2},
        {"three columns, middle of the second, both sides", 3, Column, Left, 4000, 0, 2, 0, true},
        {"three columns, middle, left only", 3, Column, Left, 4000, 1, 1},
        {"three columns, middle, right only", 3, Column, Left, 4000, 2, 1},
        {"three columns, middle, largest only", 3, Column, Left, 4000, 3, 1},
        {"two columns, left edge, both sides", 2, Column, Left, 0, 0, 1},
        {"three columns, right edge, both sides", 3, Column, Right, 0, 0, 1},
        {"three columns, right edge, left only", 3, Column, Right, 0, 1, 1},
        // Set from the page into the middle of the second column: the lines
        // going on into it run on both sides of it there.
        {"three columns, from the page into the second, both sides", 3, Page, Left, 13417 + 1134 + 4000, 0, 2},
        {"two columns, from the page into the second, both sides", 2, Page, Left, 20693 + 1134 + 6000, 0, 2, 0,
         false, 2, 900},
        // Its paragraph in the second column, set from the page into the
        // middle of the first: the short paragraphs there run beside it.
        {"three columns, from the page back into the first, both sides", 3, Page, Left, 4000, 0, 2, 60},
        {"three columns, from the page back into the first, right only", 3, Page, Left, 4000, 2, 1, 60},
        // The object's paragraph and short ones ending in a row's left piece.
        {"two columns, text ending in the left piece", 2, Column, Left, 4000, 0, 2, 0, false, 1},
        {"three columns, text ending in the left piece", 3, Column, Left, 4000, 0, 2, 0, true, 1, 3},
    };
    for (const Case& c : cases) {
        auto core = load_model(document_of(c), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        EXPECT_GE(expect_rows_in_pieces(*core, c, c.name), 2u) << c.name;
        // Saved and read back, the lines stand as set.
        const auto read_back = [&](const char* format, const auto& saved) {
            ASSERT_TRUE(saved) << c.name << ", " << format;
            auto back = load_document(std::span<const uint8_t>(saved->bytes));
            ASSERT_TRUE(back) << c.name << ", " << format;
            EXPECT_EQ(line_geometry(*back), line_geometry(*core)) << c.name << ", " << format;
            expect_rows_in_pieces(*back, c, std::string(c.name) + ", read back from " + format);
        };
        read_back("HWPX", save_hwpx(*core));
        read_back("HWP 5", export_hwp(*core));

        // The paragraph after the object's edited: its lines are set as
        // those of the document read again.
        const size_t follower = core->document.sections[0].paragraphs.size() - 1;
        model::HwpParagraph& edited = core->document.sections[0].paragraphs[follower];
        edited.insert_text_at_char(0, "more words and more words ");
        reflow_body_paragraph(*core, 0, follower);
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        model::HwpDocument again = core->document;
        for (model::HwpParagraph& p : again.sections[0].paragraphs) p.line_segs.clear();
        auto fresh = load_model(std::move(again), SourceFormat::Hwpx);
        ASSERT_TRUE(fresh) << c.name;
        EXPECT_EQ(line_geometry(*core), line_geometry(*fresh)) << c.name << ", edited";
        expect_rows_in_pieces(*core, c, std::string(c.name) + ", edited");
    }
}

// Its lines stored (the document saved and read back), a paragraph beside
// the object that goes on past it into the next column or page is edited:
// its new lines run beside the object in the pieces its text flow gives and
// across the column elsewhere, as a load of the saved file sets them, and
// they are stored so (HWPX, HWP 5).
TEST(TextFlowColumns, AnEditedParagraphAmongStoredLinesRunsBesideTheObjectAgain) {
    using enum model::HorzAlign;
    using enum model::HorzRelTo;
    enum class Edit { Insert, Delete, Split };
    struct EditCase {
        Case c;
        Edit edit;
    };
    const std::vector<EditCase> cases = {
        {{"two columns, middle of the first, both sides, insert", 2, Column, Left, 4000, 0, 2}, Edit::Insert},
        {{"two columns, middle of the first, both sides, delete", 2, Column, Left, 4000, 0, 2}, Edit::Delete},
        {{"two columns, middle of the first, both sides, split", 2, Column, Left, 4000, 0, 2}, Edit::Split},
        {{"three columns, middle of the first, both sides, insert", 3, Column, Left, 4000, 0, 2}, Edit::Insert},
        {{"three columns, middle of the second, both sides, delete", 3, Column, Left, 4000, 0, 2, 0, true},
         Edit::Delete},
        {{"three columns, middle, largest only, insert", 3, Column, Left, 4000, 3, 1}, Edit::Insert},
        {{"two columns, left edge, both sides, insert", 2, Column, Left, 0, 0, 1}, Edit::Insert},
        {{"three columns, right edge, both sides, split", 3, Column, Right, 0, 0, 1}, Edit::Split},
        {{"three columns, right edge, left only, delete", 3, Column, Right, 0, 1, 1}, Edit::Delete},
        {{"one column, middle, both sides, insert", 1, Column, Left, 4000, 0, 2, 0, false, 2, 1400}, Edit::Insert},
        {{"three columns, text ending in the left piece, split", 3, Column, Left, 4000, 0, 2, 0, true, 1, 3},
         Edit::Split},
    };
    for (const auto& [c, edit] : cases) {
        auto composed = load_model(document_of(c), SourceFormat::Hwpx);
        ASSERT_TRUE(composed) << c.name;
        const auto stored = save_hwpx(*composed);
        ASSERT_TRUE(stored) << c.name;
        auto core = load_document(std::span<const uint8_t>(stored->bytes));
        ASSERT_TRUE(core) << c.name;
        auto& paras = core->document.sections[0].paragraphs;
        ASSERT_FALSE(lines_composed_here(paras)) << c.name;
        // The paragraph after the object's: it starts beside the object
        // and goes on into the next column.
        const size_t follower = paras.size() - 1;
        switch (edit) {
            case Edit::Insert:
                paras[follower].insert_text_at_char(0, "more words and more words ");
                reflow_body_paragraph(*core, 0, follower);
                break;
            case Edit::Delete:
                paras[follower].delete_text_range(0, 40);
                reflow_body_paragraph(*core, 0, follower);
                break;
            case Edit::Split: {
                model::HwpParagraph tail = paras[follower].split_paragraph_at(60);
                paras.insert(paras.begin() + std::ptrdiff_t(follower) + 1, std::move(tail));
                body_paragraphs_inserted(*core, 0, follower + 1, 1);
                reflow_body_paragraph(*core, 0, follower);
                reflow_body_paragraph(*core, 0, follower + 1);
                break;
            }
        }
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        EXPECT_GE(expect_rows_in_pieces(*core, c, std::string(c.name) + ", edited"), 2u) << c.name;
        const auto read_back = [&](const char* format, const auto& saved) {
            ASSERT_TRUE(saved) << c.name << ", " << format;
            auto back = load_document(std::span<const uint8_t>(saved->bytes));
            ASSERT_TRUE(back) << c.name << ", " << format;
            EXPECT_EQ(line_geometry(*back), line_geometry(*core)) << c.name << ", " << format;
            expect_rows_in_pieces(*back, c, std::string(c.name) + ", edited, read back from " + format);
        };
        read_back("HWPX", save_hwpx(*core));
        read_back("HWP 5", export_hwp(*core));
    }
}

}  // namespace
}  // namespace drel::core
