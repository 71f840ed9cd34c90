// Master pages: the blocks (a LIST_HEADER and its paragraphs) of the
// ordinary master pages under the section definition and of the extended
// ones (last page, optional pages) behind the section's last paragraph. A
// block read and not changed is written back as it was read. The
// counterpart of parser::parse_list_header_blocks.

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "parser/body_records.h"
#include "parser/body_text.h"
#include "serializer/body_writer.h"

namespace drel::serializer::body {

namespace {

// The largest signed 32-bit value; the page extents and offsets below are held to it before they
// are subtracted.
constexpr uint32_t kCap = 0x7FFFFFFF;

// Stops at 0, so margins wider than the page give an empty text area and not a huge unsigned
// number.
uint32_t sat_sub(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }
uint32_t sat_add(uint32_t a, uint32_t b) { return a > std::numeric_limits<uint32_t>::max() - b ? std::numeric_limits<uint32_t>::max() : a + b; }

// Overwrites four bytes in place, lowest byte first whatever the host's byte order; the buffer
// must already reach at + 4.
void put(Buffer& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The blocks of a record list: (first, end) per master page, in order.
std::vector<std::pair<size_t, size_t>> blocks_of(std::span<const model::RawRecord> records) {
    std::vector<std::pair<size_t, size_t>> out;
    // The lowest level among the list headers marks the master pages. A LIST_HEADER deeper down
    // belongs to something inside a page's paragraphs and must not start a block of its own.
    std::optional<uint16_t> level;
    for (const auto& r : records)
        if (r.tag_id == tags::LIST_HEADER) level = level ? std::min(*level, r.level) : r.level;
    if (!level) return out;
    for (size_t i = 0; i < records.size(); ++i)
        if (auto span = parser::list_header_span(records, i, *level)) out.push_back(*span);
    return out;
}

// The ranges are half-open: a block (2, 5) holds records 2, 3 and 4.
bool in_block(const std::vector<std::pair<size_t, size_t>>& blocks, size_t i) {
    for (const auto& [a, b] : blocks)
        if (i >= a && i < b) return true;
    return false;
}

// Whether a kept block can stand for the page: its re-read header and
// paragraphs give the same bytes as the regenerated ones.
bool block_matches(WriteContext& cx, const model::MasterPage& read, const Buffer& header, const Buffer& paragraphs,
                   uint16_t level) {
    if (cx.regenerate_blocks) return false;
    // The cheap header comparison comes first; encoding the re-read paragraphs is needed only when
    // the headers agree. Both sides go through the same encoder, so a difference means the model
    // changed and not merely that the original bytes were laid out differently.
    if (!(read.raw_list_header == header)) return false;
    return encode_paragraphs(cx, read.paragraphs, level) == paragraphs;
}

}  // namespace

// Starts from the header bytes as read and overwrites the fields the model knows. Bytes 4-7 and
// those from 26 on stay as they were, or are zero in a new header; a header longer than 34 bytes
// keeps its full length.
Buffer master_page_list_header(const model::MasterPage& page, const model::SectionDef& def) {
    Buffer b = page.raw_list_header;
    if (b.size() < 34) b.resize(34, 0);
    const bool kept = !page.raw_list_header.empty();

    const auto& g = def.page_def;
    uint32_t w = g.width, h = g.height;
    // Swaps local copies only; the margins are applied to the turned page as they stand.
    if (g.landscape) std::swap(w, h);
    const uint32_t avail_w = std::min(sat_sub(w, g.margin_right), kCap);
    const uint32_t left = std::min(sat_add(g.margin_left, g.margin_gutter), kCap);
    const uint32_t avail_h = std::min(sat_sub(sat_sub(h, g.margin_footer), g.margin_bottom), kCap);
    const uint32_t top = std::min(sat_add(g.margin_top, g.margin_header), kCap);
    // With width 60000, right margin 8000, left margin 8000 and gutter 1000, the right edge is
    // 52000, the left edge 9000 and the text width 43000.
    const uint32_t computed_w = sat_sub(avail_w, left);
    const uint32_t computed_h = sat_sub(avail_h, top);

    uint32_t width, height;
    // A size set in the model wins. A header that was read keeps its zeros, since filling in
    // computed values would change its bytes and block_matches would then reject an unedited page.
    // Only a page without a read header gets sizes from the page definition.
    if (page.text_width != 0) {
        width = page.text_width;
        height = (page.text_height == 0 && !kept) ? computed_h : page.text_height;
    } else if (kept) {
        width = 0;
        height = page.text_height;
    } else {
        width = computed_w;
        height = page.text_height ? page.text_height : computed_h;
    }

    // 0 for an ordinary page, 3 for an extended page that is not optional, and the page number
    // plus 3 for an optional one: page 5 gives 8. An optional page with no number, or number 0,
    // gets 0xFFFFFFFF.
    uint32_t kind = 0;
    if (page.is_ext) {
        if (!page.is_optional_page) kind = 3;
        else if (page.page_number && *page.page_number != 0) kind = sat_add(*page.page_number, 3);
        else kind = 0xFFFFFFFF;
    }
    // The two low bits come from the model's own fields and the others from ext_flags: 0x13 with
    // page_front set and overlap clear gives 0x12.
    const uint32_t attr = (page.ext_flags & ~3u) | (page.overlap ? 1u : 0) | (page.page_front ? 2u : 0);

    put(b, 0, static_cast<uint32_t>(page.paragraphs.size()));
    put(b, 8, width);
    put(b, 12, height);
    b[16] = page.text_ref;
    b[17] = page.num_ref;
    put(b, 18, kind);
    put(b, 22, attr);
    return b;
}

// Writes the kept child records that lie outside the blocks first, then at most one ordinary page
// for each of Both, Even and Odd, in that order. Extended pages are left to section_tail.
void write_master_pages(WriteContext& cx, RecordList& out, const model::SectionDef& def,
                        const std::vector<model::MasterPage>& pages, uint16_t level, bool data_written) {
    const std::span<const model::RawRecord> kept = def.child_records;
    const auto blocks = blocks_of(kept);
    const auto read = blocks.empty() ? std::vector<model::MasterPage>{}
                                     : parser::parse_list_header_blocks(kept, def.attr);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (in_block(blocks, i)) continue;
        // With data_written set, copying the kept CTRL_DATA of this level too would put it in the
        // output twice.
        if (data_written && kept[i].tag_id == tags::CTRL_DATA && kept[i].level == level) continue;
        out.add_kept(kept[i], kept[i].level);
    }

    for (auto kind : {model::HeaderFooterApply::Both, model::HeaderFooterApply::Even, model::HeaderFooterApply::Odd}) {
        const model::MasterPage* page = nullptr;
        for (const auto& m : pages) {
            if (m.is_ext || m.apply != kind) continue;
            if (!page) {
                page = &m;
            } else {
                // The first page of a kind is the one written; each further one is reported as
                // lost.
                cx.lose("master page", "a second master page of the same kind has no place in the section");
            }
        }
        if (!page) continue;
        const Buffer header = master_page_list_header(*page, def);
        const Buffer paragraphs = encode_paragraphs(cx, page->paragraphs, level);
        size_t i = 0;
        while (i < read.size() && read[i].apply != kind) ++i;
        // read[i] was parsed from the block blocks[i], so one index serves both lists and has to
        // be within both.
        if (i < read.size() && i < blocks.size() && block_matches(cx, read[i], header, paragraphs, level)) {
            // Copies the records themselves, each at its own level, so an unchanged page keeps its
            // original form.
            for (size_t k = blocks[i].first; k < blocks[i].second; ++k) out.add_kept(kept[k], kept[k].level);
            continue;
        }
        out.add(tags::LIST_HEADER, level, header);
        write_paragraph_list(cx, out, page->paragraphs, level);
    }
}

// Returns the section's tail records with the blocks of extended master pages replaced by those of
// the model; the other records keep their order. A page removed from the model disappears, because
// its old block is not copied.
std::vector<model::RawRecord> section_tail(WriteContext& cx, const model::Section& section) {
    const std::span<const model::RawRecord> tail = section.tail_records;
    const auto blocks = blocks_of(tail);
    const auto read = blocks.empty() ? std::vector<model::MasterPage>{}
                                     : parser::parse_list_header_blocks(tail, std::nullopt);
    std::vector<model::RawRecord> fresh;
    for (const auto& page : section.section_def.master_pages) {
        if (!page.is_ext) continue;
        const Buffer header = master_page_list_header(page, section.section_def);
        // The page is built in a list of its own: its encoded form serves the comparison, and its
        // records are copied one by one if the old block cannot be used.
        RecordList g;
        write_paragraph_list(cx, g, page.paragraphs, 1);
        const Buffer paragraphs = g.encode();
        size_t i = 0;
        // Pages are paired by optional flag and page number, not by position, so reordering them
        // in the model still finds the right old block.
        while (i < read.size() &&
               !(read[i].is_optional_page == page.is_optional_page && read[i].page_number == page.page_number))
            ++i;
        if (i < read.size() && i < blocks.size() && block_matches(cx, read[i], header, paragraphs, 1)) {
            for (size_t k = blocks[i].first; k < blocks[i].second; ++k) fresh.push_back(tail[k]);
            continue;
        }
        fresh.push_back({tags::LIST_HEADER, 1, model::ByteSlice(model::Bytes(header))});
        for (size_t k = 0; k < g.size(); ++k) {
            const auto p = g.payload(k);
            fresh.push_back({g.rec(k).tag, g.rec(k).level, model::ByteSlice(model::Bytes(p.begin(), p.end()))});
        }
    }
    std::vector<model::RawRecord> out;
    out.reserve(tail.size() + fresh.size());
    // The new blocks go where the first old one stood, or in front of the whole tail when it had
    // none. With five records and blocks (1, 3) and (3, 4), the result is record 0, the new
    // blocks, then record 4.
    const size_t insert_at = blocks.empty() ? 0 : blocks.front().first;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (i == insert_at) out.insert(out.end(), fresh.begin(), fresh.end());
        if (!in_block(blocks, i)) out.push_back(tail[i]);
    }
    // An empty tail never enters the loop above, so its new pages are added here.
    if (insert_at >= tail.size()) out.insert(out.end(), fresh.begin(), fresh.end());
    return out;
}

}  // namespace drel::serializer::body
