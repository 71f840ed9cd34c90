// The HWP 5 writer on every corpus document: read, write, read again.
//
// Unchanged documents give back every stream as a reader sees it. With the
// DocInfo rebuilt from the model (kept stream and item payloads dropped) the
// model, the structure dump and every page stay the same, and each rebuilt
// record equals the source's but for the explained differences below. HWPX
// documents are not changed by their export, whatever its outcome.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "cli/reports.h"
#include "cli/roundtrip_check.h"
#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "parser/hwp5.h"
#include "parser/record.h"
#include "platform/cfb.h"
#include "serializer/hwp5.h"

namespace drel::testing {
namespace {

// Why a rebuilt DocInfo record may differ from the one read: the source is
// a prefix of the rebuilt record (an older layout: the fields a later
// version appends are written, with the values the reader assumes), the
// rebuilt one is a prefix of the source (bytes after the fields the model
// keeps: ID_MAPPINGS counts 17 and 18, NUMBERING levels past 7, PARA_SHAPE
// and BULLET tails), or a STYLE whose language id 0 is written as 1042.
std::string unexplained(std::span<const uint8_t> source, std::span<const uint8_t> rebuilt) {
    auto records_a = parser::read_records(source);
    auto records_b = parser::read_records(rebuilt);
    if (!records_a || !records_b) return "DocInfo does not split into records";
    if (records_a->size() != records_b->size())
        return fmt::format("record count {} vs {}", records_a->size(), records_b->size());
    std::string out;
    for (size_t i = 0; i < records_a->size(); ++i) {
        const auto& a = (*records_a)[i];
        const auto& b = (*records_b)[i];
        const std::span<const uint8_t> pa = a.data, pb = b.data;
        if (a.tag_id != b.tag_id || a.level != b.level) {
            out += fmt::format("record {}: tag/level {}/{} vs {}/{}; ", i, a.tag_id, a.level, b.tag_id, b.level);
            continue;
        }
        if (std::equal(pa.begin(), pa.end(), pb.begin(), pb.end())) continue;
        const size_t n = std::min(pa.size(), pb.size());
        if (std::equal(pa.begin(), pa.begin() + n, pb.begin())) continue;
        if (a.tag_id == parser::tags::STYLE && pa.size() == pb.size()) {
            // Two texts, kind and next style, then the language id.
            const size_t name = 2 + 2 * size_t(pa[0] | pa[1] << 8);
            const size_t lang = name + 2 + 2 * size_t(pa[name] | pa[name + 1] << 8) + 2;
            std::vector<uint8_t> fixed(pa.begin(), pa.end());
            if (lang + 2 <= fixed.size() && fixed[lang] == 0 && fixed[lang + 1] == 0) {
                fixed[lang] = 1042 & 0xFF;
                fixed[lang + 1] = 1042 >> 8;
                if (std::equal(fixed.begin(), fixed.end(), pb.begin())) continue;
            }
        }
        out += fmt::format("record {} (tag {}): {} vs {} bytes; ", i, a.tag_id, pa.size(), pb.size());
    }
    return out;
}

// Compares a loaded source with the written file read back.
std::string compare_reloaded(core::DocumentCore& source, std::span<const uint8_t> written) {
    if (!platform::CompoundFile::open(written, platform::CfbMode::Strict)) return "strict reader refuses the file";
    ::testing::internal::CaptureStderr();
    const bool parsed = parser::parse_document(written).has_value();
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    if (!parsed || !warnings.empty()) return "reader: " + warnings;
    auto back = core::load_document(written);
    if (!back) return "reload: " + core::to_string(back.error());
    std::string out;
    const std::string report = cli::ir_diff_report("a", "b", source.document, back->document, {});
    if (cli::ir_diff_count(report) != 0) out += "ir-diff: " + report;
    if (cli::dump_text(source) != cli::dump_text(*back)) out += "dump differs; ";
    for (const auto& line : cli::compare_page_svgs(source, *back)) out += line + "; ";
    return out;
}

std::string check_unchanged(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) return {};  // password and distribution files do not open
    auto written = core::export_hwp(*core);
    if (!written) return "export: " + core::to_string(written.error());
    if (!written->losses.empty()) return "losses: " + serializer::fmt_write_loss(written->losses.front());
    auto a = cli::hwp5_stream_views(bytes);
    auto b = cli::hwp5_stream_views(written->bytes);
    if (!a || !b) return "streams: " + (!a ? a.error() : b.error());
    std::string out;
    for (const auto& line : cli::compare_stream_views(*a, *b)) out += line + "; ";
    return out + compare_reloaded(*core, written->bytes);
}

std::string check_doc_info_rebuilt(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) return {};
    serializer::drop_kept_forms(core->document, serializer::KeptForms::DocInfo);
    auto written = core::export_hwp(*core);
    if (!written) return "export: " + core::to_string(written.error());
    auto source_info = cli::hwp5_doc_info_stream(bytes);
    auto rebuilt_info = cli::hwp5_doc_info_stream(written->bytes);
    if (!source_info || !rebuilt_info) return "no DocInfo";
    return unexplained(*source_info, *rebuilt_info) + compare_reloaded(*core, written->bytes);
}

TEST(Hwp5WriteCorpus, UnchangedDocumentsKeepEveryStream) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, check_unchanged);
}

TEST(Hwp5WriteCorpus, RebuiltDocInfoKeepsModelDumpAndPages) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, check_doc_info_rebuilt);
}

TEST(Hwp5WriteCorpus, HwpxDocumentsAreNotChangedByTheirExport) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx"}, [](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return {};
        const std::string before = cli::dump_text(*core);
        const model::HwpDocument copy = core->document;
        (void)core::export_hwp(*core);
        std::string out;
        if (cli::dump_text(*core) != before) out += "dump changed; ";
        const std::string report = cli::ir_diff_report("a", "b", copy, core->document, {});
        if (cli::ir_diff_count(report) != 0) out += report;
        if (core->document.doc_info.modified != copy.doc_info.modified) out += "DocInfo flag changed; ";
        if (core->document.doc_info.bin_data_list.size() == copy.doc_info.bin_data_list.size())
            for (size_t i = 0; i < copy.doc_info.bin_data_list.size(); ++i)
                if (core->document.doc_info.bin_data_list[i].attr != copy.doc_info.bin_data_list[i].attr)
                    out += "BinData entry changed; ";
        return out;
    });
}

}  // namespace
}  // namespace drel::testing
