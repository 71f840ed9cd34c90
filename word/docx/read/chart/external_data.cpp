/*
 * Decides whether a chart part can be turned back into a spec. read_chart_part_spec tries the
 * exact recovery and then read_chart_external_data, which reads a spec, writes it out as a chart
 * part again and compares the formulas of the two parts position by position. Where the part
 * refers to an embedded workbook, chart_sheet_matches builds a workbook from the same spec and
 * looks its cells up in the embedded sheet. A step that fails ends the attempt with nullopt or
 * false instead of a partial result.
 */
#include "docx/read/chart/external_data.h"

#include <algorithm>

#include "base/utf.h"
#include "docx/namespaces.h"
#include "docx/read/chart/spec_reader.h"
#include "docx/read/chart/workbook_cells.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"
#include "platform/xml_reader.h"

namespace tressel::docx {

namespace {

// The depth cap bounds the recursion on deeply nested input. An element's own text is pushed
// before its children are visited, which gives the document order that the comparison by index
// relies on.
void collect(const XmlElement& e, size_t depth, std::vector<std::string>& out) {
    if (depth >= 64) return;
    if (e.name == "c:f") out.push_back(xml_direct_text(e));
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) collect(*c, depth + 1, out);
}

// Makes absolute and relative references compare equal: $A$2:$A$5 and A2:A5 both become A2:A5.
std::string without_dollars(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '$') out.push_back(c);
    return out;
}

// The worksheet part named by the workbook part for the sheet: the `r:id`
// of the first `sheet` element of that name, resolved through the
// workbook's relationships. Streaming over the workbook part.
std::optional<std::string> worksheet_part(const WorkbookPartMap& parts, std::string_view sheet) {
    const auto wb = parts.find(std::string_view("xl/workbook.xml"));
    if (wb == parts.end() || !drel::base::is_valid_utf8(wb->second)) return std::nullopt;
    drel::platform::XmlNsReader reader(wb->second, drel::platform::XmlNsProfile::Strict);
    std::optional<std::string> id;
    bool found = false;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::nullopt;  // not well formed
        if (ev->kind == drel::platform::XmlEventKind::Eof) break;
        // After a match the loop still reads to the end, so a syntax error behind the matching
        // sheet still refuses the workbook.
        if (found || !ev->is_start_or_empty() || ev->local_name() != "sheet") continue;
        if (reader.scope().resolve_element(ev->name) != std::optional<std::string_view>(kSpreadsheetMainNs)) continue;
        std::optional<std::string> name, rel;
        for (const auto& a : ev->attributes()) {
            if (!a) continue;
            const std::string_view prefix = a->prefix();
            // An unprefixed attribute is in no namespace, so `name` is matched as written. The id
            // needs a prefix bound to the relationships namespace, however that prefix is spelled.
            if (prefix.empty() && a->name == "name") {
                if (auto v = a->value()) name = std::move(*v);
            } else if (!prefix.empty() && a->local_name() == "id" &&
                       reader.scope().resolve(prefix) == std::optional<std::string_view>(kOfficeRelationshipsNs)) {
                if (auto v = a->value()) rel = std::move(*v);
            }
        }
        // Tested after the attribute loop because `name` and the id may come in either order. A
        // sheet without a name leaves nullopt here and is passed over.
        if (name != std::optional<std::string>(std::string(sheet))) continue;
        found = true;
        id = std::move(rel);
    }
    // A depth other than 0 at the end means that elements were left open. A matching sheet without
    // an id ends here too, as later sheets of the same name are not considered.
    if (reader.depth() != 0 || !found || !id) return std::nullopt;
    // The workbook's relationships, read from a package of the kept parts.
    PartMap kept;
    // read_relationships takes a PartMap of shared byte vectors, so the bytes of the kept parts
    // are copied into one.
    for (const auto& [n, bytes] : parts)
        kept.insert(n, std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
    const auto rels = read_relationships(kept, "xl/workbook.xml");
    const auto it = std::find_if(rels.begin(), rels.end(), [&](const Relationship& r) { return r.id == *id; });
    // Testing the tail of the type accepts both the transitional and the strict relationship URI,
    // while a chart sheet, whose type ends in /chartsheet, is refused.
    if (it == rels.end() || it->external || !it->rel_type.ends_with("/worksheet")) return std::nullopt;
    return it->target;
}

}  // namespace

std::vector<std::string> collect_chart_formulas(const XmlElement& root) {
    std::vector<std::string> out;
    collect(root, 0, out);
    return out;
}

// Splits at the last '!', so a sheet name that contains one stays whole. For example
// 'It''s'!$B$2:$B$4 gives It's and $B$2:$B$4, with the dollars kept.
std::optional<std::pair<std::string, std::string>> split_sheet_reference(std::string_view formula) {
    const size_t bang = formula.rfind('!');
    if (bang == std::string_view::npos) return std::nullopt;
    const std::string_view left = formula.substr(0, bang);
    std::string sheet;
    if (left.size() >= 1 && left.front() == '\'' && left.back() == '\'') {
        // A lone quote is both front and back of the text, and size() - 2 would wrap around below.
        if (left.size() == 1) return std::nullopt;
        const std::string_view inner = left.substr(1, left.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
            sheet.push_back(inner[i]);
            // A doubled quote stands for one: the first is already copied, and this skips the
            // second.
            if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
        }
    } else {
        sheet = std::string(left);
    }
    // Brackets mark another workbook, as in [1]Sheet1. The test follows the unquoting, so it also
    // catches '[Book.xlsx]Sheet1'.
    if (sheet.find_first_of("[]") != std::string::npos) return std::nullopt;
    const std::string_view range = formula.substr(bang + 1);
    if (range.empty()) return std::nullopt;
    return std::pair{std::move(sheet), std::string(range)};
}

std::optional<std::string> formula_sheet_name(const XmlElement& root) {
    const auto formulas = collect_chart_formulas(root);
    if (formulas.empty()) return std::nullopt;
    std::optional<std::string> name;
    for (const std::string& f : formulas) {
        auto split = split_sheet_reference(f);
        if (!split) return std::nullopt;
        // One formula that does not split, or that names a second sheet, makes the whole answer
        // none. The comparison is case-sensitive.
        if (name && *name != split->first) return std::nullopt;
        name = std::move(split->first);
    }
    return name;
}

// The check runs one way: cells generated from the spec are looked up in the embedded sheet, and
// further cells in that sheet do not matter.
bool chart_sheet_matches(std::span<const uint8_t> package, const doc::ChartSpec& spec, std::string_view sheet) {
    const auto parts = open_embedded_workbook(package);
    if (!parts) return false;
    const auto part = worksheet_part(*parts, sheet);
    if (!part) return false;
    const auto kept = read_sheet_cells(*parts, *part);
    if (!kept) return false;
    const auto ours = build_chart_workbook_package(spec);
    if (!ours) return false;
    const auto our_parts = open_embedded_workbook(*ours);
    if (!our_parts) return false;
    const auto generated = read_sheet_cells(*our_parts, "xl/worksheets/sheet1.xml");
    if (!generated) return false;
    for (const auto& [ref, value] : *generated) {
        const auto it = kept->find(ref);
        if (it == kept->end()) {
            // A generated number cell without a value is a gap in the data, so the embedded sheet
            // may leave that cell out. A missing text or a missing real number refuses the match.
            const auto* n = std::get_if<SheetNumber>(&value);
            if (n && !n->value) continue;
            return false;
        }
        // Text "3" and the number 3 do not match. Equal indexes also ensure that the std::get
        // calls below find the same alternative in both values.
        if (value.index() != it->second.index()) return false;
        if (const auto* t = std::get_if<std::string>(&value)) {
            if (*t != std::get<std::string>(it->second)) return false;
        } else {
            const auto& a = std::get<SheetNumber>(value).value;
            const auto& b = std::get<SheetNumber>(it->second).value;
            // Numbers must be exactly equal, with no tolerance. Two cells without a value match,
            // and one with a value against one without does not.
            if (a.has_value() != b.has_value() || (a && *a != *b)) return false;
        }
    }
    return true;
}

std::optional<doc::ChartSpec> read_chart_external_data(const XmlElement& root, const PartMap& package,
                                                       std::string_view chart_part) {
    const XmlElement* chart = xml_find_child(root, "c:chart");
    const XmlElement* plot = chart ? xml_find_child(*chart, "c:plotArea") : nullptr;
    if (!plot) return std::nullopt;
    size_t groups = 0;
    for (const XmlNode& n : plot->children)
        if (const XmlElement* c = n.element()) {
            const std::string_view name = c->name.view();
            // Counts direct children such as c:barChart or c:lineChart. A plot area that combines
            // bars with a line counts 2 and is refused.
            if (name.size() >= 5 && name.starts_with("c:") && name.ends_with("Chart")) ++groups;
        }
    if (groups != 1) return std::nullopt;
    auto spec = read_chart_spec(root, true);
    if (!spec || spec->series.empty()) return std::nullopt;
    // The relationship id passed here does not affect the result, since the rewritten part is used
    // for its formulas alone.
    const auto again = read_xml_limited(write_chart_part(*spec, "rId1"));
    if (!again) return std::nullopt;
    const auto read_formulas = collect_chart_formulas(root);
    const auto our_formulas = collect_chart_formulas(*again);
    const auto sheet = formula_sheet_name(root);
    if (!sheet) return std::nullopt;
    if (read_formulas.size() != our_formulas.size()) return std::nullopt;
    for (size_t i = 0; i < read_formulas.size(); ++i) {
        const auto a = split_sheet_reference(read_formulas[i]);
        const auto b = split_sheet_reference(our_formulas[i]);
        // Sheet names are left out of this comparison: a part whose data is on another sheet name
        // still passes when its ranges agree. That name goes on to chart_sheet_matches instead.
        if (!a || !b || without_dollars(a->second) != without_dollars(b->second)) return std::nullopt;
    }
    const XmlElement* external = xml_find_child(root, "c:externalData");
    // Without an external data element there is no workbook to check, so agreement of the formulas
    // is enough.
    if (!external) return spec;
    const auto id = xml_attr(*external, "r:id");
    if (!id) return std::nullopt;
    const auto rels = read_relationships(package, chart_part);
    const Relationship* rel = find_relationship(rels, *id);
    if (!rel || rel->external || rel->rel_type != kPackageRelationshipType) return std::nullopt;
    const PartBytes book = find_part(package, rel->target);
    if (!book || !chart_sheet_matches(*book, *spec, *sheet)) return std::nullopt;
    return spec;
}

// ExternalData is reported only for a part that the exact recovery turned down, because that test
// runs first.
std::optional<ChartPartSpec> read_chart_part_spec(const XmlElement& root, const PartMap& package,
                                                  std::string_view chart_part) {
    if (auto spec = recover_chart_spec(root, package, chart_part)) return ChartPartSpec{std::move(*spec), ChartSpecPath::Exact};
    if (auto spec = read_chart_external_data(root, package, chart_part))
        return ChartPartSpec{std::move(*spec), ChartSpecPath::ExternalData};
    return std::nullopt;
}

}  // namespace tressel::docx
