// Every conditional format (`w:tblStylePr`) of the corpus styles parts,
// read into a condition record, filed into its style's table-style record
// and fetched back: the record comes back as it was read.
#include <array>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/table_props.h"
#include "docx/styles/table_style_props.h"
#include "support/docx_corpus.h"
#include "support/theme_context_fixture.h"

namespace tressel::docx {
namespace {

// What the styles-part reader keeps of a conditional format: run
// properties, the paragraph alignment, cell borders, shading, vertical
// alignment and fit, and the cell spacings of the table and row parts.
TableConditionProps read_condition(const ThemeContext& ctx, const XmlElement& e) {
    // Parts that are absent leave their members at the defaults, so the later comparison also
    // covers what a format does not set.
    TableConditionProps c;
    if (const XmlElement* rpr = xml_find_child(e, "w:rPr")) c.run_props = read_run_properties(ctx, *rpr);
    // The paragraph reader handles the whole element, but just the alignment is taken over; other
    // paragraph settings of the format are outside this comparison.
    if (const XmlElement* ppr = xml_find_child(e, "w:pPr")) c.align = read_paragraph_properties(ctx, *ppr).para.align;
    if (const XmlElement* tbl = xml_find_child(e, "w:tblPr"))
        if (const XmlElement* sp = xml_find_child(*tbl, "w:tblCellSpacing")) c.cell_spacing = read_table_width(*sp);
    if (const XmlElement* tr = xml_find_child(e, "w:trPr"))
        if (const XmlElement* sp = xml_find_child(*tr, "w:tblCellSpacing")) c.row_cell_spacing = read_table_width(*sp);
    if (const XmlElement* tcpr = xml_find_child(e, "w:tcPr")) {
        // The cell record is a local, so its borders and shading binding can be moved out. Widths
        // and other cell settings are dropped with it.
        doc::CellProps cell = read_cell_properties(ctx, *tcpr).props;
        c.borders = std::move(cell.borders);
        c.shading = cell.shading;
        c.shading_binding = std::move(cell.shading_binding);
        c.valign = cell.valign;
        c.fit_text = cell.fit_text;
    }
    return c;
}

TEST(TableConditionsCorpus, StoredFormatsComeBackAsRead) {
    if (!std::filesystem::is_directory(testing::docx_corpus_dir()))
        GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    // Indexed by the numeric value of TableStyleCondition, so the order has to follow that
    // enumeration. The names serve the messages and the printed summary; a wrong order would
    // mislabel results without failing the test.
    static constexpr std::array<std::string_view, kTableConditionCount> kNames{
        "wholeTable", "firstRow", "lastRow", "firstCol", "lastCol", "band1Vert", "band2Vert",
        "band1Horz",  "band2Horz", "neCell", "nwCell",  "seCell",  "swCell"};
    std::array<size_t, kTableConditionCount> checked{};
    size_t files = 0;
    for (const auto& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip) << file;
        // Made anew for each package, because theme colours in the formats resolve against that
        // package's own theme.
        const ThemeContext ctx = testing::context_of(*zip);
        const auto styles = testing::zip_part_xml(*zip, "word/styles.xml");
        if (!styles) continue;
        bool any = false;
        for (const XmlNode& n : styles->children) {
            const XmlElement* style = n.element();
            if (!style || style->name != "w:style") continue;
            // One record per style: the conditions of a style share it, while nothing carries over
            // from one style to the next.
            TableStyleProps props;
            std::map<TableStyleCondition, TableConditionProps> read;
            for (const XmlNode& m : style->children) {
                const XmlElement* f = m.element();
                if (!f || f->name != "w:tblStylePr") continue;
                // Set before the type is looked at, so a file counts even if all its formats are
                // then passed over.
                any = true;
                const uint8_t index = parse_table_style_condition(xml_attr(*f, "w:type").value_or(""));
                // Index 0, the slot of the whole table, is passed over, and so is anything past
                // the last condition. The upper bound also protects the array accesses below,
                // which use the condition as index.
                if (index == 0 || index >= kTableConditionCount) continue;
                const auto condition = static_cast<TableStyleCondition>(index);
                TableConditionProps c = read_condition(ctx, *f);
                // The copy for the map must be taken before c is moved into the store on the next
                // line. If a style repeats a condition, the later format replaces the earlier one
                // here, so the store is expected to do the same.
                read.insert_or_assign(condition, c);
                store_table_style_condition(props, condition, std::move(c));
            }
            // Fetching starts after every format of the style has been stored, so a store that
            // disturbs the slot of another condition is caught too.
            for (const auto& [condition, c] : read) {
                EXPECT_EQ(table_style_condition(props, condition), c)
                    << file.stem() << " " << xml_attr(*style, "w:styleId").value_or("") << " "
                    << kNames[static_cast<size_t>(condition)];
                ++checked[static_cast<size_t>(condition)];
            }
        }
        // Adds 1 for a file with at least one conditional format and 0 otherwise.
        files += any;
    }
    std::printf("formats of %zu files stored and fetched:", files);
    // Starts at 1 because index 0 is skipped above and its counter stays at 0.
    for (size_t i = 1; i < kTableConditionCount; ++i) std::printf(" %s %zu", std::string(kNames[i]).c_str(), checked[i]);
    std::printf("\n");
    // An exact count, to be changed along with the corpus. It also stops the test from passing
    // when no formats are found.
    EXPECT_EQ(files, 6u);
}

}  // namespace
}  // namespace tressel::docx
