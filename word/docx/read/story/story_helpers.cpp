/*
 * Appends text and inline objects to paragraphs under construction, digs rows and cells out of
 * nested wrappers, and answers small questions about parsed markup. Appending keeps the
 * paragraph's text, object list and run lengths in step. The wrapper walk carries controls and
 * range marks forward until the next row or cell takes them. Changes to inline objects search
 * first without copying, then make unique the blocks on the way to a match. Element pointers
 * handed out here point into the caller's XML tree, so that tree must outlive them.
 */
#include "docx/read/story/story_helpers.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/ascii.h"
#include "base/utf.h"
#include "docx/read/props/content_control.h"
#include "docx/text_filters.h"
#include "docx/values.h"
#include "docx/write/story.h"
#include "docx/xml_write.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

// An inline object therefore adds three bytes to the paragraph text and three to a run's length.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";
// Bounds the recursion of the comparison; even identical elements nested deeper compare as
// different.
constexpr size_t kMaxCompareDepth = 256;
constexpr size_t kMaxFontNameBytes = 256;

// How many runs before the last one a new run looks at for properties it
// can share: enough for text whose words and spaces alternate between a few
// formats, which would otherwise hold one copy of its properties per run.
constexpr size_t kSharedPropsLookBack = 3;

// Call it once for each append of `len` bytes, so that the run lengths keep adding up to the size
// of the text. With runs A, B and new text in A, the last run differs, the one before it matches,
// and the new run is built from that run's stored properties rather than from `props`.
void grow_last_run(doc::Paragraph& p, uint64_t len, const doc::CharProps& props) {
    if (!p.runs.empty() && p.runs.back().props == props) {
        p.runs.back().len += len;
        return;
    }
    const size_t n = p.runs.size();
    // The last run was tested above, so the search starts at 2 and ends at 4, three runs further
    // back; `back <= n` keeps the index from wrapping in a short paragraph.
    for (size_t back = 2; back <= kSharedPropsLookBack + 1 && back <= n; ++back) {
        const doc::RunProps& earlier = p.runs[n - back].props;
        if (earlier == props) {
            // `earlier` refers into `runs`. The new run is built from it before push_back can move
            // the vector's storage.
            p.runs.push_back(doc::Run{len, earlier});
            return;
        }
    }
    p.runs.push_back(doc::Run{len, doc::RunProps(props)});
}

// The walk below passes silently over an element it does not recognise, so a mark whose name is
// not listed here is not carried to any row or cell.
bool is_range_mark(std::string_view name) {
    return name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
           name == "w:commentRangeEnd" || name == "w:permStart" || name == "w:permEnd" ||
           name == "w:moveFromRangeStart" || name == "w:moveFromRangeEnd" || name == "w:moveToRangeStart" ||
           name == "w:moveToRangeEnd";
}

struct Unwrap {
    std::string_view wanted;
    std::vector<WrappedTableItem>& found;
    // Controls already entered whose first row or cell has not been met yet, outermost first.
    std::vector<doc::ContentControl>& pending;
    std::vector<const XmlElement*> marks;  // range marks waiting for the next element
    // Controls that wrapped something but lay too deep to be recorded.
    size_t unrecorded = 0;

    // `depth` counts wrappers and decides what is recorded, while `nesting` counts element levels.
    // A row inside one control has depth 1 but nesting 3, because `w:sdt` and `w:sdtContent` are a
    // level each; inside one `w:customXml` it has nesting 2.
    void walk(const XmlElement& container, size_t depth, size_t nesting) {
        for (const XmlNode& n : container.children) {
            const XmlElement* c = n.element();
            if (!c) continue;
            if (c->name == wanted) {
                WrappedTableItem item;
                item.element = c;
                item.controls.open = std::move(pending);
                // A moved-from vector has no promised content, so it is emptied before the walk
                // adds to it again; the same goes for `marks` below.
                pending.clear();
                item.nesting = nesting;
                item.marks_before = std::move(marks);
                marks.clear();
                found.push_back(std::move(item));
            } else if (c->name == "w:customXml") {
                walk(*c, depth + 1, nesting + 1);
            } else if (c->name == "w:sdt") {
                const XmlElement* content = xml_find_child(*c, "w:sdtContent");
                if (!content) continue;
                // Comparing this count after the walk tells whether the control wrapped anything,
                // at whatever depth.
                const size_t before = found.size();
                // Below the recorded levels the rows and cells are still
                // found; only their controls are not recorded.
                const bool record = depth + 1 <= kMaxTableWrapperDepth;
                if (record) {
                    doc::ContentControl cc = read_content_control(xml_find_child(*c, "w:sdtPr"), true);
                    if (const XmlElement* end_pr = xml_find_child(*c, "w:sdtEndPr")) {
                        std::string xml;
                        write_xml_element(*end_pr, xml);
                        // End properties longer than the cap are dropped whole, since a cut would
                        // leave broken markup; the control itself is still recorded.
                        if (xml.size() <= kContentControlExtraCap) cc.end_pr_xml = std::move(xml);
                    }
                    // Pushed before the content is walked, so that the first element found inside
                    // takes it along with any outer controls still waiting.
                    pending.push_back(std::move(cc));
                }
                walk(*content, depth + 1, nesting + 2);
                if (found.size() > before) {
                    if (record) {
                        // The last element found so far is the last one inside this control. Take
                        // an outer control around an inner control with row 1, followed by a bare
                        // row 2: both open on row 1, the inner closes on row 1 and the outer on
                        // row 2.
                        uint32_t& close = found.back().controls.close;
                        if (close < UINT32_MAX) ++close;
                    } else {
                        ++unrecorded;
                    }
                } else if (record && !pending.empty()) {
                    // Nothing inside took the pending list, and empty inner controls have removed
                    // their own entries, so the last entry is this control's.
                    pending.pop_back();
                }
            } else if (is_range_mark(c->name.view())) {
                // Marks are not tied to the wrapper they stand in: one inside an empty wrapper
                // still goes to the next row or cell found after it.
                marks.push_back(c);
            }
        }
    }
};

bool paragraph_matches(const doc::Paragraph& p, const std::function<bool(const doc::InlineObject&)>& matches) {
    return std::any_of(p.objects.begin(), p.objects.end(), [&](const doc::InlineObject& o) { return matches(o); });
}

// Whether a block holds a matching object, tables walked with an explicit
// stack.
bool block_matches(const doc::Block& block, const std::function<bool(const doc::InlineObject&)>& matches) {
    if (const auto* p = std::get_if<doc::Paragraph>(&block.v)) return paragraph_matches(*p, matches);
    // The blocks of a table's cells, pushed in reverse so that they are
    // taken in document order.
    std::vector<const doc::Block*> stack{&block};
    while (!stack.empty()) {
        const doc::Block* b = stack.back();
        stack.pop_back();
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            if (paragraph_matches(*p, matches)) return true;
            continue;
        }
        const auto& t = std::get<doc::Table>(b->v);
        for (auto row = t.rows.rbegin(); row != t.rows.rend(); ++row)
            for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
                for (auto it = cell->blocks.rbegin(); it != cell->blocks.rend(); ++it)
                    if (*it) stack.push_back(it->get());
    }
    return false;
}

// The paragraph must already be unique. It takes a new stamp whether or not an object matched, so
// callers test for a match first.
void change_paragraph(doc::Paragraph& p, const std::function<bool(const doc::InlineObject&)>& matches,
                      const std::function<void(doc::InlineObject&)>& change) {
    for (doc::InlineObject& o : p.objects)
        if (matches(o)) change(o);
    p.rev = doc::take_paragraph_rev();
}

// The tables (below and at `root`) that hold a match: the tables are listed
// parents first, then judged children first, so every table is looked at
// once however deep the nesting.
std::unordered_set<const doc::Block*> matching_tables(const doc::Block& root,
                                                      const std::function<bool(const doc::InlineObject&)>& matches) {
    // With table T0 holding T1 and T1 holding T2, the list is T0, T1, T2. Read backwards, T2 is
    // judged before T1 needs its answer.
    std::vector<const doc::Block*> tables;
    std::vector<const doc::Block*> stack{&root};
    while (!stack.empty()) {
        const doc::Block* b = stack.back();
        stack.pop_back();
        const auto* t = std::get_if<doc::Table>(&b->v);
        if (!t) continue;
        tables.push_back(b);
        for (const doc::Row& row : t->rows)
            for (const doc::Cell& cell : row.cells)
                for (const doc::BlockRef& ref : cell.blocks)
                    if (ref && std::holds_alternative<doc::Table>(ref->v)) stack.push_back(ref.get());
    }
    std::unordered_set<const doc::Block*> hit;
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        const auto& t = std::get<doc::Table>((*it)->v);
        bool any = false;
        for (const doc::Row& row : t.rows)
            for (const doc::Cell& cell : row.cells)
                for (const doc::BlockRef& ref : cell.blocks) {
                    if (!ref || any) continue;
                    if (const auto* p = std::get_if<doc::Paragraph>(&ref->v))
                        any = paragraph_matches(*p, matches);
                    else
                        any = hit.contains(ref.get());
                }
        if (any) hit.insert(*it);
    }
    return hit;
}

// The caller has already found a match in the table at `ref`, which is made unique without a
// further test. Paragraphs are changed as the backward loops meet them, so within a table `change`
// does not see objects in document order and must not count on it.
void change_table(doc::BlockRef& ref, const std::function<bool(const doc::InlineObject&)>& matches,
                  const std::function<void(doc::InlineObject&)>& change) {
    // Has to be computed before anything is made unique, because the set is keyed by block address
    // and a copy has a new one.
    const std::unordered_set<const doc::Block*> hit = matching_tables(*ref, matches);
    // Made unique on the way down: a copied table still shares its cells'
    // blocks, whose addresses the set holds.
    std::vector<doc::BlockRef*> stack{&ref};
    while (!stack.empty()) {
        doc::BlockRef& r = *stack.back();
        stack.pop_back();
        // Only this table's own block is replaced here. The pointers waiting on the stack lead
        // into cells of tables already made unique, whose lists are not resized.
        auto& t = std::get<doc::Table>(doc::make_unique_block(r).v);
        for (auto row = t.rows.rbegin(); row != t.rows.rend(); ++row)
            for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
                for (auto it = cell->blocks.rbegin(); it != cell->blocks.rend(); ++it) {
                    doc::BlockRef& child = *it;
                    if (!child) continue;
                    if (const auto* p = std::get_if<doc::Paragraph>(&child->v)) {
                        if (paragraph_matches(*p, matches))
                            change_paragraph(std::get<doc::Paragraph>(doc::make_unique_block(child).v), matches, change);
                    } else if (hit.contains(child.get())) {
                        // The child is looked up while it still has its old address; it is made
                        // unique when its turn on the stack comes.
                        stack.push_back(&child);
                    }
                }
    }
}

}  // namespace

namespace {

// Whether an element or one below it is in a namespace the XML reader does
// not know: no part of the model reads it, nor can it be written back.
bool names_unknown_namespace(const XmlElement& e, size_t depth) {
    // Markup too deep to walk counts as unknown, which makes the caller prefer a fallback.
    // Attributes are not looked at, only element names.
    if (depth > kXmlMaxWalkDepth || e.name.view().starts_with("?:")) return true;
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && names_unknown_namespace(*c, depth + 1)) return true;
    return false;
}

}  // namespace

const XmlElement* select_mc_choice(const XmlElement& alternate) {
    // Prefixes are compared as written, letter case included; the namespaces they are bound to are
    // not looked up.
    static constexpr std::string_view kAccepted[] = {"v",   "m",   "wps", "wpg",  "wpc",   "wpi",    "w14",    "w15",
                                                     "w16", "a14", "wp14", "w16se", "w16cid", "w16cex", "w16sdtdh"};
    const XmlElement* fallback = nullptr;
    const XmlElement* first_choice = nullptr;
    for (const XmlNode& n : alternate.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "mc:Choice") {
            if (!first_choice) first_choice = c;
            const std::string_view req = xml_attr(*c, "Requires").value_or("");
            // Tokens between Unicode white space; an empty list is accepted.
            bool ok = true;
            size_t pos = 0, start = std::string_view::npos;
            // Closes the token that began at `start`, if one is open. For "wps w14" it is called
            // at 3 and yields "wps", then after the loop at 7 and yields "w14".
            auto take = [&](size_t end) {
                if (start == std::string_view::npos) return;
                const std::string_view token = req.substr(start, end - start);
                if (std::find(std::begin(kAccepted), std::end(kAccepted), token) == std::end(kAccepted)) ok = false;
                start = std::string_view::npos;
            };
            while (pos < req.size()) {
                // Decoding moves `pos` past the character, so its first byte is saved as the place
                // where a token may start or end.
                const size_t at = pos;
                if (drel::base::is_unicode_white_space(drel::base::decode_utf8(req, pos)))
                    take(at);
                else if (start == std::string_view::npos)
                    start = at;
            }
            take(req.size());
            // A choice whose content is in a namespace the reader does not
            // know would be lost: the fallback stands for it when there is one.
            if (ok && !(xml_find_child(alternate, "mc:Fallback") && names_unknown_namespace(*c, 0))) return c;
        } else if (c->name == "mc:Fallback" && !fallback) {
            fallback = c;
        }
    }
    // The first choice is the last resort, read although its requirements were not accepted.
    return fallback ? fallback : first_choice;
}

std::optional<std::string> skipped_mc_choice(const XmlElement& alternate) {
    const XmlElement* chosen = select_mc_choice(alternate);
    if (!chosen || chosen->name != "mc:Fallback") return std::nullopt;
    const XmlElement* choice = xml_find_child(alternate, "mc:Choice");
    if (!choice) return std::nullopt;
    return std::string(xml_attr(*choice, "Requires").value_or(""));
}

void push_inline_object(doc::Paragraph& p, doc::InlineObject object, const doc::CharProps& props) {
    p.text.append(kPlaceholder);
    p.objects.push_back(std::move(object));
    // The length is the placeholder's size in bytes, matching what was appended to the text.
    grow_last_run(p, kPlaceholder.size(), props);
}

void push_run_text(doc::Paragraph& p, std::string_view text, const doc::CharProps& props) {
    if (text.empty()) return;
    p.text.append(text);
    grow_last_run(p, text.size(), props);
}

std::string clean_field_instruction(std::string_view instr) {
    // Controls become spaces before trimming, so those at either end are removed too. The length
    // limit applies first, so leading white space uses up part of the 1,024 characters.
    return std::string(trim_unicode_space(replace_controls_with_spaces(instr, kMaxFieldInstructionChars)));
}

bool is_toc_or_addin_field(std::string_view instr) {
    if (is_toc_field(instr)) return true;
    const std::string_view rest = drel::base::trim_unicode_white_space(instr);
    // Only the five letters are compared, with no check for a word end, so "addin" directly
    // followed by other letters also counts.
    return rest.size() >= 5 && drel::base::ascii_iequals(rest.substr(0, 5), "ADDIN");
}

bool xml_attr_on_off(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    // The comparison is exact, so "False" or "OFF" counts as on.
    return v && *v != "0" && *v != "off" && *v != "false";
}

size_t unwrap_table_sdt(const XmlElement& container, std::string_view wanted, std::vector<WrappedTableItem>& found,
                        std::vector<doc::ContentControl>& pending, size_t depth) {
    Unwrap u{wanted, found, pending, {}, 0};
    // Nesting starts at 1 because a direct child of the container is one level below it.
    u.walk(container, depth, 1);
    if (!found.empty())
        found.back().marks_after.insert(found.back().marks_after.end(), u.marks.begin(), u.marks.end());
    return u.unrecorded;
}

// `matches` is asked several times about the same object, in the search and again before the
// change, so it must give the same answer each time and have no side effects.
void for_each_inline_object(doc::WordDocument& doc, const std::function<bool(const doc::InlineObject&)>& matches,
                            const std::function<void(doc::InlineObject&)>& change) {
    std::vector<doc::BlockList*> lists{&doc.body};
    for (auto& [id, part] : doc.parts) lists.push_back(&part.blocks);
    for (doc::BlockList* list : lists)
        for (doc::BlockRef& ref : *list) {
            // This read-only test comes before anything is made unique, so a block without a match
            // stays shared and keeps its stamp.
            if (!ref || !block_matches(*ref, matches)) continue;
            if (std::holds_alternative<doc::Paragraph>(ref->v))
                change_paragraph(std::get<doc::Paragraph>(doc::make_unique_block(ref).v), matches, change);
            else
                change_table(ref, matches, change);
        }
}

bool xml_element_equal_unordered(const XmlElement& a, const XmlElement& b, size_t depth) {
    if (depth > kMaxCompareDepth) return false;
    if (a.name != b.name || a.attributes.size() != b.attributes.size()) return false;
    // Equal counts and a one-way search are enough as long as no attribute is repeated within an
    // element, which XML requires.
    for (const XmlAttribute& x : a.attributes)
        if (std::find(b.attributes.begin(), b.attributes.end(), x) == b.attributes.end()) return false;
    auto same = [&](const XmlNode& x, const XmlNode& y) {
        if (x.is_text() != y.is_text()) return false;
        if (x.is_text()) return *x.text() == *y.text();
        return xml_element_equal_unordered(*x.element(), *y.element(), depth + 1);
    };
    // White space is content in this element, so its children are compared one for one with
    // nothing passed over.
    if (a.name == "a:t") {
        if (a.children.size() != b.children.size()) return false;
        for (size_t i = 0; i < a.children.size(); ++i)
            if (!same(a.children.begin()[i], b.children.begin()[i])) return false;
        return true;
    }
    // Blank text nodes, such as indentation between elements, are skipped; other text must match
    // exactly, including the spaces around it.
    auto counts = [](const XmlNode& n) { return !n.is_text() || !is_unicode_blank(*n.text()); };
    const XmlNode* i = a.children.begin();
    const XmlNode* j = b.children.begin();
    while (true) {
        while (i != a.children.end() && !counts(*i)) ++i;
        while (j != b.children.end() && !counts(*j)) ++j;
        // Both sides must run out together; a node left over on one side makes the elements
        // differ.
        if (i == a.children.end() || j == b.children.end()) return i == a.children.end() && j == b.children.end();
        if (!same(*i, *j)) return false;
        ++i;
        ++j;
    }
}

std::optional<std::string> next_korean_charset_font(const XmlElement& fonts, size_t& pos) {
    while (pos < fonts.children.size()) {
        // `pos` counts child nodes of every kind, not fonts, and moves on before the tests, so the
        // next call starts after this node whether or not it qualified.
        const XmlElement* font = fonts.children.begin()[pos++].element();
        if (!font || font->name != "w:font") continue;
        const XmlElement* charset = xml_find_child(*font, "w:charset");
        // A missing `w:val` also compares unequal to "81", so such a font is skipped.
        if (!charset || xml_attr(*charset, "w:val") != "81") continue;
        const auto name = xml_attr(*font, "w:name");
        if (!name || name->empty() || name->size() > kMaxFontNameBytes) continue;
        return std::string(*name);
    }
    return std::nullopt;
}

// Names are not checked for repeats: a name listed twice in the font table appears twice and
// counts twice towards the limit.
std::vector<std::string> collect_korean_charset_fonts(const XmlElement& fonts) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (out.size() < kMaxKoreanCharsetFonts)
        if (auto name = next_korean_charset_font(fonts, pos))
            out.push_back(std::move(*name));
        else
            break;
    return out;
}

}  // namespace tressel::docx
