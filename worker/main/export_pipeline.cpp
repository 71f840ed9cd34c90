#include "worker/main/export_pipeline.h"

#include "worker/main/build_manifest.h"
#include "worker/main/package_guard.h"

namespace mirn::worker {

namespace {

std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

bool is_zip(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K'; }

}  // namespace

std::expected<void, std::string> run_export(const std::vector<std::string>& args, const Request& request,
                                            MessageStream& stream) {
    if (args.size() != 4) return fail("INVALID_ARGUMENTS");
    auto input = read_file_limited(args[3].c_str(), kInputLimit);
    if (!input) return std::unexpected(std::move(input.error()));
    if (auto valid = validate_request(request, *input); !valid) return valid;
    if (auto announced = emit_progress(stream, "read"); !announced) return announced;
    if (is_zip(*input)) {
        if (auto guarded = guard_package(*input, GuardMode::Input); !guarded) return guarded;
    }
    ExportReport report;
    auto output = convert_input(request, *input, report, stream);
    if (!output) return std::unexpected(std::move(output.error()));
    return deliver_output(*output, report, stream);
}

std::expected<std::vector<uint8_t>, std::string> convert_input(const Request&, std::span<const uint8_t>,
                                                               ExportReport&, MessageStream&) {
    return fail(kConversionUnavailable);
}

std::expected<void, std::string> deliver_output(std::span<const uint8_t> output, ExportReport& report,
                                                MessageStream& stream) {
    if (output.size() > kOutputLimit) return fail("OUTPUT_LIMIT");
    if (auto guarded = guard_package(output, GuardMode::Output); !guarded) return guarded;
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
