/*
 * Gives picture names 16-bit ids and, once the body is read, settles what each id stands for from
 * the blocks behind it. The registry ties the two steps together: a picture block whose name is
 * already registered lands on the id handed out before, so one registry has to serve the whole
 * document. Names that end up without embedded data become link entries. Hyperlink targets are
 * matched to the body's links by order alone.
 */
#include "parser/hwp3/pictures.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/utf.h"
#include "parser/hwp3/johab.h"

namespace drel::hwp3 {

namespace {

constexpr size_t kHyperlinkRecordSize = 617;

bool starts_with(std::span<const uint8_t> d, std::string_view sig) {
    return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin(),
                                                 [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Decoded and without the trailing U+0000 characters.
std::string block_text(std::span<const uint8_t> field) {
    std::string s = base::utf8_lossy(decode_johab_field(field));
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// Pairs the k-th target with the k-th hyperlink among the controls held directly by the given
// paragraphs. Links beyond the last target are left as they are.
void set_hyperlink_targets(std::vector<model::HwpParagraph>& body, const std::vector<std::string>& targets) {
    size_t k = 0;
    for (auto& para : body)
        for (auto& ctl : para.controls) {
            if (k >= targets.size()) return;
            if (auto* link = ctl.hyperlink()) link->target = targets[k++];
        }
}

}  // namespace

uint16_t PictureRegistry::id_of(std::string_view name) {
    if (auto it = ids_.find(std::string(name)); it != ids_.end()) return it->second;
    // An id is the list size after the insert, so 65,535 names are the most that fit; 0 stays free
    // to mean no picture.
    if (names_.size() >= 0xFFFF) return 0;
    names_.emplace_back(name);
    const auto id = static_cast<uint16_t>(names_.size());
    ids_.emplace(std::string(name), id);
    return id;
}

std::string sniff_picture_extension(std::span<const uint8_t> d) {
    const size_t n = d.size();
    const auto u32_at = [&](size_t at) { return base::ByteCursor::peek<uint32_t>(d, at); };
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return "jpg";
    if (n >= 8 && starts_with(d, "\x89PNG\r\n\x1A\n")) return "png";
    if (n >= 6 && (starts_with(d, "GIF87a") || starts_with(d, "GIF89a"))) return "gif";
    if (n >= 2 && starts_with(d, "BM")) return "bmp";
    if (n >= 4 && (u32_at(0) == 0x9AC6CDD7 || u32_at(0) == 0x00090001)) return "wmf";
    if (n >= 44 && u32_at(0) == 1 && u32_at(40) == 0x464D4520) return "emf";
    return "bin";
}

void apply_extra_blocks(Cursor& c, PictureRegistry& registry, std::vector<model::HwpParagraph>& body,
                        model::DocInfo& info, std::vector<model::BinDataContent>& contents) {
    std::vector<std::optional<model::BinDataContent>> embedded;  // slot id - 1
    std::vector<size_t> entry_at;  // the entry of slot id - 1
    constexpr size_t kNoEntry = SIZE_MAX;
    std::vector<std::string> targets;
    while (!c.at_end()) {
        auto block = read_extra_block(c);
        // A block that cannot be read ends the loop like the type-0 one; what earlier blocks gave
        // is kept.
        if (!block || block->id == 0) break;
        const auto data = block->data;
        if (block->id == 1) {
            // The picture data starts behind a 32-byte head; a block too short
            // for that head holds no picture.
            if (data.size() < 32) continue;
            const uint16_t id = registry.id_of(block_text(data.first(16)));
            if (id == 0) continue;
            const auto picture = data.subspan(32);
            std::string ext = sniff_picture_extension(picture);
            if (embedded.size() < id) {
                embedded.resize(id);
                entry_at.resize(id, kNoEntry);
            }
            // Entries are added in the order of the blocks, not of the ids, so the place of each
            // one is remembered here.
            if (entry_at[id - 1] == kNoEntry) {
                entry_at[id - 1] = info.bin_data_list.size();
                model::BinDataEntry e;
                e.attr = 1;
                e.id = id;
                e.data_type = model::BinDataType::Embedding;
                info.bin_data_list.push_back(std::move(e));
            }
            // One entry per id: a later block of the same name replaces the
            // data of an earlier one.
            info.bin_data_list[entry_at[id - 1]].extension = ext;
            embedded[id - 1] = model::BinDataContent::in_memory(id, model::Bytes(picture.begin(), picture.end()), ext);
        } else if (block->id == 3) {
            // Since at moves on only past a full record, the subtraction can't wrap. With 1300
            // bytes, records are read at 0 and 617, and the 66 left over are ignored.
            for (size_t at = 0; data.size() - at >= kHyperlinkRecordSize; at += kHyperlinkRecordSize)
                targets.push_back(block_text(data.subspan(at, 256)));
        }
    }
    set_hyperlink_targets(body, targets);

    const auto& names = registry.names();
    contents.clear();
    contents.resize(names.size());
    for (size_t i = 0; i < embedded.size(); ++i)
        if (embedded[i]) contents[i] = std::move(*embedded[i]);
    for (size_t i = 0; i < names.size(); ++i) {
        // Moving the content out above leaves the optional engaged, so this still tells embedded
        // pictures from linked ones.
        if (i < embedded.size() && embedded[i]) continue;
        model::BinDataEntry e;
        e.id = static_cast<uint16_t>(i + 1);
        e.data_type = model::BinDataType::Link;
        e.abs_path = names[i];
        e.rel_path = names[i];
        const auto dot = names[i].rfind('.');
        // "A.B.GIF" gives "GIF"; a name without a dot gives "bin".
        e.extension = dot == std::string::npos ? std::string("bin") : names[i].substr(dot + 1);
        info.bin_data_list.push_back(std::move(e));
    }
}

}  // namespace drel::hwp3
