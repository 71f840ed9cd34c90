#pragma once
// The root of the document model: HwpDocument and its sections.
//
// Plain data with value semantics: copying a document copies its records;
// large kept streams and binary items are shared immutable buffers, so a
// copy never duplicates them. Moving is cheap.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/bin_data.h"
#include "model/common.h"
#include "model/doc_info.h"
#include "model/paragraph.h"
#include "model/version.h"
#include "platform/shared_span.h"

namespace drel::model {

struct FileHeader {
    // The FileHeader stream as read (256 bytes or more); absent unless read
    // from an HWP 5 file.
    std::optional<Bytes> raw_data;
    HwpVersion version;
    uint32_t properties = 0;  // bit 0 compressed, bit 1 password, others kept
    bool compressed = false;
    bool encrypted = false;
};

enum class PreviewImageFormat : uint8_t { Png, Bmp, Gif, Unknown };

// Sniffs a preview image: PNG signature (8 bytes), "BM", "GIF", else Unknown.
PreviewImageFormat sniff_preview_image_format(std::span<const uint8_t> image);

struct Preview {
    std::optional<Bytes> image;
    PreviewImageFormat image_format = PreviewImageFormat::Unknown;  // meaningful only with `image`
    std::optional<std::string> text;
};

// A compound-file stream no reader interprets, kept verbatim for writing back.
struct ExtraStream {
    std::string path;  // full path beginning with "/"
    platform::SharedSpan data;  // as stored, not decompressed (often a piece of the file's bytes)
};

// A named byte entry that travels with the document (review state).
struct DocumentExtraEntry {
    std::string name;
    Bytes bytes;
};

// A part of the document that its reader could not read whole, so that the
// document holds less than its file: a section stream or part whose content
// could not be parsed (the section stands empty), a stream whose stored data
// ends early, content nested past the reader's limit, a body stream that is
// no section, a master page that could not be read. The reader reports each
// one as a warning line as well; callers that deliver the document as a
// faithful copy refuse it.
struct ReadLoss {
    std::optional<uint32_t> section;  // index of the section it belongs to, when it belongs to one
    std::string part;                 // the stream or part: "/BodyText/Section1", "Contents/section0.xml"
    std::string reason;               // what could not be read, as the warning says it
};

struct Section {
    SectionDef section_def;
    std::vector<HwpParagraph> paragraphs;
    // The decompressed section stream as read; while present the HWP 5 writer
    // writes it instead of `paragraphs`. Null when absent.
    SharedBytes raw_stream;
    std::vector<RawRecord> tail_records;

    // Every edit of a section goes through here: the kept stream no longer
    // describes the section, so it is dropped.
    void mark_modified() { raw_stream.reset(); }
};

struct HwpDocument {
    FileHeader header;
    DocProperties doc_properties = DocProperties::absent();
    DocInfo doc_info;
    std::vector<Section> sections;
    std::optional<Preview> preview;
    std::vector<BinDataContent> bin_data_contents;
    std::vector<ExtraStream> extra_streams;
    std::vector<DocumentExtraEntry> extra_entries;
    // What the reader could not read whole, in reading order; empty when the
    // whole file was read.
    std::vector<ReadLoss> read_losses;

    // The first extra entry with this exact name, or null.
    const DocumentExtraEntry* find_extra_entry(std::string_view name) const;
    DocumentExtraEntry* find_extra_entry(std::string_view name);

    // The paragraph at (section, paragraph) for editing: clears that
    // section's raw_stream. Null when out of range.
    HwpParagraph* paragraph_for_edit(size_t section, size_t paragraph);

    // The content of BinData item `bin_data_id`, or null.
    const BinDataContent* find_bin_data(uint16_t bin_data_id) const;

    // The numbering an outline paragraph of section `section` naming none
    // of its own takes its head from, wherever it stands in the section: its
    // body, cells, captions, text boxes, notes, master pages. 0 (no head)
    // when there is no such section.
    uint16_t outline_numbering_of(size_t section) const;
};

// The HWP 5 stream name of section i: "/BodyText/Section" + i.
std::string section_stream_name(size_t index);

}  // namespace drel::model
