#pragma once
// Line breaks measured by the browser, and the lines of text boxes fixed
// after composition so that other font metrics keep them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "smart_export/context.h"

namespace drel::smart_export {

// The block's "lineStarts" (character indexes into the runs' text) as line
// feeds in `paragraph`, with one line segment per browser line of the
// block's "line" height. False, and nothing changed, without "lineStarts".
Result<bool> apply_browser_lines(const Json& block, model::HwpParagraph& paragraph);

// The runs' text as the paragraph builder writes it: "\n" for a break run,
// the run's "text" (control characters as spaces) otherwise.
std::string browser_runs_text(const Json& runs);

// One segment per start: the start, k × line height down, the template's
// text height, baseline, column start, width and tag.
std::vector<model::LineSeg> build_line_segs_from_browser_lines(std::span<const uint32_t> starts,
                                                               uint32_t line_height, const model::LineSeg& tmpl);
std::vector<model::LineSeg> collect_browser_line_segs(std::span<const uint32_t> starts, uint32_t line_height,
                                                      const model::LineSeg& tmpl);

// Text boxes of drawing objects placed directly in the sections' paragraphs
// holding one plain paragraph: their composed lines become line feeds and
// the box keeps them (line-wrap mode 1).
void freeze_text_box_lines(model::HwpDocument& document);

}  // namespace drel::smart_export
