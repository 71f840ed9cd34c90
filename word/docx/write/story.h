#pragma once
// The story writers of the DOCX writer: block lists (paragraphs, tables and
// the content controls around them), paragraphs with their runs, hyperlinks,
// tracked changes and bidirectional segments, the inline objects, and the
// section properties with their header and footer references. One
// `DocxWriteContext` carries what these writers share during one write.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/inflate.h"
#include "docx/embedded_parts.h"
#include "docx/error.h"
#include "docx/write/package_parts.h"
#include "docx/write/prop_writers.h"
#include "docx/write/write_report.h"
#include "word/doc/document.h"

namespace tressel::docx {

struct HeaderFooterPart {
    std::string file_name;  // "header1.xml"
    uint32_t story = 0;
    bool footer = false;
};

// A part made while the stories are written (charts, diagrams, 3D models,
// copied kept parts), stored after them.
struct PendingPart {
    std::string name;
    std::string bytes;
    std::string content_type;
    RelationshipSet rels;
};

// The text-box stories written inside one another.
struct NestedStories {
    std::vector<uint32_t> ids;
    std::set<uint32_t> entered;  // every story written at least once
    uint32_t nested_entries = 0;
    uint64_t total = 0;
};

// The place of a text-box story in a chain of linked boxes.
struct TextBoxLink {
    uint32_t id = 0;   // the chain's text-box id
    uint32_t seq = 0;  // 0 for the box that holds the text
};

// A part handed on to compression while it is written, so that a large part
// is never held whole: the compressed bytes so far with the CRC-32 and size
// of the text they hold.
struct PartStream {
    explicit PartStream(int level) : deflate(drel::base::InflateFormat::Raw, level) {}
    // Compresses the text and empties it.
    void take(std::string& text);

    drel::base::DeflateStream deflate;
    uint32_t crc = 0;
    uint64_t size = 0;
};

struct DocxWriteContext {
    const doc::WordDocument* document = nullptr;
    WriteReport* report = nullptr;
    std::string story;  // where the writers are, for the report: "body", "footnote 4"...

    std::vector<uint32_t> footnote_refs, endnote_refs;
    std::unordered_map<uint32_t, uint32_t> footnote_numbers, endnote_numbers;  // story id -> position
    std::optional<std::pair<doc::NoteKind, uint32_t>> current_note;
    std::optional<std::string_view> pending_note_mark;
    std::map<std::string, uint32_t> bookmark_ids;
    std::unordered_map<const doc::Paragraph*, std::string> paragraph_ids;
    std::vector<HeaderFooterPart> header_footer_parts;
    doc::HeaderSet headers_in_effect;
    std::vector<uint64_t> inline_control_offsets;
    // Bytes at the start of the next paragraph whose objects were written
    // ahead of the content controls that open it.
    uint64_t leading_markers_written = 0;
    uint32_t revision_counter = 0;
    // Move ranges open across runs and paragraphs: the id their start was
    // written with, the revision and the side (from or to).
    struct MoveRange {
        std::string id;
        uint32_t index = 0;
        bool from = false;
    };
    std::vector<MoveRange> open_move_ranges;
    // The table-of-contents field handed from the TOC paragraph to the entries after it.
    struct TocField {
        std::string instr;
        doc::CharProps props;
        bool locked = false, dirty = false;
    };
    bool toc_field_pending = false, toc_first_entry = false, toc_last_entry = false;
    std::optional<TocField> pending_toc_field;
    std::string comment_reference_style;
    // File names of the media items, and the keys of those something
    // written refers to (only these are stored).
    std::map<std::string, std::string> media_names;
    std::set<std::string> used_media;
    // The story id of the header that carries the text watermark where a
    // section has no header of its own, and the watermark markup the next
    // top-level paragraph of a header part takes.
    uint32_t watermark_header = UINT32_MAX;
    std::optional<std::string> pending_watermark_markup;

    // Drawings: ids, stacking order, kept markup and the parts it brings.
    uint32_t last_drawing_id = 0;
    std::set<uint32_t> kept_drawing_ids;  // every id a shape keeps
    std::set<uint32_t> used_drawing_ids;
    uint32_t last_relative_height = 251'658'240;
    std::optional<DocxError> deferred_error;
    std::vector<PendingPart> pending_parts;
    std::set<std::string> used_part_names;  // lower case
    std::map<std::string, uint32_t> part_name_counters;
    std::map<std::string, std::string, std::less<>> copied_parts;
    EmbeddedPartsManifest kept_manifest;
    uint64_t embedded_copy_budget = 268'435'456;
    uint64_t embedded_markup_budget = 134'217'728;
    NestedStories nested_stories;
    uint32_t equation_number = 0;  // the last number given to a numbered equation row
    std::map<uint32_t, TextBoxLink> textbox_links;
    std::set<std::string, std::less<>> kept_parts_written;  // source names of the kept parts copied
    std::map<std::string, bool, std::less<>> kept_xml_sound;  // source name: whether its XML is well formed
    bool glossary_replaced = false;  // the glossary is written from the model

    // The text of the part being streamed (the main document while write_docx
    // writes it) and where it goes; none when parts are built whole.
    const std::string* streamed_text = nullptr;
    PartStream* stream = nullptr;

    void left_out(std::string_view kind, std::string_view reason);
    void note_issues(PropIssues& issues);
    // Between runs and blocks: hands the text written so far on to the stream
    // once there is enough of it, when `out` is the streamed part.
    void hand_on(std::string& out) {
        constexpr size_t kStreamPiece = 1 << 20;
        if (stream && &out == streamed_text && out.size() >= kStreamPiece) stream->take(out);
    }
};

// The note number a reference writes (note_number_at its position), adding the
// note to the list on first reference.
uint32_t note_number_for(DocxWriteContext& ctx, doc::NoteKind kind, uint32_t id);
// The number of the note at `position` (from 0) of its kind's list: after
// the continuation notice's id 1 when the document sets one.
uint32_t note_number_at(const doc::WordDocument& d, doc::NoteKind kind, size_t position);

// A display equation array whose rows end in an equation number mark
// ("#") with the running number appended to those rows; none when no row
// asks for one. Every row holding a mark advances the count.
std::optional<doc::Math> number_equation_rows(DocxWriteContext& ctx, const doc::Math& math);

// Writes a block list; `body` marks the main document body (section breaks
// of paragraphs are written only there).
void write_blocks(DocxWriteContext& ctx, std::string& out, const doc::BlockList& blocks, RelationshipSet& rels,
                  bool body, uint32_t depth);
// One complete `w:sectPr` with its header and footer references.
void write_sect_pr(DocxWriteContext& ctx, std::string& out, const doc::SectionProps& s, RelationshipSet& rels);

// The run frame of an object written as a run: the tracked-change wrappers
// around it and its run properties (with their formatting change).
void open_revision_wrappers(DocxWriteContext& ctx, std::string& out, const doc::CharProps& p);
void close_revision_wrappers(const DocxWriteContext& ctx, std::string& out, const doc::CharProps& p);
void write_run_property_block(DocxWriteContext& ctx, std::string& out, const doc::CharProps& p, PropIssues* issues);

// A field result, ruby text or kept text: TAB as `w:tab`, a line end (CR,
// LF or CR LF) as one `w:br`, FF and U+000E as page and column breaks,
// other control characters dropped.
void write_run_text(std::string& out, bool deleted, std::string_view text);

// Content control placement over one block list.
struct ControlPlacement {
    std::vector<std::vector<const doc::ContentControl*>> opens;
    std::vector<uint32_t> closes;
    std::vector<std::vector<uint64_t>> inline_offsets;
};
ControlPlacement place_content_controls(const doc::BlockList& blocks);
// The opening of one control, kept markup checked first (broken fragments
// dropped and reported through `ctx` when given).
void write_sdt(std::string& out, const doc::ContentControl& c, DocxWriteContext* ctx);

bool is_toc_field(std::string_view instr);
// Whether the document's text watermark has a text to draw: its first 200
// characters not all white space.
bool has_watermark_text(const doc::WordDocument& d);
// The (first, last) blocks of a table of contents in a body block list: a
// paragraph holding a TOC field without result, and the TOC-styled
// paragraphs that follow it.
std::optional<std::pair<size_t, size_t>> find_toc_block_range(const doc::BlockList& blocks,
                                                              const WordStyleSheet& sheet,
                                                              const ControlPlacement& placement);

}  // namespace tressel::docx
