#include "platform/web_page.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct Frames {
    std::function<void(float)> frame;
    double last = 0;         // ms, emscripten_get_now
    bool wasHidden = false;  // since the game last asked
};

Frames& TheFrames() {
    static Frames frames;
    return frames;
}

// The sound holds with the tab. A context once started by a gesture may be resumed without one.
void SuspendAudio(bool suspend) {
    // clang-format off
    EM_ASM({
        const context = Module.SDL2 && Module.SDL2.audioContext;
        if (!context) return;
        if ($0) context.suspend();
        else if (navigator.userActivation === undefined || navigator.userActivation.hasBeenActive)
            context.resume();
    }, suspend);
    // clang-format on
}

void OneFrame() {
    Frames& f = TheFrames();
    const double now = emscripten_get_now();
    // A long stall (a debugger, a busy machine) must not become one huge step.
    const float seconds = static_cast<float>(std::min((now - f.last) / 1000.0, 0.1));
    f.last = now;
    f.frame(seconds);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // The frames stop here, so the game could not see the loss and the return in separate
    // polls; it is told of the loss on its first frame back.
    if (e->hidden) {
        TheFrames().wasHidden = true;
        emscripten_pause_main_loop();
        SuspendAudio(true);
    } else {
        // The time away is no step of the game.
        TheFrames().last = emscripten_get_now();
        SuspendAudio(false);
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

// clang-format off
EM_JS(char*, TestSaveNameJs, (), {
    const name = Module.tumbletTestSave;
    return name === null || name === undefined ? 0 : stringToNewUTF8(String(name));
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

void WebPage::SkipElapsed() {
    TheFrames().last = emscripten_get_now();
}

bool WebPage::TakeWasHidden() {
    return std::exchange(TheFrames().wasHidden, false);
}

bool WebPage::DrawingLost() {
    // The context says so at once, the page's event a moment later; and once the game has let
    // go of its window, SDL's context is no longer current, so the canvas's context is kept here.
    // clang-format off
    return EM_ASM_INT({
        if (Module.ctx) Module.tumbletGl = Module.ctx;
        const gl = Module.tumbletGl;
        return Module.tumbletDrawingLost || (gl && gl.isContextLost()) ? 1 : 0;
    }) != 0;
    // clang-format on
}

bool WebPage::TakeDrawingRestored() {
    // clang-format off
    return EM_ASM_INT({
        const back = Module.tumbletDrawingBack;
        Module.tumbletDrawingBack = false;
        return back ? 1 : 0;
    }) != 0;
    // clang-format on
}

std::optional<std::string> WebPage::TestSaveName() {
    char* name = TestSaveNameJs();
    if (name == nullptr) return std::nullopt;
    std::string text = name;
    free(name);
    return text;
}

std::function<std::string()>& TheDump() {
    static std::function<std::string()> dump;
    return dump;
}

void WebPage::ExposeDump(std::function<std::string()> dump) {
    TheDump() = std::move(dump);
}

void WebPage::StopFrames() {
    emscripten_cancel_main_loop();
}

// web/library.js: the renderer's shaders are compiled without waiting; this asks after them.
extern "C" void tumblet_check_shaders_soon();

namespace {
bool gFirstFrameShown = false;
}  // namespace

bool WebPage::FirstFrameWasShown() {
    return gFirstFrameShown;
}

void WebPage::FirstFrameShown() {
    if (gFirstFrameShown) return;
    gFirstFrameShown = true;
    CheckShadersSoon();
    // clang-format off
    EM_ASM({
        const loading = document.getElementById('loading');
        if (loading) loading.hidden = true;
        console.log('tumblet: first frame after ' + Math.round(performance.now()) + ' ms');
    });
    // clang-format on
}

void WebPage::CheckShadersSoon() {
    tumblet_check_shaders_soon();
}

void WebPage::Soon(void (*task)()) {
    static std::vector<void (*)()> due;
    due.push_back(task);
    // 0 ms: a timeout of its own, after the tasks already queued.
    emscripten_async_call(
        [](void*) {
            void (*next)() = due.front();
            due.erase(due.begin());
            next();
        },
        nullptr, 0);
}

void WebPage::ShowMessage(const std::string& text) {
    ShowMessageJs(text.c_str());
}

}  // namespace platform

// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tumbletDump() {
    static std::string text;
    auto& dump = platform::TheDump();
    text = dump ? dump() : std::string("null");
    return text.c_str();
}
