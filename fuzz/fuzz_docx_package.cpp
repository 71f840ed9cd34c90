// The DOCX package layer on arbitrary bytes: open the archive, read the
// content types and every relationships part, look up every internal target,
// write the parts again and reopen them (same names and bytes, a second write
// byte-identical); the graphic-data check on the base64 of the bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "docx/gfxdata.h"
#include "docx/package.h"

using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)is_valid_gfxdata(drel::base::base64_encode(bytes));

    size_t warnings = 0;
    const WarningSink sink = [&](std::string_view w) {
        check(w.starts_with("docx: "));
        ++warnings;
    };
    auto parts = open_package(bytes, sink);
    if (!parts) {
        check(!fmt_docx_error(parts.error()).empty());
        return 0;
    }
    const ContentTypes types = read_content_types(*parts, sink);
    (void)types;
    std::vector<PackageEntry> entries;
    for (const auto& [name, body] : *parts) {
        check(is_safe_part_name(name));
        check(find_part(*parts, name) == body);
        (void)content_type_of(types, name);
        entries.push_back({name, *body});
        // Every part may be the source of a relationships part.
        for (const Relationship& rel : read_relationships(*parts, name, sink)) {
            if (!rel.external) {
                check(!rel.target.starts_with('/'));
                (void)find_part(*parts, rel.target);
            }
        }
    }
    for (const Relationship& rel : read_relationships(*parts, "", sink))
        if (!rel.external) (void)find_part(*parts, rel.target);

    auto written = write_zip_package(entries);
    check(written.has_value());
    auto again = write_zip_package(entries);
    check(again.has_value() && *again == *written);
    auto reopened = open_package(*written);
    check(reopened.has_value() && reopened->size() == parts->size());
    auto it = reopened->begin();
    for (const auto& [name, body] : *parts) {
        check(it->first == name && *it->second == *body);
        ++it;
    }
    return 0;
}
