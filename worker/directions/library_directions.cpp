#include "worker/directions/library_directions.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "docx/read/reader.h"
#include "model/walk.h"
#include "docx/write/docx_writer.h"
#include "document_core/document_loading.h"
#include "document_core/hwpx_save.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "smart_export/document.h"
#include "smart_export/input.h"
#include "worker/hwp_to_word/hwp_to_word.h"
#include "worker/main/input_allowances.h"
#include "worker/roundtrip/native_snapshot.h"

namespace mirn::directions {

namespace {

// Bit 2 of an HWP 5 file header: a distribution document, whose body
// streams hold only a notice and whose content sits in encrypted view
// streams the reader does not open.
constexpr uint32_t kDistributionDocument = 0x4;

worker::HwpHandle hold(drel::model::HwpDocument document) {
    return std::make_unique<HeldHwpDocument>(std::move(document));
}

}  // namespace

const drel::model::HwpDocument& held_document(const worker::HwpDocumentHandle& handle) {
    return static_cast<const HeldHwpDocument&>(handle).document;
}

std::optional<tressel::doc::WordDocument> LibraryDirections::read_docx(std::span<const uint8_t> bytes,
                                                                       worker::ExportReport* source) {
    tressel::docx::ReadReport warnings;  // recoverable problems; the export has its own checks
    auto read = tressel::docx::read_docx_with_report(bytes, warnings);
    if (!read) return std::nullopt;
    // A reference to an entity nothing defines stands for no text; the text
    // around it is carried without it, and the report says where.
    if (source)
        for (const auto& dropped : warnings.dropped_references)
            source->items.push_back({dropped.part, "text", "native-decomposed", "UNDEFINED_ENTITY_REFERENCE_DROPPED"});
    return std::move(*read);
}

std::optional<std::vector<uint8_t>> LibraryDirections::write_docx(const tressel::doc::WordDocument& document,
                                                                  worker::ExportReport& report) {
    auto written = tressel::docx::write_docx_with_report(document);
    if (!written) return std::nullopt;
    for (const auto& left_out : written->report.entries)
        worker::record_left_out_item(report.items, left_out.story, left_out.kind);
    return std::move(written->bytes);
}

std::optional<worker::HwpHandle> LibraryDirections::parse_document(std::span<const uint8_t> bytes) {
    auto parsed = drel::parser::parse_document(bytes);
    if (!parsed) return std::nullopt;
    // Converting the notice would report a document without its content.
    if (parsed->header.properties & kDistributionDocument) return std::nullopt;
    // So would converting what could be read of a damaged one: a section,
    // part or stream the reader could not read whole is missing from it.
    if (!parsed->read_losses.empty()) return std::nullopt;
    return hold(std::move(*parsed));
}

std::expected<worker::HwpHandle, std::string> LibraryDirections::build_measured_document(
    std::span<const uint8_t> bytes) {
    auto layout = drel::smart_export::read_positioned_layout(bytes, kMeasuredNestingLimit);
    if (!layout) return std::unexpected(std::string("INVALID_MEASURED_DOCUMENT"));
    auto built = drel::smart_export::build_smart_export_document(*layout);
    if (!built) return std::unexpected(std::move(built.error()));
    return hold(std::move(*built));
}

std::optional<std::vector<uint8_t>> LibraryDirections::save_hwpx(const worker::HwpDocumentHandle& document) {
    auto saved = drel::core::save_hwpx_keeping_review(held_document(document));
    if (!saved) return std::nullopt;
    return std::move(saved->bytes);
}

std::vector<std::string> LibraryDirections::check_hwpx_package(std::span<const uint8_t> bytes,
                                                               const worker::HwpDocumentHandle& document) {
    return drel::serializer::hwpx::check_hwpx_package(bytes, held_document(document));
}

std::optional<uint64_t> LibraryDirections::count_pages(const worker::HwpDocumentHandle& document) {
    // The lines drel composed for a document built in memory are set as they
    // are to be written (started again at each page's top); loaded as they
    // stand they would be taken for lines still to be set in their columns.
    // They are composed afresh, as for a package that stores none: each
    // paragraph is read with one line without a height, which the load
    // composes (an empty paragraph keeps its line, as it is drawn).
    drel::model::HwpDocument laid = held_document(document);
    const auto afresh = [](drel::model::HwpParagraph& p) {
        if (p.line_segs_reflowed) p.line_segs.assign(1, drel::model::LineSeg{.tag = 0x60000});
    };
    for (drel::model::Section& section : laid.sections) {
        drel::model::for_each_paragraph_deep(section.paragraphs, afresh);
        for (drel::model::MasterPage& master : section.section_def.master_pages)
            drel::model::for_each_paragraph_deep(master.paragraphs, afresh);
    }
    auto core = drel::core::load_model(std::move(laid), drel::core::SourceFormat::Hwpx);
    if (!core) return std::nullopt;
    return drel::core::page_count(*core);
}

std::expected<tressel::doc::WordDocument, std::string> LibraryDirections::convert_hwp_to_word(
    const worker::HwpDocumentHandle& document, worker::ExportReport& report) {
    const drel::model::HwpDocument& source = held_document(document);
    // The allowances the input was checked against, once more on the
    // document read, before the word document is built: an HWP 3 body
    // cannot be counted before it is read. Each paragraph of a section
    // becomes at least one block of the snapshot.
    uint64_t own = 0, all = 0;
    for (const auto& section : source.sections) {
        own += section.paragraphs.size();
        drel::model::for_each_paragraph_deep(section.paragraphs, [&](const drel::model::HwpParagraph&) { ++all; });
    }
    if (own > roundtrip::kSnapshotBlockBudget) return std::unexpected(std::string("SNAPSHOT_LIMIT"));
    if (all > worker::kParagraphAllowance) return std::unexpected(std::string("PACKAGE_SIZE_LIMIT"));
    return hwp_to_word::convert_hwp_to_word(source, report);
}

}  // namespace mirn::directions
