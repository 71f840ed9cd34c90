// The program's directions: what the DOCX writer leaves out of a package
// reaches the export's report.
#include "worker/directions/library_directions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "document_core/section_composition.h"
#include "model/walk.h"
#include "platform/zip_writer.h"

#include "model/control.h"
#include "model/document.h"
#include "word/doc/document.h"
#include "worker/hwp_to_word/support/ir_builder.h"
#include "worker/main/input_allowances.h"
#include "worker/roundtrip/native_snapshot.h"
#include "through_docx.h"

namespace mirn::directions {
namespace {

namespace doc = tressel::doc;

TEST(LibraryDirections, WriterLeftOutsBecomeReportItems) {
    doc::WordDocument word = doc::new_word_document();
    // A note nothing refers to has no place in the package.
    const uint32_t story = doc::add_story_part(word, doc::StoryKind::Footnote, {});
    ASSERT_NE(story, 0u);
    LibraryDirections directions;
    worker::ExportReport report;
    const auto bytes = directions.write_docx(word, report);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->empty());
    ASSERT_EQ(report.items.size(), 1u);
    EXPECT_EQ(report.items[0], (worker::ReportItem{"docx/footnote " + std::to_string(story), "story", "left-out",
                                                   "DOCX_WRITER_LEFT_OUT"}));
    EXPECT_TRUE(worker::report_passed(report));

    worker::ExportReport clean;
    ASSERT_TRUE(directions.write_docx(doc::new_word_document(), clean));
    EXPECT_TRUE(clean.items.empty());
}

TEST(LibraryDirections, DocumentsPastTheParagraphAllowancesAreNotConverted) {
    // Counted on the document read, before the word document is built: the
    // paragraphs of its sections against the snapshot's block budget, all
    // paragraphs (those of table cells here) against the paragraph
    // allowance.
    auto with_section = [](std::vector<drel::model::HwpParagraph> paragraphs) {
        drel::model::HwpDocument d;
        d.sections.emplace_back();
        d.sections.back().paragraphs = std::move(paragraphs);
        return d;
    };
    auto holding_table = [&](size_t cell_paragraphs) {
        drel::model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        drel::model::HwpCell cell;
        cell.col_span = cell.row_span = 1;
        cell.paragraphs.resize(cell_paragraphs);
        t.cells.push_back(std::move(cell));
        drel::model::HwpParagraph p;
        p.controls.push_back(drel::model::Control::make<drel::model::ControlKind::Table>(std::move(t)));
        std::vector<drel::model::HwpParagraph> list;
        list.push_back(std::move(p));
        return with_section(std::move(list));
    };
    struct Case {
        const char* name;
        drel::model::HwpDocument document;
        const char* code;
    };
    Case cases[] = {
        {"one paragraph past the block budget",
         with_section(std::vector<drel::model::HwpParagraph>(roundtrip::kSnapshotBlockBudget + 1)), "SNAPSHOT_LIMIT"},
        {"one paragraph past the paragraph allowance", holding_table(worker::kParagraphAllowance), "PACKAGE_SIZE_LIMIT"},
    };
    LibraryDirections directions;
    for (auto& c : cases) {
        const HeldHwpDocument held(std::move(c.document));
        worker::ExportReport report;
        const auto r = directions.convert_hwp_to_word(held, report);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.code) << c.name;
        EXPECT_EQ(report.source.paragraphs, 0u) << c.name;  // nothing was converted
    }
}

using testing::through_docx;

// One section of the paragraphs on an A4 page, through our HWP to DOCX
// conversion, the DOCX package and back.
std::expected<worker::HwpHandle, std::string> through_docx(std::vector<drel::model::HwpParagraph> paragraphs) {
    drel::model::HwpDocument hwp = hwp_to_word::testing::small_document();
    drel::model::Section section = hwp_to_word::testing::section_of(std::move(paragraphs));
    drel::model::PageDef& page = section.section_def.page_def;
    page.width = 59528;
    page.height = 84188;
    page.margin_left = page.margin_right = 8504;
    page.margin_top = 5668;
    page.margin_bottom = page.margin_header = page.margin_footer = 4252;
    hwp.sections.push_back(std::move(section));
    return through_docx(std::move(hwp));
}

// Our HWP to DOCX conversion writes a section's page number as a paragraph
// at the end of its footer, and a first page that hides the number, or the
// footer but not the number (HWP draws the number apart), as a first-page
// footer with those paragraphs left empty. Our DOCX coming back gives the
// section its page-number position and the first page its page hide again.
TEST(LibraryDirections, PageNumberAndFirstPageHidesComeBack) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using K = model::ControlKind;
    struct Case {
        const char* name;
        bool footer, number;
    };
    const Case cases[] = {
        {"the number hidden", false, true},
        {"the footer hidden", true, false},
        {"both hidden", true, true},
        {"nothing hidden", false, false},
    };
    for (const Case& c : cases) {
        model::PageNumberPos pos;
        pos.position = 5;  // bottom centre
        model::HeaderFooter foot;
        foot.apply = model::HeaderFooterApply::Both;
        foot.paragraphs.push_back(text_paragraph("foot"));
        model::PageHide hide;
        hide.hide_footer = c.footer;
        hide.hide_page_number = c.number;
        model::HwpParagraph first =
            ParaBuilder().control(make_control<K::Footer>(foot)).control(make_control<K::PageNumberPos>(pos)).build();
        first.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000}};
        model::HwpParagraph second = ParaBuilder().control(make_control<K::PageHide>(hide)).text("body").build();
        second.line_segs = {model::LineSeg{.vertical_pos = 1600, .line_height = 1000}};
        const auto converted = through_docx({std::move(first), std::move(second)});
        ASSERT_TRUE(converted) << c.name << ": " << converted.error();
        const model::HwpDocument& d = held_document(**converted);
        ASSERT_EQ(d.sections.size(), 1u) << c.name;
        std::vector<std::string> footers;
        std::optional<model::PageNumberPos> position;
        std::optional<model::PageHide> hidden;
        for (const model::Control& control : d.sections[0].paragraphs.at(0).controls) {
            if (control.kind() == K::Footer)
                for (const model::HwpParagraph& p : control.header_footer()->paragraphs) {
                    footers.push_back(p.text);
                    EXPECT_TRUE(p.controls.empty()) << c.name;  // no page number of its own
                }
            if (const model::PageNumberPos* n = control.page_number_pos()) position = *n;
            if (const model::PageHide* h = control.page_hide()) hidden = *h;
        }
        EXPECT_EQ(footers, std::vector<std::string>{"foot"}) << c.name;
        ASSERT_TRUE(position) << c.name;
        EXPECT_EQ(position->position, 5) << c.name;
        EXPECT_EQ(position->dash_char, 0u) << c.name;
        ASSERT_EQ(hidden.has_value(), c.footer || c.number) << c.name;
        if (!hidden) continue;
        EXPECT_EQ(hidden->hide_footer, c.footer) << c.name;
        EXPECT_EQ(hidden->hide_page_number, c.number) << c.name;
    }
}

// The characters drawn on a page, in drawing order.
std::string drawn_text(const std::string& svg) {
    std::string out;
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const size_t open = svg.find('>', at), close = svg.find("</text>", at);
        if (open != std::string::npos && close != std::string::npos && open < close)
            out.append(svg, open + 1, close - open - 1);
    }
    return out;
}

// A page number of any shape HWP and Word share, at a page-number position
// or as an automatic number of the footer, goes through our DOCX in the
// section's page number format or the field's own switch, and comes back
// in its shape: drel draws page 2 of the HWPX as the source draws it.
TEST(LibraryDirections, PageNumberFormatsComeBack) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using K = model::ControlKind;
    using F = tressel::doc::NumFmt;
    constexpr int kNone = -1;
    struct Case {
        const char* name;
        int automatic, position;  // HWP number shapes of the footer's automatic number and of a page-number position
        std::vector<std::string> instrs;  // of the DOCX's fields
        F section;
        std::vector<uint8_t> back;           // the shapes that come back, the automatic number's first
        std::vector<std::string> page_two;   // drawn on page 2 of the HWPX, each between hyphens
    };
    const Case cases[] = {
        {"automatic upper Roman", 2, kNone, {"PAGE \\* ROMAN"}, F::Decimal, {2}, {"II"}},
        {"automatic lower Roman", 3, kNone, {"PAGE \\* roman"}, F::Decimal, {3}, {"ii"}},
        {"automatic upper letters", 4, kNone, {"PAGE \\* ALPHABETIC"}, F::Decimal, {4}, {"B"}},
        {"automatic circled digits", 1, kNone, {"PAGE"}, F::DecimalEnclosedCircle, {1}, {"②"}},
        // Shapes past the letters do not reach the HWPX package's number
        // words: not drawn here.
        {"automatic Hangul syllables", 8, kNone, {"PAGE"}, F::Ganada, {8}, {}},
        {"automatic digits", 0, kNone, {"PAGE"}, F::Decimal, {0}, {"2"}},
        {"position lower Roman", kNone, 3, {"PAGE"}, F::LowerRoman, {3}, {"ii"}},
        {"position upper Roman", kNone, 2, {"PAGE"}, F::UpperRoman, {2}, {"II"}},
        {"position lower letters", kNone, 5, {"PAGE \\* alphabetic"}, F::LowerLetter, {5}, {"b"}},
        {"automatic digits beside a lower Roman position", 0, 3, {"PAGE \\* Arabic", "PAGE"}, F::LowerRoman, {0, 3},
         {"2", "ii"}},
        {"automatic upper Roman beside a lower Roman position", 2, 3, {"PAGE \\* ROMAN", "PAGE"}, F::LowerRoman, {2, 3},
         {"II", "ii"}},
    };
    for (const Case& c : cases) {
        model::HeaderFooter foot;
        foot.apply = model::HeaderFooterApply::Both;
        if (c.automatic != kNone) {
            model::AutoNumber an;
            an.number_type = model::NumberType::Page;
            an.format = static_cast<uint8_t>(c.automatic);
            an.number = 1;
            model::HwpParagraph numbered = ParaBuilder().text("-").auto_number(an).text("-").build();
            numbered.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000}};
            foot.paragraphs.push_back(std::move(numbered));
        } else {
            foot.paragraphs.push_back(text_paragraph("foot"));
        }
        ParaBuilder first;
        first.control(make_control<K::Footer>(foot));
        if (c.position != kNone) {
            model::PageNumberPos pos;
            pos.position = 5;  // bottom centre
            pos.format = static_cast<uint8_t>(c.position);
            pos.dash_char = U'-';
            first.control(make_control<K::PageNumberPos>(pos));
        }
        model::HwpParagraph one = first.text("body").build();
        one.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000}};
        model::HwpParagraph two = text_paragraph("body");
        two.break_type = 3;  // a page of its own
        two.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000}};
        model::HwpDocument hwp = small_document();
        model::Section section = section_of({std::move(one), std::move(two)});
        model::PageDef& page = section.section_def.page_def;
        page.width = 59528;
        page.height = 84188;
        page.margin_left = page.margin_right = 8504;
        page.margin_top = 5668;
        page.margin_bottom = page.margin_header = page.margin_footer = 4252;
        hwp.sections.push_back(std::move(section));

        LibraryDirections directions;
        worker::ExportReport report;
        const HeldHwpDocument held(std::move(hwp));
        const auto word = directions.convert_hwp_to_word(held, report);
        ASSERT_TRUE(word) << c.name << ": " << word.error();
        const auto bytes = directions.write_docx(*word, report);
        ASSERT_TRUE(bytes) << c.name;
        // What our DOCX reader reads of the package.
        const auto read = directions.read_docx(*bytes, nullptr);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->final_section.page_num_format, c.section) << c.name;
        std::vector<std::string> instrs;
        const auto trimmed = [](std::string text) {
            while (!text.empty() && text.back() == ' ') text.pop_back();
            while (!text.empty() && text.front() == ' ') text.erase(text.begin());
            return text;
        };
        for (const auto& [id, part] : read->parts)
            for (const auto& block : part.blocks)
                if (const auto* p = std::get_if<tressel::doc::Paragraph>(&block->v))
                    for (const tressel::doc::InlineObject& o : p->objects) {
                        if (const auto* f = std::get_if<tressel::doc::obj::Field>(&o.v)) instrs.push_back(trimmed(f->instr));
                        if (const auto* f = std::get_if<tressel::doc::obj::FieldStart>(&o.v))
                            instrs.push_back(trimmed(f->instr));
                    }
        EXPECT_EQ(instrs, c.instrs) << c.name;

        // Back to HWP: the numbers in their shapes again.
        worker::ExportReport back;
        const auto converted = directions.convert_word_to_hwp(*read, back);
        ASSERT_TRUE(converted) << c.name << ": " << converted.error();
        const model::HwpDocument& d = held_document(**converted);
        std::vector<uint8_t> shapes;
        model::for_each_paragraph_deep(d.sections.at(0).paragraphs, [&](const model::HwpParagraph& p) {
            for (const model::Control& control : p.controls) {
                if (const model::AutoNumber* an = control.auto_number()) shapes.push_back(an->format);
                if (const model::PageNumberPos* pos = control.page_number_pos()) shapes.push_back(pos->format);
            }
        });
        EXPECT_EQ(shapes, c.back) << c.name;
        if (c.page_two.empty()) continue;

        // Drawn from the HWPX the export writes: page 2 shows the numbers
        // in their shapes.
        const auto hwpx = directions.save_hwpx(**converted);
        ASSERT_TRUE(hwpx) << c.name;
        auto core = drel::core::load_document(std::span<const uint8_t>(*hwpx));
        ASSERT_TRUE(core) << c.name;
        ASSERT_EQ(drel::core::page_count(*core), 2u) << c.name;
        const auto svg = drel::core::render_page_svg(*core, 1);
        ASSERT_TRUE(svg) << c.name;
        const std::string drawn = drawn_text(*svg);
        for (const std::string& number : c.page_two)
            EXPECT_NE(drawn.find("-" + number + "-"), std::string::npos) << c.name << ": " << drawn;
    }
}

// HWP changes the columns within a section on the same page; our HWP to
// DOCX conversion says it with a continuous word section in the other
// columns, which comes back as the column definition it was.
TEST(LibraryDirections, ColumnsChangedOnThePageComeBack) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using K = model::ControlKind;
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    two.spacing = 1134;
    model::HwpParagraph first = text_paragraph("one column");
    model::HwpParagraph second = ParaBuilder().control(make_control<K::ColumnDef>(two)).text("two columns").build();
    const auto converted = through_docx({std::move(first), std::move(second)});
    ASSERT_TRUE(converted) << converted.error();
    const model::HwpDocument& d = held_document(**converted);
    ASSERT_EQ(d.sections.size(), 1u);
    const auto& paragraphs = d.sections[0].paragraphs;
    std::vector<uint16_t> columns;
    for (const model::HwpParagraph& p : paragraphs)
        for (const model::Control& c : p.controls)
            if (const model::ColumnDef* def = c.column_def()) columns.push_back(def->column_count);
    EXPECT_EQ(columns, (std::vector<uint16_t>{1, 2}));
    ASSERT_FALSE(paragraphs.empty());
    EXPECT_NE(paragraphs.back().text.find("two columns"), std::string::npos);
}

// A paragraph's line spacing through our DOCX and back sets its lines as
// they were set: a percentage over characters of two sizes (each line at
// its own tallest character's size times the percentage) comes back as
// that percentage, where a least pitch would come back as a minimum that
// the lines of the taller characters do not grow past; a gap below each
// line comes back as that gap.
TEST(LibraryDirections, LineSpacingOfCharactersOfTwoSizesComesBack) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using T = model::LineSpacingType;
    struct Case {
        const char* name;
        T type;
        int32_t value;
        bool two_sizes;
        T back_type;
        int32_t back_value;  // HWPUNIT for a pitch, else percent
    };
    const Case cases[] = {
        {"percentage over two sizes", T::Percent, 160, true, T::Percent, 160},
        {"percentage over one size", T::Percent, 160, false, T::Fixed, 1600},
        {"fixed over two sizes", T::Fixed, 2000, true, T::Fixed, 1000},
        // A gap below each line: the lines of the larger characters are
        // as much taller than those of the smaller ones as the characters.
        {"gap over two sizes", T::SpaceOnly, 800, true, T::SpaceOnly, 400},
        {"gap over one size", T::SpaceOnly, 800, false, T::Fixed, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::CharShape larger = hwp.doc_info.char_shapes.at(0);
        larger.base_size = 1600;
        hwp.doc_info.char_shapes.push_back(larger);
        model::ParaShape& ps = hwp.doc_info.para_shapes.at(0);
        ps.line_spacing_type = c.type;
        ps.line_spacing = c.value;
        ParaBuilder b;
        b.char_shape(0, 0).text("small line ");
        if (c.two_sizes) b.char_shape(11, 1);
        b.text("large line");
        model::HwpParagraph p = b.build();
        // Laid out as HWP lays it out: each line at its own size.
        const int32_t second = c.two_sizes ? 1600 : 1000;
        const auto pitch = [&](int32_t size) {
            return c.type == T::Percent     ? size * c.value / 100
                   : c.type == T::SpaceOnly ? size + c.value / 2
                                            : c.value / 2;
        };
        p.line_segs = {model::LineSeg{.text_start = 0, .vertical_pos = 0, .line_height = 1000, .text_height = 1000,
                                      .line_spacing = pitch(1000) - 1000},
                       model::LineSeg{.text_start = 11, .vertical_pos = pitch(1000), .line_height = second,
                                      .text_height = second, .line_spacing = pitch(second) - second}};
        hwp.sections.push_back(section_of({std::move(p)}));

        const auto converted = through_docx(std::move(hwp));
        ASSERT_TRUE(converted) << converted.error();
        const model::HwpDocument& d = held_document(**converted);
        ASSERT_FALSE(d.sections.empty());
        ASSERT_FALSE(d.sections[0].paragraphs.empty());
        const model::HwpParagraph& q = d.sections[0].paragraphs.front();
        ASSERT_LT(q.para_shape_id, d.doc_info.para_shapes.size());
        const model::ParaShape& shape = d.doc_info.para_shapes[q.para_shape_id];
        EXPECT_EQ(shape.line_spacing_type, c.back_type);
        // The model keeps lengths doubled.
        EXPECT_EQ(shape.line_spacing, c.back_type == T::Percent ? c.back_value : c.back_value * 2);
    }
}

// A percentage over the lines of a paragraph that holds an object set in
// the line, taller than its text: the object's line is as tall as the
// object with the percentage's share of the text's size below it, as every
// other line has. Through our DOCX and back it comes back as that
// percentage (a minimum would set the object's line without the gap); a
// minimum that the object does not pass stays a minimum.
TEST(LibraryDirections, LineSpacingBelowAnObjectSetInTheLineComesBack) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using T = model::LineSpacingType;
    struct Case {
        const char* name;
        T type;
        int32_t value;
        int32_t gap;         // HWPUNIT below each line
        int32_t back_value;  // percent, or HWPUNIT
    };
    const Case cases[] = {
        {"percentage", T::Percent, 160, 600, 160},
        {"between lines", T::SpaceOnly, 1200, 600, 160},  // the same gap below every line
        {"minimum over the object", T::Minimum, 14000, 0, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::ParaShape& ps = hwp.doc_info.para_shapes.at(0);
        ps.line_spacing_type = c.type;
        ps.line_spacing = c.value;
        model::ShapeObject rect{model::RectangleShape{}};
        rect.common().treat_as_char = true;
        rect.common().width = 6000;
        rect.common().height = 6000;
        ParaBuilder b;
        b.text("first line ");
        b.control(make_control<model::ControlKind::Shape>(std::move(rect)));
        b.text(" beside the object, and a line below it");
        model::HwpParagraph p = b.build();
        // Laid out as HWP lays it out: a minimum sets every line at its
        // pitch, the others the text's lines at its size and the object's
        // at its height, each with the gap below.
        const bool minimum = c.type == T::Minimum;
        const int32_t text = minimum ? c.value / 2 : 1000, object = minimum ? c.value / 2 : 6000;
        p.line_segs = {model::LineSeg{.text_start = 0, .vertical_pos = 0, .line_height = text, .text_height = 1000,
                                      .line_spacing = c.gap},
                       model::LineSeg{.text_start = 11, .vertical_pos = text + c.gap, .line_height = object,
                                      .text_height = object, .line_spacing = c.gap},
                       model::LineSeg{.text_start = 40, .vertical_pos = text + object + 2 * c.gap, .line_height = text,
                                      .text_height = 1000, .line_spacing = c.gap}};
        hwp.sections.push_back(section_of({std::move(p)}));

        const auto converted = through_docx(std::move(hwp));
        ASSERT_TRUE(converted) << converted.error();
        const model::HwpDocument& d = held_document(**converted);
        ASSERT_FALSE(d.sections.empty());
        ASSERT_FALSE(d.sections[0].paragraphs.empty());
        const model::HwpParagraph& q = d.sections[0].paragraphs.front();
        ASSERT_LT(q.para_shape_id, d.doc_info.para_shapes.size());
        const model::ParaShape& shape = d.doc_info.para_shapes[q.para_shape_id];
        const T back_type = c.type == T::Minimum ? T::Minimum : T::Percent;
        EXPECT_EQ(shape.line_spacing_type, back_type);
        // The model keeps lengths doubled.
        EXPECT_EQ(shape.line_spacing, back_type == T::Percent ? c.back_value : c.back_value * 2);
    }
}

// A tab stop's leader through our DOCX and back keeps its kind: the
// document model's leader kinds are 0 none, 1 solid, 2 dot and 3 dash
// (the dot and dash that HWPX names "DOT" and "DASH"), which the word
// model says as none, underscore, dot and hyphen.
TEST(LibraryDirections, TabLeadersComeBackOfTheirKind) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    struct Case {
        const char* name;
        uint8_t leader;
        doc::TabLeader word;
    };
    const Case cases[] = {
        {"none", 0, doc::TabLeader::None},
        {"solid", 1, doc::TabLeader::Underscore},
        {"dot", 2, doc::TabLeader::Dot},
        {"dash", 3, doc::TabLeader::Hyphen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::TabDef def;
        def.tabs = {model::TabItem{8000, 1, c.leader}};  // 40 pt, right
        hwp.doc_info.tab_defs.push_back(def);
        hwp.doc_info.para_shapes.at(0).tab_def_id = 0;
        hwp.sections.push_back(section_of({ParaBuilder().text("name\tpage").build()}));

        LibraryDirections directions;
        const HeldHwpDocument held(std::move(hwp));
        worker::ExportReport report;
        const auto word = directions.convert_hwp_to_word(held, report);
        ASSERT_TRUE(word) << word.error();
        std::optional<doc::TabLeader> written;
        for (const doc::BlockRef& b : word->body)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && p->props.tabs && p->props.tabs->size() == 1)
                written = p->props.tabs->front().leader;
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, c.word);

        const auto bytes = directions.write_docx(*word, report);
        ASSERT_TRUE(bytes);
        const auto read = directions.read_docx(*bytes, nullptr);
        ASSERT_TRUE(read);
        worker::ExportReport back;
        const auto converted = directions.convert_word_to_hwp(*read, back);
        ASSERT_TRUE(converted) << converted.error();
        const model::HwpDocument& d = held_document(**converted);
        ASSERT_FALSE(d.sections.empty());
        ASSERT_FALSE(d.sections[0].paragraphs.empty());
        const model::HwpParagraph& q = d.sections[0].paragraphs.front();
        ASSERT_LT(q.para_shape_id, d.doc_info.para_shapes.size());
        const uint16_t tab_def = d.doc_info.para_shapes[q.para_shape_id].tab_def_id;
        ASSERT_LT(tab_def, d.doc_info.tab_defs.size());
        const std::vector<model::TabItem>& items = d.doc_info.tab_defs[tab_def].tabs;
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].position, 8000);
        EXPECT_EQ(items[0].tab_type, 1);
        EXPECT_EQ(items[0].leader, c.leader);
    }
}

// An equation comes back through our DOCX at its own base size, whatever
// the size of the text around it (10 pt): every math run carries it, and
// the run holding the equation is of that size.
TEST(LibraryDirections, EquationsComeBackAtTheirBaseSize) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    const struct {
        uint32_t base;  // HWPUNIT
        uint32_t back;
    } cases[] = {{1100, 1100}, {1000, 1000}, {1250, 1250}, {2400, 2400}, {1075, 1100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        model::HwpDocument hwp = small_document();
        model::Equation eq;
        eq.script = "a over {b+1}";
        eq.font_size = c.base;
        eq.common.treat_as_char = true;
        hwp.sections.push_back(section_of({ParaBuilder()
                                               .text("x ")
                                               .control(make_control<model::ControlKind::Equation>(eq))
                                               .text(" y")
                                               .build()}));
        const auto back = through_docx(std::move(hwp));
        ASSERT_TRUE(back) << back.error();
        const model::HwpDocument& d = held_document(**back);
        const model::Equation* got = nullptr;
        for (const model::Section& s : d.sections)
            for (const model::HwpParagraph& p : s.paragraphs)
                for (const model::Control& k : p.controls)
                    if (!got) got = k.equation();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->font_size, c.back);
        EXPECT_NE(got->script.find("over"), std::string::npos);
    }
}

// A cell's first paragraph, set below its spacing before as the stored
// lines show, comes back through our DOCX with that spacing.
TEST(LibraryDirections, SpacingBeforeACellsFirstParagraphComesBack) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    model::HwpTable t = grid_table(1, 1);
    t.padding = {141, 141, 141, 141};
    model::HwpParagraph first = text_paragraph("first");
    first.para_shape_id = 1;
    first.line_segs = {model::LineSeg{.vertical_pos = 1000, .line_height = 1000, .text_height = 1000,
                                      .line_spacing = 600}};
    t.cells[0].paragraphs = {first};
    model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(std::move(t))).build();
    host.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 3282, .text_height = 3282}};

    drel::model::HwpDocument hwp = small_document();
    model::ParaShape spaced;
    spaced.spacing_before = 2000;  // 10 pt
    hwp.doc_info.para_shapes.push_back(spaced);
    hwp.sections.push_back(section_of({std::move(host)}));
    const auto converted = through_docx(std::move(hwp));
    ASSERT_TRUE(converted) << converted.error();
    const model::HwpDocument& d = held_document(**converted);
    std::vector<int32_t> before;
    ASSERT_FALSE(d.sections.empty());
    for (const model::HwpParagraph& p : d.sections[0].paragraphs)
        for (const model::Control& c : p.controls)
            if (const model::HwpTable* table = c.table())
                for (const model::HwpCell& cell : table->cells)
                    for (const model::HwpParagraph& q : cell.paragraphs)
                        before.push_back(d.doc_info.para_shapes.at(q.para_shape_id).spacing_before);
    EXPECT_EQ(before, std::vector<int32_t>{2000});
}

// A table set in the line of a body paragraph stands after its left outer
// margin; through our DOCX and back it stands there again, its start from
// the column's edge (the host paragraph's left margin, or the table's offset
// from the column, and its own left outer margin) kept.
TEST(LibraryDirections, AnInLineTableOfTheBodyKeepsItsPlaceAcross) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    // The table alone in its paragraph, or on a line of its own after the
    // paragraph's first line of text.
    for (const bool text : {false, true})
    for (const int16_t lead : {int16_t{0}, int16_t{283}, int16_t{850}}) {
        SCOPED_TRACE(::testing::Message() << lead << (text ? " after text" : " alone"));
        model::HwpTable t = grid_table(1, 1);
        t.cells[0].width = 20000;
        t.common.width = 20000;
        t.common.height = 2000;
        t.outer_margin = {lead, 283, 283, 283};
        ParaBuilder built;
        if (text) built.text("before");
        model::HwpParagraph host = built.control(make_control<model::ControlKind::Table>(std::move(t))).build();
        host.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 2566, .text_height = 2566}};
        if (text)
            host.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000, .text_height = 1000},
                              model::LineSeg{.text_start = 6, .vertical_pos = 1600, .line_height = 2566,
                                             .text_height = 2566}};
        const auto converted = through_docx({std::move(host), text_paragraph("after")});
        ASSERT_TRUE(converted) << converted.error();
        const model::HwpDocument& d = held_document(**converted);
        ASSERT_FALSE(d.sections.empty());
        std::vector<int64_t> starts;  // HWPUNIT from the column's start edge
        for (const model::HwpParagraph& p : d.sections[0].paragraphs)
            for (const model::Control& c : p.controls)
                if (const model::HwpTable* table = c.table()) {
                    ASSERT_EQ(table->common.horz_align, model::HorzAlign::Left);
                    const int64_t from =
                        table->common.treat_as_char
                            ? int64_t{d.doc_info.para_shapes.at(p.para_shape_id).margin_left} / 2
                            : int64_t{table->common.horizontal_offset};
                    starts.push_back(from + std::max<int16_t>(table->outer_margin[0], 0));
                }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_NEAR(static_cast<double>(starts[0]), lead, 3.0);  // a DOCX indent is in twips (5 HWPUNIT)
    }
}

// A long paragraph whose words alternate between two formats converts,
// writes and reopens; its runs hold the two formats once each, not a copy
// per run, on both sides of the package.
TEST(LibraryDirections, ALongParagraphOfAlternatingFormatsReopensWithItsFormatsShared) {
    using namespace hwp_to_word::testing;
    drel::model::HwpDocument hwp = small_document();
    drel::model::CharShape larger = hwp.doc_info.char_shapes.at(0);
    larger.base_size = 1200;
    hwp.doc_info.char_shapes.push_back(larger);
    constexpr uint32_t kWords = 20'000;
    ParaBuilder b;
    for (uint32_t i = 0; i < kWords; ++i) b.char_shape(i * 5, i % 2).text("word ");
    std::vector<drel::model::HwpParagraph> paragraphs;
    paragraphs.push_back(b.build());
    hwp.sections.push_back(section_of(std::move(paragraphs)));

    auto distinct = [](const doc::Paragraph& p) {
        std::set<const doc::CharProps*> seen;
        for (const auto& r : p.runs) seen.insert(&r.props.get());
        return seen.size();
    };
    auto longest = [](const doc::WordDocument& w) -> const doc::Paragraph* {
        const doc::Paragraph* found = nullptr;
        for (const auto& block : w.body)
            if (const auto* p = block ? std::get_if<doc::Paragraph>(&block->v) : nullptr)
                if (!found || p->text.size() > found->text.size()) found = p;
        return found;
    };
    LibraryDirections directions;
    const HeldHwpDocument held(std::move(hwp));
    worker::ExportReport report;
    const auto word = directions.convert_hwp_to_word(held, report);
    ASSERT_TRUE(word) << word.error();
    const doc::Paragraph* mapped = longest(*word);
    ASSERT_NE(mapped, nullptr);
    ASSERT_GE(mapped->runs.size(), kWords);
    EXPECT_LE(distinct(*mapped), 4u);
    const auto bytes = directions.write_docx(*word, report);
    ASSERT_TRUE(bytes);
    const auto read = directions.read_docx(*bytes, nullptr);
    ASSERT_TRUE(read);
    const doc::Paragraph* reopened = longest(*read);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->text, mapped->text);
    EXPECT_EQ(reopened->runs.size(), mapped->runs.size());
    EXPECT_LE(distinct(*reopened), 4u);
}

// A document through our DOCX and back in two columns of unequal widths,
// holding a box set top and bottom among its paragraph's lines and another
// set below its paragraph's lines (top and bottom or square, from the
// paragraph, the page or the paper), its text running on over a few pages:
// the mapped document, its lines as drel composed them, counts the pages a
// fresh layout of it without lines has, and so does the package written
// from it and read back with the lines it stores.
TEST(LibraryDirections, ABuiltDocumentInColumnsOfUnequalWidthsCountsThePagesOfAFreshLayout) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using K = model::ControlKind;
    struct Case {
        const char* name;
        model::TextWrap wrap;
        model::VertRelTo from;
    };
    for (const Case& c : {Case{"top and bottom from the paragraph", model::TextWrap::TopAndBottom, model::VertRelTo::Para},
                          Case{"square from the paragraph", model::TextWrap::Square, model::VertRelTo::Para},
                          Case{"top and bottom from the page", model::TextWrap::TopAndBottom, model::VertRelTo::Page},
                          Case{"square from the paper", model::TextWrap::Square, model::VertRelTo::Paper}})
    for (int after = 22; after <= 34; after += 2) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(after) + " paragraphs after the box");
        model::ColumnDef cols;
        cols.column_count = 2;
        cols.same_width = false;
        cols.explicit_widths = true;
        cols.widths = {26000, 15000};
        cols.gaps = {1520, 0};
        model::CommonObjAttr cm;
        cm.text_wrap = c.wrap;
        cm.vert_rel_to = c.from;
        cm.vert_align = model::VertAlign::Top;
        cm.horz_rel_to = model::HorzRelTo::Column;
        cm.horz_align = model::HorzAlign::Right;
        cm.vertical_offset = 25500;
        cm.width = 8000;
        cm.height = 5000;
        model::RectangleShape box;
        box.common = cm;
        std::string words;
        for (int w = 0; w < 18; ++w) words += "가나다라마바사 ";
        std::vector<model::HwpParagraph> paras;
        paras.push_back(ParaBuilder().control(make_control<K::ColumnDef>(cols)).text(words).build());
        model::RectangleShape among;
        among.common = cm;
        among.common.text_wrap = model::TextWrap::TopAndBottom;
        among.common.vert_rel_to = model::VertRelTo::Para;
        among.common.vertical_offset = 1500;
        among.common.horz_align = model::HorzAlign::Left;
        among.common.width = 9000;
        among.common.height = 7000;
        for (int i = 0; i < 3; ++i) paras.push_back(text_paragraph(words));
        paras.push_back(ParaBuilder().control(make_control<K::Shape>(model::ShapeObject{among})).text(words).build());
        for (int i = 0; i < 8; ++i) paras.push_back(text_paragraph(words));
        paras.push_back(ParaBuilder().control(make_control<K::Shape>(model::ShapeObject{box})).text("host").build());
        for (int i = 0; i < after; ++i) paras.push_back(text_paragraph(words));
        model::HwpDocument hwp = small_document();
        hwp.doc_info.para_shapes[0].line_spacing_type = model::LineSpacingType::Percent;
        hwp.doc_info.para_shapes[0].line_spacing = 160;
        model::Section section = section_of(std::move(paras));
        model::PageDef& page = section.section_def.page_def;
        page.width = 59528;
        page.height = 84188;
        page.margin_left = page.margin_right = 8504;
        page.margin_top = page.margin_bottom = 5668;
        hwp.sections.push_back(std::move(section));

        const auto converted = through_docx(std::move(hwp));
        ASSERT_TRUE(converted) << converted.error();
        const worker::HwpDocumentHandle& held = **converted;
        model::HwpDocument bare = held_document(held);
        for (model::Section& s : bare.sections)
            model::for_each_paragraph_deep(s.paragraphs, [](model::HwpParagraph& p) { p.line_segs.clear(); });
        auto fresh = drel::core::load_model(std::move(bare), drel::core::SourceFormat::Hwpx);
        ASSERT_TRUE(fresh);
        const uint64_t pages = drel::core::page_count(*fresh);
        ASSERT_GE(pages, 3u);
        LibraryDirections directions;
        EXPECT_EQ(directions.count_pages(held), pages);
        const auto bytes = directions.save_hwpx(held);
        ASSERT_TRUE(bytes);
        const auto reopened = directions.parse_document(*bytes);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(directions.count_pages(**reopened), pages);
    }
}

// A section whose columns change on its pages (one, two, three, one, two
// through column definitions among its paragraphs, as files mark them)
// through our DOCX and back: each change comes back as a paragraph opening
// other columns below the lines before it, and the mapped document and the
// package written from it, read back with the lines it stores, count the
// pages that package lays out on read without them.
TEST(LibraryDirections, ColumnsChangingWithinASectionAreWrittenWithTheLinesOfTheirColumns) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using K = model::ControlKind;
    const auto columns = [](uint16_t n) {
        model::ColumnDef cols;
        cols.column_count = n;
        cols.same_width = true;
        cols.spacing = n > 1 ? 1134 : 0;
        return cols;
    };
    std::string words;
    for (int w = 0; w < 16; ++w) words += "가나다라마바사 ";
    struct Change {
        size_t at;  // paragraph opening the columns
        uint16_t count;
    };
    for (const std::vector<Change>& changes :
         {std::vector<Change>{{3, 2}, {9, 3}, {18, 1}, {22, 2}}, std::vector<Change>{{2, 3}, {12, 1}},
          std::vector<Change>{{4, 2}}}) {
        SCOPED_TRACE(changes.size());
        std::vector<model::HwpParagraph> paras;
        for (size_t i = 0; i < 40; ++i) {
            const auto change = std::ranges::find(changes, i, &Change::at);
            if (change == changes.end()) {
                paras.push_back(text_paragraph(words));
                continue;
            }
            model::HwpParagraph p =
                ParaBuilder().control(make_control<K::ColumnDef>(columns(change->count))).text(words).build();
            p.break_type = 2;
            p.break_flags = 0x02;
            paras.push_back(std::move(p));
        }
        model::HwpDocument hwp = small_document();
        model::Section section = section_of(std::move(paras));
        model::PageDef& page = section.section_def.page_def;
        page.width = 59528;
        page.height = 84188;
        page.margin_left = page.margin_right = 8504;
        page.margin_top = page.margin_bottom = 5668;
        hwp.sections.push_back(std::move(section));

        const auto converted = through_docx(std::move(hwp));
        ASSERT_TRUE(converted) << converted.error();
        const worker::HwpDocumentHandle& held = **converted;
        const model::HwpDocument& mapped = held_document(held);
        ASSERT_EQ(mapped.sections.size(), 1u);
        size_t opened = 0;
        for (size_t i = 1; i < mapped.sections[0].paragraphs.size(); ++i) {
            const model::HwpParagraph& p = mapped.sections[0].paragraphs[i];
            if (std::ranges::none_of(p.controls, [](const model::Control& c) { return c.column_def() != nullptr; }))
                continue;
            EXPECT_EQ(p.break_type, 2) << i;
            ++opened;
        }
        EXPECT_EQ(opened, changes.size());

        LibraryDirections directions;
        const auto bytes = directions.save_hwpx(held);
        ASSERT_TRUE(bytes);
        const auto reopened = directions.parse_document(*bytes);
        ASSERT_TRUE(reopened);
        model::HwpDocument bare = held_document(**reopened);
        for (model::Section& s : bare.sections)
            model::for_each_paragraph_deep(s.paragraphs, [](model::HwpParagraph& p) { p.line_segs.clear(); });
        auto fresh = drel::core::load_model(std::move(bare), drel::core::SourceFormat::Hwpx);
        ASSERT_TRUE(fresh);
        const uint64_t pages = drel::core::page_count(*fresh);
        ASSERT_GE(pages, 2u);
        EXPECT_EQ(directions.count_pages(held), pages);
        EXPECT_EQ(directions.count_pages(**reopened), pages);
    }
}

// Empty paragraphs through our DOCX and back, among text or beside a box
// set square from a paragraph holding nothing else: each takes the room of
// its line when the pages of the mapped document are counted, as it does in
// the package written from it, read back with the lines it stores or
// without them.
TEST(LibraryDirections, EmptyParagraphsOfABuiltDocumentTakeTheirRoomWhenItsPagesAreCounted) {
    namespace model = drel::model;
    using namespace hwp_to_word::testing;
    using K = model::ControlKind;
    std::string words;
    for (int w = 0; w < 12; ++w) words += "가나다라마바사 ";
    for (const bool beside_box : {false, true}) {
        SCOPED_TRACE(beside_box ? "beside a square box" : "among text");
        std::vector<model::HwpParagraph> paras;
        for (int round = 0; round < 6; ++round) {
            paras.push_back(text_paragraph(words));
            if (beside_box) {
                model::RectangleShape box;
                box.common.text_wrap = model::TextWrap::Square;
                box.common.vert_rel_to = model::VertRelTo::Para;
                box.common.horz_rel_to = model::HorzRelTo::Column;
                box.common.width = 7000;
                box.common.height = 6000;
                paras.push_back(ParaBuilder().control(make_control<K::Shape>(model::ShapeObject{box})).build());
            }
            for (int k = 0; k < 8; ++k) paras.push_back(ParaBuilder().build());
        }
        model::HwpDocument hwp = small_document();
        model::Section section = section_of(std::move(paras));
        model::PageDef& page = section.section_def.page_def;
        page.width = 59528;
        page.height = 84188;
        page.margin_left = page.margin_right = 8504;
        page.margin_top = page.margin_bottom = 5668;
        hwp.sections.push_back(std::move(section));

        const auto converted = through_docx(std::move(hwp));
        ASSERT_TRUE(converted) << converted.error();
        const worker::HwpDocumentHandle& held = **converted;
        LibraryDirections directions;
        const auto bytes = directions.save_hwpx(held);
        ASSERT_TRUE(bytes);
        const auto reopened = directions.parse_document(*bytes);
        ASSERT_TRUE(reopened);
        model::HwpDocument bare = held_document(**reopened);
        for (model::Section& s : bare.sections)
            model::for_each_paragraph_deep(s.paragraphs, [](model::HwpParagraph& p) {
                p.line_segs.assign(1, model::LineSeg{.tag = 0x60000});
            });
        auto fresh = drel::core::load_model(std::move(bare), drel::core::SourceFormat::Hwpx);
        ASSERT_TRUE(fresh);
        const uint64_t pages = drel::core::page_count(*fresh);
        ASSERT_GE(pages, 2u);
        EXPECT_EQ(directions.count_pages(held), pages);
        EXPECT_EQ(directions.count_pages(**reopened), pages);
    }
}

}  // namespace
}  // namespace mirn::directions
