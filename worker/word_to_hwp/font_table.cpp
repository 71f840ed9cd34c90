/*
 * Reads the font table in one pass over its XML events and refuses whatever it has no place for,
 * rather than skipping it. The main loop tracks the element depth and hands each opened or empty
 * element to process, which checks namespace, attributes and position before it stores anything. A
 * font element at depth 1 appends an entry to the shared TableState, and the property elements at
 * depth 2 then fill the last entry, so the order of events matters. The first refusal ends the
 * conversion and no partial table is returned.
 */
#include "worker/word_to_hwp/font_table.h"

#include <array>
#include <map>
#include <set>

#include "renderer/legacy_font_names.h"
#include "worker/word_to_hwp/native_xml.h"

namespace mirn::word_to_hwp {

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// An alternate name gives a face the first type, and notTrueType on a family of the legacy list
// gives it the second; with neither, the face keeps its default type.
constexpr uint8_t kTtfFontType = 1;
constexpr uint8_t kHftFontType = 2;

// An on/off value: on when absent or one of the "on" spellings.
bool is_on(const std::string* value) {
    return !value || *value == "1" || *value == "true" || *value == "on";
}

// Takes the main namespace in both its usual and its strict form, so a table written in either
// reads alike; a missing namespace is not accepted.
bool is_main(std::optional<std::string_view> ns) {
    return ns && (*ns == kWordMainNamespace || *ns == kWordMainStrictNamespace);
}

// Expects attribute names already rewritten to the "w:" and "r:" prefixes, whatever prefixes the
// document uses. An element not in the map allows nothing.
bool allowed(std::string_view element, std::string_view attribute) {
    static const std::map<std::string_view, std::vector<std::string_view>> kAllowed = {
        {"fonts", {}},
        {"font", {"w:name"}},
        {"altName", {"w:val"}},
        {"panose1", {"w:val"}},
        {"family", {"w:val"}},
        {"pitch", {"w:val"}},
        {"notTrueType", {"w:val"}},
        {"charset", {"w:val", "w:characterSet"}},
        {"sig", {"w:usb0", "w:usb1", "w:usb2", "w:usb3", "w:csb0", "w:csb1"}},
        {"embedRegular", {"r:id", "w:fontKey", "w:subsetted"}},
        {"embedBold", {"r:id", "w:fontKey", "w:subsetted"}},
        {"embedItalic", {"r:id", "w:fontKey", "w:subsetted"}},
        {"embedBoldItalic", {"r:id", "w:fontKey", "w:subsetted"}},
    };
    const auto it = kAllowed.find(element);
    return it != kAllowed.end() && std::ranges::find(it->second, attribute) != it->second.end();
}

// The tree is exactly three levels: fonts, font, then its properties. Anything at depth 3 or below
// is refused, which also keeps the properties free of children.
bool fits_depth(std::string_view name, size_t depth) {
    static constexpr std::array<std::string_view, 11> kChildren = {
        "altName", "panose1", "family", "pitch", "notTrueType", "charset", "sig",
        "embedRegular", "embedBold", "embedItalic", "embedBoldItalic"};
    if (depth == 0) return name == "fonts";
    if (depth == 1) return name == "font";
    if (depth == 2) return std::ranges::find(kChildren, name) != kChildren.end();
    return false;
}

// What lasts between elements. names covers the whole table and refuses a repeated font, while
// children covers the current font alone and is emptied when the next one starts.
struct TableState {
    std::vector<FontTableEntry> entries;
    std::set<std::string, std::less<>> names;
    std::set<std::string, std::less<>> children;
};

// Handles one element, with depth the number of elements open around it. Start and empty elements
// take the same path, so a font without properties may be written either way.
Status process(TableState& st, const KeptXmlReader& reader, const xml::XmlEvent& e, size_t depth) {
    if (!is_main(reader.element_namespace(e.name))) return fail("FONT_TABLE_NAMESPACE_MAPPING");
    Values values;
    for (const auto& a : e.attributes()) {
        if (!a) return fail("INVALID_FONT_TABLE_XML");
        if (is_namespace_declaration(a->name)) continue;
        const auto ns = reader.attribute_namespace(a->name);
        std::string key;
        // The key is built from the namespace, not the prefix: if the document binds "x" to the
        // main namespace, x:name becomes "w:name".
        if (is_main(ns) && !ns->empty()) {
            key = "w:";
        } else if (ns && is_relationships_namespace(*ns)) {
            key = "r:";
        } else if (ns && *ns == kMarkupCompatibilityNamespace && a->local_name() == "Ignorable" && depth == 0) {
            // The compatibility attribute naming ignorable prefixes is passed over on the root
            // element; anywhere else it is refused.
            continue;
        } else {
            return fail("FONT_TABLE_ATTRIBUTE_MAPPING");
        }
        key += a->local_name();
        auto value = a->value();
        if (!value || !has_only_text_chars(*value)) return fail("INVALID_FONT_TABLE_XML");
        // Two attributes with different prefixes can end up as the same key here, for example when
        // both prefixes are bound to the main namespace; that is refused instead of letting one
        // win.
        if (!values.emplace(std::move(key), std::move(*value)).second) return fail("INVALID_FONT_TABLE_XML");
    }
    const std::string_view name = e.local_name();
    if (!fits_depth(name, depth)) return fail("FONT_TABLE_ELEMENT_MAPPING");
    for (const auto& entry : values)
        if (!allowed(name, entry.first)) return fail("FONT_TABLE_ATTRIBUTE_MAPPING");
    auto value = [&](std::string_view key) -> const std::string* {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    };

    if (depth == 1) {
        const std::string* font = value("w:name");
        if (!font) return fail("MISSING_FONT_NAME");
        // The count is tested before the entry is added, so the 1,024th font is taken and the next
        // one refused.
        if (font->empty() || font->size() > kFontNameLimit || st.entries.size() >= kFontTableFontLimit ||
            st.names.contains(*font))
            return fail("INVALID_FONT_NAME");
        st.names.insert(*font);
        FontTableEntry entry;
        entry.face.name = *font;
        st.entries.push_back(std::move(entry));
        // Without this the second font with a charset would be refused as a duplicate.
        st.children.clear();
        return {};
    }
    if (depth != 2) return {};
    // Each property may appear once per font. At this depth a font element is open, so entries has
    // a last element to fill.
    if (!st.children.insert(std::string(name)).second) return fail("DUPLICATE_FONT_PROPERTY");
    FontTableEntry& entry = st.entries.back();
    if (name == "altName") {
        const std::string* v = value("w:val");
        if (!v || v->empty() || v->size() > kFontNameLimit) return fail("INVALID_FONT_ALTERNATIVE");
        entry.face.alt_name = *v;
        // An HFT type already set stays, and a later notTrueType overwrites the TTF type, so the
        // result does not depend on which of the two elements comes first.
        if (entry.face.font_type != kHftFontType) entry.face.font_type = kTtfFontType;
    } else if (name == "panose1") {
        const std::string* v = value("w:val");
        // Ten bytes of two digits each. A value starting "020B" gives 2 for the first byte and 11
        // for the second.
        if (!v || v->size() != 20) return fail("INVALID_FONT_PANOSE");
        std::array<uint8_t, 10> bytes{};
        for (size_t i = 0; i < 10; ++i) {
            const std::string_view pair = std::string_view(*v).substr(2 * i, 2);
            // parse_hex_byte also accepts a leading "+", so without this test "+5" would count as
            // the byte 5.
            const bool hex = std::ranges::all_of(pair, [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
            });
            const auto b = hex ? parse_hex_byte(pair) : std::nullopt;
            if (!b) return fail("INVALID_FONT_PANOSE");
            bytes[i] = *b;
        }
        entry.face.type_info = bytes;
        entry.extra_descriptors = true;
    } else if (name.starts_with("embed")) {
        // The relationship id is required; the font key and the subset mark are permitted by the
        // vocabulary but not carried into the entry.
        const std::string* id = value("r:id");
        if (!id || id->empty()) return fail("INVALID_FONT_REFERENCE");
        entry.embedded.push_back({*id, name == "embedBold" || name == "embedBoldItalic",
                                  name == "embedItalic" || name == "embedBoldItalic"});
    } else {
        // A face of an HFT family that is not TrueType is an HFT face (text
        // measurement substitutes such faces by their type); any other face
        // that is not TrueType has no HWP font type of its own.
        if (name == "notTrueType" && is_on(value("w:val")) && drel::text::is_legacy_hft_family(entry.face.name))
            entry.face.font_type = kHftFontType;
        entry.extra_descriptors = true;
    }
    return {};
}

}  // namespace

// Reads any number of digits as long as the value fits: "0000FF" is 255, while "100" reaches 256
// and gives nothing. An empty text or a lone "+" gives nothing too.
std::optional<uint8_t> parse_hex_byte(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + d;
        // Tested after each digit, so value never grows past 4095 and a long input cannot overflow
        // it.
        if (value > 0xFF) return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

Result<std::vector<FontTableEntry>> convert_font_table_to_hwp(std::string_view xml) {
    if (auto checked = check_chart_xml(xml, false); !checked) return fail(checked.error());
    KeptXmlReader reader(xml);
    TableState st;
    size_t depth = 0;
    for (;;) {
        auto e = reader.next();
        if (!e) return fail("INVALID_FONT_TABLE_XML");
        switch (e->kind) {
            case xml::XmlEventKind::Start:
                if (auto done = process(st, reader, *e, depth); !done) return std::unexpected(std::move(done.error()));
                // Raised after process has run, so that process sees the depth of the parent; an
                // empty element leaves it alone because no end event follows.
                ++depth;
                break;
            case xml::XmlEventKind::Empty:
                if (auto done = process(st, reader, *e, depth); !done) return std::unexpected(std::move(done.error()));
                break;
            case xml::XmlEventKind::End:
                if (depth == 0) return fail("INVALID_FONT_TABLE_XML");
                --depth;
                break;
            case xml::XmlEventKind::Text:
                // White space between elements is layout; other character data has no place in a
                // font table.
                if (e->content.find_first_not_of(" \t\r\n") != std::string_view::npos)
                    return fail("FONT_TABLE_TEXT_MAPPING");
                break;
            case xml::XmlEventKind::Ref:
                if (is_white_space_reference(*e)) break;
                return fail("FONT_TABLE_TEXT_MAPPING");
            case xml::XmlEventKind::CData:
                return fail("FONT_TABLE_TEXT_MAPPING");
            case xml::XmlEventKind::Eof:
                return std::move(st.entries);
            default:
                break;
        }
    }
}

}  // namespace mirn::word_to_hwp
