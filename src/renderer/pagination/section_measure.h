#pragma once
// Pixel measurements of a section's paragraphs and tables, made before the
// section is split into pages: the height of every line and the spacing after
// it, the paragraph's spacing above and below, whether it holds a block table
// or a picture or equation, and one MeasuredTable per table.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "renderer/height_measurer.h"

namespace drel::text {
struct ComposedParagraph;
struct ResolvedStyleSet;
}  // namespace drel::text

namespace drel::text {

struct MeasuredParagraph {
    size_t para_index = 0;
    // spacing_before + lines (heights and spacings) + spacing_after, less the
    // guide-text correction, never below 0.
    double total_height = 0.0;
    double spacing_before = 0.0;
    double spacing_after = 0.0;
    std::vector<double> line_heights;   // one per line
    std::vector<double> line_spacings;  // the spacing after each line
    bool has_block_table = false;
    bool has_picture_or_equation = false;
    double object_height = 0.0;  // pictures and equations
    bool operator==(const MeasuredParagraph&) const = default;
};

struct MeasuredSection {
    std::vector<MeasuredParagraph> paragraphs;  // indexed by paragraph
    std::vector<text::MeasuredTable> tables;    // paragraph order, then control order
    bool operator==(const MeasuredSection&) const = default;
};

// The measured tables of every section, read where the sections'
// measurements keep them (no copy): entry i is section i's tables.
class MeasuredTables {
public:
    MeasuredTables() = default;
    explicit MeasuredTables(std::span<const MeasuredSection> sections) : sections_(sections) {}
    MeasuredTables(const std::vector<MeasuredSection>& sections) : sections_(sections) {}  // NOLINT: implicit
    size_t size() const { return sections_.size(); }
    std::span<const MeasuredTable> operator[](size_t section) const { return sections_[section].tables; }

private:
    std::span<const MeasuredSection> sections_;
};

// Measures everything.
MeasuredSection measure_section(double dpi, const std::vector<model::HwpParagraph>& paragraphs,
                                const std::vector<text::ComposedParagraph>& composed,
                                const text::ResolvedStyleSet& styles);

// Measures paragraphs whose flag is set (or that lie beyond the flags or the
// previous measurement) and copies the others; without flags, measures every
// paragraph but keeps the measurements of clean tables.
MeasuredSection measure_section_incremental(double dpi, const std::vector<model::HwpParagraph>& paragraphs,
                                            const std::vector<text::ComposedParagraph>& composed,
                                            const text::ResolvedStyleSet& styles, const MeasuredSection& previous,
                                            const std::optional<std::vector<bool>>& dirty);

MeasuredSection measure_section_reusing_tables(double dpi, const std::vector<model::HwpParagraph>& paragraphs,
                                               const std::vector<text::ComposedParagraph>& composed,
                                               const text::ResolvedStyleSet& styles,
                                               const MeasuredSection& previous);

MeasuredParagraph measure_paragraph(double dpi, const model::HwpParagraph& paragraph,
                                    const text::ComposedParagraph* composed, const text::ResolvedStyleSet& styles,
                                    size_t para_index, bool has_block_table, bool has_picture_or_equation,
                                    double object_height);

}  // namespace drel::text
