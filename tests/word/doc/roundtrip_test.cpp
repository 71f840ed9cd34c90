// Records filled at random (fixed seed; each optional member present or not)
// give text that an independent checker accepts, and that reads back and is
// written again to the same bytes.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "word/doc/serialize.h"

using namespace tressel::doc;

namespace rt {

// One Rng is passed by reference through the whole tree of fill calls, so the draws form a single
// stream. The constant seed makes that stream repeat; an added, removed or reordered draw changes
// the values that come after it.
struct Rng {
    std::mt19937_64 gen{0x5eed2026};
    // Current nesting, shared by the Box, vector and PropChange overloads. Each raises it around
    // the fill of its contents and must lower it again, or later siblings would come out emptier
    // than intended.
    int depth = 0;
    bool coin() { return gen() & 1; }
    // Gives 0 to n - 1. For n of 0 it returns 0 without drawing, which avoids a modulo by zero.
    size_t below(size_t n) { return n ? gen() % n : 0; }
    // Small list sizes; none below the depth limit.
    size_t count() { return depth > 3 ? 0 : below(3); }
};

// Declared up front so the templates below see every overload.
void fill(bool& v, Rng& r);
void fill(float& v, Rng& r);
void fill(double& v, Rng& r);
void fill(std::string& v, Rng& r);
void fill(char32_t& v, Rng& r);
// bool and char32_t are integral types in C++ too, so the constraint leaves them to their own
// overloads above.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char32_t>)
void fill(T& v, Rng& r);
template <class E>
    requires std::is_enum_v<E>
void fill(E& v, Rng& r);
template <class T> void fill(std::optional<T>& v, Rng& r);
template <class T> void fill(Box<T>& v, Rng& r);
template <class T> void fill(Shared<T>& v, Rng& r);
template <class T> void fill(std::vector<T>& v, Rng& r);
template <class T, size_t N> void fill(std::array<T, N>& v, Rng& r);
template <class A, class B> void fill(std::pair<A, B>& v, Rng& r);
template <class... Ts> void fill(std::variant<Ts...>& v, Rng& r);
template <class T> void fill(PropChange<T>& v, Rng& r);
void fill(StringMap& v, Rng& r);
void fill(BlockRef& v, Rng& r);
void fill(Rgb& v, Rng& r);
void fill(RunProps& v, Rng& r);

// Records: one overload each, listing the members in declared order.
#define RECORD(T, ...)                                                 \
    void fill(T& x, Rng& r);
#include "roundtrip_records.inc"
#undef RECORD

void fill(bool& v, Rng& r) { v = r.coin(); }

void fill(float& v, Rng& r) {
    // Values where float text tends to go wrong: both zeros, a fraction with no exact binary form,
    // near the largest and the smallest magnitude, and the non-finite ones.
    static const float pool[] = {0.0f, -0.0f, 0.1f, 1.5f, 3.0f, -18.0f, 12.5f, 1e-7f, 3.4e38f, 1e16f, 0.001234f,
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
    // The other half is a whole number from -1000000 to 1000000 times a power of two from -40 to
    // 19. A draw of 1500000 with exponent -1 gives 500000 / 2 = 250000. The whole numbers stay
    // below 2^24, so the cast to float is exact.
    if (r.coin())
        v = pool[r.below(std::size(pool))];
    else
        v = std::ldexp(static_cast<float>(static_cast<int64_t>(r.gen() % 2000001) - 1000000),
                       static_cast<int>(r.below(60)) - 40);
}

void fill(double& v, Rng& r) {
    static const double pool[] = {0.0, -0.0, 0.1, 1e16, 1e-6, 1e-5, 5e-324, 1.7976931348623157e308,
                                  1.2345678901234568e17, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()};
    if (r.coin()) {
        v = pool[r.below(std::size(pool))];
    } else {
        // Raw bits reach the whole range of double, subnormals and NaN payloads included, which an
        // arithmetic formula would hardly hit. memcpy reinterprets them without breaking the
        // aliasing rules.
        uint64_t bits = r.gen();
        std::memcpy(&v, &bits, sizeof v);
    }
}

void fill(std::string& v, Rng& r) {
    // Covers characters JSON must escape (quote, backslash, control characters) and UTF-8
    // sequences of two, three and four bytes. The entries are C strings, so none can hold a NUL
    // byte.
    static const char* const pool[] = {"", "a", "Heading1", "tab\there", "quote\"back\\slash", "line\nfeed\r",
                                       "\x01\x1f\x7f", "\xc3\xa9t\xc3\xa9", "\xed\x95\x9c\xea\xb8\x80", "a/b",
                                       "\xef\xbf\xbc", "\xf0\x9f\x98\x80", "\b\f"};
    v = pool[r.below(std::size(pool))];
}

void fill(char32_t& v, Rng& r) {
    // Mixes ASCII, code points that fit in 16 bits, one above U+FFFF, and two that need escaping
    // in JSON.
    static const char32_t pool[] = {U'(', U')', U'\u2612', U'\u222B', U'\U0001D400', U'"', U'\n'};
    v = pool[r.below(std::size(pool))];
}

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char32_t>)
void fill(T& v, Rng& r) {
    // The limits get a quarter of the draws each, since plain random bits would almost never hit
    // them in wide types. For an unsigned T the minimum is 0 as well, so zero then comes up in
    // half the draws.
    switch (r.below(4)) {
        case 0: v = 0; break;
        case 1: v = std::numeric_limits<T>::max(); break;
        case 2: v = std::numeric_limits<T>::min(); break;
        default: v = static_cast<T>(r.gen()); break;
    }
}

template <class E>
    requires std::is_enum_v<E>
void fill(E& v, Rng& r) {
    // The cast relies on enumerators running from 0 without gaps. LineSpacing::Rule has its count
    // written out here, so a fourth enumerator would not be drawn until the 3 is raised.
    if constexpr (std::is_same_v<E, LineSpacing::Rule>)
        v = static_cast<E>(r.below(3));
    else
        v = static_cast<E>(r.below(enum_count<E>()));
}

template <class T>
void fill(std::optional<T>& v, Rng& r) {
    if (r.coin()) {
        v.emplace();
        fill(*v, r);
    } else {
        v.reset();
    }
}

template <class T>
void fill(Box<T>& v, Rng& r) {
    // At depth 4 the test short-circuits: the box stays empty and no coin is drawn. This bounds
    // records that contain themselves through a Box.
    if (r.depth < 4 && r.coin()) {
        ++r.depth;
        fill(v.emplace(), r);
        --r.depth;
    } else {
        v.reset();
    }
}

template <class T>
void fill(Shared<T>& v, Rng& r) {
    // The value is completed as a plain T and wrapped only afterwards, so nothing is written
    // through the Shared handle.
    T t{};
    fill(t, r);
    v = Shared<T>(std::move(t));
}

template <class T>
void fill(std::vector<T>& v, Rng& r) {
    // The size is drawn at the outer depth, before the increment. A list met at depth 3 can still
    // get two elements, but lists inside those elements see depth 4 and stay empty.
    v.resize(r.count());
    ++r.depth;
    for (auto& e : v) fill(e, r);
    --r.depth;
}

template <class T, size_t N>
void fill(std::array<T, N>& v, Rng& r) {
    for (auto& e : v) fill(e, r);
}

template <class A, class B>
void fill(std::pair<A, B>& v, Rng& r) {
    fill(v.first, r);
    fill(v.second, r);
}

// Turns the runtime index into a compile-time one: the fold visits each I, and only the one equal
// to which emplaces and fills its alternative. The trailing zeros give both branches of the
// conditional the type int.
template <class... Ts, size_t... I>
void fill_alternative(std::variant<Ts...>& v, Rng& r, size_t which, std::index_sequence<I...>) {
    ((which == I ? (fill(v.template emplace<I>(), r), 0) : 0), ...);
}

template <class... Ts>
void fill(std::variant<Ts...>& v, Rng& r) {
    fill_alternative(v, r, r.below(sizeof...(Ts)), std::index_sequence_for<Ts...>{});
}

template <class T>
void fill(PropChange<T>& v, Rng& r) {
    fill(v.rev, r);
    ++r.depth;
    // The old value is filled only when the change is met at depth 0 or 1; deeper down it keeps
    // what it had. Without this limit, properties that record their own changes could nest on and
    // on.
    if (r.depth < 3) fill(v.old, r);
    --r.depth;
}

void fill(StringMap& v, Rng& r) {
    v.clear();
    for (size_t i = r.below(3); i > 0; --i) {
        std::string k, val;
        fill(k, r);
        fill(val, r);
        // Keys can repeat, so the map may end up smaller than the number drawn: two draws of "a"
        // leave one entry with the second value.
        v[k] = val;
    }
}

void fill(Rgb& v, Rng& r) {
    v.r = static_cast<uint8_t>(r.gen());
    v.g = static_cast<uint8_t>(r.gen());
    v.b = static_cast<uint8_t>(r.gen());
}

void fill(BlockRef& v, Rng& r) {
    // A fresh block for each reference, so filled records do not share blocks and the reference is
    // not null.
    v = std::make_shared<Block>();
    fill(*v, r);
}

void fill(RunProps& v, Rng& r) {
    CharProps c;
    fill(c, r);
    v = std::move(c);
}

// The record list is included a second time, now producing function bodies where the first pass
// produced declarations. A member left out of the list keeps its default value and goes untested.
#define MEMBER(m) fill(x.m, r);
#define RECORD(T, ...)         \
    void fill(T& x, Rng& r) { \
        __VA_ARGS__            \
    }
#include "roundtrip_records.inc"
#undef RECORD
#undef MEMBER

template <class T>
T random_record(Rng& r) {
    T x{};
    fill(x, r);
    return x;
}

}  // namespace rt

namespace {

// Every record form, filled at random, written as compact text lines.
std::vector<std::string> random_texts(size_t rounds) {
    // A new generator per call makes equal round counts give equal lines, which SameSeedSameText
    // checks.
    rt::Rng r;
    std::vector<std::string> lines;
    auto add = [&](const Json& j) { lines.push_back(to_json_text(j)); };
    for (size_t i = 0; i < rounds; ++i) {
        add(serialize_paragraph(rt::random_record<Paragraph>(r)));
        add(serialize_table(rt::random_record<Table>(r)));
        add(serialize_inline_object(rt::random_record<InlineObject>(r)));
        add(serialize_inline_object(rt::random_record<InlineObject>(r)));
        add(text_box_marker_value(rt::random_record<InlineObject>(r), rt::random_record<ShapeStory>(r)));
        add(serialize_char_props(rt::random_record<CharProps>(r)));
        add(serialize_para_props(rt::random_record<ParaProps>(r)));
        add(serialize_table_props(rt::random_record<TableProps>(r)));
        add(serialize_row_props(rt::random_record<RowProps>(r)));
        add(serialize_cell_props(rt::random_record<CellProps>(r)));
        add(serialize_section_props(rt::random_record<SectionProps>(r)));
        add(serialize_shape_extra(rt::random_record<ShapeExtra>(r)));
        add(serialize_graphic(rt::random_record<Graphic>(r)));
        add(serialize_picture_appearance(rt::random_record<PictureAppearance>(r)));
        add(serialize_chart_spec(rt::random_record<ChartSpec>(r)));
        add(serialize_smart_art_spec(rt::random_record<SmartArtSpec>(r)));
        add(serialize_math(rt::random_record<Math>(r)));
        add(serialize_content_control(rt::random_record<ContentControl>(r)));
        add(serialize_model3d_spec(rt::random_record<Model3dSpec>(r)));
        add(serialize_resolved_note_props(rt::random_record<ResolvedNoteProps>(r)));
        add(serialize_shape_fill(rt::random_record<ShapeFill>(r)));
        add(serialize_line_dash(rt::random_record<LineDash>(r)));
        add(serialize_canvas_style(rt::random_record<CanvasStyle>(r)));
        add(serialize_text_effects(rt::random_record<TextEffects>(r)));
        add(serialize_float(rt::random_record<Float>(r)));
    }
    return lines;
}

}  // namespace

TEST(WordJsonRoundTrip, RandomRecordsReadBackToTheSameBytes) {
    auto lines = random_texts(200);
    size_t checked = 0;
    for (const auto& text : lines) {
        Json back = Json::parse(text);  // throws on malformed text
        // Compares bytes, not values: a NaN would differ from itself, and a changed key order or
        // number layout would go unnoticed.
        ASSERT_EQ(to_json_text(back), text);
        ++checked;
    }
    // Each round adds 25 lines, so this number must follow when a form is added to random_texts.
    EXPECT_EQ(checked, 200u * 25u);
}

TEST(WordJsonRoundTrip, SameSeedSameText) {
    EXPECT_EQ(random_texts(5), random_texts(5));
}

TEST(WordJsonRoundTrip, IndependentCheckerAcceptsTheText) {
    if (std::system(TRESSEL_PYTHON " -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    auto path = ::drel::testing::temp_root() / ("word_json_form_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes and flushes the file before the checker opens it. Binary mode
        // keeps line ends as written.
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : random_texts(200)) out << l << '\n';
        // The golden-style fixed values too: float layout and escapes.
        out << to_json_text(Json::array({json_f64(1e16), json_f64(1.5e-7), json_f64(-0.0), json_f64(0.00001),
                                          json_f32(0.1f), json_u64(3), json_f64(3.0), json_i64(-3)}))
            << '\n';
    }
    std::string cmd = std::string(TRESSEL_PYTHON " ") + TRESSEL_JSON_CHECKER + " " + path.string();
    int rc = std::system(cmd.c_str());
    std::filesystem::remove(path);
    EXPECT_EQ(rc, 0) << cmd;
}

TEST(WordJsonRoundTrip, CheckerRefusesBadText) {
    if (std::system(TRESSEL_PYTHON " -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    // A lenient JSON parser would take these: keys out of order (also nested), a repeated key, a
    // trailing zero, three needless exponent spellings, and escapes for characters that can stand
    // as they are.
    const char* bad[] = {R"({"b":1,"a":2})", R"({"a":1,"a":1})", R"([1.50])", R"([1e+16])", R"([3.0e0])",
                         R"(["\u00e9"])", R"(["\/"])", R"([1E16])", R"({"a":[{"y":1,"x":2}]})"};
    auto path = ::drel::testing::temp_root() / ("word_json_bad_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(path, std::ios::binary);
        for (const char* b : bad) out << b << '\n';
    }
    std::string cmd = std::string(TRESSEL_PYTHON " ") + TRESSEL_JSON_CHECKER + " --all-bad " + path.string() +
                      " >/dev/null 2>&1";
    // With --all-bad an exit code of 0 means that all the lines were refused.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "the checker let one of the bad texts pass";
    std::filesystem::remove(path);
}
