/*
 * Checks how the package manifest is turned into an ordered list of sections, the master pages of
 * each section and the list of binary items. The tests build a manifest from item triples of id,
 * href and media type plus a spine of ids, or write the XML by hand where odd attributes matter.
 * The spine decides the section order when it has entries; otherwise the hrefs are sorted. Master
 * pages are matched to sections by index, so section_master_pages runs parallel to sections.
 */
#include "parser/hwpx/content.h"

#include <gtest/gtest.h>

#include "hwpx_fixture.h"

namespace drel::hwpx {
namespace {

using testing::manifest;
using Strings = std::vector<std::string>;

const char* kXml = "application/xml";

TEST(HwpxManifest, SpineOrderSkipsNonSections) {
    // The manifest lists section 1 first, but the spine puts s0 ahead. The spine id header names
    // an item that is no section, and nothing names no item; both are dropped without an error.
    auto m = read_content_hpf(manifest({{"s1", "Contents/section1.xml", kXml},
                                        {"header", "Contents/header.xml", kXml},
                                        {"s0", "Contents/section0.xml", kXml}},
                                       {"header", "s0", "s1", "nothing"}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sections, (Strings{"Contents/section0.xml", "Contents/section1.xml"}));
}

TEST(HwpxManifest, SpineRepeatsAndMediaType) {
    // A section named twice in the spine is kept twice. The picture has "section" in its name but
    // is left out because of its media type.
    auto m = read_content_hpf(manifest({{"s0", "Contents/section0.xml", kXml},
                                        {"img", "Contents/section_pic.png", "image/png"}},
                                       {"s0", "img", "s0"}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sections, (Strings{"Contents/section0.xml", "Contents/section0.xml"}));
}

TEST(HwpxManifest, FallbackSortsHrefsByBytes) {
    // An empty spine triggers the fallback. Order is by bytes, not by number: at the first
    // difference '1' is less than '2', so section10 precedes section2.
    auto m = read_content_hpf(manifest(
        {{"a", "Contents/section2.xml", kXml}, {"b", "Contents/section10.xml", kXml}, {"c", "Contents/header.xml", kXml}},
        {}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sections, (Strings{"Contents/section10.xml", "Contents/section2.xml"}));
}

TEST(HwpxManifest, MasterPagesFollowManifestOrder) {
    // A section takes the master page listed before it: m0 goes to s0, and m1, after s0, goes to
    // s1. m2 follows the last section, so it belongs to none, yet it still counts in
    // master_page_items. The capital P in masterPage1 makes no difference.
    auto m = read_content_hpf(manifest({{"m0", "Contents/masterpage0.xml", kXml},
                                        {"s0", "Contents/section0.xml", kXml},
                                        {"m1", "Contents/masterPage1.xml", kXml},
                                        {"s1", "Contents/section1.xml", kXml},
                                        {"m2", "Contents/masterpage2.xml", kXml}},
                                       {"s0", "s1"}));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->section_master_pages.size(), 2u);
    EXPECT_EQ(m->section_master_pages[0], (Strings{"Contents/masterpage0.xml"}));
    EXPECT_EQ(m->section_master_pages[1], (Strings{"Contents/masterPage1.xml"}));
    EXPECT_EQ(m->master_page_items.size(), 3u);
}

TEST(HwpxManifest, MasterPagesFallBackToBlocks) {
    // No master page stands before a section here, so the order of items says nothing. The pages
    // are sorted by name and dealt out in blocks: three pages over two sections gives two for the
    // first and one for the second.
    auto m = read_content_hpf(manifest({{"s0", "Contents/section0.xml", kXml},
                                        {"s1", "Contents/section1.xml", kXml},
                                        {"m2", "Contents/masterpage2.xml", kXml},
                                        {"m0", "Contents/masterpage0.xml", kXml},
                                        {"m1", "Contents/masterpage1.xml", kXml}},
                                       {"s0", "s1"}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->section_master_pages[0], (Strings{"Contents/masterpage0.xml", "Contents/masterpage1.xml"}));
    EXPECT_EQ(m->section_master_pages[1], (Strings{"Contents/masterpage2.xml"}));
}

TEST(HwpxManifest, ItemsNeedIdAndHref) {
    // Five of the ten items survive. Those without an id or with an empty href are dropped, as are
    // the plain binary e outside BinData and the XML items x and g. Item h has no BinData folder
    // and counts through its image media type.
    std::string text =
        "<opf:package><opf:manifest>"
        "<opf:item href=\"BinData/a.png\" media-type=\"image/png\"/>"
        "<opf:item id=\"b\" href=\"\" media-type=\"image/png\"/>"
        "<opf:item id=\"c\" href=\"BinData/c.png\" media-type=\"image/png\" isEmbeded=\"false\"/>"
        "<opf:item id=\"d\" href=\"BinData/d.png\" media-type=\"image/png\" isEmbeded=\"0\"/>"
        "<opf:item id=\"e\" href=\"Other/e.bin\" media-type=\"application/octet-stream\"/>"
        "<opf:item id=\"v\" href=\"C:\\v.avi\" media-type=\"application/octet-stream\" isEmbeded=\"0\"/>"
        "<opf:item id=\"x\" href=\"Contents/x.xml\" media-type=\"application/xml\" isEmbeded=\"0\"/>"
        "<opf:item id=\"f\" href=\"x/BinData/f.ole\" media-type=\"application/ole\"/>"
        "<opf:item id=\"g\" href=\"Chart/_rels/chart1.xml.rels\" media-type=\"application/xml\"/>"
        "<opf:item id=\"h\" id=\"h2\" href=\"a&amp;b.png\" media-type=\"image/png\"/>"
        "</opf:manifest></opf:package>";
    auto m = read_content_hpf(text);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->bin_data_items.size(), 5u);
    EXPECT_EQ(m->bin_data_items[0].id, "c");
    // The text "false" doesn't unlink an item; "0", on item d, does.
    EXPECT_TRUE(m->bin_data_items[0].is_embedded);
    EXPECT_FALSE(m->bin_data_items[1].is_embedded);
    // A linked item counts wherever it points and whatever its media type.
    EXPECT_EQ(m->bin_data_items[2].id, "v");
    EXPECT_EQ(m->bin_data_items[3].href, "x/BinData/f.ole");
    // Raw values (no unescaping); a later duplicate replaces an earlier one.
    EXPECT_EQ(m->bin_data_items[4].id, "h2");
    EXPECT_EQ(m->bin_data_items[4].href, "a&amp;b.png");
}

TEST(HwpxManifest, MalformedXmlFails) {
    auto m = read_content_hpf("<opf:package><opf:manifest></opf:package>");
    ASSERT_FALSE(m);
    EXPECT_TRUE(model::to_string(m.error()).starts_with("XML 파싱 오류: content.hpf: mismatched end tag"));
    // Empty text is no error: it gives a manifest without sections.
    auto empty = read_content_hpf("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->sections.empty());
}

}  // namespace
}  // namespace drel::hwpx
