#include "platform/sdl_render.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/png_writer.hpp"
#include "platform/triangle_fill.hpp"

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

// A picture's texture: one per picture and drawn size in output pixels, and one more for each
// angle and mirroring it stays at (`degrees` as its bits; `flip` SDL's flags).
struct SpriteKey {
    const core::Mesh* mesh;
    int width, height;
    uint32_t degrees = 0;
    int flip = 0;
    bool operator==(const SpriteKey&) const = default;
};

struct SpriteKeyHash {
    size_t operator()(const SpriteKey& k) const {
        size_t h = std::hash<const void*>()(k.mesh);
        h ^= static_cast<size_t>(k.width) * 0x9e3779b97f4a7c15ull +
             (static_cast<size_t>(k.height) << 20);
        return h ^ (std::hash<uint32_t>()(k.degrees) + static_cast<size_t>(k.flip) * 0x85ebca6bu);
    }
};

uint32_t Bits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct SpriteEntry {
    std::weak_ptr<const core::Mesh> image;  // an address reused by a new picture is not a hit
    SDL_Texture* texture = nullptr;
    float pivotX = 0, pivotY = 0;  // the picture's origin in texture pixels
    int width = 0, height = 0;     // texture pixels
    bool opaque = false;           // every pixel covered: copied without blending
    // Parts drawn over each other: faded as a whole it would not show the lower parts through
    // the upper ones as its triangles do, so a faded layered picture is drawn as triangles.
    bool layered = false;
    // Only the columns [filledFrom, filledTo) were filled, where it landed on the screen when it
    // was made (a picture wider than the screen); `layered` is then unknown, and a draw that
    // needs more, or needs it faded or turned, fills it whole first.
    bool partial = false;
    int filledFrom = 0, filledTo = 0;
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

// Fills the triangles into rows [top, bottom) of `surface` only. SDL's filler works each pixel
// out from the triangle's corners alone, so a band comes out exactly as in a whole fill, and
// bands of one surface never touch each other's pixels.
bool FillBand(SDL_Surface* surface, int left, int right, int top, int bottom,
              const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
              int indexCount) {
    const SDL_Rect band{left, top, right - left, bottom - top};
    // The same pixels as SDL's filler below, in a fraction of its time.
    if (FillTrianglesAsSdl(surface, band, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), indexCount))
        return true;
    // A surface of its own over the same pixels, so each band has its own clip.
    SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32,
                                                       surface->pitch, SDL_PIXELFORMAT_ARGB8888));
    if (!view) return false;
    SDL_Renderer* raster = SDL_CreateSoftwareRenderer(view.get());
    if (raster == nullptr) return false;
    SDL_SetRenderDrawBlendMode(raster, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(raster, &band);
    SDL_RenderGeometry(raster, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), indexCount);
    SDL_RenderFlush(raster);
    SDL_DestroyRenderer(raster);
    return true;
}

// A colour channel `c` premultiplied by alpha `a`, back in straight form: entry a * 256 + c. Looked
// up rather than divided, three times a pixel, over every pixel a fading picture covers; made on
// first use, so the 64 KB are not in the program (nor in the page the browser downloads).
const std::vector<Uint8>& Unmultiplied() {
    static const std::vector<Uint8> table = [] {
        std::vector<Uint8> t(256 * 256, 0);
        for (Uint32 a = 1; a < 256; ++a)
            for (Uint32 c = 0; c < 256; ++c)
                t[a * 256 + c] = static_cast<Uint8>(std::min<Uint32>(255, (c * 255 + a / 2) / a));
        return t;
    }();
    return table;
}

struct Band {
    SDL_Surface* surface;
    const std::vector<SDL_Vertex>* vertices;
    const std::vector<int>* indices;
    int indexCount, left, right, top, bottom;
    bool filled = false;
};

int SDLCALL FillBandOnThread(void* data) {
    Band& b = *static_cast<Band*>(data);
    b.filled = FillBand(b.surface, b.left, b.right, b.top, b.bottom, *b.vertices, *b.indices,
                        b.indexCount);
    return 0;
}

// Fills the columns [left, right) of the surface, in bands on threads of their own when that is
// large (never in the browser, whose page has one thread). SDL's own threads, which free what
// SDL keeps for each thread when they end.
bool Fill(SDL_Surface* surface, int left, int right, const std::vector<SDL_Vertex>& vertices,
          const std::vector<int>& indices, int indexCount, int bandsAllowed) {
    int bands = 1;
#ifndef __EMSCRIPTEN__
    // Pictures of at least this many pixels are filled in bands on several threads: the sky and
    // the hills are most of a first frame's cost.
    constexpr long long kBandedPixels = 64 * 1024;
    constexpr int kMaxBands = 8;
    if (static_cast<long long>(right - left) * surface->h >= kBandedPixels) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        bands = std::clamp(bandsAllowed > 0 ? bandsAllowed : cores, 1, kMaxBands);
        bands = std::min(bands, surface->h);
    }
#else
    (void)bandsAllowed;
#endif
    std::vector<Band> work;
    for (int band = 0; band < bands; ++band)
        work.push_back({surface, &vertices, &indices, indexCount, left, right,
                        surface->h * band / bands, surface->h * (band + 1) / bands});
    std::vector<SDL_Thread*> helpers(work.size(), nullptr);
    for (size_t band = 1; band < work.size(); ++band)
        helpers[band] = SDL_CreateThread(FillBandOnThread, "fill", &work[band]);
    for (size_t band = 0; band < work.size(); ++band)
        if (helpers[band] == nullptr) FillBandOnThread(&work[band]);  // this thread's, or no thread
    for (SDL_Thread* helper : helpers)
        if (helper != nullptr) SDL_WaitThread(helper, nullptr);
    return std::all_of(work.begin(), work.end(), [](const Band& b) { return b.filled; });
}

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

    // The backdrop the last frame drew, and, once it stayed put for a second frame, the screen
    // as it left it (`backdropKept`).
    struct BackdropPiece {
        const core::Mesh* mesh;
        core::SpriteDraw draw;
    };
    std::vector<BackdropPiece> backdropFrom;
    SDL_Color backdropClear{0, 0, 0, 0};
    int backdropFromWidth = 0, backdropFromHeight = 0;
    bool backdropKept = false;
    SDL_Color clear{0, 0, 0, 0};
    SDL_Texture* backdrop = nullptr;
    bool backdropIsTarget = false;
    int backdropWidth = 0, backdropHeight = 0;
    std::vector<Uint8> backdropPixels;
    size_t rasterised = 0;
    int rasterBands = 0;  // threads a large picture is filled on; 0: as many as there are cores
    // Where pictures are filled before they become textures: `rasterSize` pixels, made anew
    // rather than grown (what it held is not kept, so it is neither copied nor cleared twice).
    std::unique_ptr<Uint32[]> rasterPixels;
    size_t rasterSize = 0;
    std::vector<SDL_Texture*> frameTextures;  // drawn this frame only, freed once it is shown
    // More than this is let go at the frame's end rather than kept for the next picture.
    static constexpr size_t kKeptRasterPixels = 1u << 20;

    // A turned or mirrored picture gets a texture of its own once it is drawn at the same angle
    // in two frames running: SDL's copy with a turn makes a turned copy on every call. A picture
    // that keeps turning stays with SDL's copy. The frames each such key has been drawn in
    // without a break, from `first` to `last`.
    struct Streak {
        uint64_t first, last;
    };
    std::unordered_map<SpriteKey, Streak, SpriteKeyHash> turnedSeen;

    // The screen's clear waits for the first thing drawn: an opaque backdrop over all of it
    // makes it needless.
    bool clearPending = false;
    // SDL's software renderer keeps the window surface between frames, so the letterbox bars
    // stay black once painted; they are painted again when the output changes size, and now
    // and then in case the surface was made anew.
    bool softwareWindow = false;
    int barsWidth = 0, barsHeight = 0;
    uint64_t barsPaintedAt = 0;
    static constexpr uint64_t kRepaintBarsFrames = 120;

    Placement windowed;  // where the window was before it went fullscreen
    // What the window was made with, to make it again after ReleaseWindow.
    std::string title;
    Renderer choice = Renderer::Auto;
    bool released = false;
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
        for (SDL_Texture* texture : frameTextures) SDL_DestroyTexture(texture);
        frameTextures.clear();
        for (auto& [key, entry] : texts)
            if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
        texts.clear();
        for (auto& [key, entry] : sprites)
            if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
        sprites.clear();
        if (backdrop != nullptr) SDL_DestroyTexture(backdrop);
        backdrop = nullptr;
        backdropFrom.clear();
        backdropKept = false;
        turnedSeen.clear();
    }

    // Paints the screen in the frame's clear colour if nothing covered it yet.
    void FlushClear() {
        if (!clearPending) return;
        clearPending = false;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
        // In a window the logical screen only: the bars are painted at the frame's start.
        if (window != nullptr)
            SDL_RenderFillRect(renderer, nullptr);
        else
            SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }

    // The same pictures placed the same as the backdrop the last frame drew.
    bool SameBackdrop(const std::vector<core::SpriteDraw>& draws, int width, int height) const {
        if (width != backdropFromWidth || height != backdropFromHeight ||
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
    //
    // A turned picture (`degrees`, and a negative scale for a mirrored one) is drawn turned, into
    // a texture as large as its turned bounds.
    //
    // An upright picture may be filled only in the columns [fromColumn, toColumn) (see
    // SpriteEntry::partial): SDL's filler works each pixel out from the triangles' corners
    // alone, so those columns come out exactly as in a whole fill.
    SpriteEntry MakeSprite(const core::Image& image, int width, int height, float scaleX,
                           float scaleY, float degrees = 0, core::Color tint = core::colors::White,
                           int fromColumn = 0, int toColumn = -1) {
        SpriteEntry entry;
        entry.image = image;
        ++rasterised;
        const core::Mesh& mesh = *image;
        const float c = std::cos(degrees * core::kDegToRad),
                    s = std::sin(degrees * core::kDegToRad);
        // Texture pixels from the picture's origin, y down.
        auto place = [&](const core::Mesh::Vertex& v) {
            const float x = v.x * scaleX, y = v.y * scaleY;
            return SDL_FPoint{x * c - y * s, -(x * s + y * c)};
        };
        float minX = 0, minY = 0;
        if (degrees == 0 && scaleX > 0 && scaleY > 0) {
            minX = mesh.minX * scaleX;
            minY = -mesh.maxY * scaleY;
        } else {
            float maxX = 0, maxY = 0;
            bool first = true;
            for (const core::Mesh::Vertex& v : mesh.vertices) {
                const SDL_FPoint p = place(v);
                if (first) minX = maxX = p.x, minY = maxY = p.y, first = false;
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
            width = static_cast<int>(std::ceil(maxX - minX)) + 2 * kSpriteMargin;
            height = static_cast<int>(std::ceil(maxY - minY)) + 2 * kSpriteMargin;
            if (width > kMaxSpriteTexturePx || height > kMaxSpriteTexturePx) return entry;
        }
        entry.pivotX = kSpriteMargin - minX;
        entry.pivotY = kSpriteMargin - minY;
        entry.width = width;
        entry.height = height;
        fromColumn = std::clamp(fromColumn, 0, width);
        toColumn = toColumn < 0 ? width : std::clamp(toColumn, fromColumn, width);
        const bool partial = fromColumn > 0 || toColumn < width;
        // Filled in memory kept from the last picture: fresh memory for each was a third of a
        // first frame, the kernel handing out and zeroing its pages.
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (rasterSize < pixels) {
            rasterPixels.reset();
            rasterPixels.reset(new Uint32[pixels]);
            rasterSize = pixels;
        }
        std::fill_n(rasterPixels.get(), pixels, 0u);
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(rasterPixels.get(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888));
        if (!surface) return entry;
        vertexBuffer.resize(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const core::Mesh::Vertex& v = mesh.vertices[i];
            const SDL_FPoint p = place(v);
            const core::Color c{v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b,
                                v.color.a * tint.a};
            vertexBuffer[i] =
                SDL_Vertex{{entry.pivotX + p.x, entry.pivotY + p.y}, ToSdl(c), {0, 0}};
        }
        const size_t indexCount = mesh.indices.size() - mesh.indices.size() % 3;
        if (!Fill(surface.get(), fromColumn, toColumn, vertexBuffer, mesh.indices,
                  static_cast<int>(indexCount), rasterBands))
            return entry;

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
            for (int x = fromColumn; x < toColumn; ++x) {
                const Uint32 p = row[x];
                const Uint32 a = p >> 24;
                if (a != 0) ++covered;
                if (a == 255) continue;
                opaque = false;
                if (a == 0) continue;
                const Uint8* straight = Unmultiplied().data() + a * 256;
                row[x] = (a << 24) | (Uint32{straight[(p >> 16) & 255]} << 16) |
                         (Uint32{straight[(p >> 8) & 255]} << 8) | straight[p & 255];
            }
        }
        // The border is always clear, so only a picture's inner rectangle can be opaque.
        if (width > 2 * kSpriteMargin && height > 2 * kSpriteMargin) {
            opaque = true;
            const int from = std::max(fromColumn, kSpriteMargin);
            const int to = std::min(toColumn, width - kSpriteMargin);
            for (int y = kSpriteMargin; y < height - kSpriteMargin && opaque; ++y) {
                auto* row = reinterpret_cast<Uint32*>(rows + y * surface->pitch);
                for (int x = from; x < to; ++x)
                    if ((row[x] >> 24) != 255) {
                        opaque = false;
                        break;
                    }
            }
        }
        // What was filled is all opaque: whether the rest is, only a whole fill can tell.
        if (partial && opaque)
            return MakeSprite(image, width, height, scaleX, scaleY, degrees, tint);
        entry.opaque = opaque;
        entry.partial = partial;
        entry.filledFrom = fromColumn;
        entry.filledTo = toColumn;
        entry.layered =
            !partial && area > static_cast<double>(covered) * 1.05 + 2.0 * (width + height);
        entry.texture = SDL_CreateTextureFromSurface(renderer, surface.get());
        if (entry.texture != nullptr) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        return entry;
    }

    // The cached texture of `key`, made now if missing; null when it cannot be made. At least
    // its columns [fromColumn, toColumn) are filled (toColumn -1: all of it); a texture filled
    // in fewer is filled whole.
    SpriteEntry* Sprite(const SpriteKey& key, const core::Image& image, float scaleX, float scaleY,
                        float degrees, int fromColumn = 0, int toColumn = -1) {
        auto it = sprites.find(key);
        if (it != sprites.end() &&
            (it->second.image.expired() ||
             (it->second.partial && (fromColumn < it->second.filledFrom || toColumn < 0 ||
                                     toColumn > it->second.filledTo)))) {
            if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
            sprites.erase(it);
            it = sprites.end();
            fromColumn = 0;
            toColumn = -1;
        }
        if (it == sprites.end())
            it = sprites
                     .emplace(key, MakeSprite(image, key.width, key.height, scaleX, scaleY, degrees,
                                              core::colors::White, fromColumn, toColumn))
                     .first;
        it->second.lastUsed = frame;
        return it->second.texture != nullptr ? &it->second : nullptr;
    }

    // Copies an upright texture with its origin at `at` (logical pixels), to the nearest whole
    // output pixel, where the triangles' edges fall nearest.
    void Copy(SpriteEntry& entry, core::Vec2 at, SDL_Color tint, bool opaque) {
        const float k = 1 / textScale;  // output pixels to logical pixels
        const SDL_FRect dst{std::round((at.x - entry.pivotX * k) * textScale) * k,
                            std::round((at.y - entry.pivotY * k) * textScale) * k,
                            static_cast<float>(entry.width) * k,
                            static_cast<float>(entry.height) * k};
        SDL_SetTextureColorMod(entry.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(entry.texture, tint.a);
        SDL_SetTextureBlendMode(entry.texture,
                                opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer, entry.texture, nullptr, &dst);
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
        for (auto it = turnedSeen.begin(); it != turnedSeen.end();)
            it = it->second.last < frame ? turnedSeen.erase(it) : std::next(it);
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

    Uint32 ScreenFormat() const {
        if (target != nullptr) return target->format->format;
        if (softwareWindow) {
            const Uint32 format = SDL_GetWindowPixelFormat(window);
            if (format != SDL_PIXELFORMAT_UNKNOWN) return format;
        }
        return SDL_PIXELFORMAT_ARGB8888;
    }

    bool RendererIs(std::string_view name) const {
        SDL_RendererInfo info;
        return SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
               name == info.name;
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

// The window's OpenGL is drawn by the processor (Mesa's rasterisers). A bare context is asked,
// not a renderer: making SDL's OpenGL renderer compiles its shaders, which on llvmpipe costs a
// good part of the start. The window must have been made for OpenGL.
bool OnlySoftwareOpenGl(SDL_Window* window) {
#ifdef __EMSCRIPTEN__
    // WebGL names no rasteriser; the browser's own choice stands.
    (void)window;
    return false;
#else
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    std::string lower = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    SDL_GL_DeleteContext(context);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(software) != std::string::npos) return true;
    return false;
#endif
}

// No device node a GPU's driver could open, so Mesa can only rasterise on the processor: known
// without asking OpenGL, which costs loading its driver (0.1 to 0.2 s of the start).
bool NoGpuDevice() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    return !std::filesystem::exists("/dev/dri", ec) && !std::filesystem::exists("/dev/nvidia0", ec);
#else
    return false;
#endif
}

SDL_Renderer* CreateSoftwareWindowRenderer(SDL_Window* window) {
    // The surface goes to the window straight (X11's shared memory), not through a texture of
    // another renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateWindow(const std::string& title,
                                                                 const Placement& placement,
                                                                 std::string& error,
                                                                 Renderer choice) {
    auto impl = std::make_unique<Impl>();
    Placement at = Fit(placement);
    at.fullscreen = placement.fullscreen;
    impl->windowed = at;
    impl->title = title;
    impl->choice = choice;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (at.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (choice == Renderer::Auto && NoGpuDevice()) choice = Renderer::Software;
#ifndef __EMSCRIPTEN__
    if (choice == Renderer::Auto) flags |= SDL_WINDOW_OPENGL;  // to ask its OpenGL who draws
#endif
    const int x = at.positioned ? at.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = at.positioned ? at.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    impl->window = SDL_CreateWindow(title.c_str(), x, y, at.width, at.height, flags);
    if (impl->window == nullptr) {
        error = std::string("could not open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, kLogicalWidth / 4, kLogicalHeight / 4);
    const bool software = choice == Renderer::Software ||
                          (choice == Renderer::Auto && OnlySoftwareOpenGl(impl->window));
    if (!software) {
        const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                                SDL_RENDERER_ACCELERATED};
        for (Uint32 tryFlags : tries) {
            impl->renderer = SDL_CreateRenderer(impl->window, -1, tryFlags);
            if (impl->renderer != nullptr) break;
        }
    }
    if (impl->renderer == nullptr) impl->renderer = CreateSoftwareWindowRenderer(impl->window);
    if (impl->renderer == nullptr) {
        error = std::string("could not create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    impl->softwareWindow = impl->RendererIs("software");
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
    m.clear = ToSdl(clear);
    m.clearPending = true;
    if (m.window == nullptr) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    m.textScale =
        std::min(static_cast<float>(w) / kLogicalWidth, static_cast<float>(h) / kLogicalHeight);
    const bool bars = std::lround(kLogicalWidth * m.textScale) != w ||
                      std::lround(kLogicalHeight * m.textScale) != h;
    const bool surfaceKept = m.softwareWindow && w == m.barsWidth && h == m.barsHeight &&
                             m.frame - m.barsPaintedAt < Impl::kRepaintBarsFrames;
    // Clearing ignores the letterbox: it paints the bars black (and the screen, until it is
    // painted over). An accelerated renderer's buffer holds no earlier frame to keep.
    if ((bars || !m.softwareWindow) && !surfaceKept) {
        SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
        SDL_RenderClear(m.renderer);
        m.barsWidth = w;
        m.barsHeight = h;
        m.barsPaintedAt = m.frame;
    }
}

void SdlRenderBackend::DrawTriangles(const std::vector<core::ScreenVertex>& vertices,
                                     const std::vector<int>& indices) {
    const size_t indexCount = indices.size() - indices.size() % 3;
    if (vertices.empty() || indexCount == 0) return;
    impl_->FlushClear();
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
    m.FlushClear();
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
    // An upright, unfaded picture much wider than what of it is on the screen (the title card,
    // the hills) is filled only in the columns the screen shows, as Copy will place it: a third
    // to a half of a first frame's filling was of pixels off the screen.
    int fromColumn = 0, toColumn = -1;
    if (sprite.degrees == 0 && sprite.scale.x > 0 && sprite.scale.y > 0 && tint.a == 255) {
        // Where Copy puts its left edge, in output pixels, and a column to spare on each side.
        const float k = 1 / m.textScale;
        const float pivotX = kSpriteMargin - image->minX * scaleX;
        const long left = std::lround(std::round((sprite.at.x - pivotX * k) * m.textScale));
        const long screen = std::lround(kLogicalWidth * m.textScale);
        const long from = std::clamp<long>(-left - 1, 0, width);
        const long to = std::clamp<long>(screen - left + 1, from, width);
        if ((to - from) * 4 <= static_cast<long>(width) * 3) {
            fromColumn = static_cast<int>(from);
            toColumn = static_cast<int>(to);
        }
    }
    SpriteEntry* entry =
        m.Sprite({image.get(), width, height}, image, scaleX, scaleY, 0, fromColumn, toColumn);
    if (entry == nullptr) return;
    if (entry->layered && tint.a < 255) {
        // Its triangles faded, filled into a texture of this frame's own: the layers show through
        // each other as drawn straight onto the screen, at a fraction of what SDL's filler costs
        // there (a large fading picture was a frame over budget).
        const bool flipX = sprite.scale.x < 0, flipY = sprite.scale.y < 0;
        const size_t made = m.rasterised;
        SpriteEntry faded =
            m.MakeSprite(image, width, height, scaleX * (flipX ? -1.0f : 1.0f),
                         scaleY * (flipY ? -1.0f : 1.0f), sprite.degrees, sprite.tint);
        m.rasterised = made;  // not a picture of the cache
        if (faded.texture == nullptr) {
            core::RenderBackend::DrawSprite(sprite);
            return;
        }
        m.Copy(faded, sprite.at, SDL_Color{255, 255, 255, 255}, false);
        m.frameTextures.push_back(faded.texture);
        return;
    }

    const bool flipX = sprite.scale.x < 0, flipY = sprite.scale.y < 0;
    const bool turned = sprite.degrees != 0 || flipX || flipY;
    if (turned) {
        // Its own turned texture once it stayed at this angle for a frame.
        const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        const SpriteKey key{image.get(), width, height, Bits(sprite.degrees), flip};
        // Drawn twice in one frame (two copies of one picture) is not staying put.
        Impl::Streak& seen =
            m.turnedSeen.try_emplace(key, Impl::Streak{m.frame, m.frame}).first->second;
        if (seen.last + 1 < m.frame) seen.first = m.frame;
        seen.last = m.frame;
        const bool steady = seen.first < m.frame;
        SpriteEntry* own = steady ? m.Sprite(key, image, scaleX * (flipX ? -1.0f : 1.0f),
                                             scaleY * (flipY ? -1.0f : 1.0f), sprite.degrees)
                                  : nullptr;
        if (own != nullptr) {
            m.Copy(*own, sprite.at, tint, false);
            return;
        }
    }
    if (!turned) {
        m.Copy(*entry, sprite.at, tint, entry->opaque);
        return;
    }
    const float k = 1 / m.textScale;  // output pixels to logical pixels
    const float pivotX = (flipX ? static_cast<float>(width) - entry->pivotX : entry->pivotX) * k;
    const float pivotY = (flipY ? static_cast<float>(height) - entry->pivotY : entry->pivotY) * k;
    const SDL_FRect dst{sprite.at.x - pivotX, sprite.at.y - pivotY, static_cast<float>(width) * k,
                        static_cast<float>(height) * k};
    SDL_SetTextureColorMod(entry->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(entry->texture, tint.a);
    SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
    const SDL_FPoint centre{pivotX, pivotY};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // The world turns counter-clockwise with y up; on the screen that is SDL's negative angle.
    SDL_RenderCopyExF(m.renderer, entry->texture, nullptr, &dst, -sprite.degrees, &centre,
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
    const bool same = !m.trianglePath && m.SameBackdrop(sprites, viewport.w, viewport.h);
    if (same && m.backdropKept) {
        // One opaque copy over the whole screen: its clear would be painted over.
        m.clearPending = false;
        SDL_RenderCopy(m.renderer, m.backdrop, nullptr, nullptr);
        return;
    }
    if (!same) {
        // Moving: drawn as it is, and kept only once it stays put, so a backdrop that moves every
        // frame costs no keeping.
        m.FlushClear();
        for (const core::SpriteDraw& sprite : sprites) DrawSprite(sprite);
        if (m.trianglePath) return;
        m.backdropFrom.clear();
        for (const core::SpriteDraw& sprite : sprites)
            m.backdropFrom.push_back({sprite.image ? sprite.image->get() : nullptr, sprite});
        m.backdropClear = m.clear;
        m.backdropFromWidth = viewport.w;
        m.backdropFromHeight = viewport.h;
        m.backdropKept = false;
        return;
    }
    // The second frame in the same place: kept for the frames to come. Drawn into a texture
    // where the renderer can, which never waits for the screen to be read back.
    const bool intoTexture = SDL_RenderTargetSupported(m.renderer) == SDL_TRUE;
    if (m.backdrop == nullptr || m.backdropWidth != viewport.w || m.backdropHeight != viewport.h ||
        m.backdropIsTarget != intoTexture) {
        if (m.backdrop != nullptr) SDL_DestroyTexture(m.backdrop);
        // In the screen's own format, so its copy is a plain one (no conversion per pixel).
        m.backdrop = SDL_CreateTexture(
            m.renderer, intoTexture ? m.ScreenFormat() : Uint32{SDL_PIXELFORMAT_RGBA32},
            intoTexture ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, viewport.w,
            viewport.h);
        m.backdropWidth = viewport.w;
        m.backdropHeight = viewport.h;
        m.backdropIsTarget = intoTexture;
        if (m.backdrop != nullptr) SDL_SetTextureBlendMode(m.backdrop, SDL_BLENDMODE_NONE);
    }
    if (m.backdrop != nullptr && intoTexture && SDL_SetRenderTarget(m.renderer, m.backdrop) == 0) {
        // The texture is in output pixels; the pictures are placed in logical ones.
        SDL_RenderSetScale(m.renderer, m.textScale, m.textScale);
        m.clearPending = false;
        SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m.renderer, m.clear.r, m.clear.g, m.clear.b, m.clear.a);
        SDL_RenderClear(m.renderer);
        SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
        for (const core::SpriteDraw& sprite : sprites) DrawSprite(sprite);
        m.backdropKept = SDL_SetRenderTarget(m.renderer, nullptr) == 0;
        if (m.backdropKept) {
            SDL_RenderCopy(m.renderer, m.backdrop, nullptr, nullptr);
            return;
        }
        // The screen could not be set back: drawn as it is, kept next time.
        m.backdropFrom.clear();
        m.FlushClear();
        for (const core::SpriteDraw& sprite : sprites) DrawSprite(sprite);
        return;
    }
    m.FlushClear();
    for (const core::SpriteDraw& sprite : sprites) DrawSprite(sprite);
    if (m.backdrop == nullptr) return;
    m.backdropPixels.resize(static_cast<size_t>(viewport.w) * static_cast<size_t>(viewport.h) * 4);
    m.backdropKept =
        SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, m.backdropPixels.data(),
                             viewport.w * 4) == 0 &&
        SDL_UpdateTexture(m.backdrop, nullptr, m.backdropPixels.data(), viewport.w * 4) == 0;
}

void SdlRenderBackend::DrawText(const std::string& text, core::Vec2 anchor,
                                const core::TextStyle& style) {
    Impl& m = *impl_;
    if (text.empty()) return;
    m.FlushClear();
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
    m.FlushClear();
    if (m.window != nullptr) {
        if (m.keepFrameCopy) m.CopyFrame();
        SDL_RenderPresent(m.renderer);
    } else {
        SDL_RenderFlush(m.renderer);
    }
    for (SDL_Texture* texture : m.frameTextures) SDL_DestroyTexture(texture);
    m.frameTextures.clear();
    m.Evict();
    if (m.rasterSize > Impl::kKeptRasterPixels) {
        m.rasterPixels.reset();
        m.rasterSize = 0;
    }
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
    return WritePng(picture, path, error);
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
    return WritePng(square.get(), path, error);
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
    // SDL's software renderer says so on X11 but presents at once.
    return impl_->window != nullptr && !impl_->softwareWindow &&
           SDL_GetRendererInfo(impl_->renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void SdlRenderBackend::SetKeepFrameCopy(bool keep) {
    impl_->keepFrameCopy = keep && impl_->window != nullptr;
    if (!impl_->keepFrameCopy) impl_->haveFrameCopy = false;
}

void SdlRenderBackend::DropTextCache() {
    impl_->DropTexts();
}

void SdlRenderBackend::ReleaseWindow() {
    Impl& m = *impl_;
    if (m.window == nullptr) return;
    m.DropTexts();
    m.haveFrameCopy = false;
    if (m.renderer != nullptr) SDL_DestroyRenderer(m.renderer);
    m.renderer = nullptr;
    SDL_DestroyWindow(m.window);
    m.window = nullptr;
    m.released = true;
}

bool SdlRenderBackend::RemakeWindow(std::string& error) {
    Impl& m = *impl_;
    if (!m.released) ReleaseWindow();
    if (!m.released) {
        error = "there is no window to make again";
        return false;
    }
    Placement at = m.windowed;
    at.fullscreen = false;
    std::unique_ptr<SdlRenderBackend> fresh = CreateWindow(m.title, at, error, m.choice);
    if (!fresh) return false;
    fresh->impl_->keepFrameCopy = m.keepFrameCopy;
    fresh->impl_->trianglePath = m.trianglePath;
    fresh->impl_->frame = m.frame;
    impl_ = std::move(fresh->impl_);
    return true;
}

bool SdlRenderBackend::WindowReleased() const {
    return impl_->released;
}

bool SdlRenderBackend::Offscreen() const {
    return impl_->window == nullptr && !impl_->released;
}

void SdlRenderBackend::SetTrianglePath(bool triangles) {
    impl_->trianglePath = triangles;
}

size_t SdlRenderBackend::RasterisedSpriteCount() const {
    return impl_->rasterised;
}

void SdlRenderBackend::SetRasterThreads(int threads) {
    impl_->rasterBands = std::max(0, threads);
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
