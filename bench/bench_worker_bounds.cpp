// The export worker on small inputs that unpack into a great deal: the
// peak resident memory (as time(1) measures it) and the time of one run of
// the program, and how it ended. Each should stay under 1 GiB and ten seconds, converted or refused
// with a limit code.
//   bench_worker_bounds [WORKER]
// Cases: DOCX to HWPX with one run of 200 MiB of text (about 200 KB
// packed), with two million empty paragraphs, and at the edges of the
// worker's allowances documents just within them; HWP 5 to DOCX with record
// streams just within and just past their allowance, with as many
// paragraphs as the snapshot takes and as its records can hold, and with
// tables of as many cells as the record allowance takes and past it, and
// with one paragraph of 640,000 and of 2,560,000 characters; HWP 3
// to DOCX with as many paragraphs as the snapshot takes, as its body
// allowance takes and past it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/inflate.h"
#include "platform/cfb_writer.h"
#include "platform/zip_writer.h"
#include "worker/main/fidelity_report.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
constexpr std::string_view kRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/></Relationships>)";

std::vector<uint8_t> docx_with_body(const std::string& body) {
    std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    document += body;
    document += "<w:sectPr/></w:body></w:document>";
    drel::platform::ZipWriter zip;
    zip.add("[Content_Types].xml", kContentTypes);
    zip.add("_rels/.rels", kRels);
    zip.add("word/document.xml", document);
    auto bytes = zip.finish();
    if (!bytes) std::abort();
    return std::move(*bytes);
}

std::string one_long_run(size_t bytes) {
    return "<w:p><w:r><w:t>" + std::string(bytes, 'a') + "</w:t></w:r></w:p>";
}

std::string empty_paragraphs(size_t count) {
    std::string body;
    body.reserve(count * 6);
    for (size_t i = 0; i < count; ++i) body += "<w:p/>";
    return body;
}

// Paragraphs of three runs of Korean and Latin words each, about 500 bytes
// and 15 elements a paragraph.
std::string ordinary_paragraphs(size_t count) {
    static const char* words[] = {"문서", "변환", "시험", "alpha", "beta", "데이터", "보고서", "결과", "분석", "gamma"};
    std::string body;
    uint32_t x = 1;
    for (size_t i = 0; i < count; ++i) {
        body += R"(<w:p><w:pPr><w:spacing w:after="120"/></w:pPr>)";
        for (int r = 0; r < 3; ++r) {
            body += r == 1 ? R"(<w:r><w:rPr><w:b/><w:sz w:val="22"/></w:rPr><w:t xml:space="preserve">)"
                           : R"(<w:r><w:rPr><w:sz w:val="22"/></w:rPr><w:t xml:space="preserve">)";
            for (int w = 0; w < 6; ++w) {
                x = x * 1103515245u + 12345u;
                body += words[(x >> 16) % 10];
                body += ' ';
            }
            body += "</w:t></w:r>";
        }
        body += "</w:p>";
    }
    return body;
}

struct Run {
    std::string outcome;
    double seconds = 0;
    long peak_kib = 0;
};

void put_u16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void record(std::vector<uint8_t>& out, uint16_t tag, uint16_t level, const std::vector<uint8_t>& payload) {
    const bool long_size = payload.size() >= 0xFFF;
    put_u32(out, tag | (uint32_t(level) << 10) | ((long_size ? 0xFFFu : uint32_t(payload.size())) << 20));
    if (long_size) put_u32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// The records of a paragraph of `text` under `header` with one
// character-shape run and one line segment.
void text_paragraph_records(std::vector<uint8_t>& section, const std::vector<uint8_t>& header,
                            const std::vector<uint8_t>& text) {
    const std::vector<uint8_t> run(8, 0), line(36, 0);
    record(section, 66, 0, header);
    record(section, 67, 1, text);
    record(section, 68, 1, run);
    record(section, 69, 1, line);
}

// An HWP 5 file of `count` paragraphs of 100 Hangul syllables each, with a
// character-shape run and a line segment apiece: about 290 bytes of records
// a paragraph once decompressed.
std::vector<uint8_t> hwp5_file(const std::vector<uint8_t>& section);

std::vector<uint8_t> hwp5_paragraphs(size_t count) {
    std::vector<uint8_t> section;
    uint32_t x = 1;
    for (size_t i = 0; i < count; ++i) {
        std::vector<uint8_t> header;
        put_u32(header, 101);
        header.resize(22, 0);
        std::vector<uint8_t> text;
        for (int k = 0; k < 100; ++k) {
            x = x * 1103515245u + 12345u;
            put_u16(text, static_cast<uint16_t>(0xAC00 + (x >> 16) % 11172));
        }
        put_u16(text, 13);
        text_paragraph_records(section, header, text);
    }
    return hwp5_file(section);
}

// An HWP 5 file of one paragraph of `words` times "abc def ": a long text
// whose words and spaces may take runs of their own in the word document.
std::vector<uint8_t> hwp5_long_paragraph(size_t words) {
    std::vector<uint8_t> section, header, text;
    put_u32(header, static_cast<uint32_t>(words * 8 + 1));
    header.resize(22, 0);
    for (size_t i = 0; i < words; ++i)
        for (const char c : std::string_view("abc def ")) put_u16(text, static_cast<uint16_t>(c));
    put_u16(text, 13);
    text_paragraph_records(section, header, text);
    return hwp5_file(section);
}

// An HWP 5 file of `count` paragraphs holding nothing but their end, one
// header record of 26 bytes each: as many paragraphs as the records can
// hold.
std::vector<uint8_t> hwp5_bare_paragraphs(size_t count) {
    std::vector<uint8_t> section;
    std::vector<uint8_t> header;
    put_u32(header, 1);
    header.resize(22, 0);
    for (size_t i = 0; i < count; ++i) record(section, 66, 0, header);
    return hwp5_file(section);
}

// An HWP 5 file of `tables` paragraphs each holding a table of `rows` rows
// of one cell, each cell one bare paragraph: about 64 bytes of records a
// cell, counted by the snapshot and not by the paragraph count.
std::vector<uint8_t> hwp5_table_cells(size_t tables, uint16_t rows, bool short_records = false) {
    constexpr uint32_t kTbl = uint32_t('t') << 24 | uint32_t('b') << 16 | uint32_t('l') << 8 | uint32_t(' ');
    std::vector<uint8_t> section;
    for (size_t t = 0; t < tables; ++t) {
        std::vector<uint8_t> header;
        put_u32(header, 9);
        header.resize(22, 0);
        std::vector<uint8_t> text;
        put_u16(text, 11);
        put_u32(text, kTbl);
        text.resize(text.size() + 8, 0);
        put_u16(text, 11);
        put_u16(text, 13);
        record(section, 66, 0, header);
        record(section, 67, 1, text);
        std::vector<uint8_t> ctrl;
        put_u32(ctrl, kTbl);
        ctrl.resize(46, 0);
        record(section, 71, 1, ctrl);
        std::vector<uint8_t> table;
        put_u32(table, 0);
        put_u16(table, rows);
        put_u16(table, 1);
        table.resize(table.size() + 10, 0);
        for (uint16_t r = 0; r < rows; ++r) put_u16(table, 1);
        put_u16(table, 1);
        put_u16(table, 0);
        record(section, 77, 2, table);
        std::vector<uint8_t> cell_paragraph;
        put_u32(cell_paragraph, 1);
        cell_paragraph.resize(short_records ? 4 : 22, 0);
        for (uint16_t r = 0; r < rows; ++r) {
            std::vector<uint8_t> cell;
            put_u32(cell, 1);
            put_u32(cell, 0);
            put_u16(cell, 0);
            put_u16(cell, r);
            put_u16(cell, 1);
            put_u16(cell, 1);
            put_u32(cell, 1000);
            put_u32(cell, 500);
            cell.resize(cell.size() + 8, 0);
            put_u16(cell, 1);
            if (short_records) cell.resize(16);
            record(section, 72, 2, cell);
            record(section, 66, 2, cell_paragraph);
        }
    }
    return hwp5_file(section);
}

std::vector<uint8_t> hwp5_file(const std::vector<uint8_t>& section) {
    std::vector<uint8_t> file_header(256, 0);
    const std::string_view signature = "HWP Document File";
    std::copy(signature.begin(), signature.end(), file_header.begin());
    file_header[35] = 5;
    file_header[36] = 1;  // compressed
    drel::platform::CfbWriter cfb;
    (void)cfb.add_stream("/FileHeader", file_header);
    (void)cfb.add_stream("/DocInfo", drel::base::deflate({}, drel::base::InflateFormat::Raw));
    (void)cfb.add_stream("/BodyText/Section0", drel::base::deflate(section, drel::base::InflateFormat::Raw));
    return cfb.finish();
}

// An HWP 3 file of `count` paragraphs holding nothing but their end, all
// but the first taking the shape of the one before (45 bytes each), the
// body compressed.
std::vector<uint8_t> hwp3_bare_paragraphs(size_t count) {
    std::vector<uint8_t> body;
    for (int language = 0; language < 7; ++language) {
        put_u16(body, 1);
        body.push_back('F');
        body.resize(body.size() + 39, 0);
    }
    put_u16(body, 0);  // no styles
    for (size_t i = 0; i < count; ++i) {
        const bool own_shape = i == 0;
        body.push_back(own_shape ? 0 : 1);
        put_u16(body, 1);  // one character: the paragraph end
        body.resize(body.size() + 9 + 31 + (own_shape ? 187 : 0), 0);
        put_u16(body, 13);
    }
    body.resize(body.size() + 43 + 4, 0);  // the end of the list, no further blocks
    const std::string_view signature = "HWP Document File V3.00 \x1a\x01\x02\x03\x04\x05";
    std::vector<uint8_t> file(signature.begin(), signature.end());
    std::vector<uint8_t> info(128, 0);
    info[124] = 1;  // compressed
    file.insert(file.end(), info.begin(), info.end());
    file.resize(file.size() + 1008, 0);
    const auto packed = drel::base::deflate(body, drel::base::InflateFormat::Raw);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

Run run_worker(const std::string& worker, const fs::path& dir, const std::vector<uint8_t>& input, bool word) {
    const fs::path in = dir / "input", request = dir / "request.json", out = dir / "out.jsonl";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    std::ofstream(request) << R"({"version":1,"operationId":"bench","sourceProduct":")" << (word ? "word" : "hwp")
                           << R"(","sourceMode":"normal","sourceKind":")" << (word ? "word-native" : "hwp-native")
                           << R"(","targetFormat":")" << (word ? "hwpx" : "docx") << R"(","sourceHash":")"
                           << mirn::worker::sha256_hex(input) << R"(","title":"bench"})";
    // Through time(1): a child started from this program would count this
    // program's own pages in its peak (the peak survives exec), one started
    // from time(1) counts only its own.
    const fs::path peak = dir / "peak";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"/usr/bin/time", "-f", "%M", "-o", peak.string(), worker, "--request",
                                     request.string(), "--input", in.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last line is the figure (one saying how the command exited may
    // come before it).
    std::ifstream figures(peak);
    for (std::string line; std::getline(figures, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) r.peak_kib = std::stol(line);
    std::ifstream lines(out);
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    if (last.find("\"type\":\"done\"") != std::string::npos) {
        r.outcome = "done";
    } else if (const size_t at = last.find("\"code\":\""); at != std::string::npos) {
        r.outcome = last.substr(at + 8, last.find('"', at + 8) - at - 8);
    } else {
        r.outcome = "no outcome (status " + std::to_string(status) + ")";
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string worker = argc > 1 ? argv[1] : MIRN_WORKER_BINARY;
    const fs::path dir = fs::temp_directory_path() / ("bench-worker-bounds-" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::vector<uint8_t> (*make)();
        bool word = true;
    };
    const Case cases[] = {
        {"DOCX: one run of 200 MiB", [] { return docx_with_body(one_long_run(size_t{200} << 20)); }},
        {"DOCX: 2,000,000 empty paragraphs", [] { return docx_with_body(empty_paragraphs(2'000'000)); }},
        {"DOCX: 100,000 empty paragraphs", [] { return docx_with_body(empty_paragraphs(100'000)); }},
        {"DOCX: one run of 9 MiB", [] { return docx_with_body(one_long_run(size_t{9} << 20)); }},
        {"DOCX: 20,000 ordinary paragraphs", [] { return docx_with_body(ordinary_paragraphs(20'000)); }},
        {"HWP 5: 56,000 paragraphs", [] { return hwp5_paragraphs(56'000); }, false},
        {"HWP 5: 60,000 paragraphs", [] { return hwp5_paragraphs(60'000); }, false},
        {"HWP 5: one paragraph of 80,000 words", [] { return hwp5_long_paragraph(80'000); }, false},
        {"HWP 5: one paragraph of 320,000 words", [] { return hwp5_long_paragraph(320'000); }, false},
        {"HWP 5: 100,000 bare paragraphs", [] { return hwp5_bare_paragraphs(100'000); }, false},
        {"HWP 5: 640,000 bare paragraphs", [] { return hwp5_bare_paragraphs(640'000); }, false},
        {"HWP 5: 4 tables of 60,000 cells", [] { return hwp5_table_cells(4, 60'000); }, false},
        {"HWP 5: 8 tables of 60,000 short cells", [] { return hwp5_table_cells(8, 60'000, true); }, false},
        {"HWP 5: 4 tables of 49,000 short cells", [] { return hwp5_table_cells(4, 49'000, true); }, false},
        {"HWP 5: 2 tables of 49,000 cells", [] { return hwp5_table_cells(2, 49'000); }, false},
        {"HWP 3: 100,000 bare paragraphs", [] { return hwp3_bare_paragraphs(100'000); }, false},
        {"HWP 3: 1,480,000 bare paragraphs", [] { return hwp3_bare_paragraphs(1'480'000); }, false},
        {"HWP 3: 1,600,000 bare paragraphs", [] { return hwp3_bare_paragraphs(1'600'000); }, false},
    };
    bool within = true;
    for (const Case& c : cases) {
        const auto input = c.make();
        const Run r = run_worker(worker, dir, input, c.word);
        // A crash, a run time(1) could not measure or a refusal for any
        // reason but a limit is no figure within the bounds.
        const bool ended = r.outcome == "done" || r.outcome.ends_with("_LIMIT");
        const bool ok = ended && r.peak_kib > 0 && r.peak_kib < 1024 * 1024 && r.seconds < 10;
        within = within && ok;
        std::printf("%-34s %9zu bytes packed  %-20s %6.2f s  peak %7.1f MiB%s\n", c.name, input.size(), r.outcome.c_str(),
                    r.seconds, double(r.peak_kib) / 1024, !ended ? "  (no limit code)" : ok ? "" : "  (over 1 GiB or 10 s, or not measured)");
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return within ? 0 : 1;
}
