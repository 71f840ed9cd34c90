#pragma once
// The fidelity report of one export: what became of the source's objects
// (report items, appended in conversion order), the named checks, and the
// content counts of the source and of the reopened output.
//
// The report has two JSON forms: its own, with the members in the order
// declared here (measured against the size limit and hashed for the plan
// hash), and the message form with every object's keys ascending.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirn::worker {

struct ContentCounts {
    uint64_t paragraphs = 0;
    uint64_t tables = 0;
    uint64_t pictures = 0;
    uint64_t shapes = 0;
    uint64_t equations = 0;
    uint64_t charts = 0;
    uint64_t textCharacters = 0;
    bool operator==(const ContentCounts&) const = default;
};

// Dispositions: "native", "native-decomposed", "excluded", "visual-fallback",
// "left-out" (what the DOCX writer could not write), "blocked" (the export
// then fails); other words are stored as given.
struct ReportItem {
    std::string sourceId;
    std::string kind;
    std::string disposition;
    std::string reasonCode;
    bool operator==(const ReportItem&) const = default;
};

struct FidelityCheck {
    std::string name;
    bool passed = false;
    bool operator==(const FidelityCheck&) const = default;
};

struct ExportReport {
    ContentCounts source;
    ContentCounts output;
    std::vector<ReportItem> items;
    std::vector<FidelityCheck> checks;
    bool operator==(const ExportReport&) const = default;
};

// Appends {source_id, kind, "native", "NATIVE_OBJECT"}; the id is taken over.
void record_native_object(std::vector<ReportItem>& items, std::string source_id, std::string_view kind);
// The same with copies of both texts.
void record_native_item(std::vector<ReportItem>& items, std::string_view source_id, std::string_view kind);

// Something the DOCX writer left out of the package it wrote: `where` is
// the writer's place ("body", "header 3", a kept part's name...), `what`
// the kind of thing ("drawing", "kept part"...). Appends
// {"docx/" + where, `what` as a kind word (lower case, words joined by
// "-"), "left-out", "DOCX_WRITER_LEFT_OUT"} unless an equal item is there
// already or 128 such items are; the export still goes on.
inline constexpr size_t kLeftOutItemsKept = 128;
void record_left_out_item(std::vector<ReportItem>& items, std::string_view where, std::string_view what);

// Merges a result into the check of that name: a check that failed once
// stays failed, and keeps the place of its first recording.
void record_check(ExportReport& report, std::string_view name, bool passed);

// Most items of one trimmed disposition ("native", "native-decomposed")
// that stay in the report; and the longest report text delivered.
inline constexpr size_t kTrimmedItemsKept = 128;
inline constexpr size_t kReportTextLimit = 98'304;

// Drops every "native" item past the 128th and every "native-decomposed"
// item past the 128th (other dispositions always stay, the order is kept),
// then measures the report's own JSON form: "REPORT_FAILED" when it cannot
// be written, "REPORT_LIMIT" when it is longer than 98,304 bytes.
std::expected<void, std::string> check_report_limit(ExportReport& report);

// False when a check failed or an item is "blocked".
bool report_passed(const ExportReport& report);

// The report's own JSON form (members in declared order), and the message
// form (keys ascending). Both fail with "REPORT_FAILED" when a text of the
// report is not valid UTF-8, which no JSON text could carry.
std::expected<std::string, std::string> report_json_declared(const ExportReport& report);
std::expected<std::string, std::string> report_json_sorted(const ExportReport& report);

// SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);

}  // namespace mirn::worker
