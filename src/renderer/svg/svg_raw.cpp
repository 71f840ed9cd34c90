// Ready SVG fragments of other producers (equations, charts, metafiles):
// checked before they join the page, with their ids made unique.

#include "base/ascii.h"
#include "renderer/svg/svg_raw.h"

#include <algorithm>
#include <set>

#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"

namespace drel::render {

namespace {

// The size test comes first so that a value shorter than the prefix is a plain mismatch. The case
// is ignored for ASCII letters, so "OnClick" matches "on".
bool starts_with_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && base::ascii_iequals(s.substr(0, prefix.size()), prefix);
}

// Elements and attributes through which a fragment could run script or pull
// in foreign content when the page is opened in a browser.
bool is_active_element(std::string_view local) {
    return base::ascii_iequals(local, "script") || base::ascii_iequals(local, "foreignObject") || base::ascii_iequals(local, "iframe") ||
           base::ascii_iequals(local, "handler") || base::ascii_iequals(local, "listener");
}

// Expects the attribute name without its namespace prefix, so "xlink:href" is judged as "href".
// The "on" test goes by the first two letters alone and also refuses names that are no known
// event.
bool is_active_attribute(std::string_view local, std::string_view value) {
    if (starts_with_ci(local, "on")) return true;
    if (base::ascii_iequals(local, "href") || base::ascii_iequals(local, "src")) {
        size_t i = 0;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r')) ++i;
        std::string_view v = value.substr(i);
        // The value is the raw text from the file, with character references still undecoded. One
        // that begins with a numeric reference hides its first letter from these comparisons, so
        // it is refused too.
        return starts_with_ci(v, "javascript:") || starts_with_ci(v, "&#") || starts_with_ci(v, "vbscript:");
    }
    return false;
}

struct Replacement {
    size_t offset;
    size_t length;
    std::string text;
};

// Rewrites "url(#id)" references of known ids inside an attribute value.
std::string rewrite_urls(std::string_view value, const std::set<std::string, std::less<>>& ids,
                         std::string_view prefix, bool& changed) {
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t at = value.find("url(#", pos);
        if (at == std::string_view::npos) break;
        // Five is the length of "url(#", so `start` is the first byte of the id.
        const size_t start = at + 5;
        const size_t end = value.find(')', start);
        // A reference with no closing bracket ends the search, and the tail below copies it
        // unchanged.
        if (end == std::string_view::npos) break;
        std::string_view id = value.substr(start, end - start);
        out.append(value.substr(pos, start - pos));
        if (ids.contains(id)) {
            out.append(prefix);
            changed = true;
        }
        out.append(id);
        // Stops on the bracket, not past it, so the next copy includes it. With id "a" known and
        // prefix "r1-", "url(#a) url(#b)" becomes "url(#r1-a) url(#b)".
        pos = end;
    }
    out.append(value.substr(pos));
    return out;
}

}  // namespace

std::optional<std::string> checked_svg_fragment(std::string_view fragment, std::string_view id_prefix) {
    std::string wrapped;
    wrapped.reserve(fragment.size() + 7);
    // The wrapper gives the fragment a single root, so several elements side by side or bare text
    // can pass as one document. Its three leading bytes shift each offset the reader reports.
    wrapped += "<g>";
    wrapped += fragment;
    wrapped += "</g>";
    if (!platform::xml_check_well_formed(wrapped)) return std::nullopt;

    // First pass: reject active content, collect the ids.
    std::set<std::string, std::less<>> ids;
    {
        platform::XmlReader reader(wrapped);
        while (true) {
            auto ev = reader.next();
            if (!ev) return std::nullopt;
            if (ev->kind == platform::XmlEventKind::Eof) break;
            if (ev->kind == platform::XmlEventKind::DocType || ev->kind == platform::XmlEventKind::PI) {
                return std::nullopt;
            }
            if (ev->kind != platform::XmlEventKind::Start && ev->kind != platform::XmlEventKind::Empty) continue;
            if (is_active_element(ev->local_name())) return std::nullopt;
            for (auto attr : ev->attributes()) {
                if (!attr) return std::nullopt;
                const std::string_view local = platform::xml_local_name(attr->name);
                if (is_active_attribute(local, attr->raw_value)) return std::nullopt;
                // Ids are kept in their raw form, the same form in which the second pass compares
                // references. The full name must be "id", so "xml:id" is not collected.
                if (attr->name == "id") ids.emplace(attr->raw_value);
            }
        }
    }
    // With no ids there is nothing to rename, and references to ids outside the fragment stay as
    // they are.
    if (ids.empty()) return std::string(fragment);

    // Second pass: prefix the ids and the references to them.
    std::vector<Replacement> edits;
    platform::XmlReader reader(wrapped);
    while (true) {
        auto ev = reader.next();
        if (!ev || ev->kind == platform::XmlEventKind::Eof) break;
        if (ev->kind != platform::XmlEventKind::Start && ev->kind != platform::XmlEventKind::Empty) continue;
        for (auto attr : ev->attributes()) {
            if (!attr) continue;
            const std::string_view value = attr->raw_value;
            const std::string_view local = platform::xml_local_name(attr->name);
            std::string text;
            bool changed = false;
            if (attr->name == "id") {
                text = std::string(id_prefix) + std::string(value);
                // A reference is renamed when its id is defined in this fragment, while an id
                // attribute is renamed in every case.
                changed = true;
            } else if (base::ascii_iequals(local, "href") && !value.empty() && value.front() == '#' &&
                       ids.contains(value.substr(1))) {
                text = "#" + std::string(id_prefix) + std::string(value.substr(1));
                changed = true;
            } else if (value.find("url(#") != std::string_view::npos) {
                text = rewrite_urls(value, ids, id_prefix, changed);
            }
            // Subtracting 3 turns an offset in `wrapped` into one in `fragment`. In `<a id="x"/>`
            // the value sits at 10 in the wrapped text and at 7 in the fragment.
            if (changed) edits.push_back({attr->value_offset - 3, value.size(), std::move(text)});
        }
    }
    // The copy loop below moves forward only, so the edits must be in ascending order.
    std::sort(edits.begin(), edits.end(), [](const Replacement& a, const Replacement& b) { return a.offset < b.offset; });
    std::string out;
    out.reserve(fragment.size() + edits.size() * id_prefix.size());
    size_t pos = 0;
    for (const Replacement& e : edits) {
        // An edit that overlaps the one before it or reaches past the fragment is dropped, which
        // keeps both `substr` calls in range.
        if (e.offset < pos || e.offset + e.length > fragment.size()) continue;
        out.append(fragment.substr(pos, e.offset - pos));
        out.append(e.text);
        pos = e.offset + e.length;
    }
    out.append(fragment.substr(pos));
    return out;
}

}  // namespace drel::render
