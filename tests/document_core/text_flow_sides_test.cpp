// Lines drel composes beside an object set square take the pieces of the
// column the object's text-flow side gives them: both sides of it, one side
// only, or the larger side. A row of text on both sides stands at one
// height, a segment a piece, left to right, as stored lines of such rows do.
// The paragraphs composed after the object's own run beside it too, whether
// the object's paragraph keeps lines of the file or drel composed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
#include "document_core/object_ops.h"
#include "document_core/page_tree.h"
#include "document_core/section_refresh.h"
#include "document_core/square_wrap.h"
#include "document_core/text_editing.h"
#include "parser/hwp5.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pagination/line_metrics.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using drel::testing::pg::control;

constexpr int32_t kColumn = 42520;  // the body's width (HWPUNIT)
constexpr int32_t kObjectWidth = 14000;
constexpr int32_t kObjectHeight = 9000;
constexpr double kBodyX = 8504 * 96.0 / 7200.0;
double px(double v) { return v * 96.0 / 7200.0; }

using Piece = std::pair<int32_t, int32_t>;  // column start, width

enum class Host {
    Own,          // the object's paragraph holds the text, no lines stored
    Composed,     // a short paragraph before the text, no lines stored
    StoredLines,  // the same, its lines stored, the text's not
};

struct Case {
    const char* name;
    model::HorzAlign align;
    int32_t offset;
    uint8_t flow;               // 0 both sides, 1 left, 2 right, 3 largest
    std::vector<Piece> pieces;  // where the lines beside the object run
    int32_t width = kObjectWidth;
    int words = 200;            // of the text
};

model::HwpDocument document_of(const Case& c, Host host) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = core::testing::a4_section();
    model::Picture pic;
    pic.common.text_wrap = model::TextWrap::Square;
    pic.common.text_flow = c.flow;
    pic.common.vert_rel_to = model::VertRelTo::Para;
    pic.common.vert_align = model::VertAlign::Top;
    pic.common.horz_rel_to = model::HorzRelTo::Column;
    pic.common.horz_align = c.align;
    pic.common.horizontal_offset = c.offset;
    pic.common.width = uint32_t(c.width);
    pic.common.height = kObjectHeight;
    model::HwpParagraph first = testing::words_from_slot(host == Host::Own ? c.words : 1, 8);
    first.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
    if (host == Host::StoredLines)
        first.line_segs = {model::LineSeg{0, 0, 1000, 1000, 850, 600, c.pieces.front().first,
                                          c.pieces.front().second, 0x60000}};
    s.paragraphs.push_back(std::move(first));
    if (host != Host::Own) s.paragraphs.push_back(testing::words_from_slot(c.words, 0));
    s.paragraphs.push_back(testing::words_from_slot(2, 0));
    if (host == Host::StoredLines)
        // The paragraph after the text keeps lines of the file too.
        s.paragraphs.back().line_segs = {model::LineSeg{0, 30000, 1000, 1000, 850, 600, 0, kColumn, 0x60000}};
    doc.sections.push_back(std::move(s));
    return doc;
}

// The text's lines: those in the object's band run in its pieces, a row of
// two pieces at one height left to right; the ones below it across the
// column. Drawn where they stand.
// The object's band on the stack of lines is its paragraph's first line
// down to the object's height below it, or `band`.
void expect_lines_in_pieces(DocumentCore& core, const Case& c, size_t para, const std::string& what,
                            std::optional<std::pair<int64_t, int64_t>> band = std::nullopt) {
    const auto& paras = core.document.sections[0].paragraphs;
    const auto& segs = paras[para].line_segs;
    ASSERT_GT(segs.size(), 4u) << what;
    const int64_t y0 = paras[0].line_segs.front().vertical_pos;
    const auto [top, bottom] = band.value_or(std::pair<int64_t, int64_t>{y0, y0 + kObjectHeight});
    size_t rows_beside = 0, below = 0;
    for (size_t k = 0; k < segs.size();) {
        const int64_t y = segs[k].vertical_pos;
        if (y >= bottom || y + segs[k].line_height <= top) {
            EXPECT_EQ(segs[k].column_start, 0) << what << " line " << k;
            EXPECT_NEAR(segs[k].segment_width, kColumn, 2) << what << " line " << k;
            ++below;
            ++k;
            continue;
        }
        ++rows_beside;
        size_t n = 0;
        for (; n < c.pieces.size() && k + n < segs.size() && segs[k + n].vertical_pos == y; ++n) {
            EXPECT_EQ(segs[k + n].column_start, c.pieces[n].first) << what << " line " << k + n;
            EXPECT_NEAR(segs[k + n].segment_width, c.pieces[n].second, 2) << what << " line " << k + n;
        }
        // Every row but the text's last fills all the pieces.
        if (k + n < segs.size()) {
            EXPECT_EQ(n, c.pieces.size()) << what << " line " << k;
            EXPECT_GT(segs[k + n].vertical_pos, y) << what << " line " << k + n;
        }
        k += std::max<size_t>(n, 1);
    }
    EXPECT_GT(rows_beside, 2u) << what;
    EXPECT_GT(below, 2u) << what;  // above or below it

    auto tree = build_page_tree(core, 0, false);
    ASSERT_TRUE(tree) << what;
    std::vector<std::optional<layout::BoundingBox>> drawn(segs.size());
    for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
        const auto* line = node->as<layout::TextLineNode>();
        if (!line->segment || !line->para_index || *line->para_index != para) continue;
        if (line->segment->line_index < drawn.size()) drawn[line->segment->line_index] = node->bbox;
    }
    for (size_t k = 0; k < segs.size(); ++k) {
        ASSERT_TRUE(drawn[k]) << what << " line " << k;
        EXPECT_NEAR(drawn[k]->x, kBodyX + px(segs[k].column_start), 1.0) << what << " line " << k;
        EXPECT_LE(drawn[k]->width, px(segs[k].segment_width) + 1.0) << what << " line " << k;
        if (k > 0 && segs[k].vertical_pos == segs[k - 1].vertical_pos) {
            EXPECT_NEAR(drawn[k]->y, drawn[k - 1]->y, 0.5) << what << " line " << k;
        }
    }
}

TEST(TextFlowSides, ComposedLinesTakeThePiecesTheObjectsTextFlowGives) {
    using enum model::HorzAlign;
    // An object a third of the column wide: set in the middle a little left
    // of the centre, at the left edge, at the right edge.
    constexpr int32_t kMidLeft = (kColumn - kObjectWidth) / 2 - 4000, kMidRight = kMidLeft + kObjectWidth;
    const Piece left_of_middle{0, kMidLeft}, right_of_middle{kMidRight, kColumn - kMidRight};
    const Piece right_of_left{kObjectWidth, kColumn - kObjectWidth}, left_of_right{0, kColumn - kObjectWidth};
    const std::vector<Case> cases = {
        {"middle, both sides", Center, -4000, 0, {left_of_middle, right_of_middle}},
        {"middle, left only", Center, -4000, 1, {left_of_middle}},
        {"middle, right only", Center, -4000, 2, {right_of_middle}},
        {"middle, largest only", Center, -4000, 3, {right_of_middle}},
        {"left edge, both sides", Left, 0, 0, {right_of_left}},
        {"left edge, right only", Left, 0, 2, {right_of_left}},
        {"left edge, largest only", Left, 0, 3, {right_of_left}},
        {"right edge, both sides", Right, 0, 0, {left_of_right}},
        {"right edge, left only", Right, 0, 1, {left_of_right}},
    };
    for (const Case& c : cases)
        for (const auto& [host, name] : {std::pair{Host::Own, "the object's own paragraph"},
                                         std::pair{Host::Composed, "after the object's paragraph"},
                                         std::pair{Host::StoredLines, "after the object's stored paragraph"}}) {
            const std::string what = std::string(c.name) + ", " + name;
            auto core = load_model(document_of(c, host), SourceFormat::Hwpx);
            ASSERT_TRUE(core) << what;
            ASSERT_EQ(page_count(*core), 1u) << what;
            expect_lines_in_pieces(*core, c, host == Host::Own ? 0 : 1, what);
        }
}

// Its lines stored, a paragraph beside the object of an earlier paragraph
// is edited: its new lines run beside the object again, in the pieces its
// text flow gives, and the stored lines after it move with its end.
TEST(TextFlowSides, AnEditedParagraphBesideAnEarlierParagraphsObjectRunsBesideItAgain) {
    using enum model::HorzAlign;
    constexpr int32_t kMidLeft = (kColumn - kObjectWidth) / 2 - 4000, kMidRight = kMidLeft + kObjectWidth;
    const std::vector<Case> cases = {
        {"middle, both sides", Center, -4000, 0, {{0, kMidLeft}, {kMidRight, kColumn - kMidRight}}},
        {"middle, left only", Center, -4000, 1, {{0, kMidLeft}}},
        {"left edge, both sides", Left, 0, 0, {{kObjectWidth, kColumn - kObjectWidth}}},
    };
    for (const Case& c : cases) {
        auto core = load_model(document_of(c, Host::StoredLines), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        auto& paras = core->document.sections[0].paragraphs;
        for (model::HwpParagraph& p : paras) p.line_segs_reflowed = false;
        paras[1].insert_text_at_char(0, "more words and more words ");
        reflow_body_paragraph(*core, 0, 1);
        EXPECT_EQ(paras[2].line_segs.front().vertical_pos, lines_end_of(paras[1])) << c.name;
        recompose_section(*core, 0);
        ASSERT_TRUE(paginate_document(*core)) << c.name;
        expect_lines_in_pieces(*core, c, 1, std::string(c.name) + ", edited");
    }
}

// A row on both sides of an object takes its first piece and goes on in
// the second: the text reads on from the left piece's end to the right
// piece's start, row by row, and the lines below the object follow the last
// row.
TEST(TextFlowSides, ARowOnBothSidesReadsOnFromTheLeftPieceToTheRight) {
    const Case c{"middle", model::HorzAlign::Center, 0, 0, {{0, 14260}, {28260, 14260}}};
    auto core = load_model(document_of(c, Host::StoredLines), SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    const auto& segs = core->document.sections[0].paragraphs[1].line_segs;
    ASSERT_GT(segs.size(), 6u);
    for (size_t k = 1; k < segs.size(); ++k) EXPECT_GT(segs[k].text_start, segs[k - 1].text_start) << k;
    // The left piece of each row starts it, the right one ends it.
    EXPECT_EQ(segs[0].vertical_pos, segs[1].vertical_pos);
    EXPECT_EQ(segs[0].tag, 0x20000u);
    EXPECT_EQ(segs[1].tag, 0x40000u);
    EXPECT_EQ(segs[2].vertical_pos, segs[1].vertical_pos + segs[1].line_height + segs[1].line_spacing);
    // The stored paragraph after the text follows its last line.
    const auto& next = core->document.sections[0].paragraphs[2].line_segs;
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front().vertical_pos,
              segs.back().vertical_pos + segs.back().line_height + segs.back().line_spacing);
}

// An object set down from the page, not from its paragraph, in a file
// without lines: the lines of the paragraph after its own that stand in its
// band run in the pieces its text flow gives, those above and below it
// across the column.
TEST(TextFlowSides, LinesBesideAnObjectSetDownFromThePageTakeItsPieces) {
    using enum model::HorzAlign;
    constexpr int32_t kDown = 12000;
    constexpr int32_t kMidLeft = (kColumn - kObjectWidth) / 2 - 4000, kMidRight = kMidLeft + kObjectWidth;
    const std::vector<Case> cases = {
        {"middle, both sides", Center, -4000, 0, {{0, kMidLeft}, {kMidRight, kColumn - kMidRight}}},
        {"middle, left only", Center, -4000, 1, {{0, kMidLeft}}},
    };
    for (const Case& c : cases) {
        model::HwpDocument doc = document_of(c, Host::Composed);
        model::Picture& pic = *doc.sections[0].paragraphs[0].controls[0].picture();
        pic.common.vert_rel_to = model::VertRelTo::Page;
        pic.common.vertical_offset = kDown;
        auto core = load_model(std::move(doc), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        ASSERT_EQ(page_count(*core), 1u) << c.name;
        expect_lines_in_pieces(*core, c, 1, std::string(c.name) + ", set down from the page",
                               std::pair<int64_t, int64_t>{kDown, kDown + kObjectHeight});
    }
}

// A short paragraph beside a wide object: its rows of two narrow pieces
// hold less than its lines across the column would, and every line that
// stands in the object's band runs in a piece.
TEST(TextFlowSides, EveryLineInTheBandOfAWideObjectRunsInAPiece) {
    constexpr int32_t kWide = 30000, kLeft = (kColumn - kWide) / 2;
    const Case c{"wide object", model::HorzAlign::Center, 0, 0, {{0, kLeft}, {kLeft + kWide, kColumn - kLeft - kWide}},
                 kWide, 60};
    for (const Host host : {Host::Own, Host::StoredLines}) {
        auto core = load_model(document_of(c, host), SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        const auto& paras = core->document.sections[0].paragraphs;
        const auto& segs = paras[host == Host::Own ? 0 : 1].line_segs;
        const int64_t bottom = int64_t(paras[0].line_segs.front().vertical_pos) + kObjectHeight;
        size_t rows = 0;
        for (size_t k = 0; k < segs.size(); ++k) {
            if (segs[k].vertical_pos >= bottom) continue;
            EXPECT_LT(segs[k].segment_width, kLeft + 2) << k;
            rows += k == 0 || segs[k].vertical_pos != segs[k - 1].vertical_pos;
        }
        EXPECT_GT(rows, 3u);
        EXPECT_GT(segs.size(), 2 * rows) << "the text goes on below the object";
    }
}

// Saved as HWPX and as HWP 5, the rows on both sides of the object are
// stored as drel set them, a segment a piece, and read back they stand as
// they did.
TEST(TextFlowSides, RowsOnBothSidesAreStoredAsSet) {
    const Case c{"middle", model::HorzAlign::Center, 0, 0, {{0, 14260}, {28260, 14260}}};
    for (const auto& [host, name] : {std::pair{Host::Own, "the object's own paragraph"},
                                     std::pair{Host::Composed, "after the object's paragraph"}}) {
        auto core = load_model(document_of(c, host), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << name;
        const size_t para = host == Host::Own ? 0 : 1;
        const auto& set = core->document.sections[0].paragraphs[para].line_segs;
        // Each line's first character, place and piece.
        const auto geometry = [](const model::HwpParagraph& p) {
            std::vector<std::tuple<size_t, int32_t, int32_t, int32_t>> out;
            for (const model::LineSeg& g : p.line_segs) {
                const auto at = std::ranges::lower_bound(p.char_offsets, g.text_start);
                out.emplace_back(size_t(at - p.char_offsets.begin()),
                                 g.vertical_pos - p.line_segs.front().vertical_pos, g.column_start, g.segment_width);
            }
            return out;
        };
        ASSERT_TRUE(text::has_row_pieces(set)) << name;
        const auto read_back = [&](const char* format, const auto& saved) {
            ASSERT_TRUE(saved) << name << ", " << format;
            auto back = load_document(std::span<const uint8_t>(saved->bytes));
            ASSERT_TRUE(back) << name << ", " << format;
            EXPECT_EQ(geometry(back->document.sections[0].paragraphs[para]),
                      geometry(core->document.sections[0].paragraphs[para]))
                << name << ", " << format;
            expect_lines_in_pieces(*back, c, para, std::string(name) + ", read back from " + format);
        };
        read_back("HWPX", save_hwpx(*core));
        read_back("HWP 5", export_hwp(*core));
    }
}

// A table put in the middle of a paragraph beside an object of the
// paragraph above: the part of the paragraph left above the table keeps
// running beside the object in the pieces its text flow gives, as the load
// sets it, rows on both sides at one height.
TEST(TextFlowSides, ThePartAboveATablePutInBesideAnObjectKeepsItsPieces) {
    using enum model::HorzAlign;
    constexpr int32_t kMidLeft = (kColumn - kObjectWidth) / 2 - 4000, kMidRight = kMidLeft + kObjectWidth;
    const std::vector<Case> cases = {
        {"middle, both sides", Center, -4000, 0, {{0, kMidLeft}, {kMidRight, kColumn - kMidRight}}},
        {"middle, left only", Center, -4000, 1, {{0, kMidLeft}}},
    };
    for (const Case& c : cases) {
        auto core = load_model(document_of(c, Host::Composed), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        // Well inside the band: the head holds a few rows.
        ASSERT_TRUE(insert_table(*core, 0, 1, 100, 2, 2)) << c.name;
        const auto& head = core->document.sections[0].paragraphs[1].line_segs;
        ASSERT_GE(head.size(), c.pieces.size() * 2) << c.name;
        for (size_t k = 0; k < head.size(); ++k) {
            const size_t piece = k % c.pieces.size();
            EXPECT_EQ(head[k].column_start, c.pieces[piece].first) << c.name << " line " << k;
            EXPECT_NEAR(head[k].segment_width, c.pieces[piece].second, 2) << c.name << " line " << k;
            if (piece > 0) {
                EXPECT_EQ(head[k].vertical_pos, head[k - 1].vertical_pos) << c.name << " line " << k;
            }
        }
    }
}

// A paragraph whose text ends in the left piece of a row on both sides of
// an object: the row ends in the right piece with a segment that holds no
// text, starting past the paragraph's end, at the row's height, as stored
// lines of such a row do; the left piece starts the row and the empty one
// ends it. The paragraph after it starts below the row. Nothing is drawn
// for the empty segment, and saved as HWPX and as HWP 5 it is read back as
// set. A row that holds text in both pieces, and a paragraph ending in the
// right piece or below the object, get none.
TEST(TextFlowSides, TextEndingInTheLeftPieceOfARowEndsTheRowInAnEmptySegment) {
    using enum model::HorzAlign;
    constexpr int32_t kMidLeft = (kColumn - kObjectWidth) / 2 - 4000, kMidRight = kMidLeft + kObjectWidth;
    const Piece left{0, kMidLeft}, right{kMidRight, kColumn - kMidRight};
    struct EndCase {
        const char* name;
        Host host;
        uint8_t flow;
        int words;
        bool empty;  // the text ends in the left piece of a row
    };
    for (const EndCase& e : {EndCase{"the object's own paragraph, one word", Host::Own, 0, 1, true},
                             EndCase{"a paragraph after the object's, one word", Host::Composed, 0, 1, true},
                             EndCase{"after the object's stored paragraph, one word", Host::StoredLines, 0, 1, true},
                             EndCase{"the object's own paragraph, a row and a few words", Host::Own, 0, 16, true},
                             EndCase{"left only, one word", Host::Own, 1, 1, false},
                             EndCase{"the object's own paragraph, ending in the right piece", Host::Own, 0, 8, false}}) {
        const Case c{e.name, Center, -4000, e.flow, {left, right}, kObjectWidth, e.words};
        auto core = load_model(document_of(c, e.host), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << e.name;
        const size_t para = e.host == Host::Own ? 0 : 1;
        const auto& paras = core->document.sections[0].paragraphs;
        const model::HwpParagraph& p = paras[para];
        const auto& segs = p.line_segs;
        ASSERT_GE(segs.size(), e.empty ? 2u : 1u) << e.name;
        const model::LineSeg& last = segs.back();
        const model::LineSeg& before = segs[segs.size() - (e.empty ? 2 : 1)];
        EXPECT_EQ(bool(last.tag & 0x10000), e.empty) << e.name;
        for (size_t k = 0; k + 1 < segs.size(); ++k) EXPECT_FALSE(segs[k].tag & 0x10000) << e.name << " line " << k;
        if (e.empty) {
            EXPECT_EQ(last.text_start, p.char_count) << e.name;
            EXPECT_EQ(last.vertical_pos, before.vertical_pos) << e.name;
            EXPECT_EQ(last.line_height, before.line_height) << e.name;
            EXPECT_EQ(last.column_start, right.first) << e.name;
            EXPECT_NEAR(last.segment_width, right.second, 2) << e.name;
            EXPECT_EQ(before.column_start, left.first) << e.name;
            EXPECT_EQ(before.tag, 0x20000u) << e.name;
            EXPECT_EQ(last.tag, 0x50000u) << e.name;
        }
        // The paragraph after it starts below its last row.
        ASSERT_GT(paras.size(), para + 1) << e.name;
        if (e.host != Host::StoredLines) {
            EXPECT_EQ(paras[para + 1].line_segs.front().vertical_pos,
                      int64_t(before.vertical_pos) + before.line_height + before.line_spacing)
                << e.name;
        }
        // Nothing drawn for the empty segment.
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << e.name;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!e.empty || !line->segment || line->para_index != para ||
                line->segment->line_index + 1 != segs.size())
                continue;
            for (const auto& child : node->children) {
                if (const auto* run = child.as<layout::TextRunNode>()) {
                    EXPECT_EQ(run->text, "") << e.name;
                }
            }
        }
        // Saved and read back, the segments are as set.
        // Each line's first character (past the last for the empty one),
        // place, piece and tag: the writers put controls of their own before
        // the text of a section's first paragraph.
        const auto pieces = [](const model::HwpParagraph& q) {
            std::vector<std::tuple<size_t, int32_t, int32_t, int32_t, uint32_t>> out;
            for (const model::LineSeg& g : q.line_segs) {
                const auto at = std::ranges::lower_bound(q.char_offsets, g.text_start);
                out.emplace_back(g.text_start >= q.char_count ? SIZE_MAX : size_t(at - q.char_offsets.begin()),
                                 g.vertical_pos - q.line_segs.front().vertical_pos, g.column_start, g.segment_width,
                                 g.tag);
            }
            return out;
        };
        const auto read_back = [&](const char* format, const auto& saved) {
            ASSERT_TRUE(saved) << e.name << ", " << format;
            auto back = load_document(std::span<const uint8_t>(saved->bytes));
            ASSERT_TRUE(back) << e.name << ", " << format;
            EXPECT_EQ(pieces(back->document.sections[0].paragraphs[para]), pieces(p)) << e.name << ", " << format;
            // Written again as HWP 5 from the lines read back, the file
            // holds them as they are.
            const auto again = export_hwp(*back);
            ASSERT_TRUE(again) << e.name << ", " << format << " then HWP 5";
            auto stored = parser::parse_document(std::span<const uint8_t>(again->bytes));
            ASSERT_TRUE(stored) << e.name << ", " << format << " then HWP 5";
            EXPECT_EQ(pieces(stored->sections[0].paragraphs[para]), pieces(p)) << e.name << ", " << format << " then HWP 5";
        };
        read_back("HWPX", save_hwpx(*core));
        read_back("HWP 5", export_hwp(*core));
    }
}

}  // namespace
}  // namespace drel::core
