// HWP paragraphs as word paragraphs: properties, visible characters with
// their run properties, every inline control at the character where the HWP
// text holds it, tables split out of their paragraphs, and table captions.

#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/utf.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/pua_oldhangul.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

constexpr uint32_t add_sat(uint32_t a, uint32_t b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

struct DecodedText {
    std::vector<char32_t> chars;
};

DecodedText decode(std::string_view text) {
    DecodedText d;
    d.chars.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) d.chars.push_back(drel::base::decode_utf8(text, pos));
    return d;
}

bool is_note_auto_number(const HwpToWordContext& ctx, const model::AutoNumber& an) {
    if (!ctx.current_note) return false;
    return (an.number_type == model::NumberType::Footnote && ctx.current_note->kind == doc::NoteKind::Footnote) ||
           (an.number_type == model::NumberType::Endnote && ctx.current_note->kind == doc::NoteKind::Endnote);
}

// Characters the word text keeps: everything from U+0020 on, and TAB, line
// feed, U+000C and U+000E below it; never CR.
bool keeps_char(char32_t c) { return c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0E; }

// Appends text at the end of one word paragraph, collecting characters of
// one run-property key into a piece. The pieces reach the model together
// when the paragraph is next needed (an object, a note reference, the end):
// the text is appended once and the run list normalised once, so a long
// paragraph whose keys alternate (words and the spaces between them) costs
// time in proportion to its length, not to the square of its run count.
// Equal neighbouring runs merge there, so the runs are those of one edit per
// character.
class TextAppender {
public:
    explicit TextAppender(doc::Paragraph& p) : p_(p) {}

    Result<void> add(char32_t c, uint64_t key, const doc::CharProps& props) {
        if (!buf_.empty() && key != key_) close_piece();
        if (buf_.empty()) {
            key_ = key;
            props_ = shared_props(key, props);
        }
        // HWP keeps the symbols of its symbol fonts and old Hangul at
        // private-use code points, which a word processor shows as nothing
        // or an empty box: the text takes what HWP draws for them.
        drel::text::append_display_char(buf_, c);
        return {};
    }

    Result<void> flush() {
        close_piece();
        if (pieces_.empty()) return {};
        doc::para_append_runs(p_, text_, std::move(pieces_));
        text_.clear();
        pieces_.clear();
        return {};
    }

    Result<void> insert_object(doc::InlineObject object, const doc::CharProps& props) {
        if (auto r = flush(); !r) return r;
        auto r = doc::para_insert_object(p_, p_.text.size(), std::move(object), props);
        if (!r) return std::unexpected(edit_error_text(r.error()));
        return {};
    }

    Result<void> insert_note_ref(doc::obj::NoteRef ref, const doc::CharProps& props, const NoteRefDecoration& d) {
        if (auto r = flush(); !r) return r;
        return hwp_to_word::insert_note_ref(p_, p_.text.size(), std::move(ref), props, d);
    }

private:
    // The properties of a piece, held once for every piece of the same key
    // and value: a paragraph whose words and spaces alternate between two
    // keys then holds two values, not one per run.
    doc::RunProps shared_props(uint64_t key, const doc::CharProps& props) {
        auto [it, added] = seen_.try_emplace(key);
        if (added || !(it->second == props)) it->second = doc::RunProps(props);
        return it->second;
    }

    // Ends the piece being collected (the model drops any object
    // placeholder, U+FFFC, from it).
    void close_piece() {
        if (buf_.empty()) return;
        text_ += buf_;
        pieces_.push_back(doc::Run{buf_.size(), std::move(props_)});
        buf_.clear();
    }

    doc::Paragraph& p_;
    std::string buf_;
    uint64_t key_ = 0;
    doc::RunProps props_;
    std::string text_;                                  // the closed pieces' text
    std::vector<doc::Run> pieces_;                      // their lengths and properties
    std::unordered_map<uint64_t, doc::RunProps> seen_;  // by key, the last value given
};

// The character shape of each character of a paragraph, asked in order:
// one walk over runs sorted by their start, where asking the paragraph for
// every character would read all its runs each time. Runs out of order,
// or characters asked out of order, are answered by the paragraph itself.
class CharShapeCursor {
public:
    explicit CharShapeCursor(const model::HwpParagraph& p)
        : p_(p), sorted_(std::is_sorted(p.char_shapes.begin(), p.char_shapes.end(),
                                        [](const auto& a, const auto& b) { return a.start < b.start; })) {}

    uint32_t id_at(size_t char_index) {
        const auto& runs = p_.char_shapes;
        if (runs.empty()) return 0;
        const uint32_t at = p_.utf16_position_of_char(char_index);
        if (!sorted_ || at < last_) return p_.char_shape_id_at(char_index).value_or(0);
        last_ = at;
        while (next_ < runs.size() && runs[next_].start <= at) ++next_;
        return next_ == 0 ? runs.front().char_shape_id : runs[next_ - 1].char_shape_id;
    }

private:
    const model::HwpParagraph& p_;
    bool sorted_;
    size_t next_ = 0;
    uint32_t last_ = 0;
};

// The objects where a span begins, in order, and where it ends, last first
// (as the pending ends go in).
Result<void> insert_span_starts(TextAppender& appender, SpanObjects& span, const doc::CharProps& props) {
    for (doc::InlineObject& o : span.start)
        if (auto r = appender.insert_object(std::move(o), props); !r) return r;
    return {};
}

Result<void> insert_span_ends(TextAppender& appender, SpanObjects& span, const doc::CharProps& props) {
    for (auto o = span.end.rbegin(); o != span.end.rend(); ++o)
        if (auto r = appender.insert_object(std::move(*o), props); !r) return r;
    return {};
}

// A table placed on the page, anchored to the paragraph after it.
bool floats(const doc::Block& b) {
    const auto* t = std::get_if<doc::Table>(&b.v);
    return t && t->props.float_.has_value();
}

// Output block list of one call, keeping table blocks apart: word
// consumers join two adjacent tables into one.
class BlockOutput {
public:
    void push_paragraph(doc::Paragraph p) {
        if (p.props.page_break_before.value_or(false)) page_breaks_at(blocks_.size());
        blocks_.push_back(doc::make_block(std::move(p)));
        dropped_.reset();
    }
    // The room below a table, which HWP keeps only where the page goes on.
    void push_room_below(doc::Paragraph p) {
        push_paragraph(std::move(p));
        room_below_ = blocks_.back().get();
    }
    // The block at `i` begins a page: the room below a table right before
    // it goes, as HWP leaves it out at the page foot (a word processor
    // would carry it over to a page of its own).
    void page_breaks_at(size_t i) { page_breaks_at(i, room_below_); }
    // The same for the room below a table that `room` was.
    // A table that begins the page keeps it as what parts the tables.
    void page_breaks_at(size_t i, const doc::Block* room) {
        if (i == 0 || i > blocks_.size() || !room || blocks_[i - 1].get() != room) return;
        if (i < blocks_.size() && std::holds_alternative<doc::Table>(blocks_[i]->v)) return;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i - 1));
        if (room_below_ == room) room_below_ = nullptr;
    }
    const doc::Block* room_below() const { return room_below_; }
    // A table in the flow ends the output so far (with the room below it),
    // its room taking `takes` points of the next paragraph's spacing before.
    void flowed_table_ends(float takes) {
        flow_end_ = blocks_.empty() ? nullptr : blocks_.back().get();
        flow_takes_ = takes;
    }
    // What the room of a table in the flow right before block i takes of
    // that block's spacing before.
    float taken_before(size_t i) const {
        return i > 0 && i <= blocks_.size() && flow_end_ && blocks_[i - 1].get() == flow_end_ ? flow_takes_ : 0.0f;
    }
    // `separator`: the empty paragraph to put between this and a table
    // that the output already ends with.
    void push_table(doc::Table t, const doc::Paragraph& separator) {
        separate(separator);
        blocks_.push_back(doc::make_block(std::move(t)));
        dropped_.reset();
    }
    void push_block(doc::BlockRef b, const doc::Paragraph& separator) {
        if (std::holds_alternative<doc::Table>(b->v)) separate(separator);
        blocks_.push_back(std::move(b));
        dropped_.reset();
    }
    // The empty rest of a paragraph that held a table, left out unless a
    // table follows.
    void drop(doc::Paragraph p) { dropped_ = std::move(p); }
    // Where a word section begins: a table after it is kept apart from one
    // before it by the section's break.
    void cut() { dropped_.reset(); }
    doc::BlockList take() { return std::move(blocks_); }
    size_t size() const { return blocks_.size(); }
    doc::BlockRef& at(size_t i) { return blocks_.at(i); }

private:
    // A floating table stands in no line of its paragraph: the paragraph
    // that parts it from a table after it in the same paragraph stands for
    // no line of HWP's and takes next to no room, where a line of its
    // paragraph's height would set the table after it (one floating from
    // the paragraph too) lower than HWP.
    void separate(const doc::Paragraph& separator) {
        if (blocks_.empty() || !std::holds_alternative<doc::Table>(blocks_.back()->v)) return;
        const bool rest = dropped_.has_value();  // of the paragraph before
        doc::Paragraph p = rest ? std::move(*dropped_) : separator;
        if (!rest && floats(*blocks_.back())) {
            p.props.space_before = 0.0f;
            p.props.space_after = 0.0f;
            p.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, kPartingHeight};
        }
        blocks_.push_back(doc::make_block(std::move(p)));
        dropped_.reset();
    }
    static constexpr float kPartingHeight = 0.1f;  // points

    doc::BlockList blocks_;
    std::optional<doc::Paragraph> dropped_;
    const doc::Block* room_below_ = nullptr;  // the last room below a table
    const doc::Block* flow_end_ = nullptr;    // the last block of the last table in the flow
    float flow_takes_ = 0.0f;
};

// The rest of a paragraph after a table: its properties but no page break,
// which stays with the paragraph's first part.
doc::Paragraph emptied(const doc::Paragraph& p) {
    doc::Paragraph e = doc::new_paragraph();
    e.props = p.props;
    e.props.page_break_before.reset();
    return e;
}

// A page break before the first paragraph a block begins with (a table's
// first cell's), for a paragraph that begins with its table.
void break_before(doc::BlockRef& block, int depth = 0) {
    if (depth > 32) return;
    doc::Block& b = doc::make_unique_block(block);
    if (auto* p = std::get_if<doc::Paragraph>(&b.v)) {
        p->props.page_break_before = true;
    } else if (auto* t = std::get_if<doc::Table>(&b.v)) {
        if (!t->rows.empty() && !t->rows.front().cells.empty() && !t->rows.front().cells.front().blocks.empty())
            break_before(t->rows.front().cells.front().blocks.front(), depth + 1);
    }
}

float table_width(const doc::Table& t) {
    if (t.props.width) return *t.props.width;
    float w = 0;
    for (float c : t.grid) w += c;
    return w;
}

doc::CellVAlign caption_valign(model::VertAlign v) {
    switch (v) {
        case model::VertAlign::Top: return doc::CellVAlign::Top;
        case model::VertAlign::Center: return doc::CellVAlign::Center;
        default: return doc::CellVAlign::Bottom;
    }
}

// A table and its caption: caption paragraphs stacked above or below an
// inline table, else a layout table holding the caption cell and the table.
// A floating table that takes the room of a table between paragraphs in
// the section's own text (in its column), or in a table cell's text, set in
// the flow: exact-height empty paragraphs hold the space above and below
// it. (In a cell the room below is unknown: only a table alone in its
// paragraph goes in the cell's flow.)
std::optional<TableInFlow> flow_of(const HwpToWordContext& ctx, const model::HwpTable& source,
                                   const model::HwpParagraph& host) {
    if (ctx.in_header_footer || ctx.current_note) return std::nullopt;
    const auto& shapes = ctx.hwp.doc_info.para_shapes;
    const model::ParaShape* shape = host.para_shape_id < shapes.size() ? &shapes[host.para_shape_id] : nullptr;
    if (ctx.paragraph_lists != 1) {
        if (ctx.paragraph_lists != ctx.cell_list || !(ctx.cell_text_width > 0.0f)) return std::nullopt;
        return table_in_flow(source, host, shape, ctx.cell_text_width);
    }
    const doc::SectionProps& s = ctx.section_props;
    // Parallel columns are cells of a layout table: left floating there.
    if (s.page_w <= 0 || ctx.parallel_column) return std::nullopt;
    std::optional<float> gap;
    if (s.columns.count > 1) gap = s.columns.widths.empty() ? s.columns.space : s.columns.widths.front().second;
    return table_in_flow(source, host, shape, column_width(s), body_height(s), gap, &s,
                         ctx.tables_in_parts.contains(&host));
}

// Whether the paragraphs converted now are a cell's own.
bool in_cell_text(const HwpToWordContext& ctx) {
    return ctx.paragraph_lists != 1 && ctx.paragraph_lists == ctx.cell_list;
}

// The room of the line a table set in the line takes when it holds that
// table alone (all its paragraph holds, or one line of a paragraph with
// text, see table_own_line), in the section's own text, a cell's or a text
// box's: the table's outer margins above and below it, and the line's
// spacing below them. The table becomes a block of its own, so empty exact-height
// paragraphs keep that room.
std::optional<TableInFlow> line_room_of(const HwpToWordContext& ctx, const model::HwpTable& source,
                                        const model::HwpParagraph& host) {
    if (ctx.in_header_footer || ctx.current_note) return std::nullopt;
    if (ctx.paragraph_lists != 1 && !in_cell_text(ctx) && !ctx.in_text_box) return std::nullopt;
    const std::optional<size_t> own = table_own_line(host, source);
    if (!own) return std::nullopt;
    const model::LineSeg& line = host.line_segs[*own];
    const LineTableRoom room = line_table_room(source);
    // A line taller than the body's text is set on a page of its own, cut
    // at the body's foot: what follows begins the next page, without room
    // below it.
    if (ctx.paragraph_lists == 1 && !ctx.in_text_box &&
        static_cast<float>(line.line_height) / 100.0f > body_height(ctx.section_props))
        return TableInFlow{room.top, 0.0f, 0.0f};
    const float below = room.bottom + static_cast<float>(std::max<int32_t>(line.line_spacing, 0)) / 100.0f;
    return TableInFlow{room.top, below, 0.0f};
}

doc::Paragraph spacer(const doc::Paragraph& like, float height) {
    doc::Paragraph p = emptied(like);
    p.props.space_before = 0.0f;
    p.props.space_after = 0.0f;
    p.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, height};
    return p;
}

// A table that goes in the flow because it runs on to the page foot fills
// the column from its top down: the objects of its paragraph that start
// below its top lie over it, as on drel's pages (a floating table does not
// move for another object). Their wrapping would push the table in the
// flow, so they stand in front of the text.
void lay_over_table(const HwpToWordContext& ctx, const model::HwpParagraph& host, const TableInFlow& flow,
                    doc::Paragraph& above) {
    const doc::SectionProps& s = ctx.section_props;
    const float line_top = host.line_segs.empty() ? 0.0f
                                                  : static_cast<float>(std::max(host.line_segs.front().vertical_pos, 0)) / 100.0f;
    const float table_top = s.margin_top + line_top + flow.before;  // from the page's top
    for (doc::InlineObject& object : above.objects) {
        doc::Float* f = std::visit(
            [](auto& o) -> doc::Float* {
                if constexpr (requires { o.float_; }) return &o.float_;
                return nullptr;
            },
            object.v);
        if (!f || f->v_align) continue;
        if (f->wrap != doc::WrapKind::TopAndBottom && f->wrap != doc::WrapKind::Square &&
            f->wrap != doc::WrapKind::Tight && f->wrap != doc::WrapKind::Through)
            continue;
        float top = 0.0f;
        switch (f->v_rel) {
            case doc::RelativeFrom::Page: top = f->y; break;
            case doc::RelativeFrom::Margin: top = s.margin_top + f->y; break;
            case doc::RelativeFrom::Paragraph: top = s.margin_top + line_top + f->y; break;
            default: continue;
        }
        if (top >= table_top) f->wrap = doc::WrapKind::InFrontOfText;
    }
}

// The room a word processor sets above the text of a caption's first
// line, where its paragraph sets that line at an exact pitch: the line's
// spacing, which HWP sets below the text (a caption's box is as tall as
// its lines, without the spacing below its last one). 0 where the caption's
// first block is not its first paragraph. A first line without a height
// was never laid out (an HWPX paragraph written without line segments
// reads as one empty segment): its text is as high as its tallest
// character, as HWP lays it out; taken as nothing high, the whole pitch
// counted as room and the gap to the table was lost.
float caption_room_above(const HwpToWordContext& ctx, const doc::BlockList& cap, const model::Caption& caption) {
    if (cap.empty() || cap.size() != caption.paragraphs.size()) return 0.0f;
    const auto* p = std::get_if<doc::Paragraph>(&cap.front()->v);
    const model::HwpParagraph& src = caption.paragraphs.front();
    if (!p || !p->props.line_spacing || p->props.line_spacing->rule != doc::LineSpacing::Rule::Exactly ||
        src.line_segs.empty())
        return 0.0f;
    int32_t text = src.line_segs.front().line_height;
    if (text <= 0) {
        const auto& shapes = ctx.hwp.doc_info.char_shapes;
        const auto take = [&](uint32_t id) {
            if (id < shapes.size()) text = std::max(text, shapes[id].base_size);
        };
        if (src.char_shapes.empty()) take(0);
        for (const model::CharShapeRef& r : src.char_shapes) take(r.char_shape_id);
    }
    return std::max(p->props.line_spacing->value - static_cast<float>(std::max(text, 0)) / 100.0f, 0.0f);
}

// The table and its caption, if it has one: caption paragraphs stacked
// above or below the table where it stands in the text (set in the line,
// or in the flow), else a layout table holding the caption cell and the
// table, which takes the table's placement. `above`, the room kept above a
// table in the flow, goes first. The caption's text stands where HWP sets
// it: the room its first line sets above its text comes off the room before
// it (`above` and the gap for a caption above the table, the gap for one
// below it); what that room cannot give, `*below` (the room kept below
// the table) gives up.
Result<void> push_captioned(HwpToWordContext& ctx, const model::HwpTable& source, doc::Table table, uint64_t n,
                            bool in_text, const doc::Paragraph& separator, BlockOutput& out,
                            std::optional<doc::Paragraph> above = std::nullopt, float* below = nullptr) {
    const auto push_above = [&] {
        if (above) out.push_paragraph(std::move(*above));
        above.reset();
    };
    if (!source.caption || source.caption->paragraphs.empty()) {
        push_above();
        out.push_table(std::move(table), separator);
        return {};
    }

    const model::Caption& caption = *source.caption;
    auto caption_blocks = convert_paragraphs_to_word(ctx, caption.paragraphs);
    if (!caption_blocks) return std::unexpected(std::move(caption_blocks.error()));
    doc::BlockList& cap = *caption_blocks;
    const float gap = static_cast<float>(std::max<int16_t>(caption.gap, 0)) / 100.0f;
    const auto dir = caption.direction;
    const std::string source_id = "table-caption-" + std::to_string(n);
    if (in_text && (dir == model::CaptionDirection::Top || dir == model::CaptionDirection::Bottom)) {
        // The caption of a table set in from the column's start stands above
        // or below the table, as wide as the table.
        if (table.props.indent && !table.props.align) {
            const float room = ctx.paragraph_lists != 1 ? ctx.cell_text_width : column_width(ctx.section_props);
            const float left = *table.props.indent;
            const float right = room > 0.0f ? std::max(room - left - table_width(table), 0.0f) : 0.0f;
            for (auto& b : cap)
                if (auto* p = std::get_if<doc::Paragraph>(&doc::make_unique_block(b).v)) {
                    p->props.indent_left = p->props.indent_left.value_or(0.0f) + left;
                    p->props.indent_right = p->props.indent_right.value_or(0.0f) + right;
                }
        }
        float room = caption_room_above(ctx, cap, caption);
        if (dir == model::CaptionDirection::Top) {
            if (above && above->props.line_spacing && room > 0.0f) {
                // An exact-height spacer keeps at least a hair of its room.
                const float h = above->props.line_spacing->value;
                const float taken = std::clamp(h - 0.1f, 0.0f, room);
                above->props.line_spacing->value = h - taken;
                room -= taken;
            }
            push_above();
            if (!cap.empty())
                if (auto* p = std::get_if<doc::Paragraph>(&doc::make_unique_block(cap.back()).v)) {
                    p->props.space_after = std::max(gap - room, 0.0f);
                    p->props.keep_next = true;
                }
            for (auto& b : cap) out.push_block(std::move(b), separator);
            out.push_table(std::move(table), separator);
        } else {
            push_above();
            if (!cap.empty())
                if (auto* p = std::get_if<doc::Paragraph>(&doc::make_unique_block(cap.front()).v))
                    p->props.space_before = std::max(gap - room, 0.0f);
            if (below) *below = std::max(*below - std::max(room - gap, 0.0f), 0.0f);
            out.push_table(std::move(table), separator);
            for (auto& b : cap) out.push_block(std::move(b), separator);
        }
        worker::record_native_object(ctx.report.items, source_id, "caption");
        return {};
    }
    push_above();
    const float w = std::max(table_width(table), 1.0f);
    const bool side = dir == model::CaptionDirection::Left || dir == model::CaptionDirection::Right;
    const float c = side ? std::max(static_cast<float>(caption.width) / 100.0f, 1.0f) : w;
    std::optional<doc::TableFloat> placement = std::move(table.props.float_);
    table.props.float_.reset();
    // The position stands the table's left cell margin in from its edge
    // (see convert_table_to_word); the table around it has none.
    if (placement && !placement->h_align) placement->x -= table_left_cell_margin(table);
    const std::optional<doc::Justification> table_align = std::exchange(table.props.align, std::nullopt);
    const std::optional<float> table_indent = std::exchange(table.props.indent, std::nullopt);

    doc::Cell table_cell = doc::new_empty_cell();
    table_cell.props.width = w;
    table_cell.props.margins = doc::Quad{0, 0, 0, 0};
    table_cell.props.hide_mark = true;
    table_cell.blocks = {doc::make_block(std::move(table)), doc::make_block(doc::new_paragraph())};

    doc::Cell caption_cell = doc::new_empty_cell();
    caption_cell.props.width = c;
    doc::Quad margins{0, 0, 0, 0};  // top, left, bottom, right
    switch (dir) {
        case model::CaptionDirection::Left: margins[3] = gap; break;
        case model::CaptionDirection::Right: margins[1] = gap; break;
        case model::CaptionDirection::Top: margins[2] = gap; break;
        case model::CaptionDirection::Bottom: margins[0] = gap; break;
    }
    caption_cell.props.margins = margins;
    caption_cell.props.valign = caption_valign(caption.vertical_align);
    if (cap.empty() || std::holds_alternative<doc::Table>(cap.back()->v)) cap.push_back(doc::make_block(doc::new_paragraph()));
    caption_cell.blocks = std::move(cap);

    doc::Table layout;
    float total = w;
    if (side) {
        doc::Row row;
        if (dir == model::CaptionDirection::Left) {
            layout.grid = {gap + c, w};
            row.cells.push_back(std::move(caption_cell));
            row.cells.push_back(std::move(table_cell));
        } else {
            layout.grid = {w, gap + c};
            row.cells.push_back(std::move(table_cell));
            row.cells.push_back(std::move(caption_cell));
        }
        total = gap + w + c;
        layout.rows.push_back(std::move(row));
    } else {
        layout.grid = {w};
        doc::Row caption_row, table_row;
        caption_row.cells.push_back(std::move(caption_cell));
        table_row.cells.push_back(std::move(table_cell));
        if (dir == model::CaptionDirection::Top) {
            layout.rows.push_back(std::move(caption_row));
            layout.rows.push_back(std::move(table_row));
        } else {
            layout.rows.push_back(std::move(table_row));
            layout.rows.push_back(std::move(caption_row));
        }
    }
    layout.props.width = total;
    layout.props.cell_margins = doc::Quad{0, 0, 0, 0};
    layout.props.fixed = true;
    layout.props.float_ = std::move(placement);
    layout.props.align = table_align;
    layout.props.indent = table_indent;
    layout.props.look.header_row = true;
    layout.props.look.banded_rows = true;
    layout.props.look.first_column = true;
    out.push_table(std::move(layout), separator);
    ctx.report.items.push_back({source_id, "caption", "native-decomposed", "NATIVE_TABLE_CAPTION_LAYOUT"});
    return {};
}

// A floating table of the section's text that stands below all of its
// paragraph's lines goes after the paragraph's text. (An office suite that
// sets such a table, as wide as the column, in the text flow puts it where
// it is anchored: it would come before the text otherwise.)
std::optional<int64_t> text_below_lines(const HwpToWordContext& ctx, const model::HwpTable& source,
                                        const model::HwpParagraph& host) {
    if (ctx.in_header_footer || ctx.paragraph_lists != 1 || ctx.current_note || ctx.parallel_column)
        return std::nullopt;
    return text_above_table(source, host);
}

// The advance (points) of a paragraph's text from the start edge where it
// ends: its indents, and each run measured in its face and size, narrowed
// or widened by its scale and spaced by its letter spacing. None for text a
// measure cannot place: a tab, a line break, an object set in the line or
// an alignment other than to the start.
std::optional<float> text_advance(const doc::Paragraph& p) {
    if (p.props.align && *p.props.align != doc::Justification::Left && *p.props.align != doc::Justification::Justify)
        return std::nullopt;
    if (p.text.find_first_of("\t\n\v\f\r") != std::string::npos || p.text.find('\x0E') != std::string::npos)
        return std::nullopt;
    // Only marks that take no room in the line, and objects that float.
    for (const doc::InlineObject& object : p.objects) {
        const bool no_room = std::visit(
            [](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (requires { o.float_; }) return o.float_.wrap != doc::WrapKind::Inline;
                return std::is_same_v<T, doc::obj::FieldStart> || std::is_same_v<T, doc::obj::FieldEnd> ||
                       std::is_same_v<T, doc::obj::ControlStart> || std::is_same_v<T, doc::obj::ControlEnd> ||
                       std::is_same_v<T, doc::obj::BookmarkStart> || std::is_same_v<T, doc::obj::BookmarkEnd> ||
                       std::is_same_v<T, doc::obj::CommentStart> || std::is_same_v<T, doc::obj::CommentEnd> ||
                       std::is_same_v<T, doc::obj::PermStart> || std::is_same_v<T, doc::obj::PermEnd>;
            },
            object.v);
        if (!no_room) return std::nullopt;
    }
    float x = p.props.indent_left.value_or(0.0f) + p.props.indent_first.value_or(0.0f);
    size_t at = 0;
    for (const doc::Run& run : p.runs) {
        if (at >= p.text.size()) break;
        const std::string_view part = std::string_view(p.text).substr(at, run.len);
        at += part.size();
        const doc::CharProps& c = run.props.get();
        const float width = run_text_width(c, c.size.value_or(10.0f), part);
        size_t chars = 0;
        for (const char ch : part) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        x += width * c.scale.value_or(100.0f) / 100.0f + c.spacing.value_or(0.0f) * static_cast<float>(chars);
    }
    return x;
}

// The start (points from the column's or cell text's start edge) of a
// table set in line `line` of a paragraph with a left or right indent, or
// kept within outer margins `room`: the paragraph's lines start after its
// left indent (a first line set in further counts, the lines after a first
// line that hangs are set in by it), a centred or right-aligned line shares
// out the room its indents and the table with its margins leave, and the
// table stands after its left margin. None without indents or margins, or
// where the width the paragraph is set in is unknown.
std::optional<float> line_table_indent(const HwpToWordContext& ctx, const model::HwpParagraph& host,
                                       doc::Justification align, float width, const LineTableRoom& margins = {},
                                       size_t line = 0) {
    const auto& shapes = ctx.hwp.doc_info.para_shapes;
    if (host.para_shape_id >= shapes.size()) return std::nullopt;
    const model::ParaShape& ps = shapes[host.para_shape_id];
    const float left = line_start(ps, line);
    const float right = static_cast<float>(ps.margin_right) / 200.0f;
    if (left <= 0.0f && right <= 0.0f && margins.left <= 0.0f && margins.right <= 0.0f) return std::nullopt;
    if (ctx.current_note) return std::nullopt;
    float room = 0.0f;
    const doc::SectionProps& s = ctx.section_props;
    // A header's or footer's text runs across the page between its margins,
    // whatever columns the body has.
    if (ctx.in_header_footer) {
        if (ctx.table || ctx.in_text_box || !(s.page_w > 0.0f)) return std::nullopt;
        room = s.page_w - s.margin_left - s.margin_right - s.gutter;
    } else if (ctx.paragraph_lists == 1 && !ctx.parallel_column && ctx.section_props.page_w > 0.0f)
        room = column_width(ctx.section_props);
    else if (in_cell_text(ctx))
        room = ctx.cell_text_width;
    if (!(room > 0.0f)) return std::nullopt;
    const float free = std::max(room - left - right - margins.left - width - margins.right, 0.0f);
    const float lead = left + margins.left;
    if (align == doc::Justification::Center) return std::max(lead + free / 2.0f, 0.0f);
    if (align == doc::Justification::Right) return std::max(lead + free, 0.0f);
    return std::max(lead, 0.0f);
}

Result<void> place_table_blocks(HwpToWordContext& ctx, const model::HwpTable& source, const model::HwpParagraph& host,
                                doc::Paragraph& current, BlockOutput& out) {
    // A table set in a header's or footer's line after text: a word table
    // stands on a line of its own, which would make the header or footer
    // taller and the body shorter than HWP's. It floats beside the text,
    // where the text's advance puts it, anchored to the paragraph.
    if (ctx.in_header_footer && source.common.treat_as_char && !source.caption && !current.text.empty())
        if (const auto x = text_advance(current)) {
            auto table = convert_table_to_word(ctx, source);
            if (!table) return std::unexpected(std::move(table.error()));
            doc::TableFloat f;
            f.h_rel = doc::RelativeFrom::Margin;
            f.v_rel = doc::RelativeFrom::Paragraph;
            f.x = *x + table_left_cell_margin(*table);
            f.overlap = true;
            table->props.float_ = f;
            table->props.indent.reset();
            table->props.align.reset();
            out.push_table(std::move(*table), emptied(current));
            return {};
        }
    const auto flow = flow_of(ctx, source, host);
    // The objects of a paragraph without text whose table goes in the flow
    // stay anchored above the table, where the paragraph begins.
    const bool objects_above = flow && host.text.empty() && !current.text.empty();
    // The text of a paragraph whose table goes in the flow stands below the
    // table (see table_in_flow): it goes on after it.
    const bool text_below = flow && !host.text.empty();
    if (!current.text.empty() && !objects_above && !text_below) {
        out.push_paragraph(current);
        current = emptied(current);
    }
    auto table = convert_table_to_word(ctx, source);
    if (!table) return std::unexpected(std::move(table.error()));
    if (!flow) keep_in_line_row_heights(ctx, *table, source, host);
    // A table set in the line of a paragraph that holds nothing else, or on
    // a line of its own among the paragraph's text, stands where the
    // paragraph's alignment puts that line: within the paragraph's indents,
    // which a word table does not take from the paragraph around it (it
    // centres or aligns in the whole column), so a table of an indented
    // paragraph gets the indent where its line starts. It also stands within
    // its outer margins, as drel sets it in the body's text and in a cell's
    // alike: its left margin moves it in. A table sharing a line with text
    // becomes a block of its own all the same, which starts where that line
    // starts, after the table's left margin.
    if (source.common.treat_as_char) {
        const std::optional<size_t> own = host.text.empty() ? std::optional<size_t>{0} : table_own_line(host, source);
        const size_t line = own ? *own : line_of_control(host, source);
        const doc::Justification align =
            own ? current.props.align.value_or(doc::Justification::Left) : doc::Justification::Left;
        const bool aligned = align == doc::Justification::Center || align == doc::Justification::Right;
        LineTableRoom margins = line_table_room(source);
        // In the body's text, margins that leave the table where the word
        // alignment puts it (equal ones around a centred table, none on the
        // side it is set against) leave it that alignment.
        const bool margins_move = align == doc::Justification::Center ? margins.left != margins.right
                                  : align == doc::Justification::Right ? margins.right > 0.0f
                                                                       : margins.left > 0.0f;
        if (!in_cell_text(ctx) && !margins_move) margins = LineTableRoom{};
        if (const auto indent = line_table_indent(ctx, host, align, table_width(*table), margins, line)) {
            table->props.indent = *indent;
        } else if (aligned) {
            table->props.align = align;
        }
    }
    const uint64_t n = ctx.report.source.tables;
    const doc::Paragraph separator = emptied(current);
    if (!flow && table->props.float_ && table->props.float_->v_rel == doc::RelativeFrom::Paragraph && !host.text.empty())
        if (const auto foot = text_below_lines(ctx, source, host))
            table->props.float_->y -= static_cast<float>(*foot) / 100.0f;
    if (flow) {
        table->props.float_.reset();
        table->props.indent = flow->indent;
        const doc::SectionProps& s = ctx.section_props;
        keep_set_row_heights(*table, source, body_height(s));
        if (objects_above) {
            doc::Paragraph above = std::move(current);
            current = emptied(above);
            above.props.space_before = 0.0f;
            above.props.space_after = 0.0f;
            above.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, std::max(flow->before, 0.1f)};
            above.props.keep_next = true;
            lay_over_table(ctx, host, *flow, above);
            out.push_paragraph(std::move(above));
        }
        std::optional<doc::Paragraph> above;
        if (!objects_above && flow->before > 0.0f) {
            above = spacer(current, flow->before);
            above->props.keep_next = true;
            above->props.page_break_before = current.props.page_break_before;
            current.props.page_break_before.reset();
        }
        float after = flow->after;
        auto placed = push_captioned(ctx, source, std::move(*table), n, true, separator, out, std::move(above), &after);
        if (!placed) return placed;
        if (after > 0.0f) out.push_room_below(spacer(current, after));
        if (ctx.paragraph_lists == 1 && !ctx.in_text_box) out.flowed_table_ends(flow->takes);
        return {};
    }
    if (const auto room = line_room_of(ctx, source, host)) {
        if (room->before > 0.0f) {
            doc::Paragraph above = spacer(current, room->before);
            above.props.keep_next = true;
            above.props.page_break_before = current.props.page_break_before;
            current.props.page_break_before.reset();
            out.push_paragraph(std::move(above));
        }
        out.push_table(std::move(*table), separator);
        // At the foot of a page HWP fills, the line's spacing goes after the
        // room below the table.
        const float spacing = ctx.page_foot_lines.contains(&host)
                                  ? static_cast<float>(std::max<int32_t>(host.line_segs.front().line_spacing, 0)) / 100.0f
                                  : 0.0f;
        if (spacing > 0.0f) {
            doc::Paragraph below = spacer(current, std::max(room->after - spacing, 0.1f));
            below.props.space_after = spacing;
            out.push_room_below(std::move(below));
        } else if (room->after > 0.0f) {
            out.push_room_below(spacer(current, room->after));
        }
        return {};
    }
    return push_captioned(ctx, source, std::move(*table), n, source.common.treat_as_char, separator, out);
}

Result<void> place_table(HwpToWordContext& ctx, const model::HwpTable& source, const model::HwpParagraph& host,
                         doc::Paragraph& current, BlockOutput& out) {
    // A paragraph that begins with its table and a page break before it:
    // the break goes to what the table's blocks begin with, since the
    // paragraph's empty rest is left out.
    // A floating table goes with the paragraph it is anchored to, the one
    // after it: the break stays with the paragraph's rest, which anchors it.
    const bool take_break = current.text.empty() && current.props.page_break_before.value_or(false);
    if (take_break) current.props.page_break_before.reset();
    const size_t first_block = out.size();
    const doc::Block* room_above = out.room_below();
    auto r = place_table_blocks(ctx, source, host, current, out);
    if (r && take_break && out.size() > first_block) {
        if (floats(*out.at(first_block))) {
            current.props.page_break_before = true;
        } else {
            break_before(out.at(first_block));
            out.page_breaks_at(first_block, room_above);
        }
    }
    return r;
}

// The tracked-change marks of one paragraph (ascending, not overlapping).
class ChangeMarks {
public:
    ChangeMarks(HwpToWordContext& ctx, const model::HwpParagraph& p) : ctx_(ctx), marks_(p.track_changes.vec()) {}
    bool empty() const { return marks_.empty(); }
    // The word revision of the mark covering UTF-16 position u, if any.
    std::optional<uint32_t> revision_at(uint32_t u) const {
        const auto it = std::upper_bound(marks_.begin(), marks_.end(), u,
                                         [](uint32_t v, const model::TrackChangeMark& m) { return v < m.end; });
        if (it == marks_.end() || it->start > u) return std::nullopt;
        return word_revision_of(ctx_, it->change_id, it->deletion);
    }

private:
    HwpToWordContext& ctx_;
    const std::vector<model::TrackChangeMark>& marks_;
};

// Run properties that belong to a word revision: inserted or deleted text.
void set_revision(const HwpToWordContext& ctx, doc::CharProps& props, std::optional<uint32_t> revision) {
    props.ins.reset();
    props.del.reset();
    if (!revision) return;
    if (ctx.document.revisions.at(*revision).kind == doc::RevisionKind::Deletion) props.del = revision;
    else props.ins = revision;
}

// Anchors of the controls at one paragraph end, and the auto-number spaces
// that stand for their numbers.
struct Anchors {
    std::vector<size_t> at;          // per control
    std::vector<uint8_t> skip_char;  // per character: the space an auto number left
};

Anchors anchor_with_spaces(const model::HwpParagraph& p, const std::vector<char32_t>& chars) {
    Anchors a;
    a.at = anchor_controls(p);
    a.skip_char.assign(chars.size(), 0);
    const size_t m = p.char_offsets.size();
    for (size_t j = 0; j < p.controls.size(); ++j) {
        const size_t f = a.at[j];
        if (f >= chars.size() || p.controls[j].kind() != model::ControlKind::AutoNumber || chars[f] != U' ') continue;
        if (f + 1 >= m || f >= m || p.char_offsets[f + 1] >= add_sat(p.char_offsets[f], 8)) a.skip_char[f] = 1;
    }
    return a;
}

// The cuts of one paragraph where word sections begin, and where in the
// output the part after each cut begins.
struct ParagraphCuts {
    std::span<const uint32_t> at;  // UTF-16 positions, ascending
    std::vector<size_t> blocks;
    // The tables go after the text, at the paragraph's end (its lines stand
    // on the page before them).
    bool tables_after_text = false;
};

bool floats(const doc::InlineObject& object) {
    return std::visit(
        [](const auto& o) {
            if constexpr (requires { o.float_; }) return o.float_.wrap != doc::WrapKind::Inline;
            return false;
        },
        object.v);
}

// The part of a paragraph before a cut: its last line is not the
// paragraph's last, the spacing below the paragraph comes after its last
// part, and word may not move its lines over the cut.
void end_before_cut(doc::ParaProps& props) {
    props.space_after = 0.0f;
    props.space_after_lines.reset();
    props.space_after_auto.reset();
    props.keep_next = false;
    props.keep_lines = false;
    props.widow_control = false;
}

// The part after a cut goes on with the paragraph's lines: no number, no
// first-line indent, no spacing above it and no page break (its word
// section begins on a new page).
doc::ParaProps continue_after_cut(const doc::ParaProps& head) {
    doc::ParaProps props = head;
    props.page_break_before.reset();
    props.space_before = 0.0f;
    props.space_before_lines.reset();
    props.space_before_auto.reset();
    if (props.indent_first) props.indent_first = 0.0f;
    props.indent_first_chars.reset();
    if (props.numbering) props.numbering = doc::NumRef{0, 0};
    props.widow_control = false;
    return props;
}

// A character the word processor keeps on a line with a neighbour of the
// same kind: Hangul, Latin letters and digits.
bool word_char(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Whether the paragraph's stored lines are several and each begins between
// words (`chars`: the paragraph's characters), as a word processor, which
// breaks Korean text only between words, could break them too.
bool lines_begin_between_words(const model::HwpParagraph& src, const std::vector<char32_t>& chars) {
    const auto& segs = src.line_segs;
    if (segs.size() < 2) return false;
    size_t k = 1;
    for (size_t f = 1; f < chars.size() && k < segs.size(); ++f) {
        const uint32_t at = src.utf16_position_of_char(f);
        while (k < segs.size() && segs[k].text_start < at) ++k;
        if (k < segs.size() && segs[k].text_start == at) {
            if (word_char(chars[f - 1]) && word_char(chars[f])) return false;
            ++k;
        }
    }
    return true;
}

// Where the spaces of a paragraph begin to stand at their full width (a
// UTF-16 position): HWP stretches and narrows the spaces of a justified line
// to fill it (down to half their width, where a word processor only
// stretches them), but not on the paragraph's last line, nor in a paragraph
// that is not justified; a distributed one spreads every character. Where
// every stored line of a justified paragraph begins between words, the word
// processor can break its lines where HWP did, and does so with HWP's
// spaces on every line: with the face's narrower spaces it fits more words
// on them (where HWP broke within a word its lines go their own way, and
// wider spaces would only add lines).
uint32_t full_width_spaces_from(const HwpToWordContext& ctx, const model::HwpParagraph& src,
                                const std::vector<char32_t>& chars) {
    const auto& shapes = ctx.hwp.doc_info.para_shapes;
    const model::Alignment align =
        src.para_shape_id < shapes.size() ? shapes[src.para_shape_id].alignment : model::Alignment::Justify;
    switch (align) {
        case model::Alignment::Left:
        case model::Alignment::Right:
        case model::Alignment::Center: return 0;
        case model::Alignment::Justify:
            return src.line_segs.empty() || lines_begin_between_words(src, chars) ? 0 : src.line_segs.back().text_start;
        default: return ~uint32_t{0};
    }
}

// A word processor takes the left indent of a hanging paragraph for a tab
// stop of its first line, which a TAB there goes to unless a stop of the
// paragraph comes first; HWP goes on to the next default stop. The default
// stops between the first line's start and the left indent become stops of
// the paragraph, so that its first line's TAB stops where HWP's does.
void keep_default_tabs_before_hanging_indent(const HwpToWordContext& ctx, const model::HwpParagraph& src,
                                             doc::ParaProps& props) {
    if (!props.indent_first || *props.indent_first >= 0.0f || props.numbering || ctx.hwp.sections.empty() ||
        src.text.find('\t') == std::string::npos)
        return;
    const float step = static_cast<float>(ctx.hwp.sections.front().section_def.default_tab_stop) / 200.0f;
    if (!(step >= 1.0f)) return;
    const float left = props.indent_left.value_or(0.0f);
    const float first = left + *props.indent_first;
    // A stop of the paragraph past the first line's start takes the TAB in
    // HWP as in a word processor, and no default stop counts before it.
    std::vector<doc::TabStop> stops = props.tabs.value_or(std::vector<doc::TabStop>{});
    if (std::ranges::any_of(stops, [&](const doc::TabStop& t) { return t.align != doc::TabAlign::Clear && t.pos > first; }))
        return;
    const size_t own = stops.size();
    for (float pos = (std::floor(first / step) + 1.0f) * step; pos < left - 0.01f && stops.size() - own < 64; pos += step)
        stops.push_back(doc::TabStop{pos, doc::TabAlign::Left, doc::TabLeader::None});
    if (stops.size() == own) return;
    std::ranges::stable_sort(stops, {}, &doc::TabStop::pos);
    props.tabs = std::move(stops);
}

Result<void> convert_one_paragraph(HwpToWordContext& ctx, const model::HwpParagraph& src, BlockOutput& out,
                                   bool in_cell, ParagraphCuts* cuts = nullptr) {
    ctx.report.source.paragraphs += 1;
    doc::Paragraph para = doc::new_paragraph();
    auto props = para_props_from_para_shape(ctx, src.para_shape_id, drel::layout::head_default_char_shape(src));
    if (!props) return std::unexpected(std::move(props.error()));
    para.props = std::move(*props);
    apply_paragraph_line_spacing(ctx, src, para.props, in_cell);
    keep_default_tabs_before_hanging_indent(ctx, src, para.props);
    if (src.style_id < ctx.hwp.doc_info.styles.size()) para.props.style = "HwpStyle" + std::to_string(src.style_id);
    if (src.break_type == 3) para.props.page_break_before = true;
    // A paragraph shape that begins its paragraphs on a new page (bit 19 of
    // its first attribute word) does so in the body's flow; HWP breaks no
    // page within a cell, a box, a note, a header or a footer.
    if (const auto& shapes = ctx.hwp.doc_info.para_shapes;
        src.para_shape_id < shapes.size() && ((shapes[src.para_shape_id].attr1 >> 19) & 1) != 0 && !in_cell &&
        !ctx.table && !ctx.in_header_footer && !ctx.in_text_box && !ctx.current_note)
        para.props.page_break_before = true;

    const DecodedText text = decode(src.text);
    const size_t n = text.chars.size();
    Anchors anchors = anchor_with_spaces(src, text.chars);
    std::map<size_t, std::vector<doc::InlineObject>> pending;
    bool held_table = false;
    // The last table placed floats: the paragraph's rest, even when empty,
    // is the paragraph it is anchored to, and takes the paragraph's line
    // below the table as HWP lays it out.
    bool anchors_table = false;
    size_t next_control = 0;
    const size_t control_count = src.controls.size();
    // In a paragraph without text, a table that goes in the flow comes after
    // the paragraph's other objects, which stay anchored above it.
    std::vector<size_t> order(control_count);
    for (size_t j = 0; j < control_count; ++j) order[j] = j;
    if (n == 0 && control_count > 1)
        std::stable_partition(order.begin(), order.end(), [&](size_t j) {
            const model::HwpTable* t = src.controls[j].table();
            return !t || !flow_of(ctx, *t, src);
        });
    const bool tables_last = cuts && cuts->tables_after_text;
    // A table that goes in the flow below the paragraph's text follows it.
    std::vector<uint8_t> after_text(control_count, 0);
    for (size_t j = 0; j < control_count; ++j) {
        const model::HwpTable* t = src.controls[j].table();
        after_text[j] = t && (tables_last || (n > 0 && text_below_lines(ctx, *t, src)));
        if (after_text[j]) anchors.at[j] = n;
    }
    if (std::ranges::find(after_text, uint8_t{1}) != after_text.end())
        std::ranges::stable_sort(order, {}, [&](size_t j) { return anchors.at[j]; });

    // Run properties by (revision, char shape id, slot), the last one kept,
    // and the same for a space widened to HWP's width.
    uint64_t cached_key = ~uint64_t{0};
    doc::CharProps cached;
    uint64_t space_key = ~uint64_t{0};
    doc::CharProps space_props;
    const uint32_t full_spaces_from = full_width_spaces_from(ctx, src, text.chars);
    ChangeMarks marks(ctx, src);
    // The paragraph end's position: controls after the last character stand
    // just before it.
    const uint32_t end_position = src.char_count > 0 ? src.char_count - 1 : 0;

    auto appender = std::make_unique<TextAppender>(para);

    // Cuts where word sections begin: the paragraph so far goes out as one
    // part and the next part begins.
    std::vector<uint32_t> control_position;
    if (cuts) anchor_controls(src, control_position);
    size_t next_cut = 0;
    bool part_held_table = false;
    std::optional<size_t> first_part;  // its paragraph's index in the output
    std::vector<std::pair<doc::InlineObject, doc::CharProps>> floating;  // met after the first cut
    const doc::ParaProps whole = para.props;
    auto cut_before = [&](uint32_t position, size_t f) -> Result<void> {
        for (; cuts && next_cut < cuts->at.size() && position >= cuts->at[next_cut]; ++next_cut) {
            if (auto r = appender->flush(); !r) return r;
            doc::Paragraph part = std::move(para);
            part.mark = char_props_from_char_shape(ctx, src.char_shapes.empty() ? 0 : src.char_shape_id_at(f).value_or(0), 0);
            end_before_cut(part.props);
            if (!part.text.empty() || !part_held_table || anchors_table) {
                // Pushing can let go of the room below a table before it, so
                // the part's place is known only once it is in.
                out.push_paragraph(std::move(part));
                if (next_cut == 0) first_part = out.size() - 1;
            }
            out.cut();
            cuts->blocks.push_back(out.size());
            para = doc::new_paragraph();
            para.props = continue_after_cut(whole);
            appender = std::make_unique<TextAppender>(para);
            part_held_table = false;
            anchors_table = false;
        }
        return {};
    };

    CharShapeCursor shapes(src);
    for (size_t f = 0; f <= n; ++f) {
        const uint32_t id = shapes.id_at(f);
        const size_t slot = (f < n && text.chars[f] < 0x80) ? 1 : 0;
        std::optional<uint32_t> revision, control_revision;
        if (!marks.empty()) {
            const uint32_t at = f < n ? src.utf16_position_of_char(f) : end_position;
            // The controls anchored here take the slot just before the character.
            if (at > 0) control_revision = marks.revision_at(at - 1);
            revision = marks.revision_at(at);
        }
        const uint64_t key = (uint64_t{revision ? *revision + 1 : 0} << 34) | (uint64_t{id} << 2) | slot;
        if (key != cached_key) {
            cached = char_props_from_char_shape(ctx, id, slot);
            set_revision(ctx, cached, revision);
            cached_key = key;
        }
        doc::CharProps control_props;
        if (control_revision != revision) {
            control_props = cached;
            set_revision(ctx, control_props, control_revision);
        }
        const doc::CharProps& cp = control_revision != revision ? control_props : cached;
        // A column break before the paragraph: its text begins in the next column.
        if (f == 0 && src.break_type == 4 && !ctx.parallel_column)
            if (auto r = appender->add(U'\x0E', key, cached); !r) return r;

        if (auto it = pending.find(f); it != pending.end()) {
            for (auto o = it->second.rbegin(); o != it->second.rend(); ++o)
                if (auto r = appender->insert_object(std::move(*o), cp); !r) return r;
            pending.erase(it);
        }

        for (; next_control < control_count && anchors.at[order[next_control]] == f; ++next_control) {
            const size_t index = order[next_control];
            const model::Control& control = src.controls[index];
            if (cuts) {
                const bool moved = after_text[index];
                if (auto r = cut_before(moved ? end_position : control_position[index], f); !r) return r;
            }
            switch (control.kind()) {
                case model::ControlKind::Field: {
                    auto objects = convert_field_to_word(ctx, *control.field());
                    if (!objects) return std::unexpected(std::move(objects.error()));
                    if (auto r = insert_span_starts(*appender, *objects, cp); !r) return r;
                    size_t end = f;
                    for (const model::FieldRange& range : src.field_ranges)
                        if (range.control_idx == index) {
                            end = std::clamp(range.end_char_idx, f, n);
                            break;
                        }
                    if (end == f) {
                        if (auto r = insert_span_ends(*appender, *objects, cp); !r) return r;
                    } else {
                        for (doc::InlineObject& o : objects->end) pending[end].push_back(std::move(o));
                    }
                    break;
                }
                case model::ControlKind::Table: {
                    if (auto r = appender->flush(); !r) return r;
                    held_table = true;
                    part_held_table = true;
                    if (auto r = place_table(ctx, *control.table(), src, para, out); !r) return r;
                    anchors_table = out.size() > 0 && floats(*out.at(out.size() - 1));
                    appender = std::make_unique<TextAppender>(para);
                    break;
                }
                case model::ControlKind::Bookmark:
                case model::ControlKind::HiddenComment: {
                    Result<SpanObjects> objects = control.kind() == model::ControlKind::Bookmark
                                                      ? Result<SpanObjects>(convert_bookmark_to_word(*control.bookmark()))
                                                      : convert_hidden_comment_to_word(ctx, *control.hidden_comment());
                    if (!objects) return std::unexpected(std::move(objects.error()));
                    if (auto r = insert_span_starts(*appender, *objects, cp); !r) return r;
                    if (auto r = insert_span_ends(*appender, *objects, cp); !r) return r;
                    break;
                }
                default: {
                    auto object = convert_control_to_word(ctx, control);
                    if (!object) return std::unexpected(std::move(object.error()));
                    if (!*object) break;
                    doc::InlineObject& obj = **object;
                    const auto* ref = std::get_if<doc::obj::NoteRef>(&obj.v);
                    const model::Note* note = control.note();
                    const model::AutoNumber* an = control.auto_number();
                    if (ref && note) {
                        const bool foot = control.kind() == model::ControlKind::Footnote;
                        const model::NoteShape& shape = foot ? ctx.footnote_shape : ctx.endnote_shape;
                        const auto deco = note_ref_decoration(shape, note->prefix_char, note->suffix_char,
                                                              (shape.attr >> 12) & 1);
                        if (auto r = appender->insert_note_ref(*ref, cp, deco); !r) return r;
                    } else if (ref && an && is_note_auto_number(ctx, *an)) {
                        const model::NoteShape& shape =
                            ctx.current_note->kind == doc::NoteKind::Footnote ? ctx.footnote_shape : ctx.endnote_shape;
                        const auto deco = note_ref_decoration(shape, an->prefix_char, an->suffix_char, an->superscript);
                        if (auto r = appender->insert_note_ref(*ref, cp, deco); !r) return r;
                    } else if (first_part && floats(obj)) {
                        floating.emplace_back(std::move(obj), cp);
                    } else if (const model::Equation* eq = control.equation();
                               eq && std::holds_alternative<doc::obj::Equation>(obj.v) && equation_base_size(*eq)) {
                        // The run holding an equation has the equation's size.
                        doc::CharProps sized = cp;
                        sized.size = *equation_base_size(*eq);
                        if (auto r = appender->insert_object(std::move(obj), sized); !r) return r;
                    } else {
                        if (auto r = appender->insert_object(std::move(obj), cp); !r) return r;
                    }
                    break;
                }
            }
        }

        if (f < n && cuts)
            if (auto r = cut_before(src.utf16_position_of_char(f), f); !r) return r;
        if (f < n) {
            const char32_t c = text.chars[f];
            if (anchors.skip_char[f] || !keeps_char(c)) continue;
            ctx.report.source.textCharacters += 1;
            name_lost_emphasis_mark(ctx, id);
            name_lost_char_border(ctx, id);
            if (c == U' ' && src.utf16_position_of_char(f) >= full_spaces_from) {
                // A space in runs of its own where it needs widening.
                if (space_key != key) {
                    space_props = cached;
                    if (const float wider = space_widening(ctx, id, cached); wider != 0.0f)
                        space_props.spacing = cached.spacing.value_or(0.0f) + wider;
                    space_key = key;
                }
                if (space_props.spacing != cached.spacing) {
                    if (auto r = appender->add(c, key | 2, space_props); !r) return r;
                    continue;
                }
            }
            if (auto r = appender->add(c, key, cached); !r) return r;
        }
    }
    if (auto r = appender->flush(); !r) return r;
    // The paragraph mark takes the char shape in effect at the paragraph's
    // end: it sets the height of an empty paragraph and counts in its last
    // line's. A change that takes in the paragraph end takes in the mark.
    para.mark = char_props_from_char_shape(ctx, src.char_shapes.empty() ? 0 : src.char_shape_id_at(n).value_or(0), 0);
    // Cuts past the paragraph's end leave empty parts.
    if (cuts)
        if (auto r = cut_before(~uint32_t{0}, n); !r) return r;
    if (!marks.empty()) set_revision(ctx, para.mark, marks.revision_at(end_position));
    const bool last_held_table = cuts ? part_held_table : held_table;
    if (!para.text.empty() || !last_held_table || anchors_table) out.push_paragraph(std::move(para));
    else out.drop(std::move(para));
    // Objects that float are placed from the paragraph's start: they stay
    // with its first part.
    if (!floating.empty()) {
        auto& first = std::get<doc::Paragraph>(doc::make_unique_block(out.at(*first_part)).v);
        for (auto& [object, props] : floating)
            if (auto r = doc::para_insert_object(first, first.text.size(), std::move(object), props); !r)
                return std::unexpected(edit_error_text(r.error()));
    }
    return {};
}

}  // namespace

std::vector<size_t> anchor_controls(const model::HwpParagraph& p) {
    std::vector<uint32_t> positions;
    return anchor_controls(p, positions);
}

std::vector<size_t> anchor_controls(const model::HwpParagraph& p, std::vector<uint32_t>& positions) {
    const size_t controls = p.controls.size();
    std::vector<size_t> at(controls, 0);
    positions.assign(controls, 0);
    std::vector<char32_t> chars;
    for (size_t pos = 0; pos < p.text.size();) chars.push_back(drel::base::decode_utf8(p.text, pos));
    const size_t n = chars.size();
    // Field-end marks: 8 units at each end index.
    std::map<size_t, uint32_t> marks;
    for (const model::FieldRange& r : p.field_ranges) marks[r.end_char_idx] += 8;
    for (const model::FieldEndMarker& m : p.field_end_markers) marks[m.char_position] += 8;
    uint32_t expected = 0;
    size_t j = 0;
    const size_t m = p.char_offsets.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = i < m ? p.char_offsets[i] : expected;
        uint32_t a = r;
        if (auto it = marks.find(i); it != marks.end()) a = r > it->second ? r - it->second : 0;
        while (j < controls && a >= add_sat(expected, 8)) {
            positions[j] = expected;
            at[j++] = i;
            expected = add_sat(expected, 8);
        }
        const char32_t c = chars[i];
        if (c == U'\t') {
            expected = add_sat(r, 8);
        } else if (c == U' ' && j < controls && p.controls[j].kind() == model::ControlKind::AutoNumber &&
                   (i + 1 >= m || p.char_offsets[i + 1] >= add_sat(r, 8))) {
            positions[j] = r;
            at[j++] = i;
            expected = add_sat(r, 8);
        } else {
            expected = add_sat(r, c > 0xFFFF ? 2 : 1);
        }
    }
    for (; j < controls; ++j) {
        positions[j] = expected;
        at[j] = n;
        expected = add_sat(expected, 8);
    }
    return at;
}

// HWP sets a paragraph's spacing after and the next one's spacing before
// one after the other. A word processor reading a document that leaves the
// HTML paragraph spacing on may take only the larger of the two (HWP has no
// setting to say otherwise), so where both are there and the two stand in
// the same column, the spacing after takes the sum and the paragraph below
// none: they stand as far apart in either reading. Where the paragraph
// below begins a page or column (its first line stands higher than the last
// line above it, or a break or a new section parts them), each keeps its
// own: the spacing before stands at the top of the page. So does a
// paragraph below that holds a floating object set from its top.
bool same_column(const model::HwpParagraph& above, const model::HwpParagraph& below) {
    return !above.line_segs.empty() && !below.line_segs.empty() && below.break_type != 3 && below.break_type != 4 &&
           below.line_segs.front().vertical_pos > above.line_segs.back().vertical_pos;
}

// A floating object set from its paragraph's top: HWP counts from where the
// paragraph's spacing before begins, so the paragraph keeps that spacing.
bool placed_from_paragraph(const doc::InlineObject& object) {
    return std::visit(
        [](const auto& o) {
            if constexpr (requires { o.float_; })
                return o.float_.wrap != doc::WrapKind::Inline && o.float_.v_rel == doc::RelativeFrom::Paragraph;
            return false;
        },
        object.v);
}

// HWP sets the text below a table in the section's flow from the table's
// foot, the paragraph's spacing before lying in the room the table took:
// only what of it reaches below where the text stood without the table
// shows. A word processor sets the whole spacing below the table, so the
// paragraph keeps only that much of it.
void give_up_spacing_to_table(doc::BlockRef& block, float taken) {
    const auto* p = std::get_if<doc::Paragraph>(&block->v);
    if (!(taken > 0.0f) || !p || p->props.page_break_before.value_or(false) || p->props.space_before_lines ||
        p->props.space_before_auto.value_or(false))
        return;
    const float before = p->props.space_before.value_or(0.0f);
    if (!(before > 0.0f)) return;
    std::get<doc::Paragraph>(doc::make_unique_block(block).v).props.space_before = std::max(before - taken, 0.0f);
}

void add_up_spacing(doc::BlockRef& upper, doc::BlockRef& lower) {
    const auto* above = std::get_if<doc::Paragraph>(&upper->v);
    const auto* below = std::get_if<doc::Paragraph>(&lower->v);
    if (!above || !below || above->section || below->props.page_break_before.value_or(false)) return;
    if (std::ranges::any_of(below->objects, placed_from_paragraph)) return;
    const auto is_break = [](char c) { return c == '\f' || c == '\x0E'; };
    if ((!above->text.empty() && is_break(above->text.back())) || (!below->text.empty() && is_break(below->text.front())))
        return;
    const float after = above->props.space_after.value_or(0.0f);
    const float before = below->props.space_before.value_or(0.0f);
    if (!(after > 0.0f) || !(before > 0.0f) || above->props.space_after_lines || below->props.space_before_lines ||
        above->props.space_after_auto.value_or(false) || below->props.space_before_auto.value_or(false))
        return;
    std::get<doc::Paragraph>(doc::make_unique_block(upper).v).props.space_after = after + before;
    std::get<doc::Paragraph>(doc::make_unique_block(lower).v).props.space_before = 0.0f;
}

Result<doc::BlockList> convert_paragraphs_to_word(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs) {
    if (ctx.depth >= kParagraphDepthLimit) return fail("NESTING_LIMIT");
    ctx.depth += 1;
    ctx.paragraph_lists += 1;
    const bool cell = std::exchange(ctx.cell_content, false);
    const uint32_t outer_shape = ctx.para_shape_id;
    auto leave = [&] {
        ctx.depth -= 1;
        ctx.paragraph_lists -= 1;
        ctx.para_shape_id = outer_shape;
    };
    BlockOutput out;
    const model::HwpParagraph* above = nullptr;
    for (const model::HwpParagraph& p : paragraphs) {
        ctx.para_shape_id = p.para_shape_id;
        const size_t first = out.size();
        if (auto r = convert_one_paragraph(ctx, p, out, cell); !r) {
            leave();
            return std::unexpected(std::move(r.error()));
        }
        if (first < out.size()) give_up_spacing_to_table(out.at(first), out.taken_before(first));
        if (above && first > 0 && first < out.size() && same_column(*above, p)) add_up_spacing(out.at(first - 1), out.at(first));
        above = &p;
    }
    leave();
    return out.take();
}

Result<std::vector<doc::BlockList>> convert_cut_paragraph_to_word(HwpToWordContext& ctx,
                                                                  const model::HwpParagraph& paragraph,
                                                                  std::span<const uint32_t> at,
                                                                  bool tables_after_text) {
    if (ctx.depth >= kParagraphDepthLimit) return fail("NESTING_LIMIT");
    ctx.depth += 1;
    ctx.paragraph_lists += 1;
    const bool cell = std::exchange(ctx.cell_content, false);
    const uint32_t outer_shape = ctx.para_shape_id;
    ctx.para_shape_id = paragraph.para_shape_id;
    BlockOutput out;
    ParagraphCuts cuts{at, {}, tables_after_text};
    auto r = convert_one_paragraph(ctx, paragraph, out, cell, &cuts);
    ctx.depth -= 1;
    ctx.paragraph_lists -= 1;
    ctx.para_shape_id = outer_shape;
    if (!r) return std::unexpected(std::move(r.error()));
    doc::BlockList blocks = out.take();
    std::vector<doc::BlockList> parts;
    size_t from = 0;
    for (size_t to : cuts.blocks) {
        to = std::clamp(to, from, blocks.size());
        parts.emplace_back(std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(from)),
                           std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(to)));
        from = to;
    }
    parts.emplace_back(std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(from)),
                       std::make_move_iterator(blocks.end()));
    return parts;
}

NoteRefDecoration note_ref_decoration(const model::NoteShape& shape, char32_t before, char32_t after, bool superscript) {
    if (before == 0 && after == 0) {
        before = shape.prefix_char;
        after = shape.suffix_char;
    }
    NoteRefDecoration d;
    if (before != 0) drel::base::append_utf8(d.before, before);
    if (after != 0) drel::base::append_utf8(d.after, after);
    d.superscript = superscript;
    return d;
}

Result<void> insert_note_ref(doc::Paragraph& p, uint64_t offset, doc::obj::NoteRef ref, doc::CharProps props,
                             const NoteRefDecoration& decoration) {
    props.vert_align = decoration.superscript ? doc::RunVertAlign::Superscript : doc::RunVertAlign::Baseline;
    uint64_t at = offset;
    if (!decoration.before.empty()) {
        auto r = doc::para_insert_text(p, at, decoration.before, props);
        if (!r) return std::unexpected(edit_error_text(r.error()));
        at += *r;
    }
    if (auto r = doc::para_insert_object(p, at, doc::InlineObject{std::move(ref)}, props); !r)
        return std::unexpected(edit_error_text(r.error()));
    at += 3;
    if (!decoration.after.empty()) {
        auto r = doc::para_insert_text(p, at, decoration.after, props);
        if (!r) return std::unexpected(edit_error_text(r.error()));
    }
    return {};
}

std::string edit_error_text(const doc::ModelEditError& e) { return doc::fmt_model_edit_error(e); }

bool is_xsd_date_time(std::string_view s) {
    size_t i = 0;
    auto digits = [&](size_t count) {
        for (size_t k = 0; k < count; ++k, ++i)
            if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        return true;
    };
    auto lit = [&](char c) {
        if (i >= s.size() || s[i] != c) return false;
        ++i;
        return true;
    };
    auto number = [&](size_t from, size_t len) { return std::stoi(std::string(s.substr(from, len))); };
    if (!digits(4) || !lit('-')) return false;
    const size_t month = i;
    if (!digits(2) || !lit('-')) return false;
    const size_t day = i;
    if (!digits(2) || !lit('T')) return false;
    const size_t hour = i;
    if (!digits(2) || !lit(':')) return false;
    const size_t minute = i;
    if (!digits(2) || !lit(':')) return false;
    const size_t second = i;
    if (!digits(2)) return false;
    if (number(month, 2) < 1 || number(month, 2) > 12 || number(day, 2) < 1 || number(day, 2) > 31 ||
        number(hour, 2) > 23 || number(minute, 2) > 59 || number(second, 2) > 59)
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == from) return false;
    }
    if (i == s.size()) return true;
    if (lit('Z')) return i == s.size();
    if (s[i] != '+' && s[i] != '-') return false;
    ++i;
    const size_t zone = i;
    if (!digits(2) || !lit(':') || !digits(2)) return false;
    return i == s.size() && number(zone, 2) <= 14 && number(zone + 3, 2) <= 59;
}

uint32_t word_revision_of(HwpToWordContext& ctx, uint32_t change_id, bool deletion) {
    const auto key = std::pair{change_id, deletion};
    if (auto it = ctx.revisions.find(key); it != ctx.revisions.end()) return it->second;
    doc::Revision r;
    r.kind = deletion ? doc::RevisionKind::Deletion : doc::RevisionKind::Insertion;
    const model::DocInfo& info = ctx.hwp.doc_info;
    if (const model::TrackChange* change = info.track_change(change_id)) {
        if (const model::TrackChangeAuthor* author = info.track_change_author(change->author_id)) r.author = author->name;
        if (is_xsd_date_time(change->date)) r.date = change->date;
    }
    const auto index = static_cast<uint32_t>(ctx.document.revisions.size());
    ctx.document.revisions.push_back(std::move(r));
    ctx.revisions.emplace(key, index);
    return index;
}

}  // namespace mirn::hwp_to_word
