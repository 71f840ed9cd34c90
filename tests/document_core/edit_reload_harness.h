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
#include "document_core/object_ops.h"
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

// The edits the harness makes at a site: typing at its start, deleting
// text within the paragraph and from its middle into the next one's, splitting it
// in two (Enter) and joining the next one to it (Backspace at that one's
// start), an empty paragraph put in after it (Enter at its end), the next
// paragraph taken out whole, another character shape over its first half,
// another paragraph shape, and (body paragraphs only) a table put in at its
// start.
enum class EditOp {
    Type,
    Delete,
    DeleteAcross,
    Split,
    Merge,
    CharShape,
    ParaShape,
    InsertTable,
    InsertParagraph,
    DeleteParagraph
};

inline constexpr EditOp kEditOps[] = {EditOp::Type,        EditOp::Delete,          EditOp::DeleteAcross,
                                      EditOp::Split,       EditOp::Merge,           EditOp::CharShape,
                                      EditOp::ParaShape,   EditOp::InsertTable,     EditOp::InsertParagraph,
                                      EditOp::DeleteParagraph};

inline const char* edit_op_name(EditOp op) {
    switch (op) {
        case EditOp::Type: return "type";
        case EditOp::Delete: return "delete";
        case EditOp::DeleteAcross: return "delete across";
        case EditOp::Split: return "split";
        case EditOp::Merge: return "merge";
        case EditOp::CharShape: return "char shape";
        case EditOp::ParaShape: return "para shape";
        case EditOp::InsertTable: return "insert table";
        case EditOp::InsertParagraph: return "insert paragraph";
        case EditOp::DeleteParagraph: return "delete paragraph";
    }
    return "?";
}

// The paragraph list the site's paragraph lies in, and its index there.
inline std::pair<std::vector<model::HwpParagraph>*, size_t> site_list(DocumentCore& core, const EditSite& site) {
    auto& sections = core.document.sections;
    if (site.at.section >= sections.size()) return {nullptr, 0};
    auto& body = sections[site.at.section].paragraphs;
    if (site.place == EditPlace::Body) return {site.at.paragraph < body.size() ? &body : nullptr, site.at.paragraph};
    if (site.path.size() > 1) {
        std::vector<CellPathStep> head(site.path.begin(), site.path.end() - 1);
        auto holder = walk_cell_path(sections, site.at.section, site.at.paragraph, head);
        if (!holder) return {nullptr, 0};
        const CellPathStep& last = site.path.back();
        if (last.control >= (*holder)->controls.size()) return {nullptr, 0};
        model::Control& c = (*holder)->controls[last.control];
        if (last.text_box) {
            model::DrawText* box = site_text_box(c);
            return {box ? &box->paragraphs : nullptr, last.cell_paragraph};
        }
        model::HwpTable* t = c.table();
        if (!t || last.cell >= t->cells.size()) return {nullptr, 0};
        return {&t->cells[last.cell].paragraphs, last.cell_paragraph};
    }
    if (site.at.paragraph >= body.size() || site.at.control >= body[site.at.paragraph].controls.size())
        return {nullptr, 0};
    model::Control& c = body[site.at.paragraph].controls[site.at.control];
    if (model::HwpTable* t = c.table()) {
        if (site.at.cell == kCaptionCellIndex)
            return {t->caption ? &t->caption->paragraphs : nullptr, site.at.cell_paragraph};
        if (site.at.cell >= t->cells.size()) return {nullptr, 0};
        return {&t->cells[site.at.cell].paragraphs, site.at.cell_paragraph};
    }
    if (model::DrawText* box = site_text_box(c)) return {&box->paragraphs, site.at.cell_paragraph};
    return {nullptr, 0};
}

// The site moved to paragraph `index` of its list.
inline EditSite site_at(const EditSite& site, size_t index) {
    EditSite moved = site;
    if (site.place == EditPlace::Body)
        moved.at.paragraph = index;
    else if (site.path.size() > 1)
        moved.path.back().cell_paragraph = index;
    else
        moved.at.cell_paragraph = index;
    return moved;
}

// Paragraph `index` of the site's list laid out again by the editing road
// for that place.
inline std::optional<std::string> relayout(DocumentCore& core, const EditSite& site, size_t index) {
    const EditSite at = site_at(site, index);
    if (at.path.size() > 1) return reflow_nested_cell_paragraph(core, at.at.section, at.at.paragraph, at.path);
    if (at.place == EditPlace::Body) {
        reflow_body_paragraph(core, at.at.section, at.at.paragraph);
        return std::nullopt;
    }
    model::Control& c = core.document.sections[at.at.section].paragraphs[at.at.paragraph].controls[at.at.control];
    if (model::HwpTable* t = c.table()) t->dirty = true;
    reflow_sub_paragraph(core, at.at);
    return std::nullopt;
}

inline std::optional<std::string> finish_edit(DocumentCore& core, size_t section) {
    core.document.sections[section].mark_modified();
    recompose_section(core, section);
    if (auto paged = paginate_document(core); !paged) return to_string(paged.error());
    return std::nullopt;
}

// The longest run of the paragraph's characters with nothing between them
// (no object's or field's slot): [first, last).
inline std::pair<size_t, size_t> plain_run(const model::HwpParagraph& p) {
    const size_t n = p.text_char_count();
    std::pair<size_t, size_t> best{0, 0};
    size_t from = 0;
    for (size_t i = 1; i <= n; ++i) {
        const bool breaks = i == n || p.utf16_position_of_char(i) != p.utf16_position_of_char(i - 1) + 1;
        if (!breaks) continue;
        if (i - from > best.second - best.first) best = {from, i};
        from = i;
    }
    return best;
}

// Whether `op` applies at the site: a paragraph of text to delete from or
// split, one after it without objects or fields to join, a shape other than
// its own to give it.
inline bool edit_applies(DocumentCore& core, const EditSite& site, EditOp op) {
    auto [list, index] = site_list(core, site);
    if (!list || index >= list->size()) return false;
    const model::HwpParagraph& p = (*list)[index];
    const size_t n = p.text_char_count();
    const auto joinable = [&] {
        if (index + 1 >= list->size()) return false;
        const model::HwpParagraph& next = (*list)[index + 1];
        return next.controls.empty() && next.field_ranges.empty() && next.text_char_count() >= 2 &&
               p.field_ranges.empty() && next.break_type == 0;
    };
    switch (op) {
        case EditOp::Type: return true;
        case EditOp::Delete: {
            const auto [first, last] = plain_run(p);
            return last - first >= 4 && p.field_ranges.empty();
        }
        case EditOp::CharShape: return n >= 4 && p.field_ranges.empty();
        case EditOp::Split: return n >= 4 && p.field_ranges.empty();
        case EditOp::Merge: return joinable();
        case EditOp::DeleteAcross: return n >= 4 && p.controls.empty() && joinable();
        case EditOp::ParaShape: return core.document.doc_info.para_shapes.size() > 1;
        case EditOp::InsertTable: return site.place == EditPlace::Body;
        case EditOp::InsertParagraph: return p.field_ranges.empty() && p.controls.empty();
        case EditOp::DeleteParagraph:
            return index + 1 < list->size() && (*list)[index + 1].controls.empty() &&
                   (*list)[index + 1].break_type == 0;
    }
    return false;
}

// Joins paragraph index + 1 of the list to paragraph `index`, its text
// keeping its character shapes.
inline void join_next(std::vector<model::HwpParagraph>& list, size_t index) {
    model::HwpParagraph& head = list[index];
    const model::HwpParagraph& tail = list[index + 1];
    const size_t n = head.text_char_count();
    const uint32_t base = head.utf16_position_of_char(n);
    head.insert_text_at_char(n, tail.text);
    std::vector<model::CharShapeRef> runs;
    for (const auto& r : head.char_shapes)
        if (r.start < base || head.char_shapes.size() == 1) runs.push_back(r);
    for (const auto& r : tail.char_shapes) {
        const model::CharShapeRef moved{base + r.start, r.char_shape_id};
        if (!runs.empty() && runs.back().start == moved.start)
            runs.back() = moved;
        else if (runs.empty() || runs.back().char_shape_id != moved.char_shape_id)
            runs.push_back(moved);
    }
    head.char_shapes.assign(runs.begin(), runs.end());
}

// The edit `op` made at the site through the editing road for its place.
// An error text, or nothing.
inline std::optional<std::string> apply_edit_op(DocumentCore& core, const EditSite& site, EditOp op,
                                                std::string_view text) {
    if (op == EditOp::Type) return apply_edit(core, site, text);
    const size_t s = site.at.section;
    if (op == EditOp::InsertTable) {
        auto r = insert_table(core, s, site.at.paragraph, 0, 2, 2);
        if (!r) return to_string(r.error());
        return std::nullopt;
    }
    auto [list, index] = site_list(core, site);
    if (!list || index >= list->size()) return "paragraph not found";
    model::HwpParagraph& p = (*list)[index];
    const size_t n = p.text_char_count();
    const bool body = site.place == EditPlace::Body;
    switch (op) {
        case EditOp::Delete: {
            // Text only: the objects stay.
            const auto [first, last] = plain_run(p);
            p.delete_text_range(first + (last - first) / 4, (last - first) / 2);
            break;
        }
        case EditOp::CharShape: {
            const auto& shapes = core.document.doc_info.char_shapes;
            const uint32_t was = p.char_shape_id_at(0).value_or(0);
            // The largest of the others, so that the lines change.
            uint32_t pick = was;
            for (uint32_t i = 0; i < shapes.size(); ++i)
                if (i != was && (pick == was || shapes[i].base_size > shapes[pick].base_size)) pick = i;
            if (pick == was) return "no other character shape";
            const uint32_t mid = p.utf16_position_of_char(n / 2);
            const uint32_t after = p.char_shape_id_at(n / 2).value_or(was);
            std::vector<model::CharShapeRef> runs{{0, pick}, {mid, after}};
            for (const auto& r : p.char_shapes)
                if (r.start > mid) runs.push_back(r);
            p.char_shapes.assign(runs.begin(), runs.end());
            break;
        }
        case EditOp::ParaShape: {
            const size_t count = core.document.doc_info.para_shapes.size();
            p.para_shape_id = static_cast<uint16_t>((p.para_shape_id + 1) % count);
            break;
        }
        case EditOp::Split:
        case EditOp::InsertParagraph: {
            model::HwpParagraph tail = p.split_paragraph_at(op == EditOp::Split ? n / 2 : n);
            list->insert(list->begin() + std::ptrdiff_t(index + 1), std::move(tail));
            if (body) body_paragraphs_inserted(core, s, index + 1, 1);
            if (auto e = relayout(core, site, index)) return e;
            if (auto e = relayout(core, site, index + 1)) return e;
            return finish_edit(core, s);
        }
        case EditOp::DeleteAcross:
        case EditOp::Merge: {
            if (op == EditOp::DeleteAcross) {
                p.delete_text_range(n / 2, n);
                model::HwpParagraph& next = (*list)[index + 1];
                next.delete_text_range(0, next.text_char_count() / 2);
            }
            join_next(*list, index);
            if (body) body_paragraphs_removed(core, s, index + 1, 1);
            list->erase(list->begin() + std::ptrdiff_t(index + 1));
            break;
        }
        case EditOp::DeleteParagraph: {
            if (body) body_paragraphs_removed(core, s, index + 1, 1);
            list->erase(list->begin() + std::ptrdiff_t(index + 1));
            break;
        }
        case EditOp::Type:
        case EditOp::InsertTable: break;
    }
    if (auto e = relayout(core, site, index)) return e;
    return finish_edit(core, s);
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

// `drawn` (the pages `core` draws) against the pages of its HWPX and HWP 5
// saves read back: a failure names the save and the first page that differs.
inline void expect_saves_draw(const DocumentCore& core, const std::vector<std::string>& drawn,
                              const EditSite* site = nullptr) {
    for (const Reread how : {Reread::Hwpx, Reread::Hwp5}) {
        SCOPED_TRACE(reread_name(how));
        auto again = reread(core, how, site);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(compare_pages(drawn, render_pages(*again)), "");
    }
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
