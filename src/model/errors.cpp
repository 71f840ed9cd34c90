/*
 * Renders the model's errors as text in two forms: to_string gives a Korean message, debug_string
 * gives the name of the held alternative with its fields. Most error types wrap a variant, and
 * std::visit runs the lambda that fits the alternative held. ParseError is the outermost: its two
 * functions pass the nested error to that error's own overload and add a label or name around the
 * result. The visitors have no catch-all, so an alternative that no lambda accepts fails to
 * compile rather than printing something vague.
 */
#include "model/errors.h"

#include <fmt/format.h>

#include "base/utf.h"

namespace drel::model {

namespace {

// Inherits from every lambda passed in, so that one object can be called with each alternative.
// The using line joins their call operators into one overload set; without it, a call would be
// ambiguous between the bases.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Lets Overloaded{...} work out its base types from the lambdas, whose types have no names to
// write.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// A text in double quotes with the usual escapes, as debugging forms show it.
std::string quoted(std::string_view s) {
    // Walks the text one code point at a time and appends either an escape or the original bytes.
    // Empty input gives just the two quotes.
    std::string out = "\"";
    size_t pos = 0;
    while (pos < s.size()) {
        // decode_utf8 moves pos past what it read, so the start is kept to know which bytes, and
        // how many, made up this code point.
        size_t start = pos;
        char32_t cp = base::decode_utf8(s, pos);
        switch (cp) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (cp < 0x20 || cp == 0x7F) {
                    out += fmt::format("\\u{{{:x}}}", uint32_t(cp));
                } else if (cp == 0xFFFD && !(pos - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) {
                    // Taken when the decoder gave U+FFFD but the source bytes are not its own
                    // encoding, EF BF BD. The escape keeps such bytes out of the result, while a
                    // real U+FFFD in the text is copied like any other character.
                    out += "\\u{fffd}";
                } else {
                    // Copies the source bytes rather than encoding again, so Korean text stays
                    // readable in the debugging form.
                    out.append(s.substr(start, pos - start));
                }
        }
    }
    out += '"';
    return out;
}

std::string debug_version(const HwpVersion& v) {
    return fmt::format("HwpVersion {{ major: {}, minor: {}, build: {}, revision: {} }}", v.major, v.minor, v.build,
                       v.revision);
}

}  // namespace

std::string to_string(const HwpVersion& v) {
    return fmt::format("{}.{}.{}.{}", v.major, v.minor, v.build, v.revision);
}

std::string to_string(const RecordError& e) {
    return std::visit(Overloaded{
                          [](const RecordError::IoError& v) { return fmt::format("레코드 IO 오류: {}", v.text); },
                          [](const RecordError::UnexpectedEof& v) {
                              // The size needed comes before the size available: tag 66 needing 22
                              // with 10 there ends in "tag=66, 필요=22, 가용=10".
                              return fmt::format("레코드 데이터 부족: tag={}, 필요={}, 가용={}", v.tag_id,
                                                 v.expected, v.available);
                          },
                      },
                      e.value);
}

std::string to_string(const CfbError& e) {
    return std::visit(Overloaded{
                          [](const CfbError::OpenError& v) { return fmt::format("CFB 열기 실패: {}", v.text); },
                          [](const CfbError::StreamError& v) { return fmt::format("스트림 읽기 실패: {}", v.text); },
                          [](const CfbError::StreamNotFound& v) { return fmt::format("스트림 없음: {}", v.path); },
                          [](const CfbError::DecompressError& v) { return fmt::format("압축 해제 실패: {}", v.text); },
                          [](const CfbError::LimitExceeded& v) {
                              // The limit is printed as a plain count of bytes, with no conversion
                              // to larger units.
                              return fmt::format("스트림이 {} 바이트 상한을 초과했습니다", v.limit);
                          },
                      },
                      e.value);
}

std::string to_string(const HeaderError& e) {
    return std::visit(Overloaded{
                          [](const HeaderError::TooShort& v) {
                              // Gives the length found and then the required minimum, taken from
                              // the constant so that the message follows it if it changes.
                              return fmt::format("FileHeader 크기 부족: {} (최소 {})", v.length,
                                                 HeaderError::kMinimumSize);
                          },
                          [](const HeaderError::InvalidSignature&) {
                              // The explicit std::string matters: std::visit needs one return type
                              // from all the lambdas, and a bare literal would make this one
                              // return a const char*.
                              return std::string("HWP 시그니처가 일치하지 않습니다");
                          },
                          [](const HeaderError::UnsupportedVersion& v) {
                              // Resolves to the HwpVersion overload, so the version appears in
                              // dotted form.
                              return fmt::format("지원하지 않는 HWP 버전: {}", to_string(v.version));
                          },
                          [](const HeaderError::IoError& v) { return fmt::format("FileHeader 읽기 오류: {}", v.text); },
                      },
                      e.value);
}

std::string to_string(const DocInfoError& e) {
    return std::visit(Overloaded{
                          [](const DocInfoError::RecordError& v) {
                              // This RecordError is the alternative nested in DocInfoError, not
                              // the namespace-level type with its own to_string. It carries
                              // finished text, which goes in unchanged.
                              return fmt::format("DocInfo 레코드 오류: {}", v.text);
                          },
                          [](const DocInfoError::ParseError& v) { return fmt::format("DocInfo 파싱 오류: {}", v.text); },
                          [](const DocInfoError::IoError& v) { return fmt::format("DocInfo IO 오류: {}", v.text); },
                      },
                      e.value);
}

std::string to_string(const BodyTextError& e) {
    return std::visit(Overloaded{
                          [](const BodyTextError::RecordError& v) {
                              // As in DocInfoError, the nested RecordError holds text rather than
                              // a structured record error.
                              return fmt::format("BodyText 레코드 오류: {}", v.text);
                          },
                          [](const BodyTextError::ParseError& v) {
                              return fmt::format("BodyText 파싱 오류: {}", v.text);
                          },
                      },
                      e.value);
}

std::string to_string(const HwpxError& e) {
    return std::visit(Overloaded{
                          [](const HwpxError::ZipError& v) { return fmt::format("ZIP 오류: {}", v.text); },
                          [](const HwpxError::XmlError& v) { return fmt::format("XML 파싱 오류: {}", v.text); },
                          [](const HwpxError::MissingFile& v) { return fmt::format("필수 파일 누락: {}", v.text); },
                          [](const HwpxError::ConversionError& v) { return fmt::format("변환 오류: {}", v.text); },
                      },
                      e.value);
}

// The alternatives keep their detail under different field names (feature, source, message), so
// each lambda must read the one its type has. Two have no detail and return a fixed sentence.
std::string to_string(const Hwp3Error& e) {
    return std::visit(
        Overloaded{
            [](const Hwp3Error::FileTooSmall&) { return std::string("파일 크기가 너무 작습니다."); },
            [](const Hwp3Error::UnsupportedFeature& v) {
                return fmt::format("지원하지 않는 HWP 3.0 기능입니다: {}", v.feature);
            },
            [](const Hwp3Error::InvalidSignature&) { return std::string("잘못된 파일 시그니처입니다."); },
            [](const Hwp3Error::IoError& v) { return fmt::format("입출력 오류가 발생했습니다: {}", v.source); },
            [](const Hwp3Error::ParseError& v) { return fmt::format("파싱 오류가 발생했습니다: {}", v.message); },
            [](const Hwp3Error::SpecialCharError& v) {
                return fmt::format("특수 문자 파싱 오류가 발생했습니다: {}", v.source);
            },
        },
        e.value);
}

// The parameter is unnamed because it only selects the overload; the message is the same for every
// such error.
std::string to_string(const EncryptedDocument&) { return "암호화된 문서는 지원하지 않습니다"; }

// Puts a label for the failing layer before the nested message, so a missing stream reads "CFB 오류:
// 스트림 없음: /DocInfo". An encrypted document gets no label, as its sentence stands alone.
std::string to_string(const ParseError& e) {
    return std::visit(Overloaded{
                          [](const CfbError& v) { return "CFB 오류: " + to_string(v); },
                          [](const HeaderError& v) { return "헤더 오류: " + to_string(v); },
                          [](const DocInfoError& v) { return "DocInfo 오류: " + to_string(v); },
                          [](const BodyTextError& v) { return "BodyText 오류: " + to_string(v); },
                          [](const HwpxError& v) { return "HWPX 오류: " + to_string(v); },
                          [](const Hwp3Error& v) { return "HWP 3.0 오류: " + to_string(v); },
                          [](const EncryptedDocument& v) { return to_string(v); },
                      },
                      e.value);
}

// Sets the pattern for the debug forms: an alternative with one value prints as Name(value), one
// with several named fields as Name { field: value }. Texts go through quoted, numbers are printed
// bare.
std::string debug_string(const RecordError& e) {
    return std::visit(Overloaded{
                          [](const RecordError::IoError& v) { return "IoError(" + quoted(v.text) + ")"; },
                          [](const RecordError::UnexpectedEof& v) {
                              return fmt::format("UnexpectedEof {{ tag_id: {}, expected: {}, available: {} }}",
                                                 v.tag_id, v.expected, v.available);
                          },
                      },
                      e.value);
}

// A path is quoted like any text, giving StreamNotFound("/DocInfo"), while a limit of 1024 gives
// LimitExceeded(1024).
std::string debug_string(const CfbError& e) {
    return std::visit(Overloaded{
                          [](const CfbError::OpenError& v) { return "OpenError(" + quoted(v.text) + ")"; },
                          [](const CfbError::StreamError& v) { return "StreamError(" + quoted(v.text) + ")"; },
                          [](const CfbError::StreamNotFound& v) { return "StreamNotFound(" + quoted(v.path) + ")"; },
                          [](const CfbError::DecompressError& v) {
                              return "DecompressError(" + quoted(v.text) + ")";
                          },
                          [](const CfbError::LimitExceeded& v) { return fmt::format("LimitExceeded({})", v.limit); },
                      },
                      e.value);
}

// TooShort shows only the length it stores; the minimum is a constant of the type, not part of the
// value, and appears only in the to_string message.
std::string debug_string(const HeaderError& e) {
    return std::visit(Overloaded{
                          [](const HeaderError::TooShort& v) { return fmt::format("TooShort({})", v.length); },
                          [](const HeaderError::InvalidSignature&) { return std::string("InvalidSignature"); },
                          [](const HeaderError::UnsupportedVersion& v) {
                              // Uses the field-by-field form, not the dotted one, so the version
                              // nests as a structure inside the parentheses.
                              return "UnsupportedVersion(" + debug_version(v.version) + ")";
                          },
                          [](const HeaderError::IoError& v) { return "IoError(" + quoted(v.text) + ")"; },
                      },
                      e.value);
}

// Quoting escapes line breaks and quotation marks, so a detail text cannot be mistaken for the
// structure around it.
std::string debug_string(const DocInfoError& e) {
    return std::visit(Overloaded{
                          [](const DocInfoError::RecordError& v) { return "RecordError(" + quoted(v.text) + ")"; },
                          [](const DocInfoError::ParseError& v) { return "ParseError(" + quoted(v.text) + ")"; },
                          [](const DocInfoError::IoError& v) { return "IoError(" + quoted(v.text) + ")"; },
                      },
                      e.value);
}

std::string debug_string(const BodyTextError& e) {
    return std::visit(Overloaded{
                          [](const BodyTextError::RecordError& v) { return "RecordError(" + quoted(v.text) + ")"; },
                          [](const BodyTextError::ParseError& v) { return "ParseError(" + quoted(v.text) + ")"; },
                      },
                      e.value);
}

std::string debug_string(const HwpxError& e) {
    return std::visit(Overloaded{
                          [](const HwpxError::ZipError& v) { return "ZipError(" + quoted(v.text) + ")"; },
                          [](const HwpxError::XmlError& v) { return "XmlError(" + quoted(v.text) + ")"; },
                          [](const HwpxError::MissingFile& v) { return "MissingFile(" + quoted(v.text) + ")"; },
                          [](const HwpxError::ConversionError& v) {
                              return "ConversionError(" + quoted(v.text) + ")";
                          },
                      },
                      e.value);
}

// Alternatives without detail print their bare name with no parentheses; the rest quote whichever
// field holds their text.
std::string debug_string(const Hwp3Error& e) {
    return std::visit(Overloaded{
                          [](const Hwp3Error::FileTooSmall&) { return std::string("FileTooSmall"); },
                          [](const Hwp3Error::UnsupportedFeature& v) {
                              return "UnsupportedFeature(" + quoted(v.feature) + ")";
                          },
                          [](const Hwp3Error::InvalidSignature&) { return std::string("InvalidSignature"); },
                          [](const Hwp3Error::IoError& v) { return "IoError(" + quoted(v.source) + ")"; },
                          [](const Hwp3Error::ParseError& v) { return "ParseError(" + quoted(v.message) + ")"; },
                          [](const Hwp3Error::SpecialCharError& v) {
                              return "SpecialCharError(" + quoted(v.source) + ")";
                          },
                      },
                      e.value);
}

std::string debug_string(const EncryptedDocument&) { return "EncryptedDocument"; }

// Wraps the nested form in the name of its type, for example CfbError(StreamNotFound("/DocInfo")).
// The nested result is not quoted again, so escapes are applied once, at the innermost text.
// EncryptedDocument stays a bare name.
std::string debug_string(const ParseError& e) {
    return std::visit(Overloaded{
                          [](const CfbError& v) { return "CfbError(" + debug_string(v) + ")"; },
                          [](const HeaderError& v) { return "HeaderError(" + debug_string(v) + ")"; },
                          [](const DocInfoError& v) { return "DocInfoError(" + debug_string(v) + ")"; },
                          [](const BodyTextError& v) { return "BodyTextError(" + debug_string(v) + ")"; },
                          [](const HwpxError& v) { return "HwpxError(" + debug_string(v) + ")"; },
                          [](const Hwp3Error& v) { return "Hwp3Error(" + debug_string(v) + ")"; },
                          [](const EncryptedDocument& v) { return debug_string(v); },
                      },
                      e.value);
}

}  // namespace drel::model
