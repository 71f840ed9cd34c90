// Kept package data of a DOCX on its way to HWP: the kept XML check and
// canonical form, the strict font table, the source settings cache, web
// settings, application metadata and package roots, a form control's kept
// run properties, the kept-parts manifest, embedded workbooks and the kept
// shape properties of pictures. The first byte picks the reader; no
// input may crash, and the results keep their promises (relationship ids
// distinct and sorted, canonical lists of a part that passes the check,
// font names distinct).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/font_table.h"
#include "worker/word_to_hwp/form_controls.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/native_parts.h"
#include "worker/word_to_hwp/native_xml.h"
#include "worker/word_to_hwp/pictures.h"
#include "worker/word_to_hwp/settings.h"

using namespace mirn::word_to_hwp;

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0] % 8;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data + 1, data + size);
    switch (pick) {
        case 0: {
            const auto ids = check_chart_xml(text, (data[0] & 0x80) != 0);
            const auto canonical = canonicalize_native_xml(text);
            // A canonical form only of a part that passes the check, and a
            // part with a chart root passes without the requirement too.
            const auto plain = check_chart_xml(text, false);
            check(!canonical || plain);
            check(!ids || plain);
            if (ids) {
                check(std::ranges::is_sorted(*ids));
                check(std::ranges::adjacent_find(*ids) == ids->end());
                check(ids->size() <= kNativeXmlRelationshipIdLimit);
            }
            break;
        }
        case 1: {
            const auto fonts = convert_font_table_to_hwp(text);
            if (fonts) {
                std::set<std::string> names;
                for (const auto& f : *fonts) check(names.insert(f.face.name).second);
                check(fonts->size() <= kFontTableFontLimit);
            }
            break;
        }
        case 2: {
            tressel::doc::WordDocument word = tressel::doc::new_word_document();
            (void)check_settings_cache(text, word);
            break;
        }
        case 3: {
            // The settings mapper over one kept entry, picked by the second byte.
            static constexpr std::string_view kKeys[] = {"word/webSettings.xml", "tressel:app.kept",
                                                         "tressel:unmodelled.roots", "tressel:settings.orig",
                                                         "tressel:embedded.parts"};
            if (text.empty()) return 0;
            tressel::doc::WordDocument word = tressel::doc::new_word_document();
            word.side_data[std::string(kKeys[static_cast<uint8_t>(text[0]) % 5])] =
                std::make_shared<const std::vector<uint8_t>>(data + 2, data + size);
            mirn::worker::ExportReport report;
            WordToHwpContext ctx(word, report, initial_hwp_document());
            (void)convert_metadata_to_hwp(ctx);
            (void)convert_settings_to_hwp(ctx);
            break;
        }
        case 4: {
            const std::map<std::string, tressel::doc::SideBytes> kept{{std::string(kKeptManifestKey), bytes}};
            const auto manifest = read_native_part_manifest(kept);
            if (manifest) {
                check(manifest->size() <= kKeptManifestPartLimit);
                for (const auto& [name, entry] : *manifest) {
                    check(is_valid_part_name(name));
                    check(entry.refs.size() <= kKeptManifestRelationshipLimit);
                }
            }
            break;
        }
        case 5: {
            // The picture's size and placement from the second byte: plain
            // markup must pass the kept XML check, read alone or under the
            // package's prefixes.
            if (text.empty()) return 0;
            const uint8_t v = static_cast<uint8_t>(text[0]);
            tressel::doc::Float placement;
            placement.rot = static_cast<float>(v % 4) * 90.0f;
            placement.flip_h = (v & 0x10) != 0;
            const tressel::doc::Embedded source{std::string(text.substr(1)), {}};
            const auto plain = is_plain_picture_source(source, static_cast<float>(v), 60.0f, placement);
            if (plain && *plain) check(source.xml.size() <= kNativeXmlByteLimit);
            break;
        }
        case 6: {
            // Accepted only within the size bound; a refusal to read is the
            // one failure code.
            const auto acceptable = form_run_properties_acceptable(text);
            if (acceptable && *acceptable) check(text.size() <= kFormRunPropertiesLimit);
            if (!acceptable) check(acceptable.error() == "INVALID_FORM_RUN_PROPERTIES");
            if (text.empty()) check(acceptable && *acceptable);
            break;
        }
        default: {
            uint64_t budget = kChartPackageByteLimit;
            (void)check_chart_workbook(*bytes, budget, 0);
            check(budget <= kChartPackageByteLimit);
            break;
        }
    }
    return 0;
}
