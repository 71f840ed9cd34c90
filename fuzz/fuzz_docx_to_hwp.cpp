// DOCX bytes through the DOCX reader, the conversion to the HWP document
// model, the HWPX writer and our reader: a conversion either fails with
// exactly one blocked item, the last of the report, or gives a document
// that the writer writes and the reader reopens with the same sections.
// Each input runs twice: with the library's mappers, and with the
// document-level mappers letting everything through, so that the body
// mappers see every input that reads.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "docx/read/reader.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "worker/word_to_hwp/driver.h"

using namespace mirn::word_to_hwp;

static void check(bool ok) {
    if (!ok) std::abort();
}

static WordToHwpMappers body_mappers() {
    WordToHwpMappers m = default_word_to_hwp_mappers();
    m.apply_export_markers = [](const tressel::doc::WordDocument&, mirn::worker::ExportReport&) -> Status { return {}; };
    m.convert_metadata_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_embedded_fonts_to_hwp = [](WordToHwpContext&) -> Status { return {}; };
    m.convert_settings_to_hwp = [](WordToHwpContext& ctx) -> Status {
        for (const auto& entry : ctx.word.side_data) ctx.handled_names.insert(entry.first);
        return {};
    };
    return m;
}

static void run(const tressel::doc::WordDocument& word, const WordToHwpMappers& mappers) {
    mirn::worker::ExportReport report;
    const auto converted = convert_word_to_hwp(word, report, mappers);
    size_t blocked = 0;
    for (const auto& item : report.items) blocked += item.disposition == "blocked";
    if (!converted) {
        check(blocked == 1 && report.items.back().disposition == "blocked");
        const std::string& reason = report.items.back().reasonCode;
        check(converted.error() == reason || converted.error() == std::string(kMapperGapPrefix) + reason);
        return;
    }
    check(blocked == 0);
    const auto written = drel::serializer::hwpx::serialize_hwpx(*converted);
    check(written.has_value());
    const auto reopened = drel::parser::parse_document(written->bytes);
    check(reopened.has_value());
    check(reopened->sections.size() == converted->sections.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto word = tressel::docx::read_docx(std::span<const uint8_t>(data, size));
    if (!word) return 0;
    run(*word, default_word_to_hwp_mappers());
    static const WordToHwpMappers body = body_mappers();
    run(*word, body);
    return 0;
}
