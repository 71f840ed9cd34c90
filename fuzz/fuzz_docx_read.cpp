// The DOCX reader on arbitrary bytes: a read either fails with an error or
// gives a document whose kept parts are all in its side data with a name
// the kept-name rule accepts; the font services run over what was kept.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "docx/embedded_parts.h"
#include "docx/read/fonts.h"
#include "docx/read/kept_parts.h"
#include "docx/read/reader.h"

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadReport report;
    const auto doc = read_docx_with_report(std::span<const uint8_t>(data, size), report);
    for (const std::string& w : report.warnings) check(w.starts_with("docx: "));
    if (!doc) return 0;
    const auto it = doc->side_data.find(std::string(kEmbeddedPartsKey));
    if (it != doc->side_data.end()) {
        const auto& bytes = *it->second;
        const EmbeddedPartsManifest m =
            parse_embedded_parts_manifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        check(m.size() <= kMaxKeptParts);
        for (const auto& [name, entry] : m) {
            check(is_keepable_part_name(name));
            check(doc->side_data.contains(name));
            check(entry.relationships.size() <= kMaxKeptRelationships);
            for (const Relationship& r : entry.relationships) check(r.external || is_keepable_part_name(r.target));
        }
    }
    (void)read_font_table(*doc);
    size_t total = 0;
    const auto faces = read_embedded_fonts(*doc);
    check(faces.size() <= kMaxEmbeddedFaces);
    for (const auto& f : faces) total += f.data.size();
    check(total <= kMaxEmbeddedFontBytes);
    return 0;
}
