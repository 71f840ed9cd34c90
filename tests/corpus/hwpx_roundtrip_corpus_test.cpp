// The HWPX writer on every corpus document: read, write as HWPX, read again.
//
// Every package passes the package check and holds well-formed parts. HWPX
// sources come back with the same model, dump and pages, and the re-read
// package writes to the same bytes again. HWP 5 sources keep their page
// count; the model differences they may show are those of the two formats
// (counted by kind and printed, not failed): values only the binary form
// stores (the last word of a tab's extension, tab stops beyond the signed
// range or of unnamed kinds) and what the loss report names.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <regex>
#include <cmath>

#include "cli/reports.h"
#include "cli/roundtrip_check.h"
#include "corpus/corpus.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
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
        return out;
    });
}

// "  [차이] tab_ext[0]: A=.. vs B=.." -> "tab_ext": the kind of one
// difference line of an ir-diff report.
std::string difference_kind(const std::string& line) {
    static const std::regex digits("[0-9]+");
    std::string key = line.substr(0, line.find(':'));
    key = std::regex_replace(key, digits, "N");
    const size_t first = key.find_first_not_of(' ');
    return first == std::string::npos ? key : key.substr(first);
}

TEST(HwpxRoundTripCorpus, Hwp5SourcesExport) {
    DREL_REQUIRE_CORPUS();
    size_t diffs = 0, files = 0, roundtrip_diffs = 0;
    std::map<std::string, size_t> kinds;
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
        size_t at = 0;
        while (at < report.size()) {
            const size_t end = std::min(report.find('\n', at), report.size());
            const std::string line = report.substr(at, end - at);
            if (line.starts_with("  [")) ++kinds[difference_kind(line)];
            at = end + 1;
        }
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
    for (const auto& [kind, n] : kinds) std::printf("  %5zu  %s\n", n, kind.c_str());
}


// The drawn objects of every page: kind and box, in drawing order.
struct DrawnObject {
    layout::RenderNodeKind kind;
    layout::BoundingBox box;
};

std::vector<std::vector<DrawnObject>> drawn_objects(core::DocumentCore& core) {
    using K = layout::RenderNodeKind;
    std::vector<std::vector<DrawnObject>> pages;
    for (uint32_t i = 0; i < core::page_count(core); ++i) {
        std::vector<DrawnObject> objects;
        if (auto tree = core::build_page_tree(core, i, false)) {
            layout::walk_render_nodes(tree->root, [&](const layout::RenderNode& n, int) {
                switch (n.kind()) {
                    case K::MasterPage: case K::Table: case K::Line: case K::Rectangle: case K::Ellipse:
                    case K::Path: case K::Image: case K::Group: case K::TextBox: case K::Equation:
                    case K::FormObject:
                        objects.push_back({n.kind(), n.bbox});
                        break;
                    default: break;
                }
            });
        }
        pages.push_back(std::move(objects));
    }
    return pages;
}

bool near(double a, double b) { return std::abs(a - b) <= 1.0 || (std::isnan(a) && std::isnan(b)); }

// Drawing objects, forms and master pages of HWP 5 and HWPX sources land in
// the same boxes (within a pixel) when the document is written as HWPX and
// read back.
TEST(HwpxRoundTripCorpus, RewritesDrawTheSameObjectsInTheSameBoxes) {
    DREL_REQUIRE_CORPUS();
    size_t compared = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto source = core::load_document(read_file(path));
        if (!source) return {};
        Written first = write(*source);
        if (!first.problems.empty()) return first.problems;
        auto back = core::load_document(first.bytes);
        if (!back) return "reload: " + core::to_string(back.error());
        const auto a = drawn_objects(*source);
        const auto b = drawn_objects(*back);
        if (a.size() != b.size()) return fmt::format("pages {} vs {}", a.size(), b.size());
        std::string out;
        for (size_t p = 0; p < a.size(); ++p) {
            if (a[p].size() != b[p].size()) {
                out += fmt::format("page {}: {} objects vs {}; ", p, a[p].size(), b[p].size());
                continue;
            }
            for (size_t i = 0; i < a[p].size(); ++i) {
                const auto& x = a[p][i];
                const auto& y = b[p][i];
                ++compared;
                if (x.kind != y.kind) {
                    out += fmt::format("page {} object {}: {} vs {}; ", p, i, layout::render_node_kind_name(x.kind),
                                       layout::render_node_kind_name(y.kind));
                } else if (!near(x.box.x, y.box.x) || !near(x.box.y, y.box.y) || !near(x.box.width, y.box.width) ||
                           !near(x.box.height, y.box.height)) {
                    out += fmt::format("page {} {} {}: ({:.1f},{:.1f} {:.1f}x{:.1f}) vs ({:.1f},{:.1f} {:.1f}x{:.1f}); ",
                                       p, layout::render_node_kind_name(x.kind), i, x.box.x, x.box.y, x.box.width,
                                       x.box.height, y.box.x, y.box.y, y.box.width, y.box.height);
                }
            }
        }
        return out;
    });
    std::printf("objects compared: %zu\n", compared);
}

}  // namespace
}  // namespace drel::testing
