// EQ field instructions with the overstrike switch on arbitrary bytes: an
// accepted field holds at most 16 arguments, none longer than the input, and
// parsing the same text again gives the same field.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "docx/eq_overstrike.h"

using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view instr(reinterpret_cast<const char*>(data), size);
    const auto field = parse_eq_overstrike_field(instr);
    if (field) {
        check(field->arguments.size() <= kMaxEqOverstrikeArguments);
        for (const auto& a : field->arguments) check(a.size() <= size);
        check(parse_eq_overstrike_field(instr) == field);
    }
    const std::string plain = eq_argument_plain_text(instr);
    check(plain.size() <= size);
    return 0;
}
