// libdrel_pdf.so: librsvg, cairo, pango and fontconfig behind the function
// table of pdf_backend_api.h. Nothing here knows of documents; the program
// prepares the SVG text and the font configuration and reads the results.

#include "renderer/pdf/pdf_backend_api.h"
#include "renderer/pdf/pdf_picture_streams.h"

#include <algorithm>
#include <cstdint>

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>
#include <cairo-ft.h>
#include <hb-subset.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

void say(DrelPdfMessage m, const char* text) {
    if (m.put != nullptr) m.put(m.ctx, text != nullptr ? text : "");
}

void say_error(DrelPdfMessage m, GError* error, const char* fallback) {
    say(m, error != nullptr && error->message != nullptr ? error->message : fallback);
    if (error != nullptr) g_error_free(error);
}

// ---- what is left to the process's end ----

bool g_keep_until_exit = false;

// Reachable until the end, never freed.
std::vector<void*>& kept() {
    static auto* const held = new std::vector<void*>();
    return *held;
}

void keep_until_exit() { g_keep_until_exit = true; }

// ---- font choices shared between sizes ----
//
// The text library matches and sorts all fonts against each font description
// it meets, once per size: a few million instructions each time, a fifth to a
// third of a text-heavy document's time. The choice depends on the
// description's size only through the fonts that carry a size themselves;
// where none does, the choice made for one size is the choice for all. This
// library defines fontconfig's match and sort functions, so that the text
// library's calls come here (the module is first in the search order of the
// libraries it brings in). Each distinct description, its size left out where
// no font carries one, is matched and sorted once by fontconfig: a sort gives
// a copy of the same list every time; a match gives the same font, prepared
// for the description as asked (its size included) as fontconfig prepares it.

using SortFunction = FcFontSet* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcBool, FcCharSet**, FcResult*);
using MatchFunction = FcPattern* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcResult*);

// fontconfig's own function, from the library this module's calls go to.
void* fontconfig_function(const char* name) {
    Dl_info info{};
    void* own = reinterpret_cast<void*>(&FcConfigGetFonts);
    if (dladdr(own, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    void* lib = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (lib == nullptr) return nullptr;
    void* found = dlsym(lib, name);
    dlclose(lib);  // still loaded: this module needs it
    return found;
}

SortFunction fontconfig_sort() {
    static const auto sort = reinterpret_cast<SortFunction>(fontconfig_function("FcFontSetSort"));
    return sort;
}

MatchFunction fontconfig_match() {
    static const auto match = reinterpret_cast<MatchFunction>(fontconfig_function("FcFontSetMatch"));
    return match;
}

struct ChoiceCache {
    // The fonts chosen from: the text library hands over a list of its own
    // each time, holding the same fonts.
    struct Sets {
        FcConfig* config = nullptr;
        std::vector<int> counts;        // fonts in each set
        std::vector<FcPattern*> fonts;  // all sets' fonts in order
        bool sized = false;             // some font carries a size
        bool pixel_sized = false;       // some font carries a pixel size

        bool same(FcConfig* c, FcFontSet** s, int n) const {
            if (c != config || size_t(n) != counts.size()) return false;
            size_t at = 0;
            for (int i = 0; i < n; ++i) {
                const int count = s[i] != nullptr ? s[i]->nfont : 0;
                if (count != counts[size_t(i)]) return false;
                if (count > 0 && !std::equal(s[i]->fonts, s[i]->fonts + count, fonts.begin() + std::ptrdiff_t(at))) {
                    return false;
                }
                at += size_t(count);
            }
            return true;
        }
    };
    // What is asked: a match, or a sort trimmed or not, with the characters
    // covered or not.
    enum Kind : int { kMatch = 0, kSort = 1, kTrimmed = 2, kWithChars = 4 };
    struct Entry {
        size_t sets = 0;
        int kind = kMatch;
        FcPattern* key = nullptr;
        FcChar32 hash = 0;
        FcFontSet* fonts = nullptr;  // a sort's list
        FcCharSet* chars = nullptr;  // a sort's characters covered
        FcPattern* best = nullptr;   // a match's font, from the sets
        FcResult result = FcResultNoMatch;
        bool ready = false;  // else being answered by another thread
        bool shared = true;  // false: the answer could not be kept
    };
    std::mutex lock;
    std::condition_variable answered;
    std::vector<Sets> sets;
    std::deque<Entry> entries;  // stay in place while others are added

    // Under the lock: the entry answering the question, waited for while
    // another thread answers it; or a new one for this thread to answer
    // (`claimed`). Nothing when the question cannot be kept.
    Entry* find(std::unique_lock<std::mutex>& hold, FcConfig* config, FcFontSet** s, int n, FcPattern* p, int kind,
                bool& claimed) {
        claimed = false;
        auto it = std::find_if(sets.begin(), sets.end(), [&](const Sets& k) { return k.same(config, s, n); });
        if (it == sets.end()) {
            Sets k;
            k.config = config;
            for (int i = 0; i < n; ++i) {
                const int count = s[i] != nullptr ? s[i]->nfont : 0;
                k.counts.push_back(count);
                if (count > 0) k.fonts.insert(k.fonts.end(), s[i]->fonts, s[i]->fonts + count);
            }
            k.sized = carried(k.fonts, FC_SIZE);
            k.pixel_sized = carried(k.fonts, FC_PIXEL_SIZE);
            sets.push_back(std::move(k));
            it = sets.end() - 1;
        }
        const size_t set_index = size_t(it - sets.begin());
        FcPattern* key = FcPatternDuplicate(p);
        if (key == nullptr) return nullptr;
        if (!it->sized) FcPatternDel(key, FC_SIZE);
        if (!it->pixel_sized) FcPatternDel(key, FC_PIXEL_SIZE);
        const FcChar32 hash = FcPatternHash(key);
        for (Entry& e : entries) {
            if (e.sets != set_index || e.kind != kind || e.hash != hash || !FcPatternEqual(e.key, key)) continue;
            FcPatternDestroy(key);
            // Questions asked together for several sizes wait for the first.
            answered.wait(hold, [&] { return e.ready; });
            return &e;
        }
        Entry& e = entries.emplace_back();
        e.sets = set_index;
        e.kind = kind;
        e.key = key;
        e.hash = hash;
        claimed = true;
        return &e;
    }

    void finish(std::unique_lock<std::mutex>& hold) {
        hold.unlock();
        answered.notify_all();
    }

    // Once the answers under way are in: a text library thread may still be
    // sorting for a description no text asked for.
    void clear() {
        std::unique_lock<std::mutex> hold(lock);
        answered.wait(hold, [&] {
            return std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.ready; });
        });
        for (Entry& e : entries) {
            FcPatternDestroy(e.key);
            if (e.fonts != nullptr) FcFontSetDestroy(e.fonts);
            if (e.chars != nullptr) FcCharSetDestroy(e.chars);
            if (e.best != nullptr) FcPatternDestroy(e.best);
        }
        entries.clear();
        sets.clear();
    }

    static bool carried(const std::vector<FcPattern*>& fonts, const char* object) {
        FcValue v;
        for (FcPattern* f : fonts) {
            if (FcPatternGet(f, object, 0, &v) == FcResultMatch) return true;
        }
        return false;
    }
};

ChoiceCache& choice_cache() {
    static auto* const cache = new ChoiceCache();
    return *cache;
}

FcFontSet* copy_font_list(const FcFontSet* fonts) {
    FcFontSet* copy = FcFontSetCreate();
    if (copy == nullptr) return nullptr;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPatternReference(fonts->fonts[i]);
        if (!FcFontSetAdd(copy, fonts->fonts[i])) {
            FcPatternDestroy(fonts->fonts[i]);
            FcFontSetDestroy(copy);
            return nullptr;
        }
    }
    return copy;
}

FcFontSet* shared_sort(FcConfig* config, FcFontSet** sets, int nsets, FcPattern* p, FcBool trim, FcCharSet** csp,
                       FcResult* result) {
    const SortFunction sort = fontconfig_sort();
    if (sort == nullptr) {
        if (result != nullptr) *result = FcResultNoMatch;
        return nullptr;
    }
    if (p == nullptr || sets == nullptr || nsets <= 0) return sort(config, sets, nsets, p, trim, csp, result);
    ChoiceCache& cache = choice_cache();
    const int kind = ChoiceCache::kSort | (trim ? ChoiceCache::kTrimmed : 0) |
                     (csp != nullptr ? ChoiceCache::kWithChars : 0);
    std::unique_lock<std::mutex> hold(cache.lock);
    bool claimed = false;
    ChoiceCache::Entry* e = cache.find(hold, config, sets, nsets, p, kind, claimed);
    if (e != nullptr && !claimed && e->shared) {
        FcFontSet* copy = e->fonts != nullptr ? copy_font_list(e->fonts) : nullptr;
        if (e->fonts == nullptr || copy != nullptr) {
            if (csp != nullptr) *csp = e->chars != nullptr ? FcCharSetCopy(e->chars) : nullptr;
            if (result != nullptr) *result = e->result;
            return copy;
        }
    }
    hold.unlock();
    FcCharSet* chars = nullptr;
    FcResult got = FcResultNoMatch;
    FcFontSet* fonts = sort(config, sets, nsets, p, trim, csp != nullptr ? &chars : nullptr, &got);
    if (result != nullptr) *result = got;
    if (csp != nullptr) *csp = chars;
    if (claimed) {
        FcFontSet* kept = fonts != nullptr ? copy_font_list(fonts) : nullptr;
        hold.lock();
        e->fonts = kept;
        e->chars = chars != nullptr ? FcCharSetCopy(chars) : nullptr;
        e->result = got;
        e->shared = fonts == nullptr || kept != nullptr;
        e->ready = true;
        cache.finish(hold);
    }
    return fonts;
}

FcPattern* shared_match(FcConfig* config, FcFontSet** sets, int nsets, FcPattern* p, FcResult* result) {
    const MatchFunction match = fontconfig_match();
    if (match == nullptr) {
        if (result != nullptr) *result = FcResultNoMatch;
        return nullptr;
    }
    if (p == nullptr || sets == nullptr || nsets <= 0 || result == nullptr) {
        return match(config, sets, nsets, p, result);
    }
    ChoiceCache& cache = choice_cache();
    std::unique_lock<std::mutex> hold(cache.lock);
    bool claimed = false;
    ChoiceCache::Entry* e = cache.find(hold, config, sets, nsets, p, ChoiceCache::kMatch, claimed);
    if (e != nullptr && !claimed && e->shared) {
        FcPattern* best = e->best;
        const FcResult got = e->result;
        hold.unlock();
        *result = got;
        return best != nullptr ? FcFontRenderPrepare(config, p, best) : nullptr;
    }
    hold.unlock();
    FcPattern* prepared = match(config, sets, nsets, p, result);
    if (claimed) {
        // The font chosen: the one of the sets that, prepared for the
        // description, gives what fontconfig gave.
        FcPattern* best = nullptr;
        if (prepared != nullptr) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(prepared, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetInteger(prepared, FC_INDEX, 0, &index) == FcResultMatch) {
                for (int i = 0; i < nsets && best == nullptr; ++i) {
                    for (int k = 0; sets[i] != nullptr && k < sets[i]->nfont && best == nullptr; ++k) {
                        FcPattern* font = sets[i]->fonts[k];
                        FcChar8* font_file = nullptr;
                        int font_index = 0;
                        if (FcPatternGetString(font, FC_FILE, 0, &font_file) != FcResultMatch ||
                            FcPatternGetInteger(font, FC_INDEX, 0, &font_index) != FcResultMatch ||
                            font_index != index || std::strcmp(reinterpret_cast<const char*>(file),
                                                               reinterpret_cast<const char*>(font_file)) != 0) {
                            continue;
                        }
                        FcPattern* again = FcFontRenderPrepare(config, p, font);
                        if (again != nullptr && FcPatternEqual(again, prepared)) {
                            FcPatternReference(font);
                            best = font;
                        }
                        if (again != nullptr) FcPatternDestroy(again);
                    }
                }
            }
        }
        hold.lock();
        e->best = best;
        e->result = *result;
        e->shared = prepared == nullptr || best != nullptr;
        e->ready = true;
        cache.finish(hold);
    }
    return prepared;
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
    // the current one, there is nothing left for it to do; and a font map
    // given no configuration of its own uses the current one, without
    // clearing its caches as naming one does.
    FcConfigSetCurrent(f->config);
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map != nullptr) {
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
    if (g_keep_until_exit) {
        kept().push_back(f);
        return;
    }
    choice_cache().clear();  // its fonts belong to the configuration going away
    if (f->font_map != nullptr) {
        // Back to a fresh default font map built from the global configuration.
        if (pango_cairo_font_map_get_default() == f->font_map) pango_cairo_font_map_set_default(nullptr);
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
    // One line of plain runs: drawn glyph by glyph here, each run in the
    // font it was laid out in or in that font cut down to the document's
    // glyphs. Else drawn by the layout renderer.
    bool plain = false;
    // Laid out before the fonts were cut, so its glyphs are in them.
    bool before_cut = false;
};

struct Pdf {
    Writer writer;
    cairo_surface_t* surface = nullptr;
    // The text context, made as the SVG renderer makes its own for a
    // <text> element drawn at the page scale.
    PangoContext* text_context = nullptr;
    double text_scale = 0.0;
    std::unordered_map<std::string, TextLayout> layouts;
    // The fonts the plain texts are drawn in, by the font they were laid
    // out in; made when the first page is drawn.
    bool fonts_cut = false;
    struct CutFont {
        cairo_scaled_font_t* scaled = nullptr;
        const std::unordered_map<uint32_t, uint32_t>* glyphs = nullptr;  // laid-out glyph -> glyph of the cut face
    };
    std::unordered_map<PangoFont*, CutFont> cut_fonts;
    std::vector<std::unique_ptr<std::unordered_map<uint32_t, uint32_t>>> glyph_maps;
    // The pictures drawn, by type and bytes; null when one could not be
    // decoded. One surface for all uses of a picture, so it is written once.
    std::unordered_map<std::string, cairo_surface_t*> images;
    // The document's bytes, handed to the writer when it is finished, once
    // the pictures' stand-ins are replaced by their streams.
    std::vector<uint8_t> bytes;
    bool stand_ins = false;  // cairo writes the file as the replacement reads it
    std::string stand_in_tag;  // random, so that no other stream holds a stand-in's bytes
    struct StandIn {
        std::string jpeg;
        std::unique_ptr<drel::render::PdfPictureStreams> streams;
    };
    std::vector<StandIn> stand_in_pictures;
};

void drop_images(Pdf* pdf) {
    for (auto& [key, surface] : pdf->images) {
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
    pdf->images.clear();
}

void drop_text_layouts(Pdf* pdf) {
    for (auto& [font, cut] : pdf->cut_fonts) cairo_scaled_font_destroy(cut.scaled);
    pdf->cut_fonts.clear();
    pdf->glyph_maps.clear();
    pdf->fonts_cut = false;
    for (auto& [key, entry] : pdf->layouts) {
        if (entry.layout != nullptr) g_object_unref(entry.layout);
    }
    pdf->layouts.clear();
    if (pdf->text_context != nullptr) g_object_unref(pdf->text_context);
    pdf->text_context = nullptr;
}

// ---- fonts cut to the document's glyphs ----
//
// cairo writes a font subset by reading the face's whole outline table
// again several times; for the CFF-flavoured CJK faces that is 16-24 MB per
// read, most of a PDF's writing time. A face with such a table is therefore
// cut first to the glyphs the document draws, and the plain texts are drawn
// in the cut face (each glyph under its number there): cairo then reads a
// table of a few kilobytes. The glyphs, their outlines and widths are those
// of the face.

constexpr unsigned kCutTableBytes = 1u << 20;

// The cut face's bytes and FreeType face, freed with the last cairo face
// made from it.
struct CutFace {
    FT_Face face = nullptr;
    hb_blob_t* bytes = nullptr;
    int users = 0;
};

const cairo_user_data_key_t kCutFaceKey{};

void release_cut_face(void* data) {
    auto* cut = static_cast<CutFace*>(data);
    if (--cut->users > 0) return;
    FT_Done_Face(cut->face);
    hb_blob_destroy(cut->bytes);
    delete cut;
}

FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

bool plain_glyph(PangoGlyph g) { return g != PANGO_GLYPH_EMPTY && (g & PANGO_GLYPH_UNKNOWN_FLAG) == 0; }

// Whether the layout is one line of runs drawn exactly by draw_plain_layout.
bool plain_layout(PangoLayout* layout) {
    if (pango_layout_get_line_count(layout) != 1) return false;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    for (GSList* l = line->runs; l != nullptr; l = l->next) {
        auto* run = static_cast<PangoGlyphItem*>(l->data);
        if (run->y_offset != 0 || run->start_x_offset != 0 || run->end_x_offset != 0) return false;
        if ((run->item->analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE) != 0) return false;
        // No attribute that the renderer draws (colours, lines, shapes,
        // rises); the letter spacing of 0 every text carries changes nothing.
        for (GSList* a = run->item->analysis.extra_attrs; a != nullptr; a = a->next) {
            const auto* attr = static_cast<const PangoAttribute*>(a->data);
            if (attr->klass->type != PANGO_ATTR_LETTER_SPACING ||
                reinterpret_cast<const PangoAttrInt*>(attr)->value != 0) {
                return false;
            }
        }
        PangoFont* font = run->item->analysis.font;
        if (font == nullptr || !PANGO_IS_FC_FONT(font) || !PANGO_IS_CAIRO_FONT(font)) return false;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyph g = run->glyphs->glyphs[i].glyph;
            if (g != PANGO_GLYPH_EMPTY && (g & PANGO_GLYPH_UNKNOWN_FLAG) != 0) return false;
        }
    }
    return true;
}

void cut_fonts(Pdf* pdf) {
    pdf->fonts_cut = true;
    struct Use {
        std::set<hb_codepoint_t> glyphs;
        std::set<hb_codepoint_t> chars;
        std::vector<PangoFont*> fonts;
        hb_font_t* font = nullptr;
    };
    std::unordered_map<hb_face_t*, Use> uses;
    std::set<PangoFont*> seen;
    for (auto& [key, entry] : pdf->layouts) {
        if (!entry.plain || !entry.inked || !entry.before_cut) continue;
        PangoLayoutLine* line = pango_layout_get_line_readonly(entry.layout, 0);
        const char* text = pango_layout_get_text(entry.layout);
        for (GSList* l = line->runs; l != nullptr; l = l->next) {
            auto* run = static_cast<PangoGlyphItem*>(l->data);
            PangoFont* font = run->item->analysis.font;
            hb_font_t* hb = pango_font_get_hb_font(font);
            if (hb == nullptr) continue;
            Use& use = uses[hb_font_get_face(hb)];
            if (use.font == nullptr) use.font = hb;
            if (seen.insert(font).second) use.fonts.push_back(font);
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyph g = run->glyphs->glyphs[i].glyph;
                if (plain_glyph(g)) use.glyphs.insert(g);
            }
            const char* p = text + run->item->offset;
            const char* end = p + run->item->length;
            while (p < end) {
                use.chars.insert(g_utf8_get_char(p));
                p = g_utf8_next_char(p);
            }
        }
    }
    FT_Library library = freetype();
    if (library == nullptr) return;
    for (auto& [face, use] : uses) {
        hb_blob_t* table = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
        const unsigned table_bytes = hb_blob_get_length(table);
        hb_blob_destroy(table);
        if (table_bytes < kCutTableBytes || use.glyphs.empty()) continue;
        hb_subset_input_t* input = hb_subset_input_create_or_fail();
        if (input == nullptr) continue;
        hb_set_t* chars = hb_subset_input_unicode_set(input);
        for (hb_codepoint_t c : use.chars) hb_set_add(chars, c);
        // Glyphs asked for by number make the cutter walk the face's whole
        // character map; when the characters alone reach every glyph drawn
        // they keep the same glyphs, found character by character.
        bool by_chars = true;
        {
            std::set<hb_codepoint_t> reached;
            for (hb_codepoint_t c : use.chars) {
                hb_codepoint_t g = 0;
                if (hb_font_get_nominal_glyph(use.font, c, &g)) reached.insert(g);
            }
            for (hb_codepoint_t g : use.glyphs) {
                if (g != 0 && reached.count(g) == 0) {
                    by_chars = false;
                    break;
                }
            }
        }
        if (!by_chars) {
            hb_set_t* glyphs = hb_subset_input_glyph_set(input);
            hb_set_add(glyphs, 0);
            for (hb_codepoint_t g : use.glyphs) hb_set_add(glyphs, g);
        }
        hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        // Shaping is done and the text is horizontal: no layout or vertical tables.
        for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                             HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
                             HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x'), HB_TAG('V', 'O', 'R', 'G')}) {
            hb_set_add(drop, tag);
        }
        hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face, input);
        hb_subset_input_destroy(input);
        if (plan == nullptr) continue;
        auto glyph_map = std::make_unique<std::unordered_map<uint32_t, uint32_t>>();
        const hb_map_t* old_to_new = hb_subset_plan_old_to_new_glyph_mapping(plan);
        for (hb_codepoint_t g : use.glyphs) {
            const hb_codepoint_t n = hb_map_get(old_to_new, g);
            if (n != HB_MAP_VALUE_INVALID) glyph_map->emplace(g, n);
        }
        hb_face_t* cut = glyph_map->size() == use.glyphs.size() ? hb_subset_plan_execute_or_fail(plan) : nullptr;
        hb_subset_plan_destroy(plan);
        if (cut == nullptr) continue;
        hb_blob_t* bytes = hb_face_reference_blob(cut);
        hb_face_destroy(cut);
        unsigned size = 0;
        const char* data = hb_blob_get_data(bytes, &size);
        FT_Face ft = nullptr;
        if (size == 0 ||
            FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0, &ft) != 0) {
            hb_blob_destroy(bytes);
            continue;
        }
        auto* holder = new CutFace{ft, bytes, 1};
        for (PangoFont* font : use.fonts) {
            cairo_scaled_font_t* original = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
            FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
            if (original == nullptr || pattern == nullptr) continue;
            FcPattern* cut_pattern = FcPatternDuplicate(pattern);
            FcPatternDel(cut_pattern, FC_FT_FACE);
            FcPatternAddFTFace(cut_pattern, FC_FT_FACE, ft);
            cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_pattern(cut_pattern);
            FcPatternDestroy(cut_pattern);
            ++holder->users;
            if (cairo_font_face_set_user_data(cairo_face, &kCutFaceKey, holder, release_cut_face) !=
                CAIRO_STATUS_SUCCESS) {
                --holder->users;
                cairo_font_face_destroy(cairo_face);
                continue;
            }
            cairo_matrix_t font_matrix, ctm;
            cairo_scaled_font_get_font_matrix(original, &font_matrix);
            cairo_scaled_font_get_ctm(original, &ctm);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_scaled_font_get_font_options(original, options);
            cairo_scaled_font_t* scaled = cairo_scaled_font_create(cairo_face, &font_matrix, &ctm, options);
            cairo_font_options_destroy(options);
            cairo_font_face_destroy(cairo_face);
            if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
                cairo_scaled_font_destroy(scaled);
                continue;
            }
            pdf->cut_fonts.emplace(font, Pdf::CutFont{scaled, glyph_map.get()});
        }
        pdf->glyph_maps.push_back(std::move(glyph_map));
        release_cut_face(holder);
    }
}

// Draws a plain layout at the current point as the layout renderer draws
// it (the same positions, glyphs and clusters, in the same order), each run
// in its cut font when it has one.
void draw_plain_layout(Pdf* pdf, cairo_t* cr, PangoLayout* layout, bool in_cut_fonts) {
    double x_offset = 0.0, y_offset = 0.0;
    cairo_get_current_point(cr, &x_offset, &y_offset);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    PangoRectangle logical{};
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const int baseline = pango_layout_iter_get_baseline(iter);
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    pango_layout_iter_free(iter);
    const char* text = pango_layout_get_text(layout);
    const int x = logical.x, y = baseline;
    int x_off = 0;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    for (GSList* l = line->runs; l != nullptr; l = l->next) {
        auto* run = static_cast<PangoGlyphItem*>(l->data);
        PangoGlyphString* gs = run->glyphs;
        PangoItem* item = run->item;
        const bool backward = (item->analysis.level & 1) != 0;
        clusters.clear();
        PangoGlyphItemIter it;
        if (pango_glyph_item_iter_init_start(&it, run, text)) {
            do {
                int num_glyphs = backward ? it.start_glyph - it.end_glyph : it.end_glyph - it.start_glyph;
                for (int i = std::min(it.start_glyph, it.end_glyph + 1); i < std::max(it.start_glyph + 1, it.end_glyph);
                     ++i) {
                    if (!plain_glyph(gs->glyphs[i].glyph)) --num_glyphs;
                }
                clusters.push_back(cairo_text_cluster_t{it.end_index - it.start_index, num_glyphs});
            } while (pango_glyph_item_iter_next_cluster(&it));
        }
        const auto cut = in_cut_fonts ? pdf->cut_fonts.find(item->analysis.font) : pdf->cut_fonts.end();
        const Pdf::CutFont* cut_font = cut != pdf->cut_fonts.end() ? &cut->second : nullptr;
        const int run_x = x + x_off;
        const double base_x = x_offset + double(run_x) / PANGO_SCALE;
        const double base_y = y_offset + double(y) / PANGO_SCALE;
        glyphs.clear();
        int x_position = 0;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = gs->glyphs[i];
            if (gi.glyph != PANGO_GLYPH_EMPTY) {
                const double cx = base_x + double(x_position + gi.geometry.x_offset) / PANGO_SCALE;
                const double cy = gi.geometry.y_offset == 0 ? base_y : base_y + double(gi.geometry.y_offset) / PANGO_SCALE;
                unsigned long index = gi.glyph;
                if (cut_font != nullptr) {
                    const auto hit = cut_font->glyphs->find(gi.glyph);
                    if (hit == cut_font->glyphs->end()) {
                        cut_font = nullptr;  // not cut for this glyph: the whole run in the laid-out font
                        i = -1;
                        x_position = 0;
                        glyphs.clear();
                        continue;
                    }
                    index = hit->second;
                }
                glyphs.push_back(cairo_glyph_t{index, cx, cy});
            }
            x_position += gi.geometry.width;
        }
        cairo_save(cr);
        cairo_set_scaled_font(cr, cut_font != nullptr
                                      ? cut_font->scaled
                                      : pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)));
        cairo_show_text_glyphs(cr, text + item->offset, item->length, glyphs.data(), static_cast<int>(glyphs.size()),
                               clusters.data(), static_cast<int>(clusters.size()),
                               backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
        cairo_restore(cr);
        for (int i = 0; i < gs->num_glyphs; ++i) x_off += gs->glyphs[i].geometry.width;
    }
}

cairo_status_t collect_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* pdf = static_cast<Pdf*>(closure);
    pdf->bytes.insert(pdf->bytes.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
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
    // The stand-ins' objects are found as cairo 1.16 writes them: a classic
    // cross-reference table and plain object dictionaries.
    pdf->stand_ins = cairo_version() >= CAIRO_VERSION_ENCODE(1, 16, 0) && cairo_version() < CAIRO_VERSION_ENCODE(1, 17, 0);
    if (pdf->stand_ins) {
        std::random_device seed;
        char tag[64];
        std::snprintf(tag, sizeof tag, "drel picture %08x%08x%08x", seed(), seed(), seed());
        pdf->stand_in_tag = tag;
    }
    pdf->surface = cairo_pdf_surface_create_for_stream(collect_bytes, pdf, 595.5, 842.25);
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
    it->second.plain = plain_layout(layout);
    it->second.before_cut = !pdf->fonts_cut;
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
    if (l.plain) {
        if (!pdf->fonts_cut) cut_fonts(pdf);
        draw_plain_layout(pdf, cr, l.layout, l.before_cut);
    } else {
        pango_cairo_show_layout(cr, l.layout);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// ---- pictures ----

// Whether a PDF reader shows the JPEG's own bytes as the pixels decoded
// from it: 8-bit Huffman-coded (baseline, extended or progressive), grey or
// three components, the decoded size. Four-component (CMYK) pictures, often
// stored inverted, and the rarer codings keep their decoded pixels.
bool jpeg_passes_through(const unsigned char* d, size_t n, int width, int height) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return false;
        const unsigned marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // no frame before the image data
        const size_t length = size_t(d[i + 2]) << 8 | d[i + 3];
        if (length < 2 || length > n - i - 2) return false;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8) return false;
            const unsigned char* f = d + i + 4;
            const int h = f[1] << 8 | f[2], w = f[3] << 8 | f[4];
            return f[0] == 8 && (f[5] == 1 || f[5] == 3) && w == width && h == height;
        }
        if (marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return false;
        i += 2 + length;
    }
    return false;
}

// The picture decoded as the SVG renderer decodes one (the picture loader,
// asked for the type the URL names), in the surface it makes of it: opaque
// pixels without alpha, others premultiplied.
cairo_surface_t* decode_image(const DrelPdfImage& image) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_mime_type(image.mime, &error);
    if (loader == nullptr) {
        if (error != nullptr) g_error_free(error);
        return nullptr;
    }
    bool loaded = gdk_pixbuf_loader_write(loader, image.data, image.size, &error) != FALSE;
    if (error != nullptr) g_clear_error(&error);
    loaded = gdk_pixbuf_loader_close(loader, loaded ? &error : nullptr) != FALSE && loaded;
    if (error != nullptr) g_error_free(error);
    GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    cairo_surface_t* surface = nullptr;
    const int channels = pixbuf != nullptr ? gdk_pixbuf_get_n_channels(pixbuf) : 0;
    const bool alpha = pixbuf != nullptr && gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    if (pixbuf != nullptr && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && channels == (alpha ? 4 : 3)) {
        const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
        surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || width <= 0 || height <= 0) {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
    }
    if (surface != nullptr) {
        const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
        const auto src_stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf));
        unsigned char* dst = cairo_image_surface_get_data(surface);
        const auto dst_stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
        for (int y = 0; y < height; ++y) {
            const guchar* in = src + size_t(y) * src_stride;
            auto* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * dst_stride);
            for (int x = 0; x < width; ++x, in += channels) {
                uint32_t r = in[0], g = in[1], b = in[2], a = 255;
                if (alpha) {
                    a = in[3];
                    // Premultiplied, rounded to the nearest.
                    auto mul = [a](uint32_t c) {
                        const uint32_t t = c * a + 128;
                        return (t + (t >> 8)) >> 8;
                    };
                    r = mul(r);
                    g = mul(g);
                    b = mul(b);
                }
                out[x] = a << 24 | r << 16 | g << 8 | b;
            }
        }
        cairo_surface_mark_dirty(surface);
        if (std::strcmp(image.mime, "image/jpeg") == 0 && jpeg_passes_through(image.data, image.size, width, height)) {
            // The PDF takes the JPEG itself instead of compressing its pixels again.
            auto* copy = static_cast<unsigned char*>(std::malloc(image.size));
            if (copy != nullptr) {
                std::memcpy(copy, image.data, image.size);
                if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, image.size, std::free, copy) !=
                    CAIRO_STATUS_SUCCESS) {
                    std::free(copy);
                }
            }
        }
    }
    g_object_unref(loader);
    return surface;
}

// An empty surface of the picture's size carrying a stand-in JPEG that
// cairo writes as it is; its pixels are never read, so its memory is never
// touched.
cairo_surface_t* stand_in(Pdf* pdf, std::unique_ptr<drel::render::PdfPictureStreams> streams) {
    const int width = static_cast<int>(streams->width), height = static_cast<int>(streams->height);
    if (width > 32767 || height > 32767) return nullptr;  // cairo's largest image surface
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    if (stride <= 0) return nullptr;
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(memory), CAIRO_FORMAT_RGB24, width, height, stride);
    struct Mapping {
        void* at;
        size_t size;
    };
    static const cairo_user_data_key_t kMappingKey{};
    auto* mapping = new Mapping{memory, size};
    const auto unmap = [](void* data) {
        auto* m = static_cast<Mapping*>(data);
        munmap(m->at, m->size);
        delete m;
    };
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kMappingKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        unmap(mapping);
        return nullptr;
    }
    Pdf::StandIn s;
    s.jpeg = drel::render::pdf_stand_in_jpeg(streams->width, streams->height,
                                             pdf->stand_in_tag + " " + std::to_string(pdf->stand_in_pictures.size()));
    s.streams = std::move(streams);
    auto* copy = static_cast<unsigned char*>(std::malloc(s.jpeg.size()));
    if (copy == nullptr) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::memcpy(copy, s.jpeg.data(), s.jpeg.size());
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, s.jpeg.size(), std::free, copy) !=
        CAIRO_STATUS_SUCCESS) {
        std::free(copy);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    pdf->stand_in_pictures.push_back(std::move(s));
    return surface;
}

cairo_surface_t* picture(Pdf* pdf, const DrelPdfImage& image) {
    std::string key(image.mime);
    key += '\0';
    key.append(reinterpret_cast<const char*>(image.data), image.size);
    auto [it, fresh] = pdf->images.try_emplace(std::move(key), nullptr);
    if (!fresh) return it->second;
    if (pdf->stand_ins && std::strcmp(image.mime, "image/png") == 0) {
        // A PNG the decoder reads as it is: its streams go into the PDF
        // without its pixels being decoded into a surface and compressed
        // again by cairo.
        if (auto streams = drel::render::pdf_picture_streams_from_png({image.data, image.size})) {
            it->second = stand_in(pdf, std::make_unique<drel::render::PdfPictureStreams>(std::move(*streams)));
            if (it->second != nullptr) return it->second;
        }
    }
    it->second = decode_image(image);
    return it->second;
}

// As the SVG renderer draws a stretched picture: the picture's pixel square
// mapped onto the box and filled, smoothly scaled. It is not extended beyond
// its edges, so a JPEG keeps its own bytes in the PDF.
void draw_image(Pdf* pdf, cairo_t* cr, const DrelPdfImage& image, ClipState& clip) {
    cairo_surface_t* surface = picture(pdf, image);
    if (surface == nullptr) return;
    const double width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    clip.set(cr, image.clips, image.clip_count);
    cairo_save(cr);
    if (image.viewed != 0) {
        const DrelPdfClip& v = image.view;
        const DrelPdfClip& b = image.view_box;
        cairo_rectangle(cr, v.x, v.y, v.width, v.height);
        cairo_clip(cr);
        cairo_translate(cr, v.x, v.y);
        cairo_scale(cr, v.width / b.width, v.height / b.height);
        cairo_translate(cr, -b.x, -b.y);
    }
    cairo_translate(cr, image.x, image.y);
    cairo_scale(cr, image.width / width, image.height / height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_rectangle(cr, 0.0, 0.0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

int pdf_lay_out(void* handle, double scale, const DrelPdfText* texts, size_t count) {
    auto* pdf = static_cast<Pdf*>(handle);
    cairo_t* cr = cairo_create(pdf->surface);
    cairo_scale(cr, scale, scale);
    PangoContext* context = text_context(pdf, cr, scale);
    for (size_t i = 0; i < count; ++i) text_layout(pdf, context, texts[i]);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    return status == CAIRO_STATUS_SUCCESS ? 1 : 0;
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
        } else if (step.image != nullptr) {
            draw_image(pdf, cr, *step.image, clip);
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
    if (!g_keep_until_exit) {
        drop_text_layouts(pdf);
        drop_images(pdf);
    }
    cairo_surface_finish(pdf->surface);
    const cairo_status_t status = cairo_surface_status(pdf->surface);
    const char* failure = status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : nullptr;
    if (failure == nullptr && !pdf->stand_in_pictures.empty()) {
        std::vector<drel::render::PdfStreamSwap> swaps;
        swaps.reserve(pdf->stand_in_pictures.size());
        for (const Pdf::StandIn& s : pdf->stand_in_pictures) swaps.push_back({s.jpeg, s.streams.get()});
        if (!drel::render::swap_pdf_image_streams(pdf->bytes, swaps)) failure = "그림을 PDF에 넣지 못했습니다";
    }
    for (size_t at = 0; failure == nullptr && at < pdf->bytes.size();) {
        const auto n = static_cast<unsigned int>(std::min<size_t>(pdf->bytes.size() - at, size_t{1} << 30));
        if (pdf->writer.write(pdf->writer.ctx, pdf->bytes.data() + at, n) == 0) {
            failure = cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR);
        }
        at += n;
    }
    pdf->bytes = {};
    if (g_keep_until_exit) {
        kept().push_back(pdf);
    } else {
        cairo_surface_destroy(pdf->surface);
        delete pdf;
    }
    if (failure != nullptr) {
        say(message, failure);
        return 0;
    }
    return 1;
}

void pdf_discard(void* handle) {
    auto* pdf = static_cast<Pdf*>(handle);
    if (pdf == nullptr) return;
    if (g_keep_until_exit) {
        kept().push_back(pdf);
        return;
    }
    drop_text_layouts(pdf);
    drop_images(pdf);
    cairo_surface_destroy(pdf->surface);
    delete pdf;
}

// ---- raster ----

// Draws the SVG into an image surface of `width` x `height` pixels, on
// white when `on_white`, and hands its rows of native-endian premultiplied
// ARGB words to `copy_row`.
template <typename CopyRow>
int raster(void* svg, int width, int height, bool on_white, CopyRow copy_row) {
    if (width <= 0 || height <= 0) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return 0;
    }
    cairo_t* cr = cairo_create(surface);
    if (on_white) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(static_cast<RsvgHandle*>(svg), cr, &viewport, &error);
    if (error != nullptr) g_error_free(error);
    cairo_destroy(cr);
    if (drawn) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const auto src_stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
        for (int y = 0; y < height; ++y) {
            copy_row(y, reinterpret_cast<const uint32_t*>(data + size_t(y) * src_stride));
        }
    }
    cairo_surface_destroy(surface);
    return drawn ? 1 : 0;
}

int raster_bgra(void* svg, int width, int height, unsigned char* pixels, size_t stride) {
    // Opaque (painted white first): premultiplied BGRA is plain BGRA.
    return raster(svg, width, height, true, [&](int y, const uint32_t* row) {
        std::memcpy(pixels + size_t(y) * stride, row, size_t(width) * 4);
    });
}

int raster_rgba(void* svg, int width, int height, unsigned char* pixels, size_t stride) {
    // Native-endian premultiplied ARGB words to straight R, G, B, A bytes.
    return raster(svg, width, height, false, [&](int y, const uint32_t* row) {
        unsigned char* out = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = row[x];
            const unsigned a = v >> 24;
            unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255u + a / 2u) / a);
                g = std::min(255u, (g * 255u + a / 2u) / a);
                b = std::min(255u, (b * 255u + a / 2u) / a);
            }
            out[x * 4] = static_cast<unsigned char>(r);
            out[x * 4 + 1] = static_cast<unsigned char>(g);
            out[x * 4 + 2] = static_cast<unsigned char>(b);
            out[x * 4 + 3] = static_cast<unsigned char>(a);
        }
    });
}

constexpr DrelPdfBackendApi kApi = {
    DREL_PDF_BACKEND_ABI, sizeof(DrelPdfBackendApi),
    fonts_open,           fonts_families,
    fonts_close,          svg_parse,
    svg_size,             svg_element_width,
    svg_free,             pdf_open,
    pdf_page,             pdf_lay_out,          pdf_page_steps,       pdf_finish,
    pdf_discard,          raster_bgra,
    raster_rgba,          keep_until_exit,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DrelPdfBackendApi* drel_pdf_backend_v1(void) { return &kApi; }

// The text library's font choices (see "font choices shared between sizes").
extern "C" __attribute__((visibility("default"))) FcFontSet* FcFontSetSort(FcConfig* config, FcFontSet** sets,
                                                                          int nsets, FcPattern* p, FcBool trim,
                                                                          FcCharSet** csp, FcResult* result) {
    return shared_sort(config, sets, nsets, p, trim, csp, result);
}

extern "C" __attribute__((visibility("default"))) FcPattern* FcFontSetMatch(FcConfig* config, FcFontSet** sets,
                                                                           int nsets, FcPattern* p,
                                                                           FcResult* result) {
    return shared_match(config, sets, nsets, p, result);
}
