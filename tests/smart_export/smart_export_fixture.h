#pragma once
// A smart-export context over the prepared blank document, with one
// embedded font under the key "f", and checks of built paragraphs.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "model/model.h"
#include "renderer/font_fixture.h"
#include "smart_export/context.h"

namespace drel::smart_export::testing {

inline constexpr uint16_t kFontBinId = 1;

struct Fixture {
    Json input = Json::object();
    SmartExportContext context;

    explicit Fixture(bool positioned = false) {
        if (positioned) input["layoutMode"] = "positioned";
        auto doc = prepared_blank_document();
        EXPECT_TRUE(doc.has_value());
        context = make_context(std::move(*doc), input);
        drel::testing::FontSpec spec;
        spec.units_per_em = 1000;
        spec.advances = {{U'a', 500}, {U'b', 500}, {U'W', 1000}};
        context.document.bin_data_contents.push_back(
            model::BinDataContent::in_memory(kFontBinId, drel::testing::build_font(spec), "ttf"));
        context.font_ids.emplace("f", kFontBinId);
    }

    model::DocInfo& info() { return context.document.doc_info; }
};

// A text run of 10 pt in the fixture's font.
inline Json text_run(std::string text) {
    return Json{{"text", std::move(text)}, {"size", 10}, {"font", "Fixture"}, {"fontKey", "f"}};
}

// A paragraph block at (x, y) of the given width, line 20, with runs.
inline Json paragraph_block(Json runs, double x = 0, double y = 0, double width = 300) {
    return Json{{"type", "paragraph"}, {"x", x}, {"y", y}, {"width", width}, {"line", 20}, {"runs", std::move(runs)}};
}

inline uint32_t units_of(std::string_view text) {
    uint32_t n = 0;
    size_t i = 0;
    while (i < text.size()) n += model::paragraph_units(base::decode_utf8(text, i));
    return n;
}

// The model invariants every built paragraph keeps: positions grow, one per
// character; runs sorted and naming existing shapes; the character count is
// the last position + 1; every id names an existing table entry.
inline void expect_sound_paragraph(const model::DocInfo& info, const model::HwpParagraph& p) {
    const size_t chars = base::char_count(p.text);
    ASSERT_EQ(p.char_offsets.size(), chars) << p.text;
    size_t byte = 0;
    uint32_t next = 0;
    uint32_t used = 0;
    for (size_t i = 0; i < chars; ++i) {
        const char32_t c = base::decode_utf8(p.text, byte);
        EXPECT_GE(p.char_offsets[i], next) << "character " << i;
        next = p.char_offsets[i] + model::paragraph_units(c);
        used += model::paragraph_units(c);
    }
    size_t auto_numbers = 0;
    for (const auto& c : p.controls)
        if (c.auto_number()) ++auto_numbers;
    // Controls and field ends take 8 units each; an auto number stands in the
    // text as one character of 8 units.
    const uint32_t slots =
        8 * static_cast<uint32_t>(p.controls.size() - auto_numbers + p.field_ranges.size()) + 7 * uint32_t(auto_numbers);
    EXPECT_EQ(p.char_count, used + slots + 1) << p.text;
    EXPECT_GE(p.char_count, next + 1);
    for (size_t i = 0; i < p.char_shapes.size(); ++i) {
        if (i) {
            EXPECT_LE(p.char_shapes[i - 1].start, p.char_shapes[i].start);
        }
        EXPECT_LT(p.char_shapes[i].char_shape_id, info.char_shapes.size());
    }
    EXPECT_LT(p.para_shape_id, info.para_shapes.size());
    const auto& ps = info.para_shapes[p.para_shape_id];
    if (ps.head_type == model::HeadType::Number) {
        EXPECT_LE(ps.num_id, info.numberings.size());
    }
    if (ps.head_type == model::HeadType::Bullet) {
        EXPECT_LE(ps.num_id, info.bullets.size());
    }
    if (ps.head_type != model::HeadType::None) {
        EXPECT_GE(ps.num_id, 1);
    }
    for (const auto& r : p.char_shapes) {
        if (r.char_shape_id >= info.char_shapes.size()) continue;
        const auto& cs = info.char_shapes[r.char_shape_id];
        EXPECT_LE(cs.border_fill_id, info.border_fills.size());
        for (size_t lang = 0; lang < cs.font_ids.size(); ++lang)
            EXPECT_LT(cs.font_ids[lang], info.font_faces.at(lang).size());
    }
    for (const auto& f : p.field_ranges) {
        EXPECT_LE(f.start_char_idx, f.end_char_idx);
        EXPECT_LE(f.end_char_idx, chars);
        ASSERT_LT(f.control_idx, p.controls.size());
        EXPECT_TRUE(p.controls[f.control_idx].field());
    }
    for (const auto& c : p.controls) {
        if (const auto* note = c.note())
            for (const auto& q : note->paragraphs) expect_sound_paragraph(info, q);
        if (const auto* t = c.table()) {
            for (const auto& cell : t->cells) {
                EXPECT_GE(cell.border_fill_id, 1);
                EXPECT_LE(cell.border_fill_id, info.border_fills.size());
                for (const auto& q : cell.paragraphs) expect_sound_paragraph(info, q);
            }
        }
    }
}

}  // namespace drel::smart_export::testing
