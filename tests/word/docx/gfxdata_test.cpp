/*
 * Checks the validation of gfxdata text, which is a base64 package of four XML parts, and the
 * helpers that compare an element with a template and test attributes for integers. The package
 * tests start from a valid set of parts, edit it, pack it and ask for a yes or no. Because the
 * unedited set is accepted, a refusal can be traced to the edit. Limits are tried at their edge,
 * where one step more would change the answer.
 */
#include "docx/gfxdata.h"

#include <gtest/gtest.h>

#include "docx/read/story/xml_templates.h"
#include "support/gfxdata_fixture.h"

namespace tressel::docx {
namespace {

using namespace tressel::docx::testing;

// The four parts in the form word processors write, with a small shape.
GfxParts valid_parts() {
    // The edits in the tests look up exact text in these parts, such as rId1 or an opening tag
    // with its space, so a new spelling here can leave them nothing to find. The bounds include a
    // negative and a plus-signed number, and the checksum an escaped line feed, which must all be
    // accepted.
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\r\n"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/drs/e2oDoc.xml" ContentType="application/vnd.ms-office.DrsE2oDoc+xml"/>)"
         R"(<Override PartName="/drs/downrev.xml" ContentType="application/vnd.ms-office.DrsDownRev+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId2" Type="http://schemas.microsoft.com/office/2006/relationships/downRev" )"
         R"(Target="drs/downrev.xml"/> <Relationship Id="rId1" )"
         R"(Type="http://schemas.microsoft.com/office/2006/relationships/graphicFrameDoc" )"
         R"(Target="drs/e2oDoc.xml"/></Relationships>)"},
        {"drs/e2oDoc.xml", std::string(kAllowedE2o)},
        {"drs/downrev.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<a:downRevStg xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(shapeCheckSum="uTCAvRC2jXvOd4O6Eamalq==&#xA;" textCheckSum="" ver="1">)"
         R"(<a:bounds l="0" t="-5" r="+3739" b="2211"/></a:downRevStg>)"},
    };
}

TEST(Gfxdata, TheWrittenFormIsAcceptedInAnyEntryOrder) {
    GfxParts parts = valid_parts();
    EXPECT_TRUE(is_valid_gfxdata(pack_gfxdata(parts)));
    std::reverse(parts.begin(), parts.end());
    EXPECT_TRUE(is_valid_gfxdata(pack_gfxdata(parts)));
    // Other prefixes for the same namespaces read the same.
    ASSERT_TRUE(gfx_edit(parts, kRels, "<Relationships xmlns=", "<r:Relationships xmlns:r="));
    ASSERT_TRUE(gfx_edit(parts, kRels, "</Relationships>", "</r:Relationships>"));
    // Run twice, once for each of the two relationships: after the first edit that element starts
    // with the r prefix and no longer matches. The space at the end keeps the search text from
    // matching the Relationships root.
    ASSERT_TRUE(gfx_edit(parts, kRels, "<Relationship ", "<r:Relationship "));
    ASSERT_TRUE(gfx_edit(parts, kRels, "<Relationship ", "<r:Relationship "));
    EXPECT_TRUE(is_valid_gfxdata(pack_gfxdata(parts)));
}

TEST(Gfxdata, EachBreakIsRefused) {
    for (const GfxBreak& b : gfx_breaks()) {
        // Each break gets a new copy, so an earlier break can't be the reason for a refusal.
        GfxParts parts = valid_parts();
        ASSERT_TRUE(b.apply(parts)) << b.what;
        EXPECT_FALSE(is_valid_gfxdata(pack_gfxdata(parts))) << b.what;
    }
}

TEST(Gfxdata, LimitsHoldUpToTheirEdge) {
    // Each edit brings one quantity to the largest value still accepted. The attribute case adds
    // 31 declarations to the xmlns already on the root, which makes 32.
    struct Case {
        std::string_view what;
        std::function<bool(GfxParts&)> apply;
    } cases[] = {
        {"32 attributes", [](GfxParts& p) { return gfx_edit(p, kRels, "<Relationships ", "<Relationships" + declarations(31) + " "); }},
        {"a value of 512 bytes", [](GfxParts& p) {
             return gfx_edit(p, kDownRev, "<a:downRevStg ", "<a:downRevStg " + long_declaration(512) + " ");
         }},
        {"a part of 16,384 bytes", [](GfxParts& p) {
             // The padding is the limit less the present size, so the part must not be longer than
             // 16,384 bytes beforehand or the unsigned difference wraps around. Line feeds add
             // bytes without adding elements.
             return gfx_insert_in_root(p, kE2o, std::string(16'384 - gfx_part(p, kE2o)->size(), '\n'));
         }},
        {"an id of 64 bytes", [](GfxParts& p) { return gfx_edit(p, kRels, "rId1", std::string(64, 'i')); }},
    };
    for (const auto& c : cases) {
        GfxParts parts = valid_parts();
        // If the edit did not apply, the package would still be the valid one and the check below
        // would pass without trying the limit.
        ASSERT_TRUE(c.apply(parts)) << c.what;
        EXPECT_TRUE(is_valid_gfxdata(pack_gfxdata(parts))) << c.what;
    }
    // The drawing part's allow-list admits neither a 12th level nor more
    // elements than its one form has, well inside the scan's limits.
    Case refused[] = {
        {"12 levels", [](GfxParts& p) {
             // The root, the graphic and ten nested elements make the 12 levels.
             return gfx_insert_in_root(p, kE2o,
                                       "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
                                           nested(10) + "</a:graphic>");
         }},
        {"64 elements", [](GfxParts& p) {
             return gfx_insert_in_root(p, kE2o, repeated("<wp:effectOffset l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>", 42));
         }},
    };
    for (const auto& c : refused) {
        GfxParts parts = valid_parts();
        ASSERT_TRUE(c.apply(parts)) << c.what;
        EXPECT_FALSE(is_valid_gfxdata(pack_gfxdata(parts))) << c.what;
    }
}

TEST(Gfxdata, TextRules) {
    // A package whose base64 ends in padding.
    GfxParts parts = valid_parts();
    std::string value = pack_gfxdata(parts);
    // Base64 ends in padding when the byte count is not a multiple of three, so a space is added
    // to the part and the package is packed again until that happens.
    while (!value.ends_with("=")) {
        ASSERT_TRUE(gfx_insert_in_root(parts, kE2o, " "));
        value = pack_gfxdata(parts);
    }
    // Without line breaks, the trimming and cutting further down work on base64 characters alone.
    std::string flat;
    for (char c : value)
        if (c != '\r' && c != '\n') flat += c;
    // White space may break the text anywhere; the limit counts it too.
    std::string padded = " \t" + value + "\f";
    EXPECT_TRUE(is_valid_gfxdata(padded));
    // This fills the text with spaces to exactly 32,768 characters, and relies on it being shorter
    // before, since resize would otherwise cut it. One more space is then too many, although the
    // base64 is the same.
    padded.resize(32'768, ' ');
    EXPECT_TRUE(is_valid_gfxdata(padded));
    padded.push_back(' ');
    EXPECT_FALSE(is_valid_gfxdata(padded));
    std::string unpadded = flat;
    while (unpadded.ends_with('=')) unpadded.pop_back();
    EXPECT_FALSE(is_valid_gfxdata(unpadded));
    EXPECT_FALSE(is_valid_gfxdata(""));
    // These four characters are well-formed base64 for three zero bytes, so the refusal comes from
    // the package they do not form.
    EXPECT_FALSE(is_valid_gfxdata("AAAA"));
    // Half the length, rounded down to a multiple of four, leaves whole base64 groups: 1,004
    // characters give 502 and then 500. What is refused is the cut package, not the base64.
    EXPECT_FALSE(is_valid_gfxdata(flat.substr(0, flat.size() / 2 / 4 * 4)));
}

TEST(XmlChecks, TemplateAndIntegers) {
    // The values of b and c are the ends of the signed 64-bit range and d is one above it. The
    // space and the no-break space between the children must not count as text.
    auto root = read_xml_limited(
        R"(<r a="1" b="-9223372036854775808" c="+9223372036854775807" d="9223372036854775808" e="1.5" f="" g="+-1" h=" 1"> <x/>&#xA0;<y/></r>)");
    ASSERT_TRUE(root);
    const std::string_view all[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    const std::string_view xy[] = {"x", "y"};
    const std::string_view yx[] = {"y", "x"};
    const std::string_view x[] = {"x"};
    EXPECT_TRUE(xml_matches_template(*root, "r", all, xy));
    // The children must match in order and in number, the element name in letter case, and an
    // attribute missing from the list is a mismatch.
    EXPECT_FALSE(xml_matches_template(*root, "r", all, yx));
    EXPECT_FALSE(xml_matches_template(*root, "r", all, x));
    EXPECT_FALSE(xml_matches_template(*root, "R", all, xy));
    EXPECT_FALSE(xml_matches_template(*root, "r", std::span(all).first(7), xy));
    // Eight names stand against eight attributes, but a is there twice and h is absent, so
    // comparing counts alone would accept the list.
    const std::string_view twice[] = {"a", "a", "b", "c", "d", "e", "f", "g"};
    EXPECT_FALSE(xml_matches_template(*root, "r", twice, xy));
    auto texty = read_xml_limited("<r>x<y/></r>");
    const std::string_view y[] = {"y"};
    EXPECT_FALSE(xml_matches_template(*texty, "r", {}, y));

    struct Case {
        std::string_view attr;
        bool integer;
    } cases[] = {{"a", true}, {"b", true}, {"c", true}, {"d", false}, {"e", false},
                 {"f", false}, {"g", false}, {"h", false}, {"missing", false}};
    // An absent attribute gives false, so a true result also means that the attribute is there.
    for (const auto& c : cases) {
        const std::string_view one[] = {c.attr};
        EXPECT_EQ(xml_attrs_are_integers(*root, one), c.integer) << c.attr;
    }
}

}  // namespace
}  // namespace tressel::docx
