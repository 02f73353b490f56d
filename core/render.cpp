#include "core/render.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/engine.hpp"
#include "core/internal/render_index.hpp"
#include "core/ui_focus.hpp"

namespace core {

namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Appends a mesh placed by a 2D transform; `flipY` turns its y-up units into screen pixels.
void AppendMesh(const Mesh& mesh, Vec2 origin, Vec2 scale, float degrees, float unit, bool flipY,
                Color tint, std::vector<ScreenVertex>& vertices, std::vector<int>& indices) {
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    int base = static_cast<int>(vertices.size());
    for (const Mesh::Vertex& v : mesh.vertices) {
        float x = v.x * scale.x, y = v.y * scale.y;
        float rx = x * c - y * s, ry = x * s + y * c;
        vertices.push_back({origin.x + rx * unit,
                            flipY ? origin.y - ry * unit : origin.y + ry * unit,
                            Multiply(v.color, tint)});
    }
    for (int i : mesh.indices) indices.push_back(base + i);
}

}  // namespace

// ---- components ----

void SpriteRenderer::OnLiveChanged(bool live) {
    if (live)
        engine().renderIndex().Add(*this);
    else
        engine().renderIndex().Remove(*this);
}

void Label::OnLiveChanged(bool live) {
    engine().RegisterLabel(this, live);
}
void Button::OnLiveChanged(bool live) {
    engine().RegisterButton(this, live);
}
void Camera::OnLiveChanged(bool live) {
    engine().RegisterCamera(this, live);
}

Vec2 Button::Center() const {
    Vec3 p = gameObject().position();
    return {p.x, p.y};
}

bool Button::Contains(Vec2 screen) const {
    Vec2 c = Center();
    Vec3 s = gameObject().lossyScale();
    float hw = std::abs(size.x * s.x) / 2, hh = std::abs(size.y * s.y) / 2;
    return screen.x >= c.x - hw && screen.x <= c.x + hw && screen.y >= c.y - hh &&
           screen.y <= c.y + hh;
}

// ---- the index ----

int RenderIndex::KeyFor(const SpriteRenderer& sprite) const {
    const GameObject& o = sprite.gameObject();
    if (!sprite.image) return 0;
    float halfHeight = std::max(std::abs(sprite.image->maxY), std::abs(sprite.image->minY)) *
                       std::abs(o.lossyScale().y);
    float halfWidth = std::max(std::abs(sprite.image->maxX), std::abs(sprite.image->minX)) *
                      std::abs(o.lossyScale().x);
    if (std::max(halfHeight, halfWidth) > kBucketHeight) return kLargeBucket;
    return static_cast<int>(std::floor(o.position().y / kBucketHeight));
}

void RenderIndex::Insert(SpriteRenderer& sprite, int key) {
    auto& bucket = BucketFor(key);
    sprite.slot_->bucket = key;
    sprite.slot_->index = static_cast<int>(bucket.size());
    bucket.push_back(&sprite);
}

void RenderIndex::Erase(SpriteRenderer& sprite) {
    auto& bucket = BucketFor(sprite.slot_->bucket);
    SpriteRenderer* last = bucket.back();
    bucket[sprite.slot_->index] = last;
    last->slot_->index = sprite.slot_->index;
    bucket.pop_back();
}

void RenderIndex::Add(SpriteRenderer& sprite) {
    if (sprite.slot_) return;
    if (freeSlots_.empty()) {
        sprite.slot_ = &slots_.emplace_back();
    } else {
        sprite.slot_ = freeSlots_.back();
        freeSlots_.pop_back();
        *sprite.slot_ = {};
    }
    if (sprite.gameObject().screenSpace()) {
        sprite.slot_->ui = true;
        ui_.push_back(&sprite);
        uiSorted_ = false;
        return;
    }
    Insert(sprite, KeyFor(sprite));
    ++worldCount_;
}

void RenderIndex::Remove(SpriteRenderer& sprite) {
    if (!sprite.slot_) return;
    if (sprite.slot_->ui) {
        ui_.erase(std::find(ui_.begin(), ui_.end(), &sprite));
    } else {
        Erase(sprite);
        --worldCount_;
    }
    freeSlots_.push_back(sprite.slot_);
    sprite.slot_ = nullptr;
}

void RenderIndex::Moved(SpriteRenderer& sprite) {
    if (!sprite.slot_ || sprite.slot_->ui) return;
    int key = KeyFor(sprite);
    if (key == sprite.slot_->bucket) return;
    Erase(sprite);
    Insert(sprite, key);
}

void RenderIndex::Draw(Engine& engine, RenderBackend& backend) {
    Camera* camera = engine.mainCamera();
    backend.BeginFrame(camera ? camera->background : Color{0, 0, 0, 1});
    vertices_.clear();
    indices_.clear();
    auto flush = [&] {
        if (!indices_.empty()) backend.DrawTriangles(vertices_, indices_);
        vertices_.clear();
        indices_.clear();
    };

    if (camera) {
        Vec3 eye = camera->gameObject().position();
        float unit = camera->PixelsPerUnit();
        float halfHeight = camera->orthographicSize;
        float halfWidth = halfHeight * kScreenWidth / kScreenHeight;
        visible_.clear();
        auto consider = [&](SpriteRenderer* sprite) {
            const Mesh& m = *sprite->image;
            const GameObject& o = sprite->gameObject();
            Vec3 p = o.position();
            Vec3 s = o.lossyScale();
            float reach =
                std::max({std::abs(m.minX), std::abs(m.maxX), std::abs(m.minY), std::abs(m.maxY)}) *
                std::max(std::abs(s.x), std::abs(s.y));
            if (std::abs(p.x - eye.x) - reach > halfWidth) return;
            if (std::abs(p.y - eye.y) - reach > halfHeight) return;
            visible_.push_back(sprite);
        };
        // One bucket more at each end: a sprite filed there can still reach into the view.
        int low = static_cast<int>(std::floor((eye.y - halfHeight) / kBucketHeight)) - 1;
        int high = static_cast<int>(std::floor((eye.y + halfHeight) / kBucketHeight)) + 1;
        for (auto it = buckets_.lower_bound(low); it != buckets_.end() && it->first <= high; ++it)
            for (SpriteRenderer* sprite : it->second)
                if (sprite->image) consider(sprite);
        if (auto it = buckets_.find(kLargeBucket); it != buckets_.end())
            for (SpriteRenderer* sprite : it->second)
                if (sprite->image) consider(sprite);

        std::sort(visible_.begin(), visible_.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
            float za = a->gameObject().position().z, zb = b->gameObject().position().z;
            if (za != zb) return za > zb;
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return a->order() < b->order();
        });
        for (SpriteRenderer* sprite : visible_) {
            const GameObject& o = sprite->gameObject();
            Vec3 p = o.position();
            Vec3 s = o.lossyScale();
            Vec2 origin{kScreenWidth / 2 + (p.x - eye.x) * unit,
                        kScreenHeight / 2 - (p.y - eye.y) * unit};
            AppendMesh(*sprite->image, origin, {s.x, s.y}, o.rotation(), unit, true, sprite->color,
                       vertices_, indices_);
        }
    }

    // World labels, then the UI: sprites and labels in creation order.
    if (!uiSorted_) {
        std::sort(ui_.begin(), ui_.end(),
                  [](SpriteRenderer* a, SpriteRenderer* b) { return a->order() < b->order(); });
        uiSorted_ = true;
    }
    std::vector<Label*> labels = engine.ShownLabels();
    for (Label* label : labels) {
        if (label->gameObject().screenSpace()) continue;
        flush();
        backend.DrawText(label->text, engine.WorldToScreen(label->gameObject().position()),
                         label->style);
    }
    size_t nextLabel = 0;
    std::vector<Label*> uiLabels;
    for (Label* label : labels)
        if (label->gameObject().screenSpace()) uiLabels.push_back(label);
    auto drawLabelsBefore = [&](uint64_t order) {
        while (nextLabel < uiLabels.size() && uiLabels[nextLabel]->order() < order) {
            flush();
            Label* label = uiLabels[nextLabel++];
            Vec3 p = label->gameObject().position();
            TextStyle style = label->style;
            style.fontSize *= std::abs(label->gameObject().lossyScale().y);
            backend.DrawText(label->text, {p.x, p.y}, style);
        }
    };
    for (SpriteRenderer* sprite : ui_) {
        if (!sprite->image) continue;
        drawLabelsBefore(sprite->order());
        const GameObject& o = sprite->gameObject();
        Vec3 p = o.position();
        Vec3 s = o.lossyScale();
        AppendMesh(*sprite->image, {p.x, p.y}, {s.x, s.y}, o.rotation(), 1, true, sprite->color,
                   vertices_, indices_);
    }
    drawLabelsBefore(UINT64_MAX);
    flush();
    engine.focus().DrawHighlight(backend);
    backend.EndFrame();
}

}  // namespace core
