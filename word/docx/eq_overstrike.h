#pragma once
// The arguments of an EQ field with the overstrike switch, as enclosed
// characters are stored: eq \o\ac(○,字). The caller decides what the
// arguments mean.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tressel::docx {

enum class EqAlignment { Left, Centre, Right };

inline constexpr size_t kMaxEqOverstrikeArguments = 16;

struct EqOverstrikeField {
    std::vector<std::string> arguments;  // at most 16, each as plain text
    EqAlignment alignment = EqAlignment::Centre;
    friend bool operator==(const EqOverstrikeField&, const EqOverstrikeField&) = default;
};

// "eq" (any case), then "\o", then alignment switches "\al", "\ac", "\ar"
// (the last counts), then the parenthesised argument list split at commas
// and semicolons outside nested parentheses; text after the closing
// parenthesis is ignored. None when the instruction has another form.
std::optional<EqOverstrikeField> parse_eq_overstrike_field(std::string_view instr);
// An argument as plain text: parentheses dropped, escaped characters kept,
// switches (with their letters, spaces and numbers) dropped.
std::string eq_argument_plain_text(std::string_view arg);

}  // namespace tressel::docx
