// diag: where paragraph numbers and bullets come from.
#include "base/utf.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/dump_text.h"
#include "cli/load.h"
#include "cli/reports.h"

namespace drel::cli {

// Prints the tables first (numberings, bullets, head type counts, each section's outline
// numbering), then the paragraphs that use them, so the ids in the last part can be looked up in
// the earlier ones.
void write_diag(dump::Out& o, const model::HwpDocument& doc) {
    const model::DocInfo& info = doc.doc_info;
    o.line("=== DocInfo 요약 ===");
    o.line("  Numbering: {}개", info.numberings.size());
    for (size_t i = 0; i < info.numberings.size(); ++i) {
        const auto& n = info.numberings[i];
        std::string formats;
        for (size_t level = 0; level < n.level_formats.size(); ++level) {
            // Levels without a format are left out, but the others keep their one-based number:
            // index 2 prints as L3 even if L2 is missing.
            if (n.level_formats[level].empty()) continue;
            if (!formats.empty()) formats += ", ";
            formats += fmt::format("L{}={}", level + 1, dump::q(n.level_formats[level]));
        }
        o.line("    [{}] start={}, formats: {}", i, n.start_number, formats);
    }
    o.line("  Bullet: {}개", info.bullets.size());
    for (size_t i = 0; i < info.bullets.size(); ++i) {
        std::string c;
        base::append_utf8(c, info.bullets[i].bullet_char);
        o.line("    [{}] char='{}' (U+{:04X})", i, c, uint32_t(info.bullets[i].bullet_char));
    }
    // The slot is the numeric head type, so the labels printed below must follow the enumeration's
    // order. Values of 4 or more are not counted.
    uint32_t counts[4] = {0, 0, 0, 0};
    for (const auto& ps : info.para_shapes)
        if (size_t(ps.head_type) < 4) ++counts[size_t(ps.head_type)];
    o.line("");
    o.line("=== ParaShape head_type 분포 ===");
    o.line("  None: {}개, Outline: {}개, Number: {}개, Bullet: {}개", counts[0], counts[1], counts[2], counts[3]);
    o.line("");
    o.line("=== SectionDef 개요번호 ===");
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        const auto& sd = doc.sections[i].section_def;
        // The id is one-based with 0 for none, while the list above prints zero-based indices: id
        // 1 points to Numbering[0].
        const uint16_t id = sd.outline_numbering_id;
        std::string target = id != 0 ? fmt::format(" → Numbering[{}]", id - 1) : std::string(" (없음)");
        o.line("  구역{}: outline_numbering_id={}{}, flags={:#010x}", i, id, target, sd.attr);
    }
    o.line("");
    o.line("=== 비None head_type 문단 ===");
    for (size_t s = 0; s < doc.sections.size(); ++s) {
        const auto& paras = doc.sections[s].paragraphs;
        for (size_t p = 0; p < paras.size(); ++p) {
            const auto& para = paras[p];
            // A paragraph whose shape id lies past the table has no head type to look up and is
            // skipped.
            if (para.para_shape_id >= info.para_shapes.size()) continue;
            const auto& ps = info.para_shapes[para.para_shape_id];
            if (ps.head_type == model::HeadType::None) continue;
            // Up to 40 characters are shown whole; 41 become the first 40 plus "...", with the
            // dots inside the quotes.
            std::string shown = base::char_count(para.text) <= 40 ? para.text : dump::first_chars(para.text, 40) + "...";
            o.line("  구역{}:문단{} head={} level={} num_id={} text={}", s, p, dump::name(ps.head_type), ps.level,
                   ps.num_id, dump::q(shown));
        }
    }
}

int cmd_diag(Args args) {
    if (args.empty()) {
        err("오류: HWP 파일 경로를 지정해주세요.\n사용법: drel diag <파일.hwp>\n");
        return kUsageError;
    }
    auto core = read_and_load(args[0]);
    if (!core) return 1;
    dump::Out o;
    write_diag(o, core->document);
    return 0;
}

}  // namespace drel::cli
