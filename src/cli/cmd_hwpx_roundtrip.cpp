// hwpx-roundtrip: the regression check of the HWPX reader and writer. Each
// sample is read, written as HWPX, read back and compared; the read-back
// document is written and read once more to see that the rewrite is stable.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/load.h"
#include "document_core/hwpx_save.h"
#include "document_core/review.h"
#include "model/errors.h"
#include "platform/zip_reader.h"
#include "serializer/hwpx/package.h"
#include "serializer/hwpx/roundtrip_compare.h"

namespace drel::cli {

namespace {

namespace fs = std::filesystem;
using serializer::SerializeError;
using serializer::hwpx::LineSegDiff;

// Takes samples through up to three reads and two writes, then turns the outcome into console
// lines, TSV tables and an exit status. The arguments yield a list of samples, either one file or
// those found under a folder. run_sample fills one RoundtripRecord per sample and returns at the
// first step that fails. The record is the link to the reporting side: the status word, exit
// status, inventory and line-segment rows are derived from its flags and counts, so a new step has
// to leave its outcome there.
constexpr std::string_view kUsage = "사용법: drel hwpx-roundtrip <입력.hwpx | --batch 폴더> [-o 출력폴더]";
constexpr std::string_view kInventoryHeader =
    "sample\tstatus\tparse_ok\tserialize_ok\treparse_ok\tir_diff_count\tpkg_ok\tround2_diff\telapsed_ms\terror\t"
    "ir_diff_summary\tpkg_problems\tround2_error\n";
constexpr std::string_view kLineSegHeader = "sample\tround\tsection\tparagraph\tpath\tkind\tindex\tfield\texpected\tactual\n";

struct RoundtripOptions {
    std::optional<std::string> input;
    std::string out_dir = "output/poc/task1315";
    bool batch = false;
    bool lineseg_report = false;
};

struct RoundtripSample {
    fs::path path;
    std::string label;
};

// What one sample's run found out. The defaults describe a run that got nowhere, and run_sample
// sets a flag once its step has succeeded, so an early return leaves a record that is already
// correct.
struct RoundtripRecord {
    // Empty means the comparison was not reached, which prints as "-"; 0 means it ran and found no
    // difference.
    std::optional<size_t> ir_diff_count;
    std::optional<size_t> round2_diff;
    uint64_t elapsed_ms = 0;
    // Set when the leading bytes show another format than HWPX; the sample then counts as skipped,
    // not failed.
    std::optional<std::string> format_kind;
    std::string sample;
    std::string ir_diff_summary;
    std::string pkg_problems;
    std::string round2_error;
    std::string error;
    std::vector<LineSegDiff> lineseg_round1, lineseg_round2;
    bool parse_ok = false;
    bool serialize_ok = false;
    bool reparse_ok = false;
    bool encrypted = false;
    std::optional<bool> pkg_ok;
};

// The tests follow the order of the steps in run_sample, so the first obstacle names the status.
// The two skips must come first, because a skipped sample has parse_ok false as well and would
// otherwise read as PARSE_FAIL. The batch summary matches these words as text, so a renamed one
// has to change there too.
std::string_view roundtrip_status(const RoundtripRecord& r) {
    if (r.format_kind) return "FORMAT_SKIP";
    if (r.encrypted) return "ENCRYPTED_SKIP";
    if (!r.parse_ok) return "PARSE_FAIL";
    if (!r.serialize_ok) return "SERIALIZE_FAIL";
    if (!r.reparse_ok) return "REPARSE_FAIL";
    // Differences hide what comes after them: with 3 differences and a second round that failed,
    // the word is IR_DIFF, while record_failed still returns true because of round2_error.
    if (r.ir_diff_count && *r.ir_diff_count > 0) return "IR_DIFF";
    if (r.pkg_ok && !*r.pkg_ok) return "PKG_FAIL";
    if (!r.round2_error.empty() || !r.round2_diff) return "ROUND2_FAIL";
    if (*r.round2_diff == 0) return "PASS";
    return "ROUND2_DIFF";
}

// Decides the exit status. Differences in either round are reported but are not failures here, so
// a run whose worst results are IR_DIFF or ROUND2_DIFF exits with 0.
bool record_failed(const RoundtripRecord& r) {
    if (r.format_kind || r.encrypted) return false;
    return !r.parse_ok || !r.serialize_ok || !r.reparse_ok || (r.pkg_ok && !*r.pkg_ok) || !r.round2_error.empty();
}

// A usage or input error: "오류: " + message, status 2.
int input_error(std::string_view message) {
    errln("오류: {}", message);
    return 2;
}

struct ParsedArgs {
    RoundtripOptions options;
    std::string error;  // empty when the arguments read
};

// Stops at the first error. The caller must test error before using the options, since input is
// certain to hold a value only when error is empty.
ParsedArgs parse_roundtrip_args(Args args) {
    ParsedArgs r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--out") {
            if (i + 1 >= args.size()) {
                r.error = "-o 다음에 출력 폴더가 필요합니다";
                return r;
            }
            // The next argument is taken as the folder whatever it looks like, even with a leading
            // dash; a repeated -o replaces the earlier one.
            r.options.out_dir = args[++i];
        } else if (a == "--batch") {
            r.options.batch = true;
        } else if (a == "--lineseg-report") {
            r.options.lineseg_report = true;
        } else if (!a.empty() && a[0] == '-') {
            r.error = "알 수 없는 옵션: " + a;
            return r;
        } else if (r.options.input) {
            r.error = "입력 경로가 중복 지정됨: " + a;
            return r;
        } else {
            r.options.input = a;
        }
    }
    // With no input the usage line itself becomes the error, so it leaves through the same path
    // and status as a wrong option.
    if (!r.options.input) r.error = std::string(kUsage);
    return r;
}

bool has_hwpx_extension(const fs::path& p) {
    const std::string ext = p.extension().string();
    // ".hwpx" is five characters, so other lengths are ruled out before the ASCII lower-casing;
    // ".HWPX" is accepted too.
    if (ext.size() != 5) return false;
    std::string lower;
    for (char c : ext) lower.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
    return lower == ".hwpx";
}

// The .hwpx files under a folder, sorted by path. Folder links are not
// followed, so a link cycle cannot make the walk endless.
std::expected<std::vector<fs::path>, std::string> collect_hwpx_files(const fs::path& root) {
    std::vector<fs::path> files;
    // An explicit stack replaces recursion, so deep folders do not use up the call stack. The
    // visiting order it gives does not matter, as the result is sorted at the end.
    std::vector<fs::path> stack{root};
    while (!stack.empty()) {
        fs::path dir = std::move(stack.back());
        stack.pop_back();
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) return std::unexpected("폴더 읽기 실패 " + path_text(dir) + ": " + ec.message());
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return std::unexpected("폴더 항목 읽기 실패: " + ec.message());
            const fs::directory_entry& e = *it;
            std::error_code sec;
            // symlink_status looks at the entry itself, so a link to a folder is not taken for a
            // folder and pushed.
            const fs::file_status link = e.symlink_status(sec);
            if (sec) return std::unexpected("폴더 항목 읽기 실패: " + sec.message());
            if (fs::is_directory(link)) {
                stack.push_back(e.path());
                continue;
            }
            // A link to anything but a folder falls through and is judged by its name, like a
            // plain file. The error code is not tested here, so a link with no target falls
            // through as well.
            if (fs::is_symlink(link) && fs::is_directory(e.status(sec))) continue;
            if (has_hwpx_extension(e.path())) files.push_back(e.path());
        }
        // A failed increment makes the iterator equal to the end, which leaves the loop before the
        // test inside it can run. Without this one, a folder read halfway would pass as complete.
        if (ec) return std::unexpected("폴더 항목 읽기 실패: " + ec.message());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Works on the path text without touching the disk. Root "in" and file "in/a/b.hwpx" give
// "a/b.hwpx"; a file that is not below the root keeps its whole path.
std::string sample_label(const fs::path& file, const fs::path& root) {
    fs::path rel = file.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") rel = file;
    return path_text(rel);
}

// The output path of a sample: out_dir / folder of the label / stem.rt.hwpx.
// A label that would leave out_dir (absolute, or with a ".." step) keeps only
// its file name.
fs::path output_path(const fs::path& out_dir, const std::string& label) {
    fs::path l = path_from_arg(label);
    bool escapes = l.has_root_path();
    for (const auto& part : l)
        if (part == "..") escapes = true;
    if (escapes) l = l.filename();
    std::string stem = path_text(l.stem());
    if (stem.empty() || stem == "." || stem == "..") stem = "output";
    fs::path folder = l.parent_path();
    // Label "a/b.hwpx" with folder "out" gives "out/a/b.rt.hwpx". Keeping the label's folder stops
    // samples of the same name in different folders from overwriting one another.
    return (folder.empty() ? out_dir : out_dir / folder) / path_from_arg(stem + ".rt.hwpx");
}

// Whether a package that did not read is an encrypted one: an entry stored
// with ZIP encryption, or a manifest that declares encrypted parts.
bool package_is_encrypted(std::span<const uint8_t> bytes) {
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    if (!zip) return false;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        auto info = zip->entry_info(i);
        if (info && info->encrypted) return true;
    }
    if (auto idx = zip->find("META-INF/manifest.xml")) {
        auto text = zip->read_string(*idx, 1u << 20);
        if (text && text->find("encryption-data") != std::string::npos) return true;
    }
    return false;
}

std::string join_texts(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) {
        if (!s.empty()) s += "; ";
        s += p;
    }
    return s;
}

// What of a package its reader could not read, in a line.
std::string read_losses_text(const model::HwpDocument& doc) {
    std::vector<std::string> lost;
    for (const auto& loss : doc.read_losses) lost.push_back(read_loss_text(loss));
    return join_texts(lost);
}

// Works with three documents: a from the sample, b from the package written from a, and c from the
// package written from b. Results go into r as they arrive, which is why the function returns
// nothing and may leave at any step.
void run_sample(const RoundtripSample& sample, const RoundtripOptions& options, RoundtripRecord& r) {
    using serializer::hwpx::compare_roundtrip_documents;
    using serializer::hwpx::diff_line_segments;
    const fs::path out_path = output_path(path_from_arg(options.out_dir), sample.label);

    auto bytes = read_whole_file(sample.path);
    if (!bytes) {
        r.error = "읽기 실패: " + bytes.error();
        return;
    }
    // At least 8 bytes make the four-byte comparison stay in range. The HWP3 text has 17
    // characters and needs its own length test, so a file of 8 to 16 bytes is not compared with
    // it.
    if (bytes->size() >= 8) {
        static constexpr uint8_t kCfb[] = {0xD0, 0xCF, 0x11, 0xE0};
        static constexpr std::string_view kHwp3 = "HWP Document File";
        if (std::equal(std::begin(kCfb), std::end(kCfb), bytes->begin())) {
            r.format_kind = "HWP5(OLE/CFB)";
        } else if (bytes->size() >= kHwp3.size() && std::equal(kHwp3.begin(), kHwp3.end(), bytes->begin())) {
            r.format_kind = "HWP3";
        }
        if (r.format_kind) {
            r.error = "확장자 위장: 실체 " + *r.format_kind + " — HWPX 게이트 범위 밖";
            return;
        }
    }

    auto a = core::parse_hwpx_reviewed(*bytes);
    if (!a) {
        r.error = "파싱 실패: " + model::to_string(a.error());
        // The error text stays set next to the flag, so a skipped sample still prints why it did
        // not read.
        r.encrypted = package_is_encrypted(*bytes);
        return;
    }
    // A package read only in part would be written back without what was
    // lost, and the two reads would agree on the loss.
    if (!a->read_losses.empty()) {
        r.error = "파싱 실패: " + read_losses_text(*a);
        return;
    }
    r.parse_ok = true;

    auto package = core::save_hwpx_keeping_review(*a);
    if (!package) {
        r.error = "직렬화 실패: " + serializer::fmt_serialize_error(package.error());
        return;
    }
    r.serialize_ok = true;

    // From here until reparse_ok is set, a failure shows as REPARSE_FAIL, even when a folder or
    // file could not be written; the error text names the real cause.
    std::error_code ec;
    fs::create_directories(out_path.parent_path(), ec);
    if (ec) {
        r.error = "출력 폴더 생성 실패: " + ec.message();
        return;
    }
    // Written before the read-back, so a sample that fails later still leaves its package on disk.
    // The read-back uses the bytes in memory, and the second package is not written to disk.
    if (auto w = write_whole_file(out_path, package->bytes); !w) {
        r.error = "재조립 파일 쓰기 실패: " + w.error();
        return;
    }

    auto b = core::parse_hwpx_reviewed(package->bytes);
    if (!b) {
        r.error = "재파싱 실패: " + model::to_string(b.error());
        return;
    }
    if (!b->read_losses.empty()) {
        r.error = "재파싱 실패: " + read_losses_text(*b);
        return;
    }
    r.reparse_ok = true;

    std::vector<std::string> diffs;
    for (const auto& d : compare_roundtrip_documents(*a, *b)) diffs.push_back(serializer::hwpx::fmt_ir_difference(d));
    // Differences do not end the run: the package check and the second round follow, so the record
    // can hold results from all of them.
    r.ir_diff_count = diffs.size();
    r.ir_diff_summary = join_texts(diffs);

    // The check holds the writer to its own package layout; a kept source
    // package (a document with pending track changes, saved as loaded) was
    // not made by the writer and is whatever its producer wrote.
    if (!package->kept) {
        const auto problems = serializer::hwpx::check_hwpx_package(package->bytes, *a);
        r.pkg_ok = problems.empty();
        r.pkg_problems = join_texts(problems);
    } else {
        // Set explicitly so that the inventory shows true; left empty, it would show "-", the mark
        // of a sample that did not reach the check.
        r.pkg_ok = true;
    }

    if (options.lineseg_report) r.lineseg_round1 = diff_line_segments(*a, *b);

    auto package2 = core::save_hwpx_keeping_review(*b);
    if (!package2) {
        r.round2_error = "2-round 직렬화 실패: " + serializer::fmt_serialize_error(package2.error());
        return;
    }
    auto c = core::parse_hwpx_reviewed(package2->bytes);
    if (!c) {
        r.round2_error = "2-round 재파싱 실패: " + model::to_string(c.error());
        return;
    }
    // Compares c with b, not with a, so a loss from the first round is not counted again. Counts
    // of 2 and then 0 mean the first rewrite changed two things and the second changed nothing
    // more.
    r.round2_diff = compare_roundtrip_documents(*b, *c).size();
    if (options.lineseg_report) r.lineseg_round2 = diff_line_segments(*b, *c);
}

std::string optional_count(const std::optional<size_t>& v) { return v ? std::to_string(*v) : "-"; }

void print_record(const RoundtripRecord& r) {
    std::string line = fmt::format("[{:>14}] diff={:>3} r2={:>3} {:>6}ms  {}\n", roundtrip_status(r),
                                   optional_count(r.ir_diff_count), optional_count(r.round2_diff), r.elapsed_ms,
                                   r.sample);
    // The 17 spaces are the width of the status column: two brackets, 14 characters and one space.
    // This puts the detail lines under "diff=". Empty texts print nothing.
    for (const std::string* t : {&r.error, &r.pkg_problems, &r.round2_error})
        if (!t->empty()) line += std::string(17, ' ') + "└ " + *t + "\n";
    out(line);
}

// Tabs and line breaks inside a value would start a new column or row, so they become spaces.
std::string tsv_cell(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return r;
}

std::string_view bool_text(bool v) { return v ? "true" : "false"; }

std::string inventory_text(const std::vector<RoundtripRecord>& records) {
    std::string s(kInventoryHeader);
    for (const auto& r : records) {
        // The 13 fields must keep the order of kInventoryHeader. Error texts are cleaned because
        // they can carry messages from elsewhere; the counts and status words cannot contain a
        // tab.
        s += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", tsv_cell(r.sample),
                         roundtrip_status(r), bool_text(r.parse_ok), bool_text(r.serialize_ok),
                         bool_text(r.reparse_ok), optional_count(r.ir_diff_count),
                         r.pkg_ok ? bool_text(*r.pkg_ok) : "-", optional_count(r.round2_diff), r.elapsed_ms,
                         tsv_cell(r.error), tsv_cell(r.ir_diff_summary), tsv_cell(r.pkg_problems),
                         tsv_cell(r.round2_error));
    }
    return s;
}

// The sample name must already have gone through tsv_cell, as it is written as it stands. Both row
// kinds fill the ten columns of kLineSegHeader; a count row puts "-" under index and field.
void append_lineseg_rows(std::string& s, const std::string& sample, int round, const std::vector<LineSegDiff>& rows) {
    for (const auto& d : rows) {
        if (d.is_count)
            s += fmt::format("{}\t{}\t{}\t{}\t{}\tcount\t-\t-\t{}\t{}\n", sample, round, d.section, d.paragraph,
                             tsv_cell(d.path), d.expected, d.actual);
        else
            s += fmt::format("{}\t{}\t{}\t{}\t{}\tvalue\t{}\t{}\t{}\t{}\n", sample, round, d.section, d.paragraph,
                             tsv_cell(d.path), d.line, d.field_name, d.expected, d.actual);
    }
}

std::expected<void, std::string> write_text(const fs::path& p, const std::string& text) {
    return write_whole_file(p, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

int cmd_hwpx_roundtrip(Args args) {
    ParsedArgs parsed = parse_roundtrip_args(args);
    if (!parsed.error.empty()) return input_error(parsed.error);
    const RoundtripOptions& options = parsed.options;
    const fs::path input = path_from_arg(*options.input);
    const fs::path out_dir = path_from_arg(options.out_dir);

    std::vector<RoundtripSample> samples;
    if (options.batch) {
        auto files = collect_hwpx_files(input);
        if (!files) return input_error(files.error());
        for (auto& f : *files) samples.push_back({f, sample_label(f, input)});
        if (samples.empty()) return input_error("처리할 .hwpx 파일이 없습니다: " + *options.input);
    } else {
        const fs::path name = input.filename();
        // A path that ends in a separator has no file name, so the whole path becomes the label.
        // The extension is not checked for a single input, unlike in a batch.
        samples.push_back({input, path_text(name.empty() ? input : name)});
    }

    std::vector<RoundtripRecord> records;
    records.reserve(samples.size());
    for (const auto& sample : samples) {
        RoundtripRecord r;
        // Set before the run, so a sample that fails at its first step is still named in the
        // reports.
        r.sample = sample.label;
        const auto start = std::chrono::steady_clock::now();
        run_sample(sample, options, r);
        // The time covers the whole run of the sample, with both rounds and the file write.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        r.elapsed_ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        print_record(r);
        records.push_back(std::move(r));
    }

    if (options.batch) {
        // The folder is made here too: a run where no sample reached its
        // write step still gets its inventory.
        std::error_code ec;
        // The error code is not tested here; a folder that could not be made shows up as the write
        // error just below.
        fs::create_directories(out_dir, ec);
        const fs::path tsv = out_dir / "inventory.tsv";
        if (auto w = write_text(tsv, inventory_text(records)); !w) {
            flush_out();
            errln("오류: TSV 쓰기 실패: {}", w.error());
            return 1;
        }
        std::string s = "\nTSV 저장: " + path_text(tsv) + "\n\n=== hwpx-roundtrip 요약 ===\n";
        s += fmt::format("  총 파일        : {}\n", records.size());
        static constexpr std::pair<std::string_view, std::string_view> kLines[] = {
            {"PASS", "  PASS           : "},           {"IR_DIFF", "  IR_DIFF        : "},
            {"PKG_FAIL", "  PKG_FAIL       : "},       {"ROUND2_DIFF", "  ROUND2_DIFF    : "},
            {"ROUND2_FAIL", "  ROUND2_FAIL    : "},    {"ENCRYPTED_SKIP", "  ENCRYPTED_SKIP : "},
            {"PARSE_FAIL", "  PARSE_FAIL     : "},     {"SERIALIZE_FAIL", "  SERIALIZE_FAIL : "},
            {"REPARSE_FAIL", "  REPARSE_FAIL   : "},
        };
        // The status is worked out again from the records for each line, so the counts agree with
        // the inventory.
        for (const auto& [status, label] : kLines) {
            const auto n = std::count_if(records.begin(), records.end(),
                                         [&](const RoundtripRecord& r) { return roundtrip_status(r) == status; });
            s += fmt::format("{}{}\n", label, n);
        }
        out(s);
    }

    if (options.lineseg_report) {
        std::error_code ec;
        fs::create_directories(out_dir, ec);
        if (ec) {
            flush_out();
            errln("오류: 출력 폴더 생성 실패: {}", ec.message());
            return 1;
        }
        std::string s(kLineSegHeader);
        size_t round1 = 0, round2 = 0, files = 0;
        for (const auto& r : records) {
            const std::string sample = tsv_cell(r.sample);
            append_lineseg_rows(s, sample, 1, r.lineseg_round1);
            append_lineseg_rows(s, sample, 2, r.lineseg_round2);
            round1 += r.lineseg_round1.size();
            round2 += r.lineseg_round2.size();
            // Counts samples with a difference in at least one round, so a sample with rows in
            // both adds one.
            if (!r.lineseg_round1.empty() || !r.lineseg_round2.empty()) ++files;
        }
        const fs::path tsv = out_dir / "lineseg_diff.tsv";
        if (auto w = write_text(tsv, s); !w) {
            flush_out();
            errln("오류: lineseg TSV 쓰기 실패: {}", w.error());
            return 1;
        }
        out(fmt::format("lineseg TSV 저장: {} (round1={} round2={} 파일={})\n", path_text(tsv), round1, round2, files));
    }

    // Reached with the reports written, so a failed sample does not keep them from being made; 1
    // here means a sample failed, while 2 is kept for wrong arguments or input.
    return std::any_of(records.begin(), records.end(), record_failed) ? 1 : 0;
}

}  // namespace drel::cli
