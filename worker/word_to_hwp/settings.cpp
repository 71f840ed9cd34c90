/*
 * Goes through the document's side data key by key and adds each entry that passes its check to
 * ctx.handled_names. The first check that does not pass ends the run, either with a plain error
 * code for data that cannot be read or with a refusal that is also recorded in the report. The
 * order of the checks matters: the package roots check reads the mark left by the web settings
 * check, and the manifest check reads the marks of all the others.
 */
#include "worker/word_to_hwp/settings.h"

#include <set>

#include "base/utf.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/native_xml.h"

namespace mirn::word_to_hwp {

namespace {

constexpr std::string_view kWebSettingsContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml";
constexpr std::string_view kWebSettingsRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/webSettings";

// The view points into the kept bytes and owns nothing, so the side data must stay unchanged while
// it is in use. Null bytes give an empty text.
std::string_view text_of(const doc::SideBytes& bytes) {
    if (!bytes) return {};
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// Null means the key is absent, which is different from an entry whose bytes are null: that one is
// still checked, as an empty text.
const doc::SideBytes* kept(const doc::WordDocument& word, std::string_view key) {
    const auto it = word.side_data.find(std::string(key));
    return it == word.side_data.end() ? nullptr : &it->second;
}

// Used for data that reads well but has no HWP counterpart. Unreadable data goes through fail()
// alone and leaves no gap in the report.
std::unexpected<std::string> refuse(WordToHwpContext& ctx, std::string_view source, std::string_view kind,
                                    std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source, kind, reason));
}

// An empty web settings element with namespace declarations and
// mc:Ignorable at most.
Result<bool> web_settings_empty(std::string_view text) {
    // There are three outcomes: an error for XML that does not read, false for a part with
    // content, and true for a bare root element.
    KeptXmlReader reader(text);
    bool root = false;
    for (;;) {
        auto e = reader.next();
        if (!e) return fail("INVALID_WORD_CACHE_XML");
        switch (e->kind) {
            case xml::XmlEventKind::Start:
            case xml::XmlEventKind::Empty: {
                // Any second element means content, whether it is a child or not, so no nesting
                // depth has to be tracked.
                if (root) return false;
                root = true;
                if (e->local_name() != "webSettings" || reader.element_namespace(e->name) != kWordMainNamespace)
                    return false;
                for (const auto& a : e->attributes()) {
                    // A broken attribute is an error, not a sign of content, so the caller does
                    // not record it as a mapping gap.
                    if (!a) return fail("INVALID_WORD_CACHE_XML");
                    if (is_namespace_declaration(a->name)) continue;
                    if (a->local_name() == "Ignorable" &&
                        reader.attribute_namespace(a->name) == kMarkupCompatibilityNamespace)
                        continue;
                    return false;
                }
                break;
            }
            case xml::XmlEventKind::Text:
                if (e->content.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
                break;
            case xml::XmlEventKind::Ref:
                if (is_white_space_reference(*e)) break;
                return false;
            case xml::XmlEventKind::CData:
                return false;
            case xml::XmlEventKind::Eof:
                // A text without any element ends here with false and is refused like a part with
                // content.
                return root;
            default:
                break;
        }
    }
}

Status web_settings(WordToHwpContext& ctx, std::string_view text) {
    if (auto checked = check_chart_xml(text, false); !checked) return fail(checked.error());
    auto empty = web_settings_empty(text);
    if (!empty) return std::unexpected(std::move(empty.error()));
    if (!*empty) return refuse(ctx, kWebSettingsPart, "settings", "WEB_DOCUMENT_SETTING_MAPPING");
    // The mark is what later lets unmodelled_roots accept the relationship that points to this
    // part.
    ctx.handled_names.insert(std::string(kWebSettingsPart));
    return {};
}

bool app_value_ok(std::string_view value) { return value.size() <= 512 && has_only_text_chars(value); }

Status application_metadata(WordToHwpContext& ctx, std::string_view text) {
    if (!drel::base::is_valid_utf8(text)) return fail("INVALID_APPLICATION_METADATA");
    // The limit counts bytes: a text of 8192 passes and one of 8193 fails.
    if (text.size() > kAppKeptByteLimit) return fail("APPLICATION_METADATA_LIMIT");
    std::set<std::string_view> keys;
    bool document_only = false;
    for (const std::string_view line : kept_text_lines(text)) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return fail("INVALID_APPLICATION_METADATA");
        // The split is at the first tab, so any further tab belongs to the value and is judged
        // with it.
        const std::string_view key = line.substr(0, tab), value = line.substr(tab + 1);
        // A key that comes twice is refused, even when both lines hold the same value.
        bool ok = keys.insert(key).second;
        if (ok) {
            if (key == "Company" || key == "Template") {
                ok = app_value_ok(value);
                // A Company line with a non-empty value is the one accepted line that does not
                // lead to the "excluded" report item below.
                if (key == "Template" || value.empty()) document_only = true;
            } else if (key == "ScaleCrop" || key == "SharedDoc" || key == "LinksUpToDate" ||
                       key == "HyperlinksChanged") {
                // Only these exact words pass; "1" or "True" is refused.
                ok = value == "true" || value == "false";
                document_only = true;
            } else {
                ok = false;
            }
        }
        if (!ok) return refuse(ctx, kAppKeptKey, "metadata", "APPLICATION_METADATA_MAPPING");
    }
    ctx.handled_names.insert(std::string(kAppKeptKey));
    // One report item stands for the whole entry, however many lines asked for it.
    if (document_only)
        ctx.report.items.push_back(
            {std::string(kAppKeptKey), "application-state", "excluded", "DOCUMENT_ONLY_APPLICATION_STATE"});
    return {};
}

Status unmodelled_roots(WordToHwpContext& ctx, std::string_view text) {
    if (!drel::base::is_valid_utf8(text)) return fail("INVALID_PACKAGE_ROOTS");
    // Read from the marks, so web_settings must have run before this. Without an accepted web
    // settings part every line is refused.
    const bool web_accepted = ctx.handled_names.contains(kWebSettingsPart);
    for (const std::string_view line : kept_text_lines(text)) {
        // The whole line must match: "D", the relationship type and the part name, separated by
        // single tabs.
        const std::string expected =
            "D\t" + std::string(kWebSettingsRelationship) + "\t" + std::string(kWebSettingsPart);
        if (line != expected || !web_accepted)
            return refuse(ctx, kUnmodelledRootsKey, "metadata", "UNMODELLED_ROOT_RELATIONSHIP_MAPPING");
    }
    ctx.handled_names.insert(std::string(kUnmodelledRootsKey));
    return {};
}

Status source_settings(WordToHwpContext& ctx, std::string_view text) {
    auto cache = check_settings_cache(text, ctx.word);
    // An error here means the part could not be checked; a false result means it was read but
    // holds something outside the table, which is recorded as a gap.
    if (!cache) return std::unexpected(std::move(cache.error()));
    if (!*cache) return refuse(ctx, kSettingsOrigKey, "settings", "SOURCE_SETTING_CACHE_MAPPING");
    ctx.handled_names.insert(std::string(kSettingsOrigKey));
    ctx.report.items.push_back({std::string(kSettingsOrigKey), "settings", "native-decomposed",
                                "MODELLED_SETTINGS_AND_DEFAULT_EDITOR_CACHE"});
    return {};
}

Status kept_manifest(WordToHwpContext& ctx) {
    auto manifest = read_native_part_manifest(ctx.word.side_data);
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    // web_settings looked only at the XML, so what the manifest says about the part, its refs and
    // content type, is checked here.
    if (const auto web = manifest->find(kWebSettingsPart); web != manifest->end())
        if (!web->second.refs.empty() || web->second.content_type != kWebSettingsContentType)
            return refuse(ctx, kWebSettingsPart, "settings", "WEB_DOCUMENT_SETTING_MAPPING");
    // When some part is not consumed the manifest key just stays unmarked; this function does not
    // fail for it.
    if (all_manifest_parts_consumed(*manifest, ctx.handled_names)) ctx.handled_names.insert(std::string(kKeptManifestKey));
    return {};
}

}  // namespace

Status convert_settings_to_hwp(WordToHwpContext& ctx) {
    const doc::WordDocument& word = ctx.word;
    if (word.side_data.empty()) return {};
    // Each step runs only when its key is present, and an error returns at once, so the later keys
    // stay unmarked.
    if (const auto* b = kept(word, kWebSettingsPart))
        if (auto done = web_settings(ctx, text_of(*b)); !done) return done;
    if (const auto* b = kept(word, kAppKeptKey))
        if (auto done = application_metadata(ctx, text_of(*b)); !done) return done;
    if (const auto* b = kept(word, kUnmodelledRootsKey))
        if (auto done = unmodelled_roots(ctx, text_of(*b)); !done) return done;
    if (const auto* b = kept(word, kSettingsOrigKey))
        if (auto done = source_settings(ctx, text_of(*b)); !done) return done;
    // Must stay last: it compares the manifest with the names the steps above have marked.
    if (kept(word, kKeptManifestKey))
        if (auto done = kept_manifest(ctx); !done) return done;
    return {};
}

}  // namespace mirn::word_to_hwp
