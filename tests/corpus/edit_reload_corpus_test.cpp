// A small edit in each kind of place of real documents, drawn, against the
// same document saved and read again (see document_core/edit_reload_harness.h).
// DREL_EDIT_RELOAD_DIR names a folder of further HWPX documents to run.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "corpus/corpus.h"
#include "document_core/edit_reload_harness.h"
#include "document_core/field_query.h"

namespace drel::testing {
namespace {

using namespace core::testing;

// With DREL_EDIT_RELOAD_OUT set, the pages of each reading go to
// OUT/<file>/<place>/<reading>/<page>.svg for a closer look.
void keep_pages(const std::filesystem::path& file, const std::string& place, const std::string& reading,
                const std::vector<std::string>& pages) {
    const char* out = std::getenv("DREL_EDIT_RELOAD_OUT");
    if (!out) return;
    std::string cleaned = place + "/" + reading;
    std::replace(cleaned.begin(), cleaned.end(), ' ', '_');
    std::replace(cleaned.begin(), cleaned.end(), ',', '_');
    const auto dir = std::filesystem::path(out) / file.stem() / cleaned;
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < pages.size(); ++i) {
        std::FILE* f = std::fopen((dir / fmt::format("{}.svg", i + 1)).c_str(), "wb");
        if (!f) continue;
        std::fwrite(pages[i].data(), 1, pages[i].size(), f);
        std::fclose(f);
    }
}

// DREL_EDIT_RELOAD_OPS, a list of edit names ("type,split,field,…"),
// narrows the edits made; all of them without it.
bool ops_wanted_name(std::string_view name) {
    const char* only = std::getenv("DREL_EDIT_RELOAD_OPS");
    if (!only) return true;
    const std::string list = std::string(",") + only + ",";
    return list.find(fmt::format(",{},", name)) != std::string::npos;
}

bool ops_wanted(EditOp op) { return ops_wanted_name(edit_op_name(op)); }

std::string survey(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto first = core::load_document(std::span<const uint8_t>(bytes));
    if (!first) return {};
    std::string report, failure;
    // What a save and reading back moves without any edit.
    std::vector<std::string> base = render_pages(*first);
    keep_pages(path, "unedited", "loaded", base);
    std::vector<std::string> base_diff;
    for (Reread how : {Reread::Hwpx, Reread::Hwp5}) {
        auto again = reread(*first, how);
        const auto pages = again ? render_pages(*again) : std::vector<std::string>{};
        keep_pages(path, "unedited", reread_name(how), pages);
        base_diff.push_back(again ? compare_pages(base, pages) : again.error());
        if (!base_diff.back().empty()) report += fmt::format("  unedited, {}: {}\n", reread_name(how), base_diff.back());
    }
    const std::vector<EditSite> sites = find_edit_sites(*first);
    for (const EditOp op : kEditOps) {
        if (!ops_wanted(op)) continue;
        for (const EditSite& site : sites) {
            if (!edit_applies(*first, site, op)) continue;
            auto loaded = core::load_document(std::span<const uint8_t>(bytes));
            if (!loaded) continue;
            const std::string what = op == EditOp::Type ? std::string(edit_place_name(site.place))
                                                         : fmt::format("{} {}", edit_op_name(op), edit_place_name(site.place));
            if (auto e = apply_edit_op(*loaded, site, op, "가나다라 마바사 아자차카 타파하 ")) {
                report += fmt::format("  {}: edit failed: {}\n", what, *e);
                continue;
            }
            const auto edited = render_pages(*loaded);
            keep_pages(path, what, "edited", edited);
            for (Reread how : {Reread::Hwpx, Reread::Hwp5, Reread::HwpxComposed}) {
                // The paragraphs a split or a join leaves are not where the
                // site names.
                const bool moved = op == EditOp::Split || op == EditOp::Merge || op == EditOp::DeleteAcross ||
                                   op == EditOp::InsertTable || op == EditOp::InsertParagraph ||
                                   op == EditOp::DeleteParagraph;
                if (how == Reread::HwpxComposed && moved) continue;
                auto again = reread(*loaded, how, &site);
                const auto pages = again ? render_pages(*again) : std::vector<std::string>{};
                keep_pages(path, what, reread_name(how), pages);
                const std::string d = again ? compare_pages(edited, pages) : again.error();
                // Where the unedited document reads back as it was drawn, the
                // edited one must too.
                if (!d.empty() && how != Reread::HwpxComposed && base_diff[how == Reread::Hwp5].empty())
                    failure += fmt::format("{} {}: {}; ", what, reread_name(how), d);
                if (!d.empty())
                    report += fmt::format("  {} (s{} p{} c{} cell{} q{} depth{}), {}: {}\n", what, site.at.section,
                                          site.at.paragraph, site.at.control, site.at.cell, site.at.cell_paragraph,
                                          site.path.size(), reread_name(how), d);
            }
        }
    }
    // A click-here field given new text by name, for the first few names.
    if (ops_wanted_name("field")) {
        std::vector<std::string> names;
        for (const core::FieldEntry& f : core::collect_fields(*first)) {
            if (f.field.field_type != model::FieldType::ClickHere) continue;
            const auto name = model::field_control_name(f.field);
            if (name && !name->empty() && std::find(names.begin(), names.end(), *name) == names.end())
                names.push_back(*name);
            if (names.size() == 4) break;
        }
        for (const std::string& name : names) {
            auto loaded = core::load_document(std::span<const uint8_t>(bytes));
            if (!loaded) continue;
            const std::string what = "field " + name;
            if (auto r = core::set_field_value_by_name(*loaded, name, "가나다라 마바사 아자차카 타파하"); !r) {
                report += fmt::format("  {}: edit failed: {}\n", what, core::to_string(r.error()));
                continue;
            }
            const auto edited = render_pages(*loaded);
            for (Reread how : {Reread::Hwpx, Reread::Hwp5}) {
                auto again = reread(*loaded, how);
                const std::string d = again ? compare_pages(edited, render_pages(*again)) : again.error();
                if (!d.empty() && base_diff[how == Reread::Hwp5].empty())
                    failure += fmt::format("{} {}: {}; ", what, reread_name(how), d);
                if (!d.empty()) report += fmt::format("  {}, {}: {}\n", what, reread_name(how), d);
            }
        }
    }
    if (!report.empty()) std::printf("%s\n%s", path.filename().c_str(), report.c_str());
    return failure;
}

// Every corpus document: an edit in each kind of place reads back as drawn.
// The pages that differ from what the load composes for the edited
// paragraph alone are listed, not judged: with the other lines stored, a
// paragraph without any is read as no saved file holds it.
TEST(EditReloadCorpus, EditsReadBackAsDrawn) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx"}, survey);
}

// The documents of DREL_EDIT_RELOAD_DIR (the generated sweep cases, say),
// with their pages under DREL_EDIT_RELOAD_OUT when that is set.
TEST(EditReloadCorpus, Survey) {
    const char* dir = std::getenv("DREL_EDIT_RELOAD_DIR");
    if (!dir) GTEST_SKIP() << "DREL_EDIT_RELOAD_DIR not set";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".hwpx" || e.path().extension() == ".hwp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
        if (const std::string failure = survey(f); !failure.empty())
            ADD_FAILURE() << f.filename().string() << ": " << failure;
}

}  // namespace
}  // namespace drel::testing
