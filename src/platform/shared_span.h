#pragma once
// A byte range shared without a copy: the bytes of a whole file handed to
// the readers, or a piece of them kept by a document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace drel::platform {

// `bytes()` stay valid while the owner lives: a vector the bytes lie in, or
// a read-only mapping of a file. Copying copies the handle, never the bytes.
class SharedSpan {
public:
    SharedSpan() = default;
    // All of a vector's bytes (a null vector reads as no bytes).
    SharedSpan(std::shared_ptr<const std::vector<uint8_t>> bytes)  // NOLINT: implicit by design
        : bytes_(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>()), owner_(std::move(bytes)) {}
    SharedSpan(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes)
        : bytes_(bytes), owner_(std::move(owner)) {}

    std::span<const uint8_t> bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::shared_ptr<const void>& owner() const { return owner_; }

    // Bytes [offset, offset + size) of these, sharing their owner; the
    // range must lie inside.
    SharedSpan subspan(size_t offset, size_t size) const { return SharedSpan(owner_, bytes_.subspan(offset, size)); }

private:
    std::span<const uint8_t> bytes_;
    std::shared_ptr<const void> owner_;
};

}  // namespace drel::platform
