// The drawing vocabulary of the DOCX corpus: VML shape-type paths, the preset
// geometry of SmartArt drawing parts and the points of diagram data parts.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/drawing/diagram_text.h"
#include "docx/drawing/freeform.h"
#include "docx/drawing/geometry.h"
#include "docx/drawing/smartart_geometry.h"
#include "docx/xml.h"
#include "support/docx_corpus.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::each_element;

// Calls `f` with the file, part name and root of every XML part of the corpus.
void each_part(const std::function<void(const std::string&, const std::string&, const XmlElement&)>& f) {
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip) << file;
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            if (!text) continue;
            auto root = read_xml_limited(*text);
            if (!root) continue;
            f(file.filename().string(), name, *root);
        }
    }
}

bool is_model_kind(std::string_view prst) {
    for (std::string_view k : {"rect", "roundRect", "ellipse", "flowChartOr", "triangle", "rtTriangle", "diamond",
                               "cube", "can", "bevel", "line", "rightArrow", "star5", "heart", "straightConnector1",
                               "bentConnector3", "curvedConnector3"})
        if (k == prst) return true;
    return false;
}

class DrawingCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    }
};

TEST_F(DrawingCorpus, ShapeTypePaths) {
    size_t rectangles = 0, formulas = 0;
    each_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        each_element(root, [&](const XmlElement& e) {
            if (e.name != "v:shapetype") return;
            const auto path = xml_attr(e, "path");
            if (!path) return;
            const auto got = parse_vml_path(*path, xml_attr(e, "coordsize"), xml_attr(e, "coordorigin"), 100, 50);
            const std::string where = file + " " + part + " " + std::string(*path);
            if (path->find('@') != std::string_view::npos) {
                EXPECT_FALSE(got) << where;
                ++formulas;
                return;
            }
            ASSERT_TRUE(got) << where;
            if (*path == "m,l,21600r21600,l21600,xe") {
                ++rectangles;
                ASSERT_EQ(got->drawing.paths.size(), 1u) << where;
                EXPECT_TRUE(got->drawing.paths[0].closed) << where;
                EXPECT_EQ(got->drawing.paths[0].pts,
                          (std::vector<doc::PointF>{{0, 0}, {0, 50}, {100, 50}, {100, 0}}))
                    << where;
            }
        });
    });
    EXPECT_GE(rectangles, 5u);
    EXPECT_GE(formulas, 5u);
}

TEST_F(DrawingCorpus, SmartArtDrawingPresets) {
    size_t outlines = 0, kinds = 0;
    each_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        if (part.find("diagrams/drawing") == std::string::npos) return;
        each_element(root, [&](const XmlElement& e) {
            if (e.name != "a:prstGeom") return;
            const std::string prst(xml_attr(e, "prst").value_or(""));
            const auto outline = preset_geometry_outline(prst);
            if (is_model_kind(prst)) {
                EXPECT_FALSE(outline) << file << " " << prst;
                ++kinds;
            } else {
                ASSERT_TRUE(outline) << file << " " << prst;
                EXPECT_FALSE(outline->paths.empty());
                ++outlines;
            }
        });
    });
    EXPECT_GT(outlines, 0u);
    EXPECT_GT(kinds, 0u);
}

TEST_F(DrawingCorpus, DiagramDataPoints) {
    size_t data_parts = 0, points = 0;
    each_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        if (root.name != "dgm:dataModel" || part.find("diagrams/data") == std::string::npos) return;
        ++data_parts;
        const XmlElement* list = xml_find_child(root, "dgm:ptLst");
        ASSERT_NE(list, nullptr) << file << " " << part;
        std::vector<XmlElement> pts;
        for (const XmlNode& n : list->children)
            if (const XmlElement* p = n.element(); p != nullptr && p->name == "dgm:pt") pts.push_back(*p);
        auto it = pts.begin();
        EXPECT_NE(find_diagram_doc_point(it, pts.end()), nullptr) << file << " " << part;
        EXPECT_EQ(find_diagram_doc_point(it, pts.end()), nullptr) << file << " " << part;
        // Each point's format survives the three writers.
        for (const XmlElement& pt : pts) {
            ++points;
            const doc::SmartArtNodeFormat f = read_diagram_point_text(pt);
            std::string body =
                "<dgm:pt xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
                " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:spPr>";
            write_diagram_line(body, f);
            body += "</dgm:spPr><dgm:t><a:p>";
            write_diagram_para_props(body, f, 2);
            body += "<a:r>";
            write_diagram_run_props(body, "a:rPr", f, std::nullopt, std::nullopt);
            body += "</a:r></a:p></dgm:t></dgm:pt>";
            auto again = read_xml_limited(body);
            ASSERT_TRUE(again) << body;
            doc::SmartArtNodeFormat expected = f;
            if (f.line_width == 0u) expected.line.reset();
            EXPECT_EQ(read_diagram_point_text(*again), expected) << file << " " << part << "\n" << body;
        }
    });
    EXPECT_EQ(data_parts, 7u);
    EXPECT_GT(points, 100u);
}

}  // namespace
}  // namespace tressel::docx
