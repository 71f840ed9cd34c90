// The conversion driver with stand-in mappers: the document gates, the
// sections and their controls, the closing checks, the document properties
// and the failure epilogue; and the library's own mappers as they stand.

#include <gtest/gtest.h>

#include <functional>

#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {
namespace {

using worker::ReportItem;

// ---- Stand-in mappers --------------------------------------------------------

struct Fakes {
    std::vector<std::string> calls;  // mapper and parent id, in call order
    std::vector<size_t> block_counts;
    std::function<Status(WordToHwpContext&)> on_settings;
    std::function<Result<std::vector<model::HwpParagraph>>(WordToHwpContext&, std::span<const doc::BlockRef>)> on_blocks;
};
Fakes g;

model::HwpParagraph text_paragraph(std::string_view text) {
    model::HwpParagraph p;
    p.text = std::string(text);
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < text.size(); ++i) offsets.push_back(i);
    p.char_offsets = offsets;
    p.char_shapes = {model::CharShapeRef{0, 0}};
    p.char_count = static_cast<uint32_t>(text.size()) + 1;
    return p;
}

WordToHwpMappers fake_mappers() {
    WordToHwpMappers m;
    m.apply_export_markers = [](const doc::WordDocument&, worker::ExportReport&) -> Status {
        g.calls.push_back("markers");
        return {};
    };
    m.convert_metadata_to_hwp = [](WordToHwpContext&) -> Status {
        g.calls.push_back("metadata");
        return {};
    };
    m.convert_embedded_fonts_to_hwp = [](WordToHwpContext&) -> Status {
        g.calls.push_back("fonts");
        return {};
    };
    m.convert_settings_to_hwp = [](WordToHwpContext& ctx) -> Status {
        g.calls.push_back("settings");
        return g.on_settings ? g.on_settings(ctx) : Status{};
    };
    m.convert_section_to_hwp = [](const doc::WordDocument&, worker::ExportReport&, const doc::SectionProps& props,
                                  std::string_view id) -> Result<model::SectionDef> {
        g.calls.push_back("section " + std::string(id));
        model::SectionDef def;
        def.page_def.width = static_cast<uint32_t>(props.page_w * 100);
        def.page_def.height = static_cast<uint32_t>(props.page_h * 100);
        return def;
    };
    m.convert_blocks_to_hwp = [](WordToHwpContext& ctx, std::span<const doc::BlockRef> blocks, std::string_view id,
                                 uint32_t depth) -> Result<std::vector<model::HwpParagraph>> {
        g.calls.push_back("blocks " + std::string(id) + " depth " + std::to_string(depth));
        g.block_counts.push_back(blocks.size());
        if (g.on_blocks) return g.on_blocks(ctx, blocks);
        std::vector<model::HwpParagraph> out;
        for (const auto& b : blocks) out.push_back(text_paragraph(std::get<doc::Paragraph>(b->v).text));
        return out;
    };
    m.empty_hwp_paragraph = [](WordToHwpContext&) -> Result<model::HwpParagraph> {
        g.calls.push_back("empty");
        return text_paragraph("");
    };
    m.convert_columns_to_hwp = [](worker::ExportReport&, const doc::SectionProps& props,
                                  std::string_view id) -> Result<model::ColumnDef> {
        g.calls.push_back("columns " + std::string(id));
        model::ColumnDef col;
        col.column_count = static_cast<uint16_t>(props.columns.count);
        return col;
    };
    m.convert_story_to_hwp = [](WordToHwpContext& ctx, uint32_t story, std::string_view id,
                                uint32_t depth) -> Result<std::vector<model::HwpParagraph>> {
        g.calls.push_back("story " + std::to_string(story) + " " + std::string(id) + " depth " + std::to_string(depth));
        ctx.referenced_stories.insert(story);
        return std::vector<model::HwpParagraph>{text_paragraph("story " + std::to_string(story))};
    };
    return m;
}

class ConversionDriver : public ::testing::Test {
protected:
    void SetUp() override { g = Fakes{}; }

    std::expected<model::HwpDocument, std::string> convert(const doc::WordDocument& word) {
        return convert_word_to_hwp(word, report, fake_mappers());
    }

    worker::ExportReport report;
};

doc::WordDocument document_of(std::initializer_list<std::string_view> texts) {
    doc::WordDocument word = doc::new_word_document();
    word.body.clear();
    for (auto t : texts) word.body.push_back(doc::make_block(doc::paragraph_from_text(t, {})));
    return word;
}

// Gives body paragraph i section properties of its own (closing a section).
void close_section_at(doc::WordDocument& word, size_t i, uint32_t columns = 1) {
    doc::SectionProps props = word.final_section;
    props.columns.count = columns;
    std::get<doc::Paragraph>(word.body[i]->v).section = props;
}

ReportItem blocked(std::string source, std::string kind, std::string reason) {
    return {std::move(source), std::move(kind), "blocked", std::move(reason)};
}
ReportItem native(std::string source, std::string kind) {
    return {std::move(source), std::move(kind), "native", "NATIVE_OBJECT"};
}

// ---- Gates ---------------------------------------------------------------------

struct Gate {
    const char* name;
    std::function<void(doc::WordDocument&)> set;
    ReportItem item;
};

std::vector<Gate> gates() {
    const ReportItem review = blocked("document", "review", "REVIEW_RECORD_MAPPING");
    const ReportItem part = blocked("document", "document", "DOCUMENT_PART_MAPPING");
    const ReportItem setting = blocked("document", "settings", "DOCUMENT_SETTING_MAPPING");
    return {
        {"revision", [](auto& d) { d.revisions.push_back({}); }, review},
        {"comment", [](auto& d) { d.comments[1] = {}; }, review},
        {"comment and revision", [](auto& d) { d.comments[1] = {}; d.revisions.push_back({}); }, review},
        {"revision and glossary", [](auto& d) { d.revisions.push_back({}); d.glossary.push_back({}); }, review},
        {"glossary", [](auto& d) { d.glossary.push_back({}); }, part},
        {"bibliography", [](auto& d) { d.bibliography_sources.push_back({}); }, part},
        {"glossary and tracking", [](auto& d) { d.glossary.push_back({}); d.settings.track_revisions = true; }, part},
        {"document protection", [](auto& d) { d.settings.protection_edit = "readOnly"; }, setting},
        {"formatting protection", [](auto& d) { d.settings.protection_formatting = true; }, setting},
        {"password hashes kept", [](auto& d) { d.settings.protection_attributes = {{"w:hashValue", "aGFzaA=="}}; }, setting},
        {"protection and comment", [](auto& d) { d.settings.protection_edit = "comments"; d.comments[1] = {}; }, review},
        {"trackRevisions", [](auto& d) { d.settings.track_revisions = true; }, setting},
        {"mirrorMargins", [](auto& d) { d.settings.mirror_margins = true; }, setting},
        {"autoHyphenation", [](auto& d) { d.settings.auto_hyphenation = true; }, setting},
        {"doNotUseHTMLParagraphAutoSpacing", [](auto& d) { d.settings.do_not_use_html_paragraph_auto_spacing = true; }, setting},
        {"allowSpaceOfSameStyleInTable", [](auto& d) { d.settings.allow_space_of_same_style_in_table = true; }, setting},
        {"balanceSingleByteDoubleByteWidth", [](auto& d) { d.settings.balance_single_byte_double_byte_width = true; }, setting},
        {"doNotWrapTextWithPunct", [](auto& d) { d.settings.do_not_wrap_text_with_punct = true; }, setting},
        {"attachedTemplate", [](auto& d) { d.settings.attached_template = "Normal.dotm"; }, setting},
        {"linkStyles", [](auto& d) { d.settings.link_styles = true; }, setting},
        {"page background colour", [](auto& d) { d.settings.background_color = doc::Rgb{0xFF, 0xF0, 0xE0}; }, setting},
        {"page background picture", [](auto& d) { d.settings.background_picture = doc::BackgroundPicture{"word/media/image1.png", "tile", ""}; }, setting},
        // Shown, but beyond a plain colour and a stretched or tiled picture.
        {"themed page background colour", [](auto& d) {
             d.settings.display_background_shape = true;
             d.settings.background_color = doc::Rgb{0x44, 0x72, 0xC4};
             d.settings.background_beyond_held = true; }, setting},
        {"page background picture filling as a pattern", [](auto& d) {
             d.settings.display_background_shape = true;
             d.settings.background_picture = doc::BackgroundPicture{"word/media/image1.png", "pattern", ""}; }, setting},
        {"page background picture with a title", [](auto& d) {
             d.settings.display_background_shape = true;
             d.settings.background_picture = doc::BackgroundPicture{"word/media/image1.png", "frame", "Paper"}; }, setting},
        {"text watermark", [](auto& d) { d.settings.watermark = doc::TextWatermark{}; }, setting},
        {"footnotePr position", [](auto& d) { d.settings.footnote_pr.pos = doc::NotePosition::BeneathText; }, setting},
        {"footnotePr start", [](auto& d) { d.settings.footnote_pr.num_start = 1; }, setting},
        {"endnotePr format", [](auto& d) { d.settings.endnote_pr.num_fmt = doc::NumFmt::LowerRoman; }, setting},
        {"endnotePr restart", [](auto& d) { d.settings.endnote_pr.num_restart = doc::NoteNumRestart::EachSect; }, setting},
        {"footnote separator", [](auto& d) { d.footnote_specials.separator = doc::BlockList{}; }, setting},
        {"footnote continuation separator", [](auto& d) { d.footnote_specials.continuation_separator = doc::BlockList{}; }, setting},
        {"footnote continuation notice", [](auto& d) { d.footnote_specials.continuation_notice = doc::BlockList{}; }, setting},
        {"endnote separator", [](auto& d) { d.endnote_specials.separator = doc::BlockList{}; }, setting},
        {"endnote continuation separator", [](auto& d) { d.endnote_specials.continuation_separator = doc::BlockList{}; }, setting},
        {"endnote continuation notice", [](auto& d) { d.endnote_specials.continuation_notice = doc::BlockList{}; }, setting},
    };
}

TEST_F(ConversionDriver, GatesRefuseBeforeAnyMapper) {
    for (const Gate& gate : gates()) {
        SetUp();
        report = {};
        doc::WordDocument word = document_of({"text"});
        gate.set(word);
        const auto got = convert(word);
        ASSERT_FALSE(got.has_value()) << gate.name;
        EXPECT_EQ(got.error(), "EXPORT_MAPPER_GAP:" + gate.item.reasonCode) << gate.name;
        EXPECT_EQ(report.items, std::vector<ReportItem>{gate.item}) << gate.name;
        EXPECT_TRUE(g.calls.empty()) << gate.name;
        EXPECT_TRUE(report.checks.empty()) << gate.name;
    }
}

TEST_F(ConversionDriver, GatesPassWhenOffOrAbsent) {
    const std::pair<const char*, std::function<void(doc::WordDocument&)>> passing[] = {
        {"nothing set", [](auto&) {}},
        {"flags off", [](auto& d) {
             auto& s = d.settings;
             s.track_revisions = s.mirror_margins = s.auto_hyphenation = s.link_styles = false;
             s.do_not_use_html_paragraph_auto_spacing = s.allow_space_of_same_style_in_table = false;
             s.balance_single_byte_double_byte_width = s.do_not_wrap_text_with_punct = false;
             s.attached_template.reset();
             s.protection_edit.reset();
             s.protection_formatting = false;
             s.protection_attributes.clear();
             s.footnote_pr = {};
             s.endnote_pr = {};
         }},
        {"no document protection", [](auto& d) { d.settings.protection_edit.reset(); }},
        {"formatting protection off", [](auto& d) { d.settings.protection_formatting = false; }},
        {"no password hashes", [](auto& d) { d.settings.protection_attributes.clear(); }},
        // Settings the gates do not look at.
        {"moves and zoom", [](auto& d) {
             d.settings.track_moves = false;
             d.settings.zoom_kind = doc::ZoomKind::PercentOnly;
             d.settings.zoom_percent = 120;
             d.settings.even_and_odd_headers = true;
         }},
    };
    for (const auto& [name, set] : passing) {
        SetUp();
        report = {};
        doc::WordDocument word = document_of({"text"});
        set(word);
        const auto got = convert(word);
        ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
        EXPECT_EQ(report.items, std::vector<ReportItem>{native("s0", "section")}) << name;
        EXPECT_EQ(g.calls.front(), "markers") << name;
    }
}

// ---- Sections --------------------------------------------------------------------

TEST_F(ConversionDriver, ThreeSections) {
    doc::WordDocument word = document_of({"a", "b", "c", "d"});
    close_section_at(word, 0, 2);
    close_section_at(word, 2, 3);
    report.source.paragraphs = 5;
    report.output.tables = 2;
    report.items.push_back({"earlier", "note", "native", "NATIVE_OBJECT"});
    report.checks.push_back({"document-only", false});
    const auto got = convert(word);
    ASSERT_TRUE(got.has_value()) << got.error();

    const std::vector<std::string> calls = {
        "markers", "metadata", "fonts", "settings",
        "section s0", "blocks s0 depth 0", "columns s0",
        "section s1", "blocks s1 depth 0", "columns s1",
        "section s2", "blocks s2 depth 0", "columns s2"};
    EXPECT_EQ(g.calls, calls);
    EXPECT_EQ(g.block_counts, (std::vector<size_t>{1, 2, 1}));
    ASSERT_EQ(got->sections.size(), 3u);
    const uint16_t columns[] = {2, 3, 1};
    for (size_t i = 0; i < 3; ++i) {
        const auto& first = got->sections[i].paragraphs.front();
        ASSERT_FALSE(first.controls.empty());
        ASSERT_NE(first.controls[0].column_def(), nullptr);
        EXPECT_EQ(first.controls[0].column_def()->column_count, columns[i]);
        EXPECT_EQ(first.controls.size(), 1u);
        EXPECT_EQ(got->sections[i].section_def.outline_numbering_id, 0);
    }
    EXPECT_EQ(got->sections[1].paragraphs.size(), 2u);
    EXPECT_EQ(got->sections[1].paragraphs[1].text, "c");
    const std::vector<ReportItem> items = {
        {"earlier", "note", "native", "NATIVE_OBJECT"}, native("s0", "section"), native("s1", "section"),
        native("s2", "section")};
    EXPECT_EQ(report.items, items);
    // The counts are reset; earlier checks keep their place and a failed one stays failed.
    EXPECT_EQ(report.source, worker::ContentCounts{});
    EXPECT_EQ(report.output, worker::ContentCounts{});
    const std::vector<worker::FidelityCheck> checks = {{"document-only", false}, {"native-object-mapping", true}};
    EXPECT_EQ(report.checks, checks);

    const model::DocProperties& p = got->doc_properties;
    EXPECT_EQ(p.section_count, 3);
    EXPECT_EQ(p.page_start_num, 1);
    EXPECT_EQ(p.footnote_start_num, 1);
    EXPECT_EQ(p.endnote_start_num, 1);
    EXPECT_EQ(p.picture_start_num, 0);
    EXPECT_EQ(p.table_start_num, 0);
    EXPECT_EQ(p.equation_start_num, 0);
    ASSERT_EQ(got->doc_info.font_faces.size(), 7u);
    for (const auto& faces : got->doc_info.font_faces) EXPECT_TRUE(faces.empty());
    ASSERT_EQ(got->doc_info.tab_defs.size(), 1u);
    EXPECT_TRUE(got->doc_info.tab_defs[0].tabs.empty());
    EXPECT_FALSE(got->doc_info.tab_defs[0].auto_left || got->doc_info.tab_defs[0].auto_right);
    EXPECT_TRUE(got->doc_info.char_shapes.empty() && got->doc_info.para_shapes.empty());
}

TEST_F(ConversionDriver, LastParagraphClosingASectionLeavesAnEmptyOne) {
    doc::WordDocument word = document_of({"a", "b"});
    close_section_at(word, 1);
    const auto got = convert(word);
    ASSERT_TRUE(got.has_value()) << got.error();
    ASSERT_EQ(got->sections.size(), 2u);
    EXPECT_EQ(g.block_counts, (std::vector<size_t>{2, 0}));
    ASSERT_EQ(got->sections[1].paragraphs.size(), 1u);
    EXPECT_EQ(got->sections[1].paragraphs[0].text, "");
    EXPECT_EQ(std::ranges::count(g.calls, std::string("empty")), 1);
    EXPECT_EQ(report.items, (std::vector<ReportItem>{native("s0", "section"), native("s1", "section")}));
}

TEST_F(ConversionDriver, EmptyBodyIsAnInvalidRange) {
    doc::WordDocument word = document_of({});
    const auto got = convert(word);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "INVALID_SECTION_RANGE");
    EXPECT_EQ(report.items, std::vector<ReportItem>{blocked("document", "document", "INVALID_SECTION_RANGE")});
    EXPECT_TRUE(report.checks.empty());
}

// HWP keeps a section's header and footer on in the sections after it: a
// section naming the stories of the section before (as our HWP to DOCX
// conversion writes the word sections it cuts one HWP section into) gives
// no controls of its own; one naming others gives its own.
TEST_F(ConversionDriver, HeadersOfTheSectionBeforeCarryOn) {
    doc::WordDocument word = document_of({"a", "b", "c"});
    word.parts[10] = {};
    word.parts[20] = {};
    word.final_section.headers.default_ = 10;
    word.final_section.footers.default_ = 20;
    close_section_at(word, 0);
    close_section_at(word, 1);
    std::get<doc::Paragraph>(word.body[1]->v).section->footers.default_ = 10;
    const auto got = convert(word);
    ASSERT_TRUE(got.has_value()) << got.error();
    ASSERT_EQ(got->sections.size(), 3u);
    const auto kinds = [&](size_t s) {
        std::vector<model::ControlKind> out;
        for (const auto& c : got->sections[s].paragraphs[0].controls) out.push_back(c.kind());
        return out;
    };
    using K = model::ControlKind;
    EXPECT_EQ(kinds(0), (std::vector<K>{K::ColumnDef, K::Header, K::Footer}));
    EXPECT_EQ(kinds(1), (std::vector<K>{K::ColumnDef, K::Footer}));  // the header carries on
    EXPECT_EQ(kinds(2), (std::vector<K>{K::ColumnDef, K::Footer}));  // the footer changes back
}

TEST_F(ConversionDriver, HeadersAndFootersLeadTheFirstParagraph) {
    doc::WordDocument word = document_of({"ab", "second"});
    word.parts[10] = {};
    word.parts[11] = {};
    word.parts[20] = {};
    word.parts[21] = {};
    word.settings.even_and_odd_headers = true;
    word.final_section.headers.default_ = 10;
    word.final_section.headers.even = 11;
    word.final_section.footers.default_ = 20;
    word.final_section.footers.even = 21;
    const auto got = convert(word);
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto& first = got->sections[0].paragraphs[0];
    ASSERT_EQ(first.controls.size(), 5u);
    EXPECT_NE(first.controls[0].column_def(), nullptr);
    const std::pair<model::ControlKind, model::HeaderFooterApply> want[] = {
        {model::ControlKind::Header, model::HeaderFooterApply::Odd},
        {model::ControlKind::Header, model::HeaderFooterApply::Even},
        {model::ControlKind::Footer, model::HeaderFooterApply::Odd},
        {model::ControlKind::Footer, model::HeaderFooterApply::Even}};
    const char* texts[] = {"story 10", "story 11", "story 20", "story 21"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(first.controls[i + 1].kind(), want[i].first) << i;
        ASSERT_NE(first.controls[i + 1].header_footer(), nullptr);
        EXPECT_EQ(first.controls[i + 1].header_footer()->apply, want[i].second) << i;
        EXPECT_EQ(first.controls[i + 1].header_footer()->paragraphs.at(0).text, texts[i]);
    }
    // Five 8-unit slots in front of "ab".
    EXPECT_EQ(first.char_offsets.to_vector(), (std::vector<uint32_t>{40, 41}));
    EXPECT_EQ(first.char_count, 43u);
    EXPECT_EQ(first.char_shapes.size(), 1u);
    EXPECT_EQ(first.char_shapes[0].start, 0u);
    EXPECT_TRUE(got->sections[0].paragraphs[1].controls.empty());
    EXPECT_NE(std::ranges::find(g.calls, std::string("story 10 s0 depth 1")), g.calls.end());
}

TEST_F(ConversionDriver, DefaultHeaderAloneAppliesToBothPages) {
    doc::WordDocument word = document_of({"x"});
    word.parts[4] = {};
    word.final_section.footers.default_ = 4;
    const auto got = convert(word);
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto& controls = got->sections[0].paragraphs[0].controls;
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[1].kind(), model::ControlKind::Footer);
    EXPECT_EQ(controls[1].header_footer()->apply, model::HeaderFooterApply::Both);

    SetUp();
    report = {};
    word.final_section.footers = {};
    word.final_section.headers.even = 4;
    word.settings.even_and_odd_headers = true;
    const auto even_only = convert(word);
    ASSERT_TRUE(even_only.has_value()) << even_only.error();
    const auto& even_controls = even_only->sections[0].paragraphs[0].controls;
    ASSERT_EQ(even_controls.size(), 2u);
    EXPECT_EQ(even_controls[1].kind(), model::ControlKind::Header);
    EXPECT_EQ(even_controls[1].header_footer()->apply, model::HeaderFooterApply::Even);
}

// Without even and odd pages set apart Word shows the even-page story on no
// page: a story of text there is refused as one that nothing shows.
TEST_F(ConversionDriver, EvenStoryWithoutEvenPagesApartIsRefused) {
    doc::WordDocument word = document_of({"x"});
    word.parts[4].blocks = {doc::make_block(doc::paragraph_from_text("odd", {}))};
    word.parts[5].blocks = {doc::make_block(doc::paragraph_from_text("even", {}))};
    word.final_section.headers = {.default_ = 4, .even = 5};
    const auto got = convert(word);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "EXPORT_MAPPER_GAP:UNREFERENCED_STORY_MAPPING");
    EXPECT_EQ(report.items.back(), (ReportItem{"document", "story", "blocked", "UNREFERENCED_STORY_MAPPING"}));
}

// A first-page story without a title page has no HWP form. (A title page
// whose first page shows the section's stories or nothing of them maps to
// a page-hide control; the sections test has those cases.)
TEST_F(ConversionDriver, FirstPageHeadersAreRefused) {
    const std::pair<const char*, std::function<void(doc::SectionProps&)>> cases[] = {
        {"first header", [](auto& s) { s.headers.first = 3; }},
        {"first footer", [](auto& s) { s.footers.first = 3; }},
        {"first page with text of its own", [](auto& s) {
             s.title_page = true;
             s.headers.first = 4;
         }},
    };
    for (const auto& [name, set] : cases) {
        SetUp();
        report = {};
        doc::WordDocument word = document_of({"a", "b"});
        word.parts[3] = {};
        word.parts[4].blocks = {doc::make_block(doc::paragraph_from_text("cover", {}))};
        close_section_at(word, 0);
        set(word.final_section);
        const auto got = convert(word);
        ASSERT_FALSE(got.has_value()) << name;
        EXPECT_EQ(got.error(), "EXPORT_MAPPER_GAP:FIRST_PAGE_HEADER_MAPPING") << name;
        EXPECT_EQ(report.items, (std::vector<ReportItem>{native("s0", "section"),
                                                          blocked("s1", "header-footer", "FIRST_PAGE_HEADER_MAPPING")}))
            << name;
    }
}

TEST_F(ConversionDriver, OutlineNumberingReachesEverySection) {
    doc::WordDocument word = document_of({"a", "b"});
    close_section_at(word, 0);
    g.on_blocks = [](WordToHwpContext& ctx, std::span<const doc::BlockRef> blocks)
        -> Result<std::vector<model::HwpParagraph>> {
        if (!ctx.outline_numbering_id) ctx.outline_numbering_id = 5;
        return std::vector<model::HwpParagraph>(blocks.size(), text_paragraph("x"));
    };
    const auto got = convert(word);
    ASSERT_TRUE(got.has_value()) << got.error();
    for (const auto& s : got->sections) EXPECT_EQ(s.section_def.outline_numbering_id, 5);
}

// ---- Closing checks ---------------------------------------------------------------

TEST_F(ConversionDriver, UnreferencedStory) {
    doc::WordDocument word = document_of({"a"});
    word.parts[7] = {};
    const auto got = convert(word);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "EXPORT_MAPPER_GAP:UNREFERENCED_STORY_MAPPING");
    EXPECT_EQ(report.items, (std::vector<ReportItem>{native("s0", "section"),
                                                      blocked("document", "story", "UNREFERENCED_STORY_MAPPING")}));
    EXPECT_TRUE(report.checks.empty());
}

TEST_F(ConversionDriver, UnhandledSideData) {
    const auto bytes = std::make_shared<const std::vector<uint8_t>>();
    doc::WordDocument word = document_of({"a"});
    word.side_data["mirn/session.json"] = bytes;  // private: never reported
    word.side_data["word/webSettings.xml"] = bytes;
    word.side_data["custom/b.bin"] = bytes;
    word.side_data["custom/a.bin"] = bytes;
    g.on_settings = [](WordToHwpContext& ctx) -> Status {
        ctx.handled_names.insert("word/webSettings.xml");
        ctx.handled_names.insert("custom/a.bin");
        return {};
    };
    const auto got = convert(word);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "EXPORT_MAPPER_GAP:CUSTOM_DOCUMENT_DATA_MAPPING");
    EXPECT_EQ(report.items.back(), blocked("custom/b.bin", "metadata", "CUSTOM_DOCUMENT_DATA_MAPPING"));

    SetUp();
    report = {};
    word.side_data.erase("custom/b.bin");
    g.on_settings = [](WordToHwpContext& ctx) -> Status {
        ctx.handled_names.insert("word/webSettings.xml");
        ctx.handled_names.insert("custom/a.bin");
        return {};
    };
    EXPECT_TRUE(convert(word).has_value());
}

TEST_F(ConversionDriver, MoreThan65535Sections) {
    doc::WordDocument word = document_of({});
    for (int i = 0; i < 65535; ++i) word.body.push_back(doc::make_block(doc::paragraph_from_text("p", {})));
    for (size_t i = 0; i + 1 < word.body.size(); ++i) close_section_at(word, i);  // 65,534 and the final one
    const auto ok = convert(word);
    ASSERT_TRUE(ok.has_value()) << ok.error();
    EXPECT_EQ(ok->doc_properties.section_count, 65535);

    SetUp();
    report = {};
    close_section_at(word, word.body.size() - 1);  // now one more, empty, final section
    const auto got = convert(word);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), "RESOURCE_LIMIT");
    EXPECT_EQ(report.items.size(), 65537u);
    EXPECT_EQ(report.items[65535], native("s65535", "section"));
    EXPECT_EQ(report.items.back(), blocked("document", "document", "RESOURCE_LIMIT"));
}

// ---- Failure epilogue ----------------------------------------------------------------

TEST_F(ConversionDriver, FailuresLeaveOneBlockedItem) {
    struct Case {
        const char* name;
        std::function<Result<std::vector<model::HwpParagraph>>(WordToHwpContext&)> blocks;
        std::vector<ReportItem> items;
        std::string failure;
    };
    const Case cases[] = {
        {"bare code", [](WordToHwpContext&) -> Result<std::vector<model::HwpParagraph>> { return fail("INVALID_DIMENSION"); },
         {blocked("document", "document", "INVALID_DIMENSION")}, "INVALID_DIMENSION"},
        {"recorded gap",
         [](WordToHwpContext& ctx) -> Result<std::vector<model::HwpParagraph>> {
             return fail(record_mapping_gap(ctx.report, "s0/b0", "paragraph", "FRAME_MAPPING"));
         },
         {blocked("s0/b0", "paragraph", "FRAME_MAPPING")}, "EXPORT_MAPPER_GAP:FRAME_MAPPING"},
        {"gap then bare code",
         [](WordToHwpContext& ctx) -> Result<std::vector<model::HwpParagraph>> {
             record_mapping_gap(ctx.report, "s0/b0", "table", "INVALID_CELL_SPAN");
             return fail("RESOURCE_LIMIT");
         },
         {blocked("s0/b0", "table", "INVALID_CELL_SPAN")}, "RESOURCE_LIMIT"},
        {"other items first",
         [](WordToHwpContext& ctx) -> Result<std::vector<model::HwpParagraph>> {
             worker::record_native_object(ctx.report.items, "s0/b0", "paragraph");
             return fail("TEXT_LIMIT");
         },
         {native("s0/b0", "paragraph"), blocked("document", "document", "TEXT_LIMIT")}, "TEXT_LIMIT"},
    };
    for (const Case& c : cases) {
        SetUp();
        report = {};
        g.on_blocks = [&](WordToHwpContext& ctx, std::span<const doc::BlockRef>) { return c.blocks(ctx); };
        const auto got = convert(document_of({"a"}));
        ASSERT_FALSE(got.has_value()) << c.name;
        EXPECT_EQ(got.error(), c.failure) << c.name;
        EXPECT_EQ(report.items, c.items) << c.name;
        EXPECT_TRUE(report.checks.empty()) << c.name;
    }
}

// ---- The library's own mappers ------------------------------------------------------

TEST(WordToHwpMappers, StandInsReportWhatTheyCannotCarry) {
    struct Case {
        const char* name;
        std::function<void(doc::WordDocument&)> set;
        ReportItem item;
    };
    const Case cases[] = {
        {"picture",
         [](auto& d) {
             doc::Paragraph p;
             p.text = "\xEF\xBF\xBC";
             doc::obj::Image image;
             image.media = "media/image1.webp";
             d.media[image.media] = std::make_shared<const std::vector<uint8_t>>(8, 0);
             p.objects = {{image}};
             d.body = {doc::make_block(std::move(p))};
         },
         blocked("s0/b0/o0", "picture", "IMAGE_FORMAT_MAPPING")},
        // The gates still come first.
        {"comment", [](auto& d) { d.comments[0] = {}; d.core.title = "x"; },
         blocked("document", "review", "REVIEW_RECORD_MAPPING")},
    };
    for (const Case& c : cases) {
        doc::WordDocument word = doc::new_word_document();
        c.set(word);
        worker::ExportReport report;
        const auto got = convert_word_to_hwp(word, report);
        ASSERT_FALSE(got.has_value()) << c.name;
        EXPECT_EQ(got.error(), "EXPORT_MAPPER_GAP:" + c.item.reasonCode) << c.name;
        EXPECT_EQ(report.items, std::vector<ReportItem>{c.item}) << c.name;
    }
}

TEST(WordToHwpMappers, NewDocumentConvertsThroughTheBodyMappers) {
    const doc::WordDocument word = doc::new_word_document();
    worker::ExportReport report;
    const auto got = convert_word_to_hwp(word, report);
    ASSERT_TRUE(got.has_value()) << got.error();
    ASSERT_EQ(got->sections.size(), 1u);
    ASSERT_EQ(got->sections[0].paragraphs.size(), 1u);
    EXPECT_EQ(got->sections[0].paragraphs[0].controls[0].kind(), model::ControlKind::ColumnDef);
    for (const auto& item : report.items) EXPECT_NE(item.disposition, "blocked") << item.sourceId;
}

// ---- Section controls ---------------------------------------------------------------

TEST(SectionControls, PrependShiftsEveryPosition) {
    model::HwpParagraph p = text_paragraph("ab");
    p.char_shapes = {model::CharShapeRef{0, 4}, model::CharShapeRef{1, 5}};
    p.range_tags.push_back({0, 2, 7});
    p.line_segs = {model::LineSeg{}, model::LineSeg{.text_start = 1}};
    p.controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{"own"}));
    p.control_data.push_back(std::optional<model::Bytes>(model::Bytes{1}));
    p.field_ranges.push_back({0, 1, 0});
    std::vector<model::Control> controls;
    controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    controls.push_back(model::Control::make<model::ControlKind::Header>(model::HeaderFooter{}));
    controls.push_back(model::Control::make<model::ControlKind::Footer>(model::HeaderFooter{}));
    ASSERT_TRUE(prepend_section_controls(p, std::move(controls)).has_value());
    EXPECT_EQ(p.char_offsets.to_vector(), (std::vector<uint32_t>{24, 25}));
    EXPECT_EQ(std::vector<model::CharShapeRef>(p.char_shapes.begin(), p.char_shapes.end()),
              (std::vector<model::CharShapeRef>{{0, 4}, {25, 5}}));
    EXPECT_EQ(p.char_count, 27u);
    EXPECT_EQ(p.range_tags[0], (model::RangeTag{24, 26, 7}));
    EXPECT_EQ(p.line_segs[0].text_start, 0u);
    EXPECT_EQ(p.line_segs[1].text_start, 25u);
    EXPECT_EQ(p.field_ranges[0].control_idx, 3u);
    ASSERT_EQ(p.controls.size(), 4u);
    EXPECT_EQ(p.controls[0].kind(), model::ControlKind::ColumnDef);
    EXPECT_EQ(p.controls[1].kind(), model::ControlKind::Header);
    EXPECT_EQ(p.controls[2].kind(), model::ControlKind::Footer);
    EXPECT_EQ(p.controls[3].kind(), model::ControlKind::Bookmark);
    ASSERT_EQ(p.control_data.size(), 4u);
    EXPECT_FALSE(p.control_data[0].has_value());
    EXPECT_TRUE(p.control_data[3].has_value());
}

TEST(SectionControls, PrependPastThe32BitRangeChangesNothing) {
    model::HwpParagraph p = text_paragraph("a");
    p.char_offsets = {UINT32_MAX - 7};
    const model::HwpParagraph before = p;
    std::vector<model::Control> controls;
    controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    EXPECT_EQ(prepend_section_controls(p, std::move(controls)), std::unexpected(std::string("TEXT_LIMIT")));
    EXPECT_EQ(p.char_offsets.to_vector(), before.char_offsets.to_vector());
    EXPECT_TRUE(p.controls.empty());
    EXPECT_EQ(p.char_count, before.char_count);

    model::HwpParagraph q = text_paragraph("a");
    q.char_offsets = {UINT32_MAX - 8};
    std::vector<model::Control> one;
    one.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    EXPECT_TRUE(prepend_section_controls(q, std::move(one)).has_value());
    EXPECT_EQ(q.char_offsets[0], UINT32_MAX);
}

}  // namespace
}  // namespace mirn::word_to_hwp
