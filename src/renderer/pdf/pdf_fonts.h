#pragma once
// The fonts that PDF export draws text with: a private fontconfig
// configuration holding the document's own fonts (written to a private
// temporary folder for the length of the export), the system fonts, the
// "ttfs" folders, the folders of DREL_FONT_DIR and the user's folders, with
// Korean fonts standing for the generic families.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drel::render {

using FontFileBytes = std::vector<uint8_t>;
using FamilyCandidates = std::array<std::string_view, 6>;

inline constexpr FamilyCandidates kSerifCandidates = {"바탕",              "Batang",         "AppleMyungjo",
                                                      "Noto Serif CJK KR", "NanumMyeongjo", "Noto Serif KR"};
inline constexpr FamilyCandidates kSansSerifCandidates = {"맑은 고딕",       "Malgun Gothic", "Apple SD Gothic Neo",
                                                          "Noto Sans CJK KR", "NanumGothic",   "Noto Sans KR"};
inline constexpr FamilyCandidates kMonospaceCandidates = {"D2Coding",          "GulimChe",
                                                          "굴림체",            "NanumGothicCoding",
                                                          "Noto Sans Mono CJK KR", "Noto Sans Mono"};

// One export's font configuration. While it lives, it is the configuration of
// the thread's default Pango/cairo font map (which the SVG renderer draws
// text through); the previous default comes back and the temporary folder of
// the embedded fonts is removed when it is destroyed.
class PdfFontDatabase {
public:
    struct Impl;
    explicit PdfFontDatabase(std::unique_ptr<Impl> impl);
    PdfFontDatabase(PdfFontDatabase&&) noexcept;
    PdfFontDatabase& operator=(PdfFontDatabase&&) noexcept;
    ~PdfFontDatabase();

    // Every family name of every face (each face's names in its own order).
    std::vector<std::string> family_names() const;
    // The families chosen for the generic names.
    const std::string& serif() const;
    const std::string& sans_serif() const;
    const std::string& monospace() const;
    // The folder holding the document's fonts (empty when there were none).
    const std::filesystem::path& embedded_folder() const;

private:
    std::unique_ptr<Impl> impl_;
};

// Builds the configuration in this order: the embedded font files (each face
// also named by its embedded-font family, "drel-embedded-..."), the system
// fonts, "ttfs", "ttfs/windows", "ttfs/hwp" (relative to the working folder),
// each folder of DREL_FONT_DIR, each of `font_paths`, "/mnt/c/Windows/Fonts".
// Missing folders and bytes that are no font are skipped; never fails.
PdfFontDatabase build_pdf_font_database(std::span<const std::filesystem::path> font_paths,
                                        std::span<const FontFileBytes> embedded_fonts);

// The first candidate that is a family name of some face (ASCII letters
// compared without case), else the first candidate.
std::string first_available_family(std::span<const std::string> families, const FamilyCandidates& candidates);

// The folders of a DREL_FONT_DIR value: ":"-separated, empty entries dropped.
std::vector<std::filesystem::path> split_font_dir_list(std::string_view value);

}  // namespace drel::render
