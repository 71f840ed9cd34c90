/*
 * Decides whether a VML picture is one plain line or straight connector, and keeps it as XML text
 * if so. On reading, keep_simple_pict separates shape and shapetype, checks both against fixed
 * lists and serialises the result. On writing, kept_pict_for_writing parses that text and applies
 * the same checks, so a change to a list affects both directions. Unlisted content leads to
 * refusal, not to repair. The other functions are separate helpers for text box content, graphics
 * data, relationship attributes and renamed text box ids.
 */
#include "docx/read/story/kept_vml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/ascii.h"
#include "docx/gfxdata.h"
#include "docx/text_filters.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

using Names = std::span<const std::string_view>;

// These rows hold names with their prefixes as spelled, so an attribute under another prefix for
// the same namespace is refused.
constexpr std::string_view kPictAttrs[] = {"w14:anchorId", "w14:editId", "wp14:anchorId", "wp14:editId"};
constexpr std::string_view kShapeAttrs[] = {"id",     "type",         "style",       "o:spid",
                                            "o:connectortype", "stroked", "strokecolor", "strokeweight",
                                            "filled", "from",         "to"};
constexpr std::string_view kWrapAttrs[] = {"type", "side", "anchorx", "anchory"};
constexpr std::string_view kShapetypeAttrs[] = {"id", "coordsize", "o:spt", "o:oned", "path", "filled"};
constexpr std::string_view kPathAttrs[] = {"arrowok", "fillok", "o:connecttype"};
constexpr std::string_view kLockAttrs[] = {"v:ext", "shapetype"};

constexpr size_t kMaxNodeAttributes = 24;
constexpr size_t kMaxAttributeValue = 2'048;
constexpr size_t kMaxNodeChildren = 4;
constexpr size_t kMaxNodeText = 128;
// 14,400 points are 200 inches; the limit applies to offsets and sizes alike.
constexpr double kMaxPositionPt = 14'400.0;
constexpr double kMaxStrokeWeightPt = 100.0;
constexpr size_t kMaxLengthText = 40;
constexpr size_t kMaxIdChars = 256;
// The two depth limits act differently: too deep a branch is skipped by the search, but makes the
// clearing fail as a whole.
constexpr size_t kMaxFindDepth = 256;
constexpr size_t kMaxClearDepth = 16;

bool is_namespace_declaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// A few attributes within their sizes, all of them named in the row, a few
// child nodes, and only short white space as text.
bool is_simple_node(const XmlElement& e, Names allowed) {
    // Namespace declarations take up attribute places, and white space nodes take up child places.
    // A w:pict with a shapetype, a shape and three white space nodes has five children and is
    // refused. Child elements are merely counted here; callers check what they are.
    if (e.attributes.size() > kMaxNodeAttributes || e.children.size() > kMaxNodeChildren) return false;
    for (const XmlAttribute& a : e.attributes) {
        if (a.value.size() > kMaxAttributeValue) return false;
        if (!is_namespace_declaration(a.name) && std::find(allowed.begin(), allowed.end(), a.name) == allowed.end())
            return false;
    }
    for (const XmlNode& n : e.children)
        if (const std::string* t = n.text(); t && (t->size() > kMaxNodeText || !is_unicode_blank(*t))) return false;
    return true;
}

bool has_no_children(const XmlElement& e) { return e.children.empty(); }

template <size_t N>
bool one_of(std::string_view v, const std::string_view (&allowed)[N]) {
    return std::find(std::begin(allowed), std::end(allowed), v) != std::end(allowed);
}

// An attribute, when present, passes the test.
template <class F>
bool optional_attr(const XmlElement& e, std::string_view name, F&& test) {
    // An absent attribute passes, so a caller that needs one has to test for it separately.
    const auto v = xml_attr(e, name);
    return !v || test(*v);
}

bool is_vml_id(std::string_view id) {
    // The narrow character set also keeps '#' out of ids, which the type reference of a shape puts
    // before the id.
    if (id.empty() || id.size() > kMaxIdChars) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool is_int32_text(std::string_view v) {
    bool negative = false;
    if (v.starts_with('+') || v.starts_with('-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    int64_t n = 0;
    // The test after each digit keeps n far from the int64_t limit however long the text is,
    // leading zeros included.
    for (char c : v) {
        n = n * 10 + (c - '0');
        if (n > 2'147'483'648LL) return false;
    }
    // The negative range reaches one further: -2147483648 passes and 2147483648 doesn't.
    return n <= (negative ? 2'147'483'648LL : 2'147'483'647LL);
}

// Two comma-separated lengths.
bool is_length_pair(std::string_view v, double limit, bool non_negative) {
    const size_t comma = v.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view x = v.substr(0, comma), y = v.substr(comma + 1);
    // A third length is refused here, since the first comma alone splits the text.
    if (y.find(',') != std::string_view::npos) return false;
    return kept_vml_length_pt(x, limit, non_negative) && kept_vml_length_pt(y, limit, non_negative);
}

// Width and height record that the style names them, which a v:shape needs and a v:line doesn't.
struct StyleCheck {
    bool ok = false;
    bool width = false, height = false;
};

// The shape's style: "name: value" declarations, each allowed property at
// most once, "position: absolute" among them.
StyleCheck check_style(std::string_view style) {
    // The order matters: the results below read entries 0, 5 and 6 as position, width and height.
    constexpr std::string_view kSeen[] = {"position",  "top",          "left",       "margin-top",
                                          "margin-left", "width",      "height",     "z-index",
                                          "text-align",  "visibility", "mso-position-horizontal-relative",
                                          "mso-position-vertical-relative"};
    bool seen[std::size(kSeen)] = {};
    StyleCheck out;
    // One declaration per turn. Blank pieces are skipped, so a trailing semicolon does no harm,
    // while an early return leaves ok false and refuses the whole style.
    while (true) {
        const size_t semi = style.find(';');
        const std::string_view piece = style.substr(0, semi);
        if (!trim_unicode_space(piece).empty()) {
            const size_t colon = piece.find(':');
            if (colon == std::string_view::npos) return out;
            const std::string_view name = trim_unicode_space(piece.substr(0, colon));
            const std::string_view value = trim_unicode_space(piece.substr(colon + 1));
            const auto* it = std::find(std::begin(kSeen), std::end(kSeen), name);
            if (it == std::end(kSeen)) return out;
            bool& once = seen[static_cast<size_t>(it - std::begin(kSeen))];
            // A repeated property is refused even when both values agree, so no rule is needed for
            // which one wins.
            if (once) return out;
            once = true;
            bool good = false;
            if (name == "position") {
                good = value == "absolute";
            } else if (name == "top" || name == "left" || name == "margin-top" || name == "margin-left") {
                good = kept_vml_length_pt(value, kMaxPositionPt, false).has_value();
            } else if (name == "width" || name == "height") {
                good = kept_vml_length_pt(value, kMaxPositionPt, true).has_value();
            } else if (name == "z-index") {
                good = is_int32_text(value);
            } else if (name == "text-align") {
                good = value == "left";
            } else if (name == "visibility") {
                good = value == "visible" || value == "hidden";
            } else if (name == "mso-position-horizontal-relative") {
                good = value == "page" || value == "text" || value == "char" || value == "margin";
            } else {
                // The one name left at this point is mso-position-vertical-relative; a name added
                // to kSeen needs its own branch above, or it would be tested against these values.
                good = value == "page" || value == "text" || value == "line" || value == "margin";
            }
            if (!good) return out;
        }
        if (semi == std::string_view::npos) break;
        style.remove_prefix(semi + 1);
    }
    // Position is the one required property, and its value was already checked to be absolute.
    if (!seen[0]) return out;
    out.ok = true;
    out.width = seen[5];
    out.height = seen[6];
    return out;
}

bool is_allowed_wrap(const XmlElement& e) {
    constexpr std::string_view kTypes[] = {"none", "tight", "square", "through", "topAndBottom"};
    constexpr std::string_view kSides[] = {"both", "left", "right", "largest"};
    constexpr std::string_view kAnchorX[] = {"margin", "page", "text", "char"};
    constexpr std::string_view kAnchorY[] = {"margin", "page", "text", "line"};
    // has_no_children refuses white space inside the element as well, which is_simple_node alone
    // would let through.
    return e.name == "w10:wrap" && has_no_children(e) && is_simple_node(e, kWrapAttrs) &&
           optional_attr(e, "type", [&](std::string_view v) { return one_of(v, kTypes); }) &&
           optional_attr(e, "side", [&](std::string_view v) { return one_of(v, kSides); }) &&
           optional_attr(e, "anchorx", [&](std::string_view v) { return one_of(v, kAnchorX); }) &&
           optional_attr(e, "anchory", [&](std::string_view v) { return one_of(v, kAnchorY); });
}

bool is_allowed_shapetype_child(const XmlElement& e) {
    if (!has_no_children(e)) return false;
    if (e.name == "v:path")
        return is_simple_node(e, kPathAttrs) && optional_attr(e, "arrowok", vml_bool_true) &&
               optional_attr(e, "fillok", vml_bool_false) &&
               optional_attr(e, "o:connecttype", [](std::string_view v) { return v == "none"; });
    if (e.name == "o:lock")
        return is_simple_node(e, kLockAttrs) && optional_attr(e, "v:ext", [](std::string_view v) { return v == "edit"; }) &&
               optional_attr(e, "shapetype", vml_bool_true);
    return false;
}

// `e` with `first` inserted before its children.
XmlElement with_first_child(const XmlElement& e, const XmlElement& first) {
    // Works on a copy so that the element being read keeps its children.
    XmlElement copy = e;
    copy.children.insert(copy.children.begin(), XmlNode(first));
    return copy;
}

// Depth first in document order, so the first text box with direct content wins. A v:textbox
// without such content is still searched inside. The result points into the tree of `e` and is
// valid only as long as that tree is unchanged.
std::optional<TxbxContentRef> find_txbx(const XmlElement& e, size_t depth) {
    if (depth > kMaxFindDepth) return std::nullopt;
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "v:textbox")
            if (const XmlElement* content = xml_find_child(*c, "w:txbxContent")) return TxbxContentRef{c, content};
        if (auto found = find_txbx(*c, depth + 1)) return found;
    }
    return std::nullopt;
}

// Returns the number of text box contents emptied, where zero is a success and no value means the
// tree is too deep. Contents emptied before the failure stay empty, so the element may then be
// partly changed.
std::optional<size_t> clear_txbx(XmlElement& e, size_t depth) {
    if (depth > kMaxClearDepth) return std::nullopt;
    remove_invalid_gfxdata(e.attributes);
    // The element itself stays as an empty place, and since its children are gone, nested text
    // boxes inside it aren't counted.
    if (e.name == "w:txbxContent") {
        e.children.clear();
        return 1;
    }
    size_t count = 0;
    for (XmlNode& n : e.children) {
        XmlElement* c = n.element();
        if (!c) continue;
        const auto inner = clear_txbx(*c, depth + 1);
        if (!inner) return std::nullopt;
        count += *inner;
    }
    return count;
}

template <class F>
void remove_attrs(XmlAttributeList& attrs, F&& drop) {
    XmlAttribute* end = std::remove_if(attrs.begin(), attrs.end(), drop);
    attrs.erase(end, attrs.end());
}

bool rel_attr_in(std::span<const XmlAttribute> attrs, bool gfxdata) {
    for (const XmlAttribute& a : attrs) {
        const std::string_view n = a.name;
        // Names starting with "?:" count as relationship attributes too.
        if (is_relationship_attribute(n) || (n.size() >= 2 && n.starts_with("?:"))) return true;
        if (gfxdata && n == "o:gfxdata") return true;
    }
    return false;
}

}  // namespace

// This and vml_bool_false aren't opposites: a spelling outside both lists, such as "on", fails
// either test.
bool vml_bool_true(std::string_view value) { return value == "true" || value == "t" || value == "1"; }
bool vml_bool_false(std::string_view value) { return value == "false" || value == "f" || value == "0"; }

std::optional<double> kept_vml_length_pt(std::string_view text, double limit, bool non_negative) {
    const std::string_view t = trim_unicode_space(text);
    if (t.empty() || t.size() > kMaxLengthText) return std::nullopt;
    // Takes the longest run of characters that can occur in a number; whether they form one is
    // left to from_chars.
    size_t end = t.find_first_not_of("0123456789+-.Ee");
    if (end == std::string_view::npos) end = t.size();
    // The exponent letter also starts "emu": 914400emu is 914,400 EMU.
    if (end > 1 && t[end - 1] == 'e' && t.substr(end - 1) == "emu") --end;
    const std::string_view number = t.substr(0, end);
    const std::string_view unit = trim_unicode_space(t.substr(end));
    if (number.empty()) return std::nullopt;
    // from_chars reads a leading '-' but not a '+'.
    std::string_view digits = number;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        // Without this, "+-5" would lose its plus and be read as -5.
        if (digits.starts_with('-') || digits.starts_with('+')) return std::nullopt;
    }
    double v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
    // The number has to be used up entirely: for "1-2" from_chars stops at the second sign, and
    // the text is refused.
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    // Units are matched in lower case, and a bare number counts as points. So 914400emu gives
    // 914400 / 12700 = 72 points, the same as 1in or 96px.
    double scale = 0;
    if (unit.empty() || unit == "pt")
        scale = 1;
    else if (unit == "emu")
        scale = 1.0 / 12'700.0;
    else if (unit == "in")
        scale = 72;
    else if (unit == "cm")
        scale = 72 / 2.54;
    else if (unit == "mm")
        scale = 72 / 25.4;
    else if (unit == "pc" || unit == "pi")
        scale = 12;
    else if (unit == "px")
        scale = 0.75;
    else
        return std::nullopt;
    const double pt = v * scale;
    // The limit itself is allowed, so a limit of 0 accepts zero alone. Scaling can overflow a huge
    // number to infinity, hence the finite test.
    if (!std::isfinite(pt) || std::fabs(pt) > limit || (non_negative && pt < 0)) return std::nullopt;
    return pt;
}

// Splits the picture without judging the shape. Both pointers lead into `pict`, which has to
// outlive them.
std::optional<SingleVmlShape> single_vml_shape(const XmlElement& pict) {
    if (pict.name != "w:pict" || !is_simple_node(pict, kPictAttrs)) return std::nullopt;
    SingleVmlShape out;
    size_t elements = 0;
    for (const XmlNode& n : pict.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        ++elements;
        // A shapetype is recognised just as the first element. A second one lands in the shape
        // slot and fails the name test in is_simple_vml_shape.
        if (elements == 1 && c->name == "v:shapetype") {
            out.shapetype = c;
        } else if (!out.shape) {
            out.shape = c;
        } else {
            return std::nullopt;  // something after the shape
        }
    }
    if (!out.shape) return std::nullopt;
    return out;
}

bool is_connector_shapetype(const XmlElement& e) {
    if (e.name != "v:shapetype" || !is_simple_node(e, kShapetypeAttrs)) return false;
    const auto id = xml_attr(e, "id");
    if (!id || !is_vml_id(*id)) return false;
    // Comparing the optional with text also refuses a missing attribute, so both are required.
    if (xml_attr(e, "coordsize") != "21600,21600" || xml_attr(e, "o:spt") != "32") return false;
    if (!optional_attr(e, "o:oned", vml_bool_true)) return false;
    const auto filled = xml_attr(e, "filled");
    if (!filled || !vml_bool_false(*filled)) return false;
    const auto path = xml_attr(e, "path");
    if (!path) return false;
    // White space in the path doesn't matter: "m, l 21600,21600 e" is compared as
    // "m,l21600,21600e", a single diagonal stroke across the 21600 by 21600 coordinate space.
    std::string compact;
    for (char c : *path)
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ') compact += c;
    if (compact != "m,l21600,21600e") return false;
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && !is_allowed_shapetype_child(*c)) return false;
    return true;
}

// Tests shared by both shape names come first, then each name adds its own. A v:line carries its
// geometry in from and to, whereas a v:shape takes it from a connector shapetype and the size in
// its style.
bool is_simple_vml_shape(const XmlElement& shape, const XmlElement* shapetype) {
    if (!is_simple_node(shape, kShapeAttrs)) return false;
    if (!optional_attr(shape, "id", is_vml_id)) return false;
    const auto style = xml_attr(shape, "style");
    if (!style) return false;
    const StyleCheck sc = check_style(*style);
    if (!sc.ok) return false;
    if (!optional_attr(shape, "o:connectortype", [](std::string_view v) { return v == "straight"; })) return false;
    if (!optional_attr(shape, "stroked", vml_bool_true) || !optional_attr(shape, "filled", vml_bool_false)) return false;
    if (!optional_attr(shape, "strokeweight",
                       [](std::string_view v) { return kept_vml_length_pt(v, kMaxStrokeWeightPt, true).has_value(); }))
        return false;
    for (const XmlNode& n : shape.children)
        if (const XmlElement* c = n.element(); c && !is_allowed_wrap(*c)) return false;
    if (shape.name == "v:line") {
        // A line must come without any shapetype, including one handed in by the caller.
        if (shapetype || xml_attr(shape, "type")) return false;
        const auto from = xml_attr(shape, "from");
        const auto to = xml_attr(shape, "to");
        // The limit of 0 forces the start to 0,0, and the end can't be negative, so the line runs
        // right and down from its origin by at most 14,400 points.
        return from && to && is_length_pair(*from, 0, false) && is_length_pair(*to, kMaxPositionPt, true);
    }
    if (shape.name == "v:shape") {
        if (xml_attr(shape, "from") || xml_attr(shape, "to")) return false;
        if (!sc.width || !sc.height) return false;
        if (!shapetype || !is_connector_shapetype(*shapetype)) return false;
        // The dereference depends on the check above, which refuses a shapetype without an id.
        const std::string_view type_id = *xml_attr(*shapetype, "id");
        const auto type = xml_attr(shape, "type");
        // With a shapetype id of t32, the type has to read exactly #t32.
        if (!type || !type->starts_with('#') || type->substr(1) != type_id) return false;
        const auto id = xml_attr(shape, "id");
        // An id equal to the shapetype's would make that reference ambiguous.
        return !id || *id != type_id;
    }
    return false;
}

// `shapetype` is the definition used when the picture has none of its own; a definition inside the
// picture takes precedence.
std::optional<std::string> keep_simple_pict(const XmlElement& pict, const XmlElement* shapetype) {
    const auto parts = single_vml_shape(pict);
    if (!parts) return std::nullopt;
    std::string text;
    if (parts->shapetype) {
        if (!is_simple_vml_shape(*parts->shape, parts->shapetype)) return std::nullopt;
        write_xml_element(pict, text);
    } else {
        if (!is_simple_vml_shape(*parts->shape, shapetype)) return std::nullopt;
        // A v:shape passes the check only with a shapetype, so the pointer isn't null here.
        // Inserting the definition lets the kept text stand alone, which is_simple_pict needs when
        // the text is read again.
        if (parts->shape->name == "v:shape")
            write_xml_element(with_first_child(pict, *shapetype), text);
        else
            write_xml_element(pict, text);
    }
    // Measured after serialising, because escaping and an inserted shapetype add to the size.
    if (text.size() > kKeptPictMaxBytes) return std::nullopt;
    return text;
}

// Looks at no outside shapetype, so a v:shape without its own definition fails.
bool is_simple_pict(const XmlElement& pict) {
    const auto parts = single_vml_shape(pict);
    return parts && is_simple_vml_shape(*parts->shape, parts->shapetype);
}

// The text is not passed through as it stands: it has to parse, pass the checks again, and is then
// written anew from the parsed tree.
std::optional<std::string> kept_pict_for_writing(std::string_view kept) {
    if (kept.size() > kKeptPictMaxBytes) return std::nullopt;
    // The kept text names its namespaces by the fixed prefixes; a wrapper
    // declares them for the parse.
    std::string wrapped;
    write_xml_start_tag(wrapped, "w:document", root_namespace_attrs());
    wrapped += kept;
    wrapped += "</w:document>";
    const auto root = read_xml_limited(wrapped);
    if (!root) return std::nullopt;
    const XmlElement* pict = nullptr;
    for (const XmlNode& n : root->children) {
        if (const XmlElement* c = n.element()) {
            // Exactly one element is accepted, with nothing but white space around it.
            if (pict) return std::nullopt;
            pict = c;
        } else if (!is_unicode_blank(*n.text())) {
            return std::nullopt;
        }
    }
    if (!pict || !is_simple_pict(*pict)) return std::nullopt;
    std::string out;
    write_xml_element(*pict, out);
    return out;
}

std::optional<TxbxContentRef> find_txbx_content(const XmlElement& e) { return find_txbx(e, 0); }

// Counting starts at 1, so `e` is the first of the sixteen levels allowed.
std::optional<size_t> clear_txbx_content(XmlElement& e) { return clear_txbx(e, 1); }

// A valid value is kept, as are the attributes of other names.
void remove_invalid_gfxdata(XmlAttributeList& attrs) {
    remove_attrs(attrs, [](const XmlAttribute& a) { return a.name == "o:gfxdata" && !is_valid_gfxdata(a.value); });
}

void remove_r_embed_attribute(XmlAttributeList& attrs) {
    remove_attrs(attrs, [](const XmlAttribute& a) { return a.name == "r:embed"; });
}

// With tb1 renamed to tb2, "mso-next-textbox: #tb1" becomes "mso-next-textbox:#tb2": the left side
// keeps its case and spaces, the right side loses its spaces. A declaration of another property,
// or with an id not in the list, comes back unchanged.
std::string remap_next_textbox_decl(std::string_view decl, std::span<const RenamedTextBox> renamed) {
    const size_t colon = decl.find(':');
    if (colon == std::string_view::npos) return std::string(decl);
    const std::string_view left = decl.substr(0, colon);
    const std::string_view right = trim_unicode_space(decl.substr(colon + 1));
    if (!drel::base::ascii_iequals(trim_unicode_space(left), "mso-next-textbox") || !right.starts_with('#'))
        return std::string(decl);
    const std::string_view id = right.substr(1);
    // Ids are compared exactly, unlike the property name, and the first matching entry wins.
    for (const RenamedTextBox& r : renamed)
        if (r.old_id == id) return std::string(left) + ":#" + r.new_id;
    return std::string(decl);
}

// The two lists are tested independently, so a hit in either is enough.
bool next_rel_attr(std::span<const XmlAttribute> first, std::span<const XmlAttribute> second) {
    return rel_attr_in(first, false) || rel_attr_in(second, false);
}

// Unlike next_rel_attr, this also reports o:gfxdata, whether or not its value is valid.
bool next_rel_or_gfxdata_attr(std::span<const XmlAttribute> first, std::span<const XmlAttribute> second) {
    return rel_attr_in(first, true) || rel_attr_in(second, true);
}

}  // namespace tressel::docx
