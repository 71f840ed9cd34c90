/*
 * Reads one list of paragraphs from the cursor, header by header, until a header with no
 * characters ends it. Each paragraph's line records and character shape flags come first, then its
 * text, which goes slot by slot into a reused ParaBuilder. Special codes there add characters,
 * positions or controls, and boxes, captions and notes call back into the list reader for their
 * own lists. The builder's slot-to-position map then turns slot numbers into text positions for
 * shape runs and line segments. Line state and page numbers carry from one paragraph to the next,
 * and table moves and single-line marking wait for the end of the list.
 */
#include "parser/hwp3/paragraphs.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/utf.h"
#include "base/warnings.h"
#include "model/control.h"
#include "parser/hwp3/boxes.h"
#include "parser/hwp3/drawings.h"
#include "parser/hwp3/johab.h"
#include "parser/hwp3/line_segments.h"

namespace drel::hwp3 {

namespace {

// The object replacement character. It takes one position in the text for objects such as pictures
// and equations; tables, headers and notes add none, so placeholders can't be matched to controls
// by counting.
constexpr char32_t kObjectPlaceholder = 0xFFFC;

// A table stored with the paragraph after the one where its page starts:
// the page index of its paragraph and of its start.
struct TableMove {
    // Index in the finished list. The box reader doesn't know it and leaves 0; the list reader
    // fills it in before storing the move.
    size_t paragraph = 0;
    // Index the table gets among its paragraph's controls. Only a table at index 0 is moved.
    size_t control = 0;
    uint16_t holder_page = 0;
    uint16_t start_page = 0;
};

// Moves each table back to the nearest earlier paragraph on the page where
// it starts, newest first; a move whose conditions fail is skipped.
void apply_table_moves(std::vector<model::HwpParagraph>& paras, const std::vector<uint16_t>& pages,
                       const std::vector<TableMove>& moves) {
    // Going backwards matters because a move adds a control to its target. If that target has a
    // move of its own still pending, it then holds two controls and its move is skipped by the
    // size test below.
    for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
        // `pages` has one entry per paragraph, so the bound on `paras` covers both. The page
        // worked out from the line segments must agree with the one the box record names, or the
        // table stays.
        if (m->paragraph >= paras.size() || m->control != 0 || pages[m->paragraph] != m->holder_page) continue;
        model::HwpParagraph& from = paras[m->paragraph];
        if (from.controls.size() != 1 || !from.controls[0].table()) continue;
        // The table's 8 positions must come before the first character, since 8 is about to be
        // taken from each offset. Offsets 8, 9 become 0, 1; a character ahead of the table has
        // offset 0 and blocks the move.
        if (std::any_of(from.char_offsets.begin(), from.char_offsets.end(), [](uint32_t v) { return v < 8; })) continue;
        // `target` is one past the candidate, so 0 means that no paragraph was found. With pages
        // 0, 0, 1 and a table in paragraph 2 that starts on page 0, it stays 2 and the table goes
        // to paragraph 1.
        size_t target = m->paragraph;
        while (target > 0 && pages[target - 1] != m->start_page) --target;
        if (target == 0) continue;
        model::HwpParagraph& to = paras[target - 1];
        model::Control table = std::move(from.controls.vec()[0]);
        from.controls.vec().clear();
        from.control_data.vec().clear();
        // Stops at 0 rather than wrapping, because the base shape run and the first line segment
        // start at 0, before the removed positions.
        auto less8 = [](uint32_t v) { return v >= 8 ? v - 8 : 0u; };
        std::vector<uint32_t> offsets = from.char_offsets.to_vector();
        for (auto& v : offsets) v = less8(v);
        from.char_offsets = offsets;
        for (auto& r : from.char_shapes) r.start = less8(r.start);
        for (auto& seg : from.line_segs) seg.text_start = less8(seg.text_start);
        for (auto& tag : from.range_tags) {
            tag.start = less8(tag.start);
            tag.end = less8(tag.end);
        }
        from.char_count = less8(from.char_count);
        // Brings the data list to the length of the controls before both grow by one, so that
        // entry i of one still belongs to entry i of the other.
        to.control_data.vec().resize(to.controls.size());
        to.controls.push_back(std::move(table));
        to.control_data.push_back(std::nullopt);
        // The table takes 8 positions in its new paragraph too. It is appended after the existing
        // controls, so the offsets there don't change; the count stops at the 32-bit maximum.
        to.char_count = to.char_count > 0xFFFFFFFF - 8 ? 0xFFFFFFFF : to.char_count + 8;
    }
}

// One paragraph while its text is read. One builder serves every paragraph
// of a list, so its buffers are allocated once per list, not per paragraph.
struct ParaBuilder {
    std::string text;
    std::vector<uint32_t> offsets;   // UTF-16 position of each character
    std::vector<uint32_t> slot_pos;  // position at which each slot's code starts
    // Kept by slot because the shapes are read before the text, when positions aren't known yet.
    // `slot_pos` converts them once the text is read.
    std::vector<std::pair<uint32_t, uint32_t>> runs;  // (slot, char shape id)
    std::vector<model::Control> controls;
    std::vector<TableMove> moves;  // tables of this paragraph stored a page late
    std::optional<std::vector<model::CharShapeRef>> own_runs;  // by position, replacing `runs`
    // Position of the next character. It runs apart from the text's length: a tab is one character
    // but 8 positions, and a table is 8 positions with no character.
    uint32_t pos = 0;

    // Must run before each paragraph's flags and text are read. Clearing keeps the buffers' room,
    // and the controls cleared here have already been moved into the previous paragraph.
    void reset(uint16_t count) {
        text.clear();
        text.reserve(size_t{count} * 4);  // at most 4 UTF-8 bytes per slot but hypertext
        offsets.clear();
        offsets.reserve(count);
        // One entry for each slot, so any slot below the count can be looked up even if the text
        // reader never sets it.
        slot_pos.assign(count, 0);
        runs.clear();
        controls.clear();
        moves.clear();
        own_runs.reset();
        pos = 0;
    }
    // Records the offset before advancing, one entry per character and not per byte. `advance` is
    // independent of the encoded length: U+2550 is written as the three bytes E2 95 90 but can
    // advance by 1.
    void append(char32_t ch, uint32_t advance) {
        offsets.push_back(pos);
        if (ch < 0x80) {
            text.push_back(static_cast<char>(ch));
        } else if (ch < 0x800) {
            const char b[] = {char(0xC0 | ch >> 6), char(0x80 | (ch & 0x3F))};
            text.append(b, 2);
        } else if (ch < 0x10000) {
            const char b[] = {char(0xE0 | ch >> 12), char(0x80 | ((ch >> 6) & 0x3F)), char(0x80 | (ch & 0x3F))};
            text.append(b, 3);
        } else {
            base::append_utf8(text, ch);
        }
        pos += advance;
    }
    // Positions are UTF-16 units, so a character from 0x10000 up counts as a surrogate pair.
    void append_char(char32_t ch) { append(ch, ch >= 0x10000 ? 2 : 1); }
    void placeholder() { append(kObjectPlaceholder, 1); }
    void push(model::Control c) { controls.push_back(std::move(c)); }
    // Adds the control only. A caller that wants it to show in the text must also add a
    // placeholder or advance `pos`.
    void push_unknown(uint32_t id) {
        push(model::Control::make<model::ControlKind::Unknown>(model::UnknownControl::of(id)));
    }
};

// A cross reference carries at most this much data; the data of a longer
// one is skipped.
constexpr uint32_t kMaxCrossRefData = 999'999;

Hwp3Error nesting_error() {
    return Hwp3Error{Hwp3Error::ParseError{"Paragraph list nesting exceeds 32 levels"}};
}

bool is_digit(uint16_t v) { return v >= '0' && v <= '9'; }

// The texts of a list's paragraphs, a line feed between two.
std::string joined_text(const std::vector<model::HwpParagraph>& paras) {
    // The separator goes before each paragraph but the first, so empty paragraphs keep their line:
    // "a", "", "b" gives "a\n\nb". Nothing is trimmed, unlike in script_text.
    std::string out;
    for (size_t i = 0; i < paras.size(); ++i) {
        if (i) out.push_back('\n');
        out += paras[i].text;
    }
    return out;
}

// The texts of a list's paragraphs, each followed by a line feed, trimmed.
std::string script_text(const std::vector<model::HwpParagraph>& paras) {
    std::string out;
    for (const auto& p : paras) {
        out += p.text;
        out.push_back('\n');
    }
    return std::string(base::trim_unicode_white_space(out));
}

// The text box of a box of kind 1: a rectangle holding the first cell.
model::Control text_box_control(const model::HwpTable& t, const model::BorderFill* fill) {
    model::RectangleShape r;
    r.common = t.common;
    auto& comp = r.drawing.component;
    comp.ctrl_id = model::make_ctrl_id("$rec");
    comp.org_width = comp.cur_width = t.common.width;
    comp.org_height = comp.cur_height = t.common.height;
    // Signed copies of the size for the corner coordinates, which run clockwise from the top left.
    const auto w = static_cast<int32_t>(t.common.width), h = static_cast<int32_t>(t.common.height);
    r.x = {0, w, w, 0};
    r.y = {0, 0, h, h};
    // Just the first cell is used; a box with more cells loses the others here. A cell with no
    // paragraphs leaves the rectangle without a text box.
    if (!t.cells.empty()) {
        const model::HwpCell& cell = t.cells.front();
        model::DrawText text;
        text.paragraphs = cell.paragraphs;
        text.margins = cell.padding;
        text.vert_align = cell.vertical_align;
        if (!text.paragraphs.empty()) r.drawing.text_box = std::move(text);
    }
    // One border stands for the whole outline: the first one's colour and width are used for all
    // four sides.
    if (fill) {
        r.drawing.fill = fill->fill;
        r.drawing.line.color = fill->borders[0].color;
        r.drawing.line.width = fill->borders[0].width;
    }
    r.drawing.caption = t.caption;
    model::ShapeObject shape{std::move(r)};
    return model::Control::make<model::ControlKind::Shape>(std::move(shape));
}

// Code 10: a box (table, text box, equation, button or hypertext).
Status read_box(Cursor& c, ListContext& ctx, ParaBuilder& p) {
    // The stream holds the box record, one block of all cell records, a paragraph list per cell,
    // then the caption list. All of it is read before the kind is looked at, so the cursor ends
    // past the box whichever control it becomes.
    auto rec_read = c.bytes(kBoxRecordSize);
    if (!rec_read) return std::unexpected(rec_read.error());
    const auto rec = *rec_read;
    // This bit outranks `kind`: a box with it set becomes a link whatever its kind says.
    const bool hypertext = rec[14] & 0x10;
    const uint16_t kind = field<uint16_t>(rec, 78);
    const uint16_t cell_count = field<uint16_t>(rec, 80);
    auto cells = c.counted_bytes(uint64_t{cell_count} * kCellRecordSize);
    if (!cells) return std::unexpected(cells.error());

    model::HwpTable t;
    t.common = box_placement(rec);
    t.raw_ctrl_data = raw_object_attr(t.common);
    for (size_t k = 0; k < 4; ++k) {
        t.outer_margin[k] = static_cast<int16_t>(t.common.margins[k]);
        t.padding[k] = static_cast<int16_t>(uint32_t{field<uint16_t>(rec, 34 + 2 * k)} * 4);
    }
    BoxGrid grid = box_grid(*cells, cell_count);
    t.rows = grid.rows;
    t.cols = grid.cols;
    t.cells.reserve(cell_count);
    for (uint16_t i = 0; i < cell_count; ++i) {
        // Record i belongs to the i-th list in the stream and to entry i of the grid, so the cells
        // must be read in this order.
        const auto cr = cells->subspan(size_t{i} * kCellRecordSize, kCellRecordSize);
        // Equal border fills are shared: one per cell would run the 16-bit ids out.
        auto fill_id = ctx.lists.shared_border_fill(cell_border_fill(cr));
        if (!fill_id) return std::unexpected(fill_id.error());
        auto paras = parse_nested_hwp3_paragraphs(c, ctx);
        if (!paras) return std::unexpected(paras.error());
        model::HwpCell cell;
        cell.paragraphs = std::move(*paras);
        cell.col = grid.cells[i].col;
        cell.row = grid.cells[i].row;
        cell.col_span = grid.cells[i].col_span;
        cell.row_span = grid.cells[i].row_span;
        // Stored sizes are multiplied by 4 for the model. Widening first leaves room for the
        // largest value, 65535 × 4 = 262140, which 16 bits can't hold.
        cell.width = uint32_t{field<uint16_t>(cr, 8)} * 4;
        cell.height = uint32_t{field<uint16_t>(cr, 10)} * 4;
        cell.padding = t.padding;
        cell.border_fill_id = *fill_id;
        cell.vertical_align = cr[19] == 1   ? model::VertAlign::Center
                              : cr[19] == 2 ? model::VertAlign::Bottom
                                            : model::VertAlign::Top;
        t.cells.push_back(std::move(cell));
    }
    model::rebuild_cell_grid(t);
    // Counts the cells that start in each row; a cell spanning rows 0 and 1 counts for row 0
    // alone. The count stops at 0xFFFF.
    t.row_sizes.assign(t.rows, 0);
    for (const auto& cell : t.cells)
        if (cell.row < t.rows && t.row_sizes[cell.row] < 0xFFFF) ++t.row_sizes[cell.row];

    // The caption list follows the last cell's list and must be read even for kinds that don't use
    // it, or the next code would be read from the middle of it.
    auto caption_paras = parse_nested_hwp3_paragraphs(c, ctx);
    if (!caption_paras) return std::unexpected(caption_paras.error());
    model::Caption caption;
    caption.paragraphs = std::move(*caption_paras);
    caption.direction = caption_side(field<uint16_t>(rec, 70));
    caption.width = uint32_t{field<uint16_t>(rec, 46)} * 4;
    t.caption = std::move(caption);

    // Stands in for the first cell of a box without cells, so the link, equation and button
    // branches read an empty text instead of a missing cell.
    static const std::vector<model::HwpParagraph> kNone;
    const auto& first_cell = t.cells.empty() ? kNone : t.cells.front().paragraphs;
    const model::BorderFill* first_fill = nullptr;
    // Border fill ids start at 1, so id 1 is entry 0. The pointer is taken only after the cell and
    // caption lists are read, because nested lists can add fills to this vector; nothing below
    // adds any while it is in use.
    if (!t.cells.empty()) first_fill = &ctx.lists.info.border_fills[t.cells.front().border_fill_id - 1];
    if (hypertext) {
        const std::string linked = joined_text(first_cell);
        // The linked text goes into the paragraph as ordinary characters without a placeholder,
        // and decode_utf8 moves `at` on. The text can be far longer than the slots the code
        // covers, which is why the builder's reserved room doesn't count it.
        for (size_t at = 0; at < linked.size();) p.append_char(base::decode_utf8(linked, at));
        auto link = model::Hyperlink{};
        link.text = linked;
        p.push(model::Control::make<model::ControlKind::Hyperlink>(std::move(link)));
        return {};
    }
    switch (kind) {
        case 1:
            p.placeholder();
            p.push(text_box_control(t, first_fill));
            return {};
        case 2: {
            model::Equation eq;
            eq.script = script_text(first_cell);
            eq.font_size = field<uint16_t>(rec, 76);
            p.placeholder();
            p.push(model::Control::make<model::ControlKind::Equation>(std::move(eq)));
            return {};
        }
        case 3: {
            model::FormObject button;
            button.form_type = model::FormType::PushButton;
            button.name = script_text(first_cell);
            button.caption = button.name;
            // Other fill types leave the button's colour at its default.
            if (first_fill && first_fill->fill.fill_type == model::FillType::Solid && first_fill->fill.solid)
                button.back_color = first_fill->fill.solid->background_color;
            p.placeholder();
            p.push(model::Control::make<model::ControlKind::FormObject>(std::move(button)));
            return {};
        }
        default: break;
    }
    const uint16_t holder_page = field<uint16_t>(rec, 66), start_page = field<uint16_t>(rec, 68);
    // Only noted here, as later paragraphs and pages are still unknown. The index is the current
    // number of controls, so this must come before the table is pushed.
    if (!t.common.treat_as_char && rec[8] >= 3 && start_page < holder_page)
        p.moves.push_back(TableMove{0, p.controls.size(), holder_page, start_page});
    // Text after a leading table therefore starts at offset 8, which is what the table moves test
    // for and take away again.
    p.pos += 8;  // a table takes its slot without a character
    p.push(model::Control::make<model::ControlKind::Table>(std::move(t)));
    return {};
}

// A caption list read into a caption with the side and width of a box or
// picture record.
Result<model::Caption> read_caption(Cursor& c, ListContext& ctx, std::span<const uint8_t> rec) {
    auto paras = parse_nested_hwp3_paragraphs(c, ctx);
    if (!paras) return std::unexpected(paras.error());
    model::Caption caption;
    caption.paragraphs = std::move(*paras);
    caption.direction = caption_side(field<uint16_t>(rec, 70));
    caption.width = uint32_t{field<uint16_t>(rec, 46)} * 4;
    return caption;
}

// A fixed text field as UTF-8, invalid sequences replaced.
std::string name_field(std::span<const uint8_t> bytes) { return base::utf8_lossy(decode_johab_field(bytes)); }

// A page-number paragraph (a new number and a page number position) of at
// most six visible characters gets its rules drawn around the text.
void decorate_page_number(ParaBuilder& p, uint16_t count, uint32_t base_shape) {
    // Needs both controls in the same paragraph, so it must run after the text is read and before
    // the builder is copied into the paragraph.
    bool new_number = false, position = false;
    for (const auto& c : p.controls) {
        new_number |= c.kind() == model::ControlKind::NewNumber;
        position |= c.kind() == model::ControlKind::PageNumberPos;
    }
    if (!new_number || !position) return;
    std::u32string visible;
    for (size_t at = 0; at < p.text.size();) {
        const char32_t ch = base::decode_utf8(p.text, at);
        // White space and placeholders don't count towards the six. A seventh visible character
        // returns before anything has been changed.
        if (ch != kObjectPlaceholder && !base::is_unicode_white_space(ch)) visible.push_back(ch);
        if (visible.size() > 6) return;
    }
    // Takes the first run that starts neither at the first slot nor at the last one: with 10
    // slots, one at slots 1 to 8.
    std::optional<uint32_t> shape;
    for (const auto& [slot, id] : p.runs)
        if (slot >= 1 && slot + 2 <= count) {
            shape = id;
            break;
        }
    // The line is rebuilt from position 0, so positions that the controls took in the old text are
    // gone. The controls themselves stay.
    p.text.clear();
    p.offsets.clear();
    p.pos = 0;
    auto rule = [&](int n) {
        for (int i = 0; i < n; ++i) p.append(U'\u2550', 1);
    };
    rule(20);
    p.append(U'\u25A0', 1);
    p.append(U' ', 1);
    for (char32_t ch : visible) p.append(ch, 1);
    p.append(U' ', 1);
    p.append(U'\u25A0', 1);
    rule(22);
    // The old map points into the discarded text. Slot i now simply means position i, which the
    // line segments are built from.
    for (uint32_t i = 0; i < p.slot_pos.size(); ++i) p.slot_pos[i] = i;
    // Set even when no shape was found, so the stored runs are dropped either way and the base
    // shape then covers the line.
    p.own_runs.emplace();
    if (shape) {
        // 20 rules, a square and a space put the text at 22. With 3 visible characters it fills 22
        // to 24, the space after it is 25, and the base shape returns at 3 + 23 = 26, the closing
        // square.
        p.own_runs->push_back(model::CharShapeRef{22, *shape});
        p.own_runs->push_back(model::CharShapeRef{static_cast<uint32_t>(visible.size() + 23), base_shape});
    }
}

// Code 11: a picture or drawing with its caption.
Status read_picture(Cursor& c, ListContext& ctx, ParaBuilder& p) {
    auto rec_read = c.bytes(348);
    if (!rec_read) return std::unexpected(rec_read.error());
    const auto rec = *rec_read;
    auto extra = c.counted_bytes(field<uint32_t>(rec, 0));
    if (!extra) return std::unexpected(extra.error());
    const uint8_t kind = rec[74];
    std::optional<model::Picture> picture;
    std::optional<model::ShapeObject> drawing;
    if (kind == 3) {
        // The drawing is parsed from a cursor over its own data. If that fails, the main cursor is
        // already past the data, so a warning is enough and reading goes on with the caption.
        Cursor data(*extra);
        if (auto read = parse_hwp3_drawing(data, ctx)) {
            drawing = std::move(*read);
            // The placement comes from the picture record and replaces what the drawing tree gave.
            drawing->common() = picture_placement(rec);
        } else {
            base::warn("Failed to parse drawing object tree: " + model::to_string(read.error()));
        }
    }
    if (kind <= 2) {
        picture.emplace();
        picture->common = picture_placement(rec);
        const std::string name = name_field(rec.subspan(83, 256));
        // A picture without a name keeps its default data id.
        if (!name.empty()) picture->bin_data_id = ctx.pictures.id_of(name);
        const auto w = static_cast<int32_t>(picture->common.width), h = static_cast<int32_t>(picture->common.height);
        auto& comp = picture->component;
        comp.ctrl_id = model::make_ctrl_id("$pic");
        comp.org_width = comp.cur_width = picture->common.width;
        comp.org_height = comp.cur_height = picture->common.height;
        // Corners clockwise from the top left. The crop below spans the same size, so the whole
        // picture shows.
        picture->image_rect = {model::Point{0, 0}, {w, 0}, {w, h}, {0, h}};
        picture->crop = {0, 0, w, h};
        picture->dim_width = picture->common.width;
        picture->dim_height = picture->common.height;
        for (size_t k = 0; k < 4; ++k)
            picture->inner_margins[k] = static_cast<int16_t>(uint32_t{field<uint16_t>(rec, 26 + 2 * k)} * 4);
    }
    // Read for each kind, since the list is in the stream even when nothing can hold it.
    auto caption = read_caption(c, ctx, rec);
    if (!caption) return std::unexpected(caption.error());
    p.placeholder();
    if (picture) {
        picture->caption = std::move(*caption);
        p.push(model::Control::make<model::ControlKind::Picture>(std::move(*picture)));
    } else if (drawing) {
        // A group holds its caption itself, other shapes in their drawing part.
        if (auto* g = drawing->get_if<model::GroupShape>())
            g->caption = std::move(*caption);
        else if (auto* d = drawing->drawing())
            d->caption = std::move(*caption);
        p.push(model::Control::make<model::ControlKind::Shape>(std::move(*drawing)));
    } else {
        // Reached for a kind above 3 or a drawing that failed to parse. The object keeps its place
        // in the text but its caption is dropped.
        p.push_unknown(0);
    }
    return {};
}

// Code 14: a line drawing.
void read_line(std::span<const uint8_t> rec, ParaBuilder& p) {
    // `rec` is the code's 90 data bytes without the first 6, so 84 bytes; the last field, at 82,
    // ends exactly there.
    model::LineShape line;
    line.common = line_placement(rec);
    auto& comp = line.drawing.component;
    comp.ctrl_id = model::make_ctrl_id("$lin");
    comp.org_width = comp.cur_width = line.common.width;
    comp.org_height = comp.cur_height = line.common.height;
    // Line ends are signed and widened before scaling, so -10 becomes -40.
    line.start = {int32_t{field<int16_t>(rec, 70)} * 4, int32_t{field<int16_t>(rec, 72)} * 4};
    line.end = {int32_t{field<int16_t>(rec, 74)} * 4, int32_t{field<int16_t>(rec, 76)} * 4};
    line.drawing.line.width = int32_t{field<uint16_t>(rec, 78)} * 4;
    line.drawing.line.attr = field<uint16_t>(rec, 82);
    // Shade in percent; 0 or a value above 100 leaves the line's fill as it is.
    if (const uint16_t v = field<uint16_t>(rec, 80); v >= 1 && v <= 100) {
        // Integer form of 255 - 255 × v / 100. For v = 50: 12750 >> 2 is 3187, times 5243 and
        // shifted by 17 is 127, and the XOR turns it into 128. For v = 100 the result is 0, black.
        // The product below copies the grey into all three colour bytes.
        const uint32_t g = ((((255u * v) >> 2) * 5243u) >> 17) ^ 0xFFu;
        line.drawing.fill.fill_type = model::FillType::Solid;
        line.drawing.fill.solid = model::SolidFill{g * 0x010101u, 0, 0};
    }
    p.placeholder();
    p.push(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(line)}));
}

// Code 20: the page number's place and decoration.
model::PageNumberPos page_number_pos(uint16_t format, uint16_t where) {
    model::PageNumberPos pos;
    pos.format = static_cast<uint8_t>(format);
    // Values 3 to 5 repeat the places of 0 to 2 and add dashes around the number; anything larger
    // gets place 0 without dashes.
    static constexpr uint8_t kPlace[] = {0, 2, 3, 0, 2, 3};
    pos.position = where <= 5 ? kPlace[where] : 0;
    if (where >= 3 && where <= 5) pos.dash_char = U'-';
    return pos;
}

// Adds no text. Callers put in the placeholder themselves, most of them before the field.
void push_field(ParaBuilder& p, model::FieldType type, std::string command, uint32_t id = 0) {
    model::Field f;
    f.field_type = type;
    f.command = std::move(command);
    f.id = id;
    p.push(model::Control::make<model::ControlKind::Field>(std::move(f)));
}

// The field of a cross reference from its n data bytes (fields beyond the
// data are empty or 0).
void push_cross_ref(ParaBuilder& p, std::span<const uint8_t> d) {
    // Layout: kind at 0, target at 1 to 37, reference number at 38, content length at 40, content
    // from 46. Each field is read only if the data reaches its end.
    const uint8_t kind = d.empty() ? 0 : d[0];
    const std::string target = d.size() >= 38 ? name_field(d.subspan(1, 37)) : std::string();
    const uint16_t ref = d.size() >= 40 ? field<uint16_t>(d, 38) : 0;
    const uint16_t length = d.size() >= 42 ? field<uint16_t>(d, 40) : 0;
    // The length is cut to what the data holds: 60 bytes with a stated length of 100 give 14 bytes
    // of content.
    const std::string content =
        d.size() >= 47 ? name_field(d.subspan(46, std::min<size_t>(length, d.size() - 46))) : std::string();
    // Kind 0 names just the target; the reference number still goes into the field's id.
    std::string command = kind ? fmt::format("Ref:{},Target:{},Content:{}", ref, target, content) : "Target:" + target;
    push_field(p, model::FieldType::CrossRef, std::move(command), ref);
}

// Bytes that follow special code c when their number is fixed (0 where it
// is not: codes 5, 10, 11, 15-17 and 29 carry lengths or lists).
constexpr uint8_t kFixedData[32] = {0, 6,  6,  6, 6, 0, 40, 82, 94, 6, 0, 0, 6, 0, 90, 0,
                                    0, 0,  6,  6, 6, 6, 22, 8,  4,  4, 244, 6, 62, 0, 2, 2};

// Reads the data of special code `code` (its first two bytes already read)
// and adds what it stands for to the paragraph.
Status read_special(uint16_t code, Cursor& c, ListContext& ctx, ParaBuilder& p) {
    // `code` indexes a table of 32. The text reader passes only codes below 32, and neither 0 nor
    // 13.
    if (const uint8_t n = kFixedData[code]) {
        auto d = c.bytes(n);
        if (!d) return std::unexpected(d.error());
        switch (code) {
            case 1: {
                const uint16_t a = field<uint16_t>(*d, 2), b = field<uint16_t>(*d, 4);
                // Leaving the switch here makes the code an unknown object, but only when neither
                // value is a digit. One digit is enough for text: 0 and '7' give "7".
                if (!is_digit(a) && !is_digit(b)) break;
                if (is_digit(a)) p.append(a, 1);
                if (is_digit(b)) p.append(b, 1);
                return {};
            }
            case 6: {
                const std::string name = name_field(d->subspan(6, 32));
                // The bookmark ends up as two controls, this field and the unknown marker, with a
                // single placeholder between them in the text.
                push_field(p, model::FieldType::Unknown,
                           fmt::format("Bookmark:{}:type={}", name, field<uint16_t>(*d, 38)));
                break;  // the placeholder and the marker follow
            }
            case 9: p.append(U'\t', 8); return {};
            case 14: read_line(d->subspan(6), p); return {};
            case 18: {
                model::AutoNumber n;
                n.number_type = model::number_type_from_bits(field<uint16_t>(*d, 0));
                n.stored_number = field<uint16_t>(*d, 2);
                p.append(U' ', 8);  // a space stands for the number
                p.push(model::Control::make<model::ControlKind::AutoNumber>(n));
                return {};
            }
            case 19: {
                model::NewNumber n;
                n.number_type = model::number_type_from_bits(field<uint16_t>(*d, 0));
                n.number = field<uint16_t>(*d, 2);
                // Numbering and page controls take 8 positions without a character, as a table
                // does; the automatic number above also puts a space in the text.
                p.pos += 8;
                p.push(model::Control::make<model::ControlKind::NewNumber>(n));
                return {};
            }
            case 20:
                p.pos += 8;
                p.push(model::Control::make<model::ControlKind::PageNumberPos>(
                    page_number_pos(field<uint16_t>(*d, 0), field<uint16_t>(*d, 2))));
                return {};
            case 21: {
                p.pos += 8;
                if (field<uint16_t>(*d, 0) != 1) {
                    p.push_unknown(code);
                    return {};
                }
                const uint16_t b = field<uint16_t>(*d, 2);
                model::PageHide h;
                // Bits from the lowest up: header, footer, page number, border. A value of 5 hides
                // the header and the page number.
                h.hide_header = b & 1;
                h.hide_footer = b & 2;
                h.hide_page_number = b & 4;
                h.hide_border = b & 8;
                p.push(model::Control::make<model::ControlKind::PageHide>(h));
                return {};
            }
            case 22:
                p.placeholder();
                push_field(p, model::FieldType::MailMerge, name_field(d->subspan(2, 20)));
                return {};
            case 23:
                p.placeholder();
                p.push(model::Control::make<model::ControlKind::CharOverlap>(model::CharOverlap{}));
                return {};
            case 26:
                p.placeholder();
                push_field(p, model::FieldType::Unknown,
                           fmt::format("IndexMark:{}:{}", name_field(d->subspan(0, 120)), name_field(d->subspan(120, 120))));
                return {};
            case 28:
                p.placeholder();
                push_field(p, model::FieldType::Unknown,
                           fmt::format("Outline:kind={}:shape={}:level={}", field<uint16_t>(*d, 0), (*d)[2], (*d)[3]));
                return {};
            case 24: case 25: p.append(U'-', 1); return {};
            case 30: p.append(U'\u00A0', 1); return {};
            case 31: p.append(U' ', 1); return {};
            default: break;
        }
        // Everything else stands as an object in the text.
        p.placeholder();
        p.push_unknown(code);
        return {};
    }
    // These codes have no fixed length. The six bytes are consumed for all of them, but only 5 and
    // 29 take a length from them; the others go on with their own records.
    auto head = c.bytes(6);  // u32 and the code again
    if (!head) return std::unexpected(head.error());
    switch (code) {
        case 5: {
            if (auto d = c.counted_bytes(field<uint32_t>(*head, 0)); !d) return std::unexpected(d.error());
            p.placeholder();
            p.push_unknown(code);
            return {};
        }
        case 29: {
            // The data of a longer reference is skipped and the field built
            // from none, so it is never read as text.
            const uint32_t n = field<uint32_t>(*head, 0);
            // Read in full even when it is too long to use, because the cursor must pass it.
            auto d = c.counted_bytes(n);
            if (!d) return std::unexpected(d.error());
            p.placeholder();
            push_cross_ref(p, n <= kMaxCrossRefData ? *d : std::span<const uint8_t>{});
            return {};
        }
        case 10: return read_box(c, ctx, p);
        case 11: return read_picture(c, ctx, p);
        case 15: case 16: case 17: {
            // A hidden comment, header or footer, or note: data, then its list;
            // nothing in the text.
            static constexpr size_t kData[] = {8, 10, 14};
            // Sizes in the order of codes 15, 16 and 17. The byte positions used below fit them: 8
            // and 9 within 10 bytes, the 16-bit value at 10 within 14.
            auto d = c.bytes(kData[code - 15]);
            if (!d) return std::unexpected(d.error());
            // The list is read for hidden comments too, so the text after them starts at the right
            // byte.
            auto list = parse_nested_hwp3_paragraphs(c, ctx);
            if (!list) return std::unexpected(list.error());
            if (code == 15) {
                p.push_unknown(code);  // the comment's text is not kept
            } else if (code == 16) {
                model::HeaderFooter hf;
                hf.apply = (*d)[9] == 1 ? model::HeaderFooterApply::Even
                           : (*d)[9] == 2 ? model::HeaderFooterApply::Odd
                                          : model::HeaderFooterApply::Both;
                hf.raw_ctrl_data.assign(d->begin(), d->end());
                hf.paragraphs = std::move(*list);
                if ((*d)[8] == 1)
                    p.push(model::Control::make<model::ControlKind::Footer>(std::move(hf)));
                else
                    p.push(model::Control::make<model::ControlKind::Header>(std::move(hf)));
            } else {
                model::Note note;
                note.paragraphs = std::move(*list);
                if (field<uint16_t>(*d, 10) == 1)
                    p.push(model::Control::make<model::ControlKind::Endnote>(std::move(note)));
                else
                    p.push(model::Control::make<model::ControlKind::Footnote>(std::move(note)));
            }
            return {};
        }
        default: return {};  // 13, the paragraph end, is never passed here
    }
}

// Slots a special code covers.
constexpr uint32_t special_slots(uint16_t code) {
    // For the codes with their own entry here, other than 13, the slots match the fixed data plus
    // the two bytes of the code: code 22 has 22 + 2 = 24 bytes, 12 slots of two bytes. Codes 6, 7,
    // 8 and 14 carry more data than four slots would hold, yet count as four.
    switch (code) {
        case 13: return 1;
        case 22: return 12;
        case 23: return 5;
        case 24: case 25: return 3;
        case 26: return 123;
        case 28: return 32;
        case 30: case 31: return 2;
        default: return 4;
    }
}

Status read_text(Cursor& c, ListContext& ctx, uint16_t count, ParaBuilder& p) {
    // Counts slots, not bytes or characters. The loop ends by this count, not at the paragraph end
    // code, and a special code near the end may carry it past `count`.
    uint32_t s = 0;
    while (s < count) {
        p.slot_pos[s] = p.pos;
        uint16_t code = 0;
        if (!c.try_u16(code)) {
            c.to_end();
            return std::unexpected(short_read_error());
        }
        if (code >= 32) {
            const char32_t ch = johab_to_unicode(code);
            // An unmapped two-byte code, which comes back as '?', is dropped but still uses its
            // slot. A real question mark is below 0x80 and is kept.
            if (!(code >= 0x80 && ch == U'?')) p.append_char(ch);
            ++s;
            continue;
        }
        // These take one slot and add nothing to the text.
        if (code == 0 || code == 13) {
            ++s;
            continue;
        }
        const uint32_t start = p.pos;
        if (auto ok = read_special(code, c, ctx, p); !ok) return ok;
        const uint32_t end = s + special_slots(code);
        // The slots inside a code point to its start, so a run or line beginning there falls on
        // the object and not behind it. A tab at slot 2, position 2, gives slots 3 to 5 position 2
        // and slot 6 position 10. The second bound guards codes that reach beyond the last slot.
        for (uint32_t k = s + 1; k < end && k < count; ++k) p.slot_pos[k] = start;
        s = end;
    }
    return {};
}

}  // namespace

Result<std::vector<model::HwpParagraph>> parse_nested_hwp3_paragraphs(Cursor& c, ListContext& ctx) {
    // The level is counted in the shared context, so the limit covers cells, captions and notes
    // nested in one another. Lists inside objects must be read through here, not through
    // parse_hwp3_paragraphs directly.
    if (ctx.nesting >= kMaxListNesting) return std::unexpected(nesting_error());
    ++ctx.nesting;
    auto r = parse_hwp3_paragraphs(c, ctx);
    // Errors come back as values, so the level is restored on failure as well.
    --ctx.nesting;
    return r;
}

Result<std::vector<model::HwpParagraph>> parse_hwp3_paragraphs(Cursor& c, ListContext& ctx) {
    std::vector<model::HwpParagraph> out;
    // Each list has its own builder, as a nested list is read while the outer paragraph is still
    // half built.
    ParaBuilder p;
    // Stays in force until a paragraph brings its own shape; before the first one, id 0 is used.
    uint16_t ps_id = 0;
    auto& info = ctx.lists.info;
    std::vector<LineRecord> lines;
    LineState line_state;
    std::vector<uint16_t> pages;  // page index of each paragraph
    std::vector<TableMove> moves;
    std::vector<uint8_t> single_empty;  // per paragraph: one empty line record
    bool other_records = false;
    const TextArea area{ctx.left_margin, ctx.text_width};
    // Ends at a header with no characters or at an error; an error drops the paragraphs read so
    // far.
    for (;;) {
        auto header = read_para_header(c);
        if (!header) return std::unexpected(header.error());
        const ParaHeader& h = *header;
        if (h.char_count == 0) {
            // Moves come first: a paragraph that loses its only table no longer has controls and
            // can then count as a single-line one. They don't change the number of paragraphs, so
            // the flags still line up.
            apply_table_moves(out, pages, moves);
            mark_single_line_paragraphs(out, single_empty, other_records);
            return out;
        }

        if (h.prev_shape == 0 && h.has_para_shape) {
            auto shape = convert_hwp3_para_shape(h.para_shape, ctx.lists);
            if (!shape) return std::unexpected(shape.error());
            if (const uint8_t ratio = h.para_shape.shading) {
                model::BorderFill fill = plain_border_fill();
                // Integer form of 2.55 × (100 - ratio), so a higher ratio is darker: 50 gives
                // 66848250 >> 19 = 127, and 100 or more gives black.
                const uint32_t g = ((ratio > 100 ? 0u : 100u - ratio) * 1336965u) >> 19;
                fill.fill.fill_type = model::FillType::Solid;
                fill.fill.solid = model::SolidFill{g * 0x010101u, 0, 0};
                auto id = ctx.lists.shared_border_fill(fill);
                if (!id) return std::unexpected(id.error());
                // Must be set before the shape is looked up for sharing, because the fill is part
                // of the shape.
                shape->border_fill_id = *id;
            }
            auto id = ctx.lists.shared_para_shape(*shape);
            if (!id) return std::unexpected(id.error());
            ps_id = *id;
        }
        // The index the next push gives the shape. Ids must be taken at the push, since nested
        // lists add to the same vector.
        const auto base_shape = static_cast<uint32_t>(info.char_shapes.size());
        info.char_shapes.push_back(convert_hwp3_char_shape(h.char_shape));

        // The stream order is fixed: header, line records, shape flags, then text.
        lines.clear();
        for (uint16_t i = 0; i < h.line_count; ++i) {
            auto line = read_line_record(c);
            if (!line) return std::unexpected(line.error());
            lines.push_back(*line);
        }

        p.reset(h.char_count);
        if (h.char_shape_flag) {
            for (uint32_t slot = 0; slot < h.char_count; ++slot) {
                auto flag = c.u8();
                if (!flag) return std::unexpected(flag.error());
                // One flag byte per slot; 1 means that no shape follows, any other value is
                // followed by a shape that starts at this slot.
                if (*flag == 1) continue;
                auto shape = read_char_shape(c);
                if (!shape) return std::unexpected(shape.error());
                p.runs.emplace_back(slot, static_cast<uint32_t>(info.char_shapes.size()));
                info.char_shapes.push_back(convert_hwp3_char_shape(*shape));
            }
        }
        if (auto ok = read_text(c, ctx, h.char_count, p); !ok) return std::unexpected(ok.error());
        decorate_page_number(p, h.char_count, base_shape);

        model::HwpParagraph para;
        para.text = p.text;  // sized to the text, not to the builder's room
        para.char_offsets.assign(p.offsets.begin(), p.offsets.end());
        // The base shape covers the text from position 0 until the first run. A run at slot 0 adds
        // a second entry at 0 after it.
        para.char_shapes.push_back(model::CharShapeRef{0, base_shape});
        if (p.own_runs) {
            for (const auto& r : *p.own_runs) para.char_shapes.push_back(r);
        } else {
            for (const auto& [slot, id] : p.runs)
                if (slot < h.char_count) para.char_shapes.push_back(model::CharShapeRef{p.slot_pos[slot], id});
        }
        for (auto& ctl : p.controls) {
            // One data entry goes in with each control, so the two lists keep the same length.
            para.controls.push_back(std::move(ctl));
            para.control_data.push_back(std::nullopt);
        }
        // One more than the last position, for the paragraph end: a paragraph without text or
        // objects counts 1.
        para.char_count = p.pos == 0xFFFFFFFF ? p.pos : p.pos + 1;
        para.para_shape_id = ps_id;
        para.has_para_text = !para.text.empty() || !para.controls.empty();
        // Needs the text, offsets and shapes set above. It must run once per paragraph in list
        // order, as `line_state` brings the vertical position, page and picture ranges from the
        // one before.
        build_line_segs(para, lines, p.slot_pos, h.char_count, h.flags, line_metrics(para, base_shape, info), area,
                        line_state);
        single_empty.push_back(is_single_empty_line_record(lines) ? 1 : 0);
        // A paragraph with no line records at all counts neither as single empty nor as having
        // others.
        other_records |= !lines.empty() && !single_empty.back();
        pages.push_back(line_state.page);
        for (TableMove m : p.moves) {
            // The paragraph isn't in the list yet, so the list's size is the index it will get.
            m.paragraph = out.size();
            moves.push_back(m);
        }
        // A floating picture over the text with a caption of no width: the
        // caption takes the picture's width.
        for (auto& ctl : para.controls)
            if (auto* pic = ctl.picture(); pic && !pic->common.treat_as_char &&
                                           pic->common.text_wrap == model::TextWrap::TopAndBottom && pic->caption &&
                                           pic->caption->width == 0)
                pic->caption->width = pic->common.width;
        out.push_back(std::move(para));
    }
}

}  // namespace drel::hwp3
