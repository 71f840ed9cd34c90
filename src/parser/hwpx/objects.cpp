// Placement shared by every object: the object element's attributes, the
// size/position children, captions and text-only elements.
#include "base/utf.h"
#include "parser/hwpx/section_readers.h"
#include "parser/hwpx/shape_words.h"

namespace drel::hwpx {

// Sizes count as absolute until an "sz" child names another base, because apply_object_child sets
// these two fields only when the attribute is present.
model::CommonObjAttr default_common() {
    model::CommonObjAttr c;
    c.width_rel_to = model::SizeRelTo::Absolute;
    c.height_rel_to = model::SizeRelTo::Absolute;
    return c;
}

// The table's code is cast straight to the enum, so the codes in kSizeRelTo have to match the
// values of model::SizeRelTo. An unknown word gives Absolute, the same as default_common.
model::SizeRelTo parse_size_rel_to(std::string_view s) {
    auto code = words::code_of(words::kSizeRelTo, s);
    return code ? model::SizeRelTo(*code) : model::SizeRelTo::Absolute;
}

// The match is exact, including case; any other word, "SQUARE" among them, gives Square.
model::TextWrap parse_text_wrap(std::string_view s) {
    if (s == "TIGHT") return model::TextWrap::Tight;
    if (s == "THROUGH") return model::TextWrap::Through;
    if (s == "TOP_AND_BOTTOM") return model::TextWrap::TopAndBottom;
    if (s == "BEHIND_TEXT") return model::TextWrap::BehindText;
    if (s == "IN_FRONT_OF_TEXT") return model::TextWrap::InFrontOfText;
    return model::TextWrap::Square;
}

uint8_t parse_text_flow(std::string_view s) {
    if (s == "LEFT_ONLY") return 1;
    if (s == "RIGHT_ONLY") return 2;
    if (s == "LARGEST_ONLY") return 3;
    return 0;
}

// Fills both structures from one start tag; an attribute that is absent leaves its field as the
// caller set it. A groupLevel that does not parse as a 16-bit number becomes 0.
void read_object_attrs(const XmlEvent& ev, model::CommonObjAttr& common, model::ShapeComponent& component) {
    // The object's id is "id"; "instid" stands in for it only when there is
    // no "id" (drawing objects keep their instance id apart).
    bool id_seen = false;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "zOrder") common.z_order = attr_i32(a);
        else if (a.name == "id") {
            common.instance_id = attr_u32(a);
            id_seen = true;
        } else if (a.name == "instid" && !id_seen) common.instance_id = attr_u32(a);
        else if (a.name == "groupLevel") component.group_level = parse_int<uint16_t>(attr_string(a)).value_or(0);
        else if (a.name == "textWrap") common.text_wrap = parse_text_wrap(attr_string(a));
        else if (a.name == "textFlow") common.text_flow = parse_text_flow(attr_string(a));
        else if (a.name == "numberingType") apply_numbering_type(common, attr_string(a));
    });
}

// Takes the word by value because it is upper-cased in place, which makes the match
// case-insensitive for ASCII letters.
void apply_numbering_type(model::CommonObjAttr& common, std::string v) {
    // No field of its own: bits 26-28 of the attribute word, as the binary
    // form keeps it.
    for (auto& ch : v)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    // "table" becomes "TABLE", so n is 2 and the word gains 2 << 26 = 0x08000000. An unknown word
    // clears the three bits, since they are emptied before n goes in.
    const uint32_t n = v == "PICTURE" ? 1 : v == "TABLE" ? 2 : v == "EQUATION" ? 3 : 0;
    common.attr = (common.attr & ~(7u << 26)) | (n << 26);
}

void read_flip(const XmlEvent& ev, model::ShapeComponent& sc) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "horizontal") sc.horz_flip = attr_bool(a);
        else if (a.name == "vertical") sc.vert_flip = attr_bool(a);
    });
    // Bits 0 and 1 mirror the two flip fields. With flags 0x0B, horizontal true and vertical
    // false, the result is 0x09. A flags word of zero stays zero, and the flip is then held by the
    // two fields alone.
    if (sc.flags != 0) sc.flags = (sc.flags & ~3u) | (sc.horz_flip ? 1u : 0u) | (sc.vert_flip ? 2u : 0u);
}

// The angle is stored as the 16-bit number read, with no scaling here.
void read_rotation_info(const XmlEvent& ev, model::ShapeComponent& sc) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "angle") sc.rotation = attr_i16(a);
        else if (a.name == "centerX") sc.rotation_center_x = attr_i32(a);
        else if (a.name == "centerY") sc.rotation_center_y = attr_i32(a);
        else if (a.name == "rotateimage") sc.rotate_image = attr_bool(a);
    });
}

// Applies one child element and returns whether its name was recognised, so that the caller can
// handle the others itself. pos_seen belongs to the caller and has to live across all children of
// one object, because "offset" depends on whether "pos" came earlier. The object's size can come
// from three children: "sz" and "curSz" overwrite it with any non-zero value, the later one
// winning, and "orgSz" only fills in a zero.
bool apply_object_child(std::string_view l, const XmlEvent& ev, model::CommonObjAttr& c, model::ShapeComponent& sc,
                        bool& pos_seen) {
    if (l == "sz") {
        for_each_attr(ev, [&](const XmlAttr& a) {
            if (a.name == "width") {
                // A zero size is skipped, so it cannot wipe out a width already taken from "orgSz"
                // or "curSz".
                if (uint32_t v = attr_u32(a)) c.width = v;
            } else if (a.name == "height") {
                if (uint32_t v = attr_u32(a)) c.height = v;
            } else if (a.name == "widthRelTo") {
                c.width_rel_to = parse_size_rel_to(attr_string(a));
            } else if (a.name == "heightRelTo") {
                c.height_rel_to = parse_size_rel_to(attr_string(a));
            } else if (a.name == "protect") {
                model::set_object_protects_size(c, attr_bool(a));
            }
        });
    } else if (l == "pos") {
        // Set by the element itself, so even a "pos" without offsets keeps a later "offset" from
        // moving the object.
        pos_seen = true;
        for_each_attr(ev, [&](const XmlAttr& a) {
            if (a.name == "treatAsChar") {
                std::string v = attr_string(a);
                c.treat_as_char = v == "1" || v == "true";
            } else if (a.name == "affectLSpacing") {
                model::set_object_affects_line_spacing(c, attr_bool(a));
            } else if (a.name == "flowWithText") {
                c.flow_with_text = attr_bool(a);
            } else if (a.name == "allowOverlap") {
                c.allow_overlap = attr_bool(a);
            } else if (a.name == "holdAnchorAndSO") {
                c.prevent_page_break = attr_bool(a) ? 1 : 0;
            } else if (a.name == "vertRelTo") {
                std::string v = attr_string(a);
                // Words outside the list fall back to the paragraph; the cases below likewise end
                // in a default, Top for vertAlign and Left for horzAlign.
                c.vert_rel_to = v == "PAPER" ? model::VertRelTo::Paper
                                : v == "PAGE" ? model::VertRelTo::Page
                                              : model::VertRelTo::Para;
            } else if (a.name == "horzRelTo") {
                std::string v = attr_string(a);
                c.horz_rel_to = v == "PAPER"    ? model::HorzRelTo::Paper
                                : v == "PAGE"   ? model::HorzRelTo::Page
                                : v == "COLUMN" ? model::HorzRelTo::Column
                                                : model::HorzRelTo::Para;
            } else if (a.name == "vertAlign") {
                std::string v = attr_string(a);
                c.vert_align = v == "CENTER"    ? model::VertAlign::Center
                               : v == "BOTTOM"  ? model::VertAlign::Bottom
                               : v == "INSIDE"  ? model::VertAlign::Inside
                               : v == "OUTSIDE" ? model::VertAlign::Outside
                                                : model::VertAlign::Top;
            } else if (a.name == "horzAlign") {
                std::string v = attr_string(a);
                c.horz_align = v == "CENTER"    ? model::HorzAlign::Center
                               : v == "RIGHT"   ? model::HorzAlign::Right
                               : v == "INSIDE"  ? model::HorzAlign::Inside
                               : v == "OUTSIDE" ? model::HorzAlign::Outside
                                                : model::HorzAlign::Left;
            } else if (a.name == "vertOffset") {
                c.vertical_offset = attr_i32_wrapping(a);
            } else if (a.name == "horzOffset") {
                c.horizontal_offset = attr_i32_wrapping(a);
            }
        });
    } else if (l == "outMargin") {
        for_each_attr(ev, [&](const XmlAttr& a) {
            // The order in the array is left, right, top, bottom. Negative values keep their
            // 16-bit pattern, so -1 is stored as 65535.
            if (a.name == "left") c.margins[0] = static_cast<uint16_t>(attr_i16(a));
            else if (a.name == "right") c.margins[1] = static_cast<uint16_t>(attr_i16(a));
            else if (a.name == "top") c.margins[2] = static_cast<uint16_t>(attr_i16(a));
            else if (a.name == "bottom") c.margins[3] = static_cast<uint16_t>(attr_i16(a));
        });
    } else if (l == "offset") {
        // The component always takes the offset, but the object's position takes it only while no
        // "pos" has been read. With x 100 and a horzOffset of 500, the object ends at 500 in
        // either order: a later "pos" overwrites the 100, and an earlier one blocks it. offset_x
        // is 100 both times.
        const bool seen = pos_seen;
        for_each_attr(ev, [&](const XmlAttr& a) {
            // Signed, or unsigned above 2^31 as some writers put it.
            if (a.name == "x") {
                const int32_t v = attr_i32_wrapping(a);
                sc.offset_x = v;
                if (!seen) c.horizontal_offset = v;
            } else if (a.name == "y") {
                const int32_t v = attr_i32_wrapping(a);
                sc.offset_y = v;
                if (!seen) c.vertical_offset = v;
            }
        });
    } else if (l == "orgSz") {
        for_each_attr(ev, [&](const XmlAttr& a) {
            if (a.name == "width") {
                sc.org_width = attr_u32(a);
                // Only a fallback: with "sz" width 5000 and an original width of 4000, the object
                // stays at 5000.
                if (c.width == 0) c.width = sc.org_width;
            } else if (a.name == "height") {
                sc.org_height = attr_u32(a);
                if (c.height == 0) c.height = sc.org_height;
            }
        });
    } else if (l == "curSz") {
        for_each_attr(ev, [&](const XmlAttr& a) {
            if (a.name == "width") {
                sc.cur_width = attr_u32(a);
                // The current size replaces what came before: 5000 from "sz" becomes 6000 if that
                // is the current width. A current width of 0 is recorded in the component but
                // leaves the object's width alone.
                if (sc.cur_width) c.width = sc.cur_width;
            } else if (a.name == "height") {
                sc.cur_height = attr_u32(a);
                if (sc.cur_height) c.height = sc.cur_height;
            }
        });
    } else if (l == "flip") {
        read_flip(ev, sc);
    } else if (l == "rotationInfo") {
        read_rotation_info(ev, sc);
    } else {
        // Neither structure nor pos_seen has been touched on this path.
        return false;
    }
    return true;
}

// Joins the text found up to the first end tag named `local`, including text inside nested
// elements, whose tags are dropped. Depth is not counted, so the element must not contain another
// of the same name.
std::expected<std::string, model::HwpxError> read_text_until_end(XmlReader& reader, std::string_view local) {
    std::string out;
    const std::string prefix = std::string(local) + ": ";
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error(prefix, ev.error()));
        switch (ev->kind) {
            // Input that ends early is not an error here; the text gathered so far is returned.
            case XmlEventKind::Eof: return out;
            case XmlEventKind::End:
                if (ev->local_name() == local) return out;
                break;
            case XmlEventKind::Text:
                // A piece that is not valid UTF-8 is dropped whole, and the pieces around it are
                // kept.
                if (base::is_valid_utf8(ev->content)) out.append(ev->content);
                break;
            // References arrive as events of their own between text pieces, so they have to be
            // appended in order to land in the right place.
            case XmlEventKind::Ref: out += resolve_entity_reference(ev->name); break;
            default: break;
        }
    }
}

// Takes the placement from the start tag, then reads on through the caption's end tag, collecting
// paragraphs. Input that ends early returns the caption as far as it was read, while a reader or
// paragraph error discards it.
std::expected<model::Caption, model::HwpxError> read_caption(const XmlEvent& start, XmlReader& reader) {
    model::Caption cap;
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "side") {
            std::string v = attr_string(a);
            // Any other side, including an unknown word, means Bottom.
            cap.direction = v == "LEFT"    ? model::CaptionDirection::Left
                            : v == "RIGHT" ? model::CaptionDirection::Right
                            : v == "TOP"   ? model::CaptionDirection::Top
                                           : model::CaptionDirection::Bottom;
        } else if (a.name == "fullSz") {
            cap.include_margin = attr_string(a) == "1";
        } else if (a.name == "width") {
            cap.width = static_cast<uint32_t>(attr_i32(a));
        } else if (a.name == "gap") {
            cap.gap = attr_i16(a);
        } else if (a.name == "lastWidth") {
            cap.max_width = static_cast<uint32_t>(attr_i32(a));
        }
    });
    bool list_seen = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("caption: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return cap;
        if (ev->kind == XmlEventKind::End && ev->local_name() == "caption") return cap;
        // Only the first subList decides the vertical alignment. The element is not consumed as a
        // unit; its paragraphs come up as later events of this same loop.
        if (ev->is_start_or_empty() && ev->local_name() == "subList" && !list_seen) {
            list_seen = true;
            if (auto a = ev->attributes().find("vertAlign")) {
                const std::string v = attr_string(*a);
                cap.vertical_align = v == "CENTER"   ? model::VertAlign::Center
                                     : v == "BOTTOM" ? model::VertAlign::Bottom
                                                     : model::VertAlign::Top;
            }
        } else if (ev->kind == XmlEventKind::Start && ev->local_name() == "p") {
            // Needs a real start tag, so an empty p element adds no paragraph. The call reads the
            // paragraph's content from the same reader, and only the first part of its result is
            // kept.
            auto p = read_paragraph_xml(*ev, reader);
            if (!p) return std::unexpected(std::move(p.error()));
            cap.paragraphs.push_back(std::move(p->first));
        }
    }
}

// Collects the digits and ignores everything else, signs included: "1,234" gives 1234 and "-5"
// gives 5. Zero stands for no digits, a written zero and a number above max alike, so callers
// cannot tell these apart. max must be at least 9, or max - d below could wrap around.
uint64_t digits_number(std::string_view s, uint64_t max) {
    uint64_t v = 0;
    bool any = false;
    for (char c : s) {
        if (c < '0' || c > '9') continue;
        any = true;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests v * 10 + d > max without computing it, so nothing overflows. With max 65535 and v
        // 6553, the digit 5 passes (65530 / 10 = 6553) and the digit 6 is refused (65529 / 10 =
        // 6552).
        if (v > (max - d) / 10) return 0;
        v = v * 10 + d;
    }
    return any ? v : 0;
}

// Reads the number out of "image" + number, the form rewrite_binary_item_refs produces: "image3"
// gives 3. Zero means no usable id, as for "3" without the prefix, "image" alone, "image+3", or
// "image70000", which does not fit 16 bits.
uint16_t normalised_image_id(std::string_view s) {
    constexpr std::string_view kPrefix = "image";
    if (!s.starts_with(kPrefix)) return 0;
    s.remove_prefix(kPrefix.size());
    if (s.empty() || s[0] == '+') return 0;
    return parse_int<uint16_t>(s).value_or(0);
}

}  // namespace drel::hwpx
