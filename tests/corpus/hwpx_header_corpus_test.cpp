// The header tables of every corpus HWPX agree with its header.xml as read
// by a separate, deliberately simple extraction here (string search and
// regular expressions, not the XML reader): counts, and a few telling values
// per table, with the character-unit (HwpUnitChar) values doubled.
#include <cstring>
#include <map>
#include <regex>
#include <sstream>

#include "corpus/corpus.h"
#include "parser/hwpx/header.h"
#include "parser/hwpx/mod.h"
#include "platform/zip_reader.h"

namespace drel::testing {
namespace {

// One element cut out of the raw text. The inner part is unparsed markup that can be searched
// again with blocks, which is how nested tables are reached.
struct Block {
    std::string tag;    // the start tag
    std::string inner;  // between start and end tag (empty for a self-closing one)
};

// Every element with this qualified name, in document order (not nested in itself).
std::vector<Block> blocks(const std::string& text, const std::string& qname) {
    std::vector<Block> out;
    const std::string open = "<" + qname, close = "</" + qname + ">";
    size_t pos = 0;
    while ((pos = text.find(open, pos)) != std::string::npos) {
        // The search text has no closing bracket, so "<hh:font" also hits "<hh:fontface". Only a
        // space, a bracket or a slash after the name makes it the wanted element; at the end of
        // the text the '\0' rejects it.
        char after = pos + open.size() < text.size() ? text[pos + open.size()] : '\0';
        if (after != ' ' && after != '>' && after != '/') {
            pos += open.size();
            continue;
        }
        size_t gt = text.find('>', pos);
        // A start tag that is never closed ends the scan, and the elements found so far are
        // returned.
        if (gt == std::string::npos) break;
        Block b{text.substr(pos, gt + 1 - pos), ""};
        // A slash just before the bracket marks a self-closing element, which keeps an empty inner
        // text. Otherwise the inner text runs to the next end tag of that name, or to the end of
        // the text if there is none.
        if (text[gt - 1] != '/') {
            size_t end = text.find(close, gt);
            if (end == std::string::npos) end = text.size();
            b.inner = text.substr(gt + 1, end - gt - 1);
        }
        out.push_back(std::move(b));
        pos = gt + 1;
    }
    return out;
}

std::string unescape(std::string s) {
    // The ampersand has to be last: "&amp;lt;" stands for the text "&lt;", and replacing "&amp;"
    // first would turn it into "<". Stepping past each replacement keeps "&amp;amp;" from
    // collapsing twice. Numeric character references are left as they are.
    const std::pair<const char*, const char*> refs[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"},
                                                        {"&amp;", "&"}};
    for (const auto& [from, to] : refs)
        for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += std::strlen(to))
            s.replace(p, std::strlen(from), to);
    return s;
}

// Absent and empty attributes stay distinct: nullopt for the first, an empty string for the
// second. The name goes into the pattern unescaped, so it has to be a plain word.
std::optional<std::string> attr(const std::string& tag, const std::string& name) {
    std::smatch m;
    // The whitespace in front stops a name from matching the tail of a longer one, as "type" would
    // in "subtype".
    std::regex re("\\s" + name + "=\"([^\"]*)\"");
    if (!std::regex_search(tag, m, re)) return std::nullopt;
    return unescape(m[1]);
}

// Gives the default for a missing or empty value, for text that is not a number and for one
// outside the range of long long, so a broken attribute shows up as a mismatch instead of an
// exception.
long long num(const std::optional<std::string>& s, long long def = 0) {
    if (!s || s->empty()) return def;
    try {
        size_t used = 0;
        long long v = std::stoll(*s, &used);
        // stoll stops at the first character it cannot use; comparing the used length rejects
        // "12px" instead of reading it as 12.
        return used == s->size() ? v : def;
    } catch (...) {
        return def;
    }
}

// The first element `qname` in a text, as its start tag.
std::optional<std::string> first_tag(const std::string& text, const std::string& qname) {
    auto b = blocks(text, qname);
    if (b.empty()) return std::nullopt;
    return b[0].tag;
}

// The texts of all HwpUnitChar case branches, or of all default branches,
// of the switches inside the block, joined.
std::optional<std::string> branch(const std::string& inner, bool unit_case) {
    // Joining matters because a block can hold several switches, for example one for margins and
    // another for line spacing, and the caller searches them as one text.
    std::string out;
    bool any = false;
    size_t pos = 0;
    while (true) {
        size_t begin, end;
        if (unit_case) {
            // The marker is found inside the start tag of the case, so the content begins after
            // the next bracket.
            size_t c = inner.find("HwpUnitChar", pos);
            if (c == std::string::npos) break;
            begin = inner.find('>', c) + 1;
            end = inner.find("</hp:case>", c);
        } else {
            size_t d = inner.find("<hp:default>", pos);
            if (d == std::string::npos) break;
            // 12 is the length of "<hp:default>".
            begin = d + 12;
            end = inner.find("</hp:default>", d);
        }
        if (end == std::string::npos) end = inner.size();
        out += inner.substr(begin, end - begin);
        any = true;
        pos = end;
    }
    // No branch at all gives nullopt, while a branch with nothing in it gives an empty string.
    // Callers fall back to other text only in the first case.
    if (!any) return std::nullopt;
    return out;
}

// The position in the list is the code: NONE is 0, CIRCLE 7, both double forms 8, then SLIM_THICK
// 9 up to DOUBLE_WAVE 13. A name not listed, including the empty one passed for a missing
// attribute, gives 1, the same as SOLID.
uint8_t line_type_code(const std::string& t) {
    const char* names[] = {"NONE", "SOLID", "DASH", "DOT", "DASH_DOT", "DASH_DOT_DOT", "LONG_DASH", "CIRCLE"};
    for (uint8_t i = 0; i < 8; ++i)
        if (t == names[i]) return i;
    if (t == "DOUBLE" || t == "DOUBLE_SLIM") return 8;
    const char* more[] = {"SLIM_THICK", "THICK_SLIM", "SLIM_THICK_SLIM", "WAVE", "DOUBLE_WAVE"};
    for (uint8_t i = 0; i < 5; ++i)
        if (t == more[i]) return static_cast<uint8_t>(9 + i);
    return 1;
}

// Collects differences so that one pass over a header reports several tables at once. An empty
// text at the end means agreement.
struct Mismatch {
    std::ostringstream out;
    int count = 0;
    template <typename A, typename B>
    void expect(const A& got, const B& want, const std::string& what) {
        // The expected value is converted to the type of the table field before comparing, so a
        // number too wide for it is compared as narrowed: 40000 against an int16_t counts as
        // -25536.
        if (got == static_cast<A>(want)) return;
        // Only the first eight differences are written out, which keeps the message short when a
        // whole table is shifted. The unary plus prints byte-sized values as numbers, not
        // characters.
        if (count++ < 8) out << what << ": read " << +got << ", header.xml " << +want << "; ";
    }
};

std::string check_header(const std::filesystem::path& file) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(file));
    auto zip = platform::ZipArchive::open(bytes);
    if (!zip) return "not a ZIP archive";
    auto raw = zip->read("Contents/header.xml");
    if (!raw) return "no header.xml";
    const std::string text(raw->begin(), raw->end());
    auto tables = hwpx::read_header_xml(text);
    if (!tables) return "read_header_xml: " + model::to_string(tables.error());
    const auto& info = tables->doc_info;
    Mismatch m;

    // Fonts per language.
    const char* langs[] = {"HANGUL", "LATIN", "HANJA", "JAPANESE", "OTHER", "SYMBOL", "USER"};
    std::map<std::string, std::vector<std::string>> faces;
    for (const auto& ff : blocks(text, "hh:fontface")) {
        auto lang = attr(ff.tag, "lang").value_or("");
        for (const auto& f : blocks(ff.inner, "hh:font")) {
            auto face = attr(f.tag, "face");
            // Fonts without a face name are left out of the expected list and so out of the count.
            if (face && !face->empty()) faces[lang].push_back(*face);
        }
    }
    for (size_t i = 0; i < 7; ++i) {
        // Indexing the map creates an empty list for a language the header lacks, so the expected
        // count is then 0.
        m.expect(info.font_faces[i].size(), faces[langs[i]].size(), std::string("fonts ") + langs[i]);
        if (!faces[langs[i]].empty() && !info.font_faces[i].empty() && info.font_faces[i][0].name != faces[langs[i]][0])
            m.expect(0, 1, std::string("first font name ") + langs[i]);
    }

    // Character properties.
    auto chars = blocks(text, "hh:charPr");
    m.expect(info.char_shapes.size(), chars.size(), "charPr count");
    // Bounded by the shorter list: a count mismatch is already recorded, and the entries both
    // sides have are still compared.
    for (size_t i = 0; i < chars.size() && i < info.char_shapes.size(); ++i) {
        const auto& cs = info.char_shapes[i];
        m.expect(cs.base_size, num(attr(chars[i].tag, "height")), "charPr height");
        // Bold and italic are elements without a value to read; their presence alone means on.
        m.expect(cs.bold, chars[i].inner.find("<hh:bold") != std::string::npos, "charPr bold");
        m.expect(cs.italic, chars[i].inner.find("<hh:italic") != std::string::npos, "charPr italic");
        if (auto fr = first_tag(chars[i].inner, "hh:fontRef")) m.expect(cs.font_ids[0], num(attr(*fr, "hangul")), "fontRef");
        if (auto rs = first_tag(chars[i].inner, "hh:relSz")) m.expect(cs.rel_sizes[1], num(attr(*rs, "latin")), "relSz");
        // Only the seven-character form "#RRGGBB" is compared; a missing colour or one of another
        // length is skipped.
        if (auto color = attr(chars[i].tag, "textColor"); color && color->size() == 7) {
            uint32_t rgb = static_cast<uint32_t>(std::stoul(color->substr(1), nullptr, 16));
            // The table keeps red in the low byte, so red and blue change places: "#FF8000"
            // becomes 0x0080FF.
            uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
            m.expect(cs.text_color, bgr, "textColor");
        }
    }

    // Paragraph properties: character-unit branch doubled, default branch as written.
    auto paras = blocks(text, "hh:paraPr");
    m.expect(info.para_shapes.size(), paras.size(), "paraPr count");
    for (size_t i = 0; i < paras.size() && i < info.para_shapes.size(); ++i) {
        const auto& ps = info.para_shapes[i];
        m.expect(ps.tab_def_id, num(attr(paras[i].tag, "tabPrIDRef")), "paraPr tabPrIDRef");
        auto unit = branch(paras[i].inner, true);
        auto def = branch(paras[i].inner, false);
        // The character-unit branch is preferred, then the default branch, then the whole block
        // when there is no switch. Only the first is doubled: an indent of 500 there is expected
        // as 1000, while elsewhere it stays 500.
        std::string src = unit ? *unit : def ? *def : paras[i].inner;
        long long scale = unit ? 2 : 1;
        if (auto intent = first_tag(src, "hc:intent")) m.expect(ps.indent, scale * num(attr(*intent, "value")), "indent");
        if (auto left = first_tag(src, "hc:left")) m.expect(ps.margin_left, scale * num(attr(*left, "value")), "left");
        if (auto prev = first_tag(src, "hc:prev")) m.expect(ps.spacing_before, scale * num(attr(*prev, "value")), "prev");
        if (auto ls = first_tag(src, "hh:lineSpacing")) {
            bool percent = attr(*ls, "type").value_or("") == "PERCENT";
            // A percentage is not a length and is never doubled: 160 stays 160 in either branch,
            // while another line spacing type with 800 in the character-unit branch is expected as
            // 1600.
            m.expect(ps.line_spacing, (percent ? 1 : scale) * num(attr(*ls, "value")), "lineSpacing");
        }
        // Looked up in the whole block, not in the chosen branch, and left unscaled because it is
        // an id.
        if (auto b = first_tag(paras[i].inner, "hh:border")) m.expect(ps.border_fill_id, num(attr(*b, "borderFillIDRef")), "border");
    }

    // Tab definitions.
    auto tabs = blocks(text, "hh:tabPr");
    m.expect(info.tab_defs.size(), tabs.size(), "tabPr count");
    for (size_t i = 0; i < tabs.size() && i < info.tab_defs.size(); ++i) {
        auto unit = branch(tabs[i].inner, true);
        // Choosing one branch keeps the items of a switch from being counted twice, once in the
        // case and once in the default.
        std::string src = unit ? *unit : tabs[i].inner;
        auto items = blocks(src, "hh:tabItem");
        m.expect(info.tab_defs[i].tabs.size(), items.size(), "tabItem count");
        if (!items.empty() && !info.tab_defs[i].tabs.empty())
            m.expect(info.tab_defs[i].tabs[0].position, (unit ? 2 : 1) * num(attr(items[0].tag, "pos")), "tab pos");
    }

    // Styles, border fills, numberings, bullets, memo shapes, start numbers.
    auto styles = blocks(text, "hh:style");
    m.expect(info.styles.size(), styles.size(), "style count");
    for (size_t i = 0; i < styles.size() && i < info.styles.size(); ++i) {
        // The -1 can never equal a style index, so this always records a mismatch, and the number
        // printed as read is the index of the style.
        if (info.styles[i].name != attr(styles[i].tag, "name").value_or("")) m.expect(i, -1, "style name");
        m.expect(info.styles[i].char_shape_id, num(attr(styles[i].tag, "charPrIDRef")), "style charPrIDRef");
    }
    auto fills = blocks(text, "hh:borderFill");
    m.expect(info.border_fills.size(), fills.size(), "borderFill count");
    for (size_t i = 0; i < fills.size() && i < info.border_fills.size(); ++i) {
        auto lb = first_tag(fills[i].inner, "hh:leftBorder");
        if (lb) m.expect(info.border_fills[i].borders[0].line_type, line_type_code(attr(*lb, "type").value_or("")), "leftBorder type");
    }
    // For these three tables only the number of entries is compared.
    m.expect(info.numberings.size(), blocks(text, "hh:numbering").size(), "numbering count");
    m.expect(info.bullets.size(), blocks(text, "hh:bullet").size(), "bullet count");
    m.expect(info.memo_shapes.size(), blocks(text, "hh:memoPr").size(), "memoPr count");
    // A header without this element leaves the start numbers unchecked.
    if (auto bn = first_tag(text, "hh:beginNum")) {
        m.expect(tables->doc_properties.page_start_num, num(attr(*bn, "page")), "beginNum page");
        m.expect(tables->doc_properties.footnote_start_num, num(attr(*bn, "footnote")), "beginNum footnote");
    }
    return m.out.str();
}

TEST(HwpxHeaderCorpus, TablesAgreeWithHeaderXml) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx"}, check_header);
}

// Covers the whole package through parse_hwpx, where the test above reads the header alone. A
// document has to have at least one section and one character shape, so an empty result does not
// pass as loaded.
TEST(HwpxHeaderCorpus, EveryPackageLoads) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwpx"}, [](const std::filesystem::path& p) -> std::string {
        auto bytes = read_file(p);
        auto doc = hwpx::parse_hwpx(bytes);
        if (!doc) return model::to_string(doc.error());
        if (doc->sections.empty()) return "no sections";
        if (doc->doc_info.char_shapes.empty()) return "no char shapes";
        return "";
    });
}

}  // namespace
}  // namespace drel::testing
