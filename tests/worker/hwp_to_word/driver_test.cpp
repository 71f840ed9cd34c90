// The conversion driver: page setup, styles, section breaks, the page
// number paragraph, even-page headers and equal output for equal input.

#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "docx/write/docx_writer.h"
#include "support/ir_builder.h"
#include "support/package_part.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

doc::WordDocument convert_ok(const model::HwpDocument& hwp, worker::ExportReport& report) {
    auto r = convert_hwp_to_word(hwp, report);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    return r ? std::move(*r) : doc::WordDocument{};
}

// An A4 section: 41 lines of 16 pt pitch fill a page's body.
model::Section a4_section(std::vector<model::HwpParagraph> paragraphs) {
    model::Section s = section_of(std::move(paragraphs));
    model::PageDef& pd = s.section_def.page_def;
    pd.width = 59528;
    pd.height = 84188;
    pd.margin_left = pd.margin_right = 8504;
    pd.margin_top = 5668;
    pd.margin_bottom = pd.margin_header = pd.margin_footer = 4252;
    return s;
}

TEST(ConversionDriver, PageSetup) {
    struct Case {
        uint32_t w, h, top, header, bottom, footer;
        bool landscape;
        float page_w, page_h, margin_top, header_pt, margin_bottom, footer_pt;
    };
    const Case cases[] = {
        {59528, 84188, 5668, 4252, 4252, 4252, true, 841.88f, 595.28f, 99.2f, 56.68f, 85.04f, 42.52f},
        {59528, 84188, 5668, 4252, 0, 0, false, 595.28f, 841.88f, 99.2f, 56.68f, 0.0f, 0.0f},
        // Margins stored as negative numbers count with their sign, as on
        // drel's pages (naver-estimate's header and footer of -995 and
        // -2125): the body starts above the top margin, the header at the
        // body's edge; sums below zero are no margin.
        {100, 100, 0xFFFFFFF0u, 0x100, 500, 0xFFFFEF64u, false, 1.0f, 1.0f, 2.4f, 0.0f, 0.0f, 0.0f},
        {59528, 84188, 4255, uint32_t(-995), 4960, uint32_t(-2125), false, 595.28f, 841.88f, 32.6f, 32.6f, 28.35f,
         28.35f},
        {59528, 84188, 4252, 0xFFFFEF64u, 4252, 0xFFFFEF64u, false, 595.28f, 841.88f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        model::Section s = section_of({text_paragraph("x")});
        auto& pd = s.section_def.page_def;
        pd.width = c.w;
        pd.height = c.h;
        pd.landscape = c.landscape;
        pd.margin_top = c.top;
        pd.margin_header = c.header;
        pd.margin_bottom = c.bottom;
        pd.margin_footer = c.footer;
        pd.margin_left = 8504;
        hwp.sections.push_back(std::move(s));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        const doc::SectionProps& sp = d.final_section;
        EXPECT_FLOAT_EQ(sp.page_w, c.page_w);
        EXPECT_FLOAT_EQ(sp.page_h, c.page_h);
        EXPECT_FLOAT_EQ(sp.margin_top, c.margin_top);
        EXPECT_FLOAT_EQ(sp.header, c.header_pt);
        EXPECT_FLOAT_EQ(sp.margin_bottom, c.margin_bottom);
        EXPECT_FLOAT_EQ(sp.footer, c.footer_pt);
        EXPECT_FLOAT_EQ(sp.margin_left, 85.04f);
        EXPECT_EQ(sp.landscape, c.landscape);
    }
}

TEST(ConversionDriver, StylesAndSections) {
    model::HwpDocument hwp = small_document();
    for (const char* name : {"Normal", "Body", "Outline 1"}) {
        model::Style st;
        st.name = name;
        st.next_style_id = 1;
        hwp.doc_info.styles.push_back(st);
    }
    hwp.doc_info.styles[2].kind = 1;
    model::Section first = section_of({text_paragraph("one")});
    first.section_def.page_start_number = 5;
    model::HwpParagraph table_para;
    table_para.controls.push_back(make_control<model::ControlKind::Table>(grid_table(1, 1)));
    table_para.char_offsets = std::vector<uint32_t>{};
    hwp.sections.push_back(std::move(first));
    hwp.sections.push_back(section_of({std::move(table_para)}));
    hwp.sections.push_back(section_of({}));
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);

    ASSERT_EQ(d.styles.styles().size(), 3u);
    EXPECT_EQ(d.styles.styles()[0].id, "HwpStyle0");
    EXPECT_EQ(d.styles.styles()[2].id, "HwpStyle2");
    EXPECT_EQ(d.styles.styles()[2].kind, tressel::docx::StyleKind::CharacterStyle);
    EXPECT_EQ(d.styles.styles()[1].next, "HwpStyle1");
    EXPECT_EQ(d.styles.default_run.lang_ea, "ko-KR");

    // one | table, empty paragraph with the second break | empty paragraph (final section).
    ASSERT_EQ(d.body.size(), 4u);
    const doc::Paragraph& one = para_at(d.body, 0);
    ASSERT_TRUE(one.section);
    EXPECT_EQ(one.section->page_num_start, 5u);
    EXPECT_TRUE(std::holds_alternative<doc::Table>(d.body[1]->v));
    ASSERT_TRUE(para_at(d.body, 2).section);
    EXPECT_FALSE(para_at(d.body, 2).section->page_num_start);
    EXPECT_FALSE(para_at(d.body, 3).section);
    EXPECT_EQ(report.source.paragraphs, 2u + 1u);  // one, the table paragraph, the cell's paragraph
    EXPECT_EQ(report.source.tables, 1u);
}

// A page-number restart in a section's first paragraph starts the section's
// numbering, and so does one further down its first page (drel numbers the
// page from it); another kind of number, or 0, leaves it.
TEST(ConversionDriver, PageRestartInTheFirstParagraph) {
    auto restart = [](model::NumberType type, uint16_t number) {
        model::NewNumber n;
        n.number_type = type;
        n.number = number;
        return make_control<model::ControlKind::NewNumber>(n);
    };
    const struct {
        std::vector<model::Control> first, second;
        std::optional<uint32_t> start;
    } cases[] = {
        {{restart(model::NumberType::Page, 23)}, {}, 23u},
        {{restart(model::NumberType::Page, 0)}, {}, std::nullopt},
        {{restart(model::NumberType::Footnote, 23)}, {}, std::nullopt},
        {{}, {restart(model::NumberType::Page, 23)}, 23u},
    };
    for (const auto& c : cases) {
        model::HwpDocument hwp = small_document();
        ParaBuilder first, second;
        for (const model::Control& k : c.first) first.control(k);
        for (const model::Control& k : c.second) second.control(k);
        hwp.sections.push_back(a4_section({first.text("one").build(), second.text("two").build()}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_EQ(d.final_section.page_num_start, c.start);
    }
}

TEST(ConversionDriver, DocumentWithoutSections) {
    model::HwpDocument hwp = small_document();
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    ASSERT_EQ(d.body.size(), 1u);  // the closing paragraph
    EXPECT_FLOAT_EQ(d.final_section.page_w, 612.0f);
    EXPECT_TRUE(d.side_data.contains("word/fontTable.xml"));
}

std::string story_text(const doc::WordDocument& d, std::optional<uint32_t> id) {
    if (!id) return "-";
    return shown(para_at(d.parts.at(*id).blocks, 0));
}

model::HwpParagraph page_number_paragraph(uint8_t position, char32_t prefix, char32_t suffix) {
    model::PageNumberPos pos;
    pos.position = position;
    pos.prefix_char = prefix;
    pos.suffix_char = suffix;
    return ParaBuilder().control(make_control<model::ControlKind::PageNumberPos>(pos)).text("body").build();
}

TEST(ConversionDriver, PageNumberParagraph) {
    {
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({page_number_paragraph(5, U'-', U'-')}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_TRUE(d.final_section.footers.default_);
        const doc::StoryPart& footer = d.parts.at(*d.final_section.footers.default_);
        EXPECT_EQ(footer.kind, doc::StoryKind::Footer);
        ASSERT_EQ(footer.blocks.size(), 1u);
        const doc::Paragraph& p = para_at(footer.blocks, 0);
        EXPECT_EQ(shown(p), "-[field]-");
        EXPECT_EQ(p.props.align, doc::Justification::Center);
        const auto& f = std::get<doc::obj::Field>(p.objects[0].v);
        EXPECT_EQ(f.instr, "PAGE");
        EXPECT_EQ(f.result, "1");
        EXPECT_EQ(report.source.textCharacters, 4u + 2u);
        EXPECT_EQ(report.source.paragraphs, 2u);
    }
    {
        // The side character stands on both sides; the number keeps its shape.
        model::HwpDocument hwp = small_document();
        model::HwpParagraph p = page_number_paragraph(2, U'(', U')');
        auto* pos = p.controls[0].page_number_pos();
        pos->dash_char = U'-';
        pos->format = 4;
        hwp.sections.push_back(section_of({std::move(p)}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_TRUE(d.final_section.headers.default_);
        EXPECT_EQ(story_text(d, d.final_section.headers.default_), "-([field])-");
        EXPECT_EQ(d.final_section.page_num_format, doc::NumFmt::UpperLetter);
    }
    // Letters count on past Z as HWP counts them (AA, AB, ...), which the
    // section's letter format does not say (AA, BB, ...): the field's own
    // switch does.
    for (const auto& [format, instr] : {std::pair<uint8_t, const char*>{0, "PAGE"}, {2, "PAGE"},
                                        {4, "PAGE \\* ALPHABETIC"}, {5, "PAGE \\* alphabetic"}}) {
        model::HwpDocument hwp = small_document();
        model::HwpParagraph p = page_number_paragraph(2, 0, 0);
        p.controls[0].page_number_pos()->format = format;
        hwp.sections.push_back(section_of({std::move(p)}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_TRUE(d.final_section.headers.default_);
        const doc::Paragraph& number = para_at(d.parts.at(*d.final_section.headers.default_).blocks, 0);
        EXPECT_EQ(std::get<doc::obj::Field>(number.objects.at(0).v).instr, instr) << int(format);
    }
    {
        // Position 0 adds nothing; of two controls the last counts.
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({page_number_paragraph(1, 0, 0), page_number_paragraph(0, 0, 0)}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_FALSE(d.final_section.headers.default_);
        EXPECT_FALSE(d.final_section.footers.default_);
    }
    {
        // A section with a default header of its own gets the number at its end.
        model::HwpDocument hwp = small_document();
        model::HeaderFooter hf;
        hf.paragraphs.push_back(text_paragraph("head"));
        model::HwpParagraph with_header = ParaBuilder().control(make_control<model::ControlKind::Header>(hf)).build();
        hwp.sections.push_back(section_of({std::move(with_header), page_number_paragraph(3, 0, 0)}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_TRUE(d.final_section.headers.default_);
        const doc::StoryPart& header = d.parts.at(*d.final_section.headers.default_);
        ASSERT_EQ(header.blocks.size(), 2u);
        EXPECT_EQ(shown(para_at(header.blocks, 0)), "head");
        EXPECT_EQ(shown(para_at(header.blocks, 1)), "[field]");
        EXPECT_EQ(para_at(header.blocks, 1).props.align, doc::Justification::Right);
    }
}

// Every number shape a page number or an automatic number of the footer
// carries shows in the DOCX: the section's page number format where the
// section's numbers share it, else the field's own switch; a shape Word
// has no format for takes the nearest one and is named in the report.
TEST(ConversionDriver, NumberFormatsOfPageNumbersAndAutoNumbers) {
    using T = model::NumberType;
    using F = doc::NumFmt;
    constexpr int kNone = -1;
    struct Case {
        const char* name;
        int position_format;  // of a page-number position at the bottom, or kNone
        T type;
        uint8_t format;  // of the footer's automatic number
        F section;
        const char* instr;           // of the automatic number's field
        const char* position_instr;  // of the page number paragraph's field
        size_t losses;
    };
    const Case cases[] = {
        {"upper Roman", kNone, T::Page, 2, F::Decimal, "PAGE \\* ROMAN", nullptr, 0},
        {"lower Roman", kNone, T::Page, 3, F::Decimal, "PAGE \\* roman", nullptr, 0},
        {"upper letters", kNone, T::Page, 4, F::Decimal, "PAGE \\* ALPHABETIC", nullptr, 0},
        {"digits", kNone, T::Page, 0, F::Decimal, "PAGE", nullptr, 0},
        {"digits beside a Roman position", 3, T::Page, 0, F::LowerRoman, "PAGE \\* Arabic", "PAGE", 0},
        {"Roman as the position's", 3, T::Page, 3, F::LowerRoman, "PAGE", "PAGE", 0},
        {"letters as the position's", 4, T::Page, 4, F::UpperLetter, "PAGE \\* ALPHABETIC", "PAGE \\* ALPHABETIC", 0},
        {"Hangul syllables", kNone, T::Page, 8, F::Ganada, "PAGE", nullptr, 0},
        {"circled digits", kNone, T::Page, 1, F::DecimalEnclosedCircle, "PAGE", nullptr, 0},
        {"Hangul syllables beside a Roman position", 3, T::Page, 8, F::LowerRoman, "PAGE \\* Arabic", "PAGE", 1},
        {"circled Hangul", kNone, T::Page, 9, F::Ganada, "PAGE", nullptr, 1},
        {"circled capitals", kNone, T::Page, 6, F::Decimal, "PAGE \\* ALPHABETIC", nullptr, 1},
        {"a user symbol", kNone, T::Page, 0x81, F::Decimal, "PAGE", nullptr, 1},
        {"an ideograph position", 13, T::Page, 13, F::KoreanDigital2, "PAGE", "PAGE", 2},
        {"a circled small letter position", 7, T::Page, 0, F::LowerLetter, "PAGE \\* Arabic", "PAGE \\* alphabetic", 1},
        {"a Roman figure number", kNone, T::Picture, 3, F::Decimal, "SEQ Figure \\* roman", nullptr, 0},
        {"Roman total pages", 3, T::TotalPage, 2, F::LowerRoman, "NUMPAGES \\* ROMAN", "PAGE", 0},
        {"digits of total pages", 3, T::TotalPage, 0, F::LowerRoman, "NUMPAGES", "PAGE", 0},
        {"a table number in Hangul syllables", kNone, T::Table, 8, F::Decimal, "SEQ Table", nullptr, 1},
    };
    for (const Case& c : cases) {
        model::AutoNumber an;
        an.number_type = c.type;
        an.format = c.format;
        an.number = 2;
        model::HeaderFooter foot;
        foot.paragraphs.push_back(ParaBuilder().text("page ").auto_number(an).build());
        ParaBuilder first;
        first.control(make_control<model::ControlKind::Footer>(foot));
        if (c.position_format != kNone) {
            model::PageNumberPos pos;
            pos.position = 6;
            pos.format = static_cast<uint8_t>(c.position_format);
            first.control(make_control<model::ControlKind::PageNumberPos>(pos));
        }
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({first.text("body").build()}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_EQ(d.final_section.page_num_format, c.section) << c.name;
        ASSERT_TRUE(d.final_section.footers.default_) << c.name;
        const doc::StoryPart& footer = d.parts.at(*d.final_section.footers.default_);
        ASSERT_EQ(footer.blocks.size(), c.position_instr ? 2u : 1u) << c.name;
        const doc::Paragraph& numbered = para_at(footer.blocks, 0);
        ASSERT_EQ(numbered.objects.size(), 1u) << c.name;
        const auto& field = std::get<doc::obj::Field>(numbered.objects[0].v);
        EXPECT_EQ(field.instr, c.instr) << c.name;
        EXPECT_EQ(field.result, "2") << c.name;
        if (c.position_instr) {
            EXPECT_EQ(std::get<doc::obj::Field>(para_at(footer.blocks, 1).objects.at(0).v).instr, c.position_instr)
                << c.name;
        }
        size_t losses = 0;
        for (const worker::ReportItem& item : report.items)
            if (item.reasonCode == "NUMBER_FORMAT_APPROXIMATED") {
                EXPECT_EQ(item.disposition, "native-decomposed") << c.name;
                ++losses;
            }
        EXPECT_EQ(losses, c.losses) << c.name;
    }
}

model::HwpParagraph header_paragraph(model::HeaderFooterApply apply, std::string_view text, bool footer = false) {
    model::HeaderFooter hf;
    hf.apply = apply;
    hf.paragraphs.push_back(text_paragraph(text));
    return ParaBuilder()
        .control(footer ? make_control<model::ControlKind::Footer>(hf) : make_control<model::ControlKind::Header>(hf))
        .build();
}

TEST(ConversionDriver, EvenPageHeaders) {
    using A = model::HeaderFooterApply;
    {
        // A Both header after an Even one fills both slots; before any, only the default.
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(a4_section({header_paragraph(A::Even, "even"), header_paragraph(A::Both, "both")}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_TRUE(d.settings.even_and_odd_headers);
        EXPECT_EQ(story_text(d, d.final_section.headers.default_), "both");
        EXPECT_EQ(story_text(d, d.final_section.headers.even), "both");
        // The replaced "even" story is no part of the document any more.
        EXPECT_EQ(d.parts.size(), 1u);
    }
    {
        // A second footer of a section replaces the first; a replaced story
        // still named by another slot stays.
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(a4_section({header_paragraph(A::Both, "one", true), text_paragraph("a"),
                                           header_paragraph(A::Both, "two", true), header_paragraph(A::Even, "even"),
                                           header_paragraph(A::Odd, "odd")}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_EQ(story_text(d, d.final_section.footers.default_), "two");
        EXPECT_EQ(story_text(d, d.final_section.headers.default_), "odd");
        EXPECT_EQ(story_text(d, d.final_section.headers.even), "even");
        std::vector<std::string> texts;
        for (const auto& [id, part] : d.parts) texts.push_back(story_text(d, id));
        EXPECT_EQ(texts, (std::vector<std::string>{"two", "even", "odd"}));
    }
    {
        // An Odd footer turns distinct even pages on: the earlier Both footer
        // of the section fills its even slot, also in an earlier section.
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(a4_section({header_paragraph(A::Both, "first both", true), text_paragraph("a")}));
        hwp.sections.push_back(a4_section({header_paragraph(A::Both, "both", true), header_paragraph(A::Odd, "odd", true)}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_TRUE(d.settings.even_and_odd_headers);
        EXPECT_EQ(story_text(d, d.final_section.footers.default_), "odd");
        EXPECT_EQ(story_text(d, d.final_section.footers.even), "both");
        const doc::Paragraph& brk = para_at(d.body, 1);
        ASSERT_TRUE(brk.section);
        EXPECT_EQ(story_text(d, brk.section->footers.default_), "first both");
        EXPECT_EQ(story_text(d, brk.section->footers.even), "first both");
    }
    {
        // Without distinct even pages nothing fills the even slot.
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(a4_section({header_paragraph(A::Both, "both")}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_FALSE(d.settings.even_and_odd_headers);
        EXPECT_FALSE(d.final_section.headers.even);
    }
}

// A later section's page number joins the odd and even stories the pages
// there show, those of an earlier section too (a word section naming a
// story no longer goes on with the one before), in the corner its page
// takes; the stories of the other kind there show no earlier section's
// number.
TEST(ConversionDriver, PageNumbersOfLaterSectionsJoinTheStoriesTheyShow) {
    using A = model::HeaderFooterApply;
    using J = doc::Justification;
    model::HwpDocument hwp = small_document();
    hwp.sections.push_back(a4_section({header_paragraph(A::Odd, "odd"), header_paragraph(A::Even, "even"),
                                       header_paragraph(A::Odd, "odd foot", true),
                                       header_paragraph(A::Even, "even foot", true), text_paragraph("one")}));
    hwp.sections.push_back(a4_section({page_number_paragraph(3, 0, 0)}));   // top right
    hwp.sections.push_back(a4_section({page_number_paragraph(8, 0, 0)}));   // outer bottom corner
    hwp.sections.push_back(a4_section({page_number_paragraph(9, 0, 0)}));   // inner top corner
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    ASSERT_TRUE(d.settings.even_and_odd_headers);
    std::vector<const doc::SectionProps*> sections;
    for (const doc::BlockRef& b : d.body)
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && p->section) sections.push_back(&*p->section);
    sections.push_back(&d.final_section);
    ASSERT_EQ(sections.size(), 4u);
    // The paragraphs of a story, with the alignment of the last one.
    const auto story = [&](std::optional<uint32_t> id) {
        if (!id || !d.parts.contains(*id)) return std::string("-");
        std::string out;
        const doc::BlockList& blocks = d.parts.at(*id).blocks;
        for (size_t k = 0; k < blocks.size(); ++k) out += (k ? "|" : "") + shown(para_at(blocks, k));
        const J a = para_at(blocks, blocks.size() - 1).props.align.value_or(J::Justify);
        return out + (a == J::Left ? " <" : a == J::Right ? " >" : "");
    };
    struct Case {
        std::string header, even_header, footer, even_footer;
    };
    const Case cases[] = {
        {"odd", "even", "odd foot", "even foot"},
        {"odd|[field] >", "even|[field] >", "-", "-"},
        {"odd", "even", "odd foot|[field] >", "even foot|[field] <"},
        {"odd|[field] <", "even|[field] >", "odd foot", "even foot"},
    };
    for (size_t k = 0; k < 4; ++k) {
        const doc::SectionProps& s = *sections[k];
        EXPECT_EQ(story(s.headers.default_), cases[k].header) << k;
        EXPECT_EQ(story(s.headers.even), cases[k].even_header) << k;
        EXPECT_EQ(story(s.footers.default_), cases[k].footer) << k;
        EXPECT_EQ(story(s.footers.even), cases[k].even_footer) << k;
    }
}

// A section's master page for all pages joins its default header, after the
// header's own text; one for a single page or for odd pages only is left out,
// and the report names what was left out.
TEST(ConversionDriver, MasterPagesJoinTheHeader) {
    using A = model::HeaderFooterApply;
    auto master = [](const char* text, A apply = A::Both, bool ext = false) {
        model::MasterPage m;
        m.paragraphs.push_back(text_paragraph(text));
        m.apply = apply;
        m.is_ext = ext;
        return m;
    };
    {
        model::HwpDocument hwp = small_document();
        model::Section s = section_of({text_paragraph("body")});
        s.section_def.master_pages = {master("on every page"), master("last page", A::Both, true),
                                      master("odd pages", A::Odd)};
        hwp.sections.push_back(std::move(s));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_EQ(story_text(d, d.final_section.headers.default_), "on every page");
        EXPECT_EQ(d.parts.size(), 1u);
        std::vector<std::string> left_out;
        for (const worker::ReportItem& item : report.items)
            if (item.kind == "masterPage") {
                EXPECT_EQ(item.disposition, "excluded");
                left_out.push_back(item.reasonCode);
            }
        EXPECT_EQ(left_out, (std::vector<std::string>{"MASTER_PAGE_OF_ONE_PAGE", "MASTER_PAGE_OF_ODD_OR_EVEN_PAGES"}));
    }
    {
        // An even-page master page holding nothing shown loses nothing.
        model::HwpDocument hwp = small_document();
        model::Section s = section_of({text_paragraph("body")});
        model::MasterPage empty;
        empty.paragraphs.emplace_back();
        empty.apply = A::Even;
        s.section_def.master_pages = {master("on every page"), std::move(empty)};
        hwp.sections.push_back(std::move(s));
        worker::ExportReport report;
        convert_ok(hwp, report);
        EXPECT_TRUE(std::ranges::none_of(report.items, [](const worker::ReportItem& i) { return i.kind == "masterPage"; }));
    }
    {
        model::HwpDocument hwp = small_document();
        model::Section s = section_of({header_paragraph(A::Both, "header"), text_paragraph("body")});
        s.section_def.master_pages = {master("master")};
        hwp.sections.push_back(std::move(s));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_TRUE(d.final_section.headers.default_);
        const doc::BlockList& blocks = d.parts.at(*d.final_section.headers.default_).blocks;
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(shown(para_at(blocks, 0)) + "|" + shown(para_at(blocks, 1)), "header|master");
        EXPECT_EQ(d.parts.size(), 1u);  // the master's own story went into the header
    }
}

// A paragraph's lines as the document's own layout placed them: `top` the
// first line's position from the column's top.
model::HwpParagraph placed(model::HwpParagraph p, int32_t top) {
    p.line_segs = {model::LineSeg{.vertical_pos = top, .line_height = 1000}};
    return p;
}

model::Control page_hide(bool header, bool footer, bool number) {
    model::PageHide h;
    h.hide_header = header;
    h.hide_footer = footer;
    h.hide_page_number = number;
    return make_control<model::ControlKind::PageHide>(h);
}

std::vector<std::string> story_texts(const doc::WordDocument& d, std::optional<uint32_t> id) {
    std::vector<std::string> out;
    if (!id) return out;
    for (const doc::BlockRef& b : d.parts.at(*id).blocks) out.push_back(shown(std::get<doc::Paragraph>(b->v)));
    return out;
}

// A page-hide control on the section's first page gives a distinct first
// page whose header and footer leave out what it hides, empty paragraphs
// keeping its room (the body keeps its height); one on a later page, the
// first page of a word section of its own.
TEST(ConversionDriver, PageHideOnTheFirstPage) {
    using A = model::HeaderFooterApply;
    const auto document = [](model::Control hide, int32_t second_top, bool new_page) {
        model::HwpDocument hwp = small_document();
        model::PageNumberPos pos;
        pos.position = 5;  // bottom centre: the footer
        model::HwpParagraph first = header_paragraph(A::Both, "head");
        first.controls.push_back(header_paragraph(A::Both, "foot", true).controls.front());
        first.controls.push_back(make_control<model::ControlKind::PageNumberPos>(pos));
        hwp.sections.push_back(a4_section({placed(std::move(first), 30000),
                                           placed(ParaBuilder().control(std::move(hide)).text("body").build(),
                                                  second_top)}));
        hwp.sections[0].paragraphs[1].break_type = new_page ? 3 : 0;
        return hwp;
    };
    const std::vector<std::string> foot_and_number{"foot", "[field]"};
    struct Case {
        const char* name;
        model::Control hide;
        int32_t second_top;
        bool new_page;
        bool title_page;
        std::vector<std::string> first_header, first_footer;
    };
    const std::vector<Case> cases = {
        {"footer and number", page_hide(false, true, true), 31600, false, true, {"head"}, {"", ""}},
        {"number only", page_hide(false, false, true), 31600, false, true, {"head"}, {"foot", ""}},
        {"header only", page_hide(true, false, false), 31600, false, true, {""}, foot_and_number},
        {"nothing hidden", page_hide(false, false, false), 31600, false, false, {}, {}},
        {"on the second page", page_hide(true, true, true), 0, true, true, {""}, {"", ""}},
        // HWP draws the page number apart from the footer: hiding the
        // footer leaves the number, also on a later word section's page.
        {"footer only", page_hide(false, true, false), 31600, false, true, {"head"}, {"", "[field]"}},
        {"footer only on the second page", page_hide(false, true, false), 0, true, true, {"head"}, {"", "[field]"}},
    };
    for (const Case& c : cases) {
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(document(c.hide, c.second_top, c.new_page), report);
        const doc::SectionProps& s = d.final_section;
        EXPECT_EQ(s.title_page, c.title_page) << c.name;
        EXPECT_EQ(story_texts(d, s.headers.first), c.first_header) << c.name;
        EXPECT_EQ(story_texts(d, s.footers.first), c.first_footer) << c.name;
        EXPECT_EQ(story_texts(d, s.headers.default_), std::vector<std::string>{"head"}) << c.name;
        EXPECT_EQ(story_texts(d, s.footers.default_), foot_and_number) << c.name;
        EXPECT_EQ(report.source.paragraphs, 5u) << c.name;  // the page number counts once
    }
}

// A first page that hides the header of a section without one: its footer
// is the page number alone, as on the other pages, not an empty paragraph
// standing in for a footer the section had not been given yet (the word
// side would show one line more there, and the first page could not be
// told from the others on the way back).
TEST(ConversionDriver, FirstPageStoriesWithoutOnesToCopy) {
    model::HwpDocument hwp = small_document();
    model::PageNumberPos pos;
    pos.position = 5;
    model::HwpParagraph first = ParaBuilder().control(make_control<model::ControlKind::PageNumberPos>(pos)).build();
    first.controls.push_back(page_hide(true, false, false));
    hwp.sections.push_back(a4_section({placed(std::move(first), 0), placed(ParaBuilder().text("body").build(), 1600)}));
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    const doc::SectionProps& s = d.final_section;
    EXPECT_TRUE(s.title_page);
    EXPECT_EQ(story_texts(d, s.footers.first), std::vector<std::string>{"[field]"});
    EXPECT_EQ(story_texts(d, s.footers.default_), std::vector<std::string>{"[field]"});
    EXPECT_EQ(story_texts(d, s.headers.first), std::vector<std::string>{""});
}

// A section that hides its header or footer on its first page (the section
// definition's own flags, no page-hide control), its header and footer in
// its first paragraph: the first page's stories leave out what it hides.
TEST(ConversionDriver, SectionHidesTheFirstPagesHeader) {
    using A = model::HeaderFooterApply;
    struct Case {
        const char* name;
        bool header, footer;
        bool title_page;
        std::vector<std::string> first_header, first_footer;
    };
    const std::vector<Case> cases = {
        {"header and footer", true, true, true, {""}, {""}},
        {"header only", true, false, true, {""}, {"foot"}},
        {"footer only", false, true, true, {"head"}, {""}},
        {"neither", false, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        model::HwpParagraph first = header_paragraph(A::Both, "head");
        first.controls.push_back(header_paragraph(A::Both, "foot", true).controls.front());
        hwp.sections.push_back(a4_section({placed(std::move(first), 0),
                                           placed(ParaBuilder().text("body").build(), 1600)}));
        hwp.sections[0].section_def.hide_header = c.header;
        hwp.sections[0].section_def.hide_footer = c.footer;
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        const doc::SectionProps& s = d.final_section;
        EXPECT_EQ(s.title_page, c.title_page) << c.name;
        EXPECT_EQ(story_texts(d, s.headers.first), c.first_header) << c.name;
        EXPECT_EQ(story_texts(d, s.footers.first), c.first_footer) << c.name;
        EXPECT_EQ(story_texts(d, s.headers.default_), std::vector<std::string>{"head"}) << c.name;
        EXPECT_EQ(story_texts(d, s.footers.default_), std::vector<std::string>{"foot"}) << c.name;
    }
}

// A header or footer control or a page-number restart in a paragraph that
// begins a page of drel's pagination (also in two columns) begins a word
// section there: the earlier pages keep their header, the new section has
// the new one and the start number, and its first paragraph drops the page
// break the section break already makes. One within the first page replaces
// the section's header as before.
TEST(ConversionDriver, HeaderOnANewPageBeginsAWordSection) {
    using A = model::HeaderFooterApply;
    const auto restart = [](uint16_t number) {
        model::NewNumber n;
        n.number_type = model::NumberType::Page;
        n.number = number;
        return make_control<model::ControlKind::NewNumber>(n);
    };
    const auto document = [&](bool explicit_break, int32_t second_top) {
        model::HwpDocument hwp = small_document();
        model::HwpParagraph first = header_paragraph(A::Both, "one");
        first.text = "a";
        first.char_offsets = {8};
        model::HwpParagraph second = header_paragraph(A::Both, "two");
        second.controls.push_back(restart(5));
        second.text = "b";
        second.char_offsets = {16};
        if (explicit_break) second.break_type = 3;
        hwp.sections.push_back(a4_section({placed(std::move(first), 30000), placed(std::move(second), second_top)}));
        return hwp;
    };
    model::HwpDocument two_columns = document(true, 0);
    model::ColumnDef columns;
    columns.column_count = 2;
    two_columns.sections[0].paragraphs[0].controls.insert(two_columns.sections[0].paragraphs[0].controls.begin(),
                                                          make_control<model::ControlKind::ColumnDef>(columns));
    two_columns.sections[0].paragraphs[0].char_offsets = {16};
    for (const model::HwpDocument& hwp : {document(true, 31600), document(true, 0), two_columns}) {
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_EQ(d.body.size(), 2u);
        const doc::Paragraph& a = para_at(d.body, 0);
        const doc::Paragraph& b = para_at(d.body, 1);
        EXPECT_EQ(shown(a), "a");
        ASSERT_TRUE(a.section);
        EXPECT_EQ(story_text(d, a.section->headers.default_), "one");
        EXPECT_FALSE(a.section->page_num_start);
        EXPECT_EQ(shown(b), "b");
        EXPECT_FALSE(b.props.page_break_before.value_or(false));
        EXPECT_EQ(story_text(d, d.final_section.headers.default_), "two");
        EXPECT_EQ(d.final_section.page_num_start, 5u);
    }
    {
        // A page-hide control on the new word section's first page: its
        // first-page footer leaves out the page number the earlier section's
        // footer, still the same story, was given.
        model::HwpDocument hwp = document(true, 0);
        model::HwpParagraph& first = hwp.sections[0].paragraphs[0];
        model::PageNumberPos pos;
        pos.position = 5;
        first.controls.push_back(header_paragraph(A::Both, "foot", true).controls.front());
        first.controls.push_back(make_control<model::ControlKind::PageNumberPos>(pos));
        first.char_offsets = {24};
        hwp.sections[0].paragraphs[1].controls.push_back(page_hide(false, false, true));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_TRUE(para_at(d.body, 0).section);
        EXPECT_FALSE(para_at(d.body, 0).section->title_page);
        EXPECT_EQ(story_texts(d, para_at(d.body, 0).section->footers.default_),
                  (std::vector<std::string>{"foot", "[field]"}));
        EXPECT_TRUE(d.final_section.title_page);
        EXPECT_EQ(d.final_section.footers.default_, para_at(d.body, 0).section->footers.default_);
        EXPECT_EQ(story_texts(d, d.final_section.footers.first), (std::vector<std::string>{"foot", ""}));
        EXPECT_EQ(story_texts(d, d.final_section.headers.first), std::vector<std::string>{"two"});
    }
    // On the same page of drel's pagination (whatever the stored positions
    // say): one word section, the later header wins and the restart numbers
    // the page.
    model::HwpDocument running_on = document(false, 1600);
    running_on.sections[0].paragraphs[0].line_segs.push_back(model::LineSeg{.vertical_pos = 0, .line_height = 1000});
    for (const model::HwpDocument& hwp : {document(false, 31600), document(false, 0), running_on}) {
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_EQ(d.body.size(), 2u);
        EXPECT_FALSE(para_at(d.body, 0).section);
        EXPECT_EQ(story_text(d, d.final_section.headers.default_), "two");
        EXPECT_EQ(d.final_section.page_num_start, 5u);
        EXPECT_EQ(d.parts.size(), 1u);
    }
}

// ---- Word sections where drel's pages change the header, footer or number --

// A paragraph of `lines` lines of two characters each, after its controls.
model::HwpParagraph lines_paragraph(std::vector<model::Control> controls, size_t lines, char first = 'a') {
    ParaBuilder b;
    for (model::Control& c : controls) b.control(std::move(c));
    std::string text;
    for (size_t i = 0; i < lines; ++i) text += {static_cast<char>(first + i % 26), static_cast<char>(first + i % 26)};
    model::HwpParagraph p = b.text(text).build();
    const uint32_t start = static_cast<uint32_t>(8 * p.controls.size());
    for (size_t i = 0; i < lines; ++i)
        p.line_segs.push_back(model::LineSeg{.text_start = i == 0 ? 0u : start + static_cast<uint32_t>(2 * i),
                                             .vertical_pos = static_cast<int32_t>(1600 * i),
                                             .line_height = 1000,
                                             .text_height = 1000,
                                             .baseline_distance = 850,
                                             .line_spacing = 600,
                                             .segment_width = 42520,
                                             .tag = 0x60000});
    return p;
}

model::Control header_control(std::string_view text, bool footer = false,
                              model::HeaderFooterApply apply = model::HeaderFooterApply::Both) {
    return header_paragraph(apply, text, footer).controls.front();
}

model::Control new_page_number(uint16_t number) {
    model::NewNumber n;
    n.number_type = model::NumberType::Page;
    n.number = number;
    return make_control<model::ControlKind::NewNumber>(n);
}

model::HwpParagraph on_new_page(model::HwpParagraph p) {
    p.break_type = 3;
    return p;
}

// The word sections of a converted document: the text of their paragraphs
// and their header, footer and start number.
struct WordSection {
    std::vector<std::string> text;
    std::string header, footer, first_header, first_footer;
    std::optional<uint32_t> start;
    bool operator==(const WordSection&) const = default;
};

std::ostream& operator<<(std::ostream& os, const WordSection& w) {
    os << "{";
    for (const std::string& t : w.text) os << "'" << t << "' ";
    os << "header '" << w.header << "' footer '" << w.footer << "' first '" << w.first_header << "'/'"
       << w.first_footer << "' start " << (w.start ? std::to_string(*w.start) : "-") << "}";
    return os;
}

std::vector<WordSection> word_sections(const doc::WordDocument& d) {
    const auto joined = [&](std::optional<uint32_t> id) {
        std::string out;
        for (const std::string& t : story_texts(d, id)) out += (out.empty() ? "" : "|") + t;
        return id ? out : "-";
    };
    const auto props_of = [&](const doc::SectionProps& s, WordSection& w) {
        w.header = joined(s.headers.default_);
        w.footer = joined(s.footers.default_);
        w.first_header = s.title_page ? joined(s.headers.first) : "";
        w.first_footer = s.title_page ? joined(s.footers.first) : "";
        w.start = s.page_num_start;
    };
    std::vector<WordSection> out(1);
    for (const doc::BlockRef& b : d.body) {
        const auto* p = std::get_if<doc::Paragraph>(&b->v);
        out.back().text.push_back(p ? shown(*p) : "[table]");
        if (p && p->section) {
            props_of(*p->section, out.back());
            out.emplace_back();
        }
    }
    props_of(d.final_section, out.back());
    return out;
}

std::string letters(char c, size_t lines, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < lines; ++i) out += {static_cast<char>(c + i % 26), static_cast<char>(c + i % 26)};
    return out;
}

// Where a header or footer control takes effect (the page it stands on, in
// drel's pagination) or the page numbers restart, a word section begins on
// that page's first paragraph, wherever on the page the control stands;
// the word sections before keep theirs, and the numbers count on unless
// HWP restarts them. A page that begins inside a paragraph cuts the
// paragraph at the page's first line.
TEST(ConversionDriver, PagesBeginWordSections) {
    using P = model::HwpParagraph;
    const auto table_with = [](model::Control c) {
        model::HwpTable t = grid_table(1, 1);
        t.cells[0].paragraphs[0].controls.push_back(std::move(c));
        t.common.treat_as_char = true;
        return make_control<model::ControlKind::Table>(std::move(t));
    };
    // 120 rows of one line set in the line: the table begins on a new page
    // and runs on over three; the control in row 60 takes effect from the
    // table's first page, as drel shows it.
    const auto long_table = [](model::Control c) {
        model::HwpTable t = grid_table(120, 1);
        t.page_break = model::TablePageBreak::RowBreak;
        t.cells[60].paragraphs[0].controls.push_back(std::move(c));
        return make_control<model::ControlKind::Table>(std::move(t));
    };
    struct Case {
        const char* name;
        std::vector<P> paragraphs;
        std::vector<WordSection> expected;
    };
    const std::vector<Case> cases = {
        {"a header control further down a later page",
         {lines_paragraph({header_control("one")}, 2), on_new_page(lines_paragraph({}, 2, 'm')),
          lines_paragraph({header_control("two")}, 1, 'x')},
         {{{letters('a', 2)}, "one", "-", "", "", {}}, {{letters('m', 2), letters('x', 1)}, "two", "-", "", "", {}}}},
        {"a header control in a table cell on a later page",
         {lines_paragraph({header_control("one")}, 2), on_new_page(lines_paragraph({}, 2, 'm')),
          ParaBuilder().control(table_with(header_control("two"))).build()},
         {{{letters('a', 2)}, "one", "-", "", "", {}}, {{letters('m', 2), "[table]", ""}, "two", "-", "", "", {}}}},
        {"a footer control on a later page keeps the header",
         {lines_paragraph({header_control("one")}, 2), on_new_page(lines_paragraph({}, 1, 'm')),
          lines_paragraph({header_control("foot", true)}, 1, 'x')},
         {{{letters('a', 2)}, "one", "-", "", "", {}}, {{letters('m', 1), letters('x', 1)}, "one", "foot", "", "", {}}}},
        {"a page-number restart further down a later page",
         {lines_paragraph({header_control("one")}, 2), on_new_page(lines_paragraph({}, 1, 'm')),
          lines_paragraph({new_page_number(7)}, 1, 'x')},
         {{{letters('a', 2)}, "one", "-", "", "", {}}, {{letters('m', 1), letters('x', 1)}, "one", "-", "", "", 7u}}},
        {"a restart to the number the page has anyway",
         {lines_paragraph({header_control("one")}, 2), on_new_page(lines_paragraph({new_page_number(2)}, 1, 'm'))},
         {{{letters('a', 2), letters('m', 1)}, "one", "-", "", "", {}}}},
        {"a page beginning inside a paragraph",
         {lines_paragraph({header_control("one")}, 60), lines_paragraph({header_control("two")}, 1, 'x')},
         {{{letters('a', 41)}, "one", "-", "", "", {}}, {{letters('a', 60, 41), letters('x', 1)}, "two", "-", "", "", {}}}},
        {"a header control in a row of a long table",
         {lines_paragraph({header_control("one")}, 1), ParaBuilder().control(long_table(header_control("two"))).build(),
          lines_paragraph({}, 1, 'm'), on_new_page(lines_paragraph({}, 1, 'x'))},
         {{{letters('a', 1)}, "one", "-", "", "", {}},
          {{"[table]", letters('m', 1), letters('x', 1)}, "two", "-", "", "", {}}}},
        {"a header control on the first page only",
         {lines_paragraph({}, 2), lines_paragraph({header_control("one")}, 1, 'x'),
          on_new_page(lines_paragraph({}, 1, 'm'))},
         {{{letters('a', 2), letters('x', 1), letters('m', 1)}, "one", "-", "", "", {}}}},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(a4_section(c.paragraphs));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_EQ(word_sections(d), c.expected) << c.name;
        // Every story some word section names, and no other.
        std::set<uint32_t> named;
        for (const doc::SectionProps* s : {&d.final_section})
            for (const doc::HeaderSet* set : {&s->headers, &s->footers})
                for (const auto& id : {set->default_, set->first, set->even})
                    if (id) named.insert(*id);
        for (const doc::BlockRef& b : d.body)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && p->section)
                for (const doc::HeaderSet* set : {&p->section->headers, &p->section->footers})
                    for (const auto& id : {set->default_, set->first, set->even})
                        if (id) named.insert(*id);
        EXPECT_EQ(named.size(), d.parts.size()) << c.name;
    }
}

// The two parts of a paragraph a page cuts: the first fills its last line
// and leaves the spacing below to the second, which goes on with the
// paragraph's lines (no first-line indent, no number, no spacing above);
// objects that float stay with the first part, where they are placed from.
TEST(ConversionDriver, ParagraphCutByAPage) {
    model::HwpDocument hwp = small_document();
    model::ParaShape shape;
    shape.indent = 2000;
    shape.spacing_before = 1000;
    shape.spacing_after = 1000;
    hwp.doc_info.para_shapes.push_back(shape);
    model::HwpParagraph long_one = lines_paragraph({header_control("one")}, 60);
    long_one.para_shape_id = 1;
    long_one.line_segs[0].vertical_pos = 0;
    hwp.sections.push_back(a4_section({std::move(long_one), lines_paragraph({header_control("two")}, 1, 'x')}));
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    ASSERT_EQ(d.body.size(), 3u);
    const doc::Paragraph& head = para_at(d.body, 0);
    const doc::Paragraph& tail = para_at(d.body, 1);
    ASSERT_TRUE(head.section);
    EXPECT_EQ(shown(head) + shown(tail), letters('a', 60));
    EXPECT_EQ(head.props.indent_first, 10.0f);
    EXPECT_EQ(head.props.space_before, 5.0f);
    EXPECT_EQ(head.props.space_after, 0.0f);
    EXPECT_EQ(head.props.widow_control, false);
    EXPECT_EQ(tail.props.indent_first, 0.0f);
    EXPECT_EQ(tail.props.space_before, 0.0f);
    EXPECT_EQ(tail.props.space_after, 5.0f);
    EXPECT_FALSE(tail.props.page_break_before.value_or(false));
    EXPECT_EQ(report.source.paragraphs, 4u);  // two body paragraphs and two stories
}

// HWP sets the line that ends a page it fills without the spacing below it,
// which may pass the body's foot; a word processor needs the line's whole
// exact pitch on the page and would set the line on the next. The word
// body goes down by what that spacing passes the foot (and a tenth of a
// point), where no page's lines could take more there than HWP's: the line
// beginning the next page would still pass the lower foot. A page that HWP
// ends higher up, or whose lines all fit, leaves the body as it is, and so
// does a footer. Lines of characters of two sizes at one pitch (each line
// as high as its own characters) are set at it exactly as well.
TEST(ConversionDriver, BodyFootMakesRoomForTheSpacingOfAPagesLastLine) {
    struct Case {
        const char* name;
        int32_t margin_bottom;           // HWPUNIT; 4816 leaves a body of 652 pt
        std::vector<size_t> page_lines;  // lines on each page (of 16 pt pitch)
        float bottom;                    // the word section's bottom margin
        bool footer = false;
        bool two_sizes = false;  // every page's odd lines of 16 pt characters, without spacing below
    };
    const Case cases[] = {
        {"last line's spacing passes the foot", 4816, {41, 41, 10}, 90.68f - 4.1f},
        {"lines fit with their spacing", 4252, {41, 41, 10}, 85.04f},
        {"a page ends higher up", 4816, {41, 30, 10}, 90.68f},
        {"one page", 4816, {41}, 90.68f - 4.1f},
        // Coming back as HWP, the footer's area would be smaller.
        {"a footer", 4816, {41, 41, 10}, 90.68f, true},
        {"characters of two sizes", 4816, {41, 41, 10}, 90.68f - 4.1f, false, true},
        {"characters of two sizes on one page", 4816, {41}, 90.68f - 4.1f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t lines = 0;
        for (size_t n : c.page_lines) lines += n;
        model::HwpParagraph p =
            lines_paragraph(c.footer ? std::vector{header_control("foot", true)} : std::vector<model::Control>{}, lines);
        size_t k = 0;
        for (size_t n : c.page_lines)
            for (size_t i = 0; i < n; ++i) {
                model::LineSeg& s = p.line_segs[k];
                s.vertical_pos = static_cast<int32_t>(1600 * i);
                if (c.two_sizes) {
                    const bool large = i % 2 == 1;
                    p.char_shapes.push_back(model::CharShapeRef{s.text_start, large ? 1u : 0u});
                    if (large) s.line_height = s.text_height = 1600, s.baseline_distance = 1360, s.line_spacing = 0;
                }
                ++k;
            }
        model::HwpDocument hwp = small_document();
        model::CharShape large = hwp.doc_info.char_shapes.front();
        large.base_size = 1600;
        hwp.doc_info.char_shapes.push_back(large);
        hwp.sections.push_back(a4_section({std::move(p)}));
        hwp.sections.back().section_def.page_def.margin_bottom = static_cast<uint32_t>(c.margin_bottom);
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_NEAR(d.final_section.margin_bottom, c.bottom, 0.005f);
        // The footer stands where it did.
        EXPECT_NEAR(d.final_section.footer, static_cast<float>(c.margin_bottom) / 100.0f, 0.005f);
        ASSERT_EQ(d.body.size(), 1u);
        const doc::Paragraph& text = para_at(d.body, 0);
        ASSERT_TRUE(text.props.line_spacing);
        EXPECT_EQ(text.props.line_spacing->rule, doc::LineSpacing::Rule::Exactly);
        EXPECT_FLOAT_EQ(text.props.line_spacing->value, 16.0f);
    }
}

// A page-hide control on a later page: that page begins a word section of
// its own first page, whose header and footer leave out what it hides; the
// pages after it show the section's as before.
TEST(ConversionDriver, PageHideOnALaterPage) {
    model::HwpDocument hwp = small_document();
    model::PageNumberPos pos;
    pos.position = 5;
    hwp.sections.push_back(a4_section(
        {lines_paragraph({header_control("head"), header_control("foot", true),
                          make_control<model::ControlKind::PageNumberPos>(pos)},
                         1),
         on_new_page(lines_paragraph({page_hide(true, false, true)}, 1, 'm')), on_new_page(lines_paragraph({}, 1, 'x'))}));
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    const std::vector<WordSection> expected = {
        {{letters('a', 1)}, "head", "foot|[field]", "", "", {}},
        {{letters('m', 1), letters('x', 1)}, "head", "foot|[field]", "", "foot|", {}},
    };
    // The hidden header keeps its room: an empty paragraph.
    EXPECT_EQ(word_sections(d), expected);
    EXPECT_TRUE(d.final_section.title_page);
    EXPECT_EQ(story_texts(d, d.final_section.headers.first), std::vector<std::string>{""});
}

TEST(ConversionDriver, SectionSettingsDoNotCarryOver) {
    model::HwpDocument hwp = small_document();
    model::ColumnDef cols;
    cols.column_count = 2;
    cols.spacing = 1000;
    model::HwpParagraph p = ParaBuilder().control(make_control<model::ControlKind::ColumnDef>(cols)).text("a").build();
    hwp.sections.push_back(section_of({std::move(p), header_paragraph(model::HeaderFooterApply::Both, "h")}));
    hwp.sections.push_back(section_of({text_paragraph("b")}));
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    const doc::Paragraph& brk = para_at(d.body, 1);
    ASSERT_TRUE(brk.section);
    EXPECT_EQ(brk.section->columns.count, 2u);
    EXPECT_FLOAT_EQ(brk.section->columns.space, 10.0f);
    EXPECT_TRUE(brk.section->headers.default_);
    EXPECT_EQ(d.final_section.columns.count, 1u);
    EXPECT_FLOAT_EQ(d.final_section.columns.space, 36.0f);
    EXPECT_FALSE(d.final_section.headers.default_);
}

// A column definition further down a section sets the paragraphs from
// there on in its columns, on the same page: each region of columns ends
// with a word section of its own, the ones after the first beginning on
// the same page; a column break before a paragraph begins its text in the
// next column. The same where drel's pages cut the section (a header
// changing on a later page).
TEST(ConversionDriver, ColumnDefinitionsFurtherDownBeginColumnRegions) {
    const auto columns = [](uint16_t count, uint16_t gap) {
        model::ColumnDef c;
        c.column_count = count;
        c.spacing = gap;
        return make_control<model::ControlKind::ColumnDef>(c);
    };
    for (const bool by_pages : {false, true}) {
        SCOPED_TRACE(by_pages ? "by pages" : "one run");
        model::HwpDocument hwp = small_document();
        std::vector<model::HwpParagraph> ps;
        ps.push_back(ParaBuilder().control(columns(1, 0)).text("one").build());
        // A page hide on the first page of a section with a header.
        ps.back().controls.push_back(header_paragraph(model::HeaderFooterApply::Both, "head").controls.front());
        ps.back().controls.push_back(page_hide(true, false, false));
        ps.push_back(ParaBuilder().control(columns(2, 1000)).text("left").build());
        ps.push_back(text_paragraph("right"));
        ps.back().break_type = 4;
        ps.push_back(ParaBuilder().control(columns(1, 0)).text("after").build());
        if (by_pages) {
            ps.push_back(header_paragraph(model::HeaderFooterApply::Both, "later"));
            ps.back().break_type = 3;
        }
        for (size_t i = 0; i < ps.size(); ++i) ps[i] = placed(std::move(ps[i]), static_cast<int32_t>(1600 * i));
        hwp.sections.push_back(a4_section(std::move(ps)));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_GE(d.body.size(), 4u);
        EXPECT_EQ(shown(para_at(d.body, 0)), "one");
        EXPECT_EQ(shown(para_at(d.body, 1)), "left");
        EXPECT_EQ(shown(para_at(d.body, 2)), "\x0Eright");
        EXPECT_EQ(shown(para_at(d.body, 3)), "after");
        const doc::Paragraph& one = para_at(d.body, 0);
        const doc::Paragraph& right = para_at(d.body, 2);
        ASSERT_TRUE(one.section);
        EXPECT_EQ(one.section->columns.count, 1u);
        EXPECT_EQ(one.section->start, doc::SectionStart::NextPage);
        EXPECT_FALSE(para_at(d.body, 1).section);
        ASSERT_TRUE(right.section);
        EXPECT_EQ(right.section->columns.count, 2u);
        EXPECT_FLOAT_EQ(right.section->columns.space, 10.0f);
        EXPECT_EQ(right.section->start, doc::SectionStart::Continuous);
        // The region after: continuous too, in one column.
        const doc::SectionProps& after = by_pages ? *para_at(d.body, 3).section : d.final_section;
        EXPECT_EQ(after.columns.count, 1u);
        EXPECT_EQ(after.start, doc::SectionStart::Continuous);
        // Only the region that begins the page has its first page (the
        // page hide's): the others name no first-page stories either.
        for (const doc::SectionProps* later : {&*right.section, &after}) {
            EXPECT_FALSE(later->title_page);
            EXPECT_FALSE(later->headers.first);
            EXPECT_FALSE(later->footers.first);
        }
        if (by_pages) {
            // The next page's word section begins on a new page, in one column.
            EXPECT_EQ(d.final_section.start, doc::SectionStart::NextPage);
            EXPECT_EQ(d.final_section.columns.count, 1u);
            EXPECT_EQ(story_text(d, d.final_section.headers.default_), "later");
        }
    }
}

// Newspaper columns that reach the page foot end their region there: HWP
// sets the region after on the next page, where a word section going on on
// the same page would first even out the columns before it. A region that
// ends higher up has the next one follow it on the same page.
TEST(ConversionDriver, ColumnRegionAfterColumnsThatFillThePageBeginsANewPage) {
    const auto columns = [](uint16_t count) {
        model::ColumnDef c;
        c.column_count = count;
        c.same_width = true;
        c.attr = static_cast<uint16_t>(count << 2 | 1u << 12);
        c.spacing = 1000;
        return make_control<model::ControlKind::ColumnDef>(c);
    };
    struct Case {
        const char* name;
        size_t lines;  // of the two-column region; 41 fill a column
        doc::SectionStart after;
    };
    for (const Case& c : {Case{"columns reach the foot", 50, doc::SectionStart::NextPage},
                          Case{"columns end higher up", 3, doc::SectionStart::Continuous}}) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        std::vector<model::HwpParagraph> ps;
        ps.push_back(ParaBuilder().control(columns(1)).text("one").build());
        // One-line paragraphs, from the second column's top on after 40.
        for (size_t i = 0; i < c.lines; ++i) {
            ps.push_back(lines_paragraph(i == 0 ? std::vector{columns(2)} : std::vector<model::Control>{}, 1));
            ps.back().line_segs.front().vertical_pos = static_cast<int32_t>(1600 * (i < 40 ? i + 1 : i - 40));
        }
        ps[1].break_type = 2;  // a new zone of columns
        ps.push_back(lines_paragraph({columns(1)}, 1));
        ps.back().break_type = 2;
        // A header from a later page on: drel's pages cut the section.
        ps.push_back(header_paragraph(model::HeaderFooterApply::Both, "later"));
        ps.back().break_type = 3;
        hwp.sections.push_back(a4_section(std::move(ps)));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_GE(d.body.size(), 3u);
        ASSERT_GE(d.body.size(), c.lines + 2);
        const doc::Paragraph& region = para_at(d.body, c.lines);
        ASSERT_TRUE(region.section);
        EXPECT_EQ(region.section->columns.count, 2u);
        EXPECT_EQ(region.section->start, doc::SectionStart::Continuous);
        const doc::Paragraph& after = para_at(d.body, c.lines + 1);
        EXPECT_EQ(shown(after), "aa");
        ASSERT_TRUE(after.section);
        EXPECT_EQ(after.section->columns.count, 1u);
        EXPECT_EQ(after.section->start, c.after);
        EXPECT_FALSE(after.props.page_break_before.value_or(false));
    }
}

// Parallel columns stand beside one another row by row (a column break
// moves on to the next column, from the last one to a new row): a table
// without borders, a cell per column, in a region of one column.
TEST(ConversionDriver, ParallelColumnsBecomeATable) {
    model::HwpDocument hwp = small_document();
    model::ColumnDef parallel;
    parallel.column_count = 2;
    parallel.column_type = 2;
    parallel.same_width = true;
    parallel.spacing = 1000;
    model::ColumnDef one;
    one.column_count = 1;
    const auto broken = [](std::string_view text) {
        model::HwpParagraph p = text_paragraph(text);
        p.break_type = 4;
        return p;
    };
    std::vector<model::HwpParagraph> ps;
    ps.push_back(ParaBuilder().control(make_control<model::ControlKind::ColumnDef>(parallel)).text("a1").build());
    ps.push_back(broken("b1"));
    ps.push_back(broken("a2"));
    ps.push_back(text_paragraph("a2 more"));
    ps.push_back(broken("b2"));
    ps.push_back(broken("a3"));
    ps.push_back(ParaBuilder().control(make_control<model::ControlKind::ColumnDef>(one)).text("after").build());
    hwp.sections.push_back(a4_section(std::move(ps)));
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    ASSERT_EQ(d.body.size(), 2u);
    const doc::Table& t = table_at(d.body, 0);
    ASSERT_EQ(t.rows.size(), 3u);
    // 425.2 pt of text, two columns 10 pt apart: the first cell holds the gap.
    ASSERT_EQ(t.grid.size(), 2u);
    EXPECT_NEAR(t.grid[0], 217.6f, 0.01f);
    EXPECT_NEAR(t.grid[1], 207.6f, 0.01f);
    const auto cell_text = [&](size_t r, size_t c) {
        std::string out;
        for (const doc::BlockRef& b : t.rows[r].cells[c].blocks) out += (out.empty() ? "" : "|") + shown(std::get<doc::Paragraph>(b->v));
        return out;
    };
    EXPECT_EQ(cell_text(0, 0), "a1");
    EXPECT_EQ(cell_text(0, 1), "b1");
    EXPECT_EQ(cell_text(1, 0), "a2|a2 more");
    EXPECT_EQ(cell_text(1, 1), "b2");
    EXPECT_EQ(cell_text(2, 0), "a3");
    EXPECT_EQ(cell_text(2, 1), "");
    EXPECT_FALSE(t.rows[0].props.cant_split);
    EXPECT_EQ(shown(para_at(d.body, 1)), "after");
    EXPECT_EQ(d.final_section.columns.count, 1u);
    EXPECT_FALSE(para_at(d.body, 1).section);
}

// The first section's page border fill becomes the document's page
// background: its picture (stretched, or tiled when the fill tiles) and its
// colour. A fill of the body alone cannot be said and is reported.
TEST(ConversionDriver, PageBorderFillBecomesThePageBackground) {
    using M = model::ImageFillMode;
    struct Case {
        const char* name;
        uint32_t attr;
        std::optional<uint32_t> colour;
        std::optional<M> picture;
        std::string fill_type;  // empty: no background picture
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {"stretched picture", 1, std::nullopt, M::FitToSize, "frame", {}},
        {"tiled picture", 1, std::nullopt, M::TileAll, "tile", {}},
        {"colour and picture", 1u | (2u << 3), 0x00402010u, M::Center, "frame", {}},
        {"colour alone", 1, 0x00402010u, std::nullopt, "", {}},
        {"body area", 1u | (1u << 3), std::nullopt, M::FitToSize, "", {"BODY_AREA_FILL"}},
        {"no fill", 1, std::nullopt, std::nullopt, "", {}},
    };
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::BinDataEntry e;
        e.id = 1;
        e.data_type = model::BinDataType::Embedding;
        e.extension = "png";
        hwp.doc_info.bin_data_list.push_back(e);
        hwp.bin_data_contents.push_back(model::BinDataContent::in_memory(1, png, "png"));
        model::BorderFill bf;
        if (c.colour) bf.fill.solid = model::SolidFill{.background_color = *c.colour, .pattern_color = 0, .pattern_type = -1};
        if (c.picture) bf.fill.image = model::ImageFill{.bin_id = 1, .mode = *c.picture};
        hwp.doc_info.border_fills.push_back(model::BorderFill{});
        hwp.doc_info.border_fills.push_back(bf);
        model::Section s = section_of({text_paragraph("x")});
        s.section_def.page_border_fill.attr = c.attr;
        s.section_def.page_border_fill.border_fill_id = 2;
        hwp.sections.push_back(std::move(s));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        const auto& settings = d.settings;
        if (c.colour && c.reasons.empty()) {
            ASSERT_TRUE(settings.background_color);
            EXPECT_EQ(*settings.background_color, rgb_from_hwp(*c.colour));
        } else {
            EXPECT_FALSE(settings.background_color);
        }
        if (c.fill_type.empty()) {
            EXPECT_FALSE(settings.background_picture);
        } else {
            ASSERT_TRUE(settings.background_picture);
            EXPECT_EQ(settings.background_picture->fill_type, c.fill_type);
            const auto it = d.media.find(settings.background_picture->media);
            ASSERT_NE(it, d.media.end());
            ASSERT_TRUE(it->second);
            EXPECT_EQ(*it->second, png);
        }
        std::vector<std::string> reasons;
        for (const auto& item : report.items)
            if (item.kind == "pageBackground") reasons.push_back(item.reasonCode);
        EXPECT_EQ(reasons, c.reasons);
    }
}

// Lines a word document cannot draw: round the pages (a section's page
// border), round characters (a char shape's border fill) and across cells
// (a border fill's diagonals). The conversion goes on without them and the
// report names each kind the document draws as left out, once however
// often it is drawn; a border fill that draws no line, or a diagonal kind
// without a line, names nothing.
TEST(ConversionDriver, LinesWithoutAWordFormAreNamedAsLeftOut) {
    struct Case {
        const char* name;
        uint8_t page_line, char_line, cell_line;  // line kinds, 0 none
        uint16_t diagonal_kind;                   // border fill bits 2-7
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"none drawn", 0, 0, 0, 0, {}},
        {"page border", 1, 0, 0, 0, {"pageBorder"}},
        {"character border", 0, 3, 0, 0, {"charBorder"}},
        {"cell diagonal", 0, 0, 1, 1, {"cellDiagonal"}},
        {"back diagonal", 0, 0, 1, 1u << 3, {"cellDiagonal"}},
        {"diagonal kind without a line", 0, 0, 0, 1, {}},
        {"diagonal line without a kind", 0, 0, 1, 0, {}},
        {"all three", 8, 1, 2, 2, {"charBorder", "cellDiagonal", "pageBorder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        const auto lined = [](uint8_t kind) {
            model::BorderFill bf;
            for (model::BorderLine& l : bf.borders) l.line_type = kind;
            return bf;
        };
        model::BorderFill diagonal;
        diagonal.attr = static_cast<uint16_t>(c.diagonal_kind << 2);
        diagonal.diagonal.line_type = c.cell_line;
        hwp.doc_info.border_fills = {lined(c.page_line), lined(c.char_line), diagonal};
        model::CharShape bordered = hwp.doc_info.char_shapes[0];
        bordered.border_fill_id = 2;
        hwp.doc_info.char_shapes.push_back(bordered);
        model::HwpTable t = grid_table(2, 2);
        for (model::HwpCell& cell : t.cells) cell.border_fill_id = 3;
        model::HwpParagraph table_para;
        table_para.controls.push_back(make_control<model::ControlKind::Table>(std::move(t)));
        table_para.char_offsets = std::vector<uint32_t>{};
        model::Section s = a4_section({ParaBuilder().text("ab cd").char_shape(0, 1).build(),
                                      ParaBuilder().text("ef").char_shape(0, 1).build(), std::move(table_para)});
        s.section_def.page_border_fill.border_fill_id = 1;
        hwp.sections.push_back(std::move(s));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_EQ(shown(para_at(d.body, 0)), "ab cd");
        std::vector<std::string> kinds;
        for (const worker::ReportItem& item : report.items)
            if (item.kind == "pageBorder" || item.kind == "charBorder" || item.kind == "cellDiagonal") {
                kinds.push_back(item.kind);
                EXPECT_EQ(item.disposition, "excluded");
            }
        EXPECT_EQ(kinds, c.kinds);
    }
}

// HWP's default tab interval is the first section's, stored as twice its
// length in HWPUNIT; a document storing none keeps the word default.
// HWP sets a paragraph's spacing after and the next one's spacing before one
// after the other, where a word processor may take only the larger: the
// spacing after takes both where the two stand in the same column, not
// where a page, column or section break parts them or the lower one's first
// line stands higher (on the next page). Nor where the lower one holds a
// floating object set from its top, which HWP counts from where its
// spacing before begins (an object set from the page leaves it alone).
// In a cell the same.
TEST(ConversionDriver, SpacingBetweenParagraphsAddsUp) {
    // Para shapes: 0 none, 1 after 20 pt, 2 before 10 pt, 3 before 10 pt and after 20 pt.
    const auto spaced = [](model::HwpDocument& hwp, int32_t before, int32_t after) {
        model::ParaShape ps;
        ps.spacing_before = before * 200;
        ps.spacing_after = after * 200;
        hwp.doc_info.para_shapes.push_back(ps);
    };
    const auto para = [](uint16_t shape, std::string_view text, int32_t top, uint8_t brk = 0,
                         std::optional<model::VertRelTo> box = std::nullopt) {
        ParaBuilder b;
        if (box) {
            // A floating rectangle above the text, set from the paragraph or the page.
            model::ShapeObject rect{model::RectangleShape{}};
            model::CommonObjAttr& a = rect.common();
            a.treat_as_char = false;
            a.text_wrap = model::TextWrap::TopAndBottom;
            a.vert_rel_to = *box;
            a.vertical_offset = 800;
            a.width = 6000;
            a.height = 3000;
            b.control(make_control<model::ControlKind::Shape>(std::move(rect)));
        }
        model::HwpParagraph p = b.text(text).para_shape(shape).build();
        p.break_type = brk;
        p.line_segs = {model::LineSeg{.vertical_pos = top, .line_height = 1000, .text_height = 1000}};
        return p;
    };
    struct Case {
        const char* what;
        uint16_t above, below;
        uint8_t brk;
        int32_t below_top;  // of the lower paragraph's line; the upper one's stands at 2000
        float after, before;  // of the two paragraphs in the word document
        std::optional<model::VertRelTo> box = std::nullopt;  // a floating object in the lower one
    };
    const Case cases[] = {
        {"after and before", 1, 2, 0, 5000, 30.0f, 0.0f},
        {"both on the paragraph below", 3, 3, 0, 5000, 30.0f, 0.0f},
        {"after only", 1, 0, 0, 5000, 20.0f, 0.0f},
        {"before only", 0, 2, 0, 5000, 0.0f, 10.0f},
        {"a page break between", 1, 2, 3, 5000, 20.0f, 10.0f},
        {"a column break between", 1, 2, 4, 5000, 20.0f, 10.0f},
        {"the lower one on the next page", 1, 2, 0, 0, 20.0f, 10.0f},
        {"an object set from the lower one's top", 1, 2, 0, 9000, 20.0f, 10.0f, model::VertRelTo::Para},
        {"an object set from the page", 1, 2, 0, 9000, 30.0f, 0.0f, model::VertRelTo::Page},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        spaced(hwp, 0, 20);
        spaced(hwp, 10, 0);
        spaced(hwp, 10, 20);
        hwp.sections.push_back(
            section_of({para(c.above, "a", 2000), para(c.below, "b", c.below_top, c.brk, c.box)}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        ASSERT_GE(d.body.size(), 2u) << c.what;
        EXPECT_FLOAT_EQ(para_at(d.body, 0).props.space_after.value_or(0.0f), c.after) << c.what;
        EXPECT_FLOAT_EQ(para_at(d.body, 1).props.space_before.value_or(0.0f), c.before) << c.what;
    }

    // Paragraphs of a cell, and the paragraphs of two sections.
    model::HwpDocument hwp = small_document();
    spaced(hwp, 0, 20);
    spaced(hwp, 10, 0);
    spaced(hwp, 10, 20);
    model::HwpTable t = grid_table(1, 1);
    t.common.treat_as_char = false;
    t.cells[0].paragraphs = {para(1, "x", 0), para(3, "y", 3000), para(2, "z", 6000)};
    model::HwpParagraph holder = ParaBuilder().control(make_control<model::ControlKind::Table>(std::move(t))).build();
    holder.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000, .text_height = 1000}};
    hwp.sections.push_back(section_of({std::move(holder), para(1, "a", 20000)}));
    hwp.sections.push_back(section_of({para(2, "b", 0)}));
    worker::ExportReport report;
    const doc::WordDocument d = convert_ok(hwp, report);
    const auto table = std::find_if(d.body.begin(), d.body.end(),
                                    [](const doc::BlockRef& b) { return std::holds_alternative<doc::Table>(b->v); });
    ASSERT_NE(table, d.body.end());
    const doc::BlockList& cell = std::get<doc::Table>((*table)->v).rows.at(0).cells.at(0).blocks;
    ASSERT_EQ(cell.size(), 3u);
    EXPECT_FLOAT_EQ(para_at(cell, 1).props.space_before.value_or(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(para_at(cell, 2).props.space_before.value_or(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(para_at(cell, 1).props.space_after.value_or(0.0f), 30.0f);
    const auto a = std::find_if(d.body.begin(), d.body.end(), [](const doc::BlockRef& b) {
        const auto* p = std::get_if<doc::Paragraph>(&b->v);
        return p && p->text == "a";
    });
    ASSERT_NE(a, d.body.end());
    ASSERT_NE(a + 1, d.body.end());
    EXPECT_TRUE(std::get<doc::Paragraph>((*a)->v).section);
    EXPECT_FLOAT_EQ(std::get<doc::Paragraph>((*a)->v).props.space_after.value_or(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(std::get<doc::Paragraph>((*(a + 1))->v).props.space_before.value_or(0.0f), 10.0f);
}

TEST(ConversionDriver, DefaultTabStopOfTheFirstSection) {
    const struct {
        uint32_t first, second;
        float expected;
    } cases[] = {{8000, 8000, 40.0f}, {4000, 8000, 20.0f}, {0, 8000, 36.0f}};
    for (const auto& c : cases) {
        model::HwpDocument hwp = small_document();
        model::Section a = section_of({text_paragraph("x")});
        a.section_def.default_tab_stop = c.first;
        model::Section b = section_of({text_paragraph("y")});
        b.section_def.default_tab_stop = c.second;
        hwp.sections.push_back(std::move(a));
        hwp.sections.push_back(std::move(b));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_FLOAT_EQ(d.settings.default_tab_stop, c.expected) << c.first;
    }
}

// Word places endnotes (at the end of each section or of the document) by
// the document's settings alone: the settings take the place of the first
// section with endnotes; each section keeps its own.
TEST(ConversionDriver, EndnotePlaceGoesToTheSettings) {
    using P = doc::NotePosition;
    const struct {
        bool first_has, second_has;
        uint8_t first_place, second_place;
        std::optional<P> expected;
        std::string_view xml;  // in the settings part
    } cases[] = {
        {true, false, 1, 0, P::SectEnd, "<w:endnotePr><w:pos w:val=\"sectEnd\"/>"},
        {true, false, 0, 1, P::DocEnd, "<w:endnotePr><w:pos w:val=\"docEnd\"/>"},
        {false, true, 0, 1, P::SectEnd, "<w:endnotePr><w:pos w:val=\"sectEnd\"/>"},
        {true, true, 0, 1, P::DocEnd, "<w:endnotePr><w:pos w:val=\"docEnd\"/>"},
        {false, false, 1, 1, std::nullopt, "<w:endnotePr></w:endnotePr>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first_has << c.second_has << int(c.first_place) << int(c.second_place));
        model::HwpDocument hwp = small_document();
        for (const auto& [has, place] : {std::pair{c.first_has, c.first_place}, std::pair{c.second_has, c.second_place}}) {
            ParaBuilder b;
            b.text("body");
            if (has) {
                model::Note note;
                note.paragraphs.push_back(text_paragraph("note"));
                b.control(make_control<model::ControlKind::Endnote>(note));
            }
            model::Section s = section_of({b.build()});
            s.section_def.endnote_shape.placement = place;
            hwp.sections.push_back(std::move(s));
        }
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        EXPECT_EQ(d.settings.endnote_pr.pos, c.expected);
        const doc::Paragraph& brk = para_at(d.body, 0);
        ASSERT_TRUE(brk.section);
        const auto own = [](bool has, uint8_t place) -> std::optional<P> {
            if (!has) return std::nullopt;
            return place == 1 ? P::SectEnd : P::DocEnd;
        };
        EXPECT_EQ(brk.section->endnote_pr.pos, own(c.first_has, c.first_place));
        EXPECT_EQ(d.final_section.endnote_pr.pos, own(c.second_has, c.second_place));
        auto docx = tressel::docx::write_docx(d);
        ASSERT_TRUE(docx);
        const std::string settings = part_of(*docx, "word/settings.xml");
        EXPECT_NE(settings.find(c.xml), std::string::npos) << settings;
    }
}

// A header or footer whose stored lines pass its area stands over the body
// in HWP: the word margin on that side goes negative, so that the body
// starts (ends) at the margin whatever the story holds; one that fits keeps
// the plain margin. The A4 section's areas are 4252 high.
TEST(ConversionDriver, TallHeaderOrFooterStandsOverTheBody) {
    struct Case {
        const char* name;
        int32_t header_lines, footer_lines;  // lines of 1000 at a 1600 pitch (0: no story)
        bool second_section;                 // the stories in a section before the last
        const char* xml;
    };
    const Case cases[] = {
        {"both fit", 2, 2, false, "w:top=\"1984\" w:right=\"1701\" w:bottom=\"1701\""},
        {"header ends at the area", 1, 0, false, "w:top=\"1984\""},
        {"tall header", 4, 1, false, "w:top=\"-1984\" w:right=\"1701\" w:bottom=\"1701\""},
        {"tall footer", 1, 4, false, "w:top=\"1984\" w:right=\"1701\" w:bottom=\"-1701\""},
        {"tall header, earlier section", 4, 0, true, "w:top=\"-1984\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto story = [](int32_t lines, int32_t last_height) {
            model::HeaderFooter hf;
            for (int32_t k = 0; k < lines; ++k) {
                model::HwpParagraph p = text_paragraph("line");
                model::LineSeg seg;
                seg.vertical_pos = 1600 * k;
                seg.line_height = k + 1 == lines ? last_height : 1000;
                seg.text_height = seg.line_height;
                seg.line_spacing = 600;
                p.line_segs.push_back(seg);
                hf.paragraphs.push_back(std::move(p));
            }
            return hf;
        };
        std::vector<model::HwpParagraph> paras;
        // One line reaching the area's foot exactly fits.
        const int32_t last = c.header_lines == 1 ? 4252 : 1000;
        if (c.header_lines)
            paras.push_back(
                ParaBuilder().control(make_control<model::ControlKind::Header>(story(c.header_lines, last))).build());
        if (c.footer_lines)
            paras.push_back(
                ParaBuilder().control(make_control<model::ControlKind::Footer>(story(c.footer_lines, 1000))).build());
        paras.push_back(text_paragraph("body"));
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(a4_section(std::move(paras)));
        if (c.second_section) hwp.sections.push_back(a4_section({text_paragraph("next")}));
        worker::ExportReport report;
        const doc::WordDocument d = convert_ok(hwp, report);
        auto docx = tressel::docx::write_docx(d);
        ASSERT_TRUE(docx);
        const std::string body = part_of(*docx, "word/document.xml");
        const size_t first = body.find("<w:pgMar");
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(body.find(c.xml, first), std::string::npos) << body.substr(first, 160);
        // Only the section with the tall story changes.
        if (c.second_section) {
            const size_t second = body.find("<w:pgMar", first + 1);
            ASSERT_NE(second, std::string::npos);
            EXPECT_NE(body.find("w:top=\"1984\"", second), std::string::npos) << body.substr(second, 160);
        }
    }
}

TEST(ConversionDriver, EqualInputGivesEqualBytes) {
    model::HwpDocument hwp = small_document();
    model::Note note;
    note.paragraphs.push_back(text_paragraph("note"));
    hwp.sections.push_back(section_of({ParaBuilder().text("body").control(make_control<model::ControlKind::Footnote>(note)).build(),
                                       header_paragraph(model::HeaderFooterApply::Both, "head")}));
    worker::ExportReport r1, r2;
    const doc::WordDocument a = convert_ok(hwp, r1);
    const doc::WordDocument b = convert_ok(hwp, r2);
    EXPECT_EQ(r1, r2);
    auto x = tressel::docx::write_docx(a);
    auto y = tressel::docx::write_docx(b);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(*x, *y);
}

}  // namespace
}  // namespace mirn::hwp_to_word
