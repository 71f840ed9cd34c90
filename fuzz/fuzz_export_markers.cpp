// The two export-marker payload readers on any bytes up to 1 MiB (the most
// a marker property may hold). A payload either reader accepts must be
// JSON whose top level is an object or an array, and must read the same
// again when written in object form and in positional form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "worker/word_to_hwp/export_markers.h"

using namespace mirn::word_to_hwp;
using Json = nlohmann::json;

static void check(bool ok) {
    if (!ok) std::abort();
}

// The body has two spellings, an object with a null body member or the bare string body; a part is
// an object in both forms.
static Json story_json(const MarkerStory& s, bool object_form) {
    if (s.kind == MarkerStory::Kind::Body) return object_form ? Json::object({{"body", nullptr}}) : Json("body");
    return Json::object({{"part", s.part}});
}

// Position carries the meaning in the array form, so the order here must be the one the reader
// expects.
static Json record_json(const MeasuredBox& r, bool object_form) {
    if (!object_form)
        return Json::array({story_json(r.story, false), r.path, r.object_index, r.text_box_id, r.width_pt, r.height_pt,
                            r.target_model_hash});
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
    return {{"story", story_json(r.story, true)}, {"path", r.path}, {"objectIndex", r.object_index},
            {"textBoxId", r.text_box_id}, {"widthPt", r.width_pt}, {"heightPt", r.height_pt},
            {"targetModelHash", r.target_model_hash}};
}

static Json record_json(const VisualFallback& r, bool object_form) {
    if (!object_form)
        return Json::array({story_json(r.story, false), r.path, r.object_index, r.kind, r.reason_code, r.image_sha256,
                            r.source_text});
    return {{"story", story_json(r.story, true)}, {"path", r.path}, {"objectIndex", r.object_index},
            {"kind", r.kind}, {"reasonCode", r.reason_code}, {"imageSha256", r.image_sha256},
            {"sourceText", r.source_text}};
}

// Record cannot be deduced from the reader, so callers name it; it selects the record_json
// overload.
template <class Record, class Read>
static void check_reader(std::string_view text, Read read) {
    const auto got = read(text);
    if (!got) {
        check(!got.error().empty());
        return;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is neither object
    // nor array and so fails the next check.
    const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    check(parsed.is_object() || parsed.is_array());
    for (const bool object_form : {true, false}) {
        Json items = Json::array();
        for (const Record& r : got->items) items.push_back(record_json(r, object_form));
        const Json envelope = object_form ? Json{{"version", got->version}, {"items", items}}
                                          : Json::array({got->version, items});
        // dump throws on strings that are not UTF-8, so a reader that let such text through would
        // end the run here. Comparing whole results covers the version as well as the items.
        const auto again = read(envelope.dump());
        check(again.has_value() && *again == *got);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A payload of exactly 1048576 bytes is still tried.
    if (size > 1048576) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_reader<MeasuredBox>(text, read_measured_box_markers);
    check_reader<VisualFallback>(text, read_visual_fallback_markers);
    return 0;
}
