#pragma once
// Picture names of an HWP 3 document and the blocks behind its body:
// embedded picture data and hyperlink targets.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/document.h"
#include "parser/hwp3/records.h"

namespace drel::hwp3 {

// Picture names to 1-based bin data ids, in the order names are first seen.
// Ids are 16-bit: once 65,535 names are known a new name gets 0 (no picture)
// and stays unregistered.
class PictureRegistry {
public:
    uint16_t id_of(std::string_view name);
    // Registered names by id (names()[id - 1]).
    const std::vector<std::string>& names() const { return names_; }

private:
    std::unordered_map<std::string, uint16_t> ids_;
    std::vector<std::string> names_;
};

// The extension of picture data by its first bytes: jpg, png, gif, bmp,
// wmf, emf, else bin.
std::string sniff_picture_extension(std::span<const uint8_t> data);

// Reads the extra blocks from the cursor (behind the body's paragraph list)
// to the end, a type-0 block or the first block that cannot be read, and
// fills the document's bin data entries and contents and the targets of the
// body's hyperlinks. Never fails.
void apply_extra_blocks(Cursor& c, PictureRegistry& registry, std::vector<model::HwpParagraph>& body,
                        model::DocInfo& info, std::vector<model::BinDataContent>& contents);

}  // namespace drel::hwp3
