// The part readers on arbitrary bytes: the first byte picks the styles,
// numbering, settings or theme part, the main part, a header, the footnotes
// or the comments of a fixed package, or the chart or a diagram part its
// main part draws, and the rest becomes that part; the document must read
// (but for a broken main part) and keep the model's invariants: run lengths
// add up, one object per placeholder, every block list closed by a
// paragraph, notes and comments pointing at stories that exist, pictures
// with their bytes and the parts their kept markup names, kept VML sources equal to their shapes, graphics with
// their frame and with a spec or kept markup whose parts are kept. The colour services run over every element and attribute of the
// bytes read as XML.
#include <cmath>
#include <iterator>
#include <variant>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx/read/color_services.h"
#include "docx/read/reader.h"
#include "docx/xml.h"
#include "word/doc/document.h"

using namespace tressel;
using namespace tressel::docx;

// Aborting instead of using assert keeps the checks alive in builds that define NDEBUG, and the
// fuzzer records the input as a crash.
static void check(bool ok) {
    if (!ok) std::abort();
}

// Copies the text into a buffer of its own, so callers may pass temporaries such as the
// concatenated strings below. An empty view gives an empty part, not a null pointer.
static PartBytes bytes_of(std::string_view s) { return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end()); }

// The order is relied on in several places: kinds in package() runs parallel to it, relationship
// ids are the index plus one (the header at index 5 is rId6, which the default main part names),
// and the entry point treats index 4 as the main part. Every name must start with "word/", because
// package() cuts those five characters off.
static const char* const kTargets[] = {"word/styles.xml",   "word/numbering.xml", "word/settings.xml",
                                       "word/theme/theme1.xml", "word/document.xml", "word/header1.xml",
                                       "word/footnotes.xml", "word/comments.xml", "word/charts/chart1.xml",
                                       "word/diagrams/data1.xml", "word/diagrams/layout1.xml",
                                       "word/diagrams/drawing1.xml"};
// Also the divisor for the first input byte, so adding or removing a target changes which part a
// saved input lands in.
constexpr size_t kTargetCount = std::size(kTargets);

// Builds a small package in which most parts are already well formed, so the input in the chosen
// part is read along with working neighbours. Styles, numbering, settings and theme have
// relationships but no default body; unless one of them is chosen, its relationship points at a
// part that is absent, and the read has to cope with that too.
static PartMap package(size_t which, std::string_view part) {
    constexpr std::string_view kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    PartMap parts;
    parts.insert("_rels/.rels",
                 bytes_of(std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"rId1\" Type=\"") +
                          std::string(kRels) + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // A null entry gets no numbered relationship: the main part is the source of these
    // relationships, and the chart and diagram parts get named ids further down.
    const char* kinds[] = {"styles",   "numbering", "settings", "theme", nullptr, "header",
                           "footnotes", "comments", nullptr,    nullptr, nullptr, nullptr};
    // Catches a missing entry only; two entries in the wrong order would still compile and give a
    // part the wrong relationship type.
    static_assert(std::size(kinds) == kTargetCount);
    // Targets resolve against the folder of word/document.xml, hence the cut prefix: index 0
    // becomes rId1 with the target "styles.xml".
    for (size_t i = 0; i < kTargetCount; ++i)
        if (kinds[i])
            rels += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + std::string(kRels) + kinds[i] +
                    "\" Target=\"" + std::string(kTargets[i]).substr(5) + "\"/>";
    // A picture and an embedded object the drawings of the main part can name.
    rels += "<Relationship Id=\"rImg\" Type=\"" + std::string(kRels) + "image\" Target=\"media/image1.png\"/>"
            "<Relationship Id=\"rOle\" Type=\"" + std::string(kRels) + "oleObject\" Target=\"embeddings/oleObject1.bin\"/>"
            "<Relationship Id=\"rLink\" Type=\"" + std::string(kRels) + "hyperlink\" Target=\"https://example.test/\" "
            "TargetMode=\"External\"/>";
    // A chart and a diagram with its four definition parts and its drawing.
    rels += "<Relationship Id=\"rChart\" Type=\"" + std::string(kRels) + "chart\" Target=\"charts/chart1.xml\"/>";
    // The ids are the ones dgm:relIds names in the default main part. Layout and data can be
    // replaced by the input, while quick style and colours stay fixed.
    const char* diagram[][3] = {{"rDm", "diagramData", "data1"},
                                {"rLo", "diagramLayout", "layout1"},
                                {"rQs", "diagramQuickStyle", "quickStyle1"},
                                {"rCs", "diagramColors", "colors1"}};
    for (const auto& [id, kind, name] : diagram)
        rels += "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRels) + kind +
                "\" Target=\"diagrams/" + name + ".xml\"/>";
    // This type lives under a Microsoft namespace and not under kRels, so it can't join the loop
    // above. The id is named by dataModelExt inside data1.xml, not by dgm:relIds.
    rels += "<Relationship Id=\"rDr\" Type=\"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing\" "
            "Target=\"diagrams/drawing1.xml\"/>";
    // The closing tag is added only here, so every relationship of the main part has to be
    // appended before this line.
    parts.insert("word/_rels/document.xml.rels", bytes_of(rels + "</Relationships>"));
    // The default main part uses neither rImg, rOle nor rLink, so references to them have to come
    // from the input. The three letters are mere bytes and not a decodable image.
    parts.insert("word/media/image1.png", bytes_of("PNG"));
    parts.insert("word/embeddings/oleObject1.bin", bytes_of("OLE"));
    // Prefix declarations don't carry over from one part to another, so each root that uses
    // drawing prefixes repeats this set.
    constexpr std::string_view kDrawing =
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"";
    // Wraps the content in an inline drawing of 2540000 by 1905000 EMU, which at 12700 EMU to the
    // point is 200 by 150 points. The uri argument is only the last segment, "chart" or "diagram".
    const auto frame = [](std::string_view uri, std::string_view content) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"2540000\" cy=\"1905000\"/><wp:docPr id=\"1\" name=\"g\"/>"
               "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/" +
               std::string(uri) + "\">" + std::string(content) + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    // Refers to the footnote, the header, the chart and the diagram, so that an input placed in
    // one of those parts is reached from the body. Note id 1 and rId6 must stay in step with
    // footnotes.xml and kTargets.
    parts.insert("word/document.xml",
                 bytes_of("<w:document " + std::string(kW) + " " + std::string(kDrawing) +
                          "><w:body><w:p><w:r><w:t>a</w:t><w:footnoteReference w:id=\"1\"/></w:r>" +
                          frame("chart", "<c:chart r:id=\"rChart\"/>") +
                          frame("diagram", "<dgm:relIds r:dm=\"rDm\" r:lo=\"rLo\" r:qs=\"rQs\" r:cs=\"rCs\"/>") +
                          "</w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId6\"/></w:sectPr></w:body>"
                          "</w:document>"));
    // One bar series with one category and the value 2, held as literals so that no embedded
    // workbook is needed.
    parts.insert("word/charts/chart1.xml",
                 bytes_of("<c:chartSpace " + std::string(kDrawing) +
                          "><c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/>"
                          "<c:tx><c:v>S</c:v></c:tx><c:cat><c:strLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>A</c:v>"
                          "</c:pt></c:strLit></c:cat><c:val><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>2</c:v>"
                          "</c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>"));
    // Point 0 is the document root and point 1 its only child, joined by connection 2. The relId
    // leads to the ready-made drawing through the main part's relationships.
    parts.insert("word/diagrams/data1.xml",
                 bytes_of("<dgm:dataModel " + std::string(kDrawing) +
                          "><dgm:ptLst><dgm:pt modelId=\"0\" type=\"doc\"/><dgm:pt modelId=\"1\"><dgm:t><a:p><a:r>"
                          "<a:t>x</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst><dgm:cxnLst><dgm:cxn modelId=\"2\" "
                          "srcId=\"0\" destId=\"1\"/></dgm:cxnLst><dgm:extLst><a:ext uri=\"x\"><dsp:dataModelExt "
                          "relId=\"rDr\"/></a:ext></dgm:extLst></dgm:dataModel>"));
    for (const char* name : {"layout1", "quickStyle1", "colors1"})
        parts.insert("word/diagrams/" + std::string(name) + ".xml", bytes_of("<dgm:x " + std::string(kDrawing) + "/>"));
    parts.insert("word/diagrams/drawing1.xml",
                 bytes_of("<dsp:drawing " + std::string(kDrawing) +
                          "><dsp:spTree><dsp:sp><dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/>"
                          "</a:xfrm><a:prstGeom prst=\"rect\"/></dsp:spPr><dsp:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p>"
                          "</dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>"));
    parts.insert("word/header1.xml", bytes_of("<w:hdr " + std::string(kW) + "><w:p/></w:hdr>"));
    parts.insert("word/footnotes.xml",
                 bytes_of("<w:footnotes " + std::string(kW) + "><w:footnote w:id=\"1\"><w:p/></w:footnote></w:footnotes>"));
    parts.insert("word/comments.xml",
                 bytes_of("<w:comments " + std::string(kW) + "><w:comment w:id=\"0\"><w:p/></w:comment></w:comments>"));
    // Must come last and relies on insert replacing an existing entry: the eight targets from the
    // main part onwards already have a default body by now.
    parts.insert(kTargets[which], bytes_of(part));
    return parts;
}

// Cells go through the same function, so the closing-paragraph rule holds inside tables at every
// level. An empty list fails as well, and the emptiness test has to come first because back()
// needs an element.
static void check_blocks(const doc::WordDocument& d, const doc::BlockList& blocks, size_t depth) {
    check(!blocks.empty() && std::holds_alternative<doc::Paragraph>(blocks.back()->v));
    for (const doc::BlockRef& b : blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            // Lengths count UTF-8 bytes, not characters: an "a" followed by one object placeholder
            // is 1 + 3 bytes, so the runs must add up to 4.
            uint64_t len = 0;
            for (const doc::Run& r : p->runs) len += r.len;
            check(len == p->text.size());
            size_t placeholders = 0;
            // The three bytes are U+FFFC, the object replacement character. Stepping by 3 moves
            // past the whole match, so each placeholder is counted once.
            for (size_t at = p->text.find("\xEF\xBF\xBC"); at != std::string::npos;
                 at = p->text.find("\xEF\xBF\xBC", at + 3))
                ++placeholders;
            check(placeholders == p->objects.size());
            for (const doc::InlineObject& o : p->objects) {
                if (const auto* n = std::get_if<doc::obj::NoteRef>(&o.v)) check(d.parts.contains(n->id));
                if (const auto* s = std::get_if<doc::obj::Shape>(&o.v)) {
                    if (s->story) check(d.parts.contains(*s->story));
                    // Kept VML sources hold the values the shape was read with.
                    if (const auto& r = s->extra.vml_rect)
                        check(r->fill == s->fill && r->stroke == s->stroke && r->float_ == s->float_);
                    if (const auto& l = s->extra.vml_line) check(l->stroke == s->stroke && l->float_ == s->float_);
                    if (const auto& t = s->extra.vml_textbox) check(t->fill == s->fill && t->float_ == s->float_);
                    if (s->extra.source) check(s->extra.source->kind == s->kind);
                }
                if (const auto* g = std::get_if<doc::obj::Graphic>(&o.v)) {
                    // The size is stored both on the placed object and on the graphic it points
                    // to; code that resizes one must update the other.
                    check(g->w == g->graphic->w && g->h == g->graphic->h);
                    check(g->graphic->chart || g->graphic->smart_art || g->graphic->model3d || g->graphic->source);
                    // A diagram needs its kept markup even when smart_art was read, which is
                    // stricter than the line above.
                    if (g->graphic->kind == doc::GraphicKind::Diagram) check(g->graphic->source.has_value());
                    if (g->graphic->source)
                        for (const doc::EmbeddedRef& r : (*g->graphic->source)->refs)
                            check(r.external || d.side_data.contains(r.target));
                }
                // The picture's own bytes must be in media, while the parts named by its object
                // markup may be in media or in side data. External references have no bytes in the
                // package and are exempt.
                if (const auto* img = std::get_if<doc::obj::Image>(&o.v)) {
                    check(d.media.contains(img->media));
                    // Kept object or alternate-content markup names parts that were kept.
                    if (img->ole)
                        for (const doc::EmbeddedRef& r : (*img->ole)->refs)
                            check(r.external || d.media.contains(r.target) || d.side_data.contains(r.target));
                    // The default appearance has to be expressed by absence, so a present value
                    // always means a real change to the picture.
                    if (img->appearance) check(!(**img->appearance == doc::PictureAppearance{}));
                }
            }
        } else {
            // A block that is neither paragraph nor table would make std::get throw, which ends
            // the run like a failed check.
            for (const doc::Row& r : std::get<doc::Table>(b->v).rows)
                for (const doc::Cell& c : r.cells) check_blocks(d, c.blocks, depth + 1);
        }
    }
}

static void check_stories(const doc::WordDocument& d) {
    check_blocks(d, d.body, 0);
    for (const auto& [id, part] : d.parts) {
        check_blocks(d, part.blocks, 0);
        // Existence is all that is asked of a link here: stories that point at each other in a
        // loop would pass. The chain walk below then runs on whatever links the input produced,
        // with its result dropped.
        if (part.body.next) check(d.parts.contains(*part.body.next));
    }
    for (const auto& [id, c] : d.comments) check(d.parts.contains(c.story));
    check(d.glossary.empty() || d.side_data.contains("tressel:glossary.read"));
    (void)doc::linked_text_box_chains(d);
}

// Visits parents before children and skips text nodes. Elements beyond the depth limit are left
// out silently, which bounds the recursion on deeply nested input.
template <class F>
static void each_element(const XmlElement& e, F&& f, size_t depth = 0) {
    if (depth > kXmlMaxWalkDepth) return;
    f(e);
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) each_element(*c, f, depth + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector byte is required, but an input of exactly one byte is valid and tests an empty
    // part.
    if (size < 1) return 0;
    const std::string_view part(reinterpret_cast<const char*>(data + 1), size - 1);
    ReadReport report;
    // For example, a first byte of 17 gives 17 % 12 = 5, the header.
    const size_t which = data[0] % kTargetCount;
    // The package is a temporary that dies with this statement, so the document must own or share
    // whatever it keeps from it.
    const auto doc = read_document(package(which, part), report);
    if (!doc) {
        check(which == 4);  // only a broken main part fails the read
        return 0;
    }
    // Holds even when the theme part is absent or broken, and the palette below depends on it: it
    // may take up to 12 entries from begin().
    check(doc->settings.theme_colors.size() == 12);
    check_stories(*doc);

    const auto root = read_xml_limited(part);
    if (!root) return 0;
    // Takes 0 to 12 colours, so the readers also meet short and empty palettes. Since 12 and 13
    // share no factor, one byte still reaches every pairing of part and length: 17 gives the
    // header with 4 colours.
    const std::vector<doc::Rgb> palette(doc->settings.theme_colors.begin(), doc->settings.theme_colors.begin() + (data[0] % 13));
    const DrawingColor placeholder{{1, 2, 3}, 40};
    // Each reader gets every element, whatever its name, so it must also cope with elements that
    // are not its own.
    each_element(*root, [&](const XmlElement& e) {
        if (const auto c = read_drawingml_color(e, palette, placeholder))
            check(c->transparency >= 0 && c->transparency <= 100);
        (void)read_first_fill(e, palette);
        (void)read_fill_color(e, palette);
        // DrawingML counts alpha in thousandths of a percent, so 100,000 is fully opaque.
        if (const auto a = read_solid_fill_alpha(&e)) check(*a <= 100'000);
        (void)scan_vml_shape(e);
        for (const XmlAttribute& a : e.attributes) {
            (void)parse_vml_color(a.value);
            // A NaN or an infinity must be refused at parsing, since comparisons with NaN are
            // false and later range checks could miss it.
            if (const auto f = parse_vml_fraction(a.value)) check(std::isfinite(*f));
        }
    });
    return 0;
}
