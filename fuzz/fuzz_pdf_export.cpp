// SVG to PDF on arbitrary input: the bytes as one page's SVG text (the text
// preparation steps, then the whole conversion) and as a written PDF for the
// repair of repeated dictionary keys. A converted page must come out with
// no repeated key left to blank, and the repair never changes a file's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "renderer/pdf/pdf_dictionary_keys.h"
#include "renderer/pdf/pdf_export.h"

namespace {

// System fonts are left out so that a run does not scan the font folders.
void use_no_system_fonts() {
    static const bool done = [] {
        const std::filesystem::path conf = std::filesystem::temp_directory_path() / "drel-fuzz-pdf-fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        ::setenv("DREL_FONT_DIR", "", 1);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drel::render;
    // Larger texts only make librsvg slower, not the paths here different.
    constexpr size_t kMaxInput = 64 * 1024;
    if (size > kMaxInput) return 0;
    use_no_system_fonts();

    std::vector<uint8_t> raw(data, data + size);
    (void)blank_repeated_dictionary_keys(raw);
    if (raw.size() != size) __builtin_trap();

    const std::string svg(reinterpret_cast<const char*>(data), size);
    std::string text = add_pdf_font_fallbacks(svg);
    std::vector<TextLengthEntry> entries = mark_text_lengths(text);
    (void)drop_svg_filters(text, entries);
    std::vector<double> widths;
    for (size_t i = 0; i < entries.size(); ++i) widths.push_back(static_cast<double>(i % 3) * 7.5);
    apply_text_lengths(text, entries, widths);

    if (auto pdf = convert_page_svg_to_pdf(svg, {}, {})) {
        if (blank_repeated_dictionary_keys(*pdf) != 0) __builtin_trap();
    }
    return 0;
}
