#pragma once
// A DOCX package converted to PDF by the office suite, headless and with a
// profile folder of its own, and the first page of a PDF rendered in grey
// levels; for the tests that check written documents in another program.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/docx_corpus.h"

namespace tressel::docx::testing {

inline bool have_office() { return run_command("command -v soffice >/dev/null 2>&1") == 0; }

struct OfficePdf {
    std::filesystem::path dir;  // a fresh folder of this process, removed by `remove`
    std::filesystem::path pdf;  // where the PDF is, when the conversion made one
    int status = -1;            // of the conversion
    std::string log;            // what it printed
    void remove() const {
        if (!std::getenv("TRESSEL_KEEP_OFFICE_OUTPUT")) std::filesystem::remove_all(dir);
    }
};

// Writes `bytes` as `stem`.docx into a fresh folder and converts it.
inline OfficePdf convert_docx_to_pdf(const std::vector<uint8_t>& bytes, std::string_view stem) {
    namespace fs = std::filesystem;
    OfficePdf out;
    out.dir = fs::temp_directory_path() / ("tressel-lo-" + std::string(stem) + "-" + std::to_string(::getpid()));
    fs::remove_all(out.dir);
    fs::create_directories(out.dir);
    const fs::path docx = out.dir / (std::string(stem) + ".docx");
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string profile = "file://" + (out.dir / "profile").string();
    out.status = run_command("timeout 300 soffice --headless --norestore -env:UserInstallation=" + profile +
                                 " --convert-to pdf --outdir '" + out.dir.string() + "' '" + docx.string() + "' 2>&1",
                             &out.log);
    out.pdf = out.dir / (std::string(stem) + ".pdf");
    return out;
}

inline int qpdf_check(const std::filesystem::path& pdf, std::string* log) {
    return run_command("qpdf --check '" + pdf.string() + "' 2>&1", log);
}

struct GreyImage {
    size_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A binary PGM (P5) with 8-bit samples, as pdftoppm -gray writes it; empty
// when the file has another form.
inline GreyImage read_pgm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    size_t w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    GreyImage img;
    if (magic != "P5" || max != 255 || w == 0 || h == 0 || w > 10000 || h > 10000) return img;
    img.pixels.resize(w * h);
    in.read(reinterpret_cast<char*>(img.pixels.data()), static_cast<std::streamsize>(img.pixels.size()));
    if (static_cast<size_t>(in.gcount()) != img.pixels.size()) return img;
    img.width = w;
    img.height = h;
    return img;
}

// The first page at `dpi` in grey levels (written beside the PDF); empty
// when it cannot be rendered.
inline GreyImage render_first_page(const OfficePdf& converted, int dpi) {
    const std::string stem = (converted.dir / "page").string();
    if (run_command("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 '" + converted.pdf.string() + "' '" +
                    stem + "' 2>&1") != 0)
        return {};
    for (const auto& e : std::filesystem::directory_iterator(converted.dir))
        if (e.path().extension() == ".pgm") return read_pgm(e.path());
    return {};
}

}  // namespace tressel::docx::testing
