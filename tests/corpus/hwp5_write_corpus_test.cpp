// The HWP 5 writer on every corpus document: read, write, read again.
//
// Unchanged documents give back every stream as a reader sees it. With the
// DocInfo rebuilt from the model (kept stream and item payloads dropped) the
// model, the structure dump and every page stay the same, and each rebuilt
// record equals the source's but for the explained differences below. HWPX
// documents are not changed by their export, whatever its outcome.
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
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
#include "document_core/picture_properties.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "parser/record.h"
#include "platform/cfb.h"
#include "serializer/hwp5.h"
#include "support/temp_dir.h"

namespace drel::testing {
namespace {

// Why a rebuilt DocInfo record may differ from the one read: the source is
// a prefix of the rebuilt record (an older layout: the fields a later
// version appends are written, with the values the reader assumes), the
// rebuilt one is a prefix of the source (bytes after the fields the model
// keeps: ID_MAPPINGS counts 17 and 18, NUMBERING levels past 7, PARA_SHAPE
// and BULLET tails).
std::string unexplained(std::span<const uint8_t> source, std::span<const uint8_t> rebuilt) {
    auto records_a = parser::read_records(source);
    auto records_b = parser::read_records(rebuilt);
    if (!records_a || !records_b) return "DocInfo does not split into records";
    if (records_a->size() != records_b->size())
        return fmt::format("record count {} vs {}", records_a->size(), records_b->size());
    std::string out;
    for (size_t i = 0; i < records_a->size(); ++i) {
        const auto& a = (*records_a)[i];
        const auto& b = (*records_b)[i];
        const std::span<const uint8_t> pa = a.data, pb = b.data;
        if (a.tag_id != b.tag_id || a.level != b.level) {
            out += fmt::format("record {}: tag/level {}/{} vs {}/{}; ", i, a.tag_id, a.level, b.tag_id, b.level);
            continue;
        }
        if (std::equal(pa.begin(), pa.end(), pb.begin(), pb.end())) continue;
        const size_t n = std::min(pa.size(), pb.size());
        if (std::equal(pa.begin(), pa.begin() + n, pb.begin())) continue;
        out += fmt::format("record {} (tag {}): {} vs {} bytes; ", i, a.tag_id, pa.size(), pb.size());
    }
    return out;
}

// Why a regenerated section record may differ from the one read (what the
// model does not keep, written with the values the reader assumes):
//   - PARA_TEXT: field-end entries carry the field's ctrl id; the source's
//     carry other bytes in place of its high half.
//   - one payload a prefix of the other: an empty object description, a
//     caption list header's last eight bytes, a TABLE zone count, a section
//     definition's tail, a member component's shadow, an equation's font
//     name: present on one side only (all zero or default values);
//   - the last four bytes of a polygon and of a group's member list differ;
//   - a note header in the older 12-byte layout;
//   - a caption list header's bits the model does not keep;
//   - PARA_LINE_SEG written for paragraphs stored without one (the loader
//     laid them out), and the count of them in the PARA_HEADER.
bool same_bytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Field-end entries reduced to their code and the low half of the id.
std::vector<uint8_t> without_field_end_ids(std::span<const uint8_t> text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    const size_t units = out.size() / 2;
    for (size_t i = 0; i < units;) {
        const uint16_t u = uint16_t(out[2 * i] | out[2 * i + 1] << 8);
        const bool entry = (u >= 1 && u <= 9) || (u >= 11 && u <= 12) || (u >= 14 && u <= 23);
        if (u == 4)
            for (size_t k = 2 * i + 4; k < std::min(out.size(), 2 * i + 14); ++k) out[k] = 0;
        i += entry ? 8 : 1;
    }
    return out;
}

bool explained_section_record(const parser::HwpRecord& a, const parser::HwpRecord& b) {
    const std::span<const uint8_t> pa = a.data, pb = b.data;
    const size_t n = std::min(pa.size(), pb.size());
    if (std::equal(pa.begin(), pa.begin() + n, pb.begin())) {
        // Bytes on one side only: zeros, or what the rebuilt record adds
        // with the reader's defaults (shadow block, equation font name).
        const auto extra = pa.size() > n ? pa.subspan(n) : pb.subspan(n);
        if (std::all_of(extra.begin(), extra.end(), [](uint8_t v) { return v == 0; })) return true;
        return pb.size() > n && (a.tag_id == parser::tags::SHAPE_COMPONENT || a.tag_id == parser::tags::EQEDIT);
    }
    switch (a.tag_id) {
        case parser::tags::PARA_TEXT: return without_field_end_ids(pa) == without_field_end_ids(pb);
        case parser::tags::SC_POLYGON:
        case parser::tags::SHAPE_COMPONENT:
            return pa.size() >= 4 && pb.size() >= 4 && std::equal(pa.begin(), pa.end() - 4, pb.begin(), pb.end() - 4);
        case parser::tags::CTRL_HEADER: {
            const bool note = n >= 4 && (same_bytes(pa.first(4), std::array<uint8_t, 4>{0x20, 0x20, 0x6E, 0x66}) ||
                                         same_bytes(pa.first(4), std::array<uint8_t, 4>{0x20, 0x20, 0x6E, 0x65}));
            return note && pa.size() == 16 && pb.size() == 20 && pa[4] == pb[4] && pa[5] == pb[5];
        }
        case parser::tags::PARA_HEADER:
            // The line-segment count (bytes 16-17) of a paragraph the loader laid out.
            return pa.size() == pb.size() && pa.size() >= 18 && std::equal(pa.begin(), pa.begin() + 16, pb.begin()) &&
                   pa[16] == 0 && pa[17] == 0 && std::equal(pa.begin() + 18, pa.end(), pb.begin() + 18);
        case parser::tags::LIST_HEADER:
            // A caption's list header: the bits of its list attribute word.
            return pa.size() == 22 && pb.size() == 22 && same_bytes(pa.first(2), pb.first(2)) &&
                   same_bytes(pa.subspan(8), pb.subspan(8));
        default: return false;
    }
}

std::string unexplained_section(size_t section, std::span<const uint8_t> source, std::span<const uint8_t> rebuilt) {
    auto records_a = parser::read_records(source);
    auto records_b = parser::read_records(rebuilt);
    if (!records_a || !records_b) return fmt::format("section {} does not split into records; ", section);
    const auto& ra = *records_a;
    const auto& rb = *records_b;
    std::string out;
    size_t shown = 0;
    size_t i = 0, j = 0;
    while (i < ra.size() && j < rb.size() && shown < 3) {
        const auto& a = ra[i];
        const auto& b = rb[j];
        if (b.tag_id == parser::tags::PARA_LINE_SEG && a.tag_id != b.tag_id) {
            ++j;
            continue;
        }
        if (a.tag_id != b.tag_id || a.level != b.level || !explained_section_record(a, b)) {
            out += fmt::format("section {} record {}: {}/{}/{} bytes vs {}/{}/{}; ", section, i, a.tag_id, a.level,
                               a.data.size(), b.tag_id, b.level, b.data.size());
            ++shown;
        }
        ++i;
        ++j;
    }
    if (shown == 0 && (i != ra.size() || j != rb.size()))
        out += fmt::format("section {}: record count {} vs {}; ", section, ra.size(), rb.size());
    return out;
}

// Compares a loaded source with the written file read back.
std::string compare_reloaded(core::DocumentCore& source, std::span<const uint8_t> written) {
    if (!platform::CompoundFile::open(written, platform::CfbMode::Strict)) return "strict reader refuses the file";
    ::testing::internal::CaptureStderr();
    const bool parsed = parser::parse_document(written).has_value();
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    if (!parsed || !warnings.empty()) return "reader: " + warnings;
    auto back = core::load_document(written);
    if (!back) return "reload: " + core::to_string(back.error());
    std::string out;
    const std::string report = cli::ir_diff_report("a", "b", source.document, back->document, {});
    if (cli::ir_diff_count(report) != 0) out += "ir-diff: " + report;
    if (cli::dump_text(source) != cli::dump_text(*back)) out += "dump differs; ";
    for (const auto& line : cli::compare_page_svgs(source, *back)) out += line + "; ";
    return out;
}

std::string check_unchanged(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) return {};  // password and distribution files do not open
    auto written = core::export_hwp(*core);
    if (!written) return "export: " + core::to_string(written.error());
    if (!written->losses.empty()) return "losses: " + serializer::fmt_write_loss(written->losses.front());
    auto a = cli::hwp5_stream_views(bytes);
    auto b = cli::hwp5_stream_views(written->bytes);
    if (!a || !b) return "streams: " + (!a ? a.error() : b.error());
    std::string out;
    for (const auto& line : cli::compare_stream_views(*a, *b)) out += line + "; ";
    return out + compare_reloaded(*core, written->bytes);
}

std::string check_doc_info_rebuilt(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) return {};
    serializer::drop_kept_forms(core->document, serializer::KeptForms::DocInfo);
    auto written = core::export_hwp(*core);
    if (!written) return "export: " + core::to_string(written.error());
    auto source_info = cli::hwp5_doc_info_stream(bytes);
    auto rebuilt_info = cli::hwp5_doc_info_stream(written->bytes);
    if (!source_info || !rebuilt_info) return "no DocInfo";
    return unexplained(*source_info, *rebuilt_info) + compare_reloaded(*core, written->bytes);
}

// The section streams of a file as a reader sees them, in order.
std::vector<std::vector<uint8_t>> section_streams(std::span<const uint8_t> file) {
    std::vector<std::vector<uint8_t>> out;
    auto views = cli::hwp5_stream_views(file);
    if (!views) return out;
    for (size_t i = 0;; ++i) {
        const std::string name = model::section_stream_name(i);
        auto it = std::find_if(views->begin(), views->end(), [&](const auto& v) { return v.path == name; });
        if (it == views->end()) break;
        out.push_back(std::move(it->bytes));
    }
    return out;
}

// Every section written from the model (kept streams, master-page and memo
// blocks dropped): the model, dump and pages stay, and the records differ
// from the source's only where explained_section_difference says why.
std::string check_sections_regenerated(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) return {};
    serializer::drop_kept_forms(core->document, serializer::KeptForms::All);
    ::testing::internal::CaptureStderr();
    auto written = core::export_hwp(*core);
    (void)::testing::internal::GetCapturedStderr();
    if (!written) return "export: " + core::to_string(written.error());
    std::string out;
    for (const auto& loss : written->losses) out += "loss: " + serializer::fmt_write_loss(loss) + "; ";
    const auto a = section_streams(bytes);
    const auto b = section_streams(written->bytes);
    if (a.size() != b.size()) out += fmt::format("{} sections vs {}; ", a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        out += unexplained_section(i, a[i], b[i]);
    return out + compare_reloaded(*core, written->bytes);
}

TEST(Hwp5WriteCorpus, UnchangedDocumentsKeepEveryStream) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, check_unchanged);
}

TEST(Hwp5WriteCorpus, RebuiltDocInfoKeepsModelDumpAndPages) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, check_doc_info_rebuilt);
}

TEST(Hwp5WriteCorpus, RegeneratedSectionsKeepModelDumpAndPages) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, check_sections_regenerated);
}

// The first top-level control of a kind: (paragraph, control).
std::optional<std::pair<size_t, size_t>> first_control(const model::Section& s, model::ControlKind kind) {
    for (size_t p = 0; p < s.paragraphs.size(); ++p)
        for (size_t c = 0; c < s.paragraphs[p].controls.size(); ++c)
            if (s.paragraphs[p].controls[c].kind() == kind) return std::pair{p, c};
    return std::nullopt;
}

// The resave tool's regenerated check (what a developer runs on a file)
// compares the fields the writer writes: the kept forms it drops from the
// source before writing are not counted against the file read back, whose
// reader keeps them again, and the kept header tails are compared as the
// writer writes them. Every document agrees: no model difference, exit 0.
TEST(Hwp5WriteCorpus, ResaveRegeneratedCheckComparesWrittenFields) {
    DREL_REQUIRE_CORPUS();
    const std::filesystem::path out = ::drel::testing::temp_root() /
                                      fmt::format("drel-resave-{}.hwp", ::getpid());
    const std::filesystem::path log = out.string() + ".log";
    expect_corpus_clean({"hwp5"}, [&](const std::filesystem::path& path) -> std::string {
        if (!core::load_document(read_file(path))) return {};
        const std::string cmd = fmt::format("'{}' '{}' '{}' --regenerate --check >'{}' 2>&1", DREL_RESAVE,
                                            path.string(), out.string(), log.string());
        const int rc = std::system(cmd.c_str());
        std::ifstream in(log);
        std::string out_text, line;
        bool model_seen = false;
        while (std::getline(in, line)) {
            if (line.starts_with("model: ")) model_seen = true;
            if (model_seen && line.starts_with("  ") && line.find(": expected=") != std::string::npos)
                out_text += line.substr(2) + "; ";
        }
        if (!model_seen || rc != 0) out_text += fmt::format("exit status {}; ", rc);
        return out_text;
    });
    std::filesystem::remove(out);
    std::filesystem::remove(log);
}

// Saved as HWPX, an HWP 5 document's structure dump is compared in the form
// both formats share: a group member placed by its component (HWP 5 stores
// no placement of its own for members) and a table without the header
// payload only the HWP 5 reader keeps, items numbered alike. Nothing else
// differs in these.
TEST(Hwp5WriteCorpus, ResaveCheckToHwpxComparesTheSharedDump) {
    DREL_REQUIRE_CORPUS();
    const std::filesystem::path out = ::drel::testing::temp_root() /
                                      fmt::format("drel-resave-dump-{}.hwpx", ::getpid());
    const std::filesystem::path log = out.string() + ".log";
    for (const char* name : {"hwp5/hwplib__group-container.hwp", "hwp5/nodehwp__naver-estimate.hwp",
                             "hwp5/pyhwp__sample-5017-pics.hwp"}) {
        const std::string cmd = fmt::format("'{}' '{}' '{}' --check >'{}' 2>&1", DREL_RESAVE,
                                            (corpus_dir() / name).string(), out.string(), log.string());
        (void)std::system(cmd.c_str());
        std::ifstream in(log);
        std::string line, dump;
        while (std::getline(in, line))
            if (line.starts_with("dump: ")) dump = line;
        EXPECT_EQ(dump, "dump: same") << name;
    }
    std::filesystem::remove(out);
    std::filesystem::remove(log);
}

// The resave check compares the text inside every field of the two files as
// their readers read them: the loaded documents cannot show a field's text
// the writer left out, the load takes the guide text of untouched
// click-here fields out of both. Click-here fields of forms, untouched and
// typed into, keep their text on the way to either format.
TEST(Hwp5WriteCorpus, ResaveCheckComparesTheTextInsideFields) {
    DREL_REQUIRE_CORPUS();
    struct Case {
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"hwpx/pyhwpx__exam-form-2col.hwpx", ".hwp"},
        {"hwpx/hwpxlib__err20250523-project-plan-linux.hwpx", ".hwp"},
        {"hwp5/hwplib__field-clickhere.hwp", ".hwp"},
        {"hwp5/hwplib__field-clickhere.hwp", ".hwpx"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path out = ::drel::testing::temp_root() /
                                          fmt::format("drel-resave-fields-{}{}", ::getpid(), c.extension);
        const std::filesystem::path log = out.string() + ".log";
        const std::string cmd = fmt::format("'{}' '{}' '{}' --check >'{}' 2>&1", DREL_RESAVE,
                                            (corpus_dir() / c.name).string(), out.string(), log.string());
        (void)std::system(cmd.c_str());
        std::ifstream in(log);
        std::string line, fields;
        while (std::getline(in, line))
            if (line.starts_with("fields: ")) fields = line;
        EXPECT_EQ(fields, "fields: same") << c.name << " to " << c.extension;
        std::filesystem::remove(out);
        std::filesystem::remove(log);
    }
}

TEST(Hwp5WriteCorpus, MovedPictureAndTableSurviveReload) {
    DREL_REQUIRE_CORPUS();
    {
        auto core = core::load_document(read_file(corpus_dir() / "hwp5/hwpjs__noori.hwp"));
        ASSERT_TRUE(core.has_value());
        const auto at = first_control(core->document.sections[0], model::ControlKind::Picture);
        ASSERT_TRUE(at);
        auto r = core::set_picture_properties(
            *core, 0, at->first, at->second,
            R"({"treatAsChar":false,"vertOffset":1234,"horzOffset":2345,"textWrap":"TopAndBottom","horzAlign":"Right"})");
        ASSERT_TRUE(r.has_value());
        auto written = core::export_hwp(*core);
        ASSERT_TRUE(written.has_value());
        auto back = core::load_document(written->bytes);
        ASSERT_TRUE(back.has_value());
        const auto* pic = back->document.sections[0].paragraphs[at->first].controls[at->second].picture();
        ASSERT_NE(pic, nullptr);
        EXPECT_FALSE(pic->common.treat_as_char);
        EXPECT_EQ(pic->common.vertical_offset, 1234);
        EXPECT_EQ(pic->common.horizontal_offset, 2345);
        EXPECT_EQ(pic->common.text_wrap, model::TextWrap::TopAndBottom);
        EXPECT_EQ(pic->common.horz_align, model::HorzAlign::Right);
    }
    {
        auto core = core::load_document(read_file(corpus_dir() / "hwp5/pyhwp__table-position.hwp"));
        ASSERT_TRUE(core.has_value());
        auto& section = core->document.sections[0];
        const auto at = first_control(section, model::ControlKind::Table);
        ASSERT_TRUE(at);
        auto* t = section.paragraphs[at->first].controls[at->second].table();
        t->common.vertical_offset += 700;
        t->common.horizontal_offset += 900;
        t->common.allow_overlap = !t->common.allow_overlap;
        const model::CommonObjAttr moved = t->common;
        section.mark_modified();
        auto written = core::export_hwp(*core);
        ASSERT_TRUE(written.has_value());
        auto back = core::load_document(written->bytes);
        ASSERT_TRUE(back.has_value());
        const auto* u = back->document.sections[0].paragraphs[at->first].controls[at->second].table();
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->common.vertical_offset, moved.vertical_offset);
        EXPECT_EQ(u->common.horizontal_offset, moved.horizontal_offset);
        EXPECT_EQ(u->common.allow_overlap, moved.allow_overlap);
        EXPECT_EQ(u->common.width, moved.width);
    }
}

TEST(Hwp5WriteCorpus, HwpxDocumentsAreNotChangedByTheirExport) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx"}, [](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return {};
        const std::string before = cli::dump_text(*core);
        const model::HwpDocument copy = core->document;
        (void)core::export_hwp(*core);
        std::string out;
        if (cli::dump_text(*core) != before) out += "dump changed; ";
        const std::string report = cli::ir_diff_report("a", "b", copy, core->document, {});
        if (cli::ir_diff_count(report) != 0) out += report;
        if (core->document.doc_info.modified != copy.doc_info.modified) out += "DocInfo flag changed; ";
        if (core->document.doc_info.bin_data_list.size() == copy.doc_info.bin_data_list.size())
            for (size_t i = 0; i < copy.doc_info.bin_data_list.size(); ++i)
                if (core->document.doc_info.bin_data_list[i].attr != copy.doc_info.bin_data_list[i].attr)
                    out += "BinData entry changed; ";
        return out;
    });
}

// HWPX documents written as HWP 5 read back as the copy the export prepares
// (same model, dump and pages), and the re-read file exported again gives the
// same bytes. A document with an open review is refused, not exported. What
// is known not to come back yet is named with the first words of its report.
// The file also draws every page as the source as read does. The only
// losses are of values HWP 5 records have no field for (picture outlines,
// links and shadows; the image-turning setting nearly every HWPX object
// carries draws nothing on the unturned objects of the corpus and is no
// loss there): they are named, and the pages do not show them. (This test
// once took any loss for a failure, while those values went unnamed.)
TEST(Hwp5WriteCorpus, HwpxExportsReadBackAsThePreparedCopy) {
    DREL_REQUIRE_CORPUS();
    static const std::map<std::string, std::string, std::less<>> known = {
    };
    expect_corpus_clean({"hwpx"}, [](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return {};
        ::testing::internal::CaptureStderr();
        auto written = core::export_hwp(*core);
        (void)::testing::internal::GetCapturedStderr();
        if (!written) {
            const std::string text = core::to_string(written.error());
            return text.find(core::kUnresolvedReviewExportError) != std::string::npos ? std::string() : "export: " + text;
        }
        static const std::set<std::string, std::less<>> kNoHwp5Place = {
            "picture outline", "picture link", "picture shadow"};
        std::string out;
        for (const auto& loss : written->losses)
            if (!kNoHwp5Place.contains(loss.kind)) out += "loss: " + serializer::fmt_write_loss(loss) + "; ";
        model::HwpDocument copy = core->document;
        (void)core::prepare_hwpx_copy_for_hwp5(*core, copy);
        auto prepared = core::load_model(std::move(copy), core::SourceFormat::Hwpx);
        if (!prepared) return "prepared copy: " + core::to_string(prepared.error());
        auto back = core::load_document(written->bytes);
        if (!back) return "reload: " + core::to_string(back.error());
        const std::string report = cli::ir_diff_report("a", "b", prepared->document, back->document, {});
        if (cli::ir_diff_count(report) != 0) out += "ir-diff: " + report;
        if (cli::dump_text(*prepared) != cli::dump_text(*back)) out += "dump differs; ";
        for (const auto& line : cli::compare_page_svgs(*prepared, *back)) out += "pages: " + line + "; ";
        // The preparation must not change what the document looks like: the
        // file draws every page as the source does (its stored line breaks
        // kept, not laid out anew).
        for (const auto& line : cli::compare_page_svgs(*core, *back)) out += "pages against the source: " + line + "; ";
        auto again = core::export_hwp(*back);
        if (!again || again->bytes != written->bytes) out += "second export differs; ";
        const auto it = known.find(path.filename().string());
        if (it != known.end()) return out.starts_with(it->second) ? std::string() : "known difference changed: " + out;
        return out;
    });
}

// HWP 5 documents written as HWPX and that package written as HWP 5 again:
// HWPX documents with what HWP 5 files hold and the HWPX corpus lacks
// (linked text boxes, notes, master pages, equations, charts and OLE
// objects). The HWP 5 file draws every page as the HWP 5 source does, with
// the same paragraph texts.
TEST(Hwp5WriteCorpus, HwpxWrittenFromHwp5DrawsAsTheSourceInHwp5) {
    DREL_REQUIRE_CORPUS();
    const auto check = [](const std::filesystem::path& path) -> std::string {
        auto source = core::load_document(read_file(path));
        if (!source) return {};  // password, distribution and other refused files
        auto hwpx = core::save_hwpx_keeping_review(source->document);
        if (!hwpx) return "HWPX: " + serializer::fmt_serialize_error(hwpx.error());
        auto middle = core::load_document(hwpx->bytes);
        if (!middle) return "HWPX reload: " + core::to_string(middle.error());
        auto written = core::export_hwp(*middle);
        if (!written) return "HWP 5: " + core::to_string(written.error());
        auto back = core::load_document(written->bytes);
        if (!back) return "reload: " + core::to_string(back.error());
        std::string out;
        for (const auto& line : cli::compare_page_svgs(*source, *back)) out += "pages: " + line + "; ";
        std::vector<std::string> a, b;
        for (const auto& sec : source->document.sections)
            model::for_each_paragraph_deep(sec.paragraphs, [&](const model::HwpParagraph& p) { a.push_back(p.text); });
        for (const auto& sec : back->document.sections)
            model::for_each_paragraph_deep(sec.paragraphs, [&](const model::HwpParagraph& p) { b.push_back(p.text); });
        if (a != b) out += fmt::format("paragraph texts differ ({} vs {} paragraphs); ", a.size(), b.size());
        return out;
    };
    expect_corpus_clean({"hwp5"}, [&](const std::filesystem::path& path) {
        // Warnings of the readers and writers go to standard error.
        ::testing::internal::CaptureStderr();
        std::string out = check(path);
        (void)::testing::internal::GetCapturedStderr();
        return out;
    });
}

}  // namespace
}  // namespace drel::testing
