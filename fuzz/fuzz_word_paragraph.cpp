// Word paragraph edits on arbitrary operation sequences: paragraphs start
// valid, and after every step the run and object invariants hold, the stamp
// rises exactly when the edit changed something, and a refused edit leaves
// the stamp and the paragraph's JSON form byte for byte as they were.
#include <cstdlib>
#include <string>
#include <string_view>

#include "word/doc/json.h"
#include "word/doc/paragraph.h"
#include "word/doc/serialize.h"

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
    // The result lies in 0 to size + 2. For 5 bytes of text, 5 is the end and 6 and 7 are out of
    // range. The added 3 also keeps the divisor above zero for an empty paragraph. An offset may
    // fall inside a multi-byte character.
    uint64_t offset(const Paragraph& p) {
        // Mostly in range, sometimes past the end.
        uint64_t v = u8() | (uint64_t(u8()) << 8);
        return v % (p.text.size() + 3);
    }
};

// Joins zero to five pieces, each a whole UTF-8 character of one to four bytes, so the text is
// valid while offsets into it can still split a character.
std::string random_text(Input& in) {
    static constexpr std::string_view kPieces[] = {"a", "Z", "\xC3\xA9", "\xE2\x82\xAC", "\xEA\xB0\x80",
                                                   "\xF0\x9F\x98\x80", "\xEF\xBF\xBC", "\t"};
    std::string s;
    for (size_t n = in.u8() % 6; n > 0; --n) s += kPieces[in.u8() % std::size(kPieces)];
    return s;
}

// One byte drives all fields, and its bits overlap. Italic has three states: 0x02 sets it to
// false, 0x06 to true, and without bit 1 it stays unset. The size comes from the high four bits,
// which also choose link and style: 0x48 gives size 4 and a link.
CharProps random_props(Input& in) {
    CharProps c;
    uint8_t b = in.u8();
    if (b & 1) c.bold = true;
    if (b & 2) c.italic = (b & 4) != 0;
    if (b & 8) c.size = float(b >> 4);
    if (b & 0x40) c.link = "l";
    if (b & 0x80) c.style = "Hyperlink";
    return c;
}

size_t count_placeholders(std::string_view text) { return object_placeholder_offsets(text).size(); }

// The runs must cover the text without gap or overlap, so an empty paragraph has no runs at all.
void check_invariants(const Paragraph& p) {
    uint64_t at = 0;
    for (size_t i = 0; i < p.runs.size(); ++i) {
        check(p.runs[i].len > 0);
        // Neighbours with equal properties must have been merged into one run.
        check(i == 0 || !(p.runs[i].props == p.runs[i - 1].props));
        // Compares with the remaining length instead of adding first, so a huge len cannot wrap
        // around. The subtraction holds because earlier rounds kept at within the text.
        check(p.runs[i].len <= p.text.size() - at);
        at += p.runs[i].len;
        check(is_char_boundary(p.text, at));
    }
    check(at == p.text.size());
    check(count_placeholders(p.text) == p.objects.size());
    (void)paragraph_visible_text(p);
    for (uint64_t o : object_placeholder_offsets(p.text)) check(para_object_at(p, o) != nullptr);
}

std::string json_of(const Paragraph& p) { return to_json_text(serialize_paragraph(p)); }

// Runs one edit; `refused` edits must leave everything as it was.
template <class F>
void guarded(Paragraph& p, bool should_change, F&& edit) {
    // The stamp and the JSON must be taken before edit runs, because the edits change p itself.
    const uint64_t rev = p.rev;
    const std::string before = json_of(p);
    bool ok = edit();
    if (!ok) {
        check(p.rev == rev);
        check(json_of(p) == before);
        return;
    }
    // An accepted edit that should change nothing must keep the stamp. One that should change
    // something may raise it by any amount.
    check(should_change ? p.rev > rev : p.rev == rev);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    Paragraph p = paragraph_from_text(random_text(in), random_props(in));
    check_invariants(p);
    for (int steps = 0; steps < 200 && !in.done(); ++steps) {
        const uint8_t op = in.u8() % 8;
        // a may be greater than b. The range edits must then either refuse or raise the stamp,
        // since the two differ.
        const uint64_t a = in.offset(p), b = in.offset(p);
        switch (op) {
            case 0: {
                std::string s = random_text(in);
                CharProps props = random_props(in);
                // Text that is empty once placeholders are stripped counts as no change, so a
                // successful insert of it must keep the stamp.
                const bool changes = !strip_object_placeholders(s).empty();
                guarded(p, changes, [&] { return para_insert_text(p, a, s, props).has_value(); });
                break;
            }
            case 1: {
                CharProps props = random_props(in);
                guarded(p, true, [&] {
                    return para_insert_object(p, a, InlineObject{obj::BookmarkStart{"b"}}, props).has_value();
                });
                break;
            }
            case 2:
                guarded(p, a != b, [&] { return para_delete_range(p, a, b).has_value(); });
                break;
            case 3: {
                const uint8_t how = in.u8();
                // An accepted non-empty range must raise the stamp even when the callback alters
                // nothing, as with how = 0. Resetting or toggling can make neighbouring runs
                // equal, which then have to merge.
                guarded(p, a != b, [&] {
                    return para_format_range(p, a, b, [how](CharProps& c) {
                               if (how & 1) c.bold = !c.bold.value_or(false);
                               if (how & 2) c.size = float(how >> 2);
                               if (how & 0x80) c = CharProps{};
                           })
                        .has_value();
                });
                break;
            }
            case 4: {
                const uint64_t rev = p.rev;
                const std::string before = json_of(p);
                auto tail = para_split_off(p, a);
                if (!tail) {
                    check(p.rev == rev && json_of(p) == before);
                    break;
                }
                // Both halves need new stamps, the tail's first: from 5, a tail at 6 and p at 7
                // would pass.
                check(tail->rev > rev && p.rev > tail->rev);
                check_invariants(*tail);
                check_invariants(p);
                if (in.u8() & 1) {
                    const uint64_t r2 = p.rev;
                    para_append(p, std::move(*tail));
                    check(p.rev > r2);
                } else {
                    // Dropping the head can leave p with a lower stamp than before this
                    // assignment. That is fine here, because stamps are compared only within one
                    // step.
                    p = std::move(*tail);
                }
                break;
            }
            case 5: {
                Paragraph other = paragraph_from_text(random_text(in), random_props(in));
                // The result is unwrapped unconditionally, so inserting at offset 0 has to succeed
                // even in an empty paragraph.
                if (in.u8() & 1) para_insert_object(other, 0, InlineObject{obj::FieldEnd{}}, {}).value();
                const uint64_t rev = p.rev;
                para_append(p, std::move(other));
                // Holds for an empty other paragraph as well: appending always raises the stamp.
                check(p.rev > rev);
                break;
            }
            case 6: {
                const uint64_t rev = p.rev;
                // The invariants held after the previous step, so there is nothing left to merge
                // and the stamp must stay.
                para_normalize_runs(p);
                check(p.rev == rev);
                break;
            }
            default: {
                Paragraph copy = p;
                check(copy.rev == p.rev);
                break;
            }
        }
        check_invariants(p);
    }
    return 0;
}
