#include "serializer/hwpx/text_tags.h"

#include "platform/xml_writer.h"

namespace drel::serializer::hwpx {

// The escaping of the part writers' attribute values (part_writer()).
void append_attr_value(std::string& out, std::string_view value) {
    platform::xml_escape_attr(value, out, platform::XmlEscaping::PredefinedEntities);
}

}  // namespace drel::serializer::hwpx
