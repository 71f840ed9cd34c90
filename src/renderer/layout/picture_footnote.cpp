/*
 * Places pictures, drawing shapes, their captions and note marks in the render tree. Stored sizes
 * and offsets are converted to pixels, a position is chosen from the reference area the object
 * names, and nodes are appended to the parent, with borders and captions following their object.
 * Captions are measured through one function both when room is reserved and when they are drawn,
 * so the two agree. Caption text is composed, given its number and then passed to the paragraph
 * layout, each paragraph starting at the y the one before returned. The order of a parent's
 * children matters: objects behind the text are rotated to the front after they are appended.
 */
#include "renderer/layout/picture_footnote.h"

#include <algorithm>

#include "base/utf.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/shape_layout/shape_layout.h"
#include "renderer/layout/table_layout_internal.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/number_formats.h"

namespace drel::shape {

using model::TextWrap;

namespace {

// Share of the free width that goes to the left of an object. With 40 px free, centered gives 20
// and right gives 40; an object wider than its area has its free width clamped to 0 and starts at
// the left edge.
double align_share(uint8_t alignment, double free) {
    free = std::max(free, 0.0);
    if (alignment == kAlignCenter || alignment == kAlignDistribute) return free * 0.5;
    if (alignment == kAlignRight) return free;
    return 0.0;
}

// Stored attribute bit 2: the object takes part in the line spacing.
bool affects_line_spacing(const model::CommonObjAttr& c) { return (c.attr >> 2) & 1u; }

// The offset moves right or down from the near edge and the center, but inward from the far edge.
// With base 100, extent 400, size 50 and offset 10, the results are 110 near, 285 centered and 440
// far.
double place_along(double base, double extent, double size, double offset, bool center, bool far) {
    if (center) return base + (extent - size) * 0.5 + offset;
    if (far) return base + extent - size - offset;
    return base + offset;
}

bool h_center(model::HorzAlign a) { return a == model::HorzAlign::Center; }
// Outside is taken as the far edge here and in v_far, with no regard to which side of a spread the
// page is on. An alignment that is neither center nor far is set from the near edge.
bool h_far(model::HorzAlign a) { return a == model::HorzAlign::Right || a == model::HorzAlign::Outside; }
bool v_center(model::VertAlign a) { return a == model::VertAlign::Center; }
bool v_far(model::VertAlign a) { return a == model::VertAlign::Bottom || a == model::VertAlign::Outside; }

// The root node's box stands for the paper, and callers pair this extent with a base of 0.
double page_width(const RenderTree& tree) { return tree.root.bbox.width; }
double page_height(const RenderTree& tree) { return tree.root.bbox.height; }

// Moves the children appended from `from` on to the front, in their order.
void move_to_front(RenderNode& parent, size_t from) {
    // Nothing was appended when from reaches the end, and an iterator beyond the end must not be
    // formed. Otherwise children a, b, c with from = 2 become c, a, b.
    if (from >= parent.children.size()) return;
    std::rotate(parent.children.begin(), parent.children.begin() + static_cast<std::ptrdiff_t>(from),
                parent.children.end());
}

// Numbers outside 1 to 8, 0 included, give plain digits.
text::NumberFormatKind caption_number_kind(uint8_t format) {
    using K = text::NumberFormatKind;
    switch (format) {
        case 1: return K::CircledDigit;
        case 2: return K::RomanUpper;
        case 3: return K::RomanLower;
        case 4: return K::LatinUpper;
        case 5: return K::LatinLower;
        case 6: return K::HangulSyllable;
        case 7: return K::HangulNumeral;
        case 8: return K::HanjaNumeral;
        default: return K::Digit;
    }
}

}  // namespace

// Gathers what a picture node needs without placing it; callers supply the box. The node is made
// even when no embedded item matches the picture's id, and its data is then left unset.
layout::ImageNode picture_image_payload(const model::Picture& pic, std::span<const model::BinDataContent> bin_data,
                                        std::optional<uint64_t> section_index, std::optional<uint64_t> para_index,
                                        std::optional<uint64_t> control_index) {
    layout::ImageNode img;
    img.source = layout::SourceLocation{section_index, para_index, control_index};
    if (const auto* item = find_bin_item(bin_data, pic.bin_data_id))
        img.data = item->bin_data_shared_bytes_limited(kPictureByteLimit);
    const auto& [cl, ct, cr, cb] = pic.crop;
    // A crop is recorded when its rectangle has both width and height; otherwise the field stays
    // unset instead of holding an empty rectangle.
    if (cr > cl && cb > ct) img.crop = layout::ImageCrop{cl, ct, cr, cb};
    const int32_t ow = static_cast<int32_t>(pic.component.org_width), oh = static_cast<int32_t>(pic.component.org_height);
    // A zero width or height leaves the original size unset, so no later ratio is taken from half
    // a size.
    if (ow != 0 && oh != 0) img.original_size_hwpunit = std::pair<int32_t, int32_t>{ow, oh};
    img.bin_data_id = pic.bin_data_id;
    img.transform = layout::shape_component_transform(pic.component);
    img.effect = pic.effect;
    img.text_wrap = static_cast<uint8_t>(pic.common.text_wrap);
    img.brightness = pic.brightness;
    img.contrast = pic.contrast;
    return img;
}

void add_picture_border(const LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::Picture& pic,
                        double x, double y, double w, double h) {
    // The low six bits of the attribute hold the line type, and 0 means no border node is added.
    const uint32_t type = pic.border.attr & 0x3Fu;
    if (type == 0) return;
    layout::RectangleNode r;
    r.style.stroke_color = pic.border.color;
    // A stored width below 1 becomes a hairline of dpi / 254, a tenth of a millimetre: about 0.38
    // px at 96 dpi.
    r.style.stroke_width = pic.border.width < 1 ? engine.dpi / 254.0 : engine.px(pic.border.width);
    r.style.opacity = 1.0;
    // Types 1 to 5 become dash styles 0 to 4; higher types share style 0 with type 1.
    r.style.dash = type <= 5 ? static_cast<uint8_t>(type - 1) : 0;
    // The border turns and flips with the picture it frames.
    r.transform = layout::shape_component_transform(pic.component);
    parent.children.push_back(
        tree.make_node(std::move(r), layout::turned_picture_box(engine, pic, BoundingBox{x, y, w, h})));
}

// Places a picture inside a given area, shrinking it to fit unless it lies behind the text of a
// table cell. The returned box is the unturned one, while the nodes receive the box after the
// picture's rotation.
BoundingBox layout_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::Picture& pic,
                           const BoundingBox& area, std::span<const model::BinDataContent> bin_data, uint8_t alignment,
                           std::optional<uint64_t> section_index, std::optional<uint64_t> control_index) {
    const auto& c = pic.common;
    double w = engine.px(static_cast<double>(c.width)), h = engine.px(static_cast<double>(c.height));
    // A floating picture behind the text of a cell, not tied to the page or column, is measured
    // against the whole cell box instead of the content area, and it keeps its stored size.
    const bool behind_cell = !c.treat_as_char && c.text_wrap == TextWrap::BehindText &&
                             c.horz_rel_to != model::HorzRelTo::Page && c.horz_rel_to != model::HorzRelTo::Column &&
                             c.vert_rel_to != model::VertRelTo::Page && parent.is(layout::RenderNodeKind::TableCell);
    const BoundingBox ref = behind_cell ? parent.bbox : area;
    if (!behind_cell) {
        // Both steps keep the proportions, and the second works on the result of the first. A 200
        // x 100 picture in a 150 x 60 area becomes 150 x 75, then 120 x 60. An area side of 0 sets
        // no limit.
        if (area.width > 0 && area.width < w) {
            h = area.width / w * h;
            w = area.width;
        }
        if (area.height > 0 && area.height < h) {
            w = w * area.height / h;
            h = area.height;
        }
    }
    double x, y;
    // An inline picture ignores its stored offsets: it starts at the area's top and takes the
    // paragraph's alignment across the width.
    if (c.treat_as_char) {
        y = area.y;
        x = area.x + align_share(alignment, area.width - w);
    } else {
        // Paper-relative placement applies to the behind-cell case; other floating pictures are
        // measured from the area even when they name the paper.
        const bool paper_x = behind_cell && c.horz_rel_to == model::HorzRelTo::Paper;
        const double hb = paper_x ? 0.0 : ref.x, he = paper_x ? page_width(tree) : ref.width;
        x = place_along(hb, he, w, engine.px(c.horizontal_offset), h_center(c.horz_align), h_far(c.horz_align));
        double vb = ref.y, ve = ref.height;
        if (behind_cell && c.vert_rel_to == model::VertRelTo::Paper) {
            vb = 0.0;
            ve = page_height(tree);
        } else if (behind_cell && c.horz_rel_to == model::HorzRelTo::Paper && c.vert_rel_to == model::VertRelTo::Para &&
                   !affects_line_spacing(c)) {
            // Set across from the paper and down from the paragraph, the picture starts at the
            // outer table's top when the engine holds one, else at the cell's top.
            vb = engine.outer_table_y.value_or(ref.y);
        }
        y = place_along(vb, ve, h, engine.px(c.vertical_offset), v_center(c.vert_align), v_far(c.vert_align));
    }
    // Taken before the first append, so that the picture and its border move to the front together
    // and stay in that order.
    const size_t before = parent.children.size();
    parent.children.push_back(tree.make_node(picture_image_payload(pic, bin_data, section_index, std::nullopt,
                                                                   control_index),
                                             layout::turned_picture_box(engine, pic, BoundingBox{x, y, w, h})));
    add_picture_border(engine, tree, parent, pic, x, y, w, h);
    if (behind_cell) move_to_front(parent, before);
    return BoundingBox{x, y, w, h};
}

// The space a caption takes beside its object. The height is the sum of its composed lines and
// does not depend on the width given to the caption.
CaptionRoom caption_room(const LayoutEngine& engine, const model::Caption& caption) {
    CaptionRoom room;
    room.height = measure_paragraph_list_height(engine, caption.paragraphs);
    const bool stacked =
        caption.direction == model::CaptionDirection::Top || caption.direction == model::CaptionDirection::Bottom;
    // A caption at the left or right keeps its gap even when its text has no height, because its
    // column of stored width is reserved regardless.
    room.gap = (stacked && !(room.height > 0)) ? 0.0 : engine.px(caption.gap);
    room.width = engine.px(static_cast<double>(caption.width));
    return room;
}

// Top and left captions push the object's origin, so the area moves and shrinks by their room. For
// right and bottom captions the area is returned unchanged; the sides are clamped at 0.
BoundingBox area_beside_caption(const LayoutEngine& engine, const model::Caption& caption, const BoundingBox& area) {
    const CaptionRoom room = caption_room(engine, caption);
    BoundingBox out = area;
    if (caption.direction == model::CaptionDirection::Top) {
        out.y += room.height + room.gap;
        out.height = std::max(out.height - room.height - room.gap, 0.0);
    } else if (caption.direction == model::CaptionDirection::Left) {
        out.x += room.width + room.gap;
        out.width = std::max(out.width - room.width - room.gap, 0.0);
    }
    return out;
}

// Draws the caption around an object whose final box is already known; the object itself is not
// moved, so the caller must have left the room beforehand. Returns the lower of the object's foot
// and the caption's end, or just the object's foot for a caption above it.
double layout_object_caption(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                              const model::Caption& caption, const BoundingBox& object,
                              const text::ResolvedStyleSet& styles, const CellPath& path,
                              std::optional<uint64_t> section_index) {
    const CaptionRoom room = caption_room(engine, caption);
    const double px = object.x, py = object.y, w = object.width, h = object.height;
    // A caption without paragraphs adds no nodes.
    if (caption.paragraphs.empty()) return py + h;
    const uint8_t va = static_cast<uint8_t>(caption.vertical_align);
    const double free = std::max(h - room.height, 0.0);
    // Used for captions at the sides. Beside a 100 px object, a 40 px caption starts 0, 30 or 60
    // px down; a caption taller than the object starts at its top.
    const double offset = va == 1 ? free * 0.5 : va == 2 ? free : 0.0;
    double cx = px, cy = py, width = w;
    switch (caption.direction) {
        case model::CaptionDirection::Left:
            cx = px - room.width - room.gap;
            cy = py + offset;
            width = room.width;
            break;
        case model::CaptionDirection::Right:
            cx = px + w + room.gap;
            cy = py + offset;
            width = room.width;
            break;
        case model::CaptionDirection::Top: cy = py - room.height - room.gap; break;
        case model::CaptionDirection::Bottom: cy = py + h + room.gap; break;
    }
    const double end = layout_paragraph_list(engine, tree, parent, caption.paragraphs, styles, cx, width, cy, path,
                                             section_index);
    // A caption above ends before the object begins, so its end says nothing about the space
    // below.
    return std::max(py + h, caption.direction == model::CaptionDirection::Top ? py + h : end);
}

// Places a drawing shape in a cell at its stored size, without shrinking it to the area, and then
// its caption. An inline shape takes y_given as its top; a floating one works out its own.
void layout_cell_shape(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::ShapeObject& shape,
                       const BoundingBox& area, double y_given, uint8_t alignment, const text::ResolvedStyleSet& styles,
                       std::span<const model::BinDataContent> bin_data, uint64_t section_index, uint64_t para_index,
                       uint64_t control_index, const CellPath& path) {
    const auto& c = shape.common();
    const double w = engine.px(static_cast<double>(c.width)), h = engine.px(static_cast<double>(c.height));
    const bool behind = !c.treat_as_char && c.text_wrap == TextWrap::BehindText &&
                        c.horz_rel_to != model::HorzRelTo::Page && c.horz_rel_to != model::HorzRelTo::Column &&
                        c.vert_rel_to != model::VertRelTo::Page;
    // Behind the text, the reference is the parent's whole box, which includes the margins around
    // the content area.
    const BoundingBox ref = behind ? parent.bbox : area;
    double x, y;
    if (c.treat_as_char) {
        x = area.x + align_share(alignment, area.width - w);
        y = y_given;
    } else {
        // Here the paper is the reference for shapes in front of the text as well as for those
        // behind it.
        const bool paper_x = c.horz_rel_to == model::HorzRelTo::Paper;
        x = place_along(paper_x ? 0.0 : ref.x, paper_x ? page_width(tree) : ref.width, w,
                        engine.px(c.horizontal_offset), h_center(c.horz_align), h_far(c.horz_align));
        double vb = ref.y, ve = ref.height;
        if (c.vert_rel_to == model::VertRelTo::Paper) {
            vb = 0.0;
            ve = page_height(tree);
        } else if (paper_x && c.vert_rel_to == model::VertRelTo::Para && !affects_line_spacing(c)) {
            vb = engine.outer_table_y.value_or(ref.y);
        }
        y = place_along(vb, ve, h, engine.px(c.vertical_offset), v_center(c.vert_align), v_far(c.vert_align));
    }
    const model::Caption* caption = shape.caption();
    if (caption) {
        const CaptionRoom room = caption_room(engine, *caption);
        // The computed point is the corner of shape and caption together, so a caption at the left
        // or top moves the shape by its room. With 60 px of caption and a 5 px gap, the shape
        // moves 65 px.
        if (caption->direction == model::CaptionDirection::Left) x += room.width + room.gap;
        if (caption->direction == model::CaptionDirection::Top) y += room.height + room.gap;
    }
    const size_t before = parent.children.size();
    ShapeContext ctx{engine, tree, styles, bin_data, section_index, 0, 0};
    ShapeSource source;
    // Inside a nested path the source names the body paragraph at the root; without path entries,
    // the paragraph index passed in is used.
    source.para_index = path.entries && !path.entries->empty() ? path.root_para_index : para_index;
    source.control_index = control_index;
    source.cell_path = path;
    layout_shape_object(ctx, parent, shape, BoundingBox{x, y, w, h}, source, layout::TextBoxContinuations{});
    // Runs before the caption is appended, so the shape's nodes go to the front while the caption
    // keeps its later place among the children.
    if (!c.treat_as_char && c.text_wrap == TextWrap::BehindText) move_to_front(parent, before);
    if (caption) {
        CellPath caption_path = path;
        std::vector<layout::CellPathEntry> entries;
        if (path.entries) entries.assign(path.entries->begin(), path.entries->end());
        // layout_paragraph_list writes the paragraph index into the last path entry. This added
        // entry takes that write; without it the enclosing cell's own entry would be overwritten.
        entries.push_back(layout::CellPathEntry{control_index, 0xFFFE, 0, 0});
        caption_path.entries = std::move(entries);
        layout_object_caption(engine, tree, parent, *caption, BoundingBox{x, y, w, h}, styles, caption_path,
                              section_index);
    }
}

// Finds the top left corner of a box from the object's anchors. Callers pass the size to be
// aligned, which may include a caption, and the areas must share one coordinate system.
std::pair<double, double> compute_object_position(double dpi, const model::CommonObjAttr& c, double width,
                                                  double height, const BoundingBox& para_area,
                                                  const BoundingBox& column_area, const BoundingBox& page_area,
                                                  const BoundingBox& paper_area, double y, uint8_t alignment) {
    // An inline object ignores anchors and offsets, and its top is the y passed in.
    if (c.treat_as_char) return {para_area.x + align_share(alignment, para_area.width - width), y};
    // A horizontal reference that is not paper, column or paragraph falls back to the page area.
    const BoundingBox& hr = c.horz_rel_to == model::HorzRelTo::Paper    ? paper_area
                            : c.horz_rel_to == model::HorzRelTo::Column ? column_area
                            : c.horz_rel_to == model::HorzRelTo::Para   ? para_area
                                                                        : page_area;
    // Stored lengths are in 1/7200 inch, so an offset of 720 is 9.6 px at 96 dpi.
    const double ox = c.horizontal_offset * dpi / 7200.0;
    // Set from the left, the object keeps its left outer margin beside the
    // point its offset names.
    const double x = place_along(hr.x, hr.width, width, ox, h_center(c.horz_align), h_far(c.horz_align)) +
                     text::ir::left_set_margin(c) * dpi / 7200.0;
    double base, extent;
    if (c.vert_rel_to == model::VertRelTo::Para) {
        // Paragraph-relative objects start from the running y, not from the top of para_area,
        // while the extent used for centering or bottom alignment is that area's height.
        base = y;
        extent = para_area.height;
    } else if (c.vert_rel_to == model::VertRelTo::Page) {
        base = page_area.y;
        extent = page_area.height;
    } else {
        // References other than paragraph and page end up here and use the paper.
        base = paper_area.y;
        extent = paper_area.height;
    }
    const double oy = c.vertical_offset * dpi / 7200.0;
    return {x, place_along(base, extent, height, oy, v_center(c.vert_align), v_far(c.vert_align))};
}

// Places a body picture together with its caption and returns the y where the text flow goes on.
// Picture and caption are positioned as one box, and the picture is then set at its offset inside
// that box.
double layout_picture_with_caption(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                                   const model::Picture& pic, const BoundingBox& para_area,
                                   const BoundingBox& column_area, const BoundingBox& page_area,
                                   const BoundingBox& paper_area, std::span<const model::BinDataContent> bin_data,
                                   const text::ResolvedStyleSet& styles, uint8_t alignment, double y,
                                   uint64_t section_index, uint64_t para_index, uint64_t control_index) {
    const auto& c = pic.common;
    const double w = engine.px(static_cast<double>(c.width)), h = engine.px(static_cast<double>(c.height));
    const model::Caption* caption = pic.caption ? &*pic.caption : nullptr;
    double s = 0.0, g = 0.0, cw = 0.0;
    double box_w = w, box_h = h, off_x = 0.0, off_y = 0.0;
    bool beside = false;
    if (caption) {
        // A caption above or below that shows nothing reserves no gap: the box is what is drawn.
        const CaptionRoom room = caption_room(engine, *caption);
        s = room.height;
        g = room.gap;
        cw = room.width;
        // For a 200 x 100 picture with a caption 20 px high and a 5 px gap, Top gives a box 125
        // high with the picture 25 down; Bottom gives the same box with the picture at its top. A
        // 60 px wide caption at the left gives a box 265 wide with the picture 65 in.
        switch (caption->direction) {
            case model::CaptionDirection::Top:
                box_h = h + s + g;
                off_y = s + g;
                break;
            case model::CaptionDirection::Bottom: box_h = h + s + g; break;
            case model::CaptionDirection::Left:
                box_w = cw + w + g;
                off_x = cw + g;
                beside = true;
                break;
            case model::CaptionDirection::Right:
                box_w = cw + w + g;
                beside = true;
                break;
        }
    }
    // Passing the box instead of the bare picture makes center, right and bottom alignment apply
    // to picture and caption together.
    const auto [bx, by] =
        compute_object_position(engine.dpi, c, box_w, box_h, para_area, column_area, page_area, paper_area, y, alignment);
    const double px = bx + off_x, py = by + off_y;
    parent.children.push_back(
        tree.make_node(picture_image_payload(pic, bin_data, section_index, para_index, control_index),
                       layout::turned_picture_box(engine, pic, BoundingBox{px, py, w, h})));
    add_picture_border(engine, tree, parent, pic, px, py, w, h);
    if (caption) {
        CellPath path;
        // The optional list must exist before the push, and layout_paragraph_list fills in the
        // paragraph index of this entry just when the list is not empty.
        path.entries.emplace();
        path.entries->push_back(layout::CellPathEntry{control_index, 0, 0, 0});
        path.root_para_index = para_index;
        layout_object_caption(engine, tree, parent, *caption, BoundingBox{px, py, w, h}, styles, path, section_index);
    }
    // Pictures lying over or under the text, and those not anchored down from the paragraph, take
    // no room in the flow.
    if (c.text_wrap == TextWrap::BehindText || c.text_wrap == TextWrap::InFrontOfText ||
        c.vert_rel_to != model::VertRelTo::Para)
        return y;
    // Beside the picture a caption adds nothing unless it is taller than the picture.
    const double below = beside ? y + std::max(h, s) : y + h + s + g;
    // Set top and bottom lower than its paragraph's top, the flow goes on
    // below the picture's foot.
    if (c.text_wrap == TextWrap::TopAndBottom) return std::max(below, by + (beside ? std::max(h, s) : box_h));
    // Other wraps ignore the vertical offset here. With y at 300, a 100 px picture, no caption and
    // a 50 px offset, this returns 400, while top-and-bottom returns 450.
    return below;
}

// Adds a raised "n)" run for each footnote and endnote control of a paragraph to lines already
// laid out. If a line already has a marker node among its direct children, nothing is added, which
// keeps notes from being marked twice.
void add_note_reference_marks(RenderTree& tree, std::vector<RenderNode>& nodes, const model::HwpParagraph& paragraph) {
    for (const auto& n : nodes)
        for (const auto& child : n.children)
            if (child.is(layout::RenderNodeKind::FootnoteMarker)) return;
    std::vector<std::pair<uint16_t, uint64_t>> notes;
    std::vector<size_t> positions;
    for (size_t c = 0; c < paragraph.controls.size(); ++c) {
        const auto& ctrl = paragraph.controls[c];
        if (ctrl.kind() != model::ControlKind::Footnote && ctrl.kind() != model::ControlKind::Endnote) continue;
        // Positions are fetched at the first note, so paragraphs without notes skip that work.
        if (positions.empty()) positions = paragraph.control_char_positions();
        // A control without a position gets the largest value, which lies beyond the runs and
        // leads to the end-of-text placement below.
        notes.push_back({ctrl.note()->number, c < positions.size() ? positions[c] : UINT64_MAX});
    }
    if (notes.empty()) return;
    for (const auto& [number, pos] : notes) {
        RenderNode* line = nullptr;
        double x = 0.0, size = 12.0;
        std::string family = "sans-serif";
        bool found = false;
        for (auto& n : nodes) {
            if (!n.is(layout::RenderNodeKind::TextLine)) continue;
            for (const auto& child : n.children) {
                const auto* run = child.as<layout::TextRunNode>();
                if (!run || !run->char_offset) continue;
                const uint64_t start = *run->char_offset;
                const uint64_t len = base::char_count(run->text);
                // Both ends count as inside. For a run starting at 10 with 5 characters, position
                // 15 puts the mark after its last character, ahead of a next run that also starts
                // at 15.
                if (pos < start || pos > start + len) continue;
                // The position counts characters while the text is UTF-8, so it is converted to a
                // byte offset before cutting; the mark's x is the run's left edge plus the
                // measured width of that part.
                const std::string head = run->text.substr(0, base::utf8_offset_of_char(run->text, pos - start));
                x = child.bbox.x + text::measure_text_width(head, run->style);
                size = run->style.font_size > 0 ? run->style.font_size : 12.0;
                family = run->style.font_family;
                line = &n;
                found = true;
                break;
            }
            if (found) break;
        }
        // With no matching run, the mark goes after the last child of the last text line, or at
        // the line's left edge if the line is empty. Without a text line the note gets no mark.
        if (!found) {
            for (auto& n : nodes)
                if (n.is(layout::RenderNodeKind::TextLine)) line = &n;
            if (!line) continue;
            if (!line->children.empty()) {
                const RenderNode& last = line->children.back();
                x = last.bbox.x + last.bbox.width;
                if (const auto* run = last.as<layout::TextRunNode>()) {
                    size = run->style.font_size > 0 ? run->style.font_size : 12.0;
                    family = run->style.font_family;
                }
            } else {
                x = line->bbox.x;
            }
        }
        text::TextStyle st;
        st.font_family = family;
        // The mark is 60 percent of the neighbouring text but at least 7 px: 20 px text gives 12,
        // and 10 px text gives 7 instead of 6.
        st.font_size = std::max(0.6 * size, 7.0);
        st.ratio = 1.0;
        st.text_color = 0;
        st.shadow_color = 0xB2B2B2;
        st.shade_color = 0xFFFFFF;
        layout::TextRunNode mark;
        mark.text = std::to_string(number) + ")";
        const double width = text::measure_text_width(mark.text, st);
        mark.style = std::move(st);
        const double lh = line->bbox.height;
        mark.baseline = lh;
        // The mark keeps the full line height and is raised by 35 percent of it, so in a 20 px
        // line it sits 7 px higher. The append comes after the loops over children have ended,
        // since it may move those children in memory.
        line->children.push_back(tree.make_node(std::move(mark), BoundingBox{x, line->bbox.y - 0.35 * lh, width, lh}));
    }
}

std::vector<text::ComposedParagraph> compose_paragraphs(std::span<const model::HwpParagraph> paragraphs) {
    std::vector<text::ComposedParagraph> out;
    out.reserve(paragraphs.size());
    for (const auto& p : paragraphs) out.push_back(text::compose_paragraph(p));
    return out;
}

// Adds up line heights and the spacing between lines within each paragraph. The spacing after a
// paragraph's last line is left out: two lines of 1000 with spacing 600 count 2600 units. The
// paragraph styles' own spacing is not part of the sum.
double measure_paragraph_list_height(const LayoutEngine& engine, std::span<const model::HwpParagraph> paragraphs) {
    double sum = 0.0;
    for (const auto& p : paragraphs) {
        const text::ComposedParagraph cp = text::compose_paragraph(p);
        // A paragraph composed without lines still counts for a fixed 400 units.
        if (cp.lines.empty()) {
            sum += engine.px(400);
            continue;
        }
        for (size_t k = 0; k < cp.lines.size(); ++k) {
            sum += engine.px(cp.lines[k].line_height);
            if (k + 1 < cp.lines.size()) sum += engine.px(cp.lines[k].line_spacing);
        }
    }
    return sum;
}

// Writes the caption's number into the composed text, so it has to run after composing and before
// layout. It stops at the first automatic number that finds a place, and returns false when there
// is none or no place is found.
bool insert_caption_number(text::ComposedParagraph& composed, const model::HwpParagraph& paragraph) {
    for (const auto& ctrl : paragraph.controls) {
        const auto* an = ctrl.auto_number();
        if (!an) continue;
        // Unknown formats become 0, which gives plain digits.
        const uint8_t format = (an->format >= 1 && an->format <= 8) ? an->format : 0;
        std::string number;
        if (an->prefix_char != 0) base::append_utf8(number, an->prefix_char);
        number += text::format_number(an->number, caption_number_kind(format));
        if (an->suffix_char != 0) base::append_utf8(number, an->suffix_char);
        // The number stands where the control stood, when the text keeps its
        // place; a caption built without that place takes the number between
        // the two spaces that surround it.
        if (text::fill_auto_number_placeholder(composed.lines, paragraph, *an, number)) return true;
        for (auto& line : composed.lines)
            for (auto& run : line.runs) {
                const size_t at = run.text.find("  ");
                if (at == std::string::npos) continue;
                // Inserting one past the match puts the number between the spaces: "Fig" and "a"
                // two spaces apart, with number 3, become "Fig 3 a".
                run.text.insert(at + 1, number);
                // The display text is a separate string whose spaces may stand elsewhere, so it
                // gets its own search.
                if (run.display_text) {
                    const size_t d = run.display_text->find("  ");
                    if (d != std::string::npos) run.display_text->insert(d + 1, number);
                }
                return true;
            }
    }
    return false;
}

// Stacks the paragraphs downward from y within the given width and returns the y below the last
// one, or y itself for an empty list.
double layout_paragraph_list(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                             std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                             double x, double width, double y, const CellPath& path,
                             std::optional<uint64_t> section_index) {
    // The area has no height because the list grows as needed; the running y, not the area's
    // bottom, decides where each paragraph goes.
    const BoundingBox area{x, y, width, 0.0};
    double running = y;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        text::ComposedParagraph cp = text::compose_paragraph(paragraphs[i]);
        insert_caption_number(cp, paragraphs[i]);
        CellPath p = path;
        // Works on a copy of the path, so each paragraph's nodes carry its own index while the
        // caller's path stays as it was.
        if (p.entries && !p.entries->empty()) p.entries->back().para_index = i;
        layout::ParagraphLayoutOptions opt;
        opt.section_index = section_index;
        opt.para_index = path.root_para_index;
        opt.cell_path = std::move(p);
        // Points into the caller's span, so that storage must stay in place during the layout
        // call. The embedded items are left unset, so inline pictures and tables in these
        // paragraphs are not placed.
        opt.source = &paragraphs[i];
        running = layout::layout_paragraph(engine, tree, parent, cp, styles, area, running, 0, cp.lines.size(), opt);
    }
    return running;
}

}  // namespace drel::shape
