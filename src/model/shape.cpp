#include "model/shape.h"

#include <array>

namespace drel::model {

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

Matrix compose_shape_matrix(const Matrix& translation, const std::vector<std::pair<Matrix, Matrix>>& scale_rotation) {
    Matrix m = translation;
    for (const auto& [scale, rotation] : scale_rotation) {
        m = multiply(m, rotation);
        m = multiply(m, scale);
    }
    return m;
}

CommonObjAttr& ShapeObject::common() {
    return std::visit([](auto& v) -> CommonObjAttr& {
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
    if (DrawingObjAttr* d = drawing()) return d->caption ? &*d->caption : nullptr;
    if (auto* g = get_if<GroupShape>()) return g->caption ? &*g->caption : nullptr;
    if (auto* p = get_if<Picture>()) return p->caption ? &*p->caption : nullptr;
    return nullptr;
}
const Caption* ShapeObject::caption() const { return const_cast<ShapeObject*>(this)->caption(); }

std::string_view shape_display_name(ShapeKind kind) {
    static constexpr std::array<std::string_view, 10> kNames = {
        "직선", "사각형", "타원", "호", "다각형", "곡선", "묶음", "그림(묶음내)", "차트", "OLE",
    };
    const size_t i = size_t(kind);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

}  // namespace drel::model
