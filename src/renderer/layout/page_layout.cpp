/*
 * Lays out one page of a paginated document as a render tree, or as layers. build_page_layers runs
 * build_page_tree, which finds the page, sets up the engine (flags, numbering replayed from
 * earlier pages, page total, note shapes) and gathers the section's data, then calls layout_page
 * to place background, border, master page, columns, notes, header and footer. The engine is
 * shared, changing state, so its numbering and settings have to be in place before layout_page
 * runs. The order of the root's children is the page's stacking order, which is why overlay and
 * front master pages are moved after layout.
 */
#include "renderer/layout/page_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include <fmt/format.h>

#include "base/utf.h"
#include "renderer/layout/column_layout.h"
#include "renderer/layout/endnote_area.h"
#include "renderer/layout/footnote_area.h"
#include "renderer/layout/header_footer.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/page_parts.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/number_formats.h"

namespace drel::layout {

namespace {

// 256 MiB, passed to the bin-data read for the page background; when that read yields nothing, the
// page keeps its colour or gradient and has no image.
constexpr uint64_t kPictureByteLimit = 268'435'456;

// A placed object (drawing object, picture, table, equation) whose box lies
// wholly outside the paper shows nothing on the page: documents park spare
// copies beside the page. Its node stays in the tree (queries and editing
// still find it) but is not drawn. A rotated or flipped object is judged by
// the circle its box turns in.
void hide_if_off_the_paper(RenderNode& node, const BoundingBox& paper) {
    const SourceLocation* source = nullptr;
    const ShapeTransform* transform = nullptr;
    std::visit(
        [&](const auto& p) {
            if constexpr (requires { p.source; }) source = &p.source;
            if constexpr (requires { p.transform; }) transform = &p.transform;
        },
        node.payload);
    if (!source || !source->control_index) return;
    BoundingBox b = node.bbox;
    if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height))) return;
    if (transform && !transform->is_identity()) {
        // The radius is half the diagonal, so the square holds the box at any angle: a 30 by 40
        // box gives r = 25 and a 50 by 50 square about the same centre.
        const double r = std::hypot(b.width, b.height) / 2;
        b = {b.x + b.width / 2 - r, b.y + b.height / 2 - r, 2 * r, 2 * r};
    }
    // Touching an edge counts as outside: a box from x = -40 with width 40 ends exactly at 0 and
    // is hidden.
    if (b.x >= paper.x + paper.width || b.x + b.width <= paper.x || b.y >= paper.y + paper.height ||
        b.y + b.height <= paper.y)
        node.visible = false;
}

// The body clip hides lines that run below the body; sideways and upwards it
// lets the objects of the columns (a table wider than the body, a picture set
// into the margin, a title box moved up above its paragraph) show as far as
// the paper reaches, as the authoring program shows them.
void widen_body_clip(RenderNode& body, const BoundingBox& paper) {
    auto* payload = std::get_if<BodyNode>(&body.payload);
    if (!payload || !payload->clip) return;
    BoundingBox& clip = *payload->clip;
    double left = clip.x, right = clip.x + clip.width, top = clip.y;
    for (const RenderNode& column : body.children) {
        // Only direct children of columns count; what lies deeper, such as an object inside a
        // table cell, does not widen the clip.
        if (!column.is(RenderNodeKind::Column)) continue;
        for (const RenderNode& item : column.children) {
            if (!item.visible) continue;
            bool object = false;
            std::visit(
                [&](const auto& p) {
                    if constexpr (requires { p.source; }) object = p.source.control_index.has_value();
                },
                item.payload);
            const BoundingBox& b = item.bbox;
            if (!object || !(std::isfinite(b.x) && std::isfinite(b.width)) || b.width <= 0) continue;
            left = std::min(left, b.x);
            right = std::max(right, b.x + b.width);
            if (std::isfinite(b.y) && b.height > 0) top = std::min(top, b.y);
        }
    }
    // The inner min and max let a clip that already reaches past the paper stay that wide. With
    // paper from 0 to 800 and a clip from 100 to 700, an object from -50 to 760 gives a clip from
    // 0 to 760.
    left = std::max(left, std::min(paper.x, clip.x));
    right = std::min(right, std::max(paper.x + paper.width, clip.x + clip.width));
    clip.width = right - left;
    clip.x = left;
    top = std::max(top, std::min(paper.y, clip.y));
    // The height has to grow before clip.y is replaced, or the bottom edge would move: a clip at
    // 120 of height 900 raised to 80 becomes 940 high and still ends at 1020.
    clip.height += clip.y - top;
    clip.y = top;
}

// Ids count from 1 and are first taken as a position in the list; the search by stored id runs
// just for ids beyond its end. With three items, id 2 gives items[1] and id 7 is looked up by
// bin_data_id.
const model::BinDataContent* find_bin(std::span<const model::BinDataContent> items, uint16_t id) {
    if (id == 0) return nullptr;
    if (id - 1u < items.size()) return &items[id - 1];
    for (const auto& b : items)
        if (b.bin_data_id == id) return &b;
    return nullptr;
}

const text::ResolvedBorderFill* border_fill_of(const text::ResolvedStyleSet& styles, uint16_t id) {
    return (id != 0 && id <= styles.border_fills.size()) ? &styles.border_fills[id - 1] : nullptr;
}

// The header or footer control a reference names, or null.
const model::HeaderFooter* resolve_furniture(std::span<const model::HwpParagraph> paras,
                                             const text::HeaderFooterRef& ref, bool header) {
    // The path is followed from a top-level paragraph down through nested tables: table control,
    // then cell, then paragraph in that cell. An index out of range, or a step that finds no
    // table, gives null, and build_furniture then leaves its node empty.
    if (ref.para_index >= paras.size()) return nullptr;
    const model::HwpParagraph* p = &paras[ref.para_index];
    for (const auto& step : ref.cell_path) {
        const auto* t = table_at(*p, step.control_index);
        if (!t || step.cell_index >= t->cells.size()) return nullptr;
        const auto& cell = t->cells[step.cell_index];
        if (step.para_index >= cell.paragraphs.size()) return nullptr;
        p = &cell.paragraphs[step.para_index];
    }
    if (ref.control_index >= p->controls.size()) return nullptr;
    const auto& c = p->controls[ref.control_index];
    if (c.kind() != (header ? model::ControlKind::Header : model::ControlKind::Footer)) return nullptr;
    return c.header_footer();
}

void trace_page_border(const model::PageBorderFill& pbf) {
    const char* v = std::getenv("QUIB_DEBUG_PAGE_BORDER");
    if (!v || !base::is_valid_utf8(v)) return;
    std::string line = fmt::format(
        "PAGE_BORDER: attr=0x{:08x} bit0={} paper_based=true bfid={} spacing(L={},R={},T={},B={})\n", pbf.attr,
        pbf.attr & 1u, pbf.border_fill_id, static_cast<int16_t>(pbf.offset_left), static_cast<int16_t>(pbf.offset_right),
        static_cast<int16_t>(pbf.offset_top), static_cast<int16_t>(pbf.offset_bottom));
    std::fputs(line.c_str(), stderr);
}

// Returns a node for the area even when the page has no header or footer, the reference does not
// resolve or it is suppressed; the node then has nothing inside. The page number is set on the
// engine first, since the layout below runs with that state.
RenderNode build_furniture(LayoutEngine& engine, RenderTree& tree, const PageLayoutInputs& in, bool header,
                           const BoundingBox& area) {
    engine.current_page_number = in.page.page_num;
    RenderNode node = header ? tree.make_node(HeaderNode{}, area) : tree.make_node(FooterNode{}, area);
    const auto& source = header ? in.page.header : in.page.footer;
    if (!engine.suppressed_header_footer.count({in.page.page_index, header}) && source) {
        auto paras = header ? in.header_paragraphs : in.footer_paragraphs;
        if (const auto* hf = resolve_furniture(paras, *source, header)) {
            const double shift = layout_header_footer(engine, tree, node, *hf, in.ctx, area, in.page.page_num);
            if (auto* h = node.as<HeaderNode>()) h->text_shift = shift;
            if (auto* f = node.as<FooterNode>()) f->text_shift = shift;
        }
    }
    for (const auto& child : node.children) node.bbox = union_box(node.bbox, child.bbox);
    clear_cell_clipping(node);
    return node;
}

}  // namespace

// Adds the root's children in this order: background, border lines, what the master page adds,
// page-level objects, header, body, footnotes, a page number set at the top, footer. The body is
// laid out before the header is built but joins the tree after it.
RenderTree layout_page(LayoutEngine& engine, const PageLayoutInputs& in) {
    const text::PageContent& page = in.page;
    const auto& styles = in.ctx.styles;
    const PageGeometry geo = page_geometry(page.areas);
    RenderTree tree = make_page_tree(geo.paper_width, geo.paper_height, page.page_index);
    const BoundingBox paper{0, 0, geo.paper_width, geo.paper_height};

    // Background.
    PageBackgroundNode bg;
    bg.fill_color = 0xFFFFFF;
    const text::ResolvedBorderFill* fill = in.page_border_fill ? border_fill_of(styles, in.page_border_fill->border_fill_id) : nullptr;
    if (fill) {
        bg.fill_color = fill->has_solid ? fill->solid_color : 0xFFFFFFu;
        if (fill->gradient) bg.gradient = gradient_fill_of(*fill->gradient);
        if (fill->image && fill->image->bin_id != 0)
            if (const auto* bin = find_bin(in.ctx.bin_data, fill->image->bin_id))
                if (auto bytes = bin->bin_data_shared_bytes_limited(kPictureByteLimit)) {
                    bg.image = std::move(bytes);
                    bg.image_fill_mode = static_cast<uint8_t>(fill->image->mode);
                }
    }
    // Bits 3 and 4 of attr choose the box that is filled: 0x08 gives 1 and fills the body, 0x10
    // gives 2 and fills the paper. The border lines below do not depend on this.
    const bool body_fill = in.page_border_fill && ((in.page_border_fill->attr >> 3) & 3u) == 1;
    tree.root.children.push_back(tree.make_node(std::move(bg), body_fill ? geo.body : paper));

    // Page border.
    if (fill) {
        const auto& pbf = *in.page_border_fill;
        trace_page_border(pbf);
        // The cast makes the offsets signed: a stored 0xFFFD is -3, which puts the line just
        // outside the paper edge instead of far inside it.
        const double l = engine.px(static_cast<int16_t>(pbf.offset_left));
        const double r = engine.px(static_cast<int16_t>(pbf.offset_right));
        const double t = engine.px(static_cast<int16_t>(pbf.offset_top));
        const double b = engine.px(static_cast<int16_t>(pbf.offset_bottom));
        const double W = geo.paper_width, H = geo.paper_height;
        auto add = [&](const model::BorderLine& line, double x1, double y1, double x2, double y2) {
            for (auto& n : build_border_line_nodes(tree, line, x1, y1, x2, y2)) tree.root.children.push_back(std::move(n));
        };
        // The borders array holds left, right, top and bottom at 0 to 3, while the lines are added
        // top, bottom, left, right. Offsets run inwards from the paper edges, so on a paper 800 px
        // wide a right offset of 20 px puts that line at x = 780.
        add(fill->borders[2], l, t, W - r, t);
        add(fill->borders[3], l, H - b, W - r, H - b);
        add(fill->borders[0], l, t, l, H - b);
        add(fill->borders[1], W - r, t, W - r, H - b);
    }

    // Master page.
    if (!page.page_hide || !page.page_hide->hide_master_page)
        layout_master_page(engine, tree, in.master_page, geo.paper_width, geo.paper_height, geo.body, in.ctx,
                           page.section_index, page.page_num);

    // Body with its columns and separators. The page numbers the body shows
    // (in its paragraphs, cells and text boxes) are this page's.
    engine.current_page_number = page.page_num;
    RenderNode body = tree.make_node(BodyNode{engine.clip_body ? std::optional<BoundingBox>(geo.body) : std::nullopt}, geo.body);
    std::vector<PageLevelObject> objects;
    const double body_bottom = layout_column_items(engine, tree, body, objects, page, in.ctx, geo);
    ColumnSeparator sep{page.areas.separator_type, page.areas.separator_width, page.areas.separator_color};
    for (auto& line : build_column_separators(tree, geo.columns, sep)) body.children.push_back(std::move(line));
    if (page.endnotes && in.endnote_shape)
        body.children.push_back(layout_endnotes(engine, tree, *page.endnotes, in.endnote_refs, in.sections, in.ctx,
                                                geo.body, body_bottom, *in.endnote_shape));

    sort_page_level_objects(objects);
    for (auto& o : objects) {
        hide_if_off_the_paper(o.node, paper);
        tree.root.children.push_back(std::move(o.node));
    }
    // Hiding must come before widen_body_clip, which passes over invisible nodes; the other way
    // round, a spare copy beside the page would stretch the clip to the paper's edge.
    for (RenderNode& column : body.children)
        if (column.is(RenderNodeKind::Column))
            for (RenderNode& item : column.children) hide_if_off_the_paper(item, paper);
    widen_body_clip(body, paper);

    if (!(page.page_hide && page.page_hide->hide_header))
        tree.root.children.push_back(build_furniture(engine, tree, in, true, to_box(page.areas.header_area)));

    tree.root.children.push_back(std::move(body));

    for (RenderNode& notes : layout_page_footnotes(engine, tree, page, in.ctx, geo.body, in.footnote_shape))
        tree.root.children.push_back(std::move(notes));

    // A hidden footer still gets an empty node, because a page number at the bottom is added
    // inside it. A hidden header gets none: a number at the top goes straight into the root.
    RenderNode footer = (page.page_hide && page.page_hide->hide_footer)
                            ? tree.make_node(FooterNode{}, to_box(page.areas.footer_area))
                            : build_furniture(engine, tree, in, false, to_box(page.areas.footer_area));

    if (page.page_number_pos && page.page_number_pos->position != 0 &&
        !(page.page_hide && page.page_hide->hide_page_number)) {
        const auto& pos = *page.page_number_pos;
        // The control's shape is an HWP number-format code, as auto numbers
        // and numbering heads hold it (8 the syllables 가, 나, 다; 13 一, 二, 三).
        std::string number = text::format_hwp_number(page.page_num, pos.format);
        std::string text;
        // The dash goes outermost on both sides and no spaces are added: page 5 with dash '-',
        // prefix '(' and suffix ')' reads -(5)-, and with the dash alone -5-.
        if (pos.prefix_char == 0 && pos.suffix_char == 0 && pos.dash_char == 0) {
            text = number;
        } else {
            if (pos.dash_char) base::append_utf8(text, pos.dash_char);
            if (pos.prefix_char) base::append_utf8(text, pos.prefix_char);
            text += number;
            if (pos.suffix_char) base::append_utf8(text, pos.suffix_char);
            if (pos.dash_char) base::append_utf8(text, pos.dash_char);
        }
        RenderNode line = place_page_number(tree, page.page_num, text, pos.position, to_box(page.areas.header_area),
                                            to_box(page.areas.footer_area));
        if (is_top_page_number_position(pos.position)) tree.root.children.push_back(std::move(line));
        else footer.children.push_back(std::move(line));
    }
    tree.root.children.push_back(std::move(footer));
    return tree;
}

// Reports a page index past the end as an error; by then the engine's display flags have been set,
// but its numbering is untouched. On success the numbering is rebuilt from the start, so counts
// from a page built before do not carry over.
std::expected<RenderTree, PageOutOfRange> build_page_tree(LayoutEngine& engine, const DocumentLayoutInputs& doc,
                                                          uint32_t page_index, bool front_master_pages_on_top) {
    engine.show_transparent_borders = doc.show_transparent_borders;
    engine.clip_body = doc.clip_body;
    engine.show_control_codes = doc.show_control_codes;
    engine.active_field = doc.active_field;

    // Locate the page.
    size_t s = 0, local = 0;
    bool found = false;
    {
        uint64_t sum = 0;
        for (size_t i = 0; i < doc.pagination.size(); ++i) {
            const uint64_t n = doc.pagination[i].pages.size();
            // With sections of 3 and 5 pages, index 4 passes the first section (sum 3) and stops
            // in the second at local page 1. A section without pages can never match.
            if (sum + n > page_index) {
                s = i;
                local = page_index - sum;
                found = true;
                break;
            }
            sum += n;
        }
    }
    if (!found) return std::unexpected(PageOutOfRange{page_index});

    const text::PageContent& page = doc.pagination[s].pages[local];
    static const std::vector<model::HwpParagraph> kNoParagraphs;
    static const std::vector<text::ComposedParagraph> kNoComposed;
    static const std::vector<text::MeasuredTable> kNoTables;
    std::span<const model::HwpParagraph> paragraphs =
        s < doc.sections.size() ? std::span<const model::HwpParagraph>(doc.sections[s].paragraphs) : kNoParagraphs;
    std::span<const text::ComposedParagraph> composed =
        s < doc.composed.size() ? std::span<const text::ComposedParagraph>(doc.composed[s]) : kNoComposed;

    // The page names its own section f, which can differ from s, the section whose page list holds
    // it. Paragraphs and composed lines come from s; tables, note shapes, border, outline
    // numbering and the numbering replay go by f.
    const size_t f = page.section_index;
    const bool f_valid = f < doc.sections.size();
    static const model::NoteShape kNoNoteShape{};
    const model::NoteShape& note_shape = f_valid ? doc.sections[f].section_def.footnote_shape : kNoNoteShape;
    std::optional<model::PageBorderFill> border;
    if (f_valid) border = doc.sections[f].section_def.page_border_fill;
    const uint16_t outline_id = f_valid ? doc.sections[f].section_def.outline_numbering_id : 0;
    std::span<const text::MeasuredTable> tables =
        f < doc.measured_tables.size() ? doc.measured_tables[f] : kNoTables;

    auto master_at = [&](const text::MasterPageRef& ref) -> const model::MasterPage* {
        if (ref.section_index >= doc.sections.size()) return nullptr;
        const auto& list = doc.sections[ref.section_index].section_def.master_pages;
        return ref.master_index < list.size() ? &list[ref.master_index] : nullptr;
    };
    const model::MasterPage* own_master = page.master_page ? master_at(*page.master_page) : nullptr;
    std::vector<const model::MasterPage*> extra_masters;
    for (const auto& ref : page.overlay_master_pages)
        if (const auto* m = master_at(ref)) extra_masters.push_back(m);

    engine.numbering.reset();
    collect_cell_heads(engine, doc.sections, doc.styles);

    // Replay the numbering of every earlier page. Each paragraph counts once,
    // with its own restart request, exactly as live layout counts it.
    {
        std::set<std::pair<size_t, size_t>> seen;
        auto visit_page = [&](size_t sec, const text::PageContent& pc) {
            if (sec >= doc.sections.size()) return;
            const auto& paras = doc.sections[sec].paragraphs;
            const uint16_t sec_outline = doc.sections[sec].section_def.outline_numbering_id;
            for (const auto& col : pc.columns) {
                for (const auto& item : col.items) {
                    const size_t kind = item.value.index();
                    if (kind > 2) continue;  // PartialTable and Shape stand for nothing here
                    const size_t p = item.para_index();
                    // A paragraph that runs over columns or pages can appear as several items, and
                    // only the first may advance the counter: paragraph 12 on pages 2 and 3 counts
                    // once.
                    if (p >= paras.size() || !seen.insert({sec, p}).second) continue;
                    const auto& para = paras[p];
                    const auto* ps = para_style_of(doc.styles, para.para_shape_id);
                    if (!ps) continue;
                    const uint16_t id = numbering_id_for(*ps, sec_outline);
                    if (id == 0) continue;
                    advance_numbering(engine.numbering, id, ps->level, paragraph_numbering_restart(para),
                                      paragraph_numbering_start(para));
                }
            }
        };
        for (size_t sec = 0; sec < f && sec < doc.pagination.size(); ++sec)
            for (const auto& pc : doc.pagination[sec].pages) visit_page(sec, pc);
        if (f < doc.pagination.size()) {
            // Pages of section f before this one (the page's own section when f is s).
            const auto& pages = doc.pagination[f].pages;
            // For local page 3 the replay covers pages 0 to 2, and layout of the page itself goes
            // on from there. When f is not s, the whole page list of f is replayed.
            const size_t before = (f == s) ? local : pages.size();
            for (size_t i = 0; i < before && i < pages.size(); ++i) visit_page(f, pages[i]);
        }
    }

    // A header or footer may be defined in another section than the page's, so its paragraphs come
    // from the section the reference names.
    auto furniture_paras = [&](const std::optional<text::HeaderFooterRef>& ref) -> std::span<const model::HwpParagraph> {
        if (ref && ref->section_index < doc.sections.size()) return doc.sections[ref->section_index].paragraphs;
        return paragraphs;
    };

    if (doc.suppressed_header_footer) engine.suppressed_header_footer = *doc.suppressed_header_footer;
    else engine.suppressed_header_footer.clear();
    uint32_t total = 0;
    for (const auto& r : doc.pagination) total += static_cast<uint32_t>(r.pages.size());
    engine.total_page_count = total;
    engine.document_text.assign(doc.document_text);

    std::span<const text::WrapAroundPara> wrap;
    if (f < doc.pagination.size()) {
        const auto& hidden = doc.pagination[f].hidden_empty_paras;
        engine.pagination_paragraphs = std::unordered_set<size_t>(hidden.begin(), hidden.end());
        wrap = doc.pagination[f].wrap_around_paras;
    }

    SectionContext ctx{paragraphs, composed, tables, wrap, doc.styles, doc.bin_data, f, outline_id};
    if (f < doc.pagination.size()) {
        ctx.lines_before_moved_tables = doc.pagination[f].lines_before_moved_tables;
        ctx.lines_past_square_tables = doc.pagination[f].lines_past_square_tables;
    }
    PageLayoutInputs in{page, ctx, furniture_paras(page.header), furniture_paras(page.footer), note_shape, border,
                        own_master};
    if (f < doc.pagination.size() && f_valid) {
        in.endnote_refs = doc.pagination[f].endnotes;
        in.sections = doc.sections;
        in.endnote_shape = &doc.sections[f].section_def.endnote_shape;
    }
    // The shape is the document's: hold it only while this page is laid out.
    struct NoteShapeScope {
        LayoutEngine& e;
        // The destructor clears both pointers however the function ends, exceptions included, and
        // only after the overlay master pages below have been laid out.
        ~NoteShapeScope() { e.footnote_shape = e.endnote_shape = nullptr; }
    } note_scope{engine};
    engine.footnote_shape = &note_shape;
    engine.endnote_shape = f_valid ? &doc.sections[f].section_def.endnote_shape : nullptr;
    RenderTree tree = layout_page(engine, in);

    const PageGeometry geo = page_geometry(page.areas);
    if (!(page.page_hide && page.page_hide->hide_master_page)) {
        for (const auto* m : extra_masters) {
            // The overlay's nodes are appended first and then rotated to sit just before the first
            // header, body or footer. With background, master page, header, body and footer, a new
            // node at 5 moves to 2 and the next overlay, added at 6, goes to 3, so overlays keep
            // their order.
            const size_t before = tree.root.children.size();
            layout_master_page(engine, tree, m, geo.paper_width, geo.paper_height, geo.body, ctx, f, page.page_num);
            if (tree.root.children.size() == before) continue;
            auto& kids = tree.root.children;
            size_t target = before;
            for (size_t i = 0; i < before; ++i) {
                auto k = kids[i].kind();
                if (k == RenderNodeKind::Header || k == RenderNodeKind::Footer || k == RenderNodeKind::Body) {
                    target = i;
                    break;
                }
            }
            std::rotate(kids.begin() + static_cast<std::ptrdiff_t>(target), kids.begin() + static_cast<std::ptrdiff_t>(before), kids.end());
        }
    }

    if (front_master_pages_on_top) {
        std::vector<const model::MasterPage*> with_paras;
        // Nodes and master pages are paired by order alone, own page first and then overlays.
        // Pages without paragraphs are left out, so this relies on layout_master_page adding one
        // node for a page with paragraphs and none for one without.
        if (own_master && !own_master->paragraphs.empty()) with_paras.push_back(own_master);
        for (const auto* m : extra_masters)
            if (!m->paragraphs.empty()) with_paras.push_back(m);
        std::vector<RenderNode> keep, front;
        size_t next = 0;
        for (auto& child : tree.root.children) {
            if (child.is(RenderNodeKind::MasterPage) && next < with_paras.size()) {
                const bool on_top = with_paras[next++]->page_front;
                (on_top ? front : keep).push_back(std::move(child));
            } else {
                keep.push_back(std::move(child));
            }
        }
        // Front pages go to the end, after the footer, in their own order: background, first
        // master, second master, header, body, footer becomes background, first master, header,
        // body, footer, second master when just the second is a front page.
        for (auto& n : front) keep.push_back(std::move(n));
        tree.root.children = std::move(keep);
    }
    return tree;
}

// Front master pages keep their place here. The engine's overflow records are dropped on success,
// and the layers hold copies of the payloads, so the tree can end with this call.
std::expected<PageLayers, PageOutOfRange> build_page_layers(LayoutEngine& engine, const DocumentLayoutInputs& doc,
                                                            uint32_t page_index) {
    auto tree = build_page_tree(engine, doc, page_index, false);
    if (!tree) return std::unexpected(tree.error());
    engine.overflows.clear();
    return render_tree_to_layers(*tree);
}

}  // namespace drel::layout
