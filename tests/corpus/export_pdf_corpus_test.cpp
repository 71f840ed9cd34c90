// Every HWP 5 and HWPX corpus document exports as one PDF that qpdf accepts,
// with as many pages as the document has, its fonts embedded and its Hangul
// text extractable; A4 pages measure 595.5 x 842.25 pt.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "cli/run_drel.h"
#include "corpus/corpus.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "renderer/pdf/pdf_export.h"
#include "renderer/pdf/pdf_test_support.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

// Hangul syllables (U+AC00 to U+D7A3) in UTF-8 text.
size_t count_hangul(std::string_view s) {
    // Decodes only three-byte sequences, the UTF-8 length of every Hangul syllable. For example ED
    // 95 9C gives 0xD000 + 0x540 + 0x1C = U+D55C, which is in range.
    size_t n = 0;
    // Adding to i instead of subtracting from size() avoids unsigned wrap-around on strings
    // shorter than two bytes.
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(s[i]), b1 = static_cast<unsigned char>(s[i + 1]),
                   b2 = static_cast<unsigned char>(s[i + 2]);
        // Anything else advances by one byte, so the scan finds its place again after ASCII, other
        // lengths or broken bytes.
        if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) continue;
        const uint32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if (cp >= 0xAC00 && cp <= 0xD7A3) ++n;
        // Together with the loop's own step this passes the whole sequence.
        i += 2;
    }
    return n;
}

// The width and height attributes of the svg start tag.
std::pair<double, double> svg_size(const std::string& svg) {
    // Takes the first match in the text, so the root tag must carry the attribute. The leading
    // space in the name keeps stroke-width from matching width.
    auto attr = [&](std::string_view name) {
        const size_t p = svg.find(name);
        if (p == std::string::npos) return 0.0;
        double v = 0.0;
        const char* b = svg.data() + p + name.size();
        // Stops at the closing quote; a value that is not a number leaves 0, which the caller
        // treats as no size.
        std::from_chars(b, svg.data() + svg.size(), v);
        return v;
    };
    return {attr(" width=\""), attr(" height=\"")};
}

// "Page    N size: W x H pts" lines of pdfinfo.
std::vector<std::pair<double, double>> pdf_page_sizes(const std::string& info) {
    std::vector<std::pair<double, double>> out;
    for (const std::string& line : split_lines(info)) {
        // The space after "Page" keeps out the "Pages:" line with the total.
        if (!line.starts_with("Page ") || line.find(" size: ") == std::string::npos) continue;
        // Seven is the length of " size: "; the padding after it varies.
        size_t s = line.find(" size: ") + 7;
        while (s < line.size() && line[s] == ' ') ++s;
        double w = 0.0, h = 0.0;
        const char* end = line.data() + line.size();
        auto [p, ec] = std::from_chars(line.data() + s, end, w);
        // For "595.5 x 842.25 pts" p stands at " x " after the width, and the height starts three
        // characters on. A line of another shape is dropped, which later shows up as a wrong page
        // count.
        if (ec != std::errc() || line.compare(p - line.data(), 3, " x ") != 0) continue;
        std::from_chars(p + 3, end, h);
        out.emplace_back(w, h);
    }
    return out;
}

// Hangul syllables in the character data of the text elements.
size_t hangul_in_text_elements(const std::string& svg) {
    size_t n = 0;
    for (size_t open = svg.find("<text"); open != std::string::npos; open = svg.find("<text", open + 5)) {
        const size_t start = svg.find('>', open);
        const size_t end = svg.find("</text>", open);
        if (start == std::string::npos || end == std::string::npos || start > end) continue;
        // Counting from the end of the start tag leaves out Hangul font names in its attributes.
        n += count_hangul(std::string_view(svg).substr(start, end - start));
    }
    return n;
}

// Fonts that pdffonts lists as not embedded ("emb" is the fifth column from the right).
std::vector<std::string> unembedded_fonts(const std::string& listing) {
    std::vector<std::string> out;
    const auto lines = split_lines(listing);
    // The first two lines are the column titles and the dashes.
    for (size_t i = 2; i < lines.size(); ++i) {
        std::vector<std::string> words;
        for (size_t p = 0; p < lines[i].size();) {
            const size_t b = lines[i].find_first_not_of(' ', p);
            if (b == std::string::npos) break;
            // The last word has no space after it; min turns npos into the line's end.
            const size_t e = std::min(lines[i].find(' ', b), lines[i].size());
            words.push_back(lines[i].substr(b, e - b));
            p = e;
        }
        // Counted from the right because font types such as "CID TrueType" contain spaces, while
        // the end is fixed: emb, sub, uni and the two numbers of the object ID. A line too short
        // to hold them is reported as well.
        if (words.size() < 6 || words[words.size() - 5] != "yes") out.push_back(lines[i]);
    }
    return out;
}

// Renders each page to SVG, exports them together, then lets the tools read the file back. The
// first failing check ends a document with its message; an empty string means it passed.
TEST(ExportPdfCorpus, EveryDocumentGivesAValidPdfOfAllItsPages) {
    DREL_REQUIRE_CORPUS();
    if (!tool_available("qpdf") || !tool_available("pdfinfo") || !tool_available("pdffonts") ||
        !tool_available("pdftotext"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    const fs::path dir = make_temp_dir("export_pdf_corpus");
    size_t exported = 0, a4_pages = 0, with_hangul = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const fs::path& p) -> std::string {
        const auto bytes = read_file(p);
        auto core = core::document_from_bytes(bytes);
        // Loading has its own corpus checks (an encrypted document does not load).
        if (!core) return {};
        const uint32_t n = core::page_count(*core);
        std::vector<std::string> pages;
        // Only noted here, because the export must still be tried with such a page to see it
        // refused.
        bool sizeless = false;
        for (uint32_t page = 0; page < n; ++page) {
            auto svg = core::render_page_svg_for_pdf(*core, page);
            if (!svg) return fmt::format("page {}: {}", page, core::debug_string(svg.error()));
            const auto [w, h] = svg_size(*svg);
            // The negated form also catches NaN.
            if (!(w > 0.0 && h > 0.0)) sizeless = true;
            pages.push_back(std::move(*svg));
        }
        const auto fonts = core::collect_embedded_font_files(*core);
        auto pdf = render::export_pdf(pages, {}, fonts);
        if (sizeless) {
            // A page without paper size (an HWPX section the reader has not sized
            // yet) has no page box: the export must refuse it, not write a bad PDF.
            if (pdf) return "a page without area was exported";
            // Only a refusal of the kind SvgParse is the expected one; other errors are reported.
            // Such a document is not counted as exported.
            return pdf.error().kind == render::PdfExportError::Kind::SvgParse ? std::string()
                                                                               : render::format_pdf_export_error(pdf.error());
        }
        if (!pdf) return render::format_pdf_export_error(pdf.error());
        const fs::path file = dir / (p.filename().string() + ".pdf");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf->data()), static_cast<std::streamsize>(pdf->size()));
        auto check = run_tool("qpdf", {"--check", file.string()});
        if (!check || check->status != 0) return "qpdf --check: " + (check ? check->out : std::string("not run"));
        // Text stays text, in embedded fonts: Hangul drawn on the pages comes back out.
        auto fonts_listing = run_tool("pdffonts", {file.string()});
        if (!fonts_listing || fonts_listing->status != 0) return "pdffonts failed";
        if (const auto bad = unembedded_fonts(fonts_listing->out); !bad.empty()) return "font not embedded: " + bad[0];
        // Counted in the SVG given to the exporter, to tell whether the PDF should hold Hangul at
        // all. The two counts are not compared; the PDF text needs just one syllable.
        size_t drawn_hangul = 0;
        for (const auto& page : pages) drawn_hangul += hangul_in_text_elements(page);
        if (drawn_hangul > 0) {
            auto text = run_tool("pdftotext", {file.string(), "-"});
            if (!text || text->status != 0) return "pdftotext failed";
            if (count_hangul(text->out) == 0) return fmt::format("{} Hangul syllables drawn, none in the PDF text", drawn_hangul);
            ++with_hangul;
        }
        // The range up to n makes pdfinfo print a size line for each page rather than one for the
        // document.
        auto info = run_tool("pdfinfo", {"-f", "1", "-l", std::to_string(n), file.string()});
        if (!info || info->status != 0) return "pdfinfo failed";
        const auto sizes = pdf_page_sizes(info->out);
        if (sizes.size() != n) return fmt::format("{} pages in the PDF, {} in the document", sizes.size(), n);
        for (uint32_t page = 0; page < n; ++page) {
            const auto [w, h] = svg_size(pages[page]);
            // The page box is the size in px rounded up, times 72/96: 793.7066 becomes 794 and
            // 595.5 pt, 1122.5066 becomes 1123 and 842.25 pt. The 1e-6 keeps a whole number with a
            // tiny float excess from going up by one.
            const double ew = std::ceil(w - 1e-6) * 0.75, eh = std::ceil(h - 1e-6) * 0.75;
            if (std::abs(sizes[page].first - ew) > 0.01 || std::abs(sizes[page].second - eh) > 0.01)
                return fmt::format("page {}: {} x {} pt for {} x {} px", page, sizes[page].first, sizes[page].second, w, h);
            // A4 paper (59528 x 84188 HWP units).
            if (std::abs(w - 793.7066) < 0.01 && std::abs(h - 1122.5066) < 0.01) {
                // Exact comparison works because both values are exact in binary; the check above
                // allows 0.01.
                if (sizes[page].first != 595.5 || sizes[page].second != 842.25)
                    return fmt::format("A4 page {}: {} x {} pt", page, sizes[page].first, sizes[page].second);
                ++a4_pages;
            }
        }
        ++exported;
        // Keeps the folder small over a large corpus; PDFs of failed documents go with the folder
        // at the end.
        fs::remove(file);
        return {};
    });
    fs::remove_all(dir);
    // These floors keep the test from passing when no document, A4 page or Hangul text was
    // actually checked.
    EXPECT_GT(exported, 0u);
    EXPECT_GT(a4_pages, 0u);
    EXPECT_GT(with_hangul, 0u);
}

TEST(ExportPdfCorpus, HangulTextWithOnlyTheFontDirFont) {
    DREL_REQUIRE_CORPUS();
    const fs::path doc = corpus_dir() / "hwp5" / "hwpjs__noori.hwp";
    if (!fs::exists(doc)) GTEST_SKIP() << "hwpjs__noori.hwp not in the corpus";
    const fs::path nanum = nanum_folder();
    if (nanum.empty()) GTEST_SKIP() << "fonts-nanum is not installed";
    if (!tool_available("pdftotext") || !tool_available("pdffonts")) GTEST_SKIP() << "poppler-utils missing";
    const fs::path dir = make_temp_dir("export_pdf_noori");
    // An empty configuration hides the system's fonts from fontconfig, so text can only be set
    // from the folder in DREL_FONT_DIR.
    const fs::path config = empty_fontconfig_file();
    const fs::path pdf = dir / "noori.pdf";
    auto r = run_drel({"export-pdf", doc.string(), "-o", pdf.string()}, {},
                      {"FONTCONFIG_FILE=" + config.string(), "DREL_FONT_DIR=" + nanum.string()});
    // Removed after the run that needs it and before the first assertion, so a failure does not
    // leave it behind.
    fs::remove(config);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(3페이지)"), std::string::npos);
    auto text = run_tool("pdftotext", {pdf.string(), "-"});
    ASSERT_TRUE(text);
    EXPECT_NE(text->out.find("한국형발사체"), std::string::npos) << text->out.substr(0, 500);
    auto fonts = run_tool("pdffonts", {pdf.string()});
    ASSERT_TRUE(fonts);
    const auto lines = split_lines(fonts->out);
    // Two heading lines and at least one font; otherwise the loop below would check nothing.
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = 2; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find("Nanum"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(" yes "), std::string::npos) << lines[i];
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing
