#pragma once

#include <SDL.h>

namespace platform {

// Fills coloured triangles into an ARGB8888 surface within `clip`, blending as SDL's software
// renderer does with SDL_RenderGeometry and SDL_BLENDMODE_BLEND, pixel for pixel: the same
// fixed-point edges and top-left rule, the same colour interpolation, the same pairs of
// triangles taken as rectangles, the same blend. It skips what makes SDL's filler slow (a
// surface, a blit and a command queue per triangle, a call per pixel for its colour).
//
// False, with nothing drawn, when this SDL blends in a way it does not know (SDL picks its
// blitter by the processor): the caller then fills with SDL itself.
bool FillTrianglesAsSdl(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Vertex* vertices,
                        int vertexCount, const int* indices, int indexCount);

// Whether FillTrianglesAsSdl knows this SDL's blend.
bool TriangleFillKnowsBlend();

}  // namespace platform
