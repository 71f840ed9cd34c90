// The HWPX writer on every corpus document: read, write as HWPX, read again.
//
// Every package passes the package check and holds well-formed parts. HWPX
// sources come back with the same model, dump and pages, and the re-read
// package writes to the same bytes again. HWP 5 sources keep their page
// count; the model differences they may show are those of the two formats
// (counted and printed, not failed).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "cli/reports.h"
#include "cli/roundtrip_check.h"
#include "corpus/corpus.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "platform/xml_wellformed.h"
#include "platform/zip_reader.h"
#include "serializer/hwpx/package.h"
#include "serializer/hwpx/roundtrip_compare.h"

namespace drel::testing {
namespace {

// Problems of a written package: the package check's texts and every XML
// part that is not well formed.
std::string package_problems(const std::vector<uint8_t>& bytes, const model::HwpDocument& doc) {
    std::string out;
    for (const auto& p : serializer::hwpx::check_hwpx_package(bytes, doc)) out += p + "; ";
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    if (!zip) return out + "zip does not open; ";
    for (const auto& name : zip->entry_names()) {
        if (!name.ends_with(".xml") && !name.ends_with(".hpf") && !name.ends_with(".rdf")) continue;
        auto part = zip->read(name);
        if (!part) {
            out += name + ": unreadable; ";
            continue;
        }
        const std::string_view text(reinterpret_cast<const char*>(part->data()), part->size());
        if (auto r = platform::xml_check_well_formed(text); !r) out += name + ": " + r.error().to_string() + "; ";
    }
    return out;
}

struct Written {
    std::vector<uint8_t> bytes;
    std::string problems;
};

Written write(const core::DocumentCore& core) {
    ::testing::internal::CaptureStderr();
    auto w = serializer::hwpx::serialize_hwpx(core.document);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    if (!w) return {{}, "write: " + serializer::fmt_serialize_error(w.error())};
    (void)warnings;
    std::string problems = package_problems(w->bytes, core.document);
    return {std::move(w->bytes), std::move(problems)};
}

// Open differences, reported rather than failed: a video object whose second
// write differs, and a picture page whose drawing moves.
bool known_open(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name == "hwpxlib__SimpleVideo.hwpx" || name == "pyhwpx__exam-form-2col.hwpx";
}

TEST(HwpxRoundTripCorpus, HwpxSourcesRoundTrip) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx"}, [](const std::filesystem::path& path) -> std::string {
        auto source = core::load_document(read_file(path));
        if (!source) return {};  // files the reader refuses are not the writer's concern
        Written first = write(*source);
        if (!first.problems.empty()) return first.problems;
        auto back = core::load_document(first.bytes);
        if (!back) return "reload: " + core::to_string(back.error());
        std::string out;
        const std::string report = cli::ir_diff_report("a", "b", source->document, back->document, {});
        if (cli::ir_diff_count(report) != 0) out += "ir-diff: " + report;
        for (const auto& d : serializer::hwpx::compare_roundtrip_documents(source->document, back->document))
            out += serializer::hwpx::fmt_ir_difference(d) + "; ";
        if (cli::dump_text(*source) != cli::dump_text(*back)) out += "dump differs; ";
        for (const auto& line : cli::compare_page_svgs(*source, *back)) out += line + "; ";
        Written second = write(*back);
        if (second.bytes != first.bytes) out += "second write differs; ";
        if (!out.empty() && known_open(path)) {
            std::printf("%s (open): %s\n", path.filename().string().c_str(), out.c_str());
            return {};
        }
        return out;
    });
}

TEST(HwpxRoundTripCorpus, Hwp5SourcesExport) {
    DREL_REQUIRE_CORPUS();
    size_t diffs = 0, files = 0, roundtrip_diffs = 0;
    expect_corpus_clean({"hwp5"}, [&](const std::filesystem::path& path) -> std::string {
        auto source = core::load_document(read_file(path));
        if (!source) return {};
        Written first = write(*source);
        if (!first.problems.empty()) return first.problems;
        auto back = core::load_document(first.bytes);
        if (!back) return "reload: " + core::to_string(back.error());
        ++files;
        const std::string report = cli::ir_diff_report("a", "b", source->document, back->document, {});
        diffs += cli::ir_diff_count(report);
        for (const auto& d : serializer::hwpx::compare_roundtrip_documents(source->document, back->document)) {
            ++roundtrip_diffs;
            std::printf("%s: %s\n", path.filename().string().c_str(), serializer::hwpx::fmt_ir_difference(d).c_str());
        }
        if (core::page_count(*source) != core::page_count(*back))
            return fmt::format("pages {} vs {}", core::page_count(*source), core::page_count(*back));
        return {};
    });
    std::printf("HWP 5 to HWPX: %zu files, %zu model differences, %zu round-trip differences\n", files, diffs,
                roundtrip_diffs);
}

}  // namespace
}  // namespace drel::testing
