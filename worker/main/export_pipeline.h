#pragma once
// One export request from the input file to the done message.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "worker/main/fidelity_report.h"
#include "worker/main/message_stream.h"
#include "worker/main/request.h"

namespace mirn::worker {

inline constexpr uint64_t kOutputLimit = 104'857'600;

// What the conversion stage answers until the converters join the worker.
inline constexpr std::string_view kConversionUnavailable = "CONVERSION_UNAVAILABLE";

// Runs one request: reads the input named by the fourth argument (at most
// 52,428,800 bytes), validates the request against it, announces "read",
// guards a ZIP input, converts and delivers. Returns the failure code; the
// caller writes the error message.
std::expected<void, std::string> run_export(const std::vector<std::string>& args, const Request& request,
                                            MessageStream& stream);

// The conversion of a validated and guarded input in the request's
// direction: the output package with the report filled, after the "map",
// "write" and "verify" announcements.
std::expected<std::vector<uint8_t>, std::string> convert_input(const Request& request, std::span<const uint8_t> input,
                                                               ExportReport& report, MessageStream& stream);

// The common end of every export: the output limit and the output guard,
// the "package-reopen" and "document-only" checks, the report limit, the
// plan hash and the report message; then, when the report passed, the
// chunks and the done message, else "FIDELITY_CHECK_FAILED".
std::expected<void, std::string> deliver_output(std::span<const uint8_t> output, ExportReport& report,
                                                MessageStream& stream);

}  // namespace mirn::worker
