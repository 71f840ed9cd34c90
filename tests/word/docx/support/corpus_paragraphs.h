#pragma once
// The paragraphs and runs of a corpus DOCX with their direct properties,
// and its style sheet, read with the property readers: what the effective
// property tests and benchmark resolve. Every `w:p` of the main document
// part is taken (nested ones too, to a bounded depth) with its `w:r`
// children and those of its hyperlinks.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "docx/package.h"
#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/styles/style_sheet.h"
#include "support/docx_corpus.h"
#include "support/styles_part.h"
#include "support/theme_context_fixture.h"

namespace tressel::docx::testing {

struct CorpusRun {
    doc::CharProps props;
    // Index among the paragraph's own `w:r` children; none for runs of a
    // hyperlink.
    std::optional<size_t> direct_index;
};

struct CorpusParagraph {
    doc::ParaProps props;
    std::vector<CorpusRun> runs;
    // Index among the body's own paragraphs (outside tables and content
    // controls); none for the others.
    std::optional<size_t> body_index;
};

struct CorpusDocument {
    std::string stem;
    WordStyleSheet sheet;
    std::vector<CorpusParagraph> paragraphs;
};

namespace detail {

inline void collect_runs(const ThemeContext& ctx, const XmlElement& parent, bool direct,
                         std::vector<CorpusRun>& runs) {
    size_t count = 0;
    for (const XmlNode& n : parent.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "w:r") {
            const XmlElement* rpr = xml_find_child(*c, "w:rPr");
            CorpusRun r{rpr ? read_run_properties(ctx, *rpr) : doc::CharProps{}, std::nullopt};
            if (direct) r.direct_index = count++;
            runs.push_back(std::move(r));
        } else if (c->name == "w:hyperlink") {
            collect_runs(ctx, *c, false, runs);
        }
    }
}

inline void collect_paragraphs(const ThemeContext& ctx, const XmlElement& e, bool in_body, size_t depth,
                               CorpusDocument& out, size_t& body_count) {
    if (depth > 64) return;
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "w:p") {
            CorpusParagraph p;
            if (const XmlElement* ppr = xml_find_child(*c, "w:pPr")) p.props = read_paragraph_properties(ctx, *ppr).para;
            collect_runs(ctx, *c, true, p.runs);
            if (in_body) p.body_index = body_count++;
            out.paragraphs.push_back(std::move(p));
        }
        collect_paragraphs(ctx, *c, false, depth + 1, out, body_count);
    }
}

}  // namespace detail

// The target of the first relationship of `source` whose type ends in
// `kind` ("/officeDocument", "/styles").
inline std::optional<std::string> related_part(const PartMap& parts, std::string_view source, std::string_view kind) {
    for (const Relationship& r : read_relationships(parts, source))
        if (!r.external && r.rel_type.ends_with(kind)) return r.target;
    return std::nullopt;
}

// The document of a corpus file, its main part and styles part found
// through the relationships; none when the package or its main part cannot
// be read.
inline std::optional<CorpusDocument> read_corpus_document(const std::filesystem::path& file) {
    auto zip = open_docx(file);
    if (!zip) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto parts = open_package(bytes);
    if (!parts) return std::nullopt;
    const ThemeContext ctx = context_of(*zip);
    CorpusDocument doc;
    doc.stem = file.stem().string();
    const StylePropReaders readers{
        [&ctx](const XmlElement& ppr) { return read_paragraph_properties(ctx, ppr).para; },
        [&ctx](const XmlElement& rpr) { return read_run_properties(ctx, rpr); },
    };
    const std::string main_name = related_part(*parts, "", "/officeDocument").value_or("word/document.xml");
    if (const auto styles_name = related_part(*parts, main_name, "/styles"))
        if (auto styles = read_part_xml(*parts, *styles_name); styles && *styles)
            doc.sheet = read_styles_part(**styles, readers);
    auto main = read_part_xml(*parts, main_name);
    if (!main || !*main) return std::nullopt;
    size_t body_count = 0;
    if (const XmlElement* body = xml_find_child(**main, "w:body"))
        detail::collect_paragraphs(ctx, *body, true, 0, doc, body_count);
    return doc;
}

}  // namespace tressel::docx::testing
