/*
 * Writes small master pages as XML and checks the attributes of the root and of its subList, order
 * included, then reads the text back and writes it again. `master` and the `ext` lambda build the
 * pages, a table pairs each page with the root attributes it must give, and attrs_of picks one
 * element's attributes out of the written text. Every write gets a new HwpxWriteContext, so both
 * texts start from the same state. The pages are given no paragraphs, so the expected subList is
 * empty.
 */
#include <gtest/gtest.h>

#include "parser/hwpx/master_page.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/master_page.h"

namespace drel::serializer::hwpx {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// The attributes of the element `name` in a part's text, namespace
// declarations left out.
Attrs attrs_of(const std::string& text, std::string_view name) {
    // Stops at the first element with this exact name, prefix included. A read error or the end of
    // the text gives an empty list, so a missing element shows up as a failed comparison and not
    // as a hang.
    platform::XmlReader r(text);
    while (true) {
        auto ev = r.next();
        if (!ev || ev->kind == platform::XmlEventKind::Eof) return {};
        if (!ev->is_start_or_empty() || ev->name != name) continue;
        Attrs out;
        for (const auto& a : ev->attributes())
            if (!a->name.starts_with("xmlns")) out.emplace_back(std::string(a->name), *a->value());
        return out;
    }
}

model::MasterPage master(model::HeaderFooterApply apply) {
    model::MasterPage mp;
    mp.apply = apply;
    mp.text_width = 42520;
    mp.text_height = 57544;
    return mp;
}

TEST(HwpxMasterPage, RootAndSubListAttributes) {
    struct Case {
        model::MasterPage mp;
        Attrs root;
    };
    // For these pages is_optional_page picks the type word, whatever `apply` says: the row with
    // Even still gives LAST_PAGE. A missing page number is written as 0.
    auto ext = [](bool optional, std::optional<uint32_t> number, model::HeaderFooterApply apply) {
        model::MasterPage mp = master(apply);
        mp.is_ext = true;
        mp.is_optional_page = optional;
        mp.page_number = number;
        return mp;
    };
    // The two flags land in differently named attributes: `overlap` becomes pageDuplicate and
    // page_front becomes pageFront.
    model::MasterPage duplicate = master(model::HeaderFooterApply::Even);
    duplicate.overlap = true;
    duplicate.page_front = true;
    model::MasterPage odd_apply = master(static_cast<model::HeaderFooterApply>(3));
    const Case cases[] = {
        {master(model::HeaderFooterApply::Odd),
         {{"id", "masterpage3"}, {"type", "ODD"}, {"pageNumber", "0"}, {"pageDuplicate", "0"}, {"pageFront", "0"}}},
        {ext(true, 5, model::HeaderFooterApply::Odd),
         {{"id", "masterpage3"}, {"type", "OPTIONAL_PAGE"}, {"pageNumber", "5"}, {"pageDuplicate", "0"}, {"pageFront", "0"}}},
        {ext(false, std::nullopt, model::HeaderFooterApply::Even),
         {{"id", "masterpage3"}, {"type", "LAST_PAGE"}, {"pageNumber", "0"}, {"pageDuplicate", "0"}, {"pageFront", "0"}}},
        {duplicate,
         {{"id", "masterpage3"}, {"type", "EVEN"}, {"pageNumber", "0"}, {"pageDuplicate", "1"}, {"pageFront", "1"}}},
        // An apply value outside the table is written as the first word.
        {odd_apply,
         {{"id", "masterpage3"}, {"type", "BOTH"}, {"pageNumber", "0"}, {"pageDuplicate", "0"}, {"pageFront", "0"}}},
    };
    for (const auto& c : cases) {
        HwpxWriteContext ctx;
        const std::string text = write_master_page_xml(c.mp, "masterpage3", ctx);
        EXPECT_TRUE(platform::xml_check_well_formed(text)) << text;
        EXPECT_EQ(attrs_of(text, "masterPage"), c.root);
        EXPECT_EQ(attrs_of(text, "hp:subList"), (Attrs{{"id", ""},
                                                        {"textDirection", "HORIZONTAL"},
                                                        {"lineWrap", "BREAK"},
                                                        {"vertAlign", "TOP"},
                                                        {"linkListIDRef", "0"},
                                                        {"linkListNextIDRef", "0"},
                                                        {"textWidth", "42520"},
                                                        {"textHeight", "57544"},
                                                        {"hasTextRef", "0"},
                                                        {"hasNumRef", "0"}}));
        // The empty subList must have a separate end tag; a self-closing element would fail here.
        EXPECT_TRUE(text.ends_with(R"(hasNumRef="0"></hp:subList></masterPage>)")) << text;
        EXPECT_NE(text.find(R"(xmlns:hp="http://www.hancom.co.kr/hwpml/2011/paragraph")"), std::string::npos);

        // Read back: the same kind, numbers and flags.
        auto back = drel::hwpx::read_master_page_xml(text);
        ASSERT_TRUE(back);
        HwpxWriteContext again;
        // Comparing texts, not models, lets the row with apply 3 pass as well: it is written as
        // BOTH, and what is read from that word must give BOTH again.
        EXPECT_EQ(write_master_page_xml(*back, "masterpage3", again), text);
    }
}

}  // namespace
}  // namespace drel::serializer::hwpx
