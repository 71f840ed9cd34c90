#include "docx/write/drawing_writers.h"

#include <cmath>
#include <string_view>

#include "docx/read/color_services.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

std::string emu(float points) { return std::to_string(std::llround(static_cast<double>(points) * 12700.0)); }

// The side of the shape a shadow hangs from: opposite the way it is cast.
std::string_view shadow_alignment(float distance, float angle_degrees) {
    const double a = static_cast<double>(angle_degrees) * 0.017453292;
    const double dx = std::cos(a) * distance, dy = std::sin(a) * distance;
    const int col = dx > 0.01 ? 0 : dx < -0.01 ? 1 : 2;
    const int row = dy > 0.01 ? 0 : dy < -0.01 ? 1 : 2;
    static constexpr std::string_view kAlign[3][3] = {{"tl", "tr", "t"}, {"bl", "br", "b"}, {"l", "r", "ctr"}};
    return kAlign[row][col];
}

}  // namespace

void write_effect_list(std::string& out, const doc::ShapeEffects& effects) {
    const doc::ShapeEffects e = doc::sanitize_shape_effects(effects);
    if (!e.glow && !e.shadow && !e.soft_edge) return;
    out.append("<a:effectLst>");
    if (e.glow) {
        const XmlAttribute rad[] = {{"rad", emu(e.glow->size)}};
        write_xml_start_tag(out, "a:glow", rad);
        write_srgb_color_with_alpha(out, e.glow->color, e.glow->transparency);
        write_xml_end_tag(out, "a:glow");
    }
    if (e.shadow) {
        const auto& s = *e.shadow;
        const XmlAttribute attrs[] = {{"blurRad", emu(s.blur)},
                                      {"dist", emu(s.distance)},
                                      {"dir", std::to_string(std::llround(static_cast<double>(s.angle) * 60000.0))},
                                      {"algn", std::string(shadow_alignment(s.distance, s.angle))},
                                      {"rotWithShape", s.rot_with_shape ? "1" : "0"}};
        write_xml_start_tag(out, "a:outerShdw", attrs);
        write_srgb_color_with_alpha(out, s.color, s.transparency);
        write_xml_end_tag(out, "a:outerShdw");
    }
    if (e.soft_edge) {
        const XmlAttribute rad[] = {{"rad", emu(*e.soft_edge)}};
        write_xml_empty_element(out, "a:softEdge", rad);
    }
    out.append("</a:effectLst>");
}

}  // namespace tressel::docx
