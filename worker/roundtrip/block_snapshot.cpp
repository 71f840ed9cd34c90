// Block lists and inline objects of the snapshot: paragraph texts with the
// places of their fields and objects, table grids and merges, and the value
// of each object that has one.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "base/utf.h"
#include "docx/smart_art/drawing_shapes.h"
#include "docx/table_columns.h"
#include "word/doc/paragraph.h"
#include "word/doc/serialize.h"
#include "worker/roundtrip/native_snapshot.h"
#include "worker/roundtrip/snapshot_context.h"

namespace mirn::roundtrip {

namespace {

// Stands in a paragraph's stored text for one inline object; the n-th placeholder belongs to the
// n-th entry of `objects`.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";  // U+FFFC
constexpr uint32_t kSpanLimit = 63;

uint64_t chars(std::string_view text) { return drel::base::char_count(text); }

// True when the instruction names a hyperlink: after leading white space,
// with ASCII letters upper-cased, at least 10 bytes beginning "HYPERLINK ".
bool is_hyperlink_instruction(std::string_view instruction) {
    std::string_view rest = instruction;
    while (!rest.empty()) {
        size_t next = 0;
        const char32_t c = drel::base::decode_utf8(rest, next);
        // White space is judged on decoded characters, not bytes, so spaces outside ASCII are
        // skipped too.
        if (!drel::base::is_unicode_white_space(c)) break;
        rest.remove_prefix(next);
    }
    // The trailing space is part of the match: "hyperlink x" is accepted, while "HYPERLINKS x" and
    // a bare "HYPERLINK" of 9 bytes are not.
    constexpr std::string_view kHyperlink = "HYPERLINK ";
    if (rest.size() < kHyperlink.size()) return false;
    for (size_t k = 0; k < kHyperlink.size(); ++k) {
        char c = rest[k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kHyperlink[k]) return false;
    }
    return true;
}

// The items whose texts label a Diagram graphic or one with a SmartArt spec,
// laid out again when the graphic keeps neither items nor a source.
Result<std::vector<std::string>> graphic_labels(const doc::obj::Graphic& object) {
    const doc::Graphic& graphic = *object.graphic;
    // Stored items win. A graphic with a source but no items gives an empty list here instead of
    // being laid out, and without a SmartArt spec there is nothing to lay out.
    if (!graphic.items.empty() || graphic.source || !graphic.smart_art) {
        if (graphic.items.size() > kSnapshotGraphicItemLimit) return snapshot_fail("SNAPSHOT_LIMIT");
        return graphic_item_texts(graphic.items);
    }
    // Width and height fall back separately, and just for zero: a graphic of 0 by 40 takes the
    // object's width and keeps 40. A negative size is not replaced and fails the next test.
    const float w = graphic.w == 0 ? object.w : graphic.w;
    const float h = graphic.h == 0 ? object.h : graphic.h;
    if (!std::isfinite(w) || !(w > 0) || !std::isfinite(h) || !(h > 0)) return snapshot_fail("SNAPSHOT_INVALID_GRAPHIC");
    // The items of the drawing written for the diagram, read back; their
    // texts do not depend on the colours, so no palette is needed.
    const std::vector<doc::GraphicItem> items = tressel::docx::render_smartart_shapes(*graphic.smart_art, {}, w, h);
    // Checked again because these items come from the layout and were not covered by the check on
    // stored items.
    if (items.size() > kSnapshotGraphicItemLimit) return snapshot_fail("SNAPSHOT_LIMIT");
    return graphic_item_texts(items);
}

// Counts the graphic as a chart or a shape, never both; chart data makes it a chart whatever its
// kind. The "labels" key appears just for a diagram or a graphic with a SmartArt spec, so its
// absence differs from an empty list.
Result<Json> snapshot_graphic(SnapshotContext& ctx, const doc::obj::Graphic& object) {
    const doc::Graphic& graphic = *object.graphic;
    const bool chart = graphic.kind == doc::GraphicKind::Chart || graphic.chart.has_value();
    Json out = Json::object();
    out["kind"] = chart ? "chart" : "graphic";
    chart ? ++ctx.counts.charts : ++ctx.counts.shapes;
    if (graphic.kind != doc::GraphicKind::Diagram && !graphic.smart_art) return out;
    auto labels = graphic_labels(object);
    if (!labels) return std::unexpected(std::move(labels.error()));
    Json list = Json::array();
    for (std::string& label : *labels) {
        // Must come before the move on the next line, which takes the label's text away.
        ctx.counts.textCharacters += chars(label);
        list.push_back(std::move(label));
    }
    out["labels"] = std::move(list);
    return out;
}

// Digests are kept in the context by media key, so a picture used three times adds 3 to the
// picture count but is hashed once.
Result<Json> snapshot_image(SnapshotContext& ctx, const doc::obj::Image& image) {
    ++ctx.counts.pictures;
    auto known = ctx.media_digests.find(image.media);
    if (known == ctx.media_digests.end()) {
        auto media = ctx.document.media.find(image.media);
        // A key absent from the document's media is an error, while a key present with a null
        // pointer is hashed as zero bytes.
        if (media == ctx.document.media.end()) return snapshot_fail("SNAPSHOT_MISSING_MEDIA");
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& bytes = media->second ? *media->second : none;
        known = ctx.media_digests.emplace(image.media, worker::sha256_hex(std::span<const uint8_t>(bytes))).first;
    }
    Json out = Json::object();
    out["kind"] = "image";
    out["sha256"] = known->second;
    return out;
}

// The group counts as one shape, and its children add to the counts themselves. Children keep
// their positions: a missing child, or one whose object has no value, becomes null, so index k
// here is child k of the group.
Result<Json> snapshot_group(SnapshotContext& ctx, const doc::obj::Group& group, uint32_t depth) {
    ++ctx.counts.shapes;
    Json children = Json::array();
    for (const doc::GroupChild& child : group.children) {
        if (!child.obj) {
            children.push_back(nullptr);
            continue;
        }
        auto value = snapshot_inline_object(ctx, *child.obj, depth + 1);
        if (!value) return value;
        children.push_back(std::move(*value));
    }
    Json out = Json::object();
    out["kind"] = "group";
    out["children"] = std::move(children);
    return out;
}

// Walks the stored text, where an object is one placeholder, while keeping `offset` in characters
// of the visible text, where it may take any number. With "ab", an object showing 3 characters,
// "c" and a second object, the offsets recorded are 2 and 2 + 3 + 1 = 6.
Result<Json> snapshot_paragraph(SnapshotContext& ctx, const doc::Paragraph& p, uint32_t depth) {
    ++ctx.counts.paragraphs;
    std::string text = doc::paragraph_visible_text(p);
    ctx.counts.textCharacters += chars(text);
    Json section = nullptr;
    if (p.section) {
        auto s = snapshot_section(ctx, *p.section);
        if (!s) return s;
        section = std::move(*s);
    }
    Json fields = Json::array();
    Json objects = Json::array();
    uint64_t offset = 0;
    size_t index = 0;
    const std::string_view stored = p.text;
    for (size_t at = 0; at < stored.size();) {
        if (stored.substr(at, kPlaceholder.size()) != kPlaceholder) {
            size_t next = at;
            (void)drel::base::decode_utf8(stored, next);
            // Moves on by at least one byte even if decoding does not advance, so the loop ends.
            at = next > at ? next : at + 1;
            ++offset;
            continue;
        }
        at += kPlaceholder.size();
        // Placeholders and objects must pair up exactly. Two placeholders with one object fail
        // here at the second; one placeholder with two objects fails at the test after the loop.
        if (index >= p.objects.size()) return snapshot_fail("SNAPSHOT_OBJECT_TEXT_MISMATCH");
        const doc::InlineObject& object = p.objects[index++];
        const std::string* instruction = nullptr;
        if (const auto* f = std::get_if<doc::obj::Field>(&object.v)) instruction = &f->instr;
        if (const auto* f = std::get_if<doc::obj::FieldStart>(&object.v)) instruction = &f->instr;
        if (instruction) {
            // A hyperlink's field is left out of the list, but its visible text still moves the
            // offset below.
            if (!is_hyperlink_instruction(*instruction)) {
                Json entry = Json::object();
                entry["offset"] = doc::json_u64(offset);
                entry["instruction"] = std::string(drel::base::trim_unicode_white_space(*instruction));
                fields.push_back(std::move(entry));
            }
        } else {
            auto value = snapshot_inline_object(ctx, object, depth + 1);
            if (!value) return value;
            // Objects without a value are dropped here, unlike in a group, because the recorded
            // offset and not the list position tells where an object stands.
            if (!value->is_null()) {
                Json entry = Json::object();
                entry["offset"] = doc::json_u64(offset);
                entry["object"] = std::move(*value);
                objects.push_back(std::move(entry));
            }
        }
        // Added after the entry is recorded, so an entry's offset is where its object starts.
        offset += chars(doc::object_visible_text(object));
    }
    if (index != p.objects.size()) return snapshot_fail("SNAPSHOT_OBJECT_TEXT_MISMATCH");
    Json out = Json::object();
    out["kind"] = "paragraph";
    out["text"] = std::move(text);
    out["fields"] = std::move(fields);
    out["objects"] = std::move(objects);
    out["section"] = std::move(section);
    return out;
}

Result<Json> snapshot_table(SnapshotContext& ctx, const doc::Table& table, uint32_t depth) {
    ++ctx.counts.tables;
    Json rows = Json::array();
    for (const doc::Row& row : table.rows) {
        Json cells = Json::array();
        for (const doc::Cell& cell : row.cells) {
            // Cell blocks go back through snapshot_blocks one level deeper, so nested tables are
            // held by the same depth limit and draw on the same budget.
            auto blocks = snapshot_blocks(ctx, cell.blocks, depth + 1);
            if (!blocks) return blocks;
            Json value = Json::object();
            // Brings the span into 1 to 63: 0 becomes 1, 5 stays 5 and 80 becomes 63.
            value["span"] = doc::json_u64(cell.props.span == 0 ? 1 : std::min(cell.props.span, kSpanLimit));
            value["merge"] = std::string(doc::serialize_vmerge(cell.props.vmerge));
            value["blocks"] = std::move(*blocks);
            cells.push_back(std::move(value));
        }
        Json value = Json::object();
        value["before"] = doc::json_u64(row.props.grid_before);
        value["after"] = doc::json_u64(row.props.grid_after);
        value["cells"] = std::move(cells);
        rows.push_back(std::move(value));
    }
    Json out = Json::object();
    out["kind"] = "table";
    out["columns"] = doc::json_u64(tressel::docx::table_column_count(table));
    out["rows"] = std::move(rows);
    return out;
}

}  // namespace

// Keeps the order of the text items and skips other kinds, so a position in the result is not a
// position in `items`. Empty texts are kept.
std::vector<std::string> graphic_item_texts(const std::vector<doc::GraphicItem>& items) {
    std::vector<std::string> out;
    for (const doc::GraphicItem& item : items)
        if (const auto* t = std::get_if<doc::item::Text>(&item)) out.push_back(t->text);
    return out;
}

Result<Json> snapshot_blocks(SnapshotContext& ctx, const doc::BlockList& blocks, uint32_t depth) {
    // The budget is shared through the context by the lists that pass here, and a list is charged
    // in full before its blocks are visited. From a budget of 5, a list of 3 leaves 2, and a
    // nested list of 3 then fails. Comparing before subtracting keeps the unsigned budget from
    // wrapping.
    if (depth > kSnapshotDepthLimit || ctx.budget < blocks.size()) return snapshot_fail("SNAPSHOT_LIMIT");
    ctx.budget -= blocks.size();
    Json out = Json::array();
    for (const doc::BlockRef& ref : blocks) {
        if (!ref) return snapshot_fail("SNAPSHOT_LIMIT");
        // Treats a block that is not a table as a paragraph; with another block type in the
        // variant, std::get would throw instead of returning a code.
        Result<Json> value = std::holds_alternative<doc::Table>(ref->v)
                                 ? snapshot_table(ctx, std::get<doc::Table>(ref->v), depth)
                                 : snapshot_paragraph(ctx, std::get<doc::Paragraph>(ref->v), depth);
        if (!value) return value;
        out.push_back(std::move(*value));
    }
    return out;
}

// Turns one object into its JSON value; a null value means that the object has nothing to record,
// which is not a failure. Errors from below are passed on unchanged.
Result<Json> snapshot_inline_object(SnapshotContext& ctx, const doc::InlineObject& object, uint32_t depth) {
    // Needed besides the test in snapshot_blocks, because groups inside groups recurse through
    // here without passing a block list.
    if (depth > kSnapshotDepthLimit) return snapshot_fail("SNAPSHOT_LIMIT");
    return std::visit(
        [&](const auto& o) -> Result<Json> {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Image>) {
                return snapshot_image(ctx, o);
            } else if constexpr (std::is_same_v<T, doc::obj::Graphic>) {
                return snapshot_graphic(ctx, o);
            } else if constexpr (std::is_same_v<T, doc::obj::Shape>) {
                ++ctx.counts.shapes;
                Json out = Json::object();
                out["kind"] = "shape";
                out["story"] = nullptr;
                // A shape without a story keeps the null set above, so "story" is present either
                // way.
                if (o.story) {
                    auto index = snapshot_story_by_id(ctx, *o.story);
                    if (!index) return std::unexpected(std::move(index.error()));
                    out["story"] = doc::json_u64(*index);
                }
                return out;
            } else if constexpr (std::is_same_v<T, doc::obj::Group>) {
                return snapshot_group(ctx, o, depth);
            } else if constexpr (std::is_same_v<T, doc::obj::NoteRef>) {
                auto index = snapshot_story_by_id(ctx, o.id);
                if (!index) return std::unexpected(std::move(index.error()));
                Json out = Json::object();
                out["kind"] = "note";
                out["type"] = o.kind == doc::NoteKind::Endnote ? "endnote" : "footnote";
                out["story"] = doc::json_u64(*index);
                out["custom"] = o.custom;
                return out;
            } else if constexpr (std::is_same_v<T, doc::obj::CommentStart>) {
                // The id leads to the comment's record and that record to its story; a start mark
                // whose comment is not in the document fails the snapshot.
                auto comment = ctx.document.comments.find(o.id);
                if (comment == ctx.document.comments.end()) return snapshot_fail("SNAPSHOT_MISSING_COMMENT");
                auto index = snapshot_story_by_id(ctx, comment->second.story);
                if (!index) return std::unexpected(std::move(index.error()));
                Json out = Json::object();
                out["kind"] = "comment";
                out["story"] = doc::json_u64(*index);
                return out;
            } else if constexpr (std::is_same_v<T, doc::obj::Equation>) {
                // The equation is counted and marked by kind; its content is not recorded.
                ++ctx.counts.equations;
                Json out = Json::object();
                out["kind"] = "equation";
                return out;
            } else {
                // Types without a branch above end here, fields among them: snapshot_paragraph
                // handles those itself, but a field that is a group's child becomes null. A new
                // object type also lands here and goes unrecorded until it is given a branch.
                return Json(nullptr);
            }
        },
        object.v);
}

}  // namespace mirn::roundtrip
