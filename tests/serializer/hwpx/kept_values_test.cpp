// Values the HWPX writer carries that it once dropped or pasted back as
// text: tracked changes (header lists and section markers), picture shadows
// (written from their record whatever prefix the source used) and solid
// fills without a face colour. Each is written, read back, and compared.
#include <functional>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "document_core/review.h"
#include "model/model.h"
#include "parser/hwpx/mod.h"
#include "parser/hwpx/section.h"
#include "platform/zip_reader.h"
#include "serializer/hwp5.h"
#include "serializer/hwpx/package.h"
#include "serializer/hwpx/picture.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/hwpx_write_fixture.h"

namespace drel::serializer::hwpx {
namespace {

using model::HwpParagraph;
using model::TrackChangeMark;

HwpParagraph text_paragraph(std::string text) {
    HwpParagraph p = HwpParagraph::new_empty();
    p.text = std::move(text);
    p.char_count = static_cast<uint32_t>(p.text_char_count() + 1);
    p.char_shapes.push_back({0, 0});
    return p;
}

model::HwpDocument document_with(std::vector<HwpParagraph> paragraphs) {
    model::HwpDocument doc;
    doc.doc_info.char_shapes.resize(1);
    doc.doc_info.para_shapes.resize(1);
    doc.doc_info.border_fills.resize(1);
    doc.doc_info.styles.resize(1);
    model::Section s;
    s.paragraphs = std::move(paragraphs);
    doc.sections.push_back(std::move(s));
    return doc;
}

std::vector<uint8_t> package_of(const model::HwpDocument& doc) {
    auto r = serialize_hwpx(doc);
    EXPECT_TRUE(r) << (r ? "" : fmt_serialize_error(r.error()));
    return r ? r->bytes : std::vector<uint8_t>{};
}

std::string entry(std::span<const uint8_t> bytes, std::string_view name) {
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    if (!zip) return {};
    auto e = zip->find(name);
    if (!e) return {};
    auto text = zip->read_string(*e, 1 << 24);
    return text ? *text : std::string();
}

model::HwpDocument read_back(std::span<const uint8_t> bytes) {
    auto doc = drel::hwpx::parse_hwpx(bytes);
    EXPECT_TRUE(doc) << (doc ? "" : model::to_string(doc.error()));
    return doc ? std::move(*doc) : model::HwpDocument{};
}

// (start, end, change, deletion) of each mark, paragraph by paragraph.
std::vector<std::string> marks_of(const model::HwpDocument& doc) {
    std::vector<std::string> out;
    for (const auto& p : doc.sections.at(0).paragraphs) {
        std::string line;
        for (const auto& m : p.track_changes)
            line += fmt::format("({},{},{},{})", m.start, m.end, m.change_id, m.deletion ? "del" : "ins");
        out.push_back(line);
    }
    return out;
}

// The paragraphs after an empty first one (which takes the section's
// definitions, shifting the positions of its text).
model::HwpDocument tracked_document(std::vector<HwpParagraph> paragraphs) {
    paragraphs.insert(paragraphs.begin(), text_paragraph(""));
    model::HwpDocument doc = document_with(std::move(paragraphs));
    doc.doc_info.track_changes = {{1, "Insert", "2023-02-07T10:21:00Z", 1, false, std::nullopt},
                                  {2, "Delete", "2023-02-07T10:21:00Z", 1, std::nullopt, std::nullopt}};
    doc.doc_info.track_change_authors = {{0, "fff", true}};
    return doc;
}

// Marks inside one paragraph, and one that takes in a paragraph end and
// runs on into the next paragraph, come back where they were, with the
// change list and its authors; the written package is one the review
// reads as pending (and, for marks inside one text, resolvable).
TEST(HwpxKeptValues, TrackedChangesTravelWithTheirText) {
    struct Case {
        std::string name;
        std::vector<HwpParagraph> paragraphs;
        bool resolvable;
    };
    HwpParagraph one = text_paragraph("abc def");
    one.track_changes = {TrackChangeMark{0, 3, 2, true}, TrackChangeMark{4, 7, 1, false}};
    HwpParagraph head = text_paragraph("ab");
    head.track_changes = {TrackChangeMark{1, 3, 1, false}};  // takes in the paragraph end (position 2)
    HwpParagraph tail = text_paragraph("cd");
    tail.track_changes = {TrackChangeMark{0, 1, 1, false}};
    HwpParagraph after = text_paragraph("ef");
    const std::vector<Case> cases = {
        {"marks inside one paragraph", {one}, true},
        {"a change across a paragraph end", {head, tail, after}, false},
    };
    for (const auto& c : cases) {
        const model::HwpDocument doc = tracked_document(c.paragraphs);
        const auto bytes = package_of(doc);
        const model::HwpDocument back = read_back(bytes);
        EXPECT_EQ(marks_of(back), marks_of(doc)) << c.name << "\n" << entry(bytes, "Contents/section0.xml");
        EXPECT_EQ(back.doc_info.track_changes, doc.doc_info.track_changes) << c.name;
        EXPECT_EQ(back.doc_info.track_change_authors, doc.doc_info.track_change_authors) << c.name;
        auto review = core::read_review_changes(bytes);
        ASSERT_TRUE(review) << review.error();
        EXPECT_TRUE(review->pending) << c.name;
        EXPECT_EQ(review->can_resolve, c.resolvable) << c.name << " " << review->reason;
    }
}

// The HWP 5 writer has no form for the marks: a marked document is refused
// rather than written with its deleted text standing as text.
TEST(HwpxKeptValues, Hwp5WriterRefusesTrackedChanges) {
    HwpParagraph p = text_paragraph("abc");
    p.track_changes = {TrackChangeMark{0, 1, 2, true}};
    model::HwpDocument doc = tracked_document({p});
    auto written = serializer::serialize_hwp5(doc);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, SerializeError::Kind::UnsupportedInput);
}

// A picture whose section part binds the paragraph namespace to another
// prefix: its shadow is a record, and it is written with the writer's own
// prefixes (a pasted copy once kept "q:" without declaring it).
TEST(HwpxKeptValues, ShadowOfAForeignPrefixIsWrittenFromItsRecord) {
    const std::string part =
        "<q:sec xmlns:q=\"http://www.hancom.co.kr/hwpml/2011/paragraph\" "
        "xmlns:c=\"http://www.hancom.co.kr/hwpml/2011/core\"><q:p><q:run><q:pic id=\"1\">"
        "<q:effects><q:glow radius=\"5\"/><q:shadow style=\"OUTSIDE\" alpha=\"0.5\" radius=\"600\" direction=\"45\" "
        "distance=\"300\" alignStyle=\"CENTER\" rotationStyle=\"0\"><q:skew x=\"1\" y=\"2\"/><q:scale x=\"3\"/>"
        "<q:effectsColor type=\"RGB\" schemeIdx=\"-1\"><q:rgb r=\"255\" b=\"0\"/></q:effectsColor></q:shadow>"
        "</q:effects></q:pic></q:run></q:p></q:sec>";
    auto sec = drel::hwpx::read_section_xml(part);
    ASSERT_TRUE(sec) << model::to_string(sec.error());
    const model::Picture* pic = sec->paragraphs.at(0).controls[0].picture();
    ASSERT_TRUE(pic);
    ASSERT_TRUE(pic->shadow_effect);
    const model::PictureShadowEffect& s = *pic->shadow_effect;
    EXPECT_EQ(s.style, "OUTSIDE");
    EXPECT_EQ(s.align_style, "CENTER");
    ASSERT_TRUE(s.skew && s.scale && s.effects_color && s.effects_color->rgb);
    EXPECT_EQ(s.skew->y, "2");
    EXPECT_FALSE(s.scale->y);
    EXPECT_EQ(s.effects_color->scheme_idx, "-1");
    EXPECT_FALSE(s.effects_color->rgb->g);

    const std::string xml = testing::written([&](XmlWriter& w) -> XmlResult {
        write_picture_effects(w, pic->shadow_effect);
        return {};
    });
    EXPECT_EQ(xml,
              "<hp:effects><hp:shadow style=\"OUTSIDE\" alpha=\"0.5\" radius=\"600\" direction=\"45\" distance=\"300\" "
              "alignStyle=\"CENTER\" rotationStyle=\"0\"><hp:skew x=\"1\" y=\"2\"/><hp:scale x=\"3\"/>"
              "<hp:effectsColor type=\"RGB\" schemeIdx=\"-1\"><hp:rgb r=\"255\" b=\"0\"/></hp:effectsColor>"
              "</hp:shadow></hp:effects>");
    EXPECT_EQ(testing::written([&](XmlWriter& w) -> XmlResult {
                  write_picture_effects(w, std::nullopt);
                  return {};
              }),
              "<hp:effects></hp:effects>");
    // And back: the same record.
    const auto again = testing::read_back_controls("<hp:pic id=\"1\">" + xml + "</hp:pic>");
    ASSERT_EQ(again.size(), 1u);
    ASSERT_TRUE(again[0].picture() && again[0].picture()->shadow_effect);
    EXPECT_EQ(again[0].picture()->shadow_effect->effects_color->rgb->r, "255");
    EXPECT_EQ(again[0].picture()->shadow_effect->distance, "300");
}

// Fills and table values as the model holds them after an edit (the kept
// payloads gone): both writers carry them, and the HWPX header writes a
// solid fill without a face colour as one, not as no fill.
TEST(HwpxKeptValues, ChangedFillAndTableAttributesAreWritten) {
    model::HwpDocument doc = document_with({text_paragraph("x")});
    doc.doc_info.border_fills.resize(3);
    doc.doc_info.border_fills[1].fill.fill_type = model::FillType::Solid;
    doc.doc_info.border_fills[1].fill.solid = model::SolidFill{0xFFFFFFFFu, 0, -1};
    doc.doc_info.border_fills[2].fill.fill_type = model::FillType::Solid;
    doc.doc_info.border_fills[2].fill.solid = model::SolidFill{0x00336699u, 0x00FF0000u, 5};
    doc.doc_info.border_fills[2].fill.alpha = 51;
    model::HwpTable table;
    table.rows = 1;
    table.cols = 1;
    table.page_break = model::TablePageBreak::RowBreak;
    table.repeat_header = true;
    table.attr = 8;  // no adjusting
    table.border_fill_id = 3;
    table.cell_spacing = 12;
    table.padding = {100, 200, 300, 400};
    table.common.width = 5000;
    table.common.height = 1000;
    table.common.treat_as_char = true;
    model::set_object_protects_size(table.common, true);
    model::set_object_affects_line_spacing(table.common, true);
    model::HwpCell cell;
    cell.paragraphs.push_back(text_paragraph("c"));
    cell.col_span = cell.row_span = 1;
    cell.width = 5000;
    cell.height = 1000;
    cell.border_fill_id = 2;
    table.cells.push_back(std::move(cell));
    HwpParagraph& p = doc.sections[0].paragraphs[0];
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(table)));

    const model::HwpDocument back = read_back(package_of(doc));
    ASSERT_EQ(back.doc_info.border_fills.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        const auto& x = doc.doc_info.border_fills[i].fill;
        const auto& y = back.doc_info.border_fills[i].fill;
        EXPECT_EQ(y.fill_type, x.fill_type) << i;
        ASSERT_TRUE(y.solid) << i;
        EXPECT_EQ(y.solid->background_color, x.solid->background_color) << i;
        EXPECT_EQ(y.solid->pattern_color, x.solid->pattern_color) << i;
        EXPECT_EQ(y.solid->pattern_type, x.solid->pattern_type) << i;
        EXPECT_EQ(y.alpha, x.alpha) << i;
    }
    const auto& controls = back.sections.at(0).paragraphs.at(0).controls;
    const model::HwpTable* t = nullptr;
    for (const auto& c : controls)
        if (c.table()) t = c.table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->page_break, model::TablePageBreak::RowBreak);
    EXPECT_TRUE(t->repeat_header);
    EXPECT_EQ(t->attr & 8u, 8u);
    EXPECT_EQ(t->border_fill_id, 3);
    EXPECT_EQ(t->cell_spacing, 12);
    EXPECT_EQ(t->padding, (model::Margins16{100, 200, 300, 400}));
    EXPECT_TRUE(t->common.treat_as_char);
    EXPECT_TRUE(model::object_protects_size(t->common));
    EXPECT_TRUE(model::object_affects_line_spacing(t->common));
    ASSERT_EQ(t->cells.size(), 1u);
    EXPECT_EQ(t->cells[0].border_fill_id, 2);
}


// The kind of an arc (open, pie, chord) and the arc word of an ellipse
// (interval dirty, drawn as an arc, arc kind) are written and read back, at
// the top level and inside a group. A pie read as an open arc draws without
// its two radii.
TEST(HwpxKeptValues, ArcKindsAndEllipseArcWordsAreWritten) {
    auto arc = [](uint8_t kind) {
        model::ArcShape a;
        a.arc_type = kind;
        a.center = {500, 500};
        a.axis1 = {1000, 500};
        a.axis2 = {500, 0};
        return model::ShapeObject{a};
    };
    auto ellipse = [](uint32_t word) {
        model::EllipseShape e;
        e.attr = word;
        return model::ShapeObject{e};
    };
    struct Case {
        const char* name;
        model::ShapeObject shape;
        const char* attrs;  // on the written start tag
    };
    const Case cases[] = {
        {"open arc", arc(0), "type=\"NORMAL\""},
        {"pie", arc(1), "type=\"PIE\""},
        {"chord", arc(2), "type=\"CHORD\""},
        {"plain ellipse", ellipse(0), "intervalDirty=\"0\" hasArcPr=\"0\" arcType=\"NORMAL\""},
        {"ellipse as a pie", ellipse(2u | (1u << 2)), "intervalDirty=\"0\" hasArcPr=\"1\" arcType=\"PIE\""},
        {"ellipse as a dirty chord", ellipse(3u | (2u << 2)), "intervalDirty=\"1\" hasArcPr=\"1\" arcType=\"CHORD\""},
    };
    auto kind_values = [](const model::ShapeObject& s) {
        if (const auto* a = s.get_if<model::ArcShape>()) return fmt::format("arc {}", a->arc_type);
        if (const auto* e = s.get_if<model::EllipseShape>()) return fmt::format("ellipse {}", e->attr);
        return std::string("other");
    };
    for (const Case& c : cases) {
        for (bool grouped : {false, true}) {
            SCOPED_TRACE(fmt::format("{}{}", c.name, grouped ? " in a group" : ""));
            model::HwpDocument doc = document_with({text_paragraph("x")});
            model::ShapeObject shape = c.shape;
            if (grouped) {
                model::GroupShape g;
                g.children.push_back(c.shape);
                shape = model::ShapeObject{g};
            }
            doc.sections[0].paragraphs[0].controls.push_back(
                model::Control::make<model::ControlKind::Shape>(std::move(shape)));
            const auto bytes = package_of(doc);
            EXPECT_NE(entry(bytes, "Contents/section0.xml").find(c.attrs), std::string::npos);
            const model::HwpDocument back = read_back(bytes);
            const model::ShapeObject* found = nullptr;
            for (const auto& ctl : back.sections.at(0).paragraphs.at(0).controls)
                if (ctl.shape()) found = ctl.shape();
            ASSERT_TRUE(found);
            if (grouped) {
                const auto* g = found->get_if<model::GroupShape>();
                ASSERT_TRUE(g && g->children.size() == 1);
                found = &g->children[0];
            }
            EXPECT_EQ(kind_values(*found), kind_values(c.shape));
        }
    }
}

// A section without page borders is written with the default ones, which
// name border fill 1: only where fill 1 draws nothing. Where it has lines
// or a fill (an HWP 3 document's first fill is a plain cell border), the
// pages would come back framed or filled; the section's own empty page
// borders are written instead, naming no fill.
TEST(HwpxKeptValues, NoPageBorderStaysNoneWhateverBorderFillOneDraws) {
    struct Case {
        const char* name;
        std::function<void(model::BorderFill&)> fill_one;
        uint16_t written_id;  // borderFillIDRef of the page borders
    };
    const Case cases[] = {
        {"fill 1 draws nothing", [](model::BorderFill&) {}, 1},
        {"fill 1 has lines",
         [](model::BorderFill& f) {
             for (auto& l : f.borders) l = model::BorderLine{1, 0, 0};
         },
         0},
        {"fill 1 has a colour",
         [](model::BorderFill& f) {
             f.fill.fill_type = model::FillType::Solid;
             f.fill.solid = model::SolidFill{0x00CCCCCCu, 0, -1};
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument doc = document_with({text_paragraph("x")});
        c.fill_one(doc.doc_info.border_fills[0]);
        const auto bytes = package_of(doc);
        const std::string xml = entry(bytes, "Contents/section0.xml");
        EXPECT_NE(xml.find(fmt::format("<hp:pageBorderFill type=\"BOTH\" borderFillIDRef=\"{}\"", c.written_id)),
                  std::string::npos);
        const model::HwpDocument back = read_back(bytes);
        const uint16_t id = back.sections.at(0).section_def.page_border_fill.border_fill_id;
        EXPECT_EQ(id, c.written_id);
        // What the reader makes of it draws no page border.
        if (id != 0) EXPECT_EQ(back.doc_info.border_fills.at(id - 1).fill.fill_type, model::FillType::None);
    }
}

}  // namespace
}  // namespace drel::serializer::hwpx
