/*
 * Splits a decompressed or raw record stream into a list, names record tags, and reads
 * length-prefixed UTF-16 strings. read_records comes in two forms that share split_records: one
 * for a plain view, one that also tells the cursor which shared buffer the bytes belong to.
 * keep_payload later uses that owner to hold on to a payload without copying it. Failures are
 * returned as values, and a damaged stream yields an error instead of a partial list.
 */
#include "parser/record.h"

#include "base/utf.h"

namespace drel::parser {

// An unknown tag gives an empty view, which callers can test for. The names are literals, so the
// views stay valid.
std::string_view tag_name(uint16_t tag_id) {
    switch (tag_id) {
        case tags::DOCUMENT_PROPERTIES: return "DOCUMENT_PROPERTIES";
        case tags::ID_MAPPINGS: return "ID_MAPPINGS";
        case tags::BIN_DATA: return "BIN_DATA";
        case tags::FACE_NAME: return "FACE_NAME";
        case tags::BORDER_FILL: return "BORDER_FILL";
        case tags::CHAR_SHAPE: return "CHAR_SHAPE";
        case tags::TAB_DEF: return "TAB_DEF";
        case tags::NUMBERING: return "NUMBERING";
        case tags::BULLET: return "BULLET";
        case tags::PARA_SHAPE: return "PARA_SHAPE";
        case tags::STYLE: return "STYLE";
        case tags::PARA_HEADER: return "PARA_HEADER";
        case tags::PARA_TEXT: return "PARA_TEXT";
        case tags::PARA_CHAR_SHAPE: return "PARA_CHAR_SHAPE";
        case tags::PARA_LINE_SEG: return "PARA_LINE_SEG";
        case tags::PARA_RANGE_TAG: return "PARA_RANGE_TAG";
        case tags::CTRL_HEADER: return "CTRL_HEADER";
        case tags::LIST_HEADER: return "LIST_HEADER";
        case tags::PAGE_DEF: return "PAGE_DEF";
        case tags::FOOTNOTE_SHAPE: return "FOOTNOTE_SHAPE";
        case tags::PAGE_BORDER_FILL: return "PAGE_BORDER_FILL";
        case tags::SHAPE_COMPONENT: return "SHAPE_COMPONENT";
        case tags::TABLE: return "TABLE";
        case tags::SC_LINE: return "SC_LINE";
        case tags::SC_RECT: return "SC_RECT";
        case tags::SC_ELLIPSE: return "SC_ELLIPSE";
        case tags::SC_ARC: return "SC_ARC";
        case tags::SC_POLYGON: return "SC_POLYGON";
        case tags::SC_CURVE: return "SC_CURVE";
        case tags::SHAPE_COMPONENT_OLE: return "SHAPE_COMPONENT_OLE";
        case tags::SC_PICTURE: return "SC_PICTURE";
        case tags::SC_CONTAINER: return "SC_CONTAINER";
        case tags::CTRL_DATA: return "CTRL_DATA";
        case tags::EQEDIT: return "EQEDIT";
        case tags::FORM_OBJECT: return "FORM_OBJECT";
        case tags::MEMO_SHAPE: return "MEMO_SHAPE";
        case tags::MEMO_LIST: return "MEMO_LIST";
        case tags::CHART_DATA: return "CHART_DATA";
        default: return {};
    }
}

model::ByteSlice keep_payload(const HwpRecord& r) { return keep_payload(r, 0); }

// Returns a slice that keeps its bytes alive by itself: it shares the owner's buffer when the
// payload lies inside it and copies the payload otherwise. A start at or past the end gives an
// empty slice. The shared pointer that r.owner points to must still exist at the time of the call.
model::ByteSlice keep_payload(const HwpRecord& r, size_t from) {
    if (from >= r.data.size()) return {};
    const std::span<const uint8_t> part = r.data.subspan(from);
    if (r.owner && *r.owner) {
        const model::Bytes& buffer = **r.owner;
        // Addresses are compared as integers because ordering pointers into unrelated buffers has
        // no specified result.
        const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
        const auto at = reinterpret_cast<uintptr_t>(part.data());
        // Written with subtractions so that no sum can overflow. In a buffer of 100 bytes, a part
        // of 10 bytes at offset 90 is shared, as 10 <= 100 - 90.
        if (at >= begin && at - begin <= buffer.size() && part.size() <= buffer.size() - (at - begin))
            return model::ByteSlice(*r.owner, static_cast<size_t>(at - begin), part.size());
    }
    return model::ByteSlice(std::make_shared<const model::Bytes>(part.begin(), part.end()), 0, part.size());
}

// Meaningful after a failed step of the cursor, since it reports what that step recorded. The tag
// is the low ten bits of the record header: 0x00500442 gives 0x042.
model::RecordError RecordCursor::error() const {
    if (failure_ == Failure::ShortSize)
        return model::RecordError{model::RecordError::IoError{std::string(kShortReadText)}};
    return model::RecordError{model::RecordError::UnexpectedEof{static_cast<uint16_t>(failed_header_ & 0x3FF),
                                                                failed_size_, failed_available_}};
}

namespace {

std::expected<std::vector<HwpRecord>, model::RecordError> split_records(std::span<const uint8_t> stream,
                                                                        const model::SharedBytes* owner) {
    // Counting first (a hop from header to header) sizes the list exactly;
    // a damaged stream fails there already.
    size_t count = 0;
    // Filled by skip but not used; the first pass is there for the count.
    uint16_t tag_id, level;
    for (RecordCursor counter(stream); !counter.at_end(); ++count)
        if (!counter.skip(tag_id, level)) return std::unexpected(counter.error());
    // An empty stream gives a count of 0 and so an empty list, not an error.
    std::vector<HwpRecord> out(count);
    RecordCursor cursor(stream, owner);
    // The second pass fills the entries in place and still checks each read.
    for (HwpRecord& each : out)
        if (!cursor.read(each)) return std::unexpected(cursor.error());
    return out;
}

}  // namespace

std::expected<std::vector<HwpRecord>, model::RecordError> read_records(std::span<const uint8_t> stream) {
    return split_records(stream, nullptr);
}

std::expected<std::vector<HwpRecord>, model::RecordError> read_records(const model::SharedBytes& stream) {
    // A null buffer counts as a stream without records.
    if (!stream) return std::vector<HwpRecord>();
    // Passes the address of the caller's shared pointer, not a copy, so that pointer has to
    // outlive any use of it through the records.
    return split_records(*stream, &stream);
}

// Reads a 16-bit count of code units, then the units themselves through read_utf16_units.
std::expected<std::string, StringReadError> read_utf16_string(base::ByteCursor& cursor) {
    auto count = cursor.try_u16();
    if (!count) {
        // Moving to the end leaves nothing for later reads to misinterpret after a short read.
        cursor.seek(cursor.size());
        return std::unexpected(StringReadError{StringReadError::Kind::UnexpectedEnd, std::string(kShortReadText)});
    }
    if (*count == 0) return std::string();
    return read_utf16_units(cursor, *count);
}

std::expected<std::string, StringReadError> read_utf16_units(base::ByteCursor& cursor, size_t n) {
    // Dividing the remainder avoids overflow in 2 * n and rounds down: with 7 bytes left, 3 units
    // fit and 4 do not.
    if (n > cursor.remaining() / 2) {
        cursor.seek(cursor.size());
        return std::unexpected(StringReadError{StringReadError::Kind::UnexpectedEnd, std::string(kShortReadText)});
    }
    auto bytes = cursor.bytes(2 * n);
    auto text = base::utf16le_to_utf8_strict(bytes);
    // Unpaired surrogates are refused, not replaced. Unlike a short read, this failure does not
    // move the cursor to the end.
    if (!text)
        return std::unexpected(StringReadError{StringReadError::Kind::InvalidData,
                                               "UTF-16 디코딩 실패: invalid utf-16: lone surrogate found"});
    return std::move(*text);
}

}  // namespace drel::parser
