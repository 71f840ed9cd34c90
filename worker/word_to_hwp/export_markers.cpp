// The payloads are read by a small state machine over the JSON reader's
// events: a stack of at most eight frames (envelope, item list, record,
// path, story), each knowing what it may meet next. Nothing is built ahead
// of the events and nothing recurses, so any nesting or length of input
// costs no more than the events read before the first refusal.

#include "worker/word_to_hwp/export_markers.h"

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace mirn::word_to_hwp {

namespace {

using Json = nlohmann::json;

// The shape a field's value must have; field_value switches on it. U32Array and Items always open
// a nested frame, Story does so when written as an object, and the rest are finished by a single
// event.
enum class FieldKind : uint8_t { U32, U64, F64, String, U32Array, Story, Items };

// A field's position in its table is its number everywhere else: the element index of the
// positional form, the bit in Frame::seen and the field argument of the setters.
struct FieldSpec {
    std::string_view key;
    FieldKind kind;
};

constexpr std::string_view kEnvelopeName = "struct ExportMarkers";
constexpr std::array<FieldSpec, 2> kEnvelopeFields = {{{"version", FieldKind::U32}, {"items", FieldKind::Items}}};

// The general template has no definition, so reading a record type without its own specialization
// fails to compile.
template <class Record>
struct RecordTraits;

template <>
struct RecordTraits<MeasuredBox> {
    static constexpr std::string_view kName = "struct MeasuredBox";
    // The order is part of the format, since an array-form record is matched by position. The
    // setters below rely on the same numbers (2 is objectIndex, 3 textBoxId, 4 widthPt, 5
    // heightPt), so moving an entry means changing them too.
    static constexpr std::array<FieldSpec, 7> kFields = {{{"story", FieldKind::Story},
                                                          {"path", FieldKind::U32Array},
                                                          {"objectIndex", FieldKind::U64},
                                                          {"textBoxId", FieldKind::U32},
                                                          {"widthPt", FieldKind::F64},
                                                          {"heightPt", FieldKind::F64},
                                                          {"targetModelHash", FieldKind::String}}};
    // The narrowing for field 3 loses nothing, because field_value has already refused a U32 above
    // 4294967295 before it calls this.
    static void set_unsigned(MeasuredBox& r, size_t field, uint64_t v) {
        if (field == 2) r.object_index = v;
        else r.text_box_id = static_cast<uint32_t>(v);
    }
    static void set_float(MeasuredBox& r, size_t field, double v) { (field == 4 ? r.width_pt : r.height_pt) = v; }
    static void set_string(MeasuredBox& r, size_t, std::string&& v) { r.target_model_hash = std::move(v); }
};

template <>
struct RecordTraits<VisualFallback> {
    static constexpr std::string_view kName = "struct VisualFallback";
    static constexpr std::array<FieldSpec, 7> kFields = {{{"story", FieldKind::Story},
                                                          {"path", FieldKind::U32Array},
                                                          {"objectIndex", FieldKind::U64},
                                                          {"kind", FieldKind::String},
                                                          {"reasonCode", FieldKind::String},
                                                          {"imageSha256", FieldKind::String},
                                                          {"sourceText", FieldKind::String}}};
    static void set_unsigned(VisualFallback& r, size_t, uint64_t v) { r.object_index = v; }
    // VisualFallback has no F64 field, so this is not reached; it exists because field_value is
    // compiled for both record types and names the setter.
    static void set_float(VisualFallback&, size_t, double) {}
    static void set_string(VisualFallback& r, size_t field, std::string&& v) {
        // The string fields are numbers 3 to 6, hence the shift: field 5, imageSha256, lands in
        // slot 2. A string field placed elsewhere in kFields would index outside this array.
        std::string* const slots[] = {&r.kind, &r.reason_code, &r.image_sha256, &r.source_text};
        *slots[field - 3] = std::move(v);
    }
};

// Envelope and Record frames have named fields and may take either form. Items and Path are plain
// lists, and Story is the object form of a story with exactly one member.
enum class FrameKind : uint8_t { Envelope, Items, Record, Path, Story };

// Where a story object stands: before its one key, after "body" or "part",
// or after the value (only the closing brace may follow).
enum class StoryState : uint8_t { Key, BodyValue, PartValue, Closed };

struct Frame {
    FrameKind kind = FrameKind::Envelope;
    bool positional = false;  // written as an array
    uint32_t index = 0;       // positional: elements read so far
    int pending = -1;         // object form: the field whose value comes next
    // Seven fields at most use the low seven bits; a record of more than 32 fields would not fit
    // this mask.
    uint32_t seen = 0;        // object form: fields read, one bit each
    StoryState story = StoryState::Key;
};

enum class EventKind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, StartObject, StartArray };

// One JSON event in a common form, with just the member that matches kind filled in. The string
// pointer refers to the parser's own buffer, so it is good for the duration of the callback and no
// longer.
struct Event {
    EventKind kind;
    uint64_t u = 0;
    int64_t i = 0;
    double d = 0;
    std::string* s = nullptr;
};

// The wording used in refusals. An out-of-range number is still called by its JSON kind, so
// 4294967296 for a 32-bit field reads "invalid type: integer, expected u32".
std::string_view event_name(const Event& e) {
    switch (e.kind) {
        case EventKind::Null: return "null";
        case EventKind::Boolean: return "boolean";
        case EventKind::Integer: return "negative integer";
        case EventKind::Unsigned: return "integer";
        case EventKind::Float: return "floating point";
        case EventKind::String: return "string";
        case EventKind::StartObject: return "map";
        case EventKind::StartArray: return "sequence";
    }
    return "value";
}

// The event handler handed to the JSON reader. Values and opening brackets go through value(),
// which looks at the top frame to decide what may come; key() picks the field for the next value,
// and the two end callbacks check completeness before closing the frame. A callback that returns
// false stops the parse, so nothing after the first refusal is looked at.
template <class Record>
class MarkerReader {
    using Traits = RecordTraits<Record>;

public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return value({EventKind::Null}); }
    bool boolean(bool) { return value({EventKind::Boolean}); }
    bool number_integer(number_integer_t v) { return value({EventKind::Integer, 0, v}); }
    bool number_unsigned(number_unsigned_t v) { return value({EventKind::Unsigned, v}); }
    bool number_float(number_float_t v, const string_t&) { return value({EventKind::Float, 0, 0, v}); }
    bool string(string_t& v) { return value({EventKind::String, 0, 0, 0, &v}); }
    // The handler interface demands this callback, though JSON text has no binary values.
    bool binary(binary_t&) { return refuse("unexpected binary value"); }
    bool start_object(size_t) { return value({EventKind::StartObject}); }
    bool start_array(size_t) { return value({EventKind::StartArray}); }
    bool key(string_t& k);
    bool end_object();
    bool end_array();
    // Syntax errors found by the JSON reader itself arrive here and become the refusal text like
    // the other errors.
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) { return refuse(e.what()); }

    bool done() const { return done_; }
    ExportMarkers<Record>& result() { return result_; }
    std::string& error() { return error_; }

private:
    bool value(const Event& e);
    bool field_value(Frame& f, size_t field, FieldKind kind, const Event& e);
    bool push(FrameKind kind, bool positional);
    void pop_and_complete();
    // Keeps the first text, so a later error cannot hide the original cause, and returns false so
    // that callers can refuse and stop the parse in one statement.
    bool refuse(std::string text) {
        if (error_.empty()) error_ = std::move(text);
        return false;
    }
    bool refuse_type(const Event& e, std::string_view expected) {
        return refuse(fmt::format("invalid type: {}, expected {}", event_name(e), expected));
    }

    // Needs an open frame: with depth_ at 0 the index would wrap around, so callers test the depth
    // first.
    Frame& top() { return stack_[depth_ - 1]; }
    // The record being filled. It is called while a Record frame, or a Path or Story frame inside
    // one, is open, and by then the Items case has added the record.
    Record& record() { return result_.items.back(); }
    // Meaningful for Envelope and Record frames alone; other kinds would also get the record's
    // fields, so callers check the kind before asking.
    std::span<const FieldSpec> fields_of(const Frame& f) const {
        if (f.kind == FrameKind::Envelope) return kEnvelopeFields;
        return Traits::kFields;
    }
    std::string_view name_of(const Frame& f) const {
        return f.kind == FrameKind::Envelope ? kEnvelopeName : Traits::kName;
    }

    // The frames sit in a fixed array, so a reference to one stays valid when another is pushed
    // above it.
    std::array<Frame, kMarkerNestingLimit> stack_{};
    size_t depth_ = 0;
    bool done_ = false;
    ExportMarkers<Record> result_;
    std::string error_;
};

template <class Record>
bool MarkerReader<Record>::push(FrameKind kind, bool positional) {
    // The ninth open level is refused here, before the array could be overrun.
    if (depth_ == stack_.size()) return refuse("nesting too deep");
    // Assigning a fresh Frame resets index, pending, seen and story, which may hold leftovers of
    // an earlier record at the same depth.
    stack_[depth_++] = Frame{kind, positional};
    return true;
}

// Closes the top frame and, for a nested value, does the bookkeeping in the parent that
// field_value skipped when it opened the frame. Closing the envelope marks the whole payload as
// done.
template <class Record>
void MarkerReader<Record>::pop_and_complete() {
    --depth_;
    if (depth_ == 0) {
        done_ = true;
        return;
    }
    Frame& parent = top();
    // An item list keeps no count of its own: its records are already in result_.items and their
    // number is free.
    if (parent.kind != FrameKind::Envelope && parent.kind != FrameKind::Record) return;
    if (parent.positional) {
        ++parent.index;
    } else {
        // The pending field is the one whose value opened the closed frame. A record's path, field
        // 1, sets bit 2 here, and clearing pending makes a new key necessary before the next
        // value.
        parent.seen |= 1u << parent.pending;
        parent.pending = -1;
    }
}

template <class Record>
bool MarkerReader<Record>::value(const Event& e) {
    if (done_) return refuse("trailing value");
    if (depth_ == 0) {
        if (e.kind == EventKind::StartObject) return push(FrameKind::Envelope, false);
        if (e.kind == EventKind::StartArray) return push(FrameKind::Envelope, true);
        // The payload has to be an object or an array; a bare null, number or string is refused by
        // name.
        return refuse_type(e, kEnvelopeName);
    }
    Frame& f = top();
    switch (f.kind) {
        case FrameKind::Envelope:
        case FrameKind::Record: {
            const auto fields = fields_of(f);
            size_t field = 0;
            if (f.positional) {
                // Surplus elements are refused as they arrive. A third element in a positional
                // envelope has index 2 and gives "invalid length 3, expected struct ExportMarkers
                // with 2 elements".
                if (f.index >= fields.size())
                    return refuse(fmt::format("invalid length {}, expected {} with {} elements", f.index + 1,
                                              name_of(f), fields.size()));
                field = f.index;
            } else {
                if (f.pending < 0) return refuse("value without a key");
                field = static_cast<size_t>(f.pending);
            }
            return field_value(f, field, fields[field].kind, e);
        }
        case FrameKind::Items:
            if (e.kind != EventKind::StartObject && e.kind != EventKind::StartArray)
                return refuse_type(e, Traits::kName);
            // Opening bracket or brace decides the form for this record alone, so one list may mix
            // both.
            if (!push(FrameKind::Record, e.kind == EventKind::StartArray)) return false;
            // From here until the next record starts, record() means this one, filled in place as
            // its fields arrive.
            result_.items.emplace_back();
            return true;
        case FrameKind::Path:
            // The kind test turns away 1.0, which arrives as Float, and -1, which arrives as
            // Integer; the range test is for unsigned values that do not fit 32 bits.
            if (e.kind != EventKind::Unsigned || e.u > UINT32_MAX) return refuse_type(e, "u32");
            record().path.push_back(static_cast<uint32_t>(e.u));
            return true;
        case FrameKind::Story:
            if (f.story == StoryState::BodyValue) {
                if (e.kind != EventKind::Null) return refuse_type(e, "unit variant `body`");
                record().story = MarkerStory{MarkerStory::Kind::Body, 0};
            } else if (f.story == StoryState::PartValue) {
                if (e.kind != EventKind::Unsigned || e.u > UINT32_MAX) return refuse_type(e, "u32");
                record().story = MarkerStory{MarkerStory::Kind::Part, static_cast<uint32_t>(e.u)};
            } else {
                return refuse("value without a key");
            }
            // Makes key() refuse a second member and lets end_object() accept the closing brace.
            f.story = StoryState::Closed;
            return true;
    }
    return refuse("unexpected value");
}

// Stores one field of an envelope or record. A value that is complete in this event falls through
// to the end, where the frame moves on to its next field. A list or an object-form story returns
// from push() instead, and the frame moves on in pop_and_complete() once the nested value closes;
// advancing in both places would count the field twice.
template <class Record>
bool MarkerReader<Record>::field_value(Frame& f, size_t field, FieldKind kind, const Event& e) {
    const bool envelope = f.kind == FrameKind::Envelope;
    switch (kind) {
        case FieldKind::U32:
            if (e.kind != EventKind::Unsigned || e.u > UINT32_MAX) return refuse_type(e, "u32");
            // The envelope's one U32 field is the version, so no field number is needed; what the
            // number may be is not checked here.
            if (envelope) result_.version = static_cast<uint32_t>(e.u);
            else Traits::set_unsigned(record(), field, e.u);
            break;
        case FieldKind::U64:
            if (e.kind != EventKind::Unsigned) return refuse_type(e, "u64");
            Traits::set_unsigned(record(), field, e.u);
            break;
        case FieldKind::F64:
            // Whole numbers are taken for a float as well, so 72, -3 and 72.5 are all accepted;
            // integers beyond 2^53 may be rounded to the nearest double.
            if (e.kind == EventKind::Unsigned) Traits::set_float(record(), field, static_cast<double>(e.u));
            else if (e.kind == EventKind::Integer) Traits::set_float(record(), field, static_cast<double>(e.i));
            else if (e.kind == EventKind::Float) Traits::set_float(record(), field, e.d);
            else return refuse_type(e, "f64");
            break;
        case FieldKind::String:
            if (e.kind != EventKind::String) return refuse_type(e, "a string");
            // Moves the text out of the parser's buffer, which is not read again after this event.
            Traits::set_string(record(), field, std::move(*e.s));
            break;
        case FieldKind::U32Array:
            if (e.kind != EventKind::StartArray) return refuse_type(e, "a sequence");
            return push(FrameKind::Path, true);
        case FieldKind::Items:
            if (e.kind != EventKind::StartArray) return refuse_type(e, "a sequence");
            return push(FrameKind::Items, true);
        case FieldKind::Story:
            if (e.kind == EventKind::StartObject) return push(FrameKind::Story, false);
            if (e.kind != EventKind::String) return refuse_type(e, "enum MarkerStory");
            // The bare word has no story id, so "part" is valid as the key of an object but not as
            // a string.
            if (*e.s == "part") return refuse("invalid type: unit variant, expected newtype variant");
            if (*e.s != "body") return refuse(fmt::format("unknown variant `{}`, expected `body` or `part`", *e.s));
            record().story = MarkerStory{MarkerStory::Kind::Body, 0};
            break;
    }
    if (f.positional) {
        ++f.index;
    } else {
        f.seen |= 1u << field;
        f.pending = -1;
    }
    return true;
}

// Chooses the field for the next value, or for a story which of its two forms follows. Unknown
// names are refused rather than skipped, so a misspelt member cannot pass unnoticed.
template <class Record>
bool MarkerReader<Record>::key(string_t& k) {
    if (depth_ == 0) return refuse("key outside an object");
    Frame& f = top();
    if (f.kind == FrameKind::Story) {
        // A story has a single member: with {"body": null, "part": 3} the refusal comes at "part",
        // when the state is already Closed.
        if (f.story != StoryState::Key) return refuse("expected the end of enum MarkerStory");
        if (k == "body") f.story = StoryState::BodyValue;
        else if (k == "part") f.story = StoryState::PartValue;
        else return refuse(fmt::format("unknown variant `{}`, expected `body` or `part`", k));
        return true;
    }
    if ((f.kind != FrameKind::Envelope && f.kind != FrameKind::Record) || f.positional)
        return refuse("key outside an object");
    const auto fields = fields_of(f);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key != k) continue;
        // The bit is set once the field's value is complete, so the second occurrence of a key is
        // caught before its value is read.
        if (f.seen & (1u << i)) return refuse(fmt::format("duplicate field `{}`", k));
        f.pending = static_cast<int>(i);
        return true;
    }
    return refuse(fmt::format("unknown field `{}` of {}", k, name_of(f)));
}

template <class Record>
bool MarkerReader<Record>::end_object() {
    if (depth_ == 0) return refuse("unexpected end of object");
    Frame& f = top();
    if (f.kind == FrameKind::Story) {
        // Refuses an empty object, whose state is still Key.
        if (f.story != StoryState::Closed) return refuse("expected enum MarkerStory with one member");
    } else if (f.kind == FrameKind::Envelope || f.kind == FrameKind::Record) {
        const auto fields = fields_of(f);
        // With several fields missing, the message names the first in declaration order, whatever
        // order the input used.
        for (size_t i = 0; i < fields.size(); ++i)
            if (!(f.seen & (1u << i))) return refuse(fmt::format("missing field `{}` of {}", fields[i].key, name_of(f)));
    } else {
        return refuse("unexpected end of object");
    }
    pop_and_complete();
    return true;
}

// Item lists and paths end here at any length, including empty; positional envelopes and records
// must have exactly their declared number of elements. A MeasuredBox closed after five elements
// gives "invalid length 5, expected struct MeasuredBox with 7 elements".
template <class Record>
bool MarkerReader<Record>::end_array() {
    if (depth_ == 0) return refuse("unexpected end of array");
    const Frame& f = top();
    if (f.kind == FrameKind::Envelope || f.kind == FrameKind::Record) {
        const auto fields = fields_of(f);
        if (!f.positional || f.index != fields.size())
            return refuse(fmt::format("invalid length {}, expected {} with {} elements", f.index, name_of(f),
                                      fields.size()));
    } else if (f.kind == FrameKind::Story) {
        return refuse("unexpected end of array");
    }
    pop_and_complete();
    return true;
}

template <class Record>
std::expected<ExportMarkers<Record>, std::string> read_markers(std::string_view text) {
    // The JSON reader would pass over a byte-order mark; no JSON text has one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(std::string("expected value at line 1 column 1"));
    // Nor a NUL byte anywhere, which the JSON reader takes for the end.
    if (text.find('\0') != std::string_view::npos) return std::unexpected(std::string("invalid character NUL"));
    MarkerReader<Record> reader;
    // The last argument asks for the whole input to be consumed, so text after the envelope is an
    // error.
    const bool ok = Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json, true);
    // Success needs both a parse without refusal and a closed envelope, so a partly filled result
    // is never handed out.
    if (!ok || !reader.done()) {
        std::string error = std::move(reader.error());
        if (error.empty()) error = "unreadable payload";
        return std::unexpected(std::move(error));
    }
    return std::move(reader.result());
}

}  // namespace

std::expected<ExportMarkers<MeasuredBox>, std::string> read_measured_box_markers(std::string_view text) {
    return read_markers<MeasuredBox>(text);
}

std::expected<ExportMarkers<VisualFallback>, std::string> read_visual_fallback_markers(std::string_view text) {
    return read_markers<VisualFallback>(text);
}

}  // namespace mirn::word_to_hwp
