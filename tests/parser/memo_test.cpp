#include "parser/memo.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "model/model.h"
#include "model/walk.h"
#include "parser/body_fixture.h"
#include "parser/body_text.h"

namespace drel::parser {
namespace {

using fixture::Bytes;
using fixture::Records;

// A paragraph at `level` holding one memo field. The memo number is either
// cached in the field's header data or written in its command.
Records memo_field_paragraph(uint16_t level, uint32_t cached, uint32_t in_command, std::string_view text = "x") {
    Records r = fixture::paragraph(level, Bytes().ctrl(3, "%%me").units(text).ctrl(4, "%%me").u16(13));
    r.add(tags::CTRL_HEADER, level + 1,
          fixture::ctrl_header("%%me", Bytes().u32(0).u8(0).str(fmt::format("MEMO/0/{}", in_command)).u32(0).u32(cached)));
    return r;
}

// A memo list after the last paragraph: MEMO_LIST, LIST_HEADER announcing
// `announced` paragraphs, then the paragraphs.
Records memo_list(uint32_t id, uint32_t announced, const Records& paragraphs) {
    Records r;
    r.add(tags::MEMO_LIST, 1, Bytes().u32(id));
    r.add(tags::LIST_HEADER, 1, Bytes().u32(announced).zeros(12));
    return r.add_all(paragraphs);
}

const model::Field& field_of(const model::HwpParagraph& p) { return *p.controls.vec().at(0).field(); }

model::Section read(const Records& r) {
    auto s = parse_section(r.stream());
    EXPECT_TRUE(s) << (s ? "" : model::to_string(s.error()));
    return s ? std::move(*s) : model::Section{};
}

TEST(MemoLists, Parsed) {
    Records r = fixture::text_paragraph(0, "body");
    r.add_all(memo_list(4, 2, fixture::text_paragraph(1, "one").add_all(fixture::text_paragraph(1, "two"))));
    r.add_all(memo_list(5, 3, fixture::text_paragraph(1, "a").add_all(fixture::text_paragraph(1, "b"))));
    r.add_all(memo_list(6, 0, {}));
    auto memos = parse_memo_list(r.span());
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0].memo_id, 4u);
    EXPECT_EQ(memos[0].first_record, 2u);
    EXPECT_EQ(memos[0].end_record, 8u);
    ASSERT_EQ(memos[0].paragraphs.size(), 2u);
    EXPECT_EQ(memos[0].paragraphs[1].text, "two");
    // Announcing three paragraphs with two present is no memo; zero is one.
    EXPECT_EQ(memos[1].memo_id, 6u);
    EXPECT_TRUE(memos[1].paragraphs.empty());

    // The writer reads the same lists back from kept tail records.
    std::vector<model::RawRecord> raw;
    for (const auto& rec : r.list) raw.push_back({rec.tag_id, rec.level, fixture::bytes_of(rec.data)});
    EXPECT_EQ(parse_memo_list(std::span<const model::RawRecord>(raw)).size(), 2u);
}

TEST(MemoExpansion, CachedNumberWinsOverCommand) {
    Records r = memo_field_paragraph(0, 5, 7).add_all(memo_field_paragraph(0, 0, 7));
    r.add_all(memo_list(5, 1, fixture::text_paragraph(1, "five")));
    r.add_all(memo_list(7, 1, fixture::text_paragraph(1, "seven")));
    auto s = read(r);
    ASSERT_EQ(s.paragraphs.size(), 2u);
    EXPECT_EQ(field_of(s.paragraphs[0]).memo_paragraphs.at(0).text, "five");
    EXPECT_EQ(field_of(s.paragraphs[1]).memo_paragraphs.at(0).text, "seven");
    EXPECT_EQ(field_of(s.paragraphs[1]).memo_index, 7u);
}

TEST(MemoExpansion, FirstMemoOfAnIdWins) {
    Records r = memo_field_paragraph(0, 3, 0);
    r.add_all(memo_list(3, 1, fixture::text_paragraph(1, "first")));
    r.add_all(memo_list(3, 1, fixture::text_paragraph(1, "second")));
    EXPECT_EQ(field_of(read(r).paragraphs[0]).memo_paragraphs.at(0).text, "first");
}

TEST(MemoExpansion, CycleTerminates) {
    Records r = memo_field_paragraph(0, 1, 0, "text");
    r.add_all(memo_list(1, 1, memo_field_paragraph(1, 2, 0, "in one")));
    r.add_all(memo_list(2, 1, memo_field_paragraph(1, 1, 0, "in two")));
    auto s = read(r);
    const auto& one = field_of(s.paragraphs.at(0)).memo_paragraphs;
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, "in one");
    const auto& two = field_of(one[0]).memo_paragraphs;
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].text, "in two");
    // Memo 1 is being expanded: its field inside memo 2 stays empty.
    EXPECT_TRUE(field_of(two[0]).memo_paragraphs.empty());
}

TEST(MemoExpansion, MissingOrEmptyMemosLeaveFieldsEmpty) {
    Records r = memo_field_paragraph(0, 8, 0).add_all(memo_field_paragraph(0, 9, 0));
    r.add_all(memo_list(8, 0, {}));
    auto s = read(r);
    EXPECT_TRUE(field_of(s.paragraphs[0]).memo_paragraphs.empty());
    EXPECT_TRUE(field_of(s.paragraphs[1]).memo_paragraphs.empty());
    EXPECT_EQ(field_of(s.paragraphs[1]).memo_index, 9u);
}

TEST(MemoExpansion, MemoListsBeforeTheLastParagraph) {
    struct Case {
        const char* name;
        Records records;
        std::vector<std::string> texts;   // top-level paragraphs
        size_t field_paragraph;           // the one holding the memo field
        std::vector<std::string> memo;    // what its field receives
    };
    auto plain = [](std::string_view t) { return fixture::text_paragraph(0, t); };
    const Case cases[] = {
        {"between paragraphs",
         plain("first").add_all(memo_field_paragraph(0, 1, 0))
             .add_all(memo_list(1, 1, fixture::text_paragraph(1, "memo")))
             .add_all(plain("last")),
         {"first", "x", "last"}, 1, {"memo"}},
        {"at the very start, before any level-0 record",
         memo_list(2, 1, fixture::text_paragraph(1, "early"))
             .add_all(plain("a"))
             .add_all(memo_field_paragraph(0, 2, 0))
             .add_all(plain("b")),
         {"early", "a", "x", "b"}, 2, {"early"}},
        {"one before and one after the last paragraph",
         plain("a").add_all(memo_field_paragraph(0, 3, 0))
             .add_all(memo_list(3, 1, fixture::text_paragraph(1, "three")))
             .add_all(plain("b"))
             .add_all(memo_field_paragraph(0, 4, 0))
             .add_all(memo_list(4, 2, fixture::text_paragraph(1, "four").add_all(fixture::text_paragraph(1, "more")))),
         {"a", "x", "b", "x"}, 1, {"three"}},
    };
    for (const auto& c : cases) {
        auto s = parse_section(c.records.stream());
        ASSERT_TRUE(s) << c.name;
        std::vector<std::string> texts;
        for (const auto& p : s->paragraphs) texts.push_back(p.text);
        EXPECT_EQ(texts, c.texts) << c.name;
        std::vector<std::string> memo;
        for (const auto& p : field_of(s->paragraphs.at(c.field_paragraph)).memo_paragraphs) memo.push_back(p.text);
        EXPECT_EQ(memo, c.memo) << c.name;
    }
    // The list after the last paragraph is kept verbatim; the earlier ones are
    // part of the paragraph ranges they follow.
    auto s = parse_section(cases[2].records.stream());
    ASSERT_TRUE(s);
    EXPECT_EQ(field_of(s->paragraphs.at(3)).memo_paragraphs.size(), 2u);
    ASSERT_FALSE(s->tail_records.empty());
    EXPECT_EQ(s->tail_records[0].tag_id, tags::MEMO_LIST);
    EXPECT_EQ(base::ByteCursor::peek<uint32_t>(s->tail_records[0].data.span(), 0), 4u);
    EXPECT_TRUE(s->section_def.master_pages.empty());
}

TEST(MemoExpansion, FilledFieldIsLeftAlone) {
    Records r = memo_field_paragraph(0, 1, 0);
    r.add_all(memo_list(1, 1, fixture::text_paragraph(1, "memo")));
    const auto stream = r.stream();
    auto records = read_records(stream);
    ASSERT_TRUE(records);
    model::Section s;
    s.paragraphs.push_back(*parse_paragraph(std::span<const HwpRecord>(*records).first(4)));
    auto* f = s.paragraphs[0].controls[0].field();
    f->memo_paragraphs.push_back(model::HwpParagraph::new_empty());
    f->memo_paragraphs[0].text = "already";
    ASSERT_TRUE(expand_memo_references(s, *records));
    ASSERT_EQ(f->memo_paragraphs.size(), 1u);
    EXPECT_EQ(f->memo_paragraphs[0].text, "already");
}

TEST(MemoExpansion, BudgetExhaustedFailsTheSection) {
    // One memo of about 4 MiB estimate, referred to by 70 fields.
    Records memo = fixture::text_paragraph(1, "big");
    memo.add(0x3F0, 2, std::vector<uint8_t>(1 << 20, 0));
    Records r;
    for (int i = 0; i < 70; ++i) r.add_all(memo_field_paragraph(0, 1, 0));
    r.add_all(memo_list(1, 1, memo));
    const auto bytes = r.stream();
    auto s = parse_section(bytes);
    ASSERT_FALSE(s);
    EXPECT_EQ(model::to_string(s.error()),
              "BodyText 파싱 오류: 메모 참조 확장이 문서 열기 메모리 한도를 초과했습니다");

    // Loading goes on with an empty section that keeps its stream.
    testing::internal::CaptureStderr();
    model::Section kept = load_section(bytes, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("메모 참조 확장"), std::string::npos);
    EXPECT_TRUE(kept.paragraphs.empty());
    ASSERT_TRUE(kept.raw_stream);
    EXPECT_EQ(*kept.raw_stream, bytes);

    // Within the budget every field gets its copy.
    Records fewer;
    for (int i = 0; i < 60; ++i) fewer.add_all(memo_field_paragraph(0, 1, 0));
    fewer.add_all(memo_list(1, 1, memo));
    auto ok = parse_section(fewer.stream());
    ASSERT_TRUE(ok);
    EXPECT_EQ(field_of(ok->paragraphs.at(59)).memo_paragraphs.size(), 1u);
}

// The deepest paragraph level of a list (1 for flat paragraphs).
int depth_of(const std::vector<model::HwpParagraph>& list) {
    int deepest = 0;
    for (const auto& p : list) {
        int inner = 0;
        for (const auto& c : p.controls) {
            std::vector<const std::vector<model::HwpParagraph>*> lists;
            if (const auto* f = c.field()) lists.push_back(&f->memo_paragraphs);
            if (const auto* t = c.table())
                for (const auto& cell : t->cells) lists.push_back(&cell.paragraphs);
            for (const auto* l : lists) inner = std::max(inner, depth_of(*l));
        }
        deepest = std::max(deepest, 1 + inner);
    }
    return deepest;
}

TEST(MemoExpansion, ChainOfMemosStaysWithinTheNestingLimit) {
    // Memo k holds a field that refers to memo k + 1, seventy memos long.
    Records r = memo_field_paragraph(0, 1, 0);
    for (uint32_t k = 1; k <= 70; ++k) r.add_all(memo_list(k, 1, memo_field_paragraph(1, k + 1, 0)));
    auto s = read(r);
    EXPECT_EQ(depth_of(s.paragraphs), kMaxParagraphNesting);
    size_t visited = 0;
    model::for_each_paragraph_deep(std::as_const(s.paragraphs), [&](const model::HwpParagraph&) { ++visited; });
    EXPECT_EQ(visited, size_t(kMaxParagraphNesting));
}

// A paragraph at `level` holding tables nested `depth` levels, the innermost
// holding a memo field that refers to memo `memo`.
Records nested_memo_holder(int depth, uint16_t level, uint32_t memo) {
    if (depth <= 1) return memo_field_paragraph(level, memo, 0);
    Records r = fixture::paragraph(level, Bytes().ctrl(11, "tbl ").u16(13));
    r.add(tags::CTRL_HEADER, level + 1, fixture::ctrl_header("tbl "));
    r.add(tags::TABLE, level + 2, fixture::table_record(1, 1));
    r.add(tags::LIST_HEADER, level + 2, fixture::cell_header(0, 0));
    return r.add_all(nested_memo_holder(depth - 1, level + 2, memo));
}

TEST(MemoExpansion, DeepMemoIsNotAttachedDeepDown) {
    // Memo 2's content spans 60 levels (tables in cells).
    Records deep_content = nested_memo_holder(60, 1, 99);
    Records r = memo_field_paragraph(0, 2, 0);
    r.add_all(nested_memo_holder(10, 0, 2));
    r.add_all(memo_list(2, 1, deep_content));
    auto s = read(r);
    ASSERT_EQ(s.paragraphs.size(), 2u);
    // Attached at the top: 1 + 60 levels.
    EXPECT_EQ(field_of(s.paragraphs[0]).memo_paragraphs.size(), 1u);
    EXPECT_EQ(depth_of(s.paragraphs), 61);
    // Ten levels down it would pass the limit, so the field stays empty.
    const model::HwpParagraph* p = &s.paragraphs[1];
    for (int i = 1; i < 10; ++i) p = &p->controls.vec().at(0).table()->cells.at(0).paragraphs.at(0);
    EXPECT_TRUE(field_of(*p).memo_paragraphs.empty());
}

}  // namespace
}  // namespace drel::parser
