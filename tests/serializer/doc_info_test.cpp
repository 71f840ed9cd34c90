/*
 * Checks the DocInfo writer in two ways: whole documents are serialized and parsed back, so writer
 * and reader must agree, and single payload builders are compared with exact sizes, offsets and
 * bits. Most tests start from the tables of sample_tables, built afresh for each caller, so a test
 * can change its document without touching another's. The later tests cover what is written when
 * kept bytes and fields disagree, and which inputs end in an error or in a reported loss.
 */
#include "serializer/doc_info.h"

#include <gtest/gtest.h>

#include "parser/doc_info.h"
#include "parser/record.h"

namespace drel::serializer {
namespace {

namespace tags = parser::tags;
using Bytes = std::vector<uint8_t>;

// Reads four bytes, lowest first: 04 20 00 00 gives 0x2004. Each byte is widened before its shift,
// since a byte of 0x80 or more moved up by 24 would not fit a signed int. The caller must leave
// four bytes from off on, as nothing checks the length.
uint32_t u32_at(const Bytes& b, size_t off) {
    return uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 | uint32_t(b[off + 3]) << 24;
}

// A document whose tables hold one item of every kind, none with a kept payload.
model::HwpDocument sample_tables() {
    // Values differ between neighbouring fields where they can, so that two fields swapped by
    // writer or reader show up as a wrong number and not as a lucky match.
    model::HwpDocument doc;
    doc.doc_properties = model::DocProperties{};
    doc.doc_properties.section_count = 3;
    doc.doc_properties.caret_para_id = 7;
    model::DocInfo& info = doc.doc_info;
    model::BinDataEntry link;
    link.data_type = model::BinDataType::Link;
    link.abs_path = "C:/a.png";
    info.bin_data_list.push_back(link);
    model::BinDataEntry embedded;
    embedded.data_type = model::BinDataType::Embedding;
    embedded.id = 1;
    embedded.compression = 2;
    embedded.extension = "png";
    info.bin_data_list.push_back(embedded);
    // Seven font lists with one face each, so ID_MAPPINGS must hold seven separate counts of 1 and
    // not one total of 7.
    info.font_faces.resize(7);
    for (auto& faces : info.font_faces) {
        model::FontFace f;
        f.name = "함초롬바탕";
        f.font_type = 1;
        f.alt_name = "Batang";
        model::SubstituteFont sub;
        sub.name = "Batang";
        // Differs from the face's own type 1, so a writer that takes the wrong one of the two is
        // caught.
        sub.font_type = 2;
        f.substitute = sub;
        f.type_info = std::array<uint8_t, 10>{2, 3, 6, 4, 5, 4, 5, 2, 3, 4};
        f.default_name = "HCR Batang";
        faces.push_back(f);
    }
    model::BorderFill bf;
    bf.attr = 0x2004;
    bf.borders[0] = {1, 2, 0x112233};
    bf.diagonal = {3, 1, 0x445566};
    bf.fill.fill_type = model::FillType::Gradient;
    model::GradientFill g;
    g.kind = 2;
    // A negative angle shows whether the sign survives the record, as the spacing of -3 does in
    // the character shape below.
    g.angle = -45;
    g.center_x = 30;
    g.center_y = 70;
    g.step = 10;
    g.step_center = 50;
    // Three colours and no positions: the writer has to supply the positions itself.
    g.colors = {0x0000FF, 0x00FF00, 0xFF0000};
    bf.fill.gradient = g;
    bf.fill.alpha = 9;
    info.border_fills.push_back(bf);
    // Left at its defaults to cover a border without any fill, the shortest form of the record.
    model::BorderFill plain;
    info.border_fills.push_back(plain);
    model::CharShape cs;
    cs.font_ids.fill(1);
    cs.ratios.fill(90);
    cs.spacings.fill(-3);
    cs.rel_sizes.fill(100);
    cs.base_size = 1100;
    cs.bold = true;
    cs.underline_type = 2;
    cs.strikeout = true;
    cs.sym_mark = 3;
    cs.text_color = 0x123456;
    cs.shadow_color = 0xB2B2B2;
    cs.border_fill_id = 2;
    info.char_shapes.push_back(cs);
    model::TabDef td;
    td.auto_left = true;
    td.tabs = {{4000, 1, 2}, {8000, 3, 0}};
    info.tab_defs.push_back(td);
    model::Numbering n;
    // Each level gets its own text, "^1." to "^7.", and its own number format, 0 to 6. A head read
    // one level off would give 4 or 6 where level index 5 is expected.
    for (size_t i = 0; i < 7; ++i) {
        n.level_formats[i] = "^" + std::to_string(i + 1) + ".";
        n.heads[i].number_format = static_cast<uint8_t>(i);
        n.heads[i].text_offset = 50;
        n.heads[i].char_shape_id = 0xFFFFFFFF;
    }
    n.start_number = 2;
    info.numberings.push_back(n);
    model::Bullet bu;
    // U+25A0 fits the 16-bit character of the record, so this bullet is written without loss.
    bu.bullet_char = U'\u25A0';
    bu.image_bullet_id = 4;
    bu.image_bullet = {1, 2, 3, 4};
    info.bullets.push_back(bu);
    model::ParaShape ps;
    ps.alignment = model::Alignment::Center;
    ps.head_type = model::HeadType::Outline;
    ps.level = 3;
    ps.line_spacing_type = model::LineSpacingType::Fixed;
    ps.margin_left = 2000;
    ps.line_spacing = 1500;
    ps.line_spacing2 = 1500;
    ps.attr2 = 5;
    ps.border_spacing = {1, 2, 3, 4};
    info.para_shapes.push_back(ps);
    model::Style st;
    st.name = "바탕글";
    st.english_name = "Normal";
    st.lang_id = 1033;
    st.char_shape_id = 0;
    info.styles.push_back(st);
    model::MemoShape ms;
    ms.width = 15591;
    ms.line_type = 1;
    ms.line_width = 3;
    ms.fill_color = 0xCCFFFF;
    ms.extra_value = 9;
    info.memo_shapes.push_back(ms);
    // A record the tables have no item for, given as tag, level and bytes. It has to survive the
    // round trip, is written after the tables, and counts neither as a bullet nor as a memo shape
    // in ID_MAPPINGS.
    info.extra_records.push_back({30, 0, model::Bytes{0, 0, 0, 0}});
    return doc;
}

// A style read with language 0 reads back with 0 from the stream the writer
// builds, beside one of another language.
TEST(DocInfoWriter, StyleLanguageZeroReadsBack) {
    model::HwpDocument doc = sample_tables();
    doc.doc_info.styles[0].lang_id = 0;
    // The copy is taken after the language is set to 0, so the two styles differ only in the
    // language given to the second.
    doc.doc_info.styles.push_back(doc.doc_info.styles[0]);
    doc.doc_info.styles.back().lang_id = 1042;
    auto stream = serialize_doc_info(doc);
    // The message is built only when the check fails, so error() is not asked of a result that
    // holds a stream. The check must stop the test, as the next line dereferences the result.
    ASSERT_TRUE(stream) << stream.error().detail;
    auto parsed = parser::parse_doc_info(*stream);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->doc_info.styles.size(), doc.doc_info.styles.size());
    EXPECT_EQ(parsed->doc_info.styles[0].lang_id, 0);
    EXPECT_EQ(parsed->doc_info.styles.back().lang_id, 1042);
}

// Builders write what the reader reads back.
TEST(DocInfoWriter, EveryRecordReadsBackAsItsFields) {
    const model::HwpDocument doc = sample_tables();
    auto stream = serialize_doc_info(doc);
    ASSERT_TRUE(stream) << stream.error().detail;
    auto parsed = parser::parse_doc_info(*stream);
    ASSERT_TRUE(parsed);
    const model::DocInfo& a = doc.doc_info;
    const model::DocInfo& b = parsed->doc_info;
    // Expected values are mostly written out as literals and not taken from the source document,
    // so a change to sample_tables needs the matching change here.
    EXPECT_EQ(parsed->doc_properties.section_count, 3);
    EXPECT_EQ(parsed->doc_properties.caret_para_id, 7u);
    ASSERT_EQ(b.bin_data_list.size(), 2u);
    EXPECT_EQ(b.bin_data_list[0].data_type, model::BinDataType::Link);
    EXPECT_EQ(b.bin_data_list[0].abs_path, "C:/a.png");
    EXPECT_EQ(b.bin_data_list[1].data_type, model::BinDataType::Embedding);
    EXPECT_EQ(b.bin_data_list[1].compression, 2);
    EXPECT_EQ(b.bin_data_list[1].extension, "png");
    ASSERT_EQ(b.font_faces.size(), 7u);
    for (const auto& faces : b.font_faces) {
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].name, "함초롬바탕");
        EXPECT_EQ(faces[0].alt_name, std::string("Batang"));
        EXPECT_EQ(faces[0].substitute->font_type, 2);
        EXPECT_EQ(faces[0].type_info, a.font_faces[0][0].type_info);
        EXPECT_EQ(faces[0].default_name, std::string("HCR Batang"));
    }
    ASSERT_EQ(b.border_fills.size(), 2u);
    const auto& g = *b.border_fills[0].fill.gradient;
    EXPECT_EQ(b.border_fills[0].attr, 0x2004);
    EXPECT_EQ(b.border_fills[0].borders[0].color, 0x112233u);
    EXPECT_EQ(b.border_fills[0].diagonal.line_type, 3);
    EXPECT_EQ(g.kind, 2);
    EXPECT_EQ(g.angle, -45);
    EXPECT_EQ(g.step, 10);
    EXPECT_EQ(g.step_center, 50);
    EXPECT_EQ(g.colors, a.border_fills[0].fill.gradient->colors);
    // More than two colours without held positions: one each, evenly spaced.
    EXPECT_EQ(g.positions, (std::vector<int32_t>{0, 50, 100}));
    EXPECT_EQ(b.border_fills[0].fill.alpha, 9);
    EXPECT_EQ(b.border_fills[1].fill.fill_type, model::FillType::None);
    // The at(0) makes an empty table throw, which fails the test, where a plain index would read
    // past the end. Later lines on the same table can then use [0].
    const auto& cs = b.char_shapes.at(0);
    EXPECT_EQ(cs.base_size, 1100);
    EXPECT_TRUE(cs.bold);
    EXPECT_EQ(cs.underline_type, 2);
    EXPECT_TRUE(cs.strikeout);
    EXPECT_EQ(cs.sym_mark, 3);
    EXPECT_EQ(cs.spacings[6], -3);
    EXPECT_EQ(cs.border_fill_id, 2);
    EXPECT_TRUE(b.tab_defs.at(0).auto_left);
    ASSERT_EQ(b.tab_defs[0].tabs.size(), 2u);
    EXPECT_EQ(b.tab_defs[0].tabs[1].position, 8000);
    EXPECT_EQ(b.tab_defs[0].tabs[1].tab_type, 3);
    const auto& n = b.numberings.at(0);
    EXPECT_EQ(n.level_formats, a.numberings[0].level_formats);
    EXPECT_EQ(n.heads[5].number_format, 5);
    EXPECT_EQ(n.heads[5].text_offset, 50);
    EXPECT_EQ(n.start_number, 2);
    EXPECT_EQ(b.bullets.at(0).bullet_char, U'\u25A0');
    EXPECT_EQ(b.bullets[0].image_bullet, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    const auto& ps = b.para_shapes.at(0);
    EXPECT_EQ(ps.alignment, model::Alignment::Center);
    EXPECT_EQ(ps.head_type, model::HeadType::Outline);
    EXPECT_EQ(ps.level, 3);
    EXPECT_EQ(ps.line_spacing_type, model::LineSpacingType::Fixed);
    EXPECT_EQ(ps.border_spacing, (std::array<int16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(ps.attr2, 5u);
    EXPECT_EQ(b.styles.at(0).english_name, "Normal");
    EXPECT_EQ(b.styles[0].lang_id, 1033);
    // The memo shape keeps line type and width apart.
    EXPECT_EQ(b.memo_shapes.at(0).line_type, 1);
    EXPECT_EQ(b.memo_shapes[0].line_width, 3);
    EXPECT_EQ(b.memo_shapes[0].extra_value, 9u);
    ASSERT_EQ(b.extra_records.size(), 1u);
    EXPECT_EQ(b.extra_records[0].tag_id, 30);
}

TEST(DocInfoWriter, PayloadSizes) {
    const model::HwpDocument doc = sample_tables();
    const model::DocInfo& info = doc.doc_info;
    // A default entry stands for a link with no paths: two attribute bytes and two zero string
    // lengths of two bytes each, six zero bytes in all.
    model::BinDataEntry bare_link;
    struct Case {
        const char* what;
        Bytes payload;
        size_t size;
    };
    // The checks after the loop pick rows by index, 4 for TAB_DEF and 8 for the bare link, so a
    // new row belongs at the end. ID_MAPPINGS is 16 counts of 4 bytes, hence 64.
    const Case cases[] = {
        {"DOCUMENT_PROPERTIES", doc_properties_payload(doc.doc_properties), 26},
        {"ID_MAPPINGS", id_mappings_payload(info), 64},
        {"BORDER_FILL without fill", border_fill_payload(info.border_fills[1]), 40},
        {"CHAR_SHAPE", char_shape_payload(info.char_shapes[0]), 74},
        {"TAB_DEF with two stops", tab_def_payload(info.tab_defs[0]), 24},
        {"BULLET", bullet_payload(info.bullets[0]), 24},
        {"PARA_SHAPE", para_shape_payload(info.para_shapes[0]), 54},
        {"MEMO_SHAPE", memo_shape_payload(info.memo_shapes[0]), 22},
        {"BIN_DATA link without paths", *bin_data_payload(bare_link), 6},
    };
    for (const auto& c : cases) EXPECT_EQ(c.payload.size(), c.size) << c.what;
    // Bytes 4 to 7 hold the number of tab stops. With 8 bytes before the stops and 8 for each, two
    // stops make the 24 bytes expected above.
    EXPECT_EQ(Bytes(cases[4].payload.begin() + 4, cases[4].payload.begin() + 8), (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(cases[8].payload, (Bytes{0, 0, 0, 0, 0, 0}));
    // A kept DOCUMENT_PROPERTIES payload is handed back as it is.
    model::DocProperties kept;
    // Three bytes where a built payload has 26: a kept payload is not measured against the
    // record's usual size.
    kept.raw_data = model::Bytes{1, 2, 3};
    EXPECT_EQ(doc_properties_payload(kept), (Bytes{1, 2, 3}));
}

// The held bits give way only where they decode to something other than the field says; otherwise
// they stay, even in a form the writer would not choose. Underline type 2 is written as bits 3 and
// type 1 as bits 1, while held bits 2 decode to no underline and so agree with type 0.
TEST(DocInfoWriter, CharShapeAttributeBits) {
    struct Case {
        uint32_t held;
        bool strikeout;
        uint8_t underline;
        uint32_t bits_18_20;
        uint32_t bits_2_3;
    };
    const Case cases[] = {
        {0, true, 0, 2, 0},                  // set over nothing: 2
        {1u << 18, true, 1, 2, 1},           // set over 1: 2
        {3u << 18, true, 2, 3, 3},            // set over 3: kept
        {2u << 18, false, 0, 0, 0},          // cleared
        {1u << 18, false, 0, 1, 0},          // clear, and the held bit does not strike out: kept
        {2u << 2, false, 0, 0, 2},           // underline bits 2 read as none: kept
    };
    for (const auto& c : cases) {
        model::CharShape cs;
        cs.attr = c.held;
        // Decoding comes first because it derives the fields from attr; run after the next two
        // lines, it would undo the values the row sets.
        model::decode_char_shape_attr(cs);
        cs.strikeout = c.strikeout;
        cs.underline_type = c.underline;
        const Bytes p = char_shape_payload(cs);
        // The attribute word stands at byte 46 of the payload. Strikeout takes its bits 18 to 20
        // and underline bits 2 and 3, so an attribute of 2 << 18 reads as 2 in the first check and
        // 0 in the second.
        const uint32_t attr = u32_at(p, 46);
        EXPECT_EQ((attr >> 18) & 7, c.bits_18_20) << c.held;
        EXPECT_EQ((attr >> 2) & 3, c.bits_2_3) << c.held;
    }
}

TEST(DocInfoWriter, IdMappingsCountTheRecordsWritten) {
    model::HwpDocument doc = sample_tables();
    model::DocInfo& info = doc.doc_info;
    // Counts kept from a source say nothing about what is written now.
    info.bullet_count = 3;
    info.memo_shape_count = 0;
    info.extra_records.push_back({tags::BULLET, 1, model::Bytes{1}});
    info.extra_records.push_back({tags::MEMO_SHAPE, 1, model::Bytes{1, 2}});
    const Bytes p = id_mappings_payload(info);
    // The count of binary data items comes first: the link and the embedded one.
    EXPECT_EQ(u32_at(p, 0), 2u);
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(u32_at(p, 4 + 4 * k), 1u);
    EXPECT_EQ(u32_at(p, 48), 2u);  // one bullet and one kept BULLET record
    EXPECT_EQ(u32_at(p, 60), 2u);  // one memo shape and one kept MEMO_SHAPE record
    // The kept bullet_count is still 3 here, yet the count written must fall to 0 once neither a
    // bullet nor a kept BULLET record is left.
    info.bullets.clear();
    info.extra_records.clear();
    info.memo_shapes.clear();
    const Bytes q = id_mappings_payload(info);
    EXPECT_EQ(u32_at(q, 48), 0u);
    EXPECT_EQ(u32_at(q, 60), 0u);
}

// The type fills the low four bits (Link 0, Embedding 1, Storage 2), compression bits 4 and 5,
// status bits 8 and 9. Storage with compression 1 and status 1 gives 0x0002 + 0x0010 + 0x0100 =
// 0x0112. A held 0x0311 with status 1 becomes 0x0111, as only the status bits disagree.
TEST(DocInfoWriter, BinDataAttributeFollowsTheEntry) {
    struct Case {
        model::BinDataType type;
        uint16_t held;
        uint8_t compression;
        uint8_t status;
        uint16_t written;
    };
    const Case cases[] = {
        {model::BinDataType::Embedding, 0, 0, 0, 0x0001},       // converted entries hold 0
        {model::BinDataType::Storage, 0, 1, 1, 0x0112},
        {model::BinDataType::Embedding, 0x0311, 1, 1, 0x0111},  // access state from the field
        {model::BinDataType::Link, 0x0001, 0, 0, 0x0000},
        {model::BinDataType::Embedding, 0x0031, 0, 0, 0x0031},  // compression 3 reads as 0: kept
        {model::BinDataType::Embedding, 0xF0C1, 0, 0, 0xF0C1},  // bits nobody reads: kept
    };
    for (const auto& c : cases) {
        model::BinDataEntry e;
        e.data_type = c.type;
        e.attr = c.held;
        e.compression = c.compression;
        e.status = c.status;
        EXPECT_EQ(bin_data_attr(e), c.written) << c.held;
    }
    // A kept payload that no longer says what the entry says is rebuilt.
    model::HwpDocument doc;
    model::BinDataEntry e;
    e.data_type = model::BinDataType::Embedding;
    e.id = 10;
    e.extension = "x/y";
    // The first two bytes are an attribute of 0, which says Link, while the entry says Embedding.
    // That one entry is enough to give up the kept stream set below, although the tables are not
    // marked as modified.
    e.raw_data = model::Bytes{0x00, 0x00, 0x0A, 0x00};
    doc.doc_info.bin_data_list.push_back(e);
    doc.doc_info.raw_stream = model::make_shared_bytes({1, 2, 3});
    EXPECT_FALSE(doc_info_stream_kept(doc.doc_info));
    auto stream = serialize_doc_info(doc);
    ASSERT_TRUE(stream);
    auto parsed = parser::parse_doc_info(*stream);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->doc_info.bin_data_list.size(), 1u);
    EXPECT_EQ(parsed->doc_info.bin_data_list[0].data_type, model::BinDataType::Embedding);
    // The slash is gone because the rebuilt record holds the cleaned extension, not the entry's
    // own text.
    EXPECT_EQ(parsed->doc_info.bin_data_list[0].extension, "xy");
    // Without an extension the record ends after the id, and the reader
    // names the item as the writer does.
    model::BinDataEntry bare;
    bare.data_type = model::BinDataType::Storage;
    bare.id = 2;
    EXPECT_EQ(*bin_data_payload(bare), (Bytes{0x02, 0x00, 0x02, 0x00}));
}

TEST(DocInfoWriter, CleanExtensions) {
    // Slashes, backslashes, dots and Korean letters are dropped, underscores stay, and the result
    // ends at 23 characters. A name made only of dropped characters comes out empty.
    const std::pair<std::string, std::string> cases[] = {
        {"png", "png"}, {"x/y", "xy"}, {"a\\b", "ab"}, {"tar.gz", "targz"}, {"그림", ""},
        {"J_P_G", "J_P_G"}, {std::string(40, 'e'), std::string(23, 'e')},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(clean_bin_data_extension(in), out) << in;
}

TEST(DocInfoWriter, KeptStreamAndPayloads) {
    model::HwpDocument doc = sample_tables();
    doc.doc_info.raw_stream = model::make_shared_bytes({9, 9, 9});
    // Entries must be able to keep their payloads for the stream to be kept.
    for (auto& e : doc.doc_info.bin_data_list) e.raw_data = *bin_data_payload(e);
    auto kept = serialize_doc_info(doc);
    ASSERT_TRUE(kept);
    // These three bytes are no valid record stream; getting them back shows that the stream is
    // handed over whole and not rebuilt from the tables.
    EXPECT_EQ(*kept, (Bytes{9, 9, 9}));
    // Changed tables: rebuilt, items with a payload written with it.
    doc.doc_info.modified = true;
    doc.doc_info.char_shapes[0].raw_data = model::Bytes{7, 7};
    auto rebuilt = serialize_doc_info(doc);
    ASSERT_TRUE(rebuilt);
    // Raw records are read here, not parsed tables, because the test is about tags, levels, order
    // and exact bytes.
    auto records = parser::read_records(*rebuilt);
    ASSERT_TRUE(records);
    bool found = false;
    for (const auto& r : *records)
        if (r.tag_id == tags::CHAR_SHAPE) {
            found = true;
            EXPECT_EQ(Bytes(r.data.begin(), r.data.end()), (Bytes{7, 7}));
            EXPECT_EQ(r.level, 1);
        }
    // Without this check a stream with no CHAR_SHAPE record would pass, as the loop would compare
    // nothing.
    EXPECT_TRUE(found);
    // The order is part of the format's contract here: properties, then the counts, then the
    // tables, with the extra record at the very end.
    EXPECT_EQ((*records)[0].tag_id, tags::DOCUMENT_PROPERTIES);
    EXPECT_EQ((*records)[1].tag_id, tags::ID_MAPPINGS);
    EXPECT_EQ(records->back().tag_id, 30);
}

TEST(DocInfoWriter, StyleLanguageAndOverlongTexts) {
    // Each language id is written as held; 0 is a stored value too.
    for (const int16_t lang : {int16_t{0}, int16_t{1042}, int16_t{1033}, int16_t{-1}}) {
        model::Style s;
        s.lang_id = lang;
        const Bytes p = *style_payload(s);
        // Both names are empty, so each takes only its two-byte length. That puts the language at
        // bytes 6 and 7; a longer name would move it.
        EXPECT_EQ(p.size(), 14u);
        // The cast restores the sign: bytes FF FF combine to 65535 and become -1, while 12 04
        // gives 1042.
        EXPECT_EQ(static_cast<int16_t>(p[6] | p[7] << 8), lang);
    }
    model::HwpDocument doc = sample_tables();
    doc.doc_info.styles[0].name = std::string(70000, 'a');
    auto stream = serialize_doc_info(doc);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().kind, SerializeError::Kind::UnsupportedInput);
    EXPECT_EQ(stream.error().detail, "DocInfo STYLE 0: name is longer than an HWP string holds (65535 UTF-16 units)");
    // The tables are built anew so that the overlong style name cannot be the error reported for
    // the numbering.
    doc = sample_tables();
    // One unit over the limit, the shortest text that must be refused.
    doc.doc_info.numberings[0].level_formats[2] = std::string(65536, 'b');
    stream = serialize_doc_info(doc);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().detail,
              "DocInfo NUMBERING 0: level format is longer than an HWP string holds (65535 UTF-16 units)");
}

TEST(DocInfoWriter, BulletCharactersBeyondTheRecordAreReported) {
    model::HwpDocument doc = sample_tables();
    // 0x1F600 is above 0xFFFF. Unlike an overlong text this does not stop the writing: a stream
    // still comes back, and the loss is listed beside it.
    doc.doc_info.bullets[0].bullet_char = U'\U0001F600';
    LossReport losses;
    auto stream = serialize_doc_info(doc, losses);
    ASSERT_TRUE(stream);
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(fmt_write_loss(losses[0]), "bullet character: BULLET 0: U+1F600 does not fit the record's 16-bit character");
    // A bullet written with its kept payload loses nothing.
    doc.doc_info.bullets[0].raw_data = bullet_payload(doc.doc_info.bullets[0]);
    // Cleared so that the last check speaks of the second run alone.
    losses.clear();
    ASSERT_TRUE(serialize_doc_info(doc, losses));
    EXPECT_TRUE(losses.empty());
}

}  // namespace
}  // namespace drel::serializer
