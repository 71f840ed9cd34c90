#include "worker/main/export_pipeline.h"

#include <optional>
#include <utility>

#include "worker/main/build_manifest.h"
#include "worker/main/input_allowances.h"
#include "worker/main/package_guard.h"
#include "worker/roundtrip/native_snapshot.h"

namespace mirn::worker {

namespace {

using roundtrip::NativeSnapshot;
using Output = std::expected<std::vector<uint8_t>, std::string>;

std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

bool is_zip(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K'; }

// The checks both directions record, comparing the mapped snapshot with the
// snapshot of the reopened output (whose counts the report already holds).
void record_snapshot_checks(ExportReport& report, const NativeSnapshot& mapped, const NativeSnapshot& output,
                            uint64_t text_before) {
    record_check(report, "native-object-roundtrip", mapped.counts == output.counts);
    record_check(report, "ordered-native-content", roundtrip::native_content_equal(mapped.content, output.content));
    record_check(report, "editable-text-preserved", text_before == report.output.textCharacters);
}

// A document of the HWP family back in the word model for checking: the
// conversion records into a report of its own, which is dropped.
std::expected<NativeSnapshot, std::string> back_converted_snapshot(ExportDirections& directions,
                                                                   const HwpDocumentHandle& document) {
    ExportReport scratch;
    auto word = directions.convert_hwp_to_word(document, scratch);
    if (!word) return std::unexpected(std::move(word.error()));
    return roundtrip::build_native_snapshot(*word);
}

Output word_to_hwpx(std::span<const uint8_t> input, ExportReport& report, MessageStream& stream,
                    ExportDirections& directions) {
    // Only a ZIP package can be a DOCX; anything else is never read, so that
    // no reader meets a package that skipped the input guard.
    if (!is_zip(input)) return fail("INVALID_WORD_DOCUMENT");
    auto source = directions.read_docx(input, &report);
    if (!source) return fail("INVALID_WORD_DOCUMENT");
    ContentCounts source_counts;
    {
        auto snapshot = roundtrip::build_native_snapshot(*source);
        if (!snapshot) return std::unexpected(std::move(snapshot.error()));
        source_counts = snapshot->counts;
    }
    if (auto announced = emit_progress(stream, "map"); !announced) return std::unexpected(announced.error());
    auto mapped = directions.convert_word_to_hwp(*source, report);
    if (!mapped) return std::unexpected(std::move(mapped.error()));
    report.source = source_counts;
    auto mapped_snapshot = back_converted_snapshot(directions, **mapped);
    if (!mapped_snapshot) return std::unexpected(std::move(mapped_snapshot.error()));
    if (auto announced = emit_progress(stream, "write"); !announced) return std::unexpected(announced.error());
    auto output = directions.save_hwpx(**mapped);
    if (!output) return fail("HWPX_WRITE_FAILED");
    if (auto announced = emit_progress(stream, "verify"); !announced) return std::unexpected(announced.error());
    if (auto bounded = check_output_bounds(*output); !bounded) return std::unexpected(std::move(bounded.error()));
    auto reopened = directions.parse_document(*output);
    if (!reopened) return fail("HWPX_REOPEN_FAILED");
    {
        auto output_snapshot = back_converted_snapshot(directions, **reopened);
        if (!output_snapshot) return std::unexpected(std::move(output_snapshot.error()));
        report.output = output_snapshot->counts;
        record_snapshot_checks(report, *mapped_snapshot, *output_snapshot, report.source.textCharacters);
    }
    record_check(report, "hwpx-package-relations", directions.check_hwpx_package(*output, **mapped).empty());
    // The package is read with the lines it stores: laid out afresh it must
    // have the pages the mapped document has, or a reader would not see the
    // document that was mapped (lines stored wrongly, say).
    const auto mapped_pages = directions.count_pages(**mapped);
    const auto output_pages = directions.count_pages(**reopened);
    record_check(report, "hwpx-page-count", mapped_pages && output_pages && *mapped_pages == *output_pages);
    return std::move(*output);
}

Output hwp_to_docx(const Request& request, std::span<const uint8_t> input, ExportReport& report,
                   MessageStream& stream, ExportDirections& directions) {
    // Each document is let go once nothing after it needs it: the reopened
    // output is about as large as the mapped document, and the source and
    // the mapped document held while it is read would add theirs to its peak.
    std::optional<NativeSnapshot> mapped_snapshot;
    std::vector<uint8_t> output;
    {
        std::optional<tressel::doc::WordDocument> mapped;
        {
            HwpHandle source;
            if (request.sourceKind == "smart-measured") {
                auto built = directions.build_measured_document(input);
                if (!built) return std::unexpected(std::move(built.error()));
                source = std::move(*built);
            } else {
                auto parsed = directions.parse_document(input);
                if (!parsed) return fail("INVALID_HWP_DOCUMENT");
                source = std::move(*parsed);
            }
            if (auto announced = emit_progress(stream, "map"); !announced) return std::unexpected(announced.error());
            auto converted = directions.convert_hwp_to_word(*source, report);
            if (!converted) return std::unexpected(std::move(converted.error()));
            mapped = std::move(*converted);
        }
        auto snapshot = roundtrip::build_native_snapshot(*mapped);
        if (!snapshot) return std::unexpected(std::move(snapshot.error()));
        mapped_snapshot = std::move(*snapshot);
        if (auto announced = emit_progress(stream, "write"); !announced) return std::unexpected(announced.error());
        auto written = directions.write_docx(*mapped, report);
        if (!written) return fail("DOCX_WRITE_FAILED");
        output = std::move(*written);
    }
    if (auto announced = emit_progress(stream, "verify"); !announced) return std::unexpected(announced.error());
    // An output past the delivery bounds is refused before it is reopened:
    // the reader's own bounds are no larger, and its refusal would call a
    // sound package one that does not reopen.
    if (auto bounded = check_output_bounds(output); !bounded) return std::unexpected(std::move(bounded.error()));
    {
        auto reopened = directions.read_docx(output, nullptr);
        if (!reopened)
            return fail("DOCX_REOPEN_FAILED");
        auto output_snapshot = roundtrip::build_native_snapshot(*reopened);
        if (!output_snapshot) return std::unexpected(std::move(output_snapshot.error()));
        report.output = output_snapshot->counts;
        record_snapshot_checks(report, *mapped_snapshot, *output_snapshot, mapped_snapshot->counts.textCharacters);
    }
    return output;
}

}  // namespace

std::expected<void, std::string> run_export(const std::vector<std::string>& args, const Request& request,
                                            MessageStream& stream, ExportDirections& directions) {
    if (args.size() != 4) return fail("INVALID_ARGUMENTS");
    auto input = read_file_limited(args[3].c_str(), kInputLimit);
    if (!input) return std::unexpected(std::move(input.error()));
    if (auto valid = validate_request(request, *input); !valid) return valid;
    if (auto announced = emit_progress(stream, "read"); !announced) return announced;
    if (is_zip(*input)) {
        if (auto guarded = guard_package(*input, GuardMode::Input); !guarded) return guarded;
    }
    if (auto allowed = check_input_allowances(*input); !allowed) return allowed;
    ExportReport report;
    auto output = convert_input(request, *input, report, stream, directions);
    if (!output) return std::unexpected(std::move(output.error()));
    return deliver_output(*output, report, stream);
}

Output convert_input(const Request& request, std::span<const uint8_t> input, ExportReport& report,
                     MessageStream& stream, ExportDirections& directions) {
    if (request.targetFormat == "docx") return hwp_to_docx(request, input, report, stream, directions);
    return word_to_hwpx(input, report, stream, directions);
}

std::expected<void, std::string> check_output_bounds(std::span<const uint8_t> output) {
    if (output.size() > kOutputLimit) return fail("OUTPUT_LIMIT");
    return guard_package(output, GuardMode::Output);
}

std::expected<void, std::string> deliver_output(std::span<const uint8_t> output, ExportReport& report,
                                                MessageStream& stream) {
    if (auto bounded = check_output_bounds(output); !bounded) return bounded;
    record_check(report, "package-reopen", true);
    record_check(report, "document-only", true);
    if (auto limited = check_report_limit(report); !limited) return limited;
    auto declared = report_json_declared(report);
    if (!declared) return fail("REPORT_FAILED");
    const std::string plan_hash = sha256_hex(*declared);
    if (auto sent = write_report_message(stream, plan_hash, report); !sent) return sent;
    if (!report_passed(report)) return fail("FIDELITY_CHECK_FAILED");
    if (auto sent = write_artifact_chunks(stream, output); !sent) return sent;
    auto manifest_hash = engine_manifest_hash();
    if (!manifest_hash) return std::unexpected(std::move(manifest_hash.error()));
    return write_done_message(stream, describe_output(stream.request(), plan_hash, output, *manifest_hash));
}

}  // namespace mirn::worker
