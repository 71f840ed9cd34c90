#pragma once
// Field markers of the section parts: hp:fieldBegin (empty, or as an open
// tag the control writer completes with the parameters) and hp:fieldEnd,
// and the type word a field is written with.

#include <cstdint>
#include <string>

#include "model/model.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

// The "type" word: a kept word (capital letter, then capitals, digits or
// "_") for Unknown and TableOfContents fields, the kind's word otherwise,
// and for Unknown fields without one a word taken from the command
// ("MEMO/..." → "MEMO", "$Revision..." → "PROOFREADING_MARKS", else
// "CROSSREF").
std::string field_type_word(const model::Field& field);

// <hp:fieldBegin id type name editable/>.
XmlResult write_field_begin(XmlWriter& w, const model::Field& field);
// The same start tag without its closing ">", as text; the name escaped as
// every attribute value of the writer.
std::string field_begin_open_tag(const model::Field& field);
// <hp:fieldEnd beginIDRef [fieldid]/>; fieldid only when not 0.
XmlResult write_field_end(XmlWriter& w, uint32_t begin_id, uint32_t field_id);

}  // namespace drel::serializer::hwpx
