#include "docx/read/props/utilities.h"

#include <algorithm>

#include "base/ascii.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {

std::array<float, 4> text_box_insets_pt(const doc::TextBody& body) {
    if (!body.inset) return {kTextBoxInsetSidePt, kTextBoxInsetEndPt, kTextBoxInsetSidePt, kTextBoxInsetEndPt};
    std::array<float, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        // The stored bits are a signed EMU value.
        const int64_t emu = static_cast<int32_t>((*body.inset)[i]);
        const int64_t kept = std::clamp<int64_t>(emu, 0, kTextBoxMaxInsetEmu);
        out[i] = static_cast<float>(kept) / 12700.0f;
    }
    return out;
}

std::vector<std::string> roman_font_names(const XmlElement& fonts) {
    std::vector<std::string> out;
    for (const XmlNode& n : fonts.children) {
        if (out.size() >= kMaxRomanFontNames) break;
        const XmlElement* font = n.element();
        if (!font || font->name.view() != "w:font") continue;
        const XmlElement* family = xml_find_child(*font, "w:family");
        if (!family || xml_attr(*family, "w:val") != "roman") continue;
        const auto name = xml_attr(*font, "w:name");
        if (name && !name->empty() && name->size() <= kMaxFontNameBytes) out.emplace_back(*name);
    }
    return out;
}

std::vector<std::shared_ptr<const XmlElement>> collect_fill_style_elements(const XmlElement* list) {
    std::vector<std::shared_ptr<const XmlElement>> out;
    if (!list) return out;
    for (const XmlNode& n : list->children) {
        if (out.size() >= kMaxFillStyles) break;
        if (const XmlElement* e = n.element()) out.push_back(std::make_shared<const XmlElement>(*e));
    }
    return out;
}

namespace {

// The next trimmed, non-empty piece of a style text up to ';'.
std::optional<std::string_view> next_declaration(std::string_view& rest, bool& done) {
    while (!done) {
        const size_t semi = rest.find(';');
        const std::string_view piece = trim_unicode_space(rest.substr(0, semi));
        if (semi == std::string_view::npos) done = true;
        else rest.remove_prefix(semi + 1);
        if (!piece.empty()) return piece;
    }
    return std::nullopt;
}

std::string lower_name(std::string_view declaration) {
    std::string name(trim_unicode_space(declaration.substr(0, declaration.find(':'))));
    for (char& c : name) c = drel::base::ascii_lower(c);
    return name;
}

}  // namespace

bool style_has_absolute_position(std::string_view style) {
    bool done = false;
    while (auto d = next_declaration(style, done)) {
        const size_t colon = d->find(':');
        if (colon == std::string_view::npos) continue;
        if (drel::base::ascii_iequals(trim_unicode_space(d->substr(0, colon)), "position") &&
            drel::base::ascii_iequals(trim_unicode_space(d->substr(colon + 1)), "absolute"))
            return true;
    }
    return false;
}

std::optional<std::string_view> KeptStyleDeclarations::next() {
    while (auto d = next_declaration(rest_, done_)) {
        const std::string name = lower_name(*d);
        if (name == "flip" || name == "width" || name == "height" || name == "rotation") continue;
        if (absolute_ && (name == "top" || name == "left" || name == "margin-top" || name == "margin-left")) continue;
        return d;
    }
    return std::nullopt;
}

void write_allowed_value_list(std::string& out, std::string_view container, std::string_view child,
                              std::span<const std::string> values, std::span<const std::string_view> allowed) {
    const auto is_allowed = [&](const std::string& v) {
        return std::find(allowed.begin(), allowed.end(), std::string_view(v)) != allowed.end();
    };
    if (std::none_of(values.begin(), values.end(), is_allowed)) return;
    write_xml_start_tag(out, container);
    for (const std::string& v : values)
        if (is_allowed(v)) write_xml_val_element(out, child, v);
    write_xml_end_tag(out, container);
}

const XmlElement* NameListPersons::next() {
    while (true) {
        if (list_) {
            while (inner_ < list_->children.size()) {
                const XmlElement* e = list_->children[inner_++].element();
                if (e && xml_local_name(e->name.view()) == "Person") return e;
            }
            list_ = nullptr;
        }
        if (outer_ >= contributor_.children.size()) return nullptr;
        const XmlElement* e = contributor_.children[outer_++].element();
        if (e && xml_local_name(e->name.view()) == "NameList") {
            list_ = e;
            inner_ = 0;
        }
    }
}

}  // namespace tressel::docx
