/*
 * Turns placed pictures into screen triangles and builds sound samples on demand. A sprite's mesh
 * is scaled, turned, moved and tinted into vertex and index lists, which the default DrawSprite
 * passes to DrawTriangles. A deferred clip holds its maker until the first Samples call runs it.
 */
#include "core/platform.hpp"

#include <cmath>

#include "core/assert.hpp"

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
        // Minus because the turn is worked out with y up: at scale 1, (1, 0) turned 90 degrees
        // lands one pixel above `at`.
        vertices.push_back(
            {sprite.at.x + rx,
             sprite.at.y - ry,
             {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a}});
    }
    // Shifted past earlier sprites: with 4 vertices already in the list, index 2 becomes 6.
    for (int i : mesh.indices) indices.push_back(base + i);
}

const std::vector<float>& SoundClip::Samples() const {
    if (!pending_) return samples;
    Pending& p = *pending_;
    // Other threads wait here until the samples exist; if `make` throws, the next caller tries
    // again.
    std::call_once(p.once, [&] {
        p.made = p.make();
        TUMBLET_ASSERT(p.made && p.made->name == name && p.made->sampleRate == sampleRate,
                       "a deferred sound made another clip than it is named for");
        p.make = nullptr;
        // Set last, so whoever sees ready() true finds `made` filled in.
        p.ready = true;
    });
    return p.made->Samples();
}

std::shared_ptr<const SoundClip> SoundClip::Deferred(
    std::string name, std::function<std::shared_ptr<const SoundClip>()> make, int sampleRate) {
    auto clip = std::make_shared<SoundClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->pending_ = std::make_shared<Pending>();
    clip->pending_->make = std::move(make);
    return clip;
}

void RenderBackend::DrawSprite(const SpriteDraw& sprite) {
    std::vector<ScreenVertex> vertices;
    std::vector<int> indices;
    AppendSpriteTriangles(sprite, vertices, indices);
    if (!indices.empty()) DrawTriangles(vertices, indices);
}

}  // namespace core
