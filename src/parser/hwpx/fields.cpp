// hp:fieldBegin: kind, identity, command, the parameter set kept as XML
// text, and the memo text of memo fields.
//
// The field's two HWPX texts: hwpx_texts[0] the type word as written (kept
// for the words that have no kind of their own, and for every word filed
// under no kind at all), hwpx_texts[1] the
// parameter set.
#include "base/utf.h"
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

using model::FieldType;

// keep_text says whether the word itself stays in hwpx_texts[0]. It is needed where the kind alone
// does not tell which word was written: TOC and TABLE_OF_CONTENTS share a kind, and the kept text
// tells them apart.
struct TypeWord {
    std::string_view word;
    FieldType type;
    bool keep_text;
};

// Words are compared exactly, including case. Two spellings of one kind without keep_text, such as
// DOC_DATE and DOCDATE, cannot be told apart after reading.
constexpr TypeWord kTypeWords[] = {
    {"DATE", FieldType::Date, false},
    {"DOC_DATE", FieldType::DocDate, false},
    {"DOCDATE", FieldType::DocDate, false},
    {"PATH", FieldType::Path, false},
    {"BOOKMARK", FieldType::Bookmark, false},
    {"MAILMERGE", FieldType::MailMerge, false},
    {"CROSSREF", FieldType::CrossRef, false},
    {"FORMULA", FieldType::Formula, false},
    {"CLICK_HERE", FieldType::ClickHere, false},
    {"CLICKHERE", FieldType::ClickHere, false},
    {"SUMMERY", FieldType::Summary, false},
    {"SUMMARY", FieldType::Summary, false},
    {"USER_INFO", FieldType::UserInfo, false},
    {"USERINFO", FieldType::UserInfo, false},
    {"HYPERLINK", FieldType::Hyperlink, false},
    {"MEMO", FieldType::Memo, false},
    {"PRIVATE_INFO", FieldType::PrivateInfoSecurity, false},
    {"PRIVATEINFO", FieldType::PrivateInfoSecurity, false},
    {"TOC", FieldType::TableOfContents, false},
    {"TABLE_OF_CONTENTS", FieldType::TableOfContents, true},
    {"TABLEOFCONTENTS", FieldType::TableOfContents, true},
    {"METATAG", FieldType::Unknown, true},
    {"PROOFREADING_MARKS", FieldType::Unknown, true},
};

// A kind that has no control id gives 0. There is no default case, so compilers can warn when a
// new FieldType is not handled.
uint32_t ctrl_id_of(FieldType t) {
    namespace id = model::ctrl_id;
    switch (t) {
        case FieldType::Date: return id::kFieldDate;
        case FieldType::DocDate: return id::kFieldDocDate;
        case FieldType::Path: return id::kFieldPath;
        case FieldType::Bookmark: return id::kFieldBookmark;
        case FieldType::MailMerge: return id::kFieldMailMerge;
        case FieldType::CrossRef: return id::kFieldCrossRef;
        case FieldType::Formula: return id::kFieldFormula;
        case FieldType::ClickHere: return id::kFieldClickHere;
        case FieldType::Summary: return id::kFieldSummary;
        case FieldType::UserInfo: return id::kFieldUserInfo;
        case FieldType::Hyperlink: return id::kFieldHyperlink;
        case FieldType::Memo: return id::kFieldMemo;
        case FieldType::PrivateInfoSecurity: return id::kFieldPrivateInfo;
        case FieldType::TableOfContents: return id::kFieldToc;
        case FieldType::Unknown: return 0;
    }
    // Reached for a value that no case lists.
    return 0;
}

// Trimmed decimal with an optional '+', fitting 32 bits.
std::optional<uint32_t> parse_param_number(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    // Refuses every negative form, including "-0".
    if (!s.empty() && s[0] == '-') return std::nullopt;
    return parse_int<uint32_t>(s);
}

// Values are decoded and escaped again, and are written in double quotes whatever quotes the
// source used. Attribute names are copied as they are.
void append_attrs(std::string& out, const XmlEvent& ev) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        out.push_back(' ');
        out.append(a.name);
        out += "=\"";
        out += escape_xml_chars(attr_string(a));
        out.push_back('"');
    });
}

// An element without a name attribute does not match.
bool has_name_value(const XmlEvent& ev, std::string_view value) {
    auto a = ev.attributes().find("name");
    return a && attr_string(*a) == value;
}

// Does two jobs in one pass: it rebuilds the parameter set as XML text and picks out three
// parameters by name. Command goes to field.command, Number to memo_index and Prop to attr. The
// start tag is already consumed, which is why it is written first from start.
std::expected<void, model::HwpxError> capture_parameters(const XmlEvent& start, XmlReader& reader,
                                                         model::Field& field) {
    // The outer tag is written with the hp prefix, whatever prefix the source had; the closing
    // text below has to match it. Inner elements keep their names as read.
    std::string text = "<hp:parameters";
    append_attrs(text, start);
    text.push_back('>');
    // Each flag says that the text now arriving belongs to that parameter. The end tag of the
    // parameter clears it.
    bool f_command = false, f_number = false, f_prop = false;
    std::string remembered;
    bool have_remembered = false;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("parameters: ", ev.error()));
        switch (ev->kind) {
            // Early end of input is not an error; the text gathered so far is stored.
            case XmlEventKind::Eof: field.hwpx_texts[1] = std::move(text); return {};
            case XmlEventKind::Start: {
                text.push_back('<');
                text.append(ev->name);
                append_attrs(text, *ev);
                text.push_back('>');
                // An end tag is written with the full name from its start tag, prefix included.
                remembered.assign(ev->name);
                have_remembered = true;
                std::string_view l = ev->local_name();
                if (l == "integerParam") {
                    if (has_name_value(*ev, "Number")) f_number = true;
                    else if (has_name_value(*ev, "Prop")) f_prop = true;
                } else if (l == "stringParam" && has_name_value(*ev, "Command")) {
                    // command may already hold the field's name attribute. Without clearing, name
                    // "A" and Command "B" would give "AB".
                    field.command.clear();
                    f_command = true;
                }
                break;
            }
            case XmlEventKind::Empty:
                text.push_back('<');
                text.append(ev->name);
                append_attrs(text, *ev);
                text += "/>";
                // An empty Command also clears the value taken from the name. No flag is set,
                // because no end tag would follow to clear it.
                if (ev->local_name() == "stringParam" && has_name_value(*ev, "Command")) field.command.clear();
                break;
            case XmlEventKind::Text: {
                // Text that is not valid UTF-8 counts as empty, for both the XML text and the
                // values.
                std::string decoded = base::is_valid_utf8(ev->content) ? std::string(ev->content) : std::string();
                text += escape_xml_chars(decoded);
                // The command is joined from all its pieces. A number is parsed from each piece by
                // itself, and a piece that does not parse leaves the earlier value in place.
                if (f_command) field.command += decoded;
                else if (f_number) {
                    if (auto v = parse_param_number(decoded)) field.memo_index = *v;
                } else if (f_prop) {
                    if (auto v = parse_param_number(decoded)) field.attr = *v;
                }
                break;
            }
            case XmlEventKind::Ref: {
                // The resolved character goes into the command as it is and into the XML text in
                // escaped form. References do not contribute to Number or Prop.
                std::string r = resolve_entity_reference(ev->name);
                text += escape_xml_chars(r);
                if (f_command) field.command += r;
                break;
            }
            case XmlEventKind::End: {
                std::string_view l = ev->local_name();
                if (l == "parameters") {
                    text += "</hp:parameters>";
                    field.hwpx_texts[1] = std::move(text);
                    return {};
                }
                if (have_remembered) {
                    text += "</";
                    text += remembered;
                    text.push_back('>');
                    have_remembered = false;
                }
                // Cleared even if the parameter had another name, so that no flag outlives its
                // element.
                if (l == "integerParam") f_number = f_prop = false;
                else if (l == "stringParam") f_command = false;
                break;
            }
            default: break;
        }
    }
}

}  // namespace

// Works byte by byte, which suits UTF-8 because bytes of multi-byte characters are never ASCII.
// Pass decoded text only: the ampersands of text that is already escaped would be escaped once
// more.
std::string escape_xml_chars(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Complete for a self-closed fieldBegin, and the first step of read_field_begin for a full one.
model::Field read_field_begin_attributes(const XmlEvent& ev) {
    model::Field f;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "id") {
            f.id = attr_u32(a);
        } else if (a.name == "editable") {
            // Bit 0 of the property word; a "Prop" parameter read later gives the whole word.
            f.attr = attr_bool(a) ? (f.attr | 1u) : (f.attr & ~1u);
        } else if (a.name == "name") {
            // The name serves as the command until a Command parameter replaces it. An empty name
            // leaves f.name untouched.
            f.command = attr_string(a);
            if (!f.command.empty()) f.name = f.command;
        } else if (a.name == "type") {
            std::string v = attr_string(a);
            f.field_type = FieldType::Unknown;
            // A word without a kind of its own is kept, so it is written back.
            f.hwpx_texts[0] = v;
            // A word not in the table falls through with kind Unknown and its text kept.
            for (const auto& w : kTypeWords)
                if (v == w.word) {
                    f.field_type = w.type;
                    // The kind says enough here, so the text is given up.
                    if (!w.keep_text) f.hwpx_texts[0].reset();
                    break;
                }
            // An empty type word is stored as no text at all.
            if (f.hwpx_texts[0] && f.hwpx_texts[0]->empty()) f.hwpx_texts[0].reset();
        }
    });
    // Done after the loop because the type may stand anywhere among the attributes.
    f.ctrl_id = ctrl_id_of(f.field_type);
    return f;
}

// The attributes come first, since the type decides below whether a subList is memo text.
std::expected<model::Field, model::HwpxError> read_field_begin(const XmlEvent& start, XmlReader& reader) {
    model::Field f = read_field_begin_attributes(start);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("fieldBegin: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return f;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "fieldBegin") return f;
            continue;
        }
        // Self-closed children are ignored, so an empty parameters element leaves hwpx_texts[1] as
        // it was.
        if (ev->kind != XmlEventKind::Start) continue;
        if (l == "parameters") {
            if (auto r = capture_parameters(*ev, reader, f); !r) return std::unexpected(std::move(r.error()));
        } else if (l == "subList" && f.field_type == FieldType::Memo) {
            // The start tag of subList is already consumed, so the element is its own owner and
            // its end tag stops the reading. If there are several, the last one replaces the
            // paragraphs of those before.
            auto sl = read_sub_list(reader, "subList");
            if (!sl) return std::unexpected(std::move(sl.error()));
            f.memo_paragraphs = std::move(sl->paragraphs);
        } else {
            // Also takes the subList of a field that is not a memo, so its paragraphs are dropped
            // with the rest.
            if (auto r = skip_element(reader); !r) return std::unexpected(std::move(r.error()));
        }
    }
}

}  // namespace drel::hwpx
