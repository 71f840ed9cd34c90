#pragma once
// The byte cursor, the size guard and the fixed records of HWP 3 files.
//
// Every number is little-endian. A read that needs more bytes than remain
// moves the cursor to the end and fails with the unexpected-end error; a
// reader returns a whole record or fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "base/byte_cursor.h"
#include "model/errors.h"

namespace drel::hwp3 {

using model::Hwp3Error;
template <typename T>
using Result = std::expected<T, Hwp3Error>;
using Status = std::expected<void, Hwp3Error>;

// The largest size any length stored in a file may ask for (256 MiB); it
// also bounds the inflated body.
inline constexpr uint64_t kRecordLimit = 268'435'456;

// The unexpected-end error of every short read.
Hwp3Error short_read_error();
// The guard on a size read from the file: the overflow error above the limit.
Status check_hwp3_record_count(uint64_t n);

class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }
    std::span<const uint8_t> data() const { return data_; }
    void seek(size_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }
    void to_end() { pos_ = data_.size(); }

    // n bytes, or the unexpected-end error with the cursor at the end.
    Result<std::span<const uint8_t>> bytes(size_t n);
    // A length read from the file: the guard first, then the remaining bytes,
    // so a claimed length never costs memory the data does not hold.
    Result<std::span<const uint8_t>> counted_bytes(uint64_t n);
    Result<uint8_t> u8();
    Result<uint16_t> u16();
    Result<uint32_t> u32();

    // The unchecked fast path of the text loop: true and the code when two
    // bytes remain.
    bool try_u16(uint16_t& out) {
        if (remaining() < 2) return false;
        out = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Field access inside a record already read whole.
template <typename T>
T field(std::span<const uint8_t> rec, size_t offset) {
    return base::ByteCursor::load<T>(rec.data() + offset);
}

// ---- Records ------------------------------------------------------------------

inline constexpr size_t kDocInfoSize = 128;
inline constexpr size_t kSummarySize = 1008;
inline constexpr size_t kCharShapeSize = 31;
inline constexpr size_t kParaShapeSize = 187;
inline constexpr size_t kStyleSize = 238;
inline constexpr size_t kParaHeaderSize = 43;
inline constexpr size_t kLineRecordSize = 14;

struct DocInfoBlock {
    uint8_t landscape = 0;
    uint16_t paper_height = 0;
    uint16_t paper_width = 0;
    uint16_t margin_top = 0;
    uint16_t margin_bottom = 0;
    uint16_t margin_left = 0;
    uint16_t margin_right = 0;
    uint16_t margin_header = 0;
    uint16_t margin_footer = 0;
    uint16_t gutter = 0;
    std::array<uint16_t, 4> page_border_gaps{};
    uint16_t page_border_kind = 0;
    uint8_t hide_empty_lines = 0;
    uint8_t compressed = 0;
    uint16_t info_block_length = 0;
};

struct InfoBlock {
    uint16_t id = 0;
    std::span<const uint8_t> data;
};

struct ExtraBlock {
    uint32_t id = 0;  // 0 ends the sequence
    std::span<const uint8_t> data;
};

struct CharShape3 {
    uint16_t size = 0;
    std::array<uint8_t, 7> font_ids{};
    std::array<uint8_t, 7> ratios{};
    std::array<int8_t, 7> spacings{};
    uint8_t shade_color = 0;
    uint8_t text_color = 0;
    uint8_t shade_ratio = 0;
    uint8_t attr = 0;
    uint32_t reserved = 0;
};

struct TabStop3 {
    uint8_t type = 0;
    uint8_t leader = 0;
    uint16_t position = 0;
};

struct ParaShape3 {
    uint16_t margin_left = 0;
    uint16_t margin_right = 0;
    int16_t indent = 0;
    uint16_t line_spacing = 0;
    uint16_t spacing_after = 0;
    uint8_t alignment = 0;
    std::array<TabStop3, 40> tabs{};
    uint8_t shading = 0;  // the shading ratio of the paragraph (byte 180)
    uint16_t spacing_before = 0;
};

struct Style3 {
    std::string name;
    CharShape3 char_shape;
    ParaShape3 para_shape;
};

struct ParaHeader {
    uint8_t prev_shape = 0;  // 0: the header carries its own paragraph shape
    uint16_t char_count = 0;  // 0 marks the end of a paragraph list
    uint16_t line_count = 0;
    uint8_t char_shape_flag = 0;
    uint8_t flags = 0;
    uint32_t special_mask = 0;
    uint8_t style = 0;
    CharShape3 char_shape;
    bool has_para_shape = false;
    ParaShape3 para_shape;
};

struct LineRecord {
    std::array<uint16_t, 7> f{};
};

Result<DocInfoBlock> read_doc_info_block(Cursor& c);
// The summary's nine texts are of no use to the document: read and dropped.
Status skip_summary(Cursor& c);
Result<InfoBlock> read_info_block(Cursor& c);
Result<ExtraBlock> read_extra_block(Cursor& c);
CharShape3 parse_char_shape(std::span<const uint8_t> rec);  // 31 bytes
ParaShape3 parse_para_shape(std::span<const uint8_t> rec);  // 187 bytes
Result<CharShape3> read_char_shape(Cursor& c);
Result<Style3> read_style(Cursor& c);
Result<ParaHeader> read_para_header(Cursor& c);
Result<LineRecord> read_line_record(Cursor& c);

}  // namespace drel::hwp3
