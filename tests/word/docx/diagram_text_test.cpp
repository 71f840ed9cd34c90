/*
 * Checks both directions of the text format of a diagram node: read_diagram_point_text condenses
 * the runs and paragraphs of a point into one SmartArtNodeFormat, and the write functions turn
 * such a format back into markup. Reading keeps a value only where the places that could hold it
 * agree. The writer tests compare exact text, limits included, and the last test sends written
 * markup through the reader again to show that both sides use the same units.
 */
#include "docx/drawing/diagram_text.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

XmlElement point(std::string_view body) {
    std::string xml = "<dgm:pt xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">";
    xml += body;
    xml += "</dgm:pt>";
    return fragment(xml);
}

doc::SmartArtNodeFormat read(std::string_view body) { return read_diagram_point_text(point(body)); }

TEST(DiagramText, RunAgreement) {
    // A property survives only if every run has it with the same value, so a run without it, or a
    // paragraph without runs, clears it: 1800 next to an empty paragraph gives no size.
    const struct {
        const char* name;
        const char* text;
        // Fields a case does not name stay unset, and the whole struct is compared, so each case
        // also proves that nothing else was read.
        doc::SmartArtNodeFormat expected;
    } cases[] = {
        {"equal sizes", R"(<dgm:t><a:p><a:r><a:rPr sz="1800"/></a:r><a:r><a:rPr sz="1800"/></a:r></a:p></dgm:t>)",
         {.size = 1800}},
        {"different sizes", R"(<dgm:t><a:p><a:r><a:rPr sz="1800"/></a:r><a:r><a:rPr sz="2000"/></a:r></a:p></dgm:t>)",
         {}},
        {"one without b", R"(<dgm:t><a:p><a:r><a:rPr b="1"/></a:r><a:r><a:rPr/></a:r></a:p></dgm:t>)", {}},
        {"run without rPr", R"(<dgm:t><a:p><a:r><a:rPr b="1"/></a:r><a:r/></a:p></dgm:t>)", {}},
        {"end mark counts", R"(<dgm:t><a:p><a:endParaRPr sz="1400"/></a:p></dgm:t>)", {.size = 1400}},
        {"default run props", R"(<dgm:t><a:p><a:pPr><a:defRPr sz="900"/></a:pPr></a:p></dgm:t>)", {.size = 900}},
        {"empty paragraph", R"(<dgm:t><a:p><a:r><a:rPr sz="1800"/></a:r></a:p><a:p/></dgm:t>)", {}},
        {"fields are runs", R"(<dgm:t><a:p><a:fld><a:rPr i="on"/></a:fld><a:r><a:rPr i="true"/></a:r></a:p></dgm:t>)",
         {.italic = true}},
        {"words", R"(<dgm:t><a:p><a:r><a:rPr b="yes" u="dbl" strike="sngStrike" spc="-50"/></a:r></a:p></dgm:t>)",
         {.bold = false, .underline = true, .strike = true, .spacing = -50}},
        {"off words", R"(<dgm:t><a:p><a:r><a:rPr u="none" strike="noStrike"/></a:r></a:p></dgm:t>)",
         {.underline = false, .strike = false}},
        {"bad numbers", R"(<dgm:t><a:p><a:r><a:rPr sz="-1800" spc="2147483648"/></a:r></a:p></dgm:t>)", {}},
        {"plus size", R"(<dgm:t><a:p><a:r><a:rPr sz="+1800" spc="-2147483648"/></a:r></a:p></dgm:t>)",
         {.size = 1800, .spacing = INT32_MIN}},
        {"font and colour",
         R"(<dgm:t><a:p><a:r><a:rPr><a:solidFill><a:srgbClr val="ff8000"/></a:solidFill><a:latin typeface="Arial"/></a:rPr></a:r></a:p></dgm:t>)",
         {.font = "Arial", .text_color = doc::Rgb{255, 128, 0}}},
        {"scheme colour", R"(<dgm:t><a:p><a:r><a:rPr><a:solidFill><a:schemeClr val="tx1"/></a:solidFill></a:rPr></a:r></a:p></dgm:t>)",
         {}},
        {"long colour keeps low bits", R"(<dgm:t><a:p><a:r><a:rPr><a:solidFill><a:srgbClr val="+FF00FF00"/></a:solidFill></a:rPr></a:r></a:p></dgm:t>)",
         {.text_color = doc::Rgb{0, 255, 0}}},
        {"no paragraphs", R"(<dgm:t/><dgm:spPr><a:solidFill><a:srgbClr val="102030"/></a:solidFill>)"
                          R"(<a:ln w="200"><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></a:ln></dgm:spPr>)",
         {.fill = doc::Rgb{16, 32, 48}, .line = doc::Rgb{0, 0, 255}, .line_width = 1}},
        {"line width", R"(<dgm:spPr><a:ln w="12700"/></dgm:spPr>)", {.line_width = 100}},
    };
    // Line widths are hundredths of a point at 127 EMU each, rounded down: 12700 gives 100 and 200
    // gives 1. A colour keeps its low 24 bits, so +FF00FF00 becomes 0, 255, 0. A size may carry a
    // plus sign but not a minus, and spacing must fit 32 signed bits.
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.name;
}

TEST(DiagramText, ParagraphAgreement) {
    // Both paragraphs say ctr and 600, so these are kept. The space after is a percentage in one
    // paragraph and absent in the other, so it stays unset.
    const auto f = read(R"(<dgm:t><a:p><a:pPr algn="ctr"><a:spcBef><a:spcPts val="600"/></a:spcBef>)"
                        R"(<a:spcAft><a:spcPct val="10000"/></a:spcAft></a:pPr></a:p>)"
                        R"(<a:p><a:pPr algn="ctr"><a:spcBef><a:spcPts val="600"/></a:spcBef></a:pPr></a:p></dgm:t>)");
    EXPECT_EQ(f.align, "ctr");
    EXPECT_EQ(f.before, 600u);
    EXPECT_FALSE(f.after);
    const auto g = read(R"(<dgm:t><a:p><a:pPr algn="ctr"/></a:p><a:p/></dgm:t>)");
    EXPECT_FALSE(g.align);
}

// size and scheme are fallbacks for a format that has no size or text colour of its own.
std::string run_props(const doc::SmartArtNodeFormat& f, std::optional<float> size = {},
                      std::optional<std::string_view> scheme = {}) {
    std::string out;
    write_diagram_run_props(out, "a:rPr", f, size, scheme);
    return out;
}

TEST(DiagramText, WriteRunProps) {
    EXPECT_EQ(run_props({}), R"(<a:rPr lang="en-US"/>)");
    EXPECT_EQ(run_props({}, 10.5f), R"(<a:rPr lang="en-US" sz="1050"/>)");
    // The format's own 1200 wins over the fallback of 10.5 points, which alone would give 1050.
    EXPECT_EQ(run_props({.size = 1200}, 10.5f), R"(<a:rPr lang="en-US" sz="1200"/>)");
    EXPECT_EQ(run_props({.bold = true, .italic = false, .underline = true, .strike = false, .spacing = -50}),
              R"(<a:rPr lang="en-US" b="1" i="0" u="sng" strike="noStrike" spc="-50"/>)");
    // An explicit colour replaces the scheme colour, and one font name is written for the Latin,
    // East Asian and complex scripts alike.
    EXPECT_EQ(run_props({.font = "A&B", .text_color = doc::Rgb{1, 2, 171}}, {}, "tx1"),
              R"(<a:rPr lang="en-US"><a:solidFill><a:srgbClr val="0102AB"/></a:solidFill>)"
              R"(<a:latin typeface="A&amp;B"/><a:ea typeface="A&amp;B"/><a:cs typeface="A&amp;B"/></a:rPr>)");
    EXPECT_EQ(run_props({}, {}, "tx1"),
              R"(<a:rPr lang="en-US"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill></a:rPr>)");
    // Sizes and spacing stay within what the format allows.
    EXPECT_EQ(run_props({.size = 4000000000u, .spacing = -9000000}),
              R"(<a:rPr lang="en-US" sz="400000" spc="-400000"/>)");
    // 0.2 points would be 20 hundredths and is raised to the minimum of 100; a size that is not a
    // number ends at the same minimum.
    EXPECT_EQ(run_props({}, 0.2f), R"(<a:rPr lang="en-US" sz="100"/>)");
    EXPECT_EQ(run_props({}, NAN), R"(<a:rPr lang="en-US" sz="100"/>)");
    std::string end;
    write_diagram_run_props(end, "a:endParaRPr", {.size = 1400}, {}, {});
    EXPECT_EQ(end, R"(<a:endParaRPr lang="en-US" sz="1400"/>)");
}

TEST(DiagramText, WriteParaPropsAndLine) {
    // Levels 0 and 1 bring an alignment and switch bullets off even for an empty format. Level 2
    // writes just what the format holds, and nothing at all when it holds nothing.
    const struct {
        doc::SmartArtNodeFormat f;
        uint8_t level;
        const char* expected;
    } para[] = {
        {{}, 2, ""},
        {{}, 0, R"(<a:pPr lvl="0" algn="ctr"><a:buNone/></a:pPr>)"},
        {{}, 1, R"(<a:pPr lvl="1" algn="l"><a:buNone/></a:pPr>)"},
        {{.align = "r", .before = 600, .after = 0}, 2,
         R"(<a:pPr algn="r"><a:spcBef><a:spcPts val="600"/></a:spcBef><a:spcAft><a:spcPts val="0"/></a:spcAft></a:pPr>)"},
        {{.after = 300}, 2, R"(<a:pPr><a:spcAft><a:spcPts val="300"/></a:spcAft></a:pPr>)"},
    };
    for (const auto& c : para) {
        std::string out;
        write_diagram_para_props(out, c.f, c.level);
        EXPECT_EQ(out, c.expected);
    }
    // Width 100 times 127 gives 12700. Width 0 means no line, so noFill takes the place of the
    // colour. The huge width stops at 20116800, which is 1584 points.
    const struct {
        doc::SmartArtNodeFormat f;
        const char* expected;
    } line[] = {
        {{}, ""},
        {{.line_width = 100}, R"(<a:ln w="12700"></a:ln>)"},
        {{.line = doc::Rgb{0, 0, 0}, .line_width = 0}, R"(<a:ln w="0"><a:noFill/></a:ln>)"},
        {{.fill = doc::Rgb{255, 0, 0}, .line = doc::Rgb{0, 255, 0}},
         R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln>)"},
        {{.line_width = 4000000000u}, R"(<a:ln w="20116800"></a:ln>)"},
    };
    for (const auto& c : line) {
        std::string out;
        write_diagram_line(out, c.f);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(DiagramText, WriteSchemeFills) {
    // The alpha argument reaches accent fills only: none and light ignore the 5. Accent numbers
    // are brought into 1 to 6, so 0 gives accent1 and 9 gives accent6. An alpha of 0 is still
    // written, because it differs from no alpha.
    const struct {
        SchemeFill fill;
        std::optional<uint32_t> alpha;
        const char* expected;
    } cases[] = {
        {SchemeFillNone{}, 5, "<a:noFill/>"},
        {SchemeFillLight{}, 5, R"(<a:solidFill><a:schemeClr val="lt1"/></a:solidFill>)"},
        {SchemeFillAccent{0, {}}, {}, R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>)"},
        {SchemeFillAccent{9, 40000}, 50000,
         R"(<a:solidFill><a:schemeClr val="accent6"><a:tint val="40000"/><a:alpha val="50000"/></a:schemeClr></a:solidFill>)"},
        {SchemeFillAccent{3, {}}, 0, R"(<a:solidFill><a:schemeClr val="accent3"><a:alpha val="0"/></a:schemeClr></a:solidFill>)"},
    };
    for (const auto& c : cases) {
        std::string out;
        write_scheme_color_fill(out, c.fill, c.alpha);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(DiagramText, WrittenFormatReadsBack) {
    const doc::SmartArtNodeFormat formats[] = {
        {.font = "Malgun Gothic", .size = 1800, .bold = true, .italic = false, .underline = true, .strike = false,
         .text_color = doc::Rgb{1, 2, 3}, .fill = doc::Rgb{4, 5, 6}, .line = doc::Rgb{7, 8, 9}, .line_width = 53,
         .align = "just", .before = 120, .after = 0, .spacing = -30},
        {.size = 100},
        {.line_width = 7},
        {},
    };
    // Level 2 is needed for the round trip: level 0 or 1 would add an alignment that the format
    // does not have, and the comparison would fail. The width 53 is written as 6731 and reads back
    // as 53.
    for (const auto& f : formats) {
        std::string body = "<dgm:spPr>";
        write_diagram_line(body, f);
        body += "</dgm:spPr><dgm:t><a:p>";
        write_diagram_para_props(body, f, 2);
        body += "<a:r>";
        write_diagram_run_props(body, "a:rPr", f, {}, {});
        body += "<a:t>x</a:t></a:r></a:p></dgm:t>";
        EXPECT_EQ(read(body), f) << body;
    }
}

}  // namespace
}  // namespace tressel::docx
