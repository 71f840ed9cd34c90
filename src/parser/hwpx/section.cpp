// Section parts and paragraphs: text, positions, runs, line segments, tabs
// and field ranges, with the object readers dispatched from the runs.
#include <fmt/format.h>

#include "base/utf.h"
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

// Depth of open paragraphs, counted for each thread, so sections read in parallel do not use up
// one another's levels.
thread_local int g_nesting = 0;
// The tracked change open at this point of the part, and the live scopes.
thread_local std::optional<OpenTrackChange> g_open_change;
// Tells a paragraph whether someone further out already keeps the change state; at zero,
// read_paragraph_xml opens a scope of its own.
thread_local int g_change_scopes = 0;

using model::Control;
using model::ControlKind;

// Passes the error of a result on to a function with another result type. The result must hold an
// error, which is moved out of it.
template <typename T>
std::unexpected<model::HwpxError> fail(std::expected<T, model::HwpxError>& r) {
    return std::unexpected(std::move(r.error()));
}

// An empty hp:tab or one inside hp:t: the piece and its tab entry.
model::TabExt tab_entry(const XmlEvent& ev) {
    // Slot 0 is the width, 1 the leader and 2 the type; an attribute that is not written leaves
    // its slot at zero.
    model::TabExt t{};
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "width") t[0] = attr_u16(a);
        else if (a.name == "leader") t[1] = attr_u16(a);
        else if (a.name == "type") t[2] = attr_u16(a);
    });
    return t;
}

// A marker is a piece of exactly one byte. It has to stay a piece of its own: joined to text it
// would no longer be recognised, and would count as an ordinary character instead of 8 units.
bool is_marker_piece(const std::string& p) {
    return p.size() == 1 && (p[0] == kMarkerControl || p[0] == kMarkerFieldBegin || p[0] == kMarkerFieldEnd ||
                             p[0] == kMarkerAutoNumber);
}

// A begin or end marker of a tracked change at byte `offset` of the piece
// that comes next. A begin replaces any open change; an end closes the
// open one, whichever it is.
void note_change_marker(const XmlEvent& ev, std::string_view l, ParagraphPieces& st, size_t offset) {
    if (l == "insertBegin" || l == "deleteBegin") {
        OpenTrackChange c;
        c.deletion = l == "deleteBegin";
        if (auto a = ev.attributes().find("TcId")) c.change_id = attr_u32(*a);
        g_open_change = c;
    } else {
        g_open_change.reset();
    }
    // Stores the state that holds from this place on, not the marker itself. The piece index is
    // the current count, which is the index the next piece will get.
    st.change_points.push_back({st.pieces.size(), offset, g_open_change});
}

bool is_change_marker(std::string_view l) {
    return l == "insertBegin" || l == "deleteBegin" || l == "insertEnd" || l == "deleteEnd";
}

// The content of hp:t up to its end tag; highlighter marks and tracked
// change markers are noted for the piece the text becomes.
std::expected<void, model::HwpxError> read_text_element(XmlReader& reader, std::string& out,
                                                        std::vector<model::TabExt>& tabs, ParagraphPieces& st) {
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("text: ", ev.error()));
        switch (ev->kind) {
            case XmlEventKind::Eof: return {};
            case XmlEventKind::End:
                if (ev->local_name() == "t") return {};
                break;
            case XmlEventKind::Text: out.append(ev->content); break;
            // References arrive as events of their own, so the text around one is joined here in
            // document order.
            case XmlEventKind::Ref: out += resolve_entity_reference(ev->name); break;
            case XmlEventKind::Empty: {
                std::string_view l = ev->local_name();
                if (l == "tab") {
                    out.push_back('\t');
                    // One entry is added with each tab character, in the same order, so the two
                    // can be matched up later.
                    tabs.push_back(tab_entry(*ev));
                } else if (l == "nbSpace") {
                    out += "\u00A0";
                } else if (l == "fwSpace") {
                    out += "\u2007";
                } else if (l == "lineBreak" || l == "columnBreak") {
                    // Line and column breaks both become a newline in the text.
                    out.push_back('\n');
                } else if (l == "markpenBegin") {
                    uint32_t color = 0;
                    if (auto a = ev->attributes().find("color")) color = attr_color(*a);
                    // The offset is the byte length of the text so far. A begin always carries a
                    // colour, 0 when none is written, because a missing colour is what marks an
                    // end.
                    st.markpens.push_back({st.pieces.size(), out.size(), color});
                } else if (l == "markpenEnd") {
                    st.markpens.push_back({st.pieces.size(), out.size(), std::nullopt});
                } else if (is_change_marker(l)) {
                    note_change_marker(*ev, l, st, out.size());
                }
                break;
            }
            // A start tag inside hp:t is ignored, but the text within it still arrives as text
            // events and is kept.
            default: break;
        }
    }
}

// Appends to the segments already there. If it finds none, assemble later supplies a default one.
std::expected<void, model::HwpxError> read_lineseg_array(XmlReader& reader, model::HwpParagraph& para) {
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("linesegarray: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return {};
        if (ev->kind == XmlEventKind::End && ev->local_name() == "linesegarray") return {};
        if (ev->kind == XmlEventKind::Empty && ev->local_name() == "lineseg")
            para.line_segs.push_back(read_lineseg_attrs(*ev));
    }
}

// Walks the pieces forward to places given as (piece, byte offset), in
// order, and tells their UTF-16 positions.
class PieceCursor {
public:
    // Holds a reference, so the pieces must outlive the cursor and stay unchanged while it is in
    // use.
    explicit PieceCursor(const ParagraphPieces& st) : st_(st) {}
    uint32_t advance(size_t to_piece, size_t to_offset) {
        // Whole pieces first, then the piece's text.
        for (; piece_ < to_piece && piece_ < st_.pieces.size(); ++piece_, bytes_ = 0) {
            // The loop counts whole pieces up to the target. It picks up at bytes_, so a piece
            // that an earlier call left halfway is not counted twice.
            const std::string& p = st_.pieces[piece_];
            if (is_marker_piece(p)) {
                // A marker takes 8 units whatever it stands for.
                u_ += 8;
                continue;
            }
            while (bytes_ < p.size()) u_ += model::paragraph_units(base::decode_utf8(p, bytes_));
        }
        // Inside the target piece only the text before the offset counts. With a marker followed
        // by "ab", place (1, 1) gives 8 + 1 = 9. A place past the last piece gives the full
        // length, and one behind the cursor gives the current position, not the earlier one.
        if (piece_ < st_.pieces.size() && piece_ == to_piece) {
            const std::string& p = st_.pieces[piece_];
            while (bytes_ < std::min(to_offset, p.size())) u_ += model::paragraph_units(base::decode_utf8(p, bytes_));
        }
        return static_cast<uint32_t>(std::min<uint64_t>(u_, UINT32_MAX));
    }

private:
    const ParagraphPieces& st_;
    uint64_t u_ = 0;
    size_t piece_ = 0, bytes_ = 0;
};

// Highlighter marks into range tags: an end closes the latest open begin,
// and a begin left open runs to the end of the text.
void assemble_highlights(model::HwpParagraph& para, const ParagraphPieces& st) {
    if (st.markpens.empty()) return;
    // The top byte of the tag word holds the kind, the lower 24 bits the colour: colour 0xFFFF00
    // gives 0x02FFFF00.
    constexpr uint32_t kHighlight = 2u << 24;
    // Used as a stack. Begins at 2 and 5 with ends at 9 and 12 give the tags 5 to 9 and 2 to 12,
    // in that order.
    std::vector<std::pair<uint32_t, uint32_t>> open;  // (start, colour)
    PieceCursor cursor(st);
    for (const auto& m : st.markpens) {
        const uint32_t at = cursor.advance(m.piece, m.offset);
        if (m.color) {
            // The mask keeps colour bits out of the byte that holds the kind.
            open.emplace_back(at, *m.color & 0xFFFFFF);
        } else if (!open.empty()) {
            // An end without an open begin adds nothing, as the condition above lets it fall
            // through.
            para.range_tags.push_back({open.back().first, at, kHighlight | open.back().second});
            open.pop_back();
        }
    }
    // char_count includes the paragraph end, so the text stops one unit earlier. assemble must
    // have set it before this runs.
    const uint32_t end = para.char_count > 0 ? para.char_count - 1 : 0;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        para.range_tags.push_back({it->first, std::max(end, it->first), kHighlight | it->second});
}

// Tracked-change points into marks. `open` is the change open where the
// paragraph begins; one still open at its end takes in the paragraph end.
void assemble_track_changes(model::HwpParagraph& para, const ParagraphPieces& st,
                            std::optional<OpenTrackChange> open) {
    // Most of the work is skipped only if no change reaches in from before and none starts or ends
    // here; an open change with no points still marks the whole paragraph.
    if (!open && st.change_points.empty()) return;
    uint32_t from = 0;
    // Ends the span that runs from `from` to `at` and stores it, unless it is empty or no change
    // was open. A span that continues the previous mark with the same id and kind extends it:
    // insertion 3 over 0 to 5, closed and reopened at 5 and ending at 9, becomes one mark from 0
    // to 9.
    auto close = [&](uint32_t at) {
        if (!open || at <= from) return;
        auto& marks = para.track_changes;
        if (!marks.empty() && marks.back().end == from && marks.back().change_id == open->change_id &&
            marks.back().deletion == open->deletion) {
            marks.vec().back().end = at;
            return;
        }
        marks.push_back(model::TrackChangeMark{from, at, open->change_id, open->deletion});
    };
    PieceCursor cursor(st);
    for (const auto& pt : st.change_points) {
        const uint32_t at = cursor.advance(pt.piece, pt.offset);
        // A point that leaves the state as it was does not split the span.
        if (pt.open == open) continue;
        close(at);
        open = pt.open;
        // `from` moves even when nothing stays open, so that the next change starts from its own
        // point.
        from = at;
    }
    // char_count takes in the paragraph end: text of 4 units gives 5, and a change left open then
    // ends at 5.
    close(std::max(para.char_count, uint32_t{1}));
}

// Pieces into text, positions and field ranges.
void assemble(model::HwpParagraph& para, const ParagraphPieces& st, std::optional<OpenTrackChange> open_at_start) {
    // Indices of the field controls in the order they were added. The first begin marker belongs
    // to the first of them, and so on, so a reader that adds a field must add its control and its
    // begin marker in the same order.
    std::vector<size_t> field_positions;
    for (size_t i = 0; i < para.controls.size(); ++i)
        if (para.controls[i].kind() == ControlKind::Field) field_positions.push_back(i);

    // Field pairing, in character indices.
    {
        // c counts characters of the final text, k the begin markers and j the end markers seen so
        // far.
        size_t c = 0, k = 0, j = 0;
        std::vector<std::pair<size_t, size_t>> stack;
        for (const auto& p : st.pieces) {
            if (is_marker_piece(p)) {
                switch (p[0]) {
                    // An automatic number puts one space into the text below, so it counts as a
                    // character here. The other markers leave no character.
                    case kMarkerAutoNumber: ++c; break;
                    case kMarkerFieldBegin:
                        // A begin marker with no control left to match is not stacked. k still
                        // moves on with each one.
                        if (k < field_positions.size()) stack.emplace_back(c, field_positions[k]);
                        ++k;
                        break;
                    case kMarkerFieldEnd: {
                        std::pair<uint32_t, uint32_t> ref{0, 0};
                        // j advances for paired ends as well, whose reference is not used;
                        // otherwise the references of later ends would shift.
                        if (j < st.field_end_refs.size()) ref = st.field_end_refs[j];
                        ++j;
                        if (!stack.empty()) {
                            // An end closes the innermost open begin. For "ab", begin, "cd", end
                            // the range is 2 to 4, with the end exclusive, plus the index of the
                            // field control.
                            auto [s, i] = stack.back();
                            stack.pop_back();
                            para.field_ranges.push_back({s, c, i});
                        } else {
                            // An end with no begin in this paragraph is kept as a marker with its
                            // noted reference, or with zeros if none was noted.
                            para.field_end_markers.push_back({c, ref.first, ref.second, 0});
                        }
                        break;
                    }
                    default: break;
                }
                continue;
            }
            c += base::char_count(p);
        }
    }

    // Text and UTF-16 positions.
    uint32_t u = 0;
    size_t total = 0;
    for (const auto& p : st.pieces) total += p.size();
    para.text.reserve(total);
    for (const auto& p : st.pieces) {
        if (is_marker_piece(p)) {
            // The number gets a placeholder space, so that it has a character and an offset; that
            // one character spans 8 units. Other markers only widen the gap between the
            // neighbouring offsets.
            if (p[0] == kMarkerAutoNumber) {
                para.char_offsets.push_back(u);
                para.text.push_back(' ');
            }
            u += 8;
            continue;
        }
        size_t pos = 0;
        while (pos < p.size()) {
            char32_t ch = base::decode_utf8(p, pos);
            // One offset is stored for each character, not for each byte, and before its own units
            // are added. With letters of one unit, "a", a control and "b" give the offsets 0 and 9
            // and a char_count of 11.
            para.char_offsets.push_back(u);
            base::append_utf8(para.text, ch);
            u += model::paragraph_units(ch);
        }
    }
    // The extra unit is the paragraph end. This must come before the two calls below, which both
    // take the end of the paragraph from char_count.
    para.char_count = u + 1;
    para.has_para_text = !para.text.empty() || !para.controls.empty();
    assemble_highlights(para, st);
    assemble_track_changes(para, st, open_at_start);
    // A paragraph leaves here with at least one line segment.
    if (para.line_segs.empty()) {
        model::LineSeg seg;
        seg.tag = 0x60000;
        para.line_segs.push_back(seg);
    }
}

// Only a value of 1 sets a break. If both breaks are set, the attribute handled last decides,
// since they share one member.
void read_paragraph_attrs(const XmlEvent& ev, model::HwpParagraph& para) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "paraPrIDRef") para.para_shape_id = attr_u16(a);
        else if (a.name == "styleIDRef") para.style_id = attr_u8(a);
        else if (a.name == "pageBreak") {
            if (attr_u8(a) == 1) para.break_type = 3;
        } else if (a.name == "columnBreak") {
            if (attr_u8(a) == 1) para.break_type = 4;
        }
    });
}

// Starts a character shape at the current position, so it has to run before the run's content is
// added. A run without charPrIDRef repeats the last id, which is why `current` lives in the caller
// for the whole paragraph.
void append_run(const XmlEvent& ev, model::HwpParagraph& para, const ParagraphPieces& st, uint32_t& current) {
    if (auto a = ev.attributes().find("charPrIDRef")) current = attr_u32(*a);
    para.char_shapes.push_back({segments_utf16_length(st.pieces), current});
}

// hp:secPr in a run: the section definition control (and column definition).
std::expected<void, model::HwpxError> read_section_def(const XmlEvent& ev, XmlReader& reader,
                                                       model::HwpParagraph& para, ParagraphPieces& st,
                                                       std::optional<model::SectionDef>& out) {
    model::SectionDef def;
    read_sec_pr_attrs(ev, def);
    std::optional<model::ColumnDef> col;
    if (ev.kind == XmlEventKind::Start) {
        auto r = read_sec_pr(reader, def);
        if (!r) return std::unexpected(std::move(r.error()));
        col = std::move(*r);
    }
    // Copied before the move below empties it: the definition goes to the caller for the section
    // and also into the paragraph's control.
    out = def;
    para.controls.push_back(Control::make<ControlKind::SectionDef>(std::move(def)));
    // Each control goes in with a marker of its own, so it takes its 8 units in the positions; the
    // column definition follows the section definition in both lists.
    st.marker(kMarkerControl);
    if (col) {
        para.controls.push_back(Control::make<ControlKind::ColumnDef>(std::move(*col)));
        st.marker(kMarkerControl);
    }
    return {};
}

// Other names give nullopt, which lets dispatch_start go on to its remaining names.
std::optional<model::FormType> form_type_of(std::string_view l) {
    if (l == "btn") return model::FormType::PushButton;
    if (l == "checkBtn") return model::FormType::CheckBox;
    if (l == "comboBox") return model::FormType::ComboBox;
    if (l == "radioBtn") return model::FormType::RadioButton;
    if (l == "edit") return model::FormType::Edit;
    return std::nullopt;
}

bool is_drawing_name(std::string_view l) {
    return l == "rect" || l == "line" || l == "ellipse" || l == "arc" || l == "polygon" || l == "curve" ||
           l == "connectLine";
}

// A start tag inside a paragraph; false when it is not one of ours.
std::expected<void, model::HwpxError> dispatch_start(const XmlEvent& ev, XmlReader& reader,
                                                     model::HwpParagraph& para, ParagraphPieces& st,
                                                     uint32_t& char_shape, std::optional<model::SectionDef>& def) {
    std::string_view l = ev.local_name();
    // Adds the marker and the control together. Callers use it only after the object was read
    // without error, so a marker never stands without its control.
    auto add = [&](Control c) {
        st.marker(kMarkerControl);
        para.controls.push_back(std::move(c));
    };
    if (l == "t") {
        std::string text;
        std::vector<model::TabExt> tabs;
        auto r = read_text_element(reader, text, tabs, st);
        if (!r) return r;
        // Pushed only after reading, as the marks noted meanwhile used the count before this push
        // as their piece index and so point at this piece.
        st.pieces.push_back(std::move(text));
        para.tab_ext.insert(para.tab_ext.end(), tabs.begin(), tabs.end());
    } else if (l == "run") {
        // Only the start of the run is handled. Its children come back as further events of the
        // paragraph loop, and so do the children of a name that matches no branch.
        append_run(ev, para, st, char_shape);
    } else if (l == "ctrl") {
        return read_ctrl(reader, para.controls.vec(), st);
    } else if (l == "secPr") {
        return read_section_def(ev, reader, para, st, def);
    } else if (l == "linesegarray") {
        return read_lineseg_array(reader, para);
    } else if (l == "tbl") {
        auto t = read_table_xml(ev, reader);
        if (!t) return fail(t);
        add(Control::make<ControlKind::Table>(std::move(*t)));
    } else if (l == "pic") {
        auto p = read_picture(ev, reader);
        if (!p) return fail(p);
        add(Control::make<ControlKind::Picture>(std::move(*p)));
    } else if (is_drawing_name(l)) {
        auto c = read_drawing_object(l, ev, reader);
        if (!c) return fail(c);
        add(std::move(*c));
    } else if (l == "container") {
        auto c = read_container(ev, reader, 0);
        // The outermost group starts at level 0.
        if (!c) return fail(c);
        add(std::move(*c));
    } else if (l == "equation") {
        auto c = read_equation(ev, reader);
        if (!c) return fail(c);
        add(std::move(*c));
    } else if (l == "ole" || l == "chart") {
        auto c = l == "ole" ? read_ole_object(ev, reader, true) : read_chart_object(ev, reader, true);
        if (!c) return fail(c);
        // The reader may succeed without giving a control; then neither a marker nor a control is
        // added. hp:switch works the same way.
        if (*c) add(std::move(**c));
    } else if (l == "switch") {
        auto c = read_switch(reader);
        if (!c) return fail(c);
        if (*c) add(std::move(**c));
    } else if (auto ft = form_type_of(l)) {
        auto c = read_form_object(ev, *ft, reader);
        if (!c) return fail(c);
        add(std::move(*c));
    } else if (l == "dutmal") {
        auto c = read_dutmal(ev, reader);
        if (!c) return fail(c);
        add(std::move(*c));
    } else if (l == "compose") {
        auto c = read_compose(ev, reader);
        if (!c) return fail(c);
        add(std::move(*c));
    }
    return {};
}

std::expected<void, model::HwpxError> dispatch_empty(const XmlEvent& ev, XmlReader& reader,
                                                     model::HwpParagraph& para, ParagraphPieces& st,
                                                     uint32_t& char_shape, std::optional<model::SectionDef>& def) {
    std::string_view l = ev.local_name();
    if (l == "run") {
        append_run(ev, para, st, char_shape);
    } else if (l == "tab") {
        st.pieces.emplace_back("\t");
        // The tab's text piece and its entry are added together, as for a tab inside hp:t.
        para.tab_ext.push_back(tab_entry(ev));
    } else if (l == "lineBreak" || l == "softHyphen" || l == "columnBreak") {
        st.pieces.emplace_back("\n");
    } else if (l == "lineseg") {
        para.line_segs.push_back(read_lineseg_attrs(ev));
    } else if (is_change_marker(l)) {
        // Offset 0, because a marker outside hp:t applies from the start of the next piece.
        note_change_marker(ev, l, st, 0);
    } else if (l == "secPr") {
        return read_section_def(ev, reader, para, st, def);
    } else if (l == "ole" || l == "chart") {
        // The last argument is false here and true in dispatch_start: it tells the reader whether
        // content and an end tag follow the tag.
        auto c = l == "ole" ? read_ole_object(ev, reader, false) : read_chart_object(ev, reader, false);
        if (!c) return fail(c);
        if (*c) {
            st.marker(kMarkerControl);
            para.controls.push_back(std::move(**c));
        }
    }
    return {};
}

}  // namespace

// Refuses before counting, so a failed call leaves the depth unchanged and needs no release.
std::expected<NestingGuard, model::HwpxError> NestingGuard::acquire() {
    if (g_nesting >= kMaxNesting) return std::unexpected(xml_error("section nesting exceeds 64 levels"));
    ++g_nesting;
    return NestingGuard();
}

NestingGuard::~NestingGuard() {
    // Only a guard that still holds its level gives it back.
    if (held_ && g_nesting > 0) --g_nesting;
}

int NestingGuard::depth() { return g_nesting; }

// outer_ is set before the count goes up, so only the first scope on the thread sees zero. Inner
// scopes leave the open change alone, which lets it carry on through nested paragraphs.
TrackChangeScope::TrackChangeScope() : outer_(g_change_scopes == 0) {
    ++g_change_scopes;
    if (outer_) g_open_change.reset();
}

// Clearing in the destructor also covers error returns, so a change left open in one part does not
// leak into the next part read on this thread.
TrackChangeScope::~TrackChangeScope() {
    --g_change_scopes;
    if (outer_) g_open_change.reset();
}

// Counts units exactly as assemble and PieceCursor do. The three must stay in step, or character
// shapes, marks and character offsets would no longer refer to the same places.
uint32_t segments_utf16_length(const std::vector<std::string>& pieces) {
    uint64_t u = 0;
    for (const auto& p : pieces) {
        if (is_marker_piece(p)) {
            u += 8;
            continue;
        }
        size_t pos = 0;
        while (pos < p.size()) u += model::paragraph_units(base::decode_utf8(p, pos));
    }
    return static_cast<uint32_t>(u);
}

// Attributes that are not written keep the defaults of the segment.
model::LineSeg read_lineseg_attrs(const XmlEvent& ev) {
    model::LineSeg s;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "textpos") s.text_start = attr_u32(a);
        else if (a.name == "vertpos") s.vertical_pos = attr_i32(a);
        else if (a.name == "vertsize") s.line_height = attr_i32(a);
        else if (a.name == "textheight") s.text_height = attr_i32(a);
        else if (a.name == "baseline") s.baseline_distance = attr_i32(a);
        else if (a.name == "spacing") s.line_spacing = attr_i32(a);
        else if (a.name == "horzpos") s.column_start = attr_i32(a);
        else if (a.name == "horzsize") s.segment_width = attr_i32(a);
        else if (a.name == "flags") s.tag = attr_u32(a);
    });
    return s;
}

void read_sec_pr_attrs(const XmlEvent& ev, model::SectionDef& def) {
    // An absent attribute leaves its member alone. A textDirection other than VERTICAL, however,
    // clears the three direction bits, and the rest of the attribute word is kept in both cases.
    // For spaceColumns only the low 16 bits are stored, so 65541 becomes 5.
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "tabStop") def.default_tab_stop = attr_u32(a);
        else if (a.name == "spaceColumns") def.column_gap = static_cast<uint16_t>(attr_u32(a) & 0xFFFF);
        else if (a.name == "textDirection") {
            // Vertical text: bits 16-18 of the attribute word (1 vertical).
            if (attr_string(a) == "VERTICAL") def.attr = (def.attr & ~(7u << 16)) | (1u << 16);
            else def.attr &= ~(7u << 16);
        } else if (a.name == "outlineShapeIDRef") {
            def.outline_numbering_id = attr_u16(a);
        }
    });
}

// Collects pieces, controls and marks while walking the children, and turns them into text and
// positions only at the end tag, since lengths and field pairs depend on the whole paragraph.
// Returns the paragraph with the section definition found in it, if there was one. Paragraphs
// within cells or notes come back through here, one nesting level deeper.
ParagraphResult read_paragraph_xml(const XmlEvent& start, XmlReader& reader) {
    // Taken before anything is read, and held until the return, so deeply nested input ends in an
    // error instead of using up the stack.
    auto guard = NestingGuard::acquire();
    if (!guard) return std::unexpected(std::move(guard.error()));

    // Inside a section the scope of read_section_xml is already live. A paragraph read by itself
    // gets its own, so it starts with no open change.
    std::optional<TrackChangeScope> own_scope;
    if (g_change_scopes == 0) own_scope.emplace();
    // A copy, because the markers read below change the shared state, while assemble needs it as
    // it was at the start.
    const std::optional<OpenTrackChange> open_at_start = g_open_change;

    model::HwpParagraph para;
    // Emptied so that the test in assemble sees only segments that were read from the input.
    para.line_segs.clear();
    read_paragraph_attrs(start, para);
    ParagraphPieces st;
    uint32_t char_shape = 0;
    std::optional<model::SectionDef> def;

    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("paragraph: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        // Relies on nested readers consuming the end tags of their own paragraphs; otherwise an
        // inner one would end this paragraph early.
        if (ev->kind == XmlEventKind::End && ev->local_name() == "p") break;
        std::expected<void, model::HwpxError> r;
        if (ev->kind == XmlEventKind::Start) {
            r = dispatch_start(*ev, reader, para, st, char_shape, def);
            // Nested paragraphs (cells, notes, text boxes) may have opened
            // or closed a change: it holds from here on in this paragraph.
            const auto& known = st.change_points.empty() ? open_at_start : st.change_points.back().open;
            // `known` is the state this paragraph has recorded so far. Markers inside hp:t have
            // already added their points, so a difference can only come from nested content, and
            // no point is added twice.
            if (r && g_open_change != known) st.change_points.push_back({st.pieces.size(), 0, g_open_change});
        } else if (ev->kind == XmlEventKind::Empty) {
            r = dispatch_empty(*ev, reader, para, st, char_shape, def);
        }
        if (!r) return std::unexpected(std::move(r.error()));
    }
    // Runs once, after all children; the loop only gathers input for it.
    assemble(para, st, open_at_start);
    // The flag follows from the type the attributes set: 3 gives 0x04 and 4 gives 0x08.
    if (para.break_type == 3) para.break_flags = 0x04;
    else if (para.break_type == 4) para.break_flags = 0x08;
    return std::pair{std::move(para), std::move(def)};
}

std::expected<model::Section, model::HwpxError> read_section_xml(std::string_view text) {
    // Spans the whole part, so a change opened in one paragraph stays open in the next until its
    // end marker.
    TrackChangeScope changes;
    XmlReader reader(text);
    model::Section section;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("section: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        // Everything but the start of a paragraph is passed over, so an empty hp:p adds no
        // paragraph.
        if (ev->kind != XmlEventKind::Start || ev->local_name() != "p") continue;
        auto p = read_paragraph_xml(*ev, reader);
        if (!p) return std::unexpected(std::move(p.error()));
        auto& [para, def] = *p;
        // A column definition after the first paragraph marks a break of type 2, but only if the
        // paragraph has no page or column break already, which would take precedence.
        if (!section.paragraphs.empty() && para.break_type == 0) {
            for (const auto& c : para.controls)
                if (c.kind() == ControlKind::ColumnDef) {
                    para.break_type = 2;
                    para.break_flags |= 0x02;
                    break;
                }
        }
        if (def) {
            // The paragraph that opens the part with the section properties
            // starts the section: the break that a binary file marks on it.
            if (section.paragraphs.empty()) {
                // The bit is added to flags that may already hold a page or column break, and the
                // type is then worked out again from all of them.
                para.break_flags |= 0x01;
                para.break_type = model::break_type_from_flags(para.break_flags);
            }
            // Each later definition replaces the earlier one, so the last in the part is kept for
            // the section. The paragraph's control has its own copy and is not affected by the
            // move.
            section.section_def = std::move(*def);
        }
        // Added last, as the tests above use an empty list to tell the first paragraph from the
        // others.
        section.paragraphs.push_back(std::move(para));
    }
    return section;
}

}  // namespace drel::hwpx
