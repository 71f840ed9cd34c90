/*
 * Reads XML as a stream of events that are views into the input, without building a tree.
 * XmlReader::next looks at the current byte, hands over to one read function and moves pos_ past
 * what it read; fail also moves it, so a caller can go on after an error. Open element names are
 * kept on a stack, which gives the depth. XmlNsReader wraps the reader and keeps an
 * XmlNamespaceScope level with that depth, pushing at each start tag and popping at the following
 * call. Attributes are split only when iterated, and references in values are replaced only on
 * request.
 */
#include "platform/xml_reader.h"

#include "base/ascii.h"
#include <cstring>

#include <fmt/format.h>

#include "base/utf.h"
#include "platform/xml_wellformed.h"

namespace drel::platform {
namespace {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The first test keeps s.size() - pos from wrapping when pos lies past the end.
inline bool starts_with_at(std::string_view s, size_t pos, std::string_view what) {
    return pos <= s.size() && s.size() - pos >= what.size() && s.compare(pos, what.size(), what) == 0;
}

// Offset of `what` in s at or after pos, or npos.
inline size_t find_from(std::string_view s, std::string_view what, size_t pos) {
    return pos > s.size() ? std::string_view::npos : s.find(what, pos);
}

// A reference name (between '&' and ';') has the shape of one.
bool reference_shape_ok(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] != '#') return true;
    if (name.size() >= 2 && name[1] == 'x') {
        if (name.size() == 2) return false;
        for (size_t i = 2; i < name.size(); ++i)
            if (!is_hex(name[i])) return false;
        return true;
    }
    if (name.size() == 1) return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (!is_digit(name[i])) return false;
    return true;
}

// A namespace name holds no character XML does not allow (controls other
// than TAB, LF and CR, U+FFFE, U+FFFF); invalid UTF-8 is left to the caller.
bool uri_chars_ok(std::string_view uri) {
    for (size_t i = 0; i < uri.size(); ++i) {
        const auto b = static_cast<unsigned char>(uri[i]);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
        // U+FFFE and U+FFFF are the bytes EF BF BE and EF BF BF in UTF-8.
        if (b == 0xEF && i + 2 < uri.size() && static_cast<unsigned char>(uri[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(uri[i + 2]) == 0xBE || static_cast<unsigned char>(uri[i + 2]) == 0xBF))
            return false;
    }
    return true;
}

}  // namespace

std::string XmlError::to_string() const { return fmt::format("{} at byte {}", message, offset); }

// Splits at the first colon, as xml_local_name does: "a:b:c" has the prefix "a" and the local name
// "b:c". A name without a colon has an empty prefix.
std::string_view xml_prefix(std::string_view qname) {
    size_t c = qname.find(':');
    return c == std::string_view::npos ? std::string_view{} : qname.substr(0, c);
}

std::string_view xml_local_name(std::string_view qname) {
    size_t c = qname.find(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

// Takes the name without '&' and ';', so "#x41" gives 4 * 16 + 1 = 65, the letter A.
std::optional<char32_t> xml_char_ref_value(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    uint32_t base = 10;
    size_t i = 1;
    if (name[1] == 'x') {
        base = 16;
        i = 2;
        if (name.size() == 2) return std::nullopt;
    }
    uint64_t v = 0;
    for (; i < name.size(); ++i) {
        char c = name[i];
        uint32_t d;
        if (is_digit(c)) d = static_cast<uint32_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        v = v * base + d;
        // Tested after every digit, so v stays small and a reference with any number of digits
        // cannot overflow it.
        if (v > 0x10FFFF) return std::nullopt;
    }
    // Surrogates are not characters and have no valid UTF-8 form.
    if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
    return static_cast<char32_t>(v);
}

// Appends the replacement for a character reference or one of XML's five predefined entities. On
// false, out is unchanged.
bool xml_append_reference(std::string_view name, std::string& out) {
    if (!name.empty() && name[0] == '#') {
        auto cp = xml_char_ref_value(name);
        if (!cp) return false;
        base::append_utf8(out, *cp);
        return true;
    }
    if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "amp") out.push_back('&');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    else return false;
    return true;
}

// Replaced text is not scanned again, so "&amp;lt;" becomes "&lt;" and not '<'. Error offsets
// count from the start of s and point at the '&'.
std::expected<std::string, XmlError> xml_unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        size_t amp = s.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(s.substr(pos));
            break;
        }
        out.append(s.substr(pos, amp - pos));
        size_t semi = amp + 1;
        while (semi < s.size() && s[semi] != ';' && s[semi] != '&' && s[semi] != '<' && !is_space(s[semi])) ++semi;
        // The scan for ';' also stops at white space, '&' and '<', so a bare '&' is reported at
        // once instead of taking in text up to some later semicolon. An empty name, "&;", fails
        // too, which makes name[0] below valid.
        if (semi >= s.size() || s[semi] != ';' || semi == amp + 1)
            return std::unexpected(XmlError{"malformed reference", amp});
        std::string_view name = s.substr(amp + 1, semi - amp - 1);
        if (!xml_append_reference(name, out)) {
            if (name[0] == '#') return std::unexpected(XmlError{fmt::format("invalid character reference &{};", name), amp});
            return std::unexpected(XmlError{fmt::format("unknown entity &{};", name), amp});
        }
        pos = semi + 1;
    }
    return out;
}

std::expected<std::string, XmlError> XmlAttr::value() const {
    auto v = xml_unescape(raw_value);
    if (!v) {
        XmlError e = std::move(v.error());
        // xml_unescape counts from the start of the value; adding value_offset turns this into an
        // offset in the whole input.
        e.offset += value_offset;
        return std::unexpected(std::move(e));
    }
    return v;
}

std::optional<std::string> XmlEvent::resolve_reference() const {
    std::string out;
    // An entity that is not predefined gives nullopt, as does an event of another kind.
    if (kind != XmlEventKind::Ref || !xml_append_reference(name, out)) return std::nullopt;
    return out;
}

// ---------------------------------------------------------------------------
// Attributes

XmlAttributes::Iterator::Iterator(const XmlAttributes* owner) : owner_(owner), done_(false) { advance(); }

// Records the name if it is new. The first names go into the inline array and the set is used only
// once that is full, so an ordinary tag costs a short linear search. The set is asked only when
// the count shows that it holds something.
bool XmlAttributes::Iterator::seen_before(std::string_view name) {
    for (size_t i = 0; i < seen_count_ && i < std::size(seen_inline_); ++i)
        if (seen_inline_[i] == name) return true;
    if (seen_count_ > std::size(seen_inline_) && seen_more_.contains(name)) return true;
    if (seen_count_ < std::size(seen_inline_)) seen_inline_[seen_count_] = name;
    else seen_more_.insert(name);
    ++seen_count_;
    return false;
}

std::optional<XmlAttr> XmlAttributes::find(std::string_view name) const {
    for (const auto& a : *this)
        if (a && a->name == name) return *a;
    return std::nullopt;
}

// Leaves either an attribute or an error in current_, or sets done_. An error does not end the
// iteration: every path moves pos_ forward, so the next call takes up what follows.
void XmlAttributes::Iterator::advance() {
    const std::string_view s = owner_->area_;
    const size_t base_off = owner_->area_offset_;
    size_t& p = pos_;
    while (p < s.size() && is_space(s[p])) ++p;
    if (p >= s.size()) {
        done_ = true;
        return;
    }
    auto error = [&](std::string msg, size_t at) { current_ = std::unexpected(XmlError{std::move(msg), base_off + at}); };
    // Skips a malformed stretch up to the next white space outside quotes.
    auto skip_bad = [&] {
        size_t start = p;
        while (p < s.size() && !is_space(s[p])) {
            if (s[p] == '"' || s[p] == '\'') {
                size_t close = s.find(s[p], p + 1);
                p = close == std::string_view::npos ? s.size() : close + 1;
            } else {
                ++p;
            }
        }
        // Guarantees progress when p already stands on white space or at the end; pos_ may then
        // pass the end, which the test at the top of advance accepts.
        if (p == start) ++p;
    };
    size_t name_start = p;
    while (p < s.size() && !is_space(s[p]) && s[p] != '=' && s[p] != '"' && s[p] != '\'') ++p;
    if (p == name_start) {
        error("attribute without a name", name_start);
        skip_bad();
        return;
    }
    std::string_view name = s.substr(name_start, p - name_start);
    while (p < s.size() && is_space(s[p])) ++p;
    if (p >= s.size() || s[p] != '=') {
        error(fmt::format("attribute {} has no value", name), name_start);
        // p already stands behind the name and its white space, so in `a b="1"` the error is for
        // a, and b is read next.
        return;
    }
    ++p;
    while (p < s.size() && is_space(s[p])) ++p;
    if (p >= s.size() || (s[p] != '"' && s[p] != '\'')) {
        error(fmt::format("value of attribute {} is not quoted", name), name_start);
        skip_bad();
        return;
    }
    char quote = s[p];
    size_t close = s.find(quote, p + 1);
    if (close == std::string_view::npos) {
        error(fmt::format("value of attribute {} is not closed", name), name_start);
        // Without a closing quote no later boundary can be told, so the rest of the tag is given
        // up.
        p = s.size();
        return;
    }
    XmlAttr a;
    a.name = name;
    a.raw_value = s.substr(p + 1, close - p - 1);
    a.name_offset = base_off + name_start;
    a.value_offset = base_off + p + 1;
    a.quote = quote;
    // Moved on before the duplicate check, so that a duplicate is reported once and the iteration
    // continues behind it.
    p = close + 1;
    if (owner_->check_duplicates_ && seen_before(name)) {
        error(fmt::format("duplicate attribute {}", name), name_start);
        return;
    }
    current_ = a;
}

// ---------------------------------------------------------------------------
// Reader

XmlReader::XmlReader(std::string_view input, XmlReaderOptions options) : in_(input), opt_(options) {
    // The three-byte UTF-8 mark is skipped but still counted: offsets in events and errors refer
    // to the input as given.
    if (starts_with_at(in_, 0, "\xEF\xBB\xBF")) {
        pos_ = 3;
        bom_ = true;
    }
}

XmlEvent XmlReader::make(XmlEventKind kind, size_t begin, size_t end) const {
    XmlEvent e;
    e.kind = kind;
    e.begin = begin;
    e.end = end;
    e.raw = in_.substr(begin, end - begin);
    // Carried along in the event, whose attributes are iterated later and without the reader at
    // hand.
    e.check_duplicates = opt_.check_duplicate_attributes;
    return e;
}

// `resume` is where reading goes on, normally behind the broken construct. The callers have not
// moved pos_ yet, so it still marks the construct's start.
std::expected<XmlEvent, XmlError> XmlReader::fail(std::string message, size_t offset, size_t resume) {
    // Every error moves the reader forward.
    pos_ = resume > pos_ ? resume : pos_ + 1;
    if (pos_ > in_.size()) pos_ = in_.size();
    return std::unexpected(XmlError{std::move(message), offset});
}

std::expected<XmlEvent, XmlError> XmlReader::next() {
    // The position stays at the end, so each further call gives Eof again.
    if (pos_ >= in_.size()) return make(XmlEventKind::Eof, in_.size(), in_.size());
    char c = in_[pos_];
    if (c == '<') return read_markup();
    // Without references_as_events, an '&' falls through to read_text and stays unreplaced inside
    // the text.
    if (c == '&' && opt_.references_as_events) return read_reference();
    return read_text();
}

std::expected<XmlEvent, XmlError> XmlReader::read_text() {
    size_t begin = pos_;
    const char* base = in_.data();
    size_t n = in_.size();
    const void* lt = std::memchr(base + begin, '<', n - begin);
    size_t end = lt ? static_cast<size_t>(static_cast<const char*>(lt) - base) : n;
    // Text is cut at '&' in this mode, so "a&lt;b" comes as Text, Ref, Text. next has already sent
    // a leading '&' elsewhere, so the piece is never empty.
    if (opt_.references_as_events) {
        const void* amp = std::memchr(base + begin, '&', end - begin);
        if (amp) end = static_cast<size_t>(static_cast<const char*>(amp) - base);
    }
    pos_ = end;
    XmlEvent e = make(XmlEventKind::Text, begin, end);
    e.content = e.raw;
    e.content_offset = begin;
    return e;
}

std::expected<XmlEvent, XmlError> XmlReader::read_reference() {
    size_t begin = pos_;
    size_t p = begin + 1;
    while (p < in_.size() && in_[p] != ';' && in_[p] != '<' && in_[p] != '&' && !is_space(in_[p])) ++p;
    // Resumes right behind the '&', so the characters after it are still delivered as text.
    if (p >= in_.size() || in_[p] != ';') return fail("malformed reference: '&' without ';'", begin, begin + 1);
    std::string_view name = in_.substr(begin + 1, p - begin - 1);
    if (opt_.check_reference_shape && !reference_shape_ok(name)) return fail(fmt::format("malformed reference &{};", name), begin, p + 1);
    // An unknown entity is no error here; the event carries its name, and resolve_reference tells
    // whether it has a value.
    pos_ = p + 1;
    XmlEvent e = make(XmlEventKind::Ref, begin, pos_);
    e.name = name;
    e.content = name;
    e.content_offset = begin + 1;
    return e;
}

std::expected<XmlEvent, XmlError> XmlReader::read_markup() {
    size_t begin = pos_;
    if (begin + 1 >= in_.size()) return fail("unexpected end of input after '<'", begin, in_.size());
    switch (in_[begin + 1]) {
        case '/': return read_end_tag(begin);
        case '!': return read_bang(begin);
        case '?': return read_pi(begin);
        default: return read_tag(begin);
    }
}

// Finds the closing '>' first, then splits the name from the rest. The rest becomes the event's
// content and is not checked as attributes here.
std::expected<XmlEvent, XmlError> XmlReader::read_tag(size_t begin) {
    const size_t n = in_.size();
    size_t p = begin + 1;
    char quote = 0;
    for (; p < n; ++p) {
        char c = in_[p];
        // Inside quotes '>' and '<' are plain characters, so in <a t="x>y"> the tag ends at the
        // last '>'. A quote left open runs to the end of the input.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        } else if (c == '<') {
            // Resumes at the inner '<', so the tag that begins there is still read.
            return fail("malformed tag: '<' inside a tag", begin, p);
        }
    }
    if (p >= n) return fail("unexpected end of input inside a tag", begin, n);
    const size_t gt = p;
    // The length test keeps "<>" from looking at the '<' itself.
    bool empty = gt > begin + 1 && in_[gt - 1] == '/';
    size_t body_end = empty ? gt - 1 : gt;
    size_t q = begin + 1;
    while (q < body_end && !is_space(in_[q]) && in_[q] != '/') ++q;
    if (q == begin + 1) return fail("malformed tag: missing element name", begin, gt + 1);
    std::string_view name = in_.substr(begin + 1, q - begin - 1);
    if (!empty) {
        // Elements beyond the limit are counted in overflow_ and not put on the stack, so that
        // their end tags can be told apart. With a limit of 2, the c in <a><b><c></c></b></a>
        // fails and makes the count 1, </c> takes it back to 0, and </b> closes b as usual. Empty
        // elements open nothing and are not limited.
        if (open_.size() >= opt_.max_depth || overflow_ > 0) {
            ++overflow_;
            return fail(fmt::format("elements nested deeper than {} levels", opt_.max_depth), begin, gt + 1);
        }
        open_.push_back(name);
    }
    pos_ = gt + 1;
    XmlEvent e = make(empty ? XmlEventKind::Empty : XmlEventKind::Start, begin, pos_);
    e.name = name;
    e.content = in_.substr(q, body_end - q);
    e.content_offset = q;
    return e;
}

std::expected<XmlEvent, XmlError> XmlReader::read_end_tag(size_t begin) {
    const size_t n = in_.size();
    size_t p = begin + 2;
    while (p < n && in_[p] != '>' && in_[p] != '<') ++p;
    if (p >= n) return fail("unexpected end of input inside an end tag", begin, n);
    // As in read_tag, the tag beginning at the '<' is kept for the next call.
    if (in_[p] == '<') return fail("malformed end tag: '<' inside a tag", begin, p);
    const size_t gt = p;
    size_t q = begin + 2;
    while (q < gt && !is_space(in_[q])) ++q;
    std::string_view name = in_.substr(begin + 2, q - begin - 2);
    if (name.empty()) return fail("malformed end tag: missing element name", begin, gt + 1);
    size_t r = q;
    while (r < gt && is_space(in_[r])) ++r;
    // This end tag belongs to a start tag that was never put on the stack, so it must not pop
    // open_.
    if (overflow_ > 0) {
        --overflow_;
        return fail("end tag of an element nested too deep", begin, gt + 1);
    }
    if (open_.empty()) return fail(fmt::format("unmatched end tag </{}>", name), begin, gt + 1);
    std::string_view open = open_.back();
    // Popped ahead of the checks: a misspelt or mismatched end tag still closes the innermost
    // element, so depth falls even when an error is returned. XmlNsReader::next relies on that.
    open_.pop_back();
    // Only white space may stand between the name and '>'.
    if (r != gt) return fail(fmt::format("malformed end tag </{}>", name), begin, gt + 1);
    // Names are compared whole, prefix included. With the check off, an end tag closes the
    // innermost element whatever it is called.
    if (opt_.check_end_names && open != name)
        return fail(fmt::format("mismatched end tag: expected </{}>, found </{}>", open, name), begin, gt + 1);
    pos_ = gt + 1;
    XmlEvent e = make(XmlEventKind::End, begin, pos_);
    e.name = name;
    return e;
}

std::expected<XmlEvent, XmlError> XmlReader::read_bang(size_t begin) {
    const size_t n = in_.size();
    if (starts_with_at(in_, begin, "<!--")) {
        // Searches behind the whole opening mark, so the dashes of "<!-->" cannot also serve as
        // its end.
        size_t close = find_from(in_, "-->", begin + 4);
        if (close == std::string_view::npos) return fail("unexpected end of input inside a comment", begin, n);
        pos_ = close + 3;
        XmlEvent e = make(XmlEventKind::Comment, begin, pos_);
        e.content = in_.substr(begin + 4, close - begin - 4);
        e.content_offset = begin + 4;
        return e;
    }
    // The content is raw text: an '&' in it is not a reference and makes no Ref event.
    if (starts_with_at(in_, begin, "<![CDATA[")) {
        size_t close = find_from(in_, "]]>", begin + 9);
        if (close == std::string_view::npos) return fail("unexpected end of input inside a CDATA section", begin, n);
        pos_ = close + 3;
        XmlEvent e = make(XmlEventKind::CData, begin, pos_);
        e.content = in_.substr(begin + 9, close - begin - 9);
        e.content_offset = begin + 9;
        return e;
    }
    if (begin + 9 <= n && base::ascii_iequals(in_.substr(begin, 9), "<!DOCTYPE")) return read_doctype(begin);
    // Unknown markup is skipped up to the next '>', or to the end of the input if there is none.
    size_t gt = in_.find('>', begin + 2);
    return fail("malformed markup after '<!'", begin, gt == std::string_view::npos ? n : gt + 1);
}

std::expected<XmlEvent, XmlError> XmlReader::read_doctype(size_t begin) {
    // The declaration is passed over as a whole: quoted literals, comments and
    // processing instructions of an internal subset may hold '>' or brackets.
    // Nothing inside is interpreted.
    const size_t n = in_.size();
    size_t p = begin + 9;
    int depth = 0;
    while (p < n) {
        char c = in_[p];
        // Literals are jumped at any depth, so the '>' in [<!ENTITY b ">">] does not count.
        if (c == '"' || c == '\'') {
            size_t close = in_.find(c, p + 1);
            if (close == std::string_view::npos) break;
            p = close + 1;
            continue;
        }
        // Comments are taken out whole, since an apostrophe in one, as in "don't", would otherwise
        // open a literal.
        if (depth > 0 && c == '<' && starts_with_at(in_, p, "<!--")) {
            size_t close = find_from(in_, "-->", p + 4);
            if (close == std::string_view::npos) break;
            p = close + 3;
            continue;
        }
        if (depth > 0 && c == '<' && starts_with_at(in_, p, "<?")) {
            size_t close = find_from(in_, "?>", p + 2);
            if (close == std::string_view::npos) break;
            p = close + 2;
            continue;
        }
        // The '>' of a declaration inside the brackets is met at depth 1 and passed over; only one
        // at depth 0 ends the DOCTYPE.
        if (c == '[') ++depth;
        else if (c == ']' && depth > 0) --depth;
        else if (c == '>' && depth == 0) {
            pos_ = p + 1;
            XmlEvent e = make(XmlEventKind::DocType, begin, pos_);
            e.content = in_.substr(begin + 9, p - begin - 9);
            e.content_offset = begin + 9;
            return e;
        }
        ++p;
    }
    return fail("unexpected end of input inside a document type declaration", begin, n);
}

std::expected<XmlEvent, XmlError> XmlReader::read_pi(size_t begin) {
    const size_t n = in_.size();
    size_t close = find_from(in_, "?>", begin + 2);
    if (close == std::string_view::npos) return fail("unexpected end of input inside a processing instruction", begin, n);
    size_t q = begin + 2;
    while (q < close && !is_space(in_[q])) ++q;
    std::string_view target = in_.substr(begin + 2, q - begin - 2);
    if (target.empty()) return fail("malformed processing instruction: missing target", begin, close + 2);
    size_t r = q;
    while (r < close && is_space(in_[r])) ++r;
    pos_ = close + 2;
    // Only the exact lower-case target makes a Decl; "xml-stylesheet" is an ordinary PI.
    XmlEvent e = make(target == "xml" ? XmlEventKind::Decl : XmlEventKind::PI, begin, pos_);
    e.name = target;
    e.content = in_.substr(r, close - r);
    e.content_offset = r;
    return e;
}

// ---------------------------------------------------------------------------
// Namespaces

XmlNamespaceScope::XmlNamespaceScope(Options options) : opt_(options) {
    // The xml prefix is bound from the outset at index 0. Every level starts at index 1 or later,
    // so pop never removes it.
    bindings_.push_back(XmlNsBinding{"xml", kXmlNamespaceUri, 0});
    latest_.emplace("xml", 0);
}

// latest_ maps a prefix to the index of its innermost binding, and each binding remembers the
// index it hides. Lookup therefore needs no walk through the levels, and pop can restore the outer
// one. Indexes stay valid when bindings_ grows, which pointers would not.
void XmlNamespaceScope::add(std::string_view prefix, std::string_view uri, uint32_t level) {
    const auto index = static_cast<uint32_t>(bindings_.size());
    XmlNsBinding b{prefix, uri, level};
    auto [it, inserted] = latest_.try_emplace(prefix, index);
    if (!inserted) {
        b.shadowed = it->second;
        it->second = index;
    }
    bindings_.push_back(b);
}

std::expected<void, XmlError> XmlNamespaceScope::push(const XmlEvent& tag) {
    // The level is recorded before anything can fail, so a push that returns an error still needs
    // its pop. It holds the sizes to go back to.
    levels_.push_back(Level{static_cast<uint32_t>(bindings_.size()), static_cast<uint32_t>(owned_count_)});
    const auto level = static_cast<uint32_t>(levels_.size());
    std::string_view area = tag.content;
    // Most tags declare nothing: skip the attribute scan unless "xmlns" is there.
    if (area.size() < 5 || area.find("xmlns") == std::string_view::npos) return {};
    std::optional<XmlError> first_error;
    auto note = [&](std::string msg, size_t at) {
        if (!first_error) first_error = XmlError{std::move(msg), at};
    };
    // Duplicates and malformed attributes are not reported here, where only declarations matter;
    // check_strict_tag reports them for the strict profile.
    XmlAttributes attrs(area, tag.content_offset, /*check_duplicates=*/false);
    for (const auto& a : attrs) {
        if (!a) continue;
        std::string_view name = a->name;
        std::string_view prefix;
        if (name == "xmlns") {
            prefix = {};
        } else if (name.size() > 6 && name.starts_with("xmlns:")) {
            prefix = name.substr(6);
        } else {
            continue;
        }
        std::string_view uri = a->raw_value;
        // Most names need no change and stay views into the input; only these characters force a
        // copy.
        if (uri.find_first_of("&\t\n\r") != std::string_view::npos) {
            // The value as any attribute value reads: literal white space
            // normalised to spaces (CR LF as one), references replaced.
            std::string spaced;
            spaced.reserve(uri.size());
            for (size_t i = 0; i < uri.size(); ++i) {
                char c = uri[i];
                // The CR of a CR LF pair is dropped and the LF becomes the space. This runs before
                // references are replaced, so a line feed written as &#10; survives.
                if (c == '\r' && i + 1 < uri.size() && uri[i + 1] == '\n') continue;
                spaced.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
            }
            auto v = xml_unescape(spaced);
            if (!v) {
                note(fmt::format("namespace declaration {}: {}", name, v.error().message), a->value_offset);
                continue;
            }
            // Slots at or above owned_count_ are left from popped levels and are used again. A
            // binding holds only a view of its string, so a slot may be overwritten only after pop
            // has removed that binding.
            if (owned_count_ < owned_.size()) owned_[owned_count_] = std::move(*v);
            else owned_.push_back(std::move(*v));
            uri = owned_[owned_count_++];
        }
        if (!uri_chars_ok(uri)) {
            note(fmt::format("{} declares a namespace name with a character XML does not allow", name),
                 a->value_offset);
            continue;
        }
        if (prefix == "xmlns") {
            note("the prefix xmlns cannot be declared", a->name_offset);
            continue;
        }
        if (!prefix.empty() && (prefix.find(':') != std::string_view::npos || !xml_is_qname_lossy(prefix))) {
            note(fmt::format("{} declares a prefix that is not a name", name), a->name_offset);
            continue;
        }
        // Works both ways: xml may be bound only to its own namespace, and no other prefix may be
        // bound to that one.
        if (prefix == "xml" ? uri != kXmlNamespaceUri : uri == kXmlNamespaceUri) {
            note(fmt::format("{} binds the reserved prefix or namespace of xml", name), a->name_offset);
            continue;
        }
        if (uri == kXmlnsNamespaceUri) {
            note(fmt::format("{} binds the namespace reserved for xmlns", name), a->name_offset);
            continue;
        }
        // xmlns="" is always allowed and switches the default namespace off; xmlns:p="" passes
        // only when the option permits it.
        if (!prefix.empty() && uri.empty() && !opt_.allow_prefix_undeclaring) {
            note(fmt::format("{} declares an empty namespace name", name), a->name_offset);
            continue;
        }
        add(prefix, uri, level);
    }
    // A rejected declaration is left out, but the others on the tag have been added, so lookups
    // still work for a caller that continues.
    if (first_error) return std::unexpected(std::move(*first_error));
    return {};
}

void XmlNamespaceScope::pop() {
    if (levels_.empty()) return;
    const Level l = levels_.back();
    levels_.pop_back();
    // Goes from the newest binding back, so a prefix declared twice on one tag first returns to
    // the earlier of the two and then to the outer one.
    while (bindings_.size() > l.first_binding) {
        const XmlNsBinding& b = bindings_.back();
        // UINT32_MAX marks a binding that hid nothing; its prefix then disappears from latest_
        // altogether.
        if (b.shadowed != UINT32_MAX) latest_[b.prefix] = b.shadowed;
        else latest_.erase(b.prefix);
        bindings_.pop_back();
    }
    // Only the count goes back; the strings stay allocated for the next push.
    owned_count_ = l.first_owned;
}

const XmlNsBinding* XmlNamespaceScope::find(std::string_view prefix) const {
    auto it = latest_.find(prefix);
    if (it == latest_.end()) return nullptr;
    const XmlNsBinding& b = bindings_[it->second];
    // An empty name is a declaration that switches an outer one off, so it reads as not bound.
    return b.uri.empty() ? nullptr : &b;
}

std::optional<std::string_view> XmlNamespaceScope::resolve_element(std::string_view qname) const {
    size_t c = qname.find(':');
    // An unprefixed name is looked up with the empty prefix, under which push stores the default
    // namespace.
    return resolve(c == std::string_view::npos ? std::string_view{} : qname.substr(0, c));
}

// True when an inner declaration of the same prefix covers this one. The index must lie inside
// bindings_.
bool XmlNamespaceScope::hidden(size_t index) const {
    auto it = latest_.find(bindings_[index].prefix);
    return it == latest_.end() || it->second != index;
}

std::span<const XmlNsBinding> XmlNamespaceScope::innermost_declarations() const {
    if (levels_.empty()) return {};
    // Later bindings are all from the innermost level, so its share runs to the end. The span
    // points into bindings_ and is valid only until the next push or pop.
    return std::span<const XmlNsBinding>(bindings_).subspan(levels_.back().first_binding);
}

XmlReaderOptions XmlNsReader::reader_options(XmlNsProfile profile) {
    XmlReaderOptions o;
    o.references_as_events = true;
    if (profile == XmlNsProfile::Lenient) {
        o.check_end_names = false;
        o.check_duplicate_attributes = false;
        o.check_reference_shape = false;
    } else {
        o.check_end_names = true;
        o.check_duplicate_attributes = true;
        o.check_reference_shape = true;
    }
    return o;
}

XmlNsReader::XmlNsReader(std::string_view input, XmlNsProfile profile)
    : reader_(input, reader_options(profile)),
      scope_(XmlNamespaceScope::Options{.allow_prefix_undeclaring = profile == XmlNsProfile::Lenient}),
      profile_(profile) {}

// Runs after the tag was pushed, so prefixes declared on the tag itself count. The first problem
// found is returned.
std::expected<void, XmlError> XmlNsReader::check_strict_tag(const XmlEvent& e) const {
    std::string_view prefix = e.prefix();
    if (!prefix.empty() && !scope_.find(prefix))
        return std::unexpected(XmlError{fmt::format("undeclared namespace prefix {} on element {}", prefix, e.name),
                                        e.begin + 1});
    for (const auto& a : e.attributes()) {
        if (!a) return std::unexpected(a.error());
        std::string_view ap = a->prefix();
        // xmlns is never in the scope, as push refuses to bind it, so declarations have to be let
        // through by name.
        if (!ap.empty() && ap != "xmlns" && !scope_.find(ap))
            return std::unexpected(
                XmlError{fmt::format("undeclared namespace prefix {} on attribute {}", ap, a->name), a->name_offset});
        // Unescaping can fail only at an '&', so other values are spared the copy.
        if (a->raw_value.find('&') != std::string_view::npos) {
            auto v = a->value();
            if (!v) return std::unexpected(v.error());
        }
    }
    return {};
}

std::expected<XmlEvent, XmlError> XmlNsReader::next() {
    // Levels of elements closed by the previous event (an Empty or End tag,
    // or an end tag that failed after closing its element) go now.
    while (scope_.depth() > reader_.depth()) scope_.pop();
    auto ev = reader_.next();
    // A start tag refused by the reader opened nothing there and pushes nothing here, so both
    // depths still agree.
    if (!ev) return ev;
    if (ev->is_start_or_empty()) {
        auto pushed = scope_.push(*ev);
        // The name is checked only if the declarations were in order, so a namespace error takes
        // precedence. Either way the level stays pushed, matching the element the reader has
        // opened.
        if (pushed && !xml_is_qname_lossy(ev->name))
            pushed = std::unexpected(XmlError{fmt::format("invalid element name {}", ev->name), ev->begin + 1});
        if (!pushed) return std::unexpected(std::move(pushed.error()));
        if (profile_ == XmlNsProfile::Strict) {
            auto ok = check_strict_tag(*ev);
            if (!ok) return std::unexpected(std::move(ok.error()));
        }
    } else if (ev->kind == XmlEventKind::DocType && profile_ == XmlNsProfile::Strict) {
        // The reader has already passed the declaration, so a caller that goes on gets what
        // follows it.
        return std::unexpected(XmlError{"document type declaration not allowed", ev->begin});
    }
    return ev;
}

}  // namespace drel::platform
