#include "platform/png_writer.hpp"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <dlfcn.h>

#include <mutex>
#endif

namespace platform {

namespace {

using SavePng = int (*)(SDL_Surface*, const char*);

#ifdef __EMSCRIPTEN__
SavePng FindSavePng(std::string&) {
    return IMG_SavePNG;  // linked in whole: the page has no libraries to load
}
#else
SavePng FindSavePng(std::string& error) {
    static SavePng save = nullptr;
    static std::string why;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // Kept loaded for the life of the process, as a linked library would be.
        void* library = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            why = std::string("SDL_image could not be loaded: ") + (reason ? reason : "not found");
            return;
        }
        save = reinterpret_cast<SavePng>(dlsym(library, "IMG_SavePNG"));
        if (save == nullptr) why = "SDL_image has no IMG_SavePNG";
    });
    error = why;
    return save;
}
#endif

}  // namespace

bool WritePng(SDL_Surface* picture, const std::string& path, std::string& error) {
    std::string why;
    const SavePng save = FindSavePng(why);
    if (save == nullptr) {
        error = "could not write '" + path + "': " + why;
        return false;
    }
    // SDL_image reports through SDL's own error.
    if (save(picture, path.c_str()) != 0) {
        error = "could not write '" + path + "': " + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace platform
