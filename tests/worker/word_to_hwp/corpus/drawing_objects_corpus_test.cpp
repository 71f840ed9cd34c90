// The corpus's SmartArt diagrams and charts through their mappers, on the
// graphics the DOCX reader gives for those files (the files themselves are
// refused earlier, at document level, so the body is not reached through
// the whole conversion): each diagram becomes one HWP group whose members
// hold its item texts in order, every member inside the frame; each chart
// frame becomes a chart object whose kept chart part travels byte for byte,
// and a document of those chart objects writes an HWPX package that passes
// our package check, unzip -t, xmllint on every XML entry, reopens, and
// renders with drel export-svg.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>

#include "cli/run_drel.h"
#include "corpus/corpus.h"
#include "docx/read/reader.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "worker/word_to_hwp/support/conversion_fixture.h"
#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/graphic_frames.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/smartart.h"

namespace mirn::word_to_hwp {
namespace {

namespace doc = tressel::doc;

// The graphic frames of the body's paragraphs, in order.
std::vector<const doc::obj::Graphic*> body_frames(const doc::WordDocument& word) {
    std::vector<const doc::obj::Graphic*> out;
    for (const doc::BlockRef& block : word.body) {
        const auto* p = block ? std::get_if<doc::Paragraph>(&block->v) : nullptr;
        if (!p) continue;
        for (const doc::InlineObject& o : p->objects)
            if (const auto* g = std::get_if<doc::obj::Graphic>(&o.v)) out.push_back(g);
    }
    return out;
}

std::optional<doc::WordDocument> read_corpus_docx(std::string_view name) {
    const auto path = drel::testing::corpus_dir() / "docx" / std::string(name);
    if (!std::filesystem::exists(path)) return std::nullopt;
    auto word = tressel::docx::read_docx(drel::testing::read_file(path));
    if (!word) return std::nullopt;
    return std::move(*word);
}

// The texts of a group's text boxes, in member order.
std::vector<std::string> member_texts(const model::GroupShape& group) {
    std::vector<std::string> out;
    for (const model::ShapeObject& member : group.children) {
        const model::DrawingObjAttr* d = member.drawing();
        if (!d || !d->text_box) continue;
        for (const auto& p : d->text_box->paragraphs)
            if (!p.text.empty()) out.push_back(p.text);
    }
    return out;
}

TEST(DrawingObjectsCorpus, DiagramsBecomeGroupsWithTheirTexts) {
    DREL_REQUIRE_CORPUS();
    // complex01's diagram reads without a model (neither its parts nor the
    // recovery from its data part give one), so there is no item list to
    // check the drawing against: refused by name.
    const struct {
        const char* file;
        std::vector<std::string> texts;
        std::string failure;
    } cases[] = {
        {"oxmlsdk__complex01-everything.docx", {}, "SMARTART_NATIVE_MODEL_MISSING"},
        {"pandoc__smartart-diagram.docx", {"top", "middle", "bottom"}, ""},
        {"pydocx__inline-shapes-chart-smartart.docx", {"foo", "bar", "baz"}, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        const auto word = read_corpus_docx(k.file);
        ASSERT_TRUE(word.has_value());
        const doc::obj::Graphic* diagram = nullptr;
        for (const auto* g : body_frames(*word))
            if (g->graphic->kind == doc::GraphicKind::Diagram) diagram = g;
        ASSERT_NE(diagram, nullptr);
        worker::ExportReport report;
        WordToHwpContext ctx(*word, report, initial_hwp_document());
        auto group = convert_smartart_to_hwp(ctx, *diagram->graphic, diagram->w, diagram->h, diagram->float_,
                                             diagram->alt, "s0/b0/o0", 0);
        EXPECT_EQ(group ? "" : group.error(), k.failure);
        if (!group) continue;
        const auto* container = group->get_if<model::GroupShape>();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->children.size(), diagram->graphic->items.size());
        EXPECT_EQ(member_texts(*container), k.texts);
        // Every member inside the frame, within half a point.
        const double fw = container->common.width + 50.0, fh = container->common.height + 50.0;
        for (const model::ShapeObject& member : container->children) {
            const model::ShapeComponent& c = member.component();
            EXPECT_EQ(c.group_level, 1);
            EXPECT_GE(c.offset_x, -50);
            EXPECT_GE(c.offset_y, -50);
            EXPECT_LE(c.offset_x + double(c.cur_width), fw);
            EXPECT_LE(c.offset_y + double(c.cur_height), fh);
        }
        EXPECT_EQ(report.items.back(),
                  (worker::ReportItem{"s0/b0/o0", "diagram", "native-decomposed", "SMARTART_NATIVE_EDITABLE_GROUP"}));
        // The diagram's kept parts count as carried.
        for (const auto& r : (*diagram->graphic->source)->refs) EXPECT_TRUE(ctx.handled_names.contains(r.target)) << r.target;
    }
}

std::string run_command(const std::string& command) {
    const std::string out = (drel::testing::make_temp_dir("drawing-corpus-cmd") / "out.txt").string();
    const int status = std::system((command + " > " + out + " 2>&1").c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return status == 0 ? std::string() : (text.empty() ? "failed" : text);
}

TEST(DrawingObjectsCorpus, ChartsTravelNatively) {
    DREL_REQUIRE_CORPUS();
    // Strict charts name their parts by the strict relationship type, which
    // the chart object's package does not carry: refused by name.
    const struct {
        const char* file;
        std::string failure;
    } files[] = {
        {"docx4j__chart.docx", ""},
        {"oxmlsdk__complex01-everything.docx", ""},
        {"pydocx__inline-shapes-chart-smartart.docx", ""},
        {"oxmlsdk__chart-2d-column-strict.docx", "EXPORT_MAPPER_GAP:CHART_ROOT_RELATIONSHIP_MAPPING"},
    };
    size_t charts = 0, kept = 0, refused = 0;
    for (const auto& [file, failure] : files) {
        SCOPED_TRACE(file);
        const auto word = read_corpus_docx(file);
        ASSERT_TRUE(word.has_value());
        worker::ExportReport report;
        WordToHwpContext ctx(*word, report, initial_hwp_document());
        model::HwpParagraph paragraph = model::HwpParagraph::new_empty();
        paragraph.char_shapes = {model::CharShapeRef{0, 0}};
        std::vector<std::string> roots;
        for (const auto* frame : body_frames(*word)) {
            if (frame->graphic->kind != doc::GraphicKind::Chart) continue;
            const std::string id = "s0/b0/o" + std::to_string(charts);
            auto chart = convert_chart_frame_to_hwp(ctx, *frame, id);
            EXPECT_EQ(chart ? "" : chart.error(), failure);
            if (!chart) {
                ++refused;
                continue;
            }
            ++charts;
            if (frame->graphic->source) roots.push_back((*frame->graphic->source)->refs.at(0).target);
            paragraph.controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(*chart)));
            paragraph.char_count += 8;
        }
        if (paragraph.controls.empty()) continue;
        const model::HwpDocument hwp =
            testing::one_paragraph_document(std::move(ctx.document), std::move(paragraph));

        // The kept chart parts, byte for byte: the chart part is the chart
        // item, its related parts sit under Chart/Resources/.
        for (const auto& content : hwp.bin_data_contents) {
            const auto bytes = content.bin_data_shared_bytes();
            const bool found = std::ranges::any_of(roots, [&](const std::string& r) {
                const auto it = word->side_data.find(r);
                return it != word->side_data.end() && *it->second == *bytes;
            });
            if (found) ++kept;
        }
        for (const auto& e : hwp.extra_entries) {
            EXPECT_TRUE(e.name.starts_with("Chart/")) << e.name;
            const std::string prefix = "Chart/Resources/chart";
            if (!e.name.starts_with(prefix) || e.name.ends_with(".rels") || e.name.ends_with("[Content_Types].xml"))
                continue;
            const std::string part = e.name.substr(e.name.find('/', prefix.size()) + 1);
            const auto it = word->side_data.find(part);
            ASSERT_NE(it, word->side_data.end()) << e.name;
            EXPECT_TRUE(*it->second == e.bytes) << e.name;
        }

        const auto written = drel::serializer::hwpx::serialize_hwpx(hwp);
        ASSERT_TRUE(written.has_value()) << drel::serializer::fmt_serialize_error(written.error());
        const auto problems = drel::serializer::hwpx::check_hwpx_package(written->bytes, hwp);
        EXPECT_TRUE(problems.empty()) << problems.front();
        const auto reopened = drel::parser::parse_document(written->bytes);
        ASSERT_TRUE(reopened.has_value()) << drel::model::to_string(reopened.error());

        const std::filesystem::path dir = drel::testing::make_temp_dir("drawing-corpus");
        const std::filesystem::path hwpx = dir / "charts.hwpx";
        std::ofstream(hwpx, std::ios::binary)
            .write(reinterpret_cast<const char*>(written->bytes.data()), std::streamsize(written->bytes.size()));
        EXPECT_EQ(run_command("unzip -tq " + hwpx.string()), "");
        const std::filesystem::path unpacked = dir / "unpacked";
        ASSERT_EQ(run_command("unzip -q " + hwpx.string() + " -d " + unpacked.string()), "");
        size_t xml_entries = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(unpacked)) {
            const std::string name = entry.path().string();
            if (!entry.is_regular_file() || !(name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".hpf")))
                continue;
            ++xml_entries;
            EXPECT_EQ(run_command("xmllint --noout '" + name + "'"), "") << name;
        }
        EXPECT_GT(xml_entries, 0u);
        const auto svg = drel::testing::run_drel({"export-svg", hwpx.string(), "-o", (dir / "svg").string()});
        EXPECT_EQ(svg.status, 0) << svg.err;
        std::filesystem::remove_all(dir);
    }
    EXPECT_EQ(charts, 3u);
    EXPECT_EQ(kept, 3u);
    EXPECT_EQ(refused, 3u);
    std::cout << charts << " chart frames carried (" << kept << " kept chart parts byte for byte), " << refused
              << " strict chart frames refused\n";
}

}  // namespace
}  // namespace mirn::word_to_hwp
