#include "renderer/pdf/pdf_picture_streams.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

namespace drel::render {

namespace {

constexpr std::string_view kStandInStart = "\xFF\xD8\xFF\xFE";

uint32_t read_u32be(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Pictures beyond this many pixels keep the decoder's way.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// The colour value cairo writes for a channel `c` of a pixel of alpha `a`:
// premultiplied as the PDF module makes a picture's surface (rounded to the
// nearest), then divided again as cairo's PDF writer does.
struct Unpremultiplied {
    // Alpha 0 is skipped by the loops and keeps its zeros, which also avoids a division by zero.
    // Rounding twice loses precision: for a = 128 and c = 200, p becomes 100 and the stored value
    // 199; for a = 1 the only results are 0 and 255.
    std::array<std::array<uint8_t, 256>, 256> value{};  // [a][c]
    Unpremultiplied() {
        for (uint32_t a = 1; a < 256; ++a) {
            for (uint32_t c = 0; c < 256; ++c) {
                const uint32_t t = c * a + 128;
                const uint32_t p = (t + (t >> 8)) >> 8;
                value[a][c] = static_cast<uint8_t>((p * 255 + a / 2) / a);
            }
        }
    }
};

// Built on the first call and shared from then on; the initialisation of a local static is
// thread-safe, and the table is const afterwards.
const Unpremultiplied& unpremultiplied() {
    static const Unpremultiplied table;
    return table;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. For a = 50, b
// = 60, c = 40 the estimate is 70, so b wins with a distance of 10. Ties must go to a, then b,
// then c, as PNG encoders assume, or the rest of the row decodes wrongly.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The row above added to a row. The rows never overlap, so it is done many
// bytes at a time (kept apart, where the compiler sees that).
[[gnu::noinline]] void up(uint8_t* __restrict row, const uint8_t* __restrict above, size_t n) {
    for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + above[i]);
}

// Undoes the row filters in place; false for a filter type beyond 4. The
// first row's missing row above counts as zeros.
bool unfilter(uint8_t* rows, uint32_t height, size_t row_bytes, size_t bpp) {
    const uint8_t* prior = nullptr;
    // Each row is a filter byte followed by `row_bytes` bytes. `prior` is set before `rows` moves
    // on, so it points at the pixels of the row just restored, without its filter byte.
    for (uint32_t y = 0; y < height; ++y, prior = rows + 1, rows += row_bytes + 1) {
        const uint8_t type = rows[0];
        uint8_t* px = rows + 1;
        const size_t n = row_bytes;
        switch (type) {
            case 0: break;
            case 1:
                // Runs left to right because px[i - bpp] must already be restored. The first pixel
                // has no left neighbour and stays as it is.
                for (size_t i = bpp; i < n; ++i) px[i] = uint8_t(px[i] + px[i - bpp]);
                break;
            case 2:
                if (prior != nullptr) up(px, prior, n);
                break;
            case 3:
                if (prior != nullptr) {
                    for (size_t i = 0; i < bpp; ++i) px[i] = uint8_t(px[i] + (prior[i] >> 1));
                    // The sum is taken at full width before halving: 200 and 100 give 150, where a
                    // sum cut to 8 bits would give 22.
                    for (size_t i = bpp; i < n; ++i) px[i] = uint8_t(px[i] + ((unsigned(px[i - bpp]) + prior[i]) >> 1));
                } else {
                    for (size_t i = bpp; i < n; ++i) px[i] = uint8_t(px[i] + (px[i - bpp] >> 1));
                }
                break;
            case 4:
                if (prior != nullptr) {
                    for (size_t i = 0; i < bpp; ++i) px[i] = uint8_t(px[i] + prior[i]);
                    for (size_t i = bpp; i < n; ++i) px[i] = uint8_t(px[i] + paeth(px[i - bpp], prior[i], prior[i - bpp]));
                } else {
                    // With nothing above, the Paeth choice between left, 0 and 0 is the left byte,
                    // so the first row needs no call.
                    for (size_t i = bpp; i < n; ++i) px[i] = uint8_t(px[i] + px[i - bpp]);
                }
                break;
            default: return false;
        }
    }
    return true;
}

// Room for `size` bytes, not cleared: only what is written is ever touched.
std::unique_ptr<uint8_t[]> room(size_t size) { return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]); }

// Packs the data with a zlib wrapper, the form /FlateDecode expects. Gives nothing when the
// compressor or its buffer can't be allocated. The result is copied out of the worst-case buffer,
// so it holds just the bytes produced.
std::optional<std::vector<uint8_t>> deflate(const uint8_t* data, size_t size) {
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    // The quickest level: the streams come out about as large as cairo's
    // at zlib's default level, in a small part of its time.
    std::unique_ptr<libdeflate_compressor, Free> c(libdeflate_alloc_compressor(1));
    if (!c) return std::nullopt;
    const size_t bound = libdeflate_zlib_compress_bound(c.get(), size);
    const auto out = room(bound);
    if (!out) return std::nullopt;
    const size_t n = libdeflate_zlib_compress(c.get(), data, size, out.get(), bound);
    if (n == 0) return std::nullopt;
    return std::vector<uint8_t>(out.get(), out.get() + n);
}

}  // namespace

// Accepts only PNGs whose outcome it can reproduce, and gives nothing for any other. RGB data
// passes through still compressed, with its row filters; RGBA data is unfiltered, split into
// colour and alpha, and compressed anew.
std::optional<PdfPictureStreams> pdf_picture_streams_from_png(std::span<const uint8_t> png) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return std::nullopt;
    PdfPictureStreams out;
    int color_type = -1;
    std::vector<uint8_t> idat;
    bool idat_done = false, ended = false;
    size_t pos = 8;
    while (!ended) {
        // 12 bytes are the least a chunk takes: length, type and checksum. `pos` never exceeds the
        // size, so the subtraction can't wrap, and comparing `length` with what remains avoids an
        // overflowing sum.
        if (png.size() - pos < 12) return std::nullopt;
        const uint8_t* head = png.data() + pos;
        const uint32_t length = read_u32be(head);
        if (length > png.size() - pos - 12) return std::nullopt;
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        const uint8_t* data = head + 8;
        // The checksum covers the 4 type bytes and the data, but not the length field.
        if (libdeflate_crc32(0, head + 4, size_t(length) + 4) != read_u32be(data + length)) return std::nullopt;
        pos += size_t(length) + 12;
        // `color_type` stays -1 until the header is read, so this one test demands IHDR as the
        // first chunk and refuses a second one.
        const bool first = color_type < 0;
        if (first != (type == "IHDR")) return std::nullopt;
        if (type == "IHDR") {
            if (length != 13) return std::nullopt;
            out.width = read_u32be(data);
            out.height = read_u32be(data + 4);
            // 8 bits, RGB or RGBA, deflate, standard filters, not interlaced.
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0) {
                return std::nullopt;
            }
            color_type = data[9];
            // These limits also keep the later size products small: at most 2^28 pixels of 4
            // bytes, plus one filter byte for each row.
            if (out.width == 0 || out.height == 0 || out.width > (1u << 24) || out.height > (1u << 24) ||
                uint64_t(out.width) * out.height > kMaxPixels) {
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            if (idat_done) return std::nullopt;  // split by another chunk
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        } else {
            // A critical chunk (PLTE among them) or transparency changes what
            // the decoder makes of the picture; other ancillary chunks do not.
            if ((type[0] & 0x20) == 0 || type == "tRNS") return std::nullopt;
        }
        if (!idat.empty() && type != "IDAT") idat_done = true;
    }
    // Bytes after IEND are refused, as is a picture without data.
    if (pos != png.size() || idat.empty()) return std::nullopt;

    const size_t channels = color_type == 6 ? 4 : 3;
    const size_t row_bytes = size_t(out.width) * channels;
    const size_t raw_size = (row_bytes + 1) * out.height;
    const auto raw = room(raw_size);
    if (!raw) return std::nullopt;
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    std::unique_ptr<libdeflate_decompressor, Free> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return std::nullopt;
    size_t in_used = 0, out_made = 0;
    // Both sizes must match exactly: leftover input or a short output means the data doesn't fit
    // the header's dimensions. RGB data is inflated too, though only to check it, since its
    // compressed bytes are what goes into the PDF.
    if (libdeflate_zlib_decompress_ex(inflater.get(), idat.data(), idat.size(), raw.get(), raw_size, &in_used,
                                      &out_made) != LIBDEFLATE_SUCCESS ||
        in_used != idat.size() || out_made != raw_size) {
        return std::nullopt;
    }
    if (color_type == 2) {
        // Every filter type must be known before the rows pass as they are.
        for (uint32_t y = 0; y < out.height; ++y) {
            if (raw[size_t(y) * (row_bytes + 1)] > 4) return std::nullopt;
        }
        // `predicted` tells the swap to declare the PNG row filters that are still in this data.
        // `alpha` stays empty, which means no mask.
        out.color = std::move(idat);
        out.predicted = true;
        return out;
    }
    if (!unfilter(raw.get(), out.height, row_bytes, channels)) return std::nullopt;
    const auto& table = unpremultiplied().value;
    const size_t pixels = size_t(out.width) * out.height;
    const auto alpha = room(pixels);
    if (!alpha) return std::nullopt;
    bool opaque = true;
    // The colours are written over the rows they are read from: each pixel's
    // three bytes land before the row bytes still to be read.
    uint8_t* c = raw.get();
    uint8_t* a = alpha.get();
    for (uint32_t y = 0; y < out.height; ++y) {
        // The + 1 steps over the row's filter byte. It also gives the packed colours their head
        // start: pixel 0 is read from bytes 1 to 4 and written to bytes 0 to 2, each source byte
        // being read before it is overwritten.
        const uint8_t* px = raw.get() + size_t(y) * (row_bytes + 1) + 1;
        for (uint32_t x = 0; x < out.width; ++x, px += 4, c += 3, ++a) {
            const uint8_t alpha_value = px[3];
            *a = alpha_value;
            if (alpha_value == 255) {
                c[0] = px[0];
                c[1] = px[1];
                c[2] = px[2];
                continue;
            }
            opaque = false;
            const auto& row = table[alpha_value];  // all 0 for alpha 0
            c[0] = row[px[0]];
            c[1] = row[px[1]];
            c[2] = row[px[2]];
        }
    }
    auto packed_color = deflate(raw.get(), pixels * 3);
    if (!packed_color) return std::nullopt;
    out.color = std::move(*packed_color);
    // A picture whose alpha is 255 throughout gets no alpha stream, and so no mask object in the
    // PDF.
    if (!opaque) {
        auto packed_alpha = deflate(alpha.get(), pixels);
        if (!packed_alpha) return std::nullopt;
        out.alpha = std::move(*packed_alpha);
    }
    return out;
}

std::string pdf_stand_in_jpeg(uint32_t width, uint32_t height, const std::string& name) {
    std::string j;
    const auto put16 = [&j](size_t v) {
        j += static_cast<char>((v >> 8) & 0xFF);
        j += static_cast<char>(v & 0xFF);
    };
    j += kStandInStart;  // start of image, comment
    // A JPEG segment length counts its own two bytes. It must fit 16 bits, so the name can have at
    // most 65,533 bytes.
    put16(name.size() + 2);
    j += name;
    j += "\xFF\xC0";  // baseline frame: 8 bits, height, width, three components
    put16(17);
    j += '\x08';
    // Height comes before width in a JPEG frame. Only the low 16 bits are kept, so a side of
    // 70,000 is recorded as 4,464.
    put16(height & 0xFFFF);
    put16(width & 0xFFFF);
    j += '\x03';
    for (char id : {'\x01', '\x02', '\x03'}) {
        j += id;
        j += '\x11';
        j += '\x00';
    }
    j += "\xFF\xD9";
    return j;
}

namespace {

// Reads decimal digits at `pos` and moves it past them. No sign or leading space is accepted; a
// missing or overflowing number gives nothing and leaves `pos` where it was.
std::optional<size_t> read_number(std::string_view s, size_t& pos) {
    size_t v = 0;
    const auto [p, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), v);
    if (ec != std::errc() || p == s.data() + pos) return std::nullopt;
    pos = static_cast<size_t>(p - s.data());
    return v;
}

// Replaces `from` only if it occurs exactly once; otherwise the string is unchanged and the result
// is false.
bool replace_once(std::string& s, std::string_view from, std::string_view to) {
    const size_t hit = s.find(from);
    if (hit == std::string::npos || s.find(from, hit + 1) != std::string::npos) return false;
    s.replace(hit, from.size(), to);
    return true;
}

// One object to be rewritten. Offsets refer to the old PDF, and `stream` points into the caller's
// picture streams, which must outlive the swap.
struct Replacement {
    size_t begin = 0, end = 0;  // the old object, from "N 0 obj" to past "endobj\n"
    std::string object;         // the new one, up to its stream
    const std::vector<uint8_t>* stream = nullptr;
    std::string tail;  // after its stream
};

}  // namespace

bool swap_pdf_image_streams(std::vector<uint8_t>& pdf, std::span<const PdfStreamSwap> swaps) {
    if (swaps.empty()) return true;
    const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    // The cross-reference table: "xref\n0 N\n", N entries of 20 bytes, the
    // trailer dictionary and startxref.
    const size_t start_key = text.rfind("startxref\n");
    if (start_key == std::string_view::npos) return false;
    size_t at = start_key + 10;
    const auto xref_at = read_number(text, at);
    if (!xref_at || *xref_at >= start_key || text.substr(*xref_at, 7) != "xref\n0 ") return false;
    at = *xref_at + 7;
    const auto count = read_number(text, at);
    if (!count || *count == 0 || text.substr(at, 1) != "\n") return false;
    ++at;
    const size_t entries_at = at;
    // Bounds the count by the room before startxref, so a false number can neither cause a huge
    // allocation nor lead the loop past the data.
    if (*count > (start_key - at) / 20) return false;
    std::vector<size_t> offsets(*count, 0);
    std::vector<bool> used(*count, false);
    for (size_t i = 0; i < *count; ++i, at += 20) {
        const std::string_view entry = text.substr(at, 20);
        // An entry looks like "0000000015 00000 n \n": a 10-digit offset, a 5-digit generation,
        // then n for used or f for free.
        if (entry[10] != ' ' || entry[16] != ' ' || entry[18] != ' ' || entry[19] != '\n') return false;
        size_t p = 0;
        const auto off = read_number(entry, p);
        if (!off || p != 10) return false;
        used[i] = entry[17] == 'n';
        offsets[i] = *off;
    }
    const size_t trailer_at = at;
    if (text.substr(trailer_at, 8) != "trailer\n") return false;
    // The newline is part of the search, so "/Size 12" can't match the start of "/Size 120".
    const std::string size_entry = "/Size " + std::to_string(*count) + "\n";
    const size_t size_at = text.find(size_entry, trailer_at);
    if (size_at == std::string_view::npos || size_at > start_key) return false;

    std::vector<Replacement> replacements;
    std::vector<std::pair<std::string, const std::vector<uint8_t>*>> masks;  // new objects
    // The stand-ins by their bytes; each begins with its comment.
    std::unordered_map<std::string_view, const PdfStreamSwap*> by_bytes;
    for (const PdfStreamSwap& swap : swaps) {
        if (swap.streams == nullptr || !swap.stand_in.starts_with(kStandInStart)) return false;
        by_bytes.emplace(swap.stand_in, &swap);
    }
    constexpr std::string_view kFramedStart = "stream\n\xFF\xD8\xFF\xFE";
    for (size_t hit = text.find(kFramedStart); hit != std::string_view::npos && hit < *xref_at;
         hit = text.find(kFramedStart, hit + 1)) {
        // The stand-in's size follows from its comment's.
        const size_t jpeg_at = hit + 7;
        if (text.size() - jpeg_at < 6) break;
        const size_t comment = size_t(uint8_t(text[jpeg_at + 4])) << 8 | uint8_t(text[jpeg_at + 5]);
        const size_t jpeg_size = comment + 25;  // what pdf_stand_in_jpeg adds to its comment
        if (text.size() - jpeg_at < jpeg_size) continue;
        const auto found = by_bytes.find(text.substr(jpeg_at, jpeg_size));
        // A real JPEG may also begin with a comment, so an unknown one is passed over, not treated
        // as a failure.
        if (found == by_bytes.end()) continue;
        const PdfStreamSwap& swap = *found->second;
        const std::string framed = "stream\n" + swap.stand_in + "\nendstream\nendobj\n";
        if (text.substr(hit, framed.size()) != framed) return false;
        // Back to the object's start: the last "N 0 obj\n" before its stream.
        const size_t obj_key = text.rfind(" 0 obj\n", hit);
        if (obj_key == std::string_view::npos) return false;
        size_t begin = obj_key;
        while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
        if (begin == obj_key || (begin > 0 && text[begin - 1] != '\n')) return false;
        size_t p = begin;
        const auto number = read_number(text, p);
        // The table must place this very object at `begin`; this guards against digits and " 0
        // obj" that merely happen to occur inside other data.
        if (!number || *number >= *count || !used[*number] || offsets[*number] != begin) return false;
        std::string dict(text.substr(obj_key + 7, hit - (obj_key + 7)));
        // Another "stream" in between would mean the object key found belongs to an earlier
        // object.
        if (dict.find("stream") != std::string::npos) return false;
        const PdfPictureStreams& s = *swap.streams;
        const size_t length_key = dict.find("/Length ");
        if (length_key == std::string::npos) return false;
        const size_t length_end = dict.find('\n', length_key);
        if (length_end == std::string::npos) return false;
        // Everything up to the line's end is replaced, whether the old length was a number or a
        // reference to another object.
        dict.replace(length_key, length_end - length_key, "/Length " + std::to_string(s.color.size()));
        std::string filter = "/Filter /FlateDecode";
        // Without these parameters a reader would take each row's filter byte for colour data.
        // /Columns must be the picture's width, as the row length is derived from it.
        if (s.predicted) {
            filter += "\n   /DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns " +
                      std::to_string(s.width) + " >>";
        }
        if (!replace_once(dict, "/Filter /DCTDecode", filter)) return false;
        // The dictionary must agree with the new stream in colour space, depth and size, since
        // those entries are kept as they are.
        if (dict.find("/ColorSpace /DeviceRGB\n") == std::string::npos ||
            dict.find("/BitsPerComponent 8\n") == std::string::npos ||
            dict.find("/Width " + std::to_string(s.width) + "\n") == std::string::npos ||
            dict.find("/Height " + std::to_string(s.height) + "\n") == std::string::npos) {
            return false;
        }
        const bool interpolate = dict.find("/Interpolate true\n") != std::string::npos;
        if (!s.alpha.empty()) {
            // The last ">>" closes the dictionary itself; an earlier one may close /DecodeParms.
            const size_t close = dict.rfind(">>");
            if (close == std::string::npos) return false;
            // New numbers follow the old table without a gap: with a count of 12, the masks become
            // objects 12, 13 and so on. The table written below relies on this order.
            const size_t mask_number = *count + masks.size();
            dict.insert(close, "   /SMask " + std::to_string(mask_number) + " 0 R\n");
            masks.emplace_back(std::to_string(mask_number) + " 0 obj\n<< /Length " + std::to_string(s.alpha.size()) +
                                   "\n   /Filter /FlateDecode\n   /Type /XObject\n   /Subtype /Image\n   /Width " +
                                   std::to_string(s.width) + "\n   /Height " + std::to_string(s.height) +
                                   "\n   /ColorSpace /DeviceGray\n   /Interpolate " +
                                   (interpolate ? "true" : "false") + "\n   /BitsPerComponent 8\n>>\nstream\n",
                               &s.alpha);
        }
        Replacement r;
        r.begin = begin;
        r.end = hit + framed.size();
        r.object = std::string(text.substr(begin, obj_key + 7 - begin)) + dict + "stream\n";
        r.stream = &s.color;
        r.tail = "\nendstream\nendobj\n";
        replacements.push_back(std::move(r));
    }
    if (replacements.empty()) return true;
    // The copy loop walks the old file once from front to back, so the replacements must be in
    // order and apart from each other.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < replacements.size(); ++i) {
        if (replacements[i].begin < replacements[i - 1].end) return false;
    }

    std::vector<uint8_t> out;
    size_t grown = 0;
    for (const Replacement& r : replacements) grown += r.object.size() + r.stream->size() + r.tail.size();
    for (const auto& [head, data] : masks) grown += head.size() + data->size() + 20;
    out.reserve(pdf.size() + grown + masks.size() * 20 + 64);
    const auto put = [&out](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
    // Old offsets of the objects kept move by what the replacements before
    // them changed.
    std::vector<std::pair<size_t, ptrdiff_t>> shifts;  // from this old offset on
    size_t copied = 0;
    for (const Replacement& r : replacements) {
        put(text.substr(copied, r.begin - copied));
        put(r.object);
        out.insert(out.end(), r.stream->begin(), r.stream->end());
        put(r.tail);
        copied = r.end;
        // Each shift is the total change so far, not that of one object. If the old object ended
        // at 400 and the output now stands at 1100, what follows moves by 700.
        shifts.emplace_back(r.end, ptrdiff_t(out.size()) - ptrdiff_t(r.end));
    }
    put(text.substr(copied, *xref_at - copied));
    const auto moved = [&shifts](size_t old) {
        ptrdiff_t by = 0;
        // The shifts ascend, so the last one that applies wins. A replaced object's own start lies
        // before its end and moves only by what earlier replacements changed.
        for (const auto& [from, shift] : shifts) {
            if (old >= from) by = shift;
        }
        return size_t(ptrdiff_t(old) + by);
    };
    std::vector<size_t> mask_offsets;
    for (const auto& [head, data] : masks) {
        // Masks are written after the old objects and before the table, and their offsets are
        // taken as they land, so they need no shifting.
        mask_offsets.push_back(out.size());
        put(head);
        out.insert(out.end(), data->begin(), data->end());
        put("\nendstream\nendobj\n");
    }
    const size_t new_xref = out.size();
    const size_t total = *count + masks.size();
    put("xref\n0 " + std::to_string(total) + "\n");
    char entry[24];
    for (size_t i = 0; i < *count; ++i) {
        // Free entries are copied as they are.
        if (!used[i]) {
            put(text.substr(entries_at + i * 20, 20));
            continue;
        }
        // Entries must stay exactly 20 bytes, because readers find them by multiplication; the
        // space before the newline is part of that length.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", moved(offsets[i]));
        put(std::string_view(entry, 20));
    }
    for (size_t off : mask_offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
        put(std::string_view(entry, 20));
    }
    // The trailer is copied around its /Size entry, which must now count the masks as well.
    put(text.substr(trailer_at, size_at - trailer_at));
    put("/Size " + std::to_string(total) + "\n");
    const size_t after_size = size_at + size_entry.size();
    put(text.substr(after_size, start_key - after_size));
    put("startxref\n" + std::to_string(new_xref) + "\n");
    // What followed the old offset ("%%EOF\n").
    size_t rest = start_key + 10;
    while (rest < text.size() && text[rest] >= '0' && text[rest] <= '9') ++rest;
    if (rest < text.size() && text[rest] == '\n') ++rest;
    put(text.substr(rest));
    // This has to come last: `text` is a view of the old bytes, which are gone after the move.
    pdf = std::move(out);
    return true;
}

}  // namespace drel::render
