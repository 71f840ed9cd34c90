#pragma once
// What a document shows after a small edit against what it shows once saved
// and read again: an edit lays the edited paragraph out by its own road, a
// load lays out what it reads; the pages must be the same.
//
// For a document the harness finds one place of each kind (a body
// paragraph, a table cell, a cell of a nested table, a vertical cell, a
// text box, a vertical text box, the first box of a linked chain, a
// caption), types a few words at its start through the editing commands,
// draws every page, saves the document as HWPX and as HWP 5, reads each
// file back and draws it again. A reading of the saved HWPX with the edited
// paragraph's lines taken out (every line of its section when drel composed
// them all) shows what the load composes for the text the edit left.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/load_passes.h"
#include "document_core/page_rendering.h"
#include "document_core/section_refresh.h"
#include "document_core/square_wrap.h"
#include "document_core/text_editing.h"
#include "parser/hwp5.h"

namespace drel::core::testing {

enum class EditPlace { Body, Cell, NestedCell, VerticalCell, TextBox, VerticalTextBox, LinkedTextBox, Caption };

inline const char* edit_place_name(EditPlace p) {
    switch (p) {
        case EditPlace::Body: return "body";
        case EditPlace::Cell: return "cell";
        case EditPlace::NestedCell: return "nested cell";
        case EditPlace::VerticalCell: return "vertical cell";
        case EditPlace::TextBox: return "text box";
        case EditPlace::VerticalTextBox: return "vertical text box";
        case EditPlace::LinkedTextBox: return "linked text box";
        case EditPlace::Caption: return "caption";
    }
    return "?";
}

// Where an edit goes: a body paragraph (path empty, no control), a list of
// one of its controls (`at`), or a cell reached through nested tables
// (`path`, more than one step).
struct EditSite {
    EditPlace place = EditPlace::Body;
    SubParagraphAddress at;
    std::vector<CellPathStep> path;
};

inline model::DrawText* site_text_box(model::Control& c) {
    model::ShapeObject* s = c.shape();
    model::DrawingObjAttr* d = s ? s->drawing() : nullptr;
    return d && d->text_box && !d->text_box->paragraphs.empty() ? &*d->text_box : nullptr;
}

// The first place of each kind in the document's body paragraphs, in
// document order.
inline std::vector<EditSite> find_edit_sites(DocumentCore& core) {
    std::vector<EditSite> sites;
    const auto want = [&](EditPlace p) {
        return std::none_of(sites.begin(), sites.end(), [&](const EditSite& s) { return s.place == p; });
    };
    auto& sections = core.document.sections;
    for (size_t s = 0; s < sections.size(); ++s) {
        auto& paras = sections[s].paragraphs;
        for (size_t p = 0; p < paras.size(); ++p) {
            auto& para = paras[p];
            if (want(EditPlace::Body) && para.controls.empty() && !para.text.empty())
                sites.push_back({EditPlace::Body, {s, p, 0, 0, 0}, {}});
            for (size_t c = 0; c < para.controls.size(); ++c) {
                model::Control& control = para.controls[c];
                if (model::HwpTable* t = control.table()) {
                    if (t->caption && !t->caption->paragraphs.empty() && want(EditPlace::Caption))
                        sites.push_back({EditPlace::Caption, {s, p, c, kCaptionCellIndex, 0}, {}});
                    for (size_t k = 0; k < t->cells.size(); ++k) {
                        auto& cell = t->cells[k];
                        if (cell.paragraphs.empty()) continue;
                        const EditPlace kind = cell.text_direction != 0 ? EditPlace::VerticalCell : EditPlace::Cell;
                        if (want(kind)) sites.push_back({kind, {s, p, c, k, 0}, {}});
                        for (size_t q = 0; q < cell.paragraphs.size() && want(EditPlace::NestedCell); ++q)
                            for (size_t n = 0; n < cell.paragraphs[q].controls.size(); ++n) {
                                model::HwpTable* inner = cell.paragraphs[q].controls[n].table();
                                if (!inner || inner->cells.empty() || inner->cells[0].paragraphs.empty() ||
                                    !want(EditPlace::NestedCell))
                                    continue;
                                sites.push_back({EditPlace::NestedCell, {s, p, c, k, q}, {{c, k, q}, {n, 0, 0}}});
                            }
                    }
                } else if (model::DrawText* box = site_text_box(control)) {
                    const EditPlace kind = box->link_id != 0 && box->next_link_id != 0 ? EditPlace::LinkedTextBox
                                           : model::draw_text_vertical(box->list_attr) ? EditPlace::VerticalTextBox
                                                                                       : EditPlace::TextBox;
                    // A box that a chain's text flows into holds none of its own.
                    if (box->link_id != 0 && kind != EditPlace::LinkedTextBox) continue;
                    if (want(kind)) sites.push_back({kind, {s, p, c, 0, 0}, {}});
                }
            }
        }
    }
    return sites;
}

// The paragraph an edit at `site` changes.
inline model::HwpParagraph* site_paragraph(DocumentCore& core, const EditSite& site) {
    if (site.path.size() > 1) {
        auto p = walk_cell_path(core.document.sections, site.at.section, site.at.paragraph, site.path);
        return p ? *p : nullptr;
    }
    if (site.place == EditPlace::Body) {
        auto& sections = core.document.sections;
        if (site.at.section >= sections.size() || site.at.paragraph >= sections[site.at.section].paragraphs.size())
            return nullptr;
        return &sections[site.at.section].paragraphs[site.at.paragraph];
    }
    return find_sub_paragraph(core, site.at);
}

// Types `text` at the start of the site's paragraph through the editing
// commands' road for that place. An error text, or nothing.
inline std::optional<std::string> apply_edit(DocumentCore& core, const EditSite& site, std::string_view text) {
    if (site.path.size() > 1) {
        model::HwpParagraph* p = site_paragraph(core, site);
        if (!p) return "nested cell not found";
        p->insert_text_at_char(0, text);
        core.document.sections[site.at.section].mark_modified();
        if (auto e = reflow_nested_cell_paragraph(core, site.at.section, site.at.paragraph, site.path)) return e;
        recompose_section(core, site.at.section);
        if (auto paged = paginate_document(core); !paged) return to_string(paged.error());
        return std::nullopt;
    }
    if (site.place == EditPlace::Body) {
        model::HwpParagraph* p = site_paragraph(core, site);
        if (!p) return "paragraph not found";
        p->insert_text_at_char(0, text);
        core.document.sections[site.at.section].mark_modified();
        reflow_body_paragraph(core, site.at.section, site.at.paragraph);
        recompose_section(core, site.at.section);
        if (auto paged = paginate_document(core); !paged) return to_string(paged.error());
        return std::nullopt;
    }
    auto r = insert_text_in_cell(core, site.at, 0, text);
    if (!r) return to_string(r.error());
    return std::nullopt;
}

inline std::vector<std::string> render_pages(DocumentCore& core) {
    std::vector<std::string> pages;
    for (uint32_t i = 0; i < page_count(core); ++i) {
        auto svg = render_page_svg(core, i);
        pages.push_back(svg ? *svg : "render error: " + to_string(svg.error()));
    }
    return pages;
}

// Whether two pages draw the same: the same text between their numbers,
// the numbers within a quarter of a pixel (positions summed in another
// order, or from HWPUNIT rounded another way, leave their last digits
// apart) and clip paths named by any number (their names count the nodes
// drawn before them).
inline bool same_page(std::string_view a, std::string_view b) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto number_at = [&](std::string_view s, size_t& i) {
        size_t j = i;
        while (j < s.size() && (is_digit(s[j]) || s[j] == '.')) ++j;
        const double v = std::strtod(std::string(s.substr(i, j - i)).c_str(), nullptr);
        i = j;
        return v;
    };
    const auto clip_name = [](std::string_view s, size_t i) {
        return i >= 5 && s.substr(i - 5, 5) == "clip-";
    };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            const bool name = clip_name(a, i) && clip_name(b, j);
            const double x = number_at(a, i), y = number_at(b, j);
            if (!name && std::abs(x - y) > 0.25) return false;
            continue;
        }
        if (a[i] != b[j]) return false;
        ++i;
        ++j;
    }
    return i == a.size() && j == b.size();
}

// The pages that differ ("pages 3 vs 4" when their counts do), or empty.
inline std::string compare_pages(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::string out;
    if (a.size() != b.size()) out = fmt::format("pages {} vs {}", a.size(), b.size());
    std::vector<size_t> differ;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i] && !same_page(a[i], b[i])) differ.push_back(i + 1);
    if (!differ.empty()) out += fmt::format("{}page(s) {} differ", out.empty() ? "" : "; ", fmt::join(differ, ","));
    return out;
}

enum class Reread { Hwpx, Hwp5, HwpxComposed };

inline const char* reread_name(Reread r) {
    switch (r) {
        case Reread::Hwpx: return "HWPX";
        case Reread::Hwp5: return "HWP 5";
        case Reread::HwpxComposed: return "HWPX, edited lines composed";
    }
    return "?";
}

// The document saved and read again; for HwpxComposed the edited
// paragraph's lines (its section's, when drel composed them all) are taken
// out of what was read, so that the load composes them.
inline std::expected<DocumentCore, std::string> reread(const DocumentCore& core, Reread how,
                                                       const EditSite* site = nullptr) {
    if (how == Reread::Hwp5) {
        auto written = export_hwp(core);
        if (!written) return std::unexpected("export: " + to_string(written.error()));
        auto loaded = load_document(std::span<const uint8_t>(written->bytes));
        if (!loaded) return std::unexpected("reload: " + to_string(loaded.error()));
        return std::move(*loaded);
    }
    auto saved = save_hwpx(core);
    if (!saved) return std::unexpected(std::string("save failed"));
    if (how == Reread::Hwpx) {
        auto loaded = load_document(std::span<const uint8_t>(saved->bytes));
        if (!loaded) return std::unexpected("reload: " + to_string(loaded.error()));
        return std::move(*loaded);
    }
    auto parsed = parser::parse_document(std::span<const uint8_t>(saved->bytes));
    if (!parsed) return std::unexpected(std::string("parse failed"));
    if (site) {
        DocumentCore holder;
        holder.document = std::move(*parsed);
        // A section whose lines drel composed is read as it was first: with
        // no lines at all.
        // A paragraph read without lines holds one flat segment.
        const auto unset = [](model::HwpParagraph& p) {
            model::LineSeg flat;
            flat.tag = 0x60000;
            p.line_segs.assign(1, flat);
        };
        const auto& edited = core.document.sections;
        if (site->at.section < edited.size() && site->at.section < holder.document.sections.size() &&
            lines_composed_here(edited[site->at.section].paragraphs))
            for_each_paragraph_preorder(holder.document.sections[site->at.section].paragraphs, unset);
        else if (model::HwpParagraph* p = site_paragraph(holder, *site))
            unset(*p);
        parsed = std::move(holder.document);
    }
    auto loaded = load_model(std::move(*parsed), SourceFormat::Hwpx);
    if (!loaded) return std::unexpected("reload: " + to_string(loaded.error()));
    return std::move(*loaded);
}

// A line of words with spaces between them, `n` times over, and a
// paragraph of it.
inline const std::string kWords = "가나다라 마바사 아자차카 타파하 거너더러 머버서 어저처커 ";

inline std::string words(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += kWords;
    return s;
}

inline model::HwpParagraph words_paragraph(size_t n) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.insert_text_at_char(0, words(n));
    return p;
}

// The document as its HWPX file reads, with its lines (`stored`) or with
// none, as files from other tools come: drel composes them all.
inline DocumentCore read_back(const DocumentCore& built, bool stored) {
    auto saved = save_hwpx(built);
    EXPECT_TRUE(saved);
    if (!saved) return new_empty_document();
    auto parsed = parser::parse_document(std::span<const uint8_t>(saved->bytes));
    EXPECT_TRUE(parsed);
    if (!parsed) return new_empty_document();
    if (!stored)
        for (auto& s : parsed->sections)
            for_each_paragraph_preorder(s.paragraphs, [](model::HwpParagraph& p) {
                model::LineSeg flat;
                flat.tag = 0x60000;
                p.line_segs.assign(1, flat);
            });
    auto loaded = load_model(std::move(*parsed), SourceFormat::Hwpx);
    EXPECT_TRUE(loaded);
    return loaded ? std::move(*loaded) : new_empty_document();
}

}  // namespace drel::core::testing
