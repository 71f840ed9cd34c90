#pragma once
// Tags assembled as text, for the pieces the section writer inserts ready
// made (point lists, segments, paragraph tags of text boxes, master-page
// references and roots, the open field tag). Values go through the same
// attribute escaping as the tag writers, so the text never differs from
// what the XML writer would write.

#include <string>
#include <string_view>

namespace drel::serializer::hwpx {

// Appends the escaped form of an attribute value.
void append_attr_value(std::string& out, std::string_view value);

class TextTag {
public:
    // Appends "<" + name.
    TextTag(std::string& out, std::string_view name) : out_(out) {
        out_ += '<';
        out_ += name;
    }
    // Appends " name=\"value\"" with the value escaped.
    TextTag& attr(std::string_view name, std::string_view value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        append_attr_value(out_, value);
        out_ += '"';
        return *this;
    }
    // "/>"
    void close_empty() { out_ += "/>"; }
    // ">"
    void close_start() { out_ += '>'; }

private:
    std::string& out_;
};

}  // namespace drel::serializer::hwpx
