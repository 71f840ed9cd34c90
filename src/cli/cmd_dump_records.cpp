// dump-records: the raw record stream of the first body-text section.
#include "base/byte_cursor.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/record_dump.h"
#include "parser/cfb_reader.h"
#include "parser/record.h"

namespace drel::cli {

int cmd_dump_records(Args args) {
    if (args.empty()) {
        err("사용법: drel dump-records <파일.hwp>\n");
        return kUsageError;
    }
    auto bytes = read_whole_file(path_from_arg(args[0]));
    if (!bytes) {
        errln("오류: {}", bytes.error());
        return 1;
    }
    auto cfb = parser::open_cfb(*bytes);
    if (!cfb) {
        errln("오류: {}", model::debug_string(cfb.error()));
        return 1;
    }
    // The compressed flag is bit 0 of the properties at offset 36 of the
    // FileHeader; a missing or short header reads as uncompressed.
    bool compressed = false;
    if (auto header = cfb->read("FileHeader"); header && header->size() >= 40)
        compressed = ((*header)[36] & 1) != 0;

    auto section = parser::read_section_stream(*cfb, 0, compressed);
    if (!section) {
        errln("오류: {}", model::debug_string(section.error()));
        return 1;
    }
    auto records = parser::read_records(*section);
    if (!records) {
        errln("오류: {}", model::debug_string(records.error()));
        return 1;
    }
    for (size_t i = 0; i < records->size(); ++i) {
        const auto& r = (*records)[i];
        out(record_line(i, r.tag_id, r.level, r.data.size()));
        if (record_is_hex_dumped(r.tag_id) && !r.data.empty()) out(record_hex_lines(r.level, r.data));
    }
    return 0;
}

}  // namespace drel::cli
