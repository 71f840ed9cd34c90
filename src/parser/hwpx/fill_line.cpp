// Fill brushes, outlines, drop shadows and the rendering transform of
// drawing objects.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/byte_cursor.h"
#include "parser/hwpx/header.h"
#include "parser/hwpx/section_readers.h"
#include "parser/hwpx/shape_words.h"

namespace drel::hwpx {
namespace {

// Strict whole-text parse: from_chars does not take a leading plus, so one is removed first, and
// anything left over after the number makes the result empty. "+1.5" gives 1.5, while "1.5px" and
// "" give nothing. The words "inf" and "nan" do parse, so callers that convert to an integer must
// deal with NaN themselves.
std::optional<double> parse_f64(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// The match is exact and case-sensitive; any other word gives 0.
uint8_t image_effect(std::string_view s) {
    if (s == "GRAY_SCALE") return 1;
    if (s == "BLACK_WHITE") return 2;
    return 0;
}

// A word missing from the table becomes 1, whereas the cap and arrow lookups in read_line_shape
// fall back to 0.
uint8_t line_style_code(std::string_view s) {
    return static_cast<uint8_t>(words::code_of(words::kLineStyle, s).value_or(1));
}

// Exact search through the word table. Several words share one code, so the mapping cannot be
// reversed: LEFT_TOP and DROP both give 1. A word outside the table gives 0.
uint32_t shadow_code(std::string_view s) {
    struct W {
        std::string_view w;
        uint32_t c;
    };
    static constexpr W kWords[] = {
        {"PARELLEL_LEFTTOP", 1},     {"LEFT_TOP", 1},          {"DROP", 1},          {"PARELLEL_RIGHTTOP", 2},
        {"RIGHT_TOP", 2},            {"CONTINUOUS", 2},        {"PARELLEL_LEFTBOTTOM", 3}, {"LEFT_BOTTOM", 3},
        {"PARELLEL_RIGHTBOTTOM", 4}, {"RIGHT_BOTTOM", 4},      {"SHEAR_LEFTTOP", 5}, {"OUTSIDE", 5},
        {"INSIDE", 5},               {"CENTER", 5},            {"SHEAR_RIGHTTOP", 6}, {"SHEAR_LEFTBOTTOM", 7},
        {"SHEAR_RIGHTBOTTOM", 8},    {"PERS_LEFTTOP", 9},      {"PERS_RIGHTTOP", 10}, {"PERS_LEFTBOTTOM", 11},
        {"PERS_RIGHTBOTTOM", 12},    {"SCALE_NARROW", 13},     {"SCALE_ENLARGE", 14},
    };
    for (const auto& w : kWords)
        if (s == w.w) return w.c;
    return 0;
}

// Fills six slots from attributes e1 to e6 and passes them to Matrix in that order. An attribute
// that is absent or not a number leaves 0, so an element without any of them yields six zeros. A
// value of 0.1 is kept as about 0.100000001490, the nearest float, while 3 stays exactly 3.
model::Matrix read_matrix_attrs(const XmlEvent& ev) {
    double e[6] = {0, 0, 0, 0, 0, 0};
    for_each_attr(ev, [&](const XmlAttr& a) {
        // Only two-character names from e1 to e6 pass, which keeps the index computed below within
        // 0 to 5; e3 lands in slot 2.
        if (a.name.size() != 2 || a.name[0] != 'e' || a.name[1] < '1' || a.name[1] > '6') return;
        double v = parse_f64(attr_string(a)).value_or(0.0);
        // Fractions are stored in single precision; whole numbers exactly.
        if (std::isfinite(v) && v != std::trunc(v)) v = static_cast<double>(static_cast<float>(v));
        e[a.name[1] - '1'] = v;
    });
    return model::Matrix{e[0], e[1], e[2], e[3], e[4], e[5]};
}

// Appends 48 bytes, six doubles of 8 bytes with the lowest byte first. The shifts make the order
// independent of the host, so 1.0 is written as 00 00 00 00 00 00 F0 3F.
void append_matrix_bytes(model::Bytes& out, const model::Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        uint64_t bits;
        // Copying the bytes is the defined way to get at the bits of a double; a pointer cast
        // would break the aliasing rules.
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

}  // namespace

// Colour, width and outline style go to their own fields, while the other attributes are packed
// into the single word attr. Each has its own bit range there and the ranges do not overlap, so
// the order of attributes does not matter. A range whose attribute is absent keeps what the
// default-constructed line holds.
model::ShapeBorderLine read_line_shape(const XmlEvent& ev) {
    model::ShapeBorderLine l;
    // Sets `bits` wide field at `shift` of the attribute word.
    auto put = [&](uint32_t shift, uint32_t bits, uint32_t value) {
        // For shift 6 and 4 bits this is 15 << 6, or 0x3C0. The width must stay below 32, since
        // shifting a 32-bit one by 32 is undefined.
        const uint32_t mask = ((1u << bits) - 1) << shift;
        // The field is cleared before it is set, so a new value replaces the old one instead of
        // mixing with it. Bits of a value too large for its field are cut off and cannot spill
        // into the next.
        l.attr = (l.attr & ~mask) | ((value << shift) & mask);
    };
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "color") l.color = attr_color(a);
        else if (a.name == "width") l.width = attr_i32(a);
        else if (a.name == "style") put(0, 6, line_style_code(attr_string(a)));
        else if (a.name == "endCap") put(6, 4, words::code_of(words::kEndCap, attr_string(a)).value_or(0));
        else if (a.name == "headStyle") put(10, 6, words::code_of(words::kArrowStyle, attr_string(a)).value_or(0));
        else if (a.name == "tailStyle") put(16, 6, words::code_of(words::kArrowStyle, attr_string(a)).value_or(0));
        else if (a.name == "headSz") put(22, 4, words::code_of(words::kArrowSize, attr_string(a)).value_or(0));
        else if (a.name == "tailSz") put(26, 4, words::code_of(words::kArrowSize, attr_string(a)).value_or(0));
        else if (a.name == "tailfill") put(30, 1, attr_bool(a) ? 1 : 0);
        else if (a.name == "headfill") put(31, 1, attr_bool(a) ? 1 : 0);
        else if (a.name == "outlineStyle") {
            std::string v = attr_string(a);
            l.outline_style = v == "OUTER" ? 1 : v == "INNER" ? 2 : 0;
        }
    });
    return l;
}

model::ShapeShadow read_shape_shadow(const XmlEvent& ev) {
    model::ShapeShadow s;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "type") s.kind = shadow_code(attr_string(a));
        else if (a.name == "color") s.color = attr_color(a);
        else if (a.name == "offsetX") s.offset_x = attr_i32(a);
        else if (a.name == "offsetY") s.offset_y = attr_i32(a);
        else if (a.name == "alpha") {
            std::string t = attr_string(a);
            double v = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            // Text that is not a number in full counts as 0. NaN has to go here because clamp
            // would let it through and its conversion to a byte is undefined.
            if (ec != std::errc() || p != t.data() + t.size() || std::isnan(v)) v = 0;
            // A whole number is the 0-255 code itself; a fraction up to 1 a share of 255.
            const bool whole = t.find_first_of(".eE") == std::string::npos;
            // "128" stays 128 and "1" stays 1, but "1.0" becomes 255 and "0.5" becomes 127.5,
            // which the cast below cuts to 127. A fraction above 1, such as "2.5", is taken as a
            // code and ends as 2.
            v = (!whole && v <= 1.0) ? std::max(v, 0.0) * 255.0 : std::clamp(v, 0.0, 255.0);
            s.alpha = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    });
    return s;
}

// Expects the fillBrush start tag to have been read already and consumes events through its end
// tag. Nested elements are handled in one flat loop, so img and color find their parent through
// the optional members of f. If several brushes occur, the last one sets fill_type, and the data
// of the earlier ones remains in f.
std::expected<model::FillInfo, model::HwpxError> read_fill_brush(XmlReader& reader) {
    model::FillInfo f;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("fillBrush: ", ev.error()));
        // Input that ends early is not an error here; what was read so far is returned.
        if (ev->kind == XmlEventKind::Eof) return f;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "fillBrush") return f;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        if (l == "winBrush") {
            f.fill_type = model::FillType::Solid;
            model::SolidFill s{0, 0, -1};
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "faceColor") s.background_color = attr_color(a);
                else if (a.name == "hatchColor") s.pattern_color = attr_color(a);
                else if (a.name == "hatchStyle") {
                    // A hatch name that does not parse leaves the starting pattern type in place.
                    if (auto h = parse_hatch_style(attr_string(a))) s.pattern_type = *h;
                } else if (a.name == "alpha") {
                    // The share from 0 to 1 is scaled and cut, so 0.5 gives 127. Text that is no
                    // number leaves f.alpha as it was.
                    if (auto v = parse_f64(attr_string(a)); v && !std::isnan(*v))
                        f.alpha = static_cast<uint8_t>(std::clamp(std::clamp(*v, 0.0, 1.0) * 255.0, 0.0, 255.0));
                }
            });
            f.solid = s;
        } else if (l == "imgBrush") {
            f.fill_type = model::FillType::Image;
            model::ImageFill img;
            if (auto a = ev->attributes().find("mode")) img.mode = parse_image_fill_mode(attr_string(*a));
            f.image = img;
        } else if (l == "img" || l == "image") {
            // An image element counts only once an imgBrush has been seen, because its attributes
            // are written into that brush.
            if (!f.image) continue;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "binaryItemIDRef") f.image->bin_id = normalised_image_id(attr_string(a));
                else if (a.name == "bright") f.image->brightness = attr_i8(a);
                else if (a.name == "contrast") f.image->contrast = attr_i8(a);
                else if (a.name == "effect") f.image->effect = image_effect(attr_string(a));
            });
        } else if (l == "gradation") {
            f.fill_type = model::FillType::Gradient;
            model::GradientFill g;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") g.kind = parse_gradation_type(attr_string(a));
                else if (a.name == "angle") g.angle = attr_i16(a);
                else if (a.name == "centerX") g.center_x = attr_i16(a);
                else if (a.name == "centerY") g.center_y = attr_i16(a);
                else if (a.name == "step") g.step = attr_i16(a);
                else if (a.name == "stepCenter") g.step_center = attr_u8(a);
                else if (a.name == "alpha") {
                    double v = parse_f64(attr_string(a)).value_or(0.0);
                    if (std::isnan(v)) v = 0;
                    // Scaled and rounded, so 0.5 gives 127.5 and then 128. Clamping first keeps
                    // the result within a byte.
                    v = std::round(std::clamp(v, 0.0, 1.0) * 255.0);
                    f.alpha = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
                }
            });
            // Stored before the children are read, so that the color elements that follow have a
            // gradient to append to.
            f.gradient = std::move(g);
        } else if (l == "color") {
            if (!f.gradient) continue;
            if (auto a = ev->attributes().find("value")) f.gradient->colors.push_back(attr_color(*a));
        }
    }
}

// Reads the matrices up to the end tag, then sets both the combined matrix and its byte form. Both
// are written only at the end, so a reader error leaves sc unchanged.
std::expected<void, model::HwpxError> read_rendering_info(XmlReader& reader, model::ShapeComponent& sc) {
    model::Matrix t;
    std::vector<std::pair<model::Matrix, model::Matrix>> pairs;  // (scale, rotation)
    std::optional<model::Matrix> pending;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("renderingInfo: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "renderingInfo") break;
        if (ev->kind != XmlEventKind::Empty) continue;
        if (l == "transMatrix") {
            t = read_matrix_attrs(*ev);
        } else if (l == "scaMatrix") {
            pending = read_matrix_attrs(*ev);
        } else if (l == "rotMatrix") {
            // A rotation closes the pair with the scale waiting before it, or with a default
            // matrix if there is none. The reset keeps that scale from being used again for the
            // next rotation.
            pairs.emplace_back(pending.value_or(model::Matrix{}), read_matrix_attrs(*ev));
            pending.reset();
        }
    }
    // A last scale with no rotation after it still forms a pair.
    if (pending) pairs.emplace_back(*pending, model::Matrix{});
    // M = T · R1 · S1 · … (each pair's rotation, then its scale).
    model::Matrix m = t;
    // The order of the factors matters, since matrix products do not commute.
    for (const auto& [s, r] : pairs) m = model::multiply(model::multiply(m, r), s);
    sc.matrix = m;
    model::Bytes data;
    // Two bytes for the count, 48 for the translation matrix and 96 for each pair; two pairs take
    // 242 bytes.
    data.reserve(2 + 48 + 96 * pairs.size());
    // The count is written in 16 bits. Capping it, and looping up to the capped value below, keeps
    // the count and the pairs written in agreement.
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(pairs.size(), 0xFFFF));
    data.push_back(static_cast<uint8_t>(count & 0xFF));
    data.push_back(static_cast<uint8_t>(count >> 8));
    append_matrix_bytes(data, t);
    for (size_t i = 0; i < count; ++i) {
        // In the bytes the scale comes before the rotation, the reverse of their order in the
        // product above.
        append_matrix_bytes(data, pairs[i].first);
        append_matrix_bytes(data, pairs[i].second);
    }
    sc.raw_matrix = std::move(data);
    return {};
}

}  // namespace drel::hwpx
