#include "core/platform.hpp"

#include <cmath>

namespace core {

void AppendSpriteTriangles(const SpriteDraw& sprite, std::vector<ScreenVertex>& vertices,
                           std::vector<int>& indices) {
    if (!sprite.image || !*sprite.image) return;
    const Mesh& mesh = **sprite.image;
    const Color tint = sprite.tint;
    const float c = std::cos(sprite.degrees * kDegToRad), s = std::sin(sprite.degrees * kDegToRad);
    const int base = static_cast<int>(vertices.size());
    for (const Mesh::Vertex& v : mesh.vertices) {
        const float x = v.x * sprite.scale.x, y = v.y * sprite.scale.y;
        const float rx = x * c - y * s, ry = x * s + y * c;
        vertices.push_back(
            {sprite.at.x + rx,
             sprite.at.y - ry,
             {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a}});
    }
    for (int i : mesh.indices) indices.push_back(base + i);
}

void RenderBackend::DrawSprite(const SpriteDraw& sprite) {
    std::vector<ScreenVertex> vertices;
    std::vector<int> indices;
    AppendSpriteTriangles(sprite, vertices, indices);
    if (!indices.empty()) DrawTriangles(vertices, indices);
}

}  // namespace core
