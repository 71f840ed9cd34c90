#pragma once
// The export directions of the program: the DOCX reader and writer, the
// readers of the HWP family, smart export, the HWPX writer and its package
// check, and the two converters.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "model/document.h"
#include "worker/main/export_pipeline.h"

namespace mirn::directions {

// A measured layout nests at most this deep.
inline constexpr size_t kMeasuredNestingLimit = 512;

// The document of the HWP family the library directions hand the pipeline.
class HeldHwpDocument final : public worker::HwpDocumentHandle {
public:
    explicit HeldHwpDocument(drel::model::HwpDocument d) : document(std::move(d)) {}
    drel::model::HwpDocument document;
};

const drel::model::HwpDocument& held_document(const worker::HwpDocumentHandle& handle);

class LibraryDirections final : public worker::ExportDirections {
public:
    std::optional<tressel::doc::WordDocument> read_docx(std::span<const uint8_t> bytes,
                                                        worker::ExportReport* source) override;
    std::optional<std::vector<uint8_t>> write_docx(const tressel::doc::WordDocument& document,
                                                   worker::ExportReport& report) override;
    std::optional<worker::HwpHandle> parse_document(std::span<const uint8_t> bytes) override;
    std::expected<worker::HwpHandle, std::string> build_measured_document(std::span<const uint8_t> bytes) override;
    std::optional<std::vector<uint8_t>> save_hwpx(const worker::HwpDocumentHandle& document) override;
    std::vector<std::string> check_hwpx_package(std::span<const uint8_t> bytes,
                                                const worker::HwpDocumentHandle& document) override;
    std::optional<uint64_t> count_pages(const worker::HwpDocumentHandle& document) override;
    std::expected<worker::HwpHandle, std::string> convert_word_to_hwp(const tressel::doc::WordDocument& document,
                                                                      worker::ExportReport& report) override;
    std::expected<tressel::doc::WordDocument, std::string> convert_hwp_to_word(
        const worker::HwpDocumentHandle& document, worker::ExportReport& report) override;
};

}  // namespace mirn::directions
