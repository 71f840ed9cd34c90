// DOCX to HWP conversion: the export-marker readers over a mebibyte of
// valid records (object and positional forms); the body mappers over 20,000
// paragraphs, 200 tables of 20 × 10 cells and 500 list paragraphs (in two
// documents, as one would pass the conversion's step budget); the corpus
// DOCX files through the DOCX reader and the conversion, the largest timed
// on its own, and the largest that converts; and the same for the DOCX the
// HWP to DOCX road writes from the corpus HWP documents.
//   bench_docx_to_hwp [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "word/doc/paragraph.h"
#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/export_markers.h"
#include "worker/hwp_to_word/hwp_to_word.h"

using namespace mirn::word_to_hwp;
using drel::bench::thread_cpu_seconds;

namespace {

// Records until the payload passes 1 MiB.
std::string payload(bool positional) {
    // Both forms carry the same values in the same order; the positional one drops the keys, so it
    // needs more records to reach the same size.
    std::string out = positional ? "[1,[" : R"({"version":1,"items":[)";
    // The size is tested before a record is added, so the last one is written whole and the text
    // ends slightly above 1 MiB, still well formed.
    for (unsigned i = 0; out.size() < (size_t{1} << 20); ++i) {
        if (i) out += ',';
        const std::string path = "[" + std::to_string(i % 7) + ",0,1," + std::to_string(i) + "]";
        // The digest is one hex digit repeated 64 times. Record 17, for example, gets the path
        // [3,0,1,17] and a digest of 64 ones.
        const std::string digest(64, "0123456789abcdef"[i % 16]);
        out += positional ? "[{\"part\":" + std::to_string(i) + "}," + path + "," + std::to_string(i) + ",12,120.25,40," +
                                "\"" + digest + "\"]"
                          : "{\"story\":{\"part\":" + std::to_string(i) + "},\"path\":" + path + ",\"objectIndex\":" +
                                std::to_string(i) + ",\"textBoxId\":12,\"widthPt\":120.25,\"heightPt\":40," +
                                "\"targetModelHash\":\"" + digest + "\"}";
    }
    out += positional ? "]]" : "]}";
    return out;
}

// Keeps the fastest of 20 runs for each form, which filters out interruptions, and derives the
// throughput from that run.
void bench_markers() {
    for (const bool positional : {false, true}) {
        const std::string text = payload(positional);
        double best = 1e9;
        size_t records = 0;
        for (int run = 0; run < 20; ++run) {
            const double start = thread_cpu_seconds();
            const auto got = read_measured_box_markers(text);
            best = std::min(best, thread_cpu_seconds() - start);
            // A rejected payload ends the benchmark, since the time of an early failure would pass
            // for a very fast read.
            if (!got) std::abort();
            records = got->items.size();
        }
        std::printf("markers %-10s %zu bytes, %zu records: %.3f ms, %.0f MB/s\n",
                    positional ? "positional" : "object", text.size(), records, best * 1e3, text.size() / best / 1e6);
    }
}

namespace doc = tressel::doc;

// The document-level mappers let everything through: only the body is timed.
WordToHwpMappers body_mappers() {
    // Starting from the default set keeps the body mappers real; just the four hooks replaced
    // below become no-ops that report success.
    WordToHwpMappers m = default_word_to_hwp_mappers();
    m.apply_export_markers = [](const doc::WordDocument&, mirn::worker::ExportReport&) -> Status { return {}; };
    m.convert_metadata_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_embedded_fonts_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_settings_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    return m;
}

// Paragraphs of a few formats, tables of 20 rows × 10 cells and paragraphs
// of a two-level list.
doc::WordDocument body_document(size_t paragraphs, size_t tables, size_t list_paragraphs) {
    doc::WordDocument word = doc::new_word_document();
    // Drops whatever blocks a new document starts with, so the body holds exactly the requested
    // counts.
    word.body.clear();
    doc::AbstractNum list;
    list.id = 1;
    for (int i = 0; i < 9; ++i) list.levels.push_back(doc::default_list_level());
    word.numbering.abstract_nums.push_back(list);
    // Ties instance 1 to abstract list 1. The list paragraphs below refer to the instance, so
    // these ids must stay in step with the NumRef there.
    word.numbering.nums.push_back(doc::NumInstance{1, 1, {}, {}});
    for (size_t i = 0; i < paragraphs; ++i) {
        doc::CharProps run;
        // Bold, size and indent repeat with periods 3, 4 and 5, which gives 40 distinct
        // combinations. Paragraph 7, for example, is not bold, has size 13 and is indented by 12.
        run.bold = i % 3 == 0;
        run.size = static_cast<float>(10 + i % 4);
        doc::Paragraph p = doc::paragraph_from_text("Paragraph " + std::to_string(i) + " with some text\tand a tab", run);
        p.props.indent_left = static_cast<float>(i % 5) * 6.0f;
        word.body.push_back(doc::make_block(std::move(p)));
    }
    for (size_t t = 0; t < tables; ++t) {
        doc::Table table;
        // Ten grid columns of 40 match the ten cells put in each row; change both together.
        table.grid.assign(10, 40.0f);
        for (int r = 0; r < 20; ++r) {
            doc::Row row;
            for (int c = 0; c < 10; ++c) {
                doc::Cell cell;
                cell.blocks = {doc::make_block(doc::paragraph_from_text("r" + std::to_string(r) + "c" + std::to_string(c), {}))};
                row.cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(row));
        }
        word.body.push_back(doc::make_block(std::move(table)));
    }
    for (size_t i = 0; i < list_paragraphs; ++i) {
        doc::Paragraph p = doc::paragraph_from_text("Item " + std::to_string(i), {});
        // Levels alternate 0, 1, 0, 1, so each item changes level from the one before it.
        p.props.numbering = doc::NumRef{1, static_cast<uint8_t>(i % 2)};
        word.body.push_back(doc::make_block(std::move(p)));
    }
    return word;
}

void bench_body() {
    // The mappers and both documents are built once, outside the timed section, and reused by
    // every run.
    const WordToHwpMappers mappers = body_mappers();
    const doc::WordDocument first = body_document(20'000, 100, 500);
    const doc::WordDocument second = body_document(0, 100, 0);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        // The two conversions are added up within a run, and the best run is chosen by that sum,
        // so the printed time always belongs to one complete pass over both documents.
        double took = 0;
        for (const doc::WordDocument* word : {&first, &second}) {
            mirn::worker::ExportReport report;
            const double start = thread_cpu_seconds();
            const auto hwp = convert_word_to_hwp(*word, report, mappers);
            took += thread_cpu_seconds() - start;
            if (!hwp) {
                std::printf("body: %s\n", hwp.error().c_str());
                std::abort();
            }
        }
        best = std::min(best, took);
    }
    std::printf("body: 20000 paragraphs, 200 tables of 20 x 10 cells, 500 list paragraphs: %.3f ms\n", best * 1e3);
}

// Read and convert, best of five runs; the outcome ("done" or the failure
// text) of the last.
double read_and_convert(const std::vector<uint8_t>& bytes, std::string& outcome) {
    // Unlike the body benchmark, this times reading as well and uses the default mappers. A
    // conversion that fails is still timed, so the result means little without `outcome`; an
    // unreadable file returns 0 at once.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double start = thread_cpu_seconds();
        const auto word = tressel::docx::read_docx(bytes);
        if (!word) {
            outcome = "unreadable";
            return 0;
        }
        mirn::worker::ExportReport report;
        const auto hwp = convert_word_to_hwp(*word, report);
        best = std::min(best, thread_cpu_seconds() - start);
        outcome = hwp ? "done" : hwp.error();
    }
    return best;
}

// Owns its bytes, so the largest file can be timed after the collecting loop has ended.
struct Candidate {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The largest of the candidates, read and converted on its own.
void time_largest(const char* what, const std::vector<Candidate>& candidates) {
    // Compares by byte count; among equals the first wins, and an empty list yields end(), handled
    // next.
    const auto largest = std::ranges::max_element(candidates, {}, [](const Candidate& c) { return c.bytes.size(); });
    if (largest == candidates.end()) {
        std::printf("%s: none\n", what);
        return;
    }
    std::string outcome;
    const double took = read_and_convert(largest->bytes, outcome);
    std::printf("%s: %s (%zu bytes): read and convert %.3f ms (target < 300 ms), %s\n", what, largest->name.c_str(),
                largest->bytes.size(), took * 1e3, outcome.c_str());
}

void bench_corpus(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir / "docx"))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    // Directory order is unspecified; sorting makes the choice between equally large files the
    // same on every run.
    std::ranges::sort(files);
    std::vector<Candidate> readable, converting;
    double total = 0;
    for (const auto& file : files) {
        auto bytes = drel::bench::read_file(file);
        const auto word = tressel::docx::read_docx(bytes);
        if (!word) continue;
        mirn::worker::ExportReport report;
        const double start = thread_cpu_seconds();
        const auto hwp = convert_word_to_hwp(*word, report);
        // Failed conversions count towards the total too, while reading is left out.
        total += thread_cpu_seconds() - start;
        Candidate c{file.filename().string(), std::move(bytes)};
        // The copy has to come before the move on the next line, which leaves `c` empty.
        if (hwp) converting.push_back(c);
        readable.push_back(std::move(c));
    }
    std::printf("corpus: %zu DOCX files, %zu read, %zu convert, conversion %.3f ms in all\n", files.size(),
                readable.size(), converting.size(), total * 1e3);
    time_largest("largest corpus DOCX", readable);
    time_largest("largest converting corpus DOCX", converting);

    // Our own DOCX: every HWP document of the corpus converted and written
    // by the HWP to DOCX road, then read and converted back.
    std::vector<Candidate> written, done;
    for (const char* sub : {"hwp5", "hwpx", "hwp3"}) {
        // A corpus without one of these folders is accepted, and the others are still used.
        if (!std::filesystem::is_directory(dir / sub)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir / sub)) {
            auto bytes = std::make_shared<const std::vector<uint8_t>>(drel::bench::read_file(e.path()));
            auto hwp = drel::parser::parse_document(bytes);
            // Distribution documents hold only a notice: the worker refuses them.
            if (!hwp || (hwp->header.properties & 0x4)) continue;
            // Each direction gets its own report, so counts from the first conversion do not mix
            // with those of the way back.
            mirn::worker::ExportReport report;
            auto word = mirn::hwp_to_word::convert_hwp_to_word(*hwp, report);
            if (!word) continue;
            auto docx = tressel::docx::write_docx(*word);
            if (!docx) continue;
            Candidate c{std::string(sub) + "/" + e.path().filename().string() + " as DOCX", std::move(*docx)};
            const auto again = tressel::docx::read_docx(c.bytes);
            // An output that our own reader rejects is dropped here and is not counted as written.
            if (!again) continue;
            mirn::worker::ExportReport back;
            // Only the outcome matters at this point; the timing follows later, on the largest
            // file. `done` is therefore a subset of `written`.
            if (convert_word_to_hwp(*again, back)) done.push_back(c);
            written.push_back(std::move(c));
        }
    }
    std::printf("HWP to DOCX outputs: %zu written, %zu convert back to done\n", written.size(), done.size());
    time_largest("largest HWP to DOCX output", written);
    time_largest("largest HWP to DOCX output converting to done", done);
}

}  // namespace

// The marker and body benchmarks build their own input and run every time; the corpus part needs a
// directory.
int main(int argc, char** argv) {
    bench_markers();
    bench_body();
    const auto dir = drel::bench::corpus_dir(argc, argv);
    if (!dir.empty()) bench_corpus(dir);
    return 0;
}
