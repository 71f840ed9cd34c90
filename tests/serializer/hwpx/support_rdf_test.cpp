/*
 * Checks the helpers that pick, name and number the entries of an HWPX package, and the container
 * RDF that lists them. The tests call the helpers directly on small literal inputs and compare the
 * order of results as well as their content. Where the output has a reader, it is read back:
 * master page references go through the parser, and the RDF text through the well-formedness
 * check. Several helpers return pointers into their input, so the input vectors stay alive and
 * unresized while the results are examined. No data is shared between the tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/model.h"
#include "parser/hwpx/master_page.h"
#include "platform/xml_wellformed.h"
#include "serializer/hwpx/rdf.h"
#include "serializer/hwpx/support.h"

namespace drel::serializer::hwpx {
namespace {

using Strings = std::vector<std::string>;

// Copies the views into owned strings so that a result compares directly with a Strings value. The
// viewed text must still be alive here.
Strings strings(const std::vector<std::string_view>& v) { return Strings(v.begin(), v.end()); }

TEST(HwpxSupport, SplitLimited) {
    struct Case {
        std::string_view text;
        size_t limit;
        Strings want;
    };
    // The limit is the greatest number of pieces, and the last piece keeps the rest unsplit: six
    // parts with limit 5 end in "e/f". Limits 0 and 1 both return the whole text. Empty text gives
    // one empty piece, not an empty list, and empty pieces between or after separators are kept.
    const Case cases[] = {
        {"a/b/c/d/e/f", 5, {"a", "b", "c", "d", "e/f"}},
        {"a//b", 5, {"a", "", "b"}},
        {"", 5, {""}},
        {"/", 5, {"", ""}},
        {"a/b", 1, {"a/b"}},
        {"a/b", 0, {"a/b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(strings(split_limited(c.text, '/', c.limit)), c.want) << c.text;
}

TEST(HwpxSupport, CellsInRowAndMissingIds) {
    std::vector<model::HwpCell> cells(4);
    cells[0].row = 0;
    cells[1].row = 1;
    cells[2].row = 0;
    cells[3].row = 2;
    auto row0 = cells_in_row(cells, 0);
    ASSERT_EQ(row0.size(), 2u);
    // The result holds addresses of elements in cells, not copies, so resizing the vector would
    // leave them dangling.
    EXPECT_EQ(row0[0], &cells[0]);
    EXPECT_EQ(row0[1], &cells[2]);
    EXPECT_TRUE(cells_in_row(cells, 7).empty());

    const std::set<uint16_t> used = {1, 4, 9};
    // The second argument may be a hashed or an ordered set. The result follows the ascending
    // order of the first set, which makes it stable whatever the second one is.
    EXPECT_EQ(ids_missing_from(used, std::unordered_set<uint16_t>{}), (std::vector<uint16_t>{1, 4, 9}));
    EXPECT_EQ(ids_missing_from(used, std::set<uint16_t>{4}), (std::vector<uint16_t>{1, 9}));
    EXPECT_TRUE(ids_missing_from(std::set<uint32_t>{}, std::set<uint32_t>{1}).empty());
}

TEST(HwpxSupport, AttributesWithoutGroupLevel) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The input is a lone start tag, not a document, and needs no end tag. groupLevel is left out,
    // the rest keep their source order, and values come back decoded: the two references in instid
    // become an ampersand and a tab.
    EXPECT_EQ(attributes_without_group_level(R"(<hp:rect id="1" groupLevel="2" instid="&amp;&#9;x" ratio="0">)"),
              (Pairs{{"id", "1"}, {"instid", "&\tx"}, {"ratio", "0"}}));
    EXPECT_EQ(attributes_without_group_level(R"(<hp:line id="1" zOrder="-3"/>)"),
              (Pairs{{"id", "1"}, {"zOrder", "-3"}}));
    EXPECT_TRUE(attributes_without_group_level("").empty());
}

TEST(HwpxSupport, MasterPageRefsReadBack) {
    // The starting "x" shows that text is appended to the string and that an empty id list adds
    // nothing.
    std::string out = "x";
    master_page_refs_text(out, {});
    EXPECT_EQ(out, "x");
    out.clear();
    master_page_refs_text(out, master_page_ids(2, 0, 2));
    EXPECT_EQ(out, R"(<hp:masterPage idRef="masterpage2"/><hp:masterPage idRef="masterpage3"/>)");
    // The fragment has two top-level elements and an hp prefix it does not declare, so a root that
    // declares the prefix is put around it before parsing.
    auto refs = drel::hwpx::section_master_page_refs("<r xmlns:hp=\"urn:p\">" + out + "</r>");
    ASSERT_TRUE(refs);
    EXPECT_EQ(*refs, (Strings{"masterpage2", "masterpage3"}));
}

TEST(HwpxRdf, ContainerRdfListsHeaderThenSectionsInOrder) {
    const std::string text = write_container_rdf(section_part_names(0, 2));
    EXPECT_TRUE(platform::xml_check_well_formed(text)) << text;
    // The positions pin the order of the text: the link to the header, the link to section 0, the
    // description of section 0, the link to section 1, then the document type. A section's link
    // and description therefore stay together before the next section starts.
    const size_t header = text.find(R"(rdf:resource="Contents/header.xml")");
    const size_t s0 = text.find(R"(rdf:resource="Contents/section0.xml")");
    const size_t s0_type = text.find(R"(<rdf:Description rdf:about="Contents/section0.xml">)");
    const size_t s1 = text.find(R"(rdf:resource="Contents/section1.xml")");
    const size_t doc = text.find("meta/pkg#Document");
    ASSERT_NE(header, std::string::npos);
    EXPECT_LT(header, s0);
    EXPECT_LT(s0, s0_type);
    EXPECT_LT(s0_type, s1);
    EXPECT_LT(s1, doc);
    EXPECT_TRUE(text.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?><rdf:RDF )"));
    EXPECT_TRUE(text.ends_with("</rdf:RDF>"));
    // No sections: header and document descriptions only.
    const std::string empty = write_container_rdf({});
    EXPECT_NE(empty.find("HeaderFile"), std::string::npos);
    EXPECT_NE(empty.find("#Document"), std::string::npos);
    EXPECT_EQ(empty.find("SectionFile"), std::string::npos);
}

TEST(HwpxRdf, EntryNamesAndIds) {
    EXPECT_EQ(section_part_names(0, 2), (Strings{"Contents/section0.xml", "Contents/section1.xml"}));
    // Two master pages in the first section, one in the second.
    EXPECT_EQ(master_page_ids(0, 0, 2), (Strings{"masterpage0", "masterpage1"}));
    // Numbering starts at the first argument, so the second section continues after the two pages
    // of the first and ids do not repeat across sections.
    EXPECT_EQ(master_page_ids(2, 0, 1), (Strings{"masterpage2"}));
    EXPECT_EQ(master_page_entry_name(3), "Contents/masterpage3.xml");

    // One name passes each filter. A section entry needs digits after "section", an ending of
    // exactly ".xml" and the exact case of the folder. A binary entry needs "BinData/" at the very
    // start, so neither the lowercase folder nor the one nested in Contents counts.
    const std::set<std::string> names = {"Contents/section12.xml", "Contents/section.xml", "Contents/sectionA.xml",
                                         "Contents/section1.xml.bak", "contents/section1.xml", "BinData/image1.png",
                                         "bindata/image1.png", "Contents/BinData/x"};
    EXPECT_EQ(section_part_entries(names), (Strings{"Contents/section12.xml"}));
    EXPECT_EQ(bin_data_entry_names(names), (Strings{"BinData/image1.png"}));
    // There is one result per input, so positions still match the names. A name without a dot
    // gives an empty text, and a slash does not end the extension: "a.b/c" gives "b/c".
    EXPECT_EQ(entry_extensions({"BinData/Image1.PNG", "BinData/noext", "a.b/c"}), (Strings{"png", "", "b/c"}));
    EXPECT_EQ(lowercase_texts({"OOXML_Chart", "ü"}), (Strings{"ooxml_chart", "ü"}));
    EXPECT_EQ(names_missing_from({"a", "b", "c"}, {"b"}), (Strings{"a", "c"}));
}

TEST(HwpxRdf, ChartDataSplit) {
    // An item counts as a chart by its id and its extension together. Id 60001 with "ooxml_chart"
    // qualifies; 60000 has the right extension but too low an id, and 60002 has its extension in
    // capitals. The rest keep their input order, so id 3 comes last.
    std::vector<model::BinDataContent> items;
    items.push_back(model::BinDataContent::in_memory(60001, {}, "ooxml_chart"));
    items.push_back(model::BinDataContent::in_memory(60000, {}, "ooxml_chart"));
    items.push_back(model::BinDataContent::in_memory(60002, {}, "OOXML_CHART"));
    items.push_back(model::BinDataContent::in_memory(3, {}, "png"));
    const auto split = split_chart_data_items(items);
    ASSERT_EQ(split.charts.size(), 1u);
    EXPECT_EQ(split.charts[0]->bin_data_id, 60001);
    ASSERT_EQ(split.others.size(), 3u);
    EXPECT_EQ(split.others[0]->bin_data_id, 60000);
    EXPECT_EQ(split.others[2]->bin_data_id, 3);
}

TEST(HwpxRdf, ChartAuxEntriesKeepOnlySafeNewNames) {
    auto entry = [](std::string name) { return model::DocumentExtraEntry{std::move(name), {1, 2}}; };
    // Names are kept when they lie below Chart/_rels/ or Chart/Resources/ and have plain segments
    // after that. Parent, current and empty segments, a backslash and a bare folder name each rule
    // an entry out. The ".." entry would otherwise resolve to the package's own header part.
    const std::vector<model::DocumentExtraEntry> in = {
        entry("Chart/_rels/chart1.xml.rels"),
        entry("Chart/Resources/a.png"),
        entry("Chart/chart1.xml"),
        entry("Chart/_rels"),
        entry("Chart/Resources/../../Contents/header.xml"),
        entry("Chart/Resources/x\\y.png"),
        entry("Chart/Resources//b.png"),
        entry("Chart/Resources/./b.png"),
        entry("Chart/Resources/a.png"),        // a second time
        entry("Chart/Resources/taken.png"),    // already in the package
        entry("Chart/_rels/"),
    };
    testing::internal::CaptureStderr();
    const auto kept = chart_aux_entries(in, {"Chart/Resources/taken.png"});
    const std::string err = testing::internal::GetCapturedStderr();
    Strings names;
    for (const auto& e : kept) names.push_back(e.name);
    EXPECT_EQ(names, (Strings{"Chart/_rels/chart1.xml.rels", "Chart/Resources/a.png"}));
    EXPECT_EQ(kept[0].bytes, (model::Bytes{1, 2}));
    EXPECT_NE(err.find("[hwpx] chart part skipped: Chart/Resources/../../Contents/header.xml\n"), std::string::npos);
    EXPECT_NE(err.find("[hwpx] chart part skipped: Chart/Resources/x\\y.png\n"), std::string::npos);
    EXPECT_NE(err.find("[hwpx] chart part skipped: Chart/Resources/taken.png\n"), std::string::npos);
    // The same name is both kept and reported: the first a.png goes through and the repeat is
    // skipped.
    EXPECT_NE(err.find("[hwpx] chart part skipped: Chart/Resources/a.png\n"), std::string::npos);
    // An entry outside the two folders is passed over without a message, unlike a rejected name
    // inside them.
    EXPECT_EQ(err.find("Chart/chart1.xml"), std::string::npos);
}

}  // namespace
}  // namespace drel::serializer::hwpx
