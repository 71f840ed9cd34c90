/*
 * Stateless helpers for the HWPX writers: they append reference tags, cut text into views, pick a
 * row's cells by pointer and read a generated start tag back into pairs. The views and pointers
 * returned refer to the caller's data, which must outlive them.
 */
#include "serializer/hwpx/support.h"

#include "platform/xml_reader.h"
#include "serializer/hwpx/text_tags.h"

namespace drel::serializer::hwpx {

void master_page_refs_text(std::string& out, const std::vector<std::string>& ids) {
    for (const auto& id : ids) {
        TextTag tag(out, "hp:masterPage");
        tag.attr("idRef", id);
        tag.close_empty();
    }
}

std::vector<std::string_view> split_limited(std::string_view text, char separator, size_t limit) {
    std::vector<std::string_view> out;
    // Counting the piece still to come ends the loop at once for a limit of 0, where limit - 1
    // would wrap. With limit 3, "a,b,c,d" gives "a", "b" and "c,d".
    while (out.size() + 1 < limit) {
        const size_t cut = text.find(separator);
        if (cut == std::string_view::npos) break;
        out.push_back(text.substr(0, cut));
        text.remove_prefix(cut + 1);
    }
    out.push_back(text);
    return out;
}

std::vector<const model::HwpCell*> cells_in_row(const std::vector<model::HwpCell>& cells, uint16_t row) {
    std::vector<const model::HwpCell*> out;
    for (const auto& c : cells)
        if (c.row == row) out.push_back(&c);
    return out;
}

std::vector<std::pair<std::string, std::string>> attributes_without_group_level(std::string_view start_tag) {
    std::vector<std::pair<std::string, std::string>> out;
    platform::XmlReader reader(start_tag);
    auto ev = reader.next();
    // A declaration or text ahead of the tag is passed over; if the next event is no start tag,
    // the result is empty.
    while (ev && (ev->kind == platform::XmlEventKind::Decl || ev->kind == platform::XmlEventKind::Text))
        ev = reader.next();
    if (!ev || !ev->is_start_or_empty()) return out;
    for (const auto& a : ev->attributes()) {
        if (!a) break;
        if (a->name == "groupLevel") continue;
        auto v = a->value();
        if (!v) break;
        out.emplace_back(std::string(a->name), std::move(*v));
    }
    return out;
}

}  // namespace drel::serializer::hwpx
