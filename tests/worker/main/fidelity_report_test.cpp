/*
 * Checks how an export report is written as JSON, cut down to its limits and judged as passed or
 * not. The tests fill an ExportReport through the record functions or by pushing items directly,
 * then compare both JSON forms, the items that remain, or an error code. check_report_limit
 * changes the report it is given, so counts taken after it describe the trimmed list. The order of
 * items and checks is compared as well, not only their content.
 */
#include "worker/main/fidelity_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace mirn::worker {
namespace {

// Kind and reason are fixed, so in the tests that use this only the id and the disposition tell
// items apart.
ReportItem item(std::string id, std::string disposition) { return {std::move(id), "paragraph", std::move(disposition), "R"}; }

TEST(FidelityReport, EmptyReportTextAndPlanHash) {
    const ExportReport report;
    const std::string declared =
        R"({"source":{"paragraphs":0,"tables":0,"pictures":0,"shapes":0,"equations":0,"charts":0,"textCharacters":0},)"
        R"("output":{"paragraphs":0,"tables":0,"pictures":0,"shapes":0,"equations":0,"charts":0,"textCharacters":0},)"
        R"("items":[],"checks":[]})";
    // The declared form keeps the order source, output, items, checks. The sorted form further
    // down orders the keys by name at each level, so the same report gives two different texts.
    EXPECT_EQ(report_json_declared(report).value(), declared);
    // The hash is taken over the literal, which the line before ties to the writer's output. A
    // change to even one byte of the empty report therefore fails this test.
    EXPECT_EQ(sha256_hex(declared), "ad1caa84f6f8524cab0bac2fec1dac19dbe8aa392b98485725dbb61968c2fff8");
    EXPECT_EQ(report_json_sorted(report).value(),
              R"({"checks":[],"items":[],)"
              R"("output":{"charts":0,"equations":0,"paragraphs":0,"pictures":0,"shapes":0,"tables":0,"textCharacters":0},)"
              R"("source":{"charts":0,"equations":0,"paragraphs":0,"pictures":0,"shapes":0,"tables":0,"textCharacters":0}})");
    // With no items and no checks there is nothing to fail the report, so it passes.
    EXPECT_TRUE(report_passed(report));
}

TEST(FidelityReport, BothFormsOfAFilledReport) {
    ExportReport report;
    report.source.paragraphs = 3;
    // The largest unsigned 64-bit value must come out with all its digits. A writer that went
    // through double would round it to 18446744073709551616.
    report.source.textCharacters = 18446744073709551615u;
    report.output.charts = 2;
    record_native_object(report.items, "s0/p\"1\"", "picture");
    // The Korean letter stays as UTF-8 in both forms, while the line break is written as a
    // backslash and an n. The quotes in the id before it are escaped too.
    record_native_item(report.items, "표\n1", "table");
    record_check(report, "package-reopen", true);
    EXPECT_EQ(report_json_declared(report).value(),
              R"({"source":{"paragraphs":3,"tables":0,"pictures":0,"shapes":0,"equations":0,"charts":0,)"
              R"("textCharacters":18446744073709551615},)"
              R"("output":{"paragraphs":0,"tables":0,"pictures":0,"shapes":0,"equations":0,"charts":2,"textCharacters":0},)"
              R"("items":[{"sourceId":"s0/p\"1\"","kind":"picture","disposition":"native","reasonCode":"NATIVE_OBJECT"},)"
              R"({"sourceId":"표\n1","kind":"table","disposition":"native","reasonCode":"NATIVE_OBJECT"}],)"
              R"("checks":[{"name":"package-reopen","passed":true}]})");
    EXPECT_EQ(report_json_sorted(report).value(),
              R"({"checks":[{"name":"package-reopen","passed":true}],)"
              R"("items":[{"disposition":"native","kind":"picture","reasonCode":"NATIVE_OBJECT","sourceId":"s0/p\"1\""},)"
              R"({"disposition":"native","kind":"table","reasonCode":"NATIVE_OBJECT","sourceId":"표\n1"}],)"
              R"("output":{"charts":2,"equations":0,"paragraphs":0,"pictures":0,"shapes":0,"tables":0,"textCharacters":0},)"
              R"("source":{"charts":0,"equations":0,"paragraphs":3,"pictures":0,"shapes":0,"tables":0,)"
              R"("textCharacters":18446744073709551615}})");
}

TEST(FidelityReport, TextThatIsNotUtf8CannotBeWritten) {
    ExportReport report;
    // The byte 0xFF occurs nowhere in UTF-8, so both writers return an error instead of text.
    record_native_item(report.items, "\xFF", "picture");
    EXPECT_EQ(report_json_declared(report).error(), "REPORT_FAILED");
    EXPECT_EQ(report_json_sorted(report).error(), "REPORT_FAILED");
    // The limit check fails with the same code and does not take a report that cannot be written
    // for a small one.
    EXPECT_EQ(check_report_limit(report).error(), "REPORT_FAILED");
    ExportReport check;
    // 0xC3 opens a two-byte sequence whose second byte is missing. This time the bad text is the
    // name of a check, not the id of an item.
    record_check(check, "\xC3", true);
    EXPECT_EQ(check_report_limit(check).error(), "REPORT_FAILED");
}

TEST(FidelityReport, NativeItemsPastTheFirst128AreTrimmed) {
    ExportReport report;
    std::vector<ReportItem> expected;
    for (int i = 0; i < 130; ++i) {
        report.items.push_back(item("n" + std::to_string(i), "native"));
        if (i < 128) expected.push_back(report.items.back());
        // True for i = 25, 51, 77, 103 and 129, so five blocked items lie between the 130 native
        // ones. The last follows native items 128 and 129, which are dropped, so trimming must go
        // on past them and keep the order.
        if (i % 26 == 25) {
            report.items.push_back(item("b" + std::to_string(i), "blocked"));
            expected.push_back(report.items.back());
        }
    }
    ASSERT_EQ(report.items.size(), 135u);
    ASSERT_TRUE(check_report_limit(report).has_value());
    EXPECT_EQ(report.items, expected);
    EXPECT_FALSE(report_passed(report));
}

TEST(FidelityReport, DecomposedItemsAreTrimmedOtherDispositionsNever) {
    // A long table that repeats its cell margins on every row gives one
    // decomposed item a row: the report stays within its limit.
    ExportReport report;
    for (int row = 0; row < 5000; ++row)
        report.items.push_back({"s0/t0/r" + std::to_string(row), "table-row", "native-decomposed", "REDUNDANT_VALUE"});
    // "native-x" begins like a trimmed disposition but is kept in full, so the whole word has to
    // match.
    for (const char* kept : {"excluded", "visual-fallback", "native-x"})
        for (int i = 0; i < 200; ++i) report.items.push_back(item(kept + std::to_string(i), kept));
    ASSERT_TRUE(check_report_limit(report).has_value());
    auto count = [&](std::string_view d) {
        return std::ranges::count_if(report.items, [&](const ReportItem& i) { return i.disposition == d; });
    };
    EXPECT_EQ(count("native-decomposed"), 128);
    // The first 128 rows stay, r0 to r127, and the later ones go.
    EXPECT_EQ(report.items[127].sourceId, "s0/t0/r127");
    EXPECT_EQ(count("excluded"), 200);
    EXPECT_EQ(count("visual-fallback"), 200);
    EXPECT_EQ(count("native-x"), 200);
    EXPECT_TRUE(report_passed(report));
}

TEST(FidelityReport, SizeLimitIsExact) {
    // One excluded item whose id fills the report to the byte.
    ExportReport report;
    report.items.push_back(item("", "excluded"));
    // The size of the report with an empty id. Each x then adds exactly one byte, since it needs
    // no escape.
    const size_t base = report_json_declared(report).value().size();
    report.items[0].sourceId.assign(kReportTextLimit - base, 'x');
    ASSERT_EQ(report_json_declared(report).value().size(), 98'304u);
    EXPECT_TRUE(check_report_limit(report).has_value());
    // Excluded items are not trimmed, so nothing can be dropped to make room for this byte and the
    // check returns an error.
    report.items[0].sourceId += 'x';
    EXPECT_EQ(check_report_limit(report).error(), "REPORT_LIMIT");
}

TEST(FidelityReport, ChecksMergeAndKeepTheirPlace) {
    ExportReport report;
    record_check(report, "document-only", true);
    record_check(report, "package-reopen", true);
    // A failure sticks: true, false, true ends as false. The entry also keeps the place of its
    // first call, ahead of package-reopen.
    record_check(report, "document-only", false);
    record_check(report, "document-only", true);
    record_check(report, "editable-text-preserved", false);
    record_check(report, "editable-text-preserved", true);
    ASSERT_EQ(report.checks.size(), 3u);
    EXPECT_EQ(report.checks[0], (FidelityCheck{"document-only", false}));
    EXPECT_EQ(report.checks[1], (FidelityCheck{"package-reopen", true}));
    EXPECT_EQ(report.checks[2], (FidelityCheck{"editable-text-preserved", false}));
    EXPECT_FALSE(report_passed(report));
}

TEST(FidelityReport, LeftOutItemsOncePerPlaceAndKindAtMost128) {
    ExportReport report;
    record_left_out_item(report.items, "header 3", "page background picture");
    record_left_out_item(report.items, "header 3", "page background picture");  // the same again
    record_left_out_item(report.items, "body", "VBA project");
    // A kind of blanks alone becomes "object". Other kinds are lower-cased, with hyphens for
    // spaces.
    record_left_out_item(report.items, "word/x.bin", "  ");
    ASSERT_EQ(report.items.size(), 3u);
    EXPECT_EQ(report.items[0],
              (ReportItem{"docx/header 3", "page-background-picture", "left-out", "DOCX_WRITER_LEFT_OUT"}));
    EXPECT_EQ(report.items[1].kind, "vba-project");
    EXPECT_EQ(report.items[2].kind, "object");
    EXPECT_TRUE(report_passed(report));  // reported, and the export goes on
    for (int i = 0; i < 200; ++i) record_left_out_item(report.items, "footnote " + std::to_string(i), "drawing");
    report.items.push_back(item("p", "blocked"));
    // Three left-out items were there before the loop, so only 125 of its 200 calls add one.
    EXPECT_EQ(std::ranges::count(report.items, std::string("left-out"), &ReportItem::disposition), 128);
    ASSERT_TRUE(check_report_limit(report));
    EXPECT_EQ(report.items.size(), 129u);  // never trimmed by the report limit
}

TEST(FidelityReport, PassRule) {
    ExportReport report;
    // "Blocked" with a capital does not fail the report, as the comparison is case-sensitive.
    report.items = {item("a", "visual-fallback"), item("b", "native-decomposed"), item("c", "Blocked")};
    record_check(report, "native-object-roundtrip", true);
    EXPECT_TRUE(report_passed(report));
    report.items.push_back(item("d", "blocked"));
    EXPECT_FALSE(report_passed(report));
}

}  // namespace
}  // namespace mirn::worker
