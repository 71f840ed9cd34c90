// A memo field (no corpus document has one) through a whole package: the
// project's sample with a section holding a memo on a run of text, read,
// written as HWPX and read again.
#include <gtest/gtest.h>

#include "parser/hwpx/mod.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "serializer/hwpx/package.h"
#include "serializer/hwpx/roundtrip_compare.h"
#include "tools/sample_document.h"

namespace drel::serializer::hwpx {
namespace {

// The pieces join with nothing between them, so a blank at the end of a piece inside a tag
// separates two attributes and must stay. The field opens with id 7 and its fieldEnd names the
// same 7 in beginIDRef. The memo's two paragraphs are in the subList inside fieldBegin, apart from
// the body text around the field, and the first has an &amp; to test escaping.
constexpr std::string_view kMemoSection =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)"
    R"(<hs:sec xmlns:hs="http://www.hancom.co.kr/hwpml/2011/section" )"
    R"(xmlns:hp="http://www.hancom.co.kr/hwpml/2011/paragraph" xmlns:hc="http://www.hancom.co.kr/hwpml/2011/core">)"
    R"(<hp:p id="0" paraPrIDRef="0" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0"><hp:run charPrIDRef="0">)"
    R"(<hp:secPr id="" textDirection="HORIZONTAL" spaceColumns="1134" tabStop="8000" outlineShapeIDRef="0" )"
    R"(memoShapeIDRef="0" textVerticalWidthHead="0" masterPageCnt="0">)"
    R"(<hp:pagePr landscape="WIDELY" width="59528" height="84188" gutterType="LEFT_ONLY">)"
    R"(<hp:margin header="4252" footer="4252" gutter="0" left="8504" right="8504" top="5668" bottom="4252"/>)"
    R"(</hp:pagePr></hp:secPr><hp:t>앞 </hp:t><hp:ctrl><hp:fieldBegin id="7" type="MEMO" name="" editable="1" )"
    R"(dirty="0" zorder="-1" fieldid="627272811"><hp:parameters cnt="5" name="">)"
    R"(<hp:stringParam name="ID">memo1</hp:stringParam><hp:integerParam name="Number">1</hp:integerParam>)"
    R"(<hp:stringParam name="CreateDateTime">2026-01-02 03:04:05</hp:stringParam>)"
    R"(<hp:stringParam name="Author">홍길동</hp:stringParam><hp:stringParam name="MemoShapeIDRef">0</hp:stringParam>)"
    R"(</hp:parameters><hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP">)"
    R"(<hp:p id="0" paraPrIDRef="0" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0">)"
    R"(<hp:run charPrIDRef="0"><hp:t>메모 첫 줄 &amp; "따옴표"</hp:t></hp:run></hp:p>)"
    R"(<hp:p id="0" paraPrIDRef="0" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0">)"
    R"(<hp:run charPrIDRef="0"><hp:t>둘째 줄</hp:t></hp:run></hp:p></hp:subList></hp:fieldBegin></hp:ctrl>)"
    R"(<hp:t>메모 단 곳</hp:t><hp:ctrl><hp:fieldEnd beginIDRef="7" fieldid="627272811"/></hp:ctrl>)"
    R"(<hp:t> 뒤</hp:t></hp:run></hp:p></hs:sec>)";

// The sample package with its section replaced.
std::vector<uint8_t> package_with_section(std::string_view section) {
    // Kept in a local for the whole function, because the archive opened on it borrows these
    // bytes.
    const auto sample = cli::build_sample_hwpx();
    auto zip = platform::ZipArchive::open_borrowed(sample);
    EXPECT_TRUE(zip);
    platform::ZipWriter w;
    // Walking the names in archive order keeps mimetype where it was. Below it is also stored
    // uncompressed, which is the form check_hwpx_package asks of a package.
    for (const auto& name : zip->entry_names()) {
        if (name == "Contents/section0.xml") {
            w.add(name, section);
        } else {
            auto bytes = zip->read(name);
            EXPECT_TRUE(bytes) << name;
            w.add(name, *bytes, name == "mimetype" ? platform::ZipMethod::Stored : platform::ZipMethod::Deflated);
        }
    }
    auto out = w.finish();
    EXPECT_TRUE(out);
    return out ? *out : std::vector<uint8_t>{};
}

// Searches only the body paragraphs of the first section, not those inside controls. The pointer
// leads into `doc`, so the document must outlive it; null means no field was found.
const model::Field* first_field(const model::HwpDocument& doc) {
    for (const auto& p : doc.sections.at(0).paragraphs)
        for (const auto& c : p.controls)
            if (const auto* f = c.field()) return f;
    return nullptr;
}

TEST(HwpxMemoField, WholePackageRoundTrip) {
    auto source = drel::hwpx::parse_hwpx(package_with_section(kMemoSection));
    ASSERT_TRUE(source) << model::to_string(source.error());
    const model::Field* f = first_field(*source);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->field_type, model::FieldType::Memo);
    ASSERT_EQ(f->memo_paragraphs.size(), 2u);

    ::testing::internal::CaptureStderr();
    auto written = serialize_hwpx(*source);
    // Taken before the ASSERT below, since leaving the test earlier would keep the capture of
    // stderr open.
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(written) << fmt_serialize_error(written.error());
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(check_hwpx_package(written->bytes, *source), std::vector<std::string>{});
    auto back = drel::hwpx::parse_hwpx(written->bytes);
    ASSERT_TRUE(back) << model::to_string(back.error());

    std::vector<std::string> diffs;
    // Turned into text so that a failure prints the differences themselves and not just their
    // number.
    for (const auto& d : compare_roundtrip_documents(*source, *back)) diffs.push_back(fmt_ir_difference(d));
    EXPECT_EQ(diffs, std::vector<std::string>{});
    const model::Field* g = first_field(*back);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->field_type, model::FieldType::Memo);
    EXPECT_EQ(model::memo_index(*g), model::memo_index(*f));
    EXPECT_EQ(g->id, f->id);
    ASSERT_EQ(g->memo_paragraphs.size(), 2u);
    // The &amp; of the source must come back as a plain &. An ampersand escaped twice on writing
    // would show here as "&amp;".
    EXPECT_EQ(g->memo_paragraphs[0].text, "메모 첫 줄 & \"따옴표\"");
    EXPECT_EQ(g->memo_paragraphs[1].text, "둘째 줄");
    EXPECT_EQ(back->sections[0].paragraphs[0].text, source->sections[0].paragraphs[0].text);

    // The second write of what was read back gives the same package.
    auto again = serialize_hwpx(*back);
    ASSERT_TRUE(again);
    // Equal bytes mean that ids, part order and attribute values have settled after one pass. This
    // also catches a change the comparison of the models above does not look at.
    EXPECT_EQ(again->bytes, written->bytes);
}

}  // namespace
}  // namespace drel::serializer::hwpx
