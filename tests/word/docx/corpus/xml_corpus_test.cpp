// Every XML part of the DOCX corpus read into the element tree, written back
// with the known prefixes declared on its root, checked by xmllint and read
// again.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/namespaces.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "platform/zip_reader.h"
#include "support/temp_dir.h"
#include "support/xml_roundtrip.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// The corpus sits next to the checkout unless DREL_CORPUS_DIR names another place.
fs::path docx_dir() {
    // An empty variable is treated as unset; taken as a path it would give plain `docx`, relative
    // to the working directory.
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return fs::path(env) / "docx";
    return fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

// `file` is the document's name without its extension, the form the set of Strict names below
// uses. `name` is the path inside the archive.
struct Part {
    std::string file;
    std::string name;
    std::string bytes;
};

// Gathers the XML and relationship parts of every document in memory. The function returns a
// value, so it cannot use ASSERT macros: a broken archive or entry is recorded as a failure and
// skipped, and the rest are still returned.
std::vector<Part> corpus_parts() {
    std::vector<Part> parts;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    // Directory iteration has no set order; sorting keeps the failure messages and printed lines
    // the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                  std::istreambuf_iterator<char>());
        auto zip = drel::platform::ZipArchive::open(bytes);
        EXPECT_TRUE(zip) << f;
        if (!zip) continue;
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            std::string name = zip->entry_name(i);
            if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
            auto text = zip->read_string(i);
            EXPECT_TRUE(text) << f << " " << name;
            if (text) parts.push_back(Part{f.stem().string(), name, std::move(*text)});
        }
    }
    return parts;
}

// True when xmllint exits with 0. Its messages are appended to `diagnostics`, so the caller starts
// with an empty string.
bool xmllint_ok(const std::string& text, std::string& diagnostics) {
    const fs::path tmp = ::drel::testing::temp_root() / ("docx_xml_corpus_" + std::to_string(::getpid()) + ".xml");
    {
        // The inner block closes the stream, so the whole text is on disk before xmllint reads it.
        std::ofstream out(tmp, std::ios::binary);
        out << text;
    }
    const std::string cmd = "xmllint --noout '" + tmp.string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) diagnostics += buf;
    // `pclose` gives the wait status, which is 0 only for a normal exit with code 0, so a shell
    // that cannot find xmllint counts as a failure too.
    const int rc = ::pclose(p);
    fs::remove(tmp);
    return rc == 0;
}

class DocxXmlCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (docx_dir().empty() || !fs::is_directory(docx_dir())) GTEST_SKIP() << "no DOCX corpus at " << docx_dir();
    }
};

TEST_F(DocxXmlCorpus, EveryPartReads) {
    const auto parts = corpus_parts();
    size_t bom = 0;
    for (const auto& p : parts) {
        // Counts parts that start with a UTF-8 byte order mark. The mark stays in the bytes, so
        // the reader has to cope with it.
        if (p.bytes.starts_with("\xEF\xBB\xBF")) ++bom;
        auto r = read_xml_limited(p.bytes);
        EXPECT_TRUE(r) << p.file << " " << p.name << ": " << (r ? "" : fmt_docx_error(r.error()));
    }
    // The exact counts are tied to the corpus. Adding or removing a document means updating them
    // together with those of the last test, where 602 written and 21 unknown roots make up the
    // same 623.
    EXPECT_EQ(parts.size(), 623u);
    EXPECT_EQ(bom, 39u);
}

TEST_F(DocxXmlCorpus, StrictDocumentsReadAsTransitional) {
    const std::set<std::string> strict = {"mammoth__strict-ooxml", "oxmlsdk__chart-2d-column-strict",
                                          "oxmlsdk__wordart-text-effects-strict"};
    size_t seen = 0, charts = 0;
    for (const auto& p : corpus_parts()) {
        // The prefix ends in `chart`, so other parts of that folder, such as one named
        // `style1.xml`, are passed over.
        if (strict.contains(p.file) && p.name.starts_with("word/charts/chart")) {
            ++charts;
            auto r = read_xml_limited(p.bytes);
            ASSERT_TRUE(r) << p.file << " " << p.name;
            // The expected names carry the usual `c:` and `w:` prefixes, which shows that lookups
            // by these names work on Strict documents as well.
            EXPECT_EQ(r->name, "c:chartSpace") << p.name;
            EXPECT_NE(xml_find_child(*r, "c:chart"), nullptr) << p.name;
        }
        if (!strict.contains(p.file) || p.name != "word/document.xml") continue;
        ++seen;
        auto r = read_xml_limited(p.bytes);
        ASSERT_TRUE(r) << p.file;
        EXPECT_EQ(r->name, "w:document") << p.file;
        EXPECT_NE(xml_find_child(*r, "w:body"), nullptr) << p.file;
    }
    // One main document for each name in the set, so a Strict file missing from the corpus shows
    // here.
    EXPECT_EQ(seen, 3u);
    EXPECT_EQ(charts, 3u);
}

TEST_F(DocxXmlCorpus, WrittenPartsPassXmllintAndReadBackTheSame) {
    size_t written = 0, unknown_roots = 0;
    for (const auto& p : corpus_parts()) {
        auto first = read_xml_limited(p.bytes);
        ASSERT_TRUE(first) << p.file << " " << p.name;
        const std::string where = p.file + " " + p.name;
        // A root name starting with `?:` marks an element the writer puts out as an empty string,
        // so there is nothing to lint or read back.
        if (first->name.starts_with("?:")) {
            ++unknown_roots;
            EXPECT_EQ(xml_outer_xml(*first), "") << where;
            std::printf("%-45s %-40s root %s: nothing written\n", p.file.c_str(), p.name.c_str(),
                        std::string(first->name.view()).c_str());
            continue;
        }
        ++written;
        // The tree's names use fixed prefixes, so the root must declare them or the text could not
        // be read with its namespaces again.
        const std::string text = testing::write_with_declarations(*first, {KNOWN_NAMESPACES, PACKAGE_NAMESPACES});
        std::string diagnostics;
        EXPECT_TRUE(xmllint_ok(text, diagnostics)) << where << "\n" << diagnostics.substr(0, 2000);
        auto again = read_xml_limited(text);
        ASSERT_TRUE(again) << where << ": " << fmt_docx_error(again.error());
        std::string dropped;
        // Both sides are reduced to their written form before comparing. What the writer leaves
        // out of the first tree is therefore no mismatch; it is listed in `dropped` and printed.
        const XmlElement expect = testing::written_form(*first, &dropped);
        EXPECT_TRUE(testing::written_form(*again) == expect) << where;
        if (!dropped.empty()) std::printf("%-45s %-40s dropped: %s\n", p.file.c_str(), p.name.c_str(), dropped.c_str());
    }
    // The three Strict chart parts read as chart spaces and are written like the others.
    EXPECT_EQ(written, 602u);
    EXPECT_EQ(unknown_roots, 21u);
}

}  // namespace
}  // namespace tressel::docx
