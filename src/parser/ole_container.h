#pragma once
// What can be used of an embedded OLE object without its own application:
// the chart XML of an embedded chart, an EMF preview, a native raster image
// and the "Contents" stream. The object's bytes (a compound file of their own)
// come from the document's BinData item; nothing here runs while a document
// loads.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace drel::parser {

enum class OleImageKind { Bmp, Png, Jpeg, Gif };

struct OleImage {
    OleImageKind kind = OleImageKind::Bmp;
    std::vector<uint8_t> bytes;
};

struct OleContents {
    std::optional<std::vector<uint8_t>> preview_emf;  // EMF found in a presentation stream
    // A metafile presentation (clipboard format 3) as a placeable WMF file.
    std::optional<std::vector<uint8_t>> preview_wmf;
    std::optional<std::vector<uint8_t>> chart_xml;    // "OOXMLChartContents", unaltered
    std::optional<std::vector<uint8_t>> contents;     // root "Contents", unaltered
    std::optional<OleImage> native_image;             // Ole10Native data or a rebuilt bitmap
};

// Opens the bytes as a compound file and collects what it finds. Absent when
// the input is shorter than 8 bytes, is no compound file or holds none of the
// four parts. Never fails otherwise.
std::optional<OleContents> read_ole_chart(std::span<const uint8_t> bytes);

// The metafile of a presentation stream whose clipboard format is 3
// (metafile picture), as a WMF file of its own: a placeable header sized from
// the stream's extent (HIMETRIC) and the metafile's window in front of its
// records. Absent for any other stream.
std::optional<std::vector<uint8_t>> presentation_wmf(std::span<const uint8_t> stream);

// Recognises a raster image by its first bytes ("BM", PNG, JPEG, "GIF8");
// absent for fewer than 4 bytes or anything else.
std::optional<OleImage> sniff_ole_image(std::span<const uint8_t> bytes);

}  // namespace drel::parser
