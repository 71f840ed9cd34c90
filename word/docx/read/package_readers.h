#pragma once
// The readers of the package-level parts, called by read_document in this
// order: theme, settings, styles, numbering, properties, font table, kept
// roots. Each reads what it can and warns about the rest; none fails.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx/read/read_state.h"
#include "docx/styles/style_sheet.h"
#include "docx/xml.h"
#include "word/doc/document.h"

namespace tressel::docx {

// The last '/'-separated segment of a relationship type, so that a Strict
// type matches its transitional twin ("styles", "officeDocument"...).
std::string_view relationship_kind(const Relationship& r);
// The first internal relationship of that kind.
const Relationship* find_relationship_of_kind(std::span<const Relationship> rels, std::string_view kind);
// A part's root element; none, with a warning, when the part is absent or
// does not read.
std::optional<XmlElement> read_part_root(ReadState& state, std::string_view part_name);

// The theme part's name, colours, fonts, effects preset and fill styles into
// the settings and the context; the built-in theme where the part is
// missing ("theme missing").
void read_theme(ReadState& state, doc::WordDocument& doc);
void read_theme_root(const XmlElement& theme, doc::DocumentSettings& settings);
// The context's colours and fonts from the settings' theme members.
void theme_context_from_settings(const doc::DocumentSettings& settings, ThemeContext& ctx);

// The settings part into the settings record and the context (colour-scheme
// mapping, theme font languages); the whole part kept as
// "tressel:settings.orig" when it holds what the model does not. An
// enforced document protection is held by the model (its attributes of
// other names are not kept, with a warning naming them); one that is not
// enforced stays in the kept part.
void read_settings(ReadState& state, doc::WordDocument& doc);
void read_settings_root(const XmlElement& root, doc::DocumentSettings& settings, ThemeContext& ctx,
                        std::span<const Relationship> settings_rels, const WarningSink& warn = {});

// The styles part: document defaults, latent styles, every `w:style` in
// document order, then the built-in quick styles the part lacks.
void read_styles(ReadState& state, doc::WordDocument& doc);
WordStyleSheet read_styles_root(const ThemeContext& ctx, const XmlElement& root);

// The numbering part: abstract definitions and instances in document order.
void read_numbering(ReadState& state, doc::WordDocument& doc);
doc::WordNumbering read_numbering_root(const ThemeContext& ctx, const XmlElement& root);

// Core, application and custom properties of the package.
void read_properties(ReadState& state, doc::WordDocument& doc);
doc::CoreProperties read_core_properties(const XmlElement& root);
// The lines of "tressel:app.kept": key TAB value for the application
// properties the writer writes back.
std::string read_app_kept(const XmlElement& root);

// Records the parts the model holds (main part, styles, numbering,
// settings, theme, notes, comments, headers, footers, properties): never kept.
void note_modelled_parts(ReadState& state);
// The font table with the fonts it relates to, kept under their own names.
void keep_font_table(ReadState& state, doc::WordDocument& doc);
// The roots markers, the VBA project and the other package relationships
// the model does not hold.
void keep_unmodelled_roots(ReadState& state, doc::WordDocument& doc);
// The manifest of every kept part into the side data.
void finish_kept_parts(ReadState& state, doc::WordDocument& doc);

}  // namespace tressel::docx
