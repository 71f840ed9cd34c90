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

// Reads the one JSON array of strings the command accepts, handing each
// decoded string to a callback (the view lasts until the next one). It never
// recurses: a nested array or object is refused at its first bracket (an
// array of strings never nests), so a deeply nested input fails at once.
class ScriptListReader {
public:
    explicit ScriptListReader(std::string_view in) : in_(in) {}

    template <typename OnScript>
    std::expected<void, std::string> read(OnScript&& on_script) {
        std::string s;  // one buffer for every decoded string
        skip_space();
        if (!take('[')) return fail("input is not a JSON array");
        skip_space();
        if (!take(']')) {
            while (true) {
                skip_space();
                if (pos_ >= in_.size()) return fail("unexpected end of input");
                if (in_[pos_] != '"') return fail("array element is not a string");
                ++pos_;
                s.clear();
                if (auto e = read_string(s); !e.empty()) return fail(e);
                on_script(std::string_view(s));
                skip_space();
                if (take(',')) continue;
                if (take(']')) break;
                return fail(pos_ >= in_.size() ? "unexpected end of input" : "expected ',' or ']'");
            }
        }
        skip_space();
        if (pos_ != in_.size()) return fail("unexpected characters after the array");
        return {};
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

std::expected<void, std::string> write_equation_signatures(std::string_view input,
                                                           const std::function<bool(std::string_view)>& sink) {
    if (input.size() > kEquationInputLimit) return std::unexpected(std::string("Equation comparison input limit"));
    // A first pass only checks the input, so that a malformed one gives its
    // error before any output; the second converts. No script list is kept.
    if (auto checked = ScriptListReader(input).read([](std::string_view) {}); !checked)
        return std::unexpected(std::move(checked.error()));
    // Signatures run up to about ten times the length of their scripts; they
    // pass through one buffer of reused memory instead of a whole output text.
    constexpr size_t kPiece = 64 * 1024;
    std::string out;
    out.reserve(kPiece * 2);
    out += '[';
    std::string sig;  // one buffer for every signature
    bool first = true, sink_ok = true;
    auto converted = ScriptListReader(input).read([&](std::string_view script) {
        if (!sink_ok) return;
        if (!first) out += ',';
        first = false;
        sig.clear();
        if (equation::append_equation_signature(sig, script)) append_signature_literal(out, sig);
        else out += "null";
        if (out.size() >= kPiece) {
            sink_ok = sink(out);
            out.clear();
        }
    });
    if (!converted) return std::unexpected(std::move(converted.error()));
    out += ']';
    if (!sink_ok || !sink(out)) return std::unexpected(std::string("write"));
    return {};
}

std::expected<std::string, std::string> equation_signatures_json(std::string_view input) {
    std::string whole;
    auto done = write_equation_signatures(input, [&](std::string_view piece) {
        whole.append(piece);
        return true;
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return whole;
}

int cmd_equation_signatures() {
    // Read straight into the input text, up to one byte past the limit (which
    // the conversion then refuses); pages never written are never touched.
    std::string input;
    bool read_failed = false;
    input.resize_and_overwrite(kEquationInputLimit + 1, [&](char* buf, size_t cap) {
        size_t have = 0;
        while (have < cap) {
            const size_t got = std::fread(buf + have, 1, std::min<size_t>(cap - have, 1 << 16), stdin);
            have += got;
            if (got == 0) {
                read_failed = std::ferror(stdin) != 0;
                break;
            }
        }
        return have;
    });
    if (read_failed) {
        errln("Equation comparison failed: {}", std::strerror(errno));
        return 1;
    }
    int write_errno = 0;
    auto result = write_equation_signatures(input, [&](std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size()) return true;
        write_errno = errno != 0 ? errno : EIO;
        return false;
    });
    if (result && std::fflush(stdout) != 0) write_errno = errno != 0 ? errno : EIO;
    if (write_errno != 0) {
        errln("Equation comparison failed: {}", std::strerror(write_errno));
        return 1;
    }
    if (!result) {
        errln("Equation comparison failed: {}", result.error());
        return 1;
    }
    return 0;
}

}  // namespace drel::cli
