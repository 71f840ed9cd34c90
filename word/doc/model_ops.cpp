/*
 * Computes differences and merges of formatting properties, flattens the content controls of a
 * block list into markers, and parses attribute strings into enums. The minus function clears what
 * a run shares with its base, while the overlay functions write set members over a base in place;
 * paragraph overlay hands its frame to the frame overlay. Marker collection walks top-level blocks
 * in order and borrows pointers from them. The parsers return nullopt for unknown text, and only
 * the wrap-side parser tolerates surrounding white space and differing ASCII case.
 */
#include "word/doc/model_ops.h"

#include <algorithm>

#include "word/doc/paragraph.h"

namespace tressel::doc {

namespace {

// Resets the member to its default-constructed value, which for an optional means unset; a member
// that differs from the base is left as it is.
template <class T>
void drop_if_equal(T& run, const T& base) {
    if (run == base) run = T{};
}

}  // namespace

// Takes the run by value, so the caller's copy stays intact and the trimmed copy is returned.
CharProps char_props_minus_base(CharProps run, const CharProps& base) {
#define TRESSEL_MINUS(m) drop_if_equal(run.m, base.m)
    TRESSEL_MINUS(style);
    TRESSEL_MINUS(font);
    TRESSEL_MINUS(font_hansi);
    TRESSEL_MINUS(font_hint);
    TRESSEL_MINUS(font_binding);
    TRESSEL_MINUS(sym_font);
    TRESSEL_MINUS(size);
    TRESSEL_MINUS(bold);
    TRESSEL_MINUS(italic);
    TRESSEL_MINUS(underline);
    TRESSEL_MINUS(underline_color);
    TRESSEL_MINUS(strike);
    TRESSEL_MINUS(double_strike);
    {
        // Must be evaluated before the two drops below, because they may clear the binding being
        // compared.
        const bool bindings_differ = !(run.color_binding == base.color_binding);
        auto own = run.color;
        TRESSEL_MINUS(color);
        TRESSEL_MINUS(color_binding);
        // Puts back a color that matched the base when the bindings differ. With the same red on
        // both sides but a binding only on the base, the result keeps red; dropping it would let
        // the base's bound color show through.
        if (bindings_differ) run.color = std::move(own);
    }
    TRESSEL_MINUS(highlight);
    {
        // Shading follows the same rule as color: an equal value survives if its binding differs
        // from the base's.
        const bool bindings_differ = !(run.shading_binding == base.shading_binding);
        auto own = run.shading;
        TRESSEL_MINUS(shading);
        TRESSEL_MINUS(shading_binding);
        if (bindings_differ) run.shading = own;
    }
    TRESSEL_MINUS(border);
    TRESSEL_MINUS(vert_align);
    TRESSEL_MINUS(caps);
    TRESSEL_MINUS(small_caps);
    TRESSEL_MINUS(hidden);
    TRESSEL_MINUS(spacing);
    TRESSEL_MINUS(scale);
    TRESSEL_MINUS(position);
    TRESSEL_MINUS(kern);
    TRESSEL_MINUS(outline);
    TRESSEL_MINUS(shadow);
    TRESSEL_MINUS(emboss);
    TRESSEL_MINUS(engrave);
    // Compared feature by feature only when both sides have the group. If just the run has it, it
    // is kept whole.
    if (run.open_type && base.open_type) {
        OpenTypeFeatures& o = *run.open_type;
        const OpenTypeFeatures& b = *base.open_type;
        drop_if_equal(o.ligatures, b.ligatures);
        drop_if_equal(o.number_form, b.number_form);
        drop_if_equal(o.number_spacing, b.number_spacing);
        drop_if_equal(o.stylistic_sets, b.stylistic_sets);
        drop_if_equal(o.contextual_alternates, b.contextual_alternates);
        // Once no feature is left, the group itself is removed, so an empty group does not pass
        // for a run-level setting.
        if (!o.ligatures && !o.number_form && !o.number_spacing && !o.stylistic_sets && !o.contextual_alternates)
            run.open_type.reset();
    }
    TRESSEL_MINUS(lang);
    TRESSEL_MINUS(lang_ea);
    TRESSEL_MINUS(no_proof);
    TRESSEL_MINUS(rtl);
    TRESSEL_MINUS(cs);
    TRESSEL_MINUS(font_cs);
    TRESSEL_MINUS(font_ea);
    TRESSEL_MINUS(size_cs);
    TRESSEL_MINUS(bold_cs);
    TRESSEL_MINUS(italic_cs);
    TRESSEL_MINUS(lang_bidi);
    TRESSEL_MINUS(east_asian_layout);
    TRESSEL_MINUS(link);
    TRESSEL_MINUS(link_target_frame);
    TRESSEL_MINUS(ins);
    TRESSEL_MINUS(del);
#undef TRESSEL_MINUS
    return run;
}

void text_frame_overlay(TextFrame& base, const TextFrame& o) {
// Copies a member only when it tests true, so unset members of o never erase the base. For a
// std::optional the test is presence, so an engaged false or 0 still overrides. The macro stays
// defined through para_props_overlay and relies on parameters named base and o.
#define TRESSEL_TAKE(m) if (o.m) base.m = o.m
    TRESSEL_TAKE(w);
    TRESSEL_TAKE(h);
    TRESSEL_TAKE(h_exact);
    TRESSEL_TAKE(h_anchor);
    TRESSEL_TAKE(v_anchor);
    TRESSEL_TAKE(wrap);
    TRESSEL_TAKE(h_space);
    TRESSEL_TAKE(v_space);
    TRESSEL_TAKE(anchor_lock);
    // Position and alignment on an axis are replaced as a pair. If the base has x and o has only
    // x_align, x is cleared, so the old offset cannot linger beside the new alignment.
    if (o.x || o.x_align) {
        base.x = o.x;
        base.x_align = o.x_align;
    }
    if (o.y || o.y_align) {
        base.y = o.y;
        base.y_align = o.y_align;
    }
}

void para_props_overlay(ParaProps& base, const ParaProps& o) {
    TRESSEL_TAKE(style);
    TRESSEL_TAKE(align);
    TRESSEL_TAKE(text_alignment);
    TRESSEL_TAKE(indent_left);
    TRESSEL_TAKE(indent_right);
    TRESSEL_TAKE(indent_first);
    TRESSEL_TAKE(indent_left_chars);
    TRESSEL_TAKE(indent_right_chars);
    TRESSEL_TAKE(indent_first_chars);
    TRESSEL_TAKE(space_before);
    TRESSEL_TAKE(space_after);
    TRESSEL_TAKE(space_before_lines);
    TRESSEL_TAKE(space_after_lines);
    TRESSEL_TAKE(space_before_auto);
    TRESSEL_TAKE(space_after_auto);
    TRESSEL_TAKE(line_spacing);
    TRESSEL_TAKE(contextual_spacing);
    TRESSEL_TAKE(mirror_indents);
    TRESSEL_TAKE(keep_next);
    TRESSEL_TAKE(keep_lines);
    TRESSEL_TAKE(page_break_before);
    TRESSEL_TAKE(widow_control);
    TRESSEL_TAKE(outline_level);
    TRESSEL_TAKE(numbering);
    TRESSEL_TAKE(tabs);
    // Either half being set replaces both, so a base binding never stays attached to shading that
    // came from o.
    if (o.shading || o.shading_binding) {
        base.shading = o.shading;
        base.shading_binding = o.shading_binding;
    }
    TRESSEL_TAKE(borders);
    TRESSEL_TAKE(suppress_hyphens);
    TRESSEL_TAKE(suppress_line_numbers);
    TRESSEL_TAKE(bidi);
    TRESSEL_TAKE(drop_cap);
    TRESSEL_TAKE(drop_cap_margin);
    TRESSEL_TAKE(drop_cap_distance);
    TRESSEL_TAKE(drop_cap_font);
    // Frames merge member by member instead of being replaced: an overlay that sets only w keeps
    // the base's h. A missing base frame is created empty first.
    if (o.frame) {
        if (!base.frame) base.frame.emplace();
        text_frame_overlay(*base.frame, *o.frame);
    }
    TRESSEL_TAKE(kinsoku);
    TRESSEL_TAKE(word_wrap);
    TRESSEL_TAKE(overflow_punct);
    TRESSEL_TAKE(top_line_punct);
    TRESSEL_TAKE(auto_space_de);
    TRESSEL_TAKE(auto_space_dn);
    TRESSEL_TAKE(snap_to_grid);
    TRESSEL_TAKE(adjust_right_indent);
#undef TRESSEL_TAKE
}

// Markers hold pointers to controls inside blocks, so they are valid only while the list and its
// contents stay alive and unmodified.
std::vector<ControlMarker> collect_control_markers(const BlockList& blocks) {
    // Bounds the output for one table, since close is a plain count: a value of 25000 yields 10000
    // end markers.
    constexpr uint32_t kMaxTableEnds = 10000;
    std::vector<ControlMarker> out;
    for (size_t bi = 0; bi < blocks.size(); ++bi) {
        // Null entries are skipped but still counted, so bi remains the real index into blocks.
        if (!blocks[bi]) continue;
        // All of a table's starts come before its ends, at offset 0. Cell contents are not
        // searched.
        if (const auto* t = std::get_if<Table>(&blocks[bi]->v)) {
            for (const ContentControl& c : t->controls.open)
                out.push_back({ControlMarker::Kind::TableStart, &c, 0, false, bi});
            uint32_t ends = std::min(t->controls.close, kMaxTableEnds);
            for (uint32_t i = 0; i < ends; ++i) out.push_back({ControlMarker::Kind::End, nullptr, 0, false, bi});
            continue;
        }
        // Any alternative other than Table must be Paragraph here, otherwise std::get throws.
        const auto& p = std::get<Paragraph>(blocks[bi]->v);
        bool any = std::any_of(p.objects.begin(), p.objects.end(), [](const InlineObject& o) {
            return std::holds_alternative<obj::ControlStart>(o.v) || std::holds_alternative<obj::ControlEnd>(o.v);
        });
        // Avoids scanning the text for placeholders when the paragraph has no control objects.
        if (!any) continue;
        std::vector<uint64_t> offsets = object_placeholder_offsets(p.text);
        // The k-th placeholder in the text belongs to the k-th object; the loop stops at the
        // shorter list, so surplus entries on either side produce nothing.
        for (size_t k = 0; k < offsets.size() && k < p.objects.size(); ++k) {
            const InlineObject& o = p.objects[k];
            if (const auto* cs = std::get_if<obj::ControlStart>(&o.v))
                out.push_back({ControlMarker::Kind::ParagraphStart, &cs->control, offsets[k], false, bi});
            else if (std::holds_alternative<obj::ControlEnd>(o.v))
                out.push_back({ControlMarker::Kind::End, nullptr, offsets[k], true, bi});
        }
    }
    return out;
}

namespace {

// Length of the Unicode white-space character starting at s[i], or 0.
size_t space_at_front(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    // Entries are two or three bytes long; space_at_back relies on that upper limit.
    static constexpr std::string_view kWide[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (std::string_view w : kWide)
        if (s.starts_with(w)) return w.size();
    return 0;
}

// Tries suffixes of one to three bytes and accepts one only if a white-space character fills it
// exactly. For " a" the two-byte suffix reports length 1, not 2, so nothing is trimmed.
size_t space_at_back(std::string_view s) {
    if (s.empty()) return 0;
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (space_at_front(s.substr(s.size() - n)) == n) return n;
    return 0;
}

// The size check must come first, because std::equal reads as many bytes from b as a has. Only A
// to Z are folded, independent of locale.
bool equals_ascii_ci(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto low = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
               return low(x) == low(y);
           });
}

}  // namespace

// Trims one character per pass until the helpers return 0, so " Left\n" gives Left. All-blank
// input becomes empty and matches nothing; inner spaces are kept, so "both sides" is rejected.
std::optional<WrapTextSide> parse_wrap_text_side(std::string_view s) {
    while (size_t n = space_at_front(s)) s.remove_prefix(n);
    while (size_t n = space_at_back(s)) s.remove_suffix(n);
    if (equals_ascii_ci(s, "both") || equals_ascii_ci(s, "bothSides")) return WrapTextSide::BothSides;
    if (equals_ascii_ci(s, "left")) return WrapTextSide::Left;
    if (equals_ascii_ci(s, "right")) return WrapTextSide::Right;
    if (equals_ascii_ci(s, "largest")) return WrapTextSide::Largest;
    return std::nullopt;
}

// Matching is exact: "Left" or " left" yields nullopt.
std::optional<PtabAlign> parse_ptab_align(std::string_view s) {
    if (s == "left") return PtabAlign::Left;
    if (s == "center") return PtabAlign::Center;
    if (s == "right") return PtabAlign::Right;
    return std::nullopt;
}

// Also case-sensitive and untrimmed, so "distributeletter" is not recognized.
std::optional<RubyAlign> parse_ruby_align(std::string_view s) {
    if (s == "center") return RubyAlign::Center;
    if (s == "distributeLetter") return RubyAlign::DistributeLetter;
    if (s == "distributeSpace") return RubyAlign::DistributeSpace;
    if (s == "left") return RubyAlign::Left;
    if (s == "right") return RubyAlign::Right;
    if (s == "rightVertical") return RubyAlign::RightVertical;
    return std::nullopt;
}

}  // namespace tressel::doc
