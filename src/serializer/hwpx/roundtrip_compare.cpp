/*
 * Walks two document models side by side, expected and actual, and lists where selected properties
 * differ. Items are paired by position up to the shorter list, and the walk goes down through
 * table cells, text boxes, captions, notes, field memos and grouped shapes. Each level down
 * extends a path string, while the section and paragraph numbers stay those of the top-level
 * paragraph. DocumentWalk gathers the general differences and LineSegWalk the line segment ones,
 * which compare_roundtrip_documents appends last in the same record type. fmt_ir_difference turns
 * a record into text. An empty result means only that the compared properties agree.
 */
#include "serializer/hwpx/roundtrip_compare.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "base/utf.h"
#include "model/model.h"

namespace drel::serializer::hwpx {

using model::Control;
using model::ControlKind;
using model::HwpParagraph;

// Appends the text to sink without a line break and leaves what is already there. The kind decides
// which fields of d are read: the two counts, the expected and actual texts, or the ready-made
// detail. A record must therefore be filled to match its kind.
void fmt_ir_difference(const IrDifference& d, std::string& sink) {
    auto out = std::back_inserter(sink);
    using K = IrDifferenceKind;
    auto count = [&](std::string_view name) {
        fmt::format_to(out, "{} count: expected={} actual={}", name, d.expected_count, d.actual_count);
    };
    // The path is glued to the paragraph number without a space and is empty for a top-level
    // paragraph. A nested one reads like "section[0] paragraph[3]/ctrl[1]tbl.cell[0].p[2]
    // controls: ".
    auto at = [&](std::string_view what) {
        fmt::format_to(out, "section[{}] paragraph[{}]{} {}: ", d.section, d.paragraph, d.path, what);
    };
    auto pair = [&](std::string_view what) {
        at(what);
        fmt::format_to(out, "expected={} actual={}", d.expected, d.actual);
    };
    // Mixing sink += with the inserter keeps the order, because a back inserter holds only a
    // pointer to the string and no position in it.
    auto detail = [&](std::string_view what) {
        at(what);
        sink += d.detail;
    };
    // There is no default, so a compiler that checks enum switches can point out a kind added
    // later. A kind without a case would append nothing.
    switch (d.kind) {
        case K::SectionCount: count("section"); return;
        // Unlike the document-wide counts, this one names its section, since each section is
        // counted by itself.
        case K::ParagraphCount:
            fmt::format_to(out, "section[{}] paragraph count: expected={} actual={}", d.section, d.expected_count,
                           d.actual_count);
            return;
        case K::CharShapeCount: count("char_shapes"); return;
        case K::ParaShapeCount: count("para_shapes"); return;
        case K::BorderFillCount: count("border_fills"); return;
        case K::TabDefCount: count("tab_defs"); return;
        case K::NumberingCount: count("numberings"); return;
        case K::StyleCount: count("styles"); return;
        case K::BinDataContentCount: count("bin_data_content"); return;
        case K::CharShapeRuns: pair("char_shapes"); return;
        case K::ControlKinds: pair("controls"); return;
        case K::LineSegs: detail("linesegs"); return;
        case K::PageDefFields: fmt::format_to(out, "section[{}] page_def: {}", d.section, d.detail); return;
        case K::Visibility: fmt::format_to(out, "section[{}] visibility: {}", d.section, d.detail); return;
        // Table captions and other captions keep separate kinds for callers that filter, but print
        // under the same label.
        case K::TableCaption:
        case K::ObjectCaption: detail("caption"); return;
        case K::ObjectComment: detail("comment"); return;
        case K::FieldContent: detail("field"); return;
        case K::PictureSize: detail("pic_size"); return;
        case K::TablePageBreakMode: detail("tbl page_break"); return;
        case K::HoldAnchor: detail("holdAnchorAndSO"); return;
        case K::FlowWithText: detail("flowWithText"); return;
        case K::AllowOverlap: detail("allowOverlap"); return;
    }
}

std::string fmt_ir_difference(const IrDifference& d) {
    std::string s;
    fmt_ir_difference(d, s);
    return s;
}

namespace {

// ---- value texts ---------------------------------------------------------------

std::string_view name_of(model::BindingType v) {
    switch (v) {
        case model::BindingType::SingleSided: return "SingleSided";
        case model::BindingType::DuplexSided: return "DuplexSided";
        case model::BindingType::TopFlip: return "TopFlip";
    }
    // Reached only by a value outside the named enumerators, since each of those returns above.
    // The two functions below end in a fallback for the same reason.
    return "SingleSided";
}
std::string_view name_of(model::CaptionDirection v) {
    switch (v) {
        case model::CaptionDirection::Left: return "Left";
        case model::CaptionDirection::Right: return "Right";
        case model::CaptionDirection::Top: return "Top";
        case model::CaptionDirection::Bottom: return "Bottom";
    }
    return "Bottom";
}
std::string_view name_of(model::TablePageBreak v) {
    switch (v) {
        case model::TablePageBreak::None: return "None";
        case model::TablePageBreak::CellBreak: return "CellBreak";
        case model::TablePageBreak::RowBreak: return "RowBreak";
    }
    return "None";
}

// This plain overload is chosen for bool ahead of the integral template.
std::string value_text(bool v) { return v ? "true" : "false"; }
// A new kind of field needs its own overload. A floating-point value would fail the constraint,
// convert to bool and print as true or false. Enums are not integral types either, hence the three
// overloads below.
template <class T>
    requires std::is_integral_v<T>
std::string value_text(T v) {
    return fmt::format("{}", v);
}
std::string value_text(model::BindingType v) { return std::string(name_of(v)); }
std::string value_text(model::CaptionDirection v) { return std::string(name_of(v)); }
std::string value_text(model::TablePageBreak v) { return std::string(name_of(v)); }

// Marks a present text with Some(...), so that an absent text and an empty one can be told apart
// in the report.
std::string optional_text(const std::optional<std::string>& v) {
    return v ? "Some(" + base::debug_quoted(*v) + ")" : "None";
}

// "name: expected=x actual=y" appended to `messages` when the values differ.
template <class T>
void compare_value(std::vector<std::string>& messages, std::string_view name, const T& e, const T& a) {
    // Equal values add nothing, so an empty message list afterwards means that no compared field
    // differed. Callers rely on this to decide whether to make a record at all.
    if (e == a) return;
    messages.push_back(fmt::format("{}: expected={} actual={}", name, value_text(e), value_text(a)));
}

// Two parts give "a; b", and an empty list gives an empty string. The separator depends on the
// text so far being non-empty, which holds because compare_value never adds an empty part.
std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) {
        if (!s.empty()) s += "; ";
        s += p;
    }
    return s;
}

// Runs starting at 0 and 12 with shape ids 5 and 7 give "[(0,5),(12,7)]"; a paragraph without runs
// gives "[]".
std::string runs_text(const HwpParagraph& p) {
    std::string s = "[";
    bool first = true;
    for (const auto& r : p.char_shapes) {
        if (!first) s.push_back(',');
        first = false;
        fmt::format_to(std::back_inserter(s), "({},{})", r.start, r.char_shape_id);
    }
    s.push_back(']');
    return s;
}

// Writes the four points in index order, two to a bracket: [x0, y0, x1, y1]/[x2, y2, x3, y3].
std::string image_rect_text(const model::Picture& pic) {
    const auto& r = pic.image_rect;
    return fmt::format("[{}, {}, {}, {}]/[{}, {}, {}, {}]", r[0].x, r[0].y, r[1].x, r[1].y, r[2].x, r[2].y, r[3].x,
                       r[3].y);
}

// ---- control pairing --------------------------------------------------------------

// The kind name of a comparable control, empty for the controls the
// comparison leaves out.
std::string_view comparable_kind_name(const Control& c) {
    // The name is both filter and comparison key. Each compared kind has a name of its own, so
    // equal names mean equal kinds; two kinds sharing a name would hide a swap between them.
    switch (c.kind()) {
        case ControlKind::Table: return "tbl";
        case ControlKind::Shape: return "shape";
        case ControlKind::Picture: return "pic";
        case ControlKind::Header: return "header";
        case ControlKind::Footer: return "footer";
        case ControlKind::Footnote: return "fn";
        case ControlKind::Endnote: return "en";
        case ControlKind::AutoNumber: return "autoNum";
        case ControlKind::NewNumber: return "newNum";
        case ControlKind::PageNumberPos: return "pageNumPos";
        case ControlKind::Dutmal: return "ruby";
        case ControlKind::CharOverlap: return "charOverlap";
        case ControlKind::PageHide: return "pageHide";
        case ControlKind::Equation: return "eq";
        case ControlKind::Field: return "field";
        case ControlKind::FormObject: return "form";
        // Controls of these kinds do not enter the kind lists, so their number and order do not
        // affect the ControlKinds result. They still take up a position in the full control list.
        case ControlKind::SectionDef:
        case ControlKind::ColumnDef:
        case ControlKind::Bookmark:
        case ControlKind::Hyperlink:
        case ControlKind::HiddenComment:
        case ControlKind::Unknown: return {};
    }
    return {};
}

// Indexes (in the full control list) of the comparable controls.
std::vector<size_t> comparable_controls(const HwpParagraph& p) {
    // Keeps positions rather than names, so the caller can look the controls up again. SectionDef,
    // Table, Bookmark, Picture give 1 and 3.
    std::vector<size_t> out;
    for (size_t k = 0; k < p.controls.size(); ++k)
        if (!comparable_kind_name(p.controls[k]).empty()) out.push_back(k);
    return out;
}

// The indexes must come from comparable_controls for the same paragraph. Positions 1 and 3 holding
// a table and a picture give "[tbl,pic]".
std::string kinds_text(const HwpParagraph& p, const std::vector<size_t>& indexes) {
    std::string s = "[";
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (i) s.push_back(',');
        s += comparable_kind_name(p.controls[indexes[i]]);
    }
    s.push_back(']');
    return s;
}

// Calls f(k, expected control, actual control) for each index k of both
// control lists (every control counts) where the two controls are of the
// same kind. A control missing on one side shifts the pairs after it; the
// kind lists report it.
template <class F>
void for_each_control_pair(const HwpParagraph& e, const HwpParagraph& a, F&& f) {
    const size_t n = std::min(e.controls.size(), a.controls.size());
    for (size_t k = 0; k < n; ++k) {
        const Control& ce = e.controls[k];
        const Control& ca = a.controls[k];
        // The control methods of both walkers switch on the expected control's kind alone and then
        // dereference the matching accessor on both sides. This test is what makes that valid for
        // the actual control.
        if (ce.kind() == ca.kind()) f(k, ce, ca);
    }
}

template <class F>
void for_each_paragraph_pair(const std::vector<HwpParagraph>& e, const std::vector<HwpParagraph>& a, F&& f) {
    // Paragraphs past the end of the shorter list are not visited. For captions and field memos,
    // DocumentWalk reports the differing count separately.
    const size_t n = std::min(e.size(), a.size());
    for (size_t q = 0; q < n; ++q) f(q, e[q], a[q]);
}

// Null when the shape has no drawing attributes or they hold no text box. Otherwise the pointer
// leads into the shape itself and lasts only as long as that text box does.
const std::vector<HwpParagraph>* text_box_paragraphs(const model::ShapeObject& s) {
    const model::DrawingObjAttr* d = s.drawing();
    return d && d->text_box ? &d->text_box->paragraphs : nullptr;
}

// Null for a shape that is not a group, which ends the descent. A group without children gives a
// pointer to an empty list instead.
const std::vector<model::ShapeObject>* group_children(const model::ShapeObject& s) {
    const auto* g = s.get_if<model::GroupShape>();
    return g ? &g->children : nullptr;
}

// ---- line segments ---------------------------------------------------------------

class LineSegWalk {
public:
    // Records pile up here in walk order, an outer paragraph's own segments before those nested in
    // its controls. The caller moves the list out once the walk is over.
    std::vector<LineSegDiff> out;

    // Compares the paragraph's own segments first, then goes into its controls. The numbers s and
    // p are passed down unchanged, so a paragraph in a table cell is reported under the top-level
    // paragraph that holds the table, and only path tells them apart.
    void paragraph(size_t s, size_t p, const std::string& path, const HwpParagraph& e, const HwpParagraph& a) {
        if (e.line_segs.size() != a.line_segs.size()) {
            LineSegDiff d;
            d.path = path;
            d.section = s;
            d.paragraph = p;
            d.is_count = true;
            d.expected = int64_t(e.line_segs.size());
            d.actual = int64_t(a.line_segs.size());
            out.push_back(std::move(d));
        }
        // A differing count does not stop the comparison. With 3 expected and 2 actual segments
        // there is one count record, plus field records for the first two pairs where they differ.
        const size_t n = std::min(e.line_segs.size(), a.line_segs.size());
        for (size_t i = 0; i < n; ++i) segment(s, p, path, i, e.line_segs[i], a.line_segs[i]);
        for_each_control_pair(e, a, [&](size_t k, const Control& ce, const Control& ca) {
            control(s, p, path, k, ce, ca);
        });
    }

    // Goes into a text box, caption or group only when both shapes have one. Children are paired
    // by position and handled by this same method, so groups inside groups work: the second
    // child's text box gives a path like "/ctrl[0]shape.child[1].tb.p[0]".
    void shape(size_t s, size_t p, const std::string& path, const model::ShapeObject& e, const model::ShapeObject& a) {
        const auto* etb = text_box_paragraphs(e);
        const auto* atb = text_box_paragraphs(a);
        if (etb && atb) list(s, p, path + ".tb", *etb, *atb);
        const model::Caption* ec = e.caption();
        const model::Caption* ac = a.caption();
        if (ec && ac) list(s, p, path + ".caption", ec->paragraphs, ac->paragraphs);
        const auto* eg = group_children(e);
        const auto* ag = group_children(a);
        if (eg && ag) {
            const size_t n = std::min(eg->size(), ag->size());
            for (size_t c = 0; c < n; ++c) shape(s, p, path + fmt::format(".child[{}]", c), (*eg)[c], (*ag)[c]);
        }
    }

private:
    void segment(size_t s, size_t p, const std::string& path, size_t line, const model::LineSeg& e,
                 const model::LineSeg& a) {
        // Slot f must mean the same field in this array, in the one below and in
        // kLineSegFieldNames. Adding or moving a field means changing all three together. Widening
        // to int64_t lets fields of different types share one loop.
        const int64_t ev[] = {int64_t(e.text_start),   e.vertical_pos,  e.line_height,
                              e.text_height,           e.baseline_distance, e.line_spacing,
                              e.column_start,          e.segment_width, int64_t(e.tag)};
        const int64_t av[] = {int64_t(a.text_start),   a.vertical_pos,  a.line_height,
                              a.text_height,           a.baseline_distance, a.line_spacing,
                              a.column_start,          a.segment_width, int64_t(a.tag)};
        // Each differing field gets its own record, so a segment with a changed height and a
        // changed width yields two.
        for (size_t f = 0; f < std::size(ev); ++f) {
            if (ev[f] == av[f]) continue;
            LineSegDiff d;
            d.path = path;
            d.section = s;
            d.paragraph = p;
            d.line = line;
            d.field_name = kLineSegFieldNames[f];
            d.expected = ev[f];
            d.actual = av[f];
            out.push_back(std::move(d));
        }
    }

    // Closes the recursion: paragraph leads to control, control to list, and list back to
    // paragraph. The depth follows the nesting of the document. Only the path grows, by ".p[q]" at
    // each step.
    void list(size_t s, size_t p, const std::string& prefix, const std::vector<HwpParagraph>& e,
              const std::vector<HwpParagraph>& a) {
        for_each_paragraph_pair(e, a, [&](size_t q, const HwpParagraph& pe, const HwpParagraph& pa) {
            paragraph(s, p, prefix + fmt::format(".p[{}]", q), pe, pa);
        });
    }

    // Handles the kinds whose paragraphs are walked here. k is the position in the full control
    // list, not among the comparable controls, so the numbers in a path may skip values.
    void control(size_t s, size_t p, const std::string& path, size_t k, const Control& ce, const Control& ca) {
        switch (ce.kind()) {
            case ControlKind::Table: {
                const auto& te = *ce.table();
                const auto& ta = *ca.table();
                const std::string at = path + fmt::format("/ctrl[{}]tbl", k);
                // Cells are paired by their place in the cell list, not by row and column, so an
                // extra cell early in one table shifts the pairs after it.
                const size_t cells = std::min(te.cells.size(), ta.cells.size());
                for (size_t c = 0; c < cells; ++c)
                    list(s, p, at + fmt::format(".cell[{}]", c), te.cells[c].paragraphs, ta.cells[c].paragraphs);
                if (te.caption && ta.caption) list(s, p, at + ".caption", te.caption->paragraphs, ta.caption->paragraphs);
                return;
            }
            case ControlKind::Shape: shape(s, p, path + fmt::format("/ctrl[{}]shape", k), *ce.shape(), *ca.shape()); return;
            case ControlKind::Picture: {
                const auto& pe = *ce.picture();
                const auto& pa = *ca.picture();
                // With a caption on one side only there is nothing to pair; compare_captions in
                // DocumentWalk reports that case.
                if (pe.caption && pa.caption)
                    list(s, p, path + fmt::format("/ctrl[{}]pic.caption", k), pe.caption->paragraphs,
                         pa.caption->paragraphs);
                return;
            }
            case ControlKind::Footnote:
            case ControlKind::Endnote:
                list(s, p, path + fmt::format("/ctrl[{}]{}", k, ce.kind() == ControlKind::Footnote ? "fn" : "en"),
                     ce.note()->paragraphs, ca.note()->paragraphs);
                return;
            case ControlKind::Field:
                list(s, p, path + fmt::format("/ctrl[{}]field.memo", k), ce.field()->memo_paragraphs,
                     ca.field()->memo_paragraphs);
                return;
            // Other kinds are not entered, headers and footers among them.
            default: return;
        }
    }
};

// ---- document comparison ---------------------------------------------------------

class DocumentWalk {
public:
    // Holds the walk's records and also those that compare_roundtrip_documents adds by itself, so
    // that both end up in one ordered list.
    std::vector<IrDifference> out;

    void paragraph(size_t s, size_t p, const std::string& path, const HwpParagraph& e, const HwpParagraph& a) {
        // The form of std::equal with four iterators also checks the lengths, so a missing or
        // extra run counts as a difference. Shape ids are compared as numbers; the shapes they
        // refer to are not looked up.
        if (!std::equal(e.char_shapes.begin(), e.char_shapes.end(), a.char_shapes.begin(), a.char_shapes.end()))
            push_pair(IrDifferenceKind::CharShapeRuns, s, p, path, runs_text(e), runs_text(a));
        const auto ek = comparable_controls(e);
        const auto ak = comparable_controls(a);
        // Equal sizes are required before the loop starts, which keeps ak[j] in range. The loop
        // then stops at the first kind that does not match.
        bool same_kinds = ek.size() == ak.size();
        for (size_t j = 0; same_kinds && j < ek.size(); ++j)
            same_kinds = comparable_kind_name(e.controls[ek[j]]) == comparable_kind_name(a.controls[ak[j]]);
        if (!same_kinds) push_pair(IrDifferenceKind::ControlKinds, s, p, path, kinds_text(e, ek), kinds_text(a, ak));
        // Runs even when the kind lists differ, because controls that still share position and
        // kind can be compared in detail.
        for_each_control_pair(e, a, [&](size_t k, const Control& ce, const Control& ca) {
            control(s, p, path, k, ce, ca);
        });
    }

private:
    // For the kinds that the formatter prints from the expected and actual texts, which here are
    // CharShapeRuns and ControlKinds. A record made with push_detail leaves those two fields
    // unset.
    void push_pair(IrDifferenceKind kind, size_t s, size_t p, const std::string& path, std::string expected,
                   std::string actual) {
        IrDifference d;
        d.kind = kind;
        d.section = s;
        d.paragraph = p;
        d.path = path;
        d.expected = std::move(expected);
        d.actual = std::move(actual);
        out.push_back(std::move(d));
    }

    // For the kinds whose formatter case prints only the detail text. The caller must put both
    // values into that text, as the expected and actual fields stay unset.
    void push_detail(IrDifferenceKind kind, size_t s, size_t p, std::string path, std::string detail) {
        IrDifference d;
        d.kind = kind;
        d.section = s;
        d.paragraph = p;
        d.path = std::move(path);
        d.detail = std::move(detail);
        out.push_back(std::move(d));
    }

    // T needs operator== and a value_text overload. A page break of None against RowBreak gives
    // the detail "expected=None actual=RowBreak".
    template <class T>
    void push_if_differs(IrDifferenceKind kind, size_t s, size_t p, const std::string& path, const T& e, const T& a) {
        if (e == a) return;
        push_detail(kind, s, p, path, fmt::format("expected={} actual={}", value_text(e), value_text(a)));
    }

    void push_comment(size_t s, size_t p, const std::string& path, const std::string& e, const std::string& a) {
        if (e == a) return;
        push_detail(IrDifferenceKind::ObjectComment, s, p, path,
                    fmt::format("expected={} actual={}", base::debug_quoted(e), base::debug_quoted(a)));
    }

    void list(size_t s, size_t p, const std::string& prefix, const std::vector<HwpParagraph>& e,
              const std::vector<HwpParagraph>& a) {
        for_each_paragraph_pair(e, a, [&](size_t q, const HwpParagraph& pe, const HwpParagraph& pa) {
            paragraph(s, p, prefix + fmt::format(".p[{}]", q), pe, pa);
        });
    }

    // Tables and pictures keep the caption in an optional, while shapes hand out a pointer. This
    // overload turns the first form into the second without copying the caption.
    static std::optional<std::string> compare_captions(const std::optional<model::Caption>& e,
                                                       const std::optional<model::Caption>& a) {
        return compare_captions(e ? &*e : nullptr, a ? &*a : nullptr);
    }
    // Returns nothing when the captions agree or both are absent. A caption on one side only is
    // described as "synthetic" (actual only) or "missing" (expected only), and its fields are not
    // listed.
    static std::optional<std::string> compare_captions(const model::Caption* e, const model::Caption* a) {
        if (!e && !a) return std::nullopt;
        if (!e) return "synthetic: expected=None actual=Some";
        if (!a) return "missing: expected=Some actual=None";
        // Differing fields are collected into one text: widths 100 and 120 with gaps 0 and 5 give
        // "width: expected=100 actual=120; gap: expected=0 actual=5". Only the number of
        // paragraphs is compared here; the callers walk their contents.
        std::vector<std::string> m;
        compare_value(m, "side", e->direction, a->direction);
        compare_value(m, "fullSz", e->include_margin, a->include_margin);
        compare_value(m, "width", e->width, a->width);
        compare_value(m, "gap", e->gap, a->gap);
        compare_value(m, "lastWidth", e->max_width, a->max_width);
        compare_value(m, "paragraphs", e->paragraphs.size(), a->paragraphs.size());
        if (m.empty()) return std::nullopt;
        return join(m);
    }

    void shape(size_t s, size_t p, const std::string& path, const model::ShapeObject& e, const model::ShapeObject& a) {
        const auto* etb = text_box_paragraphs(e);
        const auto* atb = text_box_paragraphs(a);
        if (etb && atb) list(s, p, path + ".tb", *etb, *atb);
        const model::Caption* ec = e.caption();
        const model::Caption* ac = a.caption();
        // Called even when a caption is absent, since a one-sided caption is itself a difference.
        // The walk into the caption's paragraphs on the next line needs both.
        if (auto t = compare_captions(ec, ac)) push_detail(IrDifferenceKind::ObjectCaption, s, p, path + ".caption", *t);
        if (ec && ac) list(s, p, path + ".caption", ec->paragraphs, ac->paragraphs);
        push_comment(s, p, path, e.common().description, a.common().description);
        const auto* eg = group_children(e);
        const auto* ag = group_children(a);
        // Each child pair goes through the whole of this method again, so a child's comment and
        // caption are reported under its own ".child[c]" path.
        if (eg && ag) {
            const size_t n = std::min(eg->size(), ag->size());
            for (size_t c = 0; c < n; ++c) shape(s, p, path + fmt::format(".child[{}]", c), (*eg)[c], (*ag)[c]);
        }
    }

    // Compares the properties of each object kind and then goes into its paragraphs. Both controls
    // must be of the same kind, which for_each_control_pair ensures. The path pieces match those
    // of LineSegWalk for tables, shapes and notes, so the two sets of records can be read
    // together.
    void control(size_t s, size_t p, const std::string& path, size_t k, const Control& ce, const Control& ca) {
        using K = IrDifferenceKind;
        switch (ce.kind()) {
            case ControlKind::Table: {
                const auto& te = *ce.table();
                const auto& ta = *ca.table();
                const std::string at = path + fmt::format("/ctrl[{}]tbl", k);
                // The differences of the table itself are recorded before those inside its cells,
                // one record for each property.
                push_if_differs(K::TablePageBreakMode, s, p, at, te.page_break, ta.page_break);
                push_if_differs(K::HoldAnchor, s, p, at, te.common.prevent_page_break, ta.common.prevent_page_break);
                push_if_differs(K::FlowWithText, s, p, at, te.common.flow_with_text, ta.common.flow_with_text);
                push_if_differs(K::AllowOverlap, s, p, at, te.common.allow_overlap, ta.common.allow_overlap);
                const size_t cells = std::min(te.cells.size(), ta.cells.size());
                for (size_t c = 0; c < cells; ++c)
                    list(s, p, at + fmt::format(".cell[{}]", c), te.cells[c].paragraphs, ta.cells[c].paragraphs);
                if (auto t = compare_captions(te.caption, ta.caption))
                    push_detail(K::TableCaption, s, p, at + ".caption", *t);
                if (te.caption && ta.caption) list(s, p, at + ".caption", te.caption->paragraphs, ta.caption->paragraphs);
                return;
            }
            case ControlKind::Shape: shape(s, p, path + fmt::format("/ctrl[{}]shape", k), *ce.shape(), *ca.shape()); return;
            case ControlKind::Picture: {
                const auto& pe = *ce.picture();
                const auto& pa = *ca.picture();
                const std::string at = path + fmt::format("/ctrl[{}]pic", k);
                // The three size measures share one PictureSize record, so a picture yields at
                // most one of that kind however many of them differ.
                std::vector<std::string> m;
                // Width and height are shown together even if only one differs, for example
                // "curSz: expected=800x600 actual=800x590".
                if (pe.component.cur_width != pa.component.cur_width || pe.component.cur_height != pa.component.cur_height)
                    m.push_back(fmt::format("curSz: expected={}x{} actual={}x{}", pe.component.cur_width,
                                            pe.component.cur_height, pa.component.cur_width, pa.component.cur_height));
                if (pe.image_rect != pa.image_rect)
                    m.push_back(fmt::format("imgRect: expected={} actual={}", image_rect_text(pe), image_rect_text(pa)));
                if (pe.dim_width != pa.dim_width || pe.dim_height != pa.dim_height)
                    m.push_back(fmt::format("imgDim: expected=({}, {}) actual=({}, {})", pe.dim_width, pe.dim_height,
                                            pa.dim_width, pa.dim_height));
                if (!m.empty()) push_detail(K::PictureSize, s, p, at, join(m));
                if (auto t = compare_captions(pe.caption, pa.caption)) push_detail(K::ObjectCaption, s, p, at + ".caption", *t);
                push_comment(s, p, at, pe.common.description, pa.common.description);
                push_if_differs(K::HoldAnchor, s, p, at, pe.common.prevent_page_break, pa.common.prevent_page_break);
                push_if_differs(K::AllowOverlap, s, p, at, pe.common.allow_overlap, pa.common.allow_overlap);
                if (pe.caption && pa.caption) list(s, p, at + ".caption", pe.caption->paragraphs, pa.caption->paragraphs);
                return;
            }
            case ControlKind::Footnote:
            case ControlKind::Endnote:
                list(s, p, path + fmt::format("/ctrl[{}]{}", k, ce.kind() == ControlKind::Footnote ? "fn" : "en"),
                     ce.note()->paragraphs, ca.note()->paragraphs);
                return;
            // An equation has no paragraphs to walk here, so its description and three placement
            // flags are compared and the case ends.
            case ControlKind::Equation: {
                const auto& ee = *ce.equation();
                const auto& ea = *ca.equation();
                const std::string at = path + fmt::format("/ctrl[{}]eq", k);
                push_comment(s, p, at, ee.common.description, ea.common.description);
                push_if_differs(K::HoldAnchor, s, p, at, ee.common.prevent_page_break, ea.common.prevent_page_break);
                push_if_differs(K::FlowWithText, s, p, at, ee.common.flow_with_text, ea.common.flow_with_text);
                push_if_differs(K::AllowOverlap, s, p, at, ee.common.allow_overlap, ea.common.allow_overlap);
                return;
            }
            case ControlKind::Field: {
                const auto& fe = *ce.field();
                const auto& fa = *ca.field();
                const std::string at = path + fmt::format("/ctrl[{}]field", k);
                // The optionals are compared as a whole, so an absent text and a present but empty
                // one count as different. optional_text keeps that visible in the message.
                if (fe.hwpx_texts[1] != fa.hwpx_texts[1])
                    push_detail(K::FieldContent, s, p, at,
                                fmt::format("parameters: expected={} actual={}", optional_text(fe.hwpx_texts[1]),
                                            optional_text(fa.hwpx_texts[1])));
                // The count needs its own record because list below stops at the shorter memo. A
                // field can thus give two FieldContent records, told apart by how their detail
                // begins.
                if (fe.memo_paragraphs.size() != fa.memo_paragraphs.size())
                    push_detail(K::FieldContent, s, p, at,
                                fmt::format("memo paragraphs: expected={} actual={}", fe.memo_paragraphs.size(),
                                            fa.memo_paragraphs.size()));
                list(s, p, at + ".memo", fe.memo_paragraphs, fa.memo_paragraphs);
                return;
            }
            // Kinds without a case have no properties compared. Those named in
            // comparable_kind_name still show up in the ControlKinds check when they are missing,
            // added or swapped.
            default: return;
        }
    }
};

// Document-wide counts leave section at 0, and the formatter does not print it for them. Only the
// paragraph count passes a real section number.
void push_count(std::vector<IrDifference>& out, IrDifferenceKind kind, size_t e, size_t a, size_t section = 0) {
    if (e == a) return;
    IrDifference d;
    d.kind = kind;
    d.section = section;
    d.expected_count = e;
    d.actual_count = a;
    out.push_back(std::move(d));
}

}  // namespace

// Can be used by itself when only the layout lines matter. Sections and paragraphs beyond the
// shorter list are skipped without a record; compare_roundtrip_documents reports those counts.
std::vector<LineSegDiff> diff_line_segments(const model::HwpDocument& expected, const model::HwpDocument& actual) {
    LineSegWalk walk;
    const size_t sections = std::min(expected.sections.size(), actual.sections.size());
    for (size_t s = 0; s < sections; ++s) {
        const auto& e = expected.sections[s].paragraphs;
        const auto& a = actual.sections[s].paragraphs;
        const size_t n = std::min(e.size(), a.size());
        // The empty path marks a top-level paragraph; nested levels add to it.
        for (size_t p = 0; p < n; ++p) walk.paragraph(s, p, {}, e[p], a[p]);
    }
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return, so the list would be copied.
    return std::move(walk.out);
}

// The result has a fixed order: the section count, then for each section its paragraph count, page
// settings, visibility flags and paragraphs, then the counts of the document tables, and the line
// segments last.
std::vector<IrDifference> compare_roundtrip_documents(const model::HwpDocument& expected,
                                                      const model::HwpDocument& actual) {
    using K = IrDifferenceKind;
    DocumentWalk walk;
    // A reference to the walker's own list, so records pushed here and records from walk.paragraph
    // interleave in the order they are found.
    auto& out = walk.out;
    push_count(out, K::SectionCount, expected.sections.size(), actual.sections.size());
    const size_t sections = std::min(expected.sections.size(), actual.sections.size());
    for (size_t s = 0; s < sections; ++s) {
        const model::Section& se = expected.sections[s];
        const model::Section& sa = actual.sections[s];
        push_count(out, K::ParagraphCount, se.paragraphs.size(), sa.paragraphs.size(), s);

        const model::PageDef& pe = se.section_def.page_def;
        const model::PageDef& pa = sa.section_def.page_def;
        std::vector<std::string> m;
        compare_value(m, "width", pe.width, pa.width);
        compare_value(m, "height", pe.height, pa.height);
        compare_value(m, "margin_left", pe.margin_left, pa.margin_left);
        compare_value(m, "margin_right", pe.margin_right, pa.margin_right);
        compare_value(m, "margin_top", pe.margin_top, pa.margin_top);
        compare_value(m, "margin_bottom", pe.margin_bottom, pa.margin_bottom);
        compare_value(m, "margin_header", pe.margin_header, pa.margin_header);
        compare_value(m, "margin_footer", pe.margin_footer, pa.margin_footer);
        compare_value(m, "margin_gutter", pe.margin_gutter, pa.margin_gutter);
        compare_value(m, "landscape", pe.landscape, pa.landscape);
        compare_value(m, "binding", pe.binding, pa.binding);
        // One record per section holds all differing page fields, joined with "; ". A section
        // whose page settings agree adds none.
        if (!m.empty()) {
            IrDifference d;
            d.kind = K::PageDefFields;
            d.section = s;
            d.detail = join(m);
            out.push_back(std::move(d));
        }

        const model::SectionDef& de = se.section_def;
        const model::SectionDef& da = sa.section_def;
        // The message list is reused, so it must be emptied first; otherwise page differences
        // would turn up again in the visibility record.
        m.clear();
        compare_value(m, "hide_header", de.hide_header, da.hide_header);
        compare_value(m, "hide_footer", de.hide_footer, da.hide_footer);
        compare_value(m, "hide_master_page", de.hide_master_page, da.hide_master_page);
        compare_value(m, "hide_border", de.hide_border, da.hide_border);
        compare_value(m, "hide_fill", de.hide_fill, da.hide_fill);
        compare_value(m, "hide_empty_line", de.hide_empty_line, da.hide_empty_line);
        if (!m.empty()) {
            IrDifference d;
            d.kind = K::Visibility;
            d.section = s;
            d.detail = join(m);
            out.push_back(std::move(d));
        }

        const size_t n = std::min(se.paragraphs.size(), sa.paragraphs.size());
        // The general walk does not look at line segments; they are left to the separate pass at
        // the end.
        for (size_t p = 0; p < n; ++p) walk.paragraph(s, p, {}, se.paragraphs[p], sa.paragraphs[p]);
    }

    const model::DocInfo& ie = expected.doc_info;
    const model::DocInfo& ia = actual.doc_info;
    // For the document tables only the number of entries is compared. Two style lists of equal
    // length but different content add no record.
    push_count(out, K::CharShapeCount, ie.char_shapes.size(), ia.char_shapes.size());
    push_count(out, K::ParaShapeCount, ie.para_shapes.size(), ia.para_shapes.size());
    push_count(out, K::BorderFillCount, ie.border_fills.size(), ia.border_fills.size());
    push_count(out, K::TabDefCount, ie.tab_defs.size(), ia.tab_defs.size());
    push_count(out, K::NumberingCount, ie.numberings.size(), ia.numberings.size());
    push_count(out, K::StyleCount, ie.styles.size(), ia.styles.size());
    push_count(out, K::BinDataContentCount, expected.bin_data_contents.size(), actual.bin_data_contents.size());

    // This pass starts again from the first section. The loop variable is a non-const reference,
    // so that each path can be moved out of the temporary list, which lives until the loop ends.
    for (LineSegDiff& r : diff_line_segments(expected, actual)) {
        IrDifference d;
        d.kind = K::LineSegs;
        d.section = r.section;
        d.paragraph = r.paragraph;
        d.path = std::move(r.path);
        // A count record carries no line or field name, so it has its own wording. A field record
        // starts with the line index, as in "[2]." followed by the field name and both values.
        d.detail = r.is_count ? fmt::format("count: expected={} actual={}", r.expected, r.actual)
                              : fmt::format("[{}].{}: expected={} actual={}", r.line, r.field_name, r.expected, r.actual);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace drel::serializer::hwpx
