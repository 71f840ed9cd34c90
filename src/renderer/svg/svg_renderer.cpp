// The node walk of the SVG writer, the page document and the debug overlay.

#include "renderer/svg/svg_renderer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/utf.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/style_resolver.h"
#include "renderer/svg/svg_draw.h"
#include "renderer/svg/svg_fonts.h"
#include "renderer/svg/svg_format.h"
#include "renderer/svg/svg_image.h"
#include "renderer/svg/svg_raw.h"
#include "renderer/svg/svg_text_helpers.h"

namespace drel::render {

using detail::fixed;
using detail::num;
using layout::RenderNodeKind;

SvgRenderer create_svg_renderer() { return SvgRenderer{}; }

// Appends text fit for both element content and quoted attribute values, since both kinds of quote
// are escaped along with the markup characters. Existing entities are not recognised: "&amp;" in
// the input comes out as "&amp;amp;".
void append_escaped(std::string& out, std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            switch (b) {
                case '"': out += "&quot;"; break;
                case '&': out += "&amp;"; break;
                case '\'': out += "&apos;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '\t':
                case '\n':
                case '\r': out.push_back(static_cast<char>(b)); break;
                default:
                    // XML 1.0 forbids the other control characters below 0x20 even as references,
                    // so they are dropped.
                    if (b >= 0x20) out.push_back(static_cast<char>(b));
            }
            continue;
        }
        const size_t start = pos;
        const char32_t c = base::decode_utf8(text, pos);
        // These two code points are not allowed in XML 1.0 and are dropped as well.
        if (c == 0xFFFE || c == 0xFFFF) continue;
        // A real U+FFFD takes three bytes and starts with 0xEF, so it is copied below like any
        // other character. Any other read that yields U+FFFD counts as broken input and becomes
        // one replacement character.
        if (c == 0xFFFD && !(pos - start == 3 && static_cast<unsigned char>(text[start]) == 0xEF)) {
            out += "\xEF\xBF\xBD";  // an invalid sequence
            continue;
        }
        out.append(text.substr(start, pos - start));
    }
}

std::string escape_svg_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    append_escaped(out, text);
    return out;
}

// Red is in the lowest byte and blue in the third, the reverse of the order in the text; the top
// byte is ignored. For example 0x00FF8040 gives "#4080ff".
std::string svg_color_hex(uint32_t color) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Filling all seven places with '#' sets the leading sign; the loop overwrites places 1 to 6.
    std::string s(7, '#');
    const uint8_t parts[3] = {static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
                              static_cast<uint8_t>((color >> 16) & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        s[1 + i * 2] = kHex[parts[i] >> 4];
        s[2 + i * 2] = kHex[parts[i] & 0x0F];
    }
    return s;
}

// ---- page document ----

void begin_page_svg(SvgRenderer& r, double width, double height) {
    // Resets what belongs to one page, so a renderer can draw page after page. `used_fonts` and
    // `raw_fragment_counter` are not touched here: font usage keeps adding up, and fragment
    // prefixes stay distinct across pages.
    r.page_width = width;
    r.page_height = height;
    r.output.clear();
    r.output.reserve(256 * 1024);
    r.defs.clear();
    r.marker_ids.clear();
    r.image_filter_ids.clear();
    r.paragraph_overlays.clear();
    r.table_overlays.clear();
    r.gradient_counter = 0;
    r.overlay_depth = 0;
    // -1 means that no section has been recorded yet; `record_overlay` then takes the section of
    // the first node it gets.
    r.overlay_section = -1;
    r.output += fmt::format(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">)~"
                            "\n",
                            num(width), num(height));
    // Marks the spot just after the root's opening tag. Definitions turn up during the walk, and
    // `end_page_svg` inserts them here.
    r.defs_insert_pos = r.output.size();
}

namespace {

// The paragraph number modulo 8 picks the entry, so the length here and the divisor in
// `end_page_svg` must change together.
constexpr std::string_view kOverlayPalette[] = {"#FF6B6B", "#4ECDC4", "#45B7D1", "#96CEB4",
                                                "#FFEAA7", "#DDA0DD", "#98D8C8", "#F7DC6F"};

}  // namespace

// Finishes the page once the whole tree is written: the overlay, then the collected definitions,
// then the closing tag. The overlay goes after the page content because SVG paints in document
// order and it must lie on top.
void end_page_svg(SvgRenderer& r) {
    if (r.debug_overlay) {
        r.output += "<g id=\"debug-overlay\" opacity=\"0.7\">\n";
        for (const auto& [key, entry] : r.paragraph_overlays) {
            // Undoes the key built in `record_overlay`: section 2, paragraph 7 is stored as 200007
            // and gives 7 here. The section itself is read from the entry.
            const uint64_t para = key % 100000;
            const std::string_view c = kOverlayPalette[para % 8];
            const layout::BoundingBox& b = entry.bbox;
            const std::string label = fmt::format("s{}:pi={} y={}", entry.section, para, fixed(b.y, 1));
            // The tag's width is estimated at 5 units per character plus 4 for padding, so 15
            // characters give 79. The label is plain ASCII, so its byte count is its character
            // count.
            const double lw = static_cast<double>(label.size()) * 5 + 4;
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="none" stroke="{}" )~"
                                    R"~(stroke-width="0.5" stroke-dasharray="3,2"/>)~"
                                    "\n",
                                    num(b.x), num(b.y), num(b.width), num(b.height), c);
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="10" fill="{}" rx="2"/>)~"
                                    "\n",
                                    num(b.x), num(b.y - 10), num(lw), c);
            r.output += fmt::format(R"~(<text x="{}" y="{}" font-family="monospace" font-size="8" fill="#fff" )~"
                                    R"~(font-weight="bold">{}</text>)~"
                                    "\n",
                                    num(b.x + 2), num(b.y - 2), label);
        }
        // Tables come after the paragraphs, so their frames lie on top. Each recorded table also
        // has a paragraph box, whose tag sits at the left edge.
        for (const TableOverlay& t : r.table_overlays) {
            const layout::BoundingBox& b = t.bbox;
            const std::string label = fmt::format("s{}:pi={} ci={} {}x{} y={}", t.section_index, t.para_index,
                                                  t.control_index, t.row_count, t.col_count, fixed(b.y, 1));
            const double lw = static_cast<double>(label.size()) * 5 + 4;
            // Puts the tag at the right end of the table, but not left of its left edge. With x 50
            // and a tag 104 wide, a table 200 wide gives 146, and one 60 wide gives 50 instead of
            // 6.
            const double lx = std::max(b.x, b.x + b.width - lw);
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="none" stroke="#E74C3C" )~"
                                    R"~(stroke-width="1.0" stroke-dasharray="5,3"/>)~"
                                    "\n",
                                    num(b.x), num(b.y), num(b.width), num(b.height));
            r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="11" fill="#E74C3C" rx="2"/>)~"
                                    "\n",
                                    num(lx), num(b.y - 11), num(lw));
            r.output += fmt::format(R"~(<text x="{}" y="{}" font-family="monospace" font-size="8" fill="#fff" )~"
                                    R"~(font-weight="bold">{}</text>)~"
                                    "\n",
                                    num(lx + 2), num(b.y - 2), label);
        }
        r.output += "</g>\n";
    }
    if (!r.defs.empty()) {
        std::string block = "<defs>\n";
        for (const std::string& d : r.defs) block += d;
        block += "</defs>\n";
        // `insert` throws when the position lies past the end, so the position is capped at the
        // current length.
        const size_t at = std::min(r.defs_insert_pos, r.output.size());
        r.output.insert(at, block);
    }
    r.output += "</svg>\n";
}

namespace {

// ---- overlay bookkeeping ----

bool raises_overlay_depth(RenderNodeKind k) {
    // Lines and tables below these nodes stay out of the overlay, because recording happens at
    // depth zero. Table is not in this list: it has to be recorded itself before its content is
    // shut out.
    return k == RenderNodeKind::MasterPage || k == RenderNodeKind::Header || k == RenderNodeKind::Footer ||
           k == RenderNodeKind::FootnoteArea || k == RenderNodeKind::Group || k == RenderNodeKind::TextBox;
}

// Grows `stored` to cover both boxes. {10, 20, 100, 15} joined with {10, 35, 80, 15} gives {10,
// 20, 100, 30}.
void union_into(layout::BoundingBox& stored, const layout::BoundingBox& add) {
    // A NaN in the stored box gives way to the new value. A NaN in the new value is ignored too,
    // because the comparison inside `std::min` and `std::max` is then false and the first argument
    // is returned.
    auto pick_min = [](double a, double b) { return std::isnan(a) ? b : std::min(a, b); };
    auto pick_max = [](double a, double b) { return std::isnan(a) ? b : std::max(a, b); };
    const double left = pick_min(stored.x, add.x);
    const double top = pick_min(stored.y, add.y);
    const double right = pick_max(stored.x + stored.width, add.x + add.width);
    const double bottom = pick_max(stored.y + stored.height, add.y + add.height);
    stored = {left, top, right - left, bottom - top};
}

// Records a body paragraph or table box; false when the node belongs to
// another section than the first recorded one.
bool record_overlay(SvgRenderer& r, uint64_t section, uint64_t para, const layout::BoundingBox& box,
                    const TableOverlay* table) {
    const int32_t s32 = static_cast<int32_t>(static_cast<uint32_t>(section));
    if (r.overlay_section == -1) {
        r.overlay_section = s32;
    } else if (r.overlay_section != s32) {
        return false;
    }
    // Comes after the section test, so a table of another section leaves neither a table frame nor
    // a paragraph box.
    if (table) r.table_overlays.push_back(*table);
    const uint64_t key = section * 100000 + para;
    // The first line of a paragraph creates the entry, and later lines with the same key widen it.
    // A table shares the entry of the paragraph that holds it.
    auto [it, inserted] = r.paragraph_overlays.try_emplace(key, OverlayBox{section, box});
    if (!inserted) union_into(it->second.bbox, box);
    return true;
}

// Runs before the children are visited, so that a level raised here covers the whole subtree.
// `write_node` lowers it again after the children.
void overlay_before_children(SvgRenderer& r, const layout::RenderNode& node) {
    const RenderNodeKind k = node.kind();
    if (raises_overlay_depth(k)) {
        ++r.overlay_depth;
        return;
    }
    if (const auto* line = node.as<layout::TextLineNode>()) {
        // Lines without both a section and a paragraph number cannot be keyed and are left out.
        if (r.overlay_depth == 0 && line->section_index && line->para_index) {
            record_overlay(r, *line->section_index, *line->para_index, node.bbox, nullptr);
        }
        return;
    }
    if (const auto* table = node.as<layout::TableNode>()) {
        if (r.overlay_depth == 0 && table->source.para_index && table->source.control_index) {
            // A table needs its paragraph and control numbers to be recorded, but a missing
            // section number counts as section 0.
            const uint64_t section = table->source.section_index.value_or(0);
            TableOverlay t{section, *table->source.para_index, *table->source.control_index, node.bbox, table->rows,
                           table->cols};
            record_overlay(r, section, *table->source.para_index, node.bbox, &t);
        }
        // Raised even for a table that was not recorded, so the lines in its cells are not taken
        // for body paragraphs and `lowers_overlay_depth` stays in step.
        ++r.overlay_depth;
    }
}

// Must name exactly the kinds for which `overlay_before_children` raises the depth. A mismatch
// would leave later body paragraphs unrecorded or let nested ones in.
bool lowers_overlay_depth(RenderNodeKind k) { return raises_overlay_depth(k) || k == RenderNodeKind::Table; }

// ---- marks and labels ----

void draw_marks(SvgRenderer& r, const layout::TextRunNode& run, const layout::BoundingBox& box) {
    const double fs = run.style.font_size;
    // A missing, negative or NaN font size falls back to 12, so the marks stay visible.
    const double m = fs > 0.0 ? fs : 12.0;
    const double by = box.y + run.baseline;
    // Runs that are themselves list or note markers get no tab or space marks, though they can
    // still get the end mark below.
    if (!run.text.empty() && run.marker.kind == layout::TextRunMarker::Kind::None) {
        const std::vector<double> p = text::compute_char_positions(run.text, run.style);
        // Positions are looked up by character, not by byte, so the text is widened to UTF-32
        // first. A character without a position is placed at the right edge of the box.
        const std::u32string chars = base::utf8_to_utf32(run.text);
        for (size_t i = 0; i < chars.size(); ++i) {
            const double pi = i < p.size() ? p[i] : box.width;
            if (chars[i] == '\t') {
                r.output += fmt::format(R"~(<text x="{}" y="{}" font-size="{}" fill="#4A90D9">→</text>)~"
                                        "\n",
                                        num(box.x + pi), num(by), num(m * 0.5));
            } else if (chars[i] == ' ') {
                const double next = i + 1 < p.size() ? p[i + 1] : box.width;
                // Centres the mark in the gap between this character and the next, then moves it
                // left by a quarter of its own size. With the box at 100, positions 20 and 26 and
                // size 12, that is 123 - 1.5 = 121.5.
                const double mx = ((box.x + pi) + (box.x + next)) * 0.5 - m * 0.5 * 0.25;
                r.output += fmt::format(R"~(<text x="{}" y="{}" font-size="{}" fill="#4A90D9">∨</text>)~"
                                        "\n",
                                        num(mx), num(by), num(m * 0.5));
            }
        }
    }
    // When both flags are set, the line break arrow is the one drawn.
    if (run.ends_paragraph || run.ends_with_line_break) {
        // An empty run has no text to follow, so its mark goes to the left edge of the box.
        const double x = run.text.empty() ? box.x : box.x + box.width;
        r.output += fmt::format(R"~(<text x="{}" y="{}" font-size="{}" fill="#4A90D9">{}</text>)~"
                                "\n",
                                num(x), num(by), num(m), run.ends_with_line_break ? "↓" : "↵");
    }
}

// An empty result means that the kind has no label, and `write_node` then writes nothing.
std::string_view control_label(RenderNodeKind k) {
    switch (k) {
        case RenderNodeKind::Header: return "[머리말]";
        case RenderNodeKind::Footer: return "[꼬리말]";
        case RenderNodeKind::FootnoteArea: return "[각주]";
        case RenderNodeKind::Table: return "[표]";
        case RenderNodeKind::Image: return "[그림]";
        case RenderNodeKind::TextBox: return "[글상자]";
        case RenderNodeKind::Equation: return "[수식]";
        default: return {};
    }
}

// ---- text runs ----

void record_font_usage(SvgRenderer& r, const layout::TextRunNode& run) {
    if (r.font_mode == SvgFontMode::Off || run.style.font_family.empty()) return;
    // Gathers the characters used per font family. The set removes duplicates, and the indexing
    // creates an entry for the family even if no character follows.
    std::set<char32_t>& used = r.used_fonts[primary_font_family(run.style)];
    size_t pos = 0;
    while (pos < run.text.size()) {
        const char32_t c = base::decode_utf8(run.text, pos);
        // Control characters, both below 0x20 and from 0x7F to 0x9F, have no glyph to record. The
        // space is kept.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        used.insert(c);
    }
}

void draw_rotated_glyphs(SvgRenderer& r, const layout::TextRunNode& run, const layout::BoundingBox& box) {
    const text::TextStyle& style = run.style;
    // Each character becomes its own text element, anchored at the middle of the box and turned
    // about that point. The run's baseline plays no part here.
    const double cx = box.x + box.width * 0.5;
    const double cy = box.y + box.height * 0.5;
    const text::GlyphPlacement place = text::glyph_placement(style);
    const double s = place.size;
    // The shift moves the glyph but not the centre of rotation below, which stays at `cy`, so the
    // shift turns together with the glyph.
    const double gy = cy + place.shift;
    std::string attrs = fmt::format(R"~(font-family="{}" font-size="{}" fill="{}" text-anchor="middle" )~"
                                    R"~(dominant-baseline="central")~",
                                    escape_svg_text(svg_font_family_value(style)), num(s),
                                    svg_color_hex(style.text_color));
    // Headline families are written bold even when the style does not ask for it.
    if (style.bold || text::is_headline_font_family(style.font_family)) attrs += R"~( font-weight="bold")~";
    if (style.italic) attrs += R"~( font-style="italic")~";
    size_t pos = 0;
    while (pos < run.text.size()) {
        const size_t start = pos;
        const char32_t c = base::decode_utf8(run.text, pos);
        if (c == ' ') continue;
        r.output += fmt::format(R"~(<text x="{}" y="{}" {} transform="rotate({},{},{})">{}</text>)~"
                                "\n",
                                num(cx), num(gy), attrs, num(run.rotation), num(cx), num(cy),
                                escape_svg_text(run.text.substr(start, pos - start)));
    }
}

void draw_text_run_node(SvgRenderer& r, const layout::TextRunNode& run, const layout::BoundingBox& box) {
    // Comes before the choice of drawing method, so overlapped and rotated characters count as
    // used too.
    record_font_usage(r, run);
    // Overlap is tested before rotation, so a run with both goes to `draw_char_overlap`. That call
    // and the rotated one get the box itself; the plain one gets the baseline position.
    if (run.char_overlap) {
        draw_char_overlap(r, run.text, run, run.overlap_kind, run.overlap_size, box.x, box.y, box.width, box.height);
    } else if (run.rotation != 0.0) {
        draw_rotated_glyphs(r, run, box);
    } else {
        draw_text_run(r, run.text, box.x, box.y + run.baseline, run);
    }
    if (r.show_para_marks || r.show_control_codes) draw_marks(r, run, box);
}

// ---- equations, note marks, placeholders, fragments ----

void append_fragment(SvgRenderer& r, std::string_view svg) {
    if (svg.empty()) return;
    // Counted before the check, so a refused fragment uses up its number as well. In the third
    // fragment the id "a" becomes "r3-a", which keeps it apart from the same id in other
    // fragments.
    ++r.raw_fragment_counter;
    const std::string prefix = fmt::format("r{}-", r.raw_fragment_counter);
    if (auto checked = checked_svg_fragment(svg, prefix)) {
        r.output += *checked;
    } else {
        // A refused fragment leaves a comment in its place, and the rest of the page is still
        // written.
        r.output += "<!-- refused fragment -->\n";
    }
}

void draw_equation(SvgRenderer& r, const layout::EquationNode& eq, const layout::BoundingBox& box) {
    // Stretches the equation from its own layout size to the box, each axis on its own: a layout
    // 200 wide in a box 100 wide gives 0.5. The lower bound prevents a division by zero.
    const double sx = box.width / std::max(eq.layout_width, 0.001);
    const double sy = box.height / std::max(eq.layout_height, 0.001);
    // The shift is part of the translation, which stands before the scale, so it counts in page
    // units and is not scaled. The fonts set on the group are inherited by fragment text that
    // names none.
    r.output += fmt::format(R"~(<g transform="translate({},{}) scale({},{})" font-family="HancomEQN, Batang, )~"
                            R"~(AppleMyungjo, Noto Serif CJK KR, NanumMyeongjo, serif" font-style="normal" )~"
                            R"~(font-weight="normal">)~"
                            "\n",
                            num(box.x), num(box.y + eq.baseline_shift), num(sx), num(sy));
    // A refused or empty fragment does not affect the group, which is closed here either way.
    append_fragment(r, eq.svg);
    r.output += "</g>\n";
}

void draw_marker_text(SvgRenderer& r, const layout::FootnoteMarkerNode& m, const layout::BoundingBox& box) {
    // The mark is 55% of the text size but at least 7: size 20 gives 11, and size 10 gives 7
    // rather than 5.5.
    const double size = std::max(m.font_size * 0.55, 7.0);
    std::string family;
    if (m.font_family.empty()) {
        family = "sans-serif";
    } else {
        const std::string_view fallback = font_fallback_list(m.font_family);
        // When the name contains weight words, the name without them is listed second, ahead of
        // the general fallbacks. The quotes around the names are escaped when the attribute is
        // written.
        if (auto stripped = strip_weight_words(m.font_family)) {
            family = fmt::format("\"{}\", \"{}\", {}", m.font_family, *stripped, fallback);
        } else {
            family = fmt::format("\"{}\", {}", m.font_family, fallback);
        }
    }
    // The baseline is put at 40% of the box height, which raises the mark above the line of text.
    r.output += fmt::format(R"~(<text x="{}" y="{}" font-family="{}" font-size="{}" fill="{}">{}</text>)~"
                            "\n",
                            num(box.x), num(box.y + box.height * 0.4), escape_svg_text(family), num(size),
                            svg_color_hex(m.color), escape_svg_text(m.text));
}

void draw_placeholder(SvgRenderer& r, const layout::PlaceholderNode& p, const layout::BoundingBox& box) {
    const double cx = box.x + box.width * 0.5;
    const double cy = box.y + box.height * 0.5;
    // With a NaN width, `std::min` would return that NaN, so the height is taken alone. A NaN
    // height needs no test, because the width is then returned.
    const double side = std::isnan(box.width) ? box.height : std::min(box.width, box.height);
    // The label is 6% of the shorter side, held between 12 and 28: a side of 300 gives 18, 100
    // gives 12 and 1000 gives 28.
    const double t = std::clamp(side * 0.06, 12.0, 28.0);
    const std::string stroke = svg_color_hex(p.stroke_color);
    r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="{}" stroke="{}" stroke-width="1" )~"
                            R"~(stroke-dasharray="6 3"/>)~"
                            "\n",
                            fixed(box.x, 2), fixed(box.y, 2), fixed(box.width, 2), fixed(box.height, 2),
                            svg_color_hex(p.fill_color), stroke);
    r.output += fmt::format(R"~(<text x="{}" y="{}" font-family="sans-serif" font-size="{}" fill="{}" )~"
                            R"~(text-anchor="middle" dominant-baseline="central">{}</text>)~"
                            "\n",
                            fixed(cx, 2), fixed(cy, 2), fixed(t, 1), stroke, escape_svg_text(p.label));
}

void draw_page_background(SvgRenderer& r, const layout::PageBackgroundNode& bg, const layout::BoundingBox& b) {
    // Colour, gradient and picture are independent layers, written in this order so that a later
    // one covers the earlier ones.
    if (bg.fill_color) {
        r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="{}"/>)~"
                                "\n",
                                num(b.x), num(b.y), num(b.width), num(b.height), svg_color_hex(*bg.fill_color));
    }
    if (bg.gradient) {
        const std::string id = define_gradient(r, *bg.gradient);
        r.output += fmt::format(R"~(<rect x="{}" y="{}" width="{}" height="{}" fill="url(#{})"/>)~"
                                "\n",
                                num(b.x), num(b.y), num(b.width), num(b.height), id);
    }
    if (bg.image) {
        // `converted` is empty when the input can be embedded as it is, which is why the original
        // bytes are passed along again when the data URI is built.
        const PreparedImage prepared = prepare_image_for_svg(*bg.image, r.picture_use);
        // A background that no viewer can draw is left out rather than
        // covering the page with a placeholder.
        if (is_displayable_image_mime(prepared.mime)) {
            r.output += fmt::format(R"~(<image x="{}" y="{}" width="{}" height="{}" preserveAspectRatio="none" )~"
                                    R"~(href="{}"/>)~"
                                    "\n",
                                    num(b.x), num(b.y), num(b.width), num(b.height),
                                    image_data_uri(prepared, *bg.image));
        }
    }
}

// Must cover each kind for which `draw_own` calls `open_transform_group`, since `write_node` uses
// the result to close that group. A kind missing here would leave its group open. The pointer
// refers into the node's payload.
const layout::ShapeTransform* shape_transform(const layout::RenderNode& node) {
    if (const auto* p = node.as<layout::LineNode>()) return &p->transform;
    if (const auto* p = node.as<layout::RectangleNode>()) return &p->transform;
    if (const auto* p = node.as<layout::EllipseNode>()) return &p->transform;
    if (const auto* p = node.as<layout::PathNode>()) return &p->transform;
    if (const auto* p = node.as<layout::ImageNode>()) return &p->transform;
    return nullptr;
}

// Writes what belongs before the children. Clip and transform groups may still be open on return,
// so that the children fall inside them; `write_node` closes them.
void draw_own(SvgRenderer& r, const layout::RenderNode& node) {
    const layout::BoundingBox& b = node.bbox;
    switch (node.kind()) {
        case RenderNodeKind::Page: {
            const auto& p = std::get<layout::PageNode>(node.payload);
            // Clears the output, so the page has to be the root of the walk: anything written
            // before it is lost.
            begin_page_svg(r, p.width, p.height);
            break;
        }
        case RenderNodeKind::PageBackground:
            draw_page_background(r, std::get<layout::PageBackgroundNode>(node.payload), b);
            break;
        case RenderNodeKind::Body: {
            const auto& body = std::get<layout::BodyNode>(node.payload);
            // The body brings its own clip rectangle, whereas a cell clips to its own box. The
            // node id in the name keeps the clip paths of one page apart.
            if (body.clip) {
                const std::string id = fmt::format("body-clip-{}", node.id);
                r.defs.push_back(fmt::format(R"~(<clipPath id="{}"><rect x="{}" y="{}" width="{}" height="{}"/>)~"
                                             "</clipPath>\n",
                                             id, num(body.clip->x), num(body.clip->y), num(body.clip->width),
                                             num(body.clip->height)));
                r.output += fmt::format(R"~(<g clip-path="url(#{})">)~", id);
            }
            break;
        }
        case RenderNodeKind::TextRun:
            draw_text_run_node(r, std::get<layout::TextRunNode>(node.payload), b);
            break;
        case RenderNodeKind::TableCell: {
            const auto& cell = std::get<layout::TableCellNode>(node.payload);
            // Here `clip` merely switches clipping on. The definition goes to `defs`, and the
            // group opened here stays open for the cell's content.
            if (cell.clip) {
                const std::string id = fmt::format("cell-clip-{}", node.id);
                r.defs.push_back(fmt::format(R"~(<clipPath id="{}"><rect x="{}" y="{}" width="{}" height="{}"/>)~"
                                             "</clipPath>\n",
                                             id, num(b.x), num(b.y), num(b.width), num(b.height)));
                r.output += fmt::format(R"~(<g clip-path="url(#{})">)~", id);
            }
            break;
        }
        case RenderNodeKind::Line: {
            const auto& l = std::get<layout::LineNode>(node.payload);
            // The group may be opened only when `transform_needs_group` holds, because that is the
            // test by which `write_node` closes it. The line is drawn from its own end points; the
            // box serves the transform.
            open_transform_group(r, l.transform, b);
            draw_line(r, l.x1, l.y1, l.x2, l.y2, l.style);
            break;
        }
        case RenderNodeKind::Rectangle: {
            const auto& p = std::get<layout::RectangleNode>(node.payload);
            open_transform_group(r, p.transform, b);
            draw_rect(r, b.x, b.y, b.width, b.height, p.corner_radius, p.style, p.gradient);
            break;
        }
        case RenderNodeKind::Ellipse: {
            const auto& p = std::get<layout::EllipseNode>(node.payload);
            open_transform_group(r, p.transform, b);
            // Turns the box into a centre and two radii: a box at (10, 20) of 100 by 40 gives
            // centre (60, 40) and radii 50 and 20.
            draw_ellipse(r, b.x + b.width * 0.5, b.y + b.height * 0.5, b.width * 0.5, b.height * 0.5, p.style,
                         p.gradient);
            break;
        }
        case RenderNodeKind::Path: {
            const auto& p = std::get<layout::PathNode>(node.payload);
            open_transform_group(r, p.transform, b);
            draw_path(r, p.commands, p.style, p.gradient);
            break;
        }
        case RenderNodeKind::Image: {
            const auto& p = std::get<layout::ImageNode>(node.payload);
            open_transform_group(r, p.transform, b);
            draw_image(r, p, b);
            break;
        }
        case RenderNodeKind::Equation:
            draw_equation(r, std::get<layout::EquationNode>(node.payload), b);
            break;
        case RenderNodeKind::FormObject:
            draw_form_object(r, std::get<layout::FormObjectNode>(node.payload), b);
            break;
        case RenderNodeKind::FootnoteMarker:
            draw_marker_text(r, std::get<layout::FootnoteMarkerNode>(node.payload), b);
            break;
        case RenderNodeKind::Placeholder:
            draw_placeholder(r, std::get<layout::PlaceholderNode>(node.payload), b);
            break;
        case RenderNodeKind::RawSvg:
            append_fragment(r, std::get<layout::RawSvgNode>(node.payload).svg);
            break;
        default: break;  // containers draw nothing of their own
    }
}

// Render trees are built by our own layout, but their depth still follows
// the document's nesting (tables in cells in tables …): deeper subtrees are
// left out rather than exhausting the stack.
constexpr int kMaxNodeDepth = 512;

void write_node(SvgRenderer& r, const layout::RenderNode& node, int depth) {
    // A hidden node hides its whole subtree and leaves no trace in the overlay. Both early returns
    // come before `draw_own`, so no group is left open.
    if (!node.visible) return;
    if (depth > kMaxNodeDepth) return;
    draw_own(r, node);
    if (r.debug_overlay) overlay_before_children(r, node);
    // Children are written in list order, so a later sibling paints over an earlier one.
    for (const layout::RenderNode& child : node.children) write_node(r, child, depth + 1);
    const RenderNodeKind k = node.kind();
    // Must follow the children and mirror the raise made before them. The test against zero keeps
    // the depth from going negative.
    if (r.debug_overlay && lowers_overlay_depth(k) && r.overlay_depth > 0) --r.overlay_depth;
    // Closed before the label is written, so a turned or mirrored picture does not turn its label
    // with it.
    if (const layout::ShapeTransform* t = shape_transform(node); t && transform_needs_group(*t)) r.output += "</g>\n";
    if (r.show_control_codes) {
        if (std::string_view label = control_label(k); !label.empty()) {
            r.output += fmt::format(R"~(<text x="{}" y="{}" font-size="10" fill="#CC3333">{}</text>)~"
                                    "\n",
                                    num(node.bbox.x), num(node.bbox.y + 10), label);
        }
    }
    // The page is closed last, when the tree below it is complete. For a body or cell, the test is
    // the one `draw_own` used to open the clip group, so the tags stay balanced.
    if (k == RenderNodeKind::Page) {
        end_page_svg(r);
    } else if (k == RenderNodeKind::Body && std::get<layout::BodyNode>(node.payload).clip) {
        r.output += "</g>\n";
    } else if (k == RenderNodeKind::TableCell && std::get<layout::TableCellNode>(node.payload).clip) {
        r.output += "</g>\n";
    }
}

}  // namespace

// Starts the walk at depth 0 and leaves the result in `r.output`. The root element and the
// definitions are written by the Page node, so a subtree without one yields bare elements and
// leaves its definitions in `r.defs`.
void write_svg_node(SvgRenderer& r, const layout::RenderNode& node) { write_node(r, node, 0); }

}  // namespace drel::render
