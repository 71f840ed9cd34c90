// Every enumeration member against its JSON string, from the list in data/.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/doc/enums.h"
#include "word/doc/json.h"
#include "word/doc/serialize.h"

using namespace tressel::doc;

namespace {

// Returns a map from enumeration name to its strings, in the order the file gives them. A line
// "Foo a b" becomes lists["Foo"] = {"a", "b"}, and check() later compares the string at index i
// with the member whose code is i, so the order of the words on a line matters. A file that can't
// be opened gives an empty map, not an error.
std::map<std::string, std::vector<std::string>> load_lists() {
    std::map<std::string, std::vector<std::string>> lists;
    std::ifstream in(TRESSEL_TEST_DATA "/enum_names.txt");
    std::string line;
    while (std::getline(in, line)) {
        // The '#' has to be the first character of the line; after a leading space it would be
        // read as a name.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, w;
        // The first word is the key. A name with no words after it makes no entry, because
        // lists[name] is touched only inside the inner loop, and a name repeated on a later line
        // appends to its earlier list.
        words >> name;
        while (words >> w) lists[name].push_back(w);
    }
    return lists;
}

// The ASSERT macros return from this function alone, so one enumeration with a wrong list doesn't
// stop the checks of those after it.
template <class E>
void check(const std::map<std::string, std::vector<std::string>>& lists, const char* name,
           std::set<std::string>& seen) {
    // Recorded before the asserts, so an enumeration that fails on its size isn't reported a
    // second time as unchecked.
    seen.insert(name);
    auto it = lists.find(name);
    ASSERT_NE(it, lists.end()) << name;
    const auto& want = it->second;
    // Has to hold before the loop starts, since the loop runs to want.size() and casts each index
    // to E. A member added without its word in the list stops here.
    ASSERT_EQ(enum_count<E>(), want.size()) << name;
    // Holds views, not copies, so the text behind enum_name has to outlive the loop.
    std::set<std::string_view> distinct;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(enum_name(static_cast<E>(i)), want[i]) << name << " #" << i;
        distinct.insert(enum_name(static_cast<E>(i)));
    }
    // Catches a repeat that the list has too: strings a, b, b pass the loop above but leave 2
    // distinct out of 3.
    EXPECT_EQ(distinct.size(), want.size()) << name << ": two members share a string";
}

}  // namespace

TEST(WordEnumNames, EveryMemberHasItsString) {
    auto lists = load_lists();
    // Stops early when the data didn't load, instead of failing once per enumeration below.
    ASSERT_FALSE(lists.empty());
    std::set<std::string> seen;
// #E turns the type's name into text, so the first word of a list line must be spelled exactly
// like the C++ type.
#define CHECK_ENUM(E) check<E>(lists, #E, seen)
    CHECK_ENUM(NumFmt);
    CHECK_ENUM(ChartKind);
    CHECK_ENUM(SmartArtLayout);
    CHECK_ENUM(BorderStyle);
    CHECK_ENUM(ThemeColorSlot);
    CHECK_ENUM(Ligatures);
    CHECK_ENUM(PtabAlign);
    CHECK_ENUM(PtabRelativeTo);
    CHECK_ENUM(NoteKind);
    CHECK_ENUM(RubyAlign);
    CHECK_ENUM(WrapKind);
    CHECK_ENUM(RelativeFrom);
    CHECK_ENUM(AnchorAlign);
    CHECK_ENUM(WrapTextSide);
    CHECK_ENUM(ShapeKind);
    CHECK_ENUM(PathShape);
    CHECK_ENUM(InkTool);
    CHECK_ENUM(LineDashPreset);
    CHECK_ENUM(SdtLock);
    CHECK_ENUM(MathJc);
    CHECK_ENUM(FracType);
    CHECK_ENUM(ScriptKind);
    CHECK_ENUM(LimLoc);
    CHECK_ENUM(ColJc);
    CHECK_ENUM(MathSty);
    CHECK_ENUM(MathScr);
    CHECK_ENUM(SectionStart);
    CHECK_ENUM(SectionVAlign);
    CHECK_ENUM(DocGridType);
    CHECK_ENUM(LineNumberRestart);
    CHECK_ENUM(NotePosition);
    CHECK_ENUM(NoteNumRestart);
    CHECK_ENUM(StoryKind);
    CHECK_ENUM(TextBodyVert);
    CHECK_ENUM(TextBodyAnchor);
    CHECK_ENUM(LineCompound);
    CHECK_ENUM(LineCap);
    CHECK_ENUM(PresetDash);
    CHECK_ENUM(TextAlign);
    CHECK_ENUM(LegendPosition);
    CHECK_ENUM(SmartArtColors);
    CHECK_ENUM(GraphicKind);
    CHECK_ENUM(ColorTransformKind);
    CHECK_ENUM(TextDirection);
    CHECK_ENUM(CellVAlign);
    CHECK_ENUM(TabLeader);
    CHECK_ENUM(Justification);
    CHECK_ENUM(Highlight);
    CHECK_ENUM(UnderlineStyle);
    CHECK_ENUM(RunVertAlign);
    CHECK_ENUM(CombineBrackets);
    CHECK_ENUM(NumberForm);
    CHECK_ENUM(NumberSpacing);
    CHECK_ENUM(TabAlign);
    CHECK_ENUM(HeightRule);
    CHECK_ENUM(VMerge);
#undef CHECK_ENUM
    // The reverse check: a list line without a CHECK_ENUM above fails here. A new enumeration
    // therefore needs both.
    for (const auto& [name, list] : lists) EXPECT_TRUE(seen.count(name)) << name << " listed but not checked";
}

TEST(WordEnumNames, NumberFormatNamesReadBack) {
    for (size_t i = 0; i < enum_count<NumFmt>(); ++i) {
        auto f = static_cast<NumFmt>(i);
        EXPECT_EQ(parse_num_fmt(num_fmt_name(f)), f) << num_fmt_name(f);
    }
    // Parsing reports no error: a spelling it doesn't know gives Decimal.
    EXPECT_EQ(parse_num_fmt("DecimalZero"), NumFmt::Decimal);  // case matters
    EXPECT_EQ(parse_num_fmt("custom"), NumFmt::Decimal);
    EXPECT_EQ(parse_num_fmt(""), NumFmt::Decimal);
    EXPECT_EQ(parse_num_fmt("koreanDigital2"), NumFmt::KoreanDigital2);
}

// A model built from foreign data can hold any code of an enumeration's type:
// such a code has no name, and the JSON form writes it as its number, so two
// such codes still give two forms.
TEST(WordEnumNames, CodesPastTheTableHaveNoNameAndSerialiseAsTheirNumber) {
    EXPECT_TRUE(enum_known(Justification::Left));
    // Members run from 0, so the count itself is the first code past the table.
    EXPECT_FALSE(enum_known(static_cast<Justification>(enum_count<Justification>())));
    EXPECT_EQ(enum_name(static_cast<Justification>(183)), "");
    EXPECT_EQ(enum_name(static_cast<PresetDash>(255)), "");
    auto form = [](Justification j) {
        ParaProps p;
        p.align = j;
        std::string out;
        write_json(out, serialize_para_props(p));
        return out;
    };
    // The quotes belong to the search, so the name must stand as a whole JSON string.
    EXPECT_NE(form(Justification::Left).find("\"left\""), std::string::npos) << form(Justification::Left);
    // The colon ties the digits to a key's value and rules out a quoted "183".
    EXPECT_NE(form(static_cast<Justification>(183)).find(":183"), std::string::npos)
        << form(static_cast<Justification>(183));
    EXPECT_NE(form(static_cast<Justification>(183)), form(static_cast<Justification>(184)));
}
