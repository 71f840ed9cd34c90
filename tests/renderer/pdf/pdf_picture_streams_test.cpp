// PNG pictures written into the PDF as streams of their own: which PNGs pass
// without the picture decoder, the samples they give, and the replacement of
// the stand-ins' objects in a finished file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/pdf/pdf_picture_streams.h"

namespace drel::render {
namespace {

// PNG stores its numbers with the high byte first, so 258 goes out as 0, 0, 1, 2. The shift has to
// be signed, because the loop ends when it goes from 0 to -8.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the checksum covers type and data but not the length;
// start is therefore taken after the length is written. Empty data gives a chunk of 12 bytes.
void put_chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

std::vector<uint8_t> zlib_pack(const std::vector<uint8_t>& raw) {
    // size goes in as the room available and comes back as the bytes written, so the buffer is
    // shrunk afterwards. Equal input gives equal output, which lets the RGB test compare packed
    // streams byte for byte.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

std::vector<uint8_t> zlib_unpack(const std::vector<uint8_t>& packed, size_t size) {
    // The spare byte makes one sample too many visible: the stream unpacks to size + 1 bytes and
    // fails the caller's comparison. With still more, the buffer is too small and uncompress
    // reports an error.
    std::vector<uint8_t> out(size + 1);
    uLongf n = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &n, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    out.resize(n);
    return out;
}

// A small PNG and the ways it can be built.
struct PngSpec {
    uint32_t width = 3;
    uint32_t height = 2;
    uint8_t depth = 8;
    uint8_t color_type = 6;
    uint8_t interlace = 0;
    std::vector<uint8_t> pixels;     // channels per pixel as the colour type says, row by row
    std::vector<uint8_t> filters;    // per row; empty: all 0
    std::vector<std::pair<std::string, std::vector<uint8_t>>> before_idat;  // chunks
    bool split_idat = false;         // two IDAT chunks with a chunk between
    bool two_idat = false;           // two IDAT chunks in a row
    size_t cut_rows = 0;             // rows left out of the data
    bool bad_crc = false;            // of the last IDAT
    bool no_iend = false;
    std::vector<uint8_t> after_iend;
};

size_t channels_of(uint8_t color_type) { return color_type == 6 ? 4 : color_type == 2 ? 3 : color_type == 4 ? 2 : 1; }

std::vector<uint8_t> rows_of(const PngSpec& s) {
    const size_t row = s.width * channels_of(s.color_type) * (s.depth / 8);
    std::vector<uint8_t> raw;
    // cut_rows is added to y instead of taken from the height, so the unsigned numbers cannot go
    // below zero. The header still states the full height: with height 2 and one row cut, only row
    // 0 is written.
    for (uint32_t y = 0; y + s.cut_rows < s.height; ++y) {
        raw.push_back(y < s.filters.size() ? s.filters[y] : 0);
        // Without given pixels a running pattern fills the rows, wrapping at 256. Given pixels
        // must cover all rows written, since they are indexed directly.
        for (size_t i = 0; i < row; ++i) raw.push_back(s.pixels.empty() ? uint8_t(y * 31 + i * 7) : s.pixels[y * row + i]);
    }
    return raw;
}

std::vector<uint8_t> build_png(const PngSpec& s) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put_u32(ihdr, s.width);
    put_u32(ihdr, s.height);
    ihdr.insert(ihdr.end(), {s.depth, s.color_type, 0, 0, s.interlace});
    put_chunk(out, "IHDR", ihdr);
    for (const auto& [type, data] : s.before_idat) put_chunk(out, type, data);
    const std::vector<uint8_t> packed = zlib_pack(rows_of(s));
    if (s.split_idat || s.two_idat) {
        // The cut falls anywhere in the packed data, without regard to rows, since the IDAT chunks
        // together form one zlib stream. What decides between passing and refusal below is whether
        // another chunk stands between them.
        const size_t half = packed.size() / 2;
        put_chunk(out, "IDAT", std::vector<uint8_t>(packed.begin(), packed.begin() + std::ptrdiff_t(half)));
        if (s.split_idat) put_chunk(out, "tEXt", {'a', 0, 'b'});
        put_chunk(out, "IDAT", std::vector<uint8_t>(packed.begin() + std::ptrdiff_t(half), packed.end()));
    } else {
        put_chunk(out, "IDAT", packed);
    }
    // At this point the last byte belongs to the checksum of the last IDAT chunk, so this has to
    // happen before IEND is added.
    if (s.bad_crc) out.back() ^= 0x5A;
    if (!s.no_iend) put_chunk(out, "IEND", {});
    out.insert(out.end(), s.after_iend.begin(), s.after_iend.end());
    return out;
}

TEST(PdfPictureStreams, WhichPngsPassWithoutTheDecoder) {
    struct Case {
        const char* what;
        std::function<void(PngSpec&)> change;
        bool passes;
    };
    // The forms that pass are RGB and RGBA at 8 bits without interlacing. Some refused PNGs are
    // quite valid, such as grey ones or those with a palette, and just do not take this route;
    // others are damaged, with a row missing or a wrong checksum.
    const std::vector<Case> cases = {
        {"RGBA", [](PngSpec&) {}, true},
        {"RGB", [](PngSpec& s) { s.color_type = 2; }, true},
        {"RGB, every filter type", [](PngSpec& s) {
             s.color_type = 2;
             s.height = 5;
             s.filters = {0, 1, 2, 3, 4};
         }, true},
        {"ancillary chunks before the rows", [](PngSpec& s) { s.before_idat = {{"gAMA", {0, 0, 0xB1, 0x8F}}}; }, true},
        {"rows in two chunks in a row", [](PngSpec& s) { s.two_idat = true; }, true},
        {"grey", [](PngSpec& s) { s.color_type = 0; }, false},
        {"grey and alpha", [](PngSpec& s) { s.color_type = 4; }, false},
        {"palette", [](PngSpec& s) {
             s.color_type = 3;
             s.before_idat = {{"PLTE", {0, 0, 0, 255, 255, 255}}};
             s.pixels = {0, 1, 0, 1, 0, 1};
         }, false},
        {"16 bits", [](PngSpec& s) { s.depth = 16; }, false},
        {"interlaced", [](PngSpec& s) { s.interlace = 1; }, false},
        {"transparency chunk", [](PngSpec& s) {
             s.color_type = 2;
             s.before_idat = {{"tRNS", {0, 1, 0, 2, 0, 3}}};
         }, false},
        {"suggested palette", [](PngSpec& s) { s.before_idat = {{"PLTE", {0, 0, 0}}}; }, false},
        {"unknown critical chunk", [](PngSpec& s) { s.before_idat = {{"ABCD", {1}}}; }, false},
        {"rows split by another chunk", [](PngSpec& s) { s.split_idat = true; }, false},
        {"a row missing", [](PngSpec& s) { s.cut_rows = 1; }, false},
        {"filter type 5", [](PngSpec& s) {
             // The second row's type is out of range. RGB rows are passed on packed, yet their
             // filter bytes still have to be looked at, or this row would reach the PDF.
             s.color_type = 2;
             s.filters = {0, 5};
         }, false},
        {"filter type 5 in RGBA", [](PngSpec& s) { s.filters = {5, 0}; }, false},
        {"wrong checksum", [](PngSpec& s) { s.bad_crc = true; }, false},
        {"no end", [](PngSpec& s) { s.no_iend = true; }, false},
        {"bytes after the end", [](PngSpec& s) { s.after_iend = {0}; }, false},
        {"no width", [](PngSpec& s) { s.width = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PngSpec spec;
        c.change(spec);
        const auto png = build_png(spec);
        EXPECT_EQ(pdf_picture_streams_from_png(png).has_value(), c.passes);
        // Cut anywhere, no PNG passes.
        if (c.passes) {
            // The lengths run from 0 to png.size() - 1, so the cuts fall in the signature, the
            // chunk heads, the packed rows and the closing chunk, down to the loss of one last
            // byte.
            for (size_t n = 0; n < png.size(); ++n) {
                ASSERT_FALSE(pdf_picture_streams_from_png(std::span(png.data(), n))) << n;
            }
        }
    }
}

TEST(PdfPictureStreams, RgbRowsPassAsTheyAreAndRgbaIsSplitAsTheSurfaceHoldsIt) {
    PngSpec rgb;
    rgb.color_type = 2;
    rgb.height = 3;
    // These numbers are put before pattern rows that were never filtered. That is enough here,
    // because the rows are expected to pass through unread as pixels, filter bytes included, and
    // predicted reports that they still carry them.
    rgb.filters = {1, 2, 4};
    const auto png = build_png(rgb);
    const auto streams = pdf_picture_streams_from_png(png);
    ASSERT_TRUE(streams);
    EXPECT_EQ(streams->width, 3u);
    EXPECT_EQ(streams->height, 3u);
    EXPECT_TRUE(streams->predicted);
    EXPECT_TRUE(streams->alpha.empty());
    EXPECT_EQ(streams->color, zlib_pack(rows_of(rgb)));

    // Opaque, half and fully transparent pixels; the filters are undone.
    PngSpec rgba;
    rgba.width = 4;
    rgba.height = 2;
    rgba.pixels = {200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0, 255, 255, 255, 1,
                   10,  20,  30, 255, 0,   0,   0,  255, 9,  9,  9,  9, 1,   2,   3,   254};
    rgba.filters = {0, 0};
    const auto split = pdf_picture_streams_from_png(build_png(rgba));
    ASSERT_TRUE(split);
    EXPECT_FALSE(split->predicted);
    EXPECT_EQ(zlib_unpack(split->alpha, 8), (std::vector<uint8_t>{255, 128, 0, 1, 255, 255, 9, 254}));
    // Premultiplied and divided again: what is left of each colour at its
    // alpha; nothing of a transparent pixel's.
    EXPECT_EQ(zlib_unpack(split->color, 24), (std::vector<uint8_t>{200, 100, 50, 199, 100, 50, 0, 0, 0, 255, 255, 255,
                                                                     10,  20,  30, 0,   0,   0,  0, 0, 0, 1,   2,   3}));
    // Filtered rows give the same samples.
    PngSpec filtered = rgba;
    // raw has 17 bytes to a row, the filter number and 16 bytes of pixels, hence row + 1 and the
    // extra 1 in the indexes below.
    std::vector<uint8_t> raw = rows_of(rgba);
    const size_t row = 16;
    for (size_t y = 0; y < 2; ++y) {
        // Running from the right keeps the byte four places to the left original until it is
        // subtracted. The first pixel has no left neighbour and stays as it is. Differences wrap:
        // the second pixel's alpha becomes 128 - 255, stored as 129.
        for (size_t i = row; i-- > 4;) raw[y * (row + 1) + 1 + i] -= raw[y * (row + 1) + 1 + i - 4];  // Sub
    }
    filtered.pixels.clear();
    for (size_t y = 0; y < 2; ++y) {
        filtered.pixels.insert(filtered.pixels.end(), raw.begin() + std::ptrdiff_t(y * (row + 1) + 1),
                               raw.begin() + std::ptrdiff_t((y + 1) * (row + 1)));
    }
    filtered.filters = {1, 1};
    const auto again = pdf_picture_streams_from_png(build_png(filtered));
    ASSERT_TRUE(again);
    EXPECT_EQ(zlib_unpack(again->color, 24), zlib_unpack(split->color, 24));
    EXPECT_EQ(zlib_unpack(again->alpha, 8), zlib_unpack(split->alpha, 8));

    // Every pixel opaque: no soft mask.
    PngSpec opaque = rgba;
    for (size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    const auto solid = pdf_picture_streams_from_png(build_png(opaque));
    ASSERT_TRUE(solid);
    EXPECT_TRUE(solid->alpha.empty());
}

// A PDF as cairo writes one, its cross-reference table built from the
// objects' places.
struct TestPdf {
    std::string text = "%PDF-1.5\n";
    // Entry i is the place of object i + 1, as objects are numbered from 1 in the order they are
    // added. The trailer names object 1 as the root, so the catalog has to be added first.
    std::vector<size_t> offsets;

    void add(const std::string& object) {
        // The place is noted before anything is appended, so that it points at the object's
        // number. The object's text must end in a line break, since endobj follows at once.
        offsets.push_back(text.size());
        text += std::to_string(offsets.size()) + " 0 obj\n" + object + "endobj\n";
    }
    std::vector<uint8_t> finish() const {
        std::string t = text;
        const size_t xref = t.size();
        t += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
        char entry[24];
        for (size_t o : offsets) {
            // An entry takes 20 bytes: ten digits of offset, five of generation, the letter and
            // the separators. expect_table_right() steps through the table by that width.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
            t += entry;
        }
        t += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + "\n   /Root 1 0 R\n>>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
        return {t.begin(), t.end()};
    }
};

// length_ref is the number of the object that holds the stream's length, not the length itself:
// the first picture in the next test is object 2 and refers to object 3.
std::string image_object(const std::string& jpeg, uint32_t w, uint32_t h, int length_ref) {
    return "<< /Length " + std::to_string(length_ref) + " 0 R\n   /Type /XObject\n   /Subtype /Image\n   /Width " +
           std::to_string(w) + "\n   /Height " + std::to_string(h) +
           "\n   /ColorSpace /DeviceRGB\n   /Interpolate true\n   /BitsPerComponent 8\n   /Filter /DCTDecode\n>>\n"
           "stream\n" + jpeg + "\nendstream\n";
}

// Every table entry in use points at its object; the trailer counts them.
void expect_table_right(const std::vector<uint8_t>& pdf) {
    const std::string t(pdf.begin(), pdf.end());
    const size_t sx = t.rfind("startxref\n");
    ASSERT_NE(sx, std::string::npos);
    const size_t xref = std::stoul(t.substr(sx + 10));
    ASSERT_EQ(t.substr(xref, 7), "xref\n0 ");
    const size_t count = std::stoul(t.substr(xref + 7));
    size_t at = t.find('\n', xref + 5) + 1;
    for (size_t i = 0; i < count; ++i, at += 20) {
        // Column 17 comes after ten digits, a blank, five digits and a blank. Free entries, such
        // as entry 0, have an f there and no object to check.
        if (t[at + 17] != 'n') continue;
        const size_t off = std::stoul(t.substr(at, 10));
        EXPECT_EQ(t.substr(off, std::to_string(i).size() + 7), std::to_string(i) + " 0 obj\n") << i;
    }
    EXPECT_NE(t.find("/Size " + std::to_string(count) + "\n"), std::string::npos);
    EXPECT_TRUE(t.ends_with("%%EOF\n"));
}

TEST(PdfPictureStreams, StandInObjectsAreReplacedAndTheTableWrittenAgain) {
    PngSpec rgb;
    rgb.color_type = 2;
    PngSpec rgba;
    rgba.width = 2;
    rgba.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const auto a = pdf_picture_streams_from_png(build_png(rgb));
    const auto b = pdf_picture_streams_from_png(build_png(rgba));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    const std::string ja = pdf_stand_in_jpeg(3, 2, "drel picture test 0");
    const std::string jb = pdf_stand_in_jpeg(2, 2, "drel picture test 1");
    const std::string unused = pdf_stand_in_jpeg(9, 9, "drel picture test 2");
    TestPdf pdf;
    pdf.add("<< /Type /Catalog >>\n");
    // The pictures stand in another order than the swaps, and the third swap has no object at all.
    // Matching therefore cannot go by position, and a swap without a match is no failure.
    pdf.add(image_object(jb, 2, 2, 3));
    pdf.add("   35\n");
    pdf.add("<< /Length 5 >>\nstream\nq Q\n\nendstream\n");
    pdf.add(image_object(ja, 3, 2, 6));
    pdf.add("   35\n");
    pdf.add("<< /Producer (cairo) >>\n");
    std::vector<uint8_t> bytes = pdf.finish();
    const std::vector<PdfStreamSwap> swaps = {{ja, &*a}, {jb, &*b}, {unused, &*a}};
    ASSERT_TRUE(swap_pdf_image_streams(bytes, swaps));
    const std::string t(bytes.begin(), bytes.end());
    expect_table_right(bytes);
    EXPECT_EQ(t.find("DCTDecode"), std::string::npos);
    EXPECT_EQ(t.find("drel picture"), std::string::npos);
    // The RGB picture: its rows with their filters; the RGBA one: a soft
    // mask, object 8, the first beyond the old table.
    EXPECT_NE(t.find("/DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 3 >>"), std::string::npos);
    EXPECT_NE(t.find("/SMask 8 0 R"), std::string::npos);
    EXPECT_NE(t.find("8 0 obj\n<< /Length " + std::to_string(b->alpha.size())), std::string::npos);
    EXPECT_NE(t.find("/Length " + std::to_string(a->color.size()) + "\n"), std::string::npos);
    const std::string a_stream(a->color.begin(), a->color.end());
    EXPECT_NE(t.find("stream\n" + a_stream + "\nendstream"), std::string::npos);
    // The objects around them are kept as they were.
    EXPECT_NE(t.find("4 0 obj\n<< /Length 5 >>\nstream\nq Q\n\nendstream\nendobj\n"), std::string::npos);
    EXPECT_NE(t.find("7 0 obj\n<< /Producer (cairo) >>\nendobj\n"), std::string::npos);

    // No stand-in in the file: nothing changes.
    TestPdf plain;
    plain.add("<< /Type /Catalog >>\n");
    std::vector<uint8_t> kept = plain.finish();
    const std::vector<uint8_t> before = kept;
    // True means that the file could be handled, not that something was replaced.
    ASSERT_TRUE(swap_pdf_image_streams(kept, swaps));
    EXPECT_EQ(kept, before);
}

TEST(PdfPictureStreams, AFileNotWrittenAsExpectedIsLeftAsItIs) {
    PngSpec rgb;
    rgb.color_type = 2;
    const auto a = pdf_picture_streams_from_png(build_png(rgb));
    ASSERT_TRUE(a);
    const std::string j = pdf_stand_in_jpeg(3, 2, "drel picture test 0");
    const std::vector<PdfStreamSwap> swaps = {{j, &*a}};
    const auto with = [&](const std::string& object) {
        TestPdf pdf;
        pdf.add("<< /Type /Catalog >>\n");
        pdf.add(object);
        return pdf.finish();
    };
    std::string other_size = image_object(j, 3, 2, 3);
    other_size.replace(other_size.find("/Width 3"), 8, "/Width 4");
    std::string no_filter = image_object(j, 3, 2, 3);
    no_filter.replace(no_filter.find("/Filter /DCTDecode"), 18, "");
    std::vector<uint8_t> stream_table = with(image_object(j, 3, 2, 3));
    {
        // A cross-reference stream instead of a table.
        std::string t(stream_table.begin(), stream_table.end());
        t.replace(t.find("xref\n0 "), 7, "xref\n1 ");
        stream_table.assign(t.begin(), t.end());
    }
    std::vector<uint8_t> moved_object = with(image_object(j, 3, 2, 3));
    {
        // The table's offset of the picture's object is wrong.
        std::string t(moved_object.begin(), moved_object.end());
        // The first match is the entry of object 1, the second that of the picture, and one
        // character back is the last digit of its offset. The picture's object starts at byte 45,
        // so 5 becomes 6 and the entry points one byte too far.
        const size_t entry = t.find(" 00000 n \n", t.find(" 00000 n \n") + 1) - 1;
        t[entry] = static_cast<char>(t[entry] + 1);
        moved_object.assign(t.begin(), t.end());
    }
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"another size", with(other_size)},
        {"no JPEG filter", with(no_filter)},
        {"no table", [&] {
             auto b = with(image_object(j, 3, 2, 3));
             std::string t(b.begin(), b.end());
             t.resize(t.find("xref\n"));
             return std::vector<uint8_t>(t.begin(), t.end());
         }()},
        {"a table of another form", stream_table},
        {"a wrong offset", moved_object},
    };
    for (const auto& [what, pdf] : cases) {
        SCOPED_TRACE(what);
        // The call works on a copy, because the comparison below needs the original: a refusal
        // must leave the bytes untouched, with no partial exchange.
        std::vector<uint8_t> bytes = pdf;
        EXPECT_FALSE(swap_pdf_image_streams(bytes, swaps));
        EXPECT_EQ(bytes, pdf);
    }
}

}  // namespace
}  // namespace drel::render
