// List labels of real documents: the list definitions and numbered paragraphs
// of five corpus files (extracted by docx_lists.py until the library reads
// DOCX itself) walked in reading order. When LibreOffice is installed, its
// plain-text export (which prints list labels) is aligned with the paragraphs
// and compared label by label. Differences with a known reason are counted by
// reason (the export prints its own bullet glyph by level; it counts a level
// that a deeper paragraph passed over); any other difference fails the test.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "support/temp_dir.h"
#include "word/doc/list_counter.h"

using namespace tressel::doc;
namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"docx4j__realdoc-getting-started-toc", "oxmlsdk__realdoc-wgig-background-report",
                              "oxmlsdk__complex01-everything", "oxmlsdk__smartart1",
                              "pandoc__lists_continuing-multicol"};

// A Python with lxml: the build's interpreter, else the system one.
std::string python_with_lxml() {
    for (const std::string& py : {std::string(TRESSEL_PYTHON), std::string("/usr/bin/python3")})
        if (std::system((py + " -c 'import lxml' 2>/dev/null").c_str()) == 0) return py;
    return {};
}

ListLevel read_level(const nlohmann::json& j) {
    ListLevel l;
    l.text = j.at("text").get<std::string>();
    l.fmt = parse_num_fmt(j.at("fmt").get<std::string>());
    l.start = j.at("start").get<uint32_t>();
    l.restart = j.at("restart").get<bool>();
    if (!j.at("restart_level").is_null()) l.restart_level = j.at("restart_level").get<uint8_t>();
    l.is_legal = j.at("is_legal").get<bool>();
    return l;
}

WordNumbering read_numbering(const nlohmann::json& j) {
    WordNumbering n;
    for (const auto& a : j.at("abstract_nums")) {
        AbstractNum abs{a.at("id").get<uint32_t>()};
        for (const auto& l : a.at("levels")) abs.levels.push_back(read_level(l));
        n.abstract_nums.push_back(std::move(abs));
    }
    for (const auto& i : j.at("nums")) {
        NumInstance inst{i.at("id").get<uint32_t>(), i.at("abstract_id").get<uint32_t>()};
        for (const auto& o : i.at("start_overrides"))
            inst.start_overrides.push_back(StartOverride{o.at(0).get<uint8_t>(), o.at(1).get<uint32_t>()});
        for (const auto& o : i.at("level_overrides"))
            inst.level_overrides.push_back(LevelOverride{o.at("level").get<uint8_t>(), read_level(o.at("definition"))});
        n.nums.push_back(std::move(inst));
    }
    return n;
}

std::string trim(std::string s) {
    const char* ws = " \t\r\n";
    s.erase(0, s.find_first_not_of(ws) == std::string::npos ? s.size() : s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

// The glyph LibreOffice's text export prints for a bullet: it does not print
// the level text (a Symbol or Wingdings character, "o" in Courier New, "-")
// but a bullet chosen by the paragraph's level, cycling through three.
std::string exported_bullet(uint8_t level) {
    static const char* const kGlyphs[] = {"\u2022", "\u25E6", "\u25AA"};
    return kGlyphs[level % 3];
}

// LibreOffice counts a level that a deeper paragraph passed over as used once
// (at its start), so the next paragraph at that level continues from there;
// our counters show a skipped level at its start without starting it. This
// replays the walk that way, to name that difference when it is the reason.
void count_skipped_levels(ListCounterState& state, const WordNumbering& numbering, uint32_t num, uint8_t level) {
    const NumInstance* inst = nullptr;
    for (const auto& n : numbering.nums)
        if (n.id == num) { inst = &n; break; }
    if (!inst) return;
    for (auto& list : state.lists) {
        if (list.abstract_id != inst->abstract_id) continue;
        for (uint8_t k = 0; k < std::min<uint8_t>(level, 8); ++k) {
            const ListLevel* def = numbering_level(numbering, num, k);
            if (!def || def->fmt == NumFmt::None || list.states[k].started) continue;
            list.counters[k] = list.states[k].override_pending ? list.states[k].override_start : def->start;
            list.states[k] = LevelState{false, 0, true};
        }
        return;
    }
}

struct Labelled {
    std::string ours, text, skipped_counted;  // our label, paragraph text, label with skipped levels counted
    bool bullet = false;
    bool numbered = false;
    uint8_t level = 0;
};

// Where `text` (up to `tend`) ends in `line` (up to `lend`): the start of the
// match, or npos. A note mark (\x01) in the text matches the run of digits
// the export prints for the note.
size_t match_tail(const std::string& line, size_t lend, const std::string& text, size_t tend) {
    while (tend > 0) {
        if (text[tend - 1] == '\x01') {
            size_t digits = lend;
            while (digits > 0 && line[digits - 1] >= '0' && line[digits - 1] <= '9') --digits;
            for (size_t from = digits; from <= lend; ++from) {
                const size_t at = match_tail(line, from, text, tend - 1);
                if (at != std::string::npos) return at;
            }
            return std::string::npos;
        }
        if (lend == 0 || line[lend - 1] != text[tend - 1]) return std::string::npos;
        --lend, --tend;
    }
    return lend;
}

// Longest common subsequence of paragraphs and export lines: a numbered
// paragraph matches a line ending with its text, any other paragraph a line
// equal to it. Aligning every paragraph (not only the numbered ones) keeps a
// list item from matching an earlier unnumbered paragraph with the same text.
// Gives, per paragraph, the line and where its text starts there.
std::vector<std::pair<long, size_t>> align(const std::vector<Labelled>& paras, const std::vector<std::string>& lines) {
    const size_t n = paras.size(), m = lines.size();
    auto where = [&](size_t i, size_t k) {
        const std::string& t = paras[i].text;
        const std::string& l = lines[k];
        if (t.empty()) return std::string::npos;
        const size_t at = match_tail(l, l.size(), t, t.size());
        return paras[i].numbered || at == 0 ? at : std::string::npos;
    };
    auto match = [&](size_t i, size_t k) { return where(i, k) != std::string::npos; };
    std::vector<std::vector<uint32_t>> best(n + 1, std::vector<uint32_t>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t k = m; k-- > 0;)
            best[i][k] = match(i, k) ? best[i + 1][k + 1] + 1 : std::max(best[i + 1][k], best[i][k + 1]);
    std::vector<std::pair<long, size_t>> at(n, {-1, 0});
    for (size_t i = 0, k = 0; i < n && k < m;) {
        if (match(i, k) && best[i][k] == best[i + 1][k + 1] + 1) {
            at[i] = {long(k), where(i, k)};
            ++i, ++k;
        } else if (best[i + 1][k] >= best[i][k + 1]) {
            ++i;
        } else {
            ++k;
        }
    }
    return at;
}

}  // namespace

TEST(ListLabelsCorpus, ExportLineMatching) {
    const size_t none = std::string::npos;
    struct Case {
        std::string line, text;
        size_t at;
    } cases[] = {
        {"1. Lorem ipsum", "Lorem ipsum", 3},
        {"Lorem ipsum", "Lorem ipsum", 0},
        {"(ii) observers39. Both", "observers\x01. Both", 5},  // note number printed inline
        {"4. in 20053.", "in 2005\x01.", 3},                   // the note's digits follow digits
        {"4. text", "text\x01", 3},                             // a note without a printed number
        {"1. other", "Lorem", none},
        {"x", "longer than the line", none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_tail(c.line, c.line.size(), c.text, c.text.size()), c.at) << c.line << " / " << c.text;

    // A list item whose text also stands alone earlier is found at its own line.
    std::vector<Labelled> paras(3);
    paras[0].text = "Same text";
    paras[1].text = "Other";
    paras[2].text = "Same text";
    paras[2].numbered = true;
    const std::vector<std::string> lines = {"Same text", "Other", "1. Same text"};
    const auto at = align(paras, lines);
    EXPECT_EQ(at[2].first, 2);
    EXPECT_EQ(lines[2].substr(0, at[2].second), "1. ");
}

TEST(ListLabelsCorpus, FiveDocuments) {
    const char* env = std::getenv("DREL_CORPUS_DIR");
    const fs::path dir = env && *env ? fs::path(env) : fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    if (!fs::is_directory(dir / "docx")) GTEST_SKIP() << "no DOCX corpus at " << dir;
    const std::string py = python_with_lxml();
    if (py.empty()) GTEST_SKIP() << "no python3 with lxml";
    const fs::path tmp = ::drel::testing::temp_root() / ("tressel_lists_" + std::to_string(getpid()));
    fs::create_directories(tmp);
    size_t total_labels = 0, compared = 0, unmatched = 0, bullets = 0, skipped = 0, unexplained = 0;
    bool have_libreoffice = false;
    for (const char* name : kFiles) {
        const fs::path src = dir / "docx" / (std::string(name) + ".docx");
        const fs::path out = tmp / (std::string(name) + ".json");
        const std::string cmd = py + " " + TRESSEL_LIST_EXTRACTOR + " '" + src.string() + "' '" + out.string() +
                                "' --libreoffice";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        const nlohmann::json j = nlohmann::json::parse(in);
        const WordNumbering numbering = read_numbering(j);

        ListCounterState state, skipping;
        std::vector<Labelled> paras;  // every paragraph in reading order
        size_t labels = 0;
        std::string first_labels;
        for (const auto& p : j.at("paragraphs")) {
            Labelled para;
            // The label leads the first line of a paragraph with line breaks.
            const std::string text = p.at("text").get<std::string>();
            para.text = trim(text.substr(0, text.find('\n')));
            const auto num = p.at("num").get<uint32_t>();
            para.numbered = num != 0;
            if (num != 0) {
                const auto level = p.at("level").get<uint8_t>();
                const auto label = next_list_label(state, numbering, num, level);
                const auto other = next_list_label(skipping, numbering, num, level);
                if (other) count_skipped_levels(skipping, numbering, num, level);
                const ListLevel* def = numbering_level(numbering, num, std::min<uint8_t>(level, 8));
                // A label exactly when the level exists and is not of format none.
                EXPECT_EQ(label.has_value(), def && def->fmt != NumFmt::None) << name << " " << num << "/" << int(level);
                if (label) {
                    EXPECT_TRUE(drel::base::is_valid_utf8(label->text)) << name;
                    para.ours = label->text;
                    para.skipped_counted = other ? other->text : std::string();
                    para.bullet = label->level.fmt == NumFmt::Bullet;
                    para.level = std::min<uint8_t>(level, 8);
                    if (labels < 12) first_labels += (labels ? " | " : ": ") + label->text;
                    ++labels;
                }
            }
            paras.push_back(std::move(para));
        }
        total_labels += labels;
        std::cout << name << ": " << labels << " labels" << first_labels << "\n";

        if (j.at("libreoffice").is_null()) continue;
        have_libreoffice = true;
        std::vector<std::string> lines;
        for (const auto& l : j.at("libreoffice")) lines.push_back(trim(l.get<std::string>()));
        const auto at = align(paras, lines);
        for (size_t i = 0; i < paras.size(); ++i) {
            const Labelled& p = paras[i];
            if (p.ours.empty() && !p.bullet) continue;
            if (at[i].first < 0) {
                ++unmatched;
                std::cout << "  not found in the export (" << name << "): \"" << p.ours << "\" before \""
                          << p.text.substr(0, 40) << "\" ("
                          << (p.text.empty() ? "empty paragraph, nothing to find it by" : "text differs in the export")
                          << ")\n";
                continue;
            }
            const std::string theirs = trim(lines[size_t(at[i].first)].substr(0, at[i].second));
            const std::string ours = trim(p.ours);
            ++compared;
            if (theirs == ours) continue;
            const char* reason = nullptr;
            if (p.bullet && exported_bullet(p.level) == theirs) {
                ++bullets;
                continue;  // the export's own bullet glyph, counted only
            }
            if (theirs == trim(p.skipped_counted)) {
                ++skipped;
                reason = "skipped level: LibreOffice counts a level a deeper paragraph passed over";
            } else {
                ++unexplained;
                reason = "UNEXPLAINED";
            }
            std::cout << "  difference in " << name << ": ours \"" << ours << "\", LibreOffice \"" << theirs
                      << "\" before \"" << p.text.substr(0, 40) << "\" (" << reason << ")\n";
        }
    }
    fs::remove_all(tmp);
    std::cout << total_labels << " labels";
    if (have_libreoffice)
        std::cout << "; " << compared << " compared with LibreOffice (" << unmatched
                  << " labelled paragraphs not found in its export), " << bullets + skipped + unexplained
                  << " differences: " << bullets << " bullet glyph of the export, " << skipped << " skipped level, "
                  << unexplained << " unexplained\n";
    else
        std::cout << "; LibreOffice not installed, no comparison\n";
    EXPECT_GT(total_labels, 400u);
    EXPECT_EQ(unexplained, 0u) << "a difference from LibreOffice without a known reason";
}
