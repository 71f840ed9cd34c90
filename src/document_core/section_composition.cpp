#include "document_core/section_composition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "base/numeric.h"
#include "base/utf.h"
#include "document_core/column_widths.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "document_core/square_wrap.h"
#include "model/document.h"
#include "model/walk.h"
#include "renderer/composer.h"
#include "renderer/composer/reflow.h"
#include "renderer/embedded_font.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/endnote_area.h"
#include "renderer/layout/footnote_area.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pagination/column_areas.h"
#include "renderer/pagination/line_metrics.h"
#include "renderer/pagination/list_column_flow.h"
#include "renderer/pagination/model_access.h"
#include "renderer/style_resolver.h"

namespace drel::core {
namespace {

using model::HwpParagraph;

// Paragraph lists nest through tables, text boxes and notes; deeper lists
// than this are left as they are.
constexpr int kMaxDepth = 64;

double px(double v, double dpi) { return v * dpi / 7200.0; }

// A stored line whose text takes more than this many times its room, and
// this many ems over it, was not laid out (see lines_made_up).
constexpr double kMadeUpLineRatio = 1.5;
constexpr double kMadeUpLineEms = 4.0;

int32_t height_i32(uint32_t h) { return int32_t(std::min<uint32_t>(h, uint32_t(std::numeric_limits<int32_t>::max()))); }

struct MadeUpLines;

// The widths that lists set apart from the text around their control take:
// headers and footers span the page's body, notes their note area (the
// body, or the column when each column has its notes below it). With them
// goes the section's outline numbering, which outline heads naming none of
// their own take their room from.
struct Spans {
    double page = 1.0;
    double note = 1.0;
    uint16_t outline_numbering_id = 0;
    text::NoteMarkShapes notes;  // the section's
    // Set while every stored line of the document is composed afresh to
    // learn whether its writer made them up (see compose_sections).
    MadeUpLines* made_up = nullptr;
};

// The height, text height, baseline and spacing of a line.
using LineShape = std::array<int32_t, 4>;
LineShape shape_of(const model::LineSeg& s) {
    return {s.line_height, s.text_height, s.baseline_distance, s.line_spacing};
}

// What composing afresh the stored lines of a document whose lines all have
// one shape shows. The authoring program gives each line the shape of its
// own text and spacing, fills its lines and sets them in their list; a
// writer that makes up one line for every paragraph gives them all one.
struct MadeUpLines {
    std::set<LineShape> composed;  // the shapes of the first lines composed
    size_t afresh = 0;             // paragraphs composed
    size_t unlike = 0;             // ... whose first line has another shape than stored
    bool found = false;            // a stored line no layout would give
    // Paragraphs of other text or spacing, or every one unlike its line.
    bool made_up() const { return found || composed.size() > 1 || (afresh >= 2 && unlike == afresh); }
};

// A composed text more than this much taller than its stored line's text.
constexpr double kTallerText = 1.1;

// `first_line_taken` px of the first paragraph's first line are kept free
// (for what is drawn before its text).
bool compose_list(std::vector<HwpParagraph>& paras, double width, const Spans& spans,
                  const text::ResolvedStyleSet& styles, double dpi, int depth, double min_line = 0.0,
                  bool vertical = false, double first_line_taken = 0.0);
void compose_shape(model::ShapeObject& shape, double width, const Spans& spans, const text::ResolvedStyleSet& styles,
                   double dpi, int depth);

// Width of a caption: side captions at their own width; captions above or
// below at the widest of their width, last width and the object's width.
double caption_width(const model::Caption& c, double object_px, double list_px, double dpi) {
    const double own = px(c.width, dpi);
    if (c.direction != model::CaptionDirection::Top && c.direction != model::CaptionDirection::Bottom)
        return std::max(own, 1.0);
    const double object = object_px <= 1.0 ? list_px : object_px;
    return std::max({own, px(c.max_width, dpi), object, 1.0});
}

// The segment that holds the control whose slot starts at `pos`.
size_t line_of(const HwpParagraph& p, const std::optional<std::vector<uint32_t>>& positions, size_t index) {
    if (!positions || index >= positions->size() || p.line_segs.size() == 1) return 0;
    const uint32_t pos = (*positions)[index];
    if (pos < p.line_segs.front().text_start) return 0;
    size_t line = 0;
    for (size_t j = 0; j < p.line_segs.size(); ++j)
        if (p.line_segs[j].text_start <= pos) line = j;
    return line;
}

uint32_t hwp_units_ceil(double v, double dpi) {
    const double u = std::ceil(v * 7200.0 / dpi - 1e-6);
    return uint32_t(std::clamp(u, 0.0, double(std::numeric_limits<int32_t>::max())));
}

// How tall rows [row, row + span) of a measured table stand, px, with the
// spacing between them.
double span_height(const text::MeasuredTable& m, size_t row, size_t span) {
    const size_t end = std::min(m.row_heights.size(), row + std::max<size_t>(span, 1));
    double h = 0.0;
    for (size_t r = row; r < end; ++r) h += m.row_heights[r];
    return h + (end > row ? double(end - row - 1) * m.cell_spacing : 0.0);
}

// An in-line table some of whose cells hold lines composed here (the file
// stored none): its stored size was not laid out for them. Its rows grow to
// hold the tallest cell's lines with its padding, as the stored height of a
// cell or table is only the least the rows take, and the table as tall as
// its rows is the room its line takes in the flow. Rows scaled down to a
// declared in-line height that would cut the lines grow back to what the
// cells ask.
void grow_table_to_composed_cells(model::HwpTable& t, const text::ResolvedStyleSet& styles, double dpi) {
    // A table read from a binary document was laid out by its writer: its
    // size holds the writer's lines, which ours only approach in faces we
    // may not have. A table between lines is drawn and flowed as tall as
    // its rows already and keeps the size its file gave it.
    if (t.rows == 0 || t.cells.empty() || !t.raw_ctrl_data.empty() || !t.common.treat_as_char) return;
    const uint32_t before = t.common.height;
    const text::MeasuredTable drawn = text::measure_table(dpi, t, 0, 0, styles, 0);
    if (drawn.row_offsets.size() != size_t(t.rows) + 1) return;
    bool cut = false;
    std::vector<const model::HwpCell*> measured;  // as the measure lists them
    for (const model::HwpCell& c : t.cells)
        if (c.row < t.rows) measured.push_back(&c);
    for (size_t i = 0; i < drawn.cells.size() && i < measured.size(); ++i) {
        const text::MeasuredCell& mc = drawn.cells[i];
        // Vertical lines run down the cell: its rows are not their length.
        if (measured[i]->text_direction != 0) continue;
        // Lines that start below the room the rows leave the cell are lost
        // to it, and so is one that hangs below its foot by more than half
        // its height. A last line that only hangs over its foot is not: lines
        // composed in other faces than the writer's take a little more room
        // than its stored size, which was laid out for its own lines.
        const double room = span_height(drawn, mc.row, mc.row_span) - mc.padding_top - mc.padding_bottom;
        for (const HwpParagraph& q : measured[i]->paragraphs)
            for (const model::LineSeg& seg : q.line_segs) {
                if (seg.line_height <= 0) continue;
                const double top = px(seg.vertical_pos, dpi), height = px(seg.line_height, dpi);
                if (top >= room - 0.5 || top + height - room > 0.5 * height) cut = true;
            }
    }
    text::MeasuredTable rows = drawn;
    if (cut) {
        t.common.height = 0;
        rows = text::measure_table(dpi, t, 0, 0, styles, 0);
        t.common.height = before;
    }
    if (rows.row_offsets.empty()) return;
    const uint32_t needed = hwp_units_ceil(rows.row_offsets.back(), dpi);
    if (needed <= before) return;
    t.common.height = needed;
    // The cells as tall as their rows, as a writer stores them.
    for (model::HwpCell& cell : t.cells)
        cell.height = std::max(cell.height, hwp_units_ceil(span_height(rows, cell.row, cell.row_span), dpi));
    t.dirty = true;
}

// What the lines a paragraph holds ask of its composing.
struct StoredLines {
    bool has_height = false;  // a segment has a height
    // A line measured elsewhere is composed again; it stays as measured
    // while the paragraph still fits on one line.
    bool measured = false;
    // Lines that a reader broke without the characters' widths (the file
    // stores none) are broken again.
    bool guessed = false;
    bool reflow = false;  // the paragraph's lines are composed here
};

// A paragraph whose stored lines are composed afresh to learn whether they
// were made up.
bool composed_afresh(const HwpParagraph& p, const Spans& spans) {
    return spans.made_up && !p.line_segs.empty() && !p.line_measured && !p.line_segs_reflowed &&
           p.line_segs.front().line_height != 0;
}

StoredLines stored_lines(const HwpParagraph& p) {
    StoredLines out;
    out.has_height = std::any_of(p.line_segs.begin(), p.line_segs.end(),
                                 [](const model::LineSeg& s) { return s.line_height != 0; });
    const bool bare = p.line_segs.empty() && p.text.empty() && p.controls.empty();
    out.measured = p.line_measured && p.line_segs.size() == 1 && p.line_segs[0].line_height >= 1;
    out.guessed = p.line_measured && p.line_segs.size() > 1;
    out.reflow = (!out.has_height && !bare) || out.measured || out.guessed;
    return out;
}

// Lines a writer made up without laying the paragraph out (one line for
// the whole of a long paragraph, whatever its length) are no layout: a
// stored line whose text, at its characters' widths and with its spaces as
// narrow as the paragraph's condensing sets them, runs far past the room it
// stands in. The room is the line's own width, or the list's less the
// paragraph's margins where the line gives none. The lines of the authoring
// program fill their room and run over it by a little at most.
bool lines_made_up(const HwpParagraph& p, double width, double min_line, const text::ResolvedStyleSet& styles,
                   double dpi) {
    if (p.line_segs.empty() || p.text.empty() || p.line_measured || p.line_segs_reflowed) return false;
    if (std::none_of(p.line_segs.begin(), p.line_segs.end(), [](const model::LineSeg& s) { return s.line_height != 0; }))
        return false;
    const text::ResolvedParaStyle* ps =
        p.para_shape_id < styles.para_styles.size() ? &styles.para_styles[p.para_shape_id] : nullptr;
    const double list_room = std::max({width - (ps ? ps->margin_left + ps->margin_right : 0.0), min_line, 1.0});
    const double space_share = 1.0 - std::clamp(ps ? int(ps->condense) : 0, 0, 75) / 100.0;
    double em = 12.0;
    if (!p.char_shapes.empty() && p.char_shapes.front().char_shape_id < styles.char_styles.size() &&
        styles.char_styles[p.char_shapes.front().char_shape_id].font_size > 0)
        em = styles.char_styles[p.char_shapes.front().char_shape_id].font_size;
    const std::u32string chars = base::utf8_to_utf32(p.text);
    const std::vector<double> widths = text::measure_word_chars(p.text, 0, p.char_offsets, p.char_shapes, styles, 0);
    // Characters past the stored offsets all stand where the last one ends.
    const size_t offsets = p.char_offsets.size();
    const uint32_t past_offsets = p.utf16_position_of_char(offsets);
    const auto position = [&](size_t i) { return i < offsets ? p.char_offsets[i] : past_offsets; };
    size_t i = 0;
    for (size_t k = 0; k < p.line_segs.size(); ++k) {
        const model::LineSeg& seg = p.line_segs[k];
        const uint32_t end = k + 1 < p.line_segs.size() ? p.line_segs[k + 1].text_start : UINT32_MAX;
        double natural = 0.0;
        for (; i < chars.size() && position(i) < end; ++i) {
            if (position(i) < seg.text_start || i >= widths.size()) continue;
            const char32_t c = chars[i];
            if (c == U'\t' || c == U'\n' || c == U'\r') continue;
            natural += c == U' ' ? widths[i] * space_share : widths[i];
        }
        const double room = seg.segment_width > 0 ? px(seg.segment_width, dpi) : list_room;
        if (natural > kMadeUpLineRatio * room && natural - room > kMadeUpLineEms * em) return true;
    }
    return false;
}

void compose_controls(HwpParagraph& p, double width, const Spans& spans, const text::ResolvedStyleSet& styles,
                      double dpi, int depth) {
    const double o = std::max(width, 1.0);
    for (model::Control& c : p.controls) {
        if (model::HwpTable* t = c.table()) {
            if (t->caption)
                compose_list(t->caption->paragraphs, caption_width(*t->caption, px(t->common.width, dpi), o, dpi),
                             spans, styles, dpi, depth + 1);
            bool composed = false;
            for (model::HwpCell& cell : t->cells) {
                const bool vertical = cell.text_direction != 0;
                const double w = px(double(text::cell_line_length(cell, *t)), dpi);
                composed |= compose_list(cell.paragraphs, std::max(w, 1.0), spans, styles, dpi, depth + 1,
                                         px(text::kMinCellLineWidth, dpi), vertical);
            }
            if (composed) grow_table_to_composed_cells(*t, styles, dpi);
        } else if (model::ShapeObject* s = c.shape()) {
            compose_shape(*s, width, spans, styles, dpi, depth + 1);
        } else if (model::Picture* pic = c.picture()) {
            if (pic->caption)
                compose_list(pic->caption->paragraphs,
                             caption_width(*pic->caption, px(pic->common.width, dpi), o, dpi), spans, styles,
                             dpi, depth + 1);
        } else if (model::HeaderFooter* hf = c.header_footer()) {
            // Not the column or cell its control stands in.
            compose_list(hf->paragraphs, spans.page, spans, styles, dpi, depth + 1);
        } else if (model::Note* n = c.note()) {
            // A note's number is drawn at the start of its first line,
            // which leaves it that room where that line is composed here.
            double taken = 0.0;
            if (!n->paragraphs.empty() &&
                (stored_lines(n->paragraphs.front()).reflow || composed_afresh(n->paragraphs.front(), spans))) {
                const model::HwpParagraph& first = n->paragraphs.front();
                if (c.kind() == model::ControlKind::Footnote)
                    taken = layout::footnote_number_run(first, text::note_mark_text(n->number, spans.notes.footnote),
                                                        styles)
                                .room;
                else
                    taken = layout::endnote_number_room(first, text::note_mark_text(n->number, spans.notes.endnote),
                                                        styles);
            }
            compose_list(n->paragraphs, spans.note, spans, styles, dpi, depth + 1, 0.0, false, taken);
        } else if (model::HiddenComment* hc = c.hidden_comment()) {
            compose_list(hc->paragraphs, width, spans, styles, dpi, depth + 1);
        }
    }
}

// One paragraph of a list set `width` px wide, its lines at least
// `min_line` px (a cell's), `vertical` when the list is written vertically
// (its lines run `width` down it); true when its lines were composed here
// with no stored place at all (it had no segments).
bool compose_one(HwpParagraph& p, double width, const Spans& spans, const text::ResolvedStyleSet& styles, double dpi,
                 int depth, double min_line = 0.0, bool vertical = false, double first_line_taken = 0.0) {
    std::optional<model::LineSeg> stored;  // the line composed afresh to learn whether it was made up
    if (vertical && composed_afresh(p, spans)) {
        // Lines down the list have shapes of their own.
        p.line_segs.assign(1, model::LineSeg{});
    } else if (composed_afresh(p, spans)) {
        stored = p.line_segs.front();
        // A line whose text runs far past its room.
        if (lines_made_up(p, width, min_line, styles, dpi)) spans.made_up->found = true;
        p.line_segs.assign(1, model::LineSeg{});
    } else if (!vertical && lines_made_up(p, width, min_line, styles, dpi)) {
        // Composed as a paragraph the file gave no lines.
        p.line_segs.assign(1, model::LineSeg{});
    }
    const bool placeless = p.line_segs.empty();
    const auto [has_height, measured, guessed, reflow] = stored_lines(p);
    // The lists the paragraph's objects hold first: an object in the line
    // raises it by its caption's lines, which have to exist by then.
    compose_controls(p, width, spans, styles, dpi, depth);
    if (reflow) {
        const model::LineSeg kept = measured ? p.line_segs[0] : model::LineSeg{};
        double margins = 0.0;
        if (p.para_shape_id < styles.para_styles.size())
            margins = styles.para_styles[p.para_shape_id].margin_left + styles.para_styles[p.para_shape_id].margin_right;
        const double line = std::max({width - margins, min_line, 1.0});
        if (first_line_taken > 0) {
            // The line keeps the list's width: what takes the room is drawn
            // in it.
            text::reflow_paragraph_beside(p, std::max(line - first_line_taken, 1.0), 1, line, styles, dpi, 0,
                                          spans.outline_numbering_id, spans.notes);
            if (!p.line_segs.empty()) p.line_segs.front().segment_width = base::to_i32(line * 7200.0 / dpi);
        } else
            text::reflow_paragraph(p, line, styles, dpi, spans.outline_numbering_id, spans.notes);
        if (measured && p.line_segs.size() == 1) p.line_segs[0] = kept;
        else if (vertical) text::set_vertical_baselines(p);
        fit_lines_to_inline_tables(p);
        // A paragraph of objects set between lines has its line under them.
        if (text::holds_only_block_objects(p) && p.line_segs.size() == 1) p.line_segs[0].segment_width = 0;
    }
    p.line_measured = false;
    fit_lines_to_inline_equations(p);
    if (stored && !p.line_segs.empty()) {
        const model::LineSeg& first = p.line_segs.front();
        spans.made_up->composed.insert(shape_of(first));
        ++spans.made_up->afresh;
        if (shape_of(first) != shape_of(*stored)) ++spans.made_up->unlike;
        // Text taller than the line the file gives it.
        if (first.text_height > kTallerText * std::max(stored->text_height, 1)) spans.made_up->found = true;
    }
    // Segments without a height hold no place either: a reader made them up.
    return (reflow && (placeless || !has_height) && !measured) || guessed;
}

int32_t hwp_units(double px, double dpi) { return base::to_i32(px * 7200.0 / dpi); }

int64_t caption_extent(const model::HwpTable& t, const text::ResolvedStyleSet& styles, double dpi);

// How far below its paragraph's top the objects it sets between lines (top
// and bottom, from the paragraph) reach, with their outer margins and a
// table's caption above or below it.
int64_t block_object_foot(const HwpParagraph& p, const text::ResolvedStyleSet& styles, double dpi) {
    int64_t foot = 0;
    for (const model::Control& c : p.controls) {
        const model::HwpTable* t = c.table();
        const model::CommonObjAttr* cm = t ? &t->common : text::ir::drawing_common(c);
        if (!cm || cm->treat_as_char || cm->text_wrap != model::TextWrap::TopAndBottom ||
            cm->vert_rel_to != model::VertRelTo::Para)
            continue;
        if (!t) {
            // A picture or drawing object stands at its offset, its band
            // reaching down past its outer margin below (and a caption), as
            // its lines are kept clear of it.
            if (cm->height != 0) foot = std::max(foot, object_band(c, *cm, 0, styles, dpi).second);
            continue;
        }
        const int64_t top = std::max<int16_t>(t->outer_margin[2], 0);
        const int64_t bottom = std::max<int16_t>(t->outer_margin[3], 0);
        foot = std::max(foot, int64_t{std::max<int32_t>(int32_t(cm->vertical_offset), 0)} + top + int64_t{cm->height} +
                                  bottom + caption_extent(*t, styles, dpi));
    }
    return foot;
}

// The bands (from top to foot, below the paragraph's top, HWPUNIT) of the
// pictures and drawing objects a paragraph sets top and bottom from its top
// and in its column (those set across the page are the pages' to place),
// with their outer margins and a caption above or below them: the lines
// drel composes for the paragraph do not run across them, the first line
// that would goes below the band's foot, as they are drawn.
std::vector<std::pair<int64_t, int64_t>> top_bottom_object_bands(const HwpParagraph& p,
                                                                 const text::ResolvedStyleSet& styles, double dpi) {
    std::vector<std::pair<int64_t, int64_t>> bands;
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = text::ir::drawing_common(c);
        if (!cm || cm->treat_as_char || cm->height == 0 || cm->text_wrap != model::TextWrap::TopAndBottom ||
            cm->vert_rel_to != model::VertRelTo::Para || cm->vert_align != model::VertAlign::Top ||
            page_set_object(c))
            continue;
        bands.push_back(object_band(c, *cm, 0, styles, dpi));
    }
    std::ranges::sort(bands);
    return bands;
}

// Paragraphs of a list composed without a stored place follow the
// paragraph before them: its last line's end, its spacing after and their
// own spacing before, as the stored layouts stack them (the list's first
// paragraph stands its spacing before below the list's top); one holding
// nothing but block tables ends at their foot, its one line as wide as
// nothing at their top. The stored paragraphs after them move along, up to
// a stored restart (the list's next column).
void place_composed_paragraphs(std::vector<HwpParagraph>& paras, const std::vector<bool>& placeless,
                               const text::ResolvedStyleSet& styles, double dpi) {
    const auto spacing = [&](const HwpParagraph& p, bool after) {
        if (p.para_shape_id >= styles.para_styles.size()) return 0;
        const auto& ps = styles.para_styles[p.para_shape_id];
        return hwp_units(after ? ps.spacing_after : ps.spacing_before, dpi);
    };
    const HwpParagraph* prev = nullptr;
    int64_t end = 0;         // where the paragraph before ends, as placed now
    int64_t stored_end = 0;  // and as it was stored
    bool moving = false;
    for (size_t i = 0; i < paras.size(); ++i) {
        HwpParagraph& p = paras[i];
        if (p.line_segs.empty()) continue;
        const auto& first = p.line_segs.front();
        if (!placeless[i] && moving && first.vertical_pos < stored_end - 1) moving = false;  // a stored restart
        const int64_t stored_last = int64_t{p.line_segs.back().vertical_pos} + p.line_segs.back().line_height +
                                    p.line_segs.back().line_spacing;
        if (placeless[i] || moving) {
            const int64_t y = (prev ? end + spacing(*prev, true) : 0) + spacing(p, false);
            const int64_t d = y - first.vertical_pos;
            for (auto& seg : p.line_segs)
                seg.vertical_pos = int32_t(std::clamp<int64_t>(seg.vertical_pos + d, INT32_MIN, INT32_MAX));
            moving = true;
            // Below several objects set top and bottom from its top, its
            // one line stands under their band, placed anew or moved.
            if (const int64_t over = text::objects_over_line_foot(p, styles, dpi); over > 0)
                p.line_segs.front().vertical_pos = int32_t(std::clamp<int64_t>(y + over, INT32_MIN, INT32_MAX));
        }
        stored_end = placeless[i] ? stored_end : stored_last;
        const auto& last = p.line_segs.back();
        end = int64_t{last.vertical_pos} + last.line_height + last.line_spacing;
        // A line that is its object's own: the paragraph reaches down to the
        // object's foot.
        if (placeless[i] && text::line_is_block_objects(p))
            end = std::max(end, int64_t{first.vertical_pos} + block_object_foot(p, styles, dpi));
        prev = &p;
    }
}

// A list in a cell, text box, caption, note or header: from a column
// definition on, its paragraphs are set in its columns.
bool compose_list(std::vector<HwpParagraph>& paras, double width, const Spans& spans,
                  const text::ResolvedStyleSet& styles, double dpi, int depth, double min_line, bool vertical,
                  double first_line_taken) {
    if (depth > kMaxDepth) return false;
    const double list_width = width;
    std::vector<bool> placeless;
    for (size_t i = 0; i < paras.size(); ++i) {
        HwpParagraph& p = paras[i];
        for (const model::Control& c : p.controls)
            if (const model::ColumnDef* cd = c.column_def()) {
                width = text::list_column_width(*cd, list_width, dpi);
                break;
            }
        if (compose_one(p, width, spans, styles, dpi, depth, min_line, vertical, i == 0 ? first_line_taken : 0.0)) {
            placeless.resize(paras.size(), false);
            placeless[i] = true;
        }
    }
    if (placeless.empty()) return false;
    place_composed_paragraphs(paras, placeless, styles, dpi);
    return true;
}

void compose_shape(model::ShapeObject& shape, double width, const Spans& spans, const text::ResolvedStyleSet& styles,
                   double dpi, int depth) {
    if (depth > kMaxDepth) return;
    const double attr = px(shape.common().width, dpi);
    const double own = attr > 1.0 ? attr : width;
    if (model::GroupShape* g = shape.get_if<model::GroupShape>()) {
        for (model::ShapeObject& child : g->children) compose_shape(child, own, spans, styles, dpi, depth + 1);
        if (g->caption)
            compose_list(g->caption->paragraphs, caption_width(*g->caption, own, own, dpi), spans, styles, dpi, depth + 1);
        return;
    }
    auto extra_list = [&](std::optional<std::vector<HwpParagraph>>& list, const model::Caption* like) {
        if (!list) return;
        const double w = like ? caption_width(*like, own, own, dpi) : std::max(own, 1.0);
        compose_list(*list, w, spans, styles, dpi, depth + 1);
    };
    if (model::ChartShape* ch = shape.get_if<model::ChartShape>()) extra_list(ch->paragraphs, shape.caption());
    if (model::OleShape* ole = shape.get_if<model::OleShape>()) extra_list(ole->paragraphs, shape.caption());
    if (model::DrawingObjAttr* d = shape.drawing(); d && d->text_box) {
        const model::DrawText& tb = *d->text_box;
        const bool vertical = model::draw_text_vertical(tb.list_attr) && shape.common().height != 0;
        const double w = vertical ? px(double(text::list_line_length(0, shape.common().height, tb.margins, true)), dpi)
                                  : own - px(double(tb.margins[0]) + tb.margins[1], dpi);
        compose_list(d->text_box->paragraphs, std::max(w, 1.0), spans, styles, dpi, depth + 1, 0.0, vertical);
    }
    if (model::Caption* c = shape.caption())
        compose_list(c->paragraphs, caption_width(*c, own, own, dpi), spans, styles, dpi, depth + 1);
}

bool table_needs_repair(const model::HwpTable& t) {
    if (t.common.height == 0 || !t.raw_ctrl_data.empty()) return false;
    return t.common.treat_as_char || t.common.text_wrap == model::TextWrap::TopAndBottom;
}
// Block objects whose extent the lines after their paragraph stack below:
// those placed from their paragraph. One placed on the page or paper stands
// where its offset puts it on that page, not that far below its paragraph.
bool block_table_extent(const model::HwpTable& t) {
    return !t.common.treat_as_char && t.common.text_wrap == model::TextWrap::TopAndBottom && t.common.height != 0 &&
           t.raw_ctrl_data.empty() && t.common.vert_rel_to == model::VertRelTo::Para;
}
// The room a caption above or below a table takes in the flow, with its gap.
int64_t caption_extent(const model::HwpTable& t, const text::ResolvedStyleSet& styles, double dpi) {
    if (!t.caption || (t.caption->direction != model::CaptionDirection::Top &&
                       t.caption->direction != model::CaptionDirection::Bottom))
        return 0;
    const double h = text::measure_caption_height(dpi, &*t.caption, styles);
    return h > 0.0 ? hwp_units(h, dpi) + std::max<int64_t>(int16_t(t.caption->gap), 0) : 0;
}

// How far below its paragraph's top the paragraph's block tables reach,
// with their offsets, outer margins and captions above or below them.
int64_t block_tables_extent(const HwpParagraph& p, const text::ResolvedStyleSet& styles, double dpi) {
    int64_t extent = 0;
    for (const model::Control& c : p.controls)
        if (const model::HwpTable* t = c.table(); t && block_table_extent(*t))
            extent = std::max<int64_t>(extent, int64_t(t->common.height) + t->common.vertical_offset +
                                                   t->outer_margin[2] + t->outer_margin[3] +
                                                   caption_extent(*t, styles, dpi));
    return extent;
}
bool block_picture_extent(const model::Picture& p) {
    return !p.common.treat_as_char && p.common.text_wrap == model::TextWrap::TopAndBottom && p.common.height != 0 &&
           p.common.vert_rel_to == model::VertRelTo::Para;
}

// How far below its paragraph's top a picture or drawing object keeps the
// next paragraph: one set top-and-bottom, and one set square, whose side
// the lines composed here (each as wide as the column) cannot run beside.
std::optional<int64_t> object_extent_below(const model::Control& c) {
    const model::CommonObjAttr* cm = nullptr;
    if (const model::Picture* pic = c.picture()) {
        if (block_picture_extent(*pic)) return int64_t(pic->common.height) + pic->common.vertical_offset;
        cm = &pic->common;
    } else if (const model::ShapeObject* sh = c.shape()) {
        cm = &sh->common();
    }
    if (!cm || cm->treat_as_char || cm->text_wrap != model::TextWrap::Square ||
        cm->vert_rel_to != model::VertRelTo::Para || cm->height == 0)
        return std::nullopt;
    return int64_t(cm->height) + cm->vertical_offset;
}

// Linked text boxes keep the whole text of their chain in the first box;
// its lines run from box to box, each box's part starting at that box's
// top. Lines composed where the file stored none run on down the first
// box: a paragraph whose lines would pass the foot of the box it stands in
// starts the next box's part at its top instead (the box's first one stays
// however tall), as the stored layouts restart them.
void restart_linked_boxes(std::vector<HwpParagraph>& paras, const text::ResolvedStyleSet& styles, double dpi) {
    struct Box {
        model::DrawText* text = nullptr;
        int64_t height = 0;  // inside its top and bottom margins
    };
    std::map<uint32_t, Box> by_link;
    std::set<uint32_t> targets;
    std::vector<Box> heads;
    for (HwpParagraph& p : paras)
        for (model::Control& c : p.controls) {
            model::ShapeObject* sh = c.shape();
            model::DrawingObjAttr* d = sh ? sh->drawing() : nullptr;
            if (!d || !d->text_box || d->text_box->link_id == 0) continue;
            model::DrawText& tb = *d->text_box;
            const Box box{&tb, text::list_line_length(0, sh->common().height, tb.margins, true)};
            by_link.try_emplace(tb.link_id, box);
            if (tb.next_link_id != 0 && tb.next_link_id != tb.link_id) {
                targets.insert(tb.next_link_id);
                heads.push_back(box);
            }
        }
    for (const Box& head : heads) {
        if (targets.contains(head.text->link_id)) continue;
        std::vector<HwpParagraph>& list = head.text->paragraphs;
        if (std::none_of(list.begin(), list.end(), [](const HwpParagraph& q) { return q.line_segs_reflowed; }))
            continue;
        // Stored parts already restart: the lines are placed.
        int64_t bottom = 0;
        bool restarts = false;
        for (const HwpParagraph& q : list) {
            if (q.line_segs.empty()) continue;
            if (q.line_segs.front().vertical_pos < bottom) restarts = true;
            const model::LineSeg& last = q.line_segs.back();
            bottom = std::max<int64_t>(bottom, int64_t{last.vertical_pos} + last.line_height);
        }
        if (restarts) continue;
        std::set<uint32_t> seen{head.text->link_id};
        const model::DrawText* at = head.text;
        int64_t height = head.height;
        int64_t shift = 0;
        bool first_in_box = true;
        for (HwpParagraph& q : list) {
            if (q.line_segs.empty()) continue;
            const int64_t top = int64_t{q.line_segs.front().vertical_pos} - shift;
            const int64_t foot = int64_t{q.line_segs.back().vertical_pos} + q.line_segs.back().line_height - shift;
            if (!first_in_box && foot > height && at->next_link_id != 0 && seen.insert(at->next_link_id).second) {
                const auto next = by_link.find(at->next_link_id);
                if (next == by_link.end()) break;
                at = next->second.text;
                height = next->second.height;
                const double before = q.para_shape_id < styles.para_styles.size()
                                          ? styles.para_styles[q.para_shape_id].spacing_before
                                          : 0.0;
                shift += top - hwp_units(before, dpi);
            }
            first_in_box = false;
            for (model::LineSeg& seg : q.line_segs)
                seg.vertical_pos = int32_t(std::clamp<int64_t>(seg.vertical_pos - shift, INT32_MIN, INT32_MAX));
        }
    }
}

// Each body paragraph `visit`ed (its index, the width its zone's columns
// give its lines and the spans of its lists), then each master page's list
// (`visit_master`, at the first zone's width): a new zone opens at a
// multi-column break with its column definition.
template <class Visit, class VisitMaster>
void for_each_zone_paragraph(model::Section& sec, double dpi, Visit&& visit, VisitMaster&& visit_master) {
    auto& paras = sec.paragraphs;
    const model::ColumnDef* start = text::section_start_columns(paras);
    const text::PageAreas areas = text::column_areas(sec.section_def.page_def, start ? *start : model::ColumnDef{}, dpi);
    const double width = start ? text::list_column_width(*start, areas.body_area.width, dpi) : areas.body_area.width;
    double zone_width = width;
    // Notes below each column are as wide as the column, other notes span
    // the body.
    const bool notes_each_column = sec.section_def.footnote_shape.placement == 0;
    const text::NoteMarkShapes note_marks = note_marks_of(sec);
    const auto spans_of = [&](const model::ColumnDef* cd, double column_width) {
        const bool columns = cd && cd->column_count >= 2 && cd->column_type == 0;
        return Spans{areas.body_area.width, notes_each_column && columns ? column_width : areas.body_area.width,
                     sec.section_def.outline_numbering_id, note_marks};
    };
    Spans spans = spans_of(start, width);
    for (size_t i = 0; i < paras.size(); ++i) {
        if (i > 0 && paras[i].break_type == 2)
            for (const model::Control& c : paras[i].controls)
                if (const model::ColumnDef* cd = c.column_def()) {
                    zone_width = text::list_column_width(*cd, areas.body_area.width, dpi);
                    spans = spans_of(cd, zone_width);
                    break;
                }
        visit(i, zone_width, spans);
    }
    for (model::MasterPage& mp : sec.section_def.master_pages)
        visit_master(mp.paragraphs, width,
                     Spans{areas.body_area.width, areas.body_area.width, sec.section_def.outline_numbering_id, note_marks});
}

void compose_section(model::Section& sec, const text::ResolvedStyleSet& styles, double dpi, MadeUpLines* made_up) {
    auto& paras = sec.paragraphs;

    // Where the stored layout starts a new page or column, before composing:
    // a line back at the top below a lower one, and the first line of a
    // paragraph that breaks the page. The stored first line of such a
    // paragraph stands at the new page's top, or below an object of its
    // own there, and so may stand as high as the last line before it (two
    // pages each holding one paragraph at the top).
    std::vector<std::vector<bool>> breaks(paras.size());
    int32_t prev = 0;
    for (size_t i = 0; i < paras.size(); ++i) {
        const HwpParagraph& p = paras[i];
        const bool page_break =
            i > 0 && (p.break_type == 3 || p.break_type == 1 ||
                      (p.para_shape_id < styles.para_styles.size() && styles.para_styles[p.para_shape_id].page_break_before));
        for (const model::LineSeg& s : p.line_segs) {
            breaks[i].push_back((s.vertical_pos == 0 && prev > 0) || (page_break && breaks[i].empty()));
            prev = s.vertical_pos;
        }
    }
    const bool usable = std::all_of(paras.begin(), paras.end(), [](const HwpParagraph& p) {
        const bool heights = std::any_of(p.line_segs.begin(), p.line_segs.end(),
                                         [](const model::LineSeg& s) { return s.line_height != 0; });
        return heights || (p.line_segs.empty() && p.text.empty() && p.controls.empty());
    });

    std::vector<bool> placed_here;
    std::vector<std::pair<std::vector<HwpParagraph>*, std::pair<double, Spans>>> masters;
    for_each_zone_paragraph(
        sec, dpi,
        [&](size_t i, double zone_width, Spans spans) {
            spans.made_up = made_up;
            if (compose_one(paras[i], zone_width, spans, styles, dpi, 0)) {
                placed_here.resize(paras.size(), false);
                placed_here[i] = true;
            }
        },
        [&](std::vector<HwpParagraph>& list, double width, Spans spans) {
            spans.made_up = made_up;
            masters.push_back({&list, {width, spans}});
        });
    // Lines broken again take other room than the guessed ones, and lines
    // composed where the file stored none start at no place of their own:
    // they and the paragraphs after them up to a stored page start follow
    // one another. A written file keeps them so; lines that each started at
    // the top would read as a new column or page for every paragraph.
    if (!placed_here.empty()) place_composed_paragraphs(paras, placed_here, styles, dpi);
    restart_linked_boxes(paras, styles, dpi);
    for (auto& [list, at] : masters) compose_list(*list, at.first, at.second, styles, dpi, 0);

    // Lines composed afresh in place of made-up ones are stacked again as
    // those of a file that stores none.
    if (usable && !made_up) return;
    bool objects = false;
    for (const HwpParagraph& p : paras) {
        for (const model::Control& c : p.controls) {
            if (const model::HwpTable* t = c.table(); t && table_needs_repair(*t)) objects = true;
            if (object_extent_below(c)) objects = true;
        }
        // Lines composed here below objects set top and bottom take their
        // bands, a drawing object's as a picture's.
        if (p.line_segs_reflowed && !top_bottom_object_bands(p, styles, dpi).empty()) objects = true;
    }
    if (!objects) return;

    // Stack the lines again from the top, restarting where the stored layout
    // started a page or column, and leave room for block objects.
    int64_t g = 0;
    for (size_t i = 0; i < paras.size(); ++i) {
        HwpParagraph& p = paras[i];
        const auto& flags = breaks[i];
        if (!flags.empty() && flags[0]) g = 0;
        // A block table stands at its paragraph's top and the paragraph's
        // lines below it, as pages lay it out; a line that is the object's
        // own stays at the top, and the next paragraph goes on below the
        // object.
        const int64_t table_extent = block_tables_extent(p, styles, dpi);
        const bool objects_line = text::line_is_block_objects(p);
        const int64_t para_top = g;
        if (!objects_line) g += table_extent;
        // The one line of a paragraph holding nothing but several objects
        // set top and bottom stands below them, its lines composed here or
        // not.
        const bool below_objects = text::objects_over_line_foot(p, styles, dpi) > 0;
        const std::vector<std::pair<int64_t, int64_t>> bands =
            !objects_line && (p.line_segs_reflowed || below_objects) ? top_bottom_object_bands(p, styles, dpi)
                                                                     : std::vector<std::pair<int64_t, int64_t>>{};
        int64_t advance = 0;
        for (size_t k = 0; k < p.line_segs.size(); ++k) {
            // A row set in pieces beside an object stands at one height:
            // its last piece moves the lines down.
            const bool row_goes_on = text::piece_continues_row(p.line_segs, k);
            model::LineSeg& s = p.line_segs[k];
            if (k > 0 && k < flags.size() && flags[k]) g = 0;
            if (g >= para_top)
                for (const auto& [top, bottom] : bands)
                    if (g + s.line_height > para_top + top && g < para_top + bottom) g = para_top + bottom;
            s.vertical_pos = int32_t(std::clamp<int64_t>(g, INT32_MIN, INT32_MAX));
            if (row_goes_on) continue;
            const bool text = s.text_height >= 1 && s.text_height <= s.line_height;
            g += int64_t(s.line_spacing) + (text ? s.text_height : s.line_height);
            advance += int64_t(s.line_height) + s.line_spacing;
        }
        // The line that is its object's own (a table, picture or drawing
        // object): the paragraph reaches down to the object's foot, outer
        // margins and caption with it.
        if (objects_line) {
            g = std::max(g, para_top + std::max(table_extent, block_object_foot(p, styles, dpi)));
            continue;
        }
        // The paragraph reaches down to the lowest of its objects.
        int64_t reach = 0;
        for (const model::Control& c : p.controls)
            if (const auto extent = object_extent_below(c); extent && !bands.empty()) {
                if (g >= para_top) g = std::max(g, para_top + *extent);
            } else if (extent) {
                reach = std::max(reach, *extent);
            }
        if (advance < reach) g += reach - advance;
    }
}

}  // namespace

text::NoteMarkShapes note_marks_of(const model::Section& section) {
    return {&section.section_def.footnote_shape, &section.section_def.endnote_shape};
}

text::NoteMarkShapes note_marks_of(const model::HwpDocument& document, size_t section) {
    if (section >= document.sections.size()) return {};
    return note_marks_of(document.sections[section]);
}

double cell_line_length(const model::HwpCell& cell, const model::HwpTable& table, double dpi) {
    return std::max(px(double(text::cell_line_length(cell, table)), dpi), 1.0);
}

double caption_line_length(const model::Caption& caption, double object_px, double dpi) {
    return caption_width(caption, object_px, object_px, dpi);
}

double text_box_line_length(const model::ShapeObject& shape, const model::DrawText& box, double dpi) {
    const double own = px(shape.common().width, dpi);
    const bool vertical = model::draw_text_vertical(box.list_attr) && shape.common().height != 0;
    const double w = vertical ? px(double(text::list_line_length(0, shape.common().height, box.margins, true)), dpi)
                              : own - px(double(box.margins[0]) + box.margins[1], dpi);
    return std::max(w, 1.0);
}

void compose_edited_paragraph(std::vector<HwpParagraph>& list, size_t index, double width, double min_line,
                              bool vertical, const text::ResolvedStyleSet& styles, double dpi,
                              uint16_t outline_numbering_id, const text::NoteMarkShapes& notes,
                              bool restack_all) {
    if (index >= list.size()) return;
    // From a column definition on, the list's paragraphs stand in its columns.
    const double list_width = width;
    for (size_t i = 0; i <= index; ++i)
        for (const model::Control& c : list[i].controls)
            if (const model::ColumnDef* cd = c.column_def()) {
                width = text::list_column_width(*cd, list_width, dpi);
                break;
            }
    HwpParagraph& p = list[index];
    // One segment without a height: composed anew, even when the paragraph
    // holds nothing (the load leaves such a paragraph only when its file
    // gave it no lines).
    p.line_segs.assign(1, model::LineSeg{});
    p.line_measured = false;
    compose_one(p, width, Spans{list_width, list_width, outline_numbering_id, notes}, styles, dpi, 0, min_line,
                vertical);
    std::vector<bool> placeless(list.size(), restack_all);
    placeless[index] = true;
    place_composed_paragraphs(list, placeless, styles, dpi);
}

void place_composed_lines(std::vector<HwpParagraph>& paragraphs, size_t first, size_t count,
                          const text::ResolvedStyleSet& styles, double dpi) {
    if (first >= paragraphs.size() || count == 0) return;
    std::vector<bool> placeless(paragraphs.size(), false);
    for (size_t i = first; i < paragraphs.size() && i < first + count; ++i) placeless[i] = true;
    place_composed_paragraphs(paragraphs, placeless, styles, dpi);
}

void restart_linked_text_boxes(std::vector<HwpParagraph>& paragraphs, const text::ResolvedStyleSet& styles,
                               double dpi) {
    restart_linked_boxes(paragraphs, styles, dpi);
}

// Whether every stored line of the document's lists is the one line of its
// paragraph, at its list's start edge, and all have one shape (see
// MadeUpLines); `no_width` is set when none gives itself a width either,
// though two or more hold text (the authoring program gives a line of text
// its width but for a rare one).
bool stored_lines_of_one_shape(std::vector<model::Section>& sections, bool& no_width) {
    std::optional<LineShape> shape;
    bool one = true;
    size_t widths = 0, text = 0;
    const auto visit = [&](HwpParagraph& p) {
        if (!one || p.line_segs.empty() || p.line_measured || p.line_segs_reflowed) return;
        if (!stored_lines(p).has_height) return;
        const model::LineSeg& s = p.line_segs.front();
        if (p.line_segs.size() > 1 || s.text_start != 0 || s.column_start != 0 || (shape && *shape != shape_of(s))) {
            one = false;
            return;
        }
        shape = shape_of(s);
        widths += s.segment_width != 0;
        text += !p.text.empty();
    };
    for (model::Section& sec : sections) {
        model::for_each_paragraph_deep(sec.paragraphs, visit);
        for (model::MasterPage& mp : sec.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, visit);
    }
    no_width = text >= 2 && widths == 0;
    return one && shape.has_value();
}

void compose_sections(std::vector<model::Section>& sections, const text::ResolvedStyleSet& styles, double dpi) {
    // Lines that may all have been made up by their writer: the document is
    // composed afresh, and kept so when what that shows says they were.
    if (bool no_width = false; stored_lines_of_one_shape(sections, no_width)) {
        std::vector<model::Section> stored = sections;
        MadeUpLines made_up;
        made_up.found = no_width;
        for (model::Section& s : sections) compose_section(s, styles, dpi, &made_up);
        if (made_up.made_up()) return;
        sections = std::move(stored);
    }
    for (model::Section& s : sections) compose_section(s, styles, dpi, nullptr);
}

void compose_section_lines(model::Section& section, const text::ResolvedStyleSet& styles, double dpi) {
    compose_section(section, styles, dpi, nullptr);
}

namespace {

// A paragraph of text without lines, or still holding the one segment
// every new paragraph starts with: its lines were never composed (nor
// stored by a writer, which gives a line of text its width).
bool holds_lines_of_a_new_paragraph(const HwpParagraph& p) {
    if (p.line_segs_reflowed || p.text.empty() || p.line_segs.size() > 1) return false;
    if (p.line_segs.empty()) return true;
    const model::LineSeg& s = p.line_segs[0];
    return s.text_start == 0 && s.vertical_pos == 0 && s.line_height == 1000 && s.text_height == 1000 &&
           s.baseline_distance == 850 && s.line_spacing == 600 && s.column_start == 0 && s.segment_width == 0 &&
           s.tag == 0x60000;
}

}  // namespace

bool compose_lines_of_new_paragraphs(model::Section& sec, const text::ResolvedStyleSet& styles, double dpi) {
    // Such paragraphs, at any depth, have their lines taken off, as a load
    // reads a file that stores none for them; the lists holding them are
    // then composed as the load composes them.
    bool any = false;
    const auto unset = [&](HwpParagraph& q) {
        if (!holds_lines_of_a_new_paragraph(q)) return;
        q.line_segs.assign(1, model::LineSeg{});
        q.line_measured = false;
        any = true;
    };
    auto& paras = sec.paragraphs;
    std::vector<bool> holders(paras.size(), false);
    for (size_t i = 0; i < paras.size(); ++i) {
        const bool before = any;
        any = false;
        unset(paras[i]);
        for (model::Control& c : paras[i].controls) model::for_each_control_paragraph(c, unset);
        holders[i] = any;
        any = any || before;
    }
    std::vector<bool> masters;
    for (model::MasterPage& mp : sec.section_def.master_pages) {
        const bool before = any;
        any = false;
        model::for_each_paragraph_deep(mp.paragraphs, unset);
        masters.push_back(any);
        any = any || before;
    }
    if (!any) return false;
    std::vector<bool> placed_here;
    size_t master = 0;
    for_each_zone_paragraph(
        sec, dpi,
        [&](size_t i, double zone_width, const Spans& spans) {
            if (!holders[i]) return;
            // Its tables are measured again with their cells' new lines.
            for (model::Control& c : paras[i].controls)
                if (model::HwpTable* t = c.table()) t->dirty = true;
            if (compose_one(paras[i], zone_width, spans, styles, dpi, 0)) {
                placed_here.resize(paras.size(), false);
                placed_here[i] = true;
            }
        },
        [&](std::vector<HwpParagraph>& list, double width, const Spans& spans) {
            if (masters[master++]) compose_list(list, width, spans, styles, dpi, 0);
        });
    if (!placed_here.empty()) place_composed_paragraphs(paras, placed_here, styles, dpi);
    // A header or footer composed here runs beside the objects it holds.
    set_header_footer_lines_beside_square_objects(sec, styles, dpi);
    return true;
}

void compose_paragraph_list(std::vector<HwpParagraph>& paragraphs, double width, const text::ResolvedStyleSet& styles,
                            double dpi) {
    compose_list(paragraphs, width, Spans{width, width, 0, {}}, styles, dpi, 0);
}

void compose_shape_text(model::ShapeObject& shape, double width, const text::ResolvedStyleSet& styles, double dpi) {
    compose_shape(shape, width, Spans{width, width, 0, {}}, styles, dpi, 0);
}

void compose_lines_in_columns(HwpParagraph& p, double first_width, size_t first_lines, double rest_width,
                              const text::ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                              const text::NoteMarkShapes& notes, const std::vector<std::pair<size_t, double>>& later) {
    double margins = 0.0;
    if (p.para_shape_id < styles.para_styles.size())
        margins = styles.para_styles[p.para_shape_id].margin_left + styles.para_styles[p.para_shape_id].margin_right;
    const double first = std::max(first_width - margins, 1.0), rest = std::max(rest_width - margins, 1.0);
    if (!later.empty() && first_lines != SIZE_MAX) {
        // Each line in the width of the column it goes on in.
        std::vector<double> widths(first_lines, first);
        double w = rest;
        for (const auto& [from, width] : later) {
            while (widths.size() < from) widths.push_back(w);
            w = std::max(width - margins, 1.0);
        }
        widths.push_back(w);
        text::reflow_paragraph_in_widths(p, widths, styles, dpi, outline_numbering_id, notes);
    } else if (first_lines == SIZE_MAX || first <= rest)
        text::reflow_paragraph_beside(p, first, first_lines, rest, styles, dpi, 0, outline_numbering_id, notes);
    else
        text::reflow_paragraph_beside(p, rest, SIZE_MAX, first, styles, dpi, first_lines, outline_numbering_id, notes);
    finish_composed_lines(p);
}

void finish_composed_lines(HwpParagraph& p) {
    fit_lines_to_inline_tables(p);
    if (text::holds_only_block_objects(p) && p.line_segs.size() == 1) p.line_segs[0].segment_width = 0;
    fit_lines_to_inline_equations(p);
}

namespace {

// The bands of the objects a body paragraph sets top and bottom
// (top_bottom_object_bands), none for one whose line is the objects' own.
std::vector<std::pair<int64_t, int64_t>> lines_bands(const HwpParagraph& p, const text::ResolvedStyleSet& styles,
                                                     double dpi) {
    if (p.line_segs.empty() || text::line_is_block_objects(p)) return {};
    return top_bottom_object_bands(p, styles, dpi);
}

}  // namespace

int64_t first_line_below_top_bottom_objects(const HwpParagraph& p, const text::ResolvedStyleSet& styles, double dpi) {
    int64_t g = 0;
    for (const auto& [top, bottom] : lines_bands(p, styles, dpi))
        if (g + p.line_segs.front().line_height > top && g < bottom) g = bottom;
    return g;
}

void set_lines_below_top_bottom_objects(HwpParagraph& p, const text::ResolvedStyleSet& styles, double dpi) {
    if (!p.line_segs_reflowed) return;
    const std::vector<std::pair<int64_t, int64_t>> bands = lines_bands(p, styles, dpi);
    if (bands.empty()) return;
    const int64_t para_top = p.line_segs.front().vertical_pos;
    int64_t by = 0, prev = para_top;
    for (model::LineSeg& s : p.line_segs) {
        // Lines that start over (a column or page of their own) are the
        // pages' to place.
        if (s.vertical_pos < prev) break;
        prev = s.vertical_pos;
        int64_t g = int64_t(s.vertical_pos) + by;
        for (const auto& [top, bottom] : bands)
            if (g + s.line_height > para_top + top && g < para_top + bottom) {
                by += para_top + bottom - g;
                g = para_top + bottom;
            }
        s.vertical_pos = int32_t(std::clamp<int64_t>(g, INT32_MIN, INT32_MAX));
    }
}

void fit_lines_to_inline_tables(HwpParagraph& p) {
    if (p.line_segs.empty()) return;
    const auto positions = text::control_code_unit_positions(p);
    for (size_t i = 0; i < p.controls.size(); ++i) {
        const model::HwpTable* t = p.controls[i].table();
        if (!t || !t->common.treat_as_char || !t->raw_ctrl_data.empty() || t->common.height == 0) continue;
        // As documents store such a line: the table with its top and bottom
        // outer margins is the line's text, and the baseline stands near its
        // foot (the composed lines count it so too).
        const int64_t tall = int64_t{t->common.height} + std::max<int64_t>(t->outer_margin[2], 0) +
                             std::max<int64_t>(t->outer_margin[3], 0);
        const int32_t h = int32_t(std::min<int64_t>(tall, std::numeric_limits<int32_t>::max()));
        model::LineSeg& s = p.line_segs[line_of(p, positions, i)];
        if (s.line_height >= h) continue;
        s.line_height = h;
        s.text_height = std::max(s.text_height, h);
        s.baseline_distance = std::max(s.baseline_distance, int32_t(double(h) * 0.85));
    }
}

void fit_lines_to_inline_equations(HwpParagraph& p) {
    if (p.line_segs.empty()) return;
    size_t pos = 0;
    while (pos < p.text.size()) {
        const char32_t c = base::decode_utf8(p.text, pos);
        if (c > 0x1F && c != 0xFFFC) return;
    }
    const auto positions = text::control_code_unit_positions(p);
    const bool single = p.line_segs.size() == 1;
    for (size_t i = 0; i < p.controls.size(); ++i) {
        const model::Equation* eq = p.controls[i].equation();
        if (!eq || !eq->common.treat_as_char || eq->common.height == 0) continue;
        const int32_t h = height_i32(eq->common.height);
        const uint16_t v = uint16_t(eq->baseline);
        int32_t b = 0;
        if (v >= 1 && v <= 100)
            b = base::round_i32(double(h) * v / 100.0);
        else if (v >= 101 && v <= 32767)
            b = v;
        model::LineSeg& s = p.line_segs[line_of(p, positions, i)];
        if (p.line_segs_reflowed && b > 0 && s.line_height <= h) {
            // A line composed here that the equation sets: its base stands
            // where the equation's does.
            s.line_height = h;
            s.text_height = std::max(s.text_height, h);
            s.baseline_distance = b;
        } else if (single) {
            // A line already as tall as the equation keeps its base.
            const bool holds = s.line_height >= h && s.baseline_distance > 0;
            s.line_height = std::max(s.line_height, h);
            s.text_height = std::max(s.text_height, s.line_height);
            if (!holds)
                s.baseline_distance =
                    std::max(s.baseline_distance, std::max(int32_t(double(s.line_height) * 0.85), b));
        } else if (s.line_height < h) {
            s.line_height = h;
            s.text_height = std::max(s.text_height, h);
            s.baseline_distance = std::max(s.baseline_distance, std::max(int32_t(double(h) * 0.85), b));
        }
    }
}

void recompose_document(model::HwpDocument& document) {
    text::load_embedded_fonts(document);
    const text::ResolvedStyleSet styles = text::resolve_styles(document.doc_info, 96.0);
    compose_sections(document.sections, styles, 96.0);
}

namespace {

struct Stacking {
    const text::ResolvedStyleSet& styles;
    double dpi;
    uint16_t outline_numbering_id = 0;  // the section's
    text::NoteMarkShapes notes;         // the section's
};

void stack_list(std::vector<HwpParagraph>& paras, const Stacking& st, int depth);

void stack_shape(model::ShapeObject& shape, const Stacking& st, int depth) {
    if (depth > kMaxDepth) return;
    if (model::GroupShape* g = shape.get_if<model::GroupShape>())
        for (model::ShapeObject& child : g->children) stack_shape(child, st, depth + 1);
    if (model::ChartShape* ch = shape.get_if<model::ChartShape>(); ch && ch->paragraphs)
        stack_list(*ch->paragraphs, st, depth + 1);
    if (model::OleShape* ole = shape.get_if<model::OleShape>(); ole && ole->paragraphs)
        stack_list(*ole->paragraphs, st, depth + 1);
    if (model::DrawingObjAttr* d = shape.drawing(); d && d->text_box)
        stack_list(d->text_box->paragraphs, st, depth + 1);
    if (model::Caption* c = shape.caption()) stack_list(c->paragraphs, st, depth + 1);
}

// Each list's lines one below the other from the list's top, and the same
// for the lists inside its controls. An empty paragraph gets its one line
// too, as wide as the list's other lines: a line the writer would draw for
// it stands at the top of the page.
void stack_list(std::vector<HwpParagraph>& paras, const Stacking& st, int depth) {
    if (depth > kMaxDepth) return;
    int32_t width = 0;
    for (const HwpParagraph& p : paras)
        if (!p.line_segs.empty()) {
            width = p.line_segs.front().segment_width;
            break;
        }
    for (HwpParagraph& p : paras)
        if (p.line_segs.empty())
            text::reflow_paragraph(p, std::max(px(width, st.dpi), 1.0), st.styles, st.dpi, st.outline_numbering_id,
                                   st.notes);
    text::restack_line_segs(paras, paras.size(), 0, st.styles, st.dpi);
    for (HwpParagraph& p : paras)
        for (model::Control& c : p.controls) {
            if (model::HwpTable* t = c.table()) {
                if (t->caption) stack_list(t->caption->paragraphs, st, depth + 1);
                for (model::HwpCell& cell : t->cells) stack_list(cell.paragraphs, st, depth + 1);
            } else if (model::ShapeObject* s = c.shape()) {
                stack_shape(*s, st, depth + 1);
            } else if (model::Picture* pic = c.picture()) {
                if (pic->caption) stack_list(pic->caption->paragraphs, st, depth + 1);
            } else if (model::HeaderFooter* hf = c.header_footer()) {
                stack_list(hf->paragraphs, st, depth + 1);
            } else if (model::Note* n = c.note()) {
                stack_list(n->paragraphs, st, depth + 1);
            } else if (model::HiddenComment* hc = c.hidden_comment()) {
                stack_list(hc->paragraphs, st, depth + 1);
            }
        }
}


void size_shape_tables(model::ShapeObject& shape, const Stacking& st, int depth);

// Tables built without a laid-out size (a conversion writes the sum of the
// rows' least heights, 0 where a row gives none) take the height drel
// measures for them, as a document stores its tables' sizes; inner tables
// first, so that the line holding a table in a cell has the table's height
// when the cell around it is measured. The lines holding in-line tables are
// raised to the new heights.
void size_built_tables(std::vector<HwpParagraph>& paras, const Stacking& st, int depth) {
    if (depth > kMaxDepth) return;
    bool raised = false;
    for (HwpParagraph& p : paras) {
        bool sized = false;
        for (model::Control& c : p.controls) {
            if (model::HwpTable* t = c.table()) {
                if (t->caption) size_built_tables(t->caption->paragraphs, st, depth + 1);
                for (model::HwpCell& cell : t->cells) size_built_tables(cell.paragraphs, st, depth + 1);
                if (!t->raw_ctrl_data.empty() || t->cells.empty()) continue;
                // Measured without the declared height, to which an in-line
                // table's rows would otherwise be scaled.
                const uint32_t built_height = t->common.height;
                t->common.height = 0;
                const text::MeasuredTable m = text::measure_table(st.dpi, *t, 0, 0, st.styles);
                if (m.row_offsets.empty()) {
                    t->common.height = built_height;  // nothing measured: the built size stays
                    continue;
                }
                const double h = std::ceil(m.row_offsets.back() * 7200.0 / st.dpi);
                t->common.height = uint32_t(std::clamp(h, 0.0, double(std::numeric_limits<int32_t>::max())));
                sized = true;
            } else if (model::ShapeObject* s = c.shape()) {
                size_shape_tables(*s, st, depth + 1);
            } else if (model::Picture* pic = c.picture()) {
                if (pic->caption) size_built_tables(pic->caption->paragraphs, st, depth + 1);
            } else if (model::HeaderFooter* hf = c.header_footer()) {
                size_built_tables(hf->paragraphs, st, depth + 1);
            } else if (model::Note* n = c.note()) {
                size_built_tables(n->paragraphs, st, depth + 1);
            }
        }
        if (sized) {
            fit_lines_to_inline_tables(p);
            raised = true;
        }
    }
    // The lines below a raised one move down with it.
    if (raised) text::restack_line_segs(paras, paras.size(), 0, st.styles, st.dpi);
}

void size_shape_tables(model::ShapeObject& shape, const Stacking& st, int depth) {
    if (depth > kMaxDepth) return;
    if (model::GroupShape* g = shape.get_if<model::GroupShape>())
        for (model::ShapeObject& child : g->children) size_shape_tables(child, st, depth + 1);
    if (model::DrawingObjAttr* d = shape.drawing(); d && d->text_box)
        size_built_tables(d->text_box->paragraphs, st, depth + 1);
    if (model::Caption* c = shape.caption()) size_built_tables(c->paragraphs, st, depth + 1);
}

const model::CommonObjAttr* square_object(const model::Control& c) { return square_set_object(c); }

// Where a page or a column of the section's pages begins, and where its
// lines start from: the page's top; the line above, for the first column of
// a zone of columns below another (its start is noted); the zone's start,
// for the zone's other columns.
struct LineRestart {
    enum class Kind : uint8_t { PageTop, ZoneStart, ZoneTop } kind = Kind::PageTop;
    size_t zone = 0;
};
using RestartMap = std::map<std::pair<size_t, size_t>, LineRestart>;  // (paragraph, line) -> restart

RestartMap page_restarts(const text::PaginationResult& pages, const std::vector<HwpParagraph>& paras) {
    RestartMap out;
    std::map<size_t, size_t> placed;  // paragraph -> lines placed on earlier columns
    size_t zone = 0;
    for (const text::PageContent& page : pages.pages) {
        bool first_zone = true;
        std::optional<std::pair<bool, double>> zone_key;
        size_t column_in_zone = 0;
        for (const text::ColumnContent& column : page.columns) {
            const std::pair<bool, double> key{column.zone_areas.has_value(), column.zone_y_offset};
            if (!zone_key || *zone_key != key) {
                if (zone_key) first_zone = false;
                zone_key = key;
                column_in_zone = 0;
                ++zone;
            } else {
                ++column_in_zone;
            }
            bool noted = false;
            for (const text::PageItem& item : column.items) {
                if (item.get_if<text::PageItem::Shape>()) continue;
                const size_t p = item.para_index();
                size_t line = 0, end = 1;
                const auto seen = placed.find(p);
                if (const auto* part = item.get_if<text::PageItem::PartialParagraph>()) {
                    line = part->start_line;
                    end = part->end_line;
                } else if (const auto* table = item.get_if<text::PageItem::Table>();
                           table && seen != placed.end() && seen->second > 0 && p < paras.size() &&
                           seen->second < paras[p].line_segs.size() && table->control_index < paras[p].controls.size() &&
                           paras[p].controls[table->control_index].table() &&
                           paras[p].controls[table->control_index].table()->common.treat_as_char) {
                    // A table set in the line that went on whole to this
                    // column after its paragraph's lines before it: the
                    // column goes on with its own line, the next one.
                    line = seen->second;
                    end = line + 1;
                }
                if (!noted && (seen == placed.end() || line >= seen->second)) {
                    LineRestart r;
                    r.zone = zone;
                    r.kind = column_in_zone > 0 ? LineRestart::Kind::ZoneTop
                             : first_zone       ? LineRestart::Kind::PageTop
                                                : LineRestart::Kind::ZoneStart;
                    out.emplace(std::pair{p, line}, r);
                    noted = true;
                }
                size_t& n = placed[p];
                n = std::max(n, end);
            }
        }
    }
    return out;
}

// How far below its paragraph's top the tables the paragraph sets between
// lines (top and bottom, at the paragraph's top) reach, with their outer
// margins: the lines after it stand below them.
int64_t between_lines_tables_foot(const HwpParagraph& p) {
    int64_t foot = 0;
    for (const model::Control& c : p.controls) {
        const model::HwpTable* t = c.table();
        if (!t) continue;
        const model::CommonObjAttr& cm = t->common;
        if (cm.treat_as_char || cm.text_wrap != model::TextWrap::TopAndBottom ||
            cm.vert_rel_to != model::VertRelTo::Para || cm.vert_align != model::VertAlign::Top)
            continue;
        foot = std::max(foot, int64_t{std::max<int32_t>(int32_t(cm.vertical_offset), 0)} +
                                  std::max<int16_t>(t->outer_margin[2], 0) + int64_t{cm.height} +
                                  std::max<int16_t>(t->outer_margin[3], 0));
    }
    return foot;
}

// How far below its paragraph's top (its spacing before left out) the
// pictures and drawing objects the paragraph sets top and bottom from above
// its first line reach, with their outer margins and a caption above or
// below them: drel draws the paragraph's lines below them.
int64_t top_bottom_objects_lead(const HwpParagraph& p, const text::ResolvedStyleSet& styles, double dpi) {
    int64_t lead = 0;
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* cm = text::ir::drawing_common(c);
        if (!cm || cm->treat_as_char || cm->height == 0 || cm->text_wrap != model::TextWrap::TopAndBottom ||
            cm->vert_rel_to != model::VertRelTo::Para || cm->vert_align != model::VertAlign::Top ||
            int64_t{int32_t(cm->vertical_offset)} - int16_t(cm->margins[2]) - text::ir::turned_reach(c).top > 0)
            continue;
        lead = std::max(lead, object_band(c, *cm, 0, styles, dpi).second);
    }
    return lead;
}

// A paragraph holding a table set as a character, or a table, picture or
// drawing object set top and bottom from its paragraph: what stands above
// its lines and those of the paragraph after it is the pages' to say.
// Objects in front of or behind the text, or set beside it, take no room
// of the lines' own.
bool holds_table_or_block_object(const HwpParagraph& p) {
    return std::ranges::any_of(p.controls, [](const model::Control& c) {
        const model::CommonObjAttr* cm = nullptr;
        if (const model::HwpTable* t = c.table()) {
            if (t->common.treat_as_char) return true;
            cm = &t->common;
        } else {
            cm = text::ir::drawing_common(c);
        }
        return cm && !cm->treat_as_char && cm->text_wrap == model::TextWrap::TopAndBottom &&
               cm->vert_rel_to == model::VertRelTo::Para;
    });
}

// A paragraph holding a picture or drawing object set top and bottom down
// from the page or the paper: the lines of the columns it stands over the
// top of start below it.
bool holds_down_set_block_object(const HwpParagraph& p) {
    return std::ranges::any_of(p.controls, [](const model::Control& c) {
        const model::CommonObjAttr* cm = c.table() ? nullptr : down_set_object(c);
        return cm && cm->text_wrap == model::TextWrap::TopAndBottom;
    });
}

// A paragraph holding a picture, drawing object or table set square from
// its paragraph: where the object covers the column the paragraph stands
// in, leaving no room beside it, drel draws the paragraph's lines below it.
bool holds_square_object(const HwpParagraph& p) {
    return std::ranges::any_of(p.controls, [](const model::Control& c) {
        const model::CommonObjAttr* cm = page_set_object(c);
        return square_set_object(c) || (cm && cm->text_wrap == model::TextWrap::Square);
    });
}

// Where drel draws the body lines of a section's pages: by (paragraph,
// line), the line's top below the top of the column it stands in, HWPUNIT.
using DrawnTops = std::map<std::pair<size_t, size_t>, int64_t>;

// The drawn tops of the sections whose lines drel composed and that hold
// such a paragraph (the others' stay empty), from the pages as `core` lays
// them out; the core's own layout state is left alone.
std::vector<DrawnTops> drawn_line_tops(const DocumentCore& core) {
    std::vector<DrawnTops> out(core.document.sections.size());
    layout::LayoutEngine engine = layout::create_layout_engine(core.dpi);
    engine.paragraph_units.keep(true);
    uint32_t global = 0;
    for (size_t s = 0; s < core.pagination.size(); ++s) {
        const size_t count = core.pagination[s].pages.size();
        // Only the lines around tables and objects set top and bottom are
        // stored where they are drawn; a section without any is not drawn.
        if (s >= out.size() || !lines_composed_here(core.document.sections[s].paragraphs) ||
            (std::ranges::none_of(core.document.sections[s].paragraphs, holds_table_or_block_object) &&
             std::ranges::none_of(core.document.sections[s].paragraphs, holds_down_set_block_object) &&
             std::ranges::none_of(core.document.sections[s].paragraphs, holds_square_object))) {
            global += uint32_t(count);
            continue;
        }
        for (size_t k = 0; k < count; ++k, ++global) {
            auto tree = build_page_tree(core, engine, global, false);
            if (!tree) continue;
            for_each_drawn_body_line(*tree, s, core.dpi,
                                     [&](const layout::RenderNode&, size_t para, size_t line, int64_t top) {
                                         out[s].try_emplace({para, line}, top);
                                     });
        }
    }
    return out;
}

// The section's lines stacked again, starting from the top where a page or
// a column begins, as documents store them: each paragraph's first line
// stands its spacing before below the end of the paragraph above and that
// one's spacing after (below the top, at a page or column top), and the
// lines start at the paragraph's left margin. With `below_tables`, the lines
// after a paragraph holding a table set between lines go on below the
// table, as the writer stores them (unless a page or column starts there),
// and so does the paragraph's own line when it holds no text. A line that
// drel draws (`drawn`) is stored where it is drawn in its column: below a
// table going on from the page before, an object set lower than its
// paragraph's top, and whatever else the pages put above it.
void restart_at_page_tops(std::vector<HwpParagraph>& paras, const text::PaginationResult& pages,
                          const text::ResolvedStyleSet& styles, double dpi, bool below_tables = false,
                          const DrawnTops* drawn = nullptr) {
    const RestartMap restarts = page_restarts(pages, paras);
    // The first line of a column that an object set top and bottom down from
    // the page stands over goes where it is drawn, below the object; so does
    // that of a later column an object set from its paragraph and across the
    // page stands over (the paragraph holding that one keeps its lines at
    // its top: they are drawn below the object again).
    const bool below_down_set = drawn && std::ranges::any_of(paras, holds_down_set_block_object);
    const bool below_reaching = drawn && std::ranges::any_of(paras, holds_page_set_object_control);
    std::map<size_t, int64_t> zone_tops;
    int64_t y = 0;
    int64_t column_top = 0;  // where the lines of the column being stacked start from
    // The deepest the lines of the page's zones reach so far: a new zone
    // starts below the tallest column of the one before, not below its last.
    int64_t deepest = 0;
    const HwpParagraph* prev = nullptr;  // the last paragraph with lines
    bool prev_line_below_table = false;
    // The paragraph above is drawn below its square object, which leaves no
    // room beside it in the paragraph's column.
    bool prev_below_square = false;
    for (size_t i = 0; i < paras.size(); ++i) {
        HwpParagraph& para = paras[i];
        // The foot of the tables this paragraph sets between lines, when
        // they end where the paragraph's lines do, on one page or column.
        int64_t foot = 0;
        if (below_tables && !restarts.contains({i + 1, 0})) foot = between_lines_tables_foot(para);
        const int64_t left = para.para_shape_id < styles.para_styles.size()
                                 ? std::max<int64_t>(base::round_i32(styles.para_styles[para.para_shape_id].margin_left * 7200.0 / dpi), 0)
                                 : 0;
        int64_t top = 0;
        int64_t objects_foot = 0;
        // The lines of a paragraph holding a table or an object set top and
        // bottom, and of the one after a table, go where drel draws them:
        // below a table going on from the page before, rows grown past the
        // table's stored height, an object set lower than the first line.
        // After an empty paragraph whose line goes below its table (a line
        // drel does not draw), they stay below that line, as stacked.
        bool follow_drawn = drawn && !prev_line_below_table &&
                            (holds_table_or_block_object(para) || (prev && holds_table_or_block_object(*prev)) ||
                             prev_below_square);
        prev_line_below_table = false;
        prev_below_square = false;
        for (size_t k = 0; k < para.line_segs.size(); ++k) {
            // A row set in pieces beside an object stands at one height:
            // its last piece moves the lines down.
            const bool row_goes_on = text::piece_continues_row(para.line_segs, k);
            model::LineSeg& seg = para.line_segs[k];
            if (const auto r = restarts.find({i, k}); r != restarts.end()) {
                switch (r->second.kind) {
                    case LineRestart::Kind::PageTop:
                        y = 0;
                        deepest = 0;
                        zone_tops[r->second.zone] = 0;
                        break;
                    case LineRestart::Kind::ZoneStart:
                        y = std::max(y, deepest);
                        zone_tops[r->second.zone] = y;
                        break;
                    case LineRestart::Kind::ZoneTop: y = zone_tops[r->second.zone]; break;
                }
                column_top = y;
                if (k > 0) foot = 0;
            }
            // The one line of a paragraph holding nothing but its block
            // object, as wide as nothing: the object's own, at its top.
            const bool table_line = k == 0 && text::line_is_block_objects(para);
            if (k == 0) {
                y += paragraph_spacing(para, styles, dpi, false);
                top = y;
                // The lines stand below the pictures and drawing objects
                // set top and bottom above them; a line that is the object's
                // own stays at the top, the paragraph reaching down to the
                // object's foot.
                if (below_tables) {
                    const int64_t lead = top_bottom_objects_lead(para, styles, dpi);
                    if (table_line)
                        objects_foot = top + lead;
                    else
                        y += lead;
                }
                // An empty paragraph's line stands below its table, the
                // paragraph's spacing after between them, unless the line is
                // the table's own: that one stays at the paragraph's top.
                if (para.text.empty() && foot > 0 && !table_line) {
                    y += foot + paragraph_spacing(para, styles, dpi, true);
                    prev_line_below_table = true;
                }
            }
            // A paragraph drawn below the square object it holds, as the
            // object covers its column, keeps its lines at its top (they are
            // drawn below the object again), but the paragraph after it goes
            // where it is drawn, below the object: stacked after the lines
            // it would stand over the object.
            if (k == 0 && drawn && !follow_drawn && !table_line && holds_square_object(para))
                if (const auto d = drawn->find({i, 0}); d != drawn->end() && d->second > y - column_top + 75)
                    prev_below_square = true;
            if (follow_drawn && !table_line)
                if (const auto d = drawn->find({i, k}); d != drawn->end()) y = column_top + d->second;
            if ((below_down_set || (below_reaching && !holds_page_set_object_control(para))) &&
                y == column_top + (k == 0 ? paragraph_spacing(para, styles, dpi, false) : 0) &&
                restarts.contains({i, k}))
                if (const auto d = drawn->find({i, k}); d != drawn->end() && d->second > y - column_top + 75)
                    y = column_top + d->second;
            seg.vertical_pos = int32_t(std::clamp<int64_t>(y, 0, INT32_MAX));
            if (!row_goes_on) y += int64_t(seg.line_height) + seg.line_spacing;
            deepest = std::max(deepest, y);
            // Lines across the column start at the paragraph's left margin;
            // those set beside an object keep the piece they were set in.
            if (para.line_segs_reflowed && seg.column_start == 0 && left > 0)
                seg.column_start = int32_t(std::min<int64_t>(left, INT32_MAX));
        }
        if (foot > 0 && !para.line_segs.empty()) y = std::max(y, top + foot);
        y = std::max(y, objects_foot);
        if (!para.line_segs.empty()) {
            y += paragraph_spacing(para, styles, dpi, true);
            deepest = std::max(deepest, y);
            prev = &para;
        }
    }
}

}  // namespace

// Where the page that a square object's paragraph starts on ends, for the
// objects that reach past it on the uncut stack: the stacked position of the
// first line after the paragraph's first that starts a page or column, by
// the index of the paragraph holding the object.
std::map<size_t, int64_t> square_object_page_ends(const std::vector<HwpParagraph>& paras,
                                                  const text::PaginationResult& pages,
                                                  const text::ResolvedStyleSet& styles, double dpi) {
    std::map<size_t, int64_t> out;
    const RestartMap restarts = page_restarts(pages, paras);
    for (size_t i = 0; i < paras.size(); ++i) {
        if (paras[i].line_segs.empty()) continue;
        const auto r = restarts.upper_bound({i, 0});
        if (r == restarts.end()) break;
        const auto [p, line] = r->first;
        if (p >= paras.size() || line >= paras[p].line_segs.size()) continue;
        const int64_t cut = paras[p].line_segs[line].vertical_pos;
        for (const model::Control& c : paras[i].controls) {
            const model::CommonObjAttr* cm = square_object(c);
            if (!cm) continue;
            // Down to where the object is drawn: a table's rows grown with
            // their text, a caption below it.
            const int64_t bottom = object_band(c, *cm, paras[i].line_segs.front().vertical_pos, styles, dpi).second;
            if (cut < bottom) out.emplace(i, cut);
            break;
        }
    }
    return out;
}

namespace {

// The composed lines of the lists a section's controls hold (cells, text
// boxes, captions, notes) start at their paragraph's left margin, as stored
// lines do; those set in a piece beside an object keep that piece.
void start_nested_lines_at_margins(std::vector<HwpParagraph>& paras, const text::ResolvedStyleSet& styles,
                                   double dpi) {
    for (HwpParagraph& p : paras)
        for (model::Control& c : p.controls)
            model::for_each_control_paragraph(c, [&](HwpParagraph& q) {
                if (!q.line_segs_reflowed || q.para_shape_id >= styles.para_styles.size()) return;
                const int64_t left = base::round_i32(styles.para_styles[q.para_shape_id].margin_left * 7200.0 / dpi);
                if (left <= 0) return;
                for (model::LineSeg& seg : q.line_segs)
                    if (seg.column_start == 0 && seg.segment_width > 0)
                        seg.column_start = int32_t(std::min<int64_t>(left, INT32_MAX));
            });
}

// Whether a cell of the table holds lines composed here.
bool holds_composed_cell_lines(const model::HwpTable& t) {
    return std::ranges::any_of(t.cells, [](const model::HwpCell& cell) {
        return std::ranges::any_of(cell.paragraphs, [](const HwpParagraph& q) { return q.line_segs_reflowed; });
    });
}

// The rows of a section's tables that its pages cut, by (paragraph,
// control): a piece going on inside a row, or ending inside one.
using CutRows = std::map<std::pair<size_t, size_t>, std::set<size_t>>;

CutRows rows_cut_by_pages(const text::PaginationResult& pages) {
    CutRows out;
    for (const text::PageContent& page : pages.pages)
        for (const text::ColumnContent& column : page.columns)
            for (const text::PageItem& item : column.items)
                if (const auto* piece = item.get_if<text::PageItem::PartialTable>()) {
                    auto& rows = out[{piece->para_index, piece->control_index}];
                    if (piece->split_start_content_offset > 0.0) rows.insert(piece->start_row);
                    if (piece->split_end_content_limit > 0.0 && piece->end_row > 0) rows.insert(piece->end_row - 1);
                }
    return out;
}

// Tables set between lines whose cells hold lines composed here are drawn
// and flowed as tall as their rows, which grow past a stored size too small
// for those lines; as written, they take that size (the table's height and
// each cell's as tall as the rows it spans), so that a reader stacks what
// follows below the table as drel draws it. Tables in cells first: the cell
// around one is measured with it. In-line tables took their rows' size when
// their lines were composed, tables of binary documents keep theirs, and so
// do tables sized as a share of the page, column or paragraph. The
// cells of a row that the pages cut (`cut`, for the list's own tables) keep
// their stored height: a piece going on inside a row shows what the row's
// cells still hold, which a height as tall as the whole row would raise to
// what is left of that height below the cut.
void size_tables_as_drawn(std::vector<HwpParagraph>& paras, const text::ResolvedStyleSet& styles, double dpi,
                          int depth, const CutRows* cut = nullptr) {
    if (depth > kMaxDepth) return;
    for (size_t i = 0; i < paras.size(); ++i)
        for (size_t k = 0; k < paras[i].controls.size(); ++k) {
            model::HwpTable* t = paras[i].controls[k].table();
            if (!t) continue;
            for (model::HwpCell& cell : t->cells) size_tables_as_drawn(cell.paragraphs, styles, dpi, depth + 1);
            if (t->common.treat_as_char || t->common.text_wrap != model::TextWrap::TopAndBottom ||
                t->common.height_rel_to != model::SizeRelTo::Absolute || !t->raw_ctrl_data.empty() || t->rows == 0 ||
                t->cells.empty() || !holds_composed_cell_lines(*t))
                continue;
            const text::MeasuredTable m = text::measure_table(dpi, *t, 0, 0, styles, 0);
            if (m.row_offsets.size() != size_t(t->rows) + 1) continue;
            const uint32_t drawn = hwp_units_ceil(m.row_offsets.back(), dpi);
            if (drawn <= t->common.height) continue;
            t->common.height = drawn;
            const std::set<size_t>* cut_rows = nullptr;
            if (cut)
                if (const auto found = cut->find({i, k}); found != cut->end()) cut_rows = &found->second;
            for (model::HwpCell& cell : t->cells) {
                if (cell.row >= t->rows) continue;
                const size_t end = std::min<size_t>(t->rows, size_t(cell.row) + std::max<uint16_t>(cell.row_span, 1));
                if (cut_rows && std::any_of(cut_rows->lower_bound(cell.row), cut_rows->end(),
                                            [&](size_t r) { return r < end; }))
                    continue;
                cell.height = std::max(cell.height, hwp_units_ceil(span_height(m, cell.row, end - cell.row), dpi));
            }
            t->dirty = true;
        }
}

}  // namespace

void size_composed_tables_as_drawn(model::HwpDocument& document, const DocumentCore& core) {
    for (size_t s = 0; s < document.sections.size(); ++s) {
        std::vector<HwpParagraph>& paras = document.sections[s].paragraphs;
        if (!lines_composed_here(paras)) continue;
        const CutRows cut = s < core.pagination.size() ? rows_cut_by_pages(core.pagination[s]) : CutRows{};
        size_tables_as_drawn(paras, core.styles, core.dpi, 0, &cut);
    }
}

void restart_composed_sections(model::HwpDocument& document, const DocumentCore& core) {
    if (std::ranges::none_of(document.sections, [](const model::Section& s) { return lines_composed_here(s.paragraphs); }))
        return;
    const std::vector<text::PaginationResult>& pages = core.pagination;
    const std::vector<DrawnTops> drawn = drawn_line_tops(core);
    const text::ResolvedStyleSet styles = text::resolve_styles(document.doc_info, 96.0);
    for (size_t s = 0; s < document.sections.size() && s < pages.size(); ++s) {
        auto& paras = document.sections[s].paragraphs;
        if (!lines_composed_here(paras)) continue;
        restart_at_page_tops(paras, pages[s], styles, 96.0, true, s < drawn.size() ? &drawn[s] : nullptr);
        start_nested_lines_at_margins(paras, styles, 96.0);
    }
}

bool holds_drel_lines_among_stored(const model::HwpDocument& document) {
    return std::ranges::any_of(document.sections, [](const model::Section& s) {
        return !lines_composed_here(s.paragraphs) &&
               std::ranges::any_of(s.paragraphs, [](const HwpParagraph& p) { return p.line_segs_reflowed; });
    });
}

void restart_drel_lines_at_column_tops(model::HwpDocument& document, const DocumentCore& core) {
    if (!holds_drel_lines_among_stored(core.document)) return;
    layout::LayoutEngine engine = layout::create_layout_engine(core.dpi);
    uint32_t global = 0;
    for (size_t s = 0; s < core.pagination.size(); ++s) {
        const std::vector<text::PageContent>& pages = core.pagination[s].pages;
        const uint32_t first_page = global;
        global += uint32_t(pages.size());
        if (s >= document.sections.size() || s >= core.document.sections.size()) continue;
        const std::vector<HwpParagraph>& laid = core.document.sections[s].paragraphs;
        std::vector<HwpParagraph>& paras = document.sections[s].paragraphs;
        if (lines_composed_here(laid) || paras.size() != laid.size()) continue;
        // In several columns beside objects set from the page or the paper,
        // drel sets its lines where the pages put them: they are written
        // there.
        const model::ColumnDef* cols = text::section_start_columns(laid);
        const bool beside_page_objects =
            cols && cols->column_count >= 2 && std::ranges::any_of(laid, holds_page_set_object_control);
        const text::PageAreas areas =
            beside_page_objects
                ? text::column_areas(core.document.sections[s].section_def.page_def, *cols, core.dpi)
                : text::PageAreas{};
        for (size_t k = 0; k < pages.size(); ++k) {
            // The pieces of drel's lines on the page: those that go on at the
            // top of a column or page from the one before, and those of
            // paragraphs that hold no object or objects set from the page or
            // the paper only (a paragraph whose own object leaves its line no
            // room keeps its place above the object).
            std::vector<text::PageItem::PartialParagraph> going_on;
            for (const text::ColumnContent& col : pages[k].columns)
                for (const text::PageItem& item : col.items) {
                    const auto* part = item.get_if<text::PageItem::PartialParagraph>();
                    const auto* full = item.get_if<text::PageItem::FullParagraph>();
                    if (!part && !full) continue;
                    const size_t i = part ? part->para_index : full->para_index;
                    if (i >= laid.size()) continue;
                    const HwpParagraph& q = laid[i];
                    const size_t start = part ? part->start_line : 0;
                    const size_t end = part ? part->end_line : q.line_segs.size();
                    if (!q.line_segs_reflowed || start >= q.line_segs.size() ||
                        paras[i].line_segs.size() != q.line_segs.size())
                        continue;
                    const bool objects = std::ranges::any_of(q.controls, [](const model::Control& c) {
                        return !c.section_def() && !c.column_def() && !page_set_object(c);
                    });
                    if (start == 0 && (objects || !beside_page_objects)) continue;
                    // Elsewhere only those carried on at a column's top.
                    if (start > 0 && !beside_page_objects &&
                        (&item != &col.items.front() ||
                         q.line_segs[start].vertical_pos < q.line_segs[start - 1].vertical_pos))
                        continue;
                    going_on.push_back({i, start, end});
                }
            if (going_on.empty()) continue;
            auto tree = build_page_tree(core, engine, first_page + uint32_t(k), false);
            if (!tree) continue;
            // Where each line is drawn; a first line drawn below its own
            // object, at its place above the object.
            std::map<std::pair<size_t, size_t>, int64_t> tops;
            for_each_drawn_body_line(
                *tree, s, core.dpi, [&](const layout::RenderNode& column, size_t para, size_t line, int64_t top) {
                    if (line == 0 && beside_page_objects && para < laid.size())
                        for (size_t m = 0; m < areas.columns.size(); ++m)
                            if (std::abs(column.bbox.x - areas.columns[m].x) < 1.0 &&
                                std::abs(column.bbox.y - areas.columns[m].y) < 1.0)
                                top -= drop_below_own_object(laid[para], areas, m, core.styles, core.dpi);
                    tops.try_emplace({para, line}, top);
                });
            for (const text::PageItem::PartialParagraph& part : going_on) {
                const auto at = tops.find({part.para_index, part.start_line});
                if (at == tops.end()) continue;
                std::vector<model::LineSeg>& segs = paras[part.para_index].line_segs;
                const int64_t by = std::max<int64_t>(at->second, 0) - segs[part.start_line].vertical_pos;
                if (std::abs(by) < 37) continue;  // within half a pixel
                for (size_t n = part.start_line; n < std::min(part.end_line, segs.size()); ++n)
                    segs[n].vertical_pos = int32_t(std::clamp<int64_t>(int64_t(segs[n].vertical_pos) + by, 0, INT32_MAX));
            }
        }
    }
}

void compose_built_document(model::HwpDocument& document) {
    // Sections of columns of unequal widths whose lines keep clear of
    // objects take the lines a fresh load of the document sets: the load
    // sets them beside the objects in the columns the pages give, round by
    // round, from the lines composed across the columns.
    const bool fresh_sections = std::ranges::any_of(document.sections, [](const model::Section& s) {
        return unequal_columns(s.paragraphs) && sets_objects_lines_keep_clear_of(s.paragraphs);
    });
    std::optional<model::HwpDocument> bare;
    if (fresh_sections) bare = document;
    text::load_embedded_fonts(document);
    const text::ResolvedStyleSet styles = text::resolve_styles(document.doc_info, 96.0);
    compose_sections(document.sections, styles, 96.0);
    const Stacking st{styles, 96.0, 0, {}};
    for (model::Section& s : document.sections) {
        size_built_tables(s.paragraphs, st, 0);
        for (model::MasterPage& mp : s.section_def.master_pages) size_built_tables(mp.paragraphs, st, 0);
    }
    // The stacked lines of the sections holding square objects, kept in case
    // those objects have to be set again once the pages are known.
    std::vector<std::optional<std::vector<HwpParagraph>>> stacked(document.sections.size());
    for (size_t i = 0; i < document.sections.size(); ++i) {
        model::Section& s = document.sections[i];
        const Stacking in_section{styles, 96.0, s.section_def.outline_numbering_id, note_marks_of(s)};
        stack_list(s.paragraphs, in_section, 0);
        for (model::MasterPage& mp : s.section_def.master_pages) stack_list(mp.paragraphs, in_section, 0);
        if (sets_objects_lines_keep_clear_of(s.paragraphs)) stacked[i] = s.paragraphs;
        set_section_lines_beside_square_objects(s, styles, 96.0);
    }
    // The pages drel lays the document out on (a copy is loaded, as a file
    // would be).
    auto laid = load_model(document, SourceFormat::Hwpx);
    if (!laid || laid->pagination.size() != document.sections.size()) return;
    // An object whose paragraph starts near a page's foot stands on that
    // page: the lines that went on to the next page do not run beside it.
    // Those sections are set beside their objects again with the objects
    // kept to their pages, and laid out again. So are those whose objects
    // stand in a later column, or are set from the page and reach into the
    // other columns: the lines of each column are set in the piece of it
    // the object leaves free.
    bool again = false;
    for (size_t s = 0; s < document.sections.size(); ++s) {
        if (!stacked[s]) continue;
        // Read against the lines the pages were cut from: loading sets the
        // lines beside the objects it knows the columns of, and a column
        // starts at another line of those than of the lines set here.
        const std::vector<HwpParagraph>& cut = s < laid->document.sections.size() &&
                                                       laid->document.sections[s].paragraphs.size() ==
                                                           document.sections[s].paragraphs.size()
                                                   ? laid->document.sections[s].paragraphs
                                                   : document.sections[s].paragraphs;
        const std::map<size_t, int64_t> ends = square_object_page_ends(cut, laid->pagination[s], styles, 96.0);
        const std::map<size_t, HostColumn> columns = square_object_columns(cut, laid->pagination[s]);
        if (ends.empty() && columns.empty()) continue;
        document.sections[s].paragraphs = std::move(*stacked[s]);
        set_section_lines_beside_square_objects(document.sections[s], styles, 96.0, ends, columns);
        again = true;
    }
    if (again) {
        laid = load_model(document, SourceFormat::Hwpx);
        if (!laid || laid->pagination.size() != document.sections.size()) return;
    }
    std::optional<DocumentCore> fresh;
    if (bare)
        if (auto loaded = load_model(std::move(*bare), SourceFormat::Hwpx);
            loaded && loaded->pagination.size() == document.sections.size() &&
            loaded->document.sections.size() == document.sections.size())
            fresh = std::move(*loaded);
    // Loading composed the lines of columns of unequal widths again in the
    // columns the pages put them in: those are the lines the pages hold.
    // Where they keep clear of objects, they are the fresh load's, and so
    // are the pages they start over on.
    std::vector<const DocumentCore*> source(document.sections.size(), &*laid);
    for (size_t s = 0; s < document.sections.size(); ++s) {
        if (s >= laid->document.sections.size()) continue;
        std::vector<HwpParagraph>& mine = document.sections[s].paragraphs;
        if (!unequal_columns(mine)) continue;
        if (stacked[s]) {
            if (!fresh) continue;
            source[s] = &*fresh;
        }
        const std::vector<HwpParagraph>& theirs = source[s]->document.sections[s].paragraphs;
        if (mine.size() != theirs.size()) {
            source[s] = &*laid;
            continue;
        }
        for (size_t i = 0; i < mine.size(); ++i) mine[i].line_segs = theirs[i].line_segs;
    }
    const std::vector<DrawnTops> drawn = drawn_line_tops(*laid);
    const std::vector<DrawnTops> drawn_fresh = fresh ? drawn_line_tops(*fresh) : std::vector<DrawnTops>{};
    for (size_t s = 0; s < document.sections.size(); ++s) {
        const std::vector<DrawnTops>& tops = source[s] == &*laid ? drawn : drawn_fresh;
        restart_at_page_tops(document.sections[s].paragraphs, source[s]->pagination[s], styles, 96.0, true,
                             s < tops.size() ? &tops[s] : nullptr);
    }
}

}  // namespace drel::core
