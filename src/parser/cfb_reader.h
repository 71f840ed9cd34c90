#pragma once
// The HWP 5 container layer: the compound file behind one StreamContainer,
// opened by the strict reader or, when that one refuses the file, by the
// tolerant one; and one reading function per stream kind, which reads
// through either the same way.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/inflate.h"
#include "model/errors.h"
#include "platform/cfb.h"

namespace drel::parser {

// Largest DocInfo or section stream after decompression.
inline constexpr size_t kMaxStreamSize = 0x10000000;  // 256 MiB
// DocInfo and all section streams together.
inline constexpr size_t kMaxTotalStreamSize = 0x20000000;  // 512 MiB

// A container that finds and reads streams by path ("/BodyText/Section0").
class StreamContainer {
public:
    virtual ~StreamContainer() = default;

    virtual bool has_stream(std::string_view path) const = 0;
    // The stored bytes of the stream at the path: StreamNotFound when there
    // is none, StreamError ("<name>: <reason>") when it cannot be read,
    // LimitExceeded when it holds more than `limit` bytes (reading stops
    // after limit + 1).
    virtual std::expected<std::vector<uint8_t>, model::CfbError> read(std::string_view path,
                                                                      uint64_t limit = base::kNoLimit) const = 0;
    // The same bytes and failures without a copy where the stream lies in
    // one piece in the file (see platform::CfbStreamBytes).
    virtual std::expected<platform::CfbStreamBytes, model::CfbError> read_in_place(
        std::string_view path, uint64_t limit = base::kNoLimit) const = 0;
    // The size the container's directory gives the stream at the path (what
    // a whole read yields), or nothing when there is no such stream.
    virtual std::optional<uint64_t> stored_size(std::string_view path) const = 0;
    // Every stream path in depth-first order, "/" separated.
    virtual std::vector<std::string> stream_paths() const = 0;
    // The tree of storages, which only the strict reader keeps (previews
    // and kept streams come from it); none for the tolerant reader, which
    // finds entries by the last component of a path and names them so.
    virtual const platform::CompoundFile* tree() const = 0;
    // Gives up what reading at and below `path` does not need, for a
    // container kept for a long time.
    virtual void retain_subtree(std::string_view path) = 0;

    bool tolerant() const { return tree() == nullptr; }
};

// Both readers are one compound-file parser in two modes; they differ in
// how a path finds an entry and in the name a failure gives it. Held by
// value while the document is read; only a container kept afterwards (by
// the BinData resolver) goes to the heap.
class CfbStreams final : public StreamContainer {
public:
    explicit CfbStreams(platform::CompoundFile file) : file_(std::move(file)) {}

    bool has_stream(std::string_view path) const override;
    std::expected<std::vector<uint8_t>, model::CfbError> read(std::string_view path,
                                                              uint64_t limit = base::kNoLimit) const override;
    std::expected<platform::CfbStreamBytes, model::CfbError> read_in_place(
        std::string_view path, uint64_t limit = base::kNoLimit) const override;
    std::optional<uint64_t> stored_size(std::string_view path) const override;
    std::vector<std::string> stream_paths() const override;
    const platform::CompoundFile* tree() const override;
    void retain_subtree(std::string_view path) override;

private:
    static std::string_view last_component(std::string_view path);
    // The entry a path names, or the error read() gives when it names none.
    std::expected<size_t, model::CfbError> stream_index(std::string_view path) const;

    platform::CompoundFile file_;
};

// The strict reader by default; the file bytes are copied, or shared when
// handed over.
std::expected<CfbStreams, model::CfbError> open_cfb(std::span<const uint8_t> bytes,
                                                    platform::CfbMode mode = platform::CfbMode::Strict);
std::expected<CfbStreams, model::CfbError> open_cfb(platform::SharedSpan bytes,
                                                    platform::CfbMode mode = platform::CfbMode::Strict);

// Stored bytes inflated under a limit (see base::inflate_raw_or_zlib), in
// the library's error vocabulary. `incomplete`, when given, is set to a
// description when the deflate data ends before its stream does (what was
// decoded is still returned) and left alone otherwise.
std::expected<std::vector<uint8_t>, model::CfbError> decompress_stream_limited(std::span<const uint8_t> bytes,
                                                                               uint64_t limit,
                                                                               std::string* incomplete = nullptr);

// The DocInfo and section readers below return what they could read of a
// damaged stream: with `incomplete` given, a stream that is not whole (the
// tolerant reader's chain ends before the directory's size, or the deflate
// data ends before its stream) sets it to a description of what is missing.
std::expected<std::vector<uint8_t>, model::CfbError> read_doc_info_stream(const StreamContainer& cfb,
                                                                          bool compressed, size_t limit,
                                                                          std::string* incomplete = nullptr);

// Consecutive section numbers 0, 1, ... present at "/BodyText/SectionN" or
// at "/SectionN".
uint32_t count_section_streams(const StreamContainer& cfb);

std::expected<std::vector<uint8_t>, model::CfbError> read_section_stream(const StreamContainer& cfb, uint32_t index,
                                                                         bool compressed,
                                                                         size_t limit = kMaxStreamSize,
                                                                         std::string* incomplete = nullptr);

}  // namespace drel::parser
