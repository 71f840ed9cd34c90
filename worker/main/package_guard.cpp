/*
 * Walks the directory of a ZIP package once and stops at the first broken rule, giving its code.
 * guard_package limits the entry count, then for an entry in turn opens it, tests its path, looks
 * for a repeat and adds its declared size to a running total. In output mode guard_private_data
 * then judges the entry by name and, for small custom XML items, by content. The path test keeps
 * no state between calls.
 */
#include "worker/main/package_guard.h"

#include <algorithm>
#include <unordered_set>

#include "base/ascii.h"
#include "platform/zip_reader.h"

namespace mirn::worker {

namespace {

std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

// Compared with a lower-cased entry name, so these must be written in lower case to match.
constexpr std::string_view kPrivateParts[] = {"mirn/chat.json", "mirn/session.json", "mirn/smart-document.json",
                                              "customxml/mirn-smart-state.xml"};
constexpr std::string_view kPrivateMarkers[] = {"urn:mirn:smart-session", "urn:mirn:ai-conversation"};
constexpr std::string_view kCustomXmlFolder = "customxml/";

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string ascii_lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = drel::base::ascii_lower(c);
    return out;
}

// Output mode: refuses private parts, and custom XML items small enough to
// read that name a private marker.
std::expected<void, std::string> guard_private_data(drel::platform::ZipArchive& zip, size_t index,
                                                    std::string_view name, uint64_t declared) {
    const std::string lowered = ascii_lowered(name);
    // Comes before the size test, so a private part is refused whatever size it declares.
    if (std::ranges::find(kPrivateParts, lowered) != std::end(kPrivateParts)) return fail("PRIVATE_METADATA");
    if (!lowered.starts_with(kCustomXmlFolder) || declared > kCustomXmlReadLimit) return {};
    // At most the declared size is kept (one byte more shows a lying header),
    // and the checksum is verified at the end of the data.
    auto content = zip.read_string(index, declared);
    // An item that cannot be read is refused, since nothing shows whether it names a marker.
    if (!content) return fail("INVALID_CUSTOM_XML");
    for (std::string_view marker : kPrivateMarkers)
        if (content->find(marker) != std::string::npos) return fail("PRIVATE_METADATA");
    return {};
}

}  // namespace

bool is_safe_entry_path(std::string_view name) {
    if (name.empty()) return true;
    if (name.find('\0') != std::string_view::npos) return false;
    if (is_separator(name[0])) return false;
    const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    if (name.size() >= 2 && letter && name[1] == ':') return false;
    int64_t depth = 0;
    size_t start = 0;
    // Runs one step past the last character so that the final component is closed like the others;
    // the bounds test comes first, so name[size] is not read.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !is_separator(name[i])) continue;
        const std::string_view part = name.substr(start, i - start);
        start = i + 1;
        if (part == "..") {
            // Tested at each step, not at the end: "a/../b" goes 1, 0, 1 and passes, while "../a"
            // would finish at 0 although it had climbed out.
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return true;
}

std::expected<void, std::string> guard_package(std::span<const uint8_t> package, GuardMode mode) {
    auto opened = drel::platform::ZipArchive::open_classified(package);
    if (!opened) return fail("INVALID_PACKAGE");
    drel::platform::ZipArchive& zip = *opened;
    const size_t count = zip.entry_count();
    // Precedes the reserve and the loop, so it bounds both.
    if (count > kPackageEntryLimit) return fail("PACKAGE_PART_LIMIT");

    std::unordered_set<std::string> seen;
    seen.reserve(count);
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        auto info = zip.entry_info(i);
        if (!info || !zip.open_entry(i)) return fail("INVALID_PACKAGE");
        std::string name = zip.entry_name(i);
        if (!is_safe_entry_path(name)) return fail("INVALID_PACKAGE_PATH");
        // The set now owns the name; `at` stands in below for the moved-from `name`.
        const auto [at, added] = seen.insert(std::move(name));
        if (!added) return fail("INVALID_PACKAGE_PATH");
        // Without the overflow test a declared size near 2^64 could wrap the total to a small
        // number. A total of exactly 268,435,456 passes.
        if (__builtin_add_overflow(total, info->size, &total) || total > kPackageSizeLimit)
            return fail("PACKAGE_SIZE_LIMIT");
        if (mode == GuardMode::Output) {
            if (auto ok = guard_private_data(zip, i, *at, info->size); !ok) return ok;
        }
    }
    return {};
}

}  // namespace mirn::worker
