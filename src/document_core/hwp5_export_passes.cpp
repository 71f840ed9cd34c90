#include "document_core/hwp5_export_passes.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include "base/utf.h"
#include "document_core/load_passes.h"
#include "parser/bin_data_loader.h"
#include "platform/cfb_writer.h"
#include "serializer/body_text.h"

namespace drel::core {
namespace {

using model::ControlKind;

bool is_memo_field(const model::Field& f) {
    return f.field_type == model::FieldType::Memo ||
           (f.field_type == model::FieldType::Unknown && f.command.size() >= 5 && f.command.starts_with("MEMO/"));
}

// An unsigned 32-bit decimal with an optional leading "+", nothing else.
std::optional<uint32_t> parse_memo_number(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
        if (v > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// Visible text: some character that is neither white space nor a control.
bool has_visible_text(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = base::decode_utf8(text, pos);
        const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
        if (!base::is_unicode_white_space(c) && !control) return true;
    }
    return false;
}

bool holds_object(const model::HwpParagraph& p) {
    for (const auto& c : p.controls) {
        const ControlKind k = c.kind();
        if (k == ControlKind::Table || k == ControlKind::Shape || k == ControlKind::Picture ||
            k == ControlKind::Equation)
            return true;
    }
    return false;
}

// Stored segments that describe a layout of the paragraph's text: the first
// line starts it, every further line starts after the one before and before
// the paragraph end, and some line has a height. Text ending in the left
// piece of a row beside an object ends the row with an empty segment in the
// right piece: the last one, starting past the paragraph end, at the height
// of the line before it and right of it. Such lines are the source
// program's breaks and an HWP 5 file holds them as they are; segments that
// describe none are dropped, and a reader lays the paragraph out anew.
bool describes_layout(const model::HwpParagraph& p) {
    if (p.line_segs.empty() || p.line_segs.front().text_start != 0) return false;
    bool height = false;
    for (size_t i = 0; i < p.line_segs.size(); ++i) {
        const model::LineSeg& s = p.line_segs[i];
        if (i > 0 && s.text_start <= p.line_segs[i - 1].text_start) return false;
        const bool ends_row = i > 0 && i + 1 == p.line_segs.size() && s.text_start == p.char_count &&
                              s.vertical_pos == p.line_segs[i - 1].vertical_pos &&
                              s.column_start > p.line_segs[i - 1].column_start;
        if (i > 0 && p.char_count > 0 && s.text_start >= p.char_count && !ends_row) return false;
        height = height || s.line_height != 0;
    }
    return height;
}

struct Counts {
    size_t entries = 0;
    size_t memo_fields = 0;
    size_t section_defs = 0;
    size_t line_segs = 0;
    size_t tables = 0;
    size_t fills = 0;
    size_t members = 0;
    size_t ole = 0;
    size_t charts = 0;
    size_t ole_storages = 0;
};

// A member of a group has no placement of its own in an HWP 5 file (no
// control header): it is read back with the default one.
size_t clear_member_placement(std::vector<model::ShapeObject>& members) {
    size_t cleared = 0;
    for (auto& m : members) {
        if (auto* g = m.get_if<model::GroupShape>()) cleared += clear_member_placement(g->children);
        m.common() = model::CommonObjAttr{};
        ++cleared;
    }
    return cleared;
}

// An OLE object made by another reader has no record bytes of its own, and
// kept bytes may say other than the fields: each gets the bytes the writer
// composes, so that the prepared copy holds what the file will.
size_t fill_ole_records(std::span<model::ShapeObject> shapes) {
    size_t filled = 0;
    for (auto& s : shapes) {
        if (auto* g = s.get_if<model::GroupShape>()) {
            filled += fill_ole_records(g->children);
        } else if (auto* o = s.get_if<model::OleShape>()) {
            model::Bytes bytes = serializer::ole_record_bytes(*o);
            if (bytes == o->raw) continue;
            o->raw = std::move(bytes);
            ++filled;
        }
    }
    return filled;
}

// Calls `f` on each OLE object of the shapes, group members included.
template <typename F>
void for_each_ole(std::span<model::ShapeObject> shapes, const F& f) {
    for (auto& s : shapes) {
        if (auto* g = s.get_if<model::GroupShape>()) for_each_ole(g->children, f);
        else if (auto* o = s.get_if<model::OleShape>()) f(*o);
    }
}

template <typename F>
void for_each_ole(model::HwpDocument& doc, const F& f) {
    auto visit = [&](model::HwpParagraph& p) {
        for (auto& c : p.controls)
            if (auto* shape = c.shape()) for_each_ole(std::span(shape, 1), f);
    };
    for (auto& section : doc.sections) {
        model::for_each_paragraph_deep(section.paragraphs, visit);
        for (auto& mp : section.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, visit);
    }
}

// Item numbers above this hold the chart parts an HWPX reader loads
// (Chart/chartN.xml is item 60000 + N); an HWP 5 file has no such item.
constexpr uint32_t kChartItemBase = 60000;
constexpr uint64_t kChartPartLimit = uint64_t{64} << 20;
constexpr uint64_t kOleDataLimit = uint64_t{256} << 20;

bool is_chart_part(const model::BinDataContent& c) {
    return c.extension == "ooxml_chart" && c.bin_data_id > kChartItemBase;
}

// An HWP 5 file holds the chart of an OLE object in the object's storage,
// as its "OOXMLChartContents" stream. Each chart part an OLE object shows
// becomes such a storage: a new storage entry and item, the objects renamed
// to it and the chart part dropped (no entry of an HWP 5 file could name
// it). A part that cannot be read stays as it is. Returns the parts moved.
size_t store_charts_in_ole_storages(model::HwpDocument& doc) {
    std::set<uint32_t> shown;
    for_each_ole(doc, [&](model::OleShape& o) { shown.insert(o.bin_data_id); });
    uint32_t next = 0;
    for (const auto& e : doc.doc_info.bin_data_list) next = std::max<uint32_t>(next, e.id);
    for (const auto& c : doc.bin_data_contents)
        if (!is_chart_part(c)) next = std::max<uint32_t>(next, c.bin_data_id);
    std::map<uint32_t, uint16_t> renamed;
    std::vector<model::BinDataContent> storages;
    for (const auto& c : doc.bin_data_contents) {
        if (!is_chart_part(c) || !shown.contains(c.bin_data_id) || next + 1 >= kChartItemBase) continue;
        const model::SharedBytes part = c.bin_data_shared_bytes_limited(kChartPartLimit);
        if (!part) continue;
        const platform::CfbStreamInput stream{"OOXMLChartContents", *part};
        auto file = platform::write_compound_file(std::span(&stream, 1));
        if (!file) continue;
        const auto id = static_cast<uint16_t>(++next);
        model::BinDataEntry e;
        e.data_type = model::BinDataType::Storage;
        e.attr = static_cast<uint16_t>(0x0100 | static_cast<uint16_t>(e.data_type));
        e.status = 1;
        e.id = id;
        e.extension = "OLE";
        doc.doc_info.bin_data_list.push_back(std::move(e));
        storages.push_back(model::BinDataContent::in_memory(id, std::move(*file), "OLE"));
        renamed[c.bin_data_id] = id;
    }
    if (renamed.empty()) return 0;
    std::erase_if(doc.bin_data_contents,
                  [&](const model::BinDataContent& c) { return is_chart_part(c) && renamed.contains(c.bin_data_id); });
    for (auto& s : storages) doc.bin_data_contents.push_back(std::move(s));
    for_each_ole(doc, [&](model::OleShape& o) {
        if (auto it = renamed.find(o.bin_data_id); it != renamed.end()) o.bin_data_id = it->second;
    });
    for (auto& section : doc.sections) section.mark_modified();
    doc.doc_info.modified = true;
    return renamed.size();
}

}  // namespace

size_t store_ole_objects_in_storages(model::HwpDocument& doc) {
    std::set<uint32_t> shown;
    for_each_ole(doc, [&](model::OleShape& o) { shown.insert(o.bin_data_id); });
    size_t changed = 0;
    for (auto& e : doc.doc_info.bin_data_list) {
        if (e.data_type != model::BinDataType::Embedding || !shown.contains(e.id)) continue;
        const auto content = std::find_if(doc.bin_data_contents.begin(), doc.bin_data_contents.end(),
                                          [&](const model::BinDataContent& c) { return c.bin_data_id == e.id; });
        if (content == doc.bin_data_contents.end()) continue;
        const model::SharedBytes data = content->bin_data_shared_bytes_limited(kOleDataLimit);
        if (!data) continue;
        if (!parser::holds_ole_compound_file(*data)) continue;
        const bool bare = parser::is_compound_file(*data);
        // The writer puts the length in front of a storage's compound file
        // and a reader takes it off: the item holds the bare file, as read.
        if (!bare) {
            model::Bytes file(data->begin() + 4, data->end());
            *content = model::BinDataContent::in_memory(e.id, std::move(file), content->extension);
        }
        e.data_type = model::BinDataType::Storage;
        e.attr = static_cast<uint16_t>((e.attr & ~0x000Fu) | static_cast<uint16_t>(e.data_type));
        ++changed;
    }
    if (changed > 0) doc.doc_info.modified = true;
    return changed;
}

namespace {

size_t fill_ole_records_counted(std::vector<model::HwpParagraph>& paragraphs) {
    size_t filled = 0;
    model::for_each_paragraph_deep(paragraphs, [&](model::HwpParagraph& p) {
        for (auto& c : p.controls)
            if (auto* shape = c.shape()) filled += fill_ole_records(std::span(shape, 1));
    });
    return filled;
}

size_t clear_group_member_placement_counted(std::vector<model::HwpParagraph>& paragraphs) {
    size_t cleared = 0;
    model::for_each_paragraph_deep(paragraphs, [&](model::HwpParagraph& p) {
        for (auto& c : p.controls)
            if (auto* shape = c.shape())
                if (auto* g = shape->get_if<model::GroupShape>()) cleared += clear_member_placement(g->children);
    });
    return cleared;
}

// Empties the segments of the plain text paragraphs of the lists; with
// `keep_layout`, those whose segments describe a layout keep them.
size_t clear_line_segs_counted(std::vector<model::HwpParagraph>& paragraphs, bool keep_layout) {
    size_t cleared = 0;
    // Lists still to walk; nested lists are pushed as they are found.
    std::vector<std::vector<model::HwpParagraph>*> pending = {&paragraphs};
    while (!pending.empty()) {
        auto* list = pending.back();
        pending.pop_back();
        for (auto& p : *list) {
            if (!p.line_segs.empty() && !p.line_segs_reflowed && has_visible_text(p.text) && !holds_object(p) &&
                !(keep_layout && describes_layout(p))) {
                p.line_segs.clear();
                ++cleared;
            }
            for (auto& c : p.controls) {
                if (auto* t = c.table()) {
                    for (auto& cell : t->cells) pending.push_back(&cell.paragraphs);
                    if (t->caption) pending.push_back(&t->caption->paragraphs);
                } else if (auto* pic = c.picture()) {
                    if (pic->caption) pending.push_back(&pic->caption->paragraphs);
                } else if (auto* hf = c.header_footer()) {
                    pending.push_back(&hf->paragraphs);
                } else if (auto* note = c.note()) {
                    pending.push_back(&note->paragraphs);
                }
            }
        }
    }
    return cleared;
}

size_t fill_table_ctrl_headers_counted(std::vector<model::HwpParagraph>& paragraphs) {
    size_t filled = 0;
    std::vector<std::vector<model::HwpParagraph>*> pending = {&paragraphs};
    while (!pending.empty()) {
        auto* list = pending.back();
        pending.pop_back();
        for (auto& p : *list)
            for (auto& c : p.controls) {
                auto* t = c.table();
                if (!t) continue;
                if (t->raw_ctrl_data.empty()) {
                    // A description too long for its field stays unwritten
                    // here; the writer refuses it with its own message.
                    if (auto bytes = serializer::common_obj_attr_bytes(t->common)) {
                        t->raw_ctrl_data = std::move(*bytes);
                        ++filled;
                    }
                }
                for (auto& cell : t->cells) pending.push_back(&cell.paragraphs);
            }
    }
    return filled;
}

}  // namespace

MemoPositions memo_positions(const std::vector<uint32_t>& memo_ids) {
    MemoPositions map;
    for (size_t i = 0; i < memo_ids.size(); ++i) map[memo_ids[i]] = static_cast<uint32_t>(i + 1);
    return map;
}

void remap_memo_field_numbers(const MemoPositions& positions, model::HwpParagraph& paragraph) {
    for (auto& c : paragraph.controls) {
        model::Field* f = c.field();
        if (!f || !is_memo_field(*f)) continue;
        f->memo_index = model::memo_index(*f);
        if (!f->command.starts_with("MEMO/")) continue;
        const std::string_view rest = std::string_view(f->command).substr(5);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) continue;
        const auto number = parse_memo_number(rest.substr(0, slash));
        if (!number || *number == 65535) continue;
        const auto it = positions.find(*number);
        if (it == positions.end()) continue;
        f->command = fmt::format("MEMO/{}/{}", it->second, rest.substr(slash + 1));
    }
}

void clear_stale_line_segs(std::vector<model::HwpParagraph>& paragraphs) { clear_line_segs_counted(paragraphs, true); }

void clear_plain_line_segs(std::vector<model::HwpParagraph>& paragraphs) { clear_line_segs_counted(paragraphs, false); }

void fill_table_ctrl_headers(std::vector<model::HwpParagraph>& paragraphs) {
    fill_table_ctrl_headers_counted(paragraphs);
}

void insert_section_def_control(model::HwpParagraph& p, const model::SectionDef& def) {
    constexpr uint32_t kSlot = 8;
    // Character positions: those recorded, else running on from the last.
    std::vector<uint32_t> offsets;
    offsets.reserve(p.text.size());
    uint32_t running = 0;
    size_t pos = 0, index = 0;
    while (pos < p.text.size()) {
        const char32_t ch = base::decode_utf8(p.text, pos);
        const uint32_t at = index < p.char_offsets.size() ? p.char_offsets[index] : running;
        running = at + model::paragraph_units(ch);
        offsets.push_back(at + kSlot);
        ++index;
    }
    p.char_offsets = offsets;
    p.char_count = p.char_count > UINT32_MAX - kSlot ? UINT32_MAX : p.char_count + kSlot;
    for (auto& r : p.char_shapes)
        if (r.start != 0) r.start += kSlot;
    for (auto& ls : p.line_segs)
        if (ls.text_start != 0) ls.text_start += kSlot;
    for (auto& t : p.range_tags) {
        t.start += kSlot;
        t.end += kSlot;
    }
    for (auto& f : p.field_ranges) ++f.control_idx;
    if (!p.control_data.empty()) p.control_data.insert(p.control_data.begin(), std::nullopt);
    p.controls.insert(p.controls.begin(), model::Control::make<ControlKind::SectionDef>(def));
    p.control_mask |= 1u << 2;
}

namespace {

bool written_from_model(const model::Section& section, GuideTextTarget target) {
    return target == GuideTextTarget::Hwpx || !section.raw_stream;
}

}  // namespace

bool has_emptied_click_here_fields(const model::HwpDocument& doc, GuideTextTarget target) {
    bool found = false;
    for (const auto& section : doc.sections) {
        if (!written_from_model(section, target)) continue;
        for_each_click_here_guide_paragraph(section.paragraphs, [&](const model::HwpParagraph& p) {
            found = found || emptied_click_here_fields(p) > 0;
        });
        if (found) return true;
    }
    return false;
}

size_t restore_click_here_guide_texts(model::HwpDocument& doc, GuideTextTarget target) {
    size_t filled = 0;
    for (auto& section : doc.sections) {
        if (!written_from_model(section, target)) continue;
        for_each_click_here_guide_paragraph(section.paragraphs,
                                            [&](model::HwpParagraph& p) { filled += restore_click_here_guide_text(p); });
    }
    return filled;
}

std::string prepare_hwpx_for_hwp5(model::HwpDocument& doc) {
    Counts n;
    // 1. Embedded entries in HWP 5 form.
    for (auto& e : doc.doc_info.bin_data_list) {
        if (e.data_type == model::BinDataType::Link) continue;
        const uint16_t attr = static_cast<uint16_t>(0x0100 | static_cast<uint16_t>(e.data_type));
        if (e.attr == attr && e.status == 1 && !e.abs_path && !e.rel_path) continue;
        e.attr = attr;
        e.status = 1;
        e.abs_path.reset();
        e.rel_path.reset();
        e.raw_data.reset();
        ++n.entries;
    }
    if (n.entries > 0) doc.doc_info.modified = true;

    // 2. Memo numbers.
    const MemoPositions positions;  // the model keeps no memo list
    auto remap = [&](model::HwpParagraph& p) {
        for (const auto& c : p.controls)
            if (const auto* f = c.field(); f && is_memo_field(*f)) ++n.memo_fields;
        remap_memo_field_numbers(positions, p);
    };
    for (auto& section : doc.sections) {
        model::for_each_paragraph_deep(section.paragraphs, remap);
        for (auto& mp : section.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, remap);
    }

    // 3. A section definition at the head of every section.
    for (auto& section : doc.sections) {
        if (section.paragraphs.empty()) continue;
        auto& first = section.paragraphs.front();
        bool has = false;
        for (const auto& c : first.controls) has = has || c.kind() == ControlKind::SectionDef;
        if (has) continue;
        insert_section_def_control(first, section.section_def);
        section.mark_modified();
        ++n.section_defs;
    }

    // 4. Line segments and table control headers.
    for (auto& section : doc.sections) {
        n.line_segs += clear_line_segs_counted(section.paragraphs, true);
        n.tables += fill_table_ctrl_headers_counted(section.paragraphs);
        for (auto& mp : section.section_def.master_pages) n.tables += fill_table_ctrl_headers_counted(mp.paragraphs);
    }

    // 5. A border fill of no kind that holds a solid part (an HWPX brush
    // without a face colour) is held by an HWP 5 record only as a solid fill;
    // it draws nothing either way.
    for (auto& bf : doc.doc_info.border_fills) {
        if (bf.fill.fill_type != model::FillType::None || !bf.fill.solid) continue;
        bf.fill.fill_type = model::FillType::Solid;
        bf.raw_data.reset();
        ++n.fills;
    }
    if (n.fills > 0) doc.doc_info.modified = true;

    // 6. Group members lose the placement only a whole object keeps.
    for (auto& section : doc.sections) {
        const size_t before = n.members;
        n.members += clear_group_member_placement_counted(section.paragraphs);
        for (auto& mp : section.section_def.master_pages) n.members += clear_group_member_placement_counted(mp.paragraphs);
        if (n.members != before) section.mark_modified();
    }

    // 7. Charts of OLE objects into OLE storages.
    n.charts = store_charts_in_ole_storages(doc);
    n.ole_storages = store_ole_objects_in_storages(doc);

    // 8. OLE objects without record bytes of their own.
    for (auto& section : doc.sections) {
        const size_t before = n.ole;
        n.ole += fill_ole_records_counted(section.paragraphs);
        for (auto& mp : section.section_def.master_pages) n.ole += fill_ole_records_counted(mp.paragraphs);
        if (n.ole != before) section.mark_modified();
    }
    return fmt::format(
        "bin_data_entries={} memo_fields={} section_defs={} cleared_line_segs={} table_headers={} solid_fills={} "
        "member_placements={} ole_records={} chart_storages={} ole_storages={}",
        n.entries, n.memo_fields, n.section_defs, n.line_segs, n.tables, n.fills, n.members, n.ole, n.charts,
        n.ole_storages);
}

std::string normalize_for_hwp5(model::HwpDocument& doc, bool from_hwpx) {
    if (!from_hwpx) return "source_format != Hwpx";
    return prepare_hwpx_for_hwp5(doc);
}

}  // namespace drel::core
