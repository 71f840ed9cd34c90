// Every chart part of the corpus packages reads, and the chart agrees with an
// independent tree reading of the same XML (chart_probe.py): series names,
// values, missing points, categories and title.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "corpus/corpus.h"
#include "ooxml_chart/parser.h"
#include "platform/zip_reader.h"

namespace drel::testing {
namespace {

using ooxml_chart::OoxmlChart;
using ooxml_chart::OoxmlChartKind;

// The exit status is 0 only when python3 starts and runs an empty program. Its output is thrown
// away so that a missing interpreter leaves no noise in the test log.
bool have_python() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

// The probe's reading of every chart part in the packages.
nlohmann::json probe(const std::vector<std::filesystem::path>& packages) {
    // All packages go on one command line, so the interpreter starts once for the whole corpus.
    // The quotes keep a path with spaces together as one argument.
    std::string cmd = "python3 '" DREL_SOURCE_DIR "/tests/corpus/chart_probe.py'";
    for (const auto& p : packages) cmd += " '" + p.string() + "'";
    std::string out;
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
    }
    // With exceptions off, output that is not JSON comes back as a discarded value instead of a
    // throw, and the test reports that as a failed probe.
    return nlohmann::json::parse(out, nullptr, false);
}

std::optional<std::string> read_part(const std::filesystem::path& package, const std::string& part) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(package));
    auto zip = platform::ZipArchive::open(bytes);
    if (!zip) return std::nullopt;
    auto text = zip->read_string(*zip->find(part), 64u << 20);
    if (!text) return std::nullopt;
    return *text;
}

// Differences between our chart and the probe's reading, empty when none.
std::string compare(const std::optional<OoxmlChart>& chart, const nlohmann::json& expected) {
    const auto& series = expected["series"];
    const bool has_title = expected["title"].is_string();
    // A part in which the probe finds neither series nor title must give no chart on our side
    // either, so here an empty result is the agreement.
    if (series.empty() && !has_title) return chart ? "a chart where the probe sees nothing; " : "";
    if (!chart) return "no chart; ";
    std::string diff;
    // The text is fetched only when the probe has a title, as get would throw on a JSON null. A
    // title on one side only is caught by the first half.
    if (chart->title.has_value() != has_title || (has_title && *chart->title != expected["title"].get<std::string>()))
        diff += "title differs; ";
    // Returns at once, because the loop below uses one index for both lists.
    if (chart->series.size() != series.size())
        return diff + fmt::format("{} series, probe {}; ", chart->series.size(), series.size());
    for (size_t i = 0; i < series.size(); ++i) {
        const auto& s = chart->series[i];
        const auto& e = series[i];
        if (s.name != e["name"].get<std::string>()) diff += fmt::format("series {} name '{}'; ", i, s.name);
        // The expected length is the larger of the declared count and the highest index plus one.
        // With a count of 4 and values at 0 and 5, the size becomes 6.
        size_t size = e["count"].is_number() ? e["count"].get<size_t>() : 0;
        std::map<size_t, double> points;
        for (const auto& [idx, v] : e["values"].items()) {
            points[std::stoul(idx)] = v.get<double>();
            size = std::max(size, std::stoul(idx) + 1);
        }
        // Different lengths end the work on this series, since the loop below reads our values up
        // to the probe's size.
        if (s.values.size() != size) {
            diff += fmt::format("series {} has {} values, probe {}; ", i, s.values.size(), size);
            continue;
        }
        std::vector<uint32_t> missing;
        for (size_t p = 0; p < size; ++p) {
            auto it = points.find(p);
            // A point the probe does not have must be held as 0.0 in our list. Values are compared
            // exactly, with no tolerance.
            if (s.values[p] != (it == points.end() ? 0.0 : it->second)) diff += fmt::format("series {} value {}; ", i, p);
            // Only gaps below the declared count are missing points. With a count of 4 and values
            // at 0 and 5, points 1, 2 and 3 are missing, while 4 is mere filler and is not listed.
            if (it == points.end() && e["count"].is_number() && p < e["count"].get<size_t>())
                missing.push_back(static_cast<uint32_t>(p));
        }
        if (s.missing_points != missing) diff += fmt::format("series {} missing points; ", i);
    }
    std::vector<std::string> cats;
    for (const auto& [idx, text] : expected["categories"].items()) {
        // Placed by index and not appended, since keys may come in text order, "10" before "2".
        // The list only grows, and an index without a category stays an empty string.
        size_t at = std::stoul(idx);
        if (cats.size() <= at) cats.resize(at + 1);
        cats[at] = text.get<std::string>();
    }
    if (chart->categories != cats) diff += "categories differ; ";
    return diff;
}

TEST(OoxmlChartCorpus, EveryChartPartAgreesWithTheProbe) {
    DREL_REQUIRE_CORPUS();
    if (!have_python()) GTEST_SKIP() << "no python3";
    auto packages = corpus_files("docx");
    for (const auto& p : corpus_files("hwpx")) packages.push_back(p);
    nlohmann::json found = probe(packages);
    // The object check comes first because indexing a discarded value by key would throw.
    ASSERT_TRUE(found.is_object() && found["parts"].is_array()) << "probe failed";

    size_t charts = 0, nothing = 0;
    // Differences are gathered and shown together at the end, so one bad part does not hide the
    // others.
    std::vector<std::string> failures;
    for (const auto& part : found["parts"]) {
        const std::string where = std::filesystem::path(part["package"].get<std::string>()).filename().string() + ":" +
                                  part["part"].get<std::string>();
        auto xml = read_part(part["package"].get<std::string>(), part["part"].get<std::string>());
        if (!xml) {
            failures.push_back(where + ": unreadable");
            continue;
        }
        auto chart = ooxml_chart::parse_ooxml_chart(*xml);
        (chart ? charts : nothing) += 1;
        // Compared even when there is no chart, since that may be just what the probe expects.
        if (std::string d = compare(chart, part); !d.empty()) failures.push_back(where + ": " + d);
    }
    EXPECT_TRUE(failures.empty()) << fmt::format("{}", fmt::join(failures, "\n"));
    // Six chart parts in the word packages, one in the HWPX package; the one
    // part of the newer chart vocabulary gives nothing.
    EXPECT_GE(charts, 7u);
    // Both counts are lower bounds: the corpus may grow, yet the test cannot pass on an empty list
    // of parts.
    EXPECT_GE(nothing, 1u);
}

TEST(OoxmlChartCorpus, HwpxThreeDimensionalBarChart) {
    DREL_REQUIRE_CORPUS();
    const auto file = corpus_dir() / "hwpx" / "hwpxlib__err20230426-chart.hwpx";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "chart package not in the corpus";
    auto xml = read_part(file, "Chart/chart1.xml");
    ASSERT_TRUE(xml);
    auto chart = ooxml_chart::parse_ooxml_chart(*xml);
    ASSERT_TRUE(chart);
    // Read as the flat column chart; the title element has no text and there
    // are three series.
    EXPECT_EQ(chart->kind, OoxmlChartKind::Column);
    EXPECT_EQ(chart->title, "Chart Title");
    EXPECT_EQ(chart->categories, (std::vector<std::string>{"항목 1", "항목 2", "항목 3", "항목 4"}));
    ASSERT_EQ(chart->series.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chart->series[i].name, fmt::format("계열 {}", i + 1));
        EXPECT_EQ(chart->series[i].values.size(), 4u);
        EXPECT_EQ(chart->series[i].kind, OoxmlChartKind::Column);
        EXPECT_TRUE(chart->series[i].missing_points.empty());
    }
    EXPECT_EQ(chart->series[0].values, (std::vector<double>{4.3, 2.5, 3.5, 4.5}));
}

}  // namespace
}  // namespace drel::testing
