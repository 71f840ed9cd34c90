#pragma once
// Builds small HWP 5 files in memory for the reader's tests: a FileHeader,
// DocInfo and section record streams (deflated when the file says so) and
// any further streams, written with our own compound-file writer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "platform/cfb_writer.h"

namespace drel::testing {

using ByteList = std::vector<uint8_t>;

// One record: header word (with the extended size when needed) and payload.
inline ByteList hwp_record(uint16_t tag, uint16_t level, const ByteList& payload) {
    ByteList out;
    const uint32_t size = static_cast<uint32_t>(payload.size());
    base::put_le<uint32_t>(out, tag | (uint32_t{level} << 10) | (std::min<uint32_t>(size, 4095) << 20));
    if (size >= 4095) base::put_le<uint32_t>(out, size);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline ByteList concat(std::initializer_list<ByteList> parts) {
    ByteList out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A paragraph of one level-0 PARA_HEADER and its PARA_TEXT.
inline ByteList simple_paragraph(std::u16string_view text) {
    ByteList header;
    base::put_le<uint32_t>(header, static_cast<uint32_t>(text.size() + 1));
    header.resize(12, 0);
    ByteList body;
    for (char16_t u : text) base::put_le<uint16_t>(body, u);
    base::put_le<uint16_t>(body, 13);
    return concat({hwp_record(66, 0, header), hwp_record(67, 1, body)});
}

inline ByteList file_header_stream(uint32_t version, uint32_t properties, size_t size = 256) {
    ByteList h(std::max<size_t>(size, 40), 0);
    const std::string sig = "HWP Document File";
    std::copy(sig.begin(), sig.end(), h.begin());
    for (int i = 0; i < 4; ++i) h[32 + i] = static_cast<uint8_t>(version >> (8 * i));
    for (int i = 0; i < 4; ++i) h[36 + i] = static_cast<uint8_t>(properties >> (8 * i));
    h.resize(size);
    return h;
}

struct Hwp5Fixture {
    uint32_t version = 0x05000300;
    uint32_t properties = 1;  // compressed
    size_t header_size = 256;
    ByteList doc_info;                     // decompressed records
    std::vector<ByteList> sections;        // decompressed records, /BodyText/SectionN
    std::vector<std::pair<std::string, ByteList>> streams;  // further streams, stored as given

    ByteList pack(const ByteList& plain) const {
        return (properties & 1) ? base::deflate(plain, base::InflateFormat::Raw) : plain;
    }

    ByteList build() const {
        platform::CfbWriter w;
        (void)w.add_stream("/FileHeader", file_header_stream(version, properties, header_size));
        (void)w.add_stream("/DocInfo", pack(doc_info));
        for (size_t i = 0; i < sections.size(); ++i)
            (void)w.add_stream("/BodyText/Section" + std::to_string(i), pack(sections[i]));
        for (const auto& [path, data] : streams) (void)w.add_stream(path, data);
        return w.finish();
    }
};

}  // namespace drel::testing
