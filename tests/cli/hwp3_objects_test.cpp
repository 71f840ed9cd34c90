// HWP 3 documents with one kind of object each, written by the fixture
// writer: dump shows the object with its values, and export-svg and
// export-pdf draw it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run_drel.h"
#include "parser/hwp3/hwp3_fixture.h"
#include "parser/hwp3/hwp3_objects_fixture.h"
#include "platform/image.h"

namespace drel::testing {
namespace {

namespace fx = hwp3::fixture;

// Drives the drel command over a table of HWP 3 documents, each paired with the texts it must
// produce. object_docs builds the documents in memory with the fixture writer; the test at the end
// writes each one to a temporary folder and runs dump, export-svg and export-pdf on that same
// file. Dump texts are searched in order, SVG texts in the joined text of the pages with spaces
// removed, and the page count must hold for both the SVG files and the PDF. A new object kind
// needs only a new entry in the table.
struct ObjectDoc {
    const char* name;
    fx::Doc doc;
    std::vector<std::string> dump;  // texts the dump shows, in this order
    std::vector<std::string> svg;   // text drawn on the pages (without spaces)
    size_t pages = 1;
    std::vector<std::string> page_texts = {};  // text each page holds
};

// Puts visible text behind the objects, "Z" unless given, and ends the paragraph. The hypertext
// entry relies on that default: its dump text is "linkedZ".
fx::Para para_with(const fx::Text& objects, std::string_view after = "Z") {
    fx::Para p;
    p.text = objects;
    // Appends to the copy in p, so the caller's objects stay unchanged.
    p.text.ascii(after).end();
    return p;
}

fx::Doc body(std::vector<fx::Para> paras) {
    // Takes the paragraphs by value so that those without a shape can be given a default one here;
    // a shape already set is kept.
    for (auto& p : paras)
        if (!p.shape) p.shape = fx::ParaShapeFields{};
    fx::Doc d;
    d.body = fx::list(paras);
    return d;
}

std::vector<uint8_t> png_2x2() {
    platform::RgbaImage image;
    image.width = image.height = 2;
    // Four RGBA pixels, 2 × 2 × 4 = 16 bytes: red, green, blue and white, all opaque.
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // A failed encode gives an empty byte list instead of stopping here.
    return platform::encode_png(image).value_or(std::vector<uint8_t>{});
}

std::vector<ObjectDoc> object_docs() {
    std::vector<ObjectDoc> docs;
    // The cell edges lie at x 0, 1000, 2000 and y 0, 1000, 2000, which gives two columns and two
    // rows. The first cell is 2000 wide and so spans both columns (cs=2), and the cell at x 1000,
    // y 1000 becomes r=1, c=1.
    docs.push_back({"table with merged and diagonal cells",
                    body({para_with(fx::box_code({.anchor = 1, .width = 4000, .height = 2000},
                                                 {{.x = 0, .y = 0, .w = 2000, .h = 1000, .diagonal = 3},
                                                  {.x = 0, .y = 1000, .w = 1000, .h = 1000, .ratio = 50},
                                                  {.x = 1000, .y = 1000, .w = 1000, .h = 1000}},
                                                 {{"merged"}, {"left"}, {"right"}}))}),
                    {"표: 2행×2열, 셀=3", "셀[0] r=0,c=0 rs=1,cs=2", "text=\"merged\"", "셀[2] r=1,c=1"},
                    {"merged", "left", "right"}});
    docs.push_back({"text box",
                    body({para_with(fx::box_code({.kind = 1, .anchor = 0, .width = 3000, .height = 1000},
                                                 {{.w = 3000, .h = 1000}}, {{"boxed"}}))}),
                    {"[사각형]", "글상자:", "text=\"boxed\""},
                    {"boxed"}});
    docs.push_back({"equation",
                    body({para_with(fx::box_code({.kind = 2, .width = 2000, .height = 800}, {{}}, {{"a over b"}}))}),
                    {"수식: script=\"a over b\""},
                    {"a", "b"}});
    docs.push_back({"push button",
                    body({para_with(fx::box_code({.kind = 3, .width = 2000, .height = 800}, {{}}, {{"Press"}}))}),
                    {"양식개체: PushButton name=\"Press\""},
                    {"Press"}});
    docs.push_back({"hypertext",
                    body({para_with(fx::box_code({.hypertext = true}, {{}}, {{"linked"}}))}),
                    {"텍스트: \"linkedZ\"", "하이퍼링크"},
                    {"linked"}});
    {
        fx::Doc d = body({para_with(fx::picture_code({.name = "dot.png", .width = 1000, .height = 1000}))});
        // The block carries the image bytes under the same name, dot.png, that the picture code in
        // the text refers to.
        fx::put(d.extra, fx::picture_block("dot.png", png_2x2()));
        fx::put32(d.extra, 0);
        // Sizes come out four times as large in the dump, so 1000 becomes 4000. With no SVG text
        // to look for, the entry depends on the word "picture" in its name, which makes the test
        // demand an image element.
        docs.push_back({"embedded PNG picture", d, {"그림: bin_id=1, common=4000×4000"}, {}});
    }
    {
        // The group record comes first and the next two become its children, in order. The box
        // starts at x 2000, where the 2000 wide rectangle ends, so the two fill the group's width
        // of 4000.
        fx::DrawingRecord group{.kind = 0, .link = 2, .w = 4000, .h = 2000, .data = fx::Bytes(8, 0)};
        fx::DrawingRecord rect{.kind = 2, .link = 1, .w = 2000, .h = 1000, .line_width = 10, .data = fx::rectangle_data()};
        fx::DrawingRecord box{.kind = 6, .x = 2000, .w = 2000, .h = 1000, .line_width = 10,
                              .data = fx::text_box_data(fx::list({fx::text_para("drawn")}))};
        const fx::Bytes drawing = fx::drawing(24, 3, {group, rect, box});
        // Both children are dumped as rectangles; only the text "drawn" tells the text box from
        // the plain one.
        docs.push_back({"nested drawing with a text box",
                        body({para_with(fx::picture_code({.kind = 3, .anchor = 0, .width = 1000, .height = 500}, drawing))}),
                        {"[묶음] children=2", "child[0]     [사각형]", "child[1]     [사각형]", "text=\"drawn\""},
                        {"drawn"}});
    }
    // The flag of header_code selects the kind: false gives the header, true the footer. Both
    // codes sit in one paragraph ahead of the body text.
    docs.push_back({"header and footer",
                    body({para_with(fx::header_code(false, {"heading"}).then(fx::header_code(true, {"footing"})), "body")}),
                    {"머리말(Both): paras=1 \"heading\"", "꼬리말(Both): paras=1 \"footing\""},
                    {"heading", "footing", "body"}});
    docs.push_back({"footnote", body({para_with(fx::note_code(false, {"noted"}), "body")}), {"각주: paragraphs=1"},
                    {"body", "noted"}});
    {
        // Left in the text area, 4000 from its edge and 8000 wide: the lines
        // beside it start at 12000 and are 30520 wide.
        std::string words;
        // 150 characters are enough for several lines, so the text runs on below the picture.
        for (int i = 0; i < 30; ++i) words += "word ";
        fx::Para p = para_with(fx::picture_code({.name = "side.png", .anchor = 1, .wrap = 2, .h_offset = 1000,
                                                 .width = 2000, .height = 1000}),
                               words);
        fx::Doc d = body({p, fx::text_para(words)});
        fx::put(d.extra, fx::picture_block("side.png", png_2x2()));
        fx::put32(d.extra, 0);
        // The picture is 1000 × 4 = 4000 high and lines are 1000 + 600 = 1600 apart. Lines at 0,
        // 1600 and 3200 start beside it and get 42520 - 12000 = 30520 of width; the line at 4800
        // is past it and returns to cs=0 and the full 42520.
        docs.push_back({"square-wrapped floating picture",
                        d,
                        {"ls[0]: ts=0, vpos=0, lh=1000, th=1000, bl=850, ls=600, cs=12000, sw=30520",
                         "ls[2]: ts=71, vpos=3200, lh=1000, th=1000, bl=850, ls=600, cs=12000, sw=30520",
                         "ls[3]: ts=106, vpos=4800, lh=1000, th=1000, bl=850, ls=600, cs=0, sw=42520",
                         "그림: bin_id=1, common=8000×4000", "tac=false"},
                        {"wordword"}});
    }
    {
        // This object is put together by hand, and the parts must follow each other in this order:
        // box record, cells, the paragraphs of the cell, and a last list that is empty here.
        fx::Bytes data = fx::box_record({.anchor = 3, .holder_page = 1, .start_page = 0}, 1);
        fx::put(data, fx::cells({{}}));
        fx::put(data, fx::list({fx::text_para("moved cell")}));
        fx::put(data, fx::list({}));
        fx::Para first = fx::text_para("start page");
        first.flags = 2;  // the next paragraph starts page 1
        fx::Para holder;
        holder.text.generic(10, 0, data).end();
        // The table moves from the holder to the paragraph before it. That one then counts 10
        // characters of text, 8 units for the control and 1 for the end mark, cc=19, while the
        // holder keeps just its end mark, cc=1, and the page break.
        docs.push_back({"table moved back to its start page",
                        body({fx::text_para("x"), first, holder}),
                        {"--- 문단 0.1 --- cc=19, text_len=10, controls=1", "표: 1행×1열",
                         "--- 문단 0.2 --- cc=1, text_len=0, controls=0 [쪽나누기]"},
                        {"movedcell"},
                        2,
                        {"movedcell", ""}});
    }
    {
        // Gives a paragraph one stored line whose last field is 0x8001; the paragraphs built this
        // way are those the dump must show with a page break.
        auto starts = [](std::string_view text) {
            fx::Para p = fx::text_para(text);
            p.lines = {{0, 0, 0, 0, 0, 0, 0x8001}};
            return p;
        };
        // "two more" has no stored line and stays on the page of "two", so four paragraphs make
        // three pages. The newline in its dump text makes sure that no break mark follows.
        docs.push_back({"stored page starts",
                        body({fx::text_para("one"), starts("two"), fx::text_para("two more"), starts("three")}),
                        {"--- 문단 0.1 --- cc=4, text_len=3, controls=0 [쪽나누기]",
                         "--- 문단 0.2 --- cc=9, text_len=8, controls=0 \n",
                         "--- 문단 0.3 --- cc=6, text_len=5, controls=0 [쪽나누기]"},
                        {},
                        3,
                        {"one", "twotwomore", "three"}});
    }
    return docs;
}

// A file that cannot be opened reads as an empty string, so the checks on its content fail rather
// than the read.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The characters of a page's text elements, in order, without spaces.
std::string svg_text(const std::string& svg) {
    std::string out;
    // The search resumes one character past the last hit, so each text element is taken once;
    // <text x="1">a b</text> adds "ab".
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const size_t open = svg.find('>', at), close = svg.find("</text>", at);
        // An element without a proper end stops the scan, since the length computed below would
        // otherwise wrap around.
        if (open == std::string::npos || close == std::string::npos || open > close) break;
        for (char ch : svg.substr(open + 1, close - open - 1))
            if (ch != ' ') out.push_back(ch);
    }
    return out;
}

TEST(Hwp3ObjectDocuments, DumpShowsAndExportsDrawEachObject) {
    const auto dir = make_temp_dir("hwp3_objects");
    int n = 0;
    for (const auto& d : object_docs()) {
        // The counter goes up here, so the names below use the next number: the first document is
        // doc0.hwp with the folder svg1 and the file doc1.pdf.
        const auto file = dir / ("doc" + std::to_string(n++) + ".hwp");
        const auto bytes = fx::file(d.doc);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

        const auto dump = run_drel({"dump", file.string()});
        EXPECT_EQ(dump.status, 0) << d.name << "\n" << dump.err;
        size_t from = 0;
        for (const auto& s : d.dump) {
            const size_t at = dump.out.find(s, from);
            EXPECT_NE(at, std::string::npos) << d.name << ": " << s << "\n" << dump.out;
            // Moving past each hit enforces the order. After a miss the position stays, so the
            // later texts are still looked for.
            if (at != std::string::npos) from = at + s.size();
        }

        const auto svg_dir = dir / ("svg" + std::to_string(n));
        const auto svg = run_drel({"export-svg", file.string(), "-o", svg_dir.string()});
        EXPECT_EQ(svg.status, 0) << d.name << "\n" << svg.err;
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(svg_dir))
            if (e.path().extension() == ".svg") files.push_back(e.path());
        // Directory iteration has no fixed order; page_texts is matched by index and needs the
        // files sorted by name.
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), d.pages) << d.name;
        std::string all;
        bool image = false;
        for (size_t k = 0; k < files.size(); ++k) {
            const std::string page = slurp(files[k]);
            const std::string text = svg_text(page);
            image |= page.find("<image") != std::string::npos;
            all += text;
            if (k < d.page_texts.size())
                EXPECT_NE(text.find(d.page_texts[k]), std::string::npos) << d.name << " page " << k + 1 << ": " << text;
        }
        // These texts may stand on any page, in contrast to page_texts.
        for (const auto& s : d.svg) EXPECT_NE(all.find(s), std::string::npos) << d.name << ": " << s << "\n" << all;
        if (std::string_view(d.name).find("picture") != std::string_view::npos) EXPECT_TRUE(image) << d.name;

        const auto pdf_file = dir / ("doc" + std::to_string(n) + ".pdf");
        const auto pdf = run_drel({"export-pdf", file.string(), "-o", pdf_file.string()});
        EXPECT_EQ(pdf.status, 0) << d.name << "\n" << pdf.err;
        const std::string pdf_bytes = slurp(pdf_file);
        EXPECT_EQ(pdf_bytes.rfind("%PDF-", 0), 0u) << d.name;
        size_t page_objects = 0;
        // "/Type /Page" also matches the page tree node "/Type /Pages", so the 12 characters of
        // the longer name are compared to leave that one out.
        for (size_t at = pdf_bytes.find("/Type /Page"); at != std::string::npos; at = pdf_bytes.find("/Type /Page", at + 1))
            if (pdf_bytes.compare(at, 12, "/Type /Pages") != 0) ++page_objects;
        EXPECT_EQ(page_objects, d.pages) << d.name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing
