/*
 * Splits a page's SVG into texts and pictures to be drawn directly and a rest left to the SVG
 * renderer. read_tree() makes a flat node list; Planner collects usable clip rectangles, marks the
 * elements it can take out, then walks the tree again to cut them from the SVG text. The plan's
 * steps keep document order, so later content still paints over earlier content. An element with
 * anything unusual stays in the SVG, inside a group with a numbered id; a page with an unusual
 * structure or root gets no plan.
 */
#include "renderer/pdf/pdf_page_plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/utf.h"
#include "platform/xml_reader.h"

namespace drel::render {

namespace {

using platform::XmlEventKind;

constexpr std::string_view kPartPrefix = "drel-part-";
// mark() and walk() call themselves once per level, so the depth allowed to the reader also bounds
// their recursion.
constexpr size_t kMaxDepth = 256;

// A CSS number as the page writer writes it: sign, digits, fraction,
// exponent; no unit, no blanks. Like the SVG renderer, the value is taken at
// single precision (its CSS parser's numbers are floats): positions then
// land on the same device units.
std::optional<double> plain_number(std::string_view s) {
    // The shape is checked by hand first because from_chars alone would also take inf and nan. So
    // -3, .5 and 1e-2 pass, while 12px, a lone sign and an empty string do not.
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // from_chars does not accept a leading plus sign, so it is stepped over. s[0] exists, since at
    // least one digit was counted.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    const auto single = static_cast<float>(v);
    if (!std::isfinite(single)) return std::nullopt;
    return static_cast<double>(single);
}

// "min-x min-y width height", separated by blanks or commas.
std::optional<PdfClipRect> view_box_of(std::string_view s) {
    // Reads exactly four numbers: when fewer are left the token is empty and plain_number()
    // refuses it, and anything after the fourth, even a blank, fails the last check. Both 0 0 800
    // 600 and 0,0,800,600 are read; a tab is no separator here.
    double v[4];
    size_t i = 0;
    for (int k = 0; k < 4; ++k) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
        size_t e = i;
        while (e < s.size() && s[e] != ' ' && s[e] != ',') ++e;
        const auto n = plain_number(s.substr(i, e - i));
        if (!n) return std::nullopt;
        v[k] = *n;
        i = e;
    }
    if (i != s.size()) return std::nullopt;
    return PdfClipRect{v[0], v[1], v[2], v[3]};
}

bool is_css_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim_css(std::string_view s) {
    while (!s.empty() && is_css_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_css_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A font-family list read the way the SVG renderer reads it: quoted names
// as they are, unquoted ones as their words joined by one blank, the names
// joined by ','. Anything unusual (escapes, keywords, empty names) is left
// to the SVG renderer.
std::optional<std::string> css_family_list(std::string_view value) {
    // Each round reads one name and then expects a comma or the end. Example: 'Noto Serif KR',
    // Malgun   Gothic , serif becomes Noto Serif KR,Malgun Gothic,serif.
    std::string out;
    size_t i = 0;
    while (true) {
        while (i < value.size() && is_css_blank(value[i])) ++i;
        if (i >= value.size()) return std::nullopt;  // empty name
        std::string name;
        if (value[i] == '"' || value[i] == '\'') {
            const char quote = value[i];
            const size_t close = value.find(quote, i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            name.assign(value.substr(i + 1, close - i - 1));
            if (name.empty() || name.find('\\') != std::string::npos || name.find('\n') != std::string::npos) {
                return std::nullopt;
            }
            i = close + 1;
        } else {
            const size_t comma = value.find(',', i);
            const std::string_view words = trim_css(value.substr(i, comma == std::string_view::npos ? value.npos : comma - i));
            size_t k = 0;
            while (k < words.size()) {
                size_t e = k;
                while (e < words.size() && !is_css_blank(words[e])) ++e;
                const std::string_view word = words.substr(k, e - k);
                const auto c0 = static_cast<unsigned char>(word[0]);
                if ((c0 >= '0' && c0 <= '9') || c0 == '-') return std::nullopt;
                for (unsigned char c : word) {
                    const bool ok = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                    (c >= '0' && c <= '9') || c == '-' || c == '_';
                    if (!ok) return std::nullopt;
                }
                if (!name.empty()) name += ' ';
                name += word;
                k = e;
                while (k < words.size() && is_css_blank(words[k])) ++k;
            }
            // Tested in the unquoted branch alone: the quoted name "inherit" is an ordinary
            // family, the bare word a keyword.
            if (name.empty() || name == "inherit" || name == "initial" || name == "unset" || name == "default") {
                return std::nullopt;
            }
            i = comma == std::string_view::npos ? value.size() : comma;
        }
        if (!out.empty()) out += ',';
        out += name;
        while (i < value.size() && is_css_blank(value[i])) ++i;
        if (i >= value.size()) break;
        if (value[i] != ',') return std::nullopt;
        ++i;
    }
    return out;
}

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

bool hex_colour(std::string_view s, PdfTextRun& run) {
    // Only the six-digit form is read: #FF8000 gives 255, 128 and 0, while #fff or a colour name
    // is refused. run is written after all digits have passed, so a failure leaves it unchanged.
    if (s.size() != 7 || s[0] != '#') return false;
    uint8_t bytes[3];
    for (int k = 0; k < 3; ++k) {
        const auto hi = hex_digit(s[1 + 2 * k]);
        const auto lo = hex_digit(s[2 + 2 * k]);
        if (!hi || !lo) return false;
        bytes[k] = static_cast<uint8_t>(*hi * 16 + *lo);
    }
    run.red = bytes[0];
    run.green = bytes[1];
    run.blue = bytes[2];
    return true;
}

// A leading "translate(A,B)": its two numbers, and `s` left after it.
std::optional<std::pair<double, double>> read_translate(std::string_view& s) {
    // s moves on only when the whole translate was read. From translate(10,20) scale(0.5,1) come
    // 10 and 20, and s keeps the scale with its leading blank. In translate(5) scale(2,1) the
    // first comma lies behind the first closing bracket, which the order check refuses.
    constexpr std::string_view kTranslate = "translate(";
    if (!s.starts_with(kTranslate)) return std::nullopt;
    std::string_view rest = s.substr(kTranslate.size());
    const size_t comma = rest.find(',');
    const size_t close = rest.find(')');
    if (comma == std::string_view::npos || close == std::string_view::npos || comma > close) return std::nullopt;
    const auto tx = plain_number(rest.substr(0, comma));
    const auto ty = plain_number(rest.substr(comma + 1, close - comma - 1));
    if (!tx || !ty) return std::nullopt;
    s = rest.substr(close + 1);
    return std::pair{*tx, *ty};
}

// "translate(A,B)" optionally followed by " scale(S,1)".
bool translate_scale(std::string_view s, PdfTextRun& run) {
    const auto t = read_translate(s);
    if (!t) return false;
    const auto tx = t->first, ty = t->second;
    double scale = 1.0;
    if (!s.empty()) {
        constexpr std::string_view kScale = " scale(";
        constexpr std::string_view kEnd = ",1)";
        // The vertical factor must be written as exactly 1. The prefix ends in a bracket and the
        // ending starts with a comma, so they cannot overlap and the length computed below is
        // never negative.
        if (!s.starts_with(kScale) || !s.ends_with(kEnd)) return false;
        const auto sx = plain_number(s.substr(kScale.size(), s.size() - kScale.size() - kEnd.size()));
        if (!sx || !(*sx > 0.0)) return false;
        scale = *sx;
    }
    // The translation goes into the same x and y that the attributes of a text fill, so
    // fast_text() does not accept both on one text.
    run.x = tx;
    run.y = ty;
    run.x_scale = scale;
    run.transformed = true;
    return true;
}

// What a group that only places its content hands down to its texts: the
// translation and the scale of its transform, "translate(A,B)" optionally
// followed by " scale(SX,SY)" with both factors positive, and the font
// properties it sets.
struct Placement {
    double tx = 0.0;
    double ty = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    std::string_view family;  // as written; empty when the group sets none
    std::optional<int> weight;
    std::optional<int> style;
};

bool read_placement_transform(std::string_view s, Placement& p) {
    const auto t = read_translate(s);
    if (!t) return false;
    p.tx = t->first;
    p.ty = t->second;
    if (s.empty()) return true;
    constexpr std::string_view kScale = " scale(";
    if (!s.starts_with(kScale) || !s.ends_with(")")) return false;
    s = s.substr(kScale.size(), s.size() - kScale.size() - 1);
    const size_t sep = s.find(',');
    if (sep == std::string_view::npos) return false;
    const auto sx = plain_number(s.substr(0, sep));
    const auto sy = plain_number(s.substr(sep + 1));
    if (!sx || !sy || !(*sx > 0.0) || !(*sy > 0.0)) return false;
    p.sx = *sx;
    p.sy = *sy;
    return true;
}

std::optional<int> font_weight_of(std::string_view v) {
    if (v == "normal") return 400;
    if (v == "bold") return 700;
    if (v.size() == 3 && v[0] >= '1' && v[0] <= '9' && v.substr(1) == "00") return (v[0] - '0') * 100;
    return std::nullopt;
}

std::optional<int> font_style_of(std::string_view v) {
    if (v == "normal") return 0;
    if (v == "oblique") return 1;
    if (v == "italic") return 2;
    return std::nullopt;
}

// One element. begin and end are byte offsets into the SVG text and, once the end tag has been
// read, span the whole element including its content. Parent and children are indices into
// Tree::nodes, with -1 as the root's parent.
struct Node {
    std::string_view name;
    platform::XmlAttributes attrs;
    size_t begin = 0;
    size_t end = 0;
    int parent = -1;
    std::vector<int> children;
    std::string text;       // character data (text elements only)
    bool bad_text = false;  // references that do not resolve, CDATA, comments
    bool has_elements = false;
};

struct Tree {
    std::vector<Node> nodes;  // 0 is the root
};

// A reader error, a missing root, a second root or an element still open at the end gives no tree.
// Nodes are appended at their start tags, so the list is in document order and a parent comes
// before its children.
std::optional<Tree> read_tree(std::string_view svg) {
    platform::XmlReaderOptions options;
    options.max_depth = kMaxDepth;
    platform::XmlReader reader(svg, options);
    Tree tree;
    // At most one element per '<'.
    tree.nodes.reserve(static_cast<size_t>(std::count(svg.begin(), svg.end(), '<')));
    std::vector<int> open;
    bool root_done = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::nullopt;
        switch (ev->kind) {
            case XmlEventKind::Eof:
                if (!open.empty() || !root_done) return std::nullopt;
                return tree;
            case XmlEventKind::Decl:
                if (!tree.nodes.empty()) return std::nullopt;
                break;
            case XmlEventKind::PI:
            // A processing instruction can attach a style sheet and a document type can declare
            // entities, neither of which is followed here.
            case XmlEventKind::DocType: return std::nullopt;
            case XmlEventKind::Start:
            case XmlEventKind::Empty: {
                if (open.empty() && root_done) return std::nullopt;
                // A style sheet could change elements through selectors, which the attribute
                // checks of Planner would not see, so its mere presence rules out a plan.
                if (ev->name == "style") return std::nullopt;
                Node n;
                n.name = ev->name;
                n.attrs = ev->attributes();
                n.begin = ev->begin;
                n.end = ev->end;
                n.parent = open.empty() ? -1 : open.back();
                const int index = static_cast<int>(tree.nodes.size());
                if (n.parent >= 0) {
                    tree.nodes[static_cast<size_t>(n.parent)].children.push_back(index);
                    tree.nodes[static_cast<size_t>(n.parent)].has_elements = true;
                }
                tree.nodes.push_back(std::move(n));
                if (ev->kind == XmlEventKind::Start) {
                    open.push_back(index);
                } else if (open.empty()) {
                    root_done = true;
                }
                break;
            }
            case XmlEventKind::End:
                if (open.empty()) return std::nullopt;
                tree.nodes[static_cast<size_t>(open.back())].end = ev->end;
                open.pop_back();
                if (open.empty()) root_done = true;
                break;
            case XmlEventKind::Text:
                // Text can arrive in pieces around references: A&amp;B comes as A, a reference and
                // B, and is joined to A&B.
                if (!open.empty()) tree.nodes[static_cast<size_t>(open.back())].text += ev->content;
                break;
            case XmlEventKind::Ref:
                if (!open.empty()) {
                    Node& n = tree.nodes[static_cast<size_t>(open.back())];
                    if (auto t = ev->resolve_reference()) {
                        n.text += *t;
                    } else {
                        n.bad_text = true;
                    }
                }
                break;
            case XmlEventKind::CData:
            case XmlEventKind::Comment:
                if (!open.empty()) tree.nodes[static_cast<size_t>(open.back())].bad_text = true;
                break;
        }
    }
}

// Good for one run(): the lists are moved out on the way. The map keys are views of attribute
// values, so the page's text must stay in place and unchanged until run() returns.
class Planner {
public:
    Planner(std::string_view svg, Tree tree) : svg_(svg), tree_(std::move(tree)) {}

    std::optional<PdfPagePlan> run() {
        // The wrapper groups get ids with this prefix, and an id must name one element only; a
        // page that already contains the prefix anywhere is not planned.
        if (svg_.find(kPartPrefix) != std::string_view::npos) return std::nullopt;
        if (tree_.nodes.empty() || tree_.nodes[0].name != "svg" || !root_is_plain()) return std::nullopt;
        // The order matters: collect_clips() needs the id counts, mark() needs the clips, and
        // walk() needs what mark() recorded.
        collect_ids();
        collect_clips();
        fast_.assign(tree_.nodes.size(), 0);
        item_.assign(tree_.nodes.size(), 0);
        mark(0);
        // Marks travel up from the leaves, so an unmarked root means that nothing on the page can
        // be drawn apart.
        if (fast_[0] == 0) return std::nullopt;
        // Entry 0 is the empty clip list; chain 0 therefore means unclipped.
        plan_.clips.emplace_back();
        walk(0, 0);
        flush(svg_.size());
        return std::move(plan_);
    }

private:
    const Node& node(int i) const { return tree_.nodes[static_cast<size_t>(i)]; }

    // The root may not scale its content nor hand properties down.
    bool root_is_plain() const {
        // Texts drawn apart use their coordinates as page units, so the root must map one to one:
        // 800 by 600 with viewBox 0 0 800 600 passes, while 0 0 400 300 would double everything
        // and fails. An attribute such as font-family or fill would be inherited without
        // fast_text() seeing it, so unlisted names fail too.
        std::optional<double> width, height;
        std::string_view view_box;
        for (const auto& a : node(0).attrs) {
            if (!a) return false;
            const std::string_view name = a->name;
            if (name == "xmlns" || name == "xmlns:xlink" || name == "version") continue;
            if (name == "width") {
                width = plain_number(a->raw_value);
            } else if (name == "height") {
                height = plain_number(a->raw_value);
            } else if (name == "viewBox") {
                view_box = a->raw_value;
            } else {
                return false;
            }
        }
        if (!width || !height || !(*width > 0.0) || !(*height > 0.0)) return false;
        if (view_box.empty()) return true;
        const auto v = view_box_of(view_box);
        return v && v->x == 0.0 && v->y == 0.0 && v->width == *width && v->height == *height;
    }

    void collect_ids() {
        for (const Node& n : tree_.nodes) {
            // A cheap test before the attribute is looked up. It can match by chance, as in width,
            // so find() decides. The counts let collect_clips() leave out an id that is used
            // twice.
            if (n.attrs.area().find("id") == std::string_view::npos) continue;
            if (auto id = n.attrs.find("id")) ++id_counts_[id->raw_value];
        }
    }

    // clipPath elements holding one plain rectangle.
    void collect_clips() {
        for (const Node& n : tree_.nodes) {
            // Looks at clipPath elements wherever they stand. An attribute besides id, such as a
            // transform or other units, would change what the rectangle means and disqualifies it.
            if (n.name != "clipPath" || n.children.size() != 1 || !trim_css(n.text).empty() || n.bad_text) continue;
            std::string_view id;
            bool plain = true;
            for (const auto& a : n.attrs) {
                if (a && a->name == "id") {
                    id = a->raw_value;
                } else {
                    plain = false;
                }
            }
            if (!plain || id.empty() || id_counts_[id] != 1) continue;
            const Node& r = node(n.children[0]);
            if (r.name != "rect" || r.has_elements || !trim_css(r.text).empty() || r.bad_text) continue;
            PdfClipRect rect;
            // Despite its name this turns false for any attribute that cannot be used, not only
            // for a size. seen collects bit 1 for width and bit 2 for height, so 3 means both were
            // given; x and y may be left out.
            bool has_size = true;
            int seen = 0;
            for (const auto& a : r.attrs) {
                if (!a) {
                    has_size = false;
                    break;
                }
                const auto v = plain_number(a->raw_value);
                if (!v) {
                    has_size = false;
                    break;
                }
                if (a->name == "x") {
                    rect.x = *v;
                } else if (a->name == "y") {
                    rect.y = *v;
                } else if (a->name == "width") {
                    rect.width = *v;
                    seen |= 1;
                } else if (a->name == "height") {
                    rect.height = *v;
                    seen |= 2;
                } else {
                    has_size = false;
                    break;
                }
            }
            if (!has_size || seen != 3 || !(rect.width > 0.0) || !(rect.height > 0.0)) continue;
            clips_by_id_.emplace(id, rect);
        }
    }

    // The rectangle of a group that does nothing but clip to one.
    std::optional<PdfClipRect> clip_group(const Node& n) const {
        // A group passes with clip-path as its single attribute and an id known to
        // collect_clips(). A reference to any other clip leaves the group, with all it holds, to
        // the SVG renderer.
        if (n.name != "g") return std::nullopt;
        std::optional<PdfClipRect> rect;
        int count = 0;
        for (const auto& a : n.attrs) {
            ++count;
            if (!a || a->name != "clip-path") return std::nullopt;
            std::string_view v = a->raw_value;
            if (!v.starts_with("url(#") || !v.ends_with(")")) return std::nullopt;
            // Strips the five characters url(# and the closing bracket: from the eight of url(#c1)
            // two remain, c1.
            v = v.substr(5, v.size() - 6);
            const auto hit = clips_by_id_.find(v);
            if (hit == clips_by_id_.end()) return std::nullopt;
            rect = hit->second;
        }
        return count == 1 ? rect : std::nullopt;
    }

    // A font-family value read once per page: the texts of a page share a
    // few family lists.
    const std::optional<std::string>& family_list(std::string_view raw) const {
        // A list that cannot be read is stored as empty too, so it is not tried again. The
        // returned reference stays valid while more lists are added, because unordered_map does
        // not move its elements.
        auto [it, fresh] = families_.try_emplace(raw);
        if (fresh) {
            if (auto value = platform::xml_unescape(raw)) it->second = css_family_list(*value);
        }
        return it->second;
    }

    // A text drawn apart; `placed` is the placing group it stands in, if
    // any, whose font properties it inherits and whose transform is folded
    // into its position, size and horizontal scale.
    std::optional<PdfTextRun> fast_text(const Node& n, const Placement* placed) const {
        if (n.name != "text" || n.has_elements || n.bad_text || n.text.empty()) return std::nullopt;
        // SVG collapses and trims blanks by rules of its own, so a text containing one is left to
        // the SVG renderer.
        for (unsigned char c : n.text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return std::nullopt;
        }
        if (!base::is_valid_utf8(n.text)) return std::nullopt;
        PdfTextRun run;
        bool has_position = false, has_transform = false, has_family = false, has_size = false;
        bool has_weight = false, has_style = false;
        for (const auto& a : n.attrs) {
            if (!a) return std::nullopt;
            const std::string_view name = a->name;
            if (name == "x" || name == "y") {
                const auto v = plain_number(a->raw_value);
                if (!v) return std::nullopt;
                (name == "x" ? run.x : run.y) = *v;
                has_position = true;
            } else if (name == "transform") {
                if (!translate_scale(a->raw_value, run)) return std::nullopt;
                has_transform = true;
            } else if (name == "font-family") {
                const std::optional<std::string>& family = family_list(a->raw_value);
                if (!family) return std::nullopt;
                run.family = *family;
                has_family = true;
            } else if (name == "font-size") {
                const auto v = plain_number(a->raw_value);
                if (!v || !(*v > 0.0) || !(*v < 1.0e6)) return std::nullopt;
                run.size = *v;
                has_size = true;
            } else if (name == "font-weight") {
                const auto v = font_weight_of(a->raw_value);
                if (!v) return std::nullopt;
                run.weight = *v;
                has_weight = true;
            } else if (name == "font-style") {
                const auto v = font_style_of(a->raw_value);
                if (!v) return std::nullopt;
                run.style = *v;
                has_style = true;
            } else if (name == "fill") {
                if (!hex_colour(a->raw_value, run)) return std::nullopt;
            } else {
                // Attributes not listed here, such as text-anchor, opacity or id, could change the
                // drawing or be referred to, so the text is not taken out.
                return std::nullopt;
            }
        }
        if (placed != nullptr) {
            // The arithmetic below folds in the group's transform alone; a text with a transform
            // of its own would need two combined.
            if (has_transform) return std::nullopt;
            if (!has_family && !placed->family.empty()) {
                const std::optional<std::string>& family = family_list(placed->family);
                if (!family) return std::nullopt;
                run.family = *family;
                has_family = true;
            }
            if (!has_weight && placed->weight) run.weight = *placed->weight;
            if (!has_style && placed->style) run.style = *placed->style;
        }
        if ((has_position && has_transform) || !has_family || !has_size) return std::nullopt;
        // Example: a group with translate(100,50) scale(0.5,2) and a text at 10,20 of size 10 give
        // x = 100 + 0.5 * 10 = 105, y = 50 + 2 * 20 = 90, size 20 and x_scale 0.5 / 2 = 0.25.
        // Horizontally the glyphs then measure 20 * 0.25 = 5 units per em, the same as 10 * 0.5.
        if (placed != nullptr) {
            // Drawn at its place on the page, scaled horizontally by the ratio
            // of the group's two factors at its size scaled by the vertical
            // one: the same glyphs where the group puts them.
            run.x = placed->tx + placed->sx * run.x;
            run.y = placed->ty + placed->sy * run.y;
            run.size *= placed->sy;
            // Checked again because the vertical factor may have pushed an accepted size over the
            // limit.
            if (!(run.size < 1.0e6)) return std::nullopt;
            run.x_scale = placed->sx / placed->sy;
            run.transformed = true;
        }
        run.text = n.text;
        return run;
    }

    // A group that does nothing but place its content (a translation and a
    // scale) and set its font: a drawn equation.
    std::optional<Placement> placement_group(const Node& n) const {
        // Returns nothing as soon as the group has another attribute, for example fill or
        // font-size, because its texts would inherit it unnoticed.
        if (n.name != "g") return std::nullopt;
        Placement p;
        bool has_transform = false;
        for (const auto& a : n.attrs) {
            if (!a) return std::nullopt;
            const std::string_view name = a->name;
            if (name == "transform") {
                if (!read_placement_transform(a->raw_value, p)) return std::nullopt;
                has_transform = true;
            } else if (name == "font-family") {
                if (!family_list(a->raw_value)) return std::nullopt;
                p.family = a->raw_value;
            } else if (name == "font-weight") {
                p.weight = font_weight_of(a->raw_value);
                if (!p.weight) return std::nullopt;
            } else if (name == "font-style") {
                p.style = font_style_of(a->raw_value);
                if (!p.style) return std::nullopt;
            } else {
                return std::nullopt;
            }
        }
        // A group that sets only fonts, or has no attributes, is not gone into and stays whole
        // with the SVG renderer.
        if (!has_transform) return std::nullopt;
        return p;
    }

    // Other means the name is no box attribute and the caller decides; Bad means it is one, with a
    // value that rules the element out.
    enum class BoxRead { Other, Read, Bad };

    // The box of a picture or a viewport: x, y, width and height, each a
    // plain number, stretched over (preserveAspectRatio="none"); any other
    // attribute is left to the caller.
    struct BoxAttributes {
        PdfClipRect rect;
        bool has_width = false;
        bool has_height = false;
        bool stretched = false;

        // Both sizes given and positive, and stretched.
        bool complete() const {
            // Without preserveAspectRatio set to none, SVG keeps the proportions of the content,
            // and the box would not be the area covered. Missing x and y are accepted.
            return has_width && has_height && stretched && rect.width > 0.0 && rect.height > 0.0;
        }

        BoxRead read(std::string_view name, std::string_view value) {
            if (name == "preserveAspectRatio") {
                if (value != "none") return BoxRead::Bad;
                stretched = true;
                return BoxRead::Read;
            }
            double* target = name == "x" ? &rect.x : name == "y" ? &rect.y : name == "width" ? &rect.width
                             : name == "height" ? &rect.height : nullptr;
            if (!target) return BoxRead::Other;
            const auto v = plain_number(value);
            if (!v) return BoxRead::Bad;
            *target = *v;
            if (name == "width") has_width = true;
            if (name == "height") has_height = true;
            return BoxRead::Read;
        }
    };

    // A JPEG or PNG picture in a data: URL, stretched over its box, with
    // nothing else to it. Its bytes must decode; anything unusual stays with
    // the SVG renderer.
    std::optional<PdfImage> fast_image(const Node& n) const {
        if (n.name != "image" || n.has_elements || n.bad_text || !trim_css(n.text).empty()) return std::nullopt;
        PdfImage image;
        BoxAttributes box;
        std::string_view href;
        for (const auto& a : n.attrs) {
            if (!a) return std::nullopt;
            const std::string_view name = a->name;
            if (const BoxRead r = box.read(name, a->raw_value); r == BoxRead::Bad) {
                return std::nullopt;
            } else if (r == BoxRead::Read) {
                continue;
            } else if (name == "href") {
                href = a->raw_value;
            } else {
                return std::nullopt;
            }
        }
        if (!box.complete()) return std::nullopt;
        image.x = box.rect.x;
        image.y = box.rect.y;
        image.width = box.rect.width;
        image.height = box.rect.height;
        for (std::string_view mime : {std::string_view("image/jpeg"), std::string_view("image/png")}) {
            const std::string head = fmt::format("data:{};base64,", mime);
            // The start must match letter by letter; a data URL with further parameters or another
            // type ends in the final return.
            if (!href.starts_with(head)) continue;
            auto bytes = base::base64_decode(href.substr(head.size()));
            if (!bytes || bytes->empty()) return std::nullopt;
            image.mime = mime;
            image.bytes = std::move(*bytes);
            return image;
        }
        return std::nullopt;
    }

    // A picture cropped by a viewport of its own: a nested <svg> of a
    // position, a size and a viewBox stretched over it, holding only the
    // picture.
    std::optional<PdfImage> fast_viewed_image(const Node& n) const {
        if (n.name != "svg" || n.children.size() != 1 || n.bad_text || !trim_css(n.text).empty()) return std::nullopt;
        BoxAttributes box;
        std::optional<PdfClipRect> view_box;
        for (const auto& a : n.attrs) {
            if (!a) return std::nullopt;
            const std::string_view name = a->name;
            if (const BoxRead r = box.read(name, a->raw_value); r == BoxRead::Bad) {
                return std::nullopt;
            } else if (r == BoxRead::Read) {
                continue;
            } else if (name == "viewBox") {
                view_box = view_box_of(a->raw_value);
                if (!view_box) return std::nullopt;
            } else {
                return std::nullopt;
            }
        }
        const PdfClipRect& view = box.rect;
        if (!box.complete() || !view_box || !(view_box->width > 0.0) || !(view_box->height > 0.0)) {
            return std::nullopt;
        }
        auto image = fast_image(node(n.children[0]));
        if (!image) return std::nullopt;
        // The picture keeps its own box in viewBox units, while view is in the units outside the
        // viewport. With view 0,0 200 by 100 and viewBox 50 0 100 50, the region from x 50 to 150
        // and y 0 to 50 is shown at twice its size.
        image->in_view = true;
        image->view = view;
        image->view_box = *view_box;
        return image;
    }

    // 1: the element is drawn apart (a text or a picture) or holds such
    // elements under clip groups, or texts directly under a placing group (a
    // group to go into); 0: drawn by the SVG renderer.
    //
    // The texts of a placing group are drawn apart because the SVG renderer
    // lays out a text under a scale of unequal factors with the advances of
    // the unscaled font while its glyphs are scaled: a squeezed equation's
    // characters would overlap, and spread apart when it is stretched.
    void mark(int index, const Placement* placed = nullptr) {
        const Node& n = node(index);
        std::optional<Placement> placing;
        if (index != 0) {
            if (auto run = fast_text(n, placed)) {
                fast_[static_cast<size_t>(index)] = 1;
                // Texts and pictures are numbered in separate lists, so item_ must be read
                // together with the element's name, as walk() does.
                item_[static_cast<size_t>(index)] = static_cast<uint32_t>(runs_.size());
                runs_.push_back(std::move(*run));
                return;
            }
            // Inside a placing group only its direct texts are taken; a picture or nested group
            // there stays unmarked and is left to the SVG renderer.
            if (placed != nullptr) return;
            if (auto image = n.name == "svg" ? fast_viewed_image(n) : fast_image(n)) {
                fast_[static_cast<size_t>(index)] = 1;
                item_[static_cast<size_t>(index)] = static_cast<uint32_t>(images_.size());
                images_.push_back(std::move(*image));
                return;
            }
            if (!clip_group(n)) {
                placing = placement_group(n);
                if (!placing) return;
            }
        }
        for (int c : n.children) {
            mark(c, placing ? &*placing : nullptr);
            // One marked child is enough to mark the group, so that walk() enters it; a group
            // without any is drawn whole by the SVG renderer.
            if (fast_[static_cast<size_t>(c)] != 0) fast_[static_cast<size_t>(index)] = 1;
        }
    }

    static bool draws(std::string_view name) {
        // Definitions paint nothing where they stand, so they open no part of their own. They are
        // still copied to the plan's SVG, where other elements can refer to them. Unlisted names
        // count as drawing.
        return !(name == "defs" || name == "clipPath" || name == "mask" || name == "pattern" || name == "marker" ||
                 name == "symbol" || name == "linearGradient" || name == "radialGradient" || name == "filter" ||
                 name == "title" || name == "desc" || name == "metadata");
    }

    void copy_to(size_t pos) {
        // copied_ is the offset up to which the page's text has been copied or skipped. Positions
        // must therefore come in rising order, which walking in document order gives.
        plan_.svg.append(svg_.substr(copied_, pos - copied_));
        copied_ = pos;
    }

    void open_part(size_t pos) {
        copy_to(pos);
        // The number is taken before the push, so parts, ids and steps agree: the first part is
        // drel-part-0, listed as #drel-part-0.
        const uint32_t index = static_cast<uint32_t>(plan_.parts.size());
        plan_.svg += fmt::format("<g id=\"{}{}\">", kPartPrefix, index);
        plan_.parts.push_back(fmt::format("#{}{}", kPartPrefix, index));
        plan_.steps.push_back(PdfPageStep{PdfPageStep::Kind::Part, index});
    }

    void close_part(size_t pos) {
        copy_to(pos);
        plan_.svg += "</g>";
    }

    void flush(size_t pos) { copy_to(pos); }

    void walk(int index, uint32_t chain) {
        // Neighbouring elements left to the SVG renderer share one part. A path, a rect, a text
        // and another path give part 0 around the first two, text 0, then part 1 around the last,
        // in this order of steps, so overlaps come out as on the page.
        bool open = false;
        size_t last_end = 0;
        for (int c : node(index).children) {
            const Node& n = node(c);
            if (fast_[static_cast<size_t>(c)] == 0) {
                if (!open && draws(n.name)) {
                    open_part(n.begin);
                    open = true;
                }
                last_end = n.end;
                continue;
            }
            if (open) close_part(last_end);
            open = false;
            if (n.name == "text") {
                copy_to(n.begin);
                // Moving the offset past the element without copying leaves it out of the plan's
                // SVG, so it is not drawn twice.
                copied_ = n.end;
                PdfTextRun run = std::move(runs_[item_[static_cast<size_t>(c)]]);
                run.clip = chain;
                plan_.steps.push_back(
                    PdfPageStep{PdfPageStep::Kind::Text, static_cast<uint32_t>(plan_.texts.size())});
                plan_.texts.push_back(std::move(run));
            } else if (n.name == "image" || n.name == "svg") {
                copy_to(n.begin);
                copied_ = n.end;
                PdfImage image = std::move(images_[item_[static_cast<size_t>(c)]]);
                image.clip = chain;
                plan_.steps.push_back(
                    PdfPageStep{PdfPageStep::Kind::Image, static_cast<uint32_t>(plan_.images.size())});
                plan_.images.push_back(std::move(image));
            } else if (const auto rect = clip_group(n)) {
                // A new list is the enclosing one plus this rectangle: chain 0 is empty, a group
                // clipping to A makes the list A, and a group B inside it the list A, B. The copy
                // is taken before clips grows, because growth can move the entries. The rectangles
                // are in page units, as clip groups carry no transform and placing groups are not
                // searched for clips.
                std::vector<PdfClipRect> rects = plan_.clips[chain];
                rects.push_back(*rect);
                plan_.clips.push_back(std::move(rects));
                walk(c, static_cast<uint32_t>(plan_.clips.size() - 1));
            } else {
                walk(c, chain);  // a placing group: its transform is in its texts
            }
        }
        // A part open at the last child has to close before the parent's own end tag is copied.
        if (open) close_part(last_end);
    }

    std::string_view svg_;
    Tree tree_;
    std::unordered_map<std::string_view, int> id_counts_;
    std::unordered_map<std::string_view, PdfClipRect> clips_by_id_;
    mutable std::unordered_map<std::string_view, std::optional<std::string>> families_;
    std::vector<uint8_t> fast_;
    // The texts and pictures drawn apart, in document order; item_ holds
    // each one's place in its list by node.
    std::vector<PdfTextRun> runs_;
    std::vector<PdfImage> images_;
    std::vector<uint32_t> item_;
    PdfPagePlan plan_;
    size_t copied_ = 0;
};

}  // namespace

std::optional<PdfPagePlan> plan_pdf_page(std::string_view svg) {
    // No plan comes back either when the page cannot be read into a tree or when Planner declines
    // it. The tree and Planner live only for this call.
    auto tree = read_tree(svg);
    if (!tree) return std::nullopt;
    return Planner(svg, std::move(*tree)).run();
}

}  // namespace drel::render
