/*
 * Pulls events from an XmlReader one by one and stops at the first broken rule, giving a message
 * and a byte offset, or succeeds at the end of input. xml_check_well_formed keeps the
 * document-level state (root started, root ended, doctype seen), while a Checker judges tags and
 * references. A document type declaration is accepted only before the root, so the entity names
 * taken from it are in place before any reference is checked. The characters of the whole text are
 * scanned once, at the first event, because a declared encoding decides how bytes from 0x80 up are
 * treated.
 */
#include "platform/xml_wellformed.h"

#include <set>
#include <string>

#include <fmt/format.h>

#include "base/utf.h"

namespace drel::platform {
namespace {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True for an empty view as well, so an empty run of text outside the root passes.
bool all_space(std::string_view s) {
    for (char c : s)
        if (!is_space(c)) return false;
    return true;
}

// The returned std::unexpected converts to any std::expected with XmlError as its error, so
// functions with different value types share this helper.
std::unexpected<XmlError> err(std::string msg, size_t offset) { return std::unexpected(XmlError{std::move(msg), offset}); }

// Checks every character of the text; returns the offset of the first bad
// one (invalid UTF-8 or not an XML character), or npos.
size_t first_bad_char(std::string_view s, bool utf8) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t at = pos;
        auto b = static_cast<uint8_t>(s[pos]);
        // ASCII is judged in both modes, so a control byte such as 0x01 is refused whatever
        // encoding was declared.
        if (b < 0x80) {
            ++pos;
            if (!xml_is_char(b)) return at;
            continue;
        }
        // Bytes from 0x80 up have no known meaning in another encoding, so they are stepped over
        // one at a time and never reported.
        if (!utf8) {
            ++pos;
            continue;
        }
        char32_t c = base::decode_utf8(s, pos);
        // U+FFFD after consuming a single byte is taken as a decoding failure. The genuine
        // character takes three bytes (EF BF BD) and goes on to xml_is_char, which accepts it.
        if (c == 0xFFFD && pos - at == 1) return at;
        if (!xml_is_char(c)) return at;
    }
    return std::string_view::npos;
}

// The XML declaration: version, then optional encoding and standalone, in
// that order. Returns the declared encoding (empty when none).
std::expected<std::string, XmlError> check_declaration(const XmlEvent& ev) {
    int stage = 0;  // 0 version expected, 1 encoding allowed, 2 standalone allowed, 3 done
    std::string encoding;
    size_t prev_end = ev.content_offset;
    bool first = true;
    for (const auto& a : ev.attributes()) {
        if (!a) return std::unexpected(a.error());
        if (!first && a->name_offset == prev_end) return err("XML declaration: attributes not separated", a->name_offset);
        first = false;
        // One is added for the closing quote, so this is where the next name would start if no
        // white space came between. In <?xml version="1.0" the value starts at 15 and has 3 bytes,
        // giving 19; a name at 19 is refused, one at 20 is fine.
        prev_end = a->value_offset + a->raw_value.size() + 1;
        std::string_view v = a->raw_value;
        if (stage == 0) {
            if (a->name != "version") return err("XML declaration: version expected", a->name_offset);
            // Needs "1." and at least one digit: 1.0 and 1.10 pass, "1." fails on its length and
            // 2.0 on its first byte.
            if (v.size() < 3 || v[0] != '1' || v[1] != '.') return err("XML declaration: bad version", a->value_offset);
            for (size_t i = 2; i < v.size(); ++i)
                if (v[i] < '0' || v[i] > '9') return err("XML declaration: bad version", a->value_offset);
            // Raising the stage covers both order and repetition. After encoding it is 2, so a
            // second encoding falls through to the last branch; after standalone it is 3, so
            // nothing more is accepted. Standalone may follow version directly, as stage 1 also
            // satisfies its test.
            stage = 1;
        } else if (stage <= 1 && a->name == "encoding") {
            // The first byte must be an ASCII letter, and the emptiness test has to come before
            // v[0] is read.
            bool ok = !v.empty() && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'));
            for (char c : v)
                ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                            c == '_' || c == '-');
            if (!ok) return err("XML declaration: bad encoding name", a->value_offset);
            encoding = std::string(v);
            stage = 2;
        } else if (stage <= 2 && a->name == "standalone") {
            if (v != "yes" && v != "no") return err("XML declaration: bad standalone value", a->value_offset);
            stage = 3;
        } else {
            return err(fmt::format("XML declaration: unexpected {}", a->name), a->name_offset);
        }
    }
    if (stage == 0) return err("XML declaration without version", ev.begin);
    return encoding;
}

// Tells whether the text is to be decoded as UTF-8. No declared encoding counts as UTF-8, the XML
// default, and ASCII is a subset of it. Case is ignored by folding ASCII letters only, so "utf-8"
// matches.
bool is_utf8_name(std::string_view enc) {
    std::string e;
    for (char c : enc) e.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return e.empty() || e == "UTF-8" || e == "UTF8" || e == "US-ASCII" || e == "ASCII";
}

// General entities declared in an internal subset (names only; their values
// are never looked at, let alone expanded).
std::set<std::string, std::less<>> declared_entities(std::string_view doctype) {
    std::set<std::string, std::less<>> names;
    size_t p = 0;
    while (p < doctype.size()) {
        char c = doctype[p];
        // Quoted literals are jumped over whole, so "<!ENTITY" inside an entity value or a system
        // identifier declares nothing. Without a closing quote the scan ends and the names found
        // so far are returned.
        if (c == '"' || c == '\'') {
            size_t close = doctype.find(c, p + 1);
            if (close == std::string_view::npos) break;
            p = close + 1;
            continue;
        }
        // Skipping comments whole keeps commented-out declarations out of the set, and keeps an
        // apostrophe in a comment from being taken for the start of a literal.
        if (doctype.compare(p, 4, "<!--") == 0) {
            size_t close = doctype.find("-->", p + 4);
            if (close == std::string_view::npos) break;
            p = close + 3;
            continue;
        }
        if (doctype.compare(p, 8, "<!ENTITY") == 0) {
            size_t q = p + 8;
            while (q < doctype.size() && is_space(doctype[q])) ++q;
            // A % marks a parameter entity, which an &name; reference cannot reach, so it is not
            // recorded. For <!ENTITY co "x"> q stops at the c and e at the space after the o,
            // giving "co".
            if (q < doctype.size() && doctype[q] != '%') {
                size_t e = q;
                while (e < doctype.size() && !is_space(doctype[e])) ++e;
                names.emplace(doctype.substr(q, e - q));
            }
            // Resuming at the name lets the quote branch step over the entity's value. p has still
            // moved by at least 8, so the loop advances.
            p = q;
            continue;
        }
        ++p;
    }
    return names;
}

// Carries what the prolog told, the encoding and the declared entities, to the checks of later
// tags and references. The methods are const; xml_check_well_formed sets the fields between
// events.
struct Checker {
    std::string_view text;
    bool utf8 = true;
    // The transparent comparator std::less<> allows lookup by string_view without building a
    // string. While the set is empty, only the five predefined names resolve.
    std::set<std::string, std::less<>> entities;

    // Takes the part between & and ; as name, while offset is the place to report. Used both for
    // references in content and for those inside attribute values.
    std::expected<void, XmlError> check_ref(std::string_view name, size_t offset) const {
        if (!name.empty() && name[0] == '#') {
            auto cp = xml_char_ref_value(name);
            // A number that can be read is not enough: &#0; is refused because code point 0 is not
            // an XML character.
            if (!cp || !xml_is_char(*cp)) return err(fmt::format("invalid character reference &{};", name), offset);
            return {};
        }
        // Also refuses the empty name of "&;", since xml_is_name is false for an empty view.
        if (!xml_is_name(name)) return err(fmt::format("malformed reference &{};", name), offset);
        if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos") return {};
        if (entities.contains(name)) return {};
        return err(fmt::format("undeclared entity &{};", name), offset);
    }

    std::expected<void, XmlError> check_tag(const XmlEvent& ev) const {
        if (!xml_is_name(ev.name)) return err(fmt::format("invalid element name {}", ev.name), ev.begin);
        bool first = true;
        size_t prev_end = 0;
        for (const auto& a : ev.attributes()) {
            // Attribute syntax is parsed while iterating, so an error can turn up at any step and
            // is passed on unchanged.
            if (!a) return std::unexpected(a.error());
            // Refuses a="1"b="2", where the second name begins right at the end of the first
            // value's closing quote.
            if (!first && a->name_offset == prev_end)
                return err(fmt::format("attribute {} not separated from the one before", a->name), a->name_offset);
            first = false;
            prev_end = a->value_offset + a->raw_value.size() + 1;
            if (!xml_is_name(a->name)) return err(fmt::format("invalid attribute name {}", a->name), a->name_offset);
            std::string_view v = a->raw_value;
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == '<') return err("'<' in an attribute value", a->value_offset + i);
                if (v[i] == '&') {
                    // In "a&lt;b" the & is at 1 and the ; at 4, so the name is the 2 bytes from 2.
                    // Setting i to 4 lets the loop go on at the b. A '<' between & and ; is still
                    // refused, as it cannot be part of a name.
                    size_t semi = v.find(';', i + 1);
                    if (semi == std::string_view::npos) return err("malformed reference", a->value_offset + i);
                    if (auto r = check_ref(v.substr(i + 1, semi - i - 1), a->value_offset + i); !r) return r;
                    i = semi;
                }
            }
        }
        return {};
    }
};

}  // namespace

// The gaps leave out most control characters, the surrogates 0xD800 to 0xDFFF, and 0xFFFE and
// 0xFFFF.
bool xml_is_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The colon is included, so names with any number of colons pass here; xml_is_qname_lossy is the
// stricter test for that. The breaks at 0xD7, 0xF7 and 0x37E leave out the multiplication sign,
// the division sign and the Greek question mark.
bool xml_is_name_start_char(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Adds what may follow but not begin a name: a1 is a name, 1a is not.
bool xml_is_name_char(char32_t c) {
    return xml_is_name_start_char(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool xml_is_qname_lossy(std::string_view s) {
    // Each part is checked as a name in which invalid UTF-8 stands for U+FFFD
    // (itself a name character), the way readers decode names.
    auto ncname = [](std::string_view part) {
        if (part.empty()) return false;
        size_t pos = 0;
        bool first = true;
        while (pos < part.size()) {
            const auto b = static_cast<unsigned char>(part[pos]);
            char32_t c;
            if (b < 0x80) {
                c = b;
                ++pos;
                // The colon is missing here on purpose of the split below: in "a:b:c" the second
                // part is "b:c", which fails at its colon.
                const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
                if (letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'))) {
                    first = false;
                    continue;
                }
                return false;
            }
            c = base::decode_utf8(part, pos);
            if (first ? !xml_is_name_start_char(c) : !xml_is_name_char(c)) return false;
            first = false;
        }
        return true;
    };
    // Splits at the first colon. An empty part fails, so ":a", "a:" and the empty text are all
    // refused.
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) return ncname(s);
    return ncname(s.substr(0, colon)) && ncname(s.substr(colon + 1));
}

bool xml_is_name(std::string_view s) {
    if (s.empty()) return false;
    size_t pos = 0;
    bool first = true;
    while (pos < s.size()) {
        size_t at = pos;
        char32_t c = base::decode_utf8(s, pos);
        // Same single-byte test as in first_bad_char: a decoding failure ends the name, a real
        // U+FFFD is allowed.
        if (c == 0xFFFD && pos - at == 1) return false;
        if (first ? !xml_is_name_start_char(c) : !xml_is_name_char(c)) return false;
        first = false;
    }
    return true;
}

std::expected<void, XmlError> xml_check_well_formed(std::string_view text) {
    // Looks for the two UTF-16 byte order marks before any parsing, so such input gets a clear
    // message instead of a syntax error.
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return err("UTF-16 text is not supported", 0);
    Checker ck;
    ck.text = text;
    XmlReader reader(text);
    bool root_seen = false;   // a root element started
    bool root_done = false;   // and ended
    bool doctype_seen = false;
    bool anything_before = false;  // any construct before (for the declaration's place)
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(ev.error());
        const XmlEvent& e = *ev;
        // Depth is read after next(), so for text, references and CDATA it tells whether an
        // element is open around them.
        bool in_root = reader.depth() > 0 || (e.kind == XmlEventKind::End && root_seen && !root_done);
        switch (e.kind) {
            case XmlEventKind::Decl: {
                if (anything_before) return err("XML declaration not at the start", e.begin);
                auto enc = check_declaration(e);
                if (!enc) return std::unexpected(enc.error());
                // Must be set before the scan below, which depends on it.
                ck.utf8 = is_utf8_name(*enc);
                if (size_t bad = first_bad_char(text, ck.utf8); bad != std::string_view::npos)
                    return err("invalid character", bad);
                break;
            }
            case XmlEventKind::Start:
            case XmlEventKind::Empty:
                if (root_done) return err("content after the root element", e.begin);
                if (auto r = ck.check_tag(e); !r) return r;
                root_seen = true;
                // An empty-element root is complete at once. The depth test keeps a nested empty
                // element from ending the root.
                if (e.kind == XmlEventKind::Empty && reader.depth() == 0) root_done = true;
                break;
            case XmlEventKind::End:
                if (reader.depth() == 0) root_done = true;
                break;
            case XmlEventKind::Text:
                if (!in_root && !all_space(e.content)) return err("text outside the root element", e.begin);
                // Text content begins at the event's own offset, so adding p points at the first
                // bracket.
                if (auto p = e.content.find("]]>"); p != std::string_view::npos) return err("']]>' in text", e.begin + p);
                break;
            case XmlEventKind::Ref:
                if (!in_root) return err("reference outside the root element", e.begin);
                if (auto r = ck.check_ref(e.name, e.begin); !r) return r;
                break;
            case XmlEventKind::CData:
                if (!in_root) return err("CDATA section outside the root element", e.begin);
                break;
            case XmlEventKind::Comment:
                // A trailing hyphen is tested separately because it would join the closing mark,
                // as in "<!-- a --->".
                if (e.content.find("--") != std::string_view::npos || (!e.content.empty() && e.content.back() == '-'))
                    return err("'--' inside a comment", e.begin);
                break;
            case XmlEventKind::PI: {
                std::string_view t = e.name;
                // Setting bit 0x20 folds ASCII case, so xml, XML and Xml are all refused. The
                // length test lets longer targets such as xml-stylesheet through.
                if (t.size() == 3 && (t[0] | 0x20) == 'x' && (t[1] | 0x20) == 'm' && (t[2] | 0x20) == 'l')
                    return err("reserved processing instruction target", e.begin);
                if (!xml_is_name(t)) return err(fmt::format("invalid processing instruction target {}", t), e.begin);
                break;
            }
            case XmlEventKind::DocType: {
                if (doctype_seen || root_seen) return err("misplaced document type declaration", e.begin);
                // The comparison is case-sensitive, so "<!doctype" is refused.
                if (e.raw.compare(0, 9, "<!DOCTYPE") != 0) return err("malformed document type declaration", e.begin);
                if (e.content.empty() || !is_space(e.content[0])) return err("malformed document type declaration", e.begin);
                size_t q = 0;
                while (q < e.content.size() && is_space(e.content[q])) ++q;
                // The name may run straight into the internal subset, as in "<!DOCTYPE a[", so '['
                // ends it as well as white space.
                size_t r = q;
                while (r < e.content.size() && !is_space(e.content[r]) && e.content[r] != '[') ++r;
                if (!xml_is_name(e.content.substr(q, r - q))) return err("malformed document type declaration", e.begin);
                doctype_seen = true;
                ck.entities = declared_entities(e.content);
                break;
            }
            case XmlEventKind::Eof:
                // The only successful way out of the loop: a root was seen and no element is left
                // open.
                if (!root_seen) return err("no root element", e.begin);
                if (reader.depth() > 0)
                    return err(fmt::format("end of input inside element {}", reader.current_element()), e.begin);
                return {};
        }
        // Without an XML declaration the text is scanned as UTF-8 after its first event. With one,
        // the scan has already run in that case. A fault in the first construct itself is
        // therefore reported before a bad character further on.
        if (!anything_before) {
            anything_before = true;
            if (e.kind != XmlEventKind::Decl) {
                if (size_t bad = first_bad_char(text, true); bad != std::string_view::npos)
                    return err("invalid character", bad);
            }
        }
    }
}

}  // namespace drel::platform
