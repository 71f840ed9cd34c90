/*
 * Tests picture and shape markup against what the model can hold, and packs an element with its
 * package references for keeping. The picture tests work from lists of accepted names: an element
 * or attribute they check and do not find there makes the answer false, while text between
 * elements is passed over. The shape test works the other way and objects only to particular
 * geometry and 3D markup. The tests share small helpers for outlines, colours, effects and
 * presets, change nothing and can run in any order.
 */
#include "docx/read/kept_markup.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml_write.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {
namespace {

// The local-resolution extension of `a:blip` and the decorative mark of
// `pic:cNvPr`: written by word processors on every picture, held by the
// model (the decorative flag) or meaning nothing for it.
constexpr std::string_view kLocalDpiUri = "{28A0092B-C50C-407E-A947-70E740481C1C}";
constexpr std::string_view kDecorativeUri = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";

bool ascii_iequal(std::string_view a, std::string_view b) {
    // Giving std::equal both end iterators makes it compare lengths as well, so a text that is
    // only the beginning of the other does not match. Only A to Z are folded, whatever the locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool is_namespace_attr(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// Every attribute of `e` (namespace declarations aside) is one of `allowed`.
bool attrs_within(const XmlElement& e, std::initializer_list<std::string_view> allowed) {
    for (const XmlAttribute& a : e.attributes) {
        const std::string_view name = a.name;
        if (is_namespace_attr(name)) continue;
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return false;
    }
    return true;
}

// An `a:extLst` holding only extensions whose uri is `uri` (ASCII case free).
bool ext_list_only(const XmlElement& list, std::string_view uri) {
    // An empty list passes. An extension without a uri is read as having an empty one, which
    // matches neither of the uris used here.
    for (const XmlNode& n : list.children) {
        const XmlElement* ext = n.element();
        if (!ext) continue;
        if (ext->name != "a:ext" || !ascii_iequal(xml_attr(*ext, "uri").value_or(""), uri)) return false;
    }
    return true;
}

bool has_element_child(const XmlElement& e) {
    return std::any_of(e.children.begin(), e.children.end(), [](const XmlNode& n) { return n.is_element(); });
}

// A colour element read as one RGB colour: the six colour kinds with the
// transforms the colour reader applies and nothing below them.
bool plain_color(const XmlElement& c) {
    static const std::set<std::string_view> kinds = {"a:srgbClr", "a:scrgbClr", "a:hslClr",
                                                     "a:sysClr",  "a:schemeClr", "a:prstClr"};
    if (!kinds.contains(c.name.view())) return false;
    // Transforms may stand one level deep: a:schemeClr with an a:lumMod inside passes, but an
    // element inside that a:lumMod makes the colour more than plain.
    for (const XmlNode& n : c.children) {
        const XmlElement* t = n.element();
        if (!t) continue;
        if (has_element_child(*t)) return false;
    }
    return true;
}

// `a:solidFill` holding one plain colour.
bool plain_solid_fill(const XmlElement& fill) {
    size_t colours = 0;
    for (const XmlNode& n : fill.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (!plain_color(*c)) return false;
        ++colours;
    }
    // A fill with no colour element passes too; a second colour does not.
    return colours <= 1;
}

// An outline the picture appearance models: no fill or one solid colour,
// a preset dash, a join; width, cap and compound type.
bool plain_outline(const XmlElement& ln) {
    // Any other outline attribute, such as algn, is enough to make the answer false.
    if (!attrs_within(ln, {"w", "cap", "cmpd"})) return false;
    for (const XmlNode& n : ln.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "a:noFill" || name == "a:round" || name == "a:bevel") {
            if (has_element_child(*c)) return false;
        } else if (name == "a:miter") {
            if (!attrs_within(*c, {"lim"})) return false;
        } else if (name == "a:prstDash") {
            if (!attrs_within(*c, {"val"})) return false;
        } else if (name == "a:solidFill") {
            if (!plain_solid_fill(*c)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Effects the model holds: the first shadow, glow and soft edge.
bool plain_effects(const XmlElement& list) {
    // Remembers the effect names met so far. A glow beside a soft edge passes, but a second glow
    // does not, since the model has room for one of each.
    std::set<std::string_view> seen;
    for (const XmlNode& n : list.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name != "a:outerShdw" && name != "a:glow" && name != "a:softEdge") return false;
        if (!seen.insert(name).second) return false;
    }
    return true;
}

// The adjust values of `a:prstGeom`: none, or for a rounded rectangle only
// its "adj".
bool plain_adjust_values(const XmlElement& geom, doc::ShapeKind kind) {
    // Having no list and having an empty list both mean the preset's default form, so either
    // passes for any kind. A rounded rectangle may set "adj"; a guide with another name, or any
    // guide on another kind, fails.
    const XmlElement* list = xml_find_child(geom, "a:avLst");
    if (!list) return true;
    for (const XmlNode& n : list->children) {
        const XmlElement* gd = n.element();
        if (!gd) continue;
        if (kind != doc::ShapeKind::RoundedRectangle || gd->name != "a:gd" || xml_attr(*gd, "name") != "adj")
            return false;
    }
    return true;
}

bool plain_preset(const XmlElement& geom, doc::ShapeKind kind) {
    if (!attrs_within(geom, {"prst"})) return false;
    // Checks that the kind leads back to this very preset name. If the kind stands for a different
    // preset, the markup says something that the kind alone would lose. A missing prst is compared
    // as an empty name.
    if (xml_attr(geom, "prst").value_or("") != doc::shape_kind_preset(kind)) return false;
    for (const XmlNode& n : geom.children)
        if (const XmlElement* c = n.element(); c && c->name != "a:avLst") return false;
    return plain_adjust_values(geom, kind);
}

bool plain_transform(const XmlElement& xfrm) {
    if (!attrs_within(xfrm, {"rot", "flipH", "flipV"})) return false;
    for (const XmlNode& n : xfrm.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name != "a:off" && c->name != "a:ext") return false;
    }
    return true;
}

}  // namespace

doc::Embedded embedded_markup(const XmlElement& e, std::span<const Relationship> rels) {
    doc::Embedded out;
    write_xml_element(e, out.xml);
    std::set<std::string, std::less<>> seen;
    // Breadth first over an explicit list: the tree is as deep as the reader
    // allowed. References come in the order of the elements' levels.
    std::vector<const XmlElement*> queue{&e};
    // The loop runs by index because the body appends to the list, which may move its storage and
    // would break iterators. The element pointers stay good, as the tree itself is not changed.
    for (size_t i = 0; i < queue.size(); ++i) {
        const XmlElement* at = queue[i];
        for (const XmlAttribute& a : at->attributes) {
            // An id is marked as seen only once it resolves, so one that rels does not know adds
            // no reference. If r:embed="rId4" stands on the element and r:id="rId4" further down,
            // rId4 is listed once. The element's own attributes count as well, since the list
            // starts with it.
            if (!is_relationship_attribute(a.name) || seen.contains(a.value)) continue;
            const Relationship* rel = find_relationship(rels, a.value);
            if (!rel) continue;
            seen.insert(a.value);
            out.refs.push_back({rel->id, rel->rel_type, rel->target, rel->external});
        }
        for (const XmlNode& n : at->children)
            if (const XmlElement* c = n.element()) queue.push_back(c);
    }
    return out;
}

bool picture_properties_modelled(const XmlElement& sp_pr) {
    // bwMode passes only with the value "auto"; other attributes, namespace declarations aside,
    // mean there is more than the model holds.
    for (const XmlAttribute& a : sp_pr.attributes)
        if (!is_namespace_attr(a.name) && !(std::string_view(a.name) == "bwMode" && a.value == "auto")) return false;
    for (const XmlNode& n : sp_pr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "a:xfrm") {
            if (!plain_transform(*c)) return false;
        } else if (name == "a:prstGeom") {
            // A preset name that maps to no model kind ends the test here. One that does map must
            // still pass the round trip and adjust checks in plain_preset.
            const auto kind = doc::shape_kind_from_preset(xml_attr(*c, "prst").value_or(""));
            if (!kind || !plain_preset(*c, *kind)) return false;
        } else if (name == "a:noFill") {
            if (has_element_child(*c)) return false;
        } else if (name == "a:ln") {
            if (!plain_outline(*c)) return false;
        } else if (name == "a:effectLst") {
            if (!plain_effects(*c)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Each accepted child is checked for its own content too: the opacity may carry only amt, and the
// extension list may hold only local-resolution entries. A blip without children passes.
bool picture_blip_modelled(const XmlElement& blip) {
    if (!attrs_within(blip, {"r:embed", "cstate"})) return false;
    for (const XmlNode& n : blip.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "a:alphaModFix") {
            if (!attrs_within(*c, {"amt"})) return false;
        } else if (c->name == "a:extLst") {
            if (!ext_list_only(*c, kLocalDpiUri)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool picture_nonvisual_modelled(const XmlElement& cnv_pr) {
    if (!attrs_within(cnv_pr, {"id", "name", "descr", "title", "hidden"})) return false;
    for (const XmlNode& n : cnv_pr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        // An extension list counts as modelled only while every extension in it is the decorative
        // mark; one foreign extension makes the whole element unmodelled.
        if (c->name != "a:extLst" || !ext_list_only(*c, kDecorativeUri)) return false;
    }
    return true;
}

bool shape_geometry_modelled(const XmlElement& sp_pr, doc::ShapeKind kind) {
    // Elements not named here, fills and outlines among them, have no say in the answer, because
    // only geometry is asked about. Properties without a preset geometry pass unless they hold a
    // 3D element.
    for (const XmlNode& n : sp_pr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "a:scene3d" || c->name == "a:sp3d") return false;
        if (c->name == "a:prstGeom" && !plain_preset(*c, kind)) return false;
    }
    return true;
}

}  // namespace tressel::docx
