#pragma once
// Package parts the reader kept without modelling them, written back: the
// font table with its embedded fonts, the custom XML and other roots of the
// main document and of the package, and the VBA project of a macro package.
// Parts are copied through the embedded-object writer's part copy, so a part
// reached twice is stored once.

#include <string_view>

#include "docx/write/package_parts.h"
#include "docx/write/story.h"

namespace tressel::docx {

// The kept-part state of a new write: the manifest, the names the writer
// reserves (the VBA project and its related parts, the bibliography item).
void init_kept_part_state(DocxWriteContext& ctx);

// The kept font table copied and related from the main document.
void write_kept_font_table(DocxWriteContext& ctx, RelationshipSet& main_rels);
// The kept roots of one scope ('D' the main document, 'P' the package):
// custom XML parts, and every other root part.
void write_kept_custom_xml_roots(DocxWriteContext& ctx, char scope, RelationshipSet& rels);
void write_kept_unmodelled_roots(DocxWriteContext& ctx, char scope, RelationshipSet& rels);
// Whether the kept roots hold the glossary document as it was read (a
// glossary root of the main document whose part is kept or already copied):
// the unmodelled roots then write it back.
bool kept_glossary_available(const DocxWriteContext& ctx);
// The VBA project with its related parts (macro kinds only; the others
// report it left out).
void write_kept_vba_project(DocxWriteContext& ctx, DocxPackageKind kind, RelationshipSet& main_rels, PartList& list);

// Reports every kept part of the side data the write did not store.
void report_unwritten_kept_parts(DocxWriteContext& ctx, bool (*writer_name)(std::string_view lower_name));

}  // namespace tressel::docx
