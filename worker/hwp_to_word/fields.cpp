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

}  // namespace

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
        case T::Date: return field_span("DATE");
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
