// Every DOCX of the corpus through the DOCX reader, the conversion and the
// HWPX writer: it converts, or it is refused with exactly one blocked item
// whose code the failure names. A converted document reopens with one
// section per section of the body and the section items s0 … sN in order.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <iostream>
#include <map>

#include "corpus/corpus.h"
#include "docx/read/reader.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "worker/word_to_hwp/driver.h"

namespace mirn::word_to_hwp {
namespace {

std::map<std::string, std::string> g_outcomes;  // file -> "done" or the failure

std::string check_file(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = drel::testing::read_file(path);
    const auto word = tressel::docx::read_docx(bytes);
    if (!word) {
        g_outcomes[path.filename().string()] = "unreadable: " + tressel::docx::fmt_docx_error(word.error());
        return {};
    }
    worker::ExportReport report;
    const auto converted = convert_word_to_hwp(*word, report);
    std::vector<const worker::ReportItem*> blocked;
    for (const auto& item : report.items)
        if (item.disposition == "blocked") blocked.push_back(&item);
    if (!converted) {
        g_outcomes[path.filename().string()] = converted.error();
        if (blocked.size() != 1) return fmt::format("{} blocked items for {}", blocked.size(), converted.error());
        const std::string& code = blocked[0]->reasonCode;
        if (converted.error() != code && converted.error() != std::string(kMapperGapPrefix) + code)
            return fmt::format("failure {} does not name the blocked item's code {}", converted.error(), code);
        if (!report.checks.empty()) return "checks recorded on failure";
        return {};
    }
    g_outcomes[path.filename().string()] = "done";
    if (!blocked.empty()) return "blocked item in a converted document";
    const size_t sections = tressel::doc::section_ranges(*word).size();
    if (converted->sections.size() != sections)
        return fmt::format("{} sections for {} section ranges", converted->sections.size(), sections);
    size_t next = 0;
    for (const auto& item : report.items) {
        if (item.kind != "section") continue;
        if (item.sourceId != "s" + std::to_string(next)) return "section item " + item.sourceId + " out of order";
        ++next;
    }
    if (next != sections) return fmt::format("{} section items for {} sections", next, sections);
    const auto written = drel::serializer::hwpx::serialize_hwpx(*converted);
    if (!written) return "HWPX writer: " + drel::serializer::fmt_serialize_error(written.error());
    const auto reopened = drel::parser::parse_document(written->bytes);
    if (!reopened) return "HWPX reader: " + drel::model::to_string(reopened.error());
    if (reopened->sections.size() != sections)
        return fmt::format("reopened with {} sections for {}", reopened->sections.size(), sections);
    return {};
}

TEST(WordToHwpCorpus, ConvertsOrRefusesWithOneBlockedItem) {
    DREL_REQUIRE_CORPUS();
    drel::testing::expect_corpus_clean({"docx"}, check_file);
    std::map<std::string, size_t> by_outcome;
    for (const auto& [file, outcome] : g_outcomes) ++by_outcome[outcome];
    for (const auto& [outcome, count] : by_outcome) std::cout << count << "\t" << outcome << "\n";
}

}  // namespace
}  // namespace mirn::word_to_hwp
