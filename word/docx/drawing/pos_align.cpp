/*
 * Compares the keyword exactly, case included and untrimmed, so "Left" or " left" gives none; both
 * axes share one set of results.
 */
#include "docx/drawing/pos_align.h"

namespace tressel::docx {

std::optional<doc::AnchorAlign> parse_pos_align(std::string_view keyword) {
    using A = doc::AnchorAlign;
    if (keyword == "left" || keyword == "top") return A::Start;
    if (keyword == "center") return A::Center;
    if (keyword == "right" || keyword == "bottom") return A::End;
    if (keyword == "inside") return A::Inside;
    if (keyword == "outside") return A::Outside;
    return std::nullopt;
}

}  // namespace tressel::docx
