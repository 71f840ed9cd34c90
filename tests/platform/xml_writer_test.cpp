/*
 * Drives XmlWriter through nested start, content and end calls, then checks either the exact
 * output or what the well-formedness check and XmlReader make of it. Open elements form a stack:
 * end_element closes the innermost one, and attributes have to be written before their element
 * gets any content.
 */
#include "platform/xml_writer.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"

namespace drel::platform {
namespace {

TEST(XmlWriter, ElementsCollapseWhenEmpty) {
    XmlWriter w;
    w.declaration("1.0", "UTF-8", "yes");
    w.start_element("hh:head");
    w.attribute("version", "1.4");
    w.start_element("hh:refList");
    // Nothing was written since the start call, so the pair shrinks to <hh:refList/>, the same
    // form empty_element gives.
    w.end_element();
    w.start_element("hp:t");
    w.text("a<b & c>d");
    w.end_element();
    w.empty_element("hp:run");
    w.end_element();
    EXPECT_EQ(w.depth(), 0u);
    EXPECT_EQ(w.str(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><hh:head version=\"1.4\"><hh:refList/>"
              "<hp:t>a&lt;b &amp; c&gt;d</hp:t><hp:run/></hh:head>");
}

TEST(XmlWriter, EscapingSurvivesAReadBack) {
    const std::string tricky = "q\"'<&>\t\n\r end \x01\xEF\xBF\xBF \xff 가";
    XmlWriter w;
    w.start_element("a");
    w.attribute("v", tricky);
    w.text(tricky);
    w.cdata("x]]>y");
    w.comment("a--b-");
    w.processing_instruction("pi", "x?>y");
    w.end_element();
    std::string out = w.take();
    ASSERT_TRUE(xml_check_well_formed(out)) << out;
    // Control characters and U+FFFF are left out; the invalid byte becomes U+FFFD.
    const std::string expect = "q\"'<&>\t\n\r end  \xEF\xBF\xBD 가";
    XmlReader r(out);
    auto start = r.next();
    ASSERT_TRUE(start);
    EXPECT_EQ(*start->attributes().find("v")->value(), expect);
    std::string text;
    while (true) {
        auto ev = r.next();
        ASSERT_TRUE(ev);
        // Escaped characters can come back as Ref events between Text events, so the value is
        // pieced together from both. The first event of another kind ends the loop, which keeps
        // the CDATA content out of the sum.
        if (ev->kind == XmlEventKind::Text) text += ev->content;
        else if (ev->kind == XmlEventKind::Ref) text += *ev->resolve_reference();
        else break;
    }
    EXPECT_EQ(text, expect);
}

TEST(XmlWriter, DroppedCharactersCannotCloseASection) {
    // A control character between "]]" and ">" is left out; what remains
    // must still not end the CDATA section, the comment or the instruction.
    XmlWriter w;
    w.start_element("a");
    w.cdata("x]]\x01>y");
    // Without \x02 the two hyphens meet as "--", which XML forbids inside a comment.
    w.comment("-\x02-");
    w.processing_instruction("pi", "?\x03>");
    w.end_element();
    EXPECT_TRUE(xml_check_well_formed(w.str())) << w.str();
}

TEST(XmlWriter, RawPassesBytesThrough) {
    XmlWriter w;
    w.start_element("a");
    w.raw("<b x='1'>&amp;</b>");
    w.end_element();
    EXPECT_EQ(w.str(), "<a><b x='1'>&amp;</b></a>");
}

TEST(XmlWriter, MisuseIsAProgrammingError) {
    XmlWriter w;
    EXPECT_THROW(w.end_element(), std::logic_error);
    w.start_element("a");
    // Content ends the start tag, so a later attribute has no place to go.
    w.text("x");
    EXPECT_THROW(w.attribute("b", "c"), std::logic_error);
}

}  // namespace
}  // namespace drel::platform
