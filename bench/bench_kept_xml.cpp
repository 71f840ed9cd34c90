// Kept XML of the DOCX to HWP conversion: the check and the canonical form
// over a chart part of about 7 MB within the event limit (series of points
// with long attribute values and texts, references, relationship ids and
// whitespace), in MB/s. Target: the canonical form at 50 MB/s or more.
#include <chrono>
#include <cstdio>
#include <string>

#include "worker/word_to_hwp/native_xml.h"

using namespace mirn::word_to_hwp;

int main() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart>"
        "<c:plotArea><c:barChart><c:barDir val=\"col\"/>";
    for (int s = 0; xml.size() < 7'000'000; ++s) {
        xml += "<c:ser><c:idx val=\"" + std::to_string(s) + "\"/><c:spPr><a:solidFill><a:srgbClr val=\"4472C4\"/>"
               "</a:solidFill></c:spPr><c:val><c:numRef><c:f>Sheet1!$B$2:$B$101</c:f><c:numCache>"
               "<c:formatCode>General</c:formatCode><c:ptCount val=\"100\"/>\n";
        for (int i = 0; i < 100; ++i)
            xml += "  <c:pt idx=\"" + std::to_string(i) + "\" a:note=\"" + std::string(180, 'n') +
                   " &amp; more\"><c:v>" + std::to_string(i * 1.25) + std::string(200, ' ') + "</c:v></c:pt>\n";
        xml += "</c:numCache></c:numRef></c:val></c:ser>";
    }
    xml += "</c:barChart></c:plotArea></c:chart><c:externalData r:id=\"rId1\"/></c:chartSpace>";
    const double mb = static_cast<double>(xml.size()) / 1e6;

    auto time = [&](const char* name, auto&& run) {
        constexpr int kRounds = 5;
        size_t sink = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) sink += run();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
        std::printf("%-26s %7.2f MB  %8.1f ms  %7.1f MB/s  (%zu)\n", name, mb, s * 1e3, mb / s, sink / kRounds);
    };
    time("check_chart_xml", [&] {
        auto r = check_chart_xml(xml, true);
        if (!r) std::printf("check failed: %s\n", r.error().c_str());
        return r ? r->size() : size_t{0};
    });
    time("canonicalize_native_xml", [&] {
        auto r = canonicalize_native_xml(xml);
        return r ? r->size() : size_t{0};
    });
}
