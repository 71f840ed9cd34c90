// The story reader's entry: notes and comments first (the body refers to
// them), then the body with its sections, headers and footers.
#include <string>
#include <string_view>
#include <utility>

#include "docx/glossary_fingerprint.h"
#include "docx/read/props/section_props.h"
#include "docx/read/props/value_readers.h"
#include "docx/read/read_state.h"
#include "docx/read/story_reader.h"
#include "docx/styles/theme_colors.h"
#include "docx/values.h"
#include "word/doc/fields.h"

namespace tressel::docx {
namespace {

// Stands in a paragraph's text for one inline object. It is three bytes long, and run lengths
// count bytes, so code that inserts it must use its size and not 1.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";

// The relationship of the main part whose type ends in "/" + `kind`.
const Relationship* main_relationship(const ReadState& state, std::string_view kind) {
    for (const Relationship& r : state.main_rels) {
        if (r.external) continue;
        const std::string_view t = r.rel_type;
        // The length test comes first so that the index of the slash cannot fall before the start.
        // For "comments", a type ending in "/comments" matches, while "/commentsExtended" or
        // "/mycomments" does not.
        if (t.size() > kind.size() && t.ends_with(kind) && t[t.size() - kind.size() - 1] == '/') return &r;
    }
    return nullptr;
}

// A story part read into an element tree, or none with a warning.
std::optional<XmlElement> read_story_part(ReadState& state, const std::string& part, std::string_view root) {
    XmlReadNotes notes;
    auto xml = read_part_xml(state.parts, part, notes);
    // Recorded before the outcome is checked, so dropped references are reported even when the
    // part is then refused.
    state.note_dropped(part, notes);
    if (!xml) {
        state.warn("missing part: " + part);
        return std::nullopt;
    }
    if (!*xml) {
        state.warn(part + ": " + fmt_docx_error(xml->error()));
        return std::nullopt;
    }
    // A part with the wrong root is left out as a whole; callers can rely on the root name without
    // checking it again.
    if ((*xml)->name != root) {
        state.warn(part + ": root " + std::string((*xml)->name.view()) + " is not " + std::string(root));
        return std::nullopt;
    }
    return std::move(**xml);
}

// True for a separator note the writer makes again by itself: one paragraph,
// properties none or only spacing, and one run holding only its mark.
bool is_plain_separator(const XmlElement& note) {
    const XmlElement* para = nullptr;
    for (const XmlNode& n : note.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        // A second paragraph, or anything other than a paragraph, makes the note one that has to
        // be kept.
        if (c->name != "w:p" || para) return false;
        para = c;
    }
    if (!para) return false;
    const XmlElement* run = nullptr;
    for (const XmlNode& n : para->children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "w:pPr") {
            for (const XmlNode& m : c->children)
                if (const XmlElement* pc = m.element(); pc && pc->name != "w:spacing") return false;
        } else if (c->name == "w:r" && !run) {
            run = c;
        } else {
            return false;
        }
    }
    if (!run) return false;
    size_t marks = 0;
    for (const XmlNode& n : run->children) {
        const XmlElement* c = n.element();
        // Run properties are passed over, so formatting on the mark alone does not make the note
        // special. Nodes that are not elements are skipped throughout this check.
        if (!c || c->name == "w:rPr") continue;
        if (c->name != "w:separator" && c->name != "w:continuationSeparator") return false;
        ++marks;
    }
    // An empty run gives 0 and a run with both marks gives 2; neither is plain.
    return marks == 1;
}

// Looks only at this paragraph's own objects and compares story ids, not the ids written in the
// file.
bool paragraph_holds_note(const doc::Paragraph& p, uint32_t story) {
    for (const doc::InlineObject& o : p.objects)
        if (const auto* ref = std::get_if<doc::obj::NoteRef>(&o.v); ref && ref->id == story) return true;
    return false;
}

// Gives the note's first paragraph its own mark when the note has none.
void ensure_note_mark(doc::BlockList& blocks, doc::NoteKind kind, uint32_t story) {
    // The mark needs a paragraph to stand in, so an empty note or one that opens with a table gets
    // a new paragraph in front.
    if (blocks.empty() || !std::holds_alternative<doc::Paragraph>(blocks.front()->v))
        blocks.insert(blocks.begin(), doc::make_block(doc::new_paragraph()));
    // Blocks are held by reference and may be shared; the paragraph is made this list's own before
    // it is changed.
    auto& first = std::get<doc::Paragraph>(doc::make_unique_block(blocks.front()).v);
    if (paragraph_holds_note(first, story)) return;
    // Text, object and run must be inserted together, or the placeholder no longer lines up with
    // its object and the run lengths no longer add up to the text. A note "Hello" with one run of
    // 5 bytes becomes 8 bytes with runs of 3 and 5 before normalizing.
    first.text.insert(0, kPlaceholder);
    first.objects.insert(first.objects.begin(), doc::InlineObject{doc::obj::NoteRef{kind, story, {}}});
    first.runs.insert(first.runs.begin(), doc::Run{kPlaceholder.size(), {}});
    doc::para_normalize_runs(first);
    // Boundaries recorded while the paragraph was read count from the old start of the text, so
    // they move by the bytes inserted at 0.
    shift_source_run_boundaries(first, 0, kPlaceholder.size());
}

// Gives each normal note a story of its own and enters it in the reader's map under its kind and
// id text, where references can be resolved. Separator and continuation notes go to the document's
// special slots and get no story. A missing relationship is not an error: the document simply has
// no such notes.
void read_notes(StoryReader& reader, doc::NoteKind kind) {
    ReadState& state = reader.state();
    doc::WordDocument& doc = reader.doc();
    const bool foot = kind == doc::NoteKind::Footnote;
    const Relationship* rel = main_relationship(state, foot ? "footnotes" : "endnotes");
    if (!rel) return;
    auto root = read_story_part(state, rel->target, foot ? "w:footnotes" : "w:endnotes");
    if (!root) return;
    PartScope scope;
    scope.part = rel->target;
    scope.rels = read_relationships(state.parts, rel->target, state.sink());
    scope.note_kind = kind;
    doc::SpecialNotes& specials = foot ? doc.footnote_specials : doc.endnote_specials;
    const std::string_view note_name = foot ? "w:footnote" : "w:endnote";
    reader.with_scope(scope, [&] {
        for (const XmlNode& n : root->children) {
            const XmlElement* note = n.element();
            if (!note || note->name != note_name) continue;
            const std::string type(xml_attr(*note, "w:type").value_or("normal"));
            const std::string id(xml_attr(*note, "w:id").value_or(""));
            // Field state starts anew with each note, so a field left open in one cannot run on
            // into the next.
            scope.fields.clear();
            if (type != "normal") {
                std::optional<doc::BlockList>* slot = type == "separator"                ? &specials.separator
                                                      : type == "continuationSeparator" ? &specials.continuation_separator
                                                      : type == "continuationNotice"    ? &specials.continuation_notice
                                                                                         : nullptr;
                if (!slot) {
                    state.warn(std::string(note_name) + " of type " + type + " not read");
                    continue;
                }
                // A plain separator leaves its slot unset, since the writer makes it again. The
                // continuation notice is kept whatever it holds.
                if (type != "continuationNotice" && is_plain_separator(*note)) continue;
                // Clears the story of the normal note read before, which would otherwise count as
                // the owner of this content.
                scope.own_note.reset();
                doc::BlockList blocks;
                reader.read_blocks(*note, 2, blocks);
                // A filled slot holds at least one paragraph, so an empty note can be told from
                // one that was not given.
                if (blocks.empty()) blocks.push_back(doc::make_block(doc::new_paragraph()));
                *slot = std::move(blocks);
                continue;
            }
            // The story is registered empty before its content is read, because the reader needs
            // the id as `own_note` while it meets the note's own mark. The blocks are put in
            // afterwards.
            const uint32_t story = doc::add_story_part(doc, foot ? doc::StoryKind::Footnote : doc::StoryKind::Endnote, {});
            if (story == 0) {
                state.warn("no free story id for a note");
                // Leaves the whole loop, not just this note; notes already read remain.
                return;
            }
            scope.own_note = story;
            doc::BlockList blocks;
            reader.read_blocks(*note, 2, blocks);
            ensure_note_mark(blocks, kind, story);
            doc.parts[story].blocks = std::move(blocks);
            // The first note with an id keeps it. The later one still has its story in the
            // document, but the map does not lead to it.
            if (!reader.notes.emplace(std::make_pair(kind, id), story).second)
                state.warn(std::string(note_name) + " id " + id + " given twice; the later one is not referenced");
        }
    });
}

// Absent, malformed, negative or larger than 4294967295 all read as no value, so a bad id cannot
// turn into another valid one.
std::optional<uint32_t> u32_of(std::optional<std::string_view> v) {
    if (!v) return std::nullopt;
    const auto n = parse_strict_i64(*v);
    if (!n || *n < 0 || *n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

// Adds to comments already read what the companion parts say about them. The order of the three
// passes matters: the first two find a comment by paragraph id, the second also records its
// durable id, and the third has only that durable id to go by.
void read_comment_extras(StoryReader& reader, const std::map<std::string, uint32_t>& by_para) {
    ReadState& state = reader.state();
    doc::WordDocument& doc = reader.doc();
    auto each = [&](std::string_view kind, std::string_view root_name, std::string_view item, auto&& f) {
        const Relationship* rel = main_relationship(state, kind);
        // The companion parts are optional, so a missing relationship passes without a warning;
        // one that leads to an unreadable part does not.
        if (!rel) return;
        // These parts are matched by local names: their namespaces changed
        // between versions of the producers.
        auto xml = read_part_xml(state.parts, rel->target);
        if (!xml || !*xml || xml_local_name((*xml)->name.view()) != root_name) {
            state.warn(rel->target + ": not read");
            return;
        }
        for (const XmlNode& n : (*xml)->children)
            if (const XmlElement* e = n.element(); e && xml_local_name(e->name.view()) == item) f(*e);
    };
    // Goes from paragraph id to comment id to comment, giving null when either step fails, so
    // entries for comments that were not read are skipped.
    auto comment_of_para = [&](std::optional<std::string_view> para) -> doc::WordComment* {
        if (!para) return nullptr;
        auto it = by_para.find(std::string(*para));
        if (it == by_para.end()) return nullptr;
        auto c = doc.comments.find(it->second);
        return c == doc.comments.end() ? nullptr : &c->second;
    };
    each("commentsExtended", "commentsEx", "commentEx", [&](const XmlElement& e) {
        doc::WordComment* c = comment_of_para(xml_attr(e, "w15:paraId"));
        if (!c) return;
        const auto done = xml_attr(e, "w15:done");
        // Without the attribute the comment counts as not done.
        c->done = done && (*done == "1" || *done == "true" || *done == "on");
        if (auto parent = xml_attr(e, "w15:paraIdParent")) {
            auto it = by_para.find(std::string(*parent));
            // The link is stored as the parent's comment id, not its paragraph id. An unknown
            // parent leaves the comment without one.
            if (it != by_para.end()) c->parent = it->second;
        }
    });
    // Holds pointers into the document's comments, so no comment may be added or removed before
    // the last pass is over.
    std::map<std::string, doc::WordComment*> by_durable;
    each("commentsIds", "commentsIds", "commentId", [&](const XmlElement& e) {
        doc::WordComment* c = comment_of_para(xml_attr(e, "w16cid:paraId"));
        const auto durable = xml_attr(e, "w16cid:durableId");
        if (!c || !durable) return;
        c->durable_id = std::string(*durable);
        by_durable[std::string(*durable)] = c;
    });
    each("commentsExtensible", "commentsExtensible", "commentExtensible", [&](const XmlElement& e) {
        const auto durable = xml_attr(e, "w16cex:durableId");
        const auto utc = xml_attr(e, "w16cex:dateUtc");
        if (!durable || !utc) return;
        auto it = by_durable.find(std::string(*durable));
        if (it != by_durable.end()) it->second->date_utc = std::string(*utc);
    });
}

// Reads each comment into a story of its own and then lets read_comment_extras complete it.
// Comments are stored under the numeric id from the file, which is separate from the story id.
void read_comments(StoryReader& reader) {
    ReadState& state = reader.state();
    doc::WordDocument& doc = reader.doc();
    const Relationship* rel = main_relationship(state, "comments");
    if (!rel) return;
    auto root = read_story_part(state, rel->target, "w:comments");
    if (!root) return;
    PartScope scope;
    scope.part = rel->target;
    scope.rels = read_relationships(state.parts, rel->target, state.sink());
    std::map<std::string, uint32_t> by_para;  // paragraph id -> comment id
    reader.with_scope(scope, [&] {
        for (const XmlNode& n : root->children) {
            const XmlElement* e = n.element();
            if (!e || e->name != "w:comment") continue;
            const auto id = u32_of(xml_attr(*e, "w:id"));
            // An id already taken is refused as well, so the first of two comments with the same
            // id is the one kept.
            if (!id || doc.comments.contains(*id)) {
                state.warn("comment without a usable id not read");
                continue;
            }
            scope.fields.clear();
            doc::BlockList blocks;
            reader.read_blocks(*e, 2, blocks);
            // Unlike a note, a comment has no mark of its own to insert, so its story can be made
            // after the blocks are read.
            const uint32_t story = doc::add_story_part(doc, doc::StoryKind::Comment, std::move(blocks));
            if (story == 0) {
                state.warn("no free story id for a comment");
                return;
            }
            doc::WordComment c;
            c.author = std::string(xml_attr(*e, "w:author").value_or(""));
            c.initials = std::string(xml_attr(*e, "w:initials").value_or(""));
            c.date = std::string(xml_attr(*e, "w:date").value_or(""));
            c.story = story;
            doc.comments.emplace(*id, std::move(c));
            // Every paragraph directly in the comment is entered, so the companion parts may name
            // whichever one they use. If a paragraph id occurs twice, the later comment takes it.
            for (const XmlNode& m : e->children)
                if (const XmlElement* p = m.element(); p && p->name == "w:p")
                    if (auto pid = xml_attr(*p, "w14:paraId")) by_para[std::string(*pid)] = *id;
        }
    });
    // Runs after the loop so that a reply can name a parent that stands later in the part.
    read_comment_extras(reader, by_para);
}

// The building blocks of the glossary document.
void read_glossary(StoryReader& reader) {
    ReadState& state = reader.state();
    doc::WordDocument& doc = reader.doc();
    const Relationship* rel = main_relationship(state, "glossaryDocument");
    if (!rel) return;
    auto root = read_story_part(state, rel->target, "w:glossaryDocument");
    if (!root) return;
    const XmlElement* parts = xml_find_child(*root, "w:docParts");
    if (!parts) return;
    PartScope scope;
    scope.part = rel->target;
    scope.rels = read_relationships(state.parts, rel->target, state.sink());
    reader.with_scope(scope, [&] {
        for (const XmlNode& n : parts->children) {
            const XmlElement* part = n.element();
            if (!part || part->name != "w:docPart") continue;
            doc::BuildingBlock b;
            // An entry without properties is still kept, with empty strings and lists.
            if (const XmlElement* pr = xml_find_child(*part, "w:docPartPr")) {
                b.name = std::string(xml_child_val(*pr, "w:name").value_or(""));
                b.style = std::string(xml_child_val(*pr, "w:style").value_or(""));
                b.description = std::string(xml_child_val(*pr, "w:description").value_or(""));
                b.guid = std::string(xml_child_val(*pr, "w:guid").value_or(""));
                if (const XmlElement* cat = xml_find_child(*pr, "w:category")) {
                    b.category = std::string(xml_child_val(*cat, "w:name").value_or(""));
                    b.gallery = std::string(xml_child_val(*cat, "w:gallery").value_or(""));
                }
                // Collects the values in document order, duplicates included; items without a
                // value are skipped.
                auto values = [&](std::string_view list, std::string_view item, std::vector<std::string>& out) {
                    const XmlElement* l = xml_find_child(*pr, list);
                    if (!l) return;
                    for (const XmlNode& m : l->children)
                        if (const XmlElement* e = m.element(); e && e->name == item)
                            if (auto v = xml_attr(*e, "w:val")) out.emplace_back(*v);
                };
                values("w:types", "w:type", b.types);
                values("w:behaviors", "w:behavior", b.behaviors);
            }
            if (const XmlElement* body = xml_find_child(*part, "w:docPartBody")) {
                scope.fields.clear();
                reader.read_blocks(*body, 4, b.blocks);
            }
            // An entry without a body is added too, with no blocks.
            doc.glossary.push_back(std::move(b));
        }
    });
}

// Closes every block list at any depth with a paragraph (the model's upkeep
// covers the body, its top-level tables and empty parts): story parts and
// glossary entries ending in a table, cells of nested tables. An explicit
// stack: nesting is bounded only by the element tree.
void close_block_lists(doc::WordDocument& doc) {
    std::vector<doc::BlockList*> lists{&doc.body};
    for (auto& [id, part] : doc.parts) lists.push_back(&part.blocks);
    // Entries without blocks are left empty and get no closing paragraph.
    for (doc::BuildingBlock& b : doc.glossary)
        if (!b.blocks.empty()) lists.push_back(&b.blocks);
    while (!lists.empty()) {
        doc::BlockList& blocks = *lists.back();
        lists.pop_back();
        // A list of a paragraph and a table becomes paragraph, table, paragraph; an empty list
        // becomes one paragraph. A list that already ends in a paragraph is unchanged.
        if (blocks.empty() || !std::holds_alternative<doc::Paragraph>(blocks.back()->v))
            blocks.push_back(doc::make_block(doc::new_paragraph()));
        for (doc::BlockRef& ref : blocks) {
            if (!std::holds_alternative<doc::Table>(ref->v)) continue;
            // The table must be made this list's own before pointers to its cells are taken.
            // Otherwise those pointers would lead into a block other holders may share.
            auto& table = std::get<doc::Table>(doc::make_unique_block(ref).v);
            for (doc::Row& row : table.rows)
                for (doc::Cell& cell : row.cells) lists.push_back(&cell.blocks);
        }
    }
}

// The shapes of an object: the object itself, or the members of a group at
// any depth (walked without recursion).
template <class Obj, class F>
void each_shape(Obj& o, F&& f) {
    // Works for const and changeable objects alike, which lets the same walk serve both looking
    // and editing. Members of a group are visited last first, so `f` must not depend on their
    // order.
    std::vector<Obj*> stack{&o};
    while (!stack.empty()) {
        Obj* cur = stack.back();
        stack.pop_back();
        if (auto* s = std::get_if<doc::obj::Shape>(&cur->v)) {
            f(*s);
        } else if (auto* g = std::get_if<doc::obj::Group>(&cur->v)) {
            for (auto& child : g->children)
                if (child.obj) stack.push_back(&*child.obj);
        }
    }
}

// The page background (`w:background`): its colour, and the picture its VML
// background fills the page with, the bytes kept in the media store. What
// else it says (theme colours beside the colour, fills without a picture)
// is reported.
void read_page_background(StoryReader& reader, const XmlElement& bg) {
    // Throughout, `held` stays true only while the settings can express everything the element
    // says. Once it is false the rest is still read, and a single report follows at the end.
    doc::DocumentSettings& s = reader.doc().settings;
    bool held = true;
    // A theme colour counts as the colour it gives.
    if (auto themed = resolve_theme_color(reader.theme(), bg, "w:themeColor", "w:themeTint", "w:themeShade")) {
        // The colour takes effect, but its link to the theme is not held, so the flag is set
        // directly; this alone gives no report.
        s.background_color = *themed;
        s.background_beyond_held = true;
    } else if (const auto c = xml_attr(bg, "w:color"); c && *c != "auto") {
        if (const auto rgb = parse_hex_rgb(*c)) s.background_color = doc::Rgb{rgb->red, rgb->green, rgb->blue};
        else held = false;
    }
    for (const XmlNode& n : bg.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        // Only the first picture is taken. Once there is one, a further child counts as beyond
        // what is held.
        if (c->name != "v:background" || s.background_picture) {
            held = false;
            continue;
        }
        // Attributes outside this list are not stored, so their presence alone marks the
        // background as only partly held.
        for (const XmlAttribute& a : c->attributes)
            if (a.name != "id" && a.name != "o:bwmode" && a.name != "fillcolor" && !a.name.starts_with("xmlns"))
                held = false;
        const XmlElement* fill = xml_find_child(*c, "v:fill");
        const auto rid = fill ? xml_attr(*fill, "r:id") : std::nullopt;
        const Relationship* rel = rid ? find_relationship(reader.scope().rels, *rid) : nullptr;
        // An external picture is not fetched: like an unknown id or an absent part, it gives no
        // bytes.
        PartBytes bytes = rel && !rel->external ? find_part(reader.state().parts, rel->target) : PartBytes{};
        if (!bytes) {
            held = false;
            continue;
        }
        for (const XmlAttribute& a : fill->attributes)
            if (a.name != "r:id" && a.name != "type" && a.name != "o:title" && !a.name.starts_with("xmlns"))
                held = false;
        // The part name is the key that links the picture to its bytes, so both lines must use the
        // same target.
        reader.doc().media.emplace(rel->target, bytes);
        s.background_picture = doc::BackgroundPicture{rel->target, std::string(xml_attr(*fill, "type").value_or("")),
                                                      std::string(xml_attr(*fill, "o:title").value_or(""))};
    }
    if (!held) {
        s.background_beyond_held = true;
        reader.dropped("page background beyond its colour and picture");
    }
}

// Text-box references of shapes that name no story the read kept are cleared.
void clear_missing_text_box_stories(doc::WordDocument& doc) {
    auto missing = [&](const doc::obj::Shape& s) { return s.story && !doc.parts.contains(*s.story); };
    // The first function only looks whether an object has a shape with a missing story; the second
    // changes it.
    for_each_inline_object(
        doc,
        [&](const doc::InlineObject& o) {
            bool any = false;
            each_shape(o, [&](const doc::obj::Shape& s) { any = any || missing(s); });
            return any;
        },
        [&](doc::InlineObject& o) {
            each_shape(o, [&](doc::obj::Shape& s) {
                if (missing(s)) s.story.reset();
            });
        });
}

}  // namespace

// Several sections can name the same part, so the story is remembered by part name and shared. A
// part that fails to read is not remembered, and naming it again repeats the attempt and its
// warning.
std::optional<uint32_t> StoryReader::read_header_footer(const std::string& part, bool footer) {
    if (auto it = header_footer_parts.find(part); it != header_footer_parts.end()) return it->second;
    auto root = read_story_part(state_, part, footer ? "w:ftr" : "w:hdr");
    if (!root) return std::nullopt;
    const uint32_t story = doc::add_story_part(doc_, footer ? doc::StoryKind::Footer : doc::StoryKind::Header, {});
    if (story == 0) {
        state_.warn("no free story id for " + part);
        return std::nullopt;
    }
    // Remembered before the content is read, so a request for the same part during that reading
    // gets the id and does not start over.
    header_footer_parts.emplace(part, story);
    PartScope scope;
    scope.part = part;
    scope.rels = read_relationships(state_.parts, part, state_.sink());
    scope.header = !footer;
    doc::BlockList blocks;
    with_scope(scope, [&] { read_blocks(*root, 1, blocks); });
    // An empty header or footer leaves its story without blocks here; close_block_lists later
    // gives it a paragraph.
    if (!blocks.empty()) doc_.parts[story].blocks = std::move(blocks);
    return story;
}

// Reads the stories in the order their references need and then repairs the whole document. The
// repairs wait until every story is in, because they look across body, parts and glossary
// together.
void read_stories(ReadState& state, doc::WordDocument& doc) {
    StoryReader reader(state, doc);
    read_notes(reader, doc::NoteKind::Footnote);
    read_notes(reader, doc::NoteKind::Endnote);
    read_comments(reader);

    // The entry has read the main part already; a caller without it reads it here.
    std::shared_ptr<const XmlElement> main = state.main_root;
    if (!main)
        if (auto root = read_story_part(state, state.main_part, "w:document"))
            main = std::make_shared<const XmlElement>(std::move(*root));
    if (const XmlElement* root = main.get()) {
        PartScope scope;
        scope.part = state.main_part;
        scope.rels = state.main_rels;
        reader.with_scope(scope, [&] {
            if (const XmlElement* bg = xml_find_child(*root, "w:background")) read_page_background(reader, *bg);
            const XmlElement* body = xml_find_child(*root, "w:body");
            // Takes away what the new document came with, so the body holds only what was read.
            // Without a "w:body" it stays empty until the closing steps below.
            doc.body.clear();
            doc.final_section = default_section_properties();
            if (!body) return;
            reader.read_blocks(*body, 1, doc.body);
            // The section properties that stand directly in the body describe the last section. If
            // there are several, the last one counts; with none, the defaults set above remain.
            const XmlElement* last = nullptr;
            for (const XmlNode& n : body->children)
                if (const XmlElement* c = n.element(); c && c->name == "w:sectPr") last = c;
            if (last) doc.final_section = reader.read_section(*last);
        });
    }
    read_glossary(reader);
    // Text boxes are linked before missing stories are cleared, so that only references still
    // without a story after linking are lost.
    reader.link_text_boxes();
    clear_missing_text_box_stories(doc);

    if (const size_t n = doc::remove_unmatched_field_markers(doc); n > 0)
        state.warn(std::to_string(n) + " field marks without partner removed");
    doc::ensure_closing_paragraphs(doc);
    // Follows the model's own upkeep and reaches the lists it does not cover.
    close_block_lists(doc);
    if (!doc.glossary.empty()) {
        // Taken after the repairs above, so the fingerprint belongs to the glossary as the
        // document now holds it. Changes to the glossary before this point are therefore part of
        // it.
        const std::string print = glossary_fingerprint(doc.glossary);
        doc.side_data[std::string(kGlossaryReadKey)] = std::make_shared<const std::vector<uint8_t>>(print.begin(), print.end());
    }
}

}  // namespace tressel::docx
