/*
 * Turns one tab element into a TabStop: the position decides whether there is a stop at all, then
 * alignment and leader are matched by exact text.
 */
#include "docx/read/tab_stop.h"

#include <string_view>

#include "docx/values.h"

namespace tressel::docx {

std::optional<doc::TabStop> read_tab_stop(const XmlElement& e) {
    const auto pos_text = xml_attr(e, "w:pos");
    // A plain number is divided by 20, so "720" gives 36 points.
    const auto pos = pos_text ? parse_length_pt(*pos_text, 20) : std::nullopt;
    if (!pos) return std::nullopt;
    doc::TabStop tab;
    tab.pos = *pos;
    const std::string_view val = xml_attr(e, "w:val").value_or("");
    // With no match the default of TabStop stays. "clear" is returned as a stop like the others,
    // so callers have to check for that alignment.
    if (val == "center") tab.align = doc::TabAlign::Center;
    else if (val == "right" || val == "end") tab.align = doc::TabAlign::Right;
    else if (val == "decimal") tab.align = doc::TabAlign::Decimal;
    else if (val == "bar") tab.align = doc::TabAlign::Bar;
    else if (val == "clear") tab.align = doc::TabAlign::Clear;
    const std::string_view leader = xml_attr(e, "w:leader").value_or("");
    // "heavy" and "underscore" share one leader, so the difference between them is not kept.
    if (leader == "dot") tab.leader = doc::TabLeader::Dot;
    else if (leader == "hyphen") tab.leader = doc::TabLeader::Hyphen;
    else if (leader == "heavy" || leader == "underscore") tab.leader = doc::TabLeader::Underscore;
    else if (leader == "middleDot") tab.leader = doc::TabLeader::MiddleDot;
    return tab;
}

}  // namespace tressel::docx
