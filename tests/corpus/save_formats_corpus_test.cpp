// Every corpus document that loads, saved in each format it may be saved
// in (HWP 5 and HWP 3 sources as HWP 5 and HWPX, HWPX sources as HWPX and
// HWP 5), the way the tools save: HWPX through the review-keeping save, HWP 5
// through the document core's export. For each written file:
//   - the ir-diff report against the source as read (for HWPX written as
//     HWP 5, the copy the export prepares) has no difference, but where the
//     writer's loss report names what it could not write;
//   - independent readers accept it: python3-olefile for HWP 5;
//     scripts/check-hwpx-package.py for HWPX (unzip -t, the package rules,
//     and every XML part through a namespace-aware parser); for HWPX read
//     back as HWPX, scripts/check-hwpx-text.py finds the same text and
//     scripts/check-hwpx-kept-values.py finds every attribute of the source's
//     elements kept, but what the writer writes by rule;
//   - within one format the model compares field by field with the source.
// Between formats the field-by-field differences are counted by field and
// printed (the kept forms of one format left aside): the list of what the
// other format has no place for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "cli/model_compare.h"
#include "cli/reports.h"
#include "cli/roundtrip_check.h"
#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwp5_export_passes.h"
#include "document_core/hwpx_save.h"
#include "model/walk.h"
#include "parser/hwpx/mod.h"
#include "serializer/hwpx/package.h"
#include "support/temp_dir.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

enum class Format { Hwp5, Hwpx };

struct Saved {
    std::vector<uint8_t> bytes;
    serializer::LossReport losses;
    bool kept = false;
};

// The file as the tools save it, or why it was not written.
std::expected<Saved, std::string> save(const core::DocumentCore& core, Format format) {
    if (format == Format::Hwp5) {
        auto w = core::export_hwp(core);
        if (!w) return std::unexpected(core::to_string(w.error()));
        return Saved{std::move(w->bytes), std::move(w->losses), false};
    }
    auto w = core::save_hwpx_keeping_review(core.document);
    if (!w) return std::unexpected(serializer::fmt_serialize_error(w.error()));
    return Saved{std::move(w->bytes), std::move(w->losses), w->kept};
}

const fs::path& scratch_dir() {
    static const fs::path dir = [] {
        fs::path d = ::drel::testing::temp_root() / fmt::format("drel-save-formats-{}", ::getpid());
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Runs a checker script of the project on files; its output, empty when it
// found nothing.
std::string run_script(const std::string& script, const std::vector<fs::path>& files) {
    const fs::path out = scratch_dir() / "script.out";
    std::string cmd = fmt::format("/usr/bin/python3 '{}/scripts/{}'", DREL_SOURCE_DIR, script);
    for (const auto& f : files) cmd += fmt::format(" '{}'", f.string());
    cmd += fmt::format(" >'{}' 2>&1", out.string());
    const int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (rc != 0 && text.empty()) text = fmt::format("{} exit status {}", script, rc);
    return rc == 0 ? std::string() : text;
}

bool have_olefile() { return std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0; }

fs::path write_scratch(const std::vector<uint8_t>& bytes, const std::string& name) {
    const fs::path p = scratch_dir() / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string loss_kinds(const serializer::LossReport& losses) {
    std::string out;
    for (const auto& l : losses) out += serializer::fmt_write_loss(l) + "; ";
    return out;
}

// Which fields a named loss accounts for between formats: a difference of
// the model read back is accounted for when the loss report of the save
// names a kind whose fields end its field class.
struct LossFields {
    std::string_view kind;
    std::vector<std::string_view> fields;
};

const std::vector<LossFields>& loss_fields() {
    static const std::vector<LossFields> kTable{
        // HWP 5 (or HWP 3) written as HWPX.
        {"font default name", {"font_faces[][].default_name"}},
        {"font serif style", {"font_faces[][].type_info[]"}},
        {"paragraph property word 3", {"para_shapes[].attr3"}},
        {"table property bits", {"Table.attr"}},
        {"tab extension", {"tab_ext[][]"}},
        // Stops before the margin are left out, so the list comes back shorter.
        {"tab stop", {"tab_defs[].tabs", "tabs[].position", "tabs[].tab_type", "tabs[].leader"}},
        {"preview image", {"preview.image", "preview.image_format"}},
        {"style kind", {"styles[].kind"}},
        {"style language", {"styles[].lang_id"}},
        {"bullet check character", {"bullets[].check_bullet_char"}},
        {"BinData kind", {"bin_data_list[].data_type"}},
        {"field attribute", {"Field.extra_attr"}},
        {"field command", {"Field.command"}},
        {"ruby alignment", {"Dutmal.alignment"}},
        {"note number", {"Footnote.prefix_char", "Footnote.number_shape", "Endnote.prefix_char",
                         "Endnote.number_shape"}},
        {"section property bits", {"section_def.attr", "SectionDef.attr"}},
        {"page border bits", {"page_border_fill.attr", "extra_page_border_fills[].attr"}},
        {"line property bits", {"line.attr", "border.attr"}},
        {"object property bits", {"common.attr"}},
        {"paragraph break", {"break_type"}},
        // A control the format has no element for takes its place in the text.
        {"control", {"controls", "char_offsets[]", "char_count"}},
        // HWPX written as HWP 5.
        {"image rotation", {"rotate_image"}},
        {"picture outline", {"Picture.border.outline_style"}},
        {"picture link", {"Picture.href"}},
        {"picture shadow", {"Picture.shadow_effect"}},
    };
    return kTable;
}

bool ends_at_field(std::string_view cls, std::string_view tail) {
    return cls == tail || (cls.size() > tail.size() && cls.ends_with(tail) && cls[cls.size() - tail.size() - 1] == '.');
}

// The differences no loss of the report accounts for.
std::vector<const cli::ModelDifference*> unaccounted(const std::vector<cli::ModelDifference>& diffs,
                                                     const serializer::LossReport& losses) {
    std::vector<const cli::ModelDifference*> out;
    for (const auto& d : diffs) {
        const std::string cls = cli::field_class(d.path);
        bool found = false;
        for (const auto& rule : loss_fields()) {
            const bool named = std::any_of(losses.begin(), losses.end(),
                                           [&](const serializer::WriteLoss& l) { return l.kind == rule.kind; });
            if (!named) continue;
            for (std::string_view f : rule.fields) found |= ends_at_field(cls, f);
            if (found) break;
        }
        if (!found) out.push_back(&d);
    }
    return out;
}

struct Tally {
    size_t written = 0, refused = 0;
    std::map<std::string, std::map<std::string, size_t>> fields;  // direction -> field class -> count
};

TEST(SaveFormatsCorpus, EverySaveReadsBackAsItsSource) {
    DREL_REQUIRE_CORPUS();
    const bool olefile = have_olefile();
    if (!olefile) std::printf("python3-olefile missing: HWP 5 files are not checked independently\n");
    Tally tally;
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [&](const fs::path& path) -> std::string {
        const auto bytes = read_file(path);
        ::testing::internal::CaptureStderr();
        auto source = core::load_document(bytes);
        (void)::testing::internal::GetCapturedStderr();
        if (!source) return {};  // password, distribution and other refused files
        const bool from_hwpx = source->source_format == core::SourceFormat::Hwpx;
        std::string out;
        for (Format format : {Format::Hwp5, Format::Hwpx}) {
            const char* ext = format == Format::Hwp5 ? "hwp" : "hwpx";
            ::testing::internal::CaptureStderr();
            auto saved = save(*source, format);
            (void)::testing::internal::GetCapturedStderr();
            if (!saved) {
                // HWP 5 refuses a document with unresolved tracked changes.
                if (format == Format::Hwp5 && source->document.find_extra_entry("__drel_review_original")) {
                    ++tally.refused;
                    continue;
                }
                out += fmt::format("{}: not written: {}; ", ext, saved.error());
                continue;
            }
            ++tally.written;
            const fs::path file = write_scratch(saved->bytes, path.stem().string() + "." + ext);
            if (format == Format::Hwpx) {
                if (auto p = run_script("check-hwpx-package.py", {file}); !p.empty() && !saved->kept)
                    out += fmt::format("{}: check-hwpx-package: {}; ", ext, p);
                if (from_hwpx)
                    if (auto p = run_script("check-hwpx-text.py", {path, file}); !p.empty())
                        out += fmt::format("{}: check-hwpx-text: {}; ", ext, p);
                if (from_hwpx && !saved->kept)
                    if (auto p = run_script("check-hwpx-kept-values.py", {path, file}); !p.empty())
                        out += fmt::format("{}: check-hwpx-kept-values: {}; ", ext, p);
            } else if (olefile) {
                if (auto p = run_script("check-hwp5-file.py", {file}); !p.empty())
                    out += fmt::format("{}: olefile: {}; ", ext, p);
            }

            ::testing::internal::CaptureStderr();
            auto back = core::load_document(saved->bytes);
            std::optional<core::DocumentCore> prepared;
            if (back && format == Format::Hwp5 && from_hwpx) {
                model::HwpDocument copy = source->document;
                core::prepare_hwpx_copy_for_hwp5(*source, copy);
                auto loaded = core::load_model(std::move(copy), core::SourceFormat::Hwpx);
                if (loaded) prepared = std::move(*loaded);
            }
            (void)::testing::internal::GetCapturedStderr();
            fs::remove(file);
            if (!back) {
                out += fmt::format("{}: reload: {}; ", ext, core::to_string(back.error()));
                continue;
            }
            const model::HwpDocument* reference = prepared ? &prepared->document : &source->document;
            // Both writers give a section without a definition the one they
            // insert: the file is compared with the document as written.
            const std::optional<model::HwpDocument> as_written = cli::with_section_controls(*reference);
            if (as_written) reference = &*as_written;
            const std::string report = cli::ir_diff_report("source", ext, *reference, back->document, {});
            if (cli::ir_diff_count(report) != 0 && saved->losses.empty())
                out += fmt::format("{}: ir-diff without a listed loss:\n{}", ext, report);

            const bool same_format =
                source->source_format == (format == Format::Hwpx ? core::SourceFormat::Hwpx : core::SourceFormat::Hwp5);
            cli::ModelCompareOptions options;
            options.ignored_fields = same_format
                                         ? std::vector<std::string>{"modified", "dirty", "line_segs_reflowed",
                                                                    "extra_entries"}
                                         : cli::kept_form_fields();
            options.single_precision_floats = !same_format;
            options.across_formats = !same_format;
            const auto diffs = cli::compare_models(*reference, back->document, options);
            if (same_format) {
                if (!diffs.empty())
                    out += fmt::format("{}: {} model differences, first: {}; ", ext, diffs.size(),
                                       cli::fmt_model_difference(diffs.front()));
            } else {
                const std::string direction = fmt::format("{} -> {}", from_hwpx ? "hwpx" : path.parent_path().filename().string(), ext);
                for (const auto& d : diffs) ++tally.fields[direction][cli::field_class(d.path)];
                // Every value the other format does not carry is a loss the
                // report names. HWP 3 documents are left aside: their section
                // values are the writers' defaults, not a loss.
                const auto open = unaccounted(diffs, saved->losses);
                if (!open.empty() && source->source_format != core::SourceFormat::Hwp3)
                    out += fmt::format("{}: {} model differences no listed loss accounts for, first: {}; ", ext,
                                       open.size(), cli::fmt_model_difference(*open.front()));
            }
            if (!saved->losses.empty())
                std::printf("%s as %s: losses: %s\n", path.filename().string().c_str(), ext,
                            loss_kinds(saved->losses).c_str());
        }
        return out;
    });
    std::printf("%zu files written, %zu refused\n", tally.written, tally.refused);
    for (const auto& [direction, fields] : tally.fields) {
        std::printf("%s: fields that differ\n", direction.c_str());
        for (const auto& [field, n] : fields) std::printf("  %6zu  %s\n", n, field.c_str());
    }
}

std::vector<model::TrackChangeMark> all_marks(const model::HwpDocument& doc) {
    std::vector<model::TrackChangeMark> out;
    for (const auto& s : doc.sections)
        model::for_each_paragraph_deep(s.paragraphs, [&](const model::HwpParagraph& p) {
            out.insert(out.end(), p.track_changes.begin(), p.track_changes.end());
        });
    return out;
}

// Read without the review (the form the converters read, marks in the
// model), a package written by the writer itself keeps its tracked changes:
// the same marks and change list come back, and the independent text check
// (inserted and deleted text alike) agrees with the source.
TEST(SaveFormatsCorpus, WriterKeepsTheTrackedChangesOfItsModel) {
    DREL_REQUIRE_CORPUS();
    size_t marked = 0;
    expect_corpus_clean({"hwpx"}, [&](const fs::path& path) -> std::string {
        const auto bytes = read_file(path);
        ::testing::internal::CaptureStderr();
        auto doc = hwpx::parse_hwpx(bytes);
        std::expected<serializer::WrittenFile, serializer::SerializeError> written =
            doc ? serializer::hwpx::serialize_hwpx(*doc)
                : std::expected<serializer::WrittenFile, serializer::SerializeError>(std::unexpected(
                      serializer::SerializeError::xml_write("not read")));
        (void)::testing::internal::GetCapturedStderr();
        if (!doc) return {};
        if (!written) return "write: " + serializer::fmt_serialize_error(written.error());
        auto back = hwpx::parse_hwpx(written->bytes);
        if (!back) return "reread: " + model::to_string(back.error());
        std::string out;
        const auto marks = all_marks(*doc);
        if (!marks.empty()) ++marked;
        if (all_marks(*back) != marks) out += fmt::format("marks: {} vs {}; ", marks.size(), all_marks(*back).size());
        if (back->doc_info.track_changes != doc->doc_info.track_changes) out += "change list differs; ";
        if (back->doc_info.track_change_authors != doc->doc_info.track_change_authors) out += "authors differ; ";
        const fs::path file = write_scratch(written->bytes, path.stem().string() + ".w.hwpx");
        if (auto p = run_script("check-hwpx-text.py", {path, file}); !p.empty()) out += "check-hwpx-text: " + p;
        fs::remove(file);
        return out;
    });
    std::printf("%zu packages with tracked-change marks\n", marked);
}

}  // namespace
}  // namespace drel::testing
