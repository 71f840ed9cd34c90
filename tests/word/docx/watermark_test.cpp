#include "docx/drawing/watermark.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "docx/xml.h"
#include "support/drawing_fragment.h"

namespace tressel::docx {
namespace {

using testing::drawing_fragment;

std::optional<TextWatermark> read(std::string_view shape_attrs, std::string_view path_attrs,
                                  std::string_view extra = "") {
    return read_text_watermark(drawing_fragment("<v:shape " + std::string(shape_attrs) + ">" + std::string(extra) +
                                                "<v:textpath " + std::string(path_attrs) + "/></v:shape>"));
}

constexpr std::string_view kId = R"(id="PowerPlusWaterMarkObject357831064")";

TEST(Watermark, Recognising) {
    struct Case {
        std::string_view shape, path;
        bool watermark;
    };
    const Case cases[] = {
        {kId, R"(string="CONFIDENTIAL")", true},
        {R"(id="x" style="position:absolute;mso-position-horizontal:Center;mso-position-vertical:CENTER")",
         R"(string="A")", true},
        {R"(id="x" style="position:absolute;mso-position-horizontal:center;mso-position-vertical:top")",
         R"(string="A")", false},
        {R"(id="x" style="mso-position-horizontal:center;mso-position-vertical:center")", R"(string="A")", false},
        {R"(id="powerPlusWaterMarkObject1")", R"(string="A")", false},
        {kId, R"(on="f" string="A")", false},
        {kId, R"(on="false" string="A")", false},
        {kId, R"(on="0" string="A")", false},
        {kId, R"(on="off" string="A")", true},
        {kId, R"(string="   ")", false},
        {kId, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.shape, c.path).has_value(), c.watermark) << c.shape << " " << c.path;
    EXPECT_FALSE(read_text_watermark(drawing_fragment(std::string("<v:shape ") + std::string(kId) + "/>")));
}

TEST(Watermark, Fields) {
    const auto plain = read(kId, R"(string="CONFIDENTIAL")");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text, "CONFIDENTIAL");
    EXPECT_EQ(plain->font, "Aptos");
    EXPECT_EQ(plain->color, (doc::Rgb{0xC0, 0xC0, 0xC0}));
    EXPECT_FALSE(plain->semitransparent);
    EXPECT_FALSE(plain->diagonal);
    EXPECT_FALSE(plain->size.has_value());

    const std::string long_text(250, 'W');
    const auto cut = read(kId, " string=\"  " + long_text + "\"");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, "  " + std::string(198, 'W'));  // cut, never trimmed
    // Characters, not bytes: 250 Hangul syllables keep 200.
    std::string hangul;
    for (int i = 0; i < 250; ++i) hangul += "\xEA\xB0\x80";
    EXPECT_EQ(read(kId, "string=\"" + hangul + "\"")->text.size(), 600u);

    struct FontCase {
        std::string_view style;
        std::string_view font;
    };
    const FontCase fonts[] = {
        {R"(style="font-family:'Malgun Gothic';font-size:1pt")", "Malgun Gothic"},
        {R"(style="font-family:&quot; Arial &quot;")", "Arial"},
        {R"(style="font-family:''")", "Aptos"},
        {R"(style="font-size:1pt")", "Aptos"},
    };
    for (const FontCase& c : fonts) EXPECT_EQ(read(kId, std::string(c.style) + R"( string="A")")->font, c.font) << c.style;

    struct Case {
        std::string_view shape;
        std::string_view extra;
        uint32_t color;
        bool semi;
        bool diagonal;
    };
    const Case cases[] = {
        {R"(fillcolor="teal")", "", 0x008080, false, false},
        {R"(fillcolor="#f00")", R"(<v:fill opacity=".5"/>)", 0xFF0000, true, false},
        {R"(fillcolor="nonsense")", R"(<v:fill opacity="1"/>)", 0xC0C0C0, false, false},
        {R"(style="rotation:315")", R"(<v:fill opacity="65536f"/>)", 0xC0C0C0, false, true},
        {R"(style="rotation:360")", R"(<v:fill opacity="-3"/>)", 0xC0C0C0, true, false},
        {"", R"(<v:fill opacity="x"/>)", 0xC0C0C0, false, false},
        {"", R"(<v:fill/><v:fill opacity=".5"/>)", 0xC0C0C0, false, false},
    };
    for (const Case& c : cases) {
        const auto wm = read(std::string(kId) + " " + std::string(c.shape), R"(string="A")", c.extra);
        ASSERT_TRUE(wm) << c.shape;
        EXPECT_EQ(wm->color, (doc::Rgb{static_cast<uint8_t>(c.color >> 16), static_cast<uint8_t>(c.color >> 8),
                                        static_cast<uint8_t>(c.color)}))
            << c.shape;
        EXPECT_EQ(wm->semitransparent, c.semi) << c.extra;
        EXPECT_EQ(wm->diagonal, c.diagonal) << c.shape;
    }

    struct SizeCase {
        std::string_view style;
        std::optional<std::pair<float, float>> size;
    };
    const SizeCase sizes[] = {
        {"width:527.85pt;height:131.95pt", std::pair{527.85f, 131.95f}},
        {"width:5000pt;height:100pt", std::pair{4000.0f, 100.0f}},
        {"width:1in;height:10", std::pair{72.0f, 10.0f}},
        {"width:0pt;height:100pt", std::nullopt},
        {"width:100pt", std::nullopt},
        {"width:-5pt;height:100pt", std::nullopt},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(read(std::string(kId) + " style=\"" + std::string(c.style) + "\"", R"(string="A")")->size, c.size)
            << c.style;
}

TEST(Watermark, FrameSizes) {
    struct Case {
        std::string text;
        bool diagonal;
        float page_w, page_h;
        float w, h;
    };
    const Case cases[] = {
        {"DRAFT", true, 612, 792, 500.4518f, 181.98247f},
        {"DRAFT", false, 612, 792, 306, 111.27273f},
        {"X", false, 300, 400, 150, 272.72727f},
        {std::string(200, 'X'), false, 612, 792, 306, 12},
        {std::string(300, 'X'), false, 612, 792, 306, 12},
        {"", false, 612, 792, 306, 400},
        // Page lengths held to 72..4,000 pt; a non-finite one counts as 0.
        {"DRAFT", false, NAN, 792, 36, 13.090909f},
        {"DRAFT", true, 100000, 100000, 2000, 400},
    };
    for (const Case& c : cases) {
        TextWatermark wm;
        wm.text = c.text;
        wm.diagonal = c.diagonal;
        const auto [w, h] = watermark_text_size(wm, c.page_w, c.page_h);
        EXPECT_NEAR(w, c.w, 1e-3) << c.text.size() << " " << c.diagonal;
        EXPECT_NEAR(h, c.h, 1e-3) << c.text.size() << " " << c.diagonal;
    }
    TextWatermark sized;
    sized.size = std::pair{5000.0f, 20.0f};
    EXPECT_EQ(watermark_text_size(sized, 612, 792), (std::pair{4000.0f, 20.0f}));
    sized.size = std::pair{0.0f, 20.0f};
    EXPECT_NEAR(watermark_text_size(sized, 612, 792).first, 500.4518f, 1e-3);
}

TEST(Watermark, WrittenRun) {
    TextWatermark wm;
    wm.text = "DRAFT";
    const auto run = write_text_watermark(wm, 7, 612, 792);
    ASSERT_TRUE(run);
    EXPECT_EQ(*run,
              "<w:r><w:rPr><w:noProof/></w:rPr><w:pict>"
              "<v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\" "
              "path=\"m0,0l21600,0m0,21600l21600,21600e\"><v:path textpathok=\"t\"/>"
              "<v:textpath on=\"t\" fitshape=\"t\"/></v:shapetype>"
              "<v:shape id=\"PowerPlusWaterMarkObject7\" type=\"#_x0000_t136\" "
              "style=\"position:absolute;margin-left:0;margin-top:0;width:500.5pt;height:182.0pt;rotation:315;"
              "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
              "mso-position-vertical:center;mso-position-vertical-relative:margin\" o:allowincell=\"f\" "
              "fillcolor=\"#C0C0C0\" stroked=\"f\"><v:fill opacity=\".5\"/>"
              "<v:textpath style=\"font-family:&quot;Aptos&quot;;font-size:1pt\" string=\"DRAFT\"/>"
              "</v:shape></w:pict></w:r>");

    wm.diagonal = false;
    wm.semitransparent = false;
    wm.font = "Arial;color:red";
    wm.text = "a<b&c";
    wm.color = {0x00, 0x80, 0x0A};
    const auto plain = write_text_watermark(wm, 12345678901234ull, 612, 792);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->find("width:306.0pt;height:111.3pt;z-index"), std::string::npos) << *plain;
    EXPECT_NE(plain->find("font-family:&quot;Arialcolorred&quot;;font-size:1pt"), std::string::npos) << *plain;
    EXPECT_NE(plain->find("string=\"a&lt;b&amp;c\""), std::string::npos) << *plain;
    EXPECT_NE(plain->find("fillcolor=\"#00800A\""), std::string::npos) << *plain;
    EXPECT_NE(plain->find("id=\"PowerPlusWaterMarkObject12345678901234\""), std::string::npos) << *plain;
    EXPECT_EQ(plain->find("v:fill"), std::string::npos);
    EXPECT_EQ(plain->find("rotation"), std::string::npos);

    wm.font = "'\";:";
    EXPECT_NE(write_text_watermark(wm, 1, 612, 792)->find("&quot;Aptos&quot;"), std::string::npos);
    wm.text = "   ";
    EXPECT_FALSE(write_text_watermark(wm, 1, 612, 792));
    wm.text = "";
    EXPECT_FALSE(write_text_watermark(wm, 1, 612, 792));
}

TEST(Watermark, WrittenRunReadsBack) {
    TextWatermark wm;
    wm.text = "CONFIDENTIAL";
    wm.font = "Calibri";
    wm.size = std::pair{527.85f, 131.95f};
    wm.color = {0x12, 0x34, 0x56};
    for (const bool diagonal : {true, false}) {
        for (const bool semi : {true, false}) {
            wm.diagonal = diagonal;
            wm.semitransparent = semi;
            const auto run = write_text_watermark(wm, 3, 612, 792);
            ASSERT_TRUE(run);
            const XmlElement r = drawing_fragment(*run);
            const XmlElement* pict = xml_find_child(r, "w:pict");
            ASSERT_NE(pict, nullptr);
            const XmlElement* shape = xml_find_child(*pict, "v:shape");
            ASSERT_NE(shape, nullptr);
            const auto back = read_text_watermark(*shape);
            ASSERT_TRUE(back);
            TextWatermark want = wm;
            want.size = std::pair{527.8f, 131.9f};  // the frame as written, one decimal
            EXPECT_EQ(*back, want) << diagonal << semi;
        }
    }
}

}  // namespace
}  // namespace tressel::docx
