// Inline controls, notes and stories, fields, bookmarks and memos.

#include <gtest/gtest.h>

#include "docx/write/docx_writer.h"
#include "renderer/pagination/column_areas.h"
#include "support/ir_builder.h"
#include "support/package_part.h"
#include "worker/roundtrip/note_marks.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

// Runs one control through the conversion against the fixture's own context, so what an earlier
// call left there (section properties, report items, depth) is still in force for the next call on
// the same fixture. The result has three outcomes: an error, success with an empty optional for a
// control that yields no inline object, and success with an object. That is why the tests check
// both r and *r.
Result<std::optional<doc::InlineObject>> dispatch(Fixture& fx, model::Control c) {
    return convert_control_to_word(fx.ctx, c);
}

TEST(Controls, ColumnsAndGaps) {
    // Gaps are in hundredths of a point, so 850 becomes 8.5 pt. A count of 0 is read as one
    // column, and a negative gap as no gap.
    struct Case {
        uint16_t count;
        int16_t gap;
        uint32_t columns;
        float space;
        uint8_t separator_type = 0;
        bool separator = false;
    };
    // A separator line between columns carries over as Word's; one column has none to draw.
    for (const Case& c : {Case{0, 850, 1, 8.5f}, Case{3, 1000, 3, 10.0f}, Case{2, -500, 2, 0.0f},
                          Case{2, 850, 2, 8.5f, 1, true}, Case{2, 850, 2, 8.5f, 3, true},
                          Case{1, 850, 1, 8.5f, 1, false}}) {
        Fixture fx;
        model::ColumnDef def;
        def.column_count = c.count;
        // The model field is unsigned, so -500 is stored as 65036. The expected 0.0 shows that the
        // conversion reads it back as a signed number; taken as it stands it would give a gap of
        // 650.36 pt.
        def.spacing = static_cast<uint16_t>(c.gap);
        def.separator_type = c.separator_type;
        auto r = dispatch(fx, make_control<model::ControlKind::ColumnDef>(def));
        // A column definition leaves nothing in the text: the call succeeds with an empty optional
        // and its whole effect is on the section properties.
        ASSERT_TRUE(r && !*r);
        EXPECT_EQ(fx.ctx.section_props.columns.count, c.columns);
        EXPECT_FLOAT_EQ(fx.ctx.section_props.columns.space, c.space);
        EXPECT_EQ(fx.ctx.section_props.columns.separator, c.separator) << int(c.separator_type);
    }
}

TEST(Controls, ColumnsOfTheirOwnWidths) {
    // Listed widths and gaps are shares of the text width (here 400 pt);
    // equal columns, a second definition of equal columns after them and a
    // list shorter than the count keep Word's even split.
    Fixture fx;
    // The text width is the page less its margins and gutter: 500 - 60 - 40 - 0 = 400 pt.
    fx.ctx.section_props.page_w = 500.0f;
    fx.ctx.section_props.margin_left = 60.0f;
    fx.ctx.section_props.margin_right = 40.0f;
    fx.ctx.section_props.gutter = 0.0f;
    model::ColumnDef def;
    def.column_count = 2;
    def.same_width = false;
    def.explicit_widths = true;
    // The shares add up to 1000 + 400 + 2600 + 0 = 4000 over 400 pt, so one share is 0.1 pt: the
    // columns come to 100 and 260 pt and the gap to 40 pt.
    def.widths = {1000, 2600};
    def.gaps = {400, 0};
    ASSERT_TRUE(dispatch(fx, make_control<model::ControlKind::ColumnDef>(def)));
    const std::vector<doc::PointF> want{{100.0f, 40.0f}, {260.0f, 0.0f}};
    EXPECT_EQ(fx.ctx.section_props.columns.widths, want);
    model::ColumnDef short_list = def;
    // Three columns with only two widths listed. The widths stored by the call before must be
    // cleared, not left behind for a definition they do not fit.
    short_list.column_count = 3;
    ASSERT_TRUE(dispatch(fx, make_control<model::ControlKind::ColumnDef>(short_list)));
    EXPECT_TRUE(fx.ctx.section_props.columns.widths.empty());
    // Fills the widths again, so that the empty list after the even definition proves a reset and
    // not merely a list that was never set.
    ASSERT_TRUE(dispatch(fx, make_control<model::ControlKind::ColumnDef>(def)));
    model::ColumnDef even;
    even.column_count = 2;
    even.same_width = true;
    ASSERT_TRUE(dispatch(fx, make_control<model::ControlKind::ColumnDef>(even)));
    EXPECT_TRUE(fx.ctx.section_props.columns.widths.empty());
    // A gap listed after the last column takes its share of the text width
    // as drel lays the columns out; Word gets none after the last column.
    model::ColumnDef trailing = def;
    // The last gap now counts in the total: 1000 + 400 + 2600 + 400 = 4400 shares over 400 pt,
    // which makes the first column about 90.91 pt instead of 100.
    trailing.gaps = {400, 400};
    ASSERT_TRUE(dispatch(fx, make_control<model::ControlKind::ColumnDef>(trailing)));
    // The renderer's own layout over the same 400 pt serves as the reference, so the Word widths
    // and the drawn columns cannot drift apart unnoticed.
    const auto drawn = drel::text::column_rects(drel::text::Rect{0.0, 0.0, 400.0, 0.0}, trailing, 72.0);
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(fx.ctx.section_props.columns.widths.size(), 2u);
    EXPECT_FLOAT_EQ(fx.ctx.section_props.columns.widths[0].first, float(drawn[0].width));
    // The first column starts at x = 0, so its width is also its right edge, and the second
    // column's x less that width is the gap between them.
    EXPECT_FLOAT_EQ(fx.ctx.section_props.columns.widths[0].second, float(drawn[1].x - drawn[0].width));
    EXPECT_FLOAT_EQ(fx.ctx.section_props.columns.widths[1].first, float(drawn[1].width));
    EXPECT_EQ(fx.ctx.section_props.columns.widths[1].second, 0.0f);
    EXPECT_NEAR(drawn[0].width, 1000.0 * 400 / 4400, 1e-9);
}

TEST(Controls, AutoNumbersAndHyperlinks) {
    Fixture fx;
    model::AutoNumber an;
    an.number_type = model::NumberType::Picture;
    // The number goes into the field as its stored result, "12", while the instruction names only
    // the sequence.
    an.number = 12;
    auto r = dispatch(fx, make_control<model::ControlKind::AutoNumber>(an));
    ASSERT_TRUE(r && *r);
    auto f = std::get<doc::obj::Field>((*r)->v);
    EXPECT_EQ(f.instr, "SEQ Figure");
    EXPECT_EQ(f.result, "12");
    an.number_type = model::NumberType::TotalPage;
    r = dispatch(fx, make_control<model::ControlKind::AutoNumber>(an));
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(std::get<doc::obj::Field>((*r)->v).instr, "NUMPAGES");
    an.number_type = model::NumberType::Picture;

    // A footnote number inside an endnote story is a field, not a mark.
    fx.ctx.current_note = CurrentNote{doc::NoteKind::Endnote, 4};
    // The context says that endnote 4 is being converted. Only a number of the same kind as that
    // note becomes its mark, with the id taken from the context; the footnote number does not
    // match and falls back to a sequence field.
    an.number_type = model::NumberType::Footnote;
    r = dispatch(fx, make_control<model::ControlKind::AutoNumber>(an));
    EXPECT_EQ(std::get<doc::obj::Field>((*r)->v).instr, "SEQ Footnote");
    an.number_type = model::NumberType::Endnote;
    r = dispatch(fx, make_control<model::ControlKind::AutoNumber>(an));
    EXPECT_EQ(std::get<doc::obj::NoteRef>((*r)->v), (doc::obj::NoteRef{doc::NoteKind::Endnote, 4, ""}));

    struct Link {
        const char* target;
        const char* instr;
    };
    // A quote would end the quoted argument of the instruction, so it is written as %22. A
    // backslash is the escape character there, so each one is doubled, the trailing one too, which
    // would otherwise escape the closing quote.
    for (const Link& l : {Link{"a\"b", "HYPERLINK \"a%22b\""}, Link{"C:\\dir\\", "HYPERLINK \"C:\\\\dir\\\\\""}}) {
        auto h = dispatch(fx, make_control<model::ControlKind::Hyperlink>(model::Hyperlink{l.target, "shown"}));
        ASSERT_TRUE(h && *h);
        EXPECT_EQ(std::get<doc::obj::Field>((*h)->v).instr, l.instr);
        EXPECT_EQ(std::get<doc::obj::Field>((*h)->v).result, "shown");
    }
}

TEST(Controls, RubyText) {
    // Ratio 80 gives 8 pt, while 30 and 300 both give 5 pt, so sizes outside the accepted range do
    // not follow the ratio. The alignment codes run left, right, center, not left, center, right.
    struct Case {
        uint32_t ratio;
        float size;
        bool below;
        uint8_t align;
        doc::RubyAlign expected;
    };
    for (const Case& c : {Case{30, 5.0f, true, 0, doc::RubyAlign::Left}, Case{80, 8.0f, false, 1, doc::RubyAlign::Right},
                          Case{300, 5.0f, false, 2, doc::RubyAlign::Center}}) {
        Fixture fx;
        model::Dutmal d;
        d.main_text = "漢字";
        d.sub_text = "한자";
        d.size_ratio = c.ratio;
        d.position_bottom = c.below;
        d.alignment = c.align;
        auto r = dispatch(fx, make_control<model::ControlKind::Dutmal>(d));
        ASSERT_TRUE(r && *r);
        const auto& ruby = std::get<doc::obj::Ruby>((*r)->v);
        EXPECT_EQ(ruby.base, "漢字");
        EXPECT_EQ(ruby.ruby, "한자");
        EXPECT_FLOAT_EQ(ruby.size, c.size);
        // The offset depends only on the side: 10 pt up for text above and 5 pt down for text
        // below, whatever the ratio.
        EXPECT_FLOAT_EQ(ruby.raise, c.below ? -5.0f : 10.0f);
        EXPECT_EQ(ruby.align, c.expected);
        EXPECT_EQ(ruby.lang, "ko-KR");
    }
}

TEST(Controls, LimitsAndUnknownControls) {
    Fixture fx;
    model::FormObject form;
    // The limit is inclusive: 1025 characters are refused and 1024 pass. Both sides of the edge
    // are tested so that an off-by-one change shows.
    form.name.assign(1025, 'n');
    auto r = dispatch(fx, make_control<model::ControlKind::FormObject>(form));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "FORM_NAME_LIMIT");
    form.name.assign(1024, 'n');
    EXPECT_TRUE(dispatch(fx, make_control<model::ControlKind::FormObject>(form)));

    // A drawing met at depth 32 is refused, one at 31 still converts. The depth must come back
    // unchanged in both cases: a refusal that left it raised would make later drawings fail too
    // early.
    fx.ctx.depth = 32;
    model::ShapeObject shape{model::EllipseShape{}};
    r = dispatch(fx, make_control<model::ControlKind::Shape>(shape));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "DRAWING_DEPTH_LIMIT");
    EXPECT_EQ(fx.ctx.depth, 32u);
    fx.ctx.depth = 31;
    EXPECT_TRUE(dispatch(fx, make_control<model::ControlKind::Shape>(shape)));
    EXPECT_EQ(fx.ctx.depth, 31u);

    // An id with no mapping fails the conversion with an error, unlike the index mark below, which
    // is known and may be dropped.
    r = dispatch(fx, make_control<model::ControlKind::Unknown>(model::UnknownControl::of(model::make_ctrl_id("zzzz"))));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "UNMAPPED_CONTROL:unknown");

    // An index mark is left out, and reported.
    const size_t before = fx.report.items.size();
    r = dispatch(fx, make_control<model::ControlKind::Unknown>(model::UnknownControl::of(model::make_ctrl_id("idxm"))));
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    ASSERT_EQ(fx.report.items.size(), before + 1);
    EXPECT_EQ(fx.report.items.back(),
              (worker::ReportItem{"control/" + std::to_string(before), "indexMark", "excluded", "UNMAPPED_CONTROL"}));
}

TEST(Controls, DrawingsEquationsAndFormsConvert) {
    Fixture fx;
    // Five blank items come first, so the paths must start at 5. This shows that the index in a
    // path is the item's position in the report, not a count of the drawings.
    fx.report.items.resize(5);
    model::ShapeObject rect{model::RectangleShape{}};
    model::ShapeObject group{model::GroupShape{}};
    model::Equation eq;
    eq.script = "a over b";
    model::CharOverlap overlap;
    // An OLE object travels as a shape control, so it goes the same way as the rectangle and the
    // group and is told apart by its variant.
    model::ShapeObject ole{model::Box<model::OleShape>(model::OleShape{})};
    auto shape = dispatch(fx, make_control<model::ControlKind::Shape>(rect));
    ASSERT_TRUE(shape && *shape);
    EXPECT_TRUE(std::holds_alternative<doc::obj::Shape>((*shape)->v));
    // A group without children is still an object of its own, with an empty child list; it is not
    // dropped.
    auto empty_group = dispatch(fx, make_control<model::ControlKind::Shape>(group));
    ASSERT_TRUE(empty_group && *empty_group);
    EXPECT_TRUE(std::get<doc::obj::Group>((*empty_group)->v).children.empty());
    // A picture without an item refers to nothing: refused.
    auto picture = dispatch(fx, make_control<model::ControlKind::Picture>(model::Picture{}));
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error(), "MISSING_PICTURE");
    // An overlap without characters succeeds with no object and, as the expected list shows,
    // without a report item.
    auto no_overlap = dispatch(fx, make_control<model::ControlKind::CharOverlap>(overlap));
    ASSERT_TRUE(no_overlap && !*no_overlap);
    // An OLE object with neither data nor a preview: blocked, and refused.
    auto no_preview = dispatch(fx, make_control<model::ControlKind::Shape>(ole));
    // The refusal still leaves a "blocked" item behind, so the report names the object that
    // stopped the conversion. The picture refused earlier leaves none: the item after the group is
    // the OLE object, at index 7.
    ASSERT_FALSE(no_preview);
    EXPECT_EQ(no_preview.error(), "OLE_PREVIEW_MISSING");
    // An equation is carried: it adds no item, only to the source count.
    auto equation = dispatch(fx, make_control<model::ControlKind::Equation>(eq));
    ASSERT_TRUE(equation && equation->has_value());
    auto form = dispatch(fx, make_control<model::ControlKind::FormObject>(model::FormObject{}));
    ASSERT_TRUE(form && *form);
    EXPECT_TRUE(std::holds_alternative<doc::obj::Shape>((*form)->v));
    const std::vector<worker::ReportItem> expected = {
        {"drawing/5", "shape", "native", "NATIVE_SHAPE"},
        {"drawing/6", "group", "native", "NATIVE_GROUP"},
        {"drawing/7", "ole", "blocked", "OLE_PREVIEW_MISSING"},
        {"form/8", "form", "native-decomposed", "FORM_BUTTON_EDITABLE_VISUAL_NO_ACTION"},
    };
    // Compares only what this test added, past the five blank items. Comparing the whole tail also
    // catches an item too many or one out of order.
    EXPECT_EQ(std::vector<worker::ReportItem>(fx.report.items.begin() + 5, fx.report.items.end()), expected);
    EXPECT_EQ(fx.report.source.equations, 1u);
    // Equals the number of shape controls sent, the refused OLE object included, so the source
    // count does not depend on whether a conversion succeeds.
    EXPECT_EQ(fx.report.source.shapes, 3u);
}

// ---- Notes and stories -----------------------------------------------------

TEST(Stories, IdsAndReservation) {
    Fixture fx;
    auto a = insert_word_story(fx.ctx, doc::StoryKind::TextBox, {});
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, 1u);
    // Puts a part at id 5 by hand. The next id must come after the highest one in use, giving 6;
    // counting the parts or going on from the last id given out would give 2 or 3.
    fx.ctx.document.parts[5] = doc::StoryPart{};
    auto b = insert_word_story(fx.ctx, doc::StoryKind::TextBox, {});
    EXPECT_EQ(*b, 6u);
}

// Builds a note paragraph that already begins with its own number, as a superscript automatic
// number. Converting it must turn that number into the note mark instead of putting a second mark
// before it.
model::HwpParagraph own_number_paragraph(std::string_view text) {
    model::AutoNumber an;
    an.number_type = model::NumberType::Footnote;
    an.superscript = true;
    return ParaBuilder().auto_number(an).text(text).build();
}

TEST(Stories, NoteMarksAreNeverDoubled) {
    Fixture fx;
    // The closing parenthesis comes from the note shape: it is written after the mark when the
    // call itself passes 0 for both decoration characters.
    fx.ctx.footnote_shape.suffix_char = U')';
    fx.ctx.footnote_shape.attr = 1u << 12;
    // Its own number already in the text.
    std::vector<model::HwpParagraph> with_mark{own_number_paragraph(" note")};
    auto id = convert_note_to_word(fx.ctx, doc::NoteKind::Footnote, with_mark, 0, 0);
    ASSERT_TRUE(id);
    const doc::Paragraph& p = para_at(fx.ctx.document.parts.at(*id).blocks, 0);
    // The helper spells objects as bracketed names among the text, so one comparison checks the
    // mark, its suffix and their place before the note's words.
    EXPECT_EQ(shown(p), "[noteRef]) note");
    EXPECT_EQ(p.runs.front().props->vert_align, doc::RunVertAlign::Superscript);

    // Its own number inside a table cell.
    model::HwpTable t = grid_table(1, 1);
    // The number sits one level down, in a cell. The search for an existing mark has to look into
    // tables, or a second mark would be added outside this one.
    t.cells[0].paragraphs = {own_number_paragraph("")};
    std::vector<model::HwpParagraph> in_table{
        ParaBuilder().control(make_control<model::ControlKind::Table>(std::move(t))).build()};
    auto id2 = convert_note_to_word(fx.ctx, doc::NoteKind::Footnote, in_table, 0, 0);
    ASSERT_TRUE(id2);
    const doc::Table& table = table_at(fx.ctx.document.parts.at(*id2).blocks, 0);
    // Counts the marks with this note's kind and id throughout the table's rows; exactly one means
    // that it was neither lost nor doubled.
    EXPECT_EQ(roundtrip::count_note_marks(table.rows, 0, doc::NoteKind::Footnote, *id2), 1u);

    // No paragraphs at all: one paragraph holding the mark and its decoration.
    auto id3 = convert_note_to_word(fx.ctx, doc::NoteKind::Footnote, {}, U'[', U']');
    ASSERT_TRUE(id3);
    EXPECT_EQ(shown(para_at(fx.ctx.document.parts.at(*id3).blocks, 0)), "[[noteRef]]");

    // A table only: the mark goes into the first cell.
    model::HwpTable u = grid_table(1, 2);
    std::vector<model::HwpParagraph> table_only{
        ParaBuilder().control(make_control<model::ControlKind::Table>(std::move(u))).build()};
    auto id4 = convert_note_to_word(fx.ctx, doc::NoteKind::Footnote, table_only, 0, 0);
    ASSERT_TRUE(id4);
    const doc::Table& v = table_at(fx.ctx.document.parts.at(*id4).blocks, 0);
    // The mark and its suffix go before the text the cell already holds.
    EXPECT_EQ(shown(para_at(v.rows[0].cells[0].blocks, 0)), "[noteRef])c");

    // The closing check finds every note in order and changes nothing.
    doc::WordDocument copy = fx.ctx.document;
    ASSERT_TRUE(roundtrip::check_note_marks(copy));
    EXPECT_EQ(copy.parts.at(*id).blocks.size(), fx.ctx.document.parts.at(*id).blocks.size());
    EXPECT_EQ(shown(para_at(copy.parts.at(*id).blocks, 0)), "[noteRef]) note");
}

TEST(Stories, FootnoteLeavesTheSpacingBetweenNotesAboveItsFirstLine) {
    // Lines of 10 pt text 16 pt apart; the note shape puts 2.83 pt between
    // notes. A word processor's exact line has its room above the text, so
    // a first paragraph of one line takes the gap between notes there; one
    // of two lines keeps its pitch, as do the paragraphs after the first.
    auto para = [](size_t lines) {
        // Each line is 1000 high with 600 of spacing, in hundredths of a point, and starts 1600
        // below the one before: a pitch of 16 pt.
        model::HwpParagraph p = own_number_paragraph(" note");
        for (size_t i = 0; i < lines; ++i)
            p.line_segs.push_back(model::LineSeg{.vertical_pos = static_cast<int32_t>(1600 * i), .line_height = 1000,
                                                 .text_height = 1000, .line_spacing = 600});
        return p;
    };
    struct Case {
        std::vector<size_t> lines;
        uint16_t between;
        doc::NoteKind kind;
        std::vector<float> pitches;
    };
    // For one line the 6 pt of spacing gives way to the note gap: 10 + 2.83 = 12.83 pt, or 10 pt
    // when the gap is 0. Two lines must stay 16 pt apart, and so must a second paragraph. An
    // endnote keeps 16 pt even with a gap set.
    for (const Case& c : {Case{{1}, 283, doc::NoteKind::Footnote, {12.83f}},
                          Case{{1, 1}, 283, doc::NoteKind::Footnote, {12.83f, 16.0f}},
                          Case{{2}, 283, doc::NoteKind::Footnote, {16.0f}},
                          Case{{1}, 0, doc::NoteKind::Footnote, {10.0f}},
                          Case{{1}, 283, doc::NoteKind::Endnote, {16.0f}}}) {
        Fixture fx;
        // Both shapes get the same gap, so the endnote case differs by its kind alone and not by a
        // missing value.
        fx.ctx.footnote_shape.note_spacing = c.between;
        fx.ctx.endnote_shape.note_spacing = c.between;
        std::vector<model::HwpParagraph> list;
        for (size_t n : c.lines) list.push_back(para(n));
        auto id = convert_note_to_word(fx.ctx, c.kind, list, 0, 0);
        ASSERT_TRUE(id);
        const doc::BlockList& blocks = fx.ctx.document.parts.at(*id).blocks;
        ASSERT_EQ(blocks.size(), c.pitches.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto& ls = para_at(blocks, i).props.line_spacing;
            ASSERT_TRUE(ls);
            EXPECT_EQ(ls->rule, doc::LineSpacing::Rule::Exactly) << i;
            EXPECT_NEAR(ls->value, c.pitches[i], 0.001f) << i << " of " << c.lines.size() << " " << c.between;
        }
    }
}

TEST(Stories, HeaderEndingInATableGetsAClosingParagraph) {
    // The same table goes into a header and into a footnote story, and only the header gets a
    // paragraph after it.
    for (auto kind : {doc::StoryKind::Header, doc::StoryKind::Footnote}) {
        Fixture fx;
        std::vector<model::HwpParagraph> list{
            ParaBuilder().control(make_control<model::ControlKind::Table>(grid_table(1, 1))).build()};
        auto id = insert_word_story(fx.ctx, kind, list);
        ASSERT_TRUE(id);
        const doc::BlockList& blocks = fx.ctx.document.parts.at(*id).blocks;
        if (kind == doc::StoryKind::Header) {
            ASSERT_EQ(blocks.size(), 2u);
            const doc::Paragraph& p = para_at(blocks, 1);
            // The added paragraph is held at exactly 0.1 pt with no space before it, so it adds
            // next to nothing to the height of the header.
            EXPECT_EQ(p.props.line_spacing, (doc::LineSpacing{doc::LineSpacing::Rule::Exactly, 0.1f}));
            EXPECT_EQ(p.props.space_before, 0.0f);
        } else {
            EXPECT_EQ(blocks.size(), 1u);
        }
        // The state that marks a header or a note applies only while its story is converted. Left
        // set, it would make the body text after it convert as if it were still inside that story.
        EXPECT_FALSE(fx.ctx.in_header_footer);
        EXPECT_FALSE(fx.ctx.current_note);
    }
}

TEST(Stories, ExactLineSpacing) {
    // Only the line height varies from segment to segment; text height and spacing stay fixed, so
    // the heights alone decide whether the segments agree.
    auto para = [](std::vector<int32_t> heights) {
        model::HwpParagraph p = text_paragraph("line");
        for (int32_t h : heights) {
            model::LineSeg s;
            s.line_height = h;
            s.text_height = 1000;
            s.line_spacing = 600;
            p.line_segs.push_back(s);
        }
        return p;
    };
    struct Case {
        std::vector<int32_t> heights;
        bool exact;
    };
    for (const Case& c : {Case{{1000, 1000, 1000}, true}, Case{{1000, 1200, 1000}, false}}) {
        Fixture fx;
        std::vector<model::HwpParagraph> list{para(c.heights)};
        auto id = insert_word_story(fx.ctx, doc::StoryKind::TextBox, list);
        ASSERT_TRUE(id);
        const doc::Paragraph& p = para_at(fx.ctx.document.parts.at(*id).blocks, 0);
        // Agreeing segments give an exact pitch of (1000 + 600) / 100 = 16 pt.
        if (c.exact) EXPECT_EQ(p.props.line_spacing, (doc::LineSpacing{doc::LineSpacing::Rule::Exactly, 16.0f}));
        // Segments that disagree leave the paragraph's own line spacing.
        doc::BlockList blocks{doc::make_block(doc::new_paragraph())};
        apply_exact_line_spacing(blocks, list);
        EXPECT_EQ(para_at(blocks, 0).props.line_spacing.has_value(), c.exact);
    }
    // A paragraph with a control never gets it.
    Fixture fx;
    // A single segment has nothing to disagree with, so the bookmark alone is the reason why no
    // spacing is set.
    model::HwpParagraph with_control = para({1000});
    with_control.controls.push_back(make_control<model::ControlKind::Bookmark>(model::Bookmark{"b"}));
    doc::BlockList blocks{doc::make_block(doc::new_paragraph())};
    std::vector<model::HwpParagraph> list{with_control};
    apply_exact_line_spacing(blocks, list);
    EXPECT_FALSE(para_at(blocks, 0).props.line_spacing);
}

// ---- Fields, bookmarks and memos --------------------------------------------

model::Field field_of(model::FieldType type, std::string command) {
    model::Field f;
    f.field_type = type;
    f.command = std::move(command);
    return f;
}

TEST(Fields, Instructions) {
    using T = model::FieldType;
    struct Case {
        model::Field field;
        const char* instr;
    };
    const Case cases[] = {
        {field_of(T::Date, ""), "DATE"},
        {field_of(T::DocDate, ""), "CREATEDATE"},
        {field_of(T::Path, ""), "FILENAME \\p"},
        {field_of(T::MailMerge, "name\"x"), "MERGEFIELD \"name\\\"x\""},
        {field_of(T::CrossRef, "C:\\dir\\"), "REF \"C:\\\\dir\\\\\""},
        {field_of(T::Formula, "=round(2.5*4, 0)??%g,;;10"), "= ROUND(2.5*4,0)"},
        {field_of(T::Summary, ""), "DOCPROPERTY Title"},
        {field_of(T::UserInfo, ""), "USERNAME"},
        {field_of(T::Hyperlink, "http://a/\"b;1;0;0"), "HYPERLINK \"http://a/\\\"b\""},
        {field_of(T::Hyperlink, "http://x"), "HYPERLINK \"http://x\""},
        {field_of(T::TableOfContents, ""), "TOC \\o \"1-3\" \\h"},
    };
    for (const Case& c : cases) {
        Fixture fx;
        auto r = convert_field_to_word(fx.ctx, c.field);
        ASSERT_TRUE(r);
        // A field becomes two lists of objects, one to go before its text and one to go after it.
        // The instruction sits on the opening object.
        EXPECT_EQ(std::get<doc::obj::FieldStart>(r->start.at(0).v).instr, c.instr);
        EXPECT_TRUE(std::holds_alternative<doc::obj::FieldEnd>(r->end.at(0).v));
    }
}

// A table formula as word writes it, its cells addressed as the word table
// places them: three columns, the first two merged in row 1, the third
// merged over rows 2 and 3. Formulas word cannot compute alike keep their
// result in a content control.
TEST(Fields, TableFormulas) {
    model::HwpTable t = grid_table(3, 3);
    // Cells are stored row by row, and each erase moves the later ones down by one. After (0, 1)
    // is gone, index 4 is (1, 2) and index 7 is (2, 2), so these four lines only work in this
    // order.
    t.cells[0].col_span = 2;
    t.cells.erase(t.cells.begin() + 1);  // (0, 1)
    t.cells[4].row_span = 2;             // (1, 2)
    t.cells.erase(t.cells.begin() + 7);  // (2, 2)
    Fixture fx;
    auto converted = convert_table_to_word(fx.ctx, t);
    ASSERT_TRUE(converted) << converted.error();
    // The context points at the table only during its conversion; a pointer kept longer would let
    // formulas outside the table resolve against its cells.
    EXPECT_EQ(fx.ctx.table, nullptr);
    TableAddresses addresses;
    addresses.table = &t;
    // One entry for each of the nine grid positions, row by row: the index of the cell covering
    // it, then that cell's column in the Word row. Position (0, 2) is cell 1 in Word column 1,
    // because the merged pair before it counts as one cell; position (2, 2) belongs to cell 4,
    // which starts a row higher.
    addresses.slots = {{0, 0}, {0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 2}, {5, 0}, {6, 1}, {4, 2}};

    struct Case {
        const char* command;
        const char* expression;  // null: none
    };
    // C1 is the third position of row 1 and maps to cell 1 in Word column 1, hence B1. SUM(A1:B2)
    // is refused because Word's A1:B2 would take in that same cell, which HWP's range leaves out.
    // Corners given in another order are sorted, so A3:B2 becomes A2:B3.
    const Case cases[] = {
        {"=SUM(ABOVE)??%g,;;0", "SUM(ABOVE)"},
        {" =avg(left) + 1", "AVERAGE(LEFT)+1"},
        {"=sum(a2, b2)*2", "SUM(A2,B2)*2"},
        {"=PRODUCT(A2:B3)", "PRODUCT(A2:B3)"},
        // HWP's C1 is the second word cell of the first row; B1 lies in the merged A1.
        {"=C1+C2-B1", "B1+C2-A1"},
        // A position inside a vertical merge is the merged cell's.
        {"=C3", "C2"},
        {"=SUM(A1:C1)", "SUM(A1:B1)"},
        {"=SUM(C2:C3)", "SUM(C2:C3)"},
        {"=MAX(A3:B2)", "MAX(A2:B3)"},
        // The word rectangle would hold other cells.
        {"=SUM(A1:B2)", nullptr},
        {"=SUM(C1:C2)", nullptr},
        {"=SUM(A3:C3)", nullptr},
        // Outside the grid, functions word lacks, malformed expressions.
        {"=D1", nullptr},
        {"=A4", nullptr},
        {"=A0", nullptr},
        {"=SQRT(4)", nullptr},
        {"=SUM", nullptr},
        {"=SUM(A2", nullptr},
        {"=SUM(A2))", nullptr},
        {"=A2&B2", nullptr},
        {"=1.2.3", nullptr},
        {"=2A1", nullptr},
        {"=SUM()", nullptr},
        {"=LOG10(A2)", nullptr},
        {"==A2", nullptr},
        {"=", nullptr},
    };
    for (const Case& c : cases) {
        const auto e = word_formula_expression(c.command, &addresses);
        // A refusal is an empty optional, not an empty string, so the caller can tell that the
        // stored result has to be kept.
        if (c.expression) EXPECT_EQ(e, std::optional<std::string>(c.expression)) << c.command;
        else EXPECT_FALSE(e) << c.command << " gave " << *e;
    }
    // Outside a table nothing refers to cells.
    EXPECT_FALSE(word_formula_expression("=SUM(LEFT)", nullptr));
    EXPECT_FALSE(word_formula_expression("=A1+1", nullptr));
    EXPECT_EQ(word_formula_expression("=ABS(-3)", nullptr), std::optional<std::string>("ABS(-3)"));

    // Through the field mapping: inside the table's cells, and the refusal.
    model::HwpTable with_formulas = grid_table(2, 2);
    // The bottom row becomes one cell across both columns. Cell 1 is then the top right cell and
    // cell 2 the whole second row.
    with_formulas.cells[2].col_span = 2;
    with_formulas.cells.erase(with_formulas.cells.begin() + 3);
    // The first formula can be written for Word. The second holds a valid range, but SIN is
    // refused, and one refused part rejects the whole formula.
    for (auto [cell, command] : {std::pair{1, "=A1*2"}, std::pair{2, "=SUM(B1:B1)+SIN(1)"}}) {
        model::Field f;
        f.field_type = model::FieldType::Formula;
        f.command = command;
        // The arguments of field_end are the character where the field starts and the index of its
        // control in the paragraph; the range ends where the call stands, here after the "0".
        with_formulas.cells[cell].paragraphs = {
            ParaBuilder().control(make_control<model::ControlKind::Field>(f)).text("0").field_end(0, 0).build()};
    }
    Fixture fx2;
    auto table = convert_table_to_word(fx2.ctx, with_formulas);
    ASSERT_TRUE(table) << table.error();
    const doc::Paragraph& live = para_at(table->rows[0].cells[1].blocks, 0);
    EXPECT_EQ(shown(live), "[fieldStart]0[fieldEnd]");
    EXPECT_EQ(std::get<doc::obj::FieldStart>(live.objects.at(0).v).instr, "= A1*2");
    // Row 2 has a single Word cell, so the formula from cell 2 is found at column 0.
    const doc::Paragraph& kept = para_at(table->rows[1].cells[0].blocks, 0);
    EXPECT_EQ(shown(kept), "[controlStart]0[controlEnd]");
    const auto& control = std::get<doc::obj::ControlStart>(kept.objects.at(0).v).control;
    EXPECT_EQ(control.title, "HWP formula");
    // The tag holds the HWP command unchanged, so the formula behind the plain result is not lost.
    EXPECT_EQ(control.tag, "=SUM(B1:B1)+SIN(1)");

    // A text box anchored in a cell is no part of the table.
    fx2.ctx.table = &addresses;
    std::vector<model::HwpParagraph> box{with_formulas.cells[1].paragraphs};
    auto story = insert_word_story(fx2.ctx, doc::StoryKind::TextBox, box);
    ASSERT_TRUE(story);
    // The table is put aside only for the story and comes back afterwards, so later formulas in
    // the same cell still resolve.
    EXPECT_EQ(fx2.ctx.table, &addresses);
    EXPECT_EQ(shown(para_at(fx2.ctx.document.parts.at(*story).blocks, 0)), "[controlStart]0[controlEnd]");
}

// HWP shows the date stored with a date field: the word field is locked,
// with the date picture of the field's format, so the stored result stays.
TEST(Fields, DatesKeepTheirStoredResult) {
    using T = model::FieldType;
    // The format is stored as XML text, so it has to be unescaped when read: "D &amp; M" gives a
    // picture with a plain ampersand.
    auto with_format = [](std::string command, std::string format) {
        model::Field f = field_of(T::Date, std::move(command));
        f.hwpx_texts[1] = "<hp:parameters cnt=\"2\" name=\"\"><hp:stringParam name=\"Command\">x</hp:stringParam>"
                          "<hp:stringParam name=\"DateFormat\">" + format + "</hp:stringParam></hp:parameters>";
        return f;
    };
    struct Case {
        model::Field field;
        const char* instr;
    };
    // Year and day letters become lower case and M stays upper case, as Word date pictures need.
    // In a command the digits 1, 2 and 3 stand for year, month and day, so ":3/2/1" gives
    // d/M/yyyy. One code without a meaning here, such as 5, or a missing leading colon drops the
    // whole picture. A format that cannot be used gives plain DATE even with a code in the
    // command.
    const Case cases[] = {
        {with_format(":1년 2월 3일", "YYYY년 M월 D일"), "DATE \\@ \"yyyy년 M월 d일\""},
        {with_format("", "YY-MM-DD"), "DATE \\@ \"yy-MM-dd\""},
        {with_format("", "D &amp; M"), "DATE \\@ \"d & M\""},
        // The format wins over the command's codes.
        {with_format(":3.2", "YYYY/MM"), "DATE \\@ \"yyyy/MM\""},
        // Letters of no date meaning, odd year lengths, no date part: no picture.
        {with_format(":1", "YYYY hh:mm"), "DATE"},
        {with_format(":1", "YYY"), "DATE"},
        {with_format(":1", "년월일"), "DATE"},
        // Without a format, the command's digit codes.
        {field_of(T::Date, ":1년 2월 3일"), "DATE \\@ \"yyyy년 M월 d일\""},
        {field_of(T::Date, ":3/2/1"), "DATE \\@ \"d/M/yyyy\""},
        {field_of(T::Date, ":1년 2월 3일 5요일"), "DATE"},
        {field_of(T::Date, "1-2-3"), "DATE"},
        {field_of(T::Date, ""), "DATE"},
    };
    for (const Case& c : cases) {
        Fixture fx;
        auto r = convert_field_to_word(fx.ctx, c.field);
        ASSERT_TRUE(r);
        const auto& start = std::get<doc::obj::FieldStart>(r->start.at(0).v);
        EXPECT_EQ(start.instr, c.instr) << c.field.command;
        // The lock holds for rows without a picture too: an update in Word would replace the
        // stored date with the current one. A dirty mark would ask for just that update.
        EXPECT_TRUE(start.locked) << c.field.command;
        EXPECT_FALSE(start.dirty);
    }
    Fixture fx;
    // The creation date is not locked; the lock belongs to the plain date field only.
    auto created = convert_field_to_word(fx.ctx, field_of(T::DocDate, ":1"));
    EXPECT_FALSE(std::get<doc::obj::FieldStart>(created->start.at(0).v).locked);
}

TEST(Fields, ControlsCommentsAndBookmarks) {
    using T = model::FieldType;
    Fixture fx;
    // The type is unknown, so the command alone decides: "MEMO/" makes a comment, while "MEMO"
    // without the slash becomes a content control.
    model::Field memo = field_of(T::Unknown, "MEMO/");
    memo.memo_paragraphs.push_back(text_paragraph("memo text"));
    auto c = convert_field_to_word(fx.ctx, memo);
    ASSERT_TRUE(c);
    const uint32_t comment = std::get<doc::obj::CommentStart>(c->start.at(0).v).id;
    EXPECT_EQ(comment, 1u);
    // A comment holds only the id of its story; the text lives in the document's parts under that
    // id.
    EXPECT_EQ(shown(para_at(fx.ctx.document.parts.at(fx.ctx.document.comments.at(1).story).blocks, 0)), "memo text");

    model::Field short_memo = field_of(T::Unknown, "MEMO");
    auto k = convert_field_to_word(fx.ctx, short_memo);
    // Without a name the control gets a general title; a field's own name takes its place, as the
    // next call shows.
    EXPECT_EQ(std::get<doc::obj::ControlStart>(k->start.at(0).v).control.title, "HWP field");
    short_memo.name = "named";
    k = convert_field_to_word(fx.ctx, short_memo);
    EXPECT_EQ(std::get<doc::obj::ControlStart>(k->start.at(0).v).control.title, "named");

    // The number before a value is its length: "wstring:5:" takes exactly the five characters
    // "Input", so the HelpState entry right after it does not run into the placeholder.
    model::Field click = field_of(T::ClickHere, "Clickhere:set:10:Direction:wstring:5:Input HelpState:wstring:0:");
    click.id = 77;
    auto h = convert_field_to_word(fx.ctx, click);
    const doc::ContentControl& cc = std::get<doc::obj::ControlStart>(h->start.at(0).v).control;
    EXPECT_EQ(cc.id, 77);
    EXPECT_EQ(cc.tag, "Input");
    EXPECT_EQ(cc.placeholder_text, "Input");

    // Both ends carry the name, so each end can be matched to its partner by itself.
    auto b = convert_field_to_word(fx.ctx, field_of(T::Bookmark, "mark"));
    EXPECT_EQ(std::get<doc::obj::BookmarkStart>(b->start.at(0).v).name, "mark");
    EXPECT_EQ(std::get<doc::obj::BookmarkEnd>(b->end.at(0).v).name, "mark");
}

// Memos whose ranges overlap or hold one another, a hidden comment among
// them, and memos (and a hidden comment) in a memo's own text: the word
// processors refuse a comment whose text holds a comment's range or
// reference, so a memo in a memo's text becomes a comment of its own,
// anchored where the memo holding it is; the body holds every range and
// reference once, the comments part none.
TEST(Fields, MemosInMemosAnchorBesideTheirHolder) {
    using T = model::FieldType;
    // Builds a memo control whose text is one paragraph, followed by any further ones passed in.
    // Those may hold memos themselves, which is how the nesting below is made.
    const auto memo = [&](std::string_view text, std::vector<model::HwpParagraph> more = {}) {
        model::Field f = field_of(T::Memo, "");
        f.memo_paragraphs.push_back(text_paragraph(text));
        for (auto& p : more) f.memo_paragraphs.push_back(std::move(p));
        return make_control<model::ControlKind::Field>(std::move(f));
    };
    model::HiddenComment hidden;
    hidden.paragraphs.push_back(text_paragraph("hidden in memo"));
    // Memo text "see x": "x" carries a memo whose text carries one more.
    model::HwpParagraph in_memo = ParaBuilder()
                                      .text("see ")
                                      .control(memo("inner", {ParaBuilder().control(memo("innermost")).text("z").field_end(0, 0).build()}))
                                      .text("x")
                                      .field_end(4, 0)
                                      .control(make_control<model::ControlKind::HiddenComment>(hidden))
                                      .build();
    // This hidden comment stands in the body. It has a text of its own so that it can be told from
    // the one inside the memo.
    model::HiddenComment body_hidden;
    body_hidden.paragraphs.push_back(text_paragraph("hidden"));
    std::vector<model::HwpParagraph> outer_text;
    outer_text.push_back(std::move(in_memo));
    model::Field outer = field_of(T::Memo, "");
    outer.memo_paragraphs = std::move(outer_text);
    // Memos a, b and c are controls 0, 1 and 2 of this paragraph, and the field_end calls name
    // them by these numbers. They close in the order c, a, b, so a and b truly cross instead of
    // nesting.
    model::HwpParagraph p = ParaBuilder()
                                .control(make_control<model::ControlKind::Field>(std::move(outer)))  // a: 0-6
                                .text("ab")
                                .control(memo("b"))  // b: 2-8, overlapping a
                                .text("c")
                                .control(memo("c"))  // c: 3-4, inside a and b
                                .text("d")
                                .field_end(3, 2)
                                .text("e")
                                .control(make_control<model::ControlKind::HiddenComment>(body_hidden))
                                .text("f")
                                .field_end(0, 0)
                                .text("gh")
                                .field_end(2, 1)
                                .build();
    // Goes through the whole document conversion, because the comments lifted out of a memo's text
    // have to land in the body paragraph that holds the memo.
    model::HwpDocument hwp = small_document();
    hwp.sections.push_back(section_of({std::move(p)}));
    worker::ExportReport report;
    auto word = convert_hwp_to_word(hwp, report);
    ASSERT_TRUE(word) << word.error();

    // The outer memo is comment 1; 2 and 3 are the memos in its text, 4 the
    // hidden comment there; all four share its range.
    const doc::Paragraph& body = para_at(word->body, 0);
    // The four starts in front and the four ends after "f" are memo a and the three comments
    // lifted out of it. The hidden comment in the body covers no text, so its start and end stand
    // side by side between "e" and "f".
    EXPECT_EQ(shown(body),
              "[commentStart][commentStart][commentStart][commentStart]ab[commentStart]c[commentStart]d[commentEnd]e"
              "[commentStart][commentEnd]f[commentEnd][commentEnd][commentEnd][commentEnd]gh[commentEnd]");
    std::vector<uint32_t> order;
    for (const doc::InlineObject& o : body.objects)
        if (const auto* s = std::get_if<doc::obj::CommentStart>(&o.v)) order.push_back(s->id);
    // Ids rise in the order in which the ranges open: 1 to 4 share the range of a, then come b as
    // 5, c as 6 and the body's hidden comment as 7.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(word->comments.size(), 7u);
    const auto text_of = [&](uint32_t id) { return shown(para_at(word->parts.at(word->comments.at(id).story).blocks, 0)); };
    EXPECT_EQ(text_of(1), "see x");
    EXPECT_EQ(text_of(2), "inner");
    EXPECT_EQ(text_of(3), "innermost");
    EXPECT_EQ(text_of(4), "hidden in memo");
    EXPECT_EQ(text_of(7), "hidden");
    // Only the memo's markers leave the paragraph they stood in. Its text "z" stays as the second
    // paragraph of the memo that held it.
    EXPECT_EQ(shown(para_at(word->parts.at(word->comments.at(2).story).blocks, 1)), "z");

    auto docx = tressel::docx::write_docx(*word);
    ASSERT_TRUE(docx);
    const std::string comments = part_of(*docx, "word/comments.xml");
    // An empty string holds none of the tags either, so without this stop a missing comments part
    // would pass the checks below.
    ASSERT_FALSE(comments.empty());
    for (const char* tag : {"commentRangeStart", "commentRangeEnd", "commentReference"})
        EXPECT_EQ(comments.find(tag), std::string::npos) << tag << " in " << comments;
    const std::string document = part_of(*docx, "word/document.xml");
    for (int id = 1; id <= 7; ++id)
        for (const char* tag : {"commentRangeStart", "commentRangeEnd", "commentReference"}) {
            // The closing quote belongs to the search text, so that an id matches as a whole and
            // not as the first digit of a longer one.
            const std::string element = "<w:" + std::string(tag) + " w:id=\"" + std::to_string(id) + "\"";
            const size_t first = document.find(element);
            EXPECT_NE(first, std::string::npos) << element;
            // Searches on from just past the first hit. If there was none, npos + 1 wraps round to
            // 0 and the search fails again, so a missing element is reported once and not as a
            // double.
            EXPECT_EQ(document.find(element, first + 1), std::string::npos) << element << " twice";
        }
}

// The spaces that keep their width or hold two words together, and the
// hyphens the HWP text stands for, reach the word text and the written
// package as the characters they are, never as plain spaces.
TEST(Controls, SpecialSpacesAndHyphensStayTheirCharacters) {
    struct Case {
        const char* text;
        const char* written;  // the run markup of the document part
    };
    // The two spaces and the plain hyphen stay in the text as they are. The non-breaking hyphen
    // U+2011 has an element of its own in the markup, so it splits the text into two pieces around
    // it.
    const Case cases[] = {
        {"a\u00A0b", "<w:t xml:space=\"preserve\">a\u00A0b</w:t>"},
        {"a\u2007b", "<w:t xml:space=\"preserve\">a\u2007b</w:t>"},
        {"a-b", "<w:t xml:space=\"preserve\">a-b</w:t>"},
        {"a\u2011b", "<w:t xml:space=\"preserve\">a</w:t><w:noBreakHyphen/><w:t xml:space=\"preserve\">b</w:t>"},
    };
    for (const Case& c : cases) {
        // Adds the text to every failure message in this round; the no-break space would otherwise
        // look just like a plain one.
        SCOPED_TRACE(c.text);
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({text_paragraph(c.text)}));
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << word.error();
        // The document model still holds the character itself, U+2011 included; the split into
        // elements happens only when the package is written.
        EXPECT_EQ(para_at(word->body, 0).text, c.text);
        auto docx = tressel::docx::write_docx(*word);
        ASSERT_TRUE(docx);
        const std::string document = part_of(*docx, "word/document.xml");
        EXPECT_NE(document.find(c.written), std::string::npos) << document;
    }
}

TEST(Fields, SpansCloseInnermostFirst) {
    using T = model::FieldType;
    Fixture fx;
    // Two fields ending at the same character; a zero-length field.
    model::HwpParagraph p = ParaBuilder()
                                .control(make_control<model::ControlKind::Field>(field_of(T::Date, "")))
                                .control(make_control<model::ControlKind::Field>(field_of(T::UserInfo, "")))
                                .text("ab")
                                .build();
    // Set by hand rather than with field_end, to fix the end, 2, and the order in the list: the
    // date field, control 0, comes first and control 1 second. Both also start at 0, so only the
    // order can tell which one is inside.
    p.field_ranges.push_back(model::FieldRange{0, 2, 0});
    p.field_ranges.push_back(model::FieldRange{0, 2, 1});
    model::HwpParagraph q = ParaBuilder()
                                .text("x")
                                .control(make_control<model::ControlKind::Field>(field_of(T::Date, "")))
                                .field_end(1, 0)
                                .text("y")
                                .build();
    std::vector<model::HwpParagraph> list{p, q};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    const doc::Paragraph& a = para_at(*blocks, 0);
    EXPECT_EQ(shown(a), "[fieldStart][fieldStart]ab[fieldEnd][fieldEnd]");
    // A field without text has its start and end at the same character. The start must still come
    // first, or the end would close a field that is not open.
    EXPECT_EQ(shown(para_at(*blocks, 1)), "x[fieldStart][fieldEnd]y");
    // The second start is the user name field, so starts follow the order of the controls, which
    // makes this field the inner one and the date field the outer one.
    EXPECT_EQ(std::get<doc::obj::FieldStart>(a.objects[1].v).instr, "USERNAME");
}

}  // namespace
}  // namespace mirn::hwp_to_word
