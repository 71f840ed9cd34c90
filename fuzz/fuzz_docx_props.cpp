// The property readers of the word library on arbitrary XML: every border,
// border set, shading, cell-margin, run-colour and solid-fill element of the
// tree goes to its reader, bindings are written back and read again, and
// the read values must stay within their ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docx/read/props/borders.h"
#include "docx/styles/theme_colors.h"
#include "docx/xml.h"

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

static const ThemeContext& context() {
    static const ThemeContext ctx = [] {
        ThemeContext c;
        for (uint8_t i = 0; i < 12; ++i) c.theme_colors.push_back(doc::Rgb{uint8_t(i * 20), uint8_t(255 - i), i});
        c.color_mapping = std::array<uint8_t, 12>{1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 11, 10};
        return c;
    }();
    return ctx;
}

static void check_border(const doc::Border& b) {
    check(b.width >= 0.0f && b.width <= kMaxBorderWidth);
    check(b.space >= 0.0f && b.space <= kMaxBorderSpace);
}

static void visit(const XmlElement& e, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    const std::string_view local = xml_local_name(e.name);
    if (local.ends_with("Borders") || local == "pBdr" || local == "pgBdr") {
        const doc::Borders b = read_borders(e);
        for (auto side : {&doc::Borders::top, &doc::Borders::left, &doc::Borders::bottom, &doc::Borders::right,
                          &doc::Borders::between, &doc::Borders::inside_v, &doc::Borders::diagonal_down,
                          &doc::Borders::diagonal_up})
            if (b.*side) check_border(*(b.*side));
    }
    check_border(read_border(e));
    if (local == "shd") {
        const auto binding = read_shading(context(), e);
        if (binding) check(binding->visible == read_theme_color_attrs(context(), e));
    }
    for (float m : read_cell_margins(e)) check(m >= 0.0f && m <= 1584.0f);
    (void)resolve_theme_color(context(), e, "w:themeColor", "w:themeTint", "w:themeShade");
    if (auto binding = read_run_color_binding(e, std::nullopt)) {
        doc::CharProps run;
        run.color_binding = *binding;
        std::string out;
        check(write_run_color(out, run));
        out.insert(8, " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
        auto again = read_xml_limited(out);
        check(again.has_value());
        check(read_run_color_binding(*again, std::nullopt) == binding);
    }
    const doc::Rgb fill{1, 2, 3};
    if (auto scheme = read_scheme_color(e, fill)) {
        std::string out;
        check(write_scheme_color(out, &*scheme, fill, 1.0f));
    }
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) visit(*c, depth + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (root) visit(*root, 0);
    return 0;
}
