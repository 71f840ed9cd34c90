// Paragraph properties (hh:paraPr) with their unit switches.
#include <limits>
#include <optional>

#include "parser/hwpx/attrs.h"
#include "parser/hwpx/header.h"

namespace drel::hwpx {
namespace {

using model::LineSpacingType;

constexpr uint32_t kBit(unsigned n) { return uint32_t{1} << n; }

void set_bit(uint32_t& word, unsigned bit, bool on) {
    if (on) word |= kBit(bit);
    else word &= ~kBit(bit);
}

// Accepts several spellings for a type; anything unknown, the empty string included, counts as
// Percent.
LineSpacingType parse_line_spacing_type(std::string_view s) {
    if (s == "FIXED") return LineSpacingType::Fixed;
    if (s == "SPACEONLY" || s == "SPACE_ONLY" || s == "BETWEEN_LINES") return LineSpacingType::SpaceOnly;
    if (s == "MINIMUM" || s == "AT_LEAST") return LineSpacingType::Minimum;
    return LineSpacingType::Percent;
}

model::HeadType parse_head_type(std::string_view s) {
    if (s == "OUTLINE") return model::HeadType::Outline;
    if (s == "NUMBER" || s == "NUMBERING") return model::HeadType::Number;
    if (s == "BULLET") return model::HeadType::Bullet;
    return model::HeadType::None;
}

// Doubles in 64 bits and clamps to the int32_t range, as signed overflow would be undefined.
// 1500000000 would become 3000000000 and is held at 2147483647.
int32_t doubled(int32_t v) {
    int64_t d = int64_t{v} * 2;
    if (d > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (d < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

// Returns a pointer into ps, or null for any other name. The callers dereference it unchecked, so
// they must first have seen margin_slot return less than 5, and both functions have to know the
// same names. The first-line indent is matched as "intent" here, while the attribute form in
// read_para_pr is spelled "indent".
int32_t* margin_field(model::ParaShape& ps, std::string_view local) {
    if (local == "left") return &ps.margin_left;
    if (local == "right") return &ps.margin_right;
    if (local == "intent") return &ps.indent;
    if (local == "prev") return &ps.spacing_before;
    if (local == "next") return &ps.spacing_after;
    return nullptr;
}

// Gives the index used for the remembered and halved arrays; 5 means that the name is not a
// margin.
size_t margin_slot(std::string_view local) {
    constexpr std::string_view kNames[] = {"left", "right", "intent", "prev", "next"};
    for (size_t i = 0; i < 5; ++i)
        if (local == kNames[i]) return i;
    return 5;
}

}  // namespace

model::Alignment parse_para_horizontal_align(std::string_view s) {
    if (s == "LEFT") return model::Alignment::Left;
    if (s == "RIGHT") return model::Alignment::Right;
    if (s == "CENTER") return model::Alignment::Center;
    if (s == "DISTRIBUTE") return model::Alignment::Distribute;
    return model::Alignment::Justify;
}

// The result is 0 to 3 and so fits the two bits, 20 and 21, that read_para_pr puts it in.
uint32_t parse_para_vertical_align(std::string_view s) {
    if (s == "TOP") return 1;
    if (s == "CENTER") return 2;
    if (s == "BOTTOM") return 3;
    return 0;
}

// Expects the start tag of the switch to have been read and consumes everything up to its end tag.
// Values from a matching case are written to ps at once, lengths doubled. Those from the default
// branch are only remembered, because whether they are needed, and how, is known only after both
// branches have been seen.
std::expected<void, model::HwpxError> read_para_pr_switch(XmlReader& reader, model::ParaShape& ps) {
    bool in_case = false, in_default = false, case_applied = false;
    // An empty optional means that the branch did not give the value, which is different from
    // giving 0.
    std::optional<int32_t> remembered[5], halved[5];
    std::optional<LineSpacingType> remembered_type;
    std::optional<int32_t> remembered_value, halved_spacing;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("switch: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view local = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (local == "case") in_case = false;
            else if (local == "default") in_default = false;
            else if (local == "switch") break;
            continue;
        }
        if (ev->kind == XmlEventKind::Start) {
            if (local == "case") {
                // A case counts only if one of its attributes contains HwpUnitChar. Otherwise
                // in_case stays false and the elements inside it are skipped.
                for (const auto& a : ev->attributes())
                    if (a && attr_string(*a).find("HwpUnitChar") != std::string::npos) in_case = true;
            } else if (local == "default") {
                in_default = true;
            }
            // Start tags carry no values for this function. A margin written as a wrapper is
            // simply passed, and its children arrive one by one as Empty events.
            continue;
        }
        if (ev->kind != XmlEventKind::Empty || !(in_case || in_default)) continue;
        if (local == "lineSpacing") {
            std::optional<LineSpacingType> type;
            std::optional<int32_t> value;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") type = parse_line_spacing_type(attr_string(a));
                else if (a.name == "value") value = attr_i32(a);
            });
            if (in_case) {
                if (type) ps.line_spacing_type = *type;
                if (value) {
                    // Percent is a ratio and not a length, so it is not doubled: 160 stays 160,
                    // while 500 with FIXED is stored as 1000. When the element has no type, the
                    // one already in ps decides.
                    LineSpacingType effective = type ? *type : ps.line_spacing_type;
                    ps.line_spacing = effective == LineSpacingType::Percent ? *value : doubled(*value);
                    if (effective != LineSpacingType::Percent) halved_spacing = *value;
                }
                case_applied = true;
            } else {
                if (type) remembered_type = type;
                if (value) remembered_value = value;
            }
            continue;
        }
        size_t slot = margin_slot(local);
        if (slot == 5 && local != "margin") continue;
        auto value = ev->attributes().find("value");
        if (!value) continue;
        // An empty margin element with a value gets this far with slot 5. It sets no field, but
        // inside a case it still marks the case as applied.
        int32_t v = attr_i32(*value);
        if (in_case) {
            if (slot < 5) {
                *margin_field(ps, local) = doubled(v);
                // The undoubled value is kept for the comparison after the loop. If the case says
                // 283, the field first becomes 566; a default of 567 agrees, since 567 / 2 is 283
                // in integer division, and 567 then replaces it. A default of 600 would not agree,
                // and 566 would stay.
                halved[slot] = v;
            }
            case_applied = true;
        } else if (slot < 5) {
            remembered[slot] = v;
        }
    }
    // Same order as in margin_slot, so that index i names the field which remembered[i] and
    // halved[i] belong to.
    constexpr std::string_view kNames[] = {"left", "right", "intent", "prev", "next"};
    // No usable case was found, so the default values are taken as they are, without doubling.
    // Fields the default branch does not mention keep what ps already held.
    if (!case_applied) {
        for (size_t i = 0; i < 5; ++i)
            if (remembered[i]) *margin_field(ps, kNames[i]) = *remembered[i];
        if (remembered_type) ps.line_spacing_type = *remembered_type;
        if (remembered_value) ps.line_spacing = *remembered_value;
    } else {
        // The unit branch holds half values; an odd value lost its last bit
        // there, and the default branch, when it agrees, still has it.
        for (size_t i = 0; i < 5; ++i)
            if (remembered[i] && halved[i] && *remembered[i] / 2 == *halved[i])
                *margin_field(ps, kNames[i]) = *remembered[i];
        // The spacing also needs the same type in both branches, or no type in the default one;
        // otherwise the two numbers would not measure the same thing.
        if (remembered_value && halved_spacing && *remembered_value / 2 == *halved_spacing &&
            (!remembered_type || *remembered_type == ps.line_spacing_type))
            ps.line_spacing = *remembered_value;
    }
    return {};
}

// Applies the attributes and then the children in document order, so a later element overrides
// what an earlier one set. The shape is appended only at the end, and a reader error on the way
// adds nothing.
std::expected<void, model::HwpxError> read_para_pr(const XmlEvent& tag, bool has_content, XmlReader& reader,
                                                   model::DocInfo& info) {
    model::ParaShape ps;
    ps.line_spacing = 0;
    // 0x180 sets bits 7 and 8: the KEEP_WORD state of breakNonLatinWord and snapToGrid are on
    // unless an attribute turns them off.
    ps.attr1 = 0x180;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "tabPrIDRef") ps.tab_def_id = attr_u16(a);
        else if (a.name == "condense") {
            // The value is capped at 75 and stored in the seven bits 9 to 15, which are cleared
            // first.
            uint32_t c = std::min<uint32_t>(attr_u32(a), 75);
            ps.attr1 = (ps.attr1 & ~(0x7Fu << 9)) | (c << 9);
        } else if (a.name == "snapToGrid") set_bit(ps.attr1, 8, attr_bool(a));
        else if (a.name == "fontLineHeight") set_bit(ps.attr1, 22, attr_bool(a));
    });
    // Margins written as children of a margin element outside any unit
    // switch hold their values like a switch's default branch does.
    bool in_margin = false;
    while (has_content) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("paraPr: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view local = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            // Only the end tag of paraPr itself ends the loop; those of its children are passed
            // over.
            if (local == "paraPr") break;
            if (local == "margin") in_margin = false;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        // Names such as "left" are taken as margins only between the tags of a margin element. The
        // slot test also guards the dereference of margin_field, and the value is stored
        // undoubled.
        if (in_margin && margin_slot(local) < 5) {
            if (auto v = ev->attributes().find("value")) *margin_field(ps, local) = attr_i32(*v);
            continue;
        }
        if (local == "align") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "horizontal") ps.alignment = parse_para_horizontal_align(attr_string(a));
                else if (a.name == "vertical")
                    ps.attr1 = (ps.attr1 & ~(3u << 20)) | (parse_para_vertical_align(attr_string(a)) << 20);
            });
        } else if (local == "heading") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") ps.head_type = parse_head_type(attr_string(a));
                else if (a.name == "idRef") ps.num_id = attr_u16(a);
                else if (a.name == "level") ps.level = attr_u8(a);
            });
        } else if (local == "breakSetting") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "breakLatinWord") {
                    std::string t = attr_string(a);
                    // An unknown word gives -1 and leaves bits 5 and 6 alone, but its text is
                    // still kept. The move has to come after the comparisons, which read the same
                    // string.
                    int unit = t == "KEEP_WORD" ? 0 : t == "HYPHENATION" ? 1 : t == "BREAK_WORD" ? 2 : -1;
                    if (unit >= 0) ps.attr1 = (ps.attr1 & ~(3u << 5)) | (static_cast<uint32_t>(unit) << 5);
                    ps.break_latin_word_text = std::move(t);
                } else if (a.name == "breakNonLatinWord") {
                    std::string t = attr_string(a);
                    if (t == "KEEP_WORD") set_bit(ps.attr1, 7, true);
                    else if (t == "BREAK_WORD") set_bit(ps.attr1, 7, false);
                } else if (a.name == "widowOrphan") {
                    // This flag and the three after it are only ever switched on. Their bits are
                    // clear in the starting value 0x180, so a false attribute needs no action.
                    if (attr_bool(a)) ps.attr1 |= kBit(16);
                } else if (a.name == "keepWithNext") {
                    if (attr_bool(a)) ps.attr1 |= kBit(17);
                } else if (a.name == "keepLines") {
                    if (attr_bool(a)) ps.attr1 |= kBit(18);
                } else if (a.name == "pageBreakBefore") {
                    if (attr_bool(a)) ps.attr1 |= kBit(19);
                }
            });
        } else if (local == "autoSpacing") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "eAsianEng" && attr_bool(a)) ps.attr2 |= kBit(4);
                else if (a.name == "eAsianNum" && attr_bool(a)) ps.attr2 |= kBit(5);
            });
        } else if (local == "margin") {
            // An Empty event has no End event to clear the flag again, so only a real start tag
            // may set it.
            in_margin = ev->kind == XmlEventKind::Start;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "left") ps.margin_left = attr_i32(a);
                else if (a.name == "right") ps.margin_right = attr_i32(a);
                else if (a.name == "indent") ps.indent = attr_i32(a);
                else if (a.name == "prev") ps.spacing_before = attr_i32(a);
                else if (a.name == "next") ps.spacing_after = attr_i32(a);
            });
        } else if (local == "lineSpacing") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") ps.line_spacing_type = parse_line_spacing_type(attr_string(a));
                else if (a.name == "value") ps.line_spacing = attr_i32(a);
            });
        } else if (local == "border") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // The four offsets are stored in the order left, right, top, bottom.
                if (a.name == "borderFillIDRef") ps.border_fill_id = attr_u16(a);
                else if (a.name == "offsetLeft") ps.border_spacing[0] = attr_i16(a);
                else if (a.name == "offsetRight") ps.border_spacing[1] = attr_i16(a);
                else if (a.name == "offsetTop") ps.border_spacing[2] = attr_i16(a);
                else if (a.name == "offsetBottom") ps.border_spacing[3] = attr_i16(a);
                else if (a.name == "connect") set_bit(ps.attr1, 28, attr_bool(a));
                else if (a.name == "ignoreMargin") set_bit(ps.attr1, 29, attr_bool(a));
            });
        } else if (local == "switch" && ev->kind == XmlEventKind::Start) {
            // The switch writes into the shape as filled so far, and its line spacing may depend
            // on a type set earlier. An empty switch element is kept out by the condition, as the
            // callee would read on past it in search of an end tag.
            if (auto r = read_para_pr_switch(reader, ps); !r) return r;
        }
    }
    // The word holds what the fields say, as one read from an HWP 5 file does.
    ps.attr1 = model::compose_para_shape_attr1(ps);
    // Runs after attr1 has been recomposed, which in turn needs every child to have been applied
    // to ps.
    info.para_shapes.push_back(std::move(ps));
    return {};
}

}  // namespace drel::hwpx
