/*
 * Plays EMF records in file order and writes SVG markup for them. convert_emf_to_svg takes the
 * bounds from the header, begin_emf_group opens a group whose matrix maps them onto the target,
 * and std::visit hands each later record to a Player overload. State records change the object
 * table, device context, save stack or pending path in EmfPlayerState; drawing records append
 * elements styled by the context of that moment, so the order matters. Coordinates are written as
 * recorded, leaving the scaling to the group. Passing the output bound sets too_large, which turns
 * the conversion into an error.
 */
#include "emf/converter/player.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/base64.h"
#include "base/number_format.h"
#include "renderer/svg/svg_image.h"

namespace drel::emf {

namespace {

constexpr uint32_t kPsNull = 5;
constexpr uint32_t kBsNull = 1;

void append_int(std::string& out, int64_t v) {
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room
    // and its error code needs no check.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_rgb(std::string& out, ColorRef c) {
    out += "rgb(";
    // Red sits in the lowest byte, the reverse of the usual web order: 0x00FF8000 becomes
    // rgb(0,128,255).
    append_int(out, c & 0xFF);
    out += ',';
    append_int(out, (c >> 8) & 0xFF);
    out += ',';
    append_int(out, (c >> 16) & 0xFF);
    out += ')';
}

struct Stroke {
    enum class Kind : uint8_t { Black, None, Pen } kind = Kind::Black;
    ColorRef color = 0;
    float width = 1;
};

Stroke emf_stroke(const EmfDeviceContext& dc) {
    // With no pen selected the default Stroke applies: black, one unit wide.
    if (!dc.pen) return {};
    // The mask keeps just the line style in the low four bits, so a null pen is recognised
    // whatever other style flags are set.
    if ((dc.pen->style & 0x0F) == kPsNull) return {Stroke::Kind::None, 0, 0};
    const int32_t w = dc.pen->width.x;
    // Widths below 2, including zero and negative ones, become 1, so a pen that draws at all
    // leaves a visible line.
    return {Stroke::Kind::Pen, dc.pen->color, w >= 2 ? static_cast<float>(w) : 1.0f};
}

// ` stroke="{}" stroke-width="{:.2}"`
void append_stroke(std::string& out, const Stroke& s) {
    out += " stroke=\"";
    switch (s.kind) {
        case Stroke::Kind::Black: out += "black"; break;
        case Stroke::Kind::None: out += "none"; break;
        case Stroke::Kind::Pen: append_rgb(out, s.color); break;
    }
    out += "\" stroke-width=\"";
    base::append_fixed(out, s.width, 2);
    out += '"';
}

// ` fill="{}"` by the selected brush.
void append_fill(std::string& out, const EmfDeviceContext& dc) {
    out += " fill=\"";
    if (!dc.brush || dc.brush->style == kBsNull) {
        out += "none";
    } else {
        append_rgb(out, dc.brush->color);
    }
    out += '"';
}

// ` fill="{}" stroke="{}" stroke-width="{:.2}"/>`
void close_shape(std::string& out, const EmfDeviceContext& dc, bool filled) {
    if (filled) {
        append_fill(out, dc);
    } else {
        out += " fill=\"none\"";
    }
    append_stroke(out, emf_stroke(dc));
    out += "/>";
}

void emit_path(EmfPlayerState& s, bool fill, bool stroke) {
    // Painting consumes the path: it is cleared below, so a second paint record without new path
    // data draws nothing.
    if (s.path_data.empty()) return;
    auto& out = s.output;
    out += "<path d=\"";
    out += s.path_data;
    out += '"';
    if (fill) {
        append_fill(out, s.dc);
    } else {
        out += " fill=\"none\"";
    }
    append_stroke(out, stroke ? emf_stroke(s.dc) : Stroke{Stroke::Kind::None, 0, 0});
    out += "/>";
    s.path_data.clear();
}

void draw_rect(EmfPlayerState& s, const RectL& b, const SizeL* corner) {
    // Edges are widened to 64 bits because the difference of two 32-bit values can overflow 32
    // bits. Taking the minimum and the absolute difference also copes with boxes whose edges are
    // swapped, as SVG rejects negative sizes.
    const int64_t l = b.left, t = b.top, r = b.right, bo = b.bottom;
    auto& out = s.output;
    out += "<rect x=\"";
    append_int(out, std::min(l, r));
    out += "\" y=\"";
    append_int(out, std::min(t, bo));
    out += "\" width=\"";
    append_int(out, std::abs(r - l));
    out += "\" height=\"";
    append_int(out, std::abs(bo - t));
    out += '"';
    if (corner) {
        out += " rx=\"";
        // The corner holds the full width and height of the rounding ellipse while rx and ry are
        // radii: a corner 20 wide gives rx 10.
        append_int(out, std::abs(int64_t{corner->cx}) / 2);
        out += "\" ry=\"";
        append_int(out, std::abs(int64_t{corner->cy}) / 2);
        out += '"';
    }
    close_shape(out, s.dc, true);
}

void draw_ellipse(EmfPlayerState& s, const RectL& b) {
    const int64_t l = b.left, t = b.top, r = b.right, bo = b.bottom;
    auto& out = s.output;
    out += "<ellipse cx=\"";
    // Integer halves drop the fraction: a box from 0 to 5 gives cx 2 and rx 2. draw_arc works in
    // doubles instead and keeps it.
    append_int(out, (l + r) / 2);
    out += "\" cy=\"";
    append_int(out, (t + bo) / 2);
    out += "\" rx=\"";
    append_int(out, std::abs(r - l) / 2);
    out += "\" ry=\"";
    append_int(out, std::abs(bo - t) / 2);
    out += '"';
    close_shape(out, s.dc, true);
}

enum class ArcKind { Arc, Chord, Pie };

void append_xy(std::string& out, double x, double y) {
    out += base::format_f32(static_cast<float>(x));
    out += ' ';
    out += base::format_f32(static_cast<float>(y));
}

// Arcs run counter-clockwise (as seen on the page) from where the radial
// through Start cuts the ellipse to where the radial through End does; when
// both radials coincide the whole ellipse is drawn.
void draw_arc(EmfPlayerState& s, const ArcFields& a, ArcKind kind) {
    const int64_t l = a.box.left, t = a.box.top, r = a.box.right, b = a.box.bottom;
    // Doubled coordinates keep the centre's halves exact in integers.
    const int64_t cx2 = l + r, cy2 = t + b;
    const double cx = cx2 * 0.5, cy = cy2 * 0.5;
    const double rx = std::abs(r - l) * 0.5, ry = std::abs(b - t) * 0.5;
    if (rx <= 0 || ry <= 0) return;  // no ellipse to follow
    int64_t dx1 = 2 * int64_t{a.start.x} - cx2, dy1 = 2 * int64_t{a.start.y} - cy2;
    int64_t dx2 = 2 * int64_t{a.end.x} - cx2, dy2 = 2 * int64_t{a.end.y} - cy2;
    // A radial point at the centre has no direction: take the one to the right.
    if (dx1 == 0 && dy1 == 0) dx1 = 1;
    if (dx2 == 0 && dy2 == 0) dx2 = 1;
    // Finds where the ray from the centre along (dx, dy) meets the ellipse. Dividing by the radii
    // turns the ellipse into a unit circle, and k scales the vector to land on it. Only the
    // direction counts, so the doubled offsets need no halving: with rx 10 and ry 5, (40, 0) gives
    // k = 0.25 and the point 10 to the right of the centre. The vector must not be zero, which the
    // replacements above ensure.
    auto cut = [&](int64_t dx, int64_t dy) {
        const double ux = dx / rx, uy = dy / ry;
        const double k = 1.0 / std::sqrt(ux * ux + uy * uy);
        return std::pair<double, double>{cx + dx * k, cy + dy * k};
    };
    const auto [x1, y1] = cut(dx1, dy1);
    const auto [x2, y2] = cut(dx2, dy2);
    // With y downwards a positive cross product turns clockwise on the page,
    // so the counter-clockwise way from the first radial to the second is
    // the long one.
    const __int128 cross = static_cast<__int128>(dx1) * dy2 - static_cast<__int128>(dy1) * dx2;
    // The products of doubled coordinates can pass 64 bits, hence the 128-bit type. A zero cross
    // product alone also fits opposite radials, so the sign of the dot product tells the same
    // direction (whole ellipse) from the opposite one (half).
    const __int128 dot = static_cast<__int128>(dx1) * dx2 + static_cast<__int128>(dy1) * dy2;
    const bool whole = cross == 0 && dot > 0;

    auto& out = s.output;
    out += "<path d=\"M ";
    if (kind == ArcKind::Pie) {
        append_xy(out, cx, cy);
        out += " L ";
    }
    append_xy(out, x1, y1);
    auto arc_to = [&](bool large, double x, double y) {
        out += " A ";
        append_xy(out, rx, ry);
        // The flags are rotation, large arc and sweep. Sweep stays 0, which in SVG's downward y
        // axis is counter-clockwise.
        out += large ? " 0 1 0 " : " 0 0 0 ";
        append_xy(out, x, y);
    };
    if (whole) {
        // SVG omits an arc whose end equals its start, so the whole ellipse is drawn as two halves
        // by way of the point opposite the start.
        arc_to(true, cx - (x1 - cx), cy - (y1 - cy));
        arc_to(true, x1, y1);
    } else {
        arc_to(cross > 0, x2, y2);
    }
    // Closing turns an arc into a chord by a straight line back to its start; for a pie the path
    // began at the centre, so the same Z draws the second radial's return.
    if (kind != ArcKind::Arc) out += " Z";
    out += '"';
    close_shape(out, s.dc, kind != ArcKind::Arc);
}

void draw_poly(EmfPlayerState& s, const PolyFields& p, bool polygon) {
    if (p.points.empty()) return;
    auto& out = s.output;
    out += polygon ? "<polygon points=\"" : "<polyline points=\"";
    format_emf_points(out, p.points);
    out += '"';
    close_shape(out, s.dc, polygon);
}

void draw_bezier(EmfPlayerState& s, const PolyFields& p) {
    if (p.points.empty()) return;
    auto& out = s.output;
    out += "<path d=\"M";
    append_int(out, p.points[0].x);
    out += ' ';
    append_int(out, p.points[0].y);
    // The first point starts the path and each curve takes three more: two controls and an end.
    // Leftover points that do not make up a triple are ignored, so six points give one curve and
    // the last two are unused.
    for (size_t i = 1; i + 3 <= p.points.size(); i += 3) {
        out += " C";
        for (size_t k = 0; k < 3; ++k) {
            if (k) out += ' ';
            append_int(out, p.points[i + k].x);
            out += ' ';
            append_int(out, p.points[i + k].y);
        }
    }
    out += '"';
    close_shape(out, s.dc, false);
}

void draw_text(EmfPlayerState& s, const ExtTextOutW& t) {
    if (t.text.empty()) return;
    const auto& f = s.dc.font;
    auto& out = s.output;
    out += "<text x=\"";
    append_int(out, t.reference.x);
    out += "\" y=\"";
    append_int(out, t.reference.y);
    out += "\" font-family=\"";
    if (f && !f->face_name.empty()) {
        escape_svg_text(out, f->face_name);
    } else {
        out += "sans-serif";
    }
    out += "\" font-size=\"";
    // The height may be negative, so its magnitude is used, widened first because the lowest
    // 32-bit value has no positive counterpart. A zero height becomes 1; without a selected font
    // the size is 12.
    base::append_fixed(out, f ? static_cast<double>(std::max<int64_t>(std::abs(int64_t{f->height}), 1)) : 12.0, 2);
    out += "\" font-weight=\"";
    out += f && f->weight >= 700 ? "bold" : "normal";
    out += "\" font-style=\"";
    out += f && f->italic != 0 ? "italic" : "normal";
    out += "\" fill=\"";
    append_rgb(out, s.dc.text_color);
    out += "\">";
    escape_svg_text(out, t.text);
    out += "</text>";
}

void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    // Least significant byte first, as BMP headers store their numbers, whatever the byte order of
    // the machine.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Width times height of a BitmapInfo header (the 12-byte core header or a
// longer one); 0 when the header is too short to say.
uint64_t bitmap_pixels(std::span<const uint8_t> info) {
    auto le = [&](size_t at, size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(info[at + i]) << (8 * i);
        return v;
    };
    if (info.size() < 12) return 0;
    // A core header keeps width and height as 16-bit values at offsets 4 and 6; longer headers use
    // signed 32-bit values at 4 and 8.
    if (le(0, 4) == 12) return uint64_t{le(4, 2)} * le(6, 2);
    if (info.size() < 16) return 0;
    const auto w = static_cast<int32_t>(le(4, 4)), h = static_cast<int32_t>(le(8, 4));
    // Height is negative in a top-down bitmap, so magnitudes are multiplied. Each is at most 2^31,
    // so the product fits in 64 bits.
    return static_cast<uint64_t>(std::abs(int64_t{w})) * static_cast<uint64_t>(std::abs(int64_t{h}));
}

void draw_image(EmfPlayerState& s, const StretchDIBits& d) {
    // A BMP file is the record's header and bits behind a 14-byte file header, which is rebuilt
    // here: signature, total size, a reserved zero field and the offset where the bits begin.
    const uint64_t file_size = 14 + uint64_t{d.bitmap_info.size()} + d.bits.size();
    if (file_size > UINT32_MAX) return;  // no BMP file can say it
    std::vector<uint8_t> bmp;
    bmp.reserve(static_cast<size_t>(file_size));
    bmp.push_back('B');
    bmp.push_back('M');
    put_u32(bmp, static_cast<uint32_t>(file_size));
    put_u32(bmp, 0);
    put_u32(bmp, static_cast<uint32_t>(14 + d.bitmap_info.size()));
    bmp.insert(bmp.end(), d.bitmap_info.begin(), d.bitmap_info.end());
    bmp.insert(bmp.end(), d.bits.begin(), d.bits.end());

    // A small compressed bitmap may stand for a huge picture: decoding is
    // held to a budget per picture.
    std::optional<std::vector<uint8_t>> png;
    const uint64_t pixels = bitmap_pixels(d.bitmap_info);
    // decoded_pixels grows only after this test, so it stays within the maximum and the
    // subtraction cannot wrap. A picture over the remaining budget is not decoded but embedded as
    // BMP, as is one that fails to re-encode.
    if (pixels <= kMaxDecodedPixels - s.decoded_pixels) {
        s.decoded_pixels += pixels;
        png = render::reencode_image_png(bmp);
    }
    const std::span<const uint8_t> embedded = png ? std::span<const uint8_t>(*png) : std::span<const uint8_t>(bmp);
    // Refuse before encoding when the picture alone would pass the bound.
    const uint64_t encoded = (uint64_t{embedded.size()} + 2) / 3 * 4;
    if (s.output.size() + s.path_data.size() + encoded > kMaxEmfSvgBytes) {
        s.too_large = true;
        return;
    }
    auto& out = s.output;
    out += "<image x=\"";
    append_int(out, d.x_dest);
    out += "\" y=\"";
    append_int(out, d.y_dest);
    out += "\" width=\"";
    append_int(out, d.cx_dest);
    out += "\" height=\"";
    append_int(out, d.cy_dest);
    out += png ? "\" preserveAspectRatio=\"none\" href=\"data:image/png;base64,"
               : "\" preserveAspectRatio=\"none\" href=\"data:image/bmp;base64,";
    base::append_base64(out, embedded);
    out += "\"/>";
}

void restore_dc(EmfPlayerState& s, int32_t saved_dc) {
    // Only relative restores are followed: -1 means the latest save, -2 the one before. Zero and
    // positive values leave the context alone, as does a count beyond the saves made.
    if (saved_dc >= 0) return;
    uint64_t n = static_cast<uint64_t>(-static_cast<int64_t>(saved_dc));
    if (n > s.saved.size() + s.saved_uncounted) return;
    if (n <= s.saved_uncounted) {
        // Only counted saves are popped: the context they held is unknown,
        // so the current one stays.
        s.saved_uncounted -= n;
        return;
    }
    n -= s.saved_uncounted;
    s.saved_uncounted = 0;
    // Drops the saves above the wanted one, which then becomes the last. With 5 stored and 2
    // counted saves, a restore of -4 uses up the 2 counted ones, leaving n = 2: the list shrinks
    // to 4, its last context is taken and 3 remain.
    s.saved.resize(s.saved.size() - static_cast<size_t>(n - 1));
    s.dc = std::move(s.saved.back());
    s.saved.pop_back();
}

// The visitor behind play_emf_record. It borrows the state, so it can be made afresh for each
// record. Overloads with an empty body accept records that have no effect on the output, such as
// the mapping and transform records.
struct Player {
    EmfPlayerState& s;

    void operator()(const EmfHeader&) {}
    void operator()(const Eof&) {}
    void operator()(const Unknown&) {}
    void operator()(const SetWindowExtEx&) {}
    void operator()(const SetWindowOrgEx&) {}
    void operator()(const SetViewportExtEx&) {}
    void operator()(const SetViewportOrgEx&) {}
    void operator()(const SetMapMode&) {}
    void operator()(const SetBkMode&) {}
    void operator()(const SetBkColor&) {}
    void operator()(const SetTextAlign&) {}
    void operator()(const SetWorldTransform&) {}
    void operator()(const ModifyWorldTransform&) {}
    void operator()(const SetTextColor& r) { s.dc.text_color = r.color; }
    void operator()(const CreatePen& r) { s.object_table.insert_or_assign(r.ih_pen, EmfObject{r.pen}); }
    void operator()(const CreateBrushIndirect& r) {
        s.object_table.insert_or_assign(r.ih_brush, EmfObject{r.brush});
    }
    void operator()(const ExtCreateFontIndirectW& r) {
        s.object_table.insert_or_assign(r.ih_fonts, EmfObject{r.font});
    }
    // Copies the object into the slot of its own kind, so deleting or replacing the table entry
    // later leaves the context's pen, brush or font as it was. An unknown handle changes nothing.
    void operator()(const SelectObject& r) {
        auto it = s.object_table.find(r.ih_object);
        if (it == s.object_table.end()) return;
        if (const auto* pen = std::get_if<LogPen>(&it->second)) s.dc.pen = *pen;
        if (const auto* brush = std::get_if<LogBrush>(&it->second)) s.dc.brush = *brush;
        if (const auto* font = std::get_if<LogFont>(&it->second)) s.dc.font = *font;
    }
    void operator()(const DeleteObject& r) { s.object_table.erase(r.ih_object); }
    void operator()(const SaveDC&) {
        // Past the cap a save is merely counted, so memory stays bounded while later restores
        // still pair up with their saves.
        if (s.saved.size() < kMaxSavedContexts) {
            s.saved.push_back(s.dc);
        } else {
            ++s.saved_uncounted;
        }
    }
    void operator()(const RestoreDC& r) { restore_dc(s, r.saved_dc); }
    void operator()(const MoveToEx& r) { s.dc.position = r.offset; }
    void operator()(const LineTo& r) {
        if (s.in_path) {
            // MoveToEx only records the position, so the first line of a path supplies the opening
            // M: from 0,0 to 10,5 gives "M0 0 L10 5 ".
            if (s.path_data.empty()) {
                s.path_data += 'M';
                append_int(s.path_data, s.dc.position.x);
                s.path_data += ' ';
                append_int(s.path_data, s.dc.position.y);
                s.path_data += ' ';
            }
            s.path_data += 'L';
            append_int(s.path_data, r.point.x);
            s.path_data += ' ';
            append_int(s.path_data, r.point.y);
            s.path_data += ' ';
        } else {
            auto& out = s.output;
            out += "<line x1=\"";
            append_int(out, s.dc.position.x);
            out += "\" y1=\"";
            append_int(out, s.dc.position.y);
            out += "\" x2=\"";
            append_int(out, r.point.x);
            out += "\" y2=\"";
            append_int(out, r.point.y);
            out += '"';
            append_stroke(out, emf_stroke(s.dc));
            out += " fill=\"none\"/>";
        }
        // The end becomes the current position inside and outside a path, so consecutive lines
        // join up.
        s.dc.position = r.point;
    }
    void operator()(const BeginPath&) {
        s.in_path = true;
        s.path_data.clear();
    }
    // The collected data stays after the path ends, waiting for a fill or stroke record; BeginPath
    // discards what was never painted.
    void operator()(const EndPath&) { s.in_path = false; }
    void operator()(const CloseFigure&) {
        // Path data must begin with a move, so closing an empty path writes nothing.
        if (!s.path_data.empty()) s.path_data += " Z";
    }
    void operator()(const FillPath&) { emit_path(s, true, false); }
    void operator()(const StrokePath&) { emit_path(s, false, true); }
    void operator()(const StrokeAndFillPath&) { emit_path(s, true, true); }
    void operator()(const Rectangle& r) { draw_rect(s, r.box, nullptr); }
    void operator()(const RoundRect& r) { draw_rect(s, r.box, &r.corner); }
    void operator()(const Ellipse& r) { draw_ellipse(s, r.box); }
    void operator()(const Arc& r) { draw_arc(s, r, ArcKind::Arc); }
    void operator()(const Chord& r) { draw_arc(s, r, ArcKind::Chord); }
    void operator()(const Pie& r) { draw_arc(s, r, ArcKind::Pie); }
    void operator()(const Polygon16& r) { draw_poly(s, r, true); }
    void operator()(const Polyline16& r) { draw_poly(s, r, false); }
    void operator()(const PolyBezier16& r) { draw_bezier(s, r); }
    void operator()(const ExtTextOutW& r) { draw_text(s, r); }
    void operator()(const StretchDIBits& r) { draw_image(s, r); }
};

}  // namespace

void escape_svg_text(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t':
            case '\n':
            case '\r': out += c; break;
            default:
                // XML 1.0 forbids these control characters even as references, so they are dropped
                // rather than escaped. The signed-char cast keeps UTF-8 bytes from being taken for
                // them.
                if (static_cast<unsigned char>(c) < 0x20) break;
                // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
                if (static_cast<unsigned char>(c) == 0xEF && i + 2 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                    (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
                    // Together with the loop's own step this passes over all three bytes of the
                    // character.
                    i += 2;
                    break;
                }
                out += c;
        }
    }
}

void format_emf_points(std::string& out, std::span<const PointS> points) {
    // Written in place: "-32768,-32768 " is the longest a point takes.
    const size_t start = out.size();
    // Two numbers of up to six characters, a comma and a space make 14 per point. Sizing once up
    // front keeps p and end valid throughout; the unused tail is cut off at the end.
    out.resize(start + points.size() * 14);
    char* p = out.data() + start;
    char* const end = out.data() + out.size();
    for (size_t i = 0; i < points.size(); ++i) {
        if (i) *p++ = ' ';
        p = std::to_chars(p, end, points[i].x).ptr;
        *p++ = ',';
        p = std::to_chars(p, end, points[i].y).ptr;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

void begin_emf_group(EmfPlayerState& s) {
    const auto& t = s.target;
    const auto& b = s.bounds;
    const int64_t w = int64_t{b.right} - b.left;
    const int64_t h = int64_t{b.bottom} - b.top;
    float m[4] = {1, 1, t.x, t.y};  // sx, sy, tx, ty
    // Empty or reversed bounds give no scale, so the picture is then just moved to the target's
    // corner.
    if (w > 0 && h > 0) {
        m[0] = t.width / static_cast<float>(w);
        m[1] = t.height / static_cast<float>(h);
        // The shift takes the scaled left edge back out. Bounds from 100 to 300 on a target at 10
        // that is 50 wide give a scale of 0.25 and a shift of -15, so 100 lands on 10 and 300 on
        // 60.
        m[2] = t.x - static_cast<float>(b.left) * m[0];
        m[3] = t.y - static_cast<float>(b.top) * m[1];
    }
    // A box that is not finite (or overflows the scale) places the picture
    // unscaled at the origin rather than writing NaN into the page.
    for (float v : m) {
        if (!std::isfinite(v)) {
            m[0] = m[1] = 1;
            m[2] = m[3] = 0;
            break;
        }
    }
    auto& out = s.output;
    // The group is left open here; convert_emf_to_svg writes the closing tag after the last
    // record.
    out += "<g transform=\"matrix(";
    base::append_fixed(out, m[0], 6);
    out += " 0.000000 0.000000 ";
    base::append_fixed(out, m[1], 6);
    out += ' ';
    base::append_fixed(out, m[2], 6);
    out += ' ';
    base::append_fixed(out, m[3], 6);
    out += ")\">";
}

void play_emf_record(EmfPlayerState& state, const EmfRecord& record) {
    if (state.too_large) return;
    std::visit(Player{state}, record);
    // Pending path data counts too, since painting copies it to the output. The test follows the
    // record, so the output can pass the bound by what that one record wrote before playing stops.
    if (state.output.size() + state.path_data.size() > kMaxEmfSvgBytes) state.too_large = true;
}

void play_emf_records(EmfPlayerState& state, std::span<const EmfRecord> records) {
    // Opens and closes no group, and reports nothing: once too_large is set the remaining records
    // are skipped, and the caller finds the flag in the state.
    for (const auto& r : records) play_emf_record(state, r);
}

EmfResult<std::string> convert_emf_to_svg(std::span<const uint8_t> data, const EmfTarget& target) {
    EmfRecordReader reader(data);
    auto header = reader.header();
    if (!header) return std::unexpected(header.error());
    EmfPlayerState state;
    state.target = target;
    state.bounds = header->bounds;
    begin_emf_group(state);
    while (true) {
        auto record = reader.next();
        if (!record) return std::unexpected(record.error());
        // An empty optional marks the end of the records, unlike an error, which discards the
        // markup built so far.
        if (!*record) break;
        play_emf_record(state, **record);
        if (state.too_large) return std::unexpected(EmfParseError::output_too_large());
    }
    state.output += "</g>";
    // Checked again because the closing tag may be what passes the bound.
    if (state.output.size() > kMaxEmfSvgBytes) return std::unexpected(EmfParseError::output_too_large());
    return std::move(state.output);
}

std::optional<std::string> emf_svg_document(std::span<const uint8_t> data) {
    EmfRecordReader reader(data);
    auto header = reader.header();
    if (!header) return std::nullopt;
    const RectL& b = header->bounds;
    const int64_t w = int64_t{b.right} - b.left;
    const int64_t h = int64_t{b.bottom} - b.top;
    if (w <= 0 || h <= 0) return std::nullopt;
    // A target at the origin with the bounds' own size gives a scale of 1 and just shifts the
    // picture: bounds from 10 to 110 become 0 to 100, matching the viewBox. The conversion reads
    // the data anew with its own reader, and any error it returns becomes nullopt.
    auto group = convert_emf_to_svg(data, EmfTarget{0, 0, static_cast<float>(w), static_cast<float>(h)});
    if (!group) return std::nullopt;
    std::string out;
    out.reserve(group->size() + 160);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    append_int(out, w);
    out += "\" height=\"";
    append_int(out, h);
    out += "\" viewBox=\"0 0 ";
    append_int(out, w);
    out += ' ';
    append_int(out, h);
    out += "\" preserveAspectRatio=\"none\">";
    out += *group;
    out += "</svg>";
    return out;
}

}  // namespace drel::emf
