// The namespace-resolved tree: reading speed on a part of about 50 MB made by
// repeating the content of the largest diagram or chart part of the corpus.
//   bench_docx_markup [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "docx/package.h"
#include "docx/xml_patch.h"

using namespace drel::bench;
using namespace tressel::docx;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path corpus = corpus_dir(argc, argv);
    std::string best;
    if (!corpus.empty() && fs::is_directory(corpus / "docx"))
        for (const auto& e : fs::directory_iterator(corpus / "docx")) {
            if (e.path().extension() != ".docx") continue;
            auto parts = open_package(read_file(e.path()));
            if (!parts) continue;
            for (const auto& [name, body] : *parts)
                if ((name.starts_with("word/diagrams/") || name.starts_with("word/charts/")) && name.ends_with(".xml") &&
                    body->size() > best.size())
                    best.assign(body->begin(), body->end());
        }
    auto tree = read_xml_ns_tree(best);
    if (!tree || tree->size() < 2) {
        std::fprintf(stderr, "no corpus diagram or chart part found\n");
        return 1;
    }
    // The root's content repeated inside one root.
    const XmlNsElement& root = (*tree)[0];
    const std::string head = best.substr(0, root.content_start);
    const std::string body = best.substr(root.content_start, root.content_end - root.content_start);
    const std::string tail = best.substr(root.content_end);
    std::string big = head;
    size_t copies = 0;
    while (big.size() + body.size() < 50'000'000 && (copies + 1) * (tree->size() - 1) < kXmlNsMaxNodes) {
        big += body;
        ++copies;
    }
    big += tail;
    double best_s = 1e9;
    size_t nodes = 0;
    for (int i = 0; i < 5; ++i) {
        const double t0 = thread_cpu_seconds();
        auto t = read_xml_ns_tree(big);
        best_s = std::min(best_s, thread_cpu_seconds() - t0);
        nodes = t ? t->size() : 0;
    }
    std::printf("read_xml_ns_tree: %.1f MB, %zu nodes, %.1f MB/s   [target >= 50]\n", big.size() / 1e6, nodes,
                big.size() / 1e6 / best_s);
    return 0;
}
