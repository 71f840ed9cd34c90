#include "docx/embedded_parts.h"

#include <random>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

constexpr std::string_view kOle = "application/vnd.openxmlformats-officedocument.oleObject";

TEST(EmbeddedParts, ParseCases) {
    struct Case {
        std::string_view what;
        std::string text;
        EmbeddedPartsManifest expected;
    };
    const std::string part = "P\tword/embeddings/oleObject1.bin\t" + std::string(kOle);
    // Ends at the tab before the sixth field, so each case appends its own mark and line end.
    const std::string rel = "R\tword/embeddings/oleObject1.bin\trId1\tt/image\tword/media/a.png\t";
    auto one = [&](std::vector<Relationship> rels) {
        return EmbeddedPartsManifest{{"word/embeddings/oleObject1.bin", {std::string(kOle), std::move(rels)}}};
    };
    const Relationship internal{"rId1", "t/image", "word/media/a.png", false};
    const Relationship external{"rId1", "t/image", "word/media/a.png", true};
    const Case cases[] = {
        {"no final LF", part, one({})},
        {"CR LF line ends", part + "\r\n" + rel + "I\r\n", one({internal})},
        {"the first content type stays", part + "\n" + "P\tword/embeddings/oleObject1.bin\tother\n", one({})},
        {"a relationship before its part is lost", rel + "I\n" + part + "\n", one({})},
        {"the same after it counts", rel + "I\n" + part + "\n" + rel + "E\n", one({external})},
        {"a repeated id is ignored", part + "\n" + rel + "I\n" + rel + "E\n", one({internal})},
        {"only E is external", part + "\n" + rel + "e\n", one({internal})},
        {"External is internal", part + "\n" + rel + "External\n", one({internal})},
        {"seven fields are ignored", part + "\n" + rel + "I\tx\n", one({})},
        {"lower-case kinds are ignored", "p\ta\tb\n" + part + "\n" + "r" + rel.substr(1) + "I\n", one({})},
        {"a CR alone is part of the field", part + "\r", EmbeddedPartsManifest{{"word/embeddings/oleObject1.bin", {std::string(kOle) + "\r", {}}}}},
        {"empty text", "", {}},
        {"blank lines", "\n\n\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_embedded_parts_manifest(c.text), c.expected) << c.what;
}

TEST(EmbeddedParts, LimitsDropLaterLinesSilently) {
    std::string text;
    // Names run from p0 to p4096, one more than the 4,096 parts kept, and the ids of p0 from r0 to
    // r1024, one more than its 1,024. The last of each falls away, which leaves r1023 at the back.
    for (int i = 0; i < 4'097; ++i) text += "P\tp" + std::to_string(i) + "\tct\n";
    for (int i = 0; i < 1'025; ++i) text += "R\tp0\tr" + std::to_string(i) + "\tt\tx\tI\n";
    const auto m = parse_embedded_parts_manifest(text);
    EXPECT_EQ(m.size(), 4'096u);
    EXPECT_FALSE(m.contains("p4096"));
    EXPECT_EQ(m.at("p0").relationships.size(), 1'024u);
    EXPECT_EQ(m.at("p0").relationships.back().id, "r1023");
}

TEST(EmbeddedParts, WriterLeavesOutWhatCannotBeReadBack) {
    EmbeddedPartsManifest m;
    // r2 goes for its empty target and r3 for the tab in its type, which would read back as an
    // extra field. Below, a.bin has no content type, and the line feed in the third name would
    // split its line in two.
    m["b.bin"] = {"ct-b", {{"r1", "t", "x.png", true}, {"r2", "t", "", false}, {"r3", "t\tt", "y", false}}};
    m["a.bin"] = {"", {{"r1", "t", "x.png", false}}};
    m["c\nc"] = {"ct", {}};
    m["c.bin"] = {"ct-c", {{"r9", "t", "z", false}}};
    // The P lines must come out before the R lines, because the parser drops a relationship whose
    // part it hasn't met yet.
    const std::string text = write_embedded_parts_manifest(m);
    EXPECT_EQ(text, "P\tb.bin\tct-b\nP\tc.bin\tct-c\nR\ta.bin\tr1\tt\tx.png\tI\nR\tb.bin\tr1\tt\tx.png\tE\n"
                    "R\tc.bin\tr9\tt\tz\tI\n");
    const auto back = parse_embedded_parts_manifest(text);
    EXPECT_FALSE(back.contains("a.bin"));  // its part line was left out, so its relationships go too
    EXPECT_EQ(back.at("b.bin").relationships.size(), 1u);
}

TEST(EmbeddedParts, RandomRoundTrip) {
    std::mt19937 rng(112);
    // Lengths run from 1 to max, never 0, and the alphabet has no tab or line feed: the writer
    // leaves such fields out, and the round trip would lose them.
    auto field = [&](size_t max) {
        std::string s(1 + rng() % max, 'a');
        for (char& c : s) c = "ab/._:#é \x01"[rng() % 10];
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        EmbeddedPartsManifest m;
        const int parts = static_cast<int>(rng() % 8);
        for (int i = 0; i < parts; ++i) {
            EmbeddedPartEntry e{field(20), {}};
            const int rels = static_cast<int>(rng() % 6);
            for (int r = 0; r < rels; ++r)
                e.relationships.push_back({"rId" + std::to_string(r), field(30), field(30), rng() % 2 == 0});
            // A name drawn twice replaces the earlier entry, so the manifest can hold fewer
            // entries than parts says.
            m[field(12)] = std::move(e);
        }
        EXPECT_EQ(parse_embedded_parts_manifest(write_embedded_parts_manifest(m)), m);
    }
}

}  // namespace
}  // namespace tressel::docx
