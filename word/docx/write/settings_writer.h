#pragma once
// The settings part of a DOCX package: the settings the model holds, merged
// into the settings part kept from the package read, so that settings the
// model does not describe survive.

#include <string>

#include "docx/write/package_parts.h"
#include "word/doc/document.h"

namespace tressel::docx {

struct SettingsNotes {
    bool footnotes = false;  // the package has a footnotes part
    bool endnotes = false;
};

// The text of word/settings.xml; an attached template adds its external
// relationship to `rels`.
std::string write_settings_part(const doc::WordDocument& d, SettingsNotes notes, RelationshipSet& rels);

}  // namespace tressel::docx
