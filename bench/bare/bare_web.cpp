// The yardstick for the page's start in the browser: a bare page of the same libraries (SDL's
// window and renderer on the canvas, SDL_ttf with the game's fonts, SDL_mixer's device) that
// draws one frame with one label and says when, as the game's page does.

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>

#include <cstdio>

namespace {

SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gLabel = nullptr;
SDL_Rect gAt{};

void Frame() {
    SDL_SetRenderDrawColor(gRenderer, 158, 209, 250, 255);
    SDL_RenderClear(gRenderer);
    if (gLabel != nullptr) SDL_RenderCopy(gRenderer, gLabel, nullptr, &gAt);
    SDL_RenderPresent(gRenderer);
    static bool noted = false;
    if (noted) return;
    noted = true;
    EM_ASM({ console.log('tumblet: first frame after ' + Math.round(performance.now()) + ' ms'); });
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 || TTF_Init() != 0) return 1;
    Mix_Init(0);
    Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0);
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    gRenderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 32);
    if (gRenderer == nullptr || font == nullptr) return 1;
    SDL_RenderSetLogicalSize(gRenderer, 540, 960);
    if (SDL_Surface* text = TTF_RenderUTF8_Blended(font, "0", SDL_Color{255, 255, 255, 255})) {
        gLabel = SDL_CreateTextureFromSurface(gRenderer, text);
        gAt = {260, 100, text->w, text->h};
        SDL_FreeSurface(text);
    }
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
