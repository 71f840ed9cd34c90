#pragma once
// The document facade: one loaded document and everything derived from it
// (resolved styles, composed paragraphs, pagination, the layout engine and
// the render options). Every document-core command and query works on it.
//
// Members are added by the subsystems that own their types; a member's
// value after load is given beside it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document_core/column_widths.h"
#include "document_core/error.h"
#include "document_core/events.h"
#include "document_core/page_render_cache.h"
#include "model/document.h"
#include "renderer/composer.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/pagination/pagination.h"
#include "renderer/pagination/section_measure.h"
#include "renderer/style_resolver.h"

namespace drel::core {

// The kind of bytes a document came from.
enum class SourceFormat : uint8_t { Hwp5 = 0, Hwpx = 1, Hwp3 = 2, Unknown = 3 };

// A paragraph whose stored line segments are missing or suspect.
struct LineLayoutCheck {
    enum class Location : uint8_t { BodyParagraph = 0, TableCellParagraph = 1 };
    // 0: no line segments but text; 1: one segment of line height 0;
    // 2 (HWPX only): one segment for a long text without line feeds.
    enum class Kind : uint8_t { MissingLineSegs = 0, ZeroHeightLine = 1, SingleLongLine = 2 };

    Location location = Location::BodyParagraph;
    uint64_t section_index = 0;
    uint64_t paragraph_index = 0;       // the body paragraph (holding the table for a cell)
    uint64_t control_index = 0;         // cell paragraphs: the table's control index
    uint64_t cell_paragraph_index = 0;  // cell paragraphs: index within the cell
    uint32_t cell_address = 0;          // cell paragraphs: column << 16 | row
    Kind kind = Kind::MissingLineSegs;

    friend bool operator==(const LineLayoutCheck&, const LineLayoutCheck&) = default;
};

inline constexpr const char* kDefaultFallbackFontPath = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

struct DocumentCore {
    model::HwpDocument document;
    std::vector<text::PaginationResult> pagination;  // one per section, by paginate_document
    text::ResolvedStyleSet styles;                   // resolved at `dpi`
    std::vector<std::vector<text::ComposedParagraph>> composed;  // per section, one per paragraph
    std::string fallback_font_path = kDefaultFallbackFontPath;
    std::vector<bool> dirty_sections;                // all true after load
    // Pagination's measurements, one per section, kept for measuring again
    // incrementally; they hold the sections' measured tables (below).
    std::vector<text::MeasuredSection> measured_sections;
    std::vector<std::optional<std::vector<bool>>> dirty_paragraphs;
    std::vector<std::vector<uint16_t>> para_column_index;
    // Per section, the widths drel composed the body paragraphs' lines in
    // where its columns differ in width (settle_lines_in_column_widths); a
    // paragraph missing was composed in its zone's narrowest column.
    std::vector<std::map<size_t, ColumnWidths>> column_widths;
    // Per section whose columns differ in width and whose lines keep clear
    // of objects (square, or set from the page), the body paragraphs' lines
    // as composed before they were set beside those objects: those rounds
    // set them in their columns from these, and beside the objects again.
    // Empty for the other sections.
    std::vector<std::vector<std::vector<model::LineSeg>>> lines_across;
    std::vector<DocumentEvent> events;  // queued by editing commands, emptied by begin/end_batch
    std::vector<LineLayoutCheck> line_layout_checks;
    double dpi = 96.0;
    // Keeps the position spaces of the paragraphs it lays out in pieces, and
    // the head texts of the cells' paragraphs, until the pages are dropped
    // (drop_kept_pages).
    layout::LayoutEngine layout_engine = [] {
        layout::LayoutEngine e = layout::create_layout_engine(96.0);
        e.paragraph_units.keep(true);
        e.owner_drops_kept = true;
        return e;
    }();
    // Pages drawn since the pages or the render options last changed; emptied
    // by pagination, by the render-option setters and by a section's recomposition.
    PageRenderCache page_render_cache;
    bool show_para_marks = false;
    bool show_control_codes = false;
    bool debug_overlay = false;
    bool batch_mode = false;
    SourceFormat source_format = SourceFormat::Unknown;

    // Settings copied into the layout engine before a page is built; no
    // operation changes them.
    std::string layout_document_text;
    std::optional<layout::ActiveField> layout_active_field;
    // (page index, is header) pairs whose header or footer is left out.
    std::set<std::pair<uint32_t, bool>> suppressed_header_footer;
    bool show_transparent_borders = false;
    bool clip_body = true;

    // The measured tables of every section, owned by pagination: those the
    // sections' measurements hold, which page layout reads.
    text::MeasuredTables measured_tables() const { return text::MeasuredTables(measured_sections); }
};

// An empty document (no sections) with the defaults above; source format Hwp5.
DocumentCore new_empty_document();

// The sum of the sections' page counts, at least 1.
uint32_t page_count(const DocumentCore& core);

// Drops what was kept of the pages drawn: their render trees and the
// paragraph data laid out for them. Whatever changes the pages, the
// paragraphs or how they are drawn calls it.
void drop_kept_pages(DocumentCore& core);

// Render options: store the value and drop cached page renders.
void set_show_paragraph_marks(DocumentCore& core, bool on);
void set_show_control_codes(DocumentCore& core, bool on);

// The page's SVG (render_page_svg) for callers that only ask for pages that
// exist and cannot go on after a render error: such an error is a caller
// bug and throws std::logic_error carrying the error's display text.
std::string render_page_svg_unwrap(DocumentCore& core, uint32_t page);

// {"version":"5.1.0.0","sectionCount":1,"pageCount":1,"encrypted":false,
//  "fallbackFont":"…","fontsUsed":["…",…]}
std::string document_info_json(const DocumentCore& core);

// The document's embedded font files (ttf, otf, ttc items of at most 32 MiB,
// 128 MiB in all), in item order.
std::vector<std::vector<uint8_t>> collect_embedded_font_files(const DocumentCore& core);

// The number of characters of the first paragraph; 0 without one.
size_t first_paragraph_char_count(const std::vector<model::HwpParagraph>* paragraphs);

}  // namespace drel::core
