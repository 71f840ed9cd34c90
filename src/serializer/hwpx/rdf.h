#pragma once
// META-INF/container.rdf: the package's RDF description of its header and
// section parts.

#include <string>
#include <vector>

namespace drel::serializer::hwpx {

// The bytes of META-INF/container.rdf for the header part and the given
// section entry names ("Contents/section0.xml", ...). Never fails.
std::string write_container_rdf(const std::vector<std::string>& section_names);

}  // namespace drel::serializer::hwpx
