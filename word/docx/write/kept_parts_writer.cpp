/*
 * Carries parts the document model does not represent from the document's side data into the new
 * package. Text markers in the side data, one tab-separated record per line, say which parts were
 * roots and under which relationship type; each root is copied and then related from the set the
 * caller passes. The state must be initialised first, because it loads the manifest and reserves
 * names before any copy picks one. The VBA project goes straight into the part list under its own
 * name, and the closing report compares the side data with the names recorded as written, so it
 * belongs after the other steps.
 */
#include "docx/write/kept_parts_writer.h"

#include <fmt/format.h>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf.h"
#include "docx/font_table.h"
#include "docx/package.h"
#include "docx/write/embed.h"

namespace tressel::docx {

namespace {

constexpr std::string_view kFontTableType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";
constexpr std::string_view kVbaProjectType = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
constexpr std::string_view kVbaName = "word/vbaProject.bin";
constexpr size_t kMaxRootLines = 2048;
constexpr size_t kMaxVbaLines = 64;

// The marker's lines (CR before LF dropped), each split at TAB; invalid
// UTF-8 replaced.
std::vector<std::vector<std::string>> marker_lines(const DocxWriteContext& ctx, std::string_view key, size_t max) {
    // An absent or null marker gives no lines, so callers treat it like an empty one.
    std::vector<std::vector<std::string>> out;
    const auto it = ctx.document->side_data.find(std::string(key));
    if (it == ctx.document->side_data.end() || !it->second) return out;
    const std::string text =
        drel::base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(it->second->data()), it->second->size()));
    size_t at = 0;
    // A final line break adds no extra line, and `max` counts lines, blank ones included.
    while (at < text.size() && out.size() < max) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::vector<std::string> fields;
        // Empty fields are kept: "D\t\tx" gives three fields with an empty middle one, and a blank
        // line gives a single empty field, which the callers' field counts then drop.
        for (size_t f = 0;;) {
            const size_t tab = line.find('\t', f);
            fields.emplace_back(line.substr(f, tab == std::string_view::npos ? line.npos : tab - f));
            if (tab == std::string_view::npos) break;
            f = tab + 1;
        }
        out.push_back(std::move(fields));
        at = end + 1;
    }
    return out;
}

// `path` is what follows the host, so "officeDocument/2006/relationships/customXml" stands for the
// full customXml relationship type.
bool type_is(std::string_view type, std::string_view path) {
    return part_names_match(type, std::string("http://schemas.openxmlformats.org/") + std::string(path));
}

bool is_glossary_type(std::string_view type) { return type_is(type, "officeDocument/2006/relationships/glossaryDocument"); }

void write_roots(DocxWriteContext& ctx, std::string_view key, char scope, RelationshipSet& rels, bool custom_xml) {
    // Relationship targets are relative to the part that owns them; the package itself has no part
    // name, hence the empty source.
    const std::string source = scope == 'D' ? "word/document.xml" : "";
    for (const auto& line : marker_lines(ctx, key, kMaxRootLines)) {
        // A root line is scope, relationship type, part name. Lines of the other scope are passed
        // over silently, since one marker serves both.
        if (line.size() != 3 || line[0].size() != 1 || line[0][0] != scope) continue;
        const bool is_custom_xml = type_is(line[1], "officeDocument/2006/relationships/customXml");
        if (custom_xml && !is_custom_xml) continue;
        // With a replaced glossary the kept one must stay out, or the main document would relate
        // to two.
        if (!custom_xml && scope == 'D' && ctx.glossary_replaced && is_glossary_type(line[1])) continue;
        // The writer makes the comments' extension parts from the comments.
        if (!custom_xml && scope == 'D' &&
            (part_names_match(line[1], rel_type::kCommentsExtended) || part_names_match(line[1], rel_type::kCommentsIds) ||
             part_names_match(line[1], rel_type::kCommentsExtensible)))
            continue;
        std::vector<size_t> added;
        // Renames go to the map shared by the whole write, so a part already copied for another
        // root or object is found there and only related again.
        const auto written = copy_kept_part(ctx, line[2], ctx.copied_parts, added);
        if (!written) {
            ctx.left_out("kept part", fmt::format("{} is not among the kept parts", line[2]));
            continue;
        }
        rels.add(line[1], relative_part_target(source, *written), false);
    }
}

}  // namespace

bool kept_glossary_available(const DocxWriteContext& ctx) {
    for (const auto& line : marker_lines(ctx, "tressel:unmodelled.roots", kMaxRootLines)) {
        if (line.size() != 3 || line[0] != "D" || !is_glossary_type(line[1])) continue;
        // A part already copied counts too, since the root can then be related to that copy.
        if (ctx.copied_parts.contains(line[2]) || kept_part_available(ctx, line[2])) return true;
    }
    return false;
}

void init_kept_part_state(DocxWriteContext& ctx) {
    const auto& side = ctx.document->side_data;
    if (const auto it = side.find(std::string(kEmbeddedPartsKey)); it != side.end() && it->second)
        ctx.kept_manifest = parse_embedded_parts_manifest(
            std::string_view(reinterpret_cast<const char*>(it->second->data()), it->second->size()));
    // Reserved in lower case, and even when no project is kept, so no copied part can take the
    // name.
    ctx.used_part_names.insert("word/vbaproject.bin");
    // These two names are held back only when the document has bibliography data to write;
    // otherwise a kept custom XML item can keep them.
    if (!ctx.document->bibliography_sources.empty() || ctx.document->bibliography_style) {
        ctx.used_part_names.insert("customxml/item1.xml");
        ctx.used_part_names.insert("customxml/itemprops1.xml");
    }
    // Reads the marker without the line cap the VBA writer uses, and needs just the name field, so
    // more names may be reserved than are later written.
    for (const auto& line : marker_lines(ctx, "tressel:vbaProject.related", SIZE_MAX))
        if (line.size() >= 2) ctx.used_part_names.insert(ascii_lower_text(line[1]));
}

void write_kept_font_table(DocxWriteContext& ctx, RelationshipSet& main_rels) {
    // The renames stay in a map local to this call, apart from the `ctx.copied_parts` map the
    // roots share.
    std::map<std::string, std::string, std::less<>> rename;
    std::vector<size_t> added;
    const auto written = copy_kept_part(ctx, "word/fontTable.xml", rename, added);
    if (!written) return;
    // The copy may have been given another name, so the pending part is looked up by its written
    // name. It is patched in place while still pending; when no patched bytes come back, the
    // copied ones stand.
    for (auto& p : ctx.pending_parts)
        if (p.name == *written) {
            if (auto patched = add_font_alt_names(p.bytes)) p.bytes = std::move(*patched);
            break;
        }
    main_rels.add(kFontTableType, relative_part_target("word/document.xml", *written), false);
}

void write_kept_custom_xml_roots(DocxWriteContext& ctx, char scope, RelationshipSet& rels) {
    write_roots(ctx, "tressel:customXml.roots", scope, rels, true);
}

void write_kept_unmodelled_roots(DocxWriteContext& ctx, char scope, RelationshipSet& rels) {
    write_roots(ctx, "tressel:unmodelled.roots", scope, rels, false);
}

void write_kept_vba_project(DocxWriteContext& ctx, DocxPackageKind kind, RelationshipSet& main_rels, PartList& list) {
    const auto& side = ctx.document->side_data;
    const auto vba = side.find(std::string(kVbaName));
    // A project without bytes is ignored without a report, whatever the package kind.
    if (vba == side.end() || !vba->second || vba->second->empty()) return;
    if (kind == DocxPackageKind::Document || kind == DocxPackageKind::Template) {
        ctx.left_out("VBA project", fmt::format("{} can't hold macros; the VBA project is left out",
                                                docx_package_kind_name(kind)));
        return;
    }
    // Marked as written so the closing report leaves it out.
    ctx.kept_parts_written.insert(std::string(kVbaName));
    RelationshipSet vba_rels;
    std::vector<std::string> stored;  // lower case
    for (const auto& line : marker_lines(ctx, "tressel:vbaProject.related", kMaxVbaLines)) {
        if (line.size() != 3) continue;
        const std::string& name = line[1];
        const auto bytes = side.find(name);
        // The name must lie under "word/" with something after it, because the target is made by
        // cutting those five characters: "word/vbaData.xml" becomes "vbaData.xml", relative to the
        // project's own folder.
        if (name.size() <= 5 || !name.starts_with("word/") || bytes == side.end() || !bytes->second) continue;
        const std::string lower = ascii_lower_text(name);
        if (lower == "word/vbaproject.bin" || lower == "word/document.xml" || lower.ends_with(".rels")) continue;
        const bool already = std::find(stored.begin(), stored.end(), lower) != stored.end();
        const bool in_list = std::any_of(list.parts.begin(), list.parts.end(),
                                         [&](const PackagePart& p) { return ascii_lower_text(p.name) == lower; });
        // A name this loop stored earlier may come again under another type and gets a further
        // relationship but no second part. A name that some other writer put in the list is
        // skipped, since that part holds different content.
        if (in_list && !already) continue;
        std::string target = name.substr(5);
        // A colon in the first segment would make the target read as a URI with a scheme, so
        // "a:b.bin" is written "./a:b.bin".
        if (std::string_view(target).substr(0, target.find('/')).find(':') != std::string_view::npos) target.insert(0, "./");
        vba_rels.add(line[0], target, false);
        ctx.kept_parts_written.insert(name);
        if (!already) {
            list.add_part(name, std::string(bytes->second->begin(), bytes->second->end()), line[2], RelationshipSet{});
            stored.push_back(lower);
        }
    }
    main_rels.add(kVbaProjectType, "vbaProject.bin", false);
    // Added after the loop because the relationships part is serialised at this moment and must
    // already hold every related part.
    list.add_part(std::string(kVbaName), std::string(vba->second->begin(), vba->second->end()),
                  "application/vnd.ms-office.vbaProject", vba_rels);
}

void report_unwritten_kept_parts(DocxWriteContext& ctx, bool (*writer_name)(std::string_view)) {
    for (const auto& [key, bytes] : ctx.document->side_data) {
        // Keys starting with "tressel:" are the markers and other notes to the writer, not package
        // parts.
        if (key.starts_with("tressel:") || ctx.kept_parts_written.contains(key)) continue;
        if (key == kVbaName) continue;  // reported with the package kind
        if (!ctx.report) return;
        ctx.report->add("kept part", key,
                        writer_name(ascii_lower_text(key)) ? "the writer makes a part of that name itself"
                                                           : "nothing in the document refers to it");
    }
}

}  // namespace tressel::docx
