#pragma once
// Well-formedness check of an XML text, built on the pull reader.
//
// The reader is deliberately tolerant where readers of documents need it to
// be (text outside the root, open elements at the end, attribute syntax left
// to the caller). This check adds the remaining rules of XML 1.0: valid UTF-8
// and characters, names, one root element, attribute syntax and uniqueness,
// references that resolve (predefined entities, character references to
// valid characters, general entities declared in the internal subset — never
// expanded), comments, processing instructions, the XML declaration and the
// place of the document type declaration. Namespaces are not checked.

#include <expected>
#include <string_view>

#include "platform/xml_reader.h"

namespace drel::platform {

// Nothing when the text is a well-formed XML document, else the first
// violation found.
std::expected<void, XmlError> xml_check_well_formed(std::string_view text);

// XML 1.0 (fifth edition) character classes.
bool xml_is_char(char32_t c);
bool xml_is_name_start_char(char32_t c);
bool xml_is_name_char(char32_t c);
// A whole text is an XML Name (invalid UTF-8 is not).
bool xml_is_name(std::string_view s);
// A whole text is a qualified name of Namespaces in XML (a name without
// colon, or two such joined by one colon), invalid UTF-8 sequences counting
// as U+FFFD.
bool xml_is_qname_lossy(std::string_view s);

}  // namespace drel::platform
