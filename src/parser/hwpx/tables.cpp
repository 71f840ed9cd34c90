// hp:tbl: table attributes, placement, margins, zones, caption, rows and
// cells with their paragraphs.
#include <algorithm>
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

// The file's words and the enumerators do not share names: "TABLE" gives CellBreak, while "CELL"
// and "ROW" both give RowBreak. Any other text means None. The enumerator's number later goes
// straight into the low bits of the table's attr.
model::TablePageBreak parse_page_break(std::string_view s) {
    if (s == "TABLE" || s == "TABLE_BREAK") return model::TablePageBreak::CellBreak;
    if (s == "CELL" || s == "CELL_BREAK" || s == "ROW" || s == "ROW_BREAK") return model::TablePageBreak::RowBreak;
    return model::TablePageBreak::None;
}

// Square is the result for any word not listed, an empty one included.
model::TextWrap parse_table_wrap(std::string_view s) {
    if (s == "TOP_AND_BOTTOM") return model::TextWrap::TopAndBottom;
    if (s == "BEHIND_TEXT") return model::TextWrap::BehindText;
    if (s == "IN_FRONT_OF_TEXT") return model::TextWrap::InFrontOfText;
    return model::TextWrap::Square;
}

// Stores the sides as left, right, top, bottom. Sides that are not named keep their value. The
// same order serves cell padding and the table's inner and outer margins.
void read_margins(const XmlEvent& ev, model::Margins16& m) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "left") m[0] = attr_i16(a);
        else if (a.name == "right") m[1] = attr_i16(a);
        else if (a.name == "top") m[2] = attr_i16(a);
        else if (a.name == "bottom") m[3] = attr_i16(a);
    });
}

void read_table_pos(const XmlEvent& ev, model::CommonObjAttr& c) {
    // The same vocabulary as other objects; a table's hp:pos has no
    // hp:offset to compete with.
    model::ShapeComponent scratch;
    // The component and the flag exist just to satisfy the shared function; what it writes to them
    // is dropped on return.
    bool seen = false;
    apply_object_child("pos", ev, c, scratch, seen);
}

model::VertAlign cell_align(std::string_view s) {
    if (s == "CENTER") return model::VertAlign::Center;
    if (s == "BOTTOM") return model::VertAlign::Bottom;
    return model::VertAlign::Top;
}

// `bit` is a mask, not a bit number: with w = 6, clearing 2 leaves 4. The casts are there because
// the bit operators work on int.
void set_bit(uint16_t& w, uint16_t bit, bool on) { w = on ? uint16_t(w | bit) : uint16_t(w & ~bit); }

// Reads one cell up to its closing tc tag. `row` is a provisional position taken from the number
// of finished rows; a cellAddr element replaces it. A cell without a cellSpan covers one row and
// one column.
std::expected<model::HwpCell, model::HwpxError> read_cell(const XmlEvent& start, XmlReader& reader, uint16_t row) {
    model::HwpCell cell;
    cell.row = row;
    cell.col_span = 1;
    cell.row_span = 1;
    // Collects protect (2), header (4) and editable (8). Bit 0 stays free for the margin flag,
    // which is added after the children have been read.
    uint16_t attr = 0;
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "name") {
            // The cell's field name, as a binary file keeps it in the cell's list header.
            if (std::string n = attr_string(a); !n.empty()) cell.name = std::move(n);
        } else if (a.name == "header") {
            // Just the exact text "1" switches the header on. The packed bit and is_header are set
            // together so that they agree.
            bool on = attr_string(a) == "1";
            set_bit(attr, 4, on);
            cell.is_header = on;
        } else if (a.name == "protect") {
            set_bit(attr, 2, attr_string(a) == "1");
        } else if (a.name == "editable") {
            set_bit(attr, 8, attr_string(a) == "1");
        } else if (a.name == "hasMargin") {
            cell.has_margin = attr_bool(a);
        } else if (a.name == "borderFillIDRef") {
            cell.border_fill_id = attr_u16(a);
        }
    });
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("tc: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "tc") break;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        const bool start_tag = ev->kind == XmlEventKind::Start;
        if (start_tag && l == "p") {
            // The paragraph reader takes the shared reader onward from this start tag, and the
            // loop resumes with the event after what it consumed.
            auto p = read_paragraph_xml(*ev, reader);
            if (!p) return std::unexpected(std::move(p.error()));
            cell.paragraphs.push_back(std::move(p->first));
        } else if (start_tag && (l == "tcPr" || l == "cellPr")) {
            // A border fill given here replaces the one from the tc element, as it is read later.
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "borderFillIDRef") cell.border_fill_id = attr_u16(a);
                else if (a.name == "textDirection") cell.text_direction = attr_string(a) == "VERTICAL" ? 1 : 0;
                else if (a.name == "vAlign") cell.vertical_align = cell_align(attr_string(a));
            });
        } else if (start_tag && l == "subList") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // tcPr or cellPr may set the alignment and direction as well; the element that
                // comes later in the file wins.
                if (a.name == "vertAlign") cell.vertical_align = cell_align(attr_string(a));
                else if (a.name == "textDirection") {
                    std::string v = attr_string(a);
                    cell.text_direction = (v == "VERTICAL" || v == "VERTICALALL") ? 1 : 0;
                }
            });
        } else if (l == "cellSz") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "width") cell.width = attr_u32(a);
                else if (a.name == "height") cell.height = attr_u32(a);
            });
        } else if (l == "cellSpan") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // A span of 0 is raised to 1, so the cell always covers its own position and row +
                // span in the table reader reaches past the cell's row.
                if (a.name == "colSpan") cell.col_span = std::max<uint16_t>(1, attr_u16(a));
                else if (a.name == "rowSpan") cell.row_span = std::max<uint16_t>(1, attr_u16(a));
            });
        } else if (l == "cellAddr") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // An explicit address overrides the counted row. It is not checked against the
                // table's size here; the table reader adjusts the grid afterwards.
                if (a.name == "colAddr") cell.col = attr_u16(a);
                else if (a.name == "rowAddr") cell.row = attr_u16(a);
            });
        } else if (l == "cellMargin") {
            read_margins(*ev, cell.padding);
        }
    }
    // Gives an empty cell one paragraph, so code using the result can rely on the list not being
    // empty.
    if (cell.paragraphs.empty()) cell.paragraphs.push_back(model::new_empty_paragraph());
    // The list flags as the binary form keeps them: bit 0 margins of its
    // own, bits 1-3 protect, header, editable.
    cell.list_flags = static_cast<uint16_t>(attr | (cell.has_margin ? 1u : 0u));
    return cell;
}

}  // namespace

// Reads attributes and children first and settles the dimensions at the end, since cells may
// contradict the stated counts. The closing steps depend on their order: cut surplus rows, grow to
// the cells, count cells per row, then rebuild the grid.
std::expected<model::HwpTable, model::HwpxError> read_table_xml(const XmlEvent& start, XmlReader& reader) {
    model::HwpTable t;
    t.common = default_common();
    bool no_adjust = false;
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "id" || a.name == "instid") t.common.instance_id = attr_u32(a);
        else if (a.name == "zOrder") t.common.z_order = attr_i32(a);
        else if (a.name == "rowCnt") t.rows = attr_u16(a);
        else if (a.name == "colCnt") t.cols = attr_u16(a);
        else if (a.name == "textWrap") t.common.text_wrap = parse_table_wrap(attr_string(a));
        else if (a.name == "textFlow") t.common.text_flow = parse_text_flow(attr_string(a));
        else if (a.name == "numberingType") apply_numbering_type(t.common, attr_string(a));
        else if (a.name == "pageBreak") t.page_break = parse_page_break(attr_string(a));
        else if (a.name == "repeatHeader") t.repeat_header = attr_string(a) == "1";
        else if (a.name == "cellSpacing") t.cell_spacing = attr_i16(a);
        else if (a.name == "borderFillIDRef") t.border_fill_id = attr_u16(a);
        else if (a.name == "noAdjust") no_adjust = attr_string(a) == "1";
    });

    // Counts closed rows, which is also the zero-based index of the row being read: cells of the
    // first row see 0 because its end tag has not come yet.
    uint32_t rows_closed = 0;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("table: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "tbl") break;
            if (l == "tr") ++rows_closed;
            continue;
        }
        if (ev->kind == XmlEventKind::Start) {
            if (l == "tc") {
                // The count is capped before it is narrowed; otherwise row 65536 would wrap round
                // to 0.
                auto cell = read_cell(*ev, reader, static_cast<uint16_t>(std::min<uint32_t>(rows_closed, 0xFFFF)));
                if (!cell) return std::unexpected(std::move(cell.error()));
                t.cells.push_back(std::move(*cell));
            } else if (l == "caption") {
                auto cap = read_caption(*ev, reader);
                if (!cap) return std::unexpected(std::move(cap.error()));
                t.caption = std::move(*cap);
            }
            // Other start tags, such as tr, are simply entered: the next events bring their cells
            // to this same loop.
            continue;
        }
        if (ev->kind != XmlEventKind::Empty) continue;
        if (l == "sz") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "width") t.common.width = attr_u32(a);
                else if (a.name == "height") t.common.height = attr_u32(a);
                else if (a.name == "protect") model::set_object_protects_size(t.common, attr_bool(a));
            });
        } else if (l == "pos") {
            read_table_pos(*ev, t.common);
        } else if (l == "outMargin") {
            read_margins(*ev, t.outer_margin);
        } else if (l == "inMargin") {
            read_margins(*ev, t.padding);
        } else if (l == "cellzone") {
            model::CellZone z;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "startRowAddr") z.start_row = attr_u16(a);
                else if (a.name == "startColAddr") z.start_col = attr_u16(a);
                else if (a.name == "endRowAddr") z.end_row = attr_u16(a);
                else if (a.name == "endColAddr") z.end_col = attr_u16(a);
                else if (a.name == "borderFillIDRef") z.border_fill_id = attr_u16(a);
            });
            // Zones are kept in file order with their addresses as stated, without a check against
            // the grid.
            t.zones.push_back(z);
        }
    }

    // A row count past every row the table holds (its rows and the rows its
    // cells reach) counts rows that are not there: it is cut to those.
    uint32_t rows_held = rows_closed;
    // With two closed rows and a cell at row 1 spanning 3, the table holds 1 + 3 = 4 rows. A
    // stated count of 10 is then cut to 4, while a count of 3 is left for the growing step below.
    // The sum is formed in 32 bits so that it cannot wrap.
    for (const auto& c : t.cells)
        rows_held = std::max<uint32_t>(rows_held, uint32_t(c.row) + std::max<uint16_t>(c.row_span, 1));
    // The cast loses nothing, because rows_held is below a 16-bit count here.
    if (t.rows > rows_held) t.rows = static_cast<uint16_t>(rows_held);
    // A cell whose address lies past the counts is kept: the grid grows to it.
    model::fit_table_to_cells(t);
    // Cells per row, counted in one pass over the cells.
    t.row_sizes.assign(t.rows, 0);
    // A cell counts in the row where it starts, not in the others it spans. The row test protects
    // the index, and the count stops at 0xFFFF instead of wrapping.
    for (const auto& c : t.cells)
        if (c.row < t.rows && t.row_sizes[c.row] < 0xFFFF) ++t.row_sizes[c.row];
    // The outer margins are copied into the common attributes as well. A negative value keeps its
    // bit pattern, so -1 becomes 65535.
    for (size_t i = 0; i < 4; ++i) t.common.margins[i] = static_cast<uint16_t>(t.outer_margin[i]);
    // The page break number fills the low bits, 4 marks a repeated header and 8 no adjustment.
    // With both flags set, 12 is added to the page break number.
    t.attr = static_cast<uint32_t>(t.page_break) + (t.repeat_header ? 4u : 0u) + (no_adjust ? 8u : 0u);
    // Comes last because the cell list and the row and column counts must be final before the grid
    // is built from them.
    model::rebuild_cell_grid(t);
    return t;
}

}  // namespace drel::hwpx
