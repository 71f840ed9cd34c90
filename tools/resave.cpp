// Loads a document and writes it again, by the output's extension (.hwp or
// .hwpx):
//   resave IN OUT [--regenerate[=docinfo]] [--check] [--streams FILE]
//
//   --regenerate          write everything from the model: drop the kept
//                         DocInfo stream, item payloads and section streams
//   --regenerate=docinfo  drop only the DocInfo stream and item payloads
//   --check               read OUT back and compare it with IN: the ir-diff
//                         report, the model field by field, the paragraph
//                         texts, the text inside every field of the two
//                         files as read, the structure dump, every page's
//                         SVG, the DocInfo records and (HWP 5 without --regenerate)
//                         every stream as a reader sees it. An HWPX document
//                         written as HWP 5 is compared through the copy the
//                         export prepares (prepare_hwpx_copy_for_hwp5), not as read,
//                         and its pages also with those of the source; so
//                         is one written as HWPX whose lines drel composed
//                         (the file stored none), through the copy whose
//                         lines start again at drel's page and column tops.
//                         Between formats, what a reader keeps as it was
//                         read (record payloads, kept streams and parts) is
//                         left out of the model comparison. With
//                         --regenerate, HWP 5 from HWP 5, the kept tails of
//                         paragraph headers, section definitions and text
//                         box list headers are compared as the writer writes
//                         them (counts and link ids rebuilt, an absent tail
//                         as the default one).
//   --streams FILE        list OUT's streams (path, size, CRC-32 of the bytes
//                         as stored) for an independent checker
//
// An HWPX package is saved the way every HWPX save goes (save_hwpx): a document read
// with tracked changes and not changed is written as the package it was
// read from (marks included; "보존 패키지" says so), and the package the
// writer made is read back by the package check, each problem it finds
// printed ("패키지 검사: ...").
//
// What the file could not hold, and what of the input could not be read, is
// printed ("손실: ..."). Exit status: 0 when
// the file was written without losses and every check agreed, 1 when there
// were losses, package problems or a check found differences, 2 on usage,
// read, load or write failures.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cli/console.h"
#include "cli/dump_text.h"
#include "cli/load.h"
#include "cli/reports.h"
#include "base/utf.h"
#include "cli/model_compare.h"
#include "cli/roundtrip_check.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwp5_export_passes.h"
#include "document_core/hwpx_save.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "platform/cfb.h"
#include "platform/zip_writer.h"
#include "serializer/hwp5.h"
#include "serializer/hwpx/package.h"

namespace {

using drel::core::DocumentCore;
namespace serializer = drel::serializer;

struct Options {
    std::filesystem::path in, out, streams;
    std::optional<serializer::KeptForms> regenerate;
    bool check = false;
};

std::optional<Options> parse_options(int argc, char** argv) {
    Options o;
    std::vector<std::string_view> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--regenerate") {
            o.regenerate = serializer::KeptForms::All;
        } else if (a == "--regenerate=docinfo") {
            o.regenerate = serializer::KeptForms::DocInfo;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--streams" && i + 1 < argc) {
            o.streams = argv[++i];
        } else if (a.starts_with("--")) {
            return std::nullopt;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return std::nullopt;
    o.in = files[0];
    o.out = files[1];
    return o;
}

std::string lower_extension(const std::filesystem::path& p) {
    std::string e = p.extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

struct Written {
    serializer::WrittenFile file;
    bool kept = false;  // the package the document was read from
};

// The one place that picks the writer by the output's extension.
std::expected<Written, std::string> write_document(const DocumentCore& core, const std::filesystem::path& out) {
    const std::string ext = lower_extension(out);
    if (ext == ".hwp") {
        auto written = drel::core::export_hwp(core);
        if (!written) return std::unexpected(drel::core::to_string(written.error()));
        return Written{std::move(*written), false};
    }
    if (ext == ".hwpx") {
        auto saved = drel::core::save_hwpx(core);
        if (!saved) return std::unexpected(serializer::fmt_serialize_error(saved.error()));
        return Written{serializer::WrittenFile{std::move(saved->bytes), std::move(saved->losses)}, saved->kept};
    }
    return std::unexpected(
        fmt::format("쓸 수 없는 형식: {} (.hwp, .hwpx 만 쓸 수 있다)", ext.empty() ? "(확장자 없음)" : ext));
}

std::string stream_list(std::span<const uint8_t> file) {
    auto cf = drel::platform::CompoundFile::open(file, drel::platform::CfbMode::Strict);
    if (!cf) return {};
    std::string out;
    for (const auto& e : cf->walk()) {
        if (e.object_type != drel::platform::CfbObjectType::Stream) continue;
        auto bytes = cf->read(e.index);
        if (!bytes) continue;
        out += fmt::format("{}\t{}\t{:08x}\n", e.path, bytes->size(), drel::platform::zip_crc32(*bytes));
    }
    return out;
}

std::vector<std::string_view> sorted_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The dump lines only one side has (as a multiset, the first few of each).
void print_dump_lines_apart(std::string_view a, std::string_view b) {
    const auto la = sorted_lines(a), lb = sorted_lines(b);
    std::vector<std::string_view> only_a, only_b;
    std::set_difference(la.begin(), la.end(), lb.begin(), lb.end(), std::back_inserter(only_a));
    std::set_difference(lb.begin(), lb.end(), la.begin(), la.end(), std::back_inserter(only_b));
    constexpr size_t kShown = 40;
    for (size_t i = 0; i < only_a.size() && i < kShown; ++i) fmt::print("  - {}\n", only_a[i]);
    if (only_a.size() > kShown) fmt::print("  - ... {} more\n", only_a.size() - kShown);
    for (size_t i = 0; i < only_b.size() && i < kShown; ++i) fmt::print("  + {}\n", only_b[i]);
    if (only_b.size() > kShown) fmt::print("  + ... {} more\n", only_b.size() - kShown);
}

// The structure dump without the lines that show a control's kept header
// payload as read.
std::string without_kept_payload_lines(std::string_view dump) {
    std::string out;
    out.reserve(dump.size());
    while (!dump.empty()) {
        const size_t end = dump.find('\n');
        const std::string_view line = dump.substr(0, end == std::string_view::npos ? dump.size() : end + 1);
        dump.remove_prefix(line.size());
        const size_t lead = line.find_first_not_of(' ');
        const std::string_view rest = lead == std::string_view::npos ? std::string_view{} : line.substr(lead);
        // "[N]   [raw] ..." under the control's index.
        const size_t mark = rest.find("]   [raw] ");
        if (rest.starts_with('[') && mark != std::string_view::npos &&
            rest.find_first_not_of("0123456789", 1) == mark)
            continue;
        out += line;
    }
    return out;
}

std::string document_dump(const drel::model::HwpDocument& doc) {
    std::string text;
    {
        drel::cli::dump::Out o(&text);
        drel::cli::write_dump(o, doc, {});
    }
    return text;
}

// Every paragraph's text, nested lists included, in walk order.
std::vector<std::string> paragraph_texts(const drel::model::HwpDocument& doc) {
    std::vector<std::string> out;
    for (const auto& s : doc.sections) {
        drel::model::for_each_paragraph_deep(s.paragraphs, [&](const drel::model::HwpParagraph& p) { out.push_back(p.text); });
        for (const auto& mp : s.section_def.master_pages)
            drel::model::for_each_paragraph_deep(mp.paragraphs, [&](const drel::model::HwpParagraph& p) { out.push_back(p.text); });
    }
    return out;
}

// The text check: one line per paragraph (in walk order) whose text differs.
std::vector<std::string> paragraph_text_differences(const drel::model::HwpDocument& a, const drel::model::HwpDocument& b) {
    const auto ta = paragraph_texts(a), tb = paragraph_texts(b);
    std::vector<std::string> out;
    if (ta.size() != tb.size()) out.push_back(fmt::format("paragraphs: {} vs {}", ta.size(), tb.size()));
    for (size_t i = 0; i < std::min(ta.size(), tb.size()); ++i)
        if (ta[i] != tb[i]) out.push_back(fmt::format("paragraph {}: {} vs {}", i, drel::base::debug_quoted(ta[i]), drel::base::debug_quoted(tb[i])));
    return out;
}

// The kind and text of every field of a file as its reader reads it, in walk
// order (each section's body, then its master pages). The load takes the
// guide text out of untouched click-here fields on both sides alike, so the
// loaded documents agree whether or not the writer wrote that text; the
// files as read do not.
std::vector<std::string> field_texts_as_read(std::span<const uint8_t> bytes) {
    std::vector<std::string> out;
    auto doc = drel::parser::parse_document(bytes);
    if (!doc) return out;
    auto visit = [&](const drel::model::HwpParagraph& p) {
        const std::u32string chars = drel::base::utf8_to_utf32(p.text);
        for (const auto& r : p.field_ranges) {
            const drel::model::Field* f = r.control_idx < p.controls.size() ? p.controls[r.control_idx].field() : nullptr;
            if (!f) continue;
            const bool inside = r.start_char_idx <= r.end_char_idx && r.end_char_idx <= chars.size();
            const std::u32string text = inside ? chars.substr(r.start_char_idx, r.end_char_idx - r.start_char_idx)
                                               : std::u32string{};
            out.push_back(fmt::format("{} {}", static_cast<int>(f->field_type),
                                      drel::base::debug_quoted(drel::base::utf32_to_utf8(text))));
        }
    };
    for (const auto& s : doc->sections) {
        drel::model::for_each_paragraph_deep(s.paragraphs, visit);
        for (const auto& mp : s.section_def.master_pages) drel::model::for_each_paragraph_deep(mp.paragraphs, visit);
    }
    return out;
}

// The field check: one line per field whose kind or text differs.
std::vector<std::string> field_text_differences(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const auto fa = field_texts_as_read(a), fb = field_texts_as_read(b);
    std::vector<std::string> out;
    if (fa.size() != fb.size()) out.push_back(fmt::format("fields: {} vs {}", fa.size(), fb.size()));
    for (size_t i = 0; i < std::min(fa.size(), fb.size()); ++i)
        if (fa[i] != fb[i]) out.push_back(fmt::format("field {}: {} vs {}", i, fa[i], fb[i]));
    return out;
}

// The mark that drel composed a paragraph's lines is session state: the
// file holds the lines, and its reader reads them as stored lines.
void clear_reflow_marks(drel::model::HwpDocument& doc) {
    auto clear = [](drel::model::HwpParagraph& p) { p.line_segs_reflowed = false; };
    for (auto& s : doc.sections) {
        drel::model::for_each_paragraph_deep(s.paragraphs, clear);
        for (auto& mp : s.section_def.master_pages) drel::model::for_each_paragraph_deep(mp.paragraphs, clear);
    }
}

// Reads OUT back and compares; returns the number of failed comparisons.
int check(const Options& o, DocumentCore& in_core, std::span<const uint8_t> in_bytes,
          std::span<const uint8_t> out_bytes) {
    int failed = 0;
    const bool hwpx_out = lower_extension(o.out) == ".hwpx";
    if (!hwpx_out) {
        auto strict = drel::platform::CompoundFile::open(out_bytes, drel::platform::CfbMode::Strict);
        if (!strict) {
            fmt::print("strict container: {}\n", strict.error());
            return 1;
        }
    }
    auto out_core = drel::core::load_document(out_bytes);
    if (!out_core) {
        fmt::print("reload: {}\n", drel::core::to_string(out_core.error()));
        return 1;
    }
    // An HWPX document goes to HWP 5 through its prepared copy; what the
    // preparation changes on purpose is not a difference of the writer.
    std::optional<DocumentCore> prepared;
    DocumentCore* reference = &in_core;
    if (!hwpx_out && in_core.source_format == drel::core::SourceFormat::Hwpx) {
        drel::model::HwpDocument copy = in_core.document;
        fmt::print("prepared: {}\n", drel::core::prepare_hwpx_copy_for_hwp5(in_core, copy));
        clear_reflow_marks(copy);
        auto loaded = drel::core::load_model(std::move(copy), drel::core::SourceFormat::Hwpx);
        if (!loaded) {
            fmt::print("prepared copy: {}\n", drel::core::to_string(loaded.error()));
            return 1;
        }
        prepared = std::move(*loaded);
        reference = &*prepared;
    }
    // So does one to HWPX whose lines drel composed: they start again at the
    // page and column tops, as written.
    std::optional<drel::model::HwpDocument> restarted_copy;
    if (hwpx_out) restarted_copy = drel::core::composed_lines_restarted(in_core);
    const bool restarted = restarted_copy.has_value();
    if (restarted) {
        auto loaded = drel::core::load_model(std::move(*restarted_copy), in_core.source_format);
        if (!loaded) {
            fmt::print("restarted copy: {}\n", drel::core::to_string(loaded.error()));
            return 1;
        }
        prepared = std::move(*loaded);
        reference = &*prepared;
    }
    // Both writers put a section definition at the head of a section that
    // has none (HWP 3 documents keep theirs elsewhere): the file is
    // compared with the document as written.
    if (auto written = drel::cli::with_section_controls(reference->document)) {
        auto loaded = drel::core::load_model(std::move(*written), reference->source_format);
        if (!loaded) {
            fmt::print("with section definitions: {}\n", drel::core::to_string(loaded.error()));
            return 1;
        }
        prepared = std::move(*loaded);
        reference = &*prepared;
    }
    const std::string name_in = drel::cli::path_text(o.in.filename());
    const std::string name_out = drel::cli::path_text(o.out.filename());
    const std::string report = drel::cli::ir_diff_report(name_in, name_out, reference->document, out_core->document, {});
    const uint64_t diffs = drel::cli::ir_diff_count(report);
    fmt::print("ir-diff: {}\n", diffs);
    if (diffs != 0) {
        fmt::print("{}", report);
        ++failed;
    }
    // Field by field. Between formats the kept forms cannot survive; within
    // one they are written back and must read back the same.
    const bool same_format = in_core.source_format == (hwpx_out ? drel::core::SourceFormat::Hwpx
                                                                 : drel::core::SourceFormat::Hwp5);
    drel::cli::ModelCompareOptions compare;
    // Within one format the kept package parts are rewritten (content.hpf
    // is regenerated) and the composer's reflow flag is session state.
    compare.ignored_fields = {"modified", "dirty", "line_segs_reflowed", "extra_entries"};
    if (!same_format) {
        compare.ignored_fields = drel::cli::kept_form_fields();
        compare.single_precision_floats = true;
        compare.across_formats = true;
    }
    // Regenerated, the source was compared without its kept forms: so is
    // the file read back, whose reader keeps them again.
    // Sections written from the model (HWP 5 from HWP 5) are compared in the
    // form the writer gives them: the kept header tails it rebuilds from the
    // decoded fields or fills with their defaults.
    std::optional<drel::model::HwpDocument> regenerated, regenerated_source;
    if (o.regenerate) {
        regenerated = out_core->document;
        serializer::drop_kept_forms(*regenerated, *o.regenerate);
        if (*o.regenerate == serializer::KeptForms::All && same_format && !hwpx_out) {
            regenerated_source = reference->document;
            drel::cli::normalise_written_from_model(*regenerated_source);
            drel::cli::normalise_written_from_model(*regenerated);
        }
    }
    const auto model_diffs = drel::cli::compare_models(
        regenerated_source ? *regenerated_source : reference->document, regenerated ? *regenerated : out_core->document,
        compare);
    fmt::print("model: {}{}\n", model_diffs.size(), model_diffs.size() >= compare.limit ? " or more" : "");
    constexpr size_t kShownDiffs = 1000;
    for (size_t i = 0; i < model_diffs.size() && i < kShownDiffs; ++i)
        fmt::print("  {}\n", drel::cli::fmt_model_difference(model_diffs[i]));
    if (model_diffs.size() > kShownDiffs) fmt::print("  ... {} more\n", model_diffs.size() - kShownDiffs);
    failed += !model_diffs.empty();
    // Between formats the texts are those of the shared form (an HWP 5
    // section definition carries a copy of the section's master pages).
    std::vector<std::string> texts;
    std::optional<drel::model::HwpDocument> shared_a, shared_b;
    if (same_format) {
        texts = paragraph_text_differences(reference->document, out_core->document);
    } else {
        shared_a = reference->document;
        shared_b = out_core->document;
        drel::cli::normalise_across_formats(*shared_a);
        drel::cli::normalise_across_formats(*shared_b);
        texts = paragraph_text_differences(*shared_a, *shared_b);
    }
    fmt::print("text: {}\n", texts.empty() ? "same" : fmt::format("{} paragraphs differ", texts.size()));
    for (size_t i = 0; i < texts.size() && i < kShownDiffs; ++i) fmt::print("  {}\n", texts[i]);
    failed += !texts.empty();
    // The text inside the fields, in the files as read.
    const auto fields = field_text_differences(in_bytes, out_bytes);
    fmt::print("fields: {}\n", fields.empty() ? "same" : fmt::format("{} differ", fields.size()));
    for (size_t i = 0; i < fields.size() && i < kShownDiffs; ++i) fmt::print("  {}\n", fields[i]);
    failed += !fields.empty();

    // Between formats the dumps are those of the shared form too (a group
    // member placed by its component, items numbered alike), less the kept
    // header payload of a table (its "[raw]" line), which one reader keeps
    // and the other has not.
    const std::string dump_a = same_format ? drel::cli::dump_text(*reference)
                                           : without_kept_payload_lines(document_dump(*shared_a));
    const std::string dump_b = same_format ? drel::cli::dump_text(*out_core)
                                           : without_kept_payload_lines(document_dump(*shared_b));
    const bool same_dump = dump_a == dump_b;
    fmt::print("dump: {}\n", same_dump ? "same" : "differs");
    if (!same_dump) print_dump_lines_apart(dump_a, dump_b);
    failed += !same_dump;
    const auto pages = drel::cli::compare_page_svgs(*reference, *out_core);
    fmt::print("pages: {}, differing: {}\n", drel::core::page_count(*out_core), pages.size());
    for (const auto& line : pages) fmt::print("  {}\n", line);
    failed += !pages.empty();
    // What the preparation changes must not show: the file draws its pages
    // as the source does.
    if (restarted || (!hwpx_out && in_core.source_format == drel::core::SourceFormat::Hwpx)) {
        const auto source_pages = drel::cli::compare_page_svgs(in_core, *out_core);
        fmt::print("pages against the source: differing: {}\n", source_pages.size());
        for (const auto& line : source_pages) fmt::print("  {}\n", line);
        failed += !source_pages.empty();
    }

    if (hwpx_out || in_core.source_format != drel::core::SourceFormat::Hwp5) return failed;
    auto doc_in = drel::cli::hwp5_doc_info_stream(in_bytes);
    auto doc_out = drel::cli::hwp5_doc_info_stream(out_bytes);
    if (doc_in && doc_out) {
        const auto records = drel::cli::compare_record_streams(*doc_in, *doc_out);
        fmt::print("DocInfo records differing: {}\n", records.size());
        for (const auto& r : records) fmt::print("  record {} tag {}: {}\n", r.index, r.tag, r.text);
    }
    if (!o.regenerate) {
        auto a = drel::cli::hwp5_stream_views(in_bytes);
        auto b = drel::cli::hwp5_stream_views(out_bytes);
        if (!a || !b) {
            fmt::print("streams: {}\n", !a ? a.error() : b.error());
            return failed + 1;
        }
        const auto streams = drel::cli::compare_stream_views(*a, *b);
        fmt::print("streams: {}, differing: {}\n", b->size(), streams.size());
        for (const auto& line : streams) fmt::print("  {}\n", line);
        failed += !streams.empty();
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    drel::cli::init_console();
    const auto options = parse_options(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "사용법: resave <입력> <출력.hwp|출력.hwpx> [--regenerate[=docinfo]] [--check] [--streams <목록 파일>]\n");
        return 2;
    }
    const Options& o = *options;
    auto in_bytes = drel::cli::read_whole_file(o.in);
    if (!in_bytes) {
        fmt::print(stderr, "오류: {} 읽기 실패: {}\n", drel::cli::path_text(o.in), in_bytes.error());
        return 2;
    }
    auto core = drel::core::load_document(*in_bytes);
    if (!core) {
        fmt::print(stderr, "오류: {} 열기 실패: {}\n", drel::cli::path_text(o.in), drel::core::to_string(core.error()));
        return 2;
    }
    if (o.regenerate) serializer::drop_kept_forms(core->document, *o.regenerate);
    auto saved = write_document(*core, o.out);
    if (!saved) {
        fmt::print(stderr, "오류: {} 쓰기 실패: {}\n", drel::cli::path_text(o.out), saved.error());
        return 2;
    }
    const serializer::WrittenFile* written = &saved->file;
    if (saved->kept) fmt::print("보존 패키지: 변경 이력이 있는 원본 패키지를 그대로 썼다\n");
    if (auto w = drel::cli::write_whole_file(o.out, written->bytes); !w) {
        fmt::print(stderr, "오류: {} 저장 실패: {}\n", drel::cli::path_text(o.out), w.error());
        return 2;
    }
    // What the reader could not read is not in the copy either.
    for (const auto& loss : core->document.read_losses) fmt::print("손실: 읽지 못함 - {}\n", drel::cli::read_loss_text(loss));
    for (const auto& loss : written->losses) fmt::print("손실: {}\n", serializer::fmt_write_loss(loss));
    if (!o.streams.empty()) {
        const std::string list = stream_list(written->bytes);
        if (auto w = drel::cli::write_whole_file(o.streams, std::vector<uint8_t>(list.begin(), list.end())); !w) {
            fmt::print(stderr, "오류: {} 저장 실패: {}\n", drel::cli::path_text(o.streams), w.error());
            return 2;
        }
    }
    int failed = 0;
    if (lower_extension(o.out) == ".hwpx" && !saved->kept) {
        const auto problems = serializer::hwpx::check_hwpx_package(written->bytes, core->document);
        for (const auto& p : problems) fmt::print("패키지 검사: {}\n", p);
        failed += !problems.empty();
    }
    if (o.check) failed += check(o, *core, *in_bytes, written->bytes);
    return (!written->losses.empty() || !core->document.read_losses.empty() || failed > 0) ? 1 : 0;
}
