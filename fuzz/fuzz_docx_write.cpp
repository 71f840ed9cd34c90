// The DOCX writer on word documents built from arbitrary bytes: paragraphs
// whose runs, objects and properties need not keep the model's invariants
// (text that is not UTF-8, runs past the text, enumeration codes past their
// tables, lengths that are not finite, kept markup that is not XML, content
// controls and fields without partner, tables nested past the writer's
// bound; tracked changes, comments and glossary entries of any kind). Every write succeeds, every part is well-formed, namespace-correct
// XML, every reference to a note names a note the notes part holds, and two
// writes of the same document give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "docx/write/docx_writer.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"
#include "word/doc/paragraph.h"

using namespace tressel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Turns the fuzz bytes into values and never fails: past the end, byte gives 0 and text gives an
// empty string. The position is shared state, so the builders take the object by reference; a copy
// would hand out the same bytes twice.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t u32() { return byte() | (uint32_t{byte()} << 8) | (uint32_t{byte()} << 16) | (uint32_t{byte()} << 24); }
    // Half of the remainders give NaN, infinity or a huge negative number; 3, 4 and 5 give steps
    // of 1/256, so a raw value of 384 becomes 1.5. Once the input is used up the selector is 0,
    // and the result is NaN.
    float real() {
        switch (byte() % 6) {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return std::numeric_limits<float>::infinity();
            case 2: return -1e30f;
            default: return static_cast<float>(static_cast<int32_t>(u32())) / 256.0f;
        }
    }
    // A length byte comes first, reduced to at most max and then cut to the bytes left. With max 8
    // a length byte of 20 asks for 20 % 9 = 2 bytes. The bytes are taken raw, so the text need not
    // be UTF-8.
    std::string text(size_t max) {
        const size_t wanted = byte() % (max + 1);
        const size_t n = std::min<size_t>(wanted, size_ - std::min(pos_, size_));
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    // The byte is not reduced to the enumeration's range, so the writer also meets values that no
    // enumerator has.
    template <class E>
    E code() {
        return static_cast<E>(byte());
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// One mask byte decides which properties are set, and those left out keep their defaults.
doc::CharProps char_props(Input& in) {
    doc::CharProps c;
    const uint8_t mask = in.byte();
    if (mask & 1) c.size = in.real();
    if (mask & 2) c.bold = (in.byte() & 1) != 0;
    if (mask & 4) c.highlight = in.code<doc::Highlight>();
    if (mask & 8) c.underline = in.code<doc::UnderlineStyle>();
    if (mask & 16) c.border = doc::Border{in.code<doc::BorderStyle>(), in.real(), false, std::nullopt, in.real()};
    if (mask & 32) c.link = in.text(8);
    // Revision indexes run from 0 to 7 while the document gets at most 4 revisions, so 4 to 7
    // always point past the list.
    if (mask & 64) c.del = in.byte() % 8;
    // Eight bits are all in use, so this shares bit 1 with the size: mask 0x41 sets size, del and
    // ins, while 0x40 sets del alone.
    if (mask & 64 && mask & 1) c.ins = in.byte() % 8;
    if (mask & 128) c.sym_font = in.text(4);
    return c;
}

// Makes one inline object. Starts and ends are drawn independently, so fields, controls and
// comment ranges may lack a partner. Braced initialisers are evaluated left to right, which keeps
// the order of the bytes fixed.
doc::InlineObject object(Input& in, uint32_t story_count) {
    switch (in.byte() % 12) {
        case 0: return {doc::obj::Field{in.text(12), in.text(12), (in.byte() & 1) != 0, false, false, in.text(16)}};
        case 1: return {doc::obj::FieldStart{in.text(8)}};
        case 2: return {doc::obj::FieldEnd{}};
        case 3: {
            doc::ContentControl c;
            c.rpr_xml = in.text(16);
            c.extra = {in.text(16)};
            c.block = (in.byte() & 1) != 0;
            return {doc::obj::ControlStart{c}};
        }
        case 4: return {doc::obj::ControlEnd{}};
        // There are two more candidate ids than added stories, so at least two of them name none
        // of those: with one story the ids are 0, 1 and 2.
        case 5: return {doc::obj::NoteRef{in.code<doc::NoteKind>(), in.byte() % (story_count + 2), in.text(3)}};
        case 6: return {doc::obj::BookmarkStart{in.text(6)}};
        case 7: return {doc::obj::CommentStart{in.byte() % (story_count + 2)}};
        case 8: return {doc::obj::CommentEnd{in.byte() % (story_count + 2)}};
        case 9: return {doc::obj::Opaque{"docx", in.text(24), in.text(6)}};
        case 10: return {doc::obj::PositionalTab{in.code<doc::PtabAlign>(), in.code<doc::PtabRelativeTo>(), in.code<doc::TabLeader>()}};
        default: return {doc::obj::Ruby{in.text(4), in.text(4), in.code<doc::RubyAlign>(), in.real(), in.real(), in.real()}};
    }
}

// Builds up to 4 blocks, calling itself for table cells. Used-up input ends the loop and makes any
// further list empty, so recursion stops with the input as well as at the depth bound.
doc::BlockList blocks(Input& in, uint32_t depth, uint32_t story_count) {
    doc::BlockList out;
    const uint8_t n = in.byte() % 5;
    for (uint8_t i = 0; i < n && !in.empty(); ++i) {
        // The byte is read before the depth is tested, so it is consumed at any depth; from depth
        // 40 on it can only lead to a paragraph.
        if (in.byte() % 4 == 0 && depth < 40) {
            doc::Table t;
            doc::Row r;
            doc::Cell c;
            c.props.span = in.byte();
            c.props.text_direction = in.code<doc::TextDirection>();
            c.blocks = blocks(in, depth + 1, story_count);
            r.cells = {c};
            r.props.height = in.real();
            r.props.height_rule = in.code<doc::HeightRule>();
            t.rows = {r};
            t.grid = {in.real()};
            out.push_back(doc::make_block(std::move(t)));
            continue;
        }
        doc::Paragraph p = doc::new_paragraph();
        p.text = in.text(40);
        const uint8_t runs = in.byte() % 4;
        // Run lengths are plain bytes with no tie to the text: a run may claim 200 bytes of a text
        // of 5.
        for (uint8_t k = 0; k < runs; ++k) p.runs.push_back({in.byte(), char_props(in)});
        const uint8_t objects = in.byte() % 4;
        for (uint8_t k = 0; k < objects; ++k) {
            // Each object gets its placeholder at the end of the text, after the runs were chosen,
            // so no run length is adjusted for these 3 bytes.
            p.text += "\xEF\xBF\xBC";
            p.objects.push_back(object(in, story_count));
        }
        p.props.align = in.code<doc::Justification>();
        p.props.indent_left = in.real();
        if (in.byte() & 1) p.props.drop_cap = in.byte();
        p.mark = char_props(in);
        out.push_back(doc::make_block(std::move(p)));
    }
    return out;
}

// Two passes: the general check, then a strict namespace reader pulled to the end, since a prefix
// without a declaration is an error only to the second. Depth 0 at the end means that no element
// is left open.
bool well_formed(std::string_view text) {
    if (!drel::platform::xml_check_well_formed(text)) return false;
    drel::platform::XmlNsReader reader(text, drel::platform::XmlNsProfile::Strict);
    for (;;) {
        auto ev = reader.next();
        if (!ev) return false;
        if (ev->kind == drel::platform::XmlEventKind::Eof) return reader.depth() == 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    doc::WordDocument d = doc::new_word_document();
    // The count is drawn before any content because every block list needs it for its ids; an
    // early story can thus refer to a later one.
    const uint32_t stories = in.byte() % 4;
    for (uint32_t i = 0; i < stories; ++i)
        doc::add_story_part(d, static_cast<doc::StoryKind>(in.byte() % 5), blocks(in, 0, stories));
    // Tracked changes of every kind, moves among them; indexes past the list stay unknown.
    for (uint32_t i = in.byte() % 5; i > 0; --i) {
        doc::Revision r{in.text(6), in.text(6), std::nullopt, static_cast<doc::RevisionKind>(in.byte() % 3)};
        if (in.byte() & 1) r.move_name = in.text(4);
        d.revisions.push_back(std::move(r));
    }
    // Comments over any story, with kept durable ids, dates and replies.
    for (uint32_t i = in.byte() % 3; i > 0; --i) {
        doc::WordComment c;
        c.story = in.byte() % (stories + 2);
        c.author = in.text(6);
        c.date = in.text(6);
        if (in.byte() & 1) c.durable_id = in.text(9);
        // The parent is not matched against the keys in use, so a reply may point at a missing
        // comment.
        if (in.byte() & 1) c.parent = in.byte() % 4;
        c.done = (in.byte() & 1) != 0;
        // Keys may repeat, in which case the later comment replaces the earlier one.
        d.comments[in.byte() % (stories + 2)] = std::move(c);
    }
    if (in.byte() & 1) {
        doc::BuildingBlock b;
        b.name = in.text(6);
        b.category = in.text(4);
        b.types = {in.text(8)};
        b.blocks = blocks(in, 0, stories);
        d.glossary.push_back(std::move(b));
    }
    d.body = blocks(in, 0, stories);
    d.final_section.headers.default_ = in.byte() % (stories + 2);
    docx::WriteReport report;
    // Parts are built without packing them, so that names and XML can be checked directly.
    const auto parts = docx::build_docx_parts(d, docx::DocxPackageKind::Document, report);
    check(parts.has_value());
    for (const auto& w : report.warnings()) check(w.starts_with("docx: "));
    // All parts are joined so that the search below finds a note reference in whichever part holds
    // it.
    std::string all;
    for (const auto& p : *parts) {
        if (p.name.ends_with(".xml") || p.name.ends_with(".rels")) check(well_formed(p.bytes));
        all += p.bytes;
    }
    // Every note reference names a note of its part.
    for (const auto& [ref, note, part] : {std::tuple<std::string_view, std::string_view, std::string_view>{
                                              "<w:footnoteReference ", "<w:footnote w:id=\"", "word/footnotes.xml"},
                                          {"<w:endnoteReference ", "<w:endnote w:id=\"", "word/endnotes.xml"}}) {
        // Stays empty if the package has no such notes part; any reference to it then fails the
        // check.
        std::string_view notes;
        for (const auto& p : *parts)
            if (p.name == part) notes = p.bytes;
        for (size_t at = all.find(ref); at != std::string::npos; at = all.find(ref, at + 1)) {
            // The 6 skips the attribute name, the equals sign and the opening quote, leaving the
            // position at the id itself.
            const size_t id_at = all.find("w:id=\"", at) + 6;
            const std::string id = all.substr(id_at, all.find('"', id_at) - id_at);
            // The closing quote keeps id 1 from matching a note 12. The bracket after it also
            // requires the id to be the last attribute of the note's start tag.
            check(notes.find(std::string(note) + id + "\">") != std::string_view::npos);
        }
    }
    // Equal bytes from two writes rule out output that depends on the clock or on chance.
    const auto a = docx::write_docx(d);
    const auto b = docx::write_docx(d);
    check(a && b && *a == *b);
    return 0;
}
