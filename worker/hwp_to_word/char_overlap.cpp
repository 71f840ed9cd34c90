// Character overlaps: the overlapped characters rebuilt as an inline group
// of small shapes (circle, square, triangle or none, reversed in black),
// each holding one component as editable text in a text-box story (one
// component: that shape alone).

#include <algorithm>

#include "base/utf.h"
#include "renderer/composer.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

constexpr size_t kOverlapCharLimit = 1024;
// Marks a character slot without a shape of its own; such a slot takes the base shape chosen for
// the whole overlap.
constexpr uint32_t kNoCharShape = 0xFFFFFFFFu;

// A stored value that is not a Unicode scalar becomes U+FFFD.
char32_t scalar(char32_t c) { return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c; }

std::string utf8_of(char32_t c) {
    std::string s;
    drel::base::append_utf8(s, scalar(c));
    return s;
}

}  // namespace

// Yields exactly one string per stored character, so an index into the result still fits the list
// of character shape ids.
std::vector<std::string> map_overlap_chars(const std::vector<char32_t>& chars, uint8_t border_type) {
    std::vector<std::string> out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        // With a border the drawn shape supplies the ring, so a circled number becomes plain
        // digits: U+2460 gives 1 and U+2473 gives 20. Without a border the circled character
        // itself is kept.
        if (border_type != 0 && c >= 0x2460 && c <= 0x2473) out.push_back(std::to_string(c - 0x245F));
        else if (c == 0xF012B) out.push_back("(인)");
        else if (c >= 0xF02CE && c <= 0xF02E1) out.push_back(std::to_string(c - 0xF02CD));
        else out.push_back(utf8_of(c));
    }
    return out;
}

Result<std::optional<doc::InlineObject>> convert_char_overlap_to_word(HwpToWordContext& ctx,
                                                                      const model::CharOverlap& overlap) {
    using Out = std::optional<doc::InlineObject>;
    // Nothing to overlap is a success without an object, and the report stays untouched.
    if (overlap.chars.empty()) return Out{};
    // Border codes 0 to 6 pass; the choice of shape kind below relies on this, as its last branch
    // takes whatever is above 4.
    if (overlap.chars.size() > kOverlapCharLimit || overlap.border_type >= 7) return fail("CHAR_OVERLAP_LIMIT");
    // The alternative text is built from the stored characters, before they are turned into digits
    // or other replacement text.
    std::string text;
    for (char32_t c : overlap.chars) text += utf8_of(c);

    // The first real shape id becomes the base for the whole overlap; id 0 serves when there is
    // none.
    uint32_t base_shape = 0;
    for (uint32_t id : overlap.char_shape_ids)
        if (id != kNoCharShape) {
            base_shape = id;
            break;
        }
    const doc::CharProps base_props = char_props_from_char_shape(ctx, base_shape, 0);
    // The base size is the side of each member's square box. It is held to at least 1 so that a
    // tiny or zero character size cannot collapse the box, and is 10 when the shape gives no size.
    const float base = base_props.size ? std::max(*base_props.size, 1.0f) : 10.0f;

    std::vector<std::string> components;
    // A sequence that decodes as one number becomes a single component, however many characters it
    // was stored in; otherwise each character is its own component.
    const std::u32string chars(overlap.chars.begin(), overlap.chars.end());
    if (auto digits = drel::text::decode_pua_digit_sequence(chars)) components.push_back(std::move(*digits));
    else components = map_overlap_chars(overlap.chars, overlap.border_type);

    // Stacked components all sit at offset 0 in a group one base wide. Side by side, three
    // components at base 10 make a group 30 wide with offsets 0, 10 and 20.
    const bool stacked = overlap.expansion == 1;
    const float total = stacked ? base : static_cast<float>(components.size()) * base;
    // The percentage is read as a signed byte, and zero or a negative value means no scaling. A
    // value of 80 turns a size of 10 into 8; only the text shrinks, not the box around it.
    const int8_t size_percent = static_cast<int8_t>(overlap.inner_char_size);
    const float scale = size_percent > 0 ? static_cast<float>(size_percent) / 100.0f : 1.0f;
    const uint8_t border = overlap.border_type;
    const doc::ShapeKind kind = border == 0   ? doc::ShapeKind::TextBox
                                : border <= 2 ? doc::ShapeKind::Ellipse
                                : border <= 4 ? doc::ShapeKind::Rectangle
                                              : doc::ShapeKind::Triangle;
    // The even border codes are the reversed ones: black fill with white text. The odd code before
    // each draws the same shape unfilled.
    const bool reversed = border == 2 || border == 4 || border == 6;
    const bool bordered = border != 0;

    doc::obj::Group g;
    g.float_.wrap = doc::WrapKind::Inline;
    g.float_.alt.text = text;
    g.w = g.ch_w = total;
    g.h = g.ch_h = base;
    for (size_t i = 0; i < components.size(); ++i) {
        // Component i uses the shape of character i, or the base shape when that slot is missing
        // or unset. A decoded number has only component 0 and so takes the first slot.
        const uint32_t shape_id =
            i < overlap.char_shape_ids.size() && overlap.char_shape_ids[i] != kNoCharShape ? overlap.char_shape_ids[i] : base_shape;
        doc::CharProps props = char_props_from_char_shape(ctx, shape_id, 0);
        props.size = props.size.value_or(base) * scale;
        if (reversed) props.color = doc::Color{doc::Rgb{255, 255, 255}};
        doc::Paragraph p = doc::new_paragraph();
        p.props.align = doc::Justification::Center;
        p.props.space_before = 0.0f;
        p.props.space_after = 0.0f;
        p.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1.0f};
        if (auto r = doc::para_insert_text(p, 0, components[i], props); !r) return fail(edit_error_text(r.error()));
        doc::BlockList blocks{doc::make_block(std::move(p))};
        // The story must be in the document before the shape is made, because the shape refers to
        // its text by the story's id alone.
        auto added = doc::add_part_with_free_id(ctx.document, doc::StoryKind::TextBox, std::move(blocks));
        const uint32_t story = added ? *added : 0;
        auto it = ctx.document.parts.find(story);
        if (it == ctx.document.parts.end()) return fail("OVERLAP_STORY_MISSING");
        // The box is only as large as the character, so margins or wrapping would push the text
        // out of place or onto a second line.
        it->second.body.inset = std::array<uint32_t, 4>{0, 0, 0, 0};
        it->second.body.no_wrap = true;
        it->second.body.anchor = doc::TextBodyAnchor::Center;
        doc::obj::Shape member =
            make_simple_shape(base, base, kind, reversed ? std::optional<doc::Rgb>(doc::Rgb{0, 0, 0}) : std::nullopt,
                              bordered ? std::optional<doc::Rgb>(doc::Rgb{0, 0, 0}) : std::nullopt, story);
        g.children.push_back(doc::GroupChild{stacked ? 0.0f : static_cast<float>(i) * base, 0.0f,
                                             doc::InlineObject{std::move(member)}});
        ctx.report.source.paragraphs += 1;
        ctx.report.source.textCharacters += drel::base::char_count(components[i]);
    }
    // The overlap counts as one source shape, while the loop above counted a paragraph for each
    // component.
    ctx.report.source.shapes += 1;
    record_item(ctx.report, "overlap/", "characterComposition", "native-decomposed", "NATIVE_EDITABLE_CHAR_COMPOSITION");
    // One component is its one shape, standing where the group would: a
    // group of a single shape with text says nothing more, and LibreOffice
    // 7.4 fails laying out such a group (anchoring its member's text frame).
    if (g.children.size() == 1) {
        // The lone shape takes over the group's inline placement and alternative text, which were
        // set on the group only. Its size already matches, since one component makes the total
        // width equal to the base.
        doc::obj::Shape alone = std::get<doc::obj::Shape>((*g.children.front().obj).v);
        alone.float_ = g.float_;
        return Out{doc::InlineObject{std::move(alone)}};
    }
    return Out{doc::InlineObject{std::move(g)}};
}

}  // namespace mirn::hwp_to_word
