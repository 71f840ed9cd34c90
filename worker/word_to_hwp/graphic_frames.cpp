/*
 * Turns a graphic frame that holds a chart into an HWP OLE shape pointing at a binary data item
 * with the chart's XML; other kinds of graphic are refused. The frame entry point numbers the
 * chart, gets its bytes through the graphic dispatcher, adds or reuses the data item, and then
 * builds the shape around the converted anchor. The bytes come from a kept chart part, or from a
 * spec that is first matched against kept parts by canonical XML and otherwise written anew. The
 * context carries state from frame to frame: the data items so far, the ids of parts already
 * carried, the names already handled and the cached canonical forms. Frames must therefore run one
 * after another on the same context.
 */
#include "worker/word_to_hwp/graphic_frames.h"

#include <algorithm>

#include "docx/read/reader.h"
#include "docx/write/chart_part.h"
#include "docx/write/docx_writer.h"
#include "ooxml_chart/parser.h"
#include "word/doc/chart_spec.h"
#include "word/doc/paragraph.h"
#include "worker/word_to_hwp/anchors.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/native_xml.h"

namespace mirn::word_to_hwp {

namespace {

// Records the gap in the report and uses the value that returns as the error, so a refusal reaches
// both the report and the caller. The bare `fail` calls elsewhere in these functions add no gap.
std::unexpected<std::string> refuse(WordToHwpContext& ctx, std::string_view source_id, std::string_view kind,
                                    std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source_id, kind, reason));
}

// The view borrows the bytes, so the handle must outlive it. A null handle gives an empty view.
std::string_view text_of(const doc::SideBytes& bytes) {
    if (!bytes) return {};
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// Null covers both a missing name and an entry with a null handle, so a non-null result can be
// dereferenced twice. It points into `side_data` and lasts only as long as that entry.
const doc::SideBytes* kept_bytes(const doc::WordDocument& word, std::string_view name) {
    const auto it = word.side_data.find(std::string(name));
    return it == word.side_data.end() || !it->second ? nullptr : &it->second;
}

doc::SideBytes shared_text(std::string_view text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

// FNV-1a over the strings and their lengths.
uint64_t digest_of(const std::vector<std::string>& strings) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (const std::string& s : strings) {
        for (const char c : s) mix(static_cast<unsigned char>(c));
        // Mixing in the length, low byte first, marks where each string ends. Without it {"ab",
        // "c"} and {"a", "bc"} would feed the same bytes; with it the first gives a, b, 2 and the
        // second a, 1, and so on.
        for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(s.size() >> (8 * i)));
    }
    return h;
}

// A kept chart frame: the chart part it names, checked, carried once.
Result<GraphicChartPart> convert_kept_chart(WordToHwpContext& ctx, const doc::Embedded& source, uint32_t n,
                                            std::string_view source_id) {
    // The frame must have exactly one reference, internal and of the chart type, with a valid part
    // name, before its target serves as a lookup key.
    if (source.refs.size() != 1 || source.refs[0].external || source.refs[0].kind != kChartRelationshipType ||
        !is_valid_part_name(source.refs[0].target))
        return refuse(ctx, source_id, "chart", "CHART_ROOT_RELATIONSHIP_MAPPING");
    const doc::EmbeddedRef& ref = source.refs[0];
    auto holder = source_part_manifest(ctx);
    if (!holder) return std::unexpected(std::move(holder.error()));
    // This is a reference into what `holder` points to, so `holder` has to stay in scope while the
    // manifest is used.
    const NativePartManifest& manifest = (*holder)->manifest;
    const auto entry = manifest.find(ref.target);
    if (entry == manifest.end()) return fail("MISSING_CHART_PART_MANIFEST");
    if (entry->second.content_type != kChartContentType)
        return refuse(ctx, source_id, "chart", "CHART_CONTENT_TYPE_MAPPING");
    // The frame's own markup must name one relationship id, and it must be the id of the single
    // reference; otherwise the part found by target might not be the one the markup shows.
    auto ids = check_chart_xml(source.xml, false);
    if (!ids) return std::unexpected(std::move(ids.error()));
    if (ids->size() != 1 || ids->front() != ref.id)
        return refuse(ctx, source_id, "chart", "CHART_ROOT_RELATIONSHIP_MAPPING");
    const doc::SideBytes* bytes = kept_bytes(ctx.word, ref.target);
    if (!bytes) return fail("MISSING_CHART_XML");
    // The size test comes first, so a part over the limit is never handed to the parser.
    if ((*bytes)->size() > kNativeChartPartLimit || !drel::ooxml_chart::parse_ooxml_chart(text_of(*bytes)))
        return refuse(ctx, source_id, "chart", "INVALID_CHART_XML");
    // A chart part another frame carried already travels once: the frames
    // share its bytes and its chart item.
    if (ctx.packaged_charts.contains(ref.target)) return GraphicChartPart{*bytes, ref.target};
    auto packaged = package_native_chart_parts(ctx, ref.target, manifest, n, source_id);
    if (!packaged) return std::unexpected(std::move(packaged.error()));
    return GraphicChartPart{std::move(*packaged), ref.target};
}

bool is_chart_part(const NativePartEntry& entry) { return entry.content_type == kChartContentType; }

// A chart held as a spec: a kept chart part not carried yet that the word
// library writes the same for the spec, else a part written from the spec.
Result<GraphicChartPart> convert_spec_chart(WordToHwpContext& ctx, const doc::Graphic& graphic, uint32_t n,
                                            std::string_view source_id) {
    const doc::ChartSpec& spec = *graphic.chart;
    // Sanitising works on a copy, and any difference refuses the chart, so data is never altered
    // silently on the way to HWP.
    doc::ChartSpec normalised = spec;
    doc::sanitize_chart_spec(normalised);
    if (!(normalised == spec)) return refuse(ctx, source_id, "chart", "INVALID_CHART_DATA");

    if (ctx.word.side_data.contains(std::string(kKeptManifestKey))) {
        auto holder = source_part_manifest(ctx);
        if (!holder) return std::unexpected(std::move(holder.error()));
        const NativePartManifest& manifest = (*holder)->manifest;
        // The rebinding below writes and reads back a whole document, so it runs only if some kept
        // chart part is still unhandled.
        const bool unused = std::ranges::any_of(manifest, [&](const auto& e) {
            return is_chart_part(e.second) && !ctx.handled_names.contains(e.first);
        });
        if (unused) {
            auto rebound = rebind_native_graphic(graphic, graphic.w, graphic.h);
            if (!rebound) return std::unexpected(std::move(rebound.error()));
            auto rebound_manifest = read_native_part_manifest(rebound->side_data);
            if (!rebound_manifest) return std::unexpected(std::move(rebound_manifest.error()));
            // The rebound parts' canonical forms, each made once.
            std::map<std::string, CanonicalXml, std::less<>> rebound_forms;
            // The first kept part, in manifest order, that equals a rebound chart part wins.
            // Handled names are skipped so that they are not matched again.
            for (const auto& [x, x_entry] : manifest) {
                if (!is_chart_part(x_entry) || ctx.handled_names.contains(x)) continue;
                const doc::SideBytes* x_bytes = kept_bytes(ctx.word, x);
                // A kept part without bytes is just no candidate, while a rebound part without
                // bytes ends the conversion with an error.
                if (!x_bytes) continue;
                for (const auto& [y, y_entry] : *rebound_manifest) {
                    if (!is_chart_part(y_entry)) continue;
                    const doc::SideBytes* y_bytes = kept_bytes(*rebound, y);
                    if (!y_bytes) return fail("MISSING_NATIVE_CHART_PART");
                    auto x_form = canonical_kept_part(ctx, x, *x_bytes);
                    if (!x_form) return std::unexpected(std::move(x_form.error()));
                    // Rebound forms stay in a local map because the context's cache is keyed by
                    // name alone, and a part of the rebound document may have the same name as a
                    // kept one.
                    auto y_form = rebound_forms.find(y);
                    if (y_form == rebound_forms.end()) {
                        auto made = canonical_xml_of(*y_bytes);
                        if (!made) return std::unexpected(std::move(made.error()));
                        y_form = rebound_forms.emplace(y, std::move(*made)).first;
                    }
                    if (**x_form == y_form->second) {
                        auto packaged = package_native_chart_parts(ctx, x, manifest, n, source_id);
                        if (!packaged) return std::unexpected(std::move(packaged.error()));
                        return GraphicChartPart{std::move(*packaged), x};
                    }
                }
            }
        }
    }
    // An empty root tells the caller that the bytes are new: it checks their size and does not
    // register them for sharing.
    return GraphicChartPart{shared_text(tressel::docx::write_chart_part(spec)), std::nullopt};
}

}  // namespace

Result<CanonicalXml> canonical_xml_of(const doc::SideBytes& bytes) {
    auto strings = canonicalize_native_xml(text_of(bytes));
    if (!strings) return std::unexpected(std::move(strings.error()));
    CanonicalXml form;
    // The digest has to be taken before the strings are moved out.
    form.digest = digest_of(*strings);
    form.strings = std::move(*strings);
    return form;
}

Result<std::shared_ptr<const CanonicalXml>> canonical_kept_part(WordToHwpContext& ctx, std::string_view name,
                                                                const doc::SideBytes& bytes) {
    // A hit ignores `bytes`, so within one context a name must always stand for the same content.
    // Failures are not cached.
    if (const auto it = ctx.canonical_parts.find(name); it != ctx.canonical_parts.end()) return it->second;
    auto form = canonical_xml_of(bytes);
    if (!form) return std::unexpected(std::move(form.error()));
    auto shared = std::make_shared<const CanonicalXml>(std::move(*form));
    ctx.canonical_parts.emplace(std::string(name), shared);
    return shared;
}

// Puts the graphic alone in a new document, writes that as DOCX and reads it back, which yields
// the chart parts the writer makes for it. Any failed step gives the same error.
Result<doc::WordDocument> rebind_native_graphic(const doc::Graphic& graphic, float w, float h) {
    doc::WordDocument word = doc::new_word_document();
    doc::Paragraph para = doc::paragraph_from_text("", doc::CharProps{});
    doc::obj::Graphic frame;
    frame.w = w;
    frame.h = h;
    doc::Graphic copy;
    copy.kind = graphic.kind;
    copy.w = graphic.w;
    copy.h = graphic.h;
    copy.items = graphic.items;
    copy.source = graphic.source;
    copy.smart_art = graphic.smart_art;
    copy.chart = graphic.chart;
    copy.model3d = graphic.model3d;
    frame.graphic = doc::Shared<doc::Graphic>(std::move(copy));
    if (!doc::para_insert_object(para, 0, doc::InlineObject{std::move(frame)}, doc::CharProps{}))
        return fail("NATIVE_GRAPHIC_REBIND");
    // Clears whatever body the new document starts with, so the graphic's paragraph is its only
    // block.
    word.body.clear();
    word.body.push_back(doc::make_block(std::move(para)));
    auto bytes = tressel::docx::write_docx(word);
    if (!bytes) return fail("NATIVE_GRAPHIC_REBIND");
    auto read = tressel::docx::read_docx(*bytes);
    if (!read) return fail("NATIVE_GRAPHIC_REBIND");
    return std::move(*read);
}

Result<GraphicChartPart> convert_graphic_to_hwp(WordToHwpContext& ctx, const doc::Graphic& graphic, uint32_t n,
                                                std::string_view source_id) {
    if (graphic.kind != doc::GraphicKind::Chart || graphic.smart_art || graphic.model3d)
        return refuse(ctx, source_id, "graphic", "GRAPHIC_DECOMPOSITION_MAPPING");
    // Kept markup takes precedence: a chart with both a source and a spec goes through its source,
    // and the spec is not consulted.
    if (graphic.source) return convert_kept_chart(ctx, **graphic.source, n, source_id);
    if (graphic.chart) return convert_spec_chart(ctx, graphic, n, source_id);
    return refuse(ctx, source_id, "chart", "MISSING_NATIVE_CHART_DATA");
}

Result<model::ShapeObject> convert_chart_frame_to_hwp(WordToHwpContext& ctx, const doc::obj::Graphic& frame,
                                                      std::string_view source_id) {
    // The number is one more than the chart items present, so with two of them n is 3. A frame
    // that reuses an item adds none, and the next frame gets the same n again.
    const auto& contents = ctx.document.bin_data_contents;
    const size_t n = 1 + static_cast<size_t>(std::ranges::count_if(
                             contents, [](const model::BinDataContent& c) { return c.extension == "ooxml_chart"; }));
    // This bound is tested while n is still a `size_t`, ahead of the narrowing casts below.
    if (n >= 65'536) return fail("RESOURCE_LIMIT");
    if (n > kChartNumberLimit) return fail("CHART_LIMIT");
    auto part = convert_graphic_to_hwp(ctx, *frame.graphic, static_cast<uint32_t>(n), source_id);
    if (!part) return std::unexpected(std::move(part.error()));
    // The chart object has no shape component of its own to turn or
    // mirror it: a transform would be lost.
    if (frame.float_.rot != 0 || frame.float_.flip_h || frame.float_.flip_v)
        return refuse(ctx, source_id, "chart", "CHART_TRANSFORM_MAPPING");

    uint16_t id = static_cast<uint16_t>(kChartBinDataBase + n);
    const auto packaged = part->kept_root ? ctx.packaged_charts.find(*part->kept_root) : ctx.packaged_charts.end();
    if (packaged != ctx.packaged_charts.end()) {
        // The part already has an item, so this shape takes its id and the bytes are not stored
        // twice.
        id = packaged->second;
    } else {
        if (!part->kept_root)
            if (auto size = check_package_content_size(ctx.document, part->bytes->size()); !size)
                return std::unexpected(size.error());
        model::BinDataContent content;
        content.bin_data_id = id;
        content.data.value = model::BinDataPayload::InMemory{part->bytes};
        content.extension = "ooxml_chart";
        ctx.document.bin_data_contents.push_back(std::move(content));
        // Registering the root lets a later frame that names the same part find this id.
        if (part->kept_root) ctx.packaged_charts.emplace(*part->kept_root, id);
    }

    auto common = convert_drawing_anchor_to_hwp(ctx, frame.w, frame.h, frame.float_, source_id);
    if (!common) return std::unexpected(std::move(common.error()));
    common->description = frame.alt;
    model::OleShape chart;
    chart.common = std::move(*common);
    chart.drawing.component.ctrl_id = model::make_ctrl_id("$ole");
    // Read from `chart.common`, since `common` has been moved from by now.
    chart.drawing.instance_id = chart.common.instance_id;
    // The width is unsigned and the extent signed: 3,000,000,000 becomes 2,147,483,647 here
    // instead of turning negative.
    chart.extent_x = static_cast<int32_t>(std::min<uint32_t>(chart.common.width, INT32_MAX));
    chart.extent_y = static_cast<int32_t>(std::min<uint32_t>(chart.common.height, INT32_MAX));
    chart.bin_data_id = id;
    // Counted once nothing further can refuse the frame. The counters follow frames, not data
    // items, so two frames sharing one part add two.
    ++ctx.report.source.charts;
    ++ctx.report.output.charts;
    worker::record_native_item(ctx.report.items, source_id, "chart");
    return model::ShapeObject{model::Box<model::OleShape>(std::move(chart))};
}

}  // namespace mirn::word_to_hwp
