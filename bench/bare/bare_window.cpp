// The yardstick for the game's window: a bare SDL program that starts what the game's window
// needs (SDL_ttf with the game's font, SDL_mixer with the sound device, though it plays nothing),
// opens a window as the game does (the same renderer choices, the 540 x 960 logical size,
// letterboxed), makes each picture's texture, then each frame clears it and copies a list of
// sprites (turned and flipped where the list says) and presents once, paced to 60 frames a second
// as the game's loop is.
//
//   bare_window [--sprites FILE] [--count N] [--seconds S] [--size WxH] [--fullscreen]
//               [--renderer auto|opengl|software] [--discs]
//
// FILE has one sprite a line: "x y w h degrees flipX flipY opaque" in logical pixels (what the
// game's frame draws), then either nothing (a soft-edged disc), "p ID NV x y r g b a ... NI i ..."
// (picture ID filled from its NV coloured corners, in logical pixels from the rectangle's corner,
// and NI indices of its triangles; NV 0 for an ID given before) or "t SIZE TEXT" (a label at that
// font size, centred in the rectangle). Without FILE, N discs of 48 x 48 spread over the screen;
// --discs draws discs in place of the pictures (the window and its copies alone).
// It prints "frame 1" once the first frame is presented, then runs for S seconds (0: one frame).

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef TUMBLET_FONT_PATH
#define TUMBLET_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace {

struct Sprite {
    SDL_FRect rect;
    double degrees = 0;
    int flip = SDL_FLIP_NONE;
    bool opaque = false;
    int picture = -1;    // an index into the pictures, or -1: a disc
    float textSize = 0;  // a label's font size in logical pixels, or 0
    std::string text;
    SDL_Texture* texture = nullptr;
};

// A picture's triangles in logical pixels from its rectangle's corner.
struct Picture {
    std::vector<SDL_Vertex> corners;
    std::vector<int> indices;
    std::map<std::pair<int, int>, SDL_Texture*> made;  // by output size
};

bool ReadSprites(const char* path, std::vector<Sprite>& out, std::vector<Picture>& pictures) {
    std::ifstream in(path);
    if (!in) return false;
    std::map<int, int> byId;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Sprite s;
        int flipX = 0, flipY = 0, opaque = 0;
        if (!(fields >> s.rect.x >> s.rect.y >> s.rect.w >> s.rect.h >> s.degrees >> flipX >>
              flipY >> opaque))
            continue;
        s.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        s.opaque = opaque != 0;
        std::string kind;
        if (fields >> kind && kind == "p") {
            int id = 0, count = 0;
            fields >> id >> count;
            auto [at, fresh] = byId.emplace(id, static_cast<int>(pictures.size()));
            if (fresh) pictures.emplace_back();
            Picture& picture = pictures[static_cast<size_t>(at->second)];
            for (int i = 0; i < count; ++i) {
                float x = 0, y = 0;
                int r = 0, g = 0, b = 0, a = 0;
                fields >> x >> y >> r >> g >> b >> a;
                picture.corners.push_back({{x, y},
                                           {static_cast<Uint8>(r), static_cast<Uint8>(g),
                                            static_cast<Uint8>(b), static_cast<Uint8>(a)},
                                           {0, 0}});
            }
            fields >> count;
            for (int i = 0, index = 0; i < count && fields >> index; ++i)
                picture.indices.push_back(index);
            s.picture = at->second;
        } else if (kind == "t") {
            fields >> s.textSize;
            std::getline(fields >> std::ws, s.text);
        }
        out.push_back(s);
    }
    return true;
}

// Rows [top, bottom) of the picture's triangles, `scale` output pixels a logical pixel.
void FillRows(SDL_Surface* surface, const Picture& picture, float scale, int top, int bottom) {
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
        surface->pixels, surface->w, surface->h, 32, surface->pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* raster = view != nullptr ? SDL_CreateSoftwareRenderer(view) : nullptr;
    if (raster != nullptr) {
        SDL_SetRenderDrawBlendMode(raster, SDL_BLENDMODE_BLEND);
        const SDL_Rect rows{0, top, surface->w, bottom - top};
        SDL_RenderSetClipRect(raster, &rows);
        std::vector<SDL_Vertex> corners = picture.corners;
        for (SDL_Vertex& v : corners) v.position = {v.position.x * scale, v.position.y * scale};
        SDL_RenderGeometry(raster, nullptr, corners.data(), static_cast<int>(corners.size()),
                           picture.indices.data(),
                           static_cast<int>(picture.indices.size() - picture.indices.size() % 3));
        SDL_RenderFlush(raster);
        SDL_DestroyRenderer(raster);
    }
    SDL_FreeSurface(view);
}

// The picture's triangles filled into a texture of w x h output pixels, a large one in bands of
// rows on up to eight threads, as the game fills its pictures.
SDL_Texture* FillPicture(SDL_Renderer* renderer, const Picture& picture, int w, int h,
                         float scale) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    const int bands = w * h >= 64 * 1024
                          ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8)
                          : 1;
    std::vector<std::thread> helpers;
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back(FillRows, surface, std::cref(picture), scale, h * band / bands,
                             h * (band + 1) / bands);
    FillRows(surface, picture, scale, 0, h / bands);
    for (std::thread& helper : helpers) helper.join();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// A soft-edged disc (or an opaque block), at the output pixel size it is drawn at.
SDL_Texture* MakePicture(SDL_Renderer* renderer, int w, int h, bool opaque) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return nullptr;
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            const bool inside = opaque || dx * dx + dy * dy < 0.25f;
            row[x] = inside ? 0xff80c060u : 0x00000000u;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    if (texture != nullptr)
        SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    const char* spritesPath = nullptr;
    int count = 128, width = 540, height = 960;
    double seconds = 5;
    bool fullscreen = false;
    bool discs = false;
    std::string rendererName = "auto";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--sprites" && hasValue) {
            spritesPath = argv[++i];
        } else if (arg == "--count" && hasValue) {
            count = std::atoi(argv[++i]);
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
        } else if (arg == "--discs") {
            discs = true;
        } else if (arg == "--fullscreen") {
            fullscreen = true;
        } else if (arg == "--renderer" && hasValue) {
            rendererName = argv[++i];
        } else {
            std::fprintf(stderr, "bare_window: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    std::vector<Sprite> sprites;
    std::vector<Picture> pictures;
    if (spritesPath != nullptr) {
        if (!ReadSprites(spritesPath, sprites, pictures)) return 1;
    } else {
        for (int i = 0; i < count; ++i) {
            Sprite s;
            s.rect = {static_cast<float>((i * 97) % 492), static_cast<float>((i * 53) % 912), 48,
                      48};
            s.opaque = i == 0;
            if (i == 0) s.rect = {0, 0, 540, 960};
            sprites.push_back(s);
        }
    }

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) return 1;
    // The sound device as the game opens it; a machine without one goes on, as the game does.
    const bool sound = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                       Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0;
    if (rendererName == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = nullptr;
    if (rendererName == "software") {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    } else {
        const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                                SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
        for (Uint32 f : tries)
            if ((renderer = SDL_CreateRenderer(window, -1, f)) != nullptr) break;
    }
    if (renderer == nullptr || SDL_RenderSetLogicalSize(renderer, 540, 960) != 0) return 1;
    SDL_RendererInfo info;
    // SDL's software renderer says it waits for the display on X11 but presents at once.
    const bool vsync = SDL_GetRendererInfo(renderer, &info) == 0 &&
                       (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                       std::strcmp(info.name, "software") != 0;

    // Textures at the output pixel size they are drawn at, as the game makes its pictures.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const float scale = std::min(outW / 540.0f, outH / 960.0f);
    std::map<int, TTF_Font*> fonts;
    std::vector<SDL_Texture*> labels;
    for (Sprite& s : sprites) {
        const int w = std::max(1, static_cast<int>(std::ceil(s.rect.w * scale)));
        const int h = std::max(1, static_cast<int>(std::ceil(s.rect.h * scale)));
        if (s.picture >= 0 && !discs) {
            Picture& picture = pictures[static_cast<size_t>(s.picture)];
            SDL_Texture*& made = picture.made[{w, h}];
            if (made == nullptr) made = FillPicture(renderer, picture, w, h, scale);
            s.texture = made;
        } else if (s.textSize > 0) {
            const int size = std::max(1, static_cast<int>(std::lround(s.textSize * scale)));
            TTF_Font*& font = fonts[size];
            if (font == nullptr) font = TTF_OpenFont(TUMBLET_FONT_PATH, size);
            if (font == nullptr) return 1;
            SDL_Surface* text =
                TTF_RenderUTF8_Blended(font, s.text.c_str(), SDL_Color{255, 255, 255, 255});
            if (text == nullptr) return 1;
            s.texture = SDL_CreateTextureFromSurface(renderer, text);
            const float tw = static_cast<float>(text->w) / scale,
                        th = static_cast<float>(text->h) / scale;
            s.rect = {s.rect.x + (s.rect.w - tw) / 2, s.rect.y + (s.rect.h - th) / 2, tw, th};
            SDL_FreeSurface(text);
            labels.push_back(s.texture);
        } else {
            s.texture = MakePicture(renderer, w, h, s.opaque);
            labels.push_back(s.texture);  // its own: freed with the labels
        }
    }

    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    bool first = true;
    long long frames = 0;
    double nextAt = 0;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) seconds = 0;
        SDL_SetRenderDrawColor(renderer, 158, 209, 250, 255);
        SDL_RenderClear(renderer);
        for (const Sprite& s : sprites) {
            if (s.degrees == 0 && s.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer, s.texture, nullptr, &s.rect);
            else
                SDL_RenderCopyExF(renderer, s.texture, nullptr, &s.rect, s.degrees, nullptr,
                                  static_cast<SDL_RendererFlip>(s.flip));
        }
        SDL_RenderPresent(renderer);
        if (first) {
            std::puts("frame 1");
            std::fflush(stdout);
            first = false;
        }
        const auto now = Clock::now();
        if (std::chrono::duration<double>(now - begin).count() >= seconds) break;
        ++frames;
        // Paced as the game's loop paces itself: frames due on a fixed beat, slept for in whole
        // milliseconds.
        if (!vsync) {
            const double at = std::chrono::duration<double>(now - begin).count();
            nextAt = nextAt + 1.0 / 60 < at - 1.0 / 60 ? at : nextAt + 1.0 / 60;
            if (nextAt > at) SDL_Delay(static_cast<Uint32>((nextAt - at) * 1000));
        }
    }
    const double span = std::chrono::duration<double>(Clock::now() - begin).count();
    if (span > 0) std::printf("frames per second: %.1f\n", static_cast<double>(frames) / span);
    for (SDL_Texture* texture : labels) SDL_DestroyTexture(texture);
    for (Picture& picture : pictures)
        for (auto& [size, texture] : picture.made) SDL_DestroyTexture(texture);
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (sound) Mix_CloseAudio();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
