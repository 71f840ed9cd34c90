#include "serializer/body_text.h"

#include <fmt/format.h>

namespace drel::serializer {

// Until the record writers exist only kept streams can be written.
std::expected<Buffer, SerializeError> serialize_section(const model::Section& section, bool, uint32_t,
                                                        size_t section_index, LossReport&) {
    if (section.raw_stream) return *section.raw_stream;
    return std::unexpected(
        SerializeError::unsupported(fmt::format("section {} has no kept stream to write", section_index)));
}

}  // namespace drel::serializer
