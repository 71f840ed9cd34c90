/*
 * Builds the RDF manifest of a package as one string and supplies the name helpers that go with
 * it: numbered section and master page names, extensions, filters over entry names, and the
 * picking of chart parts and inline objects. The functions share no state, and each returns a new
 * container. Functions that walk a std::set give their results in sorted text order, while those
 * that walk a vector keep its order. Names made by section_part_names fit write_container_rdf,
 * which writes them without escaping.
 */
#include "serializer/hwpx/rdf.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>

#include "base/ascii.h"
#include "base/warnings.h"
#include "parser/hwpx/chart_aux.h"
#include "platform/zip_reader.h"

namespace drel::serializer::hwpx {

namespace {

constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
// The package-metadata vocabulary of the format owner.
constexpr std::string_view kPackageMetaNs = "http://www.hancom.co.kr/hwpml/2016/meta/pkg#";

// The entry goes into an attribute as it is, so it must hold no quote, ampersand or angle bracket.
// The ns0 prefix is declared on the element itself, so the root only needs the rdf prefix.
void append_has_part(std::string& out, std::string_view entry) {
    out += "<rdf:Description rdf:about=\"\"><ns0:hasPart xmlns:ns0=\"";
    out += kPackageMetaNs;
    out += "\" rdf:resource=\"";
    out += entry;
    out += "\"/></rdf:Description>";
}

void append_typed(std::string& out, std::string_view about, std::string_view type) {
    out += "<rdf:Description rdf:about=\"";
    out += about;
    out += "\"><rdf:type rdf:resource=\"";
    out += kPackageMetaNs;
    out += type;
    out += "\"/></rdf:Description>";
}

// An empty string does not count as digits.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Order of the descriptions: header part, then each section in the order given, then the document
// itself, named by an empty rdf:about. An empty section list still yields a well-formed file.
std::string write_container_rdf(const std::vector<std::string>& section_entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><rdf:RDF xmlns:rdf=\"";
    out += kRdfNs;
    out += "\">";
    append_has_part(out, "Contents/header.xml");
    append_typed(out, "Contents/header.xml", "HeaderFile");
    for (const auto& s : section_entries) {
        // Section names come from section_part_names and hold no markup.
        append_has_part(out, s);
        append_typed(out, s, "SectionFile");
    }
    append_typed(out, "", "Document");
    out += "</rdf:RDF>";
    return out;
}

// Half-open range: first=0 and end=2 give section0.xml and section1.xml. When first is not below
// end the result is empty.
std::vector<std::string> section_part_names(size_t first, size_t end) {
    std::vector<std::string> out;
    for (size_t i = first; i < end; ++i) out.push_back(fmt::format("Contents/section{}.xml", i));
    return out;
}

std::string master_page_entry_name(size_t number) { return fmt::format("Contents/masterpage{}.xml", number); }
std::string master_page_id(size_t number) { return fmt::format("masterpage{}", number); }

// The ids are shifted by base: base=3, first=0, end=2 give masterpage3 and masterpage4.
std::vector<std::string> master_page_ids(size_t base, size_t first, size_t end) {
    std::vector<std::string> out;
    for (size_t i = first; i < end; ++i) out.push_back(master_page_id(base + i));
    return out;
}

std::vector<std::string> bin_data_entry_names(const std::set<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names)
        if (n.size() >= 8 && n.starts_with("BinData/")) out.push_back(n);
    return out;
}

// Returns the lowercased text after the last dot, so "BinData/image1.PNG" gives "png". No dot, or
// a dot at the very end, gives an empty string.
std::string entry_extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string out(name.substr(dot + 1));
    for (auto& c : out) c = base::ascii_lower(c);
    return out;
}

// Result i belongs to names[i]; a name without an extension keeps its place as an empty string.
std::vector<std::string> entry_extensions(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& n : names) out.push_back(entry_extension(n));
    return out;
}

std::vector<std::string> lowercase_texts(const std::vector<std::string>& texts) {
    std::vector<std::string> out = texts;
    for (auto& t : out)
        for (auto& c : t) c = base::ascii_lower(c);
    return out;
}

// The result holds pointers into items, so the vector must outlive it and must not be resized
// meanwhile.
ChartDataSplit split_chart_data_items(const std::vector<model::BinDataContent>& items) {
    ChartDataSplit out;
    for (const auto& item : items) {
        // Both conditions must hold: an "ooxml_chart" item with id 60001 is a chart, one with id
        // 60000 goes to the others.
        const bool chart = item.extension == "ooxml_chart" && item.bin_data_id > 60000;
        (chart ? out.charts : out.others).push_back(&item);
    }
    return out;
}

std::set<std::string> package_entry_names(const platform::ZipArchive& archive) {
    std::set<std::string> out;
    for (size_t i = 0; i < archive.entry_count(); ++i) out.insert(archive.entry_name(i));
    return out;
}

// One-way difference: names in b that a lacks are not reported.
std::vector<std::string> names_missing_from(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::vector<std::string> out;
    for (const auto& n : a)
        if (!b.contains(n)) out.push_back(n);
    return out;
}

std::vector<std::string> section_part_entries(const std::set<std::string>& names) {
    constexpr std::string_view kHead = "Contents/section", kTail = ".xml";
    std::vector<std::string> out;
    for (const auto& n : names) {
        std::string_view v = n;
        // The length test comes first so that the substr length below cannot wrap around.
        // "Contents/section.xml" is exactly head plus tail and is dropped, having no number.
        if (v.size() <= kHead.size() + kTail.size() || !v.starts_with(kHead) || !v.ends_with(kTail)) continue;
        // Results follow the set's text order, so section10.xml comes before section2.xml.
        if (all_digits(v.substr(kHead.size(), v.size() - kHead.size() - kTail.size()))) out.push_back(n);
    }
    return out;
}

std::vector<model::DocumentExtraEntry> chart_aux_entries(const std::vector<model::DocumentExtraEntry>& entries,
                                                         const std::set<std::string>& taken) {
    std::vector<model::DocumentExtraEntry> out;
    std::set<std::string> kept;
    for (const auto& e : entries) {
        const std::string_view n = e.name;
        const bool aux = (n.size() >= 12 && n.starts_with("Chart/_rels/")) ||
                         (n.size() >= 16 && n.starts_with("Chart/Resources/"));
        if (!aux) continue;
        // Names already in the package or already kept are refused, so the first entry of a
        // repeated name wins and no name is written twice. Entries outside the two chart folders
        // were passed over above without a warning.
        if (!drel::hwpx::is_safe_part_path(n) || taken.contains(e.name) || kept.contains(e.name)) {
            base::warn("[hwpx] chart part skipped: " + e.name);
            continue;
        }
        kept.insert(e.name);
        out.push_back(e);
    }
    return out;
}

std::vector<uint32_t> inline_object_char_indices(const std::vector<model::Control>& controls,
                                                 const std::vector<uint32_t>& following_char_indices) {
    using K = model::ControlKind;
    std::vector<uint32_t> out;
    // The lists run in parallel, entry i of one describing entry i of the other; what exceeds the
    // shorter list is ignored. Table, Field, Picture with indices 3, 7, 9 give 3 and 9.
    const size_t n = std::min(controls.size(), following_char_indices.size());
    for (size_t i = 0; i < n; ++i) {
        const K k = controls[i].kind();
        if (k == K::Table || k == K::Shape || k == K::Picture || k == K::Equation)
            out.push_back(following_char_indices[i]);
    }
    return out;
}

}  // namespace drel::serializer::hwpx
