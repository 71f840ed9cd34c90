#pragma once
// The package manifest Contents/content.hpf: which parts are sections (and
// in which order), which master pages belong to which section, and which
// parts are binary data.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/errors.h"

namespace drel::hwpx {

struct ManifestItem {
    std::string id;
    std::string href;
    std::string media_type;
    bool is_embedded = true;  // "isEmbeded"; false only for exactly "0"
};

struct PackageManifest {
    std::vector<std::string> sections;                          // section hrefs in reading order
    std::vector<std::vector<std::string>> section_master_pages;  // one list per section
    std::vector<ManifestItem> master_page_items;
    std::vector<ManifestItem> bin_data_items;
};

// Reads the manifest. Only malformed XML fails: XmlError "content.hpf: " +
// the reader's message.
std::expected<PackageManifest, model::HwpxError> read_content_hpf(std::string_view text);

// Media type exactly "application/xml" and an href that, lower-cased,
// contains "masterpage".
bool is_master_page_item(const ManifestItem& item);

}  // namespace drel::hwpx
