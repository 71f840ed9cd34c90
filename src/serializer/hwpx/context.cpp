#include "serializer/hwpx/context.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "renderer/pagination/control_position.h"
#include "renderer/style_resolver.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

HwpxWriteContext::HwpxWriteContext() = default;
HwpxWriteContext::~HwpxWriteContext() = default;
HwpxWriteContext::HwpxWriteContext(HwpxWriteContext&&) noexcept = default;
HwpxWriteContext& HwpxWriteContext::operator=(HwpxWriteContext&&) noexcept = default;

namespace {

template <typename Set, typename Id>
Id checked(const Set& defined, Set& used, Id id) {
    if (!defined.contains(id)) id = 0;
    used.insert(id);
    return id;
}

template <typename Id>
void fill_ids(std::unordered_set<Id>& set, size_t first, size_t last_inclusive_plus_one) {
    for (size_t i = first; i < last_inclusive_plus_one; ++i) set.insert(static_cast<Id>(i));
}

// Charts are held as BinData items numbered from 60001.
constexpr uint32_t kChartBase = 60000;

bool is_chart_content(const model::BinDataContent& c) {
    return c.extension == "ooxml_chart" && c.bin_data_id > kChartBase;
}

// List debug form of ids: "[3, 7]" (ascending, so messages are stable).
template <typename Set>
std::string id_list(const Set& used, const Set& defined) {
    std::vector<uint64_t> missing;
    for (auto id : used)
        if (!defined.contains(id)) missing.push_back(id);
    std::sort(missing.begin(), missing.end());
    if (missing.empty()) return {};
    return fmt::format("[{}]", fmt::join(missing, ", "));
}

}  // namespace

uint32_t HwpxWriteContext::ref_char_pr(uint32_t id) { return checked(defined_char_pr_ids, used_char_pr_ids, id); }
uint16_t HwpxWriteContext::ref_para_pr(uint16_t id) { return checked(defined_para_pr_ids, used_para_pr_ids, id); }
uint16_t HwpxWriteContext::ref_border_fill(uint16_t id) {
    return checked(defined_border_fill_ids, used_border_fill_ids, id);
}
uint16_t HwpxWriteContext::ref_tab_pr(uint16_t id) { return checked(defined_tab_pr_ids, used_tab_pr_ids, id); }
uint16_t HwpxWriteContext::ref_numbering(uint16_t id) {
    return checked(defined_numbering_ids, used_numbering_ids, id);
}
uint16_t HwpxWriteContext::ref_style(uint16_t id) { return checked(defined_style_ids, used_style_ids, id); }

std::string media_type_for_extension(std::string_view extension) {
    std::string e;
    for (char c : extension) e += base::ascii_lower(c);
    if (e == "png") return "image/png";
    if (e == "jpg" || e == "jpeg") return "image/jpeg";
    if (e == "gif") return "image/gif";
    if (e == "bmp") return "image/bmp";
    if (e == "tif" || e == "tiff") return "image/tiff";
    if (e == "svg") return "image/svg+xml";
    return "application/octet-stream";
}

void mark_ole_storage(BinItem& item) {
    item.ole_storage = true;
    item.media_type = "application/ole";
}

std::string clean_entry_extension(std::string_view extension) {
    std::string out;
    for (char c : extension)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') out += c;
    return out;
}

HwpxWriteContext build_write_context(const model::HwpDocument& doc) {
    HwpxWriteContext ctx;
    ctx.dpi = 96.0;
    ctx.resolved_styles = std::make_unique<text::ResolvedStyleSet>(text::resolve_styles(doc.doc_info, ctx.dpi));

    const auto& info = doc.doc_info;
    // Lists longer than their id type can name define the ids that fit.
    auto cap16 = [](size_t n) { return std::min<size_t>(n, 65536); };
    fill_ids(ctx.defined_char_pr_ids, 0, info.char_shapes.size());
    fill_ids(ctx.defined_para_pr_ids, 0, cap16(info.para_shapes.size()));
    fill_ids(ctx.defined_border_fill_ids, 0, cap16(info.border_fills.size() + 1));
    fill_ids(ctx.defined_tab_pr_ids, 0, cap16(info.tab_defs.size()));
    // Numberings are written with ids from 1; 0 (no numbering) is accepted too.
    fill_ids(ctx.defined_numbering_ids, 0, cap16(info.numberings.size() + 1));
    fill_ids(ctx.defined_style_ids, 0, cap16(std::max<size_t>(info.styles.size(), 1)));

    size_t position = 0;
    for (const auto& content : doc.bin_data_contents) {
        ++position;
        BinItem item;
        item.bin_data_id = content.bin_data_id;
        item.embedded = true;
        if (is_chart_content(content)) {
            const uint32_t k = content.bin_data_id - kChartBase;
            item.id = fmt::format("chart{}", k);
            item.href = fmt::format("Chart/chart{}.xml", k);
            item.media_type = "application/xml";
        } else {
            if (position <= 65535) ctx.bin_aliases[static_cast<uint16_t>(position)] = content.bin_data_id;
            item.id = fmt::format("image{}", content.bin_data_id);
            item.href = fmt::format("BinData/{}.{}", item.id, clean_entry_extension(content.extension));
            item.media_type = media_type_for_extension(content.extension);
            const auto entry = std::find_if(info.bin_data_list.begin(), info.bin_data_list.end(),
                                            [&](const model::BinDataEntry& e) {
                                                return e.data_type != model::BinDataType::Link &&
                                                       e.id == content.bin_data_id;
                                            });
            if (entry != info.bin_data_list.end() && entry->data_type == model::BinDataType::Storage)
                mark_ole_storage(item);
        }
        ctx.bin_items.insert_or_assign(content.bin_data_id, std::move(item));
    }

    for (const auto& entry : info.bin_data_list) {
        if (entry.data_type != model::BinDataType::Link || entry.id == 0 || ctx.bin_items.contains(entry.id)) continue;
        BinItem item;
        item.bin_data_id = entry.id;
        item.id = fmt::format("image{}", entry.id);
        item.href = entry.abs_path.value_or(std::string());
        item.media_type = entry.extension ? media_type_for_extension(*entry.extension) : std::string();
        item.embedded = false;
        ctx.bin_items.emplace(entry.id, std::move(item));
    }
    return ctx;
}

std::vector<BinItem> sorted_bin_items(const HwpxWriteContext& ctx) {
    std::vector<BinItem> items;
    items.reserve(ctx.bin_items.size());
    for (const auto& [id, item] : ctx.bin_items) items.push_back(item);
    std::stable_sort(items.begin(), items.end(),
                     [](const BinItem& a, const BinItem& b) { return a.bin_data_id < b.bin_data_id; });
    return items;
}

std::expected<void, SerializeError> check_id_references(const HwpxWriteContext& ctx) {
    std::vector<std::string> entries;
    auto add = [&](std::string_view name, std::string list) {
        if (!list.empty()) entries.push_back(fmt::format("{}: {}", name, list));
    };
    add("charPrIDRef", id_list(ctx.used_char_pr_ids, ctx.defined_char_pr_ids));
    add("paraPrIDRef", id_list(ctx.used_para_pr_ids, ctx.defined_para_pr_ids));
    add("borderFillIDRef", id_list(ctx.used_border_fill_ids, ctx.defined_border_fill_ids));
    add("tabPrIDRef", id_list(ctx.used_tab_pr_ids, ctx.defined_tab_pr_ids));
    add("numberingIDRef", id_list(ctx.used_numbering_ids, ctx.defined_numbering_ids));
    add("styleIDRef", id_list(ctx.used_style_ids, ctx.defined_style_ids));
    if (entries.empty()) return {};
    return std::unexpected(
        SerializeError::xml_write(fmt::format("미등록 ID 참조 발견: {}", fmt::join(entries, "; "))));
}

std::optional<std::string> lookup_bin_item_id(const HwpxWriteContext& ctx, uint16_t bin_data_id) {
    if (auto alias = ctx.bin_aliases.find(bin_data_id); alias != ctx.bin_aliases.end()) bin_data_id = alias->second;
    auto it = ctx.bin_items.find(bin_data_id);
    if (it == ctx.bin_items.end()) return std::nullopt;
    return it->second.id;
}

std::optional<std::string> lookup_chart_href(const HwpxWriteContext& ctx, uint16_t bin_data_id) {
    auto it = ctx.bin_items.find(bin_data_id);
    if (it == ctx.bin_items.end()) return std::nullopt;
    const std::string& href = it->second.href;
    if (href.size() >= 6 && href.starts_with("Chart/")) return href;
    return std::nullopt;
}

uint32_t count_controls_before_char(const model::HwpParagraph& paragraph, uint32_t char_index) {
    const std::vector<size_t> indices = text::control_char_indices(paragraph);
    uint32_t count = 0;
    size_t i = 0;
    for (const auto& control : paragraph.controls) {
        if (i >= indices.size()) break;
        const size_t at = indices[i++];
        switch (control.kind()) {
            case model::ControlKind::Table:
            case model::ControlKind::Shape:
            case model::ControlKind::Picture:
            case model::ControlKind::Equation:
                if (at < char_index) ++count;
                break;
            default: break;
        }
    }
    return char_index + count;
}

}  // namespace drel::serializer::hwpx
