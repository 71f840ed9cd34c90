/*
 * Reads an HWPX package from memory into a model::HwpDocument. The manifest comes first, since it
 * gives the sections, the binary items and their order; then the header, the sections with their
 * master pages, and last the binary data and charts. Binary items are tied together by position:
 * item i gets id i + 1, and references in the XML are rewritten to "image" plus that number before
 * parsing. Failures in required parts end the reading, while a section or master page that does
 * not parse, or an item that does not open, is noted in read_losses and the reading goes on.
 * Pictures and charts are not loaded here but fetched later through a shared resolver.
 */
#include "parser/hwpx/mod.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/warnings.h"
#include "model/bin_data_resolvers.h"
#include "model/walk.h"
#include "parser/hwpx/attrs.h"
#include "parser/hwpx/chart_aux.h"
#include "parser/hwpx/header.h"
#include "parser/hwpx/master_page.h"
#include "parser/hwpx/package.h"
#include "parser/hwpx/section.h"

namespace drel::hwpx {
namespace {

model::HwpxError conversion_error(std::string text) {
    return model::HwpxError{model::HwpxError::ConversionError{std::move(text)}};
}

model::Bytes bytes_of(std::string_view s) { return model::Bytes(s.begin(), s.end()); }

// Reads one master-page part into the section; every problem is a warning,
// and a part that does not read is a loss of the document.
bool read_master_page_part(platform::ZipArchive& archive, model::Section& section, size_t index,
                           const std::string& href, const std::vector<ManifestItem>& items,
                           std::vector<model::ReadLoss>& losses) {
    // Warns, records the loss and returns false, so that each failing step below can leave with a
    // single return. The section is not touched in that case.
    auto lost = [&](std::string_view what, const model::HwpxError& e) {
        std::string reason = model::to_string(e);
        base::warn(fmt::format("경고: {} {}: {}", href, what, reason));
        losses.push_back({static_cast<uint32_t>(index), href, fmt::format("바탕쪽 {}: {}", what, reason)});
        return false;
    };
    auto text = read_zip_entry_text(archive, href);
    if (!text) return lost("읽기 실패", text.error());
    // Has to come before parsing, so that pictures on a master page use the same "image" numbering
    // as those in the sections.
    auto normalised = rewrite_binary_item_refs(*text, items);
    if (!normalised) return lost("파싱 실패", normalised.error());
    auto mp = read_master_page_xml(*normalised);
    if (!mp) return lost("파싱 실패", mp.error());
    section.section_def.master_pages.push_back(std::move(*mp));
    return true;
}

// References to border fills name a border fill's id. The authoring program
// numbers its border fills 1, 2, 3 … in list order, so that a reference is
// the position counted from 1, as the document model counts. A header that
// numbers them otherwise (from 0, or with gaps) has every reference turned
// into the position of the border fill it names, or 0 (none) when it names
// none. A reference of 0 stays none: it is also what a reference left out
// reads as. Without an id on every border fill, or with an id given twice,
// the references stay positions.
void resolve_border_fill_ids(model::HwpDocument& doc, const std::vector<std::optional<uint32_t>>& ids) {
    // Maps each id to its position in the list, counted from 1.
    std::unordered_map<uint32_t, uint16_t> position;
    bool positional = true;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Leaves before any reference has been changed if an id is missing, occurs twice, or
        // stands at a position that does not fit 16 bits.
        if (!ids[i] || i + 1 > 0xFFFF || !position.emplace(*ids[i], static_cast<uint16_t>(i + 1)).second) return;
        if (*ids[i] != i + 1) positional = false;
    }
    if (positional) return;
    // With the ids 0, 1, 2 a reference of 2 becomes 3, and one of 7 becomes 0. Each reference may
    // pass through here only once, as a second pass would take the new position for an id and
    // shift it again.
    const auto fix = [&](uint16_t& ref) {
        if (ref == 0) return;
        const auto it = position.find(ref);
        ref = it == position.end() ? 0 : it->second;
    };
    const auto fix_section_def = [&](model::SectionDef& def) {
        fix(def.page_border_fill.border_fill_id);
        for (auto& f : def.extra_page_border_fills) fix(f.border_fill_id);
    };
    for (auto& cs : doc.doc_info.char_shapes) fix(cs.border_fill_id);
    for (auto& ps : doc.doc_info.para_shapes) fix(ps.border_fill_id);
    const auto fix_paragraph = [&](model::HwpParagraph& p) {
        // Tables refer to border fills in three places: the table itself, its zones and its cells.
        // A section definition held as a control has references of its own.
        for (auto& c : p.controls) {
            if (model::HwpTable* t = c.table()) {
                fix(t->border_fill_id);
                for (auto& z : t->zones) fix(z.border_fill_id);
                for (auto& cell : t->cells) fix(cell.border_fill_id);
            } else if (model::SectionDef* def = c.section_def()) {
                fix_section_def(*def);
            }
        }
    };
    for (auto& section : doc.sections) {
        fix_section_def(section.section_def);
        // Master pages keep their paragraphs apart from those of the section and need their own
        // walk.
        for (auto& mp : section.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, fix_paragraph);
        model::for_each_paragraph_deep(section.paragraphs, fix_paragraph);
    }
}

// One section part with its master pages.
using MasterPageHrefs = std::unordered_map<std::string_view, std::string_view>;

// An error returned from here ends the reading of the whole document: the part could not be read,
// its references could not be rewritten, or the review step failed. A part that merely does not
// parse comes back as an empty section, so the sections after it keep their index.
std::expected<model::Section, model::HwpxError> read_section_part(platform::ZipArchive& archive,
                                                                  const PackageManifest& manifest, size_t index,
                                                                  const MasterPageHrefs& href_by_id,
                                                                  std::string_view header_text,
                                                                  ReviewReader* review,
                                                                  std::vector<model::ReadLoss>& losses) {
    const std::string& href = manifest.sections[index];
    auto text = read_zip_entry_text(archive, href);
    if (!text) return std::unexpected(std::move(text.error()));
    auto normalised = rewrite_binary_item_refs(*text, manifest.bin_data_items);
    if (!normalised) return std::unexpected(std::move(normalised.error()));
    std::string xml = std::move(*normalised);
    // The review step replaces the text before it is parsed. The master-page references and the
    // count below are taken from the replaced text as well.
    if (review && review->resolve_sections()) {
        auto resolved = review->rewrite_section(xml, header_text);
        if (!resolved) return std::unexpected(conversion_error(resolved.error()));
        xml = std::move(*resolved);
    }
    // A broken part gives one warning and an empty section (its master-page
    // references are not looked for), and is a loss of the document.
    auto parsed = read_section_xml(xml);
    if (!parsed) {
        std::string reason = model::to_string(parsed.error());
        base::warn(fmt::format("경고: {} 파싱 실패: {}", href, reason));
        losses.push_back({static_cast<uint32_t>(index), href, std::move(reason)});
        return model::Section{};
    }
    auto refs = section_master_page_refs(xml);
    if (!refs) {
        base::warn(fmt::format("경고: {} masterPage 참조 파싱 실패: {}", href, model::to_string(refs.error())));
        // Treated as a section without references, which leads to the manifest's list further
        // down.
        refs = std::vector<std::string>{};
    }
    model::Section section = std::move(*parsed);

    std::vector<std::string> taken;
    std::unordered_set<std::string_view> taken_set;
    std::vector<std::string_view> unknown;
    // Maps ids to paths and keeps the order of first mention. Duplicates are judged by path, so
    // two ids that name the same part load it once.
    for (const auto& id : *refs) {
        auto it = href_by_id.find(id);
        if (it == href_by_id.end()) {
            unknown.push_back(id);
        } else if (taken_set.insert(it->second).second) {
            taken.emplace_back(it->second);
        }
    }
    for (auto id : unknown) base::warn(fmt::format("경고: {} masterPage idRef '{}' manifest 항목 없음", href, id));
    size_t loaded = 0;
    for (const auto& mp_href : taken)
        if (read_master_page_part(archive, section, index, mp_href, manifest.bin_data_items, losses)) ++loaded;
    // Falls back to the pages the manifest assigns to this section. This happens when nothing was
    // loaded, be it for lack of references or because none of the parts could be read, unless the
    // section states a count of exactly 0. A missing count compares unequal to 0 and so allows the
    // fallback. section_master_pages must have an entry for each section index.
    if (loaded == 0 && section_master_page_count(xml) != std::optional<uint32_t>(0)) {
        std::unordered_set<std::string_view> seen;
        for (const auto& mp_href : manifest.section_master_pages[index])
            if (seen.insert(mp_href).second)
                read_master_page_part(archive, section, index, mp_href, manifest.bin_data_items, losses);
    }
    return section;
}

}  // namespace

// Takes what follows the last dot of the file name: "BinData/a.tar.gz" gives "gz". A name without
// a dot, or with its only dot in front as in ".cfg", gives "dat", and so does a path that ends in
// a slash. Upper and lower case are kept as written.
std::string bin_item_extension(std::string_view href) {
    size_t cut = href.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? href : href.substr(cut + 1);
    if (name.empty() || name == "..") return "dat";
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return "dat";
    return std::string(name.substr(dot + 1));
}

// Replaces each binaryItemIDRef that names a manifest item by "image" and the item's position from
// 1. If "pic7" is the second item, binaryItemIDRef="pic7" becomes "image2". An id that is not in
// the list is left as it is, and if two items share an id the later one counts.
std::expected<std::string, model::HwpxError> rewrite_binary_item_refs(std::string_view xml,
                                                                      const std::vector<ManifestItem>& items) {
    // With nothing to replace the text is copied unparsed, so malformed XML is not reported at
    // this point.
    if (items.empty()) return std::string(xml);
    std::unordered_map<std::string_view, std::string> image_by_id;
    for (size_t i = 0; i < items.size(); ++i) image_by_id[items[i].id] = fmt::format("image{}", i + 1);

    // Only attribute values change: the output is the input with those
    // value ranges replaced, every other byte kept.
    std::string out;
    out.reserve(xml.size() + 64);
    size_t copied = 0;
    XmlReader reader(xml);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        if (!ev->is_start_or_empty()) continue;
        std::string_view name = ev->name;
        size_t colon = name.rfind(':');
        std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        // Fonts keep their original ids, because resolve_font_binary_items looks them up by
        // manifest id and would not find a rewritten one.
        const bool font = local == "font" || local == "substFont";
        for (const auto& a : ev->attributes()) {
            if (!a) return std::unexpected(xml_error("", a.error()));
            if (font || a->name != "binaryItemIDRef") continue;
            auto value = a->value();
            if (!value) return std::unexpected(xml_error("", value.error()));
            auto it = image_by_id.find(*value);
            if (it == image_by_id.end()) continue;
            // Copies the untouched stretch up to the value, then puts the new name in its place.
            // The cursor skips the length as written in the file and not that of the resolved
            // value, which can be shorter: "&amp;" takes five bytes but stands for one character.
            out.append(xml.substr(copied, a->value_offset - copied));
            out.append(it->second);
            copied = a->value_offset + a->raw_value.size();
        }
    }
    // Adds the rest after the last replacement, or the whole input if there was none.
    out.append(xml.substr(copied));
    return out;
}

// Gives every face, and its substitute if it has one, the number of the item it names. items and
// ids run in parallel. A face that is not embedded or names an unknown item gets no id, and any
// value it had before is overwritten.
void resolve_font_binary_items(std::vector<std::vector<model::FontFace>>& font_faces,
                               const std::vector<ManifestItem>& items, const std::vector<uint16_t>& ids) {
    std::unordered_map<std::string_view, uint16_t> id_by_item;
    for (size_t i = 0; i < items.size() && i < ids.size(); ++i) id_by_item[items[i].id] = ids[i];
    auto lookup = [&](bool embedded, const std::string& ref) -> std::optional<uint16_t> {
        if (!embedded || id_by_item.empty()) return std::nullopt;
        auto it = id_by_item.find(ref);
        if (it == id_by_item.end()) return std::nullopt;
        return it->second;
    };
    for (auto& list : font_faces) {
        for (auto& face : list) {
            face.embedded_bin_id = lookup(face.is_embedded, face.binary_item_id_ref);
            if (face.substitute)
                face.substitute->embedded_bin_id =
                    lookup(face.substitute->is_embedded, face.substitute->binary_item_id_ref);
        }
    }
}

std::vector<std::string> chart_aux_entries(const std::vector<std::string>& entry_names) {
    std::vector<std::string> out;
    for (const auto& n : entry_names) {
        // Both prefixes are at least 12 bytes long, so shorter names cannot match. A trailing
        // slash marks a directory entry, which holds no data.
        if (n.size() < 12 || n.ends_with('/')) continue;
        if (n.starts_with("Chart/_rels/") || n.starts_with("Chart/Resources/")) out.push_back(n);
    }
    return out;
}

// Collects the chart entries by number, and the map returns them in ascending order whatever their
// order in the package.
std::vector<std::pair<uint32_t, std::string>> chart_parts(const std::vector<std::string>& entry_names) {
    constexpr std::string_view kPrefix = "Chart/chart", kSuffix = ".xml";
    std::map<uint32_t, std::string> by_number;
    for (const auto& n : entry_names) {
        // The length test ensures that at least one character stands between prefix and suffix,
        // which the access to digits[0] below relies on.
        if (!n.starts_with(kPrefix) || !n.ends_with(kSuffix) || n.size() <= kPrefix.size() + kSuffix.size()) continue;
        std::string_view digits = std::string_view(n).substr(kPrefix.size(), n.size() - kPrefix.size() - kSuffix.size());
        auto v = parse_int<uint32_t>(digits);
        if (!v || digits[0] == '+') continue;
        auto [it, inserted] = by_number.emplace(*v, n);
        // "Chart/chart007.xml" and "Chart/chart7.xml" both carry the number 7. The name without
        // leading zeros wins, whichever comes first; otherwise the first one stays.
        if (!inserted && n == fmt::format("Chart/chart{}.xml", *v)) it->second = n;
    }
    return {by_number.begin(), by_number.end()};
}

// Undoes the numbering parse_hwpx gives to charts, where the id is kChartBinDataBase plus the
// chart number. Only ids above the base count, so the subtraction yields at least 1.
std::set<uint16_t> owning_chart_numbers(const std::vector<model::BinDataContent>& items) {
    std::set<uint16_t> out;
    for (const auto& item : items)
        if (item.extension == "ooxml_chart" && item.bin_data_id > kChartBinDataBase)
            out.insert(static_cast<uint16_t>(item.bin_data_id - kChartBinDataBase));
    return out;
}

std::expected<model::HwpDocument, model::HwpxError> parse_hwpx(std::span<const uint8_t> bytes,
                                                               const HwpxReadOptions& options) {
    ReviewReader* review = options.review;
    auto opened = open_zip_bytes(bytes);
    if (!opened) return std::unexpected(std::move(opened.error()));
    platform::ZipArchive& archive = *opened;
    // Set before the first entry is read, so that it covers every read made through this archive.
    archive.set_inflate_budget(options.inflate_budget);

    model::HwpDocument doc;
    // These parts are optional: one that is absent or cannot be read is skipped without a warning.
    for (std::string_view name : {"version.xml", "settings.xml", "Preview/PrvText.txt", "Preview/PrvImage.png"}) {
        if (auto b = read_zip_entry_bytes(archive, name, kKeptPartLimit))
            doc.extra_entries.push_back({std::string(name), std::move(*b)});
    }

    auto content = read_zip_entry_text(archive, "Contents/content.hpf");
    if (!content) return std::unexpected(std::move(content.error()));
    doc.extra_entries.push_back({"Contents/content.hpf", bytes_of(*content)});
    auto manifest = read_content_hpf(*content);
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    // Known before any section is read: refuse at once rather than after
    // reading them all.
    if (manifest->sections.size() > kMaxSections)
        return std::unexpected(conversion_error("section count exceeds the HWP u16 field"));

    auto& items = manifest->bin_data_items;
    // The authoring program lists the OLE objects it keeps in the package as
    // not embedded ("0") all the same: an item whose path names an entry of
    // the package is read as embedded, or the object's data would be left
    // behind (and lost on any save). A link to a file outside stays a link.
    for (auto& item : items)
        if (!item.is_embedded && archive.find(item.href)) item.is_embedded = true;
    std::vector<uint16_t> ids(items.size());
    // Position counted from 1, the same number rewrite_binary_item_refs writes after "image".
    // Reordering items after this point would break the link between the two.
    for (size_t i = 0; i < items.size(); ++i) ids[i] = static_cast<uint16_t>((i + 1) & 0xFFFF);

    auto header_text = read_zip_entry_text(archive, "Contents/header.xml");
    if (!header_text) return std::unexpected(std::move(header_text.error()));

    // The changes have to be read before the sections, since read_section_part asks the reader
    // whether to resolve them and lets it rewrite the text.
    if (review)
        if (auto r = review->read_changes(bytes); !r) return std::unexpected(conversion_error(r.error()));

    std::vector<std::optional<uint32_t>> border_fill_ids;
    {
        auto normalised = rewrite_binary_item_refs(*header_text, items);
        if (!normalised) return std::unexpected(std::move(normalised.error()));
        auto tables = read_header_xml(*normalised);
        if (!tables) return std::unexpected(std::move(tables.error()));
        doc.doc_info = std::move(tables->doc_info);
        doc.doc_properties = tables->doc_properties;
        border_fill_ids = std::move(tables->border_fill_ids);
    }
    // Needs the font list from the header just parsed, whose references still hold manifest ids.
    resolve_font_binary_items(doc.doc_info.font_faces, items, ids);
    doc.doc_info.header_version = read_head_version(*header_text);

    // One entry for each item, in manifest order, whether its data is present or not. Only links
    // store a path; the data of embedded items is attached further down.
    for (size_t i = 0; i < items.size(); ++i) {
        model::BinDataEntry e;
        e.data_type = items[i].is_embedded ? model::BinDataType::Embedding : model::BinDataType::Link;
        if (!items[i].is_embedded) e.abs_path = items[i].href;
        e.id = ids[i];
        e.extension = bin_item_extension(items[i].href);
        doc.doc_info.bin_data_list.push_back(std::move(e));
    }

    // Master-page item id → href; a later item with the same id replaces an earlier one.
    MasterPageHrefs href_by_id;
    // The map holds views into the strings of manifest, which must stay unchanged while the
    // sections are read.
    for (const auto& item : manifest->master_page_items) href_by_id[item.id] = item.href;
    doc.sections.reserve(manifest->sections.size());
    for (size_t i = 0; i < manifest->sections.size(); ++i) {
        auto section = read_section_part(archive, *manifest, i, href_by_id, *header_text, review, doc.read_losses);
        if (!section) return std::unexpected(std::move(section.error()));
        doc.sections.push_back(std::move(*section));
    }
    // Waits until all sections are loaded, as it changes references in the header tables, the
    // sections and their master pages alike.
    resolve_border_fill_ids(doc, border_fill_ids);

    // A second archive is opened for data that is fetched on demand. The resolver's function
    // shares ownership of it, so it lives on after this function returns, while the local archive
    // does not.
    auto resolver_archive = open_zip_bytes(bytes);
    if (!resolver_archive) return std::unexpected(std::move(resolver_archive.error()));
    auto shared_archive = std::make_shared<platform::ZipArchive>(std::move(*resolver_archive));
    auto resolver = std::make_shared<model::HwpxBinResolver>(
        [shared_archive](std::string_view name, uint64_t limit) { return read_zip_entry_bytes(*shared_archive, name, limit); });

    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is_embedded) continue;
        // As for an HWP 5 stream: an item the package does not hold is left
        // out (a picture using it is missed where it is used), and one that
        // cannot be opened is a loss of the reading.
        const std::string& href = items[i].href;
        const auto index = shared_archive->find(href);
        if (!index) {
            base::warn(fmt::format("경고: BinData '{}' 항목 없음", href));
            continue;
        }
        // Opens the entry only to find out early whether it is damaged. Such an item is reported
        // and still added below, so that its id keeps an entry in the list.
        if (auto opened = shared_archive->open_entry(*index); !opened) {
            base::warn(fmt::format("경고: BinData '{}' 손상: {}", href, opened.error().message));
            doc.read_losses.push_back({std::nullopt, href, opened.error().message});
        }
        doc.bin_data_contents.push_back(
            model::BinDataContent::lazy(ids[i], href, resolver, bin_item_extension(href)));
    }

    const std::vector<std::string> names = archive.entry_names();
    for (const auto& [number, stored_name] : chart_parts(names)) {
        // The sum is formed in 64 bits, since a chart number near the top of uint32_t would wrap
        // around and appear to fit. Ids must stay within 16 bits, and a chart beyond that is left
        // out with a warning.
        if (number + uint64_t{kChartBinDataBase} > 0xFFFF) {
            base::warn(fmt::format("경고: Chart/chart{}.xml — sparse id(u16) 표현 범위 초과로 스트림 미적재", number));
            continue;
        }
        // Loaded by the name it is stored under (Chart/chart007.xml stays so).
        doc.bin_data_contents.push_back(model::BinDataContent::lazy(
            static_cast<uint16_t>(kChartBinDataBase + number), stored_name, resolver, "ooxml_chart"));
    }

    std::vector<model::DocumentExtraEntry> aux;
    uint64_t aux_total = 0;
    for (const auto& name : chart_aux_entries(names)) {
        // Unlike a damaged picture, a bad path, too many parts or an unreadable part among the
        // chart resources ends the whole reading with an error.
        if (!chart_aux_path_number(name)) return std::unexpected(conversion_error("invalid chart auxiliary path"));
        if (aux.size() >= kChartAuxMaxParts) return std::unexpected(conversion_error("chart resources exceed limit"));
        // The limit passed is what remains of the common allowance, so the cap applies to all
        // parts together and not to each one.
        auto part = read_zip_entry_bytes(archive, name, kChartAuxMaxBytes - aux_total);
        if (!part) return std::unexpected(std::move(part.error()));
        aux_total += part->size();
        aux.push_back({name, std::move(*part)});
    }
    // The owning numbers come from bin_data_contents, so the charts must have been added before
    // this check.
    if (auto v = validate_chart_relationships(aux, owning_chart_numbers(doc.bin_data_contents)); !v)
        return std::unexpected(conversion_error(v.error()));
    // Moved only now, because the validation above still reads the parts.
    for (auto& part : aux) doc.extra_entries.push_back(std::move(part));

    doc.header.version = model::HwpVersion{5, 1, 0, 0};
    // Counts the sections actually stored, empty ones for broken parts included, in place of the
    // number the header gave.
    doc.doc_properties.section_count = static_cast<uint16_t>(doc.sections.size());
    // Comes last, so that the review reader works on the completed document.
    if (review)
        if (auto r = review->attach_entries(doc, bytes); !r) return std::unexpected(conversion_error(r.error()));
    return doc;
}

}  // namespace drel::hwpx
