// The placement readers of the drawing folder on arbitrary XML: every
// `wp:anchor` goes to the anchor reader, every element with a "style" to the
// VML style, rotation, placement, shape-type and watermark readers, every
// element to the transform, lock and text-box shape-type readers; the values
// read must stay within their ranges, and written locks and watermarks must
// read back.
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

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

// Both ends count as inside. NaN fails, since its comparisons are false, so the range checks built
// on this shut it out without a test of their own.
static bool in(float v, float lo, float hi) { return v >= lo && v <= hi; }

static void check_float(const doc::Float& f) {
    check(in(f.dist, 0, kMaxWrapDistancePt) && in(f.dist_top, 0, kMaxWrapDistancePt) &&
          in(f.dist_bottom, 0, kMaxWrapDistancePt));
    check(in(f.x, -14'400, 14'400) && in(f.y, -14'400, 14'400));
    // Floats just below 360 are about 0.00003 apart, so 359.99999f rounds to 360.0f and in() alone
    // would let a full turn through; the strict comparison is what excludes it.
    check(in(f.rot, 0, 359.99999f) && f.rot < 360.0f);
    if (f.wrap_polygon) {
        const auto& pts = (*f.wrap_polygon)->points;
        check(pts.size() >= 3 && pts.size() <= kWrapPolygonMaxPoints);
        for (const auto& [x, y] : pts)
            check(x >= -kWrapPolygonMaxCoord && x <= kWrapPolygonMaxCoord && y >= -kWrapPolygonMaxCoord &&
                  y <= kWrapPolygonMaxCoord);
    }
}

// Takes a watermark through read, write and read again. An element the reader turns down is no
// failure, but one it accepts must have usable text, font and size and must be writable.
static void check_watermark(const XmlElement& e) {
    const auto wm = read_text_watermark(e);
    if (!wm) return;
    check(!wm->text.empty() && drel::base::char_count(wm->text) <= kWatermarkMaxTextChars);
    check(!wm->font.empty() && drel::base::char_count(wm->font) <= kWatermarkMaxFontChars);
    // in() lets 0 through, so the extra tests demand a frame with a real width and height. A
    // watermark without a size is accepted.
    if (wm->size) check(in(wm->size->first, 0, kWatermarkMaxFramePt) && wm->size->first > 0 &&
                        in(wm->size->second, 0, kWatermarkMaxFramePt) && wm->size->second > 0);
    const auto [w, h] = watermark_text_size(*wm, 612, 792);
    check(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0);
    const auto run = write_text_watermark(*wm, 1, 612, 792);
    check(run.has_value());
    // The run is a fragment; the paragraph gives it a single root and declares the prefixes w, v
    // and o.
    const std::string wrapped = "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                                " xmlns:v=\"urn:schemas-microsoft-com:vml\""
                                " xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
                                *run + "</w:p>";
    const auto p = read_xml_limited(wrapped);
    check(p.has_value());
    // A missing level passes null down, so the one check on shape covers all three steps.
    const XmlElement* r = xml_find_child(*p, "w:r");
    const XmlElement* pict = r ? xml_find_child(*r, "w:pict") : nullptr;
    const XmlElement* shape = pict ? xml_find_child(*pict, "v:shape") : nullptr;
    check(shape != nullptr);
    // The text may lose characters XML cannot hold; what reads back keeps
    // the rest of the record.
    if (const auto back = read_text_watermark(*shape))
        check(back->color == wm->color && back->diagonal == wm->diagonal &&
              back->semitransparent == wm->semitransparent);
}

// Walks the tree depth first from the root at depth 0. Elements deeper than kXmlMaxWalkDepth are
// left unread, which bounds the recursion.
static void visit(const XmlElement& e, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    if (e.name == "wp:anchor") check_float(read_anchor_float(e));

    const XfrmRotation turn = read_xfrm_rotation(&e);
    check(in(turn.rot, 0, 360) && turn.rot < 360.0f);
    if (const auto box = read_xfrm_emu(e)) check(box->cx >= 0 && box->cy >= 0 && std::abs(box->x) <= 1e9);
    if (const auto pair = xml_attr_number_pair(e, "coordsize"))
        check(std::isfinite(pair->first) && std::isfinite(pair->second));

    // The four kinds are tried on the same element whatever its name, and each is written under
    // the name wp:cNvGraphicFramePr, so one lookup serves them all when reading back.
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
        // No locks and a record of default locks count as equal, so an absent record that comes
        // back as defaults passes, while a lock lost or gained on the way fails.
        check(again.value_or(doc::DrawingLocks{}) == locks.value_or(doc::DrawingLocks{}));
    }
    (void)read_picture_locks(&e);
    (void)is_textbox_shapetype(e);

    if (const auto style = xml_attr(e, "style")) {
        (void)css_style_value(*style, "position");
        const XfrmRotation vml = read_vml_rotation_flip(*style);
        check(in(vml.rot, 0, 360) && vml.rot < 360.0f);
        // The flag follows the depth, true at the root and false for its children, so nested input
        // reaches both settings.
        check_float(read_vml_float(e, *style, depth % 2 == 0));
        const auto type = xml_attr(e, "type");
        (void)read_vml_spt(e, xml_find_child(e, "v:shapetype"), type);
    }
    if (xml_find_child(e, "v:textpath")) check_watermark(e);

    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) visit(*c, depth + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (root) visit(*root, 0);
    // This part runs whether or not the bytes were XML. Sixteen bytes fill the four floats, and
    // memcpy reads them at any alignment.
    if (size >= 16) {
        // Effect extents over raw floats, NaN and infinities included.
        float v[4];
        std::memcpy(v, data, sizeof v);
        doc::ShapeEffects effects;
        effects.shadow = doc::Shadow{{}, 0, v[0], v[1], v[2], false};
        effects.glow = doc::Glow{{}, v[3], 0};
        // Whatever the floats hold, the margins must come out finite and not negative; a NaN in
        // the shadow or glow may not spread into them.
        for (const float m : effect_extent(effects)) check(std::isfinite(m) && m >= 0);
        check(!write_pt_as_emu(v[0]).empty());
    }
    return 0;
}
