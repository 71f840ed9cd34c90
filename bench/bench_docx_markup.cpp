// The namespace-resolved tree: reading speed on a part of about 50 MB made by
// repeating the content of the largest diagram or chart part of the corpus;
// and the settings merge on a kept settings part of about 1 MB.
//   bench_docx_markup [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "docx/package.h"
#include "docx/write/settings_merge.h"
#include "docx/xml_patch.h"

using namespace drel::bench;
using namespace tressel::docx;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path corpus = corpus_dir(argc, argv);
    std::string best;
    // Without a usable corpus folder best stays empty, and the check after the first parse turns
    // that into the error exit.
    if (!corpus.empty() && fs::is_directory(corpus / "docx"))
        for (const auto& e : fs::directory_iterator(corpus / "docx")) {
            if (e.path().extension() != ".docx") continue;
            auto parts = open_package(read_file(e.path()));
            if (!parts) continue;
            // The bytes are copied into best because the part map goes away at the end of this
            // file's turn. The comparison is strict, so the first of two equally large parts is
            // kept.
            for (const auto& [name, body] : *parts)
                if ((name.starts_with("word/diagrams/") || name.starts_with("word/charts/")) && name.ends_with(".xml") &&
                    body->size() > best.size())
                    best.assign(body->begin(), body->end());
        }
    auto tree = read_xml_ns_tree(best);
    // The root alone counts as one node. At least one node below it is needed, or there would be
    // nothing to repeat.
    if (!tree || tree->size() < 2) {
        std::fprintf(stderr, "no corpus diagram or chart part found\n");
        return 1;
    }
    // The root's content repeated inside one root.
    const XmlNsElement& root = (*tree)[0];
    // The offsets are byte positions in best. They cut it into the root's start with what precedes
    // it, the root's content, and the root's end tag with what follows.
    const std::string head = best.substr(0, root.content_start);
    const std::string body = best.substr(root.content_start, root.content_end - root.content_start);
    const std::string tail = best.substr(root.content_end);
    std::string big = head;
    size_t copies = 0;
    // The root is shared, so a copy adds one node fewer than the whole tree has. With 1,001 nodes,
    // k copies give k * 1,000 + 1 nodes, and the strict comparison keeps that sum within
    // kXmlNsMaxNodes. The size limit is tested before a copy is added, so big stays below 50 MB
    // until the tail is appended.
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
        // The clock is read before the tree goes out of scope, so freeing it is not timed.
        best_s = std::min(best_s, thread_cpu_seconds() - t0);
        // A failed read shows up as 0 nodes in the printed line.
        nodes = t ? t->size() : 0;
    }
    std::printf("read_xml_ns_tree: %.1f MB, %zu nodes, %.1f MB/s   [target >= 50]\n", big.size() / 1e6, nodes,
                big.size() / 1e6 / best_s);
    // A settings part of about 1 MB: many unmodelled children and a compat element.
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    std::string kept = "<?xml version=\"1.0\"?>\n<w:settings xmlns:w=\"" + w + "\"><w:zoom w:percent=\"90\"/>";
    kept += "<w:proofState w:spelling=\"clean\"/><w:defaultTabStop w:val=\"720\"/><w:compat><w:spaceForUL/>"
            "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
            "w:val=\"14\"/></w:compat><w:rsids>";
    while (kept.size() < 1'000'000) kept += "<w:rsid w:val=\"00A1B2C3\"/>";
    kept += "</w:rsids></w:settings>";
    // The three settings present on both sides differ in value: zoom 100 against 90, tab stop 800
    // against 720, compatibility mode 15 against 14. The kept part also has children that are
    // absent here, such as the long rsids list.
    const std::string generated = "<w:settings xmlns:w=\"" + w + "\"><w:zoom w:percent=\"100\"/>"
                                  "<w:defaultTabStop w:val=\"800\"/><w:compat><w:compatSetting "
                                  "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
                                  "w:val=\"15\"/></w:compat></w:settings>";
    double merge_s = 1e9;
    size_t merged_size = 0;
    for (int i = 0; i < 5; ++i) {
        const double t0 = thread_cpu_seconds();
        auto merged = merge_settings(kept, generated);
        merge_s = std::min(merge_s, thread_cpu_seconds() - t0);
        // A result of 0 bytes in the output means that the merge failed.
        merged_size = merged ? merged->size() : 0;
    }
    std::printf("merge_settings: %.2f MB kept part, %.1f ms (result %zu bytes)   [target < 20 ms]\n", kept.size() / 1e6,
                merge_s * 1e3, merged_size);
    return 0;
}
