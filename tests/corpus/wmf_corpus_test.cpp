// Metafiles of real documents: the presentation metafiles of three embedded
// OLE objects (clipboard format 3, the metafile from byte 40 on). Their
// records are walked by size and every META_DIBSTRETCHBLT is read; each
// picture becomes a BMP whose pixels must equal a plain decoding of the DIB
// bytes as they stand in the record.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "corpus/ole_presentation.h"
#include "platform/image.h"
#include "wmf/converter/bitmap.h"
#include "wmf/parser/bitmap_records.h"
#include "wmf/parser/escape_records.h"
#include "wmf/parser/state_records.h"

namespace drel::testing {
namespace {

uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Pixel (x, y from the top) of an uncompressed Info-header DIB, read
// straight from its bytes, as 0xRRGGBB.
uint32_t plain_dib_pixel(std::span<const uint8_t> dib, uint32_t x, uint32_t y) {
    const uint32_t header = le32(dib, 0);
    const int32_t w = static_cast<int32_t>(le32(dib, 4)), h = static_cast<int32_t>(le32(dib, 8));
    const uint16_t bits = le16(dib, 14);
    uint32_t colors = le32(dib, 32);
    if (colors == 0 && bits <= 8) colors = 1u << bits;
    if (bits > 8) colors = le32(dib, 32);
    const size_t pixels = header + 4 * size_t{colors};
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    const uint32_t row = h > 0 ? uint32_t(h) - 1 - y : y;
    const uint8_t* p = dib.data() + pixels + row * stride;
    if (bits == 24) return uint32_t(p[x * 3 + 2]) << 16 | uint32_t(p[x * 3 + 1]) << 8 | p[x * 3];
    const unsigned index = bits == 8 ? p[x] : (p[x / 8] >> (7 - x % 8)) & 1;
    const uint8_t* q = dib.data() + header + 4 * index;
    return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}

TEST(WmfCorpus, PresentationMetafilePicturesBecomeFaithfulBmps) {
    DREL_REQUIRE_CORPUS();
    // (width, height, bit count) of every picture met.
    std::multiset<std::tuple<int32_t, int32_t, int>> seen;
    for (const auto& s : kOleSources) {
        SCOPED_TRACE(s.file);
        auto pres = ole_presentation(s);
        ASSERT_TRUE(pres);
        ASSERT_GT(pres->size(), 40u);
        ASSERT_EQ(le32(*pres, 4), 3u) << "clipboard format: metafile picture";
        const std::span<const uint8_t> wmf(pres->data() + 40, pres->size() - 40);

        wmf::WmfCursor cur(wmf);
        auto first = wmf::read_u32(cur);
        ASSERT_TRUE(first);
        auto header = wmf::read_meta_header(cur, first->value);
        ASSERT_TRUE(header) << header.error().message;
        bool eof = false;
        while (!eof && !cur.at_end()) {
            const size_t start = cur.position();
            auto size = wmf::read_u32(cur);
            ASSERT_TRUE(size);
            if (size->value == 0) continue;
            auto function = wmf::read_u16(cur);
            ASSERT_TRUE(function);
            if (function->value == wmf::record_type::META_EOF) eof = true;
            if (function->value != wmf::record_type::META_DIBSTRETCHBLT) {
                ASSERT_TRUE(wmf::skip_bytes(cur, 2 * uint64_t{size->value} - 6));
                continue;
            }
            auto rec = wmf::read_meta_dibstretchblt(cur, 6, size->value, function->value);
            ASSERT_TRUE(rec) << rec.error().message;
            ASSERT_TRUE(rec->fields.target);
            EXPECT_EQ(cur.position(), start + 2 * uint64_t{size->value});
            const auto& dib = *rec->fields.target;
            const auto& h = dib.dib_header_info;
            seen.emplace(h.width, h.height, h.bit_count);

            const auto bmp = wmf::dib_to_bmp(dib);
            auto img = platform::decode_bmp(bmp);
            ASSERT_TRUE(img);
            ASSERT_EQ(img->width, uint32_t(h.width));
            ASSERT_EQ(img->height, h.rows());
            // The DIB stands in the record after the operation and 8 fields.
            const auto raw = wmf.subspan(start + 6 + 4 + 16);
            size_t mismatches = 0;
            std::set<uint32_t> colours;
            for (uint32_t y = 0; y < img->height; ++y)
                for (uint32_t x = 0; x < img->width; ++x) {
                    const uint8_t* p = img->pixels.data() + (size_t(y) * img->width + x) * 4;
                    const uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                    const uint32_t want = plain_dib_pixel(raw, x, y);
                    mismatches += got != want;
                    colours.insert(got);
                }
            EXPECT_EQ(mismatches, 0u) << h.width << "x" << h.height << " " << h.bit_count << " bits";
            EXPECT_GT(colours.size(), 1u) << "a picture of one colour says its table was lost";
        }
        EXPECT_TRUE(eof);
    }
    const std::multiset<std::tuple<int32_t, int32_t, int>> want{
        {189, 189, 24}, {378, 378, 24}, {432, 252, 1}, {432, 252, 8}};
    EXPECT_EQ(seen, want);
}

// The chart object's metafile carries its picture a second time as EMF
// comments whose byte_count covers the chunk while EnhancedMetafileDataSize
// gives the whole EMF: every chunk fails its count check (the record loop
// drops escape errors). Its state, drawing and control records all read.
TEST(WmfCorpus, ChartMetafileEscapesAndStateRecords) {
    DREL_REQUIRE_CORPUS();
    auto pres = ole_presentation(kOleSources[2]);
    ASSERT_TRUE(pres && pres->size() > 40);
    const std::span<const uint8_t> wmf(pres->data() + 40, pres->size() - 40);

    wmf::WmfCursor cur(wmf);
    auto first = wmf::read_u32(cur);
    ASSERT_TRUE(first);
    ASSERT_TRUE(wmf::read_meta_header(cur, first->value));
    std::vector<std::string> escape_errors;
    size_t escapes = 0;
    std::map<uint16_t, size_t> state_read;
    bool eof = false;
    while (!eof && !cur.at_end()) {
        const size_t start = cur.position();
        auto size = wmf::read_u32(cur);
        auto function = wmf::read_u16(cur);
        ASSERT_TRUE(size && function);
        ASSERT_GE(size->value, 3u);
        const uint16_t fn = function->value;
        if (fn == wmf::record_type::META_ESCAPE) {
            ++escapes;
            wmf::WmfCursor body(cur.take(2 * uint64_t{size->value} - 6));
            auto rec = wmf::read_escape_record(body, 6, size->value, fn);
            if (!rec) escape_errors.push_back(rec.error().message);
        } else if (wmf::is_state_record(fn)) {
            auto rec = wmf::read_state_record(fn, cur, 6, size->value, fn);
            ASSERT_TRUE(rec) << fmt::format("0x{:04X}: ", fn) << rec.error().message;
            ++state_read[fn];
            eof = fn == wmf::record_type::META_EOF;
            if (!eof) {
                EXPECT_EQ(cur.position(), start + 2 * uint64_t{size->value});
            }
        } else {
            ASSERT_TRUE(wmf::skip_bytes(cur, 2 * uint64_t{size->value} - 6));
        }
    }
    EXPECT_TRUE(eof);
    EXPECT_EQ(escapes, 19u);
    // The 17 chunks, then two short private comments (6 bytes: "TNPP" and a
    // word) that end before the comment's fixed fields.
    ASSERT_EQ(escape_errors.size(), 19u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(escape_errors[i], "The byte_count `0x00002022` field must be same as `0x00021876`") << i;
    EXPECT_EQ(escape_errors[16], "The byte_count `0x00001876` field must be same as `0x00021876`");
    EXPECT_EQ(escape_errors[17], "expected 4 bytes read, but 2 bytes read");
    EXPECT_EQ(escape_errors[18], "expected 4 bytes read, but 2 bytes read");
    for (uint16_t fn : {wmf::record_type::META_SAVEDC, wmf::record_type::META_RESTOREDC,
                        wmf::record_type::META_SETWINDOWORG})
        EXPECT_GT(state_read[fn], 0u) << fmt::format("0x{:04X}", fn);
}

}  // namespace
}  // namespace drel::testing
