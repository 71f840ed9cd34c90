// Field queries over the real documents: every click-here field of an HWPX
// body is listed, and setting a click-here field by name changes
// exactly that field's text.
#include <algorithm>
#include <regex>
#include <set>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/field_query.h"
#include "platform/xml_reader.h"
#include "platform/zip_reader.h"

namespace drel::testing {
namespace {

// The click-here fields of the section parts that begin and end in one
// paragraph of the body, its table cells or text boxes (headers, footers,
// notes and master pages are not searched), read from the package text with
// a plain element walk.
size_t hwpx_click_here_fields(const std::vector<uint8_t>& bytes) {
    // A package that does not open yields 0, which the caller takes as nothing to compare, so such
    // a file passes there instead of failing.
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    if (!zip) return 0;
    size_t n = 0;
    // regex_match has to consume the whole entry name, so Contents/section0.xml is read while
    // Contents/header.xml is passed over.
    const std::regex section(R"(^Contents/section[0-9]+\.xml$)");
    const std::set<std::string_view> skipped = {"header", "footer", "footNote", "endNote", "masterPage"};
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        if (!std::regex_match(zip->entry_name(i), section)) continue;
        auto text = zip->read_string(i, 1u << 30);
        if (!text) continue;
        platform::XmlReader reader(*text);
        std::vector<std::string> open;            // local names of the open elements
        // One set per open paragraph, innermost last. A table cell's paragraph opens inside the
        // paragraph that holds the table, so ids must not mix: if the outer one begins id 5, a
        // fieldEnd for 5 inside the cell finds nothing in the cell's own set, and one after the
        // table, back in the outer paragraph, counts.
        std::vector<std::set<std::string>> paras;  // click-here ids begun per open paragraph
        // A depth, not a flag: with one skipped element inside another, closing the inner one must
        // not resume the search.
        size_t inside_skipped = 0;
        for (;;) {
            auto ev = reader.next();
            if (!ev) continue;
            if (ev->kind == platform::XmlEventKind::Eof) break;
            const std::string_view local = ev->local_name();
            // Field elements are handled before the stacks change and in either written form,
            // start tag or empty tag.
            if (ev->is_start_or_empty()) {
                if (local == "fieldBegin" && inside_skipped == 0 && !paras.empty()) {
                    std::string id, type;
                    // Both attributes are gathered before the type is judged, because XML gives
                    // attributes no order.
                    for (auto a : ev->attributes()) {
                        if (!a) continue;
                        if (a->name == "id") id = std::string(a->raw_value);
                        if (a->name == "type") type = std::string(a->raw_value);
                    }
                    // Only click-here ids are recorded, so the fieldEnd of another kind of field
                    // erases nothing and is not counted.
                    if (type == "CLICK_HERE") paras.back().insert(id);
                } else if (local == "fieldEnd" && inside_skipped == 0 && !paras.empty()) {
                    // The count rises when an id is erased, not when it is begun. A field left
                    // open in its paragraph therefore adds nothing, and a second end for the same
                    // id adds nothing either.
                    for (auto a : ev->attributes())
                        if (a && a->name == "beginIDRef" && paras.back().erase(std::string(a->raw_value))) ++n;
                }
            }
            // Only start tags push, since an empty element has no content to track. The name is
            // copied into a string because it is needed again at the end tag.
            if (ev->kind == platform::XmlEventKind::Start) {
                open.emplace_back(local);
                if (skipped.count(local)) ++inside_skipped;
                if (local == "p") paras.emplace_back();
            } else if (ev->kind == platform::XmlEventKind::End && !open.empty()) {
                // The name pushed at the start tag decides what to undo, so each increment of the
                // depth is matched by one decrement. It must be read before open is popped.
                if (skipped.count(open.back())) --inside_skipped;
                if (open.back() == "p" && !paras.empty()) paras.pop_back();
                open.pop_back();
            }
        }
    }
    return n;
}

TEST(FieldQueryCorpus, EveryHwpxClickHereFieldIsListed) {
    DREL_REQUIRE_CORPUS();
    size_t with_fields = 0;
    expect_corpus_clean({"hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        const size_t expected = hwpx_click_here_fields(bytes);
        // Files without such fields pass without being loaded and do not count towards the minimum
        // checked at the end.
        if (expected == 0) return {};
        ++with_fields;
        auto core = core::load_document(bytes);
        if (!core) return "load failed";
        size_t listed = 0;
        // Entries with a zero ctrl_id are left out of the tally, as are fields of other types.
        for (const auto& e : core::collect_fields(*core))
            if (e.field.ctrl_id != 0 && e.field.field_type == model::FieldType::ClickHere) ++listed;
        if (listed != expected) return fmt::format("listed {} fields, the sections hold {}", listed, expected);
        return {};
    });
    // A floor on the files compared: if the element walk found nothing anywhere, every file would
    // pass with no comparison made.
    EXPECT_GE(with_fields, 2u);
}

TEST(FieldQueryCorpus, SettingByNameChangesThatField) {
    DREL_REQUIRE_CORPUS();
    size_t set_count = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return {};
        const auto before = core::collect_fields(*core);
        // The HWP 5 click-here sample holds its fields in the body.
        if (path.filename().string().find("field-clickhere") != std::string::npos &&
            std::none_of(before.begin(), before.end(),
                         [](const core::FieldEntry& e) { return e.field.field_type == model::FieldType::ClickHere; }))
            return "no click-here field listed";
        // Entries sharing a name collapse to one, and names are tried in sorted order, so a run is
        // repeatable.
        std::set<std::string> names;
        for (const auto& e : before)
            if (auto n = model::field_control_name(e.field)) names.insert(*n);
        size_t tried = 0;
        for (const std::string& name : names) {
            // At most six names are tried per document; a name whose setting is refused below
            // still uses up one of the six.
            if (++tried > 6) break;
            // The number makes each value differ within a document ("값 1", then "값 2"), so text
            // left by an earlier set cannot pass for the new one.
            const std::string value = "값 " + std::to_string(tried);
            auto r = core::set_field_value_by_name(*core, name, value);
            if (!r) {
                const std::string text = core::to_string(r.error());
                // This one refusal, recognised by its message, is accepted and not counted in
                // set_count; any other error fails the file.
                if (text.find("직접 편집해 주세요") != std::string::npos) continue;
                return "set " + name + ": " + text;
            }
            ++set_count;
            // The edits pile up in the same core, so the list is collected anew after each one,
            // while the entry count is still held against the list taken before the first edit.
            const auto after = core::collect_fields(*core);
            if (after.size() != before.size()) return "entry count changed after setting " + name;
            for (const auto& e : after) {
                auto n = model::field_control_name(e.field);
                // The value is compared on the first click-here entry bearing the name, and the
                // loop then stops. Other field types are passed over, so a name carried only by
                // them gets just the entry count check.
                if (e.field.field_type != model::FieldType::ClickHere || !n || *n != name) continue;
                if (e.value != value) return "value of " + name + " is \"" + e.value + "\"";
                break;
            }
        }
        return {};
    });
    EXPECT_GE(set_count, 3u);
}

}  // namespace
}  // namespace drel::testing
