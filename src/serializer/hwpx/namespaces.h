#pragma once
// The XML namespaces of HWPX parts: one table, prefix and URI, in the order
// the package documents declare them.

#include <array>
#include <string_view>

namespace drel::serializer::hwpx {

struct XmlNamespace {
    std::string_view prefix;
    std::string_view uri;
};

inline constexpr std::array<XmlNamespace, 18> kNamespaces{{
    {"ha", "http://www.hancom.co.kr/hwpml/2011/app"},
    {"hp", "http://www.hancom.co.kr/hwpml/2011/paragraph"},
    {"hp10", "http://www.hancom.co.kr/hwpml/2016/paragraph"},
    {"hs", "http://www.hancom.co.kr/hwpml/2011/section"},
    {"hc", "http://www.hancom.co.kr/hwpml/2011/core"},
    {"hh", "http://www.hancom.co.kr/hwpml/2011/head"},
    {"hhs", "http://www.hancom.co.kr/hwpml/2011/history"},
    {"hm", "http://www.hancom.co.kr/hwpml/2011/master-page"},
    {"hpf", "http://www.hancom.co.kr/schema/2011/hpf"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"opf", "http://www.idpf.org/2007/opf/"},
    {"ooxmlchart", "http://www.hancom.co.kr/hwpml/2016/ooxmlchart"},
    {"hwpunitchar", "http://www.hancom.co.kr/hwpml/2016/HwpUnitChar"},
    {"epub", "http://www.idpf.org/2007/ops"},
    {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
    {"hv", "http://www.hancom.co.kr/hwpml/2011/version"},
    {"ocf", "urn:oasis:names:tc:opendocument:xmlns:container"},
    {"odf", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
}};

// The URI of a prefix of the table; empty for an unknown prefix.
constexpr std::string_view namespace_uri(std::string_view prefix) {
    for (const auto& ns : kNamespaces)
        if (ns.prefix == prefix) return ns.uri;
    return {};
}

// The fifteen declarations of the section and master-page roots, in the
// order the packages of the format's own program write them.
inline constexpr std::array<std::string_view, 15> kContentPartPrefixes{
    "ha", "hp", "hp10", "hs", "hc", "hh", "hhs", "hm", "hpf", "dc", "opf", "ooxmlchart", "hwpunitchar", "epub", "config"};
// The declarations of the header root, in its order.
inline constexpr std::array<std::string_view, 15> kHeaderPrefixes{
    "ha", "hp", "hp10", "hs", "hc", "hh", "hhs", "hm", "dc", "opf", "epub", "ooxmlchart", "hwpunitchar", "hpf", "config"};
// The declarations of content.hpf's root, in its order.
inline constexpr std::array<std::string_view, 14> kContentHpfPrefixes{
    "ha", "hp", "hp10", "hs", "hc", "hh", "hhs", "hm", "hpf", "dc", "opf", "ooxmlchart", "epub", "config"};

}  // namespace drel::serializer::hwpx
