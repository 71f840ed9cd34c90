// Contents/content.hpf: the OPF package document listing every part.
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/namespaces.h"
#include "serializer/hwpx/xml.h"

#include "base/utf.h"
#include "base/warnings.h"

namespace drel::serializer::hwpx {
namespace {

// The kept "<opf:metadata>" ... "</opf:metadata>" block of a content.hpf
// read with the document, when it is UTF-8, present in that plain form and
// acceptable as element content.
std::optional<std::string_view> kept_metadata(const model::Bytes* kept) {
    if (!kept) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(kept->data()), kept->size());
    if (!base::is_valid_utf8(text)) return std::nullopt;
    constexpr std::string_view kOpen = "<opf:metadata>", kClose = "</opf:metadata>";
    const size_t open = text.find(kOpen);
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find(kClose, open);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view block = text.substr(open, close + kClose.size() - open);
    if (!is_xml_element_content(block) || !uses_only_prefixes(block, kContentHpfPrefixes)) {
        base::warn("경고: Contents/content.hpf: 보관된 메타데이터 XML이 올바르지 않아 기본 메타데이터로 씀");
        return std::nullopt;
    }
    return block;
}

void item(XmlWriter& w, std::string_view id, std::string_view href, std::string_view media_type) {
    w.start_element("opf:item");
    w.attribute("id", id);
    w.attribute("href", href);
    w.attribute("media-type", media_type);
}

}  // namespace

std::expected<std::string, SerializeError> write_content_hpf(const std::vector<std::string>& section_names,
                                                             const std::vector<MasterPageItem>& master_pages,
                                                             const std::vector<ManifestItem>& items,
                                                             const model::Bytes* kept_content_hpf) {
    XmlWriter w = part_writer();
    w.raw(kXmlDeclarationTight);
    w.start_element("opf:package");
    declare_namespaces(w, kContentHpfPrefixes);
    w.attribute("version", "");
    w.attribute("unique-identifier", "");
    w.attribute("id", "");

    if (auto block = kept_metadata(kept_content_hpf)) {
        w.raw(*block);
    } else {
        w.start_element("opf:metadata");
        w.empty_element("opf:title");
        w.start_element("opf:language");
        w.text("ko");
        w.end_element();
        w.start_element("opf:meta");
        w.attribute("name", "creator");
        w.attribute("content", "text");
        w.text("quib");
        w.end_element();
        for (std::string_view name : {"CreatedDate", "ModifiedDate"}) {
            w.start_element("opf:meta");
            w.attribute("name", name);
            w.attribute("content", "text");
            w.end_element();
        }
        w.end_element();
    }

    w.start_element("opf:manifest");
    item(w, "header", "Contents/header.xml", "application/xml");
    w.end_element();
    for (size_t i = 0; i < section_names.size(); ++i) {
        item(w, fmt::format("section{}", i), section_names[i], "application/xml");
        w.end_element();
    }
    for (const auto& mp : master_pages) {
        item(w, mp.id, mp.href, "application/xml");
        w.end_element();
    }
    item(w, "settings", "settings.xml", "application/xml");
    w.end_element();
    for (const auto& it : items) {
        item(w, it.id, it.href, it.media_type);
        w.attribute("isEmbeded", it.embedded ? "1" : "0");
        w.end_element();
    }
    w.end_element();

    w.start_element("opf:spine");
    w.start_element("opf:itemref");
    w.attribute("idref", "header");
    w.end_element();
    for (size_t i = 0; i < section_names.size(); ++i) {
        w.start_element("opf:itemref");
        w.attribute("idref", fmt::format("section{}", i));
        w.end_element();
    }
    w.end_element();
    w.end_element();
    return w.take();
}

}  // namespace drel::serializer::hwpx
