/*
 * Checks the messages that a worker writes for one request: the output name, the JSON lines, the
 * base64 chunks and the delivery of a finished package. CapturedStream sends the messages to a
 * temporary file so that a test can read them back and run an independent check over them. A
 * successful delivery writes the report, then the chunks, then a closing message, while the four
 * progress lines come from separate calls before it. The sequence number of the stream counts the
 * lines that were really written, and the tests for refused and failed output rely on that.
 */
#include "worker/main/message_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/zip_writer.h"
#include "worker/main/export_pipeline.h"
#include "worker/worker_support.h"

namespace mirn::worker {
namespace {

using testing::bytes_of;

TEST(DeriveOutputName, Titles) {
    struct Case {
        std::string title, target, name;
    };
    // Only one known extension is taken off, whatever its case: x.hwp.docx keeps .hwp, and v1.2
    // keeps its .2. A title of docx with no full stop is a plain name and gives docx.docx, whereas
    // .docx leaves nothing and falls back to document. Characters that are not allowed are
    // removed, not replaced, so a/b:c? becomes abc.
    const std::vector<Case> cases = {
        {"Report.DOCX", "hwpx", "Report.hwpx"},
        {"  ..notes.hwp  ", "docx", "notes.docx"},
        {"a/b:c?", "docx", "abc.docx"},
        {"a/b:c?", "hwpx", "abc.hwpx"},
        {"x.hwp.docx", "hwpx", "x.hwp.hwpx"},
        {"", "docx", "document.docx"},
        {".docx", "hwpx", "document.hwpx"},
        {".HWPX", "docx", "document.docx"},
        {std::string(300, 'a'), "docx", std::string(160, 'a') + ".docx"},
        // Characters, not bytes: 300 Korean letters keep 160 (480 bytes).
        {[] { std::string s; for (int i = 0; i < 300; ++i) s += "가"; return s; }(), "docx",
         [] { std::string s; for (int i = 0; i < 160; ++i) s += "가"; return s; }() + ".docx"},
        // Dropped characters do not count towards the 160.
        {std::string(200, '?') + "b", "docx", "b.docx"},
        {"\"*/:<>?\\|\t\x7F\xC2\x85name", "docx", "name.docx"},
        {"보고서.mirnw", "hwpx", "보고서.hwpx"},
        {"보고서.mirnh.hwp", "docx", "보고서.mirnh.docx"},
        {"  \xE3\x80\x80plan.hwpx \xC2\xA0", "docx", "plan.docx"},  // U+3000 and U+00A0 are white space
        {"a\xE2\x80\x8B", "docx", "a\xE2\x80\x8B.docx"},              // U+200B is not
        {"...", "hwpx", "document.hwpx"},
        {"report.docx.", "hwpx", "report.hwpx"},
        {"report..", "docx", "report.docx"},
        {"v1.2", "docx", "v1.2.docx"},
        // Full stops go from both ends before the extension is looked for, and
        // white space and full stops again after it.
        {". x", "docx", "x.docx"},
        {"..  y.hwp", "docx", "y.docx"},
        {"..docx", "hwpx", "document.hwpx"},
        {" .docx. ", "hwpx", "document.hwpx"},
        {"docx", "docx", "docx.docx"},
    };
    for (const auto& c : cases) EXPECT_EQ(derive_output_name(c.title, c.target), c.name) << c.title;
    EXPECT_EQ(media_type_of("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    EXPECT_EQ(media_type_of("hwpx"), "application/hwp+zip");
}

// A stream over a temporary file, and what it holds.
class CapturedStream {
public:
    explicit CapturedStream(const std::string& request_text) : request_(parse_request(bytes_of(request_text)).value()) {
        dir_ = drel::testing::make_temp_dir("stream-file");
        // check() hands the path of this file to the independent checker, which compares the
        // stream with the request it answers.
        testing::write_file(dir_ / "request.json", request_text);
        file_ = std::fopen((dir_ / "out").c_str(), "wb");
        // The stream is optional because it can be built only once the file is open, and that
        // happens in the constructor's body.
        stream_.emplace(request_, file_);
    }
    ~CapturedStream() {
        // The file is closed before its directory goes. The members are destroyed after this body,
        // so the stream must not use the file in its own destructor.
        if (file_) std::fclose(file_);
        std::filesystem::remove_all(dir_);
    }
    MessageStream& stream() { return *stream_; }
    std::string text() {
        // Lines still held in the stdio buffer would be missing from the file read next. Flushing
        // also lets a test read the text while the stream stays in use.
        std::fflush(file_);
        return testing::slurp(dir_ / "out");
    }
    // An empty result means the checker found nothing wrong.
    std::string check(const std::string& expect) { return testing::check_stream(text(), expect, dir_ / "request.json"); }

private:
    Request request_;
    std::filesystem::path dir_;
    std::FILE* file_ = nullptr;
    std::optional<MessageStream> stream_;
};

TEST(MessageStream, LineFormatAndEnvelope) {
    testing::RequestFields f;
    f.operationId = "작업 \"1\"\x01";
    f.sourceHash = "abc";
    CapturedStream s(f.text({}));
    Payload p;
    p.string("type", "progress").string("stage", "read").string("message", "read");
    // A payload's own envelope members never survive.
    p.number("sequence", 99).string("version", "x").string("operationId", "other");
    ASSERT_TRUE(s.stream().write_message(std::move(p)).has_value());
    ASSERT_TRUE(write_error_message(s.stream(), "INVALID_REQUEST").has_value());
    // Two messages were written with the numbers 0 and 1, so this is the number the next one would
    // get.
    EXPECT_EQ(s.stream().sequence(), 2u);
    // Keys are in sorted order and each message ends with a line break. Version is the number 1
    // and not the payload's "x", and both lines carry the request's operationId and sourceHash.
    EXPECT_EQ(s.text(),
              "{\"message\":\"read\",\"operationId\":\"작업 \\\"1\\\"\\u0001\",\"sequence\":0,\"sourceHash\":\"abc\","
              "\"stage\":\"read\",\"type\":\"progress\",\"version\":1}\n"
              "{\"code\":\"INVALID_REQUEST\",\"message\":\"문서 내보내기를 완료하지 못했습니다. 원본은 유지됩니다.\","
              "\"operationId\":\"작업 \\\"1\\\"\\u0001\",\"sequence\":1,\"sourceHash\":\"abc\",\"type\":\"error\","
              "\"version\":1}\n");
    EXPECT_EQ(s.check("error:INVALID_REQUEST"), "");
}

TEST(MessageStream, ChunksOf65536Bytes) {
    // The sizes lie just below, at and just above one chunk. The last one ends with a chunk of
    // only 2 bytes.
    for (size_t size : {size_t{1}, size_t{65'535}, size_t{65'536}, size_t{65'537}, size_t{3 * 65'536 + 2}}) {
        CapturedStream s(testing::RequestFields{}.text({}));
        std::vector<uint8_t> output(size);
        for (size_t i = 0; i < size; ++i) output[i] = static_cast<uint8_t>(i * 7);
        ASSERT_TRUE(write_artifact_chunks(s.stream(), output).has_value());
        const auto lines = drel::testing::split_lines(s.text());
        // Division rounded up: 65,537 bytes give 131,072 / 65,536 = 2 lines, while 65,536 bytes
        // give 1, so no empty chunk may follow a full one.
        ASSERT_EQ(lines.size(), (size + 65'535) / 65'536) << size;
        EXPECT_EQ(s.stream().sequence(), lines.size());
        const auto last = nlohmann::json::parse(lines.back());
        EXPECT_EQ(last["index"], lines.size() - 1);
        const size_t tail = size - (lines.size() - 1) * 65'536;
        // Base64 writes 4 characters for each 3 bytes begun, padding included. A tail of 1 byte
        // gives 4 characters, and a full chunk of 65,536 bytes gives 87,384.
        EXPECT_EQ(last["data"].get<std::string>().size(), (tail + 2) / 3 * 4) << size;
        if (size == 65'537) EXPECT_EQ(last["data"], "AA==");  // byte 65,536: 65,536 × 7 mod 256 = 0
    }
}

// A package that passes the output guard.
std::vector<uint8_t> small_package(size_t filler = 0) {
    drel::platform::ZipWriter zip(1);
    zip.add("[Content_Types].xml", std::string_view("<Types/>"));
    std::vector<uint8_t> bytes(filler);
    for (size_t i = 0; i < filler; ++i) bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    // Stored without compression, so the package is at least as long as the filler and the number
    // of chunks can be foreseen.
    zip.add("word/media/blob.bin", bytes, drel::platform::ZipMethod::Stored);
    return zip.finish().value();
}

TEST(DeliverOutput, SuccessfulRunChecksIndependently) {
    for (const char* target : {"docx", "hwpx"}) {
        testing::RequestFields f = std::string(target) == "hwpx" ? testing::RequestFields::word() : testing::RequestFields{};
        f.title = "  분기 보고서.HWP ";
        CapturedStream s(f.text({}));
        for (auto stage : kStages) ASSERT_TRUE(emit_progress(s.stream(), stage).has_value());
        ExportReport report;
        report.source.paragraphs = report.output.paragraphs = 4;
        // 12 more than the report keeps. After trimming, 128 of them and the excluded item remain,
        // which makes the 129 items expected below.
        for (int i = 0; i < 140; ++i) record_native_object(report.items, "p" + std::to_string(i), "paragraph");
        report.items.push_back({"s0", "settings", "excluded", "DOCUMENT_STATE"});
        record_check(report, "native-object-roundtrip", true);
        const auto output = small_package(150'000);
        ASSERT_TRUE(deliver_output(output, report, s.stream()).has_value());
        EXPECT_EQ(s.check("success"), "") << target;
        const auto lines = drel::testing::split_lines(s.text());
        // Four progress lines, one report, three chunks for a little over 150,000 bytes, and the
        // closing message. The report is therefore at index 4.
        ASSERT_EQ(lines.size(), 4u + 1u + 3u + 1u);
        const auto done = nlohmann::json::parse(lines.back());
        EXPECT_EQ(done["outputName"], std::string("분기 보고서.") + target);
        EXPECT_EQ(done["byteLength"], output.size());
        EXPECT_EQ(done["chunks"], 3);
        const auto sent = nlohmann::json::parse(lines[4])["report"];
        EXPECT_EQ(sent["items"].size(), 129u);
        EXPECT_EQ(sent["checks"].size(), 3u);  // the recorded one, then package-reopen and document-only
        EXPECT_EQ(sent["checks"][2]["name"], "document-only");
    }
}

TEST(DeliverOutput, FailedChecksSendTheReportThenTheError) {
    CapturedStream s(testing::RequestFields{}.text({}));
    for (auto stage : kStages) ASSERT_TRUE(emit_progress(s.stream(), stage).has_value());
    ExportReport report;
    record_check(report, "editable-text-preserved", false);
    const auto result = deliver_output(small_package(), report, s.stream());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "FIDELITY_CHECK_FAILED");
    // deliver_output returns the code but does not write the error line itself, so the caller has
    // to send it.
    ASSERT_TRUE(write_error_message(s.stream(), result.error()).has_value());
    EXPECT_EQ(s.check("error:FIDELITY_CHECK_FAILED"), "");
    // Four progress lines, the report and the error. No chunk is sent when a check has failed.
    EXPECT_EQ(drel::testing::split_lines(s.text()).size(), 6u);
}

TEST(DeliverOutput, RefusedOutputsSendNoReport) {
    drel::platform::ZipWriter zip;
    zip.add("word/document.xml", std::string_view("<w:document/>"));
    zip.add("mirn/session.json", std::string_view("{}"));
    // The first package opens but holds a private part, and the second is no archive at all. Both
    // are refused before a single line is written.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {zip.finish().value(), "PRIVATE_METADATA"},
        {bytes_of("PK not an archive"), "INVALID_PACKAGE"},
    };
    for (const auto& [output, code] : cases) {
        CapturedStream s(testing::RequestFields{}.text({}));
        ExportReport report;
        const auto result = deliver_output(output, report, s.stream());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), code);
        EXPECT_EQ(s.text(), "");
    }
}

TEST(DeliverOutput, OutputLimit) {
    // The limit is tested before anything else of the output; one byte over
    // needs no real package.
    CapturedStream s(testing::RequestFields{}.text({}));
    ExportReport report;
    std::vector<uint8_t> over(kOutputLimit + 1);
    EXPECT_EQ(deliver_output(over, report, s.stream()).error(), "OUTPUT_LIMIT");
    // Now exactly at the limit, the output gets past the size test and fails later, because zero
    // bytes are no archive.
    over.pop_back();
    EXPECT_EQ(deliver_output(over, report, s.stream()).error(), "INVALID_PACKAGE");
    EXPECT_EQ(s.text(), "");
}

TEST(MessageStream, FailedWriteIsOutputClosedAndKeepsTheSequence) {
    const Request request = parse_request(bytes_of(testing::RequestFields{}.text({}))).value();
    // This Linux device opens normally but fails each write as if the disk were full. The failure
    // shows only when buffered bytes are pushed out, so the stream has to do that before it
    // reports success for a short line.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    MessageStream stream(request, full);
    EXPECT_EQ(emit_progress(stream, "read").error(), "OUTPUT_CLOSED");
    EXPECT_EQ(stream.sequence(), 0u);
    EXPECT_EQ(write_artifact_chunks(stream, std::vector<uint8_t>(200'000)).error(), "OUTPUT_CLOSED");
    EXPECT_EQ(write_error_message(stream, "OUTPUT_CLOSED").error(), "OUTPUT_CLOSED");
    // Three failed calls have used up no number, so the sequence still describes what a reader
    // received.
    EXPECT_EQ(stream.sequence(), 0u);
    std::fclose(full);
}

}  // namespace
}  // namespace mirn::worker
