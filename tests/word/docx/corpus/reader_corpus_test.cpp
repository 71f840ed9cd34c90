// The DOCX reader over the whole corpus: every file reads; the theme colours
// are those of the theme's colour scheme; the style sheet holds every
// `w:style` of the styles part in order (before the quick styles it adds);
// the kept parts are the parts the model does not hold, each with its
// declared content type, and every root the model does not hold is kept.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/embedded_parts.h"
#include "docx/package.h"
#include "docx/read/reader.h"
#include "docx/values.h"
#include "support/docx_corpus.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Runs the DOCX reader on each corpus file and checks its result against a second walk over the
// same bytes. That walk opens the package again, follows the relationships from the package to the
// main part and on to theme and styles, and sets the raw XML beside the model. Small helpers load
// a file and pick relationships by the last segment of their type. The fixture skips its tests
// when the corpus directory is absent. The last test gives the reader a file of another format and
// expects the zip error.
std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes what follows the last slash, so a type ending in `/relationships/styles` gives `styles`
// whatever namespace stands before it; a type without a slash comes back whole. The view points
// into `r.rel_type` and must not outlive the relationship.
std::string_view kind_of(const Relationship& r) {
    const size_t slash = r.rel_type.rfind('/');
    return std::string_view(r.rel_type).substr(slash == std::string::npos ? 0 : slash + 1);
}

// The first match in list order wins, and null means there is none. External relationships are
// passed over because their target is not a part of the package. The result points into `rels`, so
// the vector must stay alive and unchanged while it is used.
const Relationship* first_of_kind(const std::vector<Relationship>& rels, std::string_view kind) {
    for (const Relationship& r : rels)
        if (!r.external && kind_of(r) == kind) return &r;
    return nullptr;
}

class ReaderCorpus : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the bodies need not check the directory
    // themselves.
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    }
};

TEST_F(ReaderCorpus, EveryFileReadsWithItsThemeStylesAndKeptParts) {
    const auto files = testing::docx_corpus_files();
    // Pins the corpus size, so a partly filled directory cannot pass by looping over fewer files.
    // Adding a document means changing this number.
    EXPECT_EQ(files.size(), 35u);
    size_t kept_total = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = file_bytes(file);
        // ASSERT is used where later lines dereference the value, and it ends the whole test:
        // files after the failing one are then not looked at.
        ReadReport report;
        const auto doc = read_docx_with_report(bytes, report);
        ASSERT_TRUE(doc) << fmt_docx_error(doc.error());

        const auto parts = open_package(bytes);
        ASSERT_TRUE(parts);
        const ContentTypes types = read_content_types(*parts);
        // The empty name asks for the relationships of the package itself; those of the main part
        // are read by its part name below.
        const auto package_rels = read_relationships(*parts, "");
        const Relationship* main = first_of_kind(package_rels, "officeDocument");
        ASSERT_TRUE(main);
        const auto main_rels = read_relationships(*parts, main->target);

        // Colours of the colour scheme.
        if (const Relationship* theme = first_of_kind(main_rels, "theme")) {
            const auto root = read_part_xml(*parts, theme->target);
            ASSERT_TRUE(root && *root);
            const XmlElement* elements = xml_find_child(**root, "a:themeElements");
            const XmlElement* scheme = elements ? xml_find_child(*elements, "a:clrScheme") : nullptr;
            ASSERT_TRUE(scheme);
            // The order here is the index order of `theme_colors`: `a:dk1` is 0, `a:accent1` is 4
            // and `a:folHlink` is 11. Reordering the names would compare colours with the wrong
            // slots.
            const char* slots[] = {"a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",     "a:accent1", "a:accent2",
                                   "a:accent3", "a:accent4", "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};
            // Must stop on a mismatch, since the loop below indexes up to 11.
            ASSERT_EQ(doc->settings.theme_colors.size(), 12u);
            for (size_t i = 0; i < 12; ++i) {
                const XmlElement* slot = xml_find_child(*scheme, slots[i]);
                ASSERT_TRUE(slot) << slots[i];
                const XmlElement* srgb = xml_find_child(*slot, "a:srgbClr");
                const XmlElement* sys = xml_find_child(*slot, "a:sysClr");
                // A slot holds either a plain colour or a system colour, whose `lastClr` gives the
                // value to compare: `lastClr="000000"` is expected as 0, 0, 0. A slot with neither
                // gives no text and fails on the next line.
                const auto text = srgb ? xml_attr(*srgb, "val") : sys ? xml_attr(*sys, "lastClr") : std::nullopt;
                ASSERT_TRUE(text) << slots[i];
                const auto rgb = parse_hex_rgb(*text);
                ASSERT_TRUE(rgb);
                EXPECT_EQ(doc->settings.theme_colors[i], (doc::Rgb{rgb->red, rgb->green, rgb->blue})) << slots[i];
            }
        }

        // Styles in document order, then the quick styles.
        if (const Relationship* styles = first_of_kind(main_rels, "styles")) {
            const auto root = read_part_xml(*parts, styles->target);
            ASSERT_TRUE(root && *root);
            std::vector<std::string> ids;
            // A style without an id is entered as an empty string and not skipped, so that index i
            // here and in the model mean the same style.
            for (const XmlNode& n : (*root)->children)
                if (const XmlElement* e = n.element(); e && e->name == "w:style")
                    ids.emplace_back(xml_attr(*e, "w:styleId").value_or(""));
            const auto& read = doc->styles.styles();
            // More styles than in the part are allowed, as the reader may add some; fewer would
            // put `read[i]` out of range below.
            ASSERT_GE(read.size(), ids.size());
            for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(read[i].id, ids[i]) << i;
            // Added quick styles never repeat an id of the part.
            const std::set<std::string> written(ids.begin(), ids.end());
            for (size_t i = ids.size(); i < read.size(); ++i) EXPECT_FALSE(written.contains(read[i].id)) << read[i].id;
        }

        // Kept parts: present, with their declared type, never a part the
        // model holds; every unmodelled root kept.
        std::set<std::string> modelled = {main->target};
        // The names come from relationship targets and not from fixed paths, because a package is
        // free to name its parts.
        for (const Relationship& r : main_rels)
            for (const char* kind : {"styles", "numbering", "settings", "theme", "footnotes", "endnotes", "comments",
                                     "header", "footer"})
                if (!r.external && kind_of(r) == kind) modelled.insert(r.target);
        for (const Relationship& r : package_rels)
            for (const char* kind : {"core-properties", "extended-properties", "custom-properties"})
                if (!r.external && kind_of(r) == kind) modelled.insert(r.target);
        // Without this entry the manifest stays empty and the loop over it checks nothing for the
        // file.
        const auto it = doc->side_data.find(std::string(kEmbeddedPartsKey));
        EmbeddedPartsManifest manifest;
        if (it != doc->side_data.end())
            manifest = parse_embedded_parts_manifest(std::string_view(reinterpret_cast<const char*>(it->second->data()), it->second->size()));
        // Each kept part appears twice: in the manifest with its content type, and in `side_data`
        // under its own part name with its bytes.
        for (const auto& [name, entry] : manifest) {
            ASSERT_TRUE(parts->get(name)) << name;
            EXPECT_FALSE(modelled.contains(name)) << name;
            // A part without a declared type must have an empty one in the manifest.
            EXPECT_EQ(entry.content_type, content_type_of(types, name).value_or("")) << name;
            ASSERT_TRUE(doc->side_data.contains(name)) << name;
            EXPECT_TRUE(*doc->side_data.at(name) == *parts->get(name)) << name;
        }
        kept_total += manifest.size();
        // A root that is external, or whose target is not in the package, has no bytes to keep, so
        // it is passed over.
        auto expect_root = [&](const Relationship& r) {
            if (r.external || !parts->get(r.target)) return;
            EXPECT_TRUE(manifest.contains(r.target)) << "unkept root " << r.target;
        };
        // The other direction of the check: the loop above shows that what was kept belongs there,
        // this one that no root of these kinds was lost.
        for (const Relationship& r : main_rels) {
            const std::string_view k = kind_of(r);
            if (k == "webSettings" || k == "customXml" || k == "glossaryDocument" || k == "people" ||
                k == "commentsExtended" || k == "commentsIds" || k == "stylesWithEffects" || k == "fontTable")
                expect_root(r);
        }
        for (const Relationship& r : package_rels)
            if (kind_of(r) == "thumbnail" || kind_of(r) == "customXml") expect_root(r);
    }
    // If every manifest were empty, the loop over the entries would pass without having checked
    // one.
    EXPECT_GT(kept_total, 0u);
}

TEST_F(ReaderCorpus, HwpFileIsNotAZipPackage) {
    const fs::path dir = testing::docx_corpus_dir().parent_path() / "hwp5";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no HWP 5 corpus";
    fs::path first;
    // Directory order is unspecified, so the smallest path is taken to use the same file on each
    // run.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".hwp" && (first.empty() || e.path() < first)) first = e.path();
    ASSERT_FALSE(first.empty());
    const auto doc = read_docx(file_bytes(first));
    ASSERT_FALSE(doc);
    // Only the start of the message is fixed; the detail after the colon may vary.
    EXPECT_TRUE(fmt_docx_error(doc.error()).starts_with("not a valid zip package: ")) << fmt_docx_error(doc.error());
}

}  // namespace
}  // namespace tressel::docx
