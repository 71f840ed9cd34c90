// Paragraph line layout fixtures, asserted on the render tree and its dump.
#include "renderer/layout/paragraph_layout/paragraph_layout.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "renderer/composer/reflow.h"
#include "renderer/equation/layout.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/layout/text_measurement.h"

namespace drel::layout {
namespace {

constexpr uint8_t kJustify = 0, kLeft = 1, kRight = 2, kCenter = 3, kDistribute = 4, kSplit = 5;

// A paragraph of `text` whose lines start at the given character indices;
// every character takes one UTF-16 unit unless `offsets` says otherwise.
model::HwpParagraph paragraph(const std::string& text, std::vector<size_t> line_starts = {0},
                              std::vector<uint32_t> offsets = {}) {
    model::HwpParagraph p;
    p.text = text;
    const size_t n = base::char_count(text);
    if (offsets.empty())
        for (size_t i = 0; i < n; ++i) offsets.push_back(static_cast<uint32_t>(i));
    p.char_offsets = offsets;
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    for (size_t i = 0; i < line_starts.size(); ++i) {
        model::LineSeg seg;
        seg.text_start = line_starts[i] < offsets.size() ? offsets[line_starts[i]] : static_cast<uint32_t>(n);
        seg.vertical_pos = static_cast<int32_t>(i * 1600);
        seg.line_height = 1000;
        seg.text_height = 1000;
        seg.baseline_distance = 850;
        seg.line_spacing = 600;
        seg.segment_width = 30000;
        p.line_segs.push_back(seg);
    }
    p.char_count = static_cast<uint32_t>((offsets.empty() ? 0 : offsets.back() + 1) + 1);
    return p;
}

struct Fixture {
    text::ResolvedStyleSet styles;
    LayoutEngine engine = create_layout_engine(96);
    RenderTree tree = make_page_tree(800, 1000, 0);
    RenderNode parent = tree.make_node(ColumnNode{0}, BoundingBox{100, 100, 400, 800});

    explicit Fixture(uint8_t alignment = kLeft) {
        text::ResolvedCharStyle cs;
        cs.font_size = 10.0;
        styles.char_styles.push_back(cs);
        text::ResolvedParaStyle ps;
        ps.alignment = alignment;
        styles.para_styles.push_back(ps);
    }

    double lay(const model::HwpParagraph& p, std::optional<text::ComposedParagraph> composed = std::nullopt,
               size_t para_index = 0) {
        const text::ComposedParagraph cp = composed ? *composed : text::compose_paragraph(p);
        ParagraphLayoutOptions opt;
        opt.section_index = 0;
        opt.para_index = para_index;
        opt.source = &p;
        opt.bin_data = std::span<const model::BinDataContent>{};
        return layout_paragraph(engine, tree, parent, cp, styles, parent.bbox, parent.bbox.y, 0, cp.lines.size(), opt);
    }

    std::vector<const RenderNode*> lines() const { return find_render_nodes(parent, RenderNodeKind::TextLine); }
};

std::vector<const RenderNode*> runs_of(const RenderNode& line) {
    std::vector<const RenderNode*> out;
    for (const auto& c : line.children)
        if (c.is(RenderNodeKind::TextRun)) out.push_back(&c);
    return out;
}

// The right edge of the line's last visible character.
double right_edge_of_text(const RenderNode& line) {
    double right = 0.0;
    for (const auto* r : runs_of(line)) {
        const auto* run = r->as<TextRunNode>();
        size_t trailing = 0;
        while (trailing < run->text.size() && run->text[run->text.size() - 1 - trailing] == ' ') ++trailing;
        if (trailing == run->text.size()) continue;
        text::TextStyle plain = run->style;
        plain.extra_word_spacing = plain.extra_char_spacing = 0;
        right = std::max(right, r->bbox.x + r->bbox.width - text::measure_text_width(std::string(trailing, ' '), plain));
    }
    return right;
}

TEST(ParagraphLayout, OutlineAndNumberHeadsOfOneLevelSetTheirTextAlike) {
    // A number head and an outline head counting in the same numbering level
    // stand at the line start; the text follows after the level's box and
    // gap, and with an automatic indent the next line starts under it, for
    // either head.
    struct Case {
        uint32_t attr;  // box width kind, alignment, gap unit, automatic indent
        int16_t width_adjust, text_offset;
    };
    for (const Case& c : {Case{0xC, 0, 50}, Case{0x8, 0, 50}, Case{0x2 | 0x10 | 0x8, 1500, 720}, Case{0x1, 0, 100}}) {
        Fixture f;
        model::Numbering n;
        n.level_formats[0] = "^1.";
        n.heads[0].attr = c.attr;
        n.heads[0].width_adjust = c.width_adjust;
        n.heads[0].text_offset = c.text_offset;
        f.styles.numberings.push_back(n);
        for (const uint8_t head : {kHeadNumber, kHeadOutline}) {
            text::ResolvedParaStyle ps = f.styles.para_styles[0];
            ps.head_type = head;
            ps.num_id = head == kHeadNumber ? 1 : 0;
            f.styles.para_styles.push_back(ps);
        }
        std::array<std::vector<double>, 2> xs;  // head, text, next line, per head kind
        for (size_t k = 0; k < 2; ++k) {
            model::HwpParagraph p = paragraph("abcdef", {0, 3});
            p.para_shape_id = static_cast<uint16_t>(1 + k);
            const text::ComposedParagraph plain = text::compose_paragraph(p);
            NumberingState numbering;
            const auto headed = build_paragraph_head_text(numbering, &plain, p, f.styles, 1);
            ASSERT_TRUE(headed && headed->numbering_text) << k;
            EXPECT_EQ(*headed->numbering_text, "1.");
            f.parent.children.clear();
            f.lay(p, *headed);
            const auto lines = f.lines();
            ASSERT_EQ(lines.size(), 2u);
            const auto first = runs_of(*lines[0]), second = runs_of(*lines[1]);
            ASSERT_EQ(first.size(), 2u) << k;
            ASSERT_FALSE(second.empty());
            EXPECT_EQ(first[0]->as<TextRunNode>()->text, "1.");
            xs[k] = {first[0]->bbox.x, first[1]->bbox.x, second[0]->bbox.x};
        }
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(xs[1][i], xs[0][i], 1e-9) << std::hex << c.attr << " " << i;
        // The text keeps clear of the number by the level's gap.
        const HeadMeasure m = *measure_number_head(1, 0, f.styles, 96, std::string("1."));
        EXPECT_NEAR(xs[1][1] - f.parent.bbox.x, m.advance, 1e-9) << std::hex << c.attr;
        EXPECT_GT(m.advance, m.text_x + m.text_width) << std::hex << c.attr;
        EXPECT_NEAR(xs[1][2] - f.parent.bbox.x, m.hanging_indent, 1e-9) << std::hex << c.attr;
    }
}

TEST(ParagraphLayout, JustifiedLinesEndFlushRightExceptTheLastAndForcedBreaks) {
    Fixture f(kJustify);
    // Line 0 wraps, line 1 ends in a forced break, line 2 is the last.
    const std::string text = "aa bb cc dd\nee ff gg";
    model::HwpParagraph p = paragraph(text, {0, 6, 12});
    f.lay(p);
    auto lines = f.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const double line_right = lines[k]->bbox.x + lines[k]->bbox.width;
        const double text_right = right_edge_of_text(*lines[k]);
        if (k == 0) EXPECT_NEAR(text_right, line_right, 0.5) << "line " << k << dump_render_node(*lines[k]);
        else EXPECT_LT(text_right, line_right - 50) << "line " << k;
    }
    EXPECT_TRUE(runs_of(*lines[1]).back()->as<TextRunNode>()->ends_with_line_break);
    EXPECT_TRUE(runs_of(*lines[2]).back()->as<TextRunNode>()->ends_paragraph);
}

TEST(ParagraphLayout, JustificationLeavesTrailingSpacesAndNeverHalvesASpace) {
    // The first line is too long: its spaces shrink, but to half a space at
    // most, or by the share the paragraph lets spaces close up by when its
    // lines are broken, where that is more (a line broken so holds its text
    // inside the line).
    struct Case {
        uint8_t condense;
        double most;  // of a space
    };
    for (const Case& c : {Case{0, 0.5}, Case{40, 0.5}, Case{75, 0.75}}) {
        Fixture f(kJustify);
        f.styles.para_styles[0].condense = c.condense;
        model::HwpParagraph p = paragraph(std::string(60, 'a') + " " + std::string(60, 'b') + " c  " + "dd", {0, 125});
        f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        const auto* run = runs_of(*lines[0]).front()->as<TextRunNode>();
        text::TextStyle plain = run->style;
        plain.extra_word_spacing = plain.extra_char_spacing = 0;
        const double space = text::measure_text_width(" ", plain);
        // The line would need more than either: its spaces give up all they may.
        EXPECT_NEAR(run->style.extra_word_spacing, -c.most * space, 1e-9) << int(c.condense);
    }
}

TEST(ParagraphLayout, AnOverfullLineNotJustifiedClosesItsSpacesUpByTheCondenseFirst) {
    // A left-aligned line holding more than its room ends at the line's end
    // either way. Without a condense every character gives up a share; with
    // one the spaces close up by at most that share first, and only what is
    // still over comes out of the characters.
    const auto first_line = [](size_t b) { return std::string(60, 'a') + " " + std::string(b, 'b') + " c d e f g h"; };
    size_t just_over = 0;  // the fewest b's that run the line over
    {
        Fixture f(kLeft);
        f.lay(paragraph(first_line(0), {0}));
        const double room = f.lines()[0]->bbox.width;
        const auto style = runs_of(*f.lines()[0]).front()->as<TextRunNode>()->style;
        while (text::measure_text_width(first_line(just_over), style) <= room) ++just_over;
    }
    struct Case {
        uint8_t condense;
        size_t more_b;  // b's beyond just_over
        bool spaces_hold_it;
    };
    for (const Case& c : {Case{0, 0, false}, Case{0, 8, false}, Case{50, 0, true}, Case{50, 8, false}, Case{75, 0, true}}) {
        Fixture f(kLeft);
        f.styles.para_styles[0].condense = c.condense;
        const std::string first = first_line(just_over + c.more_b);
        f.lay(paragraph(first + "dd", {0, uint32_t(first.size())}));
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        const auto* run = runs_of(*lines[0]).front()->as<TextRunNode>();
        text::TextStyle plain = run->style;
        plain.extra_word_spacing = plain.extra_char_spacing = 0;
        const double space = text::measure_text_width(" ", plain);
        const double over = text::measure_text_width(first, plain) - lines[0]->bbox.width;
        const std::string label = std::to_string(c.condense) + " +" + std::to_string(c.more_b);
        ASSERT_GT(over, 0.0) << label;
        ASSERT_EQ(over <= 7 * space * c.condense / 100.0, c.spaces_hold_it) << label;
        EXPECT_NEAR(right_edge_of_text(*lines[0]), lines[0]->bbox.x + lines[0]->bbox.width, 0.5) << label;
        if (c.condense == 0) {
            EXPECT_EQ(run->style.extra_word_spacing, 0.0) << label;
            EXPECT_LT(run->style.extra_char_spacing, 0.0) << label;
        } else if (c.spaces_hold_it) {
            EXPECT_NEAR(run->style.extra_word_spacing, -over / 7, 1e-9) << label;
            EXPECT_EQ(run->style.extra_char_spacing, 0.0) << label;
        } else {
            EXPECT_NEAR(run->style.extra_word_spacing, -space * c.condense / 100.0, 1e-9) << label;
            EXPECT_LT(run->style.extra_char_spacing, 0.0) << label;
        }
    }
}

TEST(ParagraphLayout, TrailingSpacesOfAJustifiedLineNeverStretchUnderlinedOrNot) {
    // "aa bb " wraps before "cc": its one space between the words takes the
    // whole stretch, "bb" ends flush right, and the trailing space hangs past
    // the line without its underline or strikeout.
    struct Case {
        uint8_t underline;
        bool strikeout;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{0, true}}) {
        Fixture f(kJustify);
        f.styles.char_styles[0].underline_type = c.underline;
        f.styles.char_styles[0].strikeout = c.strikeout;
        f.lay(paragraph("aa bb cc", {0, 6}));
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        const double line_right = lines[0]->bbox.x + lines[0]->bbox.width;
        EXPECT_NEAR(right_edge_of_text(*lines[0]), line_right, 0.5) << dump_render_node(*lines[0]);
        const auto runs = runs_of(*lines[0]);
        ASSERT_FALSE(runs.empty());
        text::TextStyle plain = runs.front()->as<TextRunNode>()->style;
        plain.extra_word_spacing = plain.extra_char_spacing = 0;
        const double space = text::measure_text_width(" ", plain);
        const double words = text::measure_text_width("aa bb", plain);
        EXPECT_NEAR(runs.front()->as<TextRunNode>()->style.extra_word_spacing, lines[0]->bbox.width - words, 0.5)
            << "underline " << int(c.underline) << " strikeout " << c.strikeout;
        for (const auto* r : runs) {
            const auto* run = r->as<TextRunNode>();
            if (run->style.underline_type == 0 && !run->style.strikeout) continue;
            EXPECT_LE(r->bbox.x + r->bbox.width, line_right + 0.5) << dump_render_node(*lines[0]);
        }
        double drawn = 0.0;
        for (const auto* r : runs) drawn = std::max(drawn, r->bbox.x + r->bbox.width);
        EXPECT_NEAR(drawn, line_right + space, 0.5) << dump_render_node(*lines[0]);
    }
}

TEST(ParagraphLayout, DistributeStretchesEveryLineAndSplitAllButTheLast) {
    for (uint8_t align : {kDistribute, kSplit}) {
        Fixture f(align);
        model::HwpParagraph p = paragraph("abcdefgh", {0, 4});
        f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        const double right = lines[1]->bbox.x + lines[1]->bbox.width;
        EXPECT_NEAR(right_edge_of_text(*lines[0]), right, 0.5);
        if (align == kDistribute) EXPECT_NEAR(right_edge_of_text(*lines[1]), right, 0.5);
        else EXPECT_LT(right_edge_of_text(*lines[1]), right - 50);
    }
    // A distributed line of one character is centred.
    Fixture f(kDistribute);
    f.lay(paragraph("a"));
    const auto* run = runs_of(*f.lines()[0]).front();
    EXPECT_NEAR(run->bbox.x + run->bbox.width / 2, 300.0, 0.5);
}

TEST(ParagraphLayout, RightAndCentreTabsAlignTheFollowingTextAtTheStop) {
    for (uint8_t kind : {uint8_t{1}, uint8_t{2}}) {
        Fixture f;
        f.styles.para_styles[0].tab_stops.push_back(text::ResolvedTabStop{300.0, kind, 0});
        text::ResolvedCharStyle bold = f.styles.char_styles[0];
        bold.bold = 1;
        f.styles.char_styles.push_back(bold);
        model::HwpParagraph p = paragraph("left\tright");
        p.char_shapes.push_back(model::CharShapeRef{5, 1});  // "right" in a run of its own
        f.lay(p);
        const auto runs = runs_of(*f.lines()[0]);
        ASSERT_EQ(runs.size(), 2u);
        const RenderNode& right = *runs[1];
        EXPECT_EQ(right.as<TextRunNode>()->text, "right");
        const double stop = f.parent.bbox.x + 300.0;
        if (kind == 1) EXPECT_NEAR(right.bbox.x + right.bbox.width, stop, 1e-6);
        else EXPECT_NEAR(right.bbox.x + right.bbox.width / 2, stop, 1e-6);
    }
}

// The text after a TAB may run on over several runs (a change of char shape
// inside a number); the stop aligns all of it, a decimal stop its point (the
// first '.', else the end of the number).
TEST(ParagraphLayout, TabStopsAlignTheTextUpToTheNextTabOverItsRuns) {
    struct Case {
        uint8_t kind;
        const char* text;
        const char* aligned;  // the part of the second run before the aligned point ("" = none, "*" = all)
    };
    for (const Case& c : {Case{1, "left\t12.50 pages\tz", "*"}, Case{2, "left\t12.50 pages\tz", "*"},
                          Case{3, "left\t12.50 pages\tz", "2"}, Case{3, "left\t12 pages\tz", "2"},
                          Case{3, "left\t1.5\tz", ""}}) {
        SCOPED_TRACE(std::string(c.text) + " kind " + std::to_string(c.kind));
        Fixture f;
        f.styles.para_styles[0].tab_stops.push_back(text::ResolvedTabStop{300.0, c.kind, 0});
        text::ResolvedCharStyle bold = f.styles.char_styles[0];
        bold.bold = 1;
        f.styles.char_styles.push_back(bold);
        model::HwpParagraph p = paragraph(c.text);
        p.char_shapes.push_back(model::CharShapeRef{6, 1});  // from the number's second character
        p.char_shapes.push_back(model::CharShapeRef{static_cast<uint32_t>(std::string(c.text).rfind('\t')), 0});
        f.lay(p);
        const auto runs = runs_of(*f.lines()[0]);
        ASSERT_GE(runs.size(), 2u);
        const RenderNode& head = *runs[0];
        const RenderNode& tail = *runs[1];
        const auto& tail_run = *tail.as<TextRunNode>();
        ASSERT_EQ(head.as<TextRunNode>()->text.substr(4), "\t1");
        const double stop = f.parent.bbox.x + 300.0;
        const double one = text::measure_text_width("1", head.as<TextRunNode>()->style);
        const std::string seg = tail_run.text.substr(0, tail_run.text.find('\t'));
        const double seg_end = tail.bbox.x + text::measure_text_width(seg, tail_run.style);
        const std::string aligned = c.aligned;
        if (c.kind == 1) EXPECT_NEAR(seg_end, stop, 1e-6);
        else if (c.kind == 2) EXPECT_NEAR((tail.bbox.x - one + seg_end) / 2, stop, 1e-6);
        else EXPECT_NEAR(tail.bbox.x + text::measure_text_width(aligned, tail_run.style), stop, 1e-6);
    }
}

TEST(ParagraphLayout, AutomaticRightTabEndsTheFollowingTextAtTheLineEnd) {
    Fixture f;
    f.styles.para_styles[0].auto_tab_right = 1;
    text::ResolvedCharStyle other = f.styles.char_styles[0];
    other.italic = 1;
    f.styles.char_styles.push_back(other);
    model::HwpParagraph p = paragraph("x\tend");
    p.char_shapes.push_back(model::CharShapeRef{2, 1});
    f.lay(p);
    const auto runs = runs_of(*f.lines()[0]);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[1]->bbox.x + runs[1]->bbox.width, 500.0, 1e-6);
}

// Char shape 1 draws with border fill 1: a solid shade and a top line.
Fixture shaded_fixture() {
    Fixture f;
    text::ResolvedCharStyle shaded = f.styles.char_styles[0];
    shaded.border_fill_id = 1;
    f.styles.char_styles.push_back(shaded);
    text::ResolvedBorderFill fill;
    fill.has_solid = true;
    fill.solid_color = 0x00FFFF;
    fill.borders[2].line_type = 1;
    fill.borders[2].width = 1;
    f.styles.border_fills.push_back(fill);
    return f;
}

TEST(ParagraphLayout, ShadingStartsAfterLeadingSpaces) {
    Fixture f = shaded_fixture();
    model::HwpParagraph p = paragraph("  ab");
    p.char_shapes[0].char_shape_id = 1;
    f.lay(p);
    const RenderNode& line = *f.lines()[0];
    const auto rects = find_render_nodes(line, RenderNodeKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    const auto* run = runs_of(line).front();
    const double spaces = text::measure_text_width("  ", run->as<TextRunNode>()->style);
    EXPECT_EQ(dump_render_node_line(*rects[0]).find("fill=#ffff00") != std::string::npos, true)
        << dump_render_node_line(*rects[0]);
    EXPECT_DOUBLE_EQ(rects[0]->bbox.x, run->bbox.x + spaces);
    EXPECT_DOUBLE_EQ(rects[0]->bbox.x + rects[0]->bbox.width, run->bbox.x + run->bbox.width);
    // The character border follows the shaded box: one top line across it.
    const auto borders = find_render_nodes(line, RenderNodeKind::Line);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_DOUBLE_EQ(borders[0]->as<LineNode>()->x1, rects[0]->bbox.x);

    // A run of spaces only is shaded whole.
    Fixture g = shaded_fixture();
    model::HwpParagraph q = paragraph("   ");
    q.char_shapes[0].char_shape_id = 1;
    g.lay(q);
    const auto r2 = find_render_nodes(*g.lines()[0], RenderNodeKind::Rectangle);
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_DOUBLE_EQ(r2[0]->bbox.x, runs_of(*g.lines()[0]).front()->bbox.x);
}

TEST(ParagraphLayout, HighlightCoversItsShareOfTheShadedWidth) {
    Fixture f;
    model::HwpParagraph p = paragraph("abcd");
    p.range_tags.push_back(model::RangeTag{1, 3, (2u << 24) | 0x00FF00});
    f.lay(p);
    const RenderNode& line = *f.lines()[0];
    const auto rects = find_render_nodes(line, RenderNodeKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    const auto* run = runs_of(line).front();
    EXPECT_NEAR(rects[0]->bbox.width, run->bbox.width / 2, 1e-9);
    EXPECT_NEAR(rects[0]->bbox.x, run->bbox.x + run->bbox.width / 4, 1e-9);
}

// A highlight stands over its own characters where they are narrower or wider
// than the run's others: over the two leading spaces of "  가나 다", and over
// "가나" after them.
TEST(ParagraphLayout, HighlightStandsOverItsOwnCharacters) {
    struct Case {
        uint32_t start, end;
        const char* before;
        const char* through;
    };
    const Case cases[] = {{0, 2, "", "  "}, {2, 4, "  ", "  가나"}, {3, 6, "  가", "  가나 다"}};
    for (const Case& c : cases) {
        Fixture f;
        model::HwpParagraph p = paragraph("  가나 다");
        p.range_tags.push_back(model::RangeTag{c.start, c.end, (2u << 24) | 0x00FF00});
        f.lay(p);
        const RenderNode& line = *f.lines()[0];
        const auto rects = find_render_nodes(line, RenderNodeKind::Rectangle);
        ASSERT_EQ(rects.size(), 1u) << c.start;
        const auto* run = runs_of(line).front();
        const auto& style = run->as<TextRunNode>()->style;
        const double x0 = run->bbox.x + text::measure_text_width(c.before, style);
        const double x1 = run->bbox.x + text::measure_text_width(c.through, style);
        EXPECT_NEAR(rects[0]->bbox.x, x0, 1e-9) << c.start;
        EXPECT_NEAR(rects[0]->bbox.x + rects[0]->bbox.width, x1, 1e-9) << c.start;
    }
}

model::Control picture_control(uint32_t width, uint32_t height) {
    model::Picture pic;
    pic.common.treat_as_char = true;
    pic.common.width = width;
    pic.common.height = height;
    return model::Control::make<model::ControlKind::Picture>(std::move(pic));
}

TEST(ParagraphLayout, InlineObjectsStandAtTheirPlaceAfterAnAstralCharacterAndAControl) {
    // 가 (1 unit), U+1D11E (2 units), a bookmark slot (8 units), 나, a picture slot, 다.
    Fixture f;
    const std::string text = "가\U0001D11E나다";
    model::HwpParagraph p = paragraph(text, {0}, {0, 1, 11, 20});
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"mark"}));
    p.controls.push_back(picture_control(1500, 750));
    f.lay(p);
    const RenderNode& line = *f.lines()[0];
    const auto images = find_render_nodes(line, RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 1u);
    const auto runs = runs_of(line);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->as<TextRunNode>()->text, "가\U0001D11E나");
    EXPECT_EQ(runs[1]->as<TextRunNode>()->text, "다");
    EXPECT_DOUBLE_EQ(images[0]->bbox.x, runs[0]->bbox.x + runs[0]->bbox.width);
    EXPECT_DOUBLE_EQ(runs[1]->bbox.x, images[0]->bbox.x + images[0]->bbox.width);
    // The picture's editing position: 3 characters before it, none of them objects.
    EXPECT_EQ(runs[1]->as<TextRunNode>()->char_offset, 4u);
}

model::Control ruby_control(std::string main, std::string sub, bool below, uint8_t alignment) {
    model::Dutmal d;
    d.main_text = std::move(main);
    d.sub_text = std::move(sub);
    d.position_bottom = below;
    d.alignment = alignment;
    return model::Control::make<model::ControlKind::Dutmal>(std::move(d));
}

TEST(ParagraphLayout, RubyMainTextStandsInTheLineWithItsTextHalfSizeOverOrUnderIt) {
    // 가, a ruby slot (8 units), 나다: the ruby's texts are drawn where the control stands.
    for (const bool below : {false, true}) {
        Fixture f;
        model::HwpParagraph p = paragraph("가나다", {0}, {0, 9, 10});
        p.controls.push_back(ruby_control("漢字", "한자 읽기", below, 2));
        f.lay(p);
        const RenderNode& line = *f.lines()[0];
        const auto runs = runs_of(line);
        ASSERT_EQ(runs.size(), 4u) << below;
        const auto* main = runs[1]->as<TextRunNode>();
        const auto* sub = runs[2]->as<TextRunNode>();
        EXPECT_EQ(runs[0]->as<TextRunNode>()->text, "가");
        EXPECT_EQ(main->text, "漢字");
        EXPECT_EQ(sub->text, "한자 읽기");
        EXPECT_EQ(runs[3]->as<TextRunNode>()->text, "나다");
        EXPECT_DOUBLE_EQ(main->style.font_size, 10.0);
        EXPECT_DOUBLE_EQ(sub->style.font_size, 5.0);
        // Main text on the line's baseline; the ruby text above or below it.
        const double main_base = runs[1]->bbox.y + main->baseline;
        const double sub_base = runs[2]->bbox.y + sub->baseline;
        EXPECT_DOUBLE_EQ(main_base, runs[0]->bbox.y + runs[0]->as<TextRunNode>()->baseline);
        if (below) EXPECT_GT(sub_base, main_base);
        else EXPECT_LT(sub_base, main_base - 8.0);
        // Centred on each other; the text after them starts past the wider.
        const double left = std::min(runs[1]->bbox.x, runs[2]->bbox.x);
        const double right = std::max(runs[1]->bbox.x + runs[1]->bbox.width, runs[2]->bbox.x + runs[2]->bbox.width);
        EXPECT_NEAR(runs[1]->bbox.x + runs[1]->bbox.width * 0.5, runs[2]->bbox.x + runs[2]->bbox.width * 0.5, 1e-9);
        EXPECT_DOUBLE_EQ(left, runs[0]->bbox.x + runs[0]->bbox.width);
        EXPECT_DOUBLE_EQ(runs[3]->bbox.x, right);
        // The ruby's texts are not the paragraph's: the editing positions go on as without them.
        EXPECT_EQ(runs[3]->as<TextRunNode>()->char_offset, 1u);
        EXPECT_FALSE(main->char_offset.has_value());
    }
}

model::Control overlap_control(std::u32string chars, uint8_t border, int8_t inner_size) {
    model::CharOverlap o;
    o.chars.assign(chars.begin(), chars.end());
    o.char_shape_ids.assign(o.chars.size(), 0);
    o.border_type = border;
    o.inner_char_size = static_cast<uint8_t>(inner_size);
    return model::Control::make<model::ControlKind::CharOverlap>(std::move(o));
}

TEST(ParagraphLayout, OverlappedCharactersTakeTheirRoomAndTheTextGoesOnAfterThem) {
    // 가, overlapped characters, 나다 at 10 px: a square of the font size
    // for each overlapped character, one for a private-use number.
    struct Case {
        std::u32string chars;
        uint8_t border;
        int8_t inner_size;
        double width;
    } cases[] = {
        {U"AO", 0, 0, 20.0},
        {U"AO", 0, 50, 20.0},
        {U"ilW", 0, -3, 30.0},
        {U"12", 1, 0, 20.0},
        {U"\u2460", 3, 0, 10.0},
        {U"\U000F0292\U000F028A", 4, 0, 10.0},
    };
    for (const Case& c : cases) {
        Fixture f(kJustify);
        model::HwpParagraph p = paragraph("가나다", {0}, {0, 9, 10});
        p.controls.push_back(overlap_control(c.chars, c.border, c.inner_size));
        f.lay(p);
        const auto runs = runs_of(*f.lines()[0]);
        ASSERT_EQ(runs.size(), 3u);
        const auto* ov = runs[1]->as<TextRunNode>();
        ASSERT_TRUE(ov->char_overlap);
        EXPECT_EQ(base::utf8_to_utf32(ov->text), c.chars);
        EXPECT_DOUBLE_EQ(runs[1]->bbox.x, runs[0]->bbox.x + runs[0]->bbox.width);
        EXPECT_NEAR(runs[1]->bbox.width, c.width, 1e-9) << int(c.border) << " " << int(c.inner_size);
        EXPECT_DOUBLE_EQ(runs[2]->bbox.x, runs[1]->bbox.x + runs[1]->bbox.width);
        EXPECT_EQ(runs[2]->as<TextRunNode>()->text, "나다");
    }
}

TEST(ParagraphLayout, AJustifiedLineHoldingOverlappedCharactersEndsFlushRight) {
    // The overlap counts at its room in the width the line spreads.
    Fixture f(kJustify);
    model::HwpParagraph p = paragraph("aa bb cc dd ee", {0, 9}, {0, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
    p.controls.push_back(overlap_control(U"AO", 0, 0));
    f.lay(p);
    const auto lines = f.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(right_edge_of_text(*lines[0]), lines[0]->bbox.x + lines[0]->bbox.width, 0.5)
        << dump_render_node(*lines[0]);
}

TEST(ParagraphLayout, AnInlinePictureNeverRisesAboveItsLine) {
    Fixture f;
    model::HwpParagraph p = paragraph("a", {0}, {8});
    p.controls.push_back(picture_control(3000, 3000));  // 40 px high, baseline 11.3 px
    f.lay(p);
    const auto images = find_render_nodes(*f.lines()[0], RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_DOUBLE_EQ(images[0]->bbox.y, f.lines()[0]->bbox.y);
}

model::Control inline_rectangle(uint32_t width, uint32_t height, bool text_box = false) {
    model::RectangleShape rect;
    rect.common.treat_as_char = true;
    rect.common.width = width;
    rect.common.height = height;
    if (text_box) {
        rect.drawing.text_box.emplace();
        rect.drawing.text_box->paragraphs.push_back(paragraph("box", {0}));
    }
    return model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(rect)});
}

TEST(ParagraphLayout, ALineRaisedByAnInlineObjectSetsItsTextOnTheStoredBaseline) {
    // "a", an object slot, "b": the stored line is as tall as the object (40 px)
    // with its baseline at 85 % of that; the text stands there, at the foot of
    // the line, and the object stands on the same baseline (from the line top).
    for (const bool shape : {true, false}) {
        Fixture f;
        model::HwpParagraph p = paragraph("ab", {0}, {0, 9});
        p.line_segs[0].line_height = 3000;
        p.line_segs[0].text_height = 3000;
        p.line_segs[0].baseline_distance = 2550;
        p.controls.push_back(shape ? inline_rectangle(1500, 3000) : picture_control(1500, 3000));
        const double end = f.lay(p);
        const RenderNode& line = *f.lines()[0];
        const auto* tl = line.as<TextLineNode>();
        EXPECT_DOUBLE_EQ(line.bbox.y, 100.0) << shape;
        EXPECT_DOUBLE_EQ(line.bbox.height, 40.0) << shape;
        EXPECT_DOUBLE_EQ(line.bbox.y + tl->baseline, 134.0) << shape;
        const auto runs = runs_of(line);
        ASSERT_EQ(runs.size(), 2u) << shape;
        for (const auto* r : runs) EXPECT_DOUBLE_EQ(r->bbox.y + r->as<TextRunNode>()->baseline, 134.0) << shape;
        if (shape) {
            ASSERT_EQ(f.tree.inline_positions.size(), 1u);
            EXPECT_DOUBLE_EQ(f.tree.inline_positions.begin()->second.y, 100.0);
        } else {
            const auto images = find_render_nodes(line, RenderNodeKind::Image);
            ASSERT_EQ(images.size(), 1u);
            EXPECT_DOUBLE_EQ(images[0]->bbox.y, 100.0);
        }
        // The next line comes below the object: the line and its spacing (8 px).
        EXPECT_DOUBLE_EQ(end, 148.0) << shape;
    }
}

model::Control inline_equation(const char* script, uint32_t height, int16_t baseline) {
    model::Equation eq;
    eq.script = script;
    eq.font_size = 1000;
    eq.common.treat_as_char = true;
    eq.common.width = 3000;
    eq.common.height = height;
    eq.baseline = baseline;
    return model::Control::make<model::ControlKind::Equation>(std::move(eq));
}

TEST(ParagraphLayout, AnInlineEquationsMainRowStandsOnTheTextBaseline) {
    // "a", an equation slot, "b" on a stored line whose base is the
    // equation's own (a share of its stored box, or where the laid-out main
    // row has it). The drawn equation, scaled to its box, has its main row's
    // baseline on the text's, wherever its laid-out row puts that.
    struct Case {
        const char* script;
        uint32_t height;
        int16_t baseline;
        int32_t line_height, line_base;  // the stored line
    } cases[] = {
        {"y={-b} over {2a}", 2588, 71, 2588, 1837},
        {"{n(n-1)x^2} over {2!}", 2016, 68, 2016, 1371},
        {"(a+b)^2", 1163, 89, 1185, 1035},
        {"x", 0, 0, 1000, 850},  // laid out: its row's ascent, no shift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Fixture f;
        model::HwpParagraph p = paragraph("ab", {0}, {0, 9});
        p.line_segs[0].line_height = p.line_segs[0].text_height = c.line_height;
        p.line_segs[0].baseline_distance = c.line_base;
        p.controls.push_back(inline_equation(c.script, c.height, c.baseline));
        f.lay(p);
        const RenderNode& line = *f.lines()[0];
        const double text_base = line.bbox.y + line.as<TextLineNode>()->baseline;
        const auto eqs = find_render_nodes(line, RenderNodeKind::Equation);
        ASSERT_EQ(eqs.size(), 1u);
        const auto* n = eqs[0]->as<EquationNode>();
        const equation::EquationBox box = equation::layout_equation_control(*p.controls[0].equation(), 96);
        // The box stands on the line's base with its own baseline.
        EXPECT_NEAR(eqs[0]->bbox.y + box.baseline, text_base, 0.01);
        // The drawing: moved by the shift, then scaled to the box.
        const double drawn_base =
            eqs[0]->bbox.y + n->baseline_shift + box.root.ascent * eqs[0]->bbox.height / n->layout_height;
        EXPECT_NEAR(drawn_base, text_base, 0.01);
        if (c.baseline == 0) EXPECT_DOUBLE_EQ(n->baseline_shift, 0.0);
        else EXPECT_GT(std::abs(n->baseline_shift), 0.5);
    }
}

// Text around a text box set in the line is drawn, whether or not it shares
// the box's run: the line "a", box, "bc" shows both pieces, the second right
// of the box.
TEST(ParagraphLayout, TextBesideATextBoxSetInTheLineIsDrawn) {
    Fixture f;
    model::HwpParagraph p = paragraph("abc", {0}, {0, 9, 10});
    p.controls.push_back(inline_rectangle(1500, 1500, true));  // 20 px wide
    f.lay(p);
    const auto runs = runs_of(*f.lines()[0]);
    std::string text;
    for (const auto* r : runs) text += r->as<TextRunNode>()->text;
    EXPECT_EQ(text, "abc");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GE(runs[1]->bbox.x, runs[0]->bbox.x + runs[0]->bbox.width + 19.9);
}

TEST(ParagraphLayout, APictureAloneOnItsLineIsAlignedOnceAsAGroup) {
    // A 40 px picture with no text in a 400 px area at x 100.
    for (const auto& [alignment, x] :
         std::vector<std::pair<uint8_t, double>>{{kLeft, 100.0}, {2 /* right */, 460.0}, {3 /* centre */, 280.0}}) {
        Fixture f(alignment);
        model::HwpParagraph p = paragraph("", {0});
        p.char_count = 9;
        p.controls.push_back(picture_control(3000, 3000));
        f.lay(p);
        const auto images = find_render_nodes(f.parent, RenderNodeKind::Image);
        ASSERT_EQ(images.size(), 1u) << int(alignment);
        EXPECT_DOUBLE_EQ(images[0]->bbox.x, x) << int(alignment);
    }
}

model::HwpTable one_cell_table(std::vector<model::HwpParagraph> cell_paragraphs, bool treat_as_char) {
    model::HwpTable t;
    t.common.treat_as_char = treat_as_char;
    t.common.width = 3000;
    t.common.height = 1000;
    t.rows = 1;
    t.cols = 1;
    model::HwpCell cell;
    cell.col_span = cell.row_span = 1;
    cell.width = 3000;
    cell.height = 1000;
    cell.paragraphs = std::move(cell_paragraphs);
    t.cells.push_back(std::move(cell));
    return t;
}

size_t count_labels(const RenderNode& root, const std::string& label) {
    size_t n = 0;
    for (const auto* r : find_render_nodes(root, RenderNodeKind::TextRun))
        if (r->as<TextRunNode>()->text == label &&
            r->as<TextRunNode>()->marker.kind == TextRunMarker::Kind::ControlCode)
            ++n;
    return n;
}

TEST(ParagraphLayout, ControlCodesShowOneTableLabelPerTableNestedTablesIncluded) {
    Fixture f;
    f.engine.show_control_codes = true;
    // A cell paragraph holding a treat-as-char table of its own.
    model::HwpParagraph inner = paragraph("x", {0}, {8});
    inner.controls.push_back(
        model::Control::make<model::ControlKind::Table>(one_cell_table({paragraph("y")}, true)));
    model::HwpParagraph p = paragraph("ab", {0}, {0, 9});
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(one_cell_table({inner}, true)));
    text::ComposedParagraph cp = text::compose_paragraph(p);
    // The table sits in the line whether or not the composer found it fits.
    if (cp.inline_controls.empty()) cp.inline_controls.push_back(text::InlineControl{1, 3000, 0});
    f.lay(p, cp);
    EXPECT_EQ(count_labels(f.parent, "[표]"), 2u) << dump_render_node(f.parent);
    EXPECT_EQ(find_render_nodes(f.parent, RenderNodeKind::Table).size(), 2u);

    // Without control codes there are no labels; a floating table has none either.
    Fixture g;
    g.lay(p, cp);
    EXPECT_EQ(count_labels(g.parent, "[표]"), 0u);
    model::Control floating = model::Control::make<model::ControlKind::Table>(one_cell_table({}, false));
    EXPECT_EQ(control_code_label(floating), "");
}

TEST(ParagraphLayout, ControlCodeLabelsNameTheirControls) {
    model::HeaderFooter even;
    even.apply = model::HeaderFooterApply::Even;
    EXPECT_EQ(control_code_label(model::Control::make<model::ControlKind::Header>(even)), "[머리말(짝수 쪽)]");
    EXPECT_EQ(control_code_label(model::Control::make<model::ControlKind::Footer>(model::HeaderFooter{})),
              "[꼬리말(양 쪽)]");
    EXPECT_EQ(control_code_label(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"b"})),
              "[책갈피:b]");
    EXPECT_EQ(control_code_label(picture_control(1, 1)), "[그림]");
    EXPECT_EQ(control_code_label(model::Control::make<model::ControlKind::PageHide>(model::PageHide{})), "[감추기]");
}

TEST(ParagraphLayout, BookmarkLabelAndMarkerOnTheLineThatHoldsIt) {
    Fixture f;
    f.engine.show_control_codes = true;
    // Three lines; the bookmark stands before the first character of line 1.
    model::HwpParagraph p = paragraph("aaa bbb ccc", {0, 4, 8}, {0, 1, 2, 3, 12, 13, 14, 15, 16, 17, 18});
    p.line_segs[1].text_start = 4;  // the line begins with the bookmark's slot
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"here"}));
    f.lay(p);
    const auto lines = f.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(count_labels(*lines[k], "[책갈피:here]"), k == 1 ? 1u : 0u) << k;
        size_t markers = 0;
        for (const auto* r : runs_of(*lines[k])) markers += r->as<TextRunNode>()->text == "[책갈피]";
        EXPECT_EQ(markers, k == 1 ? 1u : 0u) << k;
    }
}

// "ab" with an empty click-here field after its first character, showing
// the given guide text.
model::HwpParagraph with_empty_click_here(const std::string& guide) {
    model::HwpParagraph p = paragraph("ab", {0}, {0, 9});
    model::Field field;
    field.field_type = model::FieldType::ClickHere;
    field.command = "Direction:wstring:" + std::to_string(base::utf8_to_utf32(guide).size()) + ":" + guide +
                    " HelpState:wstring:0:";
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(field));
    p.field_ranges.push_back(model::FieldRange{1, 1, 0});
    return p;
}

TEST(ParagraphLayout, EmptyClickHereFieldShowsItsGuideUnlessBeingEdited) {
    for (bool editing : {false, true}) {
        Fixture f;
        const model::HwpParagraph p = with_empty_click_here("이름 입력");
        if (editing) f.engine.active_field = ActiveField{0, 0, 0, CellPath{}};
        f.lay(p);
        const auto runs = runs_of(*f.lines()[0]);
        const RenderNode* guide = nullptr;
        for (const auto* r : runs)
            if (r->as<TextRunNode>()->text == "이름 입력") guide = r;
        if (editing) {
            EXPECT_EQ(guide, nullptr);
            continue;
        }
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->as<TextRunNode>()->style.text_color, 255u);
        EXPECT_TRUE(guide->as<TextRunNode>()->style.italic);
        // The text after the field moves right by the guide's width: "a"
        // stands before the guide, "b" after it.
        ASSERT_EQ(runs.size(), 4u);  // "a", "b", then the empty field's mark and the guide
        const RenderNode* before = runs[0];
        const RenderNode* after = runs[1];
        EXPECT_EQ(before->as<TextRunNode>()->text, "a");
        EXPECT_EQ(after->as<TextRunNode>()->text, "b");
        EXPECT_NEAR(guide->bbox.x, before->bbox.x + before->bbox.width, 0.01);
        EXPECT_NEAR(after->bbox.x, guide->bbox.x + guide->bbox.width, 0.01);
    }
}

// A guide text widens its line: a centred line stays centred over the text
// and the guide together, a right-aligned one ends at the margin.
TEST(ParagraphLayout, GuideTextKeepsItsLineAligned) {
    for (uint8_t alignment : {kLeft, kCenter, kRight}) {
        Fixture f(alignment);
        const model::HwpParagraph p = with_empty_click_here("cd");
        f.lay(p);
        double left = 1e9, right = -1e9;
        for (const auto* r : runs_of(*f.lines()[0])) {
            if (r->as<TextRunNode>()->text.empty()) continue;
            left = std::min(left, r->bbox.x);
            right = std::max(right, r->bbox.x + r->bbox.width);
        }
        const double area_left = f.parent.bbox.x, area_right = f.parent.bbox.x + f.parent.bbox.width;
        if (alignment == kLeft) {
            EXPECT_NEAR(left, area_left, 0.01);
        } else if (alignment == kCenter) {
            EXPECT_NEAR(left - area_left, area_right - right, 0.01);
        } else {
            EXPECT_NEAR(right, area_right, 0.01);
        }
    }
}

// A guide text stands in its line as text does: a justified or distributed
// line that is not the paragraph's last reaches the right margin with the
// guide in it, not past it by the guide's width, and nothing in the line is
// drawn over the guide, whether the text after the field is a run of its own
// or goes on in the run before it.
TEST(ParagraphLayout, GuideTextIsSetWithTheRestOfItsLine) {
    struct Case {
        uint8_t alignment;
        size_t field_char;  // the character the empty field stands before
        bool own_run;       // a character-shape run starts after the field
    };
    const std::string text = "abc def ghi jkl mno";  // two lines: "abc def ghi " and "jkl mno"
    for (const Case& c : {Case{kJustify, 0, false}, Case{kJustify, 4, true}, Case{kJustify, 11, true},
                          Case{kDistribute, 4, true}, Case{kSplit, 8, true}, Case{kJustify, 4, false},
                          Case{kJustify, 6, false}, Case{kLeft, 4, false}, Case{kDistribute, 8, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.alignment) << " " << c.field_char << " " << c.own_run);
        std::vector<uint32_t> offsets;
        for (size_t j = 0; j < base::char_count(text); ++j)
            offsets.push_back(static_cast<uint32_t>(j < c.field_char ? j : j + 16));
        Fixture f(c.alignment);
        f.styles.char_styles.push_back(f.styles.char_styles[0]);
        model::HwpParagraph p = paragraph(text, {0, 12}, offsets);
        // The text after the field is a run of its own, as a field's text is.
        if (c.own_run && c.field_char > 0) p.char_shapes.push_back(model::CharShapeRef{offsets[c.field_char], 1});
        model::Field field;
        field.field_type = model::FieldType::ClickHere;
        field.command = "Direction:wstring:10:guide text HelpState:wstring:0:";
        p.controls.push_back(model::Control::make<model::ControlKind::Field>(field));
        p.field_ranges.push_back(model::FieldRange{c.field_char, c.field_char, 0});
        f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        std::vector<std::pair<double, double>> spans;  // left, right of every visible run of line 1
        bool guide = false;
        for (const auto* r : runs_of(*lines[0])) {
            const auto* run = r->as<TextRunNode>();
            if (run->text.empty()) continue;
            guide = guide || run->text == "guide text";
            spans.emplace_back(r->bbox.x, r->bbox.x + r->bbox.width);
        }
        ASSERT_TRUE(guide);
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i) EXPECT_GE(spans[i].first, spans[i - 1].second - 0.01) << i;
        const double area_right = f.parent.bbox.x + f.parent.bbox.width;
        double right = 0.0;
        for (const auto& s : spans) right = std::max(right, s.second);
        // The spaces after "ghi" hang past the line's end where it is justified.
        if (c.alignment != kLeft)
            EXPECT_NEAR(c.alignment == kJustify ? right_edge_of_text(*lines[0]) : right, area_right, 0.5);
        EXPECT_NEAR(spans.front().first, f.parent.bbox.x, 0.01);
    }
}

// The guide text of an empty field stands where the file's own lines put
// the field's text: a line that starts right after the field's begin started
// with the guide, which is shown at that line's start and not past the end
// of the line before; a line starting at the field's begin holds it too.
TEST(ParagraphLayout, GuideTextGoesOnTheLineItsTextBegan) {
    struct Case {
        uint32_t second_line_start;  // UTF-16 position where the second stored line starts
        size_t guide_line;
        bool at_line_start;
    };
    // "abc def " (8 characters), the field's begin (8 units) and end (8),
    // then "ghi jkl".
    const std::string text = "abc def ghi jkl";
    // Every case is checked even when one before it fails.
    const auto check = [&](const Case& c) {
        SCOPED_TRACE(c.second_line_start);
        std::vector<uint32_t> offsets;
        for (size_t j = 0; j < base::char_count(text); ++j) offsets.push_back(static_cast<uint32_t>(j < 8 ? j : j + 16));
        Fixture f(kLeft);
        model::HwpParagraph p = paragraph(text, {0, 8}, offsets);
        p.line_segs[1].text_start = c.second_line_start;
        model::Field field;
        field.field_type = model::FieldType::ClickHere;
        field.command = "Direction:wstring:5:guide HelpState:wstring:0:";
        p.controls.push_back(model::Control::make<model::ControlKind::Field>(field));
        p.field_ranges.push_back(model::FieldRange{8, 8, 0});
        f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        std::vector<size_t> guides;
        const RenderNode* guide = nullptr;
        for (size_t k = 0; k < 2; ++k)
            for (const auto* r : runs_of(*lines[k]))
                if (r->as<TextRunNode>()->text == "guide") {
                    guides.push_back(k);
                    guide = r;
                }
        ASSERT_EQ(guides, std::vector<size_t>{c.guide_line});
        const double area_left = f.parent.bbox.x, area_right = f.parent.bbox.x + f.parent.bbox.width;
        if (c.at_line_start) EXPECT_NEAR(guide->bbox.x, area_left, 0.01);
        EXPECT_LE(guide->bbox.x + guide->bbox.width, area_right + 0.01);
        // Nothing of its line is drawn over it.
        for (const auto* r : runs_of(*lines[c.guide_line])) {
            if (r == guide || r->as<TextRunNode>()->text.empty()) continue;
            EXPECT_TRUE(r->bbox.x + r->bbox.width <= guide->bbox.x + 0.01 ||
                        r->bbox.x >= guide->bbox.x + guide->bbox.width - 0.01)
                << r->as<TextRunNode>()->text;
        }
    };
    for (const Case& c : {Case{16, 1, true}, Case{8, 1, true}, Case{24, 0, false}, Case{4, 1, false}}) check(c);
}

// Spaces ending a line hang past it: a centred or right-aligned line is set
// by its text alone, unless the spaces are underlined (then they show).
TEST(ParagraphLayout, TrailingSpacesDoNotMoveAnAlignedLine) {
    for (uint8_t alignment : {kCenter, kRight}) {
        double plain_left = 0.0;
        for (const char* text : {"ab", "ab    "}) {
            Fixture f(alignment);
            model::HwpParagraph p = paragraph(text, {0});
            f.lay(p);
            const auto runs = runs_of(*f.lines()[0]);
            ASSERT_FALSE(runs.empty());
            if (std::string(text) == "ab") plain_left = runs.front()->bbox.x;
            else EXPECT_NEAR(runs.front()->bbox.x, plain_left, 0.01) << int(alignment);
        }
        // Underlined, the same spaces count: the text stands further left.
        Fixture f(alignment);
        f.styles.char_styles[0].underline_type = 1;
        const model::HwpParagraph p = paragraph("ab    ", {0});
        f.lay(p);
        const auto runs = runs_of(*f.lines()[0]);
        ASSERT_FALSE(runs.empty());
        EXPECT_LT(runs.front()->bbox.x, plain_left - 1.0) << int(alignment);
    }
}

TEST(ParagraphLayout, EveryParagraphAndLineBreakEndIsMarkedOnce) {
    Fixture f;
    std::vector<model::HwpParagraph> paras;
    paras.push_back(paragraph("one\ntwo\nthree", {0, 4, 8}));
    paras.push_back(paragraph(""));  // empty paragraph
    model::HwpParagraph pic_only = paragraph("", {0}, {});
    pic_only.controls.push_back(picture_control(1500, 1500));
    paras.push_back(pic_only);
    model::HwpParagraph ends_in_object = paragraph("ab", {0}, {0, 1});
    ends_in_object.controls.push_back(picture_control(750, 750));
    paras.push_back(ends_in_object);
    double y = f.parent.bbox.y;
    for (size_t i = 0; i < paras.size(); ++i) {
        const text::ComposedParagraph cp = text::compose_paragraph(paras[i]);
        ParagraphLayoutOptions opt;
        opt.para_index = i;
        opt.source = &paras[i];
        opt.bin_data = std::span<const model::BinDataContent>{};
        y = layout_paragraph(f.engine, f.tree, f.parent, cp, f.styles, f.parent.bbox, y, 0, cp.lines.size(), opt);
    }
    size_t ends = 0, breaks = 0;
    for (const auto* r : find_render_nodes(f.parent, RenderNodeKind::TextRun)) {
        ends += r->as<TextRunNode>()->ends_paragraph;
        breaks += r->as<TextRunNode>()->ends_with_line_break;
    }
    EXPECT_EQ(ends, paras.size()) << dump_render_node(f.parent);
    EXPECT_EQ(breaks, 2u);
}

TEST(ParagraphLayout, FootnoteMarkAfterTheLastRunOfTheLine) {
    Fixture f;
    model::HwpParagraph p = paragraph("abc", {0}, {0, 1, 2});
    model::Note note;
    note.number = 3;
    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
    f.lay(p);
    const RenderNode& line = *f.lines()[0];
    const auto marks = find_render_nodes(line, RenderNodeKind::FootnoteMarker);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->as<FootnoteMarkerNode>()->text, "3)");
    const auto runs = runs_of(line);
    EXPECT_DOUBLE_EQ(marks[0]->bbox.x, runs.back()->bbox.x + runs.back()->bbox.width);
    // Drawn at 0.55 of the 10 px text, but never below 7 px.
    EXPECT_NEAR(marks[0]->bbox.width, text::measure_text_width("3)", [] {
                    text::TextStyle s;
                    s.font_size = 7.0;
                    return s;
                }()),
                1e-9);
}

TEST(ParagraphLayout, ALineBrokenWithANoteMarkHoldsTheMarkInsideTheLine) {
    // Left-aligned words set by the line breaking to the area's width, a
    // note standing after one of them: wherever the mark falls, the line
    // breaking gave it the room it is drawn in, so no line is squeezed to
    // hold it (by more than the space hanging at its end), it stands inside
    // the area, and it follows its word.
    for (const size_t word : {4u, 5u, 6u, 7u}) {
        std::string text;
        for (size_t i = 0; i < 30; ++i) text += std::string(word, char('a' + i % 26)) + " ";
        const size_t n = base::char_count(text);
        for (size_t at = word; at < n; at += word + 1) {
            Fixture f(kLeft);
            std::vector<uint32_t> offsets;
            for (size_t i = 0; i < n; ++i) offsets.push_back(static_cast<uint32_t>(i + (i >= at ? 8 : 0)));
            model::HwpParagraph p = paragraph(text, {}, offsets);
            model::Note note;
            note.number = 12;
            p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
            text::reflow_paragraph(p, f.parent.bbox.width, f.styles, 96);
            f.lay(p);
            const std::string what = std::to_string(word) + " letters, mark at " + std::to_string(at);
            const auto marks = find_render_nodes(f.parent, RenderNodeKind::FootnoteMarker);
            ASSERT_EQ(marks.size(), 1u) << what;
            EXPECT_LE(marks[0]->bbox.x + marks[0]->bbox.width, f.parent.bbox.x + f.parent.bbox.width + 0.01) << what;
            // The word before the mark ends where the mark starts.
            bool follows = false;
            for (const auto* line : f.lines()) {
                double squeezed = 0.0;
                for (const auto* r : runs_of(*line)) {
                    follows = follows || std::abs(r->bbox.x + r->bbox.width - marks[0]->bbox.x) < 0.01;
                    const auto* run = r->as<TextRunNode>();
                    squeezed -= std::min(run->style.extra_char_spacing, 0.0) * double(base::char_count(run->text));
                }
                EXPECT_LE(squeezed, text::measure_text_width(" ", text::resolve_text_style(f.styles, 0, 1)) + 0.01)
                    << what;
            }
            EXPECT_TRUE(follows) << what;
        }
    }
}

// A note mark after the space that ends a line: the space stands inside the
// line, before the mark, and does not hang past its end; the mark stays
// inside the area and the line keeps its alignment with the mark in it.
TEST(ParagraphLayout, ASpaceBeforeANoteMarkEndingTheLineStandsInsideIt) {
    const std::string text = "abc def ghi jkl";  // lines "abc def " + mark, "ghi jkl"
    for (const uint8_t alignment : {kJustify, kRight, kCenter, kDistribute}) {
        SCOPED_TRACE(int(alignment));
        std::vector<uint32_t> offsets;
        for (size_t j = 0; j < base::char_count(text); ++j) offsets.push_back(static_cast<uint32_t>(j < 8 ? j : j + 8));
        Fixture f(alignment);
        model::HwpParagraph p = paragraph(text, {0, 8}, offsets);
        model::Note note;
        note.number = 1;
        p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
        f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        const auto marks = find_render_nodes(*lines[0], RenderNodeKind::FootnoteMarker);
        ASSERT_EQ(marks.size(), 1u);
        const auto runs = runs_of(*lines[0]);
        ASSERT_FALSE(runs.empty());
        const double area_left = f.parent.bbox.x, area_right = f.parent.bbox.x + f.parent.bbox.width;
        const double mark_right = marks[0]->bbox.x + marks[0]->bbox.width;
        // The mark follows the space.
        EXPECT_NEAR(marks[0]->bbox.x, runs.back()->bbox.x + runs.back()->bbox.width, 0.01);
        if (alignment == kCenter)
            EXPECT_NEAR(runs.front()->bbox.x - area_left, area_right - mark_right, 0.01);
        else
            EXPECT_NEAR(mark_right, area_right, 0.01);
    }
}

// A note at the end of a paragraph whose text fills its last line: the
// stored layout (or the line breaking) sets the mark on a line of its own,
// which holds no text. The mark is drawn there, in the character shape in
// effect where the note stands, and the line is aligned with it.
TEST(ParagraphLayout, ANoteMarkAloneOnTheLastLineIsDrawn) {
    const std::string text = "abc def ";
    for (const uint8_t alignment : {kLeft, kJustify, kRight, kCenter}) {
        SCOPED_TRACE(int(alignment));
        Fixture f(alignment);
        text::ResolvedCharStyle big;
        big.font_size = 20.0;
        f.styles.char_styles.push_back(big);
        const size_t n = base::char_count(text);
        model::HwpParagraph p = paragraph(text, {0, n});
        p.char_shapes.push_back(model::CharShapeRef{static_cast<uint32_t>(n), 1});
        model::Note note;
        note.number = 4;
        p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
        p.char_count = static_cast<uint32_t>(n + 8 + 1);
        f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u) << dump_render_node(f.parent);
        EXPECT_TRUE(find_render_nodes(*lines[0], RenderNodeKind::FootnoteMarker).empty());
        const auto marks = find_render_nodes(*lines[1], RenderNodeKind::FootnoteMarker);
        ASSERT_EQ(marks.size(), 1u) << dump_render_node(f.parent);
        const auto* mark = marks[0]->as<FootnoteMarkerNode>();
        EXPECT_EQ(mark->text, "4)");
        EXPECT_DOUBLE_EQ(mark->font_size, 20.0);
        const double left = f.parent.bbox.x, right = f.parent.bbox.x + f.parent.bbox.width;
        const double mark_right = marks[0]->bbox.x + marks[0]->bbox.width;
        if (alignment == kRight) EXPECT_NEAR(mark_right, right, 0.01);
        else if (alignment == kCenter) EXPECT_NEAR(marks[0]->bbox.x - left, right - mark_right, 0.01);
        else EXPECT_NEAR(marks[0]->bbox.x, left, 0.01);
    }
}

TEST(ParagraphLayout, EmptyParagraphWithoutSourceData) {
    Fixture f;
    text::ComposedParagraph cp;
    const double y = layout_paragraph(f.engine, f.tree, f.parent, cp, f.styles, f.parent.bbox, 100.0, 0, 0, {});
    const auto lines = f.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0]->bbox.height, 1000 * 96.0 / 7200);
    EXPECT_DOUBLE_EQ(lines[0]->as<TextLineNode>()->baseline, 850 * 96.0 / 7200);
    EXPECT_DOUBLE_EQ(y, 100.0 + 1600 * 96.0 / 7200);
}

TEST(ParagraphLayout, EmptyLastParagraphOfACellOrTextBoxEndsAtItsLine) {
    // No line segments: one line of the default size; the spacing under it
    // belongs to the list only when more paragraphs follow.
    for (const bool last : {false, true}) {
        Fixture f;
        text::ComposedParagraph cp;
        ParagraphLayoutOptions opt;
        opt.last_para_of_cell = last;
        const double y = layout_paragraph(f.engine, f.tree, f.parent, cp, f.styles, f.parent.bbox, 100.0, 0, 0, opt);
        EXPECT_DOUBLE_EQ(y, 100.0 + (last ? 1000 : 1600) * 96.0 / 7200) << last;
    }
}

TEST(ParagraphLayout, SpacingBeforeIsDroppedAtTheAreaTopAndIndentsApplyByLine) {
    Fixture f;
    f.styles.para_styles[0].spacing_before = 10;
    f.styles.para_styles[0].indent = -20;
    model::HwpParagraph p = paragraph("aaaa bbbb", {0, 5});
    f.lay(p);
    auto lines = f.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0]->bbox.y, 100.0);
    EXPECT_DOUBLE_EQ(lines[0]->bbox.x, 100.0);
    EXPECT_DOUBLE_EQ(lines[1]->bbox.x, 120.0);
    // Lower down the spacing before is added.
    const double y = layout_paragraph(f.engine, f.tree, f.parent, text::compose_paragraph(p), f.styles, f.parent.bbox,
                                      300.0, 0, 2, ParagraphLayoutOptions{});
    (void)y;
    lines = f.lines();
    EXPECT_DOUBLE_EQ(lines[2]->bbox.y, 310.0);
}

TEST(ParagraphLayout, BodyTextKeepsItsSpacingBeforeAtTheAreaTop) {
    // Body text at the top of a page or column stands below its spacing
    // before (the stored first line sits there); a paragraph's continuation
    // at the top of the next column starts right at the top.
    struct Case {
        bool keep;
        size_t start_line;
        double y, want_first_y;
    };
    for (const Case c : {Case{true, 0, 100.0, 110.0}, Case{false, 0, 100.0, 100.0}, Case{true, 1, 100.0, 100.0},
                         Case{true, 0, 300.0, 310.0}}) {
        Fixture f;
        f.styles.para_styles[0].spacing_before = 10;
        model::HwpParagraph p = paragraph("aaaa bbbb", {0, 5});
        ParagraphLayoutOptions opt;
        opt.keep_spacing_at_top = c.keep;
        layout_paragraph(f.engine, f.tree, f.parent, text::compose_paragraph(p), f.styles, f.parent.bbox, c.y,
                         c.start_line, 2, opt);
        auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u - c.start_line);
        EXPECT_DOUBLE_EQ(lines[0]->bbox.y, c.want_first_y) << c.keep << " " << c.start_line << " " << c.y;
    }
}

TEST(ParagraphLayout, TextTallerThanItsStoredLineHeightMakesTheLineThatTall) {
    // A ruby over the text or a border around it: the stored text height
    // passes the line height, and the next line starts below the text.
    struct Case {
        int32_t line_height, text_height, want_height;
    };
    for (const Case c : {Case{1000, 1000, 1000}, Case{1169, 1338, 1338}, Case{1000, 1500, 1500}, Case{3000, 900, 3000}}) {
        Fixture f;
        model::HwpParagraph p = paragraph("aaaa bbbb", {0, 5});
        p.line_segs[0].line_height = c.line_height;
        p.line_segs[0].text_height = c.text_height;
        const double y = f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        const double px = 96.0 / 7200;
        EXPECT_DOUBLE_EQ(lines[0]->bbox.height, c.want_height * px) << c.text_height;
        EXPECT_DOUBLE_EQ(lines[0]->as<TextLineNode>()->baseline, 850 * px) << c.text_height;
        EXPECT_DOUBLE_EQ(lines[1]->bbox.y, 100.0 + (c.want_height + 600) * px) << c.text_height;
        EXPECT_DOUBLE_EQ(y, 100.0 + (c.want_height + 600 + 1000 + 600) * px) << c.text_height;
    }
}

TEST(ParagraphLayout, StoredLineGeometryPlacesEachLineByItsOwnSegment) {
    // Text on both sides of an object: the second line starts 7200 HWPUNIT in
    // and is 3600 wide. With the flag the piece counts from the left margin;
    // without it the stored piece holds the margins, and the line still
    // stands in it (it was broken for that width: in the area's full width it
    // would run over the object).
    for (uint8_t flag : {uint8_t{0}, uint8_t{1}}) {
        Fixture f;
        f.styles.para_styles[0].margin_left = 4;
        model::HwpParagraph p = paragraph("aaaa bbbb", {0, 5});
        p.line_segs[1].column_start = 7200;
        p.line_segs[1].segment_width = 3600;
        p.line_segs[0].segment_width = 0;  // not positive: the usual width
        p.line_geometry_flag = flag;
        f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_DOUBLE_EQ(lines[0]->bbox.x, 104.0);
        EXPECT_DOUBLE_EQ(lines[0]->bbox.width, 396.0);
        EXPECT_DOUBLE_EQ(lines[1]->bbox.x, flag ? 104.0 + 96.0 : 100.0 + 96.0) << int(flag);
        EXPECT_DOUBLE_EQ(lines[1]->bbox.width, 48.0) << int(flag);
        const auto runs = runs_of(*lines[1]);
        ASSERT_FALSE(runs.empty());
        EXPECT_DOUBLE_EQ(runs[0]->bbox.x, lines[1]->bbox.x);
    }
}

// Text on both sides of objects: the stored layout sets each row in one
// segment per gap, all at the row's height. Every piece stands in its own
// segment, the row moves down once, and justification keeps to the piece.
TEST(ParagraphLayout, RowsSetInPiecesStandBesideTheObjects) {
    struct Piece {
        int32_t column_start, segment_width;
    };
    struct Case {
        const char* name;
        std::vector<Piece> row;  // the pieces of each of two rows
    };
    const Case cases[] = {
        {"one object", {{0, 7200}, {14400, 7200}}},
        {"two objects side by side", {{0, 4800}, {9600, 4800}, {19200, 4800}}},
    };
    for (const auto& c : cases) {
        Fixture f(kJustify);
        std::string text;
        std::vector<size_t> starts;
        for (size_t i = 0; i < 2 * c.row.size(); ++i) {
            starts.push_back(text.size());
            text += "aa bb ";
        }
        model::HwpParagraph p = paragraph(text, starts);
        for (size_t i = 0; i < p.line_segs.size(); ++i) {
            const Piece& piece = c.row[i % c.row.size()];
            p.line_segs[i].vertical_pos = int32_t(i / c.row.size()) * 1600;
            p.line_segs[i].column_start = piece.column_start;
            p.line_segs[i].segment_width = piece.segment_width;
        }
        const double bottom = f.lay(p);
        const auto lines = f.lines();
        ASSERT_EQ(lines.size(), p.line_segs.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Piece& piece = c.row[i % c.row.size()];
            const double row_top = 100.0 + double(i / c.row.size()) * 1600 * 96.0 / 7200;
            EXPECT_NEAR(lines[i]->bbox.y, row_top, 1e-9) << c.name << " line " << i;
            EXPECT_NEAR(lines[i]->bbox.x, 100.0 + piece.column_start * 96.0 / 7200, 1e-9) << c.name << " line " << i;
            EXPECT_NEAR(lines[i]->bbox.width, piece.segment_width * 96.0 / 7200, 1e-9) << c.name << " line " << i;
            EXPECT_LE(right_edge_of_text(*lines[i]), lines[i]->bbox.x + lines[i]->bbox.width + 0.01)
                << c.name << " line " << i;
            const auto* tl = lines[i]->as<TextLineNode>();
            ASSERT_TRUE(tl->segment) << c.name;
            EXPECT_EQ(tl->segment->line_index, i) << c.name;
        }
        EXPECT_NEAR(bottom, 100.0 + 2 * 1600 * 96.0 / 7200, 1e-9) << c.name;
    }
}

TEST(ParagraphLayout, ColumnsLastItemDropsTheSpacingUnderItsLastLineAlsoMidParagraph) {
    // Lines 0..2 of a three-line paragraph (13.33 px lines, 8 px spacing):
    // as the column's last item the range ends at its last line's bottom,
    // though the paragraph goes on; otherwise that line's spacing follows.
    for (const bool last_item : {false, true}) {
        Fixture f;
        model::HwpParagraph p = paragraph("aa bb cc", {0, 3, 6});
        const text::ComposedParagraph cp = text::compose_paragraph(p);
        ParagraphLayoutOptions opt;
        opt.source = &p;
        opt.last_item_of_column = last_item;
        const double y = layout_paragraph(f.engine, f.tree, f.parent, cp, f.styles, f.parent.bbox, 100.0, 0, 2, opt);
        const double line = 1000 * 96.0 / 7200, spacing = 600 * 96.0 / 7200;
        EXPECT_NEAR(y, 100.0 + 2 * line + (last_item ? 1 : 2) * spacing, 1e-9) << last_item;
    }
}

TEST(ParagraphLayout, LinesBelowTheAreaStayInOrder) {
    Fixture f;
    f.parent.bbox.height = 20;  // room for one line
    model::HwpParagraph p = paragraph("aa bb cc", {0, 3, 6});
    f.lay(p);
    const auto lines = f.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(lines[0]->bbox.y, lines[1]->bbox.y);
    EXPECT_LT(lines[1]->bbox.y, lines[2]->bbox.y);
    EXPECT_GT(lines[2]->bbox.y, f.parent.bbox.y + f.parent.bbox.height);
}

// Laid out in pieces (one per page it spans), a paragraph shows what it
// shows laid out at once, whether the engine keeps its position space for
// the later pieces or builds it for each: marks, labels, markers, tabs and
// objects land on the same lines at the same places.
TEST(ParagraphLayout, PiecesOfAParagraphMatchWithTheSpaceKeptOrBuiltEachTime) {
    // Eight lines of "ab\tc d "; the slots of a bookmark, a footnote and a
    // click-here field (over line 6) open lines 2, 5 and 6.
    std::string text;
    std::vector<size_t> starts;
    std::vector<uint32_t> offsets;
    uint32_t u = 0;
    for (size_t k = 0; k < 8; ++k) {
        starts.push_back(base::char_count(text));
        if (k == 2 || k == 5 || k == 6) u += 8;
        for (const char c : std::string("ab\tc d ")) {
            text += c;
            offsets.push_back(u);
            u += 1;
        }
    }
    model::HwpParagraph p = paragraph(text, starts, offsets);
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"b"}));
    model::Note note;
    note.number = 1;
    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
    model::Field field;
    field.field_type = model::FieldType::ClickHere;
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(field));
    p.field_ranges.push_back(model::FieldRange{48, 52, 2});
    const text::ComposedParagraph cp = text::compose_paragraph(p);
    ASSERT_EQ(cp.lines.size(), 8u);

    auto lay_in_pieces = [&](bool keep, std::vector<std::pair<size_t, size_t>> pieces) {
        Fixture f;
        f.engine.show_control_codes = true;
        f.engine.paragraph_units.keep(keep);
        ParagraphLayoutOptions opt;
        opt.section_index = 0;
        opt.source = &p;
        opt.bin_data = std::span<const model::BinDataContent>{};
        std::string out;
        for (const auto& [first, end] : pieces) {
            RenderNode column = f.tree.make_node(ColumnNode{0}, f.parent.bbox);
            layout_paragraph(f.engine, f.tree, column, cp, f.styles, column.bbox, column.bbox.y, first, end, opt);
            out += dump_render_node(column);
        }
        EXPECT_EQ(f.engine.paragraph_units.find(&p) != nullptr, keep);
        return out;
    };
    const std::vector<std::pair<size_t, size_t>> pages = {{0, 3}, {3, 5}, {5, 8}};
    const std::string built = lay_in_pieces(false, pages);
    EXPECT_EQ(lay_in_pieces(true, pages), built);
    EXPECT_NE(built.find("[책갈피]"), std::string::npos);
    EXPECT_NE(built.find("[누름틀 시작]"), std::string::npos);
    EXPECT_NE(built.find("1)"), std::string::npos);
}

}  // namespace
}  // namespace drel::layout
