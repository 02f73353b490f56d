#pragma once

// Where the UI's labels, buttons and panels really lie on the logical screen, measured with the
// game's own font through SDL_ttf the way the renderer lays text out, for layout tests.

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/object.hpp"
#include "core/render.hpp"

namespace scenes::layout {

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;

    bool Inside(const Box& outer, float margin) const {
        return left >= outer.left + margin && right <= outer.right - margin &&
               top >= outer.top + margin && bottom <= outer.bottom - margin;
    }
    bool Overlaps(const Box& other, float gap) const {
        return left < other.right + gap && other.left < right + gap && top < other.bottom + gap &&
               other.top < bottom + gap;
    }
};

inline std::string Describe(const Box& b) {
    return "[" + std::to_string(std::lround(b.left)) + ", " + std::to_string(std::lround(b.top)) +
           " .. " + std::to_string(std::lround(b.right)) + ", " +
           std::to_string(std::lround(b.bottom)) + "]";
}

// Measures labels with the bold DejaVu face the game draws them with.
class TextBoxes {
  public:
    TextBoxes() { ready_ = TTF_Init() == 0; }
    ~TextBoxes() {
        for (auto& [size, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (ready_) TTF_Quit();
    }
    TextBoxes(const TextBoxes&) = delete;
    TextBoxes& operator=(const TextBoxes&) = delete;

    bool ready() const { return ready_ && Font(32) != nullptr; }

    // The label's box as drawn on the logical screen (canvas labels are scaled by their parents).
    Box Of(const core::Label& label) {
        const core::GameObject& o = label.gameObject();
        const float px = label.style.fontSize * std::abs(o.lossyScale().y);
        // Measured at a finer size, then scaled back, so rounding of small sizes does not hide
        // a pixel or two.
        const int fine = std::max(1, static_cast<int>(std::lround(px * kFine)));
        TTF_Font* font = Font(fine);
        float width = 0, height = 0;
        if (font != nullptr) {
            const int step = std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
            int lines = 0, widest = 0;
            size_t start = 0;
            while (start <= label.text.size()) {
                size_t end = label.text.find('\n', start);
                if (end == std::string::npos) end = label.text.size();
                std::string line = label.text.substr(start, end - start);
                int w = 0, h = 0;
                if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0)
                    widest = std::max(widest, w);
                ++lines;
                start = end + 1;
            }
            width = static_cast<float>(widest) / kFine;
            height = static_cast<float>(step * (lines - 1) + TTF_FontHeight(font)) / kFine;
        }
        if (label.style.outline.a > 0) {
            width += 2 * kOutline;
            height += 2 * kOutline;
        }
        const core::Vec3 at = o.position();
        float left = at.x - width / 2;
        if (label.style.align == core::TextAlign::Left) left = at.x - kOutline;
        if (label.style.align == core::TextAlign::Right) left = at.x - width + kOutline;
        return {left, at.y - height / 2, left + width, at.y + height / 2};
    }

    static Box Of(const core::Button& button) {
        const core::Vec2 c = button.Center();
        const core::Vec3 s = button.gameObject().lossyScale();
        const float hw = std::abs(button.size().x * s.x) / 2,
                    hh = std::abs(button.size().y * s.y) / 2;
        return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
    }

    // A sprite's picture on the screen, from its mesh's bounds.
    static Box Of(const core::SpriteRenderer& sprite) {
        const core::GameObject& o = sprite.gameObject();
        const core::Vec3 at = o.position();
        const core::Vec3 s = o.lossyScale();
        const core::Mesh& m = *sprite.image;
        const float sx = std::abs(s.x), sy = std::abs(s.y);
        // Canvas y grows downward; the mesh's y grows upward.
        return {at.x + m.minX * sx, at.y - m.maxY * sy, at.x + m.maxX * sx, at.y - m.minY * sy};
    }

  private:
    static constexpr float kFine = 4;
    static constexpr float kOutline = 2;  // the renderer's outline, in logical pixels

    TTF_Font* Font(int size) const {
        auto it = fonts_.find(size);
        if (it != fonts_.end()) return it->second;
        TTF_Font* font = ready_ ? TTF_OpenFont(TUMBLET_FONT_PATH, size) : nullptr;
        fonts_.emplace(size, font);
        return font;
    }

    bool ready_ = false;
    mutable std::map<int, TTF_Font*> fonts_;
};

}  // namespace scenes::layout
