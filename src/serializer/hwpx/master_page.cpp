#include "serializer/hwpx/master_page.h"

#include "serializer/hwpx/namespaces.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

// Placeholder until the master-page writer lands: an empty master page.
std::string write_master_page_xml(const model::MasterPage&, std::string_view id, HwpxWriteContext&) {
    XmlWriter w = part_writer();
    w.raw(kXmlDeclaration);
    w.start_element("masterPage");
    declare_content_namespaces(w);
    w.attribute("id", id);
    w.end_element();
    return w.take();
}

}  // namespace drel::serializer::hwpx
