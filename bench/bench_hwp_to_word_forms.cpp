// Combo boxes filled from the document's default script: 1,000 combo boxes
// of one conversion over a script of 4 MiB (UTF-16, each form with its
// InsertString lines among filler), target < 1 s of one core in all. The
// script is read once per conversion. Times are CPU seconds of this thread,
// best of three.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/inflate.h"
#include "base/utf.h"
#include "bench_support.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/forms/form_properties.h"

using namespace mirn::hwp_to_word;

int main() {
    std::string script;
    for (int i = 0; i < 1000; ++i)
        for (int k = 0; k < 5; ++k)
            script += "Combo" + std::to_string(i) + ".InsertString(\"Item " + std::to_string(k) + " \\uAC00\", " +
                      std::to_string(k == 4 ? -1 : 4 - k) + ");\r\n";
    const std::string filler = "    // 양식 개체의 기본 동작을 정하는 스크립트입니다.\r\n";
    const size_t filler_units = drel::base::utf8_to_utf16le(filler).size();
    size_t units_so_far = drel::base::utf8_to_utf16le(script).size();
    while (units_so_far + filler_units <= kFormScriptLimit) {
        script += filler;
        units_so_far += filler_units;
    }
    const auto units = drel::base::utf8_to_utf16le(script);

    drel::model::HwpDocument hwp;
    hwp.extra_entries.push_back({"Scripts/DefaultJScript", drel::base::deflate(units, drel::base::InflateFormat::Raw)});
    std::vector<drel::model::FormObject> forms(1000);
    for (int i = 0; i < 1000; ++i) {
        forms[i].form_type = drel::model::FormType::ComboBox;
        forms[i].name = "Combo" + std::to_string(i);
        forms[i].text = "Item 2 \uAC00";
        forms[i].width = 8000;
        forms[i].height = 2000;
    }
    double best = 1e9;
    size_t items = 0;
    for (int round = 0; round < 3; ++round) {
        mirn::worker::ExportReport report;
        HwpToWordContext ctx(hwp, report);
        ctx.document = tressel::doc::new_word_document();
        const double t = drel::bench::thread_cpu_seconds();
        for (const auto& f : forms) {
            auto r = convert_form_to_word(ctx, f);
            if (!r || !*r) {
                std::fprintf(stderr, "refused: %s\n", r ? "nothing" : r.error().c_str());
                return 1;
            }
        }
        best = std::min(best, drel::bench::thread_cpu_seconds() - t);
        items = report.items.size();
    }
    std::printf("1000 combo boxes over a %.2f MiB script (%zu report items): %.3f s (target < 1 s)\n",
                static_cast<double>(units.size()) / 1048576.0, items, best);
    return 0;
}
