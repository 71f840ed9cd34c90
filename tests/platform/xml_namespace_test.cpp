/*
 * Checks the namespace-aware reader by turning its events into short text traces and comparing
 * them with expected strings. The same inputs run under a lenient and a strict profile, so each
 * table row shows where the two differ and where they agree. Element names are resolved against
 * the reader's scope right after their event, while that element's own declarations are in force.
 * Further tests look at the list of bindings in the scope and at malformed references under the
 * lenient profile.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xml_reader.h"

namespace drel::platform {
namespace {

using K = XmlEventKind;

// Reads the whole input; for each element event "name=uri" (uri "-" when
// the element's namespace is not declared), errors as "!message".
std::vector<std::string> trace(std::string_view in, XmlNsProfile profile) {
    std::vector<std::string> out;
    XmlNsReader r(in, profile);
    // The bound keeps a reader that stops advancing from hanging the test. Such a trace ends early
    // or repeats its error, and the comparison with the expected text then fails.
    for (size_t guard = 0; guard < in.size() + 8; ++guard) {
        auto ev = r.next();
        if (!ev) {
            out.push_back("!" + ev.error().to_string());
            // An error does not end the reading: the next call goes on behind the fault, so a
            // trace can hold several errors and the events after them.
            continue;
        }
        if (ev->kind == K::Eof) break;
        if (ev->is_start_or_empty()) {
            // The lookup has to come before the next call to next(), which may open or close
            // scopes. An empty element sees its own declarations too: <a xmlns='u'/> gives a=u.
            auto uri = r.scope().resolve_element(ev->name);
            out.push_back(std::string(ev->name) + "=" + (uri ? std::string(*uri) : "-"));
        } else if (ev->kind == K::End) {
            // Only End events are traced here. Text, references and an accepted document type
            // leave no entry, so a lenient <!DOCTYPE a><a/> yields just a=-.
            out.push_back("/" + std::string(ev->name));
        }
    }
    return out;
}

// Entries are separated by one space, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

TEST(XmlNsReader, ProfilesOnTheSameBytes) {
    struct Case {
        const char* what;
        std::string in;
        std::string lenient;
        std::string strict;
    };
    // Each row holds the input, then the lenient and the strict trace. Offsets count from the
    // start of the input and point at the name or value at fault: in the first row <p:d/> begins
    // at byte 40, so its name is at 41. In the white space row a tab written as &#9; stays a tab,
    // while a literal tab and a CR LF pair each become one space.
    const std::vector<Case> cases = {
        {"scopes nest and close", "<a xmlns='u'><p:b xmlns:p='v'><c/></p:b><p:d/></a>",
         "a=u p:b=v c=u /p:b p:d=- /a", "a=u p:b=v c=u /p:b !undeclared namespace prefix p on element p:d at byte 41 /a"},
        {"empty default undeclares", "<a xmlns='u'><b xmlns=''><c/></b></a>", "a=u b=- c=- /b /a", "a=u b=- c=- /b /a"},
        {"empty prefix URI", "<a xmlns:p='u'><p:b xmlns:p=''/></a>", "a=- p:b=- /a",
         "a=- !xmlns:p declares an empty namespace name at byte 20 /a"},
        {"references in a URI", "<a xmlns='u&amp;v&#x41;'/>", "a=u&vA", "a=u&vA"},
        {"white space in a URI", "<a xmlns='u&#9;v\tw\r\nx'/>", "a=u\tv w x", "a=u\tv w x"},
        {"element names are qualified names", "<a><p:b:c/><:d/><e:/><1/></a>",
         "a=- !invalid element name p:b:c at byte 4 !invalid element name :d at byte 12 "
         "!invalid element name e: at byte 17 !invalid element name 1 at byte 22 /a",
         "a=- !invalid element name p:b:c at byte 4 !invalid element name :d at byte 12 "
         "!invalid element name e: at byte 17 !invalid element name 1 at byte 22 /a"},
        {"end tags", "<a><b></a>", "a=- b=- /a", "a=- b=- !mismatched end tag: expected </b>, found </a> at byte 6"},
        {"duplicate attribute", "<a x='1' x='2'/>", "a=-", "!duplicate attribute x at byte 9"},
        {"undeclared attribute prefix", "<a q:x='1'/>", "a=-", "!undeclared namespace prefix q on attribute q:x at byte 3"},
        {"bad attribute reference", "<a x='&nope;'/>", "a=-", "!unknown entity &nope; at byte 6"},
        {"document type", "<!DOCTYPE a><a/>", "a=-", "!document type declaration not allowed at byte 0 a=-"},
        {"xml prefix is predefined", "<xml:a/>", "xml:a=http://www.w3.org/XML/1998/namespace",
         "xml:a=http://www.w3.org/XML/1998/namespace"},
        {"namespace names hold XML characters", "<a xmlns='u&#1;'/>",
         "!xmlns declares a namespace name with a character XML does not allow at byte 10",
         "!xmlns declares a namespace name with a character XML does not allow at byte 10"},
        {"declared prefixes are names", "<a xmlns:p:q='u'/>", "!xmlns:p:q declares a prefix that is not a name at byte 3",
         "!xmlns:p:q declares a prefix that is not a name at byte 3"},
        {"xmlns prefix cannot be declared", "<a xmlns:xmlns='u'/>", "!the prefix xmlns cannot be declared at byte 3",
         "!the prefix xmlns cannot be declared at byte 3"},
        {"bad reference in a declaration", "<a xmlns:p='&bad;'/>",
         "!namespace declaration xmlns:p: unknown entity &bad; at byte 12",
         "!namespace declaration xmlns:p: unknown entity &bad; at byte 12"},
    };
    // A start tag that is refused gives its error in place of the event, so a row may have no
    // entry for that element.
    for (const auto& c : cases) {
        EXPECT_EQ(joined(trace(c.in, XmlNsProfile::Lenient)), c.lenient) << c.what;
        EXPECT_EQ(joined(trace(c.in, XmlNsProfile::Strict)), c.strict) << c.what;
    }
}

TEST(XmlNsReader, BindingsInDeclarationOrder) {
    // The input begins with a three-byte byte order mark. p is declared twice, to be hidden by the
    // inner element, and r is bound to an empty name.
    const std::string in = "\xEF\xBB\xBF<a xmlns:p='u1' xmlns='d' xmlns:q='u2'><b xmlns:p='u3' xmlns:r=''><c/></b></a>";
    XmlNsReader r(in, XmlNsProfile::Lenient);
    std::string seen;
    for (;;) {
        auto ev = r.next();
        ASSERT_TRUE(ev);
        if (ev->kind == K::Eof) break;
        if (ev->kind == K::Start && ev->name == "a") EXPECT_EQ(ev->begin, 3u);  // offsets count the BOM
        // Bindings are examined only at <c/>, the innermost element, where the scopes of a and b
        // are both open.
        if (ev->kind != K::Empty || ev->name != "c") continue;
        const auto& all = r.scope().bindings();
        for (size_t i = 0; i < all.size(); ++i) {
            // A hidden binding stays in the list, marked, when an inner element declares its
            // prefix again: p=u1 is followed later by p=u3.
            seen += std::string(all[i].prefix.empty() ? "(default)" : all[i].prefix) + "=" + std::string(all[i].uri) +
                    (r.scope().hidden(i) ? "(hidden)" : "") + " ";
        }
        // An empty URI withdraws the prefix, so r is listed among the bindings but resolves to
        // nothing.
        EXPECT_EQ(r.scope().resolve("r"), std::nullopt);
        EXPECT_EQ(r.scope().resolve("p"), "u3");
        EXPECT_EQ(r.scope().resolve(""), "d");
        // c declares nothing itself, so its own list is empty although outer bindings apply.
        EXPECT_TRUE(r.scope().innermost_declarations().empty());
    }
    // The predefined xml binding comes first. This comparison also fails if <c/> was never
    // reached, since seen would then be empty.
    EXPECT_EQ(seen, "xml=http://www.w3.org/XML/1998/namespace p=u1(hidden) (default)=d q=u2 p=u3 r= ");
}

TEST(XmlNsReader, LenientReferencesArriveForTheCallerToJudge) {
    // The three references are a bad number, a forbidden character and an unknown entity. Under
    // this profile each arrives as a Ref event, its name without & and ;.
    XmlNsReader r("<a>&#xZZ;&#0;&bogus;</a>", XmlNsProfile::Lenient);
    std::string refs;
    for (;;) {
        auto ev = r.next();
        ASSERT_TRUE(ev);
        if (ev->kind == K::Eof) break;
        if (ev->kind == K::Ref) refs += std::string(ev->name) + ",";
    }
    EXPECT_EQ(refs, "#xZZ,#0,bogus,");
    // The default reader keeps refusing malformed references.
    XmlReader plain("<a>&#xZZ;</a>");
    (void)plain.next();
    // The call before took <a>, so this one meets the reference.
    EXPECT_FALSE(plain.next());
}

}  // namespace
}  // namespace drel::platform
