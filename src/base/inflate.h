#pragma once
// Deflate decoding (raw or zlib-wrapped) that stops at an output limit.

#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace drel::base {

enum class InflateFormat { Raw, Zlib };

struct Inflated {
    std::vector<uint8_t> bytes;
    // The stream's end marker was reached. False when the input ran out first
    // (a truncated stream: what was decoded is kept) or when the output limit
    // stopped decoding.
    bool stream_end = false;
    // Decoding stopped because `bytes` reached the output limit.
    bool limit_reached = false;
};

inline constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// Decodes at most max_output bytes; memory use stays within that bound
// whatever the input would expand to. Data after the end of the stream is
// ignored. Fails with the decoder's text on corrupt data.
std::expected<Inflated, std::string> inflate(std::span<const uint8_t> input, InflateFormat format,
                                             uint64_t max_output = kNoLimit);

// What a stored stream of a document inflates to, raw deflate tried first and
// zlib-wrapped second: at most `limit` bytes (no cap for kNoLimit). A try
// that yields nothing before its input runs out was not deflate data and
// fails. `over_limit` when a try yields more than `limit`; otherwise `text`
// is the second decoder's complaint. A stream whose data ends before its end
// marker gives what was decoded; `ended`, when given, tells whether the end
// marker was reached (false for such a truncated stream).
struct InflateFailure {
    bool over_limit = false;
    std::string text;
};
std::expected<std::vector<uint8_t>, InflateFailure> inflate_raw_or_zlib(std::span<const uint8_t> stored,
                                                                        uint64_t limit = kNoLimit,
                                                                        bool* ended = nullptr);

// What inflate_raw_or_zlib gives, measured without keeping it: the size and
// the first bytes (up to 16). Same successes and failures.
struct InflatedMeasure {
    uint64_t size = 0;
    std::vector<uint8_t> head;
};
std::expected<InflatedMeasure, InflateFailure> measure_raw_or_zlib(std::span<const uint8_t> stored,
                                                                   uint64_t limit = kNoLimit);

// While one lives, inflate() sizes its buffers only from streams decoded
// on this thread within its lifetime (the streams of one document expand
// alike; those of another say nothing). Output never depends on it.
class InflateSizingScope {
public:
    InflateSizingScope();
    ~InflateSizingScope();
    InflateSizingScope(const InflateSizingScope&) = delete;
    InflateSizingScope& operator=(const InflateSizingScope&) = delete;

private:
    uint64_t saved_;
};

// The streaming decoder alone, which inflate() falls back to whenever its
// one-call fast path does not apply. The two agree on every whole, sound
// stream; a few damaged ones that this decoder finds broken the fast path
// reads whole (see inflate()).
std::expected<Inflated, std::string> inflate_streaming(std::span<const uint8_t> input, InflateFormat format,
                                                       uint64_t max_output = kNoLimit);

// Compresses with the best ratio, raw deflate or zlib-wrapped.
std::vector<uint8_t> deflate(std::span<const uint8_t> input, InflateFormat format, int level = 9);

// deflate() over input handed in pieces, for data too large to hold whole:
// the bytes finish() gives are those deflate() gives for all the pieces
// joined, and only the compressed bytes are held meanwhile.
class DeflateStream {
public:
    explicit DeflateStream(InflateFormat format, int level = 9);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void push(std::span<const uint8_t> input);
    // The compressed stream; nothing may be pushed afterwards.
    std::vector<uint8_t> finish();

private:
    void run(std::span<const uint8_t> input, bool last);

    struct State;
    std::unique_ptr<State> state_;
    std::vector<uint8_t> out_;
    size_t produced_ = 0;
};

}  // namespace drel::base
