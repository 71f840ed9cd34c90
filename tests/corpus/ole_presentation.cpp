/*
 * Digs the preview picture out of an embedded OLE object in three steps, each calling the one
 * before: the object's own bytes, the presentation stream inside that compound file, and the
 * metafile behind the stream's head. A step that fails gives an empty optional, which the later
 * ones pass on, so a caller sees that nothing came out but not where it stopped. No state is kept
 * between calls.
 */
#include "corpus/ole_presentation.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "corpus/corpus.h"
#include "model/model.h"
#include "parser/hwp5.h"
#include "platform/cfb.h"
#include "platform/zip_reader.h"

namespace drel::testing {

std::optional<std::vector<uint8_t>> ole_object(const std::string& kind, const std::string& file,
                                               const std::string& item) {
    const auto bytes = read_file(corpus_dir() / kind / file);
    std::vector<uint8_t> ole;
    if (kind == "hwp5") {
        ::testing::internal::CaptureStderr();
        auto doc = parser::parse_hwp5(bytes);
        (void)::testing::internal::GetCapturedStderr();
        if (!doc) return std::nullopt;
        // The item name plays no part for this kind: the object is taken by binary data id 1.
        const auto* bin = doc->find_bin_data(1);
        if (!bin) return std::nullopt;
        auto data = bin->bin_data_bytes_limited(model::kBinDataReadLimit);
        if (!data) return std::nullopt;
        ole = std::move(*data);
    } else {
        auto zip = platform::ZipArchive::open_borrowed(bytes);
        if (!zip) return std::nullopt;
        auto data = zip->read(item);
        if (!data) return std::nullopt;
        ole = std::move(*data);
    }
    // The stored form has the length in front; a reader may have taken it off.
    const uint8_t signature[4] = {0xD0, 0xCF, 0x11, 0xE0};
    if (ole.size() >= 4 && std::equal(signature, signature + 4, ole.begin())) return ole;
    // With the length in front the signature sits at bytes 4 to 7, so eight bytes must exist
    // before they are compared.
    if (ole.size() < 8 || !std::equal(signature, signature + 4, ole.begin() + 4)) return std::nullopt;
    return std::vector<uint8_t>(ole.begin() + 4, ole.end());
}

std::optional<std::vector<uint8_t>> ole_presentation(const OleSource& source) {
    auto ole = ole_object(source.kind, source.file, source.item);
    if (!ole) return std::nullopt;
    auto cfb = platform::CompoundFile::open(*ole);
    if (!cfb) return std::nullopt;
    // The stream's name starts with the control character 0x02.
    std::optional<size_t> index;
    // The walk does not stop at a match, so of several such paths the last one counts.
    for (const auto& e : cfb->walk())
        if (e.path.ends_with("OlePres000")) index = e.index;
    if (!index) return std::nullopt;
    auto pres = cfb->read(*index);
    if (!pres) return std::nullopt;
    return std::move(*pres);
}

std::optional<std::vector<uint8_t>> presentation_metafile(const OleSource& source) {
    auto pres = ole_presentation(source);
    // A stream of exactly 40 bytes has a head and no metafile, so it gives nothing. The check also
    // covers the reads of bytes 4 to 7.
    if (!pres || pres->size() <= 40) return std::nullopt;
    const auto& p = *pres;
    // Little-endian: the bytes 03 00 00 00 give 3.
    const uint32_t format = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    if (format != 3) return std::nullopt;
    return std::vector<uint8_t>(p.begin() + 40, p.end());
}

}  // namespace drel::testing
