// Drawing-object layout of shapes built from the input bytes: every kind
// (lines and connectors, rectangles, ellipses, arcs, polygons, curves,
// groups nested in groups, pictures, charts and OLE objects), arbitrary
// transforms (NaN and infinite values included), points, fills, strokes and
// text boxes with ordinary or vertical lines, nested shapes and tables. The
// shapes are laid out in a box taken from the input, then the page is
// written as SVG. Border lines of arbitrary types and widths are drawn too.
#include <cstring>
#include <limits>

#include "base/byte_cursor.h"
#include "model/paragraph.h"
#include "renderer/layout/border_rendering/border_rendering.h"
#include "renderer/layout/shape_layout/shape_layout.h"
#include "renderer/svg/svg_renderer.h"
#include "renderer/style_resolver.h"

using namespace drel;

namespace {

// Total objects of one input, so that nesting and lists stay small.
constexpr size_t kObjectBudget = 200;

// Turns input bytes into shapes by mutual recursion: shape calls drawing, drawing calls paragraph
// for a text box, and paragraph calls shape or table again. All methods read through the one
// shared cursor, so the order of the reads is the input format; adding or moving a read makes
// saved inputs build different shapes.
struct Builder {
    base::ByteCursor& c;
    size_t budget = kObjectBudget;

    // Four of the eight choices give ordinary values between -512 and just under 512 in steps of
    // 1/64, so that many transforms stay plausible. The others give NaN, infinity, a huge negative
    // number or any bit pattern of a double.
    double any_double() {
        switch (c.u8() % 8) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return std::numeric_limits<double>::infinity();
            case 2: return -1e300;
            case 3: return c.f64();
            default: return static_cast<double>(c.i16()) / 64.0;
        }
    }
    // The extra selector byte makes one value in four span 32 bits and leaves the rest within 16,
    // so extreme coordinates mix with usual ones.
    int32_t coord() { return c.u8() % 4 == 0 ? c.i32() : c.i16(); }
    // Braces fix the order of the two reads; plain call arguments would leave it to the compiler.
    model::Point point() { return model::Point{coord(), coord()}; }

    model::LineSeg segment() {
        model::LineSeg s;
        // The start can be 7 while a text such as "A" has one character, so segments may begin
        // past the end of their text and need not be in order.
        s.text_start = c.u8() % 8;
        s.vertical_pos = coord();
        s.line_height = c.i16();
        s.text_height = c.i16();
        s.baseline_distance = c.i16();
        s.line_spacing = c.i16();
        s.segment_width = coord();
        return s;
    }

    model::HwpParagraph paragraph(unsigned depth) {
        model::HwpParagraph p;
        // The space after \x15 also ends the escape; a hex digit in its place would be read as
        // part of the same character.
        static constexpr const char* kTexts[] = {"", "A", "가나다", "(x)—…", "1\n2", "\x15 -", "abc def"};
        p.text = kTexts[c.u8() % std::size(kTexts)];
        p.para_shape_id = c.u8() % 3;
        const unsigned segs = c.u8() % 4;
        for (unsigned i = 0; i < segs; ++i) p.line_segs.push_back(segment());
        // Half of the paragraphs get no character shape at all. The ids 0 to 2 match the three
        // character styles made in styles().
        if (c.u8() % 2 == 0) p.char_shapes.push_back(model::CharShapeRef{0, c.u8() % 3u});
        const unsigned controls = c.u8() % 3;
        for (unsigned i = 0; i < controls && budget > 0; ++i) {
            switch (c.u8() % 3) {
                case 0:
                    // shape returns nothing when the budget or the input is used up, in which case
                    // the paragraph just gets no control.
                    if (auto s = shape(depth + 1))
                        p.controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(*s)));
                    break;
                case 1: p.controls.push_back(model::Control::make<model::ControlKind::Table>(table(depth + 1))); break;
                default: {
                    model::Equation eq;
                    // The script is fixed, so only the size, the baseline and the box of the
                    // equation vary with the input.
                    eq.script = "x over y";
                    eq.font_size = static_cast<uint32_t>(c.u16());
                    eq.baseline = c.i16();
                    eq.common.width = c.u32();
                    eq.common.height = c.u32();
                    eq.common.treat_as_char = c.u8() % 2;
                    p.controls.push_back(model::Control::make<model::ControlKind::Equation>(std::move(eq)));
                    break;
                }
            }
        }
        return p;
    }

    model::HwpTable table(unsigned depth) {
        model::HwpTable t;
        t.rows = c.u8() % 5;
        t.cols = c.u8() % 5;
        t.cell_spacing = c.i16();
        t.border_fill_id = c.u8() % 3;
        const unsigned cells = c.u8() % 8;
        for (unsigned i = 0; i < cells && budget > 0; ++i, --budget) {
            model::HwpCell cell;
            // Columns and rows go up to 5 while the table has at most 4 of each, so some cells
            // fall outside it.
            cell.col = c.u8() % 6;
            cell.row = c.u8() % 6;
            cell.col_span = c.u8() % 4;
            cell.row_span = c.u8() % 4;
            cell.width = c.u32();
            cell.height = c.u32();
            cell.border_fill_id = c.u8() % 3;
            // Stops the nesting of tables: each table inside a cell adds 2 to depth, so from a
            // top-level text box the tables have depths 1, 3, 5 and 7, and the cells of the last
            // one stay without paragraphs.
            if (depth < 6) cell.paragraphs.push_back(paragraph(depth + 1));
            t.cells.push_back(std::move(cell));
        }
        return t;
    }

    // Fills in what most drawn shapes have in common. The fill type decides which further bytes
    // are read, so only the data that belongs to the chosen type is set, and type 0 has none.
    void drawing(model::DrawingObjAttr& d, unsigned depth) {
        component(d.component);
        d.line.color = c.u32();
        d.line.width = c.i32();
        d.line.attr = c.u32();
        const uint8_t fill = c.u8() % 4;
        d.fill.fill_type = static_cast<model::FillType>(fill);
        d.fill.alpha = c.u8();
        if (fill == 1) d.fill.solid = model::SolidFill{c.u32(), c.u32(), c.i8()};
        if (fill == 2) {
            model::GradientFill g;
            g.kind = c.i16();
            // The counts of colours and positions are drawn separately, so a gradient may have
            // four colours and no positions, or the reverse.
            const unsigned n = c.u8() % 5;
            for (unsigned i = 0; i < n; ++i) g.colors.push_back(c.u32());
            const unsigned m = c.u8() % 5;
            for (unsigned i = 0; i < m; ++i) g.positions.push_back(c.i32());
            d.fill.gradient = std::move(g);
        }
        if (fill == 3) d.fill.image = model::ImageFill{c.u16(), c.i8(), c.i8(), c.u8(), model::ImageFillMode::TileAll};
        d.shadow.kind = c.u8() % 3;
        d.shadow.offset_x = c.i32();
        d.shadow.offset_y = c.i32();
        // The byte is read before depth is tested, so the decision takes one byte at every level.
        // A text box passes its own depth to its paragraphs and a shape inside them gets one more,
        // so shapes nested this way have text boxes at depths 0 to 7 only.
        if (c.u8() % 2 == 0 && depth < 8) {
            model::DrawText tb;
            tb.list_attr = c.u32();
            // Derived from list_attr instead of being read from the input, so that the two fields
            // agree.
            tb.vert_align = model::draw_text_vert_align(tb.list_attr);
            tb.margins = {c.i16(), c.i16(), c.i16(), c.i16()};
            const unsigned paras = 1 + c.u8() % 3;
            for (unsigned i = 0; i < paras && budget > 0; ++i) tb.paragraphs.push_back(paragraph(depth));
            // The shape that owns this box may have used the last of the budget, in which case the
            // loop above adds nothing; this keeps at least one paragraph in each text box.
            if (tb.paragraphs.empty()) tb.paragraphs.push_back(model::HwpParagraph::new_empty());
            d.text_box = std::move(tb);
        }
    }

    void component(model::ShapeComponent& k) {
        // The original size can be zero while the current size is not, so a scale computed from
        // the two may not be finite.
        k.org_width = c.u8() % 4 == 0 ? c.u32() : c.u16();
        k.org_height = c.u8() % 4 == 0 ? c.u32() : c.u16();
        k.cur_width = c.u16();
        k.cur_height = c.u16();
        k.rotation = c.i16();
        k.horz_flip = c.u8() % 2;
        k.vert_flip = c.u8() % 2;
        // Without a matrix the component keeps its default one. With it, each of the six entries
        // may be NaN or infinite on its own.
        if (c.u8() % 2 == 0) k.matrix = model::Matrix{any_double(), any_double(), any_double(),
                                                      any_double(), any_double(), any_double()};
    }

    void common(model::CommonObjAttr& o) {
        o.treat_as_char = c.u8() % 2;
        o.width = c.u32();
        o.height = c.u32();
        o.horizontal_offset = c.i32();
        o.vertical_offset = c.i32();
    }

    // Makes one object of any kind, or nothing once the budget or the input is spent. The budget
    // is tested before it is lowered because it is unsigned and would wrap below zero.
    std::optional<model::ShapeObject> shape(unsigned depth) {
        if (budget == 0 || c.remaining() == 0) return std::nullopt;
        --budget;
        // Used by the kinds that hold common and drawing and need no box around them. The callers
        // read their own fields first, so the shared fields come last in the input, whereas
        // groups, pictures, charts and OLE objects read common first.
        auto with = [&](auto s) {
            common(s.common);
            drawing(s.drawing, depth);
            return model::ShapeObject{std::move(s)};
        };
        switch (c.u8() % 10) {
            case 0: {
                model::LineShape l;
                l.start = point();
                l.end = point();
                if (c.u8() % 2 == 0) {
                    model::Connector k;
                    // The kind and the number of control points are independent, so a connector of
                    // any kind may have none.
                    k.kind = c.u8() % 10;
                    const unsigned n = c.u8() % 8;
                    for (unsigned i = 0; i < n; ++i) k.control_points.push_back({coord(), coord(), c.u16()});
                    l.connector = std::move(k);
                }
                return with(std::move(l));
            }
            case 1: {
                model::RectangleShape r;
                r.round_ratio = c.u8();
                return with(std::move(r));
            }
            case 2: return with(model::EllipseShape{});
            case 3: {
                model::ArcShape a;
                a.arc_type = c.u8() % 4;
                a.center = point();
                a.axis1 = point();
                a.axis2 = point();
                return with(std::move(a));
            }
            case 4: {
                model::PolygonShape p;
                // From 0 to 11 points, which includes polygons too short to enclose an area.
                const unsigned n = c.u8() % 12;
                for (unsigned i = 0; i < n; ++i) p.points.push_back(point());
                return with(std::move(p));
            }
            case 5: {
                model::CurveShape k;
                const unsigned n = c.u8() % 12;
                for (unsigned i = 0; i < n; ++i) k.points.push_back(point());
                // The number of segment types does not follow the number of points, so either list
                // can be the longer one.
                const unsigned m = c.u8() % 12;
                for (unsigned i = 0; i < m; ++i) k.segment_types.push_back(c.u8() % 3);
                return with(std::move(k));
            }
            case 6: {
                // A group has no line, fill or text box here, only a component, and its members
                // may be groups in turn.
                model::GroupShape g;
                common(g.common);
                component(g.component);
                const unsigned n = c.u8() % 5;
                // Groups go deeper than the layout's nesting bound when the input asks.
                for (unsigned i = 0; i < n && depth < 40; ++i)
                    if (auto m = shape(depth + 1)) g.children.push_back(std::move(*m));
                return model::ShapeObject{std::move(g)};
            }
            case 7: {
                model::Picture p;
                common(p.common);
                component(p.component);
                // Ids 1 and 2 exist in the entry point's data list and 0 does not. Id 2 is tagged
                // as a chart, so a picture can also refer to data of the wrong kind.
                p.bin_data_id = c.u8() % 3;
                p.crop = {c.i32(), c.i32(), c.i32(), c.i32()};
                return model::ShapeObject{model::Box<model::Picture>(std::move(p))};
            }
            case 8: {
                model::ChartShape k;
                common(k.common);
                drawing(k.drawing, depth);
                return model::ShapeObject{model::Box<model::ChartShape>(std::move(k))};
            }
            default: {
                model::OleShape o;
                common(o.common);
                drawing(o.drawing, depth);
                o.bin_data_id = c.u8() % 3;
                return model::ShapeObject{model::Box<model::OleShape>(std::move(o))};
            }
        }
    }
};

// The position in each list is the id that paragraphs use, so there must be at least three
// character and three paragraph styles. The sizes include zero and a very large one. There is a
// single border fill, while tables and cells ask for ids up to 2, so some ids have no entry.
text::ResolvedStyleSet styles() {
    text::ResolvedStyleSet s;
    for (double size : {12.0, 0.0, 300.0}) {
        text::ResolvedCharStyle cs;
        cs.font_size = size;
        s.char_styles.push_back(cs);
    }
    for (uint8_t align : {1, 3, 2}) {
        text::ResolvedParaStyle ps;
        ps.alignment = align;
        s.para_styles.push_back(ps);
    }
    text::ResolvedBorderFill bf;
    bf.borders[0].line_type = 8;
    bf.borders[2].line_type = 11;
    bf.has_solid = true;
    s.border_fills.push_back(bf);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::ByteCursor c(std::span<const uint8_t>(data, size));
    const text::ResolvedStyleSet style_set = styles();
    // The first item is only four bytes long, so a picture that uses it has a known format but no
    // complete image.
    std::vector<model::BinDataContent> bins;
    bins.push_back(model::BinDataContent::in_memory(1, std::vector<uint8_t>{0x89, 'P', 'N', 'G'}, "png"));
    bins.push_back(model::BinDataContent::in_memory(2, std::vector<uint8_t>(64, 0xD0), "ooxml_chart"));

    // The border drawing, every shape and the final page share this engine or the tree below, so
    // the bytes for them are taken before any shape is built.
    layout::LayoutEngine engine = layout::create_layout_engine(c.u8() % 2 ? 96 : 300);
    engine.show_transparent_borders = c.u8() % 2;
    engine.current_page_number = c.u8();
    layout::RenderTree tree = layout::make_page_tree(800, 1000, 0);

    // Border lines of every type and width, then a table edge grid.
    const model::BorderLine line{static_cast<uint8_t>(c.u8() % 20), c.u8(), c.u32()};
    (void)shape::build_border_line_nodes(tree, line, 0, 0, c.i16(), c.i16());
    const size_t rows = c.u8() % 6, cols = c.u8() % 6;
    auto rce = shape::make_row_edges(rows, cols), cce = shape::make_column_edges(rows, cols);
    // Cells are placed at rows and columns up to 7 with spans up to 3, while the edge grid has at
    // most 5 by 5 cells, so borders are also recorded outside it.
    for (unsigned i = c.u8() % 8; i > 0; --i)
        shape::record_cell_borders(rce, cce, c.u8() % 8, c.u8() % 8, c.u8() % 4, c.u8() % 4, {line, line, line, line});
    std::vector<double> widths(cols, 20.0);
    // The spacing may be negative, and there may be no columns at all; the border nodes are built
    // only if positions come back.
    if (auto rcp = shape::compute_row_column_positions(widths, cols, rows, c.i8())) {
        // There is one more boundary than there are rows: 3 rows give 0, 10, 20 and 30.
        std::vector<double> ys(rows + 1);
        for (size_t i = 0; i < ys.size(); ++i) ys[i] = 10.0 * static_cast<double>(i);
        (void)shape::build_table_border_nodes(tree, rce, cce, *rcp, ys, 5, 5);
        (void)shape::build_transparent_border_nodes(tree, rce, cce, *rcp, ys, 5, 5);
    }

    // Created after the border bytes have been read, and holding the same cursor, so shapes start
    // where those bytes end.
    Builder b{c};
    shape::ShapeContext ctx{engine, tree, style_set, bins, 0, 0, 0};
    // The origin may be NaN or infinite, while width and height are always finite, from 0 to
    // 65535.
    const layout::BoundingBox box{b.any_double(), b.any_double(), static_cast<double>(c.u16()),
                                  static_cast<double>(c.u16())};
    // Each shape starts again at depth 0 but draws on the same budget, so one deeply nested shape
    // leaves less for those after it. All of them are laid out in the same box under the same
    // root.
    while (c.remaining() > 0 && b.budget > 0) {
        auto s = b.shape(0);
        if (!s) break;
        shape::layout_shape_object(ctx, tree.root, *s, box, shape::ShapeSource{}, {});
    }

    // Written once after all shapes are laid out, so the renderer also meets the nodes that came
    // from extreme coordinates. The page has the same 800 by 1000 size as the tree, and its nodes
    // go between the begin and end calls.
    render::SvgRenderer r = render::create_svg_renderer();
    render::begin_page_svg(r, 800, 1000);
    render::write_svg_node(r, tree.root);
    render::end_page_svg(r);
    return 0;
}
