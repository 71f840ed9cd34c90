#pragma once
// The export request: the request file's JSON, the size-limited reading of
// the request file and of the input document, and the checks of a request
// against its input.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace mirn::worker {

struct Request {
    uint32_t version = 0;
    std::string operationId;
    std::string sourceProduct;
    std::string sourceMode;
    std::string sourceKind;
    std::string targetFormat;
    std::string sourceHash;
    std::string title;
    bool operator==(const Request&) const = default;
};

inline constexpr uint64_t kRequestFileLimit = 1'048'576;
inline constexpr uint64_t kInputLimit = 52'428'800;

// The whole file, reading at most limit + 1 bytes: "INPUT_UNAVAILABLE" when
// it cannot be opened or read or is no regular file (opening never waits on
// a FIFO), "INPUT_LIMIT" when it holds more than `limit`.
std::expected<std::vector<uint8_t>, std::string> read_file_limited(const char* path, uint64_t limit);

// Reads request file bytes: one JSON object with exactly the eight keys (any
// order), or an array of the eight values in declared order, with nothing
// but whitespace around it. `version` is an integer from 0 to 4,294,967,295,
// the others strings. Refused: a leading byte-order mark, unknown, repeated
// or missing keys, any nested value, numbers written as fractions or with
// an exponent, and strings that are not valid UTF-8 or hold an unpaired
// surrogate escape (every string may be echoed into a message). Fails with
// "INVALID_REQUEST".
std::expected<Request, std::string> parse_request(std::span<const uint8_t> bytes);

// The request against the input bytes, in order: version 1; an operation id
// of 1 to 128 bytes without C0/C1 control characters or DEL; a title of at
// most 4,096 bytes; mode "smart" or "normal" ("INVALID_REQUEST"); 1 to
// 52,428,800 input bytes ("INPUT_LIMIT"); the input's digest exactly as
// `sourceHash` ("SOURCE_HASH_MISMATCH"); one of the three directions
// ("UNSUPPORTED_DIRECTION").
std::expected<void, std::string> validate_request(const Request& request, std::span<const uint8_t> input);

}  // namespace mirn::worker
