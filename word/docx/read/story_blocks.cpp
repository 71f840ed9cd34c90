// The block readers of the stories: block lists with their block-level
// content controls and markers, tables, sections, and the revision list.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "base/utf.h"
#include "docx/read/props/content_control.h"
#include "docx/read/props/section_props.h"
#include "docx/read/props/table_props.h"
#include "docx/read/props/value_readers.h"
#include "docx/read/story_reader.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

// Three bytes of text that stand for one object. Runs are measured in bytes, so a run made for it
// has length 3, not 1.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";

// Tracked changes of a row or cell (inserted, deleted or merged) are not
// modelled on it, but the document keeps the tracked change each of `marks`
// found in `props` records; the mark itself is reported as `what`.

// Appends objects at the end of a paragraph, each with no formatting.
void append_objects(doc::Paragraph& p, std::vector<doc::InlineObject>& objects) {
    // Taken before the loop, because pushing objects grows the text and the run boundaries are
    // adjusted from where the old text ended.
    const uint64_t old_size = p.text.size();
    for (doc::InlineObject& o : objects) push_inline_object(p, std::move(o), {});
    // The objects have been moved from. read_blocks relies on the list being empty afterwards to
    // know that no marker is still waiting.
    objects.clear();
    doc::para_normalize_runs(p);
    shift_source_run_boundaries(p, old_size, 0);
}

// Puts objects in front of a paragraph's text, in their order.
void prepend_objects(doc::Paragraph& p, std::vector<doc::InlineObject>& objects) {
    if (objects.empty()) return;
    std::string text;
    std::vector<doc::Run> runs;
    for (size_t i = 0; i < objects.size(); ++i) {
        text.append(kPlaceholder);
        runs.push_back(doc::Run{kPlaceholder.size(), {}});
    }
    // Text, runs and objects all grow at the front and in the same order, so placeholders, runs
    // and objects stay in step. Two objects add 6 bytes, two runs of 3 and two entries.
    p.text.insert(0, text);
    const uint64_t inserted = text.size();
    runs.insert(runs.end(), p.runs.begin(), p.runs.end());
    p.runs = std::move(runs);
    p.objects.insert(p.objects.begin(), std::make_move_iterator(objects.begin()),
                     std::make_move_iterator(objects.end()));
    objects.clear();
    doc::para_normalize_runs(p);
    shift_source_run_boundaries(p, 0, inserted);
}

// The kept `w:sdtEndPr` of a control; markup past 64 KiB is dropped.
void end_pr_markup(const XmlElement& end_pr, doc::ContentControl& cc) {
    std::string xml;
    write_xml_element(end_pr, xml);
    if (xml.size() <= kContentControlExtraCap) cc.end_pr_xml = std::move(xml);
}

// An empty list counts as blank. A paragraph holding only an object does not, since the object's
// placeholder is text, and neither does a list with a table.
bool block_list_is_blank(const doc::BlockList& blocks) {
    for (const doc::BlockRef& b : blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            if (!p->text.empty()) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Warns once per reader, however many places exceed the limit. It does not stop the reading
// itself; the caller has to return.
void StoryReader::too_deep() {
    if (depth_reported_) return;
    depth_reported_ = true;
    state_.warn("content nested too deeply; the deeper levels are not read");
}

// Reports each distinct text once. dropped shares reported_, so a text reported through one of the
// two is silent in the other.
void StoryReader::unread(std::string_view what) {
    if (reported_.contains(what)) return;
    reported_.emplace(std::string(what), true);
    state_.warn(std::string(what) + " kept as markup");
}

void StoryReader::dropped(std::string_view what) {
    if (reported_.contains(what)) return;
    reported_.emplace(std::string(what), true);
    state_.warn(std::string(what) + " not read");
}

// Returns an index into doc_.revisions, shared by all changes with equal author, date, kind and
// move name. Missing attributes count as empty text, so changes without author and date fall
// together as well.
uint32_t StoryReader::revision_of(const XmlElement& e, doc::RevisionKind kind) {
    std::string author(xml_attr(e, "w:author").value_or(""));
    std::string date(xml_attr(e, "w:date").value_or(""));
    std::optional<std::string> move;
    const std::string_view name = e.name.view();
    // Inside a scope, a move without a name gets an empty string, which keeps it apart from a
    // revision that is no move and holds none. Moves of different names stay separate entries.
    if ((name == "w:moveFrom" || name == "w:moveTo") && scope_) move = scope_->move_name.value_or("");
    auto key = std::make_tuple(author, date, kind, move);
    auto it = revision_index_.find(key);
    if (it != revision_index_.end()) return it->second;
    // Taken before the push, so it is the new entry's position. The key holds copies of the
    // strings, which lets the next statement move the originals.
    const auto index = static_cast<uint32_t>(doc_.revisions.size());
    doc_.revisions.push_back(doc::Revision{std::move(author), std::move(date), std::move(move), kind});
    revision_index_.emplace(std::move(key), index);
    return index;
}

// Appends to out and never clears it, so a wrapper such as w:ins can read into its parent's list.
// Past the depth limit it adds nothing, and a caller that needs a block must handle an empty list.
void StoryReader::read_blocks(const XmlElement& container, size_t depth, doc::BlockList& out) {
    if (depth > kStoryMaxDepth) return too_deep();
    // Markers between blocks (bookmarks, comment ranges...) go to the end of
    // the paragraph before them, else to the start of the next one.
    std::vector<doc::InlineObject> pending;
    // Does nothing when the list is empty or ends in a table: the markers then keep waiting for a
    // later paragraph or the end of the container.
    auto flush_to_previous = [&] {
        if (pending.empty() || out.empty() || !std::holds_alternative<doc::Paragraph>(out.back()->v)) return;
        append_objects(std::get<doc::Paragraph>(doc::make_unique_block(out.back()).v), pending);
    };
    for (const XmlNode& n : container.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name.view();
        if (name == "w:p") {
            doc::Paragraph p = read_paragraph(*c, depth + 1);
            // Markers waiting when a paragraph arrives go to its front, even if another paragraph
            // stands before them. They join the previous paragraph only ahead of tables, controls
            // and wrappers, and at the end of the container.
            prepend_objects(p, pending);
            out.push_back(doc::make_block(std::move(p)));
        } else if (name == "w:tbl") {
            flush_to_previous();
            out.push_back(doc::make_block(read_table(*c, depth + 1)));
        } else if (name == "w:sdt") {
            flush_to_previous();
            // Read into a list of its own, so that the control's start and end can be put on its
            // first and last block.
            doc::BlockList inner;
            if (const XmlElement* content = xml_find_child(*c, "w:sdtContent")) read_blocks(*content, depth + 2, inner);
            // Gives the start and end a place: an empty or too deeply nested control becomes one
            // paragraph that holds both.
            if (inner.empty()) inner.push_back(doc::make_block(doc::new_paragraph()));
            doc::ContentControl cc = read_content_control(xml_find_child(*c, "w:sdtPr"), true);
            if (const XmlElement* end_pr = xml_find_child(*c, "w:sdtEndPr")) end_pr_markup(*end_pr, cc);
            doc::Block& first = doc::make_unique_block(inner.front());
            if (auto* p = std::get_if<doc::Paragraph>(&first.v)) {
                // Inner controls were already read into this paragraph, so prepending now puts the
                // outer start before the inner ones.
                std::vector<doc::InlineObject> start{{doc::obj::ControlStart{std::move(cc)}}};
                prepend_objects(*p, start);
            } else {
                auto& t = std::get<doc::Table>(first.v);
                // Inserted in front, as inner controls were recorded first: two controls around
                // one table give open = outer, inner and close = 2.
                t.controls.open.insert(t.controls.open.begin(), std::move(cc));
            }
            doc::Block& last = doc::make_unique_block(inner.back());
            if (auto* p = std::get_if<doc::Paragraph>(&last.v)) {
                std::vector<doc::InlineObject> end{{doc::obj::ControlEnd{}}};
                append_objects(*p, end);
            } else {
                ++std::get<doc::Table>(last.v).controls.close;
            }
            // Done after the control's start was added, so markers that stood before the control
            // stay outside it.
            if (std::holds_alternative<doc::Paragraph>(inner.front()->v))
                prepend_objects(std::get<doc::Paragraph>(doc::make_unique_block(inner.front()).v), pending);
            out.insert(out.end(), inner.begin(), inner.end());
        } else if (name == "w:customXml" || name == "w:smartTag" || name == "w:ins" || name == "w:del" ||
                   name == "w:moveFrom" || name == "w:moveTo") {
            if (name == "w:customXml" || name == "w:smartTag") dropped(kTagMarkup);
            // The nested call has a pending list of its own, so waiting markers are placed first,
            // where a paragraph can take them, before its blocks follow.
            flush_to_previous();
            read_blocks(*c, depth + 1, out);
        } else if (name == "mc:AlternateContent") {
            flush_to_previous();
            if (const auto skipped = skipped_mc_choice(*c))
                dropped("alternate content requiring \"" + *skipped + "\" between paragraphs");
            // Depth grows by 2 for the two element levels passed, the wrapper and the chosen
            // branch, as it does for a control and its content.
            if (const XmlElement* chosen = select_mc_choice(*c)) read_blocks(*chosen, depth + 2, out);
        } else if (name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
                   name == "w:commentRangeEnd" || name == "w:permStart" || name == "w:permEnd" ||
                   name == "w:moveFromRangeStart" || name == "w:moveFromRangeEnd" || name == "w:moveToRangeStart" ||
                   name == "w:moveToRangeEnd" || name == "m:oMathPara" || name == "m:oMath") {
            // Read as paragraph content into a scratch paragraph; its objects wait for a paragraph.
            XmlElement wrapper;
            wrapper.name = "w:p";
            wrapper.children.push_back(XmlNode(*c));
            doc::Paragraph scratch = read_paragraph(wrapper, depth + 1);
            if (name == "m:oMathPara" || name == "m:oMath") {
                // Math yields a block of its own, so the waiting markers go in front of it and
                // nothing is left to collect.
                prepend_objects(scratch, pending);
                out.push_back(doc::make_block(std::move(scratch)));
                continue;
            }
            // Only the objects are taken. The scratch text and runs are discarded, since
            // append_objects and prepend_objects make new ones.
            for (doc::InlineObject& o : scratch.objects) pending.push_back(std::move(o));
        } else if (name == "w:sectPr" || name == "w:proofErr" || name == "w:sdtPr" || name == "w:sdtEndPr" ||
                   name == "w:customXmlPr" || name == "w:tcPr" || name == "w:trPr" || name == "w:tblPrEx" ||
                   name == "w:background") {
            // Read by the caller, or no content.
        } else {
            // Unknown block content (an alternative chunk, a sub-document...):
            // kept as markup in a paragraph of its own.
            doc::obj::Opaque o;
            o.format = std::string(name);
            write_xml_element(*c, o.xml);
            o.text = xml_text_content(*c);
            doc::Paragraph p = doc::new_paragraph();
            std::vector<doc::InlineObject> one{{std::move(o)}};
            append_objects(p, one);
            prepend_objects(p, pending);
            out.push_back(doc::make_block(std::move(p)));
            unread(name);
        }
    }
    if (!pending.empty()) {
        flush_to_previous();
        // Still waiting here means that no paragraph could take them: the list is empty or ends in
        // a table. A new paragraph keeps them from being lost.
        if (!pending.empty()) {
            doc::Paragraph p = doc::new_paragraph();
            append_objects(p, pending);
            out.push_back(doc::make_block(std::move(p)));
        }
    }
}

// Puts markers found around rows and cells into a cell's blocks. With an empty list, the paragraph
// added for `before` also takes `after`, since it is then both first and last.
void StoryReader::attach_marks(doc::BlockList& blocks, const std::vector<const XmlElement*>& before,
                               const std::vector<const XmlElement*>& after, size_t depth) {
    auto objects_of = [&](const std::vector<const XmlElement*>& marks) {
        XmlElement wrapper;
        wrapper.name = "w:p";
        for (const XmlElement* m : marks) wrapper.children.push_back(XmlNode(*m));
        return read_paragraph(wrapper, depth + 1).objects;
    };
    if (!before.empty()) {
        std::vector<doc::InlineObject> objects = objects_of(before);
        if (blocks.empty() || !std::holds_alternative<doc::Paragraph>(blocks.front()->v))
            blocks.insert(blocks.begin(), doc::make_block(doc::new_paragraph()));
        prepend_objects(std::get<doc::Paragraph>(doc::make_unique_block(blocks.front()).v), objects);
    }
    if (!after.empty()) {
        std::vector<doc::InlineObject> objects = objects_of(after);
        if (blocks.empty() || !std::holds_alternative<doc::Paragraph>(blocks.back()->v))
            blocks.push_back(doc::make_block(doc::new_paragraph()));
        append_objects(std::get<doc::Paragraph>(doc::make_unique_block(blocks.back()).v), objects);
    }
}

// A cell holds at most one of the tracked cell changes; the first one found counts.
std::optional<doc::CellChange> StoryReader::read_cell_change(const XmlElement& tc_pr) {
    // A merge is recorded as a Formatting revision. The other two use the kinds that w:ins and
    // w:del of a row use, so changes with equal author and date share one entry.
    static constexpr std::tuple<const char*, doc::CellChangeKind, doc::RevisionKind> kMarks[] = {
        {"w:cellIns", doc::CellChangeKind::Insertion, doc::RevisionKind::Insertion},
        {"w:cellDel", doc::CellChangeKind::Deletion, doc::RevisionKind::Deletion},
        {"w:cellMerge", doc::CellChangeKind::Merge, doc::RevisionKind::Formatting}};
    std::optional<doc::CellChange> found;
    for (const XmlNode& n : tc_pr.children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        for (const auto& [name, kind, rev_kind] : kMarks) {
            if (e->name != name) continue;
            // Document order decides, not the order of kMarks. Later marks are reported and get no
            // revision entry.
            if (found) {
                dropped("a second tracked change of one cell");
                continue;
            }
            doc::CellChange c;
            c.kind = kind;
            c.rev = revision_of(*e, rev_kind);
            if (kind == doc::CellChangeKind::Merge) {
                if (auto v = xml_attr(*e, "w:vMerge")) c.vmerge = std::string(*v);
                if (auto v = xml_attr(*e, "w:vMergeOrig")) c.vmerge_orig = std::string(*v);
            }
            found = std::move(c);
        }
    }
    return found;
}

doc::Table StoryReader::read_table(const XmlElement& tbl, size_t depth) {
    doc::Table t;
    // The caller still receives a table, without grid or rows, and adds it as a block.
    if (depth > kStoryMaxDepth) {
        too_deep();
        return t;
    }
    if (const XmlElement* pr = xml_find_child(tbl, "w:tblPr")) {
        t.props = read_table_properties(theme(), *pr);
        if (const XmlElement* change = xml_find_child(*pr, "w:tblPrChange")) {
            doc::PropChange<doc::TableProps> pc;
            pc.rev = revision_of(*change, doc::RevisionKind::Formatting);
            if (const XmlElement* old = xml_find_child(*change, "w:tblPr")) pc.old = read_table_properties(theme(), *old);
            t.props.fmt_change = std::move(pc);
        }
    }
    // A column without a readable width, or with a negative one, becomes 0 rather than being
    // skipped, so the number and positions of the columns hold. Serves both the current grid and
    // the tracked old one.
    auto read_grid = [](const XmlElement& grid) {
        std::vector<float> cols;
        for (const XmlNode& n : grid.children)
            if (const XmlElement* c = n.element(); c && c->name == "w:gridCol")
                cols.push_back(std::max(0.0f, xml_attr_length(*c, "w:w").value_or(0.0f)));
        return cols;
    };
    if (const XmlElement* grid = xml_find_child(tbl, "w:tblGrid")) {
        t.grid = read_grid(*grid);
        if (const XmlElement* change = xml_find_child(*grid, "w:tblGridChange")) {
            doc::PropChange<std::vector<float>> pc;
            pc.rev = revision_of(*change, doc::RevisionKind::Formatting);
            if (const XmlElement* old = xml_find_child(*change, "w:tblGrid")) pc.old = read_grid(*old);
            t.grid_change = std::move(pc);
        }
    }
    std::vector<WrappedTableItem> rows;
    std::vector<doc::ContentControl> pending;
    // The rows come back with the controls and markers that surrounded them. The returned count of
    // controls left out is summed over the table and its rows for a single report at the end.
    size_t unrecorded = unwrap_table_sdt(tbl, "w:tr", rows, pending, 0);
    for (WrappedTableItem& ur : rows) {
        doc::Row row;
        row.controls = std::move(ur.controls);
        // Wrappers around a row count as levels, so content inside many controls reaches the depth
        // limit as other nested content does.
        const size_t row_depth = depth + ur.nesting;
        if (const XmlElement* pr = xml_find_child(*ur.element, "w:trPr")) {
            row.props = read_row_properties(*pr);
            if (const XmlElement* change = xml_find_child(*pr, "w:trPrChange")) {
                doc::PropChange<doc::RowProps> pc;
                pc.rev = revision_of(*change, doc::RevisionKind::Formatting);
                if (const XmlElement* old = xml_find_child(*change, "w:trPr")) pc.old = read_row_properties(*old);
                row.props.fmt_change = std::move(pc);
            }
        }
        // Must follow the block above: its assignment replaces row.props whole and would wipe
        // marks set earlier.
        if (const XmlElement* pr = xml_find_child(*ur.element, "w:trPr")) {
            if (const XmlElement* m = xml_find_child(*pr, "w:ins"))
                row.props.ins = revision_of(*m, doc::RevisionKind::Insertion);
            if (const XmlElement* m = xml_find_child(*pr, "w:del"))
                row.props.del = revision_of(*m, doc::RevisionKind::Deletion);
        }
        if (const XmlElement* ex = xml_find_child(*ur.element, "w:tblPrEx"))
            row.props.exceptions = read_table_properties(theme(), *ex);
        std::vector<WrappedTableItem> cells;
        pending.clear();
        unrecorded += unwrap_table_sdt(*ur.element, "w:tc", cells, pending, 0);
        if (cells.empty() && !(ur.marks_before.empty() && ur.marks_after.empty())) dropped("marks in a row without cells");
        for (WrappedTableItem& uc : cells) {
            doc::Cell cell;
            cell.controls = std::move(uc.controls);
            const size_t cell_depth = row_depth + uc.nesting;
            bool continues = false;
            if (const XmlElement* pr = xml_find_child(*uc.element, "w:tcPr")) {
                CellPropsRead r = read_cell_properties(theme(), *pr);
                cell.props = std::move(r.props);
                continues = r.continues_horizontal_merge;
                // Set after the move into cell.props, which would otherwise overwrite it.
                cell.props.cell_change = read_cell_change(*pr);
                if (const XmlElement* change = xml_find_child(*pr, "w:tcPrChange")) {
                    doc::PropChange<doc::CellProps> pc;
                    pc.rev = revision_of(*change, doc::RevisionKind::Formatting);
                    if (const XmlElement* old = xml_find_child(*change, "w:tcPr"))
                        pc.old = read_cell_properties(theme(), *old).props;
                    cell.props.fmt_change = std::move(pc);
                }
            }
            read_blocks(*uc.element, cell_depth, cell.blocks);
            // Marks between rows and cells go into the cell's first and last paragraphs.
            std::vector<const XmlElement*> before = std::move(uc.marks_before), after = std::move(uc.marks_after);
            // row.cells is empty for the first cell. The row's markers are put ahead of the cell's
            // own, which keeps document order.
            if (row.cells.empty()) before.insert(before.begin(), ur.marks_before.begin(), ur.marks_before.end());
            // Compared with the source list, not row.cells, because a merged continuation can be
            // the last cell read without being stored.
            if (&uc == &cells.back()) after.insert(after.end(), ur.marks_after.begin(), ur.marks_after.end());
            // Must come before the merge below: markers make a blank continuation count as filled,
            // so its paragraphs, and the markers in them, are carried over to the cell before.
            attach_marks(cell.blocks, before, after, cell_depth);
            // A continuation with no cell before it in the row is kept as a cell of its own.
            if (continues && !row.cells.empty()) {
                // A horizontal-merge continuation widens the cell before it.
                doc::Cell& prev = row.cells.back();
                // A continuation counts as at least one column: a cell of span 2 followed by a
                // continuation of span 0 ends with 3. The sum is capped at 4096.
                prev.props.span = std::min<uint32_t>(prev.props.span + std::max<uint32_t>(cell.props.span, 1), 4096);
                // Blank continuation content is left out, so merging does not add empty paragraphs
                // to the cell.
                if (!block_list_is_blank(cell.blocks))
                    prev.blocks.insert(prev.blocks.end(), cell.blocks.begin(), cell.blocks.end());
                prev.controls.close += cell.controls.close;
                continue;
            }
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    if (unrecorded > 0) dropped("content controls around rows or cells inside more than 8 nested wrappers");
    return t;
}

doc::SectionProps StoryReader::read_section(const XmlElement& sect_pr) {
    SectionPropsRead r = read_section_properties(sect_pr);
    doc::SectionProps s = std::move(r.props);
    for (const HeaderFooterRef& ref : r.refs) {
        // Relationship ids are looked up in the current scope, so without one no reference
        // resolves and each is reported.
        const Relationship* rel = scope_ ? find_relationship(scope_->rels, ref.rel_id) : nullptr;
        if (!rel || rel->external) {
            state_.warn(std::string(ref.footer ? "footer" : "header") + " reference " + ref.rel_id +
                        " names no part");
            continue;
        }
        const auto story = read_header_footer(rel->target, ref.footer);
        if (!story) continue;
        doc::HeaderSet& set = ref.footer ? s.footers : s.headers;
        // Any type other than first and even fills default_, and a later reference of the same
        // type replaces an earlier one.
        if (ref.type == "first")
            set.first = story;
        else if (ref.type == "even")
            set.even = story;
        else
            set.default_ = story;
    }
    if (const XmlElement* change = xml_find_child(sect_pr, "w:sectPrChange")) {
        doc::PropChange<doc::SectionProps> pc;
        pc.rev = revision_of(*change, doc::RevisionKind::Formatting);
        // Only the old properties are kept; header and footer references of the old section are
        // not followed.
        if (const XmlElement* old = xml_find_child(*change, "w:sectPr")) pc.old = read_section_properties(*old).props;
        s.fmt_change = std::move(pc);
    }
    return s;
}

}  // namespace tressel::docx
