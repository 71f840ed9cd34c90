/*
 * Checks parse_doc_info on small record streams assembled by hand. rec() wraps a payload in a
 * record header, cat() joins records into a stream, and parse_ok() runs the parser and returns the
 * result. Order in the stream matters for font faces, which are dealt out by the counts that came
 * before them, and for document properties, where a later record wins. Most shortened records are
 * filled up with defaults, while a few kinds end the whole parse with an error whose exact text is
 * compared.
 */
#include "parser/doc_info.h"

#include <gtest/gtest.h>

#include "parser/record.h"

namespace drel::parser {
namespace {

using Bytes = std::vector<uint8_t>;

// The payload size is limited to 4095 in the header, and that value says the real size follows in
// a word of its own. A payload of exactly 4095 bytes therefore needs the extra word too. The level
// bits between tag and size stay 0.
Bytes rec(uint16_t tag, const Bytes& payload) {
    Bytes out;
    base::put_le<uint32_t>(out, tag | (std::min<uint32_t>(static_cast<uint32_t>(payload.size()), 4095) << 20));
    if (payload.size() >= 4095) base::put_le<uint32_t>(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
template <typename T>
void put(Bytes& b, T v) { base::put_le<T>(b, v); }
// The length prefix counts UTF-16 units, not bytes or characters, and there is no terminator.
void put_str(Bytes& b, std::u16string_view s) {
    put<uint16_t>(b, static_cast<uint16_t>(s.size()));
    for (char16_t u : s) put<uint16_t>(b, u);
}
// The font counts start at the second value; the first one does not concern faces. A short list
// leaves the remaining languages with none.
Bytes id_mappings(std::initializer_list<uint32_t> counts) {
    Bytes b;
    for (uint32_t v : counts) put(b, v);
    return rec(tags::ID_MAPPINGS, b);
}
// An attribute byte of 0 announces no optional parts, so the name ends the record.
Bytes face(std::u16string_view name) {
    Bytes b = {0};
    put_str(b, name);
    return rec(tags::FACE_NAME, b);
}
ParsedDocInfo parse_ok(const Bytes& stream) {
    // The ASSERT macros return without a value and cannot be used in a function like this one, so
    // a failure is noted with EXPECT and an empty result lets the caller go on.
    auto r = parse_doc_info(stream);
    EXPECT_TRUE(r) << (r ? "" : model::to_string(r.error()));
    return r ? std::move(*r) : ParsedDocInfo{};
}

TEST(DocInfo, FacesGoToLanguagesInStreamOrder) {
    // Counts 2, 0, 1: faces 1-2 Hangul, 3 Hanja, 4 dropped, and once past
    // the last language a later ID_MAPPINGS brings nothing back.
    auto info = parse_ok(cat({id_mappings({0, 2, 0, 1}), face(u"A"), face(u"B"), face(u"C"), face(u"D"),
                              id_mappings({0, 9, 9, 9, 9, 9, 9, 9}), face(u"E")}))
                    .doc_info;
    ASSERT_EQ(info.font_faces.size(), 7u);
    ASSERT_EQ(info.font_faces[0].size(), 2u);
    EXPECT_EQ(info.font_faces[0][0].name, "A");
    EXPECT_EQ(info.font_faces[0][1].name, "B");
    ASSERT_EQ(info.font_faces[2].size(), 1u);
    EXPECT_EQ(info.font_faces[2][0].name, "C");
    for (size_t l : {1, 3, 4, 5, 6}) EXPECT_TRUE(info.font_faces[l].empty()) << l;
}

TEST(DocInfo, FacesBeforeAnyCountsAreDropped) {
    // A comes when no language has room, which moves the position past the last language. The
    // later count of 5 does not move it back, so C is lost as well.
    auto info = parse_ok(cat({face(u"A"), face(u"B"), id_mappings({0, 5}), face(u"C")})).doc_info;
    for (const auto& list : info.font_faces) EXPECT_TRUE(list.empty());
}

TEST(DocInfo, FaceWithSubstituteTypeInfoAndDefault) {
    // The three high bits announce a substitute, type information and a default name, and the low
    // bits hold font type 1. The parts follow in that order, each directly behind the one before,
    // so a missed part would shift all that come after it.
    Bytes b = {0x80 | 0x40 | 0x20 | 0x01};
    put_str(b, u"Main");
    b.push_back(2);
    put_str(b, u"Sub");
    for (uint8_t i = 0; i < 10; ++i) b.push_back(i);
    put_str(b, u"");
    auto info = parse_ok(cat({id_mappings({0, 1}), rec(tags::FACE_NAME, b)})).doc_info;
    ASSERT_EQ(info.font_faces[0].size(), 1u);
    const auto& f = info.font_faces[0][0];
    EXPECT_EQ(f.font_type, 1);
    ASSERT_TRUE(f.substitute);
    EXPECT_EQ(f.substitute->name, "Sub");
    EXPECT_EQ(f.substitute->font_type, 2);
    // The name of the substitute is also copied to alt_name.
    EXPECT_EQ(f.alt_name, "Sub");
    ASSERT_TRUE(f.type_info);
    EXPECT_EQ((*f.type_info)[9], 9);
    EXPECT_EQ(f.default_name, "");
    // raw_data is the payload alone, without the record header.
    EXPECT_EQ(f.raw_data, b);
}

TEST(DocInfo, FatalRecords) {
    Bytes bad_face = {0, 5, 0, 'A', 0};
    Bytes bad_style;
    put<uint16_t>(bad_style, 4);
    struct Case { Bytes stream; const char* text; };
    // One byte cannot hold the 16-bit attributes of BIN_DATA, the face claims five units and has
    // one, and the style claims four and has none. The last stream is a bare header, 0x02800043:
    // the low ten bits give tag 67, the top twelve give size 40, and two bytes follow.
    const Case cases[] = {
        {rec(tags::BIN_DATA, {1}), "DocInfo IO 오류: failed to fill whole buffer"},
        {cat({id_mappings({0, 1}), rec(tags::FACE_NAME, bad_face)}), "DocInfo IO 오류: failed to fill whole buffer"},
        {rec(tags::STYLE, bad_style), "DocInfo IO 오류: failed to fill whole buffer"},
        {Bytes{0x43, 0x00, 0x80, 0x02, 1, 2}, "DocInfo 레코드 오류: 레코드 데이터 부족: tag=67, 필요=40, 가용=2"},
    };
    for (const auto& c : cases) {
        auto r = parse_doc_info(c.stream);
        ASSERT_FALSE(r);
        EXPECT_EQ(model::to_string(r.error()), c.text);
    }
}

TEST(DocInfo, BinDataEntries) {
    Bytes emb = {0x01, 0x00};
    // The low four bits are the type. 5 is not a value of its own and reads as Link; only one path
    // follows, so there is no relative path.
    Bytes link = {0x05, 0x00};
    put_str(link, u"C:\\a.png");
    // In byte order this is 0x0111: type 1, compression 1 from bit 4 on and status 1 from bit 8
    // on.
    Bytes full = {0x11, 0x01};
    put<uint16_t>(full, 10);
    put_str(full, u"png");
    // 0x32 is type 2, Storage, with compression 3, which is out of range and becomes 0. The
    // extension is present but empty, unlike the first entry, which has none.
    Bytes comp3 = {0x32, 0x00, 0x01, 0x00};
    put_str(comp3, u"");
    auto info = parse_ok(cat({rec(tags::BIN_DATA, emb), rec(tags::BIN_DATA, link), rec(tags::BIN_DATA, full),
                              rec(tags::BIN_DATA, comp3)}))
                    .doc_info;
    ASSERT_EQ(info.bin_data_list.size(), 4u);
    EXPECT_EQ(info.bin_data_list[0].data_type, model::BinDataType::Embedding);
    EXPECT_EQ(info.bin_data_list[0].id, 0);
    EXPECT_FALSE(info.bin_data_list[0].extension);
    EXPECT_EQ(info.bin_data_list[1].data_type, model::BinDataType::Link);
    EXPECT_EQ(info.bin_data_list[1].abs_path, "C:\\a.png");
    EXPECT_FALSE(info.bin_data_list[1].rel_path);
    EXPECT_EQ(info.bin_data_list[2].id, 10);
    EXPECT_EQ(info.bin_data_list[2].extension, "png");
    EXPECT_EQ(info.bin_data_list[2].compression, 1);
    EXPECT_EQ(info.bin_data_list[2].status, 1);
    EXPECT_EQ(info.bin_data_list[3].data_type, model::BinDataType::Storage);
    EXPECT_EQ(info.bin_data_list[3].compression, 0);
    EXPECT_EQ(info.bin_data_list[3].extension, "");
}

TEST(DocInfo, OptionalTailFieldsByLength) {
    struct Case { size_t size; uint16_t border_fill_id; uint32_t strikeout; };
    for (const Case& c : {Case{68, 0, 0}, Case{70, 0x0202, 0}, Case{74, 0x0202, 0x03030303}}) {
        Bytes b(c.size, 3);
        // The fixed part is zeroed and each optional field gets its own fill byte. 70 bytes add
        // the border fill as 0x0202, and 74 add the strikeout colour as 0x03030303.
        std::fill_n(b.begin(), 68, 0);
        if (c.size > 68) b[68] = b[69] = 2;
        auto info = parse_ok(rec(tags::CHAR_SHAPE, b)).doc_info;
        ASSERT_EQ(info.char_shapes.size(), 1u);
        EXPECT_EQ(info.char_shapes[0].border_fill_id, c.border_fill_id) << c.size;
        EXPECT_EQ(info.char_shapes[0].strikeout_color, c.strikeout) << c.size;
    }
    // A char shape cut inside the ratios: the missing ratios are 100.
    auto cut = parse_ok(rec(tags::CHAR_SHAPE, Bytes(16, 7))).doc_info.char_shapes.at(0);
    EXPECT_EQ(cut.ratios[1], 7);
    EXPECT_EQ(cut.ratios[2], 100);
    EXPECT_EQ(cut.rel_sizes[0], 100);
    EXPECT_EQ(cut.base_size, 1000);
    EXPECT_EQ(cut.shade_color, 0xFFFFFFu);
    EXPECT_EQ(cut.shadow_color, 0xB2B2B2u);

    for (auto [size, attr2] : {std::pair<size_t, uint32_t>{42, 0}, {46, 0x05050505}}) {
        // 42 bytes end before attr2 and 46 end right after it, so attr3 and line_spacing2 are
        // absent in both runs.
        Bytes b(size, 5);
        std::fill_n(b.begin(), 42, 0);
        auto ps = parse_ok(rec(tags::PARA_SHAPE, b)).doc_info.para_shapes.at(0);
        EXPECT_EQ(ps.attr2, attr2);
        EXPECT_EQ(ps.attr3, 0u);
        EXPECT_EQ(ps.line_spacing2, 0u);
    }
    // An empty record still adds an entry. Skipping it would shift the index of each shape behind
    // it.
    auto empty_ps = parse_ok(rec(tags::PARA_SHAPE, {})).doc_info.para_shapes.at(0);
    EXPECT_EQ(empty_ps.line_spacing, 160);
}

TEST(DocInfo, CharShapeLanguageGroups) {
    // Seven font ids, then seven each of width ratios, spacings, relative sizes and offsets.
    Bytes b(72, 0);
    // The font ids fill bytes 0 to 13, and each group then takes seven bytes. Spacings and offsets
    // are signed, so -3 is stored as 0xFD. The groups use different values, so reading them in the
    // wrong order would show.
    for (size_t i = 0; i < 7; ++i) {
        b[14 + i] = static_cast<uint8_t>(90 + i);
        b[21 + i] = static_cast<uint8_t>(-3 - static_cast<int>(i));
        b[28 + i] = static_cast<uint8_t>(60 + 10 * i);
        b[35 + i] = static_cast<uint8_t>(static_cast<int>(i) * 5 - 12);
    }
    const model::CharShape cs = parse_ok(rec(tags::CHAR_SHAPE, b)).doc_info.char_shapes.at(0);
    EXPECT_EQ(cs.ratios, (std::array<uint8_t, 7>{90, 91, 92, 93, 94, 95, 96}));
    EXPECT_EQ(cs.spacings, (std::array<int8_t, 7>{-3, -4, -5, -6, -7, -8, -9}));
    EXPECT_EQ(cs.rel_sizes, (std::array<uint8_t, 7>{60, 70, 80, 90, 100, 110, 120}));
    EXPECT_EQ(cs.offsets, (std::array<int8_t, 7>{-12, -7, -2, 3, 8, 13, 18}));
}

TEST(DocInfo, DocumentPropertiesLaterRecordReplaces) {
    Bytes full;
    for (int i = 0; i < 7; ++i) put<uint16_t>(full, 3);
    for (int i = 0; i < 3; ++i) put<uint32_t>(full, 9);
    // Only the seven 16-bit fields are present. The caret values must be 0 and not the 9 of the
    // first record, since the later record replaces the whole structure and is not merged into it.
    Bytes short_one;
    for (int i = 0; i < 7; ++i) put<uint16_t>(short_one, 4);
    auto p = parse_ok(cat({rec(tags::DOCUMENT_PROPERTIES, full), rec(tags::DOCUMENT_PROPERTIES, short_one)}))
                 .doc_properties;
    EXPECT_EQ(p.section_count, 4);
    EXPECT_EQ(p.caret_list_id, 0u);
    EXPECT_EQ(p.caret_char_pos, 0u);
    EXPECT_EQ(p.raw_data, short_one);
    auto none = parse_ok({}).doc_properties;
    EXPECT_EQ(none.section_count, 0);
    EXPECT_FALSE(none.raw_data);
    // An empty record is not the same as no record: it brings in the default start page of 1.
    auto empty = parse_ok(rec(tags::DOCUMENT_PROPERTIES, {})).doc_properties;
    EXPECT_EQ(empty.page_start_num, 1);
}

Bytes border_fill_with(const Bytes& fill) {
    // The 32 zero bytes are a 16-bit attribute and five lines of six bytes each, four borders and
    // the diagonal. The fill begins right behind them.
    Bytes b(32, 0);
    b.insert(b.end(), fill.begin(), fill.end());
    return rec(tags::BORDER_FILL, b);
}

TEST(DocInfo, FillInfo) {
    // Kind 0: the size field is skipped and nothing else is read.
    Bytes none = {0, 0, 0, 0, 0, 0, 0, 0, 0x55};
    auto f0 = parse_ok(border_fill_with(none)).doc_info.border_fills.at(0).fill;
    EXPECT_EQ(f0.fill_type, model::FillType::None);
    EXPECT_EQ(f0.alpha, 0);

    // Gradient with 100 colours: 64 kept, the rest skipped so the extra
    // attribute size and the alpha after them are read where they are.
    Bytes grad;
    put<uint32_t>(grad, 4);
    grad.push_back(2);
    for (uint32_t v : {45u, 10u, 20u, 3u}) put<uint32_t>(grad, v);
    put<uint32_t>(grad, 100);
    // Positions come first and colours second, both with the full count of 100. The colours start
    // at 1000, so a kept position could not be mistaken for a colour.
    for (uint32_t i = 0; i < 100; ++i) put<uint32_t>(grad, i);
    for (uint32_t i = 0; i < 100; ++i) put<uint32_t>(grad, 1000 + i);
    put<uint32_t>(grad, 3);
    grad.insert(grad.end(), {0x11, 0x22, 0x33});
    auto fg = parse_ok(border_fill_with(grad)).doc_info.border_fills.at(0).fill;
    EXPECT_EQ(fg.fill_type, model::FillType::Gradient);
    ASSERT_TRUE(fg.gradient);
    EXPECT_EQ(fg.gradient->kind, 2);
    EXPECT_EQ(fg.gradient->angle, 45);
    EXPECT_EQ(fg.gradient->center_x, 10);
    ASSERT_EQ(fg.gradient->positions.size(), 64u);
    ASSERT_EQ(fg.gradient->colors.size(), 64u);
    EXPECT_EQ(fg.gradient->colors[0], 1000u);
    EXPECT_EQ(fg.gradient->colors[63], 1063u);
    // Size 3: one byte is the step centre; the next byte is the alpha.
    EXPECT_EQ(fg.gradient->step_center, 0x11);
    EXPECT_EQ(fg.alpha, 0x22);

    Bytes two;
    put<uint32_t>(two, 4);
    two.push_back(1);
    for (int i = 0; i < 4; ++i) put<uint32_t>(two, 0);
    // With just two colours the stream has no positions. Reading them anyway would take 0xAA and
    // 0xBB as positions and leave no colours.
    put<uint32_t>(two, 2);
    put<uint32_t>(two, 0xAA);
    put<uint32_t>(two, 0xBB);
    auto f2 = parse_ok(border_fill_with(two)).doc_info.border_fills.at(0).fill;
    EXPECT_TRUE(f2.gradient->positions.empty());
    EXPECT_EQ(f2.gradient->colors, (std::vector<uint32_t>{0xAA, 0xBB}));

    // Solid then image: image wins the kind; alphas fall through while 0.
    Bytes both;
    // 3 combines solid, 1, and image, 2, and their data follow in that order.
    put<uint32_t>(both, 3);
    put<uint32_t>(both, 0x123456);
    put<uint32_t>(both, 0);
    put<int32_t>(both, -1);
    both.insert(both.end(), {20, 1, 2, 3});
    put<uint16_t>(both, 7);
    put<uint32_t>(both, 0);
    // One alpha for each of the two kinds: the first is 0, so the second, 0x40, is used.
    both.insert(both.end(), {0, 0x40});
    auto fb = parse_ok(border_fill_with(both)).doc_info.border_fills.at(0).fill;
    EXPECT_EQ(fb.fill_type, model::FillType::Image);
    EXPECT_EQ(fb.solid->background_color, 0x123456u);
    EXPECT_EQ(fb.image->mode, model::ImageFillMode::TileAll);
    EXPECT_EQ(fb.image->bin_id, 7);
    EXPECT_EQ(fb.alpha, 0x40);

    // A solid fill cut short: the background colour takes its default.
    Bytes cut;
    put<uint32_t>(cut, 1);
    auto fc = parse_ok(border_fill_with(cut)).doc_info.border_fills.at(0).fill;
    EXPECT_EQ(fc.solid->background_color, 0xFFFFFFu);
    EXPECT_EQ(fc.solid->pattern_type, -1);
}

TEST(DocInfo, BorderLinesAndTabs) {
    Bytes b;
    put<uint16_t>(b, 0);
    // 17 is the last type accepted for a border, so 18 and 200 both become 1.
    for (uint8_t t : {0, 17, 18, 200}) {
        b.push_back(t);
        b.push_back(1);
        put<uint32_t>(b, 0xFF);
    }
    // The diagonal is not limited in this way and keeps 30. The record ends after this one byte,
    // without width and colour.
    b.push_back(30);
    auto bf = parse_ok(rec(tags::BORDER_FILL, b)).doc_info.border_fills.at(0);
    EXPECT_EQ(bf.borders[0].line_type, 0);
    EXPECT_EQ(bf.borders[1].line_type, 17);
    EXPECT_EQ(bf.borders[2].line_type, 1);
    EXPECT_EQ(bf.borders[3].line_type, 1);
    EXPECT_EQ(bf.diagonal.line_type, 30);

    Bytes tab;
    put<uint32_t>(tab, 3);
    put<uint32_t>(tab, 5);  // claims 5 tabs, holds 1 and a half
    put<int32_t>(tab, 800);
    // These bytes complete the first tab, which takes eight: position, type, leader and two more.
    // The three nines are too few for a second one.
    tab.insert(tab.end(), {1, 2, 0, 0, 9, 9, 9});
    // The result needs a name of its own because td refers into it; a reference into a temporary
    // would dangle.
    const auto parsed = parse_ok(rec(tags::TAB_DEF, tab));
    const auto& td = parsed.doc_info.tab_defs.at(0);
    EXPECT_TRUE(td.auto_left);
    EXPECT_TRUE(td.auto_right);
    ASSERT_EQ(td.tabs.size(), 1u);
    EXPECT_EQ(td.tabs[0].position, 800);
    EXPECT_EQ(td.tabs[0].tab_type, 1);
    EXPECT_EQ(td.tabs[0].leader, 2);
}

TEST(DocInfo, NumberingBulletsStyles) {
    Bytes num;
    put<uint32_t>(num, 2u << 5);
    put<int16_t>(num, 0);
    put<int16_t>(num, 0);
    put<uint32_t>(num, 0);
    put<uint16_t>(num, 5);
    // Five units, of which "^1" remains: the surrogate pair is left out although it is valid, and
    // so is the zero. The record ends after this first level, so the start numbers checked below
    // are defaults of 1.
    for (uint16_t u : {uint16_t('^'), uint16_t(0xD83D), uint16_t(0xDE00), uint16_t(0), uint16_t('1')}) put(num, u);
    auto n = parse_ok(rec(tags::NUMBERING, num)).doc_info.numberings.at(0);
    EXPECT_EQ(n.level_formats[0], "^1");
    EXPECT_EQ(n.heads[0].number_format, 2);
    EXPECT_EQ(n.start_number, 1);
    EXPECT_EQ(n.level_start_numbers[6], 1u);

    Bytes bullet(12, 0);
    // A lone surrogate gives the black circle U+25CF, while the second record, which has no
    // character at all, gives the bullet U+2022.
    put<uint16_t>(bullet, 0xD800);
    Bytes bullet_short(12, 0);
    auto info = parse_ok(cat({rec(tags::BULLET, bullet), rec(tags::BULLET, bullet_short)})).doc_info;
    EXPECT_EQ(info.bullets.at(0).bullet_char, U'\u25CF');
    EXPECT_EQ(info.bullets.at(1).bullet_char, U'\u2022');

    Bytes style;
    put_str(style, u"A\u0001B");
    // The x is not a hex digit, so it ends the escape and is a character of its own behind the
    // lone surrogate.
    put_str(style, u"\xD800x");
    // Only kind and next style follow the names, so lang_id takes its default.
    style.insert(style.end(), {1, 2});
    auto s = parse_ok(rec(tags::STYLE, style)).doc_info.styles.at(0);
    EXPECT_EQ(s.name, "A\uFFFDB");
    EXPECT_EQ(s.english_name, "\uFFFDx");
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.next_style_id, 2);
    EXPECT_EQ(s.lang_id, 1042);
}

TEST(DocInfo, MemoShapesAndRawRecords) {
    Bytes memo(22, 1);
    // 22 bytes is the least a memo shape needs. The one with 21 is kept as a raw record and uses
    // up no id, so the last shape, fourth in the stream, gets id 3. More than 22 bytes is
    // accepted.
    auto info = parse_ok(cat({rec(tags::MEMO_SHAPE, memo), rec(tags::MEMO_SHAPE, Bytes(21, 0)),
                              rec(tags::MEMO_SHAPE, memo), rec(tags::MEMO_SHAPE, Bytes(30, 2)),
                              rec(99, {1, 2, 3})}))
                    .doc_info;
    ASSERT_EQ(info.memo_shapes.size(), 3u);
    EXPECT_EQ(info.memo_shapes[2].id, 3u);
    EXPECT_EQ(info.memo_shapes[2].memo_type, "NOMAL");
    ASSERT_EQ(info.extra_records.size(), 2u);
    EXPECT_EQ(info.extra_records[0].tag_id, tags::MEMO_SHAPE);
    EXPECT_EQ(info.extra_records[0].data.size(), 21u);
    EXPECT_EQ(info.extra_records[1].tag_id, 99);
}

TEST(DocInfo, XmlInvalidCharacters) {
    std::string out;
    // Tab, line feed and carriage return are the control characters XML 1.0 allows, so they stay.
    // 0x01 and U+FFFE, the bytes EF BF BE, each become one U+FFFD, and the four-byte emoji passes
    // unchanged.
    replace_xml_invalid_chars("a\tb\x01\n\r\xEF\xBF\xBE\xF0\x9F\x98\x80", out);
    EXPECT_EQ(out, "a\tb\uFFFD\n\r\uFFFD\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace drel::parser
