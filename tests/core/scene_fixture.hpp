/*
 * Lets a test build its own scene and step it: Build registers and loads the scene at once, then
 * Frames advances it, sending the same tap on each of its frames.
 */
#pragma once

// A headless engine with one registered scene, stepped at the fixed frame time.

#include <gtest/gtest.h>

#include <functional>

#include "core/engine.hpp"
#include "core/platform.hpp"
#include "core/progress_store.hpp"

namespace core::testing_support {

inline constexpr float kStep = 1.0f / 60;

class SceneTest : public ::testing::Test {
  protected:
    void Build(std::function<void(Engine&)> builder) {
        engine.RegisterScene(0, "test", std::move(builder));
        engine.LoadSceneNow(0);
    }
    void Frames(int n, bool tap = false, Vec2 at = {270, 480}) {
        for (int i = 0; i < n; ++i) {
            PlatformInput input;
            input.tapBegan = tap;
            input.tapPosition = at;
            engine.Frame(kStep, input);
        }
    }
    // The store and audio come before the engine because it is constructed from them and must be
    // destroyed first.
    MemoryStore store;
    NullAudioBackend audio;
    Engine engine{store, audio, 7};
};

}  // namespace core::testing_support
