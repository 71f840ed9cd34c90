// Every DOCX of the corpus opened as a package and checked against an
// independent listing (python3 zipfile: names, sizes, CRC-32 of the bytes),
// its content types and relationship targets resolved, written again and
// checked by unzip -t, reopened, and its VML graphic data checked.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/gfxdata.h"
#include "docx/package.h"
#include "docx/read/story/xml_templates.h"
#include "platform/xml_reader.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "support/gfxdata_fixture.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// The corpus sits next to the checkout unless DREL_CORPUS_DIR names another place.
fs::path docx_dir() {
    // An environment variable that is set but empty counts as unset, so the path next to the
    // checkout is used.
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return fs::path(env) / "docx";
    return fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    // Directory iteration has no fixed order. Sorting makes the logs repeatable and fixes which
    // graphic data value comes first, and that one is the base of the break checks below.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects standard output only; a command that also wants its errors must redirect them itself.
// The status is the raw value of pclose and stays untouched when popen fails, so callers set it
// beforehand.
std::string run(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

// For each file: name -> "size crc" of every file entry as python's zipfile
// sees it (folder entries left out), the later of two equal names winning.
// One python run for all files.
std::map<std::string, std::map<std::string, std::string>> python_listing(const std::vector<fs::path>& files) {
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's script.
    const fs::path script = ::drel::testing::temp_root() / ("docx_zip_listing_" + std::to_string(::getpid()) + ".py");
    {
        // The inner scope closes the stream, so the whole script is on disk before python reads
        // it.
        std::ofstream out(script);
        // Leading slashes are stripped from the names so that they match the part names on our
        // side. Size and CRC come from the unpacked bytes, not from the archive's directory
        // fields.
        out << "import sys,zipfile,zlib\n"
               "for f in sys.argv[1:]:\n"
               "  z=zipfile.ZipFile(f)\n"
               "  for i in z.infolist():\n"
               "    if i.is_dir(): continue\n"
               "    d=z.read(i)\n"
               "    sys.stdout.write('%s\\t%s\\t%d %08x\\n'%(f,i.filename.lstrip('/'),len(d),zlib.crc32(d)))\n";
    }
    std::string cmd = "python3 '" + script.string() + "'";
    // The script prints each path back as it was given, so f.string() is also the key under which
    // a caller finds its file in the result.
    for (const fs::path& f : files) cmd += " '" + f.string() + "'";
    const std::string out = run(cmd);
    fs::remove(script);
    std::map<std::string, std::map<std::string, std::string>> listing;
    size_t start = 0;
    while (start < out.size()) {
        const size_t lf = out.find('\n', start);
        const std::string line = out.substr(start, lf - start);
        // A last line without a line feed still counts: substr takes the rest of the text and
        // start moves to the end, which stops the loop.
        start = lf == std::string::npos ? out.size() : lf + 1;
        const size_t t1 = line.find('\t');
        // A missing first tab is passed on as npos, so the one test of t2 below covers both tabs.
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        // The line "a.docx, tab, word/document.xml, tab, 12 0000abcd" sets
        // listing["a.docx"]["word/document.xml"] to "12 0000abcd". Plain assignment is what lets
        // the later of two equal names win.
        if (t2 != std::string::npos) listing[line.substr(0, t1)][line.substr(t1 + 1, t2 - t1 - 1)] = line.substr(t2 + 1);
    }
    return listing;
}

// Must print exactly as the python script does, decimal size and eight lower-case hex digits,
// because the two sides are compared as strings. An empty part gives "0 00000000".
std::string size_and_crc(const std::vector<uint8_t>& bytes) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%zu %08x", bytes.size(), drel::platform::zip_crc32(bytes));
    return buf;
}

class DocxPackageCorpus : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the directory iterator, which throws on
    // a missing folder, is not reached.
    void SetUp() override {
        if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no DOCX corpus at " << docx_dir();
    }
};

TEST_F(DocxPackageCorpus, OpensLikeAnIndependentReaderAndResolves) {
    size_t files = 0, parts_total = 0, internal = 0, resolved = 0;
    const auto listing = python_listing(corpus_files());
    for (const fs::path& file : corpus_files()) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = read_file(file);
        std::vector<std::string> warnings;
        // The callback gets a view, so the text is copied into a string that outlives the call.
        auto parts = open_package(bytes, [&](std::string_view w) { warnings.emplace_back(w); });
        ASSERT_TRUE(parts) << fmt_docx_error(parts.error());
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        ++files;
        std::map<std::string, std::string> ours;
        for (const auto& [name, body] : *parts) ours[name] = size_and_crc(*body);
        auto theirs = listing.find(file.string());
        ASSERT_NE(theirs, listing.end());
        // Comparing whole maps catches a part missing on either side as well as a changed size or
        // byte.
        EXPECT_EQ(ours, theirs->second);
        parts_total += parts->size();

        const ContentTypes types = read_content_types(*parts);
        for (const auto& [name, body] : *parts) {
            // This part declares the types of the others and needs no type of its own.
            if (name == "[Content_Types].xml") continue;
            EXPECT_TRUE(content_type_of(types, name)) << name;
        }

        // "word/_rels/document.xml.rels" splits into "word/" and "document.xml", giving the source
        // "word/document.xml". "_rels/.rels" gives an empty source, which stands for the package
        // itself.
        static const std::regex rels_part("^(.*?)_rels/([^/]*)\\.rels$");
        for (const auto& [name, body] : *parts) {
            std::smatch m;
            if (!std::regex_match(name, m, rels_part)) continue;
            const std::string source = m[1].str() + m[2].str();
            // Checks the mapping in the other direction too. If the names differed, the
            // relationships read below would come from another part than the one named in the
            // messages.
            ASSERT_EQ(relationships_part_name(source), name);
            for (const Relationship& rel : read_relationships(*parts, source)) {
                // An external target lies outside the package, so there is no part to look up.
                if (rel.external) continue;
                ++internal;
                if (find_part(*parts, rel.target))
                    ++resolved;
                else
                    ADD_FAILURE() << name << " " << rel.id << " -> " << rel.target;
            }
        }
    }
    std::printf("docx package corpus: %zu files, %zu parts, %zu/%zu internal targets resolved\n", files, parts_total,
                resolved, internal);
    // Fixed counts keep the test from passing on nothing: a reader that returned no relationships
    // would fail no lookup. A change to the corpus means changing both numbers.
    EXPECT_EQ(files, 35u);
    EXPECT_EQ(internal, 519u);
}

// python3-docx as a second reader: the names of the files (source, rewrite)
// where it opens the source but not the rewrite, or "" when it is missing.
std::optional<std::string> python_docx_refusals(const std::vector<std::pair<fs::path, fs::path>>& pairs) {
    std::string python;
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        if (std::system((std::string(py) + " -c 'import docx' >/dev/null 2>&1").c_str()) == 0) {
            python = py;
            break;
        }
    }
    if (python.empty()) return std::nullopt;
    const fs::path script = ::drel::testing::temp_root() / ("docx_open_check_" + std::to_string(::getpid()) + ".py");
    {
        std::ofstream out(script);
        // Arguments alternate between source and rewrite, so four paths make two pairs and end
        // with "checked 2". That line is printed last and so shows that the script ran to its end.
        out << "import sys,docx\n"
               "def opens(p):\n"
               "  try:\n"
               "    docx.Document(p); return True\n"
               "  except Exception:\n"
               "    return False\n"
               "a=sys.argv[1:]\n"
               "for src,dst in zip(a[0::2],a[1::2]):\n"
               "  if opens(src) and not opens(dst): print('REFUSED', src)\n"
               "print('checked', len(a)//2)\n";
    }
    std::string cmd = python + " '" + script.string() + "'";
    for (const auto& [src, dst] : pairs) cmd += " '" + src.string() + "' '" + dst.string() + "'";
    const std::string out = run(cmd);
    fs::remove(script);
    return out;
}

TEST_F(DocxPackageCorpus, RewrittenPackagesAreCleanAndStable) {
    const fs::path dir = ::drel::testing::temp_root() / ("docx_package_corpus_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    size_t stored_media = 0;
    std::vector<fs::path> written_files;
    std::vector<std::pair<fs::path, fs::path>> source_and_rewrite;
    std::map<std::string, size_t> part_counts;
    for (const fs::path& file : corpus_files()) {
        SCOPED_TRACE(file.filename().string());
        auto parts = open_package(read_file(file));
        ASSERT_TRUE(parts);
        std::vector<PackageEntry> entries;
        for (const auto& [name, body] : *parts) entries.push_back({name, *body});
        auto written = write_zip_package(entries);
        ASSERT_TRUE(written) << fmt_docx_error(written.error());
        // Writing the same entries twice must give the same bytes, so nothing that changes between
        // calls, such as the time, may enter the archive.
        EXPECT_EQ(*written, *write_zip_package(entries));
        const fs::path out_path = dir / file.filename();
        {
            std::ofstream out(out_path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(written->data()), static_cast<std::streamsize>(written->size()));
        }
        written_files.push_back(out_path);
        source_and_rewrite.emplace_back(file, out_path);
        // Keyed by the path string that python_listing prints back, so the two maps can be joined
        // below.
        part_counts[out_path.string()] = parts->size();
        auto reopened = open_package(*written);
        ASSERT_TRUE(reopened);
        // Equal sizes are required first because the loop below walks both maps but tests only the
        // end of the first.
        ASSERT_EQ(reopened->size(), parts->size());
        for (auto a = parts->begin(), b = reopened->begin(); a != parts->end(); ++a, ++b) {
            EXPECT_EQ(a->first, b->first);
            EXPECT_EQ(*a->second, *b->second) << a->first;
        }
        auto zip = drel::platform::ZipArchive::open_borrowed(*written);
        ASSERT_TRUE(zip);
        static const std::regex media(".*\\.(png|jpe?g|gif|webp)$", std::regex::icase);
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const bool is_media = std::regex_match(zip->entry_name(i), media);
            // ZIP method 0 is stored and 8 is deflated. "word/media/image1.PNG" must be stored, as
            // the pattern ignores case, while "word/document.xml" must be deflated.
            EXPECT_EQ(zip->entry_info(i)->method, is_media ? 0 : 8) << zip->entry_name(i);
            stored_media += is_media;
        }
    }
    // The independent checks, once over all written files.
    int status = 0;
    // A failing archive is reported as text and the loop goes on to the next one. The exit status
    // of the loop is that of its last command, so the check searches the output for FAILED
    // instead.
    const std::string report = run("cd '" + dir.string() + "' && for f in *.docx; do unzip -tqq \"$f\" || echo \"FAILED $f\"; done 2>&1", &status);
    EXPECT_EQ(report.find("FAILED"), std::string::npos) << report;
    const auto listing = python_listing(written_files);
    for (const auto& [file, count] : part_counts) {
        auto it = listing.find(file);
        ASSERT_NE(it, listing.end()) << file;
        EXPECT_EQ(it->second.size(), count) << file;
    }
    if (auto refusals = python_docx_refusals(source_and_rewrite)) {
        EXPECT_EQ(refusals->find("REFUSED"), std::string::npos) << *refusals;
        // Without this check, a script that crashed before printing anything would look like one
        // with no refusals.
        EXPECT_NE(refusals->find("checked " + std::to_string(source_and_rewrite.size())), std::string::npos)
            << *refusals;
    } else {
        std::printf("docx package corpus: python3-docx missing, its check skipped\n");
    }
    fs::remove_all(dir);
    std::printf("docx package corpus: %zu rewritten, unzip -t clean, %zu media entries stored\n", written_files.size(),
                stored_media);
}

// The o:gfxdata values of every XML part, unescaped.
std::vector<std::string> gfxdata_values(const PartMap& parts) {
    std::vector<std::string> values;
    for (const auto& [name, body] : parts) {
        if (!name.ends_with(".xml")) continue;
        // A view of the part's own bytes, so the part map must outlive the reader.
        const std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
        drel::platform::XmlReader reader(text);
        // The bound ends the loop even if the reader never reports the end of the text, since
        // failed events are skipped rather than ending it.
        for (int guard = 0; guard < 10'000'000; ++guard) {
            auto ev = reader.next();
            if (!ev) continue;
            if (ev->kind == drel::platform::XmlEventKind::Eof) break;
            if (!ev->is_start_or_empty()) continue;
            for (const auto& a : ev->attributes())
                if (a && a->local_name() == "gfxdata")
                    if (auto v = a->value()) values.push_back(*v);
        }
    }
    return values;
}

TEST_F(DocxPackageCorpus, GraphicDataVerdictsAndEachBreakIsRefused) {
    using namespace tressel::docx::testing;
    std::vector<std::string> all;
    size_t files_with = 0, accepted = 0;
    for (const fs::path& file : corpus_files()) {
        auto parts = open_package(read_file(file));
        ASSERT_TRUE(parts);
        auto values = gfxdata_values(*parts);
        files_with += !values.empty();
        for (auto& v : values) {
            // Every value is a sound four-part package; whether it is kept
            // is the drawing part's allow-list alone.
            GfxParts unpacked = unpack_gfxdata(v);
            std::string* e2o = gfx_part(unpacked, kE2o);
            ASSERT_TRUE(e2o) << file.filename();
            const auto drawing = read_xml_limited(*e2o);
            ASSERT_TRUE(drawing) << file.filename();
            // The verdict is taken before the next statement overwrites the drawing that e2o
            // points to.
            const bool allowed = is_allowed_gfxdata_markup(*drawing);
            *e2o = std::string(kAllowedE2o);
            // With the drawing swapped for an allowed one the value must pass, which shows that
            // the other three parts are sound and that a refusal of the original comes from its
            // drawing.
            EXPECT_TRUE(is_valid_gfxdata(pack_gfxdata(unpacked))) << file.filename();
            // Tests the untouched original value; the swap above changed only the unpacked copy.
            const bool valid = is_valid_gfxdata(v);
            EXPECT_EQ(valid, allowed) << file.filename();
            accepted += valid;
            std::printf("graphic data %zu of %s: %s\n", all.size() + 1, file.filename().c_str(),
                        valid ? "kept" : "dropped (drawing outside the allow-list)");
            all.push_back(std::move(v));
        }
    }
    std::printf("docx package corpus: %zu graphic-data values in %zu files, %zu kept\n", all.size(), files_with,
                accepted);
    EXPECT_EQ(all.size(), 17u);
    EXPECT_EQ(files_with, 5u);
    ASSERT_FALSE(all.empty());
    // A real value with the drawing part in its allowed form is the base of
    // the breaks.
    GfxParts base = unpack_gfxdata(all.front());
    ASSERT_EQ(base.size(), 4u);
    *gfx_part(base, kE2o) = std::string(kAllowedE2o);
    // The base must be accepted first. Otherwise the refusals below would prove nothing about the
    // individual breaks.
    EXPECT_TRUE(is_valid_gfxdata(pack_gfxdata(base)));
    for (const GfxBreak& b : gfx_breaks()) {
        // Each break starts from a fresh copy, so breaks do not add up.
        GfxParts parts = base;
        ASSERT_TRUE(b.apply(parts)) << b.what;
        EXPECT_FALSE(is_valid_gfxdata(pack_gfxdata(parts))) << b.what;
    }
}

}  // namespace
}  // namespace tressel::docx
