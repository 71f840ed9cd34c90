/*
 * Builds small packages in memory, reads them through parse_hwpx and checks the resulting model,
 * the exact error text and the captured warnings. A test usually starts from basic_parts, replaces
 * single parts by index and hands the list to parse or err; in that list index 1 is the manifest,
 * 2 the header and 3 the first section. Tests that look at warnings must create their
 * ScopedWarningCapture before they parse. One test leaves packages aside and calls
 * rewrite_binary_item_refs and bin_item_extension directly.
 */
#include "parser/hwpx/mod.h"

#include <array>
#include <algorithm>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/warnings.h"
#include "hwpx_fixture.h"

namespace drel::hwpx {
namespace {

using base::ScopedWarningCapture;

using testing::basic_parts;
using testing::make_zip;
using testing::manifest;
using testing::Parts;
using testing::section_xml;

const char* kXml = "application/xml";

// The budget is a parameter so that a test can reach the inflate limit with a small package; other
// callers keep the default kPackageInflateBudget.
std::expected<model::HwpDocument, model::HwpxError> parse(const Parts& parts, uint64_t budget = kPackageInflateBudget) {
    HwpxReadOptions options;
    options.inflate_budget = budget;
    return parse_hwpx(make_zip(parts), options);
}

// Turns a failure into its message, so a test compares one string. Success gives "(loaded)", which
// makes a missing failure readable in the test output and lets a test assert that a package does
// load.
std::string err(const Parts& parts) {
    auto d = parse(parts);
    return d ? std::string("(loaded)") : model::to_string(d.error());
}

// Works on its own copy and erases each part with that exact name. A name that matches nothing
// leaves the package whole, so a misspelt name shows up as "(loaded)" from err.
Parts without(Parts parts, const std::string& name) {
    std::erase_if(parts, [&](const auto& p) { return p.first == name; });
    return parts;
}

// Swaps the text in place, so the manifest keeps its position and the indexes used by the tests
// stay valid.
Parts with_manifest(Parts parts, const std::string& hpf) {
    for (auto& p : parts)
        if (p.first == "Contents/content.hpf") p.second = hpf;
    return parts;
}

TEST(HwpxPackageRead, RequiredParts) {
    EXPECT_EQ(err(without(basic_parts(), "Contents/content.hpf")),
              "필수 파일 누락: Contents/content.hpf: file not found in archive");
    EXPECT_EQ(err(without(basic_parts(), "Contents/header.xml")),
              "필수 파일 누락: Contents/header.xml: file not found in archive");
    EXPECT_EQ(err(without(basic_parts(), "Contents/section0.xml")),
              "필수 파일 누락: Contents/section0.xml: file not found in archive");
    // Just the start is compared, because the rest of the message is the detail reported for the
    // malformed XML.
    EXPECT_TRUE(err(with_manifest(basic_parts(), "<a></b>")).starts_with("XML 파싱 오류: content.hpf: "));
}

TEST(HwpxPackageRead, DocumentLevelValuesAndKeptParts) {
    // The extra parts are given as preview, settings, version. The expected list further down has
    // another order, so kept parts do not simply follow the order they are given in.
    Parts parts = basic_parts({{"Preview/PrvImage.png", "png"}, {"settings.xml", "<s/>"}, {"version.xml", "<v/>"}});
    auto doc = parse(parts);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    EXPECT_EQ(doc->header.version, (model::HwpVersion{5, 1, 0, 0}));
    EXPECT_FALSE(doc->header.compressed);
    EXPECT_EQ(doc->doc_info.header_version, "1.4");
    EXPECT_EQ(doc->doc_properties.section_count, 1);
    ASSERT_EQ(doc->sections.size(), 1u);
    EXPECT_TRUE(doc->sections[0].paragraphs.empty());
    std::vector<std::string> names;
    for (const auto& e : doc->extra_entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"version.xml", "settings.xml", "Preview/PrvImage.png",
                                               "Contents/content.hpf"}));
    // The manifest is kept byte for byte: entry 3 of the kept list is compared with parts[1], the
    // text that went into the package. The index relies on the order checked just above.
    EXPECT_EQ(std::string(doc->extra_entries[3].bytes.begin(), doc->extra_entries[3].bytes.end()), parts[1].second);
}

TEST(HwpxPackageRead, SectionOrderAndBrokenSections) {
    // The second argument of manifest, the spine, is empty here, yet both sections are found
    // through their manifest items. They are read in text order of their paths: "section10" sorts
    // before "section2" because '1' is less than '2', although the manifest lists section2 first.
    // The order of the two warnings shows this.
    Parts parts = {
        {"Contents/content.hpf", manifest({{"a", "Contents/section2.xml", kXml}, {"b", "Contents/section10.xml", kXml}}, {})},
        {"Contents/header.xml", testing::kMinimalHeader},
        {"Contents/section2.xml", "<broken></x>"},
        {"Contents/section10.xml", "<also><broken>"},
    };
    parts[3].second = "</nope>";
    // Has to exist before the parse, since it collects the warnings raised while it is alive.
    ScopedWarningCapture capture;
    auto doc = parse(parts);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    EXPECT_EQ(doc->sections.size(), 2u);
    // Each broken part warns once and reads as an empty section.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_TRUE(capture.lines()[0].starts_with("경고: Contents/section10.xml 파싱 실패: XML 파싱 오류: section: "));
    EXPECT_TRUE(capture.lines()[1].starts_with("경고: Contents/section2.xml 파싱 실패: "));
    EXPECT_TRUE(doc->sections[0].paragraphs.empty());
    EXPECT_TRUE(doc->sections[1].paragraphs.empty());
}

TEST(HwpxPackageRead, RepeatedSpineEntriesCountAgainstTheBudget) {
    // The padding makes one section a little over 100000 bytes, while as a run of spaces it can be
    // stored small.
    const std::string big_section = section_xml(std::string(100000, ' '));
    Parts parts = basic_parts();
    // The spine names the same section twenty times, and each mention becomes a section of its
    // own. The reads add up to about 2000000 bytes: within the budget of 3000000, but beyond
    // 1000000 after roughly ten of them. If the part were charged once, both parses would succeed.
    parts[1].second = manifest({{"s0", "Contents/section0.xml", kXml}}, std::vector<std::string>(20, "s0"));
    parts[3].second = big_section;
    auto ok = parse(parts, 3000000);
    ASSERT_TRUE(ok) << model::to_string(ok.error());
    EXPECT_EQ(ok->sections.size(), 20u);
    auto stopped = parse(parts, 1000000);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(model::to_string(stopped.error()),
              "ZIP 오류: Contents/section0.xml 읽기 실패: archive inflate budget of 1000000 bytes exhausted");
}

TEST(HwpxPackageRead, TooManySectionsFailBeforeReadingThem) {
    Parts parts = basic_parts();
    // 65536 is one more than a uint16_t can hold. Repeating one id reaches that count with a
    // single section part in the package.
    parts[1].second = manifest({{"s0", "Contents/section0.xml", kXml}}, std::vector<std::string>(65536, "s0"));
    EXPECT_EQ(err(parts), "변환 오류: section count exceeds the HWP u16 field");
}

TEST(HwpxPackageRead, BinaryItems) {
    Parts parts = basic_parts({{"BinData/a.png", "PNGDATA"}, {"BinData/b.jpg", "JPG"}, {"BinData/noext", "n"},
                               {"BinData/x.", "x"}});
    // Header and section items get no binary id. The other five are numbered from 1 in manifest
    // order: pic1 is 1, pic2 is 2, n is 3, x is 4 and v is 5. The ids expected below, in the
    // entries, the fonts and the fill image, follow from this order, so inserting an item here
    // shifts them.
    parts[1].second = manifest({{"header", "Contents/header.xml", kXml},
                                {"section0", "Contents/section0.xml", kXml},
                                {"pic1", "BinData/a.png", "image/png"},
                                {"pic2", "BinData/b.jpg", "image/jpeg", "isEmbeded=\"0\""},
                                {"n", "BinData/noext", "application/octet-stream"},
                                {"x", "BinData/x.", "application/octet-stream"},
                                {"v", "C:\\v.avi", "video/avi", "isEmbeded=\"0\""}},
                               {"section0"});
    // Covers the kinds of reference a header makes: a font marked embedded, its substitute font, a
    // font that names an item without isEmbedded, and a border fill image. The font and the fill
    // image both name pic2, so the two ways of storing a reference can be compared.
    parts[2].second =
        "<hh:head version=\"1.0\"><hh:refList><hh:fontfaces><hh:fontface lang=\"HANGUL\">"
        "<hh:font face=\"E\" isEmbedded=\"1\" binaryItemIDRef=\"pic2\"><hh:substFont face=\"S\" isEmbedded=\"1\" "
        "binaryItemIDRef=\"n\"/></hh:font><hh:font face=\"N\" binaryItemIDRef=\"pic1\"/></hh:fontface></hh:fontfaces>"
        "<hh:borderFills><hh:borderFill><hh:imgBrush><hh:img binaryItemIDRef=\"pic2\"/></hh:imgBrush></hh:borderFill>"
        "</hh:borderFills></hh:refList></hh:head>";
    auto doc = parse(parts);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    const auto& entries = doc->doc_info.bin_data_list;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].id, 1);
    EXPECT_EQ(entries[0].data_type, model::BinDataType::Embedding);
    EXPECT_EQ(entries[0].extension, "png");
    // Listed as not embedded, but the package holds it (as the authoring
    // program lists the OLE objects it stores): its data is read.
    EXPECT_EQ(entries[1].id, 2);
    EXPECT_EQ(entries[1].data_type, model::BinDataType::Embedding);
    EXPECT_FALSE(entries[1].abs_path);
    // A name without a dot, "noext", gets the extension "dat", while "x." has a dot with nothing
    // after it and gets an empty extension.
    EXPECT_EQ(entries[2].extension, "dat");
    EXPECT_EQ(entries[3].extension, "");
    // A file outside the package stays a link to it.
    EXPECT_EQ(entries[4].id, 5);
    EXPECT_EQ(entries[4].data_type, model::BinDataType::Link);
    EXPECT_EQ(entries[4].abs_path, "C:\\v.avi");
    // Five entries but four contents, since the link has no data in the package. Contents must
    // therefore be matched to entries by bin_data_id and not by index.
    ASSERT_EQ(doc->bin_data_contents.size(), 4u);
    EXPECT_EQ(doc->bin_data_contents[0].bin_data_id, 1);
    EXPECT_EQ(doc->bin_data_contents[1].bin_data_id, 2);
    EXPECT_EQ(doc->bin_data_contents[2].bin_data_id, 3);
    // The limit of 100 is well above the seven bytes stored, so the whole content comes back.
    auto bytes = doc->bin_data_contents[0].bin_data_bytes_limited(100);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "PNGDATA");
    auto linked = doc->bin_data_contents[1].bin_data_bytes_limited(100);
    ASSERT_TRUE(linked);
    EXPECT_EQ(std::string(linked->begin(), linked->end()), "JPG");
    // Header fill images were renumbered, fonts kept the manifest id and
    // resolved it.
    EXPECT_EQ(doc->doc_info.border_fills[0].fill.image->bin_id, 2);
    const auto& fonts = doc->doc_info.font_faces[0];
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].binary_item_id_ref, "pic2");
    EXPECT_EQ(fonts[0].embedded_bin_id, 2);
    EXPECT_EQ(fonts[0].substitute->embedded_bin_id, 3);
    // Font N names pic1 but lacks isEmbedded, so its reference is not resolved to an id.
    EXPECT_FALSE(fonts[1].embedded_bin_id);
}

// Sets the compression method of one entry, in its local and its central
// header, to one the reader does not take (bzip2).
std::vector<uint8_t> with_unsupported_method(std::vector<uint8_t> zip, const std::string& name) {
    // Looks for a header signature at i and the entry name at its fixed distance from there, and
    // writes the two method bytes when both match. Checking the name as well keeps the headers of
    // other entries untouched.
    auto patch = [&](const std::array<uint8_t, 4>& sig, size_t method_at, size_t name_at) {
        // The bound keeps the name comparison inside the buffer. The signature and method bytes
        // lie before the name, so they are covered too.
        for (size_t i = 0; i + name_at + name.size() <= zip.size(); ++i)
            if (std::equal(sig.begin(), sig.end(), zip.begin() + i) &&
                std::equal(name.begin(), name.end(), zip.begin() + i + name_at)) {
                // The method is a 16-bit little-endian field, low byte first.
                zip[i + method_at] = 12;
                zip[i + method_at + 1] = 0;
            }
    };
    // Offsets from the ZIP format: in a local file header the method is at byte 8 and the name at
    // 30, in a central directory header they are at 10 and 46. Patching both keeps the two records
    // of the entry in agreement.
    patch({'P', 'K', 3, 4}, 8, 30);
    patch({'P', 'K', 1, 2}, 10, 46);
    return zip;
}

TEST(HwpxPackageRead, BinaryItemsThePackageDoesNotHoldOrCannotOpen) {
    Parts parts = basic_parts({{"BinData/a.png", "PNGDATA"}, {"BinData/c.png", "PNGDATA"}});
    // Three pictures with ids 1 to 3: the first is intact, the second has no part in the package,
    // and the third has a part whose compression method is changed below.
    parts[1].second = manifest({{"header", "Contents/header.xml", kXml},
                                {"section0", "Contents/section0.xml", kXml},
                                {"pic1", "BinData/a.png", "image/png"},
                                {"pic2", "BinData/gone.png", "image/png"},
                                {"pic3", "BinData/c.png", "image/png"}},
                               {"section0"});
    ScopedWarningCapture capture;
    // Calls parse_hwpx directly, since the archive bytes are altered after make_zip and the parse
    // helper takes parts. The empty braces stand for default options.
    auto doc = parse_hwpx(with_unsupported_method(make_zip(parts), "BinData/c.png"), {});
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    // The entries stay as the manifest lists them; the missing item has no
    // content, so a picture using it is missed where it is used.
    EXPECT_EQ(doc->doc_info.bin_data_list.size(), 3u);
    // Ids are not closed up over the gap: the missing item 2 has no content record, and item 3
    // keeps its number. The item that cannot be opened still has a record.
    ASSERT_EQ(doc->bin_data_contents.size(), 2u);
    EXPECT_EQ(doc->bin_data_contents[0].bin_data_id, 1);
    EXPECT_EQ(doc->bin_data_contents[1].bin_data_id, 3);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "경고: BinData 'BinData/gone.png' 항목 없음");
    EXPECT_TRUE(capture.lines()[1].starts_with("경고: BinData 'BinData/c.png' 손상: ")) << capture.lines()[1];
    // A part that is present but unreadable is recorded as a loss as well as warned about. The
    // part that is simply absent gives a warning alone.
    ASSERT_EQ(doc->read_losses.size(), 1u);
    EXPECT_EQ(doc->read_losses[0].part, "BinData/c.png");
}

TEST(HwpxPackageRead, BinaryReferenceRewrite) {
    // A reference is rewritten to "image" plus the item's position counted from 1, so pic1 becomes
    // image1 and pic2 becomes image2.
    std::vector<ManifestItem> items = {{"pic1", "BinData/a.png", "image/png", true},
                                       {"pic2", "BinData/b.jpg", "image/jpeg", false}};
    // Exercises what has to survive the rewrite: the line break and indentation, the single
    // quotes, the other attributes, references on font and substFont whatever their prefix, and an
    // id that is in no item. The value "p&#105;c1" is pic1 once the character reference for 'i' is
    // resolved, so it is rewritten too.
    const std::string in =
        "<hp:sec>\n  <hp:pic><hc:img binaryItemIDRef='pic2' bright=\"0\"/></hp:pic>"
        "<hh:font binaryItemIDRef=\"pic1\"/><x:substFont binaryItemIDRef=\"pic1\"/>"
        "<hc:img binaryItemIDRef=\"p&#105;c1\"/><hc:img binaryItemIDRef=\"other\"/></hp:sec>";
    auto out = rewrite_binary_item_refs(in, items);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out,
              "<hp:sec>\n  <hp:pic><hc:img binaryItemIDRef='image2' bright=\"0\"/></hp:pic>"
              "<hh:font binaryItemIDRef=\"pic1\"/><x:substFont binaryItemIDRef=\"pic1\"/>"
              "<hc:img binaryItemIDRef=\"image1\"/><hc:img binaryItemIDRef=\"other\"/></hp:sec>");
    // With no items the text comes back unchanged, even when it is not well formed. With items,
    // the same kind of mismatched tags is a failure, as are a repeated attribute and an undefined
    // entity.
    EXPECT_EQ(*rewrite_binary_item_refs("<not></xml>", {}), "<not></xml>");
    EXPECT_FALSE(rewrite_binary_item_refs("<a></b>", items));
    EXPECT_FALSE(rewrite_binary_item_refs("<a x=\"1\" x=\"2\"/>", items));
    EXPECT_FALSE(rewrite_binary_item_refs("<a binaryItemIDRef=\"&bad;\"/>", items));
    // A dot that starts the file name does not begin an extension.
    EXPECT_EQ(bin_item_extension(".hidden"), "dat");
    // Both slash and backslash separate folders, and only the last component counts: "d.EXT" gives
    // "EXT" with its case kept. In the next check the dot belongs to the folder, so "file" falls
    // back to "dat".
    EXPECT_EQ(bin_item_extension("a\\b.c\\d.EXT"), "EXT");
    EXPECT_EQ(bin_item_extension("dir.x/file"), "dat");
}

TEST(HwpxPackageRead, ChartParts) {
    // A chart's id is 60000 plus the number in its name. That puts chart5535 at 65535, the largest
    // uint16_t, and chart5536 one past it. Names without a number and the lower-case folder are
    // not taken as charts.
    Parts parts = basic_parts({{"Chart/chart3.xml", "three"},
                               {"Chart/chart03.xml", "zero-three"},
                               {"Chart/chart007.xml", "seven"},
                               {"Chart/chart5535.xml", "max"},
                               {"Chart/chart5536.xml", "over"},
                               {"Chart/chart.xml", "-"},
                               {"Chart/chartX.xml", "-"},
                               {"chart/chart1.xml", "-"}});
    ScopedWarningCapture capture;
    auto doc = parse(parts);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    // Eight parts give three contents. chart3 and chart03 both mean number 3 and share id 60003,
    // for which chart3.xml is the one used. chart5536 is dropped with a warning, and the last
    // three names are passed over without one.
    ASSERT_EQ(doc->bin_data_contents.size(), 3u);
    const auto& c = doc->bin_data_contents;
    EXPECT_EQ(c[0].bin_data_id, 60003);
    EXPECT_EQ(c[0].extension, "ooxml_chart");
    // The payload holds the name of the part to read. std::get throws if another alternative is
    // stored, so this also checks that the chart is kept as a lazy payload.
    EXPECT_EQ(std::get<model::BinDataPayload::Lazy>(c[0].data.value).stream_name, "Chart/chart3.xml");
    EXPECT_EQ(c[1].bin_data_id, 60007);
    // Stored under a name with leading zeros, the part still loads.
    EXPECT_EQ(std::get<model::BinDataPayload::Lazy>(c[1].data.value).stream_name, "Chart/chart007.xml");
    auto seven = c[1].bin_data_bytes_limited(100);
    ASSERT_TRUE(seven);
    EXPECT_EQ(std::string(seven->begin(), seven->end()), "seven");
    EXPECT_EQ(c[2].bin_data_id, 65535);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "경고: Chart/chart5536.xml — sparse id(u16) 표현 범위 초과로 스트림 미적재");
}

// Makes a relationships part with a single entry. The target is pasted in unescaped, so it must
// not contain a quote, '<' or '&'.
std::string rels(const std::string& target) {
    return "<Relationships><Relationship Id=\"r1\" Type=\"t\" Target=\"" + target + "\"/></Relationships>";
}

TEST(HwpxPackageRead, ChartAuxiliaryParts) {
    // A chain of two relationship parts: chart1 points to w.xlsx, and the .rels beside that
    // workbook points to xl/workbook.xml. Targets are relative to the folder above _rels, so
    // "Resources/chart1/w.xlsx" means Chart/Resources/chart1/w.xlsx. The entry ending in a slash
    // is a bare folder.
    Parts good = basic_parts({{"Chart/chart1.xml", "<c/>"},
                              {"Chart/_rels/chart1.xml.rels", rels("Resources/chart1/w.xlsx")},
                              {"Chart/Resources/", ""},
                              {"Chart/Resources/chart1/w.xlsx", "wb"},
                              {"Chart/Resources/chart1/_rels/.rels", rels("xl/workbook.xml")},
                              {"Chart/Resources/chart1/xl/workbook.xml", "<w/>"}});
    auto doc = parse(good);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    std::vector<std::string> kept;
    for (const auto& e : doc->extra_entries) kept.push_back(e.name);
    // The folder entry is not kept, and neither is chart1.xml, which is not an auxiliary part.
    EXPECT_EQ(kept, (std::vector<std::string>{"Contents/content.hpf", "Chart/_rels/chart1.xml.rels",
                                              "Chart/Resources/chart1/w.xlsx", "Chart/Resources/chart1/_rels/.rels",
                                              "Chart/Resources/chart1/xl/workbook.xml"}));

    // A chart part may have leading zeros in its number, but its relationships part may not:
    // chart01.xml.rels is refused next to chart1.xml.
    EXPECT_EQ(err(basic_parts({{"Chart/chart1.xml", "<c/>"}, {"Chart/_rels/chart01.xml.rels", rels("x")}})),
              "변환 오류: invalid chart auxiliary path");
    // The resources belong to chart2 while the package holds chart1 alone. The chart number in the
    // folder name has to match an existing chart.
    EXPECT_EQ(err(basic_parts({{"Chart/Resources/chart2/a.png", "p"}, {"Chart/chart1.xml", "<c/>"}})),
              "변환 오류: chart resources have no owning chart");
    // Seen from the Chart folder, "../x" is x at the package root. That is already refused,
    // although it does not climb above the root.
    EXPECT_EQ(err(basic_parts({{"Chart/chart1.xml", "<c/>"}, {"Chart/_rels/chart1.xml.rels", rels("../x")}})),
              "변환 오류: chart relationship escapes package");

    Parts many = basic_parts({{"Chart/chart1.xml", "<c/>"}});
    // The limit is on the number of parts, since these are all empty. 4097 are refused, and after
    // one is removed the remaining 4096 load; the chart itself does not count.
    for (int i = 0; i < 4097; ++i) many.push_back({"Chart/Resources/chart1/p" + std::to_string(i), ""});
    EXPECT_EQ(err(many), "변환 오류: chart resources exceed limit");
    many.pop_back();
    EXPECT_EQ(err(many), "(loaded)");
}

TEST(HwpxPackageRead, MasterPagesByPositionAndReference) {
    auto master = [](const std::string& type) {
        return "<masterPage xmlns:hp=\"u\" type=\"" + type + "\"><hp:subList textWidth=\"100\"><hp:p/></hp:subList></masterPage>";
    };
    // This list begins with the manifest, so the indexes used below differ from those of
    // basic_parts: 2 is section0, 3 is section1 and 4 is masterpage0.
    Parts parts = {
        {"Contents/content.hpf", manifest({{"s0", "Contents/section0.xml", kXml},
                                           {"s1", "Contents/section1.xml", kXml},
                                           {"m2", "Contents/masterpage2.xml", kXml},
                                           {"m0", "Contents/masterpage0.xml", kXml},
                                           {"m1", "Contents/masterpage1.xml", kXml}},
                                          {"s0", "s1"})},
        {"Contents/header.xml", testing::kMinimalHeader},
        {"Contents/section0.xml", section_xml()},
        {"Contents/section1.xml", section_xml()},
        {"Contents/masterpage0.xml", master("EVEN")},
        {"Contents/masterpage1.xml", master("ODD")},
        {"Contents/masterpage2.xml", master("LAST_PAGE")},
    };
    auto doc = parse(parts);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    // Neither section refers to a master page, so the three are shared out by position: two to the
    // first section and one to the second. They are taken in the order of their part names, as the
    // EVEN page of masterpage0 comes first although the manifest lists masterpage2 before it.
    ASSERT_EQ(doc->sections[0].section_def.master_pages.size(), 2u);
    EXPECT_EQ(doc->sections[0].section_def.master_pages[0].apply, model::HeaderFooterApply::Even);
    EXPECT_EQ(doc->sections[0].section_def.master_pages[0].text_width, 100u);
    ASSERT_EQ(doc->sections[1].section_def.master_pages.size(), 1u);
    EXPECT_TRUE(doc->sections[1].section_def.master_pages[0].is_ext);

    // References: unknown ids warn, a repeated id loads once.
    parts[2].second = section_xml("<hp:masterPage idRef=\"m1\"/><hp:masterPage idRef=\"zz\"/><hp:masterPage idRef=\"m1\"/>");
    // No reference loads and masterPageCnt is 0: no fallback either.
    parts[3].second = section_xml("<hp:p><hp:run><hp:secPr masterPageCnt=\"0\"/></hp:run></hp:p><hp:masterPage idRef=\"qq\"/>");
    ScopedWarningCapture capture;
    doc = parse(parts);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    ASSERT_EQ(doc->sections[0].section_def.master_pages.size(), 1u);
    EXPECT_EQ(doc->sections[0].section_def.master_pages[0].apply, model::HeaderFooterApply::Odd);
    EXPECT_TRUE(doc->sections[1].section_def.master_pages.empty());
    // Comparing the whole list also shows that the second mention of m1 is dropped without a
    // warning.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "경고: Contents/section0.xml masterPage idRef 'zz' manifest 항목 없음",
                                   "경고: Contents/section1.xml masterPage idRef 'qq' manifest 항목 없음"}));

    // A broken master page is a warning; the section falls back to its list.
    parts[2].second = section_xml("<hp:masterPage idRef=\"m0\"/>");
    parts[4].second = "<masterPage></x>";
    ScopedWarningCapture capture2;
    doc = parse(parts);
    ASSERT_TRUE(doc);
    // At least one, not exactly one: section1 still has its unknown reference "qq" from the step
    // before, which can add a warning.
    ASSERT_GE(capture2.lines().size(), 1u);
    EXPECT_TRUE(capture2.lines()[0].starts_with("경고: Contents/masterpage0.xml 파싱 실패: XML 파싱 오류: masterpage: "));
    EXPECT_EQ(doc->sections[0].section_def.master_pages.size(), 1u);
}

TEST(HwpxPackageRead, BorderFillReferencesNameTheBorderFillsId) {
    // Three border fills with the given ids; the character shape, the
    // paragraph shape, a table and its cell, the section's page border and
    // a table on a master page name them by id. The model counts positions
    // from 1: ids 1, 2, 3 are positions already; other ids are turned into
    // positions, a reference to no id into 0, and 0 (also what a reference
    // left out reads as) stays none; without an id on every border fill, or
    // with an id given twice, references stay as written.
    struct Case {
        const char* name;
        // An empty string means that the border fill is written without an id attribute.
        std::vector<std::string> ids;
        std::vector<uint16_t> refs, want;  // char, para, table, cell, page border, master-page cell
    };
    // In "from 0" the ids 0, 1, 2 sit at positions 1, 2, 3, so reference 1 becomes 2, reference 2
    // becomes 3, and 3 names nothing and becomes 0; reference 0 stays 0 even though a border fill
    // has that id. In "with gaps" the ids 5, 9, 2 turn 9 into 2, 2 into 3, 5 into 1, and the
    // unknown 1 into 0.
    const Case cases[] = {
        {"from 1", {"1", "2", "3"}, {1, 2, 3, 0, 2, 1}, {1, 2, 3, 0, 2, 1}},
        {"from 0", {"0", "1", "2"}, {1, 2, 0, 3, 1, 0}, {2, 3, 0, 0, 2, 0}},
        {"with gaps", {"5", "9", "2"}, {9, 2, 5, 1, 9, 5}, {2, 3, 1, 0, 2, 1}},
        {"an id missing", {"0", "", "2"}, {1, 2, 0, 3, 1, 0}, {1, 2, 0, 3, 1, 0}},
        {"an id twice", {"0", "0", "2"}, {1, 2, 0, 3, 1, 0}, {1, 2, 0, 3, 1, 0}},
    };
    // A table of one cell, with separate references for the table and the cell so that each can be
    // checked on its own.
    const auto table = [](uint16_t table_ref, uint16_t cell_ref) {
        return fmt::format(
            "<hp:tbl rowCnt=\"1\" colCnt=\"1\" borderFillIDRef=\"{}\"><hp:tr><hp:tc borderFillIDRef=\"{}\">"
            "<hp:subList><hp:p/></hp:subList><hp:cellAddr colAddr=\"0\" rowAddr=\"0\"/>"
            "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/></hp:tc></hp:tr></hp:tbl>",
            table_ref, cell_ref);
    };
    for (const Case& c : cases) {
        // Adds the case name to failure messages. A failing ASSERT ends the whole test, so the
        // cases after it do not run.
        SCOPED_TRACE(c.name);
        std::string fills;
        for (const auto& id : c.ids)
            fills += id.empty() ? "<hh:borderFill/>" : "<hh:borderFill id=\"" + id + "\"/>";
        const std::string header = fmt::format(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" version=\"1.4\" secCnt=\"1\">"
            "<hh:refList><hh:borderFills>{}</hh:borderFills><hh:charProperties><hh:charPr id=\"0\" "
            "borderFillIDRef=\"{}\"/></hh:charProperties><hh:paraProperties><hh:paraPr id=\"0\"><hh:border "
            "borderFillIDRef=\"{}\"/></hh:paraPr></hh:paraProperties></hh:refList></hh:head>",
            fills, c.refs[0], c.refs[1]);
        // The table on the master page gets reference 0, and just its cell carries refs[5]. The
        // page border takes refs[4] from the section properties.
        Parts parts = {
            {"mimetype", "application/hwp+zip"},
            {"Contents/content.hpf", manifest({{"s0", "Contents/section0.xml", kXml},
                                               {"m0", "Contents/masterpage0.xml", kXml}},
                                              {"s0"})},
            {"Contents/header.xml", header},
            {"Contents/section0.xml",
             section_xml(fmt::format("<hp:p><hp:run><hp:secPr><hp:pageBorderFill type=\"BOTH\" borderFillIDRef=\"{}\"/>"
                                     "</hp:secPr>{}</hp:run></hp:p>",
                                     c.refs[4], table(c.refs[2], c.refs[3])))},
            {"Contents/masterpage0.xml",
             "<masterPage xmlns:hp=\"u\" type=\"BOTH\"><hp:subList><hp:p><hp:run>" + table(0, c.refs[5]) +
                 "</hp:run></hp:p></hp:subList></masterPage>"},
        };
        auto doc = parse(parts);
        ASSERT_TRUE(doc) << model::to_string(doc.error());
        ASSERT_EQ(doc->doc_info.border_fills.size(), 3u);
        const auto& section = doc->sections.at(0);
        // The table is searched for because the same run also holds section properties, so it need
        // not be the first control.
        const model::HwpTable* t = nullptr;
        for (const auto& ctrl : section.paragraphs.at(0).controls)
            if (ctrl.table()) t = ctrl.table();
        ASSERT_TRUE(t);
        // The section names no master page; with one section and one page it is assigned by
        // position.
        ASSERT_EQ(section.section_def.master_pages.size(), 1u);
        const model::HwpTable* mt = nullptr;
        for (const auto& ctrl : section.section_def.master_pages[0].paragraphs.at(0).controls)
            if (ctrl.table()) mt = ctrl.table();
        ASSERT_TRUE(mt);
        // Must stay in the order of Case::refs and Case::want, since the vectors are compared
        // element by element.
        const std::vector<uint16_t> got{doc->doc_info.char_shapes.at(0).border_fill_id,
                                        doc->doc_info.para_shapes.at(0).border_fill_id,
                                        t->border_fill_id,
                                        t->cells.at(0).border_fill_id,
                                        section.section_def.page_border_fill.border_fill_id,
                                        mt->cells.at(0).border_fill_id};
        EXPECT_EQ(got, c.want);
    }
}

}  // namespace
}  // namespace drel::hwpx
