#pragma once
// Page SVG rendering queries of the document core: the page as SVG for
// display and export-svg (default or layered render path), with a font style
// sheet for the font options, and for PDF export.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/error.h"
#include "renderer/svg/font_faces.h"

namespace drel::core {

// How page SVG carries fonts: no style sheet, local() references, subsets of
// the used characters, whole font files.
enum class FontEmbedMode : uint8_t { None = 0, Style = 1, Subset = 2, Full = 3 };

// The layered path when QUIB_RENDER_PATH is exactly "layer-svg", else the default path.
std::expected<std::string, DocumentCoreError> render_page_svg(DocumentCore& core, uint32_t page);
std::expected<std::string, DocumentCoreError> render_page_svg_default(DocumentCore& core, uint32_t page);
std::expected<std::string, DocumentCoreError> render_page_svg_layered(DocumentCore& core, uint32_t page);

// The default path with the page's @font-face style sheet placed after the
// svg start tag.
std::expected<std::string, DocumentCoreError> export_page_svg(DocumentCore& core, uint32_t page, FontEmbedMode mode,
                                                              std::span<const std::filesystem::path> font_paths);

// The default path with marks, labels and the overlay always off.
std::expected<std::string, DocumentCoreError> render_page_svg_for_pdf(DocumentCore& core, uint32_t page);

// The document's own fonts of the families a page uses: embedded faces, then
// TrueType collections named by DocInfo font faces (32 MiB each, 128 MiB in all).
std::vector<render::EmbeddedFontFile> collect_page_embedded_fonts(const DocumentCore& core,
                                                                  const render::SvgRenderer& renderer);

}  // namespace drel::core
