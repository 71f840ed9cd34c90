// Header and master-page paragraphs that hold objects and text as well:
// the text is drawn once inside its area, the objects once, where they
// stand when the paragraph holds no text.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "platform/zip_writer.h"

namespace drel {
namespace {

using layout::BoundingBox;
using layout::RenderNode;
using layout::RenderNodeKind;

const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
    "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>"
    "</hh:charProperties><hh:paraProperties itemCnt=\"1\">"
    "<hh:paraPr id=\"0\"><hh:align horizontal=\"LEFT\" vertical=\"BASELINE\"/>"
    "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
    "</hh:paraProperties></hh:refList></hh:head>";

// An empty `master` leaves out both the manifest item and the file, so the package does not list a
// part it lacks. A section naming master page "m0" needs a non-empty `master` here.
std::vector<uint8_t> package(const std::string& section, const std::string& master) {
    platform::ZipWriter w;
    // The mimetype entry goes first and uncompressed, as zip-based document packages have it, so
    // that a reader can tell the type from the first bytes.
    w.add("mimetype", "application/hwp+zip", platform::ZipMethod::Stored);
    w.add("Contents/content.hpf",
          "<?xml version=\"1.0\"?><opf:package xmlns:opf=\"urn:o\"><opf:manifest>"
          "<opf:item id=\"header\" href=\"Contents/header.xml\" media-type=\"application/xml\"/>"
          "<opf:item id=\"section0\" href=\"Contents/section0.xml\" media-type=\"application/xml\"/>"
          + std::string(master.empty() ? "" : "<opf:item id=\"m0\" href=\"Contents/masterpage0.xml\" "
                                                 "media-type=\"application/xml\"/>") +
          "</opf:manifest><opf:spine><opf:itemref idref=\"header\"/><opf:itemref idref=\"section0\"/></opf:spine>"
          "</opf:package>",
          platform::ZipMethod::Deflated);
    w.add("Contents/header.xml", kHead, platform::ZipMethod::Deflated);
    w.add("Contents/section0.xml", section, platform::ZipMethod::Deflated);
    if (!master.empty()) w.add("Contents/masterpage0.xml", master, platform::ZipMethod::Deflated);
    return *w.finish();
}

// The text goes into the XML unescaped, so it must hold no "<" or "&".
std::string plain_para(const std::string& text) {
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" + text + "</hp:t></hp:run></hp:p>";
}

std::string sub_list(const std::string& paras) {
    return "<hp:subList id=\"\" textDirection=\"HORIZONTAL\" lineWrap=\"BREAK\" vertAlign=\"TOP\" "
           "linkListIDRef=\"0\" linkListNextIDRef=\"0\" textWidth=\"0\" textHeight=\"0\" hasTextRef=\"0\" "
           "hasNumRef=\"0\">" +
           paras + "</hp:subList>";
}

// A one-row table of two cells reading "cell 0" and "cell 1".
std::string table(bool in_line) {
    // The two cells of 6000 add up to the table's width of 12000. `in_line` changes nothing but
    // treatAsChar, so both kinds of table have the same size and cell text.
    std::string s = fmt::format(
        "<hp:tbl rowCnt=\"1\" colCnt=\"2\" pageBreak=\"CELL\" repeatHeader=\"0\" borderFillIDRef=\"2\" "
        "textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"12000\" height=\"1600\"/><hp:pos treatAsChar=\"{}\" "
        "vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" "
        "horzOffset=\"0\"/><hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
        "<hp:inMargin left=\"510\" right=\"510\" top=\"141\" bottom=\"141\"/><hp:tr>",
        in_line ? 1 : 0);
    for (int c = 0; c < 2; ++c)
        s += fmt::format("<hp:tc borderFillIDRef=\"2\"><hp:cellAddr colAddr=\"{}\" rowAddr=\"0\"/>"
                         "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz width=\"6000\" height=\"1600\"/>",
                         c) +
             sub_list(plain_para(fmt::format("cell {}", c))) + "</hp:tc>";
    return s + "</hp:tr></hp:tbl>";
}

// A rectangle in front of the text, 9000 x 1800, 2000 from the left.
std::string rectangle() {
    // The size is written three times and the corner points repeat it, so a change of 9000 or 1800
    // must be made in all of them. The position is relative to paragraph and column, with
    // horzOffset 2000.
    return "<hp:rect id=\"1\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"IN_FRONT_OF_TEXT\" "
           "textFlow=\"BOTH_SIDES\" ratio=\"0\"><hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"9000\" "
           "height=\"1800\"/><hp:curSz width=\"9000\" height=\"1800\"/>"
           "<hp:lineShape color=\"#1F4E79\" width=\"56\" style=\"SOLID\"/>"
           "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"9000\" y=\"0\"/><hc:pt2 x=\"9000\" y=\"1800\"/>"
           "<hc:pt3 x=\"0\" y=\"1800\"/>"
           "<hp:sz width=\"9000\" widthRelTo=\"ABSOLUTE\" height=\"1800\" heightRelTo=\"ABSOLUTE\"/>"
           "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
           "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"2000\"/>"
           "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:rect>";
}

enum class Held { BlockTable, InLineTable, Rectangle };

// The paragraph holding the object, with `text` after it (none if empty);
// a table set as a character stands after "Lead " in a text of some lines.
std::string holding_para(Held held, const std::string& text) {
    // Everything goes into a single run, so the order of the strings is the order of text and
    // object in the paragraph.
    std::string run = "<hp:run charPrIDRef=\"0\">";
    if (held == Held::InLineTable) {
        // With no text the "Lead " is dropped too and an empty text element stands before the
        // table, so the paragraph holds the table and no characters.
        run += "<hp:t>" + std::string(text.empty() ? "" : "Lead ") + "</hp:t>" + table(true);
    } else {
        run += held == Held::BlockTable ? table(false) : rectangle();
    }
    if (!text.empty()) run += "<hp:t>" + text + "</hp:t>";
    return "<hp:p paraPrIDRef=\"0\">" + run + "</hp:run></hp:p>";
}

// The header margin of 12000 leaves room for seven lines of 1600 (11200), enough for the table,
// the wrapped text and the paragraph after it. Sides of 8504 leave a body width of 59528 - 2 *
// 8504 = 42520.
std::string section(const std::string& header_paras, bool with_master) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" "
        "xmlns:hc=\"urn:c\"><hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr "
        "width=\"59528\" height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" top=\"2000\" bottom=\"4252\" "
        "header=\"12000\" footer=\"4252\" gutter=\"0\"/></hp:pagePr>" +
        std::string(with_master ? "<hp:masterPage idRef=\"m0\"/>" : "") + "</hp:secPr>";
    // The header control stands in the first body paragraph, ahead of "Start", and applies to both
    // odd and even pages, so page 1 shows it. With no header paragraphs the control is left out.
    if (!header_paras.empty())
        s += "<hp:ctrl><hp:header applyPageType=\"BOTH\">" + sub_list(header_paras) + "</hp:header></hp:ctrl>";
    return s + "<hp:t>Start</hp:t></hp:run></hp:p>" + plain_para("Body text.") + "</hs:sec>";
}

// Joins the runs in tree order with nothing between them, so a word split over two runs comes out
// whole.
std::string text_of(const RenderNode& n) {
    std::string s;
    if (const auto* r = n.as<layout::TextRunNode>()) s += r->text;
    for (const RenderNode& c : n.children) s += text_of(c);
    return s;
}

// The search does not go below a match, so an object nested in another of the same kind is not
// counted; an object drawn twice side by side gives two entries.
void collect(const RenderNode& n, RenderNodeKind kind, std::vector<const RenderNode*>& out) {
    if (n.is(kind)) {
        out.push_back(&n);
        return;
    }
    for (const RenderNode& c : n.children) collect(c, kind, out);
}

// The text lines under `n` outside tables and drawing objects.
void lines_in(const RenderNode& n, std::vector<const RenderNode*>& out) {
    if (n.is(RenderNodeKind::TextLine)) out.push_back(&n);
    // Stopping here keeps "cell 0" and "cell 1" from being listed as lines of their own beside
    // those of the paragraph. A line is listed before its children are searched, so lines come in
    // tree order.
    if (n.is(RenderNodeKind::Table) || n.is(RenderNodeKind::Rectangle)) return;
    for (const RenderNode& c : n.children) lines_in(c, out);
}

// Allows 0.5 on each side for rounding: in an area from x 10 to 110, a box from 9.5 to 110.5 still
// counts as inside.
bool within(const BoundingBox& o, const BoundingBox& a) {
    return o.x >= a.x - 0.5 && o.x + o.width <= a.x + a.width + 0.5 && o.y >= a.y - 0.5 &&
           o.y + o.height <= a.y + a.height + 0.5;
}

// The boxes are copies, but `lines` points into the render tree, so the tree handed out through
// `keep` must outlive this value.
struct Drawn {
    BoundingBox area;
    std::vector<BoundingBox> objects;  // the tables or rectangles
    std::vector<const RenderNode*> lines;
    std::string text;
};

// What page 1 draws in the header or the master page.
std::optional<Drawn> drawn(const std::vector<uint8_t>& bytes, RenderNodeKind area_kind, RenderNodeKind object,
                           std::unique_ptr<layout::RenderTree>& keep) {
    // A failed load, a failed tree and a page without the wanted area all give nullopt, so the
    // caller needs one check for the three.
    auto core = core::load_document(bytes);
    if (!core) return std::nullopt;
    auto tree = core::build_page_tree(*core, 0, false);
    if (!tree) return std::nullopt;
    // The tree moves to its final place before any node pointer is taken. Pointers gathered from
    // the local `tree` would not outlast this function.
    keep = std::make_unique<layout::RenderTree>(std::move(*tree));
    // Looks at the direct children of the page root and returns at the first area of the wanted
    // kind.
    for (const RenderNode& c : keep->root.children) {
        if (!c.is(area_kind)) continue;
        Drawn d;
        d.area = c.bbox;
        std::vector<const RenderNode*> objects;
        collect(c, object, objects);
        for (const RenderNode* o : objects) d.objects.push_back(o->bbox);
        lines_in(c, d.lines);
        for (const RenderNode* l : d.lines) d.text += text_of(*l);
        return d;
    }
    return std::nullopt;
}

// Each case is laid out twice, with its text and without it. The second layout supplies the
// object's expected place and size, so the test needs no fixed coordinates.
TEST(FurnitureTextWithObjects, TextOfAParagraphHoldingObjectsIsDrawnOnce) {
    struct Case {
        const char* name;
        Held held;
        bool master;
        std::string text;
    };
    // Long enough to wrap, since the in-line case below counts the lines. The leading space
    // follows that of "Lead ", one reason the texts are compared without spaces.
    const std::string some_lines =
        " and text enough to run over more than one line of the header, the quick brown fox jumps over the lazy "
        "dog while five wizards box, once again.";
    for (const Case& c : {Case{"header, block table", Held::BlockTable, false, "Headed"},
                          Case{"header, table in the line", Held::InLineTable, false, some_lines},
                          Case{"master page, rectangle", Held::Rectangle, true, "Mastered"}}) {
        SCOPED_TRACE(c.name);
        const RenderNodeKind area = c.master ? RenderNodeKind::MasterPage : RenderNodeKind::Header;
        const RenderNodeKind object = c.held == Held::Rectangle ? RenderNodeKind::Rectangle : RenderNodeKind::Table;
        // A header case adds "Second" after the holding paragraph, to show that what follows is
        // pushed down. A master page case passes an empty header and sets `with_master`, so the
        // section's reference to "m0" matches the part that package() writes.
        auto doc = [&](const std::string& text) {
            const std::string para = holding_para(c.held, text);
            if (!c.master) return package(section(para + plain_para("Second"), false), "");
            const std::string master = "<masterPage xmlns:hp=\"urn:p\" xmlns:hc=\"urn:c\" type=\"BOTH\">" +
                                       sub_list(para) + "</masterPage>";
            return package(section("", true), master);
        };
        // One keeper for each layout, because both results are in use at once and each points into
        // its own tree.
        std::unique_ptr<layout::RenderTree> keep_with, keep_without;
        const auto with = drawn(doc(c.text), area, object, keep_with);
        const auto without = drawn(doc(""), area, object, keep_without);
        ASSERT_TRUE(with && without);
        // The object once, where it stands without the text (one set as a
        // character goes to its line).
        ASSERT_EQ(with->objects.size(), 1u);
        // The counts are asserted, not just expected, because front() below needs an element in
        // both lists.
        ASSERT_EQ(without->objects.size(), 1u);
        const BoundingBox& o = with->objects.front();
        // An in-line table is left out of the position check: without text there is no "Lead " to
        // push it to the right, so its place differs by design.
        if (c.held != Held::InLineTable) {
            EXPECT_NEAR(o.x, without->objects.front().x, 0.5);
            EXPECT_NEAR(o.y, without->objects.front().y, 0.5);
        }
        EXPECT_NEAR(o.width, without->objects.front().width, 0.5);
        EXPECT_NEAR(o.height, without->objects.front().height, 0.5);
        // The text once, inside the area.
        const std::string want = (c.held == Held::InLineTable ? "Lead " : "") + c.text;
        // Spaces are dropped on both sides, so a space lost or kept where a line breaks does not
        // matter.
        std::string compact, expect;
        for (char ch : with->text)
            if (ch != ' ') compact += ch;
        for (char ch : want)
            if (ch != ' ') expect += ch;
        EXPECT_NE(compact.find(expect), std::string::npos) << with->text;
        // The first and the last match agree when the text occurs once: "HeadedSecond" gives 0 and
        // 0, "HeadedHeadedSecond" gives 0 and 6. Text that is missing gives npos twice, which
        // would pass here, so the check above is needed as well.
        EXPECT_EQ(compact.find(expect), compact.rfind(expect)) << with->text;
        EXPECT_EQ(without->text.find("Headed"), std::string::npos);
        const BoundingBox limit = c.master ? with->area : with->area;
        // Lines without text are passed over; the object has its own check below.
        for (const RenderNode* l : with->lines)
            if (!text_of(*l).empty()) EXPECT_TRUE(within(l->bbox, limit)) << text_of(*l);
        EXPECT_TRUE(within(o, with->area));
        if (c.held == Held::BlockTable) {
            // The text below the table.
            for (const RenderNode* l : with->lines)
                if (text_of(*l).find("Headed") != std::string::npos) EXPECT_GE(l->bbox.y, o.y + o.height - 0.5);
        } else if (c.held == Held::InLineTable) {
            // The table in the first line, after "Lead ".
            ASSERT_FALSE(with->lines.empty());
            const RenderNode& first = *with->lines.front();
            // Top and bottom of the table must both lie within the first line, so that line has to
            // be as tall as the table.
            EXPECT_GE(o.y, first.bbox.y - 0.5);
            EXPECT_LE(o.y + o.height, first.bbox.y + first.bbox.height + 0.5);
            ASSERT_FALSE(first.children.empty());
            // The first child of the line is taken as the "Lead " text, and the table must start
            // no further left than its right end.
            EXPECT_GE(o.x, first.children.front().bbox.x + first.children.front().bbox.width - 0.5);
            EXPECT_GE(with->lines.size(), 3u);  // two of the paragraph and "Second"
        }
        if (!c.master) {
            // The header's next paragraph below the one holding the object.
            const RenderNode* second = nullptr;
            // The match is exact, so a line that holds "Second" together with other text, as when
            // two paragraphs run into one line, is not accepted.
            for (const RenderNode* l : with->lines)
                if (text_of(*l) == "Second") second = l;
            ASSERT_TRUE(second) << with->text << " area " << with->area.y << "+" << with->area.height;
            EXPECT_GE(second->bbox.y, o.y + o.height - 0.5);
            // Comparing with the object alone would miss wrapped text running past it, so each
            // other line with text must also start at least 0.5 above "Second".
            for (const RenderNode* l : with->lines)
                if (l != second && !text_of(*l).empty()) EXPECT_LE(l->bbox.y, second->bbox.y - 0.5);
        }
    }
}

}  // namespace
}  // namespace drel
