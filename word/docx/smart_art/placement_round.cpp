// Cycles, radials, Venn and the relationship layouts.
#include <algorithm>
#include <cmath>

#include "docx/drawing/smartart_geometry.h"
#include "docx/smart_art/placement.h"
#include "docx/smart_art/sanitize.h"

namespace tressel::docx::placement {

namespace {

using L = doc::SmartArtLayout;

float rad(float degrees) { return degrees * kRadiansPerDegree; }

// With y growing downwards, 0 degrees is to the right of c, 90 is below it and -90 is straight
// above, so increasing angles run clockwise.
Point on_circle(Point c, float radius, float degrees) {
    return {c.x + radius * std::cos(rad(degrees)), c.y + radius * std::sin(rad(degrees))};
}

// A round node of diameter d centred on p, its text in the middle 70 %.
SmartArtShape round_node(Point p, float d, uint32_t accent) {
    SmartArtShape s = node_shape("ellipse", p.x - d * 0.5f, p.y - d * 0.5f, d, d, accent);
    inset_text_rect(s, 0.15f, 0.15f, 0.7f, 0.7f);
    return s;
}

// The cycle of the roots; family rules by layout.
Shapes cycle(const doc::SmartArtSpec& spec, float W, float H) {
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const size_t n = roots.size();
    // At least 1, so the divisions below hold for an empty list, which yields no shapes.
    const float N = static_cast<float>(std::max<size_t>(n, 1));
    const float S = std::min(W, H);
    const Point C{W * 0.5f, H * 0.5f};
    float d, s = 0;
    if (n <= 1) {
        d = S * 0.5f;
    } else {
        // Neighbouring centres on a circle of radius R are 2 * R * s apart.
        s = std::sin(kPi / N);
        const float cap = 0.32f * S;
        d = cap;
        // The diameter should be 62 % of the distance between neighbours, but that distance
        // depends on R, which depends on d. Four rounds approximate the solution: for six nodes s
        // is 0.5 and d goes from 0.32 S through 0.211, 0.245 and 0.234 to 0.237 S. With three
        // nodes the cap of 0.32 S decides.
        for (int i = 0; i < 4; ++i) d = std::min((S - d) * 0.5f * 2 * s * 0.62f, cap);
    }
    // Makes R plus half a node equal to S / 2, so the nodes just reach the edge of the centred
    // square.
    const float R = (S - d) * 0.5f;
    Shapes out;
    if (n >= 2) {
        // Arrow length is 60 % of the free gap between two nodes. Six nodes with S = 100 have
        // centres 38.1 apart and a diameter of 23.7, which leaves 14.4 and gives an arrow of about
        // 8.6. Gaps too tight for a length above 2 get no arrows at all.
        const float Lg = (s * (R + R) - d) * 0.6f;
        if (Lg > 2) {
            const float T = std::min(0.6f * Lg, 0.25f * d);
            for (size_t a = 0; a < n; ++a) {
                // Halfway between node a and the next one: with four nodes the first arrow sits at
                // -45 degrees.
                const float theta = static_cast<float>(a) * 360 / N - 90 + 180 / N;
                SmartArtShape arrow = tinted_arrow(C.x + R * std::cos(rad(theta)) - Lg * 0.5f,
                                                   C.y + R * std::sin(rad(theta)) - T * 0.5f, Lg, T,
                                                   smartart_accent(spec.colors, a));
                // The clockwise tangent at theta; four nodes give 45, 135, 225 and 315.
                float rotation = std::fmod(theta + 90, 360.0f);
                if (rotation < 0) rotation += 360;
                arrow.rotation = rotation;
                out.push_back(std::move(arrow));
            }
        }
    }
    for (size_t j = 0; j < n; ++j) {
        const Point P = n <= 1 ? C : on_circle(C, R, static_cast<float>(j) * 360 / N - 90);
        SmartArtShape node = round_node(P, d, smartart_accent(spec.colors, j));
        // An index into spec.items, not the position j among the roots.
        node.item = roots[j];
        node.lines = smartart_node_lines(spec.items, roots[j], true);
        out.push_back(std::move(node));
    }
    return out;
}

}  // namespace

// Restyles the finished cycle for each layout; positions and sizes stay as computed, and only
// RadialCycle adds shapes.
Shapes layout_smartart_cycle(const doc::SmartArtSpec& spec, float W, float H) {
    Shapes out = cycle(spec, W, H);
    const L layout = spec.layout;
    for (SmartArtShape& s : out) {
        // Arrows carry no lines, and that is the only thing telling them from nodes here. A node
        // must therefore have at least one line, even for an empty text.
        const bool node = !s.lines.empty();
        if (layout == L::ContinuousCycle && node) {
            s.preset = "ellipse";
            s.line = no_color();
        } else if (layout == L::SegmentedCycle) {
            if (node) {
                s.preset = "hexagon";
                inset_text_rect(s, 0.2f, 0.2f, 0.6f, 0.6f);
            } else {
                s.fill = no_color();
                s.line = accent_color(1);
            }
        } else if (layout == L::RadialCycle && node) {
            s.preset = "roundRect";
            s.fill = tinted(45000, 1);
        } else if (layout == L::GearCycle && node) {
            s.preset = "gear6";
            inset_text_rect(s, 0.251753f, 0.2532746f, 0.496494f, 0.49345f);
        } else if (layout == L::TextCycle && node) {
            s.fill = no_color();
            s.line = no_color();
            s.dark_text = true;
        }
    }
    if (layout == L::RadialCycle) {
        const Point C{W * 0.5f, H * 0.5f};
        const size_t count = out.size();
        Shapes spokes;
        // Each spoke goes in at the front, so the spokes end up in reverse node order. They are
        // gathered apart and then put before all other shapes, which keeps the indices into out
        // valid during the loop.
        for (size_t i = 0; i < count; ++i)
            if (!out[i].lines.empty()) spokes.insert(spokes.begin(), connector(C, box_centre(out[i]), 1));
        out.insert(out.begin(), spokes.begin(), spokes.end());
    }
    return out;
}

// Item 0 is the centre and the satellites stand around it, starting at the top. Connectors come
// first in the result, then the centre, then the satellites; the restyling at the end finds
// connectors by their "line" preset.
Shapes layout_smartart_radial(const doc::SmartArtSpec& spec, float W, float H) {
    const float S = std::min(W, H);
    const Point C{W * 0.5f, H * 0.5f};
    const uint32_t scheme = smartart_accent(spec.colors, 0);
    const std::vector<std::optional<size_t>> parents = smartart_parent_indices(spec.items);
    const std::vector<size_t> satellites = radial_satellites(parents, 1, parents.size());
    const size_t n = satellites.size();
    Shapes out;
    if (n == 0) {
        SmartArtShape centre = node_shape("ellipse", C.x - S * 0.25f, C.y - S * 0.25f, S * 0.5f, S * 0.5f, scheme);
        inset_text_rect(centre, 0.15f, 0.15f, 0.7f, 0.7f);
        centre.item = 0;
        centre.lines = smartart_node_lines(spec.items, 0, false);
        out.push_back(std::move(centre));
    } else {
        const float fn = static_cast<float>(n);
        // For a single satellite sin(pi) would be practically zero and shrink D to nothing, so 1
        // is used.
        const float t = n == 1 ? 1.0f : std::sin(kPi / fn);
        const float cap = 0.24f * S;
        float D = cap;
        // The same four-round approximation as in cycle, with 85 % of the neighbour distance and a
        // cap of 0.24 S. The cap decides up to eight satellites; twelve give about 0.18 S.
        for (int i = 0; i < 4; ++i) D = std::min((S - D) * 0.5f * 2 * t * 0.85f, cap);
        const float R = (S - D) * 0.5f;
        // Twice the distance from C to the inner edge of the satellites, less a gap of 0.03 S,
        // held between 0.05 S and 0.36 S. With D = 0.24 S, R is 0.38 S and the room is 0.46 S, so
        // K becomes 0.36 S.
        const float K = std::max(0.05f * S, std::min(0.36f * S, ((R - 0.5f * D) + (-0.03f * S)) * 2));
        for (size_t i = 0; i < n; ++i)
            out.push_back(connector(C, on_circle(C, R, static_cast<float>(i) * 360 / fn - 90), scheme));
        SmartArtShape centre = round_node(C, K, scheme);
        centre.item = 0;
        centre.lines = smartart_node_lines(spec.items, 0, false);
        out.push_back(std::move(centre));
        for (size_t i = 0; i < n; ++i) {
            SmartArtShape sat = round_node(on_circle(C, R, static_cast<float>(i) * 360 / fn - 90), D,
                                           smartart_accent(spec.colors, i + 1));
            sat.item = satellites[i];
            sat.lines = smartart_node_lines(spec.items, satellites[i], true);
            out.push_back(std::move(sat));
        }
    }
    const L layout = spec.layout;
    if (layout == L::RadialList) {
        for (SmartArtShape& s : out)
            if (s.preset != "line") {
                s.preset = "roundRect";
                // Replaces the inset meant for ellipses, 70 % of the box, with the wider one for
                // rectangular shapes.
                standard_text_rect(s);
            }
    } else if (layout == L::ConvergingRadial || layout == L::DivergingRadial) {
        for (SmartArtShape& s : out) {
            if (s.preset != "line") continue;
            // Rebuilds the line's direction from its box, where flip means that it rises from left
            // to right. This and M must be read before the box is overwritten below.
            const Point v{s.width, s.flip ? -s.height : s.height};
            const Point M = box_centre(s);
            const float len = std::hypot(v.x, v.y);
            // The box does not record which end is the centre, so the sign of the dot product with
            // M - C tells. For a satellite on the left, v points right towards C and the result is
            // false.
            const bool outward = v.x * (M.x - C.x) + v.y * (M.y - C.y) >= 0;
            s.preset = "rightArrow";
            // An unrotated box as long as the line and centred on its midpoint, so that the
            // rotation lays it along the line.
            s.x = M.x - len * 0.5f;
            s.y = M.y - 0.008f * S;
            s.width = len;
            s.height = 0.016f * S;
            s.rotation = std::atan2(v.y, v.x) * 57.2958f;
            // Turns the arrow round when it points the wrong way: away from the centre for
            // ConvergingRadial, towards it for DivergingRadial.
            if ((layout == L::ConvergingRadial && outward) || (layout == L::DivergingRadial && !outward))
                s.rotation += 180;
            s.fill = accent_color(1);
            s.line = no_color();
        }
    }
    return out;
}

Shapes venn(const doc::SmartArtSpec& spec, float W, float H) {
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const size_t n = roots.size();
    const float N = static_cast<float>(std::max<size_t>(n, 1));
    const float S = std::min(W, H);
    const Point C{W * 0.5f, H * 0.5f};
    // k is the ratio of rho to r. It puts neighbouring centres 1.5 r apart, less than two radii,
    // so the circles overlap. Three circles give k = 0.866, r = 0.268 S and rho = 0.232 S; a
    // single circle has k = 0 and fills the square.
    const float k = n >= 2 ? std::max(0.75f / std::sin(kPi / N), 0.6f) : 0.0f;
    const float r = S / ((1 + k) * 2);
    const float rho = k * r;
    // Two circles stand side by side, the first on the left; otherwise the first is at the top.
    const float start = n == 2 ? 180.0f : -90.0f;
    Shapes out;
    out.reserve(3 * n);
    // Whole passes, so that all fills precede all outlines and these precede all labels. Each root
    // yields three shapes, and only its label carries the item and the lines.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const uint32_t A = smartart_accent(spec.colors, i);
            const float theta = static_cast<float>(i) * 360 / N + start;
            const Point P = on_circle(C, rho, theta);
            if (pass < 2) {
                SmartArtShape c = node_shape("ellipse", P.x - r, P.y - r, 2 * r, 2 * r, A);
                if (pass == 0) {
                    c.alpha = 60000;
                    c.fill = tinted(40000, A);
                    c.line = no_color();
                } else {
                    c.fill = no_color();
                    c.line = accent_color(A);
                    c.line_width = 1.5f;
                }
                out.push_back(std::move(c));
                continue;
            }
            const float lw = 1.1f * r, lh = 0.8f * r;
            // Moves the label outwards from the circle's centre, away from the overlap in the
            // middle.
            const Point anchor = n < 2 ? P : on_circle(P, 0.35f * r, theta);
            SmartArtShape label;
            label.preset = "rect";
            label.x = label.text_x = anchor.x - lw * 0.5f;
            label.y = label.text_y = anchor.y - lh * 0.5f;
            label.width = label.text_width = lw;
            label.height = label.text_height = lh;
            label.fill = no_color();
            label.line = no_color();
            label.dark_text = true;
            label.item = roots[i];
            label.lines = smartart_node_lines(spec.items, roots[i], true);
            out.push_back(std::move(label));
        }
    }
    return out;
}

// Places every item regardless of its level, unlike cycle and venn, which take the roots.
Shapes relationship(const doc::SmartArtSpec& spec, float W, float H) {
    const L layout = spec.layout;
    const size_t count = spec.items.size();
    const float N = static_cast<float>(std::max<size_t>(count, 1));
    const float S = std::min(W, H);
    Shapes out;
    for (size_t i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        const uint32_t A = smartart_accent(spec.colors, i);
        SmartArtShape s;
        if (layout == L::Target) {
            // Concentric circles from the outside in: four items give diameters of S, 0.75 S, 0.5
            // S and 0.25 S. The text goes in a strip at the top of each. In a 100 by 100 frame the
            // first strip runs from 2 to 10.5, and the next circle starts at 12.5.
            const float di = (1 - fi / N) * S;
            s = node_shape("ellipse", (W - di) * 0.5f, (H - di) * 0.5f, di, di, A);
            s.text_x = s.x + 0.18f * di;
            s.text_y = s.y + 0.02f * di;
            s.text_width = 0.64f * di;
            s.text_height = std::min(0.7f * di, 0.34f * H / N);
        } else if (layout == L::Balance) {
            // Each item has a column W / N wide with its box centred in it: for W = 400 and four
            // items, the second box starts at 111 and is 78 wide.
            s = node_shape("roundRect", W * fi / N + (W / N - 0.78f * W / N) * 0.5f, 0.18f * H, 0.78f * W / N,
                           0.32f * H, A);
        } else if (layout == L::Equation) {
            s = node_shape("roundRect", W * fi / N + (W / N - 0.66f * W / N) * 0.5f, 0.25f * H, 0.66f * W / N,
                           0.5f * H, A);
        } else {
            // Rings advance by 0.75 D, so N of them span D * (0.75 N + 0.25); D is the largest
            // that fits W, limited to 0.72 H.
            const float D = std::min(W / (0.75f * N + 0.25f), 0.72f * H);
            s = node_shape("ellipse", D * fi * 0.75f, (H - D) * 0.5f, D, D, A);
            s.fill = no_color();
            s.line = accent_color(A);
            s.line_width = 3;
            s.dark_text = true;
            inset_text_rect(s, 0.2f, 0.2f, 0.6f, 0.6f);
        }
        s.item = i;
        s.lines = smartart_node_lines(spec.items, i, false);
        out.push_back(std::move(s));
        // Operators sit on the column borders, with none after the last item. The one before the
        // last item is the equals sign, so three items read a + b = c and two read a = b.
        if (layout == L::Equation && fi + 1 < N) {
            out.push_back(node_shape(fi + 2 == N ? "mathEqual" : "mathPlus", (fi + 1) * W / N - 0.09f * W / N,
                                     0.41f * H, 0.18f * W / N, 0.18f * H, A));
        }
    }
    if (layout == L::Balance) {
        // Both go in at the front, so the triangle ends up first, then the beam, then the boxes.
        // The boxes end at 0.5 H, the beam lies at 0.56 H and the triangle starts at 0.58 H.
        out.insert(out.begin(), connector({0.05f * W, 0.56f * H}, {0.95f * W, 0.56f * H}, 1));
        out.insert(out.begin(), node_shape("triangle", 0.4f * W, 0.58f * H, 0.2f * W, 0.35f * H, 1));
    }
    return out;
}

}  // namespace tressel::docx::placement
