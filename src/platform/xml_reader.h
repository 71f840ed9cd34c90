#pragma once
// XML pull reader over a borrowed UTF-8 text.
//
// The reader hands out one event at a time, every event a set of views into
// the input with its byte range, so callers can compare names in place, copy
// raw slices of the input, or re-emit it byte for byte outside what they
// change. It keeps the distinctions a document tree loses: a self-closing
// element is one `Empty` event (never a start and an end), attribute values
// come as their raw escaped bytes (unescaped on request), and entity and
// character references in text arrive as `Ref` events of their own.
//
// There is no DTD processing at all: a document type declaration is passed
// over as one event, no entity is ever declared or expanded, and no external
// resource is read. The reader checks that end tags match the open elements,
// reports malformed markup as an error, and always moves forward after an
// error, so a caller may keep pulling (the next call continues behind the
// construct that failed). The end of the input inside open elements is not an
// error: `Eof` arrives and `depth()` tells how many were left open.
// `xml_check_well_formed` (xml_wellformed.h) adds the remaining
// well-formedness rules on top of the reader.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace drel::platform {

enum class XmlEventKind : uint8_t {
    Start,    // <name attributes>
    End,      // </name>
    Empty,    // <name attributes/>
    Text,     // character data between markup (without references when they are events)
    CData,    // <![CDATA[content]]>
    Comment,  // <!--content-->
    Decl,     // <?xml content?>
    PI,       // <?target content?>
    DocType,  // <!DOCTYPE content>
    Ref,      // &name; or &#number; or &#xhex;
    Eof,      // end of the input; repeated on every later call
};

// A reader or attribute error: what went wrong and where (byte offset).
struct XmlError {
    std::string message;
    size_t offset = 0;

    // "{message} at byte {offset}"
    std::string to_string() const;
};

// The part of a qualified name before its first ':' (empty when none).
std::string_view xml_prefix(std::string_view qname);
// The part of a qualified name after its first ':' (the whole name when none).
std::string_view xml_local_name(std::string_view qname);

// The code point of a character reference name ("#65", "#x41"), when it is
// one and names a Unicode scalar value.
std::optional<char32_t> xml_char_ref_value(std::string_view ref_name);
// Appends the text a reference stands for: a character reference naming a
// Unicode scalar value, or one of the five predefined entities. False (and
// nothing appended) for anything else.
bool xml_append_reference(std::string_view ref_name, std::string& out);

// Replaces the predefined entities and character references of an escaped
// text (an attribute value, or text read without reference events). Fails on
// an unknown entity or a malformed reference.
std::expected<std::string, XmlError> xml_unescape(std::string_view escaped);

// One attribute of a start or empty-element tag.
struct XmlAttr {
    std::string_view name;       // qualified name as written
    std::string_view raw_value;  // between the quotes, still escaped
    size_t name_offset = 0;      // absolute offset of the name in the input
    size_t value_offset = 0;     // absolute offset of raw_value (after the quote)
    char quote = '"';

    std::string_view prefix() const { return xml_prefix(name); }
    std::string_view local_name() const { return xml_local_name(name); }
    // The value with references replaced (xml_unescape).
    std::expected<std::string, XmlError> value() const;
};

// Attribute list of one tag. Iterating yields each attribute in order, or an
// error for a malformed one (iteration then goes on behind it). With
// duplicate checking on, a repeated name is an error and its first occurrence
// stays in force.
class XmlAttributes {
public:
    XmlAttributes() = default;
    XmlAttributes(std::string_view area, size_t area_offset, bool check_duplicates = true)
        : area_(area), area_offset_(area_offset), check_duplicates_(check_duplicates) {}

    class Iterator;
    Iterator begin() const;
    std::default_sentinel_t end() const { return {}; }

    // The first well-formed attribute of that exact name.
    std::optional<XmlAttr> find(std::string_view name) const;
    std::string_view area() const { return area_; }

private:
    friend class Iterator;
    std::string_view area_;
    size_t area_offset_ = 0;
    bool check_duplicates_ = true;
};

class XmlAttributes::Iterator {
public:
    using value_type = std::expected<XmlAttr, XmlError>;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(const XmlAttributes* owner);

    const value_type& operator*() const { return current_; }
    const value_type* operator->() const { return &current_; }
    Iterator& operator++() {
        advance();
        return *this;
    }
    void operator++(int) { advance(); }
    bool operator==(std::default_sentinel_t) const { return done_; }

private:
    void advance();
    bool seen_before(std::string_view name);

    const XmlAttributes* owner_ = nullptr;
    size_t pos_ = 0;
    bool done_ = true;
    value_type current_{XmlAttr{}};
    // Names seen so far: the first few inline, the rest in a set.
    std::string_view seen_inline_[16];
    size_t seen_count_ = 0;
    std::unordered_set<std::string_view> seen_more_;
};

inline XmlAttributes::Iterator XmlAttributes::begin() const { return Iterator(this); }

struct XmlEvent {
    XmlEventKind kind = XmlEventKind::Eof;
    size_t begin = 0;  // byte range of the whole construct in the input
    size_t end = 0;
    std::string_view raw;      // the whole construct
    // Start, End, Empty: the qualified name; PI, Decl: the target; Ref: the
    // text between '&' and ';'; empty otherwise.
    std::string_view name;
    // Start, Empty: the attribute area after the name (up to '>' or '/>');
    // Text: the text; CData, Comment: the body; PI, Decl: after the target;
    // DocType: everything between "<!DOCTYPE" and the final '>'.
    std::string_view content;
    size_t content_offset = 0;
    bool check_duplicates = true;

    std::string_view prefix() const { return xml_prefix(name); }
    std::string_view local_name() const { return xml_local_name(name); }
    bool is_start_or_empty() const { return kind == XmlEventKind::Start || kind == XmlEventKind::Empty; }
    XmlAttributes attributes() const { return XmlAttributes(content, content_offset, check_duplicates); }
    // For Ref: xml_append_reference of the name as a new text, or nothing.
    std::optional<std::string> resolve_reference() const;
};

struct XmlReaderOptions {
    // An end tag must name the element it closes.
    bool check_end_names = true;
    // Entity and character references in text arrive as Ref events; when
    // off they stay inside Text events (decode them with xml_unescape).
    bool references_as_events = true;
    // Attribute iteration reports a repeated name as an error.
    bool check_duplicate_attributes = true;
    // Open elements beyond this depth are refused with an error.
    size_t max_depth = 65536;
    // A reference must have the shape of one: a name, or '#' and decimal
    // digits, or "#x" and hexadecimal digits. When off, any text between '&'
    // and ';' arrives as a Ref event and the caller judges it (an '&' without
    // ';' stays an error).
    bool check_reference_shape = true;
};

class XmlReader {
public:
    explicit XmlReader(std::string_view input, XmlReaderOptions options = {});

    // The next event, or an error for the construct that failed (the reader
    // has moved behind it). After the end of input every call gives Eof.
    std::expected<XmlEvent, XmlError> next();

    // Open elements right now.
    size_t depth() const { return open_.size(); }
    // Name of the innermost open element, empty when none.
    std::string_view current_element() const { return open_.empty() ? std::string_view{} : open_.back(); }
    // Byte offset of the next construct.
    size_t position() const { return pos_; }
    std::string_view input() const { return in_; }
    // A UTF-8 byte order mark at the start was passed over.
    bool had_bom() const { return bom_; }

private:
    XmlEvent make(XmlEventKind kind, size_t begin, size_t end) const;
    std::expected<XmlEvent, XmlError> fail(std::string message, size_t offset, size_t resume);
    std::expected<XmlEvent, XmlError> read_markup();
    std::expected<XmlEvent, XmlError> read_tag(size_t begin);
    std::expected<XmlEvent, XmlError> read_end_tag(size_t begin);
    std::expected<XmlEvent, XmlError> read_bang(size_t begin);
    std::expected<XmlEvent, XmlError> read_pi(size_t begin);
    std::expected<XmlEvent, XmlError> read_doctype(size_t begin);
    std::expected<XmlEvent, XmlError> read_text();
    std::expected<XmlEvent, XmlError> read_reference();

    std::string_view in_;
    XmlReaderOptions opt_;
    size_t pos_ = 0;
    bool bom_ = false;
    std::vector<std::string_view> open_;
    size_t overflow_ = 0;  // elements refused beyond max_depth, still open
};

// ---------------------------------------------------------------------------
// Namespaces (Namespaces in XML 1.0)

// The URIs the recommendation reserves for the `xml` and `xmlns` prefixes.
inline constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlnsNamespaceUri = "http://www.w3.org/2000/xmlns/";

// One namespace declaration: `xmlns` (empty prefix: the default namespace)
// or `xmlns:prefix`. An empty URI takes the binding away again.
struct XmlNsBinding {
    std::string_view prefix;
    std::string_view uri;
    uint32_t level = 0;  // open level that declared it; 0 for the predefined `xml`
    uint32_t shadowed = UINT32_MAX;  // index of the binding of the same prefix it hides
    // A slot for the caller to cache what it derived from this binding (for
    // instance a table lookup of the URI); -1 until set. Lives as long as
    // the binding.
    mutable int32_t tag = -1;
};

// The namespace declarations in scope while a document is read: `push` the
// declarations of each start or empty-element tag as it arrives, `pop` when
// the element closes. The `xml` prefix is predefined. Prefixes, and URIs
// written without references, are views into the input; URIs with references
// are unescaped into storage the scope owns.
class XmlNamespaceScope {
public:
    struct Options {
        // `xmlns:p=""` undeclares p (as Namespaces in XML 1.1 allows) instead
        // of being an error.
        bool allow_prefix_undeclaring = true;
    };

    XmlNamespaceScope() : XmlNamespaceScope(Options{}) {}
    explicit XmlNamespaceScope(Options options);

    // Opens a level holding the declarations of a Start or Empty event, in
    // document order. An invalid declaration (a reserved prefix or URI bound
    // wrongly, an empty prefix URI where that is refused, a value with a bad
    // reference) is an error; the level is open all the same. Attributes the
    // tokenizer cannot parse are not declarations and are passed over.
    std::expected<void, XmlError> push(const XmlEvent& tag);
    // Closes the innermost level (nothing when none is open).
    void pop();
    // Open levels.
    size_t depth() const { return levels_.size(); }

    // The binding in force for a prefix ("" for the default namespace);
    // null when the prefix is not declared or its last declaration is empty.
    const XmlNsBinding* find(std::string_view prefix) const;
    std::optional<std::string_view> resolve(std::string_view prefix) const {
        const XmlNsBinding* b = find(prefix);
        return b ? std::optional<std::string_view>(b->uri) : std::nullopt;
    }
    // The namespace of a qualified element name: its prefix, or the default
    // namespace when it has none. None when not declared (or no default).
    std::optional<std::string_view> resolve_element(std::string_view qname) const;

    // Every binding in scope, in declaration order (outermost first),
    // including the predefined `xml` one and empty-URI declarations; a
    // binding later hidden by another of the same prefix is still listed.
    // Use `hidden` to tell.
    const std::vector<XmlNsBinding>& bindings() const { return bindings_; }
    bool hidden(size_t index) const;
    // The declarations made on the innermost open level, in document order.
    std::span<const XmlNsBinding> innermost_declarations() const;

private:
    void add(std::string_view prefix, std::string_view uri, uint32_t level);

    struct Level {
        uint32_t first_binding = 0;
        uint32_t first_owned = 0;
    };
    Options opt_;
    std::vector<XmlNsBinding> bindings_;
    std::vector<Level> levels_;
    // Prefix -> index of its binding in force, so a lookup does not scan
    // (a hostile tag may declare thousands of prefixes).
    std::unordered_map<std::string_view, uint32_t> latest_;
    // Unescaped URIs; a deque keeps their addresses while it grows.
    std::deque<std::string> owned_;
    size_t owned_count_ = 0;
};

// Profiles of the namespace-resolving reader.
enum class XmlNsProfile : uint8_t {
    // Forgiving, for reading whole document parts: an end tag closes the
    // innermost element whatever its name; an end tag with nothing open and an
    // '&' without ';' are errors; duplicate and malformed attributes are left
    // to the caller (attribute iteration reports them, duplicates are kept);
    // an undeclared prefix is not an error (`resolve` says none); the
    // document type declaration arrives as an event and is never
    // interpreted; a reference that is not a predefined entity or a valid
    // character reference arrives as a Ref event for the caller to drop.
    Lenient,
    // Namespaces in XML as written: end tags match, no attribute twice or
    // malformed, every attribute value's references resolve, every prefix
    // (of elements and attributes) declared, `xmlns:p=""` refused, and a
    // document type declaration is an error.
    Strict,
};

// The pull reader with namespace scope kept up to date. In both profiles an
// element name must be a qualified name (at most one colon, a name on each
// side; invalid UTF-8 counts as U+FFFD) and namespace declarations must be
// valid. After a Start or
// Empty event, `scope()` holds the declarations of that very tag; after an
// Empty or End event, its level stays open until the next call, so the
// element's names can still be resolved. Byte offsets are those of the
// underlying reader (into the input as given, a byte order mark included).
class XmlNsReader {
public:
    XmlNsReader(std::string_view input, XmlNsProfile profile);

    std::expected<XmlEvent, XmlError> next();

    const XmlNamespaceScope& scope() const { return scope_; }
    const XmlReader& reader() const { return reader_; }
    XmlNsProfile profile() const { return profile_; }
    // Open elements (as the underlying reader counts them).
    size_t depth() const { return reader_.depth(); }

    // The reader options each profile runs the pull reader with.
    static XmlReaderOptions reader_options(XmlNsProfile profile);

private:
    std::expected<void, XmlError> check_strict_tag(const XmlEvent& e) const;

    XmlReader reader_;
    XmlNamespaceScope scope_;
    XmlNsProfile profile_;
};

}  // namespace drel::platform
