/*
 * Recovers the chart specification behind a chart part, and accepts it only if writing it again
 * gives the part that was read. recover_chart_spec first tells a chart with an embedded workbook
 * from one with literal values, lets read_chart_spec build a candidate from the element tree, and
 * then has regenerates_part compare the rewritten text with the stored bytes or, failing that,
 * with the tree. A chart with a workbook must also agree with that workbook. Any step that does
 * not fit ends in nullopt, so a caller never receives a half-matching specification.
 */
#include "docx/read/chart/spec_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "doc/chart_spec.h"
#include "docx/read/chart/formatting_reader.h"
#include "docx/text_filters.h"
#include "platform/xml_reader.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"

namespace tressel::docx {

namespace {

using doc::ChartKind;

// Bounds the list that read_chart_cache_texts allocates from a declared count. The size check in
// read_chart_spec does not cover the c:tx cache, so this limit is the one that holds there.
constexpr size_t kMaxCachePoints = 4'001;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view attr_or_empty(const XmlElement& e, std::string_view name) { return xml_attr(e, name).value_or(""); }

// The `val` of a child, when both are there.
std::optional<std::string_view> child_val(const XmlElement& e, std::string_view child) {
    const XmlElement* c = xml_find_child(e, child);
    if (!c) return std::nullopt;
    return xml_attr(*c, "val");
}

std::string direct_text(const XmlElement* e) { return e ? xml_direct_text(*e) : std::string(); }

// Depth-first over `e` (depth 0): the direct texts of every `a:t` above depth 64.
void collect_title(const XmlElement& e, size_t depth, std::string& out) {
    if (depth >= 64) return;
    if (e.name == "a:t") out += xml_direct_text(e);
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) collect_title(*c, depth + 1, out);
}

// The count is searched for among all descendants, so it is found under a reference with a cache
// as well as under a literal. A missing or unreadable count gives nullopt, which the caller leaves
// out of its maximum.
std::optional<uint64_t> declared_count(const XmlElement& series, std::string_view child) {
    const XmlElement* c = xml_find_child(series, child);
    if (!c) return std::nullopt;
    const XmlElement* count = xml_find_descendant(*c, "c:ptCount");
    if (!count) return std::nullopt;
    const auto v = xml_attr(*count, "val");
    return v ? parse_chart_u64(*v) : std::nullopt;
}

struct Grouping {
    ChartKind plain, stacked, percent;
};

// Any grouping other than the two stacked ones, a missing one included, counts as plain.
ChartKind by_grouping(const XmlElement& group, Grouping g) {
    const std::string_view grouping = child_val(group, "c:grouping").value_or("");
    if (grouping == "stacked") return g.stacked;
    if (grouping == "percentStacked") return g.percent;
    return g.plain;
}

bool any_markers(std::span<const XmlElement* const> series, bool default_markers) {
    return std::any_of(series.begin(), series.end(),
                       [&](const XmlElement* s) { return series_has_markers(*s, default_markers); });
}

std::optional<ChartKind> group_kind(const XmlElement& group, std::span<const XmlElement* const> series) {
    const std::string_view name = group.name.view();
    if (name == "c:barChart") {
        // Only the direction "bar" means horizontal bars; a missing or different direction reads
        // as columns.
        if (child_val(group, "c:barDir") == std::optional<std::string_view>("bar"))
            return by_grouping(group, {ChartKind::Bar, ChartKind::BarStacked, ChartKind::BarPercentStacked});
        return by_grouping(group, {ChartKind::Column, ChartKind::ColumnStacked, ChartKind::ColumnPercentStacked});
    }
    if (name == "c:lineChart") {
        // One series with a symbol other than "none" makes the whole chart one with markers.
        // Series that give no symbol do not count here.
        if (any_markers(series, false))
            return by_grouping(group, {ChartKind::LineMarkers, ChartKind::LineStackedMarkers,
                                       ChartKind::LinePercentStackedMarkers});
        return by_grouping(group, {ChartKind::Line, ChartKind::LineStacked, ChartKind::LinePercentStacked});
    }
    if (name == "c:areaChart")
        return by_grouping(group, {ChartKind::Area, ChartKind::AreaStacked, ChartKind::AreaPercentStacked});
    if (name == "c:pieChart") return ChartKind::Pie;
    if (name == "c:doughnutChart") return ChartKind::Doughnut;
    if (name == "c:radarChart") {
        const std::string_view style = child_val(group, "c:radarStyle").value_or("");
        if (style == "filled") return ChartKind::RadarFilled;
        // Under the style "marker" a series without a symbol counts as marked, so the chart is
        // plain only when every series says "none" or there are no series. Under other styles a
        // symbol has to be given.
        if (style == "marker" && any_markers(series, true)) return ChartKind::RadarMarkers;
        return any_markers(series, false) ? ChartKind::RadarMarkers : ChartKind::Radar;
    }
    if (name == "c:scatterChart") {
        const std::string_view style = child_val(group, "c:scatterStyle").value_or("marker");
        // These are the defaults the group's style sets for its series; scatter_series_kind lets
        // each series override them. A style not listed below leaves lines without markers.
        bool lines = true, markers = false, smooth = false;
        if (style == "none") lines = false;
        else if (style == "marker") lines = false, markers = true;
        else if (style == "smooth") smooth = true;
        else if (style == "lineMarker") markers = true;
        else if (style == "smoothMarker") markers = smooth = true;
        if (series.empty()) return std::nullopt;
        const auto first = scatter_series_kind(*series[0], lines, markers, smooth);
        if (!first) return std::nullopt;
        // A specification has a single kind for the whole chart, so series that come out
        // differently cannot be expressed and the group is refused.
        for (const XmlElement* s : series.subspan(1))
            if (scatter_series_kind(*s, lines, markers, smooth) != first) return std::nullopt;
        return first;
    }
    return std::nullopt;
}

// The axis of the plot area whose first `c:axId` has this id.
const XmlElement* find_axis(const XmlElement& plot, std::string_view id) {
    for (const XmlNode& n : plot.children) {
        const XmlElement* c = n.element();
        // Both axes of a scatter chart are c:valAx, so the id and not the element name tells them
        // apart. A c:dateAx is not considered.
        if (!c || (c->name != "c:catAx" && c->name != "c:valAx")) continue;
        const XmlElement* ax = xml_find_child(*c, "c:axId");
        if (ax && xml_attr(*ax, "val") == std::optional<std::string_view>(id)) return c;
    }
    return nullptr;
}

// Whether the text our writer wrote reads as a tree equal to `tree` (as
// `xml_elements_equal` of the tree and the text's own tree would say),
// compared while the text is read: a chart part is large, and building the
// second tree only to compare it would cost as much again as reading the
// first. Our parts name their elements with the fixed prefixes the tree
// uses, so names compare as written; namespace declarations are not
// attributes of the tree.
bool text_matches_tree(std::string_view xml, const XmlElement& tree) {
    // One frame stands for one element that is open in the text, paired with its counterpart in
    // the tree. `next` moves only forward, so children are matched in document order and each one
    // once.
    struct Frame {
        const XmlElement* e;
        size_t next = 0;        // next child of `e` to look at
        std::string text;       // non-blank direct texts so far
        std::string node;       // the text node being read
    };
    // Runs wherever a text node ends, at a child's start tag or at the element's own end tag.
    // Blank nodes are dropped here, so indentation between elements makes no difference. The test
    // needs the whole node: text, CDATA and references arrive as separate events and are gathered
    // in `node` first.
    const auto flush = [](Frame& f) {
        if (!is_unicode_blank(f.node)) f.text += f.node;
        f.node.clear();
    };
    // The next element child of the frame's element in the tree.
    const auto next_element = [](Frame& f) -> const XmlElement* {
        while (f.next < f.e->children.size()) {
            const XmlElement* c = f.e->children[f.next++].element();
            if (c) return c;
        }
        return nullptr;
    };
    // Attribute lists are short (mostly one `val`), so each of the tree's
    // attributes is looked up in the tag; values are unescaped only when they
    // hold a reference.
    const auto same_value = [](const drel::platform::XmlAttr& a, const std::string& want) {
        if (a.raw_value.find('&') == std::string_view::npos) return a.raw_value == want;
        auto v = a.value();
        return v && *v == want;
    };
    const auto is_declaration = [](std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); };
    // Attributes may come in any order. The number of them is compared first, so that one the tree
    // does not have is noticed; after that each attribute of the tree is looked up by name.
    const auto same_tag = [&](const XmlElement& e, const drel::platform::XmlEvent& ev) {
        if (e.name.view() != ev.name) return false;
        size_t count = 0;
        for (const auto& a : ev.attributes()) {
            if (!a) return false;
            if (is_declaration(a->name)) continue;
            // A value whose references cannot be resolved makes the tags differ, even if its name
            // would not be looked up later.
            if (a->raw_value.find('&') != std::string_view::npos && !a->value()) return false;
            ++count;
        }
        if (count != e.attributes.size()) return false;
        for (const XmlAttribute& x : e.attributes) {
            bool found = false;
            for (const auto& a : ev.attributes()) {
                // The first loop returned on any attribute that failed to parse, so `a` can be
                // dereferenced here without another check.
                if (a->name != x.name) continue;
                if (!same_value(*a, x.value)) return false;
                found = true;
                break;
            }
            if (!found) return false;
        }
        return true;
    };
    drel::platform::XmlReader reader(xml);
    std::vector<Frame> stack;
    bool root_seen = false;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return false;
        switch (ev->kind) {
            case drel::platform::XmlEventKind::Start:
            case drel::platform::XmlEventKind::Empty: {
                const XmlElement* e = nullptr;
                if (stack.empty()) {
                    // The stack is empty both before the root and after it, and `root_seen` tells
                    // the two apart: a second root element is a mismatch.
                    if (root_seen) return false;
                    root_seen = true;
                    e = &tree;
                } else {
                    // Bounds the number of open frames, and with it the nesting that is followed.
                    if (stack.size() > 256) return false;
                    // The parent's text so far ends at this tag, so it is flushed before the child
                    // is opened; otherwise the text on both sides of the child would be judged as
                    // one node.
                    flush(stack.back());
                    e = next_element(stack.back());
                }
                if (!e || !same_tag(*e, *ev)) return false;
                stack.push_back(Frame{.e = e, .next = 0, .text = {}, .node = {}});
                // An empty tag goes on into the End case, which closes the frame just pushed and
                // checks that the tree's element has neither children nor text.
                if (ev->kind == drel::platform::XmlEventKind::Start) break;
                [[fallthrough]];
            }
            case drel::platform::XmlEventKind::End: {
                if (stack.empty()) return false;
                Frame& f = stack.back();
                flush(f);
                // A child still left in the tree means that the text has fewer children. The
                // direct texts are compared joined together, so where they stand between the
                // children does not matter.
                if (next_element(f) || f.text != xml_direct_text_nonblank(*f.e)) return false;
                stack.pop_back();
                break;
            }
            case drel::platform::XmlEventKind::Text:
            case drel::platform::XmlEventKind::CData:
                // Text outside the root has no frame to go to and is ignored.
                if (!stack.empty()) stack.back().node.append(ev->content);
                break;
            case drel::platform::XmlEventKind::Ref: {
                auto t = ev->resolve_reference();
                if (!t) return false;
                if (!stack.empty()) stack.back().node.append(*t);
                break;
            }
            case drel::platform::XmlEventKind::Eof: return root_seen && stack.empty();
            default: break;  // declaration, comments
        }
    }
}

}  // namespace

// Accepts decimal digits after an optional plus sign and nothing else: "+12" gives 12, while "",
// "-1", " 5" and a number too large for 64 bits give nullopt.
std::optional<uint64_t> parse_chart_u64(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), is_digit)) return std::nullopt;
    uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Parses the digits in 32 bits and checks the range after the sign is applied, so "-32768" is
// accepted although 32768 alone would not fit. "32768" and "-32769" give nullopt.
std::optional<int16_t> parse_chart_i16(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), is_digit)) return std::nullopt;
    int32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    if (negative) v = -v;
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) return std::nullopt;
    return static_cast<int16_t>(v);
}

// Reads a whole text as a number; leading or trailing characters that do not belong to it give
// nullopt. The sign is taken off first, because from_chars does not accept a plus. Infinity and
// NaN are valid results, so a caller that needs a finite number has to test for it.
std::optional<double> parse_chart_f64(std::string_view s) {
    std::string_view body = s;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Compares without regard to case; `w` has to be given in lower case, since only the input is
    // converted.
    const auto word = [&](std::string_view w) {
        return body.size() == w.size() && std::equal(body.begin(), body.end(), w.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    const double sign = negative ? -1.0 : 1.0;
    if (word("inf") || word("infinity")) return sign * std::numeric_limits<double>::infinity();
    if (word("nan")) return std::numeric_limits<double>::quiet_NaN();
    // Digits with at most one point, at least one digit, an optional exponent.
    size_t i = 0, digits = 0, leading = 0;
    bool point = false, nonzero = false;
    // `leading` counts the digits from the first nonzero one up to the point, which gives the
    // rough size of the number: 3 for "00123.4" and 0 for "0.005". It is needed only when the
    // conversion below runs out of range.
    for (; i < body.size(); ++i) {
        if (is_digit(body[i])) {
            ++digits;
            if (body[i] != '0') nonzero = true;
            if (!point && nonzero) ++leading;
        } else if (body[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    int64_t exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) eneg = body[i++] == '-';
        const size_t start = i;
        while (i < body.size() && is_digit(body[i])) {
            // The exponent stops growing once it reaches 100,000, so a long run of digits cannot
            // overflow it; the largest value it can take is 999,999.
            if (exponent < 100'000) exponent = exponent * 10 + (body[i] - '0');
            ++i;
        }
        // An exponent mark without digits, as in "1e" or "1e+", makes the whole text unreadable.
        if (i == start) return std::nullopt;
        if (eneg) exponent = -exponent;
    }
    if (i != body.size()) return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    // from_chars reports numbers too large and too small with the same error, so the digit scan
    // decides: "1e400" has 1 + 400 > 0 and becomes infinite, "1e-400" has 1 - 400 and becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Past the range: infinite when large, zero when tiny.
        const bool large = nonzero && static_cast<int64_t>(leading) + exponent > 0;
        v = large ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc{} || r.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return sign * v;
}

bool xml_elements_equal(const XmlElement& a, const XmlElement& b, size_t depth) {
    return xml_trees_equal(a, b, false, depth);
}

// In reference mode the texts come from the cache below c:strRef or, if there is none, below
// c:numRef; otherwise from the first literal child. Without a source the list is empty.
std::vector<std::string> read_chart_cache_texts(const XmlElement& e, bool reference_mode) {
    const XmlElement* source = nullptr;
    if (reference_mode) {
        if (const XmlElement* ref = xml_find_child(e, "c:strRef")) source = xml_find_child(*ref, "c:strCache");
        if (!source)
            if (const XmlElement* ref = xml_find_child(e, "c:numRef")) source = xml_find_child(*ref, "c:numCache");
    } else {
        for (const XmlNode& n : e.children) {
            const XmlElement* c = n.element();
            if (c && (c->name == "c:strLit" || c->name == "c:numLit")) {
                source = c;
                break;
            }
        }
    }
    if (!source) return {};
    uint64_t count = 0;
    if (const XmlElement* pc = xml_find_child(*source, "c:ptCount"))
        count = parse_chart_u64(attr_or_empty(*pc, "val")).value_or(0);
    // The declared count alone fixes the length: a point index beyond it is dropped and an index
    // without a point stays an empty string. A count of 3 with points 0 and 2 gives three texts,
    // the middle one empty.
    std::vector<std::string> texts(static_cast<size_t>(std::min<uint64_t>(count, kMaxCachePoints)));
    for (const XmlNode& n : source->children) {
        const XmlElement* pt = n.element();
        if (!pt || pt->name != "c:pt") continue;
        const auto idx = xml_attr(*pt, "idx");
        const auto at = idx ? parse_chart_u64(*idx) : std::nullopt;
        if (!at || *at >= texts.size()) continue;
        texts[static_cast<size_t>(*at)] = direct_text(xml_find_child(*pt, "c:v"));
    }
    return texts;
}

bool series_has_markers(const XmlElement& series, bool default_markers) {
    const XmlElement* marker = xml_find_child(series, "c:marker");
    const XmlElement* symbol = marker ? xml_find_child(*marker, "c:symbol") : nullptr;
    const auto val = symbol ? xml_attr(*symbol, "val") : std::nullopt;
    // A missing marker, symbol or `val` all mean that the series says nothing, so the caller's
    // default applies.
    if (!val) return default_markers;
    return *val != "none";
}

// Starts from the defaults of the group and lets the series override each of them. An a:ln decides
// about lines in both directions: with a:noFill it removes them, without it turns them on even
// under a style that has none.
std::optional<ChartKind> scatter_series_kind(const XmlElement& series, bool lines, bool markers, bool smooth) {
    if (const XmlElement* sp = xml_find_child(series, "c:spPr"))
        if (const XmlElement* ln = xml_find_child(*sp, "a:ln")) lines = xml_find_child(*ln, "a:noFill") == nullptr;
    markers = series_has_markers(series, markers);
    if (const XmlElement* sm = xml_find_child(series, "c:smooth")) {
        const auto v = xml_attr(*sm, "val");
        // A c:smooth without a value means smooth.
        smooth = !v || *v == "true" || *v == "1";
    }
    if (lines) {
        if (smooth) return markers ? ChartKind::ScatterSmoothMarkers : ChartKind::ScatterSmooth;
        return markers ? ChartKind::ScatterLinesMarkers : ChartKind::ScatterLines;
    }
    if (markers) return ChartKind::Scatter;
    // A series with neither lines nor markers has no matching kind, which makes group_kind refuse
    // the chart.
    return std::nullopt;
}

// Builds a specification from the first chart group of the plot area. Kind and size are settled
// before any cache is read, so an unsupported or oversized chart is given up early.
// `reference_mode` selects cached texts of workbook references over literals and is passed on to
// every cache read.
std::optional<doc::ChartSpec> read_chart_spec(const XmlElement& root, bool reference_mode) {
    const XmlElement* chart = xml_find_child(root, "c:chart");
    const XmlElement* plot = chart ? xml_find_child(*chart, "c:plotArea") : nullptr;
    if (!plot) return std::nullopt;
    const XmlElement* group = nullptr;
    for (const XmlNode& n : plot->children) {
        const XmlElement* c = n.element();
        if (c && c->name.view().size() >= 5 && c->name.view().ends_with("Chart")) {
            group = c;
            break;
        }
    }
    if (!group) return std::nullopt;

    std::vector<const XmlElement*> series;
    for (const XmlNode& n : group->children) {
        const XmlElement* c = n.element();
        if (c && c->name == "c:ser") {
            series.push_back(c);
            // Collecting stops at 256, one more than is accepted, which is enough for the size
            // check below to see that there are too many.
            if (series.size() == 256) break;
        }
    }
    const auto kind = group_kind(*group, series);
    if (!kind) return std::nullopt;

    uint64_t points = 0;
    for (const XmlElement* s : series)
        for (std::string_view child : {"c:cat", "c:val", "c:xVal", "c:yVal"})
            if (auto n = declared_count(*s, child)) points = std::max(points, *n);
    const uint64_t count = series.size();
    // Both factors are checked before they are multiplied, so a huge declared count never reaches
    // the product.
    if (count > 255 || points > doc::kChartMaxPoints || points * count > doc::kChartMaxValues) return std::nullopt;

    doc::ChartSpec spec;
    spec.kind = *kind;
    const bool scatter = doc::is_scatter_chart(*kind);
    // Categories are taken from the first series alone, since the specification keeps one list for
    // all series.
    if (!series.empty())
        if (const XmlElement* cat = xml_find_child(*series[0], scatter ? "c:xVal" : "c:cat"))
            spec.categories = read_chart_cache_texts(*cat, reference_mode);
    for (const XmlElement* s : series) {
        doc::ChartSeries out;
        if (const XmlElement* tx = xml_find_child(*s, "c:tx")) {
            if (reference_mode) {
                auto texts = read_chart_cache_texts(*tx, true);
                if (!texts.empty()) out.name = std::move(texts[0]);
            } else {
                // A literal name stands directly in the c:v of c:tx, without a cache around it.
                out.name = direct_text(xml_find_child(*tx, "c:v"));
            }
        }
        if (const XmlElement* val = xml_find_child(*s, scatter ? "c:yVal" : "c:val"))
            for (const std::string& t : read_chart_cache_texts(*val, reference_mode)) {
                const auto v = parse_chart_f64(t);
                // The empty string of a missing point does not parse, so it becomes a gap here, as
                // do infinity and NaN.
                out.values.push_back(v && std::isfinite(*v) ? v : std::nullopt);
            }
        spec.series.push_back(std::move(out));
    }
    if (const XmlElement* title = xml_find_child(*chart, "c:title")) {
        std::string text;
        collect_title(*title, 0, text);
        // A title element without any text still sets an empty title, which stays distinct from
        // having no title.
        spec.title = std::move(text);
    }
    if (const XmlElement* legend = xml_find_child(*chart, "c:legend")) {
        const std::string_view pos = child_val(*legend, "c:legendPos").value_or("");
        // A missing or unknown position falls back to the right side.
        spec.legend = pos == "l"   ? doc::LegendPosition::Left
                      : pos == "t" ? doc::LegendPosition::Top
                      : pos == "b" ? doc::LegendPosition::Bottom
                                   : doc::LegendPosition::Right;
    }
    if (const XmlElement* labels = xml_find_child(*group, "c:dLbls"))
        spec.data_labels = child_val(*labels, "c:showVal") == std::optional<std::string_view>("1");

    // Axis ids from the group's `c:axId` values.
    std::vector<std::string_view> ids;
    for (const XmlNode& n : group->children) {
        const XmlElement* c = n.element();
        if (!c || c->name != "c:axId") continue;
        if (const auto v = xml_attr(*c, "val")) ids.push_back(*v);
        // The first id names the category axis, or the X axis of a scatter chart, and the second
        // the value axis; their order in the group matters.
        if (ids.size() == 2) break;
    }
    // With fewer than two ids given, fixed ones are looked up instead. An axis that is not found
    // leaves its options at their defaults.
    const XmlElement* cat_axis = find_axis(*plot, ids.size() >= 1 ? ids[0] : "500000001");
    const XmlElement* val_axis = find_axis(*plot, ids.size() >= 2 ? ids[1] : "500000002");

    doc::ChartOptions& o = spec.options;
    // The range is checked before the value is narrowed: 65,537 would otherwise wrap round to a
    // gap of 1. A value out of range leaves the option unset, and the hole size and slice angle
    // below follow the same pattern.
    if (auto v = child_val(*group, "c:gapWidth"))
        if (auto n = parse_chart_u64(*v); n && *n <= 0xFFFF) o.gap_width = static_cast<uint16_t>(*n);
    if (auto v = child_val(*group, "c:overlap")) o.overlap = parse_chart_i16(*v);
    if (auto v = child_val(*group, "c:holeSize"))
        if (auto n = parse_chart_u64(*v); n && *n < 256) o.hole_size = static_cast<uint8_t>(*n);
    if (auto v = child_val(*group, "c:firstSliceAng"))
        if (auto n = parse_chart_u64(*v); n && *n <= 0xFFFF) o.first_slice_angle = static_cast<uint16_t>(*n);
    if (val_axis) {
        if (const XmlElement* scaling = xml_find_child(*val_axis, "c:scaling")) {
            if (auto v = child_val(*scaling, "c:min")) o.value_min = parse_chart_f64(*v);
            if (auto v = child_val(*scaling, "c:max")) o.value_max = parse_chart_f64(*v);
        }
        if (auto v = child_val(*val_axis, "c:majorUnit")) o.value_major_unit = parse_chart_f64(*v);
        // A format linked to the source belongs to the cells and not to the axis, so it is not
        // recorded as an option.
        if (const XmlElement* fmt = xml_find_child(*val_axis, "c:numFmt"))
            if (xml_attr(*fmt, "sourceLinked") != std::optional<std::string_view>("1"))
                if (auto code = xml_attr(*fmt, "formatCode")) o.value_format = std::string(*code);
        // The option is the reverse of the element: gridlines are hidden when c:majorGridlines is
        // absent.
        o.hide_gridlines = xml_find_child(*val_axis, "c:majorGridlines") == nullptr;
        o.hide_value_axis = child_val(*val_axis, "c:delete") == std::optional<std::string_view>("1");
    }
    if (cat_axis) o.hide_category_axis = child_val(*cat_axis, "c:delete") == std::optional<std::string_view>("1");

    spec.formatting = read_chart_formatting(root);
    return doc::sanitized_chart_spec(std::move(spec));
}

namespace {

// Whether the regenerated text stands for the part read. A part our writer
// wrote is usually byte for byte what it writes again, and equal bytes parse
// to equal trees, so the stored bytes are compared first and the tree walk
// (a parse of the whole text) is left for parts another program wrote.
bool regenerates_part(std::string_view regenerated, const XmlElement& root, const PartMap& package,
                      std::string_view chart_part) {
    // Comparing the sizes first is required, since std::equal is given no end for the regenerated
    // text and would read past it if the stored part were longer.
    if (const PartBytes stored = find_part(package, chart_part);
        stored && stored->size() == regenerated.size() &&
        std::equal(stored->begin(), stored->end(), regenerated.begin(),
                   [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
        return true;
    return text_matches_tree(regenerated, root);
}

}  // namespace

// Without c:externalData the chart must hold literal values and is compared straight away. With
// it, the relationship, the content type, the regenerated part and the workbook are checked in
// turn, and the workbook is looked at last because its check needs the finished specification.
std::optional<doc::ChartSpec> recover_chart_spec(const XmlElement& root, const PartMap& package,
                                                 std::string_view chart_part) {
    const XmlElement* external = xml_find_child(root, "c:externalData");
    if (!external) {
        auto spec = read_chart_spec(root, false);
        if (!spec) return std::nullopt;
        if (!regenerates_part(write_chart_part(*spec), root, package, chart_part)) return std::nullopt;
        return spec;
    }
    const auto id = xml_attr(*external, "r:id");
    if (!id) return std::nullopt;
    const auto rels = read_relationships(package, chart_part);
    // The workbook has to be the single relationship of the part, and the checks below require it
    // to be the one named by r:id, inside the package and of the expected type.
    if (rels.size() != 1) return std::nullopt;
    const Relationship& rel = rels[0];
    if (rel.id != *id || rel.external || rel.rel_type != kPackageRelationshipType) return std::nullopt;
    const auto types = read_content_types(package);
    if (content_type_of(types, rel.target) != kSpreadsheetContentType) return std::nullopt;
    auto spec = read_chart_spec(root, true);
    if (!spec) return std::nullopt;
    // The relationship id is passed on so that the regenerated text names the same one as the
    // part; with another id the comparison would fail.
    if (!regenerates_part(write_chart_part(*spec, *id), root, package, chart_part)) return std::nullopt;
    const PartBytes book = find_part(package, rel.target);
    if (!book || !chart_workbook_matches(*book, *spec)) return std::nullopt;
    return spec;
}

}  // namespace tressel::docx
