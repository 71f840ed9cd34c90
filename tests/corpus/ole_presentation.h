#pragma once
// The presentation metafiles of the corpus's embedded OLE objects: the
// object's compound file, its "\x02OlePres000" stream, and the metafile
// after the stream's 40-byte head (clipboard format 3).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drel::testing {

struct OleSource {
    const char* kind;  // "hwp5" or "hwpx"
    const char* file;
    const char* item;  // the package entry of an HWPX file
};

// The three objects: two bitmap previews and a chart preview.
inline constexpr OleSource kOleSources[] = {
    {"hwp5", "hwplib__ole-object.hwp", ""},
    {"hwpx", "hwpxlib__SimpleOLE.hwpx", "BinData/ole1.ole"},
    {"hwpx", "hwpxlib__err20230426-chart.hwpx", "BinData/ole1.ole"},
};

// The OLE object's compound-file bytes (without the stored length).
std::optional<std::vector<uint8_t>> ole_object(const std::string& kind, const std::string& file,
                                               const std::string& item);

// The presentation stream of an object; nothing when it is missing.
std::optional<std::vector<uint8_t>> ole_presentation(const OleSource& source);

// The metafile of a presentation stream (from byte 40), or nothing when the
// stream is not a metafile picture.
std::optional<std::vector<uint8_t>> presentation_metafile(const OleSource& source);

}  // namespace drel::testing
