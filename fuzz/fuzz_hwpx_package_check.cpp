// The HWPX package check on arbitrary archive bytes: the bytes as they are,
// and the bytes cut into the parts of a package built around them (so the
// part scans run without the fuzzer having to discover the ZIP format),
// against a small document with sections, master pages, BinData and chart
// contents.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip_writer.h"
#include "serializer/hwpx/package.h"

using namespace drel;

namespace {

const model::HwpDocument& document() {
    static const model::HwpDocument doc = [] {
        model::HwpDocument d;
        d.sections.resize(2);
        d.sections[1].section_def.master_pages.resize(1);
        d.bin_data_contents = {model::BinDataContent::in_memory(1, {1}, "png"),
                               model::BinDataContent::in_memory(60002, {2}, "ooxml_chart")};
        return d;
    }();
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const model::HwpDocument& doc = document();
    (void)serializer::hwpx::check_hwpx_package(std::span(data, size), doc);

    // Parts separated by a 0xFF byte, in this order; the first byte picks
    // how mimetype is stored.
    static const char* kNames[] = {"mimetype",           "Contents/content.hpf",   "META-INF/container.rdf",
                                   "Contents/section0.xml", "Contents/section1.xml", "Contents/masterpage0.xml",
                                   "BinData/image1.png", "Chart/chart2.xml"};
    if (size == 0) return 0;
    const bool stored = data[0] & 1;
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::ZipWriter zip(1);
    size_t pos = 0;
    for (const char* name : kNames) {
        const size_t end = std::min(in.find('\xFF', pos), in.size());
        const std::string_view part = pos <= in.size() ? in.substr(pos, end - pos) : std::string_view();
        const bool first = std::string_view(name) == "mimetype";
        zip.add(name, part, first && stored ? platform::ZipMethod::Stored : platform::ZipMethod::Deflated);
        pos = end + 1;
    }
    if (auto bytes = zip.finish()) (void)serializer::hwpx::check_hwpx_package(*bytes, doc);
    return 0;
}
