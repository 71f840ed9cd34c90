// Browser line breaks and text-box line freezing. Both insert their line
// feeds in one pass, so a long block with many lines stays linear.

#include "smart_export/lines.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/utf.h"

namespace drel::smart_export {

namespace {

// For each character index of `chars` (and the end): whether an extended
// grapheme cluster begins there.
std::vector<uint8_t> cluster_starts(std::string_view text, size_t chars) {
    std::vector<uint8_t> starts(chars + 1, 0);
    // ICU reports boundaries in UTF-16 units, while the table is indexed by code point, so each
    // step is converted by counting code points. For "a", an emoji outside the BMP and "b", the
    // boundaries 0, 1, 3, 4 become 0, 1, 2, 3.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        // Without an iterator every index counts as a cluster start, so the cluster test accepts
        // all offsets and only the caller's other tests apply.
        std::fill(starts.begin(), starts.end(), 1);
        return starts;
    }
    it->setText(u);
    int32_t prev = 0;
    size_t index = 0;
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
        index += static_cast<size_t>(u.countChar32(prev, b - prev));
        prev = b;
        if (index <= chars) starts[index] = 1;
    }
    return starts;
}

// Browser offsets count characters of the runs' plain text, so runs with other content or a tab
// are refused. An empty "vertical" is let through.
bool unsupported_run(const Json& run) {
    for (std::string_view key : {"note", "object", "picture", "shape", "math"})
        if (member(run, key)) return true;
    if (const auto v = text_member(run, "vertical"); v && !v->empty()) return true;
    const auto text = text_member(run, "text");
    return text && text->find('\t') != std::string_view::npos;
}

// The mode occupies bits 3 and 4, so it must be 0 to 3. Setting mode 1 on 0x18 clears both bits
// and leaves 0x08.
void set_line_wrap_mode(model::DrawText& box, uint32_t mode) { box.list_attr = (box.list_attr & ~(3u << 3)) | (mode << 3); }

// Turns the composed line starts into line feeds and then sets mode 1. All positions are found
// before the text is touched, so an early return leaves the box as it was. A box already in mode 1
// is skipped, which makes a second call harmless.
void freeze_one(model::DrawText& box) {
    if (box.paragraphs.size() != 1 || ((box.list_attr >> 3) & 3) == 1) return;
    model::HwpParagraph& p = box.paragraphs.front();
    if (!p.controls.empty() || p.text.find_first_of("\t\n") != std::string::npos) return;
    if (p.line_segs.empty()) return;
    if (p.line_segs.size() > 1) {
        std::vector<size_t> at;
        at.reserve(p.line_segs.size() - 1);
        // Starts at 1 because the first line needs no feed before it.
        for (size_t k = 1; k < p.line_segs.size(); ++k) {
            const uint32_t start = p.line_segs[k].text_start;
            // Maps a segment's text position to a character index; the search relies on ascending
            // offsets. With offsets 0, 1, 3, 4, a line starting at 3 gives index 2, while a start
            // of 2 falls inside a character and abandons the freeze.
            const auto found = std::lower_bound(p.char_offsets.begin(), p.char_offsets.end(), start);
            if (found == p.char_offsets.end() || *found != start) return;
            const auto index = static_cast<size_t>(found - p.char_offsets.begin());
            if (index == 0 || (!at.empty() && index <= at.back())) return;
            at.push_back(index);
        }
        model::insert_line_breaks(p, at);
    }
    // Also reached by a box with a single line, which gets the mode without any line feed.
    set_line_wrap_mode(box, 1);
}

}  // namespace

std::string browser_runs_text(const Json& runs) {
    std::string out;
    if (!runs.is_array()) return out;
    for (const Json& run : runs) {
        // A break run adds only the line feed; its own "text", if present, is ignored.
        if (flag_member(run, "break")) out.push_back('\n');
        else if (const auto text = text_member(run, "text")) out += replace_control_characters(*text);
    }
    return out;
}

std::vector<model::LineSeg> build_line_segs_from_browser_lines(std::span<const uint32_t> starts,
                                                               uint32_t line_height, const model::LineSeg& tmpl) {
    std::vector<model::LineSeg> segs;
    segs.reserve(starts.size());
    const auto height = static_cast<int32_t>(std::min<uint32_t>(line_height, INT32_MAX));
    for (size_t k = 0; k < starts.size(); ++k) {
        model::LineSeg s;
        s.text_start = starts[k];
        // Far-down lines stop at the largest position rather than wrap.
        s.vertical_pos = static_cast<int32_t>(std::min<uint64_t>(uint64_t(k) * uint64_t(height), INT32_MAX));
        s.line_height = height;
        s.text_height = tmpl.text_height;
        s.baseline_distance = tmpl.baseline_distance;
        s.line_spacing = 0;
        s.column_start = tmpl.column_start;
        s.segment_width = tmpl.segment_width;
        s.tag = tmpl.tag;
        segs.push_back(s);
    }
    return segs;
}

std::vector<model::LineSeg> collect_browser_line_segs(std::span<const uint32_t> starts, uint32_t line_height,
                                                      const model::LineSeg& tmpl) {
    return build_line_segs_from_browser_lines(starts, line_height, tmpl);
}

// Checks the offsets against the runs' text, inserts the line feeds, then rebuilds the segments
// from the finished paragraph text. The runs' text must be the end of the paragraph's text, since
// the paragraph may begin with characters of its own.
Result<bool> apply_browser_lines(const Json& block, model::HwpParagraph& paragraph) {
    const Json* line_starts = member(block, "lineStarts");
    if (!line_starts) return false;
    if (!line_starts->is_array()) return fail("Invalid browser lines");
    const auto runs = require_array(block, "runs");
    if (!runs) return std::unexpected(runs.error());
    for (const Json& run : **runs)
        if (unsupported_run(run)) return fail("Unsupported browser lines");

    const std::string text = browser_runs_text(**runs);
    if (paragraph.text.size() < text.size() ||
        std::string_view(paragraph.text).substr(paragraph.text.size() - text.size()) != text)
        return fail("Invalid browser line source");
    const std::u32string chars = base::utf8_to_utf32(text);
    const size_t n = chars.size();
    const size_t paragraph_chars = paragraph.text_char_count();
    if (paragraph_chars < n) return fail("Invalid browser line source");
    // The number of leading characters that are not from the runs. For a paragraph "1. Hello" with
    // runs "Hello" it is 8 - 5 = 3, so a browser offset of 2 becomes a break at 5.
    const size_t h = paragraph_chars - n;

    const std::vector<uint8_t> clusters = cluster_starts(text, n);
    std::vector<size_t> at;
    at.reserve(line_starts->size());
    for (const Json& value : *line_starts) {
        const auto j = unsigned_value(value);
        // The range test comes first to keep the lookups inside the tables. Offsets must strictly
        // increase, start a grapheme cluster and not touch an existing line feed, where another
        // would make an empty line.
        const bool ok = j && *j > 0 && *j < n && clusters[*j] && chars[*j - 1] != U'\n' && chars[*j] != U'\n' &&
                        (at.empty() || h + *j > at.back());
        if (!ok) return fail("Invalid browser line offset");
        at.push_back(h + static_cast<size_t>(*j));
    }
    model::insert_line_breaks(paragraph, at);

    if (paragraph.line_segs.empty()) return fail("Missing browser line metrics");
    // A copy, because the segments it comes from are replaced below.
    const model::LineSeg tmpl = paragraph.line_segs.front();
    const auto line = require_number(block, "line");
    if (!line) return std::unexpected(line.error());
    // One CSS pixel is 75 units, 7200 to the inch over 96. A line of 20 gives 1500, and values
    // under 1 count as 1 and give 75.
    const uint32_t line_height = round_to_u32(std::max(*line, 1.0) * 75.0);

    std::vector<uint32_t> starts{0};
    size_t index = 0;
    size_t byte = 0;
    const size_t count = paragraph.char_offsets.size();
    // Finds inserted feeds and those of break runs alike. Decoding advances byte, so at a feed
    // both byte and index already name the next character: in "ab", feed, "cd" the second line
    // starts at the offset of character 3.
    while (byte < paragraph.text.size()) {
        const char32_t c = base::decode_utf8(paragraph.text, byte);
        ++index;
        if (c != U'\n') continue;
        // A feed at the very end has no character after it to take an offset from, so the last
        // line's start comes from the character count.
        if (byte >= paragraph.text.size()) starts.push_back(paragraph.char_count > 0 ? paragraph.char_count - 1 : 0);
        else starts.push_back(index < count ? paragraph.char_offsets[index] : paragraph.utf16_position_of_char(index));
    }
    paragraph.line_segs = collect_browser_line_segs(starts, line_height, tmpl);
    paragraph.line_measured = false;
    return true;
}

// Runs after composition, as it needs line segments. It does not descend into groups or into the
// paragraphs of other controls.
void freeze_text_box_lines(model::HwpDocument& document) {
    for (auto& section : document.sections)
        for (auto& paragraph : section.paragraphs)
            for (auto& control : paragraph.controls) {
                model::ShapeObject* shape = control.shape();
                if (!shape || shape->kind() == model::ShapeKind::Group || shape->kind() == model::ShapeKind::Picture)
                    continue;
                model::DrawingObjAttr* drawing = shape->drawing();
                if (drawing && drawing->text_box) freeze_one(*drawing->text_box);
            }
}

}  // namespace drel::smart_export
