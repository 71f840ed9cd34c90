/*
 * Picks a reader from the first bytes of a file and builds the document from an HWP 5 compound
 * file. The FileHeader comes first because its flags decide whether the load goes on and how the
 * other streams are decoded; DocInfo follows, then the sections, both charged to one ReadBudget.
 * Damage that can be survived is noted in the document's read_losses, while other errors end the
 * load. Previews and extra streams need the container, so they are collected before it is moved
 * into the loader of the embedded items.
 */
#include "parser/hwp5.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "base/warnings.h"
#include "parser/auto_number.h"
#include "parser/bin_data_loader.h"
#include "parser/body_text.h"
#include "parser/doc_info.h"
#include "parser/format_stubs.h"
#include "parser/hwp3/hwp3.h"
#include "parser/hwpx/mod.h"
#include "parser/preview.h"

namespace drel::parser {
namespace {

using model::CfbError;
using model::ParseError;

// Serves two checks: at the start of a whole file it marks HWP 3, and at the start of the
// FileHeader stream it confirms HWP 5.
constexpr std::string_view kHwpSignature = "HWP Document File";

bool starts_with(std::span<const uint8_t> b, std::initializer_list<uint8_t> sig) {
    // The size test must come first, since the comparison reads as many bytes as the signature
    // has.
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}
bool starts_with_text(std::span<const uint8_t> b, std::string_view s) {
    return b.size() >= s.size() && std::memcmp(b.data(), s.data(), s.size()) == 0;
}

std::unexpected<ParseError> fail(CfbError e) { return std::unexpected(ParseError{std::move(e)}); }

// The FileHeader fields, or the error that ends the load (a bad header or a
// password-protected file).
std::expected<FileHeaderFields, ParseError> check_header(std::span<const uint8_t> stream) {
    auto fields = parse_file_header(stream);
    if (!fields) return std::unexpected(ParseError{fields.error()});
    // Stops here so that no later step has to deal with password-protected streams.
    if (fields->encrypted) return std::unexpected(ParseError{model::EncryptedDocument{}});
    return *fields;
}

// Parses DocInfo and fills the document's tables; takes the stream's size
// from the budget.
std::expected<void, ParseError> read_doc_info_into(model::HwpDocument& doc, std::vector<uint8_t> stream,
                                                   ReadBudget& budget) {
    // Taken before the stream is moved away. The subtraction is clamped because size_t would wrap:
    // a DocInfo larger than the budget leaves 0 for the sections.
    budget.remaining -= std::min(budget.remaining, stream.size());
    model::SharedBytes kept = model::make_shared_bytes(std::move(stream));
    auto parsed = parse_doc_info(kept);
    if (!parsed) return std::unexpected(ParseError{parsed.error()});
    doc.doc_info = std::move(parsed->doc_info);
    doc.doc_properties = std::move(parsed->doc_properties);
    // Must follow the assignment of doc_info above, which would otherwise overwrite the kept
    // stream.
    doc.doc_info.raw_stream = std::move(kept);
    return {};
}

model::FileHeader file_header_of(std::span<const uint8_t> raw, const FileHeaderFields& f) {
    model::FileHeader h;
    h.raw_data = model::Bytes(raw.begin(), raw.end());
    h.version = f.version;
    h.properties = f.properties;
    h.compressed = f.compressed;
    // check_header has already turned away files with this flag set.
    h.encrypted = false;
    return h;
}

// The document from either container; previews and kept streams come only
// from the strict reader's tree of storages.
std::expected<model::HwpDocument, ParseError> read_hwp5(CfbStreams cfb) {
    auto header_stream = cfb.read("/FileHeader");
    if (!header_stream) return fail(header_stream.error());
    auto fields = check_header(*header_stream);
    if (!fields) return std::unexpected(fields.error());

    model::HwpDocument doc;
    doc.header = file_header_of(*header_stream, *fields);
    ReadBudget budget;
    std::string doc_info_cut;
    auto doc_info = read_doc_info_stream(cfb, fields->compressed, budget.per_stream, &doc_info_cut);
    if (!doc_info) return fail(doc_info.error());
    // A non-empty text says why the stream was cut. The part that was read is still parsed, and
    // the loss is recorded beside it.
    if (!doc_info_cut.empty()) {
        base::warn(fmt::format("경고: DocInfo 스트림 손상: {}", doc_info_cut));
        doc.read_losses.push_back({std::nullopt, "/DocInfo", std::move(doc_info_cut)});
    }
    if (auto r = read_doc_info_into(doc, std::move(*doc_info), budget); !r) return std::unexpected(r.error());

    // Counts the streams really present, not the number DocInfo declares; the two are compared
    // below.
    const uint32_t count = count_section_streams(cfb);
    auto sections = parse_body_text_sections(cfb, count, fields->compressed, budget, &doc.read_losses);
    if (!sections) return std::unexpected(sections.error());
    doc.sections = std::move(*sections);
    // DocInfo counts the sections; a container holding fewer section
    // streams (a directory cut short or damaged) has lost the others.
    if (doc.doc_properties.raw_data && doc.doc_properties.section_count > count) {
        // With 5 sections declared and 3 streams found, losses are recorded for the 0-based
        // sections 3 and 4, and the load goes on.
        base::warn(fmt::format("경고: 구역 {}개 중 {}개의 스트림만 있음", doc.doc_properties.section_count, count));
        for (uint32_t i = count; i < doc.doc_properties.section_count; ++i)
            doc.read_losses.push_back({i, model::section_stream_name(i), "구역 스트림이 없음"});
    }
    // The tree is null for a container opened with the tolerant reader, which takes the other
    // branch.
    if (const platform::CompoundFile* tree = cfb.tree()) {
        doc.preview = read_preview(cfb);
        // Needs the item list from DocInfo to tell embedded items from streams nobody reads.
        doc.extra_streams = collect_extra_streams(*tree, count, doc.doc_info.bin_data_list);
        // A body stream kept as it is, not read as a section (one after a
        // gap in the numbering): its content is not in the document.
        for (const auto& kept : doc.extra_streams)
            if (kept.path.starts_with("/BodyText/"))
                doc.read_losses.push_back({std::nullopt, kept.path, "구역으로 읽지 못한 본문 스트림"});
    } else {
        // The tolerant reader knows entries by name only: a section stream
        // after a gap in the numbering is not read.
        for (const std::string& path : cfb.stream_paths()) {
            // When the path has no slash, rfind gives npos and adding 1 wraps to 0, so the whole
            // path is the name.
            const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
            // "Section" alone is 7 characters, and 17 leaves room for ten digits, so the number
            // built below cannot overflow 64 bits.
            if (!name.starts_with("Section") || name.size() == 7 || name.size() > 17) continue;
            uint64_t n = 0;
            bool digits = true;
            for (char c : name.substr(7)) {
                if (c < '0' || c > '9') digits = false;
                else n = n * 10 + uint64_t(c - '0');
            }
            // Numbers below count were read as sections. With count 3, "Section5" is reported and
            // "Section1" is passed over.
            if (!digits || n < count) continue;
            base::warn(fmt::format("경고: {} 스트림은 구역으로 읽지 못함 (lenient)", name));
            doc.read_losses.push_back({std::nullopt, std::string(name), "구역으로 읽지 못한 본문 스트림"});
        }
    }
    // Last: the container goes over to the items' resolver.
    doc.bin_data_contents =
        load_bin_data(std::make_unique<CfbStreams>(std::move(cfb)), doc.doc_info.bin_data_list, fields->compressed,
                      &doc.read_losses);
    // Runs last, on a document whose sections and DocInfo tables are already in place.
    assign_auto_numbers(doc);
    return doc;
}

}  // namespace

std::string_view library_version() { return "0.7.2"; }

std::expected<FileHeaderFields, model::HeaderError> parse_file_header(std::span<const uint8_t> stream) {
    // This check also covers the reads below, which end at byte 40.
    if (stream.size() < kFileHeaderMinSize)
        return std::unexpected(model::HeaderError{model::HeaderError::TooShort{stream.size()}});
    if (!starts_with_text(stream, kHwpSignature))
        return std::unexpected(model::HeaderError{model::HeaderError::InvalidSignature{}});
    FileHeaderFields f;
    f.version = model::HwpVersion::from_u32(base::ByteCursor::peek<uint32_t>(stream, 32));
    f.properties = base::ByteCursor::peek<uint32_t>(stream, 36);
    // Properties of 0x3 mean both compressed and encrypted; the raw value is kept as well.
    f.compressed = f.properties & 0x1;
    f.encrypted = f.properties & 0x2;
    return f;
}

std::expected<std::vector<model::Section>, ParseError> parse_body_text_sections(const StreamContainer& cfb,
                                                                              uint32_t count, bool compressed,
                                                                              ReadBudget& budget,
                                                                              std::vector<model::ReadLoss>* losses) {
    std::vector<model::Section> sections;
    // Only a hint, capped so that a huge count does not reserve memory before any stream has been
    // read.
    sections.reserve(std::min<uint32_t>(count, 4096));
    for (uint32_t i = 0; i < count; ++i) {
        // The tighter limit wins: with 10 MiB left in the total, a larger per-stream cap shrinks
        // to 10 MiB.
        const size_t cap = std::min(budget.per_stream, budget.remaining);
        std::string cut;
        auto stream = read_section_stream(cfb, i, compressed, cap, &cut);
        // One unreadable stream drops the sections already read, as the caller gets an error and
        // no partial list.
        if (!stream) return fail(stream.error());
        // Checked before the subtraction, which would wrap around and lift the limit for the
        // sections that follow.
        if (stream->size() > budget.remaining) return fail(CfbError{CfbError::LimitExceeded{budget.remaining}});
        budget.remaining -= stream->size();
        std::optional<std::string> incomplete;
        // An empty text means the stream was complete, which load_section is told by an absent
        // value.
        if (!cut.empty()) incomplete = std::move(cut);
        // Every pass that does not return adds one section, so position i in the result is section
        // i.
        sections.push_back(load_section(std::move(*stream), i,
                                        cfb.tolerant() ? SectionSource::Lenient : SectionSource::Standard, losses,
                                        incomplete));
    }
    return sections;
}

// Works by exclusion: it first gathers the item names and the entries read as sections, then walks
// all streams and keeps those that neither these sets nor the fixed names account for.
std::vector<model::ExtraStream> collect_extra_streams(const platform::CompoundFile& cfb, uint32_t section_count,
                                                      const std::vector<model::BinDataEntry>& bin_data) {
    // The item names the entries give, upper-cased as the container looks
    // names up.
    auto upper = [](std::string s) {
        // Folds ASCII letters only; both sides of the comparison pass through it.
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    std::unordered_set<std::string> claimed;
    // Link entries claim no name, so a stored stream that happens to carry one is still kept.
    for (const auto& e : bin_data)
        if (e.data_type != model::BinDataType::Link) claimed.insert(upper(model::bin_data_stream_name(e)));
    auto is_item = [&](std::string_view path) {
        // The path must begin with "/BinData/", which the caller checks first. Only the next path
        // component is compared, so a stream nested below an item's name counts as that item's.
        std::string_view rest = path.substr(std::string_view("/BinData/").size());
        return claimed.contains(upper(std::string(rest.substr(0, rest.find('/')))));
    };
    // Holds entry indices and not paths, so a second entry with the same path as a section that
    // was read is not mistaken for it.
    std::unordered_set<size_t> read_sections;
    for (uint32_t i = 0; i < section_count; ++i) {
        auto at = cfb.find(fmt::format("/BodyText/Section{}", i));
        // A storage that carries a section's name is not a section that was read.
        if (at && cfb.entries()[*at].object_type == platform::CfbObjectType::Stream) read_sections.insert(*at);
    }
    std::vector<model::ExtraStream> out;
    for (const auto& e : cfb.walk()) {
        if (e.object_type != platform::CfbObjectType::Stream) continue;
        const std::string& p = e.path;
        // These four have readers of their own.
        if (p == "/FileHeader" || p == "/DocInfo" || p == "/PrvText" || p == "/PrvImage") continue;
        if (p.starts_with("/BinData/") && is_item(p)) continue;
        const bool in_body = p.starts_with("/BodyText/");
        if (in_body && read_sections.contains(e.index)) continue;
        auto data = cfb.read_in_place(e.index);
        if (!data) continue;
        if (in_body) base::warn(fmt::format("경고: {} 스트림은 구역으로 읽지 못해 그대로 보존합니다", p));
        out.push_back(model::ExtraStream{p, std::move(*data).share(cfb.shared_bytes())});
    }
    return out;
}

std::expected<model::HwpDocument, ParseError> parse_hwp5(std::span<const uint8_t> bytes) {
    // The document reads embedded items later, when the caller's span may be gone, so it gets
    // bytes it can share ownership of.
    return parse_hwp5(SharedFile(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end())));
}

std::expected<model::HwpDocument, ParseError> parse_hwp5(SharedFile file) {
    // The streams of this file size each other's decoding buffers, not those
    // of a file read before on this thread.
    const base::InflateSizingScope sizing;
    auto cfb = open_cfb(file);
    // Only a failure to open leads to the tolerant reader; an error inside read_hwp5 after a
    // strict open is final.
    if (cfb) return read_hwp5(std::move(*cfb));
    base::warn(fmt::format("표준 CFB 파서 실패: {}, lenient 파서로 재시도...", model::to_string(cfb.error())));
    auto tolerant = open_cfb(file, platform::CfbMode::Tolerant);
    // When both readers refuse the file, the strict reader's error is the one reported.
    if (!tolerant) return fail(cfb.error());
    return read_hwp5(std::move(*tolerant));
}

namespace {

// Format detection; an HWP 5 file is read from `shared` when given (the same
// bytes), else from a copy.
std::expected<model::HwpDocument, ParseError> parse_detected(std::span<const uint8_t> bytes, const SharedFile* shared,
                                                            hwpx::ReviewReader* review) {
    // Deferred in a lambda so that the copy for a plain span is made only if the file goes to the
    // HWP 5 reader.
    auto hwp5 = [&] { return shared ? parse_hwp5(*shared) : parse_hwp5(bytes); };
    const std::initializer_list<uint8_t> kZip = {0x50, 0x4B, 0x03, 0x04};
    // The ZIP signature alone is not enough, since other formats are ZIP files too; the package
    // check decides.
    if (bytes.size() >= 8 && starts_with(bytes, kZip) && is_hwpx_package(bytes)) {
        hwpx::HwpxReadOptions options;
        options.review = review;
        auto doc = hwpx::parse_hwpx(bytes, options);
        if (!doc) return std::unexpected(ParseError{doc.error()});
        return std::move(*doc);
    }
    if (bytes.size() >= 8 && starts_with(bytes, {0xD0, 0xCF, 0x11, 0xE0})) return hwp5();
    // An HWP 5 file holds this text inside a stream, so at the very start of the file it means HWP
    // 3.
    if (starts_with_text(bytes, kHwpSignature)) {
        auto doc = hwp3::parse_hwp3(bytes);
        if (!doc) return std::unexpected(ParseError{doc.error()});
        return std::move(*doc);
    }
    // Reached by a ZIP that is no HWPX package. Without this test it would fall through and fail
    // with a misleading compound-file error.
    if (starts_with(bytes, kZip))
        return std::unexpected(ParseError{model::HwpxError{model::HwpxError::MissingFile{
            "ZIP 컨테이너지만 HWPX 필수 항목(Contents/content.hpf, Contents/header.xml)이 없거나 읽을 수 없습니다"}}});
    // Unknown leading bytes still go to the HWP 5 reader, whose tolerant mode may open a container
    // with a damaged start; otherwise its error is returned.
    return hwp5();
}

}  // namespace

std::expected<model::HwpDocument, ParseError> parse_document(std::span<const uint8_t> bytes,
                                                             hwpx::ReviewReader* review) {
    return parse_detected(bytes, nullptr, review);
}

std::expected<model::HwpDocument, ParseError> parse_document(SharedFile bytes, hwpx::ReviewReader* review) {
    // The pointer is used only during the call, so passing the address of the parameter is enough.
    return parse_detected(bytes.bytes(), &bytes, review);
}

}  // namespace drel::parser
