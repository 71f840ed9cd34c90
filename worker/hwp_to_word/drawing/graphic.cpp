// Drawing objects: the report items every drawing conversion records, the
// placement of floating objects, and the dispatch of drawing objects and
// pictures. Drawing objects and pictures are not carried into the word
// document yet: each is recorded as blocked, so the export refuses rather
// than delivering a document without them.

#include <algorithm>

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

void record_item(worker::ExportReport& report, std::string_view prefix, std::string_view kind,
                 std::string_view disposition, std::string_view reason) {
    std::string id(prefix);
    id += std::to_string(report.items.size());
    report.items.push_back({std::move(id), std::string(kind), std::string(disposition), std::string(reason)});
}

void record_drawing_item(worker::ExportReport& report, std::string_view kind, std::string_view disposition,
                         std::string_view reason) {
    record_item(report, "drawing/", kind, disposition, reason);
}

doc::Float float_from_object_attr(const model::CommonObjAttr& a) {
    doc::Float f;
    if (a.treat_as_char) {
        f.wrap = doc::WrapKind::Inline;
    } else {
        switch (a.text_wrap) {
            case model::TextWrap::Square: f.wrap = doc::WrapKind::Square; break;
            case model::TextWrap::Tight: f.wrap = doc::WrapKind::Tight; break;
            case model::TextWrap::Through: f.wrap = doc::WrapKind::Through; break;
            case model::TextWrap::TopAndBottom: f.wrap = doc::WrapKind::TopAndBottom; break;
            case model::TextWrap::BehindText: f.wrap = doc::WrapKind::BehindText; break;
            case model::TextWrap::InFrontOfText: f.wrap = doc::WrapKind::InFrontOfText; break;
        }
    }
    switch (a.horz_rel_to) {
        case model::HorzRelTo::Paper: f.h_rel = doc::RelativeFrom::Page; break;
        case model::HorzRelTo::Page: f.h_rel = doc::RelativeFrom::Margin; break;
        case model::HorzRelTo::Column: f.h_rel = doc::RelativeFrom::Column; break;
        case model::HorzRelTo::Para: f.h_rel = doc::RelativeFrom::Paragraph; break;
    }
    switch (a.vert_rel_to) {
        case model::VertRelTo::Paper: f.v_rel = doc::RelativeFrom::Page; break;
        case model::VertRelTo::Page: f.v_rel = doc::RelativeFrom::Margin; break;
        case model::VertRelTo::Para: f.v_rel = doc::RelativeFrom::Paragraph; break;
    }
    f.x = static_cast<float>(a.horizontal_offset) / 100.0f;
    f.y = static_cast<float>(a.vertical_offset) / 100.0f;
    const auto h = static_cast<uint8_t>(a.horz_align);
    const auto v = static_cast<uint8_t>(a.vert_align);
    if (h >= 1 && h <= 4) f.h_align = static_cast<doc::AnchorAlign>(h);
    if (v >= 1 && v <= 4) f.v_align = static_cast<doc::AnchorAlign>(v);
    // Outer margins left, right, top, bottom; a negative margin counts as 0.
    auto margin = [&](size_t i) { return static_cast<float>(std::max<int16_t>(static_cast<int16_t>(a.margins[i]), 0)) / 100.0f; };
    f.dist = std::max(margin(0), margin(1));
    f.dist_top = margin(2);
    f.dist_bottom = margin(3);
    f.z = static_cast<uint32_t>(std::max<int32_t>(a.z_order, 0));
    f.disallow_overlap = !a.allow_overlap;
    f.wrap_text = static_cast<doc::WrapTextSide>(std::min<uint8_t>(a.text_flow, 3));
    f.alt.text = a.description;
    return f;
}

Result<std::optional<doc::InlineObject>> convert_graphic_to_word(HwpToWordContext& ctx, const model::ShapeObject& shape) {
    switch (shape.kind()) {
        case model::ShapeKind::Picture: return convert_picture_to_word(ctx, *shape.get_if<model::Picture>());
        case model::ShapeKind::Group: record_drawing_item(ctx.report, "group", "blocked", "UNSUPPORTED_DRAWING"); break;
        case model::ShapeKind::Chart: record_drawing_item(ctx.report, "chart", "blocked", "UNSUPPORTED_DRAWING"); break;
        case model::ShapeKind::Ole: record_drawing_item(ctx.report, "ole", "blocked", "UNSUPPORTED_DRAWING"); break;
        default: record_drawing_item(ctx.report, "shape", "blocked", "UNSUPPORTED_DRAWING"); break;
    }
    return std::optional<doc::InlineObject>{};
}

Result<std::optional<doc::InlineObject>> convert_picture_to_word(HwpToWordContext& ctx, const model::Picture&) {
    record_drawing_item(ctx.report, "picture", "blocked", "UNSUPPORTED_PICTURE");
    return std::optional<doc::InlineObject>{};
}

}  // namespace mirn::hwp_to_word
