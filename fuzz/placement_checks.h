/*
 * Judges readers by the range of what they return, because arbitrary markup has no expected value;
 * an absent optional result is accepted. Where a writer exists, the value is written, wrapped in a
 * root element that declares the prefixes, parsed again and compared. check_placement handles a
 * single element and does not descend into its children, so it has to be called for each element
 * with its depth. It sends floats from both anchors and VML styles through the same range check.
 * check_placement_numbers works on the raw bytes instead, and no state is kept between calls.
 */
#pragma once
// Checks of the placement readers of the drawing folder for the drawing fuzz
// target: every `wp:anchor` goes to the anchor reader, every element with a
// "style" to the VML style, rotation, placement, shape-type and watermark
// readers, every element to the transform, lock and text-box shape-type
// readers; the values read must stay within their ranges, and written locks
// and watermarks must read back. Each check aborts on a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "docx/drawing/anchor.h"
#include "docx/drawing/locks.h"
#include "docx/drawing/transform.h"
#include "docx/drawing/vml_style.h"
#include "docx/drawing/watermark.h"
#include "docx/xml.h"
#include "docx/xml_write.h"

namespace placement_fuzz {

using namespace tressel;
using namespace tressel::docx;

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Both ends are included. NaN fails both comparisons, so it is rejected without a separate test.
inline bool placement_in(float v, float lo, float hi) { return v >= lo && v <= hi; }

inline void check_placement_float(const doc::Float& f) {
    check(placement_in(f.dist, 0, kMaxWrapDistancePt) && placement_in(f.dist_top, 0, kMaxWrapDistancePt) &&
          placement_in(f.dist_bottom, 0, kMaxWrapDistancePt));
    check(placement_in(f.x, -14'400, 14'400) && placement_in(f.y, -14'400, 14'400));
    // Floats just below 360 are about 0.00003 apart, so 359.99999f rounds to 360.0f and the range
    // test alone would admit a full turn. The strict comparison is what excludes it.
    check(placement_in(f.rot, 0, 359.99999f) && f.rot < 360.0f);
    if (f.wrap_polygon) {
        const auto& pts = (*f.wrap_polygon)->points;
        // A polygon is optional, but one that is present needs at least three points.
        check(pts.size() >= 3 && pts.size() <= kWrapPolygonMaxPoints);
        for (const auto& [x, y] : pts)
            check(x >= -kWrapPolygonMaxCoord && x <= kWrapPolygonMaxCoord && y >= -kWrapPolygonMaxCoord &&
                  y <= kWrapPolygonMaxCoord);
    }
}

inline void check_watermark_shape(const XmlElement& e) {
    const auto wm = read_text_watermark(e);
    if (!wm) return;
    check(!wm->text.empty() && drel::base::char_count(wm->text) <= kWatermarkMaxTextChars);
    check(!wm->font.empty() && drel::base::char_count(wm->font) <= kWatermarkMaxFontChars);
    // The range test admits 0, so the strict comparisons are needed to rule out an empty frame.
    if (wm->size) check(placement_in(wm->size->first, 0, kWatermarkMaxFramePt) && wm->size->first > 0 &&
                        placement_in(wm->size->second, 0, kWatermarkMaxFramePt) && wm->size->second > 0);
    // Must give a usable size even when the record carries none of its own.
    const auto [w, h] = watermark_text_size(*wm, 612, 792);
    check(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0);
    const auto run = write_text_watermark(*wm, 1, 612, 792);
    check(run.has_value());
    const std::string wrapped = "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                                " xmlns:v=\"urn:schemas-microsoft-com:vml\""
                                " xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
                                *run + "</w:p>";
    const auto p = read_xml_limited(wrapped);
    check(p.has_value());
    const XmlElement* r = xml_find_child(*p, "w:r");
    // Each step passes a null on, so the one check below covers the whole path from run to shape.
    const XmlElement* pict = r ? xml_find_child(*r, "w:pict") : nullptr;
    const XmlElement* shape = pict ? xml_find_child(*pict, "v:shape") : nullptr;
    check(shape != nullptr);
    // The text may lose characters XML cannot hold; what reads back keeps
    // the rest of the record.
    if (const auto back = read_text_watermark(*shape))
        check(back->color == wm->color && back->diagonal == wm->diagonal &&
              back->semitransparent == wm->semitransparent);
}

inline void check_placement(const XmlElement& e, size_t depth) {
    if (e.name == "wp:anchor") check_placement_float(read_anchor_float(e));

    const XfrmRotation turn = read_xfrm_rotation(&e);
    check(placement_in(turn.rot, 0, 360) && turn.rot < 360.0f);
    if (const auto box = read_xfrm_emu(e)) check(box->cx >= 0 && box->cy >= 0 && std::abs(box->x) <= 1e9);
    if (const auto pair = xml_attr_number_pair(e, "coordsize"))
        check(std::isfinite(pair->first) && std::isfinite(pair->second));

    // Each kind is tried on every element, whatever its name. The writer and the second read must
    // get the same kind as the first read, or the comparison below would mean nothing.
    for (const LockKind kind : {LockKind::Picture, LockKind::Shape, LockKind::Connector, LockKind::GraphicFrame}) {
        const auto locks = read_drawing_locks(&e, kind);
        std::string out;
        write_cnv_pr_with_locks(out, "wp:cNvGraphicFramePr", {}, locks ? &*locks : nullptr, kind);
        const std::string wrapped =
            "<x xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
            " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + out + "</x>";
        const auto back = read_xml_limited(wrapped);
        check(back.has_value());
        const XmlElement* cnv = xml_find_child(*back, "wp:cNvGraphicFramePr");
        check(cnv != nullptr);
        const auto again = read_drawing_locks(cnv, kind);
        // Treats absent locks and a record with default values as equal, so the round trip need
        // not preserve that difference.
        check(again.value_or(doc::DrawingLocks{}) == locks.value_or(doc::DrawingLocks{}));
    }
    (void)read_picture_locks(&e);
    (void)is_textbox_shapetype(e);

    if (const auto style = xml_attr(e, "style")) {
        (void)css_style_value(*style, "position");
        const XfrmRotation vml = read_vml_rotation_flip(*style);
        check(placement_in(vml.rot, 0, 360) && vml.rot < 360.0f);
        // The parity of the depth supplies the flag, so both settings get used across a tree
        // without spending input bytes.
        check_placement_float(read_vml_float(e, *style, depth % 2 == 0));
        const auto type = xml_attr(e, "type");
        (void)read_vml_spt(e, xml_find_child(e, "v:shapetype"), type);
    }
    // Runs outside the style branch, so a text path without a style attribute on its parent is
    // checked too.
    if (xml_find_child(e, "v:textpath")) check_watermark_shape(e);
}

inline void check_placement_numbers(const uint8_t* data, size_t size) {
    // Four floats of 4 bytes need 16 bytes; shorter input would make the copy below read past the
    // end.
    if (size < 16) return;
    // Effect extents over raw floats, NaN and infinities included.
    float v[4];
    // Copying the bytes avoids the alignment and aliasing trouble of reading them through a float
    // pointer.
    std::memcpy(v, data, sizeof v);
    doc::ShapeEffects effects;
    effects.shadow = doc::Shadow{{}, 0, v[0], v[1], v[2], false};
    effects.glow = doc::Glow{{}, v[3], 0};
    // Each margin must come out finite and non-negative whatever the shadow and glow hold.
    for (const float m : effect_extent(effects)) check(std::isfinite(m) && m >= 0);
    check(!write_pt_as_emu(v[0]).empty());
}

}  // namespace placement_fuzz
