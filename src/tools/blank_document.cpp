#include "tools/blank_document.h"

#include <array>
#include <memory>

#include <fmt/format.h>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "platform/cfb_writer.h"
#include "platform/image.h"
#include "renderer/pdf/pdf_backend.h"
#include "serializer/hwp5.h"
#include "tools/record_builder.h"

namespace drel::cli {
namespace {

using namespace records;

// A4 portrait in HWPUNIT and the text width between the side margins.
constexpr uint32_t kPaperWidth = 59528, kPaperHeight = 84186, kMarginSide = 8504;
constexpr int32_t kTextWidth = int32_t(kPaperWidth - 2 * kMarginSide);
// The time the summary information gives for creation and last save:
// 13 February 2024, 14:47:00.18 UTC, the time the storages carry.
constexpr uint64_t kFileTime = 0x01DA5E8B80000000ULL;

Bytes compressed(const Bytes& plain) {
    auto packed = serializer::compress_stream(plain);
    return packed ? std::move(*packed) : Bytes{};
}

// ---- DocInfo --------------------------------------------------------------------

struct FaceSpec {
    const char* name;
    const char* default_name;
    std::array<uint8_t, 10> type_info;
};
// Face 0 is the sans-serif face, face 1 the serif face.
constexpr FaceSpec kFaces[] = {
    {"함초롬돋움", "HCR Dotum", {2, 11, 6, 4, 2, 2, 2, 2, 2, 4}},
    {"함초롬바탕", "HCR Batang", {2, 3, 6, 4, 5, 4, 5, 2, 3, 4}},
};

struct CharShapeSpec {
    uint16_t face;
    int32_t size;
    int8_t spacing;
    uint32_t color;
};
constexpr CharShapeSpec kCharShapes[] = {
    {1, 1000, 0, 0}, {0, 1000, 0, 0}, {0, 900, 0, 0}, {1, 900, 0, 0},
    {0, 900, -5, 0}, {0, 1600, 0, 0x00B5742E}, {0, 1100, 0, 0},
};

struct ParaShapeSpec {
    int32_t left;
    int32_t indent;
    int32_t above;
    int32_t below;
    int32_t line_spacing;
    uint16_t tab_def;
    int8_t outline_level;  // -1: no outline head
};
constexpr ParaShapeSpec kParaShapes[] = {
    {0, 0, 0, 0, 160, 0, -1},         {3000, 0, 0, 0, 160, 0, -1},      {2000, 0, 0, 0, 160, 1, 0},
    {4000, 0, 0, 0, 160, 1, 1},       {6000, 0, 0, 0, 160, 1, 2},       {8000, 0, 0, 0, 160, 1, 3},
    {10000, 0, 0, 0, 160, 1, 4},      {12000, 0, 0, 0, 160, 1, 5},      {14000, 0, 0, 0, 160, 1, 6},
    {0, 0, 0, 0, 150, 0, -1},         {0, -2620, 0, 0, 130, 0, -1},     {0, 0, 0, 0, 130, 0, -1},
    {0, 0, 2400, 600, 160, 1, -1},    {0, 0, 0, 1400, 160, 2, -1},      {2200, 0, 0, 1400, 160, 2, -1},
    {4400, 0, 0, 1400, 160, 2, -1},   {18000, 0, 0, 0, 160, 1, 7},      {20000, 0, 0, 0, 160, 1, 7},
    {16000, 0, 0, 0, 160, 1, 7},      {0, 0, 0, 1600, 150, 0, -1},
};

struct StyleSpec {
    const char* name;
    const char* english;
    uint8_t kind;
    uint8_t next;
    uint16_t para_shape;
    uint16_t char_shape;
};
constexpr StyleSpec kStyles[] = {
    {"바탕글", "Normal", 0, 0, 0, 0},          {"본문", "Body", 0, 1, 1, 0},
    {"개요 1", "Outline 1", 0, 2, 2, 0},       {"개요 2", "Outline 2", 0, 3, 3, 0},
    {"개요 3", "Outline 3", 0, 4, 4, 0},       {"개요 4", "Outline 4", 0, 5, 5, 0},
    {"개요 5", "Outline 5", 0, 6, 6, 0},       {"개요 6", "Outline 6", 0, 7, 7, 0},
    {"개요 7", "Outline 7", 0, 8, 8, 0},       {"개요 8", "Outline 8", 0, 9, 18, 0},
    {"개요 9", "Outline 9", 0, 10, 16, 0},     {"개요 10", "Outline 10", 0, 11, 17, 0},
    {"쪽 번호", "Page Number", 1, 0, 0, 1},    {"머리말", "Header", 0, 13, 9, 2},
    {"각주", "Footnote", 0, 14, 10, 3},        {"미주", "Endnote", 0, 15, 10, 3},
    {"메모", "Memo", 0, 16, 11, 4},            {"차례 제목", "TOC Heading", 0, 17, 12, 5},
    {"차례 1", "TOC 1", 0, 18, 13, 6},         {"차례 2", "TOC 2", 0, 19, 14, 6},
    {"차례 3", "TOC 3", 0, 20, 15, 6},         {"캡션", "Caption", 0, 21, 19, 0},
};

constexpr const char* kLevelFormats[7] = {"^1.", "^2.", "^3)", "^4)", "(^5)", "(^6)", "^7"};
// Digits, Hangul syllables, digits, Hangul syllables, digits, Hangul syllables, circled digits.
constexpr uint8_t kLevelNumberFormats[7] = {0, 8, 0, 8, 0, 8, 1};

void border_fill(Stream& s, bool solid) {
    Payload bf;
    bf.u16(0);
    for (int side = 0; side < 4; ++side) bf.u8(0).u8(1).u32(0);
    bf.u8(0).u8(1).u32(0);  // no diagonal
    if (solid) {
        // A solid fill without a colour and without a pattern.
        bf.u32(1).u32(0xFFFFFFFF).u32(0x00999999).i32(-1).u32(0).u8(0);
    } else {
        bf.u32(0).u32(0);
    }
    s.record(BORDER_FILL, 1, bf.b);
}

Bytes doc_info_stream() {
    Stream s;
    s.record(DOCUMENT_PROPERTIES, 0, Payload{}.u16(1).u16(1).u16(1).u16(1).u16(1).u16(1).u16(1).zeros(12).b);
    Payload ids;
    ids.u32(0);
    for (int lang = 0; lang < 7; ++lang) ids.u32(2);
    for (uint32_t v : {2u, 7u, 3u, 1u, 0u, 20u, 22u, 0u, 0u, 0u}) ids.u32(v);
    s.record(ID_MAPPINGS, 0, ids.b);
    for (int lang = 0; lang < 7; ++lang)
        for (const auto& f : kFaces) {
            Payload p;
            p.u8(0x61).str(f.name);
            for (uint8_t v : f.type_info) p.u8(v);
            p.str(f.default_name);
            s.record(FACE_NAME, 1, p.b);
        }
    border_fill(s, false);
    border_fill(s, true);
    for (const auto& c : kCharShapes) {
        Payload cs;
        for (int i = 0; i < 7; ++i) cs.u16(c.face);
        for (int i = 0; i < 7; ++i) cs.u8(100);
        for (int i = 0; i < 7; ++i) cs.u8(static_cast<uint8_t>(c.spacing));
        for (int i = 0; i < 7; ++i) cs.u8(100);
        for (int i = 0; i < 7; ++i) cs.u8(0);
        cs.i32(c.size).u32(0).u8(10).u8(10).u32(c.color).u32(0).u32(0xFFFFFFFF).u32(0x00B2B2B2).u16(2).u32(0);
        s.record(CHAR_SHAPE, 1, cs.b);
    }
    for (uint32_t attr : {0u, 1u, 2u}) s.record(TAB_DEF, 1, Payload{}.u32(attr).u32(0).b);
    Payload numbering;
    for (int level = 0; level < 7; ++level) {
        // Instance width and automatic indent, the level's number format.
        numbering.u32(0x0C | (uint32_t{kLevelNumberFormats[level]} << 5)).i16(0).i16(50).u32(0xFFFFFFFF);
        numbering.str(kLevelFormats[level]);
    }
    numbering.u16(1);
    for (int level = 0; level < 7; ++level) numbering.u32(1);
    s.record(NUMBERING, 1, numbering.b);
    for (const auto& p : kParaShapes) {
        uint32_t attr1 = 0;
        if (p.outline_level >= 0) attr1 |= (1u << 23) | (uint32_t(p.outline_level) << 25);
        Payload ps;
        ps.u32(attr1).i32(p.left).i32(0).i32(p.indent).i32(p.above).i32(p.below).i32(p.line_spacing);
        ps.u16(p.tab_def).u16(0).u16(2).i16(0).i16(0).i16(0).i16(0).u32(0).u32(0).u32(uint32_t(p.line_spacing));
        s.record(PARA_SHAPE, 1, ps.b);
    }
    for (const auto& st : kStyles)
        s.record(STYLE, 1,
                 Payload{}.str(st.name).str(st.english).u8(st.kind).u8(st.next).i16(1042).u16(st.para_shape)
                     .u16(st.char_shape).u16(0).b);
    s.record(COMPATIBLE_DOCUMENT, 0, Payload{}.u32(0).b);
    s.record(LAYOUT_COMPATIBILITY, 1, Payload{}.zeros(20).b);
    s.record(TRACK_CHANGE, 1, Payload{}.zeros(1032).b);
    s.record(FORBIDDEN_CHAR, 1, Payload{}.zeros(16).b);
    return s.b;
}

// ---- The section ----------------------------------------------------------------

Bytes section_stream() {
    Stream s;
    ParagraphSpec p;
    p.units = control_units(2, "secd") + control_units(2, "cold");
    p.control_mask = 1u << 2;
    p.width = kTextWidth;
    p.last_in_list = true;
    paragraph(s, 0, p, [](Stream& st) {
        Payload secd;
        secd.u32(model::make_ctrl_id("secd")).u32(0).u16(1134).u16(0).u16(0).u32(8000).u16(1);
        secd.u16(0).u16(0).u16(0).u16(0);
        st.record(CTRL_HEADER, 1, secd.b);
        Payload page;
        page.u32(kPaperWidth).u32(kPaperHeight).u32(kMarginSide).u32(kMarginSide).u32(5668).u32(4252);
        page.u32(4252).u32(4252).u32(0).u32(0);
        st.record(PAGE_DEF, 2, page.b);
        for (int k = 0; k < 2; ++k)
            st.record(FOOTNOTE_SHAPE, 2,
                      Payload{}.u32(0).u16(0).u16(0).u16(')').u16(1).u32(0).u16(850).u16(567).u16(283).u8(1).u8(1)
                          .u32(0).b);
        for (int k = 0; k < 3; ++k)
            st.record(PAGE_BORDER_FILL, 2, Payload{}.u32(1).u16(1417).u16(1417).u16(1417).u16(1417).u16(1).b);
        st.record(CTRL_HEADER, 1, Payload{}.u32(model::make_ctrl_id("cold")).u16(1u << 2 | 1u << 12).u16(0).u16(0).b);
    });
    return s.b;
}

// ---- Other streams --------------------------------------------------------------

Bytes file_header() {
    model::FileHeader h;
    h.version = {5, 1, 0, 1};
    h.properties = 1;  // compressed
    Bytes b = serializer::file_header_bytes(h);
    b[44] = 4;
    return b;
}

// A property set of the summary information: code page, empty title,
// subject, author, keywords, comments and last author, and the fixed times.
Bytes summary_information() {
    struct Property {
        uint32_t id;
        Bytes value;  // type word and value
    };
    auto text = [] {  // an empty UTF-16 text: type, count 1, the terminator, padding
        return Payload{}.u32(0x1F).u32(1).u16(0).u16(0).b;
    };
    auto time = [] { return Payload{}.u32(0x40).u32(uint32_t(kFileTime)).u32(uint32_t(kFileTime >> 32)).b; };
    const Property properties[] = {
        {1, Payload{}.u32(2).u16(1200).u16(0).b},
        {2, text()}, {3, text()}, {4, text()}, {5, text()}, {6, text()}, {8, text()},
        {12, time()}, {13, time()},
    };
    Payload section;
    const uint32_t table = 8 + 8 * uint32_t(std::size(properties));
    uint32_t size = table;
    for (const auto& p : properties) size += uint32_t(p.value.size());
    section.u32(size).u32(uint32_t(std::size(properties)));
    uint32_t offset = table;
    for (const auto& p : properties) {
        section.u32(p.id).u32(offset);
        offset += uint32_t(p.value.size());
    }
    for (const auto& p : properties) section.b.insert(section.b.end(), p.value.begin(), p.value.end());

    Payload set;
    set.u16(0xFFFE).u16(0).u32(0x00020006).zeros(16).u32(1);
    // The format id of the word processor's summary information.
    for (uint8_t v : {0x60, 0xB6, 0xA2, 0x9F, 0x61, 0x10, 0xD4, 0x11, 0xB4, 0xC6, 0x00, 0x60, 0x97, 0xC0, 0x9D, 0x8C})
        set.u8(v);
    set.u32(48);
    set.b.insert(set.b.end(), section.b.begin(), section.b.end());
    return set.b;
}

struct NamedStream {
    std::string path;
    Bytes data;
};

Bytes assemble(const std::vector<NamedStream>& streams) {
    std::vector<platform::CfbStreamInput> in;
    for (const auto& s : streams) in.push_back({s.path, s.data});
    auto file = platform::write_compound_file(in);
    return file ? std::move(*file) : Bytes{};
}

// The empty page as our SVG output draws it, rasterised by librsvg to
// 210 × 297 pixels (one per millimetre) and encoded as PNG.
Bytes preview_png(const Bytes& file) {
    auto core = core::load_document(file);
    if (!core) return {};
    const std::string svg = core::render_page_svg_unwrap(*core, 0);
    auto api = render::pdf_backend();
    if (!api) return {};
    void* handle = (*api)->svg_parse(svg.data(), svg.size(), DrelPdfMessage{nullptr, nullptr});
    if (handle == nullptr) return {};
    constexpr int kWidth = 210, kHeight = 297;
    Bytes bgra(size_t(kWidth) * kHeight * 4);
    const int drawn = (*api)->raster_bgra(handle, kWidth, kHeight, bgra.data(), size_t(kWidth) * 4);
    (*api)->svg_free(handle);
    if (drawn == 0) return {};
    platform::RgbaImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(bgra.size());
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
        image.pixels[i] = bgra[i + 2];
        image.pixels[i + 1] = bgra[i + 1];
        image.pixels[i + 2] = bgra[i];
        image.pixels[i + 3] = 255;
    }
    auto png = platform::encode_png(image);
    return png ? std::move(*png) : Bytes{};
}

}  // namespace

std::vector<uint8_t> build_blank_hwp5() {
    std::vector<NamedStream> streams = {
        {"/FileHeader", file_header()},
        {"/DocInfo", compressed(doc_info_stream())},
        {"/BodyText/Section0", compressed(section_stream())},
        {"/PrvText", base::utf8_to_utf16le("\r\n")},
        {"/\x05HwpSummaryInformation", summary_information()},
        {"/DocOptions/_LinkDoc", Bytes(524, 0)},
        {"/Scripts/JScriptVersion", compressed(Payload{}.u32(1).u32(0).b)},
        {"/Scripts/DefaultJScript", compressed(Bytes(12, 0))},
    };
    // The preview is drawn from the file without it, then added after the
    // preview text's place.
    Bytes png = preview_png(assemble(streams));
    streams.insert(streams.begin() + 3, NamedStream{"/PrvImage", std::move(png)});
    return assemble(streams);
}

std::string blank_document_cpp(const std::vector<uint8_t>& bytes) {
    std::string out =
        "// Generated by tools/make_samples from src/tools/blank_document.cpp; do not edit.\n"
        "// The built-in blank HWP 5 document.\n"
        "#include <cstddef>\n\n"
        "namespace drel::core::blank_data {\n\n"
        "extern const unsigned char kBytes[];\n"
        "extern const size_t kSize;\n\n"
        "const unsigned char kBytes[] = {\n";
    for (size_t i = 0; i < bytes.size(); i += 16) {
        out += "   ";
        for (size_t k = i; k < std::min(bytes.size(), i + 16); ++k) out += fmt::format(" 0x{:02x},", bytes[k]);
        out += "\n";
    }
    out += fmt::format("}};\nconst size_t kSize = {};\n\n}}  // namespace drel::core::blank_data\n", bytes.size());
    return out;
}

}  // namespace drel::cli
