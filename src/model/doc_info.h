#pragma once
// The document-wide tables (DocInfo) and the document properties record.
//
// Ids: char-shape, para-shape, tab-definition and style ids are 0-based list
// positions; a font id is the 0-based position in its language's list;
// border-fill, numbering and bullet ids are 1-based (0 = none). Nothing here
// checks cross references: consumers check ids where they use them.
//
// Every record read from an HWP 5 file keeps its payload in `raw_data` (a
// slice of the kept DocInfo stream); a writer emits it unchanged while
// present. Whoever changes a record's fields clears its `raw_data` and sets
// DocInfo::modified.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/common.h"

namespace drel::text {
// A loaded embedded font face; defined by the font layer.
struct EmbeddedFontFace;
}  // namespace drel::text

namespace drel::model {

// A record kept uninterpreted, exactly as stored. A record read from a file
// holds a slice of the decompressed stream it came from.
struct RawRecord {
    uint16_t tag_id = 0;
    uint16_t level = 0;
    ByteSlice data;
};

// The DOCUMENT_PROPERTIES record. The defaults here are those the HWP 5
// reader uses for fields a present record lacks; a document without the
// record has every number 0 (see DocProperties::absent()).
struct DocProperties {
    std::optional<ByteSlice> raw_data;
    uint32_t caret_list_id = 0;
    uint32_t caret_para_id = 0;
    uint32_t caret_char_pos = 0;
    uint16_t section_count = 1;
    uint16_t page_start_num = 1;
    uint16_t footnote_start_num = 1;
    uint16_t endnote_start_num = 1;
    uint16_t picture_start_num = 1;
    uint16_t table_start_num = 1;
    uint16_t equation_start_num = 1;

    // The properties of a document that has no such record: every number 0.
    static DocProperties absent() {
        DocProperties p;
        p.section_count = p.page_start_num = p.footnote_start_num = p.endnote_start_num = 0;
        p.picture_start_num = p.table_start_num = p.equation_start_num = 0;
        return p;
    }
};

enum class BinDataType : uint8_t { Link, Embedding, Storage };

struct BinDataEntry {
    std::optional<ByteSlice> raw_data;
    std::optional<std::string> abs_path;   // Link entries only
    std::optional<std::string> rel_path;   // Link entries only
    std::optional<std::string> extension;  // without the dot; absent differs from empty
    uint16_t attr = 0;                     // bits 0-3 kind, 4-5 compression, 8-9 access state
    uint16_t id = 0;                       // the number in the item's stream name; 0 for Link
    BinDataType data_type = BinDataType::Link;
    uint8_t compression = 0;               // 0 follow the document, 1 compressed, 2 stored
    uint8_t status = 0;
};

struct SubstituteFont {
    std::string name;
    std::string binary_item_id_ref;  // HWPX; empty for HWP 5
    std::optional<uint16_t> embedded_bin_id;
    bool is_embedded = false;
    uint8_t font_type = 0;
};

struct FontFace {
    std::string name;
    std::string binary_item_id_ref;  // HWPX; empty for HWP 5
    std::optional<ByteSlice> raw_data;
    // Rarely present: kept on the heap so that the common font costs less.
    OptionalBox<std::string> alt_name;
    OptionalBox<std::string> default_name;
    OptionalBox<SubstituteFont> substitute;
    std::optional<uint16_t> embedded_bin_id;
    bool is_embedded = false;
    // family kind, (unused byte), weight, proportion, contrast, stroke
    // variation, arm style, letterform, midline, x-height
    std::optional<std::array<uint8_t, 10>> type_info;
    uint8_t font_type = 0;  // low two bits of the property byte
};

// Line types 0-17: none, solid, dash, dot, dash-dot, dash-dot-dot, long dash,
// circle, double slim, slim-thick, thick-slim, slim-thick-slim, wave, double
// wave, thick 3D, thick 3D reversed, 3D, 3D reversed.
struct BorderLine {
    uint8_t line_type = 0;
    uint8_t width = 0;  // index into the table of 16 line widths (0.1 mm … 5.0 mm)
    uint32_t color = 0;
};

// A border's stored line type: 18 or more reads as solid (1).
constexpr uint8_t border_line_type_from_stored(uint8_t v) { return v >= 18 ? 1 : v; }

enum class FillType : uint8_t { None, Solid, Image, Gradient };

struct SolidFill {
    uint32_t background_color = 0;
    uint32_t pattern_color = 0;
    int32_t pattern_type = 0;  // -1 when the record stores none
};

struct GradientFill {
    int16_t kind = 0;  // 1 linear, 2 radial, 3 conical, 4 square
    int16_t angle = 0;
    int16_t center_x = 0;
    int16_t center_y = 0;
    int16_t step = 0;
    uint8_t step_center = 0;
    std::vector<uint32_t> colors;    // at most 64
    std::vector<int32_t> positions;  // percent; empty when none stored
};

enum class ImageFillMode : uint8_t {
    TileAll,
    TileHorzTop,
    TileHorzBottom,
    TileVertLeft,
    TileVertRight,
    FitToSize,
    Center,
    CenterTop,
    CenterBottom,
    LeftCenter,
    LeftTop,
    LeftBottom,
    RightCenter,
    RightTop,
    RightBottom,
    Zoom,
};

struct ImageFill {
    uint16_t bin_id = 0;
    int8_t brightness = 0;
    int8_t contrast = 0;
    uint8_t effect = 0;
    ImageFillMode mode = ImageFillMode::TileAll;
};

// fill_type names the last part decoded in the order solid, gradient, image.
struct FillInfo {
    FillType fill_type = FillType::None;
    std::optional<SolidFill> solid;
    std::optional<GradientFill> gradient;
    std::optional<ImageFill> image;
    uint8_t alpha = 0;
};

struct BorderFill {
    std::optional<ByteSlice> raw_data;
    FillInfo fill;
    std::array<BorderLine, 4> borders{};  // left, right, top, bottom
    BorderLine diagonal;                  // line_type kept as read
    uint16_t attr = 0;
    uint8_t center_line = 0;  // 0 none, 1 vertical, 2 horizontal, 3 cross; see border_fill_center_line
};

// The centre line kind derived from a BorderFill property word.
uint8_t border_fill_center_line(uint16_t attr);

struct CharShape {
    std::optional<ByteSlice> raw_data;
    std::array<uint16_t, 7> font_ids{};
    std::array<uint8_t, 7> ratios{};
    std::array<int8_t, 7> spacings{};
    std::array<uint8_t, 7> rel_sizes{};
    std::array<int8_t, 7> offsets{};
    int32_t base_size = 0;  // 1/100 pt
    uint32_t attr = 0;
    int8_t shadow_offset_x = 0;
    int8_t shadow_offset_y = 0;
    uint32_t text_color = 0;
    uint32_t underline_color = 0;
    uint32_t shade_color = 0;
    uint32_t shadow_color = 0;
    uint16_t border_fill_id = 0;
    uint32_t strikeout_color = 0;
    // Decoded from attr (decode_char_shape_attr).
    bool italic = false;
    bool bold = false;
    uint8_t underline_type = 0;  // 0 none, 1 below, 2 above
    uint8_t underline_shape = 0;
    uint8_t outline_type = 0;
    uint8_t shadow_type = 0;
    bool emboss = false;
    bool engrave = false;
    bool superscript = false;
    bool subscript = false;
    bool strikeout = false;
    uint8_t sym_mark = 0;
    bool use_font_space = false;
    uint8_t strikeout_shape = 0;
    bool use_kerning = false;
};

// Sets the decoded fields of a CharShape from its `attr`.
void decode_char_shape_attr(CharShape& cs);

struct TabItem {
    int32_t position = 0;  // twice the HWPUNIT length
    uint8_t tab_type = 0;  // 0 left, 1 right, 2 centre, 3 decimal
    uint8_t leader = 0;
};

struct TabDef {
    std::vector<TabItem> tabs;
    std::optional<ByteSlice> raw_data;
    uint32_t attr = 0;
    bool auto_left = false;
    bool auto_right = false;
};

struct ParaHead {
    uint32_t attr = 0;
    uint32_t char_shape_id = 0;
    int16_t width_adjust = 0;
    int16_t text_offset = 0;
    uint8_t number_format = 0;  // attr bits 5-9
};

struct Numbering {
    std::array<std::string, 7> level_formats;
    std::optional<ByteSlice> raw_data;
    std::optional<std::string> level_heads_xml;
    std::array<ParaHead, 7> heads{};
    std::array<uint32_t, 7> level_start_numbers{1, 1, 1, 1, 1, 1, 1};
    uint16_t start_number = 1;
};

struct Bullet {
    std::optional<ByteSlice> raw_data;
    char32_t bullet_char = U'\u2022';
    char32_t check_bullet_char = 0;
    uint32_t attr = 0;
    uint32_t char_shape_id = 0;
    int32_t image_bullet_id = 0;
    std::array<uint8_t, 4> image_bullet{};
    int16_t width_adjust = 0;
    int16_t text_offset = 0;
};

enum class LineSpacingType : uint8_t { Percent, Fixed, SpaceOnly, Minimum };
enum class HeadType : uint8_t { None, Outline, Number, Bullet };
enum class Alignment : uint8_t { Justify, Left, Right, Center, Distribute, Split };

struct ParaShape {
    std::optional<ByteSlice> raw_data;
    std::optional<std::string> break_latin_word_text;
    std::array<int16_t, 4> border_spacing{};  // left, right, top, bottom
    uint32_t attr1 = 0;
    int32_t margin_left = 0;
    int32_t margin_right = 0;
    int32_t indent = 0;
    int32_t spacing_before = 0;
    int32_t spacing_after = 0;
    int32_t line_spacing = 160;
    uint32_t attr2 = 0;
    uint32_t attr3 = 0;
    uint32_t line_spacing2 = 0;
    uint16_t tab_def_id = 0;
    uint16_t num_id = 0;
    uint16_t border_fill_id = 0;
    LineSpacingType line_spacing_type = LineSpacingType::Percent;
    HeadType head_type = HeadType::None;
    Alignment alignment = Alignment::Justify;
    uint8_t level = 0;
};

// Sets line_spacing_type, head_type, alignment and level from attr1.
void decode_para_shape_attr1(ParaShape& ps);

// attr1 holding line_spacing_type, alignment, head_type and level (three
// bits: a level above 7 keeps its low bits); every other bit as held. A held
// alignment of 6 or 7, which reads as Justify, stays while the field is
// Justify. The inverse of decode_para_shape_attr1.
uint32_t compose_para_shape_attr1(const ParaShape& ps);

struct Style {
    std::string name;
    std::string english_name;
    std::optional<ByteSlice> raw_data;
    int16_t lang_id = 1042;
    uint16_t para_shape_id = 0;
    uint16_t char_shape_id = 0;
    uint8_t kind = 0;  // 0 paragraph style, 1 character style
    uint8_t next_style_id = 0;
};

struct MemoShape {
    std::string memo_type;
    std::optional<ByteSlice> raw_data;
    uint32_t id = 0;
    uint32_t width = 0;
    uint32_t line_color = 0;
    uint32_t fill_color = 0;
    uint32_t active_color = 0;
    uint32_t extra_value = 0;
    uint8_t line_type = 0;
    uint8_t line_width = 0;
};

// One entry of the document's list of tracked changes: its id (what the
// marks in the text refer to), its type as written ("Insert", "Delete",
// "CharShape"...), its date as written and the id of its author.
struct TrackChange {
    uint32_t id = 0;
    std::string type;
    std::string date;
    uint32_t author_id = 0;
    std::optional<bool> hide;               // as written; absent when not
    std::optional<uint32_t> char_shape_id;  // the shape a "CharShape" change gave
    bool operator==(const TrackChange&) const = default;
};

struct TrackChangeAuthor {
    uint32_t id = 0;
    std::string name;
    std::optional<bool> mark;  // as written; absent when not
    bool operator==(const TrackChangeAuthor&) const = default;
};

// Font languages, the order of DocInfo::font_faces.
inline constexpr size_t kFontLanguageCount = 7;


struct DocInfo {
    std::vector<BinDataEntry> bin_data_list;
    // Hangul, Latin, Hanja, Japanese, other, symbol, user. The HWP 5 reader
    // always creates all seven lists; others may leave fewer.
    std::vector<std::vector<FontFace>> font_faces;
    // Runtime state (never written): rebuilt by the embedded-font loader.
    std::vector<std::shared_ptr<const text::EmbeddedFontFace>> embedded_fonts;
    std::vector<BorderFill> border_fills;
    std::vector<CharShape> char_shapes;
    std::vector<TabDef> tab_defs;
    std::vector<Numbering> numberings;
    std::vector<Bullet> bullets;
    std::vector<ParaShape> para_shapes;
    std::vector<Style> styles;
    std::vector<RawRecord> extra_records;
    std::vector<MemoShape> memo_shapes;
    // The tracked changes and their authors, in list order.
    std::vector<TrackChange> track_changes;
    std::vector<TrackChangeAuthor> track_change_authors;
    SharedBytes raw_stream;  // the decompressed DocInfo stream; null when absent
    std::optional<std::string> header_tail_xml;
    std::optional<std::string> header_version;
    uint32_t bullet_count = 0;
    uint32_t memo_shape_count = 0;
    bool modified = false;

    // The face of language `lang` with id `id`, or null when there is none.
    const FontFace* font_face(size_t lang, size_t id) const;
    // The change of that id (the first one), or null.
    const TrackChange* track_change(uint32_t id) const;
    // The author of a change: the one with that id; else, when no author has
    // it, the one at that 1-based place in the list (writers number authors
    // both ways); else null.
    const TrackChangeAuthor* track_change_author(uint32_t author_id) const;
};

}  // namespace drel::model
