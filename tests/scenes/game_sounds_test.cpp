#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "scenes/game_data.hpp"
#include "scenes/tuning.hpp"
#include "sound/sounds.hpp"

namespace scenes {
namespace {

using core::Sound;
using namespace sound;

// The game's sounds wait for their first use: a start with no sound device makes none, and a
// sound made on first use (from any thread) is the one its recipe makes.
TEST(GameSoundsTest, AreSynthesisedOnFirstUseOnly) {
    Tuning tuning;
    std::string error;
    ASSERT_TRUE(LoadTuning(DefaultTuningPath(), tuning, error)) << error;
    GameData data;
    ASSERT_TRUE(MakeGameData(tuning, data, error)) << error;
    const GameSounds& s = data.sounds;
    for (const Sound& clip : {s.jump, s.coin, s.hit, s.fall, s.zap, s.perfect, s.bounce, s.boulder,
                              s.countTick, s.button, s.catchTune, s.music})
        EXPECT_FALSE(clip->ready()) << clip->name << " was made at start-up";
    EXPECT_EQ(s.jump->name, Jump()->name);
    EXPECT_EQ(s.jump->Samples(), Jump()->samples);
    EXPECT_TRUE(s.jump->ready());

    std::vector<float> a, b;
    std::thread one([&] { a = s.music->Samples(); });
    std::thread two([&] { b = s.music->Samples(); });
    one.join();
    two.join();
    EXPECT_EQ(a, Music()->samples);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace scenes
