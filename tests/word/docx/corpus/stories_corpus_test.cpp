// The stories of every corpus document against an independent extraction:
// per story (body, headers, footers, notes, comments) the visible text of
// the paragraphs in order, deleted runs out, tabs and breaks as spaces,
// white space collapsed, equal to what tests/tools/docx_text.py reads with
// python-docx. Also: each note's first paragraph holds its own mark, and
// every block list ends with a paragraph.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "docx/package.h"
#include "docx/read/reader.h"
#include "support/docx_corpus.h"
#include "word/doc/document.h"

namespace tressel::docx {
namespace {

using testing::command_output;
using testing::docx_corpus_dir;
using testing::docx_corpus_files;

// Built from the source directory, so the test finds the script from whatever directory it runs
// in.
const std::filesystem::path kScript = std::filesystem::path(DREL_SOURCE_DIR) / "tests" / "tools" / "docx_text.py";

// Files whose text differs from the extraction for a known reason.
const std::map<std::string, std::string> kExceptions = {
};

// The characters Python's str.split() takes as white space. The set has to stay equal to Python's,
// or texts that agree would collapse differently on the two sides. The zero width space U+200B is
// not in it and stays in the text.
bool is_python_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Turns each run of white space into one space and drops it at both ends: "  a \t b " becomes "a
// b".
std::string collapse(std::string_view s) {
    std::string out;
    bool space = false;
    for (size_t pos = 0; pos < s.size();) {
        const size_t at = pos;
        const char32_t c = drel::base::decode_utf8(s, pos);
        if (is_python_space(c)) {
            // A space is noted here and written when the next visible character comes. Leading
            // space is dropped because out is still empty, trailing space because nothing follows
            // it.
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        // Copies the source bytes of the character instead of encoding it again, so the text stays
        // byte for byte what the reader gave.
        out.append(s.substr(at, pos - at));
    }
    return out;
}

// The visible text an inline object adds to its paragraph. Kinds not named here, such as pictures
// and equations, add nothing.
std::string object_text(const doc::InlineObject& o) {
    if (const auto* f = std::get_if<doc::obj::Field>(&o.v)) return f->result;
    if (const auto* r = std::get_if<doc::obj::Ruby>(&o.v)) return r->base;
    if (const auto* k = std::get_if<doc::obj::Opaque>(&o.v)) return k->text;
    if (const auto* n = std::get_if<doc::obj::NoteRef>(&o.v)) return n->custom;
    if (std::holds_alternative<doc::obj::PositionalTab>(o.v)) return " ";
    return {};
}

// Appends the visible text of a paragraph. Objects stand in the text as U+FFFC, and the nth such
// character belongs to the nth entry of p.objects, so the text and the objects are walked
// together.
void paragraph_text(const doc::Paragraph& p, std::string& out) {
    size_t at = 0, object = 0;
    for (const doc::Run& run : p.runs) {
        // Run lengths are in bytes and the runs lie end to end, so adding up the lengths gives the
        // start of the next run.
        const std::string_view piece = std::string_view(p.text).substr(at, run.len);
        at += run.len;
        const bool deleted = run.props->del.has_value();
        for (size_t pos = 0; pos < piece.size();) {
            const size_t start = pos;
            const char32_t c = drel::base::decode_utf8(piece, pos);
            if (c == 0xFFFC) {
                if (!deleted && object < p.objects.size()) out += object_text(p.objects[object]);
                // Counts on in deleted runs too. If the first of two objects is deleted, the
                // second placeholder must still take objects[1]; without this step it would show
                // the deleted object's text.
                ++object;
                continue;
            }
            if (deleted) continue;
            // A non-breaking hyphen becomes a plain one and a soft hyphen disappears. 0x0E is not
            // white space to is_python_space, so it has to become a space here; tabs and line
            // feeds pass through and are left to collapse.
            if (c == 0x2011)
                out.push_back('-');
            else if (c == 0xAD)
                ;
            else if (c == '\f' || c == 0x0E)
                out.push_back(' ');
            else
                out.append(piece.substr(start, pos - start));
        }
    }
}

// Appends the text of the blocks in document order, going through tables row by row and cell by
// cell, with nested tables at their place in the cell.
void blocks_text(const doc::BlockList& blocks, std::string& out) {
    for (const doc::BlockRef& b : blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            paragraph_text(*p, out);
            // Keeps the last word of a paragraph apart from the first of the next. Empty
            // paragraphs give several spaces in a row, which story_text collapses.
            out.push_back(' ');
        } else {
            for (const doc::Row& r : std::get<doc::Table>(b->v).rows)
                for (const doc::Cell& c : r.cells) blocks_text(c.blocks, out);
        }
    }
}

// Collapses once over the whole story, not per paragraph, so the space after the last paragraph
// goes and empty paragraphs leave no trace.
std::string story_text(const doc::BlockList& blocks) {
    std::string out;
    blocks_text(blocks, out);
    return collapse(out);
}

// Every block list ends with a paragraph; the first failing path, else empty.
std::string unclosed_list(const doc::BlockList& blocks, const std::string& where) {
    // An empty list fails as well. The path holds the index of each table on the way down, not the
    // row or cell: "body/3/0" means a cell of the table at index 0 inside a cell of the body's
    // table at index 3.
    if (blocks.empty() || !std::holds_alternative<doc::Paragraph>(blocks.back()->v)) return where;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (const auto* t = std::get_if<doc::Table>(&blocks[i]->v))
            for (const doc::Row& r : t->rows)
                for (const doc::Cell& c : r.cells)
                    if (auto bad = unclosed_list(c.blocks, where + "/" + std::to_string(i)); !bad.empty()) return bad;
    return {};
}

// The stories as the extraction lists them: kind -> texts (headers and
// footers sorted, the others in order).
using StoryTexts = std::map<std::string, std::vector<std::string>>;

// A corpus file read by the reader's entry.
std::optional<doc::WordDocument> read_document_stories(const std::filesystem::path& file, ReadReport& report,
                                                       std::string& problem) {
    // A file that cannot be opened reaches the reader as zero bytes, so this step has no error of
    // its own.
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto doc = read_docx_with_report(bytes, report);
    if (!doc) {
        problem = "not read: " + fmt_docx_error(doc.error());
        return std::nullopt;
    }
    return std::move(*doc);
}

// Reads a file with our reader and sorts its stories by kind. The problem stays empty when all is
// well; a later finding replaces an earlier one, so it names the last. Problems in the structure
// do not stop the collecting, a failed read does.
StoryTexts read_with_us(const std::filesystem::path& file, std::string& problem) {
    StoryTexts out;
    ReadReport report;
    auto read = read_document_stories(file, report, problem);
    if (!read) return out;
    const doc::WordDocument& doc = *read;
    out["body"].push_back(story_text(doc.body));
    if (auto bad = unclosed_list(doc.body, "body"); !bad.empty()) problem = "block list not closed: " + bad;
    for (const auto& [id, part] : doc.parts) {
        // Done before the kind is looked at, so parts that are skipped below, such as the stories
        // of comments, are checked for a closing paragraph too.
        if (auto bad = unclosed_list(part.blocks, "part " + std::to_string(id)); !bad.empty())
            problem = "block list not closed: " + bad;
        const char* kind = part.kind == doc::StoryKind::Header     ? "header"
                           : part.kind == doc::StoryKind::Footer   ? "footer"
                           : part.kind == doc::StoryKind::Footnote ? "footnote"
                           : part.kind == doc::StoryKind::Endnote  ? "endnote"
                                                                    : nullptr;
        // Kinds without a name are not listed from here. Comment stories are added after the loop,
        // through the comments that own them.
        if (!kind) continue;
        out[kind].push_back(story_text(part.blocks));
        if (part.kind == doc::StoryKind::Footnote || part.kind == doc::StoryKind::Endnote) {
            // The mark is a note reference among the first paragraph's objects with the id of the
            // note itself; a reference to another note does not count.
            const auto* first = std::get_if<doc::Paragraph>(&part.blocks.front()->v);
            bool own = false;
            if (first)
                for (const doc::InlineObject& o : first->objects)
                    if (const auto* r = std::get_if<doc::obj::NoteRef>(&o.v); r && r->id == id) own = true;
            if (!own) problem = "note " + std::to_string(id) + " lacks its own mark";
        }
    }
    // Follows the order of the comments, not of the parts. A comment whose story is not among the
    // parts makes at() throw.
    for (const auto& [id, c] : doc.comments) out["comment"].push_back(story_text(doc.parts.at(c.story).blocks));
    // The two sides may list headers and footers in different orders, so these are compared
    // sorted. Notes and comments stay as read, and a wrong order there shows as a difference.
    std::sort(out["header"].begin(), out["header"].end());
    std::sort(out["footer"].begin(), out["footer"].end());
    return out;
}

// Runs the script and splits its output into stories. Each line is a kind, a tab, a second field
// that is not used here, a tab and the text.
StoryTexts read_with_python(const std::filesystem::path& file, std::string& problem) {
    StoryTexts out;
    int status = 0;
    // The quotes keep a path with spaces together as one argument.
    const std::string text = command_output("/usr/bin/python3 '" + kScript.string() + "' '" + file.string() + "'", status);
    if (status != 0) {
        problem = "extraction failed";
        return out;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // In "body\tx\tHello" the tabs are at 4 and 6, so the kind is "body" and the text starts
        // at 7. A line with fewer than two tabs is passed over; later tabs stay in the text.
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        const std::string kind = line.substr(0, a);
        // The script can report an error and still exit with status 0, so such a line is looked
        // for as well. The caller does not compare what was collected up to here.
        if (kind == "error") {
            problem = "python-docx: " + line.substr(b + 1);
            return out;
        }
        // An empty text is kept, as an empty header or note still counts as a story.
        out[kind].push_back(line.substr(b + 1));
    }
    // Makes sure the kind exists even if the script printed no body, as our side always has one
    // after a successful read.
    out["body"];
    std::sort(out["header"].begin(), out["header"].end());
    std::sort(out["footer"].begin(), out["footer"].end());
    return out;
}

// Both sides deliver stories in the same shape, a list of texts by kind, so the comparison is
// string against string. A failure in one file is recorded and the loop goes on to the next.
TEST(StoriesCorpus, TextOfEveryStoryMatchesTheExtraction) {
    if (!std::filesystem::exists(docx_corpus_dir())) GTEST_SKIP() << "no corpus";
    size_t files = 0, matched = 0;
    std::map<std::string, size_t> stories;  // story count by kind, ours
    for (const auto& file : docx_corpus_files()) {
        ++files;
        const std::string stem = file.stem().string();
        std::string ours_problem, theirs_problem;
        StoryTexts ours = read_with_us(file, ours_problem);
        // Reported without leaving the loop: a file with an unclosed list still has its texts
        // compared.
        EXPECT_EQ(ours_problem, "") << stem;
        const auto exception = kExceptions.find(stem);
        StoryTexts theirs = read_with_python(file, theirs_problem);
        // Counted before the exception check, so the totals include files that are not compared.
        for (const auto& [kind, texts] : ours) stories[kind] += texts.size();
        // An exception covers the comparison alone; problems our own reader finds in the file have
        // been reported by now.
        if (exception != kExceptions.end()) {
            std::printf("%s: not compared: %s\n", stem.c_str(), exception->second.c_str());
            continue;
        }
        if (!theirs_problem.empty()) {
            ADD_FAILURE() << stem << ": " << theirs_problem;
            continue;
        }
        // Looking a kind up with [] adds it empty where it is absent. After this loop both maps
        // hold all six kinds, so the equality test below cannot fail just because one side lacks
        // an empty kind.
        for (const char* kind : {"body", "header", "footer", "footnote", "endnote", "comment"}) {
            const auto& a = ours[kind];
            const auto& b = theirs[kind];
            EXPECT_EQ(a.size(), b.size()) << stem << " " << kind << " count";
            // Stops at the shorter list: with 3 texts against 2 the count fails above, and the
            // first two pairs are still compared.
            for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
                EXPECT_EQ(a[i], b[i]) << stem << " " << kind << " " << i;
        }
        if (ours == theirs) ++matched;
    }
    std::printf("%zu files, %zu equal to the extraction, %zu exceptions\n", files, matched, kExceptions.size());
    for (const auto& [kind, n] : stories) std::printf("%s stories: %zu\n", kind.c_str(), n);
}

// Every paragraph and table of a story, tables in cells too, with their nesting.
void each_block(const doc::BlockList& blocks, size_t nesting,
                const std::function<void(const doc::Block&, size_t)>& f) {
    // Calls f on a table before the blocks in its cells. The nesting is the number of tables
    // around a block: 0 for a block of the story itself, 1 in a cell of an outer table.
    for (const doc::BlockRef& b : blocks) {
        f(*b, nesting);
        if (const auto* t = std::get_if<doc::Table>(&b->v))
            for (const doc::Row& r : t->rows)
                for (const doc::Cell& c : r.cells) each_block(c.blocks, nesting + 1, f);
    }
}

// Collects the inline objects of one type from the body and then from the other parts, table cells
// included. The pointers lead into d, so they hold as long as d lives and is not changed; a
// temporary document must not be passed.
template <class T>
std::vector<const T*> all_objects(const doc::WordDocument& d) {
    std::vector<const T*> out;
    auto visit = [&](const doc::Block& b, size_t) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b.v))
            for (const doc::InlineObject& o : p->objects)
                if (const auto* v = std::get_if<T>(&o.v)) out.push_back(v);
    };
    each_block(d.body, 0, visit);
    for (const auto& [id, part] : d.parts) each_block(part.blocks, 0, visit);
    return out;
}

// Passes as soon as one change has the kind, the author and a date. Like the other checks here it
// returns an empty string for success and otherwise what is wrong.
std::string revisions_check(const doc::WordDocument& d, doc::RevisionKind kind) {
    for (const doc::Revision& r : d.revisions)
        if (r.kind == kind && r.author == "eng-dept" && !r.date.empty()) return {};
    return "no change by eng-dept";
}

// Charts and diagrams are graphics of their kind, each with a spec or its
// kept markup (a diagram always with its markup), the parts the markup names
// kept beside it; `specs` of them with a spec and `drawn` with items.
std::string graphics_check(const doc::WordDocument& d, doc::GraphicKind kind, size_t count, size_t specs,
                           size_t drawn) {
    size_t found = 0, with_spec = 0, with_items = 0;
    for (const auto* o : all_objects<doc::obj::Graphic>(d)) {
        const doc::Graphic& g = *o->graphic;
        if (g.kind != kind) continue;
        ++found;
        // Looks at the spec that fits the kind, so a diagram holding a chart spec would count as
        // having none.
        const bool spec = kind == doc::GraphicKind::Chart ? g.chart.has_value() : g.smart_art.has_value();
        with_spec += spec;
        with_items += !g.items.empty();
        if (!spec && !g.source) return "a graphic with neither spec nor markup";
        if (kind == doc::GraphicKind::Diagram && !g.source) return "a diagram without its markup";
        // The graphic repeats the size of the object around it, and the two must agree. Written as
        // !(w > 0), the test also turns down a size that is not a number.
        if (g.w != o->w || g.h != o->h || !(o->w > 0) || !(o->h > 0)) return "a graphic without its frame";
        // Parts inside the package must have their bytes in side_data under the target's name;
        // external targets have no part to keep.
        if (g.source)
            for (const doc::EmbeddedRef& r : (*g.source)->refs)
                if (!r.external && !d.side_data.contains(r.target)) return "part not kept: " + r.target;
    }
    // Finds frames the reader left as plain markup, by the end of the address that names their
    // content. The closing quote keeps longer names that merely begin with "chart" or "diagram"
    // from matching.
    for (const auto* o : all_objects<doc::obj::Opaque>(d))
        if (o->xml.find(kind == doc::GraphicKind::Chart ? "/chart\"" : "/diagram\"") != std::string::npos)
            return "a graphic kept as markup alone";
    // The totals come last, so a fault in a single graphic is reported before a count that may
    // differ because of it.
    if (found != count) return std::to_string(found) + " graphics";
    if (with_spec != specs) return std::to_string(with_spec) + " with a spec";
    if (with_items != drawn) return std::to_string(with_items) + " drawn";
    const std::string_view folder = kind == doc::GraphicKind::Diagram ? "word/diagrams/" : "word/charts/";
    // One kept part under the folder is enough; which parts belong to a graphic was settled by the
    // references above.
    for (const auto& [name, bytes] : d.side_data)
        if (name.starts_with(folder)) return {};
    return "no part kept under " + std::string(folder);
}

// Gathers its findings instead of stopping at the first, so a wrong count and an equation without
// linear text show up together.
std::string equations_check(const doc::WordDocument& d, size_t expected) {
    const auto eq = all_objects<doc::obj::Equation>(d);
    std::string out;
    if (eq.size() != expected) out = std::to_string(eq.size()) + " equations";
    for (const auto* e : eq)
        if (e->linear.empty()) out += " one without linear text";
    return out;
}

// Where the other test compares text, this one looks at structure the text does not show: changes,
// merged cells, nesting, equations and graphics. Each case pairs a file's stem with a check that
// returns an empty string when the file is as expected.
TEST(StoriesCorpus, KnownFilesGiveTheirContent) {
    if (!std::filesystem::exists(docx_corpus_dir())) GTEST_SKIP() << "no corpus";
    using Check = std::function<std::string(const doc::WordDocument&)>;
    const std::vector<std::pair<std::string, Check>> cases = {
        {"pandoc__track_changes_deletion",
         [](const doc::WordDocument& d) { return revisions_check(d, doc::RevisionKind::Deletion); }},
        {"pandoc__track_changes_insertion",
         [](const doc::WordDocument& d) { return revisions_check(d, doc::RevisionKind::Insertion); }},
        {"pandoc__table_header_rowspan",
         [](const doc::WordDocument& d) {
             size_t restart = 0, cont = 0, spans = 0;
             each_block(d.body, 0, [&](const doc::Block& b, size_t) {
                 if (const auto* t = std::get_if<doc::Table>(&b.v))
                     for (const doc::Row& r : t->rows)
                         for (const doc::Cell& c : r.cells) {
                             // Each comparison adds 0 or 1. The file must give five cells that
                             // start a vertical merge, five that continue one and a single cell
                             // three columns wide.
                             restart += c.props.vmerge == doc::VMerge::Restart;
                             cont += c.props.vmerge == doc::VMerge::Continue;
                             spans += c.props.span == 3;
                         }
             });
             return restart == 5 && cont == 5 && spans == 1 ? std::string() : "merges differ";
         }},
        {"pydocx__nested-table",
         [](const doc::WordDocument& d) {
             size_t tables = 0, deepest = 0;
             each_block(d.body, 0, [&](const doc::Block& b, size_t nesting) {
                 if (std::holds_alternative<doc::Table>(b.v)) {
                     ++tables;
                     deepest = std::max(deepest, nesting);
                 }
             });
             // Four tables in all, at least one of them in a cell of another; a table directly in
             // the body has nesting 0.
             return tables == 4 && deepest >= 1 ? std::string() : "nesting differs";
         }},
        {"oxmlsdk__omml-equation",
         [](const doc::WordDocument& d) {
             const auto eq = all_objects<doc::obj::Equation>(d);
             return equations_check(d, 8);
         }},
        {"pandoc__omml-equations",
         [](const doc::WordDocument& d) {
             const auto eq = all_objects<doc::obj::Equation>(d);
             return equations_check(d, 6);  // one of them in a footnote
         }},
        {"docx4j__chart", [](const doc::WordDocument& d) { return graphics_check(d, doc::GraphicKind::Chart, 1, 1, 1); }},
        {"oxmlsdk__chart-2d-column-strict",
         [](const doc::WordDocument& d) { return graphics_check(d, doc::GraphicKind::Chart, 3, 0, 3); }},
        {"oxmlsdk__smartart1",
         [](const doc::WordDocument& d) { return graphics_check(d, doc::GraphicKind::Diagram, 4, 0, 0); }},
        {"pandoc__smartart-diagram",
         [](const doc::WordDocument& d) { return graphics_check(d, doc::GraphicKind::Diagram, 1, 1, 1); }},
        {"pydocx__inline-shapes-chart-smartart",
         [](const doc::WordDocument& d) {
             // The file holds a chart and a diagram, and the diagram is looked at once the chart
             // has passed.
             auto a = graphics_check(d, doc::GraphicKind::Chart, 1, 1, 1);
             return a.empty() ? graphics_check(d, doc::GraphicKind::Diagram, 1, 1, 1) : a;
         }},
    };
    for (const auto& [stem, check] : cases) {
        const auto file = docx_corpus_dir() / (stem + ".docx");
        ReadReport report;
        std::string problem;
        auto d = read_document_stories(file, report, problem);
        // Fatal, because the check dereferences the document; one file that cannot be read ends
        // the whole test.
        ASSERT_TRUE(d) << stem << ": " << problem;
        EXPECT_EQ(check(*d), "") << stem;
    }
}

// Every drawing of the corpus: pictures have their bytes, kept markup (of
// pictures, shapes and graphics) names only parts the package has, the as-read values of kept VML sources equal
// the object's, and an appearance is there only when it holds something.
// Prints how many objects of each kind were read and how many stayed markup.
TEST(StoriesCorpus, DrawingsOfEveryFile) {
    if (!std::filesystem::exists(docx_corpus_dir())) GTEST_SKIP() << "no corpus";
    std::map<std::string, size_t> counts;
    for (const auto& file : docx_corpus_files()) {
        const std::string stem = file.stem().string();
        ReadReport report;
        std::string problem;
        auto d = read_document_stories(file, report, problem);
        ASSERT_TRUE(d) << stem << ": " << problem;
        // Looks in both stores, as kept markup may name pictures in media as well as other parts
        // in side_data. It refers to the document of the current file and so is made anew for
        // each.
        auto refs_ok = [&](const doc::Embedded& e) {
            for (const doc::EmbeddedRef& r : e.refs)
                if (!r.external) EXPECT_TRUE(d->media.contains(r.target) || d->side_data.contains(r.target)) << stem << " " << r.target;
        };
        for (const auto* img : all_objects<doc::obj::Image>(*d)) {
            // A picture may carry the alternate content it stands in for.
            const bool alternate = img->ole && (**img->ole).xml.starts_with("<mc:AlternateContent");
            // Three cases, tested in this order: kept alternate content also sits in the ole
            // member, so it must be told apart before the rest is counted as embedded objects.
            ++counts[alternate ? "pictures with kept alternate content" : img->ole ? "embedded objects" : "pictures"];
            if (img->ole) refs_ok(**img->ole);
            // Holds for embedded objects too, which are shown through a picture of their own.
            EXPECT_TRUE(d->media.contains(img->media)) << stem << " " << img->media;
            if (!img->appearance) continue;
            const doc::PictureAppearance& a = **img->appearance;
            EXPECT_FALSE(a == doc::PictureAppearance{}) << stem;
            // The comma joins the count and the check into one statement, so both depend on the
            // condition; a semicolon there would run the check without it.
            if (a.source) ++counts["pictures with kept shape properties"], refs_ok(**a.source);
            if (a.blip) ++counts["pictures with kept image element"], refs_ok(*a.blip->source);
            if (a.nonvisual) ++counts["pictures with kept non-visual properties"], refs_ok(**a.nonvisual);
            // The VML source keeps its own copy of size, text and placement as they were read.
            // Right after reading, nothing has been edited, so copy and object must agree.
            if (a.vml) {
                ++counts["VML pictures"];
                const doc::VmlPictureSource& v = **a.vml;
                EXPECT_TRUE(v.media == img->media && v.w == img->w && v.h == img->h && v.alt == img->alt &&
                            v.float_ == img->float_)
                    << stem;
            }
        }
        for (const auto* s : all_objects<doc::obj::Shape>(*d)) {
            // What tells a text box from a plain shape is the story that holds its text.
            ++counts[s->story ? "text boxes" : "shapes"];
            if (s->extra.source) ++counts["shapes with kept properties"], refs_ok(*s->extra.source->properties);
            if (const auto& r = s->extra.vml_rect) {
                ++counts["VML rectangles"];
                EXPECT_TRUE(r->w == s->w && r->h == s->h && r->fill == s->fill && r->stroke == s->stroke &&
                            r->stroke_width == s->stroke_width && r->float_ == s->float_)
                    << stem;
            }
            // A line is compared without a fill, which the rectangle above and the text box below
            // do have.
            if (const auto& l = s->extra.vml_line) {
                ++counts["VML lines"];
                EXPECT_TRUE(l->w == s->w && l->h == s->h && l->stroke == s->stroke && l->float_ == s->float_) << stem;
            }
            if (const auto& t = s->extra.vml_textbox) {
                ++counts["VML text boxes"];
                EXPECT_TRUE(t->w == s->w && t->h == s->h && t->fill == s->fill && t->stroke == s->stroke &&
                            t->float_ == s->float_)
                    << stem;
            }
            // The shape holds just the id; the text lies in the document's parts and must be found
            // there.
            if (s->story) EXPECT_TRUE(d->parts.contains(*s->story)) << stem;
        }
        for (const auto* o : all_objects<doc::obj::Graphic>(*d)) {
            const doc::Graphic& g = *o->graphic;
            const char* kind = g.kind == doc::GraphicKind::Chart     ? "charts"
                               : g.kind == doc::GraphicKind::Diagram ? "diagrams"
                               : g.kind == doc::GraphicKind::Model3d ? "3D models"
                                                                     : "ink";
            // Each graphic is counted twice, under its kind alone and under the kind with what was
            // kept, so the detailed lines of a kind add up to its total.
            ++counts[kind];
            const bool spec = g.chart || g.smart_art || g.model3d;
            ++counts[std::string(kind) + (spec && g.source ? " with spec and kept markup"
                                          : spec           ? " with spec alone"
                                                           : " with kept markup alone")];
            if (g.source) refs_ok(**g.source);
        }
        for (const auto* o : all_objects<doc::obj::Opaque>(*d)) ++counts["kept as markup: " + o->format];
    }
    // Printed before the expectations, so the figures are there when one fails, and before the
    // lookups below can add a kind with a count of zero.
    for (const auto& [what, n] : counts) std::printf("%s: %zu\n", what.c_str(), n);
    EXPECT_GT(counts["pictures"], 0u);
    EXPECT_GT(counts["shapes"], 0u);
    // Every chart and diagram frame of the corpus is a graphic; the 2016
    // chart is its fallback picture carrying its whole alternate content.
    EXPECT_EQ(counts["charts"], 6u);
    // Four in oxmlsdk__smartart1 and one each in the three other files that SmartArtReaderCorpus
    // pins; a new corpus file with a diagram changes both tests.
    EXPECT_EQ(counts["diagrams"], 7u);
    EXPECT_EQ(counts["pictures with kept alternate content"], 1u);
    EXPECT_EQ(counts["embedded objects"], 1u);
}

}  // namespace
}  // namespace tressel::docx
