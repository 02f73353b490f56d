#pragma once

#include <memory>
#include <vector>

#include "core/math.hpp"

namespace core {

// A picture made of coloured triangles in its own units (y up, centred on its pivot).
struct Mesh {
    struct Vertex {
        float x, y;
        Color color;
    };
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

using Image = std::shared_ptr<const Mesh>;

// Builds a mesh from filled primitives, painted in the order they are added.
class MeshBuilder {
  public:
    MeshBuilder& Polygon(const std::vector<Vec2>& points, Color color);  // convex, any winding
    MeshBuilder& Triangle(Vec2 a, Vec2 b, Vec2 c, Color color);
    MeshBuilder& Rect(float cx, float cy, float w, float h, Color color);
    MeshBuilder& RoundedRect(float cx, float cy, float w, float h, float radius, Color color);
    MeshBuilder& Ellipse(float cx, float cy, float rx, float ry, Color color, int segments = 32);
    MeshBuilder& Circle(float cx, float cy, float r, Color color, int segments = 32) {
        return Ellipse(cx, cy, r, r, color, segments);
    }
    // A rectangle shaded from `bottom` to `top` colour.
    MeshBuilder& VerticalGradient(float cx, float cy, float w, float h, Color bottom, Color top);
    // A thick line segment with rounded ends.
    MeshBuilder& Stroke(Vec2 a, Vec2 b, float width, Color color);

    Image Build() const;

  private:
    Mesh mesh_;
};

}  // namespace core
