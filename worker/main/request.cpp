#include "worker/main/request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "worker/main/fidelity_report.h"

namespace mirn::worker {

namespace {

std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::expected<std::vector<uint8_t>, std::string> read_file_limited(const char* path, uint64_t limit) {
    // Opening never waits (a FIFO without a writer would hold the run up
    // before anything could be said), and only a regular file is read: a
    // FIFO, a device or a socket is not a file the host can have hashed.
    Fd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return fail("INPUT_UNAVAILABLE");
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("INPUT_UNAVAILABLE");
    if (const int flags = ::fcntl(fd.get(), F_GETFL); flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    const uint64_t cap = limit == std::numeric_limits<uint64_t>::max() ? limit : limit + 1;
    std::vector<uint8_t> bytes;
    // The size the file claims only sizes the first buffer; what is read decides.
    if (st.st_size > 0)
        bytes.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size) + 1, cap)));
    else
        bytes.reserve(static_cast<size_t>(std::min<uint64_t>(64 * 1024, cap)));
    while (bytes.size() < cap) {
        if (bytes.size() == bytes.capacity())
            bytes.reserve(static_cast<size_t>(std::min<uint64_t>(uint64_t{bytes.capacity()} * 2, cap)));
        const size_t at = bytes.size();
        const size_t want = std::min<size_t>(bytes.capacity() - at, static_cast<size_t>(cap - at));
        bytes.resize(at + want);
        const ssize_t got = ::read(fd.get(), bytes.data() + at, want);
        if (got < 0) {
            bytes.resize(at);
            if (errno == EINTR) continue;
            return fail("INPUT_UNAVAILABLE");
        }
        bytes.resize(at + static_cast<size_t>(got));
        if (got == 0) break;
    }
    if (bytes.size() > limit) return fail("INPUT_LIMIT");
    return bytes;
}

namespace {

// The request's members in declared order: the array form's positions and
// the bits of the keys seen.
constexpr std::array<std::string_view, 8> kKeys = {"version",    "operationId",  "sourceProduct", "sourceMode",
                                                   "sourceKind", "targetFormat", "sourceHash",    "title"};

// Takes the parser's events for one request. The top value must be an object
// or an array; any value inside it that would open another is refused at
// once, so nothing nests and nothing recurses.
class RequestReader {
public:
    using Json = nlohmann::json;

    explicit RequestReader(Request& out) : out_(out) {}

    bool null() { return false; }
    bool boolean(bool) { return false; }
    bool number_integer(Json::number_integer_t) { return false; }  // only negatives arrive here
    bool number_float(Json::number_float_t, const std::string&) { return false; }
    bool binary(Json::binary_t&) { return false; }

    bool number_unsigned(Json::number_unsigned_t v) {
        const int slot = next_slot();
        if (slot != 0 || v > std::numeric_limits<uint32_t>::max()) return false;
        out_.version = static_cast<uint32_t>(v);
        return filled(slot);
    }

    bool string(std::string& v) {
        const int slot = next_slot();
        if (slot <= 0 || !drel::base::is_valid_utf8(v)) return false;
        std::string* fields[] = {nullptr,          &out_.operationId, &out_.sourceProduct, &out_.sourceMode,
                                 &out_.sourceKind, &out_.targetFormat, &out_.sourceHash,   &out_.title};
        *fields[slot] = std::move(v);
        return filled(slot);
    }

    bool start_object(size_t) { return open(Top::Object); }
    bool start_array(size_t) { return open(Top::Array); }
    bool end_object() { return seen_ == kAllSeen; }
    bool end_array() { return seen_ == kAllSeen; }

    bool key(std::string& k) {
        const auto it = std::ranges::find(kKeys, std::string_view(k));
        if (it == kKeys.end()) return false;
        const int slot = static_cast<int>(it - kKeys.begin());
        if (seen_ & (1u << slot)) return false;
        key_slot_ = slot;
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    enum class Top { None, Object, Array };
    static constexpr unsigned kAllSeen = 0xFF;

    bool open(Top kind) {
        if (top_ != Top::None) return false;
        top_ = kind;
        return true;
    }
    // The member the next value fills; -1 for a value outside the top
    // container or past the eighth element.
    int next_slot() {
        if (top_ == Top::Object) return std::exchange(key_slot_, -1);
        if (top_ == Top::Array) return position_ < kKeys.size() ? static_cast<int>(position_++) : -1;
        return -1;
    }
    bool filled(int slot) {
        seen_ |= 1u << slot;
        return true;
    }

    Request& out_;
    Top top_ = Top::None;
    int key_slot_ = -1;
    size_t position_ = 0;
    unsigned seen_ = 0;
};

bool has_control_character(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const char32_t c = drel::base::decode_utf8(s, i);
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

struct Direction {
    std::string_view product, kind, target;
};
constexpr Direction kDirections[] = {
    {"word", "word-native", "hwpx"}, {"hwp", "hwp-native", "docx"}, {"hwp", "smart-measured", "docx"}};

}  // namespace

std::expected<Request, std::string> parse_request(std::span<const uint8_t> bytes) {
    // The parser would pass over a byte-order mark silently; a request has none.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return fail("INVALID_REQUEST");
    Request request;
    RequestReader reader(request);
    const bool ok =
        nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader, nlohmann::json::input_format_t::json, true, false);
    if (!ok) return fail("INVALID_REQUEST");
    return request;
}

std::expected<void, std::string> validate_request(const Request& request, std::span<const uint8_t> input) {
    if (request.version != 1) return fail("INVALID_REQUEST");
    if (request.operationId.empty() || request.operationId.size() > 128 || has_control_character(request.operationId))
        return fail("INVALID_REQUEST");
    if (request.title.size() > 4096) return fail("INVALID_REQUEST");
    if (request.sourceMode != "smart" && request.sourceMode != "normal") return fail("INVALID_REQUEST");
    if (input.empty() || input.size() > kInputLimit) return fail("INPUT_LIMIT");
    if (sha256_hex(input) != request.sourceHash) return fail("SOURCE_HASH_MISMATCH");
    const bool supported = std::ranges::any_of(kDirections, [&](const Direction& d) {
        return d.product == request.sourceProduct && d.kind == request.sourceKind && d.target == request.targetFormat;
    });
    if (!supported) return fail("UNSUPPORTED_DIRECTION");
    return {};
}

}  // namespace mirn::worker
