/*
 * Builds the document by appending to one string. A start tag is left without its ">" while
 * pending_ is set, so attributes can still be added; each later write first closes it through
 * close_pending, except that end_element turns it into "/>". Names of open elements are stacked in
 * open_ to produce the end tags. Character filtering and escaping run through escape_into, while
 * names and raw bytes are copied as given.
 */
#include "platform/xml_writer.h"

#include <stdexcept>

#include "base/utf.h"

namespace drel::platform {
namespace {

// Appends s with `escape` applied to each ASCII byte it wants changed;
// drops characters XML cannot carry (or writes U+FFFD for them when
// `replace` is set) and repairs invalid UTF-8.
template <typename Escape>
void escape_into(std::string_view s, std::string& out, Escape escape, bool replace = false) {
    out.reserve(out.size() + s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        auto b = static_cast<uint8_t>(s[pos]);
        if (b < 0x80) {
            ++pos;
            // escape returns true once it has written a replacement, and false to leave the byte
            // to the rules below. It runs first, so carriage return can become a reference.
            if (escape(static_cast<char>(b), out)) continue;
            if (b < 0x20 && b != 0x9 && b != 0xA && b != 0xD) {
                if (replace) base::append_utf8(out, 0xFFFD);
                continue;
            }
            out.push_back(static_cast<char>(b));
            continue;
        }
        size_t at = pos;
        char32_t c = base::decode_utf8(s, pos);
        // A failed decode consumes one byte, so each such byte gives one U+FFFD. A real U+FFFD
        // spans three bytes and is copied by the last branch.
        if (c == 0xFFFD && pos - at == 1) {
            base::append_utf8(out, 0xFFFD);
        } else if (c == 0xFFFE || c == 0xFFFF) {
            // not an XML character
            if (replace) base::append_utf8(out, 0xFFFD);
        } else {
            out.append(s.substr(at, pos - at));
        }
    }
}

}  // namespace

// Escaping '>' keeps "]]>" from appearing in text. Carriage return is written as a reference
// because a parser would otherwise normalise it to a line feed.
void xml_escape_text(std::string_view text, std::string& out) {
    escape_into(text, out, [](char c, std::string& o) {
        switch (c) {
            case '&': o += "&amp;"; return true;
            case '<': o += "&lt;"; return true;
            case '>': o += "&gt;"; return true;
            case '\r': o += "&#13;"; return true;
            default: return false;
        }
    });
}

void xml_escape_attr(std::string_view text, std::string& out) {
    escape_into(text, out, [](char c, std::string& o) {
        switch (c) {
            case '&': o += "&amp;"; return true;
            case '<': o += "&lt;"; return true;
            case '>': o += "&gt;"; return true;
            case '"': o += "&quot;"; return true;
            case '\t': o += "&#9;"; return true;
            case '\n': o += "&#10;"; return true;
            case '\r': o += "&#13;"; return true;
            default: return false;
        }
    });
}

// Minimal goes to the two-argument form. The other profile passes true for replace, so "a", 0x01,
// "b" gives "a", U+FFFD, "b" where Minimal gives "ab".
void xml_escape_text(std::string_view text, std::string& out, XmlEscaping escaping) {
    if (escaping == XmlEscaping::Minimal) return xml_escape_text(text, out);
    escape_into(
        text, out,
        [](char c, std::string& o) {
            switch (c) {
                case '&': o += "&amp;"; return true;
                case '<': o += "&lt;"; return true;
                case '>': o += "&gt;"; return true;
                case '"': o += "&quot;"; return true;
                case '\'': o += "&apos;"; return true;
                case '\r': o += "&#13;"; return true;
                default: return false;
            }
        },
        true);
}

void xml_escape_attr(std::string_view text, std::string& out, XmlEscaping escaping) {
    if (escaping == XmlEscaping::Minimal) return xml_escape_attr(text, out);
    escape_into(
        text, out,
        [](char c, std::string& o) {
            switch (c) {
                case '&': o += "&amp;"; return true;
                case '<': o += "&lt;"; return true;
                case '>': o += "&gt;"; return true;
                case '"': o += "&quot;"; return true;
                case '\'': o += "&apos;"; return true;
                case '\t': o += "&#9;"; return true;
                case '\n': o += "&#10;"; return true;
                case '\r': o += "&#13;"; return true;
                default: return false;
            }
        },
        true);
}

// Values are escaped with the minimal form whatever the writer's profile. An empty encoding or
// standalone leaves that part out. Nothing here checks the position, so the caller must write it
// first.
void XmlWriter::declaration(std::string_view version, std::string_view encoding, std::string_view standalone) {
    close_pending();
    out_ += "<?xml version=\"";
    xml_escape_attr(version, out_);
    out_ += '"';
    if (!encoding.empty()) {
        out_ += " encoding=\"";
        xml_escape_attr(encoding, out_);
        out_ += '"';
    }
    if (!standalone.empty()) {
        out_ += " standalone=\"";
        xml_escape_attr(standalone, out_);
        out_ += '"';
    }
    out_ += "?>";
}

void XmlWriter::close_pending() {
    if (pending_) {
        out_ += '>';
        pending_ = false;
    }
}

// The name is copied into open_, so the caller's view need not outlive the call. It is written
// unescaped and must already be a valid name.
void XmlWriter::start_element(std::string_view name) {
    close_pending();
    out_ += '<';
    out_ += name;
    open_.emplace_back(name);
    pending_ = true;
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
    // Checked before anything is appended, so a throw leaves the output unchanged.
    if (!pending_) throw std::logic_error("XmlWriter: attribute outside a start tag");
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    xml_escape_attr(value, out_, escaping_);
    out_ += '"';
}

// The value goes between double quotes untouched, so it must contain no bare '"', '<' or '&'.
void XmlWriter::attribute_raw(std::string_view name, std::string_view escaped_value) {
    if (!pending_) throw std::logic_error("XmlWriter: attribute outside a start tag");
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += escaped_value;
    out_ += '"';
}

void XmlWriter::end_element() {
    if (open_.empty()) throw std::logic_error("XmlWriter: end_element with no open element");
    // Still pending means nothing has followed the start tag, so "/>" can end it. Empty text
    // already counts as content: text("") gives <a></a>.
    if (pending_) {
        out_ += "/>";
        pending_ = false;
    } else {
        out_ += "</";
        out_ += open_.back();
        out_ += '>';
    }
    open_.pop_back();
}

void XmlWriter::empty_element(std::string_view name) {
    start_element(name);
    end_element();
}

void XmlWriter::text(std::string_view text) {
    close_pending();
    xml_escape_text(text, out_, escaping_);
}

void XmlWriter::cdata(std::string_view text) {
    close_pending();
    std::string body;
    // Filtering comes before the search for "]]>", since dropping a control character between "]]"
    // and ">" would create one. Unusable characters are dropped here under either profile.
    escape_into(text, body, [](char, std::string&) { return false; });
    out_ += "<![CDATA[";
    size_t pos = 0;
    while (true) {
        size_t cut = body.find("]]>", pos);
        if (cut == std::string::npos) break;
        // Cuts after the two brackets, so neither section holds the full mark. For "a]]>b" cut is
        // 1: "a]]" ends the first section and ">b" starts the next.
        out_.append(body, pos, cut + 2 - pos);
        out_ += "]]><![CDATA[";
        pos = cut + 2;
    }
    out_.append(body, pos);
    out_ += "]]>";
}

void XmlWriter::comment(std::string_view text) {
    close_pending();
    out_ += "<!--";
    std::string body;
    escape_into(text, body, [](char, std::string&) { return false; });
    for (size_t i = 0; i < body.size(); ++i) {
        out_ += body[i];
        // A space goes after a hyphen that is followed by another or is last, so "a--b" becomes
        // "a- -b" and "a-" becomes "a- ", which cannot merge with the closing "-->".
        if (body[i] == '-' && (i + 1 == body.size() || body[i + 1] == '-')) out_ += ' ';
    }
    out_ += "-->";
}

void XmlWriter::processing_instruction(std::string_view target, std::string_view data) {
    close_pending();
    out_ += "<?";
    out_ += target;
    if (!data.empty()) {
        out_ += ' ';
        std::string body;
        // Filtered first for the same reason as in cdata: a dropped character could bring "?" and
        // ">" together. Each "?>" then becomes "? >", which no longer matches at pos, so the
        // search moves on.
        escape_into(data, body, [](char, std::string&) { return false; });
        size_t pos = 0;
        while ((pos = body.find("?>", pos)) != std::string::npos) body.replace(pos, 2, "? >");
        out_ += body;
    }
    out_ += "?>";
}

void XmlWriter::close_start_tag() { close_pending(); }

// open_ is not touched, so elements opened inside these bytes must also be closed by raw bytes.
// Even an empty view closes a pending start tag.
void XmlWriter::raw(std::string_view bytes) {
    close_pending();
    out_ += bytes;
}

}  // namespace drel::platform
