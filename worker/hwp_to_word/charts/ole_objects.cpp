// OLE objects: a chart inside them goes in as a chart part; otherwise the
// compound file is kept as an embedded object shown by its preview picture,
// or only the preview is kept.

#include <charconv>
#include <memory>

#include "parser/bin_data_loader.h"
#include "worker/hwp_to_word/aux_chart_resolver.h"
#include "worker/hwp_to_word/charts/charts.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

// Turns an OLE object into a chart or a picture, trying the richest form first. An item holding
// chart XML goes straight to the native chart conversion; otherwise its data is searched for a
// chart and then for a preview. A preview is required from there on, and a compound file is
// embedded behind it. The number of media entries, read before the new picture is added, ties
// together the names of the picture, the embedding and the shape.
OlePreview own_preview(const model::OlePreviewPicture& p) {
    switch (p.format) {
    case model::OlePreviewFormat::Wmf: return {p.bytes, "wmf", "image/x-wmf"};
    case model::OlePreviewFormat::Emf: return {p.bytes, "emf", "image/x-emf"};
    case model::OlePreviewFormat::Png: return {p.bytes, "png", "image/png"};
    case model::OlePreviewFormat::Bmp: break;
    }
    return {p.bytes, "bmp", "image/bmp"};
}

// The shortest decimal text that reads back as the same float, never with
// an exponent.
std::string float_text(float v) {
    char buf[64];
    // The longest fixed texts of a float, for the tiniest magnitudes, stay below 64 characters, so
    // the error code is not examined. No terminating null is written, hence the length from r.ptr.
    // A value of 72 gives "72" and 72.5 gives "72.5".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

std::optional<OlePreview> extracted_ole_preview(const drel::parser::OleContents& c) {
    // An empty presentation counts as absent, so an empty EMF does not hide a usable WMF or raster
    // image.
    if (c.preview_emf && !c.preview_emf->empty()) return OlePreview{*c.preview_emf, "emf", "image/x-emf"};
    if (c.preview_wmf && !c.preview_wmf->empty()) return OlePreview{*c.preview_wmf, "wmf", "image/x-wmf"};
    if (c.native_image && !c.native_image->bytes.empty()) {
        using K = drel::parser::OleImageKind;
        switch (c.native_image->kind) {
        case K::Bmp: return OlePreview{c.native_image->bytes, "bmp", "image/bmp"};
        case K::Png: return OlePreview{c.native_image->bytes, "png", "image/png"};
        case K::Jpeg: return OlePreview{c.native_image->bytes, "jpg", "image/jpeg"};
        case K::Gif: return OlePreview{c.native_image->bytes, "gif", "image/gif"};
        }
    }
    return std::nullopt;
}

std::string ole_object_xml(size_t n, float w, float h) {
    // The shape id appears twice in the fragment and must be the same, as it links the OLE object
    // to its picture. For n = 0 it is "_x0000_i1025" and the object id is "_1".
    const std::string shape_id = "_x0000_i" + std::to_string(1025 + n);
    return "<w:object xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<v:shape id=\"" + shape_id + "\" type=\"#_x0000_t75\" style=\"width:" + float_text(w) + "pt;height:" +
           float_text(h) + "pt\"><v:imagedata r:id=\"rIdPreview\"/></v:shape>"
           "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"" + shape_id +
           "\" DrawAspect=\"Content\" ObjectID=\"_" + std::to_string(n + 1) + "\" r:id=\"rIdOle\"/></w:object>";
}

Result<doc::InlineObject> convert_ole_object_to_word_inner(HwpToWordContext& ctx, const model::OleShape& ole,
                                                           const doc::Float& placement) {
    // May be null; the object can then still be shown by the preview it carries itself.
    const model::BinDataContent* item = find_bin_data_by_reference(ctx.hwp, ole.bin_data_id);
    std::optional<drel::model::Bytes> data;
    std::optional<OlePreview> extracted;
    if (item && item->extension == "ooxml_chart") {
        auto bytes = item->bin_data_bytes_limited(kChartPartLimit);
        if (!bytes) return fail("CHART_LIMIT");
        // Stays empty when neither case below applies; the chart then converts only if its XML
        // uses no relationship ids.
        std::optional<ChartSource> source;
        const auto* lazy = std::get_if<model::BinDataPayload::Lazy>(&item->data.value);
        if (lazy && lazy->stream_name.size() >= 6 && lazy->stream_name.starts_with("Chart/")) {
            source = ChartSource{lazy->resolver, lazy->stream_name};
        } else if (ole.bin_data_id > 60000) {
            // Ids above 60000 number the chart parts kept among the document's extra entries:
            // 60001 stands for "Chart/chart1.xml".
            source = ChartSource{std::make_shared<AuxChartResolver>(collect_chart_resource_parts(ctx.hwp.extra_entries)),
                                 "Chart/chart" + std::to_string(ole.bin_data_id - 60000) + ".xml"};
        }
        // The result is final, even a failure: this kind of item does not fall back on a preview.
        return convert_native_chart_to_word(ctx, ole.common, placement, std::move(*bytes), source);
    }
    if (item) {
        data = item->bin_data_bytes_limited(kChartPartLimit);
        // A package keeps an object's compound file behind the length an
        // HWP 5 storage stream puts in front of it; the DOCX embeds the file.
        if (data) drel::parser::strip_ole_length_prefix(*data);
        if (data) {
            if (auto contents = drel::parser::read_ole_chart(*data)) {
                if (contents->chart_xml) {
                    // Without a source, a chart that needs other parts is refused before anything
                    // is stored, so going on to the plain OLE object leaves nothing to undo. Any
                    // other failure is returned as it is.
                    auto native = convert_native_chart_to_word(ctx, ole.common, placement, *contents->chart_xml,
                                                               std::nullopt);
                    // A chart that needs parts the compound file does not
                    // give: kept as a plain OLE object.
                    if (native || native.error() != "CHART_RELATED_PART_MISSING") return native;
                }
                extracted = extracted_ole_preview(*contents);
            }
        }
    }

    std::optional<OlePreview> preview;
    // The object's own preview goes before one found in its data, unless it has no bytes.
    if (ole.preview && !ole.preview->bytes.empty()) preview = own_preview(*ole.preview);
    else preview = std::move(extracted);
    // Checked before anything is stored: without a picture even a readable compound file is not
    // embedded.
    if (!preview) {
        record_drawing_item(ctx.report, "ole", "blocked", "OLE_PREVIEW_MISSING");
        return fail("OLE_PREVIEW_MISSING");
    }
    if (preview->bytes.size() > kChartPartLimit) return fail("OLE_PREVIEW_LIMIT");

    // Read before the insertion below, which raises the count for the next object. With 3 entries
    // and an EMF preview the names are "hwp-ole-3.emf", "word/embeddings/hwpOle3.bin" and
    // "word/media/hwpOle3.emf".
    const size_t n = ctx.document.media.size();
    const std::string media = "hwp-ole-" + std::to_string(n) + "." + preview->extension;
    // The bytes are copied, not moved, because the embedded branch stores the same picture again
    // as a part for the object fragment.
    ctx.document.media[media] = std::make_shared<const std::vector<uint8_t>>(preview->bytes);

    const float w = static_cast<float>(ole.common.width) / 100.0f;
    const float h = static_cast<float>(ole.common.height) / 100.0f;
    doc::obj::Image image;
    image.media = media;
    image.alt = ole.common.description;
    image.float_ = placement;
    image.w = w;
    image.h = h;
    // Data that is missing or no compound file leaves just the picture, reported as a visual
    // fallback.
    if (data && drel::parser::is_compound_file(*data)) {
        const std::string embedding = "word/embeddings/hwpOle" + std::to_string(n) + ".bin";
        const std::string picture = "word/media/hwpOle" + std::to_string(n) + "." + preview->extension;
        if (auto r = add_embedded_part(ctx, embedding, kOleObjectContentType, std::move(*data)); !r)
            return std::unexpected(std::move(r.error()));
        if (auto r = add_embedded_part(ctx, picture, preview->content_type, preview->bytes); !r)
            return std::unexpected(std::move(r.error()));
        doc::Embedded embedded;
        embedded.xml = ole_object_xml(n, w, h);
        const std::string ns(kOfficeRelationshipsNs);
        // The ids rIdPreview and rIdOle are written out in ole_object_xml and must match it.
        embedded.refs.push_back(doc::EmbeddedRef{"rIdPreview", ns + "/image", picture, false});
        embedded.refs.push_back(doc::EmbeddedRef{"rIdOle", ns + "/oleObject", embedding, false});
        image.ole = doc::Shared<doc::Embedded>(std::move(embedded));
        ++ctx.report.source.shapes;
        record_drawing_item(ctx.report, "ole", "native", "PRESERVED_OLE_OBJECT");
    } else {
        ++ctx.report.source.shapes;
        record_drawing_item(ctx.report, "ole", "visual-fallback", "OLE_PREVIEW_FALLBACK");
    }
    return doc::InlineObject{std::move(image)};
}

}  // namespace mirn::hwp_to_word
