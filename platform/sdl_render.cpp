#include "platform/sdl_render.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifndef TUMBLET_FONT_PATH
#define TUMBLET_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace platform {

namespace {

constexpr int kLogicalWidth = static_cast<int>(core::kScreenWidth);
constexpr int kLogicalHeight = static_cast<int>(core::kScreenHeight);
constexpr float kOutlineLogicalPx = 2;
constexpr int kMaxFontPx = 1024;

Uint8 ToByte(float c) {
    if (!(c > 0)) return 0;  // also NaN
    if (c >= 1) return 255;
    return static_cast<Uint8>(c * 255.0f + 0.5f);
}

SDL_Color ToSdl(core::Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

uint32_t PackRgba(SDL_Color c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
}

// The regular face lives next to the bold one.
std::string RegularFontPath(const std::string& boldPath) {
    std::string path = boldPath;
    const size_t at = path.rfind("-Bold");
    if (at == std::string::npos) return boldPath;
    path.erase(at, 5);
    return path;
}

// Everything that changes a label's pixels. Alpha shared by fill and outline is left out: it is
// applied when drawing, so a fading label keeps one texture.
struct TextKeyView {
    std::string_view text;
    int pixelSize;
    int outlinePx;
    uint32_t fill;
    uint32_t outline;
    int flags;  // bold, alignment
};

struct TextKey {
    std::string text;
    int pixelSize;
    int outlinePx;
    uint32_t fill;
    uint32_t outline;
    int flags;
    TextKeyView View() const { return {text, pixelSize, outlinePx, fill, outline, flags}; }
};

struct TextKeyHash {
    using is_transparent = void;
    size_t operator()(const TextKeyView& k) const {
        size_t h = std::hash<std::string_view>()(k.text);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(static_cast<size_t>(k.pixelSize) | (static_cast<size_t>(k.outlinePx) << 16) |
            (static_cast<size_t>(k.flags) << 24));
        // Two mixes, not one 64-bit word: size_t has 32 bits on some targets.
        mix(k.fill);
        mix(k.outline);
        return h;
    }
    size_t operator()(const TextKey& k) const { return (*this)(k.View()); }
};

struct TextKeyEqual {
    using is_transparent = void;
    static bool Same(const TextKeyView& a, const TextKeyView& b) {
        return a.pixelSize == b.pixelSize && a.outlinePx == b.outlinePx && a.fill == b.fill &&
               a.outline == b.outline && a.flags == b.flags && a.text == b.text;
    }
    bool operator()(const TextKey& a, const TextKey& b) const { return Same(a.View(), b.View()); }
    bool operator()(const TextKeyView& a, const TextKey& b) const { return Same(a, b.View()); }
    bool operator()(const TextKey& a, const TextKeyView& b) const { return Same(a.View(), b); }
};

struct TextEntry {
    SDL_Texture* texture = nullptr;  // null for text with nothing visible, e.g. only spaces
    int width = 0, height = 0;       // texture pixels
    uint64_t lastUsed = 0;
};

// A picture's texture: one per picture and drawn size in output pixels.
struct SpriteKey {
    const core::Mesh* mesh;
    int width, height;
    bool operator==(const SpriteKey&) const = default;
};

struct SpriteKeyHash {
    size_t operator()(const SpriteKey& k) const {
        size_t h = std::hash<const void*>()(k.mesh);
        return h ^ (static_cast<size_t>(k.width) * 0x9e3779b97f4a7c15ull +
                    (static_cast<size_t>(k.height) << 20));
    }
};

struct SpriteEntry {
    std::weak_ptr<const core::Mesh> image;  // an address reused by a new picture is not a hit
    SDL_Texture* texture = nullptr;
    float pivotX = 0, pivotY = 0;  // the picture's origin in texture pixels
    bool opaque = false;           // every pixel covered: copied without blending
    // Parts drawn over each other: faded as a whole it would not show the lower parts through
    // the upper ones as its triangles do, so a faded layered picture is drawn as triangles.
    bool layered = false;
    uint64_t lastUsed = 0;
};

// Pictures larger than this in output pixels stay triangles rather than a huge texture.
constexpr int kMaxSpriteTexturePx = 4096;
// A transparent border, so edge pixels are not cut by the texture's rectangle.
constexpr int kSpriteMargin = 1;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

struct SdlRenderBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr;  // offscreen only
    SDL_Renderer* renderer = nullptr;

    std::string boldPath = TUMBLET_FONT_PATH;
    std::string regularPath = RegularFontPath(TUMBLET_FONT_PATH);
    std::unordered_map<uint64_t, TTF_Font*> fonts;
    std::unordered_map<TextKey, TextEntry, TextKeyHash, TextKeyEqual> texts;
    std::unordered_map<SpriteKey, SpriteEntry, SpriteKeyHash> sprites;
    bool trianglePath = false;

    // The screen as the last backdrop left it, and what it was drawn from.
    struct BackdropPiece {
        const core::Mesh* mesh;
        core::SpriteDraw draw;
    };
    std::vector<BackdropPiece> backdropFrom;
    SDL_Color backdropClear{0, 0, 0, 0};
    SDL_Color clear{0, 0, 0, 0};
    SDL_Texture* backdrop = nullptr;
    int backdropWidth = 0, backdropHeight = 0;
    std::vector<Uint8> backdropPixels;
    size_t rasterised = 0;

    Placement windowed;  // where the window was before it went fullscreen
    std::vector<SDL_Vertex> vertexBuffer;
    float textScale = 1;  // output pixels per logical pixel, so labels stay sharp when scaled
    uint64_t frame = 0;
    bool inFrame = false;
    bool haveFinishedFrame = false;

    bool keepFrameCopy = true;
    std::vector<Uint8> frameCopy;  // RGBA32 rows of the whole output
    int copyWidth = 0, copyHeight = 0;
    bool haveFrameCopy = false;

    ~Impl() {
        DropTexts();
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (target != nullptr) SDL_FreeSurface(target);
        if (window != nullptr) SDL_DestroyWindow(window);
    }

    void DropTexts() {
        for (auto& [key, entry] : texts)
            if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
        texts.clear();
        for (auto& [key, entry] : sprites)
            if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
        sprites.clear();
        if (backdrop != nullptr) SDL_DestroyTexture(backdrop);
        backdrop = nullptr;
        backdropFrom.clear();
    }

    bool SameBackdrop(const std::vector<core::SpriteDraw>& draws, int width, int height) const {
        if (backdrop == nullptr || width != backdropWidth || height != backdropHeight ||
            draws.size() != backdropFrom.size() || clear.r != backdropClear.r ||
            clear.g != backdropClear.g || clear.b != backdropClear.b || clear.a != backdropClear.a)
            return false;
        for (size_t i = 0; i < draws.size(); ++i) {
            const core::SpriteDraw& a = draws[i];
            const BackdropPiece& b = backdropFrom[i];
            if (a.image == nullptr || a.image->get() != b.mesh || a.at.x != b.draw.at.x ||
                a.at.y != b.draw.at.y || a.scale.x != b.draw.scale.x ||
                a.scale.y != b.draw.scale.y || a.degrees != b.draw.degrees ||
                a.tint.r != b.draw.tint.r || a.tint.g != b.draw.tint.g ||
                a.tint.b != b.draw.tint.b || a.tint.a != b.draw.tint.a)
                return false;
        }
        return true;
    }

    // Draws the picture's triangles at `scale` output pixels per unit into a transparent
    // surface, then turns its colours back from the premultiplied form blending onto
    // transparent black leaves (so layered shapes and their edges composite as drawn directly).
    SpriteEntry MakeSprite(const core::Image& image, int width, int height, float scaleX,
                           float scaleY) {
        SpriteEntry entry;
        entry.image = image;
        ++rasterised;
        const core::Mesh& mesh = *image;
        entry.pivotX = kSpriteMargin - mesh.minX * scaleX;
        entry.pivotY = kSpriteMargin + mesh.maxY * scaleY;
        SurfacePtr surface(
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!surface) return entry;
        SDL_FillRect(surface.get(), nullptr, 0);
        SDL_Renderer* raster = SDL_CreateSoftwareRenderer(surface.get());
        if (raster == nullptr) return entry;
        SDL_SetRenderDrawBlendMode(raster, SDL_BLENDMODE_BLEND);
        vertexBuffer.resize(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const core::Mesh::Vertex& v = mesh.vertices[i];
            vertexBuffer[i] = SDL_Vertex{
                {entry.pivotX + v.x * scaleX, entry.pivotY - v.y * scaleY}, ToSdl(v.color), {0, 0}};
        }
        const size_t indexCount = mesh.indices.size() - mesh.indices.size() % 3;
        SDL_RenderGeometry(raster, nullptr, vertexBuffer.data(),
                           static_cast<int>(vertexBuffer.size()), mesh.indices.data(),
                           static_cast<int>(indexCount));
        SDL_RenderFlush(raster);
        SDL_DestroyRenderer(raster);

        // The triangles' areas add up to more than the pixels they cover where parts overlap.
        double area = 0;
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            const SDL_FPoint a = vertexBuffer[static_cast<size_t>(mesh.indices[i])].position;
            const SDL_FPoint b = vertexBuffer[static_cast<size_t>(mesh.indices[i + 1])].position;
            const SDL_FPoint c = vertexBuffer[static_cast<size_t>(mesh.indices[i + 2])].position;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        long long covered = 0;
        bool opaque = true;
        auto* rows = static_cast<Uint8*>(surface->pixels);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<Uint32*>(rows + y * surface->pitch);
            for (int x = 0; x < width; ++x) {
                const Uint32 p = row[x];
                const Uint32 a = p >> 24;
                if (a != 0) ++covered;
                if (a == 255) continue;
                opaque = false;
                if (a == 0) continue;
                auto unmultiply = [a](Uint32 c) {
                    return std::min<Uint32>(255, (c * 255 + a / 2) / a);
                };
                row[x] = (a << 24) | (unmultiply((p >> 16) & 255) << 16) |
                         (unmultiply((p >> 8) & 255) << 8) | unmultiply(p & 255);
            }
        }
        // The border is always clear, so only a picture's inner rectangle can be opaque.
        if (width > 2 * kSpriteMargin && height > 2 * kSpriteMargin) {
            opaque = true;
            for (int y = kSpriteMargin; y < height - kSpriteMargin && opaque; ++y) {
                auto* row = reinterpret_cast<Uint32*>(rows + y * surface->pitch);
                for (int x = kSpriteMargin; x < width - kSpriteMargin; ++x)
                    if ((row[x] >> 24) != 255) {
                        opaque = false;
                        break;
                    }
            }
        }
        entry.opaque = opaque;
        entry.layered = area > static_cast<double>(covered) * 1.05 + 2.0 * (width + height);
        entry.texture = SDL_CreateTextureFromSurface(renderer, surface.get());
        if (entry.texture != nullptr) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        return entry;
    }

    // Fonts are opened once per pixel size, face and outline width.
    TTF_Font* Font(int pixelSize, bool bold, int outlinePx) {
        const uint64_t key = static_cast<uint64_t>(pixelSize) | (uint64_t{bold} << 20) |
                             (static_cast<uint64_t>(outlinePx) << 21);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        TTF_Font* font = TTF_OpenFont((bold ? boldPath : regularPath).c_str(), pixelSize);
        if (font == nullptr && !bold) font = TTF_OpenFont(boldPath.c_str(), pixelSize);
        if (font != nullptr && outlinePx > 0) TTF_SetFontOutline(font, outlinePx);
        fonts.emplace(key, font);  // a failure is remembered too, not retried every frame
        return font;
    }

    TextEntry MakeText(const TextKeyView& key, SDL_Color fill, SDL_Color outline) {
        TextEntry entry;
        const bool bold = (key.flags & 1) != 0;
        const auto align = static_cast<core::TextAlign>(key.flags >> 1);
        TTF_Font* fillFont = Font(key.pixelSize, bold, 0);
        TTF_Font* outlineFont =
            key.outlinePx > 0 ? Font(key.pixelSize, bold, key.outlinePx) : nullptr;
        if (fillFont == nullptr || (key.outlinePx > 0 && outlineFont == nullptr)) return entry;

        struct Line {
            SurfacePtr fill, outline;
            int width = 0;
        };
        std::vector<Line> lines;
        std::string lineText;
        size_t start = 0;
        while (start <= key.text.size()) {
            size_t end = key.text.find('\n', start);
            if (end == std::string_view::npos) end = key.text.size();
            lineText.assign(key.text.substr(start, end - start));
            if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
            Line line;
            if (!lineText.empty()) {
                if (fill.a > 0)
                    line.fill.reset(TTF_RenderUTF8_Blended(fillFont, lineText.c_str(), fill));
                if (outlineFont != nullptr)
                    line.outline.reset(
                        TTF_RenderUTF8_Blended(outlineFont, lineText.c_str(), outline));
                if (line.outline) {
                    line.width = line.outline->w;
                } else if (line.fill) {
                    line.width = line.fill->w + 2 * key.outlinePx;
                }
            }
            lines.push_back(std::move(line));
            start = end + 1;
        }

        const int lineHeight = TTF_FontHeight(fillFont) + 2 * key.outlinePx;
        // Lines never overlap, so each can be copied in without blending against its neighbour.
        int step =
            std::max(TTF_FontLineSkip(fillFont), TTF_FontHeight(fillFont)) + 2 * key.outlinePx;
        int width = 0;
        for (const Line& line : lines) {
            width = std::max(width, line.width);
            if (line.fill) step = std::max(step, line.fill->h + 2 * key.outlinePx);
            if (line.outline) step = std::max(step, line.outline->h);
        }
        if (width == 0) return entry;
        const int height = step * static_cast<int>(lines.size() - 1) + lineHeight;

        SurfacePtr single;
        if (lines.size() == 1 && key.outlinePx == 0) {
            single = std::move(lines[0].fill);  // the common case needs no compositing
        } else {
            single.reset(
                SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
            if (!single) return entry;
            SDL_FillRect(single.get(), nullptr, 0);
            for (size_t i = 0; i < lines.size(); ++i) {
                Line& line = lines[i];
                int x = 0;
                if (align == core::TextAlign::Center) x = (width - line.width) / 2;
                if (align == core::TextAlign::Right) x = width - line.width;
                const int y = static_cast<int>(i) * step;
                // The first layer is copied (blending onto transparent would darken its edges),
                // the fill then blends over its outline.
                bool first = true;
                if (line.outline) {
                    SDL_SetSurfaceBlendMode(line.outline.get(), SDL_BLENDMODE_NONE);
                    SDL_Rect to{x, y, line.outline->w, line.outline->h};
                    SDL_BlitSurface(line.outline.get(), nullptr, single.get(), &to);
                    first = false;
                }
                if (line.fill) {
                    SDL_SetSurfaceBlendMode(line.fill.get(),
                                            first ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_Rect to{x + key.outlinePx, y + key.outlinePx, line.fill->w, line.fill->h};
                    SDL_BlitSurface(line.fill.get(), nullptr, single.get(), &to);
                }
            }
        }
        if (!single) return entry;
        entry.texture = SDL_CreateTextureFromSurface(renderer, single.get());
        if (entry.texture == nullptr) return entry;
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.width = single->w;
        entry.height = single->h;
        return entry;
    }

    void Evict() {
        for (auto it = sprites.begin(); it != sprites.end();) {
            if (frame - it->second.lastUsed >= static_cast<uint64_t>(kTextKeepFrames) ||
                it->second.image.expired()) {
                if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
                it = sprites.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed >= static_cast<uint64_t>(kTextKeepFrames)) {
                if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    void CopyFrame() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
        if (w != copyWidth || h != copyHeight) {
            // Reading covers only the letterboxed picture; the bars keep this opaque black.
            frameCopy.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
            for (size_t i = 3; i < frameCopy.size(); i += 4) frameCopy[i] = 255;
            copyWidth = w;
            copyHeight = h;
        }
        SDL_Rect all{0, 0, w, h};
        haveFrameCopy = SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGBA32,
                                             frameCopy.data(), w * 4) == 0;
    }

    bool CheckFont(std::string& error) {
        if (Font(32, true, 0) == nullptr) {
            error = "could not open the font '" + boldPath + "': " + TTF_GetError();
            return false;
        }
        return true;
    }
};

SdlRenderBackend::SdlRenderBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderBackend::~SdlRenderBackend() = default;

namespace {

// A kept placement is used when its window still fits on a display and shows a good part of
// itself there; else the window starts centred at the kept size when the first display has
// room for it, or at the logical size shrunk to fit a short desktop (leaving room for a title
// bar).
SdlRenderBackend::Placement Fit(const SdlRenderBackend::Placement& kept) {
    constexpr int kMinWidth = kLogicalWidth / 4, kMinHeight = kLogicalHeight / 4;
    if (kept.positioned && kept.width >= kMinWidth && kept.height >= kMinHeight) {
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) continue;
            SDL_Rect window{kept.x, kept.y, kept.width, kept.height}, shown;
            if (kept.width <= bounds.w && kept.height <= bounds.h &&
                SDL_IntersectRect(&window, &bounds, &shown) == SDL_TRUE &&
                shown.w >= kept.width / 2 && shown.h >= kept.height / 2)
                return kept;
        }
    }
    SdlRenderBackend::Placement fresh;
    fresh.fullscreen = kept.fullscreen;
    SDL_Rect usable;
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0;
    // A size without a place (or whose place no longer fits) keeps its size, centred, when
    // the display has room for it.
    if (kept.width >= kMinWidth && kept.height >= kMinHeight &&
        (!known || (kept.width <= usable.w && kept.height <= usable.h))) {
        fresh.width = kept.width;
        fresh.height = kept.height;
        return fresh;
    }
    fresh.height = kLogicalHeight;
    if (known) fresh.height = std::min(fresh.height, std::max(kMinHeight, usable.h * 92 / 100));
    fresh.width = fresh.height * kLogicalWidth / kLogicalHeight;
    return fresh;
}

}  // namespace

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateWindow(const std::string& title,
                                                                 const Placement& placement,
                                                                 std::string& error) {
    auto impl = std::make_unique<Impl>();
    Placement at = Fit(placement);
    at.fullscreen = placement.fullscreen;
    impl->windowed = at;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (at.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = at.positioned ? at.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = at.positioned ? at.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    impl->window = SDL_CreateWindow(title.c_str(), x, y, at.width, at.height, flags);
    if (impl->window == nullptr) {
        error = std::string("could not open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, kLogicalWidth / 4, kLogicalHeight / 4);
    const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                            SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
    for (Uint32 flags : tries) {
        impl->renderer = SDL_CreateRenderer(impl->window, -1, flags);
        if (impl->renderer != nullptr) break;
    }
    if (impl->renderer == nullptr) {
        error = std::string("could not create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_RenderSetLogicalSize(impl->renderer, kLogicalWidth, kLogicalHeight) != 0) {
        error = std::string("could not set the logical size: ") + SDL_GetError();
        return nullptr;
    }
    if (!impl->CheckFont(error)) return nullptr;
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(std::move(impl)));
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateOffscreen(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->target = SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, kLogicalHeight, 32,
                                                  SDL_PIXELFORMAT_RGBA32);
    if (impl->target == nullptr) {
        error = std::string("could not create the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    impl->renderer = SDL_CreateSoftwareRenderer(impl->target);
    if (impl->renderer == nullptr) {
        error = std::string("could not create the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    impl->keepFrameCopy = false;  // the surface itself is the frame
    if (!impl->CheckFont(error)) return nullptr;
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(std::move(impl)));
}

void SdlRenderBackend::BeginFrame(core::Color clear) {
    Impl& m = *impl_;
    m.inFrame = true;
    const SDL_Color c = ToSdl(clear);
    m.clear = c;
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    if (m.window != nullptr) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(m.renderer, &w, &h) == 0 && w > 0 && h > 0) {
            m.textScale = std::min(static_cast<float>(w) / kLogicalWidth,
                                   static_cast<float>(h) / kLogicalHeight);
        }
        // Clearing ignores the letterbox; paint the bars black and the screen in its colour.
        SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
        SDL_RenderClear(m.renderer);
        SDL_SetRenderDrawColor(m.renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(m.renderer, nullptr);
    } else {
        SDL_SetRenderDrawColor(m.renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(m.renderer);
    }
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderBackend::DrawTriangles(const std::vector<core::ScreenVertex>& vertices,
                                     const std::vector<int>& indices) {
    const size_t indexCount = indices.size() - indices.size() % 3;
    if (vertices.empty() || indexCount == 0) return;
    std::vector<SDL_Vertex>& out = impl_->vertexBuffer;
    out.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const core::ScreenVertex& v = vertices[i];
        out[i] = SDL_Vertex{{v.x, v.y}, ToSdl(v.color), {0, 0}};
    }
    // SDL checks every index against the vertex count and refuses the batch if one is out.
    SDL_RenderGeometry(impl_->renderer, nullptr, out.data(), static_cast<int>(out.size()),
                       indices.data(), static_cast<int>(indexCount));
}

void SdlRenderBackend::DrawSprite(const core::SpriteDraw& sprite) {
    Impl& m = *impl_;
    if (m.trianglePath || sprite.image == nullptr || !*sprite.image) {
        core::RenderBackend::DrawSprite(sprite);
        return;
    }
    const core::Image& image = *sprite.image;
    if (image->indices.empty()) return;
    const SDL_Color tint = ToSdl(sprite.tint);
    if (tint.a == 0) return;
    // Output pixels per unit, so a picture stays sharp in a large window.
    const float scaleX = std::abs(sprite.scale.x) * m.textScale;
    const float scaleY = std::abs(sprite.scale.y) * m.textScale;
    const float spanX = (image->maxX - image->minX) * scaleX;
    const float spanY = (image->maxY - image->minY) * scaleY;
    if (!(spanX >= 0.5f && spanY >= 0.5f)) return;  // less than a pixel; also NaN
    if (spanX > kMaxSpriteTexturePx || spanY > kMaxSpriteTexturePx) {
        core::RenderBackend::DrawSprite(sprite);
        return;
    }
    const int width = static_cast<int>(std::ceil(spanX)) + 2 * kSpriteMargin;
    const int height = static_cast<int>(std::ceil(spanY)) + 2 * kSpriteMargin;
    const SpriteKey key{image.get(), width, height};
    auto it = m.sprites.find(key);
    if (it != m.sprites.end() && it->second.image.expired()) {
        if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
        m.sprites.erase(it);
        it = m.sprites.end();
    }
    if (it == m.sprites.end())
        it = m.sprites.emplace(key, m.MakeSprite(image, width, height, scaleX, scaleY)).first;
    SpriteEntry& entry = it->second;
    entry.lastUsed = m.frame;
    if (entry.texture == nullptr) return;
    if (entry.layered && tint.a < 255) {
        core::RenderBackend::DrawSprite(sprite);
        return;
    }

    const bool flipX = sprite.scale.x < 0, flipY = sprite.scale.y < 0;
    const float k = 1 / m.textScale;  // output pixels to logical pixels
    const float pivotX = (flipX ? static_cast<float>(width) - entry.pivotX : entry.pivotX) * k;
    const float pivotY = (flipY ? static_cast<float>(height) - entry.pivotY : entry.pivotY) * k;
    const SDL_FRect dst{sprite.at.x - pivotX, sprite.at.y - pivotY, static_cast<float>(width) * k,
                        static_cast<float>(height) * k};
    SDL_SetTextureColorMod(entry.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(entry.texture, tint.a);
    const bool turned = sprite.degrees != 0;
    SDL_SetTextureBlendMode(entry.texture, entry.opaque && tint.a == 255 && !turned
                                               ? SDL_BLENDMODE_NONE
                                               : SDL_BLENDMODE_BLEND);
    if (!turned && !flipX && !flipY) {
        // To the nearest whole output pixel, where the triangles' edges fall nearest.
        const SDL_FRect snapped{std::round(dst.x * m.textScale) * k,
                                std::round(dst.y * m.textScale) * k, dst.w, dst.h};
        SDL_RenderCopyF(m.renderer, entry.texture, nullptr, &snapped);
        return;
    }
    const SDL_FPoint centre{pivotX, pivotY};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // The world turns counter-clockwise with y up; on the screen that is SDL's negative angle.
    SDL_RenderCopyExF(m.renderer, entry.texture, nullptr, &dst, -sprite.degrees, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderBackend::DrawBackdrop(const std::vector<core::SpriteDraw>& sprites) {
    Impl& m = *impl_;
    SDL_Rect viewport{0, 0, kLogicalWidth, kLogicalHeight};
    if (m.window != nullptr) {
        // The letterboxed screen in output pixels.
        viewport.w = static_cast<int>(std::lround(kLogicalWidth * m.textScale));
        viewport.h = static_cast<int>(std::lround(kLogicalHeight * m.textScale));
    }
    if (!m.trianglePath && m.SameBackdrop(sprites, viewport.w, viewport.h)) {
        SDL_RenderCopy(m.renderer, m.backdrop, nullptr, nullptr);
        return;
    }
    for (const core::SpriteDraw& sprite : sprites) DrawSprite(sprite);
    if (m.trianglePath) return;
    // Kept for the frames to come: read once, copied without blending from then on.
    if (m.backdrop == nullptr || m.backdropWidth != viewport.w || m.backdropHeight != viewport.h) {
        if (m.backdrop != nullptr) SDL_DestroyTexture(m.backdrop);
        m.backdrop = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       viewport.w, viewport.h);
        m.backdropWidth = viewport.w;
        m.backdropHeight = viewport.h;
        if (m.backdrop == nullptr) return;
        SDL_SetTextureBlendMode(m.backdrop, SDL_BLENDMODE_NONE);
    }
    m.backdropFrom.clear();
    m.backdropPixels.resize(static_cast<size_t>(viewport.w) * static_cast<size_t>(viewport.h) * 4);
    if (SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, m.backdropPixels.data(),
                             viewport.w * 4) != 0 ||
        SDL_UpdateTexture(m.backdrop, nullptr, m.backdropPixels.data(), viewport.w * 4) != 0)
        return;
    for (const core::SpriteDraw& sprite : sprites)
        m.backdropFrom.push_back({sprite.image ? sprite.image->get() : nullptr, sprite});
    m.backdropClear = m.clear;
}

void SdlRenderBackend::DrawText(const std::string& text, core::Vec2 anchor,
                                const core::TextStyle& style) {
    Impl& m = *impl_;
    if (text.empty()) return;
    const float desiredPx = style.fontSize * m.textScale;
    if (!(desiredPx >= 1)) return;  // also NaN
    const int pixelSize = static_cast<int>(std::lround(std::min(desiredPx, float{kMaxFontPx})));

    SDL_Color fill = ToSdl(style.color);
    SDL_Color outline = ToSdl(style.outline);
    const bool outlined = outline.a > 0;
    // The stronger alpha is applied when drawing; the texture keeps the ratio of the two.
    const Uint8 alpha = std::max(fill.a, outlined ? outline.a : Uint8{0});
    if (alpha == 0) return;
    fill.a = static_cast<Uint8>((fill.a * 255 + alpha / 2) / alpha);
    outline.a = outlined ? static_cast<Uint8>((outline.a * 255 + alpha / 2) / alpha) : 0;
    if (!outlined) outline = {0, 0, 0, 0};
    const int outlinePx =
        outlined ? std::max(1, static_cast<int>(std::lround(kOutlineLogicalPx * m.textScale))) : 0;

    const TextKeyView key{text,
                          pixelSize,
                          outlinePx,
                          PackRgba(fill),
                          PackRgba(outline),
                          (style.bold ? 1 : 0) | (static_cast<int>(style.align) << 1)};
    auto it = m.texts.find(key);
    if (it == m.texts.end()) {
        TextEntry entry = m.MakeText(key, fill, outline);
        it = m.texts
                 .emplace(
                     TextKey{text, key.pixelSize, key.outlinePx, key.fill, key.outline, key.flags},
                     entry)
                 .first;
    }
    TextEntry& entry = it->second;
    entry.lastUsed = m.frame;
    if (entry.texture == nullptr) return;

    // Texture pixels to logical pixels; also absorbs the rounding of the font size.
    const float k = style.fontSize / static_cast<float>(pixelSize);
    const float w = static_cast<float>(entry.width) * k;
    const float h = static_cast<float>(entry.height) * k;
    const float inset = static_cast<float>(outlinePx) * k;  // the fill's edge, not the outline's
    float x = anchor.x - w / 2;
    if (style.align == core::TextAlign::Left) x = anchor.x - inset;
    if (style.align == core::TextAlign::Right) x = anchor.x - w + inset;
    const SDL_FRect dst{x, anchor.y - h / 2, w, h};
    SDL_SetTextureAlphaMod(entry.texture, alpha);
    SDL_RenderCopyF(m.renderer, entry.texture, nullptr, &dst);
}

void SdlRenderBackend::EndFrame() {
    Impl& m = *impl_;
    if (m.window != nullptr) {
        if (m.keepFrameCopy) m.CopyFrame();
        SDL_RenderPresent(m.renderer);
    } else {
        SDL_RenderFlush(m.renderer);
    }
    m.Evict();
    ++m.frame;
    m.inFrame = false;
    m.haveFinishedFrame = true;
}

bool SdlRenderBackend::SavePng(const std::string& path, std::string& error) {
    Impl& m = *impl_;
    SurfacePtr copy;
    SDL_Surface* picture = nullptr;
    if (m.window != nullptr) {
        if (!m.haveFrameCopy) {
            error = "no finished frame to write to '" + path + "' (frame copies " +
                    (m.keepFrameCopy ? "on" : "off") + ")";
            return false;
        }
        copy.reset(SDL_CreateRGBSurfaceWithFormatFrom(m.frameCopy.data(), m.copyWidth, m.copyHeight,
                                                      32, m.copyWidth * 4, SDL_PIXELFORMAT_RGBA32));
        picture = copy.get();
    } else {
        if (!m.haveFinishedFrame || m.inFrame) {
            error = "no finished frame to write to '" + path + "'" +
                    (m.inFrame ? " while a frame is being drawn" : "");
            return false;
        }
        picture = m.target;
    }
    if (picture == nullptr) {
        error = "could not write '" + path + "': " + SDL_GetError();
        return false;
    }
    if (IMG_SavePNG(picture, path.c_str()) != 0) {
        error = "could not write '" + path + "': " + IMG_GetError();
        return false;
    }
    return true;
}

bool SdlRenderBackend::SaveCentredSquarePng(const std::string& path, int side, std::string& error) {
    Impl& m = *impl_;
    if (m.target == nullptr || !m.haveFinishedFrame || side <= 0 || side > kLogicalWidth) {
        error = "no offscreen frame to cut a " + std::to_string(side) + " px square from";
        return false;
    }
    SurfacePtr square(SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32));
    if (!square) {
        error = std::string("could not make the picture: ") + SDL_GetError();
        return false;
    }
    SDL_Rect from{(kLogicalWidth - side) / 2, (kLogicalHeight - side) / 2, side, side};
    SDL_SetSurfaceBlendMode(m.target, SDL_BLENDMODE_NONE);  // a copy, alpha included
    SDL_BlitSurface(m.target, &from, square.get(), nullptr);
    if (IMG_SavePNG(square.get(), path.c_str()) != 0) {
        error = "could not write '" + path + "': " + IMG_GetError();
        return false;
    }
    return true;
}

uint32_t SdlRenderBackend::WindowId() const {
    return impl_->window != nullptr ? SDL_GetWindowID(impl_->window) : 0;
}

SdlRenderBackend::Placement SdlRenderBackend::CurrentPlacement() const {
    Impl& m = *impl_;
    Placement p = m.windowed;
    p.fullscreen = Fullscreen();
    if (m.window != nullptr && !p.fullscreen && !Hidden() &&
        (SDL_GetWindowFlags(m.window) & SDL_WINDOW_MAXIMIZED) == 0) {
        SDL_GetWindowPosition(m.window, &p.x, &p.y);
        SDL_GetWindowSize(m.window, &p.width, &p.height);
        p.positioned = true;
    }
    return p;
}

void SdlRenderBackend::SetFullscreen(bool fullscreen) {
    Impl& m = *impl_;
    if (m.window == nullptr || fullscreen == Fullscreen()) return;
    if (fullscreen) m.windowed = CurrentPlacement();  // to come back to
    SDL_SetWindowFullscreen(m.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlRenderBackend::Fullscreen() const {
    return impl_->window != nullptr &&
           (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool SdlRenderBackend::Hidden() const {
    if (impl_->window == nullptr) return false;
    const Uint32 flags = SDL_GetWindowFlags(impl_->window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

bool SdlRenderBackend::Vsync() const {
    SDL_RendererInfo info;
    return impl_->window != nullptr && SDL_GetRendererInfo(impl_->renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void SdlRenderBackend::SetKeepFrameCopy(bool keep) {
    impl_->keepFrameCopy = keep && impl_->window != nullptr;
    if (!impl_->keepFrameCopy) impl_->haveFrameCopy = false;
}

void SdlRenderBackend::DropTextCache() {
    impl_->DropTexts();
}

bool SdlRenderBackend::Offscreen() const {
    return impl_->window == nullptr;
}

void SdlRenderBackend::SetTrianglePath(bool triangles) {
    impl_->trianglePath = triangles;
}

size_t SdlRenderBackend::RasterisedSpriteCount() const {
    return impl_->rasterised;
}

size_t SdlRenderBackend::CachedSpriteCount() const {
    return impl_->sprites.size();
}

size_t SdlRenderBackend::CachedTextCount() const {
    return impl_->texts.size();
}

std::string SdlRenderBackend::RendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl_->renderer, &info) != 0 || info.name == nullptr) return "unknown";
    return info.name;
}

}  // namespace platform
