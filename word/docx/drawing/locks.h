#pragma once
// The DrawingML lock elements (`a:picLocks`, `a:spLocks`, `a:cxnSpLocks`,
// `a:graphicFrameLocks`): which flags each kind carries, reading them into
// the word model's lock set and writing them back.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

enum class LockKind : uint8_t { Picture, Shape, Connector, GraphicFrame };

// "a:picLocks", "a:spLocks", "a:cxnSpLocks", "a:graphicFrameLocks".
std::string_view lock_element_name(LockKind kind);

// The locks element of `kind` among the children of `parent` (the first
// one): each flag the kind carries is set when its attribute reads true.
// None without a parent or without such a child.
std::optional<doc::DrawingLocks> read_drawing_locks(const XmlElement* parent, LockKind kind);

// The locks of a picture's `pic:cNvPicPr`: none for the common picture
// default (exactly noChangeArrowheads and noChangeAspect), a set of false
// flags without an `a:picLocks`, the set as read otherwise.
std::optional<doc::DrawingLocks> read_picture_locks(const XmlElement* cnv_pic_pr);

// One attribute with the value "1" per set flag the kind carries, in the
// order of the lock table; empty for no set.
std::vector<XmlAttribute> drawing_locks_attrs(const doc::DrawingLocks* locks, LockKind kind);

// The locks element as an empty element, or nothing when no flag is written.
void write_drawing_locks(std::string& out, const doc::DrawingLocks* locks, LockKind kind);

// A non-visual element (`wp:cNvGraphicFramePr`, `pic:cNvPicPr`,
// `wps:cNvSpPr`) with its attributes, holding the locks element when there is
// one, else empty.
void write_cnv_pr_with_locks(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs,
                             const doc::DrawingLocks* locks, LockKind kind);

}  // namespace tressel::docx
