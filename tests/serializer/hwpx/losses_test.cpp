// What the HWPX writer names as lost: the values an HWP 5 reading gives that
// the package has no place for, and nothing for the values it carries.
#include "serializer/hwpx/losses.h"

#include <functional>

#include <gtest/gtest.h>

#include "serializer/hwpx/package.h"

namespace drel::serializer::hwpx {
namespace {

using model::Control;
using model::ControlKind;

// The rows' common start: one section with one empty paragraph, which `first` needs before it can
// index. Rows that expect no loss also rely on this bare document naming none.
model::HwpDocument one_paragraph_document() {
    model::HwpDocument doc;
    doc.sections.resize(1);
    doc.sections[0].paragraphs.resize(1);
    return doc;
}

// The reference points into the section's paragraph vector, so it holds only until a paragraph is
// added there. Callers use it at once and do not keep it.
model::HwpParagraph& first(model::HwpDocument& doc) { return doc.sections[0].paragraphs[0]; }

struct Case {
    const char* what;
    std::function<void(model::HwpDocument&)> change;
    std::string kind;  // the one loss kind named; empty: none
};

// The builders below return closures for the table, and the loop at the end runs each closure on
// its own document. Many rows come in pairs, a value the package holds beside one it does not, so
// a shifted limit fails one of the two.
TEST(HwpxLosses, EachClassIsNamedOnceAndCarriedValuesAreNot) {
    // The text has one tab for the one entry of seven words. The carried row fills the first three
    // words and leaves the other four at 0; the lost row ends in 9, a word hp:tab has no place
    // for.
    auto tab = [](model::TabExt words) {
        return [words](model::HwpDocument& d) {
            first(d).text = "a\tb";
            first(d).tab_ext = {words};
        };
    };
    // Captures by copy, because the returned closure runs in the loop, when the parameters of this
    // call are long gone.
    auto tab_stop = [](int32_t position, uint8_t type, uint8_t leader) {
        return [=](model::HwpDocument& d) {
            model::TabDef def;
            def.tabs.push_back(model::TabItem{position, type, leader});
            d.doc_info.tab_defs.push_back(def);
        };
    };
    // Last step of the builders that add a control to the paragraph. It keeps its own copy of the
    // control, so a builder can prepare one in a local variable.
    auto control = [](Control c) { return [c](model::HwpDocument& d) { first(d).controls.push_back(c); }; };
    auto field = [&](std::function<void(model::Field&)> f) {
        model::Field x;
        f(x);
        return control(Control::make<ControlKind::Field>(x));
    };
    auto note = [&](char32_t prefix, uint32_t shape) {
        model::Note n;
        n.prefix_char = prefix;
        n.number_shape = shape;
        return control(Control::make<ControlKind::Footnote>(n));
    };
    auto dutmal = [&](uint8_t align) {
        model::Dutmal d;
        d.alignment = align;
        return control(Control::make<ControlKind::Dutmal>(d));
    };
    auto line = [&](uint32_t attr) {
        model::LineShape l;
        l.drawing.line.attr = attr;
        return control(Control::make<ControlKind::Shape>(model::ShapeObject{l}));
    };
    auto section_attr = [](uint32_t attr) { return [attr](model::HwpDocument& d) { d.sections[0].section_def.attr = attr; }; };
    auto page_border = [](uint32_t attr) {
        return [attr](model::HwpDocument& d) { d.sections[0].section_def.page_border_fill.attr = attr; };
    };
    // The break is on a paragraph inside a footnote, so the report has to go down into a control's
    // own paragraphs to find it. Kind 2, the column break, is lost there; kind 3, the page break,
    // is carried.
    auto nested_break = [](uint8_t kind) {
        return [kind](model::HwpDocument& d) {
            model::Note n;
            n.paragraphs.resize(1);
            n.paragraphs[0].break_type = kind;
            first(d).controls.push_back(Control::make<ControlKind::Footnote>(n));
        };
    };
    // Both rows use kind 2 on a second body paragraph, and the ColumnDef control alone decides:
    // with it the new columns are carried, without it the break is named as lost.
    auto second_paragraph_break = [](uint8_t kind, bool columns) {
        return [=](model::HwpDocument& d) {
            model::HwpParagraph p;
            p.break_type = kind;
            if (columns) p.controls.push_back(Control::make<ControlKind::ColumnDef>(model::ColumnDef{}));
            d.sections[0].paragraphs.push_back(p);
        };
    };
    auto table = [&](uint32_t attr) {
        model::HwpTable t;
        t.common.attr = attr;
        return control(Control::make<ControlKind::Table>(t));
    };
    auto picture = [&](uint32_t attr) {
        model::Picture pic;
        pic.common.attr = attr;
        return control(Control::make<ControlKind::Picture>(pic));
    };
    // The word goes on the child while the group keeps its default one, so a loss found here comes
    // from the walk into the group's children.
    auto member = [&](uint32_t attr, bool is_picture = false) {
        model::GroupShape g;
        if (is_picture) {
            model::Picture pic;
            pic.common.attr = attr;
            g.children.push_back(model::ShapeObject{pic});
        } else {
            model::RectangleShape r;
            r.common.attr = attr;
            g.children.push_back(model::ShapeObject{r});
        }
        return control(Control::make<ControlKind::Shape>(model::ShapeObject{g}));
    };
    // A storage item 7 holding the bytes, shown by an OLE object or not.
    auto storage = [&](bool shown, model::Bytes bytes) {
        // Id 7 ties together the list entry, the held bytes and, when `shown`, the OLE object.
        // Returning early leaves an item nothing refers to, which is a loss even for a compound
        // file; an object showing other bytes does not help either.
        return [=](model::HwpDocument& d) {
            d.doc_info.bin_data_list.push_back(model::BinDataEntry{.id = 7, .data_type = model::BinDataType::Storage});
            d.bin_data_contents.push_back(model::BinDataContent::in_memory(7, bytes, "OLE"));
            if (!shown) return;
            model::OleShape ole;
            ole.bin_data_id = 7;
            first(d).controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{ole}));
        };
    };
    const model::Bytes kCompoundFile = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0};
    // Both bits are carried on a table, while the size protection on a group member is reported.
    const uint32_t kProtectAndSpacing = model::kObjProtectsSize | model::kObjAffectsLineSpacing;
    // The object rows give the numbering kind as a number shifted by 26: 1 is picture, 2 is table.
    // A picture may carry kind 2, but a table with kind 1 is a loss. Bit 28 adds 4, so 5 << 26 is
    // the picture kind with bit 28 and 6 << 26 the table kind with bit 28, and both are reported.
    // Limits elsewhere: tab leader 11 is carried and 12 is not, section direction 1 << 16 is
    // carried and 2 << 16 is not.
    const Case cases[] = {
        {"tab with words past width, leader and type", tab({180, 0, 256, 0, 0, 0, 9}), "tab extension"},
        {"tab with width, leader and type only", tab({180, 2, 1, 0, 0, 0, 0}), ""},
        {"tab stop before the margin", tab_stop(-100, 0, 0), "tab stop"},
        {"tab stop of an unnamed type", tab_stop(100, 64, 0), "tab stop"},
        {"tab stop of an unnamed leader", tab_stop(100, 0, 12), "tab stop"},
        {"tab stop of named words", tab_stop(100, 3, 8), ""},
        {"tab stop of the last named leader", tab_stop(100, 0, 11), ""},
        {"style property bits", [](model::HwpDocument& d) { d.doc_info.styles.push_back(model::Style{.kind = 108}); },
         "style kind"},
        {"character style", [](model::HwpDocument& d) { d.doc_info.styles.push_back(model::Style{.lang_id = 1042, .kind = 1}); }, ""},
        {"style of language 0", [](model::HwpDocument& d) { d.doc_info.styles.push_back(model::Style{.lang_id = 0}); },
         "style language"},
        {"check bullet", [](model::HwpDocument& d) { d.doc_info.bullets.push_back(model::Bullet{.check_bullet_char = 0xA400}); },
         "bullet check character"},
        {"OLE storage no object shows", storage(false, kCompoundFile), "BinData kind"},
        {"OLE storage an OLE object shows", storage(true, kCompoundFile), ""},
        {"OLE storage of an OLE object holding no compound file", storage(true, {'P', 'K', 3, 4, 0, 0, 0, 0}),
         "BinData kind"},
        {"linked file as HWP 5 reads it (no id)",
         [](model::HwpDocument& d) {
             // Same path and type as the next row but with no id set, and that alone turns the
             // link into a loss.
             d.doc_info.bin_data_list.push_back(model::BinDataEntry{.abs_path = "C:\\clip.avi", .data_type = model::BinDataType::Link});
         },
         "linked file"},
        {"linked file as a package lists it",
         [](model::HwpDocument& d) {
             d.doc_info.bin_data_list.push_back(
                 model::BinDataEntry{.abs_path = "C:\\clip.avi", .id = 1, .data_type = model::BinDataType::Link});
         },
         ""},
        {"field attribute byte", field([](model::Field& f) { f.extra_attr = 9; }), "field attribute"},
        {"field command with a control character", field([](model::Field& f) { f.command = "Help:\x13"; }),
         "field command"},
        {"plain field", field([](model::Field& f) { f.command = "Clickhere:set:0:"; }), ""},
        {"ruby text centred on both sides", dutmal(3), "ruby alignment"},
        {"ruby text centred", dutmal(2), ""},
        {"note prefix (written as prefixChar)", note(U'<', 0), ""},
        {"note number shape", note(0, 2), "note number"},
        {"plain note", note(0, 0), ""},
        {"section property bits", section_attr(1u << 8), "section property bits"},
        {"section bits its flags hold", section_attr(0x1Fu | (1u << 19) | (1u << 20) | (1u << 29)), ""},
        {"vertical section", section_attr(1u << 16), ""},
        {"section text direction 2", section_attr(2u << 16), "section property bits"},
        {"page border bits", page_border(0x978F9C1u), "page border bits"},
        {"page border placement", page_border(0x17u), ""},
        {"line end shape without a word", line(0x3C1u), "line property bits"},
        {"line with arrows", line(1u | (2u << 10) | (3u << 16) | (4u << 22) | (8u << 26) | 0xC0000000u), ""},
        {"column break in a note", nested_break(2), "paragraph break"},
        {"page break in a note", nested_break(3), ""},
        {"columns started without a column definition", second_paragraph_break(2, false), "paragraph break"},
        {"columns started by a column definition", second_paragraph_break(2, true), ""},
        {"table protected and in the line's spacing", table(kProtectAndSpacing | (2u << 26)), ""},
        {"table of placement bits only", table(0x002A2311u | (2u << 26)), ""},
        {"table bit 1", table(0x2u), "object property bits"},
        {"table numbered as a picture", table(1u << 26), "object property bits"},
        {"picture numbered as a table", picture(2u << 26), ""},
        {"picture with bit 28 beside its kind", picture(5u << 26), "object property bits"},
        {"table with bit 28 beside its kind", table(6u << 26), "object property bits"},
        {"picture member with bit 28 alone", member(4u << 26, true), "object property bits"},
        {"table of no numbering kind", table(0), ""},
        {"picture bit 30", picture(1u << 30), "object property bits"},
        {"picture with its caption bit", picture(1u << 29), ""},
        {"picture protected", picture(model::kObjProtectsSize | (1u << 26)), ""},
        {"protected group member", member(model::kObjProtectsSize), "object property bits"},
        {"group member numbered as a picture", member(1u << 26), ""},
        {"picture member of no numbering kind", member(0, true), ""},
        {"picture member numbered as a picture", member(1u << 26, true), ""},
    };
    for (const auto& c : cases) {
        model::HwpDocument doc = one_paragraph_document();
        c.change(doc);
        LossReport losses;
        note_document_losses(doc, losses);
        if (c.kind.empty()) {
            // The streamed part is evaluated only when the expectation fails, so front() is never
            // called on an empty report.
            EXPECT_TRUE(losses.empty()) << c.what << ": " << fmt_write_loss(losses.front());
        } else {
            // ASSERT leaves the test when the count is wrong, so the two lines below have an
            // element to read.
            ASSERT_EQ(losses.size(), 1u) << c.what;
            EXPECT_EQ(losses[0].kind, c.kind) << c.what;
            // The text opens with the number of values lost. The blank after the 1 keeps a count
            // such as 10 from passing.
            EXPECT_TRUE(losses[0].text.starts_with("1 ")) << c.what << ": " << losses[0].text;
        }
    }
}

// The line word is mended part by part: a value without a name is replaced by its fallback, and
// the rest of the word stays as it was.
TEST(HwpxLosses, LineWordsOutsideTheirNamesFallBack) {
    // 15 << 6 is 0x3C0, so 0x3C1 holds end shape 15 above style 1. Clearing the shape leaves the
    // 1.
    EXPECT_EQ(line_attr_as_written(0x3C1u), 0x001u);           // end shape 15: round
    EXPECT_EQ(line_attr_as_written(0x3Fu), 0x1u);              // style 63: solid
    EXPECT_EQ(line_attr_as_written(0xC0000000u | 0x0Bu), 0xC000000Bu);
    // Size 4 at this place is carried in the table above; 9 is not, and its bits are cleared.
    EXPECT_EQ(line_attr_as_written(9u << 22), 0u);             // arrow size 9: the smallest
}

// The loss reaches the saved package's report.
TEST(HwpxLosses, PackageReportsThem) {
    model::HwpDocument doc = one_paragraph_document();
    doc.doc_info.char_shapes.resize(1);
    doc.doc_info.para_shapes.resize(1);
    // A default style must cost nothing by itself, since exactly one loss is expected below.
    doc.doc_info.styles.resize(1);
    first(doc).text = "a\tb";
    first(doc).tab_ext = {model::TabExt{180, 0, 256, 0, 0, 0, 9}};
    auto file = serialize_hwpx(doc);
    ASSERT_TRUE(file) << fmt_serialize_error(file.error());
    ASSERT_EQ(file->losses.size(), 1u);
    EXPECT_EQ(fmt_write_loss(file->losses[0]),
              "tab extension: 1 tab(s) keep words past their width, leader and type in the HWP 5 text; hp:tab has no "
              "place for them");
}

}  // namespace
}  // namespace drel::serializer::hwpx
