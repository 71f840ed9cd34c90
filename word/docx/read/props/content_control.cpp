/*
 * Builds a content control record by walking the children of its properties element once and
 * dispatching on their full names. Simple children set a field, while those that define the
 * control type replace the kind, so the last such child wins. Children with no case of their own
 * are serialised into the extra list under one shared byte budget. Attribute text passes through
 * one helper that sanitises and caps it, and list items come through a stepping reader that stops
 * at a fixed count.
 */
#include "docx/read/props/content_control.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "docx/read/props/value_readers.h"
#include "docx/text_filters.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

// Accepts a null element, so callers can pass the result of a child lookup directly. Missing and
// empty values both come out as an empty string.
std::string attr_text(const XmlElement* e, std::string_view name) {
    if (!e) return {};
    const auto v = xml_attr(*e, name);
    return v ? sanitize_printable_text(*v, kContentControlTextCap) : std::string{};
}

std::string child_val_text(const XmlElement& e, std::string_view child) {
    return attr_text(xml_find_child(e, child), "w:val");
}

// An absent child is false, but a child present without a value is true, because xml_any_val
// treats a missing value as on.
bool child_flag(const XmlElement& e, std::string_view child) {
    const XmlElement* c = xml_find_child(e, child);
    return c && xml_any_val(*c);
}

doc::SdtLock read_lock(const XmlElement& e) {
    const auto v = xml_attr(e, "w:val");
    if (v == "sdtLocked") return doc::SdtLock::SdtLocked;
    if (v == "contentLocked") return doc::SdtLock::ContentLocked;
    if (v == "sdtContentLocked") return doc::SdtLock::SdtContentLocked;
    // Missing and unknown values both mean unlocked.
    return doc::SdtLock::Unlocked;
}

// Shared by combo boxes and drop-downs, which both have `items` and `last_value`.
template <class List>
List read_list(const XmlElement& e) {
    List list;
    ListItemReader items(e);
    while (auto item = read_list_item(items)) list.items.push_back(*std::move(item));
    list.last_value = attr_text(&e, "w:lastValue");
    return list;
}

doc::cc::CheckBox read_checkbox(const XmlElement& e) {
    doc::cc::CheckBox box;
    box.checked = child_flag(e, "w14:checked");
    // The fallbacks are the ballot box with X for checked and the empty ballot box for unchecked.
    std::tie(box.checked_char, box.checked_font) = read_checkbox_state(xml_find_child(e, "w14:checkedState"), U'\u2612');
    std::tie(box.unchecked_char, box.unchecked_font) =
        read_checkbox_state(xml_find_child(e, "w14:uncheckedState"), U'\u2610');
    return box;
}

doc::cc::Date read_date(const XmlElement& e) {
    doc::cc::Date d;
    d.full_date = attr_text(&e, "w:fullDate");
    d.format = child_val_text(e, "w:dateFormat");
    d.lid = child_val_text(e, "w:lid");
    d.calendar = child_val_text(e, "w:calendar");
    d.store_as = child_val_text(e, "w:storeMappedDataAs");
    return d;
}

doc::cc::Gallery read_gallery(const XmlElement& e, bool list) {
    doc::cc::Gallery g;
    g.list = list;
    g.gallery = child_val_text(e, "w:docPartGallery");
    g.category = child_val_text(e, "w:docPartCategory");
    g.unique = child_flag(e, "w:docPartUnique");
    return g;
}

doc::cc::RepeatingSection read_repeating_section(const XmlElement& e) {
    doc::cc::RepeatingSection r;
    if (const XmlElement* title = xml_find_child(e, "w15:sectionTitle"))
        r.title = attr_text(title, xml_attr(*title, "w:val") ? "w:val" : "w15:val");
    r.no_insert_delete = child_flag(e, "w15:doNotAllowInsertDeleteSection");
    return r;
}

void keep_extra(const XmlElement& e, doc::ContentControl& c, size_t& kept_bytes) {
    std::string text;
    write_xml_element(e, text);
    // An element is kept whole or not at all. With 60,000 bytes used, 5,536 remain: a 6,000-byte
    // child is dropped, yet a later one of 1,000 still fits. kept_bytes never passes the cap, so
    // the subtraction cannot wrap.
    if (text.empty() || text.size() > kContentControlExtraCap - kept_bytes) return;
    kept_bytes += text.size();
    c.extra.push_back(std::move(text));
}

}  // namespace

bool xml_any_val(const XmlElement& e) {
    std::optional<std::string_view> v;
    for (std::string_view name : {"w:val", "w14:val", "w15:val"})
        if ((v = xml_attr(e, name))) break;
    return !v || !(*v == "false" || *v == "off" || *v == "0");
}

std::pair<char32_t, std::string> read_checkbox_state(const XmlElement* state, char32_t fallback) {
    if (!state) return {fallback, {}};
    char32_t c = fallback;
    if (const auto v = xml_attr(*state, "w14:val")) {
        std::string_view t = trim_unicode_space(*v);
        // std::from_chars does not accept a leading plus sign, so one is removed first.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        uint32_t n = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n, 16);
        // Surrogates and numbers above U+10FFFF are not characters.
        const bool scalar = n <= 0x10FFFF && !(n >= 0xD800 && n <= 0xDFFF);
        // The whole text has to be hexadecimal: "2612" gives U+2612, while "2612z" and "0x2612"
        // stop early and keep the fallback.
        if (!t.empty() && ec == std::errc{} && end == t.data() + t.size() && scalar && n >= 0x20 && n != 0xFFFC)
            c = static_cast<char32_t>(n);
    }
    return {c, attr_text(state, "w14:font")};
}

// The position moves past each child before it is tested, so a call resumes where the last one
// ended. Only list items count towards the limit. The reader holds a reference to the list
// element, which has to outlive it.
std::optional<doc::ListItem> ListItemReader::next() {
    if (given_ >= kContentControlMaxListItems) return std::nullopt;
    while (pos_ < list_.children.size()) {
        const XmlElement* c = list_.children[pos_++].element();
        if (!c || c->name.view() != "w:listItem") continue;
        ++given_;
        return doc::ListItem{attr_text(c, "w:displayText"), attr_text(c, "w:value")};
    }
    return std::nullopt;
}

doc::ContentControl read_content_control(const XmlElement* sdt_pr, bool block) {
    doc::ContentControl c;
    c.block = block;
    if (!sdt_pr) return c;
    // Lives across the whole loop so that the extra markup of all children shares one budget.
    size_t kept_bytes = 0;
    for (const XmlNode& n : sdt_pr->children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        const std::string_view name = e->name.view();
        if (name == "w:id") {
            const auto v = xml_attr(*e, "w:val");
            // A missing or unreadable id clears one set by an earlier `w:id`.
            c.id = v ? parse_strict_i64(*v) : std::nullopt;
        } else if (name == "w:tag") {
            c.tag = attr_text(e, "w:val");
        } else if (name == "w:alias") {
            c.title = attr_text(e, "w:val");
        } else if (name == "w:lock") {
            c.lock = read_lock(*e);
        } else if (name == "w:placeholder") {
            c.placeholder = child_val_text(*e, "w:docPart");
        } else if (name == "w:showingPlcHdr") {
            c.showing_placeholder = xml_any_val(*e);
        } else if (name == "w:temporary") {
            c.temporary = xml_any_val(*e);
        } else if (name == "w:rPr") {
            // Cleared first so that a repeated `w:rPr` replaces the earlier markup instead of
            // adding to it.
            c.rpr_xml.clear();
            write_xml_element(*e, c.rpr_xml);
        } else if (name == "w:richText") {
            c.kind = doc::cc::RichText{};
        } else if (name == "w:text") {
            const auto v = xml_attr(*e, "w:multiLine");
            // Unlike the other flags, a missing `w:multiLine` means false, so xml_any_val does not
            // fit here.
            c.kind = doc::cc::Text{v && !(*v == "false" || *v == "off" || *v == "0")};
        } else if (name == "w14:checkbox") {
            c.kind = read_checkbox(*e);
        } else if (name == "w:comboBox") {
            c.kind = read_list<doc::cc::ComboBox>(*e);
        } else if (name == "w:dropDownList") {
            c.kind = read_list<doc::cc::DropDown>(*e);
        } else if (name == "w:date") {
            c.kind = read_date(*e);
        } else if (name == "w:picture") {
            c.kind = doc::cc::Picture{};
        } else if (name == "w:docPartObj") {
            c.kind = read_gallery(*e, false);
        } else if (name == "w:docPartList") {
            c.kind = read_gallery(*e, true);
        } else if (name == "w15:repeatingSection") {
            c.kind = read_repeating_section(*e);
        } else if (name == "w15:repeatingSectionItem") {
            c.kind = doc::cc::RepeatingSectionItem{};
        } else {
            // The markup is kept in document order, which is also the order in which the budget is
            // spent.
            keep_extra(*e, c, kept_bytes);
        }
    }
    return c;
}

}  // namespace tressel::docx
