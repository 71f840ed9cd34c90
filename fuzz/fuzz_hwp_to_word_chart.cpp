// A chart carried into the word document over an arbitrary package: the
// bytes are split at "\n--\n" into the chart part, its relationships part and
// further parts named after the relationships they may be reached by. The
// walk stays within its limits, every manifest line it writes reads back,
// and a failure leaves no item of its own; the small readers run on the
// pieces directly as well.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docx/embedded_parts.h"
#include "worker/hwp_to_word/aux_chart_resolver.h"
#include "worker/hwp_to_word/charts/charts.h"

using namespace mirn::hwp_to_word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t cut = input.find("\n--\n", start);
        pieces.push_back(input.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos || pieces.size() == 8) break;
        start = cut + 4;
    }
    static const char* const kNames[] = {"Chart/chart1.xml",      "Chart/_rels/chart1.xml.rels", "Chart/style1.xml",
                                         "Chart/_rels/style1.xml.rels", "Resources/a/b.png",  "Chart/Resources/F/x.bin",
                                         "Chart/Resources/F/[Content_Types].xml", "Chart/drawing1.xml"};
    std::map<std::string, drel::model::Bytes> parts;
    for (size_t i = 0; i < pieces.size(); ++i) parts[kNames[i]] = drel::model::Bytes(pieces[i].begin(), pieces[i].end());

    for (const auto& [name, bytes] : parts) {
        (void)scan_chart_xml_refs(bytes);
        if (auto rels = parse_chart_part_rels(bytes)) {
            if (rels->size() > kChartRelationshipLimit) std::abort();
            for (const auto& r : *rels) {
                if (r.id.empty() || r.type.empty() || r.target.empty()) std::abort();
                if (auto p = resolve_chart_part_target(name, r.target); p && (p->empty() || p->front() == '/'))
                    std::abort();
            }
        }
    }

    drel::model::HwpDocument hwp;
    mirn::worker::ExportReport report;
    HwpToWordContext ctx(hwp, report);
    ctx.document = tressel::doc::new_word_document();
    drel::model::CommonObjAttr common;
    common.width = 10000;
    common.height = 5000;
    auto resolver = std::make_shared<AuxChartResolver>(parts);
    auto r = convert_native_chart_to_word(ctx, common, {}, parts["Chart/chart1.xml"], ChartSource{resolver, "Chart/chart1.xml"});
    if (r) {
        if (report.items.empty() || report.items.back().reasonCode != "PRESERVED_NATIVE_CHART") std::abort();
        const auto it = ctx.document.side_data.find("tressel:embedded.parts");
        if (it == ctx.document.side_data.end()) std::abort();
        const std::string manifest(it->second->begin(), it->second->end());
        const auto parsed = tressel::docx::parse_embedded_parts_manifest(manifest);
        // Every part line names a part that is there.
        for (const auto& [name, entry] : parsed)
            if (!ctx.document.side_data.contains(name)) std::abort();
        if (ctx.document.side_data.size() > kChartCopiedPartLimit + 3) std::abort();
    } else {
        for (const auto& item : report.items)
            if (item.reasonCode != "INVALID_CHART_PART_PATH") std::abort();
    }
    return 0;
}
