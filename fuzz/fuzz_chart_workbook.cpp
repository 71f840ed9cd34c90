// Embedded chart workbooks from arbitrary bytes: the package opened under
// its limits, every XML part read as a worksheet, and the sheet test of the
// external-data reader against a fixed spec.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "docx/read/chart/external_data.h"
#include "docx/read/chart/workbook_cells.h"

using namespace tressel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (auto parts = docx::open_embedded_workbook(bytes)) {
        for (const auto& [name, text] : *parts)
            if (name.ends_with(".xml")) (void)docx::read_sheet_cells(*parts, name);
    }
    static const doc::ChartSpec spec = [] {
        doc::ChartSpec s;
        s.categories = {"Q1", "Q2"};
        s.series = {{"North", {7.0, 8.5}}};
        return s;
    }();
    (void)docx::chart_sheet_matches(bytes, spec, "Sheet1");
    (void)docx::chart_sheet_matches(bytes, spec, "ChartData");
    return 0;
}
