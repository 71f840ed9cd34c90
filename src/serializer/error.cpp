/*
 * Turns the error and loss values of the document writers into display text. The two switches give
 * the parts that depend on the error kind, and the loss functions build and print the entries of a
 * LossReport.
 */
#include "serializer/error.h"

#include <fmt/format.h>

namespace drel::serializer {

namespace {

const char* prefix_of(SerializeError::Kind kind) {
    switch (kind) {
        case SerializeError::Kind::CfbWrite: return "CFB 쓰기 실패: ";
        case SerializeError::Kind::Compression: return "압축 실패: ";
        case SerializeError::Kind::ZipWrite: return "ZIP 쓰기 실패: ";
        case SerializeError::Kind::XmlWrite: return "XML 쓰기 실패: ";
        case SerializeError::Kind::UnsupportedInput: return "지원하지 않는 입력: ";
    }
    // The switch has no default, so a compiler can warn when a new Kind lacks a case. A value
    // outside the enumerators gets an empty prefix and the detail stands alone.
    return "";
}

}  // namespace

std::string fmt_serialize_error(const SerializeError& e) { return prefix_of(e.kind) + e.detail; }

const char* serialize_error_kind_name(SerializeError::Kind kind) {
    switch (kind) {
        case SerializeError::Kind::CfbWrite: return "CfbWrite";
        case SerializeError::Kind::Compression: return "Compression";
        case SerializeError::Kind::ZipWrite: return "ZipWrite";
        case SerializeError::Kind::XmlWrite: return "XmlWrite";
        case SerializeError::Kind::UnsupportedInput: return "UnsupportedInput";
    }
    return "?";
}

void add_counted_loss(LossReport& losses, size_t count, std::string kind, std::string_view what) {
    // Both positions stay empty because the count covers the whole document, so fmt_write_loss
    // prints no place for it.
    if (count > 0) losses.push_back(WriteLoss{std::move(kind), std::nullopt, std::nullopt, fmt::format("{} {}", count, what)});
}

std::string fmt_write_loss(const WriteLoss& loss) {
    std::string where;
    // A paragraph index counts within its section, so one given without a section is not printed.
    if (loss.section && loss.paragraph) {
        where = fmt::format(" (section {}, paragraph {})", *loss.section, *loss.paragraph);
    } else if (loss.section) {
        where = fmt::format(" (section {})", *loss.section);
    }
    return fmt::format("{}{}: {}", loss.kind, where, loss.text);
}

}  // namespace drel::serializer
