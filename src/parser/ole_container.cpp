/*
 * Pulls the displayable parts out of an embedded compound file. read_ole_chart walks the streams
 * and picks them by name: a presentation stream is tried as an enhanced metafile first and as a
 * metafile picture second, and native data is matched against raster signatures. When neither an
 * enhanced metafile nor a native image turned up, a second walk searches the presentation streams
 * for a bitmap header and puts a file header in front of it. The images and metafiles handed back
 * own their bytes, so they may outlive the input.
 */
#include "parser/ole_container.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/byte_cursor.h"
#include "parser/bin_data_loader.h"
#include "platform/cfb.h"

namespace drel::parser {
namespace {

using base::ByteCursor;

// Limits where a header may start in both searches below; the records or pixels behind it may run
// past the window.
constexpr size_t kSearchWindow = 4096;
// The stored bytes 20 45 4D 46 read as a little-endian number.
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"

// Drops leading slashes so that a root stream equals its bare name: "/Contents" becomes
// "Contents", while "/A/Contents" becomes "A/Contents" and does not match it. The result points
// into the given path.
std::string_view stream_name(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path;
}

// First offset j with an EMR_HEADER record type 1 at j and the EMF signature
// at j + 40, within the first 4096 bytes.
std::optional<size_t> find_emf_header(std::span<const uint8_t> s) {
    const size_t end = std::min(s.size(), kSearchWindow);
    // The bound keeps the four bytes at j + 40 inside the window and ends the loop at once for a
    // short stream.
    for (size_t j = 0; j + 44 < end; ++j) {
        if (ByteCursor::peek<uint32_t>(s, j) == 1 && ByteCursor::peek<uint32_t>(s, j + 40) == kEmfSignature)
            return j;
    }
    return std::nullopt;
}

// Whether the records from `at` run on whole, each a multiple of four bytes
// long, up to an end-of-file record. A metafile picture carries a copy of
// its enhanced form cut into pieces among its own comment records: a header
// found there starts no enhanced metafile that can be played.
bool emf_records_run_whole(std::span<const uint8_t> s, size_t at) {
    constexpr uint32_t kEof = 14;
    size_t pos = at;
    // The subtraction cannot wrap: a record is stepped over after its size was found to fit, and
    // the caller passes an offset inside the stream.
    while (s.size() - pos >= 8) {
        const uint32_t type = ByteCursor::peek<uint32_t>(s, pos);
        const uint32_t size = ByteCursor::peek<uint32_t>(s, pos + 4);
        // A size below 8 would not cover the record's own type and size, and 0 would keep the loop
        // in place for ever. The check precedes the end-of-file test, so the last record must be
        // whole too.
        if (size < 8 || size % 4 != 0 || size > s.size() - pos) return false;
        if (type == kEof) return true;
        pos += size;
    }
    return false;
}

// A BITMAPINFOHEADER inside a presentation stream, rebuilt into a BMP file.
std::optional<OleImage> find_dib(std::span<const uint8_t> s) {
    if (s.size() <= 40) return std::nullopt;
    // Leaves room for a 40-byte header at each i; the return above keeps the subtraction from
    // wrapping.
    const size_t limit = std::min(s.size(), kSearchWindow) - 40;
    for (size_t i = 0; i < limit; ++i) {
        if (ByteCursor::peek<uint32_t>(s, i) != 40) continue;
        uint32_t width = ByteCursor::peek<uint32_t>(s, i + 4);
        int32_t height = ByteCursor::peek<int32_t>(s, i + 8);
        uint16_t bits = ByteCursor::peek<uint16_t>(s, i + 14);
        // The number 40 can turn up by chance in other data, so the fields behind it must be
        // plausible before the offset is accepted.
        if (width < 1 || width > 100000) continue;
        // A negative height passes: it marks a bitmap stored top row first.
        if (height == 0 || height < -100000 || height > 100000) continue;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) continue;
        uint64_t colours = 0;
        if (bits <= 8) {
            uint32_t used = ByteCursor::peek<uint32_t>(s, i + 32);
            // A count outside 1 to 256 falls back to the full palette for the depth: 8 bits with a
            // count of 0 give 256 colours.
            colours = (used >= 1 && used <= 256) ? used : (uint64_t{1} << bits);
        }
        const uint64_t dib_len = s.size() - i;
        OleImage img;
        img.kind = OleImageKind::Bmp;
        auto& out = img.bytes;
        out.reserve(14 + dib_len);
        out.push_back('B');
        out.push_back('M');
        base::put_le<uint32_t>(out, static_cast<uint32_t>(dib_len + 14));
        base::put_le<uint32_t>(out, 0);
        // Offset of the pixels: 14 bytes of file header, 40 of bitmap header and four per palette
        // entry. 256 colours give 54 + 1024 = 1078, a 24-bit image gives 54.
        base::put_le<uint32_t>(out, static_cast<uint32_t>(54 + 4 * colours));
        out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(i), s.end());
        return img;
    }
    return std::nullopt;
}

// The window origin and extent a metafile sets first, in logical units.
struct MetafileWindow {
    int16_t org_x = 0, org_y = 0;
    std::optional<std::pair<int16_t, int16_t>> ext;  // x, y
};

// Steps from record to record behind the header and keeps the first origin and the first extent.
// The caller has already checked that the 18-byte header is there.
MetafileWindow metafile_window(std::span<const uint8_t> wmf) {
    MetafileWindow w;
    const size_t header_words = ByteCursor::peek<uint16_t>(wmf, 2);
    size_t pos = header_words * 2;
    bool org_seen = false;
    for (int n = 0; n < 256 && pos + 6 <= wmf.size(); ++n) {
        // Sizes count 16-bit words and are widened so that doubling them cannot overflow. Three
        // words are the least a record needs for its size and function number.
        const uint64_t words = ByteCursor::peek<uint32_t>(wmf, pos);
        const uint16_t function = ByteCursor::peek<uint16_t>(wmf, pos + 4);
        if (words < 3 || function == 0) break;
        if (pos + 10 <= wmf.size()) {
            // Metafile records store their parameters last argument first, so y comes before x.
            const auto y = static_cast<int16_t>(ByteCursor::peek<uint16_t>(wmf, pos + 6));
            const auto x = static_cast<int16_t>(ByteCursor::peek<uint16_t>(wmf, pos + 8));
            if (function == 0x020B && !org_seen) {
                w.org_x = x;
                w.org_y = y;
                org_seen = true;
            } else if (function == 0x020C && !w.ext) {
                w.ext = std::pair{x, y};
            }
        }
        if (w.ext && org_seen) break;
        if (words * 2 > wmf.size() - pos) break;
        pos += static_cast<size_t>(words * 2);
    }
    return w;
}

// Saturates instead of wrapping: a width of 60000 HIMETRIC is 34015 twips and becomes 32767.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<std::vector<uint8_t>> presentation_wmf(std::span<const uint8_t> s) {
    // Clipboard format: a marker and the format number, or a format name.
    if (s.size() < 8) return std::nullopt;
    const uint32_t marker = ByteCursor::peek<uint32_t>(s, 0);
    if (marker != 0xFFFFFFFF && marker != 0xFFFFFFFE) return std::nullopt;
    if (ByteCursor::peek<uint32_t>(s, 4) != 3) return std::nullopt;
    size_t pos = 8;
    if (s.size() < pos + 4) return std::nullopt;
    const uint32_t device = ByteCursor::peek<uint32_t>(s, pos);
    // The length counts its own four bytes, so 4 means that no device data follow and the next
    // fields begin at offset 12.
    if (device < 4 || device > s.size() - pos) return std::nullopt;
    pos += device;
    // Aspect, index, advise flags, reserved, width, height, size.
    if (s.size() - pos < 28) return std::nullopt;
    const uint32_t width = ByteCursor::peek<uint32_t>(s, pos + 16);
    const uint32_t height = ByteCursor::peek<uint32_t>(s, pos + 20);
    const uint32_t size = ByteCursor::peek<uint32_t>(s, pos + 24);
    pos += 28;
    if (size < 18 || size > s.size() - pos) return std::nullopt;
    const auto wmf = s.subspan(pos, size);
    // A metafile header: type 1 or 2, nine words long.
    const uint16_t type = ByteCursor::peek<uint16_t>(wmf, 0);
    if ((type != 1 && type != 2) || ByteCursor::peek<uint16_t>(wmf, 2) != 9) return std::nullopt;

    const MetafileWindow window = metafile_window(wmf);
    int64_t left = 0, top = 0, right = 0, bottom = 0, inch = 1440;
    // An extent of zero on either axis spans no area and is treated like a missing window.
    if (window.ext && window.ext->first != 0 && window.ext->second != 0) {
        const int64_t x0 = window.org_x, y0 = window.org_y;
        const int64_t x1 = x0 + window.ext->first, y1 = y0 + window.ext->second;
        // Extents may be negative, so the corners are sorted: origin 0 with extent -100 gives left
        // -100 and right 0.
        left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1), bottom = std::max(y0, y1);
        // Logical units per inch, rounded. HIMETRIC has 2540 to the inch, so 1000 units across a
        // width of 5080 (two inches) give 500. A width of 0 keeps the default and avoids dividing
        // by zero.
        if (width > 0) inch = (std::abs(int64_t{window.ext->first}) * 2540 + width / 2) / width;
    } else {
        // No window of its own: the extent in twips.
        right = int64_t{width} * 1440 / 2540;
        // There are 1440 twips to the inch, which agrees with the initial value of inch: an extent
        // of 2540 becomes 1440.
        bottom = int64_t{height} * 1440 / 2540;
    }
    inch = std::clamp<int64_t>(inch, 1, 65535);

    std::vector<uint8_t> out;
    out.reserve(22 + wmf.size());
    base::put_le<uint32_t>(out, 0x9AC6CDD7);
    base::put_le<uint16_t>(out, 0);
    base::put_le<uint16_t>(out, static_cast<uint16_t>(clamp16(left)));
    base::put_le<uint16_t>(out, static_cast<uint16_t>(clamp16(top)));
    base::put_le<uint16_t>(out, static_cast<uint16_t>(clamp16(right)));
    base::put_le<uint16_t>(out, static_cast<uint16_t>(clamp16(bottom)));
    base::put_le<uint16_t>(out, static_cast<uint16_t>(inch));
    base::put_le<uint32_t>(out, 0);
    uint16_t checksum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, so they must all be written by
    // now.
    for (size_t i = 0; i < 20; i += 2) checksum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
    base::put_le<uint16_t>(out, checksum);
    out.insert(out.end(), wmf.begin(), wmf.end());
    return out;
}

std::optional<OleImage> sniff_ole_image(std::span<const uint8_t> b) {
    if (b.size() < 4) return std::nullopt;
    OleImage img;
    if (b[0] == 'B' && b[1] == 'M') {
        img.kind = OleImageKind::Bmp;
    } else if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) {
        img.kind = OleImageKind::Png;
    } else if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        img.kind = OleImageKind::Jpeg;
    } else if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') {
        img.kind = OleImageKind::Gif;
    } else {
        return std::nullopt;
    }
    img.bytes.assign(b.begin(), b.end());
    return img;
}

std::optional<OleContents> read_ole_chart(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    // Packages keep an object as stored, with the 4-byte length in front of
    // the compound file that document streams lose when they are read.
    if (has_ole_length_prefix(bytes)) bytes = bytes.subspan(4);
    auto cfb = platform::CompoundFile::open(bytes, platform::CfbMode::Strict);
    if (!cfb) return std::nullopt;

    OleContents out;
    for (const auto& entry : cfb->walk()) {
        if (entry.object_type != platform::CfbObjectType::Stream) continue;
        const std::string_view name = stream_name(entry.path);
        // These stream names carry a control character in front, so the end of the name is
        // compared.
        if (ends_with(name, "OlePres000")) {
            auto data = cfb->read(entry.index);
            if (!data || data->size() < 64) continue;
            // A header whose records break off is passed over and the stream is tried as a
            // metafile picture instead. With several such streams the last whole EMF is kept, but
            // the first WMF.
            if (auto j = find_emf_header(*data); j && emf_records_run_whole(*data, *j))
                out.preview_emf = std::vector<uint8_t>(data->begin() + static_cast<std::ptrdiff_t>(*j), data->end());
            else if (!out.preview_wmf)
                out.preview_wmf = presentation_wmf(*data);
        } else if (name == "Contents") {
            if (auto data = cfb->read(entry.index)) out.contents = std::move(*data);
        } else if (name == "OOXMLChartContents") {
            if (auto data = cfb->read(entry.index)) out.chart_xml = std::move(*data);
        } else if (ends_with(name, "Ole10Native")) {
            auto data = cfb->read(entry.index);
            if (!data || data->size() <= 4) continue;
            // Native data start with a four-byte length, which has to be skipped before a
            // signature can match.
            if (auto img = sniff_ole_image(std::span<const uint8_t>(*data).subspan(4)))
                out.native_image = std::move(*img);
        }
    }

    // No picture yet: look for a device-independent bitmap in the
    // presentation streams. The reader reports faults as values, so listing
    // the same container again cannot fail halfway.
    if (!out.preview_emf && !out.native_image) {
        // A WMF preview does not prevent this search, so an object may end up with both. The first
        // bitmap found ends it.
        for (const auto& entry : cfb->walk()) {
            if (entry.object_type != platform::CfbObjectType::Stream) continue;
            if (!ends_with(stream_name(entry.path), "OlePres000")) continue;
            auto data = cfb->read(entry.index);
            if (!data) continue;
            if (auto img = find_dib(*data)) {
                out.native_image = std::move(*img);
                break;
            }
        }
    }

    if (!out.preview_emf && !out.preview_wmf && !out.chart_xml && !out.contents && !out.native_image)
        return std::nullopt;
    return out;
}

}  // namespace drel::parser
