// The snapshot as a whole: the body, the final section, the parts in the
// order of their first reference, the orphan rule; and the comparison of two
// snapshot values.

#include "worker/roundtrip/native_snapshot.h"

#include <utility>
#include <vector>

#include "word/doc/serialize.h"
#include "worker/roundtrip/snapshot_context.h"

namespace mirn::roundtrip {

namespace {

// The slots come in the fixed order default, even, first, and an unset one becomes null so that
// the others keep their places. Looking up a slot also registers its story, so this order feeds
// the story numbering: with no story registered yet, default 7, no even and first 9 give [0, null,
// 1].
Result<Json> header_slots(SnapshotContext& ctx, const doc::HeaderSet& set) {
    Json slots = Json::array();
    for (const std::optional<uint32_t>& slot : {set.default_, set.even, set.first}) {
        if (!slot) {
            slots.push_back(nullptr);
            continue;
        }
        auto index = snapshot_story_by_id(ctx, *slot);
        if (!index) return std::unexpected(std::move(index.error()));
        slots.push_back(doc::json_u64(*index));
    }
    return slots;
}

// The note properties in force for one kind: the section's own values where
// it sets them, else the document's; positions of the other kind, or none,
// become the kind's default, and the start number lies in 1 … 32,767.
doc::NoteProps effective_note_props(const doc::NoteProps& own, const doc::NoteProps& document, bool endnote) {
    doc::NoteProps out;
    // The section's position wins before its kind is checked: a footnote position of SectEnd in
    // the section gives PageBottom, even where the document says BeneathText.
    const std::optional<doc::NotePosition> pos = own.pos ? own.pos : document.pos;
    if (endnote)
        out.pos = pos == doc::NotePosition::SectEnd ? doc::NotePosition::SectEnd : doc::NotePosition::DocEnd;
    else
        out.pos = pos == doc::NotePosition::BeneathText ? doc::NotePosition::BeneathText : doc::NotePosition::PageBottom;
    // Unlike the other three values, the number format has no default here and stays unset when
    // neither level gives one.
    out.num_fmt = own.num_fmt ? own.num_fmt : document.num_fmt;
    const std::optional<uint32_t> start = own.num_start ? own.num_start : document.num_start;
    // An unset start and 0 both become 1, and 40,000 becomes 32,767, so such spellings of the same
    // start do not make two snapshots differ.
    out.num_start = !start || *start == 0 ? 1u : std::min<uint32_t>(*start, 32767);
    const std::optional<doc::NoteNumRestart> restart = own.num_restart ? own.num_restart : document.num_restart;
    out.num_restart = restart ? *restart : doc::NoteNumRestart::Continuous;
    return out;
}

}  // namespace

Result<uint64_t> snapshot_story_by_id(SnapshotContext& ctx, uint32_t story) {
    // Tested before registration, so that an id added below exists in the document;
    // build_native_snapshot later fetches it with parts.at, which throws on an unknown key.
    if (!ctx.document.parts.contains(story)) return snapshot_fail("SNAPSHOT_MISSING_PART");
    // A known story returns before the limit is tested, so repeated references still resolve when
    // the list is full. This also ends cycles: a story linking back to an earlier one adds nothing
    // to `pending`.
    if (auto it = ctx.part_index.find(story); it != ctx.part_index.end()) return it->second;
    if (ctx.pending.size() >= kSnapshotStoryLimit) return snapshot_fail("SNAPSHOT_LIMIT");
    const uint64_t index = ctx.pending.size();
    ctx.pending.push_back(story);
    ctx.part_index.emplace(story, index);
    return index;
}

// Headers are looked up before footers, and both may register stories. Swapping the two calls
// would renumber the parts.
Result<Json> snapshot_section(SnapshotContext& ctx, const doc::SectionProps& section) {
    auto headers = header_slots(ctx, section.headers);
    if (!headers) return headers;
    auto footers = header_slots(ctx, section.footers);
    if (!footers) return footers;
    const doc::DocumentSettings& settings = ctx.document.settings;
    Json out = Json::object();
    out["headers"] = std::move(*headers);
    out["footers"] = std::move(*footers);
    out["footnotes"] = doc::serialize_note_props(effective_note_props(section.footnote_pr, settings.footnote_pr, false));
    out["endnotes"] = doc::serialize_note_props(effective_note_props(section.endnote_pr, settings.endnote_pr, true));
    return out;
}

std::expected<NativeSnapshot, std::string> build_native_snapshot(const doc::WordDocument& document) {
    SnapshotContext ctx(document);
    // A new context starts with a budget of 0, so it is set before the first block list is read.
    // The body and the parts draw on this one amount.
    ctx.budget = kSnapshotBlockBudget;
    auto body = snapshot_blocks(ctx, document.body, 0);
    if (!body) return std::unexpected(std::move(body.error()));
    auto last_section = snapshot_section(ctx, document.final_section);
    if (!last_section) return std::unexpected(std::move(last_section.error()));

    Json parts = Json::array();
    // The pending list grows while parts are snapshotted.
    for (size_t i = 0; i < ctx.pending.size(); ++i) {
        // The reference points into the document, not into `pending`, so it stays valid when the
        // calls below make that vector grow and move.
        const doc::StoryPart& story = document.parts.at(ctx.pending[i]);
        auto blocks = snapshot_blocks(ctx, story.blocks, 0);
        if (!blocks) return std::unexpected(std::move(blocks.error()));
        Json next = nullptr;
        // The link is resolved after the story's own blocks, so stories first met in those blocks
        // get lower numbers than the linked one.
        if (story.body.next) {
            auto index = snapshot_story_by_id(ctx, *story.body.next);
            if (!index) return std::unexpected(std::move(index.error()));
            next = doc::json_u64(*index);
        }
        Json part = Json::object();
        part["kind"] = std::string(doc::enum_name(story.kind));
        part["blocks"] = std::move(*blocks);
        part["next"] = std::move(next);
        parts.push_back(std::move(part));
    }
    // Registered ids are distinct and exist in the document, so equal sizes mean that each story
    // was reached. With parts 3, 5 and 8 and references to 3 and 8 alone, 2 differs from 3 and the
    // run fails.
    if (ctx.pending.size() != document.parts.size()) return std::unexpected(std::string("SNAPSHOT_ORPHAN_PART"));

    NativeSnapshot out;
    out.counts = ctx.counts;
    out.content = Json::object();
    out.content["body"] = std::move(*body);
    out.content["lastSection"] = std::move(*last_section);
    out.content["parts"] = std::move(parts);
    return out;
}

// Walks both values in step with an explicit stack of pairs still to compare, so deep nesting
// costs heap memory and not call stack. The pointers refer into `a` and `b`, which stay unchanged
// throughout.
bool native_content_equal(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> pending{{&a, &b}};
    while (!pending.empty()) {
        // The pair is copied out, because pop_back destroys the element it came from.
        auto [x, y] = pending.back();
        pending.pop_back();
        // Comes first because the library's own comparison converts between number kinds and would
        // call 1 and 1.0 equal. It also lets the cases below read `y` as the type of `x`.
        if (x->type() != y->type()) return false;
        switch (x->type()) {
            case Json::value_t::object: {
                const auto& ox = x->get_ref<const Json::object_t&>();
                const auto& oy = y->get_ref<const Json::object_t&>();
                if (ox.size() != oy.size()) return false;
                // Members are paired by position, with the sizes already equal, so one end test
                // serves both iterators.
                for (auto ix = ox.begin(), iy = oy.begin(); ix != ox.end(); ++ix, ++iy) {
                    if (ix->first != iy->first) return false;
                    pending.emplace_back(&ix->second, &iy->second);
                }
                break;
            }
            case Json::value_t::array: {
                const auto& ax = x->get_ref<const Json::array_t&>();
                const auto& ay = y->get_ref<const Json::array_t&>();
                if (ax.size() != ay.size()) return false;
                for (size_t k = 0; k < ax.size(); ++k) pending.emplace_back(&ax[k], &ay[k]);
                break;
            }
            case Json::value_t::number_unsigned:
                if (x->get<uint64_t>() != y->get<uint64_t>()) return false;
                break;
            case Json::value_t::number_integer:
                if (x->get<int64_t>() != y->get<int64_t>()) return false;
                break;
            case Json::value_t::number_float:
                // By value: NaN is never equal, 0.0 equals -0.0.
                if (!(x->get<double>() == y->get<double>())) return false;
                break;
            default:
                // Containers were handled above, so this comparison does not descend.
                if (*x != *y) return false;  // null, boolean, string, binary
                break;
        }
    }
    return true;
}

}  // namespace mirn::roundtrip
