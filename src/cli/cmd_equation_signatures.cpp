// equation-signatures: structure signatures of equation scripts, for programs
// that compare equations by structure rather than by script text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/equation_signatures.h"
#include "renderer/equation/semantic.h"

namespace drel::cli {

namespace {

// Accepts exactly one array of strings; anything else stops the parse at once,
// so a deeply nested input costs no more than its first few brackets.
class ScriptListReader : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<std::string> scripts;
    std::string error;

    bool null() override { return not_a_string(); }
    bool boolean(bool) override { return not_a_string(); }
    bool number_integer(number_integer_t) override { return not_a_string(); }
    bool number_unsigned(number_unsigned_t) override { return not_a_string(); }
    bool number_float(number_float_t, const string_t&) override { return not_a_string(); }
    bool binary(binary_t&) override { return not_a_string(); }
    bool string(string_t& s) override {
        if (depth_ != 1) return not_a_string();
        scripts.push_back(std::move(s));
        return true;
    }
    bool start_object(std::size_t) override {
        if (!enter()) return false;
        return not_a_string();
    }
    bool key(string_t&) override { return not_a_string(); }
    bool end_object() override { return not_a_string(); }
    bool start_array(std::size_t) override {
        if (!enter()) return false;
        if (depth_ > 1) return not_a_string();
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        std::string_view what = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (auto close = what.find("] "); !what.empty() && what.front() == '[' && close != std::string_view::npos)
            what.remove_prefix(close + 2);
        error = std::string(what);
        return false;
    }

private:
    size_t depth_ = 0;

    bool enter() {
        if (++depth_ > kEquationJsonDepthLimit) {
            error = "JSON nesting deeper than 128 levels";
            return false;
        }
        return true;
    }
    bool not_a_string() {
        if (error.empty()) error = depth_ == 0 ? "input is not a JSON array" : "array element is not a string";
        return false;
    }
};

}  // namespace

std::expected<std::string, std::string> equation_signatures_json(std::string_view input) {
    if (input.size() > kEquationInputLimit) return std::unexpected(std::string("Equation comparison input limit"));
    ScriptListReader reader;
    const bool parsed = nlohmann::json::sax_parse(input, &reader, nlohmann::json::input_format_t::json, true, false);
    if (!parsed) return std::unexpected(reader.error.empty() ? std::string("malformed JSON") : reader.error);
    std::string out = "[";
    for (size_t i = 0; i < reader.scripts.size(); ++i) {
        if (i > 0) out += ',';
        if (auto sig = equation::parse_equation_script(reader.scripts[i])) base::append_json_string(out, *sig);
        else out += "null";
    }
    out += ']';
    return out;
}

int cmd_equation_signatures() {
    std::string input;
    std::vector<char> chunk(1 << 16);
    while (input.size() <= kEquationInputLimit) {
        const size_t want = std::min(chunk.size(), kEquationInputLimit + 1 - input.size());
        const size_t got = std::fread(chunk.data(), 1, want, stdin);
        input.append(chunk.data(), got);
        if (got < want) {
            if (std::ferror(stdin)) {
                errln("Equation comparison failed: {}", std::strerror(errno));
                return 1;
            }
            break;
        }
    }
    auto result = equation_signatures_json(input);
    if (!result) {
        errln("Equation comparison failed: {}", result.error());
        return 1;
    }
    if (std::fwrite(result->data(), 1, result->size(), stdout) != result->size() || std::fflush(stdout) != 0) {
        errln("Equation comparison failed: {}", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace drel::cli
