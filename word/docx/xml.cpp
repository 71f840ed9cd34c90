/*
 * Parses XML bytes into a tree of elements whose names carry fixed prefixes looked up by namespace
 * URI, whatever prefixes the input used. UTF-16 input with a byte order mark is converted first; a
 * builder then pulls events from the reader, keeps the open elements on a stack and moves each one
 * into its parent as it closes. Inside picture markup the namespace declarations are kept too, so
 * that the markup can be written back. Malformed input and exceeded limits come back as errors.
 * The remaining functions search, edit and collect text from the finished tree.
 */
#include "docx/xml.h"

#include <openssl/evp.h>

#include <cstring>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "base/utf.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"

namespace tressel::docx {
namespace {

using drel::platform::XmlEvent;
using drel::platform::XmlEventKind;
using drel::platform::XmlNsBinding;
using drel::platform::XmlNsProfile;
using drel::platform::XmlNsReader;

// Offset of the first byte that does not begin a valid UTF-8 sequence, and
// what is wrong there; none when the whole text is valid.
struct Utf8Fault {
    size_t offset;
    const char* what;
};

std::optional<Utf8Fault> find_utf8_fault(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // ASCII runs, eight bytes at a time.
        while (i + 8 <= n) {
            // memcpy allows the read at an unaligned position. The mask tests the top bit of each
            // of the eight bytes, so byte order makes no difference; a block with any non-ASCII
            // byte is left to the code below.
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // C0 and C1 are left out because they could only start overlong forms, which is why the
        // overlong test below needs no two-byte case. F5 and above would lie past U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return Utf8Fault{i, "invalid leading byte"};
        }
        if (i + len > n) return Utf8Fault{i, "incomplete sequence at the end"};
        for (size_t k = 1; k < len; ++k) {
            // The offset reported is that of the leading byte, even when a later byte is the bad
            // one.
            if ((p[i + k] & 0xC0) != 0x80) return Utf8Fault{i, "invalid continuation byte"};
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // For example E0 80 80 decodes to 0, which fits in one byte.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return Utf8Fault{i, "overlong sequence"};
        // ED A0 80 decodes to the surrogate D800 and F4 90 80 80 to 0x110000; both have acceptable
        // leading and continuation bytes, so they are caught by value here.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Utf8Fault{i, "not a Unicode scalar value"};
        i += len;
    }
    return std::nullopt;
}

bool valid_utf8(std::string_view s) { return !find_utf8_fault(s); }

std::string lossy(std::string_view s) { return valid_utf8(s) ? std::string(s) : drel::base::utf8_lossy(s); }

// The text a reference stands for: a predefined entity, or a character
// reference to a character XML allows. False for anything else.
bool append_reference(std::string_view name, std::string& out) {
    // The name comes without its ampersand and semicolon. A leading # marks a character reference,
    // which must also name a character XML permits.
    if (!name.empty() && name[0] == '#') {
        auto cp = drel::platform::xml_char_ref_value(name);
        if (!cp || !drel::platform::xml_is_char(*cp)) return false;
        drel::base::append_utf8(out, *cp);
        return true;
    }
    return drel::platform::xml_append_reference(name, out);
}

// Attribute-value normalisation for CDATA attributes: literal TAB, LF and CR
// (CR LF as one) become a space, references are replaced. False when the
// value is not valid UTF-8 or holds a reference that cannot be replaced.
bool normalize_attribute_value(std::string_view raw, std::string& out) {
    // On failure the output may hold part of the value, so a caller must discard it.
    out.clear();
    size_t i = 0;
    const size_t n = raw.size();
    while (i < n) {
        size_t run = i;
        while (run < n) {
            char c = raw[run];
            // Ordinary ASCII is copied as one run. Bytes from 0x80 up stop the run because they
            // have to be validated first.
            if (c == '&' || c == '\t' || c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x80) break;
            ++run;
        }
        out.append(raw.substr(i, run - i));
        i = run;
        if (i >= n) break;
        char c = raw[i];
        // This applies to literal white space; a tab written as a character reference goes through
        // append_reference and stays a tab.
        if (c == '\t' || c == '\n') {
            out.push_back(' ');
            ++i;
        } else if (c == '\r') {
            out.push_back(' ');
            i += (i + 1 < n && raw[i + 1] == '\n') ? 2 : 1;
        } else if (c == '&') {
            size_t semi = raw.find(';', i + 1);
            if (semi == std::string_view::npos) return false;
            if (!append_reference(raw.substr(i + 1, semi - i - 1), out)) return false;
            i = semi + 1;
        } else {
            // Every byte of a multi-byte sequence is 0x80 or above, so taking the whole stretch
            // cannot cut a sequence in two.
            size_t end = i + 1;
            while (end < n && static_cast<unsigned char>(raw[end]) >= 0x80) ++end;
            std::string_view chunk = raw.substr(i, end - i);
            if (!valid_utf8(chunk)) return false;
            out.append(chunk);
            i = end;
        }
    }
    return true;
}

std::string attribute_value(std::string_view raw) {
    std::string out;
    // A value that cannot be normalised is kept as it was written, with its references and line
    // breaks untouched and only bad UTF-8 replaced, so the attribute is not lost.
    if (!normalize_attribute_value(raw, out)) return drel::base::utf8_lossy(raw);
    return out;
}

// Expects names already rewritten to table prefixes, not the prefixes of the input.
bool is_picture_element(std::string_view name) { return name == "a:blip" || name == "pic:spPr" || name == "pic:cNvPr"; }

// Bounds on a Requires value, in tokens and in bytes per token; beyond either, rewrite_requires
// gives up on the whole value.
constexpr size_t kMaxRequiresTokens = 64;
constexpr size_t kMaxRequiresTokenBytes = 128;

// Reads one text and is then spent, since the counters, caches and stack are not reset. The text,
// the extra prefix rows and the notes are held by reference and must outlive it.
class TreeBuilder {
public:
    TreeBuilder(std::string_view text, std::span<const NamespacePrefix> extra, XmlReadNotes* notes)
        : reader_(text, XmlNsProfile::Lenient), extra_(extra), notes_(notes) {
        // start_element refuses to go deeper than the limit, so these three stacks do not
        // reallocate while parsing.
        stack_.reserve(kXmlMaxOpenElements + 1);
        picture_.reserve(kXmlMaxOpenElements + 1);
        written_default_.reserve(kXmlMaxOpenElements + 1);
    }

    std::expected<XmlElement, DocxError> run();

private:
    std::expected<void, DocxError> start_element(const XmlEvent& ev);
    std::expected<void, DocxError> close_innermost();
    // The table prefix of a binding's URI ("" when no table lists it),
    // looked up once per binding.
    std::string_view table_prefix(const XmlNsBinding& b);
    // Names a prefixed or unprefixed name resolved against `b` (null when
    // not bound); in picture scope records the declaration on `bindings`.
    void name_in_namespace(const XmlNsBinding* b, std::string_view local, bool picture_scope,
                           XmlAttributeList& bindings, std::string& out);
    std::string rewrite_requires(std::string_view value) const;
    std::expected<void, DocxError> add_binding(XmlAttributeList& list, std::string name, std::string_view uri,
                                               bool check_limit, bool append);

    XmlNsReader reader_;
    std::span<const NamespacePrefix> extra_;
    XmlReadNotes* notes_;
    // The open elements, outermost first. picture_ and written_default_ run parallel to it: the
    // three are pushed and popped together.
    std::vector<XmlElement> stack_;
    std::vector<uint8_t> picture_;  // per open element: it is a picture element
    // Per open element: written back, a non-empty default namespace is in
    // force there (only recorded picture declarations can make one).
    std::vector<uint8_t> written_default_;
    // The number of set entries in picture_. Above zero, the position is somewhere inside a
    // picture element.
    size_t pictures_open_ = 0;
    uint64_t count_ = 0;
    std::optional<XmlElement> root_;
    // Table prefixes found for bindings, indexed by the binding's tag.
    std::vector<std::string_view> prefixes_;
    // Reused buffers that save allocations. Their content lasts only until the next use, so it has
    // to be copied out before then.
    std::string scratch_;
    std::string value_;
    std::vector<XmlAttribute> attrs_;  // the attributes of the element being read
    // Names of `attrs_`, filled only once an element has many attributes.
    std::unordered_set<std::string> seen_;
    bool attribute_seen(std::string_view name);
};

// Compares directly while fewer than 16 attributes are kept, then switches to a set so that an
// element with thousands of attributes does not cost quadratic time. In set mode a new name is
// recorded by the test itself, so the caller must go on to keep the attribute.
bool TreeBuilder::attribute_seen(std::string_view name) {
    constexpr size_t kLinearScan = 16;
    if (attrs_.size() < kLinearScan) {
        for (const auto& a : attrs_)
            if (a.name == name) return true;
        return false;
    }
    // Runs once per element: the check made with 16 attributes kept loads those names, and later
    // checks add their own.
    if (seen_.empty())
        for (const auto& a : attrs_) seen_.emplace(a.name);
    return !seen_.emplace(name).second;
}

std::string_view TreeBuilder::table_prefix(const XmlNsBinding& b) {
    // A non-negative tag means that this binding was looked up before; it is the index of the
    // answer, which may be an empty prefix.
    if (b.tag >= 0) return prefixes_[static_cast<size_t>(b.tag)];
    std::string_view p;
    // The caller's rows come before the built-in table, so they can override it.
    for (const auto& row : extra_) {
        if (row.uri == b.uri) {
            p = row.prefix;
            break;
        }
    }
    if (p.empty()) p = table_prefix_for_namespace(b.uri);
    b.tag = static_cast<int32_t>(prefixes_.size());
    prefixes_.push_back(p);
    return p;
}

// Records one declaration, replacing bad UTF-8 in the URI. With `append` there is no search for an
// existing entry, so the caller must supply distinct names; otherwise an entry of the same name is
// overwritten.
std::expected<void, DocxError> TreeBuilder::add_binding(XmlAttributeList& list, std::string name,
                                                        std::string_view uri, bool check_limit, bool append) {
    // Refusing at the maximum minus one or more already present plus this one keeps the list
    // within kXmlMaxPictureBindings.
    if (check_limit && (list.size() > kXmlMaxPictureBindings - 1 || uri.size() > kXmlMaxPictureUriBytes))
        return std::unexpected(DocxError::limit_exceeded("too many picture namespace bindings"));
    if (append) list.push_back(XmlAttribute{std::move(name), lossy(uri)});
    else set_xml_attr(list, name, lossy(uri));
    return {};
}

// An unbound name is left as its local part, a listed namespace gives its table prefix, and an
// unlisted one gives a generated prefix in picture scope or "?" elsewhere. The question mark
// cannot occur in an XML name, so such a name matches no real one.
void TreeBuilder::name_in_namespace(const XmlNsBinding* b, std::string_view local, bool picture_scope,
                                    XmlAttributeList& bindings, std::string& out) {
    out.clear();
    if (!b) {
        out.append(local);
        return;
    }
    std::string_view p = table_prefix(*b);
    if (!p.empty()) {
        out.append(p).push_back(':');
        out.append(local);
        if (picture_scope) set_xml_attr(bindings, "xmlns:" + std::string(p), lossy(b->uri));
        return;
    }
    if (picture_scope) {
        out = synthesize_namespace_prefix(lossy(b->uri), local, bindings);
        return;
    }
    out.append("?:").append(local);
}

// The value lists prefixes as the input declared them, and these lose their meaning once names are
// rewritten, so each is translated through its URI. If x is bound to the namespace listed as w14
// and q is unbound, "x q" becomes "w14 ?".
std::string TreeBuilder::rewrite_requires(std::string_view value) const {
    // Tokens are runs of characters other than Unicode white space.
    std::vector<std::string_view> tokens;
    size_t start = std::string_view::npos;
    size_t i = 0;
    while (i < value.size()) {
        const size_t at = i;
        const bool space = drel::base::is_unicode_white_space(drel::base::decode_utf8(value, i));
        if (!space && start == std::string_view::npos) start = at;
        // A token ends at white space or at the end of the value. decode_utf8 has already moved i
        // past the character, so the end is `at` for a space and i for a last character: "a b"
        // yields the ranges 0 to 1 and 2 to 3.
        if ((space || i == value.size()) && start != std::string_view::npos) {
            const size_t end = space ? at : i;
            tokens.push_back(value.substr(start, end - start));
            if (tokens.size() > kMaxRequiresTokens || end - start > kMaxRequiresTokenBytes) return "?";
            start = std::string_view::npos;
        }
    }
    std::string out;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (k) out.push_back(' ');
        std::string_view t = tokens[k];
        size_t colon = t.find(':');
        // A token with a colon is judged by the part before it.
        std::string_view prefix = colon == std::string_view::npos ? t : t.substr(0, colon);
        auto uri = prefix.empty() ? std::nullopt : reader_.scope().resolve(prefix);
        out.append(uri ? prefix_for_namespace(*uri) : std::string_view("?"));
    }
    return out;
}

// Builds one element with rewritten names, then attaches it if it is empty or pushes it if it is
// open. The order matters: picture scope must be known before names are resolved, because
// resolving a name in that scope records declarations.
std::expected<void, DocxError> TreeBuilder::start_element(const XmlEvent& ev) {
    // Counts empty elements as well as open ones, over the whole text.
    if (++count_ > kXmlMaxElements) return std::unexpected(DocxError::limit_exceeded("too many XML elements"));
    const auto& scope = reader_.scope();
    std::string_view qname = ev.name;
    size_t colon = qname.find(':');
    std::string_view prefix = colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
    std::string_view local_raw = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    // An unprefixed element name looks up the empty prefix, which finds the default namespace when
    // one is declared.
    const XmlNsBinding* binding = scope.find(prefix);
    std::string local_fixed;
    std::string_view local = local_raw;
    if (!valid_utf8(local_raw)) {
        local_fixed = drel::base::utf8_lossy(local_raw);
        local = local_fixed;
    }

    // Whether the element is a picture element decides whether bindings are
    // recorded at all, so name it first without recording.
    XmlElement el;
    XmlAttributeList bindings;
    bool picture = false;
    {
        std::string_view p = binding ? table_prefix(*binding) : std::string_view{};
        // The test uses the table prefix, so d:blip counts as a:blip when d is bound to the same
        // namespace.
        if (!p.empty() && (p == "a" || p == "pic")) {
            scratch_.assign(p).push_back(':');
            scratch_.append(local);
            picture = is_picture_element(scratch_);
        }
    }
    const bool picture_scope = picture || pictures_open_ > 0;

    // A picture element records the bindings in force at this point, including those declared on
    // its ancestors, so that its markup can stand alone when the ancestors are not written with
    // it. Hidden bindings are skipped, which the appending form of add_binding relies on for
    // distinct names.
    if (picture) {
        const auto& all = scope.bindings();
        for (size_t i = 0; i < all.size(); ++i) {
            const XmlNsBinding& b = all[i];
            if (b.level == 0 || b.uri.empty() || scope.hidden(i)) continue;
            std::string name = b.prefix.empty() ? std::string("xmlns") : "xmlns:" + lossy(b.prefix);
            if (auto ok = add_binding(bindings, std::move(name), b.uri, true, true); !ok) return ok;
        }
    } else if (picture_scope && ev.content.find("xmlns") != std::string_view::npos) {
        // Deeper inside a picture, only the element's own declarations are added, since the
        // enclosing picture element already carries the outer ones. The text search before this
        // spares most elements the attribute pass.
        for (const auto& a : ev.attributes()) {
            if (!a) continue;
            if (a->name != "xmlns" && !a->name.starts_with("xmlns:")) continue;
            // Unlike an ordinary attribute, a declaration that cannot be normalised is an error,
            // because the names that depend on it could not be resolved.
            if (!normalize_attribute_value(a->raw_value, value_))
                return std::unexpected(DocxError::malformed_xml(fmt::format(
                    "namespace declaration {} cannot be read at byte {}", lossy(a->name), a->value_offset)));
            if (bindings.size() > kXmlMaxPictureBindings - 1 || value_.size() > kXmlMaxPictureUriBytes)
                return std::unexpected(DocxError::limit_exceeded("too many picture namespace bindings"));
            set_xml_attr(bindings, lossy(a->name), value_);
        }
    }

    // Runs after the declarations are gathered, so a table or generated prefix joins the same list
    // and replaces an entry of the same name.
    name_in_namespace(binding, local, picture_scope, bindings, scratch_);
    el.name = scratch_;

    // Compared after rewriting, so any prefix bound to the compatibility namespace is recognised.
    const bool is_choice = el.name == "mc:Choice";
    attrs_.clear();
    for (const auto& a : ev.attributes()) {
        if (!a) continue;  // an attribute that cannot be parsed is skipped
        std::string_view an = a->name;
        if (an == "xmlns" || an.starts_with("xmlns:")) continue;
        // So is one whose name is not a qualified name: written back it
        // would not read as the same attribute.
        if (!drel::platform::xml_is_qname_lossy(an)) continue;
        size_t ac = an.find(':');
        std::string aname;
        // The default namespace does not apply to attributes, so an unprefixed name is kept
        // without a lookup.
        if (ac == std::string_view::npos) {
            aname = lossy(an);
        } else {
            std::string_view ap = an.substr(0, ac);
            std::string alocal = lossy(an.substr(ac + 1));
            const XmlNsBinding* ab = scope.find(ap);
            // An undeclared prefix leaves the local name; `xmlns` alone
            // would then read back as a namespace declaration.
            if (!ab && alocal == "xmlns") continue;
            name_in_namespace(ab, alocal, picture_scope, bindings, aname);
        }
        // Two attributes may name one attribute (written twice, or under two
        // prefixes bound to one namespace). Lookups see the first; written
        // back, a second would make the element unreadable, so it goes.
        if (attribute_seen(aname)) continue;
        std::string value = attribute_value(a->raw_value);
        if (is_choice && aname == "Requires") value = rewrite_requires(value);
        attrs_.push_back(XmlAttribute{std::move(aname), std::move(value)});
    }
    // Must happen for every element, or names from this one would make attributes of the next look
    // like duplicates.
    seen_.clear();
    // Written back, the declarations recorded in picture markup are in force
    // again: an element named without a namespace inside one that records a
    // default namespace undeclares it, so it reads back without one.
    bool own_default = !written_default_.empty() && written_default_.back();
    if (picture_scope) {
        for (const auto& b : bindings)
            if (b.name == "xmlns") own_default = !b.value.empty();
        if (own_default && el.name.view().find(':') == std::string_view::npos) {
            set_xml_attr(bindings, "xmlns", "");
            own_default = false;
        }
    }
    // One allocation for the whole list.
    if (!attrs_.empty() || !bindings.empty()) {
        el.attributes.reserve(attrs_.size() + bindings.size());
        for (auto& a : attrs_) el.attributes.push_back(std::move(a));
        for (auto& b : bindings) el.attributes.push_back(std::move(b));
        attrs_.clear();
    }

    // An empty element gets no end event, so it goes straight to its parent, or becomes the root,
    // and does not count towards the depth limit.
    if (ev.kind == XmlEventKind::Empty) {
        if (stack_.empty()) root_ = std::move(el);
        else stack_.back().children.emplace_back(std::move(el));
        return {};
    }
    if (stack_.size() >= kXmlMaxOpenElements)
        return std::unexpected(DocxError::limit_exceeded("XML nesting too deep"));
    stack_.push_back(std::move(el));
    written_default_.push_back(own_default ? 1 : 0);
    picture_.push_back(picture ? 1 : 0);
    if (picture) ++pictures_open_;
    return {};
}

// Needs at least one open element. The finished element is moved into its parent, and since it
// closes before its next sibling starts, children stay in document order.
std::expected<void, DocxError> TreeBuilder::close_innermost() {
    XmlElement el = std::move(stack_.back());
    stack_.pop_back();
    written_default_.pop_back();
    if (picture_.back()) --pictures_open_;
    picture_.pop_back();
    if (stack_.empty()) root_ = std::move(el);
    else stack_.back().children.emplace_back(std::move(el));
    return {};
}

// Returns as soon as the root element is complete, so whatever follows it is neither read nor
// checked.
std::expected<XmlElement, DocxError> TreeBuilder::run() {
    for (;;) {
        auto ev = reader_.next();
        if (!ev) return std::unexpected(DocxError::malformed_xml(ev.error().to_string()));
        switch (ev->kind) {
            case XmlEventKind::Start:
            case XmlEventKind::Empty:
                if (auto ok = start_element(*ev); !ok) return std::unexpected(std::move(ok.error()));
                break;
            case XmlEventKind::End:
                // The reader refuses an end tag with nothing open, so the stack
                // holds the element this tag closes (whatever its name).
                if (!stack_.empty()) (void)close_innermost();
                break;
            case XmlEventKind::Text:
                if (stack_.empty()) break;
                // Bad UTF-8 in plain text fails the whole read. The position counts bytes of the
                // text given to the reader, which for UTF-16 input is the converted UTF-8.
                if (auto fault = find_utf8_fault(ev->content))
                    return std::unexpected(DocxError::malformed_xml(
                        fmt::format("cannot decode input using UTF-8: {} at byte {}", fault->what,
                                    ev->content_offset + fault->offset)));
                xml_push_text(stack_.back(), ev->content);
                break;
            case XmlEventKind::CData:
                if (stack_.empty()) break;
                // CDATA is treated more leniently than text: bad bytes are replaced and reading
                // goes on.
                if (valid_utf8(ev->content)) xml_push_text(stack_.back(), ev->content);
                else xml_push_text(stack_.back(), drel::base::utf8_lossy(ev->content));
                break;
            case XmlEventKind::Ref: {
                if (stack_.empty()) break;
                // The name starts one byte after the ampersand, hence the added 1 in the reported
                // position.
                if (auto fault = find_utf8_fault(ev->name))
                    return std::unexpected(DocxError::malformed_xml(
                        fmt::format("cannot decode input using UTF-8: {} at byte {}", fault->what,
                                    ev->begin + 1 + fault->offset)));
                scratch_.clear();
                // The replacement joins the text around it, so "a", the amp reference and "b" end
                // up as the single string "a&b". A reference that cannot be replaced vanishes from
                // the text; when notes are wanted, unknown entity names are counted and the first
                // is kept.
                if (append_reference(ev->name, scratch_)) {
                    xml_push_text(stack_.back(), scratch_);
                } else if (notes_ && !(ev->name.size() > 0 && ev->name[0] == '#')) {
                    // A character reference the reader rejects names no
                    // character; an entity name might have named text.
                    if (notes_->dropped_references++ == 0) notes_->first_dropped = std::string(ev->name);
                }
                break;
            }
            // Elements still open at the end are closed innermost first, so each is in its parent
            // before the parent itself moves. Input without any element has no root and is an
            // error.
            case XmlEventKind::Eof:
                while (!stack_.empty()) (void)close_innermost();
                if (!root_) return std::unexpected(DocxError::malformed_xml("no root element"));
                return std::move(*root_);
            default: break;  // comments, processing instructions, declarations
        }
        if (root_ && stack_.empty()) return std::move(*root_);
    }
}

}  // namespace

std::string decode_utf16_lossy(std::string_view bytes, bool big_endian) {
    // Halving the length drops an odd last byte.
    std::vector<uint16_t> units(bytes.size() / 2);
    for (size_t i = 0; i < units.size(); ++i) {
        auto b0 = static_cast<uint8_t>(bytes[2 * i]);
        auto b1 = static_cast<uint8_t>(bytes[2 * i + 1]);
        // Bytes 41 00 make 0x0041 in little-endian order and 0x4100 in big-endian order.
        units[i] = big_endian ? static_cast<uint16_t>((b0 << 8) | b1) : static_cast<uint16_t>((b1 << 8) | b0);
    }
    return drel::base::utf16_to_utf8_lossy(units);
}

namespace {

std::expected<XmlElement, DocxError> read_xml_limited(std::string_view bytes, std::span<const NamespacePrefix> extra,
                                                      XmlReadNotes* notes) {
    // The builder only views its text, so the converted string is declared first and lives until
    // run() returns.
    std::string converted;
    std::string_view text = bytes;
    // The two-byte mark decides the byte order and is cut off before decoding. Without one, the
    // bytes are taken as UTF-8.
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        converted = decode_utf16_lossy(bytes.substr(2), false);
        text = converted;
    } else if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
        converted = decode_utf16_lossy(bytes.substr(2), true);
        text = converted;
    }
    // A UTF-8 byte order mark is passed over by the pull reader itself, so
    // its offsets stay those of the bytes as given.
    TreeBuilder b(text, extra, notes);
    return b.run();
}

}  // namespace

std::expected<XmlElement, DocxError> read_xml_limited(std::string_view bytes, std::span<const NamespacePrefix> extra) {
    // The null pointer makes the builder drop unknown entities without counting them.
    return read_xml_limited(bytes, extra, nullptr);
}

std::expected<XmlElement, DocxError> read_xml_limited(std::string_view bytes, std::span<const NamespacePrefix> extra,
                                                      XmlReadNotes& notes) {
    return read_xml_limited(bytes, extra, &notes);
}

// Derived from the URI alone, so the same namespace gets the same prefix in every element and
// every run. The first 12 bytes of the SHA-256 digest give 24 hex digits, 28 characters with the
// lead; the letters in front keep the name valid when the digest starts with a digit.
std::string generated_namespace_prefix(std::string_view uri) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(uri.data(), uri.size(), digest, &len, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string g = "vext";
    for (size_t i = 0; i < 12; ++i) {
        g.push_back(kHex[digest[i] >> 4]);
        g.push_back(kHex[digest[i] & 15]);
    }
    return g;
}

// Returns the qualified name and records the matching declaration in `bindings`. Using the same
// URI again on one element overwrites the entry with the same value and adds no duplicate.
std::string synthesize_namespace_prefix(std::string_view uri, std::string_view local, XmlAttributeList& bindings) {
    std::string g = generated_namespace_prefix(uri);
    set_xml_attr(bindings, "xmlns:" + g, uri);
    g.push_back(':');
    g.append(local);
    return g;
}

// Overwrites the first attribute of that exact name and keeps its position, or appends a new one.
void set_xml_attr(XmlAttributeList& attrs, std::string_view name, std::string_view value) {
    for (auto& a : attrs) {
        if (a.name == name) {
            a.value.assign(value);
            return;
        }
    }
    attrs.push_back(XmlAttribute{std::string(name), std::string(value)});
}

// Extends a trailing text child if there is one, so text split by references, CDATA or comments
// does not leave neighbouring text children.
void xml_push_text(XmlElement& e, std::string_view text) {
    if (!e.children.empty())
        if (std::string* last = e.children.back().text()) {
            last->append(text);
            return;
        }
    e.children.emplace_back(std::string(text));
}

// Tries the exact name, then the local part without a prefix: a request for "w:val" also accepts
// "val", but a request for "val" does not accept "w:val". The view points into the element and
// lasts until that attribute changes or goes.
std::optional<std::string_view> xml_attr(const XmlElement& e, std::string_view name) {
    for (const auto& a : e.attributes)
        if (a.name == name) return std::string_view(a.value);
    size_t c = name.rfind(':');
    if (c == std::string_view::npos) return std::nullopt;
    std::string_view local = name.substr(c + 1);
    for (const auto& a : e.attributes)
        if (a.name == local) return std::string_view(a.value);
    return std::nullopt;
}

// An empty value or one above 255 bytes counts as absent. The name returned is the one asked for,
// even if the unprefixed form was found.
std::optional<std::pair<std::string, std::string>> xml_attr_pair(const XmlElement& e, std::string_view name) {
    const auto value = xml_attr(e, name);
    if (!value || value->empty() || value->size() > 255) return std::nullopt;
    return std::pair{std::string(name), std::string(*value)};
}

// Looks at direct children and returns the first match. The pointer leads into the child list, so
// adding or removing children can invalidate it.
const XmlElement* xml_find_child(const XmlElement& e, std::string_view name) {
    for (const auto& c : e.children)
        if (const XmlElement* el = c.element(); el && el->name == name) return el;
    return nullptr;
}

XmlElement* xml_find_child(XmlElement& e, std::string_view name) {
    for (auto& c : e.children)
        if (XmlElement* el = c.element(); el && el->name == name) return el;
    return nullptr;
}

// An empty result means either no such child or a child without the attribute.
std::optional<std::string_view> xml_child_val(const XmlElement& e, std::string_view name) {
    const XmlElement* c = xml_find_child(e, name);
    return c ? xml_attr(*c, "w:val") : std::nullopt;
}

// Depth-first in document order, so a match inside an earlier child comes before a later sibling.
// The element itself is not tested, and the depth limit bounds the recursion, leaving anything
// deeper unfound.
const XmlElement* xml_find_descendant(const XmlElement& e, std::string_view name, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return nullptr;
    for (const auto& c : e.children) {
        const XmlElement* el = c.element();
        if (!el) continue;
        if (el->name == name) return el;
        if (const XmlElement* d = xml_find_descendant(*el, name, depth + 1)) return d;
    }
    return nullptr;
}

// Takes the element's own text and leaves out that of nested elements, unlike xml_text_content.
std::string xml_direct_text(const XmlElement& e) {
    std::string out;
    for (const auto& c : e.children)
        if (const std::string* t = c.text()) out += *t;
    return out;
}

// Appends to `out` in document order without clearing it. Text below the depth limit is left out
// without a sign to the caller.
void collect_xml_text(const XmlElement& e, std::string& out, size_t level) {
    if (level > kXmlMaxWalkDepth) return;
    for (const auto& c : e.children) {
        if (const std::string* t = c.text()) out += *t;
        else collect_xml_text(*c.element(), out, level + 1);
    }
}

std::string xml_text_content(const XmlElement& e) {
    std::string out;
    collect_xml_text(e, out, 0);
    return out;
}

// Returns a view into the argument: "w:p" gives "p", and a name without a colon comes back whole.
std::string_view xml_local_name(std::string_view qname) {
    size_t c = qname.rfind(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

// True when the child elements have exactly these names in this order, with text between them
// ignored. For the names a and b, children a, b match, while b, a or a, b, b do not.
bool xml_child_names_equal(const XmlElement& e, std::span<const std::string_view> names) {
    size_t i = 0;
    for (const auto& c : e.children) {
        const XmlElement* el = c.element();
        if (!el) continue;
        if (i >= names.size() || el->name != names[i]) return false;
        ++i;
    }
    return i == names.size();
}

}  // namespace tressel::docx
