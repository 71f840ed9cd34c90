#pragma once
// 3D model descriptions for the tests and benchmarks: a tetrahedron, a
// sphere of 64 rings of 64 points (4,096 vertices) with as many triangles as
// asked, and random valid meshes.

#include <cmath>
#include <numbers>
#include <random>

#include "docx/model3d/model3d_spec.h"

namespace tressel::docx::testing {

inline Model3dSpec model3d_tetrahedron() {
    Model3dSpec s;
    s.mesh.vertices = {{0, 0, 0}, {0.9f, 0, 0}, {0, 0.9f, 0}, {0, 0, 0.9f}};
    s.mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    s.rotation = {20, 30, 10};
    s.color = {200, 60, 30};
    return s;
}

// Quads between the rings (8,064 triangles), then fans over the end rings
// and repeats of the first triangle up to `triangles` (at most 8,192).
inline Model3dSpec model3d_sphere(size_t triangles) {
    Model3dSpec s;
    constexpr uint32_t kRings = 64, kPoints = 64;
    for (uint32_t r = 0; r < kRings; ++r) {
        const double theta = std::numbers::pi * (r + 0.5) / kRings;
        for (uint32_t p = 0; p < kPoints; ++p) {
            const double phi = 2 * std::numbers::pi * p / kPoints;
            s.mesh.vertices.push_back({static_cast<float>(0.99 * std::sin(theta) * std::cos(phi)),
                                       static_cast<float>(0.99 * std::cos(theta)),
                                       static_cast<float>(0.99 * std::sin(theta) * std::sin(phi))});
        }
    }
    const auto at = [](uint32_t r, uint32_t p) { return r * kPoints + p % kPoints; };
    for (uint32_t r = 0; r + 1 < kRings; ++r)
        for (uint32_t p = 0; p < kPoints; ++p) {
            s.mesh.triangles.push_back({at(r, p), at(r + 1, p), at(r + 1, p + 1)});
            s.mesh.triangles.push_back({at(r, p), at(r + 1, p + 1), at(r, p + 1)});
        }
    for (uint32_t p = 1; p + 1 < kPoints && s.mesh.triangles.size() < triangles; ++p) {
        s.mesh.triangles.push_back({at(0, 0), at(0, p + 1), at(0, p)});
        if (s.mesh.triangles.size() < triangles)
            s.mesh.triangles.push_back({at(kRings - 1, 0), at(kRings - 1, p), at(kRings - 1, p + 1)});
    }
    while (s.mesh.triangles.size() < triangles) s.mesh.triangles.push_back(s.mesh.triangles.front());
    s.mesh.triangles.resize(std::min(s.mesh.triangles.size(), std::max<size_t>(triangles, 1)));
    s.rotation = {-30, 45, 0};
    s.color = {40, 120, 220};
    return s;
}

// A valid mesh of random points inside the unit sphere: up to `max_vertices`
// vertices and `max_triangles` triangles of distinct indices.
inline Model3dSpec model3d_random(std::mt19937& rng, size_t max_vertices, size_t max_triangles) {
    std::uniform_real_distribution<float> coord(-1, 1);
    std::uniform_real_distribution<float> angle(-360, 360);
    const size_t nv = 3 + rng() % (max_vertices - 2);
    const size_t nt = 1 + rng() % max_triangles;
    Model3dSpec s;
    while (s.mesh.vertices.size() < nv) {
        std::array<float, 3> p{coord(rng), coord(rng), coord(rng)};
        if ((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2] <= 1.0f) s.mesh.vertices.push_back(p);
    }
    for (size_t i = 0; i < nt; ++i) {
        const uint32_t n = static_cast<uint32_t>(nv);
        uint32_t a = rng() % n, b = rng() % n, c = rng() % n;
        while (b == a) b = rng() % n;
        while (c == a || c == b) c = rng() % n;
        s.mesh.triangles.push_back({a, b, c});
    }
    s.rotation = {angle(rng), rng() % 4 == 0 ? 0.0f : angle(rng), angle(rng)};
    s.color = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    return s;
}

}  // namespace tressel::docx::testing
