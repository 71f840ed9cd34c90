// Document protection through the reader, the settings writer and the
// settings merge: an enforced protection is the model's, written back with
// its hashes as read; one that is not enforced stays in the kept part.
#include "docx/protection.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/package_readers.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "docx/write/settings_merge.h"
#include "platform/xml_wellformed.h"
#include "support/package_fixture.h"
#include "word/doc/document.h"

namespace tressel::docx {
namespace {

using testing::root_open;
using testing::word_package;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A protection with made-up hashes, attributes in no particular order.
constexpr std::string_view kHash = "c2VjcmV0LWhhc2gtdmFsdWU=";
// Differs from kHash, so that a swap of salt and hash would show. The tests also search the
// warnings for both texts.
constexpr std::string_view kSalt = "c2FsdC12YWx1ZQ==";
// w:edit and w:enforcement stand between the hash attributes on purpose: reading must pick them
// out and leave the others in the order they had.
const std::string kProtection =
    std::string(R"(<w:documentProtection w:saltValue=")") + std::string(kSalt) +
    R"(" w:edit="readOnly" w:spinCount="100000" w:enforcement="1" w:hashValue=")" + std::string(kHash) +
    R"(" w:algorithmName="SHA-512"/>)";
// The attributes of kProtection in document order, without the two that have fields of their own
// in the settings.
const Pairs kRead = {{"w:saltValue", std::string(kSalt)},
                     {"w:spinCount", "100000"},
                     {"w:hashValue", std::string(kHash)},
                     {"w:algorithmName", "SHA-512"}};
// The same protection as the writer puts it: edit and enforcement first, then algorithm, hash,
// salt and spin count, whatever order the model holds.
const std::string kWritten = std::string(R"(<w:documentProtection w:edit="readOnly" w:enforcement="1" )") +
                             R"(w:algorithmName="SHA-512" w:hashValue=")" + std::string(kHash) + R"(" w:saltValue=")" +
                             std::string(kSalt) + R"(" w:spinCount="100000"/>)";

// Builds the parts given to the reader and also the text expected from the merge, so the merge
// test can compare whole parts as strings.
std::string settings_part(std::string_view children) {
    return root_open("w:settings") + std::string(children) + "</w:settings>";
}

struct Read {
    doc::WordDocument doc;
    ReadReport report;
};

// Puts the children into the settings part of a package with one empty paragraph and reads it. A
// failed read is recorded and gives a default document; an ASSERT cannot stand here, since
// googletest allows it only in functions returning void.
Read read_with_settings(std::string_view children) {
    auto p = word_package("<w:p/>", {{"rId1", "settings", "settings.xml"}});
    p.add("word/settings.xml", settings_part(children));
    Read out;
    auto d = read_docx_with_report(p.zip(), out.report);
    EXPECT_TRUE(d.has_value());
    if (d) out.doc = std::move(*d);
    return out;
}

// Takes the settings part straight from the built parts, with no zip in between.
std::string written_settings(const doc::WordDocument& d) {
    WriteReport report;
    auto parts = build_docx_parts(d, DocxPackageKind::Document, report);
    EXPECT_TRUE(parts.has_value());
    if (!parts) return {};
    for (const auto& p : *parts)
        if (p.name == "word/settings.xml") return p.bytes;
    // The failure must be recorded here, because an empty text would satisfy a caller that checks
    // that no protection element was written.
    ADD_FAILURE() << "no settings part";
    return {};
}

// Moves on by one character after each match, so overlapping matches would count too; the tags
// searched for here cannot overlap.
size_t count(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Ties three results of one read together: what the model holds, whether the original part is kept
// beside it, and what is warned about.
TEST(DocumentProtection, ReadOnlyWhenEnforced) {
    struct Case {
        const char* name;
        std::string children;
        std::optional<std::string> edit;
        bool formatting;
        Pairs attributes;
        bool kept;                 // the settings part kept as read
        std::string warning;       // a warning the read gives, when not empty
    };
    // "1", "on" and "true" all enforce. An enforced protection without w:edit reads as "none", so
    // that the model can still tell it from no protection, which is an empty optional. When
    // enforcement is off or absent, the model stays empty, hashes included, and the part is kept.
    // An unknown attribute is dropped with a warning, and so is a second protection element.
    const Case cases[] = {
        {"read-only with hashes", kProtection, "readOnly", false, kRead, false, ""},
        {"comments, formatting, on/true words",
         R"(<w:documentProtection w:edit=" comments " w:formatting="true" w:enforcement="on"/>)", "comments", true, {},
         false, ""},
        {"formatting only: no edit restriction",
         R"(<w:documentProtection w:formatting="1" w:enforcement="1" w:hash="aGFzaA==" w:salt="c2FsdA=="/>)", "none",
         true, {{"w:hash", "aGFzaA=="}, {"w:salt", "c2FsdA=="}}, false, ""},
        {"formatting off", R"(<w:documentProtection w:edit="forms" w:formatting="0" w:enforcement="true"/>)", "forms",
         false, {}, false, ""},
        {"enforcement off", R"(<w:documentProtection w:edit="readOnly" w:enforcement="0" w:hashValue="aA=="/>)",
         std::nullopt, false, {}, true, ""},
        {"enforcement absent", R"(<w:documentProtection w:edit="readOnly"/>)", std::nullopt, false, {}, true, ""},
        {"an attribute of another name",
         R"(<w:documentProtection w:edit="readOnly" w:enforcement="1" w:unknownKey="a2V5"/>)", "readOnly", false, {},
         false, "document protection attribute not kept: w:unknownKey"},
        {"a second protection",
         R"(<w:documentProtection w:edit="comments" w:enforcement="1"/><w:documentProtection w:edit="readOnly" w:enforcement="1"/>)",
         "comments", false, {}, false, "a second document protection is not kept"},
        {"none", R"(<w:trackRevisions/>)", std::nullopt, false, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read_with_settings(c.children);
        const doc::DocumentSettings& s = r.doc.settings;
        EXPECT_EQ(s.protection_edit, c.edit);
        EXPECT_EQ(s.protection_formatting, c.formatting);
        EXPECT_EQ(s.protection_attributes, c.attributes);
        // The side data holds the original settings part under this key just for the rows whose
        // protection the model does not take over.
        EXPECT_EQ(r.doc.side_data.contains(std::string(kSettingsOrigKey)), c.kept);
        if (!c.warning.empty())
            EXPECT_TRUE(std::any_of(r.report.warnings.begin(), r.report.warnings.end(),
                                    [&](const std::string& w) { return w.find(c.warning) != std::string::npos; }))
                << c.warning;
        // Warnings name attributes, never their values.
        for (const std::string& w : r.report.warnings)
            for (std::string_view secret : {kHash, kSalt, std::string_view("a2V5")})
                EXPECT_EQ(w.find(secret), std::string::npos) << w;
    }
}

// Attributes without a prefix are stored under the w: name, in document order, so that the writer
// finds them by the names it knows. The settings root is read directly here, without a package
// around it.
TEST(DocumentProtection, UnprefixedHashNamesReadAsTheirWordForm) {
    doc::DocumentSettings s = doc::default_theme();
    ThemeContext ctx;
    const auto root = read_xml_limited(settings_part(
        R"(<w:documentProtection w:edit="trackedChanges" w:enforcement="1" spinCount="50" cryptProviderType="rsaAES"/>)"));
    ASSERT_TRUE(root);
    read_settings_root(*root, s, ctx, {});
    EXPECT_EQ(s.protection_edit, "trackedChanges");
    EXPECT_EQ(s.protection_attributes, (Pairs{{"w:spinCount", "50"}, {"w:cryptProviderType", "rsaAES"}}));
}

TEST(DocumentProtection, WrittenInSchemaPlaceWithHashesInFixedOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> edit;
        bool formatting;
        Pairs attributes;
        std::string expected;  // empty: no protection element
    };
    // "none" is the model's word for no edit restriction and is not written out. The hash
    // attributes come in the fixed order, so the four of the second row are rearranged; a repeated
    // name gives its first value and an unknown name is left out. With no edit value at all
    // nothing is written, even when formatting is set and hashes are present.
    const Case cases[] = {
        {"read-only with hashes", "readOnly", false, kRead, kWritten},
        {"formatting alone: no w:edit", "none", true,
         {{"w:salt", "cw=="}, {"w:cryptSpinCount", "9"}, {"w:algIdExt", "0"}, {"w:hash", "aA=="}},
         R"(<w:documentProtection w:formatting="1" w:enforcement="1" w:cryptSpinCount="9" w:algIdExt="0" )"
         R"(w:hash="aA==" w:salt="cw=="/>)"},
        {"first of a repeated name; other names left out", "comments", false,
         {{"w:hashValue", "Zmlyc3Q="}, {"w:other", "x"}, {"w:hashValue", "c2Vjb25k"}},
         R"(<w:documentProtection w:edit="comments" w:enforcement="1" w:hashValue="Zmlyc3Q="/>)"},
        {"markup in a value is escaped", "forms", false, {{"w:algorithmName", "a\"<&"}},
         R"(<w:documentProtection w:edit="forms" w:enforcement="1" w:algorithmName="a&quot;&lt;&amp;"/>)"},
        {"no edit restriction writes none", std::nullopt, true, kRead, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument d = doc::new_word_document();
        // Turned off so that the writer puts out w:doNotTrackMoves, the element that the check
        // below expects directly before the protection.
        d.settings.track_moves = false;
        d.settings.protection_edit = c.edit;
        d.settings.protection_formatting = c.formatting;
        d.settings.protection_attributes = c.attributes;
        const std::string part = written_settings(d);
        EXPECT_TRUE(drel::platform::xml_check_well_formed(part));
        if (c.expected.empty()) {
            EXPECT_EQ(part.find("documentProtection"), std::string::npos) << part;
            continue;
        }
        // Looking for the protection together with both neighbours proves its place in the
        // sequence, not just its presence.
        EXPECT_NE(part.find("<w:doNotTrackMoves/>" + c.expected + "<w:defaultTabStop "), std::string::npos) << part;
    }
}

// The generated part speaks for what the model holds, the kept part for the rest. An enforced
// protection in the kept part therefore follows the model, and goes when the model has none, while
// an unenforced one was never in the model and stays until the model brings its own.
TEST(DocumentProtection, MergedWithTheKeptSettingsOnce) {
    const std::string generated = settings_part(R"(<w:trackRevisions/>)" + kWritten + R"(<w:defaultTabStop w:val="720"/>)");
    const std::string generated_none = settings_part(R"(<w:defaultTabStop w:val="720"/>)");
    const std::string unenforced = R"(<w:documentProtection w:edit="readOnly" w:enforcement="0" w:hashValue="b2xk"/>)";
    const std::string enforced = R"(<w:documentProtection w:edit="comments" w:enforcement="1" w:hashValue="b2xk"/>)";
    struct Case {
        const char* name;
        std::string kept_children;
        const std::string* generated;
        std::string expected_children;
    };
    // In the first row the old protection sits between two elements unknown to the model; both
    // survive, and the generated elements land between them. In the row with two protections the
    // first, unenforced one is kept and the second dropped, so that one element at most is left.
    const Case cases[] = {
        {"an enforced one is replaced in place", "<w:proofState/>" + enforced + "<w:rsids/>", &generated,
         R"(<w:proofState/><w:trackRevisions/>)" + kWritten + R"(<w:defaultTabStop w:val="720"/><w:rsids/>)"},
        {"an enforced one goes when the model has none", "<w:proofState/>" + enforced, &generated_none,
         R"(<w:proofState/><w:defaultTabStop w:val="720"/>)"},
        {"an unenforced one stays when the model has none", "<w:proofState/>" + unenforced, &generated_none,
         "<w:proofState/>" + unenforced + R"(<w:defaultTabStop w:val="720"/>)"},
        {"an unenforced one gives way to the model's", "<w:proofState/>" + unenforced, &generated,
         R"(<w:proofState/><w:trackRevisions/>)" + kWritten + R"(<w:defaultTabStop w:val="720"/>)"},
        {"a second one goes", "<w:proofState/>" + unenforced + enforced, &generated_none,
         "<w:proofState/>" + unenforced + R"(<w:defaultTabStop w:val="720"/>)"},
        {"inserted at its schema place", R"(<w:proofState/><w:rsids/>)", &generated,
         R"(<w:proofState/><w:trackRevisions/>)" + kWritten + R"(<w:defaultTabStop w:val="720"/><w:rsids/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = settings_part(c.kept_children);
        const auto merged = merge_settings(kept, *c.generated);
        ASSERT_TRUE(merged);
        EXPECT_TRUE(drel::platform::xml_check_well_formed(*merged));
        EXPECT_EQ(*merged, settings_part(c.expected_children));
        EXPECT_LE(count(*merged, "<w:documentProtection"), 1u);
    }
}

// The same rule as the kept column above, asked of the function directly: an enforced protection
// with known attributes is fully modelled, but a missing or false enforcement is a reason to keep
// the part.
TEST(DocumentProtection, KeepVerdicts) {
    EXPECT_FALSE(has_unmodelled_settings(settings_part(kProtection)));
    EXPECT_TRUE(has_unmodelled_settings(settings_part(R"(<w:documentProtection w:edit="readOnly"/>)")));
    EXPECT_TRUE(has_unmodelled_settings(settings_part(R"(<w:documentProtection w:enforcement="false"/>)")));
}

TEST(DocumentProtection, RoundTrip) {
    struct Case {
        const char* name;
        std::string children;
    };
    const Case cases[] = {
        {"protection alone", kProtection},
        {"with kept settings", R"(<w:proofState w:spelling="clean"/>)" + kProtection + R"(<w:rsids><w:rsidRoot w:val="00AB12CD"/></w:rsids>)"},
        {"unenforced, kept as read",
         R"(<w:documentProtection w:edit="readOnly" w:enforcement="0" w:hashValue="b2xk"/><w:rsids/>)"},
        {"formatting only", R"(<w:documentProtection w:formatting="1" w:enforcement="1"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read first = read_with_settings(c.children);
        auto bytes = write_docx(first.doc);
        ASSERT_TRUE(bytes.has_value());
        ReadReport report;
        const auto again = read_docx_with_report(*bytes, report);
        ASSERT_TRUE(again.has_value());
        const doc::DocumentSettings& a = first.doc.settings;
        const doc::DocumentSettings& b = again->settings;
        EXPECT_EQ(a.protection_edit, b.protection_edit);
        EXPECT_EQ(a.protection_formatting, b.protection_formatting);
        // Read back in the written order, which is the fixed one.
        Pairs sorted = a.protection_attributes;
        // Sorts by place in the fixed list of names: salt, spin count, hash, algorithm becomes
        // algorithm, hash, salt, spin count. The first read keeps the document's order and the
        // second sees the written one, so the two lists can be compared only after this.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) {
            auto at = [](const std::string& n) {
                return std::find(kProtectionHashAttributes.begin(), kProtectionHashAttributes.end(), n) -
                       kProtectionHashAttributes.begin();
            };
            return at(x.first) < at(y.first);
        });
        EXPECT_EQ(sorted, b.protection_attributes);
        const std::string settings = written_settings(first.doc);
        // One element in each case, whether it comes from the model or, for the unenforced row,
        // from the kept part.
        EXPECT_EQ(count(settings, "<w:documentProtection"), 1u) << settings;
        // A second write gives the same part.
        EXPECT_EQ(written_settings(*again), settings);
    }
}

}  // namespace
}  // namespace tressel::docx
