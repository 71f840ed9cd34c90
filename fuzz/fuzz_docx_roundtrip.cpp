// The DOCX reader and writer together on arbitrary bytes: whatever the
// reader accepts the writer writes, every XML part of the package is well
// formed, the package reads back, and writing what was read back gives the
// bytes of the first write again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "docx/package.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "platform/xml_wellformed.h"

using namespace tressel;

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    docx::ReadReport report;
    const auto first = docx::read_docx_with_report(std::span<const uint8_t>(data, size), report);
    if (!first) return 0;
    const auto written = docx::write_docx_with_report(*first);
    check(written.has_value());
    for (const auto& w : written->report.warnings()) check(w.starts_with("docx: "));
    const auto parts = docx::open_package(written->bytes);
    check(parts.has_value());
    for (const auto& [name, bytes] : *parts)
        if (name.ends_with(".xml") || name.ends_with(".rels"))
            check(drel::platform::xml_check_well_formed(
                      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                      .has_value());
    const auto second = docx::read_docx(written->bytes);
    check(second.has_value());
    const auto again = docx::write_docx(*second);
    check(again.has_value() && *again == written->bytes);
    return 0;
}
