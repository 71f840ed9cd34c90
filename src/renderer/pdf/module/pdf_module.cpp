// libdrel_pdf.so: librsvg, cairo, pango and fontconfig behind the function
// table of pdf_backend_api.h. Nothing here knows of documents; the program
// prepares the SVG text and the font configuration and reads the results.

#include "renderer/pdf/pdf_backend_api.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>

namespace {

void say(DrelPdfMessage m, const char* text) {
    if (m.put != nullptr) m.put(m.ctx, text != nullptr ? text : "");
}

void say_error(DrelPdfMessage m, GError* error, const char* fallback) {
    say(m, error != nullptr && error->message != nullptr ? error->message : fallback);
    if (error != nullptr) g_error_free(error);
}

// ---- fonts ----

struct Fonts {
    FcConfig* config = nullptr;
    PangoFontMap* font_map = nullptr;
};

void* fonts_open(const char* head, const char* tail, const char* const* files, size_t count) {
    auto* f = new Fonts;
    f->config = FcConfigCreate();
    if (f->config == nullptr) return f;
    if (head != nullptr) FcConfigParseAndLoadFromMemory(f->config, reinterpret_cast<const FcChar8*>(head), FcFalse);
    FcConfigParseAndLoad(f->config, nullptr, FcFalse);
    if (tail != nullptr) FcConfigParseAndLoadFromMemory(f->config, reinterpret_cast<const FcChar8*>(tail), FcFalse);
    FcConfigBuildFonts(f->config);
    for (size_t i = 0; i < count; ++i) {
        if (files[i] != nullptr) FcConfigAppFontAddFile(f->config, reinterpret_cast<const FcChar8*>(files[i]));
    }
    // The font map starts fontconfig's own initialisation in a thread of
    // its own, which reads the whole system configuration and its caches
    // once more, only to be replaced by this one. With this configuration
    // the current one, there is nothing left for it to do.
    FcConfigSetCurrent(f->config);
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map != nullptr) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), f->config);
        pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
        f->font_map = map;
    }
    return f;
}

void fonts_families(void* handle, void (*each)(void* ctx, const char* family), void* ctx) {
    auto* f = static_cast<Fonts*>(handle);
    if (f == nullptr || f->config == nullptr || each == nullptr) return;
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        FcFontSet* fonts = FcConfigGetFonts(f->config, set);
        if (fonts == nullptr) continue;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
                each(ctx, reinterpret_cast<const char*>(name));
            }
        }
    }
}

void fonts_close(void* handle) {
    auto* f = static_cast<Fonts*>(handle);
    if (f == nullptr) return;
    if (f->font_map != nullptr) {
        // Back to a fresh default font map built from the global configuration.
        if (pango_cairo_font_map_get_default() == f->font_map) pango_cairo_font_map_set_default(nullptr);
        // The font map keeps its reference to the configuration when it is
        // finalised (pango 1.50): without this every export leaked the whole
        // configuration, about 10 KB.
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(f->font_map), nullptr);
        g_object_unref(f->font_map);
    }
    if (f->config != nullptr) {
        // Whoever asks for fontconfig's current configuration next gets the
        // system's again, read when first asked for.
        FcConfigSetCurrent(nullptr);
        FcConfigDestroy(f->config);
    }
    delete f;
}

// ---- SVG ----

void* svg_parse(const char* data, size_t size, DrelPdfMessage message) {
    GError* error = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data), size, &error);
    if (h == nullptr) {
        say_error(message, error, "알 수 없는 오류");
        return nullptr;
    }
    if (error != nullptr) g_error_free(error);
    rsvg_handle_set_dpi(h, 96.0);
    return h;
}

int svg_size(void* svg, double* width, double* height) {
    auto* h = static_cast<RsvgHandle*>(svg);
    gdouble w = 0.0, hh = 0.0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh)) {
        RsvgRectangle ink{}, logical{};
        if (!rsvg_handle_get_geometry_for_element(h, nullptr, &ink, &logical, nullptr)) return 0;
        w = logical.width;
        hh = logical.height;
    }
    *width = w;
    *height = hh;
    return 1;
}

double svg_element_width(void* svg, const char* id, double width, double height) {
    const RsvgRectangle viewport{0.0, 0.0, width, height};
    RsvgRectangle ink{}, logical{};
    if (!rsvg_handle_get_geometry_for_layer(static_cast<RsvgHandle*>(svg), id, &viewport, &ink, &logical, nullptr)) {
        return 0.0;
    }
    return logical.width > 0.0 ? logical.width : ink.width;
}

void svg_free(void* svg) {
    if (svg != nullptr) g_object_unref(static_cast<RsvgHandle*>(svg));
}

// ---- PDF ----

struct Writer {
    int (*write)(void* ctx, const unsigned char* data, unsigned int size);
    void* ctx;
};

// A text layout of the document, made once for every use of the same text
// in the same font, size, weight and style.
struct TextLayout {
    PangoLayout* layout = nullptr;
    double baseline = 0.0;  // px below the layout's top
    bool inked = false;     // the SVG renderer draws nothing without ink
};

struct Pdf {
    Writer writer;
    cairo_surface_t* surface = nullptr;
    // The text context, made as the SVG renderer makes its own for a
    // <text> element drawn at the page scale.
    PangoContext* text_context = nullptr;
    double text_scale = 0.0;
    std::unordered_map<std::string, TextLayout> layouts;
};

void drop_text_layouts(Pdf* pdf) {
    for (auto& [key, entry] : pdf->layouts) {
        if (entry.layout != nullptr) g_object_unref(entry.layout);
    }
    pdf->layouts.clear();
    if (pdf->text_context != nullptr) g_object_unref(pdf->text_context);
    pdf->text_context = nullptr;
}

cairo_status_t forward_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* w = static_cast<Writer*>(closure);
    return w->write(w->ctx, data, length) != 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// While it writes the font subsets, cairo reads the whole outline table of
// each face again and again (16-24 MB for a CJK face, about five times per
// subset). With the allocator's defaults each read lands in freshly mapped
// memory, and every first touch of a page costs a fault. So: blocks of that
// size stay in the heap once freed (later reads reuse pages already touched),
// and the heap is grown ahead and marked for huge pages, so one fault maps
// 2 MB instead of 4 KB. Together about a third less time on documents set
// in CJK faces. The program exits after its export, so holding the memory
// costs nothing.
void prepare_heap_for_font_tables() {
    static const bool done = [] {
        constexpr size_t kMiB = 1024 * 1024;
        mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
        mallopt(M_TRIM_THRESHOLD, 512 * kMiB);
        mallopt(M_TOP_PAD, 64 * kMiB);
        // Two blocks below the mapping threshold make the heap grow by their
        // size plus the pad; only address space is taken, nothing is touched.
        void* a = malloc(24 * kMiB);
        void* b = malloc(24 * kMiB);
        if (a != nullptr && b != nullptr) {
            const auto page = static_cast<uintptr_t>(2 * kMiB);
            const auto begin = (reinterpret_cast<uintptr_t>(a < b ? a : b) + page - 1) & ~(page - 1);
            const auto end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(page - 1);
            if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        }
        free(b);
        free(a);
        return true;
    }();
    (void)done;
}

void* pdf_open(int (*write)(void* ctx, const unsigned char* data, unsigned int size), void* ctx, const char* creator,
               DrelPdfMessage message) {
    prepare_heap_for_font_tables();
    auto* pdf = new Pdf;
    pdf->writer = Writer{write, ctx};
    pdf->surface = cairo_pdf_surface_create_for_stream(forward_bytes, &pdf->writer, 595.5, 842.25);
    if (cairo_surface_status(pdf->surface) != CAIRO_STATUS_SUCCESS) {
        say(message, cairo_status_to_string(cairo_surface_status(pdf->surface)));
        cairo_surface_destroy(pdf->surface);
        delete pdf;
        return nullptr;
    }
    if (creator != nullptr) cairo_pdf_surface_set_metadata(pdf->surface, CAIRO_PDF_METADATA_CREATOR, creator);
    return pdf;
}

int pdf_page(void* handle, void* svg, double page_width, double page_height, double scale, double view_width,
             double view_height, DrelPdfMessage message) {
    auto* pdf = static_cast<Pdf*>(handle);
    cairo_pdf_surface_set_size(pdf->surface, page_width, page_height);
    cairo_t* cr = cairo_create(pdf->surface);
    cairo_scale(cr, scale, scale);
    const RsvgRectangle viewport{0.0, 0.0, view_width, view_height};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(static_cast<RsvgHandle*>(svg), cr, &viewport, &error)) {
        say_error(message, error, "그리기 실패");
        cairo_destroy(cr);
        return 0;
    }
    cairo_show_page(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        say(message, cairo_status_to_string(status));
        return 0;
    }
    return 1;
}

// ---- pages drawn step by step ----

// The context the SVG renderer makes for each text element: the thread's
// default font map, unrounded glyph positions, no hinting, 72 units per
// point (font sizes are px), and the page transform of `cr`.
PangoContext* text_context(Pdf* pdf, cairo_t* cr, double scale) {
    if (pdf->text_context != nullptr && pdf->text_scale == scale) return pdf->text_context;
    drop_text_layouts(pdf);
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_context_set_round_glyph_positions(context, FALSE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_update_context(cr, context);
    pango_cairo_context_set_resolution(context, 72.0);
    pdf->text_context = context;
    pdf->text_scale = scale;
    return context;
}

const TextLayout& text_layout(Pdf* pdf, PangoContext* context, const DrelPdfText& t) {
    std::string key(t.family);
    key += '\x1f';
    key.append(t.text, t.text_size);
    key += '\x1f';
    const int size = static_cast<int>(t.size * PANGO_SCALE + 0.5);
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key += static_cast<char>(t.weight / 100);
    key += static_cast<char>(t.style);
    auto [it, fresh] = pdf->layouts.try_emplace(std::move(key));
    if (!fresh) return it->second;
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, t.family);
    pango_font_description_set_style(desc, t.style == 2   ? PANGO_STYLE_ITALIC
                                           : t.style == 1 ? PANGO_STYLE_OBLIQUE
                                                          : PANGO_STYLE_NORMAL);
    pango_font_description_set_variant(desc, PANGO_VARIANT_NORMAL);
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(t.weight));
    pango_font_description_set_stretch(desc, PANGO_STRETCH_NORMAL);
    pango_font_description_set_size(desc, size);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(desc));
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(0));
    pango_font_description_free(desc);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_text(layout, t.text, static_cast<int>(t.text_size));
    pango_layout_set_auto_dir(layout, FALSE);
    PangoRectangle ink{};
    pango_layout_get_extents(layout, &ink, nullptr);
    it->second.layout = layout;
    it->second.baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    it->second.inked = ink.width != 0 && ink.height != 0;
    return it->second;
}

// The clip rectangles in force: kept from one text to the next while they
// stay the same.
struct ClipState {
    const DrelPdfClip* clips = nullptr;
    size_t count = 0;

    void set(cairo_t* cr, const DrelPdfClip* next, size_t next_count) {
        if (next_count == 0) next = nullptr;
        if (next == clips && next_count == count) return;
        if (count > 0) cairo_restore(cr);
        clips = next;
        count = next_count;
        if (count == 0) return;
        cairo_save(cr);
        // Corner by corner, as the SVG renderer builds a rectangle's path
        // (its device units then round the same way).
        for (size_t i = 0; i < count; ++i) {
            const DrelPdfClip& c = clips[i];
            cairo_move_to(cr, c.x, c.y);
            cairo_line_to(cr, c.x + c.width, c.y);
            cairo_line_to(cr, c.x + c.width, c.y + c.height);
            cairo_line_to(cr, c.x, c.y + c.height);
            cairo_close_path(cr);
            cairo_clip(cr);
        }
    }
};

void draw_text(Pdf* pdf, cairo_t* cr, PangoContext* context, const DrelPdfText& t, ClipState& clip) {
    const TextLayout& l = text_layout(pdf, context, t);
    if (!l.inked) return;
    clip.set(cr, t.clips, t.clip_count);
    cairo_save(cr);
    double x = t.x, y = t.y;
    if (t.transformed != 0) {
        cairo_translate(cr, t.x, t.y);
        cairo_scale(cr, t.x_scale, 1.0);
        x = 0.0;
        y = 0.0;
    }
    cairo_set_source_rgba(cr, t.red, t.green, t.blue, 1.0);
    cairo_move_to(cr, x, y - l.baseline);
    pango_cairo_show_layout(cr, l.layout);
    cairo_new_path(cr);
    cairo_restore(cr);
}

int pdf_page_steps(void* handle, void* svg, double page_width, double page_height, double scale, double view_width,
                   double view_height, const DrelPdfStep* steps, size_t count, DrelPdfMessage message) {
    auto* pdf = static_cast<Pdf*>(handle);
    auto* h = static_cast<RsvgHandle*>(svg);
    cairo_pdf_surface_set_size(pdf->surface, page_width, page_height);
    cairo_t* cr = cairo_create(pdf->surface);
    cairo_scale(cr, scale, scale);
    PangoContext* context = text_context(pdf, cr, scale);
    const RsvgRectangle viewport{0.0, 0.0, view_width, view_height};
    ClipState clip;
    for (size_t i = 0; i < count; ++i) {
        const DrelPdfStep& step = steps[i];
        if (step.part != nullptr) {
            clip.set(cr, nullptr, 0);
            GError* error = nullptr;
            if (!rsvg_handle_render_layer(h, cr, step.part, &viewport, &error)) {
                say_error(message, error, "그리기 실패");
                cairo_destroy(cr);
                return 0;
            }
        } else if (step.text != nullptr) {
            draw_text(pdf, cr, context, *step.text, clip);
        }
    }
    clip.set(cr, nullptr, 0);
    cairo_show_page(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        say(message, cairo_status_to_string(status));
        return 0;
    }
    return 1;
}

int pdf_finish(void* handle, DrelPdfMessage message) {
    auto* pdf = static_cast<Pdf*>(handle);
    drop_text_layouts(pdf);
    cairo_surface_finish(pdf->surface);
    const cairo_status_t status = cairo_surface_status(pdf->surface);
    cairo_surface_destroy(pdf->surface);
    delete pdf;
    if (status != CAIRO_STATUS_SUCCESS) {
        say(message, cairo_status_to_string(status));
        return 0;
    }
    return 1;
}

void pdf_discard(void* handle) {
    auto* pdf = static_cast<Pdf*>(handle);
    if (pdf == nullptr) return;
    drop_text_layouts(pdf);
    cairo_surface_destroy(pdf->surface);
    delete pdf;
}

// ---- raster ----

int raster_bgra(void* svg, int width, int height, unsigned char* pixels, size_t stride) {
    if (width <= 0 || height <= 0) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return 0;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(static_cast<RsvgHandle*>(svg), cr, &viewport, &error);
    if (error != nullptr) g_error_free(error);
    cairo_destroy(cr);
    if (drawn) {
        cairo_surface_flush(surface);
        // Opaque (painted white first): premultiplied BGRA is plain BGRA.
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int src_stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            std::memcpy(pixels + size_t(y) * stride, data + size_t(y) * size_t(src_stride), size_t(width) * 4);
        }
    }
    cairo_surface_destroy(surface);
    return drawn ? 1 : 0;
}

constexpr DrelPdfBackendApi kApi = {
    DREL_PDF_BACKEND_ABI, sizeof(DrelPdfBackendApi),
    fonts_open,           fonts_families,
    fonts_close,          svg_parse,
    svg_size,             svg_element_width,
    svg_free,             pdf_open,
    pdf_page,             pdf_page_steps,       pdf_finish,
    pdf_discard,          raster_bgra,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DrelPdfBackendApi* drel_pdf_backend_v1(void) { return &kApi; }
