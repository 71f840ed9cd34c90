/*
 * Applies a flat JSON text to one picture, key by key, without building a JSON tree: the field
 * readers search for a quoted key and give nothing when it is absent or its value cannot be read,
 * and set_picture_properties then leaves that property alone. The caption follows the plain
 * properties, because it takes its width from them, and after it come numbering, reflow,
 * recomposition, pagination and an event. Index checks precede the first write, so a bad index
 * changes nothing, whereas a pagination error is returned with the edits already in place.
 */
#include "document_core/picture_properties.h"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "base/utf.h"
#include "document_core/document_core.h"
#include "document_core/section_composition.h"
#include "document_core/section_refresh.h"
#include "parser/auto_number.h"
#include "renderer/composer/reflow.h"

namespace drel::core {

namespace {

// Covers the Unicode white-space characters, more than the four JSON allows, so a no-break space
// before a number is skipped too.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text right after the first `"key":`, or nothing.
std::optional<std::string_view> after_key(std::string_view json, std::string_view key, bool string_value) {
    // For key width the pattern is "width": and, for a string, "width":" with the opening quote.
    // The quotes keep it from matching inside captionWidth, and a string reader passes over a key
    // whose value is a number. The four extra bytes reserved are the three quotes and the colon.
    std::string pattern;
    pattern.reserve(key.size() + 4);
    pattern.push_back('"');
    pattern.append(key);
    pattern.append("\":");
    if (string_value) pattern.push_back('"');
    const size_t at = json.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    return json.substr(at + pattern.size());
}

// Moves on by whole UTF-8 characters; pos advances only past white space, so the first other
// character stays in the result.
std::string_view skip_white_space(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t next = pos;
        if (!is_white_space(base::decode_utf8(s, next))) break;
        pos = next;
    }
    return s.substr(pos);
}

// The whole run must be consumed, or the result is nothing. 4294967296 overflows uint32_t and is
// refused rather than wrapped, and 12-3 is refused because from_chars stops at the minus.
template <class T>
std::optional<T> parse_run(std::string_view run) {
    if (run.empty()) return std::nullopt;
    T v{};
    auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), v);
    if (ec != std::errc{} || end != run.data() + run.size()) return std::nullopt;
    return v;
}

std::unexpected<DocumentCoreError> render_error(std::string text) {
    return std::unexpected(DocumentCoreError{DocumentCoreError::RenderError{std::move(text)}});
}

}  // namespace

// The run ends at the first non-digit, so 12.7 reads as 12, while -5 gives an empty run and
// therefore nothing.
std::optional<uint32_t> json_u32_field(std::string_view json, std::string_view key) {
    auto rest = after_key(json, key, false);
    if (!rest) return std::nullopt;
    std::string_view s = skip_white_space(*rest);
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    return parse_run<uint32_t>(s.substr(0, n));
}

// Minus signs are taken anywhere in the run, which makes 5-3 fail as a whole instead of reading as
// 5.
std::optional<int32_t> json_i32_field(std::string_view json, std::string_view key) {
    auto rest = after_key(json, key, false);
    if (!rest) return std::nullopt;
    std::string_view s = skip_white_space(*rest);
    size_t n = 0;
    while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '-')) ++n;
    return parse_run<int32_t>(s.substr(0, n));
}

// Just the prefix is compared, and a quoted "true" gives nothing because the value then starts
// with a quote.
std::optional<bool> json_bool_field(std::string_view json, std::string_view key) {
    auto rest = after_key(json, key, false);
    if (!rest) return std::nullopt;
    std::string_view s = skip_white_space(*rest);
    if (s.starts_with("true")) return true;
    if (s.starts_with("false")) return false;
    return std::nullopt;
}

// The value counts only once its closing quote is found; text that ends before it gives nothing,
// not a partial string.
std::optional<std::string> json_string_field(std::string_view json, std::string_view key) {
    auto rest = after_key(json, key, true);
    if (!rest) return std::nullopt;
    std::string out;
    const std::string_view s = *rest;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') return out;
        if (c != '\\' || i + 1 >= s.size()) {
            out.push_back(c);
            continue;
        }
        const char e = s[++i];
        switch (e) {
            case '\\': out.push_back('\\'); break;
            case '"': out.push_back('"'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            default:
                out.push_back('\\');
                out.push_back(e);
                break;
        }
    }
    return std::nullopt;
}

std::expected<std::string, DocumentCoreError> set_picture_properties(DocumentCore& core, size_t section, size_t para,
                                                                     size_t control, std::string_view json) {
    auto& sections = core.document.sections;
    // The checks run from outer to inner, since each index is used to reach the list that the next
    // one is checked against.
    if (section >= sections.size()) return render_error(fmt::format("구역 인덱스 {} 범위 초과", section));
    auto& paras = sections[section].paragraphs;
    if (para >= paras.size()) return render_error(fmt::format("문단 인덱스 {} 범위 초과", para));
    auto& controls = paras[para].controls;
    if (control >= controls.size()) return render_error(fmt::format("컨트롤 인덱스 {} 범위 초과", control));
    if (!controls[control].picture()) return render_error("지정된 컨트롤이 그림이 아닙니다");

    // The picture is looked up again after renumbering, which walks the
    // whole document; a reference stays valid as no list changes size.
    model::Picture& pic = *controls[control].picture();
    model::CommonObjAttr& common = pic.common;
    model::ShapeComponent& comp = pic.component;

    // The object's width and the component's current width are set together, as is the height
    // below, so the two records agree.
    if (auto v = json_u32_field(json, "width")) common.width = comp.cur_width = *v;
    if (auto v = json_u32_field(json, "height")) common.height = comp.cur_height = *v;
    // Bit 0 of attr repeats treat_as_char, and both must change together.
    if (auto v = json_bool_field(json, "treatAsChar")) {
        common.treat_as_char = *v;
        common.attr = *v ? (common.attr | 1u) : (common.attr & ~1u);
    }
    // In this and the next four settings an unknown name leaves the old value in place, unlike
    // effect and the caption settings further down, where it selects a default.
    if (auto v = json_string_field(json, "vertRelTo")) {
        if (*v == "Paper") common.vert_rel_to = model::VertRelTo::Paper;
        else if (*v == "Page") common.vert_rel_to = model::VertRelTo::Page;
        else if (*v == "Para") common.vert_rel_to = model::VertRelTo::Para;
    }
    if (auto v = json_string_field(json, "horzRelTo")) {
        if (*v == "Paper") common.horz_rel_to = model::HorzRelTo::Paper;
        else if (*v == "Page") common.horz_rel_to = model::HorzRelTo::Page;
        else if (*v == "Column") common.horz_rel_to = model::HorzRelTo::Column;
        else if (*v == "Para") common.horz_rel_to = model::HorzRelTo::Para;
    }
    if (auto v = json_string_field(json, "vertAlign")) {
        if (*v == "Top") common.vert_align = model::VertAlign::Top;
        else if (*v == "Center") common.vert_align = model::VertAlign::Center;
        else if (*v == "Bottom") common.vert_align = model::VertAlign::Bottom;
    }
    if (auto v = json_string_field(json, "horzAlign")) {
        if (*v == "Left") common.horz_align = model::HorzAlign::Left;
        else if (*v == "Center") common.horz_align = model::HorzAlign::Center;
        else if (*v == "Right") common.horz_align = model::HorzAlign::Right;
    }
    if (auto v = json_string_field(json, "textWrap")) {
        if (*v == "Square") common.text_wrap = model::TextWrap::Square;
        else if (*v == "Tight") common.text_wrap = model::TextWrap::Tight;
        else if (*v == "Through") common.text_wrap = model::TextWrap::Through;
        else if (*v == "TopAndBottom") common.text_wrap = model::TextWrap::TopAndBottom;
        else if (*v == "BehindText") common.text_wrap = model::TextWrap::BehindText;
        else if (*v == "InFrontOfText") common.text_wrap = model::TextWrap::InFrontOfText;
    }
    // Offsets are read as unsigned and then reinterpreted, so a negative one has to arrive as its
    // 32-bit pattern: 4294967196 becomes -100.
    if (auto v = json_u32_field(json, "vertOffset")) common.vertical_offset = static_cast<int32_t>(*v);
    if (auto v = json_u32_field(json, "horzOffset")) common.horizontal_offset = static_cast<int32_t>(*v);
    // Keeps the low byte and reads it as signed: -20 masks to 236 and comes back as -20, while
    // values outside -128 to 127 wrap. Rotation and the margins do the same with 16 bits.
    if (auto v = json_i32_field(json, "brightness")) pic.brightness = static_cast<int8_t>(*v & 0xFF);
    if (auto v = json_i32_field(json, "contrast")) pic.contrast = static_cast<int8_t>(*v & 0xFF);
    if (auto v = json_string_field(json, "effect"))
        pic.effect = *v == "GrayScale" ? 1 : *v == "BlackWhite" ? 2 : *v == "Pattern8x8" ? 3 : 0;
    if (auto v = json_i32_field(json, "rotationAngle")) comp.rotation = static_cast<int16_t>(*v & 0xFFFF);
    // Bit 0 of flags repeats the horizontal flip and bit 1 the vertical one; each pair changes
    // together.
    if (auto v = json_bool_field(json, "horzFlip")) {
        comp.horz_flip = *v;
        comp.flags = *v ? (comp.flags | 1u) : (comp.flags & ~1u);
    }
    if (auto v = json_bool_field(json, "vertFlip")) {
        comp.vert_flip = *v;
        comp.flags = *v ? (comp.flags | 2u) : (comp.flags & ~2u);
    }
    static constexpr std::string_view kCrop[] = {"cropLeft", "cropTop", "cropRight", "cropBottom"};
    // The crop array runs left, top, right, bottom, a different order from the margin arrays
    // below.
    for (size_t i = 0; i < 4; ++i)
        if (auto v = json_i32_field(json, kCrop[i])) pic.crop[i] = *v;
    // Margins are stored left, right, top, bottom.
    static constexpr std::string_view kPadding[] = {"paddingLeft", "paddingRight", "paddingTop", "paddingBottom"};
    for (size_t i = 0; i < 4; ++i)
        if (auto v = json_i32_field(json, kPadding[i])) pic.inner_margins[i] = static_cast<int16_t>(*v & 0xFFFF);
    static constexpr std::string_view kOuter[] = {"outerMarginLeft", "outerMarginRight", "outerMarginTop",
                                                  "outerMarginBottom"};
    for (size_t i = 0; i < 4; ++i)
        if (auto v = json_i32_field(json, kOuter[i])) common.margins[i] = static_cast<uint16_t>(*v & 0xFFFF);
    if (auto v = json_u32_field(json, "borderColor")) pic.border.color = *v;
    if (auto v = json_i32_field(json, "borderWidth")) pic.border.width = *v;
    if (auto v = json_string_field(json, "description")) common.description = std::move(*v);

    bool created = false;
    // Without this key the whole block is skipped, so a captionWidth sent alone has no effect.
    if (auto has = json_bool_field(json, "hasCaption")) {
        if (!*has) {
            pic.caption.reset();
            common.attr &= ~0x20000000u;
        } else {
            // A caption that already exists is kept with its text, and sending hasCaption true
            // again just updates its settings.
            if (!pic.caption) {
                model::Caption cap;
                cap.direction = model::CaptionDirection::Bottom;
                cap.vertical_align = model::VertAlign::Top;
                cap.width = 0;
                // Relies on the width key having been applied above, so a new caption gets the new
                // width.
                cap.max_width = common.width;
                cap.gap = 0;
                cap.include_margin = false;
                model::HwpParagraph p;
                model::AutoNumber number;
                number.number_type = model::NumberType::Picture;
                p.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(number));
                // Keeps one control_data entry for the one control added above.
                p.control_data.resize(1);
                cap.paragraphs.push_back(std::move(p));
                pic.caption = std::move(cap);
                created = true;
            }
            // Bit 29 of attr says that a caption is present; the branch above clears it when the
            // caption goes.
            common.attr |= 0x20000000u;
            model::Caption& cap = *pic.caption;
            if (auto v = json_string_field(json, "captionDirection"))
                cap.direction = *v == "Left"    ? model::CaptionDirection::Left
                                : *v == "Right" ? model::CaptionDirection::Right
                                : *v == "Top"   ? model::CaptionDirection::Top
                                                : model::CaptionDirection::Bottom;
            if (auto v = json_string_field(json, "captionVertAlign"))
                cap.vertical_align = *v == "Center"   ? model::VertAlign::Center
                                     : *v == "Bottom" ? model::VertAlign::Bottom
                                                      : model::VertAlign::Top;
            if (auto v = json_u32_field(json, "captionWidth")) cap.width = *v;
            if (auto v = json_i32_field(json, "captionSpacing")) cap.gap = static_cast<int16_t>(*v & 0xFFFF);
            if (auto v = json_bool_field(json, "captionIncludeMargin")) cap.include_margin = *v;
        }
    }

    // Numbering walks the document, so it has to wait until the new caption is attached to the
    // picture.
    if (created) {
        parser::assign_auto_numbers(core.document);
        model::HwpParagraph& first = pic.caption->paragraphs.front();
        first.text = "그림  ";
        // One offset for each of the four characters of the text. The jump from 2 to 11 leaves
        // positions 3 to 10, between the two spaces, to the number control.
        first.char_offsets = {0, 1, 2, 11};
        first.char_count = 13;
    }

    // Done for any caption, not just a new one, as the picture's width may have changed. Lengths
    // are in 1/7200 inch: a width of 14400 at 96 dpi gives 192 pixels.
    if (pic.caption) {
        const double width = double(common.width) * core.dpi / 7200.0;
        auto& list = pic.caption->paragraphs;
        for (auto& p : list) {
            p.line_segs.clear();
            text::reflow_paragraph(p, width, core.styles, core.dpi, core.document.outline_numbering_of(section),
                                   note_marks_of(core.document, section));
        }
        // Runs after the loop because it works on the line segments of all the paragraphs, which
        // must be rebuilt by then.
        text::restack_line_segs(list, list.size(), 0, core.styles, core.dpi);
    }

    const size_t caption_chars = created ? first_paragraph_char_count(&pic.caption->paragraphs) : 0;

    // Recomposition goes before pagination, which reads the composed paragraphs. In batch mode
    // pagination is not run here, but the event is still recorded.
    sections[section].mark_modified();
    recompose_section(core, section);
    if (!core.batch_mode)
        if (auto paged = paginate_document(core); !paged) return std::unexpected(paged.error());
    core.events.push_back(DocumentEvent{DocumentEventKind::PictureResized, {section, para, control, 0}});
    // Doubled braces are fmt's way to write a literal one.
    if (created) return fmt::format("{{\"ok\":true,\"captionCharOffset\":{}}}", caption_chars);
    return std::string("{\"ok\":true}");
}

}  // namespace drel::core
