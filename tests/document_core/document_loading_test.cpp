// Document loading: sniffing, load-time passes, line-layout checks, the
// core's small queries and whole loads of documents built here.
#include <gtest/gtest.h>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "base/utf.h"
#include "document_core/load_passes.h"
#include "parser/hwp3/hwp3_fixture.h"
#include "parser/hwpx/section.h"
#include "parser/hwp5_fixture.h"
#include "parser/record.h"
#include "platform/zip_writer.h"
#include "tools/sample_document.h"

namespace drel::core {
namespace {

using model::HwpParagraph;
using model::LineSeg;

// A literal passed here turns into a string_view that ends at its first zero byte, so input
// holding zeros has to be built as a vector instead.
std::vector<uint8_t> bytes_of(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Builds an archive in which the entry names are what matters: the content of an entry is the
// single letter x. If finish fails, the failure is recorded and an empty vector is returned, so
// the caller's own checks still run without touching a missing result.
std::vector<uint8_t> zip_with(std::initializer_list<std::string_view> names) {
    platform::ZipWriter w;
    for (auto n : names) w.add(n, std::string_view("x"));
    auto z = w.finish();
    EXPECT_TRUE(z);
    return z ? *z : std::vector<uint8_t>{};
}

TEST(DocumentLoading, SniffSourceFormat) {
    std::vector<uint8_t> cfb = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(sniff_source_format({}), SourceFormat::Unknown);
    // Seven of the eight signature bytes must not match, and input shorter than the signature has
    // to be handled without reading past its end.
    EXPECT_EQ(sniff_source_format(std::vector<uint8_t>(cfb.begin(), cfb.begin() + 7)), SourceFormat::Unknown);
    EXPECT_EQ(sniff_source_format(cfb), SourceFormat::Hwp5);
    EXPECT_EQ(sniff_source_format(bytes_of("HWP Document File V3.00 \x1a\x01\x02")), SourceFormat::Hwp3);
    // This is the start of the HWP 3 signature text cut off after 16 characters; a partial match
    // must stay Unknown.
    EXPECT_EQ(sniff_source_format(bytes_of("HWP Document Fil")), SourceFormat::Unknown);
    EXPECT_EQ(sniff_source_format(zip_with({"Contents/content.hpf", "Contents/header.xml"})), SourceFormat::Hwpx);
    // The archive of the previous check without Contents/content.hpf: the header entry alone is
    // not enough to be taken for HWPX.
    EXPECT_EQ(sniff_source_format(zip_with({"Contents/header.xml"})), SourceFormat::Unknown);
}

TEST(DocumentLoading, UnreadableInputIsInvalidFile) {
    // The inputs are empty, shorter than the eight-byte CFB signature, and longer than it without
    // matching. All three have to end in the same kind of error, worded as a CFB failure, because
    // bytes of no known format are reported that way.
    for (const auto& input : {std::vector<uint8_t>{}, bytes_of("abcde"), bytes_of("0123456789abcdef")}) {
        auto core = load_document(input);
        ASSERT_FALSE(core);
        ASSERT_TRUE(std::holds_alternative<DocumentCoreError::InvalidFile>(core.error().value));
        // Just the start of the message is compared, which leaves the detail after the CFB prefix
        // free to differ between the three inputs.
        EXPECT_TRUE(to_string(core.error()).starts_with("유효하지 않은 파일: CFB 오류: ")) << to_string(core.error());
    }
    // A zip that lacks the required entries gets the HWPX message naming them, not the CFB wording
    // expected for the other unreadable inputs.
    auto zip = load_document(zip_with({"mimetype"}));
    ASSERT_FALSE(zip);
    EXPECT_EQ(to_string(zip.error()),
              "유효하지 않은 파일: HWPX 오류: 필수 파일 누락: ZIP 컨테이너지만 HWPX 필수 항목(Contents/content.hpf, "
              "Contents/header.xml)이 없거나 읽을 수 없습니다");
}

// Makes a paragraph whose stored char_count is independent of its text, so a test can set the two
// apart. The segments start at 0, 1, 2 and so on, share vertical position 0 and have a non-zero
// height; char_offsets is left empty.
HwpParagraph paragraph_with_segs(size_t segs, uint32_t char_count, std::string text = "x") {
    HwpParagraph p;
    p.text = std::move(text);
    p.char_count = char_count;
    for (size_t i = 0; i < segs; ++i) p.line_segs.push_back(LineSeg{uint32_t(i), 0, 1000, 1000, 850, 600, 0, 0, 0});
    return p;
}

TEST(DocumentLoading, ExcessLineSegmentsAreDropped) {
    struct Case {
        size_t segs;
        uint32_t char_count;
        bool kept;
    };
    // The cases fit a limit of char_count + 64 segments: 200 is over 164 and is dropped, 100 is
    // within 114 and is kept, and 65 is over the limit for a count of 0 but not for 1. The last
    // case guards the sum: in 32 bits 0xFFFFFFFF + 64 wraps to 63, and 70 segments would then be
    // dropped wrongly.
    for (const Case c : {Case{200, 100, false}, Case{100, 50, true}, Case{65, 0, false}, Case{65, 1, true},
                         Case{64, 0, true}, Case{70, 0xFFFFFFFF, true}}) {
        auto p = paragraph_with_segs(c.segs, c.char_count);
        clear_excess_line_segs(p);
        // The result is all or nothing: an excessive list is emptied completely, not cut down to
        // the limit.
        EXPECT_EQ(p.line_segs.size(), c.kept ? c.segs : 0u) << c.segs << "/" << c.char_count;
    }
}

TEST(DocumentLoading, PreorderWalkVisitsParagraphBeforeItsControls) {
    HwpParagraph outer = paragraph_with_segs(0, 1, "outer");
    model::HwpTable table;
    model::HwpCell cell;
    cell.paragraphs = {paragraph_with_segs(0, 1, "cell")};
    table.cells.push_back(cell);
    outer.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(table)));
    // The initializer list copies outer, so the table has to be in its controls before this line;
    // a control added to outer afterwards would not be walked.
    std::vector<HwpParagraph> list = {outer, paragraph_with_segs(0, 1, "next")};
    std::vector<std::string> seen;
    for_each_paragraph_preorder(list, [&](HwpParagraph& p) { seen.push_back(p.text); });
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "cell", "next"}));
}

TEST(DocumentLoading, LineLayoutChecks) {
    // The position of a paragraph in this section is the index the expected checks name, so
    // inserting one in the middle shifts the numbers 2, 3 and 7 used below.
    model::Section s;
    s.paragraphs.push_back(paragraph_with_segs(0, 1, "text without lines"));  // kind 0
    s.paragraphs.push_back(paragraph_with_segs(0, 1, ""));                    // nothing
    // The paragraph has a line, so it does not count as missing lines; the zero height set on that
    // line is what gets reported.
    auto zero = paragraph_with_segs(1, 1, "a");
    zero.line_segs[0].line_height = 0;
    s.paragraphs.push_back(zero);                                             // kind 1
    s.paragraphs.push_back(paragraph_with_segs(1, 42, std::string(41, 'x')));  // kind 2 from HWPX only
    s.paragraphs.push_back(paragraph_with_segs(1, 42, std::string(40, 'x')));  // nothing
    // Same 41 letters as the reported paragraph, but a line break in the text exempts it from the
    // single-long-line check. The paragraph after it is exempt because it has two segments.
    s.paragraphs.push_back(paragraph_with_segs(1, 42, std::string(41, 'x') + "\n"));
    s.paragraphs.push_back(paragraph_with_segs(2, 42, "two lines"));
    model::HwpTable table;
    model::HwpCell cell;
    // Column and row differ on purpose, so that swapping them in the packed cell position would
    // show: column 2 goes in the high 16 bits and row 3 in the low ones, giving 131075.
    cell.col = 2;
    cell.row = 3;
    cell.paragraphs = {paragraph_with_segs(1, 1, "ok"), paragraph_with_segs(0, 1, "missing")};
    table.cells.push_back(cell);
    // The holder has a line of its own and no text, so it yields no check itself and the one
    // expected entry for paragraph 7 comes from the second paragraph of its cell.
    auto holder = paragraph_with_segs(1, 9, "");
    holder.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(table)));
    s.paragraphs.push_back(holder);

    using K = LineLayoutCheck::Kind;
    using L = LineLayoutCheck::Location;
    const std::vector<model::Section> sections = {s};
    auto hwp5 = build_line_layout_checks(sections, false);
    std::vector<LineLayoutCheck> expected = {
        {L::BodyParagraph, 0, 0, 0, 0, 0, K::MissingLineSegs},
        {L::BodyParagraph, 0, 2, 0, 0, 0, K::ZeroHeightLine},
        {L::TableCellParagraph, 0, 7, 0, 1, (2u << 16) | 3u, K::MissingLineSegs},
    };
    EXPECT_EQ(hwp5, expected);
    auto hwpx = build_line_layout_checks(sections, true);
    // Checks come out in document order whatever their kind, so the extra entry for paragraph 3
    // belongs between those for paragraphs 2 and 7, not at the end.
    expected.insert(expected.begin() + 2, LineLayoutCheck{L::BodyParagraph, 0, 3, 0, 0, 0, K::SingleLongLine});
    EXPECT_EQ(hwpx, expected);
}

// Builds a paragraph with one click-here field whose command carries the guide text. No field
// range is set: the caller must add one that ties a span of the text to control 0, or the field
// covers nothing.
HwpParagraph click_here_paragraph(std::string text, std::string guide, uint32_t attr) {
    HwpParagraph p;
    p.text = std::move(text);
    uint32_t pos = 0;
    // Positions run 0, 1, 2 with no gap left for the field's control. One step per character fits
    // texts whose characters each take a single UTF-16 unit, as the ones used here do.
    for (size_t i = 0; i < base::char_count(p.text); ++i) p.char_offsets.push_back(pos++);
    model::Field f;
    f.field_type = model::FieldType::ClickHere;
    f.attr = attr;
    // The number before the guide is its length in UTF-16 units, not in UTF-8 bytes: 입력하세요 is
    // written as 5, though it takes 15 bytes. A byte count would make the parsed guide run on into
    // the HelpState part.
    f.command = "Clickhere:set:30:Direction:wstring:" + std::to_string(base::utf8_to_utf16(guide).size()) + ":" + guide +
                " HelpState:wstring:0: ";
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(std::move(f)));
    return p;
}

TEST(DocumentLoading, ClickHereGuideTextIsCleared) {
    // Guide text, guide text + spaces: cleared; modified field or other text: kept.
    struct Case {
        std::string text;
        uint32_t attr;
        std::string after;
    };
    for (const Case& c : {Case{"입력하세요", 0, ""}, Case{"입력하세요  ", 0, ""}, Case{"입력하세요", 0x8000, "입력하세요"},
                          Case{"홍길동", 0, "홍길동"}}) {
        auto p = click_here_paragraph(c.text, "입력하세요", c.attr);
        // The range covers the whole text, trailing spaces included, so the second case tests that
        // spaces after the guide do not make it count as typed text.
        p.field_ranges.push_back({0, base::char_count(c.text), 0});
        clear_click_here_guide_text(p);
        EXPECT_EQ(p.text, c.after) << c.text;
    }
    // Two fields in one paragraph both lose their guide text.
    auto p = click_here_paragraph("이름|이름", "이름", 0);
    // The copied control gives the second range a field of its own to point to, at index 1. The
    // ranges are half-open, with the bar at character 2 between them. Taking out the first two
    // characters moves the second field from 3..5 to 1..3, so stale indexes would remove the wrong
    // text or leave some behind.
    p.controls.push_back(p.controls[0]);
    p.field_ranges = {{0, 2, 0}, {3, 5, 1}};
    clear_click_here_guide_text(p);
    EXPECT_EQ(p.text, "|");
}

// The runs of a click-here field `id` with guide text `guide`, `prop` its
// property word, and `inner` its text as a package holds it.
std::string click_here_runs(int id, const std::string& guide, const std::string& inner, int prop = 9) {
    // The begin and end runs are paired by the id, so two fields in one paragraph need different
    // ids. The inner text goes between them unchanged and must therefore consist of whole runs.
    return "<hp:run charPrIDRef=\"1\"><hp:ctrl><hp:fieldBegin id=\"" + std::to_string(id) +
           "\" type=\"CLICK_HERE\" name=\"\" editable=\"1\"><hp:parameters cnt=\"2\" name=\"\">"
           "<hp:integerParam name=\"Prop\">" + std::to_string(prop) + "</hp:integerParam>"
           "<hp:stringParam name=\"Command\">Clickhere:set:9:Direction:wstring:" +
           std::to_string(base::utf8_to_utf16(guide).size()) + ":" + guide +
           " HelpState:wstring:0: </hp:stringParam></hp:parameters></hp:fieldBegin></hp:ctrl></hp:run>" + inner +
           "<hp:run charPrIDRef=\"1\"><hp:ctrl><hp:fieldEnd beginIDRef=\"" + std::to_string(id) +
           "\"/></hp:ctrl></hp:run>";
}

// The guide refers to character shape 2 while the text around it uses 1, so putting it back must
// also restore the shape change at its start and end, not just the letters.
std::string guide_run(const std::string& guide) { return "<hp:run charPrIDRef=\"2\"><hp:t>" + guide + "</hp:t></hp:run>"; }

TEST(DocumentLoading, ClickHereGuideTextGoesBackWhereTheLoadTookItFrom) {
    // This field encloses a click-here field in one of the cases. It must not be counted among the
    // emptied ones, although its range is left without text too when the guide inside it goes.
    const std::string hyperlink_begin =
        "<hp:run charPrIDRef=\"1\"><hp:ctrl><hp:fieldBegin id=\"30\" type=\"HYPERLINK\" name=\"\"><hp:parameters "
        "cnt=\"1\" name=\"\"><hp:stringParam name=\"Command\">http\\://a/;1;0;0;</hp:stringParam></hp:parameters>"
        "</hp:fieldBegin></hp:ctrl></hp:run>";
    const std::string hyperlink_end = "<hp:run charPrIDRef=\"1\"><hp:ctrl><hp:fieldEnd beginIDRef=\"30\"/></hp:ctrl></hp:run>";
    // The second line starts at text position 40, beyond the guide in the case that uses it.
    // Removing and restoring the guide must bring that start back to exactly 40. Its vertical
    // position 1600 is the first line's height of 1000 plus 600 spacing.
    const std::string lines =
        "<hp:linesegarray><hp:lineseg textpos=\"0\" vertpos=\"0\" vertsize=\"1000\" textheight=\"1000\" baseline=\"850\" "
        "spacing=\"600\" horzpos=\"0\" horzsize=\"42520\" flags=\"393216\"/><hp:lineseg textpos=\"40\" vertpos=\"1600\" "
        "vertsize=\"1000\" textheight=\"1000\" baseline=\"850\" spacing=\"600\" horzpos=\"0\" horzsize=\"42520\" "
        "flags=\"393216\"/></hp:linesegarray>";
    struct Case {
        const char* what;
        std::string runs;
        std::string cleared;  // the text the load leaves
        size_t emptied;
        bool two_lines = false;  // the second line starts in the text after the field
    };
    // In the first case the text reads 2026.월.일) and loses both guides, leaving 2026..) and two
    // emptied fields. The last two cases expect 0: a field that kept its text must not be touched
    // by the restore either.
    const Case cases[] = {
        {"guides in runs of their own between text",
         "<hp:run charPrIDRef=\"1\"><hp:t>2026.</hp:t></hp:run>" + click_here_runs(7, "월", guide_run("월")) +
             "<hp:run charPrIDRef=\"1\"><hp:t>.</hp:t></hp:run>" + click_here_runs(8, "일", guide_run("일")) +
             "<hp:run charPrIDRef=\"1\"><hp:t>)</hp:t></hp:run>",
         "2026..)", 2},
        {"guide in the run of the text around it, a line after it",
         "<hp:run charPrIDRef=\"1\"><hp:t>앞 글</hp:t></hp:run>" +
             click_here_runs(7, "이곳을 눌러 적으십시오.", "<hp:run charPrIDRef=\"1\"><hp:t>이곳을 눌러 적으십시오.</hp:t></hp:run>") +
             "<hp:run charPrIDRef=\"1\"><hp:t>뒤의 글이 다음 줄까지 이어진다</hp:t></hp:run>",
         "앞 글뒤의 글이 다음 줄까지 이어진다", 1, true},
        {"a field alone in its paragraph", click_here_runs(7, "성명", guide_run("성명")), "", 1},
        {"a field at the end of the text",
         "<hp:run charPrIDRef=\"1\"><hp:t>성명: </hp:t></hp:run>" + click_here_runs(7, "성명", guide_run("성명")), "성명: ",
         1},
        {"two fields side by side", click_here_runs(7, "갑", guide_run("갑")) + click_here_runs(8, "을", guide_run("을")),
         "", 2},
        {"a field inside a hyperlink", hyperlink_begin + click_here_runs(7, "여기", guide_run("여기")) + hyperlink_end +
             "<hp:run charPrIDRef=\"1\"><hp:t>끝</hp:t></hp:run>",
         "끝", 1},
        {"a changed field keeps its text",
         click_here_runs(7, "성명", guide_run("성명"), 0x8009) + "<hp:run charPrIDRef=\"1\"><hp:t>씨</hp:t></hp:run>",
         "성명씨", 0},
        {"a field showing other text keeps it", click_here_runs(7, "성명", guide_run("홍길동")), "홍길동", 0},
    };
    for (const Case& c : cases) {
        const std::string xml = "<hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\"><hp:p id=\"0\" paraPrIDRef=\"0\" "
                                "styleIDRef=\"0\">" + c.runs + (c.two_lines ? lines : "") + "</hp:p></hs:sec>";
        auto section = hwpx::read_section_xml(xml);
        ASSERT_TRUE(section) << c.what;
        ASSERT_FALSE(section->paragraphs.empty()) << c.what;
        const HwpParagraph read = section->paragraphs.front();
        // The clearing works in place, so the paragraph as read is kept apart as the baseline for
        // the comparisons after the restore.
        HwpParagraph p = read;
        clear_click_here_guide_text(p);
        EXPECT_EQ(p.text, c.cleared) << c.what;
        // This count has to be taken between clearing and restoring: it finds fields that stand
        // empty now, and the restore must then report filling the same number.
        EXPECT_EQ(emptied_click_here_fields(p), c.emptied) << c.what;
        EXPECT_EQ(restore_click_here_guide_text(p), c.emptied) << c.what;
        // The paragraph is the one read, every position where it was.
        EXPECT_EQ(p.text, read.text) << c.what;
        EXPECT_EQ(p.char_offsets.to_vector(), read.char_offsets.to_vector()) << c.what;
        EXPECT_EQ(p.char_count, read.char_count) << c.what;
        EXPECT_EQ(p.char_shapes, read.char_shapes) << c.what;
        EXPECT_EQ(p.line_segs, read.line_segs) << c.what;
        EXPECT_EQ(p.field_ranges, read.field_ranges) << c.what;
        EXPECT_EQ(emptied_click_here_fields(p), 0u) << c.what;
        // Loaded again, it is the paragraph the load gave.
        HwpParagraph again = p;
        // Clearing the restored paragraph must give the same text again, which shows that the
        // restore left the field ranges and commands fit for another load.
        clear_click_here_guide_text(again);
        EXPECT_EQ(again.text, c.cleared) << c.what;
    }
}

TEST(DocumentCore, EmptyCoreAndPageCount) {
    auto core = new_empty_document();
    EXPECT_EQ(core.source_format, SourceFormat::Hwp5);
    EXPECT_EQ(core.fallback_font_path, "/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
    EXPECT_EQ(core.dpi, 96.0);
    EXPECT_EQ(page_count(core), 1u);
    core.pagination.resize(2);
    // The first section gets three pages and the second none. The total of 3 shows that an empty
    // section adds nothing, although a new document as a whole counts as one page.
    core.pagination[0].pages.resize(3);
    EXPECT_EQ(page_count(core), 3u);
}

TEST(DocumentCore, DocumentInfoJson) {
    auto core = new_empty_document();
    core.document.header.version = model::HwpVersion{5, 1, 0, 0};
    // The two sections have no pagination, so the expected output pairs a section count of 2 with
    // a page count of 1.
    core.document.sections.resize(2);
    model::FontFace a, b;
    a.name = "함초롬돋움";
    b.name = "Arial";
    // The first name occurs in two of the seven font lists but is expected once in the output. The
    // names also come out sorted, so Arial precedes the Korean name although it was added after
    // it.
    core.document.doc_info.font_faces = {{a, b}, {a}, {}, {}, {}, {}, {}};
    EXPECT_EQ(document_info_json(core),
              "{\"version\":\"5.1.0.0\",\"sectionCount\":2,\"pageCount\":1,\"encrypted\":false,"
              "\"fallbackFont\":\"/usr/share/fonts/truetype/nanum/NanumGothic.ttf\","
              "\"fontsUsed\":[\"Arial\",\"함초롬돋움\"]}");
}

TEST(DocumentCore, EmbeddedFontFiles) {
    auto core = new_empty_document();
    // The bytes of an item are filled with its id, so the content of a collected file tells which
    // item it came from.
    auto item = [](uint16_t id, size_t size, std::string ext) {
        return model::BinDataContent::in_memory(id, std::vector<uint8_t>(size, uint8_t(id)), std::move(ext));
    };
    const size_t MiB = 1 << 20;
    // The upper-case extension is accepted and woff is not. The 40 MiB item is left out although 1
    // + 40 is far below the 128 MiB total, and the ttc after it is still collected: passing over
    // one item does not end the collection, as reaching the total does.
    core.document.bin_data_contents = {item(1, MiB, "TTF"), item(2, 10, "woff"), item(3, 40 * MiB, "otf"),
                                       item(4, 2 * MiB, "ttc")};
    auto files = collect_embedded_font_files(core);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].size(), MiB);
    EXPECT_EQ(files[1].size(), 2 * MiB);
    EXPECT_EQ(files[1][0], 4);

    // 100 MiB of fonts, then 30 MiB: the last would pass 128 MiB and is dropped, and so is every later one.
    core.document.bin_data_contents.clear();
    for (uint16_t i = 0; i < 5; ++i) core.document.bin_data_contents.push_back(item(i, 20 * MiB, "ttf"));
    core.document.bin_data_contents.push_back(item(9, 30 * MiB, "ttf"));
    core.document.bin_data_contents.push_back(item(10, 1, "ttf"));
    EXPECT_EQ(collect_embedded_font_files(core).size(), 5u);
}

TEST(DocumentCore, FirstParagraphCharCount) {
    std::vector<HwpParagraph> paras = {paragraph_with_segs(0, 1, "가나다"), paragraph_with_segs(0, 1, "x")};
    // The stored char_count is 1 here, so the expected 3 can come only from the text itself,
    // counted in characters and not in its 9 UTF-8 bytes.
    EXPECT_EQ(first_paragraph_char_count(&paras), 3u);
    std::vector<HwpParagraph> none;
    EXPECT_EQ(first_paragraph_char_count(&none), 0u);
    EXPECT_EQ(first_paragraph_char_count(nullptr), 0u);
}

TEST(DocumentLoading, LoadsHwp5Document) {
    testing::Hwp5Fixture f;
    f.sections = {testing::simple_paragraph(u"첫 문단"), testing::simple_paragraph(u"둘째 구역")};
    auto core = load_document(f.build());
    ASSERT_TRUE(core) << to_string(core.error());
    EXPECT_EQ(core->source_format, SourceFormat::Hwp5);
    EXPECT_EQ(core->document.sections.size(), 2u);
    ASSERT_EQ(core->document.sections[0].paragraphs.size(), 1u);
    EXPECT_EQ(core->document.sections[0].paragraphs[0].text, "첫 문단");
    // Every section was composed and paginated at load; nothing is left dirty.
    EXPECT_EQ(core->dirty_sections, (std::vector<bool>{false, false}));
    EXPECT_EQ(core->pagination.size(), 2u);
    ASSERT_EQ(core->composed.size(), 2u);
    EXPECT_EQ(core->composed[0].size(), 1u);

    // A later pagination of a dirty section reports success and leaves it clean.
    core->dirty_sections[1] = true;
    // One section was marked dirty by hand since the load, so this call has work to do; an error
    // or a flag left set would mean the section was not laid out again.
    auto again = paginate_core(*core);
    EXPECT_TRUE(again) << to_string(again.error());
    EXPECT_EQ(core->dirty_sections, (std::vector<bool>{false, false}));
}

TEST(DocumentLoading, Hwp3LinesWithoutStoredBreaksAreComposedByWidth) {
    // A file that stores no line breaking: the reader breaks the long
    // paragraphs every 38 characters, where narrow characters fit many more
    // to a line. Composition breaks them again, and each
    // paragraph follows the last line of the one before.
    namespace fx = hwp3::fixture;
    std::string narrow;
    // Sixty pairs of a digit and a space make 120 characters, which the reader's breaks at 38 turn
    // into four lines: three full ones and one of 6. The same number of wide letters in the second
    // paragraph gives a contrast in width at equal length.
    for (int i = 0; i < 60; ++i) narrow += "1 ";
    fx::Doc d;
    d.body = fx::list({fx::text_para(narrow), fx::text_para(std::string(120, 'W')), fx::text_para("b")});
    auto core = load_document(fx::file(d));
    ASSERT_TRUE(core) << to_string(core.error());
    const auto& paras = core->document.sections[0].paragraphs;
    ASSERT_EQ(paras.size(), 3u);
    // 120 digits and spaces on 425 pt: not the reader's four lines of 38.
    EXPECT_LE(paras[0].line_segs.size(), 2u);
    EXPECT_TRUE(paras[1].line_segs_reflowed);
    EXPECT_FALSE(paras[2].line_segs_reflowed);  // a short paragraph keeps its line
    // Starts at 1 because the first paragraph has none before it. A paragraph must begin where the
    // last line before it ends, spacing included; if recomposing changed the number of lines
    // without moving what follows, this would leave gaps or overlaps.
    for (size_t i = 1; i < paras.size(); ++i) {
        const LineSeg& last = paras[i - 1].line_segs.back();
        EXPECT_EQ(paras[i].line_segs.front().vertical_pos, last.vertical_pos + last.line_height + last.line_spacing)
            << i;
    }
    EXPECT_EQ(core->pagination.size(), 1u);
}

TEST(DocumentLoading, SampleDocumentIsOnePage) {
    auto core = load_document(cli::build_sample_hwp5());
    ASSERT_TRUE(core) << to_string(core.error());
    EXPECT_EQ(page_count(*core), 1u);
    EXPECT_EQ(core->document.sections[0].paragraphs.size(), 4u);
    // Its stored line segments all carry heights: nothing to check, nothing recomposed.
    EXPECT_TRUE(core->line_layout_checks.empty());
    EXPECT_EQ(core->document.sections[0].paragraphs[1].line_segs.size(), 1u);
    EXPECT_EQ(core->document.sections[0].paragraphs[1].line_segs[0].vertical_pos, 2800);

    // A page that exists renders; asking for one that does not is a caller
    // bug and throws with the error's display text.
    EXPECT_TRUE(render_page_svg_unwrap(*core, 0).starts_with("<svg"));
    // Pages are numbered from 0 and the document has one, so 7 is out of range, and the message
    // repeats that index unchanged. The failure inside the block is reached only if nothing is
    // thrown, since a silent return would otherwise pass the test.
    try {
        (void)render_page_svg_unwrap(*core, 7);
        ADD_FAILURE() << "page 7 rendered";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "페이지 7 을(를) 찾을 수 없습니다");
    }

    // The same checks on the sample written as HWPX: the page and paragraph counts must agree with
    // those of the HWP 5 form, and no line layout checks may turn up.
    auto package = load_document(cli::build_sample_hwpx());
    ASSERT_TRUE(package) << to_string(package.error());
    EXPECT_EQ(package->source_format, SourceFormat::Hwpx);
    EXPECT_EQ(page_count(*package), 1u);
    EXPECT_EQ(package->document.sections[0].paragraphs.size(), 4u);
    EXPECT_TRUE(package->line_layout_checks.empty());
}

}  // namespace
}  // namespace drel::core
