// HWP 5 writing speed and memory over the corpus (or the files given):
//   bench_hwp5_write [corpus-folder | file.hwp ...]
// Times are the writing thread's CPU time. Each document is written in five ways: kept or rebuilt DocInfo, each
// without deflate (the document made uncompressed, its items stored) and
// with it (as read: items stored as wanted are copied as stored); and with
// every item held in memory, so that every item is deflated again. Speed is in MB/s of stream bytes before deflate (the
// streams as a reader sees them); peak heap is what the write allocates
// through operator new beyond what was held before, against three times the
// output plus the decompressed streams.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench_heap.h"
#include "bench_support.h"
#include "cli/roundtrip_check.h"
#include "parser/hwp5.h"
#include "serializer/body_text.h"
#include "serializer/hwp5.h"


namespace {

struct Totals {
    double stream_mb = 0;
    double seconds = 0;
};

// Stored, uncompressed: the same document written without any deflate.
drel::model::HwpDocument uncompressed(drel::model::HwpDocument doc) {
    doc.header.compressed = false;
    doc.header.properties &= ~1u;
    if (doc.header.raw_data && doc.header.raw_data->size() > 36) (*doc.header.raw_data)[36] &= 0xFE;
    for (auto& e : doc.doc_info.bin_data_list) e.compression = 2;
    return doc;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    if (argc > 1 && std::filesystem::is_regular_file(argv[1])) {
        for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    } else {
        const auto dir = drel::bench::corpus_dir(argc, argv);
        if (dir.empty()) {
            std::fprintf(stderr, "no corpus folder\n");
            return 1;
        }
        for (const auto& e : std::filesystem::directory_iterator(dir / "hwp5"))
            if (e.path().extension() == ".hwp") files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    const char* names[5] = {"kept DocInfo, no deflate", "rebuilt DocInfo, no deflate", "kept DocInfo, deflate",
                            "rebuilt DocInfo, deflate", "items in memory, deflate"};
    Totals totals[5];
    Totals sections;  // section records written from the model, before deflate
    double slowest_regenerated = 0;
    std::string slowest_file;
    double worst_heap_ratio = 0;
    std::string worst_file;
    for (const auto& path : files) {
        const auto bytes = drel::bench::read_file(path);
        auto parsed = drel::parser::parse_hwp5(bytes);
        if (!parsed) continue;
        {
            // Every section from the model: kept streams and blocks dropped.
            drel::model::HwpDocument doc = *parsed;
            drel::serializer::drop_kept_forms(doc, drel::serializer::KeptForms::All);
            const uint32_t version = doc.header.version.to_u32();
            drel::serializer::LossReport losses;
            double bytes_out = 0;
            bool ok = true;
            for (size_t i = 0; i < doc.sections.size() && ok; ++i) {
                auto s = drel::serializer::serialize_section(doc.sections[i], true, version, i, losses);
                ok = s.has_value();
                if (ok) bytes_out += double(s->size());
            }
            if (ok) {
                const int rounds = 3;
                const double t = drel::bench::thread_cpu_seconds();
                for (int r = 0; r < rounds; ++r)
                    for (size_t i = 0; i < doc.sections.size(); ++i)
                        (void)drel::serializer::serialize_section(doc.sections[i], true, version, i, losses);
                sections.seconds += drel::bench::thread_cpu_seconds() - t;
                sections.stream_mb += rounds * bytes_out / 1e6;
                const double t2 = drel::bench::thread_cpu_seconds();
                (void)drel::serializer::serialize_hwp5(doc);
                const double whole = drel::bench::thread_cpu_seconds() - t2;
                if (whole > slowest_regenerated) {
                    slowest_regenerated = whole;
                    slowest_file = path.filename().string();
                }
            }
        }
        for (int mode = 0; mode < 5; ++mode) {
            drel::model::HwpDocument doc = mode < 2 ? uncompressed(*parsed) : *parsed;
            if (mode == 1 || mode == 3) drel::serializer::drop_kept_forms(doc, drel::serializer::KeptForms::DocInfo);
            if (mode == 4)
                for (auto& item : doc.bin_data_contents)
                    item = drel::model::BinDataContent::in_memory(item.bin_data_id, *item.bin_data_shared_bytes(),
                                                                  item.extension);
            // One warm-up write; its streams give the byte count.
            auto first = drel::serializer::serialize_hwp5(doc);
            if (!first) break;
            auto views = drel::cli::hwp5_stream_views(first->bytes);
            if (!views) break;
            double stream_bytes = 0;
            for (const auto& v : *views) stream_bytes += double(v.bytes.size());
            const size_t output = first->bytes.size();
            first->bytes = {};
            views->clear();
            const int rounds = 3;
            drel::bench::heap_counting = true;
            const int64_t before = drel::bench::heap_live.load();
            drel::bench::heap_peak.store(before);
            const double t = drel::bench::thread_cpu_seconds();
            for (int r = 0; r < rounds; ++r) {
                auto w = drel::serializer::serialize_hwp5(doc);
                if (!w) return 1;
            }
            totals[mode].seconds += drel::bench::thread_cpu_seconds() - t;
            totals[mode].stream_mb += rounds * stream_bytes / 1e6;
            const double heap = double(drel::bench::heap_peak.load() - before);
            drel::bench::heap_counting = false;
            const double ratio = heap / (3.0 * double(output) + stream_bytes);
            if (ratio > worst_heap_ratio) {
                worst_heap_ratio = ratio;
                worst_file = path.filename().string();
            }
        }
    }
    for (int mode = 0; mode < 5; ++mode)
        std::printf("%-30s %8.1f MB in %7.3f s: %7.1f MB/s\n", names[mode], totals[mode].stream_mb,
                    totals[mode].seconds, totals[mode].stream_mb / std::max(totals[mode].seconds, 1e-9));
    std::printf("%-30s %8.1f MB in %7.3f s: %7.1f MB/s\n", "section records from the model", sections.stream_mb,
                sections.seconds, sections.stream_mb / std::max(sections.seconds, 1e-9));
    std::printf("slowest whole regenerated write: %.1f ms (%s)\n", slowest_regenerated * 1e3, slowest_file.c_str());
    std::printf("peak heap / (3 x output + streams): at most %.2f (%s)\n", worst_heap_ratio, worst_file.c_str());
    return 0;
}
