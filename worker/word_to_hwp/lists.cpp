/*
 * Turns a paragraph's num id and level into an HWP head by adding a Bullet or a Numbering to the
 * document's tables and returning its 1-based id. convert_list_level_to_hwp drives the work: it
 * looks in ctx.list_memo, finds the level's definition, and takes the layout from
 * list_level_head_metrics and the char shape from head_char_shape. A table entry is added only
 * after its checks have passed, and the memo is written after that, so a failed list leaves
 * neither behind. Since the memo answers first, the head size of the first successful call stays
 * in force for later ones.
 */
#include "worker/word_to_hwp/lists.h"

#include <cmath>

#include "base/utf.h"
#include "docx/styles/effective.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/runs.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

// Used for features HWP cannot show: the gap goes into the report and its code becomes the error.
// Plain fail calls in this code return a code without recording an item here.
std::unexpected<std::string> refuse_list(WordToHwpContext& ctx, std::string_view source_id, std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source_id, "list", reason));
}

std::optional<uint8_t> number_format_code(doc::NumFmt fmt) { return hwp_number_shape(fmt); }

// One Unicode scalar, or none.
std::optional<char32_t> single_char(std::string_view text) {
    const std::u32string chars = drel::base::utf8_to_utf32(text);
    // Empty text fails here as well as longer text; a letter followed by a combining mark counts
    // as two scalars.
    if (chars.size() != 1) return std::nullopt;
    return chars.front();
}

// A head char shape id past every char shape: the head is drawn in the
// char shape of its paragraph's text.
constexpr uint32_t kParagraphCharShape = 0xFFFFFFFFu;

// The char shape of a number or bullet. A level that gives its label no
// run properties of its own shows it as the paragraph's text is shown (the
// paragraph mark's properties), so its head names no char shape and takes
// the paragraph's, rather than one of the document defaults.
Result<uint32_t> head_char_shape(WordToHwpContext& ctx, const doc::ListLevel& level, std::string_view source_id) {
    if (doc::char_props_is_default(level.run_props)) return kParagraphCharShape;
    return convert_run_properties_to_hwp(ctx, std::nullopt, level.run_props, source_id);
}

}  // namespace

std::optional<uint8_t> hwp_number_shape(doc::NumFmt format) {
    switch (format) {
        case doc::NumFmt::Decimal: return 0;
        case doc::NumFmt::DecimalEnclosedCircle: return 1;
        case doc::NumFmt::UpperRoman: return 2;
        case doc::NumFmt::LowerRoman: return 3;
        case doc::NumFmt::UpperLetter: return 4;
        case doc::NumFmt::LowerLetter: return 5;
        case doc::NumFmt::Ganada: return 8;
        case doc::NumFmt::Chosung: return 10;
        case doc::NumFmt::KoreanCounting: return 12;
        case doc::NumFmt::IdeographEnclosedCircle: return 14;
        case doc::NumFmt::IdeographTraditional: return 16;
        // Bullet ends here too, so a bullet level within a numbered instance makes the whole
        // numbering refused.
        default: return std::nullopt;
    }
}

namespace {

// The size a level's number is drawn at.
float level_font_size(WordToHwpContext& ctx, const doc::ListLevel& level, std::optional<float> head_size) {
    // The paragraph's size counts only under the same test by which head_char_shape picks the
    // paragraph's char shape, so the measured size and the drawn shape agree. A missing, zero,
    // negative or non-finite size falls back to the level's effective properties.
    if (head_size && std::isfinite(*head_size) && *head_size > 0.0f && doc::char_props_is_default(level.run_props))
        return *head_size;
    return tressel::docx::effective_run_props(ctx.word.styles, std::nullopt, nullptr, level.run_props).size;
}

}  // namespace

float list_level_box_lead(WordToHwpContext& ctx, const doc::ListLevel& level, std::optional<float> head_size) {
    // Only a tab suffix uses a box as wide as the font size. At 10 pt the lead is 5 for a centred
    // number and 10 for a right-aligned one.
    if (level.suffix != doc::ListSuffix::Tab) return 0.0f;
    const float size = level_font_size(ctx, level, head_size);
    if (!std::isfinite(size)) return 0.0f;
    switch (level.justification) {
        case doc::Justification::Center: return size / 2.0f;
        case doc::Justification::Right: return size;
        default: return 0.0f;
    }
}

Result<HeadMetrics> list_level_head_metrics(WordToHwpContext& ctx, const doc::ListLevel& level,
                                            std::string_view source_id, std::optional<float> head_size) {
    if (!std::isfinite(level.indent_left) || !std::isfinite(level.hanging) || level.hanging < 0.0f)
        return refuse_list(ctx, source_id, "INVALID_LIST_METRIC");
    // The enum's numeric value becomes the low two bits of attr, so reordering doc::Justification
    // would change the alignment written.
    const auto align = static_cast<uint32_t>(level.justification);
    if (align > 2) return refuse_list(ctx, source_id, "LIST_ALIGNMENT_MAPPING");
    // A tab stop is accepted only within 0.01 pt of the left indent: with an indent of 36 pt,
    // 36.005 passes and 36.5 is refused. The negated comparison also rejects a difference that is
    // NaN.
    if (level.tab_pos && (!std::isfinite(*level.tab_pos) || !(std::fabs(*level.tab_pos - level.indent_left) <= 0.01f)))
        return refuse_list(ctx, source_id, "LIST_TAB_MAPPING");
    if (level.suffix == doc::ListSuffix::Tab) {
        // The box starts list_level_box_lead before the indent and the text
        // at the hanging indent after it.
        const float d =
            level.hanging - level_font_size(ctx, level, head_size) + list_level_box_lead(ctx, level, head_size);
        // With an 18 pt hanging indent and a 10 pt size, the offset is 800 for a left-aligned
        // number, 1300 for a centred one and 1800 for a right-aligned one. It goes negative when
        // the size exceeds the hanging indent plus the lead. Limits and codes match
        // pt_to_hwpunit_i16.
        if (!std::isfinite(d) || std::fabs(d) > kLengthLimitPt) return fail("INVALID_DIMENSION");
        const double offset = std::clamp(round_half_away(static_cast<double>(d) * 100.0), -2147483648.0, 2147483647.0);
        if (offset < -32768.0 || offset > 32767.0) return fail("DIMENSION_RANGE");
        return HeadMetrics{align | 0x10u, static_cast<int16_t>(offset), 0};
    }
    // A number's space goes into its level text; a bullet has none, and
    // the space after it is HWP's usual gap of half its size.
    if (level.fmt == doc::NumFmt::Bullet && level.suffix == doc::ListSuffix::Space)
        return HeadMetrics{align | 0x4u, 50, 0};
    return HeadMetrics{align | 0x14u, 0, 0};
}

Result<ListHead> convert_list_level_to_hwp(WordToHwpContext& ctx, uint32_t num_id, uint8_t level,
                                           std::string_view source_id, std::optional<float> head_size) {
    // A repeated level returns its earlier head, so it adds no second table entry. Failures are
    // not stored, and a refused level is worked through again on the next call.
    if (const auto it = ctx.list_memo.find({num_id, level}); it != ctx.list_memo.end()) return it->second;
    // The HWP numbering built below has seven levels, 0 to 6.
    if (level > 6) return refuse_list(ctx, source_id, "LIST_LEVEL_RANGE");
    const doc::WordNumbering& numbering = ctx.word.numbering;
    const doc::ListLevel* def = doc::numbering_level(numbering, num_id, level);
    if (!def) return fail("MISSING_LIST_LEVEL");
    model::DocInfo& info = ctx.document.doc_info;

    if (def->fmt == doc::NumFmt::Bullet) {
        if (def->text.empty()) return fail("EMPTY_BULLET");
        const auto ch = single_char(def->text);
        // Picture bullets and labels of several characters are refused, since a Bullet here holds
        // one character.
        if (!ch || def->pic_bullet_id) return refuse_list(ctx, source_id, "BULLET_MAPPING");
        const auto char_shape = head_char_shape(ctx, *def, source_id);
        if (!char_shape) return std::unexpected(char_shape.error());
        const auto metrics = list_level_head_metrics(ctx, *def, source_id, head_size);
        if (!metrics) return std::unexpected(metrics.error());
        // The id is taken before the push: with two bullets present the new one is 3. If the count
        // is refused, the table is still unchanged.
        const auto id = count_to_u16(info.bullets.size() + 1);
        if (!id) return std::unexpected(id.error());
        model::Bullet bullet;
        bullet.bullet_char = *ch;
        bullet.attr = metrics->attr;
        bullet.char_shape_id = *char_shape;
        bullet.text_offset = metrics->text_offset;
        bullet.width_adjust = metrics->width_adjust;
        info.bullets.push_back(bullet);
        info.bullet_count = static_cast<uint32_t>(info.bullets.size());
        const ListHead head{model::HeadType::Bullet, *id};
        ctx.list_memo[{num_id, level}] = head;
        return head;
    }

    // Every numbered level of an instance shares its numbering.
    for (auto it = ctx.list_memo.lower_bound({num_id, 0}); it != ctx.list_memo.end() && it->first.first == num_id; ++it)
        if (it->second.type == model::HeadType::Number) {
            // The map is ordered by num id, then level, so the scan meets only this instance's
            // entries and passes over its bullets. If level 0 made numbering 2, level 3 gets
            // numbering 2 as well, and storing it here spares the next scan.
            ctx.list_memo[{num_id, level}] = it->second;
            return it->second;
        }

    const doc::NumInstance* instance = nullptr;
    for (const auto& n : numbering.nums)
        if (n.id == num_id) {
            instance = &n;
            break;
        }
    model::Numbering out;
    out.start_number = 1;
    // All seven levels are built at once, whichever one was asked for, because later levels reuse
    // this numbering. One unmappable level therefore refuses the list even if no paragraph uses
    // that level.
    for (uint8_t i = 0; i < 7; ++i) {
        const doc::ListLevel* l = doc::numbering_level(numbering, num_id, i);
        // An undefined level keeps the default head, format and start number of model::Numbering.
        if (!l) continue;
        // Refused here are picture bullets, legal-style numbering, levels that do not restart and
        // levels with a restart level of their own.
        if (l->pic_bullet_id || l->is_legal || !l->restart || l->restart_level)
            return refuse_list(ctx, source_id, "LIST_RESTART_MAPPING");
        const auto code = number_format_code(l->fmt);
        if (!code) return refuse_list(ctx, source_id, "LIST_NUMBER_FORMAT_MAPPING");
        const auto metrics = list_level_head_metrics(ctx, *l, source_id, head_size);
        if (!metrics) return std::unexpected(metrics.error());
        const auto char_shape = head_char_shape(ctx, *l, source_id);
        if (!char_shape) return std::unexpected(char_shape.error());
        model::ParaHead& head = out.heads[i];
        // The number shape sits above the five low bits that the metrics use: attr 0x10 with shape
        // 2 gives 0x50.
        head.attr = metrics->attr | (uint32_t{*code} << 5);
        head.char_shape_id = *char_shape;
        head.text_offset = metrics->text_offset;
        head.width_adjust = metrics->width_adjust;
        head.number_format = *code;
        std::string text = l->text;
        // Level references change their marker, so "%1.%2" becomes "^1.^2". A space suffix is then
        // added to the text itself, since the metrics leave no gap for it: "%1." ends up as "^1.
        // ".
        for (char& c : text)
            if (c == '%') c = '^';
        if (l->suffix == doc::ListSuffix::Space) text += ' ';
        out.level_formats[i] = std::move(text);
        // The level's own start holds unless the instance overrides it, and the first override for
        // the level wins: a start of 1 with an override of 5 gives 5.
        uint32_t start = l->start;
        if (instance)
            for (const auto& o : instance->start_overrides)
                if (o.level == i) {
                    start = o.start;
                    break;
                }
        out.level_start_numbers[i] = start;
    }
    const auto id = count_to_u16(info.numberings.size() + 1);
    if (!id) return std::unexpected(id.error());
    // The numbering is moved into the table only now, after every level has converted, so a
    // refusal in the loop adds none.
    info.numberings.push_back(std::move(out));
    const ListHead head{model::HeadType::Number, *id};
    // Only the requested level is stored; the others find this numbering through the scan above.
    ctx.list_memo[{num_id, level}] = head;
    return head;
}

}  // namespace mirn::word_to_hwp
