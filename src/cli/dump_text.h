#pragma once
// Shared pieces of the structure dumps (dump, diag): an output buffer,
// number renderings and the model's variant names.

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/number_format.h"
#include "model/model.h"

namespace drel::cli::dump {

// Lines are collected here and written out in pieces: to standard output,
// or appended to a text when one is given.
class Out {
public:
    explicit Out(std::string* sink = nullptr) : sink_(sink) {}
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    ~Out();
    template <class... A>
    void line(fmt::format_string<A...> f, A&&... a) {
        fmt::format_to(std::back_inserter(buf_), f, std::forward<A>(a)...);
        buf_.push_back('\n');
        maybe_flush();
    }
    // Text without a line end.
    void text(std::string_view s) {
        buf_.append(s);
        maybe_flush();
    }
    void flush();

private:
    void maybe_flush() {
        if (buf_.size() >= (1u << 16)) flush();
    }
    std::string buf_;
    std::string* sink_;
};

// Millimetres of an HWPUNIT length (value × 25.4 / 7200) with one or two decimals.
inline std::string mm1(double hwpunit) { return base::format_fixed(hwpunit * 25.4 / 7200.0, 1); }
inline std::string mm2(double hwpunit) { return base::format_fixed(hwpunit * 25.4 / 7200.0, 2); }
// The picture lines compute value / 7200 × 25.4 instead.
inline std::string pic_mm1(double hwpunit) { return base::format_fixed(hwpunit / 7200.0 * 25.4, 1); }
inline std::string pic_mm2(double hwpunit) { return base::format_fixed(hwpunit / 7200.0 * 25.4, 2); }
inline std::string fixed3(double v) { return base::format_fixed(v, 3); }

inline std::string_view flag(bool v) { return v ? "true" : "false"; }

// The first n characters of a text.
std::string first_chars(std::string_view s, size_t n);
// "{text:q}": the text between double quotes, no escapes.
inline std::string q(std::string_view s) {
    std::string r;
    r.reserve(s.size() + 2);
    r.push_back('"');
    r.append(s);
    r.push_back('"');
    return r;
}
// "{text:?}": between double quotes with escapes.
std::string dbg(std::string_view s);

// Variant names ({x:?}).
std::string_view name(model::TextWrap v);
std::string_view name(model::VertRelTo v);
std::string_view name(model::HorzRelTo v);
std::string_view name(model::VertAlign v);
std::string_view name(model::HorzAlign v);
std::string_view name(model::SizeRelTo v);
std::string_view name(model::TablePageBreak v);
std::string_view name(model::HeaderFooterApply v);
std::string_view name(model::NumberType v);
std::string_view name(model::FieldType v);
std::string_view name(model::FormType v);
std::string_view name(model::FillType v);
std::string_view name(model::ImageFillMode v);
std::string_view name(model::Alignment v);
std::string_view name(model::LineSpacingType v);
std::string_view name(model::HeadType v);
std::string_view name(model::ChartType v);

// Korean placement names of the object lines.
std::string_view wrap_name(model::TextWrap v);
std::string_view vert_rel_name(model::VertRelTo v);
std::string_view horz_rel_name(model::HorzRelTo v);

// "Discriminant(N)" of a control.
std::string discriminant(const model::Control& c);

// "[1, 2, 3]" and "[0A, FF]".
template <class Range>
std::string decimal_list(const Range& r) {
    std::string s = "[";
    bool first = true;
    for (const auto& v : r) {
        if (!first) s += ", ";
        first = false;
        s += fmt::format("{}", v);
    }
    s += "]";
    return s;
}
std::string hex_byte_list(const uint8_t* data, size_t n);

}  // namespace drel::cli::dump
