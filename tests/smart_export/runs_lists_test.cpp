// Character shapes of runs and list membership of paragraphs.

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "smart_export/builders.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::Fixture;
using testing::text_run;

// Overlays extra on the plain run, so a key present in both takes the value from extra. Keys can
// be replaced or added but not removed, which is why cases that need a missing key build their
// Json from scratch.
Json run_with(Json extra) {
    Json r = text_run("x");
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

// Style values are matched strictly: a word in another case, a shortened word or a colour with a
// leading # leaves the default in place instead of failing the run.
TEST(SmartExportRuns, StyleKeys) {
    struct Case {
        Json extra;
        std::function<void(const model::CharShape&)> check;
    };
    // Sizes are stored in hundredths and rounded: 10.125 becomes 1012.5 and then 1013. Spacing of
    // exactly 10000 either way is still accepted, while FailuresInOrder expects 10000.5 to be
    // refused.
    const Case cases[] = {
        {{{"size", 0}}, [](const auto& cs) { EXPECT_EQ(cs.base_size, 0); }},
        {{{"size", 10.125}}, [](const auto& cs) { EXPECT_EQ(cs.base_size, 1013); }},
        {{{"size", 10.5}, {"bold", true}, {"color", "1F4E79"}},
         [](const auto& cs) {
             EXPECT_EQ(cs.base_size, 1050);
             EXPECT_TRUE(cs.bold);
             // The model keeps red in the low byte, so the hex pairs are reversed: 1F 4E 79
             // becomes 0x00794E1F. With eight digits the first pair is dropped, so AABBCCDD is
             // read as BB CC DD and gives 0x00DDCCBB.
             EXPECT_EQ(cs.text_color, 0x00794E1Fu);
         }},
        {{{"vertical", "SUPERSCRIPT"}}, [](const auto& cs) { EXPECT_FALSE(cs.superscript || cs.subscript); }},
        {{{"vertical", "super"}}, [](const auto& cs) { EXPECT_FALSE(cs.superscript || cs.subscript); }},
        {{{"vertical", "superscript"}}, [](const auto& cs) { EXPECT_TRUE(cs.superscript && !cs.subscript); }},
        {{{"vertical", "subscript"}}, [](const auto& cs) { EXPECT_TRUE(cs.subscript && !cs.superscript); }},
        {{{"color", "#FF0000"}}, [](const auto& cs) { EXPECT_EQ(cs.text_color, 0u); }},
        {{{"color", "FF0000"}}, [](const auto& cs) { EXPECT_EQ(cs.text_color, 0x000000FFu); }},
        {{{"color", "AABBCCDD"}}, [](const auto& cs) { EXPECT_EQ(cs.text_color, 0x00DDCCBBu); }},
        {{{"bold", 1}, {"italic", true}, {"underline", true}, {"strike", "yes"}},
         [](const auto& cs) {
             // The flags count only as a JSON true. The number 1 for bold and the text "yes" for
             // strike leave both off, while italic and underline in the same run are switched on.
             EXPECT_FALSE(cs.bold);
             EXPECT_TRUE(cs.italic);
             EXPECT_EQ(cs.underline_type, 1);
             EXPECT_FALSE(cs.strikeout);
         }},
        {{{"spacing", -10000}}, [](const auto& cs) { EXPECT_EQ(cs.spacings[0], 0); }},
        {{{"spacing", 10000}}, [](const auto& cs) { EXPECT_EQ(cs.spacings[0], 0); }},
        {{{"spacing", "wide"}}, [](const auto& cs) { EXPECT_TRUE(cs.use_font_space); }},
    };
    for (const auto& c : cases) {
        // A new fixture per case, because building a run can append fonts and border fills to the
        // document and would otherwise carry over into the next case.
        Fixture f;
        const auto cs = build_run_char_shape(f.context, run_with(c.extra));
        ASSERT_TRUE(cs) << c.extra.dump() << cs.error();
        EXPECT_FALSE(cs->raw_data);
        EXPECT_EQ(cs->ratios[3], 100);
        EXPECT_EQ(cs->rel_sizes[3], 100);
        c.check(*cs);
    }
}

// Pins which check reports first. A run with both a bad size and a bad spacing must answer
// "Invalid size", so swapping those checks changes the error that callers see.
TEST(SmartExportRuns, FailuresInOrder) {
    struct Case {
        Json run;
        const char* error;
    };
    // A missing size and a size given as text fail like a negative one. A font name without a key
    // does not help: the font is found through fontKey, which must be a string known to the
    // context.
    const Case cases[] = {
        {run_with({{"size", -1}}), "Invalid size"},
        {run_with({{"size", "10"}}), "Invalid size"},
        {Json{{"fontKey", "f"}}, "Invalid size"},
        {run_with({{"size", -1}, {"spacing", 10000.5}}), "Invalid size"},
        {run_with({{"spacing", 10000.5}}), "Invalid character spacing"},
        {run_with({{"spacing", -10000.5}}), "Invalid character spacing"},
        {run_with({{"fontKey", "g"}}), "FONT_UNAVAILABLE"},
        {Json{{"size", 10}, {"font", "Fixture"}}, "FONT_UNAVAILABLE"},
        {run_with({{"fontKey", 1}}), "FONT_UNAVAILABLE"},
    };
    for (const auto& c : cases) {
        Fixture f;
        const auto cs = build_run_char_shape(f.context, c.run);
        ASSERT_FALSE(cs) << c.run.dump();
        EXPECT_EQ(cs.error(), c.error) << c.run.dump();
    }
    Fixture f;
    // With the key table emptied even the plain run fails, so there is no fallback font.
    f.context.font_ids.clear();
    EXPECT_EQ(build_run_char_shape(f.context, text_run("x")).error(), "FONT_UNAVAILABLE");
}

// Fills are not shared between runs. Two runs with the same background get two entries, while an
// empty background adds none and still succeeds.
TEST(SmartExportRuns, BackgroundsAppendOneFillPerRun) {
    Fixture f;
    const size_t fills = f.info().border_fills.size();
    ASSERT_TRUE(build_run_char_shape(f.context, run_with({{"background", ""}})));
    EXPECT_EQ(f.info().border_fills.size(), fills);
    const auto a = build_run_char_shape(f.context, run_with({{"background", "00FF00"}}));
    const auto b = build_run_char_shape(f.context, run_with({{"background", "00FF00"}}));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(f.info().border_fills.size(), fills + 2);
    // Border fill ids count from one: the first new entry sits at index fills and has the id fills
    // + 1. That is why the lookup below subtracts one.
    EXPECT_EQ(a->border_fill_id, fills + 1);
    EXPECT_EQ(b->border_fill_id, fills + 2);
    EXPECT_EQ(a->shade_color, 0x0000FF00u);
    const auto& bf = f.info().border_fills[a->border_fill_id - 1];
    EXPECT_EQ(bf.fill.fill_type, model::FillType::Solid);
    ASSERT_TRUE(bf.fill.solid);
    EXPECT_EQ(bf.fill.solid->background_color, 0x0000FF00u);
    EXPECT_EQ(bf.fill.solid->pattern_type, -1);
    EXPECT_EQ(bf.borders[0].line_type, 0);

    // 65535 is the largest 16-bit number. With that many entries the next one-based id would be
    // 65536, so the builder has to refuse the run rather than hand out an id that does not fit.
    f.info().border_fills.resize(65535);
    EXPECT_EQ(build_run_char_shape(f.context, run_with({{"background", "00FF00"}})).error(), "Border limit");
}

// A face is identified by name and key together, and a new one is appended to the list of each of
// the seven languages.
TEST(SmartExportRuns, FontFacesReusedForTheSameNameAndKey) {
    Fixture f;
    // Registers a second key, so that the same font name can later be requested under another key.
    f.context.font_ids.emplace("g", 2);
    // Reads the list lengths anew at each call, which allows a comparison of the state before the
    // first run with the state after the last.
    const auto sizes = [&] {
        std::vector<size_t> s;
        for (const auto& list : f.info().font_faces) s.push_back(list.size());
        return s;
    };
    const auto start = sizes();
    const auto a = build_run_char_shape(f.context, text_run("x"));
    ASSERT_TRUE(a);
    for (size_t lang = 0; lang < 7; ++lang) {
        // Font ids count from zero, unlike border fill ids, so the id of a newly appended face
        // equals the former length of its list.
        EXPECT_EQ(a->font_ids[lang], start[lang]);
        const auto& face = f.info().font_faces[lang][a->font_ids[lang]];
        EXPECT_EQ(face.name, "Fixture");
        EXPECT_EQ(face.embedded_bin_id, testing::kFontBinId);
        EXPECT_TRUE(face.is_embedded);
        EXPECT_EQ(face.font_type, 1);
    }
    const auto b = build_run_char_shape(f.context, text_run("y"));
    EXPECT_EQ(b->font_ids, a->font_ids);
    const auto c = build_run_char_shape(f.context, run_with({{"fontKey", "g"}}));
    EXPECT_NE(c->font_ids[0], a->font_ids[0]);
    // A font name with control codes is stored with spaces.
    const auto d = build_run_char_shape(f.context, run_with({{"font", "Fix\x0Bture"}}));
    EXPECT_EQ(f.info().font_faces[1][d->font_ids[1]].name, "Fix ture");
    // Four runs add three faces: the first run, the one with key "g" and the one with the cleaned
    // name. The second run repeats the first one's name and key and adds nothing.
    EXPECT_EQ(sizes()[0], start[0] + 3);
}

// ---- Lists ------------------------------------------------------------------

struct ListResult {
    // Starts as a copy of the document's first paragraph shape and then receives the list
    // settings, so the shape stored in the document is not the one edited.
    model::ParaShape shape;
    Status status;
};

// Keeps the status beside the shape, so failing cases can read the error from the same result. The
// scope takes part in the definition key when the list has no id, as
// KeysShareOrSeparateDefinitions shows.
ListResult apply_list(Fixture& f, const Json& list, std::string_view scope = "p1") {
    ListResult r{f.info().para_shapes[0], {}};
    r.status = apply_paragraph_list(f.context, list, scope, r.shape);
    return r;
}

TEST(SmartExportLists, LevelsFormatsAndBullets) {
    struct Case {
        Json list;
        uint8_t level;
        model::HeadType head;
        uint8_t format;       // numbering format code
        char32_t bullet;      // bullet character
    };
    // Levels are clamped to 0 through 6, so 9 becomes 6 and -1 becomes 0, and a fractional level
    // counts as 0. A list is numbered only when ordered is a JSON true; the text "true" yields a
    // bullet. A marker's first character replaces the format's bullet, and an empty marker leaves
    // that bullet in place.
    const Case cases[] = {
        {{{"ordered", true}, {"index", 1}, {"level", 9}}, 6, model::HeadType::Number, 0, 0},
        {{{"ordered", true}, {"index", 1}, {"level", -1}}, 0, model::HeadType::Number, 0, 0},
        {{{"ordered", true}, {"index", 1}, {"level", 2.5}}, 0, model::HeadType::Number, 0, 0},
        {{{"ordered", true}, {"index", 1}, {"level", 2}, {"format", "upper-roman"}}, 2, model::HeadType::Number, 2, 0},
        {{{"ordered", true}, {"index", 1}, {"format", "UPPER-ROMAN"}}, 0, model::HeadType::Number, 0, 0},
        {{{"ordered", true}, {"index", 1}, {"format", "lower-latin"}}, 0, model::HeadType::Number, 5, 0},
        {{{"ordered", "true"}}, 0, model::HeadType::Bullet, 0, U'\u2022'},
        {{{"format", "square"}}, 0, model::HeadType::Bullet, 0, U'\u25AA'},
        {{{"format", "circle"}}, 0, model::HeadType::Bullet, 0, U'\u25CB'},
        {{{"format", "square"}, {"advance", 20}, {"marker", {{"runs", {testing::text_run("")}}}}}, 0,
         model::HeadType::Bullet, 0, U'\u25AA'},
        {{{"advance", 20}, {"marker", {{"runs", {testing::text_run("")}}}}}, 0, model::HeadType::Bullet, 0,
         U'\u2022'},
        {{{"advance", 20}, {"marker", {{"runs", {testing::text_run("\xE2\x80\xA3 ")}}}}}, 0, model::HeadType::Bullet,
         0, U'\u2023'},
        // A control code as the marker's character falls back to the format's bullet.
        {{{"format", "square"}, {"advance", 20}, {"marker", {{"runs", {testing::text_run("\x0B")}}}}}, 0,
         model::HeadType::Bullet, 0, U'\u25AA'},
    };
    for (const auto& c : cases) {
        Fixture f;
        const auto r = apply_list(f, c.list);
        ASSERT_TRUE(r.status) << c.list.dump() << r.status.error();
        EXPECT_EQ(r.shape.level, c.level) << c.list.dump();
        EXPECT_EQ(r.shape.head_type, c.head);
        // The head type and level are held twice, as fields and packed into attr1: two bits from
        // bit 23 for the type and three bits from bit 25 for the level. Both copies must agree.
        EXPECT_EQ((r.shape.attr1 >> 23) & 3, uint32_t(c.head));
        EXPECT_EQ((r.shape.attr1 >> 25) & 7, c.level);
        if (c.head == model::HeadType::Number) {
            // num_id counts from one and points into numberings or bullets depending on the head
            // type, so the type has to be checked before the lookup.
            const auto& n = f.info().numberings.at(r.shape.num_id - 1);
            EXPECT_EQ(n.heads[0].number_format, c.format);
            // The format code sits from bit 5 upwards over a base of 12. For upper-roman, code 2,
            // this gives 12 | 64 = 76.
            EXPECT_EQ(n.heads[0].attr, 12u | uint32_t(c.format) << 5);
            EXPECT_EQ(n.level_formats[0], "^1.");
            EXPECT_EQ(n.level_formats[6], "^7.");
            EXPECT_EQ(n.start_number, 1);
        } else {
            EXPECT_EQ(f.info().bullets.at(r.shape.num_id - 1).bullet_char, c.bullet) << c.list.dump();
        }
    }
}

// The definition key joins the id, the ordered flag and the scope, as in "L1:true:" and
// ":true:p2". The scope stays empty when an id is given, which lets separate paragraphs continue
// one list.
TEST(SmartExportLists, KeysShareOrSeparateDefinitions) {
    Fixture f;
    const Json l1 = {{"ordered", true}, {"id", "L1"}, {"index", 1}};
    const Json l1_later = {{"ordered", true}, {"id", "L1"}, {"index", 7}};
    const Json l1_bullet = {{"ordered", false}, {"id", "L1"}};
    const Json no_id = {{"ordered", true}, {"index", 1}};
    const auto a = apply_list(f, l1, "p1"), b = apply_list(f, l1_later, "p2");
    EXPECT_EQ(a.shape.num_id, b.shape.num_id);
    // The definition keeps the start of the paragraph that created it: the later index 7 finds the
    // existing entry and does not change the 1.
    EXPECT_EQ(f.info().numberings[a.shape.num_id - 1].start_number, 1);
    const auto c = apply_list(f, l1_bullet, "p3");
    EXPECT_EQ(c.shape.head_type, model::HeadType::Bullet);
    // Without an id the scope separates the lists: p1 and p2 get their own definitions, while the
    // second call for p2 finds the first one again.
    const auto d = apply_list(f, no_id, "p1"), e = apply_list(f, no_id, "p2"), g = apply_list(f, no_id, "p2");
    EXPECT_NE(d.shape.num_id, e.shape.num_id);
    EXPECT_EQ(e.shape.num_id, g.shape.num_id);
    EXPECT_TRUE(f.context.list_ids.contains("L1:true:"));
    EXPECT_TRUE(f.context.list_ids.contains(":true:p2"));

    // Positioned layout: a definition per paragraph even with an id.
    Fixture p(true);
    EXPECT_NE(apply_list(p, l1, "p1").shape.num_id, apply_list(p, l1, "p2").shape.num_id);
}

TEST(SmartExportLists, MarkerWidthAndFailures) {
    Fixture f;
    // Used for the valid list here and again below without an advance, to show that a marker
    // requires one.
    const Json marker = {{"runs", {testing::text_run("1.")}}};
    const auto r = apply_list(f, {{"ordered", true}, {"index", 1}, {"marker", marker}, {"advance", 0}});
    ASSERT_TRUE(r.status);
    const auto& head = f.info().numberings[r.shape.num_id - 1].heads[0];
    // At an advance of 0 the adjustment is the marker's base size negated: 1000 becomes -1000.
    EXPECT_EQ(head.width_adjust, -1000);
    EXPECT_EQ(head.attr, 24u);
    EXPECT_EQ(head.text_offset, 0);
    // char_shape_id is a plain zero-based index, unlike num_id, which needs one subtracted.
    EXPECT_EQ(f.info().char_shapes.at(head.char_shape_id).base_size, 1000);

    struct Case {
        Json list;
        const char* error;
    };
    // A marker must have exactly one run: none or two give the same error, even if both runs are
    // built alike. The last case shows that an error from building the marker's run is passed on
    // unchanged.
    const Case cases[] = {
        {{{"marker", Json::object()}, {"advance", 1}}, "Invalid runs"},
        {{{"marker", {{"runs", Json::array()}}}, {"advance", 1}}, "Unsupported list marker font mix"},
        {{{"marker", {{"runs", {testing::text_run("a"), testing::text_run("b")}}}}, {"advance", 1}},
         "Unsupported list marker font mix"},
        {{{"marker", marker}}, "Invalid advance"},
        {{{"marker", {{"runs", {Json{{"size", 1000}, {"fontKey", "f"}}}}}}, {"advance", 0}},
         "List marker width limit"},
        {{{"marker", {{"runs", {Json{{"size", -1}}}}}}, {"advance", 0}}, "Invalid size"},
    };
    for (const auto& c : cases) {
        Fixture g;
        EXPECT_EQ(apply_list(g, c.list).status.error(), c.error) << c.list.dump();
    }
    Fixture full;
    // An empty list object means a default bullet, which needs a new entry. With 65535 bullets
    // present, the next one-based id would no longer fit 16 bits.
    full.info().bullets.resize(65535);
    EXPECT_EQ(apply_list(full, Json::object()).status.error(), "List limit");
}

TEST(SmartExportLists, OrderedNumbersWrittenAsText) {
    struct Case {
        Json list;
        // Empty means success with nothing to write into the text, which differs from a failure.
        std::optional<std::string> text;
        const char* error = nullptr;
    };
    // Text is produced for numbers such as 70000 or -1 and for the leading-zero format, which pads
    // 3 to "03. " but leaves -5 and 123 as they are. The refused 9223372036854775808 is 2^63, one
    // more than a signed 64-bit integer holds. An unordered list yields no text whatever its
    // index.
    const Case cases[] = {
        {{{"ordered", true}, {"index", 3}}, std::nullopt},
        {{{"ordered", true}, {"index", 70000}}, "70000. "},
        {{{"ordered", true}, {"index", 3}, {"format", "decimal-leading-zero"}}, "03. "},
        {{{"ordered", true}, {"index", -5}, {"format", "decimal-leading-zero"}}, "-5. "},
        {{{"ordered", true}, {"index", 123}, {"format", "decimal-leading-zero"}}, "123. "},
        {{{"ordered", true}, {"index", -1}}, "-1. "},
        {{{"ordered", true}}, std::nullopt, "Invalid list start"},
        {{{"ordered", true}, {"index", 2.5}}, std::nullopt, "Invalid list start"},
        {{{"ordered", true}, {"index", 9223372036854775808ull}}, std::nullopt, "Invalid list start"},
        {{{"ordered", false}, {"index", 70000}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = list_number_text(c.list);
        if (c.error) {
            EXPECT_EQ(r.error(), c.error) << c.list.dump();
            // A failed result holds no value, so the checks below must not dereference it.
            continue;
        }
        ASSERT_TRUE(r) << c.list.dump();
        EXPECT_EQ(*r, c.text) << c.list.dump();
    }
}

}  // namespace
}  // namespace drel::smart_export
