#include "platform/web_page.hpp"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

struct Frames {
    std::function<void(float)> frame;
    double last = 0;  // ms, emscripten_get_now
};

Frames& TheFrames() {
    static Frames frames;
    return frames;
}

// How long the page took to show its first frame, for whoever watches the console.
void NoteFirstFrame() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    EM_ASM({ console.log('tumblet: first frame after ' + Math.round(performance.now()) + ' ms'); });
}

void OneFrame() {
    NoteFirstFrame();
    Frames& f = TheFrames();
    const double now = emscripten_get_now();
    // A long stall (a debugger, a busy machine) must not become one huge step.
    const float seconds = static_cast<float>(std::min((now - f.last) / 1000.0, 0.1));
    f.last = now;
    f.frame(seconds);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) {
        emscripten_pause_main_loop();
        SDL_PauseAudio(1);
    } else {
        // The time away is no step of the game.
        TheFrames().last = emscripten_get_now();
        SDL_PauseAudio(0);
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

// clang-format off
EM_ASYNC_JS(void, WaitForAnimationFrameJs, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
});

EM_JS(void, ShowMessageJs, (const char* text), {
    const box = document.getElementById('message');
    if (!box) return;
    box.textContent = UTF8ToString(text);
    box.hidden = false;
});
// clang-format on

}  // namespace

void WebPage::RunFrames(std::function<void(float seconds)> frame) {
    Frames& f = TheFrames();
    f.frame = std::move(frame);
    f.last = emscripten_get_now();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // 0: the browser's own pace (requestAnimationFrame); false: return to the caller.
    emscripten_set_main_loop(OneFrame, 0, false);
}

void WebPage::StopFrames() {
    emscripten_cancel_main_loop();
}

void WebPage::WaitForAnimationFrame() {
    WaitForAnimationFrameJs();
    NoteFirstFrame();
}

void WebPage::ShowMessage(const std::string& text) {
    ShowMessageJs(text.c_str());
}

}  // namespace platform
