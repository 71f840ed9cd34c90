#pragma once
// Errors of the readers. Every type has a Korean display text (to_string)
// and a debugging form (debug_string: variant name and payload).
//
// Each error is an aggregate holding a std::variant of its variants, so a
// value is built as e.g. CfbError{CfbError::StreamNotFound{"/DocInfo"}} or
// ParseError{HeaderError{HeaderError::TooShort{100}}}.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "model/version.h"

namespace drel::model {

// Errors of the record-stream splitter.
struct RecordError {
    struct IoError {
        std::string text;
    };
    // A record declares more bytes than are left in the stream.
    struct UnexpectedEof {
        uint16_t tag_id = 0;
        size_t expected = 0;
        size_t available = 0;
    };
    std::variant<IoError, UnexpectedEof> value;
};

// Errors of the compound-file layer.
struct CfbError {
    struct OpenError {
        std::string text;
    };
    struct StreamError {
        std::string text;
    };
    struct StreamNotFound {
        std::string path;
    };
    struct DecompressError {
        std::string text;
    };
    struct LimitExceeded {
        size_t limit = 0;
    };
    std::variant<OpenError, StreamError, StreamNotFound, DecompressError, LimitExceeded> value;
};

// Errors of the FileHeader stream.
struct HeaderError {
    static constexpr size_t kMinimumSize = 256;
    struct TooShort {
        size_t length = 0;
    };
    struct InvalidSignature {};
    struct UnsupportedVersion {
        HwpVersion version;
    };
    struct IoError {
        std::string text;
    };
    std::variant<TooShort, InvalidSignature, UnsupportedVersion, IoError> value;
};

// Errors of the DocInfo stream reader. RecordError carries the text of a
// model::RecordError (see to_string(const RecordError&)).
struct DocInfoError {
    struct RecordError {
        std::string text;
    };
    struct ParseError {
        std::string text;
    };
    struct IoError {
        std::string text;
    };
    std::variant<RecordError, ParseError, IoError> value;
};

// Errors of the BodyText section reader.
struct BodyTextError {
    struct RecordError {
        std::string text;
    };
    struct ParseError {
        std::string text;
    };
    std::variant<RecordError, ParseError> value;
};

// Errors of the HWPX readers.
struct HwpxError {
    struct ZipError {
        std::string text;
    };
    struct XmlError {
        std::string text;
    };
    struct MissingFile {
        std::string text;
    };
    struct ConversionError {
        std::string text;
    };
    std::variant<ZipError, XmlError, MissingFile, ConversionError> value;
};

// Errors of the HWP 3 reader.
struct Hwp3Error {
    struct FileTooSmall {};
    struct UnsupportedFeature {
        std::string feature;
    };
    struct InvalidSignature {};
    // `source` is the text of the underlying input/output error.
    struct IoError {
        std::string source;
    };
    struct ParseError {
        std::string message;
    };
    // `source` is the text of the special-character read error.
    struct SpecialCharError {
        std::string source;
    };
    std::variant<FileTooSmall, UnsupportedFeature, InvalidSignature, IoError, ParseError, SpecialCharError> value;
};

// A password-protected HWP 5 file.
struct EncryptedDocument {};

// The error of format detection and of every reader.
struct ParseError {
    std::variant<CfbError, HeaderError, DocInfoError, BodyTextError, HwpxError, Hwp3Error, EncryptedDocument> value;
};

// Display texts (Korean, as the front ends print them).
std::string to_string(const RecordError& e);
std::string to_string(const CfbError& e);
std::string to_string(const HeaderError& e);
std::string to_string(const DocInfoError& e);
std::string to_string(const BodyTextError& e);
std::string to_string(const HwpxError& e);
std::string to_string(const Hwp3Error& e);
std::string to_string(const EncryptedDocument& e);
std::string to_string(const ParseError& e);

// Debugging forms: the variant name followed by its fields in parentheses,
// nested errors written the same way, e.g. HeaderError(TooShort(100)).
std::string debug_string(const RecordError& e);
std::string debug_string(const CfbError& e);
std::string debug_string(const HeaderError& e);
std::string debug_string(const DocInfoError& e);
std::string debug_string(const BodyTextError& e);
std::string debug_string(const HwpxError& e);
std::string debug_string(const Hwp3Error& e);
std::string debug_string(const EncryptedDocument& e);
std::string debug_string(const ParseError& e);

}  // namespace drel::model
