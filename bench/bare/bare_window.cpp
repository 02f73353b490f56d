// The yardstick for the game's window: a bare SDL program that opens a window as the game does
// (the same renderer choices, the 540 x 960 logical size, letterboxed), then each frame clears
// it and copies a list of sprites (textured, with soft edges so blended, turned and flipped
// where the list says) and presents once, paced to 60 frames a second as the game's loop is.
//
//   bare_window [--sprites FILE] [--count N] [--seconds S] [--size WxH] [--fullscreen]
//               [--renderer auto|opengl|software]
//
// FILE has one sprite a line: "x y w h degrees flipX flipY opaque" in logical pixels (what the
// game's frame draws); without it, N sprites of 48 x 48 spread over the screen. It prints
// "frame 1" once the first frame is presented, then runs for S seconds (0: one frame).

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Sprite {
    SDL_FRect rect;
    double degrees = 0;
    int flip = SDL_FLIP_NONE;
    bool opaque = false;
    SDL_Texture* texture = nullptr;
};

bool ReadSprites(const char* path, std::vector<Sprite>& out) {
    std::ifstream in(path);
    if (!in) return false;
    Sprite s;
    int flipX = 0, flipY = 0, opaque = 0;
    while (in >> s.rect.x >> s.rect.y >> s.rect.w >> s.rect.h >> s.degrees >> flipX >> flipY >>
           opaque) {
        s.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        s.opaque = opaque != 0;
        out.push_back(s);
    }
    return true;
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
    if (spritesPath != nullptr) {
        if (!ReadSprites(spritesPath, sprites)) return 1;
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

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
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
    for (Sprite& s : sprites) {
        const int w = std::max(1, static_cast<int>(std::ceil(s.rect.w * scale)));
        const int h = std::max(1, static_cast<int>(std::ceil(s.rect.h * scale)));
        s.texture = MakePicture(renderer, w, h, s.opaque);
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
    for (Sprite& s : sprites) SDL_DestroyTexture(s.texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
