#include "document_core/section_composition.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/document.h"
#include "renderer/composer/reflow.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/endnote_area.h"
#include "renderer/layout/footnote_area.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/style_resolver.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using namespace drel::testing::pg;

model::Section one_section(std::vector<model::HwpParagraph> paras) {
    model::Section s;
    s.section_def.page_def = page(800, 600);
    s.paragraphs = std::move(paras);
    return s;
}

TEST(ComposeSections, StoredSegmentsWithHeightsAreKept) {
    std::vector<model::Section> secs{one_section({text_para(2), text_para(1, 40)})};
    const auto before = secs[0].paragraphs;
    compose_sections(secs, styles(), kDpi);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(secs[0].paragraphs[i].line_segs, before[i].line_segs);
        EXPECT_FALSE(secs[0].paragraphs[i].line_segs_reflowed);
    }
}

TEST(ComposeSections, FlatSegmentIsComputedAgain) {
    model::HwpParagraph p = text_para(1);
    p.line_segs[0].line_height = 0;
    std::vector<model::Section> secs{one_section({p})};
    compose_sections(secs, styles(), kDpi);
    const auto& q = secs[0].paragraphs[0];
    EXPECT_TRUE(q.line_segs_reflowed);
    ASSERT_FALSE(q.line_segs.empty());
    EXPECT_GT(q.line_segs[0].line_height, 0);
    // Composed at the body width of the 600 px page.
    EXPECT_EQ(q.line_segs[0].segment_width, 600 * kPx);
}

// An outline paragraph naming no numbering of its own is composed with the
// room its head takes in the section's outline numbering, in the body and in
// a cell, as a number paragraph of the same level is; without an outline
// numbering it has no head.
TEST(ComposeSections, OutlineParagraphsKeepTheRoomOfTheSectionsOutlineHead) {
    text::ResolvedStyleSet st = styles();
    model::Numbering n;
    n.level_formats[0] = "^1.";
    n.heads[0].attr = 0x8;  // a box of the font size and a hanging indent
    n.heads[0].text_offset = 200;
    st.numberings.push_back(n);
    for (const uint8_t head : {uint8_t{1}, uint8_t{2}}) {  // outline, number
        text::ResolvedParaStyle ps = st.para_styles[0];
        ps.head_type = head;
        ps.num_id = head == 2 ? 1 : 0;
        st.para_styles.push_back(ps);
    }
    const std::string text(80, 'x');
    auto starts = [&](uint16_t outline_id, uint16_t para_shape, bool in_cell) {
        model::HwpParagraph p = text_para(0, 0, text);
        p.para_shape_id = para_shape;
        std::vector<model::Section> secs;
        if (in_cell) {
            model::HwpTable t = block_table({1});
            t.cells[0].width = 30000;
            t.cells[0].paragraphs = {p};
            secs.push_back(one_section({table_para(std::move(t))}));
        } else {
            secs.push_back(one_section({p}));
        }
        secs[0].section_def.outline_numbering_id = outline_id;
        compose_sections(secs, st, kDpi);
        const model::HwpParagraph& q =
            in_cell ? secs[0].paragraphs[0].controls[0].table()->cells[0].paragraphs[0] : secs[0].paragraphs[0];
        std::vector<uint32_t> out;
        for (const auto& s : q.line_segs) out.push_back(s.text_start);
        return out;
    };
    for (const bool in_cell : {false, true}) {
        const auto number = starts(1, 2, in_cell), plain = starts(1, 0, in_cell);
        ASSERT_GT(number.size(), 1u) << in_cell;
        EXPECT_NE(number, plain) << in_cell;
        EXPECT_EQ(starts(1, 1, in_cell), number) << in_cell;
        EXPECT_EQ(starts(0, 1, in_cell), plain) << in_cell;
    }
}

TEST(ComposeSections, CellComposedAtItsWidthLessMargins) {
    model::HwpTable t = block_table({1});
    t.cells[0].width = 10000;
    t.cells[0].has_margin = true;
    t.cells[0].padding = {510, 510, 0, 0};
    t.cells[0].paragraphs[0].text = "abc";
    t.cells[0].paragraphs[0].char_offsets = {0, 1, 2};
    t.cells[0].paragraphs[0].line_segs.clear();
    // A caption below a 5000-wide table, own width 3000, last width 0.
    model::Caption cap;
    cap.direction = model::CaptionDirection::Bottom;
    cap.width = 3000;
    model::HwpParagraph cp;
    cp.text = "cap";
    cp.char_offsets = {0, 1, 2};
    cap.paragraphs.push_back(cp);
    t.caption = cap;
    t.common.width = 5000;
    std::vector<model::Section> secs{one_section({table_para(std::move(t))})};
    compose_sections(secs, styles(), kDpi);
    const model::HwpTable& out = *secs[0].paragraphs[0].controls[0].table();
    ASSERT_FALSE(out.cells[0].paragraphs[0].line_segs.empty());
    EXPECT_EQ(out.cells[0].paragraphs[0].line_segs[0].segment_width, 10000 - 1020);
    ASSERT_FALSE(out.caption->paragraphs[0].line_segs.empty());
    EXPECT_EQ(out.caption->paragraphs[0].line_segs[0].segment_width, 5000);
}

// A note's number is drawn at the start of its first line: the composed
// first line leaves it its room (a footnote's number at 0.9 of the text's
// size, an endnote's added before its text alike), the lines after it take
// the whole width, and the first line's segment keeps the list's width.
TEST(ComposeSections, ANotesFirstLineLeavesItsNumberItsRoom) {
    const text::ResolvedStyleSet st = styles();
    for (const bool endnote : {false, true})
        for (const size_t word : {2u, 3u, 4u, 5u, 6u, 7u}) {
            const std::string what = (endnote ? "endnote, " : "footnote, ") + std::to_string(word);
            std::string note_text;
            for (size_t i = 0; i < 40; ++i) note_text += std::string(word, 'x') + " ";
            model::HwpParagraph np;
            np.text = note_text;
            for (uint32_t i = 0; i < note_text.size(); ++i) np.char_offsets.push_back(i);
            np.char_count = uint32_t(note_text.size() + 1);
            model::Note n;
            n.number = 7;
            n.paragraphs.push_back(np);
            model::HwpParagraph body = text_para(0, 0, "text");
            body.controls.push_back(endnote ? control<model::ControlKind::Endnote>(n)
                                            : control<model::ControlKind::Footnote>(n));
            std::vector<model::Section> secs{one_section({body})};
            compose_sections(secs, st, kDpi);
            const model::HwpParagraph& q = secs[0].paragraphs[0].controls[0].note()->paragraphs[0];
            ASSERT_GE(q.line_segs.size(), 2u) << what;
            const double room =
                endnote ? layout::endnote_number_room(q, "7)", st) : layout::footnote_number_run(q, "7)", st).room;
            ASSERT_GT(room, 0.0) << what;
            const auto width_of = [&](size_t from, size_t to) {
                std::string t = note_text.substr(from, to - from);
                while (!t.empty() && t.back() == ' ') t.pop_back();
                return text::measure_text_width(t, text::resolve_text_style(st, 0, 1));
            };
            const size_t second = q.line_segs[1].text_start;
            EXPECT_LE(room + width_of(0, second), 600.0 + 0.5) << what;
            // The next word would not have fitted beside the number.
            EXPECT_GT(room + width_of(0, second + word), 600.0) << what;
            // The second line, without a number, is as full as the width lets it.
            if (q.line_segs.size() > 2) {
                const size_t third = q.line_segs[2].text_start;
                EXPECT_LE(width_of(second, third), 600.0 + 0.5) << what;
                EXPECT_GT(width_of(second, third + word), 600.0) << what;
            }
            EXPECT_EQ(q.line_segs[0].segment_width, 600 * kPx) << what;
        }
}

// Vertical writing runs a list's lines down it: a text box or cell whose
// text direction is not 0 composes its lines as long as it is high less its
// top and bottom margins, each standing on its middle, where the same list
// written across composes them in its width less its side margins.
TEST(ComposeSections, VerticalListsComposeTheirLinesDownTheirHeight) {
    struct Case {
        bool cell;
        bool vertical;
        int32_t length;  // of every line
        bool one_line;
    };
    const Case cases[] = {
        {false, true, 15973 - 566, true},
        {false, false, 1875 - 566, false},
        {true, true, 15973 - 566, true},
        {true, false, text::kMinCellLineWidth, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "cell " << k.cell << " vertical " << k.vertical);
        model::HwpParagraph text = text_para(0, 0, "ANNUAL REPORT 2012");
        std::vector<model::Section> secs;
        if (k.cell) {
            model::HwpTable t = block_table({1});
            t.cells[0].width = 1875;
            t.cells[0].height = 15973;
            t.cells[0].padding = {283, 283, 283, 283};
            t.cells[0].text_direction = k.vertical ? 1 : 0;
            t.cells[0].paragraphs = {text};
            secs.push_back(one_section({table_para(std::move(t))}));
        } else {
            model::RectangleShape box;
            box.common.width = 1875;
            box.common.height = 15973;
            model::DrawText tb;
            tb.list_attr = k.vertical ? 0x21 : 0x20;
            tb.margins = {283, 283, 283, 283};
            tb.paragraphs = {text};
            box.drawing.text_box = std::move(tb);
            model::HwpParagraph holder = text_para(1, 0, "");
            holder.controls.push_back(control<model::ControlKind::Shape>(model::ShapeObject{box}));
            secs.push_back(one_section({holder}));
        }
        compose_sections(secs, styles(), kDpi);
        const model::Control& c = secs[0].paragraphs[0].controls[0];
        const model::HwpParagraph& q =
            k.cell ? c.table()->cells[0].paragraphs[0] : c.shape()->drawing()->text_box->paragraphs[0];
        ASSERT_FALSE(q.line_segs.empty());
        EXPECT_EQ(q.line_segs.size() == 1, k.one_line) << q.line_segs.size();
        for (const model::LineSeg& seg : q.line_segs) {
            EXPECT_EQ(seg.segment_width, k.length);
            if (k.vertical) EXPECT_EQ(seg.baseline_distance, seg.line_height / 2);
            else EXPECT_GT(seg.baseline_distance, seg.line_height / 2);
        }
    }
}

// The lines of a chain of linked text boxes, kept in its first box, run
// from box to box: composed where the file stored none, the paragraph whose
// lines would pass the foot of its box starts the next box's part at its
// top. An unlinked box, or a chain's last box, keeps its lines running on.
TEST(ComposeSections, LinkedTextBoxLinesRestartAtTheTopOfTheNextBox) {
    const auto rectangle = [](uint32_t link, uint32_t next, size_t paragraphs) {
        model::RectangleShape box;
        box.common.width = 9000;
        box.common.height = 5000;
        model::DrawText tb;
        tb.margins = {0, 0, 200, 300};
        tb.link_id = link;
        tb.next_link_id = next;
        for (size_t i = 0; i < paragraphs; ++i) tb.paragraphs.push_back(text_para(0, 0, "word"));
        box.drawing.text_box = std::move(tb);
        return control<model::ControlKind::Shape>(model::ShapeObject{box});
    };
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked);
        model::HwpParagraph holder = text_para(1, 0, "");
        holder.controls.push_back(rectangle(linked ? 7 : 0, linked ? 8 : 0, 8));
        holder.controls.push_back(rectangle(linked ? 8 : 0, 0, 1));
        std::vector<model::Section> secs{one_section({holder})};
        compose_sections(secs, styles(), kDpi);
        const auto& list = secs[0].paragraphs[0].controls[0].shape()->drawing()->text_box->paragraphs;
        std::vector<int32_t> tops, feet;
        for (const auto& q : list) {
            ASSERT_EQ(q.line_segs.size(), 1u);
            tops.push_back(q.line_segs[0].vertical_pos);
            feet.push_back(q.line_segs[0].vertical_pos + q.line_segs[0].line_height);
        }
        size_t restart = 0;
        for (size_t i = 1; i < tops.size(); ++i)
            if (tops[i] < tops[i - 1]) {
                EXPECT_EQ(restart, 0u) << "a second restart at " << i;
                restart = i;
            }
        if (!linked) {
            EXPECT_EQ(restart, 0u);
            EXPECT_GT(feet.back(), 4500);
            continue;
        }
        // The box is 4500 high inside its margins.
        ASSERT_GT(restart, 0u);
        EXPECT_LE(feet[restart - 1], 4500);
        EXPECT_EQ(tops[restart], 0);
        // Had it stayed, it would have passed the foot.
        const int32_t gap = tops[1] - feet[0];
        EXPECT_GT(feet[restart - 1] + gap + (feet[restart] - tops[restart]), 4500);
        EXPECT_EQ(tops[restart + 1] - feet[restart], gap);
    }
}

// However narrow a cell, its lines are set at least a fifth of an inch wide,
// as drel draws them (and as the authoring program stores them): lines
// broken for the narrower width would be drawn in the wider one.
TEST(ComposeSections, NarrowCellsComposeAtTheNarrowestCellLine) {
    for (const int32_t cell_width : {600, 1200, 1440, 1500, 1700, 3000}) {
        SCOPED_TRACE(cell_width);
        model::HwpTable t = block_table({1});
        t.cells[0].width = uint32_t(cell_width);
        t.cells[0].has_margin = true;
        t.cells[0].padding = {100, 100, 0, 0};
        t.cells[0].paragraphs[0].text = "abcdefghijklmnop";
        t.cells[0].paragraphs[0].char_offsets.clear();
        for (uint32_t i = 0; i < 16; ++i) t.cells[0].paragraphs[0].char_offsets.push_back(i);
        t.cells[0].paragraphs[0].line_segs.clear();
        std::vector<model::Section> secs{one_section({table_para(std::move(t))})};
        compose_sections(secs, styles(), kDpi);
        const auto& segs = secs[0].paragraphs[0].controls[0].table()->cells[0].paragraphs[0].line_segs;
        ASSERT_FALSE(segs.empty());
        for (const auto& seg : segs) EXPECT_EQ(seg.segment_width, std::max(cell_width - 200, 1440));
    }
}

// Paragraphs without stored lines are set in the columns they stand in: a
// one-column zone across the 600 px body, then a zone of two 300 px columns
// opened mid-page; in a 10000-wide cell, the paragraphs from a column
// definition of two columns on are set in half its inner width.
TEST(ComposeSections, ParagraphsAreSetInTheWidthOfTheirColumns) {
    auto flat = [](model::HwpParagraph p) {
        p.line_segs.clear();
        return p;
    };
    std::vector<model::HwpParagraph> paras{flat(text_para(1)), flat(text_para(1)), flat(text_para(1))};
    paras[1].break_type = 2;
    paras[1].controls.push_back(control<model::ControlKind::ColumnDef>(columns(2)));

    model::HwpTable t = block_table({1});
    t.cells[0].width = 10000;
    t.cells[0].has_margin = true;
    t.cells[0].padding = {510, 510, 0, 0};
    t.cells[0].paragraphs = {flat(text_para(1)), flat(text_para(1)), flat(text_para(1))};
    t.cells[0].paragraphs[1].controls.push_back(control<model::ControlKind::ColumnDef>(columns(2)));
    paras.push_back(table_para(std::move(t)));

    std::vector<model::Section> secs{one_section(std::move(paras))};
    compose_sections(secs, styles(), kDpi);
    const auto& out = secs[0].paragraphs;
    std::vector<int32_t> widths;
    for (size_t i = 0; i < 3; ++i) widths.push_back(out[i].line_segs.at(0).segment_width);
    for (const auto& p : out[3].controls[0].table()->cells[0].paragraphs)
        widths.push_back(p.line_segs.at(0).segment_width);
    EXPECT_EQ(widths, (std::vector<int32_t>{600 * kPx, 300 * kPx, 300 * kPx, 8980, 4490, 4490}));
}

TEST(ComposeSections, UnevenColumnsComposeInTheNarrowestColumn) {
    // Columns of 200 and 400 px, the narrow one second: lines composed once
    // must fit either column, so they take the narrow one's width.
    model::HwpParagraph p = text_para(1);
    p.line_segs.clear();
    model::ColumnDef cd = columns(2);
    cd.same_width = false;
    cd.explicit_widths = true;
    cd.widths = {400, 200};
    cd.gaps = {0, 0};
    p.controls.push_back(control<model::ControlKind::ColumnDef>(cd));
    std::vector<model::Section> secs{one_section({p})};
    compose_sections(secs, styles(), kDpi);
    ASSERT_FALSE(secs[0].paragraphs[0].line_segs.empty());
    EXPECT_EQ(secs[0].paragraphs[0].line_segs[0].segment_width, 200 * kPx);
}

TEST(ComposeSections, TopAndBottomPictureHoldsBackTheLinesBelowItsParagraphOnlyWhenPlacedFromIt) {
    // A picture 2000 high, 6000 down: from its paragraph the next paragraph
    // starts below it; from the page or the paper it stands at that place of
    // the page, and the paragraph after its own follows it directly.
    for (const auto rel : {model::VertRelTo::Para, model::VertRelTo::Page, model::VertRelTo::Paper}) {
        model::Picture pic;
        pic.common.text_wrap = model::TextWrap::TopAndBottom;
        pic.common.vert_rel_to = rel;
        pic.common.vertical_offset = 6000;
        pic.common.width = 3000;
        pic.common.height = 2000;
        std::vector<model::HwpParagraph> paras{text_para(0, 0, "word"), text_para(0, 0, "word")};
        paras[0].controls.push_back(control<model::ControlKind::Picture>(pic));
        paras[0].char_offsets = {8, 9, 10, 11};
        std::vector<model::Section> secs{one_section(std::move(paras))};
        compose_sections(secs, styles(), kDpi);
        const auto& out = secs[0].paragraphs;
        ASSERT_FALSE(out[0].line_segs.empty());
        ASSERT_FALSE(out[1].line_segs.empty());
        const int32_t next = out[1].line_segs[0].vertical_pos;
        if (rel == model::VertRelTo::Para)
            EXPECT_GE(next, 8000);
        else
            EXPECT_LT(next, 2000) << int(rel);
    }
}

TEST(ComposeSections, ComposedLinesGoBelowASquareObjectOfTheirParagraph) {
    // Lines composed as wide as the column cannot run beside a square
    // picture or box 2000 high, 6000 below their paragraph's top: the next
    // paragraph starts below it.
    model::Picture pic;
    pic.common.text_wrap = model::TextWrap::Square;
    pic.common.vert_rel_to = model::VertRelTo::Para;
    pic.common.vertical_offset = 6000;
    pic.common.width = 3000;
    pic.common.height = 2000;
    model::RectangleShape box;
    box.common = pic.common;
    for (const model::Control& object :
         {control<model::ControlKind::Picture>(pic), control<model::ControlKind::Shape>(model::ShapeObject{box})}) {
        std::vector<model::HwpParagraph> paras{text_para(0, 0, "word"), text_para(0, 0, "word")};
        paras[0].controls.push_back(object);
        paras[0].char_offsets = {8, 9, 10, 11};
        std::vector<model::Section> secs{one_section(std::move(paras))};
        compose_sections(secs, styles(), kDpi);
        ASSERT_FALSE(secs[0].paragraphs[1].line_segs.empty());
        EXPECT_GE(secs[0].paragraphs[1].line_segs[0].vertical_pos, 8000) << int(object.kind());
    }
}

TEST(ComposeSections, BlockTableStandsAboveTheLinesOfItsParagraph) {
    // Lines composed again around a top-and-bottom table 3000 high: the
    // table's paragraph has its line below the table, and the next paragraph
    // follows that line directly (the table's room is counted once).
    model::HwpTable t = block_table({1});
    t.common.height = 3000;
    std::vector<model::HwpParagraph> paras{text_para(0, 0, "word"), text_para(0, 0, "word"), text_para(0, 0, "word")};
    paras[1].controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    paras[1].char_offsets = {8, 9, 10, 11};
    std::vector<model::Section> secs{one_section(std::move(paras))};
    compose_sections(secs, styles(), kDpi);
    const auto& out = secs[0].paragraphs;
    for (const auto& p : out) ASSERT_EQ(p.line_segs.size(), 1u);
    const model::LineSeg& first = out[0].line_segs[0];
    const model::LineSeg& host = out[1].line_segs[0];
    const int32_t first_end = first.vertical_pos + first.text_height + first.line_spacing;
    EXPECT_EQ(host.vertical_pos, first_end + 3000);
    EXPECT_EQ(out[2].line_segs[0].vertical_pos, host.vertical_pos + host.text_height + host.line_spacing);
}

TEST(ComposeSections, LinesStackedAgainStartOverWhereAStoredParagraphBreaksThePage) {
    // A stored line, then two paragraphs holding only a top-and-bottom
    // table, each starting a page of its own; the stored layout sets the
    // first line of each at the new page's top (0, as high as the line
    // before it), or below an object of its own there (as high as the line
    // before it too). A paragraph the file stored without lines makes the
    // load stack the lines again: each of the two starts over at the top,
    // and the composed paragraph follows the last one's table.
    struct Case {
        const char* what;
        uint8_t break_type;
        bool style_break;
        int32_t vpos_px;
    } cases[] = {
        {"page breaks at the top", 3, false, 0},
        {"page breaks below an object", 3, false, 40},
        {"breaks before by the style", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text::ResolvedStyleSet st = styles();
        st.para_styles.push_back(st.para_styles[0]);
        st.para_styles[1].page_break_before = true;
        std::vector<model::HwpParagraph> paras{text_para(1, c.vpos_px, "a")};
        for (int k = 0; k < 2; ++k) {
            model::HwpTable t = block_table({1});
            t.common.height = 3000;
            model::HwpParagraph host = table_para(std::move(t), c.vpos_px);
            host.break_type = c.break_type;
            if (c.style_break) host.para_shape_id = 1;
            paras.push_back(std::move(host));
        }
        paras.push_back(text_para(0, 0, "word"));
        std::vector<model::Section> secs{one_section(std::move(paras))};
        compose_sections(secs, st, kDpi);
        const auto& out = secs[0].paragraphs;
        ASSERT_EQ(out[1].line_segs.size(), 1u);
        ASSERT_EQ(out[2].line_segs.size(), 1u);
        ASSERT_EQ(out[3].line_segs.size(), 1u);
        EXPECT_EQ(out[1].line_segs[0].vertical_pos, 0);
        EXPECT_EQ(out[2].line_segs[0].vertical_pos, 0);
        EXPECT_EQ(out[3].line_segs[0].vertical_pos, 3000);
    }
}

TEST(ComposeSections, AParagraphHoldingOnlyABlockTableEndsAtItsFootWhateverFileItCameFrom) {
    // A table read from a binary file keeps its control's bytes; its empty
    // paragraph is composed as that of a table from any other file: the
    // paragraph's line is the one the table takes, as wide as nothing at the
    // table's top, and the next paragraph starts at the table's foot.
    for (const bool from_binary : {false, true}) {
        model::HwpTable t = block_table({1});
        t.common.height = 3000;
        if (from_binary) t.raw_ctrl_data.assign(46, 0);
        model::HwpParagraph host;
        host.char_count = 9;
        host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
        std::vector<model::HwpParagraph> paras{text_para(0, 0, "word"), std::move(host), text_para(0, 0, "word")};
        std::vector<model::Section> secs{one_section(std::move(paras))};
        compose_sections(secs, styles(), kDpi);
        const auto& out = secs[0].paragraphs;
        for (const auto& p : out) ASSERT_EQ(p.line_segs.size(), 1u) << from_binary;
        const model::LineSeg& first = out[0].line_segs[0];
        const int32_t top = first.vertical_pos + first.line_height + first.line_spacing;
        EXPECT_EQ(out[1].line_segs[0].vertical_pos, top) << from_binary;
        EXPECT_EQ(out[1].line_segs[0].segment_width, 0) << from_binary;
        EXPECT_EQ(out[2].line_segs[0].vertical_pos, top + 3000) << from_binary;
    }
}

// A list in a cell or box whose paragraphs lost their lines (the HWP 5 export
// clears them): the composed ones follow the paragraph before them, with its
// spacing after and their own spacing before, as stored lists stack; the
// stored paragraphs after them move along until the stored layout starts
// over (a new column of the list), from where they stay.
TEST(ComposeParagraphList, ComposedParagraphsFollowThePreviousOne) {
    text::ResolvedStyleSet st = styles();
    text::ResolvedParaStyle spaced = st.para_styles[0];
    spaced.spacing_before = 4.0;
    spaced.spacing_after = 2.0;
    st.para_styles.push_back(spaced);
    auto flat = [](model::HwpParagraph p, uint16_t shape) {
        p.line_segs.clear();
        p.para_shape_id = shape;
        return p;
    };
    std::vector<model::HwpParagraph> list{flat(text_para(1), 1), text_para(1, 40), flat(text_para(1), 1),
                                          text_para(1, 0), text_para(1, 20)};
    compose_paragraph_list(list, 600, st, kDpi);
    std::vector<int32_t> tops;
    for (const auto& p : list) tops.push_back(p.line_segs.front().vertical_pos);
    EXPECT_EQ(tops, (std::vector<int32_t>{4 * kPx, (4 + 22) * kPx, (4 + 22 + 20 + 4) * kPx, 0, 20 * kPx}));
    EXPECT_TRUE(list[0].line_segs_reflowed);
    EXPECT_FALSE(list[1].line_segs_reflowed);
}

TEST(ComposeSections, AParagraphHoldingOnlyABlockTableKeepsItsLineUnderTheTable) {
    // An empty paragraph holding a top-and-bottom table 3000 high with outer
    // margins of 300 and a caption of one 20 px line, 200 from the table:
    // its line stays at its top, no width (it is not drawn), and the next
    // paragraph starts below the table with its margins, and with the
    // caption where that stands above or below it.
    struct Case {
        std::optional<model::CaptionDirection> side;
        int32_t caption;  // the caption's room in the flow
    };
    const Case cases[] = {{std::nullopt, 0},
                          {model::CaptionDirection::Top, 20 * kPx + 200},
                          {model::CaptionDirection::Bottom, 20 * kPx + 200},
                          {model::CaptionDirection::Left, 0},
                          {model::CaptionDirection::Right, 0}};
    for (const Case& c : cases) {
        model::HwpTable t = block_table({1});
        t.common.height = 3000;
        t.common.width = 100 * kPx;
        t.outer_margin = {0, 0, 300, 300};
        if (c.side) {
            model::Caption cap;
            cap.direction = *c.side;
            cap.gap = 200;
            cap.width = 50 * kPx;
            model::HwpParagraph cp = text_para(0, 0, "cap");
            cp.line_segs.clear();
            cap.paragraphs.push_back(std::move(cp));
            t.caption = std::move(cap);
        }
        model::HwpParagraph host;
        host.char_count = 9;
        host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
        std::vector<model::HwpParagraph> paras{text_para(0, 0, "word"), std::move(host), text_para(0, 0, "word")};
        std::vector<model::Section> secs{one_section(std::move(paras))};
        compose_sections(secs, styles(), kDpi);
        const auto& out = secs[0].paragraphs;
        for (const auto& p : out) ASSERT_EQ(p.line_segs.size(), 1u);
        const model::LineSeg& first = out[0].line_segs[0];
        const int32_t first_end = first.vertical_pos + first.text_height + first.line_spacing;
        const model::LineSeg& line = out[1].line_segs[0];
        const int side = c.side ? int(*c.side) : -1;
        EXPECT_EQ(line.vertical_pos, first_end) << side;
        EXPECT_EQ(line.segment_width, 0) << side;
        EXPECT_EQ(out[2].line_segs[0].vertical_pos, first_end + 300 + 3000 + 300 + c.caption) << side;
    }
}

// In a cell's list too, a paragraph holding nothing but a block table keeps
// its composed line under the table, without width, and the paragraph after
// it starts below the table and its outer margins.
TEST(ComposeParagraphList, ParagraphAfterATableOnlyParagraphStartsBelowTheTable) {
    model::HwpTable t = block_table({1});
    t.common.height = 3000;
    t.common.width = 100 * kPx;
    t.outer_margin = {0, 0, 300, 300};
    model::HwpParagraph host;
    host.char_count = 9;
    host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    model::HwpParagraph after = text_para(0, 0, "word");
    std::vector<model::HwpParagraph> paras{std::move(host), std::move(after)};
    compose_paragraph_list(paras, 200.0, styles(), kDpi);
    ASSERT_EQ(paras[0].line_segs.size(), 1u);
    ASSERT_FALSE(paras[1].line_segs.empty());
    EXPECT_EQ(paras[0].line_segs[0].vertical_pos, 0);
    EXPECT_EQ(paras[0].line_segs[0].segment_width, 0);
    EXPECT_EQ(paras[1].line_segs[0].vertical_pos, 300 + 3000 + 300);
}

TEST(FitLinesToInlineEquations, RaisesTheLine) {
    model::HwpParagraph p;
    model::LineSeg s = seg(0);
    s.line_height = 1000;
    s.text_height = 1000;
    s.baseline_distance = 850;
    p.line_segs.push_back(s);
    model::Equation eq;
    eq.common.treat_as_char = true;
    eq.common.height = 2000;
    p.controls.push_back(control<model::ControlKind::Equation>(eq));
    fit_lines_to_inline_equations(p);
    EXPECT_EQ(p.line_segs[0].line_height, 2000);
    EXPECT_EQ(p.line_segs[0].text_height, 2000);
    EXPECT_GE(p.line_segs[0].baseline_distance, 1700);
}

TEST(FitLinesToInlineTables, LineTakesTheTableHeight) {
    model::HwpParagraph p;
    p.line_segs = {seg(0), seg(20, 20, 0, 5)};
    p.text = "abcdefgh";
    p.char_offsets = {0, 1, 2, 3, 4, 13, 14, 15};  // the table's slot follows 'e'
    model::HwpTable t = block_table({1});
    t.common.treat_as_char = true;
    t.common.height = 6000;
    p.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    fit_lines_to_inline_tables(p);
    EXPECT_EQ(p.line_segs[0].line_height, 20 * kPx);
    EXPECT_EQ(p.line_segs[1].line_height, 6000);
    // The table is the line's text, as documents store such a line: a cell
    // measures the line at the table's height, not at its letters'.
    EXPECT_EQ(p.line_segs[1].text_height, 6000);
    EXPECT_GE(p.line_segs[1].baseline_distance, 5100);
}

// The line holding a table set as a character is as tall as the table and
// its top and bottom outer margins, as the composed lines count it (a
// negative margin counts as none; left and right margins take no height).
TEST(FitLinesToInlineTables, LineTakesTheTableAndItsTopAndBottomMargins) {
    struct Case {
        model::Margins16 margins;  // left, right, top, bottom
        int32_t line_height;
    } cases[] = {{{0, 0, 0, 0}, 6000}, {{700, 900, 300, 450}, 6750}, {{0, 0, -300, 450}, 6450}, {{0, 0, 2000, 1000}, 9000}};
    for (const Case& c : cases) {
        model::HwpParagraph p;
        p.line_segs = {seg(0)};
        p.char_count = 9;
        model::HwpTable t = block_table({1});
        t.common.treat_as_char = true;
        t.common.height = 6000;
        t.outer_margin = c.margins;
        p.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
        fit_lines_to_inline_tables(p);
        EXPECT_EQ(p.line_segs[0].line_height, c.line_height) << c.margins[2] << "/" << c.margins[3];
        EXPECT_EQ(p.line_segs[0].text_height, c.line_height) << c.margins[2] << "/" << c.margins[3];
        EXPECT_GE(p.line_segs[0].baseline_distance, c.line_height * 85 / 100) << c.margins[2] << "/" << c.margins[3];
    }
}

namespace {

// A paragraph as a conversion builds it: text, no lines.
model::HwpParagraph built_para(std::string text) {
    model::HwpParagraph p;
    p.text = std::move(text);
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
    p.char_count = uint32_t(p.text.size() + 1);
    return p;
}

// A one-column in-line table as a conversion builds it: each row's least
// height on its cell (0 where the row gives none), the table's height the
// sum of them.
model::HwpTable built_table(std::vector<std::vector<model::HwpParagraph>> rows, std::vector<uint32_t> heights,
                            int32_t width_px) {
    model::HwpTable t;
    t.common.treat_as_char = true;
    t.common.text_wrap = model::TextWrap::Square;
    t.common.width = uint32_t(width_px * kPx);
    t.rows = uint16_t(rows.size());
    t.cols = 1;
    t.padding = {140, 140, 140, 140};
    for (size_t r = 0; r < rows.size(); ++r) {
        model::HwpCell c;
        c.row = uint16_t(r);
        c.row_span = c.col_span = 1;
        c.width = t.common.width;
        c.height = heights[r];
        c.has_margin = true;
        c.padding = t.padding;
        c.paragraphs = std::move(rows[r]);
        t.common.height += heights[r];
        t.cells.push_back(std::move(c));
    }
    return t;
}

// A picture a conversion set square against its paragraph, placed from the
// column's left edge, of the given size in px.
model::Picture square_picture(int width_px, int height_px) {
    model::Picture pic;
    pic.common.treat_as_char = false;
    pic.common.text_wrap = model::TextWrap::Square;
    pic.common.vert_rel_to = model::VertRelTo::Para;
    pic.common.horz_rel_to = model::HorzRelTo::Column;
    pic.common.width = width_px * kPx;
    pic.common.height = height_px * kPx;
    return pic;
}

model::HwpParagraph holding(model::HwpTable t) {
    model::HwpParagraph p;
    p.char_count = 9;
    p.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    return p;
}

// What a paragraph list's lines take, in HWPUNIT: every line with the
// spacing below it, but the last.
int64_t lines_of(const std::vector<model::HwpParagraph>& list) {
    int64_t h = 0;
    for (const model::HwpParagraph& p : list)
        for (const model::LineSeg& s : p.line_segs) h += int64_t(s.line_height) + s.line_spacing;
    if (!list.empty() && !list.back().line_segs.empty()) h -= list.back().line_segs.back().line_spacing;
    return h;
}

}  // namespace

// The tables of a converted document take the height their rows need: a
// row is never lower than its cell's lines, whether the row gave a least
// height or none, and a table in a cell raises the line that holds it, so
// the row around it is as tall as the lines above it and the table.
TEST(ComposeBuiltDocument, TablesTakeTheHeightOfTheirRows) {
    const std::string words = "word word word word word word word word word word word word";
    model::HwpTable inner = built_table({{built_para(words), built_para(words)}}, {0}, 100);
    model::HwpParagraph with_inner = holding(std::move(inner));
    model::HwpTable outer =
        built_table({{built_para("a")}, {built_para(words)}, {built_para(words), std::move(with_inner)}},
                    {1000, 0, 0}, 200);

    model::HwpDocument doc;
    model::Section sec = one_section({holding(std::move(outer)), built_para("after")});
    sec.section_def.page_def = page(1000, 480);
    doc.sections.push_back(std::move(sec));
    compose_built_document(doc);

    const model::HwpParagraph& host = doc.sections[0].paragraphs[0];
    const model::HwpTable& t = *host.controls[0].table();
    const text::ResolvedStyleSet st = text::resolve_styles(doc.doc_info, kDpi);
    const text::MeasuredTable m = text::measure_table(kDpi, t, 0, 0, st);
    ASSERT_EQ(m.row_heights.size(), 3u);
    // Rows as tall as their cells' lines and paddings (not scaled down to a
    // stored height smaller than they are).
    const model::HwpTable& in = *t.cells[2].paragraphs[1].controls[0].table();
    for (size_t r = 0; r < 3; ++r)
        EXPECT_GE(m.row_heights[r] * kPx + 1.0, double(lines_of(t.cells[r].paragraphs) + 280)) << r;
    EXPECT_GE(m.row_heights[0] * kPx + 1.0, 1000.0);
    EXPECT_GT(t.cells[1].paragraphs[0].line_segs.size(), 1u);
    EXPECT_NEAR(double(t.common.height), m.row_offsets.back() * kPx, double(kPx));
    // The inner table's line holds it whole; the outer one's too.
    EXPECT_GE(in.common.height, uint32_t(lines_of(in.cells[0].paragraphs) + 280));
    EXPECT_EQ(t.cells[2].paragraphs[1].line_segs.at(0).line_height, int32_t(in.common.height));
    EXPECT_EQ(host.line_segs.at(0).line_height, int32_t(t.common.height));
    EXPECT_EQ(host.line_segs.at(0).text_height, int32_t(t.common.height));
    // The paragraph after the table starts below it.
    EXPECT_GE(doc.sections[0].paragraphs[1].line_segs.at(0).vertical_pos,
              host.line_segs[0].vertical_pos + int32_t(t.common.height));
}

// A table a conversion set between lines (top and bottom, at its empty
// paragraph's top, below it by its offset) stands in the stored layout as
// documents keep it: the paragraph's own line is the one the table takes,
// as wide as nothing at the paragraph's top, and the next paragraph starts
// below the table with its outer margins, not beside or under it.
TEST(ComposeBuiltDocument, LinesAfterATableSetBetweenLinesStandBelowIt) {
    const struct {
        int32_t offset;  // HWPUNIT
        int16_t margin;  // outer margin, top and bottom
    } cases[] = {{0, 0}, {600, 283}};
    for (const auto& k : cases) {
        model::HwpTable t = built_table({{built_para("cell")}, {built_para("cell")}}, {2000, 2000}, 200);
        t.common.treat_as_char = false;
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        t.common.vert_rel_to = model::VertRelTo::Para;
        t.common.horz_rel_to = model::HorzRelTo::Column;
        t.common.vert_align = model::VertAlign::Top;
        t.common.vertical_offset = uint32_t(k.offset);
        t.outer_margin = {k.margin, k.margin, k.margin, k.margin};
        model::HwpDocument doc;
        model::Section sec = one_section({built_para("before"), holding(std::move(t)), built_para("after")});
        sec.section_def.page_def = page(1000, 480);
        doc.sections.push_back(std::move(sec));
        compose_built_document(doc);
        const auto& paras = doc.sections[0].paragraphs;
        for (const auto& p : paras) ASSERT_EQ(p.line_segs.size(), 1u) << k.offset;
        const model::LineSeg& before = paras[0].line_segs[0];
        const model::LineSeg& host = paras[1].line_segs[0];
        const model::HwpTable& table = *paras[1].controls[0].table();
        EXPECT_GE(table.common.height, 4000u) << k.offset;
        const int32_t top = before.vertical_pos + before.line_height + before.line_spacing;
        EXPECT_EQ(host.vertical_pos, top) << k.offset;
        EXPECT_EQ(host.segment_width, 0) << k.offset;
        EXPECT_EQ(paras[2].line_segs[0].vertical_pos, top + k.offset + 2 * k.margin + int32_t(table.common.height))
            << k.offset;
    }
}

// The paragraphs of a converted document, in its body and in a cell, stand
// one below the other with the spacing after the one above and their own
// spacing before between them, as documents store them and drel draws them.
TEST(ComposeBuiltDocument, ParagraphsKeepTheirSpacingBetweenThem) {
    const struct {
        int32_t before, after;  // HWPUNIT
    } cases[] = {{0, 1200}, {600, 0}, {400, 900}};
    for (const auto& k : cases) {
        model::HwpDocument doc;
        model::ParaShape ps;
        ps.spacing_before = 2 * k.before;  // kept at twice their HWPUNIT value
        ps.spacing_after = 2 * k.after;
        doc.doc_info.para_shapes = {ps};
        std::vector<model::HwpParagraph> cell;
        for (int i = 0; i < 3; ++i) cell.push_back(built_para("cell"));
        model::Section sec = one_section({built_para("one"), built_para("two"),
                                          holding(built_table({std::move(cell)}, {0}, 200)), built_para("three")});
        sec.section_def.page_def = page(1000, 480);
        doc.sections.push_back(std::move(sec));
        compose_built_document(doc);
        const auto& paras = doc.sections[0].paragraphs;
        const auto& cells = paras[2].controls[0].table()->cells[0].paragraphs;
        for (const auto* list : {&paras, &cells})
            for (size_t i = 1; i < list->size(); ++i) {
                const model::LineSeg& above = (*list)[i - 1].line_segs.back();
                ASSERT_FALSE((*list)[i].line_segs.empty());
                EXPECT_EQ((*list)[i].line_segs.front().vertical_pos,
                          above.vertical_pos + above.line_height + above.line_spacing + k.after + k.before)
                    << (list == &paras ? "body " : "cell ") << i << " " << k.before << "/" << k.after;
            }
    }
}

// A document built without lines (a conversion's result) gets a line for
// every paragraph, the empty ones too, stacked down the page and starting
// again from the top of each page drel lays it out on: a reader of the
// written document finds drel's own layout there.
TEST(ComposeBuiltDocument, EveryParagraphStackedFromEachPageTop) {
    model::HwpDocument doc;
    model::Section sec = one_section({});
    sec.section_def.page_def = page(100, 600);  // room for five 20 px lines
    for (int i = 0; i < 12; ++i) {
        model::HwpParagraph p = text_para(0, 0, i % 3 == 1 ? "" : "word");
        sec.paragraphs.push_back(std::move(p));
    }
    doc.sections.push_back(std::move(sec));
    compose_built_document(doc);
    const auto& paras = doc.sections[0].paragraphs;
    int64_t below = 0;
    size_t tops = 0;
    for (const model::HwpParagraph& p : paras) {
        ASSERT_EQ(p.line_segs.size(), 1u);
        const model::LineSeg& s = p.line_segs[0];
        EXPECT_GT(s.line_height, 0);
        if (s.vertical_pos == 0 && below > 0)
            ++tops;
        else
            EXPECT_EQ(s.vertical_pos, below);
        below = int64_t(s.vertical_pos) + s.line_height + s.line_spacing;
    }
    EXPECT_GE(tops, 1u);
}

// Paragraphs that start beside a picture a conversion set square against
// its paragraph (left in the column, 300 of 480 px) are set in the 180 px
// right of it, as documents store text beside an object; the paragraphs
// below the picture run across the column again.
TEST(ComposeBuiltDocument, TextBesideSquareObjects) {
    model::Picture pic = square_picture(300, 100);
    model::HwpParagraph host = built_para("host");
    host.controls.push_back(control<model::ControlKind::Picture>(pic));
    model::HwpDocument doc;
    model::Section sec = one_section({});
    sec.section_def.page_def = page(1000, 480);
    sec.paragraphs.push_back(std::move(host));
    sec.paragraphs.push_back(built_para("one two three four five six seven eight nine"));
    for (int i = 0; i < 10; ++i) sec.paragraphs.push_back(built_para("word"));
    doc.sections.push_back(std::move(sec));
    compose_built_document(doc);

    const auto& paras = doc.sections[0].paragraphs;
    // The long paragraph needs more lines beside the picture than across.
    EXPECT_GT(paras[1].line_segs.size(), 1u);
    bool below = false;
    for (size_t i = 0; i < paras.size(); ++i) {
        ASSERT_FALSE(paras[i].line_segs.empty()) << i;
        const model::LineSeg& first = paras[i].line_segs.front();
        const bool beside = first.vertical_pos < 100 * kPx;
        if (!beside) below = true;
        for (const model::LineSeg& seg : paras[i].line_segs) {
            EXPECT_EQ(seg.column_start, beside ? 300 * kPx : 0) << i;
            EXPECT_EQ(seg.segment_width, beside ? 180 * kPx : 480 * kPx) << i;
        }
    }
    EXPECT_TRUE(below);
}

// Only the lines beside a square picture run in its side: a paragraph that
// starts beside the picture (left in the column, 300 of 480 px, 60 px tall,
// its outer margins 10 px around) and runs on below it takes the column's
// width again from the first line below the picture's bottom margin.
TEST(ComposeBuiltDocument, LinesBelowASquareObjectRunAcrossTheColumnAgain) {
    model::Picture pic = square_picture(300, 60);
    pic.common.horizontal_offset = -10 * kPx;  // the picture itself at the column's left edge
    pic.common.margins = {uint16_t(10 * kPx), uint16_t(10 * kPx), 0, uint16_t(10 * kPx)};
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    model::HwpParagraph host = built_para(words);
    host.controls.push_back(control<model::ControlKind::Picture>(pic));
    model::HwpDocument doc;
    model::Section sec = one_section({});
    sec.section_def.page_def = page(1000, 480);
    sec.paragraphs.push_back(std::move(host));
    doc.sections.push_back(std::move(sec));
    compose_built_document(doc);

    const auto& segs = doc.sections[0].paragraphs[0].line_segs;
    size_t beside = 0, below = 0;
    for (const model::LineSeg& seg : segs) {
        const bool side = seg.vertical_pos < 70 * kPx;
        (side ? beside : below) += 1;
        EXPECT_EQ(seg.column_start, side ? 310 * kPx : 0) << seg.vertical_pos;
        EXPECT_EQ(seg.segment_width, side ? 170 * kPx : 480 * kPx) << seg.vertical_pos;
    }
    EXPECT_GT(beside, 1u);
    EXPECT_GT(below, 1u);
}

// A square picture set lower than its paragraph's first line (left in the
// column, 300 of 480 px, from 60 to 120 px below the paragraph's top): the
// lines above its top run across the column, only those from the first
// that reaches it down to its foot run in the 180 px beside it, and the
// lines below it across again; a paragraph wholly above it keeps the
// column's width, whether it holds the picture or follows the one that does.
TEST(ComposeBuiltDocument, LinesAboveALowerSquareObjectRunAcrossTheColumn) {
    model::Picture pic = square_picture(300, 60);
    pic.common.vertical_offset = 60 * kPx;
    std::string words;
    for (int i = 0; i < 80; ++i) words += "word ";
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // the first holds the picture
    };
    for (const Case& c : {Case{"one long paragraph", {words}},
                          Case{"short paragraphs", {"host", "one", "two", "three", "four", "five", "six", "seven",
                                                    "eight", "nine", "ten", "eleven", "twelve"}}}) {
        model::HwpDocument doc;
        model::Section sec = one_section({});
        sec.section_def.page_def = page(1000, 480);
        for (const std::string& t : c.texts) sec.paragraphs.push_back(built_para(t));
        sec.paragraphs[0].controls.push_back(control<model::ControlKind::Picture>(pic));
        doc.sections.push_back(std::move(sec));
        compose_built_document(doc);

        size_t above = 0, beside = 0, below = 0;
        for (const auto& p : doc.sections[0].paragraphs)
            for (const model::LineSeg& seg : p.line_segs) {
                const int32_t top = seg.vertical_pos, end = seg.vertical_pos + seg.line_height;
                const bool side = end > 60 * kPx && top < 120 * kPx;
                (side ? beside : top < 60 * kPx ? above : below) += 1;
                EXPECT_EQ(seg.column_start, side ? 300 * kPx : 0) << c.name << " at " << top;
                EXPECT_EQ(seg.segment_width, side ? 180 * kPx : 480 * kPx) << c.name << " at " << top;
            }
        EXPECT_GT(above, 1u) << c.name;
        EXPECT_GT(beside, 1u) << c.name;
        EXPECT_GT(below, 0u) << c.name;
    }
}

// A 400 px page, 480 px wide, holding 16 filler paragraphs, then a paragraph
// of `words` words whose square picture (left in the column, 300 px wide)
// is set from its top, then `after` short paragraphs; composed.
model::HwpDocument near_the_foot_beside_a_picture(int words, int32_t picture_height, int after) {
    model::HwpDocument doc;
    model::Section sec = one_section({});
    sec.section_def.page_def = page(400, 480);
    for (int i = 0; i < 16; ++i) sec.paragraphs.push_back(built_para("filler"));
    std::string text;
    for (int i = 0; i < words; ++i) text += "word ";
    model::HwpParagraph host = built_para(text);
    model::CharOffsets after_control;  // the picture's slot comes first in the text
    for (uint32_t i = 0; i < host.text.size(); ++i) after_control.push_back(i + 8);
    host.char_offsets = after_control;
    host.char_count += 8;
    host.controls.push_back(control<model::ControlKind::Picture>(square_picture(300, picture_height)));
    sec.paragraphs.push_back(std::move(host));
    for (int i = 0; i < after; ++i) sec.paragraphs.push_back(built_para("after"));
    doc.sections.push_back(std::move(sec));
    compose_built_document(doc);
    return doc;
}

// A square picture taller than the page (so that it stays where its
// paragraph starts, 93 px above the foot): the paragraph's lines on that page
// run in the 180 px beside it, and the lines that go on to the next page run
// across the column, nothing standing beside them there.
TEST(ComposeBuiltDocument, LinesOnTheNextPageDoNotRunBesideASquareObjectAtThePageFoot) {
    const model::HwpDocument doc = near_the_foot_beside_a_picture(60, 410, 5);

    const auto& paras = doc.sections[0].paragraphs;
    const auto& segs = paras[16].line_segs;
    ASSERT_GT(segs.size(), 2u);
    const int32_t start = segs.front().vertical_pos;
    ASSERT_GT(start, 250 * kPx);  // near the foot of the first page
    size_t beside = 0, next_page = 0;
    bool on_next_page = false;
    for (const model::LineSeg& seg : segs) {
        on_next_page = on_next_page || seg.vertical_pos < start;
        (on_next_page ? next_page : beside) += 1;
        EXPECT_EQ(seg.column_start, on_next_page ? 0 : 300 * kPx) << seg.vertical_pos;
        EXPECT_EQ(seg.segment_width, on_next_page ? 480 * kPx : 180 * kPx) << seg.vertical_pos;
    }
    EXPECT_GT(beside, 1u);
    EXPECT_GT(next_page, 1u);
}

TEST(ComposeBuiltDocument, AParagraphWhoseSquarePictureWouldHangBelowThePageFootGoesOnWithIt) {
    // The paragraph starts near the foot of a 400 px page with a picture
    // 100 px tall set from its top: the picture does not fit below, so the
    // line holding it goes on to the next page, and the paragraph's lines
    // run beside the picture there from the page's top.
    const model::HwpDocument doc = near_the_foot_beside_a_picture(30, 100, 1);

    const auto& paras = doc.sections[0].paragraphs;
    ASSERT_FALSE(paras[15].line_segs.empty());
    ASSERT_GT(paras[15].line_segs.front().vertical_pos, 250 * kPx);  // the filler reaches near the foot
    const auto& segs = paras[16].line_segs;
    ASSERT_GT(segs.size(), 1u);
    EXPECT_EQ(segs.front().vertical_pos, 0);  // the next page's top
    EXPECT_EQ(segs.front().column_start, 300 * kPx);
    EXPECT_EQ(segs.front().segment_width, 180 * kPx);
}

}  // namespace
}  // namespace drel::core
