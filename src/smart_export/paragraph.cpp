// Paragraph blocks: text runs, list numbers, inline controls of runs
// (bookmarks, links, footnotes, objects, shapes, pictures, equations) and
// decorations, with the UTF-16 position of everything in the paragraph.

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "renderer/embedded_font.h"
#include "renderer/equation/layout.h"
#include "renderer/equation/parser.h"
#include "smart_export/builders.h"
#include "smart_export/objects.h"

namespace drel::smart_export {

namespace {

// Turns a JSON paragraph block into a model paragraph: build_paragraph_block registers a paragraph
// shape, then walks the runs and hands them to the add_ functions, which write into one
// ParagraphBuilder. The builder keeps text, offsets, controls and the UTF-16 position in step, so
// the order of calls fixes where things land. Footnotes call back into build_paragraph_block for
// their own paragraphs and then get a number inserted in front. Styles, instance ids, bookmark
// names and preview text go into the shared export context, and what was added there stays when a
// later step fails.
constexpr uint32_t kMaskFieldStart = 1u << 3;
constexpr uint32_t kMaskFieldEnd = 1u << 4;
constexpr uint32_t kMaskExtended = 1u << 11;
constexpr uint32_t kMaskFootnote = 1u << 17;
constexpr uint32_t kMaskAutoNumber = 1u << 18;
constexpr uint32_t kMaskBookmark = 1u << 22;
// UTF-16 units that one control occupies in the paragraph's position count, although it adds no
// character to the text.
constexpr uint32_t kSlot = 8;

// Both limits count bytes of the UTF-8 input, not characters.
constexpr size_t kMaxLinkBytes = 8192;
constexpr size_t kMaxEquationBytes = 32768;

bool has_key(const Json& run, std::string_view key) { return member(run, key) != nullptr; }

bool is_object_run(const Json& run) {
    return has_key(run, "picture") || has_key(run, "shape") || has_key(run, "object") || has_key(run, "math");
}

// Wider than is_object_run: notes and bookmarks count here too, although they do not make a line
// taller.
bool is_rich_run(const Json& run) {
    return has_key(run, "note") || has_key(run, "bookmark") || is_object_run(run);
}

// The paragraph under construction and its running UTF-16 position.
struct ParagraphBuilder {
    model::HwpParagraph p;
    uint32_t pos = 0;
    size_t chars = 0;  // characters of p.text

    void append_char(char32_t c) {
        // The offset is the position before the character, so it must be stored before pos moves
        // on.
        p.char_offsets.push_back(pos);
        base::append_utf8(p.text, c);
        pos += model::paragraph_units(c);
        ++chars;
    }
    void append_text(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) append_char(base::decode_utf8(text, i));
    }
    // Controls are stored in text order, and their index in p.controls is what field ranges refer
    // to. No entry goes into char_offsets.
    void add_control(model::Control c, uint32_t mask_bits) {
        p.controls.push_back(std::move(c));
        p.control_mask |= mask_bits;
        pos += kSlot;
    }
};

// ---- Inline controls of runs --------------------------------------------------

Status add_bookmark(SmartExportContext& context, ParagraphBuilder& b, const Json& value) {
    if (!value.is_string()) return fail("Invalid bookmark");
    const auto& name = value.get_ref<const std::string&>();
    if (!is_bookmark_name(name)) return fail("Invalid bookmark");
    // The set belongs to the context, so a name already used in another paragraph of the export is
    // refused as well.
    if (!context.bookmark_names.insert(name).second) return fail("Invalid bookmark");
    b.add_control(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{name}), kMaskBookmark);
    return {};
}

// Accepts web addresses and "#name" links to bookmarks; the length and character checks apply to
// both.
Status check_link(SmartExportContext& context, std::string_view href) {
    bool ok = href.starts_with("https://") || href.starts_with("http://");
    if (!ok && href.starts_with("#") && is_bookmark_name(href.substr(1))) ok = true;
    if (!ok || href.size() > kMaxLinkBytes || has_space_or_control(href)) return fail("Invalid link");
    // The target is only recorded, not looked up, so a link may come before its bookmark.
    if (href.starts_with("#")) context.bookmark_targets.insert(std::string(href.substr(1)));
    return {};
}

Result<model::HwpParagraph> build_note_paragraph(SmartExportContext& context, const Json& entry) {
    if (text_member(entry, "type") != "paragraph") return fail("Unsupported footnote content");
    const auto runs = require_array(entry, "runs");
    if (!runs) return std::unexpected(runs.error());
    // Refusing notes, bookmarks and objects here also stops the recursion: a note's runs cannot
    // open another note.
    if (runs_have_inline_items(**runs)) return fail("Unsupported footnote content");
    const auto x = require_number(entry, "x");
    if (!x) return std::unexpected(x.error());
    const auto y = require_number(entry, "y");
    if (!y) return std::unexpected(y.error());
    const auto width = require_number(entry, "width");
    if (!width) return std::unexpected(width.error());
    // The entry's own box is passed as the container, so its offset inside the container is zero
    // and the vertical position of its line starts at 0.
    return build_paragraph_block(context, entry, *x, *y, *width);
}

// Puts the footnote number in front of the note's first paragraph: two
// spaces in the text (the number and its gap), every later position moved.
void insert_note_number(SmartExportContext& context, model::HwpParagraph& first, uint16_t number) {
    auto& shapes = context.document.doc_info.char_shapes;
    const uint32_t old_first = first.char_shapes.empty() ? 0 : first.char_shapes.front().char_shape_id;
    // An id outside the table falls back to shape 0, so the table must not be empty.
    const uint32_t template_id = old_first < shapes.size() ? old_first : 0;
    // A copy, not a reference: the push_back below may reallocate the table. The copied raw_data
    // is cleared because it belongs to the source shape, not to the resized one.
    model::CharShape cs = shapes[template_id];
    cs.raw_data.reset();
    // The number is set at 90 percent of the text size, for example 900 for a base size of 1000.
    cs.base_size = round_to_i32(cs.base_size * 0.9);
    const auto number_shape = static_cast<uint32_t>(shapes.size());
    shapes.push_back(std::move(cs));

    first.text.insert(0, "  ");
    // The first space stands for the number control at 0, the second is the gap at 8. Offsets {0,
    // 1, 2} become {0, 8, 9, 10, 11}.
    std::vector<uint32_t> offsets{0, 8};
    offsets.reserve(first.char_offsets.size() + 2);
    for (uint32_t o : first.char_offsets) offsets.push_back(o + 9);
    first.char_offsets.assign(offsets.begin(), offsets.end());

    // The small shape covers just the number; from the gap on, the paragraph's first shape
    // applies. A single run {0, 5} becomes {0, new}, {8, 5}, {9, 5}.
    std::vector<model::CharShapeRef> runs{{0, number_shape}, {8, old_first}};
    for (const auto& r : first.char_shapes) runs.push_back({r.start + 9, r.char_shape_id});
    first.char_shapes.assign(runs.begin(), runs.end());

    // Start and end count characters, so they move by the two spaces and not by the nine units.
    // The control index moves because the number becomes control 0.
    for (auto& f : first.field_ranges) {
        f.start_char_idx += 2;
        f.end_char_idx += 2;
        f.control_idx += 1;
    }
    first.char_count += 9;
    first.control_mask |= kMaskAutoNumber;

    model::AutoNumber n;
    n.number_type = model::NumberType::Footnote;
    n.stored_number = number;
    n.number = number;
    n.format = 0;
    n.superscript = false;
    n.suffix_char = U')';
    first.controls.insert(first.controls.begin(), model::Control::make<model::ControlKind::AutoNumber>(n));
    // control_data runs parallel to controls when it is filled, so it needs an empty entry at the
    // same place; an empty list stays empty.
    if (!first.control_data.empty()) first.control_data.insert(first.control_data.begin(), std::nullopt);
}

Status add_footnote(SmartExportContext& context, ParagraphBuilder& b, const Json& note) {
    const auto number = unsigned_member(note, "number");
    // The number must fit the 16-bit field of the note, and 0 is refused.
    if (!number || *number == 0 || *number > 65535) return fail("Invalid footnote number");
    const auto paragraphs = require_array(note, "paragraphs");
    if (!paragraphs) return std::unexpected(paragraphs.error());
    // At least one paragraph is required, because the number is later inserted into
    // paragraphs.front().
    if ((*paragraphs)->empty() || (*paragraphs)->size() > 50) return fail("Invalid footnote paragraphs");

    model::Note out;
    // Tells the builders called below that they work inside a note. It has to be reset on the
    // error path as well, or later body paragraphs would be built as note content.
    context.in_note = true;
    for (const Json& entry : **paragraphs) {
        auto p = build_note_paragraph(context, entry);
        if (!p) {
            context.in_note = false;
            return std::unexpected(p.error());
        }
        out.paragraphs.push_back(std::move(*p));
    }
    context.in_note = false;

    out.number = static_cast<uint16_t>(*number);
    // Only the first paragraph carries the number, and it must be complete first because its
    // positions are shifted.
    insert_note_number(context, out.paragraphs.front(), out.number);
    out.suffix_char = U')';
    out.instance_id = context.take_instance_id();
    b.add_control(model::Control::make<model::ControlKind::Footnote>(std::move(out)), kMaskFootnote);
    return {};
}

// Parses and lays out the script only to learn its size and baseline; the model stores the script
// itself.
Status add_equation(SmartExportContext& context, ParagraphBuilder& b, const Json& run, const Json& math) {
    const std::string_view script = text_member(math, "script").value_or("");
    // Trimming serves the emptiness test alone; the script keeps its outer spaces.
    if (base::trim_unicode_white_space(script).empty() || script.size() > kMaxEquationBytes)
        return fail("Invalid equation");
    const auto size = require_number(run, "size");
    if (!size) return std::unexpected(size.error());
    if (*size < 6.0 || *size > 72.0) return fail("Equation size limit");

    const std::string clean = replace_control_characters(script);
    equation::EqParser parser = equation::make_eq_parser(equation::tokenize_equation_str(clean));
    const equation::EqNode tree = equation::parse_eq_expression(parser);
    // The size is in points and the layout works in pixels: 12 points become 16.
    const equation::EqLayoutBox box = equation::layout_eq_node(tree, *size * 4.0 / 3.0, false);
    // Rejecting a zero or non-finite box here also protects the division by box.height below.
    if (!std::isfinite(box.width) || !(box.width > 0) || !std::isfinite(box.height) || !(box.height > 0))
        return fail("Invalid equation layout");

    model::Equation eq;
    auto& c = eq.common;
    c.attr = 0x002A2301u;
    c.width = px_to_hwpunit(box.width);
    c.height = px_to_hwpunit(box.height);
    c.instance_id = context.take_instance_id();
    c.treat_as_char = true;
    c.flow_with_text = true;
    c.allow_overlap = false;
    c.vert_rel_to = model::VertRelTo::Page;
    c.horz_rel_to = model::HorzRelTo::Para;
    c.vert_align = model::VertAlign::Top;
    c.horz_align = model::HorzAlign::Left;
    c.width_rel_to = model::SizeRelTo::Absolute;
    c.height_rel_to = model::SizeRelTo::Absolute;
    c.text_wrap = model::TextWrap::TopAndBottom;
    eq.script = clean;
    eq.font_name = "HYhwpEQ";
    eq.version = "Equation Version 60";
    eq.attr = 0;
    // Stored in hundredths of a point, so 12 points become 1200.
    eq.font_size = round_to_u32(*size * 100.0);
    const auto color = text_member(run, "color");
    eq.color = color ? colorref_from_hex(*color) : 0;
    // The baseline is the ascent as a percentage of the height: an ascent of 15 in a box 20 high
    // gives 75. The clamp keeps the cast to int16_t in range.
    const double baseline = std::round(box.ascent * 100.0 / box.height);
    eq.baseline = static_cast<int16_t>(std::clamp(std::isfinite(baseline) ? baseline : 0.0, 0.0, 100.0));
    b.add_control(model::Control::make<model::ControlKind::Equation>(std::move(eq)), kMaskExtended);

    // Goes into the preview at once, so it stands before the text of the paragraph that holds the
    // equation, which is appended at the end of the block.
    if (const auto latex = text_member(math, "latex")) context.preview_text.append(*latex);
    context.preview_text.push_back('\n');
    return {};
}

// Precondition: is_object_run(run) holds, since the last line dereferences "math" without a test.
// If several keys are present, the order object, shape, picture, math decides.
Status add_inline_object(SmartExportContext& context, ParagraphBuilder& b, const Json& run) {
    if (const Json* obj = member(run, "object")) {
        auto shape = build_object_block(context, *obj, 0.0, 0, 0);
        if (!shape) return std::unexpected(shape.error());
        b.add_control(model::Control::make<model::ControlKind::Shape>(std::move(*shape)), kMaskExtended);
        return {};
    }
    if (const Json* shape_block = member(run, "shape")) {
        auto shape = build_shape_object(context, *shape_block, false);
        if (!shape) return std::unexpected(shape.error());
        b.add_control(model::Control::make<model::ControlKind::Shape>(std::move(*shape)), kMaskExtended);
        return {};
    }
    if (const Json* picture_block = member(run, "picture")) {
        auto picture = build_positioned_picture(context, *picture_block, false);
        if (!picture) return std::unexpected(picture.error());
        // The picture arrives anchored to the paper, so it must be switched to inline placement
        // before it becomes a control.
        place_picture_inline(picture->common);
        b.add_control(model::Control::make<model::ControlKind::Picture>(std::move(*picture)), kMaskExtended);
        return {};
    }
    return add_equation(context, b, run, *member(run, "math"));
}

// ---- Text runs ------------------------------------------------------------------

Result<std::vector<std::pair<uint32_t, int8_t>>> spacing_segments(SmartExportContext& context, const Json& run,
                                                                   std::string_view text,
                                                                   const model::CharShape& cs) {
    const auto spacing = number_member(run, "spacing");
    // Without spacing there is one segment from offset 0 with 0 percent, and no font is needed, so
    // a run still gets its character shape.
    if (!spacing || *spacing == 0) return std::vector<std::pair<uint32_t, int8_t>>{{0, 0}};
    // Non-zero spacing needs the font's own bytes, so a font key without stored data fails the
    // run.
    const std::string_view key = text_member(run, "fontKey").value_or("");
    const auto found = context.font_ids.find(std::string(key));
    if (found == context.font_ids.end()) return fail("FONT_UNAVAILABLE");
    const model::BinDataContent* item = context.document.find_bin_data(found->second);
    if (!item) return fail("FONT_UNAVAILABLE");
    const model::SharedBytes bytes = item->bin_data_shared_bytes();
    // base_size is in hundredths of a point and 75 of them make a pixel: 1200 gives 16 pixels.
    // Superscript and subscript are measured at 0.7 of that, here 11.2.
    double size_px = cs.base_size / 75.0;
    if (cs.superscript || cs.subscript) size_px *= 0.7;
    return text::char_spacing_runs(text, *bytes, size_px, *spacing);
}

// Order matters: the field control comes first, then the character shapes, then the text, then the
// end of the field. Each step reads the position left by the one before.
Status add_text_run(SmartExportContext& context, ParagraphBuilder& b, const Json& run, bool number_as_text) {
    const std::string text = replace_control_characters(text_member(run, "text").value_or(""));
    const std::string_view href = text_member(run, "href").value_or("");
    std::optional<size_t> field_index;
    size_t field_start = 0;
    if (!href.empty()) {
        if (auto ok = check_link(context, href); !ok) return ok;
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldHyperlink;
        f.field_type = model::FieldType::Hyperlink;
        f.attr = 0;
        // Semicolons separate the parts of the command, so those in the address are escaped first:
        // "a;b" gives "a%3Bb;1;0;0;".
        f.command = escape_semicolons(href) + ";1;0;0;";
        f.id = context.take_instance_id();
        // Index and start are taken before add_control, so the index names this field and the
        // start names the first character of the link text.
        field_index = b.p.controls.size();
        field_start = b.chars;
        b.add_control(model::Control::make<model::ControlKind::Field>(std::move(f)), kMaskFieldStart | kMaskFieldEnd);
    }

    auto cs = build_run_char_shape(context, run);
    if (!cs) return std::unexpected(cs.error());
    const auto segments = spacing_segments(context, run, text, *cs);
    if (!segments) return std::unexpected(segments.error());

    SpacingCache cache;
    for (const auto& [offset, percent] : *segments) {
        // Segments with different spacing need their own character shape. The cache lasts for this
        // run, whose segments share the base shape cs.
        const uint32_t id = spacing_variant_char_shape(context, cache, *cs, percent);
        // True at most once per paragraph: it needs the placeholder {0, 0} to be the sole entry,
        // and afterwards there are at least two. A number three units long leads to {0, id} and
        // {3, id}.
        if (number_as_text && offset == 0 && b.p.char_shapes.size() == 1 && b.p.char_shapes[0].start == 0 &&
            b.p.char_shapes[0].char_shape_id == 0) {
            // The list number written as text takes the style of the first text run.
            b.p.char_shapes.clear();
            b.p.char_shapes.push_back({0, id});
        }
        // The offset is relative to the run, so this must happen before append_text moves b.pos.
        b.p.char_shapes.push_back({b.pos + offset, id});
    }
    b.append_text(text);

    if (field_index) {
        // The end index is one past the last character of the link.
        b.p.field_ranges.push_back(model::FieldRange{field_start, b.chars, *field_index});
        // The end of the field takes a slot but has no entry in controls. Link text "ab" at
        // position 0 puts the letters at 8 and 9, the end at 10, and following text at 18.
        b.pos += kSlot;
    }
    return {};
}

// New shapes start as a copy of the first one, so para_shapes must not be empty.
model::ParaShape new_para_shape(const model::DocInfo& info) {
    model::ParaShape ps = info.para_shapes.front();
    ps.raw_data.reset();
    return ps;
}

// A missing or unknown value means left.
model::Alignment alignment_of(const Json& block) {
    const std::string_view align = text_member(block, "align").value_or("");
    if (align == "end" || align == "right") return model::Alignment::Right;
    if (align == "center") return model::Alignment::Center;
    if (align == "justify") return model::Alignment::Justify;
    return model::Alignment::Left;
}

}  // namespace

// ---- Run lists --------------------------------------------------------------------

bool runs_are_plain(const Json& runs) {
    if (!runs.is_array()) return true;
    return std::none_of(runs.begin(), runs.end(), [](const Json& r) { return is_object_run(r); });
}

bool runs_have_inline_items(const Json& runs) {
    if (!runs.is_array()) return false;
    return std::any_of(runs.begin(), runs.end(), [](const Json& r) { return is_rich_run(r); });
}

// Counts characters, not UTF-8 bytes; runs without text add nothing.
size_t runs_text_length(const Json& runs) {
    if (!runs.is_array()) return 0;
    size_t n = 0;
    for (const Json& r : runs)
        if (const auto t = text_member(r, "text")) n += base::char_count(*t);
    return n;
}

// Going byte by byte is enough, since in UTF-8 the byte of ';' never occurs inside a multi-byte
// character.
std::string escape_semicolons(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ';') out += "%3B";
        else out.push_back(c);
    }
    return out;
}

// ---- Decorations ------------------------------------------------------------------

Result<model::Control> build_decoration_object(SmartExportContext& context, const Json& decoration) {
    if (text_member(decoration, "type") == "shape") {
        auto shape = build_shape_object(context, decoration, true);
        if (!shape) return std::unexpected(shape.error());
        return model::Control::make<model::ControlKind::Shape>(std::move(*shape));
    }
    auto picture = build_positioned_picture(context, decoration, true);
    if (!picture) return std::unexpected(picture.error());
    return model::Control::make<model::ControlKind::Picture>(std::move(*picture));
}

// ---- Paragraph blocks ---------------------------------------------------------------

Result<model::HwpParagraph> build_paragraph_block(SmartExportContext& context, const Json& block, double x0,
                                                  double y0, double width0) {
    auto& info = context.document.doc_info;
    const auto x = require_number(block, "x");
    if (!x) return std::unexpected(x.error());
    const auto y = require_number(block, "y");
    if (!y) return std::unexpected(y.error());
    const auto width = require_number(block, "width");
    if (!width) return std::unexpected(width.error());
    const auto line = require_number(block, "line");
    if (!line) return std::unexpected(line.error());
    // A line height below one pixel is raised to 1, which also keeps later sizes above zero.
    const double L = std::max(*line, 1.0);

    model::ParaShape ps = new_para_shape(info);
    if (const auto wb = text_member(block, "wordBreak")) {
        if (*wb == "normal" || *wb == "break-all") ps.attr1 |= 1u << 7;
        else if (*wb == "keep-all") ps.attr1 &= ~(1u << 7);
    }
    // Paragraph margins and line spacing are stored doubled. Doubling in 64 bits and capping at
    // INT32_MAX avoids overflow.
    auto twice = [](uint32_t v) { return static_cast<int32_t>(std::min<uint64_t>(uint64_t(v) * 2, INT32_MAX)); };
    ps.margin_left = twice(px_to_hwpunit(std::max(*x - x0, 0.0)));

    const auto runs_value = require_array(block, "runs");
    if (!runs_value) return std::unexpected(runs_value.error());
    const Json& runs = **runs_value;
    const bool has_objects = !runs_are_plain(runs);
    const auto height = number_member(block, "height");
    // A block counts as one line if it is at most 2.1 lines high, has no objects and holds up to
    // 100 characters. With L = 20 the height may reach 42.
    const bool one_line = height && *height <= 2.1 * L && !has_objects && runs_text_length(runs) <= 100;
    // Slack lets a single line run past its box before it wraps: 25 pixels for a width of 100, and
    // 48 for a width of 400. Align "right" gets none, because its text hangs on the right margin.
    const double slack = one_line && text_member(block, "align") != "right" ? std::min(0.25 * *width, 48.0) : 0.0;

    // Example: a container of 500, a width of 300, an inset of 50 and a slack of 48 leave a margin
    // of 102 pixels before doubling.
    ps.margin_right = twice(px_to_hwpunit(std::max(width0 - *width - (*x - x0) - slack, 0.0)));
    ps.indent = 0;
    ps.spacing_before = 0;
    ps.spacing_after = 0;
    ps.attr1 &= ~(1u << 8);
    const int32_t line_value = twice(px_to_hwpunit(L));
    ps.line_spacing = line_value;
    ps.line_spacing2 = static_cast<uint32_t>(line_value);
    // Fixed spacing would hold a line at L even around a taller inline object, so paragraphs with
    // objects use L as a minimum.
    ps.line_spacing_type = has_objects ? model::LineSpacingType::Minimum : model::LineSpacingType::Fixed;

    // Positioned output replaces the spacing set above by a percentage of the largest run size.
    // For L = 24 and 12 points (16 pixels) that is 150; without sizes, or with objects, it stays
    // 100.
    if (context.positioned) {
        double percent = 100;
        if (!runs.empty() && !has_objects) {
            double largest = 0;
            bool any = false;
            for (const Json& r : runs)
                if (const auto s = number_member(r, "size")) {
                    largest = any ? std::max(largest, *s) : *s;
                    any = true;
                }
            if (any && largest != 0)
                percent = std::clamp(std::round(L / (largest * 4.0 / 3.0) * 100.0), 100.0, 500.0);
            // std::clamp passes NaN through, and NaN must not reach the integer cast below.
            if (std::isnan(percent)) percent = 100;
        }
        ps.line_spacing_type = model::LineSpacingType::Percent;
        ps.line_spacing = static_cast<int32_t>(percent);
        ps.line_spacing2 = static_cast<uint32_t>(percent);
        if (one_line && x0 != 0) ps.margin_right = 0;
    }

    // Clears list settings copied from the template. This has to come before apply_paragraph_list,
    // which would otherwise lose its result.
    ps.head_type = model::HeadType::None;
    ps.level = 0;
    ps.num_id = 0;
    ps.attr1 &= ~(0x1Fu << 23);
    ps.alignment = alignment_of(block);
    // The alignment is held both in its own field and in bits 2 to 4 of attr1, and the two must
    // agree.
    ps.attr1 = (ps.attr1 & ~(7u << 2)) | (uint32_t(ps.alignment) << 2);

    std::optional<std::string> number_text;
    if (const Json* list = member(block, "list")) {
        // If this yields a string, the number is written as ordinary text; otherwise the list is
        // applied to the paragraph shape.
        auto text = list_number_text(*list);
        if (!text) return std::unexpected(text.error());
        number_text = std::move(*text);
        if (!number_text) {
            const std::string_view scope = text_member(block, "id").value_or("");
            if (auto ok = apply_paragraph_list(context, *list, scope, ps); !ok) return std::unexpected(ok.error());
        }
    }

    // The index of the new shape must fit 16 bits: with 65535 shapes present it is 65535, the last
    // one possible.
    if (info.para_shapes.size() > 65535) return fail("Style limit");
    ParagraphBuilder b;
    // Id and push_back belong together and come before the runs, because footnotes add paragraph
    // shapes of their own.
    b.p.para_shape_id = static_cast<uint16_t>(info.para_shapes.size());
    info.para_shapes.push_back(std::move(ps));
    info.modified = true;

    if (number_text) {
        b.append_text(*number_text);
        // Placeholder that add_text_run replaces with the style of the first text run. It stays if
        // no text run follows.
        b.p.char_shapes.push_back({0, 0});
    }

    for (const Json& run : runs) {
        Status ok;
        // The first matching key decides, so a run with both "bookmark" and "text" yields just the
        // bookmark.
        if (const Json* v = member(run, "bookmark")) ok = add_bookmark(context, b, *v);
        else if (const Json* note = member(run, "note")) ok = add_footnote(context, b, *note);
        else if (is_object_run(run)) ok = add_inline_object(context, b, run);
        else if (flag_member(run, "break")) b.append_char(U'\n');
        else ok = add_text_run(context, b, run, number_text.has_value());
        if (!ok) return std::unexpected(ok.error());
    }

    // Decorations follow the runs, so their controls sit at the end of the paragraph and do not
    // shift its text.
    if (const Json* decorations = member(block, "decorations"); decorations && decorations->is_array()) {
        for (const Json& d : *decorations) {
            auto control = build_decoration_object(context, d);
            if (!control) return std::unexpected(control.error());
            model::CommonObjAttr& c =
                control->shape() ? shape_object_inner(*control->shape()) : control->picture()->common;
            // The builders may anchor to the paper, as pictures do, so the anchor is changed to
            // the paragraph and the offsets are computed again.
            c.vert_rel_to = model::VertRelTo::Para;
            c.horz_rel_to = model::HorzRelTo::Para;
            const auto dx = require_number(d, "x");
            if (!dx) return std::unexpected(dx.error());
            const auto dy = require_number(d, "y");
            if (!dy) return std::unexpected(dy.error());
            // Horizontal offsets count from the container's edge x0, vertical ones from the
            // block's own y. With x0 = 40 and y = 100, a decoration at (50, 90) gets 750 and -750.
            c.horizontal_offset = round_to_i32((*dx - x0) * 75.0);
            c.vertical_offset = round_to_i32((*dy - *y) * 75.0);
            c.flow_with_text = false;
            b.add_control(std::move(*control), kMaskExtended);
        }
    }

    // One more than the last position, for the end of the paragraph; an empty paragraph therefore
    // counts 1.
    b.p.char_count = b.pos + 1;
    b.p.has_para_text = true;
    b.p.line_measured = true;

    const uint32_t tallest = tallest_inline_object(std::span<const model::Control>(b.p.controls.data(),
                                                                                    b.p.controls.size()))
                                 .value_or(0);
    auto i32 = [](uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, INT32_MAX)); };
    // One segment stands for the whole paragraph, however many lines the text needs. An inline
    // object taller than the line raises both heights.
    model::LineSeg seg;
    seg.text_start = 0;
    seg.vertical_pos = i32(px_to_hwpunit(std::max(*y - y0, 0.0)));
    seg.line_height = i32(std::max(px_to_hwpunit(L), tallest));
    // Without a taller object, L = 20 gives a text height of 16 pixels and a baseline at 14.
    seg.text_height = i32(std::max(px_to_hwpunit(0.8 * L), tallest));
    seg.baseline_distance = i32(px_to_hwpunit(0.7 * L));
    seg.line_spacing = 0;
    seg.column_start = 0;
    seg.segment_width = i32(px_to_hwpunit(*width));
    seg.tag = 0x60000;
    b.p.line_segs.push_back(seg);

    // Footnotes appended their text during the run loop, so it precedes this paragraph's text in
    // the preview.
    context.preview_text.append(b.p.text);
    context.preview_text.push_back('\n');
    // b.p is a member of a local object, which return would copy without the explicit move.
    return std::move(b.p);
}

}  // namespace drel::smart_export
