// The footnote and endnote shapes of a section as the note properties of
// its word section; settings the word model cannot express refuse.

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

// `endnote` decides how placement and numbering are read: numbering 2 restarts footnotes at each
// page but refuses endnotes.
Result<doc::NoteProps> convert_note_props_to_word(const model::NoteShape& shape, bool endnote) {
    doc::NoteProps p;
    // 32767 is the largest start accepted.
    if (shape.start_number >= 32768) return fail("UNSUPPORTED_NOTE_START");
    if (endnote) {
        switch (shape.placement) {
            case 0: p.pos = doc::NotePosition::DocEnd; break;
            case 1: p.pos = doc::NotePosition::SectEnd; break;
            default: return fail("UNSUPPORTED_ENDNOTE_PLACEMENT");
        }
        switch (shape.numbering) {
            case 0: p.num_restart = doc::NoteNumRestart::Continuous; break;
            case 1: p.num_restart = doc::NoteNumRestart::EachSect; break;
            default: return fail("UNSUPPORTED_ENDNOTE_PAGE_RESTART");
        }
    } else {
        // For footnotes the position comes from this attribute bit; `placement` is tested only by
        // the caller, against the column count.
        p.pos = (shape.attr & 0x2000) ? doc::NotePosition::BeneathText : doc::NotePosition::PageBottom;
        // Numbering kinds past restart-at-each-page have no meaning: continuous.
        p.num_restart = shape.numbering == 1   ? doc::NoteNumRestart::EachSect
                        : shape.numbering == 2 ? doc::NoteNumRestart::EachPage
                                               : doc::NoteNumRestart::Continuous;
    }
    // The codes have gaps, such as 6, 7 and 9, and those refuse. list_num_fmt in numbering.cpp
    // maps the same codes but falls back to decimal, so a format added here may be wanted there
    // too.
    switch (shape.number_format) {
        case 0: p.num_fmt = doc::NumFmt::Decimal; break;
        case 1: p.num_fmt = doc::NumFmt::DecimalEnclosedCircle; break;
        case 2: p.num_fmt = doc::NumFmt::UpperRoman; break;
        case 3: p.num_fmt = doc::NumFmt::LowerRoman; break;
        case 4: p.num_fmt = doc::NumFmt::UpperLetter; break;
        case 5: p.num_fmt = doc::NumFmt::LowerLetter; break;
        case 8: p.num_fmt = doc::NumFmt::Ganada; break;
        case 10: p.num_fmt = doc::NumFmt::Chosung; break;
        case 12: p.num_fmt = doc::NumFmt::KoreanCounting; break;
        case 14: p.num_fmt = doc::NumFmt::IdeographEnclosedCircle; break;
        case 16: p.num_fmt = doc::NumFmt::IdeographTraditional; break;
        default: return fail("UNSUPPORTED_NOTE_NUMBER_FORMAT");
    }
    // A start of 0 leaves num_start unset; 5 is passed on as 5.
    if (shape.start_number != 0) p.num_start = shape.start_number;
    return p;
}

// A shape is converted only when its kind of note is present, so an unsupported setting for absent
// notes cannot refuse the section.
Result<void> convert_note_settings_to_word(const model::Section& section, doc::SectionProps& props, bool has_footnotes,
                                           bool has_endnotes) {
    const model::SectionDef& def = section.section_def;
    if (has_footnotes) {
        // Reads props.columns, so the columns must be filled in before this call. With one column,
        // a nonzero placement passes.
        if (props.columns.count >= 2 && def.footnote_shape.placement != 0)
            return fail("UNSUPPORTED_FOOTNOTE_COLUMN_PLACEMENT");
        auto p = convert_note_props_to_word(def.footnote_shape, false);
        if (!p) return std::unexpected(std::move(p.error()));
        props.footnote_pr = *p;
    }
    if (has_endnotes) {
        auto p = convert_note_props_to_word(def.endnote_shape, true);
        // On this failure footnote_pr may already be set, so props should not be used after an
        // error.
        if (!p) return std::unexpected(std::move(p.error()));
        props.endnote_pr = *p;
    }
    return {};
}

}  // namespace mirn::hwp_to_word
