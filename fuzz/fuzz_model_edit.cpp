// Paragraph editing, the cell grid and item decoding on arbitrary input: a
// paragraph with hostile side lists (disordered offsets, ranges past the
// text, …) goes through a random sequence of edits.
#include <cstdlib>
#include <string>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "model/paragraph.h"
#include "parser/bin_data_loader.h"

using namespace drel::model;

namespace {

// Aborting ends the run as a crash that the fuzzer records, and unlike assert it stays active when
// NDEBUG is set.
void check(bool ok) {
    if (!ok) std::abort();
}

HwpParagraph read_paragraph(drel::base::ByteCursor& c) {
    HwpParagraph p;
    const size_t chars = c.u8() % 24;
    // The characters differ in width: '가' is three UTF-8 bytes and one UTF-16 unit, '😀' four bytes
    // and two units, so byte, character and UTF-16 positions drift apart.
    static constexpr char32_t kChars[] = {U'a', U'\t', U'\n', U'가', U'😀', U' ', U'\u00A0', U'z'};
    for (size_t i = 0; i < chars; ++i) drel::base::append_utf8(p.text, kChars[c.u8() % 8]);
    // Up to 27 offsets against at most 23 characters, unsorted, so the list can be shorter or
    // longer than the text.
    const size_t offsets = c.u8() % 28;
    for (size_t i = 0; i < offsets; ++i) p.char_offsets.push_back(c.u8());
    for (size_t i = c.u8() % 4; i > 0; --i) p.char_shapes.push_back({c.u8(), c.u8()});
    for (size_t i = c.u8() % 3; i > 0; --i) p.line_segs.push_back(LineSeg{c.u8(), 0, int32_t(c.u8()) - 8});
    for (size_t i = c.u8() % 3; i > 0; --i) p.range_tags.push_back({c.u8(), c.u8(), 0});
    for (size_t i = c.u8() % 4; i > 0; --i) {
        const size_t a = c.u8() % 32;
        // Building the end from the start keeps every range ordered, which check_paragraph demands
        // after each edit. With a = 31 and 7 added the end is 38, past the longest text but still
        // valid here.
        p.field_ranges.push_back({a, a + c.u8() % 8, size_t(c.u8() % 6)});
    }
    for (size_t i = c.u8() % 3; i > 0; --i) p.field_end_markers.push_back({size_t(c.u8() % 32), c.u8(), 0, 0});
    for (size_t i = c.u8() % 5; i > 0; --i) {
        if (c.u8() % 2) {
            p.controls.push_back(Control::make<ControlKind::Table>(HwpTable{}));
        } else {
            p.controls.push_back(Control::make<ControlKind::Field>(Field{}));
        }
    }
    for (size_t i = c.u8() % 4; i > 0; --i) p.control_data.push_back(Bytes{c.u8()});
    for (size_t i = c.u8() % 3; i > 0; --i) p.tab_ext.push_back(TabExt{c.u8()});
    p.char_count = c.u8();
    return p;
}

void check_paragraph(const HwpParagraph& p) {
    check(drel::base::is_valid_utf8(p.text));
    for (const FieldRange& f : p.field_ranges) check(f.start_char_idx <= f.end_char_idx);
    check(p.control_char_positions().size() == p.controls.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    drel::base::ByteCursor c(std::span<const uint8_t>(data, size));
    HwpParagraph p = read_paragraph(c);
    for (int step = 0; step < 16 && !c.at_end(); ++step) {
        const size_t at = c.u8() % 40;
        switch (c.u8() % 5) {
            case 0: p.insert_text_at_char(at, c.u8() % 2 ? "x\t😀" : "가"); break;
            case 1: p.insert_text_utf16(at, c.u8(), "ab"); break;
            case 2: (void)p.delete_text_range(at, c.u8() % 8); break;
            case 3: {
                // The tail is checked before it may replace p, because otherwise a broken tail
                // would be dropped unseen whenever the next byte is even.
                HwpParagraph tail = p.split_paragraph_at(at);
                check_paragraph(tail);
                if (c.u8() % 2) p = std::move(tail);
                break;
            }
            default: (void)p.char_shape_id_at(at); break;
        }
        check_paragraph(p);
    }

    HwpTable t;
    // Both sizes span 16 bits, so 65535 by 65535 would ask for over four billion slots; the check
    // after the rebuild holds the grid to its cap.
    t.rows = c.u16();
    t.cols = c.u16();
    for (size_t i = c.u8() % 8; i > 0; --i) {
        HwpCell cell;
        cell.row = c.u16();
        cell.col = c.u16();
        cell.row_span = c.u16();
        cell.col_span = c.u16();
        t.cells.push_back(cell);
    }
    rebuild_cell_grid(t);
    check(t.cell_grid.size() <= kMaxCellGridSlots);

    // The decoder gets whatever the edits and the table left unread, possibly nothing.
    const auto rest = c.bytes(c.remaining());
    (void)drel::parser::decode_bin_data_stream(rest, 1 << 20, true);
    return 0;
}
