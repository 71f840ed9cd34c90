// BodyText against the real documents: the paragraph text agrees with each
// file's own preview text, and the controls the reader builds agree, kind by
// kind, with a plain count of the CTRL_HEADER records in the section streams.
#include <fmt/format.h>

#include <iostream>
#include <map>
#include <string>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "corpus/corpus.h"
#include "model/model.h"
#include "model/walk.h"
#include "parser/body_text.h"
#include "parser/cfb_reader.h"
#include "parser/record.h"

namespace drel::testing {
namespace {

using parser::HwpRecord;

// The outcome of load. When skip or error is set the other fields may be empty or partly filled,
// so callers test those two first. On success streams[i] holds the bytes that sections[i] was
// parsed from.
struct LoadedFile {
    std::string skip;  // why the file is not checked (encrypted, distribution)
    std::string error;
    std::vector<std::vector<uint8_t>> streams;  // decompressed sections
    std::vector<model::Section> sections;
    std::optional<std::string> preview;
};

// Opens the container, reads the flags from the file header, then reads and parses each section in
// order. The first failure ends the work with a message naming the section.
LoadedFile load(const std::filesystem::path& path) {
    LoadedFile f;
    const auto bytes = read_file(path);
    auto cfb = parser::open_cfb(bytes);
    if (!cfb) {
        f.error = "container: " + model::to_string(cfb.error());
        return f;
    }
    auto header = cfb->read("/FileHeader");
    // The flags are four bytes at offset 36, so a header shorter than 40 bytes cannot be read.
    if (!header || header->size() < 40) {
        f.error = "no file header";
        return f;
    }
    const uint32_t props = base::ByteCursor::peek<uint32_t>(*header, 36);
    // Bit 1 marks encryption and bit 2 a distribution document. With both set, as in the value 6,
    // the second reason replaces the first; either one ends the load before a section is read.
    if (props & 2) f.skip = "encrypted";
    if (props & 4) f.skip = "distribution document";
    if (!f.skip.empty()) return f;
    const bool compressed = props & 1;
    const uint32_t count = parser::count_section_streams(*cfb);
    for (uint32_t i = 0; i < count; ++i) {
        auto s = parser::read_section_stream(*cfb, i, compressed, parser::kMaxStreamSize);
        if (!s) {
            f.error = fmt::format("section {}: {}", i, model::to_string(s.error()));
            return f;
        }
        auto section = parser::parse_section(*s);
        if (!section) {
            f.error = fmt::format("section {}: {}", i, model::to_string(section.error()));
            return f;
        }
        // The bytes are moved after parse_section has read them; moving them earlier would hand
        // the parser an empty vector.
        f.streams.push_back(std::move(*s));
        f.sections.push_back(std::move(*section));
    }
    // A missing preview is no error: the field stays empty and the preview test passes over the
    // file.
    if (auto prv = cfb->read("/PrvText")) f.preview = base::utf16le_to_utf8_lossy(*prv);
    return f;
}

// ---- preview text -----------------------------------------------------------------

// The preview shows each paragraph's text with the text of its tables' cells
// in angle brackets at the table's place. Both sides are compared without
// white space and without the brackets.
void append_normalised(std::u32string& out, std::string_view utf8) {
    // Works on code points, so the no-break, figure and ideographic spaces (0xA0, 0x2007, 0x3000)
    // are dropped as single characters. Angle brackets typed in the document vanish too, which is
    // harmless because both sides go through this function.
    for (char32_t c : base::utf8_to_utf32(utf8)) {
        if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0xA0 || c == 0x2007 || c == 0x3000) continue;
        if (c == U'<' || c == U'>') continue;
        out.push_back(c);
    }
}

// Declared ahead because the functions call each other: a paragraph leads to table cells and text
// boxes, which hold paragraphs again.
void preview_text(const std::vector<model::HwpParagraph>& paragraphs, std::u32string& out, size_t limit);

// Descends through groups to the text boxes inside them. Captions are not added, nor is a shape
// without a text box.
void preview_shape(const model::ShapeObject& s, std::u32string& out, size_t limit) {
    if (const auto* g = s.get_if<model::GroupShape>()) {
        for (const auto& child : g->children) preview_shape(child, out, limit);
    } else if (const auto* d = s.drawing()) {
        if (d->text_box) preview_text(d->text_box->paragraphs, out, limit);
    }
}

// Interleaves characters and control contents in reading order. positions must hold an entry for
// each control and must not decrease, since next moves on solely when its position equals x.
void preview_paragraph(const model::HwpParagraph& p, std::u32string& out, size_t limit) {
    const auto positions = p.control_char_positions();
    const auto chars = base::utf8_to_utf32(p.text);
    size_t next = 0;
    // x runs one past the last character so that controls at the end are reached. For "ab" with a
    // table at position 1, the output is a, the cells' text, then b.
    for (size_t x = 0; x <= chars.size() && out.size() < limit; ++x) {
        for (; next < p.controls.size() && positions[next] == x; ++next)
            if (const auto* t = p.controls[next].table())
                for (const auto& cell : t->cells) preview_text(cell.paragraphs, out, limit);
            else if (const auto* s = p.controls[next].shape())
                preview_shape(*s, out, limit);
        // One character at a time goes through the same normalising as the preview, which keeps
        // the two sides comparable.
        if (x < chars.size()) append_normalised(out, base::utf32_to_utf8(std::u32string(1, chars[x])));
    }
}

void preview_text(const std::vector<model::HwpParagraph>& paragraphs, std::u32string& out, size_t limit) {
    for (const auto& p : paragraphs) {
        // The limit saves walking a long document for a short preview. It is tested between steps,
        // so out may end up somewhat longer than limit.
        if (out.size() >= limit) return;
        preview_paragraph(p, out, limit);
    }
}

// Compares the start of each body with the file's preview. Single mismatches are printed and
// tolerated up to a share of the files, while a file that fails to load is a failure at once.
TEST(BodyTextCorpus, TextStartsWithPreview) {
    DREL_REQUIRE_CORPUS();
    size_t compared = 0, matched = 0;
    std::vector<std::string> mismatches;
    for (const auto& path : corpus_files("hwp5")) {
        const std::string name = path.filename().string();
        LoadedFile f = load(path);
        if (!f.skip.empty()) {
            std::cout << "[ preview ] " << name << ": skipped (" << f.skip << ")\n";
            continue;
        }
        if (!f.error.empty()) {
            ADD_FAILURE() << name << ": " << f.error;
            continue;
        }
        if (!f.preview) {
            std::cout << "[ preview ] " << name << ": no preview stream\n";
            continue;
        }
        std::u32string want;
        append_normalised(want, *f.preview);
        std::u32string got;
        // The sections append to one string, so a preview may run across a section boundary. One
        // character beyond its length is enough for the prefix test.
        for (const auto& s : f.sections) preview_text(s.paragraphs, got, want.size() + 1);
        ++compared;
        // A body shorter than the preview yields a shorter substring and counts as a mismatch.
        const bool ok = got.substr(0, want.size()) == want;
        if (ok) ++matched;
        else mismatches.push_back(name);
        std::cout << "[ preview ] " << name << ": " << (ok ? "match" : "MISMATCH") << "\n";
        if (!ok) {
            size_t d = 0;
            while (d < want.size() && d < got.size() && want[d] == got[d]) ++d;
            // Shows 60 characters starting 20 before the first difference; with a difference at 5
            // it starts at 0, as d - 20 would wrap around in an unsigned type.
            std::cout << "    preview: " << base::utf32_to_utf8(want.substr(d > 20 ? d - 20 : 0, 60)) << "\n"
                      << "    body   : " << base::utf32_to_utf8(got.substr(d > 20 ? d - 20 : 0, 60)) << "\n";
        }
    }
    // Also keeps the percentage below from dividing by zero.
    ASSERT_GT(compared, 0u);
    std::cout << fmt::format("[ preview ] {} of {} files match ({:.1f}%)\n", matched, compared,
                             100.0 * double(matched) / double(compared));
    // Whole numbers avoid rounding at the threshold: 9 of 10 gives 90 >= 90 and passes, 17 of 19
    // gives 170 against 171 and fails.
    EXPECT_GE(matched * 10, compared * 9) << "fewer than 90% of the files match their preview";
}

// ---- control counts -------------------------------------------------------------------

std::string id_text(uint32_t id) { return model::ctrl_id_to_string(id); }

// Counted straight from the record stream: every CTRL_HEADER with an id,
// except those of memo lists and extended master pages stored after the
// last paragraph (the reader keeps those as raw tail records).
std::map<std::string, size_t> count_records(std::span<const uint8_t> stream) {
    std::map<std::string, size_t> out;
    auto records = parser::read_records(stream);
    // Records that cannot be split give an empty count, which then differs from the reader's count
    // if it built any control.
    if (!records) return out;
    size_t end = records->size();
    // Searches backwards for the last level-0 record with tag 66, then forwards from it for the
    // first level-1 record with tag 72 or 93, where counting stops. With (tag, level) = (66,0)
    // (71,1) (72,2) (66,0) (71,1) (72,1) (71,2), end is 5: the controls at 1 and 4 count, the one
    // at 6 does not. The 72 at level 2 belongs to a control and ends nothing.
    for (size_t i = records->size(); i-- > 0;) {
        const auto& r = (*records)[i];
        if (r.tag_id == 66 && r.level == 0) {
            for (size_t j = i; j < records->size(); ++j)
                if ((*records)[j].level == 1 && ((*records)[j].tag_id == 72 || (*records)[j].tag_id == 93)) {
                    end = j;
                    break;
                }
            break;
        }
    }
    for (size_t i = 0; i < end; ++i) {
        const auto& r = (*records)[i];
        // The id is the first four bytes of the data, so a shorter record is passed over instead
        // of read beyond its end.
        if (r.tag_id == 71 && r.data.size() >= 4) ++out[id_text(base::ByteCursor::peek<uint32_t>(r.data, 0))];
    }
    return out;
}

// Gives a built control the id its record carries, so both counts use the same keys. Short ids are
// padded with blanks to four characters, as in "tbl " and "fn  ", and the blanks matter when the
// maps are compared.
std::string control_id(const model::Control& c) {
    using K = model::ControlKind;
    switch (c.kind()) {
        case K::SectionDef: return "secd";
        case K::ColumnDef: return "cold";
        case K::Table: return "tbl ";
        case K::Shape:
        // A picture shares the id of other shapes; the records are counted by id alone and cannot
        // tell them apart.
        case K::Picture: return "gso ";
        case K::Header: return "head";
        case K::Footer: return "foot";
        case K::Footnote: return "fn  ";
        case K::Endnote: return "en  ";
        case K::AutoNumber: return "atno";
        case K::NewNumber: return "nwno";
        case K::PageNumberPos: return "pgnp";
        case K::Bookmark: return "bokm";
        case K::Dutmal: return "tdut";
        case K::CharOverlap: return "tcps";
        case K::PageHide: return "pghd";
        case K::HiddenComment: return "tcmt";
        case K::Equation: return "eqed";
        case K::Field: return id_text(c.field()->ctrl_id);
        case K::FormObject: return "form";
        // An unrecognised control keeps its own id, so it still has to balance against its record.
        case K::Unknown: return id_text(c.unknown()->ctrl_id);
        // A kind without a case is counted under "?" and so shows up in the failure text.
        default: return "?";
    }
}

void count_controls(const std::vector<model::HwpParagraph>& paragraphs, std::map<std::string, size_t>& out);

// Counts what lies inside a shape, not the shape itself: the control that holds it has been
// counted by the caller, and the children of a group are not counted as controls of their own.
void count_shape(const model::ShapeObject& s, std::map<std::string, size_t>& out) {
    if (const auto* g = s.get_if<model::GroupShape>()) {
        for (const auto& child : g->children) count_shape(child, out);
        if (g->caption) count_controls(g->caption->paragraphs, out);
        return;
    }
    if (const auto* pic = s.get_if<model::Picture>()) {
        if (pic->caption) count_controls(pic->caption->paragraphs, out);
        return;
    }
    if (const auto* d = s.drawing()) {
        if (d->text_box) count_controls(d->text_box->paragraphs, out);
        if (d->caption) count_controls(d->caption->paragraphs, out);
    }
}

// Every control the reader built, at any depth; memo copies are left out
// (they repeat the memo lists' controls).
void count_controls(const std::vector<model::HwpParagraph>& paragraphs, std::map<std::string, size_t>& out) {
    using K = model::ControlKind;
    for (const auto& p : paragraphs) {
        for (const auto& c : p.controls) {
            // Counted before descending, so a control with nothing inside it is included as well.
            // A new kind that can hold paragraphs needs a case below, or its nested controls are
            // missing from the total.
            ++out[control_id(c)];
            switch (c.kind()) {
                case K::SectionDef:
                    // Master pages hang from the section definition and may hold controls whose
                    // records lie in the same stream.
                    for (const auto& m : c.section_def()->master_pages) count_controls(m.paragraphs, out);
                    break;
                case K::Table:
                    for (const auto& cell : c.table()->cells) count_controls(cell.paragraphs, out);
                    if (c.table()->caption) count_controls(c.table()->caption->paragraphs, out);
                    break;
                case K::Shape: count_shape(*c.shape(), out); break;
                case K::Picture:
                    if (c.picture()->caption) count_controls(c.picture()->caption->paragraphs, out);
                    break;
                case K::Header:
                case K::Footer: count_controls(c.header_footer()->paragraphs, out); break;
                case K::Footnote:
                case K::Endnote: count_controls(c.note()->paragraphs, out); break;
                case K::HiddenComment: count_controls(c.hidden_comment()->paragraphs, out); break;
                case K::Equation:
                    if (c.equation()->caption) count_controls(c.equation()->caption->paragraphs, out);
                    break;
                default: break;
            }
        }
    }
}

// The map is sorted by id, so the two lists in a failure message line up. Quotes make the padding
// blanks visible.
std::string describe(const std::map<std::string, size_t>& m) {
    std::string s;
    for (const auto& [k, v] : m) s += fmt::format("'{}':{} ", k, v);
    return s;
}

// Two independent counts must agree: one taken from the flat record list, the other from the tree
// the reader built. An empty string means the file passed, which is also the answer for skipped
// files.
TEST(BodyTextCorpus, ControlsMatchRecordCount) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, [](const std::filesystem::path& path) -> std::string {
        LoadedFile f = load(path);
        if (!f.skip.empty()) return {};
        if (!f.error.empty()) return f.error;
        std::map<std::string, size_t> want, got;
        for (const auto& s : f.streams)
            for (const auto& [k, v] : count_records(s)) want[k] += v;
        // Both sides are summed over all sections of the file before they are compared.
        for (const auto& s : f.sections) count_controls(s.paragraphs, got);
        // Comparing whole maps works because an id enters either map with a count of at least one;
        // a zero entry on one side would make them unequal.
        if (want != got) return "records " + describe(want) + "/ reader " + describe(got);
        return {};
    });
}

// ---- the section walk against the record list -------------------------------------------

// The top-level paragraphs in brief: text, offsets, runs, line segments, controls.
std::string paragraph_digest(const std::vector<model::HwpParagraph>& list) {
    std::string s;
    for (const auto& p : list)
        s += fmt::format("{}|{}|{}|{}|{};", p.text, p.char_offsets.size(), p.char_shapes.size(), p.line_segs.size(),
                         p.controls.size());
    return s;
}

// The section reader walks a stream range by range without a list of all
// its records. It must find the paragraphs a walk over the whole record list
// finds, and a stream cut anywhere must fail exactly as splitting it does.
TEST(BodyTextCorpus, SectionWalkAgreesWithRecordList) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, [](const std::filesystem::path& path) -> std::string {
        LoadedFile f = load(path);
        if (!f.skip.empty()) return {};
        if (!f.error.empty()) return f.error;
        for (size_t i = 0; i < f.streams.size(); ++i) {
            const auto& whole = f.streams[i];
            constexpr size_t kCuts = 16;
            // k = 0 gives an empty stream and k = 16 the whole one. The cuts between fall at any
            // byte: a stream of 100 bytes is cut at 31 for k = 5, which may be in the middle of a
            // record.
            for (size_t k = 0; k <= kCuts; ++k) {
                // Multiplying before dividing keeps the cuts evenly spread and makes the last one
                // exactly the full size.
                const std::span<const uint8_t> bytes(whole.data(), whole.size() * k / kCuts);
                auto records = parser::read_records(bytes);
                auto section = parser::parse_section(bytes);
                const std::string where = fmt::format("section {} cut at {} of {}", i, bytes.size(), whole.size());
                // Where splitting fails, the section reader has to fail too, with the same error
                // text behind its own prefix. A changed prefix in the reader must be changed here
                // as well.
                if (!records) {
                    const std::string want = "BodyText 레코드 오류: " + model::to_string(records.error());
                    if (section) return where + ": read, but splitting fails: " + want;
                    if (model::to_string(section.error()) != want)
                        return where + ": " + model::to_string(section.error()) + " instead of " + want;
                    continue;
                }
                // Where splitting succeeds, a cut between two records is just a shorter stream,
                // and the section reader must accept it.
                if (!section) return where + ": " + model::to_string(section.error());
                if (paragraph_digest(section->paragraphs) != paragraph_digest(parser::parse_paragraphs(*records)))
                    return where + ": paragraphs differ from the record-list walk";
            }
        }
        return {};
    });
}

}  // namespace
}  // namespace drel::testing
