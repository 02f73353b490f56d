/*
 * Files live sprites by height and draws each frame from that index. Components register with the
 * engine as they go live or stop; sprites go into the render index, which keeps UI sprites in one
 * list and world sprites in buckets by y. Draw culls the world sprites against the camera, sorts
 * them, then lays the world labels, the UI and the focus highlight over them. A sprite's slot
 * remembers where it is filed, so Moved has to follow a change of height or scale, or Draw would
 * look in the wrong bucket.
 */
#include "core/render.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/engine.hpp"
#include "core/internal/render_index.hpp"
#include "core/ui_focus.hpp"

namespace core {

// ---- components ----

void SpriteRenderer::OnLiveChanged(bool live) {
    // With an engine that is not drawn no sprite is filed: slot_ stays null, and Moved and Remove
    // return at once.
    if (!engine().drawn()) return;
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
    if (!gameObject().screenSpace()) return engine().WorldToScreen(p);
    return {p.x, p.y};
}

void Button::Rename(std::string name) {
    TUMBLET_ASSERT(!IsLive(), "a shown button keeps its name");
    name_ = std::move(name);
}

Vec2 Button::ScreenSize() const {
    const Vec3 s = gameObject().lossyScale();
    // A mirrored object has a negative scale, but its size must stay positive. Without a main
    // camera a world button's size stays in world units.
    Vec2 out{std::abs(size_.x * s.x), std::abs(size_.y * s.y)};
    if (!gameObject().screenSpace())
        if (Camera* camera = engine().mainCamera()) {
            out.x *= camera->PixelsPerUnit();
            out.y *= camera->PixelsPerUnit();
        }
    return out;
}

bool Button::Contains(Vec2 screen) const {
    return ScreenBoxContains(gameObject(), size(), screen);
}

// ---- the index ----

int RenderIndex::KeyFor(const SpriteRenderer& sprite) const {
    const GameObject& o = sprite.gameObject();
    // Without an image there is no extent to measure; the sprite waits in bucket 0, where Draw
    // passes over it.
    if (!sprite.image) return 0;
    // Extents are taken from the object's origin, not the mesh's middle: minY -1 and maxY 3 at
    // scale 2 give 6.
    float halfHeight = std::max(std::abs(sprite.image->maxY), std::abs(sprite.image->minY)) *
                       std::abs(o.lossyScale().y);
    float halfWidth = std::max(std::abs(sprite.image->maxX), std::abs(sprite.image->minX)) *
                      std::abs(o.lossyScale().x);
    // Width counts too, since a rotated sprite can have its width standing upright.
    if (std::max(halfHeight, halfWidth) > kBucketHeight) return kLargeBucket;
    // Floor, not truncation, keeps the buckets equal below zero: with a height of 4, y = -1 goes
    // to bucket -1 rather than sharing 0.
    return static_cast<int>(std::floor(o.position().y / kBucketHeight));
}

void RenderIndex::Insert(SpriteRenderer& sprite, int key) {
    auto& bucket = BucketFor(key);
    sprite.slot_->bucket = key;
    sprite.slot_->index = static_cast<int>(bucket.size());
    bucket.push_back(&sprite);
}

// The last sprite of the bucket takes the freed place, so nothing shifts, but its slot must learn
// the new index. Order inside a bucket is lost, which is harmless because Draw sorts what it
// collects.
void RenderIndex::Erase(SpriteRenderer& sprite) {
    auto it = buckets_.find(sprite.slot_->bucket);
    auto& bucket = it->second;
    SpriteRenderer* last = bucket.back();
    bucket[sprite.slot_->index] = last;
    last->slot_->index = sprite.slot_->index;
    bucket.pop_back();
    // Buckets the climb has left behind go, so the index does not grow with the hill.
    if (bucket.empty()) buckets_.erase(it);
}

void RenderIndex::Add(SpriteRenderer& sprite) {
    if (sprite.slot_) return;
    // Sprites hold raw pointers to their slots, so slots_ must not move existing elements as it
    // grows. Freed slots are used again first.
    if (freeSlots_.empty()) {
        sprite.slot_ = &slots_.emplace_back();
    } else {
        sprite.slot_ = freeSlots_.back();
        freeSlots_.pop_back();
        *sprite.slot_ = {};
    }
    // Which list a sprite belongs to is settled here; Remove and Moved go by the slot's flag and
    // do not ask the object again.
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
        // uiStack_ still points at this sprite, so it has to be rebuilt before the next frame
        // walks it.
        uiSorted_ = false;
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
    auto place = [](const SpriteRenderer& sprite, Vec2 at, float unit) {
        const GameObject& o = sprite.gameObject();
        Vec3 s = o.lossyScale();
        return SpriteDraw{&sprite.image, at, {s.x * unit, s.y * unit}, o.rotation(), sprite.color};
    };
    auto draw = [&](const SpriteRenderer& sprite, Vec2 at, float unit) {
        backend.DrawSprite(place(sprite, at, unit));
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
            // The largest extent times the larger scale serves both axes, so a quarter turn makes
            // no difference. At 9 units from the eye with a reach of 2, a sprite stays in a view 8
            // wide to each side, as 9 - 2 = 7.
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
        // Large sprites are not filed by height, so each one is tested whatever the camera's
        // height.
        if (auto it = buckets_.find(kLargeBucket); it != buckets_.end())
            for (SpriteRenderer* sprite : it->second)
                if (sprite->image) consider(sprite);

        // Greater z is drawn first, so z = 5 lies behind z = 2. The final order() comparison
        // settles ties, which std::sort would otherwise leave in unspecified order.
        std::sort(visible_.begin(), visible_.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
            if (a->backdrop != b->backdrop) return a->backdrop;
            float za = a->gameObject().position().z, zb = b->gameObject().position().z;
            if (za != zb) return za > zb;
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return a->order() < b->order();
        });
        // World y grows upward and screen y downward, hence the minus: 2 units above the eye at 10
        // pixels a unit is 20 pixels above the middle.
        auto onScreen = [&](const SpriteRenderer& sprite) {
            Vec3 p = sprite.gameObject().position();
            return Vec2{kScreenWidth / 2 + (p.x - eye.x) * unit,
                        kScreenHeight / 2 - (p.y - eye.y) * unit};
        };
        // The backdrop sorts first and goes as one layer.
        size_t first = 0;
        backdrop_.clear();
        for (; first < visible_.size() && visible_[first]->backdrop; ++first)
            backdrop_.push_back(place(*visible_[first], onScreen(*visible_[first]), unit));
        if (!backdrop_.empty()) backend.DrawBackdrop(backdrop_);
        for (size_t i = first; i < visible_.size(); ++i)
            draw(*visible_[i], onScreen(*visible_[i]), unit);
    }

    // World labels, then the UI: sprites and labels from the bottom of the UI stack to its top.
    std::vector<Label*> labels = engine.ShownLabels();
    for (Label* label : labels) {
        if (label->gameObject().screenSpace()) continue;
        backend.DrawText(label->text, engine.WorldToScreen(label->gameObject().position()),
                         label->style);
    }
    // The sorted stack is kept between frames. Labels do not touch uiSorted_, so the engine's
    // version has to change whenever the shown UI labels or the stacking do; otherwise old
    // pointers and order would be used.
    if (!uiSorted_ || uiStackVersion_ != engine.uiStackVersion()) {
        uiStack_.clear();
        for (SpriteRenderer* sprite : ui_)
            uiStack_.push_back(
                {UiStackKey::Of(sprite->gameObject(), sprite->order()), sprite, nullptr});
        for (Label* label : labels)
            if (label->gameObject().screenSpace())
                uiStack_.push_back(
                    {UiStackKey::Of(label->gameObject(), label->order()), nullptr, label});
        std::sort(uiStack_.begin(), uiStack_.end(),
                  [](const UiPart& a, const UiPart& b) { return a.key < b.key; });
        uiSorted_ = true;
        uiStackVersion_ = engine.uiStackVersion();
    }
    for (const UiPart& part : uiStack_) {
        // Positions are read afresh each frame, so moving a UI object needs no new sort.
        Vec3 p = part.sprite ? part.sprite->gameObject().position()
                             : part.label->gameObject().position();
        if (part.sprite) {
            if (part.sprite->image) draw(*part.sprite, {p.x, p.y}, 1);
            continue;
        }
        // Scaling works on a copy, or the label's font would shrink or grow again each frame. A
        // size of 32 at y scale 0.5 is drawn at 16.
        TextStyle style = part.label->style;
        style.fontSize *= std::abs(part.label->gameObject().lossyScale().y);
        backend.DrawText(part.label->text, {p.x, p.y}, style);
    }
    // Drawn last so that the highlight lies over the UI, and before EndFrame closes the frame.
    engine.focus().DrawHighlight(backend);
    backend.EndFrame();
}

}  // namespace core
