// Opens every HWP 5 file of a folder (default ../shared/corpus/hwp5, or the
// folder given as the first argument) through format detection, handing the
// file bytes over without a copy, and reports per file: input size, the
// decompressed DocInfo and section streams, every stream the open reads and
// keeps (those plus FileHeader, previews and the streams kept for writing
// back), the time per open (freeing the document not counted), the input
// throughput, the peak heap in use
// during one open (counted by this program's own operator new/delete; the
// file bytes themselves are not counted) against both stream sizes, and the
// heap the returned document keeps. Targets: at least 100 MB/s of input,
// peak under 4 times the streams.
//
//   build/bench/bench_hwp5_open [FOLDER]
//   build/bench/bench_hwp5_open --breakdown [FOLDER]
//
// With --breakdown it reports instead, summed over the folder, the heap each
// part of the returned documents keeps (measured by releasing the parts one
// after another and reading the drop in heap use).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <malloc.h>

#include "bench_heap.h"
#include "bench_support.h"
#include "model/model.h"
#include "model/walk.h"
#include "parser/hwp5.h"

namespace {

// Measures what opening an HWP 5 file costs in time and heap, in one of two modes over the same
// sorted list of files. Both read a file into a shared buffer before counting starts, so its bytes
// stay out of the figures. The normal mode opens each file once with heap counting on and then
// repeatedly with it off for the timing. The breakdown opens it once, then takes the document
// apart and books each fall of the live heap to the part just released. These names refer to the
// counters that the global operator new and delete update.
std::atomic<int64_t>& g_live = drel::bench::heap_live;
std::atomic<int64_t>& g_peak = drel::bench::heap_peak;
std::atomic<bool>& g_counting = drel::bench::heap_counting;

using drel::bench::thread_cpu_seconds;

}  // namespace


namespace {

// Heap bytes in use now (counting must be on).
int64_t live() { return g_live.load(); }

// The heap figures of one document, or of the folder once `add` has summed them. Byte fields come
// from differences of the live heap, while counts and slack are read from the model before
// anything is released.
struct Breakdown {
    // Parts in release order; each is the drop in heap use when it is released.
    int64_t char_offsets = 0, text = 0, line_segs = 0, char_shapes = 0, control_data = 0, other_lists = 0,
            paragraphs_controls_cells = 0, kept_streams = 0, doc_info = 0, rest = 0;
    // The first four are also contained in `doc_info`, and the last two in `rest`; adding them to
    // the parts above would count them twice.
    int64_t fonts = 0, doc_char_shapes = 0, para_shapes = 0, border_fills = 0, bin_data = 0, section_defs = 0;
    // Both are relative to the heap level before the open: `peak` is the highest point during it,
    // `kept` what is still allocated when it returns.
    int64_t peak = 0, kept = 0;
    // Counts and structural sizes inside paragraphs_controls_cells.
    int64_t paragraphs = 0, controls = 0, cells = 0, chars = 0, segs = 0;
    // An estimate from capacities, already contained in the measured parts.
    int64_t own_list_slack = 0;  // capacity beyond size of a paragraph's own lists
    int64_t empty_paragraphs = 0;
    // `streams` is DocInfo plus the sections; `streams_all` adds the file header, preview and
    // extra streams, and is the divisor of the ratios.
    size_t streams_all = 0, streams = 0;
    double files = 0;

    // A field left out here stays 0 in the folder totals. `files` goes up by one per call and
    // ignores the value in `b`.
    void add(const Breakdown& b) {
        char_offsets += b.char_offsets; text += b.text; line_segs += b.line_segs; char_shapes += b.char_shapes;
        control_data += b.control_data; other_lists += b.other_lists;
        paragraphs_controls_cells += b.paragraphs_controls_cells; kept_streams += b.kept_streams;
        fonts += b.fonts; doc_char_shapes += b.doc_char_shapes; para_shapes += b.para_shapes;
        border_fills += b.border_fills; bin_data += b.bin_data; section_defs += b.section_defs;
        doc_info += b.doc_info; rest += b.rest; peak += b.peak; kept += b.kept; paragraphs += b.paragraphs;
        controls += b.controls; cells += b.cells; chars += b.chars; segs += b.segs;
        own_list_slack += b.own_list_slack; empty_paragraphs += b.empty_paragraphs;
        streams_all += b.streams_all; streams += b.streams; files += 1;
    }
};

// Bytes reserved but unused in a vector-like list: capacity 8, size 5 and 12-byte elements give
// 36.
template <class V>
int64_t slack_of(const V& v) {
    return static_cast<int64_t>((v.capacity() - v.size()) * sizeof(typename V::value_type));
}

// Runs `release` and returns how far the live heap fell. Counting must be on, or the result is 0.
// A buffer with several owners shows up only in the call that drops the last of them, so the order
// of the calls decides which part it is booked to.
template <class F>
int64_t drop(F&& release) {
    const int64_t before = live();
    release();
    return before - live();
}

// Counts the controls of this one paragraph as well as the cells of its tables. Paragraphs nested
// in cells are not entered here; the caller applies this to each paragraph its walk visits.
void count_cells(const drel::model::HwpParagraph& p, Breakdown& b) {
    for (const auto& c : p.controls) {
        b.controls += 1;
        if (const auto* t = c.table()) b.cells += static_cast<int64_t>(t->cells.size());
    }
}

// Opens one document and releases it piece by piece, from the lists inside paragraphs outwards.
// Each part is measured as a fall in heap use, so moving a release changes what the later figures
// contain.
Breakdown break_down(const drel::parser::SharedFile& bytes) {
    using namespace drel;
    Breakdown b;
    g_counting = true;
    const int64_t base = live();
    // Without this the peak of an earlier file would carry over, since the counter only rises.
    g_peak.store(base);
    {
        auto doc = parser::parse_document(bytes);
        // Read straight after the parse, before the code below can change the heap.
        b.kept = live() - base;
        b.peak = g_peak.load() - base;
        // A failed open returns with no stream sizes, and the caller skips it on that basis.
        // Counting stops before the result is freed, which leaves the live counter raised; this is
        // harmless because each measurement starts from its own base.
        if (!doc) {
            g_counting = false;
            return b;
        }
        auto& d = *doc;
        if (d.doc_info.raw_stream) b.streams += d.doc_info.raw_stream->size();
        for (const auto& s : d.sections)
            if (s.raw_stream) b.streams += s.raw_stream->size();
        // Starts from the DocInfo and section sum, so it can never be the smaller of the two.
        b.streams_all = b.streams;
        if (d.header.raw_data) b.streams_all += d.header.raw_data->size();
        if (d.preview) {
            if (d.preview->image) b.streams_all += d.preview->image->size();
            if (d.preview->text) b.streams_all += d.preview->text->size();
        }
        for (const auto& e : d.extra_streams) b.streams_all += e.data.size();

        // The first walk only reads: counts and slack have to be taken while the lists still
        // exist.
        model::for_each_document_paragraph(d, [&](model::HwpParagraph& p) {
            b.paragraphs += 1;
            // Counts entries of `char_offsets`, not bytes of text.
            b.chars += static_cast<int64_t>(p.char_offsets.size());
            b.segs += static_cast<int64_t>(p.line_segs.size());
            b.empty_paragraphs += p.text.empty();
            count_cells(p, b);
            // Text counts only above a capacity of 15, since shorter strings are stored inside the
            // string object and use no heap. Capacity 40 with 30 bytes used adds 10; capacity 15
            // adds 0.
            b.own_list_slack += slack_of(p.line_segs) + slack_of(p.char_shapes) +
                                slack_of(p.controls) + slack_of(p.control_data) + slack_of(p.range_tags) +
                                slack_of(p.field_ranges) + slack_of(p.field_end_markers) + slack_of(p.tab_ext) +
                                static_cast<int64_t>(p.text.capacity() > 15 ? p.text.capacity() - p.text.size() : 0);
        });
        // The second walk empties the lists in each paragraph but leaves the paragraphs in place,
        // so the walk itself stays valid.
        model::for_each_document_paragraph(d, [&](model::HwpParagraph& p) {
            // A fresh empty value replaces the old one so that its storage is given back; merely
            // clearing a vector would keep the capacity and show no drop.
            b.char_offsets += drop([&] { p.char_offsets = decltype(p.char_offsets){}; });
            // The swap hands the old text to a temporary that dies within the measured call.
            b.text += drop([&] { std::string().swap(p.text); });
            b.line_segs += drop([&] { p.line_segs = decltype(p.line_segs){}; });
            b.char_shapes += drop([&] { p.char_shapes = decltype(p.char_shapes){}; });
            b.control_data += drop([&] { p.control_data = decltype(p.control_data){}; });
            // Four lists share one figure, so a change in one of them cannot be told apart here.
            b.other_lists += drop([&] {
                p.range_tags = decltype(p.range_tags){};
                p.field_ranges = decltype(p.field_ranges){};
                p.field_end_markers = decltype(p.field_end_markers){};
                p.tab_ext = decltype(p.tab_ext){};
            });
        });
        // The lists emptied above are already booked, which leaves the paragraph structures,
        // controls, their payloads and the table cells.
        b.paragraphs_controls_cells = drop([&] {
            for (auto& s : d.sections) s.paragraphs = decltype(s.paragraphs){};
        });
        // Releases the model's own handles to the streams. Where a slice elsewhere still holds a
        // buffer, its bytes appear only in the later drop that releases the last slice.
        b.kept_streams = drop([&] {
            for (auto& s : d.sections) s.raw_stream.reset();
            d.doc_info.raw_stream.reset();
            d.header.raw_data.reset();
            d.preview.reset();
            for (auto& e : d.extra_streams) e.data = {};
        });
        // The four large tables go first, so that the DocInfo drop further down measures only what
        // remains.
        b.fonts = drop([&] { d.doc_info.font_faces = decltype(d.doc_info.font_faces){}; });
        b.doc_char_shapes = drop([&] { d.doc_info.char_shapes = decltype(d.doc_info.char_shapes){}; });
        b.para_shapes = drop([&] { d.doc_info.para_shapes = decltype(d.doc_info.para_shapes){}; });
        b.border_fills = drop([&] { d.doc_info.border_fills = decltype(d.doc_info.border_fills){}; });
        // The four tables plus the remainder, which makes this the figure for the whole DocInfo
        // model.
        b.doc_info = b.fonts + b.doc_char_shapes + b.para_shapes + b.border_fills +
                     drop([&] {
                         // Any slices still held in DocInfo go here, and with them the stream
                         // buffer if nothing else holds it.
                         d.doc_info = model::DocInfo{};
                         // Its raw record is a slice of the DocInfo stream too.
                         d.doc_properties = model::DocProperties::absent();
                     });
        // Measured for information only: neither this nor the section definitions are subtracted
        // when `rest` is worked out.
        b.bin_data = drop([&] { d.bin_data_contents = decltype(d.bin_data_contents){}; });
        b.section_defs = drop([&] {
            for (auto& s : d.sections) s.section_def = model::SectionDef{};
        });
    }
    // The remainder by subtraction: with 1000 bytes kept and 900 booked to parts, `rest` is 100.
    // DocInfo is subtracted once, as a whole, because its tables are already in it.
    b.rest = b.kept - (b.char_offsets + b.text + b.line_segs + b.char_shapes + b.control_data + b.other_lists +
                       b.paragraphs_controls_cells + b.kept_streams + b.doc_info);
    // (bin_data and section_defs are parts of rest.)
    g_counting = false;
    return b;
}

// Prints one line per file with its parts as multiples of all its streams, then the folder totals
// as bytes, percent of the kept heap and multiples.
int run_breakdown(const std::vector<std::filesystem::path>& files) {
    Breakdown total;
    // "kept" appears twice: first in bytes, then as a multiple of the streams. The order of the
    // headings must match the argument list of the row below.
    fmt::print("{:<44} {:>7} {:>7} {:>7} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6} {:>6}\n", "file (x of all streams)",
               "streams", "all", "kept", "peak", "kept", "offs", "text", "p+c+c", "segs", "strm", "docinf", "rest", "trans", "bind", "secdef");
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                        std::istreambuf_iterator<char>());
        const Breakdown b = break_down(bytes);
        // Skips files that failed to open or have no stream bytes; this avoids a division by zero
        // and keeps them out of the totals.
        if (!b.streams_all) continue;
        const double a = static_cast<double>(b.streams_all);
        // The ratio to all streams: 3,000,000 bytes over streams of 1,000,000 print as 3.00.
        auto r = [&](int64_t v) { return static_cast<double>(v) / a; };
        fmt::print("{:<44} {:>7} {:>7} {:>7} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f} {:>6.2f}\n",
                   path.filename().string().substr(0, 44), b.streams, b.streams_all, b.kept, r(b.peak), r(b.kept),
                   r(b.char_offsets), r(b.text), r(b.paragraphs_controls_cells), r(b.line_segs), r(b.kept_streams),
                   r(b.doc_info), r(b.rest), r(b.peak - b.kept), r(b.bin_data), r(b.section_defs));
        total.add(b);
    }
    const double a = static_cast<double>(total.streams_all);
    // The percentage is of the summed kept heap and the last column a multiple of the summed
    // streams, so the two have different bases.
    auto row = [&](const char* name, int64_t v) {
        fmt::print("  {:<52} {:>10} bytes  {:>5.1f} %  {:>5.2f} x all streams\n", name, v,
                   100.0 * static_cast<double>(v) / static_cast<double>(total.kept), static_cast<double>(v) / a);
    };
    // The peak is the sum of the peaks of the single files, which were opened one after another;
    // it is not a level the program reached.
    fmt::print("\nsummed over {} files: all streams {} bytes, DocInfo+sections {} bytes, peak {} ({:.2f} x), kept {} "
               "({:.2f} x)\n",
               total.files, total.streams_all, total.streams, total.peak, static_cast<double>(total.peak) / a,
               total.kept, static_cast<double>(total.kept) / a);
    row("char_offsets", total.char_offsets);
    row("text (UTF-8)", total.text);
    row("line_segs", total.line_segs);
    row("char_shapes", total.char_shapes);
    row("control_data", total.control_data);
    row("range_tags, field_ranges, field_end_markers, tab_ext", total.other_lists);
    row("paragraph structs + controls + payloads + cells", total.paragraphs_controls_cells);
    // The "count x sizeof" rows are calculated, not measured, and leave out allocator rounding and
    // unused capacity.
    row("  of it: paragraph structs (count x sizeof)",
        total.paragraphs * static_cast<int64_t>(sizeof(drel::model::HwpParagraph)));
    row("  of it: controls (count x sizeof)", total.controls * static_cast<int64_t>(sizeof(drel::model::Control)));
    row("  of it: table cells (count x sizeof)", total.cells * static_cast<int64_t>(sizeof(drel::model::HwpCell)));
    row("kept streams", total.kept_streams);
    row("DocInfo model", total.doc_info);
    row("  of it: font faces", total.fonts);
    row("  of it: char shapes", total.doc_char_shapes);
    row("  of it: para shapes", total.para_shapes);
    row("  of it: border fills", total.border_fills);
    row("rest (header, CFB, bin data, section defs)", total.rest);
    row("  of it: bin data contents (container handles)", total.bin_data);
    row("  of it: section definitions", total.section_defs);
    // Shown in brackets because these bytes are already within the rows above and must not be
    // added again.
    row("(slack in paragraphs' own lists, included above)", total.own_list_slack);
    fmt::print("  paragraphs {} ({} with empty text), controls {}, cells {}, characters {}, line segments {}\n",
               total.paragraphs, total.empty_paragraphs, total.controls, total.cells, total.chars, total.segs);
    fmt::print("  sizeof: HwpParagraph {}, Control {}, HwpCell {}, LineSeg {}, char_offsets {}\n",
               sizeof(drel::model::HwpParagraph), sizeof(drel::model::Control), sizeof(drel::model::HwpCell),
               sizeof(drel::model::LineSeg), sizeof(drel::model::HwpParagraph{}.char_offsets));
    // Heap that was in use at the high point of an open but no longer when it returned.
    fmt::print("  peak - kept (transient): {} bytes ({:.2f} x)\n", total.peak - total.kept,
               static_cast<double>(total.peak - total.kept) / a);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // The switch is recognised only as the first argument.
    const bool breakdown = argc > 1 && std::string_view(argv[1]) == "--breakdown";
    if (breakdown) {
        // Shifts the arguments by one, so the folder is the first argument in both modes.
        --argc;
        ++argv;
    }
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("../shared/corpus/hwp5");
    std::vector<fs::path> files;
    // With an error code a missing folder gives an empty iteration instead of an exception, and
    // the check below then reports it.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the rows of two runs comparable.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        // Has to come before stderr is redirected, or the message would be lost.
        fmt::print(stderr, "no files in {}\n", dir.string());
        return 1;
    }
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);  // the reader's warning lines
    (void)quiet;
    if (breakdown) return run_breakdown(files);

    // The targets only feed the counts in the summary; they do not affect the exit status.
    constexpr double kTargetMBs = 100;
    constexpr double kTargetRatio = 4;
    fmt::print("{:<48} {:>8} {:>8} {:>8} {:>8} {:>7} {:>7} {:>7} {:>8} {:>6} {:>6} {:>8}\n", "file", "input", "streams",
               "all", "ms/open", "MB/s", "cpuMB/s", "bestMB/s", "peak", "peak/s", "peak/a", "document");
    double total_bytes = 0, total_seconds = 0;
    double worst_ratio = 0, worst_all = 0, sum_ratio = 0, sum_all = 0;
    double total_cpu_seconds = 0;
    int opened = 0, fast = 0, fast_cpu = 0, fast_best = 0, small_peak = 0, small_peak_all = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        // Loaded while counting is off, so the file bytes are not part of the peak.
        const auto bytes =
            std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

        // One open to measure the peak heap and the decompressed sizes.
        g_counting = true;
        const int64_t base = g_live.load();
        // The counter only rises, so each file has to start it again from the current level.
        g_peak.store(base);
        size_t streams = 0;
        size_t all = 0;
        size_t kept = 0;
        bool ok = false;
        {
            auto doc = drel::parser::parse_document(bytes);
            // Read while the document is alive. The difference can fall below zero, as blocks
            // allocated with counting off may be freed with it on, so it is clamped before the
            // unsigned conversion.
            kept = static_cast<size_t>(std::max<int64_t>(0, g_live.load() - base));
            if (doc) {
                ok = true;
                if (doc->doc_info.raw_stream) streams += doc->doc_info.raw_stream->size();
                for (const auto& s : doc->sections)
                    if (s.raw_stream) streams += s.raw_stream->size();
                // The sizes are gathered as in the breakdown, so the ratios of both modes have the
                // same base.
                all = streams;
                if (doc->header.raw_data) all += doc->header.raw_data->size();
                if (doc->preview) {
                    if (doc->preview->image) all += doc->preview->image->size();
                    if (doc->preview->text) all += doc->preview->text->size();
                }
                for (const auto& e : doc->extra_streams) all += e.data.size();
            }
        }
        // Freeing the document just above does not disturb this, because the peak keeps its
        // highest value.
        const size_t peak = static_cast<size_t>(std::max<int64_t>(0, g_peak.load() - base));
        // The timed opens below run without the cost of counting.
        g_counting = false;

        // Repeat until a quarter second of opening has passed. Only the open
        // is timed: freeing the returned document is not part of reading it.
        // Besides the wall-clock mean, the thread's CPU time and the fastest
        // single open are kept: on a machine busy with other work they show
        // what one core does when it is not taken away.
        int runs = 0;
        double seconds = 0, cpu_seconds = 0, best = 1e9;
        // The body runs at least once, so `runs` is never 0 in the divisions below, even if a
        // single open takes longer than the limit.
        do {
            const double cpu_start = thread_cpu_seconds();
            const auto start = std::chrono::steady_clock::now();
            auto doc = drel::parser::parse_document(bytes);
            // Both clocks are read while `doc` exists; its destructor runs at the end of the
            // round, outside the timing.
            const double one = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpu_seconds += thread_cpu_seconds() - cpu_start;
            seconds += one;
            best = std::min(best, one);
            ++runs;
        } while (seconds < 0.25);
        const double per_open = seconds / runs;
        // Input bytes over the mean time: 500,000 bytes in 10 ms are 50 MB/s.
        const double mbs = static_cast<double>(bytes->size()) / per_open / 1e6;
        // The guard covers a CPU clock too coarse to show any time for a short run.
        const double cpu_mbs = cpu_seconds > 0 ? static_cast<double>(bytes->size()) * runs / cpu_seconds / 1e6 : 0;
        const double best_mbs = static_cast<double>(bytes->size()) / best / 1e6;
        total_cpu_seconds += cpu_seconds;
        // Weighted by the number of runs, to match the summed seconds: the overall speed is total
        // bytes over total time, not a mean of the speeds per file.
        total_bytes += static_cast<double>(bytes->size()) * runs;
        total_seconds += seconds;
        // The peak here belongs to the single counted open; a file without streams gets 0 instead
        // of a division by zero.
        const double ratio = streams ? static_cast<double>(peak) / static_cast<double>(streams) : 0;
        const double ratio_all = all ? static_cast<double>(peak) / static_cast<double>(all) : 0;
        // Only files that opened and have stream bytes enter the counts, means and worst cases.
        if (ok && streams) {
            ++opened;
            worst_ratio = std::max(worst_ratio, ratio);
            worst_all = std::max(worst_all, ratio_all);
            sum_ratio += ratio;
            sum_all += ratio_all;
            // Each comparison adds 0 or 1. Speed meets its target at equality, while a peak ratio
            // has to stay strictly below.
            fast += mbs >= kTargetMBs;
            fast_cpu += cpu_mbs >= kTargetMBs;
            fast_best += best_mbs >= kTargetMBs;
            small_peak += ratio < kTargetRatio;
            small_peak_all += ratio_all < kTargetRatio;
        }
        // A file that failed keeps its row, with "fails" and dashes in place of the stream size
        // and ratios.
        fmt::print("{:<48} {:>8} {:>8} {:>8} {:>8.3f} {:>7.1f} {:>7.1f} {:>7.1f} {:>8} {:>6} {:>6} {:>8}\n",
                   path.filename().string(), bytes->size(), ok ? fmt::format("{}", streams) : std::string("fails"), all,
                   per_open * 1000, mbs, cpu_mbs, best_mbs, peak, ok ? fmt::format("{:.2f}", ratio) : std::string("-"),
                   ok ? fmt::format("{:.2f}", ratio_all) : std::string("-"), kept);
    }
    fmt::print("\noverall {:.1f} MB/s of input on one core (wall clock), {:.1f} MB/s by thread CPU time\n",
               total_bytes / total_seconds / 1e6, total_bytes / total_cpu_seconds / 1e6);
    // The check on `opened` avoids dividing by zero when no file could be counted.
    fmt::print("peak / decompressed DocInfo+sections: worst {:.2f}, mean {:.2f}\n", worst_ratio,
               opened ? sum_ratio / opened : 0.0);
    fmt::print("peak / all streams read and kept:     worst {:.2f}, mean {:.2f}\n", worst_all,
               opened ? sum_all / opened : 0.0);
    fmt::print("of {} opened files at >= {:.0f} MB/s: {} by wall clock, {} by CPU time, {} by the fastest open\n", opened,
               kTargetMBs, fast, fast_cpu, fast_best);
    // The same number of fast files by wall clock as in the line before, set beside the counts for
    // the peak target.
    fmt::print("of {} opened files: {} at >= {:.0f} MB/s, {} with peak < {:.0f}x DocInfo+sections, {} with peak < "
               "{:.0f}x all streams\n",
               opened, fast, kTargetMBs, small_peak, kTargetRatio, small_peak_all, kTargetRatio);
    return 0;
}
