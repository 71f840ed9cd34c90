// Chart parts from arbitrary bytes (XML into the element tree): the exact
// spec reader in both modes, the recovery, and the external-data test over a
// fixed package holding the part's workbook and relationships. A spec read
// back is always canonical, and its part writes and reads again. The part
// is also drawn at 400 x 300 points with a budget of 200,000 items and path
// segments: the drawing stays within its budget and every coordinate and
// size it gives is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "doc/chart_spec.h"
#include "docx/package.h"
#include "docx/read/chart/chart_part_reader.h"
#include "docx/read/chart/external_data.h"
#include "docx/read/chart/render_context.h"
#include "docx/read/chart/spec_reader.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"
#include "docx/xml.h"

using namespace tressel;

static void check(bool ok) {
    if (!ok) std::abort();
}

namespace {

// A package with one chart part's relationships and a workbook of ours.
const docx::PartMap& fixed_package() {
    static const docx::PartMap parts = [] {
        docx::PartMap p;
        doc::ChartSpec s;
        s.categories = {"Q1", "Q2"};
        s.series = {{"North", {7.0, 8.5}}, {"South", {1.0, 2.0}}};
        const auto book = *docx::build_chart_workbook_package(s);
        const std::string rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"" + std::string(docx::kPackageRelationshipType) +
            "\" Target=\"../embeddings/book1.xlsx\"/></Relationships>";
        const std::string types = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                  "<Default Extension=\"xlsx\" ContentType=\"" +
                                  std::string(docx::kSpreadsheetContentType) + "\"/></Types>";
        const auto bytes = [](std::string_view t) { return std::make_shared<const std::vector<uint8_t>>(t.begin(), t.end()); };
        p.insert("word/charts/_rels/chart1.xml.rels", bytes(rels));
        p.insert("[Content_Types].xml", bytes(types));
        p.insert("word/embeddings/book1.xlsx", std::make_shared<const std::vector<uint8_t>>(book));
        return p;
    }();
    return parts;
}

void check_spec(const std::optional<doc::ChartSpec>& spec) {
    if (!spec) return;
    check(doc::sanitized_chart_spec(*spec) == *spec);
    check(docx::read_xml_limited(docx::write_chart_part(*spec)).has_value());
}

void finite(float v) { check(std::isfinite(v)); }

void check_drawing(const docx::XmlElement& root) {
    constexpr uint64_t kBudget = 200'000;
    const docx::ChartItems drawn = docx::read_chart_part(root, docx::chart_builtin_colors(), 400, 300, kBudget);
    uint64_t spent = 0;
    for (const auto& item : drawn.items) {
        ++spent;
        if (const auto* p = std::get_if<doc::item::Path>(&item)) {
            spent += p->segs.size();
            finite(p->stroke_width);
            for (const auto& s : p->segs) {
                if (const auto* m = std::get_if<doc::seg::Move>(&s)) finite(m->x), finite(m->y);
                if (const auto* l = std::get_if<doc::seg::Line>(&s)) finite(l->x), finite(l->y);
                if (const auto* c = std::get_if<doc::seg::Cubic>(&s))
                    finite(c->x1), finite(c->y1), finite(c->x2), finite(c->y2), finite(c->x), finite(c->y);
            }
        } else if (const auto* sh = std::get_if<doc::item::Shape>(&item)) {
            for (float v : sh->rect) finite(v);
            finite(sh->stroke_width);
        } else if (const auto* t = std::get_if<doc::item::Text>(&item)) {
            for (float v : t->rect) finite(v);
            finite(t->size);
        }
    }
    check(spent <= kBudget);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const auto root = docx::read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    check_spec(docx::read_chart_spec(*root, false));
    check_spec(docx::read_chart_spec(*root, true));
    const docx::PartMap& package = fixed_package();
    check_spec(docx::recover_chart_spec(*root, package, "word/charts/chart1.xml"));
    // The same input stored as the package's chart part, as the reader has it.
    docx::PartMap stored = package;
    stored.insert("word/charts/chart1.xml", std::make_shared<const std::vector<uint8_t>>(data, data + size));
    const auto from_stored = docx::recover_chart_spec(*root, stored, "word/charts/chart1.xml");
    check_spec(from_stored);
    check(from_stored == docx::recover_chart_spec(*root, package, "word/charts/chart1.xml"));
    check_spec(docx::read_chart_external_data(*root, package, "word/charts/chart1.xml"));
    check_drawing(*root);
    return 0;
}
