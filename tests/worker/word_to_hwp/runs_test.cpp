// Run properties as char shapes: the carried-key check and the refusals in
// their order, the metrics, colours and underline shapes written, the faces
// per language slot, and equal char shapes shared.

#include <gtest/gtest.h>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/runs.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;

// Copies everything out of the Conversion, which is gone by the time the test looks at the result.
struct Converted {
    std::string failure;  // "" on success
    model::CharShape shape;
    worker::ReportItem last;
};

// Runs one set of properties through a new conversion. The optional setup changes the word
// document before the context is asked for, so document defaults such as the language are in place
// when the run is converted.
Converted convert(const doc::CharProps& props, void (*setup)(doc::WordDocument&) = nullptr) {
    Conversion c;
    if (setup) setup(c.word);
    const auto id = convert_run_properties_to_hwp(c.ctx(), std::nullopt, props, "s0/b0");
    Converted out;
    out.last = c.last_item();
    if (!id) {
        out.failure = id.error();
        // Checked on every refusal that goes through this helper: a run that is turned down must
        // not leave a char shape behind.
        EXPECT_TRUE(c.info().char_shapes.empty());
        return out;
    }
    out.shape = c.info().char_shapes.at(*id);
    return out;
}

TEST(RunProperties, CarriedKeysAndTheFirstRefusedOne) {
    doc::CharProps caps_off;
    caps_off.caps = false;
    EXPECT_EQ(convert(caps_off).failure, "");

    doc::CharProps caps;
    caps.caps = true;
    // The unmapped-key check comes before the metrics. If the order were swapped, this size would
    // decide the failure instead of caps.
    caps.size = 1e9f;  // an invalid size is never looked at
    const Converted refused = convert(caps);
    EXPECT_EQ(refused.failure, gap("UNMAPPED_PROPERTY_caps"));
    EXPECT_EQ(refused.last, (worker::ReportItem{"s0/b0", "property", "blocked", "UNMAPPED_PROPERTY_caps"}));

    doc::CharProps two = caps;
    two.border = doc::Border{doc::BorderStyle::Single, 1.0f};
    EXPECT_EQ(convert(two).failure, gap("UNMAPPED_PROPERTY_border"));  // border sorts before caps
}

// Covers the refusals that come after the key check. A row without a kind either succeeds or is a
// plain failure, so its last report item isn't compared.
TEST(RunProperties, Refusals) {
    // A run's language passes when it equals the document's default exactly. No default means
    // nothing to equal, and "ko-kr" doesn't match "ko-KR".
    const auto no_lang = [](doc::WordDocument& w) { w.styles.default_run.lang.reset(); };
    const auto korean = [](doc::WordDocument& w) { w.styles.default_run.lang = "ko-KR"; };
    const struct {
        const char* name;
        void (*setup)(doc::WordDocument&);
        void (*set)(doc::CharProps&);
        std::string failure;
        std::string kind;
    } cases[] = {
        {"lang without a default", no_lang, [](doc::CharProps& p) { p.lang = "ko-KR"; },
         gap("RUN_PROOFING_LANGUAGE_MAPPING"), "run"},
        {"lang as the default", korean, [](doc::CharProps& p) { p.lang = "ko-KR"; }, "", ""},
        {"lang differing in case", korean, [](doc::CharProps& p) { p.lang = "ko-kr"; },
         gap("RUN_PROOFING_LANGUAGE_MAPPING"), "run"},
        {"unknown binding attribute", nullptr,
         [](doc::CharProps& p) { p.font_binding = doc::FontBinding{{{"w:other", "x"}}}; },
         gap("FONT_BINDING_ATTRIBUTE_MAPPING"), "run"},
        {"binding value with a control character", nullptr,
         [](doc::CharProps& p) { p.font_binding = doc::FontBinding{{{"w:ascii", "a\x01"}}}; },
         gap("FONT_BINDING_ATTRIBUTE_MAPPING"), "run"},
        {"proofing off", nullptr, [](doc::CharProps& p) { p.no_proof = true; }, gap("TEXT_PROOFING_DISABLED_MAPPING"),
         "run"},
        {"high-ANSI font of its own", nullptr,
         [](doc::CharProps& p) {
             p.font = "Arial";
             // HWP has one Latin face for a run, so a second font for high-ANSI characters that
             // differs from the main one has nowhere to go.
             p.font_hansi = "Times";
         },
         gap("SCRIPT_SPECIFIC_CHARACTER_MAPPING"), "run"},
        {"complex-script size", nullptr,
         [](doc::CharProps& p) {
             p.size = 10;
             p.size_cs = 12;
         },
         gap("SCRIPT_SPECIFIC_CHARACTER_MAPPING"), "run"},
        {"highlight and other shading", nullptr,
         [](doc::CharProps& p) {
             p.highlight = doc::Highlight::Yellow;
             // Both end up in the single shade colour. Yellow and red disagree and are refused;
             // yellow with an equal FF FF 00 shading is accepted in the colour test below.
             p.shading = doc::Rgb{0xFF, 0, 0};
         },
         gap("HIGHLIGHT_AND_SHADING_MAPPING"), "run"},
        {"scale 49", nullptr, [](doc::CharProps& p) { p.scale = 49; }, gap("CHAR_METRICS_RANGE"), "run"},
        {"scale 201", nullptr, [](doc::CharProps& p) { p.scale = 201; }, gap("CHAR_METRICS_RANGE"), "run"},
        {"scale 50", nullptr, [](doc::CharProps& p) { p.scale = 50; }, "", ""},
        {"scale 200", nullptr, [](doc::CharProps& p) { p.scale = 200; }, "", ""},
        {"position above the size", nullptr,
         [](doc::CharProps& p) {
             p.size = 10;
             // Position is held as a percentage of the size: 10.5 / 10 is 105 %, above the 100 %
             // allowed.
             p.position = 10.5f;
         },
         gap("CHAR_METRICS_RANGE"), "run"},
        {"spacing above half the size", nullptr,
         [](doc::CharProps& p) {
             p.size = 10;
             // Spacing is limited to half the letter width: 5.5 / 10 is 55 %, above 50 %.
             p.spacing = 5.5f;
         },
         gap("CHAR_METRICS_RANGE"), "run"},
        {"NaN spacing", nullptr, [](doc::CharProps& p) { p.spacing = std::nanf(""); }, "INVALID_CHARACTER_METRIC", ""},
    };
    for (const auto& k : cases) {
        doc::CharProps props;
        k.set(props);
        const Converted got = convert(props, k.setup);
        EXPECT_EQ(got.failure, k.failure) << k.name;
        if (!k.kind.empty()) EXPECT_EQ(got.last.kind, k.kind) << k.name;
    }
}

TEST(RunProperties, MetricsAndColours) {
    doc::CharProps p;
    p.size = 10;
    p.spacing = 1;
    p.position = 2;
    p.color = doc::Rgb{0x12, 0x34, 0x56};
    p.bold = true;
    p.strike = true;
    p.vert_align = doc::RunVertAlign::Superscript;
    const Converted got = convert(p);
    ASSERT_EQ(got.failure, "");
    for (size_t i = 0; i < 7; ++i) {
        // 1 pt of spacing on a 10 pt letter is 10 %, written alike in all seven language slots.
        EXPECT_EQ(got.shape.spacings[i], 10) << i;
        // 2 pt of 10 is 20 %. The sign flips, because Word raises text with a positive position
        // and HWP with a negative offset.
        EXPECT_EQ(got.shape.offsets[i], -20) << i;
        EXPECT_EQ(got.shape.ratios[i], 100) << i;
        EXPECT_EQ(got.shape.rel_sizes[i], 100) << i;
    }
    EXPECT_EQ(got.shape.base_size, 1000);
    EXPECT_EQ(got.shape.text_color, 0x563412u);
    // All bits set stands for no shading, as against a real colour such as the yellow below.
    EXPECT_EQ(got.shape.shade_color, 0xFFFFFFFFu);
    EXPECT_TRUE(got.shape.bold);
    EXPECT_TRUE(got.shape.strikeout);
    EXPECT_EQ(got.shape.strikeout_shape, 0);
    EXPECT_TRUE(got.shape.superscript);

    doc::CharProps highlighted;
    highlighted.highlight = doc::Highlight::Yellow;
    highlighted.shading = doc::Rgb{0xFF, 0xFF, 0};
    EXPECT_EQ(convert(highlighted).shape.shade_color, 0x00FFFFu);
    doc::CharProps kerned;
    kerned.size = 10;
    // Word's value is the smallest size at which kerning applies, while HWP has a plain switch. At
    // 10 pt a threshold of 10 turns it on and one of 11 leaves it off.
    kerned.kern = 10;
    EXPECT_TRUE(convert(kerned).shape.use_kerning);
    kerned.kern = 11;
    EXPECT_FALSE(convert(kerned).shape.use_kerning);
}

// A run's letter spacing is one length after every character; HWP's is a
// share of each character's width, its width ratio applied: the share that
// spaces a full-width letter by that length. A share HWP cannot hold refuses
// the run.
TEST(RunProperties, LetterSpacingAsAShareOfTheScaledWidth) {
    // The percentage is spacing / (size × scale), rounded. For the condensed row -0.7 / (9 × 0.8)
    // is -9.7 %, so -10. The 8 pt row is 8 / 20 = 40 % and passes, though it would be 80 % of the
    // unscaled size; 4 pt at half width is 4 / 5 = 80 % and is refused.
    const struct {
        const char* name;
        float size, scale, spacing;
        std::optional<int8_t> percent;  // none: refused
    } cases[] = {
        {"full width", 10, 100, 1, 10},
        {"condensed to 80 %", 9, 80, -0.7f, -10},  // as the HWP to DOCX direction writes -10 % (-0.72 pt in twips)
        {"widened to 200 %", 10, 200, 2, 10},
        {"more than half the size at 200 %", 10, 200, 8, 40},
        {"the most HWP holds at 80 %, from twips", 9, 80, 3.6f, 50},
        {"past what HWP holds at half width", 10, 50, 4, std::nullopt},
        {"past what HWP holds, negative", 10, 50, -4, std::nullopt},
    };
    for (const auto& c : cases) {
        doc::CharProps p;
        p.size = c.size;
        p.scale = c.scale;
        p.spacing = c.spacing;
        const Converted got = convert(p);
        if (!c.percent) {
            EXPECT_EQ(got.failure, gap("CHAR_METRICS_RANGE")) << c.name;
            continue;
        }
        ASSERT_EQ(got.failure, "") << c.name;
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(got.shape.spacings[i], *c.percent) << c.name << " slot " << i;
    }
}

TEST(RunProperties, UnderlineShapes) {
    using U = doc::UnderlineStyle;
    // Five styles have an HWP line shape of their own. The others are refused and not replaced by
    // the nearest shape, so no underline changes its look unnoticed.
    const struct {
        U style;
        std::optional<uint8_t> shape;  // none: refused
    } cases[] = {{U::Single, 0},         {U::Double, 7},       {U::Dotted, 2},          {U::Dash, 1},
                 {U::Wave, 11},          {U::Words, {}},       {U::Thick, {}},          {U::DotDash, {}},
                 {U::DotDotDash, {}},    {U::DoubleWave, {}}};
    for (const auto& k : cases) {
        doc::CharProps p;
        p.underline = k.style;
        const Converted got = convert(p);
        if (!k.shape) {
            EXPECT_EQ(got.failure, gap("UNDERLINE_STYLE_MAPPING")) << static_cast<int>(k.style);
            continue;
        }
        ASSERT_EQ(got.failure, "");
        EXPECT_EQ(got.shape.underline_type, 1);
        EXPECT_EQ(got.shape.underline_shape, *k.shape) << static_cast<int>(k.style);
    }
    doc::CharProps none;
    // An explicit None is accepted and gives type 0, unlike the refused styles above.
    none.underline = U::None;
    EXPECT_EQ(convert(none).shape.underline_type, 0);
}

TEST(RunProperties, FacesPerSlotAndSharedShapes) {
    // One conversion serves the whole test, because sharing shows only when the tables live on
    // from one call to the next.
    Conversion c;
    doc::CharProps p;
    p.font = "Arial";
    const auto first = convert_run_properties_to_hwp(c.ctx(), std::nullopt, p, "p");
    const auto again = convert_run_properties_to_hwp(c.ctx(), std::nullopt, p, "p");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(*first, *again);
    EXPECT_EQ(c.info().char_shapes.size(), 1u);
    // Read before the next conversion adds to char_shapes, since growing the container may move
    // its elements.
    const model::CharShape& shape = c.info().char_shapes[*first];
    // No East Asian font: the ASCII font's face in every slot.
    for (size_t slot = 0; slot < 7; ++slot)
        EXPECT_EQ(c.info().font_faces[slot].at(shape.font_ids[slot]).name, "Arial") << slot;

    p.font_ea = "Batang";
    const auto east = convert_run_properties_to_hwp(c.ctx(), std::nullopt, p, "p");
    ASSERT_TRUE(east);
    const model::CharShape& e = c.info().char_shapes[*east];
    // Slots 0, 2 and 3 are Hangul, Hanja and Japanese, which take the East Asian font; Latin,
    // symbol and user slots keep the ASCII one. Each slot has its own face list, so a font id
    // means something only together with its slot.
    for (const size_t slot : {0u, 2u, 3u}) EXPECT_EQ(c.info().font_faces[slot].at(e.font_ids[slot]).name, "Batang");
    for (const size_t slot : {1u, 5u, 6u}) EXPECT_EQ(c.info().font_faces[slot].at(e.font_ids[slot]).name, "Arial");
    // The Arial entry is left from the first shape, whose Hangul slot fell back to it. The second
    // run adds Batang after it, and the repeated first run added nothing.
    EXPECT_EQ(c.info().font_faces[0].size(), 2u);  // Arial, then Batang
}

}  // namespace
}  // namespace mirn::word_to_hwp
