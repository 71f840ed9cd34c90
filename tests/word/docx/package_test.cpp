#include "docx/package.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/byte_cursor.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "support/deflate_zeros.h"
#include "support/sanitizer.h"

namespace tressel::docx {

void PrintTo(const Relationship& r, std::ostream* os) {
    *os << "{" << r.id << ", " << r.rel_type << ", " << r.target << ", " << (r.external ? "external" : "internal")
        << "}";
}

namespace {

using drel::platform::ZipMethod;
using drel::platform::ZipWriter;
using drel::testing::deflate_zeros;

std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string text_of(const PartBytes& b) { return b ? std::string(b->begin(), b->end()) : std::string("<none>"); }

std::vector<uint8_t> zip_of(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    ZipWriter w;
    for (auto [name, data] : entries) w.add(name, data);
    return *w.finish();
}

struct Opened {
    std::expected<PartMap, DocxError> parts;
    std::vector<std::string> warnings;
};

Opened open_collecting(std::span<const uint8_t> bytes) {
    std::vector<std::string> warnings;
    auto parts = open_package(bytes, [&](std::string_view w) { warnings.emplace_back(w); });
    return {std::move(parts), std::move(warnings)};
}

std::vector<std::string> names_of(const PartMap& parts) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : parts) out.push_back(name);
    return out;
}

// Sets a 16-bit field (offset as in the local header) of the named entry in
// its local and central headers.
void patch_headers(std::vector<uint8_t>& bytes, std::string_view name, size_t field, uint16_t value) {
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        const bool local = bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 3 && bytes[at + 3] == 4;
        const bool central = bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 1 && bytes[at + 3] == 2;
        if (!local && !central) continue;
        const size_t name_at = at + (local ? 30 : 46);
        if (name_at + name.size() > bytes.size() ||
            std::string_view(reinterpret_cast<const char*>(&bytes[name_at]), name.size()) != name)
            continue;
        const size_t off = at + field + (central ? 2 : 0);
        bytes[off] = static_cast<uint8_t>(value);
        bytes[off + 1] = static_cast<uint8_t>(value >> 8);
    }
}

constexpr uint64_t kMiB = 1u << 20;

// ---------------------------------------------------------------------------
// Opening: limits

TEST(OpenPackage, EntryCountLimit) {
    for (size_t count : {size_t{20'000}, size_t{20'001}}) {
        ZipWriter w;
        for (size_t i = 0; i < count; ++i) w.add(fmt::format("p/{}.xml", i), "", ZipMethod::Stored);
        auto bytes = *w.finish();
        auto parts = open_package(bytes);
        if (count == 20'000) {
            ASSERT_TRUE(parts);
            EXPECT_EQ(parts->size(), 20'000u);
        } else {
            ASSERT_FALSE(parts);
            EXPECT_EQ(fmt_docx_error(parts.error()), "limit exceeded: 20001 zip entries");
        }
    }
}

TEST(OpenPackage, DeclaredSizeLimit) {
    const std::string body = "<x/>";
    const uint32_t crc = drel::platform::zip_crc32(bytes_of(body));
    ZipWriter w;
    w.add("word/document.xml", "<w/>");
    w.add_precompressed("big.xml", bytes_of(body), ZipMethod::Stored, crc, 268'435'457);
    auto bytes = *w.finish();
    auto parts = open_package(bytes);
    ASSERT_FALSE(parts);
    EXPECT_EQ(parts.error().kind, DocxError::Kind::LimitExceeded);
    EXPECT_EQ(fmt_docx_error(parts.error()), "limit exceeded: part big.xml declares 268435457 bytes");
}

// Runs `work` in a child process and gives its peak resident memory in bytes
// (negative when the child failed its own checks).
template <typename Work>
int64_t child_peak_rss(Work work) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        const bool ok = work();
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        int64_t peak = ok ? int64_t{ru.ru_maxrss} * 1024 : -1;
        (void)!write(pipe_fds[1], &peak, sizeof peak);
        _exit(0);
    }
    close(pipe_fds[1]);
    int64_t peak = -1;
    if (read(pipe_fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return peak;
}

TEST(OpenPackage, BombStopsAtItsAllowanceInBoundedMemory) {
    // 1 KB declared, 1 GB inflated.
    ZipWriter w;
    w.add_precompressed("big.xml", deflate_zeros(1024 * kMiB), ZipMethod::Deflated, 0, 1024);
    const auto bytes = *w.finish();
    const int64_t peak = child_peak_rss([&] {
        auto parts = open_package(bytes);
        return !parts && fmt_docx_error(parts.error()) ==
                             "limit exceeded: part big.xml decompresses past the size limit";
    });
    ASSERT_GT(peak, 0) << "wrong result in the child";
    EXPECT_LT(peak, ::drel::testing::memory_bound_kib(300 * 1024) * 1024);
}

TEST(OpenPackage, BudgetCountsFailedReadsToo) {
    // Three separate 256 MiB entries whose checksums are wrong: the first two
    // inflate the whole budget and fail, the third finds nothing left.
    const auto zeros = deflate_zeros(256 * kMiB);
    ZipWriter w;
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        w.add_precompressed(name, zeros, ZipMethod::Deflated, 0x1234, 256 * kMiB);
    w.add("d.xml", "never reached");
    const auto bytes = *w.finish();
    auto opened = open_collecting(bytes);
    ASSERT_FALSE(opened.parts);
    EXPECT_EQ(fmt_docx_error(opened.parts.error()), "limit exceeded: part c.xml decompresses past the size limit");
    ASSERT_EQ(opened.warnings.size(), 2u);
    EXPECT_TRUE(opened.warnings[0].starts_with("docx: zip entry a.xml unreadable: ")) << opened.warnings[0];
    EXPECT_TRUE(opened.warnings[1].starts_with("docx: zip entry b.xml unreadable: ")) << opened.warnings[1];
}

TEST(OpenPackage, TwoFullPartsFillTheBudgetAndEmptyPartsStillFit) {
    const auto zeros = deflate_zeros(256 * kMiB);
    const uint32_t crc = [] {
        // CRC-32 of 256 MiB of zeros, computed in steps.
        std::vector<uint8_t> mib(kMiB, 0);
        uint32_t c = 0;
        for (int i = 0; i < 256; ++i) c = static_cast<uint32_t>(crc32(c, mib.data(), static_cast<uInt>(mib.size())));
        return c;
    }();
    // (A non-empty third part then fails: BudgetCountsFailedReadsToo.)
    for (bool third_empty : {true}) {
        ZipWriter w;
        w.add_precompressed("a.bin", zeros, ZipMethod::Deflated, crc, 256 * kMiB);
        w.add_precompressed("b.bin", zeros, ZipMethod::Deflated, crc, 256 * kMiB);
        w.add("c.xml", third_empty ? "" : "x");
        const auto bytes = *w.finish();
        auto parts = open_package(bytes);
        if (third_empty) {
            ASSERT_TRUE(parts) << fmt_docx_error(parts.error());
            EXPECT_EQ(find_part(*parts, "a.bin")->size(), 256 * kMiB);
            EXPECT_TRUE(find_part(*parts, "c.xml")->empty());
        } else {
            ASSERT_FALSE(parts);
            EXPECT_EQ(fmt_docx_error(parts.error()), "limit exceeded: part c.xml decompresses past the size limit");
        }
    }
}

// An archive whose central directory lists `count` entries that all point at
// the one local entry at offset 0.
std::vector<uint8_t> overlapping_archive(std::span<const uint8_t> deflated, uint32_t crc, uint32_t size,
                                         size_t count) {
    using drel::base::put_le;
    std::vector<uint8_t> out;
    const std::string local_name = "p.xml";
    put_le<uint32_t>(out, 0x04034b50);
    put_le<uint16_t>(out, 20);
    put_le<uint16_t>(out, 0);
    put_le<uint16_t>(out, 8);
    put_le<uint16_t>(out, 0);
    put_le<uint16_t>(out, 0x0021);
    put_le<uint32_t>(out, crc);
    put_le<uint32_t>(out, static_cast<uint32_t>(deflated.size()));
    put_le<uint32_t>(out, size);
    put_le<uint16_t>(out, static_cast<uint16_t>(local_name.size()));
    put_le<uint16_t>(out, 0);
    out.insert(out.end(), local_name.begin(), local_name.end());
    out.insert(out.end(), deflated.begin(), deflated.end());
    const size_t cd_offset = out.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string name = fmt::format("p{:05}.xml", i);
        put_le<uint32_t>(out, 0x02014b50);
        put_le<uint16_t>(out, 20);
        put_le<uint16_t>(out, 20);
        put_le<uint16_t>(out, 0);
        put_le<uint16_t>(out, 8);
        put_le<uint16_t>(out, 0);
        put_le<uint16_t>(out, 0x0021);
        put_le<uint32_t>(out, crc);
        put_le<uint32_t>(out, static_cast<uint32_t>(deflated.size()));
        put_le<uint32_t>(out, size);
        put_le<uint16_t>(out, static_cast<uint16_t>(name.size()));
        put_le<uint16_t>(out, 0);
        put_le<uint16_t>(out, 0);
        put_le<uint16_t>(out, 0);
        put_le<uint16_t>(out, 0);
        put_le<uint32_t>(out, 0);
        put_le<uint32_t>(out, 0);
        out.insert(out.end(), name.begin(), name.end());
    }
    const size_t cd_size = out.size() - cd_offset;
    put_le<uint32_t>(out, 0x06054b50);
    put_le<uint16_t>(out, 0);
    put_le<uint16_t>(out, 0);
    put_le<uint16_t>(out, static_cast<uint16_t>(count));
    put_le<uint16_t>(out, static_cast<uint16_t>(count));
    put_le<uint32_t>(out, static_cast<uint32_t>(cd_size));
    put_le<uint32_t>(out, static_cast<uint32_t>(cd_offset));
    put_le<uint16_t>(out, 0);
    return out;
}

TEST(OpenPackage, OverlappingEntriesWithBadChecksumsStopAtTheBudget) {
    const auto zeros = deflate_zeros(256 * kMiB);
    const auto bytes = overlapping_archive(zeros, 0xBAD, 256 * kMiB, 10'000);
    auto opened = open_collecting(bytes);
    ASSERT_FALSE(opened.parts);
    EXPECT_EQ(fmt_docx_error(opened.parts.error()),
              "limit exceeded: part p00002.xml decompresses past the size limit");
    EXPECT_EQ(opened.warnings.size(), 2u);
}

// ---------------------------------------------------------------------------
// Opening: names, unreadable entries

TEST(OpenPackage, UnsafeNamesAreSkippedWithAWarning) {
    const std::vector<std::string> unsafe = {
        "../../x.xml", "word/../x.xml", "word//x.xml", "./x.xml", "word/.", "word\\x.xml",
        "a\x01.xml",   "a\x7f.xml",     "\xff.xml",    "a\xc2\x85.xml", "//", "a/./b"};
    const std::vector<std::string> not_utf8 = {"\xff.xml"};
    ZipWriter w;
    w.add("/word/document.xml", "<doc/>");
    w.add("word/", "");       // a folder
    w.add("media\\", "");     // a folder, written the other way
    for (const auto& name : unsafe) w.add(name, "evil");
    w.add("word/é.xml", "ok");
    auto bytes = *w.finish();
    // A name that is not UTF-8 comes without the UTF-8 flag.
    for (const auto& name : not_utf8) patch_headers(bytes, name, 6, 0);
    auto opened = open_collecting(bytes);
    ASSERT_TRUE(opened.parts) << fmt_docx_error(opened.parts.error());
    EXPECT_EQ(names_of(*opened.parts), (std::vector<std::string>{"word/document.xml", "word/é.xml"}));
    // "//" is a folder entry, skipped silently; every other unsafe name warns.
    ASSERT_EQ(opened.warnings.size(), unsafe.size() - 1);
    EXPECT_EQ(opened.warnings[0], "docx: skipping unreadable zip entry 3: invalid Zip archive: unsafe entry name");
    // What was read can always be written again.
    std::vector<PackageEntry> entries;
    for (const auto& [name, data] : *opened.parts) entries.push_back({name, *data});
    EXPECT_TRUE(write_zip_package(entries));
}

TEST(OpenPackage, LaterTwinWinsAndLeadingSlashesGo) {
    const auto bytes = zip_of({{"word/document.xml", "first"}, {"//word/document.xml", "second"}, {"a.xml", "a"}});
    auto parts = open_package(bytes);
    ASSERT_TRUE(parts);
    EXPECT_EQ(names_of(*parts), (std::vector<std::string>{"a.xml", "word/document.xml"}));
    EXPECT_EQ(text_of(find_part(*parts, "word/document.xml")), "second");
}

TEST(OpenPackage, UnreadableEntriesAreLeftOutWithWarnings) {
    ZipWriter w;
    w.add("word/document.xml", "<doc/>");
    w.add_precompressed("badcrc.xml", bytes_of("abc"), ZipMethod::Stored, 12345, 3);
    w.add("locked.xml", "secret", ZipMethod::Stored);
    w.add("bzip.xml", "data", ZipMethod::Stored);
    auto bytes = *w.finish();
    // Mark entry 2 as encrypted and entry 3 as bzip2 in both headers.
    patch_headers(bytes, "locked.xml", 6, 1);  // general purpose flag: encrypted
    patch_headers(bytes, "bzip.xml", 8, 12);   // method: bzip2
    auto opened = open_collecting(bytes);
    ASSERT_TRUE(opened.parts);
    EXPECT_EQ(names_of(*opened.parts), (std::vector<std::string>{"word/document.xml"}));
    ASSERT_EQ(opened.warnings.size(), 3u);
    EXPECT_TRUE(opened.warnings[0].starts_with("docx: zip entry badcrc.xml unreadable: ")) << opened.warnings[0];
    EXPECT_TRUE(opened.warnings[1].starts_with("docx: skipping unreadable zip entry 2: unsupported Zip archive: "))
        << opened.warnings[1];
    EXPECT_EQ(opened.warnings[2],
              "docx: skipping unreadable zip entry 3: unsupported Zip archive: compression method Bzip2 not supported");
}

TEST(OpenPackage, NotAnArchive) {
    for (std::string_view input : {std::string_view(""), std::string_view("PK\x03\x04 and nothing else"),
                                   std::string_view("plain text, no archive")}) {
        auto parts = open_package(bytes_of(input));
        ASSERT_FALSE(parts);
        EXPECT_EQ(parts.error().kind, DocxError::Kind::ZipInvalid);
        EXPECT_TRUE(fmt_docx_error(parts.error()).starts_with("not a valid zip package: invalid Zip archive: "))
            << fmt_docx_error(parts.error());
    }
}

// ---------------------------------------------------------------------------
// Lookups, content types, relationships

TEST(FindPart, ExactThenFirstFoldedInByteOrder) {
    const auto bytes = zip_of({{"word/document.xml", "doc"}, {"a.xml", "lower"}, {"A.xml", "upper"}});
    auto parts = open_package(bytes);
    ASSERT_TRUE(parts);
    struct Case {
        std::string_view request;
        std::string_view found;
    } cases[] = {
        {"/WORD/Document.XML", "doc"}, {"word/document.xml", "doc"}, {"a.xml", "lower"},
        {"A.xml", "upper"},            {"A.XML", "upper"},           {"word/document.xm", "<none>"},
        {"word/document.xmL ", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(find_part(*parts, c.request)), c.found) << c.request;
    // Handles outlive the map.
    PartBytes kept = find_part(*parts, "a.xml");
    parts = PartMap{};
    EXPECT_EQ(text_of(kept), "lower");
}

TEST(FindPart, ManyMissesStayCheap) {
    PartMap parts;
    for (int i = 0; i < 20'000; ++i)
        parts.insert(fmt::format("word/media/image{}.png", i), std::make_shared<const std::vector<uint8_t>>());
    // A million misses would be 2 * 10^10 comparisons with a scan per miss.
    for (int i = 0; i < 1'000'000; ++i) ASSERT_FALSE(find_part(parts, "word/media/missing.png"));
    EXPECT_TRUE(find_part(parts, "WORD/MEDIA/IMAGE19999.PNG"));
}

const char kContentTypes[] =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="PNG" ContentType="image/png"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/Word/Document.xml" ContentType="doc-first"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="doc-second"/>)"
    R"(<Override ContentType="no key"/>)"
    R"(<Override PartName="/no/value.xml"/>)"
    R"(</Types>)";

TEST(ContentTypes, DeclarationsAndLookup) {
    const auto bytes = zip_of({{"[Content_Types].xml", kContentTypes}});
    auto parts = open_package(bytes);
    ASSERT_TRUE(parts);
    const ContentTypes types = read_content_types(*parts);
    EXPECT_EQ(types.overrides.size(), 1u);
    struct Case {
        std::string_view part;
        std::optional<std::string> type;
    } cases[] = {
        {"word/document.xml", "doc-first"},   {"/WORD/DOCUMENT.XML", "doc-first"},
        {"word/media/image1.png", "image/png"}, {"word/styles.xml", "application/xml"},
        {"word/media/image1", std::nullopt},  {"word.xml/image", std::nullopt},
        {"no/value.xml", "application/xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type_of(types, c.part), c.type) << c.part;
}

TEST(ContentTypes, AbsentIsSilentBrokenWarns) {
    std::vector<std::string> warnings;
    auto sink = [&](std::string_view w) { warnings.emplace_back(w); };
    auto none = open_package(zip_of({{"word/document.xml", "<d/>"}}));
    EXPECT_TRUE(read_content_types(*none, sink).defaults.empty());
    EXPECT_TRUE(warnings.empty());
    auto broken = open_package(zip_of({{"[Content_Types].xml", "<Types><Default"}}));
    EXPECT_TRUE(read_content_types(*broken, sink).defaults.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("docx: ignoring unreadable [Content_Types].xml: malformed XML: ")) << warnings[0];
}

const char kDocumentRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="r1" Type="t/image" Target="../media/a.png#x"/>)"
    R"(<Relationship Id="r2" Type="t/image" Target="/word/media/a.png"/>)"
    R"(<Relationship Id="r3" Target="../../../x.xml"/>)"
    R"(<Relationship Id="r4" Type="t/image" Target="media//./a.png"/>)"
    R"(<Relationship Id="r5" Type="t/link" Target="HTTP://example.com/a b" TargetMode="EXTERNAL"/>)"
    R"(<Relationship Id="r6" Type="t/link" Target="x.xml" TargetMode="Externals"/>)"
    R"(<Relationship Id="r7" Type="t/bookmark" Target="#frag"/>)"
    R"(<Relationship Id="r1" Type="t/dup" Target="dup.xml"/>)"
    R"(<Relationship Type="t/noid" Target="noid.xml"/>)"
    R"(<Relationship Id="r8" Type="t/notarget"/>)"
    R"(<Other Id="r9" Target="other.xml"/>)"
    R"(</Relationships>)";

TEST(Relationships, TargetsResolveAgainstTheSourceFolder) {
    const auto bytes = zip_of({{"word/_rels/document.xml.rels", kDocumentRels}});
    auto parts = open_package(bytes);
    ASSERT_TRUE(parts);
    const auto rels = read_relationships(*parts, "/word/document.xml");
    const std::vector<Relationship> expected = {
        {"r1", "t/image", "media/a.png", false},  // climbs out of word/
        {"r2", "t/image", "word/media/a.png", false},
        {"r3", "", "x.xml", false},
        {"r4", "t/image", "word/media/a.png", false},
        {"r5", "t/link", "HTTP://example.com/a b", true},
        {"r6", "t/link", "word/x.xml", false},
        {"r7", "t/bookmark", "word", false},
        {"r1", "t/dup", "word/dup.xml", false},
    };
    EXPECT_EQ(rels, expected);
    ASSERT_TRUE(find_relationship(rels, "r1"));
    EXPECT_EQ(find_relationship(rels, "r1")->rel_type, "t/image");
    EXPECT_FALSE(find_relationship(rels, "R1"));
}

TEST(Relationships, PartNamesAndFailures) {
    std::vector<std::string> warnings;
    auto sink = [&](std::string_view w) { warnings.emplace_back(w); };
    const auto bytes = zip_of({
        {"_rels/.rels", R"(<Relationships><Relationship Id="a" Target="word/document.xml"/></Relationships>)"},
        {"_rels/foo.xml.rels", R"(<Relationships><Relationship Id="b" Target="bar.xml"/></Relationships>)"},
        {"word/_rels/broken.xml.rels", "no markup at all"},
    });
    auto parts = open_package(bytes);
    ASSERT_TRUE(parts);
    EXPECT_EQ(read_relationships(*parts, "", sink).at(0).target, "word/document.xml");
    EXPECT_EQ(read_relationships(*parts, "foo.xml", sink).at(0).target, "bar.xml");
    EXPECT_TRUE(read_relationships(*parts, "word/absent.xml", sink).empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(read_relationships(*parts, "word/broken.xml", sink).empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("docx: ignoring unreadable relationships word/_rels/broken.xml.rels: "))
        << warnings[0];
}

TEST(PartPaths, RelativeTargets) {
    struct Case {
        std::string_view source, target, relative;
    } cases[] = {
        {"word/document.xml", "word/media/image1.png", "media/image1.png"},
        {"word/document.xml", "customXml/item1.xml", "../customXml/item1.xml"},
        {"", "word/document.xml", "word/document.xml"},
        {"word/document.xml", "word/a:b.xml", "./a:b.xml"},
        {"word/glossary/document.xml", "word/styles.xml", "../styles.xml"},
        {"word/document.xml", "word", "../word"},
        {"a/b/c.xml", "a/b/c/d.xml", "c/d.xml"},
        {"word/document.xml", "x:y/z.xml", "../x:y/z.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relative_part_target(c.source, c.target), c.relative) << c.source << " -> " << c.target;
        // The relative target leads back to the target.
        EXPECT_EQ(resolve_relationship_target(c.source, relative_part_target(c.source, c.target)), c.target);
    }
}

TEST(PartPaths, NamesMatchSplitAndFingerprint) {
    EXPECT_TRUE(part_names_match("http://purl.oclc.org/ooxml/officeDocument/relationships/styles",
                                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"));
    EXPECT_FALSE(part_names_match("a/styles", "a/stylesWithEffects"));
    EXPECT_TRUE(part_names_match("styles", "styles"));
    EXPECT_EQ(split_part_path("word/media/a.png"), (std::pair<std::string_view, std::string_view>{"word/media", "a.png"}));
    EXPECT_EQ(split_part_path("a.xml"), std::nullopt);
    EXPECT_EQ(fnv_hash_id(std::vector<std::string>{}), "09612b07b5ecb5a5");
    // One rendering whatever the container: "[a, b]".
    EXPECT_EQ(fnv_hash_id(std::vector<std::string>{"a", "b"}), fnv_hash_id(std::string_view("[a, b]")));
    EXPECT_EQ(fnv_hash_id(std::vector<std::vector<int>>{{1, 2}, {}}), fnv_hash_id(std::string_view("[[1, 2], []]")));
    EXPECT_NE(fnv_hash_id(std::vector<std::string>{"a, b"}), fnv_hash_id(std::vector<std::string>{"a", "c"}));
}

// ---------------------------------------------------------------------------
// Writing

TEST(WritePackage, MethodsStampAndRoundTrip) {
    const std::string xml(4000, 'x');
    struct Case {
        std::string_view name;
        uint16_t method;
    } cases[] = {
        {"word/media/image1.PNG", 0}, {"word/media/photo.JPEG", 0}, {"a.jpg", 0},  {"b.gif", 0},
        {"c.WebP", 0},                {"word/media/image1.emf", 8}, {"d.bmp", 8}, {"e.svg", 8},
        {"png", 8},                   {"x.pn", 8},                  {"word/document.xml", 8},
    };
    std::vector<PackageEntry> entries;
    for (const auto& c : cases) entries.push_back({c.name, bytes_of(xml)});
    auto first = write_zip_package(entries);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, *write_zip_package(entries));
    auto zip = drel::platform::ZipArchive::open_borrowed(*first);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip->entry_count(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(zip->entry_name(i), cases[i].name);
        EXPECT_EQ(zip->entry_info(i)->method, cases[i].method) << cases[i].name;
    }
    // Local header: version, flags, method, then time 0 and date 0x0021; no extra field.
    EXPECT_EQ((*first)[10] | (*first)[11] << 8, 0);
    EXPECT_EQ((*first)[12] | (*first)[13] << 8, 0x0021);
    EXPECT_EQ((*first)[28] | (*first)[29] << 8, 0);
    auto reopened = open_package(*first);
    ASSERT_TRUE(reopened);
    for (const auto& c : cases) EXPECT_EQ(text_of(find_part(*reopened, c.name)), xml);
}

TEST(WritePackage, EmptyListAndRefusals) {
    auto empty = write_zip_package({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 22u);
    auto reopened = open_package(*empty);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->empty());

    const std::string_view refused[] = {"",         "/word/document.xml", "../x.xml", "a/../b",   "a//b",
                                        "a/",       "a\\b",               "a\tb",     "a\x7f",    "\xc3",
                                        "./a.xml",  "a/.",                "a\xc2\x9f"};
    for (std::string_view name : refused) {
        const PackageEntry entries[] = {{"ok.xml", bytes_of("1")}, {name, bytes_of("2")}};
        auto out = write_zip_package(entries);
        ASSERT_FALSE(out) << name;
        EXPECT_EQ(out.error().kind, DocxError::Kind::ZipInvalid);
        EXPECT_EQ(fmt_docx_error(out.error()), "not a valid zip package: invalid Zip archive: unsafe entry name");
    }
    const PackageEntry twice[] = {{"a.xml", bytes_of("1")}, {"b.xml", bytes_of("2")}, {"a.xml", bytes_of("3")}};
    auto out = write_zip_package(twice);
    ASSERT_FALSE(out);
    EXPECT_EQ(fmt_docx_error(out.error()), "not a valid zip package: invalid Zip archive: duplicate entry name a.xml");
    // Names that differ only in case are different names.
    const PackageEntry cased[] = {{"a.xml", bytes_of("1")}, {"A.xml", bytes_of("2")}};
    EXPECT_TRUE(write_zip_package(cased));
}

TEST(WritePackage, RandomPartsRoundTrip) {
    std::mt19937 rng(52);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> names;
        std::vector<std::vector<uint8_t>> bodies;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            names.push_back(fmt::format("d{}/part{}.{}", rng() % 3, i, i % 2 ? "png" : "xml"));
            std::vector<uint8_t> body(rng() % 5000);
            for (auto& b : body) b = static_cast<uint8_t>(rng() % (i % 3 ? 256 : 4));
            bodies.push_back(std::move(body));
        }
        std::vector<PackageEntry> entries;
        for (int i = 0; i < n; ++i) entries.push_back({names[i], bodies[i]});
        auto out = write_zip_package(entries, {.level = 1 + round % 9});
        ASSERT_TRUE(out);
        auto parts = open_package(*out);
        ASSERT_TRUE(parts);
        ASSERT_EQ(parts->size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(*find_part(*parts, names[i]), bodies[i]);
    }
}

}  // namespace
}  // namespace tressel::docx
