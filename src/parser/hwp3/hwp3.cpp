/*
 * Turns the bytes of a HWP 3 file into a document with one section. The steps follow the order of
 * the data: signature, document information, summary, information blocks, then a body that may be
 * compressed and holds fonts, styles, paragraphs and extra blocks. One cursor runs through the
 * body, so no step can be moved or left out without misplacing the next. Shapes, border fills and
 * tabs gather in doc_info, which DocLists also works on, and later parts refer to them by id. The
 * numbering and bullet passes come last, on the assembled document.
 */
#include "parser/hwp3/hwp3.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "base/inflate.h"
#include "parser/auto_number.h"
#include "parser/hwp3/johab.h"
#include "parser/hwp3/paragraphs.h"
#include "parser/hwp3/pictures.h"
#include "parser/hwp3/post_passes.h"
#include "parser/hwp3/records.h"
#include "parser/hwp3/shapes.h"

namespace drel::hwp3 {

namespace {

constexpr std::string_view kSignature = "HWP Document File V3.00";
constexpr size_t kSignatureArea = 30;
constexpr size_t kFontNameSize = 40;

model::FileHeader file_header() {
    model::FileHeader h;
    h.version = model::HwpVersion{3, 0, 0, 0};
    model::Bytes raw(256, 0);
    std::memcpy(raw.data(), "HWP Document File", 17);
    const uint32_t v = 0x05000300;
    // Lowest byte first, whatever the host's byte order: 00 03 00 05.
    for (size_t i = 0; i < 4; ++i) raw[32 + i] = static_cast<uint8_t>(v >> (8 * i));
    h.raw_data = std::move(raw);
    return h;
}

model::CharShape default_char_shape() {
    model::CharShape c;
    c.base_size = 1000;
    c.shade_color = 0xFFFFFFFF;
    c.ratios.fill(100);
    c.rel_sizes.fill(100);
    return c;
}

model::ParaShape default_para_shape() {
    model::ParaShape p;
    p.line_spacing = 0;
    return p;
}

// Widened before multiplying, so 65535 gives 262140.
uint32_t times4(uint16_t v) { return uint32_t{v} * 4; }

// Page values are multiplied by 4 on the way into the model. A page border adds an entry to the
// document's border fills, so this can fail and needs the lists.
Result<model::SectionDef> section_def(const DocInfoBlock& b, DocLists& lists) {
    model::SectionDef s;
    auto& page = s.page_def;
    page.width = times4(b.paper_width);
    page.height = times4(b.paper_height);
    page.margin_top = times4(b.margin_top);
    // The bottom margin is 1600 units smaller than stored and stops at 0, as the unsigned
    // difference would wrap: 500 gives 2000 - 1600 = 400, and 300 gives 1200 and so 0.
    page.margin_bottom = times4(b.margin_bottom) < 1600 ? 0 : times4(b.margin_bottom) - 1600;
    page.margin_left = times4(b.margin_left);
    page.margin_right = times4(b.margin_right);
    page.margin_header = times4(b.margin_header);
    page.margin_footer = times4(b.margin_footer);
    page.margin_gutter = times4(b.gutter);
    page.landscape = b.landscape != 0;
    page.attr = page.landscape ? 1 : 0;
    if (b.hide_empty_lines) {
        s.attr |= 0x80000;
        s.hide_empty_line = true;
    }
    if (b.page_border_kind != 0) {
        // Kinds 2 and 3 keep their number as line type; other nonzero kinds become 1.
        const uint8_t type = b.page_border_kind == 3 ? 3 : b.page_border_kind == 2 ? 2 : 1;
        model::BorderFill fill = plain_border_fill();
        for (auto& line : fill.borders) line = model::BorderLine{type, 1, 0};
        auto id = lists.appended_border_fill(std::move(fill));
        if (!id) return std::unexpected(id.error());
        // Capped at 32767: a stored 8192 would give 32768.
        const auto gap = [&](size_t i) { return static_cast<uint16_t>(std::min<uint32_t>(times4(b.page_border_gaps[i]), 32767)); };
        auto& pb = s.page_border_fill;
        pb.attr = 1;
        pb.offset_left = gap(0);
        pb.offset_right = gap(1);
        pb.offset_top = gap(2);
        pb.offset_bottom = gap(3);
        pb.border_fill_id = *id;
    }
    return s;
}

Hwp3Error inflate_limit_error() {
    return Hwp3Error{Hwp3Error::ParseError{fmt::format(
        "HWP3 본문 압축 해제 출력이 개방 상한 {} 바이트를 초과했습니다", kRecordLimit)}};
}

}  // namespace

std::expected<model::HwpDocument, Hwp3Error> parse_hwp3(std::span<const uint8_t> data) {
    // This check also covers the signature comparison below, which reads 23 bytes without looking
    // at the size.
    if (data.size() < kSignatureArea) return std::unexpected(Hwp3Error{Hwp3Error::FileTooSmall{}});
    if (!std::equal(kSignature.begin(), kSignature.end(), data.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
        return std::unexpected(Hwp3Error{Hwp3Error::InvalidSignature{}});

    model::HwpDocument doc;
    doc.header = file_header();

    Cursor head(data.subspan(kSignatureArea));
    auto info_block = read_doc_info_block(head);
    if (!info_block) return std::unexpected(info_block.error());
    if (auto ok = skip_summary(head); !ok) return std::unexpected(ok.error());
    // The information blocks are of no use to the document; the body starts
    // behind their stated length whatever the last block claims.
    const size_t body_start = head.position() + info_block->info_block_length;
    // A block that cannot be read ends the loop without an error, since body_start is already
    // fixed.
    while (head.position() < body_start)
        if (!read_info_block(head)) break;
    if (body_start > head.size()) return std::unexpected(short_read_error());
    // head counts from behind the signature area, so its 30 bytes are added back.
    const auto stored_body = data.subspan(kSignatureArea + body_start);

    // Owns the decompressed bytes. It is declared outside the branch because body and the cursor
    // only view them.
    std::vector<uint8_t> inflated;
    std::span<const uint8_t> body = stored_body;
    if (info_block->compressed) {
        // The limit passed is one byte higher than allowed, so that output of exactly kRecordLimit
        // bytes is accepted and a longer one shows by its size.
        auto out = base::inflate(stored_body, base::InflateFormat::Raw, kRecordLimit + 1);
        if (!out) return std::unexpected(Hwp3Error{Hwp3Error::IoError{out.error()}});
        if (out->bytes.size() > kRecordLimit) return std::unexpected(inflate_limit_error());
        inflated = std::move(out->bytes);
        body = inflated;
    }
    Cursor c(body);

    auto& info = doc.doc_info;
    info.font_faces.resize(model::kFontLanguageCount);
    for (auto& faces : info.font_faces) {
        auto count = c.u16();
        if (!count) return std::unexpected(count.error());
        // Taken in one piece before the reserve, so a count larger than the data can back fails
        // first.
        auto names = c.bytes(size_t{*count} * kFontNameSize);
        if (!names) return std::unexpected(names.error());
        faces.reserve(*count);
        for (size_t i = 0; i < *count; ++i) {
            model::FontFace f;
            f.name = decode_johab_field(names->subspan(i * kFontNameSize, kFontNameSize));
            f.font_type = 1;
            faces.push_back(std::move(f));
        }
    }

    // Entry 0 of each list is a default, so the shapes of the styles start behind it.
    info.char_shapes.push_back(default_char_shape());
    info.para_shapes.push_back(default_para_shape());
    info.border_fills.push_back(plain_border_fill());
    info.tab_defs.emplace_back();
    DocLists lists(info);

    auto style_count = c.u16();
    if (!style_count) return std::unexpected(style_count.error());
    for (uint16_t i = 0; i < *style_count; ++i) {
        auto style = read_style(c);
        if (!style) return std::unexpected(style.error());
        info.char_shapes.push_back(convert_hwp3_char_shape(style->char_shape));
        auto para = convert_hwp3_para_shape(style->para_shape, lists);
        if (!para) return std::unexpected(para.error());
        info.para_shapes.push_back(*para);
        model::Style s;
        s.name = style->name;
        s.english_name = style->name;
        // The id is the index of the entry just pushed; behind the one default entry, the first
        // style gets 1.
        s.char_shape_id = static_cast<uint16_t>(info.char_shapes.size() - 1);
        s.para_shape_id = static_cast<uint16_t>(info.para_shapes.size() - 1);
        info.styles.push_back(std::move(s));
    }

    PictureRegistry pictures;
    // Signed arithmetic, because margins wider than the paper give a negative width: (2000 - 1100
    // - 1000) * 4 = -400. ctx then gets 1, so the paragraph reader never sees a width of zero or
    // less.
    const int32_t text_width =
        (int32_t{info_block->paper_width} - info_block->margin_right - info_block->margin_left) * 4;
    ListContext ctx{lists, pictures, int32_t{info_block->margin_left} * 4, text_width < 2 ? 1 : text_width};
    auto paragraphs = parse_hwp3_paragraphs(c, ctx);
    if (!paragraphs) return std::unexpected(paragraphs.error());

    // Continues on the same cursor where the paragraphs ended, with the picture registry they were
    // read with. It works on the paragraphs in place, so it has to run before they move into the
    // section.
    apply_extra_blocks(c, pictures, *paragraphs, info, doc.bin_data_contents);

    auto def = section_def(*info_block, lists);
    if (!def) return std::unexpected(def.error());
    model::Section section;
    section.section_def = std::move(*def);
    section.paragraphs = std::move(*paragraphs);
    doc.sections.push_back(std::move(section));
    // The count is set after this assignment, which replaces the whole structure.
    doc.doc_properties = model::DocProperties::absent();
    doc.doc_properties.section_count = 1;

    // These passes take the whole document, so the section must already be in it.
    parser::assign_auto_numbers(doc);
    number_hwp3_picture_captions(doc);
    normalize_hwp3_bullets(doc);
    return doc;
}

}  // namespace drel::hwp3
