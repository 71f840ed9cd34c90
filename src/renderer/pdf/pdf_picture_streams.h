#pragma once
// PNG pictures written into a PDF without cairo compressing their pixels
// again. cairo only takes a picture's pixels (and deflates them at zlib's
// default level, the larger part of the time of a document with big PNGs),
// or a JPEG's own bytes. So the PDF module hands cairo a stand-in: an empty
// surface of the picture's size carrying a tiny JPEG header that names the
// picture, which cairo writes as it is; once the document is finished, each
// stand-in's image object is replaced by the picture's own streams and the
// cross-reference table written again.
//
// Used by the PDF module; nothing here needs cairo, so the tests call it
// directly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace drel::render {

// A PNG's samples as the PDF image objects that show what cairo writes for
// the same picture decoded by the picture loader and premultiplied: the
// colour samples (8-bit RGB; those of a fully transparent pixel are 0) and,
// unless every pixel is opaque, an 8-bit soft mask. Both deflated.
struct PdfPictureStreams {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> color;
    // The colour stream is the PNG's own compressed rows (PNG row filters:
    // /Predictor 15 over `width` columns of 3 colours).
    bool predicted = false;
    std::vector<uint8_t> alpha;  // empty: opaque
};

// The streams of an 8-bit RGB or RGBA PNG that is not interlaced and reads
// cleanly to its end: every chunk's checksum right, no critical chunk but
// IHDR, IDAT and IEND, no transparency chunk or palette, the rows inflating
// to exactly their size with valid filters, nothing after IEND. Anything
// else gives nothing: such pictures keep the decoder and cairo's own
// writing, which may judge them otherwise.
std::optional<PdfPictureStreams> pdf_picture_streams_from_png(std::span<const uint8_t> png);

// The JPEG header a stand-in carries: `width` x `height`, three components,
// a comment holding `name`. cairo writes it as the image object's stream.
std::string pdf_stand_in_jpeg(uint32_t width, uint32_t height, const std::string& name);

struct PdfStreamSwap {
    std::string stand_in;  // the stand-in's JPEG bytes
    const PdfPictureStreams* streams = nullptr;
};

// Replaces every image object of `pdf` whose stream is a stand-in's bytes by
// the picture's streams (the soft mask a new object), keeping the object's
// number and its other entries, and writes the cross-reference table, the
// trailer's size and the table's offset again. A stand-in not in the file
// (a picture never drawn) is passed over. The file must have been written
// with one classic cross-reference table as cairo writes it; when it is not,
// or a stand-in's object does not read as cairo writes one, the file is left
// as it is and false returned.
bool swap_pdf_image_streams(std::vector<uint8_t>& pdf, std::span<const PdfStreamSwap> swaps);

}  // namespace drel::render
