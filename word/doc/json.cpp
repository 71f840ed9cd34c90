/*
 * Allocates the small nodes of JSON trees, turns trees into compact text and hashes that text. The
 * pool keeps free lists and a bump cursor per thread, and takes a lock only to record a new chunk.
 * write_json walks a tree recursively and passes the exponent style down to the float writer.
 * Hashing goes through the same text, so a change in number layout, escaping or key order also
 * changes the hashes.
 */
#include "word/doc/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <openssl/evp.h>

#include "base/json_text.h"

namespace tressel::doc {

namespace json_pool {
namespace {

// Block sizes are multiples of this, so the carving cursor keeps the 16-byte alignment its chunk
// began with. It must not be smaller than a FreeBlock, which is written into freed blocks.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 32;  // blocks up to 512 bytes
constexpr std::size_t kChunk = 64 * 1024;

// The link lies in the first bytes of the freed block itself, so a free list needs no memory of
// its own.
struct FreeBlock {
    FreeBlock* next;
};

// Chunks are listed globally so they stay reachable for the process's life.
struct ChunkList {
    std::mutex lock;
    std::vector<void*> chunks;
};
ChunkList& chunk_list() {
    // Allocated and never deleted, so no destructor runs at exit while threads may still ask for
    // chunks.
    static ChunkList* list = new ChunkList;
    return *list;
}

struct ThreadPool {
    FreeBlock* free[kClasses] = {};
    char* cursor = nullptr;
    char* end = nullptr;

    void* carve(std::size_t size) {
        // What remains of the old chunk is given up. Requests are at most 512 bytes, so a fresh
        // chunk is always large enough.
        if (static_cast<std::size_t>(end - cursor) < size) {
            auto* chunk = static_cast<char*>(::operator new(kChunk));
            {
                auto& list = chunk_list();
                std::lock_guard<std::mutex> g(list.lock);
                list.chunks.push_back(chunk);
            }
            cursor = chunk;
            end = chunk + kChunk;
        }
        void* p = cursor;
        cursor += size;
        return p;
    }
};

thread_local ThreadPool t_pool;

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    // Rounds up to whole grains: 40 bytes give class 3, a 48-byte block; 512 give class 32, the
    // last pooled one; 513 give 33 and go to the heap.
    std::size_t cls = (bytes + kGrain - 1) / kGrain;
    if (cls > kClasses) return ::operator new(bytes);
    ThreadPool& pool = t_pool;
    if (FreeBlock* b = pool.free[cls - 1]) {
        pool.free[cls - 1] = b->next;
        return b;
    }
    return pool.carve(cls * kGrain);
}

// The byte count must be the one passed to allocate, since it alone decides the size class and
// whether the block came from the pool. A block freed on another thread joins that thread's list,
// which works without a lock because chunks are never returned.
void deallocate(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    std::size_t cls = (bytes + kGrain - 1) / kGrain;
    if (cls > kClasses) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = t_pool.free[cls - 1];
    t_pool.free[cls - 1] = b;
}

}  // namespace json_pool

Json json_f64(double v) {
    if (!std::isfinite(v)) return Json(nullptr);
    return Json(v);
}

Json json_i64(int64_t v) {
    // Makes json_i64(5) the same number kind as json_u64(5).
    if (v >= 0) return Json(static_cast<uint64_t>(v));
    return Json(v);
}

void append_json_f64(std::string& out, double v, JsonExponentSign sign) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // Tests the sign bit rather than v < 0, so negative zero comes out as -0.0.
    if (std::signbit(v)) out.push_back('-');
    v = std::fabs(v);
    if (v == 0) {
        out += "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    size_t epos = sci.find('e');
    char digits[32];
    int n = 0;
    for (size_t i = 0; i < epos; ++i)
        if (sci[i] != '.') digits[n++] = sci[i];
    int exp10 = 0;
    // from_chars takes a minus sign but no plus sign, so a plus is stepped over.
    std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
    // The value is 0.d1...dn x 10^k.
    int k = exp10 + 1;
    // Whole numbers: 1200 has digits 12 and k 4, giving 1200.0. At k 17 the scientific form takes
    // over, so 1e15 is written out in full and 1e16 is not.
    if (k - n >= 0 && k <= 16) {
        out.append(digits, static_cast<size_t>(n));
        out.append(static_cast<size_t>(k - n), '0');
        out += ".0";
    } else if (k > 0 && k <= 16) {
        // The branch above took k >= n, so at least one digit is left to follow the point.
        out.append(digits, static_cast<size_t>(k));
        out.push_back('.');
        out.append(digits + k, static_cast<size_t>(n - k));
    } else if (k > -5 && k <= 0) {
        // 0.001234 has k -2, hence two zeros before the digits. The smallest k here is -4, as in
        // 0.00001; 0.000001 becomes 1e-6.
        out += "0.";
        out.append(static_cast<size_t>(-k), '0');
        out.append(digits, static_cast<size_t>(n));
    } else {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<size_t>(n - 1));
        }
        out.push_back('e');
        if (sign == JsonExponentSign::Plus && k - 1 >= 0) out.push_back('+');
        char ebuf[8];
        auto er = std::to_chars(ebuf, ebuf + sizeof ebuf, k - 1);
        out.append(ebuf, er.ptr);
    }
}

namespace {

// Bytes that a JSON string can hold as they are.
constexpr bool plain_byte(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

void append_string(std::string& out, std::string_view s) {
    // Long stretches of plain bytes are copied at once; the first byte that
    // needs an escape hands the rest to the shared escaper.
    size_t i = 0;
    while (i < s.size() && plain_byte(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size()) {
        out.push_back('"');
        out.append(s);
        out.push_back('"');
        return;
    }
    // Nothing has been appended yet, so the whole string is passed on, not just the part from the
    // first special byte.
    drel::base::append_json_string(out, s);
}

void append_u64(std::string& out, uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

void write_json(std::string& out, const Json& v, JsonExponentSign sign) {
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
        case Json::value_t::binary:
            // Binary and discarded values have no JSON text and share the form of null.
            out += "null";
            return;
        case Json::value_t::boolean:
            out += *v.get_ptr<const bool*>() ? "true" : "false";
            return;
        case Json::value_t::number_unsigned:
            append_u64(out, *v.get_ptr<const uint64_t*>());
            return;
        case Json::value_t::number_integer: {
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, *v.get_ptr<const int64_t*>());
            out.append(buf, r.ptr);
            return;
        }
        case Json::value_t::number_float:
            append_json_f64(out, *v.get_ptr<const double*>(), sign);
            return;
        case Json::value_t::string:
            append_string(out, *v.get_ptr<const std::string*>());
            return;
        case Json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& e : *v.get_ptr<const Json::array_t*>()) {
                if (!first) out.push_back(',');
                first = false;
                write_json(out, e, sign);
            }
            out.push_back(']');
            return;
        }
        case Json::value_t::object: {
            out.push_back('{');
            bool first = true;
            // The map yields its keys sorted, so equal objects give equal text whatever the order
            // of insertion.
            for (const auto& [key, e] : *v.get_ptr<const Json::object_t*>()) {
                if (!first) out.push_back(',');
                first = false;
                append_string(out, key);
                out.push_back(':');
                write_json(out, e, sign);
            }
            out.push_back('}');
            return;
        }
    }
}

std::string to_json_text(const Json& v) {
    std::string out;
    write_json(out, v);
    return out;
}

std::array<uint8_t, 32> sha256(std::string_view bytes) {
    std::array<uint8_t, 32> d{};
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), d.data(), &len, EVP_sha256(), nullptr) != 1 || len != 32)
        std::abort();  // the digest of bytes in memory cannot fail short of a broken library
    return d;
}

std::string sha256_hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto d = sha256(bytes);
    std::string s;
    s.reserve(64);
    for (uint8_t b : d) {
        // High half first, so the byte 0x0a becomes "0a" and the text is always 64 characters
        // long.
        s.push_back(kHex[b >> 4]);
        s.push_back(kHex[b & 15]);
    }
    return s;
}

// Hashes the form with the bare exponent sign, the default of write_json.
std::string json_sha256_hex(const Json& v) { return sha256_hex(to_json_text(v)); }

}  // namespace tressel::doc
