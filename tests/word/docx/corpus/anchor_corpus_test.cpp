// The floating anchors, lock elements and text watermarks of the DOCX corpus:
// every anchor reads with the position its offset gives and the wrap its
// wrap element names; every lock element writes back with the same true
// flags; the watermark of the header that holds one reads and round-trips.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "docx/drawing/anchor.h"
#include "docx/drawing/locks.h"
#include "docx/drawing/transform.h"
#include "docx/drawing/watermark.h"
#include "docx/xml.h"
#include "support/docx_corpus.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using doc::WrapKind;

// One parsed XML part together with where it came from. The file is the stem without its
// extension, which is the form the tests compare with, and the name is the full entry name inside
// the archive.
struct Part {
    std::string file;
    std::string name;
    XmlElement root;
};

// The XML parts under word/ of every corpus file.
std::vector<Part> word_parts() {
    std::vector<Part> out;
    for (const fs::path& f : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(f);
        EXPECT_TRUE(zip) << f;
        // An archive that does not open fails the test but does not end the loop, so the remaining
        // files are still read.
        if (!zip) continue;
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            if (!name.starts_with("word/") || !name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            // Entries that cannot be read or parsed are passed over without a failure. The tests
            // therefore also check how much they found, or an empty list would let them pass.
            if (!text) continue;
            auto root = read_xml_limited(*text);
            if (root) out.push_back({f.stem().string(), name, std::move(*root)});
        }
    }
    return out;
}

class AnchorCorpus : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, so a checkout without the corpus reports
    // skipped tests, not failed counts.
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir()))
            GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    }
};

// The anchor's children as the markup means them: alternate content through
// its fallback.
std::vector<const XmlElement*> effective_children(const XmlElement& anchor) {
    // The pointers lead into the anchor's own tree, so they are valid only while that tree is
    // alive and unchanged.
    std::vector<const XmlElement*> out;
    for (const XmlNode& n : anchor.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name != "mc:AlternateContent") {
            out.push_back(c);
            continue;
        }
        // Only the element children of the fallback are taken, in its place among the siblings.
        // Other branches are ignored, since counting a choice as well could yield two positions
        // for one axis.
        for (const XmlNode& m : c->children)
            if (const XmlElement* b = m.element(); b && b->name == "mc:Fallback")
                for (const XmlNode& k : b->children)
                    if (const XmlElement* d = k.element()) out.push_back(d);
    }
    return out;
}

// Gives the expected position in points, computed from the markup independently of
// read_anchor_float. A missing position or one without an offset, such as an aligned one, counts
// as 0.
float offset_of(const XmlElement* position) {
    if (!position) return 0;
    const XmlElement* off = xml_find_child(*position, "wp:posOffset");
    // Offsets are in EMU, 12,700 to the point, so 914400 becomes 72. Text that does not start with
    // a number makes std::stod throw, which fails the test.
    return off ? static_cast<float>(std::stod(xml_direct_text(*off)) / 12700.0) : 0.0f;
}

TEST_F(AnchorCorpus, AnchorsReadTheirPositionsAndWraps) {
    std::map<std::string, size_t> anchors_per_file;
    std::map<WrapKind, size_t> complex_wraps;
    size_t anchors = 0;
    for (const Part& p : word_parts()) {
        testing::each_element(p.root, [&](const XmlElement& e) {
            if (e.name != "wp:anchor") return;
            // Built before the counter goes up, so anchors are numbered from 0 across the whole
            // corpus, not per file.
            const std::string where = p.file + " " + p.name + " anchor " + std::to_string(anchors);
            ++anchors;
            ++anchors_per_file[p.file];
            const doc::Float f = read_anchor_float(e);
            const XmlElement *h = nullptr, *v = nullptr, *wrap = nullptr;
            // Goes through the effective children, because a position may sit inside alternate
            // content, where a direct search of the anchor would miss it.
            for (const XmlElement* c : effective_children(e)) {
                if (c->name == "wp:positionH") h = c;
                if (c->name == "wp:positionV") v = c;
                if (c->name.starts_with("wp:wrap")) wrap = c;
            }
            EXPECT_FLOAT_EQ(f.x, offset_of(h)) << where;
            EXPECT_FLOAT_EQ(f.y, offset_of(v)) << where;
            // An axis must report an alignment exactly when its position element has an align
            // child, so a plain offset must not produce one.
            EXPECT_EQ(f.h_align.has_value(), h && xml_find_child(*h, "wp:align")) << where;
            EXPECT_EQ(f.v_align.has_value(), v && xml_find_child(*v, "wp:align")) << where;
            // A fatal assertion inside the lambda leaves just this call: the failure is recorded,
            // and the walk goes on with the next element.
            ASSERT_NE(wrap, nullptr) << where;
            const std::string_view w = wrap->name;
            // This flag matters for wrapNone alone, where it separates text drawn over the object
            // from text drawn under it. The other wrap elements name their kind by themselves.
            const bool behind = xml_attr(e, "behindDoc") == "1";
            const WrapKind want = w == "wp:wrapNone"     ? (behind ? WrapKind::BehindText : WrapKind::InFrontOfText)
                                  : w == "wp:wrapSquare" ? WrapKind::Square
                                  : w == "wp:wrapTight"  ? WrapKind::Tight
                                  : w == "wp:wrapThrough" ? WrapKind::Through
                                                          : WrapKind::TopAndBottom;
            EXPECT_EQ(f.wrap, want) << where << " " << w;
            EXPECT_LE(f.dist, kMaxWrapDistancePt) << where;
            if (p.file == "oxmlsdk__complex01-everything") ++complex_wraps[f.wrap];
        });
    }
    // Checked before the lookup below, because operator[] on a map adds a missing key and would
    // raise the size.
    EXPECT_EQ(anchors_per_file.size(), 6u);
    EXPECT_EQ(anchors_per_file["oxmlsdk__complex01-everything"], 11u);
    EXPECT_EQ(complex_wraps[WrapKind::Square], 3u);
    // With the three square wraps this accounts for all 11 anchors of the file, so none of them
    // may read as tight, through or top-and-bottom.
    EXPECT_EQ(complex_wraps[WrapKind::BehindText] + complex_wraps[WrapKind::InFrontOfText], 8u);
    std::printf("%zu anchors in %zu files read\n", anchors, anchors_per_file.size());
}

TEST_F(AnchorCorpus, LockElementsWriteBackTheirTrueFlags) {
    const std::pair<std::string_view, LockKind> kinds[] = {{"a:picLocks", LockKind::Picture},
                                                          {"a:spLocks", LockKind::Shape},
                                                          {"a:cxnSpLocks", LockKind::Connector},
                                                          {"a:graphicFrameLocks", LockKind::GraphicFrame}};
    // The order in which the flags must be written, whatever order the source element had them in.
    constexpr std::string_view kTableOrder[] = {
        "noAdjustHandles", "noChangeArrowheads", "noChangeAspect", "noChangeShapeType", "noCrop",
        "noDrilldown",     "noEditPoints",       "noGrp",          "noMove",            "noResize",
        "noRot",           "noSelect",           "noTextEdit"};
    size_t elements = 0, picture_defaults = 0;
    for (const Part& p : word_parts()) {
        testing::each_element(p.root, [&](const XmlElement& parent) {
            for (const XmlNode& n : parent.children) {
                const XmlElement* e = n.element();
                if (!e) continue;
                for (const auto& [name, kind] : kinds) {
                    // The reader is given the parent and finds the lock element itself. A second
                    // sibling of the same name is skipped here, since its flags would be compared
                    // with those of the first.
                    if (e->name != name || xml_find_child(parent, name) != e) continue;
                    const std::string where = p.file + " " + p.name + " " + std::string(name);
                    ++elements;
                    const auto locks = read_drawing_locks(&parent, kind);
                    ASSERT_TRUE(locks) << where;
                    std::string written;
                    write_drawing_locks(written, &*locks, kind);
                    // The flags the element sets true, in the order it has them.
                    std::vector<std::string> want;
                    // Flags written out as false are left out of the expectation, as are
                    // attributes that are not flags, because the writer emits true flags only.
                    for (const XmlAttribute& a : e->attributes)
                        if (read_xml_bool(a.value) == true) want.push_back(a.name);
                    std::vector<std::string> got;
                    // With no flag set the writer may produce nothing at all. An empty string is
                    // not parsed then, and got stays empty, to be matched against an empty want.
                    if (!written.empty()) {
                        const auto back = read_xml_limited(written);
                        ASSERT_TRUE(back) << written;
                        for (const XmlAttribute& a : back->attributes) {
                            EXPECT_EQ(a.value, "1") << where;
                            got.push_back(a.name);
                        }
                    }
                    // The comparison works on sorted copies, since source and output may differ in
                    // order. The unsorted got is still needed for the order check that follows.
                    auto sorted_want = want, sorted_got = got;
                    std::sort(sorted_want.begin(), sorted_want.end());
                    std::sort(sorted_got.begin(), sorted_got.end());
                    EXPECT_EQ(sorted_got, sorted_want) << where << " wrote " << written;
                    // Written in the order of the lock table.
                    size_t last = 0;
                    // Positions in the table may not go down from one attribute to the next. For
                    // example, noGrp (7) before noMove (8) passes, while the reverse fails at
                    // noGrp because 7 is less than 8.
                    for (const std::string& a : got) {
                        const auto at = std::find(std::begin(kTableOrder), std::end(kTableOrder), a);
                        ASSERT_NE(at, std::end(kTableOrder)) << a;
                        const auto index = static_cast<size_t>(at - std::begin(kTableOrder));
                        EXPECT_GE(index, last) << where << " wrote " << written;
                        last = index;
                    }
                    // read_picture_locks gives nothing for a picture whose locks are the common
                    // default, so the source element must then set exactly these two flags, no
                    // more and no fewer.
                    if (kind == LockKind::Picture && !read_picture_locks(&parent)) {
                        ++picture_defaults;
                        EXPECT_EQ(sorted_want, (std::vector<std::string>{"noChangeArrowheads", "noChangeAspect"}))
                            << where;
                    }
                }
            }
        });
    }
    // Without these lower bounds the test would pass if the walk met no lock elements, or if the
    // default case above never came up.
    EXPECT_GT(elements, 20u);
    EXPECT_GT(picture_defaults, 0u);
    std::printf("%zu lock elements written back; %zu pictures with the common default\n", elements,
                picture_defaults);
}

// Returns a pointer into the given vector, or null when no part matches. The vector must outlive
// the pointer and must not grow meanwhile.
const XmlElement* find_part(const std::vector<Part>& parts, std::string_view file, std::string_view name) {
    for (const Part& p : parts)
        if (p.file == file && p.name == name) return &p.root;
    return nullptr;
}

TEST_F(AnchorCorpus, HeaderWatermarkReadsAndRoundTrips) {
    const auto parts = word_parts();
    std::vector<TextWatermark> found;
    size_t text_paths = 0;
    for (const Part& p : parts) {
        testing::each_element(p.root, [&](const XmlElement& e) {
            if (e.name != "v:shape" || !xml_find_child(e, "v:textpath")) return;
            ++text_paths;
            const auto wm = read_text_watermark(e);
            // Text on a path is not enough to make a watermark: the word art in this file has it
            // too and must be turned down.
            if (p.file == "oxmlsdk__wordart-text-effects-strict") {
                EXPECT_FALSE(wm) << p.name;
            }
            if (wm) found.push_back(*wm);
        });
    }
    // Exactly one watermark across the corpus means that the other text-path shapes were rejected.
    // The check is fatal because found.front() is used below.
    ASSERT_EQ(found.size(), 1u) << text_paths << " text-path shapes";

    const XmlElement* header = find_part(parts, "oxmlsdk__complex01-everything", "word/header2.xml");
    ASSERT_NE(header, nullptr);
    const XmlElement* shape = nullptr;
    testing::each_element(*header, [&](const XmlElement& e) {
        // The walk continues after a match, so this condition keeps the first shape.
        if (!shape && e.name == "v:shape") shape = &e;
    });
    ASSERT_NE(shape, nullptr);
    const auto wm = read_text_watermark(*shape);
    ASSERT_TRUE(wm);
    // Reading the header's shape by itself must give the watermark found in the full walk, which
    // ties that one to this header.
    EXPECT_EQ(*wm, found.front());
    EXPECT_EQ(wm->text, "CONFIDENTIAL");
    EXPECT_EQ(wm->font, "Calibri");
    EXPECT_EQ(wm->color, (doc::Rgb{0xC0, 0xC0, 0xC0}));
    EXPECT_TRUE(wm->diagonal);
    EXPECT_TRUE(wm->semitransparent);
    ASSERT_TRUE(wm->size);
    EXPECT_FLOAT_EQ(wm->size->first, 527.85f);
    EXPECT_FLOAT_EQ(wm->size->second, 131.95f);

    const auto run = write_text_watermark(*wm, 1, 612, 792);
    ASSERT_TRUE(run);
    // The size is written with one decimal. As floats, 527.85 and 131.95 lie just below the
    // halfway point, at about 527.84998 and 131.949997, so they round down to 527.8 and 131.9.
    EXPECT_NE(run->find("width:527.8pt;height:131.9pt;rotation:315;"), std::string::npos) << *run;
    // The run comes without namespace declarations of its own, so a paragraph declaring the three
    // prefixes is put around it before it is parsed again.
    const std::string wrapped =
        "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
        *run + "</w:p>";
    const auto p = read_xml_limited(wrapped);
    ASSERT_TRUE(p) << wrapped;
    const XmlElement* written = nullptr;
    testing::each_element(*p, [&](const XmlElement& e) {
        if (!written && e.name == "v:shape") written = &e;
    });
    ASSERT_NE(written, nullptr);
    const auto back = read_text_watermark(*written);
    ASSERT_TRUE(back);
    // Everything but the size must survive unchanged. The expected size is the rounded one that
    // was written, not the 527.85 by 131.95 read from the header.
    TextWatermark want = *wm;
    want.size = std::pair{527.8f, 131.9f};
    EXPECT_EQ(*back, want);
    std::printf("%zu text-path shapes, one watermark: %s %s %.2f x %.2f pt\n", text_paths, wm->text.c_str(),
                wm->font.c_str(), static_cast<double>(wm->size->first), static_cast<double>(wm->size->second));
}

}  // namespace
}  // namespace tressel::docx
