#pragma once
// The DOCX writer's entry: one word document into the bytes of a DOCX
// package. The caller's document is never changed, and equal documents give
// equal bytes. What the writer leaves out is listed in the write report.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "docx/error.h"
#include "docx/write/package_parts.h"
#include "docx/write/write_report.h"
#include "word/doc/document.h"

namespace tressel::docx {

struct DocxWriteContext;
class RelationshipSet;

struct DocxWriteResult {
    std::vector<uint8_t> bytes;
    WriteReport report;
};

// The package bytes, or the ZIP writer's failure, or a package that would
// hold two parts whose names differ only in ASCII case.
std::expected<std::vector<uint8_t>, DocxError> write_docx(const doc::WordDocument& doc,
                                                          DocxPackageKind kind = DocxPackageKind::Document);
std::expected<DocxWriteResult, DocxError> write_docx_with_report(const doc::WordDocument& doc,
                                                                 DocxPackageKind kind = DocxPackageKind::Document);

// The ordered part list (what the ZIP writer stores), with the report.
std::expected<std::vector<PackagePart>, DocxError> build_docx_parts(const doc::WordDocument& doc,
                                                                    DocxPackageKind kind, WriteReport& report);

// The styles and numbering parts of a document.
std::string write_styles_part(const doc::WordDocument& doc, WriteReport* report = nullptr);
// With a write context and the numbering part's relationships, the picture
// bullets are written too, their images copied into the package.
std::string write_numbering_part(const doc::WordDocument& doc, WriteReport* report = nullptr,
                                 DocxWriteContext* ctx = nullptr, RelationshipSet* rels = nullptr);

// Whether the glossary differs from the one the document was read with (by
// the fingerprint the reader left), or, for a document not read with one,
// from an empty glossary.
bool glossary_changed_since_read(const doc::WordDocument& doc);

// Names of the parts the writer makes itself: a kept part must never take one.
bool is_writer_part_name(std::string_view lower_case_name);

}  // namespace tressel::docx
