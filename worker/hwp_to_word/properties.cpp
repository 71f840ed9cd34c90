// Char shapes, para shapes and border fills as word run, paragraph and
// border properties, and word tab stops back as HWP tab items.
//
// The document model keeps paragraph margins, spacings, tab positions and
// non-percentage line spacings at twice the HWPUNIT value (1/200 pt).

#include <algorithm>
#include <array>
#include <cmath>

#include "renderer/font_metrics_data.h"
#include "renderer/layout/text_measurement.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/hwp_to_word.h"

namespace mirn::hwp_to_word {

doc::Rgb rgb_from_hwp(uint32_t color) {
    return {static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
            static_cast<uint8_t>((color >> 16) & 0xFF)};
}

namespace {

const std::string* face_name(const model::HwpDocument& hwp, size_t list, uint16_t id) {
    const auto& lists = hwp.doc_info.font_faces;
    if (list >= lists.size() || id >= lists[list].size()) return nullptr;
    return &lists[list][id].name;
}

}  // namespace

doc::CharProps char_props_from_char_shape(const HwpToWordContext& ctx, uint32_t char_shape_id, size_t slot) {
    doc::CharProps p;
    const auto& shapes = ctx.hwp.doc_info.char_shapes;
    if (char_shape_id >= shapes.size() || slot >= 7) return p;
    const model::CharShape& cs = shapes[char_shape_id];
    if (const std::string* n = face_name(ctx.hwp, 1, cs.font_ids[1])) p.font = *n;
    if (const std::string* n = face_name(ctx.hwp, 0, cs.font_ids[0])) p.font_ea = *n;
    if (const std::string* n = face_name(ctx.hwp, 4, cs.font_ids[4])) p.font_cs = *n;
    const float base = static_cast<float>(cs.base_size) / 100.0f;
    // A stored relative size of 0 is none at all: drel draws such text at
    // the character size, and so does the word run (a size of 0 hid it).
    const uint8_t rel = cs.rel_sizes[slot] > 0 ? cs.rel_sizes[slot] : 100;
    p.size = static_cast<float>(rel) * base / 100.0f;
    p.scale = static_cast<float>(cs.ratios[slot]);
    // HWP spaces letters by a share of each character's width, as its size
    // and width ratio make it; a word processor adds one length after every
    // character. The length of that share of a full-width (Hangul) letter.
    p.spacing = static_cast<float>(cs.spacings[slot]) / 100.0f * *p.size * *p.scale / 100.0f;
    // A negative offset raises the text, a positive word position does.
    p.position = static_cast<float>(-cs.offsets[slot]) * base / 100.0f;
    p.kern = cs.use_kerning ? 1.0f : 0.0f;
    p.bold = cs.bold;
    p.italic = cs.italic;
    p.strike = cs.strikeout;
    p.emboss = cs.emboss;
    p.engrave = cs.engrave;
    p.outline = cs.outline_type != 0;
    p.shadow = cs.shadow_type != 0;
    p.underline = cs.underline_type != 0 ? doc::UnderlineStyle::Single : doc::UnderlineStyle::None;
    p.underline_color = rgb_from_hwp(cs.underline_color);
    p.color = doc::Color{rgb_from_hwp(cs.text_color)};
    if (cs.shade_color != 0xFFFFFFFFu) p.shading = rgb_from_hwp(cs.shade_color);
    p.vert_align = cs.superscript  ? doc::RunVertAlign::Superscript
                   : cs.subscript ? doc::RunVertAlign::Subscript
                                  : doc::RunVertAlign::Baseline;
    p.lang_ea = "ko-KR";
    return p;
}

void name_lost_emphasis_mark(HwpToWordContext& ctx, uint32_t char_shape_id) {
    const auto& shapes = ctx.hwp.doc_info.char_shapes;
    if (char_shape_id >= shapes.size()) return;
    const uint8_t mark = shapes[char_shape_id].sym_mark & 0xFu;
    if (mark == 0 || ((ctx.emphasis_marks_named >> mark) & 1u) != 0) return;
    ctx.emphasis_marks_named = static_cast<uint16_t>(ctx.emphasis_marks_named | (1u << mark));
    // The kinds as HWPX names them; a kind past those has no name.
    static constexpr std::string_view kNames[] = {"DOT_ABOVE", "RING_ABOVE", "CARON", "TILDE", "SIDE", "COLON"};
    const std::string reason = mark <= std::size(kNames) ? "EMPHASIS_MARK_" + std::string(kNames[mark - 1])
                                                         : std::string("EMPHASIS_MARK");
    record_item(ctx.report, "charShape/", "emphasisMark", "excluded", reason);
}

bool border_fill_draws_sides(const model::BorderFill& fill) {
    return std::ranges::any_of(fill.borders, [](const model::BorderLine& l) { return l.line_type != 0; });
}

void name_lost_char_border(HwpToWordContext& ctx, uint32_t char_shape_id) {
    if (ctx.char_borders_named) return;
    const auto& shapes = ctx.hwp.doc_info.char_shapes;
    const auto& fills = ctx.hwp.doc_info.border_fills;
    if (char_shape_id >= shapes.size()) return;
    const uint16_t id = shapes[char_shape_id].border_fill_id;
    if (id == 0 || size_t{id} > fills.size() || !border_fill_draws_sides(fills[id - 1])) return;
    ctx.char_borders_named = true;
    record_item(ctx.report, "charShape/", "charBorder", "excluded", "CHARACTER_BORDER_LINES");
}

void name_lost_cell_diagonal(HwpToWordContext& ctx, const model::BorderFill& fill) {
    // Bits 2-4 give the kind of the lines from the bottom left, bits 5-7
    // those from the bottom right; the diagonal line draws them.
    const bool drawn = ((fill.attr >> 2) & 0x3Fu) != 0 && fill.diagonal.line_type != 0;
    if (ctx.cell_diagonals_named || !drawn) return;
    ctx.cell_diagonals_named = true;
    record_item(ctx.report, "cell/", "cellDiagonal", "excluded", "CELL_DIAGONAL_LINES");
}

float space_widening(const HwpToWordContext& ctx, uint32_t char_shape_id, const doc::CharProps& latin) {
    const auto& shapes = ctx.hwp.doc_info.char_shapes;
    if (char_shape_id >= shapes.size() || shapes[char_shape_id].use_font_space || !latin.font || !latin.size)
        return 0.0f;
    const auto em = drel::text::half_em_space_widening(*latin.font, latin.bold.value_or(false),
                                                        latin.italic.value_or(false));
    if (!em) return 0.0f;
    const float scale = latin.scale.value_or(100.0f) / 100.0f;
    // Down to the twentieth of a point the word file keeps: a space never
    // ends wider than HWP's, so a line HWP just fits still fits.
    return std::floor(static_cast<float>(*em) * *latin.size * scale * 20.0f) / 20.0f;
}

float run_text_width(const doc::CharProps& props, float size, std::string_view text) {
    drel::text::TextStyle style;
    const bool ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    style.font_family = (ascii ? props.font : props.font_ea).value_or(props.font_ea.value_or(std::string()));
    style.font_size = size;
    return static_cast<float>(drel::text::measure_text_extent(text, style));
}

doc::Borders borders_from_border_fill(const model::BorderFill& fill) {
    // HWP line thicknesses in millimetres, by width code.
    static constexpr std::array<float, 16> kWidthMm = {0.1f, 0.12f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f,
                                                       0.6f, 0.7f,  1.0f,  1.5f, 2.0f,  3.0f, 4.0f, 5.0f};
    auto border = [](const model::BorderLine& line) {
        doc::Border b;
        switch (line.line_type) {
            case 0: b.style = doc::BorderStyle::None; break;
            case 2: case 6: b.style = doc::BorderStyle::Dashed; break;
            case 3: b.style = doc::BorderStyle::Dotted; break;
            case 8: b.style = doc::BorderStyle::Double; break;
            default: b.style = doc::BorderStyle::Single; break;
        }
        b.width = line.width < kWidthMm.size() ? kWidthMm[line.width] * 72.0f / 25.4f : 0.5f;
        b.color = rgb_from_hwp(line.color);
        b.space = 0;
        b.width_implicit = false;
        return b;
    };
    doc::Borders out;
    out.left = border(fill.borders[0]);
    out.right = border(fill.borders[1]);
    out.top = border(fill.borders[2]);
    out.bottom = border(fill.borders[3]);
    return out;
}

Result<doc::ParaProps> para_props_from_para_shape(HwpToWordContext& ctx, uint16_t para_shape_id,
                                                  std::optional<uint32_t> text_char_shape) {
    doc::ParaProps p;
    const model::DocInfo& di = ctx.hwp.doc_info;
    if (para_shape_id >= di.para_shapes.size()) return p;
    const model::ParaShape& ps = di.para_shapes[para_shape_id];
    // A negative HWP indent hangs: the first line stays at the left margin
    // and the lines after it move right, so the word left indent takes it in.
    const int64_t hang = ps.indent < 0 ? -int64_t{ps.indent} : 0;
    p.indent_left = static_cast<float>(int64_t{ps.margin_left} + hang) / 200.0f;
    p.indent_right = static_cast<float>(ps.margin_right) / 200.0f;
    p.indent_first = static_cast<float>(ps.indent) / 200.0f;
    p.space_before = static_cast<float>(ps.spacing_before) / 200.0f;
    p.space_after = static_cast<float>(ps.spacing_after) / 200.0f;
    doc::LineSpacing ls;
    switch (ps.line_spacing_type) {
        case model::LineSpacingType::Percent:
            ls.rule = doc::LineSpacing::Rule::Multiple;
            ls.value = static_cast<float>(ps.line_spacing) / 100.0f;
            break;
        case model::LineSpacingType::Fixed:
            ls.rule = doc::LineSpacing::Rule::Exactly;
            ls.value = static_cast<float>(ps.line_spacing) / 200.0f;
            break;
        case model::LineSpacingType::SpaceOnly:
        case model::LineSpacingType::Minimum:
            ls.rule = doc::LineSpacing::Rule::AtLeast;
            ls.value = static_cast<float>(ps.line_spacing) / 200.0f;
            break;
    }
    p.line_spacing = ls;
    switch (ps.alignment) {
        case model::Alignment::Justify: p.align = doc::Justification::Justify; break;
        case model::Alignment::Left: p.align = doc::Justification::Left; break;
        case model::Alignment::Right: p.align = doc::Justification::Right; break;
        case model::Alignment::Center: p.align = doc::Justification::Center; break;
        case model::Alignment::Distribute:
        case model::Alignment::Split: p.align = doc::Justification::Distribute; break;
        default: p.align = doc::Justification::Left; break;
    }
    p.widow_control = ((ps.attr1 >> 16) & 1) != 0;
    p.keep_next = ((ps.attr1 >> 17) & 1) != 0;
    p.keep_lines = ((ps.attr1 >> 18) & 1) != 0;
    if (ps.head_type == model::HeadType::Outline) p.outline_level = std::min<uint8_t>(ps.level, 6);
    // An HWPX file names the Latin-word break; an HWP 5 file keeps it in bits
    // 5-6 of the first attribute word (2 = break within words), which the
    // HWPX writer turns into the same name.
    const bool break_latin_words = ps.break_latin_word_text ? *ps.break_latin_word_text == "BREAK_WORD"
                                                            : ((ps.attr1 >> 5) & 3) == 2;
    p.word_wrap = !break_latin_words;
    p.auto_space_de = false;
    p.auto_space_dn = false;
    p.snap_to_grid = false;
    if (ps.tab_def_id < di.tab_defs.size()) {
        std::vector<doc::TabStop> tabs;
        for (const model::TabItem& t : di.tab_defs[ps.tab_def_id].tabs) {
            // Some files store stops before the paragraph's start: no tab
            // reaches them, and a word stop there has no HWP form coming back.
            if (t.position < 0) continue;
            doc::TabStop s;
            s.pos = static_cast<float>(t.position) / 200.0f;
            switch (t.tab_type) {
                case 1: s.align = doc::TabAlign::Right; break;
                case 2: s.align = doc::TabAlign::Center; break;
                case 3: s.align = doc::TabAlign::Decimal; break;
                default: s.align = doc::TabAlign::Left; break;
            }
            // Leader kinds: 1 solid, 2 dot, 3 dash (dot and dash stand the
            // other way round from the border line kinds).
            s.leader = t.leader == 1   ? doc::TabLeader::Underscore
                       : t.leader == 2 ? doc::TabLeader::Dot
                       : t.leader == 3 ? doc::TabLeader::Hyphen
                                       : doc::TabLeader::None;
            tabs.push_back(s);
        }
        p.tabs = std::move(tabs);
    }
    if (ps.border_fill_id != 0 && size_t{ps.border_fill_id} - 1 < di.border_fills.size()) {
        const model::BorderFill& fill = di.border_fills[ps.border_fill_id - 1];
        p.borders = borders_from_border_fill(fill);
        if (fill.fill.solid && fill.fill.solid->background_color < 0x1000000u)
            p.shading = rgb_from_hwp(fill.fill.solid->background_color);
    }
    if (auto r = apply_list_membership(ctx, ps, p, text_char_shape); !r) return std::unexpected(std::move(r.error()));
    return p;
}

std::optional<int32_t> uniform_line_pitch(const model::HwpParagraph& p, int32_t size) {
    if (p.line_segs.empty()) return std::nullopt;
    const auto pitch = [](const model::LineSeg& s) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{s.line_height} + s.line_spacing, INT32_MIN, INT32_MAX));
    };
    const int32_t h = pitch(p.line_segs.front());
    if (h <= 0) return std::nullopt;
    for (const model::LineSeg& s : p.line_segs)
        if (pitch(s) != h || s.text_height < 1 || (s.text_height > h && size > h)) return std::nullopt;
    return h;
}

doc::LineSpacing line_spacing_for_text(const model::ParaShape& ps, int32_t text_height, bool grows) {
    // HWP sets each line at the height of its tallest character (the char
    // shape's size) and adds the line spacing below it: a percentage of
    // that height, a fixed pitch, a gap, or a smallest pitch. A word
    // processor's multiple of lines counts from the font's own line height
    // instead, which is taller than the size for most fonts, so the pitch is
    // written in points: exact where the paragraph holds only text, at least
    // that where objects set in the line can make it taller.
    const float size = static_cast<float>(std::max(text_height, 0)) / 100.0f;
    const float value = static_cast<float>(ps.line_spacing) / 200.0f;
    const auto pitch = [grows](float pt) {
        return doc::LineSpacing{grows ? doc::LineSpacing::Rule::AtLeast : doc::LineSpacing::Rule::Exactly,
                                std::max(pt, 0.0f)};
    };
    switch (ps.line_spacing_type) {
        case model::LineSpacingType::Percent:
            if (size <= 0.0f || ps.line_spacing <= 0)
                return {doc::LineSpacing::Rule::Multiple, static_cast<float>(ps.line_spacing) / 100.0f};
            return pitch(size * static_cast<float>(ps.line_spacing) / 100.0f);
        case model::LineSpacingType::Fixed: return {doc::LineSpacing::Rule::Exactly, value};
        case model::LineSpacingType::SpaceOnly: return pitch(size + value);
        case model::LineSpacingType::Minimum:
            return grows ? doc::LineSpacing{doc::LineSpacing::Rule::AtLeast, value} : pitch(std::max(size, value));
    }
    return {doc::LineSpacing::Rule::Multiple, 1.0f};
}

namespace {

// What the line spacing of a paragraph follows: its characters' sizes, the
// objects set in its lines and whether its stored segments were laid out
// for its text.
struct LineFacts {
    int32_t text_height = 0;
    int32_t smallest = INT32_MAX;
    // Objects set in the line make it as tall as they are; a table set in
    // the line becomes a block of its own, whose line pitch the stored
    // segments hold instead of the text's.
    bool grows = false;
    bool inline_table = false;
    // The tallest object set in the line, and whether one has no height to
    // tell (forms, ruby, overlapped characters).
    int64_t tallest = 0;
    bool unsized = false;
    bool laid_out = false;
    // Each line at least as high as its own tallest character.
    bool lines_laid_out = false;
    bool one_row = true;
};

// The tallest size of the characters from UTF-16 position `from` up to
// `to`: of the char shapes in effect there (the first one from the
// paragraph's start).
int32_t tallest_between(const model::DocInfo& di, const model::HwpParagraph& p, uint32_t from, uint32_t to) {
    const auto size = [&](uint32_t id) { return id < di.char_shapes.size() ? di.char_shapes[id].base_size : 0; };
    if (p.char_shapes.empty()) return size(0);
    int32_t tallest = 0;
    for (size_t i = 0; i < p.char_shapes.size(); ++i) {
        const uint32_t start = i == 0 ? 0 : p.char_shapes[i].start;
        const uint32_t stop = i + 1 < p.char_shapes.size() ? p.char_shapes[i + 1].start : UINT32_MAX;
        if (start < std::max(to, from + 1) && stop > from) tallest = std::max(tallest, size(p.char_shapes[i].char_shape_id));
    }
    return tallest;
}

LineFacts line_facts(const model::DocInfo& di, const model::HwpParagraph& p) {
    LineFacts f;
    const auto take = [&](uint32_t id) {
        if (id >= di.char_shapes.size()) return;
        f.text_height = std::max(f.text_height, di.char_shapes[id].base_size);
        f.smallest = std::min(f.smallest, di.char_shapes[id].base_size);
    };
    if (p.char_shapes.empty()) take(0);
    for (const model::CharShapeRef& r : p.char_shapes) take(r.char_shape_id);
    // A picture or drawing object with a caption stands in the line as a
    // group that holds the caption too.
    const auto set_in_line = [&](const model::CommonObjAttr& a, const model::Caption* caption) {
        if (!a.treat_as_char) return;
        f.grows = true;
        const float drawn = captioned_height(static_cast<float>(a.height) / 100.0f, caption);
        f.tallest = std::max<int64_t>({f.tallest, a.height, std::llround(drawn * 100.0f)});
    };
    for (const model::Control& c : p.controls) {
        switch (c.kind()) {
            case model::ControlKind::Table: f.inline_table |= c.table()->common.treat_as_char; break;
            case model::ControlKind::Shape: set_in_line(c.shape()->common(), c.shape()->caption()); break;
            case model::ControlKind::Picture: {
                const model::Picture& pic = *c.picture();
                set_in_line(pic.common, pic.caption ? &*pic.caption : nullptr);
                break;
            }
            case model::ControlKind::Equation: set_in_line(c.equation()->common, nullptr); break;
            case model::ControlKind::FormObject:
            case model::ControlKind::Dutmal:
            case model::ControlKind::CharOverlap: f.grows = f.unsized = true; break;
            default: break;
        }
    }
    // Segments lower than the tallest character were not laid out for this
    // text (a line is at least as high as its characters' size). Where the
    // paragraph mixes sizes, a line of small characters alone is lower than
    // the tallest: each line then counts its own characters.
    f.laid_out = !f.inline_table && !p.line_segs.empty();
    f.lines_laid_out = f.laid_out;
    for (size_t k = 0; k < p.line_segs.size(); ++k) {
        const model::LineSeg& s = p.line_segs[k];
        f.laid_out &= s.line_height >= f.text_height && s.text_height >= 1;
        f.one_row &= s.vertical_pos == p.line_segs.front().vertical_pos;
        if (!f.lines_laid_out || f.smallest >= f.text_height) continue;
        const uint32_t end = k + 1 < p.line_segs.size() ? p.line_segs[k + 1].text_start : UINT32_MAX;
        f.lines_laid_out = s.line_height >= tallest_between(di, p, s.text_start, end) && s.text_height >= 1;
    }
    f.lines_laid_out &= f.laid_out || f.smallest < f.text_height;
    return f;
}

}  // namespace

bool single_stored_line(const HwpToWordContext& ctx, const model::HwpParagraph& p) {
    if (p.para_shape_id >= ctx.hwp.doc_info.para_shapes.size()) return false;
    const LineFacts f = line_facts(ctx.hwp.doc_info, p);
    return f.laid_out && f.one_row;
}

std::optional<int32_t> exact_text_pitch(const HwpToWordContext& ctx, const model::HwpParagraph& p) {
    if (p.para_shape_id >= ctx.hwp.doc_info.para_shapes.size()) return std::nullopt;
    const LineFacts f = line_facts(ctx.hwp.doc_info, p);
    // As apply_paragraph_line_spacing sets them: lines of characters of
    // several sizes at one pitch count when each is as high as its own.
    if (!(f.laid_out || f.lines_laid_out) || f.grows || f.unsized || f.inline_table) return std::nullopt;
    return uniform_line_pitch(p, f.text_height);
}

bool single_text_line(const HwpToWordContext& ctx, const model::HwpParagraph& p) {
    if (p.para_shape_id >= ctx.hwp.doc_info.para_shapes.size() || p.line_segs.size() != 1) return false;
    const LineFacts f = line_facts(ctx.hwp.doc_info, p);
    return f.laid_out && !f.grows;
}

void apply_paragraph_line_spacing(const HwpToWordContext& ctx, const model::HwpParagraph& p, doc::ParaProps& props,
                                  bool in_cell) {
    const model::DocInfo& di = ctx.hwp.doc_info;
    if (p.para_shape_id >= di.para_shapes.size()) return;
    const LineFacts f = line_facts(di, p);
    const int32_t text_height = f.text_height;
    const int32_t smallest = f.smallest;
    const bool grows = f.grows;
    const int64_t tallest = f.tallest;
    const bool unsized = f.unsized;
    const bool laid_out = f.laid_out;
    const bool one_row = f.one_row;
    const bool page_foot = !in_cell && ctx.page_foot_lines.contains(&p);
    if (laid_out && one_row && (grows || in_cell || page_foot)) {
        // A word processor gives the room a line has above its content to
        // the space over it, where HWP sets the spacing below the line: the
        // spacing of a paragraph's only line follows the paragraph. In a
        // cell this keeps every line where HWP sets it, and the spacing
        // after the cell's last paragraph, which HWP does not count, goes
        // with the other spacing outside the cell's text. The line that ends
        // a page HWP fills to its foot keeps its spacing below as space
        // after too, which a word processor lets pass the page foot.
        // A line laid out around objects that fit in it keeps its height
        // exactly, as the text beside them sits on it. A line of a cell
        // keeps its whole height where a negative spacing would draw the
        // next one over it (the cell's last line does not count it).
        const model::LineSeg& s = p.line_segs.front();
        const int32_t height = std::max(s.line_height + (in_cell ? 0 : std::min(s.line_spacing, 0)), 1);
        const bool fits = !unsized && tallest < height;
        props.line_spacing = doc::LineSpacing{fits ? doc::LineSpacing::Rule::Exactly : doc::LineSpacing::Rule::AtLeast,
                                              static_cast<float>(height) / 100.0f};
        props.space_after = props.space_after.value_or(0.0f) + static_cast<float>(std::max(s.line_spacing, 0)) / 100.0f;
        return;
    }
    // Lines set closer than their stored height (a negative spacing) keep
    // their pitch too where it still holds their characters' size: the
    // stored height is the face's line, taller than the characters.
    // So do lines of characters of several sizes that stand at one pitch,
    // each as high as its own characters (a smallest pitch over the taller
    // ones, or a fixed one).
    if (laid_out || f.lines_laid_out)
        if (const std::optional<int32_t> h = uniform_line_pitch(p, text_height)) {
            props.line_spacing = doc::LineSpacing{grows ? doc::LineSpacing::Rule::AtLeast : doc::LineSpacing::Rule::Exactly,
                                                  static_cast<float>(*h) / 100.0f};
            return;
        }
    const model::ParaShape& ps = di.para_shapes[p.para_shape_id];
    // A percentage over characters of several sizes sets each line at its
    // own tallest character's size times the percentage: no one pitch in
    // points holds that, and a least pitch would come back as a minimum
    // that lines of taller characters do not grow past by the percentage.
    // The multiple of lines says it and comes back as the percentage.
    if (ps.line_spacing_type == model::LineSpacingType::Percent && smallest < text_height && !grows &&
        ps.line_spacing > 0) {
        props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, static_cast<float>(ps.line_spacing) / 100.0f};
        return;
    }
    // Lines of different heights (characters of several sizes): one exact
    // pitch would set every line at the tallest one's. The lowest pitch
    // the lines were laid out at, or that the smallest characters take, is
    // the least, and lines of taller characters grow with them.
    if (laid_out && p.line_segs.size() > 1) {
        int64_t lowest = INT64_MAX;
        for (const model::LineSeg& s : p.line_segs) lowest = std::min<int64_t>(lowest, int64_t{s.line_height} + s.line_spacing);
        if (lowest > 0) {
            props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::AtLeast, static_cast<float>(lowest) / 100.0f};
            return;
        }
    }
    if (smallest < text_height && ps.line_spacing_type != model::LineSpacingType::Fixed) {
        doc::LineSpacing least = line_spacing_for_text(ps, smallest, true);
        if (least.rule == doc::LineSpacing::Rule::AtLeast) {
            props.line_spacing = least;
            return;
        }
    }
    props.line_spacing = line_spacing_for_text(ps, text_height, grows);
}

std::expected<std::vector<model::TabItem>, std::string> tab_stops_to_hwp(const std::vector<doc::TabStop>& stops) {
    std::vector<model::TabItem> out;
    for (const doc::TabStop& s : stops) {
        if (s.align == doc::TabAlign::Clear) continue;
        if (!std::isfinite(s.pos) || s.pos < 0.0f || s.pos > 21474800.0f) return fail("INVALID_DIMENSION");
        model::TabItem item;
        switch (s.align) {
            case doc::TabAlign::Left: item.tab_type = 0; break;
            case doc::TabAlign::Center: item.tab_type = 2; break;
            case doc::TabAlign::Right: item.tab_type = 1; break;
            case doc::TabAlign::Decimal: item.tab_type = 3; break;
            default: return fail("TAB_ALIGNMENT_MAPPING");
        }
        switch (s.leader) {
            case doc::TabLeader::None: item.leader = 0; break;
            case doc::TabLeader::Dot: item.leader = 2; break;
            case doc::TabLeader::Hyphen: item.leader = 3; break;
            case doc::TabLeader::Underscore: item.leader = 1; break;
            default: return fail("TAB_LEADER_MAPPING");
        }
        // HWPUNIT rounded half away from zero, kept doubled and saturating
        // in the model's signed field.
        const double hwpunit = std::clamp(std::round(static_cast<double>(s.pos) * 100.0), 0.0, 4294967295.0);
        item.position = static_cast<int32_t>(std::min(hwpunit * 2.0, 2147483647.0));
        out.push_back(item);
    }
    return out;
}

}  // namespace mirn::hwp_to_word
