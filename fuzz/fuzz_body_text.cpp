// One BodyText section stream on arbitrary input: paragraphs, controls,
// drawing objects and memo expansion, then the walks and the numbering that
// run over a loaded section.
#include <cstdio>

#include "model/model.h"
#include "model/walk.h"
#include "parser/auto_number.h"
#include "parser/body_text.h"
#include "parser/memo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stderr) != nullptr; }();
    (void)quiet;
    std::vector<uint8_t> stream(data, data + size);
    drel::model::HwpDocument doc;
    doc.sections.push_back(drel::parser::load_section(std::move(stream), 0));
    drel::parser::assign_auto_numbers(doc);
    size_t chars = 0;
    drel::model::for_each_document_paragraph(doc, [&](drel::model::HwpParagraph& p) {
        chars += p.text.size();
        (void)p.control_char_positions();
    });
    (void)drel::parser::parse_memo_list(std::span<const drel::model::RawRecord>(doc.sections[0].tail_records));
    volatile size_t sink = chars;
    (void)sink;
    return 0;
}
