/*
 * Checks the SmartArt reader by building a diagram package with the project's own writers,
 * altering its text or relationships, and reading it back. A Diagram holds the part texts, graphic
 * markup, relationships and content types as plain members, and its read() assembles the package
 * anew before calling the checked reader. The main table pairs small changes with either the check
 * that must refuse them or with success, which fixes the order of the reader's checks as well as
 * their limits. Separate tests cover item counts, generated ids, layout id suffixes, paragraph
 * breaks, run text, the size limit and shapes that belong to other points.
 */
#include "docx/smart_art/reader.h"

#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/recovery.h"
#include "docx/smart_art/sanitize.h"
#include "docx/xml_write.h"
#include "support/smartart_package.h"

namespace tressel::docx {
namespace {

using Check = SmartArtReadCheck;
using L = doc::SmartArtLayout;

// Changes the first match and returns false, leaving the text alone, when there is none. In a
// table case that expects a refusal, a pattern that no longer matches shows up as an unexpected
// successful read.
bool replace_first(std::string& s, std::string_view from, std::string_view to) {
    const size_t at = s.find(from);
    if (at == std::string::npos) return false;
    s.replace(at, from.size(), to);
    return true;
}

// Returns how many matches were replaced. The pattern must not be empty, since an empty one
// matches at every position and the loop would not end.
size_t replace_all(std::string& s, std::string_view from, std::string_view to) {
    size_t n = 0;
    // The search resumes after the inserted text, because some replacements contain their own
    // pattern. Turning "dsp:drawing" into "dsp:drawingX" would otherwise match the same place
    // again without end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
        ++n;
    }
    return n;
}

// One diagram as our writers make it, held as texts that a case changes by
// one step before reading.
struct Diagram {
    doc::SmartArtSpec spec;
    // Passed to the writers together with the spec, so the shapes are laid out for a frame of this
    // size.
    float width = 400, height = 300;
    testing::SmartArtPartSet set;
    std::string markup = testing::smartart_graphic(1);
    // Taken from the package once, at construction. A case edits this copy, and read() passes it
    // on unchanged.
    std::vector<Relationship> rels;
    ContentTypes types;
    // The drawing part name that the caller of the reader supplies. It has to equal the target of
    // the drawing relationship exactly, including letter case, so a case can alter either side to
    // make them disagree.
    std::string drawing_part = "word/diagrams/drawing1.xml";

    // Writes the parts first and then derives relationships and content types from them. With
    // builtin_ids set, the data, layout, quick style and colours texts are replaced by ones
    // written for the built-in layout id, while the drawing text stays as first written.
    explicit Diagram(doc::SmartArtSpec s, bool builtin_ids = false) : spec(std::move(s)) {
        set = testing::write_smartart_part_set(spec, width, height, "rIdDr1");
        if (builtin_ids) {
            // Uses the same relationship id for the drawing as the first write, so the replaced
            // data part still leads to the drawing relationship in the package.
            SmartArtParts p = build_smartart_parts_for_layout(spec, width, height, "rIdDr1",
                                                              smartart_builtin_layout_id(spec.layout));
            set.data = p.data;
            set.layout = p.layout_definition;
            set.quick_style = p.quick_style;
            set.colors = p.colors_definition;
        }
        testing::SmartArtPackage p = testing::smartart_package(set);
        rels = std::move(p.rels);
        types = std::move(p.types);
    }

    // Builds the part map from the present texts on every call, so edits to set made after
    // construction are seen. The relationships and content types of this fresh package are
    // dropped; the edited members are used instead.
    PartMap parts() const { return testing::smartart_package(set).parts; }

    // Returns the spec, or the check that refused the package. The part map is kept in a local so
    // that it outlives the call that reads from it.
    std::expected<doc::SmartArtSpec, Check> read() const {
        const PartMap m = parts();
        return read_smartart_checked(m, types, markup, rels, drawing_part);
    }
};

// Builds a spec from pairs of text and level, with default formatting. Levels are narrowed to
// eight bits, so they have to be small non-negative numbers.
doc::SmartArtSpec items_of(std::initializer_list<std::pair<std::string, int>> items, L layout = L::BasicList) {
    doc::SmartArtSpec s;
    s.layout = layout;
    for (const auto& [text, level] : items) s.items.push_back({text, static_cast<uint8_t>(level), {}});
    return s;
}

// The base of the table cases. The root has model id 0, Alpha 1 and Beta 5; the shape ids are
// 0x10000 for Alpha and 0x10001 for Beta. Each case builds its own Diagram from it, so no change
// leaks into the next.
const doc::SmartArtSpec kTwo = items_of({{"Alpha", 0}, {"Beta", 0}});

// Gives the XML of a node point as it would stand in the point list. Item i gets model id 4 * i +
// 1, so item 0 has id 1, item 1 has id 5 and item 2 has id 9. The text is inserted without
// escaping, so it must already be valid XML text.
std::string node_text(size_t i, std::string_view text) {
    return "<dgm:pt modelId=\"" + smartart_model_id(4 * i + 1) + "\"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p>"
           "<a:r><a:rPr lang=\"en-US\"/><a:t>" + std::string(text) + "</a:t></a:r></a:p></dgm:t></dgm:pt>";
}

// Returns the raw value of the first place where the name is followed by an equals sign and a
// double quote. The attribute must be present, as a failed search is not told apart from a match.
// Entities in the value are not decoded.
std::string attr_value(const std::string& text, std::string_view attr) {
    const std::string key = std::string(attr) + "=\"";
    const size_t at = text.find(key) + key.size();
    return text.substr(at, text.find('"', at) - at);
}

// One row of the table. The change is applied to a fresh Diagram before it is read.
struct Case {
    const char* name;
    std::function<void(Diagram&)> change;
    std::optional<Check> refused;  // none: read
};

// Covers the texts most easily lost on the way through XML: an empty item, markup characters, a
// three-byte UTF-8 character and a line break, plus colours and per-item formatting. The expected
// value is the sanitised spec, as that is the form the reader returns. The plain read function
// must agree with the checked one.
TEST(SmartArtReader, OurDiagramReads) {
    doc::SmartArtSpec spec = items_of({{"Alpha", 0}, {"", 0}, {"<b> & \xE4\xB8\x80", 0}, {"two\nlines", 0}});
    spec.colors = doc::SmartArtColors::Accent5;
    spec.items[0].format.bold = true;
    spec.items[0].format.fill = doc::Rgb{10, 20, 30};
    spec.items[2].format.size = 1800;
    const Diagram d(spec);
    const auto read = d.read();
    ASSERT_TRUE(read.has_value()) << static_cast<int>(read.error());
    EXPECT_EQ(*read, sanitize_smartart_spec(spec));
    const PartMap m = d.parts();
    EXPECT_EQ(read_smartart(m, d.types, d.markup, d.rels, d.drawing_part), *read);
}

// Each case starts from a valid package our writers made and changes one thing.
TEST(SmartArtReader, CaseTable) {
    const std::string graphic_data = "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">";
    // Relationships are addressed by position: 0 is the data part, 1 the layout, 2 the quick
    // style, 3 the colours, and the last one the drawing. The size cases pad with trailing spaces,
    // which XML allows after the root element, so the content is unchanged and the length alone
    // decides. Where a change could upset several checks, the expected value is the one that must
    // report first.
    const std::vector<Case> cases = {
        {"valid", [](Diagram&) {}, std::nullopt},
        {"markup unreadable", [](Diagram& d) { d.markup += "<"; }, Check::MarkupUnreadable},
        {"two graphicData",
         [](Diagram& d) {
             // The outer element keeps the markup well formed with a single root, so the refusal
             // comes from the second graphicData and not from unreadable markup.
             d.markup = "<w:x xmlns:w=\"urn:w\">" + d.markup + testing::smartart_graphic(1) + "</w:x>";
         },
         Check::GraphicData},
        {"foreign uri",
         [](Diagram& d) {
             replace_first(d.markup, "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"",
                           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"");
         },
         Check::GraphicDataUri},
        {"two relIds",
         [](Diagram& d) {
             // The 2 steps past the closing "/>", so the copy is a whole element placed directly
             // after the original.
             const size_t a = d.markup.find("<dgm:relIds"), b = d.markup.find("/>", a) + 2;
             d.markup.insert(b, d.markup.substr(a, b - a));
         },
         Check::RelIds},
        {"r:dm on two relationships",
         [](Diagram& d) { d.rels.push_back(d.rels[0]); },
         Check::DefinitionRelationship},
        {"external layout relationship", [](Diagram& d) { d.rels[1].external = true; }, Check::DefinitionRelationship},
        {"mistyped colours relationship",
         [](Diagram& d) { d.rels[3].rel_type = d.rels[2].rel_type; },
         Check::DefinitionRelationship},
        {"no r:qs", [](Diagram& d) { replace_first(d.markup, " r:qs=\"rIdQs1\"", ""); }, Check::DefinitionRelationship},
        {"drawing target differs from the caller's",
         [](Diagram& d) { d.drawing_part = "word/diagrams/drawing2.xml"; },
         Check::DrawingPartName},
        {"drawing target in another case",
         [](Diagram& d) { d.drawing_part = "word/diagrams/Drawing1.xml"; },
         Check::DrawingPartName},
        {"quick style and colours on one part",
         [](Diagram& d) { d.rels[3].target = d.rels[2].target; },
         Check::PartNamesRepeat},
        {"colours content type in another case",
         [](Diagram& d) {
             // Differs from the proper type just by the lower-case c in "diagramcolors", which
             // shows that content types are compared with letter case.
             d.types.overrides["word/diagrams/colors1.xml"] =
                 "application/vnd.openxmlformats-officedocument.drawingml.diagramcolors+xml";
         },
         Check::ContentType},
        {"drawing without content type",
         [](Diagram& d) { d.types.overrides.erase("word/diagrams/drawing1.xml"); },
         Check::ContentType},
        {"data part missing", [](Diagram& d) { d.rels[0].target = "word/diagrams/none.xml"; }, Check::DataPartMissing},
        {"data part of 8 MiB",
         [](Diagram& d) { d.set.data.append(kSmartArtMaxPartBytes - d.set.data.size(), ' '); },
         std::nullopt},
        {"data part of 8 MiB and a byte",
         [](Diagram& d) { d.set.data.append(kSmartArtMaxPartBytes + 1 - d.set.data.size(), ' '); },
         Check::DataPartText},
        {"data part not UTF-8", [](Diagram& d) { d.set.data += "\xFF"; }, Check::DataPartText},
        {"colours part of 8 MiB and a byte",
         [](Diagram& d) { d.set.colors.append(kSmartArtMaxPartBytes + 1 - d.set.colors.size(), ' '); },
         Check::PartText},
        {"two data model extensions",
         [](Diagram& d) {
             const size_t a = d.set.data.find("<dsp:dataModelExt"), b = d.set.data.find("/>", a) + 2;
             d.set.data.insert(b, d.set.data.substr(a, b - a));
         },
         Check::DrawingExtension},
        {"drawing relationship missing",
         [](Diagram& d) { d.rels.pop_back(); },
         Check::DrawingRelationship},
        {"extension element in the point list",
         [](Diagram& d) {
             // The point list refuses this element even though it is empty and carries no point.
             replace_first(d.set.data, "</dgm:ptLst>", "<dgm:extLst/></dgm:ptLst>");
         },
         Check::PointElement},
        {"presParOf connection without attributes is ignored",
         [](Diagram& d) {
             // The connection has no ids at all, so it can be accepted only if its type is looked
             // at before its attributes are required.
             replace_first(d.set.data, "</dgm:cxnLst>", "<dgm:cxn type=\"presParOf\"/></dgm:cxnLst>");
         },
         std::nullopt},
        {"unknown connection type is ignored",
         [](Diagram& d) { replace_first(d.set.data, "</dgm:cxnLst>", "<dgm:cxn type=\"other\"/></dgm:cxnLst>"); },
         std::nullopt},
        {"a 101st node",
         [](Diagram& d) {
             // Adds 99 nodes to the two present, which makes 101. The offset of 1000 starts their
             // ids at 4 * 1002 + 1 = 4009, clear of those in use. They have no parent connections,
             // so the count must be refused before parents are looked for.
             std::string nodes;
             for (size_t i = 2; i < 101; ++i) nodes += node_text(i + 1000, "x");
             replace_first(d.set.data, "</dgm:ptLst>", nodes + "</dgm:ptLst>");
         },
         Check::NodeCount},
        {"point id repeated",
         [](Diagram& d) { replace_first(d.set.data, "</dgm:ptLst>", node_text(0, "x") + "</dgm:ptLst>"); },
         Check::PointIdRepeat},
        {"point id of 129 bytes",
         [](Diagram& d) {
             // The length of an id is checked on a presentation point too, not just on nodes.
             replace_first(d.set.data, "</dgm:ptLst>",
                           "<dgm:pt modelId=\"" + std::string(129, 'x') + "\" type=\"pres\"/></dgm:ptLst>");
         },
         Check::PointId},
        {"two document points",
         [](Diagram& d) {
             replace_first(d.set.data, "</dgm:ptLst>", "<dgm:pt modelId=\"second\" type=\"doc\"/></dgm:ptLst>");
         },
         Check::RootPoint},
        {"node without parent connection",
         [](Diagram& d) {
             // Beta's parent connection now ends at an id that no point has. The stray connection
             // is not what gets reported; the node left without a parent is.
             replace_first(d.set.data, "destId=\"" + smartart_model_id(5) + "\"", "destId=\"nowhere\"");
         },
         Check::NoParent},
        {"srcOrd 1 and 1",
         [](Diagram& d) {
             // Alpha moves from order 0 to 1, which Beta already holds under the same root.
             replace_first(d.set.data, "destId=\"" + smartart_model_id(1) + "\" srcOrd=\"0\"",
                           "destId=\"" + smartart_model_id(1) + "\" srcOrd=\"1\"");
         },
         Check::OrderRepeat},
        {"srcOrd 2 then 1",
         [](Diagram& d) {
             // Alpha now has order 2 and Beta 1, so the orders differ but fall in the order the
             // nodes are read.
             replace_first(d.set.data, "destId=\"" + smartart_model_id(1) + "\" srcOrd=\"0\"",
                           "destId=\"" + smartart_model_id(1) + "\" srcOrd=\"2\"");
         },
         Check::OrderNotIncreasing},
        {"srcOrd 0 then 5",
         [](Diagram& d) {
             // Orders need to increase but not to be consecutive, and a leading plus sign is
             // accepted.
             replace_first(d.set.data, "destId=\"" + smartart_model_id(5) + "\" srcOrd=\"1\"",
                           "destId=\"" + smartart_model_id(5) + "\" srcOrd=\"+5\"");
         },
         std::nullopt},
        {"srcOrd with a sign",
         [](Diagram& d) {
             replace_first(d.set.data, "destId=\"" + smartart_model_id(5) + "\" srcOrd=\"1\"",
                           "destId=\"" + smartart_model_id(5) + "\" srcOrd=\"-1\"");
         },
         Check::ParentConnection},
        {"srcOrd past 64 bits",
         [](Diagram& d) {
             // This is 2 to the power 64, one more than an unsigned 64-bit integer can hold. It
             // must be refused and not wrap round to 0, which would look like a repeat of Alpha's
             // order.
             replace_first(d.set.data, "destId=\"" + smartart_model_id(5) + "\" srcOrd=\"1\"",
                           "destId=\"" + smartart_model_id(5) + "\" srcOrd=\"18446744073709551616\"");
         },
         Check::ParentConnection},
        {"presOf naming another layout",
         [](Diagram& d) {
             // Finds the first presOf connection, then the presId that follows it; the 8 skips the
             // attribute name, equals sign and quote. The value has to agree with the layout id
             // named in the data part.
             const size_t at = d.set.data.find("presId=\"", d.set.data.find("type=\"presOf\"")) + 8;
             d.set.data.replace(at, d.set.data.find('"', at) - at, "other");
         },
         Check::PresentationConnection},
        {"node text with a leading space",
         [](Diagram& d) { replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t> Alpha</a:t>"); },
         Check::NodeText},
        {"node text with a tab",
         [](Diagram& d) { replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t>Al&#9;pha</a:t>"); },
         Check::NodeText},
        {"node text of 256 characters",
         [](Diagram& d) {
             // Here and in the other node text cases the data part alone is changed. The drawing
             // still says Alpha, so getting NodeText and not ShapeTextDiffers shows that the
             // node's own text is judged before the two are compared.
             replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t>" + std::string(256, 'a') + "</a:t>");
         },
         Check::NodeText},
        {"run with two a:t",
         [](Diagram& d) { replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t>Alp</a:t><a:t>ha</a:t>"); },
         Check::NodeText},
        {"node text in CDATA",
         [](Diagram& d) { replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t><![CDATA[Alpha]]></a:t>"); },
         Check::NodeText},
        {"node text with a comment",
         [](Diagram& d) { replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t>Alp<!-- -->ha</a:t>"); },
         Check::NodeText},
        {"node text by character references",
         [](Diagram& d) { replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t>&#65;&#x6C;pha</a:t>"); },
         std::nullopt},
        {"node text with an unknown entity",
         [](Diagram& d) { replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t>&nbsp;Alpha</a:t>"); },
         Check::NodeText},
        {"node run with a foreign child",
         [](Diagram& d) {
             // The text itself is intact; the extra child of the run is enough to refuse it.
             replace_all(d.set.data, "<a:t>Alpha</a:t>", "<a:t>Alpha</a:t><a:extLst/>");
         },
         Check::NodeText},
        {"field with an id of 257 bytes",
         [](Diagram& d) {
             // One byte over the longest field id the table accepts; the case with 256 bytes is
             // read.
             replace_all(d.set.data, "<a:r><a:rPr lang=\"en-US\"/><a:t>Alpha</a:t></a:r>",
                         "<a:fld id=\"" + std::string(257, 'i') + "\"><a:t>Alpha</a:t></a:fld>");
         },
         Check::NodeText},
        {"field with an id of spaces",
         [](Diagram& d) {
             // A field id made up of spaces alone is refused, although it is present and short.
             replace_all(d.set.data, "<a:r><a:rPr lang=\"en-US\"/><a:t>Alpha</a:t></a:r>",
                         "<a:fld id=\"   \"><a:t>Alpha</a:t></a:fld>");
         },
         Check::NodeText},
        {"field with an id of 256 bytes",
         [](Diagram& d) {
             // Also shows what a field may hold besides its text: white space between children,
             // run properties and paragraph properties. The text read is still Alpha and so
             // matches the drawing.
             replace_all(d.set.data, "<a:r><a:rPr lang=\"en-US\"/><a:t>Alpha</a:t></a:r>",
                         "<a:fld id=\"" + std::string(256, 'i') + "\" type=\"x\"> <a:rPr/><a:pPr/><a:t>Alpha</a:t> </a:fld>");
         },
         std::nullopt},
        {"field without a:t contributes nothing",
         [](Diagram& d) {
             // The run before the field supplies the whole text. Had the field added anything, the
             // node would no longer match its shape.
             replace_all(d.set.data, "<a:t>Alpha</a:t></a:r>", "<a:t>Alpha</a:t></a:r><a:fld id=\"f\"><a:rPr/></a:fld>");
         },
         std::nullopt},
        {"field with two a:t",
         [](Diagram& d) {
             replace_all(d.set.data, "<a:r><a:rPr lang=\"en-US\"/><a:t>Alpha</a:t></a:r>",
                         "<a:fld id=\"f\"><a:t>Al</a:t><a:t>pha</a:t></a:fld>");
         },
         Check::NodeText},
        {"field with text between its children",
         [](Diagram& d) {
             // The letter x stands directly in the field, outside a:t. White space in that place
             // is allowed, as the 256-byte case shows, but other text is not.
             replace_all(d.set.data, "<a:r><a:rPr lang=\"en-US\"/><a:t>Alpha</a:t></a:r>",
                         "<a:fld id=\"f\">x<a:t>Alpha</a:t></a:fld>");
         },
         Check::NodeText},
        {"shape text one character off",
         [](Diagram& d) { replace_all(d.set.drawing, "<a:t>Alpha</a:t>", "<a:t>Alphb</a:t>"); },
         Check::ShapeTextDiffers},
        {"node without shape",
         [](Diagram& d) {
             // Cuts from the first text body to the end of its text transform; 13 is the length of
             // the closing tag. The shape element itself stays, with no text, so Alpha is not
             // shown by it.
             const size_t a = d.set.drawing.find("<dsp:txBody>"), b = d.set.drawing.find("</dsp:txXfrm>", a) + 13;
             d.set.drawing.erase(a, b - a);
         },
         Check::NodeNotShown},
        {"two text bodies count as none",
         [](Diagram& d) {
             // Doubles the first text body. The reader does not choose between the two, so the
             // shape counts as textless and its node as not shown.
             const size_t a = d.set.drawing.find("<dsp:txBody>"), b = d.set.drawing.find("</dsp:txBody>", a) + 13;
             d.set.drawing.insert(b, d.set.drawing.substr(a, b - a));
         },
         Check::NodeNotShown},
        {"shape without modelId",
         [](Diagram& d) { replace_first(d.set.drawing, "<dsp:sp modelId=\"" + smartart_model_id(0x10000) + "\"", "<dsp:sp"); },
         Check::ShapeId},
        {"shape id repeated",
         [](Diagram& d) { replace_first(d.set.drawing, smartart_model_id(0x10001), smartart_model_id(0x10000)); },
         Check::ShapeIdRepeat},
        {"shape 1 with the generated id of shape 2",
         [](Diagram& d) { replace_first(d.set.drawing, smartart_model_id(0x10001), smartart_model_id(0x10002)); },
         Check::ShapePoint},
        {"presentation point of shape 1 with another id",
         [](Diagram& d) {
             // Shape 1 is matched to the point named "mirn-shape-1", whose id must be 0x20002. The
             // name still fits here but the id does not.
             replace_first(d.set.data, "<dgm:pt modelId=\"" + smartart_model_id(0x20002) + "\"",
                           "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000029999}\"");
         },
         Check::ShapePoint},
        {"two presentation points of one style name",
         [](Diagram& d) {
             // Leaves two points called "mirn-shape-0" and none called "mirn-shape-1".
             replace_first(d.set.data, "presName=\"mirn-shape-1\"", "presName=\"mirn-shape-0\"");
         },
         Check::ShapePoint},
        {"shape id naming a node point",
         [](Diagram& d) { replace_first(d.set.drawing, smartart_model_id(0x10000), smartart_model_id(1)); },
         Check::ShapePresentation},
        {"presentation connection from another point",
         [](Diagram& d) {
             // The connection now starts at Beta, while the presentation point it leads to still
             // names Alpha as its associated node, and the two must agree.
             replace_first(d.set.data,
                           "type=\"presOf\" srcId=\"" + smartart_model_id(1) + "\"",
                           "type=\"presOf\" srcId=\"" + smartart_model_id(5) + "\"");
         },
         Check::ShapePresentation},
        {"text inside the presentation point",
         [](Diagram& d) {
             // Puts a text body after the point's properties. Presentation points may not carry
             // text of their own.
             replace_first(d.set.data, "presName=\"mirn-shape-0\" presStyleLbl=\"mirn-shape-0\" presStyleIdx=\"0\" presStyleCnt=\"1\"/>",
                           "presName=\"mirn-shape-0\" presStyleLbl=\"mirn-shape-0\" presStyleIdx=\"0\" presStyleCnt=\"1\"/>"
                           "<dgm:t><a:p><a:r><a:t>x</a:t></a:r></a:p></dgm:t>");
         },
         Check::PointTextMarkup},
        {"empty a:t inside the presentation point",
         [](Diagram& d) {
             // The same structure with empty a:t elements, one written in full and one
             // self-closed, is accepted. What counts is whether there are characters, not whether
             // the elements exist.
             replace_first(d.set.data, "presName=\"mirn-shape-0\" presStyleLbl=\"mirn-shape-0\" presStyleIdx=\"0\" presStyleCnt=\"1\"/>",
                           "presName=\"mirn-shape-0\" presStyleLbl=\"mirn-shape-0\" presStyleIdx=\"0\" presStyleCnt=\"1\"/>"
                           "<dgm:t><a:p><a:r><a:t></a:t><a:t/></a:r></a:p></dgm:t>");
         },
         std::nullopt},
        {"not a drawing",
         [](Diagram& d) { replace_all(d.set.drawing, "dsp:drawing", "dsp:drawingX"); },
         Check::NotDrawing},
        {"layout definition id differs",
         [](Diagram& d) { replace_first(d.set.layout, "uniqueId=\"https", "uniqueId=\"http"); },
         Check::LayoutDefinitionId},
        {"quick style id differs",
         [](Diagram& d) { replace_first(d.set.quick_style, "uniqueId=\"https", "uniqueId=\"http"); },
         Check::QuickStyleId},
        {"colours id differs",
         [](Diagram& d) { replace_first(d.set.colors, "uniqueId=\"https", "uniqueId=\"http"); },
         Check::ColorsDefinitionId},
        {"layout part of another kind",
         [](Diagram& d) { replace_all(d.set.layout, "dgm:layoutDef", "dgm:styleDef"); },
         Check::LayoutDefinitionId},
        {"level 1 item in the data part only",
         [](Diagram& d) {
             // Beta takes order 0 under Alpha while Alpha keeps order 0 under the root. This is no
             // repeat, because orders are compared among the children of one parent.
             replace_first(d.set.data, "srcId=\"" + smartart_model_id(0) + "\" destId=\"" + smartart_model_id(5) + "\" srcOrd=\"1\"",
                           "srcId=\"" + smartart_model_id(1) + "\" destId=\"" + smartart_model_id(5) + "\" srcOrd=\"0\"");
         },
         std::nullopt},  // levels follow the connections: Beta under Alpha, each still shown alone
        {"node with a parent read after it",
         [](Diagram& d) {
             // Alpha is now a child of Beta, whose point comes later in the list. A parent has to
             // be read before its children.
             replace_first(d.set.data, "srcId=\"" + smartart_model_id(0) + "\" destId=\"" + smartart_model_id(1) + "\"",
                           "srcId=\"" + smartart_model_id(5) + "\" destId=\"" + smartart_model_id(1) + "\"");
         },
         Check::ParentNotRead},
        {"format that normalising changes",
         [](Diagram& d) { replace_all(d.set.data, "<a:rPr lang=\"en-US\"/><a:t>Alpha", "<a:rPr lang=\"en-US\" sz=\"50000\"/><a:t>Alpha"); },
         Check::NotSanitised},
    };
    // Runs every row even after a failure and prints its name with each message.
    for (const Case& c : cases) {
        Diagram d(kTwo);
        c.change(d);
        const auto read = d.read();
        if (c.refused) {
            EXPECT_FALSE(read.has_value()) << c.name;
            // The error may be asked for only when there is no value, so this guard is needed
            // after a check that does not stop the test.
            if (!read) {
                EXPECT_EQ(static_cast<int>(read.error()), static_cast<int>(*c.refused)) << c.name;
            }
        } else {
            // Prints -1 in place of an error code when the read succeeded, since there is then no
            // error to fetch.
            EXPECT_TRUE(read.has_value()) << c.name << ": " << (read ? -1 : static_cast<int>(read.error()));
        }
    }
}

// The bounds at both ends: 100 nodes are read and none is refused. The table covers 101.
TEST(SmartArtReader, NodeCounts) {
    doc::SmartArtSpec hundred;
    for (int i = 0; i < 100; ++i) hundred.items.push_back({"n" + std::to_string(i), 0, {}});
    EXPECT_TRUE(Diagram(hundred).read().has_value());
    EXPECT_EQ(Diagram(doc::SmartArtSpec{}).read().error(), Check::NodeCount);  // the root alone
}

// The shape at position 2 carries the generated id ...10002; it stands for
// the presentation point named "mirn-shape-2", and only while that point's
// id is ...20003.
TEST(SmartArtReader, GeneratedIdOfShapeTwo) {
    const doc::SmartArtSpec three = items_of({{"A", 0}, {"B", 0}, {"C", 0}});
    Diagram d(three);
    // Pins the exact text the writer produces, so a change in id numbering fails here and not as a
    // puzzling refusal later. Model id 9 in the next check is C, the third item: 4 * 2 + 1.
    ASSERT_NE(d.set.drawing.find("<dsp:sp modelId=\"{5743A57A-0000-4000-8000-000000010002}\">"), std::string::npos);
    ASSERT_NE(d.set.data.find("<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000020003}\" type=\"pres\"><dgm:prSet "
                              "presAssocID=\"" + smartart_model_id(9) + "\" presName=\"mirn-shape-2\""),
              std::string::npos);
    // Shows that the diagram reads before the edit, so the refusal below is due to the changed id
    // alone.
    ASSERT_TRUE(d.read().has_value());
    ASSERT_TRUE(replace_first(d.set.data, "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000020003}\"",
                              "<dgm:pt modelId=\"{5743A57A-0000-4000-8000-000000020004}\""));
    EXPECT_EQ(d.read().error(), Check::ShapePoint);
}

// The built-in id with a "#1" suffix names the layout when the layout part's
// `uniqueId` is that same text; without the suffix there it does not.
TEST(SmartArtReader, TypeIdSuffix) {
    const std::string builtin = smartart_builtin_layout_id(L::BasicList);
    for (const bool suffixed_part : {true, false}) {
        Diagram d(kTwo, true);
        ASSERT_TRUE(d.read().has_value());
        // The data part gets the suffix in both rounds. The layout part follows in the first round
        // only, and the two texts must then be equal for the read to succeed.
        ASSERT_EQ(replace_first(d.set.data, "loTypeId=\"" + builtin + "\"", "loTypeId=\"" + builtin + "#1\""), true);
        if (suffixed_part) replace_first(d.set.layout, "uniqueId=\"" + builtin + "\"", "uniqueId=\"" + builtin + "#1\"");
        const auto read = d.read();
        if (suffixed_part) {
            ASSERT_TRUE(read.has_value()) << static_cast<int>(read.error());
            // The suffix is no hindrance to recognising the built-in layout.
            EXPECT_EQ(read->layout, L::BasicList);
        } else {
            EXPECT_EQ(read.error(), Check::LayoutDefinitionId);
        }
    }
    // A suffix is a final "#" followed by one or more digits. A bare "#" or one followed by a
    // letter leaves the id as it is, and just the last suffix is removed, so "a#1#22" becomes
    // "a#1".
    EXPECT_EQ(strip_type_id_suffix(builtin + "#3"), builtin);
    EXPECT_EQ(strip_type_id_suffix(builtin + "#"), builtin + "#");
    EXPECT_EQ(strip_type_id_suffix(builtin + "#3a"), builtin + "#3a");
    EXPECT_EQ(strip_type_id_suffix("a#1#22"), "a#1");
}

// Two paragraphs A and B and one paragraph with a break between runs A and
// B both read as A, LF, B.
TEST(SmartArtReader, ParagraphsAndBreaks) {
    const doc::SmartArtSpec spec = items_of({{"A\nB", 0}});
    // The form in which the writer stores a line break inside a run. Each body below replaces it
    // in the data part, and the drawing keeps its text, so a body is read only if it comes out as
    // A, LF, B.
    const std::string run = "<a:r><a:rPr lang=\"en-US\"/><a:t>A&#10;B</a:t></a:r>";
    // The first body closes the current paragraph and opens another; the closing tag already in
    // the part then ends the second one. The last two show that CR LF and a lone CR, given as
    // character references, each become one LF.
    for (const std::string& body :
         {std::string("<a:r><a:t>A</a:t></a:r></a:p><a:p><a:pPr/><a:r><a:t>B</a:t></a:r><a:endParaRPr/>"),
          std::string("<a:r><a:t>A</a:t></a:r><a:br> <a:rPr/>\n</a:br><a:r><a:t>B</a:t></a:r>"),
          std::string("<a:r><a:t>A&#13;&#10;B</a:t></a:r>"), std::string("<a:r><a:t>A&#13;B</a:t></a:r>")}) {
        Diagram d(spec);
        ASSERT_TRUE(replace_first(d.set.data, run, body));
        const auto read = d.read();
        ASSERT_TRUE(read.has_value()) << body << " " << static_cast<int>(read.error());
        EXPECT_EQ(read->items[0].text, "A\nB");
    }
    // A break may hold white space and one set of run properties. Text, a second a:rPr or another
    // child makes the node text unreadable.
    for (const std::string& body : {std::string("<a:r><a:t>A</a:t></a:r><a:br>x</a:br><a:r><a:t>B</a:t></a:r>"),
                                    std::string("<a:r><a:t>A</a:t></a:r><a:br><a:rPr/><a:rPr/></a:br><a:r><a:t>B</a:t></a:r>"),
                                    std::string("<a:r><a:t>A</a:t></a:r><a:br><a:t/></a:br><a:r><a:t>B</a:t></a:r>")}) {
        Diagram d(spec);
        ASSERT_TRUE(replace_first(d.set.data, run, body));
        EXPECT_EQ(d.read().error(), Check::NodeText) << body;
    }
}

TEST(SmartArtReader, RunText) {
    // Wraps the content in an a:t root, which is entry 0 of the parsed tree. XML that fails to
    // parse gives a marker string, so it cannot be mistaken for the empty result that means the
    // reader refused the content.
    auto run = [](std::string_view xml) -> std::optional<std::string> {
        const std::string text = "<a:t xmlns:a=\"urn:a\">" + std::string(xml) + "</a:t>";
        const auto tree = read_xml_ns_tree(text);
        if (!tree) return "<unreadable>";
        return read_run_text(text, (*tree)[0]);
    };
    EXPECT_EQ(run("&lt;b&gt;"), "<b>");
    // The two references are U+4E00 in hexadecimal and U+4E8C in decimal (20108), each three bytes
    // in UTF-8.
    EXPECT_EQ(run("&amp;&quot;&apos;&#x4E00;&#20108;"), "&\"'\xE4\xB8\x80\xE4\xBA\x8C");
    // Literal line ends are folded as well: CR LF gives one LF and not two.
    EXPECT_EQ(run("a\r\nb\rc\n"), "a\nb\nc\n");
    // CDATA, comments and child elements are refused outright and not skipped, so no part of the
    // text is dropped silently.
    EXPECT_EQ(run("<![CDATA[x]]>"), std::nullopt);
    EXPECT_EQ(run("<!--c-->"), std::nullopt);
    EXPECT_EQ(run("<a:b/>"), std::nullopt);
    // Empty content is a valid empty text and not a refusal. The self-closed element below has no
    // content range at all and must give the same result.
    EXPECT_EQ(run(""), "");
    const std::string empty = "<a:t xmlns:a=\"urn:a\"/>";
    EXPECT_EQ(read_run_text(empty, (*read_xml_ns_tree(empty))[0]), "");
}

TEST(SmartArtReader, PartTextLimited) {
    // Tests the limit from both sides: exactly the maximum passes, and one byte more fails.
    std::vector<uint8_t> bytes(kSmartArtMaxPartBytes, 'a');
    EXPECT_TRUE(part_text_limited(bytes).has_value());
    bytes.push_back('a');
    EXPECT_FALSE(part_text_limited(bytes).has_value());
    // 0xC3 starts a two-byte UTF-8 sequence, and the text ends before its second byte.
    const std::vector<uint8_t> bad = {'a', 0xC3};
    EXPECT_FALSE(part_text_limited(bad).has_value());
}

// A shape whose presentation point stands for a transition point is
// skipped; one that stands for another presentation point refuses.
TEST(SmartArtReader, ShapesOfOtherPoints) {
    for (const bool transition : {true, false}) {
        Diagram d(kTwo);
        // Model id 4 is the transition point and 0x20000 a presentation point. The rest of the
        // setup is the same in both rounds, so this id alone decides the outcome.
        const std::string assoc = transition ? smartart_model_id(4) : smartart_model_id(0x20000);
        ASSERT_TRUE(replace_first(d.set.data, "</dgm:ptLst>",
                                  "<dgm:pt modelId=\"extra\" type=\"pres\"><dgm:prSet presAssocID=\"" + assoc +
                                      "\"/></dgm:pt></dgm:ptLst>"));
        // The added shape needs a matching point and a presOf connection, or an earlier check
        // would refuse it. The presId is copied from the data part's own loTypeId for the same
        // reason.
        ASSERT_TRUE(replace_first(d.set.data, "</dgm:cxnLst>",
                                  "<dgm:cxn modelId=\"extra-link\" type=\"presOf\" srcId=\"" + assoc +
                                      "\" destId=\"extra\" srcOrd=\"0\" destOrd=\"0\" presId=\"" +
                                      attr_value(d.set.data, "loTypeId") + "\"/></dgm:cxnLst>"));
        // The text "other" belongs to neither node, so the package can be read only if this shape
        // is left out of the comparison.
        ASSERT_TRUE(replace_first(d.set.drawing, "</dsp:spTree>",
                                  "<dsp:sp modelId=\"extra\"><dsp:txBody><a:p><a:r><a:t>other</a:t></a:r></a:p>"
                                  "</dsp:txBody></dsp:sp></dsp:spTree>"));
        const auto read = d.read();
        if (transition)
            EXPECT_TRUE(read.has_value()) << static_cast<int>(read.error());
        else
            EXPECT_EQ(read.error(), Check::ShapeAssociation);
    }
}

}  // namespace
}  // namespace tressel::docx
