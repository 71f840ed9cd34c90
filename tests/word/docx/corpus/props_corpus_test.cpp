// The paragraph and run property readers over the DOCX corpus: every
// `w:pPr` and `w:rPr` of every XML part reads with its values in range, and
// the direct formatting of body paragraphs and runs agrees with python-docx.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/xml.h"
#include "support/docx_corpus.h"
#include "support/theme_context_fixture.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(DREL_SOURCE_DIR) / "tests" / "word" / "docx" / "corpus";

template <class F>
void each_element(const XmlElement& e, F&& f, size_t depth = 0) {
    if (depth > kXmlMaxWalkDepth) return;
    f(e);
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) each_element(*c, f, depth + 1);
}

bool in(const std::optional<float>& v, float lo, float hi) { return !v || (*v >= lo && *v <= hi); }
bool lang_ok(const std::optional<std::string>& v) { return !v || (!v->empty() && v->size() <= 63); }

void check_run(const doc::CharProps& p, const std::string& where) {
    EXPECT_TRUE(in(p.size, 1, 1638) && in(p.size_cs, 1, 1638)) << where;
    EXPECT_TRUE(in(p.kern, 0, 1638) && in(p.position, -1584, 1584) && in(p.spacing, -1584, 1584)) << where;
    EXPECT_TRUE(in(p.scale, 1, 600)) << where;
    EXPECT_TRUE(lang_ok(p.lang) && lang_ok(p.lang_ea) && lang_ok(p.lang_bidi)) << where;
    EXPECT_FALSE(p.fmt_change || p.ins || p.del || p.link || p.link_target_frame || p.sym_font) << where;
    EXPECT_FALSE(p.text_effects) << where;  // no text-effect reader yet
}

void check_paragraph(const ParagraphPropsRead& r, const std::string& where) {
    const doc::ParaProps& p = r.para;
    EXPECT_TRUE(in(p.space_before, 0, 14400) && in(p.space_after, 0, 14400)) << where;
    if (p.line_spacing) {
        const bool multiple = p.line_spacing->rule == doc::LineSpacing::Rule::Multiple;
        EXPECT_TRUE(p.line_spacing->value >= (multiple ? 0.06f : 0.0f) &&
                    p.line_spacing->value <= (multiple ? 132.0f : 14400.0f))
            << where;
    }
    EXPECT_TRUE(!p.outline_level || *p.outline_level <= 9) << where;
    EXPECT_TRUE(!p.numbering || p.numbering->level <= 8) << where;
    EXPECT_TRUE(!p.tabs || p.tabs->size() <= 64) << where;
    EXPECT_TRUE(!p.drop_cap || (*p.drop_cap >= 1 && *p.drop_cap <= 10)) << where;
    EXPECT_TRUE(in(p.drop_cap_distance, 0, 1584)) << where;
    if (p.frame) {
        EXPECT_TRUE(in(p.frame->w, 0, 1584) && in(p.frame->h, 0, 1584)) << where;
        EXPECT_TRUE(in(p.frame->x, -1584, 1584) && in(p.frame->y, -1584, 1584)) << where;
    }
    EXPECT_FALSE(p.fmt_change || p.num_change || p.drop_cap_font) << where;
    check_run(r.mark, where);
}

class PropsCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir()))
            GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    }
};

TEST_F(PropsCorpus, EveryParagraphAndRunPropertyElementReads) {
    size_t files = 0, paragraphs = 0, runs = 0;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip) << file;
        ++files;
        const ThemeContext ctx = testing::context_of(*zip);
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            auto root = text ? read_xml_limited(*text) : std::expected<XmlElement, DocxError>{};
            if (!text || !root) continue;
            const std::string where = file.stem().string() + " " + name;
            each_element(*root, [&](const XmlElement& e) {
                if (e.name == "w:pPr") {
                    ++paragraphs;
                    check_paragraph(read_paragraph_properties(ctx, e), where);
                } else if (e.name == "w:rPr") {
                    ++runs;
                    check_run(read_run_properties(ctx, e), where);
                }
            });
        }
    }
    std::printf("%zu files: %zu w:pPr and %zu w:rPr read\n", files, paragraphs, runs);
    EXPECT_EQ(files, 35u);
    EXPECT_GT(paragraphs, 0u);
    EXPECT_GT(runs, 0u);
}

std::string run_command(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << cmd;
    return out;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) out.push_back(f);
    return out;
}

std::string pt(const std::optional<float>& v) {
    if (!v) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(*v));
    return buf;
}

bool same(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return true;
    if (ours == "-" || theirs == "-" || theirs == "?") return false;
    char* end = nullptr;
    const double a = std::strtod(ours.c_str(), &end);
    if (*end) return false;
    const double b = std::strtod(theirs.c_str(), &end);
    if (*end) return false;
    return std::fabs(a - b) <= 0.01;
}

std::string flag(const std::optional<bool>& v) { return !v ? "-" : *v ? "1" : "0"; }

std::string align_name(const std::optional<doc::Justification>& j) {
    if (!j) return "-";
    switch (*j) {
    case doc::Justification::Left: return "left";
    case doc::Justification::Center: return "center";
    case doc::Justification::Right: return "right";
    case doc::Justification::Justify: return "justify";
    case doc::Justification::Distribute: return "distribute";
    }
    return "?";
}

// The main document part's `w:body`.
std::optional<XmlElement> body_of(const fs::path& file, std::string& main_part) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parts = open_package(bytes);
    if (!parts) return std::nullopt;
    for (const Relationship& r : read_relationships(*parts, "")) {
        if (!r.rel_type.ends_with("/officeDocument")) continue;
        main_part = r.target;
        auto root = read_part_xml(*parts, r.target);
        if (!root || !*root) return std::nullopt;
        if (const XmlElement* body = xml_find_child(**root, "w:body")) return *body;
    }
    return std::nullopt;
}

// Why our reading of an element differs from python-docx's; empty when unexplained.
std::string reason(std::string_view field, const XmlElement* props, const std::string& theirs) {
    if (theirs == "?") return "python-docx cannot read the value";
    const XmlElement* ind = props ? xml_find_child(*props, "w:ind") : nullptr;
    if (field == "left" && ind && !xml_attr(*ind, "w:left") && xml_attr(*ind, "w:start"))
        return "w:start read as the start indent";
    if (field == "right" && ind && !xml_attr(*ind, "w:right") && xml_attr(*ind, "w:end"))
        return "w:end read as the end indent";
    const XmlElement* fonts = props ? xml_find_child(*props, "w:rFonts") : nullptr;
    if (field == "font" && fonts && xml_attr(*fonts, "w:asciiTheme")) return "theme font resolved";
    return "";
}

TEST_F(PropsCorpus, DirectFormattingAgreesWithPythonDocx) {
    const std::string listing = run_command("/usr/bin/python3 '" + (kScripts / "direct_formatting.py").string() +
                                            "' '" + testing::docx_corpus_dir().string() + "'");
    std::map<std::string, std::vector<std::vector<std::string>>> by_file;
    std::stringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        auto f = split(line);
        if (f.size() >= 2) by_file[f[0]].push_back(std::move(f));
    }
    size_t files = 0, skipped = 0, paragraphs = 0, runs = 0, values = 0, explained = 0, unexplained = 0;
    std::map<std::string, std::pair<size_t, std::string>> reasons;  // reason -> count, first example
    for (const auto& [stem, rows] : by_file) {
        if (rows.front()[1] == "SKIP") {
            ++skipped;
            std::printf("%s: python-docx does not open it (%s)\n", stem.c_str(), rows.front()[2].c_str());
            continue;
        }
        ++files;
        const fs::path file = testing::docx_corpus_dir() / (stem + ".docx");
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip);
        const ThemeContext ctx = testing::context_of(*zip);
        std::string main_part;
        const auto body = body_of(file, main_part);
        ASSERT_TRUE(body) << stem;
        std::vector<const XmlElement*> ps;
        for (const XmlNode& n : body->children)
            if (const XmlElement* c = n.element(); c && c->name == "w:p") ps.push_back(c);
        auto compare = [&](const std::string& where, std::string_view field, const XmlElement* props,
                           const std::string& ours, const std::string& theirs) {
            ++values;
            if (same(ours, theirs)) return;
            const std::string why = reason(field, props, theirs);
            if (!why.empty()) {
                ++explained;
                auto& [count, example] = reasons[why];
                if (count++ == 0)
                    example = stem + " " + where + " " + std::string(field) + ": ours " + ours + ", python-docx " + theirs;
                return;
            }
            ++unexplained;
            std::printf("%s %s %.*s: ours %s, python-docx %s\n", stem.c_str(), where.c_str(),
                        static_cast<int>(field.size()), field.data(), ours.c_str(), theirs.c_str());
        };
        for (const auto& row : rows) {
            const size_t pi = std::stoul(row[2]);
            ASSERT_LT(pi, ps.size()) << stem;
            const XmlElement& p = *ps[pi];
            if (row[1] == "P") {
                ASSERT_EQ(row.size(), 9u);
                ++paragraphs;
                const XmlElement* ppr = xml_find_child(p, "w:pPr");
                const doc::ParaProps pp = ppr ? read_paragraph_properties(ctx, *ppr).para : doc::ParaProps{};
                const std::string where = "paragraph " + row[2];
                compare(where, "space_before", ppr, pt(pp.space_before), row[3]);
                compare(where, "space_after", ppr, pt(pp.space_after), row[4]);
                compare(where, "left", ppr, pt(pp.indent_left), row[5]);
                compare(where, "right", ppr, pt(pp.indent_right), row[6]);
                compare(where, "first_line", ppr, pt(pp.indent_first), row[7]);
                compare(where, "alignment", ppr, align_name(pp.align), row[8]);
            } else if (row[1] == "R") {
                ASSERT_EQ(row.size(), 8u);
                ++runs;
                std::vector<const XmlElement*> rs;
                for (const XmlNode& n : p.children)
                    if (const XmlElement* c = n.element(); c && c->name == "w:r") rs.push_back(c);
                const size_t ri = std::stoul(row[3]);
                ASSERT_LT(ri, rs.size()) << stem << " paragraph " << pi;
                const XmlElement* rpr = xml_find_child(*rs[ri], "w:rPr");
                const doc::CharProps rp = rpr ? read_run_properties(ctx, *rpr) : doc::CharProps{};
                const std::string where = "paragraph " + row[2] + " run " + row[3];
                compare(where, "bold", rpr, flag(rp.bold), row[4]);
                compare(where, "italic", rpr, flag(rp.italic), row[5]);
                compare(where, "size", rpr, pt(rp.size), row[6]);
                compare(where, "font", rpr, rp.font.value_or("-"), row[7]);
            }
        }
    }
    std::printf("%zu files compared (%zu not opened by python-docx): %zu paragraphs, %zu runs, %zu values; "
                "%zu differences explained, %zu unexplained\n",
                files, skipped, paragraphs, runs, values, explained, unexplained);
    for (const auto& [why, seen] : reasons)
        std::printf("  %zu differences: %s (first: %s)\n", seen.first, why.c_str(), seen.second.c_str());
    EXPECT_GT(files, 0u);
    EXPECT_EQ(unexplained, 0u);
}

}  // namespace
}  // namespace tressel::docx
