// Both writers put every control where the paragraph's control places have
// it, in paragraphs whose slots add up and in paragraphs whose slots do not
// (a slot no control takes, a control shown by a space, a control the text
// holds no slot for): each control once, at its place, nothing twice.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/model.h"
#include "parser/body_text.h"
#include "parser/hwpx/section.h"
#include "serializer/body_text.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/paragraph.h"

namespace drel::serializer {
namespace {

using model::Control;
using model::ControlKind;

model::HwpParagraph paragraph(std::string text, std::vector<uint32_t> offsets, uint32_t char_count) {
    model::HwpParagraph p;
    p.text = std::move(text);
    p.char_offsets = offsets;
    p.char_count = char_count;
    return p;
}

Control auto_number() {
    model::AutoNumber an;
    an.number = 2;
    an.number_type = model::NumberType::Table;
    return Control::make<ControlKind::AutoNumber>(an);
}

Control page_hide() { return Control::make<ControlKind::PageHide>(model::PageHide{.hide_header = true}); }

// A form object read from an entry of the code that shows a space.
Control form_shown_by_space() {
    model::FormObject f;
    f.form_type = model::FormType::CheckBox;
    f.name = "ok";
    f.width = 1000;
    f.height = 1000;
    f.text_code = 18;
    return Control::make<ControlKind::FormObject>(f);
}

Control kept_shown_by_space() {
    model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("xyzw"));
    u.text_code = 18;
    return Control::make<ControlKind::Unknown>(u);
}

// A control, by kind, and where it stands.
struct Placed {
    ControlKind kind;
    size_t at;
    bool shown;
    friend bool operator==(const Placed&, const Placed&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Placed& x) {
        return os << "(kind " << int(x.kind) << " at " << x.at << (x.shown ? " shown)" : ")");
    }
};

std::vector<Placed> placed(const model::HwpParagraph& p) {
    std::vector<Placed> out;
    const auto places = p.control_places();
    for (size_t k = 0; k < p.controls.size(); ++k)
        out.push_back({p.controls[k].kind(), places[k].char_index, places[k].shown});
    return out;
}

struct HwpxBack {
    model::HwpParagraph para;
    std::vector<WriteLoss> losses;
};

HwpxBack hwpx_read_back(const model::HwpParagraph& p) {
    hwpx::HwpxWriteContext ctx = hwpx::build_write_context(model::HwpDocument{});
    std::string xml = R"(<hs:sec xmlns:hs="urn:s" xmlns:hp="urn:p" xmlns:hc="urn:c">)";
    hwpx::write_paragraph_list_xml(xml, std::span(&p, 1), ctx);
    xml += "</hs:sec>";
    auto s = drel::hwpx::read_section_xml(xml);
    EXPECT_TRUE(s) << xml;
    if (!s || s->paragraphs.empty()) return {};
    return {std::move(s->paragraphs.front()), std::move(ctx.losses)};
}

// The paragraph written in an HWP 5 section after an empty first paragraph
// (which takes the section definitions) and read back.
model::HwpParagraph hwp5_read_back(const model::HwpParagraph& p) {
    model::Section s;
    s.section_def.page_def.width = 59528;
    s.section_def.page_def.height = 84188;
    s.paragraphs.push_back(model::HwpParagraph::new_empty());
    s.paragraphs.push_back(p);
    LossReport losses;
    auto bytes = serialize_section(s, true, 0x05010100, 0, losses);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return {};
    auto read = parser::parse_section(*bytes);
    EXPECT_TRUE(read.has_value());
    if (!read || read->paragraphs.size() < 2) return {};
    return std::move(read->paragraphs[1]);
}

struct Case {
    const char* name;
    model::HwpParagraph para;
    // What the HWPX writer gives back: a shown control takes its space with
    // it, as it stands in its own slot there.
    std::string hwpx_text;
    std::vector<Placed> hwpx_placed;
    size_t hwpx_losses;  // controls named lost
};

std::vector<Case> cases() {
    std::vector<Case> out;
    {
        // A number shown by its space, then a slot no control takes (an entry
        // read from HWP 5 that stands for nothing) and the one a control takes.
        auto p = paragraph("A BCD", {0, 1, 9, 18, 27}, 29);
        p.controls.push_back(auto_number());
        p.controls.push_back(page_hide());
        out.push_back({"number shown by a space, a slot left empty", std::move(p), "A BCD",
                       {{ControlKind::AutoNumber, 1, true}, {ControlKind::PageHide, 3, false}}, 0});
    }
    {
        // Two numbers, each shown by its space, and a slot more than the
        // controls take, after the text.
        auto p = paragraph("1 2 ", {0, 1, 9, 10}, 27);
        p.controls.push_back(auto_number());
        p.controls.push_back(auto_number());
        out.push_back({"numbers shown by spaces, a slot left after the text", std::move(p), "1 2 ",
                       {{ControlKind::AutoNumber, 1, true}, {ControlKind::AutoNumber, 3, true}}, 0});
    }
    {
        auto p = paragraph("A B", {0, 1, 9}, 11);
        p.controls.push_back(form_shown_by_space());
        out.push_back({"form object shown by a space", std::move(p), "AB", {{ControlKind::FormObject, 1, false}}, 0});
    }
    {
        // The slots add up by count: the form object and the control after it
        // still stand at their own places.
        auto p = paragraph("A BCD", {0, 1, 9, 18, 27}, 29);
        p.controls.push_back(form_shown_by_space());
        p.controls.push_back(page_hide());
        out.push_back({"form object shown by a space, then a control", std::move(p), "ABCD",
                       {{ControlKind::FormObject, 1, false}, {ControlKind::PageHide, 2, false}}, 0});
    }
    {
        // A kept control has no HWPX form: it is named lost, and the space
        // that shows it goes with it.
        auto p = paragraph("A BC", {0, 1, 9, 18}, 20);
        p.controls.push_back(kept_shown_by_space());
        p.controls.push_back(page_hide());
        out.push_back({"kept control shown by a space, then a control", std::move(p), "ABC",
                       {{ControlKind::PageHide, 2, false}}, 1});
    }
    {
        auto p = paragraph("A B C", {0, 1, 9, 10, 18}, 20);
        p.controls.push_back(auto_number());
        p.controls.push_back(kept_shown_by_space());
        out.push_back({"number and kept control, each shown by a space", std::move(p), "A BC",
                       {{ControlKind::AutoNumber, 1, true}}, 1});
    }
    {
        // A link has no slot: the number after it is still shown by its space.
        auto p = paragraph("A B", {0, 1, 9}, 11);
        p.controls.push_back(Control::make<ControlKind::Hyperlink>(model::Hyperlink{}));
        p.controls.push_back(auto_number());
        p.controls.push_back(page_hide());
        out.push_back({"link without a slot before a number", std::move(p), "A B",
                       {{ControlKind::AutoNumber, 1, true}, {ControlKind::PageHide, 3, false}}, 0});
    }
    return out;
}

TEST(ControlPlacesInWriters, HwpxPutsEachControlOnceAtItsPlace) {
    for (const auto& c : cases()) {
        const HwpxBack back = hwpx_read_back(c.para);
        EXPECT_EQ(back.para.text, c.hwpx_text) << c.name;
        const auto got = placed(back.para);
        EXPECT_EQ(got, c.hwpx_placed) << c.name;
        size_t named = 0;
        for (const auto& l : back.losses) named += l.kind == "control";
        EXPECT_EQ(named, c.hwpx_losses) << c.name;
    }
}

TEST(ControlPlacesInWriters, Hwp5ReadsBackTheModelsPlaces) {
    for (const auto& c : cases()) {
        const model::HwpParagraph back = hwp5_read_back(c.para);
        EXPECT_EQ(back.text, c.para.text) << c.name;
        // Links have no HWP 5 form; every other control comes back where it stood.
        std::vector<Placed> want;
        for (const auto& x : placed(c.para))
            if (x.kind != ControlKind::Hyperlink) want.push_back(x);
        const auto got = placed(back);
        EXPECT_EQ(got, want) << c.name;
    }
}

// Both writers agree: what the HWP 5 writer gives back, written as HWPX,
// reads back as the model does.
TEST(ControlPlacesInWriters, BothWritersReadBackTheSame) {
    for (const auto& c : cases()) {
        const HwpxBack direct = hwpx_read_back(c.para);
        const HwpxBack through = hwpx_read_back(hwp5_read_back(c.para));
        EXPECT_EQ(through.para.text, direct.para.text) << c.name;
        EXPECT_EQ(placed(through.para), placed(direct.para)) << c.name;
    }
}

}  // namespace
}  // namespace drel::serializer
