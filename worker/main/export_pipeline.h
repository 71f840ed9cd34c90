#pragma once
// One export request from the input file to the done message.
//
// run_export reads and validates the input, converts it in the direction the
// request names, writes the result, reopens what it wrote, compares native
// snapshots of the mapped document and of the reopened output, guards the
// output package and delivers the report and the output bytes. The readers,
// writers and converters it drives come through ExportDirections: the
// program passes the libraries' own, tests pass fakes.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "worker/main/fidelity_report.h"
#include "worker/main/message_stream.h"
#include "worker/main/request.h"

namespace mirn::worker {

inline constexpr uint64_t kOutputLimit = 104'857'600;

// A document of the HWP family as a direction holds it: the pipeline only
// passes it back to the direction and releases it.
class HwpDocumentHandle {
public:
    virtual ~HwpDocumentHandle() = default;
};
using HwpHandle = std::unique_ptr<HwpDocumentHandle>;

// The operations of the two directions. Readers and writers answer nothing
// on failure (their errors are dropped; the pipeline has its own codes);
// converters and the layout builder answer their failure text, which ends
// the export unchanged.
class ExportDirections {
public:
    virtual ~ExportDirections() = default;

    // The DOCX reader and writer. With `source` given, the bytes are the
    // input, and what the read passed over (references to undefined
    // entities dropped from the text) is recorded there as report items.
    // What the writer leaves out of a package it writes becomes "left-out"
    // items of the report (record_left_out_item).
    virtual std::optional<tressel::doc::WordDocument> read_docx(std::span<const uint8_t> bytes,
                                                                ExportReport* source) = 0;
    virtual std::optional<std::vector<uint8_t>> write_docx(const tressel::doc::WordDocument& document,
                                                           ExportReport& report) = 0;

    // HWP 5, HWPX and HWP 3 bytes to a document.
    virtual std::optional<HwpHandle> parse_document(std::span<const uint8_t> bytes) = 0;
    // A browser-measured layout: "INVALID_MEASURED_DOCUMENT" when the bytes
    // are not one JSON value, else the document the smart export builds or
    // the builder's own failure text.
    virtual std::expected<HwpHandle, std::string> build_measured_document(std::span<const uint8_t> bytes) = 0;
    // HWPX bytes of a document (a reviewed package kept as loaded).
    virtual std::optional<std::vector<uint8_t>> save_hwpx(const HwpDocumentHandle& document) = 0;
    // Problems of a written HWPX package against the document it came from.
    virtual std::vector<std::string> check_hwpx_package(std::span<const uint8_t> bytes,
                                                        const HwpDocumentHandle& document) = 0;
    // The pages of a document as drel loads and lays it out afresh; none
    // when it cannot be paginated.
    virtual std::optional<uint64_t> count_pages(const HwpDocumentHandle& document) = 0;

    // The two converters; each records into the report it is given.
    virtual std::expected<HwpHandle, std::string> convert_word_to_hwp(const tressel::doc::WordDocument& document,
                                                                      ExportReport& report) = 0;
    virtual std::expected<tressel::doc::WordDocument, std::string> convert_hwp_to_word(
        const HwpDocumentHandle& document, ExportReport& report) = 0;
};

// Runs one request: reads the input named by the fourth argument (at most
// 52,428,800 bytes), validates the request against it, announces "read",
// guards a ZIP input, converts, checks and delivers. Returns the failure
// code; the caller writes the error message.
std::expected<void, std::string> run_export(const std::vector<std::string>& args, const Request& request,
                                            MessageStream& stream, ExportDirections& directions);

// The conversion of a validated and guarded input in the request's
// direction, after the "map", "write" and "verify" announcements: the
// output package, with the report's counts and checks recorded. Every
// document and snapshot is released before it returns.
std::expected<std::vector<uint8_t>, std::string> convert_input(const Request& request, std::span<const uint8_t> input,
                                                               ExportReport& report, MessageStream& stream,
                                                               ExportDirections& directions);

// The output limit and the output guard: run on a written package before it
// is reopened, so that an output too large to deliver is refused as such
// rather than as a package that does not reopen, and again by deliver_output.
std::expected<void, std::string> check_output_bounds(std::span<const uint8_t> output);

// The common end of every export: the output limit and the output guard,
// the "package-reopen" and "document-only" checks, the report limit, the
// plan hash and the report message; then, when the report passed, the
// chunks and the done message, else "FIDELITY_CHECK_FAILED".
std::expected<void, std::string> deliver_output(std::span<const uint8_t> output, ExportReport& report,
                                                MessageStream& stream);

}  // namespace mirn::worker
