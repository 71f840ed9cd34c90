#pragma once
// The one error of the document writers (HWP 5 and HWPX), and the loss
// report that travels beside a written file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drel::serializer {

struct SerializeError {
    enum class Kind : uint8_t {
        CfbWrite,          // the compound-file writer refused the stream list
        Compression,       // the deflate encoder failed
        ZipWrite,          // the ZIP writer of the HWPX package failed
        XmlWrite,          // an XML writer failed, or a consistency check refused the document
        UnsupportedInput,  // the document holds something the format cannot express
    };
    Kind kind = Kind::UnsupportedInput;
    std::string detail;

    static SerializeError cfb_write(std::string d) { return {Kind::CfbWrite, std::move(d)}; }
    static SerializeError compression(std::string d) { return {Kind::Compression, std::move(d)}; }
    static SerializeError zip_write(std::string d) { return {Kind::ZipWrite, std::move(d)}; }
    static SerializeError xml_write(std::string d) { return {Kind::XmlWrite, std::move(d)}; }
    static SerializeError unsupported(std::string d) { return {Kind::UnsupportedInput, std::move(d)}; }

    friend bool operator==(const SerializeError&, const SerializeError&) = default;
};

// The display text: the kind's Korean prefix followed by the detail
// ("압축 실패: " + detail).
std::string fmt_serialize_error(const SerializeError& e);
// The kind's name as written in code ("CfbWrite"), for test and debug output.
const char* serialize_error_kind_name(SerializeError::Kind kind);

// Something a save could not write: it is left out of the file, and the
// caller decides whether that is acceptable. Positions are 0-based and
// absent where they do not apply (DocInfo items have no section).
struct WriteLoss {
    std::string kind;                      // what was lost: "chart", "form object", "master page", ...
    std::optional<size_t> section;
    std::optional<size_t> paragraph;       // top-level paragraph within the section
    std::string text;                      // why, in a line

    friend bool operator==(const WriteLoss&, const WriteLoss&) = default;
};

using LossReport = std::vector<WriteLoss>;

// One loss of `kind` for the whole document, saying how many things hold it
// ("3 tab(s) keep ..."); nothing when `count` is 0.
void add_counted_loss(LossReport& losses, size_t count, std::string kind, std::string_view what);

// "chart (section 0, paragraph 3): no form for ..." — one line per loss.
std::string fmt_write_loss(const WriteLoss& loss);

// A written file and what it could not hold. An empty loss list means the
// file holds everything the document does.
struct WrittenFile {
    std::vector<uint8_t> bytes;
    LossReport losses;
};

}  // namespace drel::serializer
