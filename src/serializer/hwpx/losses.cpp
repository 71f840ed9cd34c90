#include "serializer/hwpx/losses.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "model/walk.h"
#include "parser/bin_data_loader.h"
#include "parser/hwpx/shape_words.h"
#include "serializer/hwpx/package.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {
namespace {

namespace words = drel::hwpx::words;
using model::ControlKind;

struct Counts {
    size_t tab_words = 0;        // tabs whose words past width, leader and type are set
    size_t tab_stops = 0;        // tab stops at a negative place or of an unnamed type or leader
    size_t style_kinds = 0;      // style property bytes other than paragraph (0) or character (1)
    size_t style_languages = 0;  // styles of language 0 (written as Korean, 1042)
    size_t check_bullets = 0;    // bullets with a check-box character
    size_t storages = 0;         // OLE storages no OLE object shows as its compound file
    size_t unnumbered_links = 0; // linked files without an id (as HWP 5 reads them)
    size_t field_attrs = 0;      // fields with an additional attribute byte
    size_t field_commands = 0;   // field commands holding characters XML cannot hold
    size_t ruby_aligns = 0;      // ruby texts aligned other than left, right or centre
    size_t note_numbers = 0;     // notes with a number shape of their own
    size_t section_bits = 0;     // section definitions with property bits hp:secPr does not write
    size_t page_border_bits = 0; // page border fills with bits past their placement
    size_t line_bits = 0;        // drawing outlines with codes hp:lineShape has no word for
    size_t breaks = 0;           // paragraphs breaking into a section or columns where hp:p cannot say so
    size_t object_bits = 0;      // objects with property bits no element or attribute writes
    std::set<uint32_t> ole_items; // the items OLE objects show
};

// The bits of an object's stored word that no field holds (1, 2, 20, 26-28,
// 30, 31; bit 29 is the caption's presence) as the package gives them back:
// bit 2 as affectLSpacing and bit 20 as the size's protect (not for group
// members, which have neither element), the numbering kind of bits 26-27 as
// numberingType, which a table and an equation write as their own kind; bit
// 28, which files set beside the kind, has no place. A word naming no kind
// takes the object's own: it is what an object built without a stored word
// holds.
constexpr uint32_t kUnfielded = 0x2u | model::kObjAffectsLineSpacing | model::kObjProtectsSize | 0xDC000000u;

enum class Numbering { Table, Equation, Picture, Member, Shape };

uint32_t numbering_as_written(uint32_t attr, Numbering kind) {
    const uint32_t n = numbering_kind(attr);
    switch (kind) {
        case Numbering::Table: return 2;
        case Numbering::Equation: return 3;
        case Numbering::Picture: return picture_numbering_as_written(attr, false);
        case Numbering::Member: return picture_numbering_as_written(attr, true);
        case Numbering::Shape: break;
    }
    return n;
}

uint32_t numbering_as_stored(uint32_t attr, Numbering kind) {
    const uint32_t n = (attr >> 26) & 7;
    if ((n & 3) != 0) return n;
    const uint32_t own = kind == Numbering::Table ? 2 : kind == Numbering::Equation ? 3 : kind == Numbering::Picture ? 1 : 0;
    return n | own;
}

void note_object(const model::CommonObjAttr& c, Numbering kind, bool member, Counts& n) {
    const uint32_t kept = member ? 0u : (c.attr & (model::kObjAffectsLineSpacing | model::kObjProtectsSize));
    const uint32_t stored = (c.attr & kUnfielded & ~(7u << 26)) | (numbering_as_stored(c.attr, kind) << 26);
    n.object_bits += stored != (kept | (numbering_as_written(c.attr, kind) << 26)) ? 1 : 0;
}

void note_line(const model::ShapeBorderLine& line, Counts& n) {
    n.line_bits += line_attr_as_written(line.attr) != line.attr ? 1 : 0;
}

void note_shape(const model::ShapeObject& s, Counts& n, bool member) {
    if (const auto* d = s.drawing()) note_line(d->line, n);
    const bool picture = s.kind() == model::ShapeKind::Picture;
    note_object(s.common(), picture ? (member ? Numbering::Member : Numbering::Picture) : Numbering::Shape, member, n);
    if (const auto* o = s.get_if<model::OleShape>()) n.ole_items.insert(o->bin_data_id);
    if (const auto* g = s.get_if<model::GroupShape>())
        for (const auto& child : g->children) note_shape(child, n, true);
}

// The package lists an OLE object's compound file under an item of its own
// kind, and a reader takes the item an OLE object shows, holding a compound
// file, as a storage again. A storage that is not such an item comes back
// as an embedded one.
bool storage_kept(const model::HwpDocument& doc, const model::BinDataEntry& e, const Counts& n) {
    if (!n.ole_items.contains(e.id)) return false;
    const model::BinDataContent* content = doc.find_bin_data(e.id);
    if (!content) return false;
    const model::SharedBytes bytes = content->bin_data_shared_bytes_limited(kHwpxBinDataLimit);
    return bytes && parser::holds_ole_compound_file(*bytes);
}

void note_section_def(const model::SectionDef& def, Counts& n) {
    // Kept: the flags, the page-start bits and the master-page kinds (which
    // the definition's own fields hold) and vertical text (bits 16-18 = 1).
    const uint32_t direction = (def.attr >> 16) & 7;
    n.section_bits += ((def.attr & 0x1FC7FFE0u & ~(7u << 16)) != 0 || direction > 1) ? 1 : 0;
    auto border = [&](const model::PageBorderFill& b) {
        n.page_border_bits += ((b.attr & ~0x1Fu) != 0 || (b.attr & 0x18u) == 0x18u) ? 1 : 0;
    };
    border(def.page_border_fill);
    for (const auto& b : def.extra_page_border_fills) border(b);
}

void note_paragraph(const model::HwpParagraph& p, Counts& n) {
    for (const auto& t : p.tab_ext)
        n.tab_words += (t[3] | t[4] | t[5] | t[6]) != 0 ? 1 : 0;
    for (const auto& c : p.controls) {
        switch (c.kind()) {
            case ControlKind::Field: {
                const auto& f = *c.field();
                n.field_attrs += f.extra_attr != 0 ? 1 : 0;
                n.field_commands += sanitize_xml_text(f.command) != f.command ? 1 : 0;
                break;
            }
            case ControlKind::Dutmal: n.ruby_aligns += c.dutmal()->alignment > 2 ? 1 : 0; break;
            case ControlKind::Footnote:
            case ControlKind::Endnote: {
                const auto& note = *c.note();
                n.note_numbers += note.number_shape != 0 ? 1 : 0;
                break;
            }
            case ControlKind::Shape: note_shape(*c.shape(), n, false); break;
            case ControlKind::Picture:
                note_line(c.picture()->border, n);
                note_object(c.picture()->common, Numbering::Picture, false, n);
                break;
            case ControlKind::Table: note_object(c.table()->common, Numbering::Table, false, n); break;
            case ControlKind::Equation: note_object(c.equation()->common, Numbering::Equation, false, n); break;
            default: break;
        }
    }
}

// hp:p says a page or a column break; a section starts a part and a
// paragraph of the section holding a column definition starts columns.
void note_breaks(const std::vector<model::HwpParagraph>& top, Counts& n) {
    auto nested = [&](const model::HwpParagraph& p) { n.breaks += (p.break_type == 1 || p.break_type == 2) ? 1 : 0; };
    for (size_t i = 0; i < top.size(); ++i) {
        const auto& p = top[i];
        for (const auto& c : p.controls) model::for_each_control_paragraph(c, nested);
        if (i == 0) continue;
        bool columns = false;
        for (const auto& c : p.controls) columns |= c.kind() == ControlKind::ColumnDef;
        n.breaks += (p.break_type == 1 || (p.break_type == 2 && !columns)) ? 1 : 0;
    }
}

}  // namespace

uint32_t numbering_kind(uint32_t attr) { return (attr >> 26) & 3; }

uint32_t picture_numbering_as_written(uint32_t attr, bool member) {
    const uint32_t n = numbering_kind(attr);
    if (n != 0) return n;
    return member ? 0u : 1u;
}

uint32_t line_attr_as_written(uint32_t a) {
    auto code = [](uint32_t v, size_t words, uint32_t fallback) { return v < words ? v : fallback; };
    uint32_t out = code(a & 0x3F, words::kLineStyle.size(), 1);
    out |= code((a >> 6) & 0xF, words::kEndCap.size(), 0) << 6;
    out |= code((a >> 10) & 0x3F, words::kArrowStyle.size(), 0) << 10;
    out |= code((a >> 16) & 0x3F, words::kArrowStyle.size(), 0) << 16;
    out |= code((a >> 22) & 0xF, words::kArrowSize.size(), 0) << 22;
    out |= code((a >> 26) & 0xF, words::kArrowSize.size(), 0) << 26;
    return out | (a & 0xC0000000u);
}

void note_document_losses(const model::HwpDocument& doc, LossReport& losses) {
    Counts n;
    const auto& info = doc.doc_info;
    for (const auto& def : info.tab_defs)
        for (const auto& t : def.tabs) n.tab_stops += (t.position < 0 || t.tab_type > 3 || t.leader > 11) ? 1 : 0;
    for (const auto& s : info.styles) {
        n.style_kinds += s.kind > 1 ? 1 : 0;
        n.style_languages += s.lang_id == 0 ? 1 : 0;
    }
    for (const auto& b : info.bullets) n.check_bullets += (b.check_bullet_char != 0 && b.check_bullet_char != 0xFFFF) ? 1 : 0;
    auto visit = [&](const model::HwpParagraph& p) { note_paragraph(p, n); };
    for (const auto& s : doc.sections) {
        model::for_each_paragraph_deep(s.paragraphs, visit);
        for (const auto& mp : s.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, visit);
        note_section_def(s.section_def, n);
        note_breaks(s.paragraphs, n);
    }
    for (const auto& e : info.bin_data_list) {
        n.storages += e.data_type == model::BinDataType::Storage && !storage_kept(doc, e, n) ? 1 : 0;
        // The package lists a linked file under its id; HWP 5 names it by
        // its place in the list and gives it none.
        n.unnumbered_links += e.data_type == model::BinDataType::Link && e.id == 0 ? 1 : 0;
    }

    auto lose = [&](size_t count, std::string kind, std::string_view what) {
        add_counted_loss(losses, count, std::move(kind), what);
    };
    lose(n.tab_words, "tab extension",
         "tab(s) keep words past their width, leader and type in the HWP 5 text; hp:tab has no place for them");
    lose(n.tab_stops, "tab stop",
         "tab stop(s) lie before the margin or have a type or leader hh:tabItem has no word for");
    lose(n.style_kinds, "style kind", "style(s) hold property bits besides paragraph or character; hh:style has no place for them");
    lose(n.style_languages, "style language", "style(s) have language 0; hh:style writes it as 1042");
    lose(n.check_bullets, "bullet check character", "bullet(s) have a check-box character; hh:bullet has no place for it");
    lose(n.storages, "BinData kind",
         "BinData item(s) are OLE storages that no OLE object shows as its compound file; they read back as "
         "embedded items");
    lose(n.unnumbered_links, "linked file",
         "linked BinData item(s) have no id to list them under in content.hpf; their paths are not written");
    lose(n.field_attrs, "field attribute", "field(s) hold an additional attribute byte; hp:fieldBegin has no place for it");
    lose(n.field_commands, "field command",
         "field command(s) hold characters XML cannot hold; they are written as U+FFFD");
    lose(n.ruby_aligns, "ruby alignment", "ruby text(s) have an alignment hp:dutmal has no word for");
    lose(n.note_numbers, "note number",
         "footnote(s) or endnote(s) have a number shape of their own; hp:footNote and hp:endNote have no "
         "place for it");
    lose(n.section_bits, "section property bits", "section definition(s) hold property bits hp:secPr has no place for");
    lose(n.page_border_bits, "page border bits",
         "page border fill(s) hold property bits hp:pageBorderFill has no place for");
    lose(n.line_bits, "line property bits", "outline(s) have a code hp:lineShape has no word for");
    lose(n.object_bits, "object property bits",
         "object(s) hold property bits of their placement that no element writes (or a numbering kind "
         "numberingType has no word for)");
    lose(n.breaks, "paragraph break",
         "paragraph(s) start a section or columns where hp:p cannot say so (a page or column break it can)");
}

}  // namespace drel::serializer::hwpx
