#include "docx/styles/table_styles.h"

#include "docx/styles/overlays.h"

namespace tressel::docx {

std::optional<ResolvedTableStyle> resolve_table_style(const WordStyleSheet& sheet, std::string_view id) {
    const auto chain = style_chain(sheet, id);
    const WordStyle* last = nullptr;
    for (const WordStyle* s : chain)
        if (s->kind == StyleKind::TableStyle) last = s;
    if (!last || last->id != id) return std::nullopt;
    ResolvedTableStyle out;
    for (const WordStyle* s : chain) {
        if (s->kind != StyleKind::TableStyle) continue;
        overlay_para_props(out.para, s->para);
        overlay_char_props(out.run, s->run);
        if (s->table) overlay_table_style_props(out.table, *s->table);
    }
    return out;
}

std::optional<ResolvedTableStyle> effective_table_style(const WordStyleSheet& sheet,
                                                        const std::optional<std::string>& table_style) {
    if (table_style)
        if (auto own = resolve_table_style(sheet, *table_style)) return own;
    if (const WordStyle* def = sheet.last_default_table_style()) return resolve_table_style(sheet, def->id);
    const WordStyle* normal = sheet.find("TableNormal");
    if (normal && normal->kind == StyleKind::TableStyle) return resolve_table_style(sheet, "TableNormal");
    return std::nullopt;
}

}  // namespace tressel::docx
