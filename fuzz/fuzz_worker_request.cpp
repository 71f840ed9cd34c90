// The worker's request on arbitrary bytes: the request file (the bytes up to
// the first NUL, which no request holds) parsed, validated against the
// input (the bytes after it, or the same bytes when there is no NUL), the
// output name derived from its title, and a progress and an error message
// written: every line must be a compact JSON object with its keys ascending
// that echoes the request.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "worker/main/message_stream.h"
#include "worker/main/request.h"

using namespace mirn::worker;

static void check(bool ok) {
    if (!ok) std::abort();
}

static bool is_code(std::string_view code) {
    for (std::string_view known : {"INVALID_REQUEST", "INPUT_LIMIT", "SOURCE_HASH_MISMATCH", "UNSUPPORTED_DIRECTION"})
        if (code == known) return true;
    return false;
}

static void check_name(const Request& r) {
    const std::string name = derive_output_name(r.title, r.targetFormat);
    check(drel::base::is_valid_utf8(name));
    const std::string ext = "." + r.targetFormat;
    check(name.size() > ext.size() && name.ends_with(ext));
    const std::string_view stem(name.data(), name.size() - ext.size());
    check(drel::base::char_count(stem) <= 160);
    check(stem.front() != '.' && stem.back() != '.');
    for (char c : stem) check(std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos &&
                              static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

// Writes the messages to memory and checks each line against the parser.
static void check_lines(const Request& r, std::string_view code) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* mem = open_memstream(&buf, &len);
    check(mem != nullptr);
    {
        MessageStream stream(r, mem);
        check(emit_progress(stream, "read").has_value());
        check(write_error_message(stream, code).has_value());
        check(stream.sequence() == 2);
    }
    std::fclose(mem);
    const std::string text(buf, len);
    std::free(buf);
    size_t at = 0;
    for (uint64_t sequence = 0; sequence < 2; ++sequence) {
        const size_t nl = text.find('\n', at);
        check(nl != std::string::npos);
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        const auto j = nlohmann::json::parse(line, nullptr, false);
        check(j.is_object());
        // Keys ascending, no whitespace: the parser's own compact form.
        check(j.dump() == line);
        check(j["operationId"] == r.operationId && j["sourceHash"] == r.sourceHash);
        check(j["sequence"] == sequence && j["version"] == 1);
    }
    check(at == text.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const auto request_bytes = nul == std::string_view::npos ? bytes : bytes.first(nul);
    const auto input = nul == std::string_view::npos ? bytes : bytes.subspan(nul + 1);

    const auto request = parse_request(request_bytes);
    if (!request) {
        check(request.error() == "INVALID_REQUEST");
        return 0;
    }
    const Request& r = *request;
    for (const std::string* s : {&r.operationId, &r.sourceProduct, &r.sourceMode, &r.sourceKind, &r.targetFormat,
                                 &r.sourceHash, &r.title})
        check(drel::base::is_valid_utf8(*s));
    const auto valid = validate_request(r, input);
    check(valid || is_code(valid.error()));
    if (!r.targetFormat.empty() && r.targetFormat.find('\0') == std::string::npos) check_name(r);
    check_lines(r, valid ? std::string_view("CONVERSION_UNAVAILABLE") : std::string_view(valid.error()));
    return 0;
}
