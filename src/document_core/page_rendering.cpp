/*
 * Draws single pages as SVG text. The screen paths take the render cache, get the page's tree
 * through screen_tree and write it with a renderer set from the core's switches; the PDF path
 * builds its own tree and leaves the cache alone. export_page_svg also adds a font style sheet,
 * which depends on what the renderer recorded while drawing, so drawing has to come first.
 */
#include "document_core/page_rendering.h"

#include "base/ascii.h"
#include <cstdlib>
#include <set>
#include <utility>

#include "document_core/page_tree.h"
#include "model/bin_data.h"
#include "renderer/embedded_font.h"
#include "renderer/layout/page_layers.h"
#include "renderer/svg/layer_svg.h"
#include "renderer/svg/svg_renderer.h"

namespace drel::core {

namespace {

constexpr uint64_t kFileLimit = 0x2000000;    // 32 MiB
constexpr uint64_t kTotalLimit = 0x8000000;  // 128 MiB

render::SvgRenderer renderer_for(const DocumentCore& core) {
    render::SvgRenderer r = render::create_svg_renderer();
    r.show_para_marks = core.show_para_marks;
    r.show_control_codes = core.show_control_codes;
    r.debug_overlay = core.debug_overlay;
    return r;
}

// The page's render tree for the screen (not the PDF variant): the one the
// cache keeps, else built now and kept.
std::expected<const layout::RenderTree*, DocumentCoreError> screen_tree(DocumentCore& core,
                                                                       PageRenderCache::Borrow& cache, uint32_t page) {
    // A kept tree is returned without running layout, so the page number is checked only when a
    // tree has to be built.
    if (const layout::RenderTree* kept = cache.find(page)) return kept;
    auto tree = build_page_tree(core, page, false);
    if (!tree) return std::unexpected(tree.error());
    // Empties the engine's overflow list after each successful build, so entries do not carry over
    // into the next page's layout.
    core.layout_engine.overflows.clear();
    // The pointer leads into the cache and is good until the page is dropped or replaced. Callers
    // hold their Borrow until the SVG is written for this reason.
    return &cache.keep(page, std::move(*tree));
}

}  // namespace

std::expected<std::string, DocumentCoreError> render_page_svg_default(DocumentCore& core, uint32_t page) {
    auto cache = core.page_render_cache.take();
    auto tree = screen_tree(core, cache, page);
    if (!tree) return std::unexpected(tree.error());
    render::SvgRenderer r = renderer_for(core);
    render::write_svg_node(r, (*tree)->root);
    // The output is a member, not a local variable, so without the move it would be copied.
    return std::move(r.output);
}

std::expected<std::string, DocumentCoreError> render_page_svg_layered(DocumentCore& core, uint32_t page) {
    auto cache = core.page_render_cache.take();
    auto tree = screen_tree(core, cache, page);
    if (!tree) return std::unexpected(tree.error());
    const layout::PageLayers layers = layout::render_tree_to_layers(**tree);
    render::LayerSvgWriter writer;
    writer.renderer = renderer_for(core);
    writer.next_node_id = 1000000;
    render::render_layers_svg(writer, layers);
    return std::move(writer.renderer.output);
}

std::expected<std::string, DocumentCoreError> render_page_svg(DocumentCore& core, uint32_t page) {
    // Read on each call, so a change of the variable takes effect with the next page.
    const char* path = std::getenv("QUIB_RENDER_PATH");
    if (path != nullptr && std::string_view(path) == "layer-svg") return render_page_svg_layered(core, page);
    return render_page_svg_default(core, page);
}

std::expected<std::string, DocumentCoreError> render_page_svg_for_pdf(DocumentCore& core, uint32_t page) {
    // The PDF variant of a page is drawn once, for the one PDF: it is not kept.
    auto tree = build_page_tree(core, page, true);
    if (!tree) return std::unexpected(tree.error());
    core.layout_engine.overflows.clear();
    // Made directly and not by renderer_for, so the core's display switches do not reach the PDF
    // output.
    render::SvgRenderer r = render::create_svg_renderer();
    r.picture_use = render::PictureUse::DrawnHere;
    render::write_svg_node(r, tree->root);
    return std::move(r.output);
}

std::vector<render::EmbeddedFontFile> collect_page_embedded_fonts(const DocumentCore& core,
                                                                  const render::SvgRenderer& renderer) {
    std::vector<render::EmbeddedFontFile> out;
    const model::HwpDocument& doc = core.document;
    for (const auto& face : doc.doc_info.embedded_fonts) {
        if (!face || !face->bytes) continue;
        for (const std::string& family : face->family_names) {
            if (!renderer.used_fonts.contains(family)) continue;
            out.push_back({family, face->bytes});
            // One entry per face, under the first of its family names that the page uses.
            break;
        }
    }
    if (renderer.used_fonts.empty()) return out;
    // Faces from the first pass have no limit of their own but count toward the total: 120 MiB of
    // them leave 8 MiB for collections.
    uint64_t total = 0;
    for (const auto& f : out) total += f.data->size();
    std::set<std::pair<std::string, uint16_t>> seen;
    for (const auto& language : doc.doc_info.font_faces) {
        for (const model::FontFace& face : language) {
            if (!face.embedded_bin_id || !renderer.used_fonts.contains(face.name)) continue;
            // The same face can be listed under several languages; its file is added once per name
            // and id.
            if (!seen.emplace(face.name, *face.embedded_bin_id).second) continue;
            for (const model::BinDataContent& item : doc.bin_data_contents) {
                if (item.bin_data_id != *face.embedded_bin_id || !base::ascii_iequals(item.extension, "ttc")) continue;
                // The test keeps the unsigned subtraction from wrapping. With 130 MiB already
                // taken the limit is 0, with 110 MiB it is 18 MiB.
                const uint64_t limit = total > kTotalLimit ? 0 : std::min(kFileLimit, kTotalLimit - total);
                if (auto bytes = item.bin_data_shared_bytes_limited(limit)) {
                    total += bytes->size();
                    out.push_back({face.name, std::move(bytes)});
                }
                // The search ends at the first matching item, even if it gave no bytes within the
                // limit.
                break;
            }
        }
    }
    return out;
}

std::expected<std::string, DocumentCoreError> export_page_svg(DocumentCore& core, uint32_t page, FontEmbedMode mode,
                                                              std::span<const std::filesystem::path> font_paths) {
    auto cache = core.page_render_cache.take();
    auto tree = screen_tree(core, cache, page);
    if (!tree) return std::unexpected(tree.error());
    render::SvgRenderer r = renderer_for(core);
    // The cast relies on both enums giving the same numbers to the same modes, so they have to be
    // changed together.
    r.font_mode = static_cast<render::SvgFontMode>(mode);
    render::write_svg_node(r, (*tree)->root);
    // A copy, because the style sheet is built from r afterwards.
    std::string result = r.output;
    if (mode == FontEmbedMode::None) return result;
    std::vector<render::EmbeddedFontFile> fonts;
    // Style mode goes on with an empty list, as it needs no font data from the document.
    if (mode == FontEmbedMode::Subset || mode == FontEmbedMode::Full) fonts = collect_page_embedded_fonts(core, r);
    const std::string css = render::build_font_face_css(r, font_paths, fonts);
    // The first '>' is taken as the end of the svg start tag, so nothing containing that character
    // may come before the tag's end.
    const size_t gt = result.find('>');
    if (!css.empty() && gt != std::string::npos) result.insert(gt + 1, "\n<style>\n" + css + "</style>\n");
    return result;
}

}  // namespace drel::core
