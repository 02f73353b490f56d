#include "platform/sdl_web_browser.hpp"

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;
#endif

namespace platform {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

// SDL hands the address to xdg-open and calls it opened as soon as xdg-open has started, even
// when it then finds no browser at all. So xdg-open is started here (no shell in between) and
// watched a moment: an exit with a fault is a failure; one still running has found a browser
// that is starting, and is left to finish on its own.
bool SdlWebBrowser::Open(const std::string& address, std::string& error) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    if (int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)) {
        error = "no web browser could be started (xdg-open: " + std::string(strerror(failed)) + ")";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(kWatchMilliseconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
            error = "no web browser could be started (xdg-open " +
                    (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                       : std::string("was stopped by a signal")) +
                    ")";
            return false;
        }
        if (done < 0) return true;  // someone else reaped it: nothing more to learn
        if (Clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still starting a browser: reaped when it ends, so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

#else

bool SdlWebBrowser::Open(const std::string& address, std::string& error) {
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

#endif

}  // namespace platform
