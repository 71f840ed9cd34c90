/*
 * Holds the comparisons, copy-on-write steps and range checks behind the document model. RunProps
 * keeps a digest next to its shared properties; assignment and modify() recompute it, so a
 * comparison can reject most unequal pairs early. Blocks follow the same copy-before-change idea
 * through make_unique_block. Shape effects pass through one clean-up routine, which the chart
 * format check reuses by comparing the result with its input.
 */
#include "word/doc/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace tressel::doc {

namespace math {
// Defined here because the lists hold MNode, which is complete only further down the header; the
// member comparison needs the whole type.
bool Frac::operator==(const Frac&) const = default;
bool Script::operator==(const Script&) const = default;
bool Rad::operator==(const Rad&) const = default;
bool Nary::operator==(const Nary&) const = default;
bool Delim::operator==(const Delim&) const = default;
bool Func::operator==(const Func&) const = default;
bool Lim::operator==(const Lim&) const = default;
bool Acc::operator==(const Acc&) const = default;
bool Bar::operator==(const Bar&) const = default;
bool BorderBox::operator==(const BorderBox&) const = default;
bool Boxed::operator==(const Boxed&) const = default;
bool GroupChr::operator==(const GroupChr&) const = default;
bool EqArr::operator==(const EqArr&) const = default;
bool Matrix::operator==(const Matrix&) const = default;
bool Phant::operator==(const Phant&) const = default;
}  // namespace math

bool MNode::operator==(const MNode&) const = default;

bool GroupChild::operator==(const GroupChild&) const = default;
bool obj::Group::operator==(const Group&) const = default;

namespace {

const CharProps& absent_char_props() {
    static const CharProps kAbsent{};
    return kAbsent;
}

// A digest of the members runs differ in most. Equal properties give equal
// digests (both zeros read as one), so different digests mean different
// properties; equal digests prove nothing. Properties with every member
// absent give 0, as a handle without a value has.
uint64_t raw_digest(const CharProps& c) {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](uint64_t v) {
        h = (h ^ v) * 0x100000001b3ull;
        h ^= h >> 31;
    };
    // std::hash is only fixed within one program run, so a digest must not be stored or sent
    // elsewhere.
    const auto text = [&](const std::optional<std::string>& s) { mix(s ? std::hash<std::string>{}(*s) + 1 : 0); };
    // Absent, false and true mix in as 0, 1 and 2.
    const auto flag = [&](const std::optional<bool>& b) { mix(b ? 1u + *b : 0); };
    const auto number = [&](const std::optional<float>& f) {
        if (!f) return mix(0);
        const float v = *f == 0.0f ? 0.0f : *f;
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        // Bit 32 marks a present number, so 0.0 differs from an absent one.
        mix((uint64_t{1} << 32) | bits);
    };
    text(c.style);
    text(c.font);
    number(c.size);
    flag(c.bold);
    flag(c.italic);
    mix(c.underline ? 1u + static_cast<uint64_t>(*c.underline) : 0);
    flag(c.strike);
    mix(c.color ? 1u + c.color->index() : 0);
    if (const Rgb* rgb = c.color ? std::get_if<Rgb>(&*c.color) : nullptr)
        mix((uint64_t{rgb->r} << 16) | (uint64_t{rgb->g} << 8) | rgb->b);
    mix(c.vert_align ? 1u + static_cast<uint64_t>(*c.vert_align) : 0);
    flag(c.hidden);
    text(c.lang);
    text(c.link);
    // Widened first, so 0xFFFFFFFF plus 1 does not wrap to the 0 of an absent index.
    mix(c.ins ? uint64_t{*c.ins} + 1 : 0);
    mix(c.del ? uint64_t{*c.del} + 1 : 0);
    return h;
}

uint64_t char_props_digest(const CharProps& c) {
    // The XOR moves the all-absent digest to 0 and keeps unequal digests unequal.
    static const uint64_t kAbsent = raw_digest(absent_char_props());
    return raw_digest(c) ^ kAbsent;
}

}  // namespace

RunProps::RunProps(CharProps p) { *this = std::move(p); }

RunProps& RunProps::operator=(CharProps p) {
    // Taken before the move, which would leave `p` emptied.
    digest_ = char_props_digest(p);
    p_ = std::make_shared<CharProps>(std::move(p));
    return *this;
}

const CharProps& RunProps::get() const { return p_ ? *p_ : absent_char_props(); }

// A sole owner is edited in place; the caller must run refresh() afterwards.
CharProps& RunProps::unshare() {
    if (!p_) p_ = std::make_shared<CharProps>();
    else if (p_.use_count() > 1) p_ = std::make_shared<CharProps>(*p_);
    return *p_;
}

void RunProps::refresh() { digest_ = char_props_digest(*p_); }

bool char_props_is_default(const CharProps& p) {
    static const CharProps kDefault{};
    return p == kDefault;
}

bool shape_extra_is_default(const ShapeExtra& e) {
    static const ShapeExtra kDefault{};
    return e == kDefault;
}

NumFmt parse_num_fmt(std::string_view name) {
    const auto& names = EnumNames<NumFmt>::v;
    // The position in the name table is the enum value, so both must keep the same order; an
    // unknown name reads as Decimal.
    for (size_t i = 0; i < std::size(names); ++i)
        if (names[i] == name) return static_cast<NumFmt>(i);
    return NumFmt::Decimal;
}

bool block_lists_equal(const BlockList& a, const BlockList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;  // the same block (or both empty)
        if (!a[i] || !b[i] || !(*a[i] == *b[i])) return false;
    }
    return true;
}

// A null handle gets an empty paragraph. The copy is one level deep: a table's cells still share
// their blocks, which need their own call before a change.
Block& make_unique_block(BlockRef& ref) {
    if (!ref)
        ref = std::make_shared<Block>();
    else if (ref.use_count() > 1)
        ref = std::make_shared<Block>(*ref);
    return *ref;
}

namespace {

float clean(float v, float if_not_finite, float lo, float hi) {
    // Infinity takes the fallback, not a bound; std::clamp would let NaN through.
    if (!std::isfinite(v)) return if_not_finite;
    return std::clamp(v, lo, hi);
}

bool within(std::optional<float> v, float lo, float hi) {
    return !v || (std::isfinite(*v) && *v >= lo && *v <= hi);
}

}  // namespace

ShapeEffects sanitize_shape_effects(const ShapeEffects& e) {
    ShapeEffects out;
    if (e.shadow) {
        Shadow s = *e.shadow;
        s.transparency = clean(s.transparency, 60.0f, 0.0f, 100.0f);
        s.blur = clean(s.blur, 0.0f, 0.0f, 100.0f);
        s.distance = clean(s.distance, 0.0f, 0.0f, 200.0f);
        if (!std::isfinite(s.angle)) {
            s.angle = 45.0f;
        } else {
            // -30 gives 330 and 725 gives 5.
            float a = std::fmod(std::clamp(s.angle, -1000000.0f, 1000000.0f), 360.0f);
            if (a < 0) a += 360.0f;
            // A tiny negative such as -1e-9 rounds to 360 when 360 is added, and is stored as 0.
            s.angle = (std::isfinite(a) && a < 360.0f) ? a : 0.0f;
        }
        out.shadow = s;
    }
    if (e.glow) {
        Glow g = *e.glow;
        g.size = clean(g.size, 0.0f, 0.0f, 150.0f);
        g.transparency = clean(g.transparency, 60.0f, 0.0f, 100.0f);
        if (g.size > 0) out.glow = g;
    }
    if (e.soft_edge) {
        float r = clean(*e.soft_edge, 0.0f, 0.0f, 100.0f);
        if (r > 0) out.soft_edge = r;
    }
    return out;
}

bool is_valid_chart_area_format(const ChartAreaFormat& f) {
    if (!within(f.gradient_angle, 0.0f, 360.0f)) return false;
    if (!within(f.line_width, 0.0f, 50.0f)) return false;
    if (!within(f.font_size, 1.0f, 200.0f)) return false;
    if (f.layout) {
        const Quad& l = *f.layout;
        if (!within(l[0], -1.0f, 2.0f) || !within(l[1], -1.0f, 2.0f) || !within(l[2], 0.01f, 2.0f) ||
            !within(l[3], 0.01f, 2.0f))
            return false;
    }
    // A shadow angle of 360 turns into 0 and a glow of size 0 is dropped, so both fail here.
    return sanitize_shape_effects(f.effects) == f.effects;
}

}  // namespace tressel::doc
