// Smart export on arbitrary input. The first byte picks the mode:
//   0 mod 4: the rest is a layout; its "blocks" (or the value itself when it
//         is an array) go through the block flow, flow and positioned;
//   odd:  the rest is an equation script in a math run of a paragraph;
//   2 mod 8: the rest is a layout whose "objects" (or the value itself) are
//         object entries, and whose "blocks" get their "lineStarts" applied;
//         built flow and positioned, then the text boxes are frozen;
//   6 mod 8: the rest is a whole layout for the document builder (no save).
// Every built paragraph must keep its positions and references sound.
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "smart_export/builders.h"
#include "smart_export/input.h"
#include "smart_export/document.h"
#include "smart_export/lines.h"
#include "smart_export/objects.h"

namespace {

using namespace drel;
using namespace drel::smart_export;

// The document is built on the first call and kept for the life of the process, so later inputs
// don't pay for it again. It is handed out as const, so a run can't change it for the next one
// through this reference. If it can't be built at all, no input could be judged, hence the abort.
const model::HwpDocument& blank() {
    static const model::HwpDocument doc = [] {
        auto d = prepared_blank_document();
        if (!d) std::abort();
        // Dereferencing the named result gives an lvalue, so without the move the whole document
        // would be copied out of it.
        return std::move(*d);
    }();
    return doc;
}

// Calls itself for paragraphs in table cells and in notes, so its depth follows the nesting of the
// content. Text boxes of shapes are not entered from here; check_object reaches those and calls
// back into this function.
void check(const model::DocInfo& info, const model::HwpParagraph& p) {
    if (p.char_offsets.size() != base::char_count(p.text)) std::abort();
    if (p.para_shape_id >= info.para_shapes.size()) std::abort();
    uint32_t last = 0;
    for (const auto& r : p.char_shapes) {
        // Starts may repeat but not go back: 0, 5, 5 passes and 0, 5, 3 aborts. An empty list
        // passes. The shape ids are zero-based indexes, so an id equal to the table size is
        // already out of range.
        if (r.start < last || r.char_shape_id >= info.char_shapes.size()) std::abort();
        last = r.start;
    }
    for (const auto& c : p.controls) {
        if (const auto* t = c.table())
            for (const auto& cell : t->cells) {
                // Border fill ids count from 1, unlike the shape ids above: with three fills, 1 to
                // 3 are valid and 0 is not.
                if (cell.border_fill_id == 0 || cell.border_fill_id > info.border_fills.size()) std::abort();
                for (const auto& q : cell.paragraphs) check(info, q);
            }
        if (const auto* n = c.note())
            for (const auto& q : n->paragraphs) check(info, q);
    }
}

// The input must be a JSON object, because setting a string key on an array or a number makes
// nlohmann throw. Work is done on a copy, since the caller passes the same object again for the
// second mode.
void run_flow(const Json& input, const Json& blocks, bool positioned) {
    Json copy = input;
    if (positioned) copy["layoutMode"] = "positioned";
    SmartExportContext context = make_context(blank(), copy);
    // Makes the font name "f" known under id 1 before any block is built. emplace leaves an entry
    // of that name alone if the context already has one.
    context.font_ids.emplace("f", 1);
    auto r = build_block_flow(context, blocks, 0, 0, 600, 0);
    // A refused build is a valid outcome and ends the run quietly. Ids are checked against the
    // tables of the context's own document, not those of blank().
    if (r)
        for (const auto& p : *r) check(context.document.doc_info, p);
}

// Goes down through groups to their children, then checks the paragraphs of the shape's own text
// box, if it has a drawing with one.
void check_object(const model::DocInfo& info, const model::ShapeObject& s) {
    if (const auto* g = s.get_if<model::GroupShape>())
        for (const auto& child : g->children) check_object(info, child);
    if (const auto* d = s.drawing(); d && d->text_box)
        for (const auto& q : d->text_box->paragraphs) check(info, q);
    // A curve of n points needs n - 1 segment types, so 4 points go with 3. Adding 1 on the left
    // avoids subtracting from an unsigned zero. A curve with no points is not held to this rule.
    if (const auto* c = s.get_if<model::CurveShape>())
        if (c->segment_types.size() + 1 != c->points.size() && !c->points.empty()) std::abort();
}

void run_objects(const Json& input, bool positioned) {
    // An array input is itself the object list and can't take the "layoutMode" key, so an empty
    // object stands in for its settings.
    Json copy = input.is_object() ? input : Json::object();
    if (positioned) copy["layoutMode"] = "positioned";
    SmartExportContext context = make_context(blank(), copy);
    context.font_ids.emplace("f", 1);
    const Json* objects = input.is_array() ? &input : member(input, "objects");
    // A reference into the context, so the shapes placed here sit in the same document that the
    // builders use and that is frozen at the end.
    model::HwpDocument& doc = context.document;
    // Appending a section makes sections[0] valid below, whatever the document held before.
    doc.sections.emplace_back();
    if (objects && objects->is_array())
        for (const Json& entry : *objects) {
            auto s = build_object_block(context, entry);
            if (!s) continue;
            // The shape has to be checked before it is moved into the anchor's control; afterwards
            // s holds only a moved-from value.
            check_object(doc.doc_info, *s);
            model::HwpParagraph anchor = model::new_empty_paragraph();
            anchor.controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(*s)));
            doc.sections[0].paragraphs.push_back(std::move(anchor));
        }
    // These paragraphs are checked on the spot and never added to the document, so the freezing
    // step below sees only the anchors of the objects.
    if (const Json* blocks = member(input, "blocks"); blocks && blocks->is_array())
        for (const Json& block : *blocks) {
            auto p = build_paragraph_block(context, block, 0, 0, 600);
            if (!p) continue;
            auto applied = apply_browser_lines(block, *p);
            // The first test asks whether there is a result, the second what it says. If either
            // fails, the line checks are skipped, but the paragraph still goes through check.
            if (applied && *applied) {
                if (p->char_offsets.size() != base::char_count(p->text)) std::abort();
                // Line starts may be equal but must not go back. Counting from 1 means that no
                // lines, or a single line, pass without a comparison.
                for (size_t k = 1; k < p->line_segs.size(); ++k)
                    if (p->line_segs[k].text_start < p->line_segs[k - 1].text_start) std::abort();
            }
            check(doc.doc_info, *p);
        }
    // Runs once all the anchors are in place. It can change paragraphs that were checked when
    // their shape was built, so the shapes are checked a second time after it.
    freeze_text_box_lines(doc);
    for (const auto& q : doc.sections[0].paragraphs)
        for (const auto& c : q.controls)
            if (const auto* s = c.shape()) check_object(doc.doc_info, *s);
}

}  // namespace

// The mode tests depend on their order, each relying on the earlier ones having returned: 14 is
// taken as 6 mod 8, 10 then as 2 mod 4, 12 then as even, and 7 falls through to the script. Input
// that a reader refuses returns 0 like any other finished run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 7) == 6) {
        auto input = read_positioned_layout(rest);
        if (!input) return 0;
        auto doc = build_smart_export_document(*input);
        if (doc)
            for (const auto& section : doc->sections)
                for (const auto& p : section.paragraphs) check(doc->doc_info, p);
        return 0;
    }
    if ((data[0] & 3) == 2) {
        auto input = read_positioned_layout(rest);
        if (!input) return 0;
        // Each call makes its own context, so nothing built in the first mode carries over into
        // the second.
        run_objects(*input, false);
        run_objects(*input, true);
        return 0;
    }
    if ((data[0] & 1) == 0) {
        auto input = read_positioned_layout(rest);
        if (!input) return 0;
        // Points into *input, which therefore has to outlive both runs. For an array input the
        // blocks are the array itself, and the settings object made below is empty.
        const Json* blocks = input->is_array() ? &*input : member(*input, "blocks");
        if (!blocks) return 0;
        Json object = input->is_object() ? *input : Json::object();
        run_flow(object, *blocks, false);
        run_flow(object, *blocks, true);
        return 0;
    }
    const std::string script(reinterpret_cast<const char*>(rest.data()), rest.size());
    // nlohmann stores strings unchecked and throws on invalid UTF-8 only when dumping, so such
    // bytes are turned away before they get into the JSON.
    if (!base::is_valid_utf8(script)) return 0;
    Json math = Json::object();
    math["script"] = script;
    Json run = {{"math", math}, {"size", 12}};
    // The runs are wrapped with Json::array explicitly, because nlohmann otherwise decides from
    // the shape of a braced list whether it means an array or an object.
    Json block = {{"type", "paragraph"}, {"x", 0}, {"y", 0}, {"width", 300}, {"line", 20},
                  {"runs", Json::array({run})}};
    Json input = Json::object();
    SmartExportContext context = make_context(blank(), input);
    auto p = build_paragraph_block(context, block, 0, 0, 600);
    if (p) check(context.document.doc_info, *p);
    return 0;
}
