// The document properties as the metadata block of the HWPX package
// manifest (the extra entry "Contents/content.hpf", which the HWPX writer
// puts in place of its default metadata).

#include <array>

#include "base/utf.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/native_xml.h"
#include "worker/word_to_hwp/settings.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

constexpr std::string_view kContentHpf = "Contents/content.hpf";
// Kinds a custom property may have. The kind goes out unchanged in the content attribute, and a
// kind outside this list stops the whole conversion of the metadata.
constexpr std::array<std::string_view, 5> kCustomTypes = {"i4", "r8", "bool", "lpwstr", "filetime"};

// Writes its strings as they come, so callers escape whatever originates in the document; the
// fixed names and kinds need no escaping.
void meta(std::string& out, std::string_view name, std::string_view content, std::string_view text) {
    out += "<opf:meta name=\"";
    out += name;
    out += "\" content=\"";
    out += content;
    out += "\">";
    out += text;
    out += "</opf:meta>";
}

bool is_marker_name(std::string_view name) {
    return name == kMeasuredTextBoxesProperty || name == kVisualFallbacksProperty;
}

}  // namespace

Status convert_metadata_to_hwp(WordToHwpContext& ctx) {
    const doc::WordDocument& word = ctx.word;
    const doc::CoreProperties& c = word.core;
    // Records the gap in the report before failing. The plain fail() calls further down, for kept
    // application text, leave no such record.
    auto refuse = [&](std::string_view reason) {
        return fail(record_mapping_gap(ctx.report, "document", "metadata", reason));
    };
    // Tested before any markup is built, because escaping cannot make a control character legal in
    // XML. The two personal fields are tested even when they are left out below.
    for (const std::string* text : {&c.title, &c.subject, &c.creator, &c.keywords, &c.description, &c.category,
                                    &c.last_modified_by, &c.created, &c.modified})
        if (!has_only_text_chars(*text)) return refuse("INVALID_METADATA_TEXT");

    std::string block = "<opf:metadata><opf:title>";
    block += escape_markup_text(c.title);
    block += "</opf:title><opf:language>ko</opf:language>";
    // A null pointer in the table marks a personal field to be withheld; the loop skips it just
    // like an empty value.
    const bool personal = !word.settings.remove_personal_information;
    const std::array<std::pair<std::string_view, const std::string*>, 8> standard = {{
        {"creator", personal ? &c.creator : nullptr},
        {"subject", &c.subject},
        {"keywords", &c.keywords},
        {"description", &c.description},
        {"category", &c.category},
        {"lastModifiedBy", personal ? &c.last_modified_by : nullptr},
        {"CreatedDate", &c.created},
        {"ModifiedDate", &c.modified},
    }};
    for (const auto& [name, value] : standard)
        if (value && !value->empty()) meta(block, name, "text", escape_markup_text(*value));

    for (const doc::CustomProperty& p : word.custom_properties) {
        // Skipped before the tests below, so a private or marker property with an unlisted kind or
        // unusable text cannot stop the conversion.
        if (is_private_part_name(p.name) || is_marker_name(p.name)) continue;
        if (!has_only_text_chars(p.name) || !has_only_text_chars(p.value)) return refuse("INVALID_METADATA_TEXT");
        if (std::ranges::find(kCustomTypes, p.kind) == kCustomTypes.end())
            return refuse("CUSTOM_PROPERTY_TYPE_MAPPING");
        meta(block, escape_markup_text(p.name), escape_markup_text(p.kind), escape_markup_text(p.value));
    }
    // Zero counts as no revision and writes nothing.
    if (c.revision != 0) meta(block, "revision", "integer", std::to_string(c.revision));

    if (const auto it = word.side_data.find(std::string(kAppKeptKey)); it != word.side_data.end() && it->second) {
        const std::string_view text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
        if (text.size() > kAppKeptByteLimit) return fail("APPLICATION_METADATA_LIMIT");
        if (!drel::base::is_valid_utf8(text)) return fail("INVALID_APPLICATION_METADATA");
        for (const std::string_view line : kept_text_lines(text)) {
            const size_t tab = line.find('\t');
            // The name ends at the first TAB and the value is all that follows, further TABs
            // included. "Company", TAB, "Example" has its TAB at offset 7 and gives "Example".
            // Lines without a TAB or with another name are passed over.
            if (tab == std::string_view::npos || line.substr(0, tab) != "Company") continue;
            const std::string_view value = line.substr(tab + 1);
            if (value.empty()) continue;
            if (!has_only_text_chars(value)) return fail("INVALID_APPLICATION_METADATA");
            meta(block, "Company", "lpwstr", escape_markup_text(value));
            worker::record_native_item(ctx.report.items, "Company", "document-property");
        }
    }
    block += "</opf:metadata>";
    // The block reaches the document only here, so none of the failing returns above leaves a
    // partial entry behind.
    ctx.document.extra_entries.push_back({std::string(kContentHpf), model::Bytes(block.begin(), block.end())});
    return {};
}

}  // namespace mirn::word_to_hwp
