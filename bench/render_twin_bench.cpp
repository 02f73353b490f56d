// The game's render of one frame against its bare twin: a program that draws the same list of
// sprites and labels straight through SDL's software renderer at 540 x 960 (each picture's
// texture made once from its own triangles, at the size the frame draws it, then copied every
// frame with the frame's angle and mirroring; each label a texture of its text), with nothing
// kept between frames but those textures. The game's frame must cost about what the twin's does.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "bench/game_data.hpp"
#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// What one frame draws, in order: pictures (kept alive here) and labels.
struct Drawn {
    core::Image image;  // empty for a label
    core::SpriteDraw sprite;
    std::string text;
    core::Vec2 anchor;
    core::TextStyle style;
};

class FrameRecorder final : public core::RenderBackend {
  public:
    void BeginFrame(core::Color c) override {
        drawn.clear();
        clear = c;
    }
    void DrawTriangles(const std::vector<core::ScreenVertex>&, const std::vector<int>&) override {}
    void DrawSprite(const core::SpriteDraw& sprite) override {
        if (sprite.image == nullptr || !*sprite.image) return;
        Drawn d;
        d.image = *sprite.image;
        d.sprite = sprite;
        d.sprite.image = nullptr;
        drawn.push_back(std::move(d));
    }
    void DrawText(const std::string& text, core::Vec2 anchor,
                  const core::TextStyle& style) override {
        drawn.push_back({nullptr, {}, text, anchor, style});
    }
    void EndFrame() override {}
    bool SavePng(const std::string&, std::string&) override { return false; }
    std::vector<Drawn> drawn;
    core::Color clear;
};

struct TwinQuad {
    SDL_Texture* texture = nullptr;
    SDL_FRect dst{};
    SDL_FPoint centre{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
};

Uint8 Byte(float c) {
    return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
}

// The picture's triangles drawn once, upright, at the frame's size (a pixel of margin).
SDL_Texture* PictureTexture(SDL_Renderer* screen, const core::Mesh& mesh, float sx, float sy, int w,
                            int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* raster = SDL_CreateSoftwareRenderer(surface);
    std::vector<SDL_Vertex> vertices;
    for (const core::Mesh::Vertex& v : mesh.vertices)
        vertices.push_back({{1 + (v.x - mesh.minX) * sx, 1 + (mesh.maxY - v.y) * sy},
                            {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)},
                            {0, 0}});
    SDL_SetRenderDrawBlendMode(raster, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(raster, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       mesh.indices.data(), static_cast<int>(mesh.indices.size() / 3 * 3));
    SDL_RenderFlush(raster);
    SDL_DestroyRenderer(raster);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(screen, surface);
    SDL_FreeSurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// The bare twin of a recorded frame on its own software screen.
class Twin {
  public:
    explicit Twin(const FrameRecorder& frame) : clear_(frame.clear) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        screen_ = SDL_CreateSoftwareRenderer(target_);
        TTF_Init();
        for (const Drawn& d : frame.drawn) {
            TwinQuad q;
            if (d.image) {
                const core::Mesh& m = *d.image;
                const float sx = std::abs(d.sprite.scale.x), sy = std::abs(d.sprite.scale.y);
                const float spanX = (m.maxX - m.minX) * sx, spanY = (m.maxY - m.minY) * sy;
                if (!(spanX >= 0.5f && spanY >= 0.5f) || d.sprite.tint.a <= 0) continue;
                const int w = static_cast<int>(std::ceil(spanX)) + 2;
                const int h = static_cast<int>(std::ceil(spanY)) + 2;
                q.texture = PictureTexture(screen_, m, sx, sy, w, h);
                const bool flipX = d.sprite.scale.x < 0, flipY = d.sprite.scale.y < 0;
                const float pivotX = 1 - m.minX * sx, pivotY = 1 + m.maxY * sy;
                q.centre = {flipX ? w - pivotX : pivotX, flipY ? h - pivotY : pivotY};
                q.dst = {d.sprite.at.x - q.centre.x, d.sprite.at.y - q.centre.y,
                         static_cast<float>(w), static_cast<float>(h)};
                q.angle = -d.sprite.degrees;
                q.flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                       (flipY ? SDL_FLIP_VERTICAL : 0));
                SDL_SetTextureColorMod(q.texture, Byte(d.sprite.tint.r), Byte(d.sprite.tint.g),
                                       Byte(d.sprite.tint.b));
                SDL_SetTextureAlphaMod(q.texture, Byte(d.sprite.tint.a));
            } else {
                const int px = std::max(1, static_cast<int>(std::lround(d.style.fontSize)));
                TTF_Font* font = TTF_OpenFont(kFontPath, px);
                if (font == nullptr) continue;
                const SDL_Color c{Byte(d.style.color.r), Byte(d.style.color.g),
                                  Byte(d.style.color.b), 255};
                SDL_Surface* text = TTF_RenderUTF8_Blended(font, d.text.c_str(), c);
                TTF_CloseFont(font);
                if (text == nullptr) continue;
                q.texture = SDL_CreateTextureFromSurface(screen_, text);
                SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_BLEND);
                q.dst = {d.anchor.x - text->w / 2.0f, d.anchor.y - text->h / 2.0f,
                         static_cast<float>(text->w), static_cast<float>(text->h)};
                SDL_FreeSurface(text);
            }
            quads_.push_back(q);
        }
    }
    ~Twin() {
        for (TwinQuad& q : quads_) SDL_DestroyTexture(q.texture);
        SDL_DestroyRenderer(screen_);
        SDL_FreeSurface(target_);
    }
    Twin(const Twin&) = delete;
    Twin& operator=(const Twin&) = delete;

    void Frame() {
        SDL_SetRenderDrawColor(screen_, Byte(clear_.r), Byte(clear_.g), Byte(clear_.b), 255);
        SDL_RenderClear(screen_);
        for (const TwinQuad& q : quads_) {
            if (q.angle == 0 && q.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(screen_, q.texture, nullptr, &q.dst);
            else
                SDL_RenderCopyExF(screen_, q.texture, nullptr, &q.dst, q.angle, &q.centre, q.flip);
        }
        SDL_RenderFlush(screen_);
    }
    size_t Count() const { return quads_.size(); }

  private:
    core::Color clear_;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* screen_ = nullptr;
    std::vector<TwinQuad> quads_;
};

// A settled scene: 0 the full garden, 1 a run at its start (the creature walking its step).
std::unique_ptr<app::Game> Settled(core::MemoryStore& store, core::NullAudioBackend& audio,
                                   int scene) {
    if (scene == 0) {
        bench::FillGarden(store);
    } else {
        store.SetInt(keys::kNarration, keys::narration::kDone);
        store.SetInt(keys::kAge, 20);
    }
    auto game = std::make_unique<app::Game>(store, audio, 42, bench::ShippedGameData());
    game->Start(scene == 0 ? app::kHomeScene : app::kRunScene);
    for (int i = 0; i < 240; ++i) game->Frame({});
    return game;
}

platform::SdlRenderBackend* TwinScreen(std::string& error) {
    static auto system = platform::SdlSystem::Create(true, error);
    static auto screen = platform::SdlRenderBackend::CreateOffscreen(error);
    return screen.get();
}

// Arg: the scene. Only the render is timed: the frame's update runs with the clock stopped.
void BM_RenderGame(benchmark::State& state) {
    std::string error;
    platform::SdlRenderBackend* screen = TwinScreen(error);
    if (!screen) {
        state.SkipWithError(error.c_str());
        return;
    }
    core::MemoryStore store;
    core::NullAudioBackend audio;
    auto game = Settled(store, audio, static_cast<int>(state.range(0)));
    game->engine().Render(*screen);
    FrameRecorder recorder;
    game->engine().Render(recorder);
    for (auto _ : state) {
        state.PauseTiming();
        game->Frame({});
        state.ResumeTiming();
        game->engine().Render(*screen);
    }
    state.counters["drawn"] = static_cast<double>(recorder.drawn.size());
}
BENCHMARK(BM_RenderGame)
    ->ArgName("run")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// The bare twin of the same scene's frame.
void BM_RenderTwin(benchmark::State& state) {
    std::string error;
    if (!TwinScreen(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    core::MemoryStore store;
    core::NullAudioBackend audio;
    auto game = Settled(store, audio, static_cast<int>(state.range(0)));
    FrameRecorder recorder;
    game->engine().Render(recorder);
    Twin twin(recorder);
    for (auto _ : state) twin.Frame();
    state.counters["drawn"] = static_cast<double>(twin.Count());
}
BENCHMARK(BM_RenderTwin)
    ->ArgName("run")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// The first drawn frame of a start (a new player's garden): arg 1 the game from nothing (its
// scene built, its pictures made, then rasterised and drawn on a fresh screen), 0 the twin of
// that frame from nothing (a fresh screen, each picture's texture made from its triangles and
// each label's from its text, then drawn).
void BM_FirstFrame(benchmark::State& state) {
    std::string error;
    if (!TwinScreen(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool game = state.range(0) != 0;
    FrameRecorder recorder;
    {
        core::MemoryStore store;
        core::NullAudioBackend audio;
        app::Game first(store, audio, 42, bench::ShippedGameData());
        first.Start(app::kHomeScene);
        first.Frame({});
        first.engine().Render(recorder);
    }
    for (auto _ : state) {
        if (game) {
            auto screen = platform::SdlRenderBackend::CreateOffscreen(error);
            core::MemoryStore store;
            core::NullAudioBackend audio;
            app::Game first(store, audio, 42, bench::ShippedGameData());
            first.Start(app::kHomeScene);
            first.Frame({});
            first.engine().Render(*screen);
        } else {
            Twin twin(recorder);
            twin.Frame();
        }
    }
    state.counters["drawn"] = static_cast<double>(recorder.drawn.size());
}
BENCHMARK(BM_FirstFrame)
    ->ArgName("game")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace
