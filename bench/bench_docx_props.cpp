// The property readers over already parsed trees: every paragraph, run,
// table, row, cell, section and note property element of the DOCX corpus,
// read again and again.
//   bench_docx_props [corpus folder]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/package.h"
#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/section_props.h"
#include "docx/read/props/table_props.h"
#include "docx/xml.h"

using namespace drel::bench;
using namespace tressel;
using namespace tressel::docx;

namespace {

// The walk visits an element before its children and goes on below a match, so a w:rPr inside a
// w:pPr is collected as an element of its own. The result holds pointers into the tree, which must
// outlive it. Elements deeper than kXmlMaxWalkDepth are left out, which bounds the recursion.
void collect(const XmlElement& e, std::vector<const XmlElement*>& out, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    static constexpr std::string_view kNames[] = {"w:pPr",   "w:rPr",    "w:tblPr",      "w:tblPrEx",
                                                  "w:trPr",  "w:tcPr",   "w:sectPr",     "w:footnotePr",
                                                  "w:endnotePr"};
    // The names are all different, so an element is added at most once.
    for (std::string_view n : kNames)
        if (e.name == n) out.push_back(&e);
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) collect(*c, out, depth + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = corpus_dir(argc, argv) / "docx";
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "no DOCX corpus at %s\n", dir.c_str());
        return 1;
    }
    std::vector<XmlElement> trees;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".docx") continue;
        const auto bytes = read_file(entry.path());
        auto parts = open_package(bytes);
        if (!parts) continue;
        for (const auto& [name, data] : *parts) {
            // Relationship parts end in .rels and are passed over here, as are entries without
            // data.
            if (!name.ends_with(".xml") || !data) continue;
            auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
            if (root) trees.push_back(std::move(*root));
        }
    }
    // Pointers are taken only after the last tree has been added. Growing the vector moves its
    // elements and would leave earlier pointers to the roots dangling.
    std::vector<const XmlElement*> elements;
    for (const XmlElement& t : trees) collect(t, elements, 0);

    ThemeContext ctx;
    ctx.minor_fonts.latin = "Aptos";
    ctx.major_fonts.latin = "Aptos Display";
    // The red values run from 0 to 220 in steps of 20, so they fit in a byte and the twelve
    // colours are distinct.
    for (uint8_t i = 0; i < 12; ++i) ctx.theme_colors.push_back(doc::Rgb{uint8_t(i * 20), 0x40, 0x80});

    // One cheap value from each result goes into sink, which is printed below, so the reads cannot
    // be optimised away.
    size_t reads = 0, sink = 0;
    const double t0 = thread_cpu_seconds();
    double dt = 0;
    // The clock is read once per pass over the elements, which keeps its cost out of the rate. The
    // last pass is completed even when it crosses the 2 seconds.
    do {
        for (const XmlElement* e : elements) {
            // The final branch takes w:tblPr and w:tblPrEx. A name added to the list in collect
            // would also end up there unless it gets a branch of its own.
            const std::string_view name = e->name;
            if (name == "w:pPr") sink += read_paragraph_properties(ctx, *e).para.tabs.has_value();
            else if (name == "w:rPr") sink += read_run_properties(ctx, *e).size.has_value();
            else if (name == "w:trPr") sink += read_row_properties(*e).header;
            else if (name == "w:tcPr") sink += read_cell_properties(ctx, *e).props.span;
            else if (name == "w:sectPr") sink += read_section_properties(*e).refs.size();
            else if (name == "w:footnotePr" || name == "w:endnotePr") sink += read_note_properties(*e, true).empty();
            else sink += read_table_properties(ctx, *e).fixed;
        }
        // With 100,000 elements, ten passes in 2.0 s make 1,000,000 reads, or 500,000 elements/s.
        reads += elements.size();
        dt = thread_cpu_seconds() - t0;
    } while (dt < 2.0);
    std::printf("%zu property elements in %zu parts; %.0f elements/s on one core (target 500,000; %zu)\n",
                elements.size(), trees.size(), reads / dt, sink % 2);
    return 0;
}
