// The program through its command line: every run's standard output goes
// through check_stream.py, and every failure must end with status 1 and
// exactly the one line on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/base64.h"
#include "document_core/document_loading.h"
#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "support/deflate_zeros.h"
#include "support/sanitizer.h"
#include "worker/main/build_manifest.h"
#include "worker/main/message_stream.h"
#include "worker/main/worker_main.h"
#include "worker/word_to_hwp/support/conversion_fixture.h"
#include "worker/worker_support.h"

namespace mirn::testing {
namespace {

using drel::platform::ZipMethod;
using drel::platform::ZipWriter;

// Held as a std::string so that it compares directly with captured standard error. Comparing for
// equality means that a second line, or a diagnostic before it, fails a test too.
const std::string kFailureLine(worker::kFailureLine);

// n times U+AC00 (three bytes each).
std::string korean_letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "\xEA\xB0\x80";
    return s;
}

// Bytes that pass request validation but cannot be read as an HWP document. A run that ends in
// INVALID_HWP_DOCUMENT therefore shows that its request was read, parsed and validated.
std::vector<uint8_t> sample_input() { return bytes_of("HWP Document File input bytes"); }

// The silent kind of failure, for runs that end before a request has been parsed: status 1 and the
// one line on standard error are all a caller gets. check_stream returns an empty string when the
// stream meets the expectation.
void expect_failure_without_output(const WorkerRun& run, const std::string& what) {
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.err, kFailureLine) << what;
    EXPECT_EQ(check_stream(run.out, "empty"), "") << what;
}

TEST(WorkerEntry, RefusedArgumentListsWriteNothing) {
    const auto dir = drel::testing::make_temp_dir("args");
    const std::string r = (dir / "request.json").string(), i = (dir / "input").string();
    // Both files exist and are valid, so a refusal below can come only from the shape of the
    // argument list and not from a file that cannot be opened.
    write_file(r, RequestFields{}.text(sample_input()));
    write_file(i, sample_input());
    // The cases leave two accepted forms: --manifest alone, and --request with a path followed by
    // --input with a path. Swapping the two options, joining a path with an equals sign or adding
    // a further argument is refused.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--manifest", "x"},
        {"--MANIFEST"},
        {"--manifest", "--manifest"},
        {"--request", r},
        {"--input", i, "--request", r},
        {"--request=" + r, "--input", i},
        {"--request", r, "--input=" + i},
        {"--request", r, "--input", i, "--manifest"},
        {"--request", r, "--request", i},
    };
    for (const auto& args : cases) {
        std::string what;
        for (const auto& a : args) what += "[" + a + "]";
        expect_failure_without_output(run_worker(args), what);
    }
    std::filesystem::remove_all(dir);
}

TEST(WorkerEntry, ManifestIsTheStoredTextAndChecksIndependently) {
    const WorkerRun run = run_worker({"--manifest"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The program adds one newline to the stored text, and nothing else may be printed with it.
    EXPECT_EQ(run.out, std::string(worker::kStoredBuildManifest) + "\n");
    const std::string cmd = "python3 '" + check_stream_script().string() + "' --manifest-only --worker '" +
                            worker_binary().string() + "'";
    // Here the script starts the worker itself and judges the manifest it gets. std::system gives
    // 0 only if the script ran and exited with 0, so a missing interpreter fails the test as well.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(WorkerEntry, FullStandardOutputFails) {
    const auto dir = drel::testing::make_temp_dir("full");
    write_file(dir / "request.json", RequestFields{}.text(sample_input()));
    write_file(dir / "input", sample_input());
    const std::string bin = worker_binary().string();
    // Both modes are run because each has its own first write. The first element is spelled out as
    // a std::string so that the list has one element type.
    for (const std::string args : {std::string("--manifest"), "--request '" + (dir / "request.json").string() +
                                                                 "' --input '" + (dir / "input").string() + "'"}) {
        // Each write to /dev/full fails with ENOSPC. Buffered output may learn of this only when
        // it is flushed, so a program that ignored the result of its last flush would wrongly exit
        // with 0.
        const std::string cmd = "'" + bin + "' " + args + " > /dev/full 2> '" + (dir / "err").string() + "'";
        const int rc = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code, so it has to be taken apart before
        // the 1 can be compared. The shell passes on the status of the worker, its last command.
        ASSERT_TRUE(WIFEXITED(rc)) << args;
        EXPECT_EQ(WEXITSTATUS(rc), 1) << args;
        EXPECT_EQ(slurp(dir / "err"), kFailureLine) << args;
    }
    std::filesystem::remove_all(dir);
}

TEST(WorkerEntry, ClosedStandardOutputEndsTheRunNotTheProcess) {
    // Standard output is a pipe whose reader is already gone, so the first
    // message fails with a broken pipe: the worker must see OUTPUT_CLOSED and
    // end with status 1, not die of the signal.
    const auto dir = drel::testing::make_temp_dir("pipe");
    write_file(dir / "request.json", RequestFields{}.text(sample_input()));
    write_file(dir / "input", sample_input());
    const std::string bin = worker_binary().string(), err = (dir / "err").string();
    const std::string req = (dir / "request.json").string(), in = (dir / "input").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--manifest"}, std::vector<std::string>{"--request", req, "--input", in}}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The read end must be closed before the spawn. The child would otherwise inherit an open
        // reader, and its writes would go into the pipe instead of failing.
        close(fds[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // argv holds pointers into these strings, so argv_s must not grow or go away until
        // posix_spawn has returned.
        std::vector<std::string> argv_s = {bin};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        // posix_spawn finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A process killed by SIGPIPE has no exit status, so this separates death by the signal
        // from an orderly end with status 1. WTERMSIG means something only in the failing case,
        // where the message is printed.
        ASSERT_TRUE(WIFEXITED(status)) << args[0] << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1) << args[0];
        EXPECT_EQ(slurp(err), kFailureLine) << args[0];
    }
    std::filesystem::remove_all(dir);
}

TEST(WorkerRequestFile, SizeLimitAndMissingFile) {
    const auto input = sample_input();
    std::string exact = RequestFields{}.text(input);
    // 1,048,576 bytes is 1 MiB, the largest request file that is read. Padding with spaces reaches
    // that size without changing the request's meaning.
    exact.resize(1'048'576, ' ');  // whitespace after the value is allowed
    // The error comes from reading the document, so the whole request file must have been accepted
    // first.
    const RequestRun read = run_request(exact, input, "error:INVALID_HWP_DOCUMENT");
    EXPECT_EQ(read.checked, "");
    EXPECT_EQ(read.run.status, 1);
    EXPECT_EQ(read.run.err, kFailureLine);

    // One more space makes the same request too large. It is then refused unparsed, so no message
    // can carry its operationId, and standard output stays empty.
    const RequestRun over = run_request(exact + " ", input, "empty");
    EXPECT_EQ(over.checked, "");
    expect_failure_without_output(over.run, "1,048,577 bytes");

    expect_failure_without_output(run_worker({"--request", "/nonexistent/request.json", "--input", "/etc/hostname"}),
                                  "missing request");
    const auto dir = drel::testing::make_temp_dir("dirreq");
    expect_failure_without_output(run_worker({"--request", dir.string(), "--input", "/etc/hostname"}),
                                  "a folder as request");
    std::filesystem::remove_all(dir);
}

TEST(WorkerRequestFile, UnparsableRequestsWriteNothing) {
    const auto input = sample_input();
    const std::string good = RequestFields{}.text(input);
    const std::string hash = worker::sha256_hex(input);
    const std::string array = R"([1,"op-1","hwp","normal","hwp-native","docx",")" + hash + R"(","T"])";
    // The input is the same in all cases and the request alone is broken. Such a request ends as
    // quietly as a refused argument list, while one that parses but breaks a rule gets an error
    // message, as the WorkerValidation tests show.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"extra key", good.substr(0, good.size() - 1) + R"(,"comment":"x"})"},
        {"repeated key", R"({"version":1,"version":1,)" + good.substr(13)},
        {"byte-order mark", "\xEF\xBB\xBF" + good},
        {"version 1.0", R"({"version":1.0)" + good.substr(11)},
        {"version 1e0", R"({"version":1e0)" + good.substr(11)},
        {"version \"1\"", R"({"version":"1")" + good.substr(11)},
        {"version -1", R"({"version":-1)" + good.substr(11)},
        {"seven elements", R"([1,"op-1","hwp","normal","hwp-native","docx",")" + hash + R"("])"},
        {"a second value", good + " {}"},
        {"not JSON", "version=1"},
        {"unpaired surrogate in the id", R"({"version":1,"operationId":"op\ud800",)" + good.substr(34)},
        {"invalid UTF-8 in the title", good.substr(0, good.size() - 9) + "\"T\xC3\x28\"}"},
        {"nested title", good.substr(0, good.size() - 9) + "[\"T\"]}"},
    };
    // These two checks hold the cut positions 34 and size - 9 that the table uses. They run before
    // any case does, so a change in what RequestFields writes is reported here instead of as a
    // puzzling case.
    ASSERT_EQ(good.substr(0, 34), R"({"version":1,"operationId":"op-1",)");
    ASSERT_EQ(good.substr(good.size() - 9), R"("Report"})");
    for (const auto& [what, text] : cases) {
        const RequestRun r = run_request(text, input, "empty");
        EXPECT_EQ(r.checked, "") << what;
        expect_failure_without_output(r.run, what);
    }
    // The array form of the same request parses.
    const RequestRun parsed = run_request(array, input, "error:INVALID_HWP_DOCUMENT");
    EXPECT_EQ(parsed.checked, "");
}

TEST(WorkerValidation, FailuresComeFirstWithTheRequestEchoed) {
    const auto input = sample_input();
    struct Case {
        const char* what;
        RequestFields fields;
        std::vector<uint8_t> input;
        const char* code;
    };
    // Returns a changed copy of the default request. A field left alone keeps a valid value, and a
    // sourceHash that is not set becomes the digest of the input passed to text().
    auto with = [](auto change) {
        RequestFields f;
        change(f);
        return f;
    };
    const std::vector<uint8_t> empty;
    // The cases follow the order of the checks: request fields, then the input's size, then the
    // direction, and last the readers. The Korean id is 2 + 42 * 3 = 128 bytes but just 44
    // characters, so it passes because the limit counts bytes.
    const std::vector<Case> cases = {
        {"version 2", with([](auto& f) { f.version = 2; }), input, "INVALID_REQUEST"},
        {"129-byte id", with([](auto& f) { f.operationId = std::string(129, 'a'); }), input, "INVALID_REQUEST"},
        {"DEL in the id", with([](auto& f) { f.operationId = "op\x7F"; }), input, "INVALID_REQUEST"},
        {"4,097-byte title", with([](auto& f) { f.title = std::string(4097, 't'); }), input, "INVALID_REQUEST"},
        // The mode is checked before anything of the input.
        {"Smart with empty input", with([](auto& f) { f.sourceMode = "Smart"; }), empty, "INVALID_REQUEST"},
        {"empty input, empty digest", with([](auto& f) { f.sourceHash = worker::sha256_hex(std::string_view()); }),
         empty, "INPUT_LIMIT"},
        {"word smart-measured docx", with([](auto& f) { f.sourceProduct = "word", f.sourceKind = "smart-measured"; }),
         input, "UNSUPPORTED_DIRECTION"},
        {"hwp hwp-native hwpx", with([](auto& f) { f.targetFormat = "hwpx"; }), input, "UNSUPPORTED_DIRECTION"},
        {"word word-native docx", with([](auto& f) { f.sourceProduct = "word", f.sourceKind = "word-native"; }), input,
         "UNSUPPORTED_DIRECTION"},
        {"smart-measured, smart mode",
         with([](auto& f) { f.sourceKind = "smart-measured", f.sourceMode = "smart"; }), input,
         "INVALID_MEASURED_DOCUMENT"},
        {"128-byte Korean id", with([](auto& f) { f.operationId = "op" + korean_letters(42); }), input,
         "INVALID_HWP_DOCUMENT"},
    };
    for (const auto& c : cases) {
        const RequestRun r = run_request(c.fields.text(c.input), c.input, std::string("error:") + c.code);
        EXPECT_EQ(r.checked, "") << c.what;
        EXPECT_EQ(r.run.status, 1) << c.what;
        EXPECT_EQ(r.run.err, kFailureLine) << c.what;
        const auto lines = drel::testing::split_lines(r.run.out);
        // Validation failures are the first message; a request that passes
        // announces "read" first.
        const bool read = std::string_view(c.code).starts_with("INVALID_") && std::string_view(c.code) != "INVALID_REQUEST";
        // In this table the INVALID_ codes other than INVALID_REQUEST come from readers, which run
        // after the "read" message. INVALID_MEASURED_DOCUMENT thus makes two lines, while
        // INPUT_LIMIT and UNSUPPORTED_DIRECTION make one.
        EXPECT_EQ(lines.size(), read ? 2u : 1u) << c.what;
    }
}

TEST(WorkerValidation, UpperCaseDigestIsEchoedAsGiven) {
    const auto input = sample_input();
    RequestFields f;
    f.sourceHash = worker::sha256_hex(input);
    // std::toupper is undefined for negative values other than EOF, so the character is made
    // unsigned first.
    for (char& c : f.sourceHash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const RequestRun r = run_request(f.text(input), input, "error:SOURCE_HASH_MISMATCH");
    EXPECT_EQ(r.checked, "");
    // The complete line is compared, which also fixes its key order (alphabetical), the message
    // text and the sequence number 0 of a first message. The digest differs from the right one in
    // letter case alone, is still a mismatch, and is echoed unchanged.
    EXPECT_EQ(r.run.out, "{\"code\":\"SOURCE_HASH_MISMATCH\",\"message\":\"문서 내보내기를 완료하지 못했습니다. 원본은 "
                         "유지됩니다.\",\"operationId\":\"op-1\",\"sequence\":0,\"sourceHash\":\"" +
                             f.sourceHash + "\",\"type\":\"error\",\"version\":1}\n");
    EXPECT_EQ(r.run.err, kFailureLine);
    EXPECT_EQ(r.run.status, 1);
}

TEST(WorkerValidation, InputLimitAndMissingInput) {
    // 52,428,800 bytes is 50 MiB, the input limit, and this is one byte more. The request carries
    // the right digest of these bytes, so their size is all there is to refuse.
    std::vector<uint8_t> over(52'428'801, 'x');
    const RequestRun big = run_request(RequestFields{}.text(over), over, "error:INPUT_LIMIT");
    EXPECT_EQ(big.checked, "");
    EXPECT_EQ(drel::testing::split_lines(big.run.out).size(), 1u);
    over.pop_back();  // exactly the limit is read
    // The request is built again because removing a byte changed the digest. Reaching
    // INVALID_HWP_DOCUMENT shows that an input of exactly the limit gets through to the reader.
    const RequestRun exact = run_request(RequestFields{}.text(over), over, "error:INVALID_HWP_DOCUMENT");
    EXPECT_EQ(exact.checked, "");

    const auto dir = drel::testing::make_temp_dir("noinput");
    write_file(dir / "request.json", RequestFields{}.text(sample_input()));
    // The request can be read here, so a missing input is reported as a message on standard
    // output. A missing request leaves standard output empty.
    const WorkerRun missing = run_worker({"--request", (dir / "request.json").string(), "--input", "/nonexistent"});
    EXPECT_EQ(check_stream(missing.out, "error:INPUT_UNAVAILABLE", dir / "request.json"), "");
    EXPECT_EQ(missing.err, kFailureLine);
    EXPECT_EQ(missing.status, 1);
    std::filesystem::remove_all(dir);
}

// A package of empty stored entries with these names.
std::vector<uint8_t> package_of(const std::vector<std::string>& names) {
    ZipWriter zip;
    // Names go in as given, repeated ones included, which lets the tests build packages the guard
    // has to refuse.
    for (const auto& n : names) zip.add(n, std::string_view(), ZipMethod::Stored);
    auto bytes = zip.finish();
    // EXPECT does not leave the function, so a failed finish falls through to an empty package,
    // and the caller's own expectations then fail too.
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<uint8_t>{});
}

// ZIP inputs are guarded after "read": the guard's code at sequence 1, or
// the DOCX reader's refusal when the package passes.
void expect_guarded(const std::vector<uint8_t>& package, const std::string& code, const std::string& what) {
    // Guard and reader refuse at the same place in the stream, so the number of lines cannot tell
    // them apart; the code does. A package that passes the guard shows up as
    // INVALID_WORD_DOCUMENT.
    const RequestRun r = run_request(RequestFields::word().text(package), package, "error:" + code);
    EXPECT_EQ(r.checked, "") << what;
    const auto lines = drel::testing::split_lines(r.run.out);
    ASSERT_EQ(lines.size(), 2u) << what;
    EXPECT_NE(lines[0].find("\"stage\":\"read\""), std::string::npos) << what;
    EXPECT_EQ(r.run.status, 1) << what;
    EXPECT_EQ(r.run.err, kFailureLine) << what;
}

TEST(WorkerInputGuard, EntryNames) {
    // A path is followed segment by segment and may not rise above the root. a/../../b goes to
    // depth 1, 0 and then -1 and is refused; a/../b goes 1, 0, 1 and passes. Repeated names are
    // compared with their case, so Word/Document.xml and word/document.xml count as two entries.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"../a"}, "INVALID_PACKAGE_PATH"},
        {{"a/../../b"}, "INVALID_PACKAGE_PATH"},
        {{"/a"}, "INVALID_PACKAGE_PATH"},
        {{"\\a"}, "INVALID_PACKAGE_PATH"},
        {{"C:a"}, "INVALID_PACKAGE_PATH"},
        {{"word/document.xml", "word/document.xml"}, "INVALID_PACKAGE_PATH"},
        {{"a/../b"}, "INVALID_WORD_DOCUMENT"},
        {{"./a"}, "INVALID_WORD_DOCUMENT"},
        {{"Word/Document.xml", "word/document.xml"}, "INVALID_WORD_DOCUMENT"},
        // Input packages may carry the product's own parts.
        {{"mirn/session.json", "customXml/mirn-smart-state.xml"}, "INVALID_WORD_DOCUMENT"},
    };
    for (const auto& [names, code] : cases) expect_guarded(package_of(names), code, names.front());
}

TEST(WorkerInputGuard, EntryCountSizesAndEncryption) {
    std::vector<std::string> names;
    // 50,000 entries are still allowed. The same list then gets one more name, so the two runs
    // differ in the count alone.
    for (int i = 0; i < 50'000; ++i) names.push_back("p/" + std::to_string(i));
    expect_guarded(package_of(names), "INVALID_WORD_DOCUMENT", "50,000 entries");
    names.push_back("p/last");
    expect_guarded(package_of(names), "PACKAGE_PART_LIMIT", "50,001 entries");

    // Declared sizes past 256 MiB in all: two entries that declare 128 MiB
    // each and one byte. The guard goes by what is declared; what the
    // entries really hold is small (their sizes do not match, so no reader
    // takes them), as the worker's allowances refuse entries that really
    // inflate that far before any reader sees them.
    ZipWriter bomb;
    // Both entries hold 1 KiB of zeros but declare 134,217,728 bytes, which is 128 MiB. Together
    // they declare 268,435,456 bytes, exactly the limit of 256 MiB.
    const auto half = drel::testing::deflate_zeros(1024);
    const std::vector<uint8_t> kib(1024, 0);
    // The checksum is that of the 1,024 bytes really stored. Calling crc32 with a null buffer
    // gives zlib's starting value.
    const uLong crc = crc32(crc32(0, nullptr, 0), kib.data(), static_cast<uInt>(kib.size()));
    bomb.add_precompressed("a.bin", half, ZipMethod::Deflated, static_cast<uint32_t>(crc), 134'217'728);
    bomb.add_precompressed("b.bin", half, ZipMethod::Deflated, static_cast<uint32_t>(crc), 134'217'728);
    // The copy is taken before c.bin is added. The writers then hold one package exactly at the
    // limit and one that is a single byte past it.
    ZipWriter exact = bomb;
    bomb.add("c.bin", std::string_view("x"), ZipMethod::Stored);
    expect_guarded(exact.finish().value(), "INVALID_WORD_DOCUMENT", "268,435,456 bytes declared");
    expect_guarded(bomb.finish().value(), "PACKAGE_SIZE_LIMIT", "268,435,457 bytes declared");

    auto encrypted = package_of({"word/document.xml"});
    // General-purpose flag bit 0 (encrypted) in the local and central headers.
    encrypted[6] |= 1;
    for (size_t i = 0; i + 4 <= encrypted.size(); ++i)
        if (encrypted[i] == 'P' && encrypted[i + 1] == 'K' && encrypted[i + 2] == 1 && encrypted[i + 3] == 2)
            encrypted[i + 8] |= 1;
    expect_guarded(encrypted, "INVALID_PACKAGE", "encrypted entry");
    // Starting with PK is enough to send an input to the guard, even if no archive follows. The
    // error is then the guard's INVALID_PACKAGE and not the DOCX reader's.
    expect_guarded(bytes_of("PK but not an archive"), "INVALID_PACKAGE", "not an archive");
}

TEST(WorkerInputGuard, NonZipInputSkipsTheGuard) {
    // A first letter P alone does not make an input a ZIP. It goes straight to the HWP reader,
    // whose error is expected here.
    const auto input = bytes_of("P is not enough");
    const RequestRun r = run_request(RequestFields{}.text(input), input, "error:INVALID_HWP_DOCUMENT");
    EXPECT_EQ(r.checked, "");
}

}  // namespace
}  // namespace mirn::testing

namespace mirn::testing {
namespace {

// Peak resident memory (KiB) of one run of the program, through /usr/bin/time.
long peak_rss_kib(const std::vector<uint8_t>& input, const RequestFields& fields, std::string& out) {
    const auto dir = drel::testing::make_temp_dir("bomb");
    write_file(dir / "request.json", fields.text(input));
    write_file(dir / "input", input);
    // The time program writes the peak to a file of its own through -o, which keeps it apart from
    // the worker's output. Its %M figure is in KiB.
    const std::string cmd = "/usr/bin/time -f '%M' -o '" + (dir / "rss").string() + "' '" + worker_binary().string() +
                            "' --request '" + (dir / "request.json").string() + "' --input '" +
                            (dir / "input").string() + "' > '" + (dir / "out").string() + "' 2>/dev/null";
    (void)std::system(cmd.c_str());
    out = slurp(dir / "out");
    const std::string rss = slurp(dir / "rss");
    std::filesystem::remove_all(dir);
    // When the command fails, time writes a line about the exit status before the figure, so the
    // last line is taken. The search starts at size - 2 to step over the final newline. With a
    // single line nothing is found, and npos + 1 wraps to 0, the start of the text. An empty file
    // gives 0, which the caller refuses.
    return std::atol(rss.substr(rss.find_last_of('\n', rss.size() - 2) + 1).c_str());
}

// Entries that declare 1 KiB and inflate to 2 GiB pass the guard (which
// trusts declared sizes) and are refused without holding what they would
// inflate to: the worker's allowances read XML parts only so far before any
// reader builds anything from them.
TEST(WorkerInputs, ZipBombsAreRefusedWithinMemory) {
    // One compressed stream of 2 GiB of zeros is built once and used for three parts. The shift is
    // done in 64 bits because 2 << 30 does not fit a signed 32-bit int.
    const std::vector<uint8_t> bomb = drel::testing::deflate_zeros(uint64_t{2} << 30);
    const uint32_t crc = 0;
    ZipWriter docx;
    // The content types and the relationships are well formed and lead to word/document.xml, so
    // the refusal has to come from the size of that part and not from a package without a main
    // document.
    docx.add("[Content_Types].xml",
             std::string_view("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"));
    docx.add("_rels/.rels",
             std::string_view("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
    docx.add_precompressed("word/document.xml", bomb, ZipMethod::Deflated, crc, 1024);
    ZipWriter hwpx;
    hwpx.add("mimetype", std::string_view("application/hwp+zip"), ZipMethod::Stored);
    hwpx.add("Contents/content.hpf",
             std::string_view("<opf:package xmlns:opf=\"http://www.idpf.org/2007/opf/\"><opf:manifest><opf:item "
                              "id=\"section0\" href=\"Contents/section0.xml\" media-type=\"application/xml\"/>"
                              "</opf:manifest><opf:spine><opf:itemref idref=\"section0\"/></opf:spine></opf:package>"));
    // Both XML parts of the HWPX are oversized, so the run has to stay within memory whichever of
    // them is read first.
    hwpx.add_precompressed("Contents/header.xml", bomb, ZipMethod::Deflated, crc, 1024);
    hwpx.add_precompressed("Contents/section0.xml", bomb, ZipMethod::Deflated, crc, 1024);
    // An HWPX input is sent with the default request, the one for HWP documents; the worker tells
    // the two formats apart by the bytes.
    RequestFields hwp;
    const std::vector<std::pair<std::vector<uint8_t>, std::pair<RequestFields, std::string>>> cases = {
        {docx.finish().value(), {RequestFields::word(), "PACKAGE_SIZE_LIMIT"}},
        {hwpx.finish().value(), {hwp, "PACKAGE_SIZE_LIMIT"}},
    };
    for (const auto& [input, expected] : cases) {
        std::string out;
        const long rss = peak_rss_kib(input, expected.first, out);
        EXPECT_GT(rss, 0) << expected.second;
        // 512 MiB is a quarter of what a single part would inflate to, so a worker that held one
        // inflated part in full would go over the bound.
        EXPECT_LT(rss, drel::testing::memory_bound_kib(512 * 1024)) << expected.second;
        const auto lines = drel::testing::split_lines(out);
        ASSERT_EQ(lines.size(), 2u) << expected.second;
        EXPECT_NE(lines[1].find("\"code\":\"" + expected.second + "\""), std::string::npos) << lines[1];
        EXPECT_NE(lines[1].find("\"sequence\":1"), std::string::npos) << lines[1];
        EXPECT_EQ(check_stream(out, "error:" + expected.second), "");
    }
}

}  // namespace
}  // namespace mirn::testing

namespace mirn::testing {
namespace {

TEST(WorkerExport, SampleDocumentToDocx) {
    const std::vector<uint8_t> input = bytes_of(slurp(std::filesystem::path(DREL_SOURCE_DIR) / "samples" / "sample.hwp"));
    RequestFields fields;
    // The title already ends in the target extension, in capitals. The output name checked below
    // is Report.docx, so the extension is recognised whatever its case and is not added twice.
    fields.title = "Report.DOCX";
    const RequestRun r = run_request(fields.text(input), input, "success");
    EXPECT_EQ(r.checked, "");
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.err, "");
    const auto lines = drel::testing::split_lines(r.run.out);
    ASSERT_GE(lines.size(), 7u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(nlohmann::json::parse(lines[i])["stage"], worker::kStages[i]);
    const auto report = nlohmann::json::parse(lines[4]);
    EXPECT_EQ(report["sequence"], 4);
    ASSERT_EQ(report["report"]["checks"].size(), 5u);
    for (const auto& c : report["report"]["checks"]) EXPECT_TRUE(c["passed"].get<bool>()) << c["name"];
    const auto done = nlohmann::json::parse(lines.back());
    EXPECT_EQ(done["outputName"], "Report.docx");
    EXPECT_EQ(done["mediaType"], "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // The same request again writes the same bytes.
    EXPECT_EQ(run_request(fields.text(input), input, "success").run.out, r.run.out);
}

// The output the chunks of a stream carry, in index order.
std::vector<uint8_t> artifact_of(const std::string& stream) {
    std::vector<uint8_t> out;
    for (const auto& line : drel::testing::split_lines(stream)) {
        const auto j = nlohmann::json::parse(line);
        if (j["type"] != "artifact_chunk") continue;
        // Each chunk is decoded on its own and appended in the order of the lines, without a look
        // at its index. A chunk must therefore be complete base64 by itself, and the stream must
        // carry the chunks in order.
        auto bytes = drel::base::base64_decode(j["data"].get<std::string>());
        EXPECT_TRUE(bytes);
        if (bytes) out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
}

// A DOCX with one footnote and one endnote, written by our DOCX writer,
// becomes an HWPX whose body paragraph holds one footnote and one endnote
// with their text; the report's content counts of source and output agree.
TEST(WorkerExport, DocxWithNotesToHwpx) {
    const auto docx = tressel::docx::write_docx(word_to_hwp::testing::document_with_notes());
    ASSERT_TRUE(docx);
    const RequestRun r = run_request(RequestFields::word().text(*docx), *docx, "success");
    EXPECT_EQ(r.checked, "");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    const auto lines = drel::testing::split_lines(r.run.out);
    ASSERT_GE(lines.size(), 7u);
    const auto report = nlohmann::json::parse(lines[4])["report"];
    for (const auto& c : report["checks"]) EXPECT_TRUE(c["passed"].get<bool>()) << c["name"];
    // The counts are compared as whole JSON objects, so a kind of content that is lost or added in
    // the conversion shows up even if this test does not name it.
    EXPECT_EQ(report["source"], report["output"]);
    const auto hwpx = artifact_of(r.run.out);
    // The package is read back with the HWP parser, so the notes are counted in what was really
    // written and not in what the report claims.
    const auto reopened = drel::parser::parse_document(hwpx);
    ASSERT_TRUE(reopened);
    size_t footnotes = 0, endnotes = 0;
    for (const auto& section : reopened->sections)
        for (const auto& p : section.paragraphs)
            for (const auto& c : p.controls) {
                const bool footnote = c.kind() == drel::model::ControlKind::Footnote;
                // Paragraphs can carry controls of other kinds, and these are passed over. What is
                // left is either a footnote or an endnote, so one flag is enough to choose the
                // counter and the expected text.
                if (!footnote && c.kind() != drel::model::ControlKind::Endnote) continue;
                (footnote ? footnotes : endnotes) += 1;
                ASSERT_EQ(c.note()->paragraphs.size(), 1u);
                EXPECT_EQ(c.note()->paragraphs[0].text, footnote ? "Footnote text" : "Endnote text");
            }
    EXPECT_EQ(footnotes, 1u);
    EXPECT_EQ(endnotes, 1u);
}

// Word shows a section's even-page header only where the document sets even
// and odd pages apart, and the default header then stands on odd pages
// alone. A DOCX whose even header would show on no page is refused rather
// than given an HWP header on even pages; the others keep Word's pages.
TEST(WorkerExport, EvenPageHeadersFollowTheDocumentSetting) {
    using Apply = drel::model::HeaderFooterApply;
    struct Case {
        const char* what;
        bool apart;
        bool even_story;
        // Either "success" or the error in the form check_stream takes: the code, followed here by
        // the more exact reason after a colon.
        std::string expect;
        std::vector<Apply> applies;
    };
    // The four rows are all combinations of the two switches. The default header is present in
    // each of them and becomes Both or Odd depending on the setting alone; the even header either
    // adds Even or makes the export fail.
    const std::vector<Case> cases = {
        {"even header, pages not set apart", false, true, "error:EXPORT_MAPPER_GAP:UNREFERENCED_STORY_MAPPING", {}},
        {"even header, pages set apart", true, true, "success", {Apply::Odd, Apply::Even}},
        {"default header alone, pages set apart", true, false, "success", {Apply::Odd}},
        {"default header alone", false, false, "success", {Apply::Both}},
    };
    for (const Case& c : cases) {
        tressel::doc::WordDocument word = tressel::doc::new_word_document();
        word.body = {tressel::doc::make_block(word_to_hwp::testing::text_paragraph("Body"))};
        word.settings.even_and_odd_headers = c.apart;
        // add_story_part stores the story in the document and returns what the section uses to
        // refer to it. Without the assignment the header would be in the package but belong to no
        // section.
        word.final_section.headers.default_ = tressel::doc::add_story_part(
            word, tressel::doc::StoryKind::Header, {tressel::doc::make_block(word_to_hwp::testing::text_paragraph("Odd"))});
        if (c.even_story)
            word.final_section.headers.even = tressel::doc::add_story_part(
                word, tressel::doc::StoryKind::Header,
                {tressel::doc::make_block(word_to_hwp::testing::text_paragraph("Even"))});
        const auto docx = tressel::docx::write_docx(word);
        ASSERT_TRUE(docx) << c.what;
        const RequestRun r = run_request(RequestFields::word().text(*docx), *docx, c.expect);
        EXPECT_EQ(r.checked, "") << c.what;
        // A refused export carries no chunks, so there is no package to open again.
        if (c.expect != "success") continue;
        const auto reopened = drel::parser::parse_document(artifact_of(r.run.out));
        ASSERT_TRUE(reopened) << c.what;
        std::vector<Apply> applies;
        // The header controls are looked for in the first paragraph of the first section and
        // gathered in their stored order, so the comparison also fixes that Odd comes before Even.
        for (const auto& control : reopened->sections.at(0).paragraphs.at(0).controls)
            if (control.kind() == drel::model::ControlKind::Header) applies.push_back(control.header_footer()->apply);
        EXPECT_EQ(applies, c.applies) << c.what;
    }
}

// Our DOCX of one paragraph "Body", with text replaced in its parts and
// parts added (name, content type, relationship type of the main part).
std::vector<uint8_t> patched_docx(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& edits,
                                  const std::vector<std::array<std::string, 4>>& added = {}) {
    tressel::doc::WordDocument word = tressel::doc::new_word_document();
    word.body = {tressel::doc::make_block(word_to_hwp::testing::text_paragraph("Body"))};
    const auto written = tressel::docx::write_docx(word);
    EXPECT_TRUE(written);
    if (!written) return {};
    // The archive reads from the bytes held by written, which therefore has to stay alive and
    // unchanged until the loop is done.
    auto zip = drel::platform::ZipArchive::open_borrowed(*written);
    EXPECT_TRUE(zip);
    drel::platform::ZipWriter out;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        auto data = zip->read(i);
        EXPECT_TRUE(data);
        std::string text(data->begin(), data->end());
        const std::string name(zip->entry_name(i));
        for (const auto& [part, change] : edits) {
            if (part != name) continue;
            // Only the first occurrence is replaced. A text that is not found fails the test,
            // because the document would otherwise go on unpatched and the case would test
            // nothing.
            const size_t at = text.find(change.first);
            EXPECT_NE(at, std::string::npos) << part << ": " << change.first;
            if (at != std::string::npos) text.replace(at, change.first.size(), change.second);
        }
        // An added part must also be declared, or readers would not find it. Its content type and
        // its relationship go in just before the closing tags, which are 8 and 16 characters long.
        // The target drops the 5 characters of "word/" since it is relative to the main part's
        // folder. The relationship id is fixed, so one call can add one part.
        for (const auto& [part, body, type, rel] : added) {
            if (name == "[Content_Types].xml")
                text.replace(text.rfind("</Types>"), 8, "<Override PartName=\"/" + part + "\" ContentType=\"" + type +
                                                            "\"/></Types>");
            if (name == "word/_rels/document.xml.rels")
                text.replace(text.rfind("</Relationships>"), 16,
                             "<Relationship Id=\"rIdAdded\" Type=\"" + rel + "\" Target=\"" + part.substr(5) +
                                 "\"/></Relationships>");
        }
        out.add(name, text);
    }
    // Added parts are written after the copied ones and exactly as given; the edits do not apply
    // to them.
    for (const auto& [part, body, type, rel] : added) out.add(part, body);
    auto docx = out.finish();
    EXPECT_TRUE(docx);
    return docx ? *docx : std::vector<uint8_t>{};
}

// Review records the word model holds only in part still refuse the
// export: a comment given by its reference alone, with no range, and
// tracked changes of a table row or cell.
TEST(WorkerExport, ReviewRecordsWithoutRangesAreRefused) {
    const std::string W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const std::string change = " w:id=\"5\" w:author=\"A\" w:date=\"2020-01-01T00:00:00Z\"";
    // The result replaces the opening body tag, so it starts with that tag again and puts the
    // table before the "Body" paragraph. Row properties go in at the start of the row and cell
    // properties after the cell width, the places where WordprocessingML expects them.
    const auto table = [&](const std::string& row_pr, const std::string& cell_pr) {
        return "<w:body><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" + row_pr +
               "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + cell_pr +
               "</w:tcPr><w:p><w:r><w:t>Row</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> docx;
    };
    // The comment case closes the run after "Body" and opens a new one for the reference; the
    // closing tag of the original run then ends the new one. No range start or end is written. The
    // row and cell cases leave the "Body" paragraph as it was.
    const std::vector<Case> cases = {
        {"a comment on a point",
         patched_docx({{"word/document.xml", {"Body</w:t>", "Body</w:t></w:r><w:r><w:commentReference w:id=\"0\"/>"}}},
                      {{"word/comments.xml",
                        "<w:comments " + W + "><w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:t>Note</w:t></w:r>"
                        "</w:p></w:comment></w:comments>",
                        "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml",
                        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"}})},
        {"a deleted row", patched_docx({{"word/document.xml", {"<w:body>", table("<w:trPr><w:del" + change + "/></w:trPr>", "")}}})},
        {"an inserted row", patched_docx({{"word/document.xml", {"<w:body>", table("<w:trPr><w:ins" + change + "/></w:trPr>", "")}}})},
        {"an inserted cell", patched_docx({{"word/document.xml", {"<w:body>", table("", "<w:cellIns" + change + "/>")}}})},
    };
    for (const Case& c : cases) {
        const RequestRun r =
            run_request(RequestFields::word().text(c.docx), c.docx, "error:EXPORT_MAPPER_GAP:REVIEW_RECORD_MAPPING");
        EXPECT_EQ(r.checked, "") << c.what;
    }
}

// A reference to an entity nothing defines, in the text of a DOCX input,
// is dropped from the text and recorded as a report item naming the part.
TEST(WorkerExport, UndefinedEntityIsDroppedAndReported) {
    // XML itself defines five entities, and nbsp is not one of them. With no document type to
    // define it, the reference has no meaning in this part.
    const std::vector<uint8_t> docx =
        patched_docx({{"word/document.xml", {"Body</w:t>", "Undefined&nbsp;Here</w:t>"}}});
    // patched_docx returns an empty vector when it fails, and a run on that would report an error
    // that has nothing to do with entities.
    ASSERT_FALSE(docx.empty());
    const RequestRun r = run_request(RequestFields::word().text(docx), docx, "success");
    EXPECT_EQ(r.checked, "");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    const auto report = nlohmann::json::parse(drel::testing::split_lines(r.run.out)[4])["report"];
    // The search compares whole objects, so an item with another disposition, or with a further
    // key, does not count as a match.
    const nlohmann::json item = {{"sourceId", "word/document.xml"},
                                 {"kind", "text"},
                                 {"disposition", "native-decomposed"},
                                 {"reasonCode", "UNDEFINED_ENTITY_REFERENCE_DROPPED"}};
    EXPECT_NE(std::find(report["items"].begin(), report["items"].end(), item), report["items"].end()) << report;
    const auto reopened = drel::parser::parse_document(artifact_of(r.run.out));
    ASSERT_TRUE(reopened);
    ASSERT_FALSE(reopened->sections.empty());
    // Nothing takes the place of the dropped reference, not even a space, so the two words run
    // together.
    EXPECT_EQ(reopened->sections[0].paragraphs.at(0).text, "UndefinedHere");
}

// Paragraphs that take many lines and pages reach the package with the
// lines drel composes for them, stacked down the page with the paragraphs'
// spacing between them and starting again from the top where drel begins a
// page, as documents store them: no
// paragraph carries a single line drawn for it by the writer, and the
// package laid out afresh has the pages of the mapped document.
TEST(WorkerExport, LongParagraphsReachThePackageComposed) {
    tressel::doc::WordDocument word = tressel::doc::new_word_document();
    word.body.clear();
    std::string long_text;
    // Each round adds 16 characters, so a paragraph has 640. Thirty such paragraphs need several
    // lines each and more than one page together.
    for (int i = 0; i < 40; ++i) long_text += "가나다라마바사 아자차카타파하 ";
    for (int i = 0; i < 30; ++i) word.body.push_back(tressel::doc::make_block(word_to_hwp::testing::text_paragraph(long_text)));
    const auto docx = tressel::docx::write_docx(word);
    ASSERT_TRUE(docx);
    const RequestRun r = run_request(RequestFields::word().text(*docx), *docx, "success");
    EXPECT_EQ(r.checked, "");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    const auto report = nlohmann::json::parse(drel::testing::split_lines(r.run.out)[4])["report"];
    std::vector<std::string> names;
    for (const auto& c : report["checks"]) names.push_back(c["name"]);
    // Success alone would not show that the pages were compared, so the report has to list this
    // check by name.
    EXPECT_NE(std::find(names.begin(), names.end(), "hwpx-page-count"), names.end());
    const auto reopened = drel::parser::parse_document(artifact_of(r.run.out));
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->sections.size(), 1u);
    const auto& paras = reopened->sections[0].paragraphs;
    ASSERT_EQ(paras.size(), 30u);
    // The paragraph shapes keep their spacings at twice their HWPUNIT value.
    const auto spacing = [&](const drel::model::HwpParagraph& p, bool after) {
        const auto& shapes = reopened->doc_info.para_shapes;
        // A shape id outside the table counts as no spacing instead of reading past its end.
        if (p.para_shape_id >= shapes.size()) return 0;
        return (after ? shapes[p.para_shape_id].spacing_after : shapes[p.para_shape_id].spacing_before) / 2;
    };
    // The position where the next line should start, measured from the top of the current page.
    int32_t below = 0;
    // Starts at 1 because the first line of the document is at position 0 while below is still 0,
    // so the loop does not count the first page.
    uint32_t page_tops = 1;
    bool spaced = false;
    for (size_t i = 0; i < paras.size(); ++i) {
        const auto& segs = paras[i].line_segs;
        // A single line drawn by the writer for a whole paragraph would fail here. The condition
        // also means that the loop below compares neighbouring lines in each paragraph.
        ASSERT_GT(segs.size(), 3u) << i;
        if (i > 0) below += spacing(paras[i], false);
        for (size_t k = 0; k < segs.size(); ++k) {
            if (k > 0) EXPECT_GT(segs[k].text_start, segs[k - 1].text_start) << i;
            // A line goes exactly where the previous one ended or back to 0, which starts a page.
            // If a line at 0 has height 1000 and spacing 600, the next one must be at 1600, or at
            // 0 with page_tops raised by one.
            if (segs[k].vertical_pos == 0 && below > 0)
                ++page_tops;
            else
                EXPECT_EQ(segs[k].vertical_pos, below) << i << " " << k;
            below = segs[k].vertical_pos + segs[k].line_height + segs[k].line_spacing;
        }
        // The spacing after this paragraph and the spacing before the next are added together. A
        // line at the top of a new page is at 0 whatever they come to.
        below += spacing(paras[i], true);
        spaced = spaced || spacing(paras[i], true) > 0;
    }
    EXPECT_TRUE(spaced);  // the conversion's paragraphs keep a spacing after
    const auto laid = drel::core::load_document(artifact_of(r.run.out));
    ASSERT_TRUE(laid);
    EXPECT_GE(drel::core::page_count(*laid), 3u);
    // The page starts stored in the line positions must be as many as the pages drel finds on
    // loading the package, so stored lines and layout agree.
    EXPECT_EQ(page_tops, drel::core::page_count(*laid));
}

TEST(WorkerExport, InputsThatDoNotRead) {
    ZipWriter zip;
    zip.add("[Content_Types].xml", std::string_view("<Types/>"));
    // With ten other bytes in front, the input no longer begins with PK. The package behind them
    // is a readable archive, but that does not make the input a DOCX.
    std::vector<uint8_t> docx_behind_junk = bytes_of("0123456789");
    const auto package = zip.finish().value();
    docx_behind_junk.insert(docx_behind_junk.end(), package.begin(), package.end());
    RequestFields measured;
    measured.sourceKind = "smart-measured";
    measured.sourceMode = "smart";
    struct Case {
        const char* what;
        RequestFields fields;
        std::vector<uint8_t> input;
        std::string code;
    };
    // The measured cases fix the nesting limit: 513 arrays are refused as
    // INVALID_MEASURED_DOCUMENT, while 512 are read as JSON and fail later with "Unsupported IR"
    // for not being a layout.
    const std::vector<Case> cases = {
        {"text as an HWP document", RequestFields{}, bytes_of("hello"), "INVALID_HWP_DOCUMENT"},
        {"an unclosed array as a layout", measured, bytes_of("["), "INVALID_MEASURED_DOCUMENT"},
        {"100,000 nested arrays as a layout", measured, bytes_of(std::string(100'000, '[')),
         "INVALID_MEASURED_DOCUMENT"},
        {"513 nested arrays as a layout", measured, bytes_of(std::string(513, '[') + std::string(513, ']')),
         "INVALID_MEASURED_DOCUMENT"},
        {"JSON that is no layout", measured, bytes_of("{}"), "Unsupported IR"},
        {"512 nested arrays are JSON, but no layout", measured, bytes_of(std::string(512, '[') + std::string(512, ']')),
         "Unsupported IR"},
        {"text as a DOCX", RequestFields::word(), bytes_of("hello"), "INVALID_WORD_DOCUMENT"},
        {"a package behind 10 bytes as a DOCX", RequestFields::word(), docx_behind_junk, "INVALID_WORD_DOCUMENT"},
        {"a package without a document as a DOCX", RequestFields::word(), package, "INVALID_WORD_DOCUMENT"},
    };
    for (const Case& c : cases) {
        const RequestRun r = run_request(c.fields.text(c.input), c.input, "error:" + c.code);
        EXPECT_EQ(r.checked, "") << c.what;
        EXPECT_EQ(r.run.err, kFailureLine) << c.what;
        const auto lines = drel::testing::split_lines(r.run.out);
        // All these inputs pass validation, so "read" is announced first and the error follows
        // with sequence 1.
        ASSERT_EQ(lines.size(), 2u) << c.what;
        EXPECT_EQ(nlohmann::json::parse(lines[1])["sequence"], 1) << c.what;
    }
}

}  // namespace
}  // namespace mirn::testing
