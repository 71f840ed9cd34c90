// Colour transforms and the style sheet: calls per second of the DrawingML
// transforms, upserting a styles part of 500,000 styles, and based-on chains
// on a 5,000-style sheet.
//   bench_docx_styles
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "docx/color_transforms.h"
#include "docx/styles/style_sheet.h"

using namespace drel::bench;
using namespace tressel::docx;

namespace {

// Calls of one transform per second of thread CPU time over varied colours.
double transforms_per_second(const char* name, uint32_t calls) {
    uint32_t sink = 0;
    const double t0 = thread_cpu_seconds();
    for (uint32_t i = 0; i < calls; ++i) {
        const uint32_t colour = (i * 2654435761u) & 0xFFFFFF;
        sink ^= apply_color_transform(colour, name, 0.25 + (i & 7) * 0.1);
    }
    const double dt = thread_cpu_seconds() - t0;
    if (sink == 0xFFFFFFFF) std::puts("");
    return calls / dt;
}

WordStyle plain_style(std::string id, std::string based_on) {
    WordStyle s;
    s.id = std::move(id);
    s.name = s.id;
    if (!based_on.empty()) s.based_on = std::move(based_on);
    return s;
}

}  // namespace

int main() {
    for (const char* name : {"tint", "shade"})
        std::printf("%-7s %6.2f million calls/s (target 3)\n", name, transforms_per_second(name, 3'000'000) / 1e6);
    for (const char* name : {"lumMod", "lumOff", "satMod"})
        std::printf("%-7s %6.2f million calls/s (target 15)\n", name, transforms_per_second(name, 15'000'000) / 1e6);

    // A styles part of 500,000 styles, upserted one by one; the second time
    // with the room reserved first, as a reader that counts the styles of
    // the parsed part can.
    for (bool reserve : {false, true}) {
        std::vector<WordStyle> styles;
        styles.reserve(500'000);
        for (uint32_t i = 0; i < 500'000; ++i)
            styles.push_back(plain_style("Style" + std::to_string(i), i ? "Style" + std::to_string(i / 2) : ""));
        WordStyleSheet sheet = empty_style_sheet();
        const double t0 = thread_cpu_seconds();
        if (reserve) sheet.reserve(styles.size());
        for (WordStyle& s : styles) upsert_style(sheet, std::move(s));
        const double dt = thread_cpu_seconds() - t0;
        std::printf("upsert  500,000 styles%s: %.3f s (target 1)\n", reserve ? ", reserved" : "", dt);
    }
    {
        WordStyleSheet sheet = empty_style_sheet();
        for (uint32_t i = 0; i < 5'000; ++i)
            upsert_style(sheet, plain_style("Style" + std::to_string(i), i ? "Style" + std::to_string(i / 2) : ""));
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < 5'000; ++i) ids.push_back("Style" + std::to_string((i * 7919) % 5'000));
        size_t total = 0;
        const double t0 = thread_cpu_seconds();
        for (uint32_t i = 0; i < 1'000'000; ++i) total += style_chain(sheet, ids[i % ids.size()]).size();
        const double dt = thread_cpu_seconds() - t0;
        std::printf("style_chain 1,000,000 calls on 5,000 styles: %.3f s (target 1; %zu links)\n", dt, total);
    }
    return 0;
}
