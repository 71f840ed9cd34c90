/*
 * Turns the manifest text into ordered lists of section, master page and binary parts. One pass
 * over the XML gathers the items and the spine references, and all later steps work on those two
 * lists. The sections are settled first, because master pages are then matched to them by href.
 * Binary items and master pages keep manifest order, so a change in which items are kept shifts
 * the positions after them.
 */
#include "parser/hwpx/content.h"

#include <algorithm>
#include <unordered_map>

#include "parser/hwpx/attrs.h"
#include "parser/hwpx/chart_aux.h"

namespace drel::hwpx {
namespace {

// Exact comparison: a media type with parameters or other letter case does not count as XML here.
bool is_xml_item(const ManifestItem& item) { return item.media_type == "application/xml"; }

// The href test is case-sensitive, unlike the one for master pages.
bool is_section_item(const ManifestItem& item) {
    return is_xml_item(item) && item.href.find("section") != std::string::npos;
}

// A linked item (isEmbeded "0") counts whatever its path and media type:
// a linked video outside the package written with a generic media type must
// not drop out of the binary list and renumber the items after it.
bool is_bin_data_item(const ManifestItem& item) {
    return item.href.starts_with("BinData/") || item.href.find("/BinData/") != std::string::npos ||
           item.media_type.starts_with("image/") || (!item.is_embedded && !is_xml_item(item));
}

// Attributes as the manifest reads them: raw text (no unescaping) made valid
// UTF-8; a later attribute of the same name replaces an earlier one.
template <typename F>
void for_each_raw_attr(const XmlEvent& ev, F&& f) {
    // With the duplicate check off, a repeated attribute reaches the callback again instead of
    // being reported as an error.
    platform::XmlAttributes attrs(ev.content, ev.content_offset, /*check_duplicates=*/false);
    for (const auto& a : attrs)
        if (a) f(a->name, lossy_text(a->raw_value));
}

}  // namespace

bool is_master_page_item(const ManifestItem& item) {
    if (!is_xml_item(item)) return false;
    std::string lower = item.href;
    // Lowers ASCII letters only, so the result does not depend on the locale.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower.find("masterpage") != std::string::npos;
}

std::expected<PackageManifest, model::HwpxError> read_content_hpf(std::string_view text) {
    std::vector<ManifestItem> items;
    std::vector<std::string> spine;
    XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("content.hpf: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        if (!ev->is_start_or_empty()) continue;
        std::string_view local = ev->local_name();
        if (local == "itemref") {
            for_each_raw_attr(*ev, [&](std::string_view name, std::string value) {
                if (name == "idref") spine.push_back(std::move(value));
            });
        } else if (local == "item") {
            ManifestItem item;
            for_each_raw_attr(*ev, [&](std::string_view name, std::string value) {
                if (name == "id") item.id = std::move(value);
                else if (name == "href") item.href = std::move(value);
                else if (name == "media-type") item.media_type = std::move(value);
                else if (name == "isEmbeded") item.is_embedded = value != "0";
            });
            // Items dropped here take no place in any later list, so they do not count in the
            // order of bin_data_items.
            if (!item.id.empty() && !item.href.empty() && !chart_aux_path_number(item.href))
                items.push_back(std::move(item));
        }
    }

    PackageManifest m;
    // Sections from the spine: each idref names the first item with that id.
    std::unordered_map<std::string_view, size_t> first_by_id;
    // emplace keeps the first entry for a repeated id. The keys are views into items, so items
    // must not change while the map is in use.
    for (size_t i = 0; i < items.size(); ++i) first_by_id.emplace(items[i].id, i);
    for (const auto& idref : spine) {
        auto it = first_by_id.find(idref);
        // An idref that names no item, or an item that is no section, is passed over.
        if (it != first_by_id.end() && is_section_item(items[it->second])) m.sections.push_back(items[it->second].href);
    }
    // Without a usable spine every section item counts, ordered by href text and not by manifest
    // position.
    if (m.sections.empty()) {
        for (const auto& item : items)
            if (is_section_item(item)) m.sections.push_back(item.href);
        std::sort(m.sections.begin(), m.sections.end());
    }

    for (const auto& item : items) {
        if (is_master_page_item(item)) m.master_page_items.push_back(item);
        if (is_bin_data_item(item)) m.bin_data_items.push_back(item);
    }

    // With no sections there is nothing to attach to, and the division by s below needs at least
    // one.
    if (!m.sections.empty()) {
        m.section_master_pages.assign(m.sections.size(), {});
        std::unordered_map<std::string_view, size_t> first_section;
        for (size_t j = 0; j < m.sections.size(); ++j) first_section.emplace(m.sections[j], j);
        // Master pages wait here until the next section item in manifest order. Items m0, m1,
        // section0, m2, section1 give section0 the pages m0 and m1, and section1 the page m2.
        std::vector<std::string> pending;
        for (const auto& item : items) {
            if (!is_xml_item(item)) continue;
            if (is_master_page_item(item)) {
                pending.push_back(item.href);
                continue;
            }
            auto sec = first_section.find(item.href);
            if (sec != first_section.end()) {
                auto& list = m.section_master_pages[sec->second];
                list.insert(list.end(), pending.begin(), pending.end());
                pending.clear();
            }
        }
        // No section got a page by position, for example because all master pages are listed after
        // the last section.
        bool all_empty = std::all_of(m.section_master_pages.begin(), m.section_master_pages.end(),
                                     [](const auto& l) { return l.empty(); });
        if (all_empty && !m.master_page_items.empty()) {
            std::vector<std::string> hrefs;
            for (const auto& item : m.master_page_items) hrefs.push_back(item.href);
            std::sort(hrefs.begin(), hrefs.end());
            size_t s = m.sections.size();
            // Rounded up so that k / block stays below s: 5 pages over 2 sections give blocks of
            // 3, so the sections get 3 and 2.
            size_t block = (hrefs.size() + s - 1) / s;
            for (size_t k = 0; k < hrefs.size(); ++k) m.section_master_pages[k / block].push_back(hrefs[k]);
        }
    }
    return m;
}

}  // namespace drel::hwpx
