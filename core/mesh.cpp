/*
 * Turns filled shapes into one shared list of coloured vertices and triangle indices. Most
 * outlines end in Polygon, which cuts them into triangles; the gradient writes its own four
 * corners because their colours differ. Calls append to the builder's mesh and return the builder,
 * so index order is paint order. Build hands out a measured copy, and the builder can go on
 * adding.
 */
#include "core/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

MeshBuilder& MeshBuilder::Polygon(const std::vector<Vec2>& points, Color color) {
    if (points.size() < 3) return *this;
    // Taken before the new points go in, since indices count from the start of the whole mesh.
    const int base = static_cast<int>(mesh_.vertices.size());
    for (const Vec2& p : points) mesh_.vertices.push_back({p.x, p.y, color});
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        // A fan around the first point, which covers the outline only if it is convex. Four points
        // on base 8 give 8, 9, 10 and 8, 10, 11.
        mesh_.indices.insert(mesh_.indices.end(), {base, base + i, base + i + 1});
    }
    return *this;
}

MeshBuilder& MeshBuilder::Triangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
    return Polygon({a, b, c}, color);
}

MeshBuilder& MeshBuilder::Rect(float cx, float cy, float w, float h, Color color) {
    const float hw = w / 2, hh = h / 2;
    return Polygon({{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}, {cx - hw, cy + hh}},
                   color);
}

MeshBuilder& MeshBuilder::RoundedRect(float cx, float cy, float w, float h, float radius,
                                      Color color) {
    // Capped at half the shorter side: a 10 by 4 box asked for radius 3 gets 2, and its short ends
    // become half circles.
    radius = std::min({radius, w / 2, h / 2});
    if (radius <= 0) return Rect(cx, cy, w, h, color);
    std::vector<Vec2> pts;
    const float ix = w / 2 - radius, iy = h / 2 - radius;
    // Counter-clockwise from the upper right, so corner c sweeps from c * 90 degrees to the next
    // quarter. Another order would cross the outline over itself.
    const Vec2 corners[4] = {
        {cx + ix, cy + iy}, {cx - ix, cy + iy}, {cx - ix, cy - iy}, {cx + ix, cy - iy}};
    constexpr int kSteps = 6;
    for (int c = 0; c < 4; ++c) {
        for (int s = 0; s <= kSteps; ++s) {
            const float a = (c * 90.0f + s * 90.0f / kSteps) * kPi / 180.0f;
            pts.push_back(
                {corners[c].x + radius * std::cos(a), corners[c].y + radius * std::sin(a)});
        }
    }
    return Polygon(pts, color);
}

MeshBuilder& MeshBuilder::Ellipse(float cx, float cy, float rx, float ry, Color color,
                                  int segments) {
    std::vector<Vec2> pts;
    pts.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        // Stops one step short of the full turn; the fan needs no repeated first point.
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return Polygon(pts, color);
}

MeshBuilder& MeshBuilder::VerticalGradient(float cx, float cy, float w, float h, Color bottom,
                                           Color top) {
    const int base = static_cast<int>(mesh_.vertices.size());
    const float hw = w / 2, hh = h / 2;
    mesh_.vertices.push_back({cx - hw, cy - hh, bottom});
    mesh_.vertices.push_back({cx + hw, cy - hh, bottom});
    mesh_.vertices.push_back({cx + hw, cy + hh, top});
    mesh_.vertices.push_back({cx - hw, cy + hh, top});
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return *this;
}

MeshBuilder& MeshBuilder::Stroke(Vec2 a, Vec2 b, float width, Color color) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A zero-length stroke has no direction to divide by, so only its round ends are drawn, as a
    // dot.
    if (len > 0) {
        const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
        Polygon({{a.x + nx, a.y + ny},
                 {b.x + nx, b.y + ny},
                 {b.x - nx, b.y - ny},
                 {a.x - nx, a.y - ny}},
                color);
    }
    Circle(a.x, a.y, width / 2, color, 12);
    return Circle(b.x, b.y, width / 2, color, 12);
}

Image MeshBuilder::Build() const {
    auto mesh = std::make_shared<Mesh>(mesh_);
    // An empty mesh keeps its zero bounds instead of infinite ones.
    if (mesh->vertices.empty()) return mesh;
    float inf = std::numeric_limits<float>::infinity();
    mesh->minX = mesh->minY = inf;
    mesh->maxX = mesh->maxY = -inf;
    for (const auto& v : mesh->vertices) {
        mesh->minX = std::min(mesh->minX, v.x);
        mesh->maxX = std::max(mesh->maxX, v.x);
        mesh->minY = std::min(mesh->minY, v.y);
        mesh->maxY = std::max(mesh->maxY, v.y);
    }
    return mesh;
}

}  // namespace core
