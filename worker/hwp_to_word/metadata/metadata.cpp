// Document metadata: the items of the kept package metadata onto the word
// document's core properties, its Company and its custom properties. All or
// nothing: the document and the report change only after every item passed.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/utf.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/metadata/metadata_items.h"

namespace mirn::hwp_to_word {

namespace {

// Counted in UTF-8 bytes, not characters, and the limit itself still passes: 170 Hangul syllables
// of three bytes make 510 and fit, 171 make 513 and are refused.
constexpr size_t kCompanyMaxBytes = 512;

// Accepts just the characters XML 1.0 allows: tab, line feed and carriage return are the sole
// controls below 0x20, and surrogates, U+FFFE and U+FFFF fail. Empty text passes. The loop relies
// on decode_utf8 moving pos forward.
bool xml_text(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        const char32_t c = drel::base::decode_utf8(s, pos);
        if (!(c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
              (c >= 0x10000 && c <= 0x10FFFF)))
            return false;
    }
    return true;
}

// Gives the key for comparing custom property names without regard to case; the property itself
// keeps its name as written. The root locale keeps the result the same on every machine, where a
// Turkish locale would turn "I" into a dotless letter.
std::string unicode_lower(std::string_view s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Takes decimal digits with at most one leading plus, which from_chars would not accept itself.
// "+12" gives 12 and "007" gives 7; "", "+", "-1" and "4294967296" (one past the 32-bit range)
// give nothing.
std::optional<uint32_t> parse_revision(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    uint32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// The check of a custom property's trimmed text by its value type.
bool custom_text_ok(std::string_view type, std::string_view text) {
    // No check is needed here, since convert_metadata_to_word has already put the item's text
    // through xml_text.
    if (type == "text" || type == "lpwstr") return true;
    if (type == "i4") {
        // The sign is taken off first because from_chars knows no plus; a second sign, as in
        // "+-5", then fails the digit test.
        std::string_view digits = text;
        bool negative = false;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // Parsed in 64 bits so that the magnitude of the lowest value fits before it is negated:
        // "-2147483648" passes while "2147483648" fails the range test below.
        int64_t v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (r.ec != std::errc{}) return false;
        if (negative) v = -v;
        return v >= INT32_MIN && v <= INT32_MAX;
    }
    if (type == "r8") {
        // The form is scanned by hand because from_chars alone would also take "inf" and "nan" and
        // would stop quietly before trailing characters. Digits on either side of the point are
        // enough, so "1." and ".5" pass, while "." and "1e" fail.
        size_t i = 0, digits = 0;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool point = false;
        for (; i < text.size(); ++i) {
            if (text[i] >= '0' && text[i] <= '9') ++digits;
            else if (text[i] == '.' && !point) point = true;
            else break;
        }
        // Also rules out empty text, which the read of text[0] below depends on.
        if (digits == 0) return false;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
            const size_t start = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            if (i == start) return false;
        }
        if (i != text.size()) return false;
        double v = 0;
        // from_chars reads a minus but not a plus, so just the plus is skipped.
        const char* first = text.data() + (text[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(first, text.data() + text.size(), v);
        // The scan has proved that the number fills the text, so the end pointer isn't compared.
        // What can still fail is the range, as with "1e999".
        return r.ec == std::errc{} && std::isfinite(v);
    }
    if (type == "bool") return text == "0" || text == "1" || text == "true" || text == "false";
    if (type == "filetime") return is_valid_metadata_datetime(text);
    // An unknown type ends the whole conversion with CUSTOM_PROPERTY_TYPE_MAPPING rather than
    // being saved as text.
    return false;
}

// Duplicates are detected on these values instead of on item names, so two spellings of one
// property, such as "keyword" and "keywords", collide.
enum class CoreField { Title, Creator, Subject, Keywords, Category, Description, LastModifiedBy, Created, Modified };

// The match is exact, including case: a text item called "Title" finds nothing here and becomes a
// custom property.
std::optional<CoreField> core_field(std::string_view name) {
    if (name == "title") return CoreField::Title;
    if (name == "creator") return CoreField::Creator;
    if (name == "subject") return CoreField::Subject;
    if (name == "keyword" || name == "keywords") return CoreField::Keywords;
    if (name == "category") return CoreField::Category;
    if (name == "description") return CoreField::Description;
    if (name == "lastsaveby" || name == "lastModifiedBy") return CoreField::LastModifiedBy;
    if (name == "CreatedDate") return CoreField::Created;
    if (name == "ModifiedDate") return CoreField::Modified;
    return std::nullopt;
}

std::string& core_slot(doc::CoreProperties& core, CoreField f) {
    switch (f) {
        case CoreField::Title: return core.title;
        case CoreField::Creator: return core.creator;
        case CoreField::Subject: return core.subject;
        case CoreField::Keywords: return core.keywords;
        case CoreField::Category: return core.category;
        case CoreField::Description: return core.description;
        case CoreField::LastModifiedBy: return core.last_modified_by;
        case CoreField::Created: return core.created;
        case CoreField::Modified: return core.modified;
    }
    // Reached by no listed enumerator; a new one needs its own case above, or its text would land
    // in the title.
    return core.title;
}

// The core property a DOCPROPERTY field names (word's names, any case).
std::string* docproperty_slot(doc::CoreProperties& core, std::string_view name) {
    // Entries must be lower case, as the requested name is lowered before the comparison. Dates
    // and the revision have no entry, so fields naming them get a null slot and fill nothing.
    static constexpr std::pair<std::string_view, std::string doc::CoreProperties::*> kNames[] = {
        {"title", &doc::CoreProperties::title},         {"subject", &doc::CoreProperties::subject},
        {"author", &doc::CoreProperties::creator},      {"keywords", &doc::CoreProperties::keywords},
        {"comments", &doc::CoreProperties::description}, {"category", &doc::CoreProperties::category},
        {"lastsavedby", &doc::CoreProperties::last_modified_by},
    };
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& [n, member] : kNames)
        if (n == lower) return &(core.*member);
    return nullptr;
}

// The property a field instruction "DOCPROPERTY Name [switches]" names.
std::optional<std::string_view> docproperty_name(std::string_view instr) {
    // The result is a view into instr, so a caller that keeps it must copy it. The keyword must be
    // in upper case and followed by a blank; DOCPROPERTY "Title" \* MERGEFORMAT yields Title.
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!instr.empty() && space(instr.front())) instr.remove_prefix(1);
    constexpr std::string_view kWord = "DOCPROPERTY";
    // The size test comes first because it guards the index just past the keyword.
    if (instr.size() <= kWord.size() || !instr.starts_with(kWord) || !space(instr[kWord.size()])) return std::nullopt;
    instr.remove_prefix(kWord.size());
    while (!instr.empty() && space(instr.front())) instr.remove_prefix(1);
    if (!instr.empty() && instr.front() == '"') {
        instr.remove_prefix(1);
        // Without a closing quote, find returns npos and the rest of the instruction is taken as
        // the name.
        return instr.substr(0, instr.find('"'));
    }
    size_t end = 0;
    while (end < instr.size() && !space(instr[end])) ++end;
    if (end == 0) return std::nullopt;
    return instr.substr(0, end);
}

// Bounds the recursion through nested tables. The top level is depth 0, so blocks 64 tables deep
// are still read and deeper ones are passed over without an error.
constexpr uint32_t kFieldWalkDepth = 64;

// Each DOCPROPERTY field's name and shown text (the paragraph's text between
// its start and its end, objects left out), in document order.
void collect_docproperty_texts(const doc::BlockList& blocks, std::vector<std::pair<std::string, std::string>>& out,
                               uint32_t depth = 0) {
    if (depth > kFieldWalkDepth) return;
    for (const doc::BlockRef& b : blocks) {
        if (const auto* t = std::get_if<doc::Table>(&b->v)) {
            for (const doc::Row& row : t->rows)
                for (const doc::Cell& cell : row.cells) collect_docproperty_texts(cell.blocks, out, depth + 1);
            continue;
        }
        const auto* p = std::get_if<doc::Paragraph>(&b->v);
        if (!p) continue;
        // Open fields, innermost last: for a DOCPROPERTY one, its entry in `out`.
        std::vector<std::optional<size_t>> open;
        // Each U+FFFC in the text stands for the next entry of the paragraph's objects, so this
        // index must advance for every placeholder, whatever its kind, or later fields would be
        // paired wrongly.
        size_t object = 0;
        for (size_t pos = 0; pos < p->text.size();) {
            const size_t start = pos;
            const char32_t c = drel::base::decode_utf8(p->text, pos);
            if (c != 0xFFFC) {
                // Text goes to every open DOCPROPERTY field, so an outer field also collects what
                // a field nested in it shows.
                for (const auto& entry : open)
                    if (entry) out[*entry].second.append(p->text, start, pos - start);
                continue;
            }
            if (object >= p->objects.size()) break;
            const auto& v = p->objects[object++].v;
            if (const auto* fs = std::get_if<doc::obj::FieldStart>(&v)) {
                std::optional<size_t> entry;
                if (const auto name = docproperty_name(fs->instr)) {
                    // An index is kept rather than a pointer, since out may reallocate as further
                    // fields are added.
                    entry = out.size();
                    out.emplace_back(std::string(*name), std::string());
                }
                // Other kinds of field are pushed too, with no entry, so that their end pops
                // themselves and not the DOCPROPERTY field around them.
                open.push_back(entry);
            } else if (std::holds_alternative<doc::obj::FieldEnd>(v) && !open.empty()) {
                open.pop_back();
            }
        }
    }
}

}  // namespace

// Only empty properties are filled, so the first usable text wins, with the body read before the
// parts. Items in convert_metadata_to_word overwrite core values instead, so this can fill gaps
// only when it runs after that.
void fill_properties_fields_show(doc::WordDocument& document) {
    std::vector<std::pair<std::string, std::string>> shown;
    collect_docproperty_texts(document.body, shown);
    for (const auto& [id, story] : document.parts) collect_docproperty_texts(story.blocks, shown);
    for (const auto& [name, text] : shown) {
        std::string* slot = docproperty_slot(document.core, name);
        // Trimming serves the blank test alone; the text is stored with its outer spaces.
        if (slot && slot->empty() && !drel::base::trim_unicode_white_space(text).empty() && xml_text(text)) *slot = text;
    }
}

Result<void> convert_metadata_to_word(HwpToWordContext& ctx) {
    auto read = read_metadata_items(ctx.hwp);
    if (!read) return std::unexpected(std::move(read.error()));
    // Having no metadata counts as success and leaves document and report untouched.
    if (!*read) return {};
    doc::WordDocument& word = ctx.document;

    // All edits go to these copies, so any return before the assignments at the end leaves the
    // document as it was.
    doc::CoreProperties core = word.core;
    std::vector<doc::CustomProperty> custom = word.custom_properties;
    std::set<CoreField> fields_set;
    bool revision_set = false;
    std::set<std::string> custom_names;
    // Names already in the document count as taken, so an item that differs from one only in case
    // is refused as a duplicate.
    for (const doc::CustomProperty& p : custom) custom_names.insert(unicode_lower(p.name));
    // Optional, so that an empty Company still counts as seen: a second one fails, and the line is
    // written with an empty value.
    std::optional<std::string> company;
    std::vector<std::string> recorded;

    const auto add_custom = [&](const MetadataItem& item, std::string_view type) -> Result<void> {
        // The check sees trimmed text but the property stores the original: " 42 " passes as i4
        // and keeps its spaces.
        const std::string_view trimmed = drel::base::trim_unicode_white_space(item.text);
        if (!custom_text_ok(type, trimmed)) return fail("CUSTOM_PROPERTY_TYPE_MAPPING");
        if (!custom_names.insert(unicode_lower(item.name)).second) return fail("DUPLICATE_CUSTOM_METADATA");
        custom.push_back({item.name, std::string(type == "text" ? "lpwstr" : type), item.text});
        recorded.push_back(item.name);
        return {};
    };

    for (const MetadataItem& item : **read) {
        if (!xml_text(item.text)) return fail("INVALID_METADATA_TEXT");
        if (item.value_type == "text") {
            if (const auto field = core_field(item.name)) {
                const bool date = *field == CoreField::Created || *field == CoreField::Modified;
                if (date && !item.text.empty() && !is_valid_metadata_datetime(item.text)) {
                    // Real files write "2006-02-06 22:49:08": no core date, but
                    // the text is not lost either; it stays a text property of
                    // its name.
                    if (auto r = add_custom(item, "lpwstr"); !r) return r;
                    continue;
                }
                // Tests whether an earlier item set the field, not whether the slot is filled. A
                // value the document already had is therefore replaced, while a second item fails
                // even if the first was empty.
                if (!fields_set.insert(*field).second) return fail("DUPLICATE_CORE_METADATA");
                core_slot(core, *field) = item.text;
                recorded.push_back(item.name);
                continue;
            }
            if (auto r = add_custom(item, "lpwstr"); !r) return r;
            continue;
        }
        if (item.name == "Company" && item.value_type == "lpwstr") {
            // Tabs and line breaks are refused because the kept line below uses them as its
            // separators.
            if (company || item.text.size() > kCompanyMaxBytes || item.text.find_first_of("\t\n\r") != std::string::npos)
                return fail("INVALID_COMPANY_METADATA");
            company = item.text;
            recorded.push_back(item.name);
            continue;
        }
        // Both name and type must match; "integer" under another name reaches custom_text_ok,
        // which doesn't know it and fails.
        if (item.name == "revision" && item.value_type == "integer") {
            if (revision_set) return fail("DUPLICATE_CORE_METADATA");
            revision_set = true;
            const auto v = parse_revision(item.text);
            if (!v) return fail("INVALID_METADATA_REVISION");
            core.revision = *v;
            recorded.push_back(item.name);
            continue;
        }
        if (auto r = add_custom(item, item.value_type); !r) return r;
    }
    if (company) {
        // This is the last check that can fail, so it has to stay ahead of the first write to the
        // document.
        if (word.side_data.count("tressel:app.kept")) return fail("DUPLICATE_APPLICATION_METADATA");
        const std::string line = "Company\t" + *company + "\n";
        word.side_data["tressel:app.kept"] = std::make_shared<const std::vector<uint8_t>>(line.begin(), line.end());
    }
    word.core = std::move(core);
    word.custom_properties = std::move(custom);
    // Reported after the document is updated, one entry per item in reading order, so a failed
    // conversion adds none from here.
    for (std::string& name : recorded) worker::record_native_object(ctx.report.items, std::move(name), "document-property");
    return {};
}

}  // namespace mirn::hwp_to_word
