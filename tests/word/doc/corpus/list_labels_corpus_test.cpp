// List labels of real documents: the list definitions and numbered paragraphs
// of five corpus files (extracted by docx_lists.py until the library reads
// DOCX itself) walked in reading order. When LibreOffice is installed, its
// plain-text export (which prints list labels) is compared label by label and
// every difference is printed; without it only the walk itself is checked.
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

}  // namespace

TEST(ListLabelsCorpus, FiveDocuments) {
    const char* dir = std::getenv("DREL_CORPUS_DIR");
    if (!dir) GTEST_SKIP() << "DREL_CORPUS_DIR not set";
    const std::string py = python_with_lxml();
    if (py.empty()) GTEST_SKIP() << "no python3 with lxml";
    const fs::path tmp = fs::temp_directory_path() / ("tressel_lists_" + std::to_string(getpid()));
    fs::create_directories(tmp);
    size_t total_labels = 0, compared = 0, differences = 0;
    bool have_libreoffice = false;
    for (const char* name : kFiles) {
        const fs::path src = fs::path(dir) / "docx" / (std::string(name) + ".docx");
        const fs::path out = tmp / (std::string(name) + ".json");
        const std::string cmd = py + " " + TRESSEL_LIST_EXTRACTOR + " '" + src.string() + "' '" + out.string() +
                                "' --libreoffice";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        const nlohmann::json j = nlohmann::json::parse(in);
        const WordNumbering numbering = read_numbering(j);

        ListCounterState state;
        std::vector<std::pair<std::string, std::string>> labelled;  // label, paragraph text
        for (const auto& p : j.at("paragraphs")) {
            const auto num = p.at("num").get<uint32_t>();
            if (num == 0) continue;
            const auto level = p.at("level").get<uint8_t>();
            const auto label = next_list_label(state, numbering, num, level);
            const ListLevel* def = numbering_level(numbering, num, std::min<uint8_t>(level, 8));
            // A label exactly when the level exists and is not of format none.
            EXPECT_EQ(label.has_value(), def && def->fmt != NumFmt::None) << name << " " << num << "/" << int(level);
            if (!label) continue;
            EXPECT_TRUE(drel::base::is_valid_utf8(label->text)) << name;
            ++total_labels;
            labelled.emplace_back(label->text, trim(p.at("text").get<std::string>()));
        }
        std::cout << name << ": " << labelled.size() << " labels";
        for (size_t i = 0; i < labelled.size() && i < 12; ++i) std::cout << (i ? " | " : ": ") << labelled[i].first;
        std::cout << "\n";

        if (j.at("libreoffice").is_null()) continue;
        have_libreoffice = true;
        // Each labelled paragraph against the next export line that ends with its text.
        const auto& lines = j.at("libreoffice");
        size_t cursor = 0;
        for (const auto& [ours, text] : labelled) {
            if (text.empty()) continue;
            for (size_t k = cursor; k < lines.size(); ++k) {
                const std::string line = trim(lines[k].get<std::string>());
                if (line.size() < text.size() || line.compare(line.size() - text.size(), text.size(), text) != 0)
                    continue;
                cursor = k + 1;
                const std::string theirs = trim(line.substr(0, line.size() - text.size()));
                ++compared;
                if (theirs != trim(ours)) {
                    ++differences;
                    std::cout << "  difference in " << name << ": ours \"" << ours << "\", LibreOffice \"" << theirs
                              << "\" before \"" << text.substr(0, 40) << "\"\n";
                }
                break;
            }
        }
    }
    fs::remove_all(tmp);
    std::cout << total_labels << " labels; "
              << (have_libreoffice ? std::to_string(compared) + " compared with LibreOffice, " +
                                         std::to_string(differences) + " differences"
                                   : std::string("LibreOffice not installed, no comparison"))
              << "\n";
    EXPECT_GT(total_labels, 400u);
}
