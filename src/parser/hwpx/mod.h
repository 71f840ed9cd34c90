#pragma once
// Reading a whole HWPX package into an HwpDocument: the manifest, the
// header tables, every section with its master pages, the binary items and
// chart parts behind one lazily reading resolver, and the package parts
// kept verbatim (optional parts, the manifest, chart auxiliary parts).
//
// Trouble with the package as a whole ends the read with an HwpxError;
// trouble inside one section or master page prints a warning line
// ("경고: …") and the rest is still read.

#include <cstdint>
#include <expected>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/errors.h"
#include "parser/hwpx/content.h"
#include "platform/zip_reader.h"

namespace drel::hwpx {

// All bytes inflated while one package is read (every part read counts,
// a part read again counts again).
inline constexpr uint64_t kPackageInflateBudget = 0x40000000;  // 1 GiB
// Most sections a document can hold.
inline constexpr size_t kMaxSections = 65535;
// Bin data ids of chart parts: 60000 + chart number.
inline constexpr uint32_t kChartBinDataBase = 60000;

// The track-change review of a package, supplied by the document core. The
// reader asks it to read the package's review state first, to rewrite each
// section into its review-resolved form when it says so, and to attach its
// entries to the finished document. Every error text ends the read as a
// ConversionError.
class ReviewReader {
public:
    virtual ~ReviewReader() = default;
    virtual std::expected<void, std::string> read_changes(std::span<const uint8_t> package) = 0;
    // Pending changes that can be shown resolved.
    virtual bool resolve_sections() const = 0;
    virtual std::expected<std::string, std::string> rewrite_section(std::string_view section_xml,
                                                                    std::string_view header_xml) = 0;
    virtual std::expected<void, std::string> attach_entries(model::HwpDocument& document,
                                                            std::span<const uint8_t> package) = 0;
};

struct HwpxReadOptions {
    // Without a review reader the track-change state is not looked at.
    ReviewReader* review = nullptr;
    uint64_t inflate_budget = kPackageInflateBudget;
};

// Reads the package; the bytes are only read.
std::expected<model::HwpDocument, model::HwpxError> parse_hwpx(std::span<const uint8_t> bytes,
                                                               const HwpxReadOptions& options = {});

// Rewrites every binaryItemIDRef (except on font and substFont elements) that
// names a binary item to "image" + its position (1-based); other text is
// kept byte for byte. With no items the text is returned as it is.
std::expected<std::string, model::HwpxError> rewrite_binary_item_refs(std::string_view xml,
                                                                      const std::vector<ManifestItem>& items);

// Gives each embedded font (and embedded substitute) the bin data id of the
// binary item its binaryItemIDRef names.
void resolve_font_binary_items(std::vector<std::vector<model::FontFace>>& font_faces,
                               const std::vector<ManifestItem>& items, const std::vector<uint16_t>& ids);

// Chart auxiliary entry names (under Chart/_rels/ or Chart/Resources/, not
// folders) in archive order.
std::vector<std::string> chart_aux_entries(const std::vector<std::string>& entry_names);
// Chart number → stored entry name of every "Chart/chart<digits>.xml" entry
// (numbers fitting 32 bits), ascending; of two names for one number the
// one without leading zeros, else the first in archive order.
std::vector<std::pair<uint32_t, std::string>> chart_parts(const std::vector<std::string>& entry_names);
// Chart numbers of the document's chart items (extension "ooxml_chart", id
// above 60000).
std::set<uint16_t> owning_chart_numbers(const std::vector<model::BinDataContent>& items);

// The extension of an item's href (after the last '.' of its last segment),
// "dat" when it has none.
std::string bin_item_extension(std::string_view href);

}  // namespace drel::hwpx
