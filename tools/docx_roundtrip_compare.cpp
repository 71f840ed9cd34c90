#include "docx_roundtrip_compare.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <variant>

#include "docx/protection.h"
#include "docx/write/embed.h"
#include "docx/write/package_parts.h"
#include "docx/xml_write.h"
#include "word/doc/json.h"
#include "word/doc/numbering.h"
#include "word/doc/paragraph.h"
#include "word/doc/serialize.h"

namespace drel::tools {

namespace {

namespace doc = tressel::doc;
using doc::Json;

// The variant indexes of the object kinds a report entry stands for.
std::set<size_t> reported_object_kinds(const tressel::docx::WriteReport& r) {
    std::set<size_t> kinds;
    for (const auto& e : r.entries) {
        if (e.kind == "picture") kinds.insert(1);
        if (e.kind == "graphic frame") kinds.insert(2);
        if (e.kind == "shape") kinds.insert(3);
        if (e.kind == "group") kinds.insert(4);
        if (e.kind == "kept markup") kinds.insert(19);
    }
    return kinds;
}

bool reports(const tressel::docx::WriteReport& r, std::string_view kind) {
    return std::any_of(r.entries.begin(), r.entries.end(), [&](const auto& e) { return e.kind == kind; });
}

// Whether an object is of a kind the report names. A kept drawing frame
// counts as written whatever the report says of kept markup: the writer
// puts such frames back, so one that does not come back is lost (what it
// holds but its links is left out of the comparison, see
// canonical_kept_frames).
bool left_out(const doc::InlineObject& o, const std::set<size_t>& kinds) {
    if (const auto* kept = std::get_if<doc::obj::Opaque>(&o.v); kept && (kept->format == "wp:inline" || kept->format == "wp:anchor"))
        return false;
    return kinds.contains(o.v.index());
}

// Removes one paragraph's objects of the given kinds with their
// placeholders, as the writer leaves them out: the mark stays, the text on
// either side of a left-out object stays in runs of its own (the run
// boundaries the second read sees there), and the source run boundaries
// move with the text.
void strip_paragraph_objects(doc::Paragraph& p, const std::set<size_t>& kinds) {
    // Whether the object at byte offset x is one written between runs
    // (bookmarks, ranges, controls), which starts no run.
    auto is_marker_at = [&](const std::vector<uint64_t>& at, uint64_t x) {
        const auto it = std::lower_bound(at.begin(), at.end(), x);
        if (it == at.end() || *it != x) return false;
        const size_t i = static_cast<size_t>(it - at.begin());
        if (i >= p.objects.size()) return false;
        return std::visit(
            [](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                return std::is_same_v<T, doc::obj::BookmarkStart> || std::is_same_v<T, doc::obj::BookmarkEnd> ||
                       std::is_same_v<T, doc::obj::CommentStart> || std::is_same_v<T, doc::obj::CommentEnd> ||
                       std::is_same_v<T, doc::obj::PermStart> || std::is_same_v<T, doc::obj::PermEnd> ||
                       std::is_same_v<T, doc::obj::ControlStart> || std::is_same_v<T, doc::obj::ControlEnd>;
            },
            p.objects[i].v);
    };
    const auto offsets = doc::object_placeholder_offsets(p.text);
    std::vector<uint64_t> removed;  // placeholder offsets, ascending
    for (size_t i = 0; i < offsets.size() && i < p.objects.size(); ++i)
        if (left_out(p.objects[i], kinds)) removed.push_back(offsets[i]);
    if (removed.empty()) return;
    auto moved = [&](uint64_t x) {
        uint64_t shift = 0;
        for (const uint64_t r : removed)
            if (r + 3 <= x) shift += 3;
        return x - shift;
    };
    std::vector<uint64_t> boundaries;
    bool sources_valid = false;
    if (p.source_run_boundaries) {
        sources_valid = p.source_run_boundaries->text_sha256 == doc::sha256(p.text);
        if (sources_valid) boundaries = p.source_run_boundaries->offsets;
    }
    if (!sources_valid) {
        // The writer keeps the runs as they are: every run start that is
        // not a marker's is a boundary.
        uint64_t at = 0;
        for (const auto& r : p.runs) {
            if (at > 0 && !is_marker_at(offsets, at)) boundaries.push_back(at);
            at += r.len;
        }
    }
    std::erase_if(boundaries, [&](uint64_t b) { return std::binary_search(removed.begin(), removed.end(), b); });
    for (auto& b : boundaries) b = moved(b);
    std::vector<doc::InlineObject> objects;
    for (size_t i = 0; i < p.objects.size(); ++i)
        if (i >= offsets.size() || !left_out(p.objects[i], kinds)) objects.push_back(std::move(p.objects[i]));
    p.objects = std::move(objects);
    uint64_t start = 0;
    for (auto& run : p.runs) {
        const uint64_t end = start + run.len;
        uint64_t cut = 0;
        for (const uint64_t r : removed)
            if (r >= start && r + 3 <= end) cut += 3;
        run.len -= cut;
        start = end;
    }
    std::erase_if(p.runs, [](const doc::Run& r) { return r.len == 0; });
    for (size_t i = removed.size(); i-- > 0;) p.text.erase(removed[i], 3);
    doc::para_normalize_runs(p);
    // The next run after a left-out object starts a run of its own.
    const auto kept_offsets = doc::object_placeholder_offsets(p.text);
    for (const uint64_t r : removed) {
        uint64_t x = moved(r);
        while (x < p.text.size() && is_marker_at(kept_offsets, x)) x += 3;
        boundaries.push_back(x);
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    // Next to an object a run starts in any case: the reader keeps no boundary there.
    auto placeholder_at = [&](uint64_t at) { return std::string_view(p.text).substr(at).starts_with("\xEF\xBF\xBC"); };
    std::erase_if(boundaries, [&](uint64_t b) {
        return b == 0 || b >= p.text.size() || placeholder_at(b) || (b >= 3 && placeholder_at(b - 3));
    });
    std::vector<uint64_t> cuts;
    uint64_t at = 0;
    for (const auto& r : p.runs) cuts.push_back(at += r.len);
    const bool all_cuts = std::all_of(boundaries.begin(), boundaries.end(),
                                      [&](uint64_t b) { return std::binary_search(cuts.begin(), cuts.end(), b); });
    if (boundaries.empty() || all_cuts) {
        p.source_run_boundaries.reset();
        return;
    }
    doc::SourceRunBoundaries srb;
    srb.text_sha256 = doc::sha256(p.text);
    srb.offsets = std::move(boundaries);
    p.source_run_boundaries = std::move(srb);
}

void strip_objects(doc::BlockList& blocks, const std::set<size_t>& kinds, int depth = 0) {
    if (kinds.empty() || depth > 32) return;
    for (auto& ref : blocks) {
        if (!ref) continue;
        doc::Block& b = doc::make_unique_block(ref);
        if (auto* t = std::get_if<doc::Table>(&b.v)) {
            for (auto& row : t->rows)
                for (auto& cell : row.cells) strip_objects(cell.blocks, kinds, depth + 1);
            continue;
        }
        strip_paragraph_objects(std::get<doc::Paragraph>(b.v), kinds);
    }
}

// The writer gives a whole field (a simple field as read) in the complex
// form, which reads back as its start, its result as text and its end: the
// first read counts in that form, so that what differs is a field's
// instruction, result or flags. Tables of contents and enclosed characters,
// which the writer writes otherwise, stay as they are.
void unfold_whole_fields(doc::Paragraph& p) {
    const auto offsets = doc::object_placeholder_offsets(p.text);
    std::vector<uint64_t> boundaries;
    const bool sources_valid = p.source_run_boundaries && p.source_run_boundaries->text_sha256 == doc::sha256(p.text);
    if (sources_valid) boundaries = p.source_run_boundaries->offsets;
    bool changed = false;
    doc::CharProps mark = p.mark;
    for (size_t i = std::min(offsets.size(), p.objects.size()); i-- > 0;) {
        const auto* f = std::get_if<doc::obj::Field>(&p.objects[i].v);
        if (!f || !f->form.empty()) continue;
        std::string first_word;
        for (const char c : f->instr) {
            if (c == ' ' || c == '\t') {
                if (first_word.empty()) continue;
                break;
            }
            first_word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (first_word == "TOC" || first_word == "EQ") continue;
        const doc::obj::Field field = *f;
        const uint64_t at = offsets[i];
        doc::CharProps props;
        uint64_t start = 0;
        for (const auto& r : p.runs) {
            if (at < start + r.len) {
                props = *r.props;
                break;
            }
            start += r.len;
        }
        if (!doc::para_delete_range(p, at, at + 3)) continue;
        const uint64_t grown = 3 + field.result.size();
        (void)doc::para_insert_object(p, at, {doc::obj::FieldStart{field.instr, field.locked, field.dirty, false}}, props);
        if (!field.result.empty()) (void)doc::para_insert_text(p, at + 3, field.result, props);
        (void)doc::para_insert_object(p, at + grown, {doc::obj::FieldEnd{}}, props);
        for (auto& b : boundaries)
            if (b > at) b += grown;
        changed = true;
    }
    if (!changed) return;
    // Deleting a paragraph's whole text gives its mark the text's formatting:
    // the mark stays the one read.
    p.mark = std::move(mark);
    p.source_run_boundaries.reset();
    if (!sources_valid) return;
    auto placeholder_at = [&](uint64_t at) { return std::string_view(p.text).substr(at).starts_with("\xEF\xBF\xBC"); };
    std::erase_if(boundaries, [&](uint64_t b) {
        return b == 0 || b >= p.text.size() || placeholder_at(b) || (b >= 3 && placeholder_at(b - 3));
    });
    std::vector<uint64_t> cuts;
    uint64_t at = 0;
    for (const auto& r : p.runs) cuts.push_back(at += r.len);
    if (boundaries.empty() ||
        std::all_of(boundaries.begin(), boundaries.end(), [&](uint64_t b) { return std::binary_search(cuts.begin(), cuts.end(), b); }))
        return;
    doc::SourceRunBoundaries srb;
    srb.text_sha256 = doc::sha256(p.text);
    srb.offsets = std::move(boundaries);
    p.source_run_boundaries = std::move(srb);
}

void unfold_whole_fields(doc::BlockList& blocks, int depth = 0) {
    if (depth > 32) return;
    for (auto& ref : blocks) {
        if (!ref) continue;
        if (std::holds_alternative<doc::Table>(ref->v)) {
            auto& t = std::get<doc::Table>(doc::make_unique_block(ref).v);
            for (auto& row : t.rows)
                for (auto& cell : row.cells) unfold_whole_fields(cell.blocks, depth + 1);
            continue;
        }
        const auto* p = std::get_if<doc::Paragraph>(&ref->v);
        if (!p || std::none_of(p->objects.begin(), p->objects.end(), [](const doc::InlineObject& o) {
                return std::holds_alternative<doc::obj::Field>(o.v);
            }))
            continue;
        unfold_whole_fields(std::get<doc::Paragraph>(doc::make_unique_block(ref).v));
    }
}

// The writer raises the first own mark of a note that has neither a
// character style nor a vertical alignment; on the first read such a mark
// counts as raised. True once the mark is found.
bool raise_own_note_mark(doc::BlockList& blocks, doc::NoteKind kind, uint32_t id, int depth = 0) {
    if (depth > 32) return false;
    for (auto& ref : blocks) {
        if (!ref) continue;
        if (std::holds_alternative<doc::Table>(ref->v)) {
            auto& t = std::get<doc::Table>(doc::make_unique_block(ref).v);
            for (auto& row : t.rows)
                for (auto& cell : row.cells)
                    if (raise_own_note_mark(cell.blocks, kind, id, depth + 1)) return true;
            continue;
        }
        const auto* p = std::get_if<doc::Paragraph>(&ref->v);
        if (!p) continue;
        const auto offsets = doc::object_placeholder_offsets(p->text);
        for (size_t i = 0; i < offsets.size() && i < p->objects.size(); ++i) {
            const auto* n = std::get_if<doc::obj::NoteRef>(&p->objects[i].v);
            if (!n || n->kind != kind || n->id != id) continue;
            auto& q = std::get<doc::Paragraph>(doc::make_unique_block(ref).v);
            (void)doc::para_format_range(q, offsets[i], offsets[i] + 3, [](doc::CharProps& c) {
                if (!c.style && !c.vert_align) c.vert_align = doc::RunVertAlign::Superscript;
            });
            return true;
        }
    }
    return false;
}

// The writer raises every note reference that has neither a character style
// nor a vertical alignment (a note's own mark aside, which
// raise_own_note_mark handles); on the first read such references count as
// raised.
void raise_note_references(doc::BlockList& blocks, std::optional<std::pair<doc::NoteKind, uint32_t>> own, int depth = 0) {
    if (depth > 32) return;
    for (auto& ref : blocks) {
        if (!ref) continue;
        if (std::holds_alternative<doc::Table>(ref->v)) {
            auto& t = std::get<doc::Table>(doc::make_unique_block(ref).v);
            for (auto& row : t.rows)
                for (auto& cell : row.cells) raise_note_references(cell.blocks, own, depth + 1);
            continue;
        }
        const auto* p = std::get_if<doc::Paragraph>(&ref->v);
        if (!p) continue;
        const auto offsets = doc::object_placeholder_offsets(p->text);
        std::vector<uint64_t> at;
        for (size_t i = 0; i < offsets.size() && i < p->objects.size(); ++i)
            if (const auto* n = std::get_if<doc::obj::NoteRef>(&p->objects[i].v))
                if (!own || n->kind != own->first || n->id != own->second) at.push_back(offsets[i]);
        if (at.empty()) continue;
        auto& q = std::get<doc::Paragraph>(doc::make_unique_block(ref).v);
        for (const uint64_t x : at)
            (void)doc::para_format_range(q, x, x + 3, [](doc::CharProps& c) {
                if (!c.style && !c.vert_align) c.vert_align = doc::RunVertAlign::Superscript;
            });
    }
}

// Values a theme decides (fonts and colours bound to theme slots) leave
// every property record that carries a binding.
void strip_theme_values(Json& j) {
    if (j.is_array()) {
        for (auto& v : j) strip_theme_values(v);
        return;
    }
    if (!j.is_object()) return;
    if (j.contains("fontBinding"))
        for (const char* k : {"fontBinding", "font", "fontHansi", "fontEa", "fontCs"}) j.erase(k);
    if (j.contains("colorBinding"))
        for (const char* k : {"colorBinding", "color"}) j.erase(k);
    if (j.contains("shadingBinding"))
        for (const char* k : {"shadingBinding", "shading"}) j.erase(k);
    for (auto& [key, v] : j.items()) strip_theme_values(v);
}

// Story ids renumbered 1, 2, ... in ascending order, with every reference
// to them: the reader numbers stories as it meets them, so the stories the
// writer leaves out shift the ids of the others.
void renumber_story_refs(Json& j, const std::map<uint64_t, uint64_t>& ids) {
    auto remap = [&](Json& v) {
        if (!v.is_number_unsigned()) return;
        if (auto it = ids.find(v.get<uint64_t>()); it != ids.end()) v = it->second;
    };
    if (j.is_array()) {
        for (auto& v : j) renumber_story_refs(v, ids);
        return;
    }
    if (!j.is_object()) return;
    for (const char* key : {"headers", "footers"})
        if (j.contains(key) && j[key].is_object())
            for (auto& [k, v] : j[key].items()) remap(v);
    if (j.contains("type") && j["type"] == "noteRef" && j.contains("id")) remap(j["id"]);
    if (j.contains("story")) remap(j["story"]);
    for (auto& [key, v] : j.items())
        if (key != "headers" && key != "footers") renumber_story_refs(v, ids);
}


// Ids and names the writer makes: relationship ids of kept markup, the
// drawing and VML shape ids it renumbers, the namespace declarations of the
// part a kept element stood in, and the media part names it chooses. Kept
// markup is compared parsed, without them.
void strip_writer_ids(tressel::docx::XmlElement& e, size_t depth) {
    if (depth > 256) return;
    tressel::docx::XmlAttributeList kept;
    const bool vml = e.name.view().starts_with("v:");
    for (auto& a : e.attributes) {
        const std::string_view n = a.name;
        if (n == "xmlns" || n.starts_with("xmlns:")) continue;
        if (n.starts_with("r:") || n == "o:relid" || n == "o:spid") continue;
        if (n.ends_with(":anchorId") || n.ends_with(":editId")) continue;
        if (vml && (n == "id" || (n == "type" && a.value.starts_with('#')))) continue;
        if (e.name == "wp:docPr" && n == "id") continue;
        if (e.name == "v:textbox" && n == "style") {
            // A box's link to itself names its renumbered id.
            std::string style = a.value;
            const size_t at = style.find("mso-next-textbox:#");
            if (at != std::string::npos) style.erase(at + 18, style.find(';', at) == std::string::npos ? std::string::npos : style.find(';', at) - at - 18);
            a.value = style;
        }
        kept.push_back(std::move(a));
    }
    e.attributes = std::move(kept);
    for (auto& c : e.children)
        if (auto* el = c.element()) strip_writer_ids(*el, depth + 1);
}

// A kept part's name without the "_N" the writer adds to a second object's
// own copy of it ("word/charts/chart1_2.xml" is a copy of chart1.xml).
std::string without_copy_number(std::string name) {
    const size_t slash = name.rfind('/');
    const size_t segment = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < segment) dot = name.size();
    size_t digits = dot;
    while (digits > segment && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    if (digits == dot || digits <= segment + 1 || name[digits - 1] != '_') return name;
    name.erase(digits - 1, dot - digits + 1);
    return name;
}

void normalize_writer_ids(Json& j, const std::map<std::string, std::string>& media) {
    if (j.is_array()) {
        for (auto& v : j) normalize_writer_ids(v, media);
        return;
    }
    if (!j.is_object()) return;
    if (j.contains("refs") && j["refs"].is_array() && j.contains("xml") && j["xml"].is_string()) {
        for (auto& r : j["refs"]) {
            if (r.is_object() && r.contains("id")) r["id"] = "";
            if (r.is_object() && r.contains("target") && r["target"].is_string())
                r["target"] = without_copy_number(r["target"].get<std::string>());
        }
        if (auto tree = tressel::docx::parse_kept_markup(j["xml"].get<std::string>())) {
            strip_writer_ids(*tree, 0);
            std::string xml;
            tressel::docx::write_xml_element(*tree, xml);
            j["xml"] = xml;
        }
    }
    for (const char* key : {"media", "target"})
        if (j.contains(key) && j[key].is_string())
            if (auto it = media.find(j[key].get<std::string>()); it != media.end()) j[key] = it->second;
    for (auto& [key, v] : j.items()) normalize_writer_ids(v, media);
}


// Ids the writer gives a drawing that came without them (a VML shape
// written as DrawingML gets a drawing id and a stacking order).
void drop_ids_writer_gave(const Json& a, Json& b, std::string_view key) {
    if (a.is_array() && b.is_array()) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) drop_ids_writer_gave(a[i], b[i], key);
        return;
    }
    if (!a.is_object() || !b.is_object()) return;
    if (key == "float" && !a.contains("z")) b.erase("z");
    if (key == "extra" && !a.contains("id")) b.erase("id");
    if (!a.contains("extra") && b.contains("extra") && b["extra"].is_object() && b["extra"].size() == 1 &&
        b["extra"].contains("id"))
        b.erase("extra");
    for (auto it = b.begin(); it != b.end(); ++it)
        if (a.contains(it.key())) drop_ids_writer_gave(a[it.key()], it.value(), it.key());
}

// What the relationship references of kept markup point at, in document
// order: a link outside the package by its target, a kept part by its name
// (without the number of a copy).
void kept_links(const tressel::docx::XmlElement& e, const std::vector<doc::EmbeddedRef>& links,
                std::vector<std::string>& out, size_t depth) {
    if (depth > 256) return;
    for (const auto& a : e.attributes) {
        if (!tressel::docx::is_relationship_attribute(a.name)) continue;
        for (const auto& l : links)
            if (l.id == a.value) out.push_back(l.external ? l.target : "part " + without_copy_number(l.target));
    }
    for (const auto& c : e.children)
        if (const auto* el = c.element()) kept_links(*el, links, out, depth + 1);
}

// Kept drawing markup whose relationship ids the writer gives anew: a
// DrawingML frame, or VML kept whole (a picture or an embedded object).
bool is_kept_frame(const doc::InlineObject& o) {
    const auto* k = std::get_if<doc::obj::Opaque>(&o.v);
    return k && (k->format == "wp:inline" || k->format == "wp:anchor" || k->format == "w:pict" ||
                 k->format == "w:object");
}

// A kept drawing frame compares without the ids the writer renumbers,
// followed by the links outside the package it names; with `links_only`
// (kept markup the report names, which may come back changed) by those
// links alone, so a link that does not come back still counts.
void canonical_kept_frames(doc::BlockList& blocks, bool links_only, int depth = 0) {
    if (depth > 32) return;
    for (auto& ref : blocks) {
        if (!ref) continue;
        if (std::holds_alternative<doc::Table>(ref->v)) {
            auto& t = std::get<doc::Table>(doc::make_unique_block(ref).v);
            for (auto& row : t.rows)
                for (auto& cell : row.cells) canonical_kept_frames(cell.blocks, links_only, depth + 1);
            continue;
        }
        const auto* p = std::get_if<doc::Paragraph>(&ref->v);
        if (!p || std::none_of(p->objects.begin(), p->objects.end(),
                               [](const doc::InlineObject& o) { return is_kept_frame(o); }))
            continue;
        for (auto& o : std::get<doc::Paragraph>(doc::make_unique_block(ref).v).objects) {
            if (!is_kept_frame(o)) continue;
            auto* k = std::get_if<doc::obj::Opaque>(&o.v);
            auto tree = tressel::docx::parse_kept_markup(k->xml);
            std::vector<std::string> links;
            if (tree) kept_links(*tree, k->links, links, 0);
            std::string xml;
            if (tree && !links_only) {
                strip_writer_ids(*tree, 0);
                tressel::docx::write_xml_element(*tree, xml);
            }
            for (const auto& l : links) xml += "\nlink " + l;
            k->xml = std::move(xml);
            k->links.clear();
        }
    }
}

Json optional_text(const std::optional<std::string>& s) { return s ? Json(*s) : Json(); }

Json block_list_json(const std::optional<doc::BlockList>& b) { return b ? doc::serialize_block_list(*b) : Json(); }

// The author the writer gives a comment or a tracked change.
std::string written_author(const std::string& author, const doc::DocumentSettings& settings) {
    if (settings.remove_personal_information) return "Author";
    return author.empty() ? std::string("Unknown") : author;
}

// The note references of a compared form, in the order they stand.
void collect_note_refs(const Json& j, std::vector<uint64_t>& out) {
    if (j.is_array()) {
        for (const auto& v : j) collect_note_refs(v, out);
        return;
    }
    if (!j.is_object()) return;
    if (j.contains("type") && j["type"] == "noteRef" && j.contains("id") && j["id"].is_number_unsigned())
        out.push_back(j["id"].get<uint64_t>());
    for (auto it = j.begin(); it != j.end(); ++it) collect_note_refs(it.value(), out);
}

// The writer numbers the notes of each kind in the order the document refers
// to them, which need not be the order their part held them in: the notes of
// a kind take their kind's ids in the order of their first reference (those
// never referred to after, as they were), so that each note compares with
// the note its reference names.
void order_notes_by_reference(Json& out) {
    if (!out.contains("parts") || !out["parts"].is_array()) return;
    std::vector<uint64_t> refs;
    collect_note_refs(out["body"], refs);
    collect_note_refs(out["parts"], refs);
    std::map<uint64_t, uint64_t> ids;
    for (const char* kind : {"footnote", "endnote"}) {
        std::vector<uint64_t> slots;
        for (const auto& part : out["parts"])
            if (part.contains("kind") && part["kind"] == kind && part["id"].is_number_unsigned())
                slots.push_back(part["id"].get<uint64_t>());
        std::sort(slots.begin(), slots.end());
        std::vector<uint64_t> order;
        for (uint64_t r : refs)
            if (std::binary_search(slots.begin(), slots.end(), r) && std::ranges::find(order, r) == order.end())
                order.push_back(r);
        for (uint64_t id : slots)
            if (std::ranges::find(order, id) == order.end()) order.push_back(id);
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] != slots[i]) ids.emplace(order[i], slots[i]);
    }
    if (ids.empty()) return;
    renumber_story_refs(out["body"], ids);
    for (auto& part : out["parts"]) {
        renumber_story_refs(part, ids);
        if (auto it = ids.find(part["id"].get<uint64_t>()); it != ids.end()) part["id"] = it->second;
    }
    std::vector<Json> parts;
    for (auto& part : out["parts"]) parts.push_back(part);
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Json& a, const Json& b) { return a["id"].get<uint64_t>() < b["id"].get<uint64_t>(); });
    Json sorted = Json::array();
    for (auto& p : parts) sorted.push_back(std::move(p));
    out["parts"] = std::move(sorted);
}

Json list_level_form(const doc::ListLevel& l) {
    Json o = Json::object();
    o["text"] = l.text;
    o["fmt"] = std::string(doc::enum_name(l.fmt));
    o["start"] = doc::json_u64(l.start);
    o["run_props"] = doc::serialize_char_props(l.run_props);
    o["para_style"] = optional_text(l.para_style);
    o["pic_bullet"] = l.pic_bullet_id ? doc::json_u64(*l.pic_bullet_id) : Json();
    o["tab_pos"] = l.tab_pos ? doc::json_f32(*l.tab_pos) : Json();
    o["indent"] = Json::array({doc::json_f32(l.indent_left), doc::json_f32(l.hanging)});
    o["restart"] = Json::array({l.restart, l.restart_level ? doc::json_u64(*l.restart_level) : Json()});
    o["legal"] = l.is_legal;
    o["suffix"] = doc::json_u64(static_cast<uint64_t>(l.suffix));
    o["justification"] = std::string(doc::enum_name(l.justification));
    return o;
}

// The list definitions, their instances with overrides, and which picture
// bullets there are (each with the number of parts its markup names).
Json numbering_form(const doc::WordNumbering& n) {
    Json out = Json::object();
    Json abstracts = Json::array();
    for (const auto& a : n.abstract_nums) {
        Json o = Json::object();
        o["id"] = doc::json_u64(a.id);
        Json levels = Json::array();
        for (const auto& l : a.levels) levels.push_back(list_level_form(l));
        o["levels"] = std::move(levels);
        o["name"] = optional_text(a.name);
        o["nsid"] = optional_text(a.nsid);
        o["tmpl"] = optional_text(a.tmpl);
        o["multi_level_type"] = optional_text(a.multi_level_type);
        abstracts.push_back(std::move(o));
    }
    out["abstract"] = std::move(abstracts);
    Json nums = Json::array();
    for (const auto& i : n.nums) {
        Json o = Json::object();
        o["id"] = doc::json_u64(i.id);
        o["abstract"] = doc::json_u64(i.abstract_id);
        Json starts = Json::array();
        for (const auto& so : i.start_overrides) starts.push_back(Json::array({doc::json_u64(so.level), doc::json_u64(so.start)}));
        o["start_overrides"] = std::move(starts);
        Json levels = Json::array();
        for (const auto& lo : i.level_overrides)
            levels.push_back(Json::array({doc::json_u64(lo.level), list_level_form(lo.definition)}));
        o["level_overrides"] = std::move(levels);
        nums.push_back(std::move(o));
    }
    out["nums"] = std::move(nums);
    Json bullets = Json::array();
    for (const auto& [id, e] : n.pic_bullets) bullets.push_back(Json::array({doc::json_u64(id), doc::json_u64((*e).refs.size())}));
    out["pic_bullets"] = std::move(bullets);
    return out;
}

// The compared form of one document. Comments' durable ids are compared only
// where the first read has them: the writer makes the others.
Json compared_form(doc::WordDocument d, const std::set<size_t>& kinds, bool without_text_boxes, bool theme_written,
                   const doc::WordDocument& original, bool is_first) {
    if (without_text_boxes)
        std::erase_if(d.parts, [](const auto& p) { return p.second.kind == doc::StoryKind::TextBox; });
    strip_objects(d.body, kinds);
    for (auto& [id, part] : d.parts) strip_objects(part.blocks, kinds);
    if (is_first) {
        for (auto& [id, part] : d.parts) {
            const bool note = part.kind == doc::StoryKind::Footnote || part.kind == doc::StoryKind::Endnote;
            const doc::NoteKind kind = part.kind == doc::StoryKind::Footnote ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
            if (note) raise_own_note_mark(part.blocks, kind, id);
            raise_note_references(part.blocks, note ? std::optional(std::pair{kind, id}) : std::nullopt);
        }
        raise_note_references(d.body, std::nullopt);
        unfold_whole_fields(d.body);
        for (auto& [id, part] : d.parts) unfold_whole_fields(part.blocks);
    }
    for (auto& g : d.glossary) strip_objects(g.blocks, kinds);
    canonical_kept_frames(d.body, kinds.contains(19));
    for (auto& [id, part] : d.parts) canonical_kept_frames(part.blocks, kinds.contains(19));
    Json j = doc::serialize_word_document(d);
    Json out = Json::object();
    for (const char* key : {"body", "final_section", "parts", "core", "custom_properties"}) out[key] = j[key];
    if (j.contains("bibliography")) out["bibliography"] = j["bibliography"];
    Json comments = Json::object();
    for (const auto& [id, c] : d.comments) {
        Json o = Json::object();
        // The writer gives an empty author as "Unknown"; a document that
        // removes personal information names "Author" ("A"), one that
        // removes dates and times none.
        o["author"] = is_first ? written_author(c.author, d.settings) : c.author;
        o["initials"] = is_first && d.settings.remove_personal_information ? std::string("A") : c.initials;
        o["date"] = is_first && d.settings.remove_date_and_time ? std::string() : c.date;
        const auto before = original.comments.find(id);
        if (before != original.comments.end() && before->second.durable_id) o["durable_id"] = optional_text(c.durable_id);
        o["date_utc"] = optional_text(c.date_utc);
        o["parent"] = c.parent ? Json(*c.parent) : Json();
        o["story"] = c.story;
        o["done"] = c.done;
        comments[std::to_string(id)] = std::move(o);
    }
    out["comments"] = std::move(comments);
    Json glossary = Json::array();
    for (const auto& g : d.glossary) {
        Json o = Json::object();
        o["name"] = g.name;
        // The writer names an empty category "General" and an empty gallery
        // "docParts", and writes only the types and behaviours it knows.
        o["category"] = g.category.empty() && is_first ? std::string("General") : g.category;
        o["gallery"] = g.gallery.empty() && is_first ? std::string("docParts") : g.gallery;
        o["description"] = g.description;
        o["guid"] = g.guid;
        o["style"] = g.style;
        auto known = [&](std::vector<std::string> values, std::initializer_list<std::string_view> vocabulary) {
            if (is_first)
                std::erase_if(values, [&](const std::string& v) {
                    return std::find(vocabulary.begin(), vocabulary.end(), v) == vocabulary.end();
                });
            return values;
        };
        o["types"] = known(g.types, {"none", "normal", "autoExp", "toolbar", "speller", "formFld", "bbPlcHdr"});
        o["behaviors"] = known(g.behaviors, {"content", "p", "pg"});
        o["blocks"] = doc::serialize_block_list(g.blocks);
        glossary.push_back(std::move(o));
    }
    out["glossary"] = std::move(glossary);
    out["numbering"] = numbering_form(d.numbering);
    Json revisions = Json::array();
    for (const auto& r : d.revisions)
        revisions.push_back(Json::array({is_first ? written_author(r.author, d.settings) : r.author,
                                         is_first && d.settings.remove_date_and_time ? std::string() : r.date,
                                         optional_text(r.move_name), static_cast<int>(r.kind)}));
    out["revisions"] = std::move(revisions);
    for (const auto& [name, s] : {std::pair{"footnote_specials", &d.footnote_specials}, {"endnote_specials", &d.endnote_specials}})
        out[name] = Json::array({block_list_json(s->separator), block_list_json(s->continuation_separator),
                                 block_list_json(s->continuation_notice)});
    // The theme as the model holds it.
    const auto& t = d.settings;
    Json theme = Json::object();
    theme["name"] = t.theme_name;
    theme["missing"] = t.theme_missing;
    Json colors = Json::array();
    for (const auto& c : t.theme_colors) colors.push_back(doc::serialize_rgb(c));
    theme["colors"] = std::move(colors);
    theme["effects"] = t.theme_effects ? Json(static_cast<int>(*t.theme_effects)) : Json();
    for (const auto& [key, latin, set] : {std::tuple{"major", &t.major_latin, &t.major_fonts},
                                          std::tuple{"minor", &t.minor_latin, &t.minor_fonts}}) {
        Json f = Json::object();
        f["latin"] = *latin;
        f["east_asian"] = set->east_asian;
        f["complex"] = set->complex;
        Json scripts = Json::object();
        for (const auto& [script, face] : set->scripts) scripts[script] = face;
        f["scripts"] = std::move(scripts);
        theme[key] = std::move(f);
    }
    for (const auto& [key, list] : {std::pair{"fill_styles", &t.fill_styles}, std::pair{"background_fill_styles", &t.background_fill_styles}}) {
        Json fills = Json::array();
        for (const auto& e : *list) {
            std::string xml;
            if (e) tressel::docx::write_xml_element(*e, xml);
            fills.push_back(xml);
        }
        theme[key] = std::move(fills);
    }
    out["theme"] = std::move(theme);
    // The settings the model holds; the character compression the writer
    // supplies when none is set counts as given, and so does the picture
    // compression it asks for when the document holds media.
    Json settings = Json::object();
    settings["zoom"] = t.zoom_kind == doc::ZoomKind::Unset
                           ? Json()
                           : Json::array({static_cast<int>(t.zoom_kind), t.zoom_percent});
    const auto tri = [](const std::optional<bool>& v) { return v ? Json(*v) : Json(); };
    settings["flags"] = Json::array({t.remove_personal_information, t.remove_date_and_time, t.display_background_shape,
                                     t.mirror_margins, t.link_styles, t.track_revisions, t.track_moves,
                                     t.auto_hyphenation, t.hyphenate_caps, t.even_and_odd_headers,
                                     tri(t.balance_single_byte_double_byte_width), t.do_not_use_html_paragraph_auto_spacing,
                                     tri(t.do_not_wrap_text_with_punct), t.allow_space_of_same_style_in_table});
    settings["compress_pictures"] =
        t.do_not_auto_compress_pictures ? Json(*t.do_not_auto_compress_pictures)
        : is_first && !d.media.empty()  ? Json(true)
                                        : Json();
    settings["attached_template"] = optional_text(t.attached_template);
    settings["lengths"] = Json::array({doc::json_f32(t.default_tab_stop), doc::json_f32(t.hyphenation_zone),
                                       doc::json_f32(t.drawing_grid_horizontal_spacing),
                                       doc::json_f32(t.drawing_grid_vertical_spacing)});
    settings["hyphen_limit"] = t.consecutive_hyphen_limit;
    settings["character_spacing_control"] =
        t.character_spacing_control ? Json(*t.character_spacing_control) : is_first ? Json("doNotCompress") : Json();
    settings["notes"] = Json::array({doc::serialize_note_props(t.footnote_pr), doc::serialize_note_props(t.endnote_pr)});
    settings["compatibility_mode"] = t.compatibility_mode;
    settings["math"] = t.math ? Json::array({static_cast<int>(t.math->brk_bin), static_cast<int>(t.math->brk_bin_sub),
                                             doc::json_f32(t.math->wrap_indent), t.math->wrap_right})
                             : Json();
    // The protection as the writer gives it: the first value of each hash
    // attribute in their fixed order, as digests.
    if (t.protection_edit || t.protection_formatting || !t.protection_attributes.empty()) {
        Json protection = Json::object();
        protection["edit"] = optional_text(t.protection_edit);
        protection["formatting"] = t.protection_formatting;
        Json hashes = Json::array();
        for (std::string_view name : tressel::docx::kProtectionHashAttributes)
            for (const auto& [n, value] : t.protection_attributes)
                if (n == name) {
                    hashes.push_back(Json::array({n, doc::sha256_hex(value)}));
                    break;
                }
        protection["attributes"] = std::move(hashes);
        settings["protection"] = std::move(protection);
    }
    if (t.color_mapping) settings["color_mapping"] = Json(std::vector<int>(t.color_mapping->begin(), t.color_mapping->end()));
    out["settings"] = std::move(settings);
    if (without_text_boxes) {
        std::map<uint64_t, uint64_t> ids;
        for (const auto& [id, part] : d.parts) ids.emplace(id, ids.size() + 1);
        for (auto& part : out["parts"]) {
            if (auto it = ids.find(part["id"].get<uint64_t>()); it != ids.end()) part["id"] = it->second;
            // Text-box links are left out with the boxes; a body that held
            // only its link is then the default one, which is not written.
            if (part.contains("body")) {
                part["body"]["next"] = nullptr;
                if (part["body"] == doc::serialize_text_body(doc::TextBody{})) part.erase("body");
            }
        }
        renumber_story_refs(out, ids);
    }
    order_notes_by_reference(out);
    if (!theme_written) strip_theme_values(out);
    return out;
}

std::string short_text(const Json& j) {
    std::string t = doc::to_json_text(j);
    if (t.size() > 160) t = t.substr(0, 157) + "...";
    return t;
}

void differences(const Json& a, const Json& b, const std::string& path, std::vector<std::string>& out, size_t& count,
                 size_t limit) {
    auto add = [&](const std::string& p, const Json& x, const Json& y) {
        if (count++ < limit) out.push_back(p + ": " + short_text(x) + " vs " + short_text(y));
    };
    if (a.type() != b.type()) return add(path, a, b);
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) add(path + "/" + it.key(), it.value(), Json("<absent>"));
            else differences(it.value(), b[it.key()], path + "/" + it.key(), out, count, limit);
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) add(path + "/" + it.key(), Json("<absent>"), it.value());
        return;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) add(path + " (length)", Json(a.size()), Json(b.size()));
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            differences(a[i], b[i], path + "/" + std::to_string(i), out, count, limit);
        return;
    }
    // Free-form points go through whole EMU: a point may move by up to one.
    if (a.is_number_float() && b.is_number_float() && path.find("/freeform/") != std::string::npos &&
        std::abs(a.get<double>() - b.get<double>()) <= 1.0 / 12700)
        return;
    if (a != b) add(path, a, b);
}

}  // namespace

std::vector<std::string> roundtrip_differences(const doc::WordDocument& first, const doc::WordDocument& second,
                                               const tressel::docx::WriteReport& report, size_t limit) {
    const auto kinds = reported_object_kinds(report);
    const bool no_boxes = reports(report, "story");
    // Theme fonts and colours resolve through the theme and the settings part.
    const bool theme_written = !reports(report, "theme part") && !reports(report, "settings part");
    Json a = compared_form(first, kinds, no_boxes, theme_written, first, true);
    // Kept markup the report names may come back changed (a reference it
    // could not keep dropped): it is compared on neither side.
    std::set<size_t> second_kinds;
    if (kinds.contains(19)) second_kinds.insert(19);
    Json b = compared_form(second, second_kinds, no_boxes, theme_written, first, false);
    // A media item comes back under the part name the writer gave it.
    std::map<std::string, std::string> media;
    for (const auto& [key, name] : tressel::docx::assign_media_names(first.media)) media.emplace(key, "word/media/" + name);
    normalize_writer_ids(a, media);
    normalize_writer_ids(b, {});
    drop_ids_writer_gave(a, b, "");
    std::vector<std::string> out;
    size_t count = 0;
    differences(a, b, "", out, count, limit);
    if (count > limit) out.push_back("... " + std::to_string(count - limit) + " more");
    return out;
}

}  // namespace drel::tools
