// The chart parts of the corpus drawn at the size of their frames in the
// document: one filled bar per series and category with heights in
// proportion to the values (stacked and percent-stacked ones by their
// totals), the series names in the legend, the category labels below the
// bars, every coordinate finite and near the frame, and the drawing as SVG
// well-formed for xmllint and drawable by rsvg-convert.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/read/chart/chart_drawing.h"
#include "docx/read/chart/chart_part_reader.h"
#include "docx/read/chart/theme_override.h"
#include "docx/read/package_readers.h"
#include "docx/values.h"
#include "support/docx_corpus.h"
#include "support/temp_dir.h"
#include "tools/chart_items_svg.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::command_output;
using testing::docx_corpus_files;
using testing::each_element;

struct Frame {
    std::string part;
    float width = 0, height = 0;
};

// Chart parts related from the main document, with the extent of the frame showing each.
std::vector<Frame> chart_frames(const PartMap& parts) {
    std::vector<Frame> out;
    const auto doc = read_part_xml(parts, "word/document.xml");
    if (!doc || !*doc) return out;
    const auto rels = read_relationships(parts, "word/document.xml");
    each_element(**doc, [&](const XmlElement& e) {
        if (e.name != "wp:inline" && e.name != "wp:anchor") return;
        const XmlElement* extent = xml_find_child(e, "wp:extent");
        const XmlElement* chart = xml_find_descendant(e, "c:chart");
        const auto id = chart ? xml_attr(*chart, "r:id") : std::nullopt;
        const Relationship* rel = id ? find_relationship(rels, *id) : nullptr;
        if (!extent || !rel) return;
        const auto cx = parse_xml_int(xml_attr(*extent, "cx").value_or(""));
        const auto cy = parse_xml_int(xml_attr(*extent, "cy").value_or(""));
        if (cx && cy) out.push_back({rel->target, static_cast<float>(*cx / 12'700.0), static_cast<float>(*cy / 12'700.0)});
    });
    return out;
}

bool near_frame(float v, float size) { return std::isfinite(v) && v >= -400 && v <= size + 400; }

void check_coordinates(const std::vector<doc::GraphicItem>& items, float w, float h, const std::string& where) {
    size_t bad = 0;
    const auto point = [&](float x, float y) { bad += !near_frame(x, w) || !near_frame(y, h); };
    for (const doc::GraphicItem& item : items) {
        if (const auto* p = std::get_if<doc::item::Path>(&item)) {
            for (const doc::PathSegment& s : p->segs) {
                if (const auto* m = std::get_if<doc::seg::Move>(&s)) point(m->x, m->y);
                else if (const auto* l = std::get_if<doc::seg::Line>(&s)) point(l->x, l->y);
                else if (const auto* c = std::get_if<doc::seg::Cubic>(&s)) point(c->x1, c->y1), point(c->x2, c->y2), point(c->x, c->y);
            }
        } else {
            const doc::Quad* r = nullptr;
            if (const auto* s = std::get_if<doc::item::Shape>(&item)) r = &s->rect;
            if (const auto* t = std::get_if<doc::item::Text>(&item)) r = &t->rect;
            if (r) point((*r)[0], (*r)[1]), point((*r)[0] + (*r)[2], (*r)[1] + (*r)[3]);
        }
    }
    EXPECT_EQ(bad, 0u) << where;
}

// A filled rectangle path: (x, top, width, height).
std::optional<doc::Quad> bar_of(const doc::GraphicItem& item, doc::Rgb color) {
    const auto* p = std::get_if<doc::item::Path>(&item);
    if (!p || p->fill != color || p->segs.size() != 5) return std::nullopt;
    const auto* a = std::get_if<doc::seg::Move>(&p->segs[0]);
    const auto* c = std::get_if<doc::seg::Line>(&p->segs[2]);
    if (!a || !c) return std::nullopt;
    return doc::Quad{a->x, std::min(a->y, c->y), c->x - a->x, std::fabs(c->y - a->y)};
}

TEST(ChartDrawingCorpus, CorpusChartsDrawAtTheirFrames) {
    size_t drawn = 0;
    for (const fs::path& file : docx_corpus_files()) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto package = open_package(bytes);
        if (!package) continue;
        doc::DocumentSettings settings = doc::default_theme();
        if (const auto theme = read_part_xml(*package, "word/theme/theme1.xml"); theme && *theme)
            read_theme_root(**theme, settings);
        for (const Frame& frame : chart_frames(*package)) {
            const auto root = read_part_xml(*package, frame.part);
            if (!root || !*root || (**root).name != "c:chartSpace") continue;
            const std::string where = file.filename().string() + " " + frame.part;
            const auto colors = read_chart_theme_override(*package, frame.part, settings.theme_colors);
            const ChartItems items = read_chart_part(**root, colors, frame.width, frame.height);
            const auto read = read_chart_render_context(**root, colors);
            ASSERT_TRUE(read) << where;
            const ChartRenderContext& ctx = read->context;
            ++drawn;
            EXPECT_FALSE(items.exhausted) << where;
            check_coordinates(items.items, frame.width, frame.height, where);

            // One bar per series and category; heights in proportion to the values.
            ASSERT_EQ(ctx.kind, ChartGroupKind::Bar) << where;
            double per_unit = 0;
            size_t bars = 0;
            float bars_bottom = 0;
            for (const ChartSeriesData& s : ctx.series) {
                std::vector<doc::Quad> found;
                for (const doc::GraphicItem& item : items.items)
                    if (auto bar = bar_of(item, chart_series_color(ctx, s))) found.push_back(*bar);
                ASSERT_EQ(found.size(), ctx.point_count) << where << " " << s.name;
                for (size_t i = 0; i < found.size(); ++i) {
                    const double v = std::fabs(s.values[i].value_or(0));  // percent-stacked values are shares already
                    if (per_unit == 0) per_unit = found[i][3] / v;
                    EXPECT_NEAR(found[i][3], per_unit * v, 0.01) << where << " " << s.name << " " << i;
                    bars_bottom = std::max(bars_bottom, found[i][1] + found[i][3]);
                    ++bars;
                }
            }
            EXPECT_EQ(bars, 12u) << where;

            std::multiset<std::string> texts;
            for (const doc::GraphicItem& item : items.items)
                if (const auto* t = std::get_if<doc::item::Text>(&item)) texts.insert(t->text);
            for (const ChartSeriesData& s : ctx.series) EXPECT_EQ(texts.count(s.name), 1u) << where << " " << s.name;
            // Category labels: the centred texts below the bars, their lines joined per box. A
            // label wider than its slot wraps at its space, and when even its lines are wider than
            // the slot only every second label is shown (the small frame of pydocx).
            std::map<float, std::string> boxes;
            for (const doc::GraphicItem& item : items.items)
                if (const auto* t = std::get_if<doc::item::Text>(&item);
                    t && t->align == doc::TextAlign::Center && !t->bold && t->rect[1] >= bars_bottom) {
                    std::string& label = boxes[t->rect[0]];
                    label += (label.empty() ? "" : " ") + t->text;
                }
            std::vector<std::string> labels;
            for (const auto& [x, label] : boxes) labels.push_back(label);
            if (file.filename() == "pydocx__inline-shapes-chart-smartart.docx")
                EXPECT_EQ(labels, (std::vector<std::string>{"Category 1", "Category 3"})) << where;
            else
                EXPECT_EQ(labels, (std::vector<std::string>{"Category 1", "Category 2", "Category 3", "Category 4"}))
                    << where;

            const fs::path svg = ::drel::testing::temp_root() / ("chart_drawing_" + std::to_string(::getpid()) + ".svg");
            const fs::path png = fs::path(svg).replace_extension(".png");
            {
                std::ofstream out(svg, std::ios::binary);
                out << testing::chart_items_svg(items.items, frame.width, frame.height);
            }
            int status = 0;
            const std::string lint = command_output("xmllint --noout '" + svg.string() + "' 2>&1", status);
            EXPECT_EQ(status, 0) << where << " " << lint;
            const std::string render =
                command_output("rsvg-convert -o '" + png.string() + "' '" + svg.string() + "' 2>&1", status);
            EXPECT_EQ(status, 0) << where << " " << render;
            EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u) << where;
            // CHART_SVG_DIR keeps the drawings for a look beside the office suite's rendering.
            if (const char* keep = std::getenv("CHART_SVG_DIR")) {
                std::string name = where;
                for (char& c : name)
                    if (c == '/' || c == ' ') c = '_';
                fs::copy_file(svg, fs::path(keep) / (name + ".svg"), fs::copy_options::overwrite_existing);
            }
            fs::remove(svg);
            fs::remove(png);
        }
    }
    EXPECT_EQ(drawn, 6u);
}

}  // namespace
}  // namespace tressel::docx
