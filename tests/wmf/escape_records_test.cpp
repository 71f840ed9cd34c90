// META_ESCAPE records: each case one record built from its fields and read
// over a cursor on its body alone.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "wmf/parser/escape_records.h"
#include "wmf/wmf_bytes.h"

namespace drel::wmf {
namespace {

using testing::Bytes;
using testing::Field;
using testing::record;
using Kind = WmfParseError::Kind;
constexpr auto w = Field::w;
constexpr auto d = Field::d;

// The function word can be replaced so that a case may alter its high or low byte; the reader
// accepts 0x0726 and refuses 0x0627, because the low byte 0x26 is the part that has to match.
std::vector<uint8_t> escape_record(std::initializer_list<Field> fields, uint16_t function = record_type::META_ESCAPE) {
    return record(function, fields);
}

// Takes the size and function from the record's own header, low byte first, and starts the cursor
// at byte 6. Positions and remaining bytes therefore count the body alone, while the 6 passed on
// makes the consumed total include the header. The record must hold at least those 6 bytes.
WmfResult<EscapeRecord> read(const std::vector<uint8_t>& rec, size_t* left = nullptr) {
    const uint32_t size = uint32_t(rec[0]) | uint32_t(rec[1]) << 8 | uint32_t(rec[2]) << 16 | uint32_t(rec[3]) << 24;
    WmfCursor body(std::span<const uint8_t>(rec).subspan(6));
    auto r = read_escape_record(body, 6, size, uint16_t(rec[4] | rec[5] << 8));
    // Filled in whether or not the read succeeded, and skipped when the caller passes no pointer.
    if (left) *left = body.remaining();
    return r;
}

// The defaults describe a comment the reader accepts, so a case overrides the one field it is
// about and a failure can be put down to that field.
struct EmfFields {
    uint32_t identifier = kEmfCommentIdentifier, type = 1, version = 0x00010000, flags = 0;
    uint32_t current = 100, data_size = 100;
    // Not derived from data_size: 134 is the 34 bytes of fixed fields that emf_comment writes plus
    // 100 bytes of data. A case that changes data_size has to change this too, or the count check
    // fails first.
    uint16_t byte_count = 134;
};

std::vector<uint8_t> emf_comment(const EmfFields& f) {
    Bytes b;
    // The word 0xBEEF after the version is accepted as it stands, since the case with all defaults
    // expects success.
    b.u32(f.identifier).u32(f.type).u32(f.version).u16(0xBEEF).u32(f.flags).u32(1).u32(f.current).u32(0);
    b.u32(f.data_size).zeros(f.data_size);
    return escape_record({w(escape::META_ESCAPE_ENHANCED_METAFILE), w(f.byte_count), Field::raw(b.b)});
}

// Checks the exact message as well as the kind, so a change in a reader's wording or in the order
// of its checks shows up here.
TEST(WmfEscapes, ChecksAndMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> rec;
        std::optional<Kind> kind;  // none when the read succeeds
        const char* error;
    };
    // The two lengths sit on either side of the STARTDOC limit: 259 bytes are read and 260 are
    // refused.
    const std::vector<uint8_t> name259(259, 'n'), name260(260, 'n');
    // Several rows fix the order of checks. SETLINECAP with count 2 and value 1 reports the count,
    // so its value had already been accepted. In the row with an eps size of 8, the length
    // 4294967272 in the message equals 8 minus 32 in unsigned 32-bit arithmetic. The row with
    // current at 8192 succeeds while data_size stays at 100, so the two need not agree.
    const Case cases[] = {
        {"high byte ignored", escape_record({w(1), w(0)}, 0x0726), std::nullopt, nullptr},
        {"low byte", escape_record({w(1), w(0)}, 0x0627), Kind::MismatchedField,
         "The low-order byte of record_function `0x0627` field must be same as `0x0626`"},
        {"unknown escape", escape_record({w(0x0024), w(0)}), Kind::UnexpectedEnumValue,
         "unexpected value as MetafileEscapes: 0x0024"},
        {"flushout", escape_record({w(escape::FLUSHOUT), w(0)}), Kind::Unsupported,
         "Metafile Escapes `FLUSHOUT` is not supported"},
        {"mxdc", escape_record({w(0x101A), w(0)}), Kind::Unsupported, "Metafile Escapes `MXDC_ESCAPE` is not supported"},
        {"newframe with data", escape_record({w(escape::NEWFRAME), w(2), w(0)}), Kind::MismatchedField,
         "The byte_count `0x0002` field must be `0x0000`"},
        {"startdoc 259", escape_record({w(escape::STARTDOC), w(259), Field::raw(name259)}), std::nullopt, nullptr},
        {"startdoc 260", escape_record({w(escape::STARTDOC), w(260), Field::raw(name260)}), Kind::MismatchedField,
         "The byte_count `260` field must be less than `260`"},
        {"linecap -1", escape_record({w(escape::SETLINECAP), w(4), d(0xFFFFFFFF)}), Kind::UnexpectedEnumValue,
         "unexpected value as PostScriptCap: 0xFFFFFFFF"},
        {"linecap -2", escape_record({w(escape::SETLINECAP), w(4), d(0xFFFFFFFE)}), std::nullopt, nullptr},
        {"linecap count checked after the value", escape_record({w(escape::SETLINECAP), w(2), d(1)}),
         Kind::MismatchedField, "The byte_count `0x0002` field must be `0x0004`"},
        {"linejoin 3", escape_record({w(escape::SETLINEJOIN), w(4), d(3)}), Kind::UnexpectedEnumValue,
         "unexpected value as PostScriptJoin: 0x00000003"},
        {"copycount", escape_record({w(escape::SETCOPYCOUNT), w(4), w(1), w(0)}), Kind::MismatchedField,
         "The byte_count `0x0004` field must be `0x0002`"},
        {"clip function", escape_record({w(escape::CLIP_TO_PATH), w(4), w(3), w(0)}), Kind::UnexpectedEnumValue,
         "unexpected value as PostScriptClipping: 0x0003"},
        {"clip reserved", escape_record({w(escape::CLIP_TO_PATH), w(4), w(2), w(1)}), Kind::MismatchedField,
         "The reserved1 `0x0001` field should be `0x0000`"},
        {"pattern rect", escape_record({w(escape::DRAWPATTERNRECT), w(18), d(0), d(0), d(0), d(0), w(0), w(0)}),
         Kind::MismatchedField, "The byte_count `0x0012` field must be `0x0014`"},
        {"query", escape_record({w(escape::QUERYESCSUPPORT), w(2), w(0x0024)}), Kind::UnexpectedEnumValue,
         "unexpected value as MetafileEscapes: 0x0024"},
        {"feature 7", escape_record({w(escape::GET_PS_FEATURESETTING), w(4), d(7)}), Kind::UnexpectedEnumValue,
         "unexpected value as PostScriptFeatureSetting: 0x00000007"},
        {"feature 0x1FFF", escape_record({w(escape::GET_PS_FEATURESETTING), w(4), d(0x1FFF)}), std::nullopt, nullptr},
        {"eps size above count",
         escape_record({w(escape::ENCAPSULATED_POSTSCRIPT), w(36), d(40), d(1), d(0), d(0), d(0), d(0), d(0), d(0)}),
         Kind::MismatchedField,
         "The byte_count field `0x0024` field must be greater than or equal to size field `0x0028`"},
        {"eps size below 32",
         escape_record({w(escape::ENCAPSULATED_POSTSCRIPT), w(40), d(8), d(1), d(0), d(0), d(0), d(0), d(0), d(0)}),
         Kind::NotEnoughBytes, "expected 4294967272 bytes read, but 0 bytes read"},
        {"emf comment 100", emf_comment({}), std::nullopt, nullptr},
        {"emf comment count", emf_comment({.byte_count = 133}), Kind::MismatchedField,
         "The byte_count `0x00000085` field must be same as `0x00000086`"},
        {"emf comment identifier", emf_comment({.identifier = 1}), Kind::MismatchedField,
         "The comment_identifier `0x00000001` field must be `0x43464D57`"},
        {"emf comment type", emf_comment({.type = 2}), Kind::MismatchedField,
         "The comment_type `0x00000002` field must be `0x00000001`"},
        {"emf comment version", emf_comment({.version = 0x10000 + 1}), Kind::MismatchedField,
         "The version `0x00010001` field must be `0x00010000`"},
        {"emf comment flags", emf_comment({.flags = 4}), Kind::MismatchedField,
         "The flags `0x00000004` field must be `0x00000000`"},
        {"emf comment 8192", emf_comment({.current = 8192}), std::nullopt, nullptr},
        {"emf comment 8193", emf_comment({.current = 8193}), Kind::MismatchedField,
         "The current_record_size `8193` field must be less than or equal to `8192`"},
        // The count check comes first: a wrong identifier is not reached.
        {"emf comment order", emf_comment({.identifier = 1, .byte_count = 0}), Kind::MismatchedField,
         "The byte_count `0x00000000` field must be same as `0x00000086`"},
        {"body too short", escape_record({w(escape::SETMITERLIMIT), w(4), w(1)}), Kind::NotEnoughBytes,
         "expected 4 bytes read, but 2 bytes read"},
    };
    for (const auto& c : cases) {
        auto r = read(c.rec);
        if (!c.kind) {
            // The streamed text is evaluated only when the assertion fails, so error() is not
            // called on a successful read.
            ASSERT_TRUE(r) << c.what << ": " << r.error().message;
            continue;
        }
        // This has to stop the test, because the lines below read an error that exists only for a
        // failed read.
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().kind, c.kind) << c.what;
        if (c.error) {
            EXPECT_EQ(r.error().message, c.error) << c.what;
        }
    }
}

// Covers three results of one read: the decoded fields, the bytes counted as consumed, and where
// the cursor stops.
TEST(WmfEscapes, FieldsKept) {
    struct Case {
        std::vector<uint8_t> rec;
        EscapeFields want;
        // Header, escape function, byte count and the data that was read. STARTDOC with 3 bytes
        // gives 6 + 2 + 2 + 3 = 13. Trailing bytes are not counted: NEWFRAME gives 10 although 4
        // more bytes follow in its record.
        uint64_t consumed;
    };
    // In the GETCOLORTABLE row the two 9 bytes between the start value 2 and the table are read,
    // as the total of 18 shows, but they do not appear in the result.
    const Case cases[] = {
        {escape_record({w(escape::NEWFRAME), w(0), d(0)}), EscapeNone{}, 10},
        {escape_record({w(escape::STARTDOC), w(3), Field::raw({'a', 'b', 'c'})}), EscapeData{{'a', 'b', 'c'}}, 13},
        {escape_record({w(escape::GETCOLORTABLE), w(6), w(2), Field::raw({9, 9, 1, 2, 3, 4})}),
         GetColorTable{2, {1, 2, 3, 4}}, 18},
        {escape_record({w(escape::SETLINECAP), w(4), d(0xFFFFFFFE)}), EscapeDword{0xFFFFFFFE}, 14},
        {escape_record({w(escape::SPCLPASSTHROUGH2), w(9), d(0), w(3), Field::raw({7, 8, 9})}),
         SpclPassthrough2{0, 3, {7, 8, 9}}, 19},
        {escape_record({w(escape::DRAWPATTERNRECT), w(20), d(1), d(2), d(3), d(4), w(5), w(6)}),
         DrawPatternRect{{1, 2}, {3, 4}, 5, 6}, 30},
    };
    for (const auto& c : cases) {
        // Starts away from 0, so the check below cannot pass unless read() has stored a value.
        size_t left = 99;
        auto r = read(c.rec, &left);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_TRUE(r->fields == c.want) << escape_function_name(r->escape_function);
        EXPECT_EQ(r->consumed, c.consumed) << escape_function_name(r->escape_function);
        EXPECT_EQ(left, 0u);  // the rest of the body is skipped
    }
}

// Runs through all 65,536 codes to hold the reader and the name table together: a code is readable
// exactly when it has a name.
TEST(WmfEscapes, FunctionNames) {
    int known = 0;
    // The counter is wider than the code it stands for; a 16-bit one would wrap from 0xFFFF to 0
    // and the loop would not end.
    for (uint32_t v = 0; v <= 0xFFFF; ++v) {
        const Bytes b = Bytes{}.u16(uint16_t(v));
        WmfCursor c(b.b);
        const bool read_ok = read_escape_function(c).has_value();
        // Made a string so that the characters are compared and not two pointers.
        const bool named = std::string(escape_function_name(uint16_t(v))) != "UNKNOWN";
        EXPECT_EQ(read_ok, named) << v;
        known += named;
    }
    // The loop alone would still pass if a code were added to both sides or dropped from both; the
    // total catches that.
    EXPECT_EQ(known, 60);
    EXPECT_STREQ(escape_function_name(0x000F), "META_ESCAPE_ENHANCED_METAFILE");
    EXPECT_STREQ(escape_function_name(0x11D8), "SPCLPASSTHROUGH2");
    EXPECT_STREQ(escape_function_name(0x0C01), "QUERYDIBSUPPORT");
}

}  // namespace
}  // namespace drel::wmf
