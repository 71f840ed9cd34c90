#include "serializer/hwpx/rdf.h"

#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

// Placeholder until the RDF writer lands: the header and each section as a
// described part.
std::string write_container_rdf(const std::vector<std::string>& section_names) {
    XmlWriter w = part_writer();
    w.raw(kXmlDeclaration);
    w.start_element("rdf:RDF");
    w.attribute("xmlns:rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    auto part = [&](const std::string& name) {
        w.start_element("rdf:Description");
        w.attribute("rdf:about", "");
        w.start_element("ns0:hasPart");
        w.attribute("xmlns:ns0", "http://www.hancom.co.kr/hwpml/2016/meta/pkg#");
        w.attribute("rdf:resource", name);
        w.end_element();
        w.end_element();
        w.start_element("rdf:Description");
        w.attribute("rdf:about", name);
        w.end_element();
    };
    part("Contents/header.xml");
    for (const auto& name : section_names) part(name);
    w.end_element();
    return w.take();
}

}  // namespace drel::serializer::hwpx
