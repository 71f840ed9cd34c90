#include "parser/ole_container.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/byte_cursor.h"
#include "platform/cfb.h"

namespace drel::parser {
namespace {

using base::ByteCursor;

constexpr size_t kSearchWindow = 4096;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"

std::string_view stream_name(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path;
}

// First offset j with an EMR_HEADER record type 1 at j and the EMF signature
// at j + 40, within the first 4096 bytes.
std::optional<size_t> find_emf_header(std::span<const uint8_t> s) {
    const size_t end = std::min(s.size(), kSearchWindow);
    for (size_t j = 0; j + 44 < end; ++j) {
        if (ByteCursor::peek<uint32_t>(s, j) == 1 && ByteCursor::peek<uint32_t>(s, j + 40) == kEmfSignature)
            return j;
    }
    return std::nullopt;
}

// A BITMAPINFOHEADER inside a presentation stream, rebuilt into a BMP file.
std::optional<OleImage> find_dib(std::span<const uint8_t> s) {
    if (s.size() <= 40) return std::nullopt;
    const size_t limit = std::min(s.size(), kSearchWindow) - 40;
    for (size_t i = 0; i < limit; ++i) {
        if (ByteCursor::peek<uint32_t>(s, i) != 40) continue;
        uint32_t width = ByteCursor::peek<uint32_t>(s, i + 4);
        int32_t height = ByteCursor::peek<int32_t>(s, i + 8);
        uint16_t bits = ByteCursor::peek<uint16_t>(s, i + 14);
        if (width < 1 || width > 100000) continue;
        if (height == 0 || height < -100000 || height > 100000) continue;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) continue;
        uint64_t colours = 0;
        if (bits <= 8) {
            uint32_t used = ByteCursor::peek<uint32_t>(s, i + 32);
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
        base::put_le<uint32_t>(out, static_cast<uint32_t>(54 + 4 * colours));
        out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(i), s.end());
        return img;
    }
    return std::nullopt;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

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
    auto cfb = platform::CompoundFile::open(bytes, platform::CfbMode::Strict);
    if (!cfb) return std::nullopt;

    OleContents out;
    for (const auto& entry : cfb->walk()) {
        if (entry.object_type != platform::CfbObjectType::Stream) continue;
        const std::string_view name = stream_name(entry.path);
        if (ends_with(name, "OlePres000")) {
            auto data = cfb->read(entry.index);
            if (!data || data->size() < 64) continue;
            if (auto j = find_emf_header(*data))
                out.preview_emf = std::vector<uint8_t>(data->begin() + static_cast<std::ptrdiff_t>(*j), data->end());
        } else if (name == "Contents") {
            if (auto data = cfb->read(entry.index)) out.contents = std::move(*data);
        } else if (name == "OOXMLChartContents") {
            if (auto data = cfb->read(entry.index)) out.chart_xml = std::move(*data);
        } else if (ends_with(name, "Ole10Native")) {
            auto data = cfb->read(entry.index);
            if (!data || data->size() <= 4) continue;
            if (auto img = sniff_ole_image(std::span<const uint8_t>(*data).subspan(4)))
                out.native_image = std::move(*img);
        }
    }

    // No picture yet: look for a device-independent bitmap in the
    // presentation streams. The reader reports faults as values, so listing
    // the same container again cannot fail halfway.
    if (!out.preview_emf && !out.native_image) {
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

    if (!out.preview_emf && !out.chart_xml && !out.contents && !out.native_image) return std::nullopt;
    return out;
}

}  // namespace drel::parser
