// Defaults and derived fields of the model records.

#include <gtest/gtest.h>

#include "model/model.h"

namespace drel::model {
namespace {

// An empty document holds zeros in doc_properties, although a DocProperties built on its own
// starts its counters at one (see the next test). The document therefore sets these fields apart
// from the record's defaults, and a change to either set must leave the other alone.
TEST(ModelDefaults, EmptyDocument) {
    const HwpDocument doc;
    EXPECT_FALSE(doc.header.raw_data);
    EXPECT_EQ(doc.header.version, (HwpVersion{0, 0, 0, 0}));
    EXPECT_EQ(doc.header.properties, 0u);
    EXPECT_FALSE(doc.header.compressed);
    EXPECT_FALSE(doc.header.encrypted);
    EXPECT_FALSE(doc.doc_properties.raw_data);
    EXPECT_EQ(doc.doc_properties.section_count, 0);
    EXPECT_EQ(doc.doc_properties.page_start_num, 0);
    EXPECT_EQ(doc.doc_properties.equation_start_num, 0);
    EXPECT_TRUE(doc.doc_info.font_faces.empty());
    EXPECT_FALSE(doc.doc_info.modified);
    EXPECT_FALSE(doc.doc_info.raw_stream);
    EXPECT_TRUE(doc.sections.empty());
    EXPECT_FALSE(doc.preview);
    EXPECT_TRUE(doc.bin_data_contents.empty());
    EXPECT_TRUE(doc.extra_streams.empty());
    EXPECT_TRUE(doc.extra_entries.empty());
}

TEST(ModelDefaults, RecordsWithStatedDefaults) {
    const DocProperties props;  // the reader's defaults for a present record
    EXPECT_EQ(props.section_count, 1);
    EXPECT_EQ(props.page_start_num, 1);
    EXPECT_EQ(props.equation_start_num, 1);
    EXPECT_EQ(props.caret_list_id, 0u);

    const Numbering num;
    EXPECT_EQ(num.start_number, 1);
    for (uint32_t v : num.level_start_numbers) EXPECT_EQ(v, 1u);
    EXPECT_EQ(Bullet{}.bullet_char, U'\u2022');
    EXPECT_EQ(ParaShape{}.line_spacing, 160);
    EXPECT_EQ(Style{}.lang_id, 1042);

    const CommonObjAttr common;
    EXPECT_EQ(common.width_rel_to, SizeRelTo::Absolute);
    EXPECT_EQ(common.height_rel_to, SizeRelTo::Absolute);
    EXPECT_EQ(Caption{}.direction, CaptionDirection::Bottom);
    EXPECT_TRUE(FormObject{}.enabled);
    // A fresh section has no page size, so code that divides by or lays out against the width has
    // to expect zero.
    EXPECT_EQ(Section{}.section_def.page_def.width, 0u);
    EXPECT_FALSE(Section{}.raw_stream);

    const ShapeComponent sc;
    // The six values are two rows of three, with the translation last in each row, so this is the
    // identity.
    EXPECT_EQ(sc.matrix, (Matrix{1, 0, 0, 0, 1, 0}));
    const FillInfo fill;
    EXPECT_EQ(fill.fill_type, FillType::None);
    EXPECT_FALSE(fill.solid || fill.gradient || fill.image);
}

// Pins the enumerator numbers at several places together with the variant's size. A kind added to
// or removed from one side alone breaks a check here: the last enumerator is 21, so there must be
// 22 alternatives.
TEST(ControlVariants, FixedOrderAndIds) {
    EXPECT_EQ(size_t(ControlKind::SectionDef), 0u);
    EXPECT_EQ(size_t(ControlKind::Picture), 4u);
    EXPECT_EQ(size_t(ControlKind::Field), 19u);
    EXPECT_EQ(size_t(ControlKind::Unknown), 21u);
    EXPECT_EQ(std::variant_size_v<Control::Value>, 22u);

    // An id packs four ASCII characters with the first in the highest byte: 't' 0x74, 'b' 0x62,
    // 'l' 0x6C and a space 0x20. Shorter names are padded with spaces, which ctrl_id_to_string
    // keeps.
    EXPECT_EQ(ctrl_id::kTable, 0x74626C20u);
    EXPECT_EQ(ctrl_id::kSectionDef, 0x73656364u);
    EXPECT_EQ(ctrl_id_to_string(ctrl_id::kFootnote), "fn  ");
    EXPECT_EQ(field_type_from_ctrl_id(make_ctrl_id("%clk")), FieldType::ClickHere);
    EXPECT_EQ(field_type_from_ctrl_id(make_ctrl_id("%%me")), FieldType::Memo);
    // An id with a percent sign in front still counts as a field when its type is not known, so
    // Unknown here does not mean "not a field".
    EXPECT_EQ(field_type_from_ctrl_id(make_ctrl_id("%zzz")), FieldType::Unknown);
    EXPECT_TRUE(is_field_ctrl_id(make_ctrl_id("%zzz")));
    EXPECT_FALSE(is_field_ctrl_id(ctrl_id::kTable));
    // 0xD834 is half of a surrogate pair and no character by itself, so it turns into U'\0'; an
    // ordinary BMP unit passes through unchanged.
    EXPECT_EQ(char_from_u16(0xD834), U'\0');
    EXPECT_EQ(char_from_u16(0x2022), U'\u2022');

    Control header = Control::make<ControlKind::Header>(HeaderFooter{});
    Control footer = Control::make<ControlKind::Footer>(HeaderFooter{});
    EXPECT_EQ(header.kind(), ControlKind::Header);
    EXPECT_EQ(footer.kind(), ControlKind::Footer);
    // Headers and footers carry the same payload type, so header_footer() serves both, while
    // get_if goes by kind and returns null for the wrong one.
    EXPECT_NE(header.header_footer(), nullptr);
    EXPECT_NE(footer.header_footer(), nullptr);
    EXPECT_EQ(footer.get_if<ControlKind::Header>(), nullptr);

    Field f;
    f.command = "x";
    Control field = Control::make<ControlKind::Field>(f);
    ASSERT_NE(field.field(), nullptr);
    EXPECT_EQ(field.field()->command, "x");
    EXPECT_EQ(control_kind_name(field.kind()), "Field");
    Control unknown = Control::make<ControlKind::Unknown>(UnknownControl::of(0x41424344));
    EXPECT_EQ(unknown.unknown()->ctrl_id, 0x41424344u);
}

TEST(ControlVariants, CopiesAreDeepAndMovesCheap) {
    HwpTable t;
    t.rows = 2;
    Control a = Control::make<ControlKind::Table>(t);
    Control b = a;
    b.table()->rows = 5;
    EXPECT_EQ(a.table()->rows, 2);
    // Taken before the move, since the moved-from control can't be asked for its table afterwards.
    const HwpTable* before = a.table();
    Control c = std::move(a);
    EXPECT_EQ(c.table(), before);  // the payload pointer travels
    // A variant is at least as large as its largest alternative, so one big payload stored inline
    // would enlarge each control of any kind.
    EXPECT_LE(sizeof(Control), 256u);
}

TEST(DocInfoDecoding, CharShapeAttr) {
    struct Case {
        uint32_t attr;
        bool strikeout;
        uint8_t underline;
    };
    // Counted from bit 18, the value 1 gives no strikeout while 2 and 4 do. Underline is read from
    // bit 2 and is mapped, not copied: 1 gives 1, 3 gives 2, and 2 gives none.
    const Case cases[] = {
        {1u << 18, false, 0}, {1u << 19, true, 0}, {1u << 20, true, 0},
        {1u << 2, false, 1},  {2u << 2, false, 0}, {3u << 2, false, 2},
    };
    for (const Case& c : cases) {
        CharShape cs;
        cs.attr = c.attr;
        decode_char_shape_attr(cs);
        EXPECT_EQ(cs.strikeout, c.strikeout) << c.attr;
        EXPECT_EQ(cs.underline_type, c.underline) << c.attr;
    }
    CharShape all;
    // With each bit set, a mask that is too wide shows up as a value above 15 in the two four-bit
    // fields.
    all.attr = 0xFFFFFFFF;
    decode_char_shape_attr(all);
    EXPECT_TRUE(all.italic && all.bold && all.emboss && all.engrave && all.superscript && all.subscript);
    EXPECT_EQ(all.sym_mark, 15);
    EXPECT_EQ(all.strikeout_shape, 15);
    EXPECT_TRUE(all.use_kerning && all.use_font_space);
}

TEST(DocInfoDecoding, ParaShapeBorderFill) {
    // Alignment values 6 and 7 fit in the bits but name no alignment of their own, so they fall
    // back to Justify.
    for (uint32_t align : {6u, 7u}) {
        ParaShape ps;
        ps.attr1 = align << 2;
        decode_para_shape_attr1(ps);
        EXPECT_EQ(ps.alignment, Alignment::Justify);
    }
    ParaShape ps;
    // Packs four fields into one word: alignment 3 from bit 2, head type 2 from bit 23, level 5
    // from bit 25, and line spacing type 1 in the lowest bits. Each must come out undisturbed by
    // its neighbours.
    ps.attr1 = (3u << 2) | (2u << 23) | (5u << 25) | 1u;
    decode_para_shape_attr1(ps);
    EXPECT_EQ(ps.alignment, Alignment::Center);
    EXPECT_EQ(ps.head_type, HeadType::Number);
    EXPECT_EQ(ps.level, 5);
    EXPECT_EQ(ps.line_spacing_type, LineSpacingType::Fixed);

    // Bit 0x2000 switches the centre line on; without it 0x0500 gives 0. With it, 0x0100 counts 1
    // and 0x0400 counts 2, so both give 3. Neither bit set also gives 3.
    EXPECT_EQ(border_fill_center_line(0x2000), 3);
    EXPECT_EQ(border_fill_center_line(0x2100), 1);
    EXPECT_EQ(border_fill_center_line(0x2400), 2);
    EXPECT_EQ(border_fill_center_line(0x2500), 3);
    EXPECT_EQ(border_fill_center_line(0x0500), 0);
    // A stored 200 is replaced by 1, while 17 is kept as it is.
    EXPECT_EQ(border_line_type_from_stored(200), 1);
    EXPECT_EQ(border_line_type_from_stored(17), 17);
}

TEST(ParagraphHeader, BreakTypeFromFlags) {
    // Several flags can be set at once, and one wins. The order is 0x04, 0x08, 0x01, 0x02: 0x0F
    // gives 3, taking away 0x04 leaves 0x0B and gives 4, and taking away 0x08 leaves 0x03 and
    // gives 1.
    EXPECT_EQ(break_type_from_flags(0x0F), 3);
    EXPECT_EQ(break_type_from_flags(0x0B), 4);
    EXPECT_EQ(break_type_from_flags(0x03), 1);
    EXPECT_EQ(break_type_from_flags(0x02), 2);
    EXPECT_EQ(break_type_from_flags(0x00), 0);
}

TEST(Preview, ImageFormatSniffing) {
    struct Case {
        std::vector<uint8_t> bytes;
        PreviewImageFormat format;
    };
    // PNG needs its full eight-byte signature, so seven bytes are Unknown. The one-byte and empty
    // inputs check that the length is tested before the bytes are compared.
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, PreviewImageFormat::Png},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, PreviewImageFormat::Unknown},
        {{'B'}, PreviewImageFormat::Unknown},
        {{'B', 'M'}, PreviewImageFormat::Bmp},
        {{'B', 'X'}, PreviewImageFormat::Unknown},
        {{'G', 'I', 'F', '8', '9', 'a'}, PreviewImageFormat::Gif},
        {{}, PreviewImageFormat::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(sniff_preview_image_format(c.bytes), c.format);
}

TEST(Document, ExtraEntriesFirstWinsAndEditsTouchOneSection) {
    HwpDocument doc;
    doc.extra_entries.push_back({"__drel_review_report", {1}});
    doc.extra_entries.push_back({"__drel_review_report", {2}});
    ASSERT_NE(doc.find_extra_entry("__drel_review_report"), nullptr);
    EXPECT_EQ(doc.find_extra_entry("__drel_review_report")->bytes, Bytes{1});
    EXPECT_EQ(doc.find_extra_entry("missing"), nullptr);

    for (int i = 0; i < 3; ++i) {
        Section s;
        s.paragraphs.push_back(HwpParagraph::new_empty());
        s.raw_stream = make_shared_bytes({uint8_t(i)});
        doc.sections.push_back(std::move(s));
    }
    // Asking for a paragraph to edit drops its section's raw_stream, because those bytes would no
    // longer match the text. The other sections keep theirs.
    HwpParagraph* p = doc.paragraph_for_edit(2, 0);
    ASSERT_NE(p, nullptr);
    p->insert_text_at_char(0, "x");
    EXPECT_TRUE(doc.sections[0].raw_stream);
    EXPECT_TRUE(doc.sections[1].raw_stream);
    EXPECT_FALSE(doc.sections[2].raw_stream);
    // Index 3 is one past the last section and yields null, so callers have to check the result.
    EXPECT_EQ(doc.paragraph_for_edit(3, 0), nullptr);
}

TEST(Document, CopiesShareLargeBuffers) {
    HwpDocument doc;
    Section s;
    s.raw_stream = make_shared_bytes(Bytes(1000, 7));
    doc.sections.push_back(s);
    doc.bin_data_contents.push_back(BinDataContent::in_memory(1, Bytes(500, 1), "png"));
    HwpDocument copy = doc;
    // Compares addresses, not contents: an equal but separate buffer would fail.
    EXPECT_EQ(copy.sections[0].raw_stream.get(), doc.sections[0].raw_stream.get());
    EXPECT_EQ(copy.bin_data_contents[0].bin_data_shared_bytes().get(),
              doc.bin_data_contents[0].bin_data_shared_bytes().get());
    HwpDocument moved = std::move(copy);
    EXPECT_EQ(moved.sections.size(), 1u);
}

TEST(Shapes, DisplayNamesAndMatrix) {
    EXPECT_EQ(shape_display_name(ShapeKind::Line), "직선");
    EXPECT_EQ(shape_display_name(ShapeKind::Picture), "그림(묶음내)");
    EXPECT_EQ(shape_display_name(ShapeKind::Ole), "OLE");
    ShapeObject rect{RectangleShape{}};
    EXPECT_EQ(rect.kind(), ShapeKind::Rectangle);
    EXPECT_NE(rect.drawing(), nullptr);
    ShapeObject pic{Box<Picture>(Picture{})};
    EXPECT_EQ(pic.kind(), ShapeKind::Picture);
    EXPECT_EQ(pic.drawing(), nullptr);
    // common() refers to the boxed picture's own fields, so the write is visible through get_if.
    pic.common().width = 5;
    EXPECT_EQ(pic.get_if<Picture>()->common.width, 5u);

    const Matrix t{1, 0, 10, 0, 1, 20};
    const Matrix s{2, 0, 0, 0, 3, 0};
    const Matrix r{0, -1, 0, 1, 0, 0};
    EXPECT_EQ(compose_shape_matrix(t, {}), t);
    // T · R · S, although S is stored first.
    EXPECT_EQ(compose_shape_matrix(t, {{s, r}}), multiply(multiply(t, r), s));
    // Point (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (10, 22). The unequal scales
    // 2 and 3 expose a wrong order: S before R in the product would give -2 and 3 in place of -3
    // and 2.
    EXPECT_EQ(compose_shape_matrix(t, {{s, r}}), (Matrix{0, -3, 10, 2, 0, 20}));
}

TEST(ByteSlice, ViewsSharedBufferAndComparesByContent) {
    const SharedBytes stream = make_shared_bytes({1, 2, 3, 4, 5});
    const ByteSlice mid(stream, 1, 3);
    EXPECT_EQ(mid.size(), 3u);
    // The slice shares the whole buffer instead of copying its part, and data() points one byte
    // into it.
    EXPECT_EQ(mid.buffer(), stream);
    EXPECT_EQ(mid.data(), stream->data() + 1);
    EXPECT_EQ(mid, (Bytes{2, 3, 4}));
    EXPECT_EQ(mid.to_bytes(), (Bytes{2, 3, 4}));
    // An owned slice with the same bytes is equal; other bytes are not.
    EXPECT_EQ(mid, ByteSlice(Bytes{2, 3, 4}));
    EXPECT_FALSE(mid == ByteSlice(Bytes{2, 3}));
    EXPECT_FALSE(mid == (Bytes{2, 3, 5}));

    // Ranges past the buffer are clamped.
    EXPECT_EQ(ByteSlice(stream, 3, 100), (Bytes{4, 5}));
    // Start 9 lies beyond the five bytes, so no bytes remain; a null buffer also gives an empty
    // slice, whatever length is asked for.
    EXPECT_TRUE(ByteSlice(stream, 9, 2).empty());
    EXPECT_TRUE(ByteSlice(nullptr, 0, 4).empty());

    const ByteSlice none;
    EXPECT_TRUE(none.empty());
    // A default slice has no buffer at all, yet it can be iterated and equals empty Bytes.
    EXPECT_FALSE(none.buffer());
    EXPECT_EQ(none, Bytes{});
    EXPECT_EQ(none.begin(), none.end());
}

}  // namespace
}  // namespace drel::model
