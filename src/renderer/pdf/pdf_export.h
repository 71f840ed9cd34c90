#pragma once
// PDF export: page SVG documents drawn by librsvg onto one cairo PDF surface
// (both reached through the PDF module, pdf_backend.h),
// each page sized from its SVG (96 px to 72 pt), text set in fonts from the
// export's font configuration (pdf_fonts.h) and embedded as subsets by cairo.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/pdf/pdf_fonts.h"

namespace drel::render {

struct PdfExportError {
    enum class Kind {
        NoPages,       // "페이지가 없습니다"
        SvgParse,      // "SVG 파싱 실패: {}"
        PageConvert,   // "SVG→chunk 변환 실패: {}" (one page of several)
        PdfConvert,    // "PDF 변환 실패: {}" (a single page, or finishing the document)
        ModuleMissing, // the drawing module could not be loaded (detail says why)
    };
    Kind kind = Kind::NoPages;
    std::string detail;
};

// The message of an export error.
std::string format_pdf_export_error(const PdfExportError& e);

// One PDF document with one page per SVG text, in order. The first page that
// cannot be read or drawn ends the export; nothing is returned then.
std::expected<std::vector<uint8_t>, PdfExportError> export_pdf(std::span<const std::string> pages,
                                                               std::span<const std::filesystem::path> font_paths,
                                                               std::span<const FontFileBytes> embedded_fonts);

// A one-page PDF of one SVG text.
std::expected<std::vector<uint8_t>, PdfExportError> convert_page_svg_to_pdf(
    std::string_view svg, std::span<const std::filesystem::path> font_paths, std::span<const FontFileBytes> embedded_fonts);

// Widens font-family lists with the Korean fonts PDF export looks for:
// the exact values "휴먼명조" and "HCI Poppy", and lists ending in the
// generic families serif, sans-serif and monospace.
std::string add_pdf_font_fallbacks(std::string_view svg);

// Text elements with textLength (which the SVG renderer does not apply):
// gives each such <text> start tag an id "drel-tl-{n}" and returns the
// entries. `length`, `x` and `y` are the attribute values; `offset` is where the
// textLength attribute starts in the returned text.
struct TextLengthEntry {
    std::string id;
    double length = 0.0;
    double x = 0.0;
    double y = 0.0;
    size_t offset = 0;      // start of ` textLength="..."`
    size_t attr_size = 0;   // its length
};
std::vector<TextLengthEntry> mark_text_lengths(std::string& svg);

// Replaces the textLength attribute of each entry whose drawn width
// (`widths`, same order) is longer than its length by a uniform scale about
// (x, y) that brings the text down to that length. (cairo's PDF output places
// the glyphs of text under a non-uniform scale wrongly, so the glyphs keep
// their proportions.) Shorter texts keep their natural width. Works from the
// last entry back.
void apply_text_lengths(std::string& svg, std::span<const TextLengthEntry> entries, std::span<const double> widths);

// Removes every ` filter="url(...)"` attribute and returns how many; the
// offsets of `entries` follow the text.
size_t drop_svg_filters(std::string& svg, std::span<TextLengthEntry> entries = {});

}  // namespace drel::render
