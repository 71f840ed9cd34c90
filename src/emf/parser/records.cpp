#include "emf/parser/records.h"

#include "base/utf.h"

namespace drel::emf {

namespace {

using namespace record_type;

uint32_t le32(std::span<const uint8_t> b, uint64_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

EmfResult<PointL> point_l(BodyCursor& c) {
    PointL p;
    DREL_EMF_TRY(p.x, c.i32());
    DREL_EMF_TRY(p.y, c.i32());
    return p;
}
EmfResult<SizeL> size_l(BodyCursor& c) {
    SizeL s;
    DREL_EMF_TRY(s.cx, c.i32());
    DREL_EMF_TRY(s.cy, c.i32());
    return s;
}
EmfResult<RectL> rect_l(BodyCursor& c) {
    RectL r;
    DREL_EMF_TRY(r.left, c.i32());
    DREL_EMF_TRY(r.top, c.i32());
    DREL_EMF_TRY(r.right, c.i32());
    DREL_EMF_TRY(r.bottom, c.i32());
    return r;
}
EmfResult<XForm> xform(BodyCursor& c) {
    XForm x;
    DREL_EMF_TRY(x.m11, c.f32());
    DREL_EMF_TRY(x.m12, c.f32());
    DREL_EMF_TRY(x.m21, c.f32());
    DREL_EMF_TRY(x.m22, c.f32());
    DREL_EMF_TRY(x.dx, c.f32());
    DREL_EMF_TRY(x.dy, c.f32());
    return x;
}

EmfResult<uint32_t> u32(BodyCursor& c) { return c.u32(); }
EmfResult<int32_t> i32(BodyCursor& c) { return c.i32(); }

// A record of one field read by `read`.
template <typename R, typename T, typename Read>
EmfResult<EmfRecord> one_field(BodyCursor& c, T R::*field, Read read) {
    R r;
    DREL_EMF_TRY(r.*field, read(c));
    return r;
}

template <typename R>
EmfResult<EmfRecord> arc_like(BodyCursor& c) {
    R r;
    DREL_EMF_TRY(r.box, rect_l(c));
    DREL_EMF_TRY(r.start, point_l(c));
    DREL_EMF_TRY(r.end, point_l(c));
    return r;
}

// Bounds, Count, then as many 16-bit points as both Count and the body allow.
template <typename R>
EmfResult<EmfRecord> poly16(BodyCursor& c) {
    R r;
    DREL_EMF_TRY(r.bounds, rect_l(c));
    uint32_t count = 0;
    DREL_EMF_TRY(count, c.u32());
    const uint64_t n = std::min<uint64_t>(count, c.remaining() / 4);
    r.points.resize(static_cast<size_t>(n));
    for (auto& p : r.points) {
        DREL_EMF_TRY(p.x, c.i16());
        DREL_EMF_TRY(p.y, c.i16());
    }
    return r;
}

// A byte range given by a record-relative offset and a length, checked
// against the body in 64-bit arithmetic (the fields are 32-bit and may be
// anything).
EmfResult<std::span<const uint8_t>> record_range(std::span<const uint8_t> body, uint32_t off, uint64_t len) {
    if (off < 8) return std::unexpected(EmfParseError::not_enough_data(0, 8));
    const uint64_t start = uint64_t{off} - 8;
    if (start + len > body.size()) return std::unexpected(EmfParseError::not_enough_data(start, len));
    return body.subspan(static_cast<size_t>(start), static_cast<size_t>(len));
}

EmfResult<EmfRecord> ext_text_out_w(BodyCursor& c) {
    const auto body = c.data();
    if (body.size() < 68) return std::unexpected(EmfParseError::not_enough_data(0, 68));
    ExtTextOutW r;
    DREL_EMF_TRY(r.bounds, rect_l(c));
    DREL_EMF_TRY(r.graphics_mode, c.u32());
    DREL_EMF_TRY(r.ex_scale, c.f32());
    DREL_EMF_TRY(r.ey_scale, c.f32());
    DREL_EMF_TRY(r.reference, point_l(c));
    uint32_t chars = 0, off_string = 0;
    DREL_EMF_TRY(chars, c.u32());
    DREL_EMF_TRY(off_string, c.u32());
    DREL_EMF_TRY(r.options, c.u32());
    DREL_EMF_TRY(r.rectangle, rect_l(c));
    if (chars != 0) {
        std::span<const uint8_t> units;
        DREL_EMF_TRY(units, record_range(body, off_string, uint64_t{chars} * 2));
        r.text = base::utf16le_to_utf8_lossy(units);
    }
    return r;
}

EmfResult<EmfRecord> stretch_di_bits(BodyCursor& c) {
    const auto body = c.data();
    if (body.size() < 72) return std::unexpected(EmfParseError::not_enough_data(0, 72));
    StretchDIBits r;
    DREL_EMF_TRY(r.bounds, rect_l(c));
    DREL_EMF_TRY(r.x_dest, c.i32());
    DREL_EMF_TRY(r.y_dest, c.i32());
    std::span<const uint8_t> src;
    DREL_EMF_TRY(src, c.bytes(16));  // xSrc, ySrc, cxSrc, cySrc
    uint32_t off_bmi = 0, cb_bmi = 0, off_bits = 0, cb_bits = 0;
    DREL_EMF_TRY(off_bmi, c.u32());
    DREL_EMF_TRY(cb_bmi, c.u32());
    DREL_EMF_TRY(off_bits, c.u32());
    DREL_EMF_TRY(cb_bits, c.u32());
    DREL_EMF_TRY(src, c.bytes(8));  // UsageSrc, BitBltRasterOperation
    DREL_EMF_TRY(r.cx_dest, c.i32());
    DREL_EMF_TRY(r.cy_dest, c.i32());
    std::span<const uint8_t> bmi, bits;
    DREL_EMF_TRY(bmi, record_range(body, off_bmi, cb_bmi));
    DREL_EMF_TRY(bits, record_range(body, off_bits, cb_bits));
    r.bitmap_info.assign(bmi.begin(), bmi.end());
    r.bits.assign(bits.begin(), bits.end());
    return r;
}

}  // namespace

EmfResult<EmfRecord> read_emf_record(uint32_t type, std::span<const uint8_t> body) {
    BodyCursor c(body);
    switch (type) {
        case EMR_SETWINDOWEXTEX: return one_field(c, &SetWindowExtEx::extent, size_l);
        case EMR_SETWINDOWORGEX: return one_field(c, &SetWindowOrgEx::origin, point_l);
        case EMR_SETVIEWPORTEXTEX: return one_field(c, &SetViewportExtEx::extent, size_l);
        case EMR_SETVIEWPORTORGEX: return one_field(c, &SetViewportOrgEx::origin, point_l);
        case EMR_EOF: return Eof{};
        case EMR_SETMAPMODE: return one_field(c, &SetMapMode::map_mode, u32);
        case EMR_SETBKMODE: return one_field(c, &SetBkMode::background_mode, u32);
        case EMR_SETTEXTALIGN: return one_field(c, &SetTextAlign::text_alignment_mode, u32);
        case EMR_SETTEXTCOLOR: return one_field(c, &SetTextColor::color, u32);
        case EMR_SETBKCOLOR: return one_field(c, &SetBkColor::color, u32);
        case EMR_MOVETOEX: return one_field(c, &MoveToEx::offset, point_l);
        case EMR_SAVEDC: return SaveDC{};
        case EMR_RESTOREDC: return one_field(c, &RestoreDC::saved_dc, i32);
        case EMR_SETWORLDTRANSFORM: return one_field(c, &SetWorldTransform::xform, xform);
        case EMR_MODIFYWORLDTRANSFORM: {
            ModifyWorldTransform r;
            DREL_EMF_TRY(r.xform, xform(c));
            DREL_EMF_TRY(r.mode, c.u32());
            return r;
        }
        case EMR_SELECTOBJECT: return one_field(c, &SelectObject::ih_object, u32);
        case EMR_CREATEPEN: {
            CreatePen r;
            DREL_EMF_TRY(r.ih_pen, c.u32());
            DREL_EMF_TRY(r.pen.style, c.u32());
            DREL_EMF_TRY(r.pen.width, point_l(c));
            DREL_EMF_TRY(r.pen.color, c.u32());
            return r;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            CreateBrushIndirect r;
            DREL_EMF_TRY(r.ih_brush, c.u32());
            DREL_EMF_TRY(r.brush.style, c.u32());
            DREL_EMF_TRY(r.brush.color, c.u32());
            DREL_EMF_TRY(r.brush.hatch, c.u32());
            return r;
        }
        case EMR_DELETEOBJECT: return one_field(c, &DeleteObject::ih_object, u32);
        case EMR_ELLIPSE: return one_field(c, &Ellipse::box, rect_l);
        case EMR_RECTANGLE: return one_field(c, &Rectangle::box, rect_l);
        case EMR_ROUNDRECT: {
            RoundRect r;
            DREL_EMF_TRY(r.box, rect_l(c));
            DREL_EMF_TRY(r.corner, size_l(c));
            return r;
        }
        case EMR_ARC: return arc_like<Arc>(c);
        case EMR_CHORD: return arc_like<Chord>(c);
        case EMR_PIE: return arc_like<Pie>(c);
        case EMR_LINETO: return one_field(c, &LineTo::point, point_l);
        case EMR_BEGINPATH: return BeginPath{};
        case EMR_ENDPATH: return EndPath{};
        case EMR_CLOSEFIGURE: return CloseFigure{};
        case EMR_FILLPATH: return one_field(c, &FillPath::bounds, rect_l);
        case EMR_STROKEANDFILLPATH: return one_field(c, &StrokeAndFillPath::bounds, rect_l);
        case EMR_STROKEPATH: return one_field(c, &StrokePath::bounds, rect_l);
        case EMR_STRETCHDIBITS: return stretch_di_bits(c);
        case EMR_EXTCREATEFONTINDIRECTW: {
            // Anything after the LogFont (the LogFontEx and design-vector
            // parts) is left unread.
            ExtCreateFontIndirectW r;
            DREL_EMF_TRY(r.ih_fonts, c.u32());
            DREL_EMF_TRY(r.font, read_log_font(c));
            return r;
        }
        case EMR_EXTTEXTOUTW: return ext_text_out_w(c);
        case EMR_POLYBEZIER16: return poly16<PolyBezier16>(c);
        case EMR_POLYGON16: return poly16<Polygon16>(c);
        case EMR_POLYLINE16: return poly16<Polyline16>(c);
        default: return Unknown{type, std::vector<uint8_t>(body.begin(), body.end())};
    }
}

EmfResult<EmfHeader> EmfRecordReader::header() {
    const auto& d = data_;
    if (d.size() < 8) return std::unexpected(EmfParseError::not_enough_data(0, 8));
    const uint32_t type = le32(d, 0);
    const uint32_t size = le32(d, 4);
    if (size < 8) return std::unexpected(EmfParseError::size_too_small(size));
    if (size % 4 != 0) return std::unexpected(EmfParseError::misaligned_size(size));
    if (type != EMR_HEADER) return std::unexpected(EmfParseError::not_header(type));

    // Header fields are read against the whole data: their offsets are
    // positions in the picture.
    BodyCursor c(d);
    (void)c.bytes(8);
    EmfHeader h;
    DREL_EMF_TRY(h.bounds, rect_l(c));
    DREL_EMF_TRY(h.frame, rect_l(c));
    DREL_EMF_TRY(h.record_signature, c.u32());
    if (h.record_signature != kEmfSignature) return std::unexpected(EmfParseError::bad_signature(h.record_signature));
    DREL_EMF_TRY(h.version, c.u32());
    DREL_EMF_TRY(h.bytes, c.u32());
    DREL_EMF_TRY(h.records, c.u32());
    DREL_EMF_TRY(h.handles, c.u16());
    DREL_EMF_TRY(h.reserved, c.u16());
    DREL_EMF_TRY(h.n_description, c.u32());
    DREL_EMF_TRY(h.off_description, c.u32());
    DREL_EMF_TRY(h.n_pal_entries, c.u32());
    DREL_EMF_TRY(h.device, size_l(c));
    DREL_EMF_TRY(h.millimeters, size_l(c));
    if (size >= 100) {
        h.has_extension1 = true;
        DREL_EMF_TRY(h.cb_pixel_format, c.u32());
        DREL_EMF_TRY(h.off_pixel_format, c.u32());
        DREL_EMF_TRY(h.b_open_gl, c.u32());
    }
    if (size >= 108) {
        h.has_extension2 = true;
        DREL_EMF_TRY(h.micrometers_x, c.u32());
        DREL_EMF_TRY(h.micrometers_y, c.u32());
    }
    pos_ = c.position();
    if (pos_ < size) {
        // The description and pixel format bytes are not read.
        if (size > d.size()) return std::unexpected(EmfParseError::not_enough_data(pos_, size - pos_));
        pos_ = size;
    }
    return h;
}

EmfResult<std::optional<EmfRecord>> EmfRecordReader::next() {
    if (done_ || pos_ >= data_.size()) return std::nullopt;
    const uint64_t left = data_.size() - pos_;
    if (left < 8) return std::unexpected(EmfParseError::not_enough_data(pos_, 8));
    const uint32_t type = le32(data_, pos_);
    const uint32_t size = le32(data_, pos_ + 4);
    if (size < 8) return std::unexpected(EmfParseError::size_too_small(size));
    if (size % 4 != 0) return std::unexpected(EmfParseError::misaligned_size(size));
    if (size - 8 > left - 8) return std::unexpected(EmfParseError::not_enough_data(pos_ + 8, size - 8));
    auto record = read_emf_record(type, data_.subspan(static_cast<size_t>(pos_ + 8), size - 8));
    if (!record) return std::unexpected(record.error());
    pos_ += size;
    if (type == EMR_EOF) done_ = true;
    return std::optional<EmfRecord>(std::move(*record));
}

EmfResult<std::vector<EmfRecord>> parse_emf_records(std::span<const uint8_t> data) {
    EmfRecordReader reader(data);
    std::vector<EmfRecord> out;
    auto header = reader.header();
    if (!header) return std::unexpected(header.error());
    out.emplace_back(std::move(*header));
    while (true) {
        auto r = reader.next();
        if (!r) return std::unexpected(r.error());
        if (!*r) break;
        out.push_back(std::move(**r));
    }
    return out;
}

bool looks_like_emf(std::span<const uint8_t> data) {
    return data.size() >= 44 && le32(data, 0) == EMR_HEADER && le32(data, 40) == kEmfSignature;
}

}  // namespace drel::emf
