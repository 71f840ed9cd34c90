// Sections: the property check, page setup and margins, start kinds, page
// and note numbering, column definitions, and header and footer controls.

#include <gtest/gtest.h>

#include <tuple>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/sections.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;
using testing::text_paragraph;

// The baseline section the cases start from, taken from a fresh document: its page comes out as
// 61200 by 79200, which is 612 by 792 pt. It returns a new value each time, so a test can change
// its copy without touching another case.
doc::SectionProps letter() { return doc::new_word_document().final_section; }

// The outcome of one conversion, flattened for the checks. An empty failure means success. After a
// failure def is still default-built, so its numbers mean nothing until failure has been checked.
// last stays default-built when nothing was reported.
struct Converted {
    std::string failure;
    model::SectionDef def;
    worker::ReportItem last;
};
// Converts props inside a fresh document under the name s1. Settings that belong to the document
// and not to the section, such as note formats and the tab interval, are changed by setup, which
// runs before the conversion reads them. As setup is a plain function pointer, the lambdas passed
// for it cannot capture.
Converted convert(const doc::SectionProps& props, void (*setup)(doc::WordDocument&) = nullptr) {
    doc::WordDocument word = doc::new_word_document();
    if (setup) setup(word);
    worker::ExportReport report;
    auto got = convert_section_to_hwp(word, report, props, "s1");
    Converted out;
    // The report is read before the result is looked at, since a refused conversion can leave its
    // explanation there while returning no section at all. Only the newest item is kept, so a case
    // can check just the one that goes with the refusal.
    if (!report.items.empty()) out.last = report.items.back();
    if (!got) out.failure = got.error();
    else out.def = std::move(*got);
    return out;
}

TEST(Sections, PageSetup) {
    const Converted plain = convert(letter());
    ASSERT_EQ(plain.failure, "");
    const model::PageDef& p = plain.def.page_def;
    // Lengths go from points to HWPUNIT at 100 to the point, so 612 pt gives 61200 and the 36 pt
    // header distance gives 3600.
    EXPECT_EQ(p.width, 61200u);
    EXPECT_EQ(p.height, 79200u);
    EXPECT_EQ(p.margin_left, 7200u);
    EXPECT_EQ(p.margin_right, 7200u);
    EXPECT_EQ(p.margin_top, 3600u);  // the header distance; the header area takes the rest
    EXPECT_EQ(p.margin_bottom, 3600u);
    EXPECT_EQ(p.margin_header, 3600u);
    EXPECT_EQ(p.margin_footer, 3600u);
    EXPECT_EQ(p.margin_gutter, 0u);
    EXPECT_FALSE(p.landscape);
    EXPECT_EQ(plain.def.page_starts_on, 0);
    EXPECT_EQ(plain.def.page_start_number, 0);
    EXPECT_EQ(plain.def.footnote_shape.start_number, 1);

    // Here the source holds the page already turned, 842 wide and 595 high. The result wants the
    // short side as width with the landscape flag beside it, so the two are swapped: 595 pt
    // becomes the width 59500 and 842 pt the height 84200. Setting the flag without the swap would
    // describe a different page.
    doc::SectionProps landscape = letter();
    landscape.page_w = 842;
    landscape.page_h = 595;
    landscape.landscape = true;
    const Converted turned = convert(landscape);
    EXPECT_EQ(turned.def.page_def.width, 59500u);
    EXPECT_EQ(turned.def.page_def.height, 84200u);
    EXPECT_TRUE(turned.def.page_def.landscape);

    // A negative top or bottom margin (the body at its magnitude, whatever
    // the header or footer holds) gives the same page as the plain one.
    for (const auto [top, bottom] : {std::pair{-1.0f, 1.0f}, std::pair{1.0f, -1.0f}, std::pair{-1.0f, -1.0f}}) {
        doc::SectionProps overlapping = letter();
        // Multiplying by 1 or -1 changes the sign and keeps the magnitude, so p above serves as
        // the expected page for all three sign combinations.
        overlapping.margin_top *= top;
        overlapping.margin_bottom *= bottom;
        const Converted got = convert(overlapping);
        ASSERT_EQ(got.failure, "");
        const model::PageDef& q = got.def.page_def;
        EXPECT_EQ(std::tuple(q.margin_top, q.margin_bottom, q.margin_header, q.margin_footer, q.width, q.height),
                  std::tuple(p.margin_top, p.margin_bottom, p.margin_header, p.margin_footer, p.width, p.height));
    }

    // The header area is what lies between the header distance and the top margin. With 20 pt of
    // margin and a header at 36 pt that would be -16 pt, so the section is refused and not clamped
    // to zero.
    doc::SectionProps low_header = letter();
    low_header.margin_top = 20;
    low_header.header = 36;
    EXPECT_EQ(convert(low_header).failure, "INVALID_DIMENSION");
}

TEST(Sections, RefusalsAndNumbering) {
    // Each row changes one baseline section through set. An empty failure means the section must
    // convert. kind is compared with the last report item only when it is filled in, so an empty
    // kind does not claim that the report stayed empty.
    const struct {
        const char* name;
        void (*set)(doc::SectionProps&);
        std::string failure;
        std::string kind;
    } cases[] = {
        {"rtl", [](doc::SectionProps& s) { s.rtl = true; }, gap("UNMAPPED_PROPERTY_rtl"), "property"},
        {"rtl false", [](doc::SectionProps& s) { s.rtl = false; }, "", ""},
        {"line grid before valign",
         [](doc::SectionProps& s) {
             // Both properties are set at once because a conversion returns a single failure.
             // Getting the docGrid code back shows that the grid is checked before the vertical
             // alignment; swapping those checks would change the expected text.
             s.doc_grid = doc::DocGrid{doc::DocGridType::Lines, 18.0f, 0};
             s.valign = doc::SectionVAlign::Center;
         },
         gap("UNMAPPED_PROPERTY_docGrid"), "property"},
        {"grid of the default kind", [](doc::SectionProps& s) { s.doc_grid = doc::DocGrid{doc::DocGridType::Default, 18.0f, 0}; },
         "", ""},
        {"continuous", [](doc::SectionProps& s) { s.start = doc::SectionStart::Continuous; },
         gap("SECTION_START_MAPPING"), "section"},
        {"next column", [](doc::SectionProps& s) { s.start = doc::SectionStart::NextColumn; },
         gap("SECTION_START_MAPPING"), "section"},
        // Page numbers in a format HWP has a number shape for (those our HWP
        // to DOCX conversion writes among them) become page numbers of that
        // shape; other formats have none.
        {"roman page numbers", [](doc::SectionProps& s) { s.page_num_format = doc::NumFmt::LowerRoman; }, "", ""},
        {"letter page numbers", [](doc::SectionProps& s) { s.page_num_format = doc::NumFmt::UpperLetter; }, "", ""},
        {"circled page numbers", [](doc::SectionProps& s) { s.page_num_format = doc::NumFmt::DecimalEnclosedCircle; },
         "", ""},
        {"chicago page numbers", [](doc::SectionProps& s) { s.page_num_format = doc::NumFmt::Chicago; },
         gap("PAGE_NUMBER_FORMAT_MAPPING"), "section"},
        {"page number 65535", [](doc::SectionProps& s) { s.page_num_start = 65535; }, "", ""},
        {"page number 65536", [](doc::SectionProps& s) { s.page_num_start = 65536; }, "PAGE_NUMBER_RANGE", ""},
        {"page numbering set", [](doc::SectionProps& s) { s.page_num_set = true; }, "", ""},
    };
    for (const auto& k : cases) {
        // Built anew for each row, so that a property set by one case cannot decide the outcome of
        // the next.
        doc::SectionProps props = letter();
        k.set(props);
        const Converted got = convert(props);
        EXPECT_EQ(got.failure, k.failure) << k.name;
        if (!k.kind.empty()) EXPECT_EQ(got.last.kind, k.kind) << k.name;
    }
    // An odd-page start turns page_starts_on from the plain section's 0 into 1 and combines with
    // an explicit first number. 65535 is the largest value 16 bits hold and must arrive unchanged;
    // the table above has 65536 refused.
    doc::SectionProps odd = letter();
    odd.start = doc::SectionStart::OddPage;
    odd.page_num_start = 65535;
    EXPECT_EQ(convert(odd).def.page_starts_on, 1);
    EXPECT_EQ(convert(odd).def.page_start_number, 65535);

    // Note formats come from the document's settings, so they go in through setup and not through
    // the section. Lower-case roman becomes number shape 3. The endnote format is checked as well:
    // one without a number shape stops the conversion even though the document has no endnotes.
    const Converted roman = convert(letter(), [](doc::WordDocument& w) { w.settings.footnote_pr.num_fmt = doc::NumFmt::LowerRoman; });
    EXPECT_EQ(roman.def.footnote_shape.number_format, 3);
    EXPECT_EQ(convert(letter(), [](doc::WordDocument& w) { w.settings.endnote_pr.num_fmt = doc::NumFmt::Chicago; }).failure,
              "NOTE_NUMBER_FORMAT_MAPPING");
    EXPECT_EQ(convert(letter(), [](doc::WordDocument& w) { w.settings.default_tab_stop = -1; }).failure,
              "INVALID_DIMENSION");
    // The interval is stored as twice its length in HWPUNIT, as HWP and our
    // own HWP to DOCX read it: 40 pt is 8000.
    EXPECT_EQ(convert(letter(), [](doc::WordDocument& w) { w.settings.default_tab_stop = 40.0f; }).def.default_tab_stop, 8000u);
    // 36 pt is 3600 HWPUNIT, stored doubled as 7200.
    EXPECT_EQ(convert(letter(), [](doc::WordDocument& w) { w.settings.default_tab_stop = 36.0f; }).def.default_tab_stop, 7200u);
}

TEST(Sections, Columns) {
    // One report serves all the calls in this test, which lets a later check show that the
    // refusals before it added nothing.
    worker::ExportReport report;
    doc::SectionProps two = letter();
    // Equal columns: no widths are listed, so same_width is set and the width list stays empty,
    // while the 36 pt spacing becomes 3600. The true in third place comes out as separator type 1.
    two.columns = {2, 36.0f, true, {}};
    const auto got = convert_columns_to_hwp(report, two, "s0");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->column_count, 2);
    EXPECT_EQ(got->spacing, 3600);
    EXPECT_TRUE(got->same_width);
    EXPECT_TRUE(got->widths.empty());
    EXPECT_EQ(got->separator_type, 1);

    doc::SectionProps listed = letter();
    // With listed columns each entry gives its own width and the gap after it. The gaps come from
    // the entries, 12 pt as 1200 and 0 as 0, and the common spacing of 10 pt does not appear among
    // them.
    listed.columns = {2, 10.0f, false, {{100.0f, 12.0f}, {200.0f, 0.0f}}};
    const auto widths = convert_columns_to_hwp(report, listed, "s0");
    ASSERT_TRUE(widths);
    EXPECT_EQ(std::vector<uint16_t>(widths->widths.begin(), widths->widths.end()), (std::vector<uint16_t>{10000, 20000}));
    EXPECT_EQ(std::vector<uint16_t>(widths->gaps.begin(), widths->gaps.end()), (std::vector<uint16_t>{1200, 0}));
    EXPECT_FALSE(widths->same_width);

    doc::SectionProps three = letter();
    // Three columns with only two listed entries: the count and the list must agree, and the
    // missing width is not made up.
    three.columns = {3, 10.0f, false, {{1.0f, 1.0f}, {1.0f, 1.0f}}};
    EXPECT_EQ(convert_columns_to_hwp(report, three, "s0").error(), "INVALID_COLUMN_WIDTHS");
    doc::SectionProps wide = letter();
    // 400 pt of spacing comes to 40000 units, more than a signed 16-bit number can hold (32767),
    // and is refused instead of being wrapped or cut down.
    wide.columns = {2, 400.0f, false, {}};
    EXPECT_EQ(convert_columns_to_hwp(report, wide, "s0").error(), "DIMENSION_RANGE");
    // This has to stand before the next conversion. The two refusals above return plain codes and
    // leave no report item, whereas the column count below is expected through gap() and with a
    // blocked item naming the section.
    EXPECT_TRUE(report.items.empty());
    doc::SectionProps many = letter();
    many.columns = {65, 1.0f, false, {}};
    EXPECT_EQ(convert_columns_to_hwp(report, many, "s0").error(), gap("INVALID_COLUMN_COUNT"));
    EXPECT_EQ(report.items.back(), (worker::ReportItem{"s0", "columns", "blocked", "INVALID_COLUMN_COUNT"}));
}

TEST(Sections, HeadersAndFooters) {
    // Converts one header or footer set and hands back its controls. even_and_odd is on unless a
    // call turns it off, and failure may be null when the caller expects success. Every call also
    // checks that hidden stays false, so this helper does not suit sets whose first page hides the
    // story.
    const auto controls_of = [](doc::HeaderSet set, bool footer, bool title_page, std::string* failure,
                                bool even_and_odd = true) {
        Conversion c;
        c.word.settings.even_and_odd_headers = even_and_odd;
        // The ids in a HeaderSet are keys into word.parts. All three stories hold the same text
        // here, so a test tells them apart by how the control applies and not by what it says.
        for (const uint32_t id : {1u, 2u, 3u}) c.word.parts[id].blocks = {doc::make_block(text_paragraph("story"))};
        std::vector<model::Control> controls;
        bool hidden = false;
        const Status s = convert_header_footer_set_to_hwp(c.ctx(), set, footer, title_page, "s0", controls, hidden);
        if (failure) *failure = s ? "" : s.error();
        EXPECT_FALSE(hidden);
        return controls;
    };
    using A = model::HeaderFooterApply;
    const auto even = controls_of({.even = 2}, false, false, nullptr);
    ASSERT_EQ(even.size(), 1u);
    EXPECT_EQ(even[0].kind(), model::ControlKind::Header);
    EXPECT_EQ(even[0].header_footer()->apply, A::Even);
    EXPECT_EQ(even[0].header_footer()->paragraphs.at(0).text, "story");

    // The default story's control comes first and the even one second, and the presence of
    // separate even pages narrows the default from Both to Odd.
    const auto both = controls_of({.default_ = 1, .even = 2}, true, false, nullptr);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].kind(), model::ControlKind::Footer);
    EXPECT_EQ(both[0].header_footer()->apply, A::Odd);
    EXPECT_EQ(both[1].header_footer()->apply, A::Even);
    const auto only = controls_of({.default_ = 1}, false, false, nullptr, false);
    EXPECT_EQ(only.at(0).header_footer()->apply, A::Both);
    // Even pages naming the default story: one story on every page, as the
    // source had it (its text once, where two controls would hold it twice).
    const auto shared = controls_of({.default_ = 1, .even = 1}, true, false, nullptr);
    // It is the shared id that folds the two into one. Parts 1 and 2 have equal text as well, yet
    // they gave two controls above.
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].header_footer()->apply, A::Both);

    std::string failure;
    controls_of({.first = 3}, true, false, &failure);
    EXPECT_EQ(failure, gap("FIRST_PAGE_HEADER_MAPPING"));  // a first-page story without a title page
}

// Word shows the even-page story only where the document sets even and odd
// pages apart; then the default story stands on odd pages alone.
TEST(Sections, EvenPagesApartOnlyWithTheDocumentSetting) {
    using A = model::HeaderFooterApply;
    // applies lists the expected controls in order. even_referenced says whether the even story's
    // id must end up among the referenced stories: a story with text that is shown nowhere has to
    // stay out, while an empty one loses nothing by not being shown and counts as dealt with.
    struct Case {
        const char* what;
        bool apart;
        doc::HeaderSet set;
        std::vector<A> applies;
        bool even_referenced;
    };
    const std::vector<Case> cases = {
        {"default and even, set apart", true, {.default_ = 1, .even = 2}, {A::Odd, A::Even}, true},
        {"default alone, set apart: even pages show nothing", true, {.default_ = 1}, {A::Odd}, false},
        {"default and even, not set apart: the even story shows nowhere", false, {.default_ = 1, .even = 2},
         {A::Both}, false},
        {"even alone, not set apart", false, {.even = 2}, {}, false},
        {"an empty even story, not set apart, shows nothing anyway", false, {.default_ = 1, .even = 3}, {A::Both},
         true},
    };
    for (const Case& c : cases) {
        Conversion conv;
        conv.word.settings.even_and_odd_headers = c.apart;
        conv.word.parts[1].blocks = {doc::make_block(text_paragraph("odd"))};
        conv.word.parts[2].blocks = {doc::make_block(text_paragraph("even"))};
        // The empty story is one paragraph without text, not a part without blocks.
        conv.word.parts[3].blocks = {doc::make_block(text_paragraph(""))};
        std::vector<model::Control> controls;
        bool hidden = false;
        ASSERT_TRUE(convert_header_footer_set_to_hwp(conv.ctx(), c.set, false, false, "s0", controls, hidden))
            << c.what;
        std::vector<A> applies;
        for (const model::Control& control : controls) applies.push_back(control.header_footer()->apply);
        EXPECT_EQ(applies, c.applies) << c.what;
        // A set without an even story is looked up as id 0, which none of the parts here uses, so
        // the expected answer is false. The lookup relies on ctx() reaching the same state the
        // conversion wrote to.
        EXPECT_EQ(conv.ctx().referenced_stories.contains(c.set.even.value_or(0)), c.even_referenced)
            << c.what;
    }
}

// A distinct first page shows the section's story or nothing: HWP says the
// latter with a page-hide control on the section's first page. Our HWP to
// DOCX conversion writes a page-hide control that way (the first-page story
// then holds empty paragraphs of the hidden one's properties).
TEST(Sections, FirstPageStoriesShowTheSectionsStoryOrNothing) {
    const auto text = [](std::string_view t) { return doc::BlockList{doc::make_block(text_paragraph(t))}; };
    // Two empty paragraphs, the first one centred, set against a story of a single paragraph. A
    // first-page story that is empty throughout therefore counts as showing nothing, whatever its
    // paragraph count or alignment.
    const auto blank = [] {
        doc::Paragraph p = doc::new_paragraph();
        p.props.align = doc::Justification::Center;
        return doc::BlockList{doc::make_block(p), doc::make_block(doc::new_paragraph())};
    };
    // own and first are the default and first-page stories; without a value the set does not name
    // that story at all. This differs from an empty story: on a title page with no default story,
    // an absent first-page story hides nothing, but a blank one sets hidden.
    struct Case {
        const char* what;
        std::optional<doc::BlockList> own, first;
        bool title_page;
        std::string failure;  // empty when it maps
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"a title page, no stories", std::nullopt, std::nullopt, true, "", false},
        {"the first page shows the section's story", text("story"), text("story"), true, "", false},
        {"the first page shows nothing of it", text("story"), blank(), true, "", true},
        {"a title page without a first-page story", text("story"), std::nullopt, true, "", true},
        {"nothing on any page", blank(), blank(), true, "", true},
        {"nothing to show on the first page either", std::nullopt, blank(), true, "", true},
        {"the first page shows other text", text("story"), text("cover"), true, gap("FIRST_PAGE_HEADER_MAPPING"), false},
        {"only the first page shows text", std::nullopt, text("cover"), true, gap("FIRST_PAGE_HEADER_MAPPING"), false},
        {"a first-page story without a title page", text("story"), text("story"), false,
         gap("FIRST_PAGE_HEADER_MAPPING"), false},
    };
    for (const Case& c : cases) {
        Conversion conv;
        doc::HeaderSet set;
        if (c.own) {
            conv.word.parts[1].blocks = *c.own;
            set.default_ = 1;
        }
        if (c.first) {
            // The first-page story always gets an id of its own, even where its text equals the
            // default's. The two must therefore be matched by content; comparing ids would refuse
            // the case that shows the section's story.
            conv.word.parts[2].blocks = *c.first;
            set.first = 2;
        }
        std::vector<model::Control> controls;
        bool hidden = false;
        const Status s = convert_header_footer_set_to_hwp(conv.ctx(), set, true, c.title_page, "s0", controls, hidden);
        EXPECT_EQ(s ? "" : s.error(), c.failure) << c.what;
        // After a refusal neither hidden nor the controls are checked, so callers cannot count on
        // what they hold then.
        if (!c.failure.empty()) continue;
        EXPECT_EQ(hidden, c.hidden) << c.what;
        // The section's own story is carried; the first-page one is accounted for.
        EXPECT_EQ(controls.size(), c.own ? 1u : 0u) << c.what;
        if (c.first) EXPECT_TRUE(conv.ctx().referenced_stories.contains(2)) << c.what;
    }
}

// Builds side, field, side in one paragraph, all with default run properties. Each later insertion
// asks for the text size again, because the field before it has made the paragraph longer. The
// checks are EXPECT and not ASSERT since an ASSERT can only be used in a function returning void.
doc::Paragraph page_number_paragraph(doc::Justification align = doc::Justification::Center, std::string_view side = "",
                                     std::string instr = "PAGE") {
    doc::Paragraph p = doc::new_paragraph();
    p.props.align = align;
    EXPECT_TRUE(doc::para_insert_text(p, 0, std::string(side), doc::CharProps{}));
    doc::obj::Field f;
    f.instr = std::move(instr);
    f.result = "1";
    EXPECT_TRUE(doc::para_insert_object(p, p.text.size(), doc::InlineObject{std::move(f)}, doc::CharProps{}));
    EXPECT_TRUE(doc::para_insert_text(p, p.text.size(), std::string(side), doc::CharProps{}));
    return p;
}

// The paragraph our HWP to DOCX conversion writes for a page-number
// position: alignment and story give the position, the character on both
// sides the side character, a letter switch the number shape.
TEST(Sections, PageNumberParagraphs) {
    using J = doc::Justification;
    const auto as_begin_result_end = [] {
        // As a package gives it back: the field's begin, its result, its end.
        doc::Paragraph p = doc::new_paragraph();
        p.props.align = J::Right;
        doc::obj::FieldStart start;
        // The instruction has spaces around it, which recognition must ignore, and the result "1"
        // is ordinary text between begin and end, which must not count as other text beside the
        // number.
        start.instr = " PAGE ";
        EXPECT_TRUE(doc::para_insert_object(p, 0, doc::InlineObject{start}, doc::CharProps{}));
        EXPECT_TRUE(doc::para_insert_text(p, p.text.size(), "1", doc::CharProps{}));
        EXPECT_TRUE(doc::para_insert_object(p, p.text.size(), doc::InlineObject{doc::obj::FieldEnd{}}, doc::CharProps{}));
        return p;
    };
    // Takes the paragraph by value, so each case changes its own copy.
    const auto with = [](doc::Paragraph p, void (*change)(doc::Paragraph&)) {
        change(p);
        return p;
    };
    struct Case {
        const char* what;
        doc::Paragraph para;
        bool footer;
        std::optional<uint8_t> position;  // none: not a page number position
        char32_t side = 0;
        // 3 is also what the call below passes as the section's format. Only the case with a
        // letter switch in its field expects another value, 4.
        uint8_t format = 3;               // the section's, unless the field says
    };
    // The story and the alignment together choose the position: left in a header is 1, centred in
    // a footer 5, right in a footer 6. Justified text has no position. A side character counts
    // only when it stands on both sides, so "-" around the field gives a dash, while a lone "("
    // before it leaves the paragraph as ordinary text.
    const std::vector<Case> cases = {
        {"centred in a footer", page_number_paragraph(), true, 5},
        {"left in a header", page_number_paragraph(J::Left), false, 1},
        {"right in a footer, read back", as_begin_result_end(), true, 6},
        {"between hyphens", page_number_paragraph(J::Center, "-"), true, 5, U'-'},
        {"in capital letters", page_number_paragraph(J::Center, "", "PAGE \\* ALPHABETIC"), true, 5, 0, 4},
        {"justified", page_number_paragraph(J::Justify), true, std::nullopt},
        {"with another text", with(page_number_paragraph(), [](doc::Paragraph& p) {
             EXPECT_TRUE(doc::para_insert_text(p, 0, "Page ", doc::CharProps{}));
         }), true, std::nullopt},
        {"a prefix of its own", with(page_number_paragraph(), [](doc::Paragraph& p) {
             EXPECT_TRUE(doc::para_insert_text(p, 0, "(", doc::CharProps{}));
         }), true, std::nullopt},
        {"in a style", with(page_number_paragraph(), [](doc::Paragraph& p) { p.props.style = "Footer"; }), true,
         std::nullopt},
        {"with run properties", with(page_number_paragraph(), [](doc::Paragraph& p) {
             doc::CharProps bold;
             bold.bold = true;
             p.runs.front().props = doc::RunProps(bold);
         }), true, std::nullopt},
        {"another field", page_number_paragraph(J::Center, "", "NUMPAGES"), true, std::nullopt},
        {"text alone", text_paragraph("1"), true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto pos = page_number_position(c.para, c.footer, 3);
        // This must stop the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(pos.has_value(), c.position.has_value()) << c.what;
        if (!pos) continue;
        EXPECT_EQ(pos->position, *c.position) << c.what;
        EXPECT_EQ(pos->dash_char, c.side) << c.what;
        EXPECT_EQ(pos->prefix_char, 0u) << c.what;
        EXPECT_EQ(pos->suffix_char, 0u) << c.what;
        EXPECT_EQ(pos->format, c.format) << c.what;
    }
}

// A first-page story read back from a package has shapes with ids of their
// own. Our HWP to DOCX conversion says a page that hides the page number,
// or the footer but not the number (HWP draws it apart), with a first-page
// footer that is the section's with those paragraphs left empty (of their
// properties). The number paragraph at the footer's end is the section's
// page-number position again, and the first page hides what is left empty.
TEST(Sections, FirstPageStoriesOfAHiddenPageNumber) {
    // Paragraphs made with ids 7 and 8 differ in nothing but the shape's id, which the comparison
    // of stories has to overlook.
    const auto line = [](uint32_t id) {
        doc::Paragraph p = doc::new_paragraph();
        p.props.align = doc::Justification::Right;
        doc::obj::Shape shape;
        shape.kind = doc::ShapeKind::Line;
        shape.extra.id = id;
        EXPECT_TRUE(doc::para_insert_object(p, 0, doc::InlineObject{std::move(shape)}, doc::CharProps{}));
        return p;
    };
    // Keeps the paragraph's properties and its mark and drops text, objects and runs. A bare new
    // paragraph would not do: where only part of a story is left empty, one with other properties
    // is refused.
    const auto blank = [](const doc::Paragraph& of) {
        doc::Paragraph p = doc::new_paragraph();
        p.props = of.props;
        p.mark = of.mark;
        return p;
    };
    const auto story = [](std::vector<doc::Paragraph> ps) {
        doc::BlockList blocks;
        for (doc::Paragraph& p : ps) blocks.push_back(doc::make_block(std::move(p)));
        return blocks;
    };
    const doc::Paragraph number = page_number_paragraph();
    // Text, a shape and the page number at the end. Once the number is taken out as a position,
    // two paragraphs remain for the footer control, hence the 2 in the cases below.
    const doc::BlockList own = story({text_paragraph("foot"), line(7), number});
    struct Case {
        const char* what;
        doc::BlockList own, first;
        std::string failure;  // empty when it maps
        // The two flags are independent, and the cases cover all four combinations. hidden is for
        // the footer's story, number_hidden for the page number taken from its end.
        bool hidden, number_hidden;
        size_t footer_paragraphs;  // 0: no footer control
    };
    // The paragraphs before the number are judged together: all shown or all empty. With "foot"
    // and the line empty but the number present, hidden is true and number_hidden false; with
    // "foot" kept and only the line empty, no page hide can express it and the set is refused. A
    // footer of the number alone leaves no control behind.
    const std::vector<Case> cases = {
        {"all of it shown, its shape with another id", own, story({text_paragraph("foot"), line(8), number}), "",
         false, false, 2},
        {"all of it left empty", own, story({blank(text_paragraph("foot")), blank(line(7)), blank(number)}), "", true,
         true, 2},
        {"the number left out", own, story({text_paragraph("foot"), line(8), blank(number)}), "", false, true, 2},
        {"the footer left out, its number shown", own, story({blank(text_paragraph("foot")), blank(line(7)), number}),
         "", true, false, 2},
        {"a footer of the number alone, left out", story({number}), story({blank(number)}), "", true, true, 0},
        {"a footer of the number alone, shown", story({number}), story({number}), "", false, false, 0},
        {"part of the footer left out", own, story({text_paragraph("foot"), blank(line(7)), number}),
         gap("FIRST_PAGE_HEADER_MAPPING"), false, false, 0},
        {"the number and part of the footer left out", own,
         story({text_paragraph("foot"), blank(line(7)), blank(number)}), gap("FIRST_PAGE_HEADER_MAPPING"), false,
         false, 0},
        {"another text in the number's place", own, story({text_paragraph("foot"), line(7), text_paragraph("cover")}),
         gap("FIRST_PAGE_HEADER_MAPPING"), false, false, 0},
        {"a paragraph of other properties left empty", own,
         story({text_paragraph("foot"), line(7), doc::new_paragraph()}), gap("FIRST_PAGE_HEADER_MAPPING"), false,
         false, 0},
        {"one paragraph fewer", own, story({text_paragraph("foot"), line(7)}), gap("FIRST_PAGE_HEADER_MAPPING"),
         false, false, 0},
        // Not at the story's end, the number is text of the story, which a
        // page hide cannot leave out alone.
        {"the number not last, left out", story({number, text_paragraph("foot")}),
         story({blank(number), text_paragraph("foot")}), gap("FIRST_PAGE_HEADER_MAPPING"), false, false, 0},
    };
    for (const Case& c : cases) {
        Conversion conv;
        conv.word.parts[1].blocks = c.own;
        conv.word.parts[2].blocks = c.first;
        std::vector<model::Control> controls;
        bool hidden = false;
        SectionPageNumber page_number;
        // Passing page_number is what lets the conversion lift the number out of the footer; the
        // position and its first-page flag come back through it.
        const Status s = convert_header_footer_set_to_hwp(conv.ctx(), {.default_ = 1, .first = 2}, true, true, "s0",
                                                          controls, hidden, &page_number);
        EXPECT_EQ(s ? "" : s.error(), c.failure) << c.what;
        if (!c.failure.empty()) continue;
        EXPECT_EQ(hidden, c.hidden) << c.what;
        EXPECT_EQ(page_number.hidden_on_first_page, c.number_hidden) << c.what;
        ASSERT_TRUE(page_number.control) << c.what;
        EXPECT_EQ(page_number.control->position, 5) << c.what;
        ASSERT_EQ(controls.size(), c.footer_paragraphs ? 1u : 0u) << c.what;
        if (c.footer_paragraphs) EXPECT_EQ(controls[0].header_footer()->paragraphs.size(), c.footer_paragraphs);
    }

    // The page number stands on every page: a set with an even story of its
    // own keeps it as text, and so does a set after one that took it.
    for (const bool even : {true, false}) {
        Conversion conv;
        conv.word.settings.even_and_odd_headers = even;
        conv.word.parts[1].blocks = own;
        conv.word.parts[3].blocks = story({text_paragraph("even")});
        std::vector<model::Control> controls;
        bool hidden = false;
        SectionPageNumber page_number;
        // Stands for an earlier set that has already supplied the section's page number, so in the
        // round without an even story this alone keeps the number from being taken.
        page_number.taken = !even;
        doc::HeaderSet set{.default_ = 1};
        if (even) set.even = 3;
        ASSERT_TRUE(convert_header_footer_set_to_hwp(conv.ctx(), set, true, false, "s0", controls, hidden,
                                                     &page_number));
        EXPECT_FALSE(page_number.control) << even;
        ASSERT_FALSE(controls.empty()) << even;
        // All three paragraphs of the story remain, the number among them, where the sets above
        // kept two.
        EXPECT_EQ(controls[0].header_footer()->paragraphs.size(), 3u) << even;
    }
}

// Each control put in front takes 8 character positions, so three of them move the paragraph's
// text by 24: offsets 0 and 1 become 24 and 25, and the count goes from 3 to 27. The text itself
// stays as it is, and the controls keep the order they were given in.
TEST(Sections, ControlsMoveTheFirstParagraph) {
    model::HwpParagraph p = model::HwpParagraph::new_empty();
    p.text = "ab";
    p.char_offsets = {0, 1};
    p.char_shapes = {model::CharShapeRef{0, 3}};
    // One more than the two letters of the text.
    p.char_count = 3;
    std::vector<model::Control> controls;
    controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    controls.push_back(model::Control::make<model::ControlKind::Header>(model::HeaderFooter{}));
    controls.push_back(model::Control::make<model::ControlKind::Footer>(model::HeaderFooter{}));
    ASSERT_TRUE(prepend_section_controls(p, std::move(controls)));
    EXPECT_EQ(std::vector<uint32_t>(p.char_offsets.begin(), p.char_offsets.end()), (std::vector<uint32_t>{24, 25}));
    // The first shape does not move with the text. It still starts at 0, so the positions of the
    // new controls have a character shape too.
    EXPECT_EQ(p.char_shapes[0].start, 0u);
    EXPECT_EQ(p.char_count, 27u);
    ASSERT_EQ(p.controls.size(), 3u);
    EXPECT_EQ(p.controls[0].kind(), model::ControlKind::ColumnDef);
    EXPECT_EQ(p.controls[1].kind(), model::ControlKind::Header);
    EXPECT_EQ(p.controls[2].kind(), model::ControlKind::Footer);
}

}  // namespace
}  // namespace mirn::word_to_hwp
