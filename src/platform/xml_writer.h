#pragma once
// XML writer into a byte string.
//
// Compact output (no indentation is added). A start tag stays open for
// attributes until content, a child or its end follows; an element that gets
// nothing is closed as an empty-element tag. Text and attribute values are
// escaped; characters that XML 1.0 cannot carry at all (control characters
// other than tab, line feed and carriage return, U+FFFE, U+FFFF) are left
// out and invalid UTF-8 becomes U+FFFD, so the output is always well formed.
// `raw` copies bytes unchanged, for passing through slices of a document read
// with the pull reader.
//
// The PredefinedEntities profile (the package writers' form) writes all five
// predefined entities in text and attribute values, and U+FFFD in place of a
// character XML cannot carry instead of leaving it out.
//
// Misuse (an attribute after content, closing with nothing open) is a
// programming error and throws std::logic_error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drel::platform {

enum class XmlEscaping : uint8_t {
    Minimal,             // & < > (and " in attribute values); unusable characters left out
    PredefinedEntities,  // & < > " ' everywhere; unusable characters become U+FFFD
};

// Appends text escaped for element content: & < > and carriage return.
void xml_escape_text(std::string_view text, std::string& out);
// Appends text escaped for a double-quoted attribute value: & < > " and the
// white-space characters tab, line feed and carriage return (as character
// references, so that they survive attribute-value normalisation).
void xml_escape_attr(std::string_view text, std::string& out);
// The same under a profile. Under PredefinedEntities text gets &quot; &apos;
// and &#13; for carriage return; attribute values also &apos; and the three
// white-space character references.
void xml_escape_text(std::string_view text, std::string& out, XmlEscaping escaping);
void xml_escape_attr(std::string_view text, std::string& out, XmlEscaping escaping);

class XmlWriter {
public:
    XmlWriter() = default;
    explicit XmlWriter(XmlEscaping escaping) : escaping_(escaping) {}

    XmlEscaping escaping() const { return escaping_; }
    // Bytes written so far (cheap; for writers that size their output).
    size_t size() const { return out_.size(); }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>; the
    // standalone pseudo-attribute only when given.
    void declaration(std::string_view version = "1.0", std::string_view encoding = "UTF-8",
                     std::string_view standalone = {});

    void start_element(std::string_view name);
    void attribute(std::string_view name, std::string_view value);
    // An attribute whose value is already escaped.
    void attribute_raw(std::string_view name, std::string_view escaped_value);
    // Closes the innermost element: "/>" when it got nothing, else its end tag.
    void end_element();
    // start_element + attributes + end_element in one.
    void empty_element(std::string_view name);

    void text(std::string_view text);
    // A CDATA section; "]]>" inside is split across two sections.
    void cdata(std::string_view text);
    // A comment; "--" inside is written as "- -".
    void comment(std::string_view text);
    void processing_instruction(std::string_view target, std::string_view data);
    // Bytes copied unchanged (closes a pending start tag first).
    void raw(std::string_view bytes);
    // Closes a pending start tag with ">", so the element gets an end tag
    // even when nothing follows.
    void close_start_tag();

    size_t depth() const { return open_.size(); }
    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void close_pending();

    std::string out_;
    std::vector<std::string> open_;
    bool pending_ = false;  // a start tag is open for attributes
    XmlEscaping escaping_ = XmlEscaping::Minimal;
};

}  // namespace drel::platform
