// The HWPX writer on every corpus document that opens (HWPX and HWP 5):
// header.xml is accepted by xmllint and reads back through our header
// reader as the same tables (tests/support/doc_info_compare.h lists what
// the header form has no place for); the whole package passes our package
// check and a second write gives the same bytes; the namespace table agrees
// with what the corpus packages declare.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "parser/hwpx/header.h"
#include "platform/xml_wellformed.h"
#include "platform/zip_reader.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/header.h"
#include "serializer/hwpx/namespaces.h"
#include "serializer/hwpx/package.h"
#include "support/doc_info_compare.h"
#include "support/temp_dir.h"

namespace drel::testing {
namespace {

// Two checks take a path and return an empty string on success or a description of what went
// wrong; the first two tests pass them to expect_corpus_clean. A document that does not load also
// returns an empty string, so it is no failure here. Once the header is written, problems gather
// in one string, so a single run can show several. The third test never calls the writer: it scans
// the packages' own XML for declarations and compares prefixes and URIs with the table in both
// directions.
bool have_xmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// xmllint --noout on the text; empty when it accepts it.
std::string xmllint(const std::string& text, const std::string& tag) {
    // The process id keeps test processes running at the same time out of each other's files.
    const auto dir = ::drel::testing::temp_root() / fmt::format("drel-hwpx-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const auto file = dir / (tag + ".xml");
    {
        // The stream closes, and so flushes, at the end of this block; otherwise xmllint could
        // read a file that is still incomplete.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    // The exit status is also nonzero when xmllint is not installed, which is why check_header
    // asks have_xmllint first.
    const int rc = std::system(fmt::format("xmllint --noout '{}' 2>/dev/null", file.string()).c_str());
    std::filesystem::remove(file);
    return rc == 0 ? std::string() : "xmllint refuses header.xml";
}

std::string check_header(const std::filesystem::path& path) {
    auto core = core::load_document(read_file(path));
    if (!core) return {};
    const model::HwpDocument& doc = core->document;
    const auto ctx = serializer::hwpx::build_write_context(doc);
    auto header = serializer::hwpx::write_header_xml(doc, ctx);
    if (!header) return "write: " + serializer::fmt_serialize_error(header.error());
    std::string out;
    if (auto ok = platform::xml_check_well_formed(*header); !ok) out += "not well formed: " + ok.error().to_string();
    if (have_xmllint()) out += xmllint(*header, path.stem().string());
    auto back = ::drel::hwpx::read_header_xml(*header);
    if (!back) return out + "read back: " + model::to_string(back.error());
    const auto diffs = compare_header_tables(doc.doc_info, back->doc_info);
    // The count is the full one, but at most five are listed: 12 differences print "12
    // differences" and five entries, while 3 print all three, the minimum keeping the end iterator
    // inside the vector.
    if (!diffs.empty()) out += fmt::format("{} differences, first: {}", diffs.size(), fmt::join(diffs.begin(),
                                                                                                 diffs.begin() + std::min<size_t>(diffs.size(), 5), "; "));
    return out;
}

std::string check_package(const std::filesystem::path& path) {
    auto core = core::load_document(read_file(path));
    if (!core) return {};
    ::testing::internal::CaptureStderr();
    auto first = serializer::hwpx::serialize_hwpx(core->document);
    auto second = serializer::hwpx::serialize_hwpx(core->document);
    // The capture must end before the early return below: googletest allows one stderr capture at
    // a time, and the next document starts its own.
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    if (!first) return "write: " + serializer::fmt_serialize_error(first.error());
    std::string out;
    if (!warnings.empty()) out += "warnings: " + warnings;
    // A second write that fails outright gets the same message as one with different bytes.
    if (!second || second->bytes != first->bytes) out += "second write differs; ";
    const auto problems = serializer::hwpx::check_hwpx_package(first->bytes, core->document);
    if (!problems.empty()) out += fmt::format("check: {}", fmt::join(problems, "; "));
    return out;
}

TEST(HwpxWriteCorpus, HeaderReadsBackAsTheSameTables) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx", "hwp5"}, check_header);
}

TEST(HwpxWriteCorpus, PackagesPassTheCheckAndAreDeterministic) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx", "hwp5"}, check_package);
}

TEST(HwpxWriteCorpus, NamespaceTableAgreesWithTheCorpus) {
    DREL_REQUIRE_CORPUS();
    // Group 1 is the prefix and group 2 the URI. A default namespace, xmlns="...", has no colon
    // and does not match.
    const std::regex decl("xmlns:([A-Za-z0-9]+)=\"([^\"]*)\"");
    std::set<std::string> seen;
    std::vector<std::string> wrong;
    for (const auto& path : corpus_files("hwpx")) {
        auto zip = platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(read_file(path)));
        if (!zip) continue;
        for (const auto& name : zip->entry_names()) {
            if (!name.ends_with(".xml") && !name.ends_with(".hpf")) continue;
            auto text = zip->read_string(*zip->find(name), 1 << 26);
            if (!text) continue;
            // The regex iterators point into this string, so it must outlive the loop. A
            // declaration cut off at byte 4096 lacks its closing quote and is not matched.
            const std::string head = text->substr(0, 4096);
            for (std::sregex_iterator it(head.begin(), head.end(), decl), end; it != end; ++it) {
                const std::string prefix = (*it)[1], uri = (*it)[2];
                const std::string_view ours = serializer::hwpx::namespace_uri(prefix);
                if (ours.empty()) continue;  // a namespace we never declare
                // Recorded before the URIs are compared, so a prefix with a differing URI fails
                // the first expectation but not the one for undeclared prefixes.
                seen.insert(prefix);
                if (ours != uri) wrong.push_back(fmt::format("{}: {} declares {}=\"{}\"", path.filename().string(), name, prefix, uri));
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << fmt::format("{}", fmt::join(wrong, "\n"));
    // The reverse direction: a table entry whose prefix no scanned package declares fails here.
    for (const auto& ns : serializer::hwpx::kNamespaces) EXPECT_TRUE(seen.contains(std::string(ns.prefix))) << ns.prefix;
}

}  // namespace
}  // namespace drel::testing
