// The yardstick for the game's start: a bare program that starts SDL, SDL_ttf and SDL_mixer as
// the headless game does, opens the game's font and makes an offscreen screen, then exits; with
// --frame it also draws one frame with one label first.

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>

#ifndef TUMBLET_FONT_PATH
#define TUMBLET_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

int main(int argc, char** argv) {
    const bool drawFrame = argc > 1 && std::strcmp(argv[1], "--frame") == 0;
    if (SDL_Init(SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) return 1;
    Mix_Init(0);
    TTF_Font* font = TTF_OpenFont(TUMBLET_FONT_PATH, 32);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (font == nullptr || renderer == nullptr) return 1;
    if (drawFrame) {
        SDL_SetRenderDrawColor(renderer, 158, 209, 250, 255);
        SDL_RenderClear(renderer);
        SDL_Surface* text = TTF_RenderUTF8_Blended(font, "0", SDL_Color{255, 255, 255, 255});
        SDL_Texture* label = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
        if (label != nullptr) {
            SDL_Rect to{260, 100, text->w, text->h};
            SDL_RenderCopy(renderer, label, nullptr, &to);
            SDL_DestroyTexture(label);
        }
        SDL_FreeSurface(text);
        SDL_RenderPresent(renderer);
        std::puts("frame 1");
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    TTF_CloseFont(font);
    Mix_Quit();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
