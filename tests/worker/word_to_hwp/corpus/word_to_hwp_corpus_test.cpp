// Every DOCX of the corpus through the DOCX reader, the conversion and the
// HWPX writer: it converts, or it is refused with exactly one blocked item
// whose code the failure names. A converted document reopens with one
// section per section of the body and the section items s0 … sN in order.
// The same run with stand-ins that give every block, story and section a
// plain paragraph checks the driver's sections, header and footer controls
// through the writer and the reader on the corpus's own section layouts.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "cli/run_drel.h"
#include "corpus/corpus.h"
#include "docx/read/reader.h"
#include "parser/hwp5.h"
#include "renderer/equation/semantic.h"
#include "serializer/hwpx/package.h"
#include "worker/word_to_hwp/driver.h"

namespace mirn::word_to_hwp {
namespace {

namespace doc = tressel::doc;

std::map<std::string, std::string> g_outcomes;  // file -> "done" or the failure
// Failure text to number of files, filled by check_file only when record is false, so the default
// run does not mix into it.
std::map<std::string, size_t> g_plain_refusals;
size_t g_converted = 0, g_sections = 0, g_header_footers = 0;  // of the plain runs

// ---- Stand-ins giving plain paragraphs ----------------------------------------

model::HwpParagraph plain_paragraph() {
    model::HwpParagraph p = model::HwpParagraph::new_empty();
    p.char_shapes = {model::CharShapeRef{0, 0}};
    return p;
}

WordToHwpMappers plain_mappers() {
    WordToHwpMappers m = default_word_to_hwp_mappers();
    m.apply_export_markers = [](const doc::WordDocument&, worker::ExportReport&) -> Status { return {}; };
    m.convert_metadata_to_hwp = [](WordToHwpContext& ctx) -> Status {
        auto& info = ctx.document.doc_info;
        model::FontFace face;
        face.name = "Batang";
        // The same face goes into the list of every script, so a font index valid for one script
        // is valid for the others too.
        for (auto& faces : info.font_faces) faces.push_back(face);
        info.char_shapes.push_back(model::CharShape{});
        // Base size is in hundredths of a point, so 1000 is 10 pt.
        info.char_shapes.back().base_size = 1000;
        info.para_shapes.push_back(model::ParaShape{});
        return {};
    };
    m.convert_embedded_fonts_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    // Everything kept is taken as handled and every story as referenced:
    // these runs look at sections only.
    m.convert_settings_to_hwp = [](WordToHwpContext& ctx) -> Status {
        for (const auto& entry : ctx.word.side_data) ctx.handled_names.insert(entry.first);
        for (const auto& entry : ctx.word.parts) ctx.referenced_stories.insert(entry.first);
        return {};
    };
    m.convert_section_to_hwp = [](const doc::WordDocument&, worker::ExportReport&, const doc::SectionProps& props,
                                  std::string_view) -> Result<model::SectionDef> {
        model::SectionDef def;
        // Points to HWP units, 100 to the point: a Letter page 612 pt wide becomes 61200. The cast
        // drops any fraction of a unit.
        def.page_def.width = static_cast<uint32_t>(props.page_w * 100);
        def.page_def.height = static_cast<uint32_t>(props.page_h * 100);
        return def;
    };
    m.convert_blocks_to_hwp = [](WordToHwpContext&, std::span<const doc::BlockRef> blocks, std::string_view,
                                 uint32_t) -> Result<std::vector<model::HwpParagraph>> {
        // One paragraph per block whatever the block is, tables included, so the paragraph count
        // follows the span's size and an empty span gives an empty list.
        return std::vector<model::HwpParagraph>(blocks.size(), plain_paragraph());
    };
    m.empty_hwp_paragraph = [](WordToHwpContext&) -> Result<model::HwpParagraph> { return plain_paragraph(); };
    m.convert_columns_to_hwp = [](worker::ExportReport&, const doc::SectionProps&,
                                  std::string_view) -> Result<model::ColumnDef> {
        model::ColumnDef col;
        col.column_count = 1;
        col.same_width = true;
        return col;
    };
    m.convert_story_to_hwp = [](WordToHwpContext&, uint32_t, std::string_view,
                                uint32_t) -> Result<std::vector<model::HwpParagraph>> {
        // A story becomes one paragraph whatever it holds, which is enough for a header or footer
        // control to have content to write and read back.
        return std::vector<model::HwpParagraph>{plain_paragraph()};
    };
    return m;
}

// Counts the controls that are a header or footer; the comparison with nullptr adds 0 or 1 for
// each.
size_t header_footer_controls(const model::HwpParagraph& p) {
    size_t n = 0;
    for (const auto& c : p.controls) n += c.header_footer() != nullptr;
    return n;
}

// With record set, the file's outcome goes into g_outcomes; without it, the plain-run counters are
// updated instead. A DOCX the reader refuses passes here, since the conversion never sees it, and
// is only listed as unreadable.
std::string check_file(const std::filesystem::path& path, const WordToHwpMappers& mappers, bool record) {
    const std::vector<uint8_t> bytes = drel::testing::read_file(path);
    const auto word = tressel::docx::read_docx(bytes);
    if (!word) {
        if (record) g_outcomes[path.filename().string()] = "unreadable: " + tressel::docx::fmt_docx_error(word.error());
        return {};
    }
    worker::ExportReport report;
    const auto converted = convert_word_to_hwp(*word, report, mappers);
    std::vector<const worker::ReportItem*> blocked;
    for (const auto& item : report.items)
        if (item.disposition == "blocked") blocked.push_back(&item);
    if (!converted) {
        if (record) g_outcomes[path.filename().string()] = converted.error();
        else g_plain_refusals[converted.error()]++;
        if (blocked.size() != 1) return fmt::format("{} blocked items for {}", blocked.size(), converted.error());
        const std::string& code = blocked[0]->reasonCode;
        // The failure is either the blocked item's code itself or the mapper-gap prefix followed
        // by it; any other text means that report and error disagree.
        if (converted.error() != code && converted.error() != std::string(kMapperGapPrefix) + code)
            return fmt::format("failure {} does not name the blocked item's code {}", converted.error(), code);
        // The report's checks belong to a finished conversion, so a refused one must leave them
        // empty.
        if (!report.checks.empty()) return "checks recorded on failure";
        return {};
    }
    if (record) g_outcomes[path.filename().string()] = "done";
    if (!blocked.empty()) return "blocked item in a converted document";
    const size_t sections = tressel::doc::section_ranges(*word).size();
    if (converted->sections.size() != sections)
        return fmt::format("{} sections for {} section ranges", converted->sections.size(), sections);
    size_t next = 0;
    for (const auto& item : report.items) {
        if (item.kind != "section") continue;
        // Section items must be numbered without gaps in report order: the third one has to be
        // "s2". Items of other kinds in between are skipped.
        if (item.sourceId != "s" + std::to_string(next)) return "section item " + item.sourceId + " out of order";
        ++next;
    }
    // The loop above accepts a list that stops early, such as s0 and s1 for three sections; this
    // comparison catches it.
    if (next != sections) return fmt::format("{} section items for {} sections", next, sections);
    const auto written = drel::serializer::hwpx::serialize_hwpx(*converted);
    if (!written) return "HWPX writer: " + drel::serializer::fmt_serialize_error(written.error());
    const auto reopened = drel::parser::parse_document(written->bytes);
    if (!reopened) return "HWPX reader: " + drel::model::to_string(reopened.error());
    if (reopened->sections.size() != sections)
        return fmt::format("reopened with {} sections for {}", reopened->sections.size(), sections);
    if (!record) ++g_converted;
    for (size_t i = 0; i < sections; ++i) {
        const auto& built = converted->sections[i].paragraphs;
        if (!record) {
            ++g_sections;
            // Looks at the section's first paragraph only, the same place the comparison with the
            // reopened document uses below.
            g_header_footers += header_footer_controls(built.front());
        }
        const auto& read = reopened->sections[i].paragraphs;
        // Past this check both lists have the same size and are not empty, which the front() calls
        // below need.
        if (read.empty() || read.size() != built.size())
            return fmt::format("section {}: {} paragraphs reopened for {}", i, read.size(), built.size());
        if (header_footer_controls(read.front()) != header_footer_controls(built.front()))
            return fmt::format("section {}: {} header and footer controls reopened for {}", i,
                               header_footer_controls(read.front()), header_footer_controls(built.front()));
    }
    return {};
}

TEST(WordToHwpCorpus, ConvertsOrRefusesWithOneBlockedItem) {
    DREL_REQUIRE_CORPUS();
    drel::testing::expect_corpus_clean(
        {"docx"}, [](const std::filesystem::path& p) { return check_file(p, default_word_to_hwp_mappers(), true); });
    std::map<std::string, size_t> by_outcome;
    // Turns file -> outcome into outcome -> number of files, so equal refusals print as one line.
    for (const auto& [file, outcome] : g_outcomes) ++by_outcome[outcome];
    for (const auto& [outcome, count] : by_outcome) std::cout << count << "\t" << outcome << "\n";
}

// ---- The body mappers on their own ------------------------------------------------

// The document-level mappers let everything through, so that every file
// reaches the section, block, paragraph and table mappers.
WordToHwpMappers body_mappers() {
    // Only four entries are replaced. Unlike plain_mappers, this table keeps the default section,
    // block, column and story mappers, so real content is converted.
    WordToHwpMappers m = default_word_to_hwp_mappers();
    m.apply_export_markers = [](const doc::WordDocument&, worker::ExportReport&) -> Status { return {}; };
    m.convert_metadata_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_embedded_fonts_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_settings_to_hwp = [](WordToHwpContext& ctx) -> Status {
        for (const auto& entry : ctx.word.side_data) ctx.handled_names.insert(entry.first);
        // Marks the kept parts as handled but leaves referenced_stories alone: the real mappers
        // run here and have stories of their own to refer to.
        return {};
    };
    return m;
}

// Codes the body mappers may end a conversion with: refusals of constructs
// HWP cannot carry and the stand-ins of the drawing mappers.
bool body_refusal(const std::string& code) {
    // Codes that arrive without the mapper-gap prefix have to be listed here by name. A new plain
    // refusal in a body mapper shows up as a "foreign failure" in check_body until it is added.
    static const std::set<std::string, std::less<>> kPlain = {
        "INVALID_DIMENSION", "DIMENSION_RANGE", "INVALID_PROPERTIES", "MISSING_LIST_LEVEL", "EMPTY_BULLET",
        "ORPHAN_VERTICAL_MERGE", "INVALID_TABLE_WIDTH", "BOOKMARK_RANGE_MAPPING", "MISSING_STORY",
        "NOTE_NUMBER_FORMAT_MAPPING", "INVALID_COLUMN_WIDTHS", "PAGE_NUMBER_RANGE", "INVALID_BORDER_WIDTH"};
    if (kPlain.contains(code)) return true;
    // A prefixed failure is accepted whatever code follows, so new mapper gaps need no change
    // here.
    return code.starts_with(kMapperGapPrefix);
}

// Keys are "converted" or the failure with a report item's kind in brackets, so one code raised
// for different kinds is counted apart.
std::map<std::string, size_t> g_body_outcomes;
// g_body_equations comes from the conversion report, while g_rendered_equations comes from the
// walk in check_equations and grows only after a successful render.
size_t g_body_converted = 0, g_body_paragraphs = 0, g_body_tables = 0, g_body_equations = 0, g_rendered_equations = 0;

// Every equation of a converted document parses in the equation engine, and
// `drel export-svg` renders the written package.
std::string check_equations(const model::HwpDocument& hwp, const std::vector<uint8_t>& hwpx, const std::string& name) {
    size_t equations = 0;
    std::string problem;
    // A lambda cannot name itself, so it is passed in as self. The explicit void return type is
    // needed too: a deduced one would not be known yet at the recursive calls.
    const auto visit = [&](const auto& self, const std::vector<model::HwpParagraph>& paragraphs) -> void {
        for (const auto& p : paragraphs)
            for (const auto& c : p.controls) {
                if (const model::Equation* e = c.equation()) {
                    ++equations;
                    if (!drel::equation::parse_equation_script(e->script)) problem = "equation script does not parse";
                }
                // Cells, notes, headers and footers hold paragraph lists of their own, and a table
                // can sit inside a cell of another, hence the recursion.
                if (const model::HwpTable* t = c.table())
                    for (const auto& cell : t->cells) self(self, cell.paragraphs);
                if (const model::Note* n = c.note()) self(self, n->paragraphs);
                if (const model::HeaderFooter* h = c.header_footer()) self(self, h->paragraphs);
            }
    };
    for (const auto& section : hwp.sections) visit(visit, section.paragraphs);
    // Rendering starts a drel run for the file, so documents without equations stop here.
    if (!problem.empty() || equations == 0) return problem;
    const std::filesystem::path dir = drel::testing::make_temp_dir("word-to-hwp-equations");
    const std::filesystem::path file = dir / (name + ".hwpx");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(hwpx.data()),
                                                static_cast<std::streamsize>(hwpx.size()));
    const auto run = drel::testing::run_drel({"export-svg", file.string(), "-o", (dir / "svg").string()});
    size_t pages = 0;
    // directory_iterator throws when the directory does not exist, as after a failed export. The
    // pages are counted before the temporary directory is removed, and the run is judged after
    // that, so a failure leaves no files behind.
    if (std::filesystem::exists(dir / "svg"))
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "svg")) ++pages;
    std::filesystem::remove_all(dir);
    if (run.status != 0) return "drel export-svg: " + run.err;
    // A zero exit status alone is not enough; an export without any page counts as a failure.
    if (pages == 0) return "drel export-svg wrote no page";
    g_rendered_equations += equations;
    return {};
}

std::string check_body(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = drel::testing::read_file(path);
    const auto word = tressel::docx::read_docx(bytes);
    if (!word) return {};
    worker::ExportReport report;
    const auto converted = convert_word_to_hwp(*word, report, body_mappers());
    size_t blocked = 0;
    for (const auto& item : report.items) blocked += item.disposition == "blocked";
    if (!converted) {
        if (blocked != 1) return fmt::format("{} blocked items for {}", blocked, converted.error());
        if (!body_refusal(converted.error())) return "foreign failure " + converted.error();
        // Exactly one blocked item was found above, so items is not empty and back() is valid.
        ++g_body_outcomes[converted.error() + " (" + report.items.back().kind + ")"];
        return {};
    }
    ++g_body_outcomes["converted"];
    if (blocked != 0) return "blocked item in a converted document";
    const auto written = drel::serializer::hwpx::serialize_hwpx(*converted);
    if (!written) return "HWPX writer: " + drel::serializer::fmt_serialize_error(written.error());
    // Converting the same document again must give the same package byte for byte. This catches
    // output that depends on unordered iteration, addresses or the clock, which the checks on a
    // single package would miss.
    const auto again = convert_word_to_hwp(*word, report, body_mappers());
    const auto rewritten = drel::serializer::hwpx::serialize_hwpx(*again);
    if (!rewritten || rewritten->bytes != written->bytes) return "a second conversion writes other bytes";
    if (const auto problems = drel::serializer::hwpx::check_hwpx_package(written->bytes, *converted); !problems.empty())
        return "package check: " + problems.front();
    const auto reopened = drel::parser::parse_document(written->bytes);
    if (!reopened) return "HWPX reader: " + drel::model::to_string(reopened.error());
    if (reopened->sections.size() != converted->sections.size()) return "sections differ after reopening";
    for (size_t i = 0; i < converted->sections.size(); ++i) {
        const auto& built = converted->sections[i].paragraphs;
        const auto& read = reopened->sections[i].paragraphs;
        if (built.size() != read.size())
            return fmt::format("section {}: {} paragraphs reopened for {}", i, read.size(), built.size());
        // The sizes are equal at this point, so one index serves both lists. Only the text of the
        // section's own paragraphs is compared, not that inside tables or notes.
        for (size_t k = 0; k < built.size(); ++k)
            if (built[k].text != read[k].text) return fmt::format("section {} paragraph {}: text differs", i, k);
    }
    if (const auto problem = check_equations(*converted, written->bytes, path.stem().string()); !problem.empty())
        return problem;
    // Reached only when all checks passed, so the totals leave out refused and failing files.
    ++g_body_converted;
    g_body_paragraphs += report.output.paragraphs;
    g_body_tables += report.output.tables;
    g_body_equations += report.output.equations;
    return {};
}

// Runs check_body, which accepts only refusals that body_refusal knows; check_file accepts any
// failure its blocked item names.
TEST(WordToHwpCorpus, BodyMappersConvertOrRefuse) {
    DREL_REQUIRE_CORPUS();
    drel::testing::expect_corpus_clean({"docx"}, check_body);
    std::cout << g_body_converted << " converted and rewritten, " << g_body_paragraphs << " paragraphs, "
              << g_body_tables << " tables, " << g_body_equations << " equations (" << g_rendered_equations
              << " rendered by drel export-svg)\n";
    for (const auto& [outcome, count] : g_body_outcomes) std::cout << count << "\t" << outcome << "\n";
}

TEST(WordToHwpCorpus, SectionsThroughTheWriterWithPlainParagraphs) {
    DREL_REQUIRE_CORPUS();
    // Built once and captured by reference, so every file runs with the same table.
    const WordToHwpMappers mappers = plain_mappers();
    drel::testing::expect_corpus_clean({"docx"},
                                       [&](const std::filesystem::path& p) { return check_file(p, mappers, false); });
    std::cout << g_converted << " converted, " << g_sections << " sections, " << g_header_footers
              << " header and footer controls\n";
    for (const auto& [code, count] : g_plain_refusals) std::cout << count << "\t" << code << "\n";
}

}  // namespace
}  // namespace mirn::word_to_hwp
