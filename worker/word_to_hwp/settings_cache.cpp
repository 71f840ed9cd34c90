// The source settings part: settings the model holds with the same value
// and editor caches a word processor writes with their defaults, nothing
// else.

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "base/utf.h"
#include "word/doc/enums.h"
#include "worker/word_to_hwp/native_xml.h"
#include "worker/word_to_hwp/settings.h"

namespace mirn::word_to_hwp {

namespace {

// Namespaces are compared by their full URI, so the prefixes a settings part declares make no
// difference.
constexpr std::string_view kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";
constexpr std::string_view kMath = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr std::string_view kOffice = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view kVml = "urn:schemas-microsoft-com:vml";
// The namespace Word writes on its own compatibility settings.
constexpr std::string_view kCompatSettingUri = "http://schemas.microsoft.com/office/word";
// Stops the build when an edit changes the length of the URI, which is matched exactly against
// each compatSetting.
static_assert(kCompatSettingUri.size() == 40);

// Counted in bytes, not characters; a value of exactly 512 still passes.
constexpr size_t kAttributeValueLimit = 512;

using Attributes = std::map<std::string, std::string, std::less<>>;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number: optional sign, digits, optional fraction.
std::optional<double> decimal_number(std::string_view s) {
    // Accepts "720", "+720.5", ".5" and "5."; refuses an empty string, a lone sign, spaces and
    // exponents such as "1e3".
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    // At least one digit is required, so s is not empty when its front is read below.
    if (digits == 0 || i != s.size()) return std::nullopt;
    // std::from_chars takes a leading minus but no leading plus, so the plus is cut off first.
    const std::string_view body = s.front() == '+' ? s.substr(1) : s;
    double v = 0;
    const auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // A number too large for a double also ends here, as from_chars reports it as out of range.
    if (ec != std::errc() || p != body.data() + body.size()) return std::nullopt;
    return v;
}

// The whole string must be digits that fit 32 bits: "4294967295" passes, while "4294967296", "-1"
// and "12a" do not.
bool unsigned_32(std::string_view s) {
    if (s.empty()) return false;
    uint32_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && is_digit(s.front());
}

// Bars names outside the list but does not require those in it, so an empty map passes. Callers
// that need an attribute must also look it up.
bool only(const Attributes& a, std::initializer_list<std::string_view> names) {
    for (const auto& entry : a)
        if (std::find(names.begin(), names.end(), entry.first) == names.end()) return false;
    return true;
}

// The view points into the map's own string and is valid only while that entry exists.
std::optional<std::string_view> get(const Attributes& a, std::string_view name) {
    const auto it = a.find(name);
    if (it == a.end()) return std::nullopt;
    return it->second;
}

// Here "val" is required and must equal one of the values exactly, with case.
bool val_is(const Attributes& a, std::initializer_list<std::string_view> values) {
    if (!only(a, {"val"})) return false;
    const auto v = get(a, "val");
    return v && std::find(values.begin(), values.end(), *v) != values.end();
}

// An on/off element without "val" counts as on. Of the written values only "true" and "1" do, so
// "0", "false" and "on" fail.
bool on(const Attributes& a) {
    if (!only(a, {"val"})) return false;
    const auto v = get(a, "val");
    return !v || *v == "true" || *v == "1";
}

// What one run of the check remembers: the local names of the open elements, the innermost last,
// and the keys of rows that may match only once. The document is held by reference and must
// outlive the run.
struct CacheState {
    const doc::WordDocument& word;
    std::vector<std::string> stack;
    std::set<std::string, std::less<>> seen;

    // Records the key as it asks, so a second call with the same key gives false.
    bool first(std::string key) { return seen.insert(std::move(key)).second; }
};

// A note format the model leaves unset matches no value.
bool note_format_is(const doc::NoteProps& props, std::string_view v) {
    return props.num_fmt && doc::num_fmt_name(*props.num_fmt) == v;
}

bool compat_setting_ok(const Attributes& a) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kRows = {{
        {"compatibilityMode", "15"},
        {"enableOpenTypeFeatures", "1"},
        {"doNotFlipMirrorIndents", "1"},
        {"differentiateMultirowTableHeaders", "1"},
        {"useWord2013TrackBottomHyphenation", "1"},
        {"overrideTableStyleFontSizeAndJustification", "1"},
    }};
    if (!only(a, {"name", "uri", "val"})) return false;
    const auto name = get(a, "name"), uri = get(a, "uri"), v = get(a, "val");
    // 17 and 42 are the lengths of the shortest and longest names in kRows, "compatibilityMode"
    // and "overrideTableStyleFontSizeAndJustification". A new row with a name outside that range
    // also needs these bounds changed.
    if (!name || !uri || !v || *uri != kCompatSettingUri || name->size() < 17 || name->size() > 42) return false;
    // A known name decides the result by its value alone: compatibilityMode passes with "15" and
    // fails with "14".
    for (const auto& [n, value] : kRows)
        if (*name == n) return *v == value;
    return false;
}

// The row of the table the element matches, given its parent.
bool element_allowed(CacheState& st, std::string_view parent, std::string_view name, const Attributes& a) {
    const doc::DocumentSettings& s = st.word.settings;
    // An empty parent means the root. Namespace declarations and Ignorable were dropped by the
    // caller, so any attribute still here is a real one.
    if (parent.empty()) return name == "settings" && a.empty();
    if (parent == "settings") {
        // Only the attribute names matter here; any zoom value is accepted.
        if (name == "zoom") return only(a, {"val", "percent"});
        if (name == "defaultTabStop") {
            if (!only(a, {"val"})) return false;
            const auto v = get(a, "val");
            const auto number = v ? decimal_number(*v) : std::nullopt;
            // The part counts in twentieths of a point and the model in points: a model value of
            // 36 matches "720", while "721" is off by 1 and fails. The small tolerance absorbs
            // floating point error.
            return number && std::fabs(*number - 20.0 * static_cast<double>(s.default_tab_stop)) <= 0.1;
        }
        // These only hold other elements, which are checked when they arrive with one of these
        // names as their parent.
        if (name == "rsids" || name == "compat" || name == "mathPr" || name == "shapeDefaults") return a.empty();
        if (name == "docId") {
            if (!only(a, {"val"})) return false;
            const auto v = get(a, "val");
            // The limit is in characters; a GUID in braces has 38. The loop below then lets
            // through only hex digits, hyphens and braces.
            if (!v || drel::base::char_count(*v) > 40) return false;
            for (const char c : *v)
                if (!is_hex(c) && c != '-' && c != '{' && c != '}') return false;
            return true;
        }
        if (name == "proofState") {
            if (!only(a, {"spelling", "grammar"})) return false;
            // Either attribute may be missing, but one that is present must hold one of the two
            // words.
            for (const auto& entry : a)
                if (entry.second != "clean" && entry.second != "dirty") return false;
            return true;
        }
        if (name == "decimalSymbol") return val_is(a, {"."});
        if (name == "listSeparator") return val_is(a, {","});
        if (name == "themeFontLang") return only(a, {"val", "eastAsia", "bidi"});
        if (name == "clrSchemeMapping")
            return only(a, {"bg1", "t1", "bg2", "t2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                            "hyperlink", "followedHyperlink"});
        if (name == "characterSpacingControl") return val_is(a, {"doNotCompress"});
        if (name == "bordersDoNotSurroundHeader" || name == "bordersDoNotSurroundFooter" ||
            name == "doNotIncludeSubdocsInStats")
            return on(a);
        // Being on in the part is not enough: the model must hold the same flag as true, and a
        // second such element is refused.
        if (name == "doNotAutoCompressPictures")
            return st.first("doNotAutoCompressPictures") && on(a) && s.do_not_auto_compress_pictures.value_or(false);
        // Shown with the page background it is carried with.
        if (name == "displayBackgroundShape")
            return st.first("displayBackgroundShape") && on(a) && s.display_background_shape &&
                   (s.background_color || s.background_picture);
        // The element may come once and bare; its number format arrives as a child and is compared
        // with the model there.
        if (name == "footnotePr" || name == "endnotePr") return a.empty() && st.first(std::string(name));
        // The table is closed, so a setting without a row makes the whole part fail the check.
        return false;
    }
    if (parent == "rsids") {
        if (name != "rsidRoot" && name != "rsid") return false;
        if (!only(a, {"val"})) return false;
        const auto v = get(a, "val");
        // Exactly eight hex digits, such as "00A1B2C3".
        return v && v->size() == 8 && std::ranges::all_of(*v, is_hex);
    }
    if (parent == "compat") {
        if (name == "useFELayout") return on(a);
        if (name == "compatSetting") return compat_setting_ok(a);
        return false;
    }
    if (parent == "mathPr") {
        if (name == "mathFont") return val_is(a, {"Cambria Math"});
        if (name == "brkBin") return val_is(a, {"before"});
        if (name == "brkBinSub") return val_is(a, {"--"});
        // One row serves a flag and two margins, so both spellings of zero are taken for all
        // three.
        if (name == "smallFrac" || name == "lMargin" || name == "rMargin") return val_is(a, {"0", "false"});
        if (name == "dispDef") return on(a);
        if (name == "defJc") return val_is(a, {"centerGroup"});
        if (name == "wrapIndent") return val_is(a, {"1440"});
        if (name == "intLim") return val_is(a, {"subSup"});
        if (name == "naryLim") return val_is(a, {"undOvr"});
        return false;
    }
    if (parent == "shapeDefaults") {
        // This name differs from its parent only in the case of one letter; the outer element is
        // in the Word namespace and this one in the Office namespace.
        if (name == "shapedefaults") {
            if (!only(a, {"ext", "spidmax"})) return false;
            const auto ext = get(a, "ext"), max = get(a, "spidmax");
            return ext && *ext == "edit" && max && unsigned_32(*max);
        }
        if (name == "shapelayout") {
            const auto ext = get(a, "ext");
            return only(a, {"ext"}) && ext && *ext == "edit";
        }
        return false;
    }
    if (parent == "shapelayout") {
        if (name != "idmap" || !only(a, {"ext", "data"})) return false;
        const auto ext = get(a, "ext"), data = get(a, "data");
        // A list such as "1,2". Only the characters are checked, not the form of the list.
        return ext && *ext == "edit" && data &&
               std::ranges::all_of(*data, [](char c) { return is_digit(c) || c == ','; });
    }
    if (parent == "footnotePr" || parent == "endnotePr") {
        if (name != "numFmt" || !only(a, {"val"})) return false;
        const auto v = get(a, "val");
        const doc::NoteProps& props = parent == "footnotePr" ? s.footnote_pr : s.endnote_pr;
        // The format must be the one the model holds for that kind of note. The key carries the
        // parent's name, so footnotes and endnotes may each have one numFmt.
        return v && note_format_is(props, *v) && st.first(std::string(parent) + "/numFmt");
    }
    // Reached for children of elements that may have none, such as anything inside zoom.
    return false;
}

std::string_view expected_namespace(std::string_view parent, std::string_view name) {
    // The parent is tested first, so every child of mathPr must be in the math namespace whatever
    // its name. The names below are compared with case, which leaves shapeDefaults in the Word
    // namespace.
    if (parent == "mathPr") return kMath;
    if (name == "docId") return kW15;
    if (name == "mathPr") return kMath;
    if (name == "idmap" || name == "shapelayout" || name == "shapedefaults") return kOffice;
    return kWordMainNamespace;
}

}  // namespace

// Walks the XML events once and stops at the first thing the table does not allow. False means
// "holds something else" and adds nothing to the report; recording the refusal is left to the
// caller.
Result<bool> check_settings_cache(std::string_view settings_xml, const doc::WordDocument& word) {
    if (auto checked = check_chart_xml(settings_xml, false); !checked) return std::unexpected(std::move(checked.error()));
    KeptXmlReader reader(settings_xml);
    CacheState st{word, {}, {}};
    const auto invalid = [] { return fail("INVALID_SETTINGS_CACHE_XML"); };
    for (;;) {
        auto e = reader.next();
        if (!e) return invalid();
        switch (e->kind) {
            case xml::XmlEventKind::Text:
                // No accepted element carries text, so anything but white space between the tags
                // fails.
                if (e->content.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
                break;
            case xml::XmlEventKind::Ref:
                if (is_white_space_reference(*e)) break;
                return false;
            case xml::XmlEventKind::CData:
                return false;
            case xml::XmlEventKind::End:
                if (!st.stack.empty()) st.stack.pop_back();
                break;
            case xml::XmlEventKind::Start:
            case xml::XmlEventKind::Empty: {
                if (!drel::base::is_valid_utf8(e->name)) return invalid();
                const std::string_view local = e->local_name();
                // This view points into the top string of the stack, so it must not be used after
                // the push further down.
                const std::string_view parent = st.stack.empty() ? std::string_view{} : st.stack.back();
                const auto ns = reader.element_namespace(e->name);
                // The name alone is not enough: a "zoom" from another namespace, or one whose
                // prefix is not declared, fails as unknown content and not as broken XML.
                if (!ns || *ns != expected_namespace(parent, local)) return false;
                Attributes attributes;
                for (const auto& a : e->attributes()) {
                    if (!a) return invalid();
                    if (is_namespace_declaration(a->name)) continue;
                    auto value = a->value();
                    if (!value || !drel::base::is_valid_utf8(*value) || !drel::base::is_valid_utf8(a->name))
                        return invalid();
                    const auto ans = reader.attribute_namespace(a->name);
                    if (!ans) return false;
                    const std::string_view alocal = a->local_name();
                    if (*ans == kMarkupCompatibilityNamespace && alocal == "Ignorable") continue;
                    std::string key;
                    // An attribute in its element's own namespace is kept under its local name, so
                    // w:val on a w:zoom is looked up as "val".
                    if (!ans->empty() && *ans == *ns) {
                        key = alocal;
                    } else if (*ans == kVml && alocal == "ext" &&
                               (local == "idmap" || local == "shapelayout" || local == "shapedefaults")) {
                        key = "ext";
                    } else if (ans->empty() && ((local == "idmap" && alocal == "data") ||
                                                (local == "shapedefaults" && alocal == "spidmax"))) {
                        // These two are written without a prefix. Any other attribute without one,
                        // such as a bare val on w:zoom, is refused below.
                        key = alocal;
                    } else {
                        return false;
                    }
                    if (value->size() > kAttributeValueLimit) return false;
                    // Two attributes can end up under one key, such as o:ext and v:ext on the same
                    // idmap; that is refused, so neither value hides the other.
                    if (!attributes.emplace(std::move(key), std::move(*value)).second) return false;
                }
                if (!element_allowed(st, parent, local, attributes)) return false;
                // Only a start tag is pushed, because an empty element has no end event that would
                // pop it again.
                if (e->kind == xml::XmlEventKind::Start) st.stack.emplace_back(local);
                break;
            }
            case xml::XmlEventKind::Eof:
                // An element still open at the end of the text makes the result false.
                return st.stack.empty();
            default:
                break;
        }
    }
}

}  // namespace mirn::word_to_hwp
