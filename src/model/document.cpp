/*
 * Finds parts of an HwpDocument by name, id or index, tells preview image formats apart by their
 * first bytes, and builds section stream names. A search that finds nothing yields null, or 0 for
 * the numbering. Only paragraph_for_edit changes the document.
 */
#include "model/document.h"

#include <array>

namespace drel::model {

PreviewImageFormat sniff_preview_image_format(std::span<const uint8_t> image) {
    static constexpr std::array<uint8_t, 8> kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // Each test checks the size before it reads, so an empty or cut-off image falls through to
    // Unknown.
    if (image.size() >= 8 && std::equal(kPng.begin(), kPng.end(), image.begin())) return PreviewImageFormat::Png;
    if (image.size() >= 2 && image[0] == 'B' && image[1] == 'M') return PreviewImageFormat::Bmp;
    if (image.size() >= 3 && image[0] == 'G' && image[1] == 'I' && image[2] == 'F') return PreviewImageFormat::Gif;
    return PreviewImageFormat::Unknown;
}

const DocumentExtraEntry* HwpDocument::find_extra_entry(std::string_view name) const {
    for (const DocumentExtraEntry& e : extra_entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

DocumentExtraEntry* HwpDocument::find_extra_entry(std::string_view name) {
    // The cast to const selects the other overload; without it this would call itself forever.
    // Removing const again is allowed because this object is not const here.
    return const_cast<DocumentExtraEntry*>(static_cast<const HwpDocument*>(this)->find_extra_entry(name));
}

HwpParagraph* HwpDocument::paragraph_for_edit(size_t section, size_t paragraph) {
    if (section >= sections.size()) return nullptr;
    Section& s = sections[section];
    if (paragraph >= s.paragraphs.size()) return nullptr;
    // Dropped only after both range checks, so a failed lookup keeps the stream.
    s.mark_modified();
    return &s.paragraphs[paragraph];
}

const BinDataContent* HwpDocument::find_bin_data(uint16_t bin_data_id) const {
    for (const BinDataContent& c : bin_data_contents) {
        if (c.bin_data_id == bin_data_id) return &c;
    }
    return nullptr;
}

uint16_t HwpDocument::outline_numbering_of(size_t section) const {
    return section < sections.size() ? sections[section].section_def.outline_numbering_id : 0;
}

std::string section_stream_name(size_t index) { return "/BodyText/Section" + std::to_string(index); }

}  // namespace drel::model
