#pragma once
// The message stream of one request: JSON objects, one per line, on
// standard output. Every message carries the envelope (`version` 1, the
// request's `operationId` and `sourceHash`, and its `sequence` number, 0 for
// the first message and one more for each message written); its keys are
// written in ascending byte order with no whitespace, strings as raw UTF-8.

#include <cstdint>
#include <cstdio>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "worker/main/fidelity_report.h"
#include "worker/main/request.h"

namespace mirn::worker {

// A message before its envelope: members, each a key and its value as JSON
// text. Members named like an envelope member are replaced by it.
struct Payload {
    struct Member {
        std::string key;
        std::string json;
    };
    std::vector<Member> members;

    Payload& string(std::string_view key, std::string_view value);  // value must be valid UTF-8
    Payload& number(std::string_view key, uint64_t value);
    Payload& raw(std::string_view key, std::string json);
};

inline constexpr size_t kChunkSize = 65'536;
inline constexpr std::string_view kErrorMessageText = "문서 내보내기를 완료하지 못했습니다. 원본은 유지됩니다.";

class MessageStream {
public:
    // Writes to `out` (standard output in the worker); the request is borrowed.
    explicit MessageStream(const Request& request, std::FILE* out = stdout) : request_(request), out_(out) {}

    const Request& request() const { return request_; }
    uint64_t sequence() const { return sequence_; }

    // Adds the envelope, writes the whole line under the stream's lock in one
    // write and flushes it. A failed write or flush is not retried: it gives
    // "OUTPUT_CLOSED" and leaves the sequence number as it was.
    std::expected<void, std::string> write_message(Payload payload);

private:
    const Request& request_;
    std::FILE* out_;
    uint64_t sequence_ = 0;
};

// Writes one whole line (its line feed included) under `out`'s lock in one
// write and flushes it; "OUTPUT_CLOSED" when either fails. Nothing of a
// failed line is kept for a later write to send.
std::expected<void, std::string> write_line(std::FILE* out, std::string_view line);

// The stage words in the order they are announced.
inline constexpr std::string_view kStages[] = {"read", "map", "write", "verify"};

// {"type": "progress", "stage": word, "message": word}.
std::expected<void, std::string> emit_progress(MessageStream& stream, std::string_view stage);
// {"type": "error", "code": code, "message": the fixed text}.
std::expected<void, std::string> write_error_message(MessageStream& stream, std::string_view code);
// {"type": "report", "planHash": ..., "report": the report with keys ascending}.
std::expected<void, std::string> write_report_message(MessageStream& stream, std::string_view plan_hash,
                                                      const ExportReport& report);
// One "artifact_chunk" message per 65,536 output bytes (the last may be
// shorter), `index` from 0, `data` their base64 text.
std::expected<void, std::string> write_artifact_chunks(MessageStream& stream, std::span<const uint8_t> output);

struct DoneMessage {
    std::string planHash;
    std::string targetFormat;
    std::string outputName;
    std::string mediaType;
    uint64_t byteLength = 0;
    std::string sha256;
    uint64_t chunks = 0;
    std::string engineManifestHash;
};
// The done message's members for an output, with its name, media type,
// length, digest and chunk count.
DoneMessage describe_output(const Request& request, std::string_view plan_hash, std::span<const uint8_t> output,
                            std::string_view engine_manifest_hash);
std::expected<void, std::string> write_done_message(MessageStream& stream, const DoneMessage& done);

// The output's name from the title: control characters and
// `"*/:<>?\|` dropped, the first 160 characters kept, white space and full
// stops trimmed, one document extension removed, "document" when nothing is
// left, then "." and the target format.
std::string derive_output_name(std::string_view title, std::string_view target_format);
std::string_view media_type_of(std::string_view target_format);

}  // namespace mirn::worker
