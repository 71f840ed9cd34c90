// Package metadata speed: a content.hpf of 8 MiB (the largest accepted:
// 1,024 items, long texts with references, and a large manifest passed over)
// read and mapped onto the word document's properties (target < 0.5 s of one
// core). Times are CPU seconds of this thread, best of five.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/metadata/metadata_items.h"

using namespace mirn::hwp_to_word;

int main() {
    std::string hpf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><opf:package xmlns:opf=\"http://www.idpf.org/2007/opf/\" "
                      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><opf:metadata><dc:title>Title</dc:title>";
    std::string text;
    while (text.size() < 4000) text += "\xEA\xB0\x80 &amp; text &#xAC01; ";
    for (int i = 0; i < 1023; ++i)
        hpf += "<opf:meta name=\"Property " + std::to_string(i) + "\" content=\"text\">" + text + "</opf:meta>";
    hpf += "</opf:metadata><opf:manifest>";
    const std::string tail = "</opf:manifest></opf:package>";
    for (int i = 0; hpf.size() + tail.size() + 100 < kMetadataMaxBytes; ++i)
        hpf += "<opf:item id=\"i" + std::to_string(i) + "\" href=\"Contents/section" + std::to_string(i) +
               ".xml\" media-type=\"application/xml\"/>";
    hpf += tail;

    drel::model::HwpDocument hwp;
    hwp.extra_entries.push_back({"Contents/content.hpf", drel::model::Bytes(hpf.begin(), hpf.end())});
    double best = 1e9;
    size_t properties = 0;
    for (int round = 0; round < 5; ++round) {
        mirn::worker::ExportReport report;
        HwpToWordContext ctx(hwp, report);
        ctx.document = tressel::doc::new_word_document();
        const double t = drel::bench::thread_cpu_seconds();
        auto r = convert_metadata_to_word(ctx);
        best = std::min(best, drel::bench::thread_cpu_seconds() - t);
        if (!r) {
            std::fprintf(stderr, "refused: %s\n", r.error().c_str());
            return 1;
        }
        properties = ctx.document.custom_properties.size();
    }
    std::printf("content.hpf %.2f MiB, %zu custom properties: %.3f s (target < 0.5 s)\n",
                static_cast<double>(hpf.size()) / 1048576.0, properties, best);
    return 0;
}
