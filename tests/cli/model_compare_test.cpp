// The field-by-field model comparison between formats: values the two
// formats hold differently by rule compare equal, anything else differs.
#include "cli/model_compare.h"

#include <functional>

#include <gtest/gtest.h>

namespace drel::cli {
namespace {

using model::Control;
using model::ControlKind;

// Checks compare_models on pairs of documents built in memory, usually one paragraph with one
// control set up as each format would hold it. The options from across_options switch on the rules
// between formats, and some tests compare the same pair again with default options to show that a
// strict comparison still sees the difference. The large table test makes its documents through
// small functions that return an edit, then checks whether the list of differences is empty. The
// last test takes another path: it normalises both documents in place and then compares them
// strictly.
model::HwpDocument with_paragraph() {
    model::HwpDocument doc;
    doc.sections.resize(1);
    doc.sections[0].paragraphs.resize(1);
    return doc;
}

// Gives a reference into doc, so edits through it land in the document itself. It needs a first
// section with a first paragraph, as with_paragraph makes them, and holds only until the paragraph
// list is reallocated.
model::HwpParagraph& first(model::HwpDocument& doc) { return doc.sections[0].paragraphs[0]; }

// Both settings belong to a comparison between formats: the form fields to leave out and the
// switch for the by-rule equalities. Tests pass {} instead where a pair has to be compared within
// one format.
ModelCompareOptions across_options() {
    ModelCompareOptions o;
    o.ignored_fields = kept_form_fields();
    o.across_formats = true;
    return o;
}

// For pairs that must agree: each difference is added as a test failure with its text, and the
// count is still returned. A test that expects a difference has to call compare_models itself,
// since one entry here already fails the test.
size_t across(const model::HwpDocument& a, const model::HwpDocument& b) {
    const ModelCompareOptions o = across_options();
    const auto d = compare_models(a, b, o);
    for (const auto& x : d) ADD_FAILURE() << fmt_model_difference(x);
    return d.size();
}

model::Picture picture(uint16_t bin) {
    model::Picture p;
    p.bin_data_id = bin;
    return p;
}

// HWP 5 names an item by its place in the list (here the second item, id
// 1), an HWPX package by its own numbering: the same picture either way.
TEST(ModelCompare, BinDataItemsPairByContent) {
    model::HwpDocument hwp5 = with_paragraph(), hwpx = with_paragraph();
    // Two contents that differ in bytes and length, so pairing by place or by id would be noticed:
    // the first list entry is y on one side and x on the other.
    const model::Bytes x{1, 2, 3}, y{4, 5};
    hwp5.bin_data_contents = {model::BinDataContent::in_memory(3, y, "BMP"), model::BinDataContent::in_memory(1, x, "jpg")};
    // The second as an HWP 5 file records an item that was read (access
    // state 1): the state belongs to the compound file.
    hwp5.doc_info.bin_data_list = {{.extension = "BMP", .attr = 1, .id = 3, .data_type = model::BinDataType::Embedding},
                                   {.extension = "jpg", .attr = 0x0101, .id = 1, .data_type = model::BinDataType::Embedding,
                                    .status = 1}};
    // Place 2 leads to the list entry with id 1, and the content kept under id 1 is x. The package
    // picture names id 1 directly and reaches the same x.
    first(hwp5).controls.push_back(Control::make<ControlKind::Picture>(picture(2)));
    // The items stand in the opposite order here and use ids 1 and 2 instead of 1 and 3. The
    // extension of y is also in lower case, which must not count as a difference.
    hwpx.bin_data_contents = {model::BinDataContent::in_memory(1, x, "jpg"), model::BinDataContent::in_memory(2, y, "bmp")};
    hwpx.doc_info.bin_data_list = {{.extension = "jpg", .id = 1, .data_type = model::BinDataType::Embedding},
                                   {.extension = "bmp", .id = 2, .data_type = model::BinDataType::Embedding}};
    first(hwpx).controls.push_back(Control::make<ControlKind::Picture>(picture(1)));
    EXPECT_EQ(across(hwp5, hwpx), 0u);

    // The package picture now shows y while the other still shows x. That must give exactly one
    // difference, at the picture's own field, with none added for the item lists.
    first(hwpx).controls[0].picture()->bin_data_id = 2;
    const auto d = compare_models(hwp5, hwpx, across_options());
    // An assertion that ends the test, because d[0] is read next and does not exist in an empty
    // list.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].path, "sections[0].paragraphs[0].controls[0].Picture.bin_data_id");
    // Within one format ids are compared as they are.
    EXPECT_FALSE(compare_models(hwp5, hwpx, {}).empty());
}

// Many rules appear at least twice, once with values that agree by the rule and once just outside
// it, so a rule that has grown too wide fails as surely as one that is gone.
TEST(ModelCompare, ValuesTheFormatsHoldByRule) {
    // The edits are applied to separate documents, and same tells whether no difference may
    // remain. A case with same false asks only for some difference, not for a certain field or
    // count.
    struct Case {
        const char* what;
        std::function<void(model::HwpDocument&)> hwp5, hwpx;
        bool same;
    };
    // The returned edit captures by value because it is stored in a Case and runs after this call
    // has ended. An own id of 0 stands for the common one: 5 with 0 equals 5 with 5, but 5 with 6
    // does not.
    auto ole = [](uint32_t common_id, uint32_t own_id) {
        return [=](model::HwpDocument& d) {
            model::OleShape o;
            o.common.instance_id = common_id;
            o.drawing.instance_id = own_id;
            first(d).controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::OleShape>(o)}));
        };
    };
    // HWP 5 stores no placement for a member, the HWPX reader takes it from
    // the member's offset and size.
    auto group = [](int32_t offset_x, bool placed) {
        return [=](model::HwpDocument& d) {
            model::GroupShape g;
            model::RectangleShape r;
            r.drawing.component.offset_x = offset_x;
            r.drawing.component.cur_width = 5579;
            // Only the placed side gets a width and an offset in common, both repeating the
            // component: 5579 and, for example, 1900. The other side leaves them at their defaults
            // and must still agree. With 1900 against 2000 the components themselves are apart, so
            // the pair differs.
            if (placed) {
                r.common.width = 5579;
                r.common.horizontal_offset = offset_x;
            }
            g.children.push_back(model::ShapeObject{r});
            first(d).controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{g}));
        };
    };
    // Only ctrl_id varies. The id made from %unk agrees with 0, since neither names a known kind,
    // while the click-here id against 0 loses a kind and has to differ.
    auto field = [](uint32_t ctrl_id) {
        return [=](model::HwpDocument& d) {
            model::Field f;
            f.ctrl_id = ctrl_id;
            first(d).controls.push_back(Control::make<ControlKind::Field>(f));
        };
    };
    // The id of a field end may sit in either of the last two values: 0 and 627272811 on one side
    // equal 627272811 and 0 on the other. An id one higher, 627272812, differs.
    auto marker = [](uint32_t field_id, uint32_t end_data) {
        return [=](model::HwpDocument& d) { first(d).field_end_markers = {{0, 0, field_id, end_data}}; };
    };
    // With the TotalPage type the stored number does not count, so 0 and 3 agree.
    auto total_pages = [](uint16_t number) {
        return [=](model::HwpDocument& d) {
            model::AutoNumber a;
            a.number_type = model::NumberType::TotalPage;
            a.number = number;
            first(d).controls.push_back(Control::make<ControlKind::AutoNumber>(a));
        };
    };
    // The agreeing pair is about 0.00011 apart and the differing pair about 0.01, so the tolerance
    // for this matrix value has to lie between the two.
    auto matrix_f = [](double f) {
        return [=](model::HwpDocument& d) {
            model::ArcShape a;
            a.drawing.component.matrix.f = f;
            first(d).controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{a}));
        };
    };
    // Bits 19 and 29 together agree with a word of 0, because they can be rebuilt from fields. Bit
    // 8 has no such field and must be reported.
    auto section_attr = [](uint32_t attr) {
        return [=](model::HwpDocument& d) { d.sections[0].section_def.attr = attr; };
    };
    // Without a text the document gets no preview at all, which is not the same state as a preview
    // with an empty text.
    auto preview = [](std::optional<std::string> text) {
        return [=](model::HwpDocument& d) {
            if (text) d.preview = model::Preview{.text = text};
        };
    };
    // Keeps the text as the bytes of a package entry and leaves the preview field unset, so the
    // comparison has to match a field with an entry. A kept line break equals having no preview,
    // and "abc" equals a preview text of "abc" but not "abd".
    auto kept_preview = [](std::string text) {
        return [=](model::HwpDocument& d) { d.extra_entries.push_back({"Preview/PrvText.txt", model::Bytes(text.begin(), text.end())}); };
    };
    // Of an object's stored word only the bits no field holds compare.
    auto table_attr = [](uint32_t attr) {
        // Only the stored word varies; the fields beside it keep their defaults. Numbering is the
        // special case: a kind of 0 in the bits from 26 up agrees with 2, yet 2 and 1 differ.
        return [=](model::HwpDocument& d) {
            model::HwpTable t;
            t.common.attr = attr;
            first(d).controls.push_back(Control::make<ControlKind::Table>(t));
        };
    };
    // A reader that stores no word (HWP 3's) leaves it 0; the writers build
    // it from the fields.
    auto para_attr = [](uint32_t attr1) {
        // Both sides are centred, so only attr1 varies. The word 3u << 2, which is 12, follows
        // from the fields and agrees with 0. Bit 8 on top of it makes 268, which no longer follows
        // from them.
        return [=](model::HwpDocument& d) {
            model::ParaShape ps;
            ps.alignment = model::Alignment::Center;
            ps.attr1 = attr1;
            d.doc_info.para_shapes.push_back(ps);
        };
    };
    // With one column of equal width, 0x1004 is 1 << 2 plus bit 12 and follows from the fields, so
    // it agrees with 0. The word 0x3004 adds bit 13, which they do not explain.
    auto column_attr = [](uint16_t attr, uint16_t count) {
        return [=](model::HwpDocument& d) {
            model::ColumnDef c;
            c.attr = attr;
            c.column_count = count;
            c.same_width = true;
            first(d).controls.push_back(Control::make<ControlKind::ColumnDef>(c));
        };
    };
    auto page_borders = [](std::vector<uint16_t> extra) {
        return [=](model::HwpDocument& d) {
            auto& def = d.sections[0].section_def;
            def.page_border_fill.border_fill_id = 1;
            for (uint16_t id : extra) {
                // A copy of the first border with just the id changed, so nothing else can cause a
                // difference. Extra ids 1 and 1 repeat the first and equal having no extras; ids 1
                // and 2 do not.
                model::PageBorderFill f = def.page_border_fill;
                f.border_fill_id = id;
                def.extra_page_border_fills.push_back(f);
            }
        };
    };
    // The page kind of a header is the low bits of the HWP 5 word; a
    // package stores no word.
    auto header = [](model::HeaderFooterApply apply, uint32_t attr) {
        // A word of 2 goes with Odd and 3 with Both, so each agrees with a word of 0 as long as
        // apply is the same. In 2 | 4 the added bit lies outside the page kind and is reported.
        return [=](model::HwpDocument& d) {
            model::HeaderFooter h;
            h.apply = apply;
            h.attr = attr;
            first(d).controls.push_back(Control::make<ControlKind::Header>(h));
        };
    };
    // A picture turned by `angle` (in a group turned by `group_angle` when
    // that is given) with the mark that its image turns with it.
    auto turning = [](int16_t angle, bool mark, std::optional<int16_t> group_angle = std::nullopt) {
        return [=](model::HwpDocument& d) {
            model::Picture p;
            p.component.rotation = angle;
            p.component.rotate_image = mark;
            // No group and a group at angle 0 are separate cases, hence the optional. In a group
            // at 0 nothing turns and the mark is ignored; in a group at 90 it counts, although the
            // picture's own angle is 0.
            if (!group_angle) {
                first(d).controls.push_back(Control::make<ControlKind::Picture>(p));
                return;
            }
            model::GroupShape g;
            g.component.rotation = *group_angle;
            g.children.push_back(model::ShapeObject{p});
            first(d).controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{g}));
        };
    };
    // Item 1 holding the bytes as an entry of the kind, shown by an OLE
    // object or not.
    const model::Bytes cfb = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 7, 7, 7, 7};
    // The first byte, 12, is the number of bytes in cfb, which follow unchanged after these four.
    model::Bytes prefixed = {12, 0, 0, 0};
    prefixed.insert(prefixed.end(), cfb.begin(), cfb.end());
    // Storage and Embedding items agree for the bare bytes and for the prefixed ones when an OLE
    // object shows the item. With shown false no object refers to it, and the prefixed pair has to
    // differ.
    auto ole_item = [](model::BinDataType kind, model::Bytes bytes, bool shown) {
        return [=](model::HwpDocument& d) {
            d.doc_info.bin_data_list.push_back({.extension = "ole", .id = 1, .data_type = kind});
            d.bin_data_contents.push_back(model::BinDataContent::in_memory(1, bytes, "ole"));
            if (!shown) return;
            model::OleShape o;
            // 1 is both the id of the item and its place in the list, so either way of naming an
            // item reaches it.
            o.bin_data_id = 1;
            first(d).controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::OleShape>(o)}));
        };
    };
    using Apply = model::HeaderFooterApply;
    using Kind = model::BinDataType;
    const Case cases[] = {
        {"an image mark on an unturned picture", turning(0, false), turning(0, true), true},
        {"an image mark on a turned picture", turning(30, false), turning(30, true), false},
        {"an image mark on a member of an unturned group", turning(0, false, 0), turning(0, true, 0), true},
        {"an image mark on a member of a turned group", turning(0, false, 90), turning(0, true, 90), false},
        {"an OLE object's storage, listed as a package item", ole_item(Kind::Storage, cfb, true),
         ole_item(Kind::Embedding, prefixed, true), true},
        {"an OLE object's storage, held bare by a package item", ole_item(Kind::Storage, cfb, true),
         ole_item(Kind::Embedding, cfb, true), true},
        {"a storage no object shows", ole_item(Kind::Storage, cfb, false), ole_item(Kind::Embedding, prefixed, false),
         false},
        {"a header's page kind in its word", header(Apply::Odd, 2), header(Apply::Odd, 0), true},
        {"both kinds of pages stored as 3", header(Apply::Both, 3), header(Apply::Both, 0), true},
        {"a header's page kind apart", header(Apply::Odd, 2), header(Apply::Even, 0), false},
        {"a header word with a bit of its own", header(Apply::Odd, 2 | 4), header(Apply::Odd, 0), false},
        {"a paragraph shape word built from its fields", para_attr(0), para_attr(3u << 2), true},
        {"a paragraph shape word with a bit of its own", para_attr(0), para_attr((3u << 2) | (1u << 8)), false},
        {"a column word built from its fields", column_attr(0, 1), column_attr(0x1004, 1), true},
        {"a column word with a bit of its own", column_attr(0, 1), column_attr(0x3004, 1), false},
        {"page borders repeating the first", page_borders({}), page_borders({1, 1}), true},
        {"an odd page border of its own", page_borders({}), page_borders({1, 2}), false},
        {"an object without an instance id of its own", ole(5, 0), ole(5, 5), true},
        {"an object with an instance id of its own", ole(5, 6), ole(5, 5), false},
        {"a group member placed by its component", group(1900, false), group(1900, true), true},
        {"a group member at another offset", group(1900, false), group(2000, true), false},
        {"a field of no known kind", field(model::make_ctrl_id("%unk")), field(0), true},
        {"a click-here field", field(model::ctrl_id::kFieldClickHere), field(0), false},
        {"the id of a field end", marker(0, 627272811), marker(627272811, 0), true},
        {"another id of a field end", marker(0, 627272811), marker(627272812, 0), false},
        {"the number of a total-page number", total_pages(0), total_pages(3), true},
        {"a matrix to single precision", matrix_f(-0.3430736525172051), matrix_f(-0.34296298027038574), true},
        {"a matrix apart", matrix_f(-0.3430736525172051), matrix_f(-0.3531), false},
        {"section bits rebuilt from their fields", section_attr((1u << 19) | (1u << 29)), section_attr(0), true},
        {"section bits of their own", section_attr(1u << 8), section_attr(0), false},
        {"the blank preview text", preview(std::nullopt), kept_preview("\r\n"), true},
        {"a preview text kept as the package's part", preview("abc"), kept_preview("abc"), true},
        {"another preview text", preview("abc"), kept_preview("abd"), false},
        {"placement bits the fields hold", table_attr(0x002A2311u), table_attr(0), true},
        {"a size protected on one side", table_attr(model::kObjProtectsSize), table_attr(0), false},
        {"line spacing affected on one side", table_attr(0), table_attr(model::kObjAffectsLineSpacing), false},
        {"another numbering kind", table_attr(2u << 26), table_attr(1u << 26), false},
        {"a table of no numbering kind, written as one", table_attr(0), table_attr(2u << 26), true},
        {"the caption bit, held by the caption", table_attr(1u << 29), table_attr(0), true},
    };
    for (const auto& c : cases) {
        // New documents for each case, since many edits append to lists and would otherwise pile
        // up from one case to the next.
        model::HwpDocument a = with_paragraph(), b = with_paragraph();
        c.hwp5(a);
        c.hwpx(b);
        const auto d = compare_models(a, b, across_options());
        // The first difference is printed to explain a pair that should have agreed. The check for
        // an empty list must come before front(), which needs an element.
        EXPECT_EQ(d.empty(), c.same) << c.what << (d.empty() ? "" : ": " + fmt_model_difference(d.front()));
    }
}

// A paragraph that stores no line segments agrees with the ones a writer
// made up for it, between formats only.
TEST(ModelCompare, UnstoredLinesBetweenFormats) {
    model::HwpDocument a = with_paragraph(), b = with_paragraph();
    first(b).line_segs.push_back(model::LineSeg{});
    EXPECT_TRUE(compare_models(a, b, across_options()).empty());
    // The rule has a direction: the document without line segments must be the first argument.
    // Swapped, the segment missing from the second one counts as a difference.
    EXPECT_FALSE(compare_models(b, a, across_options()).empty());
    EXPECT_FALSE(compare_models(a, b, {}).empty());
}

// Sections written from the model: the kept header tails compare in the form
// the writer gives them (its defaults for an absent tail, the values it
// rebuilds from decoded fields); any other byte of a tail still differs.
TEST(ModelCompare, TailsAsWrittenFromTheModel) {
    using Edit = std::function<void(model::HwpDocument&)>;
    // The rectangle is put inside a group, so normalising has to go down into group children to
    // reach the text box.
    auto text_box = [](model::HwpDocument& d, model::Bytes raw, uint32_t link) {
        model::RectangleShape r;
        r.drawing.text_box.emplace();
        r.drawing.text_box->raw = std::move(raw);
        r.drawing.text_box->link_id = link;
        model::GroupShape g;
        g.children.push_back(model::ShapeObject{r});
        first(d).controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{g}));
    };
    // A section definition is held twice, in the section and as a control of its paragraph. Both
    // get the same tail, and normalising only one of them would leave a difference at the other.
    auto section_tail = [](model::HwpDocument& d, model::Bytes tail) {
        model::SectionDef def;
        def.raw_tail = tail;
        d.sections[0].section_def.raw_tail = tail;
        first(d).controls.push_back(Control::make<ControlKind::SectionDef>(def));
    };
    model::Bytes header_tail(10, 0);
    header_tail[4] = 3;  // three line segments
    // The count in byte 4 can be dropped against an absent tail, but the value added at byte 6
    // belongs to the instance id and has to survive normalising.
    model::Bytes instance = header_tail;
    instance[6] = 0x2A;
    model::Bytes extended(10, 0);
    extended[2] = 1;
    // Byte 0 repeats the link id 5 that its case also sets as link_id, so this tail follows from a
    // decoded field. Byte 10 of box_tail follows from none.
    model::Bytes linked_tail(13, 0);
    linked_tail[0] = 5;
    model::Bytes box_tail(13, 0);
    box_tail[10] = 1;
    const struct {
        const char* name;
        Edit source, written;
        bool same;
    } cases[] = {
        {"header counts", [](auto&) {}, [&](auto& d) { first(d).raw_extra = header_tail; }, true},
        {"header instance id", [](auto&) {}, [&](auto& d) { first(d).raw_extra = instance; }, false},
        {"section tail default", [&](auto& d) { section_tail(d, {}); }, [&](auto& d) { section_tail(d, model::Bytes(10, 0)); }, true},
        {"section tail page count", [&](auto& d) { section_tail(d, {}); }, [&](auto& d) { section_tail(d, extended); }, true},
        {"section tail byte", [&](auto& d) { section_tail(d, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}); },
         [&](auto& d) { section_tail(d, model::Bytes(10, 0)); }, false},
        {"text box tail default", [&](auto& d) { text_box(d, {}, 0); }, [&](auto& d) { text_box(d, model::Bytes(13, 0), 0); }, true},
        {"text box link ids", [&](auto& d) { text_box(d, {}, 5); }, [&](auto& d) { text_box(d, linked_tail, 5); }, true},
        {"text box tail byte", [&](auto& d) { text_box(d, {}, 0); }, [&](auto& d) { text_box(d, box_tail, 0); }, false},
    };
    for (const auto& c : cases) {
        model::HwpDocument a = with_paragraph(), b = with_paragraph();
        c.source(a);
        c.written(b);
        // Every pair must differ before normalising; otherwise a case marked same would pass
        // without testing anything.
        EXPECT_FALSE(compare_models(a, b, {}).empty()) << c.name;
        // Works on the document in place. Both sides go through it, so the comparison after it can
        // stay strict and any byte left over shows up.
        normalise_written_from_model(a);
        normalise_written_from_model(b);
        EXPECT_EQ(compare_models(a, b, {}).empty(), c.same) << c.name;
    }
}

}  // namespace
}  // namespace drel::cli
