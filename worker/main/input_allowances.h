#pragma once
// What the worker takes on within its bounds (about 1 GiB of memory and ten
// seconds for any input it accepts), checked on the input before anything
// large is built from it: a small package can unpack into far more than the
// conversion can carry, and every byte and element of its XML costs memory
// again in each document the conversion builds (the element tree, the word
// model, the document of the HWP family, the written output, the reopened
// output and the snapshots). Such an input is refused at once, with the code
// the limit it would meet later gives.
//
// - The main part of a DOCX holding more body blocks (paragraphs and tables
//   directly in the body or in the cells of its tables) than the snapshot's
//   block budget: "SNAPSHOT_LIMIT", which the source snapshot would give
//   after the whole document was read. The main part is counted first, as
//   far as the DOCX reader would read it.
// - The XML parts of a ZIP package (names ending ".xml", ".rels" or ".hpf")
//   unpacking to more than kXmlBytesAllowance bytes or holding more than
//   kXmlElementAllowance elements in all: "PACKAGE_SIZE_LIMIT".
// - The DocInfo and BodyText streams of an HWP 5 file decompressing to more
//   than kRecordBytesAllowance bytes in all, or holding more than
//   kRecordCountAllowance records in all: "PACKAGE_SIZE_LIMIT". (A record
//   costs the conversion about what an XML element does.)
// - The sections of an HWP 5 file holding more paragraphs of their own
//   (not those in tables or other objects) than the snapshot's block
//   budget: "SNAPSHOT_LIMIT", which the snapshot of the converted document
//   would give, as each such paragraph becomes at least one block of it.
// - The body of an HWP 3 file inflating to more than kHwp3BodyBytesAllowance
//   bytes: "PACKAGE_SIZE_LIMIT".
// - The other parts of a ZIP package, or the embedded items of an HWP 5
//   file, inflating to more than kBinaryBytesAllowance bytes in all
//   (whatever their headers declare): "PACKAGE_SIZE_LIMIT".
//
// Anything these checks cannot read (a part that does not inflate, XML that
// does not parse) is left to the readers, which report it their own way.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace mirn::worker {

inline constexpr uint64_t kXmlBytesAllowance = 10u << 20;
inline constexpr uint64_t kXmlElementAllowance = 400'000;
inline constexpr uint64_t kRecordBytesAllowance = 16u << 20;
inline constexpr uint64_t kRecordCountAllowance = 400'000;
inline constexpr uint64_t kHwp3BodyBytesAllowance = 64u << 20;
// The paragraphs of a document read, nested ones included, before it is
// converted (each takes at least one record or element of the formats
// counted above; an HWP 3 body is counted only once read).
inline constexpr uint64_t kParagraphAllowance = 400'000;
inline constexpr uint64_t kBinaryBytesAllowance = 128u << 20;

// Success, or "SNAPSHOT_LIMIT" / "PACKAGE_SIZE_LIMIT" as above.
std::expected<void, std::string> check_input_allowances(std::span<const uint8_t> input);

// The body blocks of a DOCX main part as counted above (a lower bound of the
// blocks its word document holds), and its elements.
struct MainPartCount {
    uint64_t body_blocks = 0;
    uint64_t elements = 0;
};
MainPartCount count_main_part(std::string_view xml);

// The records of a decompressed HWP 5 record stream and, of them, the
// paragraphs as counted above (the level-0 paragraph headers of a section),
// up to the first record the stream does not hold whole.
struct RecordCount {
    uint64_t records = 0;
    uint64_t body_paragraphs = 0;
};
RecordCount count_records(std::span<const uint8_t> records);

}  // namespace mirn::worker
