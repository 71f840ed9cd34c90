/*
 * Edits and queries one paragraph, held as UTF-8 text, formatting runs measured in bytes, and
 * inline objects. The n-th placeholder in the text stands for the n-th entry of the object list,
 * so code that adds or removes placeholders has to change the objects in step. Edits check that
 * offsets fall on character boundaries, change the text, adjust the runs and then call
 * para_normalize_runs, which makes the runs cover the text exactly. An edit that changes content
 * ends by taking a new revision stamp; para_insert_run and para_normalize_runs leave that to their
 * caller.
 */
#include "word/doc/paragraph.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace tressel::doc {
namespace {

// Three bytes long; the literal 3 in the searches and run lengths below is this length and must
// change with it.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";

// Shared by all threads and paragraphs. Stamps handed out start at 1.
std::atomic<uint64_t> g_paragraph_rev{1};

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Number of placeholders in text[0, end).
uint64_t placeholders_before(std::string_view text, uint64_t end) {
    // The cut at end means a placeholder that only begins before end is not counted.
    std::string_view head = text.substr(0, std::min<uint64_t>(end, text.size()));
    uint64_t n = 0;
    for (size_t pos = head.find(kPlaceholder); pos != std::string_view::npos; pos = head.find(kPlaceholder, pos + 3))
        ++n;
    return n;
}

ModelEditError not_boundary(uint64_t offset) { return {edit_error::NotCharBoundary{offset}}; }

EditResult<void> check_offset(const Paragraph& p, uint64_t offset) {
    if (!is_char_boundary(p.text, offset)) return std::unexpected(not_boundary(offset));
    return {};
}

}  // namespace

// The returned view owns nothing: apart from the tab literal it refers to text held elsewhere, so
// use it before the object changes or goes away. Kinds not listed here show no text.
std::string_view object_visible_text(const InlineObject& o) {
    return std::visit(
        [](const auto& v) -> std::string_view {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, obj::PositionalTab>) return "\t";
            else if constexpr (std::is_same_v<T, obj::Field>) return v.result;
            else if constexpr (std::is_same_v<T, obj::Equation>) return v.linear;
            else if constexpr (std::is_same_v<T, obj::Ruby>) return v.base;
            else if constexpr (std::is_same_v<T, obj::Opaque>) return v.text;
            else return {};
        },
        o.v);
}

// ---- Story ids and positions -------------------------------------------------

std::string story_id_text(const StoryId& s) {
    return s.is_body() ? std::string("Body") : "Part(" + std::to_string(s.id) + ")";
}

std::strong_ordering compare_positions(const DocPosition& a, const DocPosition& b) {
    if (auto c = a.story <=> b.story; c != 0) return c;
    // A path that is a prefix of another sorts first, so 2 comes before 2/0, and both come before
    // 3.
    if (auto c = std::lexicographical_compare_three_way(a.path.begin(), a.path.end(), b.path.begin(), b.path.end());
        c != 0)
        return c;
    return a.offset <=> b.offset;
}

std::pair<DocPosition, DocPosition> order_position_pair(const DocPosition& a, const DocPosition& b) {
    if (compare_positions(a, b) > 0) return {b, a};
    return {a, b};
}

std::string format_block_path(const std::vector<uint32_t>& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) out += '/';
        out += std::to_string(path[i]);
    }
    return out;
}

std::string fmt_model_edit_error(const ModelEditError& e) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, edit_error::NotCharBoundary>)
                return "offset " + std::to_string(v.offset) + " is not a character boundary in the paragraph";
            else if constexpr (std::is_same_v<T, edit_error::NoParagraph>)
                return "no paragraph at " + v.path;
            else if constexpr (std::is_same_v<T, edit_error::NoStory>)
                return "no story " + story_id_text(v.story);
            else
                return v.text;
        },
        e.v);
}

// ---- Stamps, construction and queries ------------------------------------------

uint64_t take_paragraph_rev() { return g_paragraph_rev.fetch_add(1, std::memory_order_relaxed); }

Paragraph new_paragraph() {
    Paragraph p;
    p.rev = take_paragraph_rev();
    return p;
}

Paragraph paragraph_from_text(std::string_view text, CharProps props) {
    Paragraph p = new_paragraph();
    // The new paragraph has no objects, so a placeholder kept from the input would have no object
    // to stand for.
    p.text = strip_object_placeholders(text);
    // The run copies props before the next line moves them into the mark, so the order matters.
    // Empty text gets no run and keeps its formatting in the mark alone.
    if (!p.text.empty()) p.runs.push_back(Run{p.text.size(), props});
    p.mark = std::move(props);
    return p;
}

std::vector<uint64_t> object_placeholder_offsets(std::string_view text) {
    std::vector<uint64_t> out;
    for (size_t pos = text.find(kPlaceholder); pos != std::string_view::npos; pos = text.find(kPlaceholder, pos + 3))
        out.push_back(pos);
    return out;
}

const InlineObject* para_object_at(const Paragraph& p, uint64_t offset) {
    // This also proves offset <= size, so the subtraction on the next line cannot wrap.
    if (!is_char_boundary(p.text, offset)) return nullptr;
    if (p.text.size() - offset < 3 || std::string_view(p.text).substr(offset, 3) != kPlaceholder) return nullptr;
    uint64_t index = placeholders_before(p.text, offset);
    return index < p.objects.size() ? &p.objects[index] : nullptr;
}

std::string paragraph_visible_text(const Paragraph& p) {
    std::string out;
    out.reserve(p.text.size());
    std::string_view text = p.text;
    size_t k = 0, at = 0;
    for (size_t pos = text.find(kPlaceholder); pos != std::string_view::npos; pos = text.find(kPlaceholder, at)) {
        out.append(text.substr(at, pos - at));
        // k advances for a placeholder without an object too, so later ones keep their pairing. A
        // field with result 12 between a and b gives a12b.
        if (k < p.objects.size()) out.append(object_visible_text(p.objects[k]));
        ++k;
        at = pos + 3;
    }
    out.append(text.substr(at));
    return out;
}

std::string strip_object_placeholders(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (size_t pos = text.find(kPlaceholder); pos != std::string_view::npos; pos = text.find(kPlaceholder, at)) {
        out.append(text.substr(at, pos - at));
        at = pos + 3;
    }
    out.append(text.substr(at));
    return out;
}

CharProps char_props_without_link(const CharProps& p) {
    CharProps out = p;
    // The style goes only when a link is present, so this test has to run before link is reset. A
    // Hyperlink style on text without a link stays.
    if (out.link && out.style && *out.style == "Hyperlink") out.style.reset();
    out.link.reset();
    out.link_target_frame.reset();
    return out;
}

bool is_char_boundary(std::string_view text, uint64_t offset) {
    if (offset > text.size()) return false;
    // The end of the text counts as a boundary and must be answered here, since there is no byte
    // at that offset to inspect.
    if (offset == 0 || offset == text.size()) return true;
    return !is_continuation(static_cast<unsigned char>(text[offset]));
}

// ---- Edits ---------------------------------------------------------------------

void para_normalize_runs(Paragraph& p) {
    // Compacts the run list in place: runs that need no change are neither
    // moved nor copied, which keeps edits of long paragraphs cheap.
    const uint64_t len = p.text.size();
    // Afterwards no run is empty, no two neighbours have equal properties, and the lengths add up
    // to the text size. kept is the write position, never ahead of i; d is the text offset covered
    // so far. With 5 bytes of text, runs of 3, 0 and 4 with equal properties become one run of 5.
    std::vector<Run>& runs = p.runs;
    size_t kept = 0;
    uint64_t d = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& r = runs[i];
        // The sum saturates instead of wrapping, so an oversized length is simply clipped to the
        // text on the next line.
        uint64_t end = r.len > std::numeric_limits<uint64_t>::max() - d ? std::numeric_limits<uint64_t>::max() : d + r.len;
        end = std::min(end, len);
        if (end != 0)
            while (end < len && is_continuation(static_cast<unsigned char>(p.text[end]))) ++end;
        if (end <= d) continue;
        if (kept > 0 && runs[kept - 1].props == r.props) {
            runs[kept - 1].len += end - d;
        } else {
            // The test avoids moving a run's properties onto themselves.
            if (kept != i) runs[kept].props = std::move(r.props);
            runs[kept].len = end - d;
            ++kept;
        }
        d = end;
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
    // Text the runs did not reach takes the last run's properties, or the mark's when there is no
    // run at all.
    if (d < len) {
        if (!runs.empty()) runs.back().len += len - d;
        else runs.push_back(Run{len, p.mark});
    }
}

// Expects the len new bytes to be in p.text already, while the runs still describe the text before
// the insertion; normalising against the shorter text would clip the last runs. Inserting 3 bytes
// at 6 into runs of 4 and 6 gives 4, 2, 3 and 4. At a border between runs the new run goes between
// them.
void para_insert_run(Paragraph& p, uint64_t offset, CharProps props, uint64_t len) {
    uint64_t start = 0;
    size_t i = 0;
    for (; i < p.runs.size(); ++i) {
        if (start >= offset) break;
        uint64_t end = start + p.runs[i].len;
        if (offset < end) {
            Run rest{end - offset, p.runs[i].props};
            p.runs[i].len = offset - start;
            p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
            ++i;
            break;
        }
        start = end;
    }
    p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(i), Run{len, std::move(props)});
    para_normalize_runs(p);
}

EditResult<uint64_t> para_insert_text(Paragraph& p, uint64_t offset, std::string_view text, const CharProps& props) {
    if (auto c = check_offset(p, offset); !c) return std::unexpected(c.error());
    // Declared outside the block because text refers to it until the end of the function.
    std::string stripped;
    if (text.find(kPlaceholder) != std::string_view::npos) {
        stripped = strip_object_placeholders(text);
        text = stripped;
    }
    // Nothing was changed, so the revision stays. The count returned is that of the bytes inserted
    // after stripping, which can be less than the caller passed.
    if (text.empty()) return 0;
    p.text.insert(offset, text);
    para_insert_run(p, offset, props, text.size());
    p.rev = take_paragraph_rev();
    return text.size();
}

uint64_t para_append_runs(Paragraph& p, std::string_view text, std::vector<Run> runs) {
    const size_t before = p.text.size();
    const bool has_placeholder = text.find(kPlaceholder) != std::string_view::npos;
    p.runs.reserve(p.runs.size() + runs.size());
    size_t at = 0;
    for (Run& r : runs) {
        // A run longer than the remaining text is clipped, and text beyond the last run is not
        // appended.
        std::string_view piece = text.substr(at, static_cast<size_t>(std::min<uint64_t>(r.len, text.size() - at)));
        at += piece.size();
        std::string stripped;
        if (has_placeholder && piece.find(kPlaceholder) != std::string_view::npos) {
            stripped = strip_object_placeholders(piece);
            piece = stripped;
        }
        if (piece.empty()) continue;
        p.text += piece;
        // The length is that of the stripped piece. New runs are put straight behind the old ones,
        // so the old runs must already cover the old text for the two to line up.
        p.runs.push_back(Run{piece.size(), std::move(r.props)});
    }
    const uint64_t added = p.text.size() - before;
    if (added == 0) return 0;
    para_normalize_runs(p);
    p.rev = take_paragraph_rev();
    return added;
}

EditResult<void> para_insert_object(Paragraph& p, uint64_t offset, InlineObject object, const CharProps& props) {
    if (auto c = check_offset(p, offset); !c) return c;
    uint64_t n = placeholders_before(p.text, offset);
    p.text.insert(offset, kPlaceholder);
    // The number of placeholders before offset is the new object's index: behind one earlier
    // placeholder it goes to index 1. The minimum keeps the iterator in range when the list is
    // shorter than that.
    size_t at = std::min<uint64_t>(n, p.objects.size());
    p.objects.insert(p.objects.begin() + static_cast<std::ptrdiff_t>(at), std::move(object));
    para_insert_run(p, offset, props, 3);
    p.rev = take_paragraph_rev();
    return {};
}

namespace detail {

// Accepts the ends in either order and returns them sorted; when both are off a boundary, the
// lower one is reported.
EditResult<std::pair<uint64_t, uint64_t>> check_range(const Paragraph& p, uint64_t a, uint64_t b) {
    uint64_t lo = std::min(a, b), hi = std::max(a, b);
    if (!is_char_boundary(p.text, lo)) return std::unexpected(not_boundary(lo));
    if (!is_char_boundary(p.text, hi)) return std::unexpected(not_boundary(hi));
    return std::pair{lo, hi};
}

void split_runs_for_format(Paragraph& p, uint64_t lo, uint64_t hi, std::vector<uint8_t>& inside) {
    // Only the runs that straddle lo or hi are cut; a piece is inside when it
    // lies within lo..hi. Empty runs go (normalisation would drop them anyway).
    std::vector<Run>& runs = p.runs;
    // An empty run lying within lo..hi would otherwise be flagged as inside.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Run& r) { return r.len == 0; }), runs.end());
    auto cut_at = [&runs](uint64_t at) {
        uint64_t s = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            uint64_t e = s + runs[i].len;
            // Strict on both sides, so a position on an existing run border cuts nothing and no
            // empty piece arises.
            if (s < at && at < e) {
                Run rest{e - at, runs[i].props};
                runs[i].len = at - s;
                runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
                return;
            }
            if (e >= at) return;
            s = e;
        }
    };
    cut_at(lo);
    cut_at(hi);
    // The flags match runs by index and hold only until the run list changes, as in finish_format.
    // One run of 10 with lo 3 and hi 7 becomes 3, 4 and 3, flagged 0, 1 and 0.
    inside.assign(runs.size(), 0);
    uint64_t s = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        uint64_t e = s + runs[i].len;
        inside[i] = s >= lo && e <= hi;
        s = e;
    }
}

void finish_format(Paragraph& p) {
    // Runs that were cut for the format change and ended up with equal properties are joined again
    // here.
    para_normalize_runs(p);
    p.rev = take_paragraph_rev();
}

}  // namespace detail

EditResult<void> para_delete_range(Paragraph& p, uint64_t a, uint64_t b) {
    auto r = detail::check_range(p, a, b);
    if (!r) return std::unexpected(r.error());
    auto [lo, hi] = *r;
    if (lo == hi) return {};
    // Deleting the whole text leaves no runs, so the first non-empty run's formatting is saved in
    // the mark before the runs shrink. The mark keeps its own ins, del and fmt_change.
    if (lo == 0 && hi == p.text.size()) {
        auto first = std::find_if(p.runs.begin(), p.runs.end(), [](const Run& x) { return x.len > 0; });
        if (first != p.runs.end()) {
            CharProps mark = first->props.get();
            mark.ins = std::move(p.mark.ins);
            mark.del = std::move(p.mark.del);
            mark.fmt_change = std::move(p.mark.fmt_change);
            p.mark = std::move(mark);
        }
    }
    // Both counts need the text as it was before the erase. They give the index range of the
    // deleted objects: removing the first of two placeholders gives 0 and 1, which erases
    // objects[0].
    uint64_t pc = placeholders_before(p.text, lo);
    uint64_t qc = pc + placeholders_before(std::string_view(p.text).substr(lo), hi - lo);
    if (pc < qc && p.objects.size() >= qc)
        p.objects.erase(p.objects.begin() + static_cast<std::ptrdiff_t>(pc),
                        p.objects.begin() + static_cast<std::ptrdiff_t>(qc));
    p.text.erase(lo, hi - lo);
    uint64_t s = 0;
    for (Run& run : p.runs) {
        uint64_t e = s + run.len;
        uint64_t from = std::max(lo, s), to = std::min(hi, e);
        uint64_t overlap = to > from ? to - from : 0;
        run.len -= std::min(overlap, run.len);
        // s advances by the old length, so overlaps are measured in offsets from before the
        // deletion. Deleting 2..7 from runs of 4 and 6 leaves 2 and 3; runs reduced to 0 go in the
        // normalisation.
        s = e;
    }
    para_normalize_runs(p);
    p.rev = take_paragraph_rev();
    return {};
}

EditResult<Paragraph> para_split_off(Paragraph& p, uint64_t offset) {
    if (auto c = check_offset(p, offset); !c) return std::unexpected(c.error());
    // Taken before the resize, after which a split at 0 would look the same as a paragraph that
    // was empty from the start.
    const bool was_empty = p.text.empty();
    Paragraph tail;
    tail.text = p.text.substr(offset);
    uint64_t n = placeholders_before(p.text, offset);
    p.text.resize(offset);
    if (p.objects.size() >= n) {
        tail.objects.assign(std::make_move_iterator(p.objects.begin() + static_cast<std::ptrdiff_t>(n)),
                            std::make_move_iterator(p.objects.end()));
        p.objects.resize(n);
    }
    // The head keeps its runs in place; only the tail's runs move.
    uint64_t s = 0;
    for (size_t i = 0; i < p.runs.size(); ++i) {
        uint64_t e = s + p.runs[i].len;
        // The first run ending past offset is where the tail starts. If it straddles offset, it is
        // divided and i steps past the head's part; splitting runs of 4 and 6 at 6 leaves 4 and 2
        // in the head and gives the tail 4.
        if (e > offset) {
            if (s < offset) {
                tail.runs.reserve(p.runs.size() - i);
                tail.runs.push_back(Run{e - offset, p.runs[i].props});
                p.runs[i].len = offset - s;
                ++i;
            }
            tail.runs.insert(tail.runs.end(), std::make_move_iterator(p.runs.begin() + static_cast<std::ptrdiff_t>(i)),
                             std::make_move_iterator(p.runs.end()));
            p.runs.erase(p.runs.begin() + static_cast<std::ptrdiff_t>(i), p.runs.end());
            break;
        }
        s = e;
    }
    // The tail's mark follows the text just before the split, without its link, so a link does not
    // carry over into the new mark. The search relies on the head's runs having been cut at offset
    // above. A split at 0 of non-empty text hands the whole content over, so the mark is copied
    // unchanged.
    if (offset > 0) {
        const CharProps* before = &p.mark;
        uint64_t end = 0;
        for (const Run& r : p.runs) {
            end += r.len;
            if (end == offset && r.len > 0) {
                before = &r.props.get();
                break;
            }
        }
        tail.mark = char_props_without_link(*before);
    } else if (!was_empty) {
        tail.mark = p.mark;
    } else {
        tail.mark = char_props_without_link(p.runs.empty() ? p.mark : p.runs.front().props.get());
    }
    tail.props = p.props;
    // The section goes with the later of the two paragraphs, and the reset makes sure the head no
    // longer has one whatever the move left behind.
    tail.section = std::move(p.section);
    p.section.reset();
    tail.rev = take_paragraph_rev();
    para_normalize_runs(p);
    para_normalize_runs(tail);
    p.rev = take_paragraph_rev();
    return tail;
}

// Joins other to the end of p; the mark and paragraph properties of p stay and those of other are
// dropped. Runs and objects are concatenated without shifting, so those of p must already match
// its text and placeholders.
void para_append(Paragraph& p, Paragraph other) {
    p.text += other.text;
    p.runs.reserve(p.runs.size() + other.runs.size());
    p.runs.insert(p.runs.end(), std::make_move_iterator(other.runs.begin()), std::make_move_iterator(other.runs.end()));
    p.objects.insert(p.objects.end(), std::make_move_iterator(other.objects.begin()),
                     std::make_move_iterator(other.objects.end()));
    // A section on other replaces that of p; without one, p keeps its own.
    if (other.section) p.section = std::move(other.section);
    // Joins the two runs at the seam when their properties are equal.
    para_normalize_runs(p);
    p.rev = take_paragraph_rev();
}

}  // namespace tressel::doc
