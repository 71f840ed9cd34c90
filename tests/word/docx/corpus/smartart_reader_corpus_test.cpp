// The SmartArt diagrams of the corpus through both readers, each outcome
// pinned: the strict reader's spec or the check that refused it, and what
// recovery from the data part alone makes of it. The markup is the frame as
// the DOCX reader hands it over (its element written out standing on its
// own), the drawing part the one the data part's extension names.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/smart_art/reader.h"
#include "docx/smart_art/recovery.h"
#include "docx/values.h"
#include "docx/xml_write.h"
#include "support/docx_corpus.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

void collect_frames(const XmlElement& e, std::vector<const XmlElement*>& out, size_t depth = 0) {
    if (depth > 200) return;
    if ((e.name == "wp:inline" || e.name == "wp:anchor") && xml_find_descendant(e, "dgm:relIds")) {
        out.push_back(&e);
        return;
    }
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) collect_frames(*c, out, depth + 1);
}

// The drawing part the data part names through its extension, or empty.
std::string drawing_part_of(const PartMap& parts, std::span<const Relationship> rels, const XmlElement& frame) {
    const XmlElement* ids = xml_find_descendant(frame, "dgm:relIds");
    const auto dm = ids ? xml_attr(*ids, "r:dm") : std::nullopt;
    const Relationship* data_rel = dm ? find_relationship(rels, *dm) : nullptr;
    if (!data_rel || data_rel->external) return {};
    const auto data = read_part_xml(parts, data_rel->target);
    if (!data || !*data) return {};
    const XmlElement* ext = xml_find_descendant(**data, "dsp:dataModelExt");
    const auto rel_id = ext ? xml_attr(*ext, "relId") : std::nullopt;
    const Relationship* drawing = rel_id ? find_relationship(rels, *rel_id) : nullptr;
    return drawing && !drawing->external ? drawing->target : std::string();
}

struct Outcome {
    std::string strict;     // "layout colors: texts" or the refusing check's number
    std::string recovered;  // the same for recovery
};

std::string describe(const doc::SmartArtSpec& s) {
    std::string out = std::to_string(static_cast<int>(s.layout)) + " " + std::to_string(static_cast<int>(s.colors)) + ":";
    for (const doc::SmartArtItem& item : s.items) out += " " + std::to_string(item.level) + "/" + item.text;
    return out;
}

std::vector<Outcome> outcomes(const std::string& stem) {
    const fs::path file = testing::docx_corpus_dir() / (stem + ".docx");
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto parts = open_package(bytes);
    EXPECT_TRUE(parts) << stem;
    if (!parts) return {};
    const ContentTypes types = read_content_types(*parts);
    const std::vector<Relationship> rels = read_relationships(*parts, "word/document.xml");
    const auto main = read_part_xml(*parts, "word/document.xml");
    EXPECT_TRUE(main && *main);
    std::vector<const XmlElement*> frames;
    collect_frames(**main, frames);
    std::vector<Outcome> out;
    for (const XmlElement* frame : frames) {
        const auto markup = xml_outer_xml_with_namespaces(*frame);
        EXPECT_TRUE(markup.has_value());
        const std::string drawing = drawing_part_of(*parts, rels, *frame);
        Outcome o;
        const auto strict = read_smartart_checked(*parts, types, markup.value_or(""), rels, drawing);
        o.strict = strict ? describe(*strict) : "refused " + std::to_string(static_cast<int>(strict.error()));
        EXPECT_EQ(read_smartart(*parts, types, markup.value_or(""), rels, drawing).has_value(), strict.has_value());
        const XmlElement* extent = xml_find_child(*frame, "wp:extent");
        const float w = extent ? static_cast<float>(parse_xml_int(xml_attr(*extent, "cx").value_or("0")).value_or(0)) / 12700 : 0;
        const float h = extent ? static_cast<float>(parse_xml_int(xml_attr(*extent, "cy").value_or("0")).value_or(0)) / 12700 : 0;
        const XmlElement* ids = xml_find_descendant(*frame, "dgm:relIds");
        const auto dm = ids ? xml_attr(*ids, "r:dm") : std::nullopt;
        const Relationship* data_rel = dm ? find_relationship(rels, *dm) : nullptr;
        const auto data = data_rel ? read_part_xml(*parts, data_rel->target) : std::nullopt;
        if (data && *data) {
            const auto recovered = recover_smartart_spec_checked(**data, w, h);
            o.recovered = recovered ? describe(*recovered) : "refused " + std::to_string(static_cast<int>(recovered.error()));
        } else {
            o.recovered = "no data part";
        }
        out.push_back(std::move(o));
    }
    return out;
}

std::string refused(SmartArtReadCheck c) { return "refused " + std::to_string(static_cast<int>(c)); }
std::string refused(SmartArtRecoveryCheck c) { return "refused " + std::to_string(static_cast<int>(c)); }

// Seven diagrams: two pass the strict reader (written with the standard
// basic process and the published pyramid ids, one node shape per item);
// the others name layouts the catalogue does not hold, and four have no
// drawing part at all. None is what our writers would write again, so
// recovery refuses each.
TEST(SmartArtReaderCorpus, PinnedOutcomes) {
    using R = SmartArtReadCheck;
    using V = SmartArtRecoveryCheck;
    const std::vector<std::pair<std::string, std::vector<Outcome>>> pins = {
        {"oxmlsdk__complex01-everything", {{refused(R::UnknownLayout), refused(V::UnknownLayout)}}},
        {"pandoc__smartart-diagram", {{"4 0: 0/top 0/middle 0/bottom", refused(V::Differs)}}},
        {"pydocx__inline-shapes-chart-smartart", {{"1 0: 0/foo 0/bar 0/baz", refused(V::Differs)}}},
        {"oxmlsdk__smartart1",
         std::vector<Outcome>(4, Outcome{refused(R::DrawingExtension), refused(V::UnknownLayout)})},
    };
    size_t diagrams = 0;
    for (const auto& [stem, want] : pins) {
        const std::vector<Outcome> got = outcomes(stem);
        ASSERT_EQ(got.size(), want.size()) << stem;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].strict, want[i].strict) << stem << " diagram " << i;
            EXPECT_EQ(got[i].recovered, want[i].recovered) << stem << " diagram " << i;
        }
        diagrams += got.size();
    }
    EXPECT_EQ(diagrams, 7u);
}

}  // namespace
}  // namespace tressel::docx
