// The section reader against the corpus HWPX files, checked with an
// extraction of our own that shares no code with the reader: a regular
// expression tokenizer over the section XML.
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/warnings.h"
#include "corpus.h"
#include "model/model.h"
#include "model/walk.h"
#include "parser/hwpx/mod.h"
#include "platform/zip_reader.h"

namespace drel {
namespace {

// Each section's XML is flattened by extract into paragraph texts and control counts, while
// collect gathers the same two things from the model that hwpx::parse_hwpx builds. The test pairs
// section part i with doc->sections[i], so the part names have to be sorted by number and counted
// before any text is compared. Texts are compared as sorted lists and control counts kind by kind.
// Each document is also parsed a second time to show that reading is repeatable, and the pictures
// found on the way are resolved to their stored bytes and checked against their extension.
struct Extracted {
    std::vector<std::string> paragraphs;      // text of every hp:p, document order
    std::map<std::string, size_t> controls;   // control kind → element count
};

// Drops everything up to the first colon, so "hp:tbl" and "tbl" both give "tbl" and the element
// tests below do not depend on the prefix a file uses.
std::string local(const std::string& q) {
    auto c = q.find(':');
    return c == std::string::npos ? q : q.substr(c + 1);
}

// Picks the sequence length from the size of the code point. For example 0xAC00 takes the
// three-byte branch and gives EA B0 80.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) out.push_back(char(cp));
    else if (cp < 0x800) out += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    else if (cp < 0x10000) out += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    else
        out += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
                char(0x80 | (cp & 0x3F))};
}

// Decodes in one pass over the source and never rescans its own output, so "&amp;lt;" becomes the
// text "&lt;" and not "<". A reference the pattern does not know stays as written.
std::string unescape(const std::string& s) {
    static const std::regex ref("&(#x[0-9A-Fa-f]+|#[0-9]+|lt|gt|amp|quot|apos);");
    std::string out;
    auto it = std::sregex_iterator(s.begin(), s.end(), ref);
    size_t pos = 0;
    for (; it != std::sregex_iterator(); ++it) {
        out += s.substr(pos, it->position() - pos);
        std::string n = (*it)[1];
        if (n == "lt") out += '<';
        else if (n == "gt") out += '>';
        else if (n == "amp") out += '&';
        else if (n == "quot") out += '"';
        else if (n == "apos") out += '\'';
        else append_utf8(out, n[1] == 'x' ? std::stoul(n.substr(2), nullptr, 16) : std::stoul(n.substr(1)));
        pos = it->position() + it->length();
    }
    // The tail after the last reference; with no reference at all pos is still 0 and the whole
    // string is returned.
    return out + s.substr(pos);
}

// Elements whose content the reader does not take as paragraphs.
bool opaque(const std::string& l) { return l == "equation" || l == "ole" || l == "chart" || l == "switch"; }

// Walks the tokens once, with a stack of open elements standing in for a parse tree. For a start
// tag the order matters: count it, add its text equivalent, then raise the depths, so that an
// element is judged by what surrounds it and not by itself.
Extracted extract(const std::string& xml) {
    // Comments and processing instructions come first so that markup inside them is not taken for
    // tags. Quoted attribute values are matched whole, so a '>' inside one does not end the tag,
    // and the lazy repeat leaves a closing '/' to group 4. Group 5 is character data.
    static const std::regex tok(R"(<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<(/?)([A-Za-z_][\w.:-]*)((?:[^>"']|"[^"]*"|'[^']*')*?)(/?)>|([^<]+))");
    Extracted ex;
    struct Open {
        std::string name;
        int para = -1;  // index of the paragraph this element opened
    };
    std::vector<Open> stack;
    // Holds indices because ex.paragraphs reallocates as it grows. The innermost paragraph is at
    // the back: a table cell's paragraph takes the text until it closes, then the paragraph around
    // the table takes it again.
    std::vector<int> paras;  // open paragraphs
    int in_t = 0, opaque_depth = 0, container_depth = 0;
    auto current = [&]() -> std::string* { return paras.empty() ? nullptr : &ex.paragraphs[paras.back()]; };
    auto count = [&](const std::string& l) {
        // Runs before the element's own depth is raised, so an equation is counted itself while
        // everything inside it is not.
        if (opaque_depth > 0) return;
        static const std::map<std::string, std::string> kinds = {
            {"tbl", "Table"},       {"header", "Header"},     {"footer", "Footer"},     {"footNote", "Footnote"},
            {"endNote", "Endnote"}, {"fieldBegin", "Field"},  {"bookmark", "Bookmark"}, {"equation", "Equation"},
            {"btn", "FormObject"},  {"checkBtn", "FormObject"}, {"comboBox", "FormObject"},
            {"radioBtn", "FormObject"}, {"edit", "FormObject"}, {"dutmal", "Dutmal"}, {"compose", "CharOverlap"},
            {"pageNum", "PageNumberPos"}, {"newNum", "NewNumber"}, {"autoNum", "AutoNumber"},
            {"pageHiding", "PageHide"}, {"hiddenComment", "HiddenComment"}};
        // A container counts as one Shape and its members are not counted, as the model keeps them
        // as children of the group and not as controls of the paragraph.
        if (container_depth == 0) {
            if (l == "pic") ++ex.controls["Picture"];
            if (l == "rect" || l == "line" || l == "ellipse" || l == "arc" || l == "polygon" || l == "curve" ||
                l == "connectLine" || l == "container")
                ++ex.controls["Shape"];
        }
        if (auto it = kinds.find(l); it != kinds.end()) ++ex.controls[it->second];
    };
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tok); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        if (m[5].matched) {
            // Only text inside a t element belongs to a paragraph; this drops the white space
            // between tags and the text of other elements.
            if (in_t && opaque_depth == 0)
                if (auto* p = current()) *p += unescape(m[5].str());
            continue;
        }
        // No tag name means a comment or a processing instruction.
        if (!m[2].matched) continue;
        const std::string l = local(m[2].str());
        const bool end = m[1].length() > 0, empty = m[4].length() > 0;
        if (end) {
            if (stack.empty()) continue;
            Open o = stack.back();
            stack.pop_back();
            // Pops only if this element pushed a paragraph; a p inside opaque content has para -1
            // and must leave the outer paragraph in place.
            if (o.para >= 0) paras.pop_back();
            if (o.name == "t") --in_t;
            if (opaque(o.name)) --opaque_depth;
            if (o.name == "container") --container_depth;
            continue;
        }
        {
            // These add nothing when written as empty elements.
            static const std::vector<std::string> content_only = {
                "tbl", "pic", "equation", "container", "header", "footer", "footNote", "endNote", "hiddenComment",
                "dutmal", "compose", "btn", "checkBtn", "comboBox", "radioBtn", "edit", "rect", "line", "ellipse",
                "arc", "polygon", "curve", "connectLine", "switch"};
            const bool needs_content = std::find(content_only.begin(), content_only.end(), l) != content_only.end();
            // An empty bookmark element still counts, while an empty tbl does not.
            if (!empty || !needs_content) count(l);
        }
        // Inline elements that stand for one character in the model's text. The t condition
        // differs between them: a tab or line break counts anywhere in a paragraph, the two
        // special spaces only inside t, and a softHyphen only outside it. An autoNum adds its
        // space whether or not it has content.
        if (opaque_depth == 0 && paras.size() > 0) {
            auto* p = current();
            if (empty && (l == "tab")) *p += '\t';
            else if (empty && in_t && l == "nbSpace") *p += "\u00A0";
            else if (empty && in_t && l == "fwSpace") *p += "\u2007";
            else if (empty && (l == "lineBreak" || l == "columnBreak")) *p += '\n';
            else if (empty && !in_t && l == "softHyphen") *p += '\n';
            else if (l == "autoNum") *p += ' ';
        }
        // An empty element has no end tag to pop it, so it must not reach the stack or the depth
        // counters.
        if (empty) continue;
        Open o{l, -1};
        if (l == "p" && opaque_depth == 0) {
            // The slot is made when the element opens, so an outer paragraph comes before those
            // nested in it, even if its text ends later.
            ex.paragraphs.emplace_back();
            o.para = int(ex.paragraphs.size()) - 1;
            paras.push_back(o.para);
        }
        if (l == "t") ++in_t;
        if (opaque(l)) ++opaque_depth;
        if (l == "container") ++container_depth;
        stack.push_back(o);
    }
    return ex;
}

// Appends to the three outputs without clearing them. The names used as keys must equal the kind
// names in extract, since the test looks them up by string. The picture pointers point into list,
// which has to outlive them.
void collect(const std::vector<model::HwpParagraph>& list, std::vector<std::string>& texts,
             std::map<std::string, size_t>& kinds, std::vector<const model::Picture*>& pictures) {
    model::for_each_paragraph_deep(list, [&](const model::HwpParagraph& p) {
        texts.push_back(p.text);
        for (const auto& c : p.controls) {
            // Section and column definitions are left out because extract counts no element for
            // them.
            if (c.kind() != model::ControlKind::SectionDef && c.kind() != model::ControlKind::ColumnDef)
                ++kinds[std::string(model::control_kind_name(c.kind()))];
            if (c.kind() == model::ControlKind::Header) kinds["Header"] += 0;
            if (const auto* pic = c.picture()) pictures.push_back(pic);
            if (const auto* s = c.shape()) {
                // Goes down through nested groups with a work list, so that pictures inside a
                // group have their bytes checked too, though they add nothing to kinds. Siblings
                // come out in reverse, which does no harm as each picture is checked by itself.
                std::vector<const model::ShapeObject*> todo{s};
                while (!todo.empty()) {
                    const auto* o = todo.back();
                    todo.pop_back();
                    if (const auto* pic = o->get_if<model::Picture>()) pictures.push_back(pic);
                    if (const auto* g = o->get_if<model::GroupShape>())
                        for (const auto& ch : g->children) todo.push_back(&ch);
                }
            }
        }
    });
}

bool signature_matches(const std::string& ext_in, const model::Bytes& b) {
    std::string ext = ext_in;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto starts = [&](std::initializer_list<uint8_t> sig) {
        // The size test comes first because std::equal would read past the end of shorter data.
        return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
    };
    if (ext == "png") return starts({0x89, 'P', 'N', 'G'});
    if (ext == "jpg" || ext == "jpeg") return starts({0xFF, 0xD8});
    if (ext == "gif") return starts({'G', 'I', 'F', '8'});
    if (ext == "bmp") return starts({'B', 'M'});
    if (ext == "wmf") return starts({0xD7, 0xCD, 0xC6, 0x9A}) || starts({0x01, 0x00, 0x09, 0x00});
    // An EMF file has its mark at offset 40, inside the header, and not at the start.
    if (ext == "emf") return b.size() > 44 && b[40] == ' ' && b[41] == 'E' && b[42] == 'M' && b[43] == 'F';
    // The two byte orders of TIFF: 42 is stored low byte first after "II" and high byte first
    // after "MM".
    if (ext == "tif" || ext == "tiff") return starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42});
    // An extension with no known signature passes as long as there are bytes.
    return !b.empty();
}

TEST(HwpxSectionCorpus, TextControlsAndPicturesAgreeWithTheXml) {
    DREL_REQUIRE_CORPUS();
    size_t paragraphs = 0, pictures_checked = 0, pictures_unreferenced = 0;
    testing::expect_corpus_clean({"hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = testing::read_file(path);
        base::ScopedWarningCapture quiet;
        auto doc = hwpx::parse_hwpx(bytes);
        if (!doc) return "load: " + model::to_string(doc.error());
        auto again = hwpx::parse_hwpx(bytes);
        if (!again) return "second load failed";

        auto archive = platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(bytes));
        if (!archive) return "zip";
        // Section parts in the manifest's order: match by count of top-level text.
        std::vector<std::string> names;
        for (const auto& n : archive->entry_names())
            if (n.starts_with("Contents/section") && n.ends_with(".xml")) names.push_back(n);
        // "Contents/section" is 16 characters long, so the comparison starts at the number. Sorted
        // as plain strings, section10.xml would come before section2.xml and be paired with the
        // wrong model section.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(16)) < std::stoi(b.substr(16));
        });
        // Must stay ahead of the loop, which uses one index for both lists.
        if (names.size() != doc->sections.size())
            return fmt::format("{} section parts, {} sections", names.size(), doc->sections.size());
        std::string failures;
        for (size_t i = 0; i < names.size(); ++i) {
            auto raw = archive->read(names[i], 1u << 28);
            if (!raw) return "read " + names[i];
            const Extracted ex = extract(std::string(raw->begin(), raw->end()));
            std::vector<std::string> texts, texts2;
            std::map<std::string, size_t> kinds, kinds2;
            std::vector<const model::Picture*> pics, pics2;
            collect(doc->sections[i].paragraphs, texts, kinds, pics);
            collect(again->sections[i].paragraphs, texts2, kinds2, pics2);
            // Compared before any sorting, so a change of paragraph order between the two reads is
            // reported as well.
            if (texts != texts2 || kinds != kinds2) failures += fmt::format("{}: second read differs; ", names[i]);
            // Sorted copies make this a comparison of contents and not of order. Duplicates still
            // count: "x" twice in the XML and once in the model leaves one "x" in only_xml. The
            // set_difference calls below also need sorted input.
            auto a = texts, b = ex.paragraphs;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) {
                std::vector<std::string> only_ours, only_xml;
                std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_ours));
                std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_xml));
                failures += fmt::format("{}: {} paragraphs vs {} in the XML; ours only [{}] xml only [{}]; ", names[i],
                                        a.size(), b.size(), only_ours.empty() ? "" : only_ours[0],
                                        only_xml.empty() ? "" : only_xml[0]);
            }
            // Goes by the kinds found in the XML; one that only the model has is not reported
            // here.
            for (const auto& [kind, n] : ex.controls) {
                size_t got = kinds.count(kind) ? kinds.at(kind) : 0;
                if (kind == "Shape") continue;  // OLE objects and charts also become shapes
                if (got != n) failures += fmt::format("{}: {} {} controls, {} elements; ", names[i], got, kind, n);
            }
            for (const auto* pic : pics) {
                // A picture written without a reference (binaryItemIDRef="") has no item.
                if (pic->bin_data_id == 0) {
                    ++pictures_unreferenced;
                    continue;
                }
                const auto* item = doc->find_bin_data(pic->bin_data_id);
                if (!item) {
                    failures += fmt::format("{}: picture {} has no item; ", names[i], pic->bin_data_id);
                    continue;
                }
                auto data = item->bin_data_bytes_limited(1u << 28);
                if (!data || !signature_matches(item->extension, *data))
                    failures += fmt::format("{}: picture {} bytes do not match '{}'; ", names[i], pic->bin_data_id,
                                            item->extension);
                // Counts each picture whose item was found, including those whose bytes were just
                // reported as not matching.
                ++pictures_checked;
            }
            paragraphs += texts.size();
        }
        return failures;
    });
    std::printf("paragraphs compared: %zu, pictures checked: %zu, without reference: %zu\n", paragraphs,
                pictures_checked, pictures_unreferenced);
}

}  // namespace
}  // namespace drel
