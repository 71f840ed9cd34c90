// Every paragraph of the corpus that holds controls, as read and (without
// fields) after the text edits (insert, delete, split and join back),
// written by the HWPX writer and read again: the same text, and every
// control the format holds at the place the model gives it.
#include <fmt/format.h>

#include <string>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "model/walk.h"
#include "parser/hwpx/section.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/paragraph.h"

namespace drel::testing {
namespace {

using model::ControlKind;

// Controls a paragraph list of a section part has an element for.
bool has_element(ControlKind k) {
    return k != ControlKind::SectionDef && k != ControlKind::Hyperlink && k != ControlKind::Unknown;
}

// The text, then each written control's kind and place, then the field ranges.
std::string places_text(const model::HwpParagraph& p) {
    std::string s = p.text + " |";
    const auto places = p.control_places();
    for (size_t k = 0; k < p.controls.size(); ++k)
        if (has_element(p.controls[k].kind()))
            s += fmt::format(" {}@{}{}", int(p.controls[k].kind()), places[k].char_index, places[k].shown ? "s" : "");
    for (const auto& r : p.field_ranges) s += fmt::format(" field {}-{}", r.start_char_idx, r.end_char_idx);
    return s;
}

std::string read_back_differs(const model::HwpParagraph& p, const model::HwpDocument& doc) {
    serializer::hwpx::HwpxWriteContext ctx = serializer::hwpx::build_write_context(doc);
    std::string xml = R"(<hs:sec xmlns:hs="urn:s" xmlns:hp="urn:p" xmlns:hc="urn:c">)";
    serializer::hwpx::write_paragraph_list_xml(xml, std::span(&p, 1), ctx);
    xml += "</hs:sec>";
    auto s = drel::hwpx::read_section_xml(xml);
    if (!s || s->paragraphs.empty()) return "not read back";
    const model::HwpParagraph& back = s->paragraphs.front();
    const std::string want = places_text(p), got = places_text(back);
    return want == got ? std::string() : fmt::format("[{}] read back as [{}]", want, got);
}

size_t checked = 0;

std::string check_document(const std::filesystem::path& path) {
    auto loaded = core::load_document(read_file(path));
    if (!loaded) return {};
    const model::HwpDocument& doc = loaded->document;
    std::string failure;
    auto check = [&](const model::HwpParagraph& p, std::string_view what) {
        if (!failure.empty()) return;
        ++checked;
        if (std::string d = read_back_differs(p, doc); !d.empty()) failure = fmt::format("{}: {}", what, d);
    };
    for (const auto& section : doc.sections)
        model::for_each_paragraph_deep(section.paragraphs, [&](const model::HwpParagraph& p) {
            if (p.controls.empty()) return;
            // A click-here field gets its guide text back in the package,
            // which loading takes out again: left to the field tests.
            for (const auto& c : p.controls)
                if (c.field() && c.field()->field_type == model::FieldType::ClickHere) return;
            check(p, "as read");
            // Edits next to a field can leave its range apart from its slots
            // (text added at the end before an empty field, a split at the
            // start); those paragraphs are checked as read only.
            if (!p.field_ranges.empty()) return;
            const size_t n = p.text_char_count();
            for (const size_t at : {size_t(0), n / 2, n}) {
                auto inserted = p;
                inserted.insert_text_at_char(at, "xy");
                check(inserted, fmt::format("text inserted at {}", at));
                if (n > 0) {
                    auto deleted = p;
                    deleted.delete_text_range(std::min(at, n - 1), 1);
                    check(deleted, fmt::format("a character deleted at {}", at));
                }
                auto head = p;
                auto tail = head.split_paragraph_at(at);
                check(head, fmt::format("head of a split at {}", at));
                check(tail, fmt::format("tail of a split at {}", at));
                head.append_paragraph(std::move(tail));
                check(head, fmt::format("joined after a split at {}", at));
            }
        });
    return failure;
}

TEST(HwpxControlPlacesCorpus, ParagraphsReadBackWithTheirControlPlaces) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, check_document);
    EXPECT_GT(checked, 1000u);
}

}  // namespace
}  // namespace drel::testing
