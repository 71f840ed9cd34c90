#pragma once
// The fidelity report of one export: what became of the source's objects
// (report items, appended in conversion order), the named checks, and the
// content counts of the source and of the reopened output.

#include <cstdint>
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
// "blocked" (the export then fails); other words are stored as given.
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

}  // namespace mirn::worker
