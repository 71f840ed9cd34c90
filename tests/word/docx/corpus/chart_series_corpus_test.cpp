// The chart parts of the corpus read for drawing, against an independent
// reading with Python's xml.etree (tests/tools/chart_series.py) under the same
// name rules: per part the first drawable group's kind, grouping, gap and
// overlap, the categories of the first series that has them, and every
// series' name, colour index, values and (scatter) X values.
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/read/chart/formatting_reader.h"
#include "docx/read/chart/render_context.h"
#include "docx/read/chart/series.h"
#include "docx/read/chart/theme_override.h"
#include "docx/values.h"
#include "support/docx_corpus.h"

namespace tressel::docx {
namespace {

using testing::command_output;
using testing::docx_corpus_files;

using Line = std::vector<std::string>;

// Splits rows at newlines and fields at tabs, keeping empty fields: "CAT", a tab and nothing more
// gives two fields, the second empty. Field positions therefore stay fixed when a name or category
// is empty.
std::vector<Line> split_lines(const std::string& text) {
    std::vector<Line> out;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        Line fields;
        size_t start = 0;
        for (size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(row.substr(start, tab - start));
        // The text after the last tab, or the whole row if it has no tab. This is why a Line has
        // at least one field even for a blank row.
        fields.push_back(row.substr(start));
        out.push_back(std::move(fields));
    }
    return out;
}

// Fixed six decimals, so 4.3 becomes "4.300000". That is not Python's repr, so the comparison with
// the script uses the doubles kept beside the lines and not this text.
std::string value_text(const std::optional<double>& v) {
    if (!v) return "-";
    return std::to_string(*v);
}

// A value field of the script: "-" or Python's repr of the double.
bool same_value(const std::string& field, const std::optional<double>& v) {
    // A dash matches only a missing value, and a number against a missing value is a mismatch as
    // well.
    if (field == "-") return !v;
    double d = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), d);
    // The whole field must be consumed, so "4.3x" fails. Equality is exact because Python's repr
    // is enough digits to read back the same double.
    return r.ec == std::errc{} && r.ptr == field.data() + field.size() && v && d == *v;
}

// The fallback is returned as given when the element, its val attribute or a readable integer is
// missing. A present value is pulled into range: a gap width of 600 becomes 500, while an overlap
// of -27 stays.
int64_t clamped_val(const XmlElement& group, std::string_view name, int64_t lo, int64_t hi, int64_t fallback) {
    const XmlElement* e = xml_find_child(group, name);
    const auto v = e ? xml_attr(*e, "val") : std::nullopt;
    const auto k = v ? parse_xml_int(*v) : std::nullopt;
    return k ? std::clamp(*k, lo, hi) : fallback;
}

// The lines the script writes for one part, from our readers.
std::vector<Line> read_part(const std::string& file, const std::string& part, const XmlElement& root,
                            std::vector<std::vector<std::optional<double>>>& values) {
    std::vector<Line> out;
    const XmlElement* chart = xml_find_child(root, "c:chart");
    const XmlElement* plot = chart ? xml_find_child(*chart, "c:plotArea") : nullptr;
    // No plot area, or no drawable group in it, yields no lines at all, not even the PART line.
    // The script has to do the same, because the two outputs are matched by position.
    if (!plot) return out;
    const XmlElement* group = nullptr;
    // Takes the first supported group in document order. In a plot area that combines several
    // groups, the later ones are ignored.
    for (const XmlNode& n : plot->children)
        if (const XmlElement* g = n.element(); g && chart_group_kind(g->name) != ChartGroupKind::Unsupported) {
            group = g;
            break;
        }
    if (!group) return out;
    const ChartGroupKind kind = chart_group_kind(group->name);
    int64_t grouping = 0;
    if (kind == ChartGroupKind::Bar || kind == ChartGroupKind::Line || kind == ChartGroupKind::Area) {
        // A missing grouping element or attribute counts as 0, since an empty optional equals
        // neither string.
        const XmlElement* g = xml_find_child(*group, "c:grouping");
        const auto v = g ? xml_attr(*g, "val") : std::nullopt;
        grouping = v == "percentStacked" ? 2 : v == "stacked" ? 1 : 0;
    }
    // The test indexes these fields by position: 5 is the gap width, 6 the overlap. Without a
    // value of its own the overlap is 100 for stacked groupings and 0 otherwise, so the grouping
    // must be known first.
    out.push_back({"PART", file, part, std::string(xml_local_name(group->name)), std::to_string(grouping),
                   std::to_string(clamped_val(*group, "c:gapWidth", 0, 500, 150)),
                   std::to_string(clamped_val(*group, "c:overlap", -100, 100, grouping ? 100 : 0))});
    // Stops at the first series that has a category element, even when no cache is found in it;
    // later series are not tried.
    for (const XmlNode& n : group->children) {
        const XmlElement* ser = n.element();
        const XmlElement* cat = ser && ser->name == "c:ser" ? xml_find_child(*ser, "c:cat") : nullptr;
        if (!cat) continue;
        // The first kind of cache found in this order wins, text before numbers and cached data
        // before literals.
        for (const char* name : {"c:strCache", "c:numCache", "c:strLit", "c:numLit"})
            if (const XmlElement* cache = xml_find_descendant(*cat, name)) {
                // A point without a value still gets a CAT line, with an empty field, so the
                // following categories keep their positions.
                for (const auto& p : read_cache_points(cache->children, 10'000)) out.push_back({"CAT", p.value_or("")});
                break;
            }
        break;
    }
    const bool scatter = kind == ChartGroupKind::Scatter;
    for (const ChartSeriesData& s : read_chart_series(*group, scatter, chart_builtin_colors())) {
        Line line = {"SER", s.name, std::to_string(s.index)};
        for (const auto& v : s.values) line.push_back(value_text(v));
        // One entry is added to values for each SER or X line, in the same order. The test walks
        // both in step, so a line pushed without its entry would shift the comparisons after it.
        values.push_back(s.values);
        out.push_back(std::move(line));
        if (scatter) {
            Line x = {"X"};
            for (const auto& v : s.x_values) x.push_back(value_text(v));
            values.push_back(s.x_values);
            out.push_back(std::move(x));
        }
    }
    return out;
}

TEST(ChartSeriesCorpus, AgreesWithXmlEtree) {
    const auto files = docx_corpus_files();
    std::string args;
    // Quoted so that a path with spaces stays one argument. The script gets the files in the order
    // in which the loop below reads them, which the comparison by position needs.
    for (const auto& f : files) args += " '" + f.string() + "'";
    int status = 0;
    const std::string script = std::string(DREL_SOURCE_DIR) + "/tests/tools/chart_series.py";
    const std::vector<Line> want = split_lines(command_output("python3 '" + script + "'" + args, status));
    ASSERT_EQ(status, 0);

    std::vector<Line> got;
    std::vector<std::vector<std::optional<double>>> numbers;  // per SER / X line, in order
    size_t parts = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto package = open_package(bytes);
        if (!package) continue;
        for (const auto& [name, data] : *package) {
            // Relationship parts also end up under this prefix and are left out by path. Other XML
            // parts stored here are dropped by the root element check that follows.
            if (!name.starts_with("word/charts/") || !name.ends_with(".xml") || name.find("/_rels/") != std::string::npos)
                continue;
            // The parser gets a view of the package's bytes without a copy, so the package has to
            // outlive the call.
            const auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
            if (!root || root->name != "c:chartSpace") continue;
            ++parts;
            for (Line& l : read_part(file.filename().string(), name, *root, numbers)) got.push_back(std::move(l));
            // Nothing in the corpus overrides its theme; the formatting reads without refusal or crash.
            EXPECT_EQ(read_chart_theme_override(*package, name, chart_builtin_colors()), chart_builtin_colors()) << name;
            (void)read_chart_formatting(*root);
        }
    }
    EXPECT_EQ(parts, 6u);
    // Fatal, because the loop reads both lists with one index.
    ASSERT_EQ(got.size(), want.size());
    size_t series_line = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const Line& g = got[i];
        const Line& w = want[i];
        ASSERT_FALSE(g.empty());
        // PART and CAT lines must agree field by field as text. SER and X lines hold numbers,
        // which the two sides format differently, so they are handled below.
        if (g[0] != "SER" && g[0] != "X") {
            EXPECT_EQ(g, w) << i;
            continue;
        }
        const auto& vals = numbers[series_line++];
        // A SER line starts with its tag, name and colour index, an X line with its tag alone. The
        // script's line must have that many fields plus one per value: a series of four values
        // makes 3 + 4 = 7.
        const size_t head = g[0] == "SER" ? 3 : 1;
        ASSERT_EQ(w.size(), head + vals.size()) << i;
        for (size_t k = 0; k < head; ++k) EXPECT_EQ(g[k], w[k]) << i;
        for (size_t k = 0; k < vals.size(); ++k) EXPECT_TRUE(same_value(w[head + k], vals[k])) << i << " " << w[head + k];
    }

    // What every one of the six parts holds.
    size_t checked = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i][0] != "PART") continue;
        ++checked;
        // Each part is expected to take eight lines: PART at i, four categories at i + 1 to i + 4
        // and three series at i + 5 to i + 7. The check keeps those indexes inside the list.
        ASSERT_LT(i + 7, got.size());
        for (size_t c = 0; c < 4; ++c) EXPECT_EQ(got[i + 1 + c], (Line{"CAT", "Category " + std::to_string(c + 1)}));
        for (size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(got[i + 5 + s][1], "Series " + std::to_string(s + 1));
            EXPECT_EQ(got[i + 5 + s].size(), 7u);
        }
        // Skips tag, name and index to compare the first series' values. Both sides pass through
        // value_text, so they agree to six decimals.
        EXPECT_EQ(Line(got[i + 5].begin() + 3, got[i + 5].end()),
                  (Line{value_text(4.3), value_text(2.5), value_text(3.5), value_text(4.5)}));
        if (got[i][1] == "oxmlsdk__complex01-everything.docx") {
            // The one file whose gap and overlap are pinned to values, which shows that they are
            // read from the part: the fallbacks would be 150 and 0 or 100.
            EXPECT_EQ(got[i][5], "219");
            EXPECT_EQ(got[i][6], "-27");
        }
    }
    EXPECT_EQ(checked, 6u);
}

}  // namespace
}  // namespace tressel::docx
