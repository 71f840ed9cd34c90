// Every paragraph of the corpus that holds controls, as read and after the
// text edits (insert, delete, split and join back), written by the HWPX
// writer and by the HWP 5 writer and read again: the same text, every
// control the format holds at the place the model gives it, and the same
// field ranges.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/load_passes.h"
#include "model/walk.h"
#include "parser/body_text.h"
#include "parser/hwpx/section.h"
#include "serializer/body_text.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/paragraph.h"

namespace drel::testing {
namespace {

using model::ControlKind;

// Controls a paragraph list of a section part has an element for.
bool has_element(ControlKind k) {
    return k != ControlKind::SectionDef && k != ControlKind::Hyperlink && k != ControlKind::Unknown;
}

// The text, then each written control's kind and place, then the field
// ranges. An untouched click-here field gets its guide text back in the
// package, which loading takes out again: the paragraph is compared as
// loading leaves it.
std::string places_text(const model::HwpParagraph& read) {
    model::HwpParagraph p = read;
    core::clear_click_here_guide_text(p);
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

// The paragraph written in an HWP 5 section after an empty first paragraph
// (which takes the section definitions) and read back.
std::string hwp5_read_back_differs(const model::HwpParagraph& p) {
    model::Section s;
    s.section_def.page_def.width = 59528;
    s.section_def.page_def.height = 84188;
    s.paragraphs.push_back(model::HwpParagraph::new_empty());
    s.paragraphs.push_back(p);
    serializer::LossReport losses;
    auto bytes = serializer::serialize_section(s, true, 0x05010100, 0, losses);
    if (!bytes) return "not written as HWP 5";
    auto read = parser::parse_section(*bytes);
    if (!read || read->paragraphs.size() < 2) return "HWP 5 not read back";
    const std::string want = places_text(p), got = places_text(read->paragraphs[1]);
    return want == got ? std::string() : fmt::format("[{}] read back from HWP 5 as [{}]", want, got);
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
        else if (std::string d5 = hwp5_read_back_differs(p); !d5.empty()) failure = fmt::format("{}: {}", what, d5);
    };
    for (const auto& section : doc.sections)
        model::for_each_paragraph_deep(section.paragraphs, [&](const model::HwpParagraph& p) {
            if (p.controls.empty()) return;
            check(p, "as read");
            const size_t n = p.text_char_count();
            // At the paragraph's start, middle and end, and at each field's
            // start and end.
            std::vector<size_t> points = {0, n / 2, n};
            for (const auto& r : p.field_ranges) points.insert(points.end(), {r.start_char_idx, r.end_char_idx});
            std::sort(points.begin(), points.end());
            points.erase(std::unique(points.begin(), points.end()), points.end());
            for (const size_t at : points) {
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
