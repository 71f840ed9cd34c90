// The export pipeline with fake directions: the order of the stages in
// both directions, the codes that reader and writer failures become,
// failure texts passed on unchanged, scratch reports of the
// back-conversions, documents released before the report goes out, the
// output limit, and the report sent before a failed check ends the run.
// Every stream is checked by check_stream.py.

#include "worker/main/export_pipeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/zip_writer.h"
#include "word/doc/paragraph.h"
#include "worker/worker_support.h"

namespace mirn::worker {
namespace {

namespace doc = tressel::doc;
using testing::RequestFields;

// Assigning the body replaces whatever a new document starts with, so the result has exactly one
// paragraph. For "hello" the report then counts 1 paragraph and 5 characters, the numbers the
// tests below rely on.
doc::WordDocument word_with_text(std::string_view text) {
    doc::WordDocument d = doc::new_word_document();
    doc::Paragraph p = doc::new_paragraph();
    (void)doc::para_insert_text(p, 0, text, {});
    d.body = {doc::make_block(std::move(p))};
    return d;
}

// A package that passes the output guard, of exactly `size` bytes when given.
std::vector<uint8_t> package(size_t size = 0) {
    // Both entries are stored, not deflated, so each filler byte makes the archive exactly one
    // byte longer. Compression would shrink the run of equal bytes and break the size sum below.
    auto build = [](size_t filler) {
        drel::platform::ZipWriter zip;
        zip.add("[Content_Types].xml", std::string_view("<Types/>"), drel::platform::ZipMethod::Stored);
        zip.add("word/media/blob.bin", std::vector<uint8_t>(filler, 0x5A), drel::platform::ZipMethod::Stored);
        return zip.finish().value();
    };
    if (size == 0) return build(16);
    // The archive with an empty blob gives the fixed cost of headers and names; the filler makes
    // up the rest. For `package(4096)` the blob is 4096 less that cost. A size below the cost
    // would wrap the unsigned subtraction, so callers ask for 0 or for something well above it.
    const size_t overhead = build(0).size();
    auto bytes = build(size - overhead);
    EXPECT_EQ(bytes.size(), size);
    return bytes;
}

class FakeDirections;

// A document handle with no content. Its id says where it came from: 1 is the parsed or measured
// input, 2 the output read back, 3 the document mapped from a DOCX. The constructor and destructor
// keep the count of living handles, which shows when the pipeline lets go of them.
class FakeHwp final : public HwpDocumentHandle {
public:
    FakeHwp(int id, int& live) : id(id), live_(live) { ++live_; }
    ~FakeHwp() override { --live_; }
    const int id;

private:
    // Refers to the `live` member of the FakeDirections that made the handle, so that object has
    // to outlive its handles.
    int& live_;
};

// Directions whose every answer is set by the test. Input and output are
// told apart by the bytes: the output is what a writer gave.
class FakeDirections final : public ExportDirections {
public:
    int live = 0;  // fake HWP documents alive
    // One entry for each call in the order made, with the input or output side or the document's
    // id where that matters. Tests compare the whole list, so an extra, missing or moved call
    // fails them.
    std::vector<std::string> calls;

    // By default both sides hold the same text, so the checks pass; a test makes an export fail by
    // changing one side. An empty optional stands for a read that fails.
    std::optional<doc::WordDocument> docx_input = word_with_text("hello");
    std::optional<doc::WordDocument> docx_output = word_with_text("hello");
    // How a DOCX read that gives no document fails.
    std::optional<std::vector<uint8_t>> written = package();
    bool parse_input = true, parse_output = true;
    std::optional<std::string> measured_failure;
    std::optional<std::string> word_to_hwp_failure, hwp_to_word_failure;
    // The word document each HWP handle converts to, by handle id. There is no entry for 3, since
    // `convert_hwp_to_word` looks that one up under 1.
    std::map<int, doc::WordDocument> word_of{{1, word_with_text("hello")}, {2, word_with_text("hello")}};
    std::vector<std::string> package_problems;
    // An empty value means the document cannot be paginated. An id without an entry is something
    // else: `at` throws for it, so counting the pages of document 1 breaks the test.
    std::map<int, std::optional<uint64_t>> pages_of{{2, 1}, {3, 1}};  // the pages drel lays a document out on
    std::function<void(ExportReport&)> on_convert;  // runs in the conversion that fills the request's report
    std::function<void(ExportReport&)> on_write;    // runs in the DOCX write

    // Which of the two documents comes back depends on the bytes alone, so the pipeline has to
    // hand the reader exactly what the writer returned for the read to count as one of the output.
    std::optional<doc::WordDocument> read_docx(std::span<const uint8_t> bytes,
                                                                ExportReport* source) override {
        const bool output = is_output(bytes);
        calls.push_back(output ? "read_docx(output)" : "read_docx(input)");
        // Only the input's read records into the request's report.
        EXPECT_EQ(source != nullptr, !output);
        const auto& read = output ? docx_output : docx_input;
        if (!read) return std::nullopt;
        return *read;
    }
    std::optional<std::vector<uint8_t>> write_docx(const doc::WordDocument&, ExportReport& report) override {
        calls.push_back("write_docx");
        // The hook runs before the result is returned, even when `written` is empty, so a test can
        // add to the report from inside the write stage.
        if (on_write) on_write(report);
        return written;
    }
    std::optional<HwpHandle> parse_document(std::span<const uint8_t> bytes) override {
        const bool output = is_output(bytes);
        calls.push_back(output ? "parse(output)" : "parse(input)");
        if (!(output ? parse_output : parse_input)) return std::nullopt;
        // The id carries the side on to later calls, where only the handle is seen:
        // `hwp_to_word(2)` in the call list means the reopened output was converted.
        return std::make_unique<FakeHwp>(output ? 2 : 1, live);
    }
    std::expected<HwpHandle, std::string> build_measured_document(std::span<const uint8_t>) override {
        calls.push_back("build_measured");
        if (measured_failure) return std::unexpected(*measured_failure);
        return std::make_unique<FakeHwp>(1, live);
    }
    std::optional<std::vector<uint8_t>> save_hwpx(const HwpDocumentHandle&) override {
        calls.push_back("save_hwpx");
        return written;
    }
    std::vector<std::string> check_hwpx_package(std::span<const uint8_t>, const HwpDocumentHandle& d) override {
        // The id in the entry shows which document the package was compared with. The cast needs
        // every handle to be a FakeHwp, which holds because the methods of this class make no
        // other kind.
        calls.push_back("check_hwpx_package(" + std::to_string(static_cast<const FakeHwp&>(d).id) + ")");
        return package_problems;
    }
    std::optional<uint64_t> count_pages(const HwpDocumentHandle& d) override {
        const int id = static_cast<const FakeHwp&>(d).id;
        calls.push_back("count_pages(" + std::to_string(id) + ")");
        return pages_of.at(id);
    }
    std::expected<HwpHandle, std::string> convert_word_to_hwp(const doc::WordDocument&, ExportReport& report) override {
        calls.push_back("word_to_hwp");
        // Gives the request's report one item of its own, kind "section", which the scratch report
        // test expects to find alone.
        record_native_object(report.items, "s0", "section");
        if (on_convert) on_convert(report);
        if (word_to_hwp_failure) return std::unexpected(*word_to_hwp_failure);
        return std::make_unique<FakeHwp>(3, live);
    }
    std::expected<doc::WordDocument, std::string> convert_hwp_to_word(const HwpDocumentHandle& d,
                                                                      ExportReport& report) override {
        const int id = static_cast<const FakeHwp&>(d).id;
        calls.push_back("hwp_to_word(" + std::to_string(id) + ")");
        // This item and the paragraph count go into whichever report is passed in. In the HWP
        // direction they are the source's figures; in the word direction they belong to a
        // back-conversion, and finding them in the final report would show that its scratch report
        // leaked.
        report.items.push_back({"probe", "paragraph", "native", "FROM_HWP_TO_WORD"});
        report.source.paragraphs += 1;
        // Only the conversion of document 1 fills the request's report here. Documents 2 and 3 are
        // back-conversions, and running the hook for them would fire it a second time in the word
        // direction.
        if (on_convert && id == 1) on_convert(report);
        if (hwp_to_word_failure) return std::unexpected(*hwp_to_word_failure);
        // The mapped document of the word direction is 3; it converts back like the input would.
        return word_of.at(id == 3 ? 1 : id);
    }

private:
    // Compares content, not addresses, so a copy of the output is still recognised. The lengths
    // must be compared first, since `std::equal` takes its length from the first range alone. With
    // `written` empty every read counts as input. An input equal to the output would be mistaken
    // for it, which is why the word input is padded to 4096 bytes while the default package has a
    // 16 byte blob.
    bool is_output(std::span<const uint8_t> bytes) const {
        return written && bytes.size() == written->size() && std::equal(bytes.begin(), bytes.end(), written->begin());
    }
};

struct Outcome {
    std::string stream;
    std::string code;         // empty on success
    size_t error_at = 0;      // sequence number of the error message
    int live_at_report = -1;  // fake documents alive when the report was written
    std::string checked;      // check_stream.py's complaints
    nlohmann::json report;    // the report message's report, when sent
};

// A FILE that appends to a text and notes, when the report line passes,
// how many fake documents are alive.
struct Sink {
    std::string text;
    FakeDirections* directions = nullptr;
    // Stays -1 when no report line passes, so a count of 0 proves both that a report was sent and
    // that no document was alive at that moment.
    int live_at_report = -1;
};

// The write callback of the stream opened with `fopencookie`. The data has no terminating null,
// hence the view with an explicit length, and returning the full size tells stdio that everything
// was taken.
ssize_t sink_write(void* cookie, const char* data, size_t size) {
    auto* sink = static_cast<Sink*>(cookie);
    const std::string_view line(data, size);
    // Only the first match records the count. The marker has to lie within the data of a single
    // call, as the text is not searched across calls.
    if (sink->live_at_report < 0 && line.find("\"type\":\"report\"") != std::string_view::npos)
        sink->live_at_report = sink->directions->live;
    sink->text.append(line);
    return static_cast<ssize_t>(size);
}

// Runs one export from start to end: writes the request and the input to a fresh directory, calls
// `run_export` with the fakes, and gathers what went down the stream. `expect` is "success" or
// "error:" and a code, and goes to the stream check. A failed export is reported here with an
// error message, since `run_export` only returns the code.
Outcome run(FakeDirections& directions, const RequestFields& fields, std::span<const uint8_t> input,
            const std::string& expect) {
    const auto dir = drel::testing::make_temp_dir("pipeline");
    const std::string request_text = fields.text(input);
    testing::write_file(dir / "request.json", request_text);
    testing::write_file(dir / "input", input);
    const Request request = parse_request(testing::bytes_of(request_text)).value();
    Sink sink;
    sink.directions = &directions;
    // Only the write callback is set, so the stream can be neither read nor sought. The sink lives
    // on the stack and must stay alive until `fclose`.
    std::FILE* out = fopencookie(&sink, "w", cookie_io_functions_t{nullptr, sink_write, nullptr, nullptr});
    Outcome o;
    {
        // The inner block ends the message stream's life before the file under it is closed.
        MessageStream stream(request, out);
        const std::vector<std::string> args = {"--request", (dir / "request.json").string(), "--input",
                                               (dir / "input").string()};
        auto done = run_export(args, request, stream, directions);
        if (!done) {
            o.code = done.error();
            // Read before the error message is written, so it is the number that message will get.
            // Numbers start at 0: an error at 4 follows messages 0 to 3.
            o.error_at = stream.sequence();
            EXPECT_TRUE(write_error_message(stream, done.error()).has_value());
        }
    }
    // Closing flushes what stdio still buffers; the sink's text is complete only after this.
    std::fclose(out);
    o.stream = sink.text;
    o.live_at_report = sink.live_at_report;
    o.checked = testing::check_stream(o.stream, expect, dir / "request.json");
    for (const std::string& line : drel::testing::split_lines(o.stream)) {
        auto j = nlohmann::json::parse(line);
        // Without a report message `report` stays null, as it does for failures that come before
        // the checks.
        if (j["type"] == "report") o.report = j["report"];
    }
    std::filesystem::remove_all(dir);
    // Holds for each run, failed ones too: whichever stage ends the export, no document handle may
    // be left over.
    EXPECT_EQ(directions.live, 0);
    return o;
}

// Folds name and result into one text, such as "package-reopen" or "package-reopen:failed", so
// that a single list comparison covers which checks ran, their order and how each ended.
std::vector<std::string> check_names(const nlohmann::json& report) {
    std::vector<std::string> names;
    for (const auto& c : report["checks"]) names.push_back(c["name"].get<std::string>() + (c["passed"] ? "" : ":failed"));
    return names;
}

const std::vector<uint8_t> kHwpInput = testing::bytes_of("HWP input");
// A real ZIP, because the word direction turns away anything else before it calls the reader.
const std::vector<uint8_t> kZipInput = package(4096);

TEST(ExportPipeline, HwpToDocxInOrder) {
    FakeDirections f;
    RequestFields fields;
    // The upper case extension has to be recognised and replaced: the output name is
    // "Report.docx", not "Report.DOCX.docx".
    fields.title = "Report.DOCX";
    const Outcome o = run(f, fields, kHwpInput, "success");
    EXPECT_EQ(o.code, "");
    EXPECT_EQ(o.checked, "");
    // The reopened DOCX is compared directly, so this direction has no back-conversion and counts
    // no pages.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"parse(input)", "hwp_to_word(1)", "write_docx", "read_docx(output)"}));
    EXPECT_EQ(check_names(o.report), (std::vector<std::string>{"native-object-roundtrip", "ordered-native-content",
                                                               "editable-text-preserved", "package-reopen",
                                                               "document-only"}));
    EXPECT_EQ(o.report["output"]["paragraphs"], 1);
    EXPECT_EQ(o.report["output"]["textCharacters"], 5);
    EXPECT_EQ(o.report["source"]["paragraphs"], 1);  // counted by the converter
    EXPECT_EQ(o.live_at_report, 0);
    const auto lines = drel::testing::split_lines(o.stream);
    // Messages 0 to 3 come from the four stages, which makes the report the fifth line.
    EXPECT_EQ(nlohmann::json::parse(lines[4])["type"], "report");
    EXPECT_EQ(nlohmann::json::parse(lines.back())["outputName"], "Report.docx");
}

TEST(ExportPipeline, WhatTheDocxWriterLeftOutIsInTheReportOfADeliveredExport) {
    FakeDirections f;
    // The writer runs after the converter, so its item comes last in the same list. A left-out
    // item does not fail the export, unlike a blocked one.
    f.on_write = [](ExportReport& report) { record_left_out_item(report.items, "body", "drawing"); };
    const Outcome o = run(f, RequestFields{}, kHwpInput, "success");
    EXPECT_EQ(o.code, "");
    ASSERT_FALSE(o.report["items"].empty());  // after the converter's own
    EXPECT_EQ(o.report["items"].back(),
              (nlohmann::json{{"sourceId", "docx/body"}, {"kind", "drawing"}, {"disposition", "left-out"},
                              {"reasonCode", "DOCX_WRITER_LEFT_OUT"}}));
}

TEST(ExportPipeline, DocxToHwpxInOrderWithScratchReports) {
    FakeDirections f;
    // Both back-conversions give "hello", so they agree with each other and the first two checks
    // pass. Only the text check compares with the source, 11 characters against 5, and fails.
    f.docx_input = word_with_text("hello world");  // the conversion loses " world"
    const Outcome o = run(f, RequestFields::word(), kZipInput, "error:FIDELITY_CHECK_FAILED");
    EXPECT_EQ(o.code, "FIDELITY_CHECK_FAILED");
    EXPECT_EQ(o.checked, "");
    EXPECT_EQ(f.calls, (std::vector<std::string>{"read_docx(input)", "word_to_hwp", "hwp_to_word(3)", "save_hwpx",
                                                 "parse(output)", "hwp_to_word(2)", "check_hwpx_package(3)",
                                                 "count_pages(3)", "count_pages(2)"}));
    // The back-conversions' items and counts stay in their scratch reports;
    // the source counts come from the source snapshot.
    ASSERT_EQ(o.report["items"].size(), 1u);
    // The one item is the converter's own; the "probe" items that the two back-conversions
    // recorded are absent.
    EXPECT_EQ(o.report["items"][0]["kind"], "section");
    EXPECT_EQ(o.report["source"]["textCharacters"], 11);
    EXPECT_EQ(o.report["output"]["textCharacters"], 5);
    EXPECT_EQ(check_names(o.report),
              (std::vector<std::string>{"native-object-roundtrip", "ordered-native-content",
                                        "editable-text-preserved:failed", "hwpx-package-relations", "hwpx-page-count",
                                        "package-reopen", "document-only"}));
    EXPECT_EQ(o.live_at_report, 0);
}

TEST(ExportPipeline, DocxToHwpxSuccess) {
    FakeDirections f;
    // With the defaults the input, the mapped document and the output all read "hello" and both
    // page counts are 1, so all seven checks pass.
    const Outcome o = run(f, RequestFields::word(), kZipInput, "success");
    EXPECT_EQ(o.checked, "");
    EXPECT_EQ(check_names(o.report),
              (std::vector<std::string>{"native-object-roundtrip", "ordered-native-content", "editable-text-preserved",
                                        "hwpx-package-relations", "hwpx-page-count", "package-reopen",
                                        "document-only"}));
    EXPECT_EQ(nlohmann::json::parse(drel::testing::split_lines(o.stream).back())["mediaType"], "application/hwp+zip");
}

// Each case breaks one step and expects both the code and the place in the stream. The number
// tells the stage: 1 for reading the input, 2 for converting, 3 for writing, 4 for guarding and
// reopening the output. Converter and builder texts must arrive unchanged, while plain reader and
// writer failures get a code from the pipeline.
TEST(ExportPipeline, FailuresBecomeThePipelinesCodes) {
    struct Case {
        const char* what;
        bool word;  // the DOCX to HWPX direction
        std::function<void(FakeDirections&)> set;
        std::string code;
        size_t at;  // sequence number of the error message
        std::vector<uint8_t> input = {};
    };
    doc::WordDocument orphan = word_with_text("x");
    // A part that nothing in the body refers to. The document itself is read without complaint, so
    // the failure comes from the snapshot, at whichever stage takes it.
    orphan.parts[1] = doc::StoryPart{};
    const std::vector<Case> cases = {
        {"an HWP input that does not parse", false, [](FakeDirections& f) { f.parse_input = false; },
         "INVALID_HWP_DOCUMENT", 1},
        {"a measured layout that is not JSON", false,
         [](FakeDirections& f) { f.measured_failure = "INVALID_MEASURED_DOCUMENT"; }, "INVALID_MEASURED_DOCUMENT", 1},
        {"a measured layout the builder refuses", false, [](FakeDirections& f) { f.measured_failure = "Page limit"; },
         "Page limit", 1},
        {"the converter's text", false, [](FakeDirections& f) { f.hwp_to_word_failure = "EXPORT_MAPPER_GAP:X"; },
         "EXPORT_MAPPER_GAP:X", 2},
        {"a snapshot failure", false, [&](FakeDirections& f) { f.word_of[1] = orphan; }, "SNAPSHOT_ORPHAN_PART", 2},
        {"the DOCX writer fails", false, [](FakeDirections& f) { f.written.reset(); }, "DOCX_WRITE_FAILED", 3},
        {"the DOCX output does not reopen", false, [](FakeDirections& f) { f.docx_output.reset(); },
         "DOCX_REOPEN_FAILED", 4},
        {"the reopened DOCX does not snapshot", false, [&](FakeDirections& f) { f.docx_output = orphan; },
         "SNAPSHOT_ORPHAN_PART", 4},
        {"the DOCX input does not read", true, [](FakeDirections& f) { f.docx_input.reset(); }, "INVALID_WORD_DOCUMENT",
         1},
        {"a DOCX input that is no ZIP is never read", true, [](FakeDirections&) {}, "INVALID_WORD_DOCUMENT", 1,
         testing::bytes_of("not a package")},
        {"the source does not snapshot", true, [&](FakeDirections& f) { f.docx_input = orphan; },
         "SNAPSHOT_ORPHAN_PART", 1},
        {"the word converter's text", true,
         [](FakeDirections& f) { f.word_to_hwp_failure = "EXPORT_MAPPER_GAP:UNMAPPED_PROPERTY_X"; },
         "EXPORT_MAPPER_GAP:UNMAPPED_PROPERTY_X", 2},
        {"the back-conversion's text", true, [](FakeDirections& f) { f.hwp_to_word_failure = "RESOURCE_LIMIT"; },
         "RESOURCE_LIMIT", 2},
        {"the HWPX writer fails", true, [](FakeDirections& f) { f.written.reset(); }, "HWPX_WRITE_FAILED", 3},
        {"the HWPX output does not reopen", true, [](FakeDirections& f) { f.parse_output = false; },
         "HWPX_REOPEN_FAILED", 4},
        {"an output the guard refuses", false,
         [](FakeDirections& f) {
             // The entry's name alone makes the guard refuse this package; its content is an empty
             // JSON object.
             drel::platform::ZipWriter zip;
             zip.add("mirn/session.json", std::string_view("{}"));
             f.written = zip.finish().value();
         },
         "PRIVATE_METADATA", 4},
    };
    for (const Case& c : cases) {
        FakeDirections f;
        c.set(f);
        RequestFields fields = c.word ? RequestFields::word() : RequestFields{};
        // The case's description selects the source kind: one containing "measured" goes through
        // `build_measured_document` instead of `parse_document`. Rewording a description can
        // therefore change what the case tests.
        if (std::string(c.what).find("measured") != std::string::npos) fields.sourceKind = "smart-measured";
        // A case's own input wins; otherwise the direction decides. All three are const vectors,
        // so the reference binds without a copy.
        const std::vector<uint8_t>& input = !c.input.empty() ? c.input : c.word ? kZipInput : kHwpInput;
        const Outcome o = run(f, fields, input, "error:" + c.code);
        EXPECT_EQ(o.code, c.code) << c.what;
        EXPECT_EQ(o.error_at, c.at) << c.what;
        EXPECT_EQ(o.checked, "") << c.what;
        // A case with its own input is the one that is no ZIP, and it must be refused before any
        // direction is called.
        if (!c.input.empty()) EXPECT_TRUE(f.calls.empty()) << c.what;
    }
}

// These exports get through all four stages and fail only on what the report says, so the report
// must still reach the reader before the error.
TEST(ExportPipeline, LostTextAndBlockedItemsSendTheReportThenFail) {
    struct Case {
        const char* what;
        std::function<void(FakeDirections&)> set;
        std::vector<std::string> checks;
    };
    const std::vector<Case> cases = {
        {"text lost on the way", [](FakeDirections& f) { f.docx_output = word_with_text("hell"); },
         {"native-object-roundtrip:failed", "ordered-native-content:failed", "editable-text-preserved:failed",
          "package-reopen", "document-only"}},
        {"a blocked item",
         [](FakeDirections& f) {
             // Every check passes here: the blocked item by itself is enough to fail the export,
             // so the list of checks alone does not tell whether an export was delivered.
             f.on_convert = [](ExportReport& r) { r.items.push_back({"d0", "drawing", "blocked", "SHAPE_MAPPING"}); };
         },
         {"native-object-roundtrip", "ordered-native-content", "editable-text-preserved", "package-reopen",
          "document-only"}},
        {"an extra paragraph", [](FakeDirections& f) {
             doc::WordDocument d = word_with_text("hello");
             // The added paragraph is empty. The text stays "hello" and its check passes, while
             // the two checks on objects and their order see two paragraphs against one.
             d.body.push_back(doc::make_block(doc::new_paragraph()));
             f.docx_output = d;
         },
         {"native-object-roundtrip:failed", "ordered-native-content:failed", "editable-text-preserved",
          "package-reopen", "document-only"}},
    };
    for (const Case& c : cases) {
        FakeDirections f;
        c.set(f);
        const Outcome o = run(f, RequestFields{}, kHwpInput, "error:FIDELITY_CHECK_FAILED");
        EXPECT_EQ(o.code, "FIDELITY_CHECK_FAILED") << c.what;
        // One more than a failure in the last stage, because the report has taken number 4.
        EXPECT_EQ(o.error_at, 5u) << c.what;
        EXPECT_EQ(o.checked, "") << c.what;
        EXPECT_EQ(check_names(o.report), c.checks) << c.what;
    }
    // A package problem in the word direction.
    FakeDirections f;
    // Any entry in the list fails the relations check. The page count after it still runs and
    // passes, so one failed check does not cut the others short.
    f.package_problems = {"missing part"};
    const Outcome o = run(f, RequestFields::word(), kZipInput, "error:FIDELITY_CHECK_FAILED");
    EXPECT_EQ(o.error_at, 5u);
    EXPECT_EQ(check_names(o.report)[3], "hwpx-package-relations:failed");
    EXPECT_EQ(check_names(o.report)[4], "hwpx-page-count");
}

// The written package laid out afresh must have the mapped document's
// pages: lines stored wrongly make a reader lay out another document.
TEST(ExportPipeline, HwpxPageCountFailsTheExport) {
    struct Case {
        const char* what;
        // `mapped` goes to document 3 and `output` to document 2. An empty value on either side
        // has to fail the check, not skip it.
        std::optional<uint64_t> mapped, output;
    };
    const std::vector<Case> cases = {
        {"the package lays out on more pages", 1, 2},
        {"the package lays out on fewer pages", 3, 2},
        {"the package cannot be paginated", 1, std::nullopt},
        {"the mapped document cannot be paginated", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        FakeDirections f;
        f.pages_of = {{3, c.mapped}, {2, c.output}};
        const Outcome o = run(f, RequestFields::word(), kZipInput, "error:FIDELITY_CHECK_FAILED");
        EXPECT_EQ(o.code, "FIDELITY_CHECK_FAILED") << c.what;
        EXPECT_EQ(o.checked, "") << c.what;
        // Stops the test when the list is too short, since reading index 4 of it below would be
        // out of bounds.
        ASSERT_GE(check_names(o.report).size(), 5u) << c.what;
        EXPECT_EQ(check_names(o.report)[4], "hwpx-page-count:failed") << c.what;
    }
}

TEST(ExportPipeline, OutputLimit) {
    FakeDirections f;
    // The limit itself is still allowed: a package of exactly `kOutputLimit` bytes is delivered,
    // and one byte more is refused.
    f.written = package(kOutputLimit);
    const Outcome exact = run(f, RequestFields{}, kHwpInput, "success");
    EXPECT_EQ(exact.code, "");
    EXPECT_EQ(exact.checked, "");

    FakeDirections over;
    over.written = package(kOutputLimit + 1);
    const Outcome o = run(over, RequestFields{}, kHwpInput, "error:OUTPUT_LIMIT");
    EXPECT_EQ(o.code, "OUTPUT_LIMIT");
    EXPECT_EQ(o.error_at, 4u);  // after the four stages, before any report
    EXPECT_EQ(o.checked, "");
}

// An output that cannot be delivered is refused for what it is, before the
// reader (whose bounds are no larger) would call it one that does not reopen.
TEST(ExportPipeline, AnOutputPastTheDeliveryBoundsIsNeverReopened) {
    drel::platform::ZipWriter zip;
    zip.add("mirn/session.json", std::string_view("{}"));
    const std::vector<uint8_t> private_part = zip.finish().value();
    // Two directions with two outputs give four runs, since the guard stands before both readers.
    for (const bool word : {false, true}) {
        for (const auto& [output, code] : {std::pair{package(kOutputLimit + 1), std::string("OUTPUT_LIMIT")},
                                           std::pair{private_part, std::string("PRIVATE_METADATA")}}) {
            FakeDirections f;
            f.written = output;
            f.docx_output.reset();  // a reopen would fail otherwise
            f.parse_output = false;
            const Outcome o = run(f, word ? RequestFields::word() : RequestFields{}, word ? kZipInput : kHwpInput,
                                  "error:" + code);
            EXPECT_EQ(o.code, code) << word;
            EXPECT_EQ(o.error_at, 4u) << word;
            // The writer being the last call proves that no reader saw the output. The code alone
            // would not show whether a reopen had been tried first.
            EXPECT_EQ(f.calls.back(), word ? "save_hwpx" : "write_docx") << code;
        }
    }
}

}  // namespace
}  // namespace mirn::worker
