/*
 * Collects dump lines in a buffer and turns model values into the words printed in them. Text
 * gathers in an Out until the buffer reaches 64 KiB, flush is called or the object is destroyed;
 * then it goes to the caller's string or, without one, to the console helper. Output therefore
 * appears later than the call that made it. The naming functions use an enum's number as an index
 * into a local table, so the order of a table has to follow the order of its enum.
 */
#include "cli/dump_text.h"

#include "cli/console.h"
#include "document_core/text_utils.h"

namespace drel::cli::dump {

// Writes what is still buffered, so a caller's string must outlive the Out and is complete only
// once this has run or flush was called.
Out::~Out() { flush(); }

void Out::flush() {
    if (sink_)
        sink_->append(buf_);
    else
        out(buf_);
    // Without this the next flush would write the same text again.
    buf_.clear();
}

std::string first_chars(std::string_view s, size_t n) { return core::first_chars(s, n); }
std::string dbg(std::string_view s) { return core::debug_quoted(s); }

namespace {
// Taking the array by reference lets the compiler supply N, so a table can grow without a count to
// update. A number past the end gives "?", and so does a negative one, which becomes a huge size_t
// in the caller's cast. The views point at string literals and stay valid after the call.
template <size_t N>
std::string_view pick(const std::string_view (&names)[N], size_t i) {
    return i < N ? names[i] : std::string_view("?");
}
}  // namespace

std::string_view name(model::TextWrap v) {
    static constexpr std::string_view n[] = {"Square", "Tight", "Through", "TopAndBottom", "BehindText", "InFrontOfText"};
    return pick(n, size_t(v));
}
std::string_view name(model::VertRelTo v) {
    static constexpr std::string_view n[] = {"Paper", "Page", "Para"};
    return pick(n, size_t(v));
}
std::string_view name(model::HorzRelTo v) {
    static constexpr std::string_view n[] = {"Paper", "Page", "Column", "Para"};
    return pick(n, size_t(v));
}
std::string_view name(model::VertAlign v) {
    static constexpr std::string_view n[] = {"Top", "Center", "Bottom", "Inside", "Outside"};
    return pick(n, size_t(v));
}
std::string_view name(model::HorzAlign v) {
    static constexpr std::string_view n[] = {"Left", "Center", "Right", "Inside", "Outside"};
    return pick(n, size_t(v));
}
std::string_view name(model::SizeRelTo v) {
    static constexpr std::string_view n[] = {"Paper", "Page", "Column", "Para", "Absolute"};
    return pick(n, size_t(v));
}
std::string_view name(model::TablePageBreak v) {
    static constexpr std::string_view n[] = {"None", "CellBreak", "RowBreak"};
    return pick(n, size_t(v));
}
std::string_view name(model::HeaderFooterApply v) {
    static constexpr std::string_view n[] = {"Both", "Even", "Odd"};
    return pick(n, size_t(v));
}
std::string_view name(model::NumberType v) {
    static constexpr std::string_view n[] = {"Page", "Footnote", "Endnote", "Picture", "Table", "Equation", "TotalPage"};
    return pick(n, size_t(v));
}
// Here "Unknown" is the name of value 0, while "?" means a number outside the table.
std::string_view name(model::FieldType v) {
    static constexpr std::string_view n[] = {"Unknown",  "Date",     "DocDate",   "Path",
                                             "Bookmark", "MailMerge", "CrossRef", "Formula",
                                             "ClickHere", "Summary", "UserInfo",  "Hyperlink",
                                             "Memo",     "PrivateInfoSecurity", "TableOfContents"};
    return pick(n, size_t(v));
}
std::string_view name(model::FormType v) {
    static constexpr std::string_view n[] = {"PushButton", "CheckBox", "ComboBox", "RadioButton", "Edit"};
    return pick(n, size_t(v));
}
std::string_view name(model::FillType v) {
    static constexpr std::string_view n[] = {"None", "Solid", "Image", "Gradient"};
    return pick(n, size_t(v));
}
std::string_view name(model::ImageFillMode v) {
    static constexpr std::string_view n[] = {"TileAll",    "TileHorzTop", "TileHorzBottom", "TileVertLeft",
                                             "TileVertRight", "FitToSize", "Center",        "CenterTop",
                                             "CenterBottom", "LeftCenter", "LeftTop",       "LeftBottom",
                                             "RightCenter", "RightTop",   "RightBottom",   "Zoom"};
    return pick(n, size_t(v));
}
std::string_view name(model::Alignment v) {
    static constexpr std::string_view n[] = {"Justify", "Left", "Right", "Center", "Distribute", "Split"};
    return pick(n, size_t(v));
}
std::string_view name(model::LineSpacingType v) {
    static constexpr std::string_view n[] = {"Percent", "Fixed", "SpaceOnly", "Minimum"};
    return pick(n, size_t(v));
}
std::string_view name(model::HeadType v) {
    static constexpr std::string_view n[] = {"None", "Outline", "Number", "Bullet"};
    return pick(n, size_t(v));
}
std::string_view name(model::ChartType v) {
    static constexpr std::string_view n[] = {"Bar", "Column", "Line", "Pie", "Area", "Scatter", "Unknown"};
    return pick(n, size_t(v));
}

std::string_view wrap_name(model::TextWrap v) {
    static constexpr std::string_view n[] = {"어울림", "자리차지", "글뒤로", "위아래", "글뒤로", "글앞으로"};
    return pick(n, size_t(v));
}
std::string_view vert_rel_name(model::VertRelTo v) {
    static constexpr std::string_view n[] = {"용지", "쪽", "문단"};
    return pick(n, size_t(v));
}
// The column takes place 2 here, where vert_rel_name has the paragraph; the two tables cannot be
// exchanged.
std::string_view horz_rel_name(model::HorzRelTo v) {
    static constexpr std::string_view n[] = {"용지", "쪽", "단", "문단"};
    return pick(n, size_t(v));
}

// Prints the kind's number, so the text changes if the order of the control kinds does.
std::string discriminant(const model::Control& c) { return fmt::format("Discriminant({})", size_t(c.kind())); }

// Pads to two digits, so byte 10 shows as 0A. With n = 0 the result is "[]" and `data` is not
// read.
std::string hex_byte_list(const uint8_t* data, size_t n) {
    std::string s = "[";
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ", ";
        s += fmt::format("{:02X}", data[i]);
    }
    s += "]";
    return s;
}

}  // namespace drel::cli::dump
