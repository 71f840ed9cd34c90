#pragma once
// The drawing half of PDF export lives in a module of its own
// (libdrel_pdf.so), loaded only when a PDF or a raster picture is made, so
// that every other command starts without librsvg, cairo, pango and what
// they pull in. This header is the whole contract between the program and
// the module: plain C types, one table of functions, one version number.
//
// Handles are opaque. A function that can fail returns 0 / null and passes
// its message to `DrelPdfMessage::put` (UTF-8, may be called at most once).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DREL_PDF_BACKEND_ABI 5u
#define DREL_PDF_BACKEND_ENTRY "drel_pdf_backend_v1"

typedef struct DrelPdfMessage {
    void* ctx;
    void (*put)(void* ctx, const char* text);
} DrelPdfMessage;

// A rectangle that clips what is drawn, in the page's px.
typedef struct DrelPdfClip {
    double x, y, width, height;
} DrelPdfClip;

// One text element drawn as the SVG renderer draws a <text> element that
// has only a position, a font, a size, a weight, a style and a fill colour.
typedef struct DrelPdfText {
    const char* family;  // the family list, names joined by ','
    const char* text;    // UTF-8
    size_t text_size;
    double size;  // px
    int weight;   // 100 to 900
    int style;    // 0 normal, 1 oblique, 2 italic
    // The baseline start in px; when `transformed`, the text is drawn at the
    // origin of translate(x, y) scale(x_scale, 1).
    double x, y, x_scale;
    int transformed;
    double red, green, blue;  // 0 to 1
    const DrelPdfClip* clips;  // outermost first
    size_t clip_count;
} DrelPdfText;

// A picture drawn as the SVG renderer draws an <image> element of a box,
// preserveAspectRatio="none" and a data: URL, decoded as it decodes one.
typedef struct DrelPdfImage {
    const char* mime;  // "image/jpeg" or "image/png"
    const unsigned char* data;
    size_t size;
    double x, y, width, height;  // the box in px
    // When `viewed`, the picture's space is the viewport `view` on the page
    // (which clips) showing the part `view_box` of it, stretched, as a
    // nested <svg> with preserveAspectRatio="none" shows it.
    int viewed;
    DrelPdfClip view, view_box;
    const DrelPdfClip* clips;  // outermost first
    size_t clip_count;
} DrelPdfImage;

// One step of a page: a part of the SVG document drawn by the SVG renderer
// (`part`, "#id" of an element), a text or a picture.
typedef struct DrelPdfStep {
    const char* part;
    const DrelPdfText* text;
    const DrelPdfImage* image;
} DrelPdfStep;

typedef struct DrelPdfBackendApi {
    uint32_t abi;   // DREL_PDF_BACKEND_ABI
    uint32_t size;  // sizeof(DrelPdfBackendApi) as the module was built

    // ---- fonts ----
    // A private fontconfig configuration: the `head` configuration text, the
    // system configuration, the `tail` text, then `count` application font
    // files; it becomes the configuration of the thread's default Pango/cairo
    // font map until closed. Never fails (missing pieces are skipped).
    void* (*fonts_open)(const char* head, const char* tail, const char* const* files, size_t count);
    // Every family name of every face, each face's names in its own order.
    void (*fonts_families)(void* fonts, void (*each)(void* ctx, const char* family), void* ctx);
    // Restores the previous default font map and frees the configuration.
    void (*fonts_close)(void* fonts);

    // ---- SVG documents ----
    // Parsed at 96 dpi.
    void* (*svg_parse)(const char* data, size_t size, DrelPdfMessage message);
    // The intrinsic size in px, or the whole drawing's logical size.
    int (*svg_size)(void* svg, double* width, double* height);
    // The logical (else ink) width of the element `id` ("#name") drawn in a
    // viewport of `width` x `height` px; 0 when it has none.
    double (*svg_element_width)(void* svg, const char* id, double width, double height);
    void (*svg_free)(void* svg);

    // ---- PDF documents ----
    // A PDF surface whose bytes go to `write` (returns 0 to stop) once the
    // document is finished.
    void* (*pdf_open)(int (*write)(void* ctx, const unsigned char* data, unsigned int size), void* ctx,
                      const char* creator, DrelPdfMessage message);
    // One page of `page_width` x `page_height` pt with the SVG drawn into a
    // viewport of `view_width` x `view_height` px scaled by `scale`.
    int (*pdf_page)(void* pdf, void* svg, double page_width, double page_height, double scale, double view_width,
                    double view_height, DrelPdfMessage message);
    // Lays out texts to be drawn on later pages. The fonts of all texts laid
    // out before the first page is drawn are cut down to the glyphs these
    // texts use, and those texts are drawn in the cut fonts.
    int (*pdf_lay_out)(void* pdf, double scale, const DrelPdfText* texts, size_t count);
    // The same page drawn step by step: the parts of `svg` (each with its
    // place in the document, as the whole document would draw it), the
    // texts and the pictures, in the order given. The text layouts are kept
    // for the whole document, one for each distinct text, font, size, weight
    // and style; so are the pictures, one for each distinct picture, drawn
    // into the PDF once. A picture that cannot be decoded is not drawn, as
    // by the SVG renderer.
    int (*pdf_page_steps)(void* pdf, void* svg, double page_width, double page_height, double scale,
                          double view_width, double view_height, const DrelPdfStep* steps, size_t count,
                          DrelPdfMessage message);
    // Finishes the document (its last bytes are written) and frees it.
    int (*pdf_finish)(void* pdf, DrelPdfMessage message);
    // Frees an unfinished document.
    void (*pdf_discard)(void* pdf);

    // ---- raster pictures ----
    // Draws the SVG on white into `width` x `height` pixels of 8-bit
    // B, G, R, A (opaque), `stride` bytes per row.
    int (*raster_bgra)(void* svg, int width, int height, unsigned char* pixels, size_t stride);
    // Draws the SVG on a transparent background into `width` x `height`
    // pixels of 8-bit R, G, B, A (not premultiplied), `stride` bytes per row.
    int (*raster_rgba)(void* svg, int width, int height, unsigned char* pixels, size_t stride);

    // ---- the process ----
    // For a program that ends after its exports: from now on fonts_close,
    // pdf_finish and pdf_discard leave the memory they would free (font
    // configurations, font maps, text layouts, cairo's document) to the
    // process's end, still reachable; the default font map stays as it is.
    void (*keep_until_exit)(void);
} DrelPdfBackendApi;

typedef const DrelPdfBackendApi* (*DrelPdfBackendEntry)(void);

#ifdef __cplusplus
}
#endif
