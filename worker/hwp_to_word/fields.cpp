// HWP fields, bookmarks and hidden comments as the start and end objects of
// word fields, bookmarks, comment anchors and content controls. The text
// HWP shows between a field's start and end is converted as ordinary text
// and lands between the two objects.

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

SpanObjects field_span(std::string instr) {
    return {doc::InlineObject{doc::obj::FieldStart{std::move(instr), false, false}}, doc::InlineObject{doc::obj::FieldEnd{}}};
}

SpanObjects control_span(doc::ContentControl control) {
    return {doc::InlineObject{doc::obj::ControlStart{std::move(control)}}, doc::InlineObject{doc::obj::ControlEnd{}}};
}

Result<SpanObjects> comment_span(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs) {
    auto id = insert_word_comment(ctx, paragraphs);
    if (!id) return std::unexpected(std::move(id.error()));
    return SpanObjects{doc::InlineObject{doc::obj::CommentStart{*id}}, doc::InlineObject{doc::obj::CommentEnd{*id}}};
}

// The value of a string parameter of an HWPX field's parameter set, with
// the XML escapes undone.
std::optional<std::string> hwpx_string_param(const model::Field& field, std::string_view name) {
    if (!field.hwpx_texts[1]) return std::nullopt;
    const std::string_view xml = *field.hwpx_texts[1];
    const std::string key = "name=\"" + std::string(name) + "\">";
    const size_t at = xml.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = xml.substr(at + key.size());
    const std::string_view raw = rest.substr(0, rest.find('<'));
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out.push_back(raw[i]);
            continue;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [entity, c] : kEntities)
            if (raw.substr(i).starts_with(entity)) {
                out.push_back(c);
                i += entity.size() - 1;
                known = true;
                break;
            }
        if (!known) out.push_back('&');
    }
    return out;
}

// "DATE" with the date picture of the field's format, and locked: HWP
// shows the date stored with the field (the one its pages and preview
// hold), which a locked field keeps and a consumer that reads the stored
// result by the picture takes as a fixed date.
SpanObjects date_field(const model::Field& field) {
    std::optional<std::string> picture;
    if (auto format = hwpx_string_param(field, "DateFormat")) picture = word_date_picture(*format);
    else if (field.command.starts_with(':')) picture = word_date_picture_of_codes(std::string_view(field.command).substr(1));
    std::string instr = "DATE";
    if (picture) instr += " \\@ " + quote_field_argument(*picture);
    return {doc::InlineObject{doc::obj::FieldStart{std::move(instr), true, false}}, doc::InlineObject{doc::obj::FieldEnd{}}};
}

}  // namespace

std::optional<std::string> word_date_picture(std::string_view format) {
    std::string out;
    bool has_date = false;
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == 'Y' || c == 'M' || c == 'D') {
            size_t n = 1;
            while (i + n < format.size() && format[i + n] == c) ++n;
            if ((c == 'Y' && n != 2 && n != 4) || (c != 'Y' && n > 2)) return std::nullopt;
            out.append(n, c == 'Y' ? 'y' : c == 'M' ? 'M' : 'd');
            has_date = true;
            i += n;
            continue;
        }
        // Other letters would be read as picture codes of their own.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '"') return std::nullopt;
        out.push_back(c);
        ++i;
    }
    if (!has_date) return std::nullopt;
    return out;
}

std::optional<std::string> word_date_picture_of_codes(std::string_view codes) {
    std::string format;
    for (const char c : codes) {
        if (c == '1') format += "YYYY";
        else if (c == '2') format += "M";
        else if (c == '3') format += "D";
        else if (c >= '0' && c <= '9') return std::nullopt;
        else format.push_back(c);
    }
    return word_date_picture(format);
}

std::string quote_field_argument(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else out.push_back(c);
    }
    out.push_back('"');
    return out;
}

Result<SpanObjects> convert_field_to_word(HwpToWordContext& ctx, const model::Field& field) {
    using T = model::FieldType;
    const std::string& command = field.command;
    switch (field.field_type) {
        case T::Date: return date_field(field);
        case T::DocDate: return field_span("CREATEDATE");
        case T::Path: return field_span("FILENAME \\p");
        case T::MailMerge: return field_span("MERGEFIELD " + quote_field_argument(command));
        case T::CrossRef: return field_span("REF " + quote_field_argument(command));
        case T::Formula: return field_span("= " + command);
        case T::Summary: return field_span("DOCPROPERTY Title");
        case T::UserInfo: return field_span("USERNAME");
        case T::Hyperlink: {
            const size_t semi = command.find(';');
            return field_span("HYPERLINK " + quote_field_argument(std::string_view(command).substr(0, semi)));
        }
        case T::TableOfContents: return field_span("TOC \\o \"1-3\" \\h");
        case T::Bookmark:
            return SpanObjects{doc::InlineObject{doc::obj::BookmarkStart{command}},
                               doc::InlineObject{doc::obj::BookmarkEnd{command}}};
        case T::Memo: return comment_span(ctx, field.memo_paragraphs);
        case T::ClickHere: {
            const std::string name = model::field_control_name(field).value_or("");
            doc::ContentControl cc;
            cc.id = static_cast<int64_t>(field.id);
            cc.tag = name;
            cc.title = name;
            cc.placeholder_text = model::field_command_value(field, "Direction:").value_or("");
            return control_span(std::move(cc));
        }
        case T::Unknown:
            if (command.size() >= 5 && command.starts_with("MEMO/")) return comment_span(ctx, field.memo_paragraphs);
            [[fallthrough]];
        case T::PrivateInfoSecurity: {
            doc::ContentControl cc;
            cc.title = field.name ? *field.name : std::string("HWP field");
            return control_span(std::move(cc));
        }
    }
    doc::ContentControl cc;
    cc.title = "HWP field";
    return control_span(std::move(cc));
}

SpanObjects convert_bookmark_to_word(const model::Bookmark& bookmark) {
    return {doc::InlineObject{doc::obj::BookmarkStart{bookmark.name}}, doc::InlineObject{doc::obj::BookmarkEnd{bookmark.name}}};
}

Result<SpanObjects> convert_hidden_comment_to_word(HwpToWordContext& ctx, const model::HiddenComment& comment) {
    return comment_span(ctx, comment.paragraphs);
}

}  // namespace mirn::hwp_to_word
