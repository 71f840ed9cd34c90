/*
 * Decodes a base64 value that holds a zip package into a list of name and text pairs, lets that
 * list be edited, and encodes it again. unpack_gfxdata gives the list, one GfxBreak from
 * gfx_breaks changes it in place, and pack_gfxdata writes the result. The list is a vector, so it
 * keeps entry order and allows a name to occur twice, which one of the changes needs. Edits work
 * on plain text and not on parsed XML, so they find their place only by exact spelling.
 */
#pragma once
// VML graphic data taken apart and put back together, and the one-place
// changes that each make a valid value invalid; shared by the unit test (on a
// value it builds) and the corpus test (on real values).

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/base64.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"

namespace tressel::docx::testing {

using GfxParts = std::vector<std::pair<std::string, std::string>>;

// The DrawingML text box word processors write into the drawing part.
constexpr std::string_view kAllowedE2o =
    R"(<wp:e2oholder xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
    R"(<wp:effectOffset l="0" t="0" r="0" b="0"/>)"
    R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
    R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
    R"(<wps:wsp xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
    R"(<wps:cNvPr id="307" name="Text Box 2"/><wps:cNvSpPr txBox="1"><a:spLocks noChangeArrowheads="1"/></wps:cNvSpPr>)"
    R"(<wps:spPr bwMode="auto"><a:xfrm><a:off x="0" y="0"/><a:ext cx="2374265" cy="1403985"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/>)"
    R"(<a:ln w="9525"><a:noFill/><a:miter lim="800000"/><a:headEnd/><a:tailEnd/></a:ln></wps:spPr>)"
    R"(<wps:txbx/><wps:bodyPr rot="0" vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440")"
    R"( bIns="45720" anchor="t" anchorCtr="0"><a:spAutoFit/></wps:bodyPr></wps:wsp>)"
    R"(</a:graphicData></a:graphic></wp:e2oholder>)";

// The result is empty when the base64 or the zip cannot be opened. A single entry that cannot be
// read is left out while the others stay, so the list can be shorter than the archive.
inline GfxParts unpack_gfxdata(std::string_view value) {
    std::string compact;
    // Also takes out the CR LF pairs that pack_gfxdata puts between its lines.
    for (char c : value)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') compact += c;
    GfxParts parts;
    auto bytes = drel::base::base64_decode(compact);
    if (!bytes) return parts;
    // The archive works on the decoded bytes, so `bytes` has to stay in scope, unchanged, for as
    // long as `zip` is read.
    auto zip = drel::platform::ZipArchive::open_borrowed(*bytes);
    if (!zip) return parts;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        auto text = zip->read_string(i);
        if (text) parts.emplace_back(zip->entry_name(i), std::move(*text));
    }
    return parts;
}

// Base64 broken into lines of 76 characters, as word processors write it.
inline std::string pack_gfxdata(const GfxParts& parts) {
    drel::platform::ZipWriter w(6);
    for (const auto& [name, text] : parts) w.add(name, text);
    const auto bytes = *w.finish();
    const std::string flat = drel::base::base64_encode(bytes);
    std::string out;
    // The line break goes before each line except the first, so none trails the value: 100
    // characters become 76, a CR LF and 24, since substr stops at the end of the string.
    for (size_t i = 0; i < flat.size(); i += 76) {
        if (i) out += "\r\n";
        out += flat.substr(i, 76);
    }
    return out;
}

// The pointer leads into the list itself, so edits through it change the package. Adding or
// removing entries can leave it dangling. Names are compared with case, and the first of two equal
// names wins.
inline std::string* gfx_part(GfxParts& parts, std::string_view name) {
    for (auto& [n, text] : parts)
        if (n == name) return &text;
    return nullptr;
}

// Replaces the first `from` in the named part; false when there is none.
inline bool gfx_edit(GfxParts& parts, std::string_view name, std::string_view from, std::string_view to) {
    // A false result leaves the part untouched. The result is true whenever `from` was found, even
    // if `to` is the same text.
    std::string* text = gfx_part(parts, name);
    if (!text) return false;
    const size_t at = text->find(from);
    if (at == std::string::npos) return false;
    text->replace(at, from.size(), to);
    return true;
}

// Inserts text right after the start tag of the root element.
inline bool gfx_insert_in_root(GfxParts& parts, std::string_view name, std::string_view text) {
    std::string* part = gfx_part(parts, name);
    if (!part) return false;
    // Steps over the XML declaration and other processing instructions in the prolog, so that the
    // first remaining '<' opens the root element.
    size_t at = part->find('<');
    while (at != std::string::npos && (part->compare(at, 2, "<?") == 0)) at = part->find('<', at + 1);
    if (at == std::string::npos) return false;
    const size_t close = part->find('>', at);
    // A root written as <x/> has no inside to insert into, so it counts as a missing place.
    if (close == std::string::npos || (*part)[close - 1] == '/') return false;
    part->insert(close + 1, text);
    return true;
}

inline std::string repeated(std::string_view unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// nested(2) gives two start tags followed by two end tags. The prefix `a` must be declared by
// whatever surrounds the result.
inline std::string nested(size_t depth) {
    std::string out;
    for (size_t i = 0; i < depth; ++i) out += "<a:ext>";
    for (size_t i = 0; i < depth; ++i) out += "</a:ext>";
    return out;
}

// `n` namespace declarations, each a valid extra attribute.
inline std::string declarations(size_t n) {
    std::string out;
    // The number keeps the names distinct, as XML forbids the same attribute twice on an element.
    // Each declaration brings its own leading space, so the result can directly follow an element
    // name.
    for (size_t i = 0; i < n; ++i) out += " xmlns:n" + std::to_string(i) + "=\"urn:n\"";
    return out;
}

// A namespace declaration whose value is `bytes` long.
inline std::string long_declaration(size_t bytes) { return "xmlns:z=\"urn:" + std::string(bytes - 4, 'z') + "\""; }

constexpr std::string_view kCt = "[Content_Types].xml";
constexpr std::string_view kRels = "_rels/.rels";
constexpr std::string_view kE2o = "drs/e2oDoc.xml";
constexpr std::string_view kDownRev = "drs/downrev.xml";

// A change that makes a valid package invalid; `apply` is false when the
// package lacks the place to change.
struct GfxBreak {
    // A view that owns nothing, so it must point at text that outlives the entry, as the string
    // literals below do.
    std::string_view what;
    std::function<bool(GfxParts&)> apply;
};

// Each change expects a fresh copy of a valid package. Those made of several edits stop at the
// first that fails and keep the earlier ones, so after a false result the parts may be half
// changed and should be thrown away.
inline std::vector<GfxBreak> gfx_breaks() {
    using P = GfxParts;
    return {
        {"a fifth entry", [](P& p) { p.emplace_back("drs/extra.xml", "<x/>"); return true; }},
        {"e2oDoc twice", [](P& p) {
             // Renaming the downrev entry keeps the number of entries the same, so the repeated
             // name is tested apart from the count.
             for (auto& [n, t] : p)
                 if (n == kDownRev) { n = kE2o; return true; }
             return false;
         }},
        {"an entry name in another case", [](P& p) {
             for (auto& [n, t] : p)
                 if (n == kE2o) { n = "DRS/e2oDoc.xml"; return true; }
             return false;
         }},
        {"Override before Default", [](P& p) {
             std::string* t = gfx_part(p, kCt);
             if (!t) return false;
             // Swaps two neighbouring blocks: the text from the first Default up to the first
             // Override, and the text from there to the end tag. This needs the Default elements
             // to come first in the input.
             const size_t d = t->find("<Default"), o = t->find("<Override"), end = t->find("</Types>");
             if (d == std::string::npos || o == std::string::npos || end == std::string::npos) return false;
             *t = t->substr(0, d) + t->substr(o, end - o) + t->substr(d, o - d) + t->substr(end);
             return true;
         }},
        {"xml declared before rels", [](P& p) {
             // Swaps the two extensions by way of a placeholder. Without it, changing rels to xml
             // would leave two equal values, and the next edit would turn the first one straight
             // back. The order goes from rels, xml to @@, xml, then @@, rels, then xml, rels.
             return gfx_edit(p, kCt, "Extension=\"rels\"", "Extension=\"@@\"") &&
                    gfx_edit(p, kCt, "Extension=\"xml\"", "Extension=\"rels\"") &&
                    gfx_edit(p, kCt, "Extension=\"@@\"", "Extension=\"xml\"");
         }},
        {"a content type changed", [](P& p) { return gfx_edit(p, kCt, "application/xml", "text/xml"); }},
        {"an attribute on Types", [](P& p) { return gfx_edit(p, kCt, "<Types ", "<Types a=\"1\" "); }},
        {"a comment", [](P& p) { return gfx_insert_in_root(p, kDownRev, "<!-- note -->"); }},
        {"a document type declaration", [](P& p) {
             // Put in by replacing the beginning of the root's start tag, because a document type
             // declaration belongs before the root and gfx_insert_in_root only reaches inside it.
             return gfx_edit(p, kDownRev, "<a:downRevStg", "<!DOCTYPE a:downRevStg><a:downRevStg");
         }},
        {"an XML declaration inside the root", [](P& p) {
             return gfx_insert_in_root(p, kDownRev, "<?xml version=\"1.0\"?>");
         }},
        {"a processing instruction", [](P& p) { return gfx_insert_in_root(p, kRels, "<?pi x?>"); }},
        {"text that is not blank", [](P& p) { return gfx_insert_in_root(p, kRels, "x"); }},
        {"a character reference in text", [](P& p) { return gfx_insert_in_root(p, kRels, "&#32;"); }},
        {"65 elements", [](P& p) {
             // The 64 inserted elements and the root make 65 before any existing child is counted.
             return gfx_insert_in_root(p, kE2o, repeated("<wp:effectOffset l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>", 64));
         }},
        {"13 levels", [](P& p) {
             // The root is level 1, a:graphic level 2 and the 11 nested elements levels 3 to 13.
             // The wrapper declares the prefix `a`, so the nested names are not undeclared as
             // well.
             return gfx_insert_in_root(p, kE2o,
                                       "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
                                           nested(11) + "</a:graphic>");
         }},
        {"33 attributes", [](P& p) { return gfx_edit(p, kRels, "<Relationships ", "<Relationships" + declarations(32) + " "); }},
        {"an attribute value of 513 bytes", [](P& p) {
             // The value is "urn:" with 509 letters after it, 513 bytes without the quotes. The
             // space at the end keeps it apart from the attribute that follows.
             return gfx_edit(p, kDownRev, "<a:downRevStg ", "<a:downRevStg " + long_declaration(513) + " ");
         }},
        {"an undeclared element prefix", [](P& p) { return gfx_insert_in_root(p, kRels, "<q:x/>"); }},
        {"an unprefixed element without default namespace", [](P& p) {
             // Relies on the downrev root declaring no default namespace, since that would give
             // the element one.
             return gfx_insert_in_root(p, kDownRev, "<plain/>");
         }},
        {"an undeclared attribute prefix", [](P& p) { return gfx_edit(p, kDownRev, "ver=\"1\"", "ver=\"1\" q:z=\"1\""); }},
        {"TargetMode on a relationship", [](P& p) {
             // Internal is what a relationship means without the attribute, so the target stays
             // the same and only the attribute's presence differs.
             return gfx_edit(p, kRels, "Target=\"drs/e2oDoc.xml\"", "Target=\"drs/e2oDoc.xml\" TargetMode=\"Internal\"");
         }},
        {"a relationship target changed", [](P& p) {
             // Only the case of one letter changes, so a comparison that ignores case would miss
             // it.
             return gfx_edit(p, kRels, "Target=\"drs/downrev.xml\"", "Target=\"drs/downRev.xml\"");
         }},
        {"an empty relationship id", [](P& p) {
             std::string* t = gfx_part(p, kRels);
             if (!t) return false;
             const size_t at = t->find("Id=\"");
             // Passes npos on instead of searching from at + 4, which would wrap round to 3 and
             // could find an unrelated quote. The 4 is the length of Id=" and leads to the first
             // character of the value.
             const size_t end = at == std::string::npos ? at : t->find('"', at + 4);
             if (end == std::string::npos) return false;
             t->replace(at + 4, end - at - 4, "");
             return true;
         }},
        {"a relationship id of 65 bytes", [](P& p) {
             std::string* t = gfx_part(p, kRels);
             if (!t) return false;
             const size_t at = t->find("Id=\"");
             const size_t end = at == std::string::npos ? at : t->find('"', at + 4);
             if (end == std::string::npos) return false;
             // Replaces the value between the quotes and leaves the quotes, so the XML stays well
             // formed.
             t->replace(at + 4, end - at - 4, std::string(65, 'r'));
             return true;
         }},
        {"ver 2", [](P& p) { return gfx_edit(p, kDownRev, "ver=\"1\"", "ver=\"2\""); }},
        {"a text checksum", [](P& p) { return gfx_edit(p, kDownRev, "textCheckSum=\"\"", "textCheckSum=\"AA==\""); }},
        {"a shape checksum of 23 characters", [](P& p) {
             // The first edit puts back the same text and only checks that the attribute is there.
             // The second shortens the first "==" in the part by one character.
             return gfx_edit(p, kDownRev, "shapeCheckSum=\"", "shapeCheckSum=\"") &&
                    gfx_edit(p, kDownRev, "==", "=");
         }},
        {"a bound of 1.5", [](P& p) { return gfx_edit(p, kDownRev, "l=\"", "l=\"1.5") && true; }},
        {"a fifth bound attribute", [](P& p) { return gfx_edit(p, kDownRev, "<a:bounds ", "<a:bounds x=\"0\" "); }},
        {"a part of 16,385 bytes", [](P& p) { return gfx_insert_in_root(p, kE2o, std::string(16'385, ' ')); }},
        {"parts of 32,769 bytes together", [](P& p) {
             std::string* e = gfx_part(p, kE2o);
             std::string* c = gfx_part(p, kCt);
             std::string* r = gfx_part(p, kRels);
             std::string* d = gfx_part(p, kDownRev);
             if (!e || !c || !r || !d) return false;
             // The drawing part grows to 16,384 bytes and the other three together to 16,385,
             // which makes 32,769 while no single part passes 16,384. The sizes are unsigned, so
             // the parts must start out below these sums.
             const size_t ct_size = 16'385 - r->size() - d->size();
             return gfx_insert_in_root(p, kE2o, std::string(16'384 - e->size(), ' ')) &&
                    gfx_insert_in_root(p, kCt, std::string(ct_size - c->size(), ' '));
         }},
        {"a root named otherwise", [](P& p) {
             // The first edit renames the start tag. The only lower-case name followed directly by
             // '>' is then the end tag, so the second edit keeps the pair matching.
             return gfx_edit(p, kE2o, "e2oholder", "e2oHolder") && gfx_edit(p, kE2o, "e2oholder>", "e2oHolder>");
         }},
    };
}

}  // namespace tressel::docx::testing
