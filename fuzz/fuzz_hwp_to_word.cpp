// The HWP to DOCX conversion on arbitrary input. The first byte chooses:
// even, the bytes are a file for the readers (HWP 5, HWPX, HWP 3); odd, they
// drive a builder of source documents (DocInfo tables with ids in and out of
// range, paragraphs with text, UTF-16 positions, field ranges and controls:
// tables with any grid, spans and nesting, notes, headers, fields, auto
// numbers, bookmarks, memos; drawing objects of every kind with fills,
// text boxes, captions, nested groups under any matrix, pictures with their
// items, character overlaps), so the conversion is reached without the
// fuzzer discovering a file format. Whatever converts must write as DOCX,
// and converting twice must give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/utf.h"
#include "docx/write/docx_writer.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "platform/image.h"
#include "worker/hwp_to_word/hwp_to_word.h"

using namespace drel;

namespace {

// The input becomes a HwpDocument in one of two ways, parsed as a file or assembled by build, and
// both end in convert_and_write, which converts and writes it twice and aborts on a difference.
// Builder functions share one Input cursor, passed by reference, so the order of their reads
// defines what an input means. build draws the tables first and then the sections, whose
// paragraphs hold controls that hold paragraphs again. That recursion is held by the depth
// argument and by the input running out, after which reads give 0. Ids and counts are drawn apart
// from the tables they refer to, so dangling references are ordinary cases here.
class Input {
public:
    explicit Input(std::span<const uint8_t> d) : d_(d) {}
    bool empty() const { return i_ >= d_.size(); }
    uint8_t u8() { return i_ < d_.size() ? d_[i_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | (uint32_t{u16()} << 16); }
    bool flag() { return u8() & 1; }
    // The cases mix plain letters with characters that need care: controls from 0 to 0x1F
    // including NUL, Hangul syllables, emoji that take two UTF-16 units, and the backslash and
    // quote. Once the input has ended the result is a space.
    char32_t ch() {
        switch (u8() % 8) {
            case 0: return U' ';
            case 1: return U'\t';
            case 2: return static_cast<char32_t>(u8() % 0x20);
            case 3: return U'가' + u8();
            case 4: return U'\U0001F600' + (u8() % 16);
            case 5: return U'\\';
            case 6: return U'"';
            default: return U'a' + (u8() % 26);
        }
    }
    // max counts characters, not bytes: text(12) gives 0 to 12 characters, and one of them may
    // take up to four bytes in UTF-8.
    std::string text(size_t max) {
        std::string s;
        const size_t n = u8() % (max + 1);
        for (size_t k = 0; k < n; ++k) base::append_utf8(s, ch());
        return s;
    }

private:
    std::span<const uint8_t> d_;
    size_t i_ = 0;
};

// Declared ahead because the recursion is mutual: captions, text boxes, cells, notes and other
// controls call it, and it calls control. Callers recurse only below depth 30 and pass depth + 1,
// so paragraph lists nest no deeper than 30.
std::vector<model::HwpParagraph> paragraphs(Input& in, int depth);

// Three of the eight cases give 1, so simple matrices stay common. The others give 0, -1, a
// fraction from -8 to 7.9375 in sixteenths, any 32-bit integer, and NaN or infinity.
double matrix_value(Input& in) {
    switch (in.u8() % 8) {
        case 0: return 0;
        case 1: return -1;
        case 2: return static_cast<int8_t>(in.u8()) / 16.0;
        case 3: return static_cast<int32_t>(in.u32());
        case 4: return in.flag() ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        default: return 1;
    }
}

model::FillInfo fill(Input& in) {
    model::FillInfo f;
    // The mask belongs to the second branch only, so the first colour may keep a nonzero top byte
    // while the second never does.
    if (in.flag()) f.solid = model::SolidFill{in.flag() ? in.u32() : in.u32() & 0xFFFFFF, in.u32() & 0xFFFFFF,
                                              static_cast<int32_t>(in.u8() % 8) - 1};
    if (in.u8() % 4 == 0) {
        f.gradient = model::GradientFill{};
        f.gradient->kind = static_cast<int16_t>(in.u8() % 6);
        f.gradient->angle = static_cast<int16_t>(in.u16());
        f.gradient->center_x = static_cast<int16_t>(in.u8());
        f.gradient->center_y = static_cast<int16_t>(in.u8());
        // Up to four colours and up to three positions, counted independently, so the two lists
        // often differ in length.
        for (size_t n = in.u8() % 5; n > 0; --n) f.gradient->colors.push_back(in.u32());
        for (size_t n = in.u8() % 4; n > 0; --n) f.gradient->positions.push_back(static_cast<int8_t>(in.u8()));
    }
    if (in.u8() % 4 == 0)
        f.image = model::ImageFill{static_cast<uint16_t>(in.u8() % 4), static_cast<int8_t>(in.u8()),
                                   static_cast<int8_t>(in.u8()), static_cast<uint8_t>(in.u8() % 3),
                                   static_cast<model::ImageFillMode>(in.u8() % 16)};
    f.alpha = in.flag() ? in.u8() : 0;
    return f;
}

// Used by every kind of shape before its own fields are read. Drawing objects pass the component
// inside their drawing attributes; groups and pictures pass their own.
void common(Input& in, model::CommonObjAttr& c, model::ShapeComponent& sc) {
    // Sizes are either 16-bit values or reach 1999999, so both small and very large objects occur,
    // and zero is possible.
    c.width = in.flag() ? in.u16() : in.u32() % 2000000;
    c.height = in.flag() ? in.u16() : in.u32() % 2000000;
    c.treat_as_char = in.flag();
    c.text_wrap = static_cast<model::TextWrap>(in.u8() % 6);
    c.horizontal_offset = static_cast<int32_t>(in.u32());
    c.vertical_offset = static_cast<int16_t>(in.u16());
    // Original and current sizes are forced to 0 half the time, which puts a zero in front of any
    // code that scales by their ratio.
    sc.org_width = in.flag() ? 0 : in.u16();
    sc.org_height = in.flag() ? 0 : in.u16();
    sc.cur_width = in.flag() ? 0 : in.u16();
    sc.rotation = static_cast<int16_t>(in.u16());
    sc.horz_flip = in.flag();
    sc.vert_flip = in.flag();
    sc.offset_x = static_cast<int16_t>(in.u16());
    if (in.flag()) {
        sc.matrix = {matrix_value(in), matrix_value(in), matrix_value(in), matrix_value(in), matrix_value(in), matrix_value(in)};
        // raw_matrix is only filled together with the matrix, so a matrix occurs with and without
        // raw bytes, but raw bytes never occur without drawn matrix values.
        if (in.flag()) sc.raw_matrix = {1};
    }
}

std::optional<model::Caption> caption(Input& in, int depth) {
    // The byte is read before the depth is tested, so it is used up even when no caption is made.
    // After the input has ended, 0 % 4 == 0 holds and a caption is made, but its paragraph list
    // comes back empty and the recursion stops.
    if (in.u8() % 4 != 0 || depth >= 30) return std::nullopt;
    model::Caption cap;
    cap.direction = static_cast<model::CaptionDirection>(in.u8() % 4);
    cap.gap = static_cast<int16_t>(in.u16());
    cap.width = in.u16();
    cap.vertical_align = static_cast<model::VertAlign>(in.u8() % 3);
    cap.paragraphs = paragraphs(in, depth + 1);
    return cap;
}

// Gives 0 to 11 points, so polygons and curves may have none or a single one. Only x can take the
// full 32-bit range; y stays within 16 bits.
std::vector<model::Point> points(Input& in) {
    std::vector<model::Point> out;
    for (size_t n = in.u8() % 12; n > 0; --n)
        out.push_back({in.flag() ? static_cast<int16_t>(in.u16()) : static_cast<int32_t>(in.u32()), static_cast<int16_t>(in.u16())});
    return out;
}

void drawing(Input& in, model::DrawingObjAttr& d, int depth) {
    d.line = {in.u32(), static_cast<int16_t>(in.u16()), in.u32(), 0};
    d.fill = fill(in);
    if (in.flag()) d.shadow = {1, in.u32(), static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16()), in.u8()};
    // One byte keeps the ids within 0 to 255, so several objects in a document can share an id.
    d.instance_id = in.u8();
    // As in caption, the byte is consumed at any depth, and the limit keeps text boxes that
    // contain shapes with text boxes from recursing without end.
    if (in.u8() % 4 == 0 && depth < 30) {
        model::DrawText t;
        t.paragraphs = paragraphs(in, depth + 1);
        t.margins = {static_cast<int16_t>(in.u16()), 0, 100, 0};
        t.list_attr = in.u8();
        d.text_box = std::move(t);
    }
    d.caption = caption(in, depth);
}

model::ShapeObject shape(Input& in, int depth) {
    switch (in.u8() % 9) {
        case 0: {
            model::LineShape l;
            common(in, l.common, l.drawing.component);
            drawing(in, l.drawing, depth);
            l.start = {static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16())};
            l.end = {static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16())};
            if (in.flag()) {
                l.connector = model::Connector{};
                l.connector->kind = in.u8() % 10;
                // points(in) finishes reading all its points before the first type byte is drawn;
                // the range-for keeps the returned list alive for the whole loop.
                for (const model::Point& p : points(in)) l.connector->control_points.push_back({p.x, p.y, static_cast<uint16_t>(in.u8() % 3)});
            }
            return model::ShapeObject{std::move(l)};
        }
        case 1: {
            model::RectangleShape r;
            common(in, r.common, r.drawing.component);
            drawing(in, r.drawing, depth);
            r.round_ratio = in.u8();
            return model::ShapeObject{std::move(r)};
        }
        case 2: {
            model::ArcShape a;
            common(in, a.common, a.drawing.component);
            drawing(in, a.drawing, depth);
            a.arc_type = in.u8() % 3;
            a.center = {static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16())};
            a.axis1 = {static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16())};
            a.axis2 = {static_cast<int32_t>(in.u32()), static_cast<int16_t>(in.u16())};
            return model::ShapeObject{std::move(a)};
        }
        case 3: {
            model::PolygonShape p;
            common(in, p.common, p.drawing.component);
            drawing(in, p.drawing, depth);
            p.points = points(in);
            return model::ShapeObject{std::move(p)};
        }
        case 4: {
            model::CurveShape c;
            common(in, c.common, c.drawing.component);
            drawing(in, c.drawing, depth);
            c.points = points(in);
            // The number of segment types, 0 to 5, is independent of the number of points, 0 to
            // 11, so a curve may have too few or too many types for its points.
            for (size_t n = in.u8() % 6; n > 0; --n) c.segment_types.push_back(in.u8() % 2);
            return model::ShapeObject{std::move(c)};
        }
        case 5: {
            model::GroupShape g;
            common(in, g.common, g.component);
            // Groups have a limit of their own. A group placed by a paragraph at depth 30 can
            // still nest down to shapes at depth 34, but below 30 no text box or caption is added.
            // The check for remaining input stops the list once the bytes are used up.
            if (depth < 34)
                for (size_t n = in.u8() % 5; n > 0 && !in.empty(); --n) g.children.push_back(shape(in, depth + 1));
            g.caption = caption(in, depth);
            return model::ShapeObject{std::move(g)};
        }
        case 6: {
            model::Picture p;
            common(in, p.common, p.component);
            p.bin_data_id = in.u8() % 5;
            p.border = {in.u32(), static_cast<int16_t>(in.u16()), in.u32(), 0};
            p.crop = {static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16()),
                      static_cast<int16_t>(in.u16())};
            p.brightness = static_cast<int8_t>(in.u8());
            p.contrast = static_cast<int8_t>(in.u8());
            p.effect = in.u8() % 4;
            p.alpha = in.u8();
            // Two forms of shadow are built, one with alpha and distance and one with radius and
            // colour, so each leaves the other's members at their defaults. distance is free text
            // of up to three characters and need not be a number.
            if (in.flag()) {
                model::PictureShadowEffect shadow;
                if (in.flag()) {
                    shadow.alpha = "0.5";
                    shadow.distance = in.text(3);
                } else {
                    shadow.radius = "600";
                    shadow.effects_color = model::EffectsColor{};
                    shadow.effects_color->rgb = model::EffectsColor::Rgb{"1", "2", "300"};
                }
                p.shadow_effect = std::move(shadow);
            }
            p.caption = caption(in, depth);
            return model::ShapeObject{model::Box<model::Picture>(std::move(p))};
        }
        default: {
            model::EllipseShape e;
            common(in, e.common, e.drawing.component);
            drawing(in, e.drawing, depth);
            return model::ShapeObject{std::move(e)};
        }
    }
}

model::HwpTable table(Input& in, int depth) {
    model::HwpTable t;
    t.rows = in.u8() % 6;
    // Up to 69 columns, which passes the 63 that Word allows in a table; 0 rows or 0 columns also
    // occur.
    t.cols = in.u8() % 70;
    t.common.treat_as_char = in.flag();
    t.common.width = in.u16();
    t.common.height = in.u8();
    t.repeat_header = in.flag();
    t.page_break = static_cast<model::TablePageBreak>(in.u8() % 3);
    const size_t cells = in.u8() % 12;
    for (size_t i = 0; i < cells; ++i) {
        model::HwpCell c;
        // Positions are drawn without regard to rows and cols. A table of 2 rows may hold a cell
        // at row 6, and two cells may claim the same place.
        c.row = in.u8() % 7;
        c.col = in.u8() % 8;
        c.row_span = in.u8() % 4;
        // A byte with its high bit set gives the largest 16-bit span, 65535; otherwise a second
        // byte gives 0 to 3. A span of 0 is therefore possible as well.
        c.col_span = (in.u8() & 0x80) ? 65535 : in.u8() % 4;
        c.width = in.u16();
        c.border_fill_id = in.u8() % 4;
        c.is_header = in.flag();
        c.has_margin = in.flag();
        if (depth < 30 && in.flag()) c.paragraphs = paragraphs(in, depth + 1);
        t.cells.push_back(std::move(c));
    }
    // Unlike caption, this makes the caption at any depth and only leaves out its paragraphs at
    // the limit.
    if (in.flag()) {
        model::Caption cap;
        cap.direction = static_cast<model::CaptionDirection>(in.u8() % 4);
        cap.gap = static_cast<int16_t>(in.u16());
        cap.width = in.u16();
        if (depth < 30) cap.paragraphs = paragraphs(in, depth + 1);
        t.caption = std::move(cap);
    }
    return t;
}

// Sixteen equally likely choices, where tables, notes and shapes lead back into paragraphs. At the
// depth limit a control is still made, only without paragraphs, so the caller always gets one.
model::Control control(Input& in, int depth) {
    using K = model::ControlKind;
    switch (in.u8() % 16) {
        case 0: return model::Control::make<K::Table>(table(in, depth));
        case 1: case 2: {
            model::Note n;
            n.prefix_char = in.flag() ? in.ch() : 0;
            n.suffix_char = in.flag() ? in.ch() : 0;
            if (depth < 30) n.paragraphs = paragraphs(in, depth + 1);
            return in.flag() ? model::Control::make<K::Footnote>(std::move(n)) : model::Control::make<K::Endnote>(std::move(n));
        }
        case 3: {
            model::HeaderFooter h;
            h.apply = static_cast<model::HeaderFooterApply>(in.u8() % 3);
            if (depth < 30) h.paragraphs = paragraphs(in, depth + 1);
            return in.flag() ? model::Control::make<K::Header>(std::move(h)) : model::Control::make<K::Footer>(std::move(h));
        }
        case 4: {
            model::AutoNumber a;
            a.number_type = static_cast<model::NumberType>(in.u8() % 6);
            a.number = in.u16();
            a.superscript = in.flag();
            return model::Control::make<K::AutoNumber>(a);
        }
        case 5: {
            model::Field f;
            f.field_type = static_cast<model::FieldType>(in.u8() % 15);
            f.command = in.text(12);
            // The prefix and the memo paragraphs are drawn separately, so either can occur without
            // the other, and on any of the field types.
            if (in.flag()) f.command = "MEMO/" + f.command;
            if (depth < 30 && in.flag()) f.memo_paragraphs = paragraphs(in, depth + 1);
            return model::Control::make<K::Field>(std::move(f));
        }
        case 6: return model::Control::make<K::Bookmark>(model::Bookmark{in.text(6)});
        case 7: {
            model::HiddenComment h;
            if (depth < 30) h.paragraphs = paragraphs(in, depth + 1);
            return model::Control::make<K::HiddenComment>(std::move(h));
        }
        case 8: {
            model::PageNumberPos p;
            p.position = in.u8() % 12;
            p.prefix_char = in.flag() ? in.ch() : 0;
            p.dash_char = in.flag() ? in.ch() : 0;
            p.format = in.u8();
            return model::Control::make<K::PageNumberPos>(p);
        }
        case 9: {
            model::ColumnDef c;
            c.column_count = in.u8() % 4;
            c.spacing = in.u16();
            return model::Control::make<K::ColumnDef>(std::move(c));
        }
        case 10: return model::Control::make<K::Hyperlink>(model::Hyperlink{in.text(10), in.text(4)});
        case 11: {
            model::Dutmal d;
            d.main_text = in.text(4);
            d.sub_text = in.text(4);
            d.size_ratio = in.u32();
            d.style_id = in.u8();
            d.alignment = in.u8();
            return model::Control::make<K::Dutmal>(std::move(d));
        }
        case 12: return model::Control::make<K::Unknown>(model::UnknownControl::of(in.flag() ? model::make_ctrl_id("idxm") : in.u32()));
        case 13: {
            model::CharOverlap o;
            // A raw 32-bit value need not be a Unicode code point: it can be a surrogate or lie
            // above 0x10FFFF. The shape ids are counted apart from the characters and include
            // 0xFFFFFFFF.
            for (size_t n = in.u8() % 4; n > 0; --n) o.chars.push_back(in.flag() ? in.ch() : in.u32());
            for (size_t n = in.u8() % 3; n > 0; --n) o.char_shape_ids.push_back(in.flag() ? 0xFFFFFFFFu : in.u8() % 4);
            o.border_type = in.u8() % 8;
            o.inner_char_size = in.u8();
            o.expansion = in.u8() % 2;
            return model::Control::make<K::CharOverlap>(std::move(o));
        }
        case 14: {
            model::ShapeObject s = shape(in, depth);
            // A picture drawn here becomes a Picture control, while the default case leaves it
            // wrapped in a Shape control, so both ways of holding a picture are covered.
            if (auto* p = s.get_if<model::Picture>()) return model::Control::make<K::Picture>(*p);
            return model::Control::make<K::Shape>(std::move(s));
        }
        default: return model::Control::make<K::Shape>(shape(in, depth));
    }
}

std::vector<model::HwpParagraph> paragraphs(Input& in, int depth) {
    std::vector<model::HwpParagraph> out;
    const size_t n = in.u8() % 4;
    for (size_t k = 0; k < n && !in.empty(); ++k) {
        model::HwpParagraph p;
        std::vector<uint32_t> offsets;
        uint32_t pos = 0;
        const size_t items = in.u8() % 10;
        for (size_t i = 0; i < items; ++i) {
            if (in.u8() % 3 == 0 && depth < 40) {
                p.controls.push_back(control(in, depth));
                // A control takes 8 units of the paragraph's positions but adds nothing to text,
                // so it shows only as a gap in the offsets. With one unit per letter, "a", a
                // control and "b" give the offsets 0 and 9.
                pos += 8;
            } else {
                const char32_t c = in.ch();
                base::append_utf8(p.text, c);
                // Half the offsets are arbitrary 16-bit values, so the list may be unsorted, hold
                // duplicates or point far past the text. pos itself goes on counting correctly.
                offsets.push_back(in.flag() ? in.u16() : pos);
                pos += model::paragraph_units(c);
            }
        }
        // Halving leaves characters at the end without an offset: five characters keep two.
        if (in.flag()) offsets.resize(offsets.size() / 2);
        p.char_offsets = offsets;
        const size_t chars = base::char_count(p.text);
        // Added to the modulus, the constants avoid a division by zero for an empty paragraph and
        // let values run past the end. With 3 characters, start and end lie in 0 to 4 and may be
        // reversed; with 2 controls, the index lies in 0 to 2.
        for (size_t r = in.u8() % 3; r > 0; --r)
            p.field_ranges.push_back({in.u8() % (chars + 2), in.u8() % (chars + 2), in.u8() % (p.controls.size() + 1)});
        if (in.flag()) p.field_end_markers.push_back({in.u8() % (chars + 1), 0, 0, 0});
        if (in.flag()) p.char_shapes.push_back({in.u16(), in.u8() % 4u});
        // Drawn from 0 to 4 although build makes at most three paragraph shapes, so some of these
        // ids match no entry.
        p.para_shape_id = in.u8() % 5;
        p.style_id = in.u8() % 3;
        p.break_type = in.u8() % 5;
        if (in.flag()) p.line_segs.push_back({0, 0, in.u16(), in.u16(), 0, static_cast<int32_t>(in.u16()), 0, 0, 0});
        out.push_back(std::move(p));
    }
    return out;
}

model::HwpDocument build(Input& in) {
    model::HwpDocument d;
    // From 0 to 7 font lists with 0 to 2 faces each. The character shapes below use font ids 0 to
    // 2, so an id may point past its list or at a list that is absent.
    d.doc_info.font_faces.resize(in.u8() % 8);
    for (auto& list : d.doc_info.font_faces)
        for (size_t k = in.u8() % 3; k > 0; --k) {
            model::FontFace f;
            f.name = in.text(5);
            if (in.flag()) f.default_name = in.text(3);
            list.push_back(std::move(f));
        }
    for (size_t k = in.u8() % 3; k > 0; --k) {
        model::CharShape cs;
        // Any 32-bit value, so the base size may be zero, negative or huge.
        cs.base_size = static_cast<int32_t>(in.u32());
        cs.rel_sizes.fill(in.u8());
        cs.font_ids.fill(in.u8() % 3);
        cs.shade_color = in.u32();
        d.doc_info.char_shapes.push_back(cs);
    }
    for (size_t k = in.u8() % 3; k > 0; --k) {
        model::Numbering n;
        for (auto& f : n.level_formats) f = in.flag() ? "^1." : "";
        for (auto& h : n.heads) {
            h.attr = in.u8();
            h.char_shape_id = in.u8() % 4;
            h.text_offset = static_cast<int16_t>(in.u16());
            h.width_adjust = static_cast<int16_t>(in.u16());
            h.number_format = in.u8() % 20;
        }
        d.doc_info.numberings.push_back(n);
    }
    if (in.flag()) d.doc_info.bullets.push_back(model::Bullet{});
    for (size_t k = in.u8() % 4; k > 0; --k) {
        model::ParaShape ps;
        ps.head_type = static_cast<model::HeadType>(in.u8() % 4);
        ps.num_id = in.u8() % 4;
        // Levels run from 0 to 11, and num_id from 0 to 3 against at most two numberings and one
        // bullet.
        ps.level = in.u8() % 12;
        ps.line_spacing_type = static_cast<model::LineSpacingType>(in.u8() % 4);
        ps.line_spacing = static_cast<int32_t>(in.u32());
        ps.tab_def_id = in.u8() % 2;
        ps.border_fill_id = in.u8() % 3;
        d.doc_info.para_shapes.push_back(ps);
    }
    d.doc_info.border_fills.resize(in.u8() % 3);
    // Picture items: a small PNG, a PCX, bytes of no format, a link entry.
    static const std::vector<uint8_t> kPng = [] {
        drel::platform::RgbaImage img;
        img.width = 3;
        img.height = 2;
        img.pixels = std::vector<uint8_t>(24, 200);
        return *drel::platform::encode_png(img, drel::platform::PngColor::Rgba);
    }();
    for (size_t k = in.u8() % 5; k > 0; --k) {
        model::BinDataEntry e;
        // Up to four entries share ids 0 to 4, so ids may repeat, and pictures, which draw from
        // the same range, may name an id that has no entry.
        e.id = static_cast<uint16_t>(in.u8() % 5);
        e.data_type = in.u8() % 4 == 0 ? model::BinDataType::Link : model::BinDataType::Embedding;
        static const char* kExt[] = {"png", "pcx", "jpg", "xyz", "svg"};
        e.extension = kExt[in.u8() % 5];
        d.doc_info.bin_data_list.push_back(e);
        // Link entries have no bytes of their own, and about one embedded entry in eight is left
        // without content too, so it is listed but cannot be found. For a link the second byte is
        // not read.
        if (e.data_type == model::BinDataType::Link || in.u8() % 8 == 0) continue;
        std::vector<uint8_t> bytes = in.flag() ? kPng : std::vector<uint8_t>{};
        // The extension pcx always gets PCX bytes, in place of any PNG copied above. Other
        // extensions may hold either kind, so a name such as jpg or svg can disagree with its
        // content.
        if (*e.extension == "pcx" || bytes.empty()) {
            // A PCX header takes 128 bytes, so 0 to 63 bytes of pixel data follow. The last column
            // and row, the planes and the bytes per line are drawn independently and may ask for
            // more data than there is, or for none.
            bytes.assign(128 + in.u8() % 64, 0);
            bytes[0] = 0x0A;
            bytes[2] = 1;
            bytes[3] = in.flag() ? 8 : 1;
            bytes[8] = in.u8() % 8;
            bytes[10] = in.u8() % 8;
            bytes[65] = in.u8() % 5;
            bytes[66] = in.u8() % 9;
            for (size_t i = 128; i < bytes.size(); ++i) bytes[i] = in.u8();
        }
        d.bin_data_contents.push_back(model::BinDataContent::in_memory(e.id, std::move(bytes), *e.extension));
    }
    d.doc_info.tab_defs.resize(in.u8() % 2);
    d.doc_info.styles.resize(in.u8() % 3);
    // No section is begun once the input is used up, so a document can have tables but no
    // sections. Page width and top margin take any 32-bit value.
    for (size_t s = in.u8() % 3; s > 0 && !in.empty(); --s) {
        model::Section sec;
        sec.section_def.page_def.width = in.u32();
        sec.section_def.page_def.margin_top = in.u32();
        sec.section_def.page_def.landscape = in.flag();
        sec.section_def.footnote_shape.number_format = in.u8() % 20;
        sec.section_def.footnote_shape.numbering = in.u8() % 4;
        sec.section_def.endnote_shape.placement = in.u8() % 3;
        sec.paragraphs = paragraphs(in, 0);
        d.sections.push_back(std::move(sec));
    }
    return d;
}

void convert_and_write(const model::HwpDocument& doc) {
    // Each conversion fills a report of its own, so the second run does not start from what the
    // first one recorded.
    mirn::worker::ExportReport report, again;
    auto word = mirn::hwp_to_word::convert_hwp_to_word(doc, report);
    auto word2 = mirn::hwp_to_word::convert_hwp_to_word(doc, again);
    // Agreement is checked before the early return below; past that return, both documents are
    // known to exist and can be dereferenced.
    if (word.has_value() != word2.has_value()) {
        std::fprintf(stderr, "two conversions disagree\n");
        std::abort();
    }
    if (!word) return;  // a refusal is an answer
    auto bytes = tressel::docx::write_docx(*word);
    auto bytes2 = tressel::docx::write_docx(*word2);
    // Refusing is allowed when converting but not when writing: a converted document that fails to
    // write aborts, even if both attempts fail alike.
    if (!bytes || !bytes2 || *bytes != *bytes2) {
        std::fprintf(stderr, "converted document does not write, or writes differently twice\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The empty input is turned away first because the next test reads data[0].
    if (size == 0 || size > (1u << 20)) return 0;
    if ((data[0] & 1) == 0) {
        // The choosing byte is not part of the file, so a seed made from a real document needs one
        // even byte in front of it. A failed parse ends the run quietly.
        auto doc = parser::parse_document(std::span<const uint8_t>(data + 1, size - 1));
        if (doc) convert_and_write(*doc);
        return 0;
    }
    // An input of one odd byte leaves the builder nothing to read, which gives a document with
    // empty tables and no sections.
    Input in(std::span<const uint8_t>(data + 1, size - 1));
    convert_and_write(build(in));
    return 0;
}
