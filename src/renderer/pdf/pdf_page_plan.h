#pragma once
// How a page SVG is drawn into the PDF. The SVG renderer lays out every
// <text> element on its own (a text layout per element), and pages hold one
// element per glyph cluster, so text is most of the drawing time. A plain
// text element (its own position, font, size, weight, style and colour,
// under nothing but rectangular clips) is therefore drawn by the PDF module
// itself, with one layout per distinct text and font for the whole document,
// exactly as the SVG renderer would draw it. So is a plain picture (a JPEG
// or PNG of its own position and size, stretched to its box): the module
// decodes each picture once per document and hands a JPEG's own bytes to
// the PDF, where the SVG renderer has every picture's pixels compressed
// again. Everything else stays with the SVG renderer: each run of other
// elements between such texts and pictures is wrapped in a group of its own
// and drawn in its turn, so the painting order is kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drel::render {

struct PdfClipRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// One text element drawn by the PDF module.
struct PdfTextRun {
    std::string family;  // the family list as the SVG renderer reads it: names joined by ','
    std::string text;    // UTF-8, references replaced
    double size = 0.0;   // px
    int weight = 400;
    int style = 0;  // 0 normal, 1 oblique, 2 italic
    // The baseline start. When `transformed`, the element was positioned by
    // transform="translate(x,y) scale(x_scale,1)" and drawn at its origin.
    double x = 0.0;
    double y = 0.0;
    double x_scale = 1.0;
    bool transformed = false;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint32_t clip = 0;  // index into PdfPagePlan::clips (0: not clipped)
};

// One picture drawn by the PDF module: the decoded bytes of a data: URL,
// stretched over the box (preserveAspectRatio="none").
struct PdfImage {
    std::string mime;  // "image/jpeg" or "image/png"
    std::vector<uint8_t> bytes;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    // A cropped picture sits alone in a viewport of its own (a nested <svg>
    // stretching its viewBox, preserveAspectRatio="none"): the viewport on
    // the page, which clips, and the part of the picture's space it shows.
    bool in_view = false;
    PdfClipRect view;
    PdfClipRect view_box;
    uint32_t clip = 0;  // index into PdfPagePlan::clips (0: not clipped)
};

struct PdfPageStep {
    enum class Kind : uint8_t { Part, Text, Image };
    Kind kind = Kind::Part;
    uint32_t index = 0;  // into parts, texts or images
};

struct PdfPagePlan {
    // The page without the texts drawn apart; every run of other drawing
    // elements between them wrapped in <g id="drel-part-N">.
    std::string svg;
    std::vector<std::string> parts;  // "#drel-part-N", in drawing order
    std::vector<PdfTextRun> texts;
    std::vector<PdfImage> images;
    // Clip chains (outermost first); chain 0 is empty.
    std::vector<std::vector<PdfClipRect>> clips;
    std::vector<PdfPageStep> steps;  // the whole page in painting order
};

// The plan of a page, or nothing when the page has no text or picture the
// module can draw or holds anything the plan cannot vouch for (style sheets,
// unusual markup, a root that scales its content): such a page is drawn
// whole by the SVG renderer.
std::optional<PdfPagePlan> plan_pdf_page(std::string_view svg);

}  // namespace drel::render
