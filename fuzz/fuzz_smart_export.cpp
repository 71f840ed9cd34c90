// Smart export on arbitrary input. The first byte picks the mode:
//   even: the rest is a layout; its "blocks" (or the value itself when it is
//         an array) go through the block flow, flow and positioned;
//   odd:  the rest is an equation script in a math run of a paragraph.
// Every built paragraph must keep its positions and references sound.
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "smart_export/builders.h"
#include "smart_export/input.h"

namespace {

using namespace drel;
using namespace drel::smart_export;

const model::HwpDocument& blank() {
    static const model::HwpDocument doc = [] {
        auto d = prepared_blank_document();
        if (!d) std::abort();
        return std::move(*d);
    }();
    return doc;
}

void check(const model::DocInfo& info, const model::HwpParagraph& p) {
    if (p.char_offsets.size() != base::char_count(p.text)) std::abort();
    if (p.para_shape_id >= info.para_shapes.size()) std::abort();
    uint32_t last = 0;
    for (const auto& r : p.char_shapes) {
        if (r.start < last || r.char_shape_id >= info.char_shapes.size()) std::abort();
        last = r.start;
    }
    for (const auto& c : p.controls) {
        if (const auto* t = c.table())
            for (const auto& cell : t->cells) {
                if (cell.border_fill_id == 0 || cell.border_fill_id > info.border_fills.size()) std::abort();
                for (const auto& q : cell.paragraphs) check(info, q);
            }
        if (const auto* n = c.note())
            for (const auto& q : n->paragraphs) check(info, q);
    }
}

void run_flow(const Json& input, const Json& blocks, bool positioned) {
    Json copy = input;
    if (positioned) copy["layoutMode"] = "positioned";
    SmartExportContext context = make_context(blank(), copy);
    context.font_ids.emplace("f", 1);
    auto r = build_block_flow(context, blocks, 0, 0, 600, 0);
    if (r)
        for (const auto& p : *r) check(context.document.doc_info, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        auto input = read_positioned_layout(rest);
        if (!input) return 0;
        const Json* blocks = input->is_array() ? &*input : member(*input, "blocks");
        if (!blocks) return 0;
        Json object = input->is_object() ? *input : Json::object();
        run_flow(object, *blocks, false);
        run_flow(object, *blocks, true);
        return 0;
    }
    const std::string script(reinterpret_cast<const char*>(rest.data()), rest.size());
    if (!base::is_valid_utf8(script)) return 0;
    Json math = Json::object();
    math["script"] = script;
    Json run = {{"math", math}, {"size", 12}};
    Json block = {{"type", "paragraph"}, {"x", 0}, {"y", 0}, {"width", 300}, {"line", 20},
                  {"runs", Json::array({run})}};
    Json input = Json::object();
    SmartExportContext context = make_context(blank(), input);
    auto p = build_paragraph_block(context, block, 0, 0, 600);
    if (p) check(context.document.doc_info, *p);
    return 0;
}
