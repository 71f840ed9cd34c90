#include "serializer/hwp5.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include <fmt/format.h>

#include "base/inflate.h"
#include "base/utf.h"
#include "model/bin_data.h"
#include "model/walk.h"
#include "parser/bin_data_loader.h"
#include "platform/cfb_writer.h"
#include "serializer/body_text.h"
#include "serializer/doc_info.h"

namespace drel::serializer {
namespace {

constexpr std::string_view kSignature = "HWP Document File";
constexpr uint32_t kMaxOptionalPage = 4294967292u;

// One libdeflate compressor at level 6, reused for every stream of a file.
class Compressor {
public:
    Compressor() : c_(libdeflate_alloc_compressor(6)) {}
    ~Compressor() {
        if (c_) libdeflate_free_compressor(c_);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    std::expected<Buffer, SerializeError> compress(std::span<const uint8_t> in) {
        if (!c_) return std::unexpected(SerializeError::compression("deflate 압축기를 만들 수 없다"));
        // One scratch buffer of the bound for every stream; each result is
        // copied out at its own size.
        const size_t bound = libdeflate_deflate_compress_bound(c_, in.size());
        if (scratch_.size() < bound) scratch_.resize(bound);
        const size_t n = libdeflate_deflate_compress(c_, in.data(), in.size(), scratch_.data(), bound);
        if (n == 0)
            return std::unexpected(SerializeError::compression(
                fmt::format("deflate 출력이 한도({} 바이트)를 넘었다", bound)));
        return Buffer(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(n));
    }

private:
    libdeflate_compressor* c_;
    Buffer scratch_;
};

// A stream handed to the compound-file writer: bytes owned here, or a
// shared buffer of the document.
struct Stream {
    std::string path;
    Buffer owned;
    platform::SharedSpan shared;
    std::span<const uint8_t> view() const { return shared.owner() ? shared.bytes() : owned; }
};

std::expected<void, SerializeError> check_master_pages(const model::HwpDocument& doc) {
    for (size_t i = 0; i < doc.sections.size(); ++i)
        for (const auto& mp : doc.sections[i].section_def.master_pages) {
            if (!mp.is_ext || !mp.is_optional_page) continue;
            if (mp.page_number && *mp.page_number >= 1 && *mp.page_number <= kMaxOptionalPage) continue;
            return std::unexpected(SerializeError::unsupported(fmt::format(
                "section {} has an optional master page outside HWP's 1..={} range", i, kMaxOptionalPage)));
        }
    return {};
}

// Writes the section count into the first DOCUMENT_PROPERTIES record.
std::expected<void, SerializeError> set_section_count(Buffer& stream, uint16_t count) {
    size_t pos = 0;
    while (stream.size() - pos >= 4) {
        const uint32_t header = uint32_t(stream[pos]) | uint32_t(stream[pos + 1]) << 8 |
                                uint32_t(stream[pos + 2]) << 16 | uint32_t(stream[pos + 3]) << 24;
        pos += 4;
        uint64_t size = header >> 20;
        if (size == 0xFFF) {
            if (stream.size() - pos < 4) break;
            size = uint32_t(stream[pos]) | uint32_t(stream[pos + 1]) << 8 | uint32_t(stream[pos + 2]) << 16 |
                   uint32_t(stream[pos + 3]) << 24;
            pos += 4;
        }
        if (size > stream.size() - pos) break;
        if ((header & 0x3FF) == 16) {
            if (size < 2) break;
            stream[pos] = static_cast<uint8_t>(count);
            stream[pos + 1] = static_cast<uint8_t>(count >> 8);
            return {};
        }
        pos += static_cast<size_t>(size);
    }
    return std::unexpected(SerializeError::unsupported("DocInfo has no complete document section count"));
}

// The entry an item belongs to: the first non-link entry with its id.
const model::BinDataEntry* entry_of(const model::DocInfo& info, uint16_t id) {
    for (const auto& e : info.bin_data_list)
        if (e.data_type != model::BinDataType::Link && e.id == id) return &e;
    return nullptr;
}

bool has_storage_entry(const model::DocInfo& info, uint16_t id) {
    return std::any_of(info.bin_data_list.begin(), info.bin_data_list.end(), [&](const model::BinDataEntry& e) {
        return e.data_type == model::BinDataType::Storage && e.id == id;
    });
}

std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// An item too large to load: its stored form, converted when it is stored
// the other way. Fails when there is no stored form to copy.
std::expected<Stream, SerializeError> stored_form(const model::BinDataContent& content, const std::string& name,
                                                  bool deflate, const DeflateStep& compress) {
    const auto* lazy = std::get_if<model::BinDataPayload::Lazy>(&content.data.value);
    std::optional<model::RawBinData> raw;
    if (lazy && lazy->resolver) raw = lazy->resolver->read_raw(lazy->stream_name);
    if (!raw)
        return std::unexpected(SerializeError::unsupported(fmt::format(
            "BinData {} cannot be loaded within {} MB and has no stored form to copy", name,
            kBinDataWriteLimit >> 20)));
    Stream s;
    if (raw->compressed == deflate) {
        s.owned = std::move(raw->bytes);
    } else if (deflate) {
        auto packed = compress(raw->bytes);
        if (!packed) return std::unexpected(packed.error());
        s.owned = std::move(*packed);
    } else {
        // What a reader makes of the stored bytes: inflated when they
        // inflate, else the bytes as they are.
        auto plain = base::inflate_raw_or_zlib(raw->bytes);
        s.owned = plain ? std::move(*plain) : std::move(raw->bytes);
    }
    return s;
}

std::expected<Stream, SerializeError> bin_data_stream(const model::HwpDocument& doc,
                                                      const model::BinDataContent& content,
                                                      const DeflateStep& compress) {
    const model::DocInfo& info = doc.doc_info;
    const model::BinDataEntry* entry = entry_of(info, content.bin_data_id);
    std::string extension;
    if (!entry)
        extension = content.extension;
    else if (entry->extension)
        extension = *entry->extension;
    else
        extension = entry->data_type == model::BinDataType::Storage ? "OLE" : "dat";
    const std::string name = bin_data_item_name(content.bin_data_id, extension);
    bool deflate = doc.header.compressed;
    if (entry && entry->compression == 1) deflate = true;
    if (entry && entry->compression == 2) deflate = false;

    model::SharedBytes bytes;
    if (const auto* lazy = std::get_if<model::BinDataPayload::Lazy>(&content.data.value);
        lazy && lazy->resolver) {
        if (auto cached = lazy->resolver->cached(lazy->stream_name)) {
            bytes = model::make_shared_bytes(std::move(*cached));
        } else if (auto raw = lazy->resolver->read_raw(lazy->stream_name); raw && raw->compressed == deflate) {
            // Stored as it is to be stored: copied as stored, which reads
            // as the item does and costs no decoding.
            Stream s;
            s.path = "/BinData/" + name;
            s.owned = std::move(raw->bytes);
            return s;
        }
    }
    if (!bytes) bytes = content.bin_data_shared_bytes_limited(kBinDataWriteLimit);
    if (!bytes) {
        auto s = stored_form(content, name, deflate, compress);
        if (s) s->path = "/BinData/" + name;
        return s;
    }

    Stream s;
    s.path = "/BinData/" + name;
    std::span<const uint8_t> data = *bytes;
    // An embedded compound file under a storage entry carries its length
    // in front.
    if (parser::is_compound_file(data) && has_storage_entry(info, content.bin_data_id)) {
        s.owned = parser::ole_data_as_stored(data);
        data = s.owned;
    }
    if (deflate) {
        auto packed = compress(data);
        if (!packed)
            return std::unexpected(SerializeError::compression(fmt::format("BinData {}: {}", name, packed.error().detail)));
        s.owned = std::move(*packed);
    } else if (s.owned.empty()) {
        s.shared = std::move(bytes);
    }
    return s;
}

}  // namespace

std::string bin_data_item_name(uint16_t id, std::string_view extension) {
    return fmt::format("BIN{:04X}.{}", id, clean_bin_data_extension(extension));
}

Buffer file_header_bytes(const model::FileHeader& header) {
    if (header.raw_data) return *header.raw_data;
    Buffer b(256, 0);
    std::copy(kSignature.begin(), kSignature.end(), b.begin());
    const uint32_t version = header.version.to_u32();
    const uint32_t properties = header.properties;
    for (int i = 0; i < 4; ++i) {
        b[32 + i] = static_cast<uint8_t>(version >> (8 * i));
        b[36 + i] = static_cast<uint8_t>(properties >> (8 * i));
    }
    return b;
}

void drop_kept_forms(model::HwpDocument& doc, KeptForms which) {
    model::DocInfo& info = doc.doc_info;
    info.raw_stream.reset();
    info.modified = true;
    doc.doc_properties.raw_data.reset();
    auto drop = [](auto& list) {
        for (auto& item : list) item.raw_data.reset();
    };
    drop(info.bin_data_list);
    for (auto& faces : info.font_faces) drop(faces);
    drop(info.border_fills);
    drop(info.char_shapes);
    drop(info.tab_defs);
    drop(info.numberings);
    drop(info.bullets);
    drop(info.para_shapes);
    drop(info.styles);
    drop(info.memo_shapes);
    if (which == KeptForms::All)
        for (auto& section : doc.sections) drop_kept_blocks(section);
}

namespace {

// Text marked as inserted or deleted has no form in this writer: written
// plain, deleted text would read as the document's own. Such a document is
// refused rather than written without its marks.
std::expected<void, SerializeError> check_tracked_changes(const model::HwpDocument& doc) {
    size_t marks = 0;
    auto count = [&marks](const model::HwpParagraph& p) { marks += p.track_changes.size(); };
    for (const auto& s : doc.sections) {
        model::for_each_paragraph_deep(s.paragraphs, count);
        for (const auto& mp : s.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, count);
    }
    if (marks == 0) return {};
    return std::unexpected(SerializeError::unsupported(
        fmt::format("{} tracked-change mark(s) have no HWP 5 form; accept or reject the changes first", marks)));
}

// Object values that an HWPX source gives and HWP 5 records have no field
// for, counted by the objects that hold them.
struct ObjectLosses {
    size_t image_turns = 0;        // the mark that the image turns with its object, on a turned object
    size_t picture_outlines = 0;   // a picture border drawn outside or inside its frame
    size_t picture_links = 0;      // a link target on a picture
    size_t picture_shadows = 0;    // a picture's shadow effect
    size_t close_wraps = 0;        // text wrapped tight to the object or through it (written as square)
    size_t relative_heights = 0;   // a height taken from the column or the paragraph (read back as absolute)
};

void note_placement(const model::CommonObjAttr& c, ObjectLosses& n) {
    n.close_wraps += c.text_wrap == model::TextWrap::Tight || c.text_wrap == model::TextWrap::Through ? 1 : 0;
    n.relative_heights +=
        c.height_rel_to == model::SizeRelTo::Column || c.height_rel_to == model::SizeRelTo::Para ? 1 : 0;
}

// Whether the object's image would turn: the mark is set and the object, or
// a group holding it, is turned. On an object not turned the mark changes
// no drawing, and HWP 5 turns no image there either.
bool turns_image(const model::ShapeComponent& c, bool group_turned) {
    return c.rotate_image && (group_turned || c.rotation != 0);
}

void note_picture(const model::Picture& pic, ObjectLosses& n, bool group_turned = false) {
    n.image_turns += turns_image(pic.component, group_turned) ? 1 : 0;
    n.picture_outlines += pic.border.outline_style != 0 ? 1 : 0;
    n.picture_links += pic.href && !pic.href->empty() ? 1 : 0;
    n.picture_shadows += pic.shadow_effect ? 1 : 0;
}

void note_shape(const model::ShapeObject& s, ObjectLosses& n, bool group_turned = false) {
    if (const auto* pic = s.get_if<model::Picture>()) {
        note_picture(*pic, n, group_turned);
        return;
    }
    n.image_turns += turns_image(s.component(), group_turned) ? 1 : 0;
    if (const auto* g = s.get_if<model::GroupShape>())
        for (const auto& child : g->children) note_shape(child, n, group_turned || s.component().rotation != 0);
}

// What the document holds that this writer has no place for: one loss per
// kind, counting the objects that hold it.
void note_document_losses(const model::HwpDocument& doc, LossReport& losses) {
    ObjectLosses n;
    auto visit = [&](const model::HwpParagraph& p) {
        for (const auto& c : p.controls) {
            // The members of a group are placed by the group: only its own placement is written.
            if (const auto* pic = c.picture()) {
                note_placement(pic->common, n);
                note_picture(*pic, n);
            } else if (const auto* shape = c.shape()) {
                note_placement(shape->common(), n);
                note_shape(*shape, n);
            } else if (const auto* table = c.table()) {
                note_placement(table->common, n);
            } else if (const auto* eq = c.equation()) {
                note_placement(eq->common, n);
            }
        }
    };
    for (const auto& s : doc.sections) {
        model::for_each_paragraph_deep(s.paragraphs, visit);
        for (const auto& mp : s.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, visit);
    }
    auto lose = [&](size_t count, std::string kind, std::string_view what) {
        add_counted_loss(losses, count, std::move(kind), what);
    };
    lose(n.image_turns, "image rotation",
         "turned object(s) are set to turn their image with them; HWP 5 has no place for the setting");
    lose(n.picture_outlines, "picture outline",
         "picture(s) draw their border outside or inside the frame; the HWP 5 picture record has no place for it");
    lose(n.picture_links, "picture link", "picture(s) carry a link target; HWP 5 has no place for it");
    lose(n.picture_shadows, "picture shadow", "picture(s) carry a shadow effect; HWP 5 has no place for it");
    lose(n.close_wraps, "close text wrap",
         "object(s) let the text run tight to them or through them; HWP 5 has no code for it and they are written "
         "with square wrapping");
    lose(n.relative_heights, "relative height",
         "object(s) take their height from the column or the paragraph; HWP 5 has no code for it and the height "
         "reads back as an absolute one");
}

}  // namespace

std::expected<Buffer, SerializeError> compress_stream(std::span<const uint8_t> bytes) {
    Compressor c;
    return c.compress(bytes);
}

std::expected<WrittenFile, SerializeError> serialize_hwp5(const model::HwpDocument& doc) {
    Compressor compressor;
    return serialize_hwp5(doc, [&compressor](std::span<const uint8_t> in) { return compressor.compress(in); });
}

std::expected<WrittenFile, SerializeError> serialize_hwp5(const model::HwpDocument& doc, const DeflateStep& compress) {
    if (auto r = check_master_pages(doc); !r) return std::unexpected(r.error());
    if (auto r = check_tracked_changes(doc); !r) return std::unexpected(r.error());
    Buffer header = file_header_bytes(doc.header);
    if (header.size() < 36) return std::unexpected(SerializeError::unsupported("invalid FileHeader version"));
    if (doc.sections.size() > 0xFFFF)
        return std::unexpected(SerializeError::unsupported("section count exceeds the HWP u16 field"));
    const uint32_t version = uint32_t(header[32]) | uint32_t(header[33]) << 8 | uint32_t(header[34]) << 16 |
                             uint32_t(header[35]) << 24;

    WrittenFile file;
    std::vector<Stream> streams;
    streams.reserve(3 + doc.sections.size() + doc.bin_data_contents.size() + doc.extra_streams.size());
    streams.push_back({"/FileHeader", std::move(header)});

    auto add_record_stream = [&](std::string path, Buffer plain) -> std::expected<void, SerializeError> {
        if (doc.header.compressed) {
            auto packed = compress(plain);
            if (!packed) return std::unexpected(packed.error());
            plain = std::move(*packed);
        }
        streams.push_back({std::move(path), std::move(plain)});
        return {};
    };

    note_document_losses(doc, file.losses);
    auto doc_info = serialize_doc_info(doc, file.losses);
    if (!doc_info) return std::unexpected(doc_info.error());
    if (auto r = set_section_count(*doc_info, static_cast<uint16_t>(doc.sections.size())); !r)
        return std::unexpected(r.error());
    if (auto r = add_record_stream("/DocInfo", std::move(*doc_info)); !r) return std::unexpected(r.error());

    for (size_t i = 0; i < doc.sections.size(); ++i) {
        auto section = serialize_section(doc.sections[i], true, version, i, file.losses);
        if (!section) return std::unexpected(section.error());
        if (auto r = add_record_stream(model::section_stream_name(i), std::move(*section)); !r)
            return std::unexpected(r.error());
    }

    for (const auto& content : doc.bin_data_contents) {
        auto s = bin_data_stream(doc, content, compress);
        if (!s) return std::unexpected(s.error());
        streams.push_back(std::move(*s));
    }

    if (doc.preview) {
        if (doc.preview->image) streams.push_back({"/PrvImage", *doc.preview->image});
        if (doc.preview->text) streams.push_back({"/PrvText", base::utf8_to_utf16le(*doc.preview->text)});
    } else {
        // A document read from HWPX keeps its preview as the package's parts.
        if (const auto* image = doc.find_extra_entry("Preview/PrvImage.png"); image && !image->bytes.empty())
            streams.push_back({"/PrvImage", Buffer(image->bytes.begin(), image->bytes.end())});
        if (const auto* text = doc.find_extra_entry("Preview/PrvText.txt")) {
            const std::string_view utf8(reinterpret_cast<const char*>(text->bytes.data()), text->bytes.size());
            if (base::is_valid_utf8(utf8)) streams.push_back({"/PrvText", base::utf8_to_utf16le(utf8)});
        }
    }
    // A kept stream under /BinData is one no entry named when the file was
    // read; an item written now under that name wins over it.
    std::unordered_set<std::string> items;
    for (size_t i = 3; i < streams.size(); ++i)
        if (streams[i].path.starts_with("/BinData/")) items.insert(upper_ascii(streams[i].path));
    for (const auto& kept : doc.extra_streams) {
        if (kept.path.starts_with("/BinData/")) {
            const std::string_view rest = std::string_view(kept.path).substr(9);
            if (items.contains(upper_ascii("/BinData/" + std::string(rest.substr(0, rest.find('/')))))) continue;
        }
        streams.push_back({kept.path, {}, kept.data});
    }

    std::vector<platform::CfbStreamInput> inputs;
    inputs.reserve(streams.size());
    for (const auto& s : streams) inputs.push_back({s.path, s.view()});
    auto bytes = platform::write_compound_file(inputs);
    if (!bytes) return std::unexpected(SerializeError::cfb_write(std::move(bytes.error())));
    file.bytes = std::move(*bytes);
    return file;
}

}  // namespace drel::serializer
