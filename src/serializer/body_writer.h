#pragma once
// The record writers of BodyText sections, one function per record kind,
// mirroring the readers under parser/: paragraphs (paragraph.cpp), controls
// (controls.cpp), tables and captions (table.cpp), drawing objects
// (shapes.cpp), master pages (master_page.cpp), the section itself
// (body_text.cpp).
//
// Records are collected in a RecordList: one byte arena holding every
// payload back to back and a list of (tag, level, payload place). A payload
// is written straight into the arena between open() and close(); the list
// is framed once at the end.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "parser/record.h"
#include "serializer/error.h"
#include "serializer/record_writer.h"

namespace drel::serializer::body {

inline constexpr uint32_t kDutmalId = model::make_ctrl_id("tdut");
// The field control of no known kind: a field read from elsewhere without
// an id of its own is written with it, so it reads back as a field.
inline constexpr uint32_t kFieldUnknownId = model::make_ctrl_id("%unk");

// Record tags: the reader's table, so reader and writer cannot disagree.
namespace tags = parser::tags;

struct Rec {
    uint16_t tag = 0;
    uint16_t level = 0;
    size_t offset = 0;  // in the arena
    size_t size = 0;
};

class RecordList {
public:
    // Starts a record whose payload is appended to the returned buffer until
    // close(); no other record may be opened in between.
    Buffer& open(uint16_t tag, uint16_t level) {
        open_ = {tag, level, bytes_.size(), 0};
        return bytes_;
    }
    void close() {
        open_.size = bytes_.size() - open_.offset;
        recs_.push_back(open_);
    }
    void add(uint16_t tag, uint16_t level, std::span<const uint8_t> payload) {
        open(tag, level);
        write_bytes(bytes_, payload);
        close();
    }
    // Inserts a record at list position `at` (later records move up).
    void insert(size_t at, uint16_t tag, uint16_t level, std::span<const uint8_t> payload) {
        const size_t offset = bytes_.size();
        write_bytes(bytes_, payload);
        recs_.insert(recs_.begin() + static_cast<std::ptrdiff_t>(at), Rec{tag, level, offset, payload.size()});
    }
    void add_kept(const model::RawRecord& r, uint16_t level) { add(r.tag_id, level, r.data.span()); }
    // Appends records [from, to) of another list.
    void append(const RecordList& other, size_t from, size_t to);
    void append(const RecordList& other) { append(other, 0, other.size()); }

    size_t size() const { return recs_.size(); }
    const Rec& rec(size_t i) const { return recs_[i]; }
    std::span<const uint8_t> payload(size_t i) const { return {bytes_.data() + recs_[i].offset, recs_[i].size}; }
    // Arena bytes of the payload of record i, for patching fields once known.
    uint8_t* payload_data(size_t i) { return bytes_.data() + recs_[i].offset; }
    size_t payload_bytes() const { return bytes_.size(); }
    void reserve(size_t records, size_t bytes) {
        recs_.reserve(records);
        bytes_.reserve(bytes);
    }

    // The framed records [from, to). With `extend_headers`, 22-byte
    // PARA_HEADER payloads get two zero bytes.
    Buffer encode(size_t from, size_t to, bool extend_headers = false) const;
    Buffer encode() const { return encode(0, size()); }

private:
    Buffer bytes_;
    std::vector<Rec> recs_;
    Rec open_;
};

// The framed bytes of kept records [from, to), levels as kept.
Buffer encode_kept(std::span<const model::RawRecord> records, size_t from, size_t to);

// What the writers share while one section is written: where they are (for
// messages), what could not be written, and the first refusal.
struct WriteContext {
    LossReport* losses = nullptr;
    size_t section = 0;
    std::optional<size_t> paragraph;  // the top-level paragraph being written
    std::optional<SerializeError> error;
    // Drop kept blocks (memo lists, master pages) and rebuild them.
    bool regenerate_blocks = false;
    // The section definition the reader takes the section's own from (the
    // last one among the top-level paragraphs): the section's master pages
    // are written under it alone, every other one keeps its own.
    const model::SectionDef* section_def_owner = nullptr;

    // Notes that `what` cannot be written (loss list and one line on stderr).
    void lose(std::string kind, std::string text);
    // Refuses the save: `what` holds more than its field can say.
    void refuse(std::string what);
    bool failed() const { return error.has_value(); }
};

// ---- paragraphs (paragraph.cpp) --------------------------------------------

void write_paragraph(WriteContext& cx, RecordList& out, const model::HwpParagraph& p, uint16_t level, bool is_last,
                     const model::Section* section = nullptr);
void write_paragraph_list(WriteContext& cx, RecordList& out, const std::vector<model::HwpParagraph>& paragraphs,
                          uint16_t level);

// Control entry code of a control in PARA_TEXT; 0 when it has none.
uint16_t control_text_code(const model::Control& c);
// The ctrl id its entry carries.
uint32_t control_entry_id(const model::Control& c);

// ---- controls (controls.cpp) -----------------------------------------------

void write_control(WriteContext& cx, RecordList& out, const model::Control& c, uint16_t level,
                   const std::optional<model::Bytes>* kept_data, const model::Section* section);

// The object part of a CTRL_HEADER payload after the id.
void write_common_obj_attr(Buffer& b, const model::CommonObjAttr& a, std::string_view owner, WriteContext& cx);
// The attribute word of an object: the stored word with every bit group
// that no longer reads back as its field replaced by the field's code.
uint32_t compose_obj_attr(const model::CommonObjAttr& a);
Buffer bookmark_name_parameter_set(std::string_view name);

// ---- tables and captions (table.cpp) ---------------------------------------

void write_table(WriteContext& cx, RecordList& out, const model::HwpTable& t, uint16_t level);
// The table's CTRL_HEADER payload after the id (controls.cpp).
void write_table_header(WriteContext& cx, Buffer& b, const model::HwpTable& t);
void write_caption(WriteContext& cx, RecordList& out, const model::Caption& c, uint16_t level);

// ---- drawing objects (shapes.cpp) ------------------------------------------

void write_shape(WriteContext& cx, RecordList& out, const model::ShapeObject& s, uint16_t level,
                 const std::optional<model::Bytes>* kept_data);
void write_picture(WriteContext& cx, RecordList& out, const model::Picture& p, uint16_t level,
                   const std::optional<model::Bytes>* kept_data);

// ---- master pages (master_page.cpp) ----------------------------------------

Buffer master_page_list_header(const model::MasterPage& page, const model::SectionDef& def);
// The definition's kept child records outside master-page blocks, then one
// block per kind (both, even, odd) of the ordinary pages of `pages`.
// A kept CTRL_DATA is left out when the control data was written already.
void write_master_pages(WriteContext& cx, RecordList& out, const model::SectionDef& def,
                        const std::vector<model::MasterPage>& pages, uint16_t level, bool data_written = false);
// The section's tail records with its extended master pages brought up to date.
std::vector<model::RawRecord> section_tail(WriteContext& cx, const model::Section& section);

// A paragraph list in a RecordList of its own, framed (for comparing with kept records).
Buffer encode_paragraphs(WriteContext& cx, const std::vector<model::HwpParagraph>& paragraphs, uint16_t level);

// The section stream from the model (serialize_section without the kept stream).
std::expected<Buffer, SerializeError> write_section_records(WriteContext& cx, const model::Section& section,
                                                            bool extend_para_headers, uint32_t version);

// Counts that must fit their field.
bool fits_u16(WriteContext& cx, size_t n, std::string_view what);

}  // namespace drel::serializer::body
