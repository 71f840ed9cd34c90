#include "docx/xml_patch.h"

#include <algorithm>
#include <map>

#include "base/utf.h"
#include "docx/xml_write.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"

namespace tressel::docx {
namespace {

using drel::platform::XmlEventKind;

bool on_boundary(std::string_view s, uint64_t offset) {
    if (offset > s.size()) return false;
    if (offset == s.size()) return true;
    return (static_cast<uint8_t>(s[offset]) & 0xC0) != 0x80;
}

std::pair<std::string_view, std::string_view> split_qname(std::string_view name) {
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

// An attribute value as XML reads it: literal TAB, LF and CR are spaces
// (CR LF one space), then references are replaced.
std::optional<std::string> normalised_value(std::string_view raw) {
    if (raw.find_first_of("\t\n\r") == std::string_view::npos) {
        auto v = drel::platform::xml_unescape(raw);
        return v ? std::optional<std::string>(std::move(*v)) : std::nullopt;
    }
    std::string spaced;
    spaced.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        spaced.push_back(raw[i] == '\t' || raw[i] == '\n' || raw[i] == '\r' ? ' ' : raw[i]);
    }
    auto v = drel::platform::xml_unescape(spaced);
    return v ? std::optional<std::string>(std::move(*v)) : std::nullopt;
}

bool writable_value(std::string_view v) {
    if (!drel::base::is_valid_utf8(v)) return false;
    size_t pos = 0;
    while (pos < v.size())
        if (!drel::platform::xml_is_char(drel::base::decode_utf8(v, pos))) return false;
    return true;
}

// The one strict reading of a part: with `whole` every element is kept,
// without it only the root, while every element is checked the same way.
std::optional<XmlNsTree> read_ns_elements(std::string_view source, bool whole) {
    if (source.size() > kXmlNsMaxSource) return std::nullopt;
    // Slices of the source are cut on character boundaries, so the whole of
    // it must be UTF-8, text included.
    if (!drel::base::is_valid_utf8(source)) return std::nullopt;
    drel::platform::XmlNsReader reader(source, drel::platform::XmlNsProfile::Strict);
    XmlNsTree tree;
    // Room for a node every 64 bytes up front, so the list rarely moves.
    tree.reserve(whole ? std::min<size_t>(kXmlNsMaxNodes, source.size() / 64 + 1) : 1);
    size_t count = 0;            // elements read, kept or not
    std::vector<uint32_t> open;  // open elements by index (kept: into the tree)
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::nullopt;
        switch (ev->kind) {
            case XmlEventKind::Start:
            case XmlEventKind::Empty: {
                if (count >= kXmlNsMaxNodes || open.size() >= kXmlNsMaxDepth) return std::nullopt;
                if (open.empty() && count != 0) return std::nullopt;  // a second root
                if (!drel::base::is_valid_utf8(ev->name)) return std::nullopt;
                const bool keep = whole || count == 0;
                const auto& scope = reader.scope();
                XmlNsElement node;
                const auto [prefix, local] = split_qname(ev->name);
                if (auto uri = scope.resolve(prefix)) {
                    if (!drel::base::is_valid_utf8(*uri)) return std::nullopt;
                    if (keep) node.namespace_uri = *uri;
                } else if (!prefix.empty()) {
                    return std::nullopt;
                }
                if (keep) {
                    node.local_name = local;
                    node.name = ev->name;
                }
                for (const auto& attr : ev->attributes()) {
                    if (!attr || !drel::base::is_valid_utf8(attr->name)) return std::nullopt;
                    XmlNsAttribute a;
                    const auto [aprefix, alocal] = split_qname(attr->name);
                    if (attr->name == "xmlns") {
                        a.namespace_uri = XMLNS_NAMESPACE;
                    } else if (aprefix == "xmlns") {
                        a.namespace_uri = XMLNS_NAMESPACE;
                        a.local_name = alocal;
                    } else {
                        a.local_name = alocal;
                        if (!aprefix.empty()) {
                            auto uri = scope.resolve(aprefix);
                            if (!uri || !drel::base::is_valid_utf8(*uri)) return std::nullopt;
                            if (keep) a.namespace_uri = *uri;
                        }
                    }
                    auto value = normalised_value(attr->raw_value);
                    // A value that is not UTF-8, or holds a character XML cannot
                    // hold, could not be written back as read.
                    if (!value || !writable_value(*value)) return std::nullopt;
                    if (!keep) continue;
                    a.name = attr->name;
                    a.value = std::move(*value);
                    node.attributes.push_back(std::move(a));
                }
                const auto index = static_cast<uint32_t>(count++);
                if (!keep) {
                    if (ev->kind != XmlEventKind::Empty) open.push_back(index);
                    break;
                }
                node.start = ev->begin;
                node.content_start = ev->end;
                if (!open.empty()) {
                    node.parent = open.back();
                    tree[open.back()].children.push_back(index);
                }
                if (ev->kind == XmlEventKind::Empty) {
                    node.self_closing = true;
                    node.content_end = node.end = node.content_start;
                } else {
                    open.push_back(index);
                }
                tree.push_back(std::move(node));
                break;
            }
            case XmlEventKind::End: {
                if (open.empty()) return std::nullopt;
                if (whole || open.back() == 0) {
                    XmlNsElement& node = tree[open.back()];
                    node.content_end = ev->begin;
                    node.end = ev->end;
                }
                open.pop_back();
                break;
            }
            case XmlEventKind::DocType: return std::nullopt;
            case XmlEventKind::Eof:
                if (!open.empty() || count == 0) return std::nullopt;
                return tree;
            default: break;  // text, CDATA, comments, declarations, PIs, references
        }
    }
}

}  // namespace

std::optional<XmlNsTree> read_xml_ns_tree(std::string_view source) { return read_ns_elements(source, true); }

std::optional<XmlNsElement> read_xml_ns_root(std::string_view source) {
    auto tree = read_ns_elements(source, false);
    if (!tree) return std::nullopt;
    return std::move(tree->front());
}

std::optional<std::string_view> xml_ns_attr(const XmlNsElement& e, std::string_view namespace_uri,
                                            std::string_view local_name) {
    for (const XmlNsAttribute& a : e.attributes)
        if (a.namespace_uri == namespace_uri && a.local_name == local_name) return a.value;
    return std::nullopt;
}

std::optional<std::string_view> xml_plain_attr(const XmlNsElement& e, std::string_view local_name) {
    return xml_ns_attr(e, "", local_name);
}

std::optional<std::string> xml_ns_text(std::string_view source, const XmlNsElement& e) {
    if (e.content_start > e.content_end || !on_boundary(source, e.content_start) ||
        !on_boundary(source, e.content_end))
        return std::nullopt;
    auto text = drel::platform::xml_unescape(source.substr(e.content_start, e.content_end - e.content_start));
    if (!text) return std::nullopt;
    return std::move(*text);
}

void append_sheet_cell_text(std::span<const XmlNsElement> rest, std::string_view namespace_uri,
                            const XmlNsElement& container, std::string_view source, std::string& out, bool& failed) {
    for (const XmlNsElement& e : rest) {
        if (e.namespace_uri != namespace_uri || e.local_name != "t") continue;
        if (e.start < container.content_start || e.end > container.content_end) continue;
        auto text = xml_ns_text(source, e);
        if (!text) {
            failed = true;
            return;
        }
        out += *text;
    }
}

std::string write_xml_ns_start_tag(const XmlNsElement& e, std::span<const XmlNsAttrEdit> edits) {
    std::vector<std::pair<std::string, std::string>> attrs;
    attrs.reserve(e.attributes.size() + edits.size());
    for (const XmlNsAttribute& a : e.attributes) attrs.emplace_back(a.name, a.value);
    for (const XmlNsAttrEdit& edit : edits) {
        auto it = std::find_if(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == edit.name; });
        if (it != attrs.end()) {
            if (edit.value)
                it->second = *edit.value;
            else
                attrs.erase(it);
        } else if (edit.value) {
            attrs.emplace_back(edit.name, *edit.value);
        }
    }
    std::string out = "<" + e.name;
    for (const auto& [name, value] : attrs) {
        out += ' ';
        out += name;
        out += "=\"";
        append_escaped_xml(out, value);
        out += '"';
    }
    out += e.self_closing ? "/>" : ">";
    return out;
}

std::optional<std::string> xml_ns_outer_xml(const XmlNsTree& tree, std::string_view source, size_t node) {
    if (node >= tree.size()) return std::nullopt;
    const XmlNsElement& e = tree[node];
    std::vector<size_t> chain;
    for (auto p = e.parent; p && chain.size() < kXmlNsMaxDepth; p = tree[*p].parent) {
        if (*p >= tree.size()) return std::nullopt;
        chain.push_back(*p);
    }
    std::reverse(chain.begin(), chain.end());
    chain.push_back(node);
    std::map<std::string_view, std::string_view> declared;
    for (size_t i : chain)
        for (const XmlNsAttribute& a : tree[i].attributes)
            if (a.namespace_uri == XMLNS_NAMESPACE) declared[a.name] = a.value;
    std::vector<XmlNsAttrEdit> edits;
    for (const auto& [name, value] : declared) {
        const bool own = std::any_of(e.attributes.begin(), e.attributes.end(),
                                     [&](const XmlNsAttribute& a) { return a.name == name; });
        if (!own) edits.push_back({std::string(name), std::string(value)});
    }
    if (e.start > e.end || !on_boundary(source, e.start) || !on_boundary(source, e.end)) return std::nullopt;
    const std::string_view slice = source.substr(e.start, e.end - e.start);
    if (edits.empty()) return std::string(slice);
    if (e.content_start < e.start) return std::nullopt;
    const TextSplice tag{0, e.content_start - e.start, write_xml_ns_start_tag(e, edits)};
    return splice_text(slice, std::span(&tag, 1));
}

std::optional<std::string> splice_text(std::string_view text, std::span<const TextSplice> edits) {
    std::vector<const TextSplice*> order;
    order.reserve(edits.size());
    for (const TextSplice& s : edits) order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](const TextSplice* a, const TextSplice* b) {
        return a->start != b->start ? a->start < b->start : a->end < b->end;
    });
    std::string out;
    uint64_t cursor = 0;
    auto append = [&out](std::string_view piece) {
        if (out.size() + piece.size() > kXmlNsMaxSource) return false;
        out += piece;
        return true;
    };
    for (const TextSplice* s : order) {
        if (s->start < cursor || s->start > s->end || s->end > text.size() || !on_boundary(text, s->start) ||
            !on_boundary(text, s->end))
            return std::nullopt;
        if (!append(text.substr(cursor, s->start - cursor)) || !append(s->replacement)) return std::nullopt;
        cursor = s->end;
    }
    if (!append(text.substr(cursor))) return std::nullopt;
    return out;
}

}  // namespace tressel::docx
