#include "worker/main/input_allowances.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "base/inflate.h"
#include "platform/cfb.h"
#include "platform/xml_reader.h"
#include "platform/zip_reader.h"
#include "worker/roundtrip/native_snapshot.h"

namespace mirn::worker {

namespace {

namespace platform = drel::platform;
using platform::XmlEventKind;

std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

constexpr std::string_view kWordNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};

bool ends_with_folded(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    s = s.substr(s.size() - suffix.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool is_xml_part(std::string_view name) {
    return ends_with_folded(name, ".xml") || ends_with_folded(name, ".rels") || ends_with_folded(name, ".hpf");
}

// A reader that reads on past what it cannot parse: only the count matters.
platform::XmlReaderOptions counting_options() {
    platform::XmlReaderOptions o;
    o.check_end_names = false;
    o.check_duplicate_attributes = false;
    o.check_reference_shape = false;
    return o;
}

// The most the DOCX reader reads of one part (its own package limit).
constexpr uint64_t kMainPartReadLimit = 268'435'456;

// Gives up on a part after this many constructs it cannot read in a row.
constexpr int kMostErrorsInARow = 64;

// Hands each event of the reader to `on_event` until the end, until it
// returns false, or until the reader fails that many times in a row.
template <class Reader, class OnEvent>
void each_event(Reader& reader, OnEvent&& on_event) {
    for (int errors = 0; errors < kMostErrorsInARow;) {
        auto ev = reader.next();
        if (!ev) {
            ++errors;
            continue;
        }
        errors = 0;
        if (ev->kind == XmlEventKind::Eof || !on_event(*ev)) break;
    }
}

uint64_t count_elements(std::string_view xml) {
    platform::XmlReader reader(xml, counting_options());
    uint64_t n = 0;
    each_event(reader, [&](const auto& ev) {
        if (ev.kind == XmlEventKind::Start || ev.kind == XmlEventKind::Empty) ++n;
        return true;
    });
    return n;
}

// The target of the package relationship to the main document part, as a
// part name; "word/document.xml" when the relationships do not tell.
std::string main_part_name(platform::ZipArchive& zip) {
    std::string name = "word/document.xml";
    auto at = zip.find("_rels/.rels");
    if (!at) return name;
    auto rels = zip.read_string(*at, kXmlBytesAllowance);
    if (!rels) return name;
    platform::XmlReader reader(*rels, counting_options());
    each_event(reader, [&](const auto& ev) {
        if ((ev.kind != XmlEventKind::Start && ev.kind != XmlEventKind::Empty) ||
            platform::xml_local_name(ev.name) != "Relationship")
            return true;
        const auto type = ev.attributes().find("Type");
        const auto target = ev.attributes().find("Target");
        if (!type || !target || !type->raw_value.ends_with("/officeDocument")) return true;
        auto value = target->value();
        std::string_view t = value ? std::string_view(*value) : target->raw_value;
        while (t.starts_with('/')) t.remove_prefix(1);
        if (t.empty()) return true;
        name = std::string(t);
        return false;
    });
    return name;
}

}  // namespace

MainPartCount count_main_part(std::string_view xml) {
    // What each open element is: paragraphs and tables count as blocks
    // directly in the body or in a cell of a table that counts.
    enum class Frame : uint8_t { Other, Body, Table, Row, Cell };
    platform::XmlNsReader reader(xml, platform::XmlNsProfile::Lenient);
    std::vector<Frame> open;
    MainPartCount count;
    auto in_word = [&](std::string_view qname) {
        const auto ns = reader.scope().resolve_element(qname);
        if (!ns) return false;
        for (std::string_view w : kWordNamespaces)
            if (*ns == w) return true;
        return false;
    };
    each_event(reader, [&](const auto& ev) {
        if (ev.kind == XmlEventKind::End) {
            if (!open.empty()) open.pop_back();
            return true;
        }
        if (ev.kind != XmlEventKind::Start && ev.kind != XmlEventKind::Empty) return true;
        ++count.elements;
        const Frame parent = open.empty() ? Frame::Other : open.back();
        Frame self = Frame::Other;
        if (in_word(ev.name)) {
            const std::string_view local = platform::xml_local_name(ev.name);
            if (open.size() == 1 && local == "body") {
                self = Frame::Body;
            } else if (parent == Frame::Body || parent == Frame::Cell) {
                if (local == "p") ++count.body_blocks;
                if (local == "tbl") {
                    ++count.body_blocks;
                    self = Frame::Table;
                }
            } else if (parent == Frame::Table && local == "tr") {
                self = Frame::Row;
            } else if (parent == Frame::Row && local == "tc") {
                self = Frame::Cell;
            }
        }
        if (ev.kind == XmlEventKind::Start) open.push_back(self);
        return true;
    });
    return count;
}

RecordCount count_records(std::span<const uint8_t> records) {
    // A record header: tag in bits 0-9, level in bits 10-19, size in bits
    // 20-31, 0xFFF saying a 32-bit size follows.
    constexpr uint32_t kParaHeader = 66;
    RecordCount count;
    size_t at = 0;
    auto u32 = [&](size_t p) {
        return uint32_t(records[p]) | uint32_t(records[p + 1]) << 8 | uint32_t(records[p + 2]) << 16 |
               uint32_t(records[p + 3]) << 24;
    };
    while (records.size() - at >= 4) {
        const uint32_t h = u32(at);
        at += 4;
        uint64_t size = h >> 20;
        if (size == 0xFFF) {
            if (records.size() - at < 4) break;
            size = u32(at);
            at += 4;
        }
        if (size > records.size() - at) break;
        ++count.records;
        if ((h & 0x3FF) == kParaHeader && ((h >> 10) & 0x3FF) == 0) ++count.body_paragraphs;
        at += size;
    }
    return count;
}

namespace {

std::expected<void, std::string> check_package(std::span<const uint8_t> input) {
    auto zip = platform::ZipArchive::open_borrowed(input);
    if (!zip) return {};
    const std::string main = main_part_name(*zip);
    uint64_t bytes = 0;
    uint64_t elements = 0;
    // The main part first: its blocks decide before its size does.
    std::vector<size_t> order;
    const auto main_index = zip->find(main);
    if (main_index) order.push_back(*main_index);
    for (size_t i = 0; i < zip->entry_count(); ++i)
        if (i != main_index && is_xml_part(zip->entry_name(i))) order.push_back(i);
    for (size_t i : order) {
        // The main part is read as far as the DOCX reader itself would read
        // it, so that its blocks are counted whatever its size; the others
        // only within what is left of the allowance.
        const bool is_main = main_index && i == *main_index;
        auto xml = zip->read_string(i, is_main ? kMainPartReadLimit : kXmlBytesAllowance - bytes);
        if (!xml) {
            if (xml.error().kind == platform::ZipReadErrorKind::TooLarge) return fail("PACKAGE_SIZE_LIMIT");
            continue;  // the readers say what is wrong with it
        }
        bytes += xml->size();
        if (is_main) {
            const MainPartCount c = count_main_part(*xml);
            if (c.body_blocks > roundtrip::kSnapshotBlockBudget) return fail("SNAPSHOT_LIMIT");
            elements += c.elements;
        } else {
            elements += count_elements(*xml);
        }
        if (bytes > kXmlBytesAllowance || elements > kXmlElementAllowance) return fail("PACKAGE_SIZE_LIMIT");
    }
    // Every other part (pictures, fonts, embedded objects) as far as it
    // really inflates, whatever its header declares.
    uint64_t binary = 0;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        const std::string name = zip->entry_name(i);
        if (is_xml_part(name) || name.ends_with('/') || name.ends_with('\\')) continue;
        auto data = zip->read(i, kBinaryBytesAllowance - binary);
        if (!data) {
            if (data.error().kind == platform::ZipReadErrorKind::TooLarge) return fail("PACKAGE_SIZE_LIMIT");
            continue;
        }
        binary += data->size();
    }
    return {};
}

std::expected<void, std::string> check_compound_file(std::span<const uint8_t> input) {
    auto cf = platform::CompoundFile::open(input);
    if (!cf) cf = platform::CompoundFile::open(input, platform::CfbMode::Tolerant);
    if (!cf) return {};
    auto header = cf->read("/FileHeader");
    const uint8_t properties = header && header->size() >= 40 ? (*header)[36] : 0;
    const bool compressed = (properties & 1) != 0;
    // The sections of a distribution document are enciphered: their records
    // are not to be counted.
    const bool distribution = (properties & 4) != 0;
    // Each stream as the reader decompresses it: the record streams when
    // the file says its streams are compressed (and their records counted),
    // the embedded items whenever they inflate (as the item loader tries
    // them).
    uint64_t record_bytes = 0, binary = 0;
    RecordCount counted;
    for (size_t i = 0; i < cf->entries().size(); ++i) {
        const auto& e = cf->entries()[i];
        if (e.object_type != platform::CfbObjectType::Stream) continue;
        const bool section = e.name.starts_with("Section") && e.name.size() > 7;
        const bool record_stream = e.name == "DocInfo" || section;
        const bool item = e.name.starts_with("BIN");
        if (!record_stream && !item) continue;
        auto stored = cf->read_in_place(i);
        if (!stored) continue;
        if (item) {
            uint64_t size = stored->bytes().size();
            auto measured = drel::base::measure_raw_or_zlib(stored->bytes(), kBinaryBytesAllowance - binary);
            if (measured) size = measured->size;
            else if (measured.error().over_limit) return fail("PACKAGE_SIZE_LIMIT");
            binary += size;
            if (binary > kBinaryBytesAllowance) return fail("PACKAGE_SIZE_LIMIT");
            continue;
        }
        const uint64_t left = kRecordBytesAllowance - record_bytes;
        std::span<const uint8_t> records = stored->bytes();
        std::vector<uint8_t> inflated;
        if (compressed) {
            auto r = drel::base::inflate_raw_or_zlib(records, left);
            if (!r) {
                if (r.error().over_limit) return fail("PACKAGE_SIZE_LIMIT");
                continue;  // the reader says what is wrong with it
            }
            inflated = std::move(*r);
            records = inflated;
        }
        if (records.size() > left) return fail("PACKAGE_SIZE_LIMIT");
        record_bytes += records.size();
        if (section && distribution) continue;
        const RecordCount c = count_records(records);
        counted.records += c.records;
        counted.body_paragraphs += c.body_paragraphs;
        // The paragraphs first, as the snapshot would meet them first.
        if (counted.body_paragraphs > roundtrip::kSnapshotBlockBudget) return fail("SNAPSHOT_LIMIT");
        if (counted.records > kRecordCountAllowance) return fail("PACKAGE_SIZE_LIMIT");
    }
    return {};
}

// The body of an HWP 3 file: behind the signature, the information block
// (whose byte 124 says whether the body is compressed and whose bytes
// 126-127 give the length of the blocks after the summary), the summary and
// those blocks.
std::expected<void, std::string> check_hwp3(std::span<const uint8_t> input) {
    constexpr size_t kSignatureArea = 30, kInfoBlock = 128, kSummary = 1008;
    if (input.size() < kSignatureArea + kInfoBlock) return {};
    const uint8_t* info = input.data() + kSignatureArea;
    const size_t start = kSignatureArea + kInfoBlock + kSummary + (size_t(info[126]) | size_t(info[127]) << 8);
    if (start > input.size()) return {};
    const std::span<const uint8_t> body = input.subspan(start);
    uint64_t size = body.size();
    if (info[124] != 0) {
        auto measured = drel::base::measure_raw_or_zlib(body, kHwp3BodyBytesAllowance);
        if (!measured) {
            if (measured.error().over_limit) return fail("PACKAGE_SIZE_LIMIT");
            return {};  // the reader says what is wrong with it
        }
        size = measured->size;
    }
    if (size > kHwp3BodyBytesAllowance) return fail("PACKAGE_SIZE_LIMIT");
    return {};
}

}  // namespace

std::expected<void, std::string> check_input_allowances(std::span<const uint8_t> input) {
    static constexpr std::string_view kHwp3 = "HWP Document File V3.00";
    if (input.size() >= kHwp3.size() && std::equal(kHwp3.begin(), kHwp3.end(), input.begin(),
                                                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
        return check_hwp3(input);
    // Every input the export takes for a package (its first two bytes "PK"),
    // whatever header follows: a reader finds the parts from the end.
    if (input.size() >= 2 && input[0] == 'P' && input[1] == 'K')
        return check_package(input);
    static constexpr uint8_t kCfb[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (input.size() >= 8 && std::equal(std::begin(kCfb), std::end(kCfb), input.begin()))
        return check_compound_file(input);
    return {};
}

}  // namespace mirn::worker
