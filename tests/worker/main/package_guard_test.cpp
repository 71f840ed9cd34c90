/*
 * Checks the guard that looks over a ZIP package before it is read as input or sent as output.
 * Both modes apply the same rules for the number of entries, their paths, their declared sizes and
 * whether they can be opened. Output mode also refuses private parts, and reads custom XML items
 * to look for private markers. Packages are built in memory with ZipWriter, which also accepts
 * false sizes and checksums, and a few are damaged afterwards byte by byte. The guard returns the
 * code of the first failure, so the order of entries matters.
 */
#include "worker/main/package_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zip_writer.h"
#include "support/deflate_zeros.h"
#include "worker/worker_support.h"

namespace mirn::worker {
namespace {

using drel::platform::ZipMethod;
using drel::platform::ZipWriter;

// An empty string stands for an accepted package, so tests compare one value for both outcomes.
std::string guard(const std::vector<uint8_t>& package, GuardMode mode) {
    const auto r = guard_package(package, mode);
    return r ? "" : r.error();
}

struct Entry {
    std::string name;
    std::string data;
};
std::vector<uint8_t> package_of(const std::vector<Entry>& entries, ZipMethod method = ZipMethod::Deflated) {
    ZipWriter zip;
    for (const auto& e : entries) zip.add(e.name, std::string_view(e.data), method);
    return zip.finish().value();
}

TEST(EntryPath, SafeAndUnsafeNames) {
    // A path may go up as long as it never leaves the root: a/../b is fine, while a/b/../../..
    // takes three steps up from a depth of two. A backslash separates like a slash. A single
    // letter and a colon at the start count as a drive, so a:b is refused but ab:c and 1:a are
    // not. The last name is built with its length, as the text would otherwise end at the zero
    // byte.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"word/document.xml", true}, {"a/../b", true},     {"./a", true},        {"a/./b/..", true},
        {"a\\..\\b", true},          {"a//b", true},       {"dir/", true},       {"..a/b..", true},
        {"ab:c", true},              {"1:a", true},        {"a:b", false},        {"../a", false},      {"a/../../b", false},
        {"a\\..\\..\\b", false},     {"..", false},        {"a/b/../../..", false}, {"/a", false},
        {"\\a", false},              {"\\\\server\\share", false}, {"//server/share", false},
        {"C:a", false},              {"c:\\a", false},     {"z:", false},        {std::string("a\0b", 3), false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(is_safe_entry_path(name), safe) << name;
}

TEST(PackageGuard, NamesInBothModes) {
    // The same name twice is refused, but A.xml beside a.xml is not, so names are compared with
    // their case. A package with no entries passes.
    const std::vector<std::pair<std::vector<Entry>, std::string>> cases = {
        {{{"../a", ""}}, "INVALID_PACKAGE_PATH"},
        {{{"ok.xml", ""}, {"a/../../b", ""}}, "INVALID_PACKAGE_PATH"},
        {{{"/a", ""}}, "INVALID_PACKAGE_PATH"},
        {{{"\\a", ""}}, "INVALID_PACKAGE_PATH"},
        {{{"C:a", ""}}, "INVALID_PACKAGE_PATH"},
        {{{"a.xml", "1"}, {"a.xml", "2"}}, "INVALID_PACKAGE_PATH"},
        {{{"a/../b", ""}, {"./a", ""}, {"A.xml", ""}, {"a.xml", ""}}, ""},
        {{}, ""},
    };
    for (const auto& [entries, code] : cases) {
        const auto package = package_of(entries);
        EXPECT_EQ(guard(package, GuardMode::Input), code) << (entries.empty() ? "" : entries.back().name);
        EXPECT_EQ(guard(package, GuardMode::Output), code) << (entries.empty() ? "" : entries.back().name);
    }
}

TEST(PackageGuard, FirstFailureInDirectoryOrderDecides) {
    // A bad path before a size that is too large, and the reverse.
    ZipWriter path_first;
    path_first.add("../a", std::string_view("x"));
    // 03 00 is a complete deflate stream with no content. Only the declared 300,000,000 bytes are
    // too large, so the size is judged without inflating anything.
    path_first.add_precompressed("big", std::vector<uint8_t>{0x03, 0x00}, ZipMethod::Deflated, 0, 300'000'000);
    EXPECT_EQ(guard(path_first.finish().value(), GuardMode::Input), "INVALID_PACKAGE_PATH");
    ZipWriter size_first;
    size_first.add_precompressed("big", std::vector<uint8_t>{0x03, 0x00}, ZipMethod::Deflated, 0, 300'000'000);
    size_first.add("../a", std::string_view("x"));
    EXPECT_EQ(guard(size_first.finish().value(), GuardMode::Input), "PACKAGE_SIZE_LIMIT");
}

TEST(PackageGuard, EntryCount) {
    std::vector<Entry> entries;
    // 50,000 entries are still accepted. The entry added later makes 50,001 and also has a bad
    // path, so the code returned shows which test comes first.
    for (int i = 0; i < 50'000; ++i) entries.push_back({"p" + std::to_string(i), ""});
    EXPECT_EQ(guard(package_of(entries, ZipMethod::Stored), GuardMode::Output), "");
    // The count is refused before any entry is looked at.
    entries.push_back({"../escape", ""});
    EXPECT_EQ(guard(package_of(entries, ZipMethod::Stored), GuardMode::Input), "PACKAGE_PART_LIMIT");
}

TEST(PackageGuard, DeclaredSizesAddUpWithoutOverflow) {
    auto declared = [](std::vector<uint64_t> sizes) {
        ZipWriter zip;
        for (size_t i = 0; i < sizes.size(); ++i)
            zip.add_precompressed("e" + std::to_string(i), std::vector<uint8_t>{0x03, 0x00}, ZipMethod::Deflated, 0,
                                  sizes[i]);
        return zip.finish().value();
    };
    EXPECT_EQ(guard(declared({268'435'456}), GuardMode::Input), "");
    EXPECT_EQ(guard(declared({134'217'728, 134'217'728}), GuardMode::Input), "");
    // The limit is 268,435,456 bytes for all entries together. Two halves meet it exactly, and one
    // byte more is refused although each entry is far below it.
    EXPECT_EQ(guard(declared({134'217'728, 134'217'729}), GuardMode::Input), "PACKAGE_SIZE_LIMIT");
    // 0xFFFFFFFE is the largest size that the 32-bit field can state, as 0xFFFFFFFF points to a
    // ZIP64 record.
    EXPECT_EQ(guard(declared({0xFFFFFFFEu, 0xFFFFFFFEu}), GuardMode::Input), "PACKAGE_SIZE_LIMIT");
}

// Sets general-purpose bit 0 (encrypted) of every local and central header.
void mark_encrypted(std::vector<uint8_t>& zip) {
    // The flags lie at offset 6 of a local header and at offset 8 of a central one. The bound of
    // 10 bytes keeps both within the vector, even for a signature near the end.
    for (size_t i = 0; i + 10 <= zip.size(); ++i) {
        if (zip[i] != 'P' || zip[i + 1] != 'K') continue;
        if (zip[i + 2] == 3 && zip[i + 3] == 4) zip[i + 6] |= 1;
        if (zip[i + 2] == 1 && zip[i + 3] == 2) zip[i + 8] |= 1;
    }
}

TEST(PackageGuard, EntriesThatCannotBeOpened) {
    auto encrypted = package_of({{"a.xml", "<a/>"}}, ZipMethod::Stored);
    mark_encrypted(encrypted);
    EXPECT_EQ(guard(encrypted, GuardMode::Input), "INVALID_PACKAGE");

    // A local header whose name and extra lengths lead past the archive's end.
    auto damaged = package_of({{"a.xml", "<a/>"}, {"b.xml", "<b/>"}}, ZipMethod::Stored);
    // These bytes are the name and extra lengths of the first local header. At 65,535 each they
    // put the entry's data far outside this small archive, while the central directory still looks
    // normal.
    for (size_t i = 26; i < 30; ++i) damaged[i] = 0xFF;
    EXPECT_EQ(guard(damaged, GuardMode::Input), "INVALID_PACKAGE");

    for (const char* not_zip : {"", "PK", "PK\x03\x04 truncated", "plain text"})
        EXPECT_EQ(guard(testing::bytes_of(not_zip), GuardMode::Input), "INVALID_PACKAGE") << not_zip;
}

TEST(PackageGuard, PrivatePartsOnlyInOutputs) {
    // Names match whatever their case, but only as a whole path: a suffix such as .bak or a folder
    // in front makes a different part, as the second loop shows.
    for (const char* name : {"mirn/session.json", "MIRN/Session.JSON", "mirn/chat.json", "mirn/smart-document.json",
                             "customXml/mirn-smart-state.xml"}) {
        const auto package = package_of({{"word/document.xml", "<d/>"}, {name, "{}"}});
        EXPECT_EQ(guard(package, GuardMode::Input), "") << name;
        EXPECT_EQ(guard(package, GuardMode::Output), "PRIVATE_METADATA") << name;
    }
    for (const char* name : {"mirn/session.json.bak", "other/mirn/session.json", "mirn/notes.json"})
        EXPECT_EQ(guard(package_of({{name, "{}"}}), GuardMode::Output), "") << name;
}

TEST(PackageGuard, PrivateMarkersInCustomXml) {
    const std::string marker = "<x>urn:mirn:smart-session</x>";
    struct Case {
        const char* what;
        Entry entry;
        const char* code;
    };
    // With the marker added, big comes to 2,097,152 bytes and largest to one byte less. Only the
    // smaller one is searched, so the two cases fix the size at which the search stops.
    std::string big(2'097'152 - marker.size(), ' ');
    std::string largest(2'097'151 - marker.size(), ' ');
    // The folder name is matched without regard to case, but the marker text is not, so the
    // upper-cased marker passes.
    const std::vector<Case> cases = {
        {"marker in item1.xml", {"customXml/item1.xml", marker}, "PRIVATE_METADATA"},
        {"conversation marker", {"customxml/item2.xml", "urn:mirn:ai-conversation"}, "PRIVATE_METADATA"},
        {"marker in a 2,097,151-byte item", {"customXml/item1.xml", largest + marker}, "PRIVATE_METADATA"},
        {"marker upper-cased", {"customXml/item1.xml", "<x>URN:MIRN:SMART-SESSION</x>"}, ""},
        {"marker in a 2,097,152-byte item", {"customXml/item1.xml", big + marker}, ""},
        {"marker outside customxml/", {"word/item1.xml", marker}, ""},
        {"marker in a folder named like it", {"customxmlx/item1.xml", marker}, ""},
    };
    for (const auto& c : cases) {
        const auto package = package_of({c.entry});
        EXPECT_EQ(guard(package, GuardMode::Output), c.code) << c.what;
        EXPECT_EQ(guard(package, GuardMode::Input), "") << c.what;
    }
}

TEST(PackageGuard, CustomXmlMustReadBackWhole) {
    const std::string xml = "<root>no marker</root>";
    const auto* data = reinterpret_cast<const uint8_t*>(xml.data());
    const std::vector<uint8_t> stored(data, data + xml.size());
    const uint32_t crc = drel::platform::zip_crc32(stored);
    // Size and checksum are passed in separately from the data, so each can be made wrong alone.
    // The item itself has no marker and could fail only on reading back.
    auto with = [&](uint32_t c, uint64_t size) {
        ZipWriter zip;
        zip.add_precompressed("customXml/item1.xml", stored, ZipMethod::Stored, c, size);
        return zip.finish().value();
    };
    EXPECT_EQ(guard(with(crc, xml.size()), GuardMode::Output), "");
    EXPECT_EQ(guard(with(crc ^ 1, xml.size()), GuardMode::Output), "INVALID_CUSTOM_XML");
    // Input mode accepts the wrong checksum, because it does not read custom XML items.
    EXPECT_EQ(guard(with(crc ^ 1, xml.size()), GuardMode::Input), "");
    // A deflated item that inflates past its declared size.
    ZipWriter deflated;
    const auto zeros = drel::testing::deflate_zeros(4096);
    // 4,096 bytes come out where 100 are declared. The item must be refused as unreadable and not
    // searched in its first 100 bytes only.
    deflated.add_precompressed("customXml/item2.xml", zeros, ZipMethod::Deflated, 0, 100);
    EXPECT_EQ(guard(deflated.finish().value(), GuardMode::Output), "INVALID_CUSTOM_XML");
}

}  // namespace
}  // namespace mirn::worker
