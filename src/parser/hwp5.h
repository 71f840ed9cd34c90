#pragma once
// The front door of the readers: format detection and the HWP 5 entry.
//
// parse_document looks at the first bytes of any input file and hands it to
// the HWPX, HWP 5 or HWP 3 reader. parse_hwp5 reads an HWP 5.0 compound
// file: FileHeader, DocInfo, the BodyText sections under a byte budget, the
// previews, the embedded items (fetched lazily later) and every stream it
// does not interpret, kept for writing back. A container the strict reader
// refuses is read again with the tolerant reader.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/errors.h"
#include "parser/cfb_reader.h"

namespace drel::hwpx {
class ReviewReader;
}

namespace drel::parser {

// The file bytes handed to a reader without a copy; the document shares
// them (embedded items are read from them on demand).
using SharedFile = platform::SharedSpan;

// An HWPX package is read with the track-change review given (the document
// core supplies one); without it the package's review state is not looked at.
std::expected<model::HwpDocument, model::ParseError> parse_document(std::span<const uint8_t> bytes,
                                                                    hwpx::ReviewReader* review = nullptr);
// The same without copying the bytes of an HWP 5 file.
std::expected<model::HwpDocument, model::ParseError> parse_document(SharedFile bytes,
                                                                    hwpx::ReviewReader* review = nullptr);
// Reads from a copy of the bytes.
std::expected<model::HwpDocument, model::ParseError> parse_hwp5(std::span<const uint8_t> bytes);
std::expected<model::HwpDocument, model::ParseError> parse_hwp5(SharedFile bytes);

struct FileHeaderFields {
    model::HwpVersion version;
    uint32_t properties = 0;
    bool compressed = false;  // bit 0
    bool encrypted = false;   // bit 1: password-protected
};

inline constexpr size_t kFileHeaderMinSize = 256;

// The FileHeader stream: at least 256 bytes, "HWP Document File" at 0, the
// version at 32 and the properties at 36.
std::expected<FileHeaderFields, model::HeaderError> parse_file_header(std::span<const uint8_t> stream);

// The decompressed-size budget of one load: a cap per stream and a total
// for DocInfo and all sections together.
struct ReadBudget {
    size_t per_stream = kMaxStreamSize;
    size_t remaining = kMaxTotalStreamSize;
};

// Reads sections 0 .. count - 1. A section whose records cannot be parsed
// becomes an empty section (with a warning line), a stream whose stored
// data ends early is read as far as it goes (with a warning line); each
// such loss is appended to `losses` when given. A stream that cannot be
// read at all, or the budget running out, fails the load.
std::expected<std::vector<model::Section>, model::ParseError> parse_body_text_sections(
    const StreamContainer& cfb, uint32_t count, bool compressed, ReadBudget& budget,
    std::vector<model::ReadLoss>* losses = nullptr);

// Every stream no reader interprets, as stored, in walk order. Streams
// under "/BodyText/" other than the sections 0 .. section_count - 1 that
// were read (a section after a gap in the numbering) are kept too, with a
// warning, and so are streams under "/BinData/" that no entry of
// `bin_data` names, so that saving the document does not lose them.
std::vector<model::ExtraStream> collect_extra_streams(const platform::CompoundFile& cfb, uint32_t section_count,
                                                      const std::vector<model::BinDataEntry>& bin_data = {});

// The version of the document library.
std::string_view library_version();

}  // namespace drel::parser
