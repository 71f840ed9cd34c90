// Numbered, outline and bulleted paragraphs: one word list per HWP numbering
// or bullet definition, the paragraph's list membership, and the indents and
// tab stop that put the text after the number where HWP puts it.

#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "docx/styles/effective.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/text_measurement.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

// The parts of a numbering level's or a bullet's head that lists use.
struct HeadView {
    uint32_t attr = 0;
    uint32_t char_shape_id = 0;
    int16_t width_adjust = 0;
    int16_t text_offset = 0;
};

HeadView head_of(const model::ParaHead& h) { return {h.attr, h.char_shape_id, h.width_adjust, h.text_offset}; }
HeadView head_of(const model::Bullet& b) { return {b.attr, b.char_shape_id, b.width_adjust, b.text_offset}; }

doc::Justification level_alignment(uint32_t attr) {
    switch (attr & 3) {
        case 1: return doc::Justification::Center;
        case 2: return doc::Justification::Right;
        default: return doc::Justification::Left;
    }
}

std::string utf8_of(char32_t c) {
    std::string s;
    drel::base::append_utf8(s, c);
    return s;
}

// A number as the level's format shows a first item ("1", "I", "가", ...).
std::string first_number_of(uint8_t number_format) {
    switch (number_format) {
        case 1: return "\u2460";
        case 2: return "I";
        case 3: return "i";
        case 4: return "A";
        case 5: return "a";
        case 8: return "\uAC00";
        case 10: return "\u3131";
        case 12: return "\uC77C";
        case 14: return "\u3260";
        case 16: return "\u4E00";
        default: return "1";
    }
}

// What a head's box and gap come to, in points, for a head drawn at its
// own width (bit 2 clear): `box` the number's box (width adjustment and
// the number's size), `advance` the box and the gap, `align` where the
// number stands in the box.
struct HeadSpan {
    float size = 0.0f;
    float box = 0.0f;
    float advance = 0.0f;
    float align = 0.0f;
};

// The char shape a head is drawn in: its own, or for one naming none
// `text_char_shape`, as HWP draws it.
uint32_t head_shape_id(const HwpToWordContext& ctx, const HeadView& head, std::optional<uint32_t> text_char_shape) {
    return head.char_shape_id < ctx.hwp.doc_info.char_shapes.size() || !text_char_shape ? head.char_shape_id
                                                                                          : *text_char_shape;
}

std::optional<HeadSpan> head_span(const HwpToWordContext& ctx, const HeadView& head,
                                  std::optional<uint32_t> text_char_shape) {
    const doc::CharProps number_props = char_props_from_char_shape(ctx, head_shape_id(ctx, head, text_char_shape), 0);
    if (!number_props.size) return std::nullopt;
    HeadSpan s;
    s.size = *number_props.size;
    const float f = (head.attr & 0x10) ? 1.0f : s.size;
    s.box = std::max(static_cast<float>(head.width_adjust) / 100.0f + s.size, 0.0f);
    s.advance = std::max(f * static_cast<float>(head.text_offset) / 100.0f + s.box, 0.0f);
    const doc::Justification align = level_alignment(head.attr);
    s.align = align == doc::Justification::Center ? s.box / 2.0f : align == doc::Justification::Right ? s.box : 0.0f;
    return s;
}

// The level's hanging indent, for a head at its own width: from where the
// number stands (the first line's indent: a word processor centres a
// centred number there and ends a right-aligned one there) to the text. The
// paragraph carries its own indents and tab stop, so a word processor never
// looks at the level's; a reader that turns the level back into an HWP head
// sets the number in a box of the size it is drawn in (no width
// adjustment), which starts before the indent by as much of that size as
// the alignment puts before the number's place, and the text the hanging
// indent after the indent, where HWP starts it.
void set_level_hanging(const HwpToWordContext& ctx, const HeadView& head, std::optional<uint32_t> text_char_shape,
                       doc::ListLevel& level) {
    if (head.attr & 0x4) return;
    const auto span = head_span(ctx, head, text_char_shape);
    if (!span) return;
    level.hanging = std::max(span->advance - span->align, 0.0f);
}

// `label`: for a head whose box takes its text's width, the text of a first
// item. Such a head is followed by the gap alone (the level's suffix is a
// space: a tab would go on to the paragraph's next tab stop); a hanging head
// hangs by that text's width and the gap. A head naming no char shape of its
// own is measured in `text_char_shape`, as HWP draws it.
void adjust_indents(const HwpToWordContext& ctx, const HeadView& head, doc::ParaProps& props,
                    std::optional<uint32_t> text_char_shape, std::string_view label = {}) {
    const float left = props.indent_left.value_or(0.0f);
    const float first = props.indent_first.value_or(0.0f);
    if (head.attr & 0x4) {
        const doc::CharProps number_props =
            char_props_from_char_shape(ctx, head_shape_id(ctx, head, text_char_shape), 0);
        if (!number_props.size) return;
        const float size = *number_props.size;
        const float f = (head.attr & 0x10) ? 1.0f : size;
        if (!(head.attr & 0x8) || label.empty()) return;
        const float w = std::max(static_cast<float>(head.width_adjust) / 100.0f + run_text_width(number_props, size, label), 0.0f);
        const float hang = std::max(f * static_cast<float>(head.text_offset) / 100.0f + w, 0.0f);
        props.indent_left = hang + left;
        props.indent_first = first - hang;
        return;
    }
    const auto span = head_span(ctx, head, text_char_shape);
    if (!span) return;
    const float d = span->advance;
    const float hang = (head.attr & 0x8) ? d : 0.0f;
    const float tab = d + left + first;
    props.indent_left = hang + left;
    props.indent_first = span->align + (first - hang);
    std::vector<doc::TabStop> tabs = props.tabs.value_or(std::vector<doc::TabStop>{});
    std::erase_if(tabs, [&](const doc::TabStop& s) { return std::fabs(s.pos - tab) <= 0.01f; });
    tabs.push_back({tab, doc::TabAlign::Left, doc::TabLeader::None});
    std::stable_sort(tabs.begin(), tabs.end(), [](const doc::TabStop& x, const doc::TabStop& y) { return x.pos < y.pos; });
    props.tabs = std::move(tabs);
}

// A level's format ("^1.^2.") as its first item shows it.
std::string first_item_text(const model::Numbering& numbering, size_t level) {
    const std::string& format = numbering.level_formats[level];
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '^' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '7') {
            out += first_number_of(numbering.heads[static_cast<size_t>(format[i + 1] - '1')].number_format);
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

}  // namespace

doc::NumFmt list_num_fmt(uint8_t shape) {
    switch (shape) {
        case 1: return doc::NumFmt::DecimalEnclosedCircle;
        case 2: return doc::NumFmt::UpperRoman;
        case 3: return doc::NumFmt::LowerRoman;
        case 4: return doc::NumFmt::UpperLetter;
        case 5: return doc::NumFmt::LowerLetter;
        case 8: return doc::NumFmt::Ganada;
        case 10: return doc::NumFmt::Chosung;
        case 12: return doc::NumFmt::KoreanCounting;
        case 14: return doc::NumFmt::IdeographEnclosedCircle;
        case 16: return doc::NumFmt::IdeographTraditional;
        default: return doc::NumFmt::Decimal;
    }
}

std::vector<doc::ListLevel> numbering_list_levels(const HwpToWordContext& ctx, const model::Numbering& numbering,
                                                 std::optional<uint32_t> text_char_shape) {
    std::vector<doc::ListLevel> levels;
    levels.reserve(7);
    for (size_t i = 0; i < 7; ++i) {
        doc::ListLevel level = doc::default_list_level();
        level.text = numbering.level_formats[i];
        std::replace(level.text.begin(), level.text.end(), '^', '%');
        level.start = numbering.level_start_numbers[i];
        const model::ParaHead& head = numbering.heads[i];
        level.fmt = list_num_fmt(head.number_format);
        level.run_props = char_props_from_char_shape(ctx, head.char_shape_id, 0);
        level.justification = level_alignment(head.attr);
        if (head.attr & 0x4) level.suffix = doc::ListSuffix::Space;
        set_level_hanging(ctx, head_of(head), text_char_shape, level);
        levels.push_back(std::move(level));
    }
    return levels;
}

std::vector<doc::ListLevel> bullet_list_levels(const HwpToWordContext& ctx, const model::Bullet& bullet,
                                              std::optional<uint32_t> text_char_shape) {
    doc::ListLevel level = doc::default_list_level();
    // HWP keeps its symbol-font bullets at private-use code points, which a
    // word processor shows in the level's text font as an empty box: the
    // level takes the Unicode character HWP draws for them.
    level.text = utf8_of(drel::layout::map_bullet_symbol(bullet.bullet_char));
    level.fmt = doc::NumFmt::Bullet;
    level.run_props = char_props_from_char_shape(ctx, bullet.char_shape_id, 0);
    level.justification = level_alignment(bullet.attr);
    if (bullet.attr & 0x4) level.suffix = doc::ListSuffix::Space;
    set_level_hanging(ctx, head_of(bullet), text_char_shape, level);
    return std::vector<doc::ListLevel>(7, level);
}

Result<void> apply_list_membership(HwpToWordContext& ctx, const model::ParaShape& shape, doc::ParaProps& props,
                                   std::optional<uint32_t> text_char_shape) {
    const model::HeadType head = shape.head_type;
    const model::DocInfo& di = ctx.hwp.doc_info;
    uint16_t k = shape.num_id;
    // An outline paragraph that names no numbering counts in its section's
    // outline numbering; a section naming none (or one not in the document)
    // leaves it without a number.
    if (head == model::HeadType::Outline && k == 0) {
        k = ctx.outline_numbering_id;
        if (size_t{k} - 1 >= di.numberings.size()) return {};
    }
    if (head == model::HeadType::None || k == 0) return {};
    const bool bullet = head == model::HeadType::Bullet;
    if (head == model::HeadType::Outline && size_t{k} - 1 < di.numberings.size()) {
        const auto& formats = di.numberings[k - 1].level_formats;
        if (std::all_of(formats.begin(), formats.end(), [](const std::string& f) { return f.empty(); })) return {};
    }
    if (bullet && size_t{k} - 1 >= di.bullets.size()) return fail("MISSING_BULLET");
    if (!bullet && size_t{k} - 1 >= di.numberings.size()) return fail("MISSING_NUMBERING");
    const std::pair<bool, uint16_t> key{bullet, k};
    uint32_t id = 0;
    if (auto it = ctx.list_definitions.find(key); it != ctx.list_definitions.end()) {
        id = it->second;
    } else {
        // A definition serves every paragraph naming it; the levels are
        // measured for the first, whose text a head without a char shape
        // of its own is drawn in.
        auto levels = bullet ? bullet_list_levels(ctx, di.bullets[k - 1], text_char_shape)
                             : numbering_list_levels(ctx, di.numberings[k - 1], text_char_shape);
        auto added = doc::add_list_definition(ctx.document.numbering, std::nullopt, std::move(levels));
        if (!added) return std::unexpected(edit_error_text(added.error()));
        id = *added;
        ctx.list_definitions.emplace(key, id);
    }
    const uint8_t level = std::min<uint8_t>(shape.level, 6);
    props.numbering = doc::NumRef{id, level};
    if (bullet) {
        const model::Bullet& b = di.bullets[k - 1];
        std::string mark;
        drel::base::append_utf8(mark, drel::layout::map_bullet_symbol(b.bullet_char));
        adjust_indents(ctx, head_of(b), props, text_char_shape, mark);
    } else {
        const model::Numbering& numbering = di.numberings[k - 1];
        adjust_indents(ctx, head_of(numbering.heads[level]), props, text_char_shape, first_item_text(numbering, level));
    }
    return {};
}

}  // namespace mirn::hwp_to_word
