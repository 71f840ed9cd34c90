/*
 * Turns the outcome of an export into JSON messages, one per line, on an output stream, and
 * derives the name and media type under which the result is offered. The emitting functions each
 * fill a Payload with finished JSON values and hand it to write_message, which adds the common
 * members, orders the keys and passes the text to write_line. The stream's sequence number is
 * shared by all message kinds, so their order of writing is their numbering. A failed write comes
 * back as an error to the caller and leaves that number as it was.
 */
#include "worker/main/message_stream.h"

#include <stdio.h>
#include <stdio_ext.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include <unicode/uchar.h>

#include "base/base64.h"
#include "base/json_text.h"
#include "base/utf.h"

namespace mirn::worker {

Payload& Payload::string(std::string_view key, std::string_view value) {
    std::string json;
    drel::base::append_json_string(json, value);
    return raw(key, std::move(json));
}

Payload& Payload::number(std::string_view key, uint64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return raw(key, std::string(buf, end));
}

// The value must already be valid JSON, since it goes into the line unescaped. A key given twice
// keeps one member holding the later value, so no object carries a duplicate key.
Payload& Payload::raw(std::string_view key, std::string json) {
    for (auto& m : members) {
        if (m.key == key) {
            m.json = std::move(json);
            return *this;
        }
    }
    members.push_back({std::string(key), std::move(json)});
    return *this;
}

// The lock is held over write and flush, which is what allows the unlocked calls and keeps lines
// of other threads from mixing in.
std::expected<void, std::string> write_line(std::FILE* out, std::string_view line) {
    flockfile(out);
    bool ok = fwrite_unlocked(line.data(), 1, line.size(), out) == line.size();
    // The flush comes first in the condition so that it runs even after a short write; a closed
    // pipe often shows only here, as the write may merely fill the buffer.
    ok = fflush_unlocked(out) == 0 && ok;
    if (!ok) {
        // Discards what is still buffered, so that the rest of a failed line does not go out with
        // a later write or at exit.
        __fpurge(out);
        clearerr_unlocked(out);
    }
    funlockfile(out);
    if (!ok) return std::unexpected(std::string("OUTPUT_CLOSED"));
    return {};
}

std::expected<void, std::string> MessageStream::write_message(Payload payload) {
    // Set last, so these four replace members of the same name that the caller put in.
    payload.number("version", 1)
        .string("operationId", request_.operationId)
        .string("sourceHash", request_.sourceHash)
        .number("sequence", sequence_);
    auto& members = payload.members;
    std::ranges::sort(members, {}, &Payload::Member::key);

    // Three for the braces and the newline; per member four for the key's quotes, the colon and a
    // comma. It is only a reservation: a key that needs escaping makes the line grow.
    size_t size = 3;
    for (const auto& m : members) size += m.key.size() + m.json.size() + 4;
    std::string line;
    line.reserve(size);
    line += '{';
    for (const auto& m : members) {
        if (line.size() > 1) line += ',';
        drel::base::append_json_string(line, m.key);
        line += ':';
        line += m.json;
    }
    line += "}\n";

    if (auto written = write_line(out_, line); !written) return written;
    ++sequence_;
    return {};
}

std::expected<void, std::string> emit_progress(MessageStream& stream, std::string_view stage) {
    Payload p;
    p.string("type", "progress").string("stage", stage).string("message", stage);
    return stream.write_message(std::move(p));
}

std::expected<void, std::string> write_error_message(MessageStream& stream, std::string_view code) {
    Payload p;
    p.string("type", "error").string("code", drel::base::utf8_lossy(code)).string("message", kErrorMessageText);
    return stream.write_message(std::move(p));
}

std::expected<void, std::string> write_report_message(MessageStream& stream, std::string_view plan_hash,
                                                      const ExportReport& report) {
    // Serialized before the payload is built, so a report that cannot be written sends nothing and
    // uses up no sequence number.
    auto json = report_json_sorted(report);
    if (!json) return std::unexpected(std::move(json.error()));
    Payload p;
    p.string("type", "report").string("planHash", plan_hash).raw("report", std::move(*json));
    return stream.write_message(std::move(p));
}

std::expected<void, std::string> write_artifact_chunks(MessageStream& stream, std::span<const uint8_t> output) {
    // The index counts chunks from 0, apart from the message sequence. Empty output sends no
    // chunk, in keeping with the count of 0 in describe_output.
    for (size_t index = 0, at = 0; at < output.size(); ++index, at += kChunkSize) {
        const auto chunk = output.subspan(at, std::min(kChunkSize, output.size() - at));
        std::string data;
        // Base64 makes 4 characters of every 3 bytes begun, plus the two quotes: 4 bytes give 2 *
        // 4 + 2 = 10. Its alphabet needs no JSON escaping, hence raw().
        data.reserve((chunk.size() + 2) / 3 * 4 + 2);
        data += '"';
        drel::base::append_base64(data, chunk);
        data += '"';
        Payload p;
        p.string("type", "artifact_chunk").number("index", index).raw("data", std::move(data));
        if (auto written = stream.write_message(std::move(p)); !written) return written;
    }
    return {};
}

DoneMessage describe_output(const Request& request, std::string_view plan_hash, std::span<const uint8_t> output,
                            std::string_view engine_manifest_hash) {
    DoneMessage done;
    done.planHash = plan_hash;
    done.targetFormat = request.targetFormat;
    done.outputName = derive_output_name(request.title, request.targetFormat);
    done.mediaType = media_type_of(request.targetFormat);
    done.byteLength = output.size();
    done.sha256 = sha256_hex(output);
    // Rounds up, to match the loop in write_artifact_chunks: one byte more than kChunkSize makes 2
    // chunks.
    done.chunks = (uint64_t{output.size()} + kChunkSize - 1) / kChunkSize;
    done.engineManifestHash = engine_manifest_hash;
    return done;
}

std::expected<void, std::string> write_done_message(MessageStream& stream, const DoneMessage& done) {
    Payload p;
    p.string("type", "done")
        .string("planHash", done.planHash)
        .string("targetFormat", done.targetFormat)
        .string("outputName", done.outputName)
        .string("mediaType", done.mediaType)
        .number("byteLength", done.byteLength)
        .string("sha256", done.sha256)
        .number("chunks", done.chunks)
        .string("engineManifestHash", done.engineManifestHash);
    return stream.write_message(std::move(p));
}

namespace {

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

// Control characters (C0, DEL and C1) and those Windows forbids in file names, both path
// separators among them.
bool dropped_from_name(char32_t c) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
    return std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
}

template <class Pred>
void trim_front(std::u32string& s, Pred pred) {
    s.erase(s.begin(), std::ranges::find_if_not(s, pred));
}
template <class Pred>
void trim_back(std::u32string& s, Pred pred) {
    while (!s.empty() && pred(s.back())) s.pop_back();
}
bool is_full_stop(char32_t c) { return c == U'.'; }

}  // namespace

std::string derive_output_name(std::string_view title, std::string_view target_format) {
    constexpr size_t kMaxCharacters = 160;
    std::u32string text;
    // decode_utf8 advances i. The limit counts kept characters only, before trimming, so dropped
    // ones use none of it.
    for (size_t i = 0; i < title.size() && text.size() < kMaxCharacters;) {
        const char32_t c = drel::base::decode_utf8(title, i);
        if (!dropped_from_name(c)) text.push_back(c);
    }
    auto trim = [](std::u32string& s) {
        trim_front(s, is_white_space);
        trim_back(s, is_white_space);
        trim_front(s, is_full_stop);
        trim_back(s, is_full_stop);
    };
    // Needed before the test for a leading stop, so that "  .docx" is recognized like ".docx".
    trim_front(text, is_white_space);
    // A title that is only an extension (".docx") loses the extension's full
    // stop to the trim; what is left ("docx") still names no document.
    const bool led_by_stop = !text.empty() && text.front() == U'.';
    trim(text);
    auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; };
    for (std::u32string_view ext : {U".docx", U".hwpx", U".hwp", U".mirnh", U".mirnw"}) {
        if (text.size() >= ext.size() &&
            std::ranges::equal(std::u32string_view(text).substr(text.size() - ext.size()), ext, {}, lower)) {
            // At most one extension goes: "a.hwp.docx" becomes "a.hwp". The comparison ignores
            // ASCII case on the title's side; the listed extensions are lower case already.
            text.resize(text.size() - ext.size());
            break;
        }
        if (led_by_stop && std::ranges::equal(text, ext.substr(1), {}, lower)) {
            text.clear();
            break;
        }
    }
    // Removing the extension can bare new space or stops: "Plan .docx" leaves "Plan ", which
    // becomes "Plan".
    trim(text);

    std::string name;
    if (text.empty()) {
        name = "document";
    } else {
        for (char32_t c : text) drel::base::append_utf8(name, c);
    }
    name += '.';
    name += target_format;
    return name;
}

// Every format other than "docx" gets the HWP package type.
std::string_view media_type_of(std::string_view target_format) {
    return target_format == "docx" ? "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                                   : "application/hwp+zip";
}

}  // namespace mirn::worker
