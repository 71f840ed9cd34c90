#pragma once
// Pictures: a word picture becomes an HWP picture control whose image bytes
// are a BinData item of the document, carried unchanged. Every picture of
// one media item refers to the same BinData item, which shares the media
// bytes with the word document. The mapper itself is convert_picture_to_hwp
// (mappers.h).
//
// The crop is measured, as HWP measures it, in the image's own size (75
// HWPUNIT a pixel, kept as the picture's image dimensions) when the image's
// header tells its pixels (PNG, JPEG, GIF, BMP); otherwise in the picture's
// original size (its size before cropping).

#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// Media of at most this many bytes (and at least one) are carried.
inline constexpr uint64_t kPictureMediaByteLimit = 52'428'800;
// BinData ids above this one are left to native charts.
inline constexpr uint16_t kLastPictureBinDataId = 59'999;

// The BinData extension of a media name: the text after its last "." (the
// whole name without one), ASCII lower-cased; none for a format HWP
// pictures do not hold (png, jpg, jpeg, gif, bmp, tif, tiff, svg, emf and
// wmf are held).
std::optional<std::string> picture_format(std::string_view media_name);

// The bytes of the word document's media item `media`: "MISSING_IMAGE_ASSET"
// when it has none, "INVALID_IMAGE_ASSET" when they are empty or over
// kPictureMediaByteLimit.
Result<doc::SideBytes> picture_media_bytes(const WordToHwpContext& ctx, const std::string& media);

// The BinData id a media item is carried under: the item's bytes (checked
// by the caller, with the extension picture_format gives) become a BinData
// item on its first use, later uses share it. Failures: "RESOURCE_LIMIT",
// "ASSET_LIMIT" and the package size check's codes.
Result<uint16_t> carry_media_bin_data(WordToHwpContext& ctx, const std::string& media, const doc::SideBytes& bytes,
                                      const std::string& format);

// Whether the kept markup of a picture's shape properties says nothing
// beyond what the picture already carries: only pic:spPr (bwMode "auto"),
// a:xfrm with the picture's own rotation and flips, a:off at 0, 0, a:ext of
// the picture's size, a:prstGeom "rect" and an empty a:avLst, with white
// space between them and no relationship. A fragment whose prefixes are
// left undeclared is read with the package's usual prefixes. Failures: the
// kept-XML check's codes, "INVALID_PICTURE_SOURCE_XML".
Result<bool> is_plain_picture_source(const doc::Embedded& source, float width_pt, float height_pt,
                                     const doc::Float& placement);

}  // namespace mirn::word_to_hwp
