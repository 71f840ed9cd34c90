/*
 * Collects the items and checks of an export report, trims the report to its size limit, decides
 * whether it passed and turns it into JSON. The recorders append to plain vectors during the
 * conversion, so items keep the order in which they were recorded. check_report_limit has to run
 * before the report is hashed, because it removes items and so changes the text. Both JSON forms
 * come from one writer and hold the same values, differing only in key order.
 */
#include "worker/main/fidelity_report.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/json_text.h"
#include "base/utf.h"
#include "word/doc/json.h"

namespace mirn::worker {

void record_native_object(std::vector<ReportItem>& items, std::string source_id, std::string_view kind) {
    items.push_back({std::move(source_id), std::string(kind), "native", "NATIVE_OBJECT"});
}

void record_native_item(std::vector<ReportItem>& items, std::string_view source_id, std::string_view kind) {
    items.push_back({std::string(source_id), std::string(kind), "native", "NATIVE_OBJECT"});
}

// Folds `what` into a lower-case kind with hyphens: "Text box (VML)" becomes "text-box-vml". A
// repeated item is recorded once, and new ones are dropped when kLeftOutItemsKept are already
// there.
void record_left_out_item(std::vector<ReportItem>& items, std::string_view where, std::string_view what) {
    std::string kind;
    bool gap = false;
    for (const char c : what) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word) {
            // A run of other characters only marks a gap, and the hyphen is written when the next
            // word character comes. So the kind never starts or ends with a hyphen, nor holds two
            // in a row. Bytes outside ASCII count as gaps too.
            gap = !kind.empty();
            continue;
        }
        if (gap) kind.push_back('-');
        gap = false;
        kind.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    // Text without a single ASCII letter or digit would leave the kind empty.
    if (kind.empty()) kind = "object";
    ReportItem item{"docx/" + std::string(where), std::move(kind), "left-out", "DOCX_WRITER_LEFT_OUT"};
    size_t kept = 0;
    for (const ReportItem& i : items) {
        if (i.disposition != "left-out") continue;
        // Equality is tested before counting, so a duplicate ends the search at once; otherwise
        // the count of left-out items alone decides, and items of other dispositions use up none
        // of the allowance.
        if (i == item || ++kept >= kLeftOutItemsKept) return;
    }
    items.push_back(std::move(item));
}

// A name appears once in the report, and a failure sticks: recording true, false, true under one
// name leaves false.
void record_check(ExportReport& report, std::string_view name, bool passed) {
    for (auto& check : report.checks) {
        if (check.name == name) {
            check.passed = check.passed && passed;
            return;
        }
    }
    report.checks.push_back({std::string(name), passed});
}

// Trims `report` itself, so what is written afterwards is the trimmed report. Text of exactly
// kReportTextLimit bytes still passes.
std::expected<void, std::string> check_report_limit(ExportReport& report) {
    size_t native = 0;
    size_t decomposed = 0;
    // The counters are captured by reference and run on through the list, so the first
    // kTrimmedItemsKept items of each of the two dispositions stay, in order. Other dispositions,
    // "blocked" among them, are never trimmed, so trimming cannot change what report_passed
    // answers.
    std::erase_if(report.items, [&](const ReportItem& item) {
        if (item.disposition == "native") return ++native > kTrimmedItemsKept;
        if (item.disposition == "native-decomposed") return ++decomposed > kTrimmedItemsKept;
        return false;
    });
    auto text = report_json_declared(report);
    if (!text) return std::unexpected(std::move(text.error()));
    if (text->size() > kReportTextLimit) return std::unexpected(std::string("REPORT_LIMIT"));
    return {};
}

// One failed check or one "blocked" item is enough to fail. A report with no checks and no items
// passes.
bool report_passed(const ExportReport& report) {
    return std::ranges::all_of(report.checks, [](const FidelityCheck& c) { return c.passed; }) &&
           std::ranges::none_of(report.items, [](const ReportItem& i) { return i.disposition == "blocked"; });
}

namespace {

void append_u64(std::string& out, uint64_t v) {
    // The largest 64-bit value has 20 digits, so to_chars always fits and its error code needs no
    // test.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Writes the report in declared member order, or with keys ascending. Every text is checked to be UTF-8 first.
class ReportWriter {
public:
    explicit ReportWriter(bool sorted) : sorted_(sorted) {}

    std::expected<std::string, std::string> write(const ExportReport& report) {
        // Testing before anything is written means a bad text yields an error and never a partial
        // report.
        if (!texts_valid(report)) return std::unexpected(std::string("REPORT_FAILED"));
        std::string out;
        out.reserve(256 + report.items.size() * 96 + report.checks.size() * 48);
        out += '{';
        // The key order is written out by hand, not sorted at run time: a new member must be added
        // to both branches, at its alphabetical place in this one.
        if (sorted_) {
            member(out, "checks", true);
            checks(out, report.checks);
            member(out, "items", false);
            items(out, report.items);
            member(out, "output", false);
            counts(out, report.output);
            member(out, "source", false);
            counts(out, report.source);
        } else {
            member(out, "source", true);
            counts(out, report.source);
            member(out, "output", false);
            counts(out, report.output);
            member(out, "items", false);
            items(out, report.items);
            member(out, "checks", false);
            checks(out, report.checks);
        }
        out += '}';
        return out;
    }

private:
    static bool texts_valid(const ExportReport& report) {
        using drel::base::is_valid_utf8;
        for (const auto& i : report.items)
            if (!is_valid_utf8(i.sourceId) || !is_valid_utf8(i.kind) || !is_valid_utf8(i.disposition) ||
                !is_valid_utf8(i.reasonCode))
                return false;
        for (const auto& c : report.checks)
            if (!is_valid_utf8(c.name)) return false;
        return true;
    }

    static void member(std::string& out, std::string_view key, bool first) {
        if (!first) out += ',';
        out += '"';
        out += key;  // the report's own keys need no escaping
        out += "\":";
    }

    void counts(std::string& out, const ContentCounts& c) const {
        const std::pair<std::string_view, uint64_t> declared[] = {
            {"paragraphs", c.paragraphs}, {"tables", c.tables},       {"pictures", c.pictures},
            {"shapes", c.shapes},         {"equations", c.equations}, {"charts", c.charts},
            {"textCharacters", c.textCharacters}};
        const std::pair<std::string_view, uint64_t> sorted[] = {
            {"charts", c.charts}, {"equations", c.equations}, {"paragraphs", c.paragraphs}, {"pictures", c.pictures},
            {"shapes", c.shapes}, {"tables", c.tables},       {"textCharacters", c.textCharacters}};
        out += '{';
        bool first = true;
        // Both arrays must have the same length: the spans carry it in their type, and the
        // conditional needs one type for both. A count added to one table only would not compile.
        for (const auto& [key, value] : sorted_ ? std::span(sorted) : std::span(declared)) {
            member(out, key, first);
            first = false;
            append_u64(out, value);
        }
        out += '}';
    }

    void items(std::string& out, const std::vector<ReportItem>& list) const {
        using drel::base::append_json_string;
        out += '[';
        for (size_t n = 0; n < list.size(); ++n) {
            const ReportItem& i = list[n];
            if (n) out += ',';
            out += '{';
            if (sorted_) {
                member(out, "disposition", true);
                append_json_string(out, i.disposition);
                member(out, "kind", false);
                append_json_string(out, i.kind);
                member(out, "reasonCode", false);
                append_json_string(out, i.reasonCode);
                member(out, "sourceId", false);
                append_json_string(out, i.sourceId);
            } else {
                member(out, "sourceId", true);
                append_json_string(out, i.sourceId);
                member(out, "kind", false);
                append_json_string(out, i.kind);
                member(out, "disposition", false);
                append_json_string(out, i.disposition);
                member(out, "reasonCode", false);
                append_json_string(out, i.reasonCode);
            }
            out += '}';
        }
        out += ']';
    }

    // Static, unlike the writers of counts and items, as it has no need of sorted_.
    static void checks(std::string& out, const std::vector<FidelityCheck>& list) {
        // "name" sorts before "passed": both forms agree.
        out += '[';
        for (size_t n = 0; n < list.size(); ++n) {
            if (n) out += ',';
            out += '{';
            member(out, "name", true);
            drel::base::append_json_string(out, list[n].name);
            member(out, "passed", false);
            out += list[n].passed ? "true" : "false";
            out += '}';
        }
        out += ']';
    }

    bool sorted_;
};

}  // namespace

std::expected<std::string, std::string> report_json_declared(const ExportReport& report) {
    return ReportWriter(false).write(report);
}

std::expected<std::string, std::string> report_json_sorted(const ExportReport& report) {
    return ReportWriter(true).write(report);
}

std::string sha256_hex(std::span<const uint8_t> bytes) {
    // Views the bytes as characters without copying them, so both overloads give the same digest
    // for the same bytes.
    return tressel::doc::sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string sha256_hex(std::string_view bytes) { return tressel::doc::sha256_hex(bytes); }

}  // namespace mirn::worker
