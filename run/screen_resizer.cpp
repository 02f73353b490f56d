/*
 * Enlarges a camera's view on narrow screens; the thresholds add up, so 0.45 gains 0.8.
 */
#include "run/screen_resizer.hpp"

namespace run {

void ScreenResizer::Start() {
    if (!cam || screenHeight <= 0) return;
    float a = screenWidth / screenHeight;
    if (a < 0.47f) cam->orthographicSize += 0.2f;
    if (a < 0.5f) cam->orthographicSize += 0.3f;
    if (a < 0.54f) cam->orthographicSize += 0.3f;
}

}  // namespace run
