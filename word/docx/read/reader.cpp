/*
 * Turns package bytes into a document by opening or decrypting them, parsing the main part and
 * running the part readers over one shared ReadState. Failures up to and including the main part
 * end the read with an error. The later readers return none here and report through the state
 * instead. Their order matters, since each builds on what earlier ones left in the state and the
 * document.
 */
#include "docx/read/reader.h"

#include <memory>
#include <utility>

#include "base/warnings.h"
#include "docx/encrypted.h"
#include "docx/read/bibliography_reader.h"
#include "docx/read/fonts.h"
#include "docx/read/package_readers.h"

namespace tressel::docx {

// Only the last segment counts, so a type ending in "/settings" gives "settings" whatever its
// namespace; a type without a slash is returned whole.
std::string_view relationship_kind(const Relationship& r) {
    const std::string_view t = r.rel_type;
    const size_t slash = t.rfind('/');
    return slash == std::string_view::npos ? t : t.substr(slash + 1);
}

// The first match in document order wins. The pointer leads into `rels`, so it lasts only as long
// as that list stays unchanged.
const Relationship* find_relationship_of_kind(std::span<const Relationship> rels, std::string_view kind) {
    for (const Relationship& r : rels)
        if (!r.external && relationship_kind(r) == kind) return &r;
    return nullptr;
}

std::optional<XmlElement> read_part_root(ReadState& state, std::string_view part_name) {
    XmlReadNotes notes;
    auto xml = read_part_xml(state.parts, part_name, notes);
    state.note_dropped(part_name, notes);
    // Two failures are told apart here: no outer value means the part is absent, no inner value
    // means its XML did not parse.
    if (!xml) {
        state.warn(std::string("part missing: ") + std::string(part_name));
        return std::nullopt;
    }
    if (!*xml) {
        state.warn(std::string(part_name) + ": " + fmt_docx_error(xml->error()));
        return std::nullopt;
    }
    return std::move(**xml);
}

std::expected<doc::WordDocument, DocxError> read_document(const PartMap& parts, ReadReport& report) {
    ReadState state{parts, {}, {}, {}, {}, report};
    const WarningSink sink = state.sink();
    state.types = read_content_types(parts, sink);

    state.package_rels = read_relationships(parts, "", sink);
    const Relationship* main = find_relationship_of_kind(state.package_rels, "officeDocument");
    if (!main) return std::unexpected(DocxError::missing_part("word/document.xml"));
    const PartBytes main_bytes = find_part(parts, main->target);
    if (!main_bytes) return std::unexpected(DocxError::missing_part(main->target));
    // The part under its stored name: a target may differ in case.
    state.main_part = main->target;
    // The folded name is looked up only when the exact one is absent.
    if (!parts.get(state.main_part))
        if (const std::string* folded = parts.find_folded(state.main_part)) state.main_part = *folded;
    XmlReadNotes notes;
    auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(main_bytes->data()), main_bytes->size()),
                                 {}, notes);
    if (!root) return std::unexpected(root.error());
    state.note_dropped(state.main_part, notes);
    if (root->name != "w:document") return std::unexpected(DocxError::not_word_document(root->name.str()));
    // `root` is moved from here on; read_stories takes the tree from the state and need not parse
    // the part again.
    state.main_root = std::make_shared<const XmlElement>(std::move(*root));
    // read_settings and read_stories find their parts through this list, so it must be filled
    // before they run.
    state.main_rels = read_relationships(parts, state.main_part, sink);
    note_modelled_parts(state);

    doc::WordDocument doc = doc::new_word_document();
    read_theme(state, doc);
    read_settings(state, doc);
    read_styles(state, doc);
    read_numbering(state, doc);
    read_properties(state, doc);
    keep_font_table(state, doc);
    doc.korean_charset_fonts = read_korean_charset_fonts(doc);
    read_bibliography_items(state, doc);
    keep_unmodelled_roots(state, doc);
    read_stories(state, doc);
    finish_kept_parts(state, doc);
    return doc;
}

std::expected<doc::WordDocument, DocxError> read_docx_with_password(std::span<const uint8_t> bytes,
                                                                    std::optional<std::string_view> password,
                                                                    ReadReport& report) {
    if (is_encrypted_package(bytes)) {
        auto parts = open_package_with_password(bytes, password);
        if (!parts) return std::unexpected(parts.error());
        return read_document(*parts, report);
    }
    // No parts exist yet, so an empty map backs a temporary state whose sink puts the opening
    // warnings into the same report.
    const PartMap none;
    ReadState probe{none, {}, {}, {}, {}, report};
    auto parts = open_package(bytes, probe.sink());
    if (!parts) return std::unexpected(parts.error());
    return read_document(*parts, report);
}

std::expected<doc::WordDocument, DocxError> read_docx_with_report(std::span<const uint8_t> bytes, ReadReport& report) {
    return read_docx_with_password(bytes, std::nullopt, report);
}

std::expected<doc::WordDocument, DocxError> read_docx(std::span<const uint8_t> bytes) {
    ReadReport report;
    auto doc = read_docx_with_report(bytes, report);
    // Warnings are passed on even when the read failed.
    for (const std::string& line : report.warnings) drel::base::warn(line);
    return doc;
}

}  // namespace tressel::docx
