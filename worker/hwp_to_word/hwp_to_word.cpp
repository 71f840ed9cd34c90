// The conversion driver: set-up, the styles pass, each section with its
// page setup, notes, page number and section break, the font table pass
// and the finishing checks.

#include "worker/hwp_to_word/hwp_to_word.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "base/utf.h"
#include "docx/styles/style_sheet.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/drawing/drawing.h"
#include "worker/roundtrip/note_marks.h"

namespace mirn::hwp_to_word {

namespace {

float pt(uint32_t hwpunit) { return static_cast<float>(hwpunit) / 100.0f; }

void set_up(HwpToWordContext& ctx) {
    ctx.document = doc::new_word_document();
    ctx.document.body.clear();
    ctx.document.styles = tressel::docx::empty_style_sheet();
    ctx.document.styles.default_run.lang_ea = "ko-KR";
    ctx.section_props = default_section_props();
}

Result<void> convert_styles(HwpToWordContext& ctx) {
    const auto& styles = ctx.hwp.doc_info.styles;
    for (size_t i = 0; i < styles.size(); ++i) {
        const model::Style& s = styles[i];
        auto para = para_props_from_para_shape(ctx, s.para_shape_id, s.char_shape_id);
        if (!para) return std::unexpected(std::move(para.error()));
        tressel::docx::WordStyle w;
        w.id = "HwpStyle" + std::to_string(i);
        w.name = s.name;
        w.next = "HwpStyle" + std::to_string(s.next_style_id);
        w.kind = s.kind == 1 ? tressel::docx::StyleKind::CharacterStyle : tressel::docx::StyleKind::ParagraphStyle;
        w.para = std::move(*para);
        const auto& di = ctx.hwp.doc_info;
        if (s.para_shape_id < di.para_shapes.size() && s.char_shape_id < di.char_shapes.size())
            w.para.edit().line_spacing = line_spacing_for_text(di.para_shapes[s.para_shape_id],
                                                               di.char_shapes[s.char_shape_id].base_size, false);
        w.run = char_props_from_char_shape(ctx, s.char_shape_id, 0);
        tressel::docx::upsert_style(ctx.document.styles, std::move(w));
    }
    return {};
}

void set_page(HwpToWordContext& ctx, const model::Section& section) {
    const model::SectionDef& def = section.section_def;
    const model::PageDef& pd = def.page_def;
    doc::SectionProps s = default_section_props();
    s.page_w = pd.landscape ? pt(pd.height) : pt(pd.width);
    s.page_h = pd.landscape ? pt(pd.width) : pt(pd.height);
    // Margins are stored as 32-bit words; one above 2^31 is a negative
    // margin and counts with its sign, as on drel's pages: a negative header
    // or footer margin moves the body over the top or bottom margin, and the
    // header or footer then stands at the body's edge.
    auto margin = [](uint32_t v) { return int64_t(int32_t(v)); };
    auto edge = [](int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, 0x7FFFFFFF)); };
    const int64_t top = margin(pd.margin_top), bottom = margin(pd.margin_bottom);
    const uint32_t body_top = edge(top + margin(pd.margin_header));
    const uint32_t body_bottom = edge(bottom + margin(pd.margin_footer));
    s.margin_top = pt(body_top);
    s.margin_bottom = pt(body_bottom);
    s.margin_left = pt(edge(margin(pd.margin_left)));
    s.margin_right = pt(edge(margin(pd.margin_right)));
    s.header = pt(std::min(edge(top), body_top));
    s.footer = pt(std::min(edge(bottom), body_bottom));
    s.gutter = pt(edge(margin(pd.margin_gutter)));
    s.landscape = pd.landscape;
    if (def.page_start_number != 0) s.page_num_start = def.page_start_number;
    // A page-number restart in the section's first paragraph stands on the
    // section's first page: the section's numbering starts there. (Later
    // ones fall inside the section, which has one start number.)
    if (!section.paragraphs.empty())
        for (const model::Control& c : section.paragraphs.front().controls)
            if (const model::NewNumber* n = c.new_number(); n && n->number_type == model::NumberType::Page && n->number != 0)
                s.page_num_start = n->number;
    s.text_direction = ((def.attr >> 16) & 7) != 0 ? doc::TextDirection::Down : doc::TextDirection::Horizontal;
    s.page_num_format = section_page_number_format(section);
    ctx.page_number_format = s.page_num_format;
    ctx.section_props = std::move(s);
    ctx.outline_numbering_id = def.outline_numbering_id;
    ctx.footnote_shape = def.footnote_shape;
    ctx.endnote_shape = def.endnote_shape;
    ctx.pending_page_number.reset();
    ctx.both_header.reset();
    ctx.both_footer.reset();
}

bool has_new_story(const HwpToWordContext& ctx, const std::set<uint32_t>& before, doc::StoryKind kind) {
    for (const auto& [id, part] : ctx.document.parts)
        if (part.kind == kind && !before.contains(id)) return true;
    return false;
}

// The note settings of a word section, for the kinds of note it holds (the
// stories added since `before`). Word places endnotes (at the end of each
// section or of the document) by the document's settings alone, whatever a
// section says: the first section with endnotes gives the place.
Result<void> note_settings(HwpToWordContext& ctx, const model::Section& section, doc::SectionProps& props,
                           const std::set<uint32_t>& before) {
    const bool footnotes = has_new_story(ctx, before, doc::StoryKind::Footnote);
    const bool endnotes = has_new_story(ctx, before, doc::StoryKind::Endnote);
    if (auto r = convert_note_settings_to_word(section, props, footnotes, endnotes); !r) return r;
    doc::NoteProps& document = ctx.document.settings.endnote_pr;
    if (endnotes && !document.pos) document.pos = props.endnote_pr.pos;
    return {};
}

// The page number paragraph of a page-number-position control (none for
// position 0); the number prints in the control's own number shape.
Result<std::optional<doc::Paragraph>> page_number_paragraph(HwpToWordContext& ctx, const model::PageNumberPos& pos) {
    if (pos.position == 0) return std::optional<doc::Paragraph>{};
    doc::Paragraph p = doc::new_paragraph();
    switch (pos.position) {
        case 1: case 4: p.props.align = doc::Justification::Left; break;
        case 3: case 6: p.props.align = doc::Justification::Right; break;
        default: p.props.align = doc::Justification::Center; break;
    }
    const doc::CharProps none;
    auto insert_char = [&](char32_t c) -> Result<void> {
        if (c == 0) return {};
        std::string s;
        drel::base::append_utf8(s, c);
        if (auto r = doc::para_insert_text(p, p.text.size(), s, none); !r) return std::unexpected(edit_error_text(r.error()));
        return {};
    };
    // The side character (HWPX sideChar) stands outside the prefix and suffix.
    if (auto r = insert_char(pos.dash_char); !r) return std::unexpected(std::move(r.error()));
    if (auto r = insert_char(pos.prefix_char); !r) return std::unexpected(std::move(r.error()));
    doc::obj::Field field;
    // The number shows in the section's page number format, which is this
    // control's (letters say theirs on the field too).
    field.instr = "PAGE" + number_field_switch(ctx, pos.format, ctx.page_number_format, "pageNumber");
    field.result = "1";
    if (auto r = doc::para_insert_object(p, p.text.size(), doc::InlineObject{std::move(field)}, none); !r)
        return std::unexpected(edit_error_text(r.error()));
    if (auto r = insert_char(pos.suffix_char); !r) return std::unexpected(std::move(r.error()));
    if (auto r = insert_char(pos.dash_char); !r) return std::unexpected(std::move(r.error()));
    for (size_t i = 0; i < p.text.size();) {
        const char32_t c = drel::base::decode_utf8(p.text, i);
        if (c != 0xFFFC) ctx.report.source.textCharacters += 1;
    }
    ctx.report.source.paragraphs += 1;
    return std::optional<doc::Paragraph>{std::move(p)};
}

// What a page-hide control on a word section's first page leaves out there.
struct FirstPageHides {
    bool header = false, footer = false, master = false, page_number = false;
};

// State of one HWP section converted as one or more word sections: the
// stories already given the section's master pages and page number.
struct SectionRun {
    std::set<uint32_t> mastered;
    std::set<uint32_t> numbered;
    // First-page stories made while the section had no story to copy: their
    // one empty paragraph only stands in until something is given to them.
    std::set<uint32_t> stand_ins;
    std::optional<doc::Paragraph> page_number;
    bool page_number_built = false;
};

// Whether a page number position stands at the page's head (top left,
// centre and right, the outer and the inner top corner).
bool page_number_at_head(uint32_t position) { return position <= 3 || position == 7 || position == 9; }

// The alignment of the page number on odd or even pages: the outer corner
// is the right one on odd pages and the left one on even pages, the inner
// corner the other way round.
std::optional<doc::Justification> page_number_align(uint32_t position, bool even) {
    if (position == 7 || position == 8) return even ? doc::Justification::Left : doc::Justification::Right;
    if (position == 9 || position == 10) return even ? doc::Justification::Right : doc::Justification::Left;
    return std::nullopt;
}

// Remembers the stories a finished word section shows on odd and even
// pages, for the word sections after it that name none of their own.
void remember_shown_stories(HwpToWordContext& ctx, const doc::SectionProps& s) {
    const std::optional<uint32_t> both[2] = {ctx.both_header, ctx.both_footer};
    const doc::HeaderSet* sets[2] = {&s.headers, &s.footers};
    for (int k = 0; k < 2; ++k) {
        auto& shown = ctx.shown_stories[k];
        if (sets[k]->default_) shown[0] = sets[k]->default_;
        if (sets[k]->even) shown[1] = sets[k]->even;
        else if (both[k]) shown[1] = both[k];
    }
}

// The page number goes to the end of the section's default header
// (positions at the head) or footer (the others), and of its even-page one
// when the document tells even pages apart, and to its first-page story
// unless the first page hides it. A slot without a story of the section's
// own gets a copy of the one the word section before shows there (without
// the number an earlier section gave it), with the number at its end: a
// word section naming a story for a slot no longer goes on with the one
// before.
Result<void> add_page_number(HwpToWordContext& ctx, SectionRun& run, const FirstPageHides& hides) {
    if (!ctx.pending_page_number) return {};
    const model::PageNumberPos pos = *ctx.pending_page_number;
    if (!run.page_number_built) {
        auto p = page_number_paragraph(ctx, pos);
        if (!p) return std::unexpected(std::move(p.error()));
        run.page_number = std::move(*p);
        run.page_number_built = true;
    }
    if (!run.page_number) return {};
    const bool header = page_number_at_head(pos.position);
    doc::HeaderSet& set = header ? ctx.section_props.headers : ctx.section_props.footers;
    const auto& shown = ctx.shown_stories[header ? 0 : 1];
    const auto number_for = [&](bool even) {
        doc::Paragraph p = *run.page_number;
        if (auto a = page_number_align(pos.position, even)) p.props.align = *a;
        return p;
    };
    // A first page that hides the number keeps an empty paragraph in its
    // place, so its body keeps the room of the other pages.
    const auto append = [&](uint32_t id, const doc::Paragraph& number, bool blank = false) {
        if (!run.numbered.insert(id).second) return;
        doc::Paragraph empty = doc::new_paragraph();
        empty.props = number.props;
        if (auto it = ctx.document.parts.find(id); it != ctx.document.parts.end()) {
            if (run.stand_ins.erase(id)) it->second.blocks.clear();
            it->second.blocks.push_back(doc::make_block(blank ? std::move(empty) : number));
        }
    };
    const auto own = [&](const std::optional<uint32_t>& id) { return id && ctx.document.parts.contains(*id); };
    // A new story: the blocks of `from` (the story an earlier number was
    // added to stands for the one it copies) and the number.
    const auto copy_with_number = [&](std::optional<uint32_t> from,
                                      const doc::Paragraph& number) -> std::optional<uint32_t> {
        if (auto it = from ? ctx.numbered_copies.find(*from) : ctx.numbered_copies.end();
            it != ctx.numbered_copies.end())
            from = it->second;
        doc::BlockList blocks;
        if (from)
            if (auto it = ctx.document.parts.find(*from); it != ctx.document.parts.end()) blocks = it->second.blocks;
        blocks.push_back(doc::make_block(number));
        auto id = doc::add_part_with_free_id(ctx.document, header ? doc::StoryKind::Header : doc::StoryKind::Footer,
                                             std::move(blocks));
        if (!id) return std::nullopt;
        ctx.numbered_copies[*id] = from;
        if (from)
            if (auto h = ctx.furniture_heights.find(*from); h != ctx.furniture_heights.end())
                ctx.furniture_heights[*id] = h->second;
        run.numbered.insert(*id);
        return *id;
    };
    // The other kind of story does not go on with an earlier section's
    // number: its slots show a copy of the story that number was added to
    // (a story of its own, as a control of the section would give it).
    doc::HeaderSet& other = header ? ctx.section_props.footers : ctx.section_props.headers;
    for (int k = 0; k < 2; ++k) {
        std::optional<uint32_t>& slot = k == 0 ? other.default_ : other.even;
        const std::optional<uint32_t> before = ctx.shown_stories[header ? 1 : 0][k];
        if (own(slot) || !before || !ctx.numbered_copies.contains(*before)) continue;
        doc::BlockList blocks;
        if (const std::optional<uint32_t> from = ctx.numbered_copies.at(*before); own(from))
            blocks = ctx.document.parts.at(*from).blocks;
        else
            blocks.push_back(doc::make_block(doc::new_paragraph()));
        if (auto id = doc::add_part_with_free_id(ctx.document, header ? doc::StoryKind::Footer : doc::StoryKind::Header,
                                                 std::move(blocks)))
            slot = *id;
    }
    if (set.first) append(*set.first, number_for(false), hides.page_number);
    if (ctx.document.settings.even_and_odd_headers && !run.numbered.contains(set.even.value_or(0))) {
        const doc::Paragraph even = number_for(true);
        if (own(set.even) && set.even != set.default_) {
            append(*set.even, even);
        } else {
            // The even slot shares the odd pages' story, or goes on with the
            // word section before's.
            const std::optional<uint32_t> from = own(set.even) ? set.even : shown[1];
            if (auto id = copy_with_number(from, even)) set.even = *id;
        }
    }
    if (own(set.default_)) {
        append(*set.default_, number_for(false));
        return {};
    }
    if (auto id = copy_with_number(shown[0], number_for(false))) set.default_ = *id;
    else set.default_ = 0;
    return {};
}

// A master page is text and objects HWP lays over every page of its
// section. A word document has no such layer, so the section's master pages
// for all pages join its default header (after the header's own text): the
// text stays with every page, and floating objects anchored to the page
// stand where the master page puts them. Master pages of one page only
// (the last page, a numbered page) and those of odd or even pages only are
// left out, and the report names them. A first-page header gets them too
// unless its page hides them.
Result<void> add_master_pages(HwpToWordContext& ctx, const model::Section& section, SectionRun& run,
                              const FirstPageHides& hides) {
    std::set<uint32_t> given;
    const auto shows_something = [](const model::MasterPage& m) {
        return std::ranges::any_of(m.paragraphs,
                                   [](const model::HwpParagraph& p) { return !p.text.empty() || !p.controls.empty(); });
    };
    // A master page's lines joining a story's follow its own.
    const auto join_heights = [&](uint32_t into, uint32_t master, bool empty) {
        auto& heights = ctx.furniture_heights;
        const int64_t added = heights.contains(master) ? heights.at(master) : 0;
        const int64_t own = !empty && heights.contains(into) ? heights.at(into) : 0;
        heights[into] = own + added;
    };
    for (const model::MasterPage& m : section.section_def.master_pages) {
        if (m.paragraphs.empty()) continue;
        if (m.is_ext || m.apply != model::HeaderFooterApply::Both) {
            if (shows_something(m))
                record_item(ctx.report, "section/", "masterPage", "excluded",
                            m.is_ext ? "MASTER_PAGE_OF_ONE_PAGE" : "MASTER_PAGE_OF_ODD_OR_EVEN_PAGES");
            continue;
        }
        auto id = insert_word_story(ctx, doc::StoryKind::Header, m.paragraphs);
        if (!id) return std::unexpected(std::move(id.error()));
        doc::HeaderSet& set = ctx.section_props.headers;
        if (!set.default_ || !ctx.document.parts.contains(*set.default_)) {
            set.default_ = *id;
            if (ctx.document.settings.even_and_odd_headers && !set.even) set.even = *id;
            if (!ctx.both_header) ctx.both_header = *id;
            given.insert(*id);
            if (set.even) given.insert(*set.even);
            if (set.first && !hides.master && !run.mastered.contains(*set.first)) {
                doc::BlockList& into = ctx.document.parts.at(*set.first).blocks;
                if (run.stand_ins.erase(*set.first)) into.clear();
                const doc::BlockList& blocks = ctx.document.parts.at(*id).blocks;
                join_heights(*set.first, *id, into.empty());
                into.insert(into.end(), blocks.begin(), blocks.end());
                given.insert(*set.first);
            }
            continue;
        }
        const doc::BlockList blocks = std::move(ctx.document.parts.at(*id).blocks);
        ctx.document.parts.erase(*id);
        std::set<uint32_t> targets{*set.default_};
        if (set.even && ctx.document.parts.contains(*set.even)) targets.insert(*set.even);
        if (set.first && !hides.master && ctx.document.parts.contains(*set.first)) targets.insert(*set.first);
        for (const uint32_t t : targets) {
            if (run.mastered.contains(t)) continue;
            doc::BlockList& into = ctx.document.parts.at(t).blocks;
            if (run.stand_ins.erase(t)) into.clear();
            join_heights(t, *id, into.empty());
            into.insert(into.end(), blocks.begin(), blocks.end());
            given.insert(t);
        }
    }
    run.mastered.insert(given.begin(), given.end());
    return {};
}

// Where the paragraphs of a section stand in the document's own layout: the
// page (counted from the section's first) each one's first line is on, and
// whether that line begins the page. A page begins at an explicit page
// break or where a line's stored position goes back up. Empty for a section
// set in more than one column, where the position also goes back up at a
// column's top.
struct ParagraphPages {
    std::vector<uint32_t> page;
    std::vector<uint8_t> begins;
    bool empty() const { return page.empty(); }
};

ParagraphPages paragraph_pages(const model::Section& section) {
    const auto& ps = section.paragraphs;
    for (const model::HwpParagraph& p : ps)
        for (const model::Control& c : p.controls)
            if (const model::ColumnDef* d = c.column_def(); d && d->column_count > 1) return {};
    ParagraphPages out;
    out.page.assign(ps.size(), 0);
    out.begins.assign(ps.size(), 0);
    uint32_t current = 0;
    std::optional<int32_t> last;
    for (size_t i = 0; i < ps.size(); ++i) {
        const auto& segs = ps[i].line_segs;
        bool starts = i > 0 && ps[i].break_type == 3;
        if (!segs.empty() && last && segs.front().vertical_pos < *last) starts = true;
        if (starts) ++current;
        out.page[i] = current;
        out.begins[i] = starts;
        for (size_t k = 1; k < segs.size(); ++k)
            if (segs[k].vertical_pos < segs[k - 1].vertical_pos) ++current;
        if (!segs.empty()) last = segs.back().vertical_pos;
    }
    return out;
}

// Whether the stored lines of a paragraph tell the room its objects take:
// an object set in the line is held by a line at least as tall as it; one
// placed otherwise that keeps the text off takes room the lines do not show
// (a table may run on over the page foot), but for a table placed down from
// the paragraph's top or the paper's whose foot, outer margin included,
// stands above the paragraph's first line: the lines stand below it in the
// same column (the rest of a table that ran on over a page foot is shorter
// than the table). A picture, drawing or equation the lines run beside or
// go below, placed down from the paragraph's top or the paper's, stands
// whole in its column (it does not run on over the page foot): its foot on
// the column's lines goes to `reach` (HWPUNIT, outer margin included), the
// room it takes. `body_top` is where the body begins on the paper
// (HWPUNIT).
bool lines_hold_objects(const model::HwpParagraph& p, int64_t body_top, int64_t& reach) {
    int32_t tallest = 0;
    for (const model::LineSeg& line : p.line_segs) tallest = std::max(tallest, line.line_height);
    const auto beside_lines = [&](const model::CommonObjAttr& a) {
        if (p.line_segs.empty() || a.vert_align != model::VertAlign::Top || a.vertical_offset < 0 ||
            (a.text_wrap != model::TextWrap::Square && a.text_wrap != model::TextWrap::TopAndBottom))
            return false;
        int64_t foot = int64_t{a.vertical_offset} + a.height + a.margins[3];
        if (a.vert_rel_to == model::VertRelTo::Paper) foot -= body_top;
        else if (a.vert_rel_to == model::VertRelTo::Para) foot += p.line_segs.front().vertical_pos;
        else return false;
        reach = std::max(reach, foot);
        return true;
    };
    const auto above_lines = [&](const model::HwpTable& t) {
        const model::CommonObjAttr& a = t.common;
        if (p.line_segs.empty() || t.caption || a.vert_align != model::VertAlign::Top || a.vertical_offset < 0)
            return false;
        int64_t foot = int64_t{a.vertical_offset} + a.height + std::max<int16_t>(t.outer_margin[3], 0);
        if (a.vert_rel_to == model::VertRelTo::Paper) foot -= body_top;
        else if (a.vert_rel_to != model::VertRelTo::Para) return false;
        return foot <= p.line_segs.front().vertical_pos;
    };
    for (const model::Control& c : p.controls) {
        const model::CommonObjAttr* a = nullptr;
        if (const model::HwpTable* t = c.table()) {
            if (!t->common.treat_as_char && above_lines(*t)) continue;
            a = &t->common;
        } else if (const model::Picture* pic = c.picture()) {
            a = &pic->common;
            if (!a->treat_as_char && !pic->caption && beside_lines(*a)) continue;
        } else if (const model::ShapeObject* shape = c.shape()) {
            a = &shape->common();
            if (!a->treat_as_char && !shape->caption() && beside_lines(*a)) continue;
        } else if (const model::Equation* eq = c.equation()) a = &eq->common;
        if (!a) continue;
        if (a->treat_as_char ? int64_t{a->height} > tallest
                             : a->text_wrap != model::TextWrap::BehindText && a->text_wrap != model::TextWrap::InFrontOfText)
            return false;
    }
    return true;
}

// The number of columns a section's text is set in, where one column
// definition of newspaper columns holds for all of it; 0 where the columns
// change within the section or run in parallel.
uint16_t section_columns(const model::Section& section) {
    std::optional<uint16_t> count;
    bool breaks = false;  // a new set of columns begins within the section
    const auto& ps = section.paragraphs;
    for (size_t i = 0; i < ps.size(); ++i) {
        breaks = breaks || (i > 0 && ps[i].break_type == 2);
        for (const model::Control& c : ps[i].controls)
            if (const model::ColumnDef* d = c.column_def()) {
                const uint16_t n = std::max<uint16_t>(d->column_count, 1);
                if (d->column_type == 2 || (count && *count != n)) return 0;
                count = n;
            }
    }
    if (breaks && count.value_or(1) > 1) return 0;
    return count.value_or(1);
}

// Calls `visit` with each control of a paragraph and of the paragraphs of
// its tables' cells (a header control or a page-hide control in a cell acts
// on the page the table stands on).
template <typename F>
void visit_page_controls(const model::HwpParagraph& p, F&& visit, int depth = 0) {
    for (const model::Control& c : p.controls) {
        visit(c);
        if (const model::HwpTable* t = c.table(); t && depth < 4)
            for (const model::HwpCell& cell : t->cells)
                for (const model::HwpParagraph& q : cell.paragraphs) visit_page_controls(q, visit, depth + 1);
    }
}

// A column (of a page, or the page) of a section as the document's own layout
// fills it: the feet of its lines (HWPUNIT, down from the body's top).
struct LaidColumn {
    int64_t foot = 0;         // the lowest line's foot
    int64_t spaced_foot = 0;  // with the spacing below it
    // The last line: its foot and paragraph, and the foot with the
    // spacing below every line before it.
    int64_t last_foot = 0;
    size_t last_para = 0;
    int64_t spaced_before_last = 0;
    bool unknown = false;
    bool last_on_page = true;
    // The column ends at a page or column break, not where its lines
    // reach the foot.
    bool broken = false;
    // The first line and the last one (paragraph, line).
    size_t first_para = SIZE_MAX, first_line = 0, last_line = 0;
};

// How much further down than HWP's the word body's foot goes (HWPUNIT), so
// that a word processor keeps each page's lines on it: HWP sets the line
// that ends a page (or a column) it fills to its foot without the spacing
// below it, which may pass the body's foot, where the word file's exact
// line pitch needs the whole pitch on the page, and the line would go on to
// the next one (a paragraph of one line there takes its spacing after it
// instead, see page_foot_lines). The body goes down by what the lowest such
// spacing passes the foot (and a tenth of a point for the word processor's
// rounding), but only where no column's lines can then take more than
// HWP's: every column that the next one continues ends with a line of text
// set at an exact pitch, the line that begins the next one is one too, and
// with it the column would still pass the lower foot (as HWP measures a
// line: without its spacing below), even where the column's tables give up
// room for that spacing as well (see keep_in_line_row_heights: their rows
// keep giving it up, as a word table's rows may stand taller than HWP's).
// Other columns (the section's last one, one that ends at a page or column
// break) only tell how far their lines reach, where they end in such a
// line. Nothing where a column's room cannot be told from its lines, where
// an object is aligned against the body's foot or centre, or where the
// document has a footer, a page number or a master page.
int64_t foot_extension(const HwpToWordContext& ctx, const model::Section& section,
                       const std::vector<LaidColumn>& units, const std::vector<int64_t>& feet, int64_t body) {
    const auto& ps = section.paragraphs;
    const auto text_line = [&](size_t para, size_t line) {
        const model::HwpParagraph& p = ps[para];
        const model::LineSeg& s = p.line_segs[line];
        const std::optional<int32_t> pitch = exact_text_pitch(ctx, p);
        return pitch && *pitch == int64_t{s.line_height} + s.line_spacing && s.line_spacing >= 0;
    };
    int64_t needed = 0, allowed = INT64_MAX;
    for (size_t k = 0; k < units.size(); ++k) {
        const LaidColumn& u = units[k];
        if (u.first_para == SIZE_MAX) continue;
        const bool continued = k + 1 < units.size() && !u.broken;
        const bool foot_line = ctx.page_foot_lines.contains(&ps[u.last_para]);
        const int64_t reach = foot_line ? std::max(u.spaced_before_last, u.last_foot) : u.spaced_foot;
        const bool ends_in_text = !u.unknown && u.last_foot >= u.foot && u.foot <= body &&
                                  (foot_line || text_line(u.last_para, u.last_line));
        if (!continued) {
            if (ends_in_text) needed = std::max(needed, reach - body);
            continue;
        }
        const LaidColumn& n = units[k + 1];
        if (!ends_in_text || n.unknown || n.first_para == SIZE_MAX || !text_line(n.first_para, n.first_line))
            return 0;
        const model::LineSeg& last = ps[u.last_para].line_segs[u.last_line];
        const model::LineSeg& first = ps[n.first_para].line_segs[n.first_line];
        needed = std::max(needed, reach - body);
        allowed = std::min(allowed, int64_t{last.vertical_pos} + last.line_height + last.line_spacing +
                                        first.line_height - body - std::max<int64_t>(feet[k] - body, 0));
    }
    // The checks below read every section of the document: only for the
    // sections whose lines want the room.
    if (needed <= 0) return 0;
    // A footer (or a page number below the body) stands in the area below
    // the body, which the word file's bottom margin tells again when it comes
    // back as HWP: that area would be smaller, and what stands in it lower.
    bool below_body = !section.section_def.master_pages.empty();
    for (const model::Section& other : ctx.hwp.sections)
        for (const model::HwpParagraph& p : other.paragraphs)
            visit_page_controls(p, [&](const model::Control& c) {
                const model::PageNumberPos* number = c.page_number_pos();
                below_body |= c.kind() == model::ControlKind::Footer || (number && number->position != 0);
            });
    if (below_body) return 0;
    for (const model::HwpParagraph& p : ps)
        for (const model::Control& c : p.controls) {
            const model::CommonObjAttr* a = nullptr;
            if (const model::HwpTable* t = c.table()) a = &t->common;
            else if (const model::Picture* pic = c.picture()) a = &pic->common;
            else if (const model::ShapeObject* shape = c.shape()) a = &shape->common();
            else if (const model::Equation* eq = c.equation()) a = &eq->common;
            if (a && !a->treat_as_char && a->vert_rel_to == model::VertRelTo::Page &&
                (a->vert_align == model::VertAlign::Bottom || a->vert_align == model::VertAlign::Center))
                return 0;
        }
    const int64_t extension = needed + 10;
    // The area below the body keeps what height it has.
    const doc::SectionProps& s = ctx.section_props;
    if (extension >= allowed || static_cast<float>(extension) / 100.0f > s.margin_bottom - std::max(s.footer, 0.0f))
        return 0;
    return extension;
}

// The room the document's own layout leaves free at the foot of the column
// each line of the section's paragraphs stands in (points): the body height less
// the foot of the column's lowest line. A column goes on where a line's
// stored position goes back up, at a column break, or at a page break
// (which also begins a page). For a page's last column the foot counts the
// spacing below that line, which a word processor's exact line pitch needs
// on the page: HWP leaves it out at the page foot, and a line a word
// processor cannot fit there goes to the next page. But where that spacing
// alone passes the body's foot and the line is a paragraph's only line, of
// text alone (set at an exact height) or of a table set in the line alone,
// the paragraph is recorded in `page_foot_lines`: its spacing goes after
// it, which a word processor lets pass the page foot, and the foot counts
// the line without it. (A line holding other objects may be set taller than
// HWP's.) A line that does not fit at the foot of a column with another
// beside it goes to the top of that one, on the same page, so there the
// foot is the line's own (not so for the section's last column, where what
// follows is not known). Only for sections whose columns stay the same
// throughout, and for columns whose paragraphs all store their lines and
// whose lines hold all the objects that take room there (a picture or
// drawing they run beside counts down to its foot). The word section's
// bottom margin then gives the spacing below a page's last line room where
// it can (see foot_extension).
void record_page_rooms(HwpToWordContext& ctx, const model::Section& section) {
    ctx.page_room.clear();
    ctx.page_foot_lines.clear();
    const uint16_t columns = section_columns(section);
    if (columns == 0) return;
    const doc::SectionProps& s = ctx.section_props;
    const int64_t body = static_cast<int64_t>(std::lround(body_height(s) * 100.0f));
    if (body <= 0) return;
    const int64_t body_top = static_cast<int64_t>(std::lround(s.margin_top * 100.0f));
    std::vector<LaidColumn> units(1);
    uint32_t place = 0;  // the current column's place on its page
    const auto next = [&](bool page, bool broken) {
        const bool last = page || place + 1 >= columns;
        units.back().last_on_page = last;
        units.back().broken = broken;
        place = last ? 0 : place + 1;
        units.emplace_back();
    };
    const auto& ps = section.paragraphs;
    std::vector<std::vector<size_t>> unit_of(ps.size());  // by line
    std::optional<int32_t> last;
    for (size_t i = 0; i < ps.size(); ++i) {
        const auto& segs = ps[i].line_segs;
        const bool page = i > 0 && ps[i].break_type == 3;
        const bool column = i > 0 && columns > 1 && ps[i].break_type == 4;
        if (page || column || (!segs.empty() && last && segs.front().vertical_pos < *last))
            next(page, page || column);
        // A paragraph without stored lines takes room the column's lines
        // do not show.
        int64_t reach = 0;
        if (segs.empty() || !lines_hold_objects(ps[i], body_top, reach)) units.back().unknown = true;
        // An object standing beside the lines takes the column's room down
        // to its foot; past the body's, where HWP sets it is not known.
        if (reach > body) units.back().unknown = true;
        units.back().foot = std::max(units.back().foot, reach);
        units.back().spaced_foot = std::max(units.back().spaced_foot, reach);
        for (size_t k = 0; k < segs.size(); ++k) {
            if (k > 0 && segs[k].vertical_pos < segs[k - 1].vertical_pos) next(false, false);
            unit_of[i].push_back(units.size() - 1);
            const int64_t foot = int64_t{segs[k].vertical_pos} + segs[k].line_height;
            LaidColumn& u = units.back();
            if (u.first_para == SIZE_MAX) u.first_para = i, u.first_line = k;
            u.last_line = k;
            u.spaced_before_last = u.spaced_foot;
            u.last_foot = foot;
            u.last_para = i;
            u.foot = std::max(u.foot, foot);
            u.spaced_foot = std::max(u.spaced_foot, foot + std::max<int32_t>(segs[k].line_spacing, 0));
        }
        if (!segs.empty()) last = segs.back().vertical_pos;
    }
    std::vector<int64_t> feet(units.size());
    for (size_t k = 0; k < units.size(); ++k) {
        LaidColumn& u = units[k];
        feet[k] = u.last_on_page ? u.spaced_foot : u.foot;
        if (u.unknown || !u.last_on_page || u.spaced_foot <= body || u.foot > body || u.last_foot < u.foot ||
            (!single_text_line(ctx, ps[u.last_para]) && !table_line_table(ps[u.last_para])))
            continue;
        ctx.page_foot_lines.insert(&ps[u.last_para]);
        feet[k] = std::max(u.spaced_before_last, u.last_foot);
    }
    for (size_t i = 0; i < ps.size(); ++i)
        for (size_t k = 0; k < unit_of[i].size(); ++k)
            if (const LaidColumn& u = units[unit_of[i][k]]; !u.unknown)
                ctx.page_room[{&ps[i], k}] = static_cast<float>(body - feet[unit_of[i][k]]) / 100.0f;
    ctx.section_props.margin_bottom -=
        static_cast<float>(foot_extension(ctx, section, units, feet, body)) / 100.0f;
}

// A header or footer control, or a page-number restart, in a paragraph that
// begins a page: a word section begins there (on a new page), carrying the
// new header or footer and start number, since a word section has one of
// each for all its pages.
std::vector<size_t> section_splits(const model::Section& section, const ParagraphPages& pages) {
    std::vector<size_t> starts{0};
    if (pages.empty()) return starts;
    for (size_t i = 1; i < section.paragraphs.size(); ++i) {
        if (!pages.begins[i]) continue;
        bool splits = false;
        visit_page_controls(section.paragraphs[i], [&](const model::Control& c) {
            const model::NewNumber* n = c.new_number();
            if (c.kind() == model::ControlKind::Header || c.kind() == model::ControlKind::Footer ||
                (n && n->number_type == model::NumberType::Page && n->number != 0))
                splits = true;
        });
        if (splits) starts.push_back(i);
    }
    return starts;
}

// What the page-hide controls on the first page of the paragraphs
// [begin, end) hide there.
FirstPageHides first_page_hides(const model::Section& section, const ParagraphPages& pages, size_t begin,
                                size_t end) {
    FirstPageHides h;
    if (pages.empty()) return h;
    for (size_t i = begin; i < end && pages.page[i] == pages.page[begin]; ++i)
        visit_page_controls(section.paragraphs[i], [&](const model::Control& c) {
            if (const model::PageHide* ph = c.page_hide()) {
                h.header |= ph->hide_header;
                h.footer |= ph->hide_footer;
                h.master |= ph->hide_master_page;
                h.page_number |= ph->hide_page_number;
            }
        });
    return h;
}

// A copy of a header or footer story for the first page. What the page
// hides (the whole story, or the page number paragraph an earlier word
// section gave it) leaves empty paragraphs of the same properties: the
// page's body keeps the room it has on the other pages, as on drel's pages,
// where a header or footer never moves the body.
// `number`: the page number paragraph the page hides; `shown`: the one it
// shows, which stays where the page hides the story it stands in (HWP draws
// the page number apart from the header and footer).
Result<uint32_t> first_page_story(HwpToWordContext& ctx, const std::optional<uint32_t>& from, bool hidden,
                                  doc::StoryKind kind, const doc::Paragraph* number, const doc::Paragraph* shown) {
    doc::BlockList blocks;
    if (from)
        if (auto it = ctx.document.parts.find(*from); it != ctx.document.parts.end())
            for (const doc::BlockRef& b : it->second.blocks) {
                const auto* p = std::get_if<doc::Paragraph>(&b->v);
                if ((!hidden || (shown && p && *p == *shown)) && !(number && p && *p == *number)) {
                    blocks.push_back(b);
                    continue;
                }
                doc::Paragraph empty = doc::new_paragraph();
                if (p) {
                    empty.props = p->props;
                    empty.mark = p->mark;
                }
                blocks.push_back(doc::make_block(std::move(empty)));
            }
    if (blocks.empty()) blocks.push_back(doc::make_block(doc::new_paragraph()));
    auto id = doc::add_part_with_free_id(ctx.document, kind, std::move(blocks));
    if (!id) return std::unexpected(edit_error_text(id.error()));
    return *id;
}

// A page-hide control on the word section's first page: a distinct
// first-page header and footer without what it hides.
Result<void> add_first_page_stories(HwpToWordContext& ctx, SectionRun& run, const FirstPageHides& hides,
                                    bool master_pages) {
    const bool number_hidden = hides.page_number && ctx.pending_page_number && ctx.pending_page_number->position != 0;
    if (!hides.header && !hides.footer && !(hides.master && master_pages) && !number_hidden) return {};
    doc::SectionProps& s = ctx.section_props;
    const doc::Paragraph* number = hides.page_number && run.page_number ? &*run.page_number : nullptr;
    const doc::Paragraph* shown = !hides.page_number && run.page_number ? &*run.page_number : nullptr;
    const auto copies = [&](const std::optional<uint32_t>& from) { return from && ctx.document.parts.contains(*from); };
    const bool header_copies = copies(s.headers.default_), footer_copies = copies(s.footers.default_);
    auto h = first_page_story(ctx, s.headers.default_, hides.header, doc::StoryKind::Header, number, shown);
    if (!h) return std::unexpected(std::move(h.error()));
    auto f = first_page_story(ctx, s.footers.default_, hides.footer, doc::StoryKind::Footer, number, shown);
    if (!f) return std::unexpected(std::move(f.error()));
    // A copy is no taller than its source: what it hides keeps an empty line.
    for (const auto& [copy, from] : {std::pair{*h, s.headers.default_}, std::pair{*f, s.footers.default_}})
        if (from)
            if (auto it = ctx.furniture_heights.find(*from); it != ctx.furniture_heights.end())
                ctx.furniture_heights[copy] = it->second;
    if (!header_copies && !hides.header) run.stand_ins.insert(*h);
    if (!footer_copies && !hides.footer) run.stand_ins.insert(*f);
    s.headers.first = *h;
    s.footers.first = *f;
    s.title_page = true;
    // The copies already hold what the default stories were given.
    if (s.headers.default_ && run.mastered.contains(*s.headers.default_) && !hides.master && !hides.header)
        run.mastered.insert(*h);
    for (const auto& [copy, from] : {std::pair{*h, s.headers.default_}, std::pair{*f, s.footers.default_}})
        if (from && run.numbered.contains(*from)) run.numbered.insert(copy);
    return {};
}

// A page break the first paragraph of a word section begins with: the
// section already begins on a new page.
void drop_leading_break(doc::BlockList& list) {
    doc::BlockList* blocks = &list;
    for (int depth = 0; depth < 32 && !blocks->empty(); ++depth) {
        doc::Block& b = doc::make_unique_block(blocks->front());
        if (auto* p = std::get_if<doc::Paragraph>(&b.v)) {
            p->props.page_break_before.reset();
            return;
        }
        auto* t = std::get_if<doc::Table>(&b.v);
        if (!t || t->rows.empty() || t->rows.front().cells.empty()) return;
        blocks = &t->rows.front().cells.front().blocks;
    }
}

// A region of columns within a run of paragraphs that one word section
// would take: the block it begins with and the columns it is set in. A
// paragraph holding a column definition begins a region (HWP sets the
// paragraphs from there on in its columns, on the same page).
struct ColumnRegion {
    size_t first_block = 0;
    doc::Columns columns;
    // HWP sets the region on a new page: the columns before it reach the
    // page foot. A word section that goes on on the same page would first
    // even out the columns before it, which HWP's newspaper columns do not.
    bool new_page = false;
};

const model::ColumnDef* column_def_of(const model::HwpParagraph& p) {
    for (const model::Control& c : p.controls)
        if (const model::ColumnDef* d = c.column_def()) return d;
    return nullptr;
}

bool defines_columns(const model::HwpParagraph& p) { return column_def_of(p) != nullptr; }

// The widths (points) of a column definition's columns in a text of this
// width, and the gap after each, as drel lays them out.
std::vector<std::pair<float, float>> column_widths(const model::ColumnDef& def, float text) {
    const size_t n = std::max<size_t>(def.column_count, 1);
    std::vector<std::pair<float, float>> out;
    if (def.same_width || def.widths.size() < n) {
        const float gap = static_cast<float>(static_cast<int16_t>(def.spacing)) / 100.0f;
        const float c = (text - static_cast<float>(n - 1) * gap) / static_cast<float>(n);
        for (size_t i = 0; i < n; ++i) out.emplace_back(c, i + 1 < n ? gap : 0.0f);
        return out;
    }
    float k = 0.01f;
    if (def.explicit_widths) {
        float total = 0.0f;
        for (uint16_t v : def.widths) total += v;
        for (uint16_t v : def.gaps) total += v;
        k = total > 0.0f ? text / total : 0.01f;
    }
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(static_cast<float>(def.widths[i]) * k, i + 1 < n && i < def.gaps.size() ? def.gaps[i] * k : 0.0f);
    return out;
}

// Parallel columns: each column's text stands beside the others' (a column
// break moves on to the next column of the row, from the last one to a new
// row below the row's tallest column), which newspaper columns cannot say:
// a table without borders, a row for each row of columns, a cell for each
// column; a column runs on over the page foot in its cell.
Result<doc::Table> convert_parallel_columns(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs,
                                            const model::ColumnDef& def) {
    const doc::SectionProps& s = ctx.section_props;
    const auto widths = column_widths(def, s.page_w - s.margin_left - s.margin_right - s.gutter);
    std::vector<std::span<const model::HwpParagraph>> columns;
    size_t begin = 0;
    for (size_t i = 1; i <= paragraphs.size(); ++i)
        if (i == paragraphs.size() || paragraphs[i].break_type == 4) {
            columns.push_back(paragraphs.subspan(begin, i - begin));
            begin = i;
        }
    doc::Table table;
    float total = 0.0f;
    for (const auto& [w, gap] : widths) {
        table.grid.push_back(std::max(w + gap, 1.0f));
        total += std::max(w + gap, 1.0f);
    }
    table.props.width = total;
    table.props.cell_margins = doc::Quad{0, 0, 0, 0};
    table.props.fixed = true;
    const bool outer = std::exchange(ctx.parallel_column, true);
    for (size_t k = 0; k < columns.size(); k += widths.size()) {
        doc::Row row;
        row.props.cant_split = false;
        for (size_t c = 0; c < widths.size(); ++c) {
            doc::Cell cell = doc::new_empty_cell();
            cell.props.width = table.grid[c];
            cell.props.margins = doc::Quad{0, 0, 0, widths[c].second};
            if (k + c < columns.size()) {
                auto blocks = convert_paragraphs_to_word(ctx, columns[k + c]);
                if (!blocks) {
                    ctx.parallel_column = outer;
                    return std::unexpected(std::move(blocks.error()));
                }
                if (!blocks->empty()) cell.blocks = std::move(*blocks);
            }
            if (std::holds_alternative<doc::Table>(cell.blocks.back()->v)) cell.blocks.push_back(doc::make_block(doc::new_paragraph()));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    ctx.parallel_column = outer;
    return table;
}

// The paragraphs converted region by region, appended to `out`; `regions`
// gets each region's first block (an index into `out`) and columns.
// `begins_page`, when given, tells of each paragraph (by its index in
// `paragraphs`) whether a page begins with it in drel's layout.
Result<void> convert_paragraphs_by_columns(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs,
                                           doc::BlockList& out, std::vector<ColumnRegion>& regions,
                                           const std::function<bool(size_t)>& begins_page = {}) {
    size_t begin = 0;
    for (size_t i = 1; i <= paragraphs.size(); ++i) {
        if (i < paragraphs.size() && !defines_columns(paragraphs[i])) continue;
        const size_t first = out.size();
        const std::span<const model::HwpParagraph> region = paragraphs.subspan(begin, i - begin);
        const model::ColumnDef* def = region.empty() ? nullptr : column_def_of(region.front());
        // Word joins two tables that follow one another.
        const auto apart = [&](const doc::Block& next) {
            if (!out.empty() && std::holds_alternative<doc::Table>(out.back()->v) && std::holds_alternative<doc::Table>(next.v))
                out.push_back(doc::make_block(doc::new_paragraph()));
        };
        if (def && def->column_type == 2 && def->column_count >= 2) {
            auto table = convert_parallel_columns(ctx, region, *def);
            if (!table) return std::unexpected(std::move(table.error()));
            doc::BlockRef block = doc::make_block(std::move(*table));
            apart(*block);
            out.push_back(std::move(block));
            // The table holds the columns: the region is set in one.
            ctx.section_props.columns.count = 1;
            ctx.section_props.columns.widths.clear();
            ctx.section_props.columns.separator = false;
        } else {
            auto blocks = convert_paragraphs_to_word(ctx, region);
            if (!blocks) return std::unexpected(std::move(blocks.error()));
            if (!blocks->empty()) apart(*blocks->front());
            for (auto& b : *blocks) out.push_back(std::move(b));
        }
        const bool new_page = begin > 0 && begins_page && begins_page(begin);
        if (!regions.empty() && regions.back().first_block == first) {
            regions.back().columns = ctx.section_props.columns;
            regions.back().new_page = regions.back().new_page || new_page;
        } else {
            regions.push_back({first, ctx.section_props.columns, new_page});
        }
        begin = i;
    }
    return {};
}

// Ends every region of columns but the last with a word section of the
// run's properties in that region's columns; the regions after the first
// go on on the same page, but for those that begin a page of their own.
// Returns the properties of the run's last region.
doc::SectionProps end_column_regions(doc::BlockList& list, std::vector<ColumnRegion> regions,
                                     const doc::SectionProps& run) {
    // Regions that hold no block set nothing out.
    std::erase_if(regions, [&](const ColumnRegion& r) { return r.first_block >= list.size(); });
    for (size_t j = regions.size(); j-- > 1;)
        if (regions[j].first_block == regions[j - 1].first_block) regions.erase(regions.begin() + static_cast<ptrdiff_t>(j - 1));
    // Neighbours in the same columns are one region (one column is one
    // column, whatever the gap).
    const auto same = [](const doc::Columns& a, const doc::Columns& b) {
        return a == b || (a.count <= 1 && b.count <= 1);
    };
    for (size_t j = regions.size(); j-- > 1;)
        if (same(regions[j].columns, regions[j - 1].columns)) regions.erase(regions.begin() + static_cast<ptrdiff_t>(j));
    if (!regions.empty()) regions.front().first_block = 0;
    const auto region_props = [&](size_t j) {
        doc::SectionProps p = run;
        p.columns = regions[j].columns;
        if (j > 0) {
            p.start = regions[j].new_page ? doc::SectionStart::NextPage : doc::SectionStart::Continuous;
            p.page_num_start.reset();
            // Only the word section that begins the page has a first page.
            p.title_page = false;
            p.headers.first.reset();
            p.footers.first.reset();
        }
        return p;
    };
    for (size_t j = regions.size(); j-- > 1;) {
        const size_t end = regions[j].first_block;  // the region before ends with the block before this
        // The word section already begins on a new page.
        if (regions[j].new_page)
            if (auto* first = std::get_if<doc::Paragraph>(&list[end]->v); first && first->props.page_break_before)
                std::get<doc::Paragraph>(doc::make_unique_block(list[end]).v).props.page_break_before.reset();
        if (std::holds_alternative<doc::Table>(list[end - 1]->v)) {
            list.insert(list.begin() + static_cast<ptrdiff_t>(end), doc::make_block(doc::new_paragraph()));
            std::get<doc::Paragraph>(list[end]->v).section = region_props(j - 1);
        } else {
            std::get<doc::Paragraph>(doc::make_unique_block(list[end - 1]).v).section = region_props(j - 1);
        }
    }
    return regions.empty() ? run : region_props(regions.size() - 1);
}

Result<void> convert_section(HwpToWordContext& ctx, const model::Section& section, bool last) {
    set_page(ctx, section);
    record_page_rooms(ctx, section);
    ctx.kept_stories.clear();
    const ParagraphPages pages = paragraph_pages(section);
    const std::vector<size_t> starts = section_splits(section, pages);
    const std::span<const model::HwpParagraph> paragraphs(section.paragraphs);
    SectionRun run;
    for (size_t r = 0; r < starts.size(); ++r) {
        const size_t begin = starts[r];
        const size_t end = r + 1 < starts.size() ? starts[r + 1] : paragraphs.size();
        const bool last_part = r + 1 == starts.size();
        if (r > 0) {
            doc::SectionProps& s = ctx.section_props;
            s.page_num_start.reset();
            s.title_page = false;
            s.headers.first.reset();
            s.footers.first.reset();
            for (const model::Control& c : paragraphs[begin].controls)
                if (const model::NewNumber* n = c.new_number();
                    n && n->number_type == model::NumberType::Page && n->number != 0)
                    s.page_num_start = n->number;
        }
        std::set<uint32_t> before;
        for (const auto& [id, part] : ctx.document.parts) before.insert(id);
        doc::BlockList converted;
        std::vector<ColumnRegion> regions;
        if (auto c = convert_paragraphs_by_columns(ctx, paragraphs.subspan(begin, end - begin), converted, regions); !c)
            return c;
        auto blocks = &converted;
        if (r > 0) drop_leading_break(*blocks);
        const FirstPageHides hides = first_page_hides(section, pages, begin, end);
        if (auto r2 = add_first_page_stories(ctx, run, hides, !section.section_def.master_pages.empty()); !r2)
            return r2;
        if (auto r2 = add_master_pages(ctx, section, run, hides); !r2) return r2;
        if (auto r2 = note_settings(ctx, section, ctx.section_props, before); !r2) return r2;
        if (auto r2 = add_page_number(ctx, run, hides); !r2) return r2;

        doc::BlockList& list = *blocks;
        if (list.empty()) list.push_back(doc::make_block(doc::new_paragraph()));
        const doc::SectionProps closing = end_column_regions(list, std::move(regions), ctx.section_props);
        if (!last || !last_part) {
            if (std::holds_alternative<doc::Table>(list.back()->v)) list.push_back(doc::make_block(doc::new_paragraph()));
            std::get<doc::Paragraph>(doc::make_unique_block(list.back()).v).section = closing;
        } else {
            ctx.document.final_section = closing;
        }
        ctx.section_both.emplace_back(ctx.both_header, ctx.both_footer);
        remember_shown_stories(ctx, ctx.section_props);
        for (const doc::HeaderSet* set : {&ctx.section_props.headers, &ctx.section_props.footers})
            for (const auto& id : {set->default_, set->first, set->even})
                if (id) ctx.kept_stories.insert(*id);
        for (auto& b : list) ctx.document.body.push_back(std::move(b));
    }
    ctx.pending_page_number.reset();
    return {};
}

// A place where a word section begins in a section laid out by drel's
// pages: before a paragraph (position 0) or inside it.
struct Cut {
    size_t page = 0;
    size_t para = 0;
    uint32_t position = 0;
};

bool numbers_pages(const model::Section& section) {
    for (const model::HwpParagraph& p : section.paragraphs)
        for (const model::Control& c : p.controls)
            if (const model::PageNumberPos* pos = c.page_number_pos(); pos && pos->position != 0) return true;
    return false;
}

// The pages word sections begin on: where a header or footer control takes
// effect or the page numbers restart (on the next page a word section can
// begin on, when that page begins inside a table row), and a page that
// hides its header, footer, master page or number (its word section's
// first page, then, as long as a word section can begin there).
std::vector<Cut> page_cuts(const SectionPages& plan, bool master_pages, bool numbered) {
    std::vector<Cut> cuts{Cut{}};
    const auto& pages = plan.pages;
    bool waiting = false;
    for (size_t k = 1; k < pages.size(); ++k) {
        const PlannedPage& p = pages[k];
        const uint32_t previous = pages[k - 1].number;
        const bool restart = previous == 0xFFFFFFFFu ? p.number != previous : p.number != previous + 1;
        waiting = waiting || p.new_furniture || restart;
        const bool hides = (p.hide_header && p.has_header) || (p.hide_footer && p.has_footer) ||
                           (p.hide_master && master_pages) || (p.hide_number && p.has_number && numbered);
        if ((!waiting && !hides) || p.start == PlannedPage::Start::Unclean) continue;
        const Cut c{k, p.para, p.start == PlannedPage::Start::Inside ? p.position : 0u};
        const Cut& last = cuts.back();
        if (c.para < last.para || (c.para == last.para && c.position <= last.position)) continue;
        cuts.push_back(c);
        waiting = false;
    }
    return cuts;
}

// A paragraph without text whose objects, if any, float at places given
// from the page (not from the paragraph or its line).
bool blank_page_filler(const doc::Paragraph& p) {
    for (size_t i = 0; i < p.text.size();) {
        if (drel::base::decode_utf8(p.text, i) != 0xFFFC) return false;
    }
    if (p.objects.size() * 3 != p.text.size()) return false;
    for (const doc::InlineObject& object : p.objects) {
        const bool placed_on_page = std::visit(
            [](const auto& o) {
                if constexpr (requires { o.float_; })
                    return o.float_.wrap != doc::WrapKind::Inline && o.float_.v_rel != doc::RelativeFrom::Paragraph &&
                           o.float_.v_rel != doc::RelativeFrom::Line;
                return false;
            },
            object.v);
        if (!placed_on_page) return false;
    }
    return true;
}

}  // namespace

void keep_last_blanks_on_the_page(doc::BlockList& list, size_t after, std::optional<float> room) {
    const size_t end = list.size() - std::min(after, list.size());
    size_t first = end;
    bool exact = true;
    for (; first > 0; --first) {
        const auto* p = std::get_if<doc::Paragraph>(&list[first - 1]->v);
        if (!p || !blank_page_filler(*p)) break;
        exact = exact && p->props.line_spacing && p->props.line_spacing->rule == doc::LineSpacing::Rule::Exactly;
    }
    float left = room && exact && after > 0 ? *room : std::numeric_limits<float>::infinity();
    for (size_t i = end; i-- > first && left > 0.0f;) {
        auto& q = std::get<doc::Paragraph>(doc::make_unique_block(list[i]).v);
        if (std::isfinite(left))
            left -= q.props.line_spacing->value - 1.0f + q.props.space_before.value_or(0.0f) +
                    q.props.space_after.value_or(0.0f);
        q.props.space_before = 0.0f;
        q.props.space_after = 0.0f;
        q.props.space_before_lines.reset();
        q.props.space_after_lines.reset();
        q.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, 1.0f};
    }
}

namespace {

bool distinct_even_pages(const model::HwpDocument& hwp) {
    bool distinct = false;
    for (const model::Section& s : hwp.sections)
        for (const model::HwpParagraph& p : s.paragraphs)
            visit_page_controls(p, [&](const model::Control& c) {
                if (const model::HeaderFooter* hf = c.header_footer(); hf && hf->apply != model::HeaderFooterApply::Both)
                    distinct = true;
            });
    return distinct;
}

// A section whose pages drel laid out, converted as one word section for
// each run of pages from one cut to the next, each naming the header and
// footer its pages show.
Result<void> convert_section_by_pages(HwpToWordContext& ctx, const model::Section& section, bool last,
                                      const SectionPages& plan, bool distinct_even) {
    set_page(ctx, section);
    record_page_rooms(ctx, section);
    ctx.kept_stories.clear();
    ctx.furniture_stories.clear();
    const bool master_pages = !section.section_def.master_pages.empty();
    const std::vector<Cut> cuts = page_cuts(plan, master_pages, numbers_pages(section));
    // The paragraphs drel begins a page with.
    std::set<size_t> page_starts;
    for (size_t k = 1; k < plan.pages.size(); ++k)
        if (plan.pages[k].start == PlannedPage::Start::Paragraph) page_starts.insert(plan.pages[k].para);
    const std::span<const model::HwpParagraph> paragraphs(section.paragraphs);
    SectionRun run;
    std::set<uint32_t> named;  // the stories some word section of this section names
    // The parts after the cuts inside a paragraph, for the word sections
    // that begin with them.
    std::vector<doc::BlockList> carried;
    size_t next_carried = 0;
    std::optional<size_t> cut_paragraph;
    uint32_t word_number = plan.pages.front().number;
    // A restart further down the first page numbers it too.
    if (!ctx.section_props.page_num_start && plan.pages.front().restarts) ctx.section_props.page_num_start = word_number;
    struct Restore {
        HwpToWordContext& ctx;
        ~Restore() { ctx.stories_by_pages = false; }
    } restore{ctx};
    ctx.stories_by_pages = true;
    for (size_t r = 0; r < cuts.size(); ++r) {
        const Cut& cut = cuts[r];
        const Cut* next = r + 1 < cuts.size() ? &cuts[r + 1] : nullptr;
        doc::SectionProps& s = ctx.section_props;
        if (r > 0) {
            s.page_num_start.reset();
            s.title_page = false;
            s.headers.first.reset();
            s.footers.first.reset();
            // Word counts on from the last start; HWP's number is kept.
            const uint32_t counted = word_number + static_cast<uint32_t>(cut.page - cuts[r - 1].page);
            word_number = plan.pages[cut.page].number;
            if (word_number != counted) s.page_num_start = word_number;
        }
        std::set<uint32_t> before;
        for (const auto& [id, part] : ctx.document.parts) before.insert(id);
        doc::BlockList list;
        if (cut.position > 0 && next_carried < carried.size()) list = std::move(carried[next_carried++]);
        const size_t from = cut.position > 0 ? cut.para + 1 : cut.para;
        const size_t to = next ? std::max(next->para, from) : paragraphs.size();
        std::vector<ColumnRegion> regions{{0, s.columns}};
        const auto begins_page = [&](size_t i) { return page_starts.contains(from + i); };
        if (from < to)
            if (auto c = convert_paragraphs_by_columns(ctx, paragraphs.subspan(from, to - from), list, regions,
                                                       begins_page);
                !c)
                return c;
        size_t lines_before_tables = 0;
        std::optional<float> room_below_lines;
        if (next && next->position > 0 && next->para >= from && cut_paragraph != next->para) {
            std::vector<uint32_t> at;
            for (size_t j = r + 1; j < cuts.size() && cuts[j].para == next->para; ++j) at.push_back(cuts[j].position);
            auto parts = convert_cut_paragraph_to_word(ctx, paragraphs[next->para], at,
                                                       plan.pages[next->page].tables_after_text);
            if (!parts) return std::unexpected(std::move(parts.error()));
            if (plan.pages[next->page].tables_after_text) {
                lines_before_tables = parts->front().size();
                // The spacing below the last of those lines is at most the
                // largest of the paragraph's; a point more, as word rounds
                // its heights.
                int32_t spacing = 0;
                for (const model::LineSeg& seg : paragraphs[next->para].line_segs)
                    spacing = std::max(spacing, seg.line_spacing);
                room_below_lines = static_cast<float>(spacing) / 100.0f + 1.0f;
            }
            for (auto& b : parts->front()) list.push_back(std::move(b));
            carried.assign(std::make_move_iterator(parts->begin() + 1), std::make_move_iterator(parts->end()));
            next_carried = 0;
            cut_paragraph = next->para;
        }
        if (r > 0) drop_leading_break(list);
        if (next) keep_last_blanks_on_the_page(list, lines_before_tables, room_below_lines);

        // The stories the run's pages show: an odd and an even page's when
        // the document tells them apart.
        const PlannedPage& first = plan.pages[cut.page];
        auto story = [&](const model::HeaderFooter* hf) -> std::optional<uint32_t> {
            if (!hf) return std::nullopt;
            auto it = ctx.furniture_stories.find(hf);
            if (it == ctx.furniture_stories.end()) return std::nullopt;
            return it->second;
        };
        // Without one of this section's, the stories of the word section
        // before (the same HWP section's master pages and number) go on.
        const auto assign = [&](std::optional<uint32_t>& slot, const model::HeaderFooter* hf) {
            if (auto id = story(hf)) slot = id;
        };
        assign(s.headers.default_, first.header[0]);
        assign(s.footers.default_, first.footer[0]);
        if (distinct_even) {
            assign(s.headers.even, first.header[1]);
            assign(s.footers.even, first.footer[1]);
        }
        // What the run's first page hides: a first-page header and footer.
        FirstPageHides hides;
        hides.header = first.hide_header && first.has_header;
        hides.footer = first.hide_footer && first.has_footer;
        hides.master = first.hide_master;
        hides.page_number = first.hide_number && first.has_number;
        if (auto r2 = add_first_page_stories(ctx, run, hides, master_pages); !r2) return r2;
        if (auto r2 = add_master_pages(ctx, section, run, hides); !r2) return r2;
        if (auto r2 = note_settings(ctx, section, s, before); !r2) return r2;
        // Notes numbered from each HWP section's start count on over the
        // word sections that continue it.
        if (r > 0)
            for (doc::NoteProps* pr : {&s.footnote_pr, &s.endnote_pr})
                if (pr->num_restart == doc::NoteNumRestart::EachSect) {
                    pr->num_restart = doc::NoteNumRestart::Continuous;
                    pr->num_start.reset();
                }
        if (auto r2 = add_page_number(ctx, run, hides); !r2) return r2;

        if (list.empty()) list.push_back(doc::make_block(doc::new_paragraph()));
        const bool last_part = next == nullptr;
        // The cut paragraph's first part stays in the last region's columns.
        regions.back().columns = s.columns;
        const doc::SectionProps closing = end_column_regions(list, std::move(regions), s);
        if (!last || !last_part) {
            if (std::holds_alternative<doc::Table>(list.back()->v)) list.push_back(doc::make_block(doc::new_paragraph()));
            std::get<doc::Paragraph>(doc::make_unique_block(list.back()).v).section = closing;
        } else {
            ctx.document.final_section = closing;
        }
        ctx.section_both.emplace_back(ctx.both_header, ctx.both_footer);
        remember_shown_stories(ctx, ctx.section_props);
        for (const doc::HeaderSet* set : {&s.headers, &s.footers})
            for (const auto& id : {set->default_, set->first, set->even})
                if (id) named.insert(*id);
        for (auto& b : list) ctx.document.body.push_back(std::move(b));
    }
    // A story of a control whose pages show another one (a later control on
    // the same page) would stay in the package as a part nothing refers to.
    for (const auto& [hf, id] : ctx.furniture_stories)
        if (!named.contains(id)) ctx.document.parts.erase(id);
    ctx.furniture_stories.clear();
    ctx.pending_page_number.reset();
    return {};
}

// Once distinct even pages are asked for, a section's empty even header or
// footer takes the last one of the section that applies to both.
void fill_even_slots(HwpToWordContext& ctx) {
    if (!ctx.document.settings.even_and_odd_headers) return;
    auto fill = [](doc::SectionProps& s, const std::pair<std::optional<uint32_t>, std::optional<uint32_t>>& both) {
        if (!s.headers.even && both.first) s.headers.even = both.first;
        if (!s.footers.even && both.second) s.footers.even = both.second;
    };
    size_t k = 0;
    for (doc::BlockRef& ref : ctx.document.body) {
        if (k + 1 >= ctx.section_both.size()) break;
        const auto* p = std::get_if<doc::Paragraph>(&ref->v);
        if (!p || !p->section) continue;
        fill(*std::get<doc::Paragraph>(doc::make_unique_block(ref).v).section, ctx.section_both[k]);
        ++k;
    }
    if (!ctx.section_both.empty()) fill(ctx.document.final_section, ctx.section_both.back());
}

// Every word section's margins, once its stories are all known (the last
// steps fill even slots from earlier sections).
void let_tall_furniture_overlap_everywhere(HwpToWordContext& ctx) {
    const bool even = ctx.document.settings.even_and_odd_headers;
    for (doc::BlockRef& ref : ctx.document.body) {
        const auto* p = std::get_if<doc::Paragraph>(&ref->v);
        if (!p || !p->section) continue;
        doc::SectionProps s = *p->section;
        const float top = s.margin_top, bottom = s.margin_bottom;
        let_tall_furniture_overlap(s, ctx.furniture_heights, even);
        if (s.margin_top != top || s.margin_bottom != bottom)
            *std::get<doc::Paragraph>(doc::make_unique_block(ref).v).section = std::move(s);
    }
    let_tall_furniture_overlap(ctx.document.final_section, ctx.furniture_heights, even);
}

// The page background. A document has one, so the first section's page
// border fill gives it: a picture filling its border fill becomes the
// background picture, stretched over the page or tiled as the fill says; a
// coloured fill the background colour. A fill meant for the body alone would
// cover the whole page and is left out, as is a gradient.
void convert_page_background(HwpToWordContext& ctx) {
    if (ctx.hwp.sections.empty()) return;
    const model::PageBorderFill& pbf = ctx.hwp.sections.front().section_def.page_border_fill;
    const auto& fills = ctx.hwp.doc_info.border_fills;
    if (pbf.border_fill_id == 0 || size_t{pbf.border_fill_id} > fills.size()) return;
    const model::FillInfo& fill = fills[pbf.border_fill_id - 1].fill;
    const bool has_image = fill.image && fill.image->bin_id != 0;
    const bool has_colour = fill.solid && fill.solid->background_color < 0x1000000u;
    if (!has_image && !has_colour && !fill.gradient) return;
    if (((pbf.attr >> 3) & 3u) == 1u) {
        record_item(ctx.report, "section/", "pageBackground", "excluded", "BODY_AREA_FILL");
        return;
    }
    if (has_colour) ctx.document.settings.background_color = rgb_from_hwp(fill.solid->background_color);
    if (has_image) {
        auto media = convert_picture_asset_to_word(ctx, fill.image->bin_id);
        if (!media) {
            record_item(ctx.report, "section/", "pageBackground", "excluded", media.error());
        } else {
            const bool tiled = fill.image->mode == model::ImageFillMode::TileAll;
            ctx.document.settings.background_picture = doc::BackgroundPicture{*media, tiled ? "tile" : "frame", ""};
        }
    } else if (fill.gradient && !has_colour) {
        record_item(ctx.report, "section/", "pageBackground", "excluded", "GRADIENT_FILL");
    }
}

// A word section has no lines drawn round its pages: the report names the
// lines of any section's page border as left out, once.
void name_lost_page_borders(HwpToWordContext& ctx) {
    const auto& fills = ctx.hwp.doc_info.border_fills;
    const auto draws = [&](const model::PageBorderFill& pbf) {
        return pbf.border_fill_id != 0 && size_t{pbf.border_fill_id} <= fills.size() &&
               border_fill_draws_sides(fills[pbf.border_fill_id - 1]);
    };
    for (const model::Section& s : ctx.hwp.sections)
        if (draws(s.section_def.page_border_fill) || std::ranges::any_of(s.section_def.extra_page_border_fills, draws)) {
            record_item(ctx.report, "section/", "pageBorder", "excluded", "PAGE_BORDER_LINES");
            return;
        }
}

// The default tab interval. A document has one, so the first section's
// gives it; the section stores twice its length in HWPUNIT (8000 for HWP's
// 40 pt), as it stores its tab stops.
void convert_default_tab_stop(HwpToWordContext& ctx) {
    if (ctx.hwp.sections.empty()) return;
    const uint32_t stored = ctx.hwp.sections.front().section_def.default_tab_stop;
    if (stored != 0) ctx.document.settings.default_tab_stop = static_cast<float>(stored) / 200.0f;
}

}  // namespace

doc::SectionProps default_section_props() {
    doc::SectionProps s;
    s.columns = doc::Columns{.count = 1, .space = 36.0f, .separator = false, .widths = {}};
    s.page_w = 612.0f;
    s.page_h = 792.0f;
    s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = 72.0f;
    s.header = s.footer = 36.0f;
    s.gutter = 0.0f;
    s.page_num_format = doc::NumFmt::Decimal;
    s.text_direction = doc::TextDirection::Horizontal;
    return s;
}

namespace {

std::expected<doc::WordDocument, std::string> convert_laid_out(const model::HwpDocument& hwp, SourceLayout& layout,
                                                               worker::ExportReport& report) {
    HwpToWordContext ctx(hwp, report);
    set_up(ctx);
    if (auto r = convert_styles(ctx); !r) return std::unexpected(std::move(r.error()));
    const std::vector<std::optional<SectionPages>> plans = plan_section_pages(hwp, layout);
    ctx.tables_in_parts = tables_in_parts(hwp, layout);
    const bool distinct_even = distinct_even_pages(hwp);
    for (size_t i = 0; i < hwp.sections.size(); ++i) {
        const bool last = i + 1 == hwp.sections.size();
        auto r = plans[i] ? convert_section_by_pages(ctx, hwp.sections[i], last, *plans[i], distinct_even)
                          : convert_section(ctx, hwp.sections[i], last);
        if (!r) return std::unexpected(std::move(r.error()));
    }
    fill_even_slots(ctx);
    let_tall_furniture_overlap_everywhere(ctx);
    link_text_box_stories(ctx);
    convert_page_background(ctx);
    name_lost_page_borders(ctx);
    convert_default_tab_stop(ctx);
    if (auto r = convert_fonts_to_word(ctx); !r) return std::unexpected(std::move(r.error()));
    if (auto r = convert_metadata_to_word(ctx); !r) return std::unexpected(std::move(r.error()));
    fill_properties_fields_show(ctx.document);
    // Tracked changes travel as revisions, and the document opens showing
    // them accepted, the way the source's own pages show them.
    if (!ctx.document.revisions.empty()) ctx.document.settings.show_insertions_and_deletions = false;
    doc::ensure_closing_paragraphs(ctx.document);
    if (auto r = roundtrip::check_note_marks(ctx.document); !r) return std::unexpected(std::move(r.error()));
    return std::move(ctx.document);
}

}  // namespace

std::expected<doc::WordDocument, std::string> convert_hwp_to_word(const model::HwpDocument& hwp,
                                                                  worker::ExportReport& report) {
    // A file that stores no lines (another program wrote it) is set on the
    // lines drel composes for it: the layout the document is shown in.
    if (std::optional<ComposedSource> composed = composed_source(hwp)) {
        SourceLayout layout(composed->document, composed->layout);
        return convert_laid_out(composed->document, layout, report);
    }
    SourceLayout layout(hwp);
    return convert_laid_out(hwp, layout, report);
}

}  // namespace mirn::hwp_to_word
