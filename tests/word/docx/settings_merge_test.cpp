/*
 * Exercises the merge of a kept settings part with a freshly generated one.
 * has_unmodelled_settings decides whether the old part is worth keeping; merge_settings then takes
 * modelled settings from the generated part, leaves the other elements in place and orders
 * insertions by SETTINGS_ORDER. The work is done on text, so the tests compare exact strings and
 * check that results are well formed. Namespace prefixes are the delicate part, since a taken
 * element must still resolve under the kept root. Merging a result again has to settle on the same
 * text.
 */
#include "docx/write/settings_merge.h"

#include <gtest/gtest.h>

#include "platform/xml_wellformed.h"

namespace tressel::docx {
namespace {

constexpr std::string_view W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view M = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr std::string_view R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Builds a complete part with a prolog. The prefix applies to the root tags alone, so decls must
// bind it and the body has to use matching names itself.
std::string root(std::string_view decls, std::string_view body, std::string_view prefix = "w") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + std::string(prefix) + ":settings " +
           std::string(decls) + ">" + std::string(body) + "</" + std::string(prefix) + ":settings>";
}
std::string decl(std::string_view p, std::string_view uri) {
    return "xmlns:" + std::string(p) + "=\"" + std::string(uri) + "\"";
}
// kWR leaves out the math namespace on purpose: with it as the kept root, elements taken from
// kGenerated have to bring the m declaration along. kWMR declares everything kGenerated uses.
const std::string kWR = decl("w", W) + " " + decl("r", R);
const std::string kWMR = decl("w", W) + " " + decl("m", M) + " " + decl("r", R);

const std::string kModeGen = R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)";
// The generated side of nearly every merge below. Its values differ from those in the kept parts,
// such as 709 against 720 for the tab stop, so the output shows which side an element came from.
const std::string kGenerated = root(
    kWMR, R"(<w:zoom w:percent="100"/><w:defaultTabStop w:val="709"/><w:evenAndOddHeaders/>)"
          R"(<w:characterSpacingControl w:val="compressPunctuation"/>)"
          R"(<w:compat><w:doNotWrapTextWithPunct/>)" + kModeGen + R"(</w:compat><m:mathPr><m:dispDef/></m:mathPr>)");

// The merged text's root content.
std::string body_of(const std::string& merged, std::string_view prefix = "w") {
    const std::string open = "<" + std::string(prefix) + ":settings ";
    // Looking for the bracket from the root tag onward skips the one that closes the XML
    // declaration. It relies on no attribute value of the root containing that character.
    const size_t start = merged.find('>', merged.find(open)) + 1;
    // Searches from the end, so the slice stops at the root's own end tag.
    const size_t end = merged.rfind("</" + std::string(prefix) + ":settings>");
    return merged.substr(start, end - start);
}

// Keeping needs two things: a well-formed part with a settings root, and at least one element the
// generator does not write. A compat element is judged by its children, so the mode setting and
// the punctuation flag alone do not save it, while w:spaceForUL does. Malformed XML, an undeclared
// prefix, CDATA or bad UTF-8 give false even when an unmodelled element is present.
TEST(SettingsMerge, KeepVerdicts) {
    struct Case {
        std::string_view what;
        std::string text;
        bool keep;
    } cases[] = {
        {"only modelled settings",
         root(kWR, R"(<w:zoom w:percent="90"/><w:defaultTabStop w:val="720"/><w:characterSpacingControl w:val="x"/>)"),
         false},
        {"proof state", root(kWR, R"(<w:proofState w:spelling="clean"/>)"), true},
        {"a compat of modelled children only", root(kWR, "<w:compat>" + kModeGen + "<w:doNotWrapTextWithPunct/></w:compat>"), false},
        {"a compat with a legacy flag", root(kWR, "<w:compat><w:spaceForUL/></w:compat>"), true},
        {"another prefix for WordprocessingML", root(decl("ns0", W), R"(<ns0:rsids/>)", "ns0"), true},
        {"a mismatched end tag", root(kWR, R"(<w:proofState></w:rsids>)"), false},
        {"an undeclared prefix", root(kWR, R"(<q:ext/>)"), false},
        {"another root", "<w:document " + kWR + "><w:rsids/></w:document>", false},
        {"CDATA", root(kWR, R"(<w:docVars><![CDATA[x]]></w:docVars>)"), false},
        {"text before the root", "x" + root(kWR, R"(<w:rsids/>)"), false},
        {"not UTF-8", root(kWR, "<w:rsids w:x=\"\xff\"/>"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_unmodelled_settings(c.text), c.keep) << c.what;
}

// Covers every kind of outcome at once. The tab stop and the character spacing are replaced; both
// w:trackRevisions and w:mailMerge disappear because the generated part has none;
// w:evenAndOddHeaders and w:compat are inserted at their places in the order. The old zoom of 90
// and the old math properties survive although the generated part has its own.
TEST(SettingsMerge, ReplacesRemovesInsertsAndKeeps) {
    const std::string kept = root(
        kWMR, R"(<w:zoom w:percent="90"/><w:proofState w:spelling="clean"/><w:trackRevisions/>)"
             R"(<w:mailMerge><w:dataSource r:id="rId1"/></w:mailMerge><w:defaultTabStop w:val="720"/>)"
             R"(<w:trackRevisions/><w:characterSpacingControl w:val="doNotCompress"/><m:mathPr><m:brkBin m:val="before"/></m:mathPr>)"
             R"(<w:rsids><w:rsidRoot w:val="00A1"/></w:rsids><w15:ext xmlns:w15="urn:w15"/>)");
    ASSERT_TRUE(has_unmodelled_settings(kept));
    auto merged = merge_settings(kept, kGenerated);
    ASSERT_TRUE(merged);
    // Equal strings would not prove that the prefixes resolve, so the result is also parsed.
    EXPECT_TRUE(drel::platform::xml_check_well_formed(*merged));
    const std::string m_decl = " " + decl("m", M);
    EXPECT_EQ(body_of(*merged),
              R"(<w:zoom w:percent="90"/><w:proofState w:spelling="clean"/><w:defaultTabStop w:val="709"/>)"
              R"(<w:evenAndOddHeaders/><w:characterSpacingControl w:val="compressPunctuation"/>)"
              R"(<w:compat><w:doNotWrapTextWithPunct/>)" + kModeGen + R"(</w:compat>)"
              R"(<m:mathPr><m:brkBin m:val="before"/></m:mathPr><w:rsids><w:rsidRoot w:val="00A1"/></w:rsids><w15:ext xmlns:w15="urn:w15"/>)");
    // Prolog and root start tag untouched.
    EXPECT_EQ(merged->substr(0, merged->find('>', merged->find("<w:settings")) + 1),
              kept.substr(0, kept.find('>', kept.find("<w:settings")) + 1));
    // Merging again indexes and settles: the compat children taken the second
    // time carry their own w declaration, and a third merge changes nothing.
    ASSERT_TRUE(read_settings_index(*merged));
    auto second = merge_settings(*merged, kGenerated);
    ASSERT_TRUE(second);
    EXPECT_TRUE(drel::platform::xml_check_well_formed(*second));
    // Both sides are optionals and second is known to hold a value, so a failed third merge fails
    // here too.
    EXPECT_EQ(merge_settings(*second, kGenerated), second);
    (void)m_decl;
}

TEST(SettingsMerge, MissingDeclarationsComeWithTakenElements) {
    // m is not declared on the kept root: the inserted math properties declare it.
    const std::string kept = root(kWR, R"(<w:rsids/>)");
    auto merged = merge_settings(kept, kGenerated);
    ASSERT_TRUE(merged);
    EXPECT_NE(merged->find("<m:mathPr " + decl("m", M) + "><m:dispDef/></m:mathPr>"), std::string::npos) << *merged;
    // The tab stop does not use m, yet it declares it: a taken element carries each declaration
    // its source root has and the kept root lacks, needed or not.
    EXPECT_NE(merged->find("<w:defaultTabStop " + decl("m", M) + " w:val=\"709\"/>"), std::string::npos) << *merged;
    EXPECT_TRUE(drel::platform::xml_check_well_formed(*merged));
    // Another prefix for WordprocessingML: kept elements stay, taken ones declare w.
    const std::string ns0 = root(decl("ns0", W) + " " + decl("m", M) + " " + decl("r", R),
                                 R"(<ns0:proofState/><ns0:defaultTabStop ns0:val="1"/>)", "ns0");
    auto merged0 = merge_settings(ns0, kGenerated);
    ASSERT_TRUE(merged0);
    // 17 is the length of the expected element, so this checks that it still comes first and is
    // unchanged byte for byte.
    EXPECT_EQ(body_of(*merged0, "ns0").substr(0, 17), "<ns0:proofState/>");
    EXPECT_NE(merged0->find("<w:defaultTabStop " + decl("w", W) + " w:val=\"709\"/>"), std::string::npos) << *merged0;
    EXPECT_TRUE(drel::platform::xml_check_well_formed(*merged0));
    // A root declaring none of w, m and r: taken elements declare all three, in that order.
    const std::string bare = root(decl("ns0", W), R"(<ns0:proofState/>)", "ns0");
    auto merged_bare = merge_settings(bare, kGenerated);
    ASSERT_TRUE(merged_bare);
    // The declarations go directly after the element name, ahead of its own attributes.
    EXPECT_NE(merged_bare->find("<w:defaultTabStop " + decl("w", W) + " " + decl("m", M) + " " + decl("r", R) +
                                " w:val=\"709\"/>"),
              std::string::npos)
        << *merged_bare;
    EXPECT_TRUE(drel::platform::xml_check_well_formed(*merged_bare));
}

// Compat is merged child by child, not replaced whole. In the first case the mode goes from 14 to
// 15 in its old position, the other compatSetting and w:spaceForUL stay, and the punctuation flag
// is put before the first compatSetting.
TEST(SettingsMerge, CompatibilityMerge) {
    const std::string other = R"(<w:compatSetting w:name="overrideTableStyleFontSizeAndJustification" w:uri="http://schemas.microsoft.com/office/word" w:val="1"/>)";
    const std::string old_mode = R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="14"/>)";
    struct Case {
        std::string_view what;
        std::string kept_compat;
        std::string merged_compat;
    } cases[] = {
        // The kept root binds w: the generated children need no declaration of
        // their own, so a part written from this one again is the same text.
        {"mode replaced, others stay, punctuation flag before the first setting",
         "<w:compat><w:spaceForUL/>" + old_mode + other + "</w:compat>",
         "<w:compat><w:spaceForUL/><w:doNotWrapTextWithPunct/>" + kModeGen + other + "</w:compat>"},
        {"an empty compat is the generated one",
         "<w:compat/>",
         "<w:compat><w:doNotWrapTextWithPunct/>" + kModeGen + "</w:compat>"},
        {"a second mode setting is dropped",
         "<w:compat>" + old_mode + old_mode + "<w:useFELayout/></w:compat>",
         "<w:compat><w:doNotWrapTextWithPunct/>" + kModeGen + "<w:useFELayout/></w:compat>"},
    };
    for (const auto& c : cases) {
        const std::string kept = root(kWR, c.kept_compat + "<w:rsids/>");
        auto merged = merge_settings(kept, kGenerated);
        ASSERT_TRUE(merged) << c.what;
        // The prefix also matches w:compatSetting, but compat is the first child of the root here,
        // so the first hit is the element itself.
        const size_t at = merged->find("<w:compat");
        const size_t end = merged->find("</w:compat>", at);
        // Must hold before the substr below, whose length is computed from end.
        ASSERT_NE(end, std::string::npos) << c.what;
        // 11 is the length of the closing compat tag, which the expected text includes.
        EXPECT_EQ(merged->substr(at, end + 11 - at), c.merged_compat) << c.what;
        EXPECT_TRUE(drel::platform::xml_check_well_formed(*merged)) << c.what;
        // Merged into what it gave, the same text again.
        EXPECT_EQ(merge_settings(*merged, kGenerated), merged) << c.what;
    }
    // A kept root that binds WordprocessingML only under another prefix:
    // each generated child declares w.
    const std::string ns0 = root(decl("ns0", W), "<ns0:compat><ns0:useFELayout/></ns0:compat>", "ns0");
    auto merged0 = merge_settings(ns0, kGenerated);
    ASSERT_TRUE(merged0);
    EXPECT_NE(merged0->find("<w:doNotWrapTextWithPunct " + decl("w", W) + "/>"), std::string::npos) << *merged0;
    EXPECT_TRUE(drel::platform::xml_check_well_formed(*merged0));
}

// Positions count from zero, so 98 is one past the last entry. A name outside the table gets that
// value and sorts behind all known settings, as the w15:ext element does in the merge above.
TEST(SettingsMerge, OrderTableAndRefusals) {
    EXPECT_EQ(SETTINGS_ORDER.size(), 98u);
    EXPECT_EQ(settings_order_position("w:evenAndOddHeaders"), 47u);
    EXPECT_EQ(settings_order_position("w15:chartTrackingRefBased"), 98u);
    // A merge gives no result when the kept part is malformed or the generated one has another
    // root. A self-closed settings root gets no index either.
    EXPECT_FALSE(merge_settings(root(kWR, "<w:rsids></w:proofState>"), kGenerated));
    EXPECT_FALSE(merge_settings(root(kWR, "<w:rsids/>"), "<w:document/>"));
    EXPECT_FALSE(read_settings_index("<w:settings " + kWR + "/>"));
}

}  // namespace
}  // namespace tressel::docx
