// Whole documents through our DOCX writer and reader, the conversion, the
// HWPX writer and our HWPX reader: notes, many equal paragraphs, the same
// document converted twice, and drawings (pictures sharing one image,
// shapes and a group).

#include <gtest/gtest.h>

#include <set>

#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "document_core/document_loading.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/borders.h"
#include "word/docx/support/minimal_docx.h"

namespace mirn::word_to_hwp {
namespace {

using testing::document_with_notes;
using testing::text_paragraph;

// U+FFFC, the object replacement character, as its three UTF-8 bytes. In a paragraph's text one
// mark holds the place of one entry of `objects`, and byte lengths such as a run's must count it
// as three.
const std::string kObjectMark = "\xEF\xBF\xBC";

// Writes the model to DOCX bytes and reads them back, so a conversion after it starts from what
// our reader yields, not from the model a test filled in by hand. The two can differ: one field
// object goes in and two come back.
doc::WordDocument reread(const doc::WordDocument& word) {
    const auto bytes = tressel::docx::write_docx(word);
    EXPECT_TRUE(bytes);
    auto read = tressel::docx::read_docx(*bytes);
    EXPECT_TRUE(read) << (read ? "" : tressel::docx::fmt_docx_error(read.error()));
    return std::move(*read);
}

// An empty `failure` means the conversion went through. After a refusal `hwp` and `hwpx` keep
// their defaults, so a test looks at `failure` before it reads them.
struct Converted {
    std::string failure;
    model::HwpDocument hwp;
    worker::ExportReport report;
    std::vector<uint8_t> hwpx;
};
Converted convert(const doc::WordDocument& word) {
    Converted out;
    // The report is filled in place inside `out`, not returned with the model, so it is still
    // there after a refusal; the protection test reads its items that way.
    auto got = convert_word_to_hwp(word, out.report);
    if (!got) {
        out.failure = got.error();
        return out;
    }
    out.hwp = std::move(*got);
    const auto written = drel::serializer::hwpx::serialize_hwpx(out.hwp);
    EXPECT_TRUE(written);
    // A failed write is recorded by the expectation above but does not end the test; `hwpx` then
    // stays empty.
    if (written) out.hwpx = written->bytes;
    return out;
}

// Returns the first control of that kind in paragraph order, or null when there is none. The
// pointer leads into the paragraph's own list, so the paragraph must outlive it and its controls
// must not change meanwhile.
const model::Control* find_control(const model::HwpParagraph& p, model::ControlKind kind) {
    for (const auto& c : p.controls)
        if (c.kind() == kind) return &c;
    return nullptr;
}

TEST(WordDocuments, FootnoteAndEndnoteWrittenByOurDocxWriter) {
    const doc::WordDocument word = reread(document_with_notes());
    const Converted got = convert(word);
    ASSERT_EQ(got.failure, "");
    ASSERT_EQ(got.hwp.sections.size(), 1u);
    const model::HwpParagraph& body = got.hwp.sections[0].paragraphs.at(0);
    size_t footnotes = 0, endnotes = 0;
    for (const auto& c : body.controls) {
        // Each comparison adds 0 or 1, so the two sums count the controls by kind. Exactly one of
        // each shows that no note was lost, doubled or turned into the other kind.
        footnotes += c.kind() == model::ControlKind::Footnote;
        endnotes += c.kind() == model::ControlKind::Endnote;
    }
    EXPECT_EQ(footnotes, 1u);
    EXPECT_EQ(endnotes, 1u);
    for (const auto kind : {model::ControlKind::Footnote, model::ControlKind::Endnote}) {
        const model::Note* note = find_control(body, kind)->note();
        ASSERT_EQ(note->paragraphs.size(), 1u);
        const model::HwpParagraph& p = note->paragraphs[0];
        EXPECT_TRUE(p.controls.empty());  // no mark of its own
        EXPECT_EQ(p.text, kind == model::ControlKind::Footnote ? "Footnote text" : "Endnote text");
        // The first character stands at offset 0, so nothing takes up a position ahead of the
        // note's text.
        EXPECT_EQ(p.char_offsets.front(), 0u);
        // Both kinds expect 1: the endnote does not go on from the footnote's number, as it would
        // with a shared counter.
        EXPECT_EQ(note->number, 1);
    }

    // Through the HWPX writer and our reader.
    const auto reopened = drel::parser::parse_document(got.hwpx);
    // A fatal check, because the lines below dereference the result.
    ASSERT_TRUE(reopened);
    const model::HwpParagraph& back = reopened->sections.at(0).paragraphs.at(0);
    const model::Control* footnote = find_control(back, model::ControlKind::Footnote);
    ASSERT_NE(footnote, nullptr);
    ASSERT_NE(find_control(back, model::ControlKind::Endnote), nullptr);
    EXPECT_EQ(footnote->note()->paragraphs.at(0).text, "Footnote text");
    // Compared with the converted paragraph, not with a literal, so this tests that writing and
    // reading HWPX leave the body text as it was, whatever the conversion put in it.
    EXPECT_EQ(back.text, body.text);
}

// Page numbers reach the DOCX as page fields, which our DOCX writer writes
// as a field begin, instruction, result and end; read back they are a field
// start, the result and a field end, and come back as page numbers. Other
// fields, and page fields whose result is no page number, stay refused.
TEST(WordDocuments, PageFieldsWrittenByOurDocxWriterComeBack) {
    // Builds a document with the field after the text "- " and a plain paragraph behind it, then
    // sends it through DOCX, so the conversion meets the field in the form our reader gives it.
    const auto with_field = [](std::string instr, std::string result) {
        doc::WordDocument word = doc::new_word_document();
        doc::obj::Field f;
        f.instr = std::move(instr);
        f.result = std::move(result);
        word.body = {doc::make_block(testing::object_paragraph({{f}}, "- ")),
                     doc::make_block(text_paragraph("after"))};
        return reread(word);
    };
    const doc::WordDocument word = with_field("PAGE", "12");
    const auto& objects = std::get<doc::Paragraph>(word.body[0]->v).objects;
    ASSERT_EQ(objects.size(), 2u);  // the field as our reader gives it back
    EXPECT_TRUE(std::holds_alternative<doc::obj::FieldStart>(objects[0].v));
    const Converted got = convert(word);
    ASSERT_EQ(got.failure, "");
    const model::HwpParagraph& p = got.hwp.sections.at(0).paragraphs.at(0);
    const model::Control* number = find_control(p, model::ControlKind::AutoNumber);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->auto_number()->number_type, model::NumberType::Page);
    // The number is taken from the field's stored result, the text "12", and ends up in the
    // control as a value.
    EXPECT_EQ(number->auto_number()->number, 12u);
    // The digits of the result are gone from the text: it holds the prefix "- " and one more
    // space, while 12 lives in the control. Leaving the digits in as well would show the number
    // twice.
    EXPECT_EQ(p.text, "-  ");
    // Source and output must count the same characters even though the result text became a
    // control.
    EXPECT_EQ(got.report.source.textCharacters, got.report.output.textCharacters);

    // Each pair breaks one condition only: NUMPAGES has a numeric result but is another field, and
    // PAGE has the right instruction but a result that is not in digits.
    for (const auto& [instr, result] : {std::pair{"NUMPAGES", "3"}, std::pair{"PAGE", "iv"}})
        EXPECT_EQ(convert(with_field(instr, result)).failure, "EXPORT_MAPPER_GAP:FIELD_SEMANTICS_MAPPING") << instr;
}

TEST(WordDocuments, EqualParagraphsShareCharShapesButNotBorderFills) {
    doc::WordDocument word = doc::new_word_document();
    // Cleared so that the paragraph counts below are exact, whatever a new document starts with.
    word.body.clear();
    // One block is built and its reference pushed again and again, so the paragraphs are equal in
    // every property and any difference in the output comes from the conversion.
    const doc::BlockRef paragraph = doc::make_block(text_paragraph("same"));
    for (int i = 0; i < 1'000; ++i) word.body.push_back(paragraph);
    const Converted got = convert(word);
    ASSERT_EQ(got.failure, "");
    EXPECT_EQ(got.hwp.sections.at(0).paragraphs.size(), 1'000u);
    EXPECT_EQ(got.report.output.paragraphs, 1'000u);
    // Each paragraph's para shape names a border fill of its own.
    EXPECT_GE(got.hwp.doc_info.border_fills.size(), 1'000u);
    // At least, not exactly, because the table may hold shapes beyond those of the body
    // paragraphs.
    EXPECT_GE(got.hwp.doc_info.para_shapes.size(), 1'000u);
    // Follows each paragraph to its para shape and on to the border fill id. A set drops repeats,
    // so 1,000 entries for 1,000 paragraphs means that no two of them share a fill.
    std::set<uint16_t> fills;
    for (const auto& p : got.hwp.sections.at(0).paragraphs)
        fills.insert(got.hwp.doc_info.para_shapes.at(p.para_shape_id).border_fill_id);
    EXPECT_EQ(fills.size(), 1'000u);
}

TEST(WordDocuments, MoreParagraphsThanBorderFillIdsAreRefused) {
    doc::WordDocument word = doc::new_word_document();
    word.body.clear();
    const doc::BlockRef paragraph = doc::make_block(text_paragraph("same"));
    // With one border fill per paragraph, 70,000 paragraphs need more ids than 16 bits can number
    // (65,535 at most). The conversion has to stop with an error, since ids that wrapped round
    // would point paragraphs at the wrong fills.
    for (int i = 0; i < 70'000; ++i) word.body.push_back(paragraph);
    EXPECT_EQ(convert(word).failure, "RESOURCE_LIMIT");
}

TEST(WordDocuments, ConvertedTwiceGivesTheSameBytes) {
    // Only the notes go through DOCX here. The table is added to the model afterwards, and so
    // reaches the conversion just as it is built below.
    doc::WordDocument word = reread(document_with_notes());
    doc::Table table;
    table.grid = {100.0f, 50.0f};
    doc::Row row;
    for (int i = 0; i < 2; ++i) {
        doc::Cell cell;
        cell.blocks = {doc::make_block(text_paragraph("cell"))};
        row.cells.push_back(std::move(cell));
    }
    // The row is copied, which gives two rows of two cells, the four cells counted at the end.
    table.rows = {row, row};
    word.body.push_back(doc::make_block(std::move(table)));
    word.body.push_back(doc::make_block(text_paragraph("after")));
    const Converted first = convert(word);
    // Both runs read the same unchanged input, so a counter kept between calls, a random id or an
    // unstable order of iteration would show up as differing bytes.
    const Converted second = convert(word);
    ASSERT_EQ(first.failure, "");
    EXPECT_FALSE(first.hwpx.empty());
    EXPECT_EQ(first.hwpx, second.hwpx);
    const auto problems = drel::serializer::hwpx::check_hwpx_package(first.hwpx, first.hwp);
    // The message is evaluated only when the check fails, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const auto reopened = drel::parser::parse_document(first.hwpx);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->sections.at(0).paragraphs.size(), first.hwp.sections.at(0).paragraphs.size());
    // The notes paragraph comes first and the table was pushed right after it, so its control sits
    // in paragraph 1.
    const model::HwpTable* t = reopened->sections[0].paragraphs[1].controls[0].table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cells.size(), 4u);
    // HWP units are a hundredth of a point: the second grid column of 50 pt gives 5000.
    EXPECT_EQ(t->cells[1].width, 5000u);
}

// A word table longer than a page goes on over the page foot, whether its
// rows may split or not: drel lays the converted document out on two pages
// (a table set as a character moves whole to the second page, is cut at its
// foot and leaves a third).
TEST(WordDocuments, ATableLongerThanAPageGoesOnToTheNextPage) {
    for (const bool cant_split : {false, true}) {
        doc::WordDocument word = doc::new_word_document();
        // Put in front of whatever a new document holds. The table later goes in at position 1,
        // right behind this paragraph, and the document's own content follows it.
        word.body.insert(word.body.begin(), doc::make_block(text_paragraph("before")));
        doc::Table table;
        table.grid = {100.0f, 100.0f};
        // 60 rows of at least 20 pt come to 1200 pt or more, too much for one page, so the table
        // has to break.
        for (int i = 0; i < 60; ++i) {
            doc::Row row;
            row.props.height = 20.0f;
            row.props.height_rule = doc::HeightRule::AtLeast;
            row.props.cant_split = cant_split;
            for (int j = 0; j < 2; ++j) {
                doc::Cell cell;
                cell.blocks = {doc::make_block(text_paragraph("row " + std::to_string(i)))};
                row.cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(row));
        }
        word.body.insert(word.body.begin() + 1, doc::make_block(std::move(table)));
        const Converted got = convert(word);
        ASSERT_EQ(got.failure, "") << cant_split;
        // The converted model is loaded directly, not from the HWPX bytes, so the page count tests
        // the conversion and the layout without the HWPX writer and reader in between.
        auto core = drel::core::load_model(got.hwp, drel::core::SourceFormat::Hwpx);
        ASSERT_TRUE(core) << cant_split;
        EXPECT_EQ(drel::core::page_count(*core), 2u) << cant_split;
    }
}

// Our HWP to DOCX conversion ends a word section where HWP changes the
// columns on the same page, the next going on continuously in the other
// columns with the properties of the one before. That goes back as one
// section whose paragraph the new columns begin with holds their column
// definition; a continuous section that differs in more stays refused.
TEST(WordDocuments, AContinuousSectionInOtherColumnsGoesOnInTheSectionBefore) {
    // `change` is applied to the last section once it is continuous and has two columns, so each
    // case states only how it departs from that. `sections` is not looked at when a failure is
    // expected, hence the zeros.
    struct Case {
        const char* what;
        void (*change)(doc::SectionProps&);
        std::string failure;  // empty when it maps
        size_t sections;
    };
    const std::vector<Case> cases = {
        {"other columns", [](doc::SectionProps&) {}, "", 1},
        {"on a new page", [](doc::SectionProps& p) { p.start = doc::SectionStart::NextPage; }, "", 2},
        {"other margins too", [](doc::SectionProps& p) { p.margin_left += 10; },
         "EXPORT_MAPPER_GAP:SECTION_START_MAPPING", 0},
        {"a first page of its own", [](doc::SectionProps& p) { p.title_page = true; },
         "EXPORT_MAPPER_GAP:SECTION_START_MAPPING", 0},
        {"a page number start", [](doc::SectionProps& p) { p.page_num_start = 3; },
         "EXPORT_MAPPER_GAP:SECTION_START_MAPPING", 0},
    };
    for (const Case& c : cases) {
        doc::WordDocument word = doc::new_word_document();
        word.body.clear();
        for (const char* t : {"one column", "two columns"}) word.body.push_back(doc::make_block(text_paragraph(t)));
        // The first paragraph closes the first section with a copy of the final section's
        // properties. The copy has to be taken before the lines below alter the final section;
        // otherwise both sections would get the new start and columns and there would be no change
        // to convert.
        std::get<doc::Paragraph>(doc::make_unique_block(word.body[0]).v).section = word.final_section;
        word.final_section.start = doc::SectionStart::Continuous;
        word.final_section.columns.count = 2;
        // Runs last so that a case can override what was just set, as "on a new page" does with
        // the start.
        c.change(word.final_section);
        const Converted got = convert(reread(word));
        EXPECT_EQ(got.failure, c.failure) << c.what;
        if (!c.failure.empty()) continue;
        ASSERT_EQ(got.hwp.sections.size(), c.sections) << c.what;
        // The last paragraph of the last section is the two-column one either way: second
        // paragraph of the single section, or the only one of the second section.
        const model::HwpParagraph& second = got.hwp.sections.back().paragraphs.back();
        const model::Control* columns = find_control(second, model::ControlKind::ColumnDef);
        ASSERT_TRUE(columns) << c.what;
        EXPECT_EQ(columns->column_def()->column_count, 2) << c.what;
        EXPECT_EQ(second.text.find("two columns") != std::string::npos, true) << c.what;
        const model::HwpParagraph& first = got.hwp.sections.front().paragraphs.front();
        // The opening paragraph has a column definition of its own with one column, so the
        // definition further on changes the layout there and not from the top of the section.
        EXPECT_EQ(find_control(first, model::ControlKind::ColumnDef)->column_def()->column_count, 1) << c.what;
    }
}

// A list paragraph whose numbering names only its level, its list coming
// from its paragraph style, converts as an item of that list at that level.
TEST(WordDocuments, ListLevelWithoutItsListFromTheStyle) {
    namespace t = tressel::docx::testing;
    t::MinimalDocx m;
    // The paragraph gives `w:ilvl` 1 and no `w:numId`. The list is found through the style: `Item`
    // names `numId` 1, that points to abstract numbering 0, and its level 1 applies.
    m.body = R"(<w:p><w:pPr><w:pStyle w:val="Item"/><w:numPr><w:ilvl w:val="1"/></w:numPr></w:pPr>)"
             R"(<w:r><w:t>second level</w:t></w:r></w:p>)";
    const std::string styles =
        t::minimal_root("w:styles") +
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Item"><w:name w:val="List Item"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style></w:styles>)";
    // Defines levels 0 and 1, with the texts "%1." and "%2.", so the level the paragraph asks for
    // does exist in the list.
    std::string numbering = t::minimal_root("w:numbering") + R"(<w:abstractNum w:abstractNumId="0">)";
    for (int level = 0; level < 2; ++level)
        numbering += "<w:lvl w:ilvl=\"" + std::to_string(level) +
                     "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%" +
                     std::to_string(level + 1) + ".\"/></w:lvl>";
    numbering += R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";
    const std::string kinds = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Each extra part is entered three times: its bytes here, its content type in the overrides
    // and its relationship below. The names have to agree; relationship targets are relative to
    // the `word` folder, the other two are full part names.
    m.parts = {{"word/styles.xml", {styles.begin(), styles.end()}}, {"word/numbering.xml", {numbering.begin(), numbering.end()}}};
    m.overrides = {{"word/styles.xml", kinds + "styles+xml"}, {"word/numbering.xml", kinds + "numbering+xml"}};
    m.relationships = {{"rIdS", rels + "styles", "styles.xml"}, {"rIdN", rels + "numbering", "numbering.xml"}};
    const auto word = tressel::docx::read_docx(t::build_minimal_docx(m));
    ASSERT_TRUE(word) << tressel::docx::fmt_docx_error(word.error());
    const Converted got = convert(*word);
    ASSERT_EQ(got.failure, "");
    const model::HwpParagraph& item = got.hwp.sections.at(0).paragraphs.at(0);
    EXPECT_EQ(item.text, "second level");
    const model::ParaShape& shape = got.hwp.doc_info.para_shapes.at(item.para_shape_id);
    EXPECT_EQ(shape.head_type, model::HeadType::Number);
    // Levels count from 0 on both sides, so `w:ilvl` 1 stays 1 and means the second level.
    EXPECT_EQ(shape.level, 1);
    // Checks only that the shape refers to a list; which id the conversion gives it is left open.
    EXPECT_NE(shape.num_id, 0);
}

// A protected document written and read again by our DOCX library keeps its
// protection, which HWP has no form for: the conversion refuses it as a
// document setting before any mapping.
TEST(WordDocuments, ProtectionWrittenByOurDocxWriterRefusesAsASetting) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The three fields are set on the source, expected unchanged after the DOCX round trip, and
    // must then lead to the same refusal, whichever of them carries the protection.
    struct Case {
        const char* name;
        std::optional<std::string> edit;
        bool formatting;
        Pairs hashes;
    };
    const Case cases[] = {
        {"read-only", "readOnly", false, {}},
        {"formatting only", "none", true, {}},
        {"comments with a password", "comments", false,
         {{"w:algorithmName", "SHA-512"}, {"w:hashValue", "aGFzaA=="}, {"w:saltValue", "c2FsdA=="}, {"w:spinCount", "100000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument source = doc::new_word_document();
        source.body = {doc::make_block(text_paragraph("Protected"))};
        source.settings.protection_edit = c.edit;
        source.settings.protection_formatting = c.formatting;
        source.settings.protection_attributes = c.hashes;
        const doc::WordDocument word = reread(source);
        // These three checks come before the conversion, so that a refusal can be put down to a
        // protection that really survived the writing and reading.
        EXPECT_EQ(word.settings.protection_edit, c.edit);
        EXPECT_EQ(word.settings.protection_formatting, c.formatting);
        EXPECT_EQ(word.settings.protection_attributes, c.hashes);
        const Converted got = convert(word);
        EXPECT_EQ(got.failure, "EXPORT_MAPPER_GAP:DOCUMENT_SETTING_MAPPING");
        // The whole list is compared: one blocked item for the settings and nothing else, which
        // shows that no other gap was reported before the conversion gave up.
        EXPECT_EQ(got.report.items,
                  (std::vector<worker::ReportItem>{{"document", "settings", "blocked", "DOCUMENT_SETTING_MAPPING"}}));
    }
    // A protection that is not enforced stays in the kept settings part,
    // which the conversion refuses rather than dropping it.
    doc::WordDocument source = doc::new_word_document();
    source.body = {doc::make_block(text_paragraph("Unenforced"))};
    const std::string kept =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"0\" w:hashValue=\"aGFzaA==\"/></w:settings>";
    // The protection settings of the model stay unset; the protection exists only in these raw
    // bytes, stored as side data under the key for the kept settings part.
    source.side_data["tressel:settings.orig"] = std::make_shared<const std::vector<uint8_t>>(kept.begin(), kept.end());
    const doc::WordDocument word = reread(source);
    // With enforcement 0 the reader reports no protection, so the refusal below cannot come from
    // the setting tested above. The different gap code confirms that.
    EXPECT_FALSE(word.settings.protection_edit);
    const Converted got = convert(word);
    EXPECT_EQ(got.failure, "EXPORT_MAPPER_GAP:SOURCE_SETTING_CACHE_MAPPING");
}

// A tiny PNG (1 × 1, grey).
std::vector<uint8_t> tiny_png() {
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B,
            0x55, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x68, 0x00, 0x00, 0x00,
            0x82, 0x00, 0x81, 0x4C, 0x17, 0xD7, 0xDF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
            0x42, 0x60, 0x82};
}

TEST(WordDocuments, DrawingsWrittenByOurDocxWriter) {
    doc::WordDocument word = doc::new_word_document();
    // Media are keyed by part name. The pictures below carry only that name, so the three of them
    // refer to one stored image.
    word.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(tiny_png());
    doc::obj::Image picture;
    picture.media = "word/media/image1.png";
    picture.w = 72;
    picture.h = 36;
    // Copied while `picture` has no wrap settings, so the original remains the inline picture and
    // only the copy floats.
    doc::obj::Image floating = picture;
    floating.float_.wrap = doc::WrapKind::Square;
    floating.float_.h_rel = doc::RelativeFrom::Margin;
    floating.float_.v_rel = doc::RelativeFrom::Paragraph;
    floating.float_.x = 10;
    floating.float_.y = 20;
    doc::obj::Shape rect;
    rect.kind = doc::ShapeKind::Rectangle;
    rect.w = 100;
    rect.h = 50;
    rect.fill = doc::SolidFill{doc::Rgb{0x20, 0x40, 0x80}, 0.0f};
    rect.stroke = doc::Rgb{0, 0, 0};
    rect.stroke_width = 1;
    rect.float_ = floating.float_;
    doc::obj::Group group;
    group.w = 100;
    group.h = 100;
    // The children are laid out in a space of 200 by 200 that is drawn at 100 by 100, so they
    // appear at half their size.
    group.ch_w = 200;
    group.ch_h = 200;
    group.float_ = floating.float_;
    doc::obj::Shape ellipse = rect;
    ellipse.kind = doc::ShapeKind::Ellipse;
    // Clears the floating position copied from the rectangle; a child is placed by its coordinates
    // in the group, given first in each `children` entry.
    ellipse.float_ = {};
    group.children.push_back({0, 0, doc::InlineObject{ellipse}});
    group.children.push_back({100, 100, doc::InlineObject{picture}});
    doc::Paragraph p;
    // Gives "x" and a mark four times over, one mark for each of the four objects. They are
    // matched in order, so marks and `objects` have to agree in number and sequence.
    for (int i = 0; i < 4; ++i) p.text += "x" + kObjectMark;
    // The run has to cover the whole text and is measured in bytes: four times one letter and a
    // three-byte mark, 16 in all. It is therefore made only after the text is complete.
    p.runs.push_back(doc::Run{p.text.size(), doc::CharProps{}});
    p.objects = {{picture}, {floating}, {rect}, {group}};
    word.body = {doc::make_block(std::move(p))};

    const doc::WordDocument reread_word = reread(word);
    const Converted got = convert(reread_word);
    ASSERT_EQ(got.failure, "");
    ASSERT_EQ(got.hwp.bin_data_contents.size(), 1u);  // three pictures, one image
    EXPECT_EQ(got.hwp.doc_info.bin_data_list.size(), 1u);
    // The inline picture, the floating one and the one inside the group.
    EXPECT_EQ(got.report.output.pictures, 3u);
    // The rectangle, the group itself and the ellipse in it: the report counts a group and its
    // children separately.
    EXPECT_EQ(got.report.output.shapes, 3u);
    const auto problems = drel::serializer::hwpx::check_hwpx_package(got.hwpx, got.hwp);
    EXPECT_TRUE(problems.empty()) << problems.front();

    const auto reopened = drel::parser::parse_document(got.hwpx);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->bin_data_contents.size(), 1u);
    EXPECT_EQ(*reopened->bin_data_contents[0].bin_data_shared_bytes(), tiny_png());
    const model::HwpParagraph& back = reopened->sections.at(0).paragraphs.at(0);
    // Collects only drawings, since the paragraph may hold other controls. The group counts as one
    // shape here and its children are not listed beside it, which leaves four entries, in the
    // order of the source objects.
    std::vector<model::ControlKind> kinds;
    for (const auto& c : back.controls)
        if (c.kind() == model::ControlKind::Picture || c.kind() == model::ControlKind::Shape) kinds.push_back(c.kind());
    ASSERT_EQ(kinds, (std::vector<model::ControlKind>{model::ControlKind::Picture, model::ControlKind::Picture,
                                                      model::ControlKind::Shape, model::ControlKind::Shape}));
    const model::Picture* first = find_control(back, model::ControlKind::Picture)->picture();
    EXPECT_TRUE(first->common.treat_as_char);
    EXPECT_EQ(first->common.width, 7200u);
    // Compared with the id of the stored image, not with a fixed number, because the link between
    // the two is what matters.
    EXPECT_EQ(first->bin_data_id, reopened->bin_data_contents[0].bin_data_id);
    // The first shape control is the rectangle, as it stands before the group in the paragraph.
    const model::ShapeObject* shape = find_control(back, model::ControlKind::Shape)->shape();
    const auto* r = shape->get_if<model::RectangleShape>();
    ASSERT_NE(r, nullptr);
    // The wrapped rectangle's 1 pt line: the office suite keeps text off
    // 0.56 pt past its shape on each side, and that is HWP's box.
    EXPECT_EQ(r->common.horizontal_offset, 1000 - 56);
    // The 56 units are added on both sides: 100 pt becomes 10,112 units, and the height of 50 pt
    // becomes 5,112.
    EXPECT_EQ(r->common.width, 10000u + 112u);
    EXPECT_EQ(r->common.height, 5000u + 112u);
    // Word's margin corresponds to HWP's `Page`, the area inside the margins, as opposed to the
    // whole sheet of paper.
    EXPECT_EQ(r->common.horz_rel_to, model::HorzRelTo::Page);
    EXPECT_EQ(r->drawing.fill.fill_type, model::FillType::Solid);
    EXPECT_EQ(r->drawing.fill.alpha, 0u);  // opaque
    // HWP colours hold blue in the high byte and red in the low one, so the fill 20, 40, 80 (hex)
    // reads 0x804020.
    EXPECT_EQ(r->drawing.fill.solid->background_color, 0x804020u);
    const model::ShapeObject* container = nullptr;
    // Searched by shape type because `find_control` would stop at the rectangle. `shape()` is
    // tested first, as it gives null for controls that are no shape.
    for (const auto& c : back.controls)
        if (c.shape() && c.shape()->get_if<model::GroupShape>()) container = c.shape();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->get_if<model::GroupShape>()->children.size(), 2u);
    // The picture was added after the ellipse, so this also checks that the children keep their
    // order.
    EXPECT_EQ(container->get_if<model::GroupShape>()->children[1].kind(), model::ShapeKind::Picture);
}

// The page background our HWP -> DOCX conversion writes (a colour, or a
// picture stretched over the page or tiled) comes back as every section's
// page border fill over the paper, with that colour as its solid fill or
// the picture as its image fill. A colour beside a picture is refused: an
// HWPX fill holds one of them.
TEST(WordDocuments, PageBackgroundWrittenByOurDocxWriterComesBackAsThePageBorderFill) {
    // A case with both a colour and a fill type is the one expected to be refused; `mode` is
    // compared only where there is a picture.
    struct Case {
        const char* name;
        std::optional<doc::Rgb> colour;
        std::string fill_type;  // empty: no picture
        model::ImageFillMode mode = model::ImageFillMode::TileAll;
    };
    const Case cases[] = {
        {"colour", doc::Rgb{0xFF, 0xF0, 0xE0}, "", {}},
        {"stretched picture", std::nullopt, "frame", model::ImageFillMode::FitToSize},
        {"tiled picture", std::nullopt, "tile", model::ImageFillMode::TileAll},
        {"colour and picture", doc::Rgb{0x10, 0x20, 0x30}, "frame", model::ImageFillMode::FitToSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument source = doc::new_word_document();
        doc::SectionProps first = source.final_section;
        doc::Paragraph closing = text_paragraph("First section");
        // A second section is needed because the background is one setting for the whole document,
        // while HWP keeps a page border fill per section; with a single section a fill missing
        // from the others would go unseen.
        closing.section = first;
        source.body = {doc::make_block(std::move(closing)), doc::make_block(text_paragraph("Second section"))};
        source.settings.background_color = c.colour;
        if (!c.fill_type.empty()) {
            source.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(tiny_png());
            source.settings.background_picture = doc::BackgroundPicture{"word/media/image1.png", c.fill_type, ""};
        }
        const doc::WordDocument word = reread(source);
        // The test does not set this flag itself; it has to hold after the round trip for a colour
        // as well as for a picture.
        EXPECT_TRUE(word.settings.display_background_shape);
        const Converted got = convert(word);
        if (c.colour && !c.fill_type.empty()) {
            EXPECT_EQ(got.failure, "EXPORT_MAPPER_GAP:DOCUMENT_SETTING_MAPPING");
            continue;
        }
        ASSERT_EQ(got.failure, "");
        const auto problems = drel::serializer::hwpx::check_hwpx_package(got.hwpx, got.hwp);
        EXPECT_TRUE(problems.empty()) << problems.front();
        const auto reopened = drel::parser::parse_document(got.hwpx);
        ASSERT_TRUE(reopened);
        // The same checks run on the converted model and on the one read back from HWPX, so a
        // failure in the second alone points to the writer or the reader.
        for (const model::HwpDocument* hwp : {&got.hwp, &*reopened}) {
            ASSERT_EQ(hwp->sections.size(), 2u);
            for (const model::Section& section : hwp->sections) {
                const model::PageBorderFill& page = section.section_def.page_border_fill;
                // Bits 3 and 4 of `attr` select the area that is filled.
                EXPECT_EQ((page.attr >> 3) & 3u, 0u);  // the paper, not the body alone
                // Border fill ids count from 1, so the list is indexed with the id less one. Both
                // bounds are checked first, because an id of 0 would wrap round to a huge index.
                ASSERT_GE(page.border_fill_id, 1u);
                ASSERT_LE(page.border_fill_id, hwp->doc_info.border_fills.size());
                const model::BorderFill& bf = hwp->doc_info.border_fills[page.border_fill_id - 1];
                for (const model::BorderLine& line : bf.borders) EXPECT_EQ(line.line_type, 0u);
                if (c.colour) {
                    ASSERT_TRUE(bf.fill.solid);
                    EXPECT_EQ(bf.fill.solid->background_color, hwp_color(*c.colour));
                } else {
                    // A solid fill may be present here as long as it holds no real colour: colours
                    // take 24 bits, so a value of 0x1000000 or more is none.
                    EXPECT_FALSE(bf.fill.solid && bf.fill.solid->background_color < 0x1000000u);
                }
                if (c.fill_type.empty()) {
                    EXPECT_FALSE(bf.fill.image);
                    // Goes on to the next section: with a colour alone there is no image to check.
                    continue;
                }
                ASSERT_TRUE(bf.fill.image);
                EXPECT_EQ(bf.fill.image->mode, c.mode);
                // Both sections use the picture, yet its data is stored once and each fill refers
                // to it by id.
                ASSERT_EQ(hwp->bin_data_contents.size(), 1u);
                EXPECT_EQ(bf.fill.image->bin_id, hwp->bin_data_contents[0].bin_data_id);
                EXPECT_EQ(*hwp->bin_data_contents[0].bin_data_shared_bytes(), tiny_png());
            }
        }
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp
