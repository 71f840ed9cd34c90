// The HWPX reader on arbitrary input: the bytes as a package, and the bytes
// cut into the parts of a package built around them (so the XML readers get
// to run without the fuzzer having to discover the ZIP format). What reads
// is written again as HWPX: the package must pass its check and read back,
// and the document read back is compared with the one written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/warnings.h"
#include "parser/hwpx/chart_aux.h"
#include "parser/hwpx/content.h"
#include "parser/hwpx/header.h"
#include "parser/hwpx/master_page.h"
#include "parser/hwpx/mod.h"
#include "platform/zip_writer.h"
#include "serializer/hwpx/package.h"
#include "serializer/hwpx/roundtrip_compare.h"

#include <cstdio>
#include <cstdlib>

using namespace drel;

namespace {

// Writes a document that was read, and stops the run when the package does
// not pass its check or does not read back.
void write_and_check(const model::HwpDocument& doc) {
    auto written = serializer::hwpx::serialize_hwpx(doc);
    if (!written) return;  // a refused document is an answer, not a fault
    const auto problems = serializer::hwpx::check_hwpx_package(written->bytes, doc);
    if (!problems.empty()) {
        for (const auto& p : problems) std::fprintf(stderr, "package check: %s\n", p.c_str());
        std::abort();
    }
    auto back = hwpx::parse_hwpx(written->bytes);
    if (!back) {
        std::fprintf(stderr, "written package does not read back\n");
        std::abort();
    }
    std::string texts;
    for (const auto& d : serializer::hwpx::compare_roundtrip_documents(doc, *back))
        serializer::hwpx::fmt_ir_difference(d, texts);
    (void)serializer::hwpx::diff_line_segments(*back, doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::ScopedWarningCapture quiet;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (auto doc = hwpx::parse_hwpx(std::span(data, size))) write_and_check(*doc);

    // Parts separated by a 0xFF byte, in this order.
    static const char* kNames[] = {"Contents/content.hpf",      "Contents/header.xml",
                                   "Contents/section0.xml",     "Contents/masterpage0.xml",
                                   "Chart/_rels/chart1.xml.rels", "Chart/Resources/chart1/_rels/.rels",
                                   "Chart/Resources/chart1/[Content_Types].xml", "BinData/image1.png"};
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (parts.size() < std::size(kNames)) {
        size_t cut = in.find('\xff', pos);
        parts.push_back(in.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos));
        if (cut == std::string_view::npos) break;
        pos = cut + 1;
    }
    (void)hwpx::read_content_hpf(parts[0]);
    if (parts.size() > 1) {
        (void)hwpx::read_header_xml(parts[1]);
        (void)hwpx::read_head_version(parts[1]);
    }
    if (parts.size() > 3) {
        (void)hwpx::read_master_page_xml(parts[3]);
        (void)hwpx::section_master_page_refs(parts[2]);
        (void)hwpx::section_master_page_count(parts[2]);
    }
    platform::ZipWriter w;
    w.add("Chart/chart1.xml", "<c/>", platform::ZipMethod::Stored);
    for (size_t i = 0; i < parts.size(); ++i) w.add(kNames[i], parts[i], platform::ZipMethod::Stored);
    auto zip = w.finish();
    if (zip) {
        hwpx::HwpxReadOptions options;
        options.inflate_budget = 1 << 20;
        auto doc = hwpx::parse_hwpx(*zip, options);
        if (doc) {
            for (const auto& item : doc->bin_data_contents) (void)item.bin_data_bytes_limited(1 << 16);
            write_and_check(*doc);
        }
    }
    std::vector<model::DocumentExtraEntry> kept;
    for (size_t i = 4; i < parts.size(); ++i)
        kept.push_back({kNames[i], model::Bytes(parts[i].begin(), parts[i].end())});
    (void)hwpx::validate_chart_relationships(kept, {1});
    (void)hwpx::chart_aux_content_types(kept);
    return 0;
}
