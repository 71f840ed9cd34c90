/*
 * Turns a model field into its begin and end markers for the section XML. The begin marker has two
 * forms, one through XmlWriter and one as plain text, and both take their values from begin_values
 * so that they cannot drift apart. The type word comes from field_type_word, which weighs the kept
 * word, the field kind and the command in that order.
 */
#include "serializer/hwpx/fields.h"

#include <array>
#include <fmt/format.h>

#include "serializer/hwpx/text_tags.h"

namespace drel::serializer::hwpx {

namespace {

using model::FieldType;

// Words by FieldType order; Unknown and TableOfContents are handled apart.
constexpr std::array<std::string_view, 15> kTypeWords = {
    "CROSSREF",  "DATE",      "DOC_DATE",   "PATH",      "BOOKMARK", "MAILMERGE",    "CROSSREF",        "FORMULA",
    "CLICK_HERE", "SUMMERY", "USER_INFO", "HYPERLINK", "MEMO",     "PRIVATE_INFO", "TABLEOFCONTENTS"};

bool is_type_word(std::string_view s) {
    // The empty test comes first because s[0] and substr(1) need a character; "DOC_2" passes, "_A"
    // and "date" fail.
    if (s.empty() || s[0] < 'A' || s[0] > 'Z') return false;
    for (char c : s.substr(1))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// name points into the Field, so the field must outlive these values; id and type are owned.
struct BeginValues {
    std::string id, type;
    std::string_view name, editable;
};

BeginValues begin_values(const model::Field& f) {
    return {fmt::format("{}", f.id), field_type_word(f), f.name ? std::string_view(*f.name) : std::string_view(),
            (f.attr & 1) ? "1" : "0"};
}

}  // namespace

std::string field_type_word(const model::Field& f) {
    // A kept word is looked at for two kinds only: a hyperlink field stays "HYPERLINK" whatever
    // hwpx_texts[0] holds.
    const auto& kept = f.hwpx_texts[0];
    if ((f.field_type == FieldType::Unknown || f.field_type == FieldType::TableOfContents) && kept &&
        is_type_word(*kept))
        return *kept;
    if (f.field_type != FieldType::Unknown) {
        // A kind past the end of the table becomes "CROSSREF" instead of reading outside it.
        const auto i = static_cast<size_t>(f.field_type);
        return std::string(i < kTypeWords.size() ? kTypeWords[i] : "CROSSREF");
    }
    const std::string_view c = f.command;
    if (c.size() > 4 && c.starts_with("MEMO/")) return "MEMO";
    if (c.size() >= 9 && c.starts_with("$Revision")) return "PROOFREADING_MARKS";
    return "CROSSREF";
}

XmlResult write_field_begin(XmlWriter& w, const model::Field& field) {
    const auto v = begin_values(field);
    w.start_element("hp:fieldBegin");
    w.attribute("id", v.id);
    w.attribute("type", v.type);
    w.attribute("name", v.name);
    w.attribute("editable", v.editable);
    w.end_element();
    return {};
}

std::string field_begin_open_tag(const model::Field& field) {
    const auto v = begin_values(field);
    std::string out;
    TextTag(out, "hp:fieldBegin").attr("id", v.id).attr("type", v.type).attr("name", v.name).attr("editable", v.editable);
    return out;
}

XmlResult write_field_end(XmlWriter& w, uint32_t begin_id, uint32_t field_id) {
    w.start_element("hp:fieldEnd");
    w.attribute("beginIDRef", fmt::format("{}", begin_id));
    if (field_id != 0) w.attribute("fieldid", fmt::format("{}", field_id));
    w.end_element();
    return {};
}

}  // namespace drel::serializer::hwpx
