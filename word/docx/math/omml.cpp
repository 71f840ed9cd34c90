/*
 * Turns Office Math markup (OMML) into the program's math node tree and writes that tree back out
 * as OMML. Reading goes through read_omml, which handles runs and wrapper elements itself, passes
 * the rest to read_structure, and comes back to itself for their contents with a growing depth
 * that bounds the recursion. Writing mirrors it: write_omml hands each node to write_node, whose
 * arguments return to write_omml through write_arg. Defaults must agree on both sides, because the
 * writer leaves out many properties whose value the reader would assume. write_equation ties the
 * two together: it reads an equation's kept markup again to decide whether that text can be reused
 * as it is or the nodes must be written.
 */
#include "docx/math/omml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "base/utf.h"
#include "docx/math/linear_math.h"
#include "docx/math/math_run.h"
#include "docx/math/symbol_fonts.h"
#include "docx/read/props/value_readers.h"
#include "docx/values.h"
#include "docx/xml_write.h"
#include "word/doc/math_ops.h"

namespace tressel::docx {

namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;
namespace m = doc::math;

// ---- Reading helpers --------------------------------------------------------

template <class F>
void each_child_element(const XmlElement& e, F&& f) {
    // Text between elements is skipped, and only direct children are visited, in document order.
    // Callers that need deeper levels recurse themselves.
    for (const XmlNode& c : e.children)
        if (const XmlElement* ce = c.element()) f(*ce);
}

// The match is exact and covers just these spellings, so "OFF" or "no" counts as on. Callers trim
// the text first.
bool is_off_text(std::string_view v) {
    return v == "0" || v == "off" || v == "false" || v == "False" || v == "FALSE";
}

// A null parent, a missing child and a child without `m:val` all give none, so callers can pass
// the result of xml_find_child for an optional property block straight in. The result is a view
// and does not own its text.
std::optional<std::string_view> omml_child_val(const XmlElement* parent, std::string_view name) {
    if (!parent) return std::nullopt;
    const XmlElement* c = xml_find_child(*parent, name);
    if (!c) return std::nullopt;
    return xml_attr(*c, "m:val");
}

// The first character of the child's `m:val`: `found` false without such a
// child, `chr` none when the value is missing or empty.
struct ChildChar {
    // Kept apart from `chr` because a missing child and a child with an empty value mean different
    // things for delimiters; see delim_char.
    bool found = false;
    std::optional<char32_t> chr;
};

ChildChar omml_child_val_char(const XmlElement* parent, std::string_view name) {
    ChildChar out;
    const XmlElement* c = parent ? xml_find_child(*parent, name) : nullptr;
    if (!c) return out;
    out.found = true;
    const auto v = xml_attr(*c, "m:val");
    if (v && !v->empty()) {
        size_t pos = 0;
        // Decodes from the start of the value and stops after one character, so a value such as
        // "()" yields just "(".
        out.chr = drel::base::decode_utf8(*v, pos);
    }
    return out;
}

// The character, or `def` when the child or its character is missing.
char32_t child_char_or(const XmlElement* parent, std::string_view name, char32_t def) {
    return omml_child_val_char(parent, name).chr.value_or(def);
}

// A delimiter character: `def` without the child, absent when the child
// names no character.
std::optional<char32_t> delim_char(const XmlElement* parent, std::string_view name, char32_t def) {
    const ChildChar c = omml_child_val_char(parent, name);
    // With the default '(', no `m:begChr` gives '(', while `<m:begChr m:val=""/>` gives none,
    // meaning no opening delimiter is drawn. The writer keeps the two apart in the same way.
    return c.found ? c.chr : std::optional<char32_t>(def);
}

// `def` applies only when the child is absent. A child that is present without a value, such as
// `<m:grow/>`, is on whatever `def` says.
bool omml_child_on_off(const XmlElement* parent, std::string_view name, bool def) {
    if (!parent) return def;
    const XmlElement* c = xml_find_child(*parent, name);
    return c ? read_math_on_off(*c) : def;
}

// An unsigned decimal number with an optional leading '+'; none when
// empty, not numeric or overflowing.
std::optional<uint64_t> parse_unsigned(std::string_view s) {
    s = trim_unicode_space(s);
    // std::from_chars does not accept a leading '+', so one is removed here: "+3" gives 3, "+"
    // alone gives none, and "++3" still fails.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer check rejects trailing characters, so "12pt" gives none instead of 12.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// The whole text must be a number. No trimming happens here and a leading '+' is refused, but
// std::from_chars does accept exponents, "inf" and "nan", so callers must deal with values that
// are not finite.
std::optional<double> parse_decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// A `w:sz` value in points: half-points halved, only when within 1 to 1638.
std::optional<float> half_points_size(std::string_view text) {
    const auto v = parse_decimal(text);
    if (!v) return std::nullopt;
    const float size = static_cast<float>(*v / 2);
    // The finite test comes first because NaN would pass both range comparisons. "24" gives 12
    // points, "1" gives 0.5 and is dropped, and "3276" gives 1638, which is still accepted.
    if (!std::isfinite(size) || size < 1 || size > kOmmlMaxRunSize) return std::nullopt;
    return size;
}

// Takes the `w:ascii` font when that attribute is present and falls back to `w:hAnsi`. The name is
// used both to choose a symbol font table and as the font of normal-text runs.
std::optional<std::string_view> rfonts_name(const XmlElement* rpr) {
    if (!rpr) return std::nullopt;
    const XmlElement* fonts = xml_find_child(*rpr, "w:rFonts");
    if (!fonts) return std::nullopt;
    if (auto a = xml_attr(*fonts, "w:ascii")) return a;
    return xml_attr(*fonts, "w:hAnsi");
}

// Overlays the `w:rPr` properties on a run whose math properties are already set. `run.nor` must
// be final before the call, because it decides whether font, bold and italic are taken at all. A
// property that is missing or cannot be parsed leaves the run's value as it was.
void apply_word_run_props(const XmlElement* rpr, MRun& run) {
    if (!rpr) return;
    if (const XmlElement* sz = xml_find_child(*rpr, "w:sz"))
        if (const auto v = xml_attr(*sz, "w:val"))
            if (const auto size = half_points_size(trim_unicode_space(*v))) run.size = size;
    if (const XmlElement* color = xml_find_child(*rpr, "w:color"))
        if (const auto v = xml_attr(*color, "w:val"))
            if (const auto rgb = parse_hex_rgb(*v)) run.color = doc::Rgb{rgb->red, rgb->green, rgb->blue};
    // Size and colour apply to any run. A math run gets its style from `m:sty` and is written in
    // Cambria Math, so its Word font, bold and italic are ignored.
    if (!run.nor) return;
    // A symbol font is not kept as the run's font, since collect_math_run_text has already mapped
    // the characters through that font's table. Keeping the name would make the mapped text be
    // taken as symbol codes again on the next read.
    if (const auto font = rfonts_name(rpr); font && !symbol_font_table(*font)) run.font = std::string(*font);
    const XmlElement* b = xml_find_child(*rpr, "w:b");
    const XmlElement* i = xml_find_child(*rpr, "w:i");
    const bool bold = b && read_on_off(*b);
    const bool italic = i && read_on_off(*i);
    // With neither bold nor italic on, the style set by the caller stays.
    if (bold && italic)
        run.sty = doc::MathSty::BoldItalic;
    else if (bold)
        run.sty = doc::MathSty::Bold;
    else if (italic)
        run.sty = doc::MathSty::Italic;
}

// Appends the character of a `w:sym` element, whose `w:char` is a hexadecimal code. Any value that
// does not name a usable character adds nothing, and the rest of the run's text is unaffected.
void append_sym(const XmlElement& sym, std::optional<std::string_view> run_font, std::string& out) {
    const auto raw = xml_attr(sym, "w:char");
    if (!raw) return;
    std::string_view v = trim_unicode_space(*raw);
    if (v.empty() || v == "+" || v == "-") return;
    if (v.front() == '+') v.remove_prefix(1);
    uint32_t code = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), code, 16);
    if (ec != std::errc{} || p != v.data() + v.size() || v.front() == '-') return;
    // Control codes below 0x20, surrogates and values past the last Unicode code point are
    // dropped, as they cannot stand as characters in the UTF-8 text of the run.
    if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
    const auto sym_font = xml_attr(sym, "w:font");
    // The symbol's own font wins over the run's font. If the table lookup gives nothing, the code
    // itself is used as the character, so "2211" in an ordinary font becomes U+2211.
    const std::string_view font = sym_font ? *sym_font : run_font.value_or(std::string_view{});
    drel::base::append_utf8(out, map_symbol_char(font, code).value_or(static_cast<char32_t>(code)));
}

MNode run_node(MRun r) { return MNode{std::move(r)}; }

// The element children of the first child of that name, read at depth + 1
// when that is at most 64.
MList read_omml_arg(const XmlElement& parent, std::string_view name, uint32_t depth) {
    MList out;
    const XmlElement* c = xml_find_child(parent, name);
    // A missing argument and one nested too deep both give an empty list, so the structure around
    // it is kept with an empty slot. Callers pass their own depth plus one, so argument contents
    // sit two levels below the structure: with the limit of 64, a fraction at depth 62 still reads
    // its numerator at 64, while one at 63 gets empty arguments.
    if (!c || depth + 1 > kOmmlMaxDepth) return out;
    each_child_element(*c, [&](const XmlElement& ce) { read_omml(ce, depth + 1, out); });
    return out;
}

// An element list (a delimiter element, an equation-array row, a matrix
// cell): its element children at depth + 1.
MList read_omml_element_children(const XmlElement& e, uint32_t depth) {
    MList out;
    if (depth + 1 > kOmmlMaxDepth) return out;
    each_child_element(e, [&](const XmlElement& ce) { read_omml(ce, depth + 1, out); });
    return out;
}

// Each matching child becomes one list, even when it is empty, so positions are preserved: the
// second `m:e` of a matrix row stays the second cell. Matches past `limit` are ignored.
std::vector<MList> read_omml_children(const XmlElement& parent, std::string_view name, uint32_t depth,
                                      size_t limit = SIZE_MAX) {
    std::vector<MList> out;
    each_child_element(parent, [&](const XmlElement& ce) {
        if (ce.name.view() == name && out.size() < limit) out.push_back(read_omml_element_children(ce, depth));
    });
    return out;
}

void read_math_run(const XmlElement& e, MList& out) {
    std::string text = collect_math_run_text(e);
    // A run without text produces no node, so its properties are lost from the node list.
    if (text.empty()) return;
    MRun r = new_math_run(std::move(text));
    if (const XmlElement* rpr = xml_find_child(e, "m:rPr")) {
        // An unknown or missing style or script leaves what new_math_run set.
        if (const auto sty = omml_child_val(rpr, "m:sty")) {
            if (*sty == "p") r.sty = doc::MathSty::Plain;
            else if (*sty == "b") r.sty = doc::MathSty::Bold;
            else if (*sty == "i") r.sty = doc::MathSty::Italic;
            else if (*sty == "bi") r.sty = doc::MathSty::BoldItalic;
        }
        if (const auto scr = omml_child_val(rpr, "m:scr")) {
            if (*scr == "script") r.scr = doc::MathScr::Script;
            else if (*scr == "fraktur") r.scr = doc::MathScr::Fraktur;
            else if (*scr == "double-struck") r.scr = doc::MathScr::DoubleStruck;
            else if (*scr == "sans-serif") r.scr = doc::MathScr::SansSerif;
            else if (*scr == "monospace") r.scr = doc::MathScr::Monospace;
        }
        r.nor = omml_child_on_off(rpr, "m:nor", false);
        r.lit = omml_child_on_off(rpr, "m:lit", false);
        if (const XmlElement* brk = xml_find_child(*rpr, "m:brk")) {
            const auto at = xml_attr(*brk, "m:alnAt");
            // A break without a usable `m:alnAt` is stored as 0, which still marks a break because
            // `brk` is optional. Larger numbers are capped to fit the byte: "300" becomes 255.
            const auto n = at ? parse_unsigned(*at) : std::nullopt;
            r.brk = static_cast<uint8_t>(std::min<uint64_t>(n.value_or(0), 255));
        }
    }
    // Must follow the reading of `m:nor`, which apply_word_run_props tests to decide whether font,
    // bold and italic count.
    apply_word_run_props(xml_find_child(e, "w:rPr"), r);
    out.push_back(run_node(std::move(r)));
}

// A plain Word run inside math becomes normal text. Both `nor` and the upright style are set
// before the Word properties are applied, so that `w:b` and `w:i` can replace the style.
void read_word_run(const XmlElement& e, MList& out) {
    std::string text = collect_math_run_text(e);
    if (text.empty()) return;
    MRun r = new_math_run(std::move(text));
    r.nor = true;
    r.sty = doc::MathSty::Plain;
    apply_word_run_props(xml_find_child(e, "w:rPr"), r);
    out.push_back(run_node(std::move(r)));
}

// Expands the column descriptions into one alignment per column, then collects the rows. The
// number of alignments need not match the number of cells in a row; write_matrix evens that out.
MNode read_matrix(const XmlElement& e, uint32_t depth) {
    m::Matrix mx;
    if (const XmlElement* mpr = xml_find_child(e, "m:mPr"))
        if (const XmlElement* mcs = xml_find_child(*mpr, "m:mcs"))
            each_child_element(*mcs, [&](const XmlElement& mc) {
                if (mc.name.view() != "m:mc") return;
                const XmlElement* mcpr = xml_find_child(mc, "m:mcPr");
                const auto jc_val = omml_child_val(mcpr, "m:mcJc");
                // A missing `m:mcJc` compares unequal to both strings and so falls through to
                // Center, like an unknown value.
                const doc::ColJc jc = jc_val == "left"    ? doc::ColJc::Left
                                      : jc_val == "right" ? doc::ColJc::Right
                                                          : doc::ColJc::Center;
                const auto count_val = omml_child_val(mcpr, "m:count");
                const auto n = count_val ? parse_unsigned(*count_val) : std::nullopt;
                // One `m:mc` can describe several columns: a count of 3 with "left" adds three
                // Left entries. A missing, unreadable or zero count means 1. The upper clamp
                // bounds one entry, and the size test in the loop below bounds the total over all
                // entries.
                const uint64_t count = std::clamp<uint64_t>(n.value_or(1), 1, kOmmlMaxMatrixColumns);
                for (uint64_t k = 0; k < count && mx.col_jc.size() < kOmmlMaxMatrixColumns; ++k)
                    mx.col_jc.push_back(jc);
            });
    MatrixRowReader rows(e, depth);
    while (auto row = read_matrix_row(rows)) mx.rows.push_back(*std::move(row));
    return MNode{std::move(mx)};
}

// Builds one node for a math structure and appends it to `out`; an unknown name appends nothing
// and returns false. Property blocks may be missing, since the helpers accept a null parent and
// then give the default.
bool read_structure(const XmlElement& e, std::string_view name, uint32_t depth, MList& out) {
    // Arguments are read with `d`, but read_omml_children and read_matrix are given `depth`,
    // because element lists count one level fewer than named arguments.
    const uint32_t d = depth + 1;
    if (name == "m:f") {
        m::Frac f;
        const auto type = omml_child_val(xml_find_child(e, "m:fPr"), "m:type");
        // A missing or unknown type is an ordinary bar, which is why the writer emits no `m:type`
        // for that kind.
        f.kind = type == "skw" ? doc::FracType::Skewed
                 : type == "lin" ? doc::FracType::Linear
                 : type == "noBar" ? doc::FracType::NoBar
                                   : doc::FracType::Bar;
        f.num = read_omml_arg(e, "m:num", d);
        f.den = read_omml_arg(e, "m:den", d);
        out.push_back(MNode{std::move(f)});
    } else if (name == "m:sSup" || name == "m:sSub" || name == "m:sSubSup" || name == "m:sPre") {
        m::Script s;
        s.kind = name == "m:sSup"   ? doc::ScriptKind::Sup
                 : name == "m:sSub" ? doc::ScriptKind::Sub
                 : name == "m:sPre" ? doc::ScriptKind::Pre
                                    : doc::ScriptKind::SubSup;
        s.base = read_omml_arg(e, "m:e", d);
        // The kind decides which scripts are read, so a stray `m:sub` inside `m:sSup` is ignored
        // and the unused list stays empty.
        if (s.kind != doc::ScriptKind::Sup) s.sub = read_omml_arg(e, "m:sub", d);
        if (s.kind != doc::ScriptKind::Sub) s.sup = read_omml_arg(e, "m:sup", d);
        out.push_back(MNode{std::move(s)});
    } else if (name == "m:rad") {
        m::Rad r;
        // Hiding the degree does not discard it: the degree is read either way and written back
        // together with `m:degHide`.
        r.deg_hide = omml_child_on_off(xml_find_child(e, "m:radPr"), "m:degHide", false);
        r.deg = read_omml_arg(e, "m:deg", d);
        r.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(r)});
    } else if (name == "m:nary") {
        m::Nary n;
        const XmlElement* pr = xml_find_child(e, "m:naryPr");
        // Without a character the operator is the integral sign, U+222B. The writer omits `m:chr`
        // for exactly this value, so the two must change together.
        n.chr = child_char_or(pr, "m:chr", U'\u222B');
        const auto loc = omml_child_val(pr, "m:limLoc");
        // Without a recognised `m:limLoc` the field is left as constructed, so an unstated limit
        // position can be told apart from a stated one.
        if (loc == "undOvr") n.lim_loc = doc::LimLoc::UndOvr;
        if (loc == "subSup") n.lim_loc = doc::LimLoc::SubSup;
        n.grow = omml_child_on_off(pr, "m:grow", false);
        n.sub_hide = omml_child_on_off(pr, "m:subHide", false);
        n.sup_hide = omml_child_on_off(pr, "m:supHide", false);
        n.sub = read_omml_arg(e, "m:sub", d);
        n.sup = read_omml_arg(e, "m:sup", d);
        n.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(n)});
    } else if (name == "m:d") {
        m::Delim dl;
        const XmlElement* pr = xml_find_child(e, "m:dPr");
        dl.beg = delim_char(pr, "m:begChr", U'(');
        dl.end = delim_char(pr, "m:endChr", U')');
        dl.sep = delim_char(pr, "m:sepChr", U'|');
        dl.grow = omml_child_on_off(pr, "m:grow", true);
        dl.shp_match = omml_child_val(pr, "m:shp") == "match";
        dl.elems = read_omml_children(e, "m:e", depth);
        // Guarantees at least one element, so a pair of brackets without `m:e` is held as brackets
        // around an empty list.
        if (dl.elems.empty()) dl.elems.emplace_back();
        out.push_back(MNode{std::move(dl)});
    } else if (name == "m:func") {
        m::Func f;
        f.name = read_omml_arg(e, "m:fName", d);
        f.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(f)});
    } else if (name == "m:limLow" || name == "m:limUpp") {
        m::Lim l;
        l.upper = name == "m:limUpp";
        l.e = read_omml_arg(e, "m:e", d);
        l.lim = read_omml_arg(e, "m:lim", d);
        out.push_back(MNode{std::move(l)});
    } else if (name == "m:acc") {
        m::Acc a;
        // The default accent is the combining circumflex, U+0302. The writer states the accent
        // character in full even when it is this one.
        a.chr = child_char_or(xml_find_child(e, "m:accPr"), "m:chr", U'\u0302');
        a.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(a)});
    } else if (name == "m:bar") {
        m::Bar b;
        b.top = omml_child_val(xml_find_child(e, "m:barPr"), "m:pos") == "top";
        b.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(b)});
    } else if (name == "m:borderBox") {
        m::BorderBox b;
        const XmlElement* pr = xml_find_child(e, "m:borderBoxPr");
        static constexpr std::string_view kHide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
        static constexpr std::string_view kStrike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR", "m:strikeTLBR"};
        // Position i in each name table is position i in `hide` and `strike`. write_node has its
        // own copies of the tables, and a different order there would swap edges or strikes on a
        // round trip.
        for (size_t i = 0; i < 4; ++i) {
            b.hide[i] = omml_child_on_off(pr, kHide[i], false);
            b.strike[i] = omml_child_on_off(pr, kStrike[i], false);
        }
        b.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(b)});
    } else if (name == "m:box") {
        m::Boxed b;
        b.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(b)});
    } else if (name == "m:groupChr") {
        m::GroupChr g;
        const XmlElement* pr = xml_find_child(e, "m:groupChrPr");
        g.chr = child_char_or(pr, "m:chr", U'\u23DF');
        // Anything but "top", including no `m:pos`, places the character below, which suits the
        // default bottom brace U+23DF.
        g.top = omml_child_val(pr, "m:pos") == "top";
        g.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(g)});
    } else if (name == "m:eqArr") {
        m::EqArr a;
        a.rows = read_omml_children(e, "m:e", depth);
        out.push_back(MNode{std::move(a)});
    } else if (name == "m:m") {
        out.push_back(read_matrix(e, depth));
    } else if (name == "m:phant") {
        m::Phant p;
        const XmlElement* pr = xml_find_child(e, "m:phantPr");
        // Content is shown unless `m:show` turns it off, unlike the three size flags, which are
        // off when absent.
        p.show = omml_child_on_off(pr, "m:show", true);
        p.zero_wid = omml_child_on_off(pr, "m:zeroWid", false);
        p.zero_asc = omml_child_on_off(pr, "m:zeroAsc", false);
        p.zero_desc = omml_child_on_off(pr, "m:zeroDesc", false);
        p.e = read_omml_arg(e, "m:e", d);
        out.push_back(MNode{std::move(p)});
    } else {
        return false;
    }
    return true;
}

// Checks that each `w:sz` and `w:szCs` below `e`, at any level, states `size` in points. This
// reaches sizes the nodes do not hold, such as those in control properties. An element without
// sizes matches; an unreadable size, or nesting beyond the depth limit, counts as a mismatch.
bool omml_sizes_match(const XmlElement& e, float size, uint32_t depth) {
    if (depth > kOmmlMaxDepth) return false;
    bool ok = true;
    each_child_element(e, [&](const XmlElement& c) {
        if (!ok) return;
        if (c.name.view() == "w:sz" || c.name.view() == "w:szCs") {
            const auto v = xml_attr(c, "w:val");
            const auto parsed = v ? parse_decimal(*v) : std::nullopt;
            // Halved and narrowed exactly as in half_points_size, so equal source text gives equal
            // floats and the exact comparison holds: "24" matches a run size of 12.
            if (!parsed || static_cast<float>(*parsed / 2) != size) {
                ok = false;
                return;
            }
        }
        ok = omml_sizes_match(c, size, depth + 1);
    });
    return ok;
}

// ---- Writing helpers --------------------------------------------------------

void val_element(std::string& out, std::string_view name, std::string_view value) {
    const XmlAttribute attrs[] = {{"m:val", std::string(value)}};
    write_xml_empty_element(out, name, attrs);
}

void on_element(std::string& out, std::string_view name) { val_element(out, name, "1"); }

// Fixed properties for the control characters of a structure, such as a fraction bar or bracket.
// Size and colour of the runs are not carried into it.
void ctrl_pr_block(std::string& out) {
    out += "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";
}

// Writes one argument and steps the depth. An empty list still gives an empty element, so a
// fraction without a denominator keeps its `m:den`. When the contents lie beyond the depth limit,
// write_omml adds nothing and the element is written without content.
void write_arg(std::string& out, std::string_view name, const MList& list, uint32_t depth) {
    if (list.empty()) {
        write_xml_empty_element(out, name);
        return;
    }
    write_xml_start_tag(out, name);
    write_omml(out, list, depth + 1);
    write_xml_end_tag(out, name);
}

std::string_view sty_value(doc::MathSty s) {
    switch (s) {
        case doc::MathSty::Plain: return "p";
        case doc::MathSty::Bold: return "b";
        case doc::MathSty::Italic: return "i";
        case doc::MathSty::BoldItalic: return "bi";
    }
    // Reached only by a value outside the enumeration; the switch has a case for each named style.
    return "p";
}

std::string_view scr_value(doc::MathScr s) {
    switch (s) {
        case doc::MathScr::Roman: return "roman";
        case doc::MathScr::Script: return "script";
        case doc::MathScr::Fraktur: return "fraktur";
        case doc::MathScr::DoubleStruck: return "double-struck";
        case doc::MathScr::SansSerif: return "sans-serif";
        case doc::MathScr::Monospace: return "monospace";
    }
    return "roman";
}

std::string half_points_text(float size) {
    const double d = static_cast<double>(size) * 2;
    // Tested before clamping, because std::clamp passes NaN through and std::lround has no defined
    // result for it.
    if (std::isnan(d)) return "0";
    // The bounds are the half-point form of the 1 to 1638 points the reader accepts. 12 gives
    // "24", 10.3 gives "21" after rounding, 0.5 is raised to "2", and 2000 is lowered to "3276".
    return std::to_string(std::lround(std::clamp(d, 2.0, 3276.0)));
}

// Writes math properties, then Word properties, then text. The children inside both property
// blocks follow the order the schema fixes, so a new property has to go in at its place in that
// sequence.
void write_run(std::string& out, const MRun& r) {
    out += "<m:r>";
    // The block is left out when nothing differs from a default run. `r.brk` tests for presence,
    // not for a number, so a break of 0 still opens the block.
    if (r.sty || r.scr != doc::MathScr::Roman || r.nor || r.lit || r.brk) {
        out += "<m:rPr>";
        if (r.lit) out += "<m:lit/>";
        if (r.nor) {
            // Normal text takes no math script or style: its bold and italic
            // go in the run properties below.
            out += "<m:nor/>";
        } else {
            if (r.scr != doc::MathScr::Roman) val_element(out, "m:scr", scr_value(r.scr));
            if (r.sty) val_element(out, "m:sty", sty_value(*r.sty));
        }
        if (r.brk) {
            // 0 is how the reader stores a break without alignment, so it goes back out without
            // `m:alnAt`.
            if (*r.brk == 0)
                out += "<m:brk/>";
            else
                out += "<m:brk m:alnAt=\"" + std::to_string(*r.brk) + "\"/>";
        }
        out += "</m:rPr>";
    }
    out += "<w:rPr>";
    // A stored font is honoured for normal text only; math runs need a math font and get Cambria
    // Math.
    const std::string font = r.nor && r.font ? *r.font : std::string("Cambria Math");
    const XmlAttribute fonts[] = {{"w:ascii", font}, {"w:hAnsi", font}};
    write_xml_empty_element(out, "w:rFonts", fonts);
    if (r.nor && (r.sty == doc::MathSty::Bold || r.sty == doc::MathSty::BoldItalic)) out += "<w:b/>";
    if (r.nor && (r.sty == doc::MathSty::Italic || r.sty == doc::MathSty::BoldItalic)) out += "<w:i/>";
    if (r.color) write_xml_val_element(out, "w:color", format_rgb_hex(Rgb{r.color->r, r.color->g, r.color->b}));
    if (r.size) {
        const std::string hp = half_points_text(*r.size);
        write_xml_val_element(out, "w:sz", hp);
        // The complex-script size repeats the plain one, which keeps both in step for
        // omml_sizes_match when the markup is read again.
        write_xml_val_element(out, "w:szCs", hp);
    }
    out += "</w:rPr>";
    // Without this attribute, leading and trailing spaces in the run could be lost when the file
    // is opened.
    const XmlAttribute space[] = {{"xml:space", "preserve"}};
    write_xml_text_element(out, "m:t", space, r.text);
    out += "</m:r>";
}

// Writes a rectangular grid from rows that may differ in length. The widest row sets the column
// count: rows of 2 and 3 cells give 3 columns, and the first row is filled up with one empty cell.
void write_matrix(std::string& out, const m::Matrix& mx, uint32_t depth) {
    size_t cols = 1;
    for (const auto& row : mx.rows) cols = std::max(cols, row.size());
    out += "<m:m><m:mPr><m:mcs>";
    for (size_t i = 0; i < cols; ++i) {
        // Columns beyond the stored alignments are centred, and alignments beyond the last column
        // are not written. Each column gets its own `m:mc` with a count of 1, so equal neighbours
        // are not combined.
        const doc::ColJc jc = i < mx.col_jc.size() ? mx.col_jc[i] : doc::ColJc::Center;
        out += "<m:mc><m:mcPr>";
        val_element(out, "m:count", "1");
        val_element(out, "m:mcJc", jc == doc::ColJc::Left ? "left" : jc == doc::ColJc::Right ? "right" : "center");
        out += "</m:mcPr></m:mc>";
    }
    out += "</m:mcs>";
    ctrl_pr_block(out);
    out += "</m:mPr>";
    // A matrix needs a row: one without rows gets one row of empty cells.
    static const std::vector<MList> kNoCells;
    const size_t rows = std::max<size_t>(mx.rows.size(), 1);
    for (size_t r = 0; r < rows; ++r) {
        const std::vector<MList>& cells = r < mx.rows.size() ? mx.rows[r] : kNoCells;
        out += "<m:mr>";
        for (size_t c = 0; c < cols; ++c) {
            if (c < cells.size() && !cells[c].empty())
                write_arg(out, "m:e", cells[c], depth);
            else
                out += "<m:e/>";
        }
        out += "</m:mr>";
    }
    out += "</m:m>";
}

// Writes one node by its type. The branches are chosen at compile time because each node type has
// different members. Properties come before arguments in each structure, and the arguments keep
// the order OMML requires.
void write_node(std::string& out, const MNode& node, uint32_t depth) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MRun>) {
                write_run(out, x);
            } else if constexpr (std::is_same_v<T, m::Frac>) {
                out += "<m:f><m:fPr>";
                // An ordinary bar gets no `m:type`, since the reader assumes it when the type is
                // missing.
                if (x.kind == doc::FracType::Skewed) val_element(out, "m:type", "skw");
                if (x.kind == doc::FracType::Linear) val_element(out, "m:type", "lin");
                if (x.kind == doc::FracType::NoBar) val_element(out, "m:type", "noBar");
                ctrl_pr_block(out);
                out += "</m:fPr>";
                write_arg(out, "m:num", x.num, depth);
                write_arg(out, "m:den", x.den, depth);
                out += "</m:f>";
            } else if constexpr (std::is_same_v<T, m::Script>) {
                static constexpr std::string_view kNames[] = {"m:sSup", "m:sSub", "m:sSubSup", "m:sPre"};
                // The table is indexed by the numeric value of ScriptKind, so its order must
                // follow the enumeration. Reordering either one alone would write the wrong
                // element.
                const std::string_view name = kNames[static_cast<int>(x.kind)];
                write_xml_start_tag(out, name);
                out += "<";
                out += name;
                out += "Pr>";
                ctrl_pr_block(out);
                out += "</";
                out += name;
                out += "Pr>";
                switch (x.kind) {
                    case doc::ScriptKind::Sup:
                        write_arg(out, "m:e", x.base, depth);
                        write_arg(out, "m:sup", x.sup, depth);
                        break;
                    case doc::ScriptKind::Sub:
                        write_arg(out, "m:e", x.base, depth);
                        write_arg(out, "m:sub", x.sub, depth);
                        break;
                    case doc::ScriptKind::SubSup:
                        write_arg(out, "m:e", x.base, depth);
                        write_arg(out, "m:sub", x.sub, depth);
                        write_arg(out, "m:sup", x.sup, depth);
                        break;
                    // Scripts placed before the base are written before it, unlike in the other
                    // three kinds.
                    case doc::ScriptKind::Pre:
                        write_arg(out, "m:sub", x.sub, depth);
                        write_arg(out, "m:sup", x.sup, depth);
                        write_arg(out, "m:e", x.base, depth);
                        break;
                }
                write_xml_end_tag(out, name);
            } else if constexpr (std::is_same_v<T, m::Rad>) {
                out += "<m:rad><m:radPr>";
                if (x.deg_hide) on_element(out, "m:degHide");
                ctrl_pr_block(out);
                out += "</m:radPr>";
                write_arg(out, "m:deg", x.deg, depth);
                write_arg(out, "m:e", x.e, depth);
                out += "</m:rad>";
            } else if constexpr (std::is_same_v<T, m::Nary>) {
                out += "<m:nary><m:naryPr>";
                if (x.chr != U'\u222B') write_math_char_val(out, "m:chr", x.chr);
                if (x.lim_loc) val_element(out, "m:limLoc", *x.lim_loc == doc::LimLoc::UndOvr ? "undOvr" : "subSup");
                if (x.grow) on_element(out, "m:grow");
                if (x.sub_hide) on_element(out, "m:subHide");
                if (x.sup_hide) on_element(out, "m:supHide");
                ctrl_pr_block(out);
                out += "</m:naryPr>";
                write_arg(out, "m:sub", x.sub, depth);
                write_arg(out, "m:sup", x.sup, depth);
                write_arg(out, "m:e", x.e, depth);
                out += "</m:nary>";
            } else if constexpr (std::is_same_v<T, m::Delim>) {
                out += "<m:d><m:dPr>";
                // An absent character differs from the default, so it is written with an empty
                // value and reads back as absent. Leaving it out would bring the default bracket
                // back.
                if (x.beg != U'(') write_math_char_val(out, "m:begChr", x.beg);
                if (x.sep != U'|') write_math_char_val(out, "m:sepChr", x.sep);
                if (x.end != U')') write_math_char_val(out, "m:endChr", x.end);
                if (!x.grow) val_element(out, "m:grow", "0");
                if (x.shp_match) val_element(out, "m:shp", "match");
                ctrl_pr_block(out);
                out += "</m:dPr>";
                // A delimiter needs an element: none is written as one empty.
                if (x.elems.empty()) out += "<m:e/>";
                for (const MList& el : x.elems) write_arg(out, "m:e", el, depth);
                out += "</m:d>";
            } else if constexpr (std::is_same_v<T, m::Func>) {
                out += "<m:func><m:funcPr>";
                ctrl_pr_block(out);
                out += "</m:funcPr>";
                write_arg(out, "m:fName", x.name, depth);
                write_arg(out, "m:e", x.e, depth);
                out += "</m:func>";
            } else if constexpr (std::is_same_v<T, m::Lim>) {
                // The upper and lower forms differ in their tag names alone, so the same flag has
                // to select all four tags.
                out += x.upper ? "<m:limUpp><m:limUppPr>" : "<m:limLow><m:limLowPr>";
                ctrl_pr_block(out);
                out += x.upper ? "</m:limUppPr>" : "</m:limLowPr>";
                write_arg(out, "m:e", x.e, depth);
                write_arg(out, "m:lim", x.lim, depth);
                out += x.upper ? "</m:limUpp>" : "</m:limLow>";
            } else if constexpr (std::is_same_v<T, m::Acc>) {
                out += "<m:acc><m:accPr>";
                write_math_char_val(out, "m:chr", x.chr);
                ctrl_pr_block(out);
                out += "</m:accPr>";
                write_arg(out, "m:e", x.e, depth);
                out += "</m:acc>";
            } else if constexpr (std::is_same_v<T, m::Bar>) {
                out += "<m:bar><m:barPr>";
                val_element(out, "m:pos", x.top ? "top" : "bot");
                ctrl_pr_block(out);
                out += "</m:barPr>";
                write_arg(out, "m:e", x.e, depth);
                out += "</m:bar>";
            } else if constexpr (std::is_same_v<T, m::BorderBox>) {
                out += "<m:borderBox><m:borderBoxPr>";
                static constexpr std::string_view kHide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
                static constexpr std::string_view kStrike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR",
                                                               "m:strikeTLBR"};
                for (size_t i = 0; i < 4; ++i)
                    if (x.hide[i]) on_element(out, kHide[i]);
                for (size_t i = 0; i < 4; ++i)
                    if (x.strike[i]) on_element(out, kStrike[i]);
                ctrl_pr_block(out);
                out += "</m:borderBoxPr>";
                write_arg(out, "m:e", x.e, depth);
                out += "</m:borderBox>";
            } else if constexpr (std::is_same_v<T, m::Boxed>) {
                out += "<m:box><m:boxPr>";
                ctrl_pr_block(out);
                out += "</m:boxPr>";
                write_arg(out, "m:e", x.e, depth);
                out += "</m:box>";
            } else if constexpr (std::is_same_v<T, m::GroupChr>) {
                out += "<m:groupChr><m:groupChrPr>";
                write_math_char_val(out, "m:chr", x.chr);
                // Position and vertical alignment are written as opposites: a character on top
                // goes with `m:vertJc` "bot", one below with "top". The reader takes the position
                // alone.
                val_element(out, "m:pos", x.top ? "top" : "bot");
                val_element(out, "m:vertJc", x.top ? "bot" : "top");
                ctrl_pr_block(out);
                out += "</m:groupChrPr>";
                write_arg(out, "m:e", x.e, depth);
                out += "</m:groupChr>";
            } else if constexpr (std::is_same_v<T, m::EqArr>) {
                out += "<m:eqArr><m:eqArrPr>";
                // One matching row is enough to set the property for the whole array. It is worked
                // out from the runs at each write, as the node has no field for it.
                if (std::ranges::any_of(x.rows, [](const MList& row) { return doc::math_runs_contain_hash(row); }))
                    on_element(out, "m:maxDist");
                ctrl_pr_block(out);
                out += "</m:eqArrPr>";
                // An equation array needs a row: none is written as one empty.
                if (x.rows.empty()) out += "<m:e/>";
                for (const MList& row : x.rows) write_arg(out, "m:e", row, depth);
                out += "</m:eqArr>";
            } else if constexpr (std::is_same_v<T, m::Matrix>) {
                // Passes the matrix's own depth, because write_arg adds the level for the cells.
                write_matrix(out, x, depth);
            } else {
                // The last branch takes whatever type has not matched above, which is m::Phant. A
                // new node type needs its own branch before this one.
                out += "<m:phant><m:phantPr>";
                val_element(out, "m:show", x.show ? "1" : "0");
                if (x.zero_wid) on_element(out, "m:zeroWid");
                if (x.zero_asc) on_element(out, "m:zeroAsc");
                if (x.zero_desc) on_element(out, "m:zeroDesc");
                ctrl_pr_block(out);
                out += "</m:phantPr>";
                write_arg(out, "m:e", x.e, depth);
                out += "</m:phant>";
            }
        },
        node.v);
}

// The kept OMML parsed inside the namespace wrapper; its `m:oMath`, or none.
std::optional<XmlElement> parse_kept_omml(std::string_view omml) {
    // The fragment uses prefixes such as `m:` and `w:` without declaring them, so it cannot be
    // parsed alone. The wrapper supplies the declarations.
    auto wrapper = read_xml_limited(wrap_omml_fragment(omml));
    if (!wrapper) return std::nullopt;
    // Looks at direct children of the wrapper only. The element is moved out because the wrapper
    // ends with this function.
    for (XmlNode& c : wrapper->children)
        if (XmlElement* e = c.element(); e && e->name.view() == "m:oMath") return std::move(*e);
    return std::nullopt;
}

}  // namespace

// ---- Reading ------------------------------------------------------------------

bool read_math_on_off(const XmlElement& e) {
    const auto v = xml_attr(e, "m:val");
    return !v || !is_off_text(trim_unicode_space(*v));
}

// Joins the text-bearing children of a run in document order, ignoring the others. Shared by math
// runs and Word runs, which is why both `m:t` and `w:t` are accepted.
std::string collect_math_run_text(const XmlElement& run) {
    const std::optional<std::string_view> font = rfonts_name(xml_find_child(run, "w:rPr"));
    std::string text;
    each_child_element(run, [&](const XmlElement& c) {
        const std::string_view name = c.name.view();
        if (name == "m:t" || name == "w:t") {
            const std::string raw = xml_direct_text(c);
            // The raw codes of a symbol font are replaced here, while the font is known. The run
            // does not keep that font's name, so the text could not be interpreted later.
            if (const SymbolFontTable* table = font ? symbol_font_table(*font) : nullptr)
                map_symbol_font_chars(*table, raw, text);
            else
                text += raw;
        } else if (name == "w:tab") {
            text += '\t';
        } else if (name == "w:noBreakHyphen") {
            text += "\u2011";
        } else if (name == "w:sym") {
            append_sym(c, font, text);
        }
    });
    return text;
}

// Appends the nodes for one element to `out`. Wrappers add no node of their own: their children
// are read into the same list, so a formula split by a hyperlink or an insertion stays one
// sequence. Names that are not handled add nothing, which leaves out the contents of `w:del` and
// `w:moveFrom`.
void read_omml(const XmlElement& e, uint32_t depth, MList& out) {
    const std::string_view name = e.name.view();
    // Quick exit before the string comparisons. The bounds are the shortest and longest names
    // handled: "m:r" has 3 characters and "mc:AlternateContent" has 19. Supporting a longer name
    // means raising the upper bound.
    if (name.size() < 3 || name.size() > 19) return;
    if (name == "m:r") return read_math_run(e, out);
    if (name == "w:r") return read_word_run(e, out);
    if (name == "w:ins" || name == "w:dir" || name == "w:bdo" || name == "w:customXml" || name == "w:hyperlink" ||
        name == "w:smartTag" || name == "w:fldSimple" || name == "w:moveTo" || name == "m:oMath") {
        if (depth > kOmmlMaxDepth) return;
        each_child_element(e, [&](const XmlElement& c) { read_omml(c, depth + 1, out); });
        return;
    }
    if (name == "mc:AlternateContent") {
        if (depth > kOmmlMaxDepth) return;
        // Exactly one branch is read, since both describe the same content and reading both would
        // double it. The fallback is used only when there is no choice element.
        const XmlElement* branch = xml_find_child(e, "mc:Choice");
        if (!branch) branch = xml_find_child(e, "mc:Fallback");
        if (branch) each_child_element(*branch, [&](const XmlElement& c) { read_omml(c, depth + 1, out); });
        return;
    }
    if (name == "w:sdt") {
        // No depth test of its own: the element tree is at most 256 deep.
        if (const XmlElement* content = xml_find_child(e, "w:sdtContent"))
            each_child_element(*content, [&](const XmlElement& c) { read_omml(c, depth + 1, out); });
        return;
    }
    read_structure(e, name, depth, out);
}

namespace {

// The node list of an `m:oMath`, neighbouring equal runs merged.
MList read_omath_nodes(const XmlElement& omath) {
    MList nodes;
    // The equation's children start at depth 0, the same starting point write_equation uses for
    // writing.
    each_child_element(omath, [&](const XmlElement& c) { read_omml(c, 0, nodes); });
    return doc::normalize_math_nodes(std::move(nodes));
}

}  // namespace

// Keeps the equation in two forms: nodes for the program to work with, and the element written out
// as text. The text preserves details the nodes have no place for, and write_equation reuses it
// when it can.
doc::Math read_omath(const XmlElement& omath, doc::MathJc jc) {
    doc::Math math;
    math.nodes = read_omath_nodes(omath);
    write_xml_element(omath, math.omml);
    math.jc = jc;
    math.linear = false;
    return math;
}

doc::MathJc read_omath_para_jc(const XmlElement& para) {
    const XmlElement* pr = xml_find_child(para, "m:oMathParaPr");
    const auto v = omml_child_val(pr, "m:jc");
    if (v == "left") return doc::MathJc::Left;
    if (v == "right") return doc::MathJc::Right;
    if (v == "center") return doc::MathJc::Center;
    // A missing or unknown value, as well as "centerGroup" itself, ends here. The writer therefore
    // leaves the justification out for this case.
    return doc::MathJc::CenterGroup;
}

// Gives a size only when it describes the whole equation: there is at least one run, each has a
// usable size, all are equal, and the markup states no other. Runs at 12, 12 and none give no
// result.
std::optional<float> uniform_math_run_size(const XmlElement& omath, const MList& nodes) {
    std::optional<float> first;
    bool agree = true, any = false;
    doc::for_each_math_run(
        nodes,
        [&](const MRun& r) {
            any = true;
            if (!r.size || !std::isfinite(*r.size) || *r.size < 1 || *r.size > kOmmlMaxRunSize) {
                agree = false;
                return;
            }
            if (!first)
                first = r.size;
            else if (*first != *r.size)
                agree = false;
        },
        0);
    if (!any || !agree || !first) return std::nullopt;
    // The runs alone do not settle it: a size in control properties, or on a run dropped for
    // having no text, shows up only in the markup.
    if (!omml_sizes_match(omath, *first, 0)) return std::nullopt;
    return first;
}

// Moves a colour shared by all runs out of the nodes and returns it. If the runs differ, or have
// no colour, the nodes stay unchanged. A caller that drops the result loses the colour;
// fill_math_run_color puts one back.
std::optional<doc::Rgb> take_uniform_math_run_color(MList& nodes) {
    std::optional<doc::Rgb> first;
    bool seen = false, agree = true;
    doc::for_each_math_run(
        std::as_const(nodes),
        [&](const MRun& r) {
            // `first` cannot show whether a run has been seen, as the first run may have no
            // colour. The separate flag makes an uncoloured run followed by a red one count as
            // disagreement.
            if (!seen) {
                seen = true;
                first = r.color;
            } else if (r.color != first) {
                agree = false;
            }
        },
        0);
    if (!seen || !agree || !first) return std::nullopt;
    // Done in a second pass, after agreement is known, so that a mixed list is not left half
    // cleared.
    doc::for_each_math_run(nodes, [](MRun& r) { r.color.reset(); }, 0);
    return first;
}

// Missing or unrecognised values leave the defaults of MathSettings in place, so each setting can
// be read independently of the others.
MathSettings read_math_settings(const XmlElement& math_pr) {
    MathSettings s;
    if (const auto v = omml_child_val(&math_pr, "m:brkBin")) {
        if (*v == "after") s.brk_bin = MathBrkBin::After;
        if (*v == "repeat") s.brk_bin = MathBrkBin::Repeat;
    }
    if (const auto v = omml_child_val(&math_pr, "m:brkBinSub")) {
        if (*v == "-+") s.brk_bin_sub = MathBrkBinSub::MinusPlus;
        if (*v == "+-") s.brk_bin_sub = MathBrkBinSub::PlusMinus;
    }
    if (const auto v = omml_child_val(&math_pr, "m:wrapIndent")) {
        const auto pt = parse_length_pt(*v, 20);
        // Negative and non-finite indents are ignored and leave the default, while one that is too
        // large is cut to the maximum.
        if (pt && std::isfinite(*pt) && *pt >= 0) s.wrap_indent = std::min(*pt, kMathMaxWrapIndent);
    }
    s.wrap_right = omml_child_on_off(&math_pr, "m:wrapRight", false);
    return s;
}

// ---- Writing ------------------------------------------------------------------

std::string wrap_omml_fragment(std::string_view fragment) {
    std::string out = "<w:x";
    out += next_xmlns_decl_text(root_namespace_attrs());
    out += '>';
    out += fragment;
    out += "</w:x>";
    return out;
}

void write_math_char_val(std::string& out, std::string_view name, std::optional<char32_t> c) {
    std::string v;
    // An absent character leaves the value empty but still writes the element, which is the form
    // delim_char reads back as no delimiter.
    if (c) drel::base::append_utf8(v, *c);
    val_element(out, name, v);
}

// Gives the colour to runs that have none; a run with its own colour keeps it, so mixed equations
// stay mixed.
void fill_math_run_color(MList& nodes, doc::Rgb color) {
    doc::for_each_math_run(
        nodes,
        [&](MRun& r) {
            if (!r.color) r.color = color;
        },
        0);
}

void write_omml(std::string& out, const MList& nodes, uint32_t depth) {
    // The depth limit matches the reader's. The writer counts one level for each argument where
    // the reader counts up to two, so a tree that was read from markup fits within it.
    if (depth > kOmmlMaxDepth || nodes.empty()) return;
    for (const MNode& n : nodes) write_node(out, n, depth);
}

// Writes one equation, from its kept markup when that still holds and otherwise from nodes, or
// from the linear text when there are no nodes. `run_color` is the colour wanted for the whole
// equation, and `display` adds the paragraph element around it.
void write_equation(std::string& out, std::string_view linear, bool display, const doc::Math& math,
                    std::optional<doc::Rgb> run_color) {
    std::optional<XmlElement> kept;
    std::optional<doc::Rgb> kept_color;
    if (!math.omml.empty()) {
        kept = parse_kept_omml(math.omml);
        if (kept) {
            // A fresh node list is read just to find the colour stated in the kept markup. Taking
            // the colour clears it from that list, so this must not be done on the caller's nodes.
            MList read = read_omath_nodes(*kept);
            kept_color = take_uniform_math_run_color(read);
        }
    }
    // Kept markup with relationship ids points into the package it came
    // from, not into the one being written: such an equation is written
    // from its nodes.
    std::vector<std::string> rel_ids;
    // A failed collection counts as having ids, because the list is then not known to be complete.
    const bool has_rel_ids = kept && (!collect_markup_rel_ids(*kept, rel_ids) || !rel_ids.empty());
    // Kept markup cannot be recoloured in place, so it is reused only if its shared colour equals
    // the wanted one. Red markup with red wanted is copied as it is; with blue wanted, the nodes
    // are written. Markup with mixed colours has no shared colour and matches when none is wanted.
    const bool keep = kept && run_color == kept_color && !has_rel_ids && math.omml.size() >= 8 &&
                      math.omml.starts_with("<m:oMath");

    if (display) {
        out += "<m:oMathPara>";
        if (math.jc != doc::MathJc::CenterGroup) {
            out += "<m:oMathParaPr>";
            val_element(out, "m:jc", math.jc == doc::MathJc::Left ? "left" : math.jc == doc::MathJc::Right ? "right"
                                                                                                             : "center");
            out += "</m:oMathParaPr>";
        }
    }
    if (keep) {
        out += math.omml;
    } else {
        // Works on a copy, since filling in the colour changes the runs while `math` is const.
        MList nodes = math.nodes.empty() ? parse_linear_math(linear) : math.nodes;
        if (run_color != kept_color && run_color) fill_math_run_color(nodes, *run_color);
        out += "<m:oMath>";
        write_omml(out, nodes, 0);
        out += "</m:oMath>";
    }
    if (display) out += "</m:oMathPara>";
}

// Returns the cells of the next `m:mr`, continuing from where the last call stopped, so one reader
// makes a single pass. `pos_` moves over children of any kind, while `given_` counts rows against
// the limit.
std::optional<std::vector<MList>> MatrixRowReader::next() {
    if (given_ >= kOmmlMaxMatrixRows) return std::nullopt;
    while (pos_ < matrix_.children.size()) {
        const XmlElement* mr = matrix_.children[pos_++].element();
        if (!mr || mr->name.view() != "m:mr") continue;
        ++given_;
        // A row without cells gives an empty vector, which differs from none: the caller's loop
        // goes on to the next row. Cells beyond the limit are dropped.
        return read_omml_children(*mr, "m:e", depth_, kOmmlMaxMatrixCells);
    }
    return std::nullopt;
}

}  // namespace tressel::docx
