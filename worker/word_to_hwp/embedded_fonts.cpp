// The font table as HWP font material: a face template per font, and for
// every face the package embeds a BinData item with the font file, a loaded
// face for measuring and the binding through which runs pick it.

#include <array>
#include <set>

#include "docx/read/fonts.h"
#include "renderer/embedded_font.h"
#include "worker/word_to_hwp/font_table.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/runs.h"

namespace mirn::word_to_hwp {

namespace {

constexpr std::string_view kFontTablePart = "word/fontTable.xml";
constexpr std::string_view kFontTableContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
// Matched as whole strings, so a type that carries a parameter after a semicolon is refused.
constexpr std::array<std::string_view, 6> kFontContentTypes = {
    "font/ttf",
    "font/otf",
    "application/font-sfnt",
    "application/x-font-ttf",
    "application/x-font-opentype",
    "application/vnd.openxmlformats-officedocument.obfuscatedFont"};
// Counts references over the whole table: 64 pass, 65 are refused.
constexpr size_t kEmbeddedFaceLimit = 64;
constexpr uint64_t kFontFileLimit = 33'554'432;
// The sum over all faces, 128 MiB against 32 MiB for one file. Both tests use "greater than", so
// four files of exactly 32 MiB still pass.
constexpr uint64_t kFontFilesLimit = 134'217'728;

// The words must equal the style text that read_embedded_fonts gives, because the conversion
// compares the two. They also end the report name of each face.
std::string_view style_word(bool bold, bool italic) {
    if (bold && italic) return "Bold Italic";
    if (bold) return "Bold";
    if (italic) return "Italic";
    return "Regular";
}

// The file format by its first four bytes: "ttf", "otf", or none.
std::optional<std::string_view> font_extension(const std::vector<uint8_t>& data) {
    if (data.size() < 4) return std::nullopt;
    const std::string_view head(reinterpret_cast<const char*>(data.data()), 4);
    // The explicit length 4 matters: the literal starts with a zero byte, and a view built without
    // a length would be empty.
    if (head == std::string_view("\0\1\0\0", 4) || head == "true") return "ttf";
    if (head == "OTTO") return "otf";
    return std::nullopt;
}

// The font's faces in the seven font-language lists: regular, then one per
// embedded face (bound to its BinData item).
Status add_font_table_faces(WordToHwpContext& ctx, std::string_view name, const std::vector<EmbeddedFaceRef>& refs) {
    // The ids are dropped; only a failure counts. A font with an embedded bold and an embedded
    // italic asks for three faces in each slot: regular, bold, italic.
    for (size_t slot = 0; slot < model::kFontLanguageCount; ++slot) {
        if (auto id = font_face_id(ctx, slot, name, false, false); !id) return std::unexpected(std::move(id.error()));
        for (const EmbeddedFaceRef& r : refs)
            if (auto id = font_face_id(ctx, slot, name, r.bold, r.italic); !id)
                return std::unexpected(std::move(id.error()));
    }
    return {};
}

}  // namespace

// Works through the table in order and adds to the document as it goes. When a later face fails,
// the faces added before it stay in ctx, as nothing is rolled back here. A package without a font
// table succeeds with no change.
Status convert_embedded_fonts_to_hwp(WordToHwpContext& ctx) {
    const doc::WordDocument& word = ctx.word;
    const auto table = word.side_data.find(std::string(kFontTablePart));
    if (table == word.side_data.end()) return {};
    // A part present without bytes is parsed as empty text instead of being dereferenced.
    const std::string_view xml = table->second ? std::string_view(reinterpret_cast<const char*>(table->second->data()),
                                                                  table->second->size())
                                               : std::string_view{};
    auto entries = convert_font_table_to_hwp(xml);
    if (!entries) return std::unexpected(std::move(entries.error()));
    // Leaves a gap entry in the report as well as failing; the plain fail calls below return only
    // their code.
    auto refuse = [&](std::string_view source, std::string_view reason) {
        return fail(record_mapping_gap(ctx.report, source, "font", reason));
    };

    std::optional<NativePartManifest> manifest;
    // Points into manifest, so manifest must stay unmoved and unchanged while this is in use. It
    // stays null without a manifest or a font table entry in it, and then the first embedded face
    // fails on its relationship. That is why manifest is dereferenced further down without a test.
    const std::vector<doc::EmbeddedRef>* table_refs = nullptr;
    if (word.side_data.contains(std::string(kKeptManifestKey))) {
        auto read = read_native_part_manifest(word.side_data);
        if (!read) return std::unexpected(std::move(read.error()));
        manifest = std::move(*read);
        if (const auto it = manifest->find(kFontTablePart); it != manifest->end()) {
            if (it->second.content_type != kFontTableContentType) return refuse(kFontTablePart, "FONT_TABLE_CONTENT_TYPE");
            table_refs = &it->second.refs;
        }
    }

    const std::vector<tressel::docx::EmbeddedFontFace> faces = tressel::docx::read_embedded_fonts(word);
    size_t references = 0;
    // The table's references and the faces read are paired by position below, so the counts must
    // agree. With three references and two faces, the pairing would shift after the gap.
    for (const FontTableEntry& e : *entries) references += e.embedded.size();
    if (references > kEmbeddedFaceLimit || references != faces.size())
        return refuse(kFontTablePart, "EMBEDDED_FONT_UNREADABLE");
    const std::map<std::string, std::string> substitutes = tressel::docx::read_font_table(word);

    std::set<std::string, std::less<>> referenced_ids;
    uint64_t total = 0;
    // Runs on across fonts and is not reset: if the first font embeds two faces, the second font
    // starts at faces[2].
    size_t next_face = 0;
    model::DocInfo& info = ctx.document.doc_info;
    for (FontTableEntry& entry : *entries) {
        const std::string& name = entry.face.name;
        // An empty substitute name counts as none.
        if (const auto s = substitutes.find(name); s != substitutes.end() && !s->second.empty()) {
            model::SubstituteFont sub;
            sub.name = s->second;
            sub.font_type = 1;
            entry.face.substitute = std::move(sub);
        }
        for (const EmbeddedFaceRef& ref : entry.embedded) {
            const std::string_view style = style_word(ref.bold, ref.italic);
            const doc::EmbeddedRef* rel = nullptr;
            // The search does not stop at a match, so with a repeated id the last relationship is
            // taken.
            if (table_refs)
                for (const auto& r : *table_refs)
                    if (r.id == ref.relationship_id) rel = &r;
            if (!rel) return fail("MISSING_EMBEDDED_FONT_RELATIONSHIP");
            // Only the end of the kind is tested, so the namespace in front of "/font" may vary.
            // The target has to be an internal part whose name is not a private one.
            if (rel->external || rel->kind.size() < 5 || !rel->kind.ends_with("/font") ||
                is_private_part_name(rel->target))
                return refuse(name, "EMBEDDED_FONT_RELATIONSHIP_MAPPING");
            const auto part = manifest->find(rel->target);
            if (part == manifest->end()) return fail("MISSING_EMBEDDED_FONT_MANIFEST");
            // A font part with relationships of its own is refused, as nothing here would carry
            // them over.
            if (!part->second.refs.empty() ||
                std::ranges::find(kFontContentTypes, part->second.content_type) == kFontContentTypes.end())
                return refuse(name, "EMBEDDED_FONT_PART_MAPPING");
            if (next_face >= faces.size() || faces[next_face].font_name.empty()) return fail("EMBEDDED_FONT_UNREADABLE");
            const tressel::docx::EmbeddedFontFace& face = faces[next_face++];
            // Confirms the pairing by position: name and style must both agree with the table's
            // reference.
            if (face.font_name != name || face.style != style) return refuse(name, "EMBEDDED_FONT_BINDING_MAPPING");
            total += face.data.size();
            if (face.data.size() > kFontFileLimit || total > kFontFilesLimit) return fail("EMBEDDED_FONT_LIMIT");
            const auto extension = font_extension(face.data);
            if (!extension) return refuse(name, "EMBEDDED_FONT_FORMAT_MAPPING");
            // Ids are one-based and follow the list size, so this list must only grow. With 59,998
            // items present the new id is 59,999; one item more gives ASSET_LIMIT, and above
            // 65,534 items the first test answers with RESOURCE_LIMIT. The id therefore fits in 16
            // bits.
            const size_t existing = ctx.document.bin_data_contents.size();
            if (existing > 65'534) return fail("RESOURCE_LIMIT");
            if (existing > 59'998) return fail("ASSET_LIMIT");
            const auto id = static_cast<uint16_t>(existing + 1);
            if (auto size = check_package_content_size(ctx.document, face.data.size()); !size) return size;
            auto bytes = std::make_shared<const std::vector<uint8_t>>(face.data);
            auto loaded = drel::text::load_font_face(id, bytes);
            if (!loaded) return fail("INVALID_EMBEDDED_FONT");
            // The loaded face's own flags must match the slot it is embedded for; a bold file in
            // the regular slot is refused.
            if (loaded->bold != ref.bold || loaded->italic != ref.italic)
                return refuse(name, "EMBEDDED_FONT_STYLE_BINDING_MAPPING");

            // The checks for this face are done, so a refused face leaves no half-made entry. The
            // same id goes into the loaded face, the BinData entry, its content and the binding,
            // and these must stay in step.
            info.embedded_fonts.push_back(std::move(loaded));
            model::BinDataEntry bin;
            bin.data_type = model::BinDataType::Embedding;
            bin.id = id;
            bin.extension = std::string(*extension);
            info.bin_data_list.push_back(std::move(bin));
            model::BinDataContent content;  // the loaded face's bytes, shared
            content.bin_data_id = id;
            content.data.value = model::BinDataPayload::InMemory{bytes};
            content.extension = std::string(*extension);
            ctx.document.bin_data_contents.push_back(std::move(content));
            ctx.embedded_face_ids[EmbeddedFaceKey{name, ref.bold, ref.italic}] = id;
            ctx.handled_names.insert(rel->target);
            referenced_ids.insert(ref.relationship_id);
            worker::record_native_object(ctx.report.items, "font:" + name + ":" + std::string(style), "embedded-font");
        }
        // By now embedded_face_ids holds an id for each embedded face of this font.
        ctx.font_table_faces[name] = entry.face;
        if (auto faces_added = add_font_table_faces(ctx, name, entry.embedded); !faces_added) return faces_added;
        if (entry.extra_descriptors)
            ctx.report.items.push_back(
                {"font:" + name, "font", "native-decomposed", "FONT_DESCRIPTOR_HINTS_RESOLVED_TO_NATIVE_FACE"});
        else
            worker::record_native_object(ctx.report.items, "font:" + name, "font");
    }

    // Each relationship of the table must have served a face. Otherwise marking the table as
    // handled would drop the unused one silently.
    if (table_refs && !table_refs->empty()) {
        for (const auto& r : *table_refs)
            if (!referenced_ids.contains(r.id)) return refuse(kFontTablePart, "UNREFERENCED_FONT_RELATIONSHIP");
    }
    ctx.handled_names.insert(std::string(kFontTablePart));
    // Must follow the insert above: the font table can itself be a manifest part, and the manifest
    // counts as handled only when its parts are.
    if (manifest && !manifest->empty() && all_manifest_parts_consumed(*manifest, ctx.handled_names))
        ctx.handled_names.insert(std::string(kKeptManifestKey));
    return {};
}

}  // namespace mirn::word_to_hwp
