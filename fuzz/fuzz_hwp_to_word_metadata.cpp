// The package metadata of an HWPX document on arbitrary bytes: the reading
// stays within its limits and is all or nothing, and whatever maps onto the
// word document's properties writes as DOCX. The first byte chooses whether
// the bytes are read bare or inside a package envelope (so the fuzzer starts
// from well-formed markup more often).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "docx/write/docx_writer.h"
#include "model/document.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/metadata/metadata_items.h"

using namespace mirn::hwp_to_word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        text = "<opf:package xmlns:opf=\"http://www.idpf.org/2007/opf/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
               "<opf:metadata>" + text + "</opf:metadata></opf:package>";
    auto items = read_metadata_text(text);
    if (items) {
        if (items->size() > kMetadataMaxItems) std::abort();
        for (const MetadataItem& i : *items)
            if (i.name.empty() || i.name.size() > kMetadataMaxName || i.text.size() > kMetadataMaxText) std::abort();
    }

    drel::model::HwpDocument hwp;
    hwp.extra_entries.push_back({"Contents/content.hpf", drel::model::Bytes(text.begin(), text.end())});
    mirn::worker::ExportReport report;
    HwpToWordContext ctx(hwp, report);
    ctx.document = tressel::doc::new_word_document();
    const auto before = ctx.document.core;
    auto mapped = convert_metadata_to_word(ctx);
    if (!items && mapped) std::abort();
    if (!mapped) {
        if (!(ctx.document.core == before) || !ctx.document.custom_properties.empty() || !report.items.empty())
            std::abort();
        return 0;
    }
    if (report.items.size() != items->size()) std::abort();
    if (!tressel::docx::write_docx(ctx.document)) std::abort();
    return 0;
}
