/*
 * Builds an error through each listed factory and checks its display text and, separately, the
 * name of its kind.
 */
#include "docx/error.h"

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

TEST(DocxError, DisplayTextsAreThePrefixAndTheCarriedText) {
    struct Case {
        DocxError error;
        const char* kind;
        const char* text;
    };
    // A carried text follows its prefix and a colon, while the three kinds built without an
    // argument have a fixed sentence. An empty carried text still leaves the colon and the space,
    // as in the last row.
    const Case cases[] = {
        {DocxError::zip_invalid("bad header"), "ZipInvalid", "not a valid zip package: bad header"},
        {DocxError::missing_part("word/document.xml"), "MissingPart", "missing part: word/document.xml"},
        {DocxError::malformed_xml("no root element"), "MalformedXml", "malformed XML: no root element"},
        {DocxError::limit_exceeded("too many XML elements"), "LimitExceeded",
         "limit exceeded: too many XML elements"},
        {DocxError::not_word_document("root is x"), "NotWordDocument", "not a Word document: root is x"},
        {DocxError::not_word_xml(), "NotWordXml", "not a Word XML document"},
        {DocxError::password_required(), "PasswordRequired", "this document is protected with a password"},
        {DocxError::password_incorrect(), "PasswordIncorrect", "the password is incorrect"},
        {DocxError::encrypted(""), "Encrypted", "encrypted document: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt_docx_error(c.error), c.text);
        EXPECT_STREQ(docx_error_kind_name(c.error.kind), c.kind);
    }
}

}  // namespace
}  // namespace tressel::docx
