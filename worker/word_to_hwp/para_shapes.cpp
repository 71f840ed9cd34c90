#include "worker/word_to_hwp/para_shapes.h"

#include <array>
#include <cmath>
#include <vector>

#include "docx/styles/effective.h"
#include "worker/hwp_to_word/hwp_to_word.h"
#include "worker/word_to_hwp/borders.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/lists.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/property_checks.h"
#include "worker/word_to_hwp/records.h"
#include "worker/word_to_hwp/runs.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

constexpr std::array<std::string_view, 23> kCarriedParaKeys = {
    "style",       "align",       "textAlignment", "indentLeft",  "indentRight",  "indentFirst",
    "spaceBefore", "spaceAfter",  "lineSpacing",   "keepNext",    "keepLines",    "pageBreakBefore",
    "widowControl", "outlineLevel", "numbering",   "tabs",        "shading",      "borders",
    "wordWrap",    "kinsoku",     "autoSpaceDE",   "autoSpaceDN", "snapToGrid"};

std::unexpected<std::string> refuse_paragraph(WordToHwpContext& ctx, std::string_view source_id,
                                              std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source_id, "paragraph", reason));
}

model::Alignment alignment_of(doc::Justification j) {
    switch (j) {
        case doc::Justification::Center: return model::Alignment::Center;
        case doc::Justification::Right: return model::Alignment::Right;
        case doc::Justification::Justify: return model::Alignment::Justify;
        case doc::Justification::Distribute: return model::Alignment::Distribute;
        default: return model::Alignment::Left;
    }
}

// Twice the point value in HWPUNIT, the model's unit for paragraph lengths.
Result<int32_t> doubled(float pt) { return pt_to_signed_hwpunit(pt * 2.0f); }

bool sets_left(const doc::ParaProps& p) { return p.indent_left || (p.indent_left_chars && *p.indent_left_chars != 0); }
bool sets_first(const doc::ParaProps& p) {
    return p.indent_first || (p.indent_first_chars && *p.indent_first_chars != 0);
}

}  // namespace

StyleIndents style_numbering_indents(const tressel::docx::WordStyleSheet& sheet, std::string_view style_id) {
    // The chain, most derived first, bounded against loops.
    std::vector<const tressel::docx::WordStyle*> chain;
    const tressel::docx::WordStyle* s = sheet.find(style_id);
    while (s && chain.size() < 256) {
        if (std::ranges::find(chain, s) != chain.end()) break;
        chain.push_back(s);
        s = s->based_on ? sheet.find(*s->based_on) : nullptr;
    }
    size_t numbered = chain.size();
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i]->para->numbering) {
            numbered = i;
            break;
        }
    StyleIndents out;
    if (numbered == chain.size()) return out;
    for (size_t i = 0; i <= numbered; ++i) {
        out.left = out.left || sets_left(chain[i]->para);
        out.first = out.first || sets_first(chain[i]->para);
    }
    return out;
}

Result<uint16_t> convert_paragraph_properties_to_hwp(WordToHwpContext& ctx, const doc::ParaProps& props,
                                                     std::string_view source_id, std::optional<TextSizes> text,
                                                     std::optional<float> head_size) {
    // 1-2.
    if (auto checked = check_para_props_mapped(ctx.report, props, kCarriedParaKeys, source_id); !checked)
        return std::unexpected(std::move(checked.error()));
    for (const auto& v : {props.indent_left, props.indent_right, props.indent_first, props.space_before,
                          props.space_after})
        if (v && !std::isfinite(*v)) return fail("INVALID_PARAGRAPH_METRIC");

    // 3-4.
    const doc::ParaProps* table_para = ctx.cell_context ? &ctx.cell_context->paragraph : nullptr;
    tressel::docx::EffectiveParaProps e = tressel::docx::effective_paragraph_props(ctx.word.styles, props, table_para);
    if (e.bidi || e.frame || e.drop_cap != 0 || e.mirror_indents || e.space_before_lines != 0 ||
        e.space_after_lines != 0 || e.indent_left_chars != 0 || e.indent_right_chars != 0 ||
        e.indent_first_chars != 0 || e.contextual_spacing)
        return refuse_paragraph(ctx, source_id, "PARAGRAPH_PROPERTY_MAPPING");

    // 5: list indents.
    bool numbered = false;
    if (e.numbering) {
        const doc::ListLevel* level = doc::numbering_level(ctx.word.numbering, e.numbering->num, e.numbering->level);
        if (!level) return fail("MISSING_LIST_LEVEL");
        StyleIndents style;
        if (!props.numbering) style = style_numbering_indents(ctx.word.styles, props.style ? *props.style : "Normal");
        if (!props.indent_left && !style.left) e.indent_left = level->indent_left;
        if (!props.indent_first && !style.first) e.indent_first = -level->hanging;
        // The head box starts where the first line does: before the indent
        // for a centred or right-aligned number.
        e.indent_first -= list_level_box_lead(ctx, *level, head_size);
        numbered = true;
    }

    // 6: line spacing; lengths in the model's doubled unit.
    model::ParaShape shape;
    Result<int32_t> spacing = 0;
    switch (e.line_spacing.rule) {
        case doc::LineSpacing::Rule::Multiple:
            spacing = pt_to_signed_hwpunit(e.line_spacing.value);
            shape.line_spacing_type = model::LineSpacingType::Percent;
            break;
        case doc::LineSpacing::Rule::AtLeast:
            // A least pitch between the paragraph's smallest and tallest
            // characters' sizes holds the lines of the smallest ones; the
            // lines of the taller ones grow past their size by the room
            // their face sets between lines. A gap below each line keeps
            // both, where a minimum would set those lines at their bare
            // size. (Our HWP to DOCX direction writes such a gap so.)
            // Drawings set in the line taller than such a pitch grow
            // their lines past it; HWP adds a percentage of the text's size
            // below such a line too, which is how our HWP to DOCX direction
            // writes a percentage over lines that hold them.
            if (text && text->smallest > 0.0f && text->smallest < e.line_spacing.value &&
                e.line_spacing.value < text->tallest_object) {
                spacing = static_cast<int32_t>(std::lround(e.line_spacing.value / text->smallest * 100.0f));
                shape.line_spacing_type = model::LineSpacingType::Percent;
                break;
            }
            if (text && text->tallest_object <= 0.0f && text->smallest < e.line_spacing.value &&
                e.line_spacing.value < text->tallest) {
                spacing = doubled(e.line_spacing.value - text->smallest);
                shape.line_spacing_type = model::LineSpacingType::SpaceOnly;
                break;
            }
            spacing = doubled(e.line_spacing.value);
            shape.line_spacing_type = model::LineSpacingType::Minimum;
            break;
        case doc::LineSpacing::Rule::Exactly:
            spacing = doubled(e.line_spacing.value);
            shape.line_spacing_type = model::LineSpacingType::Fixed;
            break;
    }
    if (!spacing) return std::unexpected(spacing.error());

    // 7: tab definition.
    const auto tabs = mirn::hwp_to_word::tab_stops_to_hwp(e.tabs);
    if (!tabs) return std::unexpected(tabs.error());
    const auto tab_def = intern_tab_def(ctx, *tabs);
    if (!tab_def) return std::unexpected(tab_def.error());

    // 8: border fill. Word draws neighbouring paragraphs of the same borders
    // as one box, without the sides between them; HWP draws one box over
    // neighbours that connect their borders and share a border fill. So a
    // bordered paragraph takes the fill of the bordered paragraph before it
    // when their borders and shading are alike, and connects.
    const bool bordered = has_border_line(e.borders);
    Result<uint16_t> border_fill = 0;
    if (bordered && ctx.last_bordered_fill && ctx.last_bordered_fill->borders == *e.borders &&
        ctx.last_bordered_fill->shading == e.shading) {
        border_fill = ctx.last_bordered_fill->id;
    } else {
        border_fill = convert_borders_to_hwp(ctx, e.borders, e.shading, source_id);
        if (!border_fill) return std::unexpected(border_fill.error());
        if (bordered) ctx.last_bordered_fill = WordToHwpContext::BorderedParagraphFill{*e.borders, e.shading, *border_fill};
    }

    // 9: margins and spacings. A hanging first line (a negative first-line
    // indent) starts left of the other lines, at the left indent less the
    // hanging; HWP keeps the first line at the left margin and moves the
    // others right by the indent, so the margin is where the first line
    // starts.
    const float left = e.indent_first < 0.0f ? e.indent_left + e.indent_first : e.indent_left;
    const std::array<float, 5> lengths = {left, e.indent_right, e.indent_first, e.space_before, e.space_after};
    std::array<int32_t, 5> values{};
    for (size_t i = 0; i < lengths.size(); ++i) {
        const auto v = doubled(lengths[i]);
        if (!v) return std::unexpected(v.error());
        values[i] = *v;
    }
    // 10.
    if (*spacing < 0) return fail("NEGATIVE_LINE_SPACING");

    // 11.
    shape.alignment = alignment_of(e.align);
    // Bit 7: Hangul may break between any two syllables, HWP's usual unit
    // (written to HWPX as breakNonLatinWord KEEP_WORD). A word file has no
    // setting for it: its word wrap is the Latin unit, kept in the text below.
    uint32_t attr1 = 0x80;
    if (e.snap_to_grid) attr1 |= 1u << 8;
    if (e.widow_control) attr1 |= 1u << 16;
    if (e.keep_next) attr1 |= 1u << 17;
    if (e.keep_lines) attr1 |= 1u << 18;
    if (e.page_break_before) attr1 |= 1u << 19;
    if (bordered) attr1 |= 1u << 28;
    shape.attr2 = (e.auto_space_de ? 1u << 4 : 0u) | (e.auto_space_dn ? 1u << 5 : 0u);
    shape.margin_left = values[0];
    shape.margin_right = values[1];
    shape.indent = values[2];
    shape.spacing_before = values[3];
    shape.spacing_after = values[4];
    shape.line_spacing = *spacing;
    shape.line_spacing2 = static_cast<uint32_t>(*spacing);
    shape.tab_def_id = *tab_def;
    shape.border_fill_id = *border_fill;
    shape.break_latin_word_text = e.word_wrap ? "KEEP_WORD" : "BREAK_WORD";

    // 12: vertical text alignment.
    if (e.text_alignment) {
        const std::string& t = *e.text_alignment;
        uint32_t v = 0;
        if (t == "top") v = 1;
        else if (t == "center") v = 2;
        else if (t == "bottom") v = 3;
        else if (t != "baseline" && t != "auto") return refuse_paragraph(ctx, source_id, "TEXT_ALIGNMENT_MAPPING");
        attr1 |= v << 20;
    }

    // 13: head.
    if (numbered) {
        const auto head = convert_list_level_to_hwp(ctx, e.numbering->num, e.numbering->level, source_id, head_size);
        if (!head) return std::unexpected(head.error());
        shape.head_type = head->type;
        shape.num_id = head->id;
        shape.level = e.numbering->level;
    } else if (e.outline_level) {
        if (*e.outline_level >= 7) return refuse_paragraph(ctx, source_id, "OUTLINE_LEVEL_RANGE");
        if (!ctx.outline_numbering_id) {
            const auto id = count_to_u16(ctx.document.doc_info.numberings.size() + 1);
            if (!id) return std::unexpected(id.error());
            model::Numbering outline;
            outline.start_number = 1;
            ctx.document.doc_info.numberings.push_back(std::move(outline));
            ctx.outline_numbering_id = *id;
        }
        shape.head_type = model::HeadType::Outline;
        shape.level = *e.outline_level;
        shape.num_id = *ctx.outline_numbering_id;
        ctx.report.items.push_back({std::string(source_id), "heading", "native", "NATIVE_UNNUMBERED_OUTLINE"});
    }
    shape.attr1 = attr1;
    shape.attr1 = model::compose_para_shape_attr1(shape);

    // 14.
    return intern_para_shape(ctx, shape);
}

Result<uint8_t> convert_style_to_hwp(WordToHwpContext& ctx, std::string_view style_id, std::string_view source_id) {
    if (const auto it = ctx.style_memo.find(style_id); it != ctx.style_memo.end()) return it->second;
    auto& styles = ctx.document.doc_info.styles;
    if (styles.size() > 255) return fail("STYLE_LIMIT");
    const auto [para, run] = tressel::docx::paragraph_style_props(ctx.word.styles, style_id);

    // The style's own formatting, outside any table.
    std::optional<CellContext> cell = std::move(ctx.cell_context);
    ctx.cell_context.reset();
    auto para_shape = convert_paragraph_properties_to_hwp(ctx, para, source_id);
    Result<uint32_t> char_shape = 0u;
    if (para_shape) char_shape = convert_run_properties_to_hwp(ctx, std::nullopt, run, source_id);
    ctx.cell_context = std::move(cell);
    if (!para_shape) return std::unexpected(std::move(para_shape.error()));
    if (!char_shape) return std::unexpected(std::move(char_shape.error()));

    const tressel::docx::WordStyle* word_style = ctx.word.styles.find(style_id);
    model::Style style;
    style.name = word_style ? word_style->name : std::string(style_id);
    style.english_name = std::string(style_id);
    const std::optional<std::string> next = word_style ? word_style->next : std::nullopt;
    const bool inherited = word_style && word_style->based_on.has_value();
    style.lang_id = 0x412;
    if (run.lang) {
        if (*run.lang == "en-US") style.lang_id = 0x409;
        else if (*run.lang == "ja-JP") style.lang_id = 0x411;
        else if (*run.lang == "zh-CN") style.lang_id = 0x804;
    }
    if (*char_shape > UINT16_MAX) return fail("STYLE_LIMIT");
    style.para_shape_id = *para_shape;
    style.char_shape_id = static_cast<uint16_t>(*char_shape);
    style.kind = 0;
    const auto index = static_cast<uint8_t>(styles.size());
    style.next_style_id = index;
    styles.push_back(std::move(style));
    ctx.style_memo.emplace(std::string(style_id), index);

    if (next) {
        const auto next_index = convert_style_to_hwp(ctx, *next, source_id);
        if (!next_index) return std::unexpected(next_index.error());
        if (*next_index >= ctx.document.doc_info.styles.size()) return fail("INVALID_STYLE_ID");
        ctx.document.doc_info.styles[index].next_style_id = *next_index;
    }
    if (inherited)
        ctx.report.items.push_back(
            {"style/" + std::string(style_id), "style", "native-decomposed", "RESOLVED_STYLE_INHERITANCE"});
    return index;
}

Result<model::HwpParagraph> empty_hwp_paragraph(WordToHwpContext& ctx) { return empty_hwp_paragraph(ctx, {}); }

Result<model::HwpParagraph> empty_hwp_paragraph(WordToHwpContext& ctx, const doc::ParaProps& props) {
    const auto char_shape = convert_run_properties_to_hwp(ctx, std::nullopt, doc::CharProps{}, "empty");
    if (!char_shape) return std::unexpected(char_shape.error());
    const auto para_shape = convert_paragraph_properties_to_hwp(ctx, props, "empty");
    if (!para_shape) return std::unexpected(para_shape.error());
    model::HwpParagraph p = model::HwpParagraph::new_empty();
    p.line_segs.clear();
    p.char_shapes = {model::CharShapeRef{0, *char_shape}};
    p.para_shape_id = *para_shape;
    p.style_id = 0;
    return p;
}

}  // namespace mirn::word_to_hwp
