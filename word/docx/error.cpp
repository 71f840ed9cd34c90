/*
 * Gives a DocxError two texts, a message for display and the bare enumerator name, through one
 * switch over the kind in each function.
 */
#include "docx/error.h"

namespace tressel::docx {

std::string fmt_docx_error(const DocxError& e) {
    using K = DocxError::Kind;
    // With no default label, a compiler that checks enum switches can point out a kind that was
    // added to the enum but not here.
    switch (e.kind) {
        case K::ZipInvalid: return "not a valid zip package: " + e.text;
        case K::MissingPart: return "missing part: " + e.text;
        case K::MalformedXml: return "malformed XML: " + e.text;
        case K::LimitExceeded: return "limit exceeded: " + e.text;
        case K::NotWordDocument: return "not a Word document: " + e.text;
        case K::NotWordXml: return "not a Word XML document";
        case K::PasswordRequired: return "this document is protected with a password";
        case K::PasswordIncorrect: return "the password is incorrect";
        case K::Encrypted: return "encrypted document: " + e.text;
    }
    // Reached only when kind holds a number that is none of the enumerators.
    return "unknown error";
}

const char* docx_error_kind_name(DocxError::Kind kind) {
    using K = DocxError::Kind;
    switch (kind) {
        case K::ZipInvalid: return "ZipInvalid";
        case K::MissingPart: return "MissingPart";
        case K::MalformedXml: return "MalformedXml";
        case K::LimitExceeded: return "LimitExceeded";
        case K::NotWordDocument: return "NotWordDocument";
        case K::NotWordXml: return "NotWordXml";
        case K::PasswordRequired: return "PasswordRequired";
        case K::PasswordIncorrect: return "PasswordIncorrect";
        case K::Encrypted: return "Encrypted";
    }
    // Keeps the result a valid C string for a value outside the enum.
    return "?";
}

}  // namespace tressel::docx
