#pragma once
// Reading a DOCX file into a word document: the package is opened (or
// decrypted), the main part found through the package relationships, and the
// package-level parts (theme, settings, styles, numbering, properties, font
// table, bibliography) read before the stories.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "docx/error.h"
#include "docx/package.h"
#include "docx/read/read_state.h"
#include "word/doc/document.h"

namespace tressel::docx {

// The document of DOCX bytes. An encrypted package asks for a password
// (PasswordRequired); an archive that does not open gives the package
// layer's error unchanged. Warnings go to the library's warning lines.
std::expected<doc::WordDocument, DocxError> read_docx(std::span<const uint8_t> bytes);
// As read_docx, with every "docx: " warning collected in `report` instead.
std::expected<doc::WordDocument, DocxError> read_docx_with_report(std::span<const uint8_t> bytes, ReadReport& report);
// As read_docx_with_report, decrypting an encrypted package with the password.
std::expected<doc::WordDocument, DocxError> read_docx_with_password(std::span<const uint8_t> bytes,
                                                                    std::optional<std::string_view> password,
                                                                    ReadReport& report);
// The whole document of an opened package. Fails with MissingPart (the main
// part's name, "word/document.xml" without an officeDocument relationship),
// NotWordDocument (the main part's root name), or the XML reader's error of
// the main part; every other part that cannot be read is left out with a
// warning.
std::expected<doc::WordDocument, DocxError> read_document(const PartMap& parts, ReadReport& report);

}  // namespace tressel::docx
