/*
 * Turns the text body of a shape into absolutely placed text items, one per wrapped line. A first
 * pass walks the paragraphs, resolves the formatting of the runs through a chain of property
 * elements, wraps the joined text and stores the lines with their heights and spacing. The block
 * can be anchored vertically once the total height is known, so a second pass sums the lines,
 * picks the starting y and emits the items from top to bottom. Sizes are multiplied by one factor,
 * k, before wrapping, so that wrapping, line heights and emitted spans work from the same numbers.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/utf.h"
#include "docx/drawing/smartart_geometry.h"
#include "docx/drawing/transform.h"
#include "docx/read/color_services.h"
#include "docx/smart_art/drawing_shapes.h"
#include "docx/smart_art/text_fit.h"
#include "docx/text_filters.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

using doc::GraphicTextSpan;
using doc::Rgb;

// Bounds the styled spans of one paragraph; text past the limit is still kept, just without a span
// of its own.
constexpr size_t kMaxSpans = 4'096;

const XmlElement* child(const XmlElement* e, std::string_view name) { return e ? xml_find_child(*e, name) : nullptr; }

// Gives nothing for a null element, a missing attribute or a value that does not parse, so it can
// be chained after child() without a check.
std::optional<int64_t> int_attr(const XmlElement* e, std::string_view name) {
    if (!e) return std::nullopt;
    const auto v = xml_attr(*e, name);
    return v ? parse_xml_int(*v) : std::nullopt;
}

bool flag(std::optional<std::string_view> v) { return v && (*v == "true" || *v == "1"); }

// NaN is tested first because std::clamp hands it back unchanged, and it would then reach the item
// rectangles.
float clamp_pt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<float>(std::clamp(v, -14'400.0, 14'400.0));
}

// sz counts hundredths of a point: 1200 gives 12. An sz that is present but does not parse also
// yields 18, which matters to a caller that stops at the first element having the attribute.
float size_of(const XmlElement* r_pr) {
    if (auto sz = int_attr(r_pr, "sz")) return static_cast<float>(std::clamp(static_cast<double>(*sz) / 100.0, 1.0, 400.0));
    return 18.0f;
}

// A typeface starting with '+' refers to a theme font rather than naming one, so it counts as no
// font here.
std::optional<std::string> font_of(const XmlElement* r_pr) {
    const XmlElement* latin = child(r_pr, "a:latin");
    const auto face = latin ? xml_attr(*latin, "typeface") : std::nullopt;
    if (!face || face->empty() || face->front() == '+') return std::nullopt;
    return std::string(*face);
}

// A fill whose colour cannot be read counts as no fill, so a search over several sources moves on
// to the next one.
std::optional<Rgb> fill_color_of(const XmlElement* r_pr, std::span<const Rgb> palette) {
    const XmlElement* fill = child(r_pr, "a:solidFill");
    if (!fill) return std::nullopt;
    const auto c = read_drawingml_color(*fill, palette);
    return c ? std::optional<Rgb>(c->rgb) : std::nullopt;
}

// An attribute from the first source that has it.
std::optional<std::string_view> first_attr(std::span<const XmlElement* const> sources, std::string_view name) {
    for (const XmlElement* s : sources)
        if (s)
            if (auto v = xml_attr(*s, name)) return v;
    return std::nullopt;
}

// A wrapped line waiting for its vertical position. The first line of a paragraph carries `before`
// and the last one `after`. `height` is the distance the line takes up, while `size` is the
// paragraph's base size, which single spans may exceed.
struct Line {
    std::string text;
    std::vector<GraphicTextSpan> spans;
    std::optional<std::string> font;
    float size = 0, height = 0, before = 0, after = 0;
    bool bold = false;
    doc::TextAlign align = doc::TextAlign::Center;
    Rgb color;
};

// LF, VT, FF, CR, NEL and the Unicode line and paragraph separators.
bool is_line_terminator(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A line-spacing element's height for a measure size S.
std::optional<float> line_spacing(const XmlElement* ln_spc, float k, float s) {
    // Point spacing is absolute and so needs k; the percentage works on s, which already contains
    // it. With k = 0.5, spcPts 2000 gives 20 * 0.5 = 10, and spcPct 90000 on s = 9 gives 8.1.
    if (!ln_spc) return std::nullopt;
    if (auto v = int_attr(child(ln_spc, "a:spcPts"), "val"))
        return static_cast<float>(std::clamp(static_cast<double>(*v) / 100.0, 0.0, 1'000.0)) * k;
    if (auto v = int_attr(child(ln_spc, "a:spcPct"), "val"))
        return static_cast<float>(std::clamp(static_cast<double>(*v) / 100'000.0, 0.0, 10.0)) * s;
    return std::nullopt;
}

}  // namespace

void convert_drawing_text_body(const XmlElement& shape, const DrawingTransform& t, const DrawingBox& box,
                               std::span<const doc::Rgb> palette, float text_scale, bool filled,
                               std::vector<doc::GraphicItem>& items) {
    const XmlElement* body = xml_find_child(shape, "dsp:txBody");
    if (!body) return;
    const XmlElement* body_pr = xml_find_child(*body, "a:bodyPr");
    float font_scale = 1.0f;
    // fontScale is in thousandths of a percent, so 62500 gives 0.625; it can shrink the text but
    // not enlarge it.
    if (auto v = int_attr(child(body_pr, "a:normAutofit"), "fontScale"))
        font_scale = std::clamp(static_cast<float>(*v) / 100'000.0f, 0.1f, 1.0f);
    const float k = font_scale * text_scale;

    // The text box in drawing coordinates, then in points.
    DrawingBox tb;
    const XmlElement* tx_xfrm = xml_find_child(shape, "dsp:txXfrm");
    const auto own = tx_xfrm ? read_xfrm_emu(*tx_xfrm) : std::nullopt;
    // The shape's own text rectangle wins and is used without insets. Otherwise the shape's box is
    // cut by the body insets, whose defaults are 7.2 points at the sides and 3.6 at top and bottom
    // (12,700 EMU per point).
    if (own) {
        tb = {own->x, own->y, own->cx, own->cy};
    } else {
        const auto inset = [&](std::string_view name, double fallback) {
            const auto v = int_attr(body_pr, name);
            return v ? static_cast<double>(std::clamp<int64_t>(*v, 0, 1'000'000'000)) : fallback;
        };
        const double l = inset("lIns", 91'440), tp = inset("tIns", 45'720), r = inset("rIns", 91'440),
                     b = inset("bIns", 45'720);
        // Insets larger than the box leave a text box of zero size instead of a negative one.
        tb = {box.x + l, box.y + tp, std::max(0.0, box.width - l - r), std::max(0.0, box.height - tp - b)};
    }
    // A negative scale swaps the two edges, so they are sorted to keep width and height from going
    // negative. One NaN edge collapses onto the other; if both are NaN, clamp_pt turns the results
    // into 0.
    const auto lo_hi = [](double a, double b) {
        if (std::isnan(a)) a = b;
        if (std::isnan(b)) b = a;
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    const auto [lx, hx] = lo_hi(tb.x * t.scale_x + t.offset_x, (tb.x + tb.width) * t.scale_x + t.offset_x);
    const auto [ly, hy] = lo_hi(tb.y * t.scale_y + t.offset_y, (tb.y + tb.height) * t.scale_y + t.offset_y);
    const float bx = clamp_pt(lx), by = clamp_pt(ly), bw = clamp_pt(hx - lx), bh = clamp_pt(hy - ly);

    // The default text colour.
    const size_t index = filled ? 1 : 0;
    // Filled shapes take palette entry 1 and unfilled ones entry 0; a palette too short for that
    // gives white on a fill and black without one. A readable fontRef colour of the shape's style
    // replaces either.
    doc::Rgb fallback = index < palette.size() ? palette[index] : (filled ? doc::Rgb{255, 255, 255} : doc::Rgb{0, 0, 0});
    if (const XmlElement* font_ref = child(child(&shape, "dsp:style"), "a:fontRef"))
        if (auto c = read_drawingml_color(*font_ref, palette)) fallback = c->rgb;

    // A line becomes one item, so the room left under the item limit also bounds the lines. The
    // comparison keeps the unsigned subtraction from wrapping round when the list is already over
    // the limit.
    const size_t budget = items.size() < kDrawingMaxItems ? kDrawingMaxItems - items.size() : 0;
    const XmlElement* lst_style = xml_find_child(*body, "a:lstStyle");
    std::vector<Line> lines;
    for (const XmlNode& node : body->children) {
        const XmlElement* p = node.element();
        if (!p || p->name != "a:p") continue;
        if (lines.size() >= budget) break;
        const XmlElement* p_pr = xml_find_child(*p, "a:pPr");
        int64_t level = 1;
        // lvl is zero-based while the list style elements run from a:lvl1pPr to a:lvl9pPr: lvl 2
        // gives level 3, negative values give 1 and anything from 8 up gives 9.
        if (auto lvl = int_attr(p_pr, "lvl")) level = *lvl < 1 ? 1 : *lvl <= 7 ? *lvl + 1 : 9;
        const XmlElement* lvl_pr = nullptr;
        if (lst_style) {
            lvl_pr = xml_find_child(*lst_style, fmt::format("a:lvl{}pPr", level));
            if (!lvl_pr) lvl_pr = xml_find_child(*lst_style, "a:defPPr");
        }
        const XmlElement* def_rpr = child(p_pr, "a:defRPr");
        const XmlElement* lvl_rpr = child(lvl_pr, "a:defRPr");
        const XmlElement* end_rpr = xml_find_child(*p, "a:endParaRPr");

        // Runs: text and styled spans.
        std::string text;
        std::vector<GraphicTextSpan> spans;
        const XmlElement* first_rpr = nullptr;
        bool first_run_seen = false;
        const XmlElement* first_br_rpr = nullptr;
        bool br_seen = false;
        for (const XmlNode& rn : p->children) {
            const XmlElement* r = rn.element();
            if (!r) continue;
            // Spans are byte ranges of the paragraph's text, so the start is noted before the run
            // is appended; a run that adds nothing gets no span.
            const size_t before = text.size();
            const XmlElement* own_rpr = xml_find_child(*r, "a:rPr");
            if (r->name == "a:br") {
                text.push_back('\n');
                if (!br_seen) first_br_rpr = own_rpr;
                br_seen = true;
            } else if (r->name == "a:r" || r->name == "a:fld") {
                const XmlElement* t_el = xml_find_child(*r, "a:t");
                if (!t_el) continue;
                // The first run counts even when it has no a:rPr: the paragraph's base properties
                // then come from a break or the inherited defaults, not from a later run.
                if (!first_run_seen) first_rpr = own_rpr;
                first_run_seen = true;
                replace_controls_keep_whitespace(xml_direct_text(*t_el), text);
            } else {
                continue;
            }
            if (text.size() == before || spans.size() >= kMaxSpans) continue;
            // Nearest first: the run itself, the paragraph's defaults, the list level's defaults,
            // then the end-of-paragraph mark. Attributes are searched one by one, so a run that
            // sets just b still inherits its size.
            const XmlElement* src[] = {own_rpr, def_rpr, lvl_rpr, end_rpr};
            GraphicTextSpan span;
            span.start = before;
            span.end = text.size();
            float size = 18.0f;
            for (const XmlElement* s : src)
                if (s && xml_attr(*s, "sz")) {
                    size = size_of(s);
                    break;
                }
            span.size = size * k;
            // The first typeface found ends the search even if it is a theme reference; the span
            // then carries no font instead of taking one from a farther source.
            for (const XmlElement* s : src)
                if (s && xml_find_child(*s, "a:latin") && xml_attr(*xml_find_child(*s, "a:latin"), "typeface")) {
                    span.font = font_of(s);
                    break;
                }
            span.color = fallback;
            for (const XmlElement* s : src)
                if (auto c = fill_color_of(s, palette)) {
                    span.color = *c;
                    break;
                }
            span.bold = flag(first_attr(src, "b"));
            span.italic = flag(first_attr(src, "i"));
            if (auto u = first_attr(src, "u")) span.underline = *u != "none";
            if (auto st = first_attr(src, "strike")) span.strike = *st != "noStrike";
            // The shift is a fraction of the scaled size: 30000 on a 20 point span gives 6, and a
            // negative baseline gives a negative shift.
            if (auto b = first_attr(src, "baseline"))
                if (auto v = parse_xml_int(*b))
                    span.baseline_shift = std::clamp(static_cast<float>(*v) / 100'000.0f, -4.0f, 4.0f) * span.size;
            if (auto s = first_attr(src, "spc"))
                if (auto v = parse_xml_int(*s)) span.spacing = std::clamp(static_cast<float>(*v) / 100.0f, -100.0f, 100.0f) * k;
            spans.push_back(std::move(span));
        }
        // A paragraph without text adds no line and no height. A lone a:br passes this test,
        // because its newline is text.
        if (text.empty()) continue;

        // The paragraph's own run properties.
        const XmlElement* r_pr = first_rpr      ? first_rpr
                                 : first_br_rpr ? first_br_rpr
                                 : def_rpr      ? def_rpr
                                 : lvl_rpr      ? lvl_rpr
                                                : end_rpr;
        // Unlike the span values, these base values come from a single element: if the chosen one
        // has no sz, 18 is used without asking the others.
        const float size = (r_pr ? size_of(r_pr) : 18.0f) * k;
        const doc::Rgb color = r_pr ? fill_color_of(r_pr, palette).value_or(fallback) : fallback;
        const bool bold = r_pr && flag(xml_attr(*r_pr, "b"));
        const std::optional<std::string> font = r_pr ? font_of(r_pr) : std::nullopt;
        const std::string_view algn = p_pr && xml_attr(*p_pr, "algn") ? *xml_attr(*p_pr, "algn")
                                      : lvl_pr && xml_attr(*lvl_pr, "algn") ? *xml_attr(*lvl_pr, "algn")
                                                                             : std::string_view{};
        // Justified and distributed text is set left, and text without any algn is centred.
        const doc::TextAlign align = (algn == "l" || algn == "just" || algn == "dist") ? doc::TextAlign::Left
                                     : algn == "r"                                    ? doc::TextAlign::Right
                                                                                      : doc::TextAlign::Center;
        // Wrapping.
        WrapRules rules;
        // A missing wrap attribute compares unequal to "none" and so leaves wrapping on.
        if (body_pr) rules.wrap = xml_attr(*body_pr, "wrap") != std::optional<std::string_view>("none");
        const XmlElement* lvl_style = lst_style ? xml_find_child(*lst_style, fmt::format("a:lvl{}pPr", level)) : nullptr;
        const XmlElement* def_style = lst_style ? xml_find_child(*lst_style, "a:defPPr") : nullptr;
        // Asks a:defPPr for an attribute the level element lacks, whereas lvl_pr above settles on
        // one of the two elements for the whole paragraph.
        const auto lookup = [&](std::string_view name) -> std::optional<std::string_view> {
            for (const XmlElement* e : {p_pr, lvl_style, def_style})
                if (e)
                    if (auto v = xml_attr(*e, name)) return v;
            return std::nullopt;
        };
        if (auto v = lookup("eaLnBrk")) rules.ea_line_break = flag(v);
        if (auto v = lookup("latinLnBrk")) rules.latin_line_break = flag(v);
        const auto wrapped = wrap_text_lines(text, size, bw, budget - lines.size(), rules, spans);

        const size_t first_line = lines.size();
        size_t c = 0;
        for (const std::string& l : wrapped) {
            // Finds the wrapped line in the text again, because spans are cut by byte offsets
            // there. Searching from the cursor skips characters dropped at a wrap: with "ab cd"
            // wrapped as "ab" and "cd", the second search starts at 2 and finds 3. The bit test
            // keeps a search from starting inside a UTF-8 sequence.
            if (c == 0 || c == text.size() || (static_cast<unsigned char>(text[c]) & 0xC0) != 0x80)
                if (const size_t found = text.find(l, c); found != std::string::npos) c = found;
            const size_t end = std::min(c + l.size(), text.size());
            Line line;
            line.text = text.substr(c, end - c);
            line.spans = line_spans(spans, c, end);
            float measure = size;
            // A raised or lowered span needs extra room: 12 points shifted by 4 measure 16, even
            // if the base size is 12.
            for (const GraphicTextSpan& s : line.spans) measure = std::max(measure, s.size + std::fabs(s.baseline_shift));
            std::optional<float> h;
            if (p_pr) h = line_spacing(xml_find_child(*p_pr, "a:lnSpc"), k, measure);
            if (!h) h = line_spacing(child(lvl_pr, "a:lnSpc"), k, measure);
            // Without line spacing from the paragraph or its level, a line takes 1.2 times its
            // measure; the floor keeps the height above zero.
            line.height = std::max(h.value_or(1.2f * measure), 0.01f);
            line.font = font;
            line.size = size;
            line.bold = bold;
            line.align = align;
            line.color = color;
            lines.push_back(std::move(line));
            c = end;
            if (c < text.size()) {
                // Steps over the one terminator that ended the line. In "a\n\nb" an empty second
                // line thus sits at offset 2, not on the first newline.
                size_t next = c;
                if (is_line_terminator(drel::base::decode_utf8(text, next))) c = next;
            }
        }
        // Paragraph spacing goes to the outer lines, so a paragraph of one line gets both values.
        // The paragraph's own spacing wins over its level's.
        if (lines.size() > first_line) {
            auto before = read_text_spacing(p_pr, "a:spcBef", size, k);
            if (!before) before = read_text_spacing(lvl_pr, "a:spcBef", size, k);
            auto after = read_text_spacing(p_pr, "a:spcAft", size, k);
            if (!after) after = read_text_spacing(lvl_pr, "a:spcAft", size, k);
            lines[first_line].before = before.value_or(0);
            lines.back().after = after.value_or(0);
        }
    }

    float total = 0;
    for (const Line& l : lines) total += l.height + l.before + l.after;
    // Centred unless anchored to top or bottom. Text taller than the box makes the offset
    // negative: a box of 40 and a total of 60 give -10, so the text spills evenly over both edges.
    float offset = (bh - total) / 2;
    if (body_pr) {
        const auto anchor = xml_attr(*body_pr, "anchor");
        if (anchor == std::optional<std::string_view>("t")) offset = 0;
        else if (anchor == std::optional<std::string_view>("b")) offset = bh - total;
    }
    float y = by + offset;
    for (Line& l : lines) {
        y += l.before;
        doc::item::Text item;
        item.rect = {bx, y, bw, l.height};
        item.text = std::move(l.text);
        item.size = l.size;
        item.color = l.color;
        item.bold = l.bold;
        item.align = l.align;
        item.font = std::move(l.font);
        item.spans = std::move(l.spans);
        items.push_back(std::move(item));
        y += l.height + l.after;
    }
}

}  // namespace tressel::docx
