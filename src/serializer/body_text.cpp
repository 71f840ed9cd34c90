#include "serializer/body_text.h"

#include <map>
#include <span>

#include <fmt/format.h>

#include "model/walk.h"
#include "parser/body_text.h"
#include "parser/memo.h"
#include "serializer/body_writer.h"
#include "serializer/section_controls.h"

namespace drel::serializer {

using namespace body;

namespace {

constexpr uint32_t kFirstExtendedVersion = 0x05000302;

bool is_memo_field(const model::Field& f) {
    return f.field_type == model::FieldType::Memo ||
           (f.field_type == model::FieldType::Unknown && f.command.size() >= 5 && f.command.compare(0, 5, "MEMO/") == 0);
}

using MemoContents = std::map<uint32_t, const std::vector<model::HwpParagraph>*>;

// The memo contents the fields of a paragraph carry; the first field seen
// for a memo number wins.
void collect_memo_contents(MemoContents& m, const model::HwpParagraph& p) {
    for (const auto& c : p.controls) {
        const auto* f = c.field();
        if (!f || !is_memo_field(*f) || f->memo_paragraphs.empty()) continue;
        m.emplace(model::memo_index(*f), &f->memo_paragraphs);
    }
}

uint32_t u32_at(std::span<const uint8_t> b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The memo lists of the tail, kept while their memo's contents are unchanged,
// then a new list for every memo no kept list holds.
void write_memo_lists(WriteContext& cx, RecordList& out, std::span<const model::RawRecord> tail, MemoContents memos) {
    const auto entries = parser::parse_memo_list(tail);
    size_t c = 0;
    for (const auto& e : entries) {
        for (; c < e.first_record; ++c) out.add_kept(tail[c], tail[c].level);
        auto found = memos.find(e.memo_id);
        bool keep = true;
        const std::vector<model::HwpParagraph>* contents = nullptr;
        if (found != memos.end()) {
            contents = found->second;
            memos.erase(found);
            keep = !cx.regenerate_blocks &&
                   encode_paragraphs(cx, e.paragraphs, 1) == encode_paragraphs(cx, *contents, 1);
        }
        if (keep || e.first_record + 1 >= tail.size()) {
            for (size_t k = e.first_record; k < e.end_record; ++k) out.add_kept(tail[k], tail[k].level);
        } else {
            out.add_kept(tail[e.first_record], tail[e.first_record].level);
            const auto& list = tail[e.first_record + 1];
            Buffer header = list.data.to_bytes();
            if (header.size() < 4) header.resize(4, 0);
            const uint32_t n = static_cast<uint32_t>(contents->size());
            for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(n >> (8 * i));
            out.add(list.tag_id, list.level, header);
            write_paragraph_list(cx, out, *contents, 1);
        }
        c = e.end_record;
    }
    for (; c < tail.size(); ++c) out.add_kept(tail[c], tail[c].level);

    for (const auto& r : tail)
        if (r.tag_id == tags::MEMO_LIST && r.data.size() >= 4) memos.erase(u32_at(r.data.span()));
    for (const auto& [number, paragraphs] : memos) {
        Buffer& b = out.open(tags::MEMO_LIST, 1);
        write_u32(b, number);
        out.close();
        Buffer& h = out.open(tags::LIST_HEADER, 1);
        write_u32(h, static_cast<uint32_t>(paragraphs->size()));
        h.insert(h.end(), 12, 0);
        out.close();
        write_paragraph_list(cx, out, *paragraphs, 1);
    }
}

}  // namespace

std::expected<Buffer, SerializeError> serialize_section(const model::Section& section, bool extend_para_headers,
                                                        uint32_t version, size_t section_index,
                                                        LossReport& losses) {
    if (section.raw_stream) return *section.raw_stream;
    WriteContext cx;
    cx.losses = &losses;
    cx.section = section_index;
    return body::write_section_records(cx, section, extend_para_headers, version);
}

std::expected<Buffer, SerializeError> body::write_section_records(WriteContext& cx, const model::Section& section,
                                                            bool extend_para_headers, uint32_t version) {
    RecordList out;
    // Room for about what the stream held when it was read.
    out.reserve(section.paragraphs.size() * 6, section.paragraphs.size() * 160);
    const std::optional<model::HwpParagraph> first = ensure_section_controls(section);
    cx.section_def_owner = nullptr;
    for (const auto& p : first ? std::span<const model::HwpParagraph>(&*first, 1)
                               : std::span<const model::HwpParagraph>(section.paragraphs))
        for (const auto& c : p.controls)
            if (const auto* d = c.section_def()) cx.section_def_owner = d;
    for (size_t i = 0; i < section.paragraphs.size() && !cx.failed(); ++i) {
        cx.paragraph = i;
        const model::HwpParagraph& p = (i == 0 && first) ? *first : section.paragraphs[i];
        write_paragraph(cx, out, p, 0, i + 1 == section.paragraphs.size(), &section);
    }
    cx.paragraph.reset();
    if (cx.failed()) return std::unexpected(*cx.error);

    std::vector<model::RawRecord> tail = section_tail(cx, section);
    // The reader keeps the records after the last paragraph from a level-1
    // list or memo list on; records before such a one (left when the block
    // they followed was dropped) would be read back as part of the last
    // paragraph or as paragraphs of their own, so they are not written.
    size_t lead = 0;
    while (lead < tail.size() &&
           !(tail[lead].level == 1 && (tail[lead].tag_id == tags::LIST_HEADER || tail[lead].tag_id == tags::MEMO_LIST)))
        ++lead;
    if (lead > 0) {
        cx.lose("kept records", fmt::format("{} records after the last paragraph no list leads", lead));
        tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(lead));
    }
    MemoContents memos;
    model::for_each_paragraph_deep(section.paragraphs, [&](const model::HwpParagraph& p) { collect_memo_contents(memos, p); });
    for (const auto& page : section.section_def.master_pages)
        model::for_each_paragraph_deep(page.paragraphs, [&](const model::HwpParagraph& p) { collect_memo_contents(memos, p); });
    write_memo_lists(cx, out, tail, std::move(memos));
    if (cx.failed()) return std::unexpected(*cx.error);
    return out.encode(0, out.size(), extend_para_headers && version >= kFirstExtendedVersion);
}

void drop_kept_blocks(model::Section& section) {
    // The reader takes the list headers at the lowest level as the blocks;
    // once those are gone, deeper ones left in damaged records would be the
    // lowest on the next read and come back as blocks of their own. So the
    // blocks go level by level until no list header is left.
    auto drop_blocks = [](std::vector<model::RawRecord>& records) {
        while (true) {
            std::optional<uint16_t> level;
            for (const auto& r : records)
                if (r.tag_id == tags::LIST_HEADER) level = level ? std::min(*level, r.level) : r.level;
            if (!level) return;
            std::vector<bool> gone(records.size(), false);
            for (size_t i = 0; i < records.size(); ++i) {
                if (auto span = parser::list_header_span(std::span<const model::RawRecord>(records), i, *level))
                    for (size_t k = span->first; k < span->second; ++k) gone[k] = true;
                // A header the span rule does not take still goes.
                if (records[i].tag_id == tags::LIST_HEADER && records[i].level == *level) gone[i] = true;
            }
            std::vector<model::RawRecord> kept;
            for (size_t i = 0; i < records.size(); ++i)
                if (!gone[i]) kept.push_back(std::move(records[i]));
            records = std::move(kept);
        }
    };
    drop_blocks(section.section_def.child_records);
    // What the tail holds besides its master pages and memo lists is what the
    // reader could place nowhere: without the blocks it followed, it would
    // be read back as part of the last paragraph, so it goes with them.
    section.tail_records.clear();
    for (auto& p : section.paragraphs)
        for (auto& c : p.controls)
            if (auto* d = c.section_def()) drop_blocks(d->child_records);
    section.mark_modified();
}

}  // namespace drel::serializer
