// SmartArt layout and text fitting on arbitrary diagrams and texts. The
// input picks a layout, a colour scheme and a frame, then items (a level
// byte and a text up to the next 0xFF byte). The diagram is laid out as it
// comes and after sanitising: every shape must be finite and name an item
// that exists; sanitising must be a fixed point; the common font size must
// be one of the sizes tried; and every text wraps into at most the lines
// asked for, none holding a line break.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/layout.h"
#include "docx/smart_art/sanitize.h"
#include "docx/smart_art/text_fit.h"

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

static float frame_from(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

static void check_shapes(const doc::SmartArtSpec& spec, float w, float h) {
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, w, h);
    for (const SmartArtShape& s : shapes) {
        for (float v : {s.x, s.y, s.width, s.height, s.text_x, s.text_y, s.text_width, s.text_height, s.rotation,
                        s.line_width})
            check(std::isfinite(v));
        check(!s.item || *s.item < spec.items.size());
        check(s.fill.accent >= 1 && s.fill.accent <= 6 && s.line.accent >= 1 && s.line.accent <= 6);
        check(!s.preset.empty());
    }
    const float size = fit_smartart_font_size(shapes);
    check(size >= 6 && size <= 24 && size == std::floor(size));
}

static void check_wrap(std::string_view text, float size, float width, size_t max_lines, const WrapRules& rules,
                       const std::vector<doc::GraphicTextSpan>& spans) {
    const std::vector<std::string> lines = wrap_text_lines(text, size, width, max_lines, rules, spans);
    check(lines.size() <= max_lines && lines.size() <= kWrapMaxLines);
    check(!text.empty() || lines.empty());
    for (const std::string& l : lines) check(l.find('\n') == std::string::npos && l.size() <= text.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 11) return 0;
    doc::SmartArtSpec spec;
    spec.layout = static_cast<doc::SmartArtLayout>(data[0] % 48);
    spec.colors = static_cast<doc::SmartArtColors>(data[1] % 7);
    const float w = frame_from(data + 2), h = frame_from(data + 6);
    const uint8_t mode = data[10];
    const std::string_view rest(reinterpret_cast<const char*>(data + 11), size - 11);
    for (size_t pos = 0; pos < rest.size() && spec.items.size() < 200;) {
        doc::SmartArtItem item;
        item.level = static_cast<uint8_t>(rest[pos++]);
        const size_t end = std::min(rest.find('\xFF', pos), rest.size());
        item.text = std::string(rest.substr(pos, end - pos));
        if (item.level & 0x80) item.format.size = static_cast<uint32_t>(item.level) * 331;
        if (item.level & 0x40) item.format.align = item.text.substr(0, 3);
        spec.items.push_back(std::move(item));
        pos = end + 1;
    }
    check_shapes(spec, w, h);
    const doc::SmartArtSpec clean = sanitize_smartart_spec(spec);
    check(clean.items.size() <= kSmartArtMaxItems);
    check(sanitize_smartart_spec(clean) == clean);
    for (size_t i = 0; i < clean.items.size(); ++i)
        check(clean.items[i].level <= kSmartArtMaxLevel && (i > 0 || clean.items[i].level == 0) &&
              (i == 0 || clean.items[i].level <= clean.items[i - 1].level + 1));
    check_shapes(clean, w, h);

    // The whole rest as one paragraph, with spans cut from the input.
    const WrapRules rules{(mode & 1) != 0, (mode & 2) != 0, (mode & 4) != 0};
    std::vector<doc::GraphicTextSpan> spans;
    if (mode & 8) {
        for (size_t i = 0; i + 1 < rest.size() && spans.size() < 64; i += 2) {
            doc::GraphicTextSpan s;
            s.start = static_cast<uint8_t>(rest[i]);
            s.end = s.start + static_cast<uint8_t>(rest[i + 1]) % 32;
            s.size = static_cast<float>(static_cast<uint8_t>(rest[i + 1]) % 40);
            s.spacing = static_cast<float>(static_cast<int8_t>(rest[i]));
            spans.push_back(s);
        }
    }
    const float font = static_cast<float>(mode >> 4) + 1;
    check_wrap(rest, font, std::isfinite(w) ? std::fmod(std::fabs(w), 400.0f) : w, (mode & 0x30) + 1u, rules, spans);
    for (const doc::SmartArtItem& item : clean.items) check_wrap(item.text, 10, 40, 50, {}, {});
    (void)smartart_layout_from_name(rest);
    (void)smartart_colors_from_name(rest);
    return 0;
}
