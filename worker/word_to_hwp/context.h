#pragma once
// The state of one DOCX to HWP conversion, shared by the driver and every
// mapper: the HWP document being built, the word document read, the
// report, and the bookkeeping the closing checks read. The driver creates
// it for one call and drops it when the call ends, whatever the outcome.
//
// Every operation returns its result or a failure text, which callers pass
// up unchanged: "EXPORT_MAPPER_GAP:" + reason after a blocked report item
// (record_mapping_gap), or a bare code such as "RESOURCE_LIMIT".

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "model/document.h"
#include "word/doc/document.h"
#include "worker/main/fidelity_report.h"
#include "worker/word_to_hwp/support.h"

namespace mirn::word_to_hwp {

template <class T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

// The block and story converters refuse a call once this many calls of
// either were made, or below this nesting depth.
inline constexpr uint64_t kBlockCallLimit = 100'000;
inline constexpr uint32_t kBlockDepthLimit = 24;

// The hash indexes through which char shapes, para shapes, tab
// definitions, border fills and font faces are shared (records.cpp).
struct RecordIndex;
struct RecordIndexDeleter {
    void operator()(RecordIndex* index) const;
};

// The number last given to a footnote and to an endnote.
struct NoteNumbers {
    uint16_t footnote = 0;
    uint16_t endnote = 0;
};

// What a (num id, level) pair of the word numbering became: a numbering
// or a bullet, by its 1-based id.
struct ListHead {
    model::HeadType type = model::HeadType::None;
    uint16_t id = 0;
};

// An embedded face of a font, by font name, bold and italic.
using EmbeddedFaceKey = std::tuple<std::string, bool, bool>;

// The formatting a table cell gives its paragraphs (the table-style layer),
// while the cell's content is converted.
struct CellContext {
    doc::ParaProps paragraph;
    doc::CharProps run;
};

// The canonical form of a kept XML part with a digest of its strings, so
// that most unequal pairs differ at the digest.
struct CanonicalXml {
    std::vector<std::string> strings;
    uint64_t digest = 0;
    bool operator==(const CanonicalXml& o) const { return digest == o.digest && strings == o.strings; }
};

// The source's kept-parts manifest once read (native_parts.h).
struct NativePartManifestHolder;

struct WordToHwpContext {
    WordToHwpContext(const doc::WordDocument& source, worker::ExportReport& export_report,
                     model::HwpDocument initial)
        : document(std::move(initial)), word(source), report(export_report) {}

    model::HwpDocument document;              // under construction; every mapper adds to it
    std::optional<CellContext> cell_context;  // set by the block converter around each cell
    const doc::WordDocument& word;
    worker::ExportReport& report;
    // The style, list and font mappers keep their private lookup tables
    // here beside these.
    StoryIdSet stories_in_progress;  // a story met again while listed here is a cycle
    StoryIdSet referenced_stories;   // converted or referenced by a converted object
    uint64_t block_calls = 0;        // calls of the block and story converters
    NameSet handled_names;           // kept part names claimed and side-data keys consumed
    std::optional<uint16_t> outline_numbering_id;  // made on the first outline-level paragraph
    uint32_t next_object_id = 1;                   // instance id of the next converted object
    NoteNumbers note_numbers;
    uint8_t page_number_format = 0;  // number shape of the current section's page numbers
    bool page_number_shown = false;  // the last page-number position written shows the number (HWP carries it on)
    const doc::SectionProps* previous_section = nullptr;  // the section converted last, in the word document
    std::map<std::string, uint8_t, std::less<>> style_memo;  // word style id -> HWP style index
    std::map<std::pair<uint32_t, uint8_t>, ListHead> list_memo;  // (num id, level) -> head
    // Filled by the embedded-font mapper: the BinData id of each embedded
    // face, and the face record each font-table font starts from.
    std::map<EmbeddedFaceKey, uint16_t> embedded_face_ids;
    std::map<std::string, model::FontFace, std::less<>> font_table_faces;
    // The BinData id each media item of the word document was stored under:
    // every picture showing that item refers to the one BinData item.
    std::map<std::string, uint16_t, std::less<>> media_bin_data_ids;
    // The note whose story is being converted (kind 0 footnote, 1 endnote;
    // story id): its own reference mark in that story is its number.
    std::optional<std::pair<uint8_t, uint32_t>> current_note;
    std::unique_ptr<RecordIndex, RecordIndexDeleter> record_index;  // made on first use
    // Canonical forms of the source's kept parts, made once per part name.
    std::map<std::string, std::shared_ptr<const CanonicalXml>, std::less<>> canonical_parts;
    // Kept chart parts already carried: root part name -> its chart's BinData id.
    std::map<std::string, uint16_t, std::less<>> packaged_charts;
    std::shared_ptr<const NativePartManifestHolder> source_manifest;  // read on first use
    // The borders and shading of the last bordered paragraph and the border
    // fill made for them: a neighbour bordered alike shares that fill, so
    // that HWP joins the two into one box as Word does.
    struct BorderedParagraphFill {
        doc::Borders borders;
        std::optional<doc::Rgb> shading;
        uint16_t id = 0;
    };
    std::optional<BorderedParagraphFill> last_bordered_fill;
    // Text boxes of wrapped drawings grown past their line (shapes.h): story
    // id -> points their left and right, and their top and bottom margins
    // gain, so that their text keeps its place in the larger box.
    std::map<uint32_t, std::pair<float, float>> text_box_margin_gain;
};

// The instance id of the next converted object; "OBJECT_LIMIT" once the
// sequence is used up.
Result<uint32_t> take_object_id(WordToHwpContext& ctx);

// Takes one step of the block and story budget: "RESOURCE_LIMIT" when the
// budget is spent or `depth` is not below `depth_limit`.
Status take_conversion_step(WordToHwpContext& ctx, uint32_t depth, uint32_t depth_limit);

// Appends the blocked item (source id, kind, "blocked", reason) and
// returns "EXPORT_MAPPER_GAP:" + reason, which the caller returns at once.
std::string record_mapping_gap(worker::ExportReport& report, std::string_view source_id, std::string_view kind,
                               std::string_view reason_code);

// The prefix of every failure that follows a blocked item.
inline constexpr std::string_view kMapperGapPrefix = "EXPORT_MAPPER_GAP:";

}  // namespace mirn::word_to_hwp
