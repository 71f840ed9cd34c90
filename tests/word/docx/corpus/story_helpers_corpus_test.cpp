// The story helpers over the real documents: alternate content takes the
// branch its requirements ask for, VML pictures are kept or not by the
// allow-list (the flood fact sheet's footer line, drawn from -0.4 pt, is
// not), a row content control opens and closes on its row, the Hangul
// character-set fonts are collected, custom properties and picture
// descriptions are read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/reader.h"
#include "docx/read/story/alt_text.h"
#include "docx/read/story/kept_vml.h"
#include "docx/read/story/story_helpers.h"
#include "support/docx_corpus.h"
#include "word/doc/document.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::docx_corpus_dir;
using testing::each_corpus_part;
using testing::each_element;

// Reads the whole file as raw bytes; binary mode keeps line-end translation from altering the zip
// data. A file that cannot be opened gives an empty vector and no error of its own, so the failure
// shows up later, when read_docx is handed nothing.
std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed read is recorded as a non-fatal failure, and an empty document is returned so that the
// caller can go on. ASSERT_TRUE cannot be used here, because a fatal assertion needs a function
// that returns void.
doc::WordDocument read_corpus(std::string_view name) {
    auto doc = read_docx(file_bytes(docx_corpus_dir() / std::string(name)));
    EXPECT_TRUE(doc.has_value()) << name;
    return doc ? std::move(*doc) : doc::new_word_document();
}

// Splits at spaces, tabs and line ends. Runs of separators give no empty tokens, so " wps  wp14"
// becomes "wps" and "wp14". The last token has no separator after it and is pushed after the loop.
std::vector<std::string> tokens(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

TEST(StoryHelpersCorpus, AlternateContentTakesTheBranchItsRequirementsAsk) {
    size_t choices = 0, fallbacks = 0, others = 0;
    std::map<std::string, size_t> by_file;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        each_element(root, [&](const XmlElement& e) {
            if (e.name != "mc:AlternateContent") return;
            const XmlElement* choice = xml_find_child(e, "mc:Choice");
            const XmlElement* fallback = xml_find_child(e, "mc:Fallback");
            // The result is compared by address below: it has to be the very child of e, not an
            // element that looks the same.
            const XmlElement* chosen = select_mc_choice(e);
            const auto req = choice ? tokens(xml_attr(*choice, "Requires").value_or("")) : std::vector<std::string>{};
            // One shared token is enough, so a list that also names other namespaces still
            // matches. Without a choice, or with an empty Requires, the list is empty and the
            // answer is false.
            auto requires_any = [&](std::initializer_list<std::string_view> names) {
                for (const auto& t : req)
                    for (std::string_view n : names)
                        if (t == n) return true;
                return false;
            };
            ++by_file[file];
            // Tested before c14 and cx1, so a choice that requires "wp14 c14" is expected to be
            // taken. A match also proves that choice is not null, since req is filled from it
            // alone.
            if (requires_any({"wps", "wp14"})) {
                EXPECT_EQ(chosen, choice) << file << " " << part;
                ++choices;
            } else if (requires_any({"c14", "cx1"})) {
                // Without this check a null fallback would equal a null result and the comparison
                // would pass. A fatal assertion inside the lambda leaves just this call; the walk
                // goes on with the next element.
                ASSERT_TRUE(fallback) << file << " " << part;
                EXPECT_EQ(chosen, fallback) << file << " " << part;
                ++fallbacks;
            } else {
                // Requirements outside both lists carry no expectation; they are counted so that
                // the printed totals show them.
                ++others;
            }
        });
    });
    for (const auto& [file, n] : by_file) std::printf("alternate content: %s: %zu\n", file.c_str(), n);
    std::printf("alternate content: %zu took the choice (wps, wp14), %zu the fallback (c14, cx1), %zu other\n", choices,
                fallbacks, others);
    // The checks above sit in callbacks, so a corpus that is missing or holds no such elements
    // would pass without these two lines.
    EXPECT_GT(choices, 0u);
    EXPECT_GT(fallbacks, 0u);
}

TEST(StoryHelpersCorpus, VmlPicturesByTheAllowList) {
    size_t picts = 0, kept = 0, lines = 0, boxes = 0;
    bool footer_line_seen = false;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        // Shape types are gathered for the whole part before any picture is looked at, because a
        // picture may refer to a type that stands elsewhere in the part. The map holds pointers
        // into root and lives no longer than this callback. For a repeated id, emplace keeps the
        // first element.
        std::map<std::string, const XmlElement*> shapetypes;
        each_element(root, [&](const XmlElement& e) {
            if (e.name == "v:shapetype")
                if (auto id = xml_attr(e, "id")) shapetypes.emplace(std::string(*id), &e);
        });
        each_element(root, [&](const XmlElement& e) {
            if (e.name != "w:pict") return;
            ++picts;
            const auto parts = single_vml_shape(e);
            const XmlElement* type = nullptr;
            // The reference is followed when the picture brings no shape type of its own:
            // type="#t1" looks up "t1". A reference that finds nothing leaves type null, and the
            // picture is tried without one.
            if (parts && !parts->shapetype)
                if (auto t = xml_attr(*parts->shape, "type"); t && t->starts_with('#'))
                    if (auto it = shapetypes.find(std::string(t->substr(1))); it != shapetypes.end()) type = it->second;
            const auto copy = keep_simple_pict(e, type);
            if (copy) {
                ++kept;
                EXPECT_LE(copy->size(), kKeptPictMaxBytes);
                // What is kept is written back unchanged.
                EXPECT_EQ(kept_pict_for_writing(*copy), copy) << file << " " << part;
            }
            // Counts lines whether they were kept or not, so this total overlaps with the kept
            // count.
            if (parts && parts->shape->name == "v:line") ++lines;
            if (file == "oxmlsdk__realdoc-flood-fact-sheet.docx" && part == "word/footer1.xml" && parts &&
                parts->shape->name == "v:line") {
                // The expectations on this line run inside a condition, so the flag is what makes
                // the test fail if the file, the part or the line is gone.
                footer_line_seen = true;
                // Pins the input before the refusal is checked: x is 0 and y is -0.4 pt, so the
                // missing copy below is tied to a negative coordinate.
                EXPECT_EQ(xml_attr(*parts->shape, "from"), "0,-.4pt");
                EXPECT_FALSE(copy) << "the footer line starts at -0.4 pt";
            }
            std::printf("w:pict %zu of %s %s: %s%s\n", picts, file.c_str(), part.c_str(),
                        parts ? std::string(parts->shape->name.view()).c_str() : "(not one shape)",
                        copy ? ": kept" : ": not kept");
            // Text-box content in a copy is found and emptied.
            XmlElement scratch = e;
            if (find_txbx_content(scratch)) {
                ++boxes;
                // Works on scratch because the corpus tree is const. The result holds a count,
                // which must be at least 1 since a text box was just found.
                const auto emptied = clear_txbx_content(scratch);
                ASSERT_TRUE(emptied) << file;
                EXPECT_GE(*emptied, 1u);
                // Emptying has to leave the content element in place: a second search must still
                // find it, now without children.
                const auto again = find_txbx_content(scratch);
                ASSERT_TRUE(again);
                EXPECT_TRUE(again->content->children.empty());
            }
        });
    });
    std::printf("VML pictures: %zu, %zu kept by the allow-list, %zu lines, %zu with text boxes\n", picts, kept, lines, boxes);
    EXPECT_TRUE(footer_line_seen);
}

// The same tree stands on both sides, so no expected data is needed and any false is the
// comparison's own. The part count keeps the test from passing with nothing visited.
TEST(StoryHelpersCorpus, ElementsEqualThemselves) {
    size_t parts = 0;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        ++parts;
        EXPECT_TRUE(xml_element_equal_unordered(root, root, 0)) << file << " " << part;
    });
    EXPECT_GT(parts, 0u);
}

TEST(StoryHelpersCorpus, RowControlOpensAndClosesOnItsRow) {
    const doc::WordDocument doc = read_corpus("oxmlsdk__complex01-everything.docx");
    size_t found = 0;
    // A worklist in place of recursion, for tables nested in cells. It holds pointers into doc,
    // which is const and outlives the loop. The order of visits does not matter, as the test
    // counts matches.
    std::vector<const doc::BlockList*> lists{&doc.body};
    while (!lists.empty()) {
        // The reference is to the list inside doc, not to the slot in the vector, so it stays
        // valid through pop_back and the push_back calls further down.
        const doc::BlockList& blocks = *lists.back();
        lists.pop_back();
        for (const doc::BlockRef& b : blocks) {
            const auto* t = std::get_if<doc::Table>(&b->v);
            if (!t) continue;
            for (const doc::Row& row : t->rows) {
                for (const doc::ContentControl& c : row.controls.open)
                    if (c.tag == "Row1") {
                        // The row must open exactly one control and close exactly one. With the
                        // final count of 1, this shows that the control is neither spread over
                        // later rows nor repeated on them.
                        ++found;
                        EXPECT_EQ(row.controls.open.size(), 1u);
                        EXPECT_EQ(row.controls.close, 1u);
                    }
                for (const doc::Cell& cell : row.cells) lists.push_back(&cell.blocks);
            }
        }
    }
    EXPECT_EQ(found, 1u);
}

// The fonts whose first charset is 81, read from the package with a
// regular expression.
std::vector<std::string> hangul_fonts_by_pattern(const fs::path& file) {
    auto zip = testing::open_docx(file);
    std::vector<std::string> out;
    // An unreadable package gives an empty list, which the caller reports through its check that
    // the expected fonts are not empty.
    if (!zip) return out;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        if (zip->entry_name(i) != "word/fontTable.xml") continue;
        const std::string text = zip->read_string(i).value_or("");
        // The \b after "w:font" keeps the enclosing "w:fonts" from matching. The body is matched
        // with [\s\S] because a dot does not cross line ends, and lazily, so that it stops at the
        // first closing tag. Group 1 is the font name, group 2 the body.
        static const std::regex font(R"re(<w:font\b[^>]*\bw:name="([^"]*)"[^>]*>([\s\S]*?)</w:font>)re");
        static const std::regex charset(R"re(<w:charset\b[^>]*\bw:val="([^"]*)")re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), font); it != std::sregex_iterator(); ++it) {
            const std::string body = (*it)[2];
            std::smatch m;
            // regex_search stops at the first charset of the body, and "81" is compared as text.
            // Names are pushed in file order with repeats kept, and the caller compares the lists
            // in that same order.
            if (std::regex_search(body, m, charset) && m[1] == "81") out.push_back((*it)[1]);
        }
    }
    return out;
}

TEST(StoryHelpersCorpus, HangulCharsetFontsAreCollected) {
    for (std::string_view name : {"docx4j__chart.docx", "docx4j__realdoc-getting-started-toc.docx",
                                  "oxmlsdk__realdoc-wgig-background-report.docx"}) {
        const doc::WordDocument doc = read_corpus(name);
        const auto expected = hangul_fonts_by_pattern(docx_corpus_dir() / std::string(name));
        // Two empty lists would agree, so the independent reading must have found at least one
        // font.
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_EQ(doc.korean_charset_fonts, expected) << name;
        std::string list;
        for (const auto& f : doc.korean_charset_fonts) list += (list.empty() ? "" : ", ") + f;
        std::printf("Hangul-charset fonts of %s: %s\n", std::string(name).c_str(), list.c_str());
    }
}

TEST(StoryHelpersCorpus, CustomPropertyOfTheTextBoxDocument) {
    const doc::WordDocument doc = read_corpus("pandoc__text_in_shape_textbox.docx");
    // The checks in the loop do nothing if the property is missing; the flag turns that into a
    // failure. The value is expected as the text "true", with its type kept apart in kind.
    bool seen = false;
    for (const doc::CustomProperty& p : doc.custom_properties)
        if (p.name == "MTWinEqns") {
            seen = true;
            EXPECT_EQ(p.kind, "bool");
            EXPECT_EQ(p.value, "true");
        }
    EXPECT_TRUE(seen);
}

TEST(StoryHelpersCorpus, PictureDescriptions) {
    // By the alternative-text reader on each non-visual properties element,
    // and through the reader on the pictures of the header and footer.
    std::map<std::string, std::string> descr;
    each_corpus_part(
        [&](const std::string&, const std::string& part, const XmlElement& root) {
            each_element(root, [&](const XmlElement& e) {
                if (e.name != "wp:docPr" && e.name != "pic:cNvPr") return;
                const auto [text, alt] = read_alt_text(&e);
                EXPECT_TRUE(alt.text.empty());
                // The key is the part and the element name, so where a part has several such
                // elements the last one visited wins.
                descr[part + " " + std::string(e.name.view())] = text;
            });
        },
        "oxmlsdk__realdoc-flood-fact-sheet.docx");
    // For a missing key, operator[] yields an empty string, so an element that was not visited
    // shows as a mismatch here.
    EXPECT_EQ(descr["word/header1.xml wp:docPr"], "Risk Insurance Header");
    EXPECT_EQ(descr["word/header1.xml pic:cNvPr"], "Risk Insurance Header");
    EXPECT_EQ(descr["word/footer1.xml wp:docPr"], "DHS Fema logo color");

    const doc::WordDocument doc = read_corpus("oxmlsdk__realdoc-flood-fact-sheet.docx");
    std::vector<std::string> alts;
    for (const auto& [id, part] : doc.parts)
        for (const doc::BlockRef& b : part.blocks)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v))
                for (const doc::InlineObject& o : p->objects)
                    if (const auto* img = std::get_if<doc::obj::Image>(&o.v)) alts.push_back(img->alt);
    // Sorted so that the comparison does not depend on the order of doc.parts. The list must match
    // exactly: a further image in a top-level paragraph of any part would fail it too.
    std::sort(alts.begin(), alts.end());
    EXPECT_EQ(alts, (std::vector<std::string>{"DHS Fema logo color", "Risk Insurance Header"}));
}

TEST(StoryHelpersCorpus, PassOverInlineObjectsChangesNothingUnmatched) {
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto read = read_docx(file_bytes(file));
        ASSERT_TRUE(read) << file.filename();
        doc::WordDocument doc = std::move(*read);
        const doc::WordDocument before = doc;
        size_t shapes = 0;
        // The predicate counts shapes and then yields false for every object: ++shapes is
        // non-zero, and the final false decides. The second callback should therefore not run, and
        // the walk by itself must leave the body as it was.
        for_each_inline_object(
            doc, [&](const doc::InlineObject& o) { return std::holds_alternative<doc::obj::Shape>(o.v) && ++shapes && false; },
            [](doc::InlineObject&) {});
        // Fatal, because the loop below uses one index for both bodies.
        ASSERT_EQ(doc.body.size(), before.body.size());
        for (size_t i = 0; i < doc.body.size(); ++i) EXPECT_EQ(doc.body[i], before.body[i]) << file.filename();
    }
}

}  // namespace
}  // namespace tressel::docx
