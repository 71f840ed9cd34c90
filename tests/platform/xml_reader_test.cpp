/*
 * Runs the pull reader over well-formed, broken and random input and compares compact traces of
 * what it returns. One helper pulls events until the end, goes on after errors and fails the test
 * if the end is not reached in a bounded number of calls, so most tests of the event flow rest on
 * it. Attribute tests drive the reader directly, because attributes are parsed from an event on
 * request. The last tests cover the separate well-formedness check, which gives one verdict for a
 * whole text and refuses things the reader passes over.
 */
#include "platform/xml_reader.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xml_wellformed.h"

namespace drel::platform {
namespace {

using K = XmlEventKind;

// Pulls every event (errors as kind Eof with an "!" name) up to the end, with
// a guard against a reader that stops advancing.
struct Pulled {
    std::vector<XmlEvent> events;
    std::vector<XmlError> errors;
    std::vector<std::string> trace;  // "S:a", "E:a", "M:a" (empty), "T:text", "R:name", "!" …
};

Pulled pull_all(std::string_view in, XmlReaderOptions opt = {}) {
    Pulled p;
    XmlReader r(in, opt);
    // The bound grows with the input, since events and errors each use up one call. Leaving the
    // loop this way means Eof never came, which is reported as a failure below.
    for (size_t guard = 0; guard < in.size() * 2 + 8; ++guard) {
        auto ev = r.next();
        if (!ev) {
            p.errors.push_back(ev.error());
            p.trace.push_back("!");
            // Reading continues after an error, so the trace also shows where the reader picks up
            // again.
            continue;
        }
        // The event is stored before the switch, so Eof, which returns from inside it, is in the
        // list as well.
        p.events.push_back(*ev);
        switch (ev->kind) {
            case K::Start: p.trace.push_back("S:" + std::string(ev->name)); break;
            case K::End: p.trace.push_back("E:" + std::string(ev->name)); break;
            case K::Empty: p.trace.push_back("M:" + std::string(ev->name)); break;
            case K::Text: p.trace.push_back("T:" + std::string(ev->content)); break;
            case K::CData: p.trace.push_back("C:" + std::string(ev->content)); break;
            case K::Comment: p.trace.push_back("#:" + std::string(ev->content)); break;
            case K::Decl: p.trace.push_back("D:" + std::string(ev->content)); break;
            case K::PI: p.trace.push_back("P:" + std::string(ev->name) + "|" + std::string(ev->content)); break;
            case K::DocType: p.trace.push_back("Y"); break;
            case K::Ref: p.trace.push_back("R:" + std::string(ev->name)); break;
            case K::Eof: p.trace.push_back("$"); return p;
        }
    }
    ADD_FAILURE() << "reader did not reach the end of: " << in;
    return p;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

TEST(XmlReader, EventSequenceKeepsEveryDistinction) {
    // The input puts <hp:run/> beside <x></x>: the first must stay one Empty event, the second a
    // Start and an End. References split the text around them into separate events.
    const std::string in =
        "<?xml version=\"1.0\"?><!--c--><hp:p id=\"1\"><hp:t>a&lt;b&#x41;</hp:t><hp:run/><x></x>"
        "<![CDATA[<raw>]]><?pi data?></hp:p>";
    auto p = pull_all(in);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(joined(p.trace),
              "D:version=\"1.0\" #:c S:hp:p S:hp:t T:a R:lt T:b R:#x41 E:hp:t M:hp:run S:x E:x C:<raw> "
              "P:pi|data E:hp:p $");
    // Every event's range is the slice of the input it came from, and the
    // ranges tile the input.
    size_t expect_begin = 0;
    for (const auto& e : p.events) {
        EXPECT_EQ(e.begin, expect_begin);
        EXPECT_EQ(e.raw, std::string_view(in).substr(e.begin, e.end - e.begin));
        expect_begin = e.end;
    }
    // The last range must end at the end of the input; without this check a lost tail would go
    // unnoticed.
    EXPECT_EQ(expect_begin, in.size());
}

TEST(XmlReader, NamesSplitAtFirstColon) {
    EXPECT_EQ(xml_prefix("hp:p"), "hp");
    EXPECT_EQ(xml_local_name("hp:p"), "p");
    // Later colons stay in the local name, so a:b:c splits into a and b:c.
    EXPECT_EQ(xml_local_name("a:b:c"), "b:c");
    EXPECT_EQ(xml_prefix("p"), "");
    EXPECT_EQ(xml_local_name("p"), "p");
    EXPECT_EQ(xml_local_name(":p"), "p");
}

TEST(XmlReader, AttributesRawUnescapedAndOffsets) {
    // The tag mixes both quote characters, a double quote inside single quotes, a prefixed name
    // and spaces around the equals sign.
    const std::string in = "<a x=\"1&amp;2\" y='q\"' hp:z = \"&#x3C;\"/>";
    XmlReader r(in);
    auto ev = r.next();
    ASSERT_TRUE(ev);
    ASSERT_EQ(ev->kind, K::Empty);
    std::vector<XmlAttr> attrs;
    for (const auto& a : ev->attributes()) {
        ASSERT_TRUE(a);
        attrs.push_back(*a);
    }
    ASSERT_EQ(attrs.size(), 3u);
    EXPECT_EQ(attrs[0].raw_value, "1&amp;2");
    // The raw value keeps the text as written; value() resolves the references on each request and
    // can fail, hence the dereference.
    EXPECT_EQ(*attrs[0].value(), "1&2");
    // The offset points behind the opening quote: the name is at 3, the quote at 5 and the value
    // at 6.
    EXPECT_EQ(in.substr(attrs[0].value_offset, attrs[0].raw_value.size()), "1&amp;2");
    EXPECT_EQ(in.substr(attrs[0].name_offset, 1), "x");
    EXPECT_EQ(attrs[1].quote, '\'');
    EXPECT_EQ(*attrs[1].value(), "q\"");
    EXPECT_EQ(attrs[2].prefix(), "hp");
    EXPECT_EQ(attrs[2].local_name(), "z");
    EXPECT_EQ(*attrs[2].value(), "<");
    EXPECT_EQ(ev->attributes().find("y")->raw_value, "q\"");
    // Lookup goes by the full name, so z does not find hp:z.
    EXPECT_FALSE(ev->attributes().find("z"));
}

struct AttrCase {
    const char* tag;
    const char* expect;  // "name=value" for good ones, "!" for errors, space separated
};

TEST(XmlReader, MalformedAndDuplicateAttributesAreSkipped) {
    // A faulty attribute gives one error and the iteration goes on with the next good one. A
    // duplicate keeps the first value, names differ by case, and an unknown entity is no fault
    // until the value is resolved. Missing space between attributes passes here, although the
    // well-formedness check refuses it.
    const AttrCase cases[] = {
        {"<a b=\"1\" b=\"2\" c=\"3\">", "b=1 ! c=3"},
        {"<a b c=\"3\">", "! c=3"},
        {"<a b=x c=\"3\">", "! c=3"},
        {"<a =\"1\" c=\"3\">", "! c=3"},
        {"<a b=\"1\"c=\"2\">", "b=1 c=2"},
        {"<a \"q\" c=\"3\">", "! c=3"},
        {"<a b='1' B='2'>", "b=1 B=2"},
        {"<a b=\"&bad;\">", "b=&bad;"},
    };
    for (const auto& c : cases) {
        XmlReader r(c.tag);
        auto ev = r.next();
        ASSERT_TRUE(ev) << c.tag;
        std::string got;
        for (const auto& a : ev->attributes()) {
            if (!got.empty()) got += ' ';
            got += a ? std::string(a->name) + "=" + std::string(a->raw_value) : "!";
        }
        EXPECT_EQ(got, c.expect) << c.tag;
    }
    // Many attributes with one late duplicate: caught past the inline table.
    std::string many = "<a";
    // A hundred different names and then a3 once more: the duplicate must be found among many,
    // which leaves 100 good attributes and one error.
    for (int i = 0; i < 100; ++i) many += " a" + std::to_string(i) + "=\"v\"";
    many += " a3=\"again\"/>";
    XmlReader r(many);
    auto ev = r.next();
    int good = 0, bad = 0;
    for (const auto& a : ev->attributes()) (a ? good : bad)++;
    EXPECT_EQ(good, 100);
    EXPECT_EQ(bad, 1);
}

TEST(XmlReader, DuplicateCheckingCanBeTurnedOff) {
    XmlReaderOptions opt;
    opt.check_duplicate_attributes = false;
    XmlReader r("<a b=\"1\" b=\"2\"/>", opt);
    auto ev = r.next();
    int n = 0;
    // has_value() adds 1 for each good attribute, so 2 means both b attributes were accepted.
    for (const auto& a : ev->attributes()) n += a.has_value();
    EXPECT_EQ(n, 2);
}

struct FlowCase {
    const char* name;
    const char* input;
    const char* trace;
    // Number of errors expected, counted apart from the "!" marks in the trace.
    size_t errors;
};

TEST(XmlReader, ErrorsAndRecovery) {
    // The first row shows that a wrong end tag still uses up the innermost open element: </a>
    // closes b, so the later </b> is an error too. In "lt inside tag" the error stops before the
    // second <, so <b> is read normally. With the bare ampersand only the & is lost; the two
    // spaces before "!" are the end of the text "x " and the separator.
    const FlowCase cases[] = {
        {"mismatched end", "<a><b></a>x</b>", "S:a S:b ! T:x ! $", 2},
        {"unmatched end", "</a><b/>", "! M:b $", 1},
        {"open at end is fine", "<a><b>text", "S:a S:b T:text $", 0},
        {"eof in tag", "<a><b c=\"1\"", "S:a ! $", 1},
        {"eof after lt", "<a><", "S:a ! $", 1},
        {"eof in comment", "<a><!-- x", "S:a ! $", 1},
        {"eof in cdata", "<![CDATA[x", "! $", 1},
        {"eof in pi", "<?pi x", "! $", 1},
        {"lt inside tag", "<a <b>", "! S:b $", 1},
        {"missing name", "< a>b", "! T:b $", 1},
        {"bad bang", "<!x>y", "! T:y $", 1},
        {"bare ampersand", "<a>x & y</a>", "S:a T:x  ! T: y E:a $", 1},
        {"bad char ref shape", "<a>&#x;&#12a;z</a>", "S:a ! ! T:z E:a $", 2},
        {"end tag junk", "<a></a b>c", "S:a ! T:c $", 1},
        {"end tag space", "<a></a >", "S:a E:a $", 0},
        {"quoted gt in attribute", "<a b=\">\">t</a>", "S:a T:t E:a $", 0},
        {"lowercase doctype", "<!doctype a><a/>", "Y M:a $", 0},
        {"pi without target", "<? x?><a/>", "! M:a $", 1},
    };
    for (const auto& c : cases) {
        auto p = pull_all(c.input);
        EXPECT_EQ(joined(p.trace), c.trace) << c.name;
        EXPECT_EQ(p.errors.size(), c.errors) << c.name;
    }
}

TEST(XmlReader, MismatchMessageNamesBothTags) {
    XmlReader r("<hh:paraProperties></hh:charProperties>");
    ASSERT_TRUE(r.next());
    auto ev = r.next();
    ASSERT_FALSE(ev);
    EXPECT_EQ(ev.error().message, "mismatched end tag: expected </hh:paraProperties>, found </hh:charProperties>");
    // The offset is that of the end tag, right behind the 19 bytes of the start tag.
    EXPECT_EQ(ev.error().offset, 19u);
}

TEST(XmlReader, EndNamesUncheckedWhenAsked) {
    XmlReaderOptions opt;
    opt.check_end_names = false;
    auto p = pull_all("<a></b>", opt);
    // The End event carries the name found in the input, not that of the element it closes.
    EXPECT_EQ(joined(p.trace), "S:a E:b $");
}

TEST(XmlReader, DepthLimit) {
    XmlReaderOptions opt;
    opt.max_depth = 2;
    auto p = pull_all("<a><b><c/><d></d></b></a>", opt);
    // a and b use up the depth of 2. The empty <c/> opens no level and passes, while <d> is
    // refused. Its end tag is an error as well, and because <d> was never counted as open, </b>
    // and </a> still match.
    EXPECT_EQ(joined(p.trace), "S:a S:b M:c ! ! E:b E:a $");
}

TEST(XmlReader, ReferencesResolveOnRequest) {
    struct Case {
        const char* ref;
        std::optional<std::string> text;
    } cases[] = {
        {"&lt;", "<"},     {"&gt;", ">"},          {"&amp;", "&"},     {"&quot;", "\""},
        {"&apos;", "'"},   {"&#65;", "A"},         {"&#x41;", "A"},    {"&#xAC00;", "가"},
        {"&#x1F600;", "😀"}, {"&#xD800;", std::nullopt}, {"&#x110000;", std::nullopt},
        {"&foo;", std::nullopt}, {"&#99999999999999999999;", std::nullopt},
    };
    for (const auto& c : cases) {
        // The input is a reference alone: the reader accepts content outside a root element.
        XmlReader r(c.ref);
        auto ev = r.next();
        ASSERT_TRUE(ev) << c.ref;
        ASSERT_EQ(ev->kind, K::Ref) << c.ref;
        // All of these have the right shape and so arrive as events; only resolving tells them
        // apart. A surrogate such as D800, a number above 10FFFF, one with too many digits and an
        // unknown name give no text.
        EXPECT_EQ(ev->resolve_reference(), c.text) << c.ref;
    }
}

TEST(XmlReader, ReferencesInsideTextWhenNotEvents) {
    XmlReaderOptions opt;
    opt.references_as_events = false;
    auto p = pull_all("<a>x&amp;y&#65;</a>", opt);
    // With the option off, references remain unresolved in one Text event, and the caller
    // unescapes it.
    EXPECT_EQ(joined(p.trace), "S:a T:x&amp;y&#65; E:a $");
    EXPECT_EQ(*xml_unescape("x&amp;y&#65;"), "x&yA");
    EXPECT_FALSE(xml_unescape("a&foo;b"));
    // A lone & and an empty name fail like an unknown entity; nothing is passed through literally.
    EXPECT_FALSE(xml_unescape("a&b"));
    EXPECT_FALSE(xml_unescape("a&;"));
    EXPECT_EQ(xml_unescape("a&foo;b").error().message, "unknown entity &foo;");
}

TEST(XmlReader, ByteOrderMarkIsPassedOver) {
    std::string in = "\xEF\xBB\xBF<a/>";
    XmlReader r(in);
    auto ev = r.next();
    ASSERT_TRUE(ev);
    EXPECT_TRUE(r.had_bom());
    EXPECT_EQ(ev->kind, K::Empty);
    // Offsets count the three bytes of the mark, so they still index the original input.
    EXPECT_EQ(ev->begin, 3u);
}

TEST(XmlReader, DoctypeIsSkippedWithoutExpansion) {
    // The classic exponential entity bomb and an external entity: both pass
    // as one DocType event; references stay unexpanded Ref events.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        bomb += " <!ENTITY lol" + std::to_string(i) + " \"";
        // Each level names the one below ten times, and the first names the plain lol. Expanding
        // lol9 would give 10^9 copies of three characters, about 3 GB.
        for (int k = 0; k < 10; ++k) bomb += "&lol" + std::string(i == 1 ? "" : std::to_string(i - 1)) + ";";
        bomb += "\">\n";
    }
    // The ] and > in a comment and in a quoted value must not end the document type early; the
    // reader has to follow both constructs to find the real end.
    bomb += " <!-- a ] or a > in a comment -->\n <!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n"
            " <!ENTITY q '>]'>\n]>\n<lolz>&lol9;&xxe;</lolz>";
    auto t0 = std::chrono::steady_clock::now();
    auto p = pull_all(bomb);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // A generous limit: copying no entity takes far less, while expansion would far exceed it.
    EXPECT_LT(ms, 1000);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(joined(p.trace), "D:version=\"1.0\" T:\n Y T:\n S:lolz R:lol9 R:xxe E:lolz $");
    for (const auto& e : p.events)
        if (e.kind == K::Ref) {
            // The reader keeps no entity declarations, so even a declared name does not resolve.
            EXPECT_FALSE(e.resolve_reference());
        }
    // The well-formedness check knows the declared names and still expands nothing.
    EXPECT_TRUE(xml_check_well_formed(bomb));
}

TEST(XmlReader, AlwaysAdvancesOnArbitraryBytes) {
    // Every prefix of a tricky text, and a handful of byte soups: the reader
    // must reach Eof within a bounded number of calls.
    const std::string tricky =
        "<!DOCTYPE [<!-- ' \" ]> --> '>' ]><a b='<' c=\"&#x;\" d><![CDATA[]]]]><?x?>&&;&#;</a></b></>";
    // Results are ignored on purpose. The check is inside pull_all, which fails the test when Eof
    // does not come.
    for (size_t n = 0; n <= tricky.size(); ++n) pull_all(tricky.substr(0, n));
    // The fixed seed gives the same 300 inputs in each run.
    uint32_t seed = 12345;
    const char alphabet[] = "<>/!?-[]&;#x=\"' abAB:\n\x80\xEF";
    for (int round = 0; round < 300; ++round) {
        std::string s;
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The size less one leaves out the terminating zero of the array. The shift skips the
            // low bits of the generator, which repeat quickly.
            s += alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
        }
        pull_all(s);
    }
}

struct WfCase {
    // A string_view, since one input holds a zero byte; a plain C string would end there and test
    // a different text.
    std::string_view text;
    bool ok;
};

// Verdicts as given by xmllint --noout.
TEST(XmlWellFormed, AgreesWithReferenceVerdicts) {
    using namespace std::literals;
    // Namespaces are not judged, so an undeclared prefix as in <b:c/> passes. An entity is
    // accepted only when the document type declares it, and a document needs exactly one root
    // element with no text beside it.
    const WfCase cases[] = {
        {"<a/>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>", true},
        {"<?xml version=\"1.0\"?>\n<!-- c --><a b=\"1\" c='2'>t&amp;&#x41;&#66;<![CDATA[<x>]]><?pi d?></a>\n", true},
        {"<a><b:c/></a>", true},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a>&foo;</a>", false},
        {"<!DOCTYPE a [<!ENTITY foo \"x\">]><a>&foo;</a>", true},
        {"<a>]]></a>", false},
        {"<a><!-- a -- b --></a>", false},
        {"<a><!-- a- --></a>", true},
        {"<a/><b/>", false},
        {"<a/>x", false},
        {" <?xml version=\"1.0\"?><a/>", false},
        {"<a>&#0;</a>", false},
        {"<a>&#xD800;</a>", false},
        {"<a>&#x10FFFF;</a>", true},
        {"<a b=\"<\"/>", false},
        {"<a b=x/>", false},
        {"<a\nb=\"1\"c=\"2\"/>", false},
        {"<?pi?><a/>", true},
        {"<a></a >", true},
        {"<a></a b>", false},
        {"<A></a>", false},
        {"<a>", false},
        {"<doc><?xml version=\"1.0\"?></doc>", false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false},
        {"<?xml?><a/>", false},
        {"<?xml version=\"2.0\"?><a/>", false},
        {"<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", false},
        {"<?XML version=\"1.0\"?><a/>", false},
        {"<a><?xml-stylesheet href=\"x\"?></a>", true},
        {"<1a/>", false},
        {"<a 1b=\"x\"/>", false},
        {"<a b=\"&#x1;\"/>", false},
        {"<a>\x01</a>", false},
        {"<a>\xff</a>", false},
        {"<a>\xc3\xa9</a>", true},
        {"<\xc3\xa9/>", true},
        {"<a>&lt;&gt;&amp;&quot;&apos;</a>", true},
        {"<a b=\"&lt;\"/>", true},
        {"<a b=\"&foo;\"/>", false},
        {"<a b=\"a&b\"/>", false},
        {"<a>a & b</a>", false},
        {"<!DOCTYPE a><a/>", true},
        {"<a/><!DOCTYPE a>", false},
        {"<!DOCTYPE a><!DOCTYPE a><a/>", false},
        {"<!DOCTYPE a SYSTEM \"x.dtd\"><a/>", true},
        {"<![CDATA[x]]><a/>", false},
        {"<a><![CDATA[x]]></a>", true},
        {"<a/><!-- after -->", true},
        {"<a/>  \n", true},
        {"<a b = \"1\" />", true},
        {"<a b=\"1\"/ >", false},
        {"<a/ >", false},
        {"< a/>", false},
        {"<a><b></a></b>", false},
        {"<a>&#x;</a>", false},
        {"<a>&#12a;</a>", false},
        {"<a>text", false},
        {"", false},
        {"<a>\0</a>"sv, false},
    };
    for (const auto& c : cases) {
        auto r = xml_check_well_formed(c.text);
        // The error text is added only when there is one, so a wrongly refused input shows its
        // reason.
        EXPECT_EQ(r.has_value(), c.ok) << c.text << (r ? "" : " -> " + r.error().to_string());
    }
}

TEST(XmlWellFormed, NameClasses) {
    EXPECT_TRUE(xml_is_name("hp:p"));
    EXPECT_TRUE(xml_is_name("_a-b.c"));
    // Letters beyond ASCII count as name characters, but the bytes must be valid UTF-8: a lone FF
    // is refused below.
    EXPECT_TRUE(xml_is_name("가나"));
    EXPECT_FALSE(xml_is_name("-a"));
    EXPECT_FALSE(xml_is_name("a b"));
    EXPECT_FALSE(xml_is_name(""));
    EXPECT_FALSE(xml_is_name("\xff"));
}

}  // namespace
}  // namespace drel::platform
