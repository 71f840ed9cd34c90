#pragma once
// Where the DOCX corpus is and how its packages are opened, for the corpus
// tests of the word library.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/command_output.h"
#include "docx/xml.h"
#include "platform/zip_reader.h"

namespace tressel::docx::testing {

// The corpus sits next to the checkout unless DREL_CORPUS_DIR names another place.
inline std::filesystem::path docx_corpus_dir() {
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return std::filesystem::path(env) / "docx";
    return std::filesystem::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

// The DOCX files of the corpus, sorted by name.
inline std::vector<std::filesystem::path> docx_corpus_files() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(docx_corpus_dir()))
        if (e.path().extension() == ".docx") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::optional<drel::platform::ZipArchive> open_docx(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto zip = drel::platform::ZipArchive::open(bytes);
    if (!zip) return std::nullopt;
    return std::move(*zip);
}

// Calls `f` with the file name, part name and root of every XML part of the
// corpus that reads (of the one file `only` when that is given).
template <class F>
void each_corpus_part(F&& f, std::string_view only = {}) {
    for (const std::filesystem::path& file : docx_corpus_files()) {
        if (!only.empty() && file.filename() != only) continue;
        auto zip = open_docx(file);
        if (!zip) continue;
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            if (!text) continue;
            auto root = read_xml_limited(*text);
            if (root) f(file.filename().string(), name, *root);
        }
    }
}

// Calls `f` on `e` and every element below it, down to the walk depth bound.
template <class F>
void each_element(const XmlElement& e, F&& f, size_t depth = 0) {
    if (depth > kXmlMaxWalkDepth) return;
    f(e);
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) each_element(*c, f, depth + 1);
}

using drel::testing::command_output;

// The wait status of a shell command; `out` (when given) gets what it prints.
inline int run_command(const std::string& cmd, std::string* out = nullptr) {
    int status = 0;
    std::string text = command_output(cmd, status);
    if (out) *out = std::move(text);
    return status;
}

}  // namespace tressel::docx::testing
