/*
 * Turns a word placement record and a size in points into the attribute record common to HWP
 * objects. Properties without a counterpart are refused first, and those refusals are recorded in
 * the report under the source id; lengths are converted next, and the record is filled last. The
 * frame helpers rely on carried_frame having run, because their default branches would otherwise
 * map an unsupported frame without complaint. An instance id is drawn from the shared context on
 * the way, so a call that gets that far changes the context even if it then fails.
 */
#include "worker/word_to_hwp/anchors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "renderer/pagination/model_access.h"
#include "word/doc/serialize.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/property_checks.h"

namespace mirn::word_to_hwp {

namespace {

// Placement keys this routine carries (or refuses by a reason of its own).
constexpr std::array<std::string_view, 19> kCarriedPlacementKeys = {
    "x",      "y",       "z",          "rot",        "alt",   "wrap",  "hRel",
    "vRel",   "dist",    "hAlign",     "vAlign",     "effect", "distTop", "wrapText",
    "distBottom", "disallowOverlap", "flipH", "flipV", "wrapPolygon"};

bool carried_frame(doc::RelativeFrom frame) {
    switch (frame) {
        case doc::RelativeFrom::Column:
        case doc::RelativeFrom::Margin:
        case doc::RelativeFrom::Page:
        case doc::RelativeFrom::Paragraph: return true;
        default: return false;
    }
}

// The names cross over: Word's margin frame is HWP's Page, the area inside the margins, and Word's
// page is HWP's Paper, the whole sheet. There is no vertical column frame, so Column joins
// Paragraph.
model::VertRelTo vertical_frame(doc::RelativeFrom frame) {
    switch (frame) {
        case doc::RelativeFrom::Margin: return model::VertRelTo::Page;
        case doc::RelativeFrom::Page: return model::VertRelTo::Paper;
        default: return model::VertRelTo::Para;  // column and paragraph
    }
}

// Column has a counterpart of its own here, so after the carried_frame check the default branch
// stands for Paragraph.
model::HorzRelTo horizontal_frame(doc::RelativeFrom frame) {
    switch (frame) {
        case doc::RelativeFrom::Column: return model::HorzRelTo::Column;
        case doc::RelativeFrom::Margin: return model::HorzRelTo::Page;
        case doc::RelativeFrom::Page: return model::HorzRelTo::Paper;
        default: return model::HorzRelTo::Para;
    }
}

// Without an alignment the object is placed by its offset, which Top makes count from the upper
// edge of the frame.
model::VertAlign vertical_align(const std::optional<doc::AnchorAlign>& a) {
    if (!a) return model::VertAlign::Top;
    switch (*a) {
        case doc::AnchorAlign::Start: return model::VertAlign::Top;
        case doc::AnchorAlign::Center: return model::VertAlign::Center;
        case doc::AnchorAlign::End: return model::VertAlign::Bottom;
        case doc::AnchorAlign::Inside: return model::VertAlign::Inside;
        case doc::AnchorAlign::Outside: return model::VertAlign::Outside;
    }
    return model::VertAlign::Top;
}

model::HorzAlign horizontal_align(const std::optional<doc::AnchorAlign>& a) {
    if (!a) return model::HorzAlign::Left;
    switch (*a) {
        case doc::AnchorAlign::Start: return model::HorzAlign::Left;
        case doc::AnchorAlign::Center: return model::HorzAlign::Center;
        case doc::AnchorAlign::End: return model::HorzAlign::Right;
        case doc::AnchorAlign::Inside: return model::HorzAlign::Inside;
        case doc::AnchorAlign::Outside: return model::HorzAlign::Outside;
    }
    return model::HorzAlign::Left;
}

// Inline has no wrap of its own in HWP and falls to Square; treat_as_char in the converted record
// is what marks the object as inline.
model::TextWrap text_wrap(doc::WrapKind wrap) {
    switch (wrap) {
        case doc::WrapKind::Tight: return model::TextWrap::Tight;
        case doc::WrapKind::Through: return model::TextWrap::Through;
        case doc::WrapKind::TopAndBottom: return model::TextWrap::TopAndBottom;
        case doc::WrapKind::BehindText: return model::TextWrap::BehindText;
        case doc::WrapKind::InFrontOfText: return model::TextWrap::InFrontOfText;
        default: return model::TextWrap::Square;  // inline and square
    }
}

}  // namespace

Result<model::CommonObjAttr> convert_drawing_anchor_to_hwp(WordToHwpContext& ctx, float width_pt, float height_pt,
                                                           const doc::Float& placement, std::string_view source_id,
                                                           bool offset_is_object) {
    // Built once and kept, as the default record is the same for each call.
    static const doc::Json kDefaultPlacement = doc::serialize_float(doc::Float{});
    // Runs on the serialized record, so a property later added to the serialized placement is
    // checked here too unless its key is put in kCarriedPlacementKeys.
    if (auto gate = check_json_props_mapped(ctx.report, doc::serialize_float(placement), kDefaultPlacement,
                                            kCarriedPlacementKeys, source_id);
        !gate)
        return std::unexpected(std::move(gate.error()));
    auto refuse = [&](std::string_view reason) { return fail(record_mapping_gap(ctx.report, source_id, "drawing", reason)); };
    if (!placement.alt.title.empty() || placement.alt.decorative) return refuse("DRAWING_ACCESSIBILITY_MAPPING");
    // 90.0 passes and 90.5 is refused. The finite test is needed for infinity, which equals its
    // own truncation. The angle is only checked here and is not written to the result.
    if (!std::isfinite(placement.rot) || std::trunc(placement.rot) != placement.rot)
        return refuse("FRACTIONAL_ROTATION_MAPPING");
    if (placement.wrap_polygon) return refuse("WRAP_POLYGON_MAPPING");
    if (!carried_frame(placement.h_rel)) return refuse("HORIZONTAL_ANCHOR_MAPPING");
    if (!carried_frame(placement.v_rel)) return refuse("VERTICAL_ANCHOR_MAPPING");

    // The finite test comes first because NaN makes both range comparisons false and would pass
    // them.
    if (!std::isfinite(width_pt) || width_pt < 0.0f || width_pt > kLengthLimitPt) return fail("INVALID_DIMENSION");
    // One point is 100 HWP units, so 72 pt gives 7,200. The value is widened to double before the
    // multiplication, and the clamp keeps the later cast to uint32_t within its range.
    const double width = std::clamp(round_half_away(static_cast<double>(width_pt) * 100.0), 0.0, 4294967295.0);
    const auto height = pt_to_hwpunit(height_pt);
    if (!height) return std::unexpected(height.error());
    const auto x = pt_to_signed_hwpunit(placement.x);
    if (!x) return std::unexpected(x.error());
    const auto y = pt_to_signed_hwpunit(placement.y);
    if (!y) return std::unexpected(y.error());
    const auto instance = take_object_id(ctx);
    if (!instance) return std::unexpected(instance.error());
    // Tested here so that the cast to int32_t further down cannot turn a large z-order negative.
    if (placement.z > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return fail("Z_ORDER_RANGE");

    const doc::Quad& effect = placement.effect;  // left, top, right, bottom
    // Effect extents and text distances are added in points and converted once, reordered to left,
    // right, top, bottom. With effect {1, 2, 3, 4}, dist 5, distTop 6 and distBottom 7 the sums
    // are 6, 8, 8 and 11.
    const float sums[4] = {effect[0] + placement.dist, placement.dist + effect[2],
                           placement.dist_top + effect[1], placement.dist_bottom + effect[3]};
    model::UMargins16 margins{};
    for (size_t k = 0; k < 4; ++k) {
        const auto m = pt_to_hwpunit_i16(sums[k]);
        if (!m) return std::unexpected(m.error());
        // A margin of -100 units is stored as 65,436, so a reader must cast the field back to a
        // signed 16-bit value.
        margins[k] = static_cast<uint16_t>(*m);  // the field holds the signed value's bits
    }

    model::CommonObjAttr c;
    c.treat_as_char = placement.wrap == doc::WrapKind::Inline;
    c.flow_with_text = true;
    c.allow_overlap = !placement.disallow_overlap;
    c.prevent_page_break = 0;
    c.vert_rel_to = vertical_frame(placement.v_rel);
    c.horz_rel_to = horizontal_frame(placement.h_rel);
    c.vert_align = vertical_align(placement.v_align);
    c.horz_align = horizontal_align(placement.h_align);
    c.vertical_offset = *y;
    c.horizontal_offset = *x;
    // Word's offset names where the object itself stands; set from the left,
    // HWP stands the object its left outer margin beyond the offset, so the
    // offset gives that margin back.
    c.margins = margins;
    // Inline objects stand in the line of text and keep their offset. left_set_margin reads the
    // record itself, so the frame, alignment and margins must be filled in before this point. With
    // an offset of 1,000 and a left margin of 283, the stored offset is 717.
    if (offset_is_object && !c.treat_as_char) {
        const int32_t left = drel::text::ir::left_set_margin(c);
        if (c.horizontal_offset < std::numeric_limits<int32_t>::min() + left) return fail("INVALID_DIMENSION");
        c.horizontal_offset -= left;
    }
    c.width = static_cast<uint32_t>(width);
    c.height = *height;
    // Absolute makes width and height plain lengths and not shares of the page or column.
    c.width_rel_to = model::SizeRelTo::Absolute;
    c.height_rel_to = model::SizeRelTo::Absolute;
    c.z_order = static_cast<int32_t>(placement.z);
    c.instance_id = *instance;
    c.text_wrap = text_wrap(placement.wrap);
    // The enumerator's number is stored as it is, so renumbering the word enumeration would change
    // the output.
    c.text_flow = static_cast<uint8_t>(placement.wrap_text);
    c.description = placement.alt.text;
    return c;
}

}  // namespace mirn::word_to_hwp
