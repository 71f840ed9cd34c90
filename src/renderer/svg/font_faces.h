#pragma once
// @font-face rules of a page: local() references, or the fonts themselves as
// base64 data URIs (subsets of the used characters, or whole files). The
// document's own font files come first in choice and last in the text.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/svg/svg_renderer.h"

namespace drel::render {

// A font file that the document itself carries.
struct EmbeddedFontFile {
    std::string family;
    std::shared_ptr<const std::vector<uint8_t>> data;
};

// One font file found in a folder is read only up to 32 MiB, and at most
// 128 MiB of font files are read per page.
inline constexpr uint64_t kFontFileLimit = 33554432;
inline constexpr uint64_t kFontPageBudget = 134217728;

// The style text of a page (empty when there is nothing to declare). Reads
// the renderer's font_mode and used_fonts; never fails.
std::string build_font_face_css(const SvgRenderer& r, std::span<const std::filesystem::path> font_paths,
                                std::span<const EmbeddedFontFile> embedded);

// Rules for the used families not in `written`, from font files or as local
// references.
std::string append_font_file_faces(const SvgRenderer& r, std::span<const std::filesystem::path> font_paths,
                                   const std::set<std::string>& written);

// Appends one data-URI rule when the bytes are a usable font (a cmap and a
// valid OS/2 table) and returns true; else leaves `out` alone. With
// `subset_chars` the font is cut down to those characters first (the whole
// file is embedded when the subsetter fails).
bool append_font_data_face(std::string& out, std::string_view family, std::span<const uint8_t> bytes,
                           const std::set<char32_t>* subset_chars = nullptr);

// The local-reference rule of a family.
std::string local_font_face_rule(std::string_view family);

// The font subset holding the glyphs of the given characters; nothing when
// the subsetter fails.
std::optional<std::vector<uint8_t>> subset_font(std::span<const uint8_t> bytes, const std::set<char32_t>& chars);

// The folders searched for font files, in order.
std::vector<std::filesystem::path> font_search_folders(std::span<const std::filesystem::path> font_paths);

// The candidate file names of a family: the font-file table's names, then
// generated names of the family and of its aliases. Empty for a name that
// could leave a folder (separators, "..", ':', control characters).
std::vector<std::string> font_file_candidates(std::string_view family);

}  // namespace drel::render
