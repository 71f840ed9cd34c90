// The conversion's support routines: manifest, side-data and story tests,
// private names, proof state, insets, form-field lists, SmartArt text
// placement, point conversion and canonical JSON.

#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "base/utf.h"
#include "support/measure.h"
#include "worker/word_to_hwp/support.h"

namespace mirn::word_to_hwp {
namespace {

// Calls the support functions directly, without a conversion context, and compares their results
// with fixed values, mostly from tables whose rows sit on both sides of a limit. The tests share
// no state beyond the two content types declared here. Two go further than a table: white space is
// compared with ICU over the whole Unicode range, and part of the SmartArt search is held to a
// limit of CPU time.
constexpr std::string_view kChart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr std::string_view kDiagramData = "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml";

TEST(ConversionSupport, ManifestTests) {
    // The manifest pairs part names with content types. The three flags are the expected answers
    // of the three functions, which look just at parts whose names are not in claimed; a claimed
    // name with no part changes nothing.
    struct Case {
        PartManifest manifest;
        NameSet claimed;
        bool any, diagram, chart;
    };
    // A chart needs the exact content type: the 65 characters cut to 64, or with an x added, make
    // an unclaimed part but not a chart. In the row with two parts the chart is claimed, so the
    // binary part alone sets any.
    const Case cases[] = {
        {{}, {}, false, false, false},
        {{}, {"word/charts/chart1.xml"}, false, false, false},
        {{{"word/charts/chart1.xml", std::string(kChart)}}, {}, true, false, true},
        {{{"word/charts/chart1.xml", std::string(kChart)}}, {"word/charts/chart1.xml"}, false, false, false},
        // A longer content type is no chart; a diagram type is found inside.
        {{{"word/charts/chart1.xml", std::string(kChart) + "x"}}, {}, true, false, false},
        {{{"word/charts/chart1.xml", std::string(kChart).substr(0, 64)}}, {}, true, false, false},
        {{{"word/diagrams/data1.xml", std::string(kDiagramData)}}, {}, true, true, false},
        {{{"word/diagrams/drawing1.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml"}}, {}, true, true,
         false},
        {{{"a.bin", "application/octet-stream"}, {"b.xml", std::string(kChart)}}, {"b.xml"}, true, false, false},
        // Names compare exactly.
        {{{"word/charts/chart1.xml", std::string(kChart)}}, {"/word/charts/chart1.xml"}, true, false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(has_unclaimed_part(c.manifest, c.claimed), c.any) << i;
        EXPECT_EQ(has_unclaimed_diagram_part(c.manifest, c.claimed), c.diagram) << i;
        EXPECT_EQ(has_unclaimed_chart_part(c.manifest, c.claimed), c.chart) << i;
    }
}

TEST(ConversionSupport, SideDataAndStories) {
    const auto bytes = std::make_shared<const std::vector<uint8_t>>();
    const std::map<std::string, doc::SideBytes> side = {
        {"tressel:aiNotes", bytes}, {"word/webSettings.xml", bytes}, {"tressel:settings.orig", bytes},
        {"MIRN/Session.JSON", bytes}, {"Z", bytes}};
    // Private keys are skipped with nothing handled; the smallest remaining
    // key in byte order comes first ("Z" < "t" < "w").
    EXPECT_EQ(first_unhandled_side_data_key(side, {}), "Z");
    EXPECT_EQ(first_unhandled_side_data_key(side, {"Z"}), "tressel:settings.orig");
    EXPECT_EQ(first_unhandled_side_data_key(side, {"Z", "tressel:settings.orig"}), "word/webSettings.xml");
    EXPECT_EQ(first_unhandled_side_data_key(side, {"Z", "tressel:settings.orig", "word/webSettings.xml"}),
              std::nullopt);
    EXPECT_EQ(first_unhandled_side_data_key({}, {"x"}), std::nullopt);

    std::map<uint32_t, doc::StoryPart> stories;
    EXPECT_FALSE(has_unreferenced_story(stories, {}));
    // The check runs from stories to references, so a reference to a story that does not exist is
    // ignored.
    EXPECT_FALSE(has_unreferenced_story(stories, {4}));
    stories[3] = {};
    stories[9] = {};
    EXPECT_TRUE(has_unreferenced_story(stories, {}));
    EXPECT_TRUE(has_unreferenced_story(stories, {3}));
    EXPECT_FALSE(has_unreferenced_story(stories, {3, 9}));
    EXPECT_FALSE(has_unreferenced_story(stories, {1, 3, 9, 12}));
}

TEST(ConversionSupport, PrivateNames) {
    // Letter case is ignored, and tressel:ai also matches as the start of a longer name, while
    // tressel:a is too short. A leading slash or a trailing space makes mirn/session.json an
    // ordinary name.
    const std::pair<std::string_view, bool> cases[] = {
        {"", false},
        {"tressel:ai", true},
        {"Tressel:AI.conversation", true},
        {"tressel:a", false},
        {"tressel:settings.orig", false},
        {"mirn:draft", true},
        {"MIRN:Session", true},
        {"mirn/chat.json", true},
        {"mirn/state.json", true},
        {"mirn:smart-state", true},
        {"mirn:conversation", true},
        {"MIRN/Session.JSON", true},
        {"/mirn/session.json", false},
        {"mirn/session.json ", false},
        {"mirn/smart-document.json", true},
        {"customXml/mirn-smart-state.xml", true},
        {"customxml/item1.xml", false},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(is_private_part_name(name), want) << name;
}

TEST(ConversionSupport, ProofStateAndInsets) {
    // Values are compared with case and spaces intact, so "Dirty" and "clean " both count as other
    // values.
    EXPECT_TRUE(proof_state_has_other_value({{"w:spelling", "clean"}, {"w:grammar", "Dirty"}}));
    EXPECT_FALSE(proof_state_has_other_value({{"w:grammar", "dirty"}}));
    EXPECT_FALSE(proof_state_has_other_value({{"anything", "clean"}, {"w:grammar", "dirty"}}));
    EXPECT_TRUE(proof_state_has_other_value({{"w:spelling", "clean "}}));
    EXPECT_FALSE(proof_state_has_other_value({}));

    const float defaults[] = {2.25f, 0.0f, 2.25f, 0.0f};
    struct Case {
        std::vector<float> insets;
        bool differ;
    };
    // An inset differs when it is more than 0.001 away from its default. Pairs are compared up to
    // the shorter length: {2.25, 5} differs by its 5 against 0, while a fifth value of 99 has no
    // partner and is ignored.
    const Case cases[] = {
        {{2.25f, 0.0f, 2.25f, 0.0009f}, false},
        {{2.25f, 0.0f, 2.25f, 0.002f}, true},
        {{2.25f, 0.0f, 2.25f, 0.001f}, false},  // exactly the tolerance
        {{2.251f, 0.0f, 2.25f, 0.0f}, false},   // 2.251f − 2.25f is just below 0.001f
        {{2.2511f, 0.0f, 2.25f, 0.0f}, true},
        {{2.25f, 0.0f}, false},                 // the shorter length counts
        {{2.25f, 5.0f}, true},
        {{}, false},
        {{2.25f, 0.0f, 2.25f, 0.0f, 99.0f}, false},
    };
    // The leading :: is needed because mirn::testing from measure.h would be found before Google
    // Test's namespace.
    for (const Case& c : cases) EXPECT_EQ(insets_differ(c.insets, defaults), c.differ) << ::testing::PrintToString(c.insets);
}

TEST(ConversionSupport, CharsSkippingObjectMarks) {
    // Offsets are byte positions in the original text, marks included: a at 0, a 3-byte mark, the
    // 3-byte syllable at 4, another mark, the 4-byte emoji at 10 and b at 14.
    const std::vector<TextChar> want = {{0, U'a'}, {4, U'\uAC00'}, {10, U'\U0001F600'}, {14, U'b'}};
    EXPECT_EQ(chars_skipping_object_marks("a\xEF\xBF\xBC\xEA\xB0\x80\xEF\xBF\xBC\xF0\x9F\x98\x80" "b"), want);
    EXPECT_TRUE(chars_skipping_object_marks("").empty());
    EXPECT_TRUE(chars_skipping_object_marks("\xEF\xBF\xBC\xEF\xBF\xBC").empty());
}

TEST(ConversionSupport, ListEntries) {
    struct Case {
        std::vector<doc::ListItem> entries;
        bool unrepresentable;
    };
    // For either member 1024 letters pass and 1025 do not. Tab, line feed and carriage return are
    // allowed, while the other control characters tried below 0x20, U+FFFE and U+FFFF are not, in
    // line with the characters XML 1.0 admits.
    const Case cases[] = {
        {{{std::string(1024, 'a'), ""}}, false},
        {{{std::string(1025, 'a'), ""}}, true},
        {{{"x", std::string(1024, 'v')}}, false},
        {{{"x", std::string(1025, 'v')}}, true},
        {{{"A", "a\tb"}}, false},
        {{{"A", "a\vb"}}, true},
        {{{"A\n\r", "\r\n"}}, false},
        {{{"A", std::string("\0", 1)}}, true},
        {{{"\x1F", ""}}, true},
        {{{"\x7F", ""}}, false},
        {{{"a\xEF\xBF\xBE", ""}}, true},
        {{{"", "\xEF\xBF\xBF"}}, true},
        {{{"\xEF\xBF\xBD", ""}}, false},
        // The first bad entry anywhere counts.
        {{{"fine", ""}, {"fine", ""}, {"bad\x01", ""}}, true},
        {{}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(list_entries_unrepresentable(cases[i].entries), cases[i].unrepresentable) << i;

    // An entry with an empty value uses its first string as the value. A search by value for A
    // therefore finds entry 0, ahead of entry 1 whose value is A; C is not found, because that
    // entry has its own value c.
    const std::vector<doc::ListItem> entries = {{"A", ""}, {"B", "A"}, {"C", "c"}};
    EXPECT_EQ(find_list_entry_by_value(entries, "A"), &entries[0]);
    EXPECT_EQ(find_list_entry(entries, "B", "A"), &entries[1]);
    // An empty value in the search accepts whatever value the entry has, but the first string must
    // still match exactly.
    EXPECT_EQ(find_list_entry(entries, "B", ""), &entries[1]);
    EXPECT_EQ(find_list_entry(entries, "A", "A"), &entries[0]);
    EXPECT_EQ(find_list_entry(entries, "A", "B"), nullptr);
    EXPECT_EQ(find_list_entry(entries, "C", "C"), nullptr);
    EXPECT_EQ(find_list_entry(entries, "c", ""), nullptr);
    EXPECT_EQ(find_list_entry_by_value(entries, "c"), &entries[2]);
    EXPECT_EQ(find_list_entry_by_value(entries, "C"), nullptr);
    EXPECT_EQ(find_list_entry_by_value(entries, ""), nullptr);
}

TEST(ConversionSupport, WhiteSpaceIsUnicodeWhiteSpace) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates have no valid UTF-8 form, so they cannot be tried.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string s;
        drel::base::append_utf8(s, c);
        const bool white = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
        ASSERT_EQ(strip_whitespace(s).empty(), white) << std::hex << uint32_t(c);
    }
    EXPECT_EQ(strip_whitespace(" a\tb\xE3\x80\x80" "c\xC2\xA0\xE2\x80\xA8 "), "abc");
}

TEST(ConversionSupport, SmartArtItemText) {
    struct Case {
        std::vector<std::string_view> shapes;  // texts of the drawing's text shapes
        std::vector<std::string_view> items;
        bool outside;
    };
    // Each item that is not blank needs characters of its own in the joined drawing text, in any
    // order. In ababa, taking aba at 0 leaves just ba, so ab must go to 0 and aba to 2. In abab,
    // aba and ab need 5 characters where 4 exist.
    const Case cases[] = {
        {{"ab"}, {"a b"}, false},
        {{"a", "b"}, {"ab"}, false},          // across two shapes
        {{"Sales"}, {"Sales"}, false},
        {{"Sales"}, {"Sales", "Sales"}, true},  // two items need two places
        {{"Sales", "Sales"}, {"Sales", "Sales"}, false},
        {{"AB"}, {"AB", "A"}, true},  // "A" has no characters of its own
        {{"AB", "A"}, {"AB", "A"}, false},
        {{"ababa"}, {"ab", "aba"}, false},  // needs "ab" then "aba", not the leftmost "aba"
        {{"ababa"}, {"aba", "ab"}, false},
        {{"abab"}, {"aba", "ab"}, true},
        {{"aaaa"}, {"aa", "aa"}, false},
        {{"aaa"}, {"aa", "aa"}, true},
        {{"x"}, {"", " ", "\t"}, false},  // empty item texts always show
        {{}, {"a"}, true},
        {{}, {}, false},
        {{"Q1 Q2"}, {"Q2", "Q1"}, false},  // any order
        {{"\xEA\xB0\x80\xEB\x82\x98"}, {"\xEB\x82\x98", "\xEA\xB0\x80"}, false},
        {{"other"}, {"Sales"}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<doc::GraphicItem> shapes;
        shapes.push_back(doc::item::Shape{});
        for (auto t : c.shapes) {
            doc::item::Text text;
            text.text = std::string(t);
            shapes.push_back(text);
        }
        std::vector<doc::SmartArtItem> items;
        for (auto t : c.items) items.push_back(doc::SmartArtItem{std::string(t)});
        const std::string drawing = strip_whitespace(concat_shape_texts(shapes));
        EXPECT_EQ(has_item_text_outside(items, drawing), c.outside) << i;
    }
}

TEST(ConversionSupport, SmartArtSearchStaysBounded) {
    // Many items that fit only one way round: found quickly and exactly.
    std::string drawing;
    std::vector<doc::SmartArtItem> items;
    for (int i = 0; i < 2000; ++i) {
        drawing += "ab";
        items.push_back(doc::SmartArtItem{i % 2 ? "ba" : "ab"});
    }
    drawing += "a";  // "abab…aba": 1000 "ab" and 1000 "ba" fit side by side
    // The drawing has 4001 characters and the items take 4000: the ab items fill the first 2000,
    // one a is skipped, and the ba items fill the last 2000. One more item would need 4002.
    EXPECT_FALSE(has_item_text_outside(items, drawing));
    items.push_back(doc::SmartArtItem{"ab"});
    EXPECT_TRUE(has_item_text_outside(items, drawing));

    // Items that must alternate to fit: found, or proved impossible, by
    // the search (no count or length test decides these).
    std::string alternating;
    for (int i = 0; i < 40; ++i) alternating += "ab";
    // The drawing is cut to 78 characters. After an aba the next character is b, so with nothing
    // skipped aba and bab have to alternate; two of the same kind in a row cost one skipped
    // character.
    const auto fits = [&](int aba, int bab) {
        std::vector<doc::SmartArtItem> v;
        for (int i = 0; i < aba; ++i) v.push_back(doc::SmartArtItem{"aba"});
        for (int i = 0; i < bab; ++i) v.push_back(doc::SmartArtItem{"bab"});
        return !has_item_text_outside(v, alternating.substr(0, 78));
    };
    const auto start = mirn::testing::thread_cpu_now();
    // 26 items of 3 fill all 78 characters, so nothing can be skipped and 13 of each is the one
    // split that works.
    EXPECT_TRUE(fits(13, 13));
    EXPECT_FALSE(fits(14, 12));
    EXPECT_FALSE(fits(12, 14));
    // 25 items take 75 characters. The 11 bab part the 14 aba into at most 12 runs, so twice an
    // aba follows an aba at the cost of one character, and 77 are used.
    EXPECT_TRUE(fits(14, 11));
    // The limit covers the four searches together, two of which must prove that no placement
    // exists.
    EXPECT_LT(mirn::testing::thread_cpu_now() - start, std::chrono::seconds(1));
}

TEST(ConversionSupport, PointsToHwpunit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points are multiplied by 100 and rounded half away from zero: 0.125 gives 12.5, then 13.
    // 1.005f lies just below 1.005, and a product in single precision would become 100.5 and round
    // to 101; the expected 100 needs a wider type.
    const auto got = points_to_hwpunit(std::vector<doc::PointF>{{0.125f, 0}, {-0.125f, 0}, {21474800.0f, -21474800.0f},
                                                                {1.005f, 0.015f}, {10.0f, 20.0f}},
                                       {0, 0});
    ASSERT_TRUE(got.has_value());
    const std::vector<model::Point> want = {{13, 0}, {-13, 0}, {2147480000, -2147480000}, {100, 1}, {1000, 2000}};
    EXPECT_EQ(*got, want);
    // Offsets are taken from the origin in single precision.
    EXPECT_EQ(points_to_hwpunit(std::vector<doc::PointF>{{15.5f, 7.25f}}, {5.5f, 10.0f}),
              (std::vector<model::Point>{{1000, -275}}));
    // The range applies after the origin is taken off: 21474790 + 10 lands on the accepted
    // 21474800.
    EXPECT_EQ(points_to_hwpunit(std::vector<doc::PointF>{{-10.0f, 21474790.0f}}, {0.0f, -10.0f}),
              (std::vector<model::Point>{{-1000, 2147480000}}));
    // 21474802 is the next float after the accepted 21474800 and is refused, though 2147480200
    // would fit an int32. One bad point fails the whole list.
    const std::vector<doc::PointF> failing[] = {
        {{3e7f, 0}}, {{0, -3e7f}}, {{inf, 0}}, {{0, nan}}, {{1, 1}, {nan, 0}}, {{21474802.0f, 0}},
    };
    for (const auto& points : failing)
        EXPECT_EQ(points_to_hwpunit(points, {0, 0}), std::unexpected(std::string("INVALID_DIMENSION")));
    EXPECT_EQ(points_to_hwpunit(std::vector<doc::PointF>{{0, 0}}, {inf, 0}),
              std::unexpected(std::string("INVALID_DIMENSION")));
    // With no points to convert, the origin is not checked either.
    EXPECT_TRUE(points_to_hwpunit({}, {nan, nan})->empty());
}

TEST(ConversionSupport, CanonicalJson) {
    doc::Json v = doc::Json::parse(R"({"b":[{"z":1,"a":2}],"a":{"y":null,"x":"s"},"c":1.5})");
    // Keys are sorted at each depth, while array elements keep their order.
    const auto canonical = canonicalize_json(v);
    ASSERT_TRUE(canonical.has_value());
    EXPECT_EQ(doc::to_json_text(*canonical), R"({"a":{"x":"s","y":null},"b":[{"a":2,"z":1}],"c":1.5})");
    EXPECT_EQ(*canonicalize_json(doc::Json(3)), doc::Json(3));

    const auto nested = [](size_t levels, bool objects) {
        doc::Json j = 0;
        // Each pass wraps the value in one more container, so levels counts the containers around
        // the innermost 0.
        for (size_t i = 0; i < levels; ++i) j = objects ? doc::Json{{"k", std::move(j)}} : doc::Json::array({std::move(j)});
        return j;
    };
    for (const bool objects : {false, true}) {
        EXPECT_TRUE(canonicalize_json(nested(512, objects)).has_value());
        EXPECT_EQ(canonicalize_json(nested(513, objects)), std::unexpected(std::string("INVALID_EXPORT_MARKER_MODEL")));
        // The depth check has to act on the way down; following 100,000 levels by recursion first
        // could use up the stack.
        EXPECT_EQ(canonicalize_json(nested(100000, objects)),
                  std::unexpected(std::string("INVALID_EXPORT_MARKER_MODEL")));
    }
    // The result is ordered by key and its values are made canonical too, so c and d change places
    // inside b.
    const auto members = collect_canonical_members(doc::Json::parse(R"({"b":{"d":1,"c":2},"a":0})").get<doc::Json::object_t>());
    ASSERT_TRUE(members.has_value());
    ASSERT_EQ(members->size(), 2u);
    EXPECT_EQ(members->begin()->first, "a");
    EXPECT_EQ(doc::to_json_text(members->at("b")), R"({"c":2,"d":1})");
}

}  // namespace
}  // namespace mirn::word_to_hwp
