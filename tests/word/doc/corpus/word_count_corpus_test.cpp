// Word counts of real documents: the text of every paragraph of the DOCX
// corpus (extracted by docx_word_counts.py until the library reads DOCX
// itself) counted by count_words and compared with the script's Python
// reference of the rule. Python's str.isalnum() knows letters and numbers by
// general category, the rule by the Alphabetic property and the number
// categories; a difference is explained when a category-based count here
// gives the reference's figure, and the characters that make it are listed.
// Any other difference fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "base/utf.h"
#include "support/temp_dir.h"
#include "word/doc/spans.h"

using namespace tressel::doc;
namespace fs = std::filesystem;

namespace {

std::string python_with_lxml() {
    for (const std::string& py : {std::string(TRESSEL_PYTHON), std::string("/usr/bin/python3")})
        if (std::system((py + " -c 'import lxml' 2>/dev/null").c_str()) == 0) return py;
    return {};
}

// A letter or number by general category, as str.isalnum() decides.
bool category_alnum(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// The rule with category letters in place of the Alphabetic property; also
// collects the characters on which the two disagree.
size_t category_count(std::string_view text, std::set<char32_t>& disagreeing) {
    size_t words = 0;
    bool counted = false;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = drel::base::decode_utf8(text, pos);
        if (drel::base::is_unicode_white_space(c) || c == 0xFFFC) {
            counted = false;
            continue;
        }
        std::string one;
        drel::base::append_utf8(one, c);
        if ((count_words(one) == 1) != category_alnum(c)) disagreeing.insert(c);
        if (!counted && category_alnum(c)) {
            counted = true;
            ++words;
        }
    }
    return words;
}

TEST(WordCountCorpus, EveryParagraphOfTheDocxCorpus) {
    const char* env = std::getenv("DREL_CORPUS_DIR");
    const fs::path dir = env && *env ? fs::path(env) : fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    if (!fs::is_directory(dir / "docx")) GTEST_SKIP() << "no DOCX corpus at " << dir;
    const std::string py = python_with_lxml();
    if (py.empty()) GTEST_SKIP() << "no python3 with lxml";
    const fs::path out = ::drel::testing::temp_root() / ("tressel_word_counts_" + std::to_string(getpid()) + ".jsonl");
    std::string cmd = py + " " + TRESSEL_WORD_COUNT_EXTRACTOR;
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "docx"))
        if (e.path().extension() == ".docx") {
            cmd += " '" + e.path().string() + "'";
            ++files;
        }
    cmd += " > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::ifstream in(out);
    size_t paragraphs = 0, words = 0, explained = 0;
    std::string line;
    while (std::getline(in, line)) {
        const nlohmann::json j = nlohmann::json::parse(line);
        const std::string text = j.at("text").get<std::string>();
        const size_t reference = j.at("count").get<size_t>();
        const size_t ours = count_words(text);
        ++paragraphs;
        words += ours;
        if (ours == reference) continue;
        std::set<char32_t> disagreeing;
        const size_t by_category = category_count(text, disagreeing);
        std::string chars;
        for (char32_t c : disagreeing) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " U+%04X(gc %d)", static_cast<unsigned>(c), u_charType(static_cast<UChar32>(c)));
            chars += buf;
        }
        if (by_category == reference && !disagreeing.empty()) {
            ++explained;
            std::cout << "  " << j.at("file").get<std::string>() << " " << j.at("part").get<std::string>() << " #"
                      << j.at("index") << ": " << ours << " words, reference " << reference
                      << " (Alphabetic but no letter or number by category:" << chars << ")\n";
        } else {
            ADD_FAILURE() << j.at("file") << " " << j.at("part") << " #" << j.at("index") << ": " << ours
                          << " words, reference " << reference << ": " << text;
        }
    }
    fs::remove(out);
    std::cout << files << " files, " << paragraphs << " paragraphs, " << words << " words, " << explained
              << " explained differences\n";
    EXPECT_GT(paragraphs, 4000u);
}

}  // namespace
