// The content control reader over the DOCX corpus: every `w:sdtPr` of every
// XML part reads, known files give their kinds, check-box glyphs and fonts,
// date and drop-down list, and all kept markup is well-formed (xmllint).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "docx/read/props/content_control.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "support/docx_corpus.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
namespace cc = doc::cc;

// Collects the content controls of all corpus packages into one flat list and checks that list in
// several passes: counts per file, kinds within one file, the details of single controls, and last
// the markup kept as text. corpus_controls does the reading, and each Found keeps the file stem
// for grouping. The passes run from cheap comparisons to an external tool, so a machine without
// xmllint still gets the earlier checks. The expected numbers are tied to the present corpus files
// and change with them.
struct Found {
    std::string file;
    std::string where;
    doc::ContentControl control;
};

std::vector<Found> corpus_controls() {
    std::vector<Found> out;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        if (!zip) continue;
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            // Relationship parts end in ".rels" and are left out by this test.
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            auto root = text ? read_xml_limited(*text) : std::expected<XmlElement, DocxError>{};
            // A default-constructed std::expected holds a value, so when the text could not be
            // read, root looks like a success with an empty element. Testing text as well is what
            // skips that entry.
            if (!text || !root) continue;
            testing::each_element(*root, [&](const XmlElement& e) {
                if (e.name == "w:sdtPr")
                    out.push_back({file.stem().string(), file.stem().string() + " " + name,
                                   read_content_control(&e, false)});
            });
        }
    }
    return out;
}

// The names are picked by the variant's index, so they must stand in the order of its
// alternatives: index 2 is "check box", index 6 "picture". The table has ten entries, and a new
// alternative needs a name here or the lookup runs past the end.
const char* kind_name(const doc::ContentControlKind& k) {
    static constexpr const char* names[] = {"rich text", "text",    "check box", "combo box", "drop-down",
                                            "date",      "picture", "gallery",   "repeating", "repeating item"};
    return names[k.index()];
}

class ContentControlCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running; without it an absent corpus would fail
        // the comparison of counts.
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    }
};

TEST_F(ContentControlCorpus, EveryControlReads) {
    const std::vector<Found> found = corpus_controls();
    std::map<std::string, size_t> per_file;
    for (const Found& f : found) ++per_file[f.file];
    // The whole map is compared, so a control found in a sixth file fails just as a wrong count
    // does. Files without controls have no key.
    EXPECT_EQ(per_file, (std::map<std::string, size_t>{{"docx4j__realdoc-getting-started-toc", 2},
                                                       {"oxmlsdk__complex01-everything", 33},
                                                       {"oxmlsdk__coverpage-sdt-textbox", 5},
                                                       {"pandoc__nested_sdt", 2},
                                                       {"pandoc__sdt_elements", 1}}));

    std::map<std::string, size_t> kinds;
    for (const Found& f : found) {
        if (f.file != "oxmlsdk__complex01-everything") continue;
        ++kinds[kind_name(f.control.kind)];
        if (const auto* box = std::get_if<cc::CheckBox>(&f.control.kind)) {
            EXPECT_EQ(*box, (cc::CheckBox{false, U'\u2612', "Arial Unicode MS", U'\u2610', "Arial Unicode MS"}));
        }
    }
    // The six counts add up to 33, the number expected for this file above, so each of its
    // controls is accounted for.
    EXPECT_EQ(kinds, (std::map<std::string, size_t>{{"text", 16},
                                                    {"picture", 2},
                                                    {"combo box", 2},
                                                    {"gallery", 3},
                                                    {"check box", 2},
                                                    {"rich text", 8}}));

    size_t dates = 0, drop_downs = 0;
    for (const Found& f : found) {
        if (const auto* d = std::get_if<cc::Date>(&f.control.kind)) {
            ++dates;
            EXPECT_EQ(f.file, "oxmlsdk__coverpage-sdt-textbox");
            EXPECT_EQ(*d, (cc::Date{"2007-11-01T00:00:00Z", "M/d/yyyy", "en-US", "gregorian", "dateTime"}));
            EXPECT_EQ(f.control.title, "Date");
            EXPECT_EQ(f.control.placeholder, "F43FF3743C8D45C3AD156C4F88BF50CB");
            // Stops the test before extra[0] is read from an empty list.
            ASSERT_EQ(f.control.extra.size(), 1u);
            EXPECT_TRUE(f.control.extra[0].starts_with("<w:dataBinding ")) << f.control.extra[0];
        }
        if (const auto* d = std::get_if<cc::DropDown>(&f.control.kind)) {
            ++drop_downs;
            EXPECT_EQ(f.file, "pandoc__sdt_elements");
            ASSERT_EQ(d->items.size(), 34u);
            EXPECT_EQ(d->items[0], (doc::ListItem{"", "Select content type"}));
            // Index 33 is the last of the 34 items. The text is compared with its entities already
            // decoded, as an XML attribute cannot hold a bare "<".
            EXPECT_EQ(d->items[33], (doc::ListItem{"<pending>", "<pending>"}));
            // Control ids can be negative, so they have to be read as signed numbers.
            EXPECT_EQ(f.control.id, -591555100);
            EXPECT_EQ(f.control.tag, "Content type");
        }
    }
    // The checks inside the loop run only when such a control turns up; these two counts make sure
    // that each did, exactly once.
    EXPECT_EQ(dates, 1u);
    EXPECT_EQ(drop_downs, 1u);

    // Each kept text is one element that reads back on its own.
    std::vector<std::string> kept;
    for (const Found& f : found) {
        if (!f.control.rpr_xml.empty()) kept.push_back(f.control.rpr_xml);
        for (const std::string& x : f.control.extra) kept.push_back(x);
    }
    // A lower bound, so that the xmllint pass below cannot succeed on next to nothing.
    EXPECT_GT(kept.size(), 20u);
    std::string declarations;
    // The kept pieces use prefixes such as w: that were declared on their part's root. The wrapper
    // element declares them again, or xmllint would report them as unbound.
    write_xml_attributes(declarations, root_namespace_attrs());
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    std::string dir_name = "drel_sdt_corpus_";
    // The process id keeps test runs at the same time out of each other's directory.
    dir_name += std::to_string(::getpid());
    const fs::path dir = ::drel::testing::temp_root() / dir_name;
    fs::create_directories(dir);
    std::string files;
    for (size_t i = 0; i < kept.size(); ++i) {
        const fs::path p = dir / fmt::format("{}.xml", i);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before xmllint reads it.
        std::ofstream(p, std::ios::binary) << "<kept" << declarations << ">" << kept[i] << "</kept>";
        files += fmt::format(" {}", p.string());
    }
    int status = 0;
    const std::string complaints = testing::command_output("xmllint --noout" + files + " 2>&1", status);
    // Removed before the checks, so the directory goes away when they fail too; the messages are
    // already in the string.
    fs::remove_all(dir);
    EXPECT_EQ(status, 0) << complaints;
    // xmllint can print a complaint and still exit with 0, so silence is required as well.
    EXPECT_EQ(complaints, "");
}

}  // namespace
}  // namespace tressel::docx
