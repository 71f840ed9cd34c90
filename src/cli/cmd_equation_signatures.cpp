// equation-signatures: structure signatures of equation scripts, for programs
// that compare equations by structure rather than by script text.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "base/utf.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/equation_signatures.h"
#include "renderer/equation/semantic.h"

namespace drel::cli {

namespace {

// Reads the one JSON array of strings the command accepts. It never recurses:
// a nested array or object is refused at its first bracket (an array of
// strings never nests), so a deeply nested input fails at once.
class ScriptListReader {
public:
    explicit ScriptListReader(std::string_view in) : in_(in) {}

    std::expected<std::vector<std::string>, std::string> read() {
        std::vector<std::string> scripts;
        skip_space();
        if (!take('[')) return fail("input is not a JSON array");
        skip_space();
        if (!take(']')) {
            while (true) {
                skip_space();
                if (pos_ >= in_.size()) return fail("unexpected end of input");
                if (in_[pos_] != '"') return fail("array element is not a string");
                ++pos_;
                std::string s;
                if (auto e = read_string(s); !e.empty()) return fail(e);
                scripts.push_back(std::move(s));
                skip_space();
                if (take(',')) continue;
                if (take(']')) break;
                return fail(pos_ >= in_.size() ? "unexpected end of input" : "expected ',' or ']'");
            }
        }
        skip_space();
        if (pos_ != in_.size()) return fail("unexpected characters after the array");
        return scripts;
    }

private:
    std::string_view in_;
    size_t pos_ = 0;

    std::unexpected<std::string> fail(std::string_view what) const {
        return std::unexpected(fmt::format("{} at byte {}", what, pos_));
    }
    void skip_space() {
        while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\n' || in_[pos_] == '\r'))
            ++pos_;
    }
    bool take(char c) {
        if (pos_ < in_.size() && in_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    int hex4() {
        if (in_.size() - pos_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = in_[pos_ + i];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else return -1;
        }
        pos_ += 4;
        return v;
    }
    // The string after its opening quote; an empty result means success.
    std::string read_string(std::string& out) {
        const size_t start = pos_;
        while (true) {
            const size_t run = pos_;
            while (pos_ < in_.size() && in_[pos_] != '"' && in_[pos_] != '\\' &&
                   static_cast<unsigned char>(in_[pos_]) >= 0x20)
                ++pos_;
            out.append(in_.substr(run, pos_ - run));
            if (pos_ >= in_.size()) return "unterminated string";
            const char c = in_[pos_++];
            if (c == '"') break;
            if (c != '\\') return "control character in string";
            if (pos_ >= in_.size()) return "unterminated string";
            switch (in_[pos_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    int cp = hex4();
                    if (cp < 0) return "invalid \\u escape";
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (!take('\\') || !take('u')) return "lone surrogate in \\u escape";
                        const int low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) return "lone surrogate in \\u escape";
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return "lone surrogate in \\u escape";
                    }
                    base::append_utf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default: return "invalid escape in string";
            }
        }
        if (!base::is_valid_utf8(out)) {
            pos_ = start;
            return "invalid UTF-8 in string";
        }
        return {};
    }
};

// A signature as a JSON string literal. A signature is compact JSON whose
// own strings are already escaped, so quotes and backslashes are the only
// bytes to escape again: one pass, written in place.
void append_signature_literal(std::string& out, std::string_view sig) {
    const size_t at = out.size();
    out.resize_and_overwrite(at + 2 * sig.size() + 2, [&](char* buf, size_t) {
        char* p = buf + at;
        *p++ = '"';
        for (const char c : sig) {
            if (c == '"' || c == '\\') *p++ = '\\';
            *p++ = c;
        }
        *p++ = '"';
        return static_cast<size_t>(p - buf);
    });
}

}  // namespace

std::expected<std::string, std::string> equation_signatures_json(std::string_view input) {
    if (input.size() > kEquationInputLimit) return std::unexpected(std::string("Equation comparison input limit"));
    auto scripts = ScriptListReader(input).read();
    if (!scripts) return std::unexpected(std::move(scripts.error()));
    std::string out;
    // Signatures run up to about ten times the length of their scripts: room
    // reserved up front spares the copies of a growing text (pages never
    // written are never touched).
    out.reserve(std::min<size_t>(input.size(), kEquationInputLimit) * 10 + 2);
    out += '[';
    std::string sig;  // one buffer for every signature
    for (size_t i = 0; i < scripts->size(); ++i) {
        if (i > 0) out += ',';
        sig.clear();
        if (equation::append_equation_signature(sig, (*scripts)[i])) append_signature_literal(out, sig);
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
