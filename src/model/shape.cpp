/*
 * Gives shapes their geometry and a uniform way to reach their shared attributes. Matrices are
 * multiplied into one transform per shape, and a curve's points become straight or cubic pieces.
 * The ShapeObject accessors visit the variant in `value` and return references or pointers into
 * the alternative held, so these last only while that alternative stays in place.
 */
#include "model/shape.h"

#include <array>

namespace drel::model {

// Product of two affine matrices with an implied last row 0 0 1; the result applies `r` first,
// then `l`. Order matters: a move by 10 as `l` and a scale by 2 as `r` give c = 10, but swapped
// they give c = 20.
Matrix multiply(const Matrix& l, const Matrix& r) {
    Matrix m;
    m.a = l.a * r.a + l.b * r.d;
    m.b = l.a * r.b + l.b * r.e;
    m.c = l.a * r.c + l.b * r.f + l.c;
    m.d = l.d * r.a + l.e * r.d;
    m.e = l.d * r.b + l.e * r.e;
    m.f = l.d * r.c + l.e * r.f + l.f;
    return m;
}

// Builds T * R1 * S1 * R2 * S2 and so on: a point meets the last pair's scale first and the
// translation last. An empty list yields the translation alone.
Matrix compose_shape_matrix(const Matrix& translation, const std::vector<std::pair<Matrix, Matrix>>& scale_rotation) {
    Matrix m = translation;
    for (const auto& [scale, rotation] : scale_rotation) {
        m = multiply(m, rotation);
        m = multiply(m, scale);
    }
    return m;
}

bool curve_is_closed(const CurveShape& curve) {
    return curve.points.size() > 2 && curve.points.front() == curve.points.back();
}

std::vector<CurvePiece> curve_pieces(const CurveShape& curve) {
    const auto& p = curve.points;
    std::vector<CurvePiece> pieces;
    if (p.size() < 2) return pieces;
    const bool closed = curve_is_closed(curve);
    const size_t last = p.size() - 1;
    // The neighbours of point i; on a closed curve the last point is the
    // first one again, so its neighbours wrap past it.
    auto before = [&](size_t i) -> const Point& {
        if (i > 0) return p[i - 1];
        return closed ? p[last - 1] : p[0];
    };
    auto after = [&](size_t i) -> const Point& {
        if (i < last) return p[i + 1];
        return closed ? p[1] : p[last];
    };
    pieces.reserve(last);
    for (size_t i = 0; i < last; ++i) {
        const Point &a = p[i], &b = p[i + 1];
        CurvePiece piece;
        piece.x = b.x;
        piece.y = b.y;
        // A segment without a type entry stays straight.
        if (i < curve.segment_types.size() && curve.segment_types[i] == 1) {
            const Point &a0 = before(i), &b1 = after(i + 1);
            piece.bent = true;
            // Catmull-Rom tangents as Bezier control points: x values 0, 6, 12 on an open curve
            // give the first piece c1x = 1 and c2x = 6 - 12 / 6 = 4.
            piece.c1x = a.x + (static_cast<double>(b.x) - a0.x) / 6.0;
            piece.c1y = a.y + (static_cast<double>(b.y) - a0.y) / 6.0;
            piece.c2x = b.x - (static_cast<double>(b1.x) - a.x) / 6.0;
            piece.c2y = b.y - (static_cast<double>(b1.y) - a.y) / 6.0;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

CommonObjAttr& ShapeObject::common() {
    return std::visit([](auto& v) -> CommonObjAttr& {
        // Tells alternatives held through a pointer-like wrapper from those held by value, at
        // compile time.
        if constexpr (requires { v->common; }) {
            return v->common;
        } else {
            return v.common;
        }
    }, value);
}
const CommonObjAttr& ShapeObject::common() const { return const_cast<ShapeObject*>(this)->common(); }

ShapeComponent& ShapeObject::component() {
    return std::visit([](auto& v) -> ShapeComponent& {
        if constexpr (requires { v->drawing; }) {
            return v->drawing.component;
        } else if constexpr (requires { v->component; }) {
            return v->component;
        } else if constexpr (requires { v.drawing; }) {
            return v.drawing.component;
        } else {
            return v.component;
        }
    }, value);
}
const ShapeComponent& ShapeObject::component() const { return const_cast<ShapeObject*>(this)->component(); }

DrawingObjAttr* ShapeObject::drawing() {
    return std::visit([](auto& v) -> DrawingObjAttr* {
        if constexpr (requires { v->drawing; }) {
            return &v->drawing;
        } else if constexpr (requires { v.drawing; }) {
            return &v.drawing;
        } else {
            return nullptr;
        }
    }, value);
}
const DrawingObjAttr* ShapeObject::drawing() const { return const_cast<ShapeObject*>(this)->drawing(); }

Caption* ShapeObject::caption() {
    // A shape with drawing attributes is settled here, even when its caption is absent.
    if (DrawingObjAttr* d = drawing()) return d->caption ? &*d->caption : nullptr;
    if (auto* g = get_if<GroupShape>()) return g->caption ? &*g->caption : nullptr;
    if (auto* p = get_if<Picture>()) return p->caption ? &*p->caption : nullptr;
    return nullptr;
}
const Caption* ShapeObject::caption() const { return const_cast<ShapeObject*>(this)->caption(); }

std::string_view shape_display_name(ShapeKind kind) {
    // Indexed by ShapeKind's numeric value, so the order must match the enum.
    static constexpr std::array<std::string_view, 10> kNames = {
        "직선", "사각형", "타원", "호", "다각형", "곡선", "묶음", "그림(묶음내)", "차트", "OLE",
    };
    const size_t i = size_t(kind);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

}  // namespace drel::model
