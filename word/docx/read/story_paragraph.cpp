// The paragraph reader: a `w:p` with its properties, runs and inline
// content (hyperlinks, fields, bookmarks, comment ranges, permissions,
// controls, ruby, equations, notes) into one model paragraph.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/utf.h"
#include "docx/drop_cap_frames.h"
#include "docx/math/omml.h"
#include "docx/read/drawing_reader.h"
#include "docx/read/props/content_control.h"
#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/value_readers.h"
#include "docx/read/story_reader.h"
#include "docx/styles/effective.h"
#include "docx/text_filters.h"
#include "docx/values.h"
#include "docx/vocabularies.h"
#include "docx/xml_write.h"
#include "word/doc/json.h"
#include "word/doc/math_ops.h"

namespace tressel::docx {
namespace {

// The three UTF-8 bytes of U+FFFC, which stand in a paragraph's text where an inline object sits.
// The n-th placeholder belongs to the n-th entry of the object list, and simple_field relies on
// that pairing when it copies a result across.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";
// Beyond this many bytes of paragraph text, set_source_run_boundaries stores no offsets at all
// rather than a shortened list.
constexpr size_t kMaxSourceRunText = 131'072;
constexpr size_t kMaxSourceRunOffsets = 4'096;
// Limits the recorded run starts of one instruction, not its text: further runs still append their
// characters, but their sizes are no longer noted.
constexpr size_t kMaxInstructionRuns = 1'024;
// Size limit in bytes for the kept markup of one field. Going past it discards the whole markup,
// because a cut-off piece would leave nested begin and end marks unbalanced.
constexpr size_t kMaxInstructionMarkup = 256 * 1024;

// While a field's instruction is open, each child of a run read goes into
// that field's kept markup as a run of its own with the run's properties:
// the begin, instruction, separator and end marks and the results of the
// fields nested in it. The marks that close the instruction are not kept.
class InstructionCapture {
public:
    // Chooses the outermost field whose instruction is still open, before the child is handled.
    // For a nested field B inside A's instruction the holder is A, so B's marks land in A's
    // markup. A's own begin mark is not kept, since A is not yet on the stack when that child's
    // capture is built.
    InstructionCapture(std::vector<OpenField>& fields, const XmlElement& run, const XmlElement& child)
        : fields_(fields), run_(run), child_(child) {
        // The run's properties are copied into each kept piece by the destructor, so capturing
        // them as a child too would write them twice.
        if (child.name == "w:rPr") return;
        for (size_t i = 0; i < fields.size(); ++i)
            if (!fields[i].started) {
                holder_ = i;
                break;
            }
        if (holder_ == kNone || fields[holder_].markup_full) {
            holder_ = kNone;
            return;
        }
        // The holder being the last field on the stack means that this mark closes the holder's
        // own instruction. With A and B open, B's separator finds holder 0 of 2 and is kept; A's
        // separator finds holder 0 of 1 and is not.
        if (child.name == "w:fldChar" && holder_ + 1 == fields.size()) {
            const auto type = xml_attr(child, "w:fldCharType").value_or("");
            if (type == "separate" || type == "end") holder_ = kNone;
        }
    }
    // Runs when the loop pass in run() ends, also through continue, so children that add nothing
    // to the text are still captured. By then field_char may have pushed or popped fields, which
    // is why the holder is an index checked again here and not a reference taken earlier.
    ~InstructionCapture() {
        if (holder_ == kNone || holder_ >= fields_.size()) return;
        OpenField& f = fields_[holder_];
        std::string piece = "<w:r>";
        if (const XmlElement* rpr = xml_find_child(run_, "w:rPr")) write_xml_element(*rpr, piece);
        write_xml_element(child_, piece);
        piece.append("</w:r>");
        // The test comes before the append, so the markup never grows past the limit. Once the
        // flag is set, later captures for this field stop in the constructor, and field_start
        // warns instead of handing out markup.
        if (f.markup.size() + piece.size() > kMaxInstructionMarkup) {
            f.markup_full = true;
            f.markup.clear();
            return;
        }
        f.markup.append(piece);
    }
    InstructionCapture(const InstructionCapture&) = delete;
    InstructionCapture& operator=(const InstructionCapture&) = delete;

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<OpenField>& fields_;
    const XmlElement& run_;
    const XmlElement& child_;
    size_t holder_ = kNone;
};

bool on(const XmlElement& e, std::string_view attr) { return xml_attr_on_off(e, attr); }

// What the wrappers around a run give it: revision marks and the hyperlink.
struct RunFrame {
    // Both can be set at once: a deletion nested in an insertion keeps the two revisions.
    std::optional<uint32_t> ins, del;
    std::optional<std::string> link;
    // The target frame of the link. run_props looks at it only when a link is present.
    std::optional<std::string> frame;
};

// One reader fills one paragraph: content() first, then finish() once. Open fields, bookmarks and
// comment ranges live in the story's scope and not here, so a field begun in one paragraph can
// still be open in the next. Nested readers for field results and ruby parts share that scope but
// have their own custom mark and boundaries, and are not finished.
class ParagraphReader {
public:
    ParagraphReader(StoryReader& story, doc::Paragraph& p) : story_(story), p_(p) {}

    void content(const XmlElement& parent, const RunFrame& frame, size_t depth);
    void finish();

private:
    StoryReader& story_;
    doc::Paragraph& p_;
    // The note reference whose custom mark the next text gives.
    std::optional<size_t> custom_mark_;
    // Where the runs of the markup began, for the writer to cut its runs the same way.
    std::vector<uint64_t> boundaries_;

    // Asks the whole stack, not just the innermost field: with A still in its instruction and B
    // inside it already showing a result, B's result is part of A's instruction and must not reach
    // the text. With no open field the answer is true.
    bool emitting() const {
        for (const OpenField& f : story_.scope().fields)
            if (!f.started || f.in_instruction) return false;
        return true;
    }
    // Text met while an instruction is open is dropped here; if it belongs to that instruction,
    // InstructionCapture has it.
    void text(std::string_view t, const doc::CharProps& props) {
        if (emitting()) push_run_text(p_, t, props);
    }
    // May add nothing, so a caller that needs the index of the new object has to ask emitting() as
    // well, as note_reference does.
    void object(doc::InlineObject o, const doc::CharProps& props) {
        if (emitting()) push_inline_object(p_, std::move(o), props);
    }
    // Range marks carry default properties, without the formatting, link or revision of the
    // wrappers around them.
    void marker(doc::InlineObject o) { object(std::move(o), doc::CharProps{}); }

    doc::CharProps run_props(const XmlElement* rpr, const RunFrame& frame);
    void run(const XmlElement& r, const RunFrame& frame, size_t depth);
    void field_char(const XmlElement& e, const doc::CharProps& props);
    doc::obj::FieldStart field_start(const OpenField& f);
    std::string instruction_of(const OpenField& f) const;
    void simple_field(const XmlElement& e, const RunFrame& frame, size_t depth);
    void hyperlink(const XmlElement& e, const RunFrame& frame, size_t depth);
    void control(const XmlElement& e, const RunFrame& frame, size_t depth);
    void ruby(const XmlElement& e, const RunFrame& frame, size_t depth);
    void math(const XmlElement& e, bool display, doc::MathJc jc = doc::MathJc::CenterGroup);
    void note_reference(const XmlElement& e, doc::NoteKind kind, const doc::CharProps& props);
    void opaque(const XmlElement& e, std::string_view format, const doc::CharProps& props, bool with_text);
};

// Joins the run's own properties with what its wrappers give. A null rpr is allowed and yields
// just the wrapper's part, which is how opaque elements and empty field results get their link and
// revision.
doc::CharProps ParagraphReader::run_props(const XmlElement* rpr, const RunFrame& frame) {
    doc::CharProps props;
    if (rpr) {
        props = read_run_properties(story_.theme(), *rpr);
        if (const XmlElement* change = xml_find_child(*rpr, "w:rPrChange")) {
            doc::PropChange<doc::CharProps> pc;
            // A change without an old w:rPr still records its revision; the old properties then
            // stay at their defaults.
            pc.rev = story_.revision_of(*change, doc::RevisionKind::Formatting);
            if (const XmlElement* old = xml_find_child(*change, "w:rPr"))
                pc.old = read_run_properties(story_.theme(), *old);
            props.fmt_change = std::move(pc);
        }
    }
    // Assigned even when empty: the wrappers alone decide whether a run counts as inserted or
    // deleted.
    props.ins = frame.ins;
    props.del = frame.del;
    if (frame.link) {
        props.link = frame.link;
        if (frame.frame) props.link_target_frame = doc::HyperlinkFrame{*frame.link, *frame.frame};
    }
    return props;
}

// Walks the children in document order and recurses through wrappers, handing down a frame that
// says which revision and link apply. Depth grows with each nested element, and past the limit the
// subtree is reported and skipped, so deeply nested markup cannot exhaust the stack.
void ParagraphReader::content(const XmlElement& parent, const RunFrame& frame, size_t depth) {
    if (depth > kStoryMaxDepth) return story_.too_deep();
    for (const XmlNode& n : parent.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name.view();
        if (name == "w:r") {
            run(*c, frame, depth + 1);
        } else if (name == "w:hyperlink") {
            hyperlink(*c, frame, depth + 1);
        } else if (name == "w:fldSimple") {
            simple_field(*c, frame, depth + 1);
        } else if (name == "w:ins" || name == "w:moveTo") {
            // A copy of the frame, so that siblings after the wrapper are not marked as well. An
            // insertion inside another insertion replaces the outer revision for its own content.
            RunFrame f = frame;
            f.ins = story_.revision_of(*c, doc::RevisionKind::Insertion);
            content(*c, f, depth + 1);
        } else if (name == "w:del" || name == "w:moveFrom") {
            RunFrame f = frame;
            f.del = story_.revision_of(*c, doc::RevisionKind::Deletion);
            content(*c, f, depth + 1);
        } else if (name == "w:smartTag" || name == "w:customXml" || name == "w:dir" || name == "w:bdo") {
            if (name == "w:smartTag" || name == "w:customXml") story_.dropped(kTagMarkup);
            content(*c, frame, depth + 1);
        } else if (name == "w:sdt") {
            control(*c, frame, depth + 1);
        } else if (name == "mc:AlternateContent") {
            if (const auto skipped = skipped_mc_choice(*c))
                story_.dropped("alternate content requiring \"" + *skipped + "\" in a paragraph");
            // One branch is read and the rest are passed over, since the branches are alternatives
            // for the same content. Depth rises by two for the two elements entered.
            if (const XmlElement* chosen = select_mc_choice(*c)) content(*chosen, frame, depth + 2);
        } else if (name == "w:bookmarkStart") {
            const std::string id(xml_attr(*c, "w:id").value_or(""));
            const std::string bm(xml_attr(*c, "w:name").value_or(""));
            // The end mark carries just an id, so the name is remembered for it. The map sits in
            // the scope because a bookmark may end in a later paragraph.
            story_.scope().bookmarks[id] = bm;
            marker({doc::obj::BookmarkStart{bm}});
        } else if (name == "w:bookmarkEnd") {
            const std::string id(xml_attr(*c, "w:id").value_or(""));
            auto it = story_.scope().bookmarks.find(id);
            // An end whose start was never seen adds nothing, as there is no name to give it.
            if (it != story_.scope().bookmarks.end()) marker({doc::obj::BookmarkEnd{it->second}});
        } else if (name == "w:commentRangeStart" || name == "w:commentRangeEnd") {
            const auto id = xml_attr_int(*c, "w:id");
            // Model ids are 32 bits unsigned; a missing, negative or larger id is skipped, since
            // casting it could make it match another comment.
            if (!id || *id < 0 || *id > UINT32_MAX) continue;
            const auto cid = static_cast<uint32_t>(*id);
            // Noted so that the reference to this comment, met later in run(), does not add a
            // second range for it.
            story_.scope().comment_ranges.insert(cid);
            if (name == "w:commentRangeStart")
                marker({doc::obj::CommentStart{cid}});
            else
                marker({doc::obj::CommentEnd{cid}});
        } else if (name == "w:permStart") {
            const auto id = xml_attr_int(*c, "w:id");
            doc::obj::PermStart ps;
            // An unusable id becomes 0 instead of dropping the mark. The end mark below maps ids
            // the same way, so a start and an end with the same bad id still agree.
            ps.id = id && *id >= 0 && *id <= UINT32_MAX ? static_cast<uint32_t>(*id) : 0;
            ps.group = std::string(xml_attr(*c, "w:edGrp").value_or(""));
            ps.editor = std::string(xml_attr(*c, "w:ed").value_or(""));
            marker({std::move(ps)});
        } else if (name == "w:permEnd") {
            const auto id = xml_attr_int(*c, "w:id");
            marker({doc::obj::PermEnd{id && *id >= 0 && *id <= UINT32_MAX ? static_cast<uint32_t>(*id) : 0}});
        } else if (name == "w:moveFromRangeStart" || name == "w:moveToRangeStart") {
            // Stays set in the scope until a range end clears it, across paragraphs if need be. A
            // start without a name leaves the previous value alone.
            if (auto v = xml_attr(*c, "w:name")) story_.scope().move_name = std::string(*v);
        } else if (name == "w:moveFromRangeEnd" || name == "w:moveToRangeEnd") {
            story_.scope().move_name.reset();
        } else if (name == "m:oMath") {
            math(*c, false);
        } else if (name == "m:oMathPara") {
            const doc::MathJc jc = read_omath_para_jc(*c);
            // A display paragraph can hold several equations; each becomes an object of its own
            // with the shared justification.
            for (const XmlNode& m : c->children)
                if (const XmlElement* om = m.element(); om && om->name == "m:oMath") math(*om, true, jc);
        } else if (name == "w:ruby") {
            ruby(*c, frame, depth + 1);
        } else if (name == "w:pPr" || name == "w:proofErr" || name == "w:rPr" || name == "w:sdtPr" ||
                   name == "w:sdtEndPr" || name == "w:smartTagPr" || name == "w:customXmlPr") {
            // Properties read elsewhere.
        } else if (name.starts_with("w:customXml") && (name.ends_with("RangeStart") || name.ends_with("RangeEnd"))) {
            // The marks are not modelled, but the document keeps the tracked
            // change a range start records.
            if (name.ends_with("RangeStart"))
                story_.revision_of(*c, name.find("Ins") != std::string_view::npos ||
                                               name.find("MoveTo") != std::string_view::npos
                                           ? doc::RevisionKind::Insertion
                                           : doc::RevisionKind::Deletion);
            // Reported for a range's start and its end, while the revision is taken from the start
            // alone, so that one range does not register two changes.
            story_.dropped("tracked changes of custom XML marks");
        } else {
            // An element not handled above is kept whole as XML in the place where it stood, with
            // the wrapper's link and revision, and is also reported as unread.
            opaque(*c, name, run_props(nullptr, frame), true);
            story_.unread(name);
        }
    }
}

// Turns the children of one run into text and objects with the same properties. The properties are
// worked out once before the loop, so a formatting change registers a single revision however many
// children follow.
void ParagraphReader::run(const XmlElement& r, const RunFrame& frame, size_t depth) {
    if (depth > kStoryMaxDepth) return story_.too_deep();
    // Notes where this run starts, in bytes, unless that is the paragraph's beginning or the last
    // noted offset. For runs "ab", "" and "cd" the second run notes 2 and the third adds nothing,
    // which leaves [2]; the list stays strictly ascending.
    if (!p_.text.empty() && (boundaries_.empty() || boundaries_.back() < p_.text.size()))
        boundaries_.push_back(p_.text.size());
    const doc::CharProps props = run_props(xml_find_child(r, "w:rPr"), frame);
    for (const XmlNode& n : r.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        // Has to be built before the child is handled: the choice of holder depends on the field
        // stack as it was before a begin, separate or end mark changes it.
        const InstructionCapture capture(story_.scope().fields, r, *c);
        const std::string_view name = c->name.view();
        if (name == "w:t" || name == "w:delText") {
            std::string t = normalize_run_text(xml_direct_text(*c));
            // The first text after a reference with a custom mark becomes that mark and is left
            // out of the paragraph text. It may come from a later run, which is why the index is a
            // member and not a local.
            if (custom_mark_ && *custom_mark_ < p_.objects.size()) {
                if (auto* ref = std::get_if<doc::obj::NoteRef>(&p_.objects[*custom_mark_].v)) ref->custom = t;
                custom_mark_.reset();
                continue;
            }
            text(t, props);
        } else if (name == "w:instrText" || name == "w:delInstrText") {
            auto& fields = story_.scope().fields;
            // Instruction text counts only while the innermost field is still in its instruction;
            // elsewhere it is ignored.
            if (!fields.empty() && !fields.back().started) {
                OpenField& f = fields.back();
                // The offset is taken before the text is appended, so it is where this piece
                // begins: after a first piece of 3 bytes, the second is recorded at 3.
                // instruction_of hands these sizes on to find an enclosed character's enlargement.
                if (f.instr_runs.size() < kMaxInstructionRuns) f.instr_runs.push_back({f.instr.size(), props.size});
                f.instr.append(xml_direct_text(*c));
            }
        } else if (name == "w:tab") {
            text("\t", props);
        } else if (name == "w:br") {
            const auto type = xml_attr(*c, "w:type").value_or("");
            // Page and column breaks get control characters of their own inside the text; a
            // missing or other type is an ordinary line break.
            text(type == "page" ? "\f" : type == "column" ? "\x0E" : "\n", props);
        } else if (name == "w:cr") {
            text("\n", props);
        } else if (name == "w:noBreakHyphen") {
            text("\u2011", props);
        } else if (name == "w:softHyphen") {
            text("\u00AD", props);
        } else if (name == "w:sym") {
            const auto code = xml_attr(*c, "w:char");
            uint32_t cp = 0;
            // One to four hex digits, so the value fits in 16 bits. "F0B7" builds up as 0xF, 0xF0,
            // 0xF0B, 0xF0B7.
            bool ok = code && !code->empty() && code->size() <= 4;
            if (ok)
                for (char ch : *code) {
                    const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                                  : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                           : -1;
                    if (d < 0) ok = false;
                    // A bad digit adds zero and the loop goes on; the value is not used then,
                    // because ok is already false.
                    cp = cp * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
                }
            // Control characters would be mistaken for breaks or tabs, U+FFFC for the place of an
            // object, and a lone surrogate has no UTF-8 form.
            if (!ok || cp < 0x20 || cp == 0xFFFC || (cp >= 0xD800 && cp <= 0xDFFF)) {
                story_.dropped("w:sym without a usable character");
                continue;
            }
            if (custom_mark_) {
                // A note's own mark has no symbol form: the symbol stays as
                // text after a numbered reference.
                story_.dropped("a note's own mark given as a symbol (numbered instead)");
                custom_mark_.reset();
            }
            // The symbol's font goes on a copy, so the run's other children keep the plain
            // properties.
            doc::CharProps sym = props;
            sym.sym_font = std::string(xml_attr(*c, "w:font").value_or(""));
            std::string s;
            drel::base::append_utf8(s, static_cast<char32_t>(cp));
            text(s, sym);
        } else if (name == "w:ptab") {
            doc::obj::PositionalTab pt;
            const auto align = xml_attr(*c, "w:alignment").value_or("left");
            pt.align = align == "center" ? doc::PtabAlign::Center
                       : align == "right" ? doc::PtabAlign::Right
                                          : doc::PtabAlign::Left;
            // Missing or unknown values fall back to left, margin and no leader instead of
            // dropping the tab.
            pt.relative_to = parse_ptab_relative_to(xml_attr(*c, "w:relativeTo").value_or(""))
                                 .value_or(doc::PtabRelativeTo::Margin);
            const auto leader = xml_attr(*c, "w:leader").value_or("none");
            pt.leader = leader == "dot"         ? doc::TabLeader::Dot
                        : leader == "hyphen"     ? doc::TabLeader::Hyphen
                        : leader == "underscore" ? doc::TabLeader::Underscore
                        : leader == "middleDot"  ? doc::TabLeader::MiddleDot
                                                 : doc::TabLeader::None;
            object({pt}, props);
        } else if (name == "w:fldChar") {
            field_char(*c, props);
        } else if (name == "w:footnoteReference") {
            note_reference(*c, doc::NoteKind::Footnote, props);
        } else if (name == "w:endnoteReference") {
            note_reference(*c, doc::NoteKind::Endnote, props);
        } else if (name == "w:footnoteRef" || name == "w:endnoteRef") {
            const PartScope& scope = story_.scope();
            // Gives the number of the note being read. The kind comes from the scope and not from
            // the element's name, and outside a note the mark adds nothing.
            if (scope.own_note)
                object({doc::obj::NoteRef{scope.note_kind, *scope.own_note, {}}}, props);
        } else if (name == "w:pgNum") {
            // The old page number mark is read as a simple PAGE field with an empty result.
            doc::obj::Field f;
            f.instr = "PAGE";
            object({std::move(f)}, props);
        } else if (name == "w:drawing" || name == "w:pict" || name == "w:object") {
            // Inside an open instruction the drawing is not read at all; the capture above still
            // keeps its markup when the loop continues.
            if (!emitting()) continue;
            for (doc::InlineObject& o : read_drawing_objects(story_, *c, depth + 1)) object(std::move(o), props);
        } else if (name == "mc:AlternateContent") {
            // Three readings are tried in turn: a 3D model, content kept as objects, and last the
            // children of the chosen branch. The first that succeeds ends the search, so the
            // content is not added twice.
            if (emitting()) {
                if (auto model = read_model3d_choice(story_, *c)) {
                    object(std::move(*model), props);
                    continue;
                }
                if (auto kept = read_kept_alternate_content(story_, *c, depth + 1)) {
                    for (doc::InlineObject& o : *kept) object(std::move(o), props);
                    continue;
                }
            }
            if (const XmlElement* chosen = select_mc_choice(*c)) {
                // The branch's children are run content, so they are copied into a made-up run and
                // read by this same method, under the same link and revision.
                XmlElement wrapper;
                wrapper.name = "w:r";
                for (const XmlNode& m : chosen->children) wrapper.children.push_back(m);
                run(wrapper, frame, depth + 2);
            }
        } else if (name == "w:commentReference") {
            // A comment without a range of its own (how some writers give a
            // comment on a point) is anchored at its reference, as a range
            // that starts and ends there.
            const auto id = xml_attr_int(*c, "w:id");
            if (!id || *id < 0 || *id > UINT32_MAX) continue;
            const auto cid = static_cast<uint32_t>(*id);
            // The order of the tests matters: an id without a comment is refused before it is
            // inserted. When the insert reports the id as already present, the comment has a range
            // or an earlier reference and needs no second one.
            if (!story_.doc().comments.contains(cid) || !story_.scope().comment_ranges.insert(cid).second) continue;
            marker({doc::obj::CommentStart{cid}});
            marker({doc::obj::CommentEnd{cid}});
        } else if (name == "w:separator" || name == "w:continuationSeparator") {
            // A separator note that is only its mark is made again by the
            // writer; one with content of its own keeps the content alone.
            story_.dropped("the line of a note separator that has content of its own");
        } else if (name == "w:rPr" || name == "w:lastRenderedPageBreak" || name == "w:annotationRef" ||
                   name == "w:continuationNotice") {
            // Marks the model gives elsewhere (comment ranges, special notes) or not at all.
        } else if (name == "w:ruby") {
            ruby(*c, frame, depth + 1);
        } else {
            // As in content(), an element not handled here is kept as XML, this time with the
            // run's own properties.
            opaque(*c, name, props, true);
            story_.unread(name);
        }
    }
}

std::string ParagraphReader::instruction_of(const OpenField& f) const {
    // An enclosed character is written again in one form, its enlargement
    // taken from the sizes of the glyph's and the text's runs.
    if (const auto enclosed = split_enclosed_char_result({f.instr, f.instr_runs, story_.doc().styles.default_run.size}))
        return clean_field_instruction(format_enclosed_char_field(*enclosed));
    return clean_field_instruction(f.instr);
}

// The readable instruction is always filled in. Markup is added only when the instruction holds
// other fields, since plain text cannot carry them; if that markup grew too long, a warning takes
// its place.
doc::obj::FieldStart ParagraphReader::field_start(const OpenField& f) {
    doc::obj::FieldStart s{instruction_of(f), f.locked, f.dirty, f.holds_field, {}};
    if (!f.holds_field) return s;
    if (f.markup_full) story_.state().warn("a field's instruction holding fields too long to keep; the fields in it are not read");
    else s.instruction_markup = f.markup;
    return s;
}

// Moves a field through its stages on the shared stack: begin pushes it with its instruction open,
// separate closes the instruction and starts the result, end pops it. Marks that do not fit the
// stack, such as an end with no open field, are ignored.
void ParagraphReader::field_char(const XmlElement& e, const doc::CharProps& props) {
    auto& fields = story_.scope().fields;
    const auto type = xml_attr(e, "w:fldCharType").value_or("");
    if (type == "begin") {
        OpenField f;
        f.locked = on(e, "w:fldLock");
        f.dirty = on(e, "w:dirty");
        // A field opened inside another one's instruction belongs to that
        // instruction: it adds nothing of its own to the text.
        f.in_instruction = !fields.empty() && (!fields.back().started || fields.back().in_instruction);
        // Both tests look at the enclosing field and so must come before the push. The flag is
        // passed down: with B inside A's instruction, a field C begun in B's result is marked too,
        // although B has already started.
        if (!fields.empty() && !fields.back().started) fields.back().holds_field = true;
        fields.push_back(std::move(f));
    } else if (type == "separate") {
        // A second separator for the same field has no effect.
        if (fields.empty() || fields.back().started) return;
        OpenField& f = fields.back();
        // Set before emitting() is asked, otherwise the field would count as still in its
        // instruction and block its own start object.
        f.started = true;
        if (!f.in_instruction && emitting())
            object({field_start(f)}, props);
        else
            f.in_instruction = true;
    } else if (type == "end") {
        if (fields.empty()) return;
        // Taken off the stack first, for the same reason: a field that ends without a separator
        // must not hold back its own objects.
        OpenField f = std::move(fields.back());
        fields.pop_back();
        if (f.in_instruction) return;
        // A field without a separator has no result, so its start is written only now, directly
        // followed by its end: begin, "PAGE", end gives a start and an end with no text between
        // them.
        if (!f.started) {
            if (!emitting()) return;
            object({field_start(f)}, props);
        }
        object({doc::obj::FieldEnd{}}, props);
    }
}

// Has two outcomes: a plain result of one format becomes a single field object holding its text,
// and anything richer is spread into this paragraph between a start and an end object.
void ParagraphReader::simple_field(const XmlElement& e, const RunFrame& frame, size_t depth) {
    if (depth > kStoryMaxDepth) return story_.too_deep();
    doc::obj::Field f;
    f.instr = clean_field_instruction(xml_attr(e, "w:instr").value_or(""));
    f.locked = on(e, "w:fldLock");
    f.dirty = on(e, "w:dirty");
    // The result: the visible text of the runs inside, read as a paragraph of its own.
    doc::Paragraph inner;
    // Shares the field stack, so inside an open instruction the nested reader collects nothing,
    // just as this one would.
    ParagraphReader nested(story_, inner);
    nested.content(e, frame, depth);
    // True for an empty result too; front() is then never evaluated, and the properties below come
    // from the wrappers instead.
    const bool one_format = std::ranges::all_of(inner.runs, [&](const doc::Run& r) { return r.props == inner.runs.front().props; });
    if (one_format && inner.objects.empty()) {
        f.result = doc::paragraph_visible_text(inner);
        doc::CharProps props = inner.runs.empty() ? run_props(nullptr, frame) : *inner.runs.front().props;
        object({std::move(f)}, props);
        return;
    }
    // A result of runs formatted differently, or holding objects, is read as
    // the field's start, its runs as they are and its end, so that each run
    // keeps its formatting and every object stays.
    if (!emitting()) return;
    // Copied before the loop moves content out of the inner paragraph. The start mark takes the
    // first run's format and the end mark the last one's.
    const doc::CharProps first = *inner.runs.front().props;
    const doc::CharProps last = *inner.runs.back().props;
    object({doc::obj::FieldStart{std::move(f.instr), f.locked, f.dirty, false}}, first);
    // Taken after the start object was added, because its placeholder takes up three bytes. With
    // "Page " before the field, base is 8, and a cut at 2 in the result lands at 10.
    const uint64_t base = p_.text.size();
    uint64_t at = 0;
    size_t next_object = 0;
    for (const doc::Run& r : inner.runs) {
        std::string_view piece = std::string_view(inner.text).substr(at, r.len);
        at += r.len;
        while (!piece.empty()) {
            // A run may mix text and objects. "ab", placeholder, "cd" adds "ab", then the next
            // object, drops 5 bytes and goes on with "cd". Without a placeholder, substr takes the
            // whole rest and the loop ends.
            const size_t hole = piece.find(kPlaceholder);
            push_run_text(p_, piece.substr(0, hole), *r.props);
            if (hole == std::string_view::npos) break;
            if (next_object < inner.objects.size())
                push_inline_object(p_, std::move(inner.objects[next_object++]), *r.props);
            piece.remove_prefix(hole + kPlaceholder.size());
        }
    }
    // The result's own cuts are carried over, moved by base. The comparison keeps the list
    // strictly ascending, as run() does.
    for (const uint64_t b : nested.boundaries_)
        if (boundaries_.empty() || boundaries_.back() < base + b) boundaries_.push_back(base + b);
    object({doc::obj::FieldEnd{}}, last);
}

// The relationship's target comes first, and the anchor, written as "#name", is used when the id
// is missing or leads nowhere.
void ParagraphReader::hyperlink(const XmlElement& e, const RunFrame& frame, size_t depth) {
    RunFrame f = frame;
    std::optional<std::string> target;
    if (auto id = xml_attr(e, "r:id")) {
        if (const Relationship* rel = find_relationship(story_.scope().rels, *id)) target = rel->target;
    }
    if (!target) {
        if (auto anchor = xml_attr(e, "w:anchor")) target = "#" + std::string(*anchor);
    }
    // Without a target the content is still read, under whatever link the outer frame already had.
    if (target) {
        f.link = std::move(target);
        if (auto tf = xml_attr(e, "w:tgtFrame")) f.frame = std::string(*tf);
    }
    content(e, f, depth);
}

void ParagraphReader::control(const XmlElement& e, const RunFrame& frame, size_t depth) {
    // Start and end markers surround the content even when there is none, so the pair stays
    // balanced.
    doc::ContentControl cc = read_content_control(xml_find_child(e, "w:sdtPr"), false);
    if (const XmlElement* end_pr = xml_find_child(e, "w:sdtEndPr")) {
        std::string xml;
        write_xml_element(*end_pr, xml);
        // Too large a block of end properties is left out whole, as a cut would not be well-formed
        // XML.
        if (xml.size() <= kContentControlExtraCap) cc.end_pr_xml = std::move(xml);
    }
    marker({doc::obj::ControlStart{std::move(cc)}});
    if (const XmlElement* c = xml_find_child(e, "w:sdtContent")) content(*c, frame, depth + 1);
    marker({doc::obj::ControlEnd{}});
}

// Reduces both parts to plain text in one object, so formatting within the parts is lost except
// for the first run of the base.
void ParagraphReader::ruby(const XmlElement& e, const RunFrame& frame, size_t depth) {
    if (depth > kStoryMaxDepth) return story_.too_deep();
    doc::obj::Ruby r;
    if (const XmlElement* pr = xml_find_child(e, "w:rubyPr")) {
        const auto align = xml_child_val(*pr, "w:rubyAlign").value_or("center");
        using A = doc::RubyAlign;
        r.align = align == "distributeLetter"  ? A::DistributeLetter
                  : align == "distributeSpace" ? A::DistributeSpace
                  : align == "left"            ? A::Left
                  : align == "right"           ? A::Right
                  : align == "rightVertical"   ? A::RightVertical
                                               : A::Center;
        // Converts half points to points: 24 gives 12.0. A missing, unreadable, negative or too
        // large value gives 0.
        auto half_points = [&](std::string_view child) {
            const auto v = xml_child_val(*pr, child);
            const auto n = v ? parse_xml_int(*v) : std::nullopt;
            return n && *n >= 0 && *n <= 3276 ? static_cast<float>(*n) / 2.0f : 0.0f;
        };
        r.size = half_points("w:hps");
        r.raise = half_points("w:hpsRaise");
        r.base_size = half_points("w:hpsBaseText");
        r.lang = std::string(xml_child_val(*pr, "w:lid").value_or(""));
    }
    auto read_part = [&](std::string_view child, std::string& out, doc::CharProps* props) {
        const XmlElement* part = xml_find_child(e, child);
        if (!part) return;
        // Each part gets a paragraph of its own, so neither its text nor its objects end up in the
        // surrounding one.
        doc::Paragraph inner;
        ParagraphReader nested(story_, inner);
        nested.content(*part, frame, depth + 1);
        out = doc::paragraph_visible_text(inner);
        if (props && !inner.runs.empty()) *props = *inner.runs.front().props;
    };
    read_part("w:rt", r.ruby, nullptr);
    read_part("w:rubyBase", r.base, &r.props);
    // Copied first, because r is moved away in the call and the order in which arguments are
    // evaluated must not matter.
    const doc::CharProps props = r.props;
    object({std::move(r)}, props);
}

void ParagraphReader::math(const XmlElement& e, bool display, doc::MathJc jc) {
    doc::obj::Equation eq;
    eq.math = read_omath(e, jc);
    // One size or one colour of every run belongs to the run that holds the equation.
    doc::CharProps props;
    if (const auto size = uniform_math_run_size(e, eq.math.nodes)) props.size = *size;
    if (const auto color = take_uniform_math_run_color(eq.math.nodes)) props.color = *color;
    eq.linear = doc::linear_math_text(eq.math.nodes);
    // True for the equations of an m:oMathPara, false for one that stands in the line.
    eq.display = display;
    object({std::move(eq)}, props);
}

void ParagraphReader::note_reference(const XmlElement& e, doc::NoteKind kind, const doc::CharProps& props) {
    const std::string id(xml_attr(e, "w:id").value_or(""));
    // Found by kind and id together, since a footnote and an endnote may share an id. The notes
    // must already be in the story's map when the reference is read.
    auto it = story_.notes.find({kind, id});
    if (it == story_.notes.end()) {
        story_.state().warn(std::string(kind == doc::NoteKind::Footnote ? "footnote" : "endnote") +
                            " reference to a missing note " + id);
        return;
    }
    doc::obj::NoteRef ref{kind, it->second, {}};
    const bool custom = on(e, "w:customMarkFollows");
    object({std::move(ref)}, props);
    // The reference is the last object only if it was really added. While an instruction is open
    // it was not, and the index would point at an earlier object, or wrap around on an empty list.
    if (custom && emitting()) custom_mark_ = p_.objects.size() - 1;
}

void ParagraphReader::opaque(const XmlElement& e, std::string_view format, const doc::CharProps& props,
                             bool with_text) {
    doc::obj::Opaque o;
    o.format = std::string(format);
    write_xml_element(e, o.xml);
    if (with_text) o.text = xml_text_content(e);
    object({std::move(o)}, props);
}

void ParagraphReader::finish() {
    // Comes first, because the boundaries are compared with the runs as they stand after
    // normalizing.
    doc::para_normalize_runs(p_);
    set_source_run_boundaries(p_, std::move(boundaries_));
}

}  // namespace

// Reads the paragraph's properties and their tracked changes, then its content through a
// ParagraphReader. Past the depth limit the caller still gets a new, empty paragraph.
doc::Paragraph StoryReader::read_paragraph(const XmlElement& p, size_t depth) {
    doc::Paragraph para = doc::new_paragraph();
    if (depth > kStoryMaxDepth) {
        too_deep();
        return para;
    }
    if (const XmlElement* ppr = xml_find_child(p, "w:pPr")) {
        ParagraphPropsRead r = read_paragraph_properties(theme(), *ppr);
        para.props = std::move(r.para);
        para.mark = std::move(r.mark);
        // The paragraph is a drop cap's frame: the writer keeps it whole.
        if (para.props.drop_cap && *para.props.drop_cap != 0 && !doc_.side_data.contains(std::string(kDropCapFramesKey)))
            doc_.side_data[std::string(kDropCapFramesKey)] = std::make_shared<const std::vector<uint8_t>>(1, uint8_t{'1'});
        // A list level given without its list takes the list of the style.
        inherit_style_numbering(doc_.styles, para.props, "Normal");
        if (const XmlElement* change = xml_find_child(*ppr, "w:pPrChange")) {
            doc::PropChange<doc::ParaProps> pc;
            pc.rev = revision_of(*change, doc::RevisionKind::Formatting);
            if (const XmlElement* old = xml_find_child(*change, "w:pPr")) {
                // The old properties get the same numbering inheritance as the current ones, so
                // the two can be compared without a false difference in the list.
                pc.old = read_paragraph_properties(theme(), *old).para;
                inherit_style_numbering(doc_.styles, pc.old, "Normal");
            }
            para.props.fmt_change = std::move(pc);
        }
        if (const XmlElement* num = xml_find_child(*ppr, "w:numPr")) {
            if (const XmlElement* change = xml_find_child(*num, "w:numberingChange")) {
                doc::NumChange nc;
                nc.rev = revision_of(*change, doc::RevisionKind::Formatting);
                nc.original = std::string(xml_attr(*change, "w:original").value_or(""));
                para.props.num_change = std::move(nc);
            }
        }
        if (const XmlElement* rpr = xml_find_child(*ppr, "w:rPr")) {
            // The paragraph mark has revisions of its own, apart from those of the runs. A move
            // counts as an insertion or a deletion, and is looked at only when the direct form is
            // missing; both sides can be set together.
            if (const XmlElement* ins = xml_find_child(*rpr, "w:ins"))
                para.mark.ins = revision_of(*ins, doc::RevisionKind::Insertion);
            else if (const XmlElement* to = xml_find_child(*rpr, "w:moveTo"))
                para.mark.ins = revision_of(*to, doc::RevisionKind::Insertion);
            if (const XmlElement* del = xml_find_child(*rpr, "w:del"))
                para.mark.del = revision_of(*del, doc::RevisionKind::Deletion);
            else if (const XmlElement* from = xml_find_child(*rpr, "w:moveFrom"))
                para.mark.del = revision_of(*from, doc::RevisionKind::Deletion);
            if (const XmlElement* change = xml_find_child(*rpr, "w:rPrChange")) {
                doc::PropChange<doc::CharProps> pc;
                pc.rev = revision_of(*change, doc::RevisionKind::Formatting);
                if (const XmlElement* old = xml_find_child(*change, "w:rPr"))
                    pc.old = read_run_properties(theme(), *old);
                para.mark.fmt_change = std::move(pc);
            }
        }
        if (const XmlElement* sect = xml_find_child(*ppr, "w:sectPr")) para.section = read_section(*sect);
    }
    ParagraphReader reader(*this, para);
    reader.content(p, RunFrame{}, depth);
    reader.finish();
    return para;
}

// Stores where the source's runs began when the model's runs no longer show it. Expects ascending
// byte offsets and runs whose lengths follow the text; the old value is cleared first, so an early
// return leaves none.
void set_source_run_boundaries(doc::Paragraph& p, std::vector<uint64_t> boundaries) {
    p.source_run_boundaries.reset();
    // Next to an object the writer starts a run in any case.
    auto placeholder_at = [&](uint64_t at) { return std::string_view(p.text).substr(at).starts_with("\xEF\xBF\xBC"); };
    // In "ab", placeholder, "cd" the offsets 2 and 5 touch the object and go, while 6 stays. The
    // range test comes first because substr throws beyond the end of the text.
    std::erase_if(boundaries, [&](uint64_t b) {
        return b == 0 || b >= p.text.size() || placeholder_at(b) || (b >= 3 && placeholder_at(b - 3));
    });
    // Kept only within the limits the writer honours them in; a paragraph
    // whose runs all survived needs none.
    if (boundaries.empty() || p.text.size() > kMaxSourceRunText || boundaries.size() > kMaxSourceRunOffsets) return;
    // Running sums of the run lengths, ascending as binary_search needs: runs of 3 and 4 bytes
    // give cuts at 3 and 7. Offsets [3] are then already covered and nothing is stored, while [3,
    // 5] is stored complete.
    std::vector<uint64_t> model_cuts;
    uint64_t at = 0;
    for (const doc::Run& run : p.runs) {
        at += run.len;
        model_cuts.push_back(at);
    }
    const bool all_kept = std::all_of(boundaries.begin(), boundaries.end(), [&](uint64_t b) {
        return std::binary_search(model_cuts.begin(), model_cuts.end(), b);
    });
    if (all_kept) return;
    doc::SourceRunBoundaries srb;
    // Ties the offsets to exactly this text, so that they can be recognised as stale after an
    // edit.
    srb.text_sha256 = doc::sha256(p.text);
    srb.offsets = std::move(boundaries);
    p.source_run_boundaries = std::move(srb);
}

// Call it after the text and runs have been changed, since the offsets are checked and the hash is
// taken against the paragraph as it is now. The paragraph can also end up without boundaries, for
// instance when it has grown past the limits.
void shift_source_run_boundaries(doc::Paragraph& p, uint64_t inserted_at, uint64_t bytes) {
    if (!p.source_run_boundaries) return;
    std::vector<uint64_t> offsets = std::move(p.source_run_boundaries->offsets);
    // An offset at the insertion point moves as well, so the new bytes join the run before it:
    // offsets [4, 9] with 3 bytes inserted at 4 become [7, 12].
    for (auto& o : offsets)
        if (o >= inserted_at) o += bytes;
    set_source_run_boundaries(p, std::move(offsets));
}

}  // namespace tressel::docx
