#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math.hpp"
#include "core/platform.hpp"

namespace platform {

// Draws the 540 x 960 logical screen with SDL_Renderer, either into a letterboxed window or into
// an offscreen surface that needs no display (headless runs and tests).
class SdlRenderBackend final : public core::RenderBackend {
  public:
    // A label or picture texture not drawn for this many frames is freed.
    static constexpr int kTextKeepFrames = 120;

    // Where the window is and how large: window pixels, as the desktop reports them.
    struct Placement {
        int x = 0, y = 0;           // only when `positioned`; else the window is centred
        int width = 0, height = 0;  // 0: the default size
        bool positioned = false;
        bool fullscreen = false;
    };

    // Which of SDL's renderers draws the window. `Auto` takes the accelerated one unless its
    // OpenGL is a rasteriser on the processor (llvmpipe, softpipe, swrast): SDL's software
    // renderer on the window's surface then costs less than the same pictures through it.
    enum class Renderer { Auto, Software, Accelerated };

    // Needs SdlSystem in window mode. A kept placement that no longer fits a display is ignored
    // for a size that does.
    static std::unique_ptr<SdlRenderBackend> CreateWindow(const std::string& title,
                                                          const Placement& placement,
                                                          std::string& error,
                                                          Renderer renderer = Renderer::Auto);
    static std::unique_ptr<SdlRenderBackend> CreateOffscreen(std::string& error);
    ~SdlRenderBackend() override;

    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    void BeginFrame(core::Color clear) override;
    void DrawTriangles(const std::vector<core::ScreenVertex>& vertices,
                       const std::vector<int>& indices) override;
    // A picture is rasterised once into a texture at the pixel size it is drawn at, then copied:
    // SDL's software triangle filler costs many times a copy.
    void DrawSprite(const core::SpriteDraw& sprite) override;
    // The camera-fixed backdrop is kept as one opaque picture of the whole screen while its
    // pictures stay where they are: a frame then starts with one copy.
    void DrawBackdrop(const std::vector<core::SpriteDraw>& sprites) override;
    void DrawText(const std::string& text, core::Vec2 anchor,
                  const core::TextStyle& style) override;
    void EndFrame() override;
    // Offscreen: the surface as the last EndFrame left it, so not while a frame is being drawn.
    // Window: the copy taken just before the last present (see SetKeepFrameCopy).
    bool SavePng(const std::string& path, std::string& error) override;

    // Offscreen: writes the `side` x `side` square of the last frame centred on the logical
    // screen, alpha and all (the icons); false with `error` set.
    bool SaveCentredSquarePng(const std::string& path, int side, std::string& error);

    // ---- the window (all harmless offscreen) ----
    uint32_t WindowId() const;
    // The windowed placement (kept while fullscreen) and whether it is fullscreen now.
    Placement CurrentPlacement() const;
    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const;
    // Minimised or hidden: nothing drawn can be seen.
    bool Hidden() const;
    // Presenting waits for the display's refresh, so the loop needs no pacing of its own.
    bool Vsync() const;

    // Window mode reads each finished frame back before presenting so SavePng can write it.
    // That costs a GPU read per frame; turn it off when no screenshots are wanted.
    void SetKeepFrameCopy(bool keep);
    // After the graphics device was reset (its textures are gone); labels are remade.
    void DropTextCache();

    // The browser can take the window's drawing context away (a lost WebGL context). Release
    // frees every texture, the renderer and the window at once, while freeing them asks nothing
    // of the lost context; nothing may be drawn until Remake has made the window and its
    // renderer again as CreateWindow did. Every picture and label is then made anew on first
    // use. Remake is false with `error` when that failed.
    void ReleaseWindow();
    bool RemakeWindow(std::string& error);
    bool WindowReleased() const;

    // Draws every picture as its triangles again, the way textures are checked against.
    void SetTrianglePath(bool triangles);

    bool Offscreen() const;
    size_t CachedTextCount() const;
    size_t CachedSpriteCount() const;
    // How many picture textures were made so far (cache misses).
    size_t RasterisedSpriteCount() const;
    // How many threads fill a large picture (in bands of rows; the same pixels however many):
    // 0, the default, as many as the machine has cores, up to 8; 1 the caller's thread alone.
    void SetRasterThreads(int threads);
    std::string RendererName() const;

  private:
    struct Impl;
    explicit SdlRenderBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
