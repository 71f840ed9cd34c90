// Word list labels on arbitrary numbering containers and paragraph
// sequences: labels exist exactly when the instance, its abstract definition
// and the level resolve and the format is not none, and each is the level text with its placeholders replaced by
// valid, bounded numbers.
#include <cstdlib>
#include <string>

#include "base/utf.h"
#include "word/doc/list_counter.h"
#include "word/doc/list_format.h"

using namespace tressel::doc;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint32_t u32() {
        // Small values mostly, the top of the range sometimes.
        const uint8_t b = u8();
        return b >= 0xF0 ? 0xFFFFFFFFu - (b & 0x0F) : b % 24;
    }
};

ListLevel level(Input& in) {
    static const char* const kTexts[] = {"%1.", "%1.%2.", "(%3)", "%%1", "%", "%0%9", "x", "%a%1%", ""};
    ListLevel l;
    l.text = kTexts[in.u8() % std::size(kTexts)];
    l.fmt = static_cast<NumFmt>(in.u8() % enum_count<NumFmt>());
    l.start = in.u32();
    l.restart = in.u8() % 4 != 0;
    if (const uint8_t r = in.u8(); r < 10) l.restart_level = r;
    l.is_legal = in.u8() % 5 == 0;
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    WordNumbering n;
    for (int a = 0, count = in.u8() % 5; a < count; ++a) {
        AbstractNum abs{in.u32() % 6};
        for (int l = 0, levels = in.u8() % 11; l < levels; ++l) abs.levels.push_back(level(in));
        n.abstract_nums.push_back(std::move(abs));
    }
    for (int i = 0, count = in.u8() % 6; i < count; ++i) {
        NumInstance inst{in.u32() % 8, in.u32() % 6};
        if (in.u8() % 2) inst.start_overrides.push_back(StartOverride{static_cast<uint8_t>(in.u8() % 12), in.u32()});
        if (in.u8() % 3 == 0) inst.level_overrides.push_back(LevelOverride{static_cast<uint8_t>(in.u8() % 12), level(in)});
        n.nums.push_back(std::move(inst));
    }
    ListCounterState state;
    while (!in.done()) {
        const uint32_t num = in.u8() % 9;
        const uint8_t lvl = in.u8();
        const auto label = next_list_label(state, n, num, lvl);
        const ListLevel* def = numbering_level(n, num, lvl > 8 ? 8 : lvl);
        // Unlike the level lookup, a label also needs the abstract definition
        // when the level comes from an instance override.
        const NumberingIndex index(n);
        const NumInstance* inst = index.find_num(num);
        const bool has_abstract = inst && index.find_abstract(inst->abstract_id);
        check(label.has_value() == (has_abstract && def && def->fmt != NumFmt::None));
        if (!label) continue;
        check(label->level == *def);
        check(drel::base::is_valid_utf8(label->text));
        check(label->text.size() <= def->text.size() * 200);
        if (def->fmt == NumFmt::Bullet) check(label->text == def->text);
    }
    if (size > 0) (void)add_list_definition(n, std::nullopt, {default_list_level()});
    return 0;
}
