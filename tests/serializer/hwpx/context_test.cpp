// The write context: defined ids, BinData items and aliases, the id
// reference check, the lookups, and content.hpf.
#include "serializer/hwpx/context.h"

#include <gtest/gtest.h>

#include "model/control.h"
#include "platform/xml_wellformed.h"

namespace drel::serializer::hwpx {
namespace {

// Each content gets the same three bytes, because these tests look at ids, entry names and media
// types and never at the payload.
model::BinDataContent item(uint16_t id, std::string ext) {
    return model::BinDataContent::in_memory(id, model::Bytes{1, 2, 3}, std::move(ext));
}

// Builds a DocInfo entry of type Link. BinItemsAliasesAndLinks shows the path becoming the href
// unchanged, while the extension picks the media type.
model::BinDataEntry link(uint16_t id, std::string path, std::string ext) {
    model::BinDataEntry e;
    e.data_type = model::BinDataType::Link;
    e.id = id;
    e.abs_path = std::move(path);
    e.extension = std::move(ext);
    return e;
}

// Char shape ids count from 0, so three shapes give 0 to 2. Border fills are written with ids from
// 1, and 0 is accepted as well, so two fills give three defined ids.
TEST(HwpxContext, DefinedIdsFollowTheLists) {
    model::HwpDocument doc;
    doc.doc_info.char_shapes.resize(3);
    doc.doc_info.border_fills.resize(2);
    doc.doc_info.numberings.resize(2);
    const auto ctx = build_write_context(doc);
    EXPECT_EQ(ctx.defined_char_pr_ids, (std::unordered_set<uint32_t>{0, 1, 2}));
    EXPECT_EQ(ctx.defined_border_fill_ids, (std::unordered_set<uint16_t>{0, 1, 2}));
    // Numberings are written with ids 1..n; 0 means none.
    EXPECT_EQ(ctx.defined_numbering_ids, (std::unordered_set<uint16_t>{0, 1, 2}));
    EXPECT_EQ(ctx.defined_style_ids, (std::unordered_set<uint16_t>{0}));  // no styles still accept 0
    // Paragraph shapes get no implied 0, unlike styles: an empty list defines nothing.
    EXPECT_TRUE(ctx.defined_para_pr_ids.empty());
    ASSERT_NE(ctx.resolved_styles, nullptr);
    EXPECT_EQ(ctx.dpi, 96.0);
}

TEST(HwpxContext, BinItemsAliasesAndLinks) {
    model::HwpDocument doc;
    // Aliases are built from the positions in this list: 1 is id 3, 2 is 60003, 3 is 60000, 4 is
    // 1. The extension ooxml_chart alone does not make a chart: 60003 becomes chart3, but 60000
    // stays an image.
    doc.bin_data_contents = {item(3, "png"), item(60003, "ooxml_chart"), item(60000, "ooxml_chart"),
                             item(1, "PNG"), item(7, "../../x"), item(8, "/"), item(9, "")};
    // Three link cases. Id 5 is free and is added, id 3 is already taken by an embedded content,
    // which wins, and id 0 produces no item at all.
    doc.doc_info.bin_data_list = {link(5, "C:\\a\\b.jpg", "jpg"), link(3, "ignored", "bmp"), link(0, "zero", "png")};
    const auto ctx = build_write_context(doc);

    // The order is by numeric id, so 60000 follows 9 and the chart 60003 comes last. A sort by the
    // written text would put chart3 first and image60000 between image5 and image7.
    const auto items = sorted_bin_items(ctx);
    std::vector<std::string> ids, hrefs, types;
    for (const auto& i : items) {
        ids.push_back(i.id);
        hrefs.push_back(i.href);
        types.push_back(i.media_type);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"image1", "image3", "image5", "image7", "image8", "image9",
                                             "image60000", "chart3"}));
    // The extension is cleaned before it enters the entry name: "../../x" leaves "x", and "/"
    // leaves nothing, so the name ends in its dot. Case is kept, as in image1.PNG. The link's path
    // is not cleaned.
    EXPECT_EQ(hrefs, (std::vector<std::string>{"BinData/image1.PNG", "BinData/image3.png", "C:\\a\\b.jpg",
                                               "BinData/image7.x", "BinData/image8.", "BinData/image9.",
                                               "BinData/image60000.ooxml_chart", "Chart/chart3.xml"}));
    // The media type lookup ignores case, so "PNG" and "png" agree. Extensions outside the table,
    // the empty one included, become application/octet-stream, while the chart is application/xml.
    EXPECT_EQ(types, (std::vector<std::string>{"image/png", "image/png", "image/jpeg", "application/octet-stream",
                                               "application/octet-stream", "application/octet-stream",
                                               "application/octet-stream", "application/xml"}));
    // Id 3 is in both lists, and the embedded flag shows which source was kept.
    EXPECT_FALSE(ctx.bin_items.at(5).embedded);
    EXPECT_TRUE(ctx.bin_items.at(3).embedded);
    // Positions count every content, charts included; charts get no alias.
    EXPECT_EQ(ctx.bin_aliases.at(1), 3);
    // Position 2 holds chart 60003. Leaving it out must not shift the later positions, so 3 still
    // names 60000 and 4 still names 1.
    EXPECT_FALSE(ctx.bin_aliases.contains(2));
    EXPECT_EQ(ctx.bin_aliases.at(3), 60000);
    EXPECT_EQ(ctx.bin_aliases.at(4), 1);
}

TEST(HwpxContext, LookupsResolveThePositionAliasFirst) {
    model::HwpDocument doc;
    // Position 1 names id 2, position 2 names id 1: a picture of an HWP 5
    // file that says 1 means the first item, whose id is 2.
    doc.bin_data_contents = {item(2, "png"), item(1, "jpg"), item(60001, "ooxml_chart"), item(40, "bmp")};
    const auto ctx = build_write_context(doc);
    // The two numberings cross on purpose. Had the direct id been tried first, 1 would give image1
    // and 2 would give image2.
    EXPECT_EQ(lookup_bin_item_id(ctx, 1), "image2");
    EXPECT_EQ(lookup_bin_item_id(ctx, 2), "image1");
    // There is no position 40, so the lookup falls back to the id itself. Chart 60001 on the next
    // line is found the same way.
    EXPECT_EQ(lookup_bin_item_id(ctx, 40), "image40");
    EXPECT_EQ(lookup_bin_item_id(ctx, 60001), "chart1");
    EXPECT_EQ(lookup_bin_item_id(ctx, 99), std::nullopt);
    EXPECT_EQ(lookup_chart_href(ctx, 60001), "Chart/chart1.xml");
    // Id 2 exists but is an image, and this lookup answers for charts only.
    EXPECT_EQ(lookup_chart_href(ctx, 2), std::nullopt);
    EXPECT_EQ(lookup_chart_href(ctx, 3), std::nullopt);  // position 3 is the chart, but no alias step here
}

TEST(HwpxContext, MediaTypesAndCleanExtensions) {
    for (auto [ext, type] : {std::pair{"png", "image/png"}, {"JPG", "image/jpeg"}, {"jpeg", "image/jpeg"},
                             {"gif", "image/gif"}, {"bmp", "image/bmp"}, {"TIFF", "image/tiff"}, {"tif", "image/tiff"},
                             {"svg", "image/svg+xml"}, {"", "application/octet-stream"}, {"wmf", "application/octet-stream"}})
        EXPECT_EQ(media_type_for_extension(ext), type) << ext;
    // Slashes, backslashes, dots, spaces, control characters and non-ASCII bytes are removed,
    // while letters and the underscore stay. A stored extension therefore cannot add a folder step
    // to the entry name.
    EXPECT_EQ(clean_entry_extension("../x"), "x");
    EXPECT_EQ(clean_entry_extension("/"), "");
    EXPECT_EQ(clean_entry_extension("ooxml_chart"), "ooxml_chart");
    EXPECT_EQ(clean_entry_extension("p\\n g\x01.\xEA\xB0\x80"), "png");
}

TEST(HwpxContext, IdReferenceCheck) {
    model::HwpDocument doc;
    doc.doc_info.char_shapes.resize(2);
    auto ctx = build_write_context(doc);
    // Nothing has been referenced yet, and defined ids that no one uses are no error.
    EXPECT_TRUE(check_id_references(ctx));
    ctx.use_char_pr(1);
    // Style 0 and border fill 0 pass although both lists are empty, because the context defines 0
    // for them from the start.
    ctx.use_style(0);
    ctx.use_border_fill(0);
    EXPECT_TRUE(check_id_references(ctx));

    // The ids are used as 7 then 3 but reported as [3, 7], so the message does not depend on the
    // order of use. Valid uses such as charPr 1, and kinds without a bad id, do not appear in it.
    ctx.use_char_pr(7);
    ctx.use_char_pr(3);
    ctx.use_style(9);
    auto r = check_id_references(ctx);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, SerializeError::Kind::XmlWrite);
    EXPECT_EQ(r.error().detail, "미등록 ID 참조 발견: charPrIDRef: [3, 7]; styleIDRef: [9]");
    EXPECT_EQ(fmt_serialize_error(r.error()), "XML 쓰기 실패: 미등록 ID 참조 발견: charPrIDRef: [3, 7]; styleIDRef: [9]");
}

TEST(HwpxContext, CheckedReferencesWriteZeroForUndefinedIds) {
    model::HwpDocument doc;
    doc.doc_info.para_shapes.resize(2);
    auto ctx = build_write_context(doc);
    EXPECT_EQ(ctx.ref_para_pr(1), 1);
    // An undefined id is replaced before it is recorded: the call for 5 returns 0 and marks 0 as
    // used. That is why the used set below holds 0 and 1 but not 5.
    EXPECT_EQ(ctx.ref_para_pr(5), 0);
    EXPECT_EQ(ctx.ref_tab_pr(3), 0);
    EXPECT_EQ(ctx.used_para_pr_ids, (std::unordered_set<uint16_t>{0, 1}));
    // 0 itself may be undefined (no tab definitions): the check reports it.
    EXPECT_FALSE(check_id_references(ctx));
}

TEST(HwpxContext, ControlsBeforeChar) {
    model::HwpParagraph p;
    p.text = "abc";
    // 'b' takes unit 1 and 'c' starts at 26, so units 2 to 25 are free: 24 units, or three slots
    // of 8.
    p.char_offsets = {0, 1, 26};  // three 8-unit slots before 'c'
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{}));
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(model::HwpTable{}));
    p.controls.push_back(model::Control::make<model::ControlKind::SectionDef>(model::SectionDef{}));
    EXPECT_EQ(count_controls_before_char(p, 3), 4u);
    EXPECT_EQ(count_controls_before_char(p, 2), 2u);  // the table's following character is 2 itself
    EXPECT_EQ(count_controls_before_char(p, 0), 0u);
}

// Writes content.hpf and checks that it is well formed, whatever the caller looks for afterwards.
// A null kept pointer means there is no source metadata to carry over.
std::string hpf(const std::vector<std::string>& sections, const std::vector<MasterPageItem>& masters,
                const std::vector<ManifestItem>& items, const model::Bytes* kept) {
    auto r = write_content_hpf(sections, masters, items, kept);
    EXPECT_TRUE(r);
    EXPECT_TRUE(platform::xml_check_well_formed(*r)) << *r;
    return *r;
}

TEST(HwpxContentHpf, ManifestAndSpine) {
    const std::string text =
        hpf({"Contents/section0.xml", "Contents/section1.xml"}, {{"masterpage0", "Contents/masterpage0.xml"}},
            {{"image1", "BinData/image1.png", "image/png", true}, {"image2", "C:\\a&b.jpg", "image/jpeg", false}},
            nullptr);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><opf:package "
                                 "xmlns:ha=\"http://www.hancom.co.kr/hwpml/2011/app\""));
    EXPECT_NE(text.find("xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" version=\"\" "
                        "unique-identifier=\"\" id=\"\">"),
              std::string::npos);
    EXPECT_NE(text.find("<opf:metadata><opf:title/><opf:language>ko</opf:language><opf:meta name=\"creator\" "
                        "content=\"text\">quib</opf:meta><opf:meta name=\"CreatedDate\" content=\"text\"/>"
                        "<opf:meta name=\"ModifiedDate\" content=\"text\"/></opf:metadata>"),
              std::string::npos);
    // The manifest order is fixed: header, sections, master pages, settings, then the binary
    // items. The linked path keeps its backslash and has only its ampersand escaped. The attribute
    // is spelled isEmbeded in the output, so correcting the spelling would change the format.
    EXPECT_NE(text.find("<opf:manifest><opf:item id=\"header\" href=\"Contents/header.xml\" "
                        "media-type=\"application/xml\"/><opf:item id=\"section0\" href=\"Contents/section0.xml\" "
                        "media-type=\"application/xml\"/><opf:item id=\"section1\" href=\"Contents/section1.xml\" "
                        "media-type=\"application/xml\"/><opf:item id=\"masterpage0\" "
                        "href=\"Contents/masterpage0.xml\" media-type=\"application/xml\"/><opf:item id=\"settings\" "
                        "href=\"settings.xml\" media-type=\"application/xml\"/><opf:item id=\"image1\" "
                        "href=\"BinData/image1.png\" media-type=\"image/png\" isEmbeded=\"1\"/><opf:item "
                        "id=\"image2\" href=\"C:\\a&amp;b.jpg\" media-type=\"image/jpeg\" isEmbeded=\"0\"/>"
                        "</opf:manifest>"),
              std::string::npos);
    // The spine lists the header and the sections only. Master pages, settings and images are in
    // the manifest but have no itemref.
    EXPECT_TRUE(text.ends_with("<opf:spine><opf:itemref idref=\"header\"/><opf:itemref idref=\"section0\"/>"
                               "<opf:itemref idref=\"section1\"/></opf:spine></opf:package>"));
}

TEST(HwpxContentHpf, KeptMetadata) {
    auto bytes = [](std::string_view s) { return model::Bytes(s.begin(), s.end()); };
    const std::string block =
        "<opf:metadata><opf:title>T &amp; U</opf:title><opf:meta name=\"x\" content=\"text\">y</opf:meta>"
        "</opf:metadata>";
    const model::Bytes kept = bytes("<?xml version=\"1.0\"?><opf:package>" + block + "</opf:package>");
    // The kept block must come back byte for byte, so its "&amp;" is neither decoded nor escaped a
    // second time.
    EXPECT_NE(hpf({}, {}, {}, &kept).find(block), std::string::npos);

    // Not recognised (attributes on the start tag) or not acceptable
    // (malformed, not UTF-8): the default metadata is written.
    for (std::string_view bad : {"<opf:metadata id=\"m\"><opf:title>T</opf:title></opf:metadata>",
                                 "<opf:metadata><opf:title></opf:metadata>",
                                 "<opf:metadata></opf:package><x>&bad;</opf:metadata>",
                                 "<opf:metadata>\xff</opf:metadata>"}) {
        const model::Bytes b = bytes(bad);
        ::testing::internal::CaptureStderr();
        // Stderr is captured just to keep the test log quiet. The text is dropped, and the test
        // asserts nothing about it.
        const std::string text = hpf({}, {}, {}, &b);
        ::testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find("<opf:meta name=\"creator\" content=\"text\">quib</opf:meta>"), std::string::npos) << bad;
    }
}

}  // namespace
}  // namespace drel::serializer::hwpx
