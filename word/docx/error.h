#pragma once
// The one error value of the word library: every operation that can fail
// gives its result or a DocxError.

#include <cstdint>
#include <string>

namespace tressel::docx {

struct DocxError {
    enum class Kind : uint8_t {
        ZipInvalid,         // the archive cannot be opened, or the ZIP writer failed
        MissingPart,        // a part the reader needs is absent (carries its name)
        MalformedXml,       // an XML part cannot be read
        LimitExceeded,      // a part or package goes past one of the reader's limits
        NotWordDocument,    // the main part is not a WordprocessingML document
        NotWordXml,         // (no text)
        PasswordRequired,   // (no text)
        PasswordIncorrect,  // (no text)
        Encrypted,          // an encrypted package that cannot be opened
    };
    Kind kind = Kind::MalformedXml;
    std::string text;  // empty for the kinds without text

    static DocxError zip_invalid(std::string t) { return {Kind::ZipInvalid, std::move(t)}; }
    static DocxError missing_part(std::string t) { return {Kind::MissingPart, std::move(t)}; }
    static DocxError malformed_xml(std::string t) { return {Kind::MalformedXml, std::move(t)}; }
    static DocxError limit_exceeded(std::string t) { return {Kind::LimitExceeded, std::move(t)}; }
    static DocxError not_word_document(std::string t) { return {Kind::NotWordDocument, std::move(t)}; }
    static DocxError not_word_xml() { return {Kind::NotWordXml, {}}; }
    static DocxError password_required() { return {Kind::PasswordRequired, {}}; }
    static DocxError password_incorrect() { return {Kind::PasswordIncorrect, {}}; }
    static DocxError encrypted(std::string t) { return {Kind::Encrypted, std::move(t)}; }

    friend bool operator==(const DocxError&, const DocxError&) = default;
};

// The display text: the kind's fixed prefix followed by the carried text
// ("malformed XML: " + text), or the kind's whole text for those without one.
std::string fmt_docx_error(const DocxError& e);
// The kind's name as written in code ("MalformedXml"), for test and debug output.
const char* docx_error_kind_name(DocxError::Kind kind);

}  // namespace tressel::docx
