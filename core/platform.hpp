#pragma once

// What the engine asks of the machine. platform/ implements these with SDL2; tests use the
// null versions declared here, so no behaviour needs a window or a sound device.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace core {

// ---- drawing ----

struct ScreenVertex {
    float x, y;  // logical screen pixels, origin top left
    Color color;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float fontSize = 32;  // pixel height on the logical screen
    Color color = colors::White;
    TextAlign align = TextAlign::Center;
    bool bold = true;
    Color outline{0, 0, 0, 0};  // alpha 0 = no outline
};

// One picture placed on the logical screen: its pivot at `at`, `scale` logical pixels per unit
// of the picture along each axis (negative mirrors), turned `degrees` counter-clockwise after
// scaling, every vertex colour multiplied by `tint`.
struct SpriteDraw {
    const Image* image = nullptr;  // valid for the call only
    Vec2 at;
    Vec2 scale{1, 1};
    float degrees = 0;
    Color tint = colors::White;
};

// The triangles of a placed picture, appended in screen pixels (y down).
void AppendSpriteTriangles(const SpriteDraw& sprite, std::vector<ScreenVertex>& vertices,
                           std::vector<int>& indices);

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame(Color clear) = 0;
    virtual void DrawTriangles(const std::vector<ScreenVertex>& vertices,
                               const std::vector<int>& indices) = 0;
    // Draws one picture; by default as its triangles.
    virtual void DrawSprite(const SpriteDraw& sprite);
    // The backdrop layer, first thing after BeginFrame; a backend may keep it from the last
    // frame while the same pictures are placed the same. By default each is drawn.
    virtual void DrawBackdrop(const std::vector<SpriteDraw>& sprites) {
        for (const SpriteDraw& sprite : sprites) DrawSprite(sprite);
    }
    // `anchor` is the middle of the text's line box horizontally aligned by `style.align`.
    virtual void DrawText(const std::string& text, Vec2 anchor, const TextStyle& style) = 0;
    virtual void EndFrame() = 0;
    // Writes the last finished frame as a PNG; false with `error` set on failure.
    virtual bool SavePng(const std::string& path, std::string& error) = 0;
};

// Draws nothing; for behaviour tests and the update-only benchmark.
class NullRenderBackend final : public RenderBackend {
  public:
    void BeginFrame(Color) override {}
    void DrawTriangles(const std::vector<ScreenVertex>& v, const std::vector<int>&) override {
        trianglesVertices += v.size();
    }
    void DrawText(const std::string&, Vec2, const TextStyle&) override { ++texts; }
    void EndFrame() override {}
    bool SavePng(const std::string&, std::string& error) override {
        error = "no picture without a renderer";
        return false;
    }
    size_t trianglesVertices = 0;
    size_t texts = 0;
};

// ---- sound ----

// Mono samples in [-1, 1], made by our own synthesis: at once, or (Deferred) by the first one
// who needs them, so a start without a sound device synthesises nothing.
struct SoundClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // empty for a deferred clip: read Samples()

    // The samples; a deferred clip is synthesised by its first caller, from any thread.
    const std::vector<float>& Samples() const;
    // False for a deferred clip until its samples are made.
    bool ready() const { return !pending_ || pending_->ready.load(); }

    // A clip named `name` whose samples `make` builds on first use; `make` gives a clip of the
    // same name and rate.
    static std::shared_ptr<const SoundClip> Deferred(
        std::string name, std::function<std::shared_ptr<const SoundClip>()> make,
        int sampleRate = 44100);

  private:
    struct Pending {
        std::once_flag once;
        std::function<std::shared_ptr<const SoundClip>()> make;
        std::shared_ptr<const SoundClip> made;
        std::atomic<bool> ready{false};
    };
    std::shared_ptr<Pending> pending_;
};
using Sound = std::shared_ptr<const SoundClip>;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Starts a voice and returns its id (0 when it could not start).
    virtual int Play(const SoundClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void Stop(int voice) = 0;
    // Holds every voice where it is (the pause panel), or lets them go on.
    virtual void SetPaused(bool paused) { (void)paused; }
    // Whether anything can be heard: no device at all, a device the system holds back (a
    // browser waits for the player's first gesture), or one that plays.
    enum class State : uint8_t { None, Suspended, Running };
    virtual State DeviceState() const { return State::None; }
};

// Plays nothing and keeps nothing, however long the session: headless runs and tests that do
// not listen. Each sound still gets a fresh voice, as a real backend would give it.
class NullAudioBackend final : public AudioBackend {
  public:
    int Play(const SoundClip&, float, float, bool) override { return ++lastVoice_; }
    void SetVolume(int, float) override {}
    void Stop(int) override {}

  private:
    int lastVoice_ = 0;
};

}  // namespace core

namespace core {

// ---- the web browser ----

// Opens a web address in the player's browser. Callers check the address first; the platform
// only hands it over.
class WebBrowser {
  public:
    virtual ~WebBrowser() = default;
    // False with `error` set when the browser could not be asked.
    virtual bool Open(const std::string& address, std::string& error) = 0;
};

// Remembers what it was asked to open, for tests and headless play.
class RecordingWebBrowser final : public WebBrowser {
  public:
    bool Open(const std::string& address, std::string&) override {
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

// The keys and pad buttons the UI answers: moving the focus and pressing the focused control
// while a window is up; Confirm and Up are the tap when none is.
enum class UiKey : uint8_t { Confirm, Up, Down, Left, Right, Next, Previous };

// What the machine reports once per frame.
struct PlatformInput {
    bool quit = false;
    bool tapBegan = false;          // a click or a touch on the screen
    Vec2 tapPosition;               // logical screen pixels
    std::vector<UiKey> keys;        // in the order they were pressed
    std::vector<int> digits;        // the digit keys 1 to 9 pressed, in order
    bool togglePause = false;       // Escape, P, a pad's Start
    bool back = false;              // a pad's B: closes the pause panel
    bool toggleFullscreen = false;  // F11, Alt+Enter
    bool focusLost = false;         // the window lost the keyboard focus, was minimised or hidden
    // A finger or the left mouse button held down at the end of the frame, and where it is
    // (logical screen pixels): what a drag follows.
    bool pointerDown = false;
    Vec2 pointerPosition;
};

// The logical screen every layout is made for; windows letterbox it.
inline constexpr float kScreenWidth = 540;
inline constexpr float kScreenHeight = 960;

}  // namespace core
