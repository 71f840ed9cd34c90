// Kept settings data: web settings, application metadata, package roots,
// the source settings cache and the kept-parts manifest.

#include <gtest/gtest.h>

#include <functional>

#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/settings.h"

namespace mirn::word_to_hwp {
namespace {

using worker::ReportItem;

// Kept source data goes through the settings conversion, and three things are compared: the
// status, the report items and the names of the side data taken as handled. A small driver gives
// each input its own report and context, so one case cannot affect the next. The second half calls
// the settings cache check directly, because its answer also depends on values in the document
// model. Both halves build their settings text with the same helper, which binds the namespace
// prefixes that the cases use.
constexpr const char* kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
constexpr const char* kWebRoot =
    "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/webSettings\tword/webSettings.xml";

// Copies the text into a shared, immutable byte vector, so the result stays valid after the string
// behind the view is gone.
doc::SideBytes bytes(std::string_view s) { return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end()); }

// Holds copies, so a case can be checked after the context and report of its run are destroyed.
struct Outcome {
    Status status;
    std::vector<ReportItem> items;
    NameSet consumed;
};

// The status alone is not enough: a conversion can succeed and still report an item, or succeed
// and leave a name unhandled. All three results are therefore copied out after the call.
Outcome run_settings(const doc::WordDocument& word) {
    worker::ExportReport report;
    WordToHwpContext ctx(word, report, initial_hwp_document());
    Outcome r;
    r.status = convert_settings_to_hwp(ctx);
    r.items = report.items;
    r.consumed = ctx.handled_names;
    return r;
}

// The extra attributes are put straight after the last fixed one, so they must begin with a space,
// as in " w:x=\"1\"". A prefix that is not bound on this root gives a namespace error instead of a
// yes or no from the cache check.
std::string settings_xml(std::string_view body, std::string_view root_attributes = "") {
    return std::string("<w:settings ") + kW +
           " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\""
           " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
           " xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:v=\"urn:schemas-microsoft-com:vml\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w15\"" +
           std::string(root_attributes) + ">" + std::string(body) + "</w:settings>";
}

TEST(ConvertSettings, NothingKept) {
    const Outcome r = run_settings(doc::new_word_document());
    EXPECT_TRUE(r.status.has_value());
    EXPECT_TRUE(r.items.empty());
    EXPECT_TRUE(r.consumed.empty());
}

TEST(ConvertSettings, Cases) {
    // The root carries an mc:Ignorable attribute and is still accepted as empty: it is a child
    // element, as in web_child, that makes web settings unmappable.
    const std::string empty_web = std::string("<w:webSettings ") + kW +
                                  " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                                  " mc:Ignorable=\"w\"/>";
    const std::string web_child = std::string("<w:webSettings ") + kW + "><w:optimizeForBrowser/></w:webSettings>";
    // "Company", with its TAB, takes 8 bytes, so 8 + 8,184 gives exactly 8,192. The next case adds
    // one byte to cross the limit.
    const std::string app_limit = "Company\t" + std::string(8'192 - 8, 'a');
    // This item comes with a successful status: application state that is left out is reported but
    // does not stop the export.
    const ReportItem template_item{"tressel:app.kept", "application-state", "excluded", "DOCUMENT_ONLY_APPLICATION_STATE"};
    const ReportItem cache_item{"tressel:settings.orig", "settings", "native-decomposed",
                                "MODELLED_SETTINGS_AND_DEFAULT_EDITOR_CACHE"};
    // A mapping gap shows twice: as this item, and as a status made of "EXPORT_MAPPER_GAP:" and
    // the same reason. Malformed or oversized data gives a plain error code and no item.
    auto blocked = [](std::string source, std::string kind, std::string reason) {
        return ReportItem{std::move(source), std::move(kind), "blocked", std::move(reason)};
    };
    // The consumed names are listed in the order in which the handled set is walked, since they
    // are compared as a vector.
    struct Case {
        const char* name;
        std::map<std::string, std::string> kept;
        std::string failure;  // empty: success
        std::vector<ReportItem> items;
        std::vector<std::string> consumed;
    };
    // A P line declares a part: its name, then its content type, parted by TABs and ended by a
    // newline. One case below appends an R line, which gives the part a relationship.
    const std::string manifest_web =
        "P\tword/webSettings.xml\tapplication/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml\n";
    // Some cases depend on two entries together. The web settings root is accepted when the web
    // settings themselves were accepted, and is a gap when it stands alone. A manifest that gives
    // the web settings a relationship fails with the web settings' own reason, yet the part is
    // already in the consumed list, so it was handled before the manifest was judged. A manifest
    // naming some other part succeeds but stays unconsumed.
    const Case cases[] = {
        {"empty web settings", {{"word/webSettings.xml", empty_web}}, "", {}, {"word/webSettings.xml"}},
        {"web settings with a child", {{"word/webSettings.xml", web_child}},
         "EXPORT_MAPPER_GAP:WEB_DOCUMENT_SETTING_MAPPING",
         {blocked("word/webSettings.xml", "settings", "WEB_DOCUMENT_SETTING_MAPPING")}, {}},
        {"web settings not XML", {{"word/webSettings.xml", "<w:webSettings"}}, "INVALID_CHART_XML", {}, {}},
        {"Company only", {{"tressel:app.kept", "Company\tACME\n"}}, "", {}, {"tressel:app.kept"}},
        {"Company and Template", {{"tressel:app.kept", "Company\tACME\nTemplate\tNormal\nScaleCrop\tfalse\n"}}, "",
         {template_item}, {"tressel:app.kept"}},
        {"ScaleCrop yes", {{"tressel:app.kept", "ScaleCrop\tyes\n"}}, "EXPORT_MAPPER_GAP:APPLICATION_METADATA_MAPPING",
         {blocked("tressel:app.kept", "metadata", "APPLICATION_METADATA_MAPPING")}, {}},
        {"Manager", {{"tressel:app.kept", "Manager\tX\n"}}, "EXPORT_MAPPER_GAP:APPLICATION_METADATA_MAPPING",
         {blocked("tressel:app.kept", "metadata", "APPLICATION_METADATA_MAPPING")}, {}},
        {"second Company", {{"tressel:app.kept", "Company\tA\nCompany\tB\n"}},
         "EXPORT_MAPPER_GAP:APPLICATION_METADATA_MAPPING",
         {blocked("tressel:app.kept", "metadata", "APPLICATION_METADATA_MAPPING")}, {}},
        {"line without TAB", {{"tressel:app.kept", "Company\n"}}, "INVALID_APPLICATION_METADATA", {}, {}},
        // No valid text is this long: the size rule passes and the value rule
        // refuses.
        {"8,192 bytes", {{"tressel:app.kept", app_limit}}, "EXPORT_MAPPER_GAP:APPLICATION_METADATA_MAPPING",
         {blocked("tressel:app.kept", "metadata", "APPLICATION_METADATA_MAPPING")}, {}},
        {"8,193 bytes", {{"tressel:app.kept", app_limit + "a"}}, "APPLICATION_METADATA_LIMIT", {}, {}},
        {"web root after accepted web settings",
         {{"word/webSettings.xml", empty_web}, {"tressel:unmodelled.roots", std::string(kWebRoot) + "\n"}}, "", {},
         {"tressel:unmodelled.roots", "word/webSettings.xml"}},
        {"web root alone", {{"tressel:unmodelled.roots", std::string(kWebRoot) + "\n"}},
         "EXPORT_MAPPER_GAP:UNMODELLED_ROOT_RELATIONSHIP_MAPPING",
         {blocked("tressel:unmodelled.roots", "metadata", "UNMODELLED_ROOT_RELATIONSHIP_MAPPING")}, {}},
        {"bare settings", {{"tressel:settings.orig", settings_xml("")}}, "", {cache_item}, {"tressel:settings.orig"}},
        {"settings with an attribute", {{"tressel:settings.orig", settings_xml("", " w:x=\"1\"")}},
         "EXPORT_MAPPER_GAP:SOURCE_SETTING_CACHE_MAPPING",
         {blocked("tressel:settings.orig", "settings", "SOURCE_SETTING_CACHE_MAPPING")}, {}},
        {"manifest of the web settings",
         {{"word/webSettings.xml", empty_web}, {"tressel:embedded.parts", manifest_web}}, "", {},
         {"tressel:embedded.parts", "word/webSettings.xml"}},
        {"manifest gives web settings a relationship",
         {{"word/webSettings.xml", empty_web},
          {"tressel:embedded.parts", manifest_web + "R\tword/webSettings.xml\trId1\tt\tword/x.bin\tI\n"}},
         "EXPORT_MAPPER_GAP:WEB_DOCUMENT_SETTING_MAPPING",
         {blocked("word/webSettings.xml", "settings", "WEB_DOCUMENT_SETTING_MAPPING")}, {"word/webSettings.xml"}},
        {"manifest with another part left",
         {{"tressel:embedded.parts", "P\tword/charts/chart1.xml\tapplication/xml\n"}}, "", {}, {}},
    };
    for (const Case& c : cases) {
        doc::WordDocument word = doc::new_word_document();
        // The map key is the side data name itself, so a case can hold several entries that the
        // conversion has to judge together.
        for (const auto& [key, text] : c.kept) word.side_data[key] = bytes(text);
        const Outcome r = run_settings(word);
        // The error text is read only when there is no value, because a successful status has no
        // error to read.
        if (c.failure.empty()) EXPECT_TRUE(r.status.has_value()) << c.name << ": " << (r.status ? "" : r.status.error());
        else EXPECT_EQ(r.status ? std::string("success") : r.status.error(), c.failure) << c.name;
        // Items are compared whole and in report order, so an extra item fails the case as surely
        // as a missing one.
        EXPECT_EQ(r.items, c.items) << c.name;
        EXPECT_EQ(std::vector<std::string>(r.consumed.begin(), r.consumed.end()), c.consumed) << c.name;
    }
}

// The check has three outcomes: true when the content is recognised and agrees with the model,
// false when it is not, and an error when the XML cannot be read. The table covers the first two
// and the lines after it the third.
TEST(CheckSettingsCache, Cases) {
    struct Case {
        const char* name;
        std::string xml;
        bool expected;
        // Changes the model before the check. Left empty, the XML is compared with a new document
        // as it stands.
        std::function<void(doc::WordDocument&)> set = {};
    };
    // This is the uri value expected on the compatibility setting. It is not the namespace bound
    // to the w15 prefix, which goes on with /2012/wordml.
    const std::string w15 = "http://schemas.microsoft.com/office/word";
    // Many cases come in pairs that differ in one thing, to show which rule decides. Tab stops are
    // in twentieths of a point: 720 / 20 = 36 pt agrees with a model of 36, while 35.5 pt would
    // need 710. An element that is accepted once is refused when repeated, even with the same
    // value. An attribute value may have 512 bytes but not 513. Character data is refused, whether
    // plain text or an entity reference.
    const Case cases[] = {
        {"bare root", settings_xml(""), true},
        {"root of another name", std::string("<w:other ") + kW + "/>", false},
        {"root in no namespace", "<settings/>", false},
        {"zoom and proof state",
         settings_xml("<w:zoom w:percent=\"120\"/><w:proofState w:spelling=\"clean\" w:grammar=\"dirty\"/>"), true},
        {"proof state other value", settings_xml("<w:proofState w:spelling=\"bad\"/>"), false},
        {"tab stop 720 at 36 pt", settings_xml("<w:defaultTabStop w:val=\"720\"/>"), true,
         [](auto& d) { d.settings.default_tab_stop = 36; }},
        {"tab stop 720 at 35.5 pt", settings_xml("<w:defaultTabStop w:val=\"720\"/>"), false,
         [](auto& d) { d.settings.default_tab_stop = 35.5f; }},
        {"rsid of 8 digits", settings_xml("<w:rsids><w:rsidRoot w:val=\"00A1B2C3\"/><w:rsid w:val=\"0012abcd\"/></w:rsids>"),
         true},
        {"rsid of 7 digits", settings_xml("<w:rsids><w:rsid w:val=\"0012abc\"/></w:rsids>"), false},
        {"w15 docId", settings_xml("<w15:docId w15:val=\"{1A2B-3C}\"/>"), true},
        {"w docId", settings_xml("<w:docId w:val=\"{1A2B}\"/>"), false},
        {"compatibility mode 15",
         settings_xml("<w:compat><w:useFELayout/><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"" + w15 +
                      "\" w:val=\"15\"/></w:compat>"),
         true},
        {"compatibility mode 14",
         settings_xml("<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"" + w15 +
                      "\" w:val=\"14\"/></w:compat>"),
         false},
        {"math defaults",
         settings_xml("<m:mathPr><m:mathFont m:val=\"Cambria Math\"/><m:brkBin m:val=\"before\"/>"
                      "<m:smallFrac m:val=\"0\"/><m:dispDef/><m:wrapIndent m:val=\"1440\"/></m:mathPr>"),
         true},
        {"math font other", settings_xml("<m:mathPr><m:mathFont m:val=\"Arial\"/></m:mathPr>"), false},
        {"shape defaults",
         settings_xml("<w:shapeDefaults><o:shapedefaults v:ext=\"edit\" spidmax=\"2049\"/>"
                      "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1,2\"/></o:shapelayout>"
                      "</w:shapeDefaults>"),
         true},
        {"idmap with a semicolon",
         settings_xml("<w:shapeDefaults><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1;2\"/>"
                      "</o:shapelayout></w:shapeDefaults>"),
         false},
        {"second doNotAutoCompressPictures",
         settings_xml("<w:doNotAutoCompressPictures/><w:doNotAutoCompressPictures/>"), false,
         [](auto& d) { d.settings.do_not_auto_compress_pictures = true; }},
        {"doNotAutoCompressPictures once", settings_xml("<w:doNotAutoCompressPictures/>"), true,
         [](auto& d) { d.settings.do_not_auto_compress_pictures = true; }},
        {"doNotAutoCompressPictures not in the model", settings_xml("<w:doNotAutoCompressPictures/>"), false},
        {"displayBackgroundShape with a page background", settings_xml("<w:displayBackgroundShape/>"), true,
         [](auto& d) {
             // Both the flag and the colour are needed: with the flag alone, in the last of these
             // background cases, the same XML is refused.
             d.settings.display_background_shape = true;
             d.settings.background_color = doc::Rgb{0xFF, 0xF0, 0xE0};
         }},
        {"second displayBackgroundShape", settings_xml("<w:displayBackgroundShape/><w:displayBackgroundShape/>"), false,
         [](auto& d) {
             // The model is the one that accepts a single element, so the repetition is the only
             // cause of the refusal.
             d.settings.display_background_shape = true;
             d.settings.background_color = doc::Rgb{0xFF, 0xF0, 0xE0};
         }},
        {"displayBackgroundShape without a page background", settings_xml("<w:displayBackgroundShape/>"), false,
         [](auto& d) { d.settings.display_background_shape = true; }},
        {"second footnotePr", settings_xml("<w:footnotePr/><w:footnotePr/>"), false},
        {"footnote format lowerRoman",
         settings_xml("<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/></w:footnotePr>"), true,
         [](auto& d) { d.settings.footnote_pr.num_fmt = doc::NumFmt::LowerRoman; }},
        {"footnote format other", settings_xml("<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/></w:footnotePr>"), false,
         [](auto& d) { d.settings.footnote_pr.num_fmt = doc::NumFmt::Decimal; }},
        {"second footnote numFmt",
         settings_xml("<w:footnotePr><w:numFmt w:val=\"decimal\"/><w:numFmt w:val=\"decimal\"/></w:footnotePr>"),
         false, [](auto& d) { d.settings.footnote_pr.num_fmt = doc::NumFmt::Decimal; }},
        {"trackRevisions", settings_xml("<w:trackRevisions/>"), false},
        {"value of 513 bytes", settings_xml("<w:zoom w:val=\"" + std::string(513, 'a') + "\"/>"), false},
        {"value of 512 bytes", settings_xml("<w:zoom w:val=\"" + std::string(512, 'a') + "\"/>"), true},
        {"text", settings_xml("<w:zoom/>x"), false},
        {"entity reference", settings_xml("&amp;"), false},
    };
    for (const Case& c : cases) {
        doc::WordDocument word = doc::new_word_document();
        // Calling an empty std::function throws, so cases without a change have to skip it.
        if (c.set) c.set(word);
        const auto got = check_settings_cache(c.xml, word);
        // An assertion, since the next line reads the value. A parse error here ends the whole
        // test, not just this case.
        ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
        EXPECT_EQ(*got, c.expected) << c.name;
    }
    // An unfinished tag is an error and not a plain false, so callers can tell unreadable data
    // from settings they cannot map.
    EXPECT_EQ(check_settings_cache("<w:settings", doc::new_word_document()).error(), "INVALID_CHART_XML");
    // The XML is well formed but the prefix q is bound nowhere, which has an error code of its
    // own.
    EXPECT_EQ(check_settings_cache(settings_xml("<w:zoom q:val=\"1\"/>"), doc::new_word_document()).error(),
              "INVALID_CHART_XML_NAMESPACE");
}

}  // namespace
}  // namespace mirn::word_to_hwp
