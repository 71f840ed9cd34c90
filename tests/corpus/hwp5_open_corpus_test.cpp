// Every HWP 5 document of the corpus opens through format detection, and
// what the reader reports agrees with facts read straight from the file:
// the version from FileHeader bytes 32-35, the section count from the
// "/BodyText/SectionN" streams present, and each DocInfo table's length
// from the counts of the ID_MAPPINGS record.
#include <gtest/gtest.h>

#include <array>
#include <regex>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "corpus/corpus.h"
#include "parser/hwp5.h"
#include "parser/record.h"
#include "platform/cfb.h"

namespace drel::testing {
namespace {

// Defaults stand for what could not be read: an empty version, no property bits, no sections.
// id_counts is optional so that a missing record stays distinct from a record full of zeros.
struct FileFacts {
    std::string version;
    uint32_t properties = 0;
    size_t sections = 0;
    std::optional<std::array<uint32_t, 16>> id_counts;
};

// Reports no errors of its own: a step that fails leaves its default, which then shows up as a
// mismatch in the test. FileHeader has to come first, because its property bits decide whether
// DocInfo is inflated.
FileFacts read_facts(const std::vector<uint8_t>& bytes) {
    FileFacts facts;
    auto cf = platform::CompoundFile::open(bytes, platform::CfbMode::Tolerant);
    if (!cf) return facts;
    auto fh = cf->read("FileHeader");
    // Forty bytes cover both fields read here, the version at 32-35 and the property word at
    // 36-39.
    if (fh && fh->size() >= 40) {
        facts.version = fmt::format("{}.{}.{}.{}", (*fh)[35], (*fh)[34], (*fh)[33], (*fh)[32]);
        facts.properties = base::ByteCursor::peek<uint32_t>(*fh, 36);
    }
    // Leading zeros are refused, so Section10 matches and Section01 does not; no two names can
    // stand for the same index.
    const std::regex section_name("/BodyText/Section(0|[1-9][0-9]*)");
    // Marks which indexes exist, as the walk may meet them in any order. The count is the unbroken
    // run from 0: with sections 0, 1 and 3 present it is 2.
    std::vector<bool> present;
    auto strict = platform::CompoundFile::open(bytes);
    if (strict) {
        std::smatch m;
        for (const auto& e : strict->walk()) {
            if (e.object_type != platform::CfbObjectType::Stream) continue;
            if (!std::regex_match(e.path, m, section_name)) continue;
            const size_t n = std::stoul(m[1]);
            // The bound keeps a stream with a huge number in its name from sizing the vector.
            if (n < 10000) {
                if (present.size() <= n) present.resize(n + 1, false);
                present[n] = true;
            }
        }
    }
    while (facts.sections < present.size() && present[facts.sections]) ++facts.sections;
    auto di = cf->read("DocInfo");
    if (di) {
        std::vector<uint8_t> plain = *di;
        // Bit 0 of the properties marks compressed streams, held as raw deflate data without a
        // zlib header.
        if (facts.properties & 1) {
            auto inflated = base::inflate(*di, base::InflateFormat::Raw);
            if (inflated) plain = std::move(inflated->bytes);
        }
        size_t p = 0;
        while (p + 4 <= plain.size()) {
            // A record header packs the tag in the low 10 bits and the payload size in the top 12:
            // 0x04000011 is tag 17 with 64 bytes. The bits between are not needed here.
            const uint32_t h = base::ByteCursor::peek<uint32_t>(plain, p);
            uint64_t size = h >> 20;
            p += 4;
            // 0xFFF means the size did not fit in 12 bits and follows as a 32-bit word of its own,
            // which is stepped over so that p stands at the payload in both cases.
            if (size == 0xFFF) {
                size = base::ByteCursor::peek<uint32_t>(plain, p);
                p += 4;
            }
            // Tag 17 is ID_MAPPINGS; the first one found is kept.
            if ((h & 0x3FF) == 17 && !facts.id_counts) {
                std::array<uint32_t, 16> counts{};
                // A shorter record leaves the remaining counts at 0: 60 bytes fill the first 15,
                // and memo_shapes is then expected to be empty.
                for (size_t i = 0; i < 16 && 4 * i + 4 <= size; ++i)
                    counts[i] = base::ByteCursor::peek<uint32_t>(plain, p + 4 * i);
                facts.id_counts = counts;
            }
            p += size;
        }
    }
    return facts;
}

TEST(Hwp5Corpus, EveryFileOpensAndAgreesWithItsOwnFacts) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5"}, [](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        const FileFacts facts = read_facts(bytes);
        ::testing::internal::CaptureStderr();
        // The capture around this call is closed before any of the returns below, since googletest
        // allows only one open capture of a stream at a time.
        auto doc = parser::parse_document(bytes);
        ::testing::internal::GetCapturedStderr();
        // Bit 1 marks password protection. Failing is not enough here: the error must be
        // EncryptedDocument, so that a failure for some other reason is not taken for the right
        // refusal.
        if (facts.properties & 2) {
            if (doc) return "a password-protected file opened";
            if (!std::holds_alternative<model::EncryptedDocument>(doc.error().value))
                return "password-protected file: " + model::to_string(doc.error());
            return {};
        }
        if (!doc) {
            // Distribution documents keep their body encrypted; they must
            // fail with a reader error, never crash.
            if (facts.properties & 4) return {};
            return model::to_string(doc.error());
        }
        // Mismatches are collected instead of returned at the first, so one run shows everything
        // that differs in a file.
        std::string problems;
        if (model::to_string(doc->header.version) != facts.version)
            problems += fmt::format(" version {} != {};", model::to_string(doc->header.version), facts.version);
        if (doc->sections.size() != facts.sections)
            problems += fmt::format(" sections {} != {};", doc->sections.size(), facts.sections);
        if (facts.id_counts) {
            const auto& c = *facts.id_counts;
            const auto& info = doc->doc_info;
            // Each pair holds the length the reader reports, then the count from the record. The
            // seven font lists follow the binary data count, so font_faces[k] goes with c[k + 1].
            const std::pair<const char*, std::pair<size_t, uint32_t>> tables[] = {
                {"bin_data", {info.bin_data_list.size(), c[0]}},
                {"hangul", {info.font_faces[0].size(), c[1]}},
                {"latin", {info.font_faces[1].size(), c[2]}},
                {"hanja", {info.font_faces[2].size(), c[3]}},
                {"japanese", {info.font_faces[3].size(), c[4]}},
                {"other", {info.font_faces[4].size(), c[5]}},
                {"symbol", {info.font_faces[5].size(), c[6]}},
                {"user", {info.font_faces[6].size(), c[7]}},
                {"border_fills", {info.border_fills.size(), c[8]}},
                {"char_shapes", {info.char_shapes.size(), c[9]}},
                {"tab_defs", {info.tab_defs.size(), c[10]}},
                {"numberings", {info.numberings.size(), c[11]}},
                {"bullets", {info.bullets.size(), c[12]}},
                {"para_shapes", {info.para_shapes.size(), c[13]}},
                {"styles", {info.styles.size(), c[14]}},
                {"memo_shapes", {info.memo_shapes.size(), c[15]}},
            };
            for (const auto& [name, v] : tables)
                if (v.first != v.second) problems += fmt::format(" {} {} != {};", name, v.first, v.second);
        } else {
            // A document that opened must have had its tables compared, so a record that was not
            // found is itself a problem.
            problems += " no ID_MAPPINGS record found;";
        }
        return problems;
    });
}

}  // namespace
}  // namespace drel::testing
