// Pictures inside groups, chart frames and embedded OLE objects.
//
// An OLE object is drawn from the best thing its bytes offer: its chart, its
// EMF presentation, its raster preview, else a labelled placeholder.
#include <fmt/format.h>

#include "base/base64.h"
#include "base/number_format.h"
#include "emf/converter/player.h"
#include "ooxml_chart/parser.h"
#include "ooxml_chart/renderer/chart_svg.h"
#include "parser/ole_container.h"
#include "renderer/layout/shape_layout/shape_internal.h"

namespace drel::shape {

namespace {

constexpr uint64_t kObjectByteLimit = 0x10000000;  // 256 MiB

// Chart frames without a fill or line of their own: light blue, dashed blue.
constexpr uint32_t kChartFill = 0x00FEF0E8;    // #e8f0fe
constexpr uint32_t kChartStroke = 0x00E2904A;  // #4a90e2
// Placeholder of an OLE object that cannot be drawn.
constexpr uint32_t kOleFill = 0x00F0F0F0;
constexpr uint32_t kOleStroke = 0x00707070;

std::string_view mime_of(parser::OleImageKind kind) {
    switch (kind) {
        case parser::OleImageKind::Bmp: return "image/bmp";
        case parser::OleImageKind::Png: return "image/png";
        case parser::OleImageKind::Jpeg: return "image/jpeg";
        case parser::OleImageKind::Gif: return "image/gif";
    }
    return "image/bmp";
}

// The chart drawn into the box, when the bytes are chart XML.
std::optional<std::string> chart_fragment(std::span<const uint8_t> xml, const BoundingBox& box) {
    auto chart = ooxml_chart::parse_ooxml_chart(xml);
    if (!chart) return std::nullopt;
    return ooxml_chart::render_ooxml_chart_svg(*chart, box.x, box.y, box.width, box.height);
}

}  // namespace

std::string detail::raster_image_fragment(std::span<const uint8_t> bytes, std::string_view mime,
                                          const BoundingBox& box) {
    std::string uri = fmt::format("data:{};base64,", mime);
    base::append_base64(uri, bytes);
    // The fragment binds its own xlink prefix: the page's root element does not.
    return fmt::format(R"~(<image x="{}" y="{}" width="{}" height="{}" preserveAspectRatio="xMidYMid meet" )~"
                       R"~(xlink:href="{}" href="{}" xmlns:xlink="http://www.w3.org/1999/xlink"/>)~",
                       base::format_fixed(box.x, 2), base::format_fixed(box.y, 2), base::format_fixed(box.width, 2),
                       base::format_fixed(box.height, 2), uri, uri);
}

void detail::layout_picture_object(ShapeContext& ctx, RenderNode& parent, const model::Picture& picture,
                                   const BoundingBox& box) {
    layout::ImageNode img;
    if (const auto* item = find_bin_data_item(ctx.bin_data, picture.bin_data_id))
        img.data = item->bin_data_shared_bytes_limited(kObjectByteLimit);
    img.transform = shape_transform(picture.component);
    const auto& cr = picture.crop;  // left, top, right, bottom
    if (cr[2] > cr[0] && cr[3] > cr[1] && (cr[0] != 0 || cr[1] != 0 || cr[2] != 0 || cr[3] != 0))
        img.crop = layout::ImageCrop{cr[0], cr[1], cr[2], cr[3]};
    img.bin_data_id = picture.bin_data_id;
    img.effect = picture.effect;
    img.fill_mode = 16;
    img.brightness = picture.brightness;
    img.contrast = picture.contrast;
    parent.children.push_back(ctx.tree.make_node(std::move(img), box));
}

void detail::layout_chart_object(ShapeContext& ctx, RenderNode& parent, const model::ChartShape& chart,
                                 const BoundingBox& box, const ShapeSource& source) {
    ResolvedShapeStyle st = resolve_shape_style(chart.drawing);
    if (!st.style.fill_color && !st.gradient) st.style.fill_color = kChartFill;
    if (!st.style.stroke_color || st.style.stroke_width <= 0) {
        st.style.stroke_color = kChartStroke;
        st.style.stroke_width = 1.0;
        st.style.dash = 1;
    }
    layout::RectangleNode r;
    r.style = st.style;
    r.gradient = std::move(st.gradient);
    r.source = source_location(ctx, source);
    r.transform = shape_transform(chart.drawing.component);
    parent.children.push_back(ctx.tree.make_node(std::move(r), box));
}

void detail::layout_ole_object(ShapeContext& ctx, RenderNode& parent, const model::OleShape& ole,
                               const BoundingBox& box) {
    const model::BinDataContent* item = ole.bin_data_id <= 0xFFFF ? find_bin_data_item(ctx.bin_data, ole.bin_data_id)
                                                                  : nullptr;
    const model::SharedBytes bytes = item ? item->bin_data_shared_bytes_limited(kObjectByteLimit) : nullptr;
    if (bytes && !bytes->empty()) {
        // A chart item holds the chart XML itself.
        if (item->extension == "ooxml_chart") {
            if (auto svg = chart_fragment(*bytes, box)) {
                parent.children.push_back(ctx.tree.make_node(layout::RawSvgNode{std::move(*svg)}, box));
                return;
            }
        }
        auto contents = parser::read_ole_chart(*bytes);
        if (contents && contents->chart_xml) {
            if (auto svg = chart_fragment(*contents->chart_xml, box)) {
                parent.children.push_back(ctx.tree.make_node(layout::RawSvgNode{std::move(*svg)}, box));
                return;
            }
        }
        if (contents && contents->preview_emf) {
            const emf::EmfTarget target{static_cast<float>(box.x), static_cast<float>(box.y),
                                        static_cast<float>(box.width), static_cast<float>(box.height)};
            if (auto svg = emf::convert_emf_to_svg(*contents->preview_emf, target)) {
                parent.children.push_back(ctx.tree.make_node(layout::RawSvgNode{std::move(*svg)}, box));
                return;
            }
        }
        if (contents && contents->native_image && !contents->native_image->bytes.empty()) {
            const auto& image = *contents->native_image;
            layout::RawSvgNode raw{raster_image_fragment(image.bytes, mime_of(image.kind), box)};
            parent.children.push_back(ctx.tree.make_node(std::move(raw), box));
            return;
        }
    }
    layout::PlaceholderNode ph;
    ph.label = fmt::format("OLE 개체 (BinData #{})", ole.bin_data_id);
    ph.fill_color = kOleFill;
    ph.stroke_color = kOleStroke;
    parent.children.push_back(ctx.tree.make_node(std::move(ph), box));
}

}  // namespace drel::shape
