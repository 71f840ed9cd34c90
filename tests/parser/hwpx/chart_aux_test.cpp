/*
 * Checks the rules for the extra parts that belong to charts in a package: which paths are
 * allowed, which part a relationships file speaks for, and which targets it may name. Most cases
 * go through check, which hands a list of parts and the set of owning chart numbers to
 * validate_chart_relationships and turns the result into a string, empty on success. A test
 * composes its input in three layers: rel writes one element, rels wraps it in a document, and
 * part stores that under a path. The exact error texts also pin which rule answers when input
 * breaks several. The last test covers content types and the manifest items built from them.
 */
#include "parser/hwpx/chart_aux.h"

#include <gtest/gtest.h>

namespace drel::hwpx {
namespace {

using Parts = std::vector<model::DocumentExtraEntry>;

// The default body is one byte, which matters to the size limit test, where such a part is the
// byte that reaches or passes the limit.
model::DocumentExtraEntry part(std::string name, std::string_view bytes = "x") {
    return {std::move(name), model::Bytes(bytes.begin(), bytes.end())};
}

// The XML declaration and the comment before the root are there so that the passing cases also
// prove both are accepted.
std::string rels(const std::string& relationships) {
    return "<?xml version=\"1.0\"?><!-- c --><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">" +
           relationships + "</Relationships>";
}

// The extra text goes in verbatim after Target, so it must start with its own space. Two calls
// that leave id at its default make a duplicate Id.
std::string rel(const std::string& target, const std::string& id = "rId1", const std::string& extra = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"t\" Target=\"" + target + "\"" + extra + "/>";
}

std::string check(const Parts& parts, std::set<uint16_t> owning) {
    auto r = validate_chart_relationships(parts, owning);
    return r ? "" : r.error();
}

TEST(HwpxChartAux, PathGrammar) {
    EXPECT_EQ(chart_aux_path_number("Chart/_rels/chart1.xml.rels"), 1);
    EXPECT_EQ(chart_aux_path_number("Chart/Resources/chart12/embeddings/Workbook.xlsx"), 12);
    // A path needs a file below the numbered folder, a number without leading zeros, and no empty
    // or dot-dot segment, colon or other letter case in the folder names.
    for (const char* bad : {"Chart/Resources/chart12", "Chart/_rels/chart01.xml.rels", "Chart/_rels/chart0.xml.rels",
                            "Chart/Resources/chart5536/a.png", "Chart/Resources/chart1/", "Chart/Resources/chart/a",
                            "Chart/Resources/chart1//a", "Chart/Resources/chart1/../x", "Chart/Resources/chart1/a:b",
                            "Chart/chart1.xml", "chart/_rels/chart1.xml.rels"})
        EXPECT_FALSE(chart_aux_path_number(bad)) << bad;
    // Chart numbers run from 1 to 5535; signs, spaces and leading zeros are refused even when the
    // value would be in range.
    EXPECT_EQ(parse_chart_number("5535"), 5535);
    for (const char* bad : {"0", "05", "5536", "70000", "+1", " 1", ""}) EXPECT_FALSE(parse_chart_number(bad)) << bad;
    EXPECT_TRUE(is_safe_part_path("a/b.c"));
    // Besides empty and dot segments, the characters #, %, ? and backslash and control characters
    // are refused. The last case is U+0085, a control character that takes two bytes in UTF-8.
    for (const char* bad : {"", "/a", "a/", "a//b", "./a", "a/..", "a#b", "a%b", "a?b", "a\\b", "a\x01", "a\xc2\x85"})
        EXPECT_FALSE(is_safe_part_path(bad)) << bad;
}

TEST(HwpxChartAux, SourceParts) {
    // The source is found by dropping the _rels folder and the .rels suffix from the path.
    EXPECT_EQ(relationship_source_part("Chart/_rels/chart3.xml.rels"), "Chart/chart3.xml");
    EXPECT_EQ(relationship_source_part("Chart/Resources/chart3/xl/_rels/workbook.xml.rels"),
              "Chart/Resources/chart3/xl/workbook.xml");
    // With nothing before the .rels suffix the source is the folder itself, marked by its trailing
    // slash.
    EXPECT_EQ(relationship_source_part("Chart/Resources/chart3/_rels/.rels"), "Chart/Resources/chart3/");
    EXPECT_FALSE(relationship_source_part("Chart/chart3.xml.rels"));
    // The _rels folder must be the direct parent of the file; one level deeper gives no source.
    EXPECT_FALSE(relationship_source_part("Chart/_rels/a/b.rels"));
}

TEST(HwpxChartAux, OwningChartsAndLimits) {
    EXPECT_EQ(check({}, {}), "");
    EXPECT_EQ(check({part("Chart/Resources/chart1/a.png")}, {}), "chart resources have no owning chart");
    // The number in the path has to be in the owning set; having some other chart is not enough.
    EXPECT_EQ(check({part("Chart/Resources/chart2/a.png")}, {1}), "chart resources have no owning chart");
    EXPECT_EQ(check({part("Chart/Resources/chart2/a.png")}, {2}), "");
    EXPECT_EQ(check({part("Chart/Resources/chart2/a.png"), part("Chart/Resources/chart2/a.png")}, {2}),
              "duplicate chart auxiliary part");
    EXPECT_EQ(check({part("Chart/x.png")}, {2}), "invalid chart auxiliary path");

    Parts many;
    // Empty bodies keep the byte total at zero, so the count limit is tested alone: 4096 parts
    // pass and one more fails.
    for (int i = 0; i < 4096; ++i) many.push_back(part("Chart/Resources/chart1/p" + std::to_string(i), ""));
    EXPECT_EQ(check(many, {1}), "");
    many.push_back(part("Chart/Resources/chart1/last", ""));
    EXPECT_EQ(check(many, {1}), "chart resources exceed limit");

    // The first part is one byte short of the limit and the second adds that byte, so the sum
    // equals the limit and still passes. The one-byte part added next goes over it.
    Parts big = {part("Chart/Resources/chart1/a", std::string(kChartAuxMaxBytes - 1, 'a')), part("Chart/Resources/chart1/b")};
    EXPECT_EQ(check(big, {1}), "");
    big.push_back(part("Chart/Resources/chart1/c"));
    EXPECT_EQ(check(big, {1}), "chart resources exceed limit");
}

TEST(HwpxChartAux, RelationshipTargets) {
    const std::string wb = "Chart/Resources/chart1/embeddings/Workbook.xlsx";
    // The source is Chart/chart1.xml, so targets resolve against Chart/, and
    // Resources/chart1/embeddings/Workbook.xlsx matches the part named by wb.
    auto one = [&](const std::string& target) {
        return check({part("Chart/_rels/chart1.xml.rels", rels(rel(target))), part(wb)}, {1});
    };
    EXPECT_EQ(one("Resources/chart1/embeddings/Workbook.xlsx"), "");
    EXPECT_EQ(one("./Resources/chart1/embeddings/Workbook.xlsx"), "");
    // A single step up from Chart/ already leaves the allowed root, whatever follows it.
    EXPECT_EQ(one("../Resources/chart1/x.xlsx"), "chart relationship escapes package");
    // This target stays inside Chart/ but lands in the folder of chart 2. Neither that file nor
    // the one in the case above exists, so the location is judged before existence.
    EXPECT_EQ(one("Resources/chart2/x.xlsx"), "chart relationship escapes its resources");
    EXPECT_EQ(one("Resources/chart1/missing.xlsx"), "chart relationship target is missing");
    EXPECT_EQ(one("Resources//chart1/x"), "empty chart relationship path segment");
    // Absolute forms, with a scheme or a leading slash, are refused along with the empty target as
    // not being relative paths.
    EXPECT_EQ(one("http://example.com/x"), "invalid chart relationship target");
    EXPECT_EQ(one("/Chart/x"), "invalid chart relationship target");
    EXPECT_EQ(one(""), "invalid chart relationship target");

    // A workbook's own relationships resolve against its folder, with the
    // chart's resources folder as the floor.
    Parts wbparts = {part("Chart/Resources/chart1/xl/workbook.xml"), part("Chart/Resources/chart1/docProps/app.xml"),
                     part("Chart/Resources/chart1/xl/_rels/workbook.xml.rels", rels(rel("../docProps/app.xml")))};
    EXPECT_EQ(check(wbparts, {1}), "");
    // From xl/ the first step up reaches the chart1 folder, which is the floor, and the second
    // goes below it. The passing case above takes just one step.
    wbparts[2] = part("Chart/Resources/chart1/xl/_rels/workbook.xml.rels", rels(rel("../../x")));
    EXPECT_EQ(check(wbparts, {1}), "chart relationship escapes package");
}

TEST(HwpxChartAux, PackageRelationshipsOfAnUnpackedWorkbook) {
    // A chart package's own _rels/.rels: its source is the package folder.
    Parts parts = {part("Chart/Resources/chart1/_rels/.rels", rels(rel("xl/workbook.xml"))),
                   part("Chart/Resources/chart1/xl/workbook.xml")};
    EXPECT_EQ(check(parts, {1}), "");
    // The source is the chart1 folder, so it starts at the floor and one step up is too many.
    parts[0] = part("Chart/Resources/chart1/_rels/.rels", rels(rel("../x")));
    EXPECT_EQ(check(parts, {1}), "chart relationship escapes package");
    parts[0] = part("Chart/Resources/chart1/_rels/.rels", rels(rel("xl/missing.xml")));
    EXPECT_EQ(check(parts, {1}), "chart relationship target is missing");
    // Outside the chart's own resources a folder is still no source.
    parts = {part("Chart/Resources/chart1/sub/_rels/x.rels", rels(""))};
    EXPECT_EQ(check(parts, {1}), "invalid chart relationship part");
}

TEST(HwpxChartAux, RelationshipDocuments) {
    const std::string name = "Chart/_rels/chart1.xml.rels";
    const std::string wb = "Chart/Resources/chart1/w.xlsx";
    // The workbook part is present in each case, so a target of Resources/chart1/w.xlsx exists and
    // an error has to come from the XML itself.
    auto doc = [&](const std::string& xml) { return check({part(name, xml), part(wb)}, {1}); };
    EXPECT_EQ(doc(rels(rel("Resources/chart1/w.xlsx", "rId1", " TargetMode=\"External\""))),
              "external chart relationship is not allowed");
    EXPECT_EQ(doc(rels(rel("Resources/chart1/w.xlsx", "rId1", " TargetMode=\"Internal\""))), "");
    // An empty TargetMode counts as not internal. The element also lacks an Id, so the mode is
    // checked ahead of the Id.
    EXPECT_EQ(doc(rels("<Relationship Type=\"t\" Target=\"x\" TargetMode=\"\"/>")),
              "external chart relationship is not allowed");
    EXPECT_EQ(doc(rels("<Relationship Type=\"t\" Target=\"x\"/>")), "missing chart relationship Id");
    // A missing Type is reported as an identity error, with the same text as the repeated Id
    // below.
    EXPECT_EQ(doc(rels("<Relationship Id=\"a\" Target=\"x\"/>")), "invalid chart relationship identity");
    EXPECT_EQ(doc(rels("<Relationship Id=\"a\" Type=\"t\"/>")), "missing chart relationship Target");
    EXPECT_EQ(doc(rels(rel("Resources/chart1/w.xlsx") + rel("Resources/chart1/w.xlsx"))),
              "invalid chart relationship identity");
    EXPECT_EQ(doc(rels("<Relationship Id=\"a\" Id=\"b\" Type=\"t\" Target=\"x\"/>")),
              "invalid chart relationship attribute");
    // An unknown entity makes the attribute invalid here, unlike attr_string, which keeps it as
    // text.
    EXPECT_EQ(doc(rels("<Relationship Id=\"a&bad;\" Type=\"t\" Target=\"x\"/>")), "invalid chart relationship attribute");
    EXPECT_EQ(doc("<Relationships/>"), "");
    EXPECT_EQ(doc(""), "invalid chart relationship root");
    // A root that is left open is rejected as well; end of input doesn't close it.
    EXPECT_EQ(doc("<Relationships>"), "invalid chart relationship root");
    EXPECT_EQ(doc("<!DOCTYPE x><Relationships/>"), "chart relationship DTD/CDATA is not allowed");
    EXPECT_EQ(doc("<Relationships><![CDATA[x]]></Relationships>"), "chart relationship DTD/CDATA is not allowed");
    EXPECT_EQ(doc("<Relationships/><Relationships/>"), "duplicate chart relationship root");
    // The element is well formed, but it stands outside a Relationships root.
    EXPECT_EQ(doc("<Relationship Id=\"a\" Type=\"t\" Target=\"x\"/>"), "invalid chart relationship nesting");
    EXPECT_EQ(doc("<Relationships><Other/></Relationships>"), "unexpected chart relationship element");
    EXPECT_EQ(doc("<Relationships>text</Relationships>"), "unexpected chart relationship text");
    // Whitespace between the elements is allowed, other text is not.
    EXPECT_EQ(doc("<Relationships>\n\t </Relationships>"), "");
    EXPECT_EQ(doc("<Relationships></Relationship>"), "invalid chart relationship XML");
    // Elements are matched without their prefix: the root has one here and its child has none.
    EXPECT_EQ(doc("<a:Relationships xmlns:a=\"u\">" + rel("Resources/chart1/w.xlsx") + "</a:Relationships>"), "");
    EXPECT_EQ(check({part(name, "\xff"), part(wb)}, {1}), "invalid chart relationship UTF-8");
    // The size check comes before parsing; a body of spaces would otherwise fail for having no
    // root.
    EXPECT_EQ(check({part(name, std::string(kChartRelsMaxBytes + 1, ' ')), part(wb)}, {1}),
              "chart relationships exceed limit");
    // The same Id in two relationship parts is fine.
    Parts two = {part(name, rels(rel("Resources/chart1/w.xlsx"))), part(wb),
                 part("Chart/Resources/chart1/_rels/.rels", rels(rel("w.xlsx")))};
    EXPECT_EQ(check(two, {1}), "");
    // Outside a _rels folder no source can be derived. In the next case one can, other.xml, but
    // the list holds no such part.
    EXPECT_EQ(check({part("Chart/Resources/chart1/x.rels", rels(""))}, {1}), "chart relationships have no source part");
    EXPECT_EQ(check({part("Chart/Resources/chart1/_rels/other.xml.rels", rels(""))}, {1}),
              "invalid chart relationship part");
}

TEST(HwpxChartAux, ContentTypesAndManifestItems) {
    // The content type list sits in the chart1 folder, so its PartName /xl/workbook.xml means that
    // path below chart1. The extension XML is written in upper case to show that it also matches
    // .xml and .Xml. The type "nope" has no slash and must leave png without an entry.
    Parts parts = {
        part("Chart/Resources/chart1/[Content_Types].xml",
             "<Types><Default Extension=\"XML\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"png\" ContentType=\"nope\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.wb+xml\"/></Types>"),
        part("Chart/Resources/chart1/xl/workbook.xml"),
        part("Chart/Resources/chart1/xl/styles.Xml"),
        part("Chart/Resources/chart1/a.png"),
    };
    auto map = chart_aux_content_types(parts);
    // The Override wins over the Default for xml, which also fits this part.
    EXPECT_EQ(map["Chart/Resources/chart1/xl/workbook.xml"], "application/vnd.wb+xml");
    EXPECT_EQ(map["Chart/Resources/chart1/xl/styles.Xml"], "application/xml");
    EXPECT_EQ(map["Chart/Resources/chart1/[Content_Types].xml"], "application/xml");
    // Asking with contains keeps the map unchanged for the calls below; operator[] would insert an
    // empty entry for the missing key.
    EXPECT_FALSE(map.contains("Chart/Resources/chart1/a.png"));
    EXPECT_EQ(chart_aux_media_type("a/b.PNG"), "image/png");
    // The text after the last dot decides, so tar.gz is looked up as gz and gets the general type.
    EXPECT_EQ(chart_aux_media_type("a/b.tar.gz"), "application/octet-stream");
    EXPECT_EQ(chart_aux_media_type("a/b."), "application/octet-stream");
    EXPECT_EQ(chart_aux_media_type("x.rels"), "application/vnd.openxmlformats-package.relationships+xml");
    auto items = chart_aux_manifest_items({parts[1], parts[2], parts[3]}, map, 0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, "chart-aux-0");
    EXPECT_EQ(items[2].id, "chart-aux-2");
    EXPECT_EQ(items[0].media_type, "application/vnd.wb+xml");
    // The map has no entry for this part, so its type comes from the extension, while items[0]
    // takes its type from the map.
    EXPECT_EQ(items[2].media_type, "image/png");
    EXPECT_TRUE(items[2].is_embedded);
}

}  // namespace
}  // namespace drel::hwpx
