#include "worker/word_to_hwp/paragraphs.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/ascii.h"
#include "base/utf.h"
#include "doc/math_ops.h"
#include "docx/math/linear_math.h"
#include "renderer/equation/semantic.h"
#include "renderer/font_metrics_data.h"
#include "renderer/number_formats.h"
#include "worker/word_to_hwp/equations.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/shapes.h"
#include "worker/word_to_hwp/para_shapes.h"
#include "worker/word_to_hwp/runs.h"

namespace mirn::word_to_hwp {

namespace {

constexpr char32_t kObjectMark = U'\uFFFC';
constexpr uint64_t kPositionLimit = 0xFFFFFFF7u;

std::unexpected<std::string> refuse(WordToHwpContext& ctx, std::string_view source_id, std::string_view kind,
                                    std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source_id, kind, reason));
}

bool is_drawing(const doc::InlineObject& o) {
    return std::holds_alternative<doc::obj::Image>(o.v) || std::holds_alternative<doc::obj::Graphic>(o.v) ||
           std::holds_alternative<doc::obj::Shape>(o.v) || std::holds_alternative<doc::obj::Group>(o.v);
}

// A page number: "PAGE" (any ASCII case, white space around it), not
// locked, not dirty, no form data; alone, or with one of the format
// switches our HWP to DOCX conversion gives page numbers that show in a
// format of their own: digits, upper- or lower-case Roman numerals or
// letters. The number shape: that of the switch, else none (the section's).
std::optional<std::optional<uint8_t>> page_field_shape(const doc::obj::Field& f) {
    if (f.locked || f.dirty || !f.form.empty()) return std::nullopt;
    const std::u32string chars = drel::base::utf8_to_utf32(f.instr);
    size_t b = 0, e = chars.size();
    while (b < e && drel::base::is_unicode_white_space(chars[b])) ++b;
    while (e > b && drel::base::is_unicode_white_space(chars[e - 1])) --e;
    if (e - b < 4) return std::nullopt;
    static constexpr char32_t kPage[] = U"PAGE";
    for (size_t i = 0; i < 4; ++i) {
        char32_t c = chars[b + i];
        if (c >= U'a' && c <= U'z') c -= 32;
        if (c != kPage[i]) return std::nullopt;
    }
    const std::u32string_view rest = std::u32string_view(chars).substr(b + 4, e - b - 4);
    if (rest.empty()) return std::optional<std::optional<uint8_t>>(std::in_place, std::nullopt);
    static constexpr std::pair<std::u32string_view, uint8_t> kSwitches[] = {
        {U" \\* Arabic", 0}, {U" \\* ROMAN", 2}, {U" \\* roman", 3}, {U" \\* ALPHABETIC", 4}, {U" \\* alphabetic", 5}};
    for (const auto& [text, shape] : kSwitches)
        if (rest == text) return std::optional<uint8_t>{shape};
    return std::nullopt;
}

bool is_page_field(const doc::obj::Field& f) { return page_field_shape(f).has_value(); }

// A Roman page number written as Roman numerals write it (1 ... 3999), in
// the switch's case.
std::optional<uint16_t> roman_page_number(std::string_view result, bool upper) {
    if (result.empty() || result.size() > 15) return std::nullopt;
    static constexpr std::pair<char, uint32_t> kDigits[] = {{'I', 1},   {'V', 5},   {'X', 10},  {'L', 50},
                                                            {'C', 100}, {'D', 500}, {'M', 1000}};
    uint32_t total = 0, largest = 0;
    for (size_t i = result.size(); i-- > 0;) {
        uint32_t v = 0;
        for (const auto& [digit, value] : kDigits)
            if (result[i] == (upper ? digit : static_cast<char>(digit - 'A' + 'a'))) v = value;
        if (v == 0) return std::nullopt;
        if (v < largest) total -= v;
        else total += v, largest = v;
    }
    if (total == 0 || total > 3999) return std::nullopt;
    const auto number = static_cast<uint16_t>(total);
    if (drel::text::format_roman(number, upper) != result) return std::nullopt;
    return number;
}

// A plain decimal 0 … 65535 written exactly as its canonical form.
std::optional<uint16_t> page_number(std::string_view result) {
    if (result.empty() || result.size() > 5) return std::nullopt;
    if (result.size() > 1 && result[0] == '0') return std::nullopt;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(result.data(), result.data() + result.size(), v);
    if (ec != std::errc{} || end != result.data() + result.size() || v > 65535) return std::nullopt;
    return static_cast<uint16_t>(v);
}

// The number a page field's result shows: digits, or for a Roman switch
// also the Roman numerals Word writes there.
std::optional<uint16_t> page_field_number(std::string_view result, std::optional<uint8_t> shape) {
    if (const auto number = page_number(result)) return number;
    if (shape == 2 || shape == 3) return roman_page_number(result, shape == 2);
    return std::nullopt;
}

// A page number our DOCX writer wrote: the field's begin, its instruction
// and its result in runs of their own. Read back, it is a field start, the
// result's text and a field end; held as one page-number field again, it
// converts as that field does.
bool is_page_field_start(const doc::InlineObject& o) {
    const auto* s = std::get_if<doc::obj::FieldStart>(&o.v);
    if (!s) return false;
    doc::obj::Field f;
    f.instr = s->instr;
    f.locked = s->locked;
    f.dirty = s->dirty;
    return is_page_field(f);
}

const doc::CharProps& props_at(const doc::Paragraph& para, uint64_t offset) {
    uint64_t end = 0;
    for (const doc::Run& r : para.runs) {
        end += r.len;
        if (offset < end) return r.props.get();
    }
    return para.mark;
}

std::optional<doc::Paragraph> fold_page_field_spans(const doc::Paragraph& para) {
    struct Span {
        uint64_t start, end;  // byte offsets of the start's and the end's marks
        doc::obj::Field field;
    };
    std::vector<Span> spans;
    std::vector<uint64_t> marks;
    for (size_t i = 0; i + 2 < para.text.size(); ++i)
        if (static_cast<unsigned char>(para.text[i]) == 0xEF && static_cast<unsigned char>(para.text[i + 1]) == 0xBF &&
            static_cast<unsigned char>(para.text[i + 2]) == 0xBC)
            marks.push_back(i);
    if (marks.size() != para.objects.size()) return std::nullopt;
    for (size_t k = 0; k + 1 < marks.size(); ++k) {
        if (!is_page_field_start(para.objects[k]) ||
            !std::holds_alternative<doc::obj::FieldEnd>(para.objects[k + 1].v))
            continue;
        const std::string result = para.text.substr(marks[k] + 3, marks[k + 1] - marks[k] - 3);
        const auto& start = std::get<doc::obj::FieldStart>(para.objects[k].v);
        doc::obj::Field f;
        f.instr = start.instr;
        if (!page_field_number(result, *page_field_shape(f))) continue;
        f.result = result;
        spans.push_back({marks[k], marks[k + 1], std::move(f)});
        ++k;
    }
    if (spans.empty()) return std::nullopt;
    doc::Paragraph out = para;
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        // The field takes the properties its result is shown with.
        const doc::CharProps props = props_at(out, it->start + 3);
        if (!doc::para_delete_range(out, it->start, it->end + 3)) return std::nullopt;
        if (!doc::para_insert_object(out, it->start, doc::InlineObject{std::move(it->field)}, props)) return std::nullopt;
    }
    return out;
}

// The target of a hyperlink written as a field: "HYPERLINK" (any ASCII
// case) and one argument, nothing else. A quoted argument reads a
// backslash as taking the next character as it stands (so "\\" is one
// backslash and "\"" a quotation mark); a plain one may hold neither a
// backslash nor a quotation mark. Switches (\l, \o, \t ...), further
// arguments and an empty target give none: a field nested in the
// instruction (HYPERLINK "{ MERGEFIELD Url }") is read as nothing, which
// leaves "" where the target was built.
std::optional<std::string> hyperlink_field_target(std::string_view instr) {
    const std::string_view trimmed = drel::base::trim_unicode_white_space(instr);
    constexpr std::string_view kWord = "HYPERLINK";
    if (trimmed.size() <= kWord.size() || !drel::base::ascii_iequals(trimmed.substr(0, kWord.size()), kWord))
        return std::nullopt;
    const std::u32string chars = drel::base::utf8_to_utf32(trimmed.substr(kWord.size()));
    const auto white = [](char32_t c) { return drel::base::is_unicode_white_space(c); };
    size_t i = 0;
    const size_t e = chars.size();
    if (e == 0 || !white(chars[0])) return std::nullopt;
    while (i < e && white(chars[i])) ++i;
    if (i == e) return std::nullopt;
    std::u32string target;
    if (chars[i] == U'"') {
        for (++i;; ++i) {
            if (i >= e) return std::nullopt;  // no closing quotation mark
            if (chars[i] == U'"') break;
            if (chars[i] == U'\\' && ++i >= e) return std::nullopt;
            target.push_back(chars[i]);
        }
        ++i;
    } else {
        for (; i < e && !white(chars[i]); ++i) {
            if (chars[i] == U'"' || chars[i] == U'\\') return std::nullopt;
            target.push_back(chars[i]);
        }
    }
    if (i != e || target.empty()) return std::nullopt;  // anything after the target, or no target
    std::string out;
    for (const char32_t c : target) drel::base::append_utf8(out, c);
    return out;
}

// The hyperlinks of a paragraph written as fields: a field start with a
// plain hyperlink instruction whose end follows in the same paragraph, with
// no other field opening in between. Keyed by the start's object index: the
// end's index, the target and whether nothing lies between the two. Any
// other field start or end is refused where it stands.
struct HyperlinkField {
    size_t end = 0;
    std::string target;
    bool empty = false;
};
std::map<size_t, HyperlinkField> hyperlink_fields(const doc::Paragraph& para) {
    std::map<size_t, HyperlinkField> found;
    const std::vector<uint64_t> marks = doc::object_placeholder_offsets(para.text);
    if (marks.size() != para.objects.size()) return found;
    for (size_t k = 0; k < para.objects.size(); ++k) {
        const auto* start = std::get_if<doc::obj::FieldStart>(&para.objects[k].v);
        if (!start) continue;
        size_t j = k + 1;
        while (j < para.objects.size() && !std::holds_alternative<doc::obj::FieldStart>(para.objects[j].v) &&
               !std::holds_alternative<doc::obj::FieldEnd>(para.objects[j].v))
            ++j;
        if (j == para.objects.size() || !std::holds_alternative<doc::obj::FieldEnd>(para.objects[j].v)) continue;
        // A field inside the instruction built part of the target, which
        // the instruction no longer holds.
        if (start->instruction_held_field) {
            k = j;
            continue;
        }
        if (auto target = hyperlink_field_target(start->instr))
            found.emplace(k, HyperlinkField{j, std::move(*target), marks[j] == marks[k] + 3});
        k = j;
    }
    return found;
}

uint8_t note_kind(const doc::obj::NoteRef& note) { return note.kind == doc::NoteKind::Footnote ? 0 : 1; }

// The reference mark a note story holds to its own note: HWP numbers the
// note itself, so the mark takes no control, text or position.
bool is_own_note_mark(const WordToHwpContext& ctx, const doc::InlineObject& object) {
    const auto* note = std::get_if<doc::obj::NoteRef>(&object.v);
    return note && note->custom.empty() && ctx.current_note && ctx.current_note->first == note_kind(*note) &&
           ctx.current_note->second == note->id;
}

size_t utf8_char_count(std::string_view s) {
    size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

struct OpenField {
    size_t start = 0;        // character index
    size_t control_idx = 0;  // in the paragraph's controls
};

// The walk's state for one paragraph.
struct Walk {
    WordToHwpContext& ctx;
    const doc::Paragraph& para;
    std::string_view source_id;
    uint32_t depth;
    std::optional<std::string> style;
    model::HwpParagraph out;
    std::vector<model::Control> controls;
    std::vector<model::FieldRange> ranges;
    std::vector<uint32_t> offsets;
    std::vector<model::CharShapeRef> shapes;
    uint64_t pos = 0;     // UTF-16 position
    size_t chars = 0;     // characters in the text
    uint64_t text_chars = 0;
    std::optional<std::string> link;  // the open hyperlink's target
    OpenField link_field;
    std::map<size_t, HyperlinkField> link_fields;
    // The hyperlink field the walk is inside: its start's object index and
    // its target, which the characters up to its end take as their link.
    std::optional<std::pair<size_t, std::optional<std::string>>> in_link_field;
    std::map<std::string, OpenField> bookmarks;

    Status advance(uint32_t units) {
        if (pos > kPositionLimit) return fail("TEXT_LIMIT");
        pos += units;
        return {};
    }

    std::string object_id(size_t index) const { return std::string(source_id) + "/o" + std::to_string(index); }

    void add_control(model::Control c) { controls.push_back(std::move(c)); }

    // A hyperlink of the target begins where the walk stands; close_link ends it.
    Status open_link(const std::string& target) {
        if (auto opened = open_field(model::FieldType::Hyperlink, model::ctrl_id::kFieldHyperlink, target, link_field);
            !opened)
            return opened;
        link = target;
        return advance(8);
    }

    Status close_link() {
        ranges.push_back({link_field.start, chars, link_field.control_idx});
        link.reset();
        return advance(8);
    }

    Status open_field(model::FieldType type, uint32_t ctrl_id, const std::string& command, OpenField& field) {
        const auto id = take_object_id(ctx);
        if (!id) return std::unexpected(id.error());
        model::Field f;
        f.ctrl_id = ctrl_id;
        f.field_type = type;
        f.command = command;
        f.id = *id;
        field = {chars, controls.size()};
        add_control(model::Control::make<model::ControlKind::Field>(std::move(f)));
        return {};
    }

    void append_char(char32_t c) {
        drel::base::append_utf8(out.text, c);
        offsets.push_back(static_cast<uint32_t>(pos));
        ++chars;
    }

    Status convert_object(size_t index, const doc::CharProps& run_props, double font_size);
    Status convert_simple_link(const doc::obj::Field& f, const std::string& target, const std::string& id);
    Status convert_note(const doc::obj::NoteRef& note, const std::string& id);
    Status convert_equation(const doc::obj::Equation& eq, const std::string& id, double font_size);
};

Status Walk::convert_note(const doc::obj::NoteRef& note, const std::string& id) {
    if (!note.custom.empty()) return refuse(ctx, id, "note", "CUSTOM_NOTE_MARK_MAPPING");
    const uint8_t kind = note_kind(note);
    const auto saved = ctx.current_note;
    ctx.current_note = std::pair<uint8_t, uint32_t>{kind, note.id};
    auto paragraphs = convert_story_to_hwp(ctx, note.id, id, depth + 2);
    ctx.current_note = saved;
    if (!paragraphs) return std::unexpected(std::move(paragraphs.error()));
    const auto instance = take_object_id(ctx);
    if (!instance) return std::unexpected(instance.error());
    uint16_t& last = kind == 0 ? ctx.note_numbers.footnote : ctx.note_numbers.endnote;
    if (last == UINT16_MAX) return fail("NOTE_LIMIT");
    ++last;
    worker::record_native_item(ctx.report.items, id, "note");
    model::Note n;
    n.number = last;
    n.instance_id = *instance;
    n.paragraphs = std::move(*paragraphs);
    add_control(kind == 0 ? model::Control::make<model::ControlKind::Footnote>(std::move(n))
                          : model::Control::make<model::ControlKind::Endnote>(std::move(n)));
    return {};
}

Status Walk::convert_equation(const doc::obj::Equation& eq, const std::string& id, double font_size) {
    if (eq.math.linear) return refuse(ctx, id, "equation", "LINEAR_EQUATION_VIEW_MAPPING");
    doc::MList nodes = eq.math.nodes.empty() ? tressel::docx::parse_linear_math(eq.linear) : eq.math.nodes;
    // Math runs of the size of the run holding the equation have no size of
    // their own: it is the equation's base size.
    doc::for_each_math_run(
        nodes,
        [&](doc::MRun& r) {
            if (r.size && static_cast<double>(*r.size) == font_size) r.size.reset();
        },
        0);
    const auto script = convert_omml_to_equation_script(nodes, 0);
    if (!script) return refuse(ctx, id, "equation", script.error());
    if (script->size() > kEquationScriptLimit) return refuse(ctx, id, "equation", "EQUATION_SIZE_LIMIT");
    if (!drel::equation::parse_equation_script(*script))
        return refuse(ctx, id, "equation", "EQUATION_STRUCTURE_MAPPING");
    const EquationMetrics m = measure_equation_script(*script, font_size);
    const auto size = pt_to_hwpunit(static_cast<float>(font_size));
    if (!size) return std::unexpected(size.error());
    const auto width = pt_to_hwpunit(static_cast<float>(m.width));
    if (!width) return std::unexpected(width.error());
    const auto height = pt_to_hwpunit(static_cast<float>(m.height));
    if (!height) return std::unexpected(height.error());
    const auto instance = take_object_id(ctx);
    if (!instance) return std::unexpected(instance.error());
    int16_t baseline = 0;
    if (m.height > 0) baseline = static_cast<int16_t>(std::clamp(round_half_away(m.ascent * 100.0 / m.height), 0.0, 100.0));

    model::Equation e;
    e.common.treat_as_char = !eq.display;
    e.common.width = *width;
    e.common.height = *height;
    e.common.width_rel_to = model::SizeRelTo::Absolute;
    e.common.height_rel_to = model::SizeRelTo::Absolute;
    e.common.instance_id = *instance;
    e.script = *script;
    e.font_name = "HancomEQN";
    e.version = "Equation Version 60";
    e.attr = eq.display ? 1 : 0;
    e.font_size = *size;
    e.baseline = baseline;
    add_control(model::Control::make<model::ControlKind::Equation>(std::move(e)));
    ++ctx.report.source.equations;
    ++ctx.report.output.equations;
    worker::record_native_item(ctx.report.items, id, "equation");
    return {};
}

// A hyperlink written as a simple field: its shown text, linked to its
// target, as the same text on linked runs would be. Inside another
// hyperlink it has no place.
Status Walk::convert_simple_link(const doc::obj::Field& f, const std::string& target, const std::string& id) {
    if (link || in_link_field) return refuse(ctx, id, "field", "FIELD_SEMANTICS_MAPPING");
    const std::u32string shown = drel::base::utf8_to_utf32(f.result);
    for (const char32_t c : shown)
        if ((c < 0x20 && c != U'\t' && c != U'\n') || (c >= 0x7F && c <= 0x9F))
            return refuse(ctx, source_id, "text", "CONTROL_CHARACTER_MAPPING");
    // The run's character shape begins after the field's start, where the
    // text does.
    const uint64_t at = pos;
    if (auto opened = open_link(target); !opened) return opened;
    if (!shapes.empty() && shapes.back().start == at) shapes.back().start = static_cast<uint32_t>(pos);
    for (const char32_t c : shown) {
        append_char(c);
        ++text_chars;
        if (auto adv = advance(drel::model::paragraph_units(c)); !adv) return adv;
    }
    return close_link();
}

Status Walk::convert_object(size_t index, const doc::CharProps& run_props, double font_size) {
    (void)run_props;
    const doc::InlineObject& object = para.objects[index];
    const std::string id = object_id(index);
    if (const auto* b = std::get_if<doc::obj::BookmarkStart>(&object.v)) {
        if (bookmarks.contains(b->name)) return refuse(ctx, id, "bookmark", "DUPLICATE_BOOKMARK");
        OpenField field;
        if (auto opened = open_field(model::FieldType::Bookmark, model::ctrl_id::kFieldBookmark, b->name, field);
            !opened)
            return opened;
        bookmarks.emplace(b->name, field);
        return advance(8);
    }
    if (const auto* b = std::get_if<doc::obj::BookmarkEnd>(&object.v)) {
        const auto it = bookmarks.find(b->name);
        if (it == bookmarks.end()) return fail("BOOKMARK_RANGE_MAPPING");
        ranges.push_back({it->second.start, chars, it->second.control_idx});
        bookmarks.erase(it);
        return advance(8);
    }

    if (auto step = take_conversion_step(ctx, depth, kParagraphDepthLimit - 1); !step) return step;
    auto form = convert_form_control_to_hwp(ctx, object, id, depth + 2);
    if (!form) return std::unexpected(std::move(form.error()));
    if (*form) {
        add_control(model::Control::make<model::ControlKind::FormObject>(std::move(**form)));
        return advance(8);
    }

    if (std::holds_alternative<doc::obj::Image>(object.v)) {
        auto picture = convert_picture_to_hwp(ctx, grown_past_outline(ctx, object), id);
        if (!picture) return std::unexpected(std::move(picture.error()));
        add_control(model::Control::make<model::ControlKind::Picture>(std::move(*picture)));
        return advance(8);
    }
    if (is_drawing(object)) {
        auto shape = convert_group_to_hwp(ctx, grown_past_outline(ctx, object), id, depth + 2);
        if (!shape) return std::unexpected(std::move(shape.error()));
        add_control(model::Control::make<model::ControlKind::Shape>(std::move(*shape)));
        return advance(8);
    }
    if (const auto* f = std::get_if<doc::obj::Field>(&object.v)) {
        if (auto target = hyperlink_field_target(f->instr)) return convert_simple_link(*f, *target, id);
        const auto shape = page_field_shape(*f);
        if (!shape) return refuse(ctx, id, "field", "FIELD_SEMANTICS_MAPPING");
        const auto number = page_field_number(f->result, *shape);
        if (!number) return refuse(ctx, id, "field", "PAGE_FIELD_RESULT_MAPPING");
        worker::record_native_item(ctx.report.items, id, "field");
        model::AutoNumber an;
        an.number_type = model::NumberType::Page;
        an.format = shape->value_or(ctx.page_number_format);
        an.stored_number = *number;
        an.number = *number;
        add_control(model::Control::make<model::ControlKind::AutoNumber>(an));
        append_char(U' ');
        text_chars += utf8_char_count(f->result);
        return advance(8);
    }
    if (std::holds_alternative<doc::obj::FieldStart>(object.v) || std::holds_alternative<doc::obj::FieldEnd>(object.v))
        return refuse(ctx, id, "field", "FIELD_SEMANTICS_MAPPING");
    if (const auto* n = std::get_if<doc::obj::NoteRef>(&object.v)) {
        if (auto converted = convert_note(*n, id); !converted) return converted;
        return advance(8);
    }
    if (const auto* eq = std::get_if<doc::obj::Equation>(&object.v)) {
        if (auto converted = convert_equation(*eq, id, font_size); !converted) return converted;
        return advance(8);
    }
    if (std::holds_alternative<doc::obj::Opaque>(object.v)) return refuse(ctx, id, "opaque", "OPAQUE_OBJECT_MAPPING");
    return refuse(ctx, id, "object", "NATIVE_OBJECT_MAPPING");
}

size_t count_object_marks(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            static_cast<unsigned char>(text[i + 2]) == 0xBC)
            ++n;
    return n;
}

// A run of spaces only with a spacing that widens them, as the HWP to DOCX
// direction writes HWP's half-em space (over the char shape's own spacing,
// which may be negative): the run's properties without the widening, as
// HWP widens the space itself. (Spaces without a spacing of their own are
// left as they are.) Only such a run has its properties resolved here.
std::optional<doc::CharProps> without_space_widening(const WordToHwpContext& ctx,
                                                     const std::optional<std::string>& para_style,
                                                     const doc::CharProps& props, std::string_view text) {
    if (text.empty() || text.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
    const tressel::docx::EffectiveRunProps e = effective_run(ctx, para_style, props);
    if (e.spacing <= 0.0f) return std::nullopt;
    const auto em = drel::text::half_em_space_widening(e.font, e.bold, e.italic);
    if (!em || *em <= 0.0) return std::nullopt;
    // As the HWP to DOCX direction writes it: down to a twentieth of a point.
    const float wider = std::floor(static_cast<float>(*em) * e.size * e.scale / 100.0f * 20.0f) / 20.0f;
    doc::CharProps out = props;
    out.spacing = e.spacing - wider;
    return out;
}

// The height a drawing set in the line takes there (its effect extents
// too); none for a drawing that floats.
std::optional<float> in_line_height(const doc::InlineObject& o) {
    return std::visit(
        [](const auto& d) -> std::optional<float> {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, doc::obj::Image> || std::is_same_v<T, doc::obj::Graphic> ||
                          std::is_same_v<T, doc::obj::Shape> || std::is_same_v<T, doc::obj::Group>) {
                if (d.float_.wrap != doc::WrapKind::Inline) return std::nullopt;
                return d.h + d.float_.effect[1] + d.float_.effect[3];
            } else {
                return std::nullopt;
            }
        },
        o.v);
}

// The sizes a paragraph's text is set at, and the tallest drawing set in
// its lines; none where an equation stands in it. A floating drawing
// stands beside or between the lines, in none of them: it makes no line
// taller. Runs of object marks alone take no size of their own.
std::optional<TextSizes> text_sizes(const WordToHwpContext& ctx, const doc::Paragraph& para) {
    float tallest_object = 0.0f;
    for (const doc::InlineObject& o : para.objects) {
        if (std::holds_alternative<doc::obj::Equation>(o.v)) return std::nullopt;
        if (!is_drawing(o)) continue;
        const std::optional<float> h = in_line_height(o);
        if (!h) continue;
        if (!std::isfinite(*h)) return std::nullopt;
        tallest_object = std::max(tallest_object, *h);
    }
    std::optional<TextSizes> out;
    bool unsized = false;
    // Text past the runs takes the paragraph mark's properties.
    const auto take = [&](std::string_view t, const doc::CharProps& props) {
        bool marks_only = true;
        for (size_t b = 0; b < t.size() && marks_only;) marks_only = drel::base::decode_utf8(t, b) == kObjectMark;
        if (marks_only) return;
        const float size = effective_run(ctx, para.props.style, props).size;
        if (!std::isfinite(size) || size <= 0.0f) unsized = true;
        if (!out) out = TextSizes{size, size};
        out->smallest = std::min(out->smallest, size);
        out->tallest = std::max(out->tallest, size);
    };
    const std::string_view text = para.text;
    size_t at = 0;
    for (const doc::Run& r : para.runs) {
        if (at >= text.size()) break;
        take(text.substr(at, r.len), r.props.get());
        at += std::min<uint64_t>(r.len, text.size() - at);
    }
    if (at < text.size()) take(text.substr(at), para.mark);
    if (unsized) return std::nullopt;
    if (out) out->tallest_object = tallest_object;
    return out;
}

// The size (points) of the paragraph's last character, which HWP draws a
// head without a char shape of its own at: the paragraph mark's past the
// runs and in an empty paragraph.
std::optional<float> last_char_size(const WordToHwpContext& ctx, const doc::Paragraph& para) {
    const doc::CharProps* last = &para.mark;
    const std::string_view text = para.text;
    size_t at = 0;
    for (const doc::Run& r : para.runs) {
        if (at >= text.size()) break;
        if (r.len > 0) last = &r.props.get();
        at += std::min<uint64_t>(r.len, text.size() - at);
    }
    if (at < text.size()) last = &para.mark;
    const float size = effective_run(ctx, para.props.style, *last).size;
    if (!std::isfinite(size) || size <= 0.0f) return std::nullopt;
    return size;
}

}  // namespace

std::optional<model::PageNumberPos> page_number_position(const doc::Paragraph& para, bool footer,
                                                         uint8_t section_format) {
    const auto folded = fold_page_field_spans(para);
    const doc::Paragraph& p = folded ? *folded : para;
    doc::Paragraph plain = doc::new_paragraph();
    plain.props.align = p.props.align;
    if (p.props != plain.props || p.mark != plain.mark || p.section || p.objects.size() != 1 ||
        count_object_marks(p.text) != 1)
        return std::nullopt;
    for (const doc::Run& r : p.runs)
        if (r.props.get() != doc::CharProps{}) return std::nullopt;
    const auto* f = std::get_if<doc::obj::Field>(&p.objects.front().v);
    if (!f) return std::nullopt;
    const auto shape = page_field_shape(*f);
    if (!shape || !page_field_number(f->result, *shape)) return std::nullopt;
    model::PageNumberPos pos;
    if (!p.props.align) return std::nullopt;
    switch (*p.props.align) {
        case doc::Justification::Left: pos.position = 1; break;
        case doc::Justification::Center: pos.position = 2; break;
        case doc::Justification::Right: pos.position = 3; break;
        default: return std::nullopt;
    }
    if (footer) pos.position += 3;
    // The same character on both sides, or none: the side character. (A
    // prefix or suffix of its own has no place in an HWPX page number.)
    const std::u32string chars = drel::base::utf8_to_utf32(p.text);
    const size_t mark = chars.find(kObjectMark);
    const std::u32string_view before = std::u32string_view(chars).substr(0, mark);
    const std::u32string_view after = std::u32string_view(chars).substr(mark + 1);
    if (before != after || before.size() > 1 || (!before.empty() && (before[0] == U' ' || before[0] < 0x20)))
        return std::nullopt;
    if (!before.empty()) pos.dash_char = before[0];
    pos.format = shape->value_or(section_format);
    return pos;
}

Result<model::HwpParagraph> convert_paragraph_content_to_hwp(WordToHwpContext& ctx, const doc::Paragraph& para,
                                                             std::string_view source_id, uint32_t depth) {
    if (const auto folded = fold_page_field_spans(para))
        return convert_paragraph_content_to_hwp(ctx, *folded, source_id, depth);
    if (auto step = take_conversion_step(ctx, depth, kParagraphDepthLimit); !step)
        return std::unexpected(std::move(step.error()));
    const std::string& text = para.text;
    if (count_object_marks(text) != para.objects.size())
        return refuse(ctx, source_id, "paragraph", "OBJECT_SLOT_MISMATCH");
    if (text.find('\x0C') != std::string::npos || text.find('\x0E') != std::string::npos)
        return refuse(ctx, source_id, "paragraph", "INLINE_PAGE_BREAK_MAPPING");
    const auto para_shape = convert_paragraph_properties_to_hwp(ctx, para.props, source_id, text_sizes(ctx, para),
                                                                last_char_size(ctx, para));
    if (!para_shape) return std::unexpected(para_shape.error());
    const std::string style_id = para.props.style ? *para.props.style : "Normal";
    const auto style = convert_style_to_hwp(ctx, style_id, source_id);
    if (!style) return std::unexpected(style.error());

    Walk w{ctx, para, source_id, depth, para.props.style, model::HwpParagraph::new_empty(), {}, {}, {}, {}, 0, 0, 0,
           std::nullopt, {}, hyperlink_fields(para), std::nullopt, {}};
    w.out.line_segs.clear();
    w.out.text.reserve(text.size());

    // The run in effect, converted once per run.
    size_t run_index = 0;
    uint64_t run_end = para.runs.empty() ? 0 : para.runs[0].len;
    size_t converted_run = SIZE_MAX;
    ConvertedRun run;
    size_t object_index = 0;

    for (size_t b = 0; b < text.size();) {
        const size_t at = b;
        const char32_t c = drel::base::decode_utf8(text, b);
        while (run_index < para.runs.size() && run_end <= at) {
            ++run_index;
            if (run_index < para.runs.size()) run_end += para.runs[run_index].len;
        }
        const doc::CharProps& props = run_index < para.runs.size() ? para.runs[run_index].props.get() : para.mark;
        if (c == kObjectMark && object_index < para.objects.size() && is_own_note_mark(ctx, para.objects[object_index])) {
            if (auto step = take_conversion_step(ctx, depth, kParagraphDepthLimit - 1); !step)
                return std::unexpected(std::move(step.error()));
            ++object_index;
            continue;
        }
        // A hyperlink written as a field: its start and end marks take no
        // place of their own; what lies between is linked as a run with that
        // target would be.
        if (c == kObjectMark && object_index < para.objects.size()) {
            const auto field = w.link_fields.find(object_index);
            const bool end = w.in_link_field && w.link_fields.at(w.in_link_field->first).end == object_index;
            if (field != w.link_fields.end() || end) {
                if (auto step = take_conversion_step(ctx, depth, kParagraphDepthLimit - 1); !step)
                    return std::unexpected(std::move(step.error()));
                if (end) {
                    w.in_link_field.reset();
                } else {
                    w.in_link_field.emplace(object_index, field->second.target);
                    // A hyperlink over nothing stays one, of no length, unless
                    // a link of its target is open around it.
                    const std::string& target = field->second.target;
                    if (field->second.empty && !(w.link && *w.link == target)) {
                        if (w.link)
                            if (auto closed = w.close_link(); !closed) return std::unexpected(std::move(closed.error()));
                        if (auto opened = w.open_link(target); !opened) return std::unexpected(std::move(opened.error()));
                        if (auto closed = w.close_link(); !closed) return std::unexpected(std::move(closed.error()));
                    }
                }
                ++object_index;
                continue;
            }
        }
        // Hyperlinks.
        const std::optional<std::string>* link = nullptr;
        ConvertedRun drawing_run;
        const bool proof_off_drawing = c == kObjectMark && object_index < para.objects.size() &&
                                       is_drawing(para.objects[object_index]) && props.no_proof && *props.no_proof;
        uint32_t shape_id = 0;
        if (proof_off_drawing) {
            doc::CharProps copy = props;
            copy.no_proof = false;
            auto r = convert_run_to_hwp(ctx, w.style, copy, source_id);
            if (!r) return std::unexpected(std::move(r.error()));
            drawing_run = std::move(*r);
            link = &drawing_run.effective.link;
        } else {
            if (converted_run != run_index) {
                std::optional<doc::CharProps> narrowed;
                if (run_index < para.runs.size())
                    narrowed = without_space_widening(
                        ctx, w.style, props,
                        std::string_view(text).substr(run_end - para.runs[run_index].len, para.runs[run_index].len));
                auto r = convert_run_to_hwp(ctx, w.style, narrowed ? *narrowed : props, source_id,
                                            narrowed.has_value());
                if (!r) return std::unexpected(std::move(r.error()));
                run = std::move(*r);
                converted_run = run_index;
            }
            link = &run.effective.link;
        }
        if (w.in_link_field) {
            // A link of the text's own inside the field must be the field's.
            const std::optional<std::string>& field_link = w.in_link_field->second;
            if (*link && **link != *field_link)
                return refuse(ctx, w.object_id(w.in_link_field->first), "field", "FIELD_SEMANTICS_MAPPING");
            link = &field_link;
        }
        if (w.link && (!*link || **link != *w.link))
            if (auto closed = w.close_link(); !closed) return std::unexpected(std::move(closed.error()));
        if (*link && !w.link)
            if (auto opened = w.open_link(**link); !opened) return std::unexpected(std::move(opened.error()));
        if (proof_off_drawing) {
            ctx.report.items.push_back({w.object_id(object_index), "object-anchor", "native-decomposed",
                                        "NON_TEXT_OBJECT_PROOFING_NOT_APPLICABLE"});
            shape_id = drawing_run.char_shape_id;
        } else {
            shape_id = run.char_shape_id;
        }
        if (w.shapes.empty() || w.shapes.back().char_shape_id != shape_id)
            w.shapes.push_back({static_cast<uint32_t>(w.pos), shape_id});

        if (c == kObjectMark) {
            const double size = proof_off_drawing ? drawing_run.effective.size : run.effective.size;
            if (auto converted = w.convert_object(object_index, props, size); !converted)
                return std::unexpected(std::move(converted.error()));
            ++object_index;
            continue;
        }
        if ((c < 0x20 && c != U'\t' && c != U'\n') || (c >= 0x7F && c <= 0x9F))
            return refuse(ctx, source_id, "text", "CONTROL_CHARACTER_MAPPING");
        w.append_char(c);
        ++w.text_chars;
        if (auto adv = w.advance(drel::model::paragraph_units(c)); !adv) return std::unexpected(std::move(adv.error()));
    }

    if (w.link)
        if (auto closed = w.close_link(); !closed) return std::unexpected(std::move(closed.error()));
    if (!w.bookmarks.empty()) return refuse(ctx, source_id, "bookmark", "CROSS_PARAGRAPH_BOOKMARK_MAPPING");
    if (w.shapes.empty()) {
        const auto mark = convert_run_properties_to_hwp(ctx, w.style, para.mark, source_id);
        if (!mark) return std::unexpected(mark.error());
        w.shapes.push_back({0, *mark});
    }
    if (w.pos >= UINT32_MAX) return fail("TEXT_LIMIT");

    model::HwpParagraph& out = w.out;
    out.char_offsets.assign(w.offsets.begin(), w.offsets.end());
    out.char_shapes.assign(w.shapes.begin(), w.shapes.end());
    out.field_ranges.assign(w.ranges.begin(), w.ranges.end());
    for (auto& c : w.controls) out.controls.push_back(std::move(c));
    out.char_count = static_cast<uint32_t>(w.pos + 1);
    out.para_shape_id = *para_shape;
    out.style_id = *style;
    ++ctx.report.source.paragraphs;
    ++ctx.report.output.paragraphs;
    ctx.report.source.textCharacters += w.text_chars;
    ctx.report.output.textCharacters += w.text_chars;
    worker::record_native_item(ctx.report.items, source_id, "paragraph");
    return std::move(out);
}

Result<std::vector<model::HwpParagraph>> convert_story_to_hwp(WordToHwpContext& ctx, uint32_t story_id,
                                                              std::string_view parent_id, uint32_t depth) {
    if (auto step = take_conversion_step(ctx, depth, kParagraphDepthLimit); !step)
        return std::unexpected(std::move(step.error()));
    if (ctx.stories_in_progress.contains(story_id))
        return fail(record_mapping_gap(ctx.report, parent_id, "story", "CYCLIC_STORY_REFERENCE"));
    const auto part = ctx.word.parts.find(story_id);
    ctx.referenced_stories.insert(story_id);
    if (part == ctx.word.parts.end()) return fail("MISSING_STORY");
    ctx.stories_in_progress.insert(story_id);
    const std::string id = std::string(parent_id) + "/story" + std::to_string(story_id);
    auto paragraphs = convert_blocks_to_hwp(ctx, part->second.blocks, id, depth + 1);
    ctx.stories_in_progress.erase(story_id);
    return paragraphs;
}

}  // namespace mirn::word_to_hwp
