#pragma once
// What a DOCX write left out: one entry per object, part or kept fragment the
// writer could not or did not write, so that a caller without a logger (the
// export worker) still learns that the package is missing something.

#include <string>
#include <string_view>
#include <vector>

namespace tressel::docx {

struct WriteReportEntry {
    std::string kind;    // what was left out: "drawing", "settings part", "kept markup"...
    std::string story;   // where: "body", "header 3", "footnote 7", "package"...
    std::string reason;  // why, in a few words
    bool operator==(const WriteReportEntry&) const = default;
};

struct WriteReport {
    std::vector<WriteReportEntry> entries;

    void add(std::string_view kind, std::string_view story, std::string_view reason) {
        entries.push_back({std::string(kind), std::string(story), std::string(reason)});
    }
    bool empty() const { return entries.empty(); }
    // "docx: <kind> in <story> left out: <reason>", one line per entry.
    std::vector<std::string> warnings() const;
};

// Issues the pure property writers meet (a value code outside its name
// table); the caller adds them to its report with the story it writes.
struct PropIssues {
    std::vector<std::string> texts;
    void add(std::string_view text) { texts.emplace_back(text); }
};

}  // namespace tressel::docx
