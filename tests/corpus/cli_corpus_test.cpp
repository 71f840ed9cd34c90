// drel info, dump, diag and thumbnail over every corpus document: no crash,
// and the facts info prints agree with what the files hold.
#include <map>
#include <set>
#include <regex>

#include "base/base64.h"
#include "base/inflate.h"
#include "cli/run_drel.h"
#include "corpus/corpus.h"
#include "platform/cfb.h"
#include "platform/zip_reader.h"

namespace drel::testing {
namespace {

// Version and section count of every HWP 5 corpus file, as an independent
// probe reads them from the FileHeader and the BodyText storage.
const std::map<std::string, std::pair<std::string, int>> kHwp5Facts = {
    {"hwpjs__basicsReport.hwp", {"5.0.2.4", 1}},
    {"hwpjs__form7-power-of-attorney.hwp", {"5.1.1.0", 1}},
    {"hwpjs__noori.hwp", {"5.0.3.4", 1}},
    {"hwplib__bookmark.hwp", {"5.0.5.0", 1}},
    {"hwplib__char-overlap.hwp", {"5.0.5.0", 1}},
    {"hwplib__chart.hwp", {"5.0.5.0", 1}},
    {"hwplib__dutmal-ruby.hwp", {"5.0.3.4", 1}},
    {"hwplib__equation.hwp", {"5.0.5.0", 1}},
    {"hwplib__field-clickhere.hwp", {"5.0.5.0", 1}},
    {"hwplib__footnote-endnote.hwp", {"5.0.5.0", 1}},
    {"hwplib__gov-award-forms-uncompressed.hwp", {"5.0.2.5", 1}},
    {"hwplib__group-container.hwp", {"5.0.3.4", 1}},
    {"hwplib__hidden-comment.hwp", {"5.0.3.4", 1}},
    {"hwplib__line-rect-ellipse.hwp", {"5.0.5.0", 1}},
    {"hwplib__master-page.hwp", {"5.0.5.0", 1}},
    {"hwplib__ole-object.hwp", {"5.0.3.4", 1}},
    {"hwplib__page-hide-indexmark.hwp", {"5.0.3.4", 1}},
    {"hwplib__para-numbering-levels-1-10.hwp", {"5.1.0.1", 1}},
    {"hwplib__polygon.hwp", {"5.0.5.0", 1}},
    {"hwplib__realworld-072277-nested-table.hwp", {"5.0.1.6", 1}},
    {"hwplib__realworld-142860-9images.hwp", {"5.0.1.6", 1}},
    {"hwplib__realworld-168034-19tables-1.6MB.hwp", {"5.0.2.4", 1}},
    {"hwplib__realworld-455040-uncompressed.hwp", {"5.0.3.4", 1}},
    {"hwplib__table.hwp", {"5.0.3.4", 1}},
    {"hwplib__textbox-compressed.hwp", {"5.0.5.0", 1}},
    {"hwplib__textbox-uncompressed.hwp", {"5.0.3.4", 1}},
    {"javahwp__distribution.hwp", {"5.0.3.0", 1}},
    {"nodehwp__kaist-055-v5.0.0.0.hwp", {"5.0.0.0", 1}},
    {"nodehwp__naver-academic_dissertation.hwp", {"5.0.2.4", 1}},
    {"nodehwp__naver-annual_report.hwp", {"5.0.2.2", 1}},
    {"nodehwp__naver-dissertation.hwp", {"5.0.2.4", 2}},
    {"nodehwp__naver-estimate.hwp", {"5.0.3.0", 1}},
    {"nodehwp__naver-experiment_report.hwp", {"5.0.2.4", 1}},
    {"nodehwp__naver-newrecruit_resume.hwp", {"5.0.2.4", 1}},
    {"nodehwp__naver-workshop_proposal.hwp", {"5.0.2.4", 1}},
    {"nodehwp__sample-1-uncompressed-equation-ole.hwp", {"5.0.3.4", 1}},
    {"pyhwp__distribution-viewtext.hwp", {"5.0.1.7", 1}},
    {"pyhwp__fields-crossing-lineseg.hwp", {"5.0.1.7", 1}},
    {"pyhwp__lists-bullet.hwp", {"5.0.1.7", 1}},
    {"pyhwp__password-12345.hwp", {"5.0.1.7", 1}},
    {"pyhwp__sample-5017-pics.hwp", {"5.0.1.7", 1}},
    {"pyhwp__shapecontainer-2.hwp", {"5.0.1.7", 1}},
    {"pyhwp__table-caption.hwp", {"5.0.1.7", 1}},
    {"pyhwp__table-position.hwp", {"5.0.1.7", 1}},
};

// Gives the first line that starts with the prefix, or an empty string when there is none. Callers
// compare the result with a full label and value, so a missing line shows up as a mismatch and not
// as a pass.
std::string line_with_prefix(const std::string& text, const std::string& prefix) {
    for (const auto& l : split_lines(text))
        if (l.starts_with(prefix)) return l;
    return {};
}

// A run that ended normally: status 0, or 1 with a Korean error line.
std::string check_run(const std::string& what, const DrelRun& r) {
    if (r.status == 0) return {};
    // Status 1 counts as a normal end only when stderr carries the error label. A bare status 1,
    // or any other status, falls through to the failure text.
    if (r.status == 1 && r.err.find("오류: ") != std::string::npos) return {};
    return what + " ended with status " + std::to_string(r.status) + ": " + r.err.substr(0, 200);
}

// The BIN_DATA records of a file's DocInfo stream, read here with a record
// walk of our own: (type, id) with type 0 link, 1 embedded, 2 storage.
std::optional<std::vector<std::pair<unsigned, unsigned>>> doc_info_bin_data(const std::filesystem::path& p) {
    auto bytes = read_file(p);
    auto cfb = platform::CompoundFile::open(bytes);
    // An empty optional means the records could not be read, and the caller then skips the
    // comparison. An empty vector means the stream holds none, and the caller then expects no
    // BinData lines at all.
    if (!cfb) return std::nullopt;
    auto header = cfb->read("/FileHeader");
    auto stream = cfb->read("/DocInfo");
    // With at least 40 bytes the flag byte at offset 36, read below, is in range.
    if (!header || header->size() < 40 || !stream) return std::nullopt;
    std::vector<uint8_t> data = *stream;
    // Bit 0 of the flags says the stream is deflated. Afterwards data holds plain records in both
    // cases, so the walk below needs only one form.
    if ((*header)[36] & 1) {
        auto inflated = base::inflate(data, base::InflateFormat::Raw, 1u << 28);
        if (!inflated) return std::nullopt;
        data = std::move(inflated->bytes);
    }
    std::vector<std::pair<unsigned, unsigned>> out;
    size_t i = 0;
    // Each pass needs a whole 4-byte header; one to three stray bytes at the end are ignored.
    while (i + 4 <= data.size()) {
        // The header is little-endian: tag in the low 10 bits, size in the top 12. Bytes 12 04 C0
        // 00 give 0x00C00412, which is tag 18 with 12 bytes of payload.
        uint32_t h = data[i] | data[i + 1] << 8 | data[i + 2] << 16 | uint32_t(data[i + 3]) << 24;
        i += 4;
        uint64_t size = h >> 20;
        // A size field of 0xFFF means the real size follows in 4 more bytes, which are stepped
        // over as well so that i stands on the payload.
        if (size == 0xFFF) {
            if (i + 4 > data.size()) break;
            // The cast keeps the sum unsigned. Without it a top byte of 0x80 or more would make a
            // negative int, which would sign-extend into the 64-bit size.
            size = data[i] | data[i + 1] << 8 | data[i + 2] << 16 | uint32_t(data[i + 3]) << 24;
            i += 4;
        }
        // A payload that runs past the end of the data is not read; adding its size to i then ends
        // the loop.
        if ((h & 0x3FF) == 18 && size >= 2 && i + size <= data.size()) {
            unsigned type = data[i] & 0xF;
            // A link keeps id 0. Otherwise the id is the little-endian 16-bit value at payload
            // bytes 2 and 3: payload 01 00 05 00 gives type 1 and id 5.
            unsigned id = (type != 0 && size >= 4) ? unsigned(data[i + 2] | data[i + 3] << 8) : 0;
            out.emplace_back(type, id);
        }
        // Records of other tags are stepped over by size alone, so out keeps stream order, and a
        // record's position in it is the index info is expected to print.
        i += size;
    }
    return out;
}

TEST(CliCorpus, InfoOnHwp5FilesPrintsVersionSectionsAndBinData) {
    DREL_REQUIRE_CORPUS();
    // The return type is spelled out because the lambda returns both {} and strings, and {} alone
    // gives nothing to deduce from.
    expect_corpus_clean({"hwp5"}, [](const std::filesystem::path& p) -> std::string {
        auto r = run_drel({"info", p.string()});
        if (auto e = check_run("info", r); !e.empty()) return e;
        auto fact = kHwp5Facts.find(p.filename().string());
        // A file without an entry in the table is held only to check_run.
        if (fact == kHwp5Facts.end()) return {};
        // check_run has already let status 1 with an error line through. For a file in the table
        // that is not enough: only the message about encrypted documents excuses a failed info.
        if (r.status != 0) {
            if (r.err.find("암호화된 문서는 지원하지 않습니다") != std::string::npos) return {};
            return "info failed: " + r.err;
        }
        if (line_with_prefix(r.out, "버전: ") != "버전: " + fact->second.first)
            return "version line: " + line_with_prefix(r.out, "버전: ");
        if (line_with_prefix(r.out, "구역 수: ") != "구역 수: " + std::to_string(fact->second.second))
            return "section line: " + line_with_prefix(r.out, "구역 수: ");
        auto entries = doc_info_bin_data(p);
        // The version and section lines have been checked by now, so a file whose records cannot
        // be read here still had those two facts tested.
        if (!entries) return {};
        std::vector<std::string> listed;
        // Both marks are needed to tell a BinData line from other indented or bracketed output.
        for (const auto& l : split_lines(r.out))
            if (l.starts_with("  [") && l.find(" (ID: ") != std::string::npos) listed.push_back(l);
        // Equal counts are settled first, which keeps listed[k] in range in the loop below.
        if (listed.size() != entries->size())
            return "BinData lines: " + std::to_string(listed.size()) + ", records: " + std::to_string(entries->size());
        static const char* kTypes[] = {"Link", "Embedding", "Storage"};
        for (size_t k = 0; k < entries->size(); ++k) {
            auto [type, id] = (*entries)[k];
            // Only the start of the line is fixed, up to the extension. Record 0 with type 1 and
            // id 5 must begin "  [0] Embedding (ID: 5, ext: ". Types above 2 are expected under
            // the name Link, which also keeps the index inside kTypes.
            std::string want = "  [" + std::to_string(k) + "] " + (type < 3 ? kTypes[type] : "Link") +
                               " (ID: " + std::to_string(id) + ", ext: ";
            if (!listed[k].starts_with(want)) return "BinData line " + listed[k] + ", expected " + want + "…";
        }
        return {};
    });
}

TEST(CliCorpus, InfoOnHwpxFilesPrintsVersionSectionsAndBinData) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx"}, [](const std::filesystem::path& p) -> std::string {
        // Every package of the corpus opens: a failed info is a fault.
        auto r = run_drel({"info", p.string()});
        if (r.status != 0) return "info failed: " + r.err.substr(0, 200);
        // Packages carry no file header: the reader gives every one version 5.1.0.0.
        if (line_with_prefix(r.out, "버전: ") != "버전: 5.1.0.0") return "version line: " + line_with_prefix(r.out, "버전: ");
        auto bytes = read_file(p);
        auto zip = platform::ZipArchive::open_borrowed(bytes);
        if (!zip) return "the test's own ZIP reader cannot open the package";
        // Parts the manifest marks as embedded (isEmbeded="1").
        std::set<std::string> embedded;
        // Without a readable manifest the set stays empty, so no BinData part is looked for and
        // only the section count is compared.
        if (auto hpf = zip->read("Contents/content.hpf", 1u << 24)) {
            const std::string text(hpf->begin(), hpf->end());
            // The namespace prefix is optional, so both <item …> and <opf:item …> match. The white
            // space required after the name keeps out itemref.
            static const std::regex item(R"(<[A-Za-z0-9]*:?item\s[^>]*>)");
            // The pattern itself contains )" and would end a plain raw string early, hence the re
            // delimiter.
            static const std::regex href(R"re(\shref="([^"]*)")re");
            for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
                // The tag is a named string because the match results point into it and are read
                // after the search.
                const std::string tag = it->str();
                std::smatch h;
                if (tag.find("isEmbeded=\"1\"") != std::string::npos && std::regex_search(tag, h, href))
                    embedded.insert(h[1]);
            }
        }
        size_t sections = 0;
        const auto lines = split_lines(r.out);
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            static const std::regex section(R"(Contents/section\d+\.xml)");
            static const std::regex bin(R"(BinData/[^/]+\.([A-Za-z0-9]+))");
            const std::string name = zip->entry_name(i);
            std::smatch m;
            // regex_match takes the whole name: Contents/section0.xml counts, while a longer name
            // that merely contains it does not.
            if (std::regex_match(name, section)) ++sections;
            // The manifest's href must equal the entry name exactly. Parts in folders below
            // BinData do not match the pattern and are passed over.
            if (!std::regex_match(name, m, bin) || !embedded.contains(name)) continue;
            auto data = zip->read(i, 1u << 30);
            if (!data) continue;
            // Each embedded part is listed with its extension and its size.
            const std::string want = ", ext: " + m[1].str() + ", loaded: " + std::to_string(data->size()) + " bytes)";
            bool found = false;
            for (const auto& l : lines) found = found || (l.starts_with("  [") && l.ends_with(want));
            if (!found) return "no BinData line for " + name + " (" + want + ")";
        }
        if (line_with_prefix(r.out, "구역 수: ") != "구역 수: " + std::to_string(sections))
            return "section line: " + line_with_prefix(r.out, "구역 수: ") + ", package has " + std::to_string(sections);
        return {};
    });
}

TEST(CliCorpus, DumpAndDiagNeverCrash) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [](const std::filesystem::path& p) -> std::string {
        // The first command that fails ends the work on this file, so its message names one
        // command at most.
        for (const char* cmd : {"dump", "diag", "dump-records"}) {
            auto r = run_drel({cmd, p.string()});
            if (auto e = check_run(cmd, r); !e.empty()) return e;
            // The completion line is the last thing expected, so a dump cut short is caught even
            // with status 0. Runs refused with status 1 are exempt.
            if (std::string(cmd) == "dump" && r.status == 0 && !r.out.ends_with(" 문단 ===\n"))
                return "dump output does not end with its completion line";
        }
        return {};
    });
}

TEST(CliCorpus, ThumbnailBase64IsTheStoredPreview) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, [](const std::filesystem::path& p) -> std::string {
        auto bytes = read_file(p);
        auto cfb = platform::CompoundFile::open(bytes);
        std::optional<std::vector<uint8_t>> stored;
        // stored stays empty both when the container does not open and when it has no preview
        // stream; either way the command must refuse.
        if (cfb && cfb->is_stream("/PrvImage"))
            if (auto data = cfb->read("/PrvImage")) stored = *data;
        auto r = run_drel({"thumbnail", p.string(), "--base64"});
        // Exactly status 1 is asked for here, so a crash with another status fails too.
        if (!stored) return r.status == 1 ? std::string() : "thumbnail without a preview ended with status 0";
        if (r.status != 0) return "thumbnail failed: " + r.err;
        // The last character is dropped before decoding, since the output is expected to close
        // with a line end that is not part of the base64 text.
        auto decoded = base::base64_decode(r.out.substr(0, r.out.size() - 1));
        if (!decoded || *decoded != *stored) return "base64 text is not the stored preview";
        return {};
    });
}

}  // namespace
}  // namespace drel::testing
