#pragma once

// Writes a surface as a PNG through SDL_image, which the desktop loads on the first picture
// written (screenshots, icons) rather than at every start: it brings a dozen image libraries.

#include <string>

struct SDL_Surface;

namespace platform {

// False with `error` naming the file (or a missing SDL_image) when it could not be written.
bool WritePng(SDL_Surface* picture, const std::string& path, std::string& error);

}  // namespace platform
