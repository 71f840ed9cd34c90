// Trees and pyramids.
#include <algorithm>
#include <cmath>

#include "docx/smart_art/placement.h"
#include "docx/smart_art/sanitize.h"

namespace tressel::docx::placement {

namespace {

using L = doc::SmartArtLayout;

// Every item is a node; each parent is centred over the leaves below it.
Shapes tree(const doc::SmartArtSpec& spec, float W, float H) {
    const std::span<const doc::SmartArtItem> items = spec.items;
    const size_t count = items.size();
    const std::vector<std::optional<size_t>> parents = smartart_parent_indices(items);
    // Children are collected in item order, which later sets their order from left to right.
    std::vector<std::vector<size_t>> children(count);
    std::vector<size_t> tree_roots;
    for (size_t k = 0; k < count; ++k) {
        if (parents[k])
            children[*parents[k]].push_back(k);
        else
            tree_roots.push_back(k);
    }
    std::vector<size_t> leaves(count, 1);
    // Counts the leaves under each node, walking backwards so that children are summed before
    // their parent. This needs every child to have a higher index than its parent. A root with one
    // leaf child and one child that has two leaves gets 3.
    for (size_t k = count; k-- > 0;) {
        if (children[k].empty()) continue;
        size_t sum = 0;
        for (size_t c : children[k]) sum += leaves[c];
        leaves[k] = sum == 0 ? 1 : sum;
    }
    size_t deepest = 0, total = 0;
    // Rows follow the stored levels, and columns follow the number of leaves over all roots. An
    // item with level 2 therefore sits in the third row whatever its parent is.
    for (const doc::SmartArtItem& item : items) deepest = std::max<size_t>(deepest, item.level);
    for (size_t r : tree_roots) total += leaves[r];
    const float T = static_cast<float>(deepest + 1);
    const float colW = W / static_cast<float>(std::max<size_t>(total, 1));
    const float rowH = H / T;
    std::vector<float> left(count, 0);
    const auto span = [&](size_t k) { return static_cast<float>(leaves[k]) * colW; };
    float x = 0;
    for (size_t r : tree_roots) {
        left[r] = x;
        x = x + span(r);
    }
    // Hands each child a slice of its parent's span, as wide as its leaf count. Going forwards
    // matters here, since left[k] must be final before the children of k are placed.
    for (size_t k = 0; k < count; ++k) {
        x = left[k];
        for (size_t c : children[k]) {
            left[c] = x;
            x = x + span(c);
        }
    }
    // The node takes at most 88% of a leaf column and 62% of a row, whichever limit bites first.
    // All nodes share one size, so one crowded level makes the whole tree smaller.
    const float nodeW = std::min(rowH * 0.62f * 1.8f, colW * 0.88f);
    const float nodeH = std::min(0.8f * nodeW, rowH * 0.62f);
    const float vOff = (rowH - nodeH) * 0.5f;
    const auto top = [&](size_t k) { return static_cast<float>(items[k].level) * rowH + vOff; };
    const auto centre_x = [&](size_t k) { return left[k] + span(k) * 0.5f; };
    Shapes out;
    // All connectors are added before any node. Each parent gets a stem down to midY, a bar across
    // its children, and a drop to each child.
    for (size_t k = 0; k < count; ++k) {
        if (children[k].empty()) continue;
        const uint32_t A = smartart_accent(spec.colors, k);
        const float px = centre_x(k);
        const float pBottom = top(k) + nodeH;
        // The first child stands for all of them: the bar has a single height, and so do the ends
        // of the drops.
        const float cTop = top(children[k].front());
        const float midY = (pBottom + cTop) * 0.5f;
        out.push_back(connector({px, pBottom}, {px, midY}, A));
        float lo = centre_x(children[k].front()), hi = lo;
        for (size_t c : children[k]) {
            lo = std::min(lo, centre_x(c));
            hi = std::max(hi, centre_x(c));
        }
        // A single child has lo equal to hi, so the bar would have no length and is left out.
        if (hi - lo > 0.5f) out.push_back(connector({lo, midY}, {hi, midY}, A));
        for (size_t c : children[k]) out.push_back(connector({centre_x(c), midY}, {centre_x(c), cTop}, A));
    }
    for (size_t k = 0; k < count; ++k) {
        SmartArtShape node = node_shape("roundRect", centre_x(k) - nodeW * 0.5f, top(k), nodeW, nodeH,
                                        smartart_accent(spec.colors, k));
        // Each item has a node of its own here, so the shape index among the nodes is the item
        // index, and the lines are requested with false where show_root passes true.
        node.item = k;
        node.lines = smartart_node_lines(items, k, false);
        out.push_back(std::move(node));
    }
    return out;
}

}  // namespace

Shapes layout_smartart_hierarchy(const doc::SmartArtSpec& spec, float W, float H) {
    const L layout = spec.layout;
    // The tree is built with the two dimensions exchanged and then mirrored across the diagonal,
    // which turns rows of levels into columns. Connectors go through the same swap, so they still
    // meet their nodes. The styles below do not apply to this layout.
    if (layout == L::HorizontalHierarchy) {
        Shapes out = tree(spec, H, W);
        for (SmartArtShape& s : out) {
            std::swap(s.x, s.y);
            std::swap(s.width, s.height);
            std::swap(s.text_x, s.text_y);
            std::swap(s.text_width, s.text_height);
        }
        return out;
    }
    Shapes out = tree(spec, W, H);
    for (SmartArtShape& s : out) {
        // tree() sets lines on nodes and not on connectors, so this test keeps the node styles off
        // the connectors.
        if (s.lines.empty()) continue;
        switch (layout) {
            case L::OrganizationChart:
                s.preset = "rect";
                s.fill = {SmartArtColorRef::Light, 0, 1};
                s.line = accent_color(1);
                s.dark_text = true;
                break;
            case L::TableHierarchy:
                s.preset = "rect";
                s.fill = tinted(25000, 1);
                s.dark_text = true;
                break;
            case L::LabeledHierarchy:
                s.preset = "round2SameRect";
                s.line = accent_color(1);
                s.line_width = 2;
                break;
            case L::CircleHierarchy:
                s.preset = "ellipse";
                inset_text_rect(s, 0.15f, 0.15f, 0.7f, 0.7f);
                break;
            default:
                break;
        }
    }
    return out;
}

// Cuts a triangle into N bands of equal height, one for each root, with the first at the tip. The
// first loop builds an upright pyramid, and the second adapts the finished bands to the layout.
Shapes layout_smartart_pyramid(const doc::SmartArtSpec& spec, float W, float H) {
    const L layout = spec.layout;
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const size_t n = roots.size();
    if (n == 0) return {};
    const float N = static_cast<float>(n);
    // PyramidList keeps the right part of the area free for the text, which the second loop places
    // from 0.6 W to 0.98 W.
    const float Wp = layout == L::PyramidList ? 0.55f * W : W;
    const float g = std::min(1.3f * H, Wp);
    const float m = (Wp - g) * 0.5f;
    const float e = H / N;
    Shapes out;
    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const float fk = static_cast<float>(k);
        const uint32_t A = smartart_accent(spec.colors, k);
        SmartArtShape band;
        if (k == 0) {
            band = node_shape("triangle", (g - g / N) * 0.5f + m, 0, g / N, e, A);
            band.text_x = band.x + 0.22f * (g / N);
            band.text_y = 0.4f * e;
            band.text_width = 0.56f * (g / N);
            band.text_height = 0.56f * e;
        } else {
            // D and E are the widths of the triangle at the upper and lower edge of the band. With
            // g = 400, N = 4 and k = 2 they are 200 and 300, so each band starts as wide as the
            // one above ends.
            const float D = g * fk / N;
            const float E = (fk + 1) * g / N;
            band = node_shape("trapezoid", (g - E) * 0.5f + m, e * fk, E, e, A);
            // A trapezoid states its side inset in 1/100000 of its shorter side. For D = 200, E =
            // 300 and e = 100 the inset is 50, giving 50000. The 0.01 floor avoids a division by
            // zero, and the clamp comes before the conversion to an integer.
            const float adjust = std::round((E - D) * 0.5f / std::max(std::min(e, E), 0.01f) * 100000);
            band.adjust = static_cast<int64_t>(std::clamp(adjust, 0.0f, 10000000.0f));
            const float tw = (D + E) * 0.5f * 0.8f;
            band.text_x = Wp * 0.5f - tw * 0.5f;
            band.text_y = e * fk + 0.08f * e;
            band.text_width = tw;
            band.text_height = 0.84f * e;
        }
        band.item = roots[k];
        band.lines = smartart_node_lines(spec.items, roots[k], true);
        out.push_back(std::move(band));
    }
    for (size_t k = 0; k < out.size(); ++k) {
        SmartArtShape& s = out[k];
        if (layout == L::InvertedPyramid) {
            // Mirrors the band in the area: the tip band moves from y = 0 to H - e. The text
            // rectangle is mirrored separately because it has its own coordinates.
            s.y = H - s.y - s.height;
            s.text_y = H - s.text_y - s.text_height;
            s.rotation = 180;
        } else if (layout == L::SegmentedPyramid) {
            // Leaves a 4% margin on each side. The position must change before the size, since it
            // uses the full width and height, and the text rectangle stays as it was.
            s.x = s.x + 0.04f * s.width;
            s.y = s.y + 0.04f * s.height;
            s.width = 0.92f * s.width;
            s.height = 0.92f * s.height;
            s.line_width = 2;
        } else if (layout == L::PyramidList) {
            s.text_x = 0.6f * W;
            s.text_y = s.y + 0.1f * s.height;
            s.text_width = 0.38f * W;
            s.text_height = 0.8f * s.height;
            s.dark_text = true;
            s.fill = tinted(70000, smartart_accent(spec.colors, k));
        }
    }
    return out;
}

}  // namespace tressel::docx::placement
