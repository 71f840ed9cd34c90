// serialize_hwpx: the package parts in their order, the fixed parts, the
// BinData and chart entries, and the consistency checks before the archive
// is finished.
#include "serializer/hwpx/package.h"

#include "base/utf.h"

#include <algorithm>
#include <set>

#include <zlib.h>

#include "base/warnings.h"
#include "parser/bin_data_loader.h"
#include "parser/hwpx/chart_aux.h"
#include "platform/image.h"
#include "platform/xml_wellformed.h"
#include "platform/zip_writer.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/fixed_parts.h"
#include "serializer/hwpx/header.h"
#include "serializer/hwpx/losses.h"
#include "serializer/hwpx/master_page.h"
#include "serializer/hwpx/namespaces.h"
#include "serializer/hwpx/rdf.h"
#include "serializer/hwpx/section.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {
namespace {

constexpr std::string_view kMimetype = "application/hwp+zip";

// Formats names for an error text: two names a and b give ["a", "b"], and an empty list gives [].
std::string debug_list(const std::vector<std::string>& names) {
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        out += names[i];
        out += '"';
    }
    out += ']';
    return out;
}

// The view borrows the bytes and is good only as long as they are.
std::string_view as_text(const model::Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// A part kept from the package the document was read from, when there is
// one; a kept XML part only when it is well formed.
std::optional<std::string_view> kept_part(const model::HwpDocument& doc, std::string_view name, bool xml) {
    // The returned view points into the document's own entry. An entry that is present but empty
    // still counts as kept when xml is false, so the caller writes an empty part and not its
    // default.
    const model::DocumentExtraEntry* e = doc.find_extra_entry(name);
    if (!e) return std::nullopt;
    std::string_view text = as_text(e->bytes);
    // A malformed part costs only a warning: the caller gets nullopt, as if no part had been kept,
    // and writes the fixed one.
    if (xml && !platform::xml_check_well_formed(text)) {
        base::warn(fmt::format("경고: {}: 보관된 부분이 올바른 XML이 아니어서 기본 내용으로 씀", name));
        return std::nullopt;
    }
    return text;
}

}  // namespace

// Used when the document keeps no well-formed version.xml of its own. The values are constants and
// take nothing from the document.
std::string fixed_version_xml() {
    XmlWriter w = part_writer();
    w.raw(kXmlDeclaration);
    w.start_element("hv:HCFVersion");
    declare_namespaces(w, std::array<std::string_view, 1>{"hv"});
    w.attribute("tagetApplication", "WORDPROCESSOR");
    w.attribute("major", "5");
    w.attribute("minor", "1");
    w.attribute("micro", "0");
    w.attribute("buildNumber", "1");
    w.attribute("os", "1");
    w.attribute("xmlVersion", "1.2");
    w.attribute("application", "Hancom Office Hangul");
    w.attribute("appVersion", "11, 0, 0, 3524 WIN32LEWindows_8");
    w.end_element();
    return w.take();
}

std::string fixed_settings_xml() {
    XmlWriter w = part_writer();
    w.raw(kXmlDeclaration);
    w.start_element("ha:HWPApplicationSetting");
    declare_namespaces(w, std::array<std::string_view, 2>{"ha", "config"});
    w.start_element("ha:CaretPosition");
    w.attribute("listIDRef", "0");
    w.attribute("paraIDRef", "0");
    w.attribute("pos", "16");
    w.end_element();
    w.end_element();
    return w.take();
}

// Points readers at the package's entry parts. It is never taken from the source, so the paths
// below must match the names serialize_hwpx gives those parts.
std::string fixed_container_xml() {
    XmlWriter w = part_writer();
    w.raw(kXmlDeclaration);
    w.start_element("ocf:container");
    declare_namespaces(w, std::array<std::string_view, 2>{"ocf", "hpf"});
    w.start_element("ocf:rootfiles");
    // Only the first pair spells out its type; the list's element type is deduced from it, and the
    // bare braces after it convert to that.
    for (auto [path, type] : {std::pair<std::string_view, std::string_view>{"Contents/content.hpf",
                                                                             "application/hwpml-package+xml"},
                              {"Preview/PrvText.txt", "text/plain"},
                              {"META-INF/container.rdf", "application/rdf+xml"}}) {
        w.start_element("ocf:rootfile");
        w.attribute("full-path", path);
        w.attribute("media-type", type);
        w.end_element();
    }
    w.end_element();
    w.end_element();
    return w.take();
}

// The root element stands empty: the package's items are listed in content.hpf.
std::string fixed_manifest_xml() {
    XmlWriter w = part_writer();
    w.raw(kXmlDeclaration);
    w.start_element("odf:manifest");
    declare_namespaces(w, std::array<std::string_view, 1>{"odf"});
    w.end_element();
    return w.take();
}

// Redraws a GIF or bitmap preview as a PNG. The format is told from the bytes, not from what the
// document states; empty bytes, any other format and a failed decode all give nullopt, which makes
// the caller fall back to the blank image.
std::optional<std::vector<uint8_t>> preview_image_as_png(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    std::optional<platform::RgbaImage> image;
    // The byte limit is 64 << 20 = 67108864. The GIF decoder gets both limits, the bitmap decoder
    // only this one.
    const platform::ImageLimits limits{4096, uint64_t{64} << 20};
    switch (platform::sniff_image_format(bytes)) {
        case platform::ImageFormat::Gif: image = platform::decode_gif(bytes, limits); break;
        case platform::ImageFormat::Bmp: image = platform::decode_bmp(bytes, limits.max_bytes); break;
        default: return std::nullopt;
    }
    if (!image) return std::nullopt;
    return platform::encode_png(*image, platform::PngColor::Rgba);
}

// Builds a 1 by 1 transparent PNG by hand: signature, IHDR, IDAT, IEND. Nothing here depends on
// input, so the result is the same each time.
std::vector<uint8_t> default_preview_png() {
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG lengths, sizes and checksums, and the Adler-32 that ends a zlib stream, are big-endian.
    auto put32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(static_cast<uint8_t>(x >> 24));
        v.push_back(static_cast<uint8_t>(x >> 16));
        v.push_back(static_cast<uint8_t>(x >> 8));
        v.push_back(static_cast<uint8_t>(x));
    };
    // A chunk is length, type, data, CRC. The length counts the data alone, while the CRC covers
    // type and data, which is why the two are joined first. For IEND the length is 0 and the CRC
    // is that of the four type letters.
    auto chunk = [&](std::string_view type, const std::vector<uint8_t>& data) {
        put32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> typed(type.begin(), type.end());
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        put32(out, platform::zip_crc32(typed));
    };
    std::vector<uint8_t> ihdr;
    put32(ihdr, 1);  // width
    put32(ihdr, 1);  // height
    ihdr.insert(ihdr.end(), {8, 4, 0, 0, 0});  // depth 8, grey with alpha, deflate, no filter set, no interlace
    chunk("IHDR", ihdr);

    // The one scanline (filter 1, grey 0, alpha 0) as a zlib stream: one
    // final block of fixed Huffman codes, each literal 0-143 being
    // 0x30 + value in 8 bits, then the end-of-block code (7 zero bits).
    const std::vector<uint8_t> scanline{1, 0, 0};
    // The two header bytes of a zlib stream; read as one big-endian number they must divide by 31,
    // and 0x7801 = 30721 = 31 * 991.
    std::vector<uint8_t> z{0x78, 0x01};
    uint32_t acc = 0;
    int bits = 0;
    // Bits gather in acc from the low end, and each full byte is moved out, so fewer than 8 stay
    // behind after a call.
    auto put_bits = [&](uint32_t value, int count) {  // LSB first
        acc |= value << bits;
        bits += count;
        while (bits >= 8) {
            z.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    // Deflate packs ordinary fields low bit first but Huffman codes high bit first, so a code is
    // fed one bit at a time from its top.
    auto put_code = [&](uint32_t code, int length) {  // Huffman codes go MSB first
        for (int i = length - 1; i >= 0; --i) put_bits((code >> i) & 1, 1);
    };
    put_bits(1, 1);  // final block
    put_bits(1, 2);  // fixed Huffman codes
    // The codes are 0x31, 0x30, 0x30. With the 3 header bits and the 7 end bits that makes 34
    // bits, stored as 63 64 60 00 00 in hex.
    for (uint8_t b : scanline) put_code(0x30u + b, 8);
    put_code(0, 7);
    // The last 2 of the 34 bits still wait in acc; the byte is filled up with zeros.
    if (bits) z.push_back(static_cast<uint8_t>(acc));
    // The checksum is over the uncompressed scanline, not the deflate bits. For 1, 0, 0 the sums
    // are 2 and 6, giving 0x00060002.
    const uint32_t adler = static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), scanline.data(), scanline.size()));
    put32(z, adler);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

// Parts are added to one archive in memory while the context gathers ids, BinData items and
// losses. An error return drops the archive, so the caller gets a whole package or none.
std::expected<WrittenFile, SerializeError> serialize_hwpx(const model::HwpDocument& doc) {
    HwpxWriteContext ctx = build_write_context(doc);
    platform::ZipWriter zip(6);

    // The mimetype entry comes first and uncompressed, so that a reader can tell the package type
    // from the leading bytes of the file.
    zip.add("mimetype", kMimetype, platform::ZipMethod::Stored);
    auto deflated = [&](std::string_view name, std::string_view bytes) { zip.add(name, bytes); };

    if (auto kept = kept_part(doc, "version.xml", true))
        deflated("version.xml", *kept);
    else
        deflated("version.xml", fixed_version_xml());

    note_header_losses(doc.doc_info, ctx.losses);
    note_document_losses(doc, ctx.losses);
    auto header = write_header_xml(doc, ctx);
    if (!header) return std::unexpected(header.error());
    deflated("Contents/header.xml", *header);

    // The names are kept beyond the loop: the RDF part, the check for taken names and content.hpf
    // all use this list.
    std::vector<std::string> section_names;
    section_names.reserve(doc.sections.size());
    for (size_t i = 0; i < doc.sections.size(); ++i) section_names.push_back(fmt::format("Contents/section{}.xml", i));
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        auto section = write_section_xml(doc.sections[i], doc, i, ctx);
        if (!section) return std::unexpected(section.error());
        deflated(section_names[i], *section);
    }

    std::vector<MasterPageItem> master_pages;
    for (const auto& section : doc.sections) {
        // Master pages are written after all sections, so the context has to be set back to the
        // section each one belongs to. The two shape pointers refer into doc and stay good for the
        // whole call.
        ctx.outline_numbering_id = section.section_def.outline_numbering_id;
        ctx.footnote_shape = &section.section_def.footnote_shape;
        ctx.endnote_shape = &section.section_def.endnote_shape;
        for (const auto& mp : section.section_def.master_pages) {
            // The number runs on across sections: two pages in the first section and one in the
            // second become masterpage0, masterpage1 and masterpage2. The href is built from the
            // id, which keeps the two in step.
            MasterPageItem item{fmt::format("masterpage{}", master_pages.size()), {}};
            item.href = fmt::format("Contents/{}.xml", item.id);
            deflated(item.href, write_master_page_xml(mp, item.id, ctx));
            master_pages.push_back(std::move(item));
        }
    }

    // The preview: the parts kept from an HWPX source, else the document's
    // own preview (an HWP 5 source's text, and its image: a PNG as it is, a
    // GIF or bitmap drawn again as a PNG, the one form the part takes), else
    // the defaults.
    const model::Preview* preview = doc.preview ? &*doc.preview : nullptr;
    // Text that is not valid UTF-8 is passed over and the default line break is written in its
    // place.
    if (auto kept = kept_part(doc, "Preview/PrvText.txt", false))
        deflated("Preview/PrvText.txt", *kept);
    else if (preview && preview->text && base::is_valid_utf8(*preview->text))
        deflated("Preview/PrvText.txt", *preview->text);
    else
        deflated("Preview/PrvText.txt", "\r\n");
    if (auto kept = kept_part(doc, "Preview/PrvImage.png", false)) {
        deflated("Preview/PrvImage.png", *kept);
    } else if (preview && preview->image && preview->image_format == model::PreviewImageFormat::Png) {
        zip.add("Preview/PrvImage.png", std::span<const uint8_t>(*preview->image));
    } else if (auto drawn = preview && preview->image ? preview_image_as_png(*preview->image) : std::nullopt) {
        zip.add("Preview/PrvImage.png", std::span<const uint8_t>(*drawn));
    } else {
        // A loss is noted only when there were image bytes to lose, which includes a GIF or bitmap
        // that could not be decoded. A missing or empty image gets the blank one silently.
        if (preview && preview->image && !preview->image->empty())
            ctx.losses.push_back(WriteLoss{"preview image", std::nullopt, std::nullopt,
                                           "the preview image is not a PNG, the one form Preview/PrvImage.png takes; "
                                           "a blank one is written"});
        const std::vector<uint8_t> png = default_preview_png();
        zip.add("Preview/PrvImage.png", std::span<const uint8_t>(png));
    }
    if (auto kept = kept_part(doc, "settings.xml", true))
        deflated("settings.xml", *kept);
    else
        deflated("settings.xml", fixed_settings_xml());
    deflated("META-INF/container.rdf", write_container_rdf(section_names));

    std::vector<BinItem> items = sorted_bin_items(ctx);
    std::set<std::string> written;
    for (auto& item : items) {
        // An item that is not embedded has no bytes in the archive, but it still gets a manifest
        // entry below.
        if (!item.embedded) continue;
        const model::BinDataContent* content = doc.find_bin_data(item.bin_data_id);
        if (!content)
            return std::unexpected(
                SerializeError::xml_write(fmt::format("BinDataContent 누락: bin_data_id={}", item.bin_data_id)));
        // The load is capped, and an item over the cap fails the save; the error text gives the
        // limit as 268435456 >> 20 = 256 MB.
        model::SharedBytes bytes = content->bin_data_shared_bytes_limited(kHwpxBinDataLimit);
        if (!bytes)
            return std::unexpected(SerializeError::unsupported(
                fmt::format("BinData {} ({}) cannot be loaded within {} MB", item.bin_data_id, item.href,
                            kHwpxBinDataLimit >> 20)));
        // An OLE object's compound file is kept with its length in front,
        // as in an HWP 5 file; one that has it already is such a file
        // whatever its entry says.
        if (!item.ole_storage && parser::has_ole_length_prefix(*bytes)) mark_ole_storage(item);
        // Being marked as OLE storage is not enough for the stored form: data that is no compound
        // file is written as it is.
        if (item.ole_storage && parser::is_compound_file(*bytes))
            zip.add(item.href, std::span<const uint8_t>(parser::ole_data_as_stored(*bytes)));
        else
            zip.add(item.href, std::span<const uint8_t>(*bytes));
        written.insert(item.href);
    }

    // Chart parts kept from the source: relationships and resources, only
    // under safe names that no part written so far holds.
    std::set<std::string> taken = written;
    // The set also holds names that are added only later, such as Contents/content.hpf, so a kept
    // chart part cannot claim one of them first.
    taken.insert(section_names.begin(), section_names.end());
    for (const auto& mp : master_pages) taken.insert(mp.href);
    for (std::string_view fixed : {"mimetype", "version.xml", "Contents/header.xml", "Preview/PrvText.txt",
                                   "Preview/PrvImage.png", "settings.xml", "META-INF/container.rdf",
                                   "Contents/content.hpf", "META-INF/container.xml", "META-INF/manifest.xml"})
        taken.insert(std::string(fixed));
    const std::vector<model::DocumentExtraEntry> aux = chart_aux_entries(doc.extra_entries, taken);
    std::set<uint16_t> chart_numbers;
    for (const auto& item : items) {
        const std::string& h = item.href;
        // The prefix has 11 characters and the suffix 4, so the length test keeps size() - 15 from
        // wrapping below zero. Chart/chart12.xml has 17 characters, and the 2 from position 11 are
        // the number 12.
        if (h.size() > 14 && h.starts_with("Chart/chart") && h.ends_with(".xml"))
            if (auto n = ::drel::hwpx::parse_chart_number(std::string_view(h).substr(11, h.size() - 15)))
                chart_numbers.insert(*n);
    }
    if (!aux.empty()) {
        // The kept relationships are checked against the chart numbers found above; a failure ends
        // the save before any of these parts is added.
        if (auto ok = ::drel::hwpx::validate_chart_relationships(aux, chart_numbers); !ok)
            return std::unexpected(SerializeError::xml_write(ok.error()));
    }
    for (const auto& part : aux) zip.add(part.name, std::span<const uint8_t>(part.bytes));
    const auto content_types = ::drel::hwpx::chart_aux_content_types(aux);

    std::vector<ManifestItem> manifest;
    manifest.reserve(items.size() + aux.size());
    // This must come after the BinData loop, which may mark an item as OLE storage; such an item
    // is listed as not embedded although its bytes are in the archive.
    for (const auto& item : items)
        manifest.push_back({item.id, item.href, item.media_type, item.embedded && !item.ole_storage});
    for (size_t k = 0; k < aux.size(); ++k) {
        // A content type found for the part's name wins; otherwise the media type is worked out
        // from the name.
        auto type = content_types.find(aux[k].name);
        manifest.push_back({fmt::format("chart-aux-{}", k), aux[k].name,
                            type != content_types.end() ? type->second
                                                        : ::drel::hwpx::chart_aux_media_type(aux[k].name),
                            true});
    }
    const model::DocumentExtraEntry* kept_hpf = doc.find_extra_entry("Contents/content.hpf");
    auto hpf = write_content_hpf(section_names, master_pages, manifest, kept_hpf ? &kept_hpf->bytes : nullptr);
    if (!hpf) return std::unexpected(hpf.error());
    deflated("Contents/content.hpf", *hpf);
    deflated("META-INF/container.xml", fixed_container_xml());
    deflated("META-INF/manifest.xml", fixed_manifest_xml());

    // Writing paragraphs records the ids they use, so this check can run only when the sections
    // and master pages are done.
    if (auto ok = check_id_references(ctx); !ok) return std::unexpected(ok.error());

    // Compares the embedded items the context lists with the hrefs really added, in both
    // directions; a name on one side only fails the save.
    std::vector<std::string> only_ctx, only_zip;
    std::set<std::string> expected;
    for (const auto& item : items)
        if (item.embedded) expected.insert(item.href);
    for (const auto& h : expected)
        if (!written.contains(h)) only_ctx.push_back(h);
    for (const auto& h : written)
        if (!expected.contains(h)) only_zip.push_back(h);
    if (!only_ctx.empty() || !only_zip.empty())
        return std::unexpected(SerializeError::xml_write(
            fmt::format("3-way BinData 불일치: ctx(href) vs zip_entries — ctx에만 있음: {}, zip에만 있음: {}",
                        debug_list(only_ctx), debug_list(only_zip))));

    auto bytes = zip.finish();
    if (!bytes) return std::unexpected(SerializeError::zip_write(bytes.error()));
    // The count is complete only now that every part is written; the tables are reported as one
    // loss and not one each.
    if (ctx.tables_with_unwritten_bits > 0)
        ctx.losses.push_back(WriteLoss{"table property bits", std::nullopt, std::nullopt,
                                       fmt::format("{} table(s) hold property bits hp:tbl has no place for",
                                                   ctx.tables_with_unwritten_bits)});
    return WrittenFile{std::move(*bytes), std::move(ctx.losses)};
}

}  // namespace drel::serializer::hwpx
