#pragma once
// What a document holds that an HWPX package has no place for, beside the
// header's own (header.h): the tab words an HWP 5 text keeps after each tab,
// property bits no element writes, codes outside the words of an attribute,
// characters XML cannot hold. One loss per kind, counting what holds it.

#include "model/document.h"
#include "serializer/error.h"

namespace drel::serializer::hwpx {

void note_document_losses(const model::HwpDocument& doc, LossReport& losses);

// The line property word an hp:lineShape written from `attr` reads back as:
// codes outside the element's words fall back to their defaults.
uint32_t line_attr_as_written(uint32_t attr);

// The numbering kind an object's stored word names (bits 26-27: 0 none,
// 1 picture, 2 table, 3 equation; bit 28, which files set beside it, is no
// part of it).
uint32_t numbering_kind(uint32_t attr);
// The kind a picture's numberingType is written with: the kind its word
// names; where it names none, a picture of its own is numbered as a picture
// and a group member, which is numbered with its group, as none.
uint32_t picture_numbering_as_written(uint32_t attr, bool member);

}  // namespace drel::serializer::hwpx
