/*
 * Streams the element of a drawing object's text through the XmlWriter, but assembles each
 * paragraph as a string from ready-made runs and line segments and inserts it raw. The shared
 * context ties this to the rest of the output: it supplies the paragraph ids, the sets of ids that
 * are defined, and the sets of used ids that the two id checks fill.
 */
#include "serializer/hwpx/text_box.h"

#include <fmt/format.h>

#include "parser/hwpx/shape_words.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/paragraph.h"
#include "serializer/hwpx/text_tags.h"

namespace drel::serializer::hwpx {

namespace words = drel::hwpx::words;

namespace {

template <class Set>
uint16_t checked_id(const Set& defined, Set& used, uint16_t id) {
    if (defined.empty()) return id;
    // With {0, 1, 2} defined, 7 becomes 0 and 0 is recorded, so the used set holds what the XML
    // refers to and not what the model asked for.
    if (!defined.contains(id)) id = 0;
    used.insert(id);
    return id;
}

}  // namespace

uint16_t checked_para_shape_id(HwpxWriteContext& ctx, uint16_t id) {
    return checked_id(ctx.defined_para_pr_ids, ctx.used_para_pr_ids, id);
}

uint16_t checked_style_id(HwpxWriteContext& ctx, uint16_t id) {
    return checked_id(ctx.defined_style_ids, ctx.used_style_ids, id);
}

XmlResult write_draw_text(XmlWriter& w, const model::DrawText& tb, HwpxWriteContext& ctx) {
    w.start_element("hp:drawText");
    w.attribute("lastWidth", fmt::format("{}", tb.max_width));
    w.attribute("name", "");
    w.attribute("editable", "0");

    w.start_element("hp:subList");
    w.attribute("id", "");
    // Bits 0-2 of list_attr give the direction and bits 3-4 the line wrap: 9 (binary 01 001)
    // yields VERTICAL and wrap index 1.
    w.attribute("textDirection", (tb.list_attr & 7) == 1 ? "VERTICAL" : "HORIZONTAL");
    w.attribute("lineWrap", words::word_at(words::kLineWrap, (tb.list_attr >> 3) & 3, "BREAK"));
    w.attribute("vertAlign", words::word_at(words::kListVertAlign, static_cast<uint8_t>(tb.vert_align), "TOP"));
    w.attribute("linkListIDRef", fmt::format("{}", tb.link_id));
    w.attribute("linkListNextIDRef", fmt::format("{}", tb.next_link_id));
    w.attribute("textWidth", "0");
    w.attribute("textHeight", "0");
    w.attribute("hasTextRef", "0");
    w.attribute("hasNumRef", "0");

    ++ctx.sub_list_depth;
    // Running vertical position, handed from one paragraph's parts to the next, so the paragraphs
    // must be written in order.
    uint32_t vertical = 0;
    std::string text;
    for (const auto& para : tb.paragraphs) {
        const uint16_t para_shape = checked_para_shape_id(ctx, para.para_shape_id);
        const uint16_t style = checked_style_id(ctx, para.style_id);
        // Taken before the parts are written, so a paragraph nested in this one that draws on the
        // same counter gets a later id.
        const uint32_t id = ctx.next_paragraph_id++;
        ParagraphParts parts = write_paragraph_parts_xml(para, vertical, ctx);
        vertical = parts.next_vertical;
        text.clear();
        TextTag(text, "hp:p")
            .attr("id", fmt::format("{}", id))
            .attr("paraPrIDRef", fmt::format("{}", para_shape))
            .attr("styleIDRef", fmt::format("{}", style))
            .attr("pageBreak", para.break_type == 3 ? "1" : "0")
            .attr("columnBreak", para.break_type == 4 ? "1" : "0")
            .attr("merged", "0")
            .close_start();
        text += parts.runs;
        text += "<hp:linesegarray>";
        text += parts.line_segs;
        text += "</hp:linesegarray></hp:p>";
        // The string is finished markup whose attribute values TextTag has escaped; writing it as
        // text would escape the tags themselves.
        w.raw(text);
    }
    --ctx.sub_list_depth;
    w.end_element();  // hp:subList

    const auto& m = tb.margins;
    // One non-zero margin is enough to write all four; with all zero the element is left out.
    if (m[0] != 0 || m[1] != 0 || m[2] != 0 || m[3] != 0) {
        w.start_element("hp:textMargin");
        w.attribute("left", fmt::format("{}", m[0]));
        w.attribute("right", fmt::format("{}", m[1]));
        w.attribute("top", fmt::format("{}", m[2]));
        w.attribute("bottom", fmt::format("{}", m[3]));
        w.end_element();
    }
    w.end_element();  // hp:drawText
    return {};
}

}  // namespace drel::serializer::hwpx
