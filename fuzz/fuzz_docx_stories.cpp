// The story reader on arbitrary bytes: the input, split at its first byte
// into a selector and the part, stands for the main part, a header, the
// footnotes or the comments of a fixed package whose other parts are small
// and valid. The document read must keep the model's invariants: run
// lengths add up, one object per placeholder, every block list closed by
// a paragraph, and comments and notes pointing at stories that exist.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx/package.h"
#include "docx/read/read_state.h"
#include "docx/xml_write.h"
#include "word/doc/document.h"

using namespace tressel;
using namespace tressel::docx;

// Aborting directly makes a broken rule end the fuzz run in every build, whereas assert would
// vanish under NDEBUG.
static void check(bool ok) {
    if (!ok) std::abort();
}

// Walks one block list and recurses into table cells. The whole document travels along because
// note references are looked up in its parts, not in the blocks at hand.
static void check_blocks(const doc::WordDocument& d, const doc::BlockList& blocks, size_t depth) {
    // Only a list at depth 0, the body or a part's own blocks, has to hold something; a cell's
    // list comes with depth 1 or more and may be empty.
    check(!blocks.empty() || depth > 0);
    for (const doc::BlockRef& b : blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            // Run lengths count bytes, as text.size() does: the letter a followed by one
            // placeholder needs runs adding up to 4.
            uint64_t len = 0;
            for (const doc::Run& r : p->runs) len += r.len;
            check(len == p->text.size());
            size_t placeholders = 0;
            // The placeholder is U+FFFC, three bytes in UTF-8, so the search resumes 3 bytes on
            // and counts neighbouring placeholders separately.
            for (size_t at = p->text.find("\xEF\xBF\xBC"); at != std::string::npos;
                 at = p->text.find("\xEF\xBF\xBC", at + 3))
                ++placeholders;
            check(placeholders == p->objects.size());
            for (const doc::InlineObject& o : p->objects)
                if (const auto* n = std::get_if<doc::obj::NoteRef>(&o.v)) check(d.parts.contains(n->id));
        } else {
            // A block that is neither paragraph nor table makes std::get throw, which ends the run
            // as a failed check does.
            for (const doc::Row& r : std::get<doc::Table>(b->v).rows)
                for (const doc::Cell& c : r.cells) check_blocks(d, c.blocks, depth + 1);
        }
    }
}

// Wraps the children in a root that declares the namespaces, so that prefixes such as w: and r:
// resolve in the fixed parts.
static void add(PartMap& parts, const std::string& name, std::string_view root, std::string_view children) {
    std::string xml = xml_declaration();
    write_xml_start_tag(xml, root, root_namespace_attrs());
    xml.append(children);
    write_xml_end_tag(xml, root);
    parts.insert(name, std::make_shared<const std::vector<uint8_t>>(xml.begin(), xml.end()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0] % 4;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    PartMap parts;
    // The ids 1 and rH must agree with the footnote and the relationship set up below, or the
    // fixed package would itself hold dangling references.
    add(parts, "word/document.xml", "w:document",
        "<w:body><w:p><w:r><w:t>a</w:t><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/></w:sectPr></w:body>");
    add(parts, "word/header1.xml", "w:hdr", "<w:p/>");
    add(parts, "word/footnotes.xml", "w:footnotes", "<w:footnote w:id=\"1\"><w:p/></w:footnote>");
    add(parts, "word/comments.xml", "w:comments", "<w:comment w:id=\"0\"><w:p/></w:comment>");
    static const char* const kNames[] = {"word/document.xml", "word/header1.xml", "word/footnotes.xml",
                                         "word/comments.xml"};
    // The input goes in as it is, without the wrapping of add, so it has to bring its own root and
    // namespaces. A first byte of 6 gives selector 2, the footnotes; an input of one byte gives an
    // empty part.
    parts.insert(kNames[selector], std::make_shared<const std::vector<uint8_t>>(input.begin(), input.end()));
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rH\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
        "Target=\"header1.xml\"/>"
        "<Relationship Id=\"rF\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes\" "
        "Target=\"footnotes.xml\"/>"
        "<Relationship Id=\"rC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
        "Target=\"comments.xml\"/></Relationships>";
    parts.insert("word/_rels/document.xml.rels", std::make_shared<const std::vector<uint8_t>>(rels.begin(), rels.end()));

    ReadReport report;
    // The state is built straight from the parts, with no ZIP container to get through. The
    // relationships are read here, so their part has to be inserted before this line.
    ReadState state{parts, {}, "word/document.xml", read_relationships(parts, "word/document.xml"), {}, report};
    doc::WordDocument d = doc::new_word_document();
    read_stories(state, d);

    // These checks run whatever the input was; malformed XML must still leave a document that
    // keeps the rules.
    check_blocks(d, d.body, 0);
    for (const auto& [id, part] : d.parts) check_blocks(d, part.blocks, 0);
    for (const auto& [id, c] : d.comments) check(d.parts.contains(c.story));
    return 0;
}
