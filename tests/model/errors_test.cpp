/*
 * Pins the exact text of the parsing errors in two forms: to_string gives the message for users
 * and debug_string gives a nested form that names the variants. A ParseError wraps the error of
 * one reader, which in turn wraps one variant with its data, and each layer adds its own part to
 * the text. Record errors stand outside that nesting and enter it as finished text. The last two
 * tests cover the escaping inside the debug form and the packing of a version number into one
 * 32-bit word.
 */
#include "model/errors.h"

#include <gtest/gtest.h>

namespace drel::model {
namespace {

// One error with both of its expected texts. Comparison is by whole string, so a changed space or
// punctuation mark fails the case.
struct TextCase {
    ParseError error;
    const char* text;
    const char* debug;
};

// The message is built from the outside in: the reader's prefix, then the variant's sentence, then
// its data. The debug form nests names in parentheses instead, quotes texts and leaves numbers
// bare, as in LimitExceeded(268435456). A variant without data is printed without parentheses.
TEST(ParseErrorText, EveryVariantByteForByte) {
    // The doubled braces follow the nesting: the outer pair builds the ParseError and the inner
    // one the reader's error. EncryptedDocument has no variants below it, so its message carries
    // no prefix.
    const TextCase cases[] = {
        {{CfbError{CfbError::OpenError{"x"}}}, "CFB 오류: CFB 열기 실패: x", "CfbError(OpenError(\"x\"))"},
        {{CfbError{CfbError::StreamError{"/DocInfo: bad"}}},
         "CFB 오류: 스트림 읽기 실패: /DocInfo: bad",
         "CfbError(StreamError(\"/DocInfo: bad\"))"},
        {{CfbError{CfbError::StreamNotFound{"/DocInfo"}}}, "CFB 오류: 스트림 없음: /DocInfo",
         "CfbError(StreamNotFound(\"/DocInfo\"))"},
        {{CfbError{CfbError::DecompressError{"invalid"}}}, "CFB 오류: 압축 해제 실패: invalid",
         "CfbError(DecompressError(\"invalid\"))"},
        {{CfbError{CfbError::LimitExceeded{268435456}}}, "CFB 오류: 스트림이 268435456 바이트 상한을 초과했습니다",
         "CfbError(LimitExceeded(268435456))"},
        {{HeaderError{HeaderError::TooShort{100}}}, "헤더 오류: FileHeader 크기 부족: 100 (최소 256)",
         "HeaderError(TooShort(100))"},
        {{HeaderError{HeaderError::InvalidSignature{}}}, "헤더 오류: HWP 시그니처가 일치하지 않습니다",
         "HeaderError(InvalidSignature)"},
        {{HeaderError{HeaderError::UnsupportedVersion{HwpVersion{5, 1, 0, 0}}}},
         "헤더 오류: 지원하지 않는 HWP 버전: 5.1.0.0",
         "HeaderError(UnsupportedVersion(HwpVersion { major: 5, minor: 1, build: 0, revision: 0 }))"},
        {{HeaderError{HeaderError::IoError{"eof"}}}, "헤더 오류: FileHeader 읽기 오류: eof",
         "HeaderError(IoError(\"eof\"))"},
        {{DocInfoError{DocInfoError::RecordError{"r"}}}, "DocInfo 오류: DocInfo 레코드 오류: r",
         "DocInfoError(RecordError(\"r\"))"},
        {{DocInfoError{DocInfoError::ParseError{"p"}}}, "DocInfo 오류: DocInfo 파싱 오류: p",
         "DocInfoError(ParseError(\"p\"))"},
        {{DocInfoError{DocInfoError::IoError{"i"}}}, "DocInfo 오류: DocInfo IO 오류: i", "DocInfoError(IoError(\"i\"))"},
        {{BodyTextError{BodyTextError::RecordError{"r"}}}, "BodyText 오류: BodyText 레코드 오류: r",
         "BodyTextError(RecordError(\"r\"))"},
        {{BodyTextError{BodyTextError::ParseError{"p"}}}, "BodyText 오류: BodyText 파싱 오류: p",
         "BodyTextError(ParseError(\"p\"))"},
        {{HwpxError{HwpxError::ZipError{"z"}}}, "HWPX 오류: ZIP 오류: z", "HwpxError(ZipError(\"z\"))"},
        {{HwpxError{HwpxError::XmlError{"x"}}}, "HWPX 오류: XML 파싱 오류: x", "HwpxError(XmlError(\"x\"))"},
        {{HwpxError{HwpxError::MissingFile{"Contents/header.xml"}}}, "HWPX 오류: 필수 파일 누락: Contents/header.xml",
         "HwpxError(MissingFile(\"Contents/header.xml\"))"},
        {{HwpxError{HwpxError::ConversionError{"c"}}}, "HWPX 오류: 변환 오류: c", "HwpxError(ConversionError(\"c\"))"},
        {{Hwp3Error{Hwp3Error::FileTooSmall{}}}, "HWP 3.0 오류: 파일 크기가 너무 작습니다.", "Hwp3Error(FileTooSmall)"},
        {{Hwp3Error{Hwp3Error::UnsupportedFeature{"f"}}}, "HWP 3.0 오류: 지원하지 않는 HWP 3.0 기능입니다: f",
         "Hwp3Error(UnsupportedFeature(\"f\"))"},
        {{Hwp3Error{Hwp3Error::InvalidSignature{}}}, "HWP 3.0 오류: 잘못된 파일 시그니처입니다.",
         "Hwp3Error(InvalidSignature)"},
        {{Hwp3Error{Hwp3Error::IoError{"failed to fill whole buffer"}}},
         "HWP 3.0 오류: 입출력 오류가 발생했습니다: failed to fill whole buffer",
         "Hwp3Error(IoError(\"failed to fill whole buffer\"))"},
        {{Hwp3Error{Hwp3Error::ParseError{"m"}}}, "HWP 3.0 오류: 파싱 오류가 발생했습니다: m",
         "Hwp3Error(ParseError(\"m\"))"},
        {{Hwp3Error{Hwp3Error::SpecialCharError{"s"}}}, "HWP 3.0 오류: 특수 문자 파싱 오류가 발생했습니다: s",
         "Hwp3Error(SpecialCharError(\"s\"))"},
        {{EncryptedDocument{}}, "암호화된 문서는 지원하지 않습니다", "EncryptedDocument"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(to_string(c.error), c.text);
        EXPECT_EQ(debug_string(c.error), c.debug);
    }
}

// A record error printed by itself has no reader prefix. Its message gives the tag, the bytes
// needed and the bytes available, in the order of the fields.
TEST(RecordErrorText, EveryVariantByteForByte) {
    const RecordError eof{RecordError::UnexpectedEof{67, 40, 12}};
    EXPECT_EQ(to_string(eof), "레코드 데이터 부족: tag=67, 필요=40, 가용=12");
    // A variant with named fields prints them in braces with their names, while IoError below has
    // a single text and uses parentheses. The field names are part of the expected string, so
    // renaming one in the output breaks this check.
    EXPECT_EQ(debug_string(RecordError{RecordError::UnexpectedEof{67, 120, 40}}),
              "UnexpectedEof { tag_id: 67, expected: 120, available: 40 }");
    const RecordError io{RecordError::IoError{"short"}};
    EXPECT_EQ(to_string(io), "레코드 IO 오류: short");
    EXPECT_EQ(debug_string(io), "IoError(\"short\")");
    // A reader turns the record error into text before wrapping it.
    const ParseError wrapped{BodyTextError{BodyTextError::RecordError{to_string(eof)}}};
    // Three prefixes stack up, one for each layer, and the record error's text follows them
    // unchanged.
    EXPECT_EQ(to_string(wrapped), "BodyText 오류: BodyText 레코드 오류: 레코드 데이터 부족: tag=67, 필요=40, 가용=12");
}

TEST(ErrorDebugForm, EscapesTexts) {
    const CfbError e{CfbError::StreamError{"a\"b\\c\nd\x01"}};
    // Called on the CfbError itself, the output begins at the variant. The outer CfbError(...)
    // seen in the cases above is added only when a ParseError is printed.
    EXPECT_EQ(debug_string(e), "StreamError(\"a\\\"b\\\\c\\nd\\u{1}\")");
    EXPECT_EQ(debug_string(CfbError{CfbError::OpenError{"한글"}}), "OpenError(\"한글\")");
}

TEST(HwpVersionText, FromStoredWord) {
    // Bytes 00 00 01 05 at offset 32 read little-endian as 0x05010000.
    const HwpVersion v = HwpVersion::from_u32(0x05010000);
    EXPECT_EQ(v, (HwpVersion{5, 1, 0, 0}));
    EXPECT_EQ(to_string(v), "5.1.0.0");
    // Each byte is one part, the highest being the major number: 05, 00, 03 and 04 give 5.0.3.4.
    EXPECT_EQ(to_string(HwpVersion::from_u32(0x05000304)), "5.0.3.4");
    // Packing the parts again must give back the same word, so no byte may be dropped or swapped.
    EXPECT_EQ(HwpVersion::from_u32(0x05000304).to_u32(), 0x05000304u);
}

}  // namespace
}  // namespace drel::model
