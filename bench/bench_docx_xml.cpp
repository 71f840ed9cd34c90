// The DOCX element tree: reading and writing speed on a 100 MB document made
// by repeating the body of the largest document.xml of the corpus, and the
// heap peak of a part of 8,000,000 empty elements (the most a part may hold).
//   bench_docx_xml [CORPUS_DIR]
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_heap.h"
#include "bench_support.h"
#include "docx/namespaces.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "platform/zip_reader.h"

using namespace drel::bench;
using namespace tressel::docx;
namespace fs = std::filesystem;

namespace {

// The largest word/document.xml of the corpus folder's DOCX files.
std::string largest_document(const fs::path& corpus) {
    std::string best;
    if (corpus.empty() || !fs::is_directory(corpus / "docx")) return best;
    for (const auto& e : fs::directory_iterator(corpus / "docx")) {
        if (e.path().extension() != ".docx") continue;
        auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(e.path()));
        auto zip = drel::platform::ZipArchive::open(bytes);
        if (!zip) continue;
        auto idx = zip->find("word/document.xml");
        if (!idx) continue;
        auto text = zip->read_string(*idx);
        if (text && text->size() > best.size()) best = std::move(*text);
    }
    return best;
}

// The document with the content of its w:body repeated up to `target` bytes.
std::string grown(const std::string& doc, size_t target) {
    size_t open = doc.find("<w:body>");
    size_t close = doc.rfind("</w:body>");
    if (open == std::string::npos || close == std::string::npos) return {};
    open += 8;
    // Keep the final section properties once, at the end.
    size_t sect = doc.rfind("<w:sectPr", close);
    size_t body_end = sect != std::string::npos && sect > open ? sect : close;
    const std::string head = doc.substr(0, open);
    const std::string body = doc.substr(open, body_end - open);
    const std::string tail = doc.substr(body_end);
    std::string out = head;
    out.reserve(target + doc.size());
    while (out.size() + body.size() + tail.size() < target) out += body;
    out += tail;
    return out;
}

template <typename F>
double best_cpu_seconds(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t0 = thread_cpu_seconds();
        f();
        best = std::min(best, thread_cpu_seconds() - t0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string doc = largest_document(corpus_dir(argc, argv));
    if (doc.empty()) {
        std::fprintf(stderr, "no corpus document.xml found\n");
    } else {
        const std::string big = grown(doc, 100u << 20);
        const double mb = static_cast<double>(big.size()) / 1e6;
        size_t elements = 0;
        std::string written;
        // Reading alone: each tree is freed outside the timed stretch.
        double read_s = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double t0 = thread_cpu_seconds();
            auto r = read_xml_limited(big);
            read_s = std::min(read_s, thread_cpu_seconds() - t0);
            if (!r) {
                std::fprintf(stderr, "read failed: %s\n", fmt_docx_error(r.error()).c_str());
                return 1;
            }
            elements = r->children.size();
        }
        auto tree = read_xml_limited(big);
        const double write_s = best_cpu_seconds(3, [&] {
            written.clear();
            written.reserve(big.size() + (1u << 20));
            write_xml_element(*tree, written, 0);
        });
        std::printf("document: %.1f MB (%zu root children)\n", mb, elements);
        std::printf("read_xml_limited: %.3f s CPU, %.0f MB/s\n", read_s, mb / read_s);
        std::printf("write_xml_element: %.3f s CPU, %.0f MB/s of input (%.1f MB written)\n", write_s, mb / write_s,
                    static_cast<double>(written.size()) / 1e6);
    }

    // 8,000,000 empty elements: the root and 7,999,999 children.
    std::string flat = "<r>";
    flat.reserve(32'000'010);
    for (size_t i = 1; i < kXmlMaxElements; ++i) flat += "<a/>";
    flat += "</r>";
    const int64_t live0 = heap_live.load();
    heap_peak.store(live0);
    heap_counting.store(true);
    const double t0 = thread_cpu_seconds();
    auto flat_tree = read_xml_limited(flat);
    const double flat_s = thread_cpu_seconds() - t0;
    heap_counting.store(false);
    if (!flat_tree) std::fprintf(stderr, "flat read failed\n");
    std::printf("8,000,000 empty elements (%.1f MB): %.3f s CPU, heap peak %.1f MiB above the input\n",
                static_cast<double>(flat.size()) / 1e6, flat_s,
                static_cast<double>(heap_peak.load() - live0) / (1024.0 * 1024.0));
    return 0;
}
