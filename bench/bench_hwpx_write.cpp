// HWPX writing speed over the corpus (or the files given), HWPX and HWP 5
// documents alike:
//   bench_hwpx_write [corpus-folder | file ...]
// Times are the writing thread's CPU time. Two figures: header.xml alone
// (MB/s of XML written; the write context is built once, outside the
// timing), and the whole package (MB/s of XML parts written,
// with the deflate of every entry and the BinData items included in the
// time; the BinData bytes are not counted as XML).
// Last, a long document: the body of the corpus document with the most pages
// repeated until it fills at least 200 pages, saved whole (best of three,
// CPU seconds as above; the page count is that of the package read back).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "platform/zip_reader.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/header.h"
#include "serializer/hwpx/package.h"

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
        for (const char* kind : {"hwpx", "hwp5"})
            for (const auto& e : std::filesystem::directory_iterator(dir / kind)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    double header_mb = 0, header_s = 0, package_mb = 0, package_s = 0, bare_s = 0;
    size_t documents = 0;
    uint32_t longest_pages = 0;
    std::filesystem::path longest;
    for (const auto& path : files) {
        auto core = drel::core::load_document(drel::bench::read_file(path));
        if (!core) continue;
        const auto& doc = core->document;
        if (const uint32_t pages = drel::core::page_count(*core);
            pages > longest_pages && doc.sections.size() == 1 && doc.bin_data_contents.empty()) {
            longest_pages = pages;
            longest = path;
        }
        const auto ctx = drel::serializer::hwpx::build_write_context(doc);
        auto header = drel::serializer::hwpx::write_header_xml(doc, ctx);
        if (!header) continue;
        auto package = drel::serializer::hwpx::serialize_hwpx(doc);
        if (!package) continue;
        double xml_bytes = 0;
        auto zip = drel::platform::ZipArchive::open_borrowed(package->bytes);
        for (const auto& name : zip->entry_names())
            if (name.ends_with(".xml") || name.ends_with(".hpf") || name.ends_with(".rdf"))
                if (auto b = zip->read(name)) xml_bytes += double(b->size());
        ++documents;
        const int rounds = 5;
        double t = drel::bench::thread_cpu_seconds();
        for (int r = 0; r < rounds; ++r)
            if (!drel::serializer::hwpx::write_header_xml(doc, ctx)) return 1;
        header_s += drel::bench::thread_cpu_seconds() - t;
        header_mb += rounds * double(header->size()) / 1e6;
        t = drel::bench::thread_cpu_seconds();
        for (int r = 0; r < rounds; ++r)
            if (!drel::serializer::hwpx::serialize_hwpx(doc)) return 1;
        package_s += drel::bench::thread_cpu_seconds() - t;
        package_mb += rounds * xml_bytes / 1e6;
        // The same without the BinData items (their deflate dominates).
        drel::model::HwpDocument bare = doc;
        bare.bin_data_contents.clear();
        for (auto& font_list : bare.doc_info.font_faces)
            for (auto& face : font_list) face.embedded_bin_id.reset();
        t = drel::bench::thread_cpu_seconds();
        for (int r = 0; r < rounds; ++r)
            if (!drel::serializer::hwpx::serialize_hwpx(bare)) return 1;
        bare_s += drel::bench::thread_cpu_seconds() - t;
    }
    std::printf("documents: %zu\n", documents);
    std::printf("header.xml                           %8.1f MB in %7.3f s: %7.1f MB/s\n", header_mb, header_s,
                header_mb / std::max(header_s, 1e-9));
    std::printf("whole package (XML parts)            %8.1f MB in %7.3f s: %7.1f MB/s\n", package_mb, package_s,
                package_mb / std::max(package_s, 1e-9));
    std::printf("package without BinData items         %8.1f MB in %7.3f s: %7.1f MB/s\n", package_mb, bare_s,
                package_mb / std::max(bare_s, 1e-9));

    if (longest_pages == 0) return 0;
    auto core = drel::core::load_document(drel::bench::read_file(longest));
    if (!core) return 1;
    drel::model::HwpDocument doc = core->document;
    auto& paras = doc.sections[0].paragraphs;
    // The first paragraph holds the section definition: repeat the others.
    const std::vector<drel::model::HwpParagraph> body(paras.begin() + 1, paras.end());
    const uint32_t copies = (200 + longest_pages - 1) / longest_pages;
    for (uint32_t c = 1; c < copies; ++c) paras.insert(paras.end(), body.begin(), body.end());
    double best = 1e9;
    std::vector<uint8_t> bytes;
    for (int r = 0; r < 3; ++r) {
        const double start = drel::bench::thread_cpu_seconds();
        auto package = drel::serializer::hwpx::serialize_hwpx(doc);
        const double s = drel::bench::thread_cpu_seconds() - start;
        if (!package) return 1;
        best = std::min(best, s);
        bytes = std::move(package->bytes);
    }
    auto back = drel::core::load_document(bytes);
    std::printf("long document (%s x%u)  %u pages, %.1f MB package: saved in %.3f s\n",
                longest.filename().string().c_str(), copies, back ? drel::core::page_count(*back) : 0,
                double(bytes.size()) / 1e6, best);
    return 0;
}
