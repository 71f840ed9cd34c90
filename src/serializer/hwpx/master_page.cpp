/*
 * Builds one master-page part as a string: a root tag with the namespace declarations and page
 * settings, then one hp:subList holding the page's paragraphs. The paragraphs go through the same
 * writer and the same context as section text, so ids and losses gather across parts.
 */
#include "serializer/hwpx/master_page.h"

#include <fmt/format.h>

#include "parser/hwpx/shape_words.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/namespaces.h"
#include "serializer/hwpx/paragraph.h"
#include "serializer/hwpx/text_tags.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

namespace words = drel::hwpx::words;

std::string_view master_page_type_word(const model::MasterPage& mp) {
    // An extended page is typed by its optional flag alone; its apply value is not looked at.
    if (mp.is_ext) return mp.is_optional_page ? words::kMasterPageOptional : words::kMasterPageLast;
    return words::word_at(words::kMasterPageApply, static_cast<uint8_t>(mp.apply), "BOTH");
}

std::string write_master_page_xml(const model::MasterPage& mp, std::string_view id, HwpxWriteContext& ctx) {
    std::string out(kXmlDeclaration);
    {
        TextTag root(out, "masterPage");
        for (std::string_view prefix : kContentPartPrefixes)
            root.attr(fmt::format("xmlns:{}", prefix), namespace_uri(prefix));
        root.attr("id", id)
            .attr("type", master_page_type_word(mp))
            .attr("pageNumber", fmt::format("{}", mp.page_number.value_or(0)))
            .attr("pageDuplicate", mp.overlap ? "1" : "0")
            .attr("pageFront", mp.page_front ? "1" : "0")
            .close_start();
    }
    TextTag(out, "hp:subList")
        .attr("id", "")
        .attr("textDirection", "HORIZONTAL")
        .attr("lineWrap", "BREAK")
        .attr("vertAlign", "TOP")
        .attr("linkListIDRef", "0")
        .attr("linkListNextIDRef", "0")
        .attr("textWidth", fmt::format("{}", mp.text_width))
        .attr("textHeight", fmt::format("{}", mp.text_height))
        .attr("hasTextRef", fmt::format("{}", mp.text_ref))
        .attr("hasNumRef", fmt::format("{}", mp.num_ref))
        .close_start();
    // A tracked change may stay open from paragraph to paragraph in the context. Without this
    // reset, one left open by the part before would put an end marker here with no begin.
    ctx.open_track_change.reset();
    write_paragraph_list_xml(out, mp.paragraphs, ctx);
    out += "</hp:subList></masterPage>";
    return out;
}

}  // namespace drel::serializer::hwpx
